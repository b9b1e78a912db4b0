#include "core/db/LookupAside.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <vector>

#include "core/db/untDM.h"
#include "core/grid/GridModel.h"
#include "core/progress/WindowWait.h"
#include "core/progress/WorkerJob.h"
#include "foundation/DbConnection.h"

namespace {

// Waited out: the server took the question (or the connection) and never answered.
bool WaitedOut(const QElapsedTimer &waited, int seconds)
{
    return waited.elapsed() >= seconds * 1000 - 200;
}

// Runs `work` on the worker of `pool` while this thread's event loop turns, the
// operator's input held back as during an exchange; returns when it has ended.
void RunOnPool(const QString &pool, const std::function<void()> &work)
{
    QEventLoop loop;
    QSemaphore ended;
    std::atomic<bool> finished{false};
    KeptWorkerPool(pool, 1)->start([&] {
        work();
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        ended.release(); // the last touch of this frame by the worker
    });
    // A console that quits waits for the work's end below.
    while (!finished)
        if (!TWindowWait::Exec(loop, QEventLoop::ExcludeUserInputEvents))
            break;
    ended.acquire();
}

// How long a quick ask waits for the server's greeting. A server that answers greets
// a new connection at once; one that is stopped refuses it, one that is silent
// (paused, its host gone) leaves it unanswered. Short enough that the commands of
// one outage, each asking once, cost together less than a second besides the wait
// of the read that found no server.
constexpr int kGreetingWaitMs = 100;

// A quick ask, on the worker, whether the server greets a new connection again
// (MariaDB speaks first; a server of another kind is not asked: false).
bool ServerGreetsAside(const TDBInfo &info)
{
    const TDBConnectionParams p = TDBConnectionFactory::Params(info, 1);
    if (info.DBType != dtMariaDB || p.HostName.isEmpty() || p.Port <= 0)
        return false;
    bool greeted = false;
    RunOnPool(QStringLiteral("LookupAside"), [&] {
        QTcpSocket socket;
        socket.connectToHost(p.HostName, quint16(p.Port));
        QElapsedTimer waited;
        waited.start();
        greeted = socket.waitForConnected(kGreetingWaitMs)
            && socket.waitForReadyRead(qMax(1, kGreetingWaitMs - int(waited.elapsed())));
        socket.abort();
    });
    return greeted;
}

} // namespace

TAsideOutcome RunOnKeptConnection(const TDBConnectionFactory &factory, const QString &prefix, int connectSeconds,
                                  const TAsideRead &read)
{
    TAsideOutcome out;
    TKeptConnection &con = ThreadKeptConnection();
    con.Follow(factory, prefix);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QElapsedTimer waited;
        waited.start();
        QString why;
        QSqlDatabase db = factory.Ensure(con.Name, &why);
        if (!db.isOpen()) {
            out.Error = QSqlError(why, why, QSqlError::ConnectionError);
            out.Silent = WaitedOut(waited, connectSeconds);
            out.NoServer = true;
            return out;
        }
        waited.restart();
        QSqlError e;
        if (read(db, &e)) {
            out.Ok = true;
            out.Error = QSqlError();
            return out;
        }
        out.Error = e.isValid() ? e : NotOpenError();
        if (!IsConnectionLost(out.Error, true))
            return out;
        out.Dropped = out.Error;
        db.close(); // opened again for the next attempt or the next read
        if (WaitedOut(waited, factory.StatementTimeoutSeconds())) {
            out.Silent = true;
            out.NoServer = true;
            return out;
        }
    }
    return out;
}

TAsideOutcome RunAside(const QString &pool, const TDBConnectionFactory &factory, int connectSeconds,
                       const TAsideRead &work)
{
    TAsideOutcome out;
    // The window paints and its timers run meanwhile; the operator's input waits.
    RunOnPool(pool, [&] { out = RunOnKeptConnection(factory, pool, connectSeconds, work); });
    return out;
}

bool ReadAside(const TAsideRead &read, QSqlError *error)
{
    if (!DM) {
        if (error)
            *error = NotOpenError();
        return false;
    }
    // An earlier read of this outage found no server: this one fails at once, unless
    // the server greets a quick ask again (the outage is over: the read goes on, its
    // connection opened again first).
    // A quick ask the server did not greet stands for the reads of the moment after
    // it (as a connection attempt of the data module does): an action's other reads,
    // and the actions the operator repeats at once, fail without asking again.
    static QElapsedTimer notGreeted;
    if (DM->NoServer()) {
        const bool askedJustNow = notGreeted.isValid() && notGreeted.elapsed() < TDM::AttemptPauseMs;
        if (askedJustNow || !ServerGreetsAside(DM->DBInfo())) {
            if (!askedJustNow)
                notGreeted.start();
            if (error)
                *error = DM->NoServerError();
            return false;
        }
        DM->ServerAnswered();
    }
    // A connection attempt waits no longer than a statement would.
    const int connectSeconds = qBound(1, DM->G_DB_CONNECTION_TIMEOUT / 1000, kDbStatementTimeoutSeconds);
    const TDBConnectionFactory factory(DM->DBInfo(), connectSeconds);
    DM->BeginAsideWait();
    const TAsideOutcome out = RunAside(QStringLiteral("LookupAside"), factory, connectSeconds, read);
    if (!out.Ok && IsConnectionLost(out.Error)) {
        DM->WorkerFoundConnectionLost(out.Error, out.Silent);
        if (out.NoServer)
            DM->NoServerFound(out.Error);
    } else if (out.Ok && (DM->ConnectionLost() || out.Dropped.isValid())) {
        // A connection the server dropped, opened again for the read: the status says so.
        if (out.Dropped.isValid())
            DM->WorkerFoundConnectionLost(out.Dropped);
        DM->Con(); // the server answered a moment ago: the data module's connection is opened again now
    }
    DM->EndAsideWait();
    if (error)
        *error = out.Error;
    return out.Ok;
}

bool ReadModelsAside(const QList<TGridModel *> &models, const TAsideModelsRead &read, QSqlError *error)
{
    // The copies belong to no view: what the worker adds to them is seen by nothing
    // until the models take it here.
    std::vector<std::unique_ptr<TGridModel>> owned;
    QList<TGridModel *> copies;
    for (const TGridModel *m : models) {
        auto copy = std::make_unique<TGridModel>();
        copy->SetColumns(m->Columns(), false);
        copy->SetKeyValueIdx(m->KeyValueIdx());
        copy->SetStateIdx(m->StateIdx());
        copy->SetPrimaryKeyIdx(m->PrimaryKeyIdx());
        copies << copy.get();
        owned.push_back(std::move(copy));
    }
    if (!ReadAside(
            [&read, &copies](QSqlDatabase db, QSqlError *e) {
                for (TGridModel *c : copies)
                    c->Clear();
                return read(db, copies, e);
            },
            error))
        return false;
    for (int i = 0; i < models.size(); ++i)
        models.at(i)->RestoreRecords(copies.at(i)->Records());
    return true;
}
