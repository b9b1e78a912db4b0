#include "transfer/TransferActions.h"

#include "transfer/untTCDV_C_DBUpDn.h"

void InstallDownloadActions(TfrmTCDV_C_DBUpDn &window)
{
    Q_UNUSED(window);
}
