#include "transfer/TransferActions.h"

#include "transfer/untTCDV_C_DBUpDn.h"

void InstallVerifyActions(TfrmTCDV_C_DBUpDn &window)
{
    Q_UNUSED(window);
}
