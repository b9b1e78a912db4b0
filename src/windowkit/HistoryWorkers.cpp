#include "windowkit/HistoryWorkers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlQuery>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

#include "core/db/SqlDialect.h"
#include "core/progress/WindowWait.h"
#include "foundation/DbConnection.h"
#include "windowkit/HistoryStatements.h"

// ---------------------------------------------------------------- work aside

namespace {

// A thread that runs the reads of the history windows one after another on its own
// connection, kept open between them: a window's read waits neither for a new
// thread nor for a new session. A connection the server has dropped meanwhile is
// found lost by the read's first statement and opened again (RunReading).
class TAsideWorker : public QThread
{
public:
    using TJob = std::function<void(TAsideWorker *self)>;

    // Hands `job` over; the worker must be idle (or running the job that hands it
    // its next one).
    void Give(TJob job)
    {
        QMutexLocker lock(&FLock);
        FJob = std::move(job);
        FWake.wakeOne();
    }
    void Quit()
    {
        QMutexLocker lock(&FLock);
        FQuit = true;
        FWake.wakeOne();
    }

protected:
    void run() override
    {
        for (;;) {
            TJob job;
            {
                QMutexLocker lock(&FLock);
                while (!FJob && !FQuit)
                    FWake.wait(&FLock);
                if (!FJob)
                    break;
                job = std::move(FJob);
                FJob = nullptr;
            }
            job(this);
        }
        HistoryDropKeptStatements();
        TDBConnectionFactory::Close(TDBConnectionFactory::ThreadConnectionName(QStringLiteral("HistoryAside")));
    }

private:
    QMutex FLock;
    QWaitCondition FWake;
    TJob FJob;
    bool FQuit = false;
};

// The workers. A read goes to the worker idle last (its connection and its kept
// statements are the read's before), or to a new one while fewer than
// HistoryAsideWorkers run; beyond that it waits for the first worker done, so that
// a server that stops answering holds that many threads and sessions at most,
// whatever the windows ask meanwhile. A few stay idle, each with its connection.
// They end with the application.
class TAsidePool
{
public:
    static TAsidePool &Instance()
    {
        static TAsidePool *pool = nullptr;
        static QMutex made;
        QMutexLocker lock(&made);
        if (!pool) {
            pool = new TAsidePool;
            // Before the application object goes: the connections close in their
            // threads while the drivers are still loaded.
            static TAsidePool **self = &pool;
            qAddPostRoutine([] {
                delete *self;
                *self = nullptr;
            });
            // The console ends: the reads under way are cut at once, and none of
            // those waiting connects (each would first connect to a server that may
            // not answer, a connection time-out each).
            if (QCoreApplication *app = QCoreApplication::instance())
                QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
                    if (*self)
                        (*self)->GiveUpWaiting();
                    TLongStatementWatch::CutReadsAtQuit();
                });
        }
        return *pool;
    }

    void Submit(TAsideWorker::TJob job)
    {
        QMutexLocker lock(&FLock);
        if (!FIdle.isEmpty()) {
            FIdle.takeLast()->Give(std::move(job));
            return;
        }
        // Workers that ended while others were idle go now.
        for (qsizetype i = FAll.size() - 1; i >= 0; --i)
            if (FAll.at(i)->isFinished()) {
                delete FAll.takeAt(i);
                --FEnding;
            }
        if (FAll.size() - FEnding >= HistoryAsideWorkers) {
            FWaiting << std::move(job);
            return;
        }
        auto *w = new TAsideWorker;
        w->Give(std::move(job));
        w->start();
        FAll << w;
    }
    // The worker is done with its job: it takes the next one waiting, else it goes
    // back to the idle ones, or ends when enough are idle.
    void Release(TAsideWorker *w)
    {
        QMutexLocker lock(&FLock);
        if (!FWaiting.isEmpty())
            w->Give(FWaiting.takeFirst());
        else if (FIdle.size() < kKept)
            FIdle << w;
        else {
            ++FEnding;
            w->Quit();
        }
    }
    // The console ends: the jobs given before run nothing (Quits) and go through
    // the workers at once, their callers told.
    void GiveUpWaiting() { ++FQuits; }
    // How often the console ended so far: a job given before the last end is not
    // to connect.
    int Quits() const { return FQuits; }
    ~TAsidePool()
    {
        GiveUpWaiting();
        TLongStatementWatch::CutReadsAtQuit();
        for (TAsideWorker *w : std::as_const(FAll)) {
            w->Quit();
            w->wait();
            delete w;
        }
    }

private:
    // A search's count and its list's next block read ahead run side by side.
    static constexpr int kKept = 3;
    QMutex FLock;
    QList<TAsideWorker *> FIdle, FAll;
    QList<TAsideWorker::TJob> FWaiting;
    int FEnding = 0; // told to end, not yet reaped
    std::atomic<int> FQuits{0};
};

// The settings a kept connection was opened with.
QString ConnectionSettings(const TDBConnectionFactory &factory)
{
    const TDBConnectionParams p = factory.Params();
    return QStringList{p.Driver,   p.HostName, QString::number(p.Port), p.DatabaseName,
                       p.UserName, p.Password, p.ConnectOptions}
        .join(QChar(0));
}

// Runs `work` on the calling worker's own connection (kept between reads; one
// kept from a read of other `settings`, another database, goes first). False with
// the statement's error, or the reason the connection could not be opened.
bool RunOnWorkerConnection(const TDBConnectionFactory &factory, const QString &settings, const THistoryAsideWork &work,
                           QSqlError *failure, std::atomic<int> *snapshot = nullptr)
{
    const QString name = TDBConnectionFactory::ThreadConnectionName(QStringLiteral("HistoryAside"));
    if (snapshot && snapshot->load() != int(THistorySession::TSnapshot::None)) {
        // A session that holds a snapshot reads on its connection as it is, once: a
        // connection opened again would read the database of a later moment.
        if (snapshot->load() == int(THistorySession::TSnapshot::Ended)) {
            *failure = HistorySnapshotEndedError();
            return false;
        }
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen()) {
            snapshot->store(int(THistorySession::TSnapshot::Ended));
            *failure = HistorySnapshotEndedError();
            return false;
        }
        const TDBConnectionFactory longStatements = factory.ForLongStatements();
        QSqlError e;
        bool ok = false;
        {
            const TLongStatementWatch watch(longStatements, db, TLongStatementWatch::CutAtQuit);
            ok = work(db, &e);
        }
        if (!ok && ClassifyDbError(e, true) == TDbErrorClass::Connection) {
            snapshot->store(int(THistorySession::TSnapshot::Ended));
            db.close();
            *failure = HistorySnapshotEndedError(e.text());
            return false;
        }
        if (!ok)
            *failure = e;
        return ok;
    }
    thread_local QString keptSettings;
    if (keptSettings != settings) {
        HistoryDropKeptStatements();
        TDBConnectionFactory::Close(name);
    }
    keptSettings = settings;
    QString why;
    // Counts, ordered copies and reports over long periods take their time on the
    // server: their connection waits long for an answer, and a watch cuts it as
    // soon as the server stops answering.
    const TDBConnectionFactory longStatements = factory.ForLongStatements();
    bool ok = false;
    // A connection lost meanwhile (the database was restarted) is opened again and
    // the work runs once more; not after the server stopped answering.
    for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
        QSqlDatabase db = longStatements.Ensure(name, &why);
        if (!db.isOpen())
            break;
        QSqlError e;
        bool cut = false;
        {
            const TLongStatementWatch watch(longStatements, db, TLongStatementWatch::CutAtQuit);
            ok = work(db, &e);
            cut = watch.Cut();
        }
        if (ok)
            break;
        *failure = e;
        why = e.text();
        if (ClassifyDbError(e, true) != TDbErrorClass::Connection)
            break;
        db.close();
        if (cut)
            break;
    }
    if (!ok && !failure->isValid())
        *failure = QSqlError(why, why, QSqlError::ConnectionError);
    return ok;
}

// What a caller that waits for works shares with them: once the console ends the
// caller gives up the works that have not begun (a worker still opening its
// connection to a server that does not answer runs none of them), and waits only
// for those under way, whose statements are cut.
struct TWaited
{
    QMutex Lock;
    QWaitCondition Finished;
    bool Abandoned = false;
    int Running = 0; // works begun and not ended
};

QSqlError ConsoleEndsError()
{
    return QSqlError(QStringLiteral("the console ends"), QString(), QSqlError::StatementError);
}

// Whether the caller gave the works up (before one connects for them).
bool GivenUp(const std::shared_ptr<TWaited> &waited)
{
    QMutexLocker lock(&waited->Lock);
    return waited->Abandoned;
}

// `work` (the caller's, alive while it waits) run unless the caller gave it up.
THistoryAsideWork GuardedWork(const std::shared_ptr<TWaited> &waited, const THistoryAsideWork *work)
{
    return [waited, work](QSqlDatabase &db, QSqlError *error) {
        {
            QMutexLocker lock(&waited->Lock);
            if (waited->Abandoned) {
                *error = ConsoleEndsError();
                return false;
            }
            ++waited->Running;
        }
        const bool ok = (*work)(db, error);
        QMutexLocker lock(&waited->Lock);
        --waited->Running;
        waited->Finished.wakeAll();
        return ok;
    };
}

// The console ends while the caller waits: the statements under way are cut, the
// works not begun given up, and those under way (which end with their statements)
// waited for.
void GiveUpWorks(TWaited &waited)
{
    TLongStatementWatch::CutReadsAtQuit();
    QMutexLocker lock(&waited.Lock);
    waited.Abandoned = true;
    while (waited.Running > 0)
        waited.Finished.wait(&waited.Lock);
}

} // namespace

void HistoryStartAside(const TDBConnectionFactory &factory, const THistoryAsideWork &work,
                       const THistoryAsideDone &done, const std::function<bool()> &givenUp)
{
    TAsidePool &pool = TAsidePool::Instance();
    // The factory and the work are the job's own: nothing of the caller needs to
    // outlive this call.
    pool.Submit([factory, settings = ConnectionSettings(factory), work, done, givenUp, quits = pool.Quits(),
                 &pool](TAsideWorker *worker) {
        QSqlError failure;
        // Given up while it waited for a worker (or the console ended meanwhile):
        // it does not connect.
        const bool skipped = pool.Quits() != quits || (givenUp && givenUp());
        if (skipped)
            failure = QSqlError(QStringLiteral("given up"), QString(), QSqlError::StatementError);
        const bool ok = !skipped && RunOnWorkerConnection(factory, settings, work, &failure);
        // Idle again before the caller learns of it: its next read takes this worker
        // (the job was taken out of the worker's slot before it ran).
        pool.Release(worker);
        if (done)
            done(ok, failure);
    });
}

QList<bool> HistoryRunAsideAll(const TDBConnectionFactory &factory, const QList<THistoryAsideWork> &works,
                               QList<QSqlError> *errors, bool withInput)
{
    // What the jobs leave here; shared, so that nothing a job touches at its end
    // depends on this call still waiting.
    struct TOutcome
    {
        QMutex Lock;
        qsizetype Remaining = 0;
        QEventLoop *Waiting = nullptr;
        QList<bool> Ok;
        QList<QSqlError> Failures;
    };
    const auto outcome = std::make_shared<TOutcome>();
    const auto waited = std::make_shared<TWaited>();
    QEventLoop loop;
    outcome->Waiting = &loop;
    outcome->Remaining = works.size();
    outcome->Ok.resize(works.size());
    outcome->Failures.resize(works.size());
    TAsidePool &pool = TAsidePool::Instance();
    const QString settings = ConnectionSettings(factory);
    for (qsizetype i = 0; i < works.size(); ++i) {
        // The job's own copies: a job the caller gave up touches nothing of it.
        pool.Submit([factory, settings, waited, work = GuardedWork(waited, &works.at(i)), i, outcome,
                     quits = pool.Quits(), &pool](TAsideWorker *worker) {
            QSqlError failure;
            // Given up while it waited for a worker (or the console ended
            // meanwhile): it does not connect.
            const bool given = pool.Quits() != quits || GivenUp(waited);
            if (given)
                failure = ConsoleEndsError();
            const bool ok = !given && RunOnWorkerConnection(factory, settings, work, &failure);
            // Idle again before the caller learns of it: its next read takes this worker.
            pool.Release(worker);
            QMutexLocker lock(&outcome->Lock);
            outcome->Ok[i] = ok;
            outcome->Failures[i] = failure;
            // The last one wakes the caller: a quit posted to its loop (one that has
            // not started yet quits as soon as it does).
            if (--outcome->Remaining == 0 && outcome->Waiting)
                QMetaObject::invokeMethod(outcome->Waiting, "quit", Qt::QueuedConnection);
        });
    }
    // The window keeps painting and its timers keep running meanwhile.
    bool ending = false;
    for (;;) {
        {
            QMutexLocker lock(&outcome->Lock);
            if (outcome->Remaining == 0 || ending) {
                outcome->Waiting = nullptr;
                break;
            }
        }
        // The console ends (its loops return at once): what runs is cut.
        ending = !TWindowWait::Exec(loop, withInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        if (ending)
            GiveUpWorks(*waited);
    }
    QMutexLocker lock(&outcome->Lock);
    QList<bool> ok = outcome->Ok;
    QList<QSqlError> failures = outcome->Failures;
    for (qsizetype i = 0; i < failures.size() && ending; ++i)
        if (!ok.at(i) && !failures.at(i).isValid())
            failures[i] = ConsoleEndsError();
    if (errors)
        *errors = failures;
    return ok;
}

bool HistoryRunAside(const TDBConnectionFactory &factory, const THistoryAsideWork &work, QSqlError *error,
                     bool withInput)
{
    QList<QSqlError> errors;
    const bool ok = HistoryRunAsideAll(factory, {work}, &errors, withInput).first();
    if (!ok && error)
        *error = errors.first();
    return ok;
}

// ---------------------------------------------------------------- stopping a statement

bool THistoryStatement::Begin(qint64 session)
{
    QMutexLocker lock(&FLock);
    if (FStopped)
        return false;
    FSession = session;
    return true;
}

void THistoryStatement::End()
{
    QMutexLocker lock(&FLock);
    FSession = 0;
}

qint64 THistoryStatement::Session() const
{
    QMutexLocker lock(&FLock);
    return FSession;
}

bool THistoryStatement::Stopped() const
{
    QMutexLocker lock(&FLock);
    return FStopped;
}

namespace {
// The stopper: one thread with its own connection that sends the stops of Cancel
// one after another, beside the workers. It ends with the application.
class TStopper : public QThread
{
public:
    static TStopper &Instance()
    {
        static TStopper *stopper = nullptr;
        static QMutex made;
        QMutexLocker lock(&made);
        if (!stopper) {
            stopper = new TStopper;
            stopper->start();
            static TStopper **self = &stopper;
            qAddPostRoutine([] {
                (*self)->End();
                (*self)->wait();
                delete *self;
                *self = nullptr;
            });
        }
        return *stopper;
    }
    void Give(std::function<void()> job)
    {
        QMutexLocker lock(&FLock);
        FJobs << std::move(job);
        FWake.wakeOne();
    }
    // The stops not sent yet are dropped (each would first connect to a server
    // that may not answer) and the thread ends after the one under way.
    void End()
    {
        QMutexLocker lock(&FLock);
        FJobs = {std::function<void()>()};
        FWake.wakeOne();
    }

protected:
    void run() override
    {
        for (;;) {
            std::function<void()> job;
            {
                QMutexLocker lock(&FLock);
                while (FJobs.isEmpty())
                    FWake.wait(&FLock);
                job = FJobs.takeFirst();
            }
            if (!job)
                break;
            job();
        }
        TDBConnectionFactory::Close(TDBConnectionFactory::ThreadConnectionName(QStringLiteral("HistoryStopper")));
    }

private:
    QMutex FLock;
    QWaitCondition FWake;
    QList<std::function<void()>> FJobs;
};
} // namespace

void HistoryStopStatement(const TDBConnectionFactory &factory, const std::shared_ptr<THistoryStatement> &statement)
{
    if (!statement)
        return;
    qint64 id = 0;
    {
        // Stopped before it begins: it does not run.
        QMutexLocker lock(&statement->FLock);
        statement->FStopped = true;
        id = statement->FSession;
    }
    if (id == 0)
        return;
    TStopper::Instance().Give([factory, statement, id] {
        QSqlDatabase db = factory.Ensure(TDBConnectionFactory::ThreadConnectionName(QStringLiteral("HistoryStopper")));
        if (!db.isOpen())
            return;
        // Held while the stop is sent: the statement's end waits for it.
        QMutexLocker lock(&statement->FLock);
        if (statement->FSession != id)
            return; // it ended meanwhile
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("KILL QUERY %1").arg(id))
            && ClassifyDbError(q.lastError(), true) == TDbErrorClass::Connection)
            db.close(); // opened again for the next stop
    });
}

// ---------------------------------------------------------------- a session of its own

struct THistorySession::TShared
{
    std::atomic<int> Snapshot{int(TSnapshot::None)};
    QMutex TakenLock;
    QDateTime Taken;
    TDBConnectionFactory Factory;
    QString Settings;
    QMutex Lock;
    QWaitCondition Wake;
    QList<std::function<void()>> Jobs;
    bool Quit = false;
    // The work run when no job waits (GiveWhenIdle), the number of the call that gave
    // it, and its statement while it runs.
    THistoryAsideWork IdleWork;
    TIdleDone IdleDone;
    quint64 IdleGiven = 0;
    std::shared_ptr<THistoryStatement> IdleStatement;
};

THistorySession::THistorySession(const TDBConnectionFactory &factory) : FShared(std::make_shared<TShared>())
{
    FShared->Factory = factory;
    FShared->Settings = ConnectionSettings(factory);
    FThread = QThread::create([shared = FShared] { Loop(*shared); });
    FThread->start();
}

THistorySession::~THistorySession()
{
    std::shared_ptr<THistoryStatement> idle;
    {
        QMutexLocker lock(&FShared->Lock);
        FShared->Quit = true;
        FShared->Wake.wakeAll();
        idle = FShared->IdleStatement;
    }
    // A work run while the session was idle is not waited for: it is stopped.
    if (idle)
        HistoryStopStatement(FShared->Factory, idle);
    if (QThread::currentThread() == FThread || TWindowWait::Closing(nullptr)) {
        // The last holder let go within the session's own work, or the console
        // ends (the session may still be opening its connection to a server that
        // does not answer): the thread ends after its work, and goes once it has.
        QObject::connect(FThread, &QThread::finished, FThread, &QObject::deleteLater);
        return;
    }
    FThread->wait();
    delete FThread;
}

bool THistorySession::OnSessionThread() const
{
    return QThread::currentThread() == FThread;
}

void THistorySession::Give(std::function<void()> job)
{
    std::shared_ptr<THistoryStatement> idle;
    {
        QMutexLocker lock(&FShared->Lock);
        FShared->Jobs << std::move(job);
        FShared->Wake.wakeAll();
        idle = FShared->IdleStatement;
    }
    // The work run while the session was idle gives way, and begins again after.
    if (idle)
        HistoryStopStatement(FShared->Factory, idle);
}

void THistorySession::GiveWhenIdle(THistoryAsideWork work, TIdleDone done)
{
    std::shared_ptr<THistoryStatement> idle;
    {
        QMutexLocker lock(&FShared->Lock);
        FShared->IdleWork = std::move(work);
        FShared->IdleDone = std::move(done);
        ++FShared->IdleGiven;
        FShared->Wake.wakeAll();
        idle = FShared->IdleStatement;
    }
    // The work it takes the place of is not needed any more.
    if (idle)
        HistoryStopStatement(FShared->Factory, idle);
}

void THistorySession::RunIdle(TShared &shared)
{
    THistoryAsideWork work;
    TIdleDone done;
    quint64 given = 0;
    const auto statement = std::make_shared<THistoryStatement>();
    {
        QMutexLocker lock(&shared.Lock);
        work = shared.IdleWork;
        done = shared.IdleDone;
        given = shared.IdleGiven;
        shared.IdleStatement = statement;
    }
    // Only MariaDB's statements can be stopped by their session's id: elsewhere the
    // work runs to its end.
    const bool stoppable = shared.Factory.Params().Driver.contains(QLatin1String("MYSQL"))
        || shared.Factory.Params().Driver.contains(QLatin1String("MARIADB"));
    QSqlError e;
    const bool ok = RunOnWorkerConnection(
        shared.Factory, shared.Settings,
        [&](QSqlDatabase &db, QSqlError *error) {
            if (stoppable) {
                QSqlQuery q(db);
                if (!HistoryExec(q, QStringLiteral("SELECT CONNECTION_ID()"), {}, error) || !q.next())
                    return false;
                if (!statement->Begin(q.value(0).toLongLong())) {
                    *error = QSqlError(QStringLiteral("given way"), QString(), QSqlError::StatementError);
                    return false;
                }
            }
            const bool read = work(db, error);
            statement->End();
            return read;
        },
        &e, &shared.Snapshot);
    bool again = false;
    {
        QMutexLocker lock(&shared.Lock);
        shared.IdleStatement.reset();
        if (given != shared.IdleGiven)
            return; // a later call took its place (it runs next)
        again = !ok && statement->Stopped() && shared.Snapshot.load() == int(TSnapshot::Held) && !shared.Quit;
        if (!again) {
            shared.IdleWork = nullptr;
            shared.IdleDone = nullptr;
        }
    }
    if (!again && done)
        done(ok, e);
}

const TDBConnectionFactory &THistorySession::Factory() const
{
    return FShared->Factory;
}

const QString &THistorySession::Settings() const
{
    return FShared->Settings;
}

void THistorySession::Loop(TShared &shared)
{
    for (;;) {
        std::function<void()> job;
        {
            QMutexLocker lock(&shared.Lock);
            while (shared.Jobs.isEmpty() && !shared.IdleWork && !shared.Quit)
                shared.Wake.wait(&shared.Lock);
            if (shared.Quit && shared.Jobs.isEmpty())
                break;
            if (!shared.Jobs.isEmpty())
                job = shared.Jobs.takeFirst();
        }
        job ? job() : RunIdle(shared);
    }
    // The session's temporary tables go with its connection.
    HistoryDropKeptStatements();
    TDBConnectionFactory::Close(TDBConnectionFactory::ThreadConnectionName(QStringLiteral("HistoryAside")));
}

std::shared_ptr<THistorySession> HistoryOpenSession(const TDBConnectionFactory &factory)
{
    return std::make_shared<THistorySession>(factory);
}

bool THistorySession::Run(const THistoryAsideWork &work, QSqlError *error, bool events, bool withInput)
{
    THistorySession &session = *this;
    QSqlError failure;
    if (session.OnSessionThread()) {
        const bool ok
            = RunOnWorkerConnection(session.Factory(), session.Settings(), work, &failure, &FShared->Snapshot);
        if (!ok && error)
            *error = failure;
        return ok;
    }
    struct TOutcome
    {
        QMutex Lock;
        QWaitCondition Finished;
        bool Done = false;
        bool Ok = false;
        QSqlError Failure;
        QEventLoop *Waiting = nullptr;
    };
    const auto outcome = std::make_shared<TOutcome>();
    const auto waited = std::make_shared<TWaited>();
    QEventLoop loop;
    if (events)
        outcome->Waiting = &loop;
    // The work is the caller's, which waits for it here (or gives it up before it
    // begins, when the console ends).
    session.Give([shared = FShared, work = GuardedWork(waited, &work), outcome] {
        QSqlError f;
        const bool ok = RunOnWorkerConnection(shared->Factory, shared->Settings, work, &f, &shared->Snapshot);
        QMutexLocker lock(&outcome->Lock);
        outcome->Ok = ok;
        outcome->Failure = f;
        outcome->Done = true;
        outcome->Finished.wakeAll();
        if (outcome->Waiting)
            QMetaObject::invokeMethod(outcome->Waiting, "quit", Qt::QueuedConnection);
    });
    bool ending = false;
    {
        QMutexLocker lock(&outcome->Lock);
        while (!outcome->Done && !ending) {
            if (!events) {
                outcome->Finished.wait(&outcome->Lock);
                continue;
            }
            lock.unlock();
            // The console ending returns its loops at once: its statement is cut,
            // the work given up when it has not begun (the session may still open
            // its connection), else waited for until it ends with its statement.
            ending = !TWindowWait::Exec(loop, withInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
            if (ending)
                GiveUpWorks(*waited);
            lock.relock();
        }
        outcome->Waiting = nullptr;
        if (!outcome->Done) {
            if (error)
                *error = ConsoleEndsError();
            return false;
        }
    }
    if (!outcome->Ok && error)
        *error = outcome->Failure;
    return outcome->Ok;
}

THistorySession::TSnapshot THistorySession::Snapshot() const
{
    return TSnapshot(FShared->Snapshot.load());
}

QDateTime THistorySession::SnapshotTaken() const
{
    QMutexLocker lock(&FShared->TakenLock);
    return FShared->Taken;
}

void THistorySession::EndSnapshot()
{
    if (FShared->Snapshot.exchange(int(TSnapshot::Ended)) != int(TSnapshot::Held))
        return;
    // Its transaction ends on the session, after the work under way.
    Give([] {
        QSqlDatabase db
            = QSqlDatabase::database(TDBConnectionFactory::ThreadConnectionName(QStringLiteral("HistoryAside")), false);
        if (db.isOpen())
            QSqlQuery(db).exec(SnapshotEndSql(dtMariaDB));
    });
}

bool HistoryBeginSnapshot(const std::shared_ptr<THistorySession> &session, QSqlDatabase &db, int type, QSqlError *error)
{
    QSqlQuery q(db);
    for (const QString &sql : SnapshotBeginSql(TDBType(type)))
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError();
            return false;
        }
    {
        QMutexLocker lock(&session->FShared->TakenLock);
        session->FShared->Taken = QDateTime::currentDateTime();
    }
    session->FShared->Snapshot.store(int(THistorySession::TSnapshot::Held));
    return true;
}

QSqlError HistorySnapshotEndedError(const QString &why)
{
    return QSqlError(QStringLiteral("the snapshot of the search ended"), why, QSqlError::StatementError,
                     QStringLiteral("HIST_SNAPSHOT"));
}

bool HistorySnapshotEnded(const QSqlError &error)
{
    return error.nativeErrorCode() == QLatin1String("HIST_SNAPSHOT");
}

bool HistoryRunInSession(const std::shared_ptr<THistorySession> &session, const THistoryAsideWork &work,
                         QSqlError *error, bool withInput)
{
    if (!session) {
        if (error)
            *error = QSqlError(QStringLiteral("no session"), QString(), QSqlError::ConnectionError);
        return false;
    }
    return session->Run(work, error, true, withInput);
}
