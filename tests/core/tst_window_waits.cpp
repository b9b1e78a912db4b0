// Every wait of the statistics, analysis and report windows (a search's reads, the
// reads after a typed number, a workbook written beside the window) on a server
// that does not answer: the window closed in the middle of the wait goes without a
// crash, a Cancel gives the window back at once, and the console told to quit in
// the middle of the wait ends its event loop rather than waiting for the server.
// The action of a one-instance window clicked again while its opener waits leaves
// one window. A window closed while another wait runs inside its own (another
// window's search, a box) is gone once the waits have returned, and its menu item
// opens a new one. The console told to end while an editor's save and a history
// read wait, one inside the other, gives the read up and stores the save. A MariaDB server of this program alone,
// paused (SIGSTOP) while the waits run, with the demo city and the history generator's rows.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QDeadlineTimer>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "WhenReady.h"
#include "core/db/untDM.h"
#include "core/grid/GridView.h"
#include "core/grid/GridModel.h"
#include "core/pickers/LcCheckTree.h"
#include "core/login/EndSignals.h"
#include "core/progress/WindowWait.h"
#include "core/progress/WorkerJob.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/windows/MainContracts.h"
#include "core/windows/WindowRegistry.h"
#include "history/ActControlCountForm.h"
#include "history/HistoryWindows.h"
#include "history/untEmAnalysis.h"
#include "history/untTCDV_HS_Phase.h"
#include "history/untTCDV_TR_Stt.h"
#include "history/untTFDT_HS_Stt.h"
#include "history/untTFDT_NOW.h"
#include "history/HistorySql.h"
#include "history/untEventHistory.h"
#include "mainwindow/MainActionsUnit.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryWorkers.h"
#include "foundation/QuitSignals.h"

namespace {
const char *const kDb = "tst_window_waits";
} // namespace

#include "DbResilienceFixture.h"

namespace {
const QDate kDay(2026, 3, 14); // the generator's last day

// Where a wait on a window runs: inside the console's loop (an operator's event);
// in an event delivered while no loop runs (a key or a click sent straight to the
// window, as a test or the console's start does); or called straight with no loop
// running.
enum TWaitRuns { wrInLoop, wrInEventOutsideLoops, wrStraight };
// The moment of the wait at which its window is closed (or deleted without a close).
enum TWaitMoment {
    wmAsItBegins, // before its loop has turned
    wmInItsLoop, // while its loop turns
    wmInABox, // inside a loop of a box over the window, within the wait
    wmDeletedInItsLoop, // deleted without a close while its loop turns
    wmInAnInnerWait, // inside a second wait on the window, within the first
};

// A wait held on `window` until its work has ended (a turn after the moment's
// close) or the window went, as every wait inside a window does.
void HeldWait(const QPointer<QWidget> &window, TWaitMoment moment, bool inner = false)
{
    TWindowWait hold(window);
    QEventLoop loop;
    hold.OnGone([&loop] { loop.quit(); });
    bool worked = false;
    const auto close = [&window] {
        if (window)
            window->close();
    };
    if (moment == wmAsItBegins)
        close();
    QTimer::singleShot(0, &loop, [&] {
        if (moment == wmInItsLoop || (inner && moment == wmInAnInnerWait))
            close();
        else if (moment == wmDeletedInItsLoop && window)
            window->deleteLater();
        else if (moment == wmInABox) {
            QEventLoop box;
            QTimer::singleShot(0, &box, [&] {
                close();
                box.quit();
            });
            box.exec();
        } else if (moment == wmInAnInnerWait)
            HeldWait(window, moment, true);
        QTimer::singleShot(0, &loop, [&] {
            worked = true;
            loop.quit();
        });
    });
    while (!worked && !hold.Gone())
        if (!TWindowWait::Exec(loop))
            break;
}

// Runs the wait of an event it is sent.
class TWaitOnEvent : public QObject
{
public:
    std::function<void()> Wait;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        Wait();
        return true;
    }
};

// One wait of a window: the window opened and set up (the server answering), and
// what the operator does to start the wait.
struct TWaitCase
{
    QString Name;
    std::function<QWidget *()> Open;
    std::function<void(QWidget *)> Start;
    // Ready for the operator (the phase history's map page loaded: the window keeps
    // itself open while its page loads).
    std::function<bool(QWidget *)> Ready;
    // The wait is under way (default: its progress window exists).
    std::function<bool(QWidget *)> Waiting;
};

// A key typed at the end of a number edit: the reads of the new number.
void TypeDigit(QLineEdit *edit, Qt::Key key)
{
    edit->setCursorPosition(int(edit->text().size()));
    QTest::keyClick(edit, key);
}

QList<TWaitCase> WaitCases(const QString &exportFile)
{
    QList<TWaitCase> cases;
    cases << TWaitCase{QStringLiteral("phase operation history, search"),
                       [] {
                           auto *w = new TfrmTCDV_HS_Phase;
                           w->SetTCDV_ID(1);
                           w->edtFromYmd->setDate(kDay);
                           w->edtFromHms->setTime(QTime(0, 0, 0));
                           w->edtToYmd->setDate(kDay);
                           w->edtToHms->setTime(QTime(23, 59, 59));
                           return w;
                       },
                       [](QWidget *w) { static_cast<TfrmTCDV_HS_Phase *>(w)->actSearch->trigger(); },
                       [](QWidget *w) { return !static_cast<TfrmTCDV_HS_Phase *>(w)->IsLoading(); }};
    cases << TWaitCase{QStringLiteral("detector status now, search"),
                       [] {
                           auto *w = new TfrmTFDT_NOW;
                           w->SetTCDV_ID(13);
                           return w;
                       },
                       [](QWidget *w) { static_cast<TfrmTFDT_NOW *>(w)->actSearch->trigger(); }};
    const auto stats = [](TStatsWindow *w, int lc) {
        w->SetTCDV_ID(lc);
        w->cbxSearchType->setCurrentIndex(1); // the hours of the day
        w->edtSttYmd->setDate(kDay);
        return w;
    };
    const auto search = [](QWidget *w) { static_cast<TStatsWindow *>(w)->actSearch->trigger(); };
    const auto typed = [](QWidget *w) { TypeDigit(static_cast<TStatsWindow *>(w)->edtSrchValue, Qt::Key_Backspace); };
    cases << TWaitCase{QStringLiteral("intersection traffic statistics, search"),
                       [stats] { return stats(new TfrmTCDV_TR_Stt, 3); }, search};
    cases << TWaitCase{QStringLiteral("detector traffic statistics, search"),
                       [stats] { return stats(new TfrmTFDT_HS_Stt, 30); }, search};
    cases << TWaitCase{QStringLiteral("intersection traffic statistics, typed number"),
                       [stats] { return stats(new TfrmTCDV_TR_Stt, 3); }, typed};
    cases << TWaitCase{QStringLiteral("detector traffic statistics, typed number"),
                       [stats] { return stats(new TfrmTFDT_HS_Stt, 30); }, typed};
    const auto analysis = [] {
        auto *w = new TfrmEmAnalysis;
        w->SetTCDV_ID(13);
        for (int r = 0; r < w->mmTFDT->RecordCount(); ++r)
            w->mmTFDT->SetValue(r, 0, QList<int>{3, 5}.contains(w->mmTFDT->Value(r, 1).toInt()) ? "Y" : "N");
        w->MeasureBox(QStringLiteral("chxTFDT_OCC"))->setChecked(true);
        w->edtFromYmd->setDate(kDay.addDays(-1));
        w->edtFromHms->setTime(QTime(22, 0, 0));
        w->edtToYmd->setDate(kDay);
        w->edtToHms->setTime(QTime(2, 0, 0));
        return w;
    };
    cases << TWaitCase{QStringLiteral("traffic analysis, chart"), analysis,
                       [](QWidget *w) { static_cast<TfrmEmAnalysis *>(w)->actDrawTfdtChart->trigger(); }};
    cases << TWaitCase{QStringLiteral("traffic analysis, typed number"), analysis,
                       [](QWidget *w) { TypeDigit(static_cast<TfrmEmAnalysis *>(w)->edtTCDV, Qt::Key_Backspace); }};
    cases << TWaitCase{QStringLiteral("report window, search"),
                       [] {
                           auto *w = new TFormActControlCount(nullptr);
                           w->SetTCDV_ID(1);
                           w->edtYmd->setDate(kDay);
                           return w;
                       },
                       [](QWidget *w) { static_cast<TFormActControlCount *>(w)->actSearch->trigger(); }};
    // The export of a grid of many rows: the workbook is written on a worker while
    // the window waits (no server involved).
    cases << TWaitCase{QStringLiteral("report window, export"),
                       [] {
                           auto *w = new TFormActControlCount(nullptr);
                           w->SetTCDV_ID(1);
                           w->Model->BeginUpdate();
                           for (int r = 0; r < 300000; ++r)
                               w->Model->AddLoaded({r, QStringLiteral("교차로 %1").arg(r), r % 97});
                           w->Model->EndUpdate();
                           return w;
                       },
                       [exportFile](QWidget *w) {
                           ScriptedFileDialog files;
                           files.enqueue(exportFile);
                           static_cast<TFormActControlCount *>(w)->actExport->trigger();
                       }};
    return cases;
}

// The event history's intersection tab over the two days, every intersection,
// searched with the server answering.
THistoryPanel *EventPanel(QWidget *w)
{
    auto *events = static_cast<TfrmEventHistory *>(w);
    return events->Panel(etIntersection);
}
QWidget *OpenSearchedEvents()
{
    auto *w = new TfrmEventHistory;
    w->pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
    THistoryPanel *p = w->Panel(etIntersection);
    p->cbxSearchType->setCurrentIndex(1);
    p->edtFromYmd->setDate(kDay.addDays(-1));
    p->edtFromHms->setTime(QTime(0, 0, 0));
    p->edtToYmd->setDate(kDay);
    p->edtToHms->setTime(QTime(23, 59, 59));
    return w;
}

// The waits of a history list (the event history's): a block read on a worker
// (Ctrl+End past the rows read, the grid painted), its export and a re-sort by a
// header click.
QList<TWaitCase> HistoryListCases(const QString &exportFile)
{
    const auto searched = [](QWidget *w) {
        static_cast<TfrmEventHistory *>(w)->btnSearch->click();
        return EventPanel(w)->Count() > 3 * HistoryBlockRows;
    };
    QList<TWaitCase> cases;
    cases << TWaitCase{QStringLiteral("event history, block read"), OpenSearchedEvents,
                       [](QWidget *w) {
                           QTableView *grid = EventPanel(w)->gtvList;
                           grid->setFocus();
                           QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
                           grid->viewport()->repaint();
                       },
                       searched, [](QWidget *) { return true; }};
    cases << TWaitCase{QStringLiteral("event history, export"), OpenSearchedEvents,
                       [exportFile](QWidget *w) {
                           ScriptedFileDialog files;
                           files.enqueue(exportFile);
                           static_cast<TfrmEventHistory *>(w)->actExport->trigger();
                       },
                       searched};
    cases << TWaitCase{QStringLiteral("event history, re-sort"), OpenSearchedEvents,
                       [](QWidget *w) {
                           THistoryPanel *p = EventPanel(w);
                           const int c = p->Model->ColumnIndex(QStringLiteral("LC_NAME"));
                           const QPoint at(p->Header->sectionViewportPosition(c) + p->Header->sectionSize(c) / 2,
                                           p->Header->height() / 2);
                           QTest::mouseClick(p->Header->viewport(), Qt::LeftButton, {}, at);
                       },
                       searched};
    return cases;
}

// The boxes shown, but the map page's own (no map files where the tests run).
QStringList WaitBoxes(const ScriptedMsgDlg &boxes)
{
    QStringList texts;
    for (const TMsgDlgRequest &r : boxes.requests())
        if (r.text != siText(QStringLiteral("TDM"), QStringLiteral("strMapViewCheckUrlMsg")))
            texts << r.text;
    return texts;
}

// The progress window of the wait under way in `w`, once the wait has begun.
QProgressDialog *WaitProgress(QWidget *w)
{
    return w ? w->findChild<QProgressDialog *>() : nullptr;
}

enum class TAct { Close, CancelThenClose };

// Ends the process's waits on a thread of its own when the test's own event loop
// does not come back within `seconds`: the server resumed, so that a wait that held
// on fails the row rather than the whole program.
class TWatchdog
{
public:
    TWatchdog(TOwnServer &server, int seconds)
        : FThread([this, &server, seconds] {
              std::unique_lock<std::mutex> lock(FLock);
              if (!FWake.wait_for(lock, std::chrono::seconds(seconds), [this] { return FDone; })) {
                  FFired = true;
                  server.Resume();
              }
          })
    { }
    ~TWatchdog() { Stop(); }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FDone = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }
    bool Fired() const { return FFired; }

private:
    std::mutex FLock;
    std::condition_variable FWake;
    bool FDone = false;
    std::atomic<bool> FFired{false};
    std::thread FThread;
};

// What a one-instance window's menu item hands its opener: intersection 13.
TOpenContext MenuContext(const QString &action, const QString &windowClass)
{
    TOpenContext ctx;
    ctx.ActionName = action;
    ctx.Caption = windowClass;
    ctx.TCDV_ID = 13;
    return ctx;
}

// The windows of a class, but `except`.
QList<QWidget *> WindowsOf(const QString &windowClass, const QWidget *except = nullptr)
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (windowClass == QLatin1String(w->metaObject()->className()) && w != except)
            found << w;
    return found;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The browser runtime's own teardown of a page (the phase history's map) frees an
// object with a sized delete of another size (inside the runtime's library, none
// of the console's): that one check is off in this program; every other stays as
// the run sets it.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

class TestWindowWaits : public QObject
{
    Q_OBJECT
    TOwnServer FServer;
    std::unique_ptr<TestConsole::Folder> FFolder;
    std::unique_ptr<TDM> FDm;
    QTemporaryDir FFiles;

    // Opens the case's window (as the window registry does, freed on close), shown
    // and ready for the operator; null when it did not get ready.
    QPointer<QWidget> OpenWindow(const TWaitCase &c)
    {
        QPointer<QWidget> w = c.Open();
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->show();
        if (c.Ready && !QTest::qWaitFor([&] { return c.Ready(w); }, 60000)) {
            delete w.data();
            return nullptr;
        }
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(SetUpServer(FServer, kDb));
        QVERIFY(LoadTwoDaysOfHistory(FServer, kDb, kDay));
        // A server that does not answer is found out only after minutes: the waits
        // of these tests are pending for as long as the server stays paused.
        FFolder = std::make_unique<TestConsole::Folder>(kDb, "[COM-ENV]\nDB_CONNECTION_TIMEOUT=300\n", FServer.Port);
        FDm = std::make_unique<TDM>(FFolder->path(), "signal-console");
        DM = FDm.get();
        QVERIFY(FDm->DataModuleCreate());
        FDm->SetErrorFilterActive(true);
        RegisterHistoryWindows();
    }
    void cleanupTestCase()
    {
        FServer.Resume();
        FDm.reset();
        FServer.Stop();
    }
    void cleanup() { FServer.Resume(); }

    // The window closed, or cancelled and then closed, while its wait is under way on
    // a paused server (the export: while its workbook is written): the wait returns,
    // the window goes once it has, and nothing is said about the wait given up.
    void closedDuringWait_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("act");
        const QList<TWaitCase> cases = WaitCases(QString());
        for (int i = 0; i < cases.size(); ++i) {
            QTest::newRow(qPrintable(cases.at(i).Name + QStringLiteral(", closed"))) << i << int(TAct::Close);
            // (a cancelled export says so; its Cancel is not the wait's)
            if (i < cases.size() - 1)
                QTest::newRow(qPrintable(cases.at(i).Name + QStringLiteral(", cancelled then closed")))
                    << i << int(TAct::CancelThenClose);
        }
    }
    void closedDuringWait()
    {
        QFETCH(int, index);
        QFETCH(int, act);
        const TWaitCase c = WaitCases(FFiles.filePath(QStringLiteral("closed.xlsx"))).at(index);
        ScriptedMsgDlg boxes;
        QPointer<QWidget> w = OpenWindow(c);
        QVERIFY(w);
        QVERIFY(FServer.Pause());
        TWatchdog watchdog(FServer, 120);
        bool returned = false, cancelled = false;
        // The operator's part, each turn of the wait's event loop: once the wait has
        // begun, Cancel on its progress window (when shown) and the window closed.
        QTimer operatorHand;
        operatorHand.setInterval(10);
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            QProgressDialog *progress = WaitProgress(w);
            if (TAct(act) == TAct::CancelThenClose && !cancelled) {
                if (!progress || !progress->isVisible())
                    return;
                cancelled = true;
                QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
                return;
            }
            if (!w || (!progress && !cancelled))
                return;
            operatorHand.stop();
            w->close();
        });
        operatorHand.start();
        QTimer::singleShot(0, this, [&] {
            c.Start(w);
            returned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(returned && !operatorHand.isActive(), 180000);
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 60000);
        watchdog.Stop();
        QVERIFY(!watchdog.Fired());
        QVERIFY2(WaitBoxes(boxes).isEmpty(), qPrintable(WaitBoxes(boxes).join(QLatin1Char('|'))));
        QVERIFY(FServer.Resume());
    }

    // Cancel on the progress window of a search on a paused server: the first event
    // after the Cancel finds the wait returned, the search action enabled again, the
    // window still there. One row per search and per typed number.
    void cancelGivesTheWindowBack_data()
    {
        QTest::addColumn<int>("index");
        const QList<TWaitCase> cases = WaitCases(QString());
        for (int i = 0; i < cases.size() - 1; ++i) // the export is the workbook's, not the server's
            QTest::newRow(qPrintable(cases.at(i).Name)) << i;
    }
    void cancelGivesTheWindowBack()
    {
        QFETCH(int, index);
        const TWaitCase c = WaitCases(QString()).at(index);
        ScriptedMsgDlg boxes;
        QPointer<QWidget> w = OpenWindow(c);
        const auto close = qScopeGuard([&w] { delete w.data(); });
        QVERIFY(w);
        QVERIFY(FServer.Pause());
        bool returned = false, probed = false, returnedAtProbe = false;
        QTimer operatorHand;
        operatorHand.setInterval(10);
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            QProgressDialog *progress = WaitProgress(w);
            if (!progress || !progress->isVisible())
                return;
            operatorHand.stop();
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
            // The next event: the wait must have returned by then. A wait still
            // waiting is let go (the server resumed) after the note is taken.
            QTimer::singleShot(0, this, [&] {
                returnedAtProbe = returned;
                probed = true;
                if (!returned)
                    FServer.Resume();
            });
        });
        operatorHand.start();
        QTimer::singleShot(0, this, [&] {
            c.Start(w);
            returned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(returned && probed, 180000);
        QVERIFY(returnedAtProbe);
        QVERIFY(w);
        const QList<QAction *> searches = w->findChildren<QAction *>(QStringLiteral("actSearch"));
        for (QAction *a : searches)
            QVERIFY(a->isEnabled());
        QVERIFY2(WaitBoxes(boxes).isEmpty(), qPrintable(WaitBoxes(boxes).join(QLatin1Char('|'))));
        QVERIFY(FServer.Resume());
    }

    // A window closed at each moment of a wait held on it (or deleted without a
    // close) is destroyed once the wait has returned, wherever the wait ran: the
    // console goes on with no hidden window left behind.
    void windowClosedDuringAHeldWaitIsDestroyed_data()
    {
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("moment");
        const struct
        {
            const char *name;
            TWaitRuns runs;
        } places[] = {{"in the loop", wrInLoop},
                      {"in an event outside every loop", wrInEventOutsideLoops},
                      {"called with no loop running", wrStraight}};
        const struct
        {
            const char *name;
            TWaitMoment moment;
        } moments[] = {{"closed as it begins", wmAsItBegins},
                       {"closed in its loop", wmInItsLoop},
                       {"closed in a box within it", wmInABox},
                       {"deleted in its loop", wmDeletedInItsLoop},
                       {"closed in an inner wait", wmInAnInnerWait}};
        for (const auto &p : places)
            for (const auto &m : moments)
                QTest::addRow("wait %s, %s", p.name, m.name) << int(p.runs) << int(m.moment);
    }
    void windowClosedDuringAHeldWaitIsDestroyed()
    {
        QFETCH(int, runs);
        QFETCH(int, moment);
        auto *shown = new QWidget;
        shown->setAttribute(Qt::WA_DeleteOnClose, true);
        shown->show();
        const QPointer<QWidget> window = shown;
        const auto freed = qScopeGuard([&window] { delete window.data(); });
        bool returned = false;
        const auto wait = [&] {
            HeldWait(window, TWaitMoment(moment));
            returned = true;
        };
        TWaitOnEvent waiter;
        waiter.Wait = wait;
        QEvent operatorsEvent(QEvent::User);
        switch (TWaitRuns(runs)) {
        case wrInLoop:
            QTimer::singleShot(0, this, wait);
            break;
        case wrInEventOutsideLoops:
            QCoreApplication::sendEvent(&waiter, &operatorsEvent);
            break;
        case wrStraight:
            wait();
            break;
        }
        // The console's loop runs on (a loop, not QTest's waits, which free every
        // deleted object themselves).
        QVERIFY2(TestSteps::WaitUntil([&] { return returned && !window; }, 30000),
                 returned ? "the window closed during the wait stays" : "the wait does not return");
    }

    // The console told to quit while a window waits (the server paused; the export
    // writing its workbook): the application's event loop returns without waiting
    // for the server, and nothing is said about the wait given up.
    void quitDuringWait_data()
    {
        QTest::addColumn<int>("index");
        const QList<TWaitCase> cases = WaitCases(QString()) + HistoryListCases(QString());
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(cases.at(i).Name)) << i;
    }
    void quitDuringWait()
    {
        QFETCH(int, index);
        const QString file = FFiles.filePath(QStringLiteral("quit.xlsx"));
        const TWaitCase c = (WaitCases(file) + HistoryListCases(file)).at(index);
        ScriptedMsgDlg boxes;
        // After the row, the console runs again as after a new start: a wait that
        // began after the quit (a window's second wait, say) found the console
        // quitting, and every later wait would give up at once until a wait's loop
        // runs again (the next rows and functions would open nothing). Whether one
        // began depends on how fast the window got to it.
        const auto runAgain = qScopeGuard([] {
            QEventLoop again;
            QTimer::singleShot(0, &again, &QEventLoop::quit);
            TWindowWait::Exec(again);
        });
        QPointer<QWidget> w = OpenWindow(c);
        const auto close = qScopeGuard([&w] { delete w.data(); });
        QVERIFY(w);
        QVERIFY(FServer.Pause());
        bool returned = false;
        QTimer operatorHand;
        operatorHand.setInterval(10);
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            if (!(c.Waiting ? c.Waiting(w) : WaitProgress(w) != nullptr))
                return;
            operatorHand.stop();
            QCoreApplication::quit();
        });
        QTimer::singleShot(0, this, [&] {
            operatorHand.start();
            c.Start(w);
            returned = true;
        });
        {
            // The console's own loop, as it runs in the program.
            TWatchdog watchdog(FServer, 120);
            QCoreApplication::exec();
            watchdog.Stop();
            QVERIFY2(!watchdog.Fired(), "the console waited for the server to quit");
        }
        QVERIFY(returned);
        QVERIFY2(WaitBoxes(boxes).isEmpty(), qPrintable(WaitBoxes(boxes).join(QLatin1Char('|'))));
        QVERIFY(FServer.Resume());
    }

    // The action of a one-instance window handed the selected intersection, clicked
    // again while its opener reads that intersection's name and lists on a paused
    // server: one window of it, the one registered.
    void secondClickWhileOpenerWaits_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("windowClass");
        QTest::newRow("detector traffic statistics") << "actOpenTFDT_HS_Stt"
                                                     << "TfrmTFDT_HS_Stt";
        QTest::newRow("intersection traffic statistics") << "actOpenTCDV_TR_Stt"
                                                         << "TfrmTCDV_TR_Stt";
        QTest::newRow("traffic analysis") << "actOpenEmAnalysis"
                                          << "TfrmEmAnalysis";
    }
    void secondClickWhileOpenerWaits()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        ScriptedMsgDlg boxes;
        TLC_INFO_SET set;
        const TMainActionDef *def = FindMainActionDef(action);
        QVERIFY(def);
        const TOpenContext ctx = MenuContext(action, windowClass);
        const auto windows = [windowClass] { return WindowsOf(windowClass); };
        const auto cleanUp = qScopeGuard([&] { qDeleteAll(windows()); });
        // Opened once with the server answering (the data module's connection and
        // lists ready, as in a console that has run a while), then closed.
        if (DM->ConnectionLost())
            DM->Reconnect();
        QVERIFY(OpenActionWindow(*def, ctx, set, QRect()));
        QCOMPARE(windows().size(), 1);
        qDeleteAll(windows());
        QVERIFY(FServer.Pause());
        TWatchdog watchdog(FServer, 120);
        bool secondOpened = false, firstOpened = false;
        QTimer operatorHand;
        operatorHand.setInterval(10);
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            bool waiting = false;
            for (QWidget *w : windows())
                waiting = waiting || w->findChild<QProgressDialog *>() != nullptr;
            if (!waiting)
                return;
            operatorHand.stop();
            // The server answers the second opener (were there one) at once.
            FServer.Resume();
            secondOpened = OpenActionWindow(*def, ctx, set, QRect());
        });
        operatorHand.start();
        QTimer::singleShot(0, this, [&] { firstOpened = OpenActionWindow(*def, ctx, set, QRect()); });
        QTRY_VERIFY_WITH_TIMEOUT(firstOpened && secondOpened, 180000);
        watchdog.Stop();
        QVERIFY(!watchdog.Fired());
        QCOMPARE(windows().size(), 1);
        QVERIFY(windows().first()->isVisible());
        QCOMPARE(TWindowRegistry::Find(windowClass), windows().first());
    }

    // A window whose number was typed on a paused server, closed while another wait
    // runs inside its own (another window's search with its progress window, or a
    // box), the server answering then: once the waits have returned the window is
    // gone, whether or not it had events of its own posted meanwhile, the registry
    // no longer finds it, and its menu item opens a new one.
    void closedInsideAnotherWait_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("numberEdit");
        QTest::addColumn<bool>("box");
        QTest::addColumn<bool>("posted");
        const struct
        {
            const char *Action, *Class, *Edit;
        } windows[] = {{"actOpenTFDT_HS_Stt", "TfrmTFDT_HS_Stt", "edtSrchValue"},
                       {"actOpenTCDV_TR_Stt", "TfrmTCDV_TR_Stt", "edtSrchValue"},
                       {"actOpenEmAnalysis", "TfrmEmAnalysis", "edtTCDV"}};
        for (const auto &w : windows)
            for (const bool box : {false, true})
                for (const bool posted : {false, true})
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1, %2%3")
                                       .arg(QLatin1String(w.Class),
                                            box ? QStringLiteral("a box") : QStringLiteral("another search"),
                                            posted ? QStringLiteral(", an event of its own posted") : QString())))
                        << w.Action << w.Class << w.Edit << box << posted;
    }
    void closedInsideAnotherWait()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        QFETCH(QString, numberEdit);
        QFETCH(bool, box);
        QFETCH(bool, posted);
        ScriptedMsgDlg boxes;
        TLC_INFO_SET set;
        const TMainActionDef *def = FindMainActionDef(action);
        QVERIFY(def);
        const TOpenContext ctx = MenuContext(action, windowClass);
        QPointer<QWidget> other; // the window searched meanwhile (of the same class, maybe)
        const auto windows = [windowClass, &other] { return WindowsOf(windowClass, other); };
        const auto cleanUp = qScopeGuard([&] {
            FServer.Resume();
            qDeleteAll(windows());
            delete other.data();
        });
        if (DM->ConnectionLost())
            DM->Reconnect();
        QVERIFY(OpenActionWindow(*def, ctx, set, QRect()));
        QPointer<QWidget> w = TWindowRegistry::Find(windowClass);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(!WaitProgress(w), 60000);
        auto *edit = w->findChild<QLineEdit *>(numberEdit);
        QVERIFY(edit);
        if (!box) {
            auto *stats = new TfrmTCDV_TR_Stt;
            stats->SetTCDV_ID(3);
            stats->cbxSearchType->setCurrentIndex(1);
            stats->edtSttYmd->setDate(kDay);
            stats->setAttribute(Qt::WA_DeleteOnClose, true);
            stats->show();
            other = stats;
        }
        QVERIFY(FServer.Pause());
        TWatchdog watchdog(FServer, 120);
        // The statements of the console under way on the server (none once it has
        // answered every read).
        const auto serverBusy = [this] {
            QSqlDatabase probe = FServer.Open(QStringLiteral("probe"));
            return TestConsole::Scalar(
                       probe,
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1'"
                                      " AND COMMAND = 'Query' AND ID <> CONNECTION_ID()")
                           .arg(QLatin1String(kDb)))
                != 0;
        };
        enum { Typing, Nesting, Closed, Answered } step = Typing;
        bool typedReturned = false, nestedReturned = false;
        QPointer<QDialog> dialog;
        QTimer operatorHand;
        operatorHand.setInterval(10);
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            switch (step) {
            case Typing:
                // The number's reads wait: the other wait begins inside that one.
                if (!WaitProgress(w))
                    return;
                step = Nesting;
                QTimer::singleShot(0, this, [&] {
                    if (box) {
                        QDialog d;
                        d.setWindowTitle(QStringLiteral("box"));
                        dialog = &d;
                        d.exec();
                    } else {
                        static_cast<TfrmTCDV_TR_Stt *>(other.data())->actSearch->trigger();
                    }
                    nestedReturned = true;
                });
                return;
            case Nesting: {
                const bool under = box ? dialog && dialog->isVisible()
                                       : other && WaitProgress(other) && WaitProgress(other)->isVisible();
                if (!under)
                    return;
                step = Closed;
                if (posted)
                    QCoreApplication::postEvent(w, new QEvent(QEvent::User));
                w->close();
                FServer.Resume();
                return;
            }
            case Closed:
                // The box is closed once the server has answered the window's reads.
                if (box && serverBusy())
                    return;
                step = Answered;
                if (dialog)
                    dialog->reject();
                return;
            case Answered:
                operatorHand.stop();
                return;
            }
        });
        operatorHand.start();
        QTimer::singleShot(0, this, [&] {
            TypeDigit(edit, Qt::Key_Backspace);
            typedReturned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(typedReturned && nestedReturned && !operatorHand.isActive(), 180000);
        watchdog.Stop();
        QVERIFY(!watchdog.Fired());
        QTRY_VERIFY2_WITH_TIMEOUT(w.isNull(), "the closed window stays", 30000);
        QVERIFY(!TWindowRegistry::Find(windowClass));
        QVERIFY(OpenActionWindow(*def, ctx, set, QRect()));
        QWidget *again = TWindowRegistry::Find(windowClass);
        QVERIFY(again);
        QVERIFY(again->isVisible());
        QCOMPARE(windows().size(), 1);
    }

    // The console told to end (its exit: the main window closed and the
    // application quit; or SIGTERM, as at a logout) while an editor's save holds a
    // transaction open on a worker (3 s after the end was asked) and a history
    // read waits, one inside the other's wait: the read is given up, the save
    // commits before the console's loop has returned, and its row is stored (an
    // independent reader's count). One SIGTERM a process: that row comes last.
    void quitLetsASaveFinish_data()
    {
        QTest::addColumn<bool>("saveOutside");
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("exit, the read waits inside the save's wait") << true << false;
        QTest::newRow("exit, the save waits inside the read's wait") << false << false;
        QTest::newRow("SIGTERM, the read waits inside the save's wait") << true << true;
    }
    void quitLetsASaveFinish()
    {
        QFETCH(bool, saveOutside);
        QFETCH(bool, bySignal);
        static int row = 0;
        const int id = ++row;
        if (id == 1)
            QVERIFY(FServer.Run("CREATE TABLE TST_QUIT_SAVE (ID INT PRIMARY KEY) ENGINE=InnoDB;", kDb));
        ScriptedMsgDlg boxes;
        const auto runAgain = qScopeGuard([] {
            QEventLoop again;
            QTimer::singleShot(0, &again, &QEventLoop::quit);
            TWindowWait::Exec(again);
        });
        if (DM->ConnectionLost())
            DM->Reconnect();
        // The main window: its close comes right before the application's quit.
        QWidget main;
        std::atomic<bool> ending{false};
        struct TEndWatch : QObject
        {
            std::atomic<bool> *Ending;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Close)
                    *Ending = true;
                return false;
            }
        } endWatch;
        endWatch.Ending = &ending;
        main.installEventFilter(&endWatch);
        main.show();
        QWidget editor, history;
        editor.show();
        history.show();
        std::atomic<bool> saving{false}, reading{false};
        bool committed = false, saveReturned = false, readReturned = false;
        QSqlError saveOpen;
        const auto save = [&] {
            RunWorkerConnectionJob(
                &editor, QStringLiteral("save"), DM->ConnectionFactory(), QStringLiteral("TestSave"),
                [&](QSqlDatabase db) {
                    QSqlQuery q(db);
                    bool ok
                        = db.transaction() && q.exec(QStringLiteral("INSERT INTO TST_QUIT_SAVE VALUES (%1)").arg(id));
                    saving = true;
                    // The transaction stays open until 3 s after the end was asked.
                    QDeadlineTimer bound(120000);
                    while (ok && !ending && !bound.hasExpired())
                        ok = q.exec(QStringLiteral("SELECT SLEEP(0.05)"));
                    ok = ok && q.exec(QStringLiteral("SELECT SLEEP(3)"));
                    committed = ok && db.commit();
                },
                &saveOpen);
            saveReturned = true;
        };
        const auto read = [&] {
            QSqlError e;
            HistoryRunAside(
                DM->ConnectionFactory(),
                [&reading](QSqlDatabase &db, QSqlError *error) {
                    reading = true;
                    QSqlQuery q(db);
                    const bool ok = q.exec(QStringLiteral("SELECT SLEEP(300)"));
                    *error = q.lastError();
                    return ok;
                },
                &e);
            readReturned = true;
        };
        if (bySignal) {
            TQuitSignals *ends = TQuitSignals::Install(qApp);
            QVERIFY(ends);
            connect(ends, &TQuitSignals::quitRequested, &main, [&main] { EndConsoleBySignal(&main); });
        }
        enum { Outer, Inner, Ending, Ended } step = Outer;
        QTimer operatorHand;
        operatorHand.setInterval(10);
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            switch (step) {
            case Outer:
                if (!(saveOutside ? saving : reading))
                    return;
                step = Inner;
                QTimer::singleShot(0, this, [&] { saveOutside ? read() : save(); });
                return;
            case Inner:
                if (!(saveOutside ? reading : saving))
                    return;
                step = Ending;
                if (bySignal) {
                    ::raise(SIGTERM);
                } else {
                    main.close();
                    QCoreApplication::quit();
                }
                return;
            case Ending:
            case Ended:
                return;
            }
        });
        QTimer::singleShot(0, this, [&] {
            operatorHand.start();
            saveOutside ? save() : read();
        });
        {
            TWatchdog watchdog(FServer, 120);
            QCoreApplication::exec();
            watchdog.Stop();
        }
        operatorHand.stop();
        QVERIFY(ending);
        QVERIFY(saveReturned);
        QVERIFY(readReturned);
        QVERIFY2(!saveOpen.isValid(), qPrintable(saveOpen.text()));
        QVERIFY2(committed, "the save's transaction was cut");
        QSqlDatabase reader = FServer.Open(QStringLiteral("reader"));
        QCOMPARE(
            TestConsole::Scalar(reader, QStringLiteral("SELECT COUNT(*) FROM TST_QUIT_SAVE WHERE ID = %1").arg(id)), 1);
    }
};

QTEST_MAIN(TestWindowWaits)
#include "tst_window_waits.moc"
