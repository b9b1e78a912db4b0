// The history grids over a generated month of a city (1,100 intersections, 66,000
// events, 3,000 distinct server texts): a grid scrolled 20,000 rows down holds only
// a few blocks, and the rows it let go read again equal to their first read, in a
// list read by seek and in one read by position; the intersection name's filter
// list holds every name of the month (the newest records name only a few), so do
// the number's, the event code's and the detail code's, and a column with more values
// than a list shows says how many it leaves out, also in its menu in both languages;
// a re-sort keeps the focused row when it lies near the new order's top.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QMenu>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "HistoryFixture.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryFilterList.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistoryWorkers.h"
#include "history/HistorySql.h"
#include "history/untEventHistory.h"

using namespace HistoryFixture;

namespace {

const QDate kMonthFirst(2026, 2, 1);
const QDate kMonthLast(2026, 2, 28);
constexpr int kLcs = 1100;
constexpr int kEvents = 66000;

// The intersection tab over the days from `first` to `last`, every intersection.
THistoryPanel *SearchDays(TfrmEventHistory &w, const QDate &first, const QDate &last)
{
    w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
    THistoryPanel *p = w.Panel(etIntersection);
    p->cbxSearchType->setCurrentIndex(1);
    p->edtFromYmd->setDate(first);
    p->edtFromHms->setTime(QTime(0, 0, 0));
    p->edtToYmd->setDate(last);
    p->edtToHms->setTime(QTime(23, 59, 59));
    w.btnSearch->click();
    return p;
}

// The intersection tab over the month, every intersection.
THistoryPanel *SearchMonth(TfrmEventHistory &w)
{
    return SearchDays(w, kMonthFirst, kMonthLast);
}

// A column's filter menu as the header opens it: the texts of its entries, read
// while it is shown, then closed.
QStringList FilterMenuTexts(THistoryPanel *p, int column)
{
    QStringList texts;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        for (QAction *a : menu->actions())
            texts << a->text();
        menu->close();
    });
    poll.start();
    p->ShowFilterMenu(column, p->mapToGlobal(QPoint(10, 10)));
    return texts;
}

// A row's cells as the grid shows them, joined by "|", once its block has come.
QString RowText(THistoryListModel &m, int row)
{
    ListValue(&m, row, 0);
    QStringList f;
    for (int c = 0; c < m.columnCount(); ++c)
        f << m.Text(row, c);
    return f.join(QLatin1Char('|'));
}

// Reads blocks until `rows` rows are known, noting each of `watched` as soon as its
// block is in.
void ScrollNoting(THistoryListModel &m, int rows, const QList<int> &watched, QMap<int, QString> *first)
{
    for (;;) {
        for (int r : watched)
            if (!first->contains(r) && r < m.rowCount())
                first->insert(r, RowText(m, r));
        if (m.rowCount() >= rows || !m.canFetchMore({}))
            break;
        m.fetchMore({});
    }
}

} // namespace

class TestHistoryWeeks : public QObject
{
    Q_OBJECT
    THistoryDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_history_weeks")));
        // A month of a city: intersections 1 to 1,100 (the demo's keep their names),
        // 66,000 intersection events, one every 36 s, each intersection's events
        // together (the newest ones name only the last intersections), 3,000 distinct
        // server texts. The first 600 events (the month's first six hours) carry
        // codes and details no later event carries: 13/1, 13/2, 41/161 and 42/7 in
        // turn; the others code 33 every third event, else 32, with details 0 to 4.
        QString error;
        QVERIFY2(TestDb::runScript(FDb.Name, QStringLiteral(
            "INSERT IGNORE INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO, INT_SAINDEX, INT_REGFLAG, POLICE_CODE) "
            "SELECT seq, CONCAT('교차로 ', LPAD(seq, 4, '0')), 1 + seq MOD 4, 1 + seq DIV 4, 1, 1 + seq MOD 2 FROM seq_1_to_%1;\n"
            "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) "
            "SELECT '2026-02-01 00:00:00' + INTERVAL (seq * 36) SECOND, 2, 2, 1 + seq DIV %3, "
            "IF(seq < 600, ELT(1 + seq MOD 4, 13, 13, 41, 42), IF(seq MOD 3 = 0, 33, 32)), "
            "IF(seq < 600, ELT(1 + seq MOD 4, 1, 2, 161, 7), seq MOD 5), CONCAT('w', LPAD(seq MOD 3000, 4, '0')) "
            "FROM seq_0_to_%2;\n"
            "ANALYZE TABLE SCS_L_EVENT, SCS_M_INTLC;\n")
                                                             .arg(kLcs).arg(kEvents - 1).arg(kEvents / kLcs),
                                      &error),
                 qPrintable(error));
    }

    // Rows scrolled away are let go and read again, equal to their first read; the
    // grid holds a few blocks only, also while the focus stays far from its end.
    void farRowsReadAgain()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.resize(1000, 600);
        w.show();
        THistoryPanel *p = SearchMonth(w);
        QCOMPARE(p->Count(), qint64(kEvents));
        THistoryListModel *m = p->Model;
        const QList<int> watched{0, 99, 100, 5555, 10050, 19999};
        QMap<int, QString> first;
        ScrollNoting(*m, 20000, watched, &first);
        QCOMPARE(m->rowCount(), kEvents); // the grid holds every row counted
        QVERIFY2(m->HeldRowsForTest() <= THistoryListModel::HeldBlocks * HistoryBlockRows,
                 qPrintable(QString::number(m->HeldRowsForTest())));
        // Row 0 is the newest event, the last one generated.
        QVERIFY(first.value(0).startsWith(QStringLiteral("26-02-28, 11:59:24|1100|교차로 1100|")));
        for (int r : watched)
            QCOMPARE(RowText(*m, r), first.value(r));
        QVERIFY(m->HeldRowsForTest() <= THistoryListModel::HeldBlocks * HistoryBlockRows);
        // Far rows focused and shown through the view read again as well.
        p->gtvList->setCurrentIndex(m->index(5555, 0));
        p->gtvList->scrollTo(m->index(5555, 0));
        QApplication::processEvents();
        QCOMPARE(ListKey(m, p->gtvList->currentIndex().row()), ListKey(m, 5555));
        QCOMPARE(RowText(*m, 5555), first.value(5555));
        QCOMPARE(boxes.count(), 0);
    }

    // A re-sort keeps the focused row when it lies among the first 10,000 rows of the
    // new order, also past the few blocks the grid holds, and shows the rows around
    // it; farther away the list starts at its top with its first block alone, not
    // with thousands of rows read and let go at once.
    void resortFocusesTheRowLeft_data()
    {
        QTest::addColumn<int>("sortedRow"); // the focused row's place in the order by name
        QTest::addColumn<int>("current");   // the row focused after the re-sort
        // The rows the re-sort reads: up to the focused row's block (the grid holds
        // every row counted; the others are read as they are looked at).
        QTest::addColumn<int>("rows");
        QTest::newRow("in the first block") << 42 << 42 << 100;
        QTest::newRow("past the blocks held") << 4999 << 4999 << 5000;
        QTest::newRow("last of the rows looked through") << 9999 << 9999 << 10000;
        QTest::newRow("past the rows looked through") << 10000 << 0 << 100;
        QTest::newRow("far down") << 65990 << 0 << 100;
    }
    void resortFocusesTheRowLeft()
    {
        QFETCH(int, sortedRow);
        QFETCH(int, current);
        QFETCH(int, rows);
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.resize(1000, 600);
        w.show();
        THistoryPanel *p = SearchMonth(w);
        THistoryListModel *m = p->Model;
        const QString key = QStringLiteral(
            "CONCAT_WS('|', DATE_FORMAT(E.EVENT_CREDATE, '%Y%m%d%H%i%s'), E.EVENT_CODE, COALESCE(E.EVENT_ALL, ''), E.EVENT_NO, "
            "COALESCE(E.EVENT_VALUE, ''))");
        // The search's rows: the month's intersection events but the server's own.
        const QString month = QStringLiteral(" E.EVENT_CREDATE BETWEEN '2026-02-01 00:00:00' AND '2026-02-28 23:59:59' "
                                             "AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ");
        const QString byName = (QStringLiteral("SELECT %1 FROM SCS_L_EVENT E LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO "
                                              "WHERE") + month + QStringLiteral("ORDER BY I.INT_NAME, E.EVENT_CREDATE DESC, E.EVENT_KIND, E.EVENT_NO, "
                                              "E.EVENT_CODE, E.EVENT_ALL, E.EVENT_VALUE LIMIT 1 OFFSET %2"))
                                   .arg(key);
        const QString focused = Rows(byName.arg(sortedRow)).value(0);
        const QString top = Rows(byName.arg(0)).value(0);
        QVERIFY(!focused.isEmpty() && !top.isEmpty());
        // Its row in the time order of the search (each event has a second of its own).
        const int before = int(Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT E WHERE") + month
                                      + QStringLiteral("AND E.EVENT_CREDATE > "
                                                     "(SELECT MAX(F.EVENT_CREDATE) FROM SCS_L_EVENT F WHERE ")
                                      + QString(key).replace(QStringLiteral("E."), QStringLiteral("F.")) + QStringLiteral(" = '")
                                      + focused + QStringLiteral("')")));
        while (m->rowCount() <= before && m->canFetchMore({}))
            m->fetchMore({});
        p->gtvList->setCurrentIndex(m->index(before, 0));
        QCOMPARE(ListKey(m, p->gtvList->currentIndex().row()), focused);

        p->Header->setSortIndicator(m->ColumnIndex(QStringLiteral("LC_NAME")), Qt::AscendingOrder);
        QCOMPARE(p->State.FSQLOrderStr, QStringLiteral("ORDER BY LC_NAME"));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(p->gtvList->currentIndex().row(), current);
        QCOMPARE(m->FetchedRowsForTest(), rows);
        QCOMPARE(m->rowCount(), kEvents);
        // The rows as the grid shows them once read (a block let go is read again on a
        // worker when looked at: on a busy machine it comes later than the model's
        // brief wait).
        QCOMPARE(ListKey(m, current), current == 0 && sortedRow != 0 ? top : focused);
        QCOMPARE(ListKey(m, 0), top);
        QVERIFY(m->HeldRowsForTest() <= THistoryListModel::HeldBlocks * HistoryBlockRows);
        // The rows after it follow as the grid scrolls.
        p->gtvList->scrollTo(m->index(rows, 0));
        QApplication::processEvents();
        QCOMPARE(ListKey(m, rows), Rows(byName.arg(rows)).value(0));
        p->gtvList->scrollToBottom();
        QApplication::processEvents();
        QCOMPARE(ListKey(m, kEvents - 1), Rows(byName.arg(kEvents - 1)).value(0));
    }

    // Every intersection of the month in the name's filter list, though the newest
    // 10,000 records name only 167 of them; under a filter of another column, the
    // names that filter leaves.
    void nameFilterListComplete()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchMonth(w);
        const int colName = p->Model->ColumnIndex(QStringLiteral("LC_NAME"));
        bool more = true, sampled = true;
        qint64 leftOut = -1;
        QStringList names;
        // Every event's intersection has a name: no entry for empty cells.
        bool hasEmpty = false;
        for (const THistoryFilterEntry &e : p->FilterEntries(colName, &more, &sampled, &leftOut)) {
            if (e.Filter.Kind == THistoryFilter::fkValue)
                names << e.Text;
            hasEmpty = hasEmpty || e.Filter.Kind == THistoryFilter::fkNull;
        }
        QVERIFY(!hasEmpty);
        QVERIFY(!more);
        QVERIFY(!sampled);
        QCOMPARE(leftOut, 0);
        QCOMPARE(names.size(), kLcs);
        QStringList expected = Rows(QStringLiteral(
            "SELECT DISTINCT I.INT_NAME FROM SCS_L_EVENT E JOIN SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO "
            "WHERE E.EVENT_CREDATE BETWEEN '2026-02-01' AND '2026-02-28 23:59:59' AND E.EVENT_KIND = 2 ORDER BY 1"));
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
        QVERIFY(names.contains(QStringLiteral("교차로 1000")));
        QVERIFY(names.contains(QStringLiteral("교차로 0500")));

        // Filtered to one server text (w0007: events 7, 3007, ... 63007, one every
        // 50 intersections from intersection 1 on): its intersections' names only.
        const int colDesc = p->Model->ColumnIndex(QStringLiteral("VALUE_DESC"));
        p->ApplyFilter(colDesc, QStringLiteral("w0007"));
        names.clear();
        for (const THistoryFilterEntry &e : p->FilterEntries(colName, &more))
            if (e.Filter.Kind == THistoryFilter::fkValue)
                names << e.Text;
        QCOMPARE(names.size(), 22);
        QVERIFY(names.contains(QStringLiteral("교차로 1051")));
        QCOMPARE(boxes.count(), 0);
    }

    // The event code's, the detail code's and the intersection number's filter lists
    // hold every value of the month, also those only the month's first hours carry
    // (the newest 10,000 records hold codes 32 and 33 and intersections 934 to 1,100
    // only), and an entry for the records whose codes have no text (details 32/3 and
    // 33/0); a value chosen from the list filters by its codes.
    void codeFilterListsComplete_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<qint64>("chosenCount");
        QTest::newRow("event code")
            << QStringLiteral("EVENT_CODE")
            << QStringList{QStringLiteral("Change Intersection Mode"), QStringLiteral("Change Intersection Status"),
                           QStringLiteral("Intersection Special Command"), QStringLiteral("Reservation"),
                           QStringLiteral("Update Information")}
            << false << QStringLiteral("Update Information") << qint64(300);
        // "Light Control" is 33/3 (and other codes' details), "EMAP Control" 41/161
        // (and 33/15 and 42/4): one entry each.
        QTest::newRow("detail code")
            << QStringLiteral("EVENT_VALUE")
            << QStringList{QStringLiteral("Actuate Center Control"), QStringLiteral("Actuate Local Control"),
                           QStringLiteral("EMAP Control"), QStringLiteral("Light Control"), QStringLiteral("Local Control"),
                           QStringLiteral("MCU-SCU Communication"), QStringLiteral("Power"),
                           QStringLiteral("Reload Parameter"), QStringLiteral("Restart Server"),
                           QStringLiteral("Ring Mode"), QStringLiteral("SCU"), QStringLiteral("Sound-On")}
            << true << QStringLiteral("Sound-On") << qint64(150);
        // Every intersection number 1 to 1,100 (ordered as texts are), each of 60
        // events; intersection 1051 holds events 63,000 to 63,059.
        QStringList numbers;
        for (int n = 1; n <= kLcs; ++n)
            numbers << QString::number(n);
        numbers.sort();
        QTest::newRow("intersection number") << QStringLiteral("EVENT_NO") << numbers << false << QStringLiteral("1051")
                                             << qint64(60);
    }
    void codeFilterListsComplete()
    {
        QFETCH(QString, column);
        QFETCH(QStringList, texts);
        QFETCH(bool, empty);
        QFETCH(QString, chosen);
        QFETCH(qint64, chosenCount);
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchMonth(w);
        const int col = p->Model->ColumnIndex(column);
        bool more = true, sampled = true;
        qint64 leftOut = -1;
        QStringList shown;
        bool hasEmpty = false;
        THistoryFilter pick;
        for (const THistoryFilterEntry &e : p->FilterEntries(col, &more, &sampled, &leftOut)) {
            if (e.Filter.Kind == THistoryFilter::fkNull)
                hasEmpty = true;
            else
                shown << e.Text;
            if (e.Text == chosen)
                pick = e.Filter;
        }
        QVERIFY(!more);
        QVERIFY(!sampled);
        QCOMPARE(leftOut, 0);
        QCOMPARE(shown, texts);
        QCOMPARE(hasEmpty, empty);
        QVERIFY(pick.Active());
        p->ApplyFilter(pick);
        THistoryListModel *m = p->Model;
        while (m->canFetchMore({}))
            m->fetchMore({});
        QCOMPARE(qint64(m->rowCount()), chosenCount);
        for (int r = 0; r < m->rowCount(); r += 7)
            QCOMPARE(ListText(m, r, col), chosen);
        QCOMPARE(ListText(m, m->rowCount() - 1, col), chosen);
        QCOMPARE(boxes.count(), 0);
    }

    // A column of more values than a list shows: the most frequent ones, and how
    // many it leaves out (3,000 texts, FilterListLimit listed), read as the window's
    // filter list reads it.
    void filterListSaysWhatItLeavesOut()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchMonth(w);
        // Grouped whole (no time budget: a loaded machine would make it the newest
        // records' values).
        bool more = false, sampled = true;
        qint64 leftOut = 0;
        QList<THistoryFilterEntry> entries;
        QSqlError e;
        QSqlDatabase db = DM->Con();
        QVERIFY2(HistoryReadFilterList(db, dtMariaDB, p->State, p->Model->ColumnIndex(QStringLiteral("VALUE_DESC")),
                                       QStringLiteral("E.EVENT_DESC"), THistoryPanel::FilterListLimit, QStringLiteral("(empty)"),
                                       &entries, &more, &sampled, &e, 0, THistoryPanel::FilterSampleRows, &leftOut),
                 qPrintable(e.text()));
        QVERIFY(more);
        QVERIFY(!sampled);
        QCOMPARE(entries.size(), THistoryPanel::FilterListLimit);
        QCOMPARE(leftOut, qint64(3000 - THistoryPanel::FilterListLimit));
        QCOMPARE(boxes.count(), 0);
    }

    // The menu of a column with more values than it lists ends with how many values
    // it leaves out, in the console's language: two days (4,800 events) carry every
    // one of the 3,000 texts, the menu lists FilterListLimit of them.
    void filterMenuSaysWhatItLeavesOut_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("Korean") << int(TsiLangDispatcher::LangKorean) << QStringLiteral("(전체)")
                                << QStringLiteral("(목록에 없는 값 2800개)");
        QTest::newRow("English") << int(TsiLangDispatcher::LangEnglish) << QStringLiteral("(All)")
                                 << QStringLiteral("(2800 more values not listed)");
    }
    void filterMenuSaysWhatItLeavesOut()
    {
        QFETCH(int, language);
        QFETCH(QString, first);
        QFETCH(QString, last);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        const auto korean = qScopeGuard([] { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); });
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchDays(w, kMonthFirst, kMonthFirst.addDays(1));
        const QStringList texts = FilterMenuTexts(p, p->Model->ColumnIndex(QStringLiteral("VALUE_DESC")));
        // (Under load the server may not group every record within its time budget:
        // the menu then says it lists the newest records' values, here the same.)
        QVERIFY2(texts.size() > THistoryPanel::FilterListLimit + 1, qPrintable(texts.join('|')));
        QCOMPARE(texts.constFirst(), first);
        QCOMPARE(texts.constLast(), last);
        // the most frequent texts first (w0000 to w1799 twice each), in text order
        QCOMPARE(texts.at(1), QStringLiteral("w0000"));
        QCOMPARE(texts.at(THistoryPanel::FilterListLimit), QStringLiteral("w0199"));
        QCOMPARE(boxes.count(), 0);
    }

    // A list read by position (no seek column) lets blocks go and reads them again
    // at their offset.
    void positionListReadAgain()
    {
        THistoryListModel m;
        m.SetColumns({THistoryColumn{QStringLiteral("EVENT_DESC")}, THistoryColumn{QStringLiteral("EVENT_NO")},
                      THistoryColumn{QStringLiteral("KEYVALUE")}});
        QSqlError e;
        QVERIFY(m.Open(DM->Con(), dtMariaDB,
                       QStringLiteral("SELECT EVENT_DESC, EVENT_NO, CONCAT(DATE_FORMAT(EVENT_CREDATE, '%Y%m%d%H%i%s'), '|', "
                                      "EVENT_NO) AS KEYVALUE FROM SCS_L_EVENT WHERE EVENT_CREDATE < '2026-03-01' "
                                      "ORDER BY EVENT_CREDATE, EVENT_NO"),
                       {}, &e));
        QMap<int, QString> first;
        ScrollNoting(m, 3000, {0, 150, 2999}, &first);
        QVERIFY(m.HeldRowsForTest() <= THistoryListModel::HeldBlocks * HistoryBlockRows);
        // The oldest event first: seq 0, intersection 1, text w0000.
        QCOMPARE(first.value(0), QStringLiteral("w0000|1|20260201000000|1"));
        QCOMPARE(first.value(150), QStringLiteral("w0150|3|20260201013000|3"));
        for (int r : {0, 150, 2999})
            QCOMPARE(RowText(m, r), first.value(r));
    }

    // Work given to a worker tells its end once the worker is idle again, also when
    // the worker's connection cannot be opened and the work never ran (a grid's
    // scroll waits for that end before it reads the block itself).
    void asideWorkTellsItsEnd_data()
    {
        QTest::addColumn<QString>("port"); // empty: the database's own
        QTest::addColumn<bool>("ran");
        QTest::addColumn<bool>("ok");
        QTest::newRow("connection refused") << QStringLiteral("1") << false << false;
        QTest::newRow("connection opened") << QString() << true << true;
    }
    void asideWorkTellsItsEnd()
    {
        QFETCH(QString, port);
        QFETCH(bool, ran);
        QFETCH(bool, ok);
        TDBInfo info = DM->DBInfo();
        if (!port.isEmpty())
            info.Port = port; // nothing listens there
        struct TEnd
        {
            QMutex Lock;
            bool Done = false, Ran = false, Ok = false;
            QSqlError Error;
        };
        const auto end = std::make_shared<TEnd>();
        HistoryStartAside(
            TDBConnectionFactory(info, 2),
            [end](QSqlDatabase &db, QSqlError *) {
                QSqlQuery q(db);
                const bool read = q.exec(QStringLiteral("SELECT 1")) && q.next();
                QMutexLocker lock(&end->Lock);
                end->Ran = true;
                return read;
            },
            [end](bool ok, const QSqlError &error) {
                QMutexLocker lock(&end->Lock);
                end->Done = true;
                end->Ok = ok;
                end->Error = error;
            });
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QMutexLocker lock(&end->Lock);
                return end->Done;
            }(),
            30000);
        QMutexLocker lock(&end->Lock);
        QCOMPARE(end->Ran, ran);
        QCOMPARE(end->Ok, ok);
        QCOMPARE(end->Error.isValid(), !ok);
        if (!ok)
            QCOMPARE(end->Error.type(), QSqlError::ConnectionError);
    }
};

QTEST_MAIN(TestHistoryWeeks)
#include "tst_history_weeks.moc"
