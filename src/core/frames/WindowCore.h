#pragma once
// TWindowCore: what every console window owns, whatever its Qt class (a dialog,
// a plain widget window, a window inside a frame): its text table with the
// language wiring, its edit session with the one question before edits are
// dropped, and the close guard that asks that question once per closing.
// TfrmBase is built on it; a window that cannot derive TfrmBase (a QWidget
// window, a frame's window) keeps one beside its widgets so that its language
// switch, close and "another number" go the same way.
//
// The core also keeps the window sound while it is freed: from the start of its
// destruction (the base window's destructor, or the window closed or hidden as
// its base classes take it down) no handler of the window or of its parts runs, and an
// open cell editor goes without its value being taken (EndHandlers), so that a
// focus leaving a typed number or a cell never reaches a half-destroyed window.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/frames/EditSession.h"

class QEvent;
class QWindow;
class TsiLangLinked;

class TWindowCore : public QObject
{
    Q_OBJECT
public:
    // window: the window this serves (the core is its child); table: its text table
    // (see Link).
    explicit TWindowCore(QWidget *window, const QString &table = QString(),
                         std::function<void()> retranslate = {});

    // Links the language to `table` (again, when the table differs): `retranslate`
    // runs on every language change and on Lang()->Retranslate(), which the window
    // calls once its widgets exist.
    void Link(const QString &table, std::function<void()> retranslate);
    TsiLangLinked *Lang() const { return FLang; }

    // The window's edit session: its grids and pages with unsaved edits.
    TEditSession &Session() { return FSession; }
    const TEditSession &Session() const { return FSession; }
    // The question before the edits of `members` (all when empty) are dropped
    // (another number, a reload, closing): true when none holds edits or the
    // operator agrees.
    bool ConfirmDiscard(const QList<int> &members = {});
    // The window's own question text and caption (empty: the kit's question),
    // read at the time of the question.
    void SetDiscardTexts(std::function<QString()> text, std::function<QString()> caption);

    // Whether the window may close now (default: ConfirmDiscard over the whole
    // session); a window adds its own conditions (a page still loading) here.
    void SetCanClose(std::function<bool()> canClose) { FCanClose = std::move(canClose); }
    // The close guard: the answer of CanClose, asked once per closing (kept until
    // the window shows again).
    bool MayClose();
    // Puts the close guard in front of the window's own close handling: a close
    // the guard refuses never reaches the window's closeEvent (a window that
    // handles its close itself calls MayClose there instead).
    void GuardClose();

    // Unsaved edits: a dirty member of the session, or a cell editor still open on a
    // value other than its cell's (not yet taken).
    bool Unsaved() const;

    // The core of a window (null when it keeps none).
    static TWindowCore *Of(const QWidget *window);
    // A cell editor is open in one of the window's grids.
    static bool CellBeingEditedForTest(const QWidget *window);
    // A cell editor of the window's grids shows a value other than its cell's (a
    // value typed and not yet taken, or refused).
    static bool CellValuePending(const QWidget *window);
    // Every open cell editor of the window ends without its value being taken.
    static void DropCellEdits(QWidget *window);
    // The window is being freed: none of its handlers, nor those of its parts, runs
    // from now on (their signals blocked, the application's signals disconnected
    // from them), and its open cell editors end without their values.
    static void EndHandlers(QWidget *window);
    // The console quits: one question ("discard?") when any window other than
    // those saving (TWindowWait::SaveUnderWay) holds unsaved edits. Yes: their cell
    // editors end, and their close guards ask nothing more. True when none holds
    // edits or the operator agrees.
    static bool ConfirmDiscardEveryWindow(QWidget *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> FWindow;
    TsiLangLinked *FLang = nullptr;
    QString FTable;
    TEditSession FSession;
    std::function<QString()> FDiscardText, FDiscardCaption;
    std::function<bool()> FCanClose;
    bool FCloseAgreed = false;
    bool FGuardClose = false;
    // The window's own class, once it was shown: another one means that its
    // destructors have begun.
    const QMetaObject *FClass = nullptr;
    QPointer<QWindow> FHandle; // the window's platform window, watched for its close
    bool BeingDestroyed() const;
};
