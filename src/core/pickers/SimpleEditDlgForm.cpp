/*
 * Shows a code table in a grid driven by a TGridController. It opens in selection mode, where a
 * double click or Enter chooses the focused row, and the pencil button switches to edit mode,
 * where rows are added, changed and deleted. The list loads on first show through the controller's
 * search procedure, which runs the caller's select statement. On save, the controller calls
 * SaveRow per row, and SaveRow picks the insert, update or delete statement from the row's state.
 */
#include "core/pickers/SimpleEditDlgForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QToolButton>

#include "core/frames/ActionButton.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"

TFormSimpleEditDlg::TFormSimpleEditDlg(QWidget *owner, const QStringList &ACaptions,
                                       const QStringList &AQryString, const QVariant &ASearchValue,
                                       bool viewOnly)
    : TfrmPickerBase(owner), FQryString(AQryString), FSearchValue(ASearchValue), FViewOnly(viewOnly)
{
    resize(420, 480);
    // Pads the statement list to four entries so the insert, update and delete positions always
    // exist; a statement the caller left out stays empty.
    while (FQryString.size() < 4)
        FQryString << QString();
    // The grid's columns: code (1 to 999), name, key as loaded and state.
    TGridColumns columns{
        TGridColumn("ID", ACaptions.value(1)).W(80).Range(1, 999).Fmt("0.;0.").Req(),
        TGridColumn("NAME", ACaptions.value(2)).W(240).Left().Req(),
        TGridColumn(TGridModel::KeyValueName).Hidden(),
        TGridColumn(TGridModel::StateName).Hidden(),
    };
    // The table's columns the list shows as code and name: the check of a save
    // compares them with what another console stored meanwhile, and a name keeps to
    // the width of the table's column.
    const QRegularExpression shown(QStringLiteral("(\\w+)\\s+AS\\s+(ID|NAME)\\b"),
                                   QRegularExpression::CaseInsensitiveOption);
    // Example: a select of "CODE_NO AS ID, CODE_NM AS NAME" sets the ID column's StoredName to
    // CODE_NO and the NAME column's to CODE_NM. A column without such an alias is left unchanged.
    for (auto it = shown.globalMatch(FQryString.value(0)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The column list is built in the order of the enum, so colID and colName index it
        // directly.
        columns[m.captured(2).toUpper() == QLatin1String("ID") ? colID : colName].StoredName = m.captured(1).toUpper();
    }
    Model()->SetColumns(columns);
    Grid()->ApplyColumns();

    btnEditMode = new QToolButton(pnlTop);
    btnEditMode->setObjectName("btnEditMode");
    btnEditMode->setText(QStringLiteral("\u270E"));
    pnlTopLayout->addStretch(1);
    pnlTopLayout->addWidget(btnEditMode);
    // Hidden in a view-only dialog, where SetEditMode also refuses edit mode.
    btnEditMode->setVisible(!FViewOnly);
    connect(btnEditMode, &QToolButton::clicked, this, [this] { SetEditMode(!FEditMode); });

    auto button = [this](QPushButton *&b, const char *name, QAction *a, int pos) {
        b = NewActionButton(pnlBottom, name, a);
        pnlBottomLayout->insertWidget(pos, b);
    };
    // The base bar holds export, stretch, select and close. Inserting at 1, 2, 5 and 6 in this
    // order gives export, add, delete, stretch, select, save, cancel, close.
    button(btnAdd, "btnAdd", actAdd, 1);
    button(btnDel, "btnDel", actDel, 2);
    button(btnSave, "btnSave", actSave, 5);
    button(btnCancel, "btnCancel", actCancel, 6);

    // The controller receives the indexes of the hidden key and state columns along with the code
    // and name column lists.
    FCtrl = new TGridController(Grid(), QList<int>{colID}, QList<int>{colID, colName}, colKeyValue,
                                colState);
    // Loading and saving are routed back into this dialog: the controller calls LoadList to fetch
    // rows and SaveRow for each row to write.
    FCtrl->SetSearchProc([this] { LoadList(); });
    FCtrl->SetSaveProc([this](const TGridRow &row) { SaveRow(row); });
    FCtrl->AttachActions({.Add = actAdd, .Delete = actDel, .Cancel = actCancel});
    Session().AddController(QStringLiteral("codes"), FCtrl);
    connect(actSave, &QAction::triggered, this, &TFormSimpleEditDlg::actSaveExecute);
    // Save is enabled only while the controller reports edits, and it starts disabled.
    connect(FCtrl, &TGridController::EditedChanged, this, [this](bool e) { actSave->setEnabled(e); });
    actSave->setEnabled(false);
    InitLanguage();
    setWindowTitle(ACaptions.value(0));
    SetEditMode(false);
}

void TFormSimpleEditDlg::SetEditMode(bool edit)
{
    // Edit mode is never entered in a view-only dialog, whatever the argument.
    FEditMode = edit && !FViewOnly;
    Grid()->SetBrowseMode(!FEditMode);
    Model()->SetReadOnly(!FEditMode);
    Grid()->SetIndicatorVisible(FEditMode);
    // While editing, sorting is off and Enter moves between cells instead of choosing a row.
    Grid()->setSortingEnabled(!FEditMode);
    Grid()->SetEnterMovesToNextCell(FEditMode);
    // Select and the editing buttons are never shown together, and export stays hidden in both
    // modes.
    btnSelect->setVisible(!FEditMode);
    for (QPushButton *b : {btnCancel, btnSave, btnAdd, btnDel})
        b->setVisible(FEditMode);
    btnExport->setVisible(false);
    btnEditMode->setToolTip(Tx(FEditMode ? QStringLiteral("IDS_SelectMode") : QStringLiteral("IDS_EditMode")));
}

void TFormSimpleEditDlg::LoadList()
{
    FCtrl->BeginLoad();
    if (DM) {
        QSqlQuery q(DM->ReadCon());
        q.setForwardOnly(true);
        q.prepare(FQryString.value(0));
        if (DM->QueryOpen(q, this)) {
            do {
                const int id = q.value(QStringLiteral("ID")).toInt();
                // Each row's code is also stored as its key. SaveRow binds that key as :KEY_ID, so
                // an update or delete still finds the stored row after the code has been edited.
                Model()->AddLoaded({id, q.value(QStringLiteral("NAME")).toString()}, TRowKey{id});
            } while (q.next());
        }
    }
    FCtrl->EndLoad();
    // An empty list leaves nothing focused.
    if (Grid()->DisplayCount() == 0)
        return;
    int rec = -1;
    // The caller's search value is matched as text in the code column. When it is found, its row
    // is focused; otherwise the first shown row is.
    if (FSearchValue.isValid() && !FSearchValue.isNull())
        rec = Model()->FindText(colID, FSearchValue.toString(), 0, true);
    if (rec >= 0)
        Grid()->FocusRecord(rec);
    else
        Grid()->FocusDisplayRow(0);
}

QStringList TFormSimpleEditDlg::SelectedValue() const
{
    const int rec = SelectedRecord();
    if (rec < 0)
        return {QString(), QString()};
    return {Model()->Text(rec, colID), Model()->Text(rec, colName)};
}

void TFormSimpleEditDlg::actSelectExecute()
{
    if (FEditMode)
        return; // double click and Enter choose only in selection mode
    // Without a focused row, an information message is shown and the dialog stays open.
    if (SelectedRecord() < 0) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_SelectData")),
                   KIT_T(T_DialogCaption), QString(), mkInformation);
        return;
    }
    done(mrOK);
}

void TFormSimpleEditDlg::SaveRow(const TGridRow &row)
{
    QSqlDatabase db = FCtrl->Connection();
    // The code is converted to an integer before it is bound.
    const QVariant id = row["ID"].toInt();
    const QString name = row.Text("NAME");
    // Inserted runs statement 1 with :ID and :NAME. Modified runs statement 2 and adds :KEY_ID,
    // the first part of the key as loaded. Deleted runs statement 3 with :KEY_ID only. Unchanged
    // runs nothing.
    switch (row.State) {
    case TRowState::Inserted:
        ExecSqlOrThrow(db, FQryString.value(1), {{":ID", id}, {":NAME", name}});
        break;
    case TRowState::Modified:
        ExecSqlOrThrow(db, FQryString.value(2), {{":ID", id}, {":NAME", name}, {":KEY_ID", row.KeyValue.Part(0)}});
        break;
    case TRowState::Deleted:
        ExecSqlOrThrow(db, FQryString.value(3), {{":KEY_ID", row.KeyValue.Part(0)}});
        break;
    case TRowState::Unchanged:
        break;
    }
}

bool TFormSimpleEditDlg::actSaveExecute()
{
    return FCtrl->Save(true, true);
}

void TFormSimpleEditDlg::showEvent(QShowEvent *e)
{
    TfrmPickerBase::showEvent(e);
    // Loads on the first show only, so a dialog shown again keeps its list and edits.
    if (!FShown) {
        FShown = true;
        LoadList();
        Grid()->setFocus();
    }
}

void TFormSimpleEditDlg::Retranslate()
{
    TfrmPickerBase::Retranslate();
    // Skips any button not yet created and copies each action's translated text onto its button.
    // The edit button's tooltip then follows the current mode.
    for (auto [b, a] : {std::pair{btnAdd, actAdd}, std::pair{btnDel, actDel},
                        std::pair{btnSave, actSave}, std::pair{btnCancel, actCancel}})
        if (b)
            b->setText(a->text());
    if (btnEditMode)
        btnEditMode->setToolTip(Tx(FEditMode ? QStringLiteral("IDS_SelectMode") : QStringLiteral("IDS_EditMode")));
}
