/*
 * A page for three UPS transfers: a status upload, a vendor upload and a control command. Each
 * action goes through Run, which builds a one-frame list and hands it to the shared
 * TTransferExecutor with three callbacks. These clear the shown values, zero the matching buffer
 * in the executor's Buffers, and on success decode that buffer into the grids, combo boxes or
 * result label. The controller number is asked of FLcNo at every run. Both grids get one row per
 * item name when built, so decoded values fill the rows by position.
 */
#include "core/frames/ActionButton.h"
#include "transfer/UpsPage.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/grid/GridRows.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/texts/siLang.h"
#include "transfer/SystemInfoRows.h"
#include "transfer/TransferExecutor.h"

using namespace SystemInfo;

namespace {
// All texts of this page are looked up in this one table; Tx takes its key as Latin-1.
const QString kTable = QStringLiteral("TTransferSystemPages");
QString Tx(const char *key) { return siText(kTable, QString::fromLatin1(key)); }

// The value cell of each row starts as a null QVariant and stays that way until an upload fills
// it; rows are keyed by their item name.
TGridModel *ItemGrid(QObject *parent, const QStringList &items)
{
    auto *m = new TGridModel(parent);
    m->SetColumns({TGridColumn(QStringLiteral("Item")).RO().Left().W(160),
                   TGridColumn(QStringLiteral("Value")).RO().Left().W(320)},
                  false);
    m->SetReadOnly(true);
    for (const QString &i : items)
        m->AddLoaded({i, QVariant()}, TRowKey{i});
    return m;
}
void ClearValues(TGridModel *m)
{
    for (int r = 0; r < m->RecordCount(); ++r)
        m->SetValue(r, 1, QVariant());
}
// Values are matched to rows by position: extra values are dropped, and rows past the end of the
// list keep their old contents, which is why each run clears the grid first.
void SetValues(TGridModel *m, const QStringList &values)
{
    for (int r = 0; r < m->RecordCount() && r < values.size(); ++r)
        m->SetValue(r, 1, values.at(r));
}
QStringList Values(const TGridModel *m)
{
    QStringList v;
    for (int r = 0; r < m->RecordCount(); ++r)
        v << m->Text(r, 1);
    return v;
}
} // namespace

// An empty lcNo function makes every transfer use controller number 0.
TUpsPage::TUpsPage(TTransferExecutor *executor, std::function<int()> lcNo, QWidget *parent)
    : QWidget(parent), FExecutor(executor), FLcNo(std::move(lcNo))
{
    setObjectName(QStringLiteral("tshUPSPage"));
    auto act = [this](const char *name) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    actUPSStatusUpload = act("actUPSStatusUpload");
    actUPSVendorUpload = act("actUPSVendorUpload");
    actUPSControlExecute = act("actUPSControlExecute");
    actUPSStatusInit = act("actUPSStatusInit");
    connect(actUPSStatusUpload, &QAction::triggered, this, &TUpsPage::actUPSStatusUploadExecute);
    connect(actUPSVendorUpload, &QAction::triggered, this, &TUpsPage::actUPSVendorUploadExecute);
    connect(actUPSControlExecute, &QAction::triggered, this, &TUpsPage::actUPSControlExecuteExecute);
    connect(actUPSStatusInit, &QAction::triggered, this, &TUpsPage::actUPSStatusInitExecute);

    FStatus = ItemGrid(this, UpsStatusItems());
    FVendor = ItemGrid(this, UpsVendorItems());
    gtvUPSStatus = new TGridView(this);
    gtvUPSStatus->setObjectName(QStringLiteral("gtvUPSStatus"));
    gtvUPSStatus->SetGridModel(FStatus);
    gtvUPSVendor = new TGridView(this);
    gtvUPSVendor->setObjectName(QStringLiteral("gtvUPSVendor"));
    gtvUPSVendor->SetGridModel(FVendor);
    gtvUPSVendor->setMinimumHeight(GridHeightForRows(gtvUPSVendor, 5));
    icbByPassMethod = new QComboBox(this);
    icbByPassMethod->setObjectName(QStringLiteral("icbByPassMethod"));
    // Both bypass items start with empty texts; Retranslate fills them in, so it has to run after
    // this.
    icbByPassMethod->addItems({QString(), QString()});
    icbTestMode = new QComboBox(this);
    icbTestMode->setObjectName(QStringLiteral("icbTestMode"));
    // Index 0 is NORMAL and 1 is TEST; these indexes go straight into UpsControlByte.
    icbTestMode->addItems({QStringLiteral("NORMAL"), QStringLiteral("TEST")});
    lblUPSControlResult = new QLabel(this);
    lblUPSControlResult->setObjectName(QStringLiteral("lblUPSControlResult"));

    auto button = [this](QAction *a, QWidget *into, QLayout *layout) {
        QPushButton *b = NewActionButton(into, a);
        layout->addWidget(b);
        return b;
    };
    auto group = [this](const QString &name) {
        auto *g = new QGroupBox(this);
        g->setObjectName(name);
        new QVBoxLayout(g);
        return g;
    };
    auto *status = group(QStringLiteral("gbxUPSStatus"));
    auto *sRow = new QHBoxLayout;
    button(actUPSStatusUpload, status, sRow);
    // The status-init button is built but hidden, so its action is only reachable through
    // actUPSStatusInit itself.
    button(actUPSStatusInit, status, sRow)->hide();
    sRow->addStretch();
    // The cast holds because group() always installs a QVBoxLayout on the box.
    static_cast<QVBoxLayout *>(status->layout())->addLayout(sRow);
    status->layout()->addWidget(gtvUPSStatus);
    auto *vendor = group(QStringLiteral("gbxUPSVendor"));
    auto *vRow = new QHBoxLayout;
    button(actUPSVendorUpload, vendor, vRow);
    vRow->addStretch();
    static_cast<QVBoxLayout *>(vendor->layout())->addLayout(vRow);
    vendor->layout()->addWidget(gtvUPSVendor);
    auto *control = group(QStringLiteral("gbxUPSControl"));
    auto *cRow = new QHBoxLayout;
    cRow->addWidget(icbByPassMethod);
    cRow->addWidget(icbTestMode);
    button(actUPSControlExecute, control, cRow);
    cRow->addWidget(lblUPSControlResult, 1);
    static_cast<QVBoxLayout *>(control->layout())->addLayout(cRow);
    auto *layout = new QHBoxLayout(this);
    // Stretch factors 3 and 2 give the status group three fifths of the width.
    layout->addWidget(status, 3);
    auto *right = new QVBoxLayout;
    right->addWidget(vendor, 1);
    right->addWidget(control);
    layout->addLayout(right, 2);
    // Runs last, so that every action, group box and combo item it names already exists.
    Retranslate();
}

void TUpsPage::Retranslate()
{
    // The object name doubles as the translation key, so renaming an action changes which text it
    // gets.
    for (QAction *a : {actUPSStatusUpload, actUPSVendorUpload, actUPSControlExecute, actUPSStatusInit})
        a->setText(siText(kTable, a->objectName()));
    for (auto *g : findChildren<QGroupBox *>())
        g->setTitle(siText(kTable, g->objectName()));
    icbByPassMethod->setItemText(0, Tx("icbByPassMethod.Items0"));
    icbByPassMethod->setItemText(1, Tx("icbByPassMethod.Items1"));
    for (TGridModel *m : {FStatus, FVendor}) {
        m->SetCaption(0, Tx("gtvUPSItem"));
        m->SetCaption(1, Tx("gtvUPSValue"));
    }
}

QStringList TUpsPage::StatusValuesForTest() const { return Values(FStatus); }
QStringList TUpsPage::VendorValuesForTest() const { return Values(FVendor); }

bool TUpsPage::Run(QObject *sender, const QString &caption, const std::function<void()> &clearView,
                   const std::function<void()> &clearData, const std::function<void()> &onSuccess, int frameKind,
                   quint8 control)
{
    // frameKind 0 means status and 1 means vendor; any other value sends the control frame.
    // control is used only in that last case.
    TCtrlDataArray frames{frameKind == 0   ? UpsStatusFrame()
                          : frameKind == 1 ? UpsVendorFrame()
                                           : UpsControlFrame(control)};
    // The executor's result is returned here, but none of the action handlers below use it.
    return FExecutor->RunTransfer(sender, caption, clearView, clearData, onSuccess, {}, FLcNo ? FLcNo() : 0, frames,
                                  220, 221, 1);
}

void TUpsPage::actUPSStatusUploadExecute()
{
    Run(
        actUPSStatusUpload, QStringLiteral("UPS Status Upload"), [this] { ClearValues(FStatus); },
        [this] { FExecutor->Buffers.FUPSStatus.fill(0); },
        [this] {
            const TUpsStatusView v = UpsStatusView(FExecutor->Buffers.FUPSStatus);
            // The combos are set before Empty is checked, so they follow the decoded buffer even
            // when no UPS answered.
            icbByPassMethod->setCurrentIndex(v.ByPassMethod);
            icbTestMode->setCurrentIndex(v.TestMode);
            // On an empty reply the grid stays cleared and only the label reports the missing UPS.
            if (v.Empty) {
                lblUPSControlResult->setText(NoUps);
                return;
            }
            SetValues(FStatus, v.Values);
        },
        0);
}

void TUpsPage::actUPSVendorUploadExecute()
{
    Run(
        actUPSVendorUpload, QStringLiteral("UPS Vendor Upload"), [this] { ClearValues(FVendor); },
        [this] { FExecutor->Buffers.FUPSVendor.fill(0); },
        [this] { SetValues(FVendor, UpsVendorValues(FExecutor->Buffers.FUPSVendor)); }, 1);
}

void TUpsPage::actUPSControlExecuteExecute()
{
    // The byte is taken from the combo indexes at the moment of the click; after
    // ClearControllerSide both indexes are -1 and are passed on as they are.
    const quint8 control = UpsControlByte(icbByPassMethod->currentIndex(), icbTestMode->currentIndex());
    Run(
        actUPSControlExecute, QStringLiteral("UPS Control Execute"), [this] { lblUPSControlResult->clear(); },
        [this] { FExecutor->Buffers.FUPSControl.fill(0); },
        [this] {
            const QByteArray &c = FExecutor->Buffers.FUPSControl;
            // An empty reply buffer is read as result byte 0.
            lblUPSControlResult->setText(UpsControlResult(c.isEmpty() ? 0 : quint8(c.at(0))));
        },
        2, control);
}

// Only clears the status grid; no transfer is made.
void TUpsPage::actUPSStatusInitExecute() { ClearValues(FStatus); }

void TUpsPage::ClearControllerSide()
{
    ClearValues(FStatus);
    ClearValues(FVendor);
    // Index -1 leaves both combos with no selection until the next status upload sets them.
    icbByPassMethod->setCurrentIndex(-1);
    icbTestMode->setCurrentIndex(-1);
    lblUPSControlResult->clear();
}
