/*
 * Wraps Qt SQL connections to MariaDB, Tibero and Oracle. It sorts driver errors into lost
 * connection, duplicate key and missing right, builds connection parameters from TDBInfo, opens
 * named connections, reads MariaDB rows straight through the client library and sets keep-alive
 * options on the socket. Params feeds Open, which Ensure and RunReading call; RunReading tries a
 * second time only after an error ClassifyDbError calls Connection. TLongStatementWatch shares a
 * TWatchState with a pooled thread that asks "SELECT 1" each second on its own connection and
 * shuts the watched socket when a question goes unanswered; CutReadsAtQuit cuts every registered
 * watch at once. SchemaSql builds upgrade statements per database type, and ReadDBSettings fills a
 * TDBInfo from the ini file.
 */
#include "foundation/DbConnection.h"
#include "foundation/ClientError.h"
#include "foundation/DbRights.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <fcntl.h>
#include <mysql.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "foundation/IniFile.h"

// ===========================================================================
// Database errors
// ===========================================================================

namespace {

// The native error number of an error (leading digits of the driver's code; Oracle
// codes may come as "ORA-03113").
int nativeNumber(const QSqlError &e)
{
    // Trimmed so padding does not hide the digits; the "ORA-" prefix is dropped, so "ORA-03113"
    // gives 3113 and "ORA-00001" gives 1.
    QString code = e.nativeErrorCode().trimmed();
    if (code.startsWith(QLatin1String("ORA-"), Qt::CaseInsensitive))
        code = code.mid(4);
    // Only the leading run of digits is parsed, so text after the number is ignored; an empty code
    // or one without leading digits gives 0, which ClassifyDbError treats as having no native
    // number.
    int end = 0;
    while (end < code.size() && code.at(end).isDigit())
        ++end;
    bool ok = false;
    const int n = code.left(end).toInt(&ok);
    return ok ? n : 0;
}

// The driver's "Generic I/O error." message, with its padding, in either text, or trimmed in the
// database text; it carries no native number, so it is matched by text before the number is looked
// at.
bool isGenericIoError(const QSqlError &e)
{
    return e.databaseText() == QLatin1String(" Generic I/O error.   ")
        || e.driverText() == QLatin1String(" Generic I/O error.   ")
        || e.databaseText().trimmed() == QLatin1String("Generic I/O error.");
}

} // namespace

// The checks run in order: no error, the generic I/O text, native numbers, and last a
// ConnectionError with no number. NotOpenError, for example, has an empty native code, so n is 0
// and its ConnectionError type makes it Connection.
TDbErrorClass ClassifyDbError(const QSqlError &error, bool workerThread)
{
    if (error.type() == QSqlError::NoError)
        return TDbErrorClass::NoError;
    if (isGenericIoError(error))
        return TDbErrorClass::Connection;
    const int n = nativeNumber(error);
    // MariaDB client codes: 2002/2003 cannot connect, 2006 server gone away, 2013 lost
    // during query, 2055 lost at reading; 2139 (main connection only); Oracle 3113/3114
    // end of communication channel / not connected. ORA-00001 (unique constraint) is
    // a constraint violation and is never filtered.
    switch (n) {
    case 2002: case 2003: case 2006: case 2013: case 2055: case 3113: case 3114:
        return TDbErrorClass::Connection;
    // The ORA check is needed because nativeNumber strips "ORA-", so an Oracle code such as
    // ORA-01053 also yields 1053.
    case 1053: case 1927: case 4031:
        // MariaDB server errors: shutdown in progress, connection killed, idle
        // session closed by the server. Not for Oracle's codes of those numbers.
        if (!error.nativeErrorCode().trimmed().startsWith(QLatin1String("ORA-"), Qt::CaseInsensitive))
            return TDbErrorClass::Connection;
        break;
    case 2139:
        return workerThread ? TDbErrorClass::Other : TDbErrorClass::Connection;
    default:
        break;
    }
    // Reached for numbers not listed above too, but only a number of 0 with the ConnectionError
    // type counts as lost here.
    if (n == 0 && error.type() == QSqlError::ConnectionError)
        return TDbErrorClass::Connection;
    return TDbErrorClass::Other;
}

// An Oracle error is a duplicate only for number 1 ("ORA-00001" parses to 1). Any other driver's
// error is one for 1062 or 1586, MariaDB's duplicate-entry codes.
bool IsDuplicateKey(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const int n = nativeNumber(error);
    if (error.nativeErrorCode().trimmed().startsWith(QLatin1String("ORA-"), Qt::CaseInsensitive))
        return n == 1;
    return n == 1062 || n == 1586;
}

// Recognises only the MariaDB access-denied numbers below; an Oracle error or any other number
// returns false and leaves *right alone. *right gets the upper-cased right named in the message,
// or `assumed` when none is found: "select command denied to user ..." gives "SELECT", while 1044
// and 1095 always give `assumed`.
bool DbRightMissing(const QSqlError &error, QString *right, const QString &assumed)
{
    if (error.type() == QSqlError::NoError
        || error.nativeErrorCode().trimmed().startsWith(QLatin1String("ORA-"), Qt::CaseInsensitive))
        return false;
    // The server's own message is preferred; when the driver gives none, the combined text is
    // searched instead.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    QString named;
    switch (nativeNumber(error)) {
    case 1142: // "<command> command denied to user ... for table ..."
    case 1143: // ... for column ...
    case 1370: { // ... for routine ...
        const qsizetype at = text.indexOf(QLatin1String(" command denied"), 0, Qt::CaseInsensitive);
        // A position of 0 means nothing precedes " command denied", so no command is named and
        // `assumed` is used.
        named = at > 0 ? text.left(at).trimmed().toUpper() : QString();
        break;
    }
    case 1227: { // "Access denied; you need (at least one of) the <right> privilege(s) ..."
        static const QRegularExpression need(QStringLiteral("the (.+) privilege"), QRegularExpression::CaseInsensitiveOption);
        // The greedy capture runs to the last " privilege" in the text, so "you need (at least one
        // of) the PROCESS privilege(s)" gives "PROCESS"; a list of several rights comes back as
        // one comma-separated name. No match gives an empty capture.
        named = need.match(text).captured(1).trimmed().toUpper();
        break;
    }
    case 1044: // "Access denied for user ... to database ...": the statement's right
    case 1095: // "You are not owner of thread ..."
        break;
    default:
        return false;
    }
    if (right)
        *right = named.isEmpty() ? assumed : named;
    return true;
}

// Has no native code, so ClassifyDbError calls it Connection through its last check.
QSqlError NotOpenError()
{
    return QSqlError(QStringLiteral("database not open"), QStringLiteral("database not open"),
                     QSqlError::ConnectionError);
}

// A query that failed without an error of its own is blamed on the connection when the driver is
// missing, closed or failed to open, so the caller sees a lost connection rather than an empty
// error.
QSqlError StatementError(const QSqlQuery &query)
{
    const QSqlError e = query.lastError();
    if (e.isValid())
        return e;
    const QSqlDriver *driver = query.driver();
    // With an open driver, the query's (invalid) error is returned unchanged.
    if (!driver || !driver->isOpen() || driver->isOpenError())
        return NotOpenError();
    return e;
}

namespace {

// Built on first use and kept for the program's life; guards the handler map.
QMutex &lostMutex()
{
    static QMutex m;
    return m;
}

// Keyed by connection name; read and written only under lostMutex.
QHash<QString, TConnectionLostHandler> &lostHandlers()
{
    static QHash<QString, TConnectionLostHandler> h;
    return h;
}

} // namespace

// An empty handler removes the entry, so that connection falls back to being closed on a lost
// connection.
void SetConnectionLostHandler(const QString &connectionName, TConnectionLostHandler handler)
{
    QMutexLocker lock(&lostMutex());
    if (handler)
        lostHandlers().insert(connectionName, std::move(handler));
    else
        lostHandlers().remove(connectionName);
}

// Returns whether the error counted as a lost connection. The handler is copied out under the lock
// and called after it is released, so a handler may itself call SetConnectionLostHandler without
// deadlock.
bool NoteConnectionError(QSqlDatabase db, const QSqlError &error, bool workerThread)
{
    if (!IsConnectionLost(error, workerThread))
        return false;
    TConnectionLostHandler handler;
    {
        QMutexLocker lock(&lostMutex());
        handler = lostHandlers().value(db.connectionName());
    }
    if (handler)
        handler(db, error);
    else
        db.close();
    return true;
}

// Uses the worker-thread rules, so 2139 is not treated as lost here.
bool TUniHelper::OnError(QSqlDatabase &db, const QSqlError &error)
{
    if (ClassifyDbError(error, true) != TDbErrorClass::Connection)
        return false;
    // A lost connection stays lost: closed here, it is opened again before the
    // next statement.
    db.close();
    return true;
}

// ===========================================================================
// Connections
// ===========================================================================

TDBConnectionFactory::TDBConnectionFactory(const TDBInfo &db, int timeoutSeconds)
    : FDB(db), FTimeout(timeoutSeconds)
{
}

// A copy that differs only in its statement time-out; the connect time-out stays as given.
TDBConnectionFactory TDBConnectionFactory::ForLongStatements() const
{
    TDBConnectionFactory f(*this);
    f.FStatementTimeout = kDbLongStatementTimeoutSeconds;
    return f;
}

// Both time-outs are raised to at least 1 second, so 0 or a negative value gives 1. Only MariaDB
// uses host, port and database name; Tibero names an ODBC data source; Oracle prefers the QOCI
// driver with a connect descriptor and otherwise uses the ODBC Oracle driver.
TDBConnectionParams TDBConnectionFactory::Params(const TDBInfo &db, int timeoutSeconds, int statementTimeoutSeconds)
{
    TDBConnectionParams p;
    const int timeout = qMax(1, timeoutSeconds);
    const int statementTimeout = qMax(1, statementTimeoutSeconds);
    p.UserName = db.UserID;
    p.Password = db.UserPW;
    switch (db.DBType) {
    case dtMariaDB:
        p.Driver = QStringLiteral("QMYSQL");
        p.HostName = db.Server;
        // An empty or non-numeric port parses to 0 and falls back to 3306 below.
        p.Port = db.Port.str().trimmed().toInt();
        if (p.Port <= 0)
            p.Port = 3306;
        p.DatabaseName = db.DBName;
        // A statement waits at most the statement time-out for each answer and for
        // each write: a server that stops answering is a lost connection then.
        p.ConnectOptions = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                                          "MYSQL_OPT_WRITE_TIMEOUT=%2")
                               .arg(timeout)
                               .arg(statementTimeout);
        break;
    case dtTibero:
        p.Driver = QStringLiteral("QODBC");
        p.DatabaseName = db.DataSource; // the ODBC data source name
        p.ConnectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2")
                               .arg(timeout)
                               .arg(statementTimeout);
        break;
    case dtOracle: {
        const QString server = db.Server, port = db.Port, name = db.SID;
        if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"))) {
            p.Driver = QStringLiteral("QOCI");
            // The statement time-out is not part of this descriptor. With a time-out of 5, host
            // db1, port 1521 and SID ORCL it reads
            // "(DESCRIPTION=(CONNECT_TIMEOUT=5)(ADDRESS=(PROTOCOL=TCP)(HOST=db1)(PORT=1521))(CONNECT_DATA=(SID=ORCL)))".
            p.DatabaseName = QStringLiteral("(DESCRIPTION=(CONNECT_TIMEOUT=%1)(ADDRESS=(PROTOCOL=TCP)"
                                            "(HOST=%2)(PORT=%3))(CONNECT_DATA=(%4=%5)))")
                                 .arg(timeout)
                                 .arg(server, port,
                                      db.IsServiceName ? QStringLiteral("SERVICE_NAME")
                                                       : QStringLiteral("SID"),
                                      name);
        } else {
            p.Driver = QStringLiteral("QODBC");
            p.DatabaseName = QStringLiteral("DRIVER={Oracle};DBQ=%1:%2/%3;")
                                 .arg(server, port, name);
            p.ConnectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2")
                                   .arg(timeout)
                                   .arg(statementTimeout);
        }
        break;
    }
    }
    return p;
}

// The port is set only when positive, so Tibero and Oracle keep the driver's default; every other
// field is set even when empty.
static void applyParams(QSqlDatabase &db, const TDBConnectionParams &p)
{
    db.setHostName(p.HostName);
    if (p.Port > 0)
        db.setPort(p.Port);
    db.setDatabaseName(p.DatabaseName);
    db.setUserName(p.UserName);
    db.setPassword(p.Password);
    db.setConnectOptions(p.ConnectOptions);
}

// Reuses a registered connection of the same name and driver; an open one is returned as is,
// without applying the current parameters. On failure the closed handle comes back and *error gets
// the driver's text.
QSqlDatabase TDBConnectionFactory::Open(const QString &name, QString *error) const
{
    const TDBConnectionParams p = Params();
    QSqlDatabase db;
    if (QSqlDatabase::contains(name)) {
        db = QSqlDatabase::database(name, false);
        if (db.driverName() != p.Driver) {
            // The local handle is released before removeDatabase, since Qt warns about and keeps a
            // connection whose handle is still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            db = QSqlDatabase::addDatabase(p.Driver, name);
        }
    } else {
        db = QSqlDatabase::addDatabase(p.Driver, name);
    }
    if (db.isOpen())
        return db;
    applyParams(db, p);
    if (db.open())
        TuneConnectionSocket(db);
    else if (error)
        *error = db.lastError().text();
    return db;
}

// The client library's handle of an open MariaDB connection, null for any other.
static MYSQL *connectionHandle(const QSqlDatabase &db)
{
    // Only the Qt MySQL driver hands a handle of type "st_mysql*"; any other driver, or a closed
    // connection, yields null.
    if (!db.isOpen() || db.driverName() != QLatin1String("QMYSQL") || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "st_mysql*") != 0)
        return nullptr;
    return *static_cast<MYSQL *const *>(handle.constData());
}

// Runs the statement on the client handle with mysql_use_result, so rows stream from the server
// one at a time instead of being buffered. Each row goes to `row` with its column lengths; a false
// return stops the read. A connection that is not MariaDB returns false without setting *error,
// and a statement without a result set (field count 0) counts as success.
bool ForEachRawRow(const QSqlDatabase &db, const QByteArray &sql, const TRawRow &row, QString *error)
{
    MYSQL *mysql = connectionHandle(db);
    if (!mysql)
        return false;
    const auto failed = [&] {
        if (error)
            *error = QString::fromUtf8(mysql_error(mysql));
        return false;
    };
    if (mysql_real_query(mysql, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        return failed();
    MYSQL_RES *res = mysql_use_result(mysql);
    if (!res)
        return mysql_field_count(mysql) == 0 ? true : failed();
    bool all = true;
    while (MYSQL_ROW r = mysql_fetch_row(res)) {
        if (!row(r, mysql_fetch_lengths(res))) {
            all = false;
            break;
        }
    }
    // (a read cut off by a lost connection ends as a failure, not as the rows so far)
    const bool broken = all && mysql_errno(mysql) != 0;
    if (broken && error)
        *error = QString::fromUtf8(mysql_error(mysql));
    mysql_free_result(res); // the rows not read are let go of
    return all && !broken;
}

// Turns the client's last error number into a QSqlError whose native code is that number, so
// nativeNumber and ClassifyDbError can read it. Gives an empty error when the number is 0 or the
// connection is not MariaDB.
QSqlError LastClientError(const QSqlDatabase &db)
{
    MYSQL *mysql = connectionHandle(db);
    const unsigned int code = mysql ? mysql_errno(mysql) : 0;
    if (code == 0)
        return QSqlError();
    const QString text = QString::fromUtf8(mysql_error(mysql));
    return QSqlError(QString(), text, QSqlError::StatementError, QString::number(code));
}

// The socket of an open MariaDB connection, -1 for any other.
static int connectionSocket(const QSqlDatabase &db)
{
    MYSQL *mysql = connectionHandle(db);
    if (!mysql)
        return -1;
    const my_socket fd = mysql_get_socket(mysql);
    // my_socket(-1) is the client's value for no socket, returned here as -1.
    return fd == my_socket(-1) ? -1 : int(fd);
}

// Returns false for a connection that is not MariaDB or when any option fails. Keep-alive probes
// start after `idle` seconds of silence and repeat every `interval`.
bool TuneConnectionSocket(const QSqlDatabase &db)
{
    const int fd = connectionSocket(db);
    if (fd < 0)
        return false;
    // Not handed to the programs the console starts.
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0)
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    const int on = 1, idle = kDbKeepAliveIdleSeconds, interval = kDbKeepAliveIntervalSeconds,
              probes = kDbKeepAliveProbes;
    // Data sent and never acknowledged counts as gone as soon as the probes would.
    const unsigned int userTimeout = unsigned(idle + interval * probes) * 1000u;
    // Each later setsockopt runs only while every earlier one succeeded.
    bool ok = ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0;
    // A local socket (the host "localhost") has no TCP options.
    ok = ok && ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0;
    ok = ok && ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0;
    ok = ok && ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0;
    ok = ok && ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout) == 0;
    return ok;
}

// ---------------------------------------------------------------------------
// A long statement watched
// ---------------------------------------------------------------------------

namespace {

// What a watch and the thread that asks for it share.
struct TWatchState
{
    // Guards Stop, Finished, Abandoned and AskSocket; Cut is atomic so that Cut() can read it
    // without this lock.
    QMutex Lock;
    // Wakes the asking loop early from its one-second wait when the watch stops or is abandoned.
    QWaitCondition Wake;
    // Signalled when the asking thread ends or the watch is abandoned; the destructor waits on it.
    QWaitCondition Done;
    bool Stop = false;
    bool Finished = false;
    std::atomic<bool> Cut{false};
    // Cut by CutReadsAtQuit: the watch ends without waiting for its question.
    bool Abandoned = false;
    // The watched connection's socket; -1 means it is not MariaDB and no watch thread was started.
    int Socket = -1;
    int AskSocket = -1; // the question's connection while it asks
};

// The watches of the reads under way (CutReadsAtQuit).
QMutex gWatchesLock;
// Holds only the watches made with CutAtQuit, guarded by gWatchesLock.
QList<std::shared_ptr<TWatchState>> gWatches;

// Cuts the watched connection (once, while its watch runs).
void CutWatched(TWatchState &state)
{
    // Both callers hold state.Lock. Once Stop is set the connection is no longer cut, and a second
    // cut is skipped.
    if (state.Stop || state.Cut)
        return;
    // The statement's read returns at once, as from a server gone.
    state.Cut = true;
    ::shutdown(state.Socket, SHUT_RDWR);
}

// The threads the watches ask on, kept between statements: every read of a history
// window's block is watched like a count over months, and a thread made for each
// would be made and ended many times a second while the operator scrolls. Ended
// before the application object goes, while the drivers are still loaded.
QThreadPool &WatchThreads()
{
    // Made once under `made`. An expiry of -1 keeps idle threads alive between statements. The
    // post routine deletes the pool when the application object is destroyed, which waits for
    // running watches; without an application object the pool is never deleted.
    static QThreadPool *pool = nullptr;
    static QMutex made;
    QMutexLocker lock(&made);
    if (!pool) {
        pool = new QThreadPool;
        pool->setExpiryTimeout(-1);
        // A watch never waits for another's thread.
        pool->setMaxThreadCount(1024);
        if (QCoreApplication::instance())
            qAddPostRoutine([] {
                QMutexLocker lock(&made);
                delete std::exchange(pool, nullptr);
            });
    }
    return *pool;
}

// Asks the server every second on a connection of the watch's own until the watch
// stops, cutting the watched connection when a question stays unanswered.
void AskWhileWatched(TWatchState &state, const TDBConnectionFactory &asking)
{
    // Pool threads are reused, so the thread-based name gets a serial to stay distinct across
    // watches.
    static QAtomicInt serial;
    const QString name = TDBConnectionFactory::ThreadConnectionName(QStringLiteral("LongStatementWatch"))
        + QLatin1Char('_') + QString::number(serial.fetchAndAddRelaxed(1));
    for (;;) {
        {
            QMutexLocker lock(&state.Lock);
            // Waits up to one second unless woken by Stop or Abandoned; both flags are read again
            // after the wait.
            if (!state.Stop && !state.Abandoned)
                state.Wake.wait(&state.Lock, 1000);
            if (state.Stop || state.Abandoned)
                break;
        }
        bool answered = false;
        {
            // Reopens the question connection when the previous round closed it after an
            // unanswered question.
            QSqlDatabase ask = asking.Ensure(name);
            if (ask.isOpen()) {
                {
                    // A read cut at the quit cuts its question as well.
                    QMutexLocker lock(&state.Lock);
                    if (state.Abandoned)
                        break;
                    // Published under the lock so that CutReadsAtQuit can shut this connection's
                    // socket while "SELECT 1" waits.
                    state.AskSocket = connectionSocket(ask);
                }
                QSqlQuery q(ask);
                // A question that fails for any reason other than a lost connection still counts
                // as answered: the server replied.
                answered = q.exec(QStringLiteral("SELECT 1"))
                    || ClassifyDbError(StatementError(q), true) != TDbErrorClass::Connection;
                {
                    QMutexLocker lock(&state.Lock);
                    state.AskSocket = -1;
                    if (state.Abandoned)
                        break;
                }
                // Closed so the next round starts on a fresh connection.
                if (!answered)
                    ask.close();
            } else {
                // A server that answers with a refusal of its own (too many
                // connections) still answers.
                answered = ClassifyDbError(ask.lastError(), true) != TDbErrorClass::Connection;
            }
        }
        // A single unanswered question cuts the watched connection and ends the loop.
        if (!answered) {
            QMutexLocker lock(&state.Lock);
            CutWatched(state);
            break;
        }
    }
    // The question connection is removed on the pool thread that made it.
    TDBConnectionFactory::Close(name);
}

} // namespace

struct TLongStatementWatch::TState : TWatchState
{ };

// Registers for CutReadsAtQuit only with CutAtQuit. The lambda holds its own shared_ptr, so the
// state outlives this object when the destructor stops waiting on an abandoned watch.
TLongStatementWatch::TLongStatementWatch(const TDBConnectionFactory &factory, const QSqlDatabase &db, TAtQuit atQuit)
    : FState(std::make_shared<TState>())
{
    FState->Socket = connectionSocket(db);
    // Not a MariaDB connection: no thread, no registration, and the destructor returns at once.
    if (FState->Socket < 0)
        return;
    if (atQuit == CutAtQuit) {
        QMutexLocker lock(&gWatchesLock);
        gWatches << FState;
    }
    // The questions wait the ordinary statement time-out, whatever the watched
    // connection waits.
    const TDBConnectionFactory asking(factory.DBInfo(), factory.TimeoutSecondsForTest());
    WatchThreads().start([state = FState, asking] {
        AskWhileWatched(*state, asking);
        QMutexLocker lock(&state->Lock);
        state->Finished = true;
        state->Done.wakeAll();
    });
}

// Unregisters first, so CutReadsAtQuit cannot reach this state afterwards, then asks the loop to
// stop and waits until the thread finishes or the watch is abandoned.
TLongStatementWatch::~TLongStatementWatch()
{
    if (FState->Socket < 0)
        return;
    {
        QMutexLocker lock(&gWatchesLock);
        gWatches.removeOne(FState);
    }
    QMutexLocker lock(&FState->Lock);
    FState->Stop = true;
    FState->Wake.wakeAll();
    // A question under way ends within the statement time-out; its connection is
    // closed before the watch is done (not waited for once the console ends).
    while (!FState->Finished && !FState->Abandoned)
        FState->Done.wait(&FState->Lock);
}

// The list is copied under gWatchesLock, and each state is then locked on its own, so the two
// locks are never held together. Each watched socket is cut, and the question socket is shut so a
// waiting "SELECT 1" returns. Both waits are woken, which ends the loop and releases the
// destructor.
void TLongStatementWatch::CutReadsAtQuit()
{
    QList<std::shared_ptr<TWatchState>> watches;
    {
        QMutexLocker lock(&gWatchesLock);
        watches = gWatches;
    }
    for (const std::shared_ptr<TWatchState> &state : std::as_const(watches)) {
        QMutexLocker lock(&state->Lock);
        CutWatched(*state);
        state->Abandoned = true;
        if (state->AskSocket >= 0)
            ::shutdown(state->AskSocket, SHUT_RDWR);
        state->Wake.wakeAll();
        state->Done.wakeAll();
    }
}

// Read from the atomic without locking; true once the watch has shut the watched socket.
bool TLongStatementWatch::Cut() const
{
    return FState->Cut;
}

// Returns a registered connection that is still open; otherwise Open reuses or replaces the
// registration and connects again.
QSqlDatabase TDBConnectionFactory::Ensure(const QString &name, QString *error) const
{
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
    }
    return Open(name, error);
}

// At most two attempts. A failure to open ends the loop with Open's error, and a non-connection
// error ends it at once. For example, a 2013 on the first try closes the connection and reopens
// it; a second 2013 ends the loop with that second error's text.
bool TDBConnectionFactory::RunReading(const QString &name, const TReadWork &work, QString *error) const
{
    QString why;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSqlDatabase db = Ensure(name, &why);
        if (!db.isOpen())
            break;
        QSqlError e;
        if (work(db, &e))
            return true;
        why = e.text();
        if (ClassifyDbError(e, true) != TDbErrorClass::Connection)
            break;
        // Lost (the server went away meanwhile): closed, and opened again for the
        // second attempt.
        db.close();
    }
    if (error)
        *error = why;
    return false;
}

// The handle lives in its own scope so that no copy exists when removeDatabase runs.
void TDBConnectionFactory::Close(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The thread id in hex follows the prefix: prefix "Read" on thread id 0x7f3a gives "Read_7f3a".
QString TDBConnectionFactory::ThreadConnectionName(const QString &prefix)
{
    return prefix + QLatin1Char('_')
        + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
}

// Construction never fails outright: an open error is kept in FError and the connection stays
// registered but closed.
TThreadConnection::TThreadConnection(const TDBConnectionFactory &factory, const QString &prefix)
    : FFactory(factory)
{
    // Unique even for two connections of one thread.
    static QAtomicInt serial;
    FName = TDBConnectionFactory::ThreadConnectionName(prefix) + QLatin1Char('_')
        + QString::number(serial.fetchAndAddRelaxed(1));
    factory.Open(FName, &FError);
}

TThreadConnection::~TThreadConnection()
{
    TDBConnectionFactory::Close(FName);
}

// Does not open: gives the registered connection as it is, or an invalid one once the name is
// removed.
QSqlDatabase TThreadConnection::db() const
{
    return QSqlDatabase::database(FName, false);
}

bool TThreadConnection::isOpen() const
{
    return QSqlDatabase::contains(FName) && db().isOpen();
}

// FError is cleared first, so it holds only this call's open error.
QSqlDatabase TThreadConnection::Ensure()
{
    FError.clear();
    return FFactory.Ensure(FName, &FError);
}

// FError keeps the last attempt's error text for later reads.
bool TThreadConnection::RunReading(const TDBConnectionFactory::TReadWork &work, QString *error)
{
    const bool ok = FFactory.RunReading(FName, work, &FError);
    if (error)
        *error = FError;
    return ok;
}

// ===========================================================================
// Schema SQL
// ===========================================================================

namespace SchemaSql {

// Each entry gives a table, a column, its Oracle type and its MariaDB type. Two SCS_M_USER columns
// also carry an UPDATE statement; the rest leave that field empty.
const QList<TSchemaColumn> &Columns()
{
    static const QList<TSchemaColumn> columns = {
        {"SCS_M_INTLC", "INT_COMMENTS", "BLOB", "BLOB", {}},
        {"SCS_M_TFDTOPERATE", "TFDT_ID", "VARCHAR2(10)", "VARCHAR(10)", {}},
        {"SCS_M_TFDTOPERATE", "TFDT_REAL_LCNO", "NUMBER(4)", "SMALLINT", {}},
        {"SCS_M_TFDTOPERATE", "TFDT_REAL_CHANNEL", "NUMBER(3)", "SMALLINT", {}},
        {"SCS_M_INTALGORITHM", "INT_DSDEGREE1", "NUMBER(3)", "SMALLINT", {}},
        {"SCS_M_INTALGORITHM", "INT_DSDEGREE2", "NUMBER(3)", "SMALLINT", {}},
        {"SCS_M_INTSPILLBACK", "INT_SPILLBACKSTARTHOUR", "NUMBER(2)", "TINYINT", {}},
        {"SCS_M_INTSPILLBACK", "INT_SPILLBACKSTARTMIN", "NUMBER(2)", "TINYINT", {}},
        {"SCS_M_INTSPILLBACK", "INT_SPILLBACKENDHOUR", "NUMBER(2)", "TINYINT", {}},
        {"SCS_M_INTSPILLBACK", "INT_SPILLBACKENDMIN", "NUMBER(2)", "TINYINT", {}},
        {"SCS_M_INTSPILLBACK", "INT_SPILLBACKACTIVE", "NUMBER(1)", "TINYINT", {}},
        {"SCS_M_INTPHASE", "LINK_ID", "VARCHAR2(10)", "VARCHAR(10)", {}},
        {"SCS_M_INTOUTPED", "INT_PEDEXT", "NUMBER(2)", "SMALLINT", {}},
        {"SCS_M_USER", "USER_UPDATE", "TIMESTAMP", "TIMESTAMP(6)",
         " UPDATE SCS_M_USER SET USER_UPDATE = :USER_UPDATE "},
        {"SCS_M_USER", "USER_CHECK", "NUMBER(2)", "TINYINT",
         " UPDATE SCS_M_USER SET USER_CHECK = :USER_CHECK "},
        {"SCS_M_USER", "BOOKMARKS", "VARCHAR2(1000)", "VARCHAR(1000)", {}},
    };
    return columns;
}

// Each entry gives a table, an index name and the column list that AddIndex puts between
// parentheses.
const QList<TSchemaIndex> &Indexes()
{
    static const QList<TSchemaIndex> indexes{
        {QStringLiteral("SCS_L_EVENT"), QStringLiteral("IX_SCS_L_EVENT_SEEK"),
         QStringLiteral("EVENT_CREDATE DESC, EVENT_KIND, EVENT_NO, EVENT_CODE, EVENT_ALL, EVENT_VALUE")},
        {QStringLiteral("SCS_L_EVENT"), QStringLiteral("IX_SCS_L_EVENT_NOSEEK"),
         QStringLiteral("EVENT_KIND, EVENT_NO, EVENT_CREDATE DESC, EVENT_CODE, EVENT_ALL, EVENT_VALUE")},
        {QStringLiteral("SCS_L_EVENT"), QStringLiteral("IX_SCS_L_EVENT_KINDSEEK"),
         QStringLiteral("EVENT_KIND, EVENT_CREDATE DESC, EVENT_NO, EVENT_CODE, EVENT_ALL, EVENT_VALUE")},
        {QStringLiteral("SCS_L_EVENT"), QStringLiteral("IX_SCS_L_EVENT_CODESEEK"),
         QStringLiteral("EVENT_KIND, EVENT_CODE, EVENT_CREDATE")},
        {QStringLiteral("SCS_L_EVENT"), QStringLiteral("IX_SCS_L_EVENT_VALUESEEK"),
         QStringLiteral("EVENT_KIND, EVENT_CODE, EVENT_VALUE, EVENT_CREDATE")},
        {QStringLiteral("SCS_L_USERCONTROL"), QStringLiteral("IX_SCS_L_USERCONTROL_SEEK"),
         QStringLiteral("CTL_CREDATE DESC, CTL_CODE, CTL_KIND, CTL_ALL, CTL_NO, USER_ID")},
        {QStringLiteral("SCS_L_USERCONTROL"), QStringLiteral("IX_SCS_L_USERCONTROL_USERSEEK"),
         QStringLiteral("USER_ID, CTL_CREDATE DESC, CTL_CODE, CTL_KIND, CTL_ALL, CTL_NO")},
        {QStringLiteral("SCS_S_EVENTDAY"), QStringLiteral("IX_SCS_S_EVENTDAY_SEEK"),
         QStringLiteral("EVENT_CREDATE DESC, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE")},
        {QStringLiteral("SCS_L_INTOPERATERST"), QStringLiteral("IX_SCS_L_INTOPERATERST_CYCLE"),
         QStringLiteral("INT_CREDATE, INT_LCNO, INT_CYCLE, INT_CNTLMODE")},
        {QStringLiteral("SCS_L_TFDT"), QStringLiteral("IX_SCS_L_TFDT_SEEK"),
         QStringLiteral("INT_LCNO, TFDT_CREDATE DESC, TFDT_NO")},
        {QStringLiteral("SCS_L_PPCINTOPERATE"), QStringLiteral("IX_SCS_L_PPCINTOPERATE_SEEK"),
         QStringLiteral("INT_CREDATE DESC, INT_PPCINT")},
        {QStringLiteral("SCS_L_PPCINTOPERATE"), QStringLiteral("IX_SCS_L_PPCINTOPERATE_NO"),
         QStringLiteral("INT_PPCINT, INT_CREDATE DESC")},
        {QStringLiteral("SCS_L_TRAJECTORY"), QStringLiteral("IX_SCS_L_TRAJECTORY_POS"),
         QStringLiteral("OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID")},
    };
    return indexes;
}

// MariaDB needs a :SCHEMA bind; every other type counts in USER_INDEXES, which holds the current
// user's indexes.
QString ExistIndex(TDBType type)
{
    if (type == dtMariaDB)
        return QStringLiteral(" SELECT COUNT(*) AS CNT FROM information_schema.STATISTICS"
                              " WHERE TABLE_SCHEMA = :SCHEMA AND TABLE_NAME = :TABLE_NAME AND INDEX_NAME = :INDEX_NAME ");
    return QStringLiteral(" SELECT COUNT(*) AS CNT FROM USER_INDEXES WHERE TABLE_NAME = :TABLE_NAME AND INDEX_NAME = :INDEX_NAME ");
}

QString AddIndex(const TSchemaIndex &index)
{
    return QStringLiteral(" CREATE INDEX ") + index.Name + QStringLiteral(" ON ") + index.Table + QStringLiteral(" (")
        + index.Columns + QStringLiteral(") ");
}

// Counts the table's columns, so a count above zero means the table exists; an unlisted type gives
// an empty statement.
QString ExistTable(TDBType type)
{
    switch (type) {
    case dtOracle:
        return QStringLiteral(" SELECT COUNT(*) AS CNT FROM user_tab_cols WHERE TABLE_NAME = :TABLE_NAME ");
    case dtTibero:
        return QStringLiteral(" SELECT COUNT(*) AS CNT FROM USER_TAB_COLUMNS WHERE TABLE_NAME = :TABLE_NAME ");
    case dtMariaDB:
        return QStringLiteral(" SELECT COUNT(*) AS CNT FROM information_schema.COLUMNS"
                              " WHERE TABLE_SCHEMA = :SCHEMA AND TABLE_NAME = :TABLE_NAME ");
    }
    return QString();
}

QString ExistColumn(TDBType type)
{
    // Works because each ExistTable statement ends in a WHERE clause that another AND can extend.
    return ExistTable(type) + QStringLiteral(" AND COLUMN_NAME = :COLUMN_NAME ");
}

QString LayerTable(TDBType type)
{
    if (type == dtMariaDB)
        return QStringLiteral(" CREATE TABLE SCS_M_LAYER ( LAYER_NAME CHAR(4) NOT NULL,"
                              " GEOJSON LONGBLOB DEFAULT NULL, PRIMARY KEY (LAYER_NAME) ) ");
    return QStringLiteral(" CREATE TABLE SCS_M_LAYER ( LAYER_NAME CHAR(4), GEOJSON BLOB,"
                          " CONSTRAINT PK_SCS_M_LAYER PRIMARY KEY(LAYER_NAME) ) ");
}

QString GoneTable(TDBType type)
{
    if (type == dtMariaDB)
        return QStringLiteral(" CREATE TABLE SCS_M_NET_GONE ( KIND CHAR(4) NOT NULL, ID VARCHAR(10) NOT NULL,"
                              " PRINT_MD5 CHAR(32) NOT NULL, PRIMARY KEY (KIND, ID) ) ENGINE=InnoDB ");
    return QStringLiteral(" CREATE TABLE SCS_M_NET_GONE ( KIND CHAR(4), ID VARCHAR2(10), PRINT_MD5 CHAR(32),"
                          " CONSTRAINT PK_SCS_M_NET_GONE PRIMARY KEY(KIND, ID) ) ");
}

// MariaDB only: with :COLUMN_NAME bound, a count above zero means the column exists with a type
// other than longblob, which WidenLayerColumn changes; other types get an empty statement.
QString NarrowLayerColumn(TDBType type)
{
    if (type != dtMariaDB)
        return QString();
    return ExistColumn(type) + QStringLiteral(" AND DATA_TYPE <> 'longblob' ");
}

QString WidenLayerColumn(TDBType type)
{
    if (type != dtMariaDB)
        return QString();
    return QStringLiteral(" ALTER TABLE SCS_M_LAYER MODIFY GEOJSON LONGBLOB DEFAULT NULL ");
}

// Thirty-one columns plus the key: lamp number, plan, seven days, four start and end times, eight
// splits for each of rings A and B, offset and flag. Ring A with i = 3 gives "INT_ASPLIT3
// SMALLINT" on MariaDB.
QString ForceTodTable(TDBType type)
{
    const bool maria = type == dtMariaDB;
    QStringList cols;
    cols << (maria ? "INT_LCNO SMALLINT NOT NULL" : "INT_LCNO NUMBER(4) NOT NULL");
    cols << (maria ? "INT_FORCEPLAN TINYINT NOT NULL" : "INT_FORCEPLAN NUMBER(2) NOT NULL");
    for (const char *d : {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"})
        cols << QStringLiteral("INT_%1 %2").arg(QLatin1String(d), maria ? "TINYINT" : "NUMBER(1)");
    for (const char *t : {"STARTHOUR", "STARTMIN", "ENDHOUR", "ENDMIN"})
        cols << QStringLiteral("INT_%1 %2").arg(QLatin1String(t), maria ? "TINYINT" : "NUMBER(2)");
    for (const char ring : {'A', 'B'})
        for (int i = 1; i <= 8; ++i)
            cols << QStringLiteral("INT_%1SPLIT%2 %3").arg(QChar(ring)).arg(i).arg(maria ? "SMALLINT" : "NUMBER(3)");
    cols << (maria ? "INT_OFFSET SMALLINT" : "INT_OFFSET NUMBER(3)");
    cols << (maria ? "INT_REGFLAG TINYINT" : "INT_REGFLAG NUMBER(1)");
    cols << (maria ? "PRIMARY KEY (INT_LCNO, INT_FORCEPLAN)"
                   : "CONSTRAINT SCS_M_INTFORCETOD_PK PRIMARY KEY (INT_LCNO, INT_FORCEPLAN)");
    return QStringLiteral(" CREATE TABLE SCS_M_INTFORCETOD ( ") + cols.join(QStringLiteral(", "))
        + QStringLiteral(" ) ");
}

// A MariaDB TIMESTAMP(6) column is added as plain NULL; every other MariaDB type gets DEFAULT
// NULL, and every Oracle-style column gets DEFAULT NULL.
QString AddColumn(TDBType type, const TSchemaColumn &c)
{
    if (type == dtMariaDB)
        return QStringLiteral(" ALTER TABLE %1 ADD COLUMN %2 %3 %4 ")
            .arg(c.Table, c.Column, c.MariaDBType,
                 c.MariaDBType == QLatin1String("TIMESTAMP(6)") ? QStringLiteral("NULL")
                                                                 : QStringLiteral("DEFAULT NULL"));
    return QStringLiteral(" ALTER TABLE %1 ADD %2 %3 DEFAULT %4 ")
        .arg(c.Table, c.Column, c.OracleType, QStringLiteral("NULL"));
}

} // namespace SchemaSql

// ===========================================================================
// Settings
// ===========================================================================

TDBInfo ReadDBSettings(const TIniFile &ini, bool *oraStyle)
{
    // DBMS_TYPE is upper-cased, so "mariadb" also matches; a missing key means ORACLE. *oraStyle
    // is true for Oracle and Tibero only.
    TDBInfo db;
    bool oraFunc = false;
    const QString type = ini.ReadString("DBMS", "DBMS_TYPE", "ORACLE").toUpper();
    if (type == QLatin1String("ORACLE")) {
        db.Server = ini.ReadString("ORACLE", "SERVER", "127.0.0.1");
        db.Port = ini.ReadString("ORACLE", "PORT", "1521");
        db.SID = ini.ReadString("ORACLE", "SID", "");
        // An empty SID switches to the service name, and IsServiceName makes Params write
        // SERVICE_NAME instead of SID.
        if (db.SID.isEmpty()) {
            db.SID = ini.ReadString("ORACLE", "SERVICE_NAME", "ITS");
            db.IsServiceName = true;
        }
        db.UserID = ini.ReadString("ORACLE", "USER_ID", "SCS");
        db.UserPW = ini.ReadString("ORACLE", "USER_PW", "QVX");
        db.DBType = dtOracle;
        oraFunc = true;
    } else if (type == QLatin1String("TIBERO")) {
        db.DataSource = ini.ReadString("TIBERO", "DataSource", "UCT");
        db.UserID = ini.ReadString("TIBERO", "USER_ID", "SCS");
        db.UserPW = ini.ReadString("TIBERO", "USER_PW", "QVX");
        db.DBType = dtTibero;
        oraFunc = true;
    } else if (type == QLatin1String("MARIADB")) {
        db.Server = ini.ReadString("MARIADB", "SERVER", "127.0.0.1");
        db.Port = ini.ReadString("MARIADB", "PORT", "3306");
        db.DBName = ini.ReadString("MARIADB", "DBNAME", "scsdb");
        db.UserID = ini.ReadString("MARIADB", "USER_ID", "scs");
        db.UserPW = ini.ReadString("MARIADB", "USER_PW", "qvx");
        db.DBType = dtMariaDB;
        oraFunc = false;
    } else {
        // Unknown type: the settings stay empty and the connection fails.
        oraFunc = false;
    }
    if (oraStyle)
        *oraStyle = oraFunc;
    return db;
}
