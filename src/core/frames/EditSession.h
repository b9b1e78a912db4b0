#pragma once
// TEditSession: the one edit session of a window with several grids and pages.
// Each grid or page takes part as a member with its own answers: whether it
// holds unsaved edits, its checks, the questions it asks before writing, its
// write (throws to fail) and its reload. The session gives the window one
// question, the checks of every member, every member's changed rows in ONE
// transaction, the boxes, reload and refocus, and the close guard: the
// window's CanClose() returns EditSessionConfirmDiscard, so Esc, the close
// button and Close ask before unsaved edits are dropped; another number asks
// the same before it is loaded.
//
// A failed write rolls the transaction back over every member; nothing is
// reloaded, so every grid keeps its edits and row states.
//
// The logic part (Dirty, Check, Write, Reload) needs no window; the window part
// (EditSessionSave, EditSessionConfirmDiscard) shows the boxes through
// ShowMsgDlg. See core/README.md, "A window of several grids".
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

#include "core/grid/GridHelpers.h"
#include "core/grid/GridModel.h"

class QWidget;
class TGridController;
class TGridView;

// One grid or page of a session.
struct TEditMember
{
    QString Name;
    // Unsaved edits (required).
    std::function<bool()> Dirty;
    // Posts an open cell editor into the model (before any question or check).
    std::function<void()> Post;
    // The member's checks; rtn false with the text of the first problem (the
    // member focuses the offending cell itself).
    std::function<TRtnBoolStr()> Check;
    // Questions the member asks after the checks and before the transaction
    // (e.g. what to do with deleted rows); false cancels the save.
    std::function<bool()> Prepare;
    // Writes the member's changed rows on the connection, inside the session's
    // transaction; returns the number of rows written; throws to fail. It runs on
    // the save's worker (EditSessionSave), the window taking no input meanwhile:
    // it reads its models and values only (what it needs of the window's boxes
    // taken before, in Prepare or by the save's caller) and makes its look-ups on `db`.
    std::function<int(QSqlDatabase db)> Write;
    // Loads the member again after a committed save.
    std::function<void()> Reload;
    // Shows the problem of a failed check (the cell focused, its editor opened).
    std::function<void()> FocusProblem;
    // The grid of a grid member (AddGrid), whose rows another console touched are
    // asked about and, left out, kept edited over its reload.
    TGridModel *Model = nullptr;
    // The member's rows are one set (a ring's steps and what is worked out from
    // them): No to any of them keeps them all unsaved, so they hold no other edits
    // for the question's No to save; its Write writes nothing of them then.
    bool OneSet = false;
};

// A member's check from a grid check: rtn true when it passed; otherwise the
// offending cell focused in `view` (may be null) and the text of its kind
// (required, else duplicate; empty texts: the data module's).
TRtnBoolStr GridCheckProblem(TGridView *view, const TGridCheckResult &check, const QString &requiredText = QString(),
                             const QString &duplicateText = QString());

struct TEditCheckResult
{
    bool Ok = true;
    int Member = -1; // index of the member whose check failed
    QString Message;
};

struct TEditWriteResult
{
    bool Ok = true;
    int Count = 0; // rows written by every member
    int FailedMember = -1; // member whose write failed (-1: the transaction itself)
    QString Error;
    QList<int> Written; // the members written (in order), when committed
    bool ConnectionLost = false; // the connection was lost: nothing is stored...
    bool OutcomeUnknown = false; // ...unless the commit went out unanswered
    QSqlError DbError;
};

class TEditSession
{
public:
    // Adds a member; returns its index.
    int Add(TEditMember member);
    // A grid member: dirty while the model holds changed rows, checked for its
    // required (Tag-1) cells and, with dupCheck, its primary key; each changed
    // row written through `rowSave` on the save's connection (SaveGridRows inside
    // the session's transaction); reloaded through `reload`. The view (may be
    // null) gets the post and the focus of a problem.
    using TRowSave = std::function<void(QSqlDatabase db, const TGridRow &row)>;
    int AddGrid(const QString &name, TGridModel *model, TGridView *view, TRowSave rowSave, std::function<void()> reload,
                bool dupCheck = true, const QString &requiredText = QString(),
                const QString &duplicateText = QString());

    // A grid whose save is its controller's (a close-guard member without a
    // write): dirty while the controller says edited; its open editor is posted.
    int AddController(const QString &name, TGridController *controller);

    int Count() const { return FMembers.size(); }
    TEditMember &Member(int i) { return FMembers[i]; }
    const TEditMember &Member(int i) const { return FMembers[i]; }

    // Posts every member's open editor.
    void Post() const;
    bool Dirty() const;
    // The dirty members among `members` (all when empty), in order.
    QList<int> DirtyMembers(const QList<int> &members = {}) const;
    // The checks of the given members in order; the first problem ends them.
    TEditCheckResult Check(const QList<int> &members) const;
    // Every given member's Prepare in order; false as soon as one refuses.
    bool Prepare(const QList<int> &members) const;
    // Writes the given members (those with a Write) in ONE transaction on `db` (started unless the
    // caller has one open): committed after the last member, rolled back when
    // any member throws. The models are not touched. With `stale`, the grid rows
    // take its answers and a run that finds rows another console touched rolls
    // back with them in stale->Found (TStaleRowsScope).
    TEditWriteResult Write(QSqlDatabase db, const QList<int> &members, TStaleRows *stale = nullptr) const;
    // Reloads the given members.
    void Reload(const QList<int> &members) const;

private:
    QList<TEditMember> FMembers;
};

// ---------------------------------------------------------------- window part

struct TEditSaveOptions
{
    // The members the save covers (empty: every member); of them only the dirty
    // ones are checked and written.
    QList<int> Members;
    // Writes the covered members whether they hold edits or not (a window that
    // writes what it shows).
    bool WriteClean = false;
    // The question (default T_SaveQryMsg / T_SaveQryCaption); Ask false skips it.
    bool Ask = true;
    QString Question;
    QString QuestionCaption;
    // The success box also when no row was written.
    bool SuccessAlways = false;
    // Called after a commit, before the reload (e.g. a refresh flag).
    std::function<void(const TEditWriteResult &)> OnCommitted;
    // The connection (default: the data module's).
    std::function<QSqlDatabase()> Connection;
};

// The whole save of a window: posts, asks, checks every dirty member (failed:
// the validation box, the member's problem shown), lets members ask their own
// questions, writes every dirty member in one transaction (failed: the failure
// box, every edit kept), the success box, the reload of the written members.
// Rows of the grids that another console deleted or changed since they were read
// are asked about once (StaleRowsQuestion): Yes writes this window's rows, No
// writes the others and keeps those edited, without the success box.
// True when committed (also when nothing was dirty: nothing to do, no box).
bool EditSessionSave(QWidget *owner, const TEditSession &session, const TEditSaveOptions &options = {});

// The question before a window's unsaved edits are dropped (closing, another
// number): true when no member (of `members`; all when empty) is dirty or the
// operator agrees. `text` and `caption` replace the kit's question when the
// window has its own.
bool EditSessionConfirmDiscard(QWidget *owner, const TEditSession &session, const QString &text = QString(),
                               const QString &caption = QString(), const QList<int> &members = {});
