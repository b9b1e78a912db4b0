#pragma once
// TWindowCore: what every console window owns, whatever its Qt class (a dialog,
// a plain widget window, a window inside a frame): its text table with the
// language wiring, its edit session with the one question before edits are
// dropped, and the close guard that asks that question once per closing.
// TfrmBase is built on it; a window that cannot derive TfrmBase (a QWidget
// window, a frame's window) keeps one beside its widgets so that its language
// switch, close and "another number" go the same way.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/frames/EditSession.h"

class QEvent;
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
};
