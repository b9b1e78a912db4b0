// One table over the editable columns that a download carries to a controller:
// each row is a centre field that a download reader packs, with the width the
// controller's record gives it (written by hand from the record layouts) and the
// editor's column that fills it (for a grid turned on its side, the editor's
// row). Every download reader is listed and every field it selects has a row
// (so a new field without a bound fails here); the editor's bound keeps within the
// field; the largest value the editor accepts survives download, upload and
// verify unchanged, and the first value past it is refused, typed or pasted,
// with the range in the message. Against the transfer fixture database.
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "LinkedDataModule.h"
#include "TransferTestSupport.h"
#include "core/grid/GridBounds.h"
#include "core/grid/GridClipboard.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "intersection/CarTimer.h"
#include "intersection/SpillBack.h"
#include "intersection/StartupVariables.h"
#include "intersection/TfdtMaster.h"
#include "intersection/untSpillbackParameter.h"
#include "intersection/untTCDV_E_ConflictMap.h"
#include "intersection/untTCDV_E_FlashMap.h"
#include "intersection/untTfdtMaster.h"
#include "intersection/untVMSMsgPlan.h"
#include "plans/ReservePlanUnit.h"
#include "plans/TcdvTodUnit.h"
#include "plans/TodOutputMapUnit.h"
#include "plans/TodDayPlanUnit.h"
#include "plans/TodSignalMapUnit.h"
#include "transfer/TransferReaders.h"
#include "transfer/TransferSaves.h"
#include "transfer/TransferVerify.h"

using namespace TransferFixture;

namespace {

const QString kDb = QStringLiteral("tst_integrity_fields");

struct TWidth
{
    int Min, Max;
};

// The editor's column of a field, as the editor builds it (value lists included).
using TColumnOf = std::function<TGridColumn()>;

struct TFieldRow
{
    QString Table, Field;
    TWidth Width;        // what the controller's record holds
    TColumnOf Column;    // the editor's column
    QString ColumnName;  // its name, when not the field's (a row-wise grid: what tells the row apart)
    // For a grid turned on its side, one row per field: the bound of the field's
    // row (no column holds it) and whether the editor keeps a value as entered.
    std::function<QPair<int, int>()> RowBound = {};
    std::function<bool(int)> Keeps = {};
};

template <class W>
TGridColumn WindowColumn(const QString &name, const std::function<void(W &)> &prepare = {})
{
    W w;
    if (prepare)
        prepare(w);
    const int col = w.GridModel()->ColumnIndex(name);
    return col >= 0 ? w.GridModel()->Column(col) : TGridColumn();
}

TGridColumn Of(const TGridColumns &cols, const QString &name)
{
    for (const TGridColumn &c : cols)
        if (c.Name == name)
            return c;
    return TGridColumn();
}

// The bound an editor column puts on its values: its range, the values of its
// list, 0..1 for a check box; false when it has none.
bool BoundOf(const TGridColumn &c, int *lo, int *hi)
{
    if (c.Spin) {
        *lo = int(c.SpinMin);
        *hi = int(c.SpinMax);
        return true;
    }
    if (c.Editor == QLatin1String("cxEditRepositoryCheckBoxItem")) {
        *lo = 0;
        *hi = 1;
        return true;
    }
    if (!c.Items.isEmpty()) {
        *lo = INT_MAX;
        *hi = INT_MIN;
        for (const TGridItem &i : c.Items) {
            *lo = qMin(*lo, i.Value.toInt());
            *hi = qMax(*hi, i.Value.toInt());
        }
        return true;
    }
    return false;
}

bool Within(const TFieldRow &r, int lo, int hi)
{
    return lo >= r.Width.Min && hi <= r.Width.Max;
}

QString WidthText(const TFieldRow &r, int lo, int hi)
{
    return QStringLiteral("%1: %2..%3 in %4..%5").arg(r.Field).arg(lo).arg(hi).arg(r.Width.Min).arg(r.Width.Max);
}

QList<TFieldRow> Fields()
{
    const auto flash = [](const QString &n) { return [n] { return WindowColumn<TfrmTCDV_E_FlashMap>(n); }; };
    const auto spill = [](const QString &n) { return [n] { return WindowColumn<TFormSpillbackParameter>(n); }; };
    const auto tfdt = [](const QString &n) { return [n] { return WindowColumn<TFormTfdtMaster>(n); }; };
    const auto ring = [](const QString &n) { return [n] { return Of(TodSignalMap::RingColumns(), n); }; };
    const auto reserve = [](const QString &n) { return [n] { return Of(ReservePlan::Columns(lct2010_4L), n); }; };
    const auto schedule = [](const QString &n) {
        return [n] {
            TfrmVMSMsgPlan w;
            const int col = w.SchdModel()->ColumnIndex(n);
            return col >= 0 ? w.SchdModel()->Column(col) : TGridColumn();
        };
    };
    const auto message = [](const QString &n) {
        return [n] {
            TfrmVMSMsgPlan w;
            const int col = w.MsgModel()->ColumnIndex(n);
            return col >= 0 ? w.MsgModel()->Column(col) : TGridColumn();
        };
    };
    const auto day = [](const QString &n) { return [n] { return Of(TodDayPlan::DayPlanColumns(), n); }; };
    const auto split = [](const QString &n) { return [n] { return Of(TcdvTod::SplitColumns(), n); }; };
    // The special days list the group's day-plan numbers, as the editor loads them.
    const auto special = [](const QString &n) {
        return [n] {
            return Of(TodDayPlan::SpecialPlanColumns(
                          TodDayPlan::LoadDayPlanNumbers(QSqlDatabase::database(QStringLiteral("fixture")), Group)),
                      n);
        };
    };
    QList<TFieldRow> rows{
        // flash map: the flash time one byte, the lane-control flag one byte of 0/1
        {"SCS_M_INTFLSMAP", "INT_FLASHTIME", {0, 255}, flash("INT_FLASHTIME")},
        {"SCS_M_INTFLSMAP", "INT_VARIABCNTL", {0, 1}, flash("INT_VARIABCNTL")},
        // conflict map: one bit per pair
        {"SCS_M_INTCONFLICT", "INT_CONFLICTYN", {0, 1},
         [] { return WindowColumn<TfrmTCDV_E_ConflictMap>(QStringLiteral("Column2")); }, "Column2"},
        // spill-back entries: the direction byte, a nibble of phase + 8 for ring B
        {"SCS_M_INTSPILLBACK2", "INT_SPILLBACKINDEX", {1, 8}, spill("INT_SPILLBACKINDEX")},
        {"SCS_M_INTSPILLBACK2", "MAIN_RING", {1, 2}, spill("MAIN_RING")},
        {"SCS_M_INTSPILLBACK2", "MAIN_PHASE", {0, 7}, spill("MAIN_PHASE")},
        {"SCS_M_INTSPILLBACK2", "SUB_RING", {1, 2}, spill("SUB_RING")},
        {"SCS_M_INTSPILLBACK2", "SUB_PHASE", {0, 7}, spill("SUB_PHASE")},
        // detectors: one byte each
        {"SCS_M_TFDTOPERATE", "TFDT_DIR", {0, 255}, tfdt("TFDT_DIR")},
        {"SCS_M_TFDTOPERATE", "TFDT_POSITION", {0, 255}, tfdt("TFDT_POSITION")},
        {"SCS_M_TFDTOPERATE", "TFDT_LANE", {0, 255}, tfdt("TFDT_LANE")},
        {"SCS_M_TFDTOPERATE", "TFDT_USE", {0, 255}, tfdt("TFDT_USE")},
        {"SCS_M_TFDTOPERATE", "TFDT_RING", {0, 255}, tfdt("TFDT_RING")},
        {"SCS_M_TFDTOPERATE", "TFDT_PHASE", {0, 255}, tfdt("TFDT_PHASE")},
        // signal map steps: minimum and maximum one byte each, the end of phase a flag
        {"SCS_M_INTSIGMAP", "INT_MINSPLIT", {0, 255}, ring("INT_MINSPLIT")},
        {"SCS_M_INTSIGMAP", "INT_MAXSPLIT", {0, 255}, ring("INT_MAXSPLIT")},
        {"SCS_M_INTSIGMAP", "INT_EOP", {0, 1}, ring("INT_EOP")},
        // reservations: bytes of the date and times; the function and its map number
        // share one byte, four bits each
        {"SCS_M_INTFPLAN", "INT_RSRVMONTH", {0, 255}, reserve("INT_RSRVMONTH")},
        {"SCS_M_INTFPLAN", "INT_RSRVDAY", {0, 255}, reserve("INT_RSRVDAY")},
        {"SCS_M_INTFPLAN", "INT_RSRVWKD", {0, 255}, reserve("INT_RSRVWKD")},
        {"SCS_M_INTFPLAN", "INT_CNTLSTARTHOUR", {0, 255}, reserve("INT_CNTLSTARTHOUR")},
        {"SCS_M_INTFPLAN", "INT_CNTLSTARTMIN", {0, 255}, reserve("INT_CNTLSTARTMIN")},
        {"SCS_M_INTFPLAN", "INT_CNTLENDHOUR", {0, 255}, reserve("INT_CNTLENDHOUR")},
        {"SCS_M_INTFPLAN", "INT_CNTLENDMIN", {0, 255}, reserve("INT_CNTLENDMIN")},
        {"SCS_M_INTFPLAN", "INT_CNTLTYPE", {0, 15}, reserve("INT_CNTLTYPE")},
        {"SCS_M_INTFPLAN", "INT_CNTLSPCNO", {0, 15}, reserve("INT_CNTLSPCNO")},
        // VMS schedules: one byte each
        {"SCS_M_VMSSCHEDULE", "INT_MSGMONTH", {0, 255}, schedule("INT_MSGMONTH")},
        {"SCS_M_VMSSCHEDULE", "INT_MSGDAY", {0, 255}, schedule("INT_MSGDAY")},
        {"SCS_M_VMSSCHEDULE", "INT_MSGWKD", {0, 255}, schedule("INT_MSGWKD")},
        {"SCS_M_VMSSCHEDULE", "INT_STARTHOUR", {0, 255}, schedule("INT_STARTHOUR")},
        {"SCS_M_VMSSCHEDULE", "INT_STARTMIN", {0, 255}, schedule("INT_STARTMIN")},
        {"SCS_M_VMSSCHEDULE", "INT_ENDHOUR", {0, 255}, schedule("INT_ENDHOUR")},
        {"SCS_M_VMSSCHEDULE", "INT_ENDMIN", {0, 255}, schedule("INT_ENDMIN")},
        {"SCS_M_VMSSCHEDULE", "INT_BRIGHT", {0, 255}, schedule("INT_BRIGHT")},
        {"SCS_M_VMSSCHEDULE", "INT_DIRECTION", {0, 255}, schedule("INT_DIRECTION")},
        {"SCS_M_VMSSCHEDULE", "INT_TYPE", {0, 255}, schedule("INT_TYPE")},
        // VMS messages: one byte each (the text is held to its 48 bytes apart)
        {"SCS_M_VMSMESSAGE", "MSG_DIRECTION", {0, 255}, message("MSG_DIRECTION")},
        {"SCS_M_VMSMESSAGE", "MSG_TYPE", {0, 255}, message("MSG_TYPE")},
        {"SCS_M_VMSMESSAGE", "MSG_DISPTIME", {0, 255}, message("MSG_DISPTIME")},
        {"SCS_M_VMSMESSAGE", "MSG_FONT", {0, 255}, message("MSG_FONT")},
        {"SCS_M_VMSMESSAGE", "MSG_TEXTCOLOR", {0, 255}, message("MSG_TEXTCOLOR")},
        {"SCS_M_VMSMESSAGE", "MSG_BACKCOLOR", {0, 255}, message("MSG_BACKCOLOR")},
        {"SCS_M_VMSMESSAGE", "MSG_BLINK", {0, 255}, message("MSG_BLINK")},
        {"SCS_M_VMSMESSAGE", "MSG_FUNCTYPE", {0, 255}, message("MSG_FUNCTYPE")},
        {"SCS_M_VMSMESSAGE", "MSG_DISPMODE", {0, 255}, message("MSG_DISPMODE")},
        {"SCS_M_VMSMESSAGE", "MSG_APPEARTYPE", {0, 255}, message("MSG_APPEARTYPE")},
        {"SCS_M_VMSMESSAGE", "MSG_APPEARSPEED", {0, 255}, message("MSG_APPEARSPEED")},
        {"SCS_M_VMSMESSAGE", "MSG_DISAPPEARTYPE", {0, 255}, message("MSG_DISAPPEARTYPE")},
        {"SCS_M_VMSMESSAGE", "MSG_DISAPPEARSPEED", {0, 255}, message("MSG_DISAPPEARSPEED")},
        // day plans: the switching time, one byte each
        {"SCS_M_SADPLAN", "SA_STARTHOUR", {0, 255}, day("SA_STARTHOUR")},
        {"SCS_M_SADPLAN", "SA_STARTMIN", {0, 255}, day("SA_STARTMIN")},
        // day plans: the cycle length, offset and splits the day plan's entries
        // point at, one byte each, edited in the TOD plan editor's time-plan grid
        {"SCS_M_SAAPLAN", "SA_CYCLELENGTH", {0, 255}, split("SA_CYCLELENGTH")},
        {"SCS_M_INTTPLAN", "INT_OFFSET", {0, 255}, split("INT_OFFSET")},
        // special days: month, day and day-plan number, one byte each (the week
        // plan's day-plan numbers are chosen from the same list)
        {"SCS_M_SAHPLAN", "SA_MON", {0, 255}, special("SA_MON")},
        {"SCS_M_SAHPLAN", "SA_DAY", {0, 255}, special("SA_DAY")},
        {"SCS_M_SAHPLAN", "SA_DPLAN", {0, 255}, special("SA_DPLAN")},
    };
    for (int n = 1; n <= 8; ++n)
        for (const char ring : {'A', 'B'}) {
            const QString name = QStringLiteral("INT_%1SPLIT%2").arg(QLatin1Char(ring)).arg(n);
            rows.append({"SCS_M_INTTPLAN", name, {0, 255}, split(name)});
        }
    // The output map: one grid row per field, ranges per row (for every
    // direction: the widest any cell of the row allows). Flags one bit, the
    // location two; an LSU number is sent as number - 1 in four bits, an output
    // kind, ring, phase and pedestrian extension in four bits, the pedestrian
    // solid and flash times a byte each.
    const QMap<QString, TWidth> outputWidths{
        {"INT_VEHYN", {0, 1}},     {"INT_PEDBIKEYN", {0, 1}},  {"INT_PEDYN", {0, 1}},
        {"INT_INSTALLYN", {0, 3}}, {"INT_GOLSU", {0, 16}},     {"INT_GOSORT", {0, 15}},
        {"INT_LEFTYN", {0, 16}},   {"INT_LEFTSORT", {0, 15}},  {"INT_PEDLSU", {0, 16}},
        {"INT_PEDSORT", {0, 15}},  {"INT_BIKELSU", {0, 16}},   {"INT_BIKESORT", {0, 15}},
        {"INT_RIGHTLSU", {0, 16}}, {"INT_RIGHTSORT", {0, 15}}, {"INT_BUSLSU", {0, 16}},
        {"INT_BUSSORT", {0, 15}},  {"INT_GENPHASE", {0, 15}},  {"INT_SPCPHASE", {0, 15}},
        {"INT_GENRING", {0, 15}},  {"INT_SPCRING", {0, 15}},   {"INT_PEDSOLID", {0, 255}},
        {"INT_PEDFLASH", {0, 255}}, {"INT_PEDEXT", {0, 15}}};
    for (auto it = outputWidths.cbegin(); it != outputWidths.cend(); ++it) {
        const QString field = it.key();
        rows.append({"SCS_M_INTOUTPED", field, it.value(), {}, QString(), [field] {
                         TGridModel m;
                         TodOutputMap::InitOutputMapGrid(&m);
                         const int row = int(TodOutputMap::RowFields().indexOf(field));
                         QPair<int, int> wide{INT_MAX, INT_MIN};
                         for (int d = 1; row >= 0 && d <= TodOutputMap::Directions; ++d) {
                             const QPair<int, int> r = TodOutputMap::CellRange(m, row, d);
                             wide = {qMin(wide.first, r.first), qMax(wide.second, r.second)};
                         }
                         return wide;
                     },
                     [field](int v) {
                         TGridModel m;
                         TodOutputMap::InitOutputMapGrid(&m);
                         const int row = int(TodOutputMap::RowFields().indexOf(field));
                         // every direction takes it, or refuses it with the range
                         // in the message and leaves the cell as it was
                         for (int d = 1; d <= TodOutputMap::Directions; ++d) {
                             m.SetValue(row, 1 + d, QVariant());
                             if (TodOutputMap::EditCell(&m, row, d, v)) {
                                 if (m.Value(row, 1 + d) != QVariant(v))
                                     return false;
                                 continue;
                             }
                             const QPair<int, int> r = TodOutputMap::CellRange(m, row, d);
                             const QString text = BoundText(TodOutputMap::CellColumn(m, row, d));
                             [&] {
                                 QVERIFY(m.Value(row, 1 + d).isNull());
                                 QVERIFY2(text.endsWith(QStringLiteral(": %1부터 %2까지 입력할 수 있습니다.")
                                                            .arg(r.first).arg(r.second)), qPrintable(text));
                             }();
                             return false;
                         }
                         return true;
                     }});
    }
    // The start-up variables: one grid row per field, bits of the record's bytes
    // (a 2004 and a 2010 record pack them differently).
    const QList<QPair<TLcTypeEx, QMap<QString, TWidth>>> startupWidths{
        {lct2004,
         {{"INT_DUALTIME", {0, 7}}, {"INT_SPILLCONT", {0, 7}}, {"INT_RING", {0, 1}}, {"INT_ACTYN", {0, 15}},
          {"INT_GAPTIME", {0, 255}}, {"INT_LMTLOS", {0, 255}}, {"INT_MANUALOPT", {0, 1}},
          {"INT_GENMAIN", {0, 15}}, {"INT_GENDUAL", {0, 255}}, {"INT_SPCMAIN", {0, 255}},
          {"INT_SPCDUAL", {0, 255}}}},
        {lct2010_4L,
         {{"INT_FULLACT", {0, 1}},     {"INT_DUALTIME", {0, 7}},    {"INT_SPILLPROC", {0, 1}},
          {"INT_SPILLCONT", {0, 3}},   {"INT_RING", {0, 1}},        {"INT_ACTYN", {0, 15}},
          {"INT_GAPTIME", {0, 255}},   {"INT_LMTLOS", {0, 255}},    {"INT_GENMAIN", {0, 15}},
          {"INT_GENDUAL", {0, 255}},   {"INT_MANUALOPT", {0, 1}},   {"INT_NORMALPUSH", {0, 1}},
          {"INT_FLASHPUSH", {0, 1}},   {"INT_FLASHPUSHOP", {0, 1}}, {"INT_PUSHCYCLE", {0, 1}},
          {"INT_SIGMAPMTD", {0, 1}},   {"INT_ACTPHASE1", {0, 1}},   {"INT_ACTPHASE2", {0, 1}},
          {"INT_SPCMAIN", {0, 255}},   {"INT_SPCDUAL", {0, 255}},   {"INT_SPC1DUAL", {0, 255}},
          {"INT_SPC2DUAL", {0, 255}},  {"INT_SPC3DUAL", {0, 255}},  {"INT_SPC4DUAL", {0, 255}},
          {"INT_SPC5DUAL", {0, 255}},  {"INT_PREBUS", {0, 1}},      {"INT_JUMPPHASE", {0, 1}},
          {"INT_PREEMERGENCY", {0, 1}}, {"INT_CHECKMONTH", {0, 1}}, {"INT_POWERDIM", {0, 1}},
          {"INT_POWERFLASH", {0, 1}},  {"INT_ARINGACT", {0, 255}},  {"INT_BRINGACT", {0, 255}},
          {"INT_VOICEYN", {0, 1}},     {"INT_DAYVOL", {0, 3}},      {"INT_NIGHTVOL", {0, 3}},
          {"INT_VOICECYCLE", {0, 3}},  {"INT_NIGHTSTART", {0, 7}},  {"INT_NIGHTEND", {0, 7}}}}};
    for (const auto &[type, widths] : startupWidths) {
        const QList<Startup::TRow> editorRows = Startup::Rows(type);
        for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
            Startup::TRow row;
            for (const Startup::TRow &r : editorRows)
                if (r.Column == it.key())
                    row = r;
            rows.append({"SCS_M_INTSTARTUP", it.key(), it.value(), {}, type == lct2004 ? "2004" : "2010",
                         [row] {
                             if (row.Column.isEmpty())
                                 return qMakePair(INT_MAX, INT_MIN); // no row of the editor
                             const Startup::TBounds b = Startup::Bounds(row);
                             return qMakePair(b.Min, b.Max);
                         },
                         [row](int v) { return !row.Column.isEmpty() && Startup::Fits(row, v); }});
        }
    }
    // The lamp type of each LSU: one bit, chosen from two values.
    for (int n = 1; n <= TodOutputMap::LsuCount; ++n) {
        const QString sig = QStringLiteral("INT_LSU%1SIG").arg(n, 2, 10, QLatin1Char('0'));
        rows.append({"SCS_M_INTLSU", QStringLiteral("INT_LSU%1LAMP").arg(n, 2, 10, QLatin1Char('0')), {0, 1},
                     [sig] { return Of(TodOutputMap::LsuTypeColumns(), sig); }, sig});
    }
    // Countdown timers: each display's straight and left-turn byte carries four
    // flags in bits 0 to 3, each a check cell of the editor (0..1).
    for (const QString &d : CarTimer::Displays())
        for (int line = 1; line <= 8; ++line) {
            const QString cell = CarTimer::CellName(d, line);
            rows.append({"SCS_M_CARTIMER", line <= 4 ? d : d + "L", {0, 1},
                         [cell] { return Of(CarTimer::Columns(), cell); }, cell});
        }
    return rows;
}

// What the readers select that is no value of an editor: the keys and indexes
// the rows are found and placed by, the registration filter, and the lamp codes
// of the outputs (chosen from their code lists, never typed as numbers).
const QStringList kNotEdited{"INT_LCNO", "INT_YNO", "INT_XNO", "TFDT_NO", "TFDT_REGFLAG", "INT_STEPNO",
                             "INT_PLANCLSS", "INT_RING", "INT_FPLANINDEX", "TFDT_TYPE",
                             "SA_NO", "INT_SANO", "SA_HPLANINDEX", "SA_WEEK", "INT_MSGINDEX", "MSG_INDEX", "INT_OUTDIR",
                             // the day plan's entries and the plan rows they choose
                             "SA_DPLANINDEX", "SA_APLAN", "SA_APLANINDEX", "SA_CYCLE", "SA_SPLIT", "SA_OFFSET",
                             "INT_TPLAN", "INT_TPLANINDEX",
                             // the message text: no number; its save holds it to the 48 bytes sent
                             "MSG_MESSAGE"};

// The download readers.
const QStringList kReaders{"LoadHFlashMap", "LoadHConflictMap", "LoadHSpillBacks", "LoadHDetector",
                           "LoadHSignalMapRing", "LoadHFunctionTable", "LoadHHoliDayPlan",
                           "LoadHWeekPlan", "LoadHVMSSchds", "LoadHVMSMsgs", "LoadHCarTimer", "LoadHInOutPed",
                           "LoadHStartupCode", "LoadHDayPlan"};

// The field names a reader's statements name (tables and parameters left out),
// and those it builds from a list of names: the literals of a `const char
// *const names[N] = {...}` list, each as it is and with every suffix a quoted
// column pattern ("`%1L`") adds.
QStringList ReaderFields(const QString &source, const QString &reader)
{
    const int start = source.indexOf(QRegularExpression("\\n[A-Za-z]+ " + reader + "\\("));
    if (start < 0)
        return {};
    const int end = source.indexOf(QStringLiteral("\n}\n"), start);
    const QString body = source.mid(start, end - start);
    QStringList names;
    static const QRegularExpression word(QStringLiteral("(?<![:A-Za-z_])((?:INT|TFDT|MAIN|SUB|SA|MSG)_[A-Z0-9_%]+)"));
    // A name built with %1 over a counted loop stands for each number of the
    // loop (two digits when the loop's numbers are padded).
    static const QRegularExpression loop(QStringLiteral("for \\(int \\w+ = 1; \\w+ <= (\\d+);"));
    const QRegularExpressionMatch counted = loop.match(body);
    const int count = counted.hasMatch() ? counted.captured(1).toInt() : 0;
    const bool padded = body.contains(QStringLiteral(", 2, 10, QLatin1Char('0')"));
    for (auto it = word.globalMatch(body); it.hasNext();) {
        const QString n = it.next().captured(1);
        QStringList expanded{n};
        if (n.contains(QLatin1String("%1"))) {
            expanded.clear();
            for (int i = 1; i <= count; ++i)
                expanded << QString(n).replace(QLatin1String("%1"), padded ? QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))
                                                                            : QString::number(i));
        }
        for (const QString &e : expanded)
            if (!names.contains(e))
                names << e;
    }
    static const QRegularExpression list(QStringLiteral("const char \\*const \\w+\\[\\d+\\] = \\{([^}]*)\\}"));
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z0-9_]+)\""));
    static const QRegularExpression pattern(QStringLiteral("`%1([A-Za-z0-9_]*)`"));
    QStringList suffixes;
    for (auto it = pattern.globalMatch(body); it.hasNext();)
        suffixes << it.next().captured(1);
    for (auto it = list.globalMatch(body); it.hasNext();) {
        const QString items = it.next().captured(1);
        for (auto lit = literal.globalMatch(items); lit.hasNext();) {
            const QString n = lit.next().captured(1);
            for (const QString &suffix : suffixes)
                if (!names.contains(n + suffix))
                    names << n + suffix;
        }
    }
    return names;
}

} // namespace

Q_DECLARE_METATYPE(TColumnOf)

class TstIntegrityFields : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QSqlDatabase FDb;
    std::unique_ptr<ScriptedMsgDlg> FMsg;

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(FDir.isValid());
        QVERIFY(Create(kDb));
        FDb = TestDb::open(kDb, QStringLiteral("fixture"));
        QVERIFY(FDb.isOpen());
        DM = TestConsole::OpenLinkedDataModule(FDir.path(), kDb);
        QVERIFY(DM);
        FMsg = std::make_unique<ScriptedMsgDlg>();
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    }
    void cleanupTestCase() { FMsg.reset(); }

    // Every field the readers of these kinds select has a row of the table (or is a key).
    void everyReaderFieldHasARow()
    {
        QFile f(TestDb::sourceDir() + QStringLiteral("/src/transfer/TransferReaders.cpp"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(f.readAll());
        QStringList known = kNotEdited;
        for (const TFieldRow &r : Fields())
            known << r.Field;
        QStringList missing;
        for (const QString &reader : kReaders) {
            const QStringList names = ReaderFields(source, reader);
            QVERIFY2(!names.isEmpty(), qPrintable(reader));
            for (const QString &n : names)
                if (!known.contains(n))
                    missing << reader + ":" + n;
        }
        QCOMPARE(missing, QStringList());
        // Every download reader is in the list (the signal map's reads its rings).
        static const QRegularExpression def(QStringLiteral("\\n[A-Za-z]+ (LoadH\\w+)\\("));
        QStringList unlisted;
        for (auto it = def.globalMatch(source); it.hasNext();) {
            const QString reader = it.next().captured(1);
            if (!kReaders.contains(reader) && reader != QLatin1String("LoadHSignalMap"))
                unlisted << reader;
        }
        QCOMPARE(unlisted, QStringList());
    }

    // The editor's bound keeps within the controller's field, and the first value
    // past it is refused where it is typed, with the range in the message.
    void boundKeepsWithinTheField_data()
    {
        QTest::addColumn<int>("row");
        const QList<TFieldRow> rows = Fields();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(qPrintable(rows[i].ColumnName.isEmpty() ? rows[i].Field
                                                                  : rows[i].Field + "/" + rows[i].ColumnName))
                << i;
    }
    void boundKeepsWithinTheField()
    {
        QFETCH(int, row);
        const TFieldRow r = Fields().at(row);
        int lo = 0, hi = 0;
        if (r.RowBound) {
            // A row of a grid on its side: its largest value is kept, the first
            // past either end is not (refused or held to the range).
            std::tie(lo, hi) = r.RowBound();
            QVERIFY2(lo <= hi, qPrintable(r.Field + " has no row"));
            QVERIFY2(Within(r, lo, hi), qPrintable(WidthText(r, lo, hi)));
            QVERIFY(r.Keeps(hi));
            QVERIFY(r.Keeps(lo));
            QVERIFY(!r.Keeps(hi + 1));
            QVERIFY(!r.Keeps(lo - 1));
            return;
        }
        const TGridColumn c = r.Column();
        QCOMPARE(c.Name, r.ColumnName.isEmpty() ? r.Field : r.ColumnName);
        const bool bounded = BoundOf(c, &lo, &hi);
        QVERIFY2(bounded, qPrintable(r.Field + " has no bound"));
        QVERIFY2(Within(r, lo, hi), qPrintable(WidthText(r, lo, hi)));
        if (!c.Spin)
            return; // a list or a check box offers only its values
        TGridModel m;
        m.SetColumns({c});
        m.AppendRecord();
        QSignalSpy refused(&m, &TGridModel::EditRefused);
        QVERIFY(m.setData(m.index(0, 0), hi));
        QCOMPARE(m.Value(0, 0).toInt(), hi);
        QVERIFY(!m.setData(m.index(0, 0), hi + 1));
        QVERIFY(!m.setData(m.index(0, 0), lo - 1));
        QVERIFY(!m.setData(m.index(0, 0), QStringLiteral("x")));
        QCOMPARE(refused.count(), 3);
        QCOMPARE(m.Value(0, 0).toInt(), hi);
        const QString text = BoundText(c);
        QVERIFY2(text.endsWith(QStringLiteral(": %1부터 %2까지 입력할 수 있습니다.").arg(lo).arg(hi)), qPrintable(text));
    }

    // The largest value each editor accepts reaches the controller and comes
    // back unchanged: download (the reader's block), upload (the block saved
    // into the centre rows) and verify (the block read again is the same).
    void largestValueSurvivesTheRoundTrip_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("lc");
        QTest::addColumn<QString>("setup");      // %1: the value
        QTest::addColumn<QString>("readBack");
        QTest::newRow("flash time 2004") << "INT_FLASHTIME" << Lc2004
                                         << "UPDATE SCS_M_INTFLSMAP SET INT_FLASHTIME = %1 WHERE INT_LCNO = 901"
                                         << "SELECT INT_FLASHTIME FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 901";
        QTest::newRow("flash time four lamps") << "INT_FLASHTIME" << Lc4L
                                               << "UPDATE SCS_M_INTFLSMAP SET INT_FLASHTIME = %1 WHERE INT_LCNO = 903"
                                               << "SELECT INT_FLASHTIME FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 903";
        QTest::newRow("spill-back main phase, ring A") << "MAIN_PHASE" << Lc4L
            << "UPDATE SCS_M_INTSPILLBACK2 SET MAIN_RING = 1, MAIN_PHASE = %1 WHERE INT_LCNO = 903"
            << "SELECT CONCAT(MAIN_RING, ':', MAIN_PHASE) FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 903 AND INT_SPILLBACKINDEX = 1";
        QTest::newRow("spill-back sub phase, ring B") << "SUB_PHASE" << Lc4L
            << "UPDATE SCS_M_INTSPILLBACK2 SET SUB_RING = 2, SUB_PHASE = %1 WHERE INT_LCNO = 903"
            << "SELECT CONCAT(SUB_RING, ':', SUB_PHASE) FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 903 AND INT_SPILLBACKINDEX = 1";
        QTest::newRow("detector phase") << "TFDT_PHASE" << Lc2004
            << "UPDATE SCS_M_TFDTOPERATE SET TFDT_PHASE = %1 WHERE INT_LCNO = 901 AND TFDT_NO = 1"
            << "SELECT TFDT_PHASE FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 901 AND TFDT_NO = 1";
    }
    void largestValueSurvivesTheRoundTrip()
    {
        QFETCH(QString, field);
        QFETCH(int, lc);
        QFETCH(QString, setup);
        QFETCH(QString, readBack);
        int lo = 0, hi = 0;
        for (const TFieldRow &r : Fields())
            if (r.Field == field)
                QVERIFY(BoundOf(r.Column(), &lo, &hi));
        QVERIFY(hi > 0);
        // Rows to carry it (the fixture may hold none of this kind for the controller).
        QSqlQuery q(FDb);
        QVERIFY(q.exec("INSERT IGNORE INTO SCS_M_INTFLSMAP (INT_LCNO, INT_FLASHTIME, INT_VARIABCNTL) VALUES (901, 0, 0), "
                       "(903, 0, 0)"));
        QVERIFY(q.exec("INSERT IGNORE INTO SCS_M_INTSPILLBACK2 (INT_LCNO, INT_SPILLBACKINDEX, MAIN_RING, MAIN_PHASE, "
                       "SUB_RING, SUB_PHASE) VALUES (903, 1, 1, 1, 1, 1)"));
        QVERIFY2(q.exec(setup.arg(hi)), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(readBack) && q.next());
        const QString stored = q.value(0).toString();
        QVERIFY(stored.endsWith(QString::number(hi)));

        const TLcTypeEx type = ReadLcTypeEx(FDb, lc);
        QByteArray down;
        TTransferSaveResult saved;
        if (field == "INT_FLASHTIME") {
            down = LoadHFlashMap(FDb, lc, type);
            QVERIFY(q.exec(QString("UPDATE SCS_M_INTFLSMAP SET INT_FLASHTIME = 0 WHERE INT_LCNO = %1").arg(lc)));
            saved = SaveLFlashMap(FDb, lc, type, down);
        } else if (field == "TFDT_PHASE") {
            down = LoadHDetector(FDb, lc);
            QVERIFY(q.exec(QString("UPDATE SCS_M_TFDTOPERATE SET TFDT_PHASE = 0 WHERE INT_LCNO = %1 AND TFDT_NO = 1").arg(lc)));
            saved = SaveLDetector(FDb, lc, down);
        } else {
            down = LoadHSpillBacks(FDb, lc);
            QVERIFY(q.exec(QString("UPDATE SCS_M_INTSPILLBACK2 SET MAIN_PHASE = 0, SUB_PHASE = 0, MAIN_RING = 0, "
                                   "SUB_RING = 0 WHERE INT_LCNO = %1").arg(lc)));
            saved = SaveLSpillBacks(FDb, lc, down);
        }
        QVERIFY2(saved.Ok, qPrintable(saved.Error));
        QVERIFY(q.exec(readBack) && q.next());
        QCOMPARE(q.value(0).toString(), stored);
        const QByteArray again = field == "INT_FLASHTIME" ? LoadHFlashMap(FDb, lc, type)
                                 : field == "TFDT_PHASE"  ? LoadHDetector(FDb, lc)
                                                          : LoadHSpillBacks(FDb, lc);
        QCOMPARE(again, down);
        const TVerifyKind kind = field == "INT_FLASHTIME" ? vkFlashMap : field == "TFDT_PHASE" ? vkDetector : vkSpillBack;
        QVERIFY(VerifyBlocks(kind, again, down, type).Match);
    }

    // A pasted row passes the same checks: one field past its column's bound
    // refuses the whole row with the range, and the row stays as it was.
    void pastedValuesPastTheBound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("refused"); // position of the refused field, -1 none
        // INT_LCNO, direction, main ring, main phase, sub ring, sub phase
        QTest::newRow("largest phases") << "903\t1\t2\t7\t1\t7" << -1;
        QTest::newRow("main phase 8") << "903\t1\t2\t8\t1\t7" << 3;
        QTest::newRow("sub phase 9") << "903\t1\t1\t1\t1\t9" << 5;
        QTest::newRow("signed phase") << "903\t1\t1\t-1\t1\t1" << 3;
        QTest::newRow("phase as text") << "903\t1\t1\t1\t1\tsix" << 5;
    }
    void pastedValuesPastTheBound()
    {
        QFETCH(QString, text);
        QFETCH(int, refused);
        TGridModel m;
        m.SetColumns(SpillBack::Columns());
        QList<int> cols;
        for (const char *n : {"INT_LCNO", "INT_SPILLBACKINDEX", "MAIN_RING", "MAIN_PHASE", "SUB_RING", "SUB_PHASE"})
            cols << m.ColumnIndex(n);
        QVariantList values;
        QCOMPARE(PastedRowValues(m, cols, ClipboardRowFields(text), &values), refused);
        if (refused < 0)
            QCOMPARE(values.at(3).toInt(), 7);
    }

    // The flash-map editor's row paste: a flash time past one byte is refused
    // with its range and the row is left as it was.
    void flashMapPasteRefused()
    {
        QSqlQuery q(FDb);
        QVERIFY(q.exec("INSERT IGNORE INTO SCS_M_INTFLSMAP (INT_LCNO, INT_FLASHTIME, INT_VARIABCNTL) VALUES (903, 5, 0)"));
        TfrmTCDV_E_FlashMap w;
        w.show();
        w.SetSA_ID(Group);
        TGridModel *m = w.GridModel();
        const int rec = m->FindText(m->ColumnIndex("INT_LCNO"), QString::number(Lc4L));
        QVERIFY(rec >= 0);
        w.cxGrid->FocusRecord(rec);
        w.cxGrid->setFocus();
        w.actCopyRowExecute();
        QStringList fields = QApplication::clipboard()->text().split('\t');
        int flashField = 0;
        for (int c = 0; c < w.ColFlashTime(); ++c)
            flashField += m->Column(c).Visible ? 1 : 0;
        const QVariant before = m->Value(rec, w.ColFlashTime());
        fields[flashField] = "256";
        QApplication::clipboard()->setText(fields.join('\t'));
        const int boxes = FMsg->count();
        w.actPasteRowExecute();
        QCOMPARE(FMsg->count(), boxes + 1);
        QCOMPARE(FMsg->last().text, BoundText(m->Column(w.ColFlashTime())));
        QVERIFY(FMsg->last().text.contains(QStringLiteral("0부터 255까지")));
        QCOMPARE(m->Value(rec, w.ColFlashTime()), before);
        QCOMPARE(m->State(rec), RowState::Unchanged);

        fields[flashField] = "255";
        QApplication::clipboard()->setText(fields.join('\t'));
        w.actPasteRowExecute();
        QCOMPARE(FMsg->count(), boxes + 1);
        QCOMPARE(m->Value(rec, w.ColFlashTime()).toInt(), 255);
    }
};

QTEST_MAIN(TstIntegrityFields)
#include "tst_integrity_fields.moc"
