/*
 * The intersection master list: a grid over a model that refuses group numbers not registered,
 * with cells locked by the virtual-intersection and controller-type rules and greyed by the same
 * rule. Load reads one group's rows, or all rows, in FOrder, then reads the virtual sets into
 * FVirtuals. The base window's save is replaced by SaveMaster. SaveMaster posts the open edit,
 * checks the rows, asks once per renumbered row and reads the renumber sets again. It then saves
 * each row through TcdvMaster on the controller's connection. The checkbox, the group box and the
 * intersection box decide which rows a search shows and which row gets the focus.
 */
#include "intersection/untTCDV_E_Master.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QSqlQuery>

#include "core/pickers/AutoFindDialogUnit.h"
#include "core/grid/GridResources.h"
#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untSA_S.h"
#include "core/pickers/untTCDV_S.h"
#include "intersection/TcdvMaster.h"
#include "intersection/untFirmwareDlg.h"

namespace {

// The master list's model: a group number typed into INT_SANO must be registered.
class TMasterModel : public TGridModel
{
public:
    using TGridModel::TGridModel;
    // Set by the window. A false return refuses the edit in setData, and the model keeps its old
    // value. When it is unset, every group number passes.
    std::function<bool(const QVariant &)> AcceptGroup;

    bool setData(const QModelIndex &idx, const QVariant &value, int role) override
    {
        // Only non-blank edits of INT_SANO are checked. A blank value and every other column go
        // straight to the base model.
        if (role == Qt::EditRole && idx.isValid() && Column(idx.column()).Name == QLatin1String("INT_SANO")
            && !value.toString().trimmed().isEmpty() && AcceptGroup && !AcceptGroup(value))
            return false;
        return TGridModel::setData(idx, value, role);
    }
};

// The address cell takes only a dotted IPv4 address, each part 0 to 255 (or nothing).
class TIpDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Each editor gets a validator built from TcdvMaster::IpPattern. The editor is the validator's
    // parent, so the validator goes when the editor goes.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new QLineEdit(parent);
        e->setAlignment(Qt::AlignCenter);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(TcdvMaster::IpPattern), e));
        return e;
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *e = static_cast<QLineEdit *>(editor);
        // Only an empty text or a full match is written. Text that only starts a match, such as
        // "10.0.", is not written back, and the cell keeps its former value.
        if (e->text().isEmpty() || e->hasAcceptableInput())
            model->setData(index, e->text(), Qt::EditRole);
    }
};

// Builds a choice list from code and text pairs. Each text is read as UTF-8, and its code is the
// value stored in the cell.
QList<TGridItem> Items(std::initializer_list<std::pair<int, const char *>> list)
{
    QList<TGridItem> items;
    for (const auto &p : list)
        items << TGridItem{p.first, QString::fromUtf8(p.second)};
    return items;
}

} // namespace

TfrmTCDV_E_Master::TfrmTCDV_E_Master(QWidget *owner) : TfrmBaseGrid(owner)
{
    // The order ListSql uses in Load. SetOrder can change it before the next search.
    FOrder = TcdvMaster::DefaultOrder;
    AddSABox(lblSA, edtSA, lblSA_NAME);
    AddTCDVBox(lblTCDV, edtTCDV, lblTCDV_NAME);
    cbxAllTCDV = new QCheckBox(pnlTop);
    cbxAllTCDV->setObjectName(QStringLiteral("cbxAllTCDV"));
    pnlTopLayout->addWidget(cbxAllTCDV);
    pnlTopLayout->addStretch();

    auto *m = new TMasterModel(this);
    // Lamp type, auto error and auto online get their texts in Retranslate, by language. The
    // choices here are fixed texts. INT_LCNO is the primary key, so a changed number is a
    // renumbering.
    m->SetColumns({
        TGridColumn("INT_LCNO").Key("gtvTCDVMasterINT_LCNO.Caption").W(60).Range(1, TcdvMaster::MaxLcNo).Req(),
        TGridColumn("NODE_ID").Key("gtvTCDVMasterNODE_ID.Caption").W(90).Max(10).Req(),
        TGridColumn("INT_NAME").Key("gtvTCDVMasterINT_NAME.Caption").W(160).Left().Max(100),
        TGridColumn("INT_IMPORFLAG").Key("gtvTCDVMasterINT_IMPORFLAG.Caption").W(70)
            .Choices(Items({{0, "MI"}, {1, "CI"}, {2, "SCI"}, {3, "RAMP"}})),
        TGridColumn("INT_LCTYPE").Key("gtvTCDVMasterINT_LCTYPE.Caption").W(80).Choices(Items({{1, "2004"}, {2, "2010"}})),
        TGridColumn("INT_LAMPTYPE").Key("gtvTCDVMasterINT_LAMPTYPE.Caption").W(70),
        TGridColumn("MCU_FW_ID").Key("gtvTCDVMasterMCU_FW_ID.Caption").W(100).Range(0, 99999),
        TGridColumn("SCU_FW_ID").Key("gtvTCDVMasterSCU_FW_ID.Caption").W(100).Range(0, 99999),
        TGridColumn("INT_DELTALIMIT").Key("gtvTCDVMasterINT_DELTALIMIT.Caption").W(70).Range(0, 32767).Fmt("#."),
        TGridColumn("INT_TRANSCYCLE").Key("gtvTCDVMasterINT_TRANSCYCLE.Caption").W(70).Range(0, 32767).Fmt("#."),
        TGridColumn("INT_AUTOERROR").Key("gtvTCDVMasterINT_AUTOERROR.Caption").W(100),
        TGridColumn("INT_AUTOONLINE").Key("gtvTCDVMasterINT_AUTOONLINE.Caption").W(90),
        TGridColumn("INT_COMMTYPE").Key("gtvTCDVMasterINT_COMMTYPE.Caption").W(90)
            .Choices(Items({{0, "TCP Client"}, {1, "TCP Server"}, {2, "Serial"}})),
        TGridColumn("INT_IP").Key("gtvTCDVMasterINT_IP.Caption").W(120).Max(50),
        TGridColumn("INT_PORT").Key("gtvTCDVMasterINT_PORT.Caption").W(60).Range(0, 65535).Fmt("#."),
        TGridColumn("MAIN_LCNO").Key("gtvTCDVMasterMAIN_LCNO.Caption").W(80).Range(0, TcdvMaster::MaxLcNo).Fmt("#."),
        TGridColumn("INT_SANO").Key("gtvTCDVMasterINT_SANO.Caption").W(60).Range(0, 32767).Req(),
        TGridColumn("INT_SAINDEX").Key("gtvTCDVMasterINT_SAINDEX.Caption").W(60).Range(0, 32767).Fmt("#."),
        TGridColumn("INT_REGFLAG").Key("gtvTCDVMasterINT_REGFLAG.Caption").W(60).Ed("cxEditRepositoryCheckBoxItem"),
    });
    m->SetPrimaryKeys({"INT_LCNO"});
    // The group is looked up on the read connection, or on a default QSqlDatabase while DM is
    // absent. A group that is not found shows an error box, and the false return makes setData
    // refuse the value.
    m->AcceptGroup = [this](const QVariant &v) {
        // (read aside, as the window's other reads)
        if (TcdvMaster::GroupExists(DM ? DM->ReadCon() : QSqlDatabase(), v.toString().trimmed().toInt()))
            return true;
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("strNoGroupMsg")), KIT_T(T_ValidationCaption), QString(),
                   mkError);
        return false;
    };
    // Both the edit permission and the grey background come from CellEditable, so a cell shows
    // grey exactly when it refuses edits.
    m->CanEdit = [this](int rec, int col) { return CellEditable(rec, col); };
    m->StyleHook = [this](int rec, int col, int role) -> QVariant {
        // Only the background of locked cells is styled. It uses the stlReadOnly style's colour
        // when that style has one, otherwise light grey (0xE0E0E0).
        if (role != Qt::BackgroundRole || CellEditable(rec, col))
            return QVariant();
        const TGridStyle *s = GridResources::Style(QStringLiteral("stlReadOnly"));
        return s && s->Background.isValid() ? QVariant(s->Background) : QVariant(QColor(0xE0, 0xE0, 0xE0));
    };
    cxGrid->SetGridModel(m);
    // The state rule, then the cells that follow an edit (set after the
    // controller has taken the model, which installs its own rule): "2004" has four lamps,
    // a virtual intersection is not in use itself.
    m->EditHook = [m](int rec, int col) {
        // The base state change runs first, then the follow-up values. A type code of 1 sets the
        // lamp type to 1. A non-blank main intersection number sets INT_REGFLAG to 0.
        m->EditStateChange(rec);
        const QString name = m->Column(col).Name;
        if (name == QLatin1String("INT_LCTYPE") && m->Value(rec, col).toInt() == 1)
            m->SetValue(rec, m->ColumnIndex(QStringLiteral("INT_LAMPTYPE")), 1);
        else if (name == QLatin1String("MAIN_LCNO") && !m->Text(rec, col).trimmed().isEmpty())
            m->SetValue(rec, m->ColumnIndex(QStringLiteral("INT_REGFLAG")), 0);
    };
    cxGrid->SetEnterMovesToNextCell(true);
    // A double click acts as the button of the focused cell, taking its column from the focus and
    // not from the clicked index.
    connect(cxGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
        const int col = cxGrid->FocusedColumn();
        if (col >= 0)
            CellButtonClick(cxGrid->FocusedRecord(), GridModel()->Column(col).Name);
    });

    // The save of this list replaces the base window's: it asks about renumbering.
    disconnect(actSave, &QAction::triggered, this, nullptr);
    // The disconnect before this removes every connection from actSave's triggered signal to this
    // window, so only SaveMaster runs on a save.
    connect(actSave, &QAction::triggered, this, [this] { SaveMaster(); });
    connect(Controller(), &TGridController::Saved, this,
            [] { RaiseInAppMessage(&TInAppMessage::REFRESH_TCDV_MASTER); });
    // After every search of one group, the intersection of the number box is focused.
    connect(actSearch, &QAction::triggered, this, [this] {
        // Runs after the base search, because it was connected after it. It focuses the row of the
        // number last kept by SetTCDV_ID.
        if (!cbxAllTCDV->isChecked())
            LocateGridRow(FTcdvID);
    });
    // With all intersections both boxes are disabled and a search runs at once. Back to one group,
    // a search runs only when the group in the box exists.
    connect(cbxAllTCDV, &QCheckBox::toggled, this, [this](bool all) {
        edtSA->setEnabled(!all);
        edtTCDV->setEnabled(!all);
        if (all) {
            SetSearched(true);
            actSearch->trigger();
        } else {
            SetSearched(SaExists(SA_ID()));
            if (Searched())
                actSearch->trigger();
        }
    });
    // The window shows every column of the list: its width is the columns' widths
    // with the row indicator, the margins and the scroll bar.
    int columns = 0;
    // Only visible columns count. If all nineteen columns were visible, their widths would sum to
    // 1590 pixels before ListFrameWidth is added.
    for (int c = 0; c < m->ColumnCount(); ++c)
        if (m->Column(c).Visible)
            columns += m->Column(c).Width;
    FBaseWidth = columns + TcdvMaster::ListFrameWidth;
    SetGridColumnWidth(FBaseWidth);
    resize(FBaseWidth, height());
    InitLanguage();
}

void TfrmTCDV_E_Master::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    // English captions are wider: the window takes ten pixels more while English is shown.
    const bool english = TsiLangDispatcher::instance()->ActiveLanguage() == TsiLangDispatcher::LangEnglish;
    // FEnglishWidth keeps the widening to one application. Switching to English adds
    // EnglishExtraWidth to the window, switching back takes it away, and a second Retranslate in
    // the same language changes nothing.
    if (english != FEnglishWidth) {
        FEnglishWidth = english;
        const int extra = english ? TcdvMaster::EnglishExtraWidth : -TcdvMaster::EnglishExtraWidth;
        SetGridColumnWidth(FBaseWidth + (english ? TcdvMaster::EnglishExtraWidth : 0));
        resize(width() + extra, height());
    }
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblSA->setText(Tx(QStringLiteral("lblSA.Caption")));
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    cbxAllTCDV->setText(Tx(QStringLiteral("cbxAllTCDV.Caption")));
    // The texts of these choice columns are read for the language now shown. ApplyColumns then
    // puts the new lists into the grid.
    if (TGridModel *m = GridModel()) {
        SetColumnItems("INT_LAMPTYPE", {{0, "strLamp3"}, {1, "strLamp4"}});
        SetColumnItems("INT_AUTOERROR", {{0, "strAutoError0"}, {1, "strAutoError1"}, {2, "strAutoError2"}, {3, "strAutoError3"}});
        SetColumnItems("INT_AUTOONLINE", {{0, "strAutoOnline0"}, {1, "strAutoOnline1"}});
        cxGrid->ApplyColumns();
        const int ip = m->ColumnIndex(QStringLiteral("INT_IP"));
        QAbstractItemDelegate *old = cxGrid->itemDelegateForColumn(ip);
        // A TIpDelegate is installed only when the address column has none yet, so repeated
        // Retranslate calls do not pile up delegates.
        if (!old || !dynamic_cast<TIpDelegate *>(old))
            cxGrid->setItemDelegateForColumn(ip, new TIpDelegate(cxGrid));
    }
}

bool TfrmTCDV_E_Master::CellEditable(int rec, int col) const
{
    const TGridModel *m = GridModel();
    // With no model or no cell, the answer is editable.
    if (!m || rec < 0 || col < 0)
        return true;
    const QString name = m->Column(col).Name;
    // A row whose main number marks it as virtual locks exactly the fields in VirtualFixedFields.
    // The lamp type rule below is not applied to such a row.
    if (TcdvMaster::IsVirtualMain(m->Value(rec, QStringLiteral("MAIN_LCNO"))))
        return !TcdvMaster::VirtualFixedFields().contains(name);
    if (name == QLatin1String("INT_LAMPTYPE")) {
        const QString type = m->Text(rec, m->ColumnIndex(QStringLiteral("INT_LCTYPE"))).trimmed();
        // The lamp type takes edits only under a non-blank controller type other than 1. For
        // example, type "2" is editable, while a blank type or "1" is locked.
        return !(type.isEmpty() || type.toInt() == 1);
    }
    return true;
}

// Adds nothing to the base setter.
void TfrmTCDV_E_Master::SetSA_ID(int Value)
{
    TfrmBaseGrid::SetSA_ID(Value);
}

void TfrmTCDV_E_Master::SetTCDV_ID(int Value)
{
    // The number and its name are shown even for an intersection that does not exist. Only an
    // existing one is kept, echoed into the box, used to switch the group and focused.
    FTcdvID = Value;
    const QString name = GetLcName(Value);
    lblTCDV_NAME->setText(name);
    if (!LcExists(Value))
        return;
    KeepTCDV_ID(Value);
    if (edtTCDV->text().trimmed() != QString::number(Value)) {
        // The echo is written with the box's signals blocked, so the text change does not start
        // another lookup.
        const QSignalBlocker block(edtTCDV);
        edtTCDV->setText(QString::number(Value));
    }
    const int group = GetLcSaNo(Value);
    // In the all-intersections view the group is left as it is. Otherwise the group follows the
    // intersection.
    if (group != SA_ID() && !cbxAllTCDV->isChecked())
        SetSA_ID(group);
    LocateGridRow(Value);
}

bool TfrmTCDV_E_Master::LocateGridRow(int lcNo)
{
    TGridModel *m = GridModel();
    // The row is found by the text of INT_LCNO. For example, lcNo 12 matches the cell text "12".
    const int rec = m ? m->FindText(m->ColumnIndex(QStringLiteral("INT_LCNO")), QString::number(lcNo)) : -1;
    if (rec < 0)
        return false;
    cxGrid->FocusRecord(rec);
    return true;
}

void TfrmTCDV_E_Master::Load()
{
    TGridModel *m = GridModel();
    const bool all = cbxAllTCDV->isChecked();
    QSqlQuery q = NewQuery();
    q.prepare(TcdvMaster::ListSql(all, FOrder));
    // The group parameter is bound only for the one-group statement.
    if (!all)
        q.bindValue(QStringLiteral(":INT_SANO"), SA_ID());
    if (!OpenLoadQuery(q))
        return;
    // Records are keyed by INT_LCNO.
    m->LoadQuery(q, {QStringLiteral("INT_LCNO")});
    // (with the list: a failed read leaves no set, so a deleted main asks about
    // every virtual intersection it has)
    if (!TcdvMaster::ReadVirtualSets(DM->ReadCon(), &FVirtuals))
        FVirtuals = {};
    // A firmware identifier of 0 or NULL is an empty cell.
    for (const char *fw : {"MCU_FW_ID", "SCU_FW_ID"}) {
        // A NULL value reads as 0 here too, so both 0 and NULL end as an empty cell.
        const int col = m->ColumnIndex(QString::fromLatin1(fw));
        for (int rec = 0; rec < m->RecordCount(); ++rec)
            if (m->Value(rec, col).toInt() == 0)
                m->SetValue(rec, col, QVariant());
    }
}

void TfrmTCDV_E_Master::CellButtonClick(int rec, const QString &column)
{
    TGridModel *m = GridModel();
    // Records out of range and locked cells are ignored, so a double click on a grey cell opens
    // nothing.
    if (!m || rec < 0 || rec >= m->RecordCount())
        return;
    const int col = m->ColumnIndex(column);
    if (col < 0 || !CellEditable(rec, col))
        return;
    if (column == QLatin1String("MCU_FW_ID") || column == QLatin1String("SCU_FW_ID")) {
        int id = 0;
        // The kind passed to the picker is 1 for an MCU column and 2 for an SCU column. A
        // cancelled pick leaves the cell as it is.
        if (TfrmFirmwareDlg::Pick(this, column.startsWith(QLatin1String("MCU")) ? 1 : 2, &id))
            m->EditValue(rec, col, id);
    } else if (column == QLatin1String("INT_SANO")) {
        int sa = 0;
        if (PickSA(&sa))
            m->EditValue(rec, col, sa);
    } else if (column == QLatin1String("NODE_ID")) {
        TfrmTCDV_S dlg(this);
        dlg.setWindowTitle(KIT_T(T_TcdvSTitle));
        // The picker starts with the signalled-only filter off and lets the operator turn it on.
        dlg.chxOnlySgnl->setChecked(false);
        dlg.chxOnlySgnl->setVisible(true);
        if (dlg.exec() == QDialog::Accepted && !dlg.qryTCDVNODE_ID().toString().isEmpty())
            m->EditValue(rec, col, dlg.qryTCDVNODE_ID().toString());
    } else if (column == QLatin1String("MAIN_LCNO")) {
        const QString own = m->Text(rec, m->ColumnIndex(QStringLiteral("INT_LCNO"))).trimmed();
        // A row with no number of its own cannot pick a main intersection. The error box is shown
        // and the focus goes to its number cell.
        if (own.isEmpty()) {
            ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_4")), KIT_T(T_ValidationCaption), QString(), mkError);
            cxGrid->FocusRecord(rec, m->ColumnIndex(QStringLiteral("INT_LCNO")));
            return;
        }
        TAutoFindDialogForm dlg(this,
                                QStringLiteral("SELECT INT_LCNO, INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO <> :LCNO "
                                               "ORDER BY INT_LCNO"),
                                {TAutoColumnInfo{QStringLiteral("Int. #"), 100, Qt::AlignCenter, QString(), true},
                                 TAutoColumnInfo{QStringLiteral("Name"), 230, Qt::AlignCenter,
                                                 QStringLiteral("cxEditRepositoryTextItemAlignLeft"), true}},
                                Tx(QStringLiteral("IDS_3")), m->Value(rec, col), 350, 350);
        // The row's own number is bound into the query's exclusion, so an intersection is never
        // offered as its own main.
        dlg.SetParams({{QStringLiteral(":LCNO"), own.toInt()}});
        if (dlg.exec() == QDialog::Accepted) {
            const QVariantList data = dlg.SelectedData();
            // The first value of the chosen row is its INT_LCNO. An empty choice writes nothing.
            if (!data.isEmpty() && !data.first().toString().isEmpty())
                m->EditValue(rec, col, data.first().toInt());
        }
    }
}

bool TfrmTCDV_E_Master::SaveMaster()
{
    TGridModel *m = GridModel();
    if (!m)
        return false;
    // The open editor is posted first, so its text takes part in the checks.
    cxGrid->PostEdit();
    if (!ConfirmSave())
        return false;
    // (the groups the rows name read aside, as the window's other reads)
    const TcdvMaster::TCheck check = TcdvMaster::Check(*m, DM ? DM->ReadCon() : QSqlDatabase());
    if (!check.Ok()) {
        // The first failing check focuses its record and column, then shows its text. Nothing is
        // written.
        cxGrid->FocusRecord(check.Record, m->ColumnIndex(check.Column));
        ShowValidation({false, TcdvMaster::ProblemText(check.Kind)});
        return false;
    }
    // One question per renumbered row, each with that row focused. Any answer other than Yes ends
    // the save before anything is written.
    for (int rec : TcdvMaster::RenumberedRecords(*m)) {
        cxGrid->FocusRecord(rec, m->ColumnIndex(QStringLiteral("INT_LCNO")));
        if (ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("strRenumberMsg")), Tx(QStringLiteral("strRenumberCaption")),
                       QString(), mkQuestion)
            != mrYes)
            return false;
    }
    // The rows each renumber moves and replaces, as they stand when the operator
    // agreed to it: compared again, locked, when the save writes them.
    QSqlError readError;
    if (!TcdvMaster::ReadRenumberSets(DM->ReadCon(), *m, &FVirtuals, &readError)) {
        // A failed read shows a lookup failure and writes nothing.
        ShowLookupFailure(this, readError, DM->Text(QStringLiteral("strDbLostSaveMsg")));
        return false;
    }
    // After the reload the focus goes to the number the last saved row holds now (a
    // renumbered row is found under its new number); without such a row it stays at
    // the position it had.
    QString lastNumber;
    // (the rows and their renumbering on the save's connection: its worker's)
    const bool ok = Controller()->SaveToDB([this, m, &lastNumber](const TGridRow &row) {
        // Overwritten on every saved row, so after the save it holds the last row's number as
        // stored.
        lastNumber = row.Text(QStringLiteral("INT_LCNO")).trimmed();
        TcdvMaster::SaveRow(Controller()->Connection(), *m, row, FVirtuals);
    });
    // A failed save, or one with no rows, leaves the focus where it was.
    if (ok && !lastNumber.isEmpty())
        LocateGridRow(lastNumber.toInt());
    UpdateActions();
    return ok;
}
