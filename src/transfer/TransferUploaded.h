#pragma once
// Which kinds of the chosen controller were uploaded successfully: the saves of
// the window refuse a kind (a signal-map plan class, a day plan) that is not
// here. The window clears it whenever its controller-side buffers are cleared
// (a new controller), and an upload of a kind that fails takes the kind out.
#include <QSet>
#include <QString>

struct TUploadedKinds
{
    // The kinds by the prefix of their button row: "Startup", "Clock", "SignalMap",
    // "FlashMap", "DtrConfig", "DayPlan", "WeekPlan", "HolidayPlan", "ReservePlan",
    // "InOutPed", "ConflictMap", "CarTimer", "CurrStatus", "SpillBack", "VMSMsg",
    // "VMSSchd". "SignalMap" and "DayPlan" stand when any plan class or plan was.
    QSet<QString> Kinds;
    QSet<int> SignalMapClasses; // plan classes 1..7 (the cbxGennType item index + 1)
    QSet<int> DayPlans;         // day plans 1..10

    void Clear()
    {
        Kinds.clear();
        SignalMapClasses.clear();
        DayPlans.clear();
    }
    bool Has(const QString &kind) const { return Kinds.contains(kind); }
    bool HasSignalMap(int planClass) const { return SignalMapClasses.contains(planClass); }
    bool HasDayPlan(int plan) const { return DayPlans.contains(plan); }
};
