// Every window the console can open, opened on the demo city as the operator opens
// it: where an Insert of it adds a row to a grid (every grid's own Insert, on
// whichever tab it is), that row is a row to save. Insert, then Save answered Yes:
// the row is stored (the grid holds it after the reload that follows "saved"), or
// the save says why it was not and the row stays in the grid.
// A blank row that the save drops without a word, or that leaves Save off, fails.
// The windows come from the main window's action table and the registry of window
// classes; a window without an Insert that adds a row has nothing to check.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "ConsoleUnderTest.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

const char *const kDb = "tst_inserted_rows";
constexpr int kGroup = 2;
constexpr int kLc = 41;

const QString kSaveQuestion = QStringLiteral("저장하시겠습니까?");
const QString kSaved = QStringLiteral("저장되었습니다.");

// The record count of every grid of the window.
QHash<TGridView *, int> Counts(QWidget *window)
{
    QHash<TGridView *, int> out;
    for (TGridView *v : window->findChildren<TGridView *>())
        if (v->GridModel())
            out.insert(v, v->GridModel()->RecordCount());
    return out;
}

// Brings the tab pages that hold `part` of `window` to the front, as the operator
// picks a tab.
void ShowPageOf(QWidget *part, QWidget *window)
{
    for (QWidget *p = part; p && p != window; p = p->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget())) {
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(p);
            else
                stack->setCurrentWidget(p);
        }
}

// Runs `step` while any modal dialog it opens is cancelled at once; the class of
// the dialog cancelled, or empty.
QString CancellingDialogs(QWidget *window, const std::function<void()> &step)
{
    QString cancelled;
    QTimer cancel;
    cancel.setInterval(20);
    QObject::connect(&cancel, &QTimer::timeout, [window, &cancelled] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != window)
            if (auto *d = qobject_cast<QDialog *>(modal)) {
                cancelled = QString::fromLatin1(d->metaObject()->className());
                d->reject();
            }
    });
    cancel.start();
    step();
    cancel.stop();
    QCoreApplication::processEvents();
    return cancelled;
}

} // namespace

class TestInsertedRows : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString failed = StartConsole(kDb, kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // the save's question and the question before edits are dropped are answered Yes
        boxes->setResponderForTest([](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrYes) : -1; });
    }
    void cleanupTestCase() { StopConsole(); }

    void insertedRowIsStoredOrNamed_data() { AddEveryWindowRows(); }
    void insertedRowIsStoredOrNamed()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        const auto closeAll = qScopeGuard([] {
            TWindowRegistry::CloseAllForTest();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        QPointer<QWidget> w = Open(action, windowClass);
        QVERIFY2(w, qPrintable(windowClass + ": no window opened"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Every Insert of the window (a grid's own: "actAdd" and a suffix, with its
        // Save, Search and button of the same suffix), in the window's order.
        QStringList suffixes;
        for (QAction *a : w->findChildren<QAction *>())
            if (a->objectName().startsWith(QLatin1String("actAdd")))
                suffixes << a->objectName().mid(int(qstrlen("actAdd")));
        QStringList skipped;
        int checked = 0;
        for (const QString &suffix : std::as_const(suffixes)) {
            QString why;
            InsertedRowStoredOrNamed(w, windowClass, suffix, &why);
            if (QTest::currentTestFailed())
                return;
            if (why.isEmpty())
                ++checked;
            else
                skipped << QStringLiteral("actAdd%1: %2").arg(suffix, why);
        }
        if (!checked)
            QSKIP(qPrintable(skipped.isEmpty() ? QStringLiteral("no Insert and Save")
                                               : skipped.join(QLatin1String("; "))));
    }

private:
    // Insert `suffix` of the window (actAdd and the suffix), then its Save answered
    // Yes: the row is stored or the save says why not and keeps it. *skipped says
    // why the Insert has nothing to check.
    void InsertedRowStoredOrNamed(QWidget *w, const QString &windowClass, const QString &suffix, QString *skipped)
    {
        auto *add = w->findChild<QAction *>(QStringLiteral("actAdd") + suffix);
        auto *save = w->findChild<QAction *>(QStringLiteral("actSave") + suffix);
        // the operator's Insert: a button over the action
        QWidget *button = w->findChild<QWidget *>(QStringLiteral("btnAdd") + suffix);
        ShowPageOf(button, w);
        if (!add || !save || !add->isVisible() || !button || !button->isVisibleTo(w)) {
            *skipped = QStringLiteral("no Insert and Save");
            return;
        }
        const QString at = QStringLiteral("%1 (actAdd%2)").arg(windowClass, suffix);
        // the operator searches first (a register shows its rows on the search)
        if (auto *search = w->findChild<QAction *>(QStringLiteral("actSearch") + suffix); search && search->isEnabled())
            CancellingDialogs(w, [search] { search->trigger(); });
        if (!add->isEnabled()) {
            *skipped = QStringLiteral("Insert is off for the selection the window is opened with");
            return;
        }

        const QHash<TGridView *, int> before = Counts(w);
        boxes->clear();
        const QString dialog = CancellingDialogs(w, [add] { add->trigger(); });
        TGridView *grid = nullptr;
        const QHash<TGridView *, int> after = Counts(w);
        for (auto it = after.begin(); it != after.end(); ++it)
            if (it.value() == before.value(it.key()) + 1)
                grid = it.key();
        if (!grid) {
            // a dialog of its own, cancelled: nothing to add
            if (!dialog.isEmpty()) {
                *skipped = "Insert opens " + dialog;
                return;
            }
            // Insert refused with a word (a full list, no intersection chosen)
            QVERIFY2(boxes->count() > 0, qPrintable(at + ": Insert added no row and said nothing"));
            *skipped = QStringLiteral("Insert refused with a message");
            return;
        }
        TGridModel *m = grid->GridModel();
        const int rows = m->RecordCount();

        QVERIFY2(save->isEnabled(), qPrintable(at + ": Save is off with an inserted row"));
        boxes->clear();
        CancellingDialogs(w, [save] { save->trigger(); });
        QList<TMsgDlgRequest> said;
        for (const TMsgDlgRequest &r : boxes->requests())
            if (!(r.kind == mkQuestion && r.text == kSaveQuestion))
                said << r;
        QVERIFY2(!said.isEmpty(),
                 qPrintable(QStringLiteral("%1: the save said nothing; the grid holds %2 of %3 rows")
                                .arg(at)
                                .arg(m->RecordCount())
                                .arg(rows)));
        // stored and read again, or refused naming why and kept
        QVERIFY2(m->RecordCount() == rows,
                 qPrintable(QStringLiteral("%1: after \"%2\" the grid holds %3 of %4 rows")
                                .arg(at, said.last().text)
                                .arg(m->RecordCount())
                                .arg(rows)));
        if (said.last().text != kSaved)
            QVERIFY2(m->HasChanges(), qPrintable(at + ": the refused row is no longer a row to save"));
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime(); // windows with a map page
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestInsertedRows t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_inserted_rows.moc"
