#pragma once
// The group plans beside the time plan of the TOD plan editor: the day plan of
// the plan number shown, the special days and the week plan of the group. The
// logic lives in plans/TodDayPlanUnit.h; the rows are written by the time-plan
// save (Write is its last step, inside its transaction).
#include <QList>
#include <QObject>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QWidget;
class TGridModel;
class TGridView;

class TTodGroupPlans : public QObject
{
    Q_OBJECT
public:
    // Builds the widgets into `parent` (a box the form places).
    TTodGroupPlans(QWidget *form, QWidget *parent);

    // Loads the day-plan numbers, the day plan of `plan`, the week plan and the
    // special days of group `saNo`; cycle lengths from `split`. A load that fails
    // shows its error and leaves both grids empty and read-only and the week
    // lists disabled: they are saved together, so none of them may be written.
    void Load(int saNo, int plan, const TGridModel *split, bool isVirtual);
    bool LoadFailed() const { return FLoadFailed; }
    // No intersection: both grids and the week lists are emptied.
    void Clear();
    // Cycle lengths after a change of the time plan.
    void RefreshCycleLengths(const TGridModel *split);
    // Posts the open cell editors of both grids.
    void PostEdits() const;
    // Writes the changed rows and every weekday with a number on `db` (throws on
    // failure); reads the models only (a save's worker runs it).
    int Write(QSqlDatabase db, int saNo, int plan) const;
    bool Edited() const;
    // Copies the loaded day plan to the plan numbers ticked in `targets` ("#1".."#10")
    // after the question; the boxes report the result. Nothing is reloaded.
    void CopyDayPlan(const QList<QCheckBox *> &targets);
    QAction *actDayPlanMultiCopy = nullptr;
    QList<QCheckBox *> CopyTargets;
    // "행 삭제" (Ctrl+D in its grid, and its popup menu): marks the focused row
    // of the day-plan or special-day grid "D", stored or not; the time-plan save
    // then deletes it (a row never stored writes nothing). The editor enables
    // them once an intersection is loaded, never for a virtual one.
    QAction *actSADayDel = nullptr;
    QAction *actSASpecialDel = nullptr;
    void SetDeletesEnabled(bool enabled);

    TGridModel *DayPlanModel() const { return FDay; }
    TGridModel *SpecialPlanModel() const { return FSpecial; }

    TGridView *gtvSADayPlan = nullptr;
    TGridView *gtvSASpecialPlan = nullptr;
    QList<QComboBox *> cbxSAWeeklyPlan; // Sunday .. Saturday

private:
    // The lists from the week plan's records.
    void ShowWeek();
    QWidget *FForm;
    TGridModel *FDay;
    TGridModel *FSpecial;
    TGridModel *FWeek;
    bool FVirtual = false;
    bool FLoadFailed = false;
    int FSaNo = 0;
    int FPlan = 0;
    const TGridModel *FSplit = nullptr; // the time plan the cycle lengths come from
};
