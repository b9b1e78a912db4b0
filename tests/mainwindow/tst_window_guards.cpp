// Every window the console can open, opened on the demo city as the operator opens
// it, asks before it drops unsaved edits, and only then:
//   - a window with an editable grid gets one value changed; closing and Esc (where
//     Esc closes the window) each ask once, another number in its number box asks
//     once where it would load other rows; No keeps the window and the edit, a
//     language switch keeps it without a question, Yes on closing closes it;
//   - a window whose map page lets the operator edit on it (arrows dragged, a route
//     drawn) asks once on closing after its page said it holds edits; No keeps it,
//     Yes closes it;
//   - a window whose edits live in a dialog it opens (the transfer window's holiday
//     all-download dialog), on its page (the point editors' points) or in a list it
//     loads from a workbook (the outline tool, with a workbook another program
//     wrote) gets its edit there, and the dialog or window asks the same way; F5 of
//     a point editor asks once and No keeps the edit;
//   - a window without edits closes without a question; only the windows named as
//     having nothing to edit may make no edit, every other row that made none fails.
// The windows come from the main window's action table and from the registry of
// window classes, so a window that a library registers later is checked as well. A
// failure names the window and the step.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

#include "ConsoleUnderTest.h"
#include "WhenReady.h"
#include "core/grid/GridModel.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "mainwindow/ConsoleWindows.h"
#include "mainwindow/MainActionsUnit.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/untMain.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/untSimpleNodeEditor.h"

namespace {

const char *const kDb = "tst_window_guards";
// The selection the windows are opened with: a group and one of its intersections.
constexpr int kGroup = 2;
constexpr int kLc = 41;
// How long a window may refuse to close while its map page loads: as long as a
// loaded machine takes; the bound only ends the wait on a page that never loads.
constexpr int kLoadingMs = 60000;

// A map page of the window still loads (its rows may come with its end; a page late
// past its bound loads no longer: its window keeps what it read and may close).
bool PageLoading(const QWidget *window)
{
    for (const TMapViewController *c : window->findChildren<TMapViewController *>())
        if (c->IsLoading())
            return true;
    return false;
}

// The question before edits are dropped: the kit's, or the window's own where it
// has one.
bool IsDiscardQuestion(const TMsgDlgRequest &r, const QString &windowClass)
{
    static const QString kit = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");
    const QString own = siText(windowClass, QStringLiteral("strNotSaved"));
    return r.kind == mkQuestion && (r.text == kit || (own != QLatin1String("strNotSaved") && r.text == own));
}

// The questions among the boxes shown from `from` on.
int Questions(const ScriptedMsgDlg &boxes, int from)
{
    int n = 0;
    const QList<TMsgDlgRequest> all = boxes.requests();
    for (int i = from; i < all.size(); ++i)
        n += all.at(i).kind == mkQuestion ? 1 : 0;
    return n;
}

// An edit the operator made in a grid: where, and the value it left.
struct TGridEdit
{
    QPointer<TGridModel> Model;
    int Record = -1;
    int Column = -1;
    QVariant Value;
    bool Kept() const { return Model && Model->RecordCount() > Record && Model->Value(Record, Column) == Value; }
};

// A value that differs from `old` and that a column of this kind takes.
QList<QVariant> Candidates(const QVariant &old)
{
    bool number = false;
    const qlonglong n = old.toLongLong(&number);
    if (number && !old.toString().isEmpty())
        return {n + 1, n - 1, 1, 0};
    const QString t = old.toString();
    return {t.isEmpty() ? QStringLiteral("1") : t.left(qMax(0, t.size() - 1)) + QStringLiteral("7"), QStringLiteral("1")};
}

// Changes one value of the first editable grid with rows (through the model, as a
// posted cell editor does). An edit whose Model is null: the window has none.
TGridEdit EditOneValue(QWidget *window)
{
    for (TGridView *v : window->findChildren<TGridView *>()) {
        TGridModel *m = v->GridModel();
        if (!m || m->ReadOnly() || m->RecordCount() == 0 || !v->isVisibleTo(window))
            continue;
        const int rec = qMax(0, v->FocusedRecord());
        for (int col = 0; col < m->ColumnCount(); ++col) {
            if (!m->Column(col).Visible)
                continue;
            const QModelIndex i = m->index(rec, col);
            if (!(m->flags(i) & Qt::ItemIsEditable))
                continue;
            const QVariant old = m->Value(rec, col);
            for (const QVariant &value : Candidates(old)) {
                if (value.toString() == old.toString() || !m->setData(i, value, Qt::EditRole))
                    continue;
                if (!m->HasChanges())
                    continue;
                return {m, rec, col, m->Value(rec, col)};
            }
        }
    }
    return {};
}

// A window whose grids are empty: a row added with its Add action (a dialog that
// it opens is cancelled), then one value changed.
TGridEdit AddAndEditOneValue(QWidget *window)
{
    QAction *add = window->findChild<QAction *>(QStringLiteral("actAdd"));
    if (!add || !add->isEnabled())
        return {};
    TConsoleUnderTest::RejectingDialogs(window, [add] { add->trigger(); });
    QCoreApplication::processEvents();
    return EditOneValue(window);
}

// The number box of a window that loads by intersection or group number.
QLineEdit *NumberBox(QWidget *window, bool *group)
{
    for (const char *name : {"edtTCDV", "edtSA"}) {
        auto *e = window->findChild<QLineEdit *>(QLatin1String(name));
        if (e && e->isVisibleTo(window) && e->isEnabled() && !e->isReadOnly()) {
            *group = QLatin1String(name) == QLatin1String("edtSA");
            return e;
        }
    }
    return nullptr;
}

int OtherNumber(bool group, int current)
{
    QSqlQuery q(DM->Con());
    q.exec(group ? QStringLiteral("SELECT SA_NO FROM SCS_M_SAOPERATE ORDER BY SA_NO")
                 : QStringLiteral("SELECT INT_LCNO FROM SCS_M_INTLC ORDER BY INT_LCNO"));
    while (q.next())
        if (q.value(0).toInt() != current && q.value(0).toInt() < 10)
            return q.value(0).toInt();
    return 0;
}

// The windows whose page lets the operator edit on it: they take the page's word.
const QSet<QString> &PageEditors()
{
    static const QSet<QString> classes{"TfrmTCDV_E_PhaseMvmt", "TPPCLinkForm"};
    return classes;
}

// The windows whose edit is not a row of the grids they open with (OwnEdit makes it:
// a dialog of theirs, a point on the page, a workbook loaded, a target typed, every
// intersection's entries): no rows of theirs to wait for.
const QSet<QString> &EditedOtherwise()
{
    static const QSet<QString> classes{"TfrmTCDV_C_DBUpDn",   "TfrmSimpleNodeEditor", "TfrmSimpleTFDTEditor",
                                       "TfrmOptionBoardInfo", "TFormSaTool",          "TFormCopyGroup",
                                       "TFormCopyInt"};
    return classes;
}

// The windows that hold nothing an operator edits: live views, history, reports,
// statistics and pickers. Every other window must take an edit here.
const QSet<QString> &NothingToEdit()
{
    static const QSet<QString> classes{
        "TfrmSYS_M", "TfrmSA_M", "TfrmTCDV_M", "TfrmTCDV_M_State", "TfrmCURR_EV", "TfrmSA_C_Control",
        "TfrmTCDV_C_Control", "TfrmEventHistory", "TEventDayForm", "TfrmSA_HS_Join", "TfrmSA_HS_Sgnl",
        "TfrmTCDV_HS_Phase", "TfrmTCDV_HS_Sgnl", "TfrmTCDV_TR", "TfrmTCDV_TR_Stt", "TfrmTFDT_HS", "TfrmTFDT_HS_Stt",
        "TfrmTFDT_NOW", "TfrmEmAnalysis", "TFormActControlCount", "TFormSpillbackCount", "TFormTcdvControlInfoReport",
        "TFormTcdvCycleStatusHistoryByTime", "TFormTcdvCycleStatusTodByTime", "TFormTcdvOperateInfoReport",
        "TProgramInfoForm", "TfrmSA_S", "TfrmTCDV_S", "TfrmSA_S_Conf", "TfrmSA_E_Cycle", "TfrmTCDV_Conf",
        "TPPCIntOperateHistoryForm", "TLinkLocationHistoryForm", "TAppEmergencyHistoryForm", "TAppEmergencyLocationForm",
        "TfrmLinkTool", "TfrmNodeTool"};
    return classes;
}

// Every row of a grid model, as shown.
QStringList ModelRows(const TGridModel *m)
{
    QStringList rows;
    for (int r = 0; m && r < m->RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->ColumnCount(); ++c)
            cells << m->Text(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// An edit made where the window keeps it other than in its own grid: the widget
// that asks before dropping it (the window, or a dialog it opened) and whether the
// edit is still there.
struct TOwnEdit
{
    QPointer<QWidget> Target;
    std::function<bool()> Kept;
};

// The window's own way to an edit, by its class; an empty Target when it has none.
TOwnEdit OwnEdit(QWidget *window, const QString &windowClass)
{
    if (windowClass == QLatin1String("TfrmTCDV_C_DBUpDn")) {
        // the holiday all-download dialog, opened by the window's button: a grid of its own
        QAction *open = window->findChild<QAction *>(QStringLiteral("actDnLoadHolydayPlanAll"));
        if (!open)
            return {};
        open->trigger();
        QCoreApplication::processEvents();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible()
                && QString::fromLatin1(top->metaObject()->className()) == QLatin1String("TFormHolydayAllDownloadDlg")) {
                const TGridEdit e = EditOneValue(top);
                if (!e.Model)
                    return {};
                return {top, [e] { return e.Kept(); }};
            }
        return {};
    }
    if (windowClass == QLatin1String("TfrmSimpleNodeEditor") || windowClass == QLatin1String("TfrmSimpleTFDTEditor")) {
        // a point put on the page (its word to the window, as the page says it)
        auto *points = dynamic_cast<TSimplePointEditor *>(window);
        if (!points)
            return {};
        points->PageMessage(QStringLiteral("insertNode"), {QStringLiteral("37.51"), QStringLiteral("127.01"), 900});
        QAction *save = window->findChild<QAction *>(QStringLiteral("actSave"));
        if (!save || !save->isEnabled())
            return {};
        QPointer<QAction> saved(save);
        return {window, [saved] { return saved && saved->isEnabled(); }};
    }
    if (windowClass == QLatin1String("TfrmOptionBoardInfo")) {
        // the entries of every intersection, then a value changed or a row added
        auto *all = window->findChild<QCheckBox *>(QStringLiteral("cbxAllTCDV"));
        if (all && !all->isChecked())
            all->click();
        QCoreApplication::processEvents();
        TGridEdit e = EditOneValue(window);
        if (!e.Model)
            e = AddAndEditOneValue(window);
        if (!e.Model)
            return {};
        return {window, [e] { return e.Kept(); }};
    }
    if (windowClass == QLatin1String("TFormSaTool")) {
        // a list loaded from a workbook openpyxl wrote (tests/intersection/data/interop,
        // its README says how), not yet written to the database
        auto *load = window->findChild<QPushButton *>(QStringLiteral("btnLoad"));
        auto *view = window->findChild<TGridView *>(QStringLiteral("gtvGrid"));
        if (!load || !view)
            return {};
        const QStringList listed = ModelRows(view->GridModel());
        {
            ScriptedFileDialog files;
            files.enqueue(qEnvironmentVariable("SC_SOURCE_DIR")
                          + QStringLiteral("/tests/intersection/data/interop/outlines-openpyxl.xlsx"));
            load->click();
            QCoreApplication::processEvents();
        }
        QPointer<TGridModel> model(view->GridModel());
        const QStringList loaded = ModelRows(model);
        if (loaded.isEmpty() || loaded == listed)
            return {};
        return {window, [model, loaded] { return model && ModelRows(model) == loaded; }};
    }
    if (windowClass == QLatin1String("TFormCopyGroup") || windowClass == QLatin1String("TFormCopyInt")) {
        // a copy set up: the target number typed
        auto *target = window->findChild<QLineEdit *>(QStringLiteral("nedtDest"));
        if (!target)
            return {};
        target->setFocus();
        target->selectAll();
        QTest::keyClicks(target, QStringLiteral("9"));
        QPointer<QLineEdit> typed(target);
        return {window, [typed] { return typed && typed->text() == QLatin1String("9"); }};
    }
    return {};
}

} // namespace

class TestWindowGuards : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

    // Closes the window, answering `answer` to a question; tried again once its page
    // has loaded when it refused without a question while the page loaded. The
    // questions asked.
    int CloseAnswering(QWidget *w, int answer, const std::function<void(QWidget *)> &how)
    {
        QPointer<QWidget> guard(w);
        for (;;) {
            const int before = boxes->count();
            boxes->enqueue(answer);
            const bool loading = PageLoading(w);
            how(w);
            QCoreApplication::processEvents();
            const int asked = Questions(*boxes, before);
            if (asked == 0)
                boxes->clear(); // the answer was not taken
            if (asked > 0 || !guard || !guard->isVisible() || !loading)
                return asked;
            // (bounded only for a page that never ends its loading in this city)
            if (!TestSteps::WaitUntil([&guard] { return !guard || !PageLoading(guard); }, kLoadingMs))
                return asked;
        }
    }

private slots:
    void initTestCase()
    {
        const QString failed = StartConsole(kDb, kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase() { StopConsole(); }

    void everyWindowAsksOnceBeforeDroppingEdits_data() { AddEveryWindowRows(); }
    void everyWindowAsksOnceBeforeDroppingEdits()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        boxes->clear();
        QPointer<QWidget> w = Open(action, windowClass);
        QVERIFY2(w, qPrintable(windowClass + ": no window opened"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // A window with a map page reads its rows once the page has loaded: the edit
        // is made on them, not on a row added before they replace it (bounded only for
        // a page that never ends its loading in this city).
        (void)TestSteps::WaitUntil([&w] { return !w || !PageLoading(w); }, kLoadingMs);
        QVERIFY2(w, qPrintable(windowClass + ": the window went by itself"));
        boxes->clear();
        TGridEdit edit = EditOneValue(w);
        if (!edit.Model)
            edit = AddAndEditOneValue(w);
        if (!edit.Model && !NothingToEdit().contains(windowClass) && !EditedOtherwise().contains(windowClass)
            && !PageEditors().contains(windowClass)) {
            // rows that come a moment later (loaders on their threads, a page): once they are in,
            // however late a loaded machine brings them
            QTest::qWaitFor(
                [&] {
                    edit = EditOneValue(w);
                    return edit.Model != nullptr;
                },
                60000);
        }
        // The point editors' F5 belongs to the administrator: on while the row runs.
        const bool admin = DM->G_ADMIN_MODE;
        const auto restoreAdmin = qScopeGuard([admin] { DM->G_ADMIN_MODE = admin; });
        DM->G_ADMIN_MODE = true;
        const TOwnEdit own = edit.Model ? TOwnEdit() : OwnEdit(w, windowClass);
        // Where the edit is kept and which widget asks before dropping it.
        const QPointer<QWidget> target = own.Target ? own.Target : w;
        const std::function<bool()> kept = edit.Model ? std::function<bool()>([edit] { return edit.Kept(); }) : own.Kept;
        const auto closeIt = [](QWidget *x) { x->close(); };
        const auto escIt = [](QWidget *x) {
            QWidget *target = x->focusWidget() ? x->focusWidget() : x;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
        };

        // Edits on the map page, where the page can tell of them: the page's word comes
        // right before each try to close (a load of the page redraws it from the database).
        QPointer<TMapViewController> ctl = w->findChild<TMapViewController *>();
        const auto pageEditThenClose = [ctl](QWidget *x) {
            if (ctl)
                ctl->DispatchNative(QStringLiteral("pageDirty"), {});
            x->close();
        };
        const bool pageEdits = !edit.Model && !own.Target && ctl && ctl->DispatchNative(QStringLiteral("pageDirty"), {});
        QVERIFY2(pageEdits == (!edit.Model && !own.Target && PageEditors().contains(windowClass)),
                 qPrintable(windowClass + (pageEdits ? ": takes page edits" : ": takes no page edits")));
        // Every row makes an edit, but for the windows that hold nothing to edit.
        const bool edited = edit.Model || own.Target || pageEdits;
        QVERIFY2(edited != NothingToEdit().contains(windowClass),
                 qPrintable(windowClass + (edited ? ": made an edit, though named as holding nothing to edit"
                                                  : ": made no edit")));
        if (pageEdits) {
            int asked = CloseAnswering(w, mrNo, pageEditThenClose);
            QVERIFY2(asked == 1, qPrintable(QStringLiteral("%1: closing with page edits asked %2 times")
                                                .arg(windowClass).arg(asked)));
            QVERIFY2(IsDiscardQuestion(boxes->last(), windowClass), qPrintable(windowClass + ": " + boxes->last().text));
            QVERIFY2(w && w->isVisible(), qPrintable(windowClass + ": closed after No"));
            asked = CloseAnswering(w, mrYes, pageEditThenClose);
            QVERIFY2(asked == 1, qPrintable(QStringLiteral("%1: closing with page edits asked %2 times")
                                                .arg(windowClass).arg(asked)));
            QVERIFY2(!w || !w->isVisible(), qPrintable(windowClass + ": still open after Yes"));
            TWindowRegistry::CloseAllForTest();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return;
        }

        if (!edit.Model && !own.Target) {
            // Nothing edited: closing asks nothing. (A window whose map page never ends
            // its loading here keeps refusing, as it does while a page loads.)
            const int asked = CloseAnswering(w, mrNo, closeIt);
            QVERIFY2(asked == 0, qPrintable(QStringLiteral("%1: asked %2 without edits: %3")
                                                .arg(windowClass).arg(asked).arg(boxes->last().text)));
            if (w && w->isVisible()) {
                qWarning("%s: still loading, not closed", qPrintable(windowClass));
                w->hide();
                w->deleteLater();
            }
            TWindowRegistry::CloseAllForTest();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return;
        }

        // Closing with the edit: one question; No keeps the window and the edit.
        int asked = CloseAnswering(target, mrNo, closeIt);
        QVERIFY2(asked == 1, qPrintable(QStringLiteral("%1: closing asked %2 times").arg(windowClass).arg(asked)));
        QVERIFY2(IsDiscardQuestion(boxes->last(), windowClass), qPrintable(windowClass + ": " + boxes->last().text));
        QVERIFY2(target && target->isVisible(), qPrintable(windowClass + ": closed after No"));
        QVERIFY2(kept(), qPrintable(windowClass + ": the edit is gone after No"));

        // Esc: a window that Esc closes asks once; No keeps it and the edit.
        const bool escCloses = qobject_cast<QDialog *>(target.data()) != nullptr;
        boxes->clear();
        boxes->enqueue(mrNo);
        escIt(target);
        QCoreApplication::processEvents();
        asked = Questions(*boxes, 0);
        boxes->clear();
        QVERIFY2(asked == (escCloses ? 1 : 0),
                 qPrintable(QStringLiteral("%1: Esc asked %2 times").arg(windowClass).arg(asked)));
        QVERIFY2(target && target->isVisible(), qPrintable(windowClass + ": closed by Esc after No"));
        QVERIFY2(kept(), qPrintable(windowClass + ": the edit is gone after Esc"));

        // Another number in the number box: a box that would load other rows asks
        // once; one that only finds a row of the list asks nothing. Either way No
        // keeps the edit.
        bool group = false;
        if (QLineEdit *box = NumberBox(target, &group)) {
            const QString shown = box->text();
            const int other = OtherNumber(group, shown.toInt());
            QVERIFY(other > 0);
            boxes->clear();
            boxes->enqueue(mrNo);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QString::number(other));
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();
            asked = Questions(*boxes, 0);
            QVERIFY2(asked <= 1,
                     qPrintable(QStringLiteral("%1: another number asked %2 times").arg(windowClass).arg(asked)));
            QVERIFY2(kept(), qPrintable(windowClass + ": the edit is gone after another number"));
            if (asked == 1)
                QVERIFY2(IsDiscardQuestion(boxes->last(), windowClass), qPrintable(windowClass + ": " + boxes->last().text));
            boxes->clear();
        }

        // F5 where the window has it: it never drops the edit without asking; where it
        // reads the edited rows again (the point editors) it asks once and No keeps them.
        if (QAction *reload = target->findChild<QAction *>(QStringLiteral("actWebViewRefresh"));
            reload && reload->isEnabled()) {
            boxes->clear();
            boxes->enqueue(mrNo);
            reload->trigger();
            QCoreApplication::processEvents();
            asked = Questions(*boxes, 0);
            QVERIFY2(asked <= 1, qPrintable(QStringLiteral("%1: F5 asked %2 times").arg(windowClass).arg(asked)));
            if (asked == 1)
                QVERIFY2(IsDiscardQuestion(boxes->last(), windowClass), qPrintable(windowClass + ": " + boxes->last().text));
            QVERIFY2(kept(), qPrintable(windowClass + ": the edit is gone after F5"));
            if (windowClass == QLatin1String("TfrmSimpleNodeEditor") || windowClass == QLatin1String("TfrmSimpleTFDTEditor"))
                QVERIFY2(asked == 1, qPrintable(windowClass + ": F5 asked nothing"));
            boxes->clear();
        }

        // A language switch keeps the edit and asks nothing.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QCOMPARE(Questions(*boxes, 0), 0);
        QVERIFY2(kept(), qPrintable(windowClass + ": the edit is gone after a language switch"));

        // Yes discards: the window closes.
        asked = CloseAnswering(target, mrYes, closeIt);
        QVERIFY2(asked == 1, qPrintable(QStringLiteral("%1: closing asked %2 times").arg(windowClass).arg(asked)));
        QVERIFY2(!target || !target->isVisible(), qPrintable(windowClass + ": still open after Yes"));
        TWindowRegistry::CloseAllForTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime(); // windows with a map page
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestWindowGuards t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_window_guards.moc"
