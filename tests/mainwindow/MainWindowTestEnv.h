#pragma once
// Shared set-up of the main-window tests: a program folder with a settings file for a
// test database and the language file (TestConsoleFolder.h), statements, and small waits.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "TestDbAdmin.h"
#include "TestConsoleFolder.h"
#include "core/db/untDM.h"

namespace MainTest {

using TestConsole::LoadLanguage;
using TestConsole::Scalar;

// A program folder for database `db` (on the server at `port`, the fixture's when 0)
// whose settings also hold the map bounds of the demo city, then `extra` lines.
struct ConsoleFolder : TestConsole::Folder
{
    explicit ConsoleFolder(const QString &db, const QString &extra = QString(), int port = 0)
        : TestConsole::Folder(db, TestConsole::DemoCityBounds() + extra, port)
    {
    }
};

inline bool Exec(QSqlDatabase db, const QString &sql)
{
    // A set-up beyond the console's rights runs as the administrative account.
    return TestDb::exec(db, sql);
}

// The data module on the program folder `dir`, installed as DM: short time-outs
// (read 400 ms, connection 500 ms) and the operator "admin" with role 1. Null
// (warned, DM cleared) when it does not start.
inline std::unique_ptr<TDM> OpenAdminDataModule(const QString &dir)
{
    auto dm = std::make_unique<TDM>(dir, "signal-console");
    DM = dm.get();
    if (!dm->DataModuleCreate()) {
        qWarning("the data module on %s does not start", qPrintable(dir));
        DM = nullptr;
        return nullptr;
    }
    dm->G_READ_TIMEOUT = 400;
    dm->G_CONNECTION_TIMEOUT = 500;
    dm->G_APP_USER.ID = "admin";
    dm->G_APP_USER.Role = 1;
    return dm;
}

// The intersections that have an entry in a marker script ([number, "#colour", ...]).
inline QList<int> MarkersIn(const QString &script)
{
    QList<int> out;
    static const QRegularExpression entry(QStringLiteral("\\[(\\d+),\"#"));
    for (auto it = entry.globalMatch(script); it.hasNext();)
        out << it.next().captured(1).toInt();
    return out;
}

// Serves events until `done` or the time-out; true when done.
inline bool WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

// A settings file of the off-screen platform with one screen of width x height
// pixels at 96 dots per inch (windows get frame margins, as under a window manager);
// for QT_QPA_PLATFORM=offscreen:configfile=<path>, set before the application exists.
inline QByteArray ScreenConfigFile(int width, int height)
{
    const QString path = QDir::temp().filePath(
        QStringLiteral("offscreen-%1x%2-%3.json").arg(width).arg(height).arg(QCoreApplication::applicationPid()));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QStringLiteral("{ \"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": true, "
                               "\"screens\": [ { \"name\": \"OperatorScreen\", \"x\": 0, \"y\": 0, "
                               "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, "
                               "\"dpr\": 1 } ] }\n")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
    return path.toLocal8Bit();
}

} // namespace MainTest
