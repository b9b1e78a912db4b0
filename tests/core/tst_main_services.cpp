// A window asks the main window for one service at a time: the main window that owns
// it answers before any other top-level window, a main window that does not give the
// service answers null (the window then works without it), and with no main window
// every service is null.
#include <QTest>
#include <QWidget>

#include "LiveSetMainWindow.h"
#include "core/windows/MainContracts.h"

namespace {

// A main window that gives the live state and the map lists, and no host requests
// nor monitor views.
class TPartialMain : public TLiveSetMainWindow, public IMapLists
{
};

// A main window that gives every service.
class TFullMain : public TPartialMain, public IMonitorViews, public IHostRequests
{
};

} // namespace

class TestMainServices : public QObject
{
    Q_OBJECT
private slots:
    // The owner's main window answers, with what it gives and nothing else, even
    // when another main window that gives everything is open.
    void ownersMainWindowAnswers()
    {
        TPartialMain owner;
        TFullMain other;
        other.show();
        QWidget window(&owner, Qt::Window);
        QWidget child(&window);

        QCOMPARE(FindMainWindow(&child), static_cast<IMainWindow *>(&owner));
        QCOMPARE(FindService<ILiveState>(&child), static_cast<ILiveState *>(&owner));
        QCOMPARE(FindService<IMapLists>(&child), static_cast<IMapLists *>(&owner));
        QVERIFY(!FindService<IHostRequests>(&child));
        QVERIFY(!FindService<IMonitorViews>(&child));

        // A main window at hand is asked directly.
        QCOMPARE(ServiceOf<IMapLists>(&other), static_cast<IMapLists *>(&other));
        QVERIFY(!ServiceOf<IHostRequests>(static_cast<IMainWindow *>(&owner)));
    }

    // A window without an owner is answered by the open main window.
    void looseWindowAsksTheOpenMainWindow()
    {
        TFullMain main;
        main.show();
        QWidget loose;
        QCOMPARE(FindService<IHostRequests>(&loose), static_cast<IHostRequests *>(&main));
        QCOMPARE(FindService<IMonitorViews>(), static_cast<IMonitorViews *>(&main));
        QCOMPARE(FindService<ILiveState>(&loose), static_cast<ILiveState *>(&main));
    }

    // Without a main window every service is null, and a window's defaults hold.
    void noMainWindowNoService()
    {
        QWidget loose;
        QVERIFY(!FindMainWindow(&loose));
        QVERIFY(!FindService<ILiveState>(&loose));
        QVERIFY(!FindService<IMapLists>(&loose));
        QVERIFY(!FindService<IMonitorViews>(&loose));
        QVERIFY(!FindService<IHostRequests>(&loose));
        QVERIFY(!ServiceOf<ILiveState>(nullptr));
    }
};

QTEST_MAIN(TestMainServices)
#include "tst_main_services.moc"
