#include "network/PriorityWindows.h"

#include "network/AppDeviceUnit.h"
#include "network/AppEmergencyProhibitionUnit.h"

const QList<TPriorityWindow> &PriorityWindows()
{
    // One row per window: {action, window class, create, apply}.
    static const QList<TPriorityWindow> windows{
        {"actAppDeviceOpen", "TAppDeviceForm", [](QWidget *owner) -> QWidget * { return new TAppDeviceForm(owner); },
         {}},
        {"actAppEmergencyProhibition", "TAppEmergencyProhibitionForm",
         [](QWidget *owner) -> QWidget * { return new TAppEmergencyProhibitionForm(owner); }, {}},
    };
    return windows;
}

void RegisterPriorityWindows()
{
    for (const TPriorityWindow &entry : PriorityWindows()) {
        const auto create = entry.Create;
        TMainOpeners::Register(entry.WindowClass,
                               {[create](const TOpenContext &c) -> QWidget * { return create(c.Owner); }, entry.Apply,
                                {}, {}, oplDefault});
    }
}
