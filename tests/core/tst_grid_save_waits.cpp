// A grid editor's save on a worker: its rows are written on a connection of the
// worker's own while the window goes on. A row another console holds locked is
// waited for there, the progress window saying "다른 콘솔이 저장하는 중입니다",
// however long the other console holds it (never a lost connection), and the save
// then stores every row; the operator's Cancel ends the wait with nothing written
// and every edit kept (a Cancel at the lock's last moment either stops the save
// before it commits or the save says it was saved); a save of 2,000 edited rows
// leaves the window turning.
// Each result is read by the test's own query on a connection of its own.
#include <QProgressDialog>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "ExampleEditor.h"
#include "TestDbAdmin.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"

namespace {

const char *const kDb = "tst_grid_save_waits";
const QString kOtherSaving = QStringLiteral("다른 콘솔이 저장하는 중입니다");

// Another console on a connection of its own holds priority entry (1, 1, 100)
// locked, as its own save would, until Release(); Waits() counts the statements
// of other connections that waited for that lock and gave up (each a run of the
// console's save, made again), read by the administrative connection.
class TRowLocker
{
public:
    TRowLocker()
    {
        FThread = std::thread([this] { Run(); });
    }
    ~TRowLocker()
    {
        FRelease = true;
        FThread.join();
    }
    std::atomic<bool> Held{false};
    std::atomic<int> Waits{0};
    void Release() { FRelease = true; }

private:
    void Run()
    {
        {
            QSqlDatabase own = TestDb::open(kDb, QStringLiteral("waits_locker"));
            QSqlDatabase admin = TestDb::openAdmin(kDb, QStringLiteral("waits_locker_admin"));
            QSqlQuery lock(own), look(admin);
            lock.exec("START TRANSACTION");
            lock.exec("SELECT PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO = 1 AND PPC_MANAGER = 1 AND "
                      "PPC_NUMBER = 100 FOR UPDATE");
            Held = true;
            qint64 waiting = -1; // the waiting statement's time, to tell the next one from it
            const QDeadlineTimer bound(180000);
            while (!FRelease && !bound.hasExpired()) {
                // (a statement waiting for a row lock is listed as running)
                look.exec(QStringLiteral("SELECT MAX(TIME_MS) FROM information_schema.PROCESSLIST WHERE COMMAND = "
                                         "'Query' AND DB = '%1' AND INFO LIKE '%SCS_M_INTPPC%FOR UPDATE%'")
                              .arg(QLatin1String(kDb)));
                const qint64 now = look.next() && !look.value(0).isNull() ? qint64(look.value(0).toDouble()) : -1;
                if (now >= 0 && now < waiting)
                    ++Waits; // another statement waits now: the one before gave up
                waiting = now;
                QThread::msleep(20);
            }
            lock.exec("COMMIT");
        }
        QSqlDatabase::removeDatabase(QStringLiteral("waits_locker"));
        QSqlDatabase::removeDatabase(QStringLiteral("waits_locker_admin"));
    }
    std::atomic<bool> FRelease{false};
    std::thread FThread;
};

QStringList Comments()
{
    QStringList out;
    QSqlQuery q(CheckDb::Connection());
    if (!q.exec("SELECT PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO = 1 ORDER BY PPC_MANAGER, PPC_NUMBER"))
        return {q.lastError().text()};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class TstGridSaveWaits : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
    }
    void cleanupTestCase() { FDm.reset(); }

    // rows: the entries of intersection 1, each edited; lockedRuns: -1 no other
    // console, else the console holds the first entry locked until the window said
    // that another console is saving and the save waited that many times more;
    // cancel: then the operator cancels the wait instead.
    void saveRunsOnAWorker_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("lockedRuns");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("letGoAtCancel");
        QTest::newRow("a row another console holds locked, let go once the window says so") << 2 << 0 << false << false;
        // (a second a run: longer than the five seconds a statement of the window's
        // connection waits for the server)
        QTest::newRow("a row another console holds locked over the statement time-out") << 2 << 7 << false << false;
        QTest::newRow("a row another console holds locked, the operator cancels the wait") << 2 << 0 << true << false;
        // The lock's last moment: the run under way gets the lock and commits, or the
        // Cancel stops the save first; either way the window says what happened.
        QTest::newRow("the operator cancels as the other console lets go") << 2 << 0 << true << true;
        QTest::newRow("2,000 edited rows") << 2000 << -1 << false << false;
    }
    void saveRunsOnAWorker()
    {
        QFETCH(int, rows);
        QFETCH(int, lockedRuns);
        QFETCH(bool, cancel);
        QFETCH(bool, letGoAtCancel);
        QStringList values;
        for (int i = 0; i < rows; ++i)
            values << QStringLiteral("(1, 1, %1, 'was %1')").arg(100 * (i + 1));
        QString err;
        QVERIFY2(TestDb::runScript(kDb, "DELETE FROM SCS_M_INTPPC; INSERT INTO SCS_M_INTPPC VALUES " + values.join(',')
                                            + ";",
                                   &err),
                 qPrintable(err));
        TfrmExampleEditor w;
        w.show();
        w.SetTCDV_ID(1);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), rows);
        const int col = m->ColumnIndex("PPCN_COMMENTS");
        QStringList edited;
        for (int r = 0; r < rows; ++r) {
            edited << QStringLiteral("now %1").arg(r);
            QVERIFY(m->setData(m->index(r, col), edited.last()));
        }
        std::unique_ptr<TRowLocker> locker;
        if (lockedRuns >= 0) {
            locker = std::make_unique<TRowLocker>();
            QTRY_VERIFY_WITH_TIMEOUT(locker->Held.load(), 30000);
        }
        ScriptedMsgDlg boxes;
        boxes.enqueue(mrYes); // "저장하시겠습니까?"
        // While the save runs: how often the window's thread turned, and whether the
        // progress window said that another console is saving (then the other
        // console lets go once the save has waited as many times more).
        bool saving = false, told = false;
        int turns = 0, toldAt = -1;
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            if (!saving)
                return;
            ++turns;
            for (QProgressDialog *p : w.findChildren<QProgressDialog *>()) {
                const bool now = p->labelText() == kOtherSaving;
                if (now && cancel && !told) {
                    p->cancel(); // the operator's Cancel
                    if (letGoAtCancel && locker)
                        locker->Release();
                }
                told = told || now;
            }
            if (locker && told && !cancel) {
                if (toldAt < 0)
                    toldAt = locker->Waits;
                if (locker->Waits - toldAt >= lockedRuns)
                    locker->Release();
            }
        });
        turn.start();
        saving = true;
        w.actSave->trigger();
        saving = false;
        turn.stop();
        if (locker)
            locker->Release();
        QVERIFY2(turns > 0, "the window's thread did not turn while the rows were written");
        QCOMPARE(told, lockedRuns >= 0);
        QCOMPARE(m->RecordCount(), rows);
        if (letGoAtCancel && boxes.last().text == QString("저장되었습니다.")) {
            // the run under way committed: said as saved, nothing left unsaved
            qInfo("the run under way at the Cancel committed");
            QCOMPARE(Comments(), edited);
            QVERIFY(!m->HasChanges());
            return;
        }
        if (cancel) {
            // nothing written, said as a failed save; every edit stays
            QCOMPARE(boxes.last().text, QString("저장중 문제가 발생했습니다."));
            QVERIFY(boxes.last().caption != QString("데이터베이스 연결 끊김"));
            QCOMPARE(Comments(), (QStringList{"was 100", "was 200"}));
            for (int r = 0; r < rows; ++r)
                QCOMPARE(m->Value(r, col).toString(), edited.at(r));
            QVERIFY(w.actSave->isEnabled() && w.cxGrid->isEnabled());
            w.GridModel()->AcceptChanges({}); // (closed without the question)
            return;
        }
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Comments(), edited);
        QVERIFY(!w.actSave->isEnabled() && w.cxGrid->isEnabled());
    }
};

QTEST_MAIN(TstGridSaveWaits)
#include "tst_grid_save_waits.moc"
