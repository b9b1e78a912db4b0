#pragma once
// The system information page of the controller database window ("시스템정보"):
// the controller information banks (download 82, upload 84 kind 1) and the network
// settings (218: the record to write, or 40 zero bytes to read) edited in their
// groups; the event history state (84, kind 4,
// command 16), its parts of up to ten entries (command 18), single or the whole
// history newest first (ExtCmdHistory.h), and the module identities (216/217)
// shown in the window's device grid, which the page is handed; the history grid
// saved as a "DumpData_" workbook.
#include <QStringList>
#include <QWidget>

#include <functional>

#include "foundation/TypeUnit.h"

class QAction;
class QComboBox;
class QLineEdit;
class QSpinBox;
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
    // The window's question before a download (it names the controller when the
    // number box held another number); without it the page asks its own.
    void SetDownloadQuestion(std::function<bool()> ask) { FDownloadQuestion = std::move(ask); }

    QAction *actUpDumpInfo = nullptr;
    QAction *actUpDumpData = nullptr;
    QAction *actUpDumpDataAll = nullptr;
    QAction *actClearDumpData = nullptr;
    QAction *actFileDumpData = nullptr;
    QAction *actUpDevice = nullptr;
    QAction *actDnControllerInfo = nullptr;
    QAction *actUpControllerInfo = nullptr;
    QAction *actDnNetwork = nullptr;
    QAction *actUpNetwork = nullptr;
    // Controller information: bank 1, then bank 2.
    QLineEdit *edtIntersection = nullptr;
    QLineEdit *edtSiteInfo = nullptr;
    QLineEdit *edtEstablishedDate = nullptr;
    QLineEdit *edtVendorName = nullptr;
    QLineEdit *edtVendorTel = nullptr;
    QLineEdit *edtVendorInfo = nullptr;
    // Network settings; the MAC address is the one the last upload showed.
    QLineEdit *ipaLocalIPAddress = nullptr;
    QLineEdit *ipaLocalNetmask = nullptr;
    QLineEdit *ipaLocalGateway = nullptr;
    QLineEdit *edtMacAddr = nullptr;
    QLineEdit *ipaCenterIPAddress = nullptr;
    QLineEdit *edtPort = nullptr;
    QComboBox *icbCommand = nullptr;
    QComboBox *icbCommunicationMode = nullptr;
    QLineEdit *edtDumpCurIdx = nullptr;
    QLineEdit *edtDumpTotNum = nullptr;
    QSpinBox *edtDumpStartIdx = nullptr;
    TGridModel *DumpModelForTest() const { return FDump; }
    // The device grid (label, MCU, SCU) under the device button: its board columns
    // are filled by the device upload.
    TGridView *DeviceGridForTest() const { return gtvDevice; }
    static constexpr int DeviceRows = 21;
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
    void actDnControllerInfoExecute();
    void actUpControllerInfoExecute();
    void actDnNetworkExecute();
    void actUpNetworkExecute();
    // A new controller: the bank edits, the network controls, the event history and
    // the device grid's board columns emptied.
    void ClearControllerSide();
    // The controller information and network actions: enabled when a controller is
    // chosen and no transfer runs.
    void DoingUpdate();
    void DoingDumpUpdate();
    void Retranslate();

private:
    QStringList BankTexts(int bank) const;
    void ClearSystemBankEdits();
    void DisplaySystemBanks();
    void ClearNetworkControls();
    // The device grid's labels and empty board columns.
    void ShowDeviceLabels();
    void DisplayLNetwork();
    bool ConfirmDownload();

    TTransferExecutor *FExecutor;
    std::function<int()> FLcNo;
    std::function<bool()> FDownloadQuestion;
    std::function<TLcTypeEx()> FLcType;
    TGridModel *FDump = nullptr;
    TGridView *gtvDump = nullptr;
    TGridModel *FDevice = nullptr;
    TGridView *gtvDevice = nullptr;
    QVBoxLayout *FLayout = nullptr;
};
