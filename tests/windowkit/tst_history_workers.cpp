// The reads the history windows give to workers, as an operator's searches, block
// reads and statistics searches give them hour after hour: each read on a worker's
// kept connection is watched (a server that stops answering cuts it), and neither
// the reads nor their watches make a thread each. A thread made and ended for every
// block of a scroll leaves the allocator's pools of those threads behind, round
// after round of a console that runs for weeks.
#include <QDir>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>

#include "TestDb.h"
#include "foundation/DbConnection.h"
#include "windowkit/HistoryWorkers.h"

namespace {

const char *const kDb = "tst_history_workers";

TDBConnectionFactory Factory()
{
    TDBInfo info;
    info.DBType = dtMariaDB;
    info.Server = QStringLiteral("127.0.0.1");
    info.Port = QString::number(TestDb::port());
    info.DBName = QString::fromLatin1(kDb);
    info.UserID = TestDb::user();
    info.UserPW = TestDb::password();
    return TDBConnectionFactory(info, 3);
}

// The threads of this process now.
QSet<QString> Threads()
{
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

} // namespace

class TstHistoryWorkers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(TestDb::create(QString::fromLatin1(kDb), false)); }

    // Many reads one after the other, each alone, each side by side with another, as
    // a scroll and a count give them: every thread that exists while a read runs is
    // noted. Kept workers and kept watch threads are a handful; a thread for each
    // read (or each read's watch) would be one more for every read.
    void readsMakeNoThreadEach_data()
    {
        QTest::addColumn<int>("together"); // reads given at once
        QTest::newRow("one read at a time") << 1;
        QTest::newRow("two side by side") << 2;
    }
    void readsMakeNoThreadEach()
    {
        QFETCH(int, together);
        constexpr int kReads = 60;
        const QSet<QString> before = Threads();
        QSet<QString> seen;
        const THistoryAsideWork read = [&seen](QSqlDatabase &db, QSqlError *error) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT 1")) || !q.next()) {
                *error = q.lastError();
                return false;
            }
            // The watch of this read is under way now.
            static QMutex lock;
            QMutexLocker locked(&lock);
            seen += Threads();
            return true;
        };
        for (int i = 0; i < kReads; ++i) {
            QList<QSqlError> errors;
            const QList<bool> done = HistoryRunAsideAll(Factory(), QList<THistoryAsideWork>(together, read), &errors);
            QVERIFY2(!done.contains(false), qPrintable(errors.value(done.indexOf(false)).text()));
        }
        const QSet<QString> made = seen - before;
        // Workers, their watch threads and the driver's own: a few, whatever the number
        // of reads.
        QVERIFY2(made.size() <= 12,
                 qPrintable(QStringLiteral("%1 threads made for %2 reads").arg(made.size()).arg(kReads * together)));
    }

    // A long read of a list's snapshot that is not the operator's (the digest of its
    // records) runs while nothing else waits on the session: a block read given
    // meanwhile is read first, the long read begins again after it and is told once,
    // and the snapshot stays held. A long read given again in its place is told in
    // place of the first.
    void idleWorkGivesWay_data()
    {
        QTest::addColumn<bool>("replaced"); // another idle work given meanwhile
        QTest::addColumn<QStringList>("told"); // what reached the test, in order
        QTest::addColumn<int>("firstRuns"); // the first idle work's runs
        QTest::newRow("a block read given meanwhile")
            << false << QStringList{QStringLiteral("block"), QStringLiteral("idle 1")} << 2;
        QTest::newRow("another long read given in its place")
            << true << QStringList{QStringLiteral("block"), QStringLiteral("idle 2")} << 1;
    }
    void idleWorkGivesWay()
    {
        QFETCH(bool, replaced);
        QFETCH(QStringList, told);
        QFETCH(int, firstRuns);
        QMutex lock;
        QStringList seen;
        std::atomic<int> runs{0};
        // Gone before what its works note.
        const auto session = HistoryOpenSession(Factory());
        QSqlError e;
        QVERIFY2(
            HistoryRunInSession(
                session,
                [&](QSqlDatabase &db, QSqlError *error) { return HistoryBeginSnapshot(session, db, dtMariaDB, error); },
                &e),
            qPrintable(e.text()));
        const auto note = [&](const QString &what) {
            QMutexLocker locked(&lock);
            seen << what;
        };
        // Its first run reads for a long while unless it is stopped; a run after that at once.
        session->GiveWhenIdle(
            [&runs](QSqlDatabase &db, QSqlError *error) {
                QSqlQuery q(db);
                const QString sql = runs++ == 0
                    ? QStringLiteral("SELECT COUNT(*) FROM seq_1_to_1000000000 WHERE seq MOD 7 = 3")
                    : QStringLiteral("SELECT 1");
                if (!q.exec(sql)) {
                    *error = q.lastError();
                    return false;
                }
                return true;
            },
            [&](bool ok, const QSqlError &error) { note(ok ? QStringLiteral("idle 1") : error.text()); });
        QTRY_VERIFY(runs.load() >= 1);
        const bool read = HistoryRunInSession(
            session,
            [&](QSqlDatabase &db, QSqlError *error) {
                QSqlQuery q(db);
                if (!q.exec(QStringLiteral("SELECT 1"))) {
                    *error = q.lastError();
                    return false;
                }
                note(QStringLiteral("block"));
                return true;
            },
            &e);
        QVERIFY2(read, qPrintable(e.text()));
        if (replaced)
            session->GiveWhenIdle([](QSqlDatabase &, QSqlError *) { return true; },
                                  [&](bool ok, const QSqlError &) { note(ok ? QStringLiteral("idle 2") : QString()); });
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                QMutexLocker locked(&lock);
                return seen.size();
            }(),
            2, 60000);
        QCOMPARE(seen, told);
        QCOMPARE(runs.load(), firstRuns);
        QCOMPARE(session->Snapshot(), THistorySession::TSnapshot::Held);
    }
};

QTEST_GUILESS_MAIN(TstHistoryWorkers)
#include "tst_history_workers.moc"
