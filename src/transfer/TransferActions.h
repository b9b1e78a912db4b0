#pragma once
// The transfers behind the buttons of the controller database window, one family
// per file: each installs its actions with TfrmTCDV_C_DBUpDn::SetAction when the
// window is built.
class TfrmTCDV_C_DBUpDn;

// Downloads: the centre's data (or the window's own) sent to the controller.
void InstallDownloadActions(TfrmTCDV_C_DBUpDn &window);
// Uploads: the controller's data read into the controller-side buffers and shown.
void InstallUploadActions(TfrmTCDV_C_DBUpDn &window);
// Saves: uploaded data written into the centre tables.
void InstallSaveActions(TfrmTCDV_C_DBUpDn &window);
// Verification: an upload compared with the centre copy, differences marked.
void InstallVerifyActions(TfrmTCDV_C_DBUpDn &window);
