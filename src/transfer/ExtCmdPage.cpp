/*
 * Builds the SD extended command page in code: spin boxes, a combo and columns of check boxes that
 * mirror the 17-byte block held in the executor's Buffers.FExtCmd. Controls() reads the widgets
 * into an ExtCmd::TControls, BuildExtCmd turns that into the buffer, and DisplayExtCmd goes back
 * from the buffer to the widgets. The download, upload and reset actions each pass CanRun first,
 * then either drive the executor's RunTransfer or reset the buffer locally. Captions are looked up
 * by a language key stored on each widget, so Retranslate can refresh them all when the language
 * changes. Bits 4-7 of cmd09 have no control and travel through FCmd09Kept from the last displayed
 * block to the next built one.
 */
#include "core/frames/ActionButton.h"
#include "transfer/ExtCmdPage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "transfer/TransferExecutor.h"
#include "transfer/TransferWindowRules.h"

namespace {
// The one language table for every caption and message of the page; the TsiLangLinked made in the
// constructor watches the same table.
const QString kExtCmdTable = QStringLiteral("TTransferSystemPages");
QString ExtCmdTx(const QString &key) { return siText(kExtCmdTable, key); }
// The download question is the window's.
QString WindowTx(const char *key) { return siText(QStringLiteral("TfrmTCDV_C_DBUpDn"), QString::fromLatin1(key)); }

// Request and response message numbers handed to RunTransfer: 98/99 for the download, 100/101 for
// the upload.
constexpr quint16 DownloadReq = 98, DownloadRes = 99, UploadReq = 100, UploadRes = 101;


// The language key of a control's caption, and the number it is formatted with
// (0: none).
void SetTextKey(QWidget *w, const QString &key, int arg = 0)
{
    // The key and number live on the widget itself, so Retranslate can rebuild the caption later
    // without a separate map; an arg of 0 means the table text is used as it stands.
    w->setProperty("TextKey", key);
    w->setProperty("TextArg", arg);
}
QString KeyedText(const QWidget *w)
{
    const QString key = w->property("TextKey").toString();
    const int arg = w->property("TextArg").toInt();
    if (key.isEmpty())
        return QString();
    // With arg 3, a table text holding %1 comes out with 3 in its place; arg 0 skips arg() so a
    // text without a placeholder is returned untouched.
    return arg > 0 ? ExtCmdTx(key).arg(arg) : ExtCmdTx(key);
}
QString Name(const char *prefix, int n, int k)
{
    // Name("ExtCmd", 9, 4) gives "ExtCmd09_4": the command number padded to two digits, then the
    // bit index k counted from 1.
    return QStringLiteral("%1%2_%3").arg(QLatin1String(prefix)).arg(n, 2, 10, QLatin1Char('0')).arg(k);
}
} // namespace

// Every control is created before the Retranslate call at the end, because Retranslate sets the
// caption of each of them; lcNo is kept and asked for the controller at each run.
TExtCmdPage::TExtCmdPage(TTransferExecutor *executor, std::function<int()> lcNo, QWidget *parent)
    : QWidget(parent), FExecutor(executor), FLcNo(std::move(lcNo))
{
    setObjectName(QStringLiteral("tshSDProtocolPage"));
    // Each action is owned by the page and triggers one of its slots.
    auto act = [this](const char *name, void (TExtCmdPage::*slot)()) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actExtCmdDownload = act("actExtCmdDownload", &TExtCmdPage::actExtCmdDownloadExecute);
    actExtCmdUpload = act("actExtCmdUpload", &TExtCmdPage::actExtCmdUploadExecute);
    actExtCmdReset = act("actExtCmdReset", &TExtCmdPage::actExtCmdResetExecute);

    gbxExtCmd = new QGroupBox(this);
    gbxExtCmd->setObjectName(QStringLiteral("gbxExtCmd"));
    SetTextKey(gbxExtCmd, QStringLiteral("gbxExtCmd"));

    // Numbers: the red-fail reference values, the train-actuation phases, the SCU
    // version and the detector error tolerance.
    auto *numbers = new QFormLayout;
    // Every label goes into FLabels so Retranslate can reach it; the arg lets the one key
    // lblExtCmdRedFail number the eight red-fail rows 1..8.
    auto label = [this](const QString &key, int arg = 0) {
        auto *l = new QLabel(gbxExtCmd);
        SetTextKey(l, key, arg);
        FLabels << l;
        return l;
    };
    for (int i = 0; i < 8; ++i) {
        // Spins ExtCmd01..ExtCmd08 each hold a full byte, hence the maximum of 255.
        ExtCmdSpin[i] = NumberEdit(QStringLiteral("ExtCmd%1").arg(i + 1, 2, 10, QLatin1Char('0')), 255);
        numbers->addRow(label(QStringLiteral("lblExtCmdRedFail"), i + 1), ExtCmdSpin[i]);
    }
    // The cmd12 edits start at Cmd12EditMax; DisplayExtCmd may widen them later to show a larger
    // value read from the controller.
    ExtCmd12_1 = NumberEdit(QStringLiteral("ExtCmd12_1"), ExtCmd::Cmd12EditMax);
    ExtCmd12_5 = NumberEdit(QStringLiteral("ExtCmd12_5"), ExtCmd::Cmd12EditMax);
    numbers->addRow(label(QStringLiteral("lblExtCmd12_1")), ExtCmd12_1);
    numbers->addRow(label(QStringLiteral("lblExtCmd12_5")), ExtCmd12_5);
    // Each version edit is bounded by its field: bits 6-7, 3-5 and 0-2.
    ExtCmd13_7 = NumberEdit(QStringLiteral("ExtCmd13_7"), 3);
    ExtCmd13_4 = NumberEdit(QStringLiteral("ExtCmd13_4"), 7);
    ExtCmd13_1 = NumberEdit(QStringLiteral("ExtCmd13_1"), 7);
    auto *version = new QHBoxLayout;
    version->addWidget(ExtCmd13_7);
    version->addWidget(new QLabel(QStringLiteral("."), gbxExtCmd));
    version->addWidget(ExtCmd13_4);
    version->addWidget(ExtCmd13_1);
    numbers->addRow(label(QStringLiteral("lblExtCmd13")), version);
    cbxExtCmd15 = new QComboBox(gbxExtCmd);
    cbxExtCmd15->setObjectName(QStringLiteral("cbxExtCmd15"));
    cbxExtCmd15->addItems(ExtCmd::Cmd15Items());
    // No item is selected until a block is displayed, so the combo's text stays empty until then.
    cbxExtCmd15->setCurrentIndex(-1);
    cbxExtCmd15->setMaximumWidth(70);
    numbers->addRow(label(QStringLiteral("lblExtCmd15")), cbxExtCmd15);

    // Bits: one column of check boxes per byte.
    auto column = [this](QWidget *owner, QCheckBox **boxes, int count, int cmd, const QList<int> &reserved) {
        auto *v = new QVBoxLayout;
        // Boxes k = 1..count are named ExtCmdNN_k, a name that is also their language key; the
        // positions listed in reserved share the "Reserved" key instead, so column 11 shows bits 7
        // and 8 as reserved.
        for (int k = 1; k <= count; ++k) {
            boxes[k - 1] = CheckBox(Name("ExtCmd", cmd, k));
            // Re-parenting to owner is what puts the cmd14 boxes inside gbxExtCmd14 rather than
            // directly in gbxExtCmd.
            boxes[k - 1]->setParent(owner);
            if (reserved.contains(k))
                SetTextKey(boxes[k - 1], QStringLiteral("Reserved"));
            v->addWidget(boxes[k - 1]);
        }
        return v;
    };
    auto *bits = new QHBoxLayout;
    auto *first = new QVBoxLayout;
    first->addLayout(column(gbxExtCmd, ExtCmd09, 4, 9, {4}));
    first->addLayout(column(gbxExtCmd, ExtCmd10, 8, 10, {8}));
    first->addStretch(1);
    bits->addLayout(first);
    auto *second = new QVBoxLayout;
    second->addLayout(column(gbxExtCmd, ExtCmd11, 8, 11, {7, 8}));
    gbxExtCmd14 = new QGroupBox(gbxExtCmd);
    gbxExtCmd14->setObjectName(QStringLiteral("gbxExtCmd14"));
    SetTextKey(gbxExtCmd14, QStringLiteral("gbxExtCmd14"));
    gbxExtCmd14->setLayout(column(gbxExtCmd14, ExtCmd14, 8, 14, {}));
    // The LSU boxes get a fixed text and an empty key, so Retranslate skips them and their text
    // does not change with the language.
    for (int k = 0; k < 8; ++k) {
        SetTextKey(ExtCmd14[k], QString());
        ExtCmd14[k]->setText(QStringLiteral("LSU%1").arg(k + 1));
    }
    second->addWidget(gbxExtCmd14);
    second->addStretch(1);
    bits->addLayout(second);
    // cmd16 and cmd17 have all eight bits reserved.
    for (auto [boxes, cmd] : {std::pair{ExtCmd16, 16}, std::pair{ExtCmd17, 17}}) {
        QVBoxLayout *reserved = column(gbxExtCmd, boxes, 8, cmd, {1, 2, 3, 4, 5, 6, 7, 8});
        reserved->addStretch(1);
        bits->addLayout(reserved);
    }

    auto *inside = new QHBoxLayout(gbxExtCmd);
    inside->addLayout(numbers);
    inside->addLayout(bits, 1);

    auto *buttons = new QHBoxLayout;
    for (QAction *a : {actExtCmdDownload, actExtCmdUpload, actExtCmdReset}) {
        QPushButton *b = NewActionButton(this, a);
        buttons->addWidget(b);
        // Kept for Buttons(), through which the window enables these buttons together with its
        // other transfer buttons.
        FButtons << b;
    }
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(gbxExtCmd);
    layout->addStretch(1);
    // Reruns Retranslate whenever the table's language changes; the direct call fills the captions
    // right away.
    new TsiLangLinked(this, kExtCmdTable, [this] { Retranslate(); });
    Retranslate();
}

QSpinBox *TExtCmdPage::NumberEdit(const QString &name, int maximum)
{
    auto *s = new QSpinBox(gbxExtCmd);
    s->setObjectName(name);
    s->setRange(0, maximum);
    s->setMaximumWidth(70);
    return s;
}

QCheckBox *TExtCmdPage::CheckBox(const QString &name)
{
    auto *c = new QCheckBox(gbxExtCmd);
    c->setObjectName(name);
    // A check box's key starts as its object name; column() may then replace it with "Reserved" or
    // clear it.
    SetTextKey(c, name);
    return c;
}

void TExtCmdPage::Retranslate()
{
    actExtCmdDownload->setText(ExtCmdTx(QStringLiteral("actExtCmdDownload")));
    actExtCmdUpload->setText(ExtCmdTx(QStringLiteral("actExtCmdUpload")));
    actExtCmdReset->setText(ExtCmdTx(QStringLiteral("actExtCmdReset")));
    gbxExtCmd->setTitle(KeyedText(gbxExtCmd));
    gbxExtCmd14->setTitle(KeyedText(gbxExtCmd14));
    for (QLabel *l : std::as_const(FLabels))
        l->setText(KeyedText(l));
    // findChildren searches recursively, so the boxes inside gbxExtCmd14 are visited too; boxes
    // with an empty key keep the text set in code.
    for (QCheckBox *c : gbxExtCmd->findChildren<QCheckBox *>())
        if (!c->property("TextKey").toString().isEmpty())
            c->setText(KeyedText(c));
}

// Delegates to DoingUpdate with the executor's busy state and the current controller, passing 0
// when no lcNo function was given.
bool TExtCmdPage::CanRun() const { return ::DoingUpdate(FExecutor->FDoing, FLcNo ? FLcNo() : 0); }

ExtCmd::TControls TExtCmdPage::Controls() const
{
    ExtCmd::TControls c;
    for (int i = 0; i < 8; ++i)
        c.Spin[i] = ExtCmdSpin[i]->value();
    const auto ticks = [](QCheckBox *const *boxes, bool *into, int count) {
        for (int i = 0; i < count; ++i)
            into[i] = boxes[i]->isChecked();
    };
    ticks(ExtCmd09, c.Cmd09, 4);
    // Handing back the kept nibble makes a built block carry cmd09 bits 4-7 exactly as last
    // displayed.
    c.Cmd09Kept = FCmd09Kept;
    ticks(ExtCmd10, c.Cmd10, 8);
    ticks(ExtCmd11, c.Cmd11, 8);
    ticks(ExtCmd14, c.Cmd14, 8);
    ticks(ExtCmd16, c.Cmd16, 8);
    ticks(ExtCmd17, c.Cmd17, 8);
    c.Cmd12_1 = ExtCmd12_1->value();
    c.Cmd12_5 = ExtCmd12_5->value();
    c.Cmd13_1 = ExtCmd13_1->value();
    c.Cmd13_4 = ExtCmd13_4->value();
    c.Cmd13_7 = ExtCmd13_7->value();
    c.Cmd15Text = cbxExtCmd15->currentText();
    return c;
}

void TExtCmdPage::BuildExtCmd()
{
    // every number as its edit shows it
    FExecutor->Buffers.FExtCmd = ExtCmd::BuildExtCmd(Controls());
}

void TExtCmdPage::DisplayExtCmd()
{
    int item = -1;
    // item receives the combo index whose text matches cmd15, or -1, which clears the selection at
    // the end.
    const ExtCmd::TControls c = ExtCmd::DisplayExtCmd(FExecutor->Buffers.FExtCmd, &item);
    for (int i = 0; i < 8; ++i)
        ExtCmdSpin[i]->setValue(c.Spin[i]);
    const auto ticks = [](QCheckBox **boxes, const bool *from, int count) {
        for (int i = 0; i < count; ++i)
            boxes[i]->setChecked(from[i]);
    };
    ticks(ExtCmd09, c.Cmd09, 4);
    FCmd09Kept = c.Cmd09Kept;
    ticks(ExtCmd10, c.Cmd10, 8);
    ticks(ExtCmd11, c.Cmd11, 8);
    ticks(ExtCmd14, c.Cmd14, 8);
    ticks(ExtCmd16, c.Cmd16, 8);
    ticks(ExtCmd17, c.Cmd17, 8);
    // a number above what the edit offers is shown as read, never clamped
    ExtCmd12_1->setMaximum(ExtCmd::Cmd12EditMaximum(c.Cmd12_1));
    ExtCmd12_5->setMaximum(ExtCmd::Cmd12EditMaximum(c.Cmd12_5));
    ExtCmd12_1->setValue(c.Cmd12_1);
    ExtCmd12_5->setValue(c.Cmd12_5);
    ExtCmd13_1->setValue(c.Cmd13_1);
    ExtCmd13_4->setValue(c.Cmd13_4);
    ExtCmd13_7->setValue(c.Cmd13_7);
    cbxExtCmd15->setCurrentIndex(item);
}

void TExtCmdPage::actExtCmdDownloadExecute()
{
    if (!CanRun())
        return;
    // A value wider than its field is refused, never cut.
    const QString wide = ExtCmd::OutOfRange(Controls(), ExtCmd12_1->maximum(), ExtCmd12_5->maximum());
    if (!wide.isEmpty()) {
        ShowMsgDlg(this, QApplication::applicationName(), ExtCmdTx(QStringLiteral("ExtCmdOutOfRange")).arg(wide),
                   ExtCmdTx(QStringLiteral("gbxExtCmd")), QString(), mkWarning);
        return;
    }
    // A question set through SetDownloadQuestion decides; without one, nothing is asked while
    // FAllExecutorVisible is true, and otherwise the page's own Yes/No box decides.
    const bool confirmed = FDownloadQuestion ? FDownloadQuestion()
                                             : FExecutor->FAllExecutorVisible
                                                   || ShowMsgDlg(this, QApplication::applicationName(),
                                                                 WindowTx("IDS_521"), WindowTx("IDS_522"), QString(),
                                                                 mkQuestion)
                                                          == mrYes;
    if (!confirmed)
        return;
    // QByteArray::fill with a size resizes the buffer to 17 zero bytes before BuildExtCmd writes
    // it.
    FExecutor->Buffers.FExtCmd.fill('\0', ExtCmd::BlockSize);
    BuildExtCmd();
    // The whole block goes out as a single frame.
    TCtrlDataArray frames{ExactFrame(FExecutor->Buffers.FExtCmd, 2)};
    FExecutor->RunTransfer(actExtCmdDownload, ExtCmdTx(QStringLiteral("strExtCmdDownload")), {}, {}, {}, {}, FLcNo(), frames,
                           DownloadReq, DownloadRes);
}

void TExtCmdPage::actExtCmdUploadExecute()
{
    if (!CanRun())
        return;
    // The upload expects one reply frame of 2 + 17 = 19 bytes, given here as an empty payload with
    // that size.
    TCtrlDataArray frames{ExactFrame(QByteArray(), 2 + ExtCmd::BlockSize)};
    // Of the two hooks, one zero-fills the buffer to the block size and the other shows the
    // received block through DisplayExtCmd.
    FExecutor->RunTransfer(
        actExtCmdUpload, ExtCmdTx(QStringLiteral("strExtCmdUpload")), {},
        [this] { FExecutor->Buffers.FExtCmd.fill('\0', ExtCmd::BlockSize); }, [this] { DisplayExtCmd(); }, {},
        FLcNo(), frames, UploadReq, UploadRes);
}

void TExtCmdPage::ClearControllerSide()
{
    // Unlike the reset action, this makes no CanRun check, so it also runs while a transfer is
    // busy.
    FExecutor->Buffers.FExtCmd.fill('\0', ExtCmd::BlockSize);
    DisplayExtCmd();
}

void TExtCmdPage::actExtCmdResetExecute()
{
    if (!CanRun())
        return;
    // Reset touches only the local buffer and the controls; nothing is sent to the controller.
    FExecutor->Buffers.FExtCmd.fill('\0', ExtCmd::BlockSize);
    DisplayExtCmd();
}
