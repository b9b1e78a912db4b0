// One clock at the centre: the console, the centre database and the centre server run
// in the centre's zone (UTC+9). The server stamps its state images with true Unix
// seconds and the console shows them in the centre's zone, so a state the server
// reports and the event the operator sees for it read the same time as the console's
// own clock and as the rows the centre database stamps at that moment (the operator's
// event row written then, read back from the history table).
#include <QApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <ctime>

#include "ConsoleUnderTest.h"
#include "RcScenario.h"
#include "core/db/untDM.h"
#include "mainwindow/MonitorHubUnit.h"
#include "mainwindow/untMain.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

const char *const kDb = "tst_one_clock";
constexpr int kGroup = 2;
constexpr int kLc = 41;

// Seconds between two wall-clock times of one day, either way round midnight.
int SecondsApart(const QTime &a, const QTime &b)
{
    const int d = qAbs(a.secsTo(b));
    return qMin(d, 86400 - d);
}

} // namespace

class TestOneClock : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

    // One monitoring cycle, run to its end.
    bool Cycle()
    {
        TMonitorHub *hub = main->Hub();
        hub->StartCycle();
        return QTest::qWaitFor([hub] { return !hub->IsBusyForTest(); }, 60000);
    }

private slots:
    void initTestCase()
    {
        const QString failed = StartConsole(kDb, kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The cycles run when the test asks for them.
        main->Hub()->Timer()->stop();
        // The centre database keeps the centre's clock (its server runs in the centre's
        // zone); this session stands for it.
        QSqlQuery q(dm->Con());
        QVERIFY2(q.exec(QStringLiteral("SET time_zone = '+09:00'")), qPrintable(q.lastError().text()));
    }

    void cleanupTestCase() { StopConsole(); }

    // The console's clock is the centre's: the test runs in the centre's zone.
    void consoleRunsOnTheCentresClock()
    {
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(now.offsetFromUtc(), 9 * 3600);
    }

    // An intersection starts to flash: the current-event window lists the event at the
    // packet's time, which is the console's clock and the database's clock of the
    // operator's event row written at that moment.
    void stateAndItsEventShowOneTime_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("flash") << QStringLiteral("flash");
        QTest::newRow("lamps off") << QStringLiteral("lightsoff");
    }
    void stateAndItsEventShowOneTime()
    {
        QFETCH(QString, state);
        rcsim::Scenario scenario;
        QString error;
        QVERIFY2(rcsim::Scenario::parse(QStringLiteral("period 300\n"
                                                       "group 2 cycle=120\n"
                                                       "lc 41 group=2 type=2010\n"
                                                       "event 41 from=100 to=200 state=%1\n")
                                            .arg(state),
                                        &scenario, &error),
                 qPrintable(error));
        sim->setScenario(scenario);
        QWidget *events = main->findChild<QWidget *>(QStringLiteral("frmCURR_EV"));
        QVERIFY(events);
        auto *grid = events->findChild<QTableWidget *>(QStringLiteral("gtvTCDV"));
        QVERIFY(grid);
        // Before the event, then while it lasts.
        sim->freezeClock(50);
        QVERIFY(Cycle());
        const int rowsBefore = grid->rowCount();
        sim->freezeClock(150);
        QVERIFY(Cycle());
        const QTime clock = QTime::currentTime();
        QVERIFY2(grid->rowCount() > rowsBefore, "the state change gave no event row");
        // The newest row is on top: time, intersection, name, event.
        QCOMPARE(grid->item(0, 1)->text(), QString::number(kLc));
        const QTime shown = QTime::fromString(grid->item(0, 0)->text(), QStringLiteral("hh:mm:ss"));
        QVERIFY2(shown.isValid(), qPrintable(grid->item(0, 0)->text()));
        // The live state's time is the console's clock (a cycle's length apart at most).
        QVERIFY2(SecondsApart(shown, clock) <= 60,
                 qPrintable(QStringLiteral("event shown at %1, the clock reads %2")
                                .arg(shown.toString(), clock.toString())));
        const QDateTime live = main->LatestPacketDateTime();
        QVERIFY2(SecondsApart(live.time(), shown) <= 1, qPrintable(live.toString()));

        // The operator's event row written now carries the same time.
        QSqlQuery q(dm->Con());
        QVERIFY2(q.exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL")), qPrintable(q.lastError().text()));
        QVERIFY(dm->WriteEventControl(QStringLiteral("admin"), 1, 64, 1, false, kLc, QStringLiteral("점멸")));
        QVERIFY2(q.exec(QStringLiteral("SELECT CTL_CREDATE FROM SCS_L_USERCONTROL WHERE CTL_NO = 41")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        const QTime stored = q.value(0).toDateTime().time();
        QVERIFY2(SecondsApart(stored, shown) <= 60,
                 qPrintable(QStringLiteral("event shown at %1, stored at %2").arg(shown.toString(), stored.toString())));
    }
};

int main(int argc, char *argv[])
{
    // The centre's zone, as the centre's machines run.
    qputenv("TZ", "Asia/Seoul");
    tzset();
    InitMapViewRuntime();
    const QByteArray config = MainTest::ScreenConfigFile(1920, 1080);
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    QApplication app(argc, argv);
    TestOneClock t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_one_clock.moc"
