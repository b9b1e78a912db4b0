#pragma once
// The console as an operator starts it, for the tests that open its windows: the
// demo city on a test database, the centre-server simulator on loopback, the data
// module as an administrator in admin mode, every library's windows registered,
// no application server, and the main window shown on a recording map page. A test
// class derives from it next to QObject and starts it in initTestCase. Header only:
// the programs that include it link consolewindows, mainwindow and rcsimlib.
#include <QAction>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <memory>
#include <utility>

#include "MainWindowTestEnv.h"
#include "RcSimEndpoint.h"
#include "core/db/LookupAside.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/windows/MainContracts.h"
#include "core/windows/WindowRegistry.h"
#include "core/db/untDM.h"
#include "mainwindow/ConsoleWindows.h"
#include "mainwindow/MainActionsUnit.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/untMain.h"
#include "mapview/MapBridgeUnit.h"

struct TConsoleUnderTest
{
    std::unique_ptr<MainTest::ConsoleFolder> folder;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<ScriptedMsgDlg> boxes;
    std::unique_ptr<TScopedMainServices> services;
    std::unique_ptr<rcsim::RcSim> sim;
    TRcEndpoint endpoint;
    std::unique_ptr<TRecordingMapBridge> bridge;
    std::unique_ptr<TfrmMain> main;
    // The selection the windows are opened with.
    int Group = 0;
    int Lc = 0;

    // Starts the console on database `db` with the main window over the whole
    // screen, selecting group `group` and intersection `lc`. Empty when it runs,
    // else what failed. With `dbPort` the database is the one a server of the test's
    // own holds on that port (made by the test), and `extra` lines of [COM-ENV] follow its own.
    QString StartConsole(const char *db, int group, int lc, int dbPort = 0, const QString &extra = QString())
    {
        if (!MainTest::LoadLanguage())
            return QStringLiteral("the language file does not load");
        if (dbPort == 0 && !TestDb::create(db, true))
            return QStringLiteral("the database %1 is not made").arg(QString::fromLatin1(db));
        SetPasswordKeyFile(TestDb::sourceDir() + "/db/mariadb/demo.key");
        QString error;
        sim = TestRcSim::Start(endpoint, 1500, rcsim::Options(), &error);
        if (!sim)
            return error;
        RegisterConsoleWindows();
        services = std::make_unique<TScopedMainServices>([](TMainServices &s) {
            s.AppServerLauncher = [](const QString &) { return false; };
            s.AppServerSender = [](const QString &, bool *connected) {
                *connected = false;
                return 0;
            };
        });
        boxes = std::make_unique<ScriptedMsgDlg>();
        folder = std::make_unique<MainTest::ConsoleFolder>(
            db,
            QString("[COM-ENV]\nRC_IP=127.0.0.1\nRC_MNTR_PORT=%1\nRC_MNTR_PERIOD=60\nADMIN_MODE=1\n")
                    .arg(sim->mntrPort())
                + extra,
            dbPort);
        dm = MainTest::OpenAdminDataModule(folder->path());
        if (!dm)
            return QStringLiteral("the data module does not start");
        dm->G_ADMIN_MODE = true;
        dm->G_APP_USER.RoleName = "메인관리자";
        bridge = std::make_unique<TRecordingMapBridge>();
        main = std::make_unique<TfrmMain>(nullptr, bridge.get());
        main->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            return QStringLiteral("the main window is not shown");
        main->SelectionForTest()->SetSelection(group, lc);
        Group = group;
        Lc = lc;
        return QString();
    }

    // Every window the console can open, as {action, windowClass}: the main window's
    // items, then the classes of the registry that no item opens (so a window a
    // library registers later is among them), with an empty action.
    static QList<std::pair<QString, QString>> EveryWindow()
    {
        QList<std::pair<QString, QString>> out;
        QSet<QString> classes;
        for (const TMainActionDef &d : MainActionDefs()) {
            const QString cls = QString::fromLatin1(d.WindowClass);
            if (cls.isEmpty() || d.Pattern == opResident || !TMainOpeners::IsRegistered(cls) || classes.contains(cls))
                continue;
            classes.insert(cls);
            out.append({QString::fromLatin1(d.Name), cls});
        }
        for (const QString &cls : TMainOpeners::Classes())
            if (!classes.contains(cls))
                out.append({QString(), cls});
        return out;
    }

    // A row (columns action, windowClass) for every window the console can open
    // (EveryWindow). With `shares` above 1 only one share of them: every shares-th
    // window from the share-th (counted from 0), so that a program whose rows take
    // long runs as several tests, each over its share.
    static void AddEveryWindowRows(int share = 0, int shares = 1)
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("windowClass");
        int at = 0;
        for (const auto &[action, cls] : EveryWindow())
            if (at++ % shares == share)
                QTest::newRow(qPrintable(action.isEmpty() ? cls : action)) << action << cls;
    }

    // Runs `step` (an Add that asks for a number, say) while every modal dialog it
    // opens besides `window` is rejected.
    static void RejectingDialogs(QWidget *window, const std::function<void()> &step)
    {
        QTimer cancel;
        cancel.setInterval(20);
        QObject::connect(&cancel, &QTimer::timeout, [window] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal != window)
                if (auto *d = qobject_cast<QDialog *>(modal))
                    d->reject();
        });
        cancel.start();
        step();
    }

    // The windows shown now besides the main window.
    QSet<QWidget *> ShownWindows() const
    {
        QSet<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow() && w != main.get())
                out.insert(w);
        return out;
    }

    // A window of the class made and shown as its opener makes it, on the selected group
    // and intersection `lc`, without its modal loop; null when the class makes none.
    QWidget *CreateWindow(const QString &windowClass, int lc)
    {
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(windowClass);
        if (!hooks || !hooks->Create)
            return nullptr;
        TOpenContext ctx;
        ctx.Main = main.get();
        ctx.Owner = main.get();
        ctx.SA_ID = Group;
        ctx.TCDV_ID = lc;
        ctx.Caption = siText(windowClass, QStringLiteral("Caption"));
        QPointer<QWidget> w;
        TMainOpeners::Opening(main.get(), [&] {
            w = hooks->Create(ctx);
            if (!w)
                return;
            w->setWindowFlag(Qt::Window, true);
            TOpenArgs args;
            args.SA_ID = Group;
            args.TCDV_ID = lc;
            TMainOpeners::Apply(*hooks, w, args);
            if (hooks->BeforeShow)
                hooks->BeforeShow(w, ctx);
        });
        if (!w)
            return nullptr;
        w->show();
        return w;
    }

    // Opens a window of the class as its opener does, through the main window's item
    // `action` where it has one (a modal one without its modal loop); the window, or
    // null.
    QWidget *Open(const QString &action, const QString &windowClass)
    {
        const QSet<QWidget *> before = ShownWindows();
        const TMainActionDef *def = action.isEmpty() ? nullptr : FindMainActionDef(action);
        const bool modal = def && (def->Pattern == opModal || def->Pattern == opModalFreed);
        if (def && !modal) {
            main->Action(action)->trigger();
        } else if (!CreateWindow(windowClass, Lc)) {
            return nullptr;
        }
        QCoreApplication::processEvents();
        const QSet<QWidget *> opened = ShownWindows() - before;
        for (QWidget *w : opened)
            if (QString::fromLatin1(w->metaObject()->className()) == windowClass)
                return w;
        return opened.isEmpty() ? nullptr : *opened.begin();
    }

    // Closes the main window (Yes to its question) and every window, and stops
    // what StartConsole started.
    void StopConsole()
    {
        if (main) {
            boxes->enqueue(mrYes);
            main->close();
            main.reset();
        }
        TWindowRegistry::CloseAllForTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        services.reset();
        dm.reset();
        DM = nullptr;
        folder.reset();
        TestRcSim::Stop(sim);
        boxes.reset();
    }
};
