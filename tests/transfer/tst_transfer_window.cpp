// The controller database window over the fixture database, offscreen: tabs and
// enabling by controller type, the centre-side cells of every tab, the controller
// side cleared on a new choice, the all-run walk over recording handlers, cancel
// and close, the all-run panels and the day-plan save dialog.
#include <QtTest>

#include <QBrush>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QHeaderView>
#include <QSqlQuery>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QRegion>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "GridCellText.h"
#include "LinkedDataModule.h"
#include "OpenArgsText.h"
#include "WhenReady.h"
#include "TransferTestSupport.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/progress/AllExecutorPanelUnit.h"
#include "transfer/DayPlanSaveDlgForm.h"
#include "transfer/TransferGridPaint.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

namespace {

// What a button click reached: the button, the day plan and map shown, the sender.
struct TClick
{
    // Object name of the clicked button. Names builds its suffixes from this text, so renaming a
    // button changes the strings every walk expects.
    QString Button;
    // Value of the day-plan spinner at the moment of the click. Names appends it only to day-plan
    // download and save clicks, giving entries such as btnDayPlanDownload#3.
    int DayPlan = 0;
    // Map seen at the click, taken as the GennType combo index plus one, so index 0 reads as map
    // 1. Names appends it to every button name that starts with btnSignalMap.
    int Map = 0;
    // True when the handler received a null sender, which the all-download walk expects for each
    // of its clicks.
    bool NilSender = false;
};

// The paints a widget receives, as one region.
class TPaintRecorder : public QObject
{
public:
    // The recorder installs itself as an event filter on the widget. It has no parent, so it
    // watches only while the stack object lives, and Qt drops the filter when the object is
    // destroyed.
    explicit TPaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    // Union of every paint region seen so far. Callers reset it by assigning an empty QRegion just
    // before the step whose repaint they want to observe.
    QRegion Painted;

protected:
    // Sees every event of the widget but keeps only paint events, adding each event's region to
    // Painted.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent *>(e)->region();
        // Returning false lets every event, paints included, go on to the widget, so recording
        // never changes what is drawn.
        return false;
    }
};

} // namespace

// Most slots open their own window on the shared fixture database. Slots that switch to English
// rely on init to restore Korean, because many expected texts are the Korean ones. The scripted
// message queue is emptied per slot, so message counts start from zero.
class TstTransferWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    // Direct connection to the fixture database. It adds rows and changes values under the window,
    // for example an intersection moved to another group or a changed flash time.
    QSqlDatabase FDb;
    // Scripted message box. Slots enqueue the answers (mrYes, mrNo) that the window's questions
    // receive, then read the count and the last text and caption shown. It is created in
    // initTestCase and deleted in cleanupTestCase.
    ScriptedMsgDlg *FMsg = nullptr;

    // Opens a window for controller lc, where 0 chooses no controller and leaves the action
    // buttons disabled. Delete-on-close is switched off because every caller holds the window in a
    // unique_ptr, and a close, as in clockAndLanguage, must not free it under that pointer.
    TfrmTCDV_C_DBUpDn *Open(int lc)
    {
        auto *w = new TfrmTCDV_C_DBUpDn;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->SetTCDV_ID(lc);
        return w;
    }

    // Records every tagged click; an action shown in `busyAt` stays busy until the
    // test ends it.
    static void Record(TfrmTCDV_C_DBUpDn *w, QList<TClick> *clicks)
    {
        // Replaces the window's action handler. Each click is logged with the day plan and map
        // shown at that moment, then a panel row is added for the button and marked succeeded. The
        // all-run panel therefore ends with one passing row per click.
        w->ActionHandler = [w, clicks](QPushButton *b, QObject *sender) {
            clicks->append({b->objectName(), w->DayPlanSpinner()->value(), w->GennType()->currentIndex() + 1,
                            sender == nullptr});
            w->AddAllExecutorContainer(b->objectName());
            // The sender passes through unchanged. In the all-runs it is null, and
            // markWithSenderLeavesPanel shows that only a null sender is acted on.
            w->MarkAllExecutorResult(sender, true);
        };
    }

    // Flattens the logged clicks into comparable names. Buttons other than the day-plan
    // download/save and signal-map ones get no suffix, so ten day-plan compares show up as ten
    // bare btnDayPlanCompare entries.
    static QStringList Names(const QList<TClick> &clicks)
    {
        QStringList names;
        for (const TClick &c : clicks) {
            QString n = c.Button;
            if (n == QLatin1String("btnDayPlanDownload") || n == QLatin1String("btnDayPlanSave"))
                n += QStringLiteral("#%1").arg(c.DayPlan);
            if (n.startsWith(QLatin1String("btnSignalMap")))
                n += QStringLiteral("#%1").arg(c.Map);
            names << n;
        }
        return names;
    }

private slots:
    // Order of setup: the language is loaded, the fixture database is created and opened, the
    // extra reservation row is inserted, and only then is the linked data module opened on the
    // temporary directory.
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(FDir.isValid());
        QVERIFY(Create(QStringLiteral("tst_transfer_window")));
        FDb = TestDb::open(QStringLiteral("tst_transfer_window"), QStringLiteral("fixture"));
        QVERIFY(FDb.isOpen());
        // A reservation of the four-lamp controller whose time-difference plan is stored as 2.
        QSqlQuery q(FDb);
        // The row is reservation index 3 of controller 903, with control type 4 and plan 2.
        // centreCells expects it on the four-lamp grid as row 2, column 8, showing 8.
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO SCS_M_INTFPLAN (INT_LCNO, INT_FPLANINDEX, INT_RSRVMONTH, INT_RSRVDAY, INT_RSRVWKD, "
            "INT_CNTLSTARTHOUR, INT_CNTLSTARTMIN, INT_CNTLENDHOUR, INT_CNTLENDMIN, INT_CNTLTYPE, INT_CNTLSPCNO) "
            "VALUES (903, 3, 7, 4, 0, 8, 0, 9, 0, 4, 2)")));
        // The module is kept in the global DM, which the windows opened by the slots use.
        DM = TestConsole::OpenLinkedDataModule(FDir.path(), QStringLiteral("tst_transfer_window"));
        QVERIFY(DM);
        FMsg = new ScriptedMsgDlg;
    }
    void cleanupTestCase() { delete FMsg; }
    // Runs before every slot. clockFromStateImage and clockAndLanguage switch to English, so
    // Korean is set back here. The message queue and its record of shown messages are emptied so
    // each slot counts only its own.
    void init()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        FMsg->clear();
    }

    void tabsAndEnablingByType_data()
    {
        // One row per controller type plus none. output says whether the output-side tabs show;
        // enabled says whether the action buttons are usable.
        QTest::addColumn<int>("lc");
        QTest::addColumn<bool>("output");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("2004") << Lc2004 << false << true;
        QTest::newRow("three-lamp") << Lc3L << true << true;
        QTest::newRow("four-lamp") << Lc4L << true << true;
        QTest::newRow("none") << 0 << false << false;
    }
    void tabsAndEnablingByType()
    {
        QFETCH(int, lc);
        QFETCH(bool, output);
        QFETCH(bool, enabled);
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(lc));
        QTabWidget *pgc = w->PageControl();
        // Tabs expected visible for every row of the table, including the row with no controller.
        const QList<int> always{ttStartUpCode, ttSignalMap, ttFlashMap, ttDtrConfig, ttDayPlan, ttWeekHolyDayPlan,
                                ttFnTable, ttCommandProtocol};
        for (int t : always)
            QVERIFY2(pgc->isTabVisible(t), qPrintable(TransferTabName(TTransferTab(t))));
        // The output map, conflict map, dump system and UPS tabs follow the output column: shown
        // for the three- and four-lamp types, hidden for 2004 and for none.
        for (int t : {ttInOutPed, ttConflictMap, ttDumpSystem, ttUPS})
            QCOMPARE(pgc->isTabVisible(t), output);
        // These tabs stay hidden in every row. centreCells still reaches them through ShowTab.
        for (int t : {ttVMSMsg, ttCarTimer, ttSDProtocol, ttActuateVar})
            QVERIFY(!pgc->isTabVisible(t));
        // A sample of download, upload, save, compare, all-run and edit buttons, enabled exactly
        // when a controller is chosen.
        for (const char *b : {"btnStartupDownload", "btnDayPlanUpload", "btnFlashMapSave", "btnReservePlanCompare",
                              "btnAllDownload", "btnAllUpload", "btnDayPlanEdit"})
            QCOMPARE(w->Button(QString::fromLatin1(b))->isEnabled(), enabled);
        // Close stays usable whether or not a controller is chosen.
        QVERIFY(w->Button(QStringLiteral("btnClose"))->isEnabled());
        // While busy, the window disables the action buttons and close as well. The flag is
        // cleared again before the window is destroyed at scope end.
        w->SetDoing(true);
        QVERIFY(!w->Button(QStringLiteral("btnStartupDownload"))->isEnabled());
        QVERIFY(!w->Button(QStringLiteral("btnClose"))->isEnabled());
        w->SetDoing(false);
    }

    // A tab the new controller type hides cannot stay current. Switching from a three-lamp to a
    // 2004 controller while the output map tab is current moves the page control to the start-up
    // tab.
    void otherGenerationOnOutputMapShowsFirstTab()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc3L));
        w->PageControl()->setCurrentIndex(ttInOutPed);
        QCOMPARE(w->PageControl()->currentIndex(), int(ttInOutPed));
        w->SetTCDV_ID(Lc2004);
        QCOMPARE(w->PageControl()->currentIndex(), int(ttStartUpCode));
    }

    // The start-up grids on both sides are refilled per type: 39 rows for the three-lamp type, 11
    // for 2004. Row 0 on the controller side shows its caption but no value, since nothing has
    // been read.
    void startupRowsFollowType()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc3L));
        QCOMPARE(GridRowCount(w->KitGrid(QStringLiteral("gtvHStartup"))), 39);
        QCOMPARE(GridRowCount(w->KitGrid(QStringLiteral("gtvLStartup"))), 39);
        w->SetTCDV_ID(Lc2004);
        QCOMPARE(GridRowCount(w->KitGrid(QStringLiteral("gtvHStartup"))), 11);
        QCOMPARE(GridRowCount(w->KitGrid(QStringLiteral("gtvLStartup"))), 11);
        QCOMPARE(GridCellText(w->KitGrid(QStringLiteral("gtvLStartup")), 0, 0), QStringLiteral("링운영방법"));
        QCOMPARE(GridCellText(w->KitGrid(QStringLiteral("gtvLStartup")), 0, 2), QString());
        // the compare column stays hidden through the refills of another type
        for (const char *name : {"gtvHStartup", "gtvLStartup"})
            QVERIFY2(w->KitGrid(QString::fromLatin1(name))->isColumnHidden(3), name);
    }

    // Up and Down step the number in the edit and show the stepped-to controller's name at once,
    // but the window switches controller only on Return. After Up the edit reads 902 while TCDV_ID
    // stays the 2004 controller; Return then makes it the three-lamp one.
    void numberEditStepsAndApplies()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("edtTCDV"));
        auto *name = w->findChild<QLabel *>(QStringLiteral("lblTCDV_NAME"));
        QCOMPARE(name->text(), QStringLiteral("둘공공사"));
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->text(), QStringLiteral("902"));
        QCOMPARE(name->text(), QStringLiteral("삼색"));
        QCOMPARE(w->TCDV_ID(), Lc2004); // stepping alone applies nothing
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(w->TCDV_ID(), Lc3L);
        QCOMPARE(w->LCType(), lct2010_3L);
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(edit->text(), QStringLiteral("901"));
    }

    void centreCells_data()
    {
        // Each row picks a controller, a tab, the day plan to show and a cell. A grid name
        // starting with lbl means a label, and row and col are then unused. A name starting with
        // "header " means the column caption of that grid.
        QTest::addColumn<int>("lc");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("dayPlan");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        // Start-up values as the fixture's rows pack them.
        QTest::newRow("2004 dual time") << Lc2004 << int(ttStartUpCode) << 1 << "gtvHStartup" << 0 << 2 << "3";
        QTest::newRow("2004 spill") << Lc2004 << int(ttStartUpCode) << 1 << "gtvHStartup" << 1 << 2 << "2";
        QTest::newRow("2004 gap") << Lc2004 << int(ttStartUpCode) << 1 << "gtvHStartup" << 4 << 2 << "7";
        QTest::newRow("3L full act") << Lc3L << int(ttStartUpCode) << 1 << "gtvHStartup" << 0 << 2 << "1";
        QTest::newRow("3L dual time") << Lc3L << int(ttStartUpCode) << 1 << "gtvHStartup" << 1 << 2 << "2";
        QTest::newRow("3L gap") << Lc3L << int(ttStartUpCode) << 1 << "gtvHStartup" << 6 << 2 << "20";
        // The four-lamp controller has no start-up row in the fixture. Its value cell is empty,
        // while the caption column still carries the row's name.
        QTest::newRow("4L no row") << Lc4L << int(ttStartUpCode) << 1 << "gtvHStartup" << 0 << 2 << "";
        QTest::newRow("4L caption") << Lc4L << int(ttStartUpCode) << 1 << "gtvHStartup" << 0 << 1 << "전감응";
        // Signal map: hexadecimal lamp codes, numbers for min, max and end of phase.
        QTest::newRow("2004 step 1 lsu 1") << Lc2004 << int(ttSignalMap) << 1 << "gtvHRingA" << 0 << 1 << "01";
        QTest::newRow("2004 step 1 lsu 16") << Lc2004 << int(ttSignalMap) << 1 << "gtvHRingA" << 0 << 16 << "10";
        QTest::newRow("2004 step 1 max") << Lc2004 << int(ttSignalMap) << 1 << "gtvHRingA" << 0 << 18 << "40";
        QTest::newRow("2004 step 1 eop") << Lc2004 << int(ttSignalMap) << 1 << "gtvHRingA" << 0 << 19 << "1";
        QTest::newRow("2004 step 2 empty") << Lc2004 << int(ttSignalMap) << 1 << "gtvHRingA" << 1 << 1 << "00";
        // Ring B has 32 steps numbered from 1, so row 31 shows 32.
        QTest::newRow("2004 step no") << Lc2004 << int(ttSignalMap) << 1 << "gtvHRingB" << 31 << 0 << "32";
        // Flash map labels.
        QTest::newRow("3L lsu 2 veh") << Lc3L << int(ttFlashMap) << 1 << "lblHVEH2" << 0 << 0 << "GF";
        QTest::newRow("3L lsu 2 ped") << Lc3L << int(ttFlashMap) << 1 << "lblHPED2" << 0 << 0 << "Y0";
        QTest::newRow("3L lsu 3 veh") << Lc3L << int(ttFlashMap) << 1 << "lblHVEH3" << 0 << 0 << "";
        QTest::newRow("3L flash time") << Lc3L << int(ttFlashMap) << 1 << "lblHFL" << 0 << 0 << "9";
        QTest::newRow("2004 lsu 1 veh") << Lc2004 << int(ttFlashMap) << 1 << "lblHVEH1" << 0 << 0 << "GREEN";
        QTest::newRow("2004 lsu 1 ped") << Lc2004 << int(ttFlashMap) << 1 << "lblHPED1" << 0 << 0 << "GREEN";
        QTest::newRow("2004 lsu 2 ped") << Lc2004 << int(ttFlashMap) << 1 << "lblHPED2" << 0 << 0 << "RED";
        QTest::newRow("2004 lane control") << Lc2004 << int(ttFlashMap) << 1 << "lblHVL" << 0 << 0 << "사용함";
        QTest::newRow("4L lsu 8 veh") << Lc4L << int(ttFlashMap) << 1 << "lblHVEH8" << 0 << 0 << "GREEN";
        // Detectors.
        QTest::newRow("2004 ch 1 type") << Lc2004 << int(ttDtrConfig) << 1 << "gtvHDtrConfig" << 0 << 1 << "2";
        QTest::newRow("2004 ch 1 position") << Lc2004 << int(ttDtrConfig) << 1 << "gtvHDtrConfig" << 0 << 3 << "40";
        QTest::newRow("2004 ch 2 number only") << Lc2004 << int(ttDtrConfig) << 1 << "gtvHDtrConfig" << 1 << 0 << "2";
        QTest::newRow("2004 ch 2 empty") << Lc2004 << int(ttDtrConfig) << 1 << "gtvHDtrConfig" << 1 << 1 << "";
        QTest::newRow("4L ch 64 phase") << Lc4L << int(ttDtrConfig) << 1 << "gtvHDtrConfig" << 63 << 7 << "8";
        // Day plan 2 of the group.
        QTest::newRow("plan 2 row 1 cycle") << Lc2004 << int(ttDayPlan) << 2 << "gtvHDayPlan" << 0 << 3 << "120";
        QTest::newRow("plan 2 row 2 hour") << Lc2004 << int(ttDayPlan) << 2 << "gtvHDayPlan" << 1 << 1 << "6";
        QTest::newRow("plan 2 row 9 hour") << Lc2004 << int(ttDayPlan) << 2 << "gtvHDayPlan" << 8 << 1 << "23";
        QTest::newRow("plan 1 empty") << Lc2004 << int(ttDayPlan) << 1 << "gtvHDayPlan" << 0 << 3 << "0";
        // Weekly labels and holiday bands.
        QTest::newRow("week 1") << Lc2004 << int(ttWeekHolyDayPlan) << 1 << "lblHWeekPlan1" << 0 << 0 << "2";
        QTest::newRow("week 7") << Lc2004 << int(ttWeekHolyDayPlan) << 1 << "lblHWeekPlan7" << 0 << 0 << "3";
        QTest::newRow("holiday caption") << Lc2004 << int(ttWeekHolyDayPlan) << 1 << "gtvHHolyDayPlan" << 0 << 0
                                         << "플랜번호";
        QTest::newRow("holiday 1 plan") << Lc2004 << int(ttWeekHolyDayPlan) << 1 << "gtvHHolyDayPlan" << 0 << 1 << "4";
        QTest::newRow("holiday 30 plan") << Lc2004 << int(ttWeekHolyDayPlan) << 1 << "gtvHHolyDayPlan" << 0 << 30 << "5";
        QTest::newRow("holiday 1 band") << Lc2004 << int(ttWeekHolyDayPlan) << 1 << "header gtvHHolyDayPlan" << 0 << 1
                                        << "1/1";
        QTest::newRow("holiday 30 band") << Lc2004 << int(ttWeekHolyDayPlan) << 1 << "header gtvHHolyDayPlan" << 0
                                         << 30 << "12/25";
        // the controller side before an upload: the row's caption, no plan, no date
        QTest::newRow("holiday not uploaded caption")
            << Lc2004 << int(ttWeekHolyDayPlan) << 1 << "gtvLHolyDayPlan" << 0 << 0 << "플랜번호";
        QTest::newRow("holiday not uploaded plan")
            << Lc2004 << int(ttWeekHolyDayPlan) << 1 << "gtvLHolyDayPlan" << 0 << 1 << "";
        QTest::newRow("holiday not uploaded band")
            << Lc2004 << int(ttWeekHolyDayPlan) << 1 << "header gtvLHolyDayPlan" << 0 << 1 << "";
        // Reservations: control type 4 shows its time-difference plan, a stored 2 as 8.
        QTest::newRow("3L res 1 month") << Lc3L << int(ttFnTable) << 1 << "gtvHReservePlan" << 0 << 0 << "5";
        QTest::newRow("3L res 1 plan") << Lc3L << int(ttFnTable) << 1 << "gtvHReservePlan" << 0 << 8 << "8";
        QTest::newRow("3L res 10 type") << Lc3L << int(ttFnTable) << 1 << "gtvHReservePlan" << 9 << 7 << "5";
        QTest::newRow("3L res 10 no plan") << Lc3L << int(ttFnTable) << 1 << "gtvHReservePlan" << 9 << 8 << "";
        QTest::newRow("3L res 2 blank") << Lc3L << int(ttFnTable) << 1 << "gtvHReservePlan" << 1 << 0 << "";
        QTest::newRow("4L res 3 stored 2") << Lc4L << int(ttFnTable) << 1 << "gtvHReservePlan" << 2 << 8 << "8";
        // Output map of direction 1 (grid column 2) and LSU lamp types.
        QTest::newRow("out veh") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 0 << 2 << "1";
        QTest::newRow("out install") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 3 << 2 << "2";
        QTest::newRow("out straight lsu") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 4 << 2 << "3";
        QTest::newRow("out straight sort") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 5 << 2 << "2";
        QTest::newRow("out left lsu 1") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 6 << 2 << "1";
        QTest::newRow("out left sort 0") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 7 << 2 << "0";
        QTest::newRow("out ped none") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 8 << 2 << "0";
        QTest::newRow("out right lsu") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 12 << 2 << "16";
        QTest::newRow("out spc phase") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 17 << 2 << "5";
        QTest::newRow("out solid") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 20 << 2 << "20";
        QTest::newRow("out ped ext") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 22 << 2 << "5";
        QTest::newRow("out caption") << Lc3L << int(ttInOutPed) << 1 << "gtvHInOutPed" << 4 << 1 << "직진";
        // The LSU type grid keeps the lamp type in row 1, one column per LSU starting at column 2.
        QTest::newRow("lsu 1 four") << Lc3L << int(ttInOutPed) << 1 << "gtvHLSUType" << 1 << 2 << "4색";
        QTest::newRow("lsu 2 three") << Lc3L << int(ttInOutPed) << 1 << "gtvHLSUType" << 1 << 3 << "3색";
        // Conflict labels by type and the stored conflicts.
        QTest::newRow("3L row 0") << Lc3L << int(ttConflictMap) << 1 << "gtvHConflictMap" << 0 << 2 << "G1";
        QTest::newRow("3L row 1") << Lc3L << int(ttConflictMap) << 1 << "gtvHConflictMap" << 1 << 2 << "G2";
        QTest::newRow("3L row 31 lsu") << Lc3L << int(ttConflictMap) << 1 << "gtvHConflictMap" << 31 << 1 << "LSU #16";
        QTest::newRow("4L row 3") << Lc4L << int(ttConflictMap) << 1 << "gtvHConflictMap" << 3 << 2 << "-";
        QTest::newRow("4L row 4") << Lc4L << int(ttConflictMap) << 1 << "gtvHConflictMap" << 4 << 2 << "PG";
        QTest::newRow("4L row 4 lsu") << Lc4L << int(ttConflictMap) << 1 << "gtvHConflictMap" << 4 << 1 << "LSU #2";
        QTest::newRow("4L group") << Lc4L << int(ttConflictMap) << 1 << "gtvHConflictMap" << 0 << 0 << "기준출력";
        // each output column captioned by its lamp, the label columns not at all
        QTest::newRow("4L output 1 caption")
            << Lc4L << int(ttConflictMap) << 1 << "header gtvHConflictMap" << 0 << 3 << "PG";
        QTest::newRow("4L output 4 caption")
            << Lc4L << int(ttConflictMap) << 1 << "header gtvLConflictMap" << 0 << 6 << "-";
        QTest::newRow("3L output 2 caption")
            << Lc3L << int(ttConflictMap) << 1 << "header gtvHConflictMap" << 0 << 4 << "G2";
        QTest::newRow("4L label caption")
            << Lc4L << int(ttConflictMap) << 1 << "header gtvHConflictMap" << 0 << 0 << "";
        // With the same offset, conflict 0-1 sits in row 0, column 4, and conflict 2-9 in row 2,
        // column 12. A 1 marks a stored conflict and 0 marks none.
        QTest::newRow("4L conflict 0-1") << Lc4L << int(ttConflictMap) << 1 << "gtvHConflictMap" << 0 << 4 << "1";
        QTest::newRow("4L conflict 2-9") << Lc4L << int(ttConflictMap) << 1 << "gtvHConflictMap" << 2 << 12 << "1";
        // lamp 31 is the fourth lamp of its unit, which a four-lamp controller does
        // not keep: its stored conflict is not shown on either side
        QTest::newRow("4L conflict 30-31 not kept") << Lc4L << int(ttConflictMap) << 1 << "gtvHConflictMap" << 30
                                                    << 34 << "";
        QTest::newRow("4L no conflict 4-5") << Lc4L << int(ttConflictMap) << 1 << "gtvHConflictMap" << 4 << 8 << "0";
        // VMS messages by their index, the seventeenth left out, the long text cut whole.
        QTest::newRow("vms 1 text") << Lc4L << int(ttVMSMsg) << 1 << "gtvHVMSMsg" << 0 << 0 << "M1";
        QTest::newRow("vms 1 direction") << Lc4L << int(ttVMSMsg) << 1 << "gtvHVMSMsg" << 0 << 1 << "1";
        QTest::newRow("vms 1 type") << Lc4L << int(ttVMSMsg) << 1 << "gtvHVMSMsg" << 0 << 2 << "2";
        QTest::newRow("vms 16 display time") << Lc4L << int(ttVMSMsg) << 1 << "gtvHVMSMsg" << 15 << 3 << "16";
        QTest::newRow("vms 16 compare") << Lc4L << int(ttVMSMsg) << 1 << "gtvHVMSMsg" << 15 << 14 << "0";
        // The expected text is one letter followed by 23 copies of one Hangul syllable, with no
        // partial character at its end.
        QTest::newRow("vms 2 cut to 47 bytes") << Lc4L << int(ttVMSMsg) << 1 << "gtvHVMSMsg" << 1 << 0
                                               << QStringLiteral("A") + QString(23, QChar(0xAC00));
        // The 2004 type has no VMS messages, so its grid stays empty.
        QTest::newRow("vms 2004 none") << Lc2004 << int(ttVMSMsg) << 1 << "gtvHVMSMsg" << 0 << 0 << "";
        // Schedule rows hold month and day in columns 0 and 1, end hour in column 5, brightness in
        // column 7 and type in column 9. Row 9 is the tenth schedule.
        QTest::newRow("schedule 1 month") << Lc4L << int(ttVMSMsg) << 1 << "gtvHVMSSchd" << 0 << 0 << "1";
        QTest::newRow("schedule 1 end hour") << Lc4L << int(ttVMSMsg) << 1 << "gtvHVMSSchd" << 0 << 5 << "22";
        QTest::newRow("schedule 1 brightness") << Lc4L << int(ttVMSMsg) << 1 << "gtvHVMSSchd" << 0 << 7 << "50";
        QTest::newRow("schedule 10 day") << Lc4L << int(ttVMSMsg) << 1 << "gtvHVMSSchd" << 9 << 1 << "10";
        QTest::newRow("schedule 10 type") << Lc4L << int(ttVMSMsg) << 1 << "gtvHVMSSchd" << 9 << 9 << "2";
        // Countdown timers: four state bits per direction, straight rows then left-turn rows.
        QTest::newRow("timer group") << Lc4L << int(ttCarTimer) << 1 << "gtvHCarTimer" << 4 << 0 << "LEFT-TURN";
        QTest::newRow("timer flag") << Lc4L << int(ttCarTimer) << 1 << "gtvHCarTimer" << 1 << 1 << "isWireless";
        QTest::newRow("timer NN enable") << Lc4L << int(ttCarTimer) << 1 << "gtvHCarTimer" << 0 << 2 << "1";
        QTest::newRow("timer NN wireless") << Lc4L << int(ttCarTimer) << 1 << "gtvHCarTimer" << 1 << 2 << "0";
        QTest::newRow("timer EE special") << Lc4L << int(ttCarTimer) << 1 << "gtvHCarTimer" << 3 << 3 << "1";
        QTest::newRow("timer SSL enable") << Lc4L << int(ttCarTimer) << 1 << "gtvHCarTimer" << 4 << 4 << "0";
        QTest::newRow("timer SSL wireless") << Lc4L << int(ttCarTimer) << 1 << "gtvHCarTimer" << 5 << 4 << "1";
        QTest::newRow("timer R8L power off") << Lc4L << int(ttCarTimer) << 1 << "gtvHCarTimer" << 6 << 17 << "1";
        QTest::newRow("timer R8L special") << Lc4L << int(ttCarTimer) << 1 << "gtvHCarTimer" << 7 << 17 << "0";
        QTest::newRow("timer WW straight") << Lc4L << int(ttCarTimer) << 1 << "gtvHCarTimer" << 0 << 5 << "0";
    }
    // The day plan is set before the tab is shown. Hidden tabs are reached through ShowTab, so the
    // same row format works for the VMS and timer tabs that none of the three types shows.
    void centreCells()
    {
        QFETCH(int, lc);
        QFETCH(int, tab);
        QFETCH(int, dayPlan);
        QFETCH(QString, grid);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, text);
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(lc));
        w->DayPlanSpinner()->setValue(dayPlan);
        // A hidden tab is shown through its show handler.
        if (w->PageControl()->isTabVisible(tab))
            w->PageControl()->setCurrentIndex(tab);
        else
            w->ShowTab(TTransferTab(tab));
        QString shown;
        // Strips the seven-character "header " prefix to get the grid's name, then reads the
        // caption of column col.
        if (grid.startsWith(QLatin1String("header "))) {
            QTableView *g = w->KitGrid(grid.mid(7));
            QVERIFY(g);
            shown = GridColumnCaption(g, col);
        } else if (grid.startsWith(QLatin1String("lbl"))) {
            QVERIFY(w->Label(grid));
            shown = w->Label(grid)->text();
        } else {
            QVERIFY(w->KitGrid(grid));
            shown = GridCellText(w->KitGrid(grid), row, col);
        }
        // Every kind of cell is compared as text, so an empty expectation also demands a blank
        // cell, not a zero.
        QCOMPARE(shown, text);
    }

    // The time-difference plan column of the reservation plans shows for the 2010
    // types only, on both sides, and the compare column never.
    void reservationPlanColumnByType_data()
    {
        // Three rows, one per type; planShown is false for 2004 only.
        QTest::addColumn<int>("lc");
        QTest::addColumn<bool>("planShown");
        QTest::newRow("2004") << Lc2004 << false;
        QTest::newRow("2010 3L") << Lc3L << true;
        QTest::newRow("2010 4L") << Lc4L << true;
    }
    void reservationPlanColumnByType()
    {
        QFETCH(int, lc);
        QFETCH(bool, planShown);
        // The window first opens on another type (2004 for the three-lamp row, three-lamp
        // otherwise), so switching to lc refills a reservation tab that was already current. The
        // tab is set again after the switch because a controller switch can move the current tab.
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc3L == lc ? Lc2004 : Lc3L));
        w->PageControl()->setCurrentIndex(ttFnTable);
        w->SetTCDV_ID(lc);
        w->PageControl()->setCurrentIndex(ttFnTable);
        // On both sides, column 8 (the plan) follows the type, column 9 (compare) stays hidden,
        // and column 7 (the control type) stays shown.
        for (const char *name : {"gtvHReservePlan", "gtvLReservePlan"}) {
            QTableView *g = w->KitGrid(QString::fromLatin1(name));
            QVERIFY2(g, name);
            QCOMPARE(g->isColumnHidden(8), !planShown);
            QVERIFY2(g->isColumnHidden(9), name);
            QVERIFY2(!g->isColumnHidden(7), name);
        }
        // a refill of the controller side keeps the columns as they are
        w->DisplayLSide(ttFnTable);
        QCOMPARE(w->KitGrid(QStringLiteral("gtvLReservePlan"))->isColumnHidden(8), !planShown);
        QCOMPARE(GridRowCount(w->KitGrid(QStringLiteral("gtvLReservePlan"))), 10);
    }

    // Flash labels are coloured by their lamp code: a green background and a yellow one for the
    // lamps of LSU 2, white for the empty LSU 3.
    void flashColoursAndReservationBuffer()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc3L));
        w->PageControl()->setCurrentIndex(ttFlashMap);
        QCOMPARE(w->Label(QStringLiteral("lblHVEH2"))->palette().color(QPalette::Window), QColor(102, 204, 102));
        QCOMPARE(w->Label(QStringLiteral("lblHPED2"))->palette().color(QPalette::Window), QColor(255, 204, 51));
        QCOMPARE(w->Label(QStringLiteral("lblHVEH3"))->palette().color(QPalette::Window), QColor(Qt::white));
        w->SetTCDV_ID(Lc4L);
        w->PageControl()->setCurrentIndex(ttFnTable);
        // The shown number goes into the centre copy only.
        QCOMPARE(quint8(w->HFunctionTable.at(2 * 8 + 7)), quint8(0x84));
        QCOMPARE(w->Executor().Buffers.LFunctionTable, QByteArray(80, 0));
    }

    // Column 3 is the compare flag, set here on both grids, and PaintDifferences takes that
    // column. Only a row that is flagged and differs in value is painted bold red, on both sides.
    void differingCellsInBothGrids()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        TGridView *h = w->KitGrid(QStringLiteral("gtvHStartup"));
        TGridView *l = w->KitGrid(QStringLiteral("gtvLStartup"));
        QVERIFY(h && l);
        // Row 0 differs in its value; row 1 is equal but marked; row 4 differs unmarked.
        l->GridModel()->SetValue(0, 2, QStringLiteral("4"));
        l->GridModel()->SetValue(1, 2, GridCellText(h, 1, 2));
        l->GridModel()->SetValue(4, 2, QStringLiteral("99"));
        // The flags are set the same on both sides, so only the values decide the outcome for rows
        // 0, 1 and 4.
        for (TGridView *g : {h, l}) {
            g->GridModel()->SetValue(0, 3, 1);
            g->GridModel()->SetValue(1, 3, 1);
            g->GridModel()->SetValue(4, 3, 0);
        }
        w->PaintDifferences(QStringLiteral("Startup"), 3);
        const auto bold = [](TGridView *g, int r, int c) {
            return g->model()->index(r, c).data(Qt::FontRole).value<QFont>().bold();
        };
        for (TGridView *g : {h, l}) {
            QVERIFY(bold(g, 0, 2));
            QCOMPARE(g->model()->index(0, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
            QVERIFY(!bold(g, 0, 0)); // equal labels stay plain
            QVERIFY(!bold(g, 1, 2));
            QVERIFY(!bold(g, 4, 2));
        }
    }

    // Focus moves are mirrored between the centre and controller grids of the day-plan tab. moves
    // counts currentChanged on the controller grid: it fires for the direct move but not for the
    // mirrored one.
    void pairedGridsFollowFocus()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        w->PageControl()->setCurrentIndex(ttDayPlan);
        QTableView *h = w->KitGrid(QStringLiteral("gtvHDayPlan"));
        QTableView *l = w->KitGrid(QStringLiteral("gtvLDayPlan"));
        QVERIFY(h && l && w->KitGrid(QStringLiteral("gtvHDayPlan")));
        int moves = 0;
        connect(l->selectionModel(), &QItemSelectionModel::currentChanged, [&]() { ++moves; });
        h->setCurrentIndex(h->model()->index(7, 4));
        QCOMPARE(l->currentIndex().row(), 7);
        QCOMPARE(l->currentIndex().column(), 4);
        l->setCurrentIndex(l->model()->index(3, 2));
        QCOMPARE(h->currentIndex().row(), 3);
        QCOMPARE(h->currentIndex().column(), 2);
        QCOMPARE(moves, 1); // only the operator's own move reaches the controller grid's handlers
        // On the conflict map only the centre leads. A controller move leaves the centre row where
        // it was, while a centre move is followed.
        w->SetTCDV_ID(Lc4L);
        w->PageControl()->setCurrentIndex(ttConflictMap);
        QTableView *ch = w->KitGrid(QStringLiteral("gtvHConflictMap"));
        QTableView *cl = w->KitGrid(QStringLiteral("gtvLConflictMap"));
        cl->setCurrentIndex(cl->model()->index(5, 5));
        QVERIFY(ch->currentIndex().row() != 5);
        ch->setCurrentIndex(ch->model()->index(6, 7));
        QCOMPARE(cl->currentIndex().row(), 6);
        // a pair of grid kit views (the spill-back entries) follows both ways alike
        w->PageControl()->setCurrentIndex(ttDtrConfig);
        QTableView *sh = w->KitGrid(QStringLiteral("gtvHTFDTEx"));
        QTableView *sl = w->KitGrid(QStringLiteral("gtvLTFDTEx"));
        QVERIFY(sh && sl && w->KitGrid(QStringLiteral("gtvHTFDTEx")));
        // The spill-back pair mirrors row and column in each direction.
        sh->setCurrentIndex(sh->model()->index(2, 3));
        QCOMPARE(sl->currentIndex().row(), 2);
        QCOMPARE(sl->currentIndex().column(), 3);
        sl->setCurrentIndex(sl->model()->index(5, 1));
        QCOMPARE(sh->currentIndex().row(), 5);
        QCOMPARE(sh->currentIndex().column(), 1);
    }

    // Each compared pair on the grid kit: the focused cell of one grid is the
    // other's, both ways unless the controller grid only follows.
    void comparedKitPairs_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QPoint>("cell"); // column, row of a cell focused in each grid in turn
        // cell holds the column in x and the row in y. controllerLeads says whether a move in the
        // controller grid is mirrored back to the centre.
        QTest::addColumn<bool>("controllerLeads");
        QTest::newRow("countdown timers") << Lc4L << int(ttCarTimer) << "CarTimer" << QPoint(3, 2) << true;
        QTest::newRow("conflict map") << Lc4L << int(ttConflictMap) << "ConflictMap" << QPoint(7, 6) << false;
        QTest::newRow("holidays") << Lc2004 << int(ttWeekHolyDayPlan) << "HolyDayPlan" << QPoint(5, 0) << true;
    }
    // setTabVisible forces the tab to show even where the type hides it, as with the four-lamp
    // countdown timers.
    void comparedKitPairs()
    {
        QFETCH(int, lc);
        QFETCH(int, tab);
        QFETCH(QString, pair);
        QFETCH(QPoint, cell);
        QFETCH(bool, controllerLeads);
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(lc));
        // a tab the controller type hides is shown for the clicks
        w->PageControl()->setTabVisible(tab, true);
        w->PageControl()->setCurrentIndex(tab);
        QTableView *h = w->KitGrid(QStringLiteral("gtvH") + pair);
        QTableView *l = w->KitGrid(QStringLiteral("gtvL") + pair);
        QVERIFY(h && l && w->KitGrid(QStringLiteral("gtvH") + pair) && w->KitGrid(QStringLiteral("gtvL") + pair));
        // After the centre move the controller grid must match. The controller then moves to row
        // 0, column 1, and the centre follows only where the controller leads.
        h->setCurrentIndex(h->model()->index(cell.y(), cell.x()));
        QCOMPARE(l->currentIndex().row(), cell.y());
        QCOMPARE(l->currentIndex().column(), cell.x());
        l->setCurrentIndex(l->model()->index(0, 1));
        QCOMPARE(h->currentIndex().row(), controllerLeads ? 0 : cell.y());
        QCOMPARE(h->currentIndex().column(), controllerLeads ? 1 : cell.x());
    }

    // The compared pairs on the grid kit keep row r the same entry on both sides:
    // a click on a column caption (once, then again) reorders neither grid.
    void comparedKitGridsKeepTheirOrder_data()
    {
        // Each row names one grid and the tab it lives on. The controller-side ring B row needs
        // data filled first, as done in the slot.
        QTest::addColumn<int>("lc");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("grid");
        QTest::newRow("VMS messages, centre") << Lc4L << int(ttVMSMsg) << "gtvHVMSMsg";
        QTest::newRow("VMS schedules, centre") << Lc4L << int(ttVMSMsg) << "gtvHVMSSchd";
        QTest::newRow("ring A, centre") << Lc2004 << int(ttSignalMap) << "gtvHRingA";
        QTest::newRow("ring B, controller") << Lc2004 << int(ttSignalMap) << "gtvLRingB";
        QTest::newRow("output map, centre") << Lc3L << int(ttInOutPed) << "gtvHInOutPed";
        QTest::newRow("LSU types, centre") << Lc3L << int(ttInOutPed) << "gtvHLSUType";
        QTest::newRow("reservation plans, centre") << Lc3L << int(ttFnTable) << "gtvHReservePlan";
        QTest::newRow("countdown timers, centre") << Lc4L << int(ttCarTimer) << "gtvHCarTimer";
        QTest::newRow("conflict map, centre") << Lc4L << int(ttConflictMap) << "gtvHConflictMap";
    }
    // Finds the first shown column with at least two distinct texts and clicks its caption twice.
    // The column's texts must be unchanged after each click, so neither sort direction reorders
    // the grid.
    void comparedKitGridsKeepTheirOrder()
    {
        QFETCH(int, lc);
        QFETCH(int, tab);
        QFETCH(QString, grid);
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(lc));
        if (w->PageControl()->isTabVisible(tab))
            w->PageControl()->setCurrentIndex(tab);
        else
            w->ShowTab(TTransferTab(tab));
        // The controller grid shows nothing until a plan class counts as read. Copying the centre
        // signal map into the controller buffer and marking class 1 uploaded gives it texts a sort
        // could reorder.
        if (grid == QLatin1String("gtvLRingB")) {
            // the controller side shows a plan class once read: the centre's copy
            // filed in place of an upload of the general map
            w->Executor().Buffers.LSignalMap_2004 = w->HSignalMap;
            w->UploadedKinds().SignalMapClasses.insert(1);
            w->DisplayLSide(TTransferTab(tab));
        }
        auto *g = qobject_cast<TGridView *>(w->KitGrid(grid));
        QVERIFY2(g, "a grid kit view");
        const auto column = [g](int c) {
            QStringList texts;
            for (int r = 0; r < GridRowCount(g); ++r)
                texts << GridCellText(g, r, c);
            return texts;
        };
        // the first shown column whose texts a sort would put in another order
        const auto sortable = [&](int c) {
            const QStringList texts = column(c);
            return !g->isColumnHidden(c) && QSet<QString>(texts.begin(), texts.end()).size() > 1;
        };
        int c = 0;
        while (c < g->model()->columnCount() && !sortable(c))
            ++c;
        // Without such a column the slot fails, because the clicks would prove nothing.
        QVERIFY(c < g->model()->columnCount());
        const QStringList before = column(c);
        QHeaderView *header = g->horizontalHeader();
        // Brings the column into view so the click position lies on its caption section.
        g->scrollTo(g->model()->index(0, c));
        for (int click = 0; click < 2; ++click) {
            // The click lands at the section's middle, in the header viewport's coordinates.
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
            QCOMPARE(column(c), before);
        }
    }

    // The VMS grids stretch to their width only while their columns' own widths
    // (15 and 11 columns of 44 pixels) are narrower than the grid; each controller
    // grid does as its centre twin.
    void vmsGridsFitTheirWidth_data()
    {
        // When a grid does not fit, its shown columns keep exactly 44 pixels each. That gives 14 ×
        // 44 = 616 for the messages and 10 × 44 = 440 for the schedules, with the compare column
        // hidden.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("messagesFit");
        QTest::addColumn<bool>("schedulesFit");
        QTest::newRow("wide") << 2400 << true << true;
        QTest::newRow("schedules only") << 1300 << false << true;
        QTest::newRow("narrow") << 800 << false << false;
    }
    void vmsGridsFitTheirWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, messagesFit);
        QFETCH(bool, schedulesFit);
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc4L));
        w->PageControl()->setCurrentIndex(ttVMSMsg);
        // From the other extreme first, so that each case also shows the way back.
        w->resize(messagesFit ? 800 : 2400, 900);
        // Each case first waits until the message grid reaches the mode of the opposite extreme,
        // then resizes to the real width. Layout follows a resize asynchronously, hence the long
        // polling timeouts.
        QTRY_COMPARE_WITH_TIMEOUT(w->KitGrid(QStringLiteral("gtvHVMSMsg"))->horizontalHeader()->sectionResizeMode(0),
                                  messagesFit ? QHeaderView::Interactive : QHeaderView::Stretch, 30000);
        w->resize(width, 900);
        const struct
        {
            const char *grid;
            bool fit;
            int columns;
        } cases[] = {{"gtvHVMSMsg", messagesFit, 15},
                     {"gtvLVMSMsg", messagesFit, 15},
                     {"gtvHVMSSchd", schedulesFit, 11},
                     {"gtvLVMSSchd", schedulesFit, 11}};
        for (const auto &c : cases) {
            QTableView *grid = w->KitGrid(QString::fromLatin1(c.grid));
            QVERIFY(grid);
            QCOMPARE(grid->model()->columnCount(), c.columns);
            // the columns shown: every one but the hidden compare column
            const int shown = c.columns - 1;
            // The last column must be the hidden compare column; all others count as shown.
            QVERIFY(grid->isColumnHidden(c.columns - 1));
            const auto sum = [grid]() {
                int s = 0;
                for (int col = 0; col < grid->model()->columnCount(); ++col)
                    s += grid->isColumnHidden(col) ? 0 : grid->columnWidth(col);
                return s;
            };
            // Stretched grids fill their viewport exactly and are wider than the columns' own
            // widths. Interactive grids keep the 44-pixel widths.
            if (c.fit) {
                QTRY_COMPARE_WITH_TIMEOUT(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch, 30000);
                QTRY_COMPARE_WITH_TIMEOUT(sum(), grid->viewport()->width(), 30000);
                QVERIFY2(sum() > shown * 44, c.grid);
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive, 30000);
                QCOMPARE(sum(), shown * 44);
            }
        }
    }

    // On step 1, the LSU cells take the colour of their code, the end-of-phase column takes a
    // third colour, and a step with code 0 gets grey text and no background.
    void ringAndConflictPaint()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        w->PageControl()->setCurrentIndex(ttSignalMap);
        QTableView *ring = w->KitGrid(QStringLiteral("gtvHRingA"));
        const auto brush
            = [ring](int r, int c, int role) { return ring->model()->index(r, c).data(role).value<QBrush>(); };
        // Step 1 of map 1: LSU 1 code 01 green, end of phase 1 painted on the row's numbers.
        QCOMPARE(brush(0, 1, Qt::BackgroundRole).color(), QColor(0x66, 0xCC, 0x66));
        QCOMPARE(brush(0, 2, Qt::BackgroundRole).color(), QColor(0xFF, 0xCC, 0x33));
        QCOMPARE(brush(0, 19, Qt::BackgroundRole).color(), QColor(0xDC, 0x7C, 0x7C));
        QCOMPARE(brush(1, 1, Qt::ForegroundRole).color(), QColor(0xB3, 0xB3, 0xB3)); // code 0: grey text
        QCOMPARE(brush(1, 1, Qt::BackgroundRole).style(), Qt::NoBrush);
        // another plan class refills the grid: the colours are those of its own steps
        // (class 2 of the fixture holds no step, every code 0)
        w->GennType()->setCurrentIndex(1);
        QCOMPARE(brush(0, 1, Qt::BackgroundRole).style(), Qt::NoBrush);
        QCOMPARE(brush(0, 19, Qt::BackgroundRole).style(), Qt::NoBrush);
        QCOMPARE(brush(0, 1, Qt::ForegroundRole).color(), QColor(0xB3, 0xB3, 0xB3));
        // On the conflict map, the fourth-lamp column and the cells below the diagonal are greyed.
        // A stored conflict has its own background, and a cell without a conflict has none.
        w->SetTCDV_ID(Lc4L);
        w->PageControl()->setCurrentIndex(ttConflictMap);
        QTableView *conflict = w->KitGrid(QStringLiteral("gtvHConflictMap"));
        const auto background = [conflict](int r, int c) {
            return conflict->model()->index(r, c).data(Qt::BackgroundRole).value<QBrush>();
        };
        QCOMPARE(background(0, 4).color(), QColor(0xDC, 0x7C, 0x7C));
        QCOMPARE(background(0, 6).color(), QColor(0xB3, 0xB3, 0xB3)); // fourth lamp column
        QCOMPARE(background(5, 3).color(), QColor(0xB3, 0xB3, 0xB3)); // below the diagonal
        QCOMPARE(background(0, 5).style(), Qt::NoBrush);
    }

    // Every controller-side buffer is first filled with the marker byte 0x5A. After choosing
    // another controller, none may still hold that byte, and the controller grids show only blank
    // rows in their full counts.
    void choosingControllerClearsControllerSide()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        TTransferBuffers &b = w->Executor().Buffers;
        // All yields const pointers, hence the const_cast needed to write the marker.
        for (auto &[name, buffer] : b.All())
            const_cast<QByteArray *>(buffer)->fill(char(0x5A));
        w->SetTCDV_ID(Lc3L);
        for (const auto &[name, buffer] : b.All())
            QVERIFY2(buffer->count(char(0x5A)) == 0, name);
        // The device grid keeps its 21 captioned rows after the switch.
        auto *device = w->findChild<QAbstractItemView *>(QStringLiteral("gtvDevice"));
        QVERIFY(device);
        QCOMPARE(GridRowCount(device), 21);
        QCOMPARE(GridCellText(device, 0, 0), QStringLiteral("제조사"));
        QCOMPARE(GridCellText(device, 4, 0), QStringLiteral("서비스전화번호"));
        QCOMPARE(GridCellText(device, 20, 0), QStringLiteral("설치정보"));
        // nothing read from the new controller: its plan class shows blank
        QCOMPARE(GridRowCount(w->KitGrid(QStringLiteral("gtvLRingA"))), 32);
        QCOMPARE(GridCellText(w->KitGrid(QStringLiteral("gtvLRingA")), 5, 3), QString());
        QCOMPARE(GridRowCount(w->KitGrid(QStringLiteral("gtvLDtrConfig"))), 64);
        QCOMPARE(GridRowCount(w->KitGrid(QStringLiteral("gtvLDayPlan"))), 16);
        QCOMPARE(GridRowCount(w->KitGrid(QStringLiteral("gtvLReservePlan"))), 10);
    }

    // The flash map tab is made current before the walk so its restoration afterwards can be
    // checked. The single question is answered Yes.
    void allDownloadWalk2004()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        w->PageControl()->setCurrentIndex(ttFlashMap);
        QList<TClick> clicks;
        Record(w.get(), &clicks);
        FMsg->enqueue(mrYes);
        w->Button(QStringLiteral("btnAllDownload"))->click();
        // The 2004 order: start-up, clock, two signal maps, flash map, detectors, day plans 1 to
        // 10, week plan, holidays, holiday to all, then reservations.
        QStringList expected{"btnStartupDownload", "btnClockDownload", "btnSignalMapDownload#1",
                             "btnSignalMapDownload#2", "btnFlashMapDownload", "btnDtrConfigDownload"};
        for (int j = 1; j <= 10; ++j)
            expected << QStringLiteral("btnDayPlanDownload#%1").arg(j);
        expected << "btnWeekPlanDownload" << "btnHolidayPlanDownload" << "btnHolidayToAll" << "btnReservePlanDownload";
        QCOMPARE(Names(clicks), expected);
        // Every walk click reaches the handler with a null sender.
        for (const TClick &c : clicks)
            QVERIFY(c.NilSender);
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(w->PageControl()->currentIndex(), int(ttFlashMap));
        QCOMPARE(w->DayPlanSpinner()->value(), 1);
        // One panel row per click. Download rows are 50 pixels high with a progress bar, and the
        // last row shows result image 2, set by MarkAllExecutorResult with success.
        TAllExecutorPanel *panel = w->AllExecutorPanelForTest();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->Items().size(), expected.size());
        QCOMPARE(panel->Items().first()->height(), 50);
        QVERIFY(panel->Items().first()->ProgressBar());
        QCOMPARE(panel->Items().last()->ResultImageIndexForTest(), 2);
        QCOMPARE(panel->Title(), QStringLiteral("  전체 다운로드"));
        QCOMPARE(panel->BottomTextForTest(), QStringLiteral("  전송완료"));
        QCOMPARE(panel->ButtonCaptionForTest(), QStringLiteral("닫기"));
        // A run that has ended lets the window close even with its panel shown.
        QVERIFY(w->FormCloseQuery());
    }

    // With No as the answer, the handler never runs and no panel is created.
    void allDownloadRefusedStartsNothing()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        QList<TClick> clicks;
        Record(w.get(), &clicks);
        FMsg->enqueue(mrNo);
        w->Button(QStringLiteral("btnAllDownload"))->click();
        QVERIFY(clicks.isEmpty());
        QVERIFY(!w->AllExecutorPanelForTest());
    }

    // The verify walk asks no question, so nothing is enqueued. The three-lamp order has seven
    // signal maps and adds the output and conflict maps. Verify rows are 25 pixels high and have
    // no progress bar.
    void allVerifyWalk2010()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc3L));
        QList<TClick> clicks;
        Record(w.get(), &clicks);
        w->Button(QStringLiteral("btnAllCompare"))->click();
        QStringList expected{"btnStartupCompare"};
        for (int m = 1; m <= 7; ++m)
            expected << QStringLiteral("btnSignalMapCompare#%1").arg(m);
        expected << "btnFlashMapCompare" << "btnDtrConfigCompare";
        for (int j = 1; j <= 10; ++j)
            expected << QStringLiteral("btnDayPlanCompare");
        expected << "btnWeekPlanCompare" << "btnHolidayPlanCompare" << "btnReservePlanCompare"
                 << "btnInOutPedCompare" << "btnConflictMapCompare";
        QCOMPARE(Names(clicks), expected);
        TAllExecutorPanel *panel = w->AllExecutorPanelForTest();
        QCOMPARE(panel->Items().first()->height(), 25);
        QVERIFY(!panel->Items().first()->ProgressBar());
        // The done text names the run from the fourth character of the button caption.
        QCOMPARE(panel->BottomTextForTest(), QStringLiteral("  검증완료"));
    }

    // Plan 3 alone is ticked first. The handler records the ticks at the single day-plan upload,
    // which must see all ten ticked.
    void allUploadTicksEveryPlanOnce()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        w->DayPlanSpinner()->setValue(3);
        QList<TClick> clicks;
        QList<int> ticked;
        w->ActionHandler = [&](QPushButton *b, QObject *) {
            clicks << TClick{b->objectName(), 0, 0, true};
            if (b->objectName() == QLatin1String("btnDayPlanUpload"))
                for (QCheckBox *c : w->DayPlanChecks())
                    ticked << (c->isChecked() ? 1 : 0);
        };
        w->Button(QStringLiteral("btnAllUpload"))->click();
        QCOMPARE(ticked, QList<int>(10, 1));
        int dayPlanUploads = 0;
        for (const TClick &c : clicks)
            dayPlanUploads += c.Button == QLatin1String("btnDayPlanUpload");
        QCOMPARE(dayPlanUploads, 1);
        // The system version and spill-back uploads are left out of the walk.
        QVERIFY(!Names(clicks).contains(QStringLiteral("btnSystemVersionUpload")));
        QVERIFY(!Names(clicks).contains(QStringLiteral("btnSpillBackUpload")));
        // The previous ticks are back: plan 3 alone.
        for (int k = 0; k < 10; ++k)
            QCOMPARE(w->DayPlanChecks()[k]->isChecked(), k == 2);
    }

    // The handler drives the walk. At the first click it queues a close query that runs in the
    // walk's pause. At the third it marks the window busy, asks to close, then queues the cancel
    // click and the end of the busy state, so the walk stops after three requests.
    void cancelDuringRequest()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        w->PageControl()->setCurrentIndex(ttWeekHolyDayPlan);
        QList<TClick> clicks;
        bool closeWhileBusy = true, closeWhileRunning = true;
        w->ActionHandler = [&](QPushButton *b, QObject *) {
            clicks << TClick{b->objectName(), 0, 0, true};
            if (clicks.size() == 1) // asked in the walk's pause after the first request
                QTimer::singleShot(0, w.get(), [&]() { closeWhileRunning = w->FormCloseQuery(); });
            if (clicks.size() != 3)
                return;
            // The third request runs: the operator cancels it while the walk waits for
            // it; the request then ends.
            w->SetDoing(true);
            closeWhileBusy = w->FormCloseQuery();
            QTimer::singleShot(0, w.get(), [&]() {
                w->AllExecutorPanelForTest()->CancelButtonForTest()->click();
                w->SetDoing(false);
            });
        };
        // The all-save button is enabled directly here before it is clicked.
        w->Button(QStringLiteral("btnAllSave"))->setEnabled(true);
        // The all-save asks for the day-plan patterns first (once the box is the modal window).
        TestSteps::WhenModal<TFormDayPlanSaveDlg>(w.get(), [](TFormDayPlanSaveDlg *dlg) {
            // WhenModal is registered before the click because the click blocks until the pattern
            // box closes. A value in row 0, column 1 is enough for confirm to accept.
            QVERIFY(dlg->SetItemText(0, 1, QStringLiteral("1")));
            dlg->btnConfirmClick();
        });
        w->Button(QStringLiteral("btnAllSave"))->click();
        // Both close queries were refused: the one asked while the request was busy and the one
        // asked while the walk ran.
        QVERIFY(!closeWhileBusy);
        QVERIFY(!closeWhileRunning);
        QCOMPARE(clicks.size(), 3);
        // After the cancel, the panel is hidden, the tab is back on the week/holiday page, and the
        // global pattern-box pointer is cleared.
        QVERIFY(!w->AllExecutorVisible());
        QVERIFY(!w->AllExecutorPanelForTest()->isVisible());
        QCOMPARE(w->PageControl()->currentIndex(), int(ttWeekHolyDayPlan));
        QVERIFY(!FormDayPlanSaveDlg);
        QVERIFY(w->FormCloseQuery());
    }

    // Rejecting the pattern box starts no request, creates no panel and leaves no pattern box
    // behind.
    void cancelledAllSaveDialogStartsNothing()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        QList<TClick> clicks;
        Record(w.get(), &clicks);
        // (the window may read before the pattern box's loop starts: the step waits for the box)
        TestSteps::WhenModal<TFormDayPlanSaveDlg>(w.get(), [](TFormDayPlanSaveDlg *dlg) { dlg->reject(); });
        w->Button(QStringLiteral("btnAllSave"))->click();
        QVERIFY(clicks.isEmpty());
        QVERIFY(!w->AllExecutorPanelForTest());
        QVERIFY(!FormDayPlanSaveDlg);
    }

    // The first handler fails only the first row, giving FailCount 1 and result image 3 on that
    // row, against image 2 for success.
    void secondRunStartsClean()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        bool fail = true;
        w->ActionHandler = [&](QPushButton *b, QObject *sender) {
            w->AddAllExecutorContainer(b->objectName());
            w->MarkAllExecutorResult(sender, !fail);
            fail = false;
        };
        FMsg->enqueue(mrYes);
        w->Button(QStringLiteral("btnAllDownload"))->click();
        TAllExecutorPanel *panel = w->AllExecutorPanelForTest();
        QCOMPARE(panel->FailCount(), 1);
        QCOMPARE(panel->BottomTextForTest(), QStringLiteral("  실패건수 : 1건"));
        QCOMPARE(panel->Items().first()->ResultImageIndexForTest(), 3);
        // After the run the panel's button closes it; the panel object stays and is reused.
        panel->CancelButtonForTest()->click(); // "닫기": the panel goes
        QVERIFY(!panel->isVisible());
        // The next run on the same panel starts with no rows and no count.
        int rowsAtFirstClick = -1, countAtFirstClick = -1;
        QString bottomAtFirstClick = QStringLiteral("x");
        w->ActionHandler = [&](QPushButton *, QObject *) {
            if (rowsAtFirstClick < 0) {
                rowsAtFirstClick = int(panel->Items().size());
                countAtFirstClick = panel->FailCount();
                bottomAtFirstClick = panel->BottomTextForTest();
            }
        };
        w->Button(QStringLiteral("btnAllUpload"))->click();
        // The same panel is reused, cleared before the first request, and its title names the new
        // run.
        QCOMPARE(w->AllExecutorPanelForTest(), panel);
        QCOMPARE(rowsAtFirstClick, 0);
        QCOMPARE(countAtFirstClick, 0);
        QCOMPARE(bottomAtFirstClick, QString());
        QCOMPARE(panel->Title(), QStringLiteral("  전체 업로드"));
    }

    // A non-null sender returns false, while a null sender returns true even with no panel shown.
    void markWithSenderLeavesPanel()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        QObject sender;
        QVERIFY(!w->MarkAllExecutorResult(&sender, false));
        QVERIFY(w->MarkAllExecutorResult(nullptr, false));
        w->AddAllExecutorContainer(QStringLiteral("no panel")); // nothing shown: nothing happens
        QVERIFY(!w->AllExecutorPanelForTest());
    }

    void panelTextsByActionType_data()
    {
        // type selects the action. Types 1 and 2 give 50-pixel rows, types 3 and 4 give 25. Verify
        // speaks of a mismatch count where the others speak of a fail count. For types 3 and 4 the
        // done text follows PanelCaption; types 1 and 2 share one transfer text.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("failText");
        QTest::addColumn<QString>("doneText");
        QTest::newRow("download") << 1 << 50 << "  실패건수 : 2건" << "  전송완료";
        QTest::newRow("upload") << 2 << 50 << "  실패건수 : 2건" << "  전송완료";
        QTest::newRow("save") << 3 << 25 << "  실패건수 : 2건" << "  저장완료";
        QTest::newRow("verify") << 4 << 25 << "  불일치건수 : 2건" << "  검증완료";
    }
    // The constructor sets the doing flag and a Tag of 1000. A new row shows result image 1 until
    // it is marked.
    void panelTextsByActionType()
    {
        QFETCH(int, type);
        QFETCH(int, height);
        QFETCH(QString, failText);
        QFETCH(QString, doneText);
        QWidget owner;
        owner.resize(1000, 700);
        bool doing = false;
        TAllExecutorPanel panel(&owner, QStringLiteral("제목"), 300, 469, doing);
        QVERIFY(doing);
        // Centred by rounded halves: 350 - 150 and 350 - 234 (234.5 to the even 234).
        QCOMPARE(panel.geometry(), QRect(350, 116, 300, 469));
        QCOMPARE(panel.property("Tag").toInt(), 1000);
        QCOMPARE(panel.ButtonCaptionForTest(), QStringLiteral("취소"));
        panel.FActionType = quint8(type);
        panel.PanelCaption = type == 3 ? QStringLiteral("전체 저장") : QStringLiteral("전체 검증");
        panel.AddContainer(QStringLiteral("row"));
        QCOMPARE(panel.GetItem()->height(), height);
        QCOMPARE(panel.GetItem()->ResultImageIndexForTest(), 1);
        // SetIsAvailableClose switches the bottom text to the done text and the button caption to
        // close. A fail count set afterwards replaces the bottom text.
        panel.SetIsAvailableClose(true);
        QCOMPARE(panel.BottomTextForTest(), doneText);
        QCOMPARE(panel.ButtonCaptionForTest(), QStringLiteral("닫기"));
        panel.SetFailCount(2);
        QCOMPARE(panel.BottomTextForTest(), failText);
        // ClearItem empties the rows, the count and the bottom text together.
        panel.ClearItem();
        QVERIFY(panel.Items().isEmpty());
        QCOMPARE(panel.FailCount(), 0);
        QCOMPARE(panel.BottomTextForTest(), QString());
        // Realign centres the panel again on the resized owner.
        owner.resize(800, 600);
        panel.Realign();
        QCOMPARE(panel.pos(), QPoint(250, 66)); // 400 - 150, 300 - 234
    }

    // Before close is available, the button emits cancelRequested and then closeRequested;
    // afterwards it emits only closeRequested. The strings only record the order of the signals.
    void panelButtonMessages()
    {
        QWidget owner;
        owner.resize(1000, 700);
        bool doing = false;
        TAllExecutorPanel panel(&owner, QStringLiteral("t"), 300, 469, doing);
        QStringList messages;
        connect(&panel, &TAllExecutorPanel::cancelRequested, [&]() { messages << "2026"; });
        connect(&panel, &TAllExecutorPanel::closeRequested, [&]() { messages << "2027"; });
        panel.CancelButtonForTest()->click();
        QCOMPARE(messages, (QStringList{"2026", "2027"}));
        messages.clear();
        panel.SetIsAvailableClose(true);
        panel.CancelButtonForTest()->click();
        QCOMPARE(messages, QStringList{"2027"});
    }

    // Centred like the panel but with a fixed height of 60: (1000 - 400) / 2 = 300 and (700 - 60)
    // / 2 = 320.
    void progressPanel()
    {
        QWidget owner;
        owner.resize(1000, 700);
        bool doing = false;
        TAllExecutorProgress progress(&owner, QStringLiteral("내보내기"), 400, 5, doing);
        QVERIFY(doing);
        QCOMPARE(progress.geometry(), QRect(300, 320, 400, 60));
        QCOMPARE(progress.property("Tag").toInt(), 1000);
        QCOMPARE(progress.Title(), QStringLiteral("  내보내기"));
        int closes = 0;
        connect(&progress, &TAllExecutorProgress::closeRequested, [&]() { ++closes; });
        progress.IncPartsByOne();
        progress.IncPartsByOne();
        QCOMPARE(progress.ProgressBar()->value(), 2);
        // The button emits closeRequested whether or not close is available: two clicks give two
        // signals.
        progress.CancelButtonForTest()->click();
        progress.SetIsAvailableClose(true);
        QCOMPARE(progress.CancelButtonForTest()->text(), QStringLiteral("닫기"));
        progress.CancelButtonForTest()->click();
        QCOMPARE(closes, 2);
        // Init shows a hidden progress panel again and resets the bar to 0 of the new maximum.
        progress.hide();
        progress.Init(QStringLiteral("다시"), 9);
        QVERIFY(!progress.isHidden());
        QCOMPARE(progress.ProgressBar()->value(), 0);
        QCOMPARE(progress.ProgressBar()->maximum(), 9);
    }

    // Plans 3 and 5 are the editable columns, and focus starts on row 0 of the first of them. The
    // message count carries over from the empty confirm to the final check.
    void dayPlanDialog()
    {
        TFormDayPlanSaveDlg dlg(nullptr, {3, 5});
        dlg.show();
        TGridView *g = dlg.Grid();
        QCOMPARE(g->FocusedRecord(), 0);
        QCOMPARE(g->FocusedColumn(), 3); // the first editable plan
        // the patterns numbered down the first column; a plan not named is read-only
        QCOMPARE(GridRowCount(g), 16);
        QCOMPARE(GridCellText(g, 0, 0), QStringLiteral("1"));
        QCOMPARE(GridCellText(g, 15, 0), QStringLiteral("16"));
        QVERIFY(!SetGridCell(g, 0, 1, 2));
        QVERIFY(!SetGridCell(g, 0, 0, 2));
        QVERIFY(g->model()->index(0, 3).flags() & Qt::ItemIsEditable);
        QVERIFY(dlg.CleanUpBoxForTest()->isChecked());
        // Empty confirm: the warning, the dialog stays.
        dlg.btnConfirmClick();
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, QStringLiteral("입력값을 확인바랍니다."));
        QCOMPARE(FMsg->last().caption, QStringLiteral("유효성 체크"));
        QCOMPARE(dlg.result(), 0);
        QVERIFY(dlg.isVisible());
        // Values: 1..16 in editable columns only.
        QVERIFY(!dlg.SetItemText(0, 1, QStringLiteral("2")));
        QVERIFY(!dlg.SetItemText(0, 3, QStringLiteral("17")));
        QVERIFY(!dlg.SetItemText(0, 3, QStringLiteral("0")));
        QVERIFY(!dlg.SetItemText(0, 3, QStringLiteral("a")));
        // A refused entry leaves the cell without a value, read back as -1.
        QCOMPARE(dlg.ItemValue(0, 3), -1);
        QVERIFY(dlg.SetItemText(15, 5, QStringLiteral("16")));
        QCOMPARE(dlg.ItemValue(15, 5), 16);
        QCOMPARE(GridCellText(g, 15, 5), QStringLiteral("16"));
        QCOMPARE(dlg.ItemValue(15, 3), -1);
        // a number typed into a plan cell through its editor, then taken away
        g->setCurrentIndex(g->model()->index(2, 3));
        QTest::keyClicks(g, QStringLiteral("7"));
        // The editor is the line edit that the typed key opened inside the viewport.
        auto *editor = g->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("7"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The committed value reaches the model only after the editor closes, so it is polled.
        QTRY_COMPARE_WITH_TIMEOUT(dlg.ItemValue(2, 3), 7, 30000);
        QVERIFY(dlg.SetItemText(2, 3, QString()));
        QCOMPARE(dlg.ItemValue(2, 3), -1);
        // Enter: down the column, then from the last row to the next editable column.
        g->FocusRecord(14, 3);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->FocusedRecord(), 15);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->FocusedRecord(), 0);
        QCOMPARE(g->FocusedColumn(), 5);
        // From the last row of the last editable column, Enter wraps to the first editable column.
        g->FocusRecord(15, 5);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->FocusedColumn(), 3); // wraps to the first editable
        // Confirm now accepts with one value in place, and no further message appears.
        dlg.btnConfirmClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(FMsg->count(), 1);
    }

    // PacketTime supplies the time of the state image. UpdateCurrentTime stores it in HClock as
    // seven bytes and shows it in the current-time label; the centre-side label is filled only
    // when it is called with true.
    void clockFromStateImage()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        w->PacketTime = []() { return QDateTime(QDate(2026, 12, 11), QTime(19, 37, 53)); };
        w->UpdateCurrentTime();
        // HClock must hold the seven bytes expected for that time, and the Korean label carries
        // year, month, day, weekday and time.
        QCOMPARE(w->HClock, QByteArray::fromHex("1a0c0b13253505"));
        QCOMPARE(w->Label(QStringLiteral("lblCurrDateTime"))->text(),
                 QStringLiteral("26년 12월 11일(금), 19시 37분 53초"));
        QCOMPARE(w->Label(QStringLiteral("lblHDateTime"))->text(), QString());
        // The clock download shows it on the centre side too.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        w->UpdateCurrentTime(true);
        QCOMPARE(w->Label(QStringLiteral("lblCurrDateTime"))->text(),
                 QStringLiteral("Friday, 11 December 2026 at 19:37:53"));
        QCOMPARE(w->Label(QStringLiteral("lblHDateTime"))->text(),
                 QStringLiteral("Friday, 11 December 2026 at 19:37:53"));
        // The timer ticks read the image time, not the console's clock.
        w->PacketTime = []() { return QDateTime(QDate(2027, 1, 3), QTime(8, 5, 0)); };
        // The one-second timer picks up the new image time, so HClock is polled until it matches.
        QTRY_COMPARE_WITH_TIMEOUT(w->HClock, QByteArray::fromHex("1b010308050000"), 30000);
        // Without monitoring there is no image time.
        w->PacketTime = nullptr;
        w->UpdateCurrentTime();
        // A null PacketTime leaves HClock as seven zero bytes.
        QCOMPARE(w->HClock, QByteArray(7, 0));
    }

    // The tab stays hidden for the three-lamp type, yet its controls are built and read.
    // BuildActuateVar makes a 192-byte block: the mode box sets byte 0, phase row 1, column 3
    // lands at 32 + 16 + 1 = 49, and check-time grid 2, row 0, column 1 lands at 160 + 16 = 176.
    void actuatedVariables()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc3L));
        QVERIFY(!w->PageControl()->isTabVisible(ttActuateVar));
        // Controls to block: boxes, phase 2 column 3 (its second byte), channel 17.
        w->ActModeBoxForTest()->setChecked(true);
        auto *phases = w->findChild<QAbstractItemView *>(QStringLiteral("gtvActPhaseInfo"));
        auto *check1 = w->findChild<QAbstractItemView *>(QStringLiteral("gtvActCheckTime1"));
        auto *check2 = w->findChild<QAbstractItemView *>(QStringLiteral("gtvActCheckTime2"));
        QVERIFY(phases && check1 && check2);
        QVERIFY(SetGridCell(phases, 1, 3, QStringLiteral("12")));
        QVERIFY(SetGridCell(check2, 0, 1, QStringLiteral("40")));
        // An empty cell counts as 0, so check-time grid 1 adds nothing to the block.
        QVERIFY(SetGridCell(check1, 0, 16, QString())); // empty: 0
        QByteArray expected(192, 0);
        expected[0] = 1;
        expected[32 + 16 + 1] = 12;
        expected[160 + 16] = 40;
        QCOMPARE(BuildActuateVar(w->ActuateVarControls()), expected);
        // The download asks first; No sends nothing and leaves the buffer.
        FMsg->enqueue(mrNo);
        w->Button(QStringLiteral("btnActuateVarDownload"))->setEnabled(true);
        w->Button(QStringLiteral("btnActuateVarDownload"))->click();
        // With No as the answer nothing is sent, and FActuateVar stays zero.
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, QStringLiteral("다운로드를 실행하시겠습니까?"));
        QCOMPARE(w->Executor().Buffers.FActuateVar, QByteArray(192, 0));
        // An uploaded block is shown; reset zeroes the block and the controls.
        w->Executor().Buffers.FActuateVar = expected;
        // Byte 1 set to 1 is displayed as the pedestrian box ticked.
        w->Executor().Buffers.FActuateVar[1] = 1;
        w->DisplayLSide(ttActuateVar);
        QVERIFY(w->ActPedBoxForTest()->isChecked());
        QCOMPARE(GridCellText(phases, 1, 3), QStringLiteral("12"));
        QCOMPARE(GridCellText(check2, 0, 1), QStringLiteral("40"));
        w->Button(QStringLiteral("btnActuateVarReset"))->setEnabled(true);
        // Reset zeroes the buffer and clears the controls together.
        w->Button(QStringLiteral("btnActuateVarReset"))->click();
        QCOMPARE(w->Executor().Buffers.FActuateVar, QByteArray(192, 0));
        QVERIFY(!w->ActModeBoxForTest()->isChecked());
        QCOMPARE(GridCellText(check2, 0, 1), QStringLiteral("0"));
        // Another controller shows nothing of this one.
        w->Executor().Buffers.FActuateVar = expected;
        w->DisplayLSide(ttActuateVar);
        // Switching controller clears the controls even though this block was displayed.
        w->SetTCDV_ID(Lc4L);
        QVERIFY(!w->ActModeBoxForTest()->isChecked());
        QCOMPARE(GridCellText(phases, 1, 3), QStringLiteral("0"));
    }

    // The delegate tracks a per-cell button state from the viewport's mouse events. Only row 0
    // cells act as buttons; row 1 edits the lamp type.
    void lsuTypeGridMouseAndEditors()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc3L));
        w->PageControl()->setCurrentIndex(ttInOutPed);
        QCoreApplication::processEvents();
        QTableView *g = w->KitGrid(QStringLiteral("gtvHLSUType"));
        QTableView *twin = w->KitGrid(QStringLiteral("gtvLLSUType"));
        TPaintRecorder twinPaints(twin->viewport());
        auto *delegate = qobject_cast<TLsuTypeDelegate *>(g->itemDelegate());
        QVERIFY(delegate);
        const QPoint lsu1 = g->visualRect(g->model()->index(0, 2)).center();
        // send builds a mouse event at the centre of row 0, column 2, in viewport coordinates with
        // the matching global position, and delivers it straight to the viewport.
        auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(lsu1), g->viewport()->mapToGlobal(QPointF(lsu1)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(g->viewport(), &e);
        };
        // no clock tick repaints the window while the paints are watched
        w->TimerCurrTimeForTest().stop();
        QCoreApplication::processEvents();
        // Cleared after the pending events run, so only paints caused by the move are counted.
        twinPaints.Painted = QRegion();
        send(QEvent::MouseMove, Qt::NoButton);
        QCOMPARE(int(delegate->CellState(0, 2)), int(lhsHot));
        // the mouse over an LSU cell of the centre grid repaints the controller grid too
        QCoreApplication::processEvents();
        QVERIFY(!twinPaints.Painted.isEmpty());
        QCOMPARE(int(delegate->CellState(0, 3)), int(lhsNormal));
        QCOMPARE(int(delegate->CellState(1, 2)), int(lhsNormal)); // only row 0 is a button
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        QCOMPARE(int(delegate->CellState(0, 2)), int(lhsPressed));
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        QCOMPARE(int(delegate->CellState(0, 2)), int(lhsHot));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(g->viewport(), &leave);
        QCOMPARE(int(delegate->CellState(0, 2)), int(lhsNormal));
        // The painted buttons of row 0 leave row 1 its own text.
        const QImage shot = g->viewport()->grab().toImage();
        const QRect typeCell = g->visualRect(g->model()->index(1, 2));
        // Pixels are sampled scaled by image size over viewport size, so a device pixel ratio
        // above 1 still maps viewport points into the image. At least one dark pixel means row 1's
        // text was drawn.
        int dark = 0;
        for (int y = typeCell.top(); y <= typeCell.bottom(); ++y)
            for (int x = typeCell.left(); x <= typeCell.right(); ++x)
                dark += QColor(shot.pixel(x * shot.width() / g->viewport()->width(), y * shot.height() / g->viewport()->height())).lightness() < 128;
        QVERIFY(dark > 0);
        // Row 1 edits the lamp type from its list.
        QStyleOptionViewItem option;
        // The editor is built directly through the delegate and parented to the viewport. The
        // unique_ptr deletes it at scope end, which also removes it from the viewport's children.
        std::unique_ptr<QWidget> editor(delegate->createEditor(g->viewport(), option, g->model()->index(1, 2)));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), QStringLiteral("4색"));
        delegate->setEditorData(combo, g->model()->index(1, 2));
        QCOMPARE(combo->currentText(), GridCellText(g, 1, 2));
        // The output map's sub-label column is drawn split; its compare flag is hidden.
        QTableView *out = w->KitGrid(QStringLiteral("gtvHInOutPed"));
        QVERIFY(qobject_cast<TInOutPedSubLabelDelegate *>(out->itemDelegateForColumn(1)));
        QVERIFY(out->isColumnHidden(12));
        QVERIFY(!out->grab().isNull());
        // A click on a cell repaints the whole grid, a cell away from it too, even
        // when the clicked cell is focused already.
        const QRect clicked = out->visualRect(out->model()->index(0, 0));
        const QRect away = out->visualRect(out->model()->index(2, 1));
        QVERIFY(out->viewport()->rect().contains(clicked.center()));
        QVERIFY(out->viewport()->rect().contains(away.center()));
        TPaintRecorder outPaints(out->viewport());
        // The first click focuses the cell. The record is reset after it, so the second click, on
        // a cell already focused, must itself repaint the cell two rows away.
        QTest::mouseClick(out->viewport(), Qt::LeftButton, {}, clicked.center());
        QCoreApplication::processEvents();
        outPaints.Painted = QRegion();
        QTest::mouseClick(out->viewport(), Qt::LeftButton, {}, clicked.center());
        QCoreApplication::processEvents();
        QVERIFY(outPaints.Painted.contains(away.center()));
    }

    // The clock timer runs every second and the language switch changes the label's format. Close
    // stops the timer, and the window outlives the close because delete-on-close is off.
    void clockAndLanguage()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        QVERIFY(w->TimerCurrTimeForTest().isActive());
        QCOMPARE(w->TimerCurrTimeForTest().interval(), 1000);
        w->UpdateCurrentTime();
        QVERIFY(w->Label(QStringLiteral("lblCurrDateTime"))->text().contains(QStringLiteral("년")));
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        w->UpdateCurrentTime();
        QVERIFY(w->Label(QStringLiteral("lblCurrDateTime"))->text().contains(QStringLiteral(" at ")));
        w->close();
        QVERIFY(!w->TimerCurrTimeForTest().isActive());
    }

    void editorsOpenByClassName_data()
    {
        // setters are the OpenArgsText forms of the arguments handed to the opener. A movedTo
        // above 0 moves controller 901 to that group in the database after the window has read it,
        // and the flash-map editor must then get the new group.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("setters");
        QTest::addColumn<int>("movedTo"); // the group another console moves the intersection to, once chosen
        QTest::newRow("flash map by group") << "btnFlashMapEdit" << int(ttFlashMap) << "TfrmTCDV_E_FlashMap"
                                            << "교차로플래시맵" << QStringList{"SA_ID=50", "Modal=true"} << 0;
        QTest::newRow("flash map by group, the intersection moved to group 60 since it was chosen")
            << "btnFlashMapEdit" << int(ttFlashMap) << "TfrmTCDV_E_FlashMap"
            << "교차로플래시맵" << QStringList{"SA_ID=60", "Modal=true"} << 60;
        QTest::newRow("day plan number") << "btnDayPlanEdit" << int(ttDayPlan) << "TFormTcdvTod"
                                               << "교차로TOD정보"
                                               << QStringList{"TCDV_ID=901", "PlanNo=3", "Page=0", "Modal=true"} << 0;
        QTest::newRow("signal maps page") << "btnSignalMapEdit" << int(ttSignalMap) << "TFormTcdvTod"
                                          << "교차로TOD정보"
                                          << QStringList{"TCDV_ID=901", "Page=1", "Modal=true"} << 0;
        QTest::newRow("reservations") << "btnReservePlanEdit" << int(ttFnTable) << "TFormTcdvReservePlan"
                                      << "교차로예약계획" << QStringList{"TCDV_ID=901", "Modal=true"} << 0;
    }
    // A stub opener is registered under the class name: its factory makes a plain dialog and its
    // setter records the arguments.
    void editorsOpenByClassName()
    {
        QFETCH(QString, button);
        QFETCH(int, tab);
        QFETCH(QString, windowClass);
        QFETCH(QString, caption);
        QFETCH(QStringList, setters);
        QFETCH(int, movedTo);
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc2004));
        w->DayPlanSpinner()->setValue(3);
        w->PageControl()->setCurrentIndex(tab);
        // The guard puts 901 back in group 50 even when a QVERIFY returns early, so later slots
        // see the fixture's group.
        const auto moveBack = qScopeGuard(
            [this] { QSqlQuery(FDb).exec(QStringLiteral("UPDATE SCS_M_INTLC SET INT_SANO = 50 WHERE INT_LCNO = 901")); });
        if (movedTo > 0) {
            // INSERT IGNORE lets the group row already exist from an earlier run without failing.
            QVERIFY(QSqlQuery(FDb).exec(QStringLiteral("INSERT IGNORE INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, "
                                                       "SA_DEFAULTCNTLMODE, SA_REGFLAG) VALUES (%1, '새 그룹', 0, 1)")
                                            .arg(movedTo)));
            QVERIFY(QSqlQuery(FDb).exec(
                QStringLiteral("UPDATE SCS_M_INTLC SET INT_SANO = %1 WHERE INT_LCNO = 901").arg(movedTo)));
        }
        QStringList applied;
        QString shownCaption;
        bool modal = false;
        TMainOpeners::Register(windowClass,
                               {[](const TOpenContext &c) -> QWidget * { return new QDialog(c.Owner); },
                                [&](QWidget *, const TOpenArgs &a) {
                                    applied << OpenArgsText(a);
                                },
                                {}, {}});
        // The editor "saves" a new flash time; the tab shows it once the editor has gone.
        QSqlQuery(FDb).exec(QStringLiteral("UPDATE SCS_M_INTFLSMAP SET INT_FLASHTIME = 7 WHERE INT_LCNO = 901"));
        // Once the editor is up (its loop runs this).
        TestSteps::WhenReady(
            w.get(), [&w] { return w->OpenEditor() && w->OpenEditor()->isVisible(); },
            [&]() {
                // Closes every visible dialog, noting its title and whether it was
                // application-modal.
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible()) {
                        shownCaption = d->windowTitle();
                        modal = d->windowModality() == Qt::ApplicationModal;
                        d->close();
                    }
            });
        // The click blocks in the editor's loop until the WhenReady step closes it.
        w->Button(button)->click();
        // The opener is unregistered and the flash time restored before the checks, so a failing
        // compare leaves neither behind.
        TMainOpeners::UnregisterForTest(windowClass);
        QSqlQuery(FDb).exec(QStringLiteral("UPDATE SCS_M_INTFLSMAP SET INT_FLASHTIME = 5 WHERE INT_LCNO = 901"));
        QCOMPARE(applied, setters);
        QCOMPARE(shownCaption, caption);
        QVERIFY(modal);
        // The flash tab reads the database again after the editor, showing 7 rather than the
        // fixture's value.
        if (tab == ttFlashMap)
            QCOMPARE(w->Label(QStringLiteral("lblHFL"))->text(), QStringLiteral("7"));
    }

    // With no opener registered for the class, the click shows one message instead of an editor.
    void editorNotBuiltSaysSo()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc3L));
        TMainOpeners::UnregisterForTest(QStringLiteral("TfrmTCDV_E_ConflictMap"));
        w->PageControl()->setCurrentIndex(ttConflictMap);
        w->Button(QStringLiteral("btnConflictMapEdit"))->click();
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, QStringLiteral("이 편집기는 아직 없습니다."));
    }

    // Screenshots are written under an artefacts folder beside the test binary. Only a non-empty
    // file is checked.
    void screenshot2010()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w(Open(Lc3L));
        w->PageControl()->setCurrentIndex(ttSignalMap);
        QCoreApplication::processEvents();
        const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("artefacts"));
        QDir().mkpath(dir);
        const QString file = QDir(dir).filePath(QStringLiteral("transfer-window-2010.png"));
        QVERIFY(w->grab().save(file));
        QVERIFY(QFileInfo(file).size() > 0);
        // The output map with its split LSU labels and the LSU-type buttons.
        w->PageControl()->setCurrentIndex(ttInOutPed);
        QCoreApplication::processEvents();
        const QString outputMap = QDir(dir).filePath(QStringLiteral("transfer-window-2010-output-map.png"));
        QVERIFY(w->grab().save(outputMap));
        QVERIFY(QFileInfo(outputMap).size() > 0);
    }
};

// QTEST_MAIN supplies main with an application object. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstTransferWindow)
#include "tst_transfer_window.moc"
