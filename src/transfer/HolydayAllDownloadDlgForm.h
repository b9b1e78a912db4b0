#pragma once
// TFormHolydayAllDownloadDlg ("전체교차로 다운로드"): the holiday plans of every
// registered group side by side, corrected and copied between groups, saved into
// SCS_M_SAHPLAN, and downloaded to every controller of the ticked groups one after
// the other (HolydayPlanRows.h holds the logic). Modeless, one instance at a time
// (FormHolydayAllDownloadDlg); it frees itself when closed. Fixed Korean texts.
#include <QDialog>
#include <QMap>

#include <functional>
#include <memory>

#include "transfer/HolydayPlanRows.h"

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class TGridController;
class TGridModel;
class TGridView;
class TWindowCore;

class TFormHolydayAllDownloadDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TFormHolydayAllDownloadDlg(QWidget *AOwner);
    ~TFormHolydayAllDownloadDlg() override;

    // Opens the dialog for the transfer window (focuses it when open).
    static TFormHolydayAllDownloadDlg *Open(QWidget *owner, int saId);

    int SaId() const { return FSaId; }
    void SetSaId(int saId) { FSaId = saId; }

    QAction *actSearch = nullptr;
    QAction *actSave = nullptr;
    QAction *actDownload = nullptr;
    QAction *actClose = nullptr;
    QAction *actCancel = nullptr;
    QAction *actReqtParamsChanged = nullptr;
    QAction *actCopy = nullptr;
    QAction *actPaste = nullptr;
    QAction *actClear = nullptr;
    QAction *actPasteChecked = nullptr;
    QAction *actPasteAll = nullptr;

    TGridView *gtvGrid = nullptr;
    TGridModel *Model() const { return FModel; }
    TGridController *GridController() const { return FGridController; }
    QProgressBar *ProgressBar = nullptr;
    QLabel *lbStatus = nullptr;
    QPushButton *btnCancel = nullptr;

    // Grid access by record (the tick, a group's record, an entry cell k 1..32 part 0..2).
    bool Tick(int rec) const;
    void SetTick(int rec, bool tick);
    int RecordOfGroupForTest(int saNo) const { return FSaNoList.value(saNo, -1); }
    QString EntryTextForTest(int rec, int k, int part) const;
    bool Doing() const { return FDoing; }
    // Controllers asked for in the last run.
    int LastRunRequestsForTest() const { return FLastRunRequests; }

public slots:
    void actSearchExecute();
    void actSaveExecute();
    void actDownloadExecute();
    void actCancelExecute() { FCancel = true; }
    void actCopyExecute();
    void actPasteExecute();
    void actClearExecute();
    void actPasteCheckedExecute() { PasteToRows(true); }
    void actPasteAllExecute() { PasteToRows(false); }
    void ToggleAllTicks();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // Esc: asks first, like the close button, while the grid holds unsaved edits.
    void reject() override;

private:
    void BuildActions();
    void BuildGrid();
    void BuildButtons();
    void UpdateActions();
    // The question before unsaved edits are dropped.
    TWindowCore *FCore = nullptr;
    void PasteToRows(bool tickedOnly);
    void CopyRowValues(int target, int source);
    void MarkEdited(int rec);
    QStringList RowCells(int rec) const;
    void SetRowCells(int rec, const QStringList &cells);

    TGridModel *FModel = nullptr;
    TGridController *FGridController = nullptr;
    int FSaId = 0;
    QMap<int, int> FSaNoList;
    // The entries as read, which the save checks.
    std::unique_ptr<TStoredRows> FEntries = HolidayPlan::NewEntryRows();
    bool FDoing = false;
    bool FCancel = false;
    int FTickAllTag = 0;
    int FLastRunRequests = 0;
    bool FShownOnce = false;
};

extern TFormHolydayAllDownloadDlg *FormHolydayAllDownloadDlg;
