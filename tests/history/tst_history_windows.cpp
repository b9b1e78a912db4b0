// The history windows on the generator's rows of a fixed day: over 250 rows the
// grid holds one block after the search and reaches the last row by scrolling; a
// re-sort keeps the focused row (the first when it is gone) and the sort carries
// into the next search; the period and number checks send no statement; a
// connection the server dropped is reopened for the search; the exports read back
// with openpyxl (every record's text, the band row, numbers as numbers, the proposed
// names); exactly the rows of code 33's failure, flashing and power texts are
// coloured; the openers hand the selection, keep one instance, and the monitor's
// button searches at once.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "HistoryFixture.h"
#include "OpenArgsText.h"
#include "centrelink/RC2MMIUnit.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridView.h"
#include "windowkit/HistoryFilterList.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "history/EventDayUnit.h"
#include "history/HistoryWindows.h"
#include "history/untEventHistory.h"
#include "history/untSA_HS_Join.h"
#include "history/untSA_HS_Sgnl.h"
#include "mainwindow/MainActionsUnit.h"
#include "core/texts/KitTexts.h"

using namespace HistoryFixture;

namespace {

const QString kDayWhere = QStringLiteral(" EVENT_CREDATE BETWEEN '2026-03-14 00:00:00' AND '2026-03-14 23:59:59' ");

void WholeDay(THistoryPanel *p)
{
    p->edtFromYmd->setDate(kDay);
    p->edtFromHms->setTime(QTime(0, 0, 0));
    p->edtToYmd->setDate(kDay);
    p->edtToHms->setTime(QTime(23, 59, 59));
}


// Runs the intersection tab over the whole day for every intersection.
THistoryPanel *SearchAllDay(TfrmEventHistory &w)
{
    w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
    THistoryPanel *p = w.Panel(etIntersection);
    p->cbxSearchType->setCurrentIndex(1);
    WholeDay(p);
    w.btnSearch->click();
    return p;
}

// The titles of the windows shown while it lives, by object name, as each is shown.
class TShownTitles : public QObject
{
public:
    TShownTitles() { qApp->installEventFilter(this); }
    QMap<QString, QString> Titles;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            Titles.insert(o->objectName(), static_cast<QWidget *>(o)->windowTitle());
        return false;
    }
};

} // namespace

class TestHistoryWindows : public QObject
{
    Q_OBJECT
    THistoryDb FDb;
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_history_windows")));
        RegisterHistoryWindows();
    }

    void pagingSortAndFocus()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = w.Panel(etIntersection);
        // Before the first search a header click sorts nothing.
        p->Header->setSortIndicator(2, Qt::AscendingOrder);
        QCOMPARE(p->Header->sortIndicatorSection(), -1);

        SearchAllDay(w);
        const qint64 total = Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT WHERE ") + kDayWhere
                                    + QStringLiteral(" AND EVENT_KIND = 2 AND EVENT_CODE <> 96"));
        QVERIFY(total > 250);
        QCOMPARE(p->Count(), total);
        QCOMPARE(p->spStatus->text(), QString::number(total) + KIT_T(T_SearchResultMsg));
        QCOMPARE(p->Model->FetchedRowsForTest(), 100);
        QVERIFY(w.actExport->isEnabled());
        // Scrolling reaches the last row.
        for (int i = 0; i < 20 && p->Model->rowCount() < total; ++i) {
            p->gtvList->scrollToBottom();
            QCoreApplication::processEvents();
        }
        QCOMPARE(qint64(p->Model->rowCount()), total);

        // A re-sort keeps the focused row.
        p->gtvList->setCurrentIndex(p->Model->index(150, 0));
        const QString key = HistoryFixture::ListKey(p->Model, 150);
        const int nameCol = p->Model->ColumnIndex(QStringLiteral("LC_NAME"));
        TShownTitles shown;
        p->Header->setSortIndicator(nameCol, Qt::DescendingOrder);
        QCOMPARE(p->State.FSQLOrderStr, QStringLiteral("ORDER BY LC_NAME DESC"));
        // Its progress window carries the console's title, not the program's file name.
        QCOMPARE(shown.Titles.value(QStringLiteral("SortProgress")), QStringLiteral("교통신호제어 운영 단말"));
        QCOMPARE(HistoryFixture::ListKey(p->Model, p->gtvList->currentIndex().row()), key);
        QCOMPARE(HistoryFixture::ListText(p->Model, 0, nameCol), Rows(QStringLiteral("SELECT MAX(I.INT_NAME) FROM SCS_L_EVENT E JOIN SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO WHERE E.")
                                                        + kDayWhere + QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96")).value(0));
        // The sort carries into the next search.
        w.btnSearch->click();
        QVERIFY(p->Model->Sql().contains(QStringLiteral("ORDER BY LC_NAME DESC")));
        QCOMPARE(p->Header->sortIndicatorSection(), nameCol);

        // The focused record deleted after the search: the list holds the records of
        // the search's moment, so the re-sort keeps it and its focus.
        p->gtvList->setCurrentIndex(p->Model->index(5, 0));
        const QString gone = HistoryFixture::ListKey(p->Model, 5);
        const QString goneDesc = HistoryFixture::ListText(p->Model, 5, 5);
        QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_L_EVENT WHERE CONCAT_WS('|', DATE_FORMAT(EVENT_CREDATE, '%Y%m%d%H%i%s'), EVENT_CODE, "
                                    "COALESCE(EVENT_ALL, ''), EVENT_NO, COALESCE(EVENT_VALUE, '')) = '")
                     + gone + QStringLiteral("'")));
        p->Header->setSortIndicator(0, Qt::AscendingOrder);
        QCOMPARE(HistoryFixture::ListKey(p->Model, p->gtvList->currentIndex().row()), gone);
        // Removing every sort: the default order again.
        p->Resort({});
        QVERIFY(p->Model->Sql().contains(QStringLiteral("ORDER BY E.EVENT_CREDATE DESC")));

        // The filter list of the description column: the distinct values, quotes included.
        bool more = true;
        QStringList values;
        for (const THistoryFilterEntry &v : p->FilterEntries(5, &more))
            values << v.Filter.Value.toString();
        QVERIFY(!more);
        QStringList distinct = Rows(QStringLiteral("SELECT DISTINCT EVENT_DESC AS L FROM SCS_L_EVENT WHERE ") + kDayWhere
                                    + QStringLiteral(" AND EVENT_KIND = 2 AND EVENT_CODE <> 96"));
        values.sort();
        distinct.sort();
        QCOMPARE(values, distinct);
        QVERIFY(values.contains(QStringLiteral("door 'A' open")));
        // A chosen value filters the list (bound: the quote is a character); the
        // count stays; the entry for all brings the whole list back.
        p->ApplyFilter(5, QStringLiteral("door 'A' open"));
        while (p->Model->canFetchMore({}))
            p->Model->fetchMore({});
        // The filter reads the search's snapshot: the record deleted since is among them.
        QCOMPARE(qint64(p->Model->rowCount()),
                 Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT WHERE ") + kDayWhere
                        + QStringLiteral(" AND EVENT_KIND = 2 AND EVENT_CODE <> 96 AND EVENT_DESC = 'door ''A'' open'"))
                     + (goneDesc == QStringLiteral("door 'A' open") ? 1 : 0));
        for (int r = 0; r < p->Model->rowCount(); ++r)
            QCOMPARE(HistoryFixture::ListText(p->Model, r, 5), QStringLiteral("door 'A' open"));
        QCOMPARE(p->Count(), total); // not counted again
        p->ClearFilter();
        QCOMPARE(p->Model->FetchedRowsForTest(), 100);
        QCOMPARE(qint64(p->Model->rowCount()), total);
        QCOMPARE(boxes.count(), 0);
    }

    void periodAndNumberChecks()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        THistoryPanel *p = w.Panel(etIntersection);
        WholeDay(p);
        // Equal and reversed periods: the period message, no statement.
        {
            p->edtToYmd->setDate(kDay);
            p->edtToHms->setTime(QTime(0, 0, 0));
            const qint64 before = SelectsRun();
            w.btnSearch->click();
            QCOMPARE(SelectsRun(), before);
            QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));
            QCOMPARE(boxes.last().caption, KIT_T(T_SearchPeriodCaption));
            p->edtToYmd->setDate(kDay.addDays(-1));
            p->edtToHms->setTime(QTime(23, 59, 59));
            boxes.clear();
            w.btnSearch->click();
            QCOMPARE(SelectsRun(), before);
            QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));
            boxes.clear();
        }
        // The intersection scope with no number: its message and the focus in the edit.
        WholeDay(p);
        p->cbxSearchType->setCurrentIndex(0);
        p->edtSrchValue->clear();
        const qint64 before = SelectsRun();
        w.btnSearch->click();
        QCOMPARE(SelectsRun(), before);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectIntMsg));
        QTRY_VERIFY_WITH_TIMEOUT(p->edtSrchValue->hasFocus(), 30000);
        // The group tab asks for a group.
        w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etGroup));
        WholeDay(w.Panel(etGroup));
        w.Panel(etGroup)->edtSrchValue->clear();
        w.btnSearch->click();
        QCOMPARE(boxes.last().text, KIT_T(T_SelectGroupMsg));

        // Daily statistics: a single day is searched, only a reversed one refused.
        boxes.clear();
        TEventDayForm day;
        day.SetTCDV_ID(0);
        day.Panel()->edtFromYmd->setDate(kDay);
        day.Panel()->edtToYmd->setDate(kDay);
        day.btnSearch->click();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(day.Panel()->Count(), Number(QStringLiteral("SELECT COUNT(*) FROM SCS_S_EVENTDAY WHERE EVENT_CREDATE = '2026-03-14' "
                                                             "AND EVENT_KIND = 2 AND EVENT_CODE <> 96 AND EVENT_ALL = 2")));
        day.Panel()->edtToYmd->setDate(kDay.addDays(-1));
        day.btnSearch->click();
        QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));

        // The group history: one group with an empty edit asks for a group; every
        // group, current, still checks the disabled period.
        boxes.clear();
        TfrmSA_HS_Sgnl g;
        WholeDay(g.Panel());
        g.Panel()->edtSrchValue->clear();
        g.btnSearch->click();
        QCOMPARE(boxes.last().text, KIT_T(T_SelectGroupMsg));
        g.Panel()->cbxSearchType->setCurrentIndex(1);
        QVERIFY(!g.Panel()->edtSrchValue->isEnabled());
        QVERIFY(!g.Panel()->edtFromYmd->isEnabled());
        g.btnSearch->click();
        QCOMPARE(g.Panel()->Count(), qint64(4));
        g.Panel()->edtToYmd->setDate(kDay.addDays(-1));
        g.btnSearch->click();
        QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));
    }

    // Enter in a number edit takes the number and searches; an emptied edit then
    // searches with the number last taken.
    void enterSearches()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = w.Panel(etIntersection);
        WholeDay(p);
        p->edtSrchValue->setText(QStringLiteral("7"));
        QTest::keyClick(p->edtSrchValue, Qt::Key_Return);
        QCOMPARE(p->Count(), Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT WHERE ") + kDayWhere
                                    + QStringLiteral(" AND EVENT_KIND = 2 AND EVENT_CODE <> 96 AND EVENT_NO = 7")));
        for (int r = 0; r < p->Model->rowCount(); ++r)
            QCOMPARE(HistoryFixture::ListValue(p->Model, r, QStringLiteral("EVENT_NO")).toInt(), 7);
        const qint64 count = p->Count();
        p->edtSrchValue->clear();
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(p->Count(), count);
    }

    // The server drops the connection: the search runs on the reopened one.
    void droppedConnection()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        const qint64 id = ConsoleSessionId();
        {
            QSqlDatabase other = TestDb::open(FDb.Name, QStringLiteral("killer"));
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("KILL %1").arg(id)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        THistoryPanel *p = SearchAllDay(w);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(p->Count() > 250);
        QVERIFY(ConsoleSessionId() != id);
    }

    void exports()
    {
        ScriptedMsgDlg boxes; // the offer to open the file is declined
        ScriptedFileDialog files;
        TfrmEventHistory w;
        w.setWindowTitle(QStringLiteral("이벤트이력"));
        w.show();
        THistoryPanel *p = SearchAllDay(w);
        const QString file = FDir.filePath(QStringLiteral("events.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(files.last().fileName, QStringLiteral("이벤트이력(교차로이벤트)"));
        QCOMPARE(DialogFolder(), FDir.path());
        const QList<QStringList> rows = CoreKit::ReadXlsxTyped(file);
        QCOMPARE(qint64(rows.size()), p->Count() + 1);
        QCOMPARE(rows.first(), (QStringList{"s:발생시각", "s:번호", "s:교차로명", "s:이벤트", "s:이벤트 상세", "s:내용"}));
        // Every record in the grid's order, with the texts the grid shows; numbers as numbers.
        while (p->Model->canFetchMore({}))
            p->Model->fetchMore({});
        for (int r = 0; r < p->Model->rowCount(); ++r) {
            const QStringList &row = rows.at(r + 1);
            QCOMPARE(row.at(0), QStringLiteral("s:") + HistoryFixture::ListText(p->Model, r, 0));
            QCOMPARE(row.at(1), QStringLiteral("n:") + HistoryFixture::ListText(p->Model, r, 1));
            QCOMPARE(row.at(5), HistoryFixture::ListText(p->Model, r, 5).isEmpty() ? QString() : QStringLiteral("s:") + HistoryFixture::ListText(p->Model, r, 5));
        }

        // The group history: the band row, caption(number)_date, no parentheses
        // for an empty edit.
        TfrmSA_HS_Sgnl g;
        g.setWindowTitle(QStringLiteral("그룹신호운영이력"));
        g.SetSA_ID(2);
        WholeDay(g.Panel());
        g.btnSearch->click();
        QVERIFY(g.Panel()->Count() > 0);
        const QString date = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QCOMPARE(g.ExportName(), QStringLiteral("그룹신호운영이력(2)_") + date);
        const QString gfile = FDir.filePath(QStringLiteral("groups.xlsx"));
        files.enqueue(gfile);
        g.actExport->trigger();
        QCOMPARE(files.last().fileName, QStringLiteral("그룹신호운영이력(2)_") + date);
        const QList<QStringList> grows = CoreKit::ReadXlsxTyped(gfile);
        QCOMPARE(qint64(grows.size()), g.Panel()->Count() + 2);
        QCOMPARE(grows.at(0).value(0), QStringLiteral("s:기본정보"));
        QCOMPARE(grows.at(0).value(4), QStringLiteral("s:NOW"));
        QCOMPARE(grows.at(0).value(8), QStringLiteral("s:TOD"));
        QCOMPARE(grows.at(0).value(14), QStringLiteral("s:TRC"));
        QCOMPARE(grows.at(0).value(20), QStringLiteral("s:MAN"));
        QCOMPARE(grows.at(1).value(0), QStringLiteral("s:생성일시"));
        QCOMPARE(grows.at(2).value(1), QStringLiteral("n:2"));
        QVERIFY(grows.at(2).value(4).startsWith(QStringLiteral("n:")));
        // Sorted columns are widened by 20 for their mark, and get their width back.
        const QList<int> design = g.ColumnWidthListForTest();
        g.Panel()->Header->setSortIndicator(5, Qt::AscendingOrder);
        QCOMPARE(g.Panel()->gtvList->columnWidth(5), design.at(5) + 20);
        g.Panel()->Header->setSortIndicator(7, Qt::DescendingOrder);
        QCOMPARE(g.Panel()->gtvList->columnWidth(5), design.at(5));
        QCOMPARE(g.Panel()->gtvList->columnWidth(7), design.at(7) + 20);
        QCOMPARE(g.Panel()->State.FSQLOrderStr, QStringLiteral("ORDER BY SA_NOWSPLITINDEX DESC"));
        g.Panel()->edtSrchValue->clear();
        QCOMPARE(g.ExportName(), QStringLiteral("그룹신호운영이력_") + date);

        TfrmSA_HS_Join j;
        j.setWindowTitle(QStringLiteral("그룹결합분리이력"));
        QCOMPARE(j.ExportName(), QStringLiteral("그룹결합분리이력"));
    }

    // Exactly the rows whose detail is code 33's communication-failure, flashing or
    // power text are coloured, on the intersection and main-events tabs.
    void rowColours()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        QCOMPARE(w.CommunicationFailStrForTest(), QStringLiteral("Communication Status"));
        QCOMPARE(w.FlashStrForTest(), QStringLiteral("Flashing"));
        QCOMPARE(w.PowerFailStrForTest(), QStringLiteral("Power"));
        for (int tab : {int(etIntersection), int(etMainEvents)}) {
            w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(tab));
            THistoryPanel *p = w.Panel(tab);
            p->cbxSearchType->setCurrentIndex(1);
            WholeDay(p);
            w.btnSearch->click();
            while (p->Model->canFetchMore({}))
                p->Model->fetchMore({});
            QVERIFY(p->Model->rowCount() > 0);
            QSet<QString> seen;
            for (int r = 0; r < p->Model->rowCount(); ++r) {
                const QString value = HistoryFixture::ListValue(p->Model, r, QStringLiteral("EVENT_VALUE")).toString();
                const QVariant bg = p->Model->data(p->Model->index(r, 0), Qt::BackgroundRole);
                const QVariant bg2 = p->Model->data(p->Model->index(r, 3), Qt::BackgroundRole);
                QCOMPARE(bg, bg2);
                QColor expected;
                if (value == QStringLiteral("Communication Status"))
                    expected = QColor(255, 45, 45);
                else if (value == QStringLiteral("Flashing"))
                    expected = QColor(255, 242, 0);
                else if (value == QStringLiteral("Power"))
                    expected = QColor(255, 127, 39);
                if (expected.isValid()) {
                    seen << value;
                    QCOMPARE(bg.value<QColor>(), expected);
                } else
                    QVERIFY2(!bg.isValid(), qPrintable(value));
            }
            QCOMPARE(seen.size(), tab == etIntersection ? 3 : 1); // the main events hold code 33 only as value 22
        }
    }

    // At their smallest the windows fit a 1920x1080 screen, their grids show five
    // rows or more, and no caption is a raw text key.
    void layout()
    {
        TfrmEventHistory ev;
        TEventDayForm day;
        TfrmSA_HS_Sgnl sgnl;
        TfrmSA_HS_Join join;
        for (QWidget *w : {static_cast<QWidget *>(&ev), static_cast<QWidget *>(&day), static_cast<QWidget *>(&sgnl),
                           static_cast<QWidget *>(&join)}) {
            w->show();
            const QSize min = w->minimumSizeHint();
            QVERIFY2(min.width() <= 1920 && min.height() <= 1080, qPrintable(w->objectName()));
            w->resize(min);
            QCoreApplication::processEvents();
            for (QTableView *grid : w->findChildren<QTableView *>()) {
                if (!grid->isVisibleTo(w))
                    continue;
                QVERIFY2(grid->viewport()->height() >= 5 * grid->verticalHeader()->defaultSectionSize(),
                         qPrintable(w->objectName() + QLatin1Char(' ') + grid->objectName()));
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    if (!grid->isColumnHidden(c)) {
                        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
                        QVERIFY2(!caption.isEmpty() && !caption.contains(QLatin1Char('.')), qPrintable(caption));
                        QVERIFY2(grid->columnWidth(c) >= grid->horizontalHeader()->fontMetrics().horizontalAdvance(caption),
                                 qPrintable(caption));
                    }
            }
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                QVERIFY2(!b->text().contains(QStringLiteral(".Caption")) && !b->text().startsWith(QStringLiteral("grp")),
                         qPrintable(b->text()));
            for (QLabel *l : w->findChildren<QLabel *>())
                QVERIFY2(!l->text().contains(QStringLiteral(".Caption")), qPrintable(l->text()));
            QVERIFY(!w->windowTitle().isEmpty() && !w->windowTitle().contains(QLatin1Char('.')));
        }
        for (int i = 0; i < ev.pclHistoryEvent->count(); ++i)
            QVERIFY(!ev.pclHistoryEvent->tabText(i).contains(QLatin1Char('.')) && !ev.pclHistoryEvent->tabText(i).isEmpty());
    }

    void openers()
    {
        ScriptedMsgDlg boxes;
        TLC_INFO_SET set;
        const TMainActionDef *def = FindMainActionDef(QStringLiteral("actOpenEventHistory"));
        QVERIFY(def);
        TOpenContext ctx;
        ctx.ActionName = QStringLiteral("actOpenEventHistory");
        ctx.Caption = QStringLiteral("이벤트이력");
        ctx.SA_ID = 2; // a group alone
        QVERIFY(OpenActionWindow(*def, ctx, set, QRect()));
        QPointer<TfrmEventHistory> w = qobject_cast<TfrmEventHistory *>(TWindowRegistry::Find(QStringLiteral("TfrmEventHistory")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("이벤트이력"));
        QCOMPARE(w->Panel(etGroup)->edtSrchValue->text(), QStringLiteral("2"));
        QCOMPARE(w->Panel(etIntersection)->cbxSearchType->currentIndex(), 0);
        // Again: the same window to the front, handed nothing.
        ctx.SA_ID = 3;
        QVERIFY(OpenActionWindow(*def, ctx, set, QRect()));
        QCOMPARE(qobject_cast<TfrmEventHistory *>(TWindowRegistry::Find(QStringLiteral("TfrmEventHistory"))), w.data());
        QCOMPARE(w->Panel(etGroup)->edtSrchValue->text(), QStringLiteral("2"));
        delete w.data();

        // An intersection: every tab gets it, the group tab its group.
        ctx.TCDV_ID = 7;
        QVERIFY(OpenActionWindow(*def, ctx, set, QRect()));
        w = qobject_cast<TfrmEventHistory *>(TWindowRegistry::Find(QStringLiteral("TfrmEventHistory")));
        QVERIFY(w);
        for (int tab : {int(etIntersection), int(etDetector), int(etMainEvents)})
            QCOMPARE(w->Panel(tab)->edtSrchValue->text(), QStringLiteral("7"));
        QCOMPARE(w->Panel(etGroup)->edtSrchValue->text(), QString::number(Number("SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_LCNO = 7")));
        delete w.data();

        // Daily statistics search at once; the group histories only take the group.
        const struct { const char *Action, *Class; } others[] = {
            {"actOpenEventDay", "TEventDayForm"}, {"actOpenSA_HS_Sgnl", "TfrmSA_HS_Sgnl"}, {"actOpenSA_HS_Join", "TfrmSA_HS_Join"}};
        for (const auto &o : others) {
            TOpenContext c;
            c.ActionName = QString::fromLatin1(o.Action);
            c.Caption = QStringLiteral("caption");
            c.SA_ID = 2;
            c.TCDV_ID = 7;
            QVERIFY(OpenActionWindow(*FindMainActionDef(c.ActionName), c, set, QRect()));
            QWidget *opened = TWindowRegistry::Find(QString::fromLatin1(o.Class));
            QVERIFY2(opened, o.Class);
            QVERIFY(OpenActionWindow(*FindMainActionDef(c.ActionName), c, set, QRect()));
            QCOMPARE(TWindowRegistry::Find(QString::fromLatin1(o.Class)), opened);
            if (auto *day = qobject_cast<TEventDayForm *>(opened)) {
                QCOMPARE(day->TCDV_ID(), 7);
                QVERIFY(day->Panel()->State.Searched());
            } else if (auto *g = qobject_cast<TSaHistoryWindow *>(opened)) {
                QCOMPARE(g->SA_ID(), 2);
                QCOMPARE(g->Panel()->edtSrchValue->text(), QStringLiteral("2"));
                QVERIFY(!g->Panel()->State.Searched());
            }
            delete opened;
        }

        // The intersection monitor's way: created, handed its intersection, shown,
        // its search button clicked: the intersection tab searches today at once.
        QProcess gen;
        gen.start(QStringLiteral("python3"), {TestDb::sourceDir() + QStringLiteral("/db/mariadb/gen-demo-history.py"),
                                             QStringLiteral("--days"), QStringLiteral("1"), QStringLiteral("--events"),
                                             QStringLiteral("200")});
        QVERIFY(gen.waitForFinished(TestDb::kProgramWaitMs) && gen.exitCode() == 0);
        QVERIFY(TestDb::runScript(FDb.Name, QString::fromUtf8(gen.readAllStandardOutput())));
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TfrmEventHistory"));
        QVERIFY(hooks && hooks->Create);
        QWidget owner;
        TOpenContext mc;
        mc.Owner = &owner;
        mc.Caption = QStringLiteral("이벤트이력");
        QPointer<QWidget> mw = hooks->Create(mc);
        QVERIFY(mw);
        TOpenArgs args;
        args.TCDV_ID = 7;
        TMainOpeners::Apply(*hooks, mw, args);
        mw->show();
        mw->findChild<QAbstractButton *>(QStringLiteral("btnSearch"))->click();
        auto *ev = qobject_cast<TfrmEventHistory *>(mw.data());
        QVERIFY(ev->Panel(etIntersection)->Model->rowCount() > 0);
        for (int r = 0; r < ev->Panel(etIntersection)->Model->rowCount(); ++r)
            QCOMPARE(HistoryFixture::ListValue(ev->Panel(etIntersection)->Model, r, QStringLiteral("EVENT_NO")).toInt(), 7);
        delete mw.data();
    }
};

QTEST_MAIN(TestHistoryWindows)
#include "tst_history_windows.moc"
