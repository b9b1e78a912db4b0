// Cells that a window writes itself read whole after their grid is fitted to them:
// a wide text widens its column, a text of several lines heightens its row, a cell
// over several columns or rows gets its room from all of them, columns that share the
// view's width keep a least width, a value list's caption drawn for a stored number
// reads whole, and nothing shrinks or moves that need not.
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTest>

#include "DrawnText.h"
#include "core/grid/GridRows.h"

namespace {

// A value list: the cell stores the entry's number and its delegate draws the
// entry's caption.
class TCaptionListDelegate : public QStyledItemDelegate
{
public:
    TCaptionListDelegate(const QStringList &captions, QObject *parent) : QStyledItemDelegate(parent), FCaptions(captions) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = FCaptions.value(index.data(Qt::DisplayRole).toInt());
    }

private:
    QStringList FCaptions;
};

// The room a text needs in a cell: its widest line and its lines' height, with the
// margins the style draws a cell's text inside.
QSize Need(const QTableWidget &t, const QTableWidgetItem &item)
{
    const QFontMetrics fm(item.data(Qt::FontRole).isValid() ? item.font() : t.font());
    const int margin = 2 * (t.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &t) + 1);
    int width = 0;
    const QStringList lines = item.text().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        width = qMax(width, fm.horizontalAdvance(line));
    return {width + margin, fm.height() * int(lines.size())};
}

} // namespace

class TestFitCells : public QObject
{
    Q_OBJECT
private slots:
    void cellsReadWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");    // rows the cell spans
        QTest::addColumn<int>("columns"); // columns the cell spans
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("bold");
        QTest::newRow("wider than its column") << "Center-Actuate" << 1 << 1 << false << false;
        QTest::newRow("Korean label") << "듀얼링가능시간차" << 1 << 1 << false << false;
        QTest::newRow("two lines") << "이동류\n번호" << 1 << 1 << false << false;
        QTest::newRow("three lines over two rows") << "이\n동\n류" << 2 << 1 << false << false;
        QTest::newRow("over two columns") << "Limit of Loss Time(Unit : 0.1 Sec)" << 1 << 2 << false << false;
        QTest::newRow("bold label") << "# Req. Trans. by Offset" << 1 << 1 << false << true;
        QTest::newRow("columns sharing the width") << "# Req. Trans. by Offset" << 1 << 1 << true << false;
    }
    void cellsReadWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, stretch);
        QFETCH(bool, bold);
        QTableWidget t(4, 4);
        t.resize(200, 200);
        for (int c = 0; c < 4; ++c)
            t.setColumnWidth(c, 30);
        for (int r = 0; r < 4; ++r)
            t.setRowHeight(r, 12);
        if (stretch)
            t.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        auto *item = new QTableWidgetItem(text);
        if (bold) {
            QFont f = t.font();
            f.setBold(true);
            item->setFont(f);
        }
        t.setItem(1, 1, item);
        if (rows > 1 || columns > 1)
            t.setSpan(1, 1, rows, columns);

        const int column0 = t.columnWidth(0), row0 = t.rowHeight(0), row3 = t.rowHeight(3);
        FitCellsToTexts(&t);

        const QSize need = Need(t, *item);
        int width = 0;
        for (int c = 1; c < 1 + columns; ++c)
            width += t.columnWidth(c);
        int height = 0;
        for (int r = 1; r < 1 + rows; ++r)
            height += t.rowHeight(r);
        if (stretch)
            QVERIFY2(t.horizontalHeader()->minimumSectionSize() >= need.width(),
                     qPrintable(QStringLiteral("least %1, needs %2").arg(t.horizontalHeader()->minimumSectionSize()).arg(need.width())));
        else
            QVERIFY2(width >= need.width(), qPrintable(QStringLiteral("has %1, needs %2").arg(width).arg(need.width())));
        QVERIFY2(height >= need.height(), qPrintable(QStringLiteral("has %1, needs %2").arg(height).arg(need.height())));
        // The columns and rows the cell does not lie in keep their sizes.
        if (!stretch)
            QCOMPARE(t.columnWidth(0), column0);
        QCOMPARE(t.rowHeight(0), row0);
        QCOMPARE(t.rowHeight(3), row3);
    }

    // A number shown as its value list's caption: the column grows until the caption
    // the delegate draws reads whole, as the view draws it.
    void valueListCaptionsReadWhole_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("Korean entry") << QStringLiteral("정지선 설치");
        QTest::newRow("English entry") << QStringLiteral("Stop-line");
        QTest::newRow("long Korean entry") << QStringLiteral("보행신호 없는 상시고정점멸 연등");
        QTest::newRow("short entry") << QStringLiteral("Y");
    }
    void valueListCaptionsReadWhole()
    {
        QFETCH(QString, caption);
        QTableWidget t(2, 3);
        t.resize(400, 200);
        for (int c = 0; c < 3; ++c)
            t.setColumnWidth(c, 20);
        t.setItemDelegateForColumn(1, new TCaptionListDelegate({QStringLiteral("N"), caption}, &t));
        auto *item = new QTableWidgetItem;
        item->setData(Qt::DisplayRole, 1);
        t.setItem(0, 1, item);
        t.show();
        const int column0 = t.columnWidth(0);
        FitCellsToTexts(&t);
        const TDrawnCell cell = DrawnCell(&t, t.model()->index(0, 1));
        QCOMPARE(cell.Whole, caption);
        QCOMPARE(cell.Drawn, caption);
        QCOMPARE(t.columnWidth(0), column0);
    }

    // A label of several lines, as the view paints it: every line whole in the row's
    // height, also where the Hangul glyphs come from a taller font than the view's.
    void linesReadWholeAsDrawn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Korean, two lines") << QStringLiteral("일반제\n듀얼운영현시지정");
        QTest::newRow("Korean with a number") << QStringLiteral("시차제맵#1\n듀얼운영현시지정");
        QTest::newRow("English, two lines") << QStringLiteral("Actuate Time\nUNIT(100msec)");
        QTest::newRow("mixed, three lines") << QStringLiteral("감응시간\nGAP\n(단위 : 0.1 초)");
    }
    void linesReadWholeAsDrawn()
    {
        QFETCH(QString, text);
        QTableWidget t(2, 2);
        t.resize(400, 300);
        t.setColumnWidth(0, 20);
        t.setRowHeight(0, 32);
        t.setItem(0, 0, new QTableWidgetItem(text));
        t.show();
        FitCellsToTexts(&t);
        const TDrawnCell cell = DrawnCell(&t, t.model()->index(0, 0));
        QCOMPARE(cell.Whole, text);
        QCOMPARE(cell.Drawn, text);
    }

    // Room to spare stays, an empty cell and a hidden column change nothing, and a
    // second fit of the same texts changes nothing.
    void onlyGrows()
    {
        QTableWidget t(2, 3);
        t.setColumnWidth(0, 300);
        t.setColumnWidth(1, 25);
        t.setColumnWidth(2, 25);
        t.setRowHeight(0, 60);
        t.setItem(0, 0, new QTableWidgetItem(QStringLiteral("short")));
        t.setItem(0, 1, new QTableWidgetItem(QString()));
        t.setItem(0, 2, new QTableWidgetItem(QStringLiteral("a text far wider than its hidden column")));
        t.setColumnHidden(2, true);
        const int narrow = t.columnWidth(1);
        FitCellsToTexts(&t);
        QCOMPARE(t.columnWidth(0), 300);
        QCOMPARE(t.rowHeight(0), 60);
        QCOMPARE(t.columnWidth(1), narrow);
        t.setColumnHidden(2, false);
        QCOMPARE(t.columnWidth(2), narrow);

        t.setItem(1, 1, new QTableWidgetItem(QStringLiteral("Normal\nCenter-Actuate")));
        FitCellsToTexts(&t);
        const int width = t.columnWidth(1), height = t.rowHeight(1);
        QVERIFY(width > narrow);
        FitCellsToTexts(&t);
        QCOMPARE(t.columnWidth(1), width);
        QCOMPARE(t.rowHeight(1), height);
    }
};

QTEST_MAIN(TestFitCells)
#include "tst_fit_cells.moc"
