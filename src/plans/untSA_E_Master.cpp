/*
 * Lets the operator edit the operating parameters of every group in one editable grid, with a
 * number box above it that only names and focuses a row. The first show triggers one search, and
 * Load fills the grid from GroupStore's master list, with rows keyed by SA_NO. Validate adds the
 * group-number check on top of the base checks. SaveRow passes each row to GroupStore on the
 * controller's connection, and every committed save raises the refresh message of the main window.
 */
#include "plans/untSA_E_Master.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSqlQuery>

#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "plans/GroupStore.h"

namespace {

// A numeric column limited to 0..32767, with its caption key built from the column name; SA_NO
// chains its own Range(1, 32767) after this one.
TGridColumn SpinCol(const char *name, int width)
{
    return TGridColumn(QString::fromLatin1(name))
        .Key(QStringLiteral("gtvSAMaster%1.Caption").arg(QString::fromLatin1(name)))
        .W(width)
        .Range(0, 32767);
}

// A check-box column that uses the shared check-box editor item.
TGridColumn CheckCol(const char *name, int width)
{
    return TGridColumn(QString::fromLatin1(name))
        .Key(QStringLiteral("gtvSAMaster%1.Caption").arg(QString::fromLatin1(name)))
        .W(width)
        .Ed(QStringLiteral("cxEditRepositoryCheckBoxItem"));
}

// A plain column; the combo columns get their items from SetColumnItems in Retranslate, so their
// texts follow the language.
TGridColumn ComboCol(const char *name, int width)
{
    return TGridColumn(QString::fromLatin1(name))
        .Key(QStringLiteral("gtvSAMaster%1.Caption").arg(QString::fromLatin1(name)))
        .W(width);
}

} // namespace

TfrmSA_E_Master::TfrmSA_E_Master(QWidget *owner) : TfrmBaseGrid(owner)
{
    // The number box only names and focuses a group of the list: typing, Enter,
    // Up/Down and the picker never reload it, so no edit is ever dropped here.
    lblSA = new QLabel(pnlTop);
    edtSA = new QLineEdit(pnlTop);
    edtSA->setObjectName(QStringLiteral("edtSA"));
    edtSA->setFixedWidth(90);
    lblSA_NAME = new QLabel(pnlTop);
    lblSA_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    pnlTopLayout->addWidget(lblSA);
    pnlTopLayout->addWidget(edtSA);
    pnlTopLayout->addWidget(lblSA_NAME);
    pnlTopLayout->addStretch();
    // textEdited fires only when the operator types, not on setText, so only the name label
    // follows the typing and no row is focused until Enter or the picker.
    connect(edtSA, &QLineEdit::textEdited, this,
            [this](const QString &t) { lblSA_NAME->setText(GetSaName(t.trimmed().toInt())); });
    // Up and Down show the next number and its name; Enter (or the picker) applies it
    InstallIdEditKeys(edtSA, IdEditKindSa, lblSA_NAME, nullptr, [this](int n) { SetSA_ID(n); });
    // The picker button sits inside the box; its Ctrl+Return shortcut works only while the box has
    // focus, because of the widget shortcut context.
    QAction *pick = edtSA->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                     QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("edtSAButton"));
    pick->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    pick->setShortcutContext(Qt::WidgetShortcut);
    connect(pick, &QAction::triggered, this, [this] {
        int sa = 0;
        if (PickSA(&sa))
            SetSA_ID(sa);
    });
    // The SA_JOIN columns are hidden in this grid; SA_NO is the only key column.
    SetGridColumns({
        SpinCol("SA_NO", 60).Range(1, 32767).Req(),
        TGridColumn("SA_NAME").Key("gtvSAMasterSA_NAME.Caption").W(150).Left().Max(100).Req(),
        ComboCol("SA_DEFAULTCNTLMODE", 70),
        SpinCol("SA_MINOPERATECYCLE", 70),
        SpinCol("SA_PHASEFACTOR", 70),
        SpinCol("SA_OFFSETADJSTFACTOR", 70),
        CheckCol("SA_TRCCNTL1", 70),
        CheckCol("SA_TRCCNTL2", 70),
        CheckCol("SA_AUTOONLINEREQ", 70),
        SpinCol("SA_MINCYCLELEVEL", 60),
        SpinCol("SA_MAXCYCLELEVEL", 60),
        ComboCol("SA_CYCLEMTD", 80),
        SpinCol("SA_CYCLERNG", 60),
        ComboCol("SA_CYCLETRANSMTD", 70),
        ComboCol("SA_CYCLETIMESETMTD", 70),
        ComboCol("SA_SAJOINMTD", 80).Hidden(),
        SpinCol("SA_SAJOINVARIABLE1", 60).Hidden(),
        SpinCol("SA_SAJOINVARIABLE2", 60).Hidden(),
        SpinCol("SA_SAJOINVARIABLE3", 60).Hidden(),
        SpinCol("SA_SAJOINVARIABLE4", 60).Hidden(),
        SpinCol("SA_SAJOINVARIABLE5", 60).Hidden(),
        SpinCol("SA_SAJOINVARIABLE6", 60).Hidden(),
        CheckCol("SA_REGFLAG", 60),
    }, {"SA_NO"});
    cxGrid->SetEnterMovesToNextCell(true);
    SetSearched(true); // the list holds every group; it never waits for a number
    // After a search from the button the group of the number box is focused again.
    connect(actSearch, &QAction::triggered, this, [this] {
        // An empty box leaves the focus where the search put it; text that is not a number turns
        // into 0 through toInt.
        const QString typed = edtSA->text().trimmed();
        if (!typed.isEmpty())
            SetSA_ID(typed.toInt());
    });
    connect(Controller(), &TGridController::Saved, this,
            [] { RaiseInAppMessage(&TInAppMessage::REFRESH_SA_MASTER); });
    InitLanguage();
}

void TfrmSA_E_Master::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblSA->setText(Tx(QStringLiteral("lblSA.Caption")));
    // Language 1 gets a width of 1005 and every other language gets 1051; the height is kept.
    const bool english = TsiLangDispatcher::instance()->ActiveLanguage() != 1;
    resize(english ? 1051 : 1005, height());
    // Items are set only once the grid model exists, and ApplyColumns then pushes the new items to
    // the view.
    if (GridModel()) {
        SetColumnItems("SA_DEFAULTCNTLMODE", {{0, "strCntlMode0"}, {1, "strCntlMode1"}});
        SetColumnItems("SA_CYCLEMTD", {{0, "strCycleMtd0"}, {1, "strCycleMtd1"}});
        SetColumnItems("SA_CYCLETRANSMTD", {{0, "strTransMtd0"}, {1, "strTransMtd1"}});
        SetColumnItems("SA_CYCLETIMESETMTD", {{0, "strTimeSetMtd0"}, {1, "strTimeSetMtd1"}});
        SetColumnItems("SA_SAJOINMTD", {{0, "strJoinMtd0"}, {1, "strJoinMtd1"}});
        cxGrid->ApplyColumns();
    }
}

void TfrmSA_E_Master::showEvent(QShowEvent *e)
{
    TfrmBaseGrid::showEvent(e);
    // The search runs only on the first show; later shows keep the list and any edits in it.
    if (!FShown) {
        FShown = true;
        actSearch->trigger();
    }
}

void TfrmSA_E_Master::Load()
{
    QSqlQuery q = NewQuery();
    q.prepare(GroupStore::MasterListSql());
    // When the query fails to open, the grid is not refilled.
    if (OpenLoadQuery(q))
        GridModel()->LoadQuery(q, {QStringLiteral("SA_NO")});
}

void TfrmSA_E_Master::SetSA_ID(int Value)
{
    // FGroup takes the number even when no such group exists; in that case the method returns
    // after the label shows the not-exist text, and the box and the focus stay as they were.
    FGroup = Value;
    const QString name = GetSaName(Value);
    lblSA_NAME->setText(name);
    if (name == KIT_T(T_NotExist))
        return;
    // The box is rewritten only when its text differs, e.g. after the picker returns 12 while the
    // box still shows 7; typing 12 and pressing Enter skips this step.
    if (edtSA->text().trimmed() != QString::number(Value)) {
        // All of edtSA's signals are blocked while its text is set, so no handler of the box
        // reacts to this change.
        const QSignalBlocker block(edtSA);
        edtSA->setText(QString::number(Value));
    }
    TGridModel *m = GridModel();
    // FindText compares the text of the SA_NO column and gives -1 when no row matches; the focus
    // then stays where it is.
    const int rec = m->FindText(m->ColumnIndex(QStringLiteral("SA_NO")), QString::number(Value));
    if (rec >= 0)
        cxGrid->FocusRecord(rec);
}

QString TfrmSA_E_Master::DuplicateText() const
{
    // The window's own IDS_1 text comes first, followed by the kit's duplicate message.
    return Tx(QStringLiteral("IDS_1")) + KIT_T(T_DuplicateMsg);
}

TRtnBoolStr TfrmSA_E_Master::Validate(TGridView *TableView, bool DuplicationCheck)
{
    // The group-number check runs only when the base checks pass and the view has a model.
    TRtnBoolStr r = TfrmBaseGrid::Validate(TableView, DuplicationCheck);
    if (!r.rtn || !TableView || !TableView->GridModel())
        return r;
    const TGridModel &m = *TableView->GridModel();
    const int col = m.ColumnIndex(QStringLiteral("SA_NO"));
    const GroupStore::TNumberCheck check = GroupStore::CheckGroupNumbers(m, col);
    // Record is the first row that fails; OverMax selects IDS_2, and any other failure gets the
    // required-field message.
    if (check.Record >= 0) {
        // 0 is no group number: the required value is missing.
        TableView->FocusRecord(check.Record, col);
        r.rtn = false;
        r.msg = check.OverMax ? Tx(QStringLiteral("IDS_2")) : KIT_T(T_CheckRequiredField);
    }
    return r;
}

void TfrmSA_E_Master::SaveRow(const TGridRow &row)
{
    // Each row is written on the controller's connection, so it becomes part of that save.
    GroupStore::SaveMasterRow(Controller()->Connection(), row);
}
