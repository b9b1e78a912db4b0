// The main window's menu bar, tool bar and pop-up by grade and admin mode, and its
// actions: every window opener opens its window once (a second call brings it to
// the front and applies no setter), the selection each action hands over, the
// windows that need a selection, the modal windows freed after use, the side panels
// that share the map's right edge and the page calls that belong to the panels.
#include <optional>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeView>
#include <QTabWidget>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

#include "control/ControlWindows.h"
#include "core/windows/CoreWindows.h"
#include "DescriptorsOnly.h"
#include "history/HistoryWindows.h"
#include "intersection/IntersectionWindows.h"
#include "network/NetworkWindows.h"
#include "plans/PlansWindows.h"
#include "transfer/TransferWindows.h"
#include "core/windows/HelpWindow.h"
#include "mainwindow/BookmarkUnit.h"
#include "mainwindow/MainActionsUnit.h"
#include "MainMenuConsole.h"
#include "MainWindowTestEnv.h"
#include "OpenArgsText.h"
#include "WhenReady.h"
#include "mapview/MapBridgeUnit.h"
#include "mainwindow/MenuUnit.h"
#include "mainwindow/VehiclePollerUnit.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "mainwindow/untEmergencyPanel.h"
#include "mainwindow/untMain.h"
#include "core/pickers/untPickerBase.h"
#include "mainwindow/untTrafficInfoPanel.h"
#include "mainwindow/untVipPanel.h"

namespace {

// Test database name. makeConsole passes it to the console for every window built here;
// sidePanelsShareTheEdge and toolsAndBookmarkActions also open it under the connection name
// "check" to read rows directly.
const char *const kDb = "tst_main_menus";

// The expected menus: "caption: entries" as MenuBarOutlineForTest gives them.
const QString kSystem1 = "시스템: actOpenCOM_E, actOpenUSER_E, actClose, -, actOpenProgramInfo, actOpenUserManual";
// The system menu of every other grade, and of grade 1 outside admin mode: it lacks the first two
// entries of kSystem1. A "-" in these outlines marks a separator.
const QString kSystem = "시스템: actClose, -, actOpenProgramInfo, actOpenUserManual";
// The edit menu; the data rows expect it only for grades 1 and 3.
const QString kEdit = "편집: actOpenSA_E_Master, actOpenSA_E_Conf, actOpenSA_E_Merge, -, actOpenTCDV_E_Master, "
                      "actOpenTCDV_E_SignalManagerVariable, actOpenTCDV_E_Algorithm, actOpenTcdvTod, "
                      "actOpenTcdvForceTod, actOpenTcdvOffsetInfo, actOpenTCDV_E_FlashMap, actOpenTCDV_E_ReservePlan, "
                      "actOpenTCDV_E_ConflictMap, -, actOpenFirmwareInfo, actOpenPPCBoardInfo, actOpenTFDT_E, -, "
                      "actReqtHostReboot, actReqtParamsChanged, -, actOpenSA_S_Conf, actOpenSA_E_CyclePlan, "
                      "actOpenCarTimer, -, actOpenVMSMsgPlan, actOpenOptionBoard, actOpenSimpleTFDTEditor";
// The tail shared by the monitor menus. kMonitorLogs puts two log entries before it, and only the
// grade-1 admin-mode row expects that form.
const QString kMonitorTail = "-, actOpenSA_C_Control, actOpenTCDV_C_Control, actOpenVIPControl, actOpenTrafficInfo, "
                             "actOpenTCDV_C_DBUpDn, -, actOpenSA_S, actOpenTCDV_M_State";
const QString kMonitor = "감시/제어: actOpenSYS_M, actOpenSA_M, actOpenTCDV_M, " + kMonitorTail;
const QString kMonitorLogs = "감시/제어: actOpenSYS_M, actOpenSA_M, actOpenTCDV_M, actOpenLogCom, actOpenTCDV_C_Log, "
                             + kMonitorTail;
// The grade-4 monitor menu: fewer entries, with a separator on each side of its one control entry.
const QString kMonitorPolice =
    "감시/제어: actOpenSYS_M, actOpenSA_M, -, actOpenSA_C_Control, -, actOpenSA_S, actOpenTCDV_M_State";
const QString kEvent = "이벤트: actOpenCURR_EV, actOpenEventHistory, actOpenEventDay";
// The grade-4 event menu lacks actOpenCURR_EV; mainWindowByGrade also expects that action to be
// disabled for grade 4.
const QString kEventPolice = "이벤트: actOpenEventHistory, actOpenEventDay";
// The same history menu is expected in every data row.
const QString kHistory = "이력: actOpenSA_HS_Sgnl, actOpenSA_HS_Join, -, actOpenTCDV_HS_Sgnl, actOpenTCDV_TR, "
                         "actOpenTCDV_TR_Stt, -, actOpenTFDT_NOW, actOpenTFDT_HS, actOpenTFDT_HS_Stt, -, actOpenEmAnalysis, -, "
                         "actOpenTCDV_HS_Phase, -, actOpenTcdvControlInfoReport, actOpenTcdvOperateInfoReport, "
                         "actOpenTcdvCycleStatusHistoryByTime, actOpenTcdvCycleStatusTodByTime, actOpenActControlCount, "
                         "actOpenSpillbackCount";
// A submenu is shown as its name with its entries in brackets. The tool menu is expected for
// grades 1 and 3 only.
const QString kTool = "도구: actOpenOvikEditor, actOpenCopyGroup, actOpenCopyInt, actOpenTCDV_Conf, actOpenTimeSpaceDiagram, "
                      "-, actOpenSimpleNodeEditor, mnuPrioritySignal[actOpenPPCInt, actOpenPPCLink, "
                      "actOpenPPCIntOperateHistory, actOpenOBE, actOpenRSE, actOpenLinkLocationHistory], "
                      "mnuEmergencyApp[actAppEmergencyOpen, actAppDeviceOpen, actAppEmergencyHistoryOpen, "
                      "actAppEmergencyLocation, actAppEmergencyProhibition]";
// The Admin menu is expected exactly when admin mode is on, whatever the grade.
const QString kAdmin = "Admin: actShowDevTool, actWebViewRefresh, actOpenNodeTool, actOpenLinkTool, actOpenSaTool, actHelp";

// A window stand-in for the classes the console does not have yet: counts its
// creations and keeps what it was handed, each time.
struct FakeWindows
{
    // For each class, how many times its create hook ran. everyOpenerOpensItsWindowOnce expects 1
    // even after two triggers.
    QHash<QString, int> created;
    // For each class, every TOpenArgs its setter hook received, in order. A second open of an
    // existing window must add nothing here.
    QHash<QString, QList<TOpenArgs>> handed;
    // The classes registered through this object, so that the destructor can unregister exactly
    // those.
    QStringList registered;
    FakeWindows() = default;
    // The registered hooks capture this, so the object must stay where registerAll saw it. Copying
    // is deleted so no second object unregisters the same classes.
    FakeWindows(const FakeWindows &) = delete;
    FakeWindows &operator=(const FakeWindows &) = delete;
    // A failed check leaves the test early: the stand-ins go with it, so the next
    // test sees the console's own registrations only.
    ~FakeWindows()
    {
        for (const QString &cls : registered)
            TMainOpeners::UnregisterForTest(cls);
    }
    // For each class, registers a create hook and a setter hook with the given placement. The
    // create hook makes a plain 200x150 QWidget under the context's Owner, named after the class;
    // the setter hook records the args. The two empty members of the registration are left unset.
    void registerAll(const QStringList &classes, TOpenPlacement placement = oplDefault)
    {
        registered += classes;
        for (const QString &cls : classes)
            TMainOpeners::Register(cls, {[this, cls](const TOpenContext &c) -> QWidget * {
                                             ++created[cls];
                                             auto *w = new QWidget(c.Owner);
                                             w->setObjectName(cls);
                                             w->resize(200, 150);
                                             return w;
                                         },
                                         [this, cls](QWidget *, const TOpenArgs &a) { handed[cls] << a; }, {}, {},
                                         placement});
    }
};

} // namespace

// Drives TfrmMain through TMainMenuConsole. init and cleanup wrap each slot in Begin and End.
// Every slot that builds a main window calls makeConsole first to set the grade and admin mode,
// and closes the window through closeWindow.
class TestMainMenus : public QObject
{
    Q_OBJECT
    TMainMenuConsole console;

    // Opens the console for the given grade and admin mode, then sets short read and connection
    // timeouts of 200 on DM. The early return skips them when DM is null.
    void makeConsole(int grade, bool admin)
    {
        console.Open(kDb, grade, admin);
        if (!DM)
            return;
        DM->G_READ_TIMEOUT = 200;
        DM->G_CONNECTION_TIMEOUT = 200;
    }
    // Closes through the console rather than the widget directly.
    // vehiclePollersFollowTheirSettings and sidePanelsShareTheEdge check what this close does: the
    // pollers are gone and the emergency panel is closed.
    void closeWindow(TfrmMain &w) { console.Close(w); }

private slots:
    void initTestCase()
    {
        // The expected captions in this case are the loaded Korean texts, so loading must succeed
        // before any slot runs.
        QVERIFY(MainTest::LoadLanguage());
        QVERIFY(TestDb::create(kDb, true));
        RegisterCoreWindows();
        RegisterControlWindows();
        // The menus hold every library's entries; only these two make windows.
        RegisterDescriptorsOnly({RegisterIntersectionWindows, RegisterPlansWindows, RegisterTransferWindows,
                                 RegisterHistoryWindows, RegisterNetworkWindows});
        // Started once for the whole case and stopped in cleanupTestCase; the Begin and End calls
        // below run around each slot in between.
        console.Start();
    }
    void init() { console.Begin(); }
    void cleanup() { console.End(); }
    void cleanupTestCase() { console.Stop(); }

    // ------------------------------------------------------------ menus by grade

    void menuByGradeAndAdminMode_data()
    {
        // Columns: the grade (row names: 1 administrator, 2 operator, 3 manager, 4 police), admin
        // mode, and the expected outline of each shown menu, in bar order.
        QTest::addColumn<int>("grade");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("menus");
        QTest::newRow("administrator, admin mode")
            << 1 << true << QStringList{kSystem1, kEdit, kMonitorLogs, kEvent, kHistory, kTool, kAdmin};
        QTest::newRow("administrator") << 1 << false << QStringList{kSystem1, kEdit, kMonitor, kEvent, kHistory, kTool};
        QTest::newRow("operator") << 2 << false << QStringList{kSystem, kMonitor, kEvent, kHistory};
        QTest::newRow("operator, admin mode") << 2 << true << QStringList{kSystem, kMonitor, kEvent, kHistory, kAdmin};
        QTest::newRow("manager") << 3 << false << QStringList{kSystem, kEdit, kMonitor, kEvent, kHistory, kTool};
        // For grade 3, admin mode adds the Admin menu but not the two log entries, so the monitor
        // menu stays kMonitor.
        QTest::newRow("manager, admin mode: no logs")
            << 3 << true << QStringList{kSystem, kEdit, kMonitor, kEvent, kHistory, kTool, kAdmin};
        QTest::newRow("police") << 4 << false << QStringList{kSystem, kMonitorPolice, kEventPolice, kHistory};
        QTest::newRow("police, admin mode")
            << 4 << true << QStringList{kSystem, kMonitorPolice, kEventPolice, kHistory, kAdmin};
    }
    void menuByGradeAndAdminMode()
    {
        QFETCH(int, grade);
        QFETCH(bool, admin);
        QFETCH(QStringList, menus);
        QWidget owner;
        QHash<QString, QAction *> actions;
        // One QAction for each definition, owned by a local widget and found by object name.
        // QHash::value gives null for a name that has no definition.
        for (const TMainActionDef &d : MainActionDefs()) {
            auto *a = new QAction(QString::fromLatin1(d.Name), &owner);
            a->setObjectName(QString::fromLatin1(d.Name));
            actions.insert(a->objectName(), a);
        }
        TArrayOvikTwoLevelMenu menu;
        // MakeTwoLevelMenu gives seven top-level entries, Admin included, in every row. The bar
        // then shows only those the grade and mode allow, so grade 2 outside admin mode gets four.
        MakeTwoLevelMenu([&](const QString &n) { return actions.value(n); }, admin, grade, menu);
        QCOMPARE(menu.size(), 7);
        QMenuBar bar;
        SetActionMainMenu(menu, QFont("Tahoma", 8), admin, &bar);
        QCOMPARE(MenuBarOutlineForTest(&bar), menus);

        // The rules hold for every way to reach an action (shortcuts, tool bar).
        for (const QString &n : AuthOperatorActions()) {
            QCOMPARE(actions[n]->isEnabled(), grade <= 3);
            QCOMPARE(actions[n]->isVisible(), grade <= 3);
        }
        // Manager-level actions are enabled for grades 1 and 3 only; their visibility is not
        // checked here.
        for (const QString &n : AuthManagerActions())
            QCOMPARE(actions[n]->isEnabled(), grade == 1 || grade == 3);
        // Actions without a rule stay usable for every grade.
        QVERIFY(actions["actOpenTCDV_S"]->isEnabled());
        QVERIFY(actions["actOpenEventHistory"]->isVisible());
    }

    void hostRequestButtonsShowTheirWholeCaption_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("paramsChanged");
        QTest::addColumn<QString>("reload");
        // Each row gives the language and the expected captions of the parameters-changed and
        // reload buttons in it.
        QTest::newRow("Korean") << int(TsiLangDispatcher::LangKorean) << QString("파라미터변경통보")
                                << QString("프로그램 초기화");
        QTest::newRow("English") << int(TsiLangDispatcher::LangEnglish) << QString("Reload Parameter")
                                 << QString("Initialize Program");
    }
    // The buttons at the right end of the tool bar show their whole caption, in either
    // language, also after switching while the window is open.
    void hostRequestButtonsShowTheirWholeCaption()
    {
        QFETCH(int, language);
        QFETCH(QString, paramsChanged);
        QFETCH(QString, reload);
        makeConsole(1, false);
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        // The tool bar cannot show all its buttons at this width, yet the strip at the right must
        // still fit each of its captions.
        w.resize(1024, 700); // narrower than the whole tool bar
        w.show();
        // Switches away and then back, so the captions are set by a language change while the
        // window is open, not only at construction.
        const int other = language == TsiLangDispatcher::LangKorean ? TsiLangDispatcher::LangEnglish
                                                                      : TsiLangDispatcher::LangKorean;
        TsiLangDispatcher::instance()->SetActiveLanguage(other);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        // Lets the layout caused by the switch run before any size is read.
        QCoreApplication::processEvents();
        const QList<QPair<const char *, QString>> expected = {{"btnReqtParamsChanged", paramsChanged},
                                                              {"btnReqtAppReload", reload}};
        for (const auto &e : expected) {
            auto *b = w.UiForTest().SimpleButtons->findChild<QToolButton *>(e.first);
            QVERIFY2(b && b->isVisible(), e.first);
            QCOMPARE(b->text(), e.second);
            // Width of the caption in the button's own font; the button must be at least this wide
            // and one text line tall.
            const int textWidth = b->fontMetrics().horizontalAdvance(b->text());
            QVERIFY2(b->width() >= textWidth && b->height() >= b->fontMetrics().height(),
                     qPrintable(QString("%1: %2x%3 for a text %4 wide").arg(e.first).arg(b->width()).arg(b->height()).arg(textWidth)));
            // Inside the strip, and the strip inside the window.
            QVERIFY(b->geometry().right() < w.UiForTest().SimpleButtons->width());
            QVERIFY(w.UiForTest().SimpleButtons->mapTo(&w, QPoint(w.UiForTest().SimpleButtons->width() - 1, 0)).x() < w.width());
        }
        // Puts Korean back, since the captions that other slots expect are Korean.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        closeWindow(w);
    }

    void mainWindowByGrade_data()
    {
        QTest::addColumn<int>("grade");
        QTest::addColumn<bool>("control");   // intersection control button (1..3)
        QTest::addColumn<bool>("planSheet"); // plan-sheet button (1, 3)
        QTest::addColumn<bool>("paramsButton"); // parameters-changed button (1, 3)
        QTest::addColumn<bool>("lcEditors");
        QTest::addColumn<bool>("saEditors");
        // Rows: the grade, then whether it gets the control buttons, the plan sheet, the
        // parameters-changed button, the intersection editors and the group editors.
        QTest::newRow("administrator") << 1 << true << true << true << true << true;
        QTest::newRow("operator") << 2 << true << false << false << false << false;
        QTest::newRow("manager") << 3 << true << true << true << true << false;
        QTest::newRow("police") << 4 << false << false << false << false << false;
    }
    void mainWindowByGrade()
    {
        QFETCH(int, grade);
        QFETCH(bool, control);
        QFETCH(bool, planSheet);
        QFETCH(bool, paramsButton);
        QFETCH(bool, lcEditors);
        QFETCH(bool, saEditors);
        makeConsole(grade, false);
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        QToolBar *tb = w.UiForTest().tbMain;
        // A button follows its action; one the tool bar has no room for sits in its
        // extension menu, so what is checked is that the tool bar offers it.
        auto offered = [&](const char *action) {
            QAction *a = w.Action(action);
            return tb->widgetForAction(a) && tb->actions().contains(a) && a->isVisible();
        };
        QVERIFY(offered("actOpenTCDV_S"));
        QCOMPARE(offered("actOpenTCDV_C_Control"), control);
        QCOMPARE(offered("actOpenTCDV_M"), control);
        QCOMPARE(offered("actOpenTCDV_Conf"), planSheet);
        QVERIFY(offered("actOpenEventHistory"));
        // The first tool button must be shown, not moved into the extension menu, even at the
        // window's default size.
        QVERIFY(tb->widgetForAction(w.Action("actOpenTCDV_S"))->isVisibleTo(tb)); // the first always fits
        // In every row the emergency and host-reboot buttons are hidden and the reload button is
        // shown; only the parameters-changed button depends on the grade.
        QVERIFY(!w.findChild<QToolButton *>("btnAppEmergency")->isVisibleTo(&w));
        QCOMPARE(w.UiForTest().SimpleButtons->findChild<QToolButton *>("btnReqtParamsChanged")->isVisibleTo(&w), paramsButton);
        QVERIFY(w.UiForTest().SimpleButtons->findChild<QToolButton *>("btnReqtAppReload")->isVisibleTo(&w));
        QVERIFY(!w.UiForTest().SimpleButtons->findChild<QToolButton *>("btnReqtHostReboot")->isVisibleTo(&w));
        QCOMPARE(w.findChild<QMenu *>("pmLcEdit")->menuAction()->isEnabled(), lcEditors);
        QCOMPARE(w.findChild<QMenu *>("pmSaEdit")->menuAction()->isEnabled(), saEditors);
        // The pop-up of an intersection follows the actions' rules.
        TNodeData node;
        // PreparePopup sets the visibility of the pm_ copies in pmLC, which must follow the same
        // grade rules as the main actions.
        node.ID = 12;
        node.TreeType = 2010;
        w.SelectionForTest()->PreparePopup(node, 1, 1);
        QCOMPARE(w.UiForTest().pmLC->findChild<QAction *>("pm_actOpenTCDV_M")->isVisible(), control);
        QCOMPARE(w.UiForTest().pmLC->findChild<QAction *>("pm_actOpenTCDV_E_Master")->isVisible(), planSheet);
        QCOMPARE(w.UiForTest().pmLC->findChild<QAction *>("pm_actLine1")->isVisible(), planSheet);
        QVERIFY(w.UiForTest().pmLC->findChild<QAction *>("pm_actCollapseAll")->isVisible());
        // A grade-4 operator's shortcut of a hidden action does nothing.
        QCOMPARE(w.Action("actOpenCURR_EV")->isEnabled(), grade != 4);
        closeWindow(w);
    }

    // ------------------------------------------------------------ openers

    void everyOpenerOpensItsWindowOnce()
    {
        // Grade 1 in admin mode, so no grade rule keeps an opener from running.
        makeConsole(1, true);
        FakeWindows fakes;
        fakes.registerAll(MissingWindowClasses());
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        // Group 2 and intersection 41 are the selection handed over on the first open.
        w.SelectionForTest()->SetSelection(2, 41);
        int checked = 0;
        for (const TMainActionDef &d : MainActionDefs()) {
            // Only these three patterns are expected to keep one window per class; the others are
            // skipped.
            if (d.Pattern != opOwned && d.Pattern != opGeneric && d.Pattern != opApplication)
                continue;
            const QString name = QString::fromLatin1(d.Name);
            const QString cls = QString::fromLatin1(d.WindowClass);
            if (!fakes.created.contains(cls) && !TMainOpeners::IsRegistered(cls))
                continue;
            QAction *a = w.Action(name);
            QVERIFY2(a, qPrintable(name));
            a->trigger();
            QWidget *first = TWindowRegistry::Find(cls);
            QVERIFY2(first, qPrintable(name));
            // The title begins with the action's caption.
            QVERIFY2(first->windowTitle().startsWith(a->text()), qPrintable(name));
            QVERIFY(first->isWindow());
            // Owned windows get the main window as parent; the generic and application patterns
            // open without it.
            QCOMPARE(first->parentWidget() == &w, d.Pattern == opOwned);
            // Minimised so that the second trigger shows the window was raised. The selection
            // moves to 12, so a second hand-over would show up as a different TCDV_ID.
            first->showMinimized();
            w.SelectionForTest()->SetSelection(w.SelectionForTest()->SelectedSA(), 12); // nothing is handed over again
            a->trigger();
            QCOMPARE(TWindowRegistry::Find(cls), first);
            QVERIFY2(!first->isMinimized(), qPrintable(name)); // brought to the front
            if (fakes.created.contains(cls)) {
                QCOMPARE(fakes.created.value(cls), 1);
                const QList<TOpenArgs> handed = fakes.handed.value(cls);
                QCOMPARE(handed.size(), 1);
                // The generic opener hands no selection; the others the intersection
                // (41) and the group (2) their hand-over names.
                const bool lc = d.Pattern != opGeneric && (d.HandOver == hoLc || d.HandOver == hoGroupAndLc
                                                           || d.HandOver == hoLcOrGroup);
                const bool sa = d.Pattern != opGeneric && (d.HandOver == hoGroup || d.HandOver == hoGroupAndLc);
                QCOMPARE(handed[0].TCDV_ID.value_or(-1), lc ? 41 : -1);
                QCOMPARE(handed[0].SA_ID.value_or(-1), sa ? 2 : -1);
            }
            // Brings back intersection 41, so the next action is handed the same selection as this
            // one.
            w.SelectionForTest()->SetSelection(w.SelectionForTest()->SelectedSA(), 41);
            ++checked;
        }
        // More than 50 openers must have gone through the loop, so an empty or over-filtered loop
        // cannot pass.
        QVERIFY(checked > 50);
        // The built-in control windows are real.
        QVERIFY(TWindowRegistry::Find("TfrmTCDV_C_Control")->inherits("TfrmTCDV_C_Control"));
        for (const QString &cls : fakes.created.keys())
            TMainOpeners::UnregisterForTest(cls);
        closeWindow(w);
    }

    void specialPlacesAndPositions()
    {
        makeConsole(1, false);
        FakeWindows fakes;
        // Each window says where it opens when it registers.
        fakes.registerAll({"TFormOvikEditor"}, oplMapStart);
        fakes.registerAll({"TfrmTCDV_E_PhaseMvmt"}, oplSelectedLc);
        fakes.registerAll({"TfrmTCDV_M_State"}, oplMainTopRight);
        {
            TRecordingMapBridge bridge;
            TfrmMain w(nullptr, &bridge);
            w.show();
            // The start view that the map-start placement hands over as Lat, Lng and Zoom.
            DM->G_MAP_INIT_LAT = "37.5";
            DM->G_MAP_INIT_LNG = "127.1";
            DM->G_MAP_INIT_ZOOM = "15";
            w.Action("actOpenOvikEditor")->trigger();
            QWidget *ed = TWindowRegistry::Find("TFormOvikEditor");
            QVERIFY(ed);
            QCOMPARE(OpenArgsText(fakes.handed.value("TFormOvikEditor").value(0)),
                     QStringList({"Lat=37.5", "Lng=127.1", "Zoom=15"}));
            w.SelectionForTest()->SetSelection(w.SelectionForTest()->SelectedSA(), 12);
            w.Action("actOpenTCDV_E_PhaseMvmt")->trigger();
            QWidget *mv = TWindowRegistry::Find("TfrmTCDV_E_PhaseMvmt");
            QVERIFY(mv);
            // For the selected-intersection placement, the position comes from the intersection's
            // info, cx as Lat and cy as Lng, and Zoom is handed over empty.
            const PSTT_LC_INFO info = w.LcInfoSet().GetLcInfo(12);
            QVERIFY(info);
            QCOMPARE(OpenArgsText(fakes.handed.value("TfrmTCDV_E_PhaseMvmt").value(0)),
                     QStringList({"TCDV_ID=12", "Lat=" + info->cx.str(), "Lng=" + info->cy.str(), "Zoom="}));
            w.Action("actOpenTCDV_M_State")->trigger();
            QWidget *st = TWindowRegistry::Find("TfrmTCDV_M_State");
            QVERIFY(st);
            // At the main window's top right, 55 pixels down, or just below the main
            // window's menu bar and tool bar where they reach lower (never over them).
            QWidget *bar = w.findChild<QWidget *>(QStringLiteral("tbMain"));
            QVERIFY(bar);
            const int barsBottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
            // Worked case: a main window at x 100 and 1000 wide, with a 200-wide window, gives x =
            // 100 + 1000 - 200 - 14 = 886. The y is w.y() + 55 unless the tool bar ends lower.
            QCOMPARE(st->pos(), QPoint(w.x() + w.width() - st->width() - 14, qMax(w.y() + 55, barsBottom)));
            // Page tools only in admin mode.
            QVERIFY(!w.Action("actShowDevTool")->isEnabled());
            QVERIFY(w.Action("actShowDevTool")->isVisible());
            closeWindow(w);
        }
        for (const QString &cls : fakes.created.keys())
            TMainOpeners::UnregisterForTest(cls);
    }

    void vehiclePollersFollowTheirSettings()
    {
        makeConsole(1, false);
        // Local addresses on port 9 with a period of 1000. Only that each poller thread runs is
        // checked, not what it reaches.
        DM->G_BRT_SERVER = "127.0.0.1:9";
        DM->G_BRT_MNTR_PERIOD = 1000;
        DM->G_WAS_SERVER = "127.0.0.1";
        DM->G_WAS_PORT = 9;
        DM->G_WAS_MNTR_PERIOD = 1000;
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        // The poller threads start when the window is shown, not in its constructor, and
        // closeWindow stops and clears both.
        QVERIFY(!w.BrtThreadForTest());
        w.show();
        QVERIFY(w.BrtThreadForTest() && w.BrtThreadForTest()->isRunning());
        QVERIFY(w.WasThreadForTest() && w.WasThreadForTest()->isRunning());
        closeWindow(w);
        QVERIFY(!w.BrtThreadForTest());
        QVERIFY(!w.WasThreadForTest());
    }

    void handOver_data()
    {
        QTest::addColumn<int>("sa");
        QTest::addColumn<int>("lc");
        QTest::addColumn<QStringList>("handed");
        // Rows: the group, the intersection, and what TfrmEventHistory is handed. The intersection
        // wins when it is set, the group is handed when it alone is set, and with neither the
        // intersection 0 is handed.
        QTest::newRow("intersection and group: the intersection") << 3 << 12 << QStringList{"TCDV_ID=12"};
        QTest::newRow("group only: the group") << 3 << 0 << QStringList{"SA_ID=3"};
        QTest::newRow("nothing: intersection 0") << 0 << 0 << QStringList{"TCDV_ID=0"};
    }
    void handOver()
    {
        QFETCH(int, sa);
        QFETCH(int, lc);
        QFETCH(QStringList, handed);
        makeConsole(1, false);
        FakeWindows fakes;
        fakes.registerAll({"TfrmEventHistory"});
        {
            TRecordingMapBridge bridge;
            TfrmMain w(nullptr, &bridge);
            // The window is never shown: the opener also works on a hidden main window.
            w.SelectionForTest()->SetSelection(sa, lc);
            w.Action("actOpenEventHistory")->trigger();
            QWidget *h = TWindowRegistry::Find("TfrmEventHistory");
            QVERIFY(h);
            QCOMPARE(fakes.handed.value("TfrmEventHistory").size(), 1);
            QCOMPARE(OpenArgsText(fakes.handed.value("TfrmEventHistory")[0]), handed);
            closeWindow(w);
        }
        TMainOpeners::UnregisterForTest("TfrmEventHistory");
        // Both, for a window that takes the intersection and its group.
        const TMainActionDef *def = FindMainActionDef("actOpenTCDV_HS_Sgnl");
        // HandOverArgs works without a window: group 5 and intersection 7 give both names for this
        // definition.
        QCOMPARE(OpenArgsText(HandOverArgs(*def, 5, 7)), QStringList({"SA_ID=5", "TCDV_ID=7"}));
    }

    void windowsThatNeedASelection()
    {
        makeConsole(1, false);
        FakeWindows fakes;
        fakes.registerAll({"TfrmSA_M", "TfrmTCDV_E_PhaseMvmt"});
        {
            TRecordingMapBridge bridge;
            TfrmMain w(nullptr, &bridge);
            // With nothing selected, both actions must refuse with one message box each and create
            // nothing.
            w.SelectionForTest()->SetSelection(0, 0);
            w.Action("actOpenSA_M")->trigger();
            w.Action("actOpenTCDV_E_PhaseMvmt")->trigger();
            QCOMPARE(console.Boxes->requests().size(), 2);
            QCOMPARE(console.Boxes->requests()[0].text, QString("먼저 교차로를 선택하세요."));
            QCOMPARE(console.Boxes->requests()[0].caption, QString("교차로 선택 오류"));
            QVERIFY(fakes.created.isEmpty());

            // Setting only the group, with the intersection left at 0, is enough for the group
            // monitor.
            w.SelectionForTest()->SetSelection(2, w.SelectionForTest()->SelectedTCDV());
            w.Action("actOpenSA_M")->trigger();
            QWidget *m = TWindowRegistry::Find("TfrmSA_M");
            QVERIFY(m);
            QVERIFY(m->windowTitle().startsWith("그룹감시 : "));
            QCOMPARE(OpenArgsText(fakes.handed.value("TfrmSA_M").value(0)), QStringList{"SA_ID=2"});
            closeWindow(w);
        }
        TMainOpeners::UnregisterForTest("TfrmSA_M");
        TMainOpeners::UnregisterForTest("TfrmTCDV_E_PhaseMvmt");
    }

    void missingWindowOpensNothing()
    {
        makeConsole(1, false);
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        // A one-instance window whose class nothing has registered: one still missing
        // when there is one, otherwise a registered one taken out for this case.
        const QStringList missing = MissingWindowClasses();
        // Prefers a one-instance class that is still missing. When every class is registered, it
        // takes one out and puts its hooks back after the action has run.
        const TMainActionDef *def = nullptr;
        for (bool wantMissing : {true, false}) {
            for (const TMainActionDef &d : MainActionDefs()) {
                const QString c = QString::fromLatin1(d.WindowClass);
                const bool oneInstance = d.Pattern == opOwned || d.Pattern == opGeneric ||
                                         d.Pattern == opApplication;
                if (oneInstance && !c.isEmpty() && missing.contains(c) == wantMissing) {
                    def = &d;
                    break;
                }
            }
            if (def)
                break;
        }
        QVERIFY(def);
        const QString cls = QString::fromLatin1(def->WindowClass);
        // Holds the removed hooks by value, so they can be registered again afterwards.
        std::optional<TWindowClassHooks> taken;
        if (const TWindowClassHooks *h = TMainOpeners::Hooks(cls)) {
            taken = *h;
            TMainOpeners::UnregisterForTest(cls);
        }
        QVERIFY(!TMainOpeners::IsRegistered(cls));
        QVERIFY(MissingWindowClasses().contains(cls));
        const bool opened = w.ExecuteOpenAction(QString::fromLatin1(def->Name));
        const bool found = TWindowRegistry::Find(cls) != nullptr;
        // Registers the hooks again before the checks. A failed QVERIFY leaves the slot at once
        // and would otherwise leave the class unregistered for the later slots.
        if (taken)
            TMainOpeners::Register(cls, *taken);
        QVERIFY2(!opened, qPrintable(cls));
        QVERIFY2(!found, qPrintable(cls));
        // Actions without effect exist with their captions.
        QCOMPARE(w.Action("actOpenTcdvFail")->text(), QString("고장점검관리"));
        w.Action("actOpenTcdvFail")->trigger();
        // An action with no window behind it leaves the registry empty.
        QCOMPARE(TWindowRegistry::Count(), 0);
        closeWindow(w);
    }

    void modalWindowsAreFreedAfterUse()
    {
        makeConsole(1, false);
        int created = 0;
        QStringList seenWhileOpen;
        // Create hook for TfrmUSER_E: a plain QDialog that WhenReady rejects once it is the active
        // modal widget. Before closing, it records whether the registry finds the dialog while it
        // is open.
        auto modal = [&](const TOpenContext &c) -> QWidget * {
            ++created;
            auto *d = new QDialog(c.Owner);
            // (seen, and closed, once it is the modal window, whatever ran before its loop)
            TestSteps::WhenReady(
                d, [d] { return QApplication::activeModalWidget() == d; },
                [d, &seenWhileOpen] {
                    seenWhileOpen << (TWindowRegistry::Find("TfrmUSER_E") == d ? "registered" : "not registered");
                    d->reject();
                });
            return d;
        };
        TMainOpeners::Register("TfrmUSER_E", {modal, {}, {}, {}});
        // Counts only plain QDialog children, so that dialog subclasses among the main window's
        // children are left out.
        auto plainDialogs = [](QWidget &w) {
            int n = 0;
            for (QDialog *d : w.findChildren<QDialog *>())
                n += d->metaObject() == &QDialog::staticMetaObject ? 1 : 0;
            return n;
        };
        TMainOpeners::Register("TFormSaTool", {[&](const TOpenContext &c) -> QWidget * {
                                                   ++created;
                                                   auto *d = new QDialog(c.Owner);
                                                   TestSteps::WhenReady(
                                                       d, [d] { return QApplication::activeModalWidget() == d; },
                                                       [d] { d->reject(); });
                                                   return d;
                                               },
                                               {}, {}, {}});
        {
            TRecordingMapBridge bridge;
            TfrmMain w(nullptr, &bridge);
            w.Action("actOpenUSER_E")->trigger();
            // The modal loop has ended by now. The dialog must have been registered while open,
            // and afterwards be neither registered nor a remaining child.
            QCOMPARE(seenWhileOpen, QStringList({"registered"}));
            QVERIFY(!TWindowRegistry::Find("TfrmUSER_E"));
            QCOMPARE(plainDialogs(w), 0);
            w.Action("actOpenSaTool")->trigger();
            // The SaTool opener is not one-instance, so two triggers create two dialogs; with the
            // USER_E dialog that makes three.
            w.Action("actOpenSaTool")->trigger(); // a new tool each time
            QCOMPARE(created, 3);
            // Runs the pending deleteLater calls, so the rejected tool dialogs are freed before
            // the count.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(plainDialogs(w), 0);
            closeWindow(w);
        }
        TMainOpeners::UnregisterForTest("TfrmUSER_E");
        TMainOpeners::UnregisterForTest("TFormSaTool");
    }

    // ------------------------------------------------------------ search-box pickers

    void pickerButtons()
    {
        makeConsole(1, false);
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        // Chooses the row whose field has the value in the picker once it is open with its rows.
        auto choose = [&w](const char *field, int value) {
            const auto picker = [] { return qobject_cast<TfrmPickerBase *>(QApplication::activeModalWidget()); };
            TestSteps::WhenReady(
                &w, [picker] { return picker() && picker()->RowCount() > 0; },
                [picker, field, value] {
                    TfrmPickerBase *p = picker();
                    // Walks the rows setting the current index and stops at the match; with no
                    // match the last row stays current.
                    for (int r = 0; r < p->RowCount(); ++r) {
                        p->Grid()->setCurrentIndex(p->Grid()->model()->index(r, 0));
                        if (p->Value(field).toInt() == value)
                            break;
                    }
                    p->actSelectExecute();
                });
        };
        choose("SA_NO", 3);
        w.findChild<QPushButton *>("btnSA")->click();
        QCOMPARE(w.UiForTest().edtSA->text(), QString("3"));
        QCOMPARE(w.UiForTest().TreePages->currentWidget(), w.UiForTest().trvSA);
        QCOMPARE(TNodeTreeModel::Data(w.UiForTest().trvSA->currentIndex()).Key, QString("3"));

        w.UiForTest().edtTCDV->setText("12");
        choose("INT_LCNO", 12);
        w.findChild<QPushButton *>("btnTCDV")->click();
        QCOMPARE(w.UiForTest().edtTCDV->text(), QString("12"));
        // Choosing the intersection also fills the group box, and the tree's key is that group, a
        // hyphen and 12.
        const QString group = w.UiForTest().edtSA->text();
        QVERIFY(group.toInt() > 0);
        QCOMPARE(w.UiForTest().TreePages->currentWidget(), w.UiForTest().trvLC);
        QCOMPARE(TNodeTreeModel::Data(w.UiForTest().trvLC->currentIndex()).Key, group + "-12");
        // The search boxes move only the trees.
        QCOMPARE(w.SelectionForTest()->SelectedTCDV(), 0);
        closeWindow(w);
    }

    // ------------------------------------------------------------ side panels

    void sidePanelsShareTheEdge()
    {
        makeConsole(1, false);
        // A second connection, used to change and read rows beside the window.
        QSqlDatabase db = TestDb::open(kDb, "check");
        // An empty emergency table, so the emergency panel lists no service when the traffic and
        // VIP panels are opened.
        QVERIFY(MainTest::Exec(db, "DELETE FROM SCS_M_APP_EMERGENCY"));
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        QVERIFY(!w.UiForTest().VipPanel->isVisible());
        QVERIFY(!w.UiForTest().TrafficInfoPanel->isVisible());

        w.Action("actOpenTrafficInfo")->trigger();
        QVERIFY(w.UiForTest().TrafficInfoPanel->isVisible());
        // 416 pixels at the least, and wider where the captions need more: every
        // column lies within the grid.
        QVERIFY(w.UiForTest().TrafficInfoPanel->width() >= 416);
        // The page is told once, through the bridge, to show the panel.
        QCOMPARE(bridge.CountContainingForTest("showTiPanel = true"), 1);
        // Its grid's columns read their captions, whole.
        {
            QTableWidget *g = w.UiForTest().TrafficInfoPanel->gtvTrafficInfo;
            const QStringList expected{"교차로번호", "접근로방향", "신호방향", "교통량", "평균속도", "포화도", "대기길이", "포화비점유율"};
            QCOMPARE(g->columnCount(), int(expected.size()));
            // The columns together must fit the viewport, so no horizontal scroll is needed.
            QVERIFY2(g->horizontalHeader()->length() <= g->viewport()->width(),
                     qPrintable(QStringLiteral("%1 px of columns in %2").arg(g->horizontalHeader()->length()).arg(g->viewport()->width())));
            for (int c = 0; c < expected.size(); ++c) {
                const QString text = g->horizontalHeaderItem(c) ? g->horizontalHeaderItem(c)->text() : QString();
                QCOMPARE(text, expected.at(c));
                QVERIFY2(g->columnWidth(c) >= g->horizontalHeader()->fontMetrics().horizontalAdvance(text),
                         qPrintable(text));
            }
        }
        // The page ticks an intersection: it joins the selection.
        w.crmConsoleMessage("TrafficInfoSelected:12");
        QCOMPARE(w.UiForTest().TrafficInfoPanel->Logic().Sel().FSelCount, 1);

        // The VIP panel closes the traffic-information panel first.
        w.Action("actOpenVIPControl")->trigger();
        QVERIFY(w.UiForTest().VipPanel->IsPanelOpen());
        // Every shown caption of its grid reads whole, each of its lines.
        {
            QTableView *g = w.UiForTest().VipPanel->findChild<QTableView *>("gtvVIPCtrl");
            QVERIFY(g);
            const QFontMetrics fm(g->horizontalHeader()->font());
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                if (g->isColumnHidden(c))
                    continue;
                const QString text = g->model()->headerData(c, Qt::Horizontal).toString();
                for (const QString &line : text.split('\n'))
                    QVERIFY2(g->columnWidth(c) >= fm.horizontalAdvance(line), qPrintable(text));
            }
        }
        QVERIFY(!w.UiForTest().TrafficInfoPanel->isVisible());
        // Closing the traffic panel clears its selection and tells the page once.
        QCOMPARE(w.UiForTest().TrafficInfoPanel->Logic().Sel().FSelCount, 0);
        QCOMPARE(bridge.CountContainingForTest("showTiPanel = false"), 1);
        // Page selections of the VIP panel reach it.
        w.crmConsoleMessage("VIPCtrlSelected:12");
        QCOMPARE(w.UiForTest().VipPanel->Logic().BlockCount(), 1);
        // The VIP panel is refreshed by the monitoring cycle while open.
        QCOMPARE(w.Hub()->MonitorView(mvkVipPanel), static_cast<IMonitorView *>(w.UiForTest().VipPanel));

        // The emergency panel, once it lists a service, keeps the edge.
        QVERIFY(MainTest::Exec(db, "INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, "
                                   "DESTINATION_LNG, STATUS) VALUES ('S1', 'fire', '37.5', '127.0', 0)"));
        w.Action("actAppEmergencyOpen")->trigger();
        QVERIFY(w.UiForTest().AppEmergencyPanel->IsPanelOpen());
        QVERIFY(!w.UiForTest().VipPanel->IsPanelOpen()); // closed by the emergency panel
        QCOMPARE(w.UiForTest().AppEmergencyPanel->List().Rows.size(), 1);
        // While the emergency panel is open, neither the VIP action nor the traffic action opens
        // its panel.
        w.Action("actOpenVIPControl")->trigger();
        QVERIFY(!w.UiForTest().VipPanel->IsPanelOpen());
        w.Action("actOpenTrafficInfo")->trigger();
        QVERIFY(!w.UiForTest().TrafficInfoPanel->isVisible());
        QVERIFY(w.UiForTest().AppEmergencyPanel->IsPanelOpen());

        // The page's native calls reach the emergency panel: a new service is saved
        // where its marker was dropped.
        QVERIFY(MainTest::Exec(db, "DELETE FROM SCS_M_APP_EMERGENCY"));
        // A timer tick reloads the list from the emptied table.
        w.UiForTest().AppEmergencyPanel->ttAppEmergencyTimer();
        QCOMPARE(w.UiForTest().AppEmergencyPanel->List().Rows.size(), 0);
        w.UiForTest().AppEmergencyPanel->actAppEmergencyAddExecute();
        const QString id = w.UiForTest().AppEmergencyPanel->List().Rows.last().ServiceId;
        // dragEnd carries the service id and the drop position; the save must store 37.25 and
        // 127.5 for that service.
        QVERIFY(w.BrowserMessageReceived("dragEnd", {id, 37.25, 127.5}));
        w.UiForTest().AppEmergencyPanel->SetNewServiceName(id, "crash");
        w.UiForTest().AppEmergencyPanel->actAppEmergencySaveExecute();
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT DESTINATION_LAT, DESTINATION_LNG FROM SCS_M_APP_EMERGENCY WHERE SERVICE_ID = '" + id + "'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString() + "," + q.value(1).toString(), QString("37.25,127.5"));
        QVERIFY(MainTest::Exec(db, "DELETE FROM SCS_M_APP_EMERGENCY"));

        // At shutdown the open emergency panel closes (its layers are cleared).
        bridge.ClearScriptsForTest();
        closeWindow(w);
        QVERIFY(!w.UiForTest().AppEmergencyPanel->IsPanelOpen());
        QCOMPARE(bridge.CountContainingForTest("appEmergencyLayer.clearLayers()"), 1);
    }

    void hiddenPacketSizeButton()
    {
        makeConsole(1, false);
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        // The button is hidden but still answers click(); it shows three message boxes, whose
        // texts are checked below.
        auto *ps = w.findChild<QPushButton *>("btnPacketSize");
        QVERIFY(ps);
        QVERIFY(!ps->isVisible());
        ps->click();
        QStringList shown;
        for (const TMsgDlgRequest &r : console.Boxes->requests())
            shown << r.text;
        QCOMPARE(shown, QStringList({"76", "107", "124768"}));
        closeWindow(w);
    }

    void toolsAndBookmarkActions()
    {
        makeConsole(1, false);
        QStringList opened;
        {
            // ShellOpen is replaced so that it records the path and the arguments and reports
            // success instead of starting anything.
            TScopedMainServices shell([&](TMainServices &s) {
                s.ShellOpen = [&](const QString &path, const QStringList &args) {
                    opened << path + (args.isEmpty() ? QString() : " " + args.join(' '));
                    return true;
                };
            });
            TRecordingMapBridge bridge;
            TfrmMain w(nullptr, &bridge);
            w.show();
            // The GeoJSON help is a page of the console's manual, in the help window.
            w.Action("actHelp")->trigger();
            // Help opens in the application's own help window, not through ShellOpen.
            QVERIFY(opened.isEmpty());
            auto *help = TWindowRegistry::Find<THelpWindow>();
            QVERIFY(help);
            QCOMPARE(help->Heading(), QString("GeoJSON 파일 생성 도움말"));
            QVERIFY(help->CurrentPath().endsWith("help/ko/geojson.html"));
            help->close();
            QCOMPARE(console.Boxes->requests().size(), 0);
            // No time-space program beside the console: the error box names the path.
            w.Action("actOpenTimeSpaceDiagram")->trigger();
            QCOMPARE(console.Boxes->requests().size(), 1);
            QCOMPARE(console.Boxes->requests()[0].caption, QString("시공도 실행 오류"));
            QCOMPARE(console.Boxes->requests()[0].detail, DM->G_APP_PATH + "ViduZozodAroduvud.exe");
            // An empty file at the expected path is enough for the action to go on. It passes the
            // user and the password as arguments, "admin pw" here.
            QFile exe(DM->G_APP_PATH + "ViduZozodAroduvud.exe");
            QVERIFY(exe.open(QIODevice::WriteOnly));
            exe.close();
            DM->G_APP_USER.Pass = "pw";
            w.Action("actOpenTimeSpaceDiagram")->trigger();
            QCOMPARE(opened.last(), DM->G_APP_PATH + "ViduZozodAroduvud.exe admin pw");

            // Bookmarks through their actions and shortcuts.
            QCOMPARE(w.Action("actBookmark3Reg")->shortcut(), QKeySequence("Alt+3"));
            QCOMPARE(w.Action("actBookmark3")->shortcut(), QKeySequence("Ctrl+3"));
            // Where the page says the mouse is and how far it is zoomed.
            QVERIFY(w.BrowserMessageReceived("mouseMove", {"37.5", "127.25"}));
            QVERIFY(w.BrowserMessageReceived("zoomEnd", {14}));
            // Registers bookmark 3 at the mouse position and zoom that the page reported last.
            w.Action("actBookmark3Reg")->trigger();
            QVERIFY(w.BookmarkJsonForTest()->contains("B3"));
            bridge.ClearScriptsForTest();
            w.Action("actBookmark3")->trigger();
            // Going to bookmark 3 sets the map view to that position and zoom.
            QCOMPARE(bridge.CountContainingForTest("map.setView([37.5,127.25], 14,"), 1);
            // The page asks for a bookmark by number.
            bridge.ClearScriptsForTest();
            QVERIFY(w.BrowserMessageReceived("bookmark", {3}));
            QCOMPARE(bridge.CountContainingForTest("map.setView("), 1);
            closeWindow(w);
        }

        // Written at close; at the next start they come back from the operator's row.
        QSqlDatabase db = TestDb::open(kDb, "check");
        QSqlQuery row(db);
        QVERIFY(row.exec("SELECT BOOKMARKS FROM SCS_M_USER WHERE USER_ID = 'admin'") && row.next());
        const QString stored = row.value(0).toString();
        // ParseBookmarks returns an optional; value_or gives an empty object on failure, so the
        // check fails instead of reading an empty optional.
        QVERIFY2(ParseBookmarks(stored).value_or(QJsonObject()).contains("B3"), qPrintable(stored));
        // A fresh console, with the stored text placed in the user's Bookmarks before the window
        // is built; bookmark 3 must then lead to the same view.
        makeConsole(1, false);
        DM->G_APP_USER.Bookmarks = stored;
        {
            TRecordingMapBridge bridge;
            TfrmMain w(nullptr, &bridge);
            w.show();
            bridge.ClearScriptsForTest();
            w.Action("actBookmark3")->trigger();
            QCOMPARE(bridge.CountContainingForTest("map.setView([37.5,127.25], 14,"), 1);
            closeWindow(w);
        }
    }
};

// QTEST_MAIN creates a full QApplication, since these slots show widgets.
QTEST_MAIN(TestMainMenus)
#include "tst_main_menus.moc"
