#include "transfer/SystemInfoPage.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <cstring>

#include "core/FileDialogService.h"
#include "core/GridExport.h"
#include "core/GridModel.h"
#include "core/GridView.h"
#include "core/Quorval.h"
#include "core/siLang.h"
#include "core/untDM.h"
#include "transfer/ExtCmdHistory.h"
#include "transfer/SystemInfoRows.h"
#include "transfer/TransferExecutor.h"
#include "transfer/UPDNUnit.h"

using namespace SystemInfo;

namespace {
const QString kTable = QStringLiteral("TTransferSystemPages");
QString Tx(const char *key) { return siText(kTable, QString::fromLatin1(key)); }
bool English()
{
    return TsiLangDispatcher::instance()->ActiveLanguage() == TsiLangDispatcher::LangEnglish;
}
TCtrlData Frame(const QByteArray &req, int size)
{
    TCtrlData f;
    f.FReqData = req;
    f.FReqDataSize = int(req.size());
    f.FResHeaderSize = 2;
    f.FResDataSize = size;
    f.FEqualCompare = true;
    return f;
}
} // namespace

TSystemInfoPage::TSystemInfoPage(TTransferExecutor *executor, std::function<int()> lcNo,
                                 std::function<TLcTypeEx()> lcType, QWidget *parent)
    : QWidget(parent), FExecutor(executor), FLcNo(std::move(lcNo)), FLcType(std::move(lcType))
{
    setObjectName(QStringLiteral("tshDumpSystemPage"));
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

    edtDumpCurIdx = new QLineEdit(this);
    edtDumpCurIdx->setObjectName(QStringLiteral("edtDumpCurIdx"));
    edtDumpCurIdx->setReadOnly(true);
    edtDumpTotNum = new QLineEdit(this);
    edtDumpTotNum->setObjectName(QStringLiteral("edtDumpTotNum"));
    edtDumpTotNum->setReadOnly(true);
    edtDumpStartIdx = new QSpinBox(this);
    edtDumpStartIdx->setObjectName(QStringLiteral("edtDumpStartIdx"));
    edtDumpStartIdx->setRange(1, DumpHistory::RingSize);
    connect(edtDumpCurIdx, &QLineEdit::textChanged, this, &TSystemInfoPage::DoingDumpUpdate);

    FDump = new TGridModel(this);
    FDump->SetColumns({TGridColumn(QStringLiteral("Idx")).RO().W(60), TGridColumn(QStringLiteral("Time")).RO().W(130),
                       TGridColumn(QStringLiteral("History")).RO().Left().W(360)},
                      false);
    FDump->SetReadOnly(true);
    gtvDump = new TGridView(this);
    gtvDump->setObjectName(QStringLiteral("gtvDump"));
    gtvDump->SetGridModel(FDump);

    auto button = [this](QAction *a, QBoxLayout *layout) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] {
            b->setText(a->text());
            b->setEnabled(a->isEnabled());
        });
        layout->addWidget(b);
    };
    auto *history = new QHBoxLayout;
    button(actUpDumpInfo, history);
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
    FLayout = new QVBoxLayout(this);
    FLayout->addLayout(device);
    FLayout->addLayout(history);
    FLayout->addWidget(gtvDump, 2);
    Retranslate();
    DoingDumpUpdate();
}

void TSystemInfoPage::Retranslate()
{
    for (QAction *a : {actUpDumpInfo, actUpDumpData, actUpDumpDataAll, actClearDumpData, actFileDumpData, actUpDevice})
        a->setText(siText(kTable, a->objectName()));
    for (auto *l : findChildren<QLabel *>())
        l->setText(siText(kTable, l->objectName()));
    FDump->SetCaption(0, Tx("gtvDumpIdx"));
    FDump->SetCaption(1, Tx("gtvDumpTime"));
    FDump->SetCaption(2, Tx("gtvDumpHistory"));
    if (FDeviceGrid)
        FDeviceGrid->setHorizontalHeaderLabels({Tx("gtvDeviceLabel"), Tx("gtvDeviceMCU"), Tx("gtvDeviceSCU")});
}

void TSystemInfoPage::SetDeviceGrid(QTableWidget *grid)
{
    FDeviceGrid = grid;
    if (!grid)
        return;
    grid->setParent(this);
    FLayout->insertWidget(1, grid, 1);
    Retranslate();
}

void TSystemInfoPage::DoingDumpUpdate()
{
    const bool on = !FExecutor->FDoing && edtDumpCurIdx->text().toInt() > 0;
    for (QAction *a : {actUpDumpData, actUpDumpDataAll, actClearDumpData, actFileDumpData})
        a->setEnabled(on);
}

void TSystemInfoPage::actUpDumpInfoExecute()
{
    TCtrlDataArray frames{Frame(QByteArray::fromHex("09c005041000"), 11)};
    FExecutor->RunTransfer(
        actUpDumpInfo, QStringLiteral("Dump Current Upload"),
        [this] {
            edtDumpCurIdx->clear();
            edtDumpTotNum->clear();
        },
        [this] { FExecutor->Buffers.LDumpInfo.fill(0); },
        [this] {
            TDumpInfo info;
            const QByteArray b = FExecutor->Buffers.LDumpInfo.leftJustified(int(sizeof(info)), '\0');
            std::memcpy(&info, b.constData(), sizeof(info));
            const int c = info.CurrentIndex();
            edtDumpCurIdx->setText(QString::number(c));
            edtDumpTotNum->setText(QString::number(info.HistoryCount()));
            if (c > 0)
                edtDumpStartIdx->setValue(DumpHistory::StartAfterState(c));
        },
        {}, FLcNo ? FLcNo() : 0, frames, 84, 85);
    DoingDumpUpdate();
}

bool TSystemInfoPage::GetDumpPartialData(QObject *Sender, int n)
{
    n = qBound(1, n, 10);
    const int s = edtDumpStartIdx->value();
    TCtrlDataArray frames{Frame(DumpHistory::PartRequest(s, n), n * 18 + 7)};
    const bool ok = FExecutor->RunTransfer(
        Sender, QStringLiteral("Dump Data Upload"), {}, [this] { FExecutor->Buffers.LDumpDatas.fill(0); },
        [this, s, n] {
            const QByteArray &all = FExecutor->Buffers.LDumpDatas;
            const TLcTypeEx type = FLcType ? FLcType() : lct2010_3L;
            FDump->BeginUpdate();
            for (int k = 9; k >= 0; --k) {
                const QByteArray entry = all.mid(k * 18, 18);
                if (entry.size() < 2 || (entry.at(0) == 0 && entry.at(1) == 0))
                    continue;
                const QStringList row = DumpRow(entry, type, English());
                FDump->AddLoaded({row.at(0), row.at(1), row.at(2)}, row.at(0));
            }
            FDump->EndUpdate();
            if (FDump->RecordCount() > 0)
                gtvDump->FocusRecord(FDump->RecordCount() - 1);
            edtDumpStartIdx->setValue(DumpHistory::StartAfterPart(s, n));
        },
        {}, FLcNo ? FLcNo() : 0, frames, 84, 85);
    DoingDumpUpdate();
    return ok;
}

void TSystemInfoPage::actUpDumpDataAllExecute()
{
    const QList<QPair<int, int>> parts =
        DumpHistory::AllHistoryRequests(edtDumpCurIdx->text().toInt(), edtDumpTotNum->text().toInt());
    for (int i = 0; i < parts.size(); ++i) {
        edtDumpStartIdx->setValue(parts.at(i).first);
        GetDumpPartialData(actUpDumpDataAll, parts.at(i).second); // a failed part: the walk goes on
        if (i + 1 < parts.size()) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < PartPauseMs) {
                QCoreApplication::processEvents();
                QThread::msleep(5);
            }
            QCoreApplication::processEvents();
        }
    }
}

void TSystemInfoPage::actClearDumpDataExecute() { FDump->Clear(); }

void TSystemInfoPage::actFileDumpDataExecute()
{
    QWidget *owner = window();
    const QString folder = DM ? DM->G_DIALOG_PATH : QDir::homePath();
    const QString filter = DM ? DM->T_SAVEDIALOG_FILTER : QStringLiteral("Excel 통합 문서(*.xlsx)|*.xlsx");
    const QString file = ShowSaveDialog(owner, owner ? owner->windowTitle() : QString(), folder,
                                        DumpHistory::WorkbookName(QDate::currentDate(), !English()), filter,
                                        QStringLiteral("xlsx"));
    if (file.isEmpty())
        return;
    if (DM)
        DM->G_DIALOG_PATH = QFileInfo(file).absolutePath();
    gtvDump->PostEdit();
    QString error;
    if (!ExportGridToXlsx(gtvDump, file, &error)) {
        ShowMsgDlg(owner, DM ? DM->G_APP_TITLE : QString(), DM ? DM->T_SaveFailMsg : QString(),
                   DM ? DM->T_SaveFailCaption : QString(), error, mkError);
        return;
    }
    OpenExcel(owner, file, DM ? DM->G_EXCEL_PATH : QString(), DM ? DM->T_FileOpenMsg : QString(),
              DM ? DM->T_FileOpenCaption : QString());
}

void TSystemInfoPage::actUpDeviceExecute()
{
    TCtrlDataArray frames{Frame(QByteArray(), 124)};
    FExecutor->RunTransfer(
        actUpDevice, QStringLiteral("Device Upload"),
        [this] {
            if (!FDeviceGrid)
                return;
            for (int r = 0; r < FDeviceGrid->rowCount(); ++r)
                for (int c : {1, 2})
                    delete FDeviceGrid->takeItem(r, c);
        },
        [this] { FExecutor->Buffers.LDevices.fill(0); },
        [this] {
            const QStringList mcu = DeviceColumn(FExecutor->Buffers.LDevices, false, English());
            const QStringList scu = DeviceColumn(FExecutor->Buffers.LDevices, true, English());
            if (!FDeviceGrid)
                return;
            if (FDeviceGrid->rowCount() < mcu.size())
                FDeviceGrid->setRowCount(int(mcu.size()));
            for (int r = 0; r < mcu.size(); ++r) {
                FDeviceGrid->setItem(r, 1, new QTableWidgetItem(mcu.at(r)));
                FDeviceGrid->setItem(r, 2, new QTableWidgetItem(r < scu.size() ? scu.at(r) : QString()));
            }
        },
        {}, FLcNo ? FLcNo() : 0, frames, 216, 217);
}
