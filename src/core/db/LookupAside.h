#pragma once
// Reads that a command waits for (the controller type, name and firmware row of the
// intersections it goes to), run off the window's thread: a worker reads them on a
// connection of its own while the window's thread goes on serving its events, user
// input held back as during an exchange with the centre server. A database that
// does not answer then holds no window for the statement's time-out; the window
// paints, the monitoring goes on, and the command's one box comes when the read
// has failed.
//
//     QSqlError error;
//     TLookup<int> type;
//     if (!ReadAside([&](QSqlDatabase db, QSqlError *e) {
//             type = LookUpLcType(db, lcNo);
//             *e = type.Error;
//             return !type.Failed();
//         }, &error))
//         ... nothing is sent; ShowLookupFailure(window, error)
//
// The read runs on the worker: it touches no window and no connection of this
// thread, and may run twice (a connection found lost is opened again and the read
// runs once more, unless the server left it unanswered for the whole statement
// time-out). A lost connection is told to the data module, which then makes no
// attempt of its own while the server does not answer (no later statement of the
// command waits for it again). An outage is remembered: once a read found no
// server (no connection could be opened, or the server left it unanswered), every
// later read fails at once with that error, until a connection succeeds again
// (TDM::NoServer), so that N commands in an outage cost one wait. Each such read
// first asks on the worker, for a tenth of a second, whether the server greets a
// new connection again: one that does ends the outage, and the read goes on, its
// connection opened again on the worker (the server's return is not reported as a
// failure of the read while the background attempts have not seen it yet).
// User-interface thread.
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

class TDBConnectionFactory;
class TGridModel;

using TAsideRead = std::function<bool(QSqlDatabase db, QSqlError *error)>;
// Returns when the read has ended: true when it succeeded, else false with its
// error (a connection that could not be opened is a connection error).
bool ReadAside(const TAsideRead &read, QSqlError *error = nullptr);

// How a piece of work on a worker's kept connection ended.
struct TAsideOutcome
{
    bool Ok = false;
    QSqlError Error;
    bool Silent = false; // the server did not answer within its time-out
    bool NoServer = false; // no server was found: no connection, or no answer
    QSqlError Dropped; // a connection found lost at once, the work then done on a new one
};
// On the calling worker thread: `work` on the thread's kept connection of
// `factory` (named after `prefix`), once more on a new connection when the kept
// one was found lost at once.
TAsideOutcome RunOnKeptConnection(const TDBConnectionFactory &factory, const QString &prefix, int connectSeconds,
                                  const TAsideRead &work);
// The same on the worker of `pool` (one thread, kept with its connection), the
// window's event loop turning meanwhile with the operator's input held back.
// User-interface thread.
TAsideOutcome RunAside(const QString &pool, const TDBConnectionFactory &factory, int connectSeconds,
                       const TAsideRead &work);
// A window's grids filled off the window's thread (a window's first rows, a search):
// `read` fills copies of the models (their columns and keys, no rows) on the
// worker's connection; once it succeeded each model takes its copy's records in one
// step, else every model stays as it was and the read's error comes back. The read
// touches nothing but the copies and the connection. User-interface thread.
using TAsideModelsRead = std::function<bool(QSqlDatabase db, const QList<TGridModel *> &copies, QSqlError *error)>;
bool ReadModelsAside(const QList<TGridModel *> &models, const TAsideModelsRead &read, QSqlError *error = nullptr);
