#pragma once
// The transfers behind the buttons of the controller database window, one family
// per file: each installs its actions with TfrmTCDV_C_DBUpDn::SetAction when the
// window is built.
#include <QString>

class TfrmTCDV_C_DBUpDn;

// Downloads: the centre's data (or the window's own) sent to the controller.
void InstallDownloadActions(TfrmTCDV_C_DBUpDn &window);
// Uploads: the controller's data read into the controller-side buffers and shown.
void InstallUploadActions(TfrmTCDV_C_DBUpDn &window);
// Saves: uploaded data written into the centre tables.
void InstallSaveActions(TfrmTCDV_C_DBUpDn &window);
// Verification: an upload compared with the centre copy, differences marked.
void InstallVerifyActions(TfrmTCDV_C_DBUpDn &window);

// The record of successful uploads since the controller was chosen, by kind and
// index ("SignalMap" by plan class 1.., "DayPlan" by plan 1..10): the uploads mark
// a kind when its run succeeded, choosing a controller clears the record, and the
// DB saves of those kinds refuse what is not marked.
void MarkUploaded(TfrmTCDV_C_DBUpDn &window, const QString &kind, int index);
bool WasUploaded(const TfrmTCDV_C_DBUpDn &window, const QString &kind, int index);
void ClearUploaded(TfrmTCDV_C_DBUpDn &window);
