// Every writer of an operator's table against another console, taken from the
// statement check's own list (tests/layering/check_writers.py --list, run over the
// source tree when the test runs): each writer of the list has a driver here, keyed
// by "path::function", that opens the window whose save runs it as the operator
// opens it, edits one of the rows it writes and saves. Between the read and the
// save another console, on a connection of its own, changes that row, deletes it,
// renumbers it or inserts a row beside it. The save either asks once, naming what
// happened there, and Yes leaves the row as this window shows it (once, at the key
// it stands under now) while No leaves the other console's rows as it left them; or
// it asks nothing and nothing of the other console's is lost. Each result is read
// on a connection of the test's own. A writer of the list without a driver fails by
// name; one not driven yet is named with the reason in NoDriverYet, one whose
// files are still to be bound and that loses a row today in NotYetBound.
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "ConsoleUnderTest.h"
#include "EditorFixture.h"
#include "TestDb.h"
#include "TwoConsoles.h"
#include "core/frames/untBaseGrid.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/WindowRegistry.h"

using namespace TwoConsoles;

namespace {

const char *const kDb = "tst_writers_listed";
constexpr int kGroup = 2;
constexpr int kLc = 41;
constexpr int kLoadMs = 60000;

// How the window a writer serves reads, which row is edited and how it is saved,
// and the rows the writer writes.
struct TDriver
{
    QString Window; // the window's class, opened through the registry's opener
    QString Table; // the table of the rows the writer writes
    QStringList Key; // its key columns, in the order of the grid's key parts
    QString Edit; // the column this console edits (the grid edited is the one showing it)
    QString There; // the column the other console changes
    QString Save = QStringLiteral("actSave"); // the window's save action
    QString Seed; // statements run before the window reads (else TwoConsoles::Seeds of the window)
    QVariantList NewKeys; // the last key parts the other console takes first (else numbers beside the row's)
    QVariant Row; // the grid row edited, by the last part of its key (else the first row read)
    // Rows the save writes as a consequence of the row edited (else the row itself): a
    // query of the key of one of them, its "?" bound to the last part of the row's key.
    QString Rows;
    // The stored column the edited cell is written to, when the cell is no column of the
    // table (a cell a stored row of its own, a bit of a byte), else the cell's own.
    QString Stored;
    // The cell is one bit of that column (a byte shown as a cell a bit): the row as this
    // window shows it has the byte other than as read, the one bit edited.
    bool Bit = false;
    // The window shows a row at every key, stored or not (each intersection's car timer,
    // each intersection on each page of forced plans, each index of a plan's offsets, the
    // startup variables of the intersection shown): a stored row moved there to
    // another key is gone from this row and added to a row of its own, so it is asked
    // about as deleted, and Yes stores it again here beside the one moved.
    bool EveryKeyShown = false;
};

// The drivers, by the writers they run: the writers of one save share the driver of
// that save.
const QHash<QString, TDriver> &Drivers()
{
    static const TDriver device{"TAppDeviceForm", "SCS_M_APP_DEVICE", {"IMEI_NO"}, "DEVICE_NAME", "DEVICE_NAME"};
    static const TDriver user{"TfrmUSER_E", "SCS_M_USER", {"USER_ID"}, "USER_NAME", "USER_TEL"};
    static const TDriver entries{
        "TfrmPPCBoard", "SCS_M_INTPPC", {"INT_LCNO", "PPC_MANAGER", "PPC_NUMBER"}, "PPCN_COMMENTS", "PPCN_COMMENTS"};
    static const TDriver managers{"TfrmPPCBoard",
                                  "SCS_M_INTPPCMANAGER",
                                  {"PPC_MANAGER"},
                                  "PPCM_COMMENTS",
                                  "PPC_TYPE",
                                  QStringLiteral("actSaveManager"),
                                  Seeds().value(QStringLiteral("TfrmPPCBoard@gtvPPCManager"))};
    static const TDriver obe{"TOBEForm", "SCS_M_OBE", {"OBE_ID"}, "COMPANY_NAME", "PLATE_NO"};
    static const TDriver merge{
        "TfrmSA_E_Merge", "SCS_M_SAMERGE", {"SA_NO", "SA_LINKINDEX"}, "SA_LINKOFFSETIN", "SA_LINKMGCYCLE"};
    static const TDriver group{"TfrmSA_E_Master", "SCS_M_SAOPERATE", {"SA_NO"}, "SA_NAME", "SA_MINOPERATECYCLE"};
    static const TDriver reserve{
        "TFormTcdvReservePlan", "SCS_M_INTFPLAN", {"INT_LCNO", "INT_FPLANINDEX"}, "INT_CNTLSTARTMIN", "INT_CNTLENDMIN"};
    static const TDriver detectors{
        "TFormTfdtMaster", "SCS_M_TFDTOPERATE", {"INT_LCNO", "TFDT_NO"}, "TFDT_LANE", "TFDT_POSITION"};
    static const TDriver spill{"TFormSpillbackParameter",
                               "SCS_M_INTSPILLBACK2",
                               {"INT_LCNO", "INT_SPILLBACKINDEX"},
                               "MAIN_PHASE",
                               "SUB_PHASE"};
    static const TDriver vms{
        "TfrmVMSMsgPlan", "SCS_M_VMSMESSAGE", {"INT_LCNO", "MSG_INDEX"}, "MSG_MESSAGE", "MSG_DISPTIME"};
    static const TDriver queues{
        "TfrmTCDV_E_Algorithm", "SCS_M_INTLINKQUEUE", {"INT_LCNO", "INT_DIRINDEX"}, "INT_DOCSPD1", "INT_THDOC"};
    static const QHash<QString, TDriver> drivers{
        {"src/network/AppRegisters.cpp::SaveDeviceRow", device},
        {"src/core/login/untUSER_E.cpp::TfrmUSER_E::SaveRow", user},
        {"src/network/PpcBoard.cpp::SaveEntryRow", entries},
        {"src/network/PpcBoard.cpp::SaveManagerRow", managers},
        // (the registers of priority control share one row save)
        {"src/network/PriorityRegisters.cpp::UpdateSql", obe},
        {"src/network/PriorityRegisters.cpp::DeleteSql", obe},
        {"src/network/PriorityRegisters.cpp::InsertSql", obe},
        {"src/plans/GroupStore.cpp::SaveMergeRow", merge},
        {"src/plans/GroupStore.cpp::SaveMasterRow", group},
        {"src/plans/ReservePlanUnit.cpp::SaveReservePlanRow", reserve},
        {"src/intersection/TfdtMaster.cpp::SaveRow", detectors},
        {"src/intersection/SpillBack.cpp::SaveRow", spill},
        {"src/intersection/untVMSMsgPlan.cpp::SaveVmsRow", vms},
        {"src/intersection/AlgorithmRules.cpp::SaveGridRow", queues},
        {"src/intersection/FlashMap.cpp::SaveRow",
         {"TfrmTCDV_E_FlashMap", "SCS_M_INTFLSMAP", {"INT_LCNO"}, "INT_FLASHTIME", "INT_VEH1"}},
        // (a firmware's number is its kind, maker and module: module 9 of the same maker)
        {"src/intersection/FirmwareRegister.cpp::SaveRow",
         {"TfrmFirmwareInfo",
          "SCS_M_FIRMWARE",
          {"FW_ID"},
          "FW_VER_MINOR",
          "FW_VER_REV",
          QStringLiteral("actSave"),
          {},
          {10109, 10108}}},
        {"src/intersection/TcdvMaster.cpp::SaveRow",
         {"TfrmTCDV_E_Master", "SCS_M_INTLC", {"INT_LCNO"}, "INT_NAME", "INT_COMMENTS"}},
        // (a main intersection's type written to its virtual intersections by the master's save)
        {"src/intersection/TcdvMaster.cpp::PropagateLcType",
         {"TfrmTCDV_E_Master",
          "SCS_M_INTLC",
          {"INT_LCNO"},
          "INT_LCTYPE",
          "INT_NAME",
          QStringLiteral("actSave"),
          QStringLiteral(
              "DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (901, 902, 903, 904); DROP TEMPORARY TABLE IF EXISTS "
              "LIKE_LC; CREATE TEMPORARY TABLE LIKE_LC AS SELECT * FROM SCS_M_INTLC WHERE INT_LCNO = 41; UPDATE "
              "LIKE_LC "
              "SET INT_LCNO = 901, MAIN_LCNO = 0, INT_NAME = 'main', INT_LCTYPE = 1; INSERT INTO SCS_M_INTLC SELECT * "
              "FROM LIKE_LC; UPDATE LIKE_LC SET INT_LCNO = 902, MAIN_LCNO = 901, INT_NAME = 'virtual'; INSERT INTO "
              "SCS_M_INTLC SELECT * FROM LIKE_LC; DROP TEMPORARY TABLE LIKE_LC"),
          {903, 904},
          901,
          QStringLiteral("SELECT INT_LCNO FROM SCS_M_INTLC WHERE MAIN_LCNO = ? ORDER BY INT_LCNO")}},
        // (a timer is an intersection's: a cell is a bit of a display's byte, and a timer
        // moved there to another intersection is gone from this one's)
        {"src/intersection/CarTimer.cpp::SaveRow",
         {.Window = "TfrmCarTimer",
          .Table = "SCS_M_CARTIMER",
          .Key = {"INT_LCNO"},
          .Edit = "NN_1",
          .There = "EE",
          .Row = 11,
          .Stored = "NN",
          .Bit = true,
          .EveryKeyShown = true}},
        // (a page of forced plans shows each intersection, a plan stored or not: the grid
        // the window shows first is of the third plan)
        {"src/plans/ForceTodUnit.cpp::SaveForcePlanRow",
         {.Window = "TFormTcdvForceTod",
          .Table = "SCS_M_INTFORCETOD",
          .Key = {"INT_LCNO", "INT_FORCEPLAN"},
          .Edit = "INT_OFFSET",
          .There = "INT_STARTHOUR",
          .Seed = QStringLiteral(
              "DELETE FROM SCS_M_INTFORCETOD; INSERT INTO SCS_M_INTFORCETOD (INT_LCNO, INT_FORCEPLAN, INT_MON, "
              "INT_STARTHOUR, INT_STARTMIN, INT_ENDHOUR, INT_ENDMIN, INT_OFFSET, INT_REGFLAG) VALUES (11, 3, 1, 7, 0, "
              "9, 0, 10, 1), (12, 3, 1, 17, 0, 19, 0, 20, 1)"),
          .EveryKeyShown = true}},
        // (a cell of the offsets is a stored row of its own: an intersection's offset of
        // the plan shown at one index, a cell at each index stored or not)
        {"src/plans/OffsetInfoUnit.cpp::SaveOffsetSql",
         {.Window = "TFormTcdvOffsetInfo",
          .Table = "SCS_M_INTTPLAN",
          .Key = {"INT_LCNO", "INT_TPLAN", "INT_TPLANINDEX"},
          .Edit = "gtvGridPhase1",
          .There = "INT_OFFSET",
          .Seed = QStringLiteral(
              "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 11; DROP TEMPORARY TABLE IF EXISTS LIKE_PLAN; CREATE "
              "TEMPORARY TABLE LIKE_PLAN AS SELECT * FROM SCS_M_INTTPLAN WHERE INT_LCNO = 12; UPDATE LIKE_PLAN SET "
              "INT_LCNO = 11, INT_OFFSET = INT_OFFSET + 1; INSERT INTO SCS_M_INTTPLAN SELECT * FROM LIKE_PLAN; DROP "
              "TEMPORARY TABLE LIKE_PLAN"),
          .Rows = QStringLiteral("SELECT INT_LCNO, INT_TPLAN, INT_TPLANINDEX FROM SCS_M_INTTPLAN WHERE INT_LCNO = 11 "
                                 "AND INT_TPLAN = ? AND INT_TPLANINDEX = 1"),
          .Stored = "INT_OFFSET",
          .EveryKeyShown = true}},
        // (a row of the startup variables is one column of the intersection's one stored row)
        {"src/intersection/StartupVariables.cpp::SaveValue",
         {.Window = "TfrmTCDV_E_SignalManagerVariable",
          .Table = "SCS_M_INTSTARTUP",
          .Key = {"INT_LCNO"},
          .Edit = "VALUE",
          .There = "INT_LMTLOS",
          .Seed = QStringLiteral(
              "DELETE FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 41; DROP TEMPORARY TABLE IF EXISTS LIKE_STARTUP; CREATE "
              "TEMPORARY TABLE LIKE_STARTUP AS SELECT * FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 12; UPDATE LIKE_STARTUP "
              "SET INT_LCNO = 41; INSERT INTO SCS_M_INTSTARTUP SELECT * FROM LIKE_STARTUP; DROP TEMPORARY TABLE "
              "LIKE_STARTUP"),
          .Row = QStringLiteral("INT_GAPTIME"),
          .Rows = QStringLiteral("SELECT INT_LCNO FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 41 AND ? IS NOT NULL"),
          .Stored = "INT_GAPTIME",
          .EveryKeyShown = true}},
        // (the merge window's one save writes the join variables beside the merge rows)
        {"src/plans/GroupStore.cpp::SaveJoinVariables", merge},
    };
    return drivers;
}

// Writers of the list without a driver yet, each with what it would take.
const QHash<QString, QString> &NoDriverYet()
{
    static const QString cells = QStringLiteral(
        "a grid row of the window is no stored row: its cells are columns of stored rows of their own, which this "
        "table's driver, one row edited by a cell named as stored, does not reach yet");
    static const QString tod = QStringLiteral(
        "the TOD editor's save (time, day, special and week plans, cycle plans, phases) passes the window's own checks "
        "only with the plan whole: tst_writer_consoles and tst_grid_consoles run its cases");
    static const QString members
        = QStringLiteral("the group membership page saves a tree of groups and members, no grid: "
                         "tst_writer_consoles::memberDroppedOnAnotherGroupAsksAboutItsRow runs its drop");
    static const QString network = QStringLiteral(
        "the road network's editors save by a protocol of their own: tst_network_consoles runs their cases");
    static const QString copy
        = QStringLiteral("a copy writes a target whole from a source, no row edited: "
                         "tst_writer_consoles::copyAsksAgainAboutATargetAnotherConsoleTouched runs its target");
    static const QString master = QStringLiteral(
        "runs only when the operator renumbers an intersection, changes its type or sets its main one; the "
        "master's driver edits its name");
    static const QHash<QString, QString> missing{
        {"src/core/grid/StoredRows.cpp::TStoredRows::Write", cells},
        {"src/network/AppRegisters.cpp::SaveProhibitionRow",
         QStringLiteral("every column of the prohibited hours is of the key, so an edit is a renumber: "
                        "tst_grid_consoles::rowsFoundInTheField runs its case")},
        {"src/intersection/ConflictMap.cpp::Complete",
         QStringLiteral("a grid row holds a stored row a cell: "
                        "tst_writer_consoles::conflictMapAsksAboutTheRowsItMakesWhole runs its case")},
        {"src/intersection/ConflictMap.cpp::SaveRow",
         QStringLiteral("a grid row holds a stored row a cell: "
                        "tst_writer_consoles::conflictMapAsksAboutTheRowsItMakesWhole runs its case")},
        {"src/intersection/PhaseMvmt.cpp::TMvmtSaver::WritePoint",
         QStringLiteral("the arrows of a map page, no grid: "
                        "tst_writer_consoles::movementEditorWritesOnlyTheArrowsDragged runs its case")},
        {"src/intersection/TcdvMaster.cpp::CopyMainPhases", master},
        {"src/intersection/TcdvMaster.cpp::Renumber", master},
        {"src/foundation/QuorvalSql.cpp::CopyTable", copy},
        {"src/intersection/CopyData.cpp::Copy", copy},
        {"src/network/NetworkData.cpp::FollowMarks", network},
        {"src/network/NetworkData.cpp::ForgetRecreated", network},
        {"src/network/NetworkData.cpp::NoteGone", network},
        {"src/network/NetworkData.cpp::StoreLayerRow", network},
        {"src/network/NetworkData.cpp::Write", network},
        {"src/network/NetworkData.cpp::WritePointRows", network},
        {"src/network/PpcRoute.cpp::SaveDetails",
         QStringLiteral("the route editor's points and stops, written with its links: "
                        "tst_writer_consoles::routeLinksAskAboutLinksAnotherConsoleTouched runs its links")},
        {"src/network/PpcRoute.cpp::SaveLinks",
         QStringLiteral("the route editor's links, a set: "
                        "tst_writer_consoles::routeLinksAskAboutLinksAnotherConsoleTouched runs its case")},
        {"src/plans/SaMembers.cpp::ClearGroupNodes", members},
        {"src/plans/SaMembers.cpp::MoveToGroup", members},
        {"src/plans/SaMembers.cpp::ResetOutline", members},
        {"src/plans/SaMembers.cpp::SaveGroupRow", members},
        {"src/plans/SaMembers.cpp::SaveMembers", members},
        {"src/plans/TcdvTodUnit.cpp::SaveCyclePlanRow", tod},
        {"src/plans/TcdvTodUnit.cpp::SavePhaseRow", tod},
        {"src/plans/TcdvTodUnit.cpp::SaveTimePlanRow", tod},
        {"src/plans/TcdvTodUnit.cpp::WritePlanRows", tod},
        {"src/plans/TodDayPlanUnit.cpp::CopyDayPlan", tod},
        {"src/plans/TodDayPlanUnit.cpp::SaveDayPlanRow", tod},
        {"src/plans/TodDayPlanUnit.cpp::SaveSpecialPlanRow", tod},
        {"src/plans/TodDayPlanUnit.cpp::SaveWeekPlanRow", tod},
    };
    return missing;
}

// Writers whose driver fails today for what is not bound or not told apart yet, by
// writer, or by writer and move ("path::function inserts"), each with what fails;
// the entry goes once the writer or its driver is mended.
const QHash<QString, QString> &NotYetBound()
{
    static const QHash<QString, QString> loses{
        {"src/intersection/TcdvMaster.cpp::PropagateLcType renumbers",
         QStringLiteral("a virtual intersection another console renumbered is named in the question as deleted "
                        "and added, not as renumbered: the main's virtual intersections are compared as a set "
                        "by their numbers, which does not follow a renumber")},
        {"src/intersection/TcdvMaster.cpp::PropagateLcType inserts",
         QStringLiteral("Yes hands the main's type on to a virtual intersection another console added (named in "
                        "the question as added), which this driver's check takes for the other console's row "
                        "half written: it does not yet tell a type handed on from a write over")},
    };
    return loses;
}

// Faults of a writer this test found that are not mended yet, by writer and move:
// the checks that fail for them are expected to fail (and fail the test once they
// pass, so the entry goes with the fault).
const QHash<QString, QString> &KnownFaults()
{
    static const QHash<QString, QString> known{};
    return known;
}

// What the other console does between the read and the save.
enum class TMove { Changes, Deletes, Renumbers, Inserts };

// A move's name in the keys of the maps above ("path::function inserts").
QString MoveName(TMove move)
{
    static const char *const names[] = {"changes", "deletes", "renumbers", "inserts"};
    return QLatin1String(names[int(move)]);
}

// The heading under which the question names the row of each move.
const char *HeadingOf(TMove move)
{
    switch (move) {
    case TMove::Changes:
        return "strStaleChanged";
    case TMove::Deletes:
        return "strStaleDeleted";
    case TMove::Renumbers:
        return "strStaleRenumbered";
    case TMove::Inserts:
        return "strStaleAdded";
    }
    return "";
}

// The statement check's list of writers: "path::function" and the rest of its line.
QList<std::pair<QString, QString>> ListedWriters(QString *error)
{
    const QString source = TestDb::sourceDir();
    QProcess check;
    check.start(QStringLiteral("python3"),
                {source + QStringLiteral("/tests/layering/check_writers.py"), QStringLiteral("--list"),
                 source + QStringLiteral("/src")});
    if (!check.waitForFinished(-1) || check.exitCode() != 0) {
        *error = QStringLiteral("the statement check's list does not run: ")
            + QString::fromUtf8(check.readAllStandardError());
        return {};
    }
    QList<std::pair<QString, QString>> out;
    for (const QString &line :
         QString::fromUtf8(check.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.append({line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1)});
    if (out.isEmpty())
        *error = QStringLiteral("the statement check lists no writer");
    return out;
}

QSqlDatabase OwnDb()
{
    return TestDb::open(QString::fromLatin1(kDb), QString::fromLatin1(kDb) + QStringLiteral("_check"));
}

QString KeyWhere(const QStringList &key)
{
    QStringList parts;
    for (const QString &k : key)
        parts << QStringLiteral("`%1` = ?").arg(k);
    return parts.join(QStringLiteral(" AND "));
}

// A stored row whole (empty when no row has the key).
QSqlRecord Stored(const TDriver &d, const QVariantList &key)
{
    QSqlQuery q(OwnDb());
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(d.Table, KeyWhere(d.Key)));
    for (const QVariant &part : key)
        q.addBindValue(part);
    return q.exec() && q.next() ? q.record() : QSqlRecord();
}

QString Text(const QSqlRecord &r)
{
    QStringList cells;
    for (int f = 0; f < r.count(); ++f)
        cells << r.fieldName(f) + QLatin1Char('=')
                + (r.isNull(f) ? QStringLiteral("NULL") : r.value(f).toString().left(40));
    return cells.join(QLatin1Char(';'));
}

// Runs a statement with its placeholders bound in order on the connection `name`.
bool Run(const QString &name, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(TestDb::open(QString::fromLatin1(kDb), QString::fromLatin1(kDb) + name));
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

bool Insert(const QString &name, const QString &table, const QSqlRecord &r)
{
    QStringList names, marks;
    QVariantList values;
    for (int f = 0; f < r.count(); ++f) {
        names << QStringLiteral("`%1`").arg(r.fieldName(f));
        marks << QStringLiteral("?");
        values << r.value(f);
    }
    return Run(name,
               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               values);
}

// Values a cell of this value may take besides it.
QList<QVariant> OtherValues(const QVariant &old)
{
    bool number = false;
    const qlonglong n = old.toLongLong(&number);
    if (number && !old.toString().isEmpty())
        return {n + 1, n - 1, n + 2, n + 10, n + 50, n + 100, 1, 2, 3};
    const QString t = old.toString();
    const QString stem = t.left(qMax(0, t.size() - 1));
    return {stem + QStringLiteral("7"), stem + QStringLiteral("8"), stem + QStringLiteral("9"),
            t + QStringLiteral("1")};
}

} // namespace

class TestWritersListed : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

    // The grid of the window showing the column `edit` with a key as loaded, once it
    // shows two rows read.
    TGridView *LoadedGrid(QWidget *w, const QString &edit)
    {
        const auto find = [&]() -> TGridView * {
            for (TGridView *v : w->findChildren<TGridView *>()) {
                TGridModel *m = v->GridModel();
                if (m && !m->ReadOnly() && m->KeyValueIdx() >= 0 && m->StateIdx() >= 0 && m->ColumnIndex(edit) >= 0)
                    return v;
            }
            return nullptr;
        };
        TGridView *grid = find();
        auto *base = qobject_cast<TfrmBaseGrid *>(w);
        if (base && grid && KeyedRecords(grid->GridModel()).isEmpty()) {
            base->SetSearched(true);
            base->actSearchExecute();
        }
        (void)QTest::qWaitFor(
            [&] {
                grid = find();
                return grid && KeyedRecords(grid->GridModel()).size() >= 2;
            },
            kLoadMs);
        return grid && KeyedRecords(grid->GridModel()).size() >= 2 ? grid : nullptr;
    }

    // A key beside `key` no stored row holds: its last part moved.
    QVariantList FreeKey(const TDriver &d, const QVariantList &key)
    {
        for (const QVariant &v : d.NewKeys + OtherValues(key.last())) {
            QVariantList at = key;
            at.last() = v;
            if (Stored(d, at).isEmpty())
                return at;
        }
        return {};
    }

    // The shared case: the window reads, the other console makes its move, this
    // console edits the row and saves, answering `yes` to the question about rows
    // another console touched.
    void AgainstAnotherConsole(const QString &writer, const TDriver &d, TMove move, bool yes)
    {
        const QString seed = d.Seed.isEmpty() ? Seeds().value(d.Window) : d.Seed;
        if (!seed.isEmpty())
            QVERIFY2(Exec(seed), "the seed failed");
        QPointer<QWidget> w = CreateWindow(d.Window, LcOf(d.Window, kLc));
        QVERIFY2(w, qPrintable(d.Window + QStringLiteral(": no window")));
        QCoreApplication::processEvents();
        TGridView *grid = LoadedGrid(w, d.Edit);
        if (!grid) {
            // (the grids the window has, with their columns, to say which it shows)
            QStringList grids;
            for (TGridView *v : w->findChildren<TGridView *>()) {
                QStringList columns;
                for (int c = 0; v->GridModel() && c < v->GridModel()->ColumnCount(); ++c)
                    columns << v->GridModel()->Column(c).Name;
                grids << v->objectName() + QStringLiteral(" (%1 rows read): ").arg(KeyedRecords(v->GridModel()).size())
                        + columns.join(QLatin1Char(','));
            }
            QFAIL(qPrintable(d.Window + QStringLiteral(": no grid showing %1 with two rows read; ").arg(d.Edit)
                             + grids.join(QStringLiteral(" / "))));
        }
        TGridModel *m = grid->GridModel();
        int rec = KeyedRecords(m).first();
        for (int r : KeyedRecords(m))
            rec = d.Row.isValid() && m->KeyValue(r).Parts().last() == d.Row ? r : rec;
        QVariantList key = m->KeyValue(rec).Parts();
        if (!d.Rows.isEmpty()) {
            // the row written as a consequence, by the test's own query
            QSqlQuery q(OwnDb());
            q.prepare(d.Rows);
            q.addBindValue(key.last());
            QVERIFY2(q.exec() && q.next(),
                     qPrintable(d.Rows + QStringLiteral(": no row written beside ") + m->KeyValue(rec).Text()));
            key.clear();
            for (int i = 0; i < d.Key.size(); ++i)
                key << q.value(i);
        }
        QVERIFY2(key.size() == d.Key.size(),
                 qPrintable(QStringLiteral("the grid's key %1 is not %2 of %3")
                                .arg(m->KeyValue(rec).Text(), d.Key.join(','), d.Table)));
        const QSqlRecord read = Stored(d, key);
        QVERIFY2(!read.isEmpty(), qPrintable(m->KeyValue(rec).Text() + QStringLiteral(" not stored in ") + d.Table));
        // the other console's move, on a connection of its own
        const QVariantList moved = move == TMove::Renumbers || move == TMove::Inserts ? FreeKey(d, key) : key;
        QVERIFY2(!moved.isEmpty(), "no free key beside the row's");
        QVariant theirs;
        QSqlRecord left; // the row the other console leaves at `moved`
        const auto putBack = qScopeGuard([&] {
            boxes->setResponderForTest(
                [](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrNo) : int(mrOk); });
            CloseAll();
            boxes->setResponderForTest({});
            for (const QVariantList &k : {key, moved})
                Run(QStringLiteral("_other"), QStringLiteral("DELETE FROM %1 WHERE %2").arg(d.Table, KeyWhere(d.Key)),
                    k);
            Insert(QStringLiteral("_other"), d.Table, read);
        });
        switch (move) {
        case TMove::Changes:
            for (const QVariant &v : OtherValues(read.value(d.There)))
                if (!theirs.isValid()
                    && Run(QStringLiteral("_other"),
                           QStringLiteral("UPDATE %1 SET `%2` = ? WHERE %3").arg(d.Table, d.There, KeyWhere(d.Key)),
                           QVariantList{v} + key))
                    theirs = v;
            QVERIFY2(theirs.isValid(), "the other console's change failed");
            break;
        case TMove::Deletes:
            QVERIFY(Run(QStringLiteral("_other"),
                        QStringLiteral("DELETE FROM %1 WHERE %2").arg(d.Table, KeyWhere(d.Key)), key));
            break;
        case TMove::Renumbers:
            QVERIFY(Run(QStringLiteral("_other"),
                        QStringLiteral("UPDATE %1 SET `%2` = ? WHERE %3").arg(d.Table, d.Key.last(), KeyWhere(d.Key)),
                        QVariantList{moved.last()} + key));
            break;
        case TMove::Inserts: {
            QSqlRecord added = read;
            added.setValue(d.Key.last(), moved.last());
            QVERIFY(Insert(QStringLiteral("_other"), d.Table, added));
            break;
        }
        }
        left = Stored(d, moved);
        const QString leftText = Text(left);
        // this console edits the row and saves
        const int col = m->ColumnIndex(d.Edit);
        QVariant mine;
        // (a bit shown as a cell is set or cleared, nothing else)
        const QVariant cell = m->Value(rec, col);
        const QList<QVariant> values = d.Bit ? QList<QVariant>{cell.toInt() ? 0 : 1} : OtherValues(cell);
        for (const QVariant &v : values)
            if (!mine.isValid() && v.toString() != theirs.toString() && m->setData(m->index(rec, col), v, Qt::EditRole)
                && m->Value(rec, col).toString() != read.value(d.Edit).toString())
                mine = m->Value(rec, col);
        QVERIFY2(mine.isValid(), qPrintable(d.Edit + QStringLiteral(" takes no other value")));
        const int from = boxes->count();
        boxes->setResponderForTest([yes](const TMsgDlgRequest &r) {
            if (IsStaleQuestion(r))
                return int(yes ? mrYes : mrNo);
            return r.kind == mkQuestion ? int(mrYes) : int(mrOk);
        });
        QAction *save = w->findChild<QAction *>(d.Save);
        QVERIFY2(save, qPrintable(d.Save + QStringLiteral(": no save action")));
        save->setEnabled(true);
        save->trigger();
        (void)QTest::qWaitFor([&] { return !m->HasChanges() || boxes->count() > from; }, kLoadMs);
        QCoreApplication::processEvents();
        boxes->setResponderForTest({});
        QString question;
        QStringList shown;
        int questions = 0;
        for (const TMsgDlgRequest &r : boxes->requests().mid(from)) {
            question = IsStaleQuestion(r) ? r.text : question;
            questions += IsStaleQuestion(r) ? 1 : 0;
            shown << r.text + QLatin1Char(' ') + r.detail;
        }
        // what is stored, read by the test's own connection
        const QSqlRecord atKey = Stored(d, key);
        const QSqlRecord atMoved = Stored(d, moved);
        const QString what = QStringLiteral("%1 (%2 in %3, row %4, there %5 → %6; boxes: %7; stored at the row's key: "
                                            "%8; at the key there: %9)")
                                 .arg(writer, d.Window, d.Table, TRowKey(key).Text(), TRowKey(moved).Text(), leftText,
                                      shown.join(QLatin1String(" / ")), Text(atKey), Text(atMoved));
        QVERIFY2(questions <= 1, qPrintable("asked more than once: " + what));
        const auto same = [](const QSqlRecord &a, const QSqlRecord &b) { return Text(a) == Text(b); };
        // whether a stored row holds this console's edit
        const auto shows = [&](const QSqlRecord &r) {
            const QString column = d.Stored.isEmpty() ? d.Edit : d.Stored;
            return d.Bit ? r.value(column).toString() != read.value(column).toString()
                         : r.value(column).toString() == mine.toString();
        };
        if (questions == 0) {
            // nothing of the other console's is lost
            switch (move) {
            case TMove::Changes:
                QVERIFY2(!atKey.isEmpty() && atKey.value(d.There).toString() == theirs.toString(),
                         qPrintable("the other console's change lost without a question: " + what));
                break;
            case TMove::Deletes:
                QVERIFY2(atKey.isEmpty(), qPrintable("the other console's delete lost without a question: " + what));
                break;
            case TMove::Renumbers:
                QVERIFY2(atKey.isEmpty() && !atMoved.isEmpty(),
                         qPrintable("the other console's renumber lost without a question: " + what));
                break;
            case TMove::Inserts:
                QVERIFY2(same(atMoved, left), qPrintable("the other console's row lost without a question: " + what));
                // (a row added beside touches nothing of this one's: the edit is stored)
                QVERIFY2(!atKey.isEmpty() && shows(atKey), qPrintable("this console's edit not stored: " + what));
                break;
            }
            return;
        }
        // one question, naming what happened there
        const QString known = KnownFaults().value(writer + QLatin1Char(' ') + MoveName(move));
        if (!known.isEmpty())
            QEXPECT_FAIL("", qPrintable(known), Continue);
        // (a row moved to another row's key of another table is gone from this one's)
        const TMove named = d.EveryKeyShown && move == TMove::Renumbers ? TMove::Deletes : move;
        QVERIFY2(
            !Section(question, StaleText(HeadingOf(named))).isEmpty(),
            qPrintable(
                QStringLiteral("the question does not name the row under \"%1\": ").arg(StaleText(HeadingOf(named)))
                + what));
        if (yes) {
            // the row as this window shows it, once: a row renumbered there is written over,
            // at the number it stands under there or at the one this window shows
            if (move == TMove::Renumbers && !d.EveryKeyShown) {
                if (!known.isEmpty())
                    QEXPECT_FAIL("", qPrintable(known), Continue);
                QVERIFY2(atKey.isEmpty() || atMoved.isEmpty(),
                         qPrintable("Yes stored the row renumbered there a second time: " + what));
                const QSqlRecord &now = atKey.isEmpty() ? atMoved : atKey;
                QVERIFY2(!now.isEmpty() && shows(now),
                         qPrintable("Yes did not store the row as this window shows it: " + what));
                return;
            }
            // (a row written as a consequence and deleted there is no row of the window's to
            // store again)
            if (d.Rows.isEmpty() || named != TMove::Deletes)
                QVERIFY2(!atKey.isEmpty() && shows(atKey),
                         qPrintable("Yes did not store the row as this window shows it: " + what));
            if (move == TMove::Renumbers)
                QVERIFY2(same(atMoved, left), qPrintable("Yes wrote over the row moved there: " + what));
            if (move == TMove::Inserts)
                QVERIFY2(same(atMoved, left) || atMoved.isEmpty(),
                         qPrintable("Yes left the other console's row half written: " + what));
            return;
        }
        // No: the other console's rows as it left them
        switch (move) {
        case TMove::Changes:
            QVERIFY2(same(atKey, left), qPrintable("No did not keep the other console's change: " + what));
            break;
        case TMove::Deletes:
            QVERIFY2(atKey.isEmpty(), qPrintable("No did not keep the other console's delete: " + what));
            break;
        case TMove::Renumbers:
            QVERIFY2(atKey.isEmpty() && same(atMoved, left),
                     qPrintable("No did not keep the other console's renumber: " + what));
            break;
        case TMove::Inserts:
            QVERIFY2(same(atMoved, left), qPrintable("No did not keep the other console's row: " + what));
            break;
        }
    }

private slots:
    // Each writer named in the tables above is one of the list: an entry outliving its
    // writer fails by name.
    void everyEntryNamesAListedWriter()
    {
        QString error;
        QSet<QString> listed;
        for (const auto &[writer, rest] : ListedWriters(&error))
            listed.insert(writer);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QHash<QString, QString> *names : {&NoDriverYet(), &NotYetBound(), &KnownFaults()})
            for (auto it = names->cbegin(); it != names->cend(); ++it)
                QVERIFY2(listed.contains(it.key().section(QLatin1Char(' '), 0, 0)),
                         qPrintable(it.key() + QStringLiteral(": no such writer listed")));
        for (auto it = Drivers().cbegin(); it != Drivers().cend(); ++it)
            QVERIFY2(listed.contains(it.key()), qPrintable(it.key() + QStringLiteral(": no such writer listed")));
    }

    void initTestCase()
    {
        const QString failed = StartConsole(kDb, kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase() { StopConsole(); }

    void init()
    {
        boxes->clear();
        CloseAll();
    }

    // Each writer of the statement check's list against each move of another
    // console, answered Yes and No.
    void everyListedWriterAgainstAnotherConsole_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<int>("move");
        QTest::addColumn<bool>("yes");
        QString error;
        const auto writers = ListedWriters(&error);
        if (!error.isEmpty()) {
            QTest::newRow("the statement check's list") << QString() << error << -1 << false;
            return;
        }
        const QList<std::pair<TMove, const char *>> moves{{TMove::Changes, "changes"},
                                                          {TMove::Deletes, "deletes"},
                                                          {TMove::Renumbers, "renumbers"},
                                                          {TMove::Inserts, "inserts beside"}};
        for (const auto &[writer, listed] : writers) {
            if (!Drivers().contains(writer)) {
                QTest::newRow(qPrintable(writer)) << writer << listed << -1 << false;
                continue;
            }
            for (const auto &[move, name] : moves)
                for (const bool yes : {true, false})
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1: there %2, %3")
                            .arg(writer, QLatin1String(name), yes ? QStringLiteral("Yes") : QStringLiteral("No"))))
                        << writer << listed << int(move) << yes;
        }
    }

    void everyListedWriterAgainstAnotherConsole()
    {
        QFETCH(QString, writer);
        QFETCH(QString, listed);
        QFETCH(int, move);
        QFETCH(bool, yes);
        QVERIFY2(!writer.isEmpty(), qPrintable(listed));
        const QString ofMove = move >= 0 ? writer + QLatin1Char(' ') + MoveName(TMove(move)) : QString();
        if (const QString why = NotYetBound().value(writer, NotYetBound().value(ofMove)); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("not yet bound: ") + why));
        if (!Drivers().contains(writer)) {
            if (const QString why = NoDriverYet().value(writer); !why.isEmpty())
                QSKIP(qPrintable(QStringLiteral("no driver yet: ") + why));
            QFAIL(qPrintable(QStringLiteral("no driver for the writer %1 (%2)").arg(writer, listed)));
        }
        AgainstAnotherConsole(writer, Drivers().value(writer), TMove(move), yes);
    }
};

QTEST_MAIN(TestWritersListed)
#include "tst_writers_listed.moc"
