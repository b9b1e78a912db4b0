// Every window the console can open, opened (and, where it has one, searched) while
// the database server has stopped answering: the server of this program alone is
// paused (SIGSTOP) just before the first statement the console sends once the menu's
// Return or the Search is pressed, whichever thread sends it (the console reaches the
// server through a relay that sees each statement). The window's thread keeps
// turning meanwhile (its reads wait off it), at most one box is shown and it names
// the database in the operator's words, never the driver's text; once the server
// goes on, the window opened again (searched again) reads without a box, a
// connection the server dropped meanwhile opened again before the read. The windows
// come from the main window's action table and the registry of window classes; a
// failure names the window. The rows are shared among several runs of the program
// (SC_ROW_SHARE=k/n, each with a server of its own) so that they may run at once.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>

#include "ConsoleUnderTest.h"
#include "DbRelay.h"
#include "core/progress/WindowWait.h"
#include "foundation/DbConnection.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

const char *const kDb = "tst_window_reads_paused";

} // namespace

#include "../core/DbResilienceFixture.h"

namespace {

constexpr int kGroup = 2;
constexpr int kLc = 41;
// How long the server stands still: past one statement's time-out, so that a read
// the window's thread waits for stands out whole.
constexpr int kPauseMs = kDbStatementTimeoutSeconds * 1000 + 1000;
// A bound on waits, only so that one that never ends fails the row.
constexpr int kWaitMs = 60000;

const QString kLostCaption = QStringLiteral("데이터베이스 연결 끊김");

enum class TStep { Opened, Searched };

std::pair<int, int> RowShare()
{
    const QStringList parts = qEnvironmentVariable("SC_ROW_SHARE").split(QLatin1Char('/'));
    const int share = parts.value(0).toInt();
    const int shares = parts.value(1).toInt();
    return share >= 1 && share <= shares ? std::pair{share, shares} : std::pair{1, 1};
}

QString Boxes(const ScriptedMsgDlg &boxes)
{
    QStringList out;
    for (const TMsgDlgRequest &b : boxes.requests())
        out << b.caption + QStringLiteral(": ") + b.text + QStringLiteral(" [") + b.detail + QLatin1Char(']');
    return out.join(QStringLiteral(" | "));
}

// The window's search, when it has one the operator can press.
QAction *SearchAction(QWidget *w)
{
    for (QAction *a : w->findChildren<QAction *>(QStringLiteral("actSearch")))
        if (a->isEnabled() && a->isVisible())
            return a;
    return nullptr;
}

} // namespace

class TestWindowReadsPaused : public QObject, public TConsoleUnderTest
{
    Q_OBJECT
    TOwnServer FServer;
    std::unique_ptr<TDbRelay> FRelay; // the console's way to the server

    void CloseEverything()
    {
        boxes->setDefaultAnswerForTest(mrYes); // what a row left edited goes
        TWindowRegistry::CloseAllForTest();
        for (QWidget *w : ShownWindows())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : ShownWindows())
            if (!TWindowWait::SaveUnderWay(w))
                delete w;
        boxes->setDefaultAnswerForTest(mrNo);
        boxes->clear();
    }

    // The server answers again and the data module has its connection back.
    void ResumeAndWait()
    {
        QVERIFY(FServer.Resume());
        QTRY_VERIFY_WITH_TIMEOUT(!DM->ConnectionLost(), kWaitMs);
    }

    // The local port of the data module's own connection towards the server (its
    // session's HOST at the relay): statements of the window's thread go over it.
    int OwnConnectionPort()
    {
        QSqlQuery q(DM->Con());
        if (!q.exec(QStringLiteral("SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = CONNECTION_ID()"))
            || !q.next())
            return 0;
        return q.value(0).toString().section(QLatin1Char(':'), -1).toInt();
    }

    // Runs `step` from the event loop; the server is paused just before the first
    // statement the console sends from then on and goes on kPauseMs later, whatever
    // the window does meanwhile (a step that sends none in kPauseMs is not paused):
    // the longest stall of the window's thread until the step has ended (less its
    // waits for a processor).
    qint64 WhilePaused(const std::function<void()> &step, bool *done)
    {
        *done = false;
        QEventLoop paused;
        QObject here;
        std::atomic<bool> pausedOk{true};
        bool pausing = false;
        FRelay->AtStatement(1, [&] {
            pausedOk = FServer.Pause();
            QMetaObject::invokeMethod(
                &here,
                [&] {
                    pausing = true;
                    QTimer::singleShot(kPauseMs, &here, [&] {
                        FServer.Resume();
                        paused.quit();
                    });
                },
                Qt::QueuedConnection);
        });
        TThreadStallMeter meter;
        QTimer::singleShot(0, main.get(), [&] {
            step();
            *done = true;
        });
        QTimer::singleShot(kPauseMs, &here, [&] {
            if (!pausing)
                paused.quit();
        });
        // (returns once the step has ended too: it runs inside)
        paused.exec();
        meter.Stop();
        FRelay->AtStatement(0, nullptr);
        FServer.Resume();
        if (!pausedOk) {
            qWarning("the server does not pause");
            return -1;
        }
        qInfo("longest stall of the window's thread with the server paused%s: %lld ms (with the waits for a "
              "processor %lld ms)",
              pausing ? "" : " (no statement sent)", meter.LongestMs(), meter.LongestWallMs());
        return meter.LongestMs();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(SetUpServer(FServer, kDb));
        FRelay = std::make_unique<TDbRelay>(FServer.Port);
        QVERIFY(FRelay->Port() > 0);
        // The connection time-out of the settings file is the operator's: a short one here.
        const QString failed
            = StartConsole(kDb, kGroup, kLc, FRelay->Port(), QStringLiteral("DB_CONNECTION_TIMEOUT=3\n"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        DM->SetErrorFilterActive(true);
        // The map pages beside the program.
        const QString html = folder->dir.filePath(QStringLiteral("html"));
        QVERIFY(QFileInfo::exists(html)
                || QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/html"), html));
    }
    void cleanupTestCase()
    {
        FServer.Resume();
        StopConsole();
        FRelay.reset();
        FServer.Stop();
    }
    void cleanup()
    {
        FServer.Resume();
        if (!boxes)
            return;
        CloseEverything();
        QTRY_VERIFY_WITH_TIMEOUT(!DM->ConnectionLost(), kWaitMs);
    }

    void everyWindowWithTheServerPaused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("step");
        const auto [share, shares] = RowShare();
        int at = 0;
        for (const auto &[action, cls] : EveryWindow())
            for (const auto &[step, name] :
                 {std::pair{TStep::Opened, "opened"}, std::pair{TStep::Searched, "searched"}})
                if (at++ % shares == share - 1)
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1, %2").arg(action.isEmpty() ? cls : action, QLatin1String(name))))
                        << action << cls << int(step);
    }
    void everyWindowWithTheServerPaused()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        QFETCH(int, step);
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        boxes->clear();
        QPointer<QWidget> w;
        bool done = false;
        qint64 stall = 0;
        // No statement of the step goes over the window's thread's own connection.
        int port = 0;
        int sent = 0;
        const auto ownConnectionFromHere = [&] {
            port = OwnConnectionPort();
            sent = FRelay->StatementsVia(port);
            return port > 0;
        };
        if (TStep(step) == TStep::Opened) {
            QVERIFY(ownConnectionFromHere());
            stall = WhilePaused([&] { w = Open(action, windowClass); }, &done);
        } else {
            w = Open(action, windowClass);
            QVERIFY2(w, qPrintable(windowClass + ": no window opened"));
            QTRY_VERIFY_WITH_TIMEOUT(!DM->ConnectionLost(), kWaitMs);
            QAction *search = SearchAction(w);
            if (!search)
                QSKIP("no search");
            // A search that refuses by its own check (nothing chosen) reads nothing.
            boxes->clear();
            search->trigger();
            QCoreApplication::processEvents();
            if (boxes->count() > 0)
                QSKIP(qPrintable(QStringLiteral("the search refuses here: ") + boxes->last().text));
            search = SearchAction(w);
            QVERIFY(search);
            QVERIFY(ownConnectionFromHere());
            stall = WhilePaused([&] { search->trigger(); }, &done);
        }
        const int onThisThread = FRelay->StatementsVia(port) - sent;
        QVERIFY(stall >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(done, kWaitMs);
        // Every read of the step has ended once the connection is back.
        ResumeAndWait();
        QCoreApplication::processEvents();
        const QString shown = Boxes(*boxes);
        QVERIFY2(stall < ServerWaitBoundMs(kDbStatementTimeoutSeconds),
                 qPrintable(QStringLiteral("the window's thread stood still %1 ms; boxes: %2").arg(stall).arg(shown)));
        QVERIFY2(onThisThread == 0,
                 qPrintable(QStringLiteral("%1 statements ran on the window's thread").arg(onThisThread)));
        QVERIFY2(boxes->count() <= 1, qPrintable(shown));
        for (const TMsgDlgRequest &b : boxes->requests())
            QVERIFY2(b.caption == kLostCaption, qPrintable(shown));

        // The server back: the window opened again (searched again) reads without a box,
        // every statement of it off the window's thread (each reaches the server now).
        boxes->clear();
        if (TStep(step) == TStep::Opened)
            CloseEverything();
        QVERIFY(ownConnectionFromHere());
        if (TStep(step) == TStep::Opened) {
            w = Open(action, windowClass);
        } else if (w) {
            if (QAction *search = SearchAction(w))
                search->trigger();
        }
        QCoreApplication::processEvents();
        QVERIFY2(boxes->count() == 0, qPrintable(Boxes(*boxes)));
        const int again = FRelay->StatementsVia(port) - sent;
        QVERIFY2(again == 0, qPrintable(QStringLiteral("%1 statements ran on the window's thread").arg(again)));
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime(); // windows with a map page
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StartMapViewRuntime();
    TestWindowReadsPaused t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_window_reads_paused.moc"
