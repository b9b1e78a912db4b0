// The intersection signal-operation history and the intersection traffic history
// on the generator's rows (signal and traffic rows for intersections 1 to 4, all in
// group 1; a few latest rows of group 2 added here): every search type lists
// exactly the rows of an independent statement, the band headers sort, the period
// and number checks send no statement, a connection the server dropped is reopened,
// the TRC export carries its zeros and the openers hand over the selection.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QStyledItemDelegate>
#include <algorithm>

#include "CoreKitSupport.h"
#include "XlsxProbe.h"
#include "HistoryFixture.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridView.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "history/HistorySql.h"
#include "history/HistoryWindows.h"
#include "history/untTCDV_HS_Sgnl.h"
#include "history/untTCDV_TR.h"
#include "core/texts/KitTexts.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryListModel.h"

using namespace HistoryFixture;

namespace {

const QString kTimeText = QStringLiteral("DATE_FORMAT(INT_CREDATE, '%y-%m-%d, %H:%i:%s')");

void Period(THistoryPanel *p, const QTime &from, const QTime &to, const QDate &day = kDay)
{
    p->edtFromYmd->setDate(day);
    p->edtFromHms->setTime(from);
    p->edtToYmd->setDate(day);
    p->edtToHms->setTime(to);
}


// The signal history shown at a size and set to an intersection; false when it
// is not exposed.
bool Shown(TfrmTCDV_HS_Sgnl &w, const QSize &size, int lc)
{
    w.resize(size);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    w.SetTCDV_ID(lc);
    return true;
}

// Every row of the open list: the named columns' texts (or values, as the
// database gives them) joined by "|".
QStringList ListRows(THistoryPanel *p, const QStringList &columns, bool values = false)
{
    while (p->Model->canFetchMore({}))
        p->Model->fetchMore({});
    QStringList rows;
    for (int r = 0; r < p->Model->rowCount(); ++r) {
        QStringList f;
        for (const QString &c : columns) {
            const int col = p->Model->ColumnIndex(c);
            const QVariant v = ListValue(p->Model, r, col);
            f << (values ? (v.isNull() ? QString() : v.toString()) : p->Model->Text(r, col));
        }
        rows << f.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList Sorted(QStringList rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList Numbered(const QString &prefix)
{
    QStringList out;
    for (int i = 1; i <= 8; ++i)
        out << prefix + QString::number(i);
    return out;
}

const QStringList kSplits = Numbered(QStringLiteral("INT_ASPLIT")) + Numbered(QStringLiteral("INT_BSPLIT"));
const QStringList kPedPpc = Numbered(QStringLiteral("INT_PASPLIT")) + Numbered(QStringLiteral("INT_PBSPLIT"))
    + QStringList{QStringLiteral("INT_PPC_FLASH"), QStringLiteral("INT_PPC_ALLRED"), QStringLiteral("INT_PPC_APHASE"),
                  QStringLiteral("INT_PPC_BPHASE")};

const QStringList kTrafficValues{QStringLiteral("INT_QL"),      QStringLiteral("INT_AVGSPD"),
                                 QStringLiteral("INT_MOVELENGTH"), QStringLiteral("INT_LINKLENGTH"),
                                 QStringLiteral("INT_FROMINT"), QStringLiteral("INT_SUMOCC"),
                                 QStringLiteral("INT_SUMNOCC"), QStringLiteral("INT_SUMVOL"),
                                 QStringLiteral("INT_DS"),      QStringLiteral("INT_SUMSMT")};

// The direction and movement names as the Korean list shows them.
const QString kDirText = QStringLiteral(
    "ELT(INT_DIR1, '북', '동', '남', '서', '북동', '남동', '남서', '북서')");
const QString kMoveText = QStringLiteral("ELT(INT_DIR2, '직진', '좌회전')");

} // namespace

class TestSignalHistory : public QObject
{
    Q_OBJECT
    THistoryDb FDb;
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_signal_history"), 4));
        RegisterHistoryWindows();
        // Latest rows of intersection 12 (group 2): the group search leaves them out.
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_T_INTTRAFFIC (INT_CREDATE, INT_LCNO, INT_DIR1, INT_DIR2, INT_QL, INT_SUMVOL, INT_DS) VALUES "
                                    "('2026-03-14 23:55:00', 12, 1, 1, 1.5, 10, 0.25), ('2026-03-14 23:55:00', 12, 2, 2, 2.5, 20, 0.5)")));
        QVERIFY(Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST WHERE INT_LCNO = 1")) > 1000);
    }

    // ------------------------------------------------------------ signal operation

    void signalRows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("lc");
        QTest::newRow("results 1") << 0 << 1;
        QTest::newRow("results 2") << 0 << 2;
        QTest::newRow("requests 3") << 1 << 3;
        QTest::newRow("trc 4") << 2 << 4;
        QTest::newRow("results of an intersection without records") << 0 << 9;
    }

    // Every type lists exactly the rows of its log in the period, newest first; TRC
    // records show control mode 0 and zero pedestrian and PPC columns, requests zero
    // pedestrian and PPC columns.
    void signalRows()
    {
        QFETCH(int, type);
        QFETCH(int, lc);
        ScriptedMsgDlg boxes;
        TfrmTCDV_HS_Sgnl w;
        THistoryPanel *p = w.Panel();
        p->cbxSearchType->setCurrentIndex(type);
        w.SetTCDV_ID(lc);
        Period(p, QTime(6, 0, 0), QTime(11, 59, 59));
        w.btnSearch->click();
        const QString table = QStringList{"SCS_L_INTOPERATERST", "SCS_L_INTOPERATEREQ", "SCS_L_INTOPERATETRC"}.at(type);
        QString mode = type == 2 ? QStringLiteral("0") : QStringLiteral("INT_CNTLMODE");
        QStringList ped;
        for (const QString &c : kPedPpc)
            ped << (type == 0 ? c : QStringLiteral("0"));
        const QStringList expected = Rows(QStringLiteral("SELECT ") + kTimeText + QStringLiteral(", INT_LCNO, ") + mode
                                          + QStringLiteral(", INT_CYCLE, INT_OFFSET, ") + kSplits.join(QLatin1Char(','))
                                          + QStringLiteral(", 'A', 'B', ") + ped.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                                          + table
                                          + QStringLiteral(" WHERE INT_LCNO = %1 AND INT_CREDATE >= '2026-03-14 06:00:00' "
                                                           "AND INT_CREDATE <= '2026-03-14 11:59:59' ORDER BY INT_CREDATE DESC")
                                                .arg(lc));
        QCOMPARE(boxes.count(), 0);
        if (lc == 9) {
            QVERIFY(expected.isEmpty());
            QCOMPARE(p->spStatus->text(), KIT_T(T_SearchNoResultMsg));
            QVERIFY(!w.actExport->isEnabled());
            return;
        }
        QVERIFY(expected.size() > 3);
        QCOMPARE(p->Count(), qint64(expected.size()));
        QStringList columns{QStringLiteral("INT_CREDATE"), QStringLiteral("INT_LCNO"), QStringLiteral("INT_CNTLMODE"),
                            QStringLiteral("INT_CYCLE"), QStringLiteral("INT_OFFSET")};
        columns += kSplits;
        columns << QStringLiteral("A_RING") << QStringLiteral("B_RING");
        columns += kPedPpc;
        QCOMPARE(ListRows(p, columns, true), expected);
        if (type == 0) // the generator's results: modes 1 to 5 only, rings summing to the cycle
            QCOMPARE(Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST WHERE INT_CNTLMODE NOT BETWEEN 1 AND 5 OR ")
                            + Numbered(QStringLiteral("INT_ASPLIT")).join(QLatin1Char('+')) + QStringLiteral(" <> INT_CYCLE OR ")
                            + Numbered(QStringLiteral("INT_BSPLIT")).join(QLatin1Char('+')) + QStringLiteral(" <> INT_CYCLE")),
                     qint64(0));
    }

    // The control mode column shows the mode's text; code 0 shows nothing.
    void controlModeTexts()
    {
        TfrmTCDV_HS_Sgnl w;
        THistoryPanel *p = w.Panel();
        w.SetTCDV_ID(1);
        Period(p, QTime(0, 0, 0), QTime(23, 59, 59));
        w.btnSearch->click();
        const int col = p->Model->ColumnIndex(QStringLiteral("INT_CNTLMODE"));
        const QStringList texts{QString(), "센터모드", "로컬모드", "PPC모드", "감응제어", "전이"};
        QSet<int> seen;
        for (int r = 0; r < p->Model->rowCount(); ++r) {
            const int code = ListValue(p->Model, r, col).toInt();
            seen << code;
            QCOMPARE(static_cast<QStyledItemDelegate *>(p->gtvList->itemDelegateForColumn(col))
                         ->displayText(ListValue(p->Model, r, col), QLocale()),
                     texts.at(code));
        }
        QVERIFY(seen.size() >= 3);
        p->cbxSearchType->setCurrentIndex(2); // a search has run: the type change searches
        QVERIFY(p->Model->rowCount() > 0);
        QCOMPARE(static_cast<QStyledItemDelegate *>(p->gtvList->itemDelegateForColumn(col))->displayText(p->Model->Value(0, col), QLocale()),
                 QString());
    }

    // Results show every band with "차n현시"; requests and TRC records hide the
    // control mode, pedestrian and PPC bands and read "n현시". Bands carry Tags 11 up.
    void layoutPerType()
    {
        TfrmTCDV_HS_Sgnl w;
        w.show();
        THistoryPanel *p = w.Panel();
        auto hidden = [p](const QString &name) { return p->gtvList->isColumnHidden(p->Model->ColumnIndex(name)); };
        auto band = [p](int k) { return p->Header->Bands().at(k); };
        QCOMPARE(p->Header->Bands().size(), 25);
        for (int k = 0; k < 25; ++k)
            QCOMPARE(band(k).Tag, 11 + k);
        QCOMPARE(band(0).Caption, QStringLiteral("생성일시"));
        QCOMPARE(band(2).Caption, QStringLiteral("제어모드"));
        QCOMPARE(band(3).Caption, QStringLiteral("주기"));
        QCOMPARE(band(4).Caption, QStringLiteral("옵셋"));
        QCOMPARE(band(5).Caption, QStringLiteral("링"));
        QCOMPARE(band(6).Caption, QStringLiteral("차1현시"));
        QCOMPARE(band(13).Caption, QStringLiteral("차8현시"));
        QCOMPARE(band(14).Caption, QStringLiteral("보1현시"));
        QCOMPARE(band(22).Caption, QStringLiteral("PPC 현시"));
        QCOMPARE(band(23).Caption, QStringLiteral("PPC Flash"));
        QCOMPARE(band(24).Caption, QStringLiteral("PPC All Red"));
        QVERIFY(!hidden(QStringLiteral("INT_CNTLMODE")));
        QVERIFY(!hidden(QStringLiteral("INT_PASPLIT1")));
        QVERIFY(!hidden(QStringLiteral("INT_PPC_ALLRED")));
        const int resultsWidth = w.GridBandWidthForTest();
        for (int type : {1, 2}) {
            p->cbxSearchType->setCurrentIndex(type);
            QVERIFY(hidden(QStringLiteral("INT_CNTLMODE")));
            for (const QString &c : kPedPpc)
                QVERIFY2(hidden(c), qPrintable(c));
            // The phase bands stay, ring B's splits drawn under ring A's.
            QVERIFY(!hidden(QStringLiteral("INT_ASPLIT8")));
            QCOMPARE(band(6).Caption, QStringLiteral("1현시"));
            QCOMPARE(band(13).Caption, QStringLiteral("8현시"));
            QVERIFY(w.GridBandWidthForTest() < resultsWidth);
            QVERIFY(w.ColumnsFittedForTest());
        }
        p->cbxSearchType->setCurrentIndex(0);
        QCOMPARE(band(6).Caption, QStringLiteral("차1현시"));
        QCOMPARE(w.GridBandWidthForTest(), resultsWidth);
        // Results fit the width only when the window is at least the bands' width.
        w.resize(resultsWidth - 200, 600);
        QVERIFY(!w.ColumnsFittedForTest());
        w.resize(resultsWidth + 150, 600);
        QVERIFY(w.ColumnsFittedForTest());
        // Fitted columns fill the grid.
        int shown = 0;
        for (int c = 0; c < p->Model->columnCount(); ++c)
            if (!p->gtvList->isColumnHidden(c))
                shown += p->gtvList->columnWidth(c);
        QVERIFY(shown > p->gtvList->viewport()->width() - 60 && shown <= p->gtvList->viewport()->width());
        // Every caption whole and the window fits the screen at its minimum size.
        const QFontMetrics fm = p->Header->fontMetrics();
        for (const TGridBand &b : p->Header->Bands()) {
            int width = 0;
            for (int c : b.Columns)
                width += p->gtvList->columnWidth(c);
            QVERIFY2(width >= fm.horizontalAdvance(b.Caption), qPrintable(b.Caption));
        }
        QVERIFY(w.minimumSizeHint().width() <= 1920 && w.minimumSizeHint().height() <= 1080);
    }

    // Each record is drawn over two lines: a vehicle phase's cell shows ring A's
    // split on its upper half and ring B's on its lower half (ring B's column has no
    // cell of its own), the ring cell "A" over "B".
    void twoLineCells()
    {
        TfrmTCDV_HS_Sgnl w;
        QVERIFY(Shown(w, QSize(1500, 600), 1));
        THistoryPanel *p = w.Panel();
        Period(p, QTime(6, 0, 0), QTime(11, 59, 59));
        w.btnSearch->click();
        QVERIFY(p->Model->rowCount() > 2);
        const int a1 = p->Model->ColumnIndex(QStringLiteral("INT_ASPLIT1"));
        QVERIFY(p->gtvList->isColumnHidden(p->Model->ColumnIndex(QStringLiteral("INT_BSPLIT1"))));
        QVERIFY(p->gtvList->isColumnHidden(p->Model->ColumnIndex(QStringLiteral("B_RING"))));
        // Dark pixels of text in each half of a cell of the second record (not selected).
        const QImage grid = p->gtvList->viewport()->grab().toImage();
        auto inked = [&grid](const QRect &r) {
            int n = 0;
            for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
                for (int x = r.left() + 2; x < r.right() - 1; ++x)
                    n += qGray(grid.pixel(x, y)) < 100;
            return n;
        };
        for (const char *column : {"INT_ASPLIT1", "A_RING"}) {
            const int c = p->Model->ColumnIndex(QString::fromLatin1(column));
            const QRect cell = p->gtvList->visualRect(p->Model->index(1, c));
            QVERIFY2(cell.height() >= 2 * 18, column);
            const QRect upper(cell.left(), cell.top(), cell.width(), cell.height() / 2);
            const QRect lower(cell.left(), cell.top() + cell.height() / 2, cell.width(), cell.height() / 2);
            QVERIFY2(inked(upper) > 5, column);
            QVERIFY2(inked(lower) > 5, column);
        }
        // The numbers as they are, not through the control mode's texts.
        const auto *d = static_cast<QStyledItemDelegate *>(p->gtvList->itemDelegateForColumn(a1));
        QCOMPARE(d->displayText(p->Model->data(p->Model->index(1, a1)), QLocale()), p->Model->Text(1, a1));
        QVERIFY(p->Model->Value(1, a1).toInt() > 0);
    }

    // "주기" twice sorts ascending then descending, "옵셋" then sorts alone; a band
    // drag and a band of several columns sort nothing.
    void bandHeaderSorting()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_HS_Sgnl w;
        QVERIFY(Shown(w, QSize(1900, 700), 2));
        THistoryPanel *p = w.Panel();
        Period(p, QTime(0, 0, 0), QTime(23, 59, 59));
        const int cycle = p->Model->ColumnIndex(QStringLiteral("INT_CYCLE"));
        const int offset = p->Model->ColumnIndex(QStringLiteral("INT_OFFSET"));
        const int split = p->Model->ColumnIndex(QStringLiteral("INT_ASPLIT3"));
        auto release = [p](int column) {
            const int x = p->Header->sectionViewportPosition(column) + p->Header->sectionSize(column) / 2;
            QTest::mouseRelease(p->Header->viewport(), Qt::LeftButton, {}, QPoint(x, p->Header->height() / 2));
        };
        release(cycle); // before a search: nothing
        QCOMPARE(p->State.FSQLOrderStr, QString());
        w.btnSearch->click();
        QVERIFY(p->Count() > 500);
        release(cycle);
        QCOMPARE(p->State.FSQLOrderStr, QStringLiteral("ORDER BY INT_CYCLE"));
        auto column = [p](int c) {
            while (p->Model->canFetchMore({}))
                p->Model->fetchMore({});
            QList<int> v;
            for (int r = 0; r < p->Model->rowCount(); ++r)
                v << ListValue(p->Model, r, c).toInt();
            return v;
        };
        QList<int> values = column(cycle);
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY(values.first() < values.last());
        release(cycle);
        QCOMPARE(p->State.FSQLOrderStr, QStringLiteral("ORDER BY INT_CYCLE DESC"));
        values = column(cycle);
        QVERIFY(std::is_sorted(values.rbegin(), values.rend()));
        release(offset);
        QCOMPARE(p->State.FSQLOrderStr, QStringLiteral("ORDER BY INT_OFFSET"));
        values = column(offset);
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        release(split);
        QCOMPARE(p->State.FSQLOrderStr, QStringLiteral("ORDER BY INT_OFFSET"));
        // A band dragged: the release that ends it sorts nothing, the next one sorts.
        p->Header->moveSection(cycle, offset);
        release(cycle);
        QCOMPARE(p->State.FSQLOrderStr, QStringLiteral("ORDER BY INT_OFFSET"));
        release(cycle);
        QCOMPARE(p->State.FSQLOrderStr, QStringLiteral("ORDER BY INT_CYCLE"));
        QCOMPARE(boxes.count(), 0);
    }

    // No intersection and a reversed period: their messages, no statement; an
    // emptied edit searches the previous intersection.
    void signalChecks()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_HS_Sgnl w;
        THistoryPanel *p = w.Panel();
        Period(p, QTime(0, 0, 0), QTime(23, 59, 59));
        qint64 before = SelectsRun();
        w.btnSearch->click();
        QCOMPARE(SelectsRun(), before);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectIntMsg));
        QCOMPARE(boxes.last().caption, KIT_T(T_SelectIntCaption));
        boxes.clear();
        w.SetTCDV_ID(3);
        Period(p, QTime(12, 0, 0), QTime(11, 0, 0));
        before = SelectsRun();
        w.btnSearch->click();
        QCOMPARE(SelectsRun(), before);
        QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));
        boxes.clear();
        Period(p, QTime(0, 0, 0), QTime(23, 59, 59));
        w.btnSearch->click();
        const qint64 count = p->Count();
        QCOMPARE(count, Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST WHERE INT_LCNO = 3 AND DATE(INT_CREDATE) = '2026-03-14'")));
        p->edtSrchValue->clear();
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(p->Count(), count);
        QCOMPARE(w.TCDV_ID(), 3);
    }

    // The server drops the data module's connection: the search reads its first block
    // and count on a connection of its own, and the grid's later blocks ahead on
    // worker connections (the dropped one is not asked again here, so the rows the
    // day holds are counted before).
    void droppedConnection()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_HS_Sgnl w;
        w.SetTCDV_ID(1);
        Period(w.Panel(), QTime(0, 0, 0), QTime(23, 59, 59));
        const qint64 dayRows =
            Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST WHERE INT_LCNO = 1 AND DATE(INT_CREDATE) = '2026-03-14'"));
        QVERIFY(dayRows > 100);
        const qint64 id = ConsoleSessionId();
        {
            QSqlDatabase other = TestDb::open(FDb.Name, QStringLiteral("killer"));
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("KILL %1").arg(id)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 0);
        THistoryListModel *m = w.Panel()->Model;
        while (m->canFetchMore({}))
            m->fetchMore({});
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(qint64(m->rowCount()), w.Panel()->Count());
        QCOMPARE(w.Panel()->Count(), dayRows);
    }

    // A TRC export holds its zeros; the name drops the caption's "/".
    void trcExport()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTCDV_HS_Sgnl w;
        w.setWindowTitle(QStringLiteral("교차로신호운영계획/결과"));
        THistoryPanel *p = w.Panel();
        p->cbxSearchType->setCurrentIndex(2);
        w.SetTCDV_ID(4);
        Period(p, QTime(0, 0, 0), QTime(23, 59, 59));
        w.btnSearch->click();
        QVERIFY(p->Count() > 0);
        const QString date = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString file = FDir.filePath(QStringLiteral("trc.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(files.last().fileName, QStringLiteral("교차로신호운영계획결과(4)_") + date);
        const QList<QStringList> rows = CoreKit::ReadXlsxTyped(file);
        // The band row, then each record over two lines as the grid draws it: the
        // time, number, mode, cycle and offset over both lines (A to E), the ring
        // (F), the vehicle phases (G to N) and the pedestrian phases (O to V) with
        // ring A above ring B, the PPC phases (W), PPC Flash (X) and All Red (Y).
        QCOMPARE(qint64(rows.size()), 1 + 2 * p->Count());
        QCOMPARE(rows.at(0).at(2), QStringLiteral("s:제어모드"));
        QCOMPARE(rows.at(0).at(14), QStringLiteral("s:보1현시"));
        QCOMPARE(rows.at(0).at(24), QStringLiteral("s:PPC All Red"));
        for (int r = 1; r < rows.size(); r += 2) {
            const QStringList &top = rows.at(r), &bottom = rows.at(r + 1);
            QCOMPARE(top.at(1), QStringLiteral("n:4"));
            QCOMPARE(bottom.value(1), QString());
            QCOMPARE(top.at(2), QStringLiteral("n:0"));
            QCOMPARE(top.at(5), QStringLiteral("s:A"));
            QCOMPARE(bottom.at(5), QStringLiteral("s:B"));
            for (int c = 14; c <= 22; ++c) {
                QCOMPARE(top.at(c), QStringLiteral("n:0"));
                QCOMPARE(bottom.at(c), QStringLiteral("n:0"));
            }
            QCOMPARE(top.at(23), QStringLiteral("n:0"));
            QCOMPARE(top.at(24), QStringLiteral("n:0"));
        }
    }

    // ------------------------------------------------------------ traffic

    void trafficRows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("number");
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<QString>("where");
        const QList<bool> main{true, true, true, true, false, false, false, false};
        const QList<bool> diagonal{false, false, false, false, false, false, true, false};
        const QList<bool> none(8, false);
        const QString day = QStringLiteral(" AND INT_CREDATE BETWEEN '2026-03-14 08:00:00' AND '2026-03-14 09:59:59'");
        QTest::newRow("intersection, four main directions")
            << 0 << 2 << main << QStringLiteral("FROM SCS_L_INTTRAFFIC WHERE INT_LCNO = 2 AND INT_DIR1 IN (1,2,3,4)") + day;
        QTest::newRow("intersection, south-west only")
            << 0 << 3 << diagonal << QStringLiteral("FROM SCS_L_INTTRAFFIC WHERE INT_LCNO = 3 AND INT_DIR1 = 7") + day;
        QTest::newRow("intersection, no direction") << 0 << 3 << none << QString();
        QTest::newRow("group 1, latest")
            << 1 << 1 << main
            << QStringLiteral("FROM SCS_T_INTTRAFFIC T JOIN SCS_M_INTLC I ON I.INT_LCNO = T.INT_LCNO WHERE I.INT_SANO = 1 "
                              "AND T.INT_DIR1 <= 4");
        QTest::newRow("group 2, latest, every direction")
            << 1 << 2 << QList<bool>(8, true)
            << QStringLiteral("FROM SCS_T_INTTRAFFIC T JOIN SCS_M_INTLC I ON I.INT_LCNO = T.INT_LCNO WHERE I.INT_SANO = 2");
        QTest::newRow("all, latest") << 2 << 0 << main << QStringLiteral("FROM SCS_T_INTTRAFFIC T WHERE T.INT_DIR1 <= 4");
        QTest::newRow("all, no direction") << 2 << 0 << none << QString();
    }

    void trafficRows()
    {
        QFETCH(int, type);
        QFETCH(int, number);
        QFETCH(QList<bool>, ticked);
        QFETCH(QString, where);
        ScriptedMsgDlg boxes;
        TfrmTCDV_TR w;
        w.show();
        THistoryPanel *p = w.Panel();
        p->cbxSearchType->setCurrentIndex(type);
        if (type == 0)
            w.SetTCDV_ID(number);
        else if (type == 1)
            w.SetSA_ID(number);
        for (int i = 0; i < 8; ++i)
            w.DirectionBoxesForTest().at(i)->setChecked(ticked.at(i));
        // The latest types ignore the period (here one without any row).
        if (type == 0)
            Period(p, QTime(8, 0, 0), QTime(9, 59, 59));
        else
            Period(p, QTime(8, 0, 0), QTime(9, 59, 59), QDate(2020, 1, 1));
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 0);
        if (where.isEmpty()) {
            QCOMPARE(p->spStatus->text(), KIT_T(T_SearchNoResultMsg));
            return;
        }
        const QStringList expected = Rows(QStringLiteral("SELECT ") + QString(kTimeText).replace(QStringLiteral("INT_CREDATE"), QStringLiteral("T.INT_CREDATE"))
                                          + QStringLiteral(", T.INT_LCNO, ") + QString(kDirText).replace(QStringLiteral("INT_DIR1"), QStringLiteral("T.INT_DIR1"))
                                          + QStringLiteral(", ") + QString(kMoveText).replace(QStringLiteral("INT_DIR2"), QStringLiteral("T.INT_DIR2"))
                                          + QStringLiteral(", T.") + kTrafficValues.join(QStringLiteral(", T."))
                                          + QLatin1Char(' ') + QString(where).replace(QStringLiteral("FROM SCS_L_INTTRAFFIC WHERE"), QStringLiteral("FROM SCS_L_INTTRAFFIC T WHERE"))
                                                                  .replace(QStringLiteral(" INT_"), QStringLiteral(" T.INT_")));
        QVERIFY(expected.size() >= 2);
        QVERIFY(!expected.first().startsWith(QStringLiteral("ERROR")));
        QCOMPARE(p->Count(), qint64(expected.size()));
        const QStringList columns = QStringList{QStringLiteral("INT_CREDATE"), QStringLiteral("INT_LCNO"),
                                                QStringLiteral("INT_DIR1"), QStringLiteral("INT_DIR2")}
            + kTrafficValues;
        const QStringList rows = ListRows(p, columns, true);
        QCOMPARE(Sorted(rows), Sorted(expected));
        // Newest first.
        for (int r = 1; r < rows.size(); ++r)
            QVERIFY(rows.at(r - 1).section(QLatin1Char('|'), 0, 0) >= rows.at(r).section(QLatin1Char('|'), 0, 0));
    }

    // The measures of decimals are shown "###,###.##" (at most two decimals, no
    // leading zero), the whole numbers as they are; the workbook holds the numbers
    // with the format "#,##0.00".
    void trafficMeasuresShown()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTCDV_TR w;
        w.show();
        THistoryPanel *p = w.Panel();
        p->cbxSearchType->setCurrentIndex(2); // the latest rows of every intersection
        for (int i = 0; i < 8; ++i)
            w.DirectionBoxesForTest().at(i)->setChecked(true);
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 0);
        while (p->Model->canFetchMore({}))
            p->Model->fetchMore({});
        const int lc = p->Model->ColumnIndex(QStringLiteral("INT_LCNO"));
        const int ql = p->Model->ColumnIndex(QStringLiteral("INT_QL"));
        const int ds = p->Model->ColumnIndex(QStringLiteral("INT_DS"));
        const int vol = p->Model->ColumnIndex(QStringLiteral("INT_SUMVOL"));
        QStringList shown;
        for (int r = 0; r < p->Model->rowCount(); ++r)
            if (ListValue(p->Model, r, lc).toInt() == 12 && ListText(p->Model, r, 0) == QStringLiteral("26-03-14, 23:55:00"))
                shown << p->Model->Text(r, ql) + '|' + p->Model->Text(r, ds) + '|' + p->Model->Text(r, vol);
        shown.sort();
        QCOMPARE(shown, (QStringList{"1.5|.25|10", "2.5|.5|20"}));
        const QString file = FDir.filePath(QStringLiteral("traffic.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        const QJsonArray sheet = XlsxProbe::Sheet(file).value("rows").toArray();
        QCOMPARE(sheet.size(), p->Model->rowCount() + 1);
        // Columns: time, number, direction, movement, queue length (E), ..., volume
        // (L), saturation (M).
        QStringList written;
        for (const QJsonValue &row : sheet) {
            const QJsonArray cells = row.toArray();
            auto cell = [&cells](int c) {
                const QJsonObject o = cells.at(c).toObject();
                return o.value("type").toString() + ':' + o.value("v").toVariant().toString() + ':'
                    + o.value("format").toString();
            };
            if (cell(1) == QStringLiteral("int:12:General") && cells.at(0).toObject().value("v").toString()
                                                                   == QStringLiteral("26-03-14, 23:55:00"))
                written << cell(4) + '|' + cell(12) + '|' + cell(11);
        }
        written.sort();
        QCOMPARE(written, (QStringList{"float:1.5:#,##0.00|float:0.25:#,##0.00|int:10:General",
                                       "float:2.5:#,##0.00|float:0.5:#,##0.00|int:20:General"}));
    }

    // The latest rows equal the newest log rows of every approach and movement.
    void latestEqualsNewestLog()
    {
        const QString cols = QStringLiteral("INT_LCNO, INT_DIR1, INT_DIR2, INT_CREDATE, ") + kTrafficValues.join(QStringLiteral(", "));
        const QStringList latest = Rows(QStringLiteral("SELECT ") + cols + QStringLiteral(" FROM SCS_T_INTTRAFFIC WHERE INT_LCNO <= 4 ORDER BY 1, 2, 3"));
        const QStringList newest = Rows(QStringLiteral("SELECT ") + cols + QStringLiteral(" FROM SCS_L_INTTRAFFIC L WHERE INT_CREDATE = "
                                                                                           "(SELECT MAX(INT_CREDATE) FROM SCS_L_INTTRAFFIC M WHERE M.INT_LCNO = L.INT_LCNO "
                                                                                           "AND M.INT_DIR1 = L.INT_DIR1 AND M.INT_DIR2 = L.INT_DIR2) ORDER BY 1, 2, 3"));
        QVERIFY(latest.size() >= 32);
        QCOMPARE(latest, newest);
    }

    // Period and number checks of every type; the English texts of directions 7 and 8.
    void trafficChecks()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_TR w;
        THistoryPanel *p = w.Panel();
        Period(p, QTime(0, 0, 0), QTime(23, 59, 59));
        qint64 before = SelectsRun();
        w.btnSearch->click();
        QCOMPARE(SelectsRun(), before);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectIntMsg));
        p->cbxSearchType->setCurrentIndex(1);
        p->edtSrchValue->clear();
        w.btnSearch->click();
        QCOMPARE(SelectsRun(), before);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectGroupMsg));
        QCOMPARE(boxes.last().caption, KIT_T(T_SelectGroupCaption));
        // A reversed period stops the latest types as well.
        p->cbxSearchType->setCurrentIndex(2);
        Period(p, QTime(12, 0, 0), QTime(11, 0, 0));
        boxes.clear();
        w.btnSearch->click();
        QCOMPARE(SelectsRun(), before);
        QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));
        // Directions 7 and 8: boxes and list texts alike.
        QCOMPARE(w.DirectionBoxesForTest().at(6)->text(), QStringLiteral("남서"));
        QCOMPARE(w.DirectionBoxesForTest().at(7)->text(), QStringLiteral("북서"));
        const QString en15 = TsiLangDispatcher::instance()->TextIn(QStringLiteral("TfrmTCDV_TR"), QStringLiteral("IDS_15"), 2);
        QVERIFY(en15.contains(QStringLiteral("WHEN 7 THEN 'South-West' WHEN 8 THEN 'North-West'")));
        QCOMPARE(TsiLangDispatcher::instance()->TextIn(QStringLiteral("TfrmTCDV_TR"), QStringLiteral("grpUseKind.Items6"), 2), QStringLiteral("S-W"));
    }

    // The openers: a group alone starts on the group type; an intersection brings
    // its group along; the all type disables the edit and the pickers.
    void trafficOpeners()
    {
        TfrmTCDV_TR g;
        g.SetSA_ID(2);
        g.show();
        QCOMPARE(g.Panel()->cbxSearchType->currentIndex(), 1);
        QCOMPARE(g.Panel()->edtSrchValue->text(), QStringLiteral("2"));
        QVERIFY(!g.Panel()->edtFromYmd->isEnabled());

        TfrmTCDV_TR w;
        w.SetTCDV_ID(12);
        w.show();
        QCOMPARE(w.Panel()->cbxSearchType->currentIndex(), 0);
        QCOMPARE(w.Panel()->edtSrchValue->text(), QStringLiteral("12"));
        QVERIFY(w.Panel()->edtFromYmd->isEnabled());
        w.Panel()->cbxSearchType->setCurrentIndex(1);
        QCOMPARE(w.Panel()->edtSrchValue->text(), QStringLiteral("2"));
        w.Panel()->cbxSearchType->setCurrentIndex(2);
        QVERIFY(!w.Panel()->edtSrchValue->isEnabled());
        QVERIFY(!w.Panel()->edtToHms->isEnabled());
        w.Panel()->cbxSearchType->setCurrentIndex(0);
        QCOMPARE(w.Panel()->edtSrchValue->text(), QStringLiteral("12"));
        QVERIFY(w.Panel()->edtSrchValue->isEnabled());
        QVERIFY(w.minimumSizeHint().width() <= 1920 && w.minimumSizeHint().height() <= 1080);

        // Registered openers: a group alone, then an intersection with its group.
        const TWindowClassHooks *tr = TMainOpeners::Hooks(QStringLiteral("TfrmTCDV_TR"));
        const TWindowClassHooks *sg = TMainOpeners::Hooks(QStringLiteral("TfrmTCDV_HS_Sgnl"));
        QVERIFY(tr && sg);
        TOpenContext ctx;
        ctx.Caption = QStringLiteral("교차로교통정보");
        TOpenArgs a;
        a.SA_ID = 3;
        QWidget *opened = tr->Create(ctx);
        TMainOpeners::Apply(*tr, opened, a);
        opened->show();
        QCOMPARE(static_cast<TfrmTCDV_TR *>(opened)->SA_ID(), 3);
        QCOMPARE(static_cast<TfrmTCDV_TR *>(opened)->Panel()->cbxSearchType->currentIndex(), 1);
        QCOMPARE(opened->windowTitle(), ctx.Caption);
        delete opened;
        TOpenArgs b;
        b.TCDV_ID = 5;
        b.SA_ID = 1;
        opened = sg->Create(ctx);
        TMainOpeners::Apply(*sg, opened, b);
        QCOMPARE(static_cast<TfrmTCDV_HS_Sgnl *>(opened)->TCDV_ID(), 5);
        QCOMPARE(static_cast<TfrmTCDV_HS_Sgnl *>(opened)->SA_ID(), 1);
        QCOMPARE(static_cast<TfrmTCDV_HS_Sgnl *>(opened)->Panel()->edtSrchValue->text(), QStringLiteral("5"));
        delete opened;
    }
};

QTEST_MAIN(TestSignalHistory)
#include "tst_signal_history.moc"
