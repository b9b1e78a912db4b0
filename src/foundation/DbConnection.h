#pragma once
// Database connections of every thread: error classes, the connection factory that
// worker threads open their own connections with, the worker-thread error filter,
// the database settings of the INI file and the schema check's SQL text.
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <QSqlError>
#include <QString>

#include "foundation/TypeUnit.h"

class TIniFile;


// ---------------------------------------------------------------------------
// Database errors
// ---------------------------------------------------------------------------

// Connection-class errors (lost or refused connection, server gone, I/O failure) are
// the only ones that the error filters drop. Constraint violations, syntax errors and
// every other error always reach the caller.
enum class TDbErrorClass { NoError, Connection, Other };
// workerThread: the rules of worker-thread connections (code 2139 not counted).
TDbErrorClass ClassifyDbError(const QSqlError &error, bool workerThread = false);
// Whether an error means that the connection is gone (the server went away, the
// session was killed, the connection was found closed).
inline bool IsConnectionLost(const QSqlError &error, bool workerThread = false)
{
    return ClassifyDbError(error, workerThread) == TDbErrorClass::Connection;
}
// Whether an error is a key that is stored already (MariaDB's duplicate entry,
// Oracle's unique constraint).
bool IsDuplicateKey(const QSqlError &error);
// The error of a statement that failed. Qt leaves no error behind when a query
// is prepared or run on a connection that is not open ("database not open" is
// only logged); that case becomes a connection error of its own, so that it is
// never taken for an empty result.
QSqlError StatementError(const QSqlQuery &query);
QSqlError NotOpenError();

// Where a lost connection is reported, on any thread. The owner of a connection
// (the data module for the user-interface thread's) installs a handler for its
// name; a connection without one is simply closed, so that it is opened again
// before its next statement. The handler runs on the thread that found the loss.
using TConnectionLostHandler = std::function<void(QSqlDatabase &db, const QSqlError &error)>;
void SetConnectionLostHandler(const QString &connectionName, TConnectionLostHandler handler);
// Reports the error of a statement on `db`: a connection-class error goes to the
// connection's handler (or closes it). True when it was such an error.
bool NoteConnectionError(QSqlDatabase db, const QSqlError &error, bool workerThread = false);

// ---------------------------------------------------------------------------
// Connections
// ---------------------------------------------------------------------------

// How long one statement may wait for the server: a server that stops answering
// (a hung server, a host gone without a reset) makes the statement fail as a lost
// connection after this many seconds, reading or writing, on every connection of
// every thread. Statements that take long by their nature (a count over a history,
// an ordered copy, a report over a month, a long save on a worker) run on
// connections made ForLongStatements, which wait much longer and are watched
// instead (TLongStatementWatch).
constexpr int kDbStatementTimeoutSeconds = 5;
constexpr int kDbLongStatementTimeoutSeconds = 3600;
// TCP keep-alive of every connection: probes after this many idle seconds, this far
// apart, this many unanswered before the connection counts as gone (a host that
// went away is found in about 11 s even while a long statement waits).
constexpr int kDbKeepAliveIdleSeconds = 5;
constexpr int kDbKeepAliveIntervalSeconds = 2;
constexpr int kDbKeepAliveProbes = 3;

// How one connection is set up for a database type (driver, host, options...).
struct TDBConnectionParams
{
    QString Driver;        // QMYSQL, QODBC or QOCI
    QString HostName;
    int Port = -1;
    QString DatabaseName;  // database, ODBC connection text or Oracle connect descriptor
    QString UserName;
    QString Password;
    QString ConnectOptions;
};

// Builds connections from the database settings. A copy can be handed to a worker
// thread, which opens its own connection with it (a QSqlDatabase belongs to the
// thread that opened it). The connection time-out is given to the driver in seconds.
class TDBConnectionFactory
{
public:
    TDBConnectionFactory() = default;
    TDBConnectionFactory(const TDBInfo &db, int timeoutSeconds);

    TDBType DBType() const { return FDB.DBType; }
    const TDBInfo &DBInfo() const { return FDB; }
    int TimeoutSecondsForTest() const { return FTimeout; } // the connections' own time-out
    // How long one statement of these connections may wait for the server.
    int StatementTimeoutSeconds() const { return FStatementTimeout; }
    // The same settings for connections whose statements take long by their nature:
    // they wait up to kDbLongStatementTimeoutSeconds; run each such statement under
    // a TLongStatementWatch, which cuts it as soon as the server stops answering.
    TDBConnectionFactory ForLongStatements() const;

    // Driver parameters for a type; Oracle uses QOCI where that driver is installed,
    // ODBC otherwise.
    static TDBConnectionParams Params(const TDBInfo &db, int timeoutSeconds,
                                      int statementTimeoutSeconds = kDbStatementTimeoutSeconds);
    TDBConnectionParams Params() const { return Params(FDB, FTimeout, FStatementTimeout); }

    // Adds (or reuses) connection `name` set up from the settings and opens it in the
    // calling thread. The returned database is closed when opening failed; the
    // reason is in *error.
    QSqlDatabase Open(const QString &name, QString *error = nullptr) const;
    // Connection `name` open in the calling thread: an existing open one as it is,
    // else opened (again) from the settings. A connection found closed is reopened
    // before the next statement, so a database that comes back is used again.
    QSqlDatabase Ensure(const QString &name, QString *error = nullptr) const;
    // Runs statements that only read on connection `name`: the connection is
    // reopened first when it is closed, and when the work fails because the
    // connection was lost (the database was restarted meanwhile) it is closed,
    // reopened and the work runs once more. The work returns false with the
    // statement's error. False with the reason when it still fails.
    using TReadWork = std::function<bool(QSqlDatabase &db, QSqlError *error)>;
    bool RunReading(const QString &name, const TReadWork &work, QString *error = nullptr) const;
    // Closes and removes connection `name`.
    static void Close(const QString &name);
    // A connection name unique to the calling thread: prefix + "_" + thread id.
    static QString ThreadConnectionName(const QString &prefix);

private:
    TDBInfo FDB;
    int FTimeout = 3;
    int FStatementTimeout = kDbStatementTimeoutSeconds;
};

// Sets the keep-alive of an open connection's socket (a MariaDB connection over
// TCP; others are left as they are). Open() does it for every connection it opens.
// True when the socket was tuned.
bool TuneConnectionSocket(const QSqlDatabase &db);

// Runs `sql` (a statement that gives rows) on an open MariaDB connection through
// the client library itself, each row's fields handed to `row` as their bytes (a
// null field as a null pointer) as they come, without the driver's conversion of
// every value: for reads of hundreds of thousands of rows of numbers. It runs in
// the connection's session (its transaction). `row` returning false stops the
// read (the rest is let go of) and the call returns false with no error. False
// with no error for a connection of another database (the caller reads through
// QSqlQuery then); false with *error when the statement fails.
using TRawRow = std::function<bool(const char *const *fields, const unsigned long *lengths)>;
bool ForEachRawRow(const QSqlDatabase &db, const QByteArray &sql, const TRawRow &row, QString *error);

// Watches the server while a long statement runs on `db` (a connection made
// ForLongStatements, of the calling thread): another connection of the watch's own
// asks the server every second whether it answers; when the server leaves a question
// unanswered for the statement time-out of `factory`, the watched connection is
// cut, and its statement ends at once as a lost connection. Without a socket to cut
// (another database type) it does nothing.
//     TLongStatementWatch watch(factory, db);
//     q.exec(...);                 // a count over months of history
//     if (watch.Cut()) ...         // the server stopped answering
class TLongStatementWatch
{
public:
    // What the console's end does to the statement: a read that nobody waits for
    // once the console ends is cut then (CutReadsAtQuit); any other statement (a
    // save) runs to its end, cut only when the server stops answering.
    enum TAtQuit { RunsOn, CutAtQuit };
    TLongStatementWatch(const TDBConnectionFactory &factory, const QSqlDatabase &db, TAtQuit atQuit = RunsOn);
    ~TLongStatementWatch();
    TLongStatementWatch(const TLongStatementWatch &) = delete;
    TLongStatementWatch &operator=(const TLongStatementWatch &) = delete;
    // Whether the watch cut the connection.
    bool Cut() const;
    // The console ends: every watched read under way (CutAtQuit) is cut now (it
    // ends as a lost connection), and its watch ends at once, its question to the
    // server cut as well, so that nothing waits for a server that does not answer.
    // The other watched statements run on.
    static void CutReadsAtQuit();

private:
    struct TState;
    std::shared_ptr<TState> FState;
};

// A worker thread's own connection for the lifetime of the object; removed at the end.
// Its name is prefix + "_" + thread id + "_" + a serial number.
//     TThreadConnection con(factory, "TNodeLayerThread");
//     if (!con.isOpen()) { ... con.error() ... }
//     QSqlQuery q(con.db());
class TThreadConnection
{
public:
    TThreadConnection(const TDBConnectionFactory &factory, const QString &prefix);
    ~TThreadConnection();
    TThreadConnection(const TThreadConnection &) = delete;
    TThreadConnection &operator=(const TThreadConnection &) = delete;
    QSqlDatabase db() const;
    bool isOpen() const;
    // The connection, reopened when it was found closed (TUniHelper closes a lost one).
    QSqlDatabase Ensure();
    // TDBConnectionFactory::RunReading on this connection.
    bool RunReading(const TDBConnectionFactory::TReadWork &work, QString *error = nullptr);
    QString error() const { return FError; }
    QString name() const { return FName; }

private:
    TDBConnectionFactory FFactory;
    QString FName;
    QString FError;
};

// Error filter of worker-thread connections: connection-class errors are dropped
// (true = drop, nothing to show) and close the connection, which is reopened before
// the next statement (TDBConnectionFactory::Ensure, TThreadConnection::Ensure).
struct TUniHelper
{
    static bool OnError(QSqlDatabase &db, const QSqlError &error);
};

// ---------------------------------------------------------------------------
// Schema check (SQL text per database type)
// ---------------------------------------------------------------------------

struct TSchemaColumn
{
    QString Table;
    QString Column;
    QString OracleType;   // also Tibero
    QString MariaDBType;
    QString FollowUp;     // statement run after adding, with its parameter (or empty)
};

namespace SchemaSql {
// Columns that the check adds when missing, in order.
const QList<TSchemaColumn> &Columns();
// Indexes the history and report statements read by, added to databases made before them.
struct TSchemaIndex
{
    QString Table;
    QString Name;
    QString Columns; // "A DESC, B": the same text for every database type
};
const QList<TSchemaIndex> &Indexes();
QString ExistIndex(TDBType type);          // binds :TABLE_NAME, :INDEX_NAME (and :SCHEMA on MariaDB)
QString AddIndex(const TSchemaIndex &index);
QString ExistTable(TDBType type);
QString ExistColumn(TDBType type);
QString LayerTable(TDBType type);      // empty for a type without DDL
// The rows of the network that a save deleted (or renumbered away), each number's
// last with the print of the row it held: what tells a console that the row it
// read was deleted and its number taken by a new row, rather than changed.
QString GoneTable(TDBType type);
// A layer of a real city runs to tens of megabytes: a layer column made narrower
// (MEDIUMBLOB holds 16 MB) is found by the first (a count, bound like ExistColumn)
// and widened by the second. Both empty where the column is a BLOB already.
QString NarrowLayerColumn(TDBType type);
QString WidenLayerColumn(TDBType type);
QString ForceTodTable(TDBType type);
QString AddColumn(TDBType type, const TSchemaColumn &column);
} // namespace SchemaSql

// The database settings of the settings file (section DBMS and the section of its
// type). *oraStyle tells whether the type takes Oracle-style SQL (Oracle, Tibero).
TDBInfo ReadDBSettings(const TIniFile &ini, bool *oraStyle = nullptr);
