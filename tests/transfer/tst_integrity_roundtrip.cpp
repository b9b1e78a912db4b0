// The largest value an editor accepts, carried to the controller and back
// through the controller database window against the simulated centre server:
// the download puts it into the controller's record as it is (the bytes written
// by hand from the record layouts), and the upload followed by the verify finds
// both sides equal. Single fields are checked in the byte that carries them;
// whole records (start-up, output map, reservations, a day plan, flash maps,
// signal-map steps, the conflict map, the weekly plan and special days, VMS
// messages and schedules, detectors, spill-back entries, countdown timers) with
// every field at the largest its editor accepts, against the record written by
// hand.
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QSpinBox>
#include <QSqlQuery>

#include <memory>

#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TransferTestSupport.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "intersection/CarTimer.h"
#include "intersection/ConflictMap.h"
#include "intersection/FlashMap.h"
#include "intersection/SpillBack.h"
#include "intersection/StartupVariables.h"
#include "intersection/TfdtMaster.h"
#include "intersection/untSpillbackParameter.h"
#include "intersection/untTCDV_E_ConflictMap.h"
#include "intersection/untTCDV_E_FlashMap.h"
#include "intersection/VmsRules.h"
#include "intersection/untTfdtMaster.h"
#include "intersection/untVMSMsgPlan.h"
#include "plans/ReservePlanUnit.h"
#include "plans/TcdvTodUnit.h"
#include "plans/TodDayPlanUnit.h"
#include "plans/TodOutputMapUnit.h"
#include "plans/TodSignalMapUnit.h"
#include "transfer/TransferVerify.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

// Runs of a controller record that a round trip must leave as expected: offset -> hex bytes.
using TRuns = QMap<int, QByteArray>;

Q_DECLARE_METATYPE(TVerifyKind)
Q_DECLARE_METATYPE(TRuns)

namespace {

const QString kDb = QStringLiteral("tst_integrity_roundtrip");

// The largest value a column's editor accepts: its range, or the largest of its value list.
int LargestOf(const TGridColumns &cols, const QString &name)
{
    for (const TGridColumn &c : cols) {
        if (c.Name != name)
            continue;
        if (c.Spin)
            return int(c.SpinMax);
        if (c.Editor == QLatin1String("cxEditRepositoryCheckBoxItem"))
            return 1;
        int largest = -1;
        for (const TGridItem &i : c.Items)
            largest = qMax(largest, i.Value.toInt());
        return largest;
    }
    return -1;
}

int LargestFlashTime()
{
    TfrmTCDV_E_FlashMap w;
    return LargestOf(w.GridModel()->Columns(), QStringLiteral("INT_FLASHTIME"));
}

int LargestBrightness()
{
    TfrmVMSMsgPlan w;
    return LargestOf(w.SchdModel()->Columns(), QStringLiteral("INT_BRIGHT"));
}

int LargestDisplayTime()
{
    TfrmVMSMsgPlan w;
    return LargestOf(w.MsgModel()->Columns(), QStringLiteral("MSG_DISPTIME"));
}

// The countdown byte the editor writes with a display's four straight flags ticked.
int AllFlagsOf(const QString &display)
{
    TGridRow row;
    for (int line = 1; line <= 4; ++line)
        row.Values.insert(CarTimer::CellName(display, line), 1);
    return CarTimer::BuildByte(row, display, false);
}

// The largest number the output map's cell `row` of direction 1 accepts, with
// the output kind below it set to `kindBelow` (LSU-number rows).
int LargestOutputCell(int row, int kindBelow = 0)
{
    TGridModel m;
    TodOutputMap::InitOutputMapGrid(&m);
    if (TodOutputMap::IsLsuNumberRow(row))
        m.SetValue(row + 1, 2, kindBelow);
    return TodOutputMap::CellRange(m, row, 1).second;
}
// The largest value the start-up editor of a controller type accepts in `column`.
int LargestStartup(const QString &column, TLcTypeEx type = lct2010_4L)
{
    for (const Startup::TRow &r : Startup::Rows(type))
        if (r.Column == column)
            return Startup::Bounds(r).Max;
    return -1;
}

// "A = 1, B = 2" of columns and values.
QString Assignments(const QList<QPair<QString, int>> &values)
{
    QStringList parts;
    for (const auto &[column, value] : values)
        parts << QStringLiteral("%1 = %2").arg(column).arg(value);
    return parts.join(QStringLiteral(", "));
}

// The start-up row with every row of the type's editor at its largest value.
QString StartupAtLargest(int lc, TLcTypeEx type)
{
    QList<QPair<QString, int>> values;
    for (const Startup::TRow &r : Startup::Rows(type))
        values << qMakePair(r.Column, Startup::Bounds(r).Max);
    return QStringLiteral("UPDATE SCS_M_INTSTARTUP SET %1 WHERE INT_LCNO = %2").arg(Assignments(values)).arg(lc);
}

// Direction `dir` of the output map with every row at the largest its cell
// accepts (the output kinds first, so the LSU numbers above them take 1..16),
// and every lamp unit four-lamp.
QStringList OutputMapAtLargest(int lc, int dir)
{
    TGridModel m;
    TodOutputMap::InitOutputMapGrid(&m);
    QList<QPair<QString, int>> values;
    for (int row = TodOutputMap::OutputRows - 1; row >= 0; --row) {
        const int largest = TodOutputMap::CellRange(m, row, dir).second;
        m.SetValue(row, 1 + dir, largest);
        values.prepend(qMakePair(TodOutputMap::RowFields().at(row), largest));
    }
    QList<QPair<QString, int>> lamps;
    for (int n = 1; n <= TodOutputMap::LsuCount; ++n)
        lamps << qMakePair(QStringLiteral("INT_LSU%1LAMP").arg(n, 2, 10, QLatin1Char('0')),
                           LargestOf(TodOutputMap::LsuTypeColumns(), QStringLiteral("INT_LSU%1SIG").arg(n, 2, 10, QLatin1Char('0'))));
    return {QStringLiteral("INSERT IGNORE INTO SCS_M_INTOUTPED (INT_LCNO, INT_OUTDIR) VALUES (%1, %2)").arg(lc).arg(dir),
            QStringLiteral("UPDATE SCS_M_INTOUTPED SET %1 WHERE INT_LCNO = %2 AND INT_OUTDIR = %3")
                .arg(Assignments(values)).arg(lc).arg(dir),
            QStringLiteral("INSERT IGNORE INTO SCS_M_INTLSU (INT_LCNO) VALUES (%1)").arg(lc),
            QStringLiteral("UPDATE SCS_M_INTLSU SET %1 WHERE INT_LCNO = %2").arg(Assignments(lamps)).arg(lc)};
}

// Reservation entry `entry` with every column at the largest the editor of the
// controller type accepts, but the control type `type` (the time-difference
// plan is sent only with type 4; -1 the largest of the type's list).
QString ReservationAtLargest(int lc, int entry, int type, TLcTypeEx lcType = lct2010_4L)
{
    const TGridColumns cols = ReservePlan::Columns(lcType);
    if (type < 0)
        type = LargestOf(cols, QStringLiteral("INT_CNTLTYPE"));
    QList<QPair<QString, int>> values{{"INT_LCNO", lc}, {"INT_FPLANINDEX", entry}};
    for (const char *c : {"INT_RSRVMONTH", "INT_RSRVDAY", "INT_RSRVWKD", "INT_CNTLSTARTHOUR", "INT_CNTLSTARTMIN",
                          "INT_CNTLENDHOUR", "INT_CNTLENDMIN", "INT_CNTLSPCNO"})
        values << qMakePair(QString::fromLatin1(c), LargestOf(cols, QString::fromLatin1(c)));
    values << qMakePair(QStringLiteral("INT_CNTLTYPE"), type);
    QStringList names, numbers;
    for (const auto &[column, value] : values) {
        names << column;
        numbers << QString::number(value);
    }
    return QStringLiteral("REPLACE INTO SCS_M_INTFPLAN (%1) VALUES (%2)").arg(names.join(", "), numbers.join(", "));
}

// Entries 1 to `entries` of day plan `plan` of the group: the latest switching
// time the day-plan grid accepts, pointing at a cycle row and a time-plan row of
// `lc` that hold the largest cycle length, offset and splits the time-plan grid
// accepts.
QStringList DayPlanAtLargest(int lc, int group, int plan, int entries = 1)
{
    const TGridColumns day = TodDayPlan::DayPlanColumns();
    const TGridColumns split = TcdvTod::SplitColumns();
    QList<QPair<QString, int>> splits;
    for (int n = 1; n <= 8; ++n)
        for (const char ring : {'A', 'B'}) {
            const QString name = QStringLiteral("INT_%1SPLIT%2").arg(QLatin1Char(ring)).arg(n);
            splits << qMakePair(name, LargestOf(split, name));
        }
    splits << qMakePair(QStringLiteral("INT_OFFSET"), LargestOf(split, QStringLiteral("INT_OFFSET")));
    QStringList names, numbers;
    for (const auto &[column, value] : splits) {
        names << column;
        numbers << QString::number(value);
    }
    QStringList statements{
        QStringLiteral("REPLACE INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, "
                       "SA_ACTIVE) VALUES (%1, %2, 1, %3, 0, 1)")
            .arg(group).arg(plan).arg(LargestOf(split, QStringLiteral("SA_CYCLELENGTH"))),
        QStringLiteral("REPLACE INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, %1) VALUES (%2, %3, 1, %4)")
            .arg(names.join(", ")).arg(lc).arg(plan).arg(numbers.join(", "))};
    for (int entry = 1; entry <= entries; ++entry)
        statements << QStringLiteral("REPLACE INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, "
                                     "SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO) "
                                     "VALUES (%1, %2, %3, %4, %5, 1, 1, 1, 0)")
                          .arg(group).arg(plan).arg(entry)
                          .arg(LargestOf(day, QStringLiteral("SA_STARTHOUR")))
                          .arg(LargestOf(day, QStringLiteral("SA_STARTMIN")));
    return statements;
}

// The largest lamp code a ring cell of the type takes: of every two-digit text
// the editor accepts, the largest stored value.
int LargestLampCode(TLcTypeEx type, bool vehicle)
{
    int largest = -1;
    for (int v = 0; v <= 0xFF; ++v) {
        const QString text = TodSignalMap::CodeText(v);
        if (TodSignalMap::LampTextAllowed(text, type, vehicle))
            largest = qMax(largest, TodSignalMap::CellCode(text, type, vehicle));
    }
    return largest;
}

// Steps `step` and `step` + 1 of ring `ring` of map `map`: every lamp at the
// largest code the type takes; the first step the largest MIN, the second the
// largest MAX and the end of phase (a step holds MIN or MAX, never both).
QStringList RingStepsAtLargest(int lc, TLcTypeEx type, int map, int ring, int step)
{
    const TGridColumns cols = TodSignalMap::RingColumns();
    QStringList names, lamps;
    for (const QString &c : TodSignalMap::LampColumns()) {
        bool vehicle = false;
        TodSignalMap::IsLampColumn(c, &vehicle);
        names << c;
        lamps << QString::number(LargestLampCode(type, vehicle));
    }
    const QString insert = QStringLiteral("REPLACE INTO SCS_M_INTSIGMAP (INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO, "
                                          "%1, INT_MINSPLIT, INT_MAXSPLIT, INT_EOP) VALUES (%2, %3, %4, %5, %6, %7, %8, %9)")
                               .arg(names.join(", "))
                               .arg(lc).arg(map).arg(ring);
    return {insert.arg(step).arg(lamps.join(", ")).arg(LargestOf(cols, QStringLiteral("INT_MINSPLIT"))).arg(0).arg(0),
            insert.arg(step + 1).arg(lamps.join(", ")).arg(0)
                .arg(LargestOf(cols, QStringLiteral("INT_MAXSPLIT")))
                .arg(LargestOf(cols, QStringLiteral("INT_EOP")))};
}

// Every pair the conflict editor keeps for the type at the largest its cells take.
QStringList ConflictsAtLargest(int lc, TLcTypeEx type)
{
    TfrmTCDV_E_ConflictMap w;
    const int on = LargestOf(w.GridModel()->Columns(), QStringLiteral("Column2"));
    QStringList rows;
    for (int y = 0; y < Conflict::Outputs; ++y)
        for (int x = 0; x < Conflict::Outputs; ++x)
            if (Conflict::Stored(type, y, x))
                rows << QStringLiteral("(%1, %2, %3, %4)").arg(lc).arg(y).arg(x).arg(on);
    return {QStringLiteral("DELETE FROM SCS_M_INTCONFLICT WHERE INT_LCNO = %1").arg(lc),
            QStringLiteral("INSERT INTO SCS_M_INTCONFLICT (INT_LCNO, INT_YNO, INT_XNO, INT_CONFLICTYN) VALUES %1")
                .arg(rows.join(QStringLiteral(", ")))};
}

// The columns and values as the two lists of an INSERT.
QString InsertOf(const QString &table, const QList<QPair<QString, QString>> &values)
{
    QStringList names, texts;
    for (const auto &[column, value] : values) {
        names << column;
        texts << value;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), texts.join(", "));
}

// The only VMS message of `lc`: the last message number and every number at the
// largest the message grid accepts, with `text`.
QStringList VmsMessageAtLargest(int lc, const QString &text)
{
    TfrmVMSMsgPlan w;
    const TGridColumns cols = w.MsgModel()->Columns();
    QList<QPair<QString, QString>> values{{"INT_LCNO", QString::number(lc)}, {"MSG_MESSAGE", "'" + text + "'"}};
    for (const char *c : {"MSG_INDEX", "MSG_DIRECTION", "MSG_TYPE", "MSG_DISPTIME", "MSG_FONT", "MSG_TEXTCOLOR",
                          "MSG_BACKCOLOR", "MSG_BLINK", "MSG_FUNCTYPE", "MSG_DISPMODE", "MSG_APPEARTYPE",
                          "MSG_APPEARSPEED", "MSG_DISAPPEARTYPE", "MSG_DISAPPEARSPEED"})
        values << qMakePair(QString::fromLatin1(c), QString::number(LargestOf(cols, QString::fromLatin1(c))));
    return {QStringLiteral("DELETE FROM SCS_M_VMSMESSAGE WHERE INT_LCNO = %1").arg(lc),
            InsertOf(QStringLiteral("SCS_M_VMSMESSAGE"), values)};
}

// The only VMS schedule of `lc`, the last schedule number, every field at the
// largest the schedule grid accepts.
QStringList VmsScheduleAtLargest(int lc)
{
    TfrmVMSMsgPlan w;
    const TGridColumns cols = w.SchdModel()->Columns();
    QList<QPair<QString, QString>> values{{"INT_LCNO", QString::number(lc)}};
    for (const char *c : {"INT_MSGINDEX", "INT_MSGMONTH", "INT_MSGDAY", "INT_MSGWKD", "INT_STARTHOUR", "INT_STARTMIN",
                          "INT_ENDHOUR", "INT_ENDMIN", "INT_BRIGHT", "INT_DIRECTION", "INT_TYPE"})
        values << qMakePair(QString::fromLatin1(c), QString::number(LargestOf(cols, QString::fromLatin1(c))));
    return {QStringLiteral("DELETE FROM SCS_M_VMSSCHEDULE WHERE INT_LCNO = %1").arg(lc),
            InsertOf(QStringLiteral("SCS_M_VMSSCHEDULE"), values)};
}

// Detector channel `channel` of `lc`, registered, every field at the largest the
// detector grid accepts, of type `type` (the list of types is chosen per row by
// the controller type).
QStringList DetectorAtLargest(int lc, int channel, int type)
{
    TFormTfdtMaster w;
    const TGridColumns cols = w.GridModel()->Columns();
    QList<QPair<QString, QString>> values{{"INT_LCNO", QString::number(lc)},
                                          {"TFDT_NO", QString::number(channel)},
                                          {"TFDT_TYPE", QString::number(type)},
                                          {"TFDT_REGFLAG", QString::number(LargestOf(cols, QStringLiteral("TFDT_REGFLAG")))},
                                          {"TFDT_ID", "'D1'"}};
    for (const char *c : {"TFDT_DIR", "TFDT_POSITION", "TFDT_LANE", "TFDT_USE", "TFDT_RING", "TFDT_PHASE"})
        values << qMakePair(QString::fromLatin1(c), QString::number(LargestOf(cols, QString::fromLatin1(c))));
    return {QStringLiteral("DELETE FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = %1").arg(lc),
            InsertOf(QStringLiteral("SCS_M_TFDTOPERATE"), values)};
}

// The largest code a flash-map output of the type and kind takes: of its list
// (for three lamps, of every pair of halves), the largest stored value.
int LargestFlashCode(TLcTypeEx type, Flash::TKind kind)
{
    const QStringList texts = Flash::CodeTexts(type, kind);
    int largest = -1;
    for (const QString &a : texts) {
        if (type != lct2010_3L) {
            largest = qMax(largest, Flash::CodeValue(type, kind, a));
            continue;
        }
        for (const QString &b : texts)
            largest = qMax(largest, Flash::CodeValue(type, kind, a + QLatin1Char(';') + b));
    }
    return largest;
}

// The flash map of `lc` with every output the type has (six for 2004, whose
// outputs 7 and 8 stay empty as the editor keeps them) at its largest code, the
// largest flash time, and for 2004 the lane control ticked.
QStringList FlashMapAtLargest(int lc, TLcTypeEx type)
{
    TfrmTCDV_E_FlashMap w;
    const TGridColumns cols = w.GridModel()->Columns();
    QList<QPair<QString, QString>> values{
        {"INT_LCNO", QString::number(lc)},
        {"INT_FLASHTIME", QString::number(LargestOf(cols, QStringLiteral("INT_FLASHTIME")))},
        {"INT_VARIABCNTL", QString::number(type == lct2004 ? LargestOf(cols, QStringLiteral("INT_VARIABCNTL")) : 0)}};
    for (int n = 1; n <= (type == lct2004 ? 6 : 8); ++n) {
        values << qMakePair(QStringLiteral("INT_VEH%1").arg(n), QString::number(LargestFlashCode(type, Flash::TKind::Vehicle)))
               << qMakePair(QStringLiteral("INT_PED%1").arg(n), QString::number(LargestFlashCode(type, Flash::TKind::Pedestrian)));
    }
    return {QStringLiteral("DELETE FROM SCS_M_INTFLSMAP WHERE INT_LCNO = %1").arg(lc),
            InsertOf(QStringLiteral("SCS_M_INTFLSMAP"), values)};
}

// Spill-back entries of `lc` for every direction the editor offers, each with
// the largest ring and phase for both the main and the sub phase.
QStringList SpillBacksAtLargest(int lc)
{
    TFormSpillbackParameter w;
    const TGridColumns cols = w.GridModel()->Columns();
    QStringList statements{QStringLiteral("DELETE FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = %1").arg(lc)};
    for (int dir = 1; dir <= LargestOf(cols, QStringLiteral("INT_SPILLBACKINDEX")); ++dir) {
        QList<QPair<QString, QString>> values{{"INT_LCNO", QString::number(lc)}, {"INT_SPILLBACKINDEX", QString::number(dir)}};
        for (const char *c : {"MAIN_RING", "MAIN_PHASE", "SUB_RING", "SUB_PHASE"})
            values << qMakePair(QString::fromLatin1(c), QString::number(LargestOf(cols, QString::fromLatin1(c))));
        statements << InsertOf(QStringLiteral("SCS_M_INTSPILLBACK2"), values);
    }
    return statements;
}

// The countdown timers of `lc` with all four flags of every display's straight
// and left-turn half ticked.
QStringList CarTimersAtLargest(int lc)
{
    QList<QPair<QString, int>> values;
    for (const QString &display : CarTimer::Displays())
        for (const bool left : {false, true}) {
            TGridRow row;
            for (int line = 1; line <= 8; ++line)
                row.Values.insert(CarTimer::CellName(display, line), 1);
            // SSL is a reserved word of MariaDB
            values << qMakePair(QStringLiteral("`%1%2`").arg(display, left ? QStringLiteral("L") : QString()),
                                int(CarTimer::BuildByte(row, display, left)));
        }
    return {QStringLiteral("INSERT IGNORE INTO SCS_M_CARTIMER (INT_LCNO) VALUES (%1)").arg(lc),
            QStringLiteral("UPDATE SCS_M_CARTIMER SET %1 WHERE INT_LCNO = %2").arg(Assignments(values)).arg(lc)};
}
} // namespace

class TstIntegrityRoundTrip : public QObject
{
    Q_OBJECT
    TRcSimConsole F;
    std::unique_ptr<ScriptedMsgDlg> FMsg;

private slots:
    void initTestCase()
    {
        const QString opened = F.Open(kDb);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        FMsg = std::make_unique<ScriptedMsgDlg>();
        FMsg->setDefaultAnswerForTest(mrYes);
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    }
    void cleanupTestCase()
    {
        FMsg.reset();
        F.Close();
    }

    void largestValue_data()
    {
        QTest::addColumn<TVerifyKind>("kind");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("upload");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("rows");  // the row that carries it
        QTest::addColumn<QString>("setup"); // %1 the largest value
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("at");        // the byte of the controller's record
        QTest::addColumn<int>("expected");  // its value, by hand
        const int flash = LargestFlashTime();
        const int phase = LargestOf(SpillBack::Columns(), QStringLiteral("MAIN_PHASE"));
        const int detectorPhase = LargestOf(TfdtMaster::Columns(), QStringLiteral("TFDT_PHASE"));
        // four lamps: 16 output bytes, then the flash time
        QTest::newRow("flash time") << vkFlashMap << "actDnLoadFlashMap" << "actUpLoadFlashMap" << "FlashMap"
                                    << "INSERT IGNORE INTO SCS_M_INTFLSMAP (INT_LCNO, INT_FLASHTIME, INT_VARIABCNTL) VALUES (903, 0, 0)"
                                    << "UPDATE SCS_M_INTFLSMAP SET INT_FLASHTIME = %1 WHERE INT_LCNO = 903" << flash
                                    << 16 << 255;
        // entry 1: the direction, then ring A phase 7 low and ring B phase 7 (7 + 8) high
        QTest::newRow("spill-back phases") << vkSpillBack << "actDnTFDTEx" << "actUpTFDTEx" << "SpillBacks"
                                           << "INSERT IGNORE INTO SCS_M_INTSPILLBACK2 (INT_LCNO, INT_SPILLBACKINDEX, "
                                              "MAIN_RING, MAIN_PHASE, SUB_RING, SUB_PHASE) VALUES (903, 1, 1, 1, 1, 1)"
                                           << "UPDATE SCS_M_INTSPILLBACK2 SET MAIN_RING = 1, MAIN_PHASE = %1, "
                                              "SUB_RING = 2, SUB_PHASE = %1 WHERE INT_LCNO = 903 AND INT_SPILLBACKINDEX = 1"
                                           << phase << 1 << 0xF7;
        // channel 1: type, direction, position, lane, use, ring, then the phase
        QTest::newRow("detector phase") << vkDetector << "actDnLoadDtrConfig" << "actUpLoadDtrConfig" << "Detector"
                                        << "INSERT IGNORE INTO SCS_M_TFDTOPERATE (INT_LCNO, TFDT_NO, TFDT_TYPE, TFDT_DIR, "
                                           "TFDT_POSITION, TFDT_LANE, TFDT_USE, TFDT_RING, TFDT_PHASE, TFDT_ID, TFDT_WGHVOL, "
                                           "TFDT_REGFLAG) VALUES (903, 1, 1, 1, 1, 1, 1, 1, 1, 'D01', 50, 1)"
                                        << "UPDATE SCS_M_TFDTOPERATE SET TFDT_PHASE = %1, TFDT_REGFLAG = 1 "
                                           "WHERE INT_LCNO = 903 AND TFDT_NO = 1"
                                        << detectorPhase << 6 << 127;
        // schedule 1: month, day, weekday, start and end hour and minute, then the brightness
        QTest::newRow("VMS schedule brightness") << vkVMSSchd << "actDnVMSSchd" << "actUpVMSSchd" << "VMSSchds"
                                                 << "INSERT IGNORE INTO SCS_M_VMSSCHEDULE (INT_LCNO, INT_MSGINDEX) VALUES (903, 1)"
                                                 << "UPDATE SCS_M_VMSSCHEDULE SET INT_MSGMONTH = 1, INT_MSGDAY = 1, "
                                                    "INT_BRIGHT = %1 WHERE INT_LCNO = 903 AND INT_MSGINDEX = 1"
                                                 << LargestBrightness() << 7 << 255;
        // direction 1: byte 0 the flags and location, byte 1 the straight-ahead
        // output: LSU number - 1 in bits 4-7 (16 as 15), the output kind P2 in bits 0-3
        QTest::newRow("output map LSU number") << vkInOutPed << "actDnLoadInOutPed" << "actUpLoadInOutPed" << "InOutPed"
                                               << "INSERT IGNORE INTO SCS_M_INTOUTPED (INT_LCNO, INT_OUTDIR) VALUES (903, 1)"
                                               << "UPDATE SCS_M_INTOUTPED SET INT_GOLSU = %1, INT_GOSORT = 2 "
                                                  "WHERE INT_LCNO = 903 AND INT_OUTDIR = 1"
                                               << LargestOutputCell(4, 2) << 1 << 0xF2;
        // the pedestrian extensions after the ten 11-byte directions, two to a
        // byte: direction 1 in bits 4-7 of byte 112, direction 2 in bits 0-3
        QTest::newRow("output map pedestrian extension") << vkInOutPed << "actDnLoadInOutPed" << "actUpLoadInOutPed" << "InOutPed"
                                                         << "INSERT IGNORE INTO SCS_M_INTOUTPED (INT_LCNO, INT_OUTDIR) VALUES (903, 2)"
                                                         << "UPDATE SCS_M_INTOUTPED SET INT_PEDEXT = %1 "
                                                            "WHERE INT_LCNO = 903 AND INT_OUTDIR = 2"
                                                         << LargestOutputCell(22) << 112 << 0x0F;
        // start-up, four lamps: byte 0 full actuation bit 7, dual time bits 4-6,
        // spill-back handling bit 3, spill-back control bits 1-2, ring bit 0
        QTest::newRow("start-up dual time") << vkStartup << "actDnLoadStartUpCode" << "actUpLoadStartupCode" << "StartUpCode"
                                            << "INSERT IGNORE INTO SCS_M_INTSTARTUP (INT_LCNO) VALUES (903)"
                                            << "UPDATE SCS_M_INTSTARTUP SET INT_FULLACT = 0, INT_DUALTIME = %1, "
                                               "INT_SPILLPROC = 0, INT_SPILLCONT = 0, INT_RING = 0 WHERE INT_LCNO = 903"
                                            << LargestStartup(QStringLiteral("INT_DUALTIME")) << 0 << 0x70;
        // byte 6: the gap time, one byte
        QTest::newRow("start-up gap time") << vkStartup << "actDnLoadStartUpCode" << "actUpLoadStartupCode" << "StartUpCode"
                                           << "INSERT IGNORE INTO SCS_M_INTSTARTUP (INT_LCNO) VALUES (903)"
                                           << "UPDATE SCS_M_INTSTARTUP SET INT_GAPTIME = %1 WHERE INT_LCNO = 903"
                                           << LargestStartup(QStringLiteral("INT_GAPTIME")) << 6 << 255;
        // message 1: direction, type, index, then the display time
        QTest::newRow("VMS message display time") << vkVMSMsg << "actDnVMSMsg" << "actUpVMSMsg" << "VMSMsgs"
                                                  << "INSERT IGNORE INTO SCS_M_VMSMESSAGE (INT_LCNO, MSG_INDEX, MSG_MESSAGE) "
                                                     "VALUES (903, 1, 'GO')"
                                                  << "UPDATE SCS_M_VMSMESSAGE SET MSG_DIRECTION = 1, MSG_TYPE = 1, "
                                                     "MSG_DISPTIME = %1 WHERE INT_LCNO = 903 AND MSG_INDEX = 1"
                                                  << LargestDisplayTime() << 3 << 255;
        // the straight byte of the first display (NN), its four flags in bits 0 to 3
        QTest::newRow("countdown flags") << vkCarTimer << "actDnCarTimer" << "actUpCarTimer" << "CarTimer"
                                         << "INSERT IGNORE INTO SCS_M_CARTIMER (INT_LCNO) VALUES (903)"
                                         << "UPDATE SCS_M_CARTIMER SET NN = %1 WHERE INT_LCNO = 903"
                                         << AllFlagsOf(QStringLiteral("NN")) << 0 << 0x0F;
    }
    void largestValue()
    {
        QFETCH(TVerifyKind, kind);
        QFETCH(QString, download);
        QFETCH(QString, upload);
        QFETCH(QString, block);
        QFETCH(QString, rows);
        QFETCH(QString, setup);
        QFETCH(int, largest);
        QFETCH(int, at);
        QFETCH(int, expected);
        QVERIFY(largest > 0);
        RoundTrip(Lc4L, kind, download, upload, block, {rows, setup.arg(largest)},
                  {{at, QByteArray(1, char(expected)).toHex()}});
    }

    // Every field of a record at the largest value its editor accepts, the
    // record written by hand from its layout.
    void largestRecord_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<TVerifyKind>("kind");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("upload");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<TRuns>("expected");
        // byte 0: full actuation 1 (bit 7), dual time 7 (bits 4-6), spill-back
        // handling 1 (bit 3), spill-back control 2 (bits 1-2), dual ring (bit 0);
        // byte 1: actuation 4 high, main phase 8 low; the phase sets all eight
        // phases; byte 3 all eight option bits; bytes 4-7: emap main phase 8,
        // its phase set, gap and limit loss 255; bytes 8-12 the five emap phase
        // sets; byte 13 bits 5-7 (bus, jump, emergency); byte 14 bits 0, 4, 5
        // (monthly check, dimming, flashing); bytes 15-16 the ring phase sets;
        // byte 17: sound 1 (bit 6), night volume 3 (bits 4-5), day volume 3
        // (bits 2-3), interval 3 (bits 0-1); byte 18: night end 4 (bits 3-5),
        // night start 7 (bits 0-2); six reserved bytes 0
        QTest::newRow("start-up, four lamps")
            << Lc4L << vkStartup << "actDnLoadStartUpCode" << "actUpLoadStartupCode" << "StartUpCode"
            << QStringList{"INSERT IGNORE INTO SCS_M_INTSTARTUP (INT_LCNO) VALUES (903)", StartupAtLargest(Lc4L, lct2010_4L)}
            << TRuns{{0, "fd48ffff08ffffff ffffffffff e031 ffff 7f27 000000000000"}};
        // the three-lamp controller keeps the four-lamp record
        QTest::newRow("start-up, three lamps")
            << Lc3L << vkStartup << "actDnLoadStartUpCode" << "actUpLoadStartupCode" << "StartUpCode"
            << QStringList{"INSERT IGNORE INTO SCS_M_INTSTARTUP (INT_LCNO) VALUES (902)", StartupAtLargest(Lc3L, lct2010_3L)}
            << TRuns{{0, "fd48ffff08ffffff ffffffffff e031 ffff 7f27 000000000000"}};
        // byte 0: dual time 7 (bits 4-6), spill-back control 2 (bits 1-3), dual
        // ring (bit 0); byte 1: actuation 4 high, main phase 8 low; the general
        // phase set; manual option (bit 0); emap main phase 8, its phase set; gap
        // time and limit loss 255
        QTest::newRow("start-up, 2004")
            << Lc2004 << vkStartup << "actDnLoadStartUpCode" << "actUpLoadStartupCode" << "StartUpCode"
            << QStringList{"INSERT IGNORE INTO SCS_M_INTSTARTUP (INT_LCNO) VALUES (901)", StartupAtLargest(Lc2004, lct2004)}
            << TRuns{{0, "7548ff0108ffffff"}};
        // direction 8 (entry 7, byte 77): vehicle, bicycle and pedestrian flags,
        // location 3 (bits 3-4) and direction 8 - 1 (bits 5-7); six outputs of
        // LSU 16 (sent as 15, high) with kind P2; general and emap phase 8; solid
        // and flash 9; general and emap ring B. Every lamp unit four-lamp (bytes
        // 110-111); the pedestrian extension 15 of direction 8 in bits 0-3 of byte 115.
        QTest::newRow("output map direction 8")
            << Lc4L << vkInOutPed << "actDnLoadInOutPed" << "actUpLoadInOutPed" << "InOutPed"
            << OutputMapAtLargest(Lc4L, 8)
            << TRuns{{77, "ff f2f2f2f2f2f2 88 09 09 11"}, {110, "ffff"}, {115, "0f"}};
        // direction 10 (entry 9, byte 99): the three flags and location 3, but
        // no direction number (entries 8 and 9 carry 0 in bits 5-7); the rest as
        // direction 8; its pedestrian extension 15 in bits 0-3 of byte 116
        QTest::newRow("output map direction 10")
            << Lc4L << vkInOutPed << "actDnLoadInOutPed" << "actUpLoadInOutPed" << "InOutPed"
            << OutputMapAtLargest(Lc4L, 10)
            << TRuns{{99, "1f f2f2f2f2f2f2 88 09 09 11"}, {110, "ffff"}, {116, "0f"}};
        // entries 9 and 10 (bytes 64 and 72): month 12, day 31, weekday 12,
        // 23:59 to 23:59; entry 9 the time-difference control (4) with emap 10 in
        // the high nibble, entry 10 the last control type 15 (no emap sent)
        QTest::newRow("reservations 9 and 10")
            << Lc4L << vkReservation << "actDnLoadReservedPlan" << "actUpLoadReservedPlan" << "FunctionTable"
            << QStringList{ReservationAtLargest(Lc4L, 9, 4), ReservationAtLargest(Lc4L, 10, 15)}
            << TRuns{{64, "0c1f0c173b173b a4"}, {72, "0c1f0c173b173b 0f"}};
        // the 2004 controller's entries 9 and 10: weekday 7 (Saturday, the last
        // of its list), entry 10 its last control type 7
        QTest::newRow("reservations 9 and 10, 2004")
            << Lc2004 << vkReservation << "actDnLoadReservedPlan" << "actUpLoadReservedPlan" << "FunctionTable"
            << QStringList{ReservationAtLargest(Lc2004, 9, 4, lct2004), ReservationAtLargest(Lc2004, 10, -1, lct2004)}
            << TRuns{{64, "0c1f07173b173b a4"}, {72, "0c1f07173b173b 07"}};
        // day plan 10, part 0 (byte 9 x 322): the request byte (plan 10 - 1
        // high, part 0 low), then entry 1: 23:59, cycle 255, offset 255 and the
        // sixteen splits 255; part 1 has no entry and keeps its request byte 0
        QTest::newRow("day plan 10")
            << Lc4L << vkDayPlan << "actDnLoadDayPlan" << "actUpLoadDayPlan" << "DayPlan"
            << DayPlanAtLargest(Lc4L, Group, 10)
            << TRuns{{2898, "90 173b ffff ffffffffffffffffffffffffffffffff"}, {3059, "00"}};
        // the last two steps of ring B of map 7 (the pedestrian map) of the
        // four-lamp controller, at 6 x 1216 + 608 + 30 x 19: vehicle lamps 80,
        // pedestrian lamps 30; MIN 99 (63), then MAX 240 (f0) with the end of phase
        QTest::newRow("signal map, four lamps, map 7 ring B steps 31 and 32")
            << Lc4L << vkSignalMap << "actDnLoadSignalMap" << "actUpLoadSignalMap" << "SignalMap"
            << RingStepsAtLargest(Lc4L, lct2010_4L, 7, 2, 31)
            << TRuns{{8474, "80308030803080308030803080308030 63 00 00"
                            "80308030803080308030803080308030 00 f0 01"}};
        // the first two steps of ring A of map 1 of the three-lamp controller:
        // every LSU 88 (both lamp sets dark), MIN 99, then MAX 240 with the end of phase
        QTest::newRow("signal map, three lamps, map 1 ring A steps 1 and 2")
            << Lc3L << vkSignalMap << "actDnLoadSignalMap" << "actUpLoadSignalMap" << "SignalMap"
            << RingStepsAtLargest(Lc3L, lct2010_3L, 1, 1, 1)
            << TRuns{{0, "88888888888888888888888888888888 63 00 00"
                         "88888888888888888888888888888888 00 f0 01"}};
        // the 2004 controller's time-difference map (map 2), ring B steps 31 and
        // 32 at 1216 + 608 + 30 x 19, with the four-lamp codes
        QTest::newRow("signal map, 2004, map 2 ring B steps 31 and 32")
            << Lc2004 << vkSignalMap << "actDnLoadSignalMap" << "actUpLoadSignalMap" << "SignalMap"
            << RingStepsAtLargest(Lc2004, lct2004, 2, 2, 31)
            << TRuns{{2394, "80308030803080308030803080308030 63 00 00"
                            "80308030803080308030803080308030 00 f0 01"}};
        // every pair above the diagonal: row y (4 bytes from 4y, output 0 the
        // top bit of the first byte) has the bits of the outputs after y
        QTest::newRow("conflict map, three lamps")
            << Lc3L << vkConflictMap << "actDnLoadConflictMap" << "actUpLoadConflictMap" << "ConflictMap"
            << ConflictsAtLargest(Lc3L, lct2010_3L)
            << TRuns{{0, "7fffffff 3fffffff 1fffffff 0fffffff 07ffffff 03ffffff 01ffffff 00ffffff"
                         "007fffff 003fffff 001fffff 000fffff 0007ffff 0003ffff 0001ffff 0000ffff"
                         "00007fff 00003fff 00001fff 00000fff 000007ff 000003ff 000001ff 000000ff"
                         "0000007f 0000003f 0000001f 0000000f 00000007 00000003 00000001 00000000"}};
        // the same without the fourth output of each LSU (3, 7, .. 31): its row
        // stays 0 and its bits (4 and 0 of every byte) are never set
        QTest::newRow("conflict map, four lamps")
            << Lc4L << vkConflictMap << "actDnLoadConflictMap" << "actUpLoadConflictMap" << "ConflictMap"
            << ConflictsAtLargest(Lc4L, lct2010_4L)
            << TRuns{{0, "6eeeeeee 2eeeeeee 0eeeeeee 00000000 06eeeeee 02eeeeee 00eeeeee 00000000"
                         "006eeeee 002eeeee 000eeeee 00000000 0006eeee 0002eeee 0000eeee 00000000"
                         "00006eee 00002eee 00000eee 00000000 000006ee 000002ee 000000ee 00000000"
                         "0000006e 0000002e 0000000e 00000000 00000006 00000002 00000000 00000000"}};
        // A message text of 48 bytes, the most the record holds: 24 two-byte
        // characters ("가" is b0 a1); one more character does not fit.
        const QString text(24, QChar(0xAC00));
        QVERIFY(Vms::TextFits(text));
        QVERIFY(!Vms::TextFits(text + QLatin1Char('A')));
        // entry 1 (the only message): direction 8, type 3, number 16, display
        // time 255, font 3, text and background colour 3, blinking 1, function 4,
        // display mode 2, appearing 3 at speed 255, disappearing 3 at speed 255,
        // two reserved bytes, then the text
        QTest::newRow("VMS message 16")
            << Lc4L << vkVMSMsg << "actDnVMSMsg" << "actUpVMSMsg" << "VMSMsgs" << VmsMessageAtLargest(Lc4L, text)
            << TRuns{{0, "08 03 10 ff 03 03 03 01 04 02 03 ff 03 ff 0000"}, {16, QByteArray("b0a1").repeated(24)}};
        // entry 1 (the only schedule): month 12, day 31, weekday 12 (the second
        // alternate Saturday), 23:59 to 23:59, brightness 255, all directions
        // (9), type 7; six reserved bytes
        QTest::newRow("VMS schedule 10")
            << Lc4L << vkVMSSchd << "actDnVMSSchd" << "actUpVMSSchd" << "VMSSchds" << VmsScheduleAtLargest(Lc4L)
            << TRuns{{0, "0c 1f 0c 17 3b 17 3b ff 09 07 000000000000"}};
        // channel 64 (the second frame's last, at 63 x 7): type 7 (the last of a
        // 2010 controller's list), direction 8, position 255, lane 10, use 8,
        // ring B (2), phase 127
        QTest::newRow("detector channel 64")
            << Lc4L << vkDetector << "actDnLoadDtrConfig" << "actUpLoadDtrConfig" << "Detector"
            << DetectorAtLargest(Lc4L, TfdtMaster::LastDirectChannel, 7) << TRuns{{441, "07 08 ff 0a 08 02 7f"}};
        // the 2004 controller's last channel 32 (at 31 x 7): type 6, the last of its list
        QTest::newRow("detector channel 32, 2004")
            << Lc2004 << vkDetector << "actDnLoadDtrConfig" << "actUpLoadDtrConfig" << "Detector"
            << DetectorAtLargest(Lc2004, 32, 6) << TRuns{{217, "06 08 ff 0a 08 02 7f"}};
        // 2004: six outputs of vehicle X (40, the last of its list) and pedestrian
        // GF (20), the lane control 1, the flash time 255
        QTest::newRow("flash map, 2004")
            << Lc2004 << vkFlashMap << "actDnLoadFlashMap" << "actUpLoadFlashMap" << "FlashMap" << FlashMapAtLargest(Lc2004, lct2004)
            << TRuns{{0, "402040204020402040204020 01 ff"}};
        // four lamps: eight outputs with the same codes, then the flash time
        QTest::newRow("flash map, four lamps")
            << Lc4L << vkFlashMap << "actDnLoadFlashMap" << "actUpLoadFlashMap" << "FlashMap" << FlashMapAtLargest(Lc4L, lct2010_4L)
            << TRuns{{0, "40204020402040204020402040204020 ff"}};
        // three lamps: sixteen LSUs with both halves X (8), then the flash time
        QTest::newRow("flash map, three lamps")
            << Lc3L << vkFlashMap << "actDnLoadFlashMap" << "actUpLoadFlashMap" << "FlashMap" << FlashMapAtLargest(Lc3L, lct2010_3L)
            << TRuns{{0, "88888888888888888888888888888888 ff"}};
        // eight entries of two bytes: the direction 1 to 8, then ring B phase 7
        // (7 + 8) as both the main (bits 0-3) and the sub phase (bits 4-7)
        QTest::newRow("spill-back, eight directions")
            << Lc4L << vkSpillBack << "actDnTFDTEx" << "actUpTFDTEx" << "SpillBacks" << SpillBacksAtLargest(Lc4L)
            << TRuns{{0, "01ff 02ff 03ff 04ff 05ff 06ff 07ff 08ff"}};
        // the sixteen straight bytes, then the sixteen left-turn bytes (SSL
        // among them), each with its four flags in bits 0-3
        QTest::newRow("countdown timers, every display")
            << Lc4L << vkCarTimer << "actDnCarTimer" << "actUpCarTimer" << "CarTimer" << CarTimersAtLargest(Lc4L)
            << TRuns{{0, "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f 0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f"}};
        // day plan 9 with sixteen entries, the most a plan holds: part 0 (byte 8 x
        // 322) requested as plan 9 - 1 high, part 0 low; part 1 (161 bytes on)
        // requested with part 1; its last slot (1 + 7 x 20 on) entry 16: 23:59,
        // cycle, offset and splits 255
        QTest::newRow("day plan 9, entry 16")
            << Lc4L << vkDayPlan << "actDnLoadDayPlan" << "actUpLoadDayPlan" << "DayPlan"
            << DayPlanAtLargest(Lc4L, Group, 9, 16)
            << TRuns{{2576, "80"}, {2737, "81"}, {2878, "173b ffff ffffffffffffffffffffffffffffffff"}};
    }
    void largestRecord()
    {
        QFETCH(int, lc);
        QFETCH(TVerifyKind, kind);
        QFETCH(QString, download);
        QFETCH(QString, upload);
        QFETCH(QString, block);
        QFETCH(QStringList, setup);
        QFETCH(TRuns, expected);
        RoundTrip(lc, kind, download, upload, block, setup, expected);
    }

    // The group's weekly plan and special days with the largest day-plan number
    // their lists offer (the group's day plans, plan 10 among them: the largest
    // the TOD plan editor numbers), the last month and the last day.
    void largestGroupPlans_data()
    {
        QTest::addColumn<TVerifyKind>("kind");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("upload");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QStringList>("setup"); // the day plan, month and day in braces
        QTest::addColumn<TRuns>("expected");
        QStringList week;
        for (int day = 1; day <= 7; ++day)
            week << QStringLiteral("REPLACE INTO SCS_M_SAWPLAN (SA_NO, SA_WEEK, SA_DPLAN) VALUES (%1, %2, {plan})")
                        .arg(Group).arg(day);
        // Sunday to Saturday, one byte each: day plan 10
        QTest::newRow("weekly plan") << vkWeekPlan << "actDnLoadWeekPlan" << "actUpLoadWeekPlan" << "WeekPlan" << week
                                     << TRuns{{0, "0a0a0a0a0a0a0a"}};
        QStringList special;
        for (int entry : {1, 30})
            special << QStringLiteral("REPLACE INTO SCS_M_SAHPLAN (SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) "
                                      "VALUES (%1, %2, {month}, {day}, {plan})")
                           .arg(Group).arg(entry);
        // entries 1 and 30 (3 bytes each): month 12, day 31, day plan 10
        QTest::newRow("special days 1 and 30") << vkHoliday << "actDnLoadHolyDayPlan" << "actUpLoadHolyDayPlan"
                                               << "HoliDayPlan" << special
                                               << TRuns{{0, "0c1f0a"}, {87, "0c1f0a"}};
    }
    void largestGroupPlans()
    {
        QFETCH(TVerifyKind, kind);
        QFETCH(QString, download);
        QFETCH(QString, upload);
        QFETCH(QString, block);
        QFETCH(QStringList, setup);
        QFETCH(TRuns, expected);
        // The fixture's day plan 11 lies past what the TOD plan editor numbers (1..10).
        QSqlQuery q(DM->Con());
        for (const QString &sql : QStringList{QStringLiteral("DELETE FROM SCS_M_SADPLAN WHERE SA_NO = %1 AND SA_DPLAN > 10")
                                                  .arg(Group)}
                                      + DayPlanAtLargest(Lc4L, Group, 10))
            QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
        const TGridColumns cols = TodDayPlan::SpecialPlanColumns(TodDayPlan::LoadDayPlanNumbers(DM->Con(), Group));
        const int plan = LargestOf(cols, QStringLiteral("SA_DPLAN"));
        const int month = LargestOf(cols, QStringLiteral("SA_MON"));
        const int day = LargestOf(cols, QStringLiteral("SA_DAY"));
        QStringList statements;
        for (const QString &sql : setup)
            statements << QString(sql)
                              .replace(QLatin1String("{plan}"), QString::number(plan))
                              .replace(QLatin1String("{month}"), QString::number(month))
                              .replace(QLatin1String("{day}"), QString::number(day));
        RoundTrip(Lc4L, kind, download, upload, block, statements, expected);
    }

    // The group's day plan 2 as the fixture holds it (nine entries read over both
    // parts, one without a cycle row left out, one without its offset row sent
    // with offset 0), for the four-lamp controller given the 2004 controller's
    // time-plan rows: it reaches the controller as the golden block has it and
    // verifies equal, part 1 included.
    void fixtureDayPlan()
    {
        QStringList columns{"INT_TPLAN", "INT_TPLANINDEX", "INT_OFFSET"};
        for (int n = 1; n <= 8; ++n)
            columns << QStringLiteral("INT_ASPLIT%1").arg(n) << QStringLiteral("INT_BSPLIT%1").arg(n);
        const QString copy = QStringLiteral("INSERT IGNORE INTO SCS_M_INTTPLAN (INT_LCNO, %1) SELECT %2, %1 "
                                            "FROM SCS_M_INTTPLAN WHERE INT_LCNO = %3 AND INT_TPLAN = 2")
                                 .arg(columns.join(QStringLiteral(", ")))
                                 .arg(Lc4L)
                                 .arg(Lc2004);
        RoundTrip(Lc4L, vkDayPlan, "actDnLoadDayPlan", "actUpLoadDayPlan", "DayPlan", {copy},
                  {{322, DayPlanGolden().mid(322, 322).toHex()}});
    }

private:
    // Runs `statements`, then downloads the kind to the simulated controller `lc`
    // (the day plan chosen by the last run's offset), finds `expected` in its
    // record, uploads it and verifies: the one message says both sides match.
    void RoundTrip(int lc, TVerifyKind kind, const QString &download, const QString &upload, const QString &block,
                   const QStringList &statements, const TRuns &expected)
    {
        QSqlQuery q(DM->Con());
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));

        auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Executor().ShowProgress = false;
        w->show();
        w->SetTCDV_ID(lc);
        w->ShowTab(VerifyKindSpec(kind).Tab);
        if (kind == vkDayPlan)
            w->DayPlanSpinner()->setValue(expected.firstKey() / 322 + 1); // 322 bytes a plan
        if (kind == vkSignalMap)
            w->GennType()->setCurrentIndex(expected.firstKey() / 1216); // 1216 bytes a map
        for (const QString &name : {download, upload, VerifyKindSpec(kind).Action})
            QVERIFY2(w->Action(name), qPrintable(name));
        w->Action(download)->trigger();
        const QByteArray stored = F.Store->block(lc, block);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QByteArray want = QByteArray::fromHex(it.value());
            QVERIFY2(stored.size() >= it.key() + want.size(), qPrintable(block));
            QCOMPARE(stored.mid(it.key(), want.size()).toHex(' '), want.toHex(' '));
        }

        w->Action(upload)->trigger();
        FMsg->clear();
        w->Action(VerifyKindSpec(kind).Action)->trigger();
        QCOMPARE(FMsg->count(), 1);
        QString match = siText(QStringLiteral("TfrmTCDV_C_DBUpDn"), VerifyKindSpec(kind).Match);
        if (kind == vkSignalMap) // the map's name first
            match.prepend(siText(QStringLiteral("TfrmTCDV_C_DBUpDn"), QStringLiteral("IDS_508"))
                              .replace(QLatin1String("%s"), w->GennType()->currentText()));
        QCOMPARE(FMsg->last().text, match);
    }
};

QTEST_MAIN(TstIntegrityRoundTrip)
#include "tst_integrity_roundtrip.moc"
