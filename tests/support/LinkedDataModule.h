#pragma once
// A data module for window tests that the centre link follows (its settings,
// texts and controller look-ups), as the main window makes it follow. Header
// only: the programs that include it link centrelinkwin.
#include "TestConsoleFolder.h"
#include "centrelink/LinkSettingsBinding.h"

namespace TestConsole {

inline TDM *OpenLinkedDataModule(const QString &dir, const QString &db)
{
    TDM *dm = OpenDataModule(dir, db);
    if (dm)
        FollowDataModule(dm);
    return dm;
}

} // namespace TestConsole
