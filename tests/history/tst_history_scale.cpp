// The history grids on a busier day than the demo's: 3,000 generated events with
// seven to a second (so blocks end inside a second), empty and blank texts, and 300
// distinct descriptions. Every block read from where the last one ended gives the
// rows and order of an independent SQL; the operator's sort, a filter, the count, the
// filter lists and the export share one state (a sort keeps the filter, the workbook
// holds exactly the filtered grid); the empty entry finds the NULL rows; filter lists
// are bounded and the time column offers ranges; a failed statement shows the
// database's message and keeps the rows; two keys that once ran together stay apart;
// and the smaller key and label rules of the windows.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cmath>
#include <functional>
#include <memory>

#include "CoreKitSupport.h"
#include "HistoryFixture.h"
#include "core/FileDialogService.h"
#include "core/GridExport.h"
#include "core/GridView.h"
#include "core/LcCheckTree.h"
#include "core/LookupUnit.h"
#include "core/Quorval.h"
#include "core/siLang.h"
#include "core/untDM.h"
#include "windowkit/HistoryFrame.h"
#include "history/ActControlCountForm.h"
#include "windowkit/HistoryQuery.h"
#include "history/HistorySql.h"
#include "history/untEventHistory.h"
#include "history/untSA_HS_Sgnl.h"
#include "history/EventDayUnit.h"
#include "history/untTCDV_HS_Sgnl.h"
#include "history/untSA_HS_Join.h"
#include "history/untTCDV_TR.h"
#include "history/untTFDT_HS.h"
#include "core/KitTexts.h"
#include "QuietMapPage.h"
#include "network/AppEmergencyHistoryUnit.h"
#include "network/LinkLocationHistoryUnit.h"
#include "network/PPCIntOperateHistoryUnit.h"
#include "windowkit/MapWindowFrame.h"

using namespace HistoryFixture;

Q_DECLARE_METATYPE(THistorySearch)

namespace {

const QDate kBusy(2026, 3, 10);
const QString kBusyWhere = QStringLiteral(" E.EVENT_CREDATE BETWEEN '2026-03-10 00:00:00' AND '2026-03-10 23:59:59' ");
// The key text of a row as the grid keeps it: time and key columns, apart.
const QString kKey = QStringLiteral(
    "CONCAT_WS('|', DATE_FORMAT(E.EVENT_CREDATE, '%Y%m%d%H%i%s'), E.EVENT_CODE, COALESCE(E.EVENT_ALL, ''), E.EVENT_NO, "
    "COALESCE(E.EVENT_VALUE, ''))");
const QString kKeyOrder = QStringLiteral(" E.EVENT_CREDATE DESC, E.EVENT_KIND, E.EVENT_NO, E.EVENT_CODE, E.EVENT_ALL, E.EVENT_VALUE ");

TEventTabQuery BusyTab(TEventTab tab, TEventScope scope, int number = 0)
{
    TEventTabQuery q;
    q.Tab = tab;
    q.Scope = scope;
    q.Number = number;
    q.From = QStringLiteral("20260310000000");
    q.To = QStringLiteral("20260310235959");
    return q;
}

// Every row of a state's list through the grid model, block after block: the key texts.
QStringList ReadKeys(const THistoryState &state, int *firstBlock = nullptr)
{
    THistoryListModel model;
    model.SetColumns({THistoryColumn{QStringLiteral("KEYVALUE")}});
    QSqlError e;
    if (!model.Open(DM->Con(), dtMariaDB, state.List(), &e))
        return {QStringLiteral("ERROR ") + e.text()};
    if (firstBlock)
        *firstBlock = model.rowCount();
    while (model.canFetchMore({}))
        model.fetchMore({});
    QStringList keys;
    for (int r = 0; r < model.rowCount(); ++r)
        keys << model.KeyValue(r);
    return keys;
}

// Every key text of a list read in one statement (what the export reads).
QStringList OneStatementKeys(const THistoryState &state)
{
    QSqlQuery q(DM->Con());
    QSqlError e;
    if (!HistoryExec(q, state.ListSql(), state.ListParams(), &e))
        return {QStringLiteral("ERROR ") + e.text()};
    const int key = q.record().indexOf(QStringLiteral("KEYVALUE"));
    QStringList keys;
    while (q.next())
        keys << q.value(key).toString();
    return keys;
}

// The server's plan of a block of `list` after the condition `at`, past `skip` rows:
// "table key extra" per line ("ERROR ..." when it cannot be explained).
QStringList BlockPlan(const THistoryList &list, const QString &at, int skip)
{
    QSqlQuery q(DM->Con());
    q.prepare(QStringLiteral("EXPLAIN ") + list.Sql + at + list.Order + QStringLiteral(" LIMIT 100 OFFSET %1").arg(skip));
    for (auto it = list.Params.cbegin(); it != list.Params.cend(); ++it)
        if (list.Sql.contains(it.key()))
            q.bindValue(it.key(), it.value());
    if (!q.exec())
        return {QStringLiteral("ERROR ") + q.lastError().text()};
    QStringList plan;
    while (q.next())
        plan << q.value(QStringLiteral("table")).toString() + QLatin1Char(' ') + q.value(QStringLiteral("key")).toString()
                + QLatin1Char(' ') + q.value(QStringLiteral("Extra")).toString();
    return plan;
}

void BusyDay(THistoryPanel *p)
{
    p->edtFromYmd->setDate(kBusy);
    p->edtFromHms->setTime(QTime(0, 0, 0));
    p->edtToYmd->setDate(kBusy);
    p->edtToHms->setTime(QTime(23, 59, 59));
}

THistoryPanel *SearchBusyDay(TfrmEventHistory &w)
{
    w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
    THistoryPanel *p = w.Panel(etIntersection);
    p->cbxSearchType->setCurrentIndex(1); // every intersection
    BusyDay(p);
    w.btnSearch->click();
    return p;
}

void FetchAll(THistoryPanel *p)
{
    while (p->Model->canFetchMore({}))
        p->Model->fetchMore({});
}

// The texts of one column of the whole grid.
QStringList ColumnTexts(THistoryPanel *p, int column)
{
    FetchAll(p);
    QStringList out;
    for (int r = 0; r < p->Model->rowCount(); ++r)
        out << p->Model->Text(r, column);
    return out;
}

enum { colTime = 0, colNo = 1, colName = 2, colCode = 3, colValue = 4, colDesc = 5 };

// A history window of the frame, ready for a search over the fixture's two days, and
// the panel that searches.
struct TPanelWindow
{
    std::unique_ptr<QWidget> Window;
    THistoryPanel *Panel = nullptr;
};

void FixtureDays(THistoryPanel *p)
{
    p->edtFromYmd->setDate(kDay.addDays(-1));
    p->edtFromHms->setTime(QTime(0, 0, 0));
    p->edtToYmd->setDate(kDay);
    p->edtToHms->setTime(QTime(23, 59, 59));
}

TPanelWindow EventTabWindow(int tab)
{
    auto *w = new TfrmEventHistory;
    w->show();
    w->pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(tab));
    THistoryPanel *p = w->Panel(tab);
    p->cbxSearchType->setCurrentIndex(1); // every number
    FixtureDays(p);
    return {std::unique_ptr<QWidget>(w), p};
}

template <typename W, typename B> TPanelWindow NumberWindow(void (B::*setNumber)(int), int number)
{
    auto *w = new W;
    (w->*setNumber)(number);
    w->show();
    FixtureDays(w->Panel());
    return {std::unique_ptr<QWidget>(w), w->Panel()};
}

// A workbook cell read back ("s:" text or date, "n:" number, empty) against the
// grid's text and value.
bool CellShows(const QString &cell, const QString &text, const QVariant &value)
{
    if (cell.isEmpty())
        return text.isEmpty();
    if (cell.startsWith(QStringLiteral("s:")) && (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime))
        return cell.mid(2) == text
            || cell.mid(2) == value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (cell.startsWith(QStringLiteral("s:")))
        return cell.mid(2) == text;
    bool ok = false;
    const QString plain = QString(text).remove(QLatin1Char(','));
    const double shown = plain.toDouble(&ok);
    // The grid may show a fractional number rounded (to its format's places, or to
    // six digits): the workbook holds the number, which rounds to the text shown.
    // Any other number is the text shown.
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const double half = value.typeId() == QMetaType::Double
        ? 0.5 * std::pow(10.0, -(point < 0 ? 0 : plain.size() - point - 1)) + 1e-9
        : 1e-6;
    return cell.startsWith(QStringLiteral("n:")) && ok && qAbs(shown - cell.mid(2).toDouble()) <= half;
}

} // namespace

class TestHistoryScale : public QObject
{
    Q_OBJECT
    THistoryDb FDb;
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_history_scale"), 3)); // cycle records of intersections 1 to 3
        // Seven events to a second, 3,000 in all; every 17th description empty (NULL),
        // every 19th blank; 300 distinct texts otherwise.
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) "
            "SELECT '2026-03-10 00:00:00' + INTERVAL ((seq DIV 7) * 13) SECOND, 2, IF(seq MOD 11 = 0, NULL, 2), "
            "1 + (seq * 7) MOD 41, IF(seq MOD 3 = 0, 33, 32), (seq * 5) MOD 9, "
            "CASE WHEN seq MOD 17 = 0 THEN NULL WHEN seq MOD 19 = 0 THEN '' ELSE CONCAT('d', seq MOD 300) END "
            "FROM seq_1_to_3000")));
        QVERIFY(Exec(QStringLiteral("ANALYZE TABLE SCS_L_EVENT")));
    }

    // Blocks read by seek give the independent SQL's rows in its order, also where
    // a block ends inside a second and past row 1,000.
    void blocksBySeek_data()
    {
        QTest::addColumn<TEventTabQuery>("query");
        QTest::addColumn<QString>("where");
        QTest::newRow("every intersection") << BusyTab(etIntersection, TEventScope::All)
                                            << QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96");
        QTest::newRow("intersection 8") << BusyTab(etIntersection, TEventScope::Intersection, 8)
                                        << QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 AND E.EVENT_NO = 8");
        TEventTabQuery code = BusyTab(etIntersection, TEventScope::All);
        code.HasCode = true;
        code.Code = 32;
        QTest::newRow("code 32") << code << QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE = 32");
    }
    void blocksBySeek()
    {
        QFETCH(TEventTabQuery, query);
        QFETCH(QString, where);
        THistoryState state;
        state.Compose(EventTabSearch(dtMariaDB, query));
        int first = 0;
        const QStringList keys = ReadKeys(state, &first);
        const QStringList expected =
            Rows(QStringLiteral("SELECT ") + kKey + QStringLiteral(" FROM SCS_L_EVENT E WHERE ") + kBusyWhere + where
                 + QStringLiteral(" ORDER BY ") + kKeyOrder);
        QVERIFY(expected.size() > 50);
        QCOMPARE(first, qMin(100, int(expected.size())));
        QCOMPARE(keys, expected);
        // The whole list as one statement (what the export reads) in the same order.
        QCOMPARE(OneStatementKeys(state), expected);
    }

    // The other lists on the frame: read block after block (past row 1,000 where
    // the rows reach it) they equal one statement of the same order and, where the
    // order is the stored columns', the independent SQL; a re-sort read from its
    // ordered copy equals the sorted statement.
    void otherListsBySeekAndSort_data()
    {
        QTest::addColumn<THistorySearch>("search");
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<QString>("independent"); // key texts in the default order, or empty
        const QString day = QStringLiteral(" BETWEEN '2026-03-13 00:00:00' AND '2026-03-14 23:59:59' ");
        TSignalHistoryQuery signal;
        signal.TCDV_ID = 1;
        signal.From = QStringLiteral("20260313000000");
        signal.To = QStringLiteral("20260314235959");
        QTest::newRow("signal results of 1") << SignalHistorySearch(dtMariaDB, signal) << QStringLiteral("INT_CYCLE")
            << QStringLiteral("SELECT CONCAT_WS('|', DATE_FORMAT(INT_CREDATE, '%Y%m%d%H%i%s'), INT_LCNO) FROM SCS_L_INTOPERATERST "
                              "WHERE INT_LCNO = 1 AND INT_CREDATE") + day + QStringLiteral("ORDER BY INT_CREDATE DESC");
        signal.Log = TSignalLog::Request;
        QTest::newRow("signal requests of 1") << SignalHistorySearch(dtMariaDB, signal) << QStringLiteral("INT_OFFSET")
            << QStringLiteral("SELECT CONCAT_WS('|', DATE_FORMAT(INT_CREDATE, '%Y%m%d%H%i%s'), INT_LCNO) FROM SCS_L_INTOPERATEREQ "
                              "WHERE INT_LCNO = 1 AND INT_CREDATE") + day + QStringLiteral("ORDER BY INT_CREDATE DESC");
        TTrafficQuery traffic;
        traffic.Number = 1;
        traffic.Directions = {true, true, true, true, true, true, true, true};
        traffic.From = signal.From;
        traffic.To = signal.To;
        QTest::newRow("traffic of 1") << TrafficSearch(dtMariaDB, traffic, {QStringLiteral(" CASE INT_DIR1 WHEN 1 THEN 'N' "),
                                                                           QStringLiteral(" ELSE 'X' END "),
                                                                           QStringLiteral(" CONCAT('D', INT_DIR2) ")})
                                      << QStringLiteral("INT_SUMVOL") << QString();
        TGroupHistoryQuery group;
        group.SA_ID = 2;
        group.From = signal.From;
        group.To = signal.To;
        QTest::newRow("group 2 operation") << GroupOperateSearch(dtMariaDB, group, QStringLiteral(" CASE SA_CNTLSTATUS WHEN 0 THEN 'L' "),
                                                                 QStringLiteral(" ELSE 'C' END "))
                                           << QStringLiteral("SA_NOWCYCLE")
            << QStringLiteral("SELECT CONCAT_WS('|', DATE_FORMAT(SA_CREDATE, '%Y%m%d%H%i%s'), SA_NO) FROM SCS_L_SAOPERATE "
                              "WHERE SA_NO = 2 AND SA_CREDATE") + day + QStringLiteral("ORDER BY SA_CREDATE DESC");
        TEventDayQuery events;
        events.From = QDate(2026, 3, 13);
        events.To = kDay;
        QTest::newRow("daily event counts") << EventDaySearch(dtMariaDB, events) << QStringLiteral("EVENT_COUNT")
            << QStringLiteral("SELECT CONCAT_WS('|', DATE_FORMAT(EVENT_CREDATE, '%Y%m%d'), EVENT_NO, EVENT_CODE, EVENT_VALUE) "
                              "FROM SCS_S_EVENTDAY WHERE EVENT_CREDATE >= '2026-03-13' AND EVENT_CREDATE < '2026-03-15' "
                              "AND EVENT_CODE <> 96 AND EVENT_KIND = 2 AND EVENT_ALL = 2 "
                              "ORDER BY EVENT_CREDATE DESC, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE");
    }
    void otherListsBySeekAndSort()
    {
        QFETCH(THistorySearch, search);
        QFETCH(QString, sortColumn);
        QFETCH(QString, independent);
        THistoryState state;
        state.Compose(search);
        const QStringList keys = ReadKeys(state);
        QVERIFY(keys.size() > 10);
        QCOMPARE(keys, OneStatementKeys(state));
        if (!independent.isEmpty())
            QCOMPARE(keys, Rows(independent));

        state.FSQLOrderStr = QStringLiteral("ORDER BY ") + sortColumn + QStringLiteral(" DESC");
        // The ordered copy is made on a worker connection and read on the window's.
        state.SortTable = HistorySortTableName();
        QSqlError e;
        std::atomic<qint64> connection{0};
        QVERIFY2(HistoryMakeSortCopy(DM->ConnectionFactory(), state, state.SortTable, &connection, &e),
                 qPrintable(e.text()));
        const QStringList sorted = ReadKeys(state);
        QVERIFY(Exec(QStringLiteral("DROP TABLE ") + state.SortTable));
        state.SortTable.clear();
        QCOMPARE(sorted, OneStatementKeys(state));
        QCOMPARE(sorted.size(), keys.size());
    }

    // Records alike in every key column (one stored 150 times, three apart only in
    // their description, two of those alike but for case) read through the ordered
    // copy of a sort: every record exactly once, in the sorted statement's order, also
    // where a run of them crosses a block.
    void sortCopyKeepsRecordsAlike_data()
    {
        QTest::addColumn<QString>("sortColumn");
        QTest::newRow("description") << QStringLiteral("VALUE_DESC");
        QTest::newRow("intersection name") << QStringLiteral("LC_NAME");
        QTest::newRow("code text") << QStringLiteral("EVENT_CODE");
    }
    void sortCopyKeepsRecordsAlike()
    {
        static bool filled = false;
        if (!filled) {
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) "
                "SELECT '2026-03-05 10:00:00', 2, NULL, 7, 32, NULL, 'same' FROM seq_1_to_150 UNION ALL "
                "SELECT '2026-03-05 10:00:00', 2, 2, 7, 33, 1, 'x' UNION ALL "
                "SELECT '2026-03-05 10:00:00', 2, 2, 7, 33, 1, 'y' UNION ALL "
                "SELECT '2026-03-05 10:00:00', 2, 2, 7, 33, 1, 'Y' UNION ALL "
                "SELECT '2026-03-05 09:59:59', 2, 2, 8, 32, 4, NULL FROM seq_1_to_2 UNION ALL "
                "SELECT '2026-03-05 08:00:00' + INTERVAL seq SECOND, 2, 2, 1 + seq MOD 5, 32 + seq MOD 2, seq MOD 3, "
                "CONCAT('f', seq MOD 4) FROM seq_1_to_30")));
            filled = true;
        }
        QFETCH(QString, sortColumn);
        TEventTabQuery q = BusyTab(etIntersection, TEventScope::All);
        q.From = QStringLiteral("20260305000000");
        q.To = QStringLiteral("20260305235959");
        THistoryState state;
        state.Compose(EventTabSearch(dtMariaDB, q));
        state.FSQLOrderStr = QStringLiteral("ORDER BY ") + sortColumn + QStringLiteral(" DESC");
        const QStringList statement = OneStatementKeys(state);
        QCOMPARE(statement.size(), 185);

        state.SortTable = HistorySortTableName();
        QSqlError e;
        std::atomic<qint64> connection{0};
        QVERIFY2(HistoryMakeSortCopy(DM->ConnectionFactory(), state, state.SortTable, &connection, &e),
                 qPrintable(e.text()));
        THistoryListModel model;
        model.SetColumns({THistoryColumn{QStringLiteral("KEYVALUE")}, THistoryColumn{QStringLiteral("VALUE_DESC")}});
        QVERIFY2(model.Open(DM->Con(), dtMariaDB, state.List(), &e), qPrintable(e.text()));
        QCOMPARE(model.rowCount(), 100);
        while (model.canFetchMore({}))
            model.fetchMore({});
        QVERIFY(Exec(QStringLiteral("DROP TABLE ") + state.SortTable));
        QStringList keys, records;
        for (int r = 0; r < model.rowCount(); ++r) {
            keys << model.KeyValue(r);
            records << model.KeyValue(r) + QLatin1Char('/') + model.Value(r, 1).toString();
        }
        QCOMPARE(keys, statement);
        records.sort();
        QCOMPARE(records, Rows(QStringLiteral("SELECT CONCAT(") + kKey + QStringLiteral(", '/', COALESCE(E.EVENT_DESC, '')) AS R "
                                                                           "FROM SCS_L_EVENT E WHERE E.EVENT_CREDATE BETWEEN "
                                                                           "'2026-03-05 00:00:00' AND '2026-03-05 23:59:59' "
                                                                           "AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 "
                                                                           "ORDER BY R COLLATE utf8mb4_bin")));
    }

    // Operator commands of one second apart only in their microseconds: every one is
    // read, also where a block ends among them.
    void microsecondsAcrossBlocks()
    {
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_L_USERCONTROL (CTL_CREDATE, CTL_CODE, CTL_KIND, CTL_ALL, CTL_NO, USER_ID, CTL_VALUE, CTL_DESC) "
            "SELECT '2026-03-08 09:00:00' + INTERVAL (seq * 1234) MICROSECOND, 13, 1, 0, 5, 'bench', seq, 'x' FROM seq_1_to_250")));
        TEventTabQuery q = BusyTab(etOperator, TEventScope::All);
        q.From = QStringLiteral("20260308000000");
        q.To = QStringLiteral("20260308235959");
        THistoryState state;
        const QString t = QStringLiteral("TfrmEventHistory");
        state.Compose(EventTabSearch(dtMariaDB, q,
                                     {siText(t, QStringLiteral("IDS_70")), siText(t, QStringLiteral("IDS_71")),
                                      siText(t, QStringLiteral("IDS_72")), siText(t, QStringLiteral("IDS_73"))}));
        QCOMPARE(qint64(ReadKeys(state).size()),
                 Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_USERCONTROL WHERE CTL_CREDATE BETWEEN '2026-03-08 00:00:00' "
                                       "AND '2026-03-08 23:59:59'")));
        QVERIFY2(ReadKeys(state).size() >= 250, qPrintable(ReadKeys(state).value(0)));
    }

    // The default order of every intersection is read through an index: no sort of
    // the matching rows for a block.
    void defaultOrderNeedsNoSort()
    {
        THistoryState state;
        state.Compose(EventTabSearch(dtMariaDB, BusyTab(etIntersection, TEventScope::All)));
        const THistoryList list = state.List();
        const QStringList plan = BlockPlan(list, QStringLiteral(" AND E.EVENT_CREDATE <= '2026-03-10 02:00:00' "), 3);
        QVERIFY2(!plan.join(QLatin1Char('\n')).contains(QStringLiteral("filesort")), qPrintable(plan.join(QLatin1Char('\n'))));
    }

    // A block of an operator's sort (with a text filter kept through it) reads the
    // next rows of the ordered copy by its running number: the records come from the
    // copy itself (the event table has no primary key), with no sort and no look-up
    // of the records again.
    void sortedBlockReadsTheCopy()
    {
        THistoryState state;
        state.Compose(EventTabSearch(dtMariaDB, BusyTab(etIntersection, TEventScope::All)));
        state.FSQLOrderStr = QStringLiteral("ORDER BY LC_NAME DESC");
        state.Filter.Kind = THistoryFilter::fkValue;
        state.Filter.Expression = QStringLiteral("EC.EVENT_DESC");
        state.Filter.Value = Rows(QStringLiteral("SELECT EVENT_DESC FROM SCS_M_EVENT_CODE WHERE EVENT_CODE = 32")).value(0);
        QVERIFY(!state.Filter.Value.toString().isEmpty());
        state.SortTable = HistorySortTableName();
        QSqlError e;
        std::atomic<qint64> connection{0};
        QVERIFY2(HistoryMakeSortCopy(DM->ConnectionFactory(), state, state.SortTable, &connection, &e),
                 qPrintable(e.text()));
        const auto drop = qScopeGuard([&] { Exec(QStringLiteral("DROP TABLE IF EXISTS ") + state.SortTable); });
        const THistoryList list = state.List();
        const QStringList plan = BlockPlan(list, QStringLiteral(" AND ") + list.SeekColumn + QStringLiteral(" >= 150 "), 1);
        const QString shown = plan.join(QLatin1Char('\n'));
        QVERIFY2(plan.value(0).startsWith(QStringLiteral("E PRIMARY")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("filesort")) && !shown.contains(QStringLiteral("temporary")), qPrintable(shown));
        // The filtered, sorted rows block after block: those of the one statement.
        THistoryState plain = state;
        plain.SortTable.clear();
        QCOMPARE(ReadKeys(state), OneStatementKeys(plain));
    }

    // A list whose seek column names no table of its search's FROM gets no ordered
    // copy (and no table is left); the panel then reads the sorted list by position.
    void sortCopyNeedsTheListedTable()
    {
        THistoryState state;
        state.Compose(EventTabSearch(dtMariaDB, BusyTab(etIntersection, TEventScope::All)));
        state.SeekColumn = QStringLiteral("I.INT_LCNO");
        state.FSQLOrderStr = QStringLiteral("ORDER BY LC_NAME DESC");
        QVERIFY(state.SortSourceSql().isEmpty());
        const QString table = HistorySortTableName();
        QSqlError e;
        std::atomic<qint64> connection{0};
        QVERIFY(!HistoryMakeSortCopy(DM->ConnectionFactory(), state, table, &connection, &e));
        QVERIFY(e.isValid());
        QCOMPARE(Number(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                       "AND TABLE_NAME = '%1'").arg(table)),
                 qint64(0));
    }

    // A filter on the event code's text or the detail's text holds the rows that show
    // that text, also where two codes share it; its count is served without looking
    // the text up for every record.
    void textFilterByCode_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("shared"); // code 33 carries code 32's text for the case
        QTest::addColumn<qint64>("count"); // -1: the rows of the independent SQL
        // Two of every three busy-day events carry code 32, the others 33.
        QTest::newRow("code text") << int(colCode) << false << qint64(2000);
        QTest::newRow("code text of two codes") << int(colCode) << true << qint64(3000);
        QTest::newRow("detail text") << int(colValue) << false << qint64(-1);
    }
    void textFilterByCode()
    {
        QFETCH(int, column);
        QFETCH(bool, shared);
        QFETCH(qint64, count);
        ScriptedMsgDlg boxes;
        const QString codeText = Rows(QStringLiteral("SELECT EVENT_DESC FROM SCS_M_EVENT_CODE WHERE EVENT_CODE = 32")).value(0);
        const QString ownText = Rows(QStringLiteral("SELECT EVENT_DESC FROM SCS_M_EVENT_CODE WHERE EVENT_CODE = 33")).value(0);
        QVERIFY(!codeText.isEmpty() && codeText != ownText);
        if (shared)
            QVERIFY(Exec(QStringLiteral("UPDATE SCS_M_EVENT_CODE SET EVENT_DESC = (SELECT T.EVENT_DESC FROM (SELECT EVENT_DESC "
                                        "FROM SCS_M_EVENT_CODE WHERE EVENT_CODE = 32) T) WHERE EVENT_CODE = 33")));
        struct TBack
        {
            bool Shared;
            QString Text;
            ~TBack()
            {
                if (Shared) {
                    QSqlQuery q(DM->Con());
                    q.prepare(QStringLiteral("UPDATE SCS_M_EVENT_CODE SET EVENT_DESC = :T WHERE EVENT_CODE = 33"));
                    q.bindValue(QStringLiteral(":T"), Text);
                    q.exec();
                }
            }
        } back{shared, ownText};
        const QString lc = QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96");
        const QString text = column == colCode
            ? codeText
            : Rows(QStringLiteral("SELECT EV.EVENT_VALUE_DESC FROM SCS_L_EVENT E JOIN SCS_M_EVENT_VALUE EV ON "
                                  "EV.EVENT_CODE = E.EVENT_CODE AND EV.EVENT_VALUE = E.EVENT_VALUE WHERE ")
                   + kBusyWhere + lc + QStringLiteral(" GROUP BY EV.EVENT_VALUE_DESC ORDER BY COUNT(*) DESC")).value(0);
        QVERIFY(!text.isEmpty());
        QVariantMap bound{{QStringLiteral(":T"), text}};
        const QStringList expected = Rows(
            QStringLiteral("SELECT ") + kKey
                + QStringLiteral(" FROM SCS_L_EVENT E LEFT JOIN SCS_M_EVENT_CODE EC ON EC.EVENT_CODE = E.EVENT_CODE "
                                 "LEFT JOIN SCS_M_EVENT_VALUE EV ON EV.EVENT_CODE = E.EVENT_CODE AND EV.EVENT_VALUE = "
                                 "E.EVENT_VALUE WHERE ")
                + kBusyWhere + lc + (column == colCode ? QStringLiteral(" AND EC.EVENT_DESC = :T") : QStringLiteral(" AND EV.EVENT_VALUE_DESC = :T"))
                + QStringLiteral(" ORDER BY ") + kKeyOrder,
            bound);
        if (count >= 0)
            QCOMPARE(qint64(expected.size()), count);

        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchBusyDay(w);
        p->ApplyFilter(column, text);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(p->spStatus->text().endsWith(siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterStatus"))
                                                 .arg(p->Model->Columns().at(column).Caption, text,
                                                      QString::number(expected.size()))));
        FetchAll(p);
        QStringList keys;
        for (int r = 0; r < p->Model->rowCount(); ++r)
            keys << p->Model->KeyValue(r);
        QCOMPARE(keys, expected);

        // The count looks no text up record by record: the text tables are read once to
        // find the codes, never by a record's code.
        QSqlQuery q(DM->Con());
        q.prepare(QStringLiteral("EXPLAIN ") + p->State.CountSql());
        const QVariantMap params = p->State.ListParams();
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(it.key(), it.value());
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList tables;
        bool byRecord = false;
        while (q.next()) {
            tables << q.value(QStringLiteral("table")).toString() + QLatin1Char(':') + q.value(QStringLiteral("ref")).toString();
            byRecord = byRecord || q.value(QStringLiteral("ref")).toString().contains(QStringLiteral("E.EVENT_"));
        }
        const QString plan = tables.join(QLatin1Char(' '));
        QVERIFY2(!byRecord && !plan.contains(QStringLiteral("EC:")) && !plan.contains(QStringLiteral("EV:")), qPrintable(plan));

        // A block asks for the text's codes on each record as it is read: no semi-join
        // joined after the names, which would join every record passed to its names.
        const QStringList blockPlan = BlockPlan(p->State.List(), QString(), 0);
        QVERIFY2(!blockPlan.join(QLatin1Char(' ')).contains(QStringLiteral("<subquery")),
                 qPrintable(blockPlan.join(QStringLiteral(" / "))));
    }

    // The operator's sort read once into an ordered copy: the whole grid in the
    // order of the sorted statement; a filter then a sort keeps the filter; the
    // export writes exactly the filtered grid in its order.
    void sortFilterExportShareOneState()
    {
        ScriptedMsgDlg boxes; // the offer to open the file is declined
        ScriptedFileDialog files;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchBusyDay(w);
        const QString lc = QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96");
        const qint64 total = Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT E WHERE ") + kBusyWhere + lc);
        QCOMPARE(p->Count(), total);

        p->Header->setSortIndicator(colName, Qt::DescendingOrder);
        QCOMPARE(p->State.FSQLOrderStr, QStringLiteral("ORDER BY LC_NAME DESC"));
        FetchAll(p);
        QStringList keys;
        for (int r = 0; r < p->Model->rowCount(); ++r)
            keys << p->Model->KeyValue(r);
        QCOMPARE(keys, Rows(QStringLiteral("SELECT ") + kKey + QStringLiteral(" FROM SCS_L_EVENT E LEFT JOIN SCS_M_INTLC I ON "
                                                                          "I.INT_LCNO = E.EVENT_NO WHERE ")
                            + kBusyWhere + lc + QStringLiteral(" ORDER BY I.INT_NAME DESC, ") + kKeyOrder));

        // Filter on the detail code's text, then sort by time: the filter stays.
        const QString detail = Rows(QStringLiteral("SELECT V.EVENT_VALUE_DESC FROM SCS_L_EVENT E JOIN SCS_M_EVENT_VALUE V ON "
                                                   "V.EVENT_CODE = E.EVENT_CODE AND V.EVENT_VALUE = E.EVENT_VALUE WHERE ")
                                    + kBusyWhere + lc + QStringLiteral(" GROUP BY V.EVENT_VALUE_DESC ORDER BY COUNT(*) DESC"))
                                   .value(0);
        QVERIFY(!detail.isEmpty());
        const QString filteredWhere = kBusyWhere + lc
            + QStringLiteral(" AND (SELECT V.EVENT_VALUE_DESC FROM SCS_M_EVENT_VALUE V WHERE V.EVENT_CODE = E.EVENT_CODE "
                             "AND V.EVENT_VALUE = E.EVENT_VALUE) = '")
            + detail + QStringLiteral("'");
        const qint64 filtered = Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT E WHERE ") + filteredWhere);
        QVERIFY(filtered > 0 && filtered < total);
        p->ApplyFilter(colValue, detail);
        const QString filterStatus = siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterStatus"))
                                         .arg(p->Model->Columns().at(colValue).Caption, detail, QString::number(filtered));
        // The count of the search, the filter with its rows, and the sort still in force.
        QCOMPARE(p->spStatus->text(), QString::number(total) + KIT_T(T_SearchResultMsg) + QStringLiteral("  ") + filterStatus
                                          + QStringLiteral("  ")
                                          + siText(QStringLiteral("THistoryPanel"), QStringLiteral("strSortStatus"))
                                                .arg(p->Model->Columns().at(colName).Caption + QStringLiteral(" ▼")));
        p->Header->setSortIndicator(colTime, Qt::AscendingOrder);
        const QStringList times = ColumnTexts(p, colTime);
        QCOMPARE(qint64(times.size()), filtered);
        for (const QString &t : ColumnTexts(p, colValue))
            QCOMPARE(t, detail);
        QStringList ascending = times;
        std::sort(ascending.begin(), ascending.end());
        QCOMPARE(times, ascending);
        QVERIFY(p->spStatus->text().contains(filterStatus));

        // The export: every filtered row in the grid's order, nothing else.
        const QString file = FDir.filePath(QStringLiteral("filtered.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        const QList<QStringList> rows = CoreKit::ReadXlsxTyped(file);
        QCOMPARE(qint64(rows.size()), filtered + 1);
        for (int r = 0; r < p->Model->rowCount(); ++r) {
            QCOMPARE(rows.at(r + 1).at(colTime), QStringLiteral("s:") + p->Model->Text(r, colTime));
            QCOMPARE(rows.at(r + 1).at(colValue), QStringLiteral("s:") + p->Model->Text(r, colValue));
        }
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));

        // The entry for all: the whole search again, still sorted.
        p->ClearFilter();
        QCOMPARE(qint64(ColumnTexts(p, colTime).size()), total);
        QVERIFY(!p->spStatus->text().contains(detail));

        // The ordered copies are tables of the database: one for the sort in force,
        // none once the default order is back.
        const QString copies = QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                              "DATABASE() AND TABLE_NAME LIKE 'HIST\\_SORT\\_%'");
        QCOMPARE(Number(copies), 1);
        p->Header->setSortIndicator(-1, Qt::AscendingOrder);
        QVERIFY(p->State.FSQLOrderStr.isEmpty());
        QCOMPARE(Number(copies), 0);
    }

    // The description's list: the entry for empty cells first, finding the NULL
    // rows; a blank text told apart from it; at most the bound, with the note that
    // more exist.
    void filterListBoundedWithEmptyEntry()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchBusyDay(w);
        bool more = false;
        const QList<THistoryFilterEntry> entries = p->FilterEntries(colDesc, &more);
        QVERIFY(more); // 300 texts, a blank and the empty cells
        QCOMPARE(entries.size(), THistoryPanel::FilterListLimit);
        QCOMPARE(entries.first().Filter.Kind, THistoryFilter::fkNull);
        QCOMPARE(entries.first().Text, siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterEmpty")));
        QSet<QString> texts;
        for (const THistoryFilterEntry &e : entries) {
            QVERIFY2(!texts.contains(e.Text.trimmed()), qPrintable(e.Text));
            texts.insert(e.Text.trimmed());
        }
        QVERIFY(texts.contains(QStringLiteral("\"\"")));

        p->ApplyFilter(entries.first().Filter);
        const qint64 nulls = Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT E WHERE ") + kBusyWhere
                                    + QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 AND E.EVENT_DESC IS NULL"));
        QVERIFY(nulls > 0);
        const QStringList descs = ColumnTexts(p, colDesc);
        QCOMPARE(qint64(descs.size()), nulls);
        for (int r = 0; r < p->Model->rowCount(); ++r)
            QVERIFY(p->Model->Value(r, colDesc).isNull());
        QVERIFY(p->spStatus->text().contains(QStringLiteral("(%1").arg(nulls)));
        QCOMPARE(boxes.count(), 0);
    }

    // A list the server cannot group in time falls back to the values of the newest
    // records of the list's order, each with its count among them; a list grouped in
    // time is whole.
    void filterListOfNewestRecords()
    {
        THistoryState state;
        state.Compose(EventTabSearch(dtMariaDB, BusyTab(etIntersection, TEventScope::All)));
        const QString expression = QStringLiteral("E.EVENT_DESC");
        QSqlQuery q(DM->Con());
        QSqlError e;
        QVERIFY2(HistoryExec(q, state.FilterListSql(dtMariaDB, expression, 500, 40), state.ListParams(), &e),
                 qPrintable(e.text()));
        QStringList sampled;
        while (q.next())
            sampled << (q.value(0).isNull() ? QString() : q.value(0).toString()) + QLatin1Char('|') + q.value(1).toString();
        const QString newest = QStringLiteral("SELECT E.EVENT_DESC AS D FROM SCS_L_EVENT E WHERE ") + kBusyWhere
            + QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ORDER BY ") + kKeyOrder + QStringLiteral(" LIMIT 40");
        QCOMPARE(sampled, Rows(QStringLiteral("SELECT D, COUNT(*) AS C FROM (") + newest
                               + QStringLiteral(") S GROUP BY D ORDER BY C DESC, D")));

        QList<THistoryFilterEntry> entries;
        bool more = false, wasSampled = true;
        QSqlDatabase db = DM->Con();
        QVERIFY(HistoryReadFilterList(db, dtMariaDB, state, colDesc, expression, 500, QStringLiteral("(empty)"), &entries,
                                      &more, &wasSampled, &e, 0));
        QVERIFY(!wasSampled);
        QVERIFY(!more);
        const qint64 distinct = Number(QStringLiteral("SELECT COUNT(DISTINCT E.EVENT_DESC) + MAX(E.EVENT_DESC IS NULL) FROM "
                                                      "SCS_L_EVENT E WHERE ")
                                       + kBusyWhere + QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96"));
        QCOMPARE(qint64(entries.size()), distinct);
    }

    // The time column offers hours between the first and the last record, and an
    // hour finds its records.
    void timeColumnByRange()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchBusyDay(w);
        const QList<THistoryFilterEntry> hours = p->FilterEntries(colTime);
        // 3,000 events, 7 a second, 13 seconds apart: 00:00:00 to 01:32:49.
        QCOMPARE(hours.size(), 2);
        QCOMPARE(hours.at(0).Filter.Kind, THistoryFilter::fkRange);
        QCOMPARE(hours.at(0).Text, QStringLiteral("26-03-10, 00:00 ~ 01:00"));
        QCOMPARE(hours.at(1).Text, QStringLiteral("26-03-10, 01:00 ~ 02:00"));
        p->ApplyFilter(hours.at(1).Filter);
        const qint64 second = Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT E WHERE E.EVENT_CREDATE >= "
                                                    "'2026-03-10 01:00:00' AND E.EVENT_CREDATE < '2026-03-10 02:00:00' "
                                                    "AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96"));
        const QStringList times = ColumnTexts(p, colTime);
        QCOMPARE(qint64(times.size()), second);
        for (const QString &t : times)
            QVERIFY2(t.startsWith(QStringLiteral("26-03-10, 01:")), qPrintable(t));
        // More hours than the bound: whole days.
        const QList<THistoryFilterEntry> days =
            HistoryTimeRanges(QDateTime(kBusy, QTime(5, 0)), QDateTime(kBusy.addDays(9), QTime(1, 0)), 0,
                              QStringLiteral("T"), 200);
        QCOMPARE(days.size(), 10);
        QCOMPARE(days.first().Text, QStringLiteral("26-03-10"));
        QCOMPARE(days.first().Filter.Value.toDateTime(), QDateTime(kBusy, QTime(0, 0)));
        QCOMPARE(days.first().Filter.To.toDateTime(), QDateTime(kBusy.addDays(1), QTime(0, 0)));
    }

    // Every window of the frame on the fixture's two days: the whole grid read block
    // after block equals its list read in one statement; the first entry of a
    // column's filter list (the empty entry where the column has empty cells) keeps
    // exactly the rows of the whole grid with that value; a sort then keeps the filter
    // and its rows; and the workbook saved from the window holds the filtered,
    // sorted grid cell for cell.
    void windowsShareOneState_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("filterColumn"); // -1: the window offers no filter lists
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<int>("leastRows"); // the grid read block after block holds more
        QTest::newRow("event history, intersection tab") << 0 << int(colCode) << int(colName) << 0;
        QTest::newRow("event history, group tab") << 1 << int(colCode) << int(colNo) << 0;
        QTest::newRow("event history, detector tab") << 2 << int(colCode) << int(colNo) << 0;
        QTest::newRow("event history, operator tab") << 3 << 1 << 2 << 0;
        QTest::newRow("event history, main events tab") << 4 << 1 << 2 << 0;
        QTest::newRow("daily event counts") << 5 << 1 << 2 << 0;
        QTest::newRow("group signal log") << 6 << 1 << 2 << 0;
        QTest::newRow("group merge log") << 7 << 1 << 2 << 0;
        QTest::newRow("signal history (no column filters)") << 8 << -1 << 3 << 0;
        QTest::newRow("traffic history") << 9 << 2 << 3 << 0;
        // Intersection 30 every 5 minutes for 18 channels over both days: blocks far
        // past row 1,000.
        QTest::newRow("detector history") << 10 << 4 << 5 << 1000;
    }
    void windowsShareOneState()
    {
        QFETCH(int, window);
        QFETCH(int, filterColumn);
        QFETCH(int, sortColumn);
        QFETCH(int, leastRows);
        ScriptedMsgDlg boxes; // the offer to open the workbook is declined
        ScriptedFileDialog files;
        const std::function<TPanelWindow()> makers[] = {
            [] { return EventTabWindow(etIntersection); },
            [] { return EventTabWindow(etGroup); },
            [] { return EventTabWindow(etDetector); },
            [] { return EventTabWindow(etOperator); },
            [] { return EventTabWindow(etMainEvents); },
            [] {
                auto *w = new TEventDayForm;
                w->SetTCDV_ID(0);
                w->show();
                w->Panel()->edtFromYmd->setDate(kDay.addDays(-1));
                w->Panel()->edtToYmd->setDate(kDay);
                return TPanelWindow{std::unique_ptr<QWidget>(w), w->Panel()};
            },
            [] { return NumberWindow<TfrmSA_HS_Sgnl>(&TfrmSA_HS_Sgnl::SetSA_ID, 2); },
            [] { return NumberWindow<TfrmSA_HS_Join>(&TfrmSA_HS_Join::SetSA_ID, 2); },
            [] { return NumberWindow<TfrmTCDV_HS_Sgnl>(&TfrmTCDV_HS_Sgnl::SetTCDV_ID, 1); },
            [] { return NumberWindow<TfrmTCDV_TR>(&TfrmTCDV_TR::SetTCDV_ID, 1); },
            [] { return NumberWindow<TfrmTFDT_HS>(&TfrmTFDT_HS::SetTCDV_ID, 30); },
        };
        TPanelWindow pw = makers[window]();
        THistoryPanel *p = pw.Panel;
        QCoreApplication::processEvents();
        if (auto *b = pw.Window->findChild<QAbstractButton *>(QStringLiteral("btnSearch")))
            b->click();
        QCOMPARE(boxes.count(), 0);
        FetchAll(p);
        const int total = p->Model->rowCount();
        QVERIFY(total > leastRows);
        QCOMPARE(p->Count(), qint64(total));
        QStringList keys;
        for (int r = 0; r < total; ++r)
            keys << p->Model->KeyValue(r);
        QCOMPARE(keys, OneStatementKeys(p->State));
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), total); // every key apart

        QStringList expected = keys;
        if (filterColumn >= 0) {
            const QList<THistoryFilterEntry> entries = p->FilterEntries(filterColumn);
            QVERIFY(!entries.isEmpty());
            const THistoryFilter filter = entries.first().Filter;
            expected.clear();
            for (int r = 0; r < total; ++r) {
                const QVariant v = p->Model->Value(r, filterColumn);
                if (filter.Kind == THistoryFilter::fkNull ? v.isNull() : (!v.isNull() && v == filter.Value))
                    expected << keys.at(r);
            }
            QVERIFY2(!expected.isEmpty(), qPrintable(entries.first().Text));
            p->ApplyFilter(filter);
        }
        p->Header->setSortIndicator(sortColumn, Qt::DescendingOrder);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(p->State.Filter.Active(), filterColumn >= 0);
        FetchAll(p);
        QStringList shown;
        for (int r = 0; r < p->Model->rowCount(); ++r)
            shown << p->Model->KeyValue(r);
        QCOMPARE(shown, OneStatementKeys(p->State));
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);

        const QString file = FDir.filePath(QStringLiteral("window%1.xlsx").arg(window));
        files.enqueue(file);
        QAction *exportAction = pw.Window->findChild<QAction *>(QStringLiteral("actExport"));
        QVERIFY(exportAction);
        exportAction->trigger();
        const QList<QStringList> sheet = CoreKit::ReadXlsxTyped(file);
        const QList<THistoryColumn> &columns = p->Model->Columns();
        // The sheet's columns: the visible ones but those drawn under another
        // (a record over two lines), each with the column of its second line.
        QList<int> visible, under;
        bool banded = false;
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c).Visible) {
                bool second = false;
                for (const THistoryColumn &top : columns)
                    second = second || (top.Visible && top.Below == columns.at(c).Name);
                if (second)
                    continue;
                visible << c;
                under << p->Model->ColumnIndex(columns.at(c).Below);
                banded = banded || !columns.at(c).Band.isEmpty();
            }
        const bool lines = *std::max_element(under.cbegin(), under.cend()) >= 0;
        const int head = lines ? 1 : banded ? 2 : 1; // the bands alone, or above the captions
        const int perRecord = lines ? 2 : 1;
        QCOMPARE(sheet.size(), perRecord * p->Model->rowCount() + head);
        for (int r = 0; r < p->Model->rowCount(); ++r)
            for (int i = 0; i < visible.size(); ++i)
                for (int line = 0; line < perRecord; ++line) {
                    const int c = line == 0 ? visible.at(i) : under.at(i);
                    const QString cell = sheet.at(perRecord * r + line + head).value(i);
                    const QString text = c >= 0 ? p->Model->Text(r, c) : QString();
                    QVERIFY2(CellShows(cell, text, c >= 0 ? p->Model->Value(r, c) : QVariant()),
                             qPrintable(QStringLiteral("row %1 column %2 line %3: %4 / %5")
                                            .arg(r).arg(c).arg(line).arg(cell, text)));
                }
    }

    // The priority-signal histories hold every row of their search in the grid (no
    // blocks). On a day of 3,000 generated rows, some cells empty, each grid top to
    // bottom holds the rows of an independent SQL in its order (the first hundred and
    // those past row 1,000 among them); the operator's sort on a column gives that
    // SQL's rows ordered by the column (empty cells first when ascending), ties in the
    // search's order; and the workbook saved from the window (where it offers one)
    // holds the sorted grid cell for cell.
    void priorityWindowsGiveTheirRows_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("sortSql"); // the independent SQL's order by that column
        QTest::newRow("priority control history, empty splits first") << 0 << "INT_BSPLIT8" << false << "INT_BSPLIT8";
        QTest::newRow("priority control history, cycle descending") << 0 << "INT_CYCLE" << true << "INT_CYCLE DESC";
        QTest::newRow("OBE trajectory, empty road-side units first") << 1 << "RSE_ID" << false << "RSE_ID";
        QTest::newRow("OBE trajectory, raw latitude descending") << 1 << "RAW_LAT" << true << "RAW_LAT DESC";
        QTest::newRow("emergency runs, empty names first") << 2 << "SERVICE_NAME" << false << "SERVICE_NAME";
    }
    void priorityWindowsGiveTheirRows()
    {
        QFETCH(int, window);
        QFETCH(QString, sortColumn);
        QFETCH(bool, descending);
        QFETCH(QString, sortSql);
        static bool generated = false;
        if (!generated) {
            // Three controls to a second (one per intersection), every 7th without its
            // last split; positions of two units every 20 s, every 13th without its
            // road-side unit; runs every 20 s, every 10th unfinished, every 11th unnamed.
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_L_PPCINTOPERATE (INT_CREDATE, INT_PPCINT, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, "
                "INT_ASPLIT1, INT_BSPLIT8) SELECT '2026-03-11 00:00:00' + INTERVAL ((seq DIV 3) * 17) SECOND, "
                "1 + seq MOD 3, seq MOD 2, 100 + ((seq * 7) MOD 5) * 10, seq MOD 30, 20 + seq MOD 9, "
                "IF(seq MOD 7 = 0, NULL, 10 + (seq * 3) MOD 11) FROM seq_1_to_3000")));
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID) "
                "SELECT IF(seq MOD 4 = 0, 'OBE0078', 'OBE0077'), '2026-03-11 00:00:00' + INTERVAL (seq * 20) SECOND, "
                "375000000 + (seq * 7919) MOD 50000, 1270000000 + seq, 37.5 + seq / 100000, 127 + seq / 100000, "
                "IF(seq MOD 13 = 0, NULL, CONCAT('RSE', 1 + seq MOD 5)) FROM seq_1_to_4000")));
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, DESTINATION_LNG, STATUS, "
                "CREATE_DATE) SELECT CONCAT('SVC', LPAD(seq, 5, '0')), "
                "IF(seq MOD 11 = 0, NULL, CONCAT('run ', LPAD((seq * 3) MOD 40, 2, '0'))), '37.5', '127.0', "
                "IF(seq MOD 10 = 0, 1, 2), '2026-03-11 00:00:00' + INTERVAL ((seq DIV 2) * 20) SECOND "
                "FROM seq_1_to_3300")));
            generated = true;
        }
        ScriptedMsgDlg boxes; // the offer to open the workbook is declined
        ScriptedFileDialog files;
        // The map windows' page: it takes their scripts and ends its loading.
        const auto page = std::make_shared<TRecordingLoadPage>();
        SetMapFrameHost({[page](QWidget *, QWidget *, const QString &) -> std::shared_ptr<IMapBridge> { return page; }});
        const auto noPage = qScopeGuard([] { SetMapFrameHost({}); });
        // The whole generated day in a window's period boxes.
        const auto wholeDay = [](QDateEdit *fromYmd, QTimeEdit *fromHms, QDateEdit *toYmd, QTimeEdit *toHms) {
            fromYmd->setDate(QDate(2026, 3, 11));
            fromHms->setTime(QTime(0, 0));
            toYmd->setDate(QDate(2026, 3, 11));
            toHms->setTime(QTime(23, 59, 59));
        };
        std::unique_ptr<QWidget> w;
        TGridView *grid = nullptr;
        QAction *exportAction = nullptr;
        QStringList keyColumns;
        QString sql, defaultOrder;
        if (window == 0) {
            auto *f = new TPPCIntOperateHistoryForm;
            w.reset(f);
            wholeDay(f->edtFromYmd, f->edtFromHms, f->edtToYmd, f->edtToHms);
            f->show();
            f->actSearchExecute();
            grid = f->gtvGrid;
            exportAction = f->findChild<QAction *>(QStringLiteral("actExport"));
            keyColumns = QStringList{"INT_CREDATE", "INT_PPCINT", "INT_CYCLE", "INT_BSPLIT8"};
            sql = QStringLiteral("SELECT CONCAT_WS('|', DATE_FORMAT(INT_CREDATE, '%Y%m%d%H%i%s'), INT_PPCINT, "
                                 "COALESCE(INT_CYCLE, ''), COALESCE(INT_BSPLIT8, '')) FROM SCS_L_PPCINTOPERATE "
                                 "WHERE INT_CREDATE BETWEEN '2026-03-11 00:00:00' AND '2026-03-11 23:59:59'");
            defaultOrder = QStringLiteral("INT_CREDATE DESC, INT_PPCINT");
        } else if (window == 1) {
            auto *f = new TLinkLocationHistoryForm(nullptr);
            f->setAttribute(Qt::WA_DeleteOnClose, false);
            w.reset(f);
            f->edtSearchValue->setText(QStringLiteral("OBE0077"));
            wholeDay(f->edtFromYmd, f->edtFromHms, f->edtToYmd, f->edtToHms);
            f->show();
            f->actSearchExecute();
            grid = f->gtvGrid;
            exportAction = f->actExport;
            keyColumns = QStringList{"OBE_ID", "OBE_CREDATE", "RAW_LAT", "RSE_ID"};
            sql = QStringLiteral("SELECT CONCAT_WS('|', OBE_ID, DATE_FORMAT(OBE_CREDATE, '%Y%m%d%H%i%s'), "
                                 "COALESCE(RAW_LAT, ''), COALESCE(RSE_ID, '')) FROM SCS_L_TRAJECTORY WHERE OBE_ID = "
                                 "'OBE0077' AND OBE_CREDATE BETWEEN '2026-03-11 00:00:00' AND '2026-03-11 23:59:59'");
            defaultOrder = QStringLiteral("OBE_CREDATE DESC, OBE_ID");
        } else {
            auto *f = new TAppEmergencyHistoryForm(nullptr);
            f->setAttribute(Qt::WA_DeleteOnClose, false);
            w.reset(f);
            f->show();
            f->BrowserMessageReceived(QStringLiteral("loadEnd"), {});
            f->actSearchUpdate();
            wholeDay(f->edtFromYmd, f->edtFromHms, f->edtToYmd, f->edtToHms);
            f->actSearch->trigger();
            grid = f->gtvAppEmergency;
            keyColumns = QStringList{"SERVICE_ID", "CREATE_DATE", "SERVICE_NAME"};
            sql = QStringLiteral("SELECT CONCAT_WS('|', SERVICE_ID, DATE_FORMAT(CREATE_DATE, '%Y%m%d%H%i%s'), "
                                 "COALESCE(SERVICE_NAME, '')) FROM SCS_M_APP_EMERGENCY WHERE STATUS = 2 AND "
                                 "CREATE_DATE BETWEEN '2026-03-11 00:00:00' AND '2026-03-11 23:59:59.999999'");
            defaultOrder = QStringLiteral("CREATE_DATE DESC, SERVICE_ID");
        }
        QCOMPARE(boxes.count(), 0);
        TGridModel *m = grid->GridModel();
        // The grid's rows as shown, top to bottom: their key texts.
        const auto shown = [&] {
            QStringList keys;
            for (int row = 0; row < grid->DisplayCount(); ++row) {
                const int rec = grid->Proxy()->SourceRow(row);
                QStringList parts;
                for (const QString &c : std::as_const(keyColumns)) {
                    const QVariant v = m->Value(rec, c);
                    parts << (v.isNull() ? QString()
                              : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                                                                    : v.toString());
                }
                keys << parts.join(QLatin1Char('|'));
            }
            return keys;
        };
        const QStringList expected = Rows(sql + QStringLiteral(" ORDER BY ") + defaultOrder);
        QVERIFY(expected.size() > 1000);
        QCOMPARE(m->RecordCount(), int(expected.size()));
        const QStringList keys = shown();
        QCOMPARE(keys.mid(0, 100), expected.mid(0, 100));
        QCOMPARE(keys.mid(1000, 100), expected.mid(1000, 100));
        QCOMPARE(keys, expected);
        QVERIFY(keys.filter(QRegularExpression(QStringLiteral("\\|$"))).size() > 0); // empty cells among them

        const int column = m->ColumnIndex(sortColumn);
        QVERIFY(column >= 0);
        grid->sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(shown(), Rows(sql + QStringLiteral(" ORDER BY ") + sortSql + QStringLiteral(", ") + defaultOrder));
        if (!exportAction)
            return;

        const QString file = FDir.filePath(QStringLiteral("priority%1%2.xlsx").arg(window).arg(sortColumn));
        files.enqueue(file);
        exportAction->trigger();
        for (int i = 0; i < boxes.count(); ++i)
            QVERIFY2(boxes.requests().at(i).kind != mkError, qPrintable(boxes.requests().at(i).detail));
        const QList<QStringList> sheet = CoreKit::ReadXlsxTyped(file);
        QList<int> visible;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                visible << c;
        QCOMPARE(sheet.size(), grid->DisplayCount() + 1); // the captions above the rows
        for (int row = 0; row < grid->DisplayCount(); ++row)
            for (int i = 0; i < visible.size(); ++i) {
                const int rec = grid->Proxy()->SourceRow(row);
                const QString cell = sheet.at(row + 1).value(i);
                const QString text = grid->DisplayText(rec, visible.at(i));
                QVERIFY2(CellShows(cell, text, m->Value(rec, visible.at(i))),
                         qPrintable(QStringLiteral("row %1 column %2: %3 / %4").arg(row).arg(visible.at(i)).arg(cell, text)));
            }
    }

    // A statement that fails is the database's message, never "no results": the rows,
    // the count and the status pane of the last search stay; so after a failed sort.
    void failedStatementKeepsRows()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchBusyDay(w);
        const int rows = p->Model->rowCount();
        const qint64 count = p->Count();
        const QString status = p->spStatus->text();
        const QString first = p->Model->KeyValue(0);
        QVERIFY(rows > 0);
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT TO SCS_L_EVENT_AWAY")));
        w.btnSearch->click();
        const bool restored = Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT_AWAY TO SCS_L_EVENT"));
        QVERIFY(restored);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QVERIFY(!boxes.last().detail.isEmpty());
        QCOMPARE(p->Model->rowCount(), rows);
        QCOMPARE(p->Model->KeyValue(0), first);
        QCOMPARE(p->Count(), count);
        QCOMPARE(p->spStatus->text(), status);
        QVERIFY(p->spStatus->text() != KIT_T(T_SearchNoResultMsg));
        QVERIFY(w.actExport->isEnabled());

        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT TO SCS_L_EVENT_AWAY")));
        p->Header->setSortIndicator(colName, Qt::AscendingOrder);
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT_AWAY TO SCS_L_EVENT")));
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(p->Model->KeyValue(0), first);
        QCOMPARE(p->Header->sortIndicatorSection(), -1);
        QVERIFY(p->State.FSQLOrderStr.isEmpty());

        // A filter whose rows cannot be read: the rows and the status pane stay, and no
        // filter is in force.
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT TO SCS_L_EVENT_AWAY")));
        p->ApplyFilter(colNo, 8);
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT_AWAY TO SCS_L_EVENT")));
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(p->Model->rowCount(), rows);
        QCOMPARE(p->Model->KeyValue(0), first);
        QVERIFY(!p->State.Filter.Active());
        QCOMPARE(p->spStatus->text(), status);
    }

    // While the server keeps the window waiting (another session holds the event table
    // locked), a search, a filter, the filter's removal and the sort's removal leave
    // this thread to its events: meanwhile the grid still holds the rows it had, and
    // the new rows and their count come in one step once the table is free. A read on
    // this thread would give up on the lock instead (the error box) and never see the
    // timer that frees it.
    void readsBesideTheWindow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("count");    // the search's count after the action
        QTest::addColumn<qint64>("filtered"); // the rows the status pane gives the filter (-1: no filter)
        QTest::addColumn<QString>("where");   // the rows shown, as independent SQL
        // The busy day's 3,000 events end at 01:32:44; 1,938 of them fall before 01:00,
        // and 74 (every 41st from the first) are intersection 8's.
        QTest::newRow("search") << QStringLiteral("search") << qint64(1938) << qint64(-1)
                                << QStringLiteral(" AND E.EVENT_CREDATE < '2026-03-10 01:00:00'");
        QTest::newRow("filter") << QStringLiteral("filter") << qint64(3000) << qint64(74)
                                << QStringLiteral(" AND E.EVENT_NO = 8");
        QTest::newRow("filter removed") << QStringLiteral("clear") << qint64(3000) << qint64(-1) << QString();
        QTest::newRow("sort removed") << QStringLiteral("unsort") << qint64(3000) << qint64(-1) << QString();
    }
    void readsBesideTheWindow()
    {
        QFETCH(QString, action);
        QFETCH(qint64, count);
        QFETCH(qint64, filtered);
        QFETCH(QString, where);
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchBusyDay(w);
        if (action == QLatin1String("clear"))
            p->ApplyFilter(colNo, 8);
        if (action == QLatin1String("unsort"))
            p->Header->setSortIndicator(colName, Qt::AscendingOrder);
        QCOMPARE(boxes.count(), 0);
        const int rowsBefore = p->Model->rowCount();
        const QString firstBefore = p->Model->KeyValue(0);

        QString why;
        QSqlDatabase locker = DM->ConnectionFactory().Open(QStringLiteral("tst_history_scale_locker"), &why);
        QVERIFY2(locker.isOpen(), qPrintable(why));
        QVERIFY(Exec(QStringLiteral("SET SESSION lock_wait_timeout = 5")));
        QSqlQuery lock(locker);
        QVERIFY2(lock.exec(QStringLiteral("LOCK TABLES SCS_L_EVENT WRITE")), qPrintable(lock.lastError().text()));
        bool fired = false;
        int rowsMeanwhile = -1;
        QString firstMeanwhile;
        // Frees the table at the first events this thread processes (its own timer: it
        // goes with this case, also one that fails).
        QTimer free;
        free.setSingleShot(true);
        connect(&free, &QTimer::timeout, this, [&] {
            fired = true;
            rowsMeanwhile = p->Model->rowCount();
            firstMeanwhile = p->Model->KeyValue(0);
            lock.exec(QStringLiteral("UNLOCK TABLES"));
        });
        free.start(0);
        if (action == QLatin1String("search")) {
            p->edtToHms->setTime(QTime(0, 59, 59));
            w.btnSearch->click();
        } else if (action == QLatin1String("filter")) {
            p->ApplyFilter(colNo, 8);
        } else if (action == QLatin1String("clear")) {
            p->ClearFilter();
        } else {
            p->Header->setSortIndicator(-1, Qt::AscendingOrder);
        }
        const bool unlocked = lock.exec(QStringLiteral("UNLOCK TABLES"));
        QVERIFY(Exec(QStringLiteral("SET SESSION lock_wait_timeout = DEFAULT")));
        QVERIFY(unlocked);
        QVERIFY2(boxes.count() == 0, qPrintable(boxes.count() ? boxes.last().detail : QString()));
        QVERIFY(fired);
        QCOMPARE(rowsMeanwhile, rowsBefore);
        QCOMPARE(firstMeanwhile, firstBefore);

        const QString lc = QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96");
        const QStringList first = Rows(QStringLiteral("SELECT ") + kKey + QStringLiteral(" FROM SCS_L_EVENT E WHERE ")
                                       + kBusyWhere + lc + where + QStringLiteral(" ORDER BY ") + kKeyOrder
                                       + QStringLiteral(" LIMIT 100"));
        // A sort's removal reads on to the row that was current; the others one block.
        QVERIFY(action == QLatin1String("unsort") ? p->Model->rowCount() >= first.size()
                                                  : p->Model->rowCount() == first.size());
        QCOMPARE(p->Model->KeyValue(0), first.first());
        QCOMPARE(p->Model->KeyValue(first.size() - 1), first.last());
        QCOMPARE(p->Count(), count);
        QCOMPARE(p->State.Filter.Active(), filtered >= 0);
        QVERIFY(p->spStatus->text().startsWith(QString::number(count) + KIT_T(T_SearchResultMsg)));
        if (filtered >= 0)
            QVERIFY(p->spStatus->text().endsWith(
                siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterStatus"))
                    .arg(p->Model->Columns().at(colNo).Caption, QStringLiteral("8"), QString::number(filtered))));
    }

    // A report whose statement fails keeps its rows and panes, as the history grids do.
    void failedReportKeepsRows()
    {
        ScriptedMsgDlg boxes;
        TFormActControlCount w;
        w.Tree()->FillTree({{1, QStringLiteral("A"), 1, "A1", 0, 2}, {1, QStringLiteral("A"), 2, "A2", 0, 2},
                            {1, QStringLiteral("A"), 3, "A3", 0, 2}});
        w.edtYmd->setDate(kDay);
        w.Tree()->actSelAllNode->trigger();
        w.actSearch->trigger();
        const int rows = w.Model->RecordCount();
        QVERIFY(rows > 0);
        const QString status = w.StatusPane->text();
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_INTOPERATERST TO SCS_L_INTOPERATERST_AWAY")));
        w.actSearch->trigger();
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_INTOPERATERST_AWAY TO SCS_L_INTOPERATERST")));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(w.Model->RecordCount(), rows);
        QCOMPARE(w.StatusPane->text(), status);
        QVERIFY(w.actExport->isEnabled());
    }

    // A workbook that cannot be written: the message, and no file, whole or part.
    void failedExportLeavesNoFile()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmEventHistory w;
        w.show();
        SearchBusyDay(w);
        const QString file = FDir.filePath(QStringLiteral("missing/folder/events.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, siText(QStringLiteral("THistoryPanel"), QStringLiteral("strExportFailed")));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
    }

    // A long export told to stop while its rows are written, before the workbook is
    // packed or after: false with no message, no part file, and a workbook already at
    // the target left as it was; not stopped, every row is written and the progress
    // has counted them.
    void exportStopLeavesTarget_data()
    {
        QTest::addColumn<int>("stopAt"); // the call of the progress that says stop (0: none)
        QTest::newRow("while rows are written") << 2;
        QTest::newRow("before packing") << 4;
        QTest::newRow("after packing") << 5;
        QTest::newRow("not stopped") << 0;
    }
    void exportStopLeavesTarget()
    {
        QFETCH(int, stopAt);
        TXlsxTable table;
        table.Header = {QStringLiteral("시각"), QStringLiteral("번호")};
        for (int r = 0; r < 3500; ++r) {
            table.Rows << QStringList{QStringLiteral("26-03-10, 00:00:%1").arg(r % 60, 2, 10, QLatin1Char('0')),
                                      QString::number(r)};
            table.Values << QVariantList{QVariant(), r};
        }
        const QString file = FDir.filePath(QStringLiteral("stopped.xlsx"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("the older workbook");
        }
        QList<qint64> told;
        QString error;
        const bool written = WriteXlsxTable(file, table, &error, QString(), [&](qint64 rows) {
            told << rows;
            return told.size() != stopAt;
        });
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
        if (stopAt) {
            QVERIFY(!written);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(told.size(), stopAt);
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("the older workbook"));
            return;
        }
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(told, (QList<qint64>{1000, 2000, 3000, 3500, 3500}));
        const QList<QStringList> rows = CoreKit::ReadXlsxTyped(file);
        QCOMPARE(rows.size(), 3501);
        QCOMPARE(rows.at(0), (QStringList{QStringLiteral("s:시각"), QStringLiteral("s:번호")}));
        QCOMPARE(rows.at(3500), (QStringList{QStringLiteral("s:26-03-10, 00:00:19"), QStringLiteral("n:3499")}));
    }

    // Code 32 of intersection 11 with value 5 and of intersection 1 with value 15 in
    // one second once gave one key text; they stay apart and a re-sort finds the row.
    void keysStayApart()
    {
        ScriptedMsgDlg boxes;
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) VALUES "
            "('2026-03-08 10:00:00', 2, 2, 11, 32, 5, 'a'), ('2026-03-08 10:00:00', 2, 2, 1, 32, 15, 'b')")));
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = w.Panel(etIntersection);
        p->cbxSearchType->setCurrentIndex(1);
        p->edtFromYmd->setDate(QDate(2026, 3, 8));
        p->edtToYmd->setDate(QDate(2026, 3, 8));
        w.btnSearch->click();
        QCOMPARE(p->Model->rowCount(), 2);
        QVERIFY(p->Model->KeyValue(0) != p->Model->KeyValue(1));
        const int eleven = p->Model->Value(0, colNo).toInt() == 11 ? 0 : 1;
        p->gtvList->setCurrentIndex(p->Model->index(eleven, 0));
        p->Header->setSortIndicator(colDesc, Qt::DescendingOrder); // 'b' first
        QCOMPARE(p->Model->Value(p->gtvList->currentIndex().row(), colNo).toInt(), 11);
        QCOMPARE(p->gtvList->currentIndex().row(), 1);
    }

    // A re-sort keeps the row the operator left current also where it lands many
    // blocks down in the new order: the last row of the order by name.
    void resortFindsRowFarDown()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchBusyDay(w);
        const QStringList byName = Rows(QStringLiteral("SELECT ") + kKey + QStringLiteral(" FROM SCS_L_EVENT E LEFT JOIN SCS_M_INTLC I ON "
                                                                                         "I.INT_LCNO = E.EVENT_NO WHERE ")
                                        + kBusyWhere + QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ORDER BY "
                                                                      "I.INT_NAME DESC, ")
                                        + kKeyOrder);
        QVERIFY(byName.size() > 1000);
        const QString last = byName.last();
        FetchAll(p);
        int row = -1;
        for (int r = 0; r < p->Model->rowCount() && row < 0; ++r)
            if (p->Model->KeyValue(r) == last)
                row = r;
        QVERIFY(row >= 0);
        p->gtvList->setCurrentIndex(p->Model->index(row, 0));
        p->Header->setSortIndicator(colName, Qt::DescendingOrder);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(p->gtvList->currentIndex().row(), int(byName.size()) - 1);
        QCOMPARE(p->Model->KeyValue(p->gtvList->currentIndex().row()), last);
    }

    // The operator scrolling the grid to its end: each scroll reads the one next block
    // (never a second one behind it), and block after block the grid holds the
    // independent SQL's rows in its order.
    void scrollToEndReadsOneBlock()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        THistoryPanel *p = SearchBusyDay(w);
        const QStringList expected =
            Rows(QStringLiteral("SELECT ") + kKey + QStringLiteral(" FROM SCS_L_EVENT E WHERE ") + kBusyWhere
                 + QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ORDER BY ") + kKeyOrder);
        QCOMPARE(expected.size(), 3000);
        QCOMPARE(p->Model->rowCount(), 100);
        QSignalSpy inserted(p->Model, &QAbstractItemModel::rowsInserted);
        for (int rows = 100; rows < expected.size(); rows += 100) {
            inserted.clear();
            p->gtvList->scrollToBottom();
            QCOMPARE(inserted.count(), 1);
            QCOMPARE(p->Model->rowCount(), rows + 100);
            QCoreApplication::processEvents(); // the view lays out and paints; it asks for nothing more
            QCOMPARE(p->Model->rowCount(), rows + 100);
        }
        // A last full block may still promise more: the scroll past it finds the end.
        inserted.clear();
        p->gtvList->scrollToBottom();
        QCOMPARE(inserted.count(), 0);
        QVERIFY(!p->Model->canFetchMore({}));
        QStringList keys;
        for (int r = 0; r < p->Model->rowCount(); ++r)
            keys << p->Model->KeyValue(r);
        QCOMPARE(keys, expected);
        QCOMPARE(boxes.count(), 0);
    }

    // A search made again before the grid scrolled: the next blocks are the new
    // list's, not the block read ahead for the list before (both start past row 100).
    void searchAgainDropsBlockReadAhead()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchBusyDay(w);
        QCOMPARE(p->Model->rowCount(), 100);
        QVERIFY(p->Model->canFetchMore({}));
        p->edtToHms->setTime(QTime(0, 45, 0));
        w.btnSearch->click();
        const QStringList expected =
            Rows(QStringLiteral("SELECT ") + kKey
                 + QStringLiteral(" FROM SCS_L_EVENT E WHERE E.EVENT_CREDATE BETWEEN '2026-03-10 00:00:00' AND "
                                  "'2026-03-10 00:45:00' AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ORDER BY ")
                 + kKeyOrder);
        QVERIFY(expected.size() > 1000 && expected.size() < 3000);
        FetchAll(p);
        QStringList keys;
        for (int r = 0; r < p->Model->rowCount(); ++r)
            keys << p->Model->KeyValue(r);
        QCOMPARE(keys, expected);
        QCOMPARE(boxes.count(), 0);
    }

    // The server drops the sessions of the workers that read a search: the same search
    // made again prepares its statement anew on a new session (none kept from the
    // dropped one stands in its way) and gives its rows without a message.
    void searchAgainAfterWorkersDropped()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchBusyDay(w);
        QCOMPARE(p->Model->rowCount(), 100);
        w.btnSearch->click(); // the list's statement now kept by its worker
        const QStringList workers = Rows(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                                                        "AND ID <> CONNECTION_ID()"));
        QVERIFY(!workers.isEmpty());
        for (const QString &id : workers)
            Exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 0);
        FetchAll(p);
        QStringList keys;
        for (int r = 0; r < p->Model->rowCount(); ++r)
            keys << p->Model->KeyValue(r);
        QCOMPARE(keys, Rows(QStringLiteral("SELECT ") + kKey + QStringLiteral(" FROM SCS_L_EVENT E WHERE ") + kBusyWhere
                            + QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ORDER BY ") + kKeyOrder));
        QCOMPARE(p->Count(), qint64(keys.size()));
    }

    // A read beside the window finds its worker's connection of the read before (no
    // new session per search); when the server dropped that session meanwhile, the
    // next read opens a new one and still gives its rows.
    void readsAsideKeepTheirSession()
    {
        const auto session = [](qint64 *id) {
            return [id](QSqlDatabase &db, QSqlError *error) {
                QSqlQuery q(db);
                if (!HistoryExec(q, QStringLiteral("SELECT CONNECTION_ID()"), {}, error) || !q.next())
                    return false;
                *id = q.value(0).toLongLong();
                return true;
            };
        };
        qint64 first = 0, again = 0, after = 0;
        QSqlError e;
        QVERIFY2(HistoryRunAside(DM->ConnectionFactory(), session(&first), &e), qPrintable(e.text()));
        QVERIFY2(HistoryRunAside(DM->ConnectionFactory(), session(&again), &e), qPrintable(e.text()));
        QVERIFY(first > 0);
        QCOMPARE(again, first);
        QVERIFY(Exec(QStringLiteral("KILL CONNECTION %1").arg(first)));
        QVERIFY2(HistoryRunAside(DM->ConnectionFactory(), session(&after), &e), qPrintable(e.text()));
        QVERIFY(after > 0);
        QVERIFY(after != first);

        // Reads side by side each get their rows, on sessions of their own. Each read
        // waits until the other has started, so that neither worker is idle again
        // before the second read is handed out (on a loaded machine the first read could
        // otherwise end first and its worker take the second).
        qint64 a = 0, b = 0;
        std::atomic<int> started{0};
        const auto together = [&](qint64 *id) {
            return [&, id](QSqlDatabase &db, QSqlError *error) {
                ++started;
                QDeadlineTimer deadline(30000);
                while (started.load() < 2 && !deadline.hasExpired())
                    QThread::msleep(1);
                return session(id)(db, error);
            };
        };
        QList<QSqlError> errors;
        const QList<bool> done = HistoryRunAsideAll(DM->ConnectionFactory(), {together(&a), together(&b)}, &errors);
        QCOMPARE(done, QList<bool>({true, true}));
        QVERIFY(a > 0 && b > 0 && a != b);
    }

    // The smaller rules: the detector tab asks for an intersection; Enter in the
    // detector history's number edit searches; Up on the traffic history's group type
    // names the group; a language switch keeps the group history's rows.
    void windowKeysAndLabels()
    {
        ScriptedMsgDlg boxes;
        {
            TfrmEventHistory w;
            w.show();
            w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etDetector));
            THistoryPanel *p = w.Panel(etDetector);
            p->cbxSearchType->setCurrentIndex(0);
            p->edtSrchValue->clear();
            w.btnSearch->click();
            QCOMPARE(boxes.last().text, KIT_T(T_SelectIntMsg));
            QCOMPARE(boxes.last().caption, KIT_T(T_SelectIntCaption));
            // Ctrl+Enter in the number edit opens the picker (closed here at once).
            QString picker;
            const int before = boxes.count();
            QTimer::singleShot(300, [&picker] {
                if (QWidget *m = QApplication::activeModalWidget()) {
                    picker = QString::fromLatin1(m->metaObject()->className());
                    m->close();
                }
            });
            p->edtSrchValue->setFocus();
            QTest::keyClick(p->edtSrchValue, Qt::Key_Return, Qt::ControlModifier);
            QTRY_VERIFY(!picker.isEmpty());
            QCOMPARE(boxes.count(), before); // no search ran
        }
        {
            boxes.clear();
            TfrmTFDT_HS w;
            w.show();
            w.Panel()->edtSrchValue->setText(QStringLiteral("3"));
            QTest::keyClick(w.Panel()->edtSrchValue, Qt::Key_Return);
            QVERIFY(boxes.count() > 0 || w.Panel()->State.Searched()); // the search ran (its detector check or a search)
        }
        {
            TfrmTCDV_TR w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            THistoryPanel *p = w.Panel();
            p->cbxSearchType->setCurrentIndex(1);
            p->edtSrchValue->setEnabled(true);
            p->edtSrchValue->setText(QStringLiteral("1"));
            p->edtSrchValue->setFocus();
            QTest::keyClick(p->edtSrchValue, Qt::Key_Up);
            QCOMPARE(p->edtSrchValue->text(), QStringLiteral("2"));
            QCOMPARE(p->lblSearchName->text(), GetSaName(2));
            QVERIFY(GetSaName(2) != GetLcName(2));
        }
        {
            boxes.clear();
            TfrmSA_HS_Sgnl g;
            g.show();
            g.SetSA_ID(2);
            THistoryPanel *p = g.Panel();
            p->edtFromYmd->setDate(kDay);
            p->edtToYmd->setDate(kDay);
            g.btnSearch->click();
            const int rows = p->Model->rowCount();
            QVERIFY(rows > 0);
            struct TKoreanAgain
            {
                ~TKoreanAgain() { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); }
            } again;
            TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
            QCOMPARE(p->Model->rowCount(), rows);
            QVERIFY(p->HasRows());
            QCOMPARE(boxes.count(), 0);
        }
    }
};

QTEST_MAIN(TestHistoryScale)
#include "tst_history_scale.moc"
