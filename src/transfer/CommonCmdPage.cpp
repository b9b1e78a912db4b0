/*
 * Shows the catalogue of common extended commands beside the items of the focused command, and
 * runs that command through the transfer executor. Focusing a catalogue row reloads the item names
 * into the second grid, where the operator fills the value column. A run builds the frame from the
 * hidden columns of the focused row and from those values. For a Get, the callbacks handed to the
 * executor clear the values, empty the reply buffer and fill the values from the reply. The
 * buttons stay disabled until LoadCatalogue finds rows, and Get after Set adds a Get to a run the
 * executor reported as successful.
 */
#include "core/frames/ActionButton.h"
#include "transfer/CommonCmdPage.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "transfer/CommonCmd.h"
#include "transfer/TransferExecutor.h"

using namespace CommonCmd;

namespace {
const QString kTable = QStringLiteral("TTransferSystemPages");
// The texts of this page come from the TTransferSystemPages table of the language texts, looked up
// by key.
QString Tx(const char *key) { return siText(kTable, QString::fromLatin1(key)); }
// The run's caption: the extended command's upload for a Get, its download otherwise.
QString RunCaption(int action)
{
    return Tx(action == CommonCmd::ActionGet ? "IDS_CommonCmdUpload" : "IDS_CommonCmdDownload");
}
// These are the column indexes of the catalogue model; they must follow the order of SetColumns in
// the constructor.
enum { cCommand, cAction, cDescription, cComDesc, cDataCount, cDataSize, cDataType };
} // namespace

TCommonCmdPage::TCommonCmdPage(TTransferExecutor *executor, std::function<int()> lcNo, QWidget *parent)
    : QWidget(parent), FExecutor(executor), FLcNo(std::move(lcNo))
{
    setObjectName(QStringLiteral("tsCommonCmd"));
    FCatalogue = new TGridModel(this);
    // The last four columns are hidden. They carry COM_DESC, the item count, the item size and the
    // data type for RunFocused.
    FCatalogue->SetColumns({TGridColumn(QStringLiteral("COMMAND")).RO().W(80),
                            TGridColumn(QStringLiteral("ACTION1")).RO().W(70),
                            TGridColumn(QStringLiteral("DESCRIPTIONS")).RO().Left().W(240),
                            TGridColumn(QStringLiteral("COM_DESC")).Hidden(),
                            TGridColumn(QStringLiteral("DATA_COUNT")).Hidden(),
                            TGridColumn(QStringLiteral("DATA_SIZE")).Hidden(),
                            TGridColumn(QStringLiteral("DATA_TYPE")).Hidden()},
                           false);
    FCatalogue->SetReadOnly(true);
    gtvGridCommonCmd = new TGridView(this);
    gtvGridCommonCmd->setObjectName(QStringLiteral("gtvGridCommonCmd"));
    gtvGridCommonCmd->SetGridModel(FCatalogue);
    gtvGridCommonCmd->SetBrowseMode(true);
    // Each focus change reloads the item grid, so the items follow the focused command.
    connect(gtvGridCommonCmd, &TGridView::FocusedRecordChanged, this, [this](int) { LoadItems(); });

    FItems = new TGridModel(this);
    // The names are read-only and only VALUE is typed. ItemValues reads VALUE in row order as
    // items 0, 1 and so on of the frame.
    FItems->SetColumns({TGridColumn(QStringLiteral("COL_DESC")).RO().Left().W(200),
                        TGridColumn(QStringLiteral("VALUE")).Left().W(200)},
                       false);
    gtvGridCommonCmdDetail = new TGridView(this);
    gtvGridCommonCmdDetail->setObjectName(QStringLiteral("gtvGridCommonCmdDetail"));
    gtvGridCommonCmdDetail->SetGridModel(FItems);

    actCommonCmd = new QAction(this);
    actCommonCmd->setObjectName(QStringLiteral("actCommonCmd"));
    actCommonCmdGetAfterSet = new QAction(this);
    actCommonCmdGetAfterSet->setObjectName(QStringLiteral("actCommonCmdGetAfterSet"));
    connect(actCommonCmd, &QAction::triggered, this, &TCommonCmdPage::actCommonCmdExecute);
    connect(actCommonCmdGetAfterSet, &QAction::triggered, this, &TCommonCmdPage::actCommonCmdGetAfterSetExecute);
    auto *buttons = new QHBoxLayout;
    for (QAction *a : {actCommonCmd, actCommonCmdGetAfterSet}) {
        buttons->addWidget(NewActionButton(this, a));
    }
    buttons->addStretch();
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(gtvGridCommonCmd);
    split->addWidget(gtvGridCommonCmdDetail);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);
    // Captions are set only after both actions and both models exist, because Retranslate touches
    // all of them.
    Retranslate();
    // No command can be run until LoadCatalogue has loaded at least one row.
    actCommonCmd->setEnabled(false);
    actCommonCmdGetAfterSet->setEnabled(false);
}

void TCommonCmdPage::Retranslate()
{
    actCommonCmd->setText(Tx("actCommonCmd"));
    actCommonCmdGetAfterSet->setText(Tx("actCommonCmdGetAfterSet"));
    FCatalogue->SetCaption(cCommand, Tx("gtvGridCommonCmdCommand"));
    FCatalogue->SetCaption(cAction, Tx("gtvGridCommonCmdAction"));
    FCatalogue->SetCaption(cDescription, Tx("gtvGridCommonCmdDescription"));
    FItems->SetCaption(0, Tx("gtvGridCommonCmdDetailName"));
    FItems->SetCaption(1, Tx("gtvGridCommonCmdDetailValue"));
}

void TCommonCmdPage::LoadCatalogue()
{
    QList<TDef> defs;
    QString error;
    // Without a database module, defs stays empty, so the grid is cleared and the actions are
    // disabled. On a query error the message is shown and the page goes on with the empty list.
    if (DM && !CommonCmd::LoadCatalogue(DM->ReadCon(), &defs, &error))
        ShowMsgDlg(this, QApplication::applicationName(), error, siText(QStringLiteral("TDM"), QStringLiteral("IDS_4")),
                   QString(), mkError);
    FCatalogue->Clear();
    FCatalogue->BeginUpdate();
    // The action is shown as text ("Get", "Set" or the number); ActionOf turns it back into a
    // number when the items are loaded or a command runs.
    for (const TDef &d : defs)
        FCatalogue->AddLoaded({d.Command, ActionText(d.Action), d.Description, d.ComDesc, d.DataCount, d.DataSize,
                               d.DataType},
                              TRowKey{d.Command});
    FCatalogue->EndUpdate();
    actCommonCmd->setEnabled(!defs.isEmpty());
    actCommonCmdGetAfterSet->setEnabled(!defs.isEmpty());
    // Focusing the first row loads its items; an empty catalogue still calls LoadItems so the item
    // grid is cleared.
    if (!defs.isEmpty())
        FocusCommand(0);
    else
        LoadItems();
}

int TCommonCmdPage::CommandCountForTest() const { return FCatalogue->RecordCount(); }

void TCommonCmdPage::FocusCommand(int rec)
{
    gtvGridCommonCmd->FocusRecord(rec);
    // The items are reloaded here directly, so the item grid matches rec without relying on the
    // focus signal.
    LoadItems();
}

static int ActionOf(const QString &text)
{
    // This reverses ActionText: "Get" gives 2, "Set" gives 3, and any other text gives its number,
    // or 0 when it is not a number.
    return text == QLatin1String("Get") ? ActionGet : text == QLatin1String("Set") ? ActionSet : text.toInt();
}

void TCommonCmdPage::LoadItems()
{
    // The grid is cleared before the checks, so no focused row or no database leaves the item grid
    // empty.
    FItems->Clear();
    const int rec = gtvGridCommonCmd->FocusedRecord();
    if (rec < 0 || !DM)
        return;
    QStringList names;
    QString error;
    if (!LoadItemNames(DM->ReadCon(), FCatalogue->Text(rec, cCommand), ActionOf(FCatalogue->Text(rec, cAction)), &names,
                       &error))
        ShowMsgDlg(this, QApplication::applicationName(), error, siText(QStringLiteral("TDM"), QStringLiteral("IDS_4")),
                   QString(), mkError);
    FItems->BeginUpdate();
    // Each item starts with an empty value, keyed by its name.
    for (const QString &n : names)
        FItems->AddLoaded({n, QVariant()}, TRowKey{n});
    FItems->EndUpdate();
}

QStringList TCommonCmdPage::ItemValues() const
{
    QStringList v;
    for (int r = 0; r < FItems->RecordCount(); ++r)
        v << FItems->Text(r, 1);
    return v;
}

QStringList TCommonCmdPage::ItemNames() const
{
    QStringList v;
    for (int r = 0; r < FItems->RecordCount(); ++r)
        v << FItems->Text(r, 0);
    return v;
}

void TCommonCmdPage::SetItemValueForTest(int row, const QString &value) { FItems->SetValue(row, 1, value); }

// Builds the frame from the given row data and the item grid. It then hands one request to the
// executor with request code 206 and reply code 207.
bool TCommonCmdPage::ExecuteCommonCommand(QObject *Sender, const QString &ACmd, const QString &ADesc, int AAction,
                                          int AItemCnt, int ASizeEach, int ADataType)
{
    // The flag is reset first, so a refused frame or a thrown exception leaves the last run marked
    // as failed.
    FLastRunOk = false;
    try {
        TDef def;
        def.Command = ACmd;
        def.ComDesc = ADesc;
        def.Action = AAction;
        def.DataCount = AItemCnt;
        def.DataSize = ASizeEach;
        def.DataType = ADataType;
        QByteArray frame;
        if (!BuildFrame(def, ItemValues(), &frame)) {
            // The message repeats BuildFrame's total: 4 items of 250 bytes report 1030 against
            // 1022.
            ShowMsgDlg(this, QApplication::applicationName(),
                       Tx("CommonTooLarge").arg(ACmd).arg(HeaderSize + qint64(qMax(0, AItemCnt)) * qMax(0, ASizeEach))
                           .arg(MaxFrameSize),
                       Tx("CommonCaption"), QString(), mkWarning);
            return false;
        }
        TCtrlData f;
        f.FReqData = frame;
        f.FReqDataSize = int(frame.size());
        // The reply side takes a 2-byte head and the data size given by ReplyMinimum.
        f.FResHeaderSize = 2;
        f.FResDataSize = ReplyMinimum(ACmd, int(frame.size()));
        f.FEqualCompare = false;
        TCtrlDataArray frames{f};
        // Only a Get shows reply values. For a Set the three callbacks do nothing, so the typed
        // values stay in the grid.
        const bool set = AAction == ActionSet;
        FLastRunOk = FExecutor->RunTransfer(
            Sender, RunCaption(AAction),
            [this, set] {
                // For a Get, this empties the value column of every item.
                if (!set)
                    for (int r = 0; r < FItems->RecordCount(); ++r)
                        FItems->SetValue(r, 1, QVariant());
            },
            [this, set] {
                // For a Get, this empties the executor's buffer of common-command replies.
                if (!set)
                    FExecutor->Buffers.FCommonCmd.clear();
            },
            [this, set, AItemCnt, ASizeEach, ADataType] {
                if (set)
                    return;
                // Parses the buffer with this run's own count, size and type. It then writes as
                // many values as both the parsed list and the item grid have rows.
                const QStringList values =
                    ReplyValues(FExecutor->Buffers.FCommonCmd, AItemCnt, ASizeEach, ADataType);
                for (int k = 0; k < values.size() && k < FItems->RecordCount(); ++k)
                    FItems->SetValue(k, 1, values.at(k));
            },
            {}, FLcNo ? FLcNo() : 0, frames, 206, 207, 1);
        // True only means the run was handed over; the executor's verdict is in FLastRunOk.
        return true;
    } catch (...) {
        // Any exception ends the call as not handed over, and FLastRunOk stays false.
        return false;
    }
}

bool TCommonCmdPage::RunFocused(QObject *sender, int action)
{
    const int rec = gtvGridCommonCmd->FocusedRecord();
    if (rec < 0)
        return false;
    // The hidden columns supply the description, count, size and type. The action comes from the
    // caller, so Get after Set can force a Get.
    return ExecuteCommonCommand(sender, FCatalogue->Text(rec, cCommand), FCatalogue->Text(rec, cComDesc), action,
                                FCatalogue->Value(rec, cDataCount).toInt(), FCatalogue->Value(rec, cDataSize).toInt(),
                                FCatalogue->Value(rec, cDataType).toInt());
}

void TCommonCmdPage::actCommonCmdExecute()
{
    const int rec = gtvGridCommonCmd->FocusedRecord();
    // Runs the focused row with its own catalogue action.
    if (rec >= 0)
        RunFocused(actCommonCmd, ActionOf(FCatalogue->Text(rec, cAction)));
}

void TCommonCmdPage::actCommonCmdGetAfterSetExecute()
{
    const int rec = gtvGridCommonCmd->FocusedRecord();
    if (rec < 0)
        return;
    // The second run happens only when the first was handed over and the executor reported
    // success. It is a Get whatever the row's action is.
    if (RunFocused(actCommonCmdGetAfterSet, ActionOf(FCatalogue->Text(rec, cAction))) && FLastRunOk)
        RunFocused(actCommonCmdGetAfterSet, ActionGet);
}
