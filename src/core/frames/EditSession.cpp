/*
 * Gathers a window's grids and pages into one edit session whose members are bundles of callbacks,
 * and runs the window's save over them. AddGrid and AddController build members from a grid model
 * or a controller; the session methods then call each member's callbacks by its index in the
 * member list. EditSessionSave uses them in a fixed order: Post, the covered dirty members that
 * have a Write, Check, Prepare, Write in one transaction (run again after the stale-rows
 * question), then the boxes, OnCommitted and Reload. EditSessionConfirmDiscard posts and asks
 * before dirty edits are dropped.
 */
#include "core/frames/EditSession.h"

#include <QApplication>
#include <QPointer>
#include <optional>

#include "core/grid/GridControllerUnit.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/progress/WindowWait.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

namespace {

// An empty list stands for every member: with count 3 it gives {0, 1, 2}; a non-empty list is
// returned unchanged.
QList<int> AllOr(const QList<int> &members, int count)
{
    if (!members.isEmpty())
        return members;
    QList<int> all;
    for (int i = 0; i < count; ++i)
        all << i;
    return all;
}

} // namespace

TRtnBoolStr GridCheckProblem(TGridView *view, const TGridCheckResult &check, const QString &requiredText,
                             const QString &duplicateText)
{
    TRtnBoolStr r;
    if (check.Ok)
        return r;
    r.rtn = false;
    // A duplicate key takes the duplicate text and every other problem the required text; an empty
    // caller text falls back to the kit's.
    if (check.Problem == TGridCheckResult::Duplicate)
        r.msg = duplicateText.isEmpty() ? KIT_T(T_DuplicateDataMsg) : duplicateText;
    else
        r.msg = requiredText.isEmpty() ? KIT_T(T_CheckRequiredField) : requiredText;
    if (view)
        view->FocusRecord(check.Record, check.Column);
    return r;
}

int TEditSession::Add(TEditMember member)
{
    FMembers << std::move(member);
    // The index is the member's position, which holds because members are only appended.
    return FMembers.size() - 1;
}

int TEditSession::AddGrid(const QString &name, TGridModel *model, TGridView *view, TRowSave rowSave,
                          std::function<void()> reload, bool dupCheck, const QString &requiredText,
                          const QString &duplicateText)
{
    TEditMember m;
    m.Name = name;
    // A null model reads as clean, so such a member is never written.
    m.Dirty = [model] { return model && model->HasChanges(); };
    if (view)
        m.Post = [view] { view->PostEdit(); };
    // The texts are read when the check runs (the language may change meanwhile).
    m.Check = [model, view, dupCheck, requiredText, duplicateText] {
        if (!model)
            return TRtnBoolStr();
        return GridCheckProblem(view,
                                CheckGridRows(*model, model->PrimaryKeyIdx(), RequiredColumns(*model),
                                              model->StateIdx(), dupCheck),
                                requiredText, duplicateText);
    };
    m.Write = [model, rowSave](QSqlDatabase db) {
        const TGridSaveResult r = SaveGridRows(*model, db, [&](const TGridRow &row) { rowSave(db, row); });
        // Throwing here fails the whole session transaction, so the other members' rows roll back
        // too.
        if (!r.Ok)
            ThrowSaveFailure(r.Error, r.DbError);
        return r.Count;
    };
    m.Reload = std::move(reload);
    m.Model = model;
    if (view)
        m.FocusProblem = [view] { view->OpenFocusedEditor(); };
    return Add(std::move(m));
}

int TEditSession::AddController(const QString &name, TGridController *controller)
{
    TEditMember m;
    m.Name = name;
    // The QPointer turns a destroyed controller into a clean member that posts nothing.
    const QPointer<TGridController> c(controller);
    m.Dirty = [c] { return c && c->Edited(); };
    m.Post = [c] {
        if (c && c->Grid())
            c->Grid()->PostEdit();
    };
    // No Write is set, so EditSessionSave leaves this member out of checks and writing; it only
    // counts for Dirty and the close guard.
    return Add(std::move(m));
}

void TEditSession::Post() const
{
    for (const TEditMember &m : FMembers)
        if (m.Post)
            m.Post();
}

bool TEditSession::Dirty() const
{
    return !DirtyMembers().isEmpty();
}

QList<int> TEditSession::DirtyMembers(const QList<int> &members) const
{
    QList<int> dirty;
    // Indices outside the member list are ignored, and a member without a Dirty callback counts as
    // clean.
    for (int i : AllOr(members, FMembers.size()))
        if (i >= 0 && i < FMembers.size() && FMembers[i].Dirty && FMembers[i].Dirty())
            dirty << i;
    return dirty;
}

TEditCheckResult TEditSession::Check(const QList<int> &members) const
{
    TEditCheckResult r;
    for (int i : members) {
        const TEditMember &m = FMembers[i];
        // A member without a check passes; the first failing one ends the loop with its index and
        // text.
        if (!m.Check)
            continue;
        const TRtnBoolStr c = m.Check();
        if (!c.rtn) {
            r.Ok = false;
            r.Member = i;
            r.Message = c.msg;
            return r;
        }
    }
    return r;
}

bool TEditSession::Prepare(const QList<int> &members) const
{
    for (int i : members)
        if (FMembers[i].Prepare && !FMembers[i].Prepare())
            return false;
    return true;
}

TEditWriteResult TEditSession::Write(QSqlDatabase db, const QList<int> &members, TStaleRows *stale) const
{
    TEditWriteResult r;
    std::optional<TStaleRowsScope> scope;
    // The scope is held in an optional so that it lives across the whole transaction only when
    // stale rows are tracked.
    if (stale)
        scope.emplace(stale);
    const TTransactionResult tx = RunInTransaction(db, [&] {
        for (int i : members) {
            const TEditMember &m = FMembers[i];
            if (!m.Write)
                continue;
            // Set before each write so that a throw leaves the failing member's index in the
            // result; it is reset to -1 once every member has written.
            r.FailedMember = i;
            r.Count += m.Write(db);
        }
        r.FailedMember = -1;
        // rows another console touched: nothing is written before the operator says
        if (stale && !stale->Found.isEmpty())
            throw EGridSaveError(StaleRowsError(stale->Found));
    });
    r.Ok = tx.Ok;
    r.Error = tx.Error;
    r.ConnectionLost = tx.ConnectionLost;
    r.OutcomeUnknown = tx.OutcomeUnknown;
    r.DbError = tx.DbError;
    if (r.Ok)
        r.Written = members;
    return r;
}

void TEditSession::Reload(const QList<int> &members) const
{
    for (int i : members)
        if (FMembers[i].Reload)
            FMembers[i].Reload();
}

// ---------------------------------------------------------------- window part

bool EditSessionSave(QWidget *owner, const TEditSession &session, const TEditSaveOptions &options)
{
    // Posting first makes a value still in an open editor count for Dirty and the checks.
    session.Post();
    if (options.Ask
        && ShowMsgDlg(owner, KitAppTitle(), options.Question.isEmpty() ? KIT_T(T_SaveQryMsg) : options.Question,
                      options.QuestionCaption.isEmpty() ? KIT_T(T_SaveQryCaption) : options.QuestionCaption,
                      QString(), mkQuestion)
               != mrYes)
        return false;
    // Members without a write (pages that save on their own) take no part.
    QList<int> dirty;
    // With WriteClean every covered member is taken; otherwise only the dirty ones, and either
    // list is then cut to members with a Write.
    const QList<int> covered = options.WriteClean ? AllOr(options.Members, session.Count())
                                                  : session.DirtyMembers(options.Members);
    for (int i : covered)
        if (session.Member(i).Write)
            dirty << i;
    const TEditCheckResult check = session.Check(dirty);
    if (!check.Ok) {
        ShowMsgDlg(owner, KitAppTitle(), check.Message, KIT_T(T_ValidationCaption), QString(), mkError);
        if (const auto &focus = session.Member(check.Member).FocusProblem)
            focus();
        return false;
    }
    if (!session.Prepare(dirty))
        return false;
    TEditWriteResult r;
    TStaleRows stale;
    // (on a worker when the save is the data module's)
    const bool onWorker = DM && !options.Connection;
    for (;;) {
        const QSqlDatabase inLine = onWorker ? QSqlDatabase()
            : options.Connection             ? options.Connection()
            : DM                             ? DM->Con()
                                             : QSqlDatabase();
        QSqlError openError;
        const bool opened = RunSaveStatements(
            owner, onWorker, inLine,
            [&](QSqlDatabase db) {
                // Found is cleared so that a repeated run reports only what it finds itself.
                stale.Found.clear(); // (a run is made again whole)
                r = session.Write(db, dirty, &stale);
                return r.DbError;
            },
            &openError);
        if (!opened)
            r = OpenFailure<TEditWriteResult>(openError);
        // closed while the save ran: the window goes and says nothing more
        if (onWorker && owner && TWindowWait::Closing(owner))
            return r.Ok;
        // The loop repeats only when the run failed because of stale rows.
        if (r.Ok || stale.Found.isEmpty())
            break;
        // Asked once over every grid; No writes the rest when there is any.
        bool others = false;
        for (int i : dirty) {
            const TGridModel *model = session.Member(i).Model;
            // Others is true when any member has no model or its model holds changes besides the
            // stale rows.
            others = others || !model || HasOtherChanges(*model, stale);
        }
        // Only No with nothing else to write cancels the save; otherwise the run is made again.
        if (!AskStaleRows(owner, stale, others) && !others)
            return false;
    }
    if (!r.Ok) {
        // Nothing reloads: every member keeps its edits and row states. Only a
        // commit whose outcome is unknown reloads, when the operator asks for it.
        if (!DM) {
            ShowMsgDlg(owner, KitAppTitle(), KIT_T(T_SaveFailMsg), KIT_T(T_SaveFailCaption), r.Error, mkError);
        } else if (DM->ShowSaveFailure(owner, r.Error, r.DbError, r.OutcomeUnknown)) {
            session.Reload(dirty);
        }
        return false;
    }
    if (DM)
        DM->SaveSucceeded(owner);
    // The rows left out stay edited over the reload; "saved" only without them.
    // (the grids of members with a write of their own as well: their models are the window's)
    QList<QPair<TGridModel *, TLeftOutRecords>> leftOut;
    bool setsLeftOut = false; // (rows of a set with no grid row of its own)
    // Left-out rows are grouped once per model; a row with no model belongs to a set.
    for (const TStaleRow &row : std::as_const(stale.LeftOut)) {
        auto *model = const_cast<TGridModel *>(row.Model);
        if (!model) {
            setsLeftOut = true;
            continue;
        }
        bool listed = false;
        for (const auto &kept : std::as_const(leftOut))
            listed = listed || kept.first == model;
        if (!listed)
            leftOut << qMakePair(model, LeftOutRecords(*model, stale));
    }
    // (a set left out while nothing else was written: no box says something was)
    if (!leftOut.isEmpty() || (setsLeftOut && r.Count > 0))
        ShowLeftOutSaved(owner);
    else if (!setsLeftOut && (r.Count > 0 || options.SuccessAlways))
        ShowMsgDlg(owner, KitAppTitle(), KIT_T(T_SaveSuccessMsg), KIT_T(T_SaveSuccessCaption), QString(),
                   mkInformation);
    if (options.OnCommitted)
        options.OnCommitted(r);
    // Only members written by the commit reload, and the left-out edits are put back after the
    // reload so it cannot drop them.
    session.Reload(r.Written);
    for (const auto &kept : std::as_const(leftOut))
        RestoreLeftOut(kept.first, kept.second);
    return true;
}

bool EditSessionConfirmDiscard(QWidget *owner, const TEditSession &session, const QString &text,
                               const QString &caption, const QList<int> &members)
{
    // Posting first lets an edit still in an open editor count as dirty.
    session.Post();
    if (session.DirtyMembers(members).isEmpty())
        return true;
    // An empty text takes the kit's question and caption; a given text is used with the caption as
    // passed, even if that is empty.
    if (text.isEmpty()) {
        const QString table = QStringLiteral("TfrmBase");
        return ShowMsgDlg(owner, KitAppTitle(), siText(table, QStringLiteral("strDiscardEditsMsg")),
                          siText(table, QStringLiteral("strDiscardEditsCaption")), QString(), mkQuestion)
               == mrYes;
    }
    return ShowMsgDlg(owner, KitAppTitle(), text, caption, QString(), mkQuestion) == mrYes;
}
