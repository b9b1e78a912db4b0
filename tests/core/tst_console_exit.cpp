// The console told to quit on a server that does not answer (paused), after the
// operator typed number after number into a statistics window and cancelled each
// wait: the reads the window gave up stay queued behind those held by the server,
// and the console ends within one connection time-out of the quit rather than
// after a connection attempt for each of them. The console is this program in a
// process of its own (--console): the data module, the window, the quit from its
// application loop and the teardown as the program runs them; this side times the
// end. A MariaDB server of this program alone: the console's sessions killed, then
// the server paused (SIGSTOP) before the numbers.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/db/untDM.h"
#include "core/services/Quorval.h"
#include "history/untTFDT_HS_Stt.h"

namespace {
const char *const kDb = "tst_console_exit";
} // namespace

#include "DbResilienceFixture.h"

namespace {

// The console's connection time-out here, as at the site where the end took a
// minute (the default is 3 s).
constexpr int kConnectSeconds = 10;
// The numbers typed and cancelled before the quit.
constexpr int kNumbers = 30;
// The end after the quit: within one connection time-out (a connection under way
// at the quit is not cut) and a few seconds of the teardown. A generous bound for
// a loaded machine under the sanitizer; the figure is printed beside it.
constexpr qint64 kExitBoundMs = 3 * kConnectSeconds * 1000;

// --- the console's side (this program with --console <port>) ----------------

int RunConsoleSide(int argc, char *argv[])
{
    const int port = QString::fromLatin1(argv[2]).toInt();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestConsole::LoadLanguage())
        return 2;
    TestConsole::Folder folder(kDb, QStringLiteral("[COM-ENV]\nDB_CONNECTION_TIMEOUT=%1\n").arg(kConnectSeconds), port);
    ScriptedMsgDlg boxes;
    TDM dm(folder.path(), QStringLiteral("signal-console"));
    DM = &dm;
    if (!dm.DataModuleCreate())
        return 3;
    dm.SetErrorFilterActive(true);
    QPointer<TfrmTFDT_HS_Stt> w = new TfrmTFDT_HS_Stt;
    w->SetTCDV_ID(30);
    w->show();
    // Its first reads done while the server answers.
    if (!QTest::qWaitFor([&] { return !w->findChild<QProgressDialog *>(); }, 60000))
        return 4;
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go); // the server is paused meanwhile
    int typed = 0;
    bool waiting = false;
    QTimer hand;
    hand.setInterval(10);
    QObject::connect(&hand, &QTimer::timeout, &app, [&] {
        if (waiting) {
            // Cancel once the wait shows its progress window.
            QProgressDialog *progress = w->findChild<QProgressDialog *>();
            if (progress && progress->isVisible())
                QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
            return;
        }
        if (typed == kNumbers) {
            hand.stop();
            std::cout << "quit" << std::endl;
            QCoreApplication::quit();
            return;
        }
        waiting = true;
        QTimer::singleShot(0, &app, [&] {
            // Another number each time: a digit added, then taken away.
            QLineEdit *edit = w->edtSrchValue;
            edit->setCursorPosition(int(edit->text().size()));
            QTest::keyClick(edit, typed % 2 == 0 ? Qt::Key_3 : Qt::Key_Backspace);
            ++typed;
            waiting = false;
        });
    });
    hand.start();
    const int rc = app.exec();
    delete w.data();
    return rc;
}

} // namespace

class TestConsoleExit : public QObject
{
    Q_OBJECT
    TOwnServer FServer;

private slots:
    void initTestCase() { QVERIFY(SetUpServer(FServer, kDb)); }
    void cleanupTestCase() { FServer.Stop(); }
    void cleanup() { FServer.Resume(); }

    void endsSoonOnAPausedServer()
    {
        QProcess console;
        console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        console.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--console"), QString::number(FServer.Port)});
        QVERIFY(console.waitForStarted(60000));
        const auto cleanUp = qScopeGuard([&] {
            FServer.Resume();
            if (console.state() != QProcess::NotRunning) {
                console.kill();
                console.waitForFinished(60000);
            }
        });
        const auto line = [&console](const QByteArray &expected, int ms) {
            QElapsedTimer t;
            t.start();
            while (!console.canReadLine() && t.elapsed() < ms)
                if (!console.waitForReadyRead(1000) && console.state() == QProcess::NotRunning)
                    return false;
            return console.readLine().trimmed() == expected;
        };
        QVERIFY2(line("ready", 120000), "the console did not start");
        // The console's sessions end before the server goes quiet (as when it went
        // down and hangs on its way back): every read connects again first.
        {
            QSqlDatabase killer = FServer.Open(QStringLiteral("killer"));
            QSqlQuery sessions(killer);
            QVERIFY(sessions.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1'"
                                                 " AND ID <> CONNECTION_ID()")
                                      .arg(QLatin1String(kDb))));
            while (sessions.next())
                QSqlQuery(killer).exec(QStringLiteral("KILL CONNECTION %1").arg(sessions.value(0).toLongLong()));
            killer.close();
        }
        QVERIFY(FServer.Pause());
        console.write("go\n");
        QVERIFY2(line("quit", 300000), "the numbers were not typed");
        QElapsedTimer end;
        end.start();
        QVERIFY(console.waitForFinished(300000));
        const qint64 ms = end.elapsed();
        qInfo("the console ended %lld ms after the quit (bound %lld ms; %d numbers, connection time-out %d s)", ms,
              kExitBoundMs, kNumbers, kConnectSeconds);
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(console.exitCode(), 0);
        QVERIFY2(ms < kExitBoundMs, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    }
};

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--console") == 0)
        return RunConsoleSide(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestConsoleExit t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_console_exit.moc"
