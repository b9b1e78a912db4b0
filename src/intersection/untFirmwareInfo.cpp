/*
 * Edits the firmware register in a grid with a filter panel: the kind (all, MCU or SCU as button
 * ids 0, 1 and 2), the maker code and the module number. Load builds a FirmwareRegister::TFilter
 * from the panel and fills the model through FirmwareRegister. Double-clicking a row loads an
 * image from a file into the image cell or picks the maker for the maker cell. Save is rewired to
 * SaveWithoutQuestion, and each changed row goes to FirmwareRegister::SaveRow on the controller's
 * connection. TFirmwareModel shows a translated word in place of the image bytes; Retranslate
 * keeps that word current.
 */
#include "intersection/untFirmwareInfo.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "core/services/FileDialogService.h"
#include "core/db/LookupUnit.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "intersection/FirmwareRegister.h"
#include "intersection/untVendorListDlg.h"

namespace {

// The image cell shows that an image is there, not its bytes.
class TFirmwareModel : public TGridModel
{
public:
    using TGridModel::TGridModel;
    // The text shown for a row that holds an image. Retranslate sets it; until then it is empty.
    QString ImageText;
    QVariant data(const QModelIndex &idx, int role) const override
    {
        // Only the display role of the FW_BINARY column is replaced. Every other role, including
        // the stored bytes, comes from the base model.
        if (role == Qt::DisplayRole && idx.isValid() && Column(idx.column()).Name == QLatin1String("FW_BINARY"))
            return Value(idx.row(), idx.column()).toByteArray().isEmpty() ? QString() : ImageText;
        return TGridModel::data(idx, role);
    }
};

} // namespace

TfrmFirmwareInfo::TfrmFirmwareInfo(QWidget *owner) : TfrmBaseGrid(owner)
{
    resize(1000, 500);
    lblFWType = new QLabel(pnlTop);
    rgpFWType = new QButtonGroup(this);
    rbAll = new QRadioButton(pnlTop);
    rbMCU = new QRadioButton(QStringLiteral("MCU"), pnlTop);
    rbSCU = new QRadioButton(QStringLiteral("SCU"), pnlTop);
    // The button ids are the filter kinds that Load reads through checkedId().
    rgpFWType->addButton(rbAll, 0);
    rgpFWType->addButton(rbMCU, 1);
    rgpFWType->addButton(rbSCU, 2);
    rbAll->setChecked(true);
    lblVendorCD = new QLabel(pnlTop);
    // The maker code box is read-only, so it changes only through SetFilterVendor, from the pick
    // and clear buttons.
    btnVendorCD = new QLineEdit(pnlTop);
    btnVendorCD->setObjectName(QStringLiteral("btnVendorCD"));
    btnVendorCD->setReadOnly(true);
    btnVendorCD->setFixedWidth(50);
    btnVendorPick = new QToolButton(pnlTop);
    btnVendorPick->setText(QStringLiteral("..."));
    btnVendorClear = new QToolButton(pnlTop);
    btnVendorClear->setText(QStringLiteral("\u2715"));
    btnVendorClear->setVisible(false);
    lblVendorName = new QLabel(pnlTop);
    lblVendorName->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblModuleNo = new QLabel(pnlTop);
    nedModuleNo = new QLineEdit(pnlTop);
    nedModuleNo->setObjectName(QStringLiteral("nedModuleNo"));
    nedModuleNo->setMaxLength(2);
    nedModuleNo->setFixedWidth(40);
    // Digits only, typed or pasted (a text that is not a number is refused with a message).
    InstallDigitsOnly(nedModuleNo);
    // Together with the two-character limit, the validator keeps typed values in 0 to 99.
    nedModuleNo->setValidator(new QIntValidator(0, 99, nedModuleNo));
    for (QWidget *w : std::initializer_list<QWidget *>{lblFWType, rbAll, rbMCU, rbSCU, lblVendorCD, btnVendorCD,
                                                       btnVendorPick, btnVendorClear, lblVendorName, lblModuleNo,
                                                       nedModuleNo})
        pnlTopLayout->addWidget(w);
    pnlTopLayout->addStretch();
    // The maker list opens on the current filter code. The filter changes only on OK with a valid
    // id.
    connect(btnVendorPick, &QToolButton::clicked, this, [this] {
        TfrmVendorListDlg dlg(this, true, btnVendorCD->text());
        if (dlg.exec() == mrOK && dlg.MANUFACTURE_ID().isValid())
            SetFilterVendor(dlg.MANUFACTURE_ID().toInt(), dlg.MANUFACTURE_NAME());
    });
    connect(btnVendorClear, &QToolButton::clicked, this, [this] { SetFilterVendor(-1, QString()); });
    // The clear button is shown only while a maker code is set, whether it came from a pick or was
    // cleared.
    connect(btnVendorCD, &QLineEdit::textChanged, this,
            [this](const QString &t) { btnVendorClear->setVisible(!t.isEmpty()); });

    auto *m = new TFirmwareModel(this);
    m->SetColumns(FirmwareRegister::Columns());
    m->SetPrimaryKeys(FirmwareRegister::PrimaryKeys);
    cxGrid->SetGridModel(m);
    cxGrid->SetEnterMovesToNextCell(true);
    cxGrid->SetFitColumns(true);
    // The double-click is dispatched on the focused column's name, so columns other than the image
    // and maker cells do nothing.
    connect(cxGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
        const int col = cxGrid->FocusedColumn();
        if (col < 0)
            return;
        const QString name = GridModel()->Column(col).Name;
        if (name == QLatin1String("FW_BINARY"))
            LoadImage(cxGrid->FocusedRecord());
        else if (name == QLatin1String("VendorCD"))
            PickVendor(cxGrid->FocusedRecord());
    });
    // This window saves without asking; the grid stays empty until the operator searches.
    disconnect(actSave, &QAction::triggered, this, nullptr);
    // Save goes straight to SaveWithoutQuestion through SaveFirmware.
    connect(actSave, &QAction::triggered, this, [this] { SaveFirmware(); });
    SetSearched(true);
    InitLanguage();
}

void TfrmFirmwareInfo::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblFWType->setText(Tx(QStringLiteral("lblFWType.Caption")));
    rbAll->setText(Tx(QStringLiteral("rgpFWType.All")));
    lblVendorCD->setText(Tx(QStringLiteral("lblVendorCD.Caption")));
    lblModuleNo->setText(Tx(QStringLiteral("lblModuleNo.Caption")));
    // The "all makers" text is written only while no maker is chosen, so a picked maker's name
    // survives a language change.
    if (btnVendorCD->text().isEmpty())
        lblVendorName->setText(Tx(QStringLiteral("lblVendorName.All")));
    // The cast relies on the constructor having installed a TFirmwareModel as the grid model.
    static_cast<TFirmwareModel *>(GridModel())->ImageText = Tx(QStringLiteral("strImage"));
}

void TfrmFirmwareInfo::SetFilterVendor(int code, const QString &name)
{
    // Any negative code clears the filter, and the name is then ignored.
    if (code < 0) {
        btnVendorCD->clear();
        lblVendorName->setText(Tx(QStringLiteral("lblVendorName.All")));
    } else {
        btnVendorCD->setText(QString::number(code));
        lblVendorName->setText(name);
    }
}

void TfrmFirmwareInfo::Load()
{
    FirmwareRegister::TFilter f;
    // With no radio button checked, checkedId() is -1 and the kind falls back to 0, the same as
    // "All".
    f.Kind = rgpFWType->checkedId() < 0 ? 0 : rgpFWType->checkedId();
    // A blank maker box becomes -1, meaning any maker. A code that does not parse turns into 0
    // through toInt.
    f.Vendor = btnVendorCD->text().trimmed().isEmpty() ? -1 : btnVendorCD->text().trimmed().toInt();
    // A blank module box converts to 0, the same value as a typed 0.
    f.Module = nedModuleNo->text().trimmed().toInt();
    QSqlQuery q = NewQuery();
    q.prepare(FirmwareRegister::SearchSql(f));
    FirmwareRegister::Bind(q, f);
    // FLoaded is set before the query opens, so even a failed search counts as searched for
    // actAddExecute.
    FLoaded = true;
    if (OpenLoadQuery(q))
        FirmwareRegister::LoadRows(*GridModel(), q);
}

void TfrmFirmwareInfo::actAddExecute()
{
    // Before the first search, Add runs the search so the new row joins a loaded list.
    if (!FLoaded)
        actSearch->trigger();
    TfrmBaseGrid::actAddExecute();
}

bool TfrmFirmwareInfo::LoadImage(int rec)
{
    TGridModel *m = GridModel();
    // Out-of-range records, including -1 for no focus, are refused before any dialog opens.
    if (!m || rec < 0 || rec >= m->RecordCount())
        return false;
    const QString file = ShowOpenDialog(this, Tx(QStringLiteral("strOpenImage")), DialogFolder(),
                                        Tx(QStringLiteral("strFirmwareFilter")));
    // An empty file name means the open dialog was cancelled.
    if (file.isEmpty())
        return false;
    const FirmwareRegister::TImage image = FirmwareRegister::ReadImage(file);
    if (!image.Ok()) {
        // The reader's error is shown with the file path as the detail, and the row is left
        // unchanged.
        ShowMsgDlg(this, KitAppTitle(), image.Error, KIT_T(T_ValidationCaption), file, mkError);
        return false;
    }
    // UpdateActions follows the edit so the actions reflect the changed row.
    FirmwareRegister::SetImage(*m, rec, image);
    UpdateActions();
    return true;
}

void TfrmFirmwareInfo::PickVendor(int rec)
{
    TGridModel *m = GridModel();
    if (!m || rec < 0 || rec >= m->RecordCount())
        return;
    const int col = m->ColumnIndex(QStringLiteral("VendorCD"));
    // The maker list opens on the record's current maker code. The cell is changed only on OK with
    // a valid id.
    TfrmVendorListDlg dlg(this, false, m->Value(rec, col));
    if (dlg.exec() == mrOK && dlg.MANUFACTURE_ID().isValid())
        m->EditValue(rec, col, dlg.MANUFACTURE_ID().toInt());
}

bool TfrmFirmwareInfo::SaveFirmware()
{
    return SaveWithoutQuestion();
}

void TfrmFirmwareInfo::SaveRow(const TGridRow &row)
{
    FirmwareRegister::SaveRow(Controller()->Connection(), row);
}
