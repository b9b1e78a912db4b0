// The intersection monitor's view model driven with live and state records, without a
// window or a database: label texts and colours, the page script of each cycle
// (marker, blinking, countdown, arrows), the grids and the firmware progress.
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "QuietMapPage.h"
#include "TestConsoleFolder.h"
#include "centrelink/RC2MMIUnit.h"
#include "control/LcMonitorModel.h"
#include "core/windows/MainContracts.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

namespace {

// Builds a QString from UTF-8 bytes, so the Hangul and circled-digit expectations compare as the
// same text the model produces, whatever the compiler's execution charset.
QString u(const char *s) { return QString::fromUtf8(s); }

// A page that records every script.
class TRecordingPage : public TQuietMapPage
{
public:
    // Every script the model sends, in call order; tests clear it before a refresh so that All()
    // covers exactly one cycle.
    QStringList Scripts;
    // While true, the tests expect the model to send nothing at all (see arrowsOverCycles and
    // ppcSignOnlyOnChange).
    bool Loading = false;
    // Records the script instead of running it, so tests can search the text the page would have
    // received.
    void ExecuteJavaScript(const QString &script) override { Scripts << script; }
    bool IsLoading() const override { return Loading; }
    // Lets the model change the flag as well; the tests also set the field directly.
    void SetIsLoading(bool loading) override { Loading = loading; }
    // Joins the scripts with newlines so a single contains() check can search a whole cycle's
    // output.
    QString All() const { return Scripts.join(QLatin1Char('\n')); }
};

// Legend colours chosen for the tests (state shape i gets 0x1000i0-style colours).
TLcMonitorLegend TestLegend()
{
    // Legend whose state colours differ only in the green byte, so the colour in a script tells
    // which state index the model picked.
    TLcMonitorLegend l;
    // Thirteen entries, 0 to 12 inclusive; for example, i = 5 gives the colour 10 25 30.
    for (int i = 0; i <= 12; ++i)
        l.Status.State[i] = QColor(0x10, 0x20 + i, 0x30);
    // Expected on the marker whenever the intersection counts as not in use.
    l.Status.Unused = QColor(0xAB, 0xCD, 0xEF);
    // Turns up in arrow scripts as #00FF00.
    l.GreenMvmt = QColor(0x00, 0xFF, 0x00);
    return l;
}
// "1020xx30" of state shape i as the page gets it.
QString StateHex(int i)
{
    // Pads the green byte to two hex digits and upper-cases the whole value, the form the page
    // scripts carry; for example, i = 12 gives 0x2C, so "102C30".
    return (QStringLiteral("10") + QStringLiteral("%1").arg(0x20 + i, 2, 16, QLatin1Char('0')) + QStringLiteral("30")).toUpper();
}

// One refresh's input: the live info record and the state record the model reads together.
struct TRecords
{
    TSTT_LC_INFO info;
    // Value-initialised, so split, lcSplit, planSplit and lcst bytes that the setup never names
    // read as zero.
    TST_ITST_STATE rec{};
};

// Setup text "key=value;...": type, opr, mode, flash, pa, pb, cc, use, virt, hold, omit,
// lock1, lock2, conflict, reason, lamp, plan, ppc, ppcmode, ups, det=byte:value,
// split=i:v,..., lcsplit=i:v,..., ring=b25,b26,b27,b28.
void Apply(TRecords &r, int type, const QString &setup)
{
    // Defaults every case starts from: an in-use intersection with a position, state 1 and mode 5;
    // setup keys override them. Fields the setup does not name keep whatever they held before,
    // because Apply never clears them.
    r.info.tcdv_id = 16;
    r.info.lc_type = type;
    r.info.is_use = true;
    r.info.cx = QStringLiteral("37.5");
    r.info.cy = QStringLiteral("127.0");
    r.info.opr_stat = 1;
    r.info.oprMode = 5;
    // The record is marked defined with status 1 unless an opr key sets the status.
    r.rec.defined = 1;
    r.rec.status = 1;
    // Parts are split on ';' and empty parts are dropped, so a trailing ';' is harmless; a
    // repeated key such as det may appear more than once.
    for (const QString &part : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first '=', so "det=1:0x02" keeps "1:0x02" for its own
        // parsing.
        const QString val = part.section(QLatin1Char('='), 1);
        // Base 0 reads "0xE0" as hex and plain digits as decimal; values with a colon fail here
        // and give 0, but only det, split and lcsplit have them, and those keys parse the value
        // again.
        const int v = val.toInt(nullptr, 0);
        // opr feeds both the info state and the record status; the status keeps only the low byte.
        if (key == QLatin1String("opr")) {
            r.info.opr_stat = v;
            r.rec.status = quint8(v);
        } else if (key == QLatin1String("mode"))
            r.info.oprMode = v;
        else if (key == QLatin1String("flash"))
            r.info.flash = v;
        else if (key == QLatin1String("pa"))
            r.info.phaseA = v;
        else if (key == QLatin1String("pb"))
            r.info.phaseB = v;
        else if (key == QLatin1String("cc"))
            r.info.cycleCount = v;
        else if (key == QLatin1String("use"))
            r.info.is_use = v != 0;
        else if (key == QLatin1String("virt"))
            r.info.virtualLC_No = v;
        else if (key == QLatin1String("hold"))
            r.info.phaseHold = v;
        else if (key == QLatin1String("omit"))
            r.info.phaseOmit = v;
        else if (key == QLatin1String("lock1"))
            r.info.lockStatus1 = v;
        else if (key == QLatin1String("lock2"))
            r.info.lockStatus2 = v;
        else if (key == QLatin1String("conflict"))
            r.info.conflict = v;
        else if (key == QLatin1String("reason"))
            r.info.conflictReason = v;
        else if (key == QLatin1String("lsu"))
            r.info.conflictLsuNo = v;
        else if (key == QLatin1String("lamp"))
            r.info.lampType = v;
        else if (key == QLatin1String("plan"))
            r.info.planInfo = v;
        else if (key == QLatin1String("ppc"))
            r.info.PPCFlags = v;
        else if (key == QLatin1String("ppcmode"))
            r.info.ppcControlMode = quint8(v);
        else if (key == QLatin1String("ups"))
            r.info.UPSFlags = v;
        else if (key == QLatin1String("det"))
            r.info.detInfo[val.section(QLatin1Char(':'), 0, 0).toInt()] = quint8(val.section(QLatin1Char(':'), 1).toInt(nullptr, 0));
        else if (key == QLatin1String("split") || key == QLatin1String("lcsplit")) {
            // split and lcsplit share the "index:value" list format and differ only in the target
            // array; their values are parsed as decimal, not base 0.
            quint8 *s = key == QLatin1String("split") ? r.rec.split : r.rec.lcSplit;
            // Each comma part writes one byte, for example "2:25" sets element 2 to 25; the index
            // is not range-checked.
            for (const QString &p : val.split(QLatin1Char(',')))
                s[p.section(QLatin1Char(':'), 0, 0).toInt()] = quint8(p.section(QLatin1Char(':'), 1).toInt());
        } else if (key == QLatin1String("ring")) {
            // Exactly four bytes go to lcst[25..28]; a missing entry comes back from value() as an
            // empty string and is stored as 0.
            const QStringList b = val.split(QLatin1Char(','));
            for (int k = 0; k < 4; ++k)
                r.rec.lcst[25 + k] = quint8(b.value(k).toInt(nullptr, 0));
        } else
            qWarning("unknown setup key %s", qPrintable(key));
    }
}

// A movement with four points and two angles.
void SetMovement(TSTT_LC_INFO &info, int planClass, int phase, int ring, int number, const QString &head = "90",
                 const QString &end = "180")
{
    // Reference into Movements[planClass][phase][ring]; the fixed coordinates below are the ones
    // the expected arrow scripts spell out.
    TMovement &m = info.Movements[planClass][phase][ring];
    m.mvmt_no = number;
    m.head_lat = QStringLiteral("37.51");
    m.head_lng = QStringLiteral("127.01");
    m.mid_lat = QStringLiteral("37.52");
    m.mid_lng = QStringLiteral("127.02");
    m.end_lat = QStringLiteral("37.53");
    m.end_lng = QStringLiteral("127.03");
    m.label_lat = QStringLiteral("37.54");
    m.label_lng = QStringLiteral("127.04");
    // Angles stay as text, so a caller can pass a non-numeric angle and check that the model
    // rejects it.
    m.head_angle = head;
    m.end_angle = end;
}

} // namespace

// Drives TLcMonitorModel and its free helper functions with hand-built records; FDir holds the
// temporary directory for the data module.
class TstLcMonitorModel : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;

    // "#..." names read a grid or layout value of the model instead of a label.
    static QString Value(const TLcMonitorModel &m, const QString &name)
    {
        // HoldColumn is the grid column framed for the held phase.
        if (name == QLatin1String("#hold"))
            return QString::number(m.HoldColumn);
        if (name == QLatin1String("#ppcstate"))
            return QStringList{m.PpcControl, m.PpcState, m.PpcKind}.join(QLatin1Char('|'));
        if (name == QLatin1String("#ppcring")) {
            QString s;
            // One character per ring flag, '1' or '0'; ppc=0xA5 is expected to give "100101".
            for (bool on : m.PpcRingOn)
                s += on ? QLatin1Char('1') : QLatin1Char('0');
            return s;
        }
        if (name == QLatin1String("#layout"))
            return QStringLiteral("%1|%2|%3").arg(m.MapGroupHeight).arg(m.RingGridVisible).arg(m.PhaseGridBottomMargin);
        if (name == QLatin1String("#lsu")) {
            QStringList l;
            // The sixteen ring cells are joined with commas.
            for (const QString &c : m.RingCells)
                l << c;
            return l.join(QLatin1Char(','));
        }
        if (name == QLatin1String("#ups")) {
            // The cells are not read at all when UPS is not installed.
            if (!m.UpsInstalled)
                return QStringLiteral("none");
            QStringList l;
            for (const QString &c : m.UpsCells)
                l << c;
            return l.join(QLatin1Char('|'));
        }
        if (name == QLatin1String("#det")) {
            QStringList l;
            // Detector numbers are 1-based; the list stays empty whenever ColourDetectors is
            // false, even if some Occupied flags are set.
            for (int k = 0; k < 32; ++k)
                if (m.Occupied[k] && m.ColourDetectors)
                    l << QString::number(k + 1);
            return l.join(QLatin1Char(','));
        }
        if (name.startsWith(QLatin1String("#ext"))) {
            // The row comes from the digits after "#ext", so "#ext3" reads ExtCells[3].
            const int row = name.mid(4).toInt();
            QStringList l;
            for (const QString &c : m.ExtCells[row])
                l << c;
            return l.join(QLatin1Char('|'));
        }
        // Any other name is a label; value() returns an empty text for a label the model never
        // set.
        return m.Labels.value(name).Text;
    }

private slots:
    // The language is loaded first so that label texts come out in the expected localised wording.
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(FDir.isValid());
        // The global DM is rooted at the temporary directory, which lives as long as the test
        // object; it is deleted in cleanupTestCase.
        DM = new TDM(FDir.path(), QStringLiteral("signal-console"));
        DM->UpdateStrings();
    }
    void cleanupTestCase()
    {
        // DM is reset to null after deletion so nothing later sees a dangling pointer.
        delete DM;
        DM = nullptr;
    }

    void statusDisplay_data()
    {
        // previous is applied as an earlier cycle before setup, so a row can check a transition;
        // empty colour, scriptHas or scriptLacks cells skip that check.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("scriptHas");
        QTest::addColumn<QString>("scriptLacks");

        // QColor::name() gives lower-case "#rrggbb", so expected label colours are written that
        // way, unlike the upper-case hex in scripts.
        const QString white = QStringLiteral("#ffffff");
        // Communication loss: both mode labels read the comm-error text, the arrows go.
        QTest::newRow("comm loss 2004 state") << 1 << "" << "opr=0;mode=6" << "lc_status" << u("통신이상") << white
                                              << " MvmtLayer.clearLayers();" << "startBlink";
        // After a normal cycle with a hold, comm loss gives the marker the state-0 colour and must
        // not show the countdown container.
        QTest::newRow("comm loss 2010 mode") << 2 << "opr=1;hold=3" << "opr=0;mode=6" << "oprMode" << u("통신이상")
                                             << white << ("LC.setStyle({color:\"#" + StateHex(0) + "\"});")
                                             << "ovik-lc-counter-container\").css(\"display\", \"block\")";
        // Comm loss must empty labels filled by the previous cycle; the hold label held 3 before.
        QTest::newRow("comm loss empties labels") << 2 << "opr=1;hold=3" << "opr=0;mode=6" << "phaseHold" << ""
                                                  << white << "MvmtLayer.clearLayers();" << "";
        // When not in use, the Unused colour takes precedence over the comm-loss state colour.
        QTest::newRow("comm loss not in use") << 1 << "" << "opr=0;mode=6;use=0" << "lc_status" << u("통신이상")
                                              << white << "LC.setStyle({color:\"#ABCDEF\"});" << "";
        // A virtual number of 20 keeps the state colour despite use=0, because the refresh passes
        // true when virtualLC_No > 0.
        QTest::newRow("comm loss virtual") << 1 << "" << "opr=0;mode=6;use=0;virt=20" << "lc_status" << u("통신이상")
                                           << white << ("LC.setStyle({color:\"#" + StateHex(0) + "\"});") << "";
        // Flash: the marker blinks in its state colour with the off-line colour.
        QTest::newRow("flash start") << 1 << "" << "opr=5;flash=1" << "lc_status" << u("점멸") << "#ffcc33"
                                     << ("LC.startBlink(\"#" + StateHex(5) + "\")") << "LC.setStyle";
        // The blink colour comes from state shape 2 while startBlink uses state 5, the current
        // opr, and no arrow is drawn.
        QTest::newRow("flash blink colour") << 1 << "" << "opr=5;flash=1" << "flash" << u("점멸") << "#ffcc33"
                                            << ("LC.options.blinkColor = \"#" + StateHex(2) + "\"")
                                            << "L.simpleMovement";
        // On the type 2 controller, flash takes the movement layer off the map.
        QTest::newRow("flash hides arrows") << 2 << "" << "opr=5;flash=1" << "lc_status" << u("점멸") << "#ffcc33"
                                            << "if (map.hasLayer(MvmtLayer)) { map.removeLayer(MvmtLayer); }" << "";
        // Leaving flash stops the blink and then sets the state-1 style in one run, without
        // starting a new blink.
        QTest::newRow("flash end") << 1 << "opr=5;flash=1" << "opr=1" << "flash" << u("정상") << white
                                   << ("LC.stopBlink(); } LC.setStyle({color:\"#" + StateHex(1) + "\"});") << "startBlink";
        // A second identical steady cycle re-sends only the blink guard; the colour itself is not
        // sent again.
        QTest::newRow("steady colour sent once") << 1 << "opr=1" << "opr=1" << "lc_status" << u("센터모드") << white
                                                 << "LC.stopBlink(); }" << "LC.setStyle";
        // Countdown of ring A's current phase.
        QTest::newRow("countdown split") << 1 << "" << "opr=1;pa=2;cc=60;split=0:20,1:30,2:25;lcsplit=2:99"
                                         << "phaseAB" << "3/1" << "" << "{\"max\": 25}).val(15)" << "";
        // Local mode (opr=2) counts from lcSplit: phase 1 starts at 40, so a cycle count of 50 is
        // 10 into a 35-second phase, leaving 25.
        QTest::newRow("countdown lcSplit local") << 1 << "" << "opr=2;pa=1;cc=50;lcsplit=0:40,1:35;split=0:10,1:10"
                                                 << "lc_status" << u("로컬모드") << white << "{\"max\": 35}).val(25)" << "";
        // Hold (opr=10) also uses lcSplit: 15 - 5 = 10, and split[0]=99 is ignored. In the first
        // case above, opr=1 uses split: 60 - (20 + 30) = 10 into 25 leaves 15, and the label "3/1"
        // is rings A and B counted from 1.
        QTest::newRow("countdown lcSplit hold") << 2 << "" << "opr=10;pa=0;cc=5;lcsplit=0:15;split=0:99"
                                                << "lc_status" << u("현시유지") << "#bfbfbf" << "{\"max\": 15}).val(10)" << "";
        // A cycle count past the phase end clamps at 0: 20 - 30 would be -10.
        QTest::newRow("countdown over") << 1 << "" << "opr=4;pa=0;cc=30;split=0:20" << "lc_status" << u("전이")
                                        << white << "{\"max\": 20}).val(0)" << "";
        // Manual progress hides the counter and must not send a zero countdown.
        QTest::newRow("no countdown manual") << 1 << "" << "opr=7" << "lc_status" << u("수동진행") << "#33ccff"
                                             << "$(\"#ovik-lc-counter-container\").css(\"display\", \"none\");"
                                             << "\"max\": 0}).val(0)";
        // Marker colours of special states.
        QTest::newRow("state 9 lights-off colour") << 1 << "" << "opr=9" << "lc_status" << u("수동소등") << "#ffcc33"
                                                   << ("LC.setStyle({color:\"#" + StateHex(6) + "\"});") << "";
        // A state beyond the thirteen legend entries gets black and no state text.
        QTest::newRow("state above 12 black") << 1 << "" << "opr=13" << "lc_status" << "" << white
                                              << "LC.setStyle({color:\"#000000\"});" << "";
        // Control mode 3 overrides the colour with state shape 12 although opr is 1.
        QTest::newRow("semi-actuated PPC colour") << 1 << "" << "opr=1;mode=3" << "oprMode" << u("반감응모드") << white
                                                  << ("LC.setStyle({color:\"#" + StateHex(12) + "\"});") << "";
        // Normal state but not in use: the Unused colour again.
        QTest::newRow("not in use") << 1 << "" << "opr=1;use=0" << "lc_status" << u("센터모드") << white
                                    << "LC.setStyle({color:\"#ABCDEF\"});" << "";
        // Only the label is checked; the empty script cells skip both script checks.
        QTest::newRow("control mode 0 amber") << 1 << "" << "opr=1;mode=0" << "oprMode" << u("SCU 고정제어모드") << "#ffcc33"
                                              << "" << "";
        // Hold and omit phases.
        QTest::newRow("hold 4 label") << 1 << "" << "opr=10;hold=4" << "phaseHold" << "4" << "#ffcc33" << "" << "";
        // The framed column matches the held phase number.
        QTest::newRow("hold 4 frames column 4") << 1 << "" << "opr=10;hold=4" << "#hold" << "4" << "" << "" << "";
        // Hold 0 means no hold: empty text, white colour.
        QTest::newRow("hold 0 empty") << 1 << "" << "opr=1;hold=0" << "phaseHold" << "" << white << "" << "";
        // The omit label shows the phase number in amber.
        QTest::newRow("omit 2") << 2 << "" << "opr=1;omit=2" << "phaseOmit" << "2" << "#ffcc33" << "" << "";
        // Locks of the 2010 type.
        QTest::newRow("lock not installed") << 2 << "" << "opr=1;lock1=0;lock2=1" << "lblLockStatus" << u("미설치")
                                            << white << "" << "";
        // lock1 marks the lock as installed; lock2 then selects locked (0) or released (1), and
        // released is shown amber.
        QTest::newRow("lock locked") << 2 << "" << "opr=1;lock1=1;lock2=0" << "lblLockStatus" << u("설치(잠김)")
                                     << white << "" << "";
        // Released is the only lock case expected in amber.
        QTest::newRow("lock released") << 2 << "" << "opr=1;lock1=1;lock2=1" << "lblLockStatus" << u("설치(풀림)")
                                       << "#ffcc33" << "" << "";
        // Conflict details.
        QTest::newRow("conflict SCU") << 2 << "" << "opr=3;conflict=1;reason=1;lsu=2" << "conflictLsuNo" << "SCU"
                                      << "" << "" << "";
        // On type 2, reason 0 names the LSU counted from 1 (2 becomes "LSU 3"); reason 1 shows
        // "SCU" instead.
        QTest::newRow("conflict LSU 2010") << 2 << "" << "opr=3;conflict=1;reason=0;lsu=2" << "conflictLsuNo"
                                           << "LSU 3" << "" << "" << "";
        // On the type 1 controller, the number alone is shown, again counted from 1.
        QTest::newRow("conflict 2004") << 1 << "" << "opr=3;conflict=1;lsu=4" << "conflictLsuNo" << "5" << "" << ""
                                       << "";
        // A clear conflict after a conflicted cycle must empty the label.
        QTest::newRow("no conflict") << 2 << "opr=3;conflict=1;reason=1" << "opr=1;conflict=0" << "conflictLsuNo" << ""
                                     << "" << "" << "";
        // PPC, UPS, extension and detector grids.
        QTest::newRow("ppc in service") << 2 << "" << "opr=12;ppc=0xA0;ppcmode=1" << "lc_status" << u("PPC 제어중")
                                        << white << "$(\"#ovik-ppc\").center().css(\"display\", \"block\");" << "";
        // Both state cells and the kind follow from the flag bits and the control mode.
        QTest::newRow("ppc state cells") << 2 << "" << "opr=12;ppc=0xE0;ppcmode=1" << "#ppcstate"
                                         << u("가능|In Service|BUS") << "" << "" << "";
        // Ring flags come from the PPC flag byte alone; ppcmode is left at its default.
        QTest::newRow("ppc ring cells") << 2 << "" << "opr=12;ppc=0xA5" << "#ppcring" << "100101" << "" << "" << "";
        // In service: a shorter map group, the ring grid shown and a margin of 1.
        QTest::newRow("ppc layout in service") << 2 << "" << "opr=12;ppc=0x80" << "#layout" << "150|1|1" << "" << ""
                                               << "";
        // Each ring byte gives four two-bit cells, high pair first: 0x1B gives 00,01,02,03; 0xC0
        // gives 03,00,00,00; 0x03 gives 00,00,00,03.
        QTest::newRow("ppc lsu ring view") << 2 << "" << "opr=12;ppc=0x80;ring=0x1B,0x00,0xC0,0x03" << "#lsu"
                                           << "00,01,02,03,00,00,00,00,03,00,00,00,00,00,00,03" << "" << "" << "";
        // Going from in service to standby restores the layout, hides the PPC box and clears its
        // timer.
        QTest::newRow("ppc standby") << 2 << "opr=12;ppc=0x80" << "opr=12;ppc=0x00;ppcmode=0" << "#layout"
                                     << "210|0|5" << "" << "$(\"#ovik-ppc\").css(\"display\", \"none\"); clearInterval(ppc);"
                                     << "";
        // Flag 0x40 without 0x80 reads as unavailable standby.
        QTest::newRow("ppc standby text") << 2 << "" << "opr=12;ppc=0x40" << "#ppcstate" << u("불가능|Standby|BUS")
                                          << "" << "" << "";
        // UPS flags of 0 count as not installed, so the cells are not shown.
        QTest::newRow("ups not installed") << 2 << "" << "opr=1;ups=0" << "#ups" << "none" << "" << "" << "";
        // Five cells are decoded from one flag byte; 0xE4 and 0x18 are expected to give opposite
        // readings.
        QTest::newRow("ups flags") << 2 << "" << "opr=1;ups=0xE4" << "#ups" << u("정상|상용전원|교체|없음|없음") << ""
                                   << "" << "";
        QTest::newRow("ups error") << 2 << "" << "opr=1;ups=0x18" << "#ups" << u("이상|비상전원|없음|정상|정상") << ""
                                   << "" << "";
        // Byte 1 covers detectors 9 to 16, so bit 1 (0x02) is detector 9 + 1 = 10.
        QTest::newRow("detector 10") << 1 << "" << "opr=1;det=1:0x02" << "#det" << "10" << "" << "" << "";
        // Byte 0 bit 0 is detector 1 and byte 3 bit 7 is detector 24 + 8 = 32.
        QTest::newRow("detectors 1 and 32") << 1 << "" << "opr=1;det=0:0x01;det=3:0x80" << "#det" << "1,32" << ""
                                            << "" << "";
        // The same occupancy on type 2 lists nothing, because detector colouring is off there.
        QTest::newRow("no detector colours 2010") << 2 << "" << "opr=1;det=1:0x02" << "#det" << "" << "" << "" << "";
    }

    void statusDisplay()
    {
        QFETCH(int, type);
        QFETCH(QString, previous);
        QFETCH(QString, setup);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QFETCH(QString, scriptHas);
        QFETCH(QString, scriptLacks);

        // The recording page and the test legend are installed before any refresh, so every script
        // is captured.
        TRecordingPage page;
        TLcMonitorModel m;
        m.Legend = TestLegend();
        m.Page = &page;
        // The earlier cycle runs with a null time and its own use flag; its scripts are then
        // cleared so that only the checked cycle's output is searched.
        if (!previous.isEmpty()) {
            TRecords p;
            Apply(p, type, previous);
            m.Refresh({&p.info, &p.rec, QDateTime(), p.info.is_use});
            page.Scripts.clear();
        }
        // A fresh record pair, so nothing from the previous setup leaks in except the model's own
        // state.
        TRecords r;
        Apply(r, type, setup);
        // The last argument is true for an in-use or a virtual intersection.
        m.Refresh({&r.info, &r.rec, QDateTime(QDate(2026, 12, 11), QTime(9, 8, 7)), r.info.is_use || r.info.virtualLC_No > 0});
        QCOMPARE(Value(m, label), text);
        if (!colour.isEmpty())
            QCOMPARE(m.Labels.value(label).Color.name(), colour);
        // Every row also checks that the operation time label shows the record time as hh:mm:ss.
        QCOMPARE(m.Labels.value(QStringLiteral("lblOpTime")).Text, QStringLiteral("09:08:07"));
        const QString all = page.All();
        // The whole cycle is printed on failure so the differing script can be seen.
        if (!scriptHas.isEmpty())
            QVERIFY2(all.contains(scriptHas), qPrintable(all));
        if (!scriptLacks.isEmpty())
            QVERIFY2(!all.contains(scriptLacks), qPrintable(all));
    }

    void statusColourTable_data()
    {
        // The colours come from a fixed palette, not from the legend, and are indexed by item
        // number and value.
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("colour");
        QTest::newRow("state 0") << 0 << 0 << "#ff8caa";
        QTest::newRow("state 3") << 0 << 3 << "#ff8caa";
        QTest::newRow("state 8") << 0 << 8 << "#ffcc33";
        QTest::newRow("state 7") << 0 << 7 << "#33ccff";
        QTest::newRow("state 10") << 0 << 10 << "#bfbfbf";
        QTest::newRow("state 12") << 0 << 12 << "#ffffff";
        QTest::newRow("power fail") << 1 << 1 << "#ff8caa";
        QTest::newRow("lights out off") << 9 << 0 << "#ffffff";
        QTest::newRow("spill-back mode 0") << 17 << 0 << "#ffcc33";
        QTest::newRow("police flash") << 6 << 1 << "#33ccff";
        QTest::newRow("apply status") << 21 << 1 << "#ffcc33";
        QTest::newRow("plan class 2") << 12 << 2 << "#ffcc33";
        // Only the low byte of the value is used: 0x100 behaves as 0.
        QTest::newRow("low byte only") << 14 << 0x100 << "#ffffff";
        QTest::newRow("db error code") << 18 << 5 << "#ffcc33";
        // An item outside the table falls back to white.
        QTest::newRow("unknown item") << 22 << 1 << "#ffffff";
    }
    void statusColourTable()
    {
        QFETCH(int, item);
        QFETCH(int, value);
        QFETCH(QString, colour);
        QCOMPARE(LcMonitorStatusColor(item, value).name(), colour);
    }

    void movementTexts()
    {
        // Movement numbers 1 to 15 become circled digits, 16 to 18 stay plain, and anything
        // outside 1 to 18, including 0, is empty.
        QCOMPARE(MvmtNumberText(1), u("①"));
        QCOMPARE(MvmtNumberText(15), u("⑮"));
        QCOMPARE(MvmtNumberText(16), QStringLiteral("16"));
        QCOMPARE(MvmtNumberText(18), QStringLiteral("18"));
        QCOMPARE(MvmtNumberText(19), QString());
        QCOMPARE(MvmtNumberText(0), QString());
        // Only the last digit, the ring, is kept: "mvmt021" becomes "mvmt1" and "mvmt572" becomes
        // "mvmt2".
        QCOMPARE(MvmtVarName(QStringLiteral("mvmt021")), QStringLiteral("mvmt1"));
        QCOMPARE(MvmtVarName(QStringLiteral("mvmt572")), QStringLiteral("mvmt2"));
    }

    // Arrows over scripted cycles: re-sent only when a ring's phase or plan class changes.
    void arrowsOverCycles()
    {
        // Ring A sits at phase index 2 and ring B at 6, plan class 0; a movement exists for each,
        // plus test movements for later steps.
        TRecordingPage page;
        TLcMonitorModel m;
        m.Legend = TestLegend();
        m.Page = &page;
        TRecords r;
        Apply(r, 2, QStringLiteral("opr=1;pa=2;pb=6;plan=0"));
        SetMovement(r.info, 0, 2, 0, 3);
        SetMovement(r.info, 0, 3, 0, 4, QStringLiteral("45"), QStringLiteral("270"));
        SetMovement(r.info, 0, 6, 1, 8);
        // Phase 4 has a non-numeric head angle, used later to check that the arrow is refused.
        SetMovement(r.info, 0, 4, 0, 5, QStringLiteral("abc"), QStringLiteral("10"));
        SetMovement(r.info, 0, 5, 1, 6);
        // A longitude with script text appended; it must not reach the page.
        r.info.Movements[0][5][1].label_lng = QStringLiteral("127.0;alert(1)");
        // Reset hands the movement table to the model and forgets which arrows were sent, so the
        // first cycle sends everything.
        m.Reset(r.info.Movements);
        // Each cycle captures only its own scripts and passes an in-use flag with no time.
        auto cycle = [&]() {
            page.Scripts.clear();
            m.Refresh({&r.info, &r.rec, QDateTime(), true});
            return page.All();
        };

        QString s = cycle();
        // The first cycle creates the arrow only if the variable is undefined; circleNum is
        // indexed by the movement number minus 1 (3 gives 2).
        QVERIFY2(s.contains(QStringLiteral(
                     " if (typeof mvmt1 === \"undefined\") {    var mvmt1   = L.simpleMovement([L.latLng(37.51,127.01),"
                     "   L.latLng(37.52,127.02),   L.latLng(37.53,127.03),   L.latLng(37.54,127.04)],"
                     "   { color:\"#00FF00\",     label: true,"
                     "     text : { text: L.Mvmt.circleNum[2], attr: {visibility:\"visible\"}}, "
                     "     headAngle: 90, endAngle: 180 })} ")),
                 qPrintable(s));
        // The update passes the points, the movement index, the colour and both angles.
        QVERIFY2(s.contains(QStringLiteral("mvmt1.setLatlngs([   L.latLng(37.51,127.01),   L.latLng(37.52,127.02),"
                                           "   L.latLng(37.53,127.03),   L.latLng(37.54,127.04)],2, \"#00FF00\", 90,180); }")),
                 qPrintable(s));
        // Ring B's movement 8 gives index 7.
        QVERIFY(s.contains(QStringLiteral("L.Mvmt.circleNum[7]")));
        // The layer is added only if missing, so repeating it is harmless.
        QVERIFY(s.contains(QStringLiteral(" if (!MvmtLayer.hasLayer(mvmt2)) { MvmtLayer.addLayer(mvmt2); }")));
        // The remembered names are "mvmt", the two-digit phase and the ring counted from 1: phase
        // 2 ring A gives mvmt021, phase 6 ring B gives mvmt062.
        QCOMPARE(m.TmpPhaseAMvmtForTest(), QStringLiteral("mvmt021"));
        QCOMPARE(m.TmpPhaseBMvmtForTest(), QStringLiteral("mvmt062"));

        // The same phases: nothing is sent again.
        s = cycle();
        // An unchanged phase sends no arrow, but the layer guard is still sent each cycle.
        QVERIFY(!s.contains(QStringLiteral("simpleMovement")));
        QVERIFY(!s.contains(QStringLiteral("setLatlngs")));
        QVERIFY(s.contains(QStringLiteral("if (!map.hasLayer(MvmtLayer))")));

        // Ring A moves to phase 4: only ring A's arrow.
        r.info.phaseA = 3;
        // Only ring A changed phase, so only its arrow is redrawn, now with its own angles.
        s = cycle();
        QVERIFY(s.contains(QStringLiteral("mvmt1.setLatlngs(")));
        QVERIFY(s.contains(QStringLiteral("headAngle: 45, endAngle: 270")));
        QVERIFY(!s.contains(QStringLiteral("mvmt2.setLatlngs(")));

        // A switch of intersection: both arrows again.
        m.Reset(r.info.Movements);
        // After Reset, both arrows are sent again even though the phases are unchanged.
        s = cycle();
        QVERIFY(s.contains(QStringLiteral("mvmt1.setLatlngs(")));
        QVERIFY(s.contains(QStringLiteral("mvmt2.setLatlngs(")));

        // ClearMvmt: both again.
        m.ClearMvmt();
        // ClearMvmt has the same effect on the next cycle.
        s = cycle();
        QVERIFY(s.contains(QStringLiteral("mvmt1.setLatlngs(")) && s.contains(QStringLiteral("mvmt2.setLatlngs(")));

        // A non-numeric angle: no arrow for ring A (the earlier one is taken away); the
        // rest of the script still runs.
        r.info.phaseA = 4;
        // A non-zero cycle count makes the counter visible, which shows the script ran past the
        // refused arrow.
        r.info.cycleCount = 1;
        s = cycle();
        QVERIFY2(!s.contains(QStringLiteral("mvmt1.setLatlngs(")), qPrintable(s));
        QVERIFY(!s.contains(QStringLiteral("abc")));
        QVERIFY(s.contains(QStringLiteral(" MvmtLayer.removeLayer(mvmt1);")));
        QVERIFY(s.contains(QStringLiteral("ovik-lc-counter-container\").css(\"display\", \"block\")")));
        // The refused arrow leaves no remembered name for ring A.
        QCOMPARE(m.TmpPhaseAMvmtForTest(), QString());

        // A point text that is not a number: no arrow for ring B.
        r.info.phaseB = 5;
        // A bad point text removes ring B's earlier arrow, and the injected text never appears.
        s = cycle();
        QVERIFY(!s.contains(QStringLiteral("alert")));
        QVERIFY(s.contains(QStringLiteral(" MvmtLayer.removeLayer(mvmt2);")));

        // Back to valid phases, then a phase without movement removes the ring's arrow.
        r.info.phaseA = 2;
        // Valid phases first restore both arrows, so the next cycle has something to remove.
        r.info.phaseB = 6;
        cycle();
        // Phase index 7 has no movement, so ring A's arrow is removed while ring B's stays.
        r.info.phaseA = 7;
        s = cycle();
        QVERIFY(s.contains(QStringLiteral(" MvmtLayer.removeLayer(mvmt1);")));
        QVERIFY(!s.contains(QStringLiteral("removeLayer(mvmt2)")));

        // planInfo 7 lies outside the block: no arrow and no movement cell.
        r.info.phaseA = 2;
        // A plan class outside the movement table must give no arrows and leave both ring rows and
        // the pictures empty.
        r.info.planInfo = 7;
        m.Reset(r.info.Movements);
        s = cycle();
        QVERIFY(!s.contains(QStringLiteral("simpleMovement")));
        QVERIFY(!s.contains(QStringLiteral("setLatlngs")));
        // Rows 0 and 6 are ring A's movement and split rows, eight phases each.
        for (int j = 0; j < 8; ++j) {
            QCOMPARE(m.PhaseCells[0][j], QString());
            QCOMPARE(m.PhaseCells[6][j], QString());
            QCOMPARE(m.Pictures[0][j].Number, 0);
        }

        // While the page loads nothing is sent.
        r.info.planInfo = 0;
        // While loading, the whole cycle sends nothing, not even the layer guard.
        page.Loading = true;
        s = cycle();
        QVERIFY(s.isEmpty());
    }

    void phaseGrid()
    {
        // No page is set, so this checks only the grids the model computes.
        TLcMonitorModel m;
        TRecords r;
        // Plan class 1 picks Movements[1]; split[14] belongs to ring B's phase index 6, because
        // ring B's splits start at 8.
        Apply(r, 2, QStringLiteral("opr=1;pa=2;pb=6;plan=1;split=2:30,14:41;lcsplit=2:31;hold=4"));
        r.rec.planSplit[2] = 33;
        SetMovement(r.info, 1, 2, 0, 3);
        SetMovement(r.info, 1, 6, 1, 16);
        // A bad head angle still gives a grid number, 17, unlike the arrow, which is refused.
        SetMovement(r.info, 1, 0, 1, 17, QStringLiteral("x"), QStringLiteral("45"));
        m.Reset(r.info.Movements);
        m.Refresh({&r.info, &r.rec, QDateTime(), true});
        // Row 0 is ring A's movements, 1 is ring B's, 4 is lcSplit, 6 and 7 are the split values
        // of rings A and B, and 8 is planSplit.
        QCOMPARE(m.PhaseCells[0][2], u("③"));
        QCOMPARE(m.PhaseCells[1][6], QStringLiteral("16"));
        QCOMPARE(m.PhaseCells[1][0], QStringLiteral("17"));
        QCOMPARE(m.PhaseCells[4][2], QStringLiteral("31"));
        QCOMPARE(m.PhaseCells[6][2], QStringLiteral("30"));
        QCOMPARE(m.PhaseCells[8][2], QStringLiteral("33"));
        QCOMPARE(m.PhaseCells[7][6], QStringLiteral("41"));
        // A phase without movement has empty split cells in its ring.
        QCOMPARE(m.PhaseCells[6][3], QString());
        QCOMPARE(m.PhaseCells[0][3], QString());
        // Current phases are counted from 1: index 2 gives 3 and index 6 gives 7.
        QCOMPARE(m.CurrentPhase[0], 3);
        QCOMPARE(m.CurrentPhase[1], 7);
        QCOMPARE(m.HoldColumn, 4);
        // Pictures: angles as numbers, 0 when not numeric.
        QCOMPARE(m.Pictures[0][2].Number, 3);
        QCOMPARE(m.Pictures[0][2].Head, 90.0);
        QCOMPARE(m.Pictures[1][0].Head, 0.0);
        QCOMPARE(m.Pictures[1][0].End, 45.0);
    }

    void extensionGrid()
    {
        TLcMonitorModel m;
        TRecords r;
        Apply(r, 2, QStringLiteral("opr=1"));
        // Bits 0 and 7 set: the first and last pedestrian lights read one way and the other six
        // the other.
        r.info.pedLightFlags = 0x81;
        r.info.pushBtnFlags = 0x02;
        // Bit 8 falls outside the low byte, so no trouble is reported.
        r.info.pedTroubleFlags = 0x100; // only the low byte counts
        // Bit 6 marks board 7 as faulty; there are seven boards, so the eighth cell of each board
        // row stays empty.
        r.info.optionBdFlags = 0xC0;    // bit 7 is not a board
        m.Refresh({&r.info, &r.rec, QDateTime(), true});
        QCOMPARE(Value(m, "#ext0"), u("녹색|적색|적색|적색|적색|적색|적색|녹색"));
        QCOMPARE(Value(m, "#ext1"), u("콜없음|콜있음|콜없음|콜없음|콜없음|콜없음|콜없음|콜없음"));
        QCOMPARE(Value(m, "#ext2"), u("정상|정상|정상|정상|정상|정상|정상|정상"));
        QCOMPARE(Value(m, "#ext3"), QStringLiteral("1|2|3|4|5|6|7|"));
        QCOMPARE(Value(m, "#ext4"), u("정상|정상|정상|정상|정상|정상|이상|"));
        // Communication loss empties the flag rows, not the board numbers.
        Apply(r, 2, QStringLiteral("opr=0;mode=6"));
        // The board numbers stay, and UPS reads as not installed under comm loss.
        m.Refresh({&r.info, &r.rec, QDateTime(), true});
        QCOMPARE(Value(m, "#ext0"), QStringLiteral("|||||||"));
        QCOMPARE(Value(m, "#ext3"), QStringLiteral("1|2|3|4|5|6|7|"));
        QCOMPARE(Value(m, "#ups"), QStringLiteral("none"));
    }

    // The firmware size is looked up once per module change; total = FW_SIZE div 240.
    void firmwareProgress()
    {
        // The size callback records every id it is asked for, so the test can count lookups.
        TLcMonitorModel m;
        QStringList asked;
        // Only id "258" has a size; 24239 / 240 = 100 remainder 239, so the total is 100.
        m.FirmwareSize = [&asked](const QString &id, bool *) -> std::optional<qint64> {
            asked << id;
            if (id == QLatin1String("258"))
                return 24239;
            return std::nullopt;
        };
        TRecords r;
        Apply(r, 2, QStringLiteral("opr=1"));
        // The two bytes are read high first: 01 02 is 258, 01 03 is 259, and 00 07 means 7 done.
        const uchar id[2] = {0x01, 0x02}, id2[2] = {0x01, 0x03}, done[2] = {0x00, 0x07};
        std::memcpy(&r.info.fwModuleID, id, 2);
        std::memcpy(&r.info.fwModuleDgIdx, done, 2);
        // Three refreshes with the same module ask for the size once.
        for (int k = 0; k < 3; ++k)
            m.Refresh({&r.info, &r.rec, QDateTime(), true});
        QCOMPARE(asked, QStringList{QStringLiteral("258")});
        QCOMPARE(m.Labels.value("lblFwModuleID").Text, QStringLiteral("258"));
        QCOMPARE(m.FwTotal, 100);
        QCOMPARE(m.FwDone, 7);
        // A new module triggers one more lookup; its nullopt size gives a total of 0.
        std::memcpy(&r.info.fwModuleID, id2, 2);
        m.Refresh({&r.info, &r.rec, QDateTime(), true});
        m.Refresh({&r.info, &r.rec, QDateTime(), true});
        QCOMPARE(asked, (QStringList{QStringLiteral("258"), QStringLiteral("259")}));
        QCOMPARE(m.FwTotal, 0);
        // No module: no lookup, empty label.
        r.info.fwModuleID = 0;
        m.Refresh({&r.info, &r.rec, QDateTime(), true});
        QCOMPARE(asked.size(), 2);
        QCOMPARE(m.Labels.value("lblFwModuleID").Text, QString());
    }

    void pageSetUp()
    {
        TLcMonitorLegend l = TestLegend();
        // Legend entry 1 serves tcdv_type 1; shape index 3 is expected to give five sides, and
        // size 12 to give the radius.
        l.ShapeIndex[1] = 3;
        l.Size[1] = 12;
        TLcMonitorPageConfig c;
        c.MaxZoom = 19;
        c.TileUrl = QStringLiteral("http://tiles/{z}/{x}/{y}.png");
        TSTT_LC_INFO info;
        info.tcdv_type = 1;
        info.cx = QStringLiteral("37.5");
        info.cy = QStringLiteral("127.03");
        // The script starts with initialize and ends with loadEnd; the zoom it passes is 17, not
        // MaxZoom.
        const QString s = LcMonitorInitScript(c, l, info);
        QVERIFY2(s.startsWith(QStringLiteral(" initialize(37.5, 127.03, 17, \"http://tiles/{z}/{x}/{y}.png\", \"OSM\"); ")),
                 qPrintable(s));
        QVERIFY(s.contains(QStringLiteral(" LCoptions.radius = 12; ")));
        QVERIFY(s.contains(QStringLiteral(" LCoptions.numberOfSides=5; ")));
        QVERIFY(s.contains(" LCoptions.blinkColor = \"#" + StateHex(2) + "\"; "));
        QVERIFY(s.contains(QStringLiteral(" var LC = new L.lcMarker(new L.LatLng(37.5,127.03), LCoptions); ")));
        QVERIFY(s.endsWith(QStringLiteral(" window.loadEnd(); ")));
        QVERIFY(!s.contains(QStringLiteral("baseUrl")));
        // A virtual number switches to the first shape entry, drawn with 35 sides.
        info.virtualLC_No = 16; // the virtual class: first shape item, a circle
        QVERIFY(LcMonitorInitScript(c, l, info).contains(QStringLiteral(" LCoptions.numberOfSides=35; ")));
        // Without a position, or with one that is no number, nothing is set up.
        info.cx = QString();
        QCOMPARE(LcMonitorInitScript(c, l, info), QString());
        // A position that is not a number also yields nothing, so the quoted text never reaches
        // the page.
        info.cx = QStringLiteral("37.5\"); alert(1); (\"");
        QCOMPARE(LcMonitorInitScript(c, l, info), QString());
    }

    void ppcSignOnlyOnChange()
    {
        TRecordingPage page;
        TLcMonitorModel m;
        m.Page = &page;
        // Setting the mode it already has sends nothing.
        m.SetPPCMode(false);
        QVERIFY(page.Scripts.isEmpty());
        // While loading, the change is not applied: the mode stays false and no script is sent.
        page.Loading = true;
        m.SetPPCMode(true);
        QVERIFY(page.Scripts.isEmpty());
        QVERIFY(!m.PPCMode());
        page.Loading = false;
        // The second identical call sends nothing, so exactly one script is expected: the fading
        // loop on a 2000 ms interval.
        m.SetPPCMode(true);
        m.SetPPCMode(true);
        QCOMPARE(page.Scripts.size(), 1);
        QVERIFY(page.Scripts[0].contains(QStringLiteral("fadeOut(\"slow\").fadeIn(\"slow\");  }, 2000);")));
    }

    void commentsAsText_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        // As the old console wrote it: CP949 escapes (가 = B0A1, 나 = B3AA).
        QTest::newRow("rtf cp949") << QByteArray("{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 "
                                                 "\\'b1\\'bc\\'b8\\'b2;}}\r\n{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
                                                 "\\viewkind4\\uc1\\pard\\lang1042\\f0\\fs18\\'b0\\'a1\\'b3\\'aa AB\\par\r\n"
                                                 "2\\'b9\\'f8 \\{x\\}\\par\r\n}\r\n")
                                  << u("가나 AB\n2번 {x}");
        QTest::newRow("rtf unicode") << QByteArray("{\\rtf1\\uc1 \\u-21504?\\u45208?\\tab z}") << u("가나\tz");
        QTest::newRow("plain utf8") << QByteArray("메모 one") << u("메모 one");
        QTest::newRow("plain cp949") << QByteArray("\xb0\xa1 x") << u("가 x");
        // Empty input gives an empty string.
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void commentsAsText()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QCOMPARE(CommentsToPlainText(stored), text);
    }

    void commentsRoundTrip()
    {
        // Mixes braces, a backslash, a tab, a newline and a non-Hangul symbol, all of which must
        // survive the round trip.
        const QString text = u("첫 줄 {괄호} \\ 끝\n둘째\t줄 ✓");
        const QByteArray rtf = PlainTextToComments(text);
        // The RTF is pure ASCII: every non-ASCII character is escaped.
        for (char c : rtf)
            QVERIFY(uchar(c) < 0x80);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QCOMPARE(CommentsToPlainText(rtf), text);
        // The escape for 가 must appear only when 가 is in the text.
        QVERIFY(rtf.contains("\\u-21504?") == false); // 가 is not in the text
        QVERIFY(PlainTextToComments(u("가")).contains("\\u-21504?"));
    }

    // Folding the detail panel: design window 1223 wide, panel 651 with a 20-wide bar,
    // so the folded window is 1223 + 20 - 651 + 1 = 593 wide.
    void detailPanelGeometry_data()
    {
        QTest::addColumn<bool>("folded");
        QTest::addColumn<int>("lcType");
        QTest::addColumn<int>("restored");
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("window");
        // expand -1 stands for an empty optional, meaning the expand control is left alone.
        QTest::addColumn<int>("expand"); // -1 left as it is, 0 hidden, 1 shown
        // Folded: the panel shrinks to 21 and the window to 593 for every type; restored keeps the
        // width to unfold to.
        QTest::newRow("folded 2004") << true << 1 << 440 << 21 << 593 << -1;
        QTest::newRow("folded 2010") << true << 2 << 647 << 21 << 593 << -1;
        // Unfolded: window = 593 + panel - 21, for example 593 + 440 - 21 = 1012 and 593 + 647 -
        // 21 = 1219.
        QTest::newRow("unfolded type 0") << false << 0 << 651 << 440 << 1012 << 0;
        QTest::newRow("unfolded 2004") << false << 1 << 651 << 440 << 1012 << 0;
        QTest::newRow("unfolded 2010") << false << 2 << 440 << 647 << 1219 << 1;
        // Another type takes the restored width as it is: 593 + 500 - 21 = 1072, with expand
        // untouched.
        QTest::newRow("unfolded other type") << false << 3 << 500 << 500 << 1072 << -1;
    }
    void detailPanelGeometry()
    {
        QFETCH(bool, folded);
        QFETCH(int, lcType);
        QFETCH(int, restored);
        QFETCH(int, panel);
        QFETCH(int, window);
        QFETCH(int, expand);
        // The folded window width is a fixed 593.
        QCOMPARE(LcMonitorMainPanelWidth(), 593);
        const TLcDetailGeometry g = LcMonitorDetailGeometry(folded, lcType, 593, restored);
        QCOMPARE(g.PanelWidth, panel);
        QCOMPARE(g.WindowWidth, window);
        QCOMPARE(g.ExpandInfoVisible.has_value() ? int(*g.ExpandInfoVisible) : -1, expand);
    }

    // Addresses in the memo: found where they stand, closing punctuation left out.
    void memoUrls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("url");
        // Any position from the first to the last character of an address returns the whole
        // address; one past its end returns nothing.
        QTest::newRow("http") << "see http://a.kr/c?d=1 now" << 10 << "http://a.kr/c?d=1";
        QTest::newRow("first char") << "see http://a.kr/c?d=1 now" << 4 << "http://a.kr/c?d=1";
        QTest::newRow("last char") << "see http://a.kr/c?d=1 now" << 20 << "http://a.kr/c?d=1";
        QTest::newRow("after it") << "see http://a.kr/c?d=1 now" << 22 << "";
        // A www address gets an http prefix, and a trailing full stop is neither part of it nor
        // clickable.
        QTest::newRow("www gets http") << "go www.example.kr." << 5 << "http://www.example.kr";
        QTest::newRow("full stop not clicked") << "go www.example.kr." << 17 << "";
        QTest::newRow("in brackets") << "(https://x.kr/z)" << 3 << "https://x.kr/z";
        QTest::newRow("mail") << "mailto:op@city.kr" << 0 << "mailto:op@city.kr";
        QTest::newRow("korean around") << u("메모 ftp://f.kr/a 끝") << 5 << "ftp://f.kr/a";
        QTest::newRow("no address") << "plain text only" << 3 << "";
        // An address glued to a preceding letter is not recognised.
        QTest::newRow("inside a word") << "xwww.a.kr" << 3 << "";
        // A scheme with nothing after it is not an address.
        QTest::newRow("scheme alone") << "http:// alone" << 2 << "";
    }
    void memoUrls()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(QString, url);
        QCOMPARE(LcMemoUrlAt(text, pos), url);
    }

    void memoUrlsListed()
    {
        // Start and Length refer to the text as written: the first address starts at 2 and is 11
        // characters long; the second starts at 16, and only its Url has the prefix added.
        const QList<TLcMemoUrl> urls = LcMemoUrls(QStringLiteral("a http://x.kr b www.y.kr"));
        QCOMPARE(urls.size(), 2);
        QCOMPARE(urls[0].Start, 2);
        QCOMPARE(urls[0].Length, 11);
        QCOMPARE(urls[1].Start, 16);
        QCOMPARE(urls[1].Url, QStringLiteral("http://www.y.kr"));
    }
};

// Runs every private slot in order, with initTestCase first and cleanupTestCase last.
QTEST_MAIN(TstLcMonitorModel)
#include "tst_lcmonitor_model.moc"
