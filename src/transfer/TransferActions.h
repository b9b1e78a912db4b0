#pragma once
// The transfers behind the buttons of the controller database window, one family
// per file: each installs its actions with TfrmTCDV_C_DBUpDn::SetAction when the
// window is built.
class QLabel;
class QObject;
class QTableView;
class TfrmTCDV_C_DBUpDn;
enum TVerifyKind : int;

// Downloads: the centre's data (or the window's own) sent to the controller.
void InstallDownloadActions(TfrmTCDV_C_DBUpDn &window);
// Uploads: the controller's data read into the controller-side buffers and shown.
void InstallUploadActions(TfrmTCDV_C_DBUpDn &window);
// Saves: uploaded data written into the centre tables.
void InstallSaveActions(TfrmTCDV_C_DBUpDn &window);
// Verification: an upload compared with the centre copy, differences marked.
void InstallVerifyActions(TfrmTCDV_C_DBUpDn &window);
// Edits: the editor of each tab's kind opened modally for the window's controller
// (or its group); the tab shows the centre data again when it closes.
void InstallEditActions(TfrmTCDV_C_DBUpDn &window);

// The verify action of a kind: compares the centre and controller sides as the
// window shows them, marks what differs in both, then marks the all-run row or
// (with a sender) tells the operator. True when the sides match.
bool RunVerify(TfrmTCDV_C_DBUpDn &window, TVerifyKind kind, QObject *sender);
// The grid pairs of a kind compared as the verify compares them, the rows marked
// in both grids and the differences painted, without a message or an all-run row
// (the last step of the option-board uploads). True when the sides match.
bool CompareKindGrids(TfrmTCDV_C_DBUpDn &window, TVerifyKind kind);
// Whether the controller side of a kind was uploaded successfully since the
// controller was chosen (the signal map for the plan class shown, the day plan for
// the plan shown): a kind not read is never verified.
bool ReadFromController(TfrmTCDV_C_DBUpDn &window, TVerifyKind kind);
// Takes the difference marks of a tab's kinds away from both sides (the tab's
// data was refilled on either side).
void ClearVerifyMarks(TfrmTCDV_C_DBUpDn &window, int tab);
// After the centre side of a tab was reloaded: the kinds verified since their
// controller side was filled are compared again and their marks painted, as the
// verify left them (no message, no all-run row); the others are cleared.
void RepaintVerifyMarks(TfrmTCDV_C_DBUpDn &window, int tab);
// The key of a kind's verification in TfrmTCDV_C_DBUpDn::VerifiedKinds: the kind
// and, for the signal map and the day plan, the plan class or day plan shown.
inline constexpr int VerifiedItems = 100;
int VerifiedKey(TfrmTCDV_C_DBUpDn &window, TVerifyKind kind);
// Whether a label of the flash map or weekly plan shows its difference mark, and
// whether holiday column i (1..30) of a holiday grid is marked.
bool VerifyLabelMarked(const QLabel *label);
bool VerifyHolidayMarked(const QTableView *grid, int i);
