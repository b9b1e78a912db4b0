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
// failure names the window. A window that saves rows of a grid is also edited and
// saved with the server paused: its thread keeps turning while the save waits, at
// most one box is shown (the save said done, or the lost database named), and
// nothing of the edit is lost: saved, the row is stored as edited, as the window
// opened again reads it; else the edit stays in the grid, and the Save pressed
// once the server goes on stores it. The intersection monitor's memo is typed and
// saved the same way. The rows are shared among several runs of the program
// (SC_ROW_SHARE=k/n, each with a server of its own) so that they may run at once.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>

#include "ConsoleUnderTest.h"
#include "DbRelay.h"
#include "SavedRowEdit.h"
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
const QString kSaved = QStringLiteral("저장되었습니다.");

enum class TStep { Opened, Searched, Saved };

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

    // The memo stored for the selection's intersection, as a second client of the
    // server reads it (none of the console's connections).
    QString StoredComments()
    {
        QSqlQuery q(FServer.Open(QStringLiteral("second_reader")));
        if (!q.exec(QStringLiteral("SELECT INT_COMMENTS FROM SCS_M_INTLC WHERE INT_LCNO = %1").arg(kLc)) || !q.next())
            return QStringLiteral("(not read)");
        return q.value(0).toString();
    }

    // Runs `step` from the event loop; the server is paused just before the first
    // statement the console sends from then on (`atOnce`: before the step, so that
    // the connections the step opens meet it paused too) and goes on kPauseMs later,
    // whatever the window does meanwhile (a step that sends none in kPauseMs is not
    // paused): the longest stall of the window's thread until the step has ended
    // (less its waits for a processor).
    qint64 WhilePaused(const std::function<void()> &step, bool *done, bool atOnce = false)
    {
        *done = false;
        QEventLoop paused;
        QObject here;
        std::atomic<bool> pausedOk{true};
        bool pausing = false;
        const auto pause = [&] {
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
        };
        if (atOnce)
            pause();
        else
            FRelay->AtStatement(1, pause);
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
                 {std::pair{TStep::Opened, "opened"}, std::pair{TStep::Searched, "searched"},
                  std::pair{TStep::Saved, "edited and saved"}})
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
        // The step Saved: the grid edited, the row's key, the column edited, its text
        // as edited and the save.
        QPointer<TGridModel> edited;
        TRowKey key;
        int col = -1;
        QString mine;
        QStringList shownEdited; // the row's shown cells as edited
        QPointer<QPlainTextEdit> memo; // or the memo typed
        QPointer<QAction> save;
        const auto noResponder = qScopeGuard([this] {
            if (boxes)
                boxes->setResponderForTest({});
        });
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
        } else if (TStep(step) == TStep::Saved) {
            w = Open(action, windowClass);
            QVERIFY2(w, qPrintable(windowClass + ": no window opened"));
            memo = w->findChild<QPlainTextEdit *>(QStringLiteral("edtMemo"));
            save = w->findChild<QAction *>(QStringLiteral("actSaveMemo"));
            if (memo && save) {
                // the intersection monitor's memo
                QTRY_VERIFY_WITH_TIMEOUT(!DM->ConnectionLost(), kWaitMs);
                mine = QStringLiteral("memo %1").arg(QDateTime::currentMSecsSinceEpoch());
                memo->setPlainText(mine);
            } else if (!SavedRowEdit::SavedGrid(w))
                QSKIP("no grid of saved rows");
            TGridView *grid = memo ? nullptr : SavedRowEdit::LoadedGrid(w, kWaitMs);
            if (!memo && !grid)
                QSKIP("no grid of saved rows holding a row read with a key");
            if (grid) {
                QTRY_VERIFY_WITH_TIMEOUT(!DM->ConnectionLost(), kWaitMs);
                edited = grid->GridModel();
                const int rec = TwoConsoles::KeyedRecords(edited).first();
                key = edited->KeyValue(rec);
                const QSet<QAction *> before = SavedRowEdit::EnabledSaves(w);
                col = SavedRowEdit::EditARow(edited, rec, windowClass);
                if (col < 0)
                    QSKIP("no cell of the row takes another value");
                mine = edited->Text(rec, col);
                shownEdited = SavedRowEdit::ShownCells(edited, rec);
                save = SavedRowEdit::SaveAction(w, before);
            }
            QVERIFY2(save, "no save action");
            boxes->clear();
            // (the save's questions answered Yes; a commit whose answer did not come
            // keeps the edit: No to reading the stored rows)
            boxes->setResponderForTest([](const TMsgDlgRequest &r) {
                return r.kind != mkQuestion ? int(mrOk) : r.caption == kLostCaption ? int(mrNo) : int(mrYes);
            });
            QVERIFY(ownConnectionFromHere());
            // (a save pressed on a server that has stopped answering: the connection
            // the save opens for its statements waits for the server too)
            stall = WhilePaused(
                [&] {
                    save->setEnabled(true);
                    save->trigger();
                },
                &done, true);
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
        // (the questions of a save answered)
        QList<TMsgDlgRequest> told;
        for (const TMsgDlgRequest &b : boxes->requests())
            if (b.kind != mkQuestion)
                told << b;
        // a row the save's own check refuses (stored so by another program) is left
        // to that check's tests
        if (TStep(step) == TStep::Saved && !told.isEmpty() && told.first().caption == QStringLiteral("유효성 체크"))
            QSKIP(qPrintable(QStringLiteral("the save refuses the row: ") + told.first().text));
        QVERIFY2(told.size() <= 1, qPrintable(shown));
        for (const TMsgDlgRequest &b : std::as_const(told)) {
            QVERIFY2(b.caption == kLostCaption || (TStep(step) == TStep::Saved && b.text == kSaved),
                     qPrintable(shown));
            // the driver's words only below, as the box's detail
            QVERIFY2(b.detail.isEmpty() || !b.text.contains(b.detail), qPrintable(shown));
        }
        if (TStep(step) == TStep::Saved && memo) {
            // stored, or kept in the box and stored by the Save pressed again
            QVERIFY2(w, "the window went with the save");
            const QString stored = StoredComments();
            const bool saved = stored.contains(mine); // (stored as the memo's rich text)
            qInfo("with the server paused the memo's save %s (stored: %s)", saved ? "stored it" : "kept it",
                  qPrintable(stored));
            if (!saved) {
                QCOMPARE(memo->toPlainText(), mine);
                QVERIFY(save && save->isEnabled());
                boxes->clear();
                save->trigger();
                QVERIFY2(StoredComments().contains(mine), qPrintable(Boxes(*boxes)));
            }
            QVERIFY(!save->isEnabled());
            return;
        }
        if (TStep(step) == TStep::Saved) {
            QVERIFY2(w && edited, "the window went with the save");
            const bool saved = told.size() == 1 && told.last().text == kSaved;
            qInfo("with the server paused the save %s", saved ? "stored the row" : "kept the edit");
            if (!saved) {
                // the edit stays, and is stored by the Save pressed again
                const int at = edited->FindKeyValue(key);
                QVERIFY2(at >= 0, qPrintable(QStringLiteral("the edited row is gone; boxes: ") + shown));
                QCOMPARE(edited->Text(at, col), mine);
                QVERIFY(RowState::IsChanged(edited->State(at)));
                boxes->clear();
                QVERIFY(save);
                save->setEnabled(true);
                save->trigger();
                QVERIFY2(!boxes->requests().isEmpty() && boxes->last().text == kSaved, qPrintable(Boxes(*boxes)));
            }
            QVERIFY(!edited->HasChanges());
            // as the window opened again reads it
            boxes->setResponderForTest({});
            CloseEverything();
            w = Open(action, windowClass);
            QVERIFY(w);
            TGridView *again = SavedRowEdit::LoadedGrid(w, kWaitMs);
            QVERIFY(again);
            // (a window may show its rows in several reads: the saved one comes with its own)
            int at = -1;
            (void)QTest::qWaitFor(
                [&] {
                    again = SavedRowEdit::SavedGrid(w);
                    at = again ? SavedRowEdit::RecordReadAgain(again->GridModel(), key, shownEdited) : -1;
                    return at >= 0;
                },
                kWaitMs);
            QVERIFY2(at >= 0, "the saved row is not read again");
            QCOMPARE(again->GridModel()->Text(at, col), mine);
            return;
        }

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
