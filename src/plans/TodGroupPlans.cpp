/*
 * Builds the group-plan widgets beside the time plan and keeps three models behind them: the
 * day-plan grid, the special-day grid, and a seven-record week model that the weekday lists both
 * edit and mirror. Load runs every read into local models and fills the shown ones only when all
 * of them succeeded. A failed load empties them and makes them read-only, so the time-plan save
 * cannot write a partial set. Edits set record states through EditHook and EditWeekDay, Write
 * hands all three models to SaveGroupPlans, and CopyDayPlan reads its targets, asks, then copies
 * in its own save run.
 */
#include "core/frames/ActionButton.h"
#include "plans/TodGroupPlans.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QSignalBlocker>
#include <QSqlError>
#include <QVBoxLayout>

#include "core/grid/GridControllerUnit.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"
#include "plans/TcdvTodUnit.h"
#include "plans/TodDayPlanUnit.h"
#include "core/texts/KitTexts.h"

TTodGroupPlans::TTodGroupPlans(QWidget *form, QWidget *parent)
    : QObject(form), FForm(form), FDay(new TGridModel(this)), FSpecial(new TGridModel(this)),
      FWeek(new TGridModel(this))
{
    FDay->SetColumns(TodDayPlan::DayPlanColumns());
    FSpecial->SetColumns(TodDayPlan::SpecialPlanColumns());
    // The week plan as its save checks it: a weekday another console touched is
    // named by the lists' caption and the weekday.
    FWeek->SetColumns(TodDayPlan::WeekPlanColumns());
    // Taken by reference, so the caption and the items, which map weekday numbers 1..7 to their
    // texts, change the week model's own column.
    TGridColumn &weekDay = FWeek->ColumnRef(FWeek->ColumnIndex(QStringLiteral("SA_WEEK")));
    weekDay.Caption = siText(TcdvTod::TextTable, QStringLiteral("lblWeeklyPlan.Caption"));
    for (int m = 1; m <= TodDayPlan::WeekDays; ++m)
        weekDay.Items << TGridItem{m, siText(TcdvTod::TextTable, QStringLiteral("strWeekDay%1").arg(m))};
    FWeek->SetPrimaryKeys({QStringLiteral("SA_WEEK")});
    // (the rows a save left out are put back into it after the reload)
    connect(FWeek, &TGridModel::RecordsChanged, this, &TTodGroupPlans::ShowWeek);
    auto *layout = new QVBoxLayout(parent);
    gtvSADayPlan = new TGridView(parent);
    gtvSADayPlan->setObjectName(QStringLiteral("gtvSADayPlan"));
    gtvSADayPlan->SetGridModel(FDay);
    gtvSASpecialPlan = new TGridView(parent);
    gtvSASpecialPlan->setObjectName(QStringLiteral("gtvSASpecialPlan"));
    gtvSASpecialPlan->SetGridModel(FSpecial);
    for (TGridModel *m : {FDay, FSpecial}) {
        // No cell is editable for a virtual intersection, nor in a column marked read-only (the
        // index and the cycle length).
        m->CanEdit = [this, m](int, int col) { return !FVirtual && !m->Column(col).ReadOnly; };
        m->EditHook = [this, m](int rec, int col) {
            // After each cell edit, the record's state is recomputed from its current state and
            // key value.
            m->SetState(rec, GetStateVal(m, rec, m->StateIdx(), m->KeyValueIdx()));
            // A new cycle index shows that index's cycle length of the time plan.
            if (m == FDay && m->Column(col).Name == QLatin1String("SA_CYCLE"))
                m->SetValue(rec, m->ColumnIndex(QStringLiteral("SA_CYCLELENGTH")),
                            FSplit ? TodDayPlan::GetCycleLength(*FSplit, m->Value(rec, col).toInt()) : 0);
        };
    }
    layout->addWidget(new QLabel(siText(TcdvTod::TextTable, QStringLiteral("gtvSADayPlan.Caption")), parent));
    layout->addWidget(gtvSADayPlan, 1);
    auto *week = new QGridLayout;
    for (int m = 1; m <= TodDayPlan::WeekDays; ++m) {
        week->addWidget(new QLabel(siText(TcdvTod::TextTable, QStringLiteral("strWeekDay%1").arg(m)), parent), 0, m - 1);
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cbxSAWeeklyPlan%1").arg(m));
        // Load and ShowWeek fill and select the lists with their signals blocked, so only an
        // operator's pick reaches EditWeekDay and marks a weekday edited.
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, m, box] { TodDayPlan::EditWeekDay(FWeek, m, box->currentText()); });
        week->addWidget(box, 1, m - 1);
        cbxSAWeeklyPlan << box;
    }
    layout->addWidget(new QLabel(siText(TcdvTod::TextTable, QStringLiteral("lblWeeklyPlan.Caption")), parent));
    layout->addLayout(week);
    layout->addWidget(new QLabel(siText(TcdvTod::TextTable, QStringLiteral("gtvSASpecialPlan.Caption")), parent));
    layout->addWidget(gtvSASpecialPlan, 1);
    actDayPlanMultiCopy = new QAction(siText(TcdvTod::TextTable, QStringLiteral("actDayPlanMultiCopy.Caption")), this);
    actDayPlanMultiCopy->setObjectName(QStringLiteral("actDayPlanMultiCopy"));
    // CopyTargets is read when the action fires, so boxes the form adds after construction are
    // included.
    connect(actDayPlanMultiCopy, &QAction::triggered, this, [this] { CopyDayPlan(CopyTargets); });
    QPushButton *copy = NewActionButton(parent, actDayPlanMultiCopy);
    actDayPlanMultiCopy->setEnabled(false);
    layout->addWidget(copy);

    auto deleteAction = [this](TGridView *view, const char *name) {
        auto *a = new QAction(siText(TcdvTod::TextTable, QString::fromLatin1(name) + QStringLiteral(".Caption")), this);
        a->setObjectName(QString::fromLatin1(name));
        // Both delete actions share Ctrl+D. The widget-with-children context limits each one to
        // its own focused grid, so the two do not clash.
        a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setEnabled(false);
        view->addAction(a);
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        connect(a, &QAction::triggered, this, [this, a, view] {
            // FVirtual is checked again because Load can change it without touching the actions'
            // enabled state.
            if (!a->isEnabled() || FVirtual)
                return;
            DelNoAddExecute(view, view->GridModel()->StateIdx());
        });
        return a;
    };
    actSADayDel = deleteAction(gtvSADayPlan, "actSADayDel");
    actSASpecialDel = deleteAction(gtvSASpecialPlan, "actSASpecialDel");
}

void TTodGroupPlans::SetDeletesEnabled(bool enabled)
{
    // The actions are enabled only while the caller allows it, the intersection is not virtual and
    // the last load did not fail, all as of this call.
    actSADayDel->setEnabled(enabled && !FVirtual && !FLoadFailed);
    actSASpecialDel->setEnabled(enabled && !FVirtual && !FLoadFailed);
}

void TTodGroupPlans::CopyDayPlan(const QList<QCheckBox *> &targets)
{
    QStringList names;
    QList<int> plans;
    // The box at position i stands for plan number i + 1. For example, ticking boxes 0 and 2 gives
    // plans {1, 3}.
    for (int i = 0; i < targets.size(); ++i) {
        if (!targets[i]->isChecked())
            continue;
        names << targets[i]->text();
        plans << i + 1;
    }
    // With nothing ticked, or for a virtual intersection, no question is asked.
    if (plans.isEmpty() || FVirtual)
        return;
    // Every "%s" in the text is replaced by the ticked captions joined with commas, for example
    // "#1,#3".
    const QString question =
        siText(TcdvTod::TextTable, QStringLiteral("IDS_939")).replace(QStringLiteral("%s"), names.join(QLatin1Char(',')));
    // The targets as they stand when the question is asked: the copy writes over them
    // only as read (one another console touched meanwhile is asked about again).
    const int saNo = FSaNo, plan = FPlan;
    TcdvTod::TCopyTargets asRead;
    QSqlError readError;
    // The targets are read before the question. A read error stops here with its message, and
    // nothing is asked.
    if (!DM->RunRead(
            [&](QSqlDatabase db, QSqlError *e) {
                try {
                    asRead = TodDayPlan::ReadDayPlanTargets(db, saNo, plans);
                } catch (const EGridSaveError &failed) {
                    *e = failed.DbError();
                    return false;
                }
                return true;
            },
            &readError)) {
        DM->ShowOperationError(FForm, readError, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return;
    }
    if (ShowMsgDlg(FForm, DM->G_APP_TITLE, question, siText(TcdvTod::TextTable, QStringLiteral("IDS_940")), QString(),
                   mkQuestion) != mrYes)
        return;
    // The plan as this window read it; rows another console touched since are asked
    // about first (No copies nothing).
    const TDBType type = DM->DBInfo().DBType;
    TcdvTod::TSplitSaveResult copied;
    // A copy that returns not Ok is thrown, so the run reports it through r.Tx like any other
    // failed save.
    const TGridsSaveResult r = RunGridsSave(FForm, {FDay}, false, [&](QSqlDatabase db) {
        copied = TodDayPlan::CopyDayPlan(db, type, *FDay, saNo, plan, plans, asRead);
        if (!copied.Ok)
            ThrowSaveFailure(copied.Error, copied.DbError);
    });
    if (r.Cancelled)
        return;
    if (!r.Tx.Ok) {
        // The copies went to other plans: the shown plan stays as it is either way.
        DM->ShowSaveFailure(FForm, r.Tx.Error, r.Tx.DbError, r.Tx.OutcomeUnknown);
        return;
    }
    // The success message appears only when no target was left out.
    if (copied.LeftOut > 0) {
        // targets left as another console stored them: said only when others were copied
        if (copied.Count > 0)
            ShowLeftOutSaved(FForm);
        return;
    }
    ShowMsgDlg(FForm, DM->G_APP_TITLE, KIT_T(T_SaveSuccessMsg), KIT_T(T_SaveSuccessCaption), QString(), mkInformation);
}

void TTodGroupPlans::Load(int saNo, int plan, const TGridModel *split, bool isVirtual)
{
    // These are set before the read, so a failed load still leaves the new virtual state and time
    // plan in effect.
    FVirtual = isVirtual;
    FSplit = split;
    // Posting open editors first puts a pending cell value into the records before they are kept
    // or replaced.
    gtvSADayPlan->PostEdit();
    gtvSASpecialPlan->PostEdit();
    // Every read first, through the data module's read (once more on a new
    // connection when it was lost); the grids and lists are filled only when all
    // of them succeeded.
    QList<int> plans;
    QVector<QVariant> week;
    // The reads fill these local models, so a failing read never touches the shown grids before
    // the outcome is known.
    TGridModel day, special;
    QSqlError sqlError;
    const bool ok = DM->RunRead(
        [&](QSqlDatabase db, QSqlError *e) {
            QString error;
            plans = TodDayPlan::LoadDayPlanNumbers(db, saNo, &error, e);
            if (!error.isEmpty())
                return false;
            // Only the stored values in `week` and the error are used here. The lists take their
            // items from `plans`.
            TodDayPlan::LoadWeekPlan(db, saNo, plans, &error, e, &week);
            // The day plan and the special days report failure by returning -1, and their error
            // goes to `e`.
            return error.isEmpty() && TodDayPlan::LoadDayPlan(db, &day, saNo, plan, split, nullptr, e) >= 0
                   && TodDayPlan::LoadSpecialPlan(db, &special, saNo, nullptr, e) >= 0;
        },
        &sqlError);
    // This is computed before FSaNo and FPlan are overwritten. For example, with group 5 plan 2
    // shown, a lost connection while reloading 5/2 keeps the grids, but the same failure while
    // loading 5/3 clears them.
    const bool sameShown = !FLoadFailed && FSaNo == saNo && FPlan == plan;
    FSaNo = saNo;
    FPlan = plan;
    if (!ok) {
        DM->ShowOperationError(FForm, sqlError, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        if (IsConnectionLost(sqlError) && sameShown)
            return; // the plans shown stay, edits and all
        FLoadFailed = true;
        FDay->Clear();
        FSpecial->Clear();
        FWeek->Clear();
        FDay->SetReadOnly(true);
        FSpecial->SetReadOnly(true);
        for (QComboBox *box : cbxSAWeeklyPlan)
            box->setEnabled(false);
        return;
    }
    FLoadFailed = false;
    const int dplan = FSpecial->ColumnIndex(QStringLiteral("SA_DPLAN"));
    // Item 3 of SpecialPlanColumns is the day-plan number column, rebuilt here with this group's
    // numbers.
    FSpecial->ColumnRef(dplan).Items = TodDayPlan::SpecialPlanColumns(plans).at(3).Items;
    FDay->RestoreRecords(day.Records());
    FSpecial->RestoreRecords(special.Records());
    FDay->SetReadOnly(false);
    FSpecial->SetReadOnly(false);
    // Each list is refilled with the group's plan numbers while its signals are blocked, so no
    // weekday is marked edited.
    for (QComboBox *box : std::as_const(cbxSAWeeklyPlan)) {
        QSignalBlocker block(box);
        box->clear();
        for (int n : plans)
            box->addItem(QString::number(n));
        box->setEnabled(!isVirtual);
    }
    // This runs last, after the lists hold their items, so that ShowWeek can find each stored
    // number's text.
    TodDayPlan::FillWeekPlan(FWeek, saNo, week);
}

void TTodGroupPlans::ShowWeek()
{
    // A stored number that is no day plan of the group shows no selection.
    const int col = FWeek->ColumnIndex(QStringLiteral("SA_DPLAN"));
    for (int m = 0; m < cbxSAWeeklyPlan.size(); ++m) {
        QComboBox *box = cbxSAWeeklyPlan[m];
        QSignalBlocker block(box);
        // List m shows record m (weekday m + 1). Without such a record, or with a null value,
        // nothing is selected. findText gives -1 for a number the list lacks.
        const QVariant n = m < FWeek->RecordCount() ? FWeek->Value(m, col) : QVariant();
        box->setCurrentIndex(n.isNull() ? -1 : box->findText(QString::number(n.toInt())));
    }
}

void TTodGroupPlans::Clear()
{
    gtvSADayPlan->PostEdit();
    gtvSASpecialPlan->PostEdit();
    FDay->Clear();
    FSpecial->Clear();
    FWeek->Clear();
    for (QComboBox *box : cbxSAWeeklyPlan) {
        QSignalBlocker block(box);
        box->clear();
        box->setEnabled(false);
    }
    // Resetting the failure flag and read-only state lets the next load start as if none had
    // failed. FPlan and FVirtual keep their values.
    FLoadFailed = false;
    FDay->SetReadOnly(false);
    FSpecial->SetReadOnly(false);
    FSaNo = 0;
    FSplit = nullptr;
}

void TTodGroupPlans::RefreshCycleLengths(const TGridModel *split)
{
    // A null time plan leaves the cycle lengths as they are.
    if (split)
        TodDayPlan::RefreshCycleLengths(FDay, *split);
}

void TTodGroupPlans::PostEdits() const
{
    gtvSADayPlan->PostEdit();
    gtvSASpecialPlan->PostEdit();
}

int TTodGroupPlans::Write(QSqlDatabase db, int saNo, int plan) const
{
    // Only the record states set by the edit hooks, EditWeekDay and the delete actions decide
    // which rows are written.
    return TodDayPlan::SaveGroupPlans(db, *FDay, *FSpecial, *FWeek, saNo, plan);
}

bool TTodGroupPlans::Edited() const
{
    // A weekday picked in the lists counts as an edit just like a grid change.
    return FWeek->HasChanges() || FDay->HasChanges() || FSpecial->HasChanges();
}
