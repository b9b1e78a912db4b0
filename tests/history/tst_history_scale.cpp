// The history grids on a busier day than the demo's: 3,000 generated events with
// seven to a second (so blocks end inside a second), empty and blank texts, and 300
// distinct descriptions. Every block read from where the last one ended gives the
// rows and order of an independent SQL; the operator's sort, a filter, the count, the
// filter lists and the export share one state (a sort keeps the filter, the workbook
// holds exactly the filtered grid); the empty entry finds the NULL rows; filter lists
// are bounded and the time column offers ranges; a failed statement shows the
// database's message and keeps the rows; two keys that once ran together stay apart;
// the statistics windows, the cycle status windows and the actuated-control and
// spillback counts hold an independent SQL's rows over thousands of generated statistics and cycle
// records, through a sort and into their workbooks; and the smaller key and label
// rules of the windows.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QVariantMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressDialog>
#include <QTableView>
#include <QSet>
#include <QSpinBox>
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
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <cmath>
#include <functional>
#include <memory>

#include "CoreKitSupport.h"
#include "HistoryFixture.h"
#include "TestDbAdmin.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/grid/GridLines.h"
#include "core/grid/GridView.h"
#include "core/pickers/LcCheckTree.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "windowkit/HistoryFrame.h"
#include "history/ActControlCountForm.h"
#include "history/CycleStatusWindows.h"
#include "history/DetectorListView.h"
#include "history/SpillbackCountForm.h"
#include "history/TcdvOperateInfoReport.h"
#include "history/untTCDV_TR_Stt.h"
#include "history/untTFDT_HS_Stt.h"
#include "history/untTFDT_NOW.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/HistoryFilterList.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistorySortCopy.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/HistoryWorkers.h"
#include "windowkit/GridValueFilter.h"
#include "history/HistorySql.h"
#include "history/ReportSql.h"
#include "history/CycleStatusSql.h"
#include "history/untEventHistory.h"
#include "history/untSA_HS_Sgnl.h"
#include "history/EventDayUnit.h"
#include "history/untTCDV_HS_Sgnl.h"
#include "history/untSA_HS_Join.h"
#include "history/untTCDV_TR.h"
#include "history/untTFDT_HS.h"
#include "core/texts/KitTexts.h"
#include "QuietMapPage.h"
#include "WorkbookLog.h"
#include "network/AppEmergencyHistoryUnit.h"
#include "network/LinkLocationHistoryUnit.h"
#include "network/PPCIntOperateHistoryUnit.h"
#include "network/AppEmergencyLocation.h"
#include "network/ObeTrajectory.h"
#include "network/PpcOperateHistory.h"
#include "core/db/AppEmergencyDb.h"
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
        keys << HistoryFixture::ListKey(&model, r);
    return keys;
}

// The ordered copy of `state`'s sort, made as a search's is: on a session of its own
// whose snapshot began once its two copies were made empty (false with the error).
bool MakeSortedCopy(THistoryState &state, QSqlError *e)
{
    state.Snapshot = HistoryOpenSession(DM->ConnectionFactory());
    QStringList tables, columns;
    QSqlError refused;
    const THistoryState search = state;
    if (!HistoryRunInSession(
            state.Snapshot,
            [&](QSqlDatabase &db, QSqlError *error) {
                return HistoryPrepareSnapshot(search.Snapshot, db, dtMariaDB, search, &tables, &refused, &columns,
                                              error);
            },
            e))
        return false;
    state.SortTables = tables;
    state.RowColumns = columns;
    state.SortTable = tables.value(0);
    return HistoryMakeSortCopy(state.Snapshot, state, state.SortTable, nullptr, e);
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
// The server's plan of a statement: "table key extra" per line, with the access
// type before it when `withType` ("ERROR ..." when it cannot be explained).
// On `session` when given (a list of its temporary table).
QStringList StatementPlan(const QString &sql, const QVariantMap &params, bool withType = false,
                          const std::shared_ptr<THistorySession> &session = {})
{
    QStringList plan;
    const auto explain = [&](QSqlDatabase &db, QSqlError *) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("EXPLAIN ") + sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (sql.contains(it.key()))
                q.bindValue(it.key(), it.value());
        if (!q.exec()) {
            plan = QStringList{QStringLiteral("ERROR ") + q.lastError().text()};
            return true;
        }
        while (q.next())
            plan << (withType ? q.value(QStringLiteral("type")).toString() + QLatin1Char(' ') : QString())
                    + q.value(QStringLiteral("table")).toString() + QLatin1Char(' ')
                    + q.value(QStringLiteral("key")).toString() + QLatin1Char(' ')
                    + q.value(QStringLiteral("Extra")).toString();
        return true;
    };
    QSqlDatabase con = DM->Con();
    QSqlError e;
    if (session ? !HistoryRunInSession(session, explain, &e) : !explain(con, &e))
        return {QStringLiteral("ERROR ") + e.text()};
    return plan;
}

QStringList BlockPlan(const THistoryList &list, const QString &at, int skip)
{
    return StatementPlan(list.Sql + at + list.Order + QStringLiteral(" LIMIT 100 OFFSET %1").arg(skip), list.Params,
                         false, list.Session);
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
// The keys of the rows the grid holds now, in its order.
QStringList GridKeys(THistoryPanel *p)
{
    QStringList keys;
    for (int r = 0; r < p->Model->rowCount(); ++r)
        keys << HistoryFixture::ListKey(p->Model, r);
    return keys;
}

QStringList ColumnTexts(THistoryPanel *p, int column)
{
    FetchAll(p);
    QStringList out;
    for (int r = 0; r < p->Model->rowCount(); ++r)
        out << HistoryFixture::ListText(p->Model, r, column);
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

// The windows of the frame, each ready for a search over the fixture's two days:
// the event history's five tabs, the daily counts, the group signal and merge logs,
// the signal, traffic and detector histories.
constexpr int kFrameWindows = 11;
TPanelWindow FrameWindow(int window)
{
    const std::function<TPanelWindow()> makers[kFrameWindows] = {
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
    return makers[window]();
}

// The priority-signal histories' day: three controls to a second (one per
// intersection), every 7th without its last split; positions of two units every 20 s,
// every 13th without its road-side unit; runs every 20 s, every 10th unfinished,
// every 11th unnamed. Written once per run.
bool GeneratePriorityDay()
{
    static bool generated = false;
    if (generated)
        return true;
    bool ok = true;
    ok = ok && Exec(QStringLiteral(
        "INSERT INTO SCS_L_PPCINTOPERATE (INT_CREDATE, INT_PPCINT, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, "
        "INT_ASPLIT1, INT_BSPLIT8) SELECT '2026-03-11 00:00:00' + INTERVAL ((seq DIV 3) * 17) SECOND, "
        "1 + seq MOD 3, seq MOD 2, 100 + ((seq * 7) MOD 5) * 10, seq MOD 30, 20 + seq MOD 9, "
        "IF(seq MOD 7 = 0, NULL, 10 + (seq * 3) MOD 11) FROM seq_1_to_3000"));
    ok = ok && Exec(QStringLiteral(
        "INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID) "
        "SELECT IF(seq MOD 4 = 0, 'OBE0078', 'OBE0077'), '2026-03-11 00:00:00' + INTERVAL (seq * 20) SECOND, "
        "375000000 + (seq * 7919) MOD 50000, 1270000000 + seq, 37.5 + seq / 100000, 127 + seq / 100000, "
        "IF(seq MOD 13 = 0, NULL, CONCAT('RSE', 1 + seq MOD 5)) FROM seq_1_to_4000"));
    ok = ok && Exec(QStringLiteral(
        "INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, DESTINATION_LNG, STATUS, "
        "CREATE_DATE) SELECT CONCAT('SVC', LPAD(seq, 5, '0')), "
        "IF(seq MOD 11 = 0, NULL, CONCAT('run ', LPAD((seq * 3) MOD 40, 2, '0'))), '37.5', '127.0', "
        "IF(seq MOD 10 = 0, 1, 2), '2026-03-11 00:00:00' + INTERVAL ((seq DIV 2) * 20) SECOND "
        "FROM seq_1_to_3300"));
    generated = ok;
    return ok;
}

// The frame windows' day (21 March): thousands of records of every log they read,
// each record at a second of its own within its log, with the empty cells a
// centre's logs hold: events of intersections no longer registered (no name),
// detail codes without a text, group records whose TRC band is unused, merge
// states outside merge and split, traffic records without a queue length. The
// daily counts are those of the day's events, counted as the centre counts them,
// and of the three days before.
// Written once per run.
const QDate kScaleDay(2026, 3, 21);
bool GenerateScaleDay()
{
    static bool generated = false;
    if (generated)
        return true;
    bool ok = true;
    // 4,000 intersection events 21 s apart: two fifths code 32 (modes), then 33, 42
    // and 15; intersections 1 to 45 (42 to 45 unregistered).
    ok = ok && Exec(QStringLiteral(
        "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) "
        "SELECT '2026-03-21 00:00:00' + INTERVAL (seq * 21) SECOND, 2, 2, 1 + seq MOD 45, C, "
        "CASE C WHEN 32 THEN ELT(1 + (seq DIV 5) MOD 8, 0, 1, 2, 4, 5, 18, 16, 17) WHEN 33 THEN (seq DIV 5) MOD 23 "
        "WHEN 42 THEN 1 + (seq DIV 5) MOD 11 ELSE 1 END, IF(seq MOD 17 = 0, NULL, CONCAT('d', seq MOD 50)) "
        "FROM (SELECT seq, ELT(1 + seq MOD 5, 32, 33, 42, 15, 32) AS C FROM seq_1_to_4000) S"));
    // 1,500 group events and 1,500 detector events, 57 s apart each.
    ok = ok && Exec(QStringLiteral(
        "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) "
        "SELECT '2026-03-21 00:00:10' + INTERVAL (seq * 57) SECOND, 3, 2, 1 + seq MOD 6, ELT(1 + seq MOD 5, 64, 65, 67, 68, 69), "
        "seq MOD 4, IF(seq MOD 13 = 0, NULL, CONCAT('g', seq MOD 30)) FROM seq_1_to_1500 UNION ALL "
        "SELECT '2026-03-21 00:00:20' + INTERVAL (seq * 57) SECOND, 2, 2, 1 + seq MOD 41, 96, seq MOD 3, "
        "IF(seq MOD 11 = 0, NULL, 'det') FROM seq_1_to_1500"));
    ok = ok && Exec(QStringLiteral(
        "INSERT INTO SCS_S_EVENTDAY (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_COUNT) "
        "SELECT DATE(EVENT_CREDATE), EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, COUNT(*) FROM SCS_L_EVENT "
        "WHERE EVENT_CREDATE >= '2026-03-21' AND EVENT_CREDATE < '2026-03-22' "
        "GROUP BY DATE(EVENT_CREDATE), EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE"));
    // The three days before counted alike (a few more each day).
    ok = ok && Exec(QStringLiteral(
        "INSERT INTO SCS_S_EVENTDAY (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_COUNT) "
        "SELECT EVENT_CREDATE - INTERVAL seq DAY, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_COUNT + seq "
        "FROM SCS_S_EVENTDAY JOIN seq_1_to_3 WHERE EVENT_CREDATE = '2026-03-21'"));
    // 1,500 operator commands of every code, each with the kind and target it takes.
    ok = ok && Exec(QStringLiteral(
        "INSERT INTO SCS_L_USERCONTROL (CTL_CREDATE, CTL_CODE, CTL_KIND, CTL_ALL, CTL_NO, USER_ID, CTL_VALUE, CTL_DESC) "
        "SELECT '2026-03-21 00:00:30' + INTERVAL (seq * 57) SECOND, C, CASE C WHEN 13 THEN 3 WHEN 160 THEN 0 "
        "WHEN 14 THEN 1 WHEN 41 THEN 1 ELSE 2 END, 0, IF(C IN (13, 160), 0, 1 + seq MOD 41), "
        "ELT(1 + seq MOD 3, 'admin', 'operator', 'bench'), CASE C WHEN 14 THEN 160 + 2 * (seq MOD 20) "
        "WHEN 41 THEN ELT(1 + seq MOD 4, 1, 2, 3, 8) WHEN 13 THEN 1 + seq MOD 3 WHEN 67 THEN 0 ELSE seq MOD 2 END, 'c' "
        "FROM (SELECT seq, ELT(1 + seq MOD 7, 13, 14, 41, 64, 67, 68, 160) AS C FROM seq_1_to_1500) S"));
    // Group 2's operation (every sixth record without its TRC band) and merge records.
    ok = ok && Exec(QStringLiteral(
        "INSERT INTO SCS_L_SAOPERATE (SA_CREDATE, SA_NO, SA_CNTLMODE, SA_CNTLSTATUS, SA_NOWCYCLE, SA_NOWTPLAN, "
        "SA_NOWOFFSETINDEX, SA_NOWSPLITINDEX, SA_TODCYCLE, SA_TODAPLANINDEX, SA_TODDPLAN, SA_TODTPLAN, SA_TODOFFSETINDEX, "
        "SA_TODSPLITINDEX, SA_TRCCYCLE, SA_TRCAPLANINDEX, SA_TRCDPLAN, SA_TRCTPLAN, SA_TRCOFFSETINDEX, SA_TRCSPLITINDEX, "
        "SA_MANCYCLE, SA_MANAPLANINDEX, SA_MANOFFSETINDEX, SA_MANSPLITINDEX) "
        "SELECT '2026-03-21 00:00:40' + INTERVAL (seq * 57) SECOND, 2, seq MOD 4, seq MOD 3, 100 + (seq * 7) MOD 61, "
        "1 + seq MOD 10, seq MOD 5, seq MOD 4, 120, 1 + seq MOD 3, 1 + seq MOD 5, 1 + seq MOD 10, seq MOD 5, seq MOD 4, "
        "IF(seq MOD 6 = 0, NULL, 130), IF(seq MOD 6 = 0, NULL, 2), IF(seq MOD 6 = 0, NULL, 1), IF(seq MOD 6 = 0, NULL, 3), "
        "IF(seq MOD 6 = 0, NULL, 1), IF(seq MOD 6 = 0, NULL, 2), 140, 1, 0, 1 FROM seq_1_to_1500"));
    ok = ok && Exec(QStringLiteral(
        "INSERT INTO SCS_L_SAMERGE (SA_CREDATE, SA_NO, SA_MGSTATUS, SA_MGSA, SA_CYCLE, SA_SPLITINDEX, SA_OFFSETINDEX) "
        "SELECT '2026-03-21 00:00:50' + INTERVAL (seq * 57) SECOND, 2, seq MOD 3, 1 + seq MOD 4, 100 + (seq * 11) MOD 50, "
        "seq MOD 4, seq MOD 5 FROM seq_1_to_1500"));
    // Intersection 1's cycle records, every 29th without a cycle length, and its
    // traffic every 5 minutes in four directions and two movements.
    QString splits, values;
    for (int k = 1; k <= 8; ++k) {
        splits += QStringLiteral(", INT_ASPLIT%1, INT_BSPLIT%1").arg(k);
        values += QStringLiteral(", ((seq + %1) MOD 5) * 10, ((seq * 3 + %1) MOD 4) * 10").arg(k);
    }
    ok = ok && Exec(QStringLiteral("INSERT INTO SCS_L_INTOPERATERST (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_CYCLE, INT_OFFSET")
                    + splits
                    + QStringLiteral(") SELECT 1, '2026-03-21 00:00:00' + INTERVAL (seq * 57) SECOND, seq MOD 6, "
                                     "IF(seq MOD 29 = 0, NULL, 100 + (seq * 7) MOD 61), seq MOD 30")
                    + values + QStringLiteral(" FROM seq_1_to_1500"));
    ok = ok && Exec(QStringLiteral(
        "INSERT INTO SCS_L_INTTRAFFIC (INT_LCNO, INT_CREDATE, INT_DIR1, INT_DIR2, INT_QL, INT_AVGSPD, INT_MOVELENGTH, "
        "INT_LINKLENGTH, INT_FROMINT, INT_SUMOCC, INT_SUMNOCC, INT_SUMSMT, INT_SUMVOL, INT_DS) "
        "SELECT 1, '2026-03-21 00:00:00' + INTERVAL ((seq DIV 8) * 5) MINUTE, 1 + (seq MOD 8) DIV 2, 1 + seq MOD 2, "
        "IF(seq MOD 13 = 0, NULL, (seq MOD 37) * 1.25), 20 + seq MOD 40, 100 + seq MOD 300, 400, 2, (seq MOD 100) * 0.5, "
        "50 - (seq MOD 50) * 0.25, (seq * 7) MOD 90, (seq * 11) MOD 400, (seq MOD 120) / 100 FROM seq_0_to_2303"));
    generated = ok;
    return ok;
}

// A workbook cell read back ("s:" text or date, "n:" number, empty) against the
// grid's text and value.
bool CellShows(const QString &cell, const QString &text, const QVariant &value)
{
    if (cell.isEmpty())
        return text.isEmpty();
    // A format of '#' digits alone ("###,###.##") shows a zero as nothing; the
    // workbook holds the number.
    if (text.isEmpty() && cell == QStringLiteral("n:0"))
        return !value.isNull() && value.typeId() != QMetaType::QString && value.toDouble() == 0;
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

// The first difference between a sheet read back (the captions above the rows) and
// the grid as shown, top to bottom, in its visible columns; empty when the sheet
// holds the grid cell for cell.
QString SheetDiffersFromGrid(const QList<QStringList> &sheet, const TGridView *grid)
{
    const TGridModel *m = grid->GridModel();
    if (grid->HasLines()) {
        // Each record over its lines, as drawn: the header's slots as columns, a
        // cell covered by a taller one above it empty.
        const TGridLineLayout &layout = grid->LineLayout();
        const QHeaderView *header = grid->horizontalHeader();
        QList<int> places;
        for (int v = 0; v < header->count(); ++v)
            if (const int slot = header->logicalIndex(v); slot >= 0 && !grid->isColumnHidden(slot))
                places << slot;
        const int lines = layout.Lines();
        if (sheet.size() != lines * grid->DisplayCount() + 1)
            return QStringLiteral("%1 sheet rows for %2 grid rows of %3 lines").arg(sheet.size()).arg(grid->DisplayCount()).arg(lines);
        for (int row = 0; row < grid->DisplayCount(); ++row)
            for (int line = 0; line < lines; ++line)
                for (int i = 0; i < places.size(); ++i) {
                    const int rec = grid->Proxy()->SourceRow(row);
                    int c = layout.ColumnAt(line, places.at(i));
                    if (c >= 0 && layout.LineOf(c) != line)
                        c = -1;
                    const QString cell = sheet.at(1 + row * lines + line).value(i);
                    const QString text = c >= 0 ? grid->DisplayText(rec, c) : QString();
                    if (!CellShows(cell, text, c >= 0 ? m->Value(rec, c) : QVariant()))
                        return QStringLiteral("row %1 line %2 slot %3: %4 / %5").arg(row).arg(line).arg(i).arg(cell, text);
                }
        return {};
    }
    QList<int> visible;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            visible << c;
    if (sheet.size() != grid->DisplayCount() + 1)
        return QStringLiteral("%1 sheet rows for %2 grid rows").arg(sheet.size()).arg(grid->DisplayCount());
    for (int row = 0; row < grid->DisplayCount(); ++row)
        for (int i = 0; i < visible.size(); ++i) {
            const int rec = grid->Proxy()->SourceRow(row);
            const QString cell = sheet.at(row + 1).value(i);
            const QString text = grid->DisplayText(rec, visible.at(i));
            if (!CellShows(cell, text, m->Value(rec, visible.at(i))))
                return QStringLiteral("row %1 column %2: %3 / %4").arg(row).arg(visible.at(i)).arg(cell, text);
        }
    return {};
}

// The first difference between a sheet read back and the rows a history panel
// holds, as its grid shows them; empty when the sheet holds the grid cell for cell.
// The sheet's columns: the visible ones but those drawn under another (a record
// over two lines), each with the column of its second line.
QString SheetDiffersFromPanel(const QList<QStringList> &sheet, THistoryPanel *p)
{
    const QList<THistoryColumn> &columns = p->Model->Columns();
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
    if (sheet.size() != perRecord * p->Model->rowCount() + head)
        return QStringLiteral("%1 sheet rows for %2 grid rows").arg(sheet.size()).arg(p->Model->rowCount());
    for (int r = 0; r < p->Model->rowCount(); ++r)
        for (int i = 0; i < visible.size(); ++i)
            for (int line = 0; line < perRecord; ++line) {
                const int c = line == 0 ? visible.at(i) : under.at(i);
                const QString cell = sheet.at(perRecord * r + line + head).value(i);
                const QString text = c >= 0 ? HistoryFixture::ListText(p->Model, r, c) : QString();
                if (!CellShows(cell, text, c >= 0 ? HistoryFixture::ListValue(p->Model, r, c) : QVariant()))
                    return QStringLiteral("row %1 column %2 line %3: %4 / %5").arg(r).arg(c).arg(line).arg(cell, text);
            }
    return {};
}

// The grid's records as shown, top to bottom: the named fields joined by "|" (NULL
// empty).
QStringList GridRecords(const TGridView *grid, const QStringList &fields)
{
    const TGridModel *m = grid->GridModel();
    QStringList out;
    for (int row = 0; row < grid->DisplayCount(); ++row) {
        const int rec = grid->Proxy()->SourceRow(row);
        QStringList parts;
        for (const QString &f : fields) {
            const QVariant v = m->Value(rec, f);
            parts << (v.isNull() ? QString() : v.toString());
        }
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}


// A day of one unit's positions, one a second (86,400, the most a day holds), and a
// short run of another's: each road-side unit empty every ninth second.
bool GenerateUnitPositions()
{
    static bool generated = false;
    if (generated)
        return true;
    generated = Exec(QStringLiteral(
        "INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID) "
        "SELECT 'OBE0900', '2026-03-20 00:00:00' + INTERVAL seq SECOND, 375000000 + seq, 1270000000 + seq * 3, "
        "37.5 + seq / 1000000, 127 + seq / 1000000, IF(seq MOD 9 = 0, NULL, CONCAT('RSE', seq MOD 4)) "
        "FROM seq_0_to_86399"))
        && Exec(QStringLiteral(
            "INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID) "
            "SELECT 'OBE0901', '2026-03-21 00:00:00' + INTERVAL seq SECOND, 375000000 + seq, 1270000000 + seq, "
            "37.5, 127.0, 'RSE1' FROM seq_0_to_1999"));
    return generated;
}

} // namespace

namespace {
// A list holds its search's snapshot, and with it the metadata of the tables it
// read: a rename or a write lock of them waits for it. The lists of `window` end
// their snapshots first (as their age bound does), so that the administrator's
// statement runs.
void EndSnapshots(QWidget *window)
{
    for (THistoryPanel *panel : window->findChildren<THistoryPanel *>())
        if (panel->State.Snapshot)
            panel->State.Snapshot->EndSnapshot();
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
        // The ordered copy is a temporary table of the snapshot's session; the blocks
        // asked on the window's connection are read there.
        QSqlError e;
        QVERIFY2(MakeSortedCopy(state, &e), qPrintable(e.text()));
        const QStringList sorted = ReadKeys(state);
        state.Snapshot.reset();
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

        QSqlError e;
        QVERIFY2(MakeSortedCopy(state, &e), qPrintable(e.text()));
        THistoryListModel model;
        model.SetColumns({THistoryColumn{QStringLiteral("KEYVALUE")}, THistoryColumn{QStringLiteral("VALUE_DESC")}});
        QVERIFY2(model.Open(DM->Con(), dtMariaDB, state.List(), &e), qPrintable(e.text()));
        QCOMPARE(model.rowCount(), 100);
        while (model.canFetchMore({}))
            model.fetchMore({});
        QStringList keys, records;
        for (int r = 0; r < model.rowCount(); ++r) {
            keys << HistoryFixture::ListKey(&model, r);
            records << HistoryFixture::ListKey(&model, r) + QLatin1Char('/') + HistoryFixture::ListValue(&model, r, 1).toString();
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
        const QString at = QStringLiteral(" AND E.EVENT_CREDATE <= '2026-03-10 02:00:00' ");
        const QStringList plan = BlockPlan(list, at, 3);
        QVERIFY2(!plan.join(QLatin1Char('\n')).contains(QStringLiteral("filesort")), qPrintable(plan.join(QLatin1Char('\n'))));
        // ... and starts at its seek time: the records are read by a range of the time,
        // not from the kind's newest record on past every newer one.
        const QStringList typed =
            StatementPlan(list.Sql + at + list.Order + QStringLiteral(" LIMIT 100 OFFSET 3"), list.Params, true);
        QVERIFY2(!typed.isEmpty() && typed.first().startsWith(QStringLiteral("range E ")),
                 qPrintable(typed.join(QLatin1Char('\n'))));
    }

    // The event lists of every intersection and of every group read their blocks
    // along the time index of their kind, also under a filter by a range of the time
    // or by a code's text, which no other index serves; a filter by the intersection's
    // number is left to the index that finds that intersection's records. Each list
    // holds the rows of its statement read at once, block after block.
    void eventListsAlongTheirIndex_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("filter"); // -1 none, else the column filtered
        QTest::addColumn<QString>("key"); // the index the first block reads ("!" + a name: any but it)
        QTest::newRow("every intersection") << int(etIntersection) << -1 << QStringLiteral("IX_SCS_L_EVENT_SEEK");
        QTest::newRow("every intersection, a time range") << int(etIntersection) << int(colTime)
                                                           << QStringLiteral("IX_SCS_L_EVENT_SEEK");
        QTest::newRow("every intersection, a code's text") << int(etIntersection) << int(colCode)
                                                            << QStringLiteral("IX_SCS_L_EVENT_SEEK");
        QTest::newRow("every intersection, one intersection's number")
            << int(etIntersection) << int(colNo) << QStringLiteral("!IX_SCS_L_EVENT_SEEK");
        QTest::newRow("every group") << int(etGroup) << -1 << QStringLiteral("IX_SCS_L_EVENT_KINDSEEK");
    }
    void eventListsAlongTheirIndex()
    {
        QFETCH(int, tab);
        QFETCH(int, filter);
        QFETCH(QString, key);
        THistoryState state;
        TEventTabQuery query = BusyTab(TEventTab(tab), TEventScope::All);
        if (tab == etGroup) { // the groups' events lie in the generated days
            query.From = QStringLiteral("20260313000000");
            query.To = QStringLiteral("20260314235959");
        }
        state.Compose(EventTabSearch(dtMariaDB, query));
        if (filter == colTime) {
            state.Filter.Kind = THistoryFilter::fkRange;
            state.Filter.Expression = QStringLiteral("E.EVENT_CREDATE");
            state.Filter.Value = QDateTime(QDate(2026, 3, 10), QTime(1, 0));
            state.Filter.To = QDateTime(QDate(2026, 3, 10), QTime(2, 0));
        } else if (filter == colCode) {
            state.Filter.Kind = THistoryFilter::fkValue;
            state.Filter.Expression = QStringLiteral("EC.EVENT_DESC");
            state.Filter.Value = Rows(QStringLiteral("SELECT EVENT_DESC FROM SCS_M_EVENT_CODE WHERE EVENT_CODE = 33")).value(0);
        } else if (filter == colNo) {
            state.Filter.Kind = THistoryFilter::fkValue;
            state.Filter.Expression = QStringLiteral("E.EVENT_NO");
            state.Filter.Value = Rows(QStringLiteral("SELECT E.EVENT_NO FROM SCS_L_EVENT E WHERE ") + kBusyWhere
                                      + QStringLiteral(" AND E.EVENT_KIND = 2 GROUP BY E.EVENT_NO ORDER BY COUNT(*) DESC"))
                                     .value(0)
                                     .toInt();
        }
        const QStringList plan = BlockPlan(state.List(), QString(), 0);
        const QString shown = plan.join(QLatin1Char('\n'));
        QVERIFY2(!plan.isEmpty() && plan.first().startsWith(QStringLiteral("E ")), qPrintable(shown));
        const QString used = plan.first().section(QLatin1Char(' '), 1, 1);
        if (key.startsWith(QLatin1Char('!')))
            QVERIFY2(used != key.mid(1), qPrintable(shown));
        else
            QVERIFY2(used == key, qPrintable(shown));
        const QStringList rows = ReadKeys(state);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows, OneStatementKeys(state));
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
        QSqlError e;
        QVERIFY2(MakeSortedCopy(state, &e), qPrintable(e.text()));
        const THistoryList list = state.List();
        const QStringList plan = BlockPlan(list, QStringLiteral(" AND ") + list.SeekColumn + QStringLiteral(" >= 150 "), 1);
        const QString shown = plan.join(QLatin1Char('\n'));
        QVERIFY2(plan.value(0).startsWith(QStringLiteral("E PRIMARY")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("filesort")) && !shown.contains(QStringLiteral("temporary")), qPrintable(shown));
        // The filtered, sorted rows block after block: those of the one statement.
        THistoryState plain = state;
        plain.SortTable.clear();
        plain.Snapshot.reset();
        QCOMPARE(ReadKeys(state), OneStatementKeys(plain));
    }

    // A list whose seek column names no table of its search's FROM gets no ordered
    // copy (and no table is left); the panel then reads the sorted list by position.
    // A session without a snapshot fills none either.
    void sortCopyNeedsTheListedTable()
    {
        THistoryState state;
        state.Compose(EventTabSearch(dtMariaDB, BusyTab(etIntersection, TEventScope::All)));
        state.Search.SeekColumn = QStringLiteral("I.INT_LCNO");
        state.FSQLOrderStr = QStringLiteral("ORDER BY LC_NAME DESC");
        QVERIFY(state.SortSourceSql().isEmpty());
        const QString table = HistorySortTableName();
        QSqlError e;
        QVERIFY(!MakeSortedCopy(state, &e));
        QVERIFY(e.isValid());
        QVERIFY(state.SortTables.isEmpty());
        // Nor without a snapshot.
        e = QSqlError();
        QVERIFY(!HistoryMakeSortCopy(HistoryOpenSession(DM->ConnectionFactory()), state, table, nullptr, &e));
        QVERIFY(e.isValid());
        QCOMPARE(Number(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                       "AND TABLE_NAME = '%1'").arg(table)),
                 qint64(0));
    }

    // A filter on the event code's text or the detail's text holds the rows that show
    // that text, also where two codes share it; its count is served without looking
    // the text up for every record. Chosen from the column's filter list, it compares
    // the record's codes with those the list read for the text.
    void textFilterByCode_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("shared"); // code 33 carries code 32's text for the case
        QTest::addColumn<qint64>("count"); // -1: the rows of the independent SQL
        QTest::addColumn<bool>("fromList"); // the column's filter list read first
        // Two of every three busy-day events carry code 32, the others 33.
        QTest::newRow("code text") << int(colCode) << false << qint64(2000) << false;
        QTest::newRow("code text of two codes") << int(colCode) << true << qint64(3000) << false;
        QTest::newRow("detail text") << int(colValue) << false << qint64(-1) << false;
        QTest::newRow("code text from its list") << int(colCode) << false << qint64(2000) << true;
        QTest::newRow("code text of two codes from its list") << int(colCode) << true << qint64(3000) << true;
        QTest::newRow("detail text from its list") << int(colValue) << false << qint64(-1) << true;
    }
    void textFilterByCode()
    {
        QFETCH(int, column);
        QFETCH(bool, shared);
        QFETCH(qint64, count);
        QFETCH(bool, fromList);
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
        if (fromList) {
            bool offered = false;
            for (const THistoryFilterEntry &e : p->FilterEntries(column))
                offered = offered || (e.Filter.Kind == THistoryFilter::fkValue && e.Filter.Value == text);
            QVERIFY(offered);
        }
        p->ApplyFilter(column, text);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(p->spStatus->text().endsWith(siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterStatus"))
                                                 .arg(p->Model->Columns().at(column).Caption, text,
                                                      QString::number(expected.size()))));
        FetchAll(p);
        const QStringList keys = GridKeys(p);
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
        // Chosen from the list, the codes the list read are compared: nothing is read
        // into a table of codes for the block or the count.
        if (fromList) {
            QVERIFY2(!blockPlan.join(QLatin1Char(' ')).contains(QStringLiteral("<derived")),
                     qPrintable(blockPlan.join(QStringLiteral(" / "))));
            QVERIFY2(!plan.contains(QStringLiteral("<derived")), qPrintable(plan));
        }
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
        const QStringList keys = GridKeys(p);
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
            QCOMPARE(rows.at(r + 1).at(colTime), QStringLiteral("s:") + HistoryFixture::ListText(p->Model, r, colTime));
            QCOMPARE(rows.at(r + 1).at(colValue), QStringLiteral("s:") + HistoryFixture::ListText(p->Model, r, colValue));
        }
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));

        // The entry for all: the whole search again, still sorted.
        p->ClearFilter();
        QCOMPARE(qint64(ColumnTexts(p, colTime).size()), total);
        QVERIFY(!p->spStatus->text().contains(detail));

        // The ordered copy is a temporary table of the sort's own session: held for
        // the sort in force, gone once the default order is back; never a table of the
        // schema.
        const QString copies = QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                              "DATABASE() AND TABLE_NAME LIKE 'HIST\\_SORT\\_%'");
        QVERIFY(!p->State.SortTable.isEmpty() && p->State.Snapshot);
        QCOMPARE(Number(copies), 0);
        p->Header->setSortIndicator(-1, Qt::AscendingOrder);
        QVERIFY(p->State.FSQLOrderStr.isEmpty());
        QVERIFY(p->State.SortTable.isEmpty() && p->State.Snapshot); // the search's snapshot stays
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
            QVERIFY(HistoryFixture::ListValue(p->Model, r, colDesc).isNull());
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

    // The first block of every window's list in its default order, as the server plans
    // it on the fixture: read along an index, with no sort of the matching rows (neither
    // "Using filesort" nor "Using temporary") and no table read whole. The priority-signal
    // and emergency-application histories read their whole period at once: their
    // statements read the period's rows through an index, never the whole table.
    void listsReadInIndexOrder_data()
    {
        QTest::addColumn<int>("window"); // a window of the frame, searched; -1: the statement below
        QTest::addColumn<int>("type");    // the window's search type (-1: over every number)
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        const char *frame[kFrameWindows] = {"event history, intersection tab", "event history, group tab",
                                            "event history, detector tab",     "event history, operator tab",
                                            "event history, main events tab",  "daily event counts",
                                            "group signal log",                "group merge log",
                                            "signal history",                  "traffic history",
                                            "detector history"};
        for (int w = 0; w < kFrameWindows; ++w)
            QTest::newRow(frame[w]) << w << -1 << QString() << QString() << QVariantMap();
        QTest::newRow("event history, one intersection") << 0 << 0 << "8" << QString() << QVariantMap();
        QTest::newRow("event history, a group's intersections") << 0 << 2 << "2" << QString() << QVariantMap();
        QTest::newRow("event history, one group") << 1 << 0 << "2" << QString() << QVariantMap();
        QTest::newRow("event history, one intersection's detectors") << 2 << 0 << "1" << QString() << QVariantMap();
        QTest::newRow("event history, one intersection's commands") << 3 << 0 << "5" << QString() << QVariantMap();
        QTest::newRow("event history, one intersection's main events") << 4 << 0 << "8" << QString() << QVariantMap();
        {
            // One operator's commands of every target.
            TEventTabQuery q = BusyTab(etOperator, TEventScope::All);
            q.UserId = QStringLiteral("bench");
            THistoryState state;
            q.From = QStringLiteral("20260313000000");
            q.To = QStringLiteral("20260314235959");
            const QString t = QStringLiteral("TfrmEventHistory");
            state.Compose(EventTabSearch(dtMariaDB, q,
                                         {siText(t, QStringLiteral("IDS_70")), siText(t, QStringLiteral("IDS_71")),
                                          siText(t, QStringLiteral("IDS_72")), siText(t, QStringLiteral("IDS_73"))}));
            const THistoryList list = state.List();
            QTest::newRow("event history, one operator's commands")
                << -1 << -1 << QString() << list.Sql + list.Order + QStringLiteral(" LIMIT 100") << list.Params;
        }
        // Ten minutes of the generated day: a period that holds a small part of the
        // table, as a day does of a centre's months.
        const QVariantMap day{{QStringLiteral(":YYMMDD1"), QStringLiteral("20260311010000")},
                              {QStringLiteral(":YYMMDD2"), QStringLiteral("20260311010959")}};
        // The priority control history's first block and a block read on from a row of
        // its list, of every intersection and of one.
        for (const int lc : {0, 2}) {
            THistoryState state;
            state.Compose(PpcOperateHistory::Search(dtMariaDB, QStringLiteral("20260311010000"),
                                                    QStringLiteral("20260311010959"), lc));
            const THistoryList list = state.List();
            const QString name = lc ? QStringLiteral("priority control history, one intersection")
                                    : QStringLiteral("priority control history");
            QTest::newRow(qPrintable(name)) << -1 << -1 << QString() << list.Sql + list.Order + QStringLiteral(" LIMIT 100")
                                          << list.Params;
            QVariantMap at = list.Params;
            at.insert(QStringLiteral(":HIST_AT"), QStringLiteral("2026-03-11 01:05:00"));
            QTest::newRow(qPrintable(name + QStringLiteral(", a later block")))
                << -1 << -1 << QString()
                << list.Sql + QStringLiteral(" AND ") + list.SeekColumn + QStringLiteral(" <= :HIST_AT") + list.Order
                       + QStringLiteral(" LIMIT 100 OFFSET 2")
                << at;
        }
        QVariantMap obe = day;
        obe.insert(QStringLiteral(":OBE_ID"), QStringLiteral("OBE0077"));
        QTest::newRow("OBE trajectory") << -1 << -1 << QString() << ObeTrajectory::SearchSql(dtMariaDB) << obe;
        QTest::newRow("OBE latest positions") << -1 << -1 << QString() << ObeTrajectory::RecentSql() << QVariantMap();
        // The emergency application's bounds carry microseconds.
        const QVariantMap fine{
            {QStringLiteral(":YYMMDD1"), TAppEmergencyDb::PeriodText(QDateTime(QDate(2026, 3, 11), QTime(1, 0)), false)},
            {QStringLiteral(":YYMMDD2"), TAppEmergencyDb::PeriodText(QDateTime(QDate(2026, 3, 11), QTime(1, 9, 59)), true)}};
        QTest::newRow("emergency runs") << -1 << -1 << QString() << TAppEmergencyDb::HistorySql(dtMariaDB, false) << fine;
        const QVariantMap run{{QStringLiteral(":SERVICE_ID"), QStringLiteral("SVC00042")},
                              {QStringLiteral(":CREATE_DATE"), QStringLiteral("20260311003000000000")}};
        QTest::newRow("emergency run events") << -1 << -1 << QString() << TAppEmergencyDb::EventSql(dtMariaDB, false) << run;
        QTest::newRow("emergency run routes") << -1 << -1 << QString() << TAppEmergencyDb::RoutesSql(dtMariaDB) << run;
        QTest::newRow("device playback") << -1 << -1 << QString() << AppEmergencyLocation::SearchSql(dtMariaDB, false) << fine;
    }
    void listsReadInIndexOrder()
    {
        QFETCH(int, window);
        QFETCH(int, type);
        QFETCH(QString, number);
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        static bool filled = false;
        if (!filled) {
            QVERIFY(GeneratePriorityDay());
            // Operators' commands to intersections and groups: the fixture's days and the
            // month before (the days a small part of the table, as at a centre).
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_L_USERCONTROL (CTL_CREDATE, CTL_CODE, CTL_KIND, CTL_ALL, CTL_NO, USER_ID, CTL_VALUE, "
                "CTL_DESC) SELECT '2026-02-01 00:00:00' + INTERVAL seq * 97 SECOND, 41, 1 + seq MOD 2, 0, 1 + seq MOD 40, "
                "ELT(1 + seq MOD 3, 'admin', 'operator', 'bench'), seq MOD 5, 'c' FROM seq_1_to_20000")));
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_L_USERCONTROL (CTL_CREDATE, CTL_CODE, CTL_KIND, CTL_ALL, CTL_NO, USER_ID, CTL_VALUE, "
                "CTL_DESC) SELECT '2026-03-13 00:00:00' + INTERVAL seq * 83 SECOND, IF(seq MOD 3 = 0, 41, 64), "
                "1 + seq MOD 2, 0, 1 + seq MOD 40, ELT(1 + seq MOD 3, 'admin', 'operator', 'bench'), seq MOD 5, 'c' "
                "FROM seq_1_to_2000")));
            // A day of positions of 300 units besides the two of the priority day: the
            // latest position of each is one of thousands of its own.
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID) "
                "SELECT CONCAT('OBE', LPAD(100 + seq MOD 300, 4, '0')), '2026-03-11 00:00:00' + INTERVAL (seq DIV 3) SECOND, "
                "375000000 + seq, 1270000000 + seq, 37.5, 127.0, CONCAT('RSE', seq MOD 7) FROM seq_1_to_60000")));
            // A run's events and routes, the devices' position batches of the day.
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_L_APP_EVENT (SERVICE_ID, CREATE_DATE, CURRENT_LAT, CURRENT_LNG, CURRENT_SPEED, LC_NO, "
                "DESCRIPTION) SELECT CONCAT('SVC', LPAD(1 + seq MOD 300, 5, '0')), '2026-03-11 00:00:00' + INTERVAL seq * 7 "
                "SECOND, 37.5, 127.0, seq MOD 80, IF(seq MOD 3 = 0, NULL, 1 + seq MOD 40), 'e' FROM seq_1_to_3000")));
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_L_APP_ROUTE (SERVICE_ID, CREATE_DATE, ROUTE) SELECT CONCAT('SVC', LPAD(1 + seq MOD 300, 5, "
                "'0')), '2026-03-11 00:00:00' + INTERVAL seq * 29 SECOND, COMPRESS('[[37.5,127.0],[37.6,127.1]]') "
                "FROM seq_1_to_1500")));
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME) SELECT CONCAT('35000000000', LPAD(seq, 4, '0')), "
                "CONCAT('device ', seq) FROM seq_1_to_20")));
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_L_APP_LOCATION (IMEI_NO, CREATE_DATE, LOCATIONS) SELECT CONCAT('35000000000', LPAD(1 + seq "
                "MOD 20, 4, '0')), '2026-03-11 00:00:00' + INTERVAL seq * 30 SECOND, '[]' FROM seq_1_to_2800")));
            for (const char *t : {"SCS_L_EVENT", "SCS_L_USERCONTROL", "SCS_S_EVENTDAY", "SCS_L_SAOPERATE", "SCS_L_SAMERGE",
                                  "SCS_L_INTOPERATERST", "SCS_L_INTTRAFFIC", "SCS_L_TFDT", "SCS_L_PPCINTOPERATE",
                                  "SCS_L_TRAJECTORY", "SCS_M_APP_EMERGENCY", "SCS_L_APP_EVENT", "SCS_L_APP_ROUTE",
                                  "SCS_L_APP_LOCATION"})
                QVERIFY(Exec(QStringLiteral("ANALYZE TABLE ") + QLatin1String(t)));
            filled = true;
        }
        ScriptedMsgDlg boxes;
        QStringList plan;
        if (window >= 0) {
            TPanelWindow pw = FrameWindow(window);
            if (type >= 0) {
                pw.Panel->cbxSearchType->setCurrentIndex(type);
                pw.Panel->edtSrchValue->setText(number);
            }
            QCoreApplication::processEvents();
            if (auto *b = pw.Window->findChild<QAbstractButton *>(QStringLiteral("btnSearch")))
                b->click();
            QCOMPARE(boxes.count(), 0);
            QVERIFY(pw.Panel->State.Searched());
            const THistoryList list = pw.Panel->State.List();
            plan = StatementPlan(list.Sql + list.Order + QStringLiteral(" LIMIT 100"), list.Params, true);
        } else {
            plan = StatementPlan(sql, params, true);
        }
        const QString shown = plan.join(QLatin1Char('\n'));
        QVERIFY2(!plan.isEmpty() && !shown.startsWith(QStringLiteral("ERROR")), qPrintable(shown));
        // The traffic history sorts the direction texts of each time: its blocks are
        // bounded instead (blockSortedWithinTimeReadsItsRows). A group's intersections
        // are read each by its own index and only their rows sorted: a few of a
        // centre's thousand, fewer rows than the time index would step through.
        // Likewise one intersection's commands, read by the index of their target.
        const QByteArray tag = QTest::currentDataTag();
        const bool sorts = window == 9 || tag == "event history, a group's intersections"
            || tag == "event history, one intersection's commands";
        if ((window >= 0 && !sorts) || sql.contains(QStringLiteral("USER_ID = :USER_ID"))
            || sql.contains(QStringLiteral("SCS_L_PPCINTOPERATE")))
            QVERIFY2(!shown.contains(QStringLiteral("filesort")) && !shown.contains(QStringLiteral("temporary")),
                     qPrintable(shown));
        // The latest positions scan only the units' newest times, grouped before.
        const bool grouped = tag == "OBE latest positions" && plan.first().startsWith(QStringLiteral("ALL <derived"));
        QVERIFY2(!plan.first().startsWith(QStringLiteral("ALL ")) || grouped, qPrintable(shown));
        if (tag == "OBE latest positions") {
            // Each unit's newest time read from the position index (one step per unit),
            // each unit's rows at that time looked up by it; only the units' newest
            // rows are sorted, never the table's.
            QVERIFY2(shown.contains(QStringLiteral("SCS_L_TRAJECTORY IX_SCS_L_TRAJECTORY_POS Using index for group-by")),
                     qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("ref T1 IX_SCS_L_TRAJECTORY_POS")), qPrintable(shown));
            QVERIFY2(!shown.contains(QStringLiteral("ALL T1")) && !shown.contains(QStringLiteral("ALL SCS_L_TRAJECTORY")),
                     qPrintable(shown));
        }
    }

    // The traffic history orders the rows of one time by their direction texts, which
    // no index gives: a block still reads about its own rows along the index (its far
    // end found first), not every row left of the period, also past row 1,000; and
    // block after block the grid holds the rows of the list's one statement.
    void blockSortedWithinTimeReadsItsRows()
    {
        ScriptedMsgDlg boxes;
        TPanelWindow pw = FrameWindow(9);
        THistoryPanel *p = pw.Panel;
        QCoreApplication::processEvents();
        pw.Window->findChild<QAbstractButton *>(QStringLiteral("btnSearch"))->click();
        QCOMPARE(boxes.count(), 0);
        // Intersection 1 every 5 minutes in four directions and two movements over two days.
        QCOMPARE(p->Count(), qint64(4608));
        // The rows the server stepped through on this connection, by index or by table.
        const auto stepped = [] {
            return ConsoleNumber(
                QStringLiteral("SELECT SUM(VARIABLE_VALUE) FROM information_schema.SESSION_STATUS WHERE "
                               "VARIABLE_NAME IN ('HANDLER_READ_NEXT', 'HANDLER_READ_PREV', "
                               "'HANDLER_READ_RND_NEXT', 'HANDLER_READ_FIRST', 'HANDLER_READ_LAST')"));
        };
        // The grid holds every row counted; a block is read as the scroll looks at it.
        QCOMPARE(p->Model->rowCount(), 4608);
        const auto oneBlock = [&](int row) {
            const qint64 before = stepped();
            const qint64 itself = stepped() - before; // the look at the counters
            const bool read = HistoryFixture::ListValue(p->Model, row + HistoryBlockRows - 1, 0).isValid()
                && HistoryFixture::ListValue(p->Model, row, 0).isValid();
            const qint64 steps = stepped() - before - 2 * itself;
            return qMakePair(read, steps);
        };
        const auto second = oneBlock(100);
        QVERIFY(second.first);
        QVERIFY2(second.second < 600, qPrintable(QString::number(second.second)));
        for (int row = 200; row < 1200; row += HistoryBlockRows)
            QVERIFY(HistoryFixture::ListValue(p->Model, row, 0).isValid());
        const auto far = oneBlock(1200);
        QVERIFY(far.first);
        QVERIFY2(far.second < 600, qPrintable(QString::number(far.second)));
        FetchAll(p);
        const QStringList keys = GridKeys(p);
        QCOMPARE(keys, OneStatementKeys(p->State));
        QCOMPARE(boxes.count(), 0);
    }

    // Every window of the frame, on the fixture's two days and on a day of thousands
    // of its records (the detector history on a fixture day of 18 channels every 5
    // minutes): the whole grid read block after block equals its list read in one
    // statement (what the export reads), every key apart; on the busy day the first
    // block, and the whole grid far past row 1,000, hold the rows of an independent
    // SQL in its order; the time column's list offers ranges, the first
    // keeping the rows of its time; the entry for empty cells of a column's filter
    // list (first in the list) keeps exactly the records whose cell is empty (on the
    // fixture's days the first entry, whatever it is, keeps the rows of the whole
    // grid with that value); a sort then keeps the filter, and the grid holds the
    // independent SQL's empty-cell rows ordered by the column, ties in the default
    // order; the status pane says the count, the filter and the sort; and the
    // workbook saved from the window holds the filtered, sorted grid cell for cell.
    // A window without filter lists offers no header menu.
    void windowsShareOneState_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QDate>("day"); // invalid: the fixture's two days
        QTest::addColumn<int>("days"); // the period: as many days, the last one `day`
        QTest::addColumn<QString>("filterColumn"); // empty: the window offers no filter lists
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<int>("leastRows"); // the grid read block after block holds more
        // The independent SQL (empty on the fixture's days): the key text, the rows
        // ("FROM ... WHERE ..."), the default order, the records whose filter cell is
        // empty, the sorted column.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("sortBy");
        const auto fixture = [](const char *name, int window, const char *filter, const char *sort, int leastRows) {
            QTest::newRow(name) << window << QDate() << 0 << QString::fromLatin1(filter) << QString::fromLatin1(sort)
                                << leastRows << QString() << QString() << QString() << QString() << QString();
        };
        fixture("event history, intersection tab", 0, "EVENT_CODE", "LC_NAME", 0);
        fixture("event history, group tab", 1, "EVENT_VALUE", "EVENT_NO", 0);
        fixture("event history, detector tab", 2, "EVENT_CODE", "EVENT_NO", 0);
        fixture("event history, operator tab", 3, "USER_ID", "CTL_KIND", 0);
        fixture("event history, main events tab", 4, "EVENT_NO", "LC_NAME", 0);
        fixture("daily event counts", 5, "EVENT_NO", "LC_NAME", 0);
        fixture("group signal log", 6, "SA_NO", "SA_CNTLMODE", 0);
        fixture("group merge log", 7, "SA_NO", "SA_MGSTATUS", 0);
        fixture("signal history (no column filters)", 8, "", "INT_CYCLE", 0);
        fixture("traffic history", 9, "INT_DIR1", "INT_DIR2", 0);
        // Intersection 30 every 5 minutes for 18 channels over both days: blocks far
        // past row 1,000.
        fixture("detector history", 10, "TFDT_NO", "TFDT_WGHVOL", 1000);
        // The busy day.
        const QString day = QStringLiteral(" BETWEEN '2026-03-21 00:00:00' AND '2026-03-21 23:59:59' ");
        const QString events = QStringLiteral(
            " FROM SCS_L_EVENT E LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO LEFT JOIN SCS_M_EVENT_VALUE V ON "
            "V.EVENT_CODE = E.EVENT_CODE AND V.EVENT_VALUE = E.EVENT_VALUE WHERE E.EVENT_CREDATE") + day;
        const QString lc = QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96");
        QTest::newRow("event history, intersection tab, busy day")
            << 0 << kScaleDay << 1 << "LC_NAME" << "VALUE_DESC" << 1000 << kKey << events + lc << kKeyOrder << "I.INT_NAME IS NULL"
            << "E.EVENT_DESC";
        QTest::newRow("event history, group tab, busy day")
            << 1 << kScaleDay << 1 << "EVENT_VALUE" << "EVENT_NO" << 1000 << kKey << events + " AND E.EVENT_KIND = 3" << kKeyOrder
            << "V.EVENT_VALUE_DESC IS NULL" << "E.EVENT_NO";
        QTest::newRow("event history, detector tab, busy day")
            << 2 << kScaleDay << 1 << "EVENT_VALUE" << "EVENT_NO" << 1000 << kKey << events + " AND E.EVENT_KIND = 2 AND E.EVENT_CODE = 96"
            << kKeyOrder << "V.EVENT_VALUE_DESC IS NULL" << "E.EVENT_NO";
        QTest::newRow("event history, operator tab, busy day")
            << 3 << kScaleDay << 1 << "CTL_VALUE" << "USER_ID" << 1000
            << "CONCAT_WS('|', DATE_FORMAT(U.CTL_CREDATE, '%Y%m%d%H%i%s'), U.CTL_CODE, U.CTL_KIND, U.CTL_ALL, U.CTL_NO, U.USER_ID)"
            << " FROM SCS_L_USERCONTROL U LEFT JOIN SCS_M_EVENT_VALUE V ON V.EVENT_CODE = U.CTL_CODE AND V.EVENT_VALUE = "
               "U.CTL_VALUE WHERE U.CTL_CREDATE" + day
            << " U.CTL_CREDATE DESC, U.CTL_CODE, U.CTL_KIND, U.CTL_ALL, U.CTL_NO, U.USER_ID " << "V.EVENT_VALUE_DESC IS NULL"
            << "U.USER_ID";
        // The four classes ticked when the window opens: centre mode, local mode,
        // transition and communication state.
        QTest::newRow("event history, main events tab, busy day")
            << 4 << kScaleDay << 1 << "LC_NAME" << "EVENT_NO" << 1000 << kKey
            << events + lc + " AND ((E.EVENT_CODE = 32 AND E.EVENT_VALUE IN (4, 5)) OR (E.EVENT_CODE = 32 AND E.EVENT_VALUE "
                             "IN (0, 1, 2)) OR (E.EVENT_CODE = 32 AND E.EVENT_VALUE = 18) OR (E.EVENT_CODE = 33 AND "
                             "E.EVENT_VALUE = 22))"
            << kKeyOrder << "I.INT_NAME IS NULL" << "E.EVENT_NO";
        QTest::newRow("daily event counts, busy day")
            << 5 << kScaleDay << 4 << "LC_NAME" << "EVENT_COUNT" << 1000
            << "CONCAT_WS('|', DATE_FORMAT(E.EVENT_CREDATE, '%Y%m%d'), E.EVENT_NO, E.EVENT_CODE, E.EVENT_VALUE)"
            << " FROM SCS_S_EVENTDAY E LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO WHERE E.EVENT_CREDATE >= "
               "'2026-03-18' AND E.EVENT_CREDATE < '2026-03-22' AND E.EVENT_CODE <> 96 AND E.EVENT_KIND = 2 AND E.EVENT_ALL = 2"
            << " E.EVENT_CREDATE DESC, E.EVENT_NO, E.EVENT_CODE, E.EVENT_VALUE " << "I.INT_NAME IS NULL" << "E.EVENT_COUNT";
        const QString groupKey = QStringLiteral("CONCAT_WS('|', DATE_FORMAT(SA_CREDATE, '%Y%m%d%H%i%s'), SA_NO)");
        QTest::newRow("group signal log, busy day")
            << 6 << kScaleDay << 1 << "SA_TRCCYCLE" << "SA_NOWCYCLE" << 1000 << groupKey
            << " FROM SCS_L_SAOPERATE WHERE SA_NO = 2 AND SA_CREDATE" + day << " SA_CREDATE DESC " << "SA_TRCCYCLE IS NULL"
            << "SA_NOWCYCLE";
        // A merge state other than split (0) and merge (1) shows an empty cell.
        QTest::newRow("group merge log, busy day")
            << 7 << kScaleDay << 1 << "SA_MGSTATUS" << "SA_CYCLE" << 1000 << groupKey
            << " FROM SCS_L_SAMERGE WHERE SA_NO = 2 AND SA_CREDATE" + day << " SA_CREDATE DESC "
            << "(SA_MGSTATUS IS NULL OR SA_MGSTATUS NOT IN (0, 1))" << "SA_CYCLE";
        QTest::newRow("signal history (no column filters), busy day")
            << 8 << kScaleDay << 1 << "" << "INT_CYCLE" << 1000 << "CONCAT_WS('|', DATE_FORMAT(INT_CREDATE, '%Y%m%d%H%i%s'), INT_LCNO)"
            << " FROM SCS_L_INTOPERATERST WHERE INT_LCNO = 1 AND INT_CREDATE" + day << " INT_CREDATE DESC " << ""
            << "INT_CYCLE";
        // The first four directions ticked when the window opens; the rows of one time
        // by their direction and movement texts.
        QTest::newRow("traffic history, busy day")
            << 9 << kScaleDay << 1 << "INT_QL" << "INT_SUMVOL" << 1000
            << "CONCAT_WS('|', DATE_FORMAT(INT_CREDATE, '%Y%m%d%H%i%s'), INT_DIR1, INT_DIR2, INT_LCNO)"
            << " FROM SCS_L_INTTRAFFIC WHERE INT_LCNO = 1 AND INT_DIR1 IN (1, 2, 3, 4) AND INT_CREDATE" + day
            << " INT_CREDATE DESC, INT_LCNO, CASE INT_DIR1 WHEN 1 THEN '북' WHEN 2 THEN '동' WHEN 3 THEN '남' WHEN 4 THEN "
               "'서' END, CASE INT_DIR2 WHEN 1 THEN '직진' WHEN 2 THEN '좌회전' END, INT_DIR1, INT_DIR2 "
            << "INT_QL IS NULL" << "INT_SUMVOL";
        // Every registered channel of intersection 30 ticked; six of its 18 channels
        // have no detector identifier.
        QTest::newRow("detector history, busy day")
            << 10 << kDay << 1 << "TFDT_ID" << "TFDT_NO" << 1000
            << "CONCAT_WS('|', DATE_FORMAT(T2.TFDT_CREDATE, '%Y%m%d%H%i%s'), T2.TFDT_NO, T2.INT_LCNO)"
            << " FROM SCS_L_TFDT T2 LEFT JOIN SCS_M_TFDTOPERATE T1 ON T1.INT_LCNO = T2.INT_LCNO AND T1.TFDT_NO = T2.TFDT_NO "
               "WHERE T2.INT_LCNO = 30 AND T2.TFDT_CREDATE BETWEEN '2026-03-14 00:00:00' AND '2026-03-14 23:59:59'"
            << " T2.TFDT_CREDATE DESC, T2.TFDT_NO " << "T1.TFDT_ID IS NULL" << "T2.TFDT_NO";
    }
    void windowsShareOneState()
    {
        QFETCH(int, window);
        QFETCH(QDate, day);
        QFETCH(int, days);
        QFETCH(QString, filterColumn);
        QFETCH(QString, sortColumn);
        QFETCH(int, leastRows);
        QFETCH(QString, key);
        QFETCH(QString, from);
        QFETCH(QString, order);
        QFETCH(QString, empty);
        QFETCH(QString, sortBy);
        const bool independent = !from.isEmpty();
        QVERIFY(GenerateScaleDay());
        ScriptedMsgDlg boxes; // the offer to open the workbook is declined
        ScriptedFileDialog files;
        TPanelWindow pw = FrameWindow(window);
        THistoryPanel *p = pw.Panel;
        if (day.isValid()) {
            p->edtFromYmd->setDate(day.addDays(1 - days));
            p->edtFromHms->setTime(QTime(0, 0, 0));
            p->edtToYmd->setDate(day);
            p->edtToHms->setTime(QTime(23, 59, 59));
        }
        QCoreApplication::processEvents();
        if (auto *b = pw.Window->findChild<QAbstractButton *>(QStringLiteral("btnSearch")))
            b->click();
        QCOMPARE(boxes.count(), 0);
        QStringList all;
        if (independent) {
            all = Rows(QStringLiteral("SELECT ") + key + from + QStringLiteral(" ORDER BY ") + order);
            QVERIFY2(all.size() > 1000, qPrintable(all.value(0)));
            // The first block read, the grid holding every row; then every block to the end.
            QCOMPARE(p->Model->FetchedRowsForTest(), 100);
            QCOMPARE(p->Model->rowCount(), int(all.size()));
            QCOMPARE(GridKeys(p).mid(0, 100), all.mid(0, 100));
        }
        FetchAll(p);
        const int total = p->Model->rowCount();
        QVERIFY(total > leastRows);
        QCOMPARE(p->Count(), qint64(total));
        const QStringList keys = GridKeys(p);
        QCOMPARE(keys, OneStatementKeys(p->State));
        if (independent) {
            QCOMPARE(keys.mid(1000, 100), all.mid(1000, 100));
            QCOMPARE(keys, all);
        }
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), total); // every key apart

        QString sorted = QStringLiteral("SELECT ") + key + from;
        QStringList expected = keys; // the whole grid's keys that the filter keeps
        THistoryFilter filter;
        if (!filterColumn.isEmpty()) {
            const int column = p->Model->ColumnIndex(filterColumn);
            QVERIFY(column >= 0);
            const QList<THistoryFilterEntry> entries = p->FilterEntries(column);
            QVERIFY(!entries.isEmpty());
            QSet<QString> texts; // no two entries that look alike
            for (const THistoryFilterEntry &e : entries)
                texts.insert(e.Text.trimmed());
            QCOMPARE(texts.size(), entries.size());
            filter = entries.first().Filter;
            if (independent) {
                QCOMPARE(filter.Kind, THistoryFilter::fkNull);
                sorted += QStringLiteral(" AND ") + empty;
            }
            expected.clear();
            for (int r = 0; r < total; ++r) {
                const QVariant v = HistoryFixture::ListValue(p->Model, r, column);
                if (filter.Kind == THistoryFilter::fkNull ? v.isNull() : (!v.isNull() && v == filter.Value))
                    expected << keys.at(r);
            }
            QVERIFY2(!expected.isEmpty(), qPrintable(entries.first().Text));
            // The time column (the first) offers ranges of an hour or a day, never
            // every second of the result.
            const QList<THistoryFilterEntry> times = p->FilterEntries(0);
            QVERIFY(!times.isEmpty());
            for (const THistoryFilterEntry &e : times)
                QVERIFY2(e.Filter.Kind == THistoryFilter::fkRange, qPrintable(e.Text));
            // The first range keeps the rows of the whole grid whose time lies in it.
            const THistoryFilter range = times.first().Filter;
            QStringList inRange;
            for (int r = 0; r < total; ++r) {
                const QVariant v = HistoryFixture::ListValue(p->Model, r, 0);
                const QDateTime t = v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate
                    ? v.toDateTime()
                    : QDateTime::fromString(QStringLiteral("20") + v.toString(), QStringLiteral("yyyy-MM-dd, HH:mm:ss"));
                QVERIFY2(t.isValid(), qPrintable(v.toString()));
                if (t >= range.Value.toDateTime() && t < range.To.toDateTime())
                    inRange << keys.at(r);
            }
            p->ApplyFilter(range);
            QCOMPARE(boxes.count(), 0);
            FetchAll(p);
            QVERIFY(!inRange.isEmpty());
            QCOMPARE(GridKeys(p), inRange);
            p->ApplyFilter(filter);
        } else {
            // No filter lists: no header menu that would offer none.
            QCOMPARE(p->Header->contextMenuPolicy(), Qt::NoContextMenu);
        }
        const int sortIndex = p->Model->ColumnIndex(sortColumn);
        QVERIFY(sortIndex >= 0);
        p->Header->setSortIndicator(sortIndex, Qt::DescendingOrder);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(p->State.Filter.Active(), !filterColumn.isEmpty());
        FetchAll(p);
        QStringList shown = GridKeys(p);
        QCOMPARE(shown, OneStatementKeys(p->State));
        if (independent) {
            const QStringList ordered = Rows(sorted + QStringLiteral(" ORDER BY ") + sortBy + QStringLiteral(" DESC, ") + order);
            QVERIFY(!ordered.isEmpty() && ordered.size() < (filterColumn.isEmpty() ? all.size() + 1 : all.size()));
            QCOMPARE(shown, ordered);
        }
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);
        // The status pane says what is in force: the search's count, the filter with its
        // rows, the sort.
        const QString table = QStringLiteral("THistoryPanel");
        QVERIFY2(p->spStatus->text().startsWith(QString::number(total) + KIT_T(T_SearchResultMsg)),
                 qPrintable(p->spStatus->text()));
        if (!filterColumn.isEmpty())
            QVERIFY2(p->spStatus->text().contains(
                         siText(table, QStringLiteral("strFilterStatus"))
                             .arg(p->Model->Columns().at(p->Model->ColumnIndex(filterColumn)).Caption, filter.Text,
                                  QString::number(expected.size()))),
                     qPrintable(p->spStatus->text()));
        QVERIFY2(p->spStatus->text().contains(siText(table, QStringLiteral("strSortStatus"))
                                                  .arg(p->Model->Columns().at(sortIndex).Caption + QStringLiteral(" ▼"))),
                 qPrintable(p->spStatus->text()));

        const QString file = FDir.filePath(QStringLiteral("window%1%2.xlsx").arg(window).arg(independent ? "busy" : ""));
        files.enqueue(file);
        QAction *exportAction = pw.Window->findChild<QAction *>(QStringLiteral("actExport"));
        QVERIFY(exportAction);
        exportAction->trigger();
        const QString differs = SheetDiffersFromPanel(CoreKit::ReadXlsxTyped(file), p);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // The priority-signal histories on a day of 3,000 generated rows, some cells
    // empty. The priority control history reads its list in blocks: its first block,
    // a block past row 1,000 and the whole list read block after block hold the rows
    // of an independent SQL in its order, and its count all of them; a filter on a
    // value (or the empty entry, which finds the NULL cells) keeps exactly the SQL's
    // rows of that value and a sort then keeps the filter. The OBE trajectory and the
    // emergency runs hold every row of their search in the grid (no blocks). The
    // operator's sort on a column gives the SQL's rows ordered by the column (empty
    // cells first when ascending), ties in the search's order; and the workbook saved
    // from the window (where it offers one) holds the grid as shown, cell for cell.
    void priorityWindowsGiveTheirRows_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("sortSql"); // the independent SQL's order by that column
        QTest::addColumn<QString>("filterColumn"); // empty: no filter
        QTest::addColumn<QVariant>("filterValue"); // null: the empty entry; a time: the hour from it
        QTest::addColumn<QString>("filterSql");    // the independent SQL's condition of that filter
        QTest::newRow("priority control history, empty splits first")
            << 0 << "INT_BSPLIT8" << false << "INT_BSPLIT8" << QString() << QVariant() << QString();
        QTest::newRow("priority control history, cycle descending")
            << 0 << "INT_CYCLE" << true << "INT_CYCLE DESC" << QString() << QVariant() << QString();
        QTest::newRow("priority control history, cycle 120 by offset descending")
            << 0 << "INT_OFFSET" << true << "INT_OFFSET DESC" << "INT_CYCLE" << QVariant(120) << "INT_CYCLE = 120";
        QTest::newRow("priority control history, empty last splits by cycle")
            << 0 << "INT_CYCLE" << false << "INT_CYCLE" << "INT_BSPLIT8" << QVariant() << "INT_BSPLIT8 IS NULL";
        // The time column's list: ranges of an hour.
        QTest::newRow("priority control history, 2 to 3 o'clock by cycle")
            << 0 << "INT_CYCLE" << false << "INT_CYCLE" << "INT_CREDATE" << QVariant(QDateTime(QDate(2026, 3, 11), QTime(2, 0)))
            << "INT_CREDATE >= '2026-03-11 02:00:00' AND INT_CREDATE < '2026-03-11 03:00:00'";
        QTest::newRow("OBE trajectory, empty road-side units first")
            << 1 << "RSE_ID" << false << "RSE_ID" << QString() << QVariant() << QString();
        QTest::newRow("OBE trajectory, raw latitude descending")
            << 1 << "RAW_LAT" << true << "RAW_LAT DESC" << QString() << QVariant() << QString();
        QTest::newRow("OBE trajectory, road-side unit RSE3 by raw latitude")
            << 1 << "RAW_LAT" << true << "RAW_LAT DESC" << "RSE_ID" << QVariant("RSE3") << "RSE_ID = 'RSE3'";
        QTest::newRow("OBE trajectory, empty road-side units by raw longitude")
            << 1 << "RAW_LNG" << false << "RAW_LNG" << "RSE_ID" << QVariant() << "RSE_ID IS NULL";
        QTest::newRow("OBE trajectory, 10 to 11 o'clock by road-side unit")
            << 1 << "RSE_ID" << true << "RSE_ID DESC" << "OBE_CREDATE" << QVariant(QDateTime(QDate(2026, 3, 11), QTime(10, 0)))
            << "OBE_CREDATE >= '2026-03-11 10:00:00' AND OBE_CREDATE < '2026-03-11 11:00:00'";
        QTest::newRow("emergency runs, empty names first")
            << 2 << "SERVICE_NAME" << false << "SERVICE_NAME" << QString() << QVariant() << QString();
    }
    void priorityWindowsGiveTheirRows()
    {
        QFETCH(int, window);
        QFETCH(QString, sortColumn);
        QFETCH(bool, descending);
        QFETCH(QString, sortSql);
        QFETCH(QString, filterColumn);
        QFETCH(QVariant, filterValue);
        QFETCH(QString, filterSql);
        QVERIFY(GeneratePriorityDay());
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
        TGridValueFilter *gridFilter = nullptr; // the filter of a grid of every row
        TGridView *grid = nullptr;     // a grid of every row
        THistoryPanel *panel = nullptr; // or a list read in blocks
        QAction *exportAction = nullptr;
        QStringList keyColumns;
        QString sql, defaultOrder;
        if (window == 0) {
            auto *f = new TPPCIntOperateHistoryForm;
            w.reset(f);
            wholeDay(f->edtFromYmd, f->edtFromHms, f->edtToYmd, f->edtToHms);
            f->show();
            f->actSearchExecute();
            panel = f->findChild<THistoryPanel *>();
            exportAction = f->findChild<QAction *>(QStringLiteral("actExport"));
            keyColumns = QStringList{"INT_CREDATE", "INT_PPCINT", "INT_CYCLE", "INT_OFFSET", "INT_BSPLIT8"};
            sql = QStringLiteral("SELECT CONCAT_WS('|', DATE_FORMAT(INT_CREDATE, '%Y%m%d%H%i%s'), INT_PPCINT, "
                                 "COALESCE(INT_CYCLE, ''), COALESCE(INT_OFFSET, ''), COALESCE(INT_BSPLIT8, '')) "
                                 "FROM SCS_L_PPCINTOPERATE "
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
            gridFilter = f->findChild<TGridValueFilter *>();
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
        const auto keyOf = [&](const std::function<QVariant(const QString &)> &value) {
            QStringList parts;
            for (const QString &c : std::as_const(keyColumns)) {
                const QVariant v = value(c);
                parts << (v.isNull() ? QString()
                          : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                                                                : v.toString());
            }
            return parts.join(QLatin1Char('|'));
        };
        // The grid's rows as shown (a list read in blocks: those read so far), top to
        // bottom: their key texts.
        const auto shown = [&] {
            QStringList keys;
            if (panel) {
                for (int r = 0; r < panel->Model->rowCount(); ++r)
                    keys << keyOf([&](const QString &c) { return HistoryFixture::ListValue(panel->Model, r, c); });
                return keys;
            }
            TGridModel *m = grid->GridModel();
            for (int row = 0; row < grid->DisplayCount(); ++row) {
                const int rec = grid->Proxy()->SourceRow(row);
                keys << keyOf([&](const QString &c) { return m->Value(rec, c); });
            }
            return keys;
        };
        const QStringList expected = Rows(sql + QStringLiteral(" ORDER BY ") + defaultOrder);
        QVERIFY(expected.size() > 1000);
        if (panel) {
            QCOMPARE(panel->Model->FetchedRowsForTest(), HistoryBlockRows); // the first block
            QCOMPARE(panel->Model->rowCount(), int(expected.size())); // the grid holds every row
            QCOMPARE(shown().mid(0, HistoryBlockRows), expected.mid(0, HistoryBlockRows));
            while (panel->Model->rowCount() < 1100 && panel->Model->canFetchMore({}))
                panel->Model->fetchMore({});
            QCOMPARE(shown().mid(1000, 100), expected.mid(1000, 100));
            QCOMPARE(panel->Count(), qint64(expected.size()));
            FetchAll(panel);
        } else {
            QCOMPARE(grid->GridModel()->RecordCount(), int(expected.size()));
        }
        const QStringList keys = shown();
        QCOMPARE(keys.mid(0, 100), expected.mid(0, 100));
        QCOMPARE(keys.mid(1000, 100), expected.mid(1000, 100));
        QCOMPARE(keys, expected);
        QVERIFY(keys.filter(QRegularExpression(QStringLiteral("\\|$"))).size() > 0); // empty cells among them

        QString where;
        if (!filterColumn.isEmpty()) {
            // The entry of the column's filter list as the menu offers it.
            QVERIFY(panel || gridFilter);
            const int column = panel ? panel->Model->ColumnIndex(filterColumn) : grid->GridModel()->ColumnIndex(filterColumn);
            QVERIFY(column >= 0);
            bool more = true;
            const QList<THistoryFilterEntry> entries = panel ? panel->FilterEntries(column, &more)
                                                             : gridFilter->Entries(column, &more);
            QVERIFY(!more);
            const auto entry = std::find_if(entries.cbegin(), entries.cend(), [&](const THistoryFilterEntry &e) {
                if (filterValue.typeId() == QMetaType::QDateTime)
                    return e.Filter.Kind == THistoryFilter::fkRange
                        && e.Filter.Value.toDateTime() == filterValue.toDateTime()
                        && e.Filter.To.toDateTime() == filterValue.toDateTime().addSecs(3600);
                return filterValue.isNull() ? e.Filter.Kind == THistoryFilter::fkNull
                                            : e.Filter.Kind == THistoryFilter::fkValue && e.Filter.Value == filterValue;
            });
            QVERIFY(entry != entries.cend());
            if (panel)
                panel->ApplyFilter(entry->Filter);
            else
                gridFilter->Apply(entry->Filter);
            QCOMPARE(boxes.count(), 0);
            where = QStringLiteral(" AND ") + filterSql;
            const QStringList filtered = Rows(sql + where + QStringLiteral(" ORDER BY ") + defaultOrder);
            QVERIFY(filtered.size() > HistoryBlockRows && filtered.size() < expected.size());
            if (panel) {
                FetchAll(panel);
                QCOMPARE(panel->Count(), qint64(expected.size())); // the search's count stays
            }
            QCOMPARE(shown(), filtered);
            // The status pane names the filter and its rows.
            QLabel *status = w->findChild<QLabel *>(QStringLiteral("spStatus"));
            QVERIFY(status);
            QVERIFY2(status->text().contains(entry->Text) && status->text().contains(QString::number(filtered.size())),
                     qPrintable(status->text()));
        }

        const int column = panel ? panel->Model->ColumnIndex(sortColumn) : grid->GridModel()->ColumnIndex(sortColumn);
        QVERIFY(column >= 0);
        if (panel) {
            panel->Header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
            QCOMPARE(boxes.count(), 0);
            QVERIFY(!panel->State.SortTable.isEmpty()); // the sort read once into the ordered copy
            QCOMPARE(panel->State.Filter.Active(), !filterColumn.isEmpty());
            FetchAll(panel);
        } else {
            grid->sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
        QCOMPARE(shown(), Rows(sql + where + QStringLiteral(" ORDER BY ") + sortSql + QStringLiteral(", ") + defaultOrder));
        if (!exportAction)
            return;

        const QString file = FDir.filePath(QStringLiteral("priority%1%2%3.xlsx").arg(window).arg(sortColumn, filterColumn));
        files.enqueue(file);
        exportAction->trigger();
        for (int i = 0; i < boxes.count(); ++i)
            QVERIFY2(boxes.requests().at(i).kind != mkError, qPrintable(boxes.requests().at(i).detail));
        const QList<QStringList> sheet = CoreKit::ReadXlsxTyped(file);
        const QString differs = panel ? SheetDiffersFromPanel(sheet, panel) : SheetDiffersFromGrid(sheet, grid);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // The statistics windows and the cycle, count and operation reports hold their
    // whole result in the grid. On a day and a period of generated rows (thousands of
    // statistics and cycle records, some values empty), each grid holds the rows of
    // an independent SQL: after the window's own choice (direction boxes, ticked
    // detectors, checked intersections, the barrier difference, the hour), in the
    // window's order where it gives one, the operation report's two summary rows
    // last; a sort on a column (where the grid sorts) keeps those rows, ordered by the
    // column, and a grid that does not sort keeps its rows under a sort mark; no
    // header offers a filter menu; and the workbook saved from the window holds the
    // grid as shown, cell for cell (the half-hour grid on the workbook's second sheet,
    // the operation report's records over their two lines).
    void reportWindowsGiveTheirRows_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("sortColumn"); // empty: the grid does not sort
        QTest::newRow("intersection traffic statistics, six directions") << 0 << QString();
        QTest::newRow("detector traffic statistics, twelve detectors") << 1 << QString();
        QTest::newRow("cycle status history, hours") << 2 << QStringLiteral("HH08");
        QTest::newRow("cycle status history, half hours") << 3 << QStringLiteral("HH0830");
        QTest::newRow("cycle status by time of day") << 4 << QStringLiteral("HH07");
        QTest::newRow("actuated-control count") << 5 << QStringLiteral("ACTCONTROL_COUNT");
        QTest::newRow("spillback control count, difference 5") << 6 << QStringLiteral("SUM_VALUE");
        QTest::newRow("operation information report, 10:00") << 7 << QString();
    }
    void reportWindowsGiveTheirRows()
    {
        QFETCH(int, window);
        QFETCH(QString, sortColumn);
        static bool generated = false;
        if (!generated) {
            // 12 March: every quarter hour of intersections 1 and 2 per direction and
            // movement (3,072 rows), every 13th speed and every 17th queue empty; the 18
            // detectors of intersection 30 every quarter hour (1,728 rows), every 11th
            // speed empty.
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_S_INTTRAFFIC15MIN (INT_LCNO, INT_CREDATE, INT_DIR1, INT_DIR2, INT_QL, INT_SPD, "
                "INT_MOVELENGTH, INT_OCC, INT_NOCC, INT_SMT, INT_VOL, INT_DS) SELECT 1 + seq DIV 1536, "
                "'2026-03-12 00:00:00' + INTERVAL ((seq MOD 1536) DIV 16) * 15 MINUTE, 1 + (seq MOD 16) DIV 2, 1 + seq MOD 2, "
                "IF(seq MOD 17 = 0, NULL, (seq MOD 37) * 1.25), IF(seq MOD 13 = 0, NULL, 20 + seq MOD 40), 100 + seq MOD 300, "
                "(seq MOD 100) * 0.5, 50 - (seq MOD 50) * 0.25, (seq * 7) MOD 90, (seq * 11) MOD 400, (seq MOD 120) / 100 "
                "FROM seq_0_to_3071")));
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_S_TFDTTRAFFIC15MIN (INT_LCNO, TFDT_NO, TFDT_CREDATE, TFDT_SMT, TFDT_SFR, TFDT_OCC, "
                "TFDT_NOCC, TFDT_VOL, TFDT_SPD, TFDT_DS) SELECT 30, 1 + seq MOD 18, "
                "'2026-03-12 00:00:00' + INTERVAL (seq DIV 18) * 15 MINUTE, (seq MOD 60) * 0.5, 1800 + seq MOD 200, "
                "(seq MOD 80) * 0.75, 90 - (seq MOD 80) * 0.75, (seq * 3) MOD 150, IF(seq MOD 11 = 0, NULL, 15 + seq MOD 50), "
                "(seq MOD 110) / 100 FROM seq_0_to_1727")));
            // 2 and 3 March: 4,000 cycle records of intersections 1 to 40, 43 s apart,
            // every mode code, every 29th without a cycle length; splits with zeros in
            // either ring and now and then an empty one.
            QString splits, values;
            for (int k = 1; k <= 8; ++k) {
                splits += QStringLiteral(", INT_ASPLIT%1, INT_BSPLIT%1").arg(k);
                values += QStringLiteral(", ((seq + %1) MOD 5) * 10, IF((seq + %1) MOD 37 = 0, NULL, ((seq * 3 + %1) MOD 4) * 10)")
                              .arg(k);
            }
            QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_L_INTOPERATERST (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_CYCLE, "
                                        "INT_OFFSET")
                         + splits
                         + QStringLiteral(") SELECT 1 + seq MOD 40, '2026-03-02 00:00:00' + INTERVAL seq * 43 SECOND, "
                                          "seq MOD 6, IF(seq MOD 29 = 0, NULL, 100 + (seq * 7) MOD 61), seq MOD 30")
                         + values + QStringLiteral(" FROM seq_0_to_3999")));
            // Spillback set-ups of intersections 1 to 40: every third inactive, every
            // seventh without a police district.
            QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_POLICE_CODE (POLICE_CODE, POLICE_NAME) VALUES (91, 'P91'), "
                                        "(92, 'P92') ON DUPLICATE KEY UPDATE POLICE_NAME = VALUES(POLICE_NAME)")));
            QVERIFY(Exec(QStringLiteral("UPDATE SCS_M_INTLC SET POLICE_CODE = IF(INT_LCNO MOD 7 = 0, NULL, 91 + INT_LCNO MOD 2) "
                                        "WHERE INT_LCNO BETWEEN 1 AND 40")));
            QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_INTSPILLBACK WHERE INT_SPILLBACKINT BETWEEN 1 AND 40")));
            QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_INTSPILLBACK (INT_LCNO, INT_SPILLBACKINDEX, INT_SPILLBACKINT, "
                                        "INT_SPILLBACKACTIVE) SELECT seq, 1, seq, IF(seq MOD 3 = 0, 0, 1) FROM seq_1_to_40")));
            generated = true;
        }
        ScriptedMsgDlg boxes; // the offer to open the workbook is declined
        ScriptedFileDialog files;
        std::unique_ptr<QWidget> w;
        TGridView *grid = nullptr;
        QAction *exportAction = nullptr;
        int sheetOfGrid = 0;
        QStringList fields;
        QStringList expected;
        bool ordered = true; // the window gives the rows in the independent SQL's order
        // Per intersection of a cycle grid ("number|name|group"), its time values as
        // whole numbers from rows "number|name|group|slot|value" (0 where none).
        const auto pivot = [](const QStringList &rows, int slotCount) {
            QMap<int, QPair<QString, QStringList>> byNumber;
            for (const QString &r : rows) {
                const QStringList f = r.split(QLatin1Char('|'));
                auto &entry = byNumber[f.at(0).toInt()];
                entry.first = f.mid(0, 3).join(QLatin1Char('|'));
                if (entry.second.isEmpty())
                    entry.second = QStringList(slotCount, QStringLiteral("0"));
                entry.second[f.at(3).toInt()] = f.at(4);
            }
            QStringList out;
            for (const auto &entry : std::as_const(byNumber))
                out << entry.first + QLatin1Char('|') + entry.second.join(QLatin1Char('|'));
            return out;
        };
        const auto timeFields = [](const QString &group, bool halves) {
            QStringList f{QStringLiteral("INT_LCNO"), QStringLiteral("INT_NAME"), group};
            for (int slot = 0; slot < (halves ? 48 : 24); ++slot)
                f << (halves ? QStringLiteral("HH%1%2").arg(slot / 2, 2, 10, QLatin1Char('0')).arg(slot % 2 ? "30" : "00")
                             : QStringLiteral("HH%1").arg(slot, 2, 10, QLatin1Char('0')));
            return f;
        };
        if (window == 0) {
            auto *f = new TfrmTCDV_TR_Stt;
            w.reset(f);
            f->show();
            f->SetTCDV_ID(1);
            f->cbxSearchType->setCurrentIndex(0);
            f->edtSttYmd->setDate(QDate(2026, 3, 12));
            for (int k = 1; k <= 8; ++k)
                f->chkUseKind.at(k - 1)->setChecked(k != 4 && k != 7);
            f->actSearch->trigger();
            grid = f->gtvList;
            exportAction = f->actExport;
            fields = QStringList{"STT_DATE", "INT_LCNO", "INT_DIR1", "INT_DIR2", "INT_QL", "INT_SPD", "INT_MOVELENGTH",
                                 "INT_OCC", "INT_NOCC", "INT_SMT", "INT_VOL", "INT_DS", "INT_CREDATE"};
            expected = Rows(QStringLiteral(
                "SELECT DATE_FORMAT(INT_CREDATE, '%H:%i'), INT_LCNO, CASE INT_DIR1 WHEN 1 THEN '북' WHEN 2 THEN '동' "
                "WHEN 3 THEN '남' WHEN 5 THEN '북동' WHEN 6 THEN '남동' WHEN 8 THEN '북서' END, CASE INT_DIR2 WHEN 1 THEN "
                "'직진' WHEN 2 THEN '좌회전' END, INT_QL, INT_SPD, INT_MOVELENGTH, INT_OCC, INT_NOCC, INT_SMT, INT_VOL, "
                "INT_DS, DATE_FORMAT(INT_CREDATE, '%y-%m-%d, %H:%i:%s') FROM SCS_S_INTTRAFFIC15MIN WHERE INT_LCNO = 1 "
                "AND INT_DIR1 IN (1, 2, 3, 5, 6, 8) AND INT_CREDATE >= '2026-03-12' AND INT_CREDATE < '2026-03-13' "
                "ORDER BY INT_CREDATE DESC, 3, 4")); // newest first, then by the texts (the order names their aliases)
        } else if (window == 1) {
            auto *f = new TfrmTFDT_HS_Stt;
            w.reset(f);
            f->show();
            f->SetTCDV_ID(30);
            f->cbxSearchType->setCurrentIndex(0);
            f->edtSttYmd->setDate(QDate(2026, 3, 12));
            // Every detector but channels 3, 6, 9, ...
            TGridModel *list = f->DetectorList->qryTFDT;
            QCOMPARE(list->RecordCount(), 18);
            for (int r = 0; r < list->RecordCount(); ++r)
                list->SetValue(r, 0, list->Value(r, QStringLiteral("TFDT_NO")).toInt() % 3 ? QStringLiteral("Y")
                                                                                           : QStringLiteral("N"));
            f->actSearch->trigger();
            grid = f->gtvList;
            exportAction = f->actExport;
            fields = QStringList{"STT_DATE", "INT_LCNO", "INT_NAME", "TFDT_ID", "TFDT_NO", "TFDT_SMT", "TFDT_SFR",
                                 "TFDT_OCC", "TFDT_NOCC", "TFDT_VOL", "TFDT_SPD", "TFDT_DS", "TFDT_CREDATE",
                                 "TFDT_SMT_CHT", "TFDT_SFR_CHT", "TFDT_SPD_CHT", "TFDT_DS_CHT"};
            // The measures a detector's use lacks: "-" as text, 0 as chart value; the
            // text measures with two decimals at most.
            const auto text = [](const char *uses, const char *column) {
                return QStringLiteral("CASE WHEN O.TFDT_USE IN (%1) THEN CAST(CAST(ROUND(S.%2, 2) AS DOUBLE) AS CHAR) "
                                      "ELSE '-' END, ")
                    .arg(QLatin1String(uses), QLatin1String(column));
            };
            const auto chart = [](const char *uses, const char *column) {
                return QStringLiteral("CASE WHEN O.TFDT_USE IN (%1) THEN S.%2 ELSE 0 END")
                    .arg(QLatin1String(uses), QLatin1String(column));
            };
            const char *through = "1, 2", *speed = "3, 4, 5, 6, 8";
            expected = Rows(QStringLiteral("SELECT DATE_FORMAT(S.TFDT_CREDATE, '%H:%i'), S.INT_LCNO, I.INT_NAME, O.TFDT_ID, "
                                           "S.TFDT_NO, ")
                            + text(through, "TFDT_SMT") + text(through, "TFDT_SFR")
                            + QStringLiteral("S.TFDT_OCC, S.TFDT_NOCC, S.TFDT_VOL, ") + text(speed, "TFDT_SPD")
                            + text(through, "TFDT_DS")
                            + QStringLiteral("DATE_FORMAT(S.TFDT_CREDATE, '%y-%m-%d, %H:%i:%s'), ")
                            + chart(through, "TFDT_SMT") + QStringLiteral(", ") + chart(through, "TFDT_SFR")
                            + QStringLiteral(", ") + chart(speed, "TFDT_SPD") + QStringLiteral(", ")
                            + chart(through, "TFDT_DS")
                            + QStringLiteral(" FROM SCS_S_TFDTTRAFFIC15MIN S LEFT JOIN SCS_M_TFDTOPERATE O ON "
                                             "O.INT_LCNO = S.INT_LCNO AND O.TFDT_NO = S.TFDT_NO LEFT JOIN SCS_M_INTLC I ON "
                                             "I.INT_LCNO = S.INT_LCNO WHERE S.INT_LCNO = 30 AND S.TFDT_NO MOD 3 <> 0 AND "
                                             "S.TFDT_CREDATE >= '2026-03-12' AND S.TFDT_CREDATE < '2026-03-13' "
                                             "ORDER BY S.TFDT_NO, S.TFDT_CREDATE"));
        } else if (window == 2 || window == 3) {
            const bool halves = window == 3;
            auto *f = new TFormTcdvCycleStatusHistoryByTime;
            w.reset(f);
            f->show();
            f->edtFromYmd->setDate(QDate(2026, 3, 2));
            f->edtToYmd->setDate(QDate(2026, 3, 3));
            f->actSearch->trigger();
            f->pgcList->setCurrentIndex(halves ? 1 : 0);
            grid = halves ? f->cxGridHalfHour : f->cxGridHour;
            exportAction = f->actExport;
            sheetOfGrid = halves ? 1 : 0;
            fields = timeFields(QStringLiteral("INT_SANO"), halves);
            // The average cycle length of every record of the period in the hour (half
            // hour) of the day, rounded; none (or none with a length) gives 0.
            const QString slot = halves ? QStringLiteral("HOUR(R.INT_CREDATE) * 2 + (MINUTE(R.INT_CREDATE) >= 30)")
                                        : QStringLiteral("HOUR(R.INT_CREDATE)");
            expected = pivot(Rows(QStringLiteral("SELECT R.INT_LCNO, I.INT_NAME, I.INT_SANO, ") + slot
                                  + QStringLiteral(" AS SLOT, COALESCE(CAST(ROUND(AVG(R.INT_CYCLE)) AS SIGNED), 0) "
                                                   "FROM SCS_L_INTOPERATERST R LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = "
                                                   "R.INT_LCNO WHERE R.INT_CREDATE BETWEEN '2026-03-02 00:00:00' AND "
                                                   "'2026-03-03 23:59:59' GROUP BY R.INT_LCNO, I.INT_NAME, I.INT_SANO, SLOT")),
                             halves ? 48 : 24);
            ordered = false; // the statement gives no order
        } else if (window == 4) {
            auto *f = new TFormTcdvCycleStatusTodByTime;
            w.reset(f);
            f->show();
            f->edtYmd->setDate(kDay);
            f->actSearch->trigger();
            grid = f->gtvList;
            exportAction = f->actExport;
            fields = timeFields(QStringLiteral("SA_NO"), false);
            // For every registered intersection whose group has a week plan for the
            // weekday (Sunday 1), the day plan of it or of a holiday of the date; for
            // every hour the step of that day plan that starts latest at or before the
            // hour (by start hour, then minute), before the first step the day's last
            // one; that step's cycle plan entry's length (0 without one).
            const QString plan = QStringLiteral("D.SA_NO = B.INT_SANO AND D.SA_DPLAN = B.DPLAN");
            expected = pivot(
                Rows(QStringLiteral(
                         "SELECT B.INT_LCNO, B.INT_NAME, B.INT_SANO, H.seq, COALESCE((SELECT A.SA_CYCLELENGTH FROM "
                         "SCS_M_SAAPLAN A WHERE A.SA_NO = B.INT_SANO AND A.SA_APLAN = B.DPLAN AND A.SA_APLANINDEX = "
                         "COALESCE((SELECT D.SA_CYCLE FROM SCS_M_SADPLAN D WHERE %1 AND D.SA_STARTHOUR <= H.seq ORDER BY "
                         "D.SA_STARTHOUR DESC, D.SA_STARTMIN DESC LIMIT 1), (SELECT D.SA_CYCLE FROM SCS_M_SADPLAN D WHERE "
                         "%1 AND D.SA_DPLANINDEX > 0 ORDER BY D.SA_DPLANINDEX DESC LIMIT 1))), 0) FROM (SELECT I.INT_LCNO, "
                         "I.INT_NAME, I.INT_SANO, COALESCE(HP.SA_DPLAN, W.SA_DPLAN) AS DPLAN FROM SCS_M_INTLC I JOIN "
                         "SCS_M_SAWPLAN W ON W.SA_NO = I.INT_SANO AND W.SA_WEEK = DAYOFWEEK('2026-03-14') LEFT JOIN "
                         "SCS_M_SAHPLAN HP ON HP.SA_NO = I.INT_SANO AND HP.SA_MON = 3 AND HP.SA_DAY = 14 WHERE "
                         "I.INT_REGFLAG = 1) B JOIN seq_0_to_23 H WHERE EXISTS (SELECT 1 FROM SCS_M_SADPLAN D WHERE %1) "
                         "ORDER BY B.INT_LCNO, H.seq")
                         .arg(plan)),
                24);
        } else if (window == 5) {
            auto *f = new TFormActControlCount;
            w.reset(f);
            f->show(); // the tree is filled when the window opens; the test's replaces it
            QList<TCheckTreeRow> tree;
            for (int lc = 1; lc <= 40; ++lc)
                tree << TCheckTreeRow{1, QStringLiteral("A"), lc, QStringLiteral("L%1").arg(lc), 0, 2};
            f->Tree()->FillTree(tree);
            f->edtYmd->setDate(QDate(2026, 3, 2));
            f->Tree()->actSelAllNode->trigger();
            f->actSearch->trigger();
            grid = f->gtvGrid;
            exportAction = f->actExport;
            fields = QStringList{"INT_LCNO", "INT_NAME", "ACTCONTROL_COUNT"};
            // Records of the actuated mode (code 4) of the whole day, each counted once
            // when a phase has a positive split in one ring and zero in the other.
            QStringList oneRing;
            for (int k = 1; k <= 8; ++k)
                oneRing << QStringLiteral("(R.INT_ASPLIT%1 > 0 AND R.INT_BSPLIT%1 = 0) OR (R.INT_ASPLIT%1 = 0 AND "
                                          "R.INT_BSPLIT%1 > 0)")
                               .arg(k);
            expected = Rows(QStringLiteral("SELECT R.INT_LCNO, I.INT_NAME, SUM(CASE WHEN ") + oneRing.join(QStringLiteral(" OR "))
                            + QStringLiteral(" THEN 1 ELSE 0 END) FROM SCS_L_INTOPERATERST R LEFT JOIN SCS_M_INTLC I ON "
                                             "I.INT_LCNO = R.INT_LCNO WHERE R.INT_CREDATE BETWEEN '2026-03-02 00:00:00' AND "
                                             "'2026-03-02 23:59:59' AND R.INT_CNTLMODE = 4 AND R.INT_LCNO BETWEEN 1 AND 40 "
                                             "GROUP BY R.INT_LCNO, I.INT_NAME ORDER BY R.INT_LCNO"));
            ordered = false;
        } else if (window == 6) {
            auto *f = new TFormSpillbackCount;
            w.reset(f);
            f->show();
            f->edtYmd->setDate(QDate(2026, 3, 2));
            f->sedVariableGap->setValue(5);
            f->actSearch->trigger();
            grid = f->gtvGrid;
            exportAction = f->actExport;
            fields = QStringList{"INT_LCNO", "INT_NAME", "POLICE_NAME"};
            for (int h = 0; h < 24; ++h)
                fields << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
            fields << QStringLiteral("SUM_VALUE");
            // Per intersection with an active set-up and a district, per hour of the day
            // (to 23:59:59 exclusive), the records in which a barrier (phases 2k-1 and 2k)
            // has all four splits above 0 and ring A's two 5 or more above ring B's.
            QStringList barriers;
            for (int k = 1; k <= 4; ++k)
                barriers << QStringLiteral("(R.INT_ASPLIT%1 > 0 AND R.INT_ASPLIT%2 > 0 AND R.INT_BSPLIT%1 > 0 AND "
                                           "R.INT_BSPLIT%2 > 0 AND (R.INT_ASPLIT%1 + R.INT_ASPLIT%2) - (R.INT_BSPLIT%1 + "
                                           "R.INT_BSPLIT%2) >= 5)")
                                .arg(2 * k - 1)
                                .arg(2 * k);
            const QStringList hours = pivot(
                Rows(QStringLiteral("SELECT R.INT_LCNO, I.INT_NAME, P.POLICE_NAME, HOUR(R.INT_CREDATE) AS H, SUM(CASE WHEN ")
                     + barriers.join(QStringLiteral(" OR "))
                     + QStringLiteral(" THEN 1 ELSE 0 END) FROM SCS_L_INTOPERATERST R JOIN SCS_M_INTLC I ON I.INT_LCNO = "
                                      "R.INT_LCNO JOIN SCS_M_POLICE_CODE P ON P.POLICE_CODE = I.POLICE_CODE WHERE "
                                      "R.INT_CREDATE >= '2026-03-02 00:00:00' AND R.INT_CREDATE < '2026-03-02 23:59:59' AND "
                                      "(SELECT SUM(S.INT_SPILLBACKACTIVE) FROM SCS_M_INTSPILLBACK S WHERE S.INT_SPILLBACKINT "
                                      "= R.INT_LCNO) >= 1 GROUP BY R.INT_LCNO, I.INT_NAME, P.POLICE_NAME, H")),
                24);
            // The total of the 24 hours after them.
            for (const QString &row : hours) {
                int sum = 0;
                for (const QString &v : row.split(QLatin1Char('|')).mid(3))
                    sum += v.toInt();
                expected << row + QLatin1Char('|') + QString::number(sum);
            }
            ordered = false; // the statement gives no order
        } else if (window == 7) {
            auto *f = new TFormTcdvOperateInfoReport;
            w.reset(f);
            f->show();
            f->edtYmd->setDate(QDate(2026, 3, 2));
            f->edtHour->setValue(10);
            f->actSearch->trigger();
            grid = f->gtvGrid;
            exportAction = f->actExport;
            fields = QStringList{"INT_LCNO", "INT_NAME", "INT_SANO", "POLICE_NAME", "INT_CNTLMODE", "COMM_STATE",
                                 "INT_CYCLE", "INT_OFFSET", "INT_ASPLIT1", "INT_BSPLIT8"};
            // Every registered intersection with its earliest record from 10:00 to
            // 10:05 (exclusive), empty numbers as 0; a record without a mode, or none,
            // is a communication failure.
            expected = Rows(QStringLiteral(
                "SELECT I.INT_LCNO, I.INT_NAME, COALESCE(I.INT_SANO, 0), P.POLICE_NAME, COALESCE(R.INT_CNTLMODE, 0), "
                "IF(R.INT_CNTLMODE IS NULL, '통신이상', '통신정상'), COALESCE(R.INT_CYCLE, 0), COALESCE(R.INT_OFFSET, 0), "
                "COALESCE(R.INT_ASPLIT1, 0), COALESCE(R.INT_BSPLIT8, 0) FROM SCS_M_INTLC I LEFT JOIN SCS_M_POLICE_CODE P ON "
                "P.POLICE_CODE = I.POLICE_CODE LEFT JOIN SCS_L_INTOPERATERST R ON R.INT_LCNO = I.INT_LCNO AND R.INT_CREDATE = "
                "(SELECT MIN(M.INT_CREDATE) FROM SCS_L_INTOPERATERST M WHERE M.INT_LCNO = I.INT_LCNO AND M.INT_CREDATE >= "
                "'2026-03-02 10:00:00' AND M.INT_CREDATE < '2026-03-02 10:05:00') WHERE I.INT_REGFLAG = 1 "
                "ORDER BY I.INT_LCNO"));
            // The two summary rows: the labels, then the intersections and the count of
            // each mode (centre 1, transition 5, local 2, actuated 4, PPC 3, and a
            // communication failure: 0 or no record) with its share of all of them.
            QMap<int, int> modes;
            for (const QString &r : std::as_const(expected))
                ++modes[r.section(QLatin1Char('|'), 4, 4).toInt()];
            const auto share = [&](int count) {
                return QStringLiteral("%1(%2%)").arg(count).arg(100.0 * count / expected.size(), 0, 'f', 2);
            };
            const QString summary = QStringLiteral("%1|%2|%3||%4|%5|%6|%7||")
                                        .arg(expected.size())
                                        .arg(share(modes.value(1)), share(modes.value(5)), share(modes.value(2)),
                                             share(modes.value(4)), share(modes.value(3)), share(modes.value(0)));
            expected << QStringLiteral("운영교차로수|센터모드수|전이모드수||로컬모드수|감응모드수|PPC모드수|통신이상수||")
                     << summary;
        }
        QVERIFY2(boxes.count() == 0, qPrintable(boxes.count() ? boxes.last().text + boxes.last().detail : QString()));
        QVERIFY(expected.size() > 10);
        QVERIFY2(!expected.first().startsWith(QStringLiteral("ERROR")), qPrintable(expected.first()));
        QStringList rows = GridRecords(grid, fields);
        if (ordered) {
            QCOMPARE(rows.mid(0, 100), expected.mid(0, 100));
            QCOMPARE(rows, expected);
        } else {
            rows.sort();
            expected.sort();
            QCOMPARE(rows, expected);
        }

        // No report offers filter lists: its header has no menu.
        QVERIFY(grid->horizontalHeader()->contextMenuPolicy() != Qt::CustomContextMenu);
        if (!sortColumn.isEmpty()) {
            const int column = grid->GridModel()->ColumnIndex(sortColumn);
            QVERIFY(column >= 0);
            grid->sortByColumn(column, Qt::DescendingOrder);
            QStringList sorted = GridRecords(grid, fields);
            for (int row = 1; row < grid->DisplayCount(); ++row)
                QVERIFY(grid->GridModel()->Value(grid->Proxy()->SourceRow(row - 1), column).toDouble()
                        >= grid->GridModel()->Value(grid->Proxy()->SourceRow(row), column).toDouble());
            sorted.sort();
            expected.sort();
            QCOMPARE(sorted, expected);
        } else {
            // The grid offers no sort: a header that shows a sort mark leaves its rows
            // as they are (the operation report's summary rows stay last).
            QVERIFY(!grid->isSortingEnabled());
            const QStringList before = GridRecords(grid, fields);
            QHeaderView *header = grid->horizontalHeader();
            header->setSortIndicator(1, Qt::DescendingOrder);
            QCOMPARE(GridRecords(grid, fields), before);
        }

        const QString file = FDir.filePath(QStringLiteral("report%1.xlsx").arg(window));
        files.enqueue(file);
        WorkbookLog::Start();
        WorkbookLog::Take();
        const auto stopLog = qScopeGuard([] { WorkbookLog::Stop(); });
        exportAction->trigger();
        // The workbook was written on a worker, beside the window.
        const QStringList written = WorkbookLog::Take().filter(QStringLiteral(" ") + file + QStringLiteral(" - "));
        QCOMPARE(written.size(), 1);
        QVERIFY2(written.first().startsWith(QStringLiteral("worker\twritten ")), qPrintable(written.first()));
        for (int i = 0; i < boxes.count(); ++i)
            QVERIFY2(boxes.requests().at(i).kind != mkError, qPrintable(boxes.requests().at(i).text));
        const QString differs = SheetDiffersFromGrid(CoreKit::ReadXlsxTyped(file, sheetOfGrid), grid);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // The day reports read the cycle records once, through an index of their time:
    // the cycle status history's spans from the covering index alone (no record
    // looked up), the actuated-control count counting the records of each
    // intersection before the names are joined to the counts.
    void reportsReadRecordsByTime_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("records"); // the plan of the records' table: "select type|access|key|extra" held
        QTest::addColumn<QString>("names");   // the select type of the names' table (empty: none)
        QList<int> lcs;
        for (int lc = 1; lc <= 40; ++lc)
            lcs << lc;
        QTest::newRow("cycle status history, one span")
            << CycleHistoryPartSql() << ReportSpanParams(QDate(2026, 3, 2), QDate(2026, 3, 3), ReportSpans).first()
            << "SIMPLE|range|IX_SCS_L_INTOPERATERST_CYCLE|Using index" << QString();
        QTest::newRow("actuated-control count") << ActControlCountSql(dtMariaDB, lcs) << ActControlCountParams(QDate(2026, 3, 2))
                                                << "DERIVED|range||" << "PRIMARY";
    }
    void reportsReadRecordsByTime()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, records);
        QFETCH(QString, names);
        QVERIFY(Exec(QStringLiteral("ANALYZE TABLE SCS_L_INTOPERATERST")));
        QSqlQuery q(DM->Con());
        q.prepare(QStringLiteral("EXPLAIN ") + sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(it.key(), it.value());
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList plan;
        QString recordsRow, namesType;
        while (q.next()) {
            const QString table = q.value(QStringLiteral("table")).toString();
            const QString row = q.value(QStringLiteral("select_type")).toString() + QLatin1Char('|')
                + q.value(QStringLiteral("type")).toString() + QLatin1Char('|') + q.value(QStringLiteral("key")).toString()
                + QLatin1Char('|') + q.value(QStringLiteral("Extra")).toString();
            plan << table + QLatin1Char(' ') + row;
            if (table == QLatin1String("SCS_L_INTOPERATERST"))
                recordsRow = row;
            if (table == QLatin1String("I"))
                namesType = row.section(QLatin1Char('|'), 0, 0);
        }
        const QString shown = plan.join(QStringLiteral(" / "));
        const QStringList want = records.split(QLatin1Char('|'));
        const QStringList got = recordsRow.split(QLatin1Char('|'));
        QVERIFY2(got.size() == 4, qPrintable(shown));
        QVERIFY2(got.at(0) == want.at(0) && got.at(1) == want.at(1), qPrintable(shown));
        QVERIFY2(want.at(2).isEmpty() || got.at(2) == want.at(2), qPrintable(shown));
        QVERIFY2(want.at(3).isEmpty() || got.at(3).contains(want.at(3)), qPrintable(shown));
        QVERIFY2(namesType == names, qPrintable(shown));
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
        const QString first = HistoryFixture::ListKey(p->Model, 0);
        QVERIFY(rows > 0);
        EndSnapshots(&w);
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT TO SCS_L_EVENT_AWAY")));
        w.btnSearch->click();
        const bool restored = Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT_AWAY TO SCS_L_EVENT"));
        QVERIFY(restored);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QVERIFY(!boxes.last().detail.isEmpty());
        QCOMPARE(p->Model->rowCount(), rows);
        QCOMPARE(HistoryFixture::ListKey(p->Model, 0), first);
        QCOMPARE(p->Count(), count);
        QVERIFY2(p->spStatus->text().startsWith(status), qPrintable(p->spStatus->text()));
        QVERIFY(p->spStatus->text() != KIT_T(T_SearchNoResultMsg));
        QVERIFY(w.actExport->isEnabled());

        EndSnapshots(&w);
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT TO SCS_L_EVENT_AWAY")));
        p->Header->setSortIndicator(colName, Qt::AscendingOrder);
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT_AWAY TO SCS_L_EVENT")));
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(HistoryFixture::ListKey(p->Model, 0), first);
        QCOMPARE(p->Header->sortIndicatorSection(), -1);
        QVERIFY(p->State.FSQLOrderStr.isEmpty());

        // A filter whose rows cannot be read: the rows and the status pane stay, and no
        // filter is in force.
        EndSnapshots(&w);
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT TO SCS_L_EVENT_AWAY")));
        p->ApplyFilter(colNo, 8);
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_EVENT_AWAY TO SCS_L_EVENT")));
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(p->Model->rowCount(), rows);
        QCOMPARE(HistoryFixture::ListKey(p->Model, 0), first);
        QVERIFY(!p->State.Filter.Active());
        QVERIFY2(p->spStatus->text().startsWith(status), qPrintable(p->spStatus->text()));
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
        const QString firstBefore = HistoryFixture::ListKey(p->Model, 0);

        QString why;
        QSqlDatabase locker = TestDb::openAdmin(QString(DM->DBInfo().DBName), QStringLiteral("tst_history_scale_locker"));
        QVERIFY2(locker.isOpen(), qPrintable(why));
        QVERIFY(ConsoleExec(QStringLiteral("SET SESSION lock_wait_timeout = 5")));
        QSqlQuery lock(locker);
        EndSnapshots(&w);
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
            firstMeanwhile = HistoryFixture::ListKey(p->Model, 0);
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
        QVERIFY(ConsoleExec(QStringLiteral("SET SESSION lock_wait_timeout = DEFAULT")));
        QVERIFY(unlocked);
        QVERIFY2(boxes.count() == 0, qPrintable(boxes.count() ? boxes.last().detail : QString()));
        QVERIFY(fired);
        // Meanwhile the grid holds the rows it had, from the same first row on; a block
        // asked for before the action (read ahead, or on towards the row that was
        // current) may have joined them, as late as a loaded machine brings it.
        QVERIFY2(rowsMeanwhile >= rowsBefore, qPrintable(QStringLiteral("%1 < %2").arg(rowsMeanwhile).arg(rowsBefore)));
        QCOMPARE(firstMeanwhile, firstBefore);

        const QString lc = QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96");
        const QStringList first = Rows(QStringLiteral("SELECT ") + kKey + QStringLiteral(" FROM SCS_L_EVENT E WHERE ")
                                       + kBusyWhere + lc + where + QStringLiteral(" ORDER BY ") + kKeyOrder
                                       + QStringLiteral(" LIMIT 100"));
        // A sort's removal reads on to the row that was current; the others one block.
        QVERIFY(action == QLatin1String("unsort") ? p->Model->FetchedRowsForTest() >= first.size()
                                                  : p->Model->FetchedRowsForTest() == first.size());
        QCOMPARE(HistoryFixture::ListKey(p->Model, 0), first.first());
        QCOMPARE(HistoryFixture::ListKey(p->Model, first.size() - 1), first.last());
        QCOMPARE(p->Count(), count);
        QCOMPARE(p->State.Filter.Active(), filtered >= 0);
        QVERIFY(p->spStatus->text().startsWith(QString::number(count) + KIT_T(T_SearchResultMsg)));
        if (filtered >= 0)
            QVERIFY(p->spStatus->text().endsWith(
                siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterStatus"))
                    .arg(p->Model->Columns().at(colNo).Caption, QStringLiteral("8"), QString::number(filtered))));
    }

    // The priority control history and the emergency run history read their rows
    // beside the window: while the server keeps the read waiting (another session
    // holds the table locked) this thread handles its events and the grid keeps the
    // rows it had; the new rows come in one step. A read on this thread would give up
    // on the lock instead (the error box) and see no timer until then.
    void priorityHistoryReadsBesideTheWindow_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("countSql"); // the rows of the whole day
        QTest::newRow("priority control history") << 0 << "SCS_L_PPCINTOPERATE"
            << "SELECT COUNT(*) FROM SCS_L_PPCINTOPERATE WHERE INT_CREDATE BETWEEN '2026-03-11 00:00:00' AND "
               "'2026-03-11 23:59:59'";
        QTest::newRow("emergency runs") << 1 << "SCS_M_APP_EMERGENCY"
            << "SELECT COUNT(*) FROM SCS_M_APP_EMERGENCY WHERE STATUS = 2 AND CREATE_DATE BETWEEN '2026-03-11 00:00:00' "
               "AND '2026-03-11 23:59:59.999999'";
    }
    void priorityHistoryReadsBesideTheWindow()
    {
        QFETCH(int, window);
        QFETCH(QString, table);
        QFETCH(QString, countSql);
        QVERIFY(GeneratePriorityDay());
        ScriptedMsgDlg boxes;
        const auto page = std::make_shared<TRecordingLoadPage>();
        SetMapFrameHost({[page](QWidget *, QWidget *, const QString &) -> std::shared_ptr<IMapBridge> { return page; }});
        const auto noPage = qScopeGuard([] { SetMapFrameHost({}); });
        std::unique_ptr<QWidget> w;
        QDateEdit *fromYmd = nullptr, *toYmd = nullptr;
        QTimeEdit *fromHms = nullptr, *toHms = nullptr;
        std::function<void()> search;
        std::function<bool()> ready = [] { return true; }; // the search may run again
        std::function<qint64()> rows;  // the rows the grid holds
        std::function<qint64()> found; // the rows the search found
        QLabel *status = nullptr;
        if (window == 0) {
            auto *f = new TPPCIntOperateHistoryForm;
            w.reset(f);
            fromYmd = f->edtFromYmd, fromHms = f->edtFromHms, toYmd = f->edtToYmd, toHms = f->edtToHms;
            search = [f] { f->actSearchExecute(); };
            THistoryPanel *p = f->findChild<THistoryPanel *>();
            rows = [p] { return qint64(p->Model->rowCount()); };
            found = [p] { return p->Count(); };
            status = f->spStatus;
        } else {
            auto *f = new TAppEmergencyHistoryForm(nullptr);
            f->setAttribute(Qt::WA_DeleteOnClose, false);
            w.reset(f);
            f->show();
            f->BrowserMessageReceived(QStringLiteral("loadEnd"), {});
            f->actSearchUpdate();
            fromYmd = f->edtFromYmd, fromHms = f->edtFromHms, toYmd = f->edtToYmd, toHms = f->edtToHms;
            search = [f] { f->actSearch->trigger(); };
            // The first run's routes are read aside; the page is loading meanwhile.
            ready = [f] {
                f->actSearchUpdate();
                return f->actSearch->isEnabled();
            };
            rows = [f] { return qint64(f->gtvAppEmergency->GridModel()->RecordCount()); };
            found = rows;
        }
        fromYmd->setDate(QDate(2026, 3, 11));
        fromHms->setTime(QTime(0, 0));
        toYmd->setDate(QDate(2026, 3, 11));
        toHms->setTime(QTime(0, 59, 59));
        w->show();
        search();
        const qint64 before = rows();
        QVERIFY(before > 0);
        QTRY_VERIFY_WITH_TIMEOUT(ready(), 30000);
        QString why;
        QSqlDatabase locker = TestDb::openAdmin(QString(DM->DBInfo().DBName), QStringLiteral("tst_history_scale_ppc_locker"));
        QVERIFY2(locker.isOpen(), qPrintable(why));
        QSqlQuery lock(locker);
        QVERIFY(ConsoleExec(QStringLiteral("SET SESSION lock_wait_timeout = 5")));
        EndSnapshots(w.get());
        QVERIFY2(lock.exec(QStringLiteral("LOCK TABLES %1 WRITE").arg(table)), qPrintable(lock.lastError().text()));
        qint64 meanwhile = -1;
        QTimer free;
        free.setSingleShot(true);
        connect(&free, &QTimer::timeout, this, [&] {
            meanwhile = rows();
            lock.exec(QStringLiteral("UNLOCK TABLES"));
        });
        free.start(0);
        toHms->setTime(QTime(23, 59, 59));
        search();
        const bool unlocked = lock.exec(QStringLiteral("UNLOCK TABLES"));
        QVERIFY(ConsoleExec(QStringLiteral("SET SESSION lock_wait_timeout = DEFAULT")));
        QVERIFY(unlocked);
        QCOMPARE(meanwhile, before);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(found(), Number(countSql));
        if (status)
            QCOMPARE(status->text(), QString::number(found()) + KIT_T(T_SearchResultMsg));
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
        EndSnapshots(&w);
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

    // The operator cancels the export in its progress window while the rows are read
    // (the list's session is kept busy until then, so its reads wait): the message
    // that nothing was written, no workbook and no part of one, and the grid as it was.
    void exportCancelledLeavesNoFile()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchBusyDay(w);
        const int rows = p->Model->rowCount();
        const QString file = FDir.filePath(QStringLiteral("cancelled.xlsx"));
        files.enqueue(file);
        QVERIFY(p->State.Snapshot);
        // The export reads the search's snapshot on the list's session: a job given
        // there first holds its reads back until the cancel button has been pressed.
        const auto held = std::make_shared<QSemaphore>();
        const auto free = qScopeGuard([held] { held->release(); });
        p->State.Snapshot->Give([held] { held->tryAcquire(1, 120000); });
        bool cancelled = false;
        // The cancel button, then the session freed (its own timer: it goes with this case).
        QTimer press;
        connect(&press, &QTimer::timeout, this, [&] {
            auto *progress = w.findChild<QProgressDialog *>(QStringLiteral("ExportProgress"));
            if (!progress || !progress->isVisible())
                return;
            press.stop();
            emit progress->canceled();
            cancelled = true;
            held->release();
        });
        press.start(10);
        w.actExport->trigger();
        press.stop();
        QVERIFY(cancelled);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, siText(QStringLiteral("TDM"), QStringLiteral("strExportCancelled")));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
        QCOMPARE(p->Model->rowCount(), rows);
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

    // "Save to File" of a search of several thousand rows, read in blocks from where
    // the last one ended (seven records to a second: blocks of 600 end inside one)
    // and written while the next ones are read: every row in the order of an
    // independent statement, the
    // progress told the records read by the thousand, then the rows written. Stopped
    // while the rows are read or written, or failing in its statement: no file, no
    // part of one, and a workbook at the target left as it was.
    void exportWritesWhileReading_data()
    {
        QTest::addColumn<int>("stopAtRead");    // the progress's call (records read) that says stop (0: none)
        QTest::addColumn<bool>("stopWriting");  // the first call of rows written says stop
        QTest::addColumn<bool>("badStatement");
        QTest::newRow("every row") << 0 << false << false;
        QTest::newRow("stopped while read") << 2 << false << false;
        QTest::newRow("stopped while written") << 0 << true << false;
        QTest::newRow("statement fails") << 0 << false << true;
    }
    void exportWritesWhileReading()
    {
        QFETCH(int, stopAtRead);
        QFETCH(bool, stopWriting);
        QFETCH(bool, badStatement);
        TfrmEventHistory w;
        THistoryPanel *p = SearchBusyDay(w);
        const QString lc = QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96");
        const QStringList expected =
            Rows(QStringLiteral("SELECT CONCAT('s:', DATE_FORMAT(E.EVENT_CREDATE, '%y-%m-%d, %H:%i:%s')), "
                                "CONCAT('n:', E.EVENT_NO) FROM SCS_L_EVENT E WHERE ")
                 + kBusyWhere + lc + QStringLiteral(" ORDER BY ") + kKeyOrder);
        QVERIFY(expected.size() > 2000); // several parts of a thousand records
        const QString file = FDir.filePath(QStringLiteral("whileread.xlsx"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("the older workbook");
        }
        QList<qint64> read, written;
        QSqlError error;
        QString writeError;
        bool stopped = false;
        THistoryList list = p->State.List(DM->DBInfo().DBType);
        QVERIFY(!list.SeekColumn.isEmpty()); // read in blocks from where the last one ended
        if (badStatement)
            list.Sql.replace(QStringLiteral("SCS_L_EVENT E"), QStringLiteral("SCS_L_NO_SUCH_TABLE E"));
        const bool ok = HistoryExportWorkbook(DM->Con(), DM->DBInfo().DBType, list, p->Model->Columns(), file,
                                              [&](qint64 n, bool writing) {
            (writing ? written : read) << n;
            if (writing)
                return !stopWriting;
            return read.size() != stopAtRead;
        }, &error, &writeError, &stopped, 600); // blocks ending inside a second
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
        QVERIFY2(writeError.isEmpty(), qPrintable(writeError));
        auto older = [&] {
            QFile old(file);
            return old.open(QIODevice::ReadOnly) && old.readAll() == QByteArray("the older workbook");
        };
        if (badStatement) {
            QVERIFY(!ok);
            QVERIFY(error.isValid());
            QVERIFY(older());
            return;
        }
        QVERIFY2(ok, qPrintable(error.text()));
        if (stopAtRead || stopWriting) {
            QVERIFY(stopped);
            QVERIFY(older());
            if (stopAtRead)
                QCOMPARE(read.size(), stopAtRead);
            if (stopWriting)
                QCOMPARE(written.size(), 1);
            return;
        }
        QVERIFY(!stopped);
        const qint64 total = expected.size();
        // Each part as read (a thousand records, the last one up to all), then once
        // more at the end; then the rows written,
        // before and after the workbook is packed.
        QList<qint64> byThousand;
        for (qint64 n = 1000; n < total; n += 1000)
            byThousand << n;
        byThousand << total << total;
        QCOMPARE(read, byThousand);
        QCOMPARE(written.mid(written.size() - 2), (QList<qint64>{total, total}));
        const QList<QStringList> sheet = CoreKit::ReadXlsxTyped(file);
        QCOMPARE(sheet.size(), expected.size() + 1);
        const QStringList captions{QStringLiteral("s:") + p->Model->Columns().at(colTime).Caption,
                                   QStringLiteral("s:") + p->Model->Columns().at(colNo).Caption};
        QCOMPARE(sheet.at(0).mid(0, 2), captions);
        for (int r = 0; r < expected.size(); ++r)
            QCOMPARE(sheet.at(r + 1).mid(0, 2).join(QLatin1Char('|')), expected.at(r));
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
        QVERIFY(HistoryFixture::ListKey(p->Model, 0) != HistoryFixture::ListKey(p->Model, 1));
        const int eleven = HistoryFixture::ListValue(p->Model, 0, colNo).toInt() == 11 ? 0 : 1;
        p->gtvList->setCurrentIndex(p->Model->index(eleven, 0));
        p->Header->setSortIndicator(colDesc, Qt::DescendingOrder); // 'b' first
        QCOMPARE(HistoryFixture::ListValue(p->Model, p->gtvList->currentIndex().row(), colNo).toInt(), 11);
        QCOMPARE(p->gtvList->currentIndex().row(), 1);
    }

    // The priority control log has no key: two controls of one intersection in one
    // second (a cycle change, then a direct control) are two rows, and the row the
    // operator left is found again after a sort.
    void priorityControlsOfOneSecondStayApart()
    {
        ScriptedMsgDlg boxes;
        QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_L_PPCINTOPERATE WHERE INT_CREDATE >= '2026-03-09' AND INT_CREDATE < '2026-03-10'")));
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_L_PPCINTOPERATE (INT_CREDATE, INT_PPCINT, INT_CNTLMODE, INT_CYCLE, INT_OFFSET) VALUES "
            "('2026-03-09 10:00:00', 7, 0, 120, 10), ('2026-03-09 10:00:00', 7, 1, 150, 10)")));
        TPPCIntOperateHistoryForm w;
        w.edtFromYmd->setDate(QDate(2026, 3, 9));
        w.edtFromHms->setTime(QTime(0, 0));
        w.edtToYmd->setDate(QDate(2026, 3, 9));
        w.edtToHms->setTime(QTime(23, 59, 59));
        w.show();
        w.actSearchExecute();
        THistoryPanel *p = w.findChild<THistoryPanel *>();
        QVERIFY(p);
        QTRY_COMPARE_WITH_TIMEOUT(p->Model->rowCount(), 2, 30000);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(HistoryFixture::ListKey(p->Model, 0) != HistoryFixture::ListKey(p->Model, 1));
        const int cycle = 3;
        QCOMPARE(p->Model->Columns().value(cycle).Name, QStringLiteral("INT_CYCLE"));
        const int of120 = HistoryFixture::ListValue(p->Model, 0, cycle).toInt() == 120 ? 0 : 1;
        p->gtvList->setCurrentIndex(p->Model->index(of120, 0));
        p->Header->setSortIndicator(cycle, Qt::DescendingOrder); // 150 first
        QTRY_COMPARE_WITH_TIMEOUT(HistoryFixture::ListValue(p->Model, 0, cycle).toInt(), 150, 30000);
        QCOMPARE(HistoryFixture::ListValue(p->Model, p->gtvList->currentIndex().row(), cycle).toInt(), 120);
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
            if (HistoryFixture::ListKey(p->Model, r) == last)
                row = r;
        QVERIFY(row >= 0);
        p->gtvList->setCurrentIndex(p->Model->index(row, 0));
        p->Header->setSortIndicator(colName, Qt::DescendingOrder);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(p->gtvList->currentIndex().row(), int(byName.size()) - 1);
        QCOMPARE(HistoryFixture::ListKey(p->Model, p->gtvList->currentIndex().row()), last);
    }

    // The operator scrolling the grid to its end: the grid holds every row counted
    // from the search on (a scroll inserts none), each block comes in as soon as its
    // worker has read it, and block after block the grid holds the independent SQL's
    // rows in its order.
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
        QCOMPARE(p->Model->rowCount(), 3000);
        QVERIFY(!p->Model->canFetchMore({}));
        QSignalSpy inserted(p->Model, &QAbstractItemModel::rowsInserted);
        for (int row = 100; row < expected.size(); row += 100) {
            p->gtvList->scrollTo(p->Model->index(row + 99, 0), QAbstractItemView::PositionAtBottom);
            QCOMPARE(HistoryFixture::ListKey(p->Model, row + 99), expected.at(row + 99));
            QCOMPARE(HistoryFixture::ListKey(p->Model, row), expected.at(row));
        }
        // The last full block promises nothing more.
        p->gtvList->scrollToBottom();
        QCoreApplication::processEvents();
        QCOMPARE(p->Model->rowCount(), 3000);
        QCOMPARE(inserted.count(), 0);
        const QStringList keys = GridKeys(p);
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
        QCOMPARE(p->Model->FetchedRowsForTest(), 100);
        QCOMPARE(p->Model->rowCount(), 3000);
        p->edtToHms->setTime(QTime(0, 45, 0));
        w.btnSearch->click();
        const QStringList expected =
            Rows(QStringLiteral("SELECT ") + kKey
                 + QStringLiteral(" FROM SCS_L_EVENT E WHERE E.EVENT_CREDATE BETWEEN '2026-03-10 00:00:00' AND "
                                  "'2026-03-10 00:45:00' AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ORDER BY ")
                 + kKeyOrder);
        QVERIFY(expected.size() > 1000 && expected.size() < 3000);
        FetchAll(p);
        const QStringList keys = GridKeys(p);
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
        QCOMPARE(p->Model->FetchedRowsForTest(), 100);
        w.btnSearch->click(); // the list's statement now kept by its worker
        // Every session of the database but the data module's and the test's own.
        const QStringList workers
            = Rows(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                                  "AND ID NOT IN (CONNECTION_ID(), %1)")
                       .arg(ConsoleSessionId()));
        QVERIFY(!workers.isEmpty());
        for (const QString &id : workers)
            Exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 0);
        FetchAll(p);
        const QStringList keys = GridKeys(p);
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

    // One statement read again on the same worker connection (its prepared statement
    // kept) by a grid whose columns stand in another order, or are fewer, gives each
    // column its own field: where the fields stand is never taken from the read before.
    void keptStatementReadWithOtherColumns()
    {
        THistoryList list;
        list.Sql = QStringLiteral(" SELECT E.EVENT_NO AS A_NO, E.EVENT_CODE AS A_CODE, ") + kKey
            + QStringLiteral(" AS KEYVALUE FROM SCS_L_EVENT E WHERE ") + kBusyWhere
            + QStringLiteral(" AND E.EVENT_KIND = 2 ");
        list.Order = QStringLiteral(" ORDER BY ") + kKeyOrder;
        list.Logical = list.Sql + list.Order;
        const auto columns = [](const QStringList &names) {
            QList<THistoryColumn> out;
            for (const QString &n : names) {
                THistoryColumn c;
                c.Name = n;
                out << c;
            }
            return out;
        };
        const QList<QList<THistoryColumn>> orders{
            columns({QStringLiteral("A_NO"), QStringLiteral("A_CODE"), QStringLiteral("KEYVALUE")}),
            columns({QStringLiteral("KEYVALUE"), QStringLiteral("A_CODE"), QStringLiteral("A_NO")}),
            columns({QStringLiteral("A_CODE"), QStringLiteral("KEYVALUE")}),
        };
        QList<QStringList> read;
        QSqlError e;
        const bool ok = HistoryRunAside(DM->ConnectionFactory(), [&](QSqlDatabase &db, QSqlError *error) {
            for (const QList<THistoryColumn> &c : orders) {
                THistoryListModel::TFirstBlock block;
                if (!THistoryListModel::ReadFirstBlock(db, dtMariaDB, list, c, &block, error))
                    return false;
                QStringList rows;
                for (const QVector<QVariant> &r : std::as_const(block.Rows)) {
                    QStringList f;
                    for (const QVariant &v : r)
                        f << v.toString();
                    rows << f.join(QLatin1Char('|'));
                }
                read << rows;
            }
            return true;
        }, &e);
        QVERIFY2(ok, qPrintable(e.text()));
        QCOMPARE(read.size(), 3);
        const QString tail = QStringLiteral(" FROM SCS_L_EVENT E WHERE ") + kBusyWhere
            + QStringLiteral(" AND E.EVENT_KIND = 2 ORDER BY ") + kKeyOrder + QStringLiteral(" LIMIT 100");
        const QStringList first = Rows(QStringLiteral("SELECT E.EVENT_NO, E.EVENT_CODE, ") + kKey + tail);
        QCOMPARE(first.size(), 100);
        QCOMPARE(read.at(0), first);
        QCOMPARE(read.at(1), Rows(QStringLiteral("SELECT ") + kKey + QStringLiteral(", E.EVENT_CODE, E.EVENT_NO") + tail));
        QCOMPARE(read.at(2), Rows(QStringLiteral("SELECT E.EVENT_CODE, ") + kKey + tail));
    }

    // The smaller rules: the detector tab asks for an intersection; Up and Down on the
    // traffic history's group type name the group; a language switch keeps the rows of
    // both group histories and says the status pane in the new language.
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
            QTest::keyClick(p->edtSrchValue, Qt::Key_Down);
            QCOMPARE(p->edtSrchValue->text(), QStringLiteral("1"));
            QCOMPARE(p->lblSearchName->text(), GetSaName(1));
            QVERIFY(GetSaName(1) != GetLcName(1));
        }
        // Both group histories: the operation log and the merge log.
        for (int merge = 0; merge < 2; ++merge) {
            boxes.clear();
            std::unique_ptr<QWidget> g;
            THistoryPanel *p = nullptr;
            if (merge) {
                auto *w = new TfrmSA_HS_Join;
                g.reset(w);
                w->show();
                w->SetSA_ID(2);
                p = w->Panel();
            } else {
                auto *w = new TfrmSA_HS_Sgnl;
                g.reset(w);
                w->show();
                w->SetSA_ID(2);
                p = w->Panel();
            }
            QAbstractButton *search = g->findChild<QAbstractButton *>(QStringLiteral("btnSearch"));
            QVERIFY(search);
            p->edtFromYmd->setDate(kDay.addDays(-1));
            p->edtToYmd->setDate(kDay);
            search->click();
            const int rows = p->Model->rowCount();
            QVERIFY(rows > 0);
            const qint64 count = p->Count();
            QCOMPARE(p->spStatus->text(), QString::number(count) + QStringLiteral("개의 행이 검색되었습니다."));
            struct TKoreanAgain
            {
                ~TKoreanAgain() { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); }
            } again;
            TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
            QCOMPARE(p->Model->rowCount(), rows);
            QVERIFY(p->HasRows());
            QCOMPARE(p->spStatus->text(), QString::number(count) + QStringLiteral(" records found."));
            QCOMPARE(boxes.count(), 0);
            // A search that found nothing says so in the new language.
            p->edtFromYmd->setDate(QDate(2020, 1, 1));
            p->edtToYmd->setDate(QDate(2020, 1, 1));
            search->click();
            QCOMPARE(p->spStatus->text(), QStringLiteral("No result."));
            TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
            QCOMPARE(p->spStatus->text(), QStringLiteral("검색결과가 없습니다."));
        }
    }

    // Enter in a window's number edit applies the typed number and searches it (the
    // rows of an independent count over the fixture's days); the focus stays in the edit.
    void enterInNumberEditSearches_data()
    {
        QTest::addColumn<int>("window"); // of FrameWindow
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("count");
        const QString days = QStringLiteral(" BETWEEN '2026-03-13 00:00:00' AND '2026-03-14 23:59:59'");
        QTest::newRow("group signal log") << 6 << "2"
                                          << "SELECT COUNT(*) FROM SCS_L_SAOPERATE WHERE SA_NO = 2 AND SA_CREDATE" + days;
        QTest::newRow("group merge log") << 7 << "2" << "SELECT COUNT(*) FROM SCS_L_SAMERGE WHERE SA_NO = 2 AND SA_CREDATE" + days;
        QTest::newRow("signal history") << 8 << "2"
                                        << "SELECT COUNT(*) FROM SCS_L_INTOPERATERST WHERE INT_LCNO = 2 AND INT_CREDATE" + days;
        QTest::newRow("traffic history") << 9 << "2"
                                         << "SELECT COUNT(*) FROM SCS_L_INTTRAFFIC WHERE INT_LCNO = 2 AND INT_DIR1 IN (1, 2, 3, 4) "
                                            "AND INT_CREDATE" + days;
        QTest::newRow("detector history") << 10 << "30"
                                          << "SELECT COUNT(*) FROM SCS_L_TFDT WHERE INT_LCNO = 30 AND TFDT_CREDATE" + days;
    }
    void enterInNumberEditSearches()
    {
        QFETCH(int, window);
        QFETCH(QString, number);
        QFETCH(QString, count);
        ScriptedMsgDlg boxes;
        TPanelWindow pw = FrameWindow(window);
        QVERIFY(QTest::qWaitForWindowExposed(pw.Window.get()));
        THistoryPanel *p = pw.Panel;
        p->edtSrchValue->clear();
        p->edtSrchValue->setFocus();
        QTest::keyClicks(p->edtSrchValue, number);
        QTest::keyClick(p->edtSrchValue, Qt::Key_Return);
        QVERIFY2(boxes.count() == 0, qPrintable(boxes.count() ? boxes.last().text : QString()));
        QVERIFY(p->State.Searched());
        QVERIFY(p->HasRows());
        QCOMPARE(p->Count(), Number(count));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(p->edtSrchValue));
    }

    // Ctrl+Enter in the number edit opens the picker of the search type's kind (closed
    // here at once) and searches nothing, in every window of the frame.
    void ctrlEnterOpensPicker_data()
    {
        QTest::addColumn<int>("window"); // of FrameWindow
        QTest::addColumn<int>("type");   // the search type chosen (-1: the window's own)
        QTest::addColumn<QString>("picker");
        QTest::newRow("detector tab, one intersection") << 2 << 0 << QStringLiteral("TfrmTCDV_S");
        QTest::newRow("group tab, one group") << 1 << 0 << QStringLiteral("TfrmSA_S");
        QTest::newRow("intersection tab, a group's intersections") << 0 << 2 << QStringLiteral("TfrmSA_S");
        QTest::newRow("daily event counts") << 5 << -1 << QStringLiteral("TfrmTCDV_S");
        QTest::newRow("group signal log") << 6 << -1 << QStringLiteral("TfrmSA_S");
        QTest::newRow("group merge log") << 7 << -1 << QStringLiteral("TfrmSA_S");
        QTest::newRow("signal history") << 8 << -1 << QStringLiteral("TfrmTCDV_S");
        QTest::newRow("traffic history, one intersection") << 9 << 0 << QStringLiteral("TfrmTCDV_S");
        QTest::newRow("traffic history, a group's intersections") << 9 << 1 << QStringLiteral("TfrmSA_S");
        QTest::newRow("detector history") << 10 << -1 << QStringLiteral("TfrmTCDV_S");
        // The windows that carry the frame's number edit beside their own search, and
        // the operation report's district edit.
        QTest::newRow("detector status") << 11 << -1 << QStringLiteral("TfrmTCDV_S");
        QTest::newRow("intersection traffic statistics") << 12 << -1 << QStringLiteral("TfrmTCDV_S");
        QTest::newRow("detector traffic statistics") << 13 << -1 << QStringLiteral("TfrmTCDV_S");
        QTest::newRow("operation information report, district") << 14 << -1 << QStringLiteral("TFormSimpleEditDlg");
    }
    void ctrlEnterOpensPicker()
    {
        QFETCH(int, window);
        QFETCH(int, type);
        QFETCH(QString, picker);
        ScriptedMsgDlg boxes;
        std::unique_ptr<QWidget> w;
        QLineEdit *edit = nullptr;
        if (window < kFrameWindows) {
            TPanelWindow pw = FrameWindow(window);
            w = std::move(pw.Window);
            edit = pw.Panel->edtSrchValue;
            if (type >= 0)
                pw.Panel->cbxSearchType->setCurrentIndex(type);
        } else if (window == 11) {
            auto *f = new TfrmTFDT_NOW;
            w.reset(f);
            edit = f->edtSrchValue;
        } else if (window == 12 || window == 13) {
            TStatsWindow *f = window == 12 ? static_cast<TStatsWindow *>(new TfrmTCDV_TR_Stt)
                                           : static_cast<TStatsWindow *>(new TfrmTFDT_HS_Stt);
            w.reset(f);
            edit = f->edtSrchValue;
        } else {
            auto *f = new TFormTcdvOperateInfoReport;
            w.reset(f);
            edit = f->bedPolice;
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Nothing searches: neither a panel of the frame nor the window's search.
        QList<std::shared_ptr<QSignalSpy>> searches;
        for (THistoryPanel *p : w->findChildren<THistoryPanel *>())
            searches << std::make_shared<QSignalSpy>(p, &THistoryPanel::Searched);
        if (auto *a = w->findChild<QAction *>(QStringLiteral("actSearch")))
            searches << std::make_shared<QSignalSpy>(a, &QAction::triggered);
        QVERIFY(!searches.isEmpty());
        QString opened;
        // The picker is closed as soon as it is shown, however long it takes to come
        // (its own timer: it goes with this case).
        QTimer close;
        connect(&close, &QTimer::timeout, this, [&] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                close.stop();
                opened = QString::fromLatin1(m->metaObject()->className());
                m->close();
            }
        });
        close.start(20);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 30000);
        close.stop();
        QCOMPARE(opened, picker);
        QCOMPARE(boxes.count(), 0);
        for (const auto &spy : std::as_const(searches))
            QCOMPARE(spy->count(), 0);
        // The event history searches nothing when it opens: its tab has no search yet.
        if (auto *events = qobject_cast<TfrmEventHistory *>(w.get()))
            for (THistoryPanel *p : events->findChildren<THistoryPanel *>())
                QVERIFY(!p->State.Searched());
    }

    // A grid that holds its rows exports them on a worker: the OBE trajectory's day
    // of positions is written while the window goes on serving its events (its
    // timer keeps firing, the workbook log names a worker; asked again meanwhile, no
    // second export starts), and the workbook read back holds the grid as shown. Cancelled in its progress window, it leaves no
    // file and an older workbook at the target as it was, and says that nothing was
    // written; a write that fails shows the reason and leaves nothing either, and so
    // does a grid whose rows change while they are taken for the workbook.
    void gridExportBesideTheWindow_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("positions");
        QTest::addColumn<QString>("target");  // in the test's folder
        QTest::addColumn<QString>("before");  // at the target before: "", "workbook" or "folder"; "file": its folder is a file
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("change");     // a row of the grid removed while the rows are taken
        QTest::addColumn<QString>("outcome"); // the workbook log's word; empty: nothing was written
        QTest::newRow("a day written") << "OBE0900" << 86400 << "day.xlsx" << "" << false << false << "written";
        QTest::newRow("a day cancelled") << "OBE0900" << 86400 << "cancelled-day.xlsx" << "" << true << false << "stopped";
        QTest::newRow("a day cancelled over an older workbook")
            << "OBE0900" << 86400 << "older.xlsx" << "workbook" << true << false << "stopped";
        QTest::newRow("a day whose rows change while taken")
            << "OBE0900" << 86400 << "changed.xlsx" << "workbook" << false << true << "";
        QTest::newRow("folder missing") << "OBE0901" << 2000 << "missing/run.xlsx" << "" << false << false << "not written";
        QTest::newRow("folder is a file")
            << "OBE0901" << 2000 << "plain.txt/run.xlsx" << "file" << false << false << "not written";
        QTest::newRow("target is a folder")
            << "OBE0901" << 2000 << "taken.xlsx" << "folder" << false << false << "not written";
    }
    void gridExportBesideTheWindow()
    {
        QFETCH(QString, unit);
        QFETCH(int, positions);
        QFETCH(QString, target);
        QFETCH(QString, before);
        QFETCH(bool, cancel);
        QFETCH(bool, change);
        QFETCH(QString, outcome);
        QVERIFY(GenerateUnitPositions());
        const QString file = FDir.filePath(target);
        const QByteArray older("an older workbook");
        if (before == QLatin1String("workbook")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(older);
        } else if (before == QLatin1String("folder")) {
            QVERIFY(QDir(FDir.path()).mkpath(target));
        } else if (before == QLatin1String("file")) {
            QFile f(QFileInfo(file).path());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        ScriptedMsgDlg boxes; // the offer to open the workbook is declined
        ScriptedFileDialog files;
        const auto page = std::make_shared<TRecordingLoadPage>();
        SetMapFrameHost({[page](QWidget *, QWidget *, const QString &) -> std::shared_ptr<IMapBridge> { return page; }});
        const auto noPage = qScopeGuard([] { SetMapFrameHost({}); });
        TLinkLocationHistoryForm w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.edtSearchValue->setText(unit);
        const QDate day = unit == QLatin1String("OBE0900") ? QDate(2026, 3, 20) : QDate(2026, 3, 21);
        w.edtFromYmd->setDate(day);
        w.edtFromHms->setTime(QTime(0, 0));
        w.edtToYmd->setDate(day);
        w.edtToHms->setTime(QTime(23, 59, 59));
        w.show();
        w.actSearchExecute();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.gtvGrid->GridModel()->RecordCount(), positions);

        WorkbookLog::Start();
        WorkbookLog::Take();
        const auto restoreLog = qScopeGuard([] { WorkbookLog::Stop(); });
        // The window's own timer: whether it fires while the export's progress window
        // stands (shown or still waiting to show), that is while the workbook is
        // written, and the export's Cancel pressed there when asked for.
        int firedWhileWriting = 0;
        bool targetAtFirst = false;
        bool pressed = false;
        bool removed = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *progress = w.findChild<QProgressDialog *>();
            if (!progress) {
                // The export has begun and its write not yet: the rows are being taken.
                if (change && !removed && files.requests().size() == 1) {
                    removed = true;
                    w.gtvGrid->GridModel()->RemoveRecord(0);
                }
                return;
            }
            if (++firedWhileWriting == 1) {
                targetAtFirst = QFile::exists(file);
                // The operator asks again meanwhile: no second export, not even its dialog.
                w.actExport->trigger();
            }
            if (cancel && !pressed) {
                pressed = true;
                emit progress->canceled();
            }
        });
        watch.start(5);
        files.enqueue(file);
        w.actExport->trigger();
        watch.stop();

        const QStringList lines =
            WorkbookLog::Take().filter(QRegularExpression(QStringLiteral("\\t(written|stopped|not written) ")));
        QCOMPARE(lines.size(), outcome.isEmpty() ? 0 : 1);
        if (!outcome.isEmpty())
            QVERIFY2(lines.first().startsWith(QStringLiteral("worker\t") + outcome + QLatin1Char(' ')),
                     qPrintable(lines.first()));
        QCOMPARE(pressed, cancel);
        QCOMPARE(removed, change);
        QCOMPARE(files.requests().size(), 1);
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
        if (outcome == QLatin1String("written")) {
            QVERIFY(firedWhileWriting > 0);
            QVERIFY(!targetAtFirst); // the window served its events before the workbook was in place
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().text, QStringLiteral("파일을 여시겠습니까?"));
            const QList<QStringList> sheet = CoreKit::ReadXlsxTyped(file);
            QCOMPARE(sheet.size(), positions + 1);
            const QString differs = SheetDiffersFromGrid(sheet, w.gtvGrid);
            QVERIFY2(differs.isEmpty(), qPrintable(differs));
            return;
        }
        QCOMPARE(boxes.count(), 1);
        if (cancel) {
            QCOMPARE(boxes.last().kind, mkInformation);
            QCOMPARE(boxes.last().text, QStringLiteral("파일 저장을 취소했습니다. 파일을 만들지 않았습니다."));
        } else {
            QCOMPARE(boxes.last().kind, mkError);
            QCOMPARE(boxes.last().text, QStringLiteral("저장중 문제가 발생했습니다."));
            if (change)
                QCOMPARE(boxes.last().detail,
                         QStringLiteral("표의 행이 읽는 중에 바뀌어 파일을 만들지 않았습니다. 다시 저장하십시오."));
            else
                QVERIFY(!boxes.last().detail.isEmpty());
        }
        if (before == QLatin1String("workbook")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), older);
        } else if (before == QLatin1String("folder")) {
            QVERIFY(QFileInfo(file).isDir());
            QVERIFY(QDir(file).isEmpty());
        } else {
            QVERIFY(!QFileInfo::exists(file));
        }
        // The grid stays as it was.
        QCOMPARE(w.gtvGrid->GridModel()->RecordCount(), change ? positions - 1 : positions);
    }
};

QTEST_MAIN(TestHistoryScale)
#include "tst_history_scale.moc"
