#pragma once
// The event history and device part of the system information page of the
// controller database window ("시스템정보"): the history state (84, kind 4,
// command 16), its parts of up to ten entries (command 18), single or the whole
// history newest first (ExtCmdHistory.h), and the module identities (216/217)
// shown in the window's device grid, which the page is handed; the history grid
// saved as a "DumpData_" workbook.
#include <QWidget>

#include <functional>

#include "foundation/TypeUnit.h"

class QAction;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;
class TGridModel;
class TGridView;
class TTransferExecutor;

class TSystemInfoPage : public QWidget
{
    Q_OBJECT
public:
    TSystemInfoPage(TTransferExecutor *executor, std::function<int()> lcNo, std::function<TLcTypeEx()> lcType,
                    QWidget *parent = nullptr);

    QAction *actUpDumpInfo = nullptr;
    QAction *actUpDumpData = nullptr;
    QAction *actUpDumpDataAll = nullptr;
    QAction *actClearDumpData = nullptr;
    QAction *actFileDumpData = nullptr;
    QAction *actUpDevice = nullptr;
    QLineEdit *edtDumpCurIdx = nullptr;
    QLineEdit *edtDumpTotNum = nullptr;
    QSpinBox *edtDumpStartIdx = nullptr;
    TGridModel *DumpModel() const { return FDump; }
    // The window's device grid (label, MCU, SCU): placed under the device button,
    // its captions set and its board columns filled by the device upload.
    void SetDeviceGrid(QTableWidget *grid);
    QTableWidget *DeviceGrid() const { return FDeviceGrid; }
    // The pause between the parts of the whole-history upload (ms).
    int PartPauseMs = 100;

    // One part of n (at most 10) entries from the start index; true when it arrived.
    bool GetDumpPartialData(QObject *Sender, int n);

public slots:
    void actUpDumpInfoExecute();
    void actUpDumpDataExecute() { GetDumpPartialData(actUpDumpData, 10); }
    void actUpDumpDataAllExecute();
    void actClearDumpDataExecute();
    // The save dialog (the last folder of the console's dialogs, "DumpData_" and
    // today's date by language), every row of the history grid written as XLSX,
    // then the offer to open it. A file that cannot be written gets the save
    // failure box with its reason and no offer.
    void actFileDumpDataExecute();
    void actUpDeviceExecute();
    void DoingDumpUpdate();
    void Retranslate();

private:
    TTransferExecutor *FExecutor;
    std::function<int()> FLcNo;
    std::function<TLcTypeEx()> FLcType;
    TGridModel *FDump = nullptr;
    TGridView *gtvDump = nullptr;
    QTableWidget *FDeviceGrid = nullptr;
    QVBoxLayout *FLayout = nullptr;
};
