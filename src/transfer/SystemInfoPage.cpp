/*
 * Builds the controller's system information page: editable controller information banks and
 * network settings, a device grid, and an event history grid with its state fields. Every action
 * works the same way. It builds request frames, then calls FExecutor->RunTransfer with lambdas
 * that clear the shown values, zero the receive buffer in FExecutor->Buffers, and decode that
 * buffer into the widgets. Action enablement is recomputed by DoingUpdate and DoingDumpUpdate from
 * FExecutor->FDoing, the controller number callback and the current history index. The history
 * walk relies on the info upload first filling the current index and count, and on each part
 * upload advancing the start index for the next part.
 */
#include "core/frames/ActionButton.h"
#include "transfer/SystemInfoPage.h"

#include <QHeaderView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <cstring>

#include "centrelink/RC2MMIUnit.h"
#include "core/grid/GridRows.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExportAside.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "transfer/ExtCmdHistory.h"
#include "transfer/SystemInfoRows.h"
#include "transfer/TransferExecutor.h"
#include "transfer/UPDNUnit.h"
#include "core/texts/KitTexts.h"

using namespace SystemInfo;

namespace {
// All page texts are looked up in this table, mostly by widget object names, so renaming an object
// also changes its text key.
const QString kTable = QStringLiteral("TTransferSystemPages");
QString Tx(const char *key) { return siText(kTable, QString::fromLatin1(key)); }
// The row decoders take this flag to choose English or local date and text formats; it is true
// only while the dispatcher's active language is English.
bool English()
{
    return TsiLangDispatcher::instance()->ActiveLanguage() == TsiLangDispatcher::LangEnglish;
}
} // namespace

// lcNo and lcType may be empty callbacks; every use below checks them first and falls back to
// controller 0 or lct2010_3L.
TSystemInfoPage::TSystemInfoPage(TTransferExecutor *executor, std::function<int()> lcNo,
                                 std::function<TLcTypeEx()> lcType, QWidget *parent)
    : QWidget(parent), FExecutor(executor), FLcNo(std::move(lcNo)), FLcType(std::move(lcType))
{
    setObjectName(QStringLiteral("tshDumpSystemPage"));
    // Each action is parented to the page, and its object name doubles as its text key in
    // Retranslate.
    auto act = [this](const char *name, void (TSystemInfoPage::*slot)()) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actUpDumpInfo = act("actUpDumpInfo", &TSystemInfoPage::actUpDumpInfoExecute);
    actUpDumpData = act("actUpDumpData", &TSystemInfoPage::actUpDumpDataExecute);
    actUpDumpDataAll = act("actUpDumpDataAll", &TSystemInfoPage::actUpDumpDataAllExecute);
    actClearDumpData = act("actClearDumpData", &TSystemInfoPage::actClearDumpDataExecute);
    actFileDumpData = act("actFileDumpData", &TSystemInfoPage::actFileDumpDataExecute);
    actUpDevice = act("actUpDevice", &TSystemInfoPage::actUpDeviceExecute);
    actDnControllerInfo = act("actDnControllerInfo", &TSystemInfoPage::actDnControllerInfoExecute);
    actUpControllerInfo = act("actUpControllerInfo", &TSystemInfoPage::actUpControllerInfoExecute);
    actDnNetwork = act("actDnNetwork", &TSystemInfoPage::actDnNetworkExecute);
    actUpNetwork = act("actUpNetwork", &TSystemInfoPage::actUpNetworkExecute);

    // The current index and total count are read-only; only the history info upload fills them,
    // and ClearControllerSide empties them.
    edtDumpCurIdx = new QLineEdit(this);
    edtDumpCurIdx->setObjectName(QStringLiteral("edtDumpCurIdx"));
    edtDumpCurIdx->setReadOnly(true);
    edtDumpTotNum = new QLineEdit(this);
    edtDumpTotNum->setObjectName(QStringLiteral("edtDumpTotNum"));
    edtDumpTotNum->setReadOnly(true);
    edtDumpStartIdx = new QSpinBox(this);
    edtDumpStartIdx->setObjectName(QStringLiteral("edtDumpStartIdx"));
    // The start index runs from 1 to the history ring size; ClearControllerSide puts it back to 1,
    // the minimum.
    edtDumpStartIdx->setRange(1, DumpHistory::RingSize);
    // Any change to the current index text, including clearing it, re-runs DoingDumpUpdate, so the
    // four history actions follow the last info upload.
    connect(edtDumpCurIdx, &QLineEdit::textChanged, this, &TSystemInfoPage::DoingDumpUpdate);

    FDump = new TGridModel(this);
    FDump->SetColumns({TGridColumn(QStringLiteral("Idx")).RO().W(60), TGridColumn(QStringLiteral("Time")).RO().W(130),
                       TGridColumn(QStringLiteral("History")).RO().Left().W(360)},
                      false);
    FDump->SetReadOnly(true);
    gtvDump = new TGridView(this);
    gtvDump->setObjectName(QStringLiteral("gtvDump"));
    gtvDump->SetGridModel(FDump);
    // Both grids reserve room for five rows before they hold any data.
    gtvDump->setMinimumHeight(GridHeightForRows(gtvDump, 5));
    // The devices: a label row per item, the MCU and SCU boards' texts beside it;
    // the captions read whole, five rows show.
    FDevice = new TGridModel(this);
    FDevice->SetColumns({TGridColumn(QStringLiteral("Label")).RO().Left(), TGridColumn(QStringLiteral("MCU")).RO().Left(),
                         TGridColumn(QStringLiteral("SCU")).RO().Left()},
                        false);
    FDevice->SetReadOnly(true);
    gtvDevice = new TGridView(this);
    gtvDevice->setObjectName(QStringLiteral("gtvDevice"));
    gtvDevice->SetGridModel(FDevice);
    // The three device columns share the grid's width instead of sizing to their captions.
    gtvDevice->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gtvDevice->setMinimumHeight(GridHeightForRows(gtvDevice, 5));

    // Every button is made from its action, so enabling or disabling the action also controls the
    // button.
    auto button = [this](QAction *a, QBoxLayout *layout) {
        layout->addWidget(NewActionButton(this, a));
    };
    auto *history = new QHBoxLayout;
    button(actUpDumpInfo, history);
    // Each state field gets a label placed before it, whose object name is the label's text key in
    // Retranslate.
    for (auto [key, w] : std::initializer_list<std::pair<const char *, QWidget *>>{
             {"lblDumpCurIdx", edtDumpCurIdx}, {"lblDumpTotNum", edtDumpTotNum}, {"lblDumpStartIdx", edtDumpStartIdx}}) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(key));
        history->addWidget(l);
        history->addWidget(w);
    }
    button(actUpDumpData, history);
    button(actUpDumpDataAll, history);
    button(actClearDumpData, history);
    button(actFileDumpData, history);
    history->addStretch();
    auto *device = new QHBoxLayout;
    button(actUpDevice, device);
    device->addStretch();

    // Controller information and network settings, side by side.
    const auto edit = [this](const char *name, QLineEdit **to) {
        *to = new QLineEdit(this);
        (*to)->setObjectName(QLatin1String(name));
        // The new edit is returned so that row can place it, and it is also stored in the member
        // passed by address.
        return *to;
    };
    // Each call appends a label and its widget on the next free row of the given grid.
    const auto row = [this](QGridLayout *g, const char *label, QWidget *w) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(label));
        const int r = g->rowCount();
        g->addWidget(l, r, 0);
        g->addWidget(w, r, 1);
    };
    auto *info = new QGroupBox(this);
    info->setObjectName(QStringLiteral("grpControllerInfo"));
    auto *infoGrid = new QGridLayout(info);
    row(infoGrid, "lblIntersection", edit("edtIntersection", &edtIntersection));
    row(infoGrid, "lblSiteInfo", edit("edtSiteInfo", &edtSiteInfo));
    row(infoGrid, "lblEstablishedDate", edit("edtEstablishedDate", &edtEstablishedDate));
    row(infoGrid, "lblVendorName", edit("edtVendorName", &edtVendorName));
    row(infoGrid, "lblVendorTel", edit("edtVendorTel", &edtVendorTel));
    row(infoGrid, "lblVendorInfo", edit("edtVendorInfo", &edtVendorInfo));
    auto *infoButtons = new QHBoxLayout;
    infoButtons->addStretch();
    button(actDnControllerInfo, infoButtons);
    button(actUpControllerInfo, infoButtons);
    infoGrid->addLayout(infoButtons, infoGrid->rowCount(), 0, 1, 2);

    auto *network = new QGroupBox(this);
    network->setObjectName(QStringLiteral("grpNetwork"));
    auto *netGrid = new QGridLayout(network);
    row(netGrid, "lblLocalIPAddress", edit("ipaLocalIPAddress", &ipaLocalIPAddress));
    row(netGrid, "lblLocalNetmask", edit("ipaLocalNetmask", &ipaLocalNetmask));
    row(netGrid, "lblLocalGateway", edit("ipaLocalGateway", &ipaLocalGateway));
    row(netGrid, "lblMacAddr", edit("edtMacAddr", &edtMacAddr));
    row(netGrid, "lblCenterIPAddress", edit("ipaCenterIPAddress", &ipaCenterIPAddress));
    row(netGrid, "lblPort", edit("edtPort", &edtPort));
    // The MAC address can only be shown, not edited; the network download sends back whatever the
    // last upload put there.
    edtMacAddr->setReadOnly(true);
    for (QLineEdit *e : {ipaLocalIPAddress, ipaLocalNetmask, ipaLocalGateway, ipaCenterIPAddress})
        e->setMaxLength(15);
    icbCommand = new QComboBox(this);
    icbCommand->setObjectName(QStringLiteral("icbCommand"));
    // The item count sets which command codes DisplayLNetwork can select, here 0 to 2; the item
    // texts come from Retranslate.
    icbCommand->addItems({QString(), QString(), QString()});
    icbCommunicationMode = new QComboBox(this);
    icbCommunicationMode->setObjectName(QStringLiteral("icbCommunicationMode"));
    // Four items, so communication mode codes 0 to 3 are shown and any higher code selects
    // nothing.
    icbCommunicationMode->addItems({QString(), QString(), QString(), QString()});
    row(netGrid, "lblCommand", icbCommand);
    row(netGrid, "lblCommunicationMode", icbCommunicationMode);
    auto *netButtons = new QHBoxLayout;
    netButtons->addStretch();
    button(actDnNetwork, netButtons);
    button(actUpNetwork, netButtons);
    netGrid->addLayout(netButtons, netGrid->rowCount(), 0, 1, 2);

    auto *groups = new QHBoxLayout;
    // Equal stretch factors split the width evenly between the two groups.
    groups->addWidget(info, 1);
    groups->addWidget(network, 1);

    FLayout = new QVBoxLayout(this);
    FLayout->addLayout(groups);
    FLayout->addLayout(device);
    FLayout->addWidget(gtvDevice, 1); // under the device button
    FLayout->addLayout(history);
    // A stretch of 2 against the device grid's 1 gives the history grid twice the spare height.
    FLayout->addWidget(gtvDump, 2);
    // Texts first, then the device labels. The history actions start disabled because the empty
    // current index reads as 0, and the controller actions depend on lcNo.
    Retranslate();
    ShowDeviceLabels();
    DoingDumpUpdate();
    DoingUpdate();
}

void TSystemInfoPage::Retranslate()
{
    // Action texts are keyed by object name, so Retranslate must cover every action created in the
    // constructor.
    for (QAction *a : {actUpDumpInfo, actUpDumpData, actUpDumpDataAll, actClearDumpData, actFileDumpData, actUpDevice,
                       actDnControllerInfo, actUpControllerInfo, actDnNetwork, actUpNetwork})
        a->setText(siText(kTable, a->objectName()));
    // Group titles are keyed by each group box's object name.
    for (auto *g : findChildren<QGroupBox *>())
        g->setTitle(siText(kTable, g->objectName()));
    // Combo items are keyed by object name plus item number, for example "icbCommand0" through
    // "icbCommand2".
    for (QComboBox *c : {icbCommand, icbCommunicationMode})
        for (int i = 0; i < c->count(); ++i)
            c->setItemText(i, siText(kTable, c->objectName() + QString::number(i)));
    // This covers every label child, so each label needs its text key as its object name.
    for (auto *l : findChildren<QLabel *>())
        l->setText(siText(kTable, l->objectName()));
    // The grid captions use their own keys rather than the column names given to SetColumns.
    FDump->SetCaption(0, Tx("gtvDumpIdx"));
    FDump->SetCaption(1, Tx("gtvDumpTime"));
    FDump->SetCaption(2, Tx("gtvDumpHistory"));
    FDevice->SetCaption(0, Tx("gtvDeviceLabel"));
    FDevice->SetCaption(1, Tx("gtvDeviceMCU"));
    FDevice->SetCaption(2, Tx("gtvDeviceSCU"));
}

void TSystemInfoPage::ShowDeviceLabels()
{
    // the items in the window's words, the boards' columns empty
    const QString table = QStringLiteral("TfrmTCDV_C_DBUpDn");
    // The first five rows have their own texts. Rows 5 to 20 all take IDS_2016, one row for each
    // of the 16 install rows that DeviceColumn appends after its first five.
    const char *const keys[5] = {"IDS_2011", "IDS_2012", "IDS_2013", "IDS_2014", "IDS_2015"};
    // Clearing and then resizing to DeviceRows empties the MCU and SCU columns and keeps exactly
    // 21 rows.
    FDevice->Clear();
    FDevice->SetRecordCount(DeviceRows);
    for (int r = 0; r < DeviceRows; ++r)
        FDevice->SetValue(r, 0, siText(table, QString::fromLatin1(r < 5 ? keys[r] : "IDS_2016")));
    FitCellsToTexts(gtvDevice);
}

void TSystemInfoPage::DoingDumpUpdate()
{
    // The history actions need an idle executor and a current index above 0; an empty or
    // non-numeric index converts to 0 and disables them.
    const bool on = !FExecutor->FDoing && edtDumpCurIdx->text().toInt() > 0;
    for (QAction *a : {actUpDumpData, actUpDumpDataAll, actClearDumpData, actFileDumpData})
        a->setEnabled(on);
}

void TSystemInfoPage::actUpDumpInfoExecute()
{
    TCtrlDataArray frames{ExactFrame(QByteArray::fromHex("09c005041000"), 11)};
    FExecutor->RunTransfer(
        actUpDumpInfo, QStringLiteral("Dump Current Upload"),
        [this] {
            // These run with the transfer: the first lambda empties the state fields, the second
            // zeroes the info buffer, and the third decodes it.
            edtDumpCurIdx->clear();
            edtDumpTotNum->clear();
        },
        [this] { FExecutor->Buffers.LDumpInfo.fill(0); },
        [this] {
            TDumpInfo info;
            // Padding with zeros to the record size lets memcpy read a short reply safely; a
            // longer buffer is not truncated, but only sizeof(info) bytes are copied.
            const QByteArray b = FExecutor->Buffers.LDumpInfo.leftJustified(int(sizeof(info)), '\0');
            std::memcpy(&info, b.constData(), sizeof(info));
            const int c = info.CurrentIndex();
            edtDumpCurIdx->setText(QString::number(c));
            edtDumpTotNum->setText(QString::number(info.HistoryCount()));
            // The start index is moved only when the controller reports a current index above 0.
            if (c > 0)
                edtDumpStartIdx->setValue(DumpHistory::StartAfterState(c));
        },
        {}, FLcNo ? FLcNo() : 0, frames, 84, 85);
    // Enablement is checked again against FDoing once RunTransfer returns.
    DoingDumpUpdate();
}

bool TSystemInfoPage::GetDumpPartialData(QObject *Sender, int n)
{
    // The count is clamped to 1 to 10, so 0 becomes 1 and 25 becomes 10.
    n = qBound(1, n, 10);
    const int s = edtDumpStartIdx->value();
    // The expected reply size is n entries of 18 bytes plus 7, which is 187 for ten entries.
    TCtrlDataArray frames{ExactFrame(DumpHistory::PartRequest(s, n), n * 18 + 7)};
    const bool ok = FExecutor->RunTransfer(
        Sender, QStringLiteral("Dump Data Upload"), {}, [this] { FExecutor->Buffers.LDumpDatas.fill(0); },
        [this, s, n] {
            const QByteArray &all = FExecutor->Buffers.LDumpDatas;
            const TLcTypeEx type = FLcType ? FLcType() : lct2010_3L;
            FDump->BeginUpdate();
            // All ten 18-byte slots are checked from the last to the first, whatever n is. Short
            // or missing slots and slots whose first two bytes are zero are skipped, so they add
            // no row.
            for (int k = 9; k >= 0; --k) {
                const QByteArray entry = all.mid(k * 18, 18);
                if (entry.size() < 2 || (entry.at(0) == 0 && entry.at(1) == 0))
                    continue;
                const QStringList row = DumpRow(entry, type, English());
                // Rows are appended to what the grid already holds and are keyed by their index
                // text.
                FDump->AddLoaded({row.at(0), row.at(1), row.at(2)}, TRowKey{row.at(0)});
            }
            FDump->EndUpdate();
            // The last row added gets focus, so after each part the newest additions are in view.
            if (FDump->RecordCount() > 0)
                gtvDump->FocusRecord(FDump->RecordCount() - 1);
            // The start index moves past this part, so a repeated single-part upload or the
            // whole-history walk continues from there.
            edtDumpStartIdx->setValue(DumpHistory::StartAfterPart(s, n));
        },
        {}, FLcNo ? FLcNo() : 0, frames, 84, 85);
    DoingDumpUpdate();
    return ok;
}

void TSystemInfoPage::actUpDumpDataAllExecute()
{
    // The walk is planned from the shown current index and total count, each part a pair of start
    // index and entry count; empty fields are planned as 0.
    const QList<QPair<int, int>> parts =
        DumpHistory::AllHistoryRequests(edtDumpCurIdx->text().toInt(), edtDumpTotNum->text().toInt());
    for (int i = 0; i < parts.size(); ++i) {
        edtDumpStartIdx->setValue(parts.at(i).first);
        GetDumpPartialData(actUpDumpDataAll, parts.at(i).second); // a failed part: the walk goes on
        // The pause comes only between parts, never after the last.
        if (i + 1 < parts.size()) {
            QElapsedTimer t;
            t.start();
            // Events are processed every 5 ms for PartPauseMs, 100 by default, so the window stays
            // responsive while it waits.
            while (t.elapsed() < PartPauseMs) {
                QCoreApplication::processEvents();
                QThread::msleep(5);
            }
            QCoreApplication::processEvents();
        }
    }
}

// Only the grid on screen is emptied; nothing is sent to the controller.
void TSystemInfoPage::actClearDumpDataExecute() { FDump->Clear(); }

void TSystemInfoPage::actFileDumpDataExecute()
{
    if (GridExportRunning(gtvDump))
        return; // the one running ends first
    QWidget *owner = window();
    // When DM is null, a fixed filter in the "description|pattern" form is used in place of the
    // kit text.
    const QString filter = DM ? KIT_T(T_SAVEDIALOG_FILTER) : QStringLiteral("Excel 통합 문서(*.xlsx)|*.xlsx");
    // The default name comes from today's date, and a flag that is true when the language is not
    // English.
    const QString file = AskSaveFile(owner, owner ? owner->windowTitle() : QString(), DumpHistory::WorkbookName(QDate::currentDate(), !English()), filter,
                                     QStringLiteral("xlsx"));
    // An empty name means the dialog was dismissed, so nothing is written.
    if (file.isEmpty())
        return;
    gtvDump->PostEdit();
    QString error;
    // Up to 2,048 entries: written on a worker with progress and Cancel while the
    // window goes on serving its events.
    const TAsideWrite outcome = ExportGridAside(gtvDump, file, false, &error);
    // Cancelled and Failed both return below, so only a written file reaches the offer to open it.
    if (outcome == TAsideWrite::Cancelled)
        ShowExportCancelled(owner);
    if (outcome == TAsideWrite::Failed)
        ShowMsgDlg(owner, DM ? DM->G_APP_TITLE : QString(), DM ? KIT_T(T_SaveFailMsg) : QString(),
                   DM ? KIT_T(T_SaveFailCaption) : QString(), error, mkError);
    if (outcome != TAsideWrite::Written)
        return;
    OpenExcel(owner, file, DM ? DM->G_EXCEL_PATH : QString(), DM ? KIT_T(T_FileOpenMsg) : QString(),
              DM ? KIT_T(T_FileOpenCaption) : QString());
}

void TSystemInfoPage::actUpDeviceExecute()
{
    TCtrlDataArray frames{ExactFrame(QByteArray(), 124)};
    FExecutor->RunTransfer(
        actUpDevice, QStringLiteral("Device Upload"),
        [this] {
            // Only the MCU and SCU columns are emptied; the label column stays.
            for (int r = 0; r < FDevice->RecordCount(); ++r)
                for (int c : {1, 2})
                    FDevice->SetValue(r, c, QVariant());
        },
        [this] { FExecutor->Buffers.LDevices.fill(0); },
        [this] {
            const QStringList mcu = DeviceColumn(FExecutor->Buffers.LDevices, false, English());
            const QStringList scu = DeviceColumn(FExecutor->Buffers.LDevices, true, English());
            // The grid grows when the decoded column has more rows than it holds; DeviceColumn
            // gives 21, which equals DeviceRows.
            if (FDevice->RecordCount() < mcu.size())
                FDevice->SetRecordCount(int(mcu.size()));
            for (int r = 0; r < mcu.size(); ++r) {
                FDevice->SetValue(r, 1, mcu.at(r));
                // When the SCU list is shorter, its cell stays empty instead of reading out of
                // range.
                FDevice->SetValue(r, 2, r < scu.size() ? scu.at(r) : QString());
            }
            FitCellsToTexts(gtvDevice);
        },
        {}, FLcNo ? FLcNo() : 0, frames, 216, 217);
}

// ---------------------------------------------------------------------------
// Controller information and network settings
// ---------------------------------------------------------------------------

bool TSystemInfoPage::ConfirmDownload()
{
    // A question set by the window replaces the page's own. A visible all-executor skips asking,
    // and otherwise only a Yes answer allows the download.
    if (FDownloadQuestion)
        return FDownloadQuestion();
    if (FExecutor->FAllExecutorVisible)
        return true;
    const QString window = QStringLiteral("TfrmTCDV_C_DBUpDn");
    return ShowMsgDlg(this, QApplication::applicationName(), siText(window, QStringLiteral("IDS_521")),
                      siText(window, QStringLiteral("IDS_522")), QString(), mkQuestion)
           == mrYes;
}

QStringList TSystemInfoPage::BankTexts(int bank) const
{
    // Any bank number other than 1 returns the bank 2 fields.
    if (bank == 1)
        return {edtIntersection->text(), edtSiteInfo->text(), edtEstablishedDate->text()};
    return {edtVendorName->text(), edtVendorTel->text(), edtVendorInfo->text()};
}

void TSystemInfoPage::ClearSystemBankEdits()
{
    for (QLineEdit *e : {edtIntersection, edtSiteInfo, edtEstablishedDate, edtVendorName, edtVendorTel, edtVendorInfo})
        e->clear();
}

void TSystemInfoPage::DisplaySystemBanks()
{
    // SystemBankTexts gives three texts per bank; value() turns any that are missing into empty
    // strings.
    const QStringList b1 = SystemBankTexts(FExecutor->Buffers.LSystemBank1);
    const QStringList b2 = SystemBankTexts(FExecutor->Buffers.LSystemBank2);
    edtIntersection->setText(b1.value(0));
    edtSiteInfo->setText(b1.value(1));
    edtEstablishedDate->setText(b1.value(2));
    edtVendorName->setText(b2.value(0));
    edtVendorTel->setText(b2.value(1));
    edtVendorInfo->setText(b2.value(2));
}

void TSystemInfoPage::ClearNetworkControls()
{
    for (QLineEdit *e : {ipaLocalIPAddress, ipaLocalNetmask, ipaLocalGateway, ipaCenterIPAddress, edtMacAddr, edtPort})
        e->clear();
    // An index of -1 leaves each combo with no selection.
    icbCommand->setCurrentIndex(-1);
    icbCommunicationMode->setCurrentIndex(-1);
}

void TSystemInfoPage::DisplayLNetwork()
{
    // The port's byte order is chosen by ServerBigEndian; the other fields are read byte by byte.
    const TNetworkView v = NetworkView(FExecutor->Buffers.LNetwork, ServerBigEndian());
    ipaLocalIPAddress->setText(v.LocalIP);
    ipaLocalNetmask->setText(v.LocalNetmask);
    ipaLocalGateway->setText(v.LocalGateway);
    ipaCenterIPAddress->setText(v.CenterIP);
    edtMacAddr->setText(v.MacAddr);
    edtPort->setText(QString::number(v.CenterPort));
    // a code without an item selects nothing
    icbCommand->setCurrentIndex(v.Command < icbCommand->count() ? v.Command : -1);
    icbCommunicationMode->setCurrentIndex(v.ComMode < icbCommunicationMode->count() ? v.ComMode : -1);
}

void TSystemInfoPage::ClearControllerSide()
{
    ClearSystemBankEdits();
    ClearNetworkControls();
    // the event history of the previous controller: its state edits and entries
    edtDumpCurIdx->clear();
    edtDumpTotNum->clear();
    // The spin box's minimum is 1.
    edtDumpStartIdx->setValue(edtDumpStartIdx->minimum());
    FDump->Clear();
    // The device labels are redrawn and the board columns emptied.
    ShowDeviceLabels();
    // Only the controller actions are recomputed here; clearing a non-empty current index re-runs
    // DoingDumpUpdate through its textChanged connection.
    DoingUpdate();
}

void TSystemInfoPage::DoingUpdate()
{
    // A controller number callback must exist and return a number above 0.
    const bool on = !FExecutor->FDoing && FLcNo && FLcNo() > 0;
    for (QAction *a : {actDnControllerInfo, actUpControllerInfo, actDnNetwork, actUpNetwork})
        a->setEnabled(on);
}

void TSystemInfoPage::actDnControllerInfoExecute()
{
    if (FExecutor->FDoing)
        return; // one transfer at a time
    // The question comes before any frame is built, so a No answer sends nothing.
    if (!ConfirmDownload())
        return;
    // Two frames are sent, bank 1 first and then bank 2, from the edits' current texts.
    TCtrlDataArray frames = ControllerInfoDownloadFrames(BankTexts(1), BankTexts(2));
    // A download has no lambdas, so nothing on the page changes after it.
    FExecutor->RunTransfer(actDnControllerInfo, QStringLiteral("Controller information Download"), {}, {}, {}, {},
                           FLcNo ? FLcNo() : 0, frames, 82, 83);
    DoingUpdate();
}

void TSystemInfoPage::actUpControllerInfoExecute()
{
    if (FExecutor->FDoing)
        return; // one transfer at a time
    const QString caption = QStringLiteral("Controller information Upload");
    TCtrlDataArray frames = ControllerInfoUploadFrames(caption);
    // The banks are emptied on screen and in the buffers, then shown again from LSystemBank1 and
    // LSystemBank2.
    FExecutor->RunTransfer(
        actUpControllerInfo, caption, [this] { ClearSystemBankEdits(); },
        [this] {
            FExecutor->Buffers.LSystemBank1.fill(0);
            FExecutor->Buffers.LSystemBank2.fill(0);
        },
        [this] { DisplaySystemBanks(); }, {}, FLcNo ? FLcNo() : 0, frames, 84, 85);
    DoingUpdate();
}

void TSystemInfoPage::actDnNetworkExecute()
{
    if (FExecutor->FDoing)
        return; // one transfer at a time
    TNetworkView v;
    v.LocalIP = ipaLocalIPAddress->text();
    v.LocalNetmask = ipaLocalNetmask->text();
    v.LocalGateway = ipaLocalGateway->text();
    v.CenterIP = ipaCenterIPAddress->text();
    v.MacAddr = edtMacAddr->text();
    // A combo with no selection is sent as code 0.
    v.Command = qMax(0, icbCommand->currentIndex());
    v.ComMode = qMax(0, icbCommunicationMode->currentIndex());
    // A text that is no address or port would reach the controller as zeros and
    // could cut it off; it is named and nothing is sent.
    const QString bad = InvalidNetworkControl(v, edtPort->text());
    if (!bad.isEmpty()) {
        // The message names the control's label, found by replacing its three-letter prefix with
        // "lbl". For example, "ipaLocalNetmask" becomes "lblLocalNetmask"; when no label matches,
        // the control's name is used.
        QString label = bad;
        for (auto *l : findChildren<QLabel *>())
            if (l->objectName() == QStringLiteral("lbl") + bad.mid(3))
                label = l->text();
        ShowMsgDlg(this, QApplication::applicationName(), Tx("NetworkInvalid").arg(label), KIT_T(T_ValidationCaption),
                   QString(), mkError);
        if (auto *w = findChild<QWidget *>(bad))
            w->setFocus();
        return;
    }
    // The port has already passed validation. An empty port text gives 0 here, never -1.
    v.CenterPort = PortFromText(edtPort->text());
    // The question is asked only after validation, so invalid input never prompts.
    if (!ConfirmDownload())
        return;
    TCtrlDataArray frames{NetworkDownloadFrame(v, ServerBigEndian())};
    FExecutor->RunTransfer(actDnNetwork, QStringLiteral("Network Download"), {}, {}, {}, {}, FLcNo ? FLcNo() : 0,
                           frames, 218, 219);
    DoingUpdate();
}

void TSystemInfoPage::actUpNetworkExecute()
{
    if (FExecutor->FDoing)
        return; // one transfer at a time
    TCtrlDataArray frames{NetworkUploadFrame()};
    // The network controls are emptied on screen and the LNetwork buffer is zeroed, then both are
    // filled again from the reply.
    FExecutor->RunTransfer(
        actUpNetwork, QStringLiteral("Network Upload"), [this] { ClearNetworkControls(); },
        [this] { FExecutor->Buffers.LNetwork.fill(0); }, [this] { DisplayLNetwork(); }, {}, FLcNo ? FLcNo() : 0,
        frames, 218, 219);
    DoingUpdate();
}
