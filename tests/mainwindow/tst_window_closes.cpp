// Every window the console can open goes at any moment, as an operator closes it or
// as the console frees it while it is shown: with a cell being edited (a value typed
// and not yet taken), with a number typed into its number box or spinner and not yet
// taken, and during an export (cancelled). In the sanitizer build a handler of the
// window that runs on it half-destroyed is a use of freed memory and fails the row.
// A close during a save that waits for another writer's lock is refused and says
// so, whichever way the window is closed, and the save then stores what it was given.
// A quit asks once about the unsaved edits of every window (an open cell editor's
// value among them), then goes: the cell editors end before anything is freed.
// The windows come from the main window's action table and the registry of window
// classes; a failure names the window, the moment and the way.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QSemaphore>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "ConsoleUnderTest.h"
#include "core/login/EndSignals.h"
#include "core/progress/WindowWait.h"
#include "core/progress/WorkerJob.h"
#include "core/services/FileDialogService.h"
#include "core/frames/WindowCore.h"
#include "core/grid/GridView.h"
#include "WhenReady.h"
#include "mapview/MapViewControllerUnit.h"
#include "foundation/QuitSignals.h"
#include "network/untSimpleNodeEditor.h"

namespace {

const char *const kDb = "tst_window_closes";
constexpr int kGroup = 2;
constexpr int kLc = 41;
// A bound on waits, only so that one that never ends fails the row.
constexpr int kWaitMs = 60000;

enum class TMoment { CellEdited, NumberTyped, ExportRunning };
enum class TWay { Closed, Freed };

const QString kDiscard = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");
const QString kExit = QStringLiteral("교통신호제어 운영 단말을 종료하시겠습니까?");
const QString kSavingClose = QStringLiteral("변경 내용을 저장하고 있습니다. 저장이 끝난 뒤에 창을 닫을 수 있습니다.");
const QString kSavingQuit
    = QStringLiteral("변경 내용을 저장하고 있는 창이 있습니다. 저장이 끝난 뒤에 종료할 수 있습니다.");

// The texts of the boxes shown from `from` on.
QStringList BoxTexts(const ScriptedMsgDlg &boxes, int from = 0)
{
    QStringList texts;
    const QList<TMsgDlgRequest> all = boxes.requests();
    for (int i = from; i < all.size(); ++i)
        texts << all.at(i).text;
    return texts;
}

// Opens the editor of the first editable cell of a grid of the window (its rows
// loaded, else one row added) and types `text` into it, leaving it open. False when
// the window has no such cell.
bool EditACell(QWidget *w, const QString &text)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
            auto *table = qobject_cast<QTableView *>(v);
            QAbstractItemModel *m = v->model();
            if (!m || v->window() != w || !v->isVisibleTo(w) || !v->isEnabled()
                || v->editTriggers() == QAbstractItemView::NoEditTriggers)
                continue;
            for (int r = 0; r < qMin(m->rowCount(), 8); ++r)
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QModelIndex i = m->index(r, c);
                    if (!(m->flags(i) & Qt::ItemIsEditable)
                        || (table && (table->isColumnHidden(c) || table->isRowHidden(r))))
                        continue;
                    v->setFocus();
                    v->setCurrentIndex(i);
                    v->edit(i);
                    QWidget *editor = v->indexWidget(i);
                    if (!editor)
                        continue;
                    editor->setFocus();
                    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
                        line->selectAll();
                        QTest::keyClicks(line, text);
                    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor)) {
                        spin->selectAll();
                        QTest::keyClicks(spin, text);
                    } else if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->count() > 1) {
                        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
                    }
                    return TWindowCore::CellBeingEdited(w);
                }
        }
        QAction *add = w->findChild<QAction *>(QStringLiteral("actAdd"));
        if (attempt > 0 || !add || !add->isEnabled())
            return false;
        TConsoleUnderTest::RejectingDialogs(w, [add] { add->trigger(); });
        QCoreApplication::processEvents();
    }
    return false;
}

// Types another number into the window's spinner that takes its number on Enter or
// when it loses the focus, else into its intersection or group number box, without
// Enter. False when the window has neither.
bool TypeANumber(QWidget *w)
{
    for (QSpinBox *s : w->findChildren<QSpinBox *>()) {
        if (s->window() != w || !s->isVisibleTo(w) || !s->isEnabled() || s->isReadOnly() || s->keyboardTracking()
            || s->maximum() <= s->minimum())
            continue;
        s->setFocus();
        s->selectAll();
        QTest::keyClicks(s, QString::number(s->value() < s->maximum() ? s->value() + 1 : s->minimum()));
        return true;
    }
    for (const char *name : {"edtTCDV", "edtSA"}) {
        auto *e = w->findChild<QLineEdit *>(QLatin1String(name));
        if (!e || !e->isVisibleTo(w) || !e->isEnabled() || e->isReadOnly())
            continue;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("3"));
        return true;
    }
    return false;
}

// The window's export action (the first enabled one), null when it has none.
QAction *ExportAction(QWidget *w)
{
    for (QAction *a : w->findChildren<QAction *>())
        if (a->objectName().startsWith(QLatin1String("act")) && a->objectName().contains(QLatin1String("Export"))
            && !a->objectName().contains(QLatin1String("All")) && a->isEnabled())
            return a;
    return nullptr;
}

// Runs `then` once the window's wait shows its progress window (made at the
// wait's start), from the wait's own event loop.
class TAtProgress : public QObject
{
public:
    TAtProgress(QWidget *window, std::function<void()> then) : FThen(std::move(then))
    {
        window->installEventFilter(this);
    }
    bool Ran = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::ChildAdded && !FPosted
            && qobject_cast<QProgressDialog *>(static_cast<QChildEvent *>(e)->child())) {
            FPosted = true;
            QTimer::singleShot(0, this, [this] {
                Ran = true;
                FThen();
            });
        }
        return false;
    }

private:
    std::function<void()> FThen;
    bool FPosted = false;
};

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The browser runtime's own teardown of a page frees an object with a sized delete
// of another size (inside the runtime's library): that one check is off here.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

class TestWindowCloses : public QObject, public TConsoleUnderTest
{
    Q_OBJECT
    QTemporaryDir FFiles;

    // Closes the window as the operator does, Yes to a question; tried again once its
    // pages have ended loading when it refuses without one (its page still loads).
    // The boxes' texts.
    QStringList CloseAnswering(const QPointer<QWidget> &w)
    {
        const int from = boxes->count();
        const auto loading = [&w] {
            for (TMapViewController *c : w ? w->findChildren<TMapViewController *>() : QList<TMapViewController *>())
                if (c->IsLoading())
                    return true;
            return false;
        };
        while (w && w->isVisible()) {
            const int before = boxes->count();
            const bool pageLoading = loading();
            boxes->enqueue(mrYes);
            w->close();
            QCoreApplication::processEvents();
            if (boxes->count() > before && w && w->isVisible())
                break; // asked, and still there
            if (!w || !w->isVisible() || !pageLoading)
                break; // gone, or refused for no page of its
            if (!TestSteps::WaitUntil([&] { return !loading(); }, kWaitMs))
                break;
        }
        return BoxTexts(*boxes, from);
    }

    // The console's own pages (html/ of the build): a window that refuses its close
    // while its page loads can close once the page has loaded.
    void LinkPages()
    {
        const QString html = folder->dir.filePath(QStringLiteral("html"));
        QVERIFY(QFileInfo::exists(html)
                || QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/html"), html));
    }

    void RestartConsole()
    {
        StopConsole();
        const QString failed = StartConsole(kDb, kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        LinkPages();
    }

    // Closes the window `how` ("its close", "its Close action", "Esc", "every window
    // closed", "the console's exit", or "logout": SIGTERM), Yes to whatever is asked;
    // the boxes shown meanwhile.
    QStringList CloseWhileItSaves(QWidget *w, const QString &how)
    {
        boxes->clear();
        boxes->enqueue({mrYes, mrYes});
        if (how == QLatin1String("its close")) {
            w->close();
        } else if (how == QLatin1String("its Close action")) {
            if (QAction *close = w->findChild<QAction *>(QStringLiteral("actClose")))
                close->trigger();
        } else if (how == QLatin1String("Esc")) {
            QWidget *target = w->focusWidget() ? w->focusWidget() : w;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
        } else if (how == QLatin1String("every window closed")) {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top != main.get())
                    top->close();
        } else if (how == QLatin1String("logout")) {
            ::raise(SIGTERM);
        } else {
            main->close();
        }
        const QStringList shown = BoxTexts(*boxes);
        boxes->clear();
        return shown;
    }

    // The node editor's save of a moved and a renamed node waiting for another
    // writer's lock, and its window closed `how` meanwhile (see the rows below).
    void SaveClosedMeanwhile(const QString &how)
    {
        const bool logout = how == QLatin1String("logout");
        static int round = 0;
        ++round;
        QPointer<QWidget> opened = Open(QString(), QStringLiteral("TfrmSimpleNodeEditor"));
        auto *w = qobject_cast<TSimplePointEditor *>(opened.data());
        QVERIFY(w);
        QPointer<QWidget> guard(w);
        // the page has appended the stored points and ended its load
        QVERIFY2(
            QTest::qWaitFor(
                [w] { return w->Model().FindByID(QStringLiteral("1220000006")) >= 0 && !w->actCancel->isEnabled(); },
                kWaitMs),
            "the page never appended the stored points");
        QTest::qWait(0);
        qint64 moved = -1;
        for (const TNetRow &row : w->Model().Rows())
            if (row.ID == QLatin1String("1220000003"))
                moved = row.KeyValue; // the page's mark of its marker
        QVERIFY(moved > 0);
        const QString lat = QStringLiteral("37.52%1").arg(round);
        const QString name = QStringLiteral("논현역 %1").arg(round);
        w->PageMessage(QStringLiteral("updateNode"), {lat, QStringLiteral("127.0352483"), QVariant(moved)});
        const int renamed = w->Model().FindByID(QStringLiteral("1220000006"));
        QVERIFY(renamed >= 0);
        QVERIFY(w->EditCell(renamed, 1, name));

        // another writer of the network holds its lock
        QSqlDatabase other = QSqlDatabase::cloneDatabase(DM->Con(), QStringLiteral("other_writer"));
        const auto closeOther = qScopeGuard([&other] {
            other.rollback();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other_writer"));
        });
        QVERIFY(other.open());
        QVERIFY(other.transaction());
        QSqlQuery lock(other);
        QVERIFY2(lock.exec(QStringLiteral("SELECT LAYER_NAME FROM SCS_M_LAYER WHERE LAYER_NAME IN ('NODE', 'LINK') "
                                          "FOR UPDATE")),
                 qPrintable(lock.lastError().text()));

        boxes->clear();
        bool saveReturned = false;
        QStringList during;
        QTimer operatorHand;
        operatorHand.setInterval(10);
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            if (!guard || !TWindowWait::SaveUnderWay(guard))
                return;
            operatorHand.stop();
            during = CloseWhileItSaves(guard, how);
            other.rollback(); // the lock is released
        });
        operatorHand.start();
        QTimer::singleShot(0, this, [&] {
            w->PageMessage(QStringLiteral("saveToFile"),
                           {QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}")});
            saveReturned = true;
        });
        if (logout) // the console ends once the save's wait has returned
            QCoreApplication::exec();
        QTRY_VERIFY_WITH_TIMEOUT(saveReturned, kWaitMs);
        QVERIFY2(!during.contains(kDiscard), qPrintable(during.join(QLatin1Char('|'))));
        QVERIFY2(!during.contains(kExit), qPrintable(during.join(QLatin1Char('|'))));
        QCOMPARE(during.count(how == QLatin1String("the console's exit") ? kSavingQuit : kSavingClose), logout ? 0 : 1);
        if (logout) {
            QVERIFY(!main->isVisible());
        } else {
            QVERIFY2(guard && guard->isVisible(), "the window went while it saved");
            QVERIFY(main->isVisible());
        }
        // what the operator was never told is dropped is stored
        QSqlDatabase reader = QSqlDatabase::cloneDatabase(DM->Con(), QStringLiteral("reader"));
        {
            QVERIFY(reader.open());
            QSqlQuery r(reader);
            QVERIFY(r.exec(QStringLiteral("SELECT NODE_ID, NODE_NAME, NODE_LAT FROM SCS_M_NODE WHERE NODE_ID IN "
                                          "('1220000003', '1220000006') ORDER BY NODE_ID")));
            QStringList rows;
            while (r.next())
                rows << r.value(0).toString() + QLatin1Char('|') + r.value(1).toString() + QLatin1Char('|')
                        + r.value(2).toString();
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows.at(0).section(QLatin1Char('|'), 2), lat);
            QCOMPARE(rows.at(1).section(QLatin1Char('|'), 1, 1), name);
            reader.close();
        }
        reader = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        if (logout) {
            QVERIFY2(!BoxTexts(*boxes).contains(kDiscard), qPrintable(BoxTexts(*boxes).join(QLatin1Char('|'))));
            return;
        }
        // the save has ended: the window closes, asking nothing
        boxes->clear();
        guard->close();
        QCoreApplication::processEvents();
        QVERIFY2(!guard || !guard->isVisible(), qPrintable(BoxTexts(*boxes).join(QLatin1Char('|'))));
        QVERIFY2(!BoxTexts(*boxes).contains(kDiscard), qPrintable(BoxTexts(*boxes).join(QLatin1Char('|'))));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FFiles.isValid());
        const QString failed = StartConsole(kDb, kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        LinkPages();
    }

    void cleanupTestCase() { StopConsole(); }

    void cleanup()
    {
        if (!boxes)
            return;
        boxes->setDefaultAnswerForTest(mrYes); // what a row left edited goes
        TWindowRegistry::CloseAllForTest();
        for (QWidget *w : ShownWindows())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : ShownWindows()) // one that refused (its page still loads) is freed
            if (!TWindowWait::SaveUnderWay(w))
                delete w;
        boxes->setDefaultAnswerForTest(mrNo);
        boxes->clear();
    }

    // Every window × every moment × closed (Yes to its question) or freed while shown:
    // the window goes and nothing of it runs on after (the sanitizer build sees any
    // use of its freed parts). A window without the moment's part (no grid to edit, no
    // number, no export) skips the row.
    void everyWindowGoesAtAnyMoment_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("moment");
        QTest::addColumn<int>("way");
        const QList<std::pair<TMoment, const char *>> moments{{TMoment::CellEdited, "a cell being edited"},
                                                              {TMoment::NumberTyped, "a number typed, not taken"},
                                                              {TMoment::ExportRunning, "an export running"}};
        const QList<std::pair<TWay, const char *>> ways{{TWay::Closed, "closed"}, {TWay::Freed, "freed while shown"}};
        for (const auto &[action, cls] : EveryWindow())
            for (const auto &[moment, momentName] : moments)
                for (const auto &[way, wayName] : ways)
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1, %2, %3")
                            .arg(action.isEmpty() ? cls : action, QLatin1String(momentName), QLatin1String(wayName))))
                        << action << cls << int(moment) << int(way);
    }
    void everyWindowGoesAtAnyMoment()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        QFETCH(int, moment);
        QFETCH(int, way);
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        boxes->clear();
        QPointer<QWidget> w = Open(action, windowClass);
        QVERIFY2(w, qPrintable(windowClass + ": no window opened"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        QTest::qWaitForWindowActive(w, 2000);
        boxes->clear();
        const auto goes = [this, &w, way] {
            if (TWay(way) == TWay::Freed) {
                delete w.data();
                return;
            }
            const QStringList asked = CloseAnswering(w);
            QVERIFY2(asked.count(kDiscard) <= 1, qPrintable(asked.join(QLatin1Char('|'))));
            // (a window refuses its close while its page loads, as its own rule says;
            // a load that never ends here is the pages' matter: the window is freed)
            const TMapViewController *page = w ? w->findChild<TMapViewController *>() : nullptr;
            if (w && w->isVisible() && asked.isEmpty() && page && page->IsLoading()) {
                qWarning("%s: its page still loads, freed", qPrintable(w->metaObject()->className()));
                delete w.data();
                return;
            }
            QVERIFY2(!w || !w->isVisible(), qPrintable(QStringLiteral("still open after: ") + asked.join('|')));
        };

        switch (TMoment(moment)) {
        case TMoment::CellEdited:
            if (!EditACell(w, QStringLiteral("999")))
                QSKIP("no cell to edit");
            goes();
            break;
        case TMoment::NumberTyped:
            if (!TypeANumber(w))
                QSKIP("no number box");
            goes();
            break;
        case TMoment::ExportRunning: {
            QAction *exportAction = ExportAction(w);
            if (!exportAction)
                QSKIP("no export");
            ScriptedFileDialog files;
            files.enqueue(FFiles.filePath(windowClass + QStringLiteral(".xlsx")));
            bool went = false;
            // (freed from within the export's wait as the console frees a window:
            // by a deletion the wait keeps back until it has returned)
            TAtProgress atProgress(w, [&] {
                went = true;
                if (TWay(way) == TWay::Freed)
                    w->deleteLater();
                else
                    goes();
            });
            boxes->setDefaultAnswerForTest(mrYes);
            exportAction->trigger();
            boxes->setDefaultAnswerForTest(mrNo);
            if (!went && w) {
                if (TWay(way) == TWay::Freed)
                    delete w.data();
                else
                    goes();
            }
            break;
        }
        }
        if (QTest::currentTestFailed())
            return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY2_WITH_TIMEOUT(!w || !w->isVisible(), "the window stays", kWaitMs);
    }

    // Every window × every way of closing it while a save of the window waits for the
    // centre database (its statements on a worker, as every save that waits runs): the
    // close asks nothing about dropping edits (one made where the window takes one),
    // says once that the window saves, and the window stays until the save has ended.
    void everyWindowRefusesItsCloseWhileItSaves_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("how");
        for (const auto &[action, cls] : EveryWindow())
            for (const char *how : {"its close", "Esc", "every window closed", "the console's exit"})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(action.isEmpty() ? cls : action, QLatin1String(how))))
                    << action << cls << QString::fromLatin1(how);
    }
    void everyWindowRefusesItsCloseWhileItSaves()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        QFETCH(QString, how);
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        QPointer<QWidget> w = Open(action, windowClass);
        QVERIFY2(w, qPrintable(windowClass + ": no window opened"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (EditACell(w, QStringLiteral("1")))
            for (TGridView *grid : w->findChildren<TGridView *>())
                grid->PostEdit();
        boxes->clear();
        QSemaphore ended;
        bool returned = false;
        QStringList during;
        QTimer operatorHand;
        operatorHand.setInterval(10);
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            if (!w || !TWindowWait::SaveUnderWay(w))
                return;
            operatorHand.stop();
            during = CloseWhileItSaves(w, how);
            ended.release();
        });
        operatorHand.start();
        QTimer::singleShot(0, this, [&] {
            QSqlError openError;
            RunWorkerConnectionJob(
                w, QStringLiteral("save"), DM->ConnectionFactory(), QStringLiteral("TestSave"),
                [&ended](QSqlDatabase) { ended.acquire(); }, &openError);
            returned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(returned, kWaitMs);
        QVERIFY2(!during.contains(kDiscard), qPrintable(during.join(QLatin1Char('|'))));
        QVERIFY2(!during.contains(kExit), qPrintable(during.join(QLatin1Char('|'))));
        const QString saying = how == QLatin1String("the console's exit") ? kSavingQuit : kSavingClose;
        if (how == QLatin1String("Esc"))
            QVERIFY2(during.count(saying) <= 1, qPrintable(during.join(QLatin1Char('|'))));
        else
            QVERIFY2(during.count(saying) == 1, qPrintable(during.join(QLatin1Char('|'))));
        QVERIFY2(w && w->isVisible(), "the window went while it saved");
        QVERIFY(main->isVisible());
    }

    // A node editor moves one node and renames another and saves while another writer
    // holds the network's lock; its window is closed meanwhile (its close, every
    // window closed, the console's exit): the close asks nothing about dropping the
    // edits, says that it saves and is refused; once the lock is released both edits
    // are stored, and the window then closes without a question.
    void closeDuringASaveThatWaits_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"its close", "its Close action", "every window closed", "the console's exit"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void closeDuringASaveThatWaits()
    {
        QFETCH(QString, how);
        SaveClosedMeanwhile(how);
    }

    // The console's exit with windows holding unsaved edits, a cell editor left open
    // among them (the signal manager's start-up values after their save refused an
    // out-of-range value): after the exit's own question one question about the
    // edits; Yes ends the console and frees every window, No keeps the console, the
    // window and its open editor. Runs last: each row starts the console anew.
    void exitAsksOnceAboutEveryWindowsEdits_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes: the console ends") << mrYes;
        QTest::newRow("No: the console and the edit stay") << mrNo;
    }
    void exitAsksOnceAboutEveryWindowsEdits()
    {
        QFETCH(int, answer);
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        QPointer<QWidget> startup = Open(QString(), QStringLiteral("TfrmTCDV_E_SignalManagerVariable"));
        QVERIFY(startup);
        QVERIFY(QTest::qWaitForWindowExposed(startup));
        startup->activateWindow();
        QTest::qWaitForWindowActive(startup, 2000);
        // A second window with an edit of its own, and one without any.
        QPointer<QWidget> offsets = Open(QString(), QStringLiteral("TFormTcdvOffsetInfo"));
        QVERIFY(offsets);
        QVERIFY(QTest::qWaitFor([&] { return EditACell(offsets, QStringLiteral("7")); }, kWaitMs));
        TGridView *offsetGrid = offsets->findChild<TGridView *>();
        QVERIFY(offsetGrid);
        offsetGrid->PostEdit();
        QVERIFY(TWindowCore::Of(offsets) && TWindowCore::Of(offsets)->Unsaved());
        startup->activateWindow();
        QTest::qWaitForWindowActive(startup, 2000);
        // a value past its range typed into a number row, the save refusing it
        QVERIFY(EditACell(startup, QStringLiteral("99999")));
        boxes->clear();
        if (QAction *save = startup->findChild<QAction *>(QStringLiteral("actSave")); save && save->isEnabled())
            save->trigger();
        QCoreApplication::processEvents();
        if (!TWindowCore::CellBeingEdited(startup))
            QVERIFY(EditACell(startup, QStringLiteral("99999")));
        QVERIFY(TWindowCore::CellBeingEdited(startup));
        QVERIFY(TWindowCore::Of(startup)->Unsaved());

        boxes->clear();
        boxes->enqueue({mrYes, answer});
        main->close();
        QCoreApplication::processEvents();
        const QStringList asked = BoxTexts(*boxes);
        QCOMPARE(asked, (QStringList{kExit, kDiscard}));
        if (answer == mrNo) {
            QVERIFY(main->isVisible());
            QVERIFY(startup && startup->isVisible());
            QVERIFY(TWindowCore::CellBeingEdited(startup));
            boxes->clear();
            return;
        }
        QVERIFY(!main->isVisible());
        QVERIFY(!TWindowCore::CellBeingEdited(startup));
        // the console frees its main window and every window with it
        boxes->clear();
        main.reset();
        QVERIFY(!startup);
        QVERIFY(!offsets);
        QCOMPARE(BoxTexts(*boxes), QStringList());
        RestartConsole();
    }

    // The same save with the console told to end by SIGTERM (a logout): nothing is
    // asked, the save stores both edits before the console's loop returns. One SIGTERM
    // a process: this comes last.
    void logoutDuringASaveThatWaits()
    {
        TQuitSignals *ends = TQuitSignals::Install(qApp);
        QVERIFY(ends);
        connect(ends, &TQuitSignals::quitRequested, main.get(), [this] { EndConsoleBySignal(main.get()); });
        SaveClosedMeanwhile(QStringLiteral("logout"));
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime(); // windows with a map page
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // as the console starts it: before any thread of an export reads the environment
    StartMapViewRuntime();
    TestWindowCloses t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_window_closes.moc"
