#pragma once
// The console behind the main window's menus as the menu tests open it, case by
// case: the services that start no local application server and reach none (and
// what a test adds to them), a program folder on the test database with the demo
// city's map bounds and a centre server nobody answers, the data module of the
// operator "admin" of a grade, in admin mode or not, and the message boxes' scripted
// answers. After a case every window is closed and freed and the data module gone.
// Header only: test programs that use it link the main window's library.
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QTest>
#include <functional>
#include <memory>

#include "TestConsoleFolder.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "core/db/untDM.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/untMain.h"

class TMainMenuConsole
{
public:
    // Once per test program (initTestCase); `more` changes the services further.
    void Start(const std::function<void(TMainServices &)> &more = {})
    {
        FServices = std::make_unique<TScopedMainServices>([&more](TMainServices &s) {
            s.AppServerLauncher = [](const QString &) { return false; };
            s.AppServerSender = [](const QString &, bool *connected) {
                *connected = false;
                return 0;
            };
            if (more)
                more(s);
        });
    }
    // Once per case (init): the message boxes' answers, none queued.
    void Begin() { Boxes = std::make_unique<ScriptedMsgDlg>(); }

    // The console of `db` for the operator "admin" of `grade`; DM is its data module.
    void Open(const QString &db, int grade, bool admin)
    {
        Folder = std::make_unique<TestConsole::Folder>(
            db, TestConsole::DemoCityBounds()
                    + QString("[COM-ENV]\nRC_IP=127.0.0.1\nRC_MNTR_PORT=9\nRC_MNTR_PERIOD=60\nADMIN_MODE=%1\n").arg(admin ? 1 : 0));
        Dm = std::make_unique<TDM>(Folder->path(), "signal-console");
        DM = Dm.get();
        QVERIFY2(Dm->DataModuleCreate(),
                 qPrintable(Boxes && Boxes->count() ? Boxes->last().text + ": " + Boxes->last().detail : QString()));
        Dm->G_APP_USER.ID = "admin";
        Dm->G_APP_USER.Role = grade;
        Dm->G_ADMIN_MODE = admin;
    }

    // Closes the main window, answering Yes to its question.
    void Close(TfrmMain &w)
    {
        Boxes->enqueue(mrYes);
        w.close();
    }

    // After each case (cleanup): every window closed and freed, the console gone.
    void End()
    {
        TWindowRegistry::CloseAllForTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Boxes.reset();
        Dm.reset();
        DM = nullptr;
        Folder.reset();
    }
    // After the last case (cleanupTestCase): the services as they were.
    void Stop() { FServices.reset(); }

    std::unique_ptr<TestConsole::Folder> Folder;
    std::unique_ptr<TDM> Dm;
    std::unique_ptr<ScriptedMsgDlg> Boxes;

private:
    std::unique_ptr<TScopedMainServices> FServices;
};
