// What a new operator meets in a working day at the main window: every menu and
// tool-bar item either opens its window or says that the window is not there yet;
// the highlighted row of either tree is the selection, moved by mouse or keyboard;
// the window's place survives being saved and restored, and a place off every screen
// comes back onto one.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QTreeView>
#include <QWebEnginePage>

#include <memory>

#include "MainWindowTestEnv.h"
#include "core/windows/HelpWindow.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/IniFile.h"
#include "mainwindow/AppServerClientUnit.h"
#include "mainwindow/ConsoleWindows.h"
#include "core/windows/WindowDescriptor.h"
#include "mainwindow/MainActionsUnit.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/MainSettingsUnit.h"
#include "mainwindow/MainTreeModels.h"
#include "mainwindow/untEmergencyPanel.h"
#include "mainwindow/untMain.h"
#include "mainwindow/untVipPanel.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

const char *const kDb = "tst_operator_day";

QString NotReadyText(int language)
{
    return TsiLangDispatcher::instance()->TextIn(QStringLiteral("TfrmMain"), QStringLiteral("IDS_WindowNotReady"),
                                                 language);
}

// Every action the operator can reach: the menu bar's items (sub-menus included)
// and the tool bar's buttons, visible and enabled.
QList<QAction *> ReachableActions(TfrmMain &w)
{
    QList<QAction *> out;
    std::function<void(const QList<QAction *> &)> walk = [&](const QList<QAction *> &actions) {
        for (QAction *a : actions) {
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
                continue;
            if (a->menu())
                walk(a->menu()->actions());
            else if (!out.contains(a))
                out << a;
        }
    };
    walk(w.menuBar()->actions());
    walk(w.UiForTest().tbMain->actions());
    return out;
}

// Triggers an action; a modal window it shows is closed at once. True when one was
// shown.
bool TriggerClosingModal(QAction *a)
{
    bool modal = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            modal = true;
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        }
    });
    poll.start();
    a->trigger();
    poll.stop();
    QCoreApplication::processEvents();
    return modal;
}

// Where the windows that had no menu entry are listed now: the menu's caption key,
// the third-level menu (if any) and whether only managers (grades 1 and 3) see it.
struct TPlacement
{
    const char *Action;
    const char *Menu;
    const char *SubMenu;
    bool ManagersOnly;
};
const TPlacement kPlacements[] = {
    {"actOpenProgramInfo", "IDS_37", "", false},
    {"actOpenUserManual", "IDS_37", "", false},
    {"actOpenSA_S_Conf", "IDS_38", "", true},
    {"actOpenSA_E_CyclePlan", "IDS_38", "", true},
    {"actOpenCarTimer", "IDS_38", "", true},
    {"actOpenVMSMsgPlan", "IDS_38", "", true},
    {"actOpenOptionBoard", "IDS_38", "", true},
    {"actOpenSimpleTFDTEditor", "IDS_38", "", true},
    {"actOpenSA_S", "IDS_41", "", false},
    {"actOpenTCDV_M_State", "IDS_41", "", false},
    {"actOpenTCDV_HS_Phase", "IDS_45", "", false},
    {"actOpenTcdvControlInfoReport", "IDS_45", "", false},
    {"actOpenTcdvOperateInfoReport", "IDS_45", "", false},
    {"actOpenTcdvCycleStatusHistoryByTime", "IDS_45", "", false},
    {"actOpenTcdvCycleStatusTodByTime", "IDS_45", "", false},
    {"actOpenActControlCount", "IDS_45", "", false},
    {"actOpenSpillbackCount", "IDS_45", "", false},
    {"actOpenSimpleNodeEditor", "IDS_46", "", true},
    {"actOpenPPCInt", "IDS_46", "IDS_PrioritySignal", true},
    {"actOpenPPCLink", "IDS_46", "IDS_PrioritySignal", true},
    {"actOpenPPCIntOperateHistory", "IDS_46", "IDS_PrioritySignal", true},
    {"actOpenOBE", "IDS_46", "IDS_PrioritySignal", true},
    {"actOpenRSE", "IDS_46", "IDS_PrioritySignal", true},
    {"actOpenLinkLocationHistory", "IDS_46", "IDS_PrioritySignal", true},
    {"actAppEmergencyOpen", "IDS_46", "IDS_EmergencyApp", true},
    {"actAppDeviceOpen", "IDS_46", "IDS_EmergencyApp", true},
    {"actAppEmergencyHistoryOpen", "IDS_46", "IDS_EmergencyApp", true},
    {"actAppEmergencyLocation", "IDS_46", "IDS_EmergencyApp", true},
    {"actAppEmergencyProhibition", "IDS_46", "IDS_EmergencyApp", true},
};

// The menu path of every visible entry of the menu bar: "menu/action" or
// "menu/sub-menu/action", by caption.
QHash<QString, QAction *> MenuPaths(QMenuBar *bar)
{
    QHash<QString, QAction *> out;
    std::function<void(const QString &, QMenu *)> walk = [&](const QString &path, QMenu *m) {
        for (QAction *a : m->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            if (a->menu())
                walk(path + '/' + a->text(), a->menu());
            else
                out.insert(path + '/' + a->objectName(), a);
        }
    };
    for (QAction *top : bar->actions())
        if (top->menu() && top->isVisible())
            walk(top->text(), top->menu());
    return out;
}

} // namespace

class TestOperatorDay : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainTest::ConsoleFolder> folder;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<ScriptedMsgDlg> boxes;
    std::unique_ptr<TScopedMainServices> services;

    void makeConsole(const QString &extra = QString())
    {
        folder = std::make_unique<MainTest::ConsoleFolder>(
            kDb, "[COM-ENV]\nRC_IP=127.0.0.1\nRC_MNTR_PORT=9\nRC_MNTR_PERIOD=60\nADMIN_MODE=1\n" + extra);
        dm = MainTest::OpenAdminDataModule(folder->path());
        QVERIFY(dm);
        dm->G_ADMIN_MODE = true;
    }

    static void closeWindow(TfrmMain &w, ScriptedMsgDlg &b)
    {
        b.enqueue(mrYes);
        w.close();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MainTest::LoadLanguage());
        QVERIFY(TestDb::create(kDb, true));
        RegisterConsoleWindows();
        services = std::make_unique<TScopedMainServices>([](TMainServices &s) {
            s.AppServerLauncher = [](const QString &) { return false; };
            s.AppServerSender = [](const QString &, bool *connected) {
                *connected = false;
                return 0;
            };
        });
    }
    void init() { boxes = std::make_unique<ScriptedMsgDlg>(); }
    void cleanup()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        TWindowRegistry::CloseAllForTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boxes.reset();
        dm.reset();
        DM = nullptr;
        folder.reset();
    }
    void cleanupTestCase() { services.reset(); }

    // ------------------------------------------------------------ Qt's own texts

    // Qt's own buttons and dialogs (standard buttons, the file dialog, a message box's
    // details button) follow the console's language, switched both ways.
    void qtOwnTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QList<int>>("switches");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("lookIn");
        QTest::addColumn<QString>("details");
        const QList<int> toKorean{TsiLangDispatcher::LangEnglish, TsiLangDispatcher::LangKorean};
        const QList<int> toEnglish{TsiLangDispatcher::LangKorean, TsiLangDispatcher::LangEnglish};
        QTest::newRow("Korean") << toKorean << QStringLiteral("취소") << QStringLiteral("저장")
                                << QStringLiteral("다음에서 찾기:") << QStringLiteral("자세한 정보 표시...");
        QTest::newRow("English") << toEnglish << QStringLiteral("Cancel") << QStringLiteral("Save")
                                 << QStringLiteral("Look in:") << QStringLiteral("Show Details...");
    }
    void qtOwnTextsFollowTheLanguage()
    {
        QFETCH(QList<int>, switches);
        QFETCH(QString, cancel);
        QFETCH(QString, save);
        QFETCH(QString, lookIn);
        QFETCH(QString, details);
        for (int language : switches)
            TsiLangDispatcher::instance()->SetActiveLanguage(language);
        // Mnemonics as the catalogue writes them ("&Cancel", "취소(&C)") are not read.
        auto plain = [](QString t) {
            t.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
            return t.remove(QLatin1Char('&'));
        };
        QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        QCOMPARE(plain(box.button(QDialogButtonBox::Cancel)->text()), cancel);
        QCOMPARE(plain(box.button(QDialogButtonBox::Save)->text()), save);
        QFileDialog files(nullptr);
        files.setOption(QFileDialog::DontUseNativeDialog);
        auto *look = files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        QVERIFY(look);
        QCOMPARE(plain(look->text()), lookIn);
        QMessageBox message(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("m"));
        message.setDetailedText(QStringLiteral("d"));
        QString shown;
        for (QAbstractButton *b : message.buttons())
            if (message.buttonRole(b) == QMessageBox::ActionRole)
                shown = plain(b->text());
        QCOMPARE(shown, details);
    }

    // ------------------------------------------------------------ silent items

    void silentItemsSayTheWindowIsNotThere_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Korean") << int(TsiLangDispatcher::LangKorean);
        QTest::newRow("English") << int(TsiLangDispatcher::LangEnglish);
    }
    // Which items are silent comes from the registry: an item whose window class no
    // library has registered shows the message in the operator's language and opens
    // nothing; the others are opened by the all-windows test.
    void silentItemsSayTheWindowIsNotThere()
    {
        QFETCH(int, language);
        makeConsole();
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.setWindowTitle(QStringLiteral("Console"));
        w.show();
        w.SelectionForTest()->SetSelection(2, 41);
        QVERIFY(!NotReadyText(language).isEmpty());
        QStringList silent;
        for (QAction *a : ReachableActions(w)) {
            const TMainActionDef *def = FindMainActionDef(a->objectName());
            if (!def || !*def->WindowClass || def->Pattern == opResident)
                continue;
            const QString cls = QString::fromLatin1(def->WindowClass);
            if (TMainOpeners::IsRegistered(cls))
                continue;
            const int before = boxes->count();
            const int windows = TWindowRegistry::Count();
            // A window the main window makes itself (a dialog of its own) is not silent.
            const bool opened = TriggerClosingModal(a);
            const QString where = a->objectName() + " (" + cls + ")";
            if (opened)
                continue;
            silent << a->objectName();
            QVERIFY2(boxes->count() == before + 1, qPrintable(where + ": opens nothing and says nothing"));
            QCOMPARE(boxes->last().text, NotReadyText(language));
            QCOMPARE(boxes->last().kind, mkInformation);
            QVERIFY2(!boxes->last().title.isEmpty() && boxes->last().title != QCoreApplication::applicationName(),
                     qPrintable(where + ": title " + boxes->last().title));
            QVERIFY2(!TWindowRegistry::Find(cls), qPrintable(where));
            QCOMPARE(TWindowRegistry::Count(), windows);
        }
        qInfo().noquote() << "items without their window yet:" << silent.join(", ");
        closeWindow(w, *boxes);
    }

    // Every built window that once had no menu entry is on the menu of its kind for
    // the grades that see that menu, with its caption in the operator's language, and
    // opens from there.
    void everyBuiltWindowIsOnAMenu_data()
    {
        QTest::addColumn<int>("grade");
        QTest::addColumn<int>("language");
        QTest::newRow("administrator, Korean") << 1 << int(TsiLangDispatcher::LangKorean);
        QTest::newRow("administrator, English") << 1 << int(TsiLangDispatcher::LangEnglish);
        QTest::newRow("operator, English") << 2 << int(TsiLangDispatcher::LangEnglish);
        QTest::newRow("manager, Korean") << 3 << int(TsiLangDispatcher::LangKorean);
        QTest::newRow("police, Korean") << 4 << int(TsiLangDispatcher::LangKorean);
    }
    void everyBuiltWindowIsOnAMenu()
    {
        QFETCH(int, grade);
        QFETCH(int, language);
        makeConsole();
        dm->G_APP_USER.Role = grade;
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        QStringList opened;
        TScopedMainServices shell([&](TMainServices &s) {
            s.ShellOpen = [&](const QString &path, const QStringList &) {
                opened << path;
                return true;
            };
        });
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        w.SelectionForTest()->SetSelection(2, 41);
        auto text = [&](const char *key) {
            return TsiLangDispatcher::instance()->TextIn(QStringLiteral("TfrmMain"), QString::fromLatin1(key),
                                                         language);
        };
        const QHash<QString, QAction *> paths = MenuPaths(w.menuBar());
        const bool manager = grade == 1 || grade == 3;
        for (const TPlacement &p : kPlacements) {
            QString path = text(p.Menu);
            if (*p.SubMenu)
                path += '/' + text(p.SubMenu);
            path += '/' + QString::fromLatin1(p.Action);
            QAction *a = paths.value(path);
            if (p.ManagersOnly && !manager) {
                for (auto it = paths.cbegin(); it != paths.cend(); ++it)
                    QVERIFY2(it.value()->objectName() != QLatin1String(p.Action), qPrintable(it.key()));
                continue;
            }
            QVERIFY2(a, qPrintable(path + " is not on the menu bar"));
            QVERIFY2(a->isEnabled(), qPrintable(path));
            // The caption is kept where the action's descriptor says.
            const TWindowDescriptor *desc = TWindowDescriptors::Find(QString::fromLatin1(p.Action));
            const QString section = desc ? QString::fromLatin1(desc->CaptionSection) : QStringLiteral("TfrmMain");
            const QString caption = TsiLangDispatcher::instance()->TextIn(
                section, QString::fromLatin1(p.Action) + QStringLiteral(".Caption"), language);
            QVERIFY2(!caption.isEmpty(), p.Action);
            QCOMPARE(a->text(), caption);

            // Opened from the menu: its window, a modal window or the manual.
            const TMainActionDef *def = FindMainActionDef(a->objectName());
            QVERIFY(def);
            const QString cls = QString::fromLatin1(def->WindowClass);
            const int boxesBefore = boxes->count();
            const bool modal = TriggerClosingModal(a);
            for (int i = boxesBefore; i < boxes->count(); ++i)
                QVERIFY2(boxes->requests().at(i).text != NotReadyText(language), qPrintable(path));
            if (a->objectName() == QLatin1String("actOpenUserManual")) {
                // The contents of the console's manual, in the operator's language.
                QVERIFY(opened.isEmpty());
                auto *help = TWindowRegistry::Find<THelpWindow>();
                QVERIFY2(help, qPrintable(path));
                QCOMPARE(help->Heading(), QString(language == TsiLangDispatcher::LangEnglish ? "Contents" : "목차"));
                TWindowRegistry::CloseAllForTest();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else if (a->objectName() == QLatin1String("actAppEmergencyOpen")) {
                QVERIFY(w.UiForTest().AppEmergencyPanel->IsPanelOpen());
            } else if (def->Pattern == opModal || def->Pattern == opModalFreed) {
                QVERIFY2(modal, qPrintable(path));
            } else {
                QVERIFY2(TWindowRegistry::Find(cls), qPrintable(path + " opened no " + cls));
                TWindowRegistry::CloseAllForTest();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        // The hold pair acts on the VIP panel's row under the pointer: its pop-up menu.
        TVipPanel *vip = w.UiForTest().VipPanel;
        QCOMPARE(vip->gtvVIPCtrl->contextMenuPolicy(), Qt::CustomContextMenu);
        QStringList hold;
        for (QAction *a : vip->pmVIPCtrl->actions())
            hold << a->objectName();
        QCOMPARE(hold, QStringList({"actVIPCtrlGoHold", "actVIPCtrlStopHold"}));
        closeWindow(w, *boxes);
    }

    // The same action says so until its class is registered, and opens its window
    // from then on.
    void itemOpensItsWindowOnceRegistered()
    {
        makeConsole();
        const TMainActionDef def{"actOpenNotBuiltYet", opOwned, "TfrmNotBuiltYet", hoLc, "", false, false};
        QWidget owner;
        TOpenContext ctx;
        ctx.Owner = &owner;
        ctx.Caption = QStringLiteral("Not built yet");
        TLC_INFO_SET set;
        QVERIFY(!OpenActionWindow(def, ctx, set, QRect()));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, QString("준비 중인 기능입니다."));
        QCOMPARE(boxes->last().caption, QString("Not built yet"));
        int made = 0;
        TMainOpeners::Register("TfrmNotBuiltYet",
                               {[&made](const TOpenContext &c) -> QWidget * {
                                    ++made;
                                    return new QWidget(c.Owner);
                                },
                                {},
                                {},
                                {}});
        QVERIFY(OpenActionWindow(def, ctx, set, QRect()));
        QCOMPARE(made, 1);
        QCOMPARE(boxes->count(), 1);
        QVERIFY(TWindowRegistry::Find("TfrmNotBuiltYet"));
        delete TWindowRegistry::Find("TfrmNotBuiltYet");
        TMainOpeners::UnregisterForTest("TfrmNotBuiltYet");
    }

    // ------------------------------------------------------------ the application server

    // The console starts its server on the pipe its settings name and sends its
    // commands there (two consoles on one machine keep apart); without the key, the
    // default pipe.
    void appServerPipeFollowsTheSettings()
    {
        const QString pipe = QStringLiteral("OvikAppSvr-test-%1").arg(QCoreApplication::applicationPid());
        makeConsole("APP_PIPE_NAME=" + pipe + "\n");
        QCOMPARE(MainAppServerPipe(), pipe);
        QCOMPARE(TAppServerClient::ArgumentsFor(DM->IniFileName(), MainAppServerPipe()),
                 QStringList({"--ini", DM->IniFileName(), "--pipe", pipe}));

        // A server on that pipe, answering in a thread of its own.
        QSemaphore listening;
        QString received;
        std::unique_ptr<QThread> server(QThread::create([&] {
            QLocalServer s;
            QLocalServer::removeServer(pipe);
            const bool ok = s.listen(pipe);
            listening.release();
            if (!ok || !s.waitForNewConnection(60000))
                return;
            QLocalSocket *c = s.nextPendingConnection();
            QByteArray line;
            while (!line.contains('\n') && c->waitForReadyRead(60000))
                line += c->readAll();
            AppServerPipe::TRequest request;
            if (AppServerPipe::DecodeRequest(line.left(line.indexOf('\n')), &request))
                received = request.Command();
            AppServerPipe::TReply reply;
            c->write(AppServerPipe::EncodeReply(reply));
            c->flush();
            c->waitForBytesWritten(2000);
            c->waitForDisconnected(2000);
        }));
        server->start();
        QVERIFY(listening.tryAcquire(1, 60000));
        {
            TScopedMainServices real([](TMainServices &s) { s.AppServerSender = nullptr; });
            QWidget owner;
            SendMainAppServerCommand(&owner, QStringLiteral("Reconnect"));
        }
        QVERIFY(server->wait(60000));
        QCOMPARE(received, QString("Reconnect"));
        QCOMPARE(boxes->count(), 0);

        dm.reset();
        DM = nullptr;
        folder.reset();
        makeConsole();
        QCOMPARE(MainAppServerPipe(), QString(AppServerPipe::DefaultName));
    }

    // ------------------------------------------------------------ trees

    // Arrow keys, Home and End move the highlight of either tree, and the highlighted
    // row is the selection; the selection marker follows an intersection.
    void keyboardMovesInBothTreesChangeTheSelection()
    {
        makeConsole();
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(MainTest::WaitFor([&] { return w.PageReady(); }, 60000));

        // The intersection tree (flat): every key lands on an intersection.
        QTreeView *lc = w.UiForTest().trvLC;
        w.UiForTest().TreePages->setCurrentWidget(w.UiForTest().trvLC);
        lc->setFocus();
        auto selectedLc = [&] { return TNodeTreeModel::Data(lc->currentIndex()).ID; };
        // (Taking the focus highlights the first row: that is the selection already.)
        QCoreApplication::processEvents();
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_Up, Qt::Key_Home}) {
            bridge.ClearScriptsForTest();
            QTest::keyClick(lc, key);
            QVERIFY(TNodeTreeModel::HasData(lc->currentIndex()));
            const int id = selectedLc();
            QVERIFY(id > 0);
            QCOMPARE(w.SelectionForTest()->SelectedTCDV(), id);
            QCOMPARE(w.UiForTest().SelNodeDesc->text().contains(QString::number(id)), true);
            if (w.LcInfoSet().GetLcInfo(id))
                QVERIFY2(bridge.CountContainingForTest("selMarker.setLatLng") == 1,
                         qPrintable(QString("%1: %2").arg(id).arg(bridge.Scripts().join('\n'))));
        }
        // The group tree follows the intersection chosen in the other tree.
        QCOMPARE(TNodeTreeModel::Data(w.UiForTest().trvSA->currentIndex()).ID, w.SelectionForTest()->SelectedTCDV());

        // The group tree: a group node selects the group, an intersection under it the
        // intersection.
        QTreeView *sa = w.UiForTest().trvSA;
        w.UiForTest().TreePages->setCurrentWidget(w.UiForTest().trvSA);
        sa->setFocus();
        QTest::keyClick(sa, Qt::Key_Home);
        const TNodeData group = TNodeTreeModel::Data(sa->currentIndex());
        QCOMPARE(group.TreeType, 0);
        QCOMPARE(w.SelectionForTest()->SelectedSA(), group.ID);
        QCOMPARE(w.SelectionForTest()->SelectedTCDV(), 0);
        QTest::keyClick(sa, Qt::Key_Right); // open the group
        QTest::keyClick(sa, Qt::Key_Down); // its first intersection
        const TNodeData first = TNodeTreeModel::Data(sa->currentIndex());
        QVERIFY(first.TreeType != 0);
        QCOMPARE(w.SelectionForTest()->SelectedTCDV(), first.ID);
        QCOMPARE(w.SelectionForTest()->SelectedSA(), group.ID);
        // ... and the intersection tree follows.
        QCOMPARE(TNodeTreeModel::Data(lc->currentIndex()).ID, first.ID);

        // The search boxes still move only the trees (not the selection).
        w.UiForTest().TreePages->setCurrentWidget(w.UiForTest().trvLC);
        w.UiForTest().edtTCDV->setText("5");
        QTest::keyClick(w.UiForTest().edtTCDV, Qt::Key_Return);
        QCOMPARE(TNodeTreeModel::Data(lc->currentIndex()).ID, 5);
        QCOMPARE(w.SelectionForTest()->SelectedTCDV(), first.ID);
        closeWindow(w, *boxes);
    }

    // ------------------------------------------------------------ the map page

    // On the real page: a double click on an intersection's marker, on its label and
    // on the selection marker sitting on it opens that intersection's monitor; the
    // clicks before it leave the intersection selected.
    void doubleClickOnTheMapOpensTheMonitor_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("marker") << "marker";
        QTest::newRow("label") << "label";
        QTest::newRow("selection marker") << "selection";
    }
    void doubleClickOnTheMapOpensTheMonitor()
    {
        QFETCH(QString, target);
        makeConsole("[MAP]\nLAT=37.5050\nLNG=127.0420\nZOOM=17\n");
        QFile::remove(folder->dir.filePath("html"));
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + "/html", folder->dir.filePath("html")));
        TfrmMain w(nullptr);
        TMapViewController *ctl = w.MapViewControllerForTest();
        QVERIFY(ctl);
        auto js = [&](const QString &script) { return ctl->EvaluateJavaScriptForTest(script, 20000); };
        // A page that never says it is loaded names what stopped it.
        QStringList pageErrors;
        connect(ctl, &TMapViewController::consoleMessage, this,
                [&pageErrors](int level, const QString &message, int line, const QString &source) {
                    if (level == QWebEnginePage::ErrorMessageLevel)
                        pageErrors << QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
                });
        w.resize(1400, 900);
        w.show();
        QVERIFY2(MainTest::WaitFor([&] { return !ctl->IsLoading(); }, 60000),
                 qPrintable(QStringLiteral("page %1 (%2): %3")
                                .arg(ctl->Page()->url().toString(),
                                     ctl->Page()->isLoading() ? QStringLiteral("loading") : QStringLiteral("idle"),
                                     pageErrors.join("; "))));
        // An intersection with a marker, in the middle of the map, drawn on top.
        const int lc = 7;
        const QString var = QString("LC%1").arg(lc);
        QVERIFY(MainTest::WaitFor([&] { return js(QString("typeof %1 !== 'undefined'").arg(var)).toBool(); }, 60000));
        // Without the local application server no list of shown markers comes back:
        // the marker is put on its layer as that list would.
        const QString added = js(QString("(function () { try { if (!map.hasLayer(%1)) { LCLayer.addLayer(%1); } "
                                         "return String(map.hasLayer(%1)); } catch (e) { return String(e); } })()")
                                     .arg(var))
                                  .toString();
        QCOMPARE(added, QString("true"));
        js(QString("map.setView(%1.getLatLng(), map.getZoom(), { animate: false }); %1.bringToFront(); 1;").arg(var));
        QVERIFY(w.LcInfoSet().GetLcInfo(lc));

        // The element the operator's pointer finds at a point of the page, and the clicks
        // of a double click on it.
        const QString hitScript = QStringLiteral(R"JS(
          (function (what, clicks) { try {
            var r;
            if (what === 'marker') {
              var p = map.latLngToContainerPoint(%1.getLatLng());
              var c = map.getContainer().getBoundingClientRect();
              r = { x: c.left + p.x, y: c.top + p.y + %1.options.radius / 2 };
            } else if (what === 'label') {
              var b = %1._label.getBoundingClientRect();
              r = { x: b.left + b.width / 2, y: b.top + b.height / 2 };
            } else {
              var s = selMarker._icon.getBoundingClientRect();
              r = { x: s.left + s.width / 2, y: s.top + s.height / 3 };
            }
            var el = document.elementFromPoint(r.x, r.y);
            for (var i = 0; i < clicks.length; ++i) {
              var detail = i < 3 ? 1 : 2;
              el.dispatchEvent(new MouseEvent(clicks[i], { bubbles: true, cancelable: true, view: window,
                clientX: r.x, clientY: r.y, detail: detail, button: 0 }));
            }
            return ((el.getAttribute && el.getAttribute('class')) || el.tagName) + ' ' + JSON.stringify(r)
                   + ' ' + JSON.stringify(map.latLngToContainerPoint(%1.getLatLng())) + ' ' + (%1._label ? %1._label.textContent : 'nolabel');
          } catch (e) { return 'failed: ' + e + ' at ' + JSON.stringify(r) + ' in ' + window.innerWidth + 'x' + window.innerHeight; } })('%2', %3))JS");
        const QString doubleClick = "['mousedown', 'mouseup', 'click', 'mousedown', 'mouseup', 'click', 'dblclick']";
        if (target == "selection") {
            // First the intersection is selected by a click: the selection marker moves onto it.
            js(hitScript.arg(var, "marker", "['mousedown', 'mouseup', 'click']"));
            QVERIFY(MainTest::WaitFor([&] { return w.SelectionForTest()->SelectedTCDV() == lc; }, 60000));
            QVERIFY2(
                MainTest::WaitFor(
                    [&] {
                        return js(QString("selMarker.getLatLng().distanceTo(%1.getLatLng()) < 1").arg(var)).toBool();
                    },
                    60000),
                qPrintable(js(QString("JSON.stringify([selMarker.getLatLng(), %1.getLatLng()])").arg(var)).toString()));
        } else {
            w.SelectionForTest()->SetSelection(0, 0);
        }
        QVERIFY(!w.LcMonitor(lc));
        const QString hit = js(hitScript.arg(var, target, doubleClick)).toString();
        QVERIFY2(MainTest::WaitFor([&] { return w.LcMonitor(lc) != nullptr; }, 60000),
                 qPrintable(QString("hit %1; selected %2; boxes: %3")
                                .arg(hit)
                                .arg(w.SelectionForTest()->SelectedTCDV())
                                .arg(boxes->count() ? boxes->last().text : QString())));
        QCOMPARE(w.SelectionForTest()->SelectedTCDV(), lc);
        // No "select an intersection first" on the way.
        for (const TMsgDlgRequest &r : boxes->requests())
            QVERIFY2(!r.text.contains("선택하세요"), qPrintable(r.text));
        w.LcMonitor(lc)->close();
        QCoreApplication::processEvents();
        closeWindow(w, *boxes);
    }

    // ------------------------------------------------------------ markers after login

    // The page is loaded as the window first shows and initialised with the markers of
    // the lists read meanwhile; the markers in view are asked for at once, before any
    // monitoring state has come. Every monitoring state shown while the page is ready
    // asks again: the first exchange (with no controller here) usually ends while the
    // page is still loading, but a busy machine ends it as late as the first show.
    void markersAreAskedForAtTheFirstShow()
    {
        makeConsole();
        TRecordingMapBridge bridge;
        bridge.SetIsLoading(true); // as the browser's page, loading from the window's creation
        TfrmMain w(nullptr, &bridge);
        int shownWhileReady = 0;
        connect(w.Hub(), &TMonitorHub::stateShown, w.Hub(), [&bridge, &shownWhileReady] {
            if (bridge.IsPageReady())
                ++shownWhileReady;
        });
        w.show();
        QCOMPARE(bridge.Loads(), QStringList({DM->G_URL}));
        const QStringList init = bridge.ScriptsContainingForTest("initialize(");
        QCOMPARE(init.size(), 1);
        QList<int> markers;
        static const QRegularExpression made(QStringLiteral("var LC(\\d+) = new L\\.lcMarker\\("));
        for (auto it = made.globalMatch(init.first()); it.hasNext();)
            markers << it.next().captured(1).toInt();
        // The demo city's intersections with a place (7 among them).
        QVERIFY2(markers.size() >= 40 && markers.contains(7), qPrintable(QString("%1 markers").arg(markers.size())));
        QCOMPARE(bridge.CountContainingForTest("getAxLCLayer()"), 1 + shownWhileReady);
        closeWindow(w, *boxes);
    }

    // ------------------------------------------------------------ the tool bar

    // The tool bar is one row of buttons high at any size of the window, in either
    // language; the rest goes to the map.
    void toolBarIsOneRowHigh_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QSize>("size");
        // Whether every button fits beside the others (none behind the tool bar's "››").
        QTest::addColumn<bool>("allShown");
        QTest::newRow("Korean, the demo's window") << int(TsiLangDispatcher::LangKorean) << QSize(1580, 970) << true;
        QTest::newRow("English, the demo's window") << int(TsiLangDispatcher::LangEnglish) << QSize(1580, 970) << true;
        QTest::newRow("English, the whole screen") << int(TsiLangDispatcher::LangEnglish) << QSize(1920, 1040) << true;
        QTest::newRow("Korean, the whole screen") << int(TsiLangDispatcher::LangKorean) << QSize(1920, 1040) << true;
        QTest::newRow("Korean, the smallest window") << int(TsiLangDispatcher::LangKorean) << QSize(895, 600) << false;
    }
    void toolBarIsOneRowHigh()
    {
        QFETCH(int, language);
        QFETCH(QSize, size);
        makeConsole();
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The size the operator gives it (the window comes up at its stored or designed place).
        w.resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(w.size(), size, 30000);
        QWidget *row = w.findChild<QWidget *>("pnlTopBar");
        QVERIFY(row);
        const auto tallestButton = [&w] {
            int tallest = 0;
            for (QAction *a : w.UiForTest().tbMain->actions())
                if (QWidget *b = w.UiForTest().tbMain->widgetForAction(a); b && b->isVisible())
                    tallest = qMax(tallest, b->height());
            return tallest;
        };
        // One row: no taller than its tallest button with the tool bar's frame, once the
        // layouts the resize asked for have run (the first show reads its lists meanwhile,
        // so a busy machine runs them turns later).
        int tallest = 0;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (tallest = tallestButton()) > 0 && row->height() <= tallest + 12,
            qPrintable(QString("the tool bar's row is %1 high for buttons %2 high").arg(row->height()).arg(tallest)),
            30000);
        QFETCH(bool, allShown);
        if (allShown) {
            QStringList hidden;
            for (QAction *a : w.UiForTest().tbMain->actions())
                if (QWidget *b = w.UiForTest().tbMain->widgetForAction(a);
                    a->isVisible() && !a->isSeparator() && b && !b->isVisible())
                    hidden << a->text();
            QVERIFY2(hidden.isEmpty(), qPrintable("behind the tool bar's extension: " + hidden.join(", ")));
        }
        closeWindow(w, *boxes);
    }

    // ------------------------------------------------------------ the window's place

    // Saved and restored three times, the place stays where it was.
    void placeSavedAndRestoredStaysPut()
    {
        makeConsole("[FORM]\nFORM_MAXIMIZE=0\nLEFT=210\nTOP=160\nWIDTH=900\nHEIGHT=600\n");
        for (int run = 1; run <= 3; ++run) {
            QWidget window;
            MainSettings::ReadForWindow(&window);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            MainSettings::WriteForWindow(MainSettings::WindowPlace(&window));
            TIniFile ini(DM->IniFileName());
            const QString at = QString("run %1").arg(run);
            QVERIFY2(ini.ReadInteger("FORM", "LEFT", -1) == 210, qPrintable(at));
            QVERIFY2(ini.ReadInteger("FORM", "TOP", -1) == 160, qPrintable(at));
            QCOMPARE(ini.ReadInteger("FORM", "WIDTH", -1), 900);
            QCOMPARE(ini.ReadInteger("FORM", "HEIGHT", -1), 600);
            QCOMPARE(window.geometry(), QRect(210, 160, 900, 600));
        }
    }

    // Windows opened from a main window placed so that their designed place (centred
    // on it) reaches past the screen's edges come up wholly on the screen.
    void openedWindowsComeUpOnTheScreen_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QRect>("main");
        const QRect topLeft(0, 0, 420, 320);
        const QRect bottomRight(1500, 760, 420, 320);
        QTest::newRow("master list, main window at the top left") << "actOpenTCDV_E_Master" << topLeft;
        QTest::newRow("master list, main window at the bottom right") << "actOpenTCDV_E_Master" << bottomRight;
        QTest::newRow("algorithm editor, main window at the top left") << "actOpenTCDV_E_Algorithm" << topLeft;
        QTest::newRow("time-of-day editor, main window at the top left") << "actOpenTcdvTod" << topLeft;
        QTest::newRow("time-of-day editor, main window at the bottom right") << "actOpenTcdvTod" << bottomRight;
        QTest::newRow("report, main window at the top left") << "actOpenTcdvOperateInfoReport" << topLeft;
    }
    void openedWindowsComeUpOnTheScreen()
    {
        QFETCH(QString, action);
        QFETCH(QRect, main);
        makeConsole(QString("[FORM]\nFORM_MAXIMIZE=0\nLEFT=%1\nTOP=%2\nWIDTH=%3\nHEIGHT=%4\n")
                        .arg(main.left())
                        .arg(main.top())
                        .arg(main.width())
                        .arg(main.height()));
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        w.SelectionForTest()->SetSelection(2, 41);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(w.frameGeometry()), "the main window itself");
        QAction *a = w.Action(action);
        QVERIFY(a);
        a->trigger();
        QCoreApplication::processEvents();
        const TMainActionDef *def = FindMainActionDef(action);
        QVERIFY(def);
        QWidget *opened = TWindowRegistry::Find(QString::fromLatin1(def->WindowClass));
        QVERIFY2(opened && opened->isVisible(), def->WindowClass);
        const QRect g = opened->frameGeometry();
        QVERIFY2(screen.contains(g),
                 qPrintable(QString("%1 at %2,%3 %4x%5 (main window %6,%7 %8x%9)")
                                .arg(def->WindowClass)
                                .arg(g.left())
                                .arg(g.top())
                                .arg(g.width())
                                .arg(g.height())
                                .arg(w.x())
                                .arg(w.y())
                                .arg(w.width())
                                .arg(w.height())));
        TWindowRegistry::CloseAllForTest();
        closeWindow(w, *boxes);
    }

    // A place off every screen (a screen taken away since) comes back onto one.
    void placeOffEveryScreenComesBack_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::newRow("above the screen") << QRect(100, -500, 800, 600);
        QTest::newRow("right of the screen") << QRect(5000, 100, 800, 600);
        QTest::newRow("left of the screen") << QRect(-2000, 100, 800, 600);
        QTest::newRow("below the screen") << QRect(100, 4000, 800, 600);
        QTest::newRow("title bar just off the top") << QRect(100, -30, 800, 600);
        QTest::newRow("larger than the screen") << QRect(-100, -100, 9000, 9000);
    }
    void placeOffEveryScreenComesBack()
    {
        QFETCH(QRect, saved);
        makeConsole(QString("[FORM]\nFORM_MAXIMIZE=0\nLEFT=%1\nTOP=%2\nWIDTH=%3\nHEIGHT=%4\n")
                        .arg(saved.left())
                        .arg(saved.top())
                        .arg(saved.width())
                        .arg(saved.height()));
        QWidget window;
        MainSettings::ReadForWindow(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect g = window.geometry();
        QVERIFY2(screen.contains(g.topLeft()) && g.top() >= screen.top(),
                 qPrintable(QString("%1,%2 %3x%4 on %5x%6")
                                .arg(g.left())
                                .arg(g.top())
                                .arg(g.width())
                                .arg(g.height())
                                .arg(screen.width())
                                .arg(screen.height())));
        QVERIFY(g.width() <= screen.width() && g.height() <= screen.height());
    }
};

int main(int argc, char *argv[])
{
    // The operator's screen: 1920 x 1080 (also where a window is brought back to).
    const QByteArray config = MainTest::ScreenConfigFile(1920, 1080);
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    InitMapViewRuntime(); // the real map page
    QApplication app(argc, argv);
    TestOperatorDay t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_operator_day.moc"
