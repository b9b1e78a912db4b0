// Nothing the console runs on a thread of its own outlives what it uses when the
// console ends: a worker's kept database connection is closed before a wait for the
// worker returns (the pools are ended as the application object goes, and the list
// of connections goes right after); the threads of one piece of work (a read, the
// data module's reconnect attempt) are stopped and waited for; and the data
// module's reconnect attempt on a server that does not answer (paused) gives up its
// wait and is gone once the data module is. A MariaDB server of this program alone.
#include <QApplication>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/db/untDM.h"
#include "core/progress/WorkerJob.h"
#include "foundation/WorkerThreads.h"

namespace {
const char *const kDb = "tst_threads_at_quit";
} // namespace

#include "DbResilienceFixture.h"

namespace {

// Held at the end of a thread, after what it made before this (a thread's own
// objects go in the reverse order of their making), until the test has looked.
QSemaphore gLooked;
struct THoldAtThreadEnd
{
    bool Made = false;
    ~THoldAtThreadEnd()
    {
        if (Made)
            (void)gLooked.tryAcquire(1, 60000);
    }
};
thread_local THoldAtThreadEnd tHold;

// On the calling worker: its kept connection named (a connection of the list, not
// opened), then the hold made. Returns the connection's name.
QString KeepAConnection()
{
    TKeptConnection &kept = ThreadKeptConnection();
    kept.Follow(TDBConnectionFactory(), QStringLiteral("tst_threads_at_quit"));
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), kept.Name);
    tHold.Made = true;
    return kept.Name;
}

} // namespace

class TestThreadsAtQuit : public QObject
{
    Q_OBJECT
    TOwnServer FServer;

private slots:
    void initTestCase() { QVERIFY(SetUpServer(FServer, kDb)); }
    void cleanupTestCase() { FServer.Stop(); }
    void cleanup()
    {
        FServer.Resume();
        gLooked.release(gLooked.available() == 0 ? 1 : 0);
    }

    // A worker's kept connection is gone from the list of connections when the wait
    // for the worker returns: on a thread of its own and on a pool's thread.
    void keptConnectionClosedBeforeTheWaitReturns_data()
    {
        QTest::addColumn<bool>("pool");
        QTest::newRow("a thread of its own") << false;
        QTest::newRow("a pool's thread") << true;
    }
    void keptConnectionClosedBeforeTheWaitReturns()
    {
        QFETCH(bool, pool);
        (void)gLooked.tryAcquire(gLooked.available());
        QString name;
        if (pool) {
            auto *workers = new QThreadPool;
            workers->setExpiryTimeout(-1);
            workers->setMaxThreadCount(1);
            workers->start([&name] { name = KeepAConnection(); });
            // The pool goes as at the console's end: its thread ends and is waited for.
            delete workers;
        } else {
            QThread *thread = QThread::create([&name] { name = KeepAConnection(); });
            thread->start();
            QVERIFY(thread->wait(60000));
            delete thread;
        }
        const bool left = QSqlDatabase::contains(name);
        gLooked.release();
        QVERIFY(!name.isEmpty());
        QVERIFY2(!left, qPrintable(name));
    }

    // The console's end stops every worker thread still running (its stop) and waits
    // for it, also for one that a worker started on its way out.
    void workerThreadsStoppedAndWaited()
    {
        // Each worker waits for its stop (a minute at most: then it ends unstopped).
        auto endedByStop = std::make_shared<std::atomic<int>>(0);
        auto startedLater = std::make_shared<std::atomic<bool>>(false);
        auto first = std::make_shared<QSemaphore>(), second = std::make_shared<QSemaphore>();
        StartWorkerThread(
            QStringLiteral("tst_first"),
            [first, endedByStop, startedLater] {
                if (first->tryAcquire(1, 60000))
                    ++*endedByStop;
                // Started on its way out (its object belongs to this thread: no loop deletes it).
                QThread *later = QThread::create([] {});
                KeepUntilQuit(later);
                later->start();
                *startedLater = true;
            },
            [first] { first->release(); });
        StartWorkerThread(
            QStringLiteral("tst_second"),
            [second, endedByStop] {
                if (second->tryAcquire(1, 60000))
                    ++*endedByStop;
            },
            [second] { second->release(); });
        QTRY_COMPARE_WITH_TIMEOUT(RunningWorkerThreads().size(), 2, 60000);
        WaitForWorkerThreads();
        QCOMPARE(endedByStop->load(), 2);
        QVERIFY(*startedLater);
        QVERIFY2(RunningWorkerThreads().isEmpty(), qPrintable(RunningWorkerThreads().join(", ")));
    }

    // The data module's reconnect attempt on a server that has stopped answering
    // (paused): the data module's end gives it up and waits for it, also with a
    // connection time-out far longer than any wait here.
    void reconnectAttemptEndsWithTheDataModule()
    {
        TestConsole::Folder folder(kDb, QStringLiteral("[COM-ENV]\nDB_CONNECTION_TIMEOUT=600\n"), FServer.Port);
        auto dm = std::make_unique<TDM>(folder.path(), QStringLiteral("signal-console"));
        DM = dm.get();
        QVERIFY(dm->DataModuleCreate());
        QVERIFY(FServer.Pause());
        // A statement found the connection lost: the attempts begin.
        dm->WorkerFoundConnectionLost(
            QSqlError(QStringLiteral("lost"), QStringLiteral("lost"), QSqlError::ConnectionError), false);
        QVERIFY(dm->ConnectionLost());
        QTRY_VERIFY_WITH_TIMEOUT(RunningWorkerThreads().contains(QStringLiteral("DM_Probe")), 60000);
        dm.reset();
        QVERIFY2(RunningWorkerThreads().isEmpty(), qPrintable(RunningWorkerThreads().join(", ")));
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestConsole::LoadLanguage())
        return 2;
    TestThreadsAtQuit t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_threads_at_quit.moc"
