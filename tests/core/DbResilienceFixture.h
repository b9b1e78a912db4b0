#pragma once
// What the lost-connection tests share: a MariaDB server of the test program alone,
// stopped and started again on the same port, or paused (SIGSTOP) and resumed; the
// independent reader's helpers; a killer that ends a session once it waits inside a
// statement; the three faults; a meter of the event loop's longest stall.
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QElapsedTimer>
#include <QListWidget>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <memory>

#include "TestDb.h"
#include "TestDbAdmin.h"
#include "StallMeter.h"
#include "core/grid/GridModel.h"

namespace {

// ---------------------------------------------------------------- the server

// A MariaDB server of this test alone (the fixture's script in a folder of its
// own), so that stopping it touches no other test program. Started again on the
// same port, where the console's settings point.
class TOwnServer
{
public:
    QTemporaryDir Dir;
    int Port = 0;

    TOwnServer() = default;
    TOwnServer(const TOwnServer &) = delete;
    TOwnServer &operator=(const TOwnServer &) = delete;
    // A server still running (its owner returned early, a failed setting-up) stops
    // before its data folder goes with Dir.
    ~TOwnServer()
    {
        if (QFile::exists(Dir.filePath("pid")))
            Stop();
    }

    bool Start()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (Port)
            env.insert("SC_DB_PORT", QString::number(Port));
        p.setProcessEnvironment(env);
        p.start("bash", {TestDb::sourceDir() + "/tests/fixture/mariadb.sh", "start", Dir.path()});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            qWarning("server start: %s", p.readAllStandardError().constData());
            return false;
        }
        QFile f(Dir.filePath("port"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        Port = f.readAll().trimmed().toInt();
        return Port > 0;
    }
    // The server stops answering as a hung server or a host gone without a reset
    // does: its connections stay open, nothing comes back on them. Resume() lets it
    // go on where it was.
    bool Pause() { return Signal(SIGSTOP); }
    bool Resume() { return Signal(SIGCONT); }
    bool Signal(int sig)
    {
        QFile f(Dir.filePath("pid"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const pid_t pid = pid_t(f.readAll().trimmed().toLongLong());
        if (pid <= 0 || ::kill(pid, sig) != 0)
            return false;
        // Paused once every thread of it is: a thread under way may still answer
        // a moment after the signal (however long a loaded machine takes).
        QDeadlineTimer deadline(60000);
        while (sig == SIGSTOP && !deadline.hasExpired()) {
            bool all = true;
            for (const QString &task : QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile st(QString("/proc/%1/task/%2/stat").arg(pid).arg(task));
                const QByteArray text = st.open(QIODevice::ReadOnly) ? st.readAll() : QByteArray();
                const qsizetype close = text.lastIndexOf(')');
                all = all && close > 0 && text.mid(close + 2, 1) == "T";
            }
            if (all)
                return true;
            QThread::msleep(10);
        }
        return sig != SIGSTOP;
    }
    bool Stop()
    {
        Resume(); // a paused server cannot end
        QProcess p;
        p.start("bash", {TestDb::sourceDir() + "/tests/fixture/mariadb.sh", "stop", Dir.path()});
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }
    // Where the administrator's account is let in without a password.
    QString Socket() const { return Dir.filePath("mysqld.sock"); }
    bool Run(const QByteArray &input, const QString &db = QString())
    {
        QProcess p;
        QStringList args{"--no-defaults", "--socket=" + Socket(), "-u" + TestDb::adminUser(),
                         "--default-character-set=utf8mb4"};
        if (!db.isEmpty())
            args << db;
        p.start("mariadb", args);
        p.waitForStarted(TestDb::kProgramWaitMs);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            qWarning("mariadb: %s", p.readAllStandardError().constData());
            return false;
        }
        return true;
    }
    bool RunFile(const QString &file, const QString &db)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && Run(f.readAll(), db);
    }
    // A connection of another client (the independent reader, the lock holder, the killer).
    QSqlDatabase Open(const QString &name) const
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                        : QSqlDatabase::addDatabase("QMYSQL", name);
        db.setHostName("127.0.0.1");
        db.setPort(Port);
        db.setDatabaseName(kDb);
        db.setUserName(TestDb::user());
        db.setPassword(TestDb::password());
        db.close(); // a client of its own each time: the server may have been restarted
        if (!db.open())
            qWarning("open %s: %s", qPrintable(name), qPrintable(db.lastError().text()));
        return db;
    }
};

QString RowsOf(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return "error: " + q.lastError().text();
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + ':' + q.value(1).toString();
    return rows.join(',');
}

bool Exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Kills session `id` once it waits for a row lock (held by a third client) inside a
// statement, on a thread of its own: the save runs on this one. It watches the
// server's own list of lock waits, which only the administrator may read (through the
// socket): a session that runs a statement but waits for no lock (a read, the lock's
// holder that the list of processes still shows in its statement a moment after it
// returned) is never the one killed.
class TKillWhenWaiting
{
public:
    // `statement`: a LIKE pattern of the statement it waits in; `id` -1: the session
    // that waits in it, whichever it is.
    TKillWhenWaiting(const TOwnServer &server, qint64 id, const QString &statement = QStringLiteral("%UPDATE%"))
    {
        const QString socket = server.Socket();
        FThread.reset(QThread::create([this, socket, id, statement] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "killer_thread");
                db.setConnectOptions("UNIX_SOCKET=" + socket);
                db.setHostName("localhost");
                db.setDatabaseName(kDb);
                db.setUserName(TestDb::adminUser());
                if (!db.open())
                    qWarning("killer: %s", qPrintable(db.lastError().text()));
                // the statement reaches its wait as late as a loaded machine makes it
                QDeadlineTimer deadline(60000);
                while (db.isOpen() && !deadline.hasExpired() && !FKilled) {
                    QSqlQuery q(db);
                    q.prepare("SELECT trx_mysql_thread_id FROM information_schema.INNODB_TRX WHERE trx_state ="
                              " 'LOCK WAIT' AND (trx_mysql_thread_id = :ID OR :ANY = 1) AND trx_query LIKE :STATEMENT");
                    q.bindValue(":ID", id);
                    q.bindValue(":ANY", id < 0 ? 1 : 0);
                    q.bindValue(":STATEMENT", statement);
                    if (!q.exec()) {
                        qWarning("killer: %s", qPrintable(q.lastError().text()));
                        break;
                    }
                    if (q.next()) {
                        FKilled = QSqlQuery(db).exec(QString("KILL CONNECTION %1").arg(q.value(0).toLongLong()));
                        break;
                    }
                    // The server fills its list of transactions again only for a read that
                    // comes 0.1 s or more after the one before it.
                    QThread::msleep(150);
                }
                db.close();
            }
            QSqlDatabase::removeDatabase("killer_thread");
        }));
        FThread->start();
    }
    bool Wait()
    {
        FThread->wait(90000);
        return FKilled;
    }

private:
    std::unique_ptr<QThread> FThread;
    std::atomic<bool> FKilled{false};
};

// The longest time the event loop of this thread did not turn while the meter ran:
// a timer every 10 ms notes how long ago it last fired.
class TStallMeter
{
public:
    TStallMeter()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
            FLongest = qMax(FLongest, FLast.restart());
        });
        FLast.start();
        FTimer.start();
    }
    // Including the stall under way now.
    qint64 LongestMs() const { return qMax(FLongest, FLast.elapsed()); }

private:
    QTimer FTimer;
    QElapsedTimer FLast;
    qint64 FLongest = 0;
};

enum class TFault { KilledBefore, KilledInSave, ServerRestart };

// Starts the server and fills database `db` with the schema and the demo city.
inline bool SetUpServer(TOwnServer &server, const char *db)
{
    if (!server.Dir.isValid() || !server.Start())
        return false;
    if (!server.Run(QByteArray("CREATE DATABASE ") + db + " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;"))
        return false;
    const QString dir = TestDb::sourceDir() + "/db/mariadb/";
    // The console's account gets its rights on the schema alone, as from TestDb::create.
    QFile grants(dir + "grants.sql");
    if (!grants.open(QIODevice::ReadOnly))
        return false;
    QByteArray sql = grants.readAll();
    sql.replace("'scs'@", "'" + TestDb::user().toUtf8() + "'@");
    return server.Run(sql, db) && server.RunFile(dir + "schema.sql", db) && server.RunFile(dir + "demo-city.sql", db);
}

// Fills `db` with the generator's two days of history ending on `lastDay`: cycle records
// of intersections 1 to 3, 16 and 20, traffic and detector rows.
inline bool LoadTwoDaysOfHistory(TOwnServer &server, const char *db, const QDate &lastDay)
{
    QProcess gen;
    gen.start(QStringLiteral("python3"),
              {TestDb::sourceDir() + QStringLiteral("/db/mariadb/gen-demo-history.py"), QStringLiteral("--day"),
               lastDay.toString(Qt::ISODate), QStringLiteral("--days"), QStringLiteral("2"), QStringLiteral("--events"),
               QStringLiteral("400"), QStringLiteral("--signal-lcs"), QStringLiteral("0"), QStringLiteral("--signal-set"),
               QStringLiteral("1,2,3,16,20")});
    return gen.waitForFinished(TestDb::kProgramWaitMs) && gen.exitCode() == 0
        && server.Run(gen.readAllStandardOutput(), db);
}

// The table of window kinds, each in each fault.
inline void FaultTable(const QStringList &kinds, const QList<TFault> &faults)
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("fault");
    const QMap<TFault, QString> names{{TFault::KilledBefore, "killed before"},
                                      {TFault::KilledInSave, "killed in the save"},
                                      {TFault::ServerRestart, "server restarted"}};
    for (const QString &kind : kinds)
        for (TFault f : faults)
            QTest::newRow(qPrintable(kind + ", " + names.value(f))) << kind << int(f);
}

// ---------------------------------------------------------------- what a window shows

// Every row of a grid model, its cells' texts joined by "|".
inline QStringList ModelRows(const TGridModel *m)
{
    QStringList rows;
    for (int r = 0; r < m->RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->ColumnCount(); ++c)
            cells << m->Text(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Every row of every grid and list box a window shows.
inline QStringList WindowRows(const QWidget *w)
{
    QStringList rows;
    for (const TGridModel *m : w->findChildren<TGridModel *>())
        rows << ModelRows(m) << QStringLiteral("--");
    for (const QListWidget *l : w->findChildren<QListWidget *>())
        for (int i = 0; i < l->count(); ++i)
            rows << l->item(i)->text();
    return rows;
}

} // namespace
