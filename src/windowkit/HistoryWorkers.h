#pragma once
// The workers the history windows read on, each with a connection of its own kept
// between reads: a read given to a worker while the window keeps processing its
// events, several side by side, and a session (one connection on one thread, open
// while anything holds it) whose temporary tables its later reads see.
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <memory>

class QThread;
class TDBConnectionFactory;
using THistoryAsideWork = std::function<bool(QSqlDatabase &db, QSqlError *error)>;
// Runs `work` on a worker thread with its own connection made by `factory`, while
// the calling thread keeps processing its events (timers, painting; input only with
// `withInput`, when a modal dialog of the caller takes it): what a window waits for
// this way never freezes it. The caller is woken as soon as the work is done. The
// workers and their connections are kept between reads (a connection the server
// dropped meanwhile is opened again, and the work runs once more when it found the
// connection lost). False with the statement's error.
bool HistoryRunAside(const TDBConnectionFactory &factory, const THistoryAsideWork &work, QSqlError *error,
                     bool withInput = false);
// Gives `work` to a worker with its own connection, as HistoryRunAside does, and
// returns at once; the work tells its outcome through what it captured. `done`
// (when given) runs on the worker once it is idle again, also when its connection
// could not be opened and the work never ran: with the outcome and the error. A
// caller that waits for `done` and then starts its next work finds the same worker
// and connection. A work whose `givenUp` says so when a worker takes it (its caller
// cancelled it while it waited for one) is not run and connects nothing.
using THistoryAsideDone = std::function<void(bool ok, const QSqlError &error)>;
void HistoryStartAside(const TDBConnectionFactory &factory, const THistoryAsideWork &work,
                       const THistoryAsideDone &done = {}, const std::function<bool()> &givenUp = {});
// The workers at most, with a connection each: reads beyond them wait for the first
// worker done (a server that stops answering holds this many threads and sessions
// of the history, statistics and report windows, however far the lists scroll).
constexpr int HistoryAsideWorkers = 8;
// The works side by side, each on a worker of its own, as HistoryRunAside does;
// returns when all are done: whether each succeeded, and each one's error in *errors.
QList<bool> HistoryRunAsideAll(const TDBConnectionFactory &factory, const QList<THistoryAsideWork> &works,
                               QList<QSqlError> *errors, bool withInput = false);

// A statement a Cancel may stop: the session it runs in, while it runs (0 otherwise).
// The thread that runs it begins and ends it; an end waits for a stop under way, so
// that a stop reaches that statement or none, never the next one of its connection.
class THistoryStatement
{
public:
    // False when it was stopped before it began: it is not to run.
    bool Begin(qint64 session);
    void End();
    qint64 Session() const;
    // Whether a stop was sent to it.
    bool Stopped() const;

private:
    friend void HistoryStopStatement(const TDBConnectionFactory &factory,
                                     const std::shared_ptr<THistoryStatement> &statement);
    mutable QMutex FLock;
    qint64 FSession = 0;
    bool FStopped = false;
};
// Stops `statement` (KILL QUERY of its session) when it still runs, and returns at
// once. The stop is sent by the console's stopper, a thread with a connection of its
// own beside the workers: a Cancel never waits for a worker, also while every worker
// is held by reads on a server that does not answer.
void HistoryStopStatement(const TDBConnectionFactory &factory, const std::shared_ptr<THistoryStatement> &statement);

// A connection of its own on a thread of its own, open while anything holds it (a
// shared pointer): what it runs, it runs one after the other. The ordered copy of a
// sort is a temporary table of such a session, so the reads of the copy run there.
class THistorySession
{
public:
    explicit THistorySession(const TDBConnectionFactory &factory);
    ~THistorySession();
    THistorySession(const THistorySession &) = delete;
    THistorySession &operator=(const THistorySession &) = delete;
    bool OnSessionThread() const;
    // Gives `job` to the session; it runs after those given before.
    void Give(std::function<void()> job);
    const TDBConnectionFactory &Factory() const;
    const QString &Settings() const;
    // Runs `work` on the session and waits: processing this thread's events with
    // `events` (input too with `withInput`), else only waiting (a block of the copy
    // is a read of a hundred rows by their running number). Run from the session's
    // own work, it runs at once.
    bool Run(const THistoryAsideWork &work, QSqlError *error, bool events, bool withInput);
    // Gives `work` to the session to run when nothing else waits for it: a work given
    // while it runs stops its statement (KILL QUERY) and runs first, and `work` then
    // begins again, as long as the snapshot is held. `done` is told its outcome on the
    // session's thread (not at all when a later call took its place). A long read that
    // is not the operator's (the snapshot's digest) so never delays a block.
    using TIdleDone = std::function<void(bool ok, const QSqlError &error)>;
    void GiveWhenIdle(THistoryAsideWork work, TIdleDone done);

    // The search's snapshot (HistoryBeginSnapshot run on this session's connection):
    // every read the session runs afterwards sees the database as it stood then. The
    // session never opens its connection again for it: once the connection is lost
    // (the server ended the session, a restart) or EndSnapshot ended it, each work
    // fails at once with HistorySnapshotEndedError and nothing reads the database of
    // a later moment in its place.
    enum class TSnapshot { None, Held, Ended };
    TSnapshot Snapshot() const;
    // When the snapshot began (invalid: none).
    QDateTime SnapshotTaken() const;
    // Ends the snapshot (its transaction is ended on the session after the work
    // under way).
    void EndSnapshot();

private:
    friend bool HistoryBeginSnapshot(const std::shared_ptr<THistorySession> &session, QSqlDatabase &db, int type,
                                     QSqlError *error);
    struct TShared;
    static void Loop(TShared &shared);
    static void RunIdle(TShared &shared);

    std::shared_ptr<TShared> FShared;
    QThread *FThread = nullptr;
};
std::shared_ptr<THistorySession> HistoryOpenSession(const TDBConnectionFactory &factory);
// Runs `work` on the session's connection; the calling thread keeps processing its
// events meanwhile (input only with `withInput`), as HistoryRunAside does. Run from
// the session's own work, it runs at once. False with the statement's error.
// Begins the snapshot of `session` on `db`, its own connection (run from the
// session's work), with the statements of the dialect `type` (SnapshotBeginSql).
bool HistoryBeginSnapshot(const std::shared_ptr<THistorySession> &session, QSqlDatabase &db, int type,
                          QSqlError *error);
// The error of a read on a session whose snapshot has ended, and whether an error is it.
QSqlError HistorySnapshotEndedError(const QString &why = QString());
bool HistorySnapshotEnded(const QSqlError &error);
bool HistoryRunInSession(const std::shared_ptr<THistorySession> &session, const THistoryAsideWork &work,
                         QSqlError *error, bool withInput = false);
