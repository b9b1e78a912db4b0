/*
 * Edits the VMS messages and the VMS schedules of one intersection in two grids stacked in a
 * splitter. The message grid is the base form's own grid and controller. The schedule grid has its
 * own model, its own TGridController FSchd and its Tag-1 actions, and is registered with the
 * session under "schedules". Both grids load with a SELECT whose first two columns form the key,
 * and both save through SaveVmsRow, which turns each changed row into one INSERT, UPDATE or
 * DELETE. SetTCDV_ID keeps the schedules searched or cleared together with the messages, and
 * Retranslate refills the value lists named in kChoices.
 */
#include "core/frames/ActionButton.h"
#include "intersection/untVMSMsgPlan.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "intersection/VmsRules.h"

namespace {

// The message value columns after the key and the text, in the order the SELECT reads them.
// SaveVmsRow writes each of them as a number.
const QStringList kMsgValues{"MSG_DIRECTION", "MSG_TYPE", "MSG_DISPTIME", "MSG_FONT", "MSG_TEXTCOLOR",
                             "MSG_BACKCOLOR", "MSG_BLINK", "MSG_FUNCTYPE", "MSG_DISPMODE", "MSG_APPEARTYPE",
                             "MSG_APPEARSPEED", "MSG_DISAPPEARTYPE", "MSG_DISAPPEARSPEED"};
// The schedule value columns that follow INT_LCNO and INT_MSGINDEX.
const QStringList kSchdValues{"INT_MSGMONTH", "INT_MSGDAY", "INT_MSGWKD", "INT_STARTHOUR", "INT_STARTMIN",
                              "INT_ENDHOUR", "INT_ENDMIN", "INT_BRIGHT", "INT_DIRECTION", "INT_TYPE"};

// Column -> shared edit item whose value list it shows.
const QList<QPair<QString, QString>> kChoices{
    {"MSG_DIRECTION", "eriImageComboBoxItemMsgDirection"},
    {"MSG_TYPE", "eriImageComboBoxItemMsgType"},
    {"MSG_FONT", "eriImageComboBoxItemFont"},
    {"MSG_TEXTCOLOR", "eriImageComboBoxItemColor"},
    {"MSG_BACKCOLOR", "eriImageComboBoxItemColor"},
    {"MSG_BLINK", "eriImageComboBoxItemBlink"},
    {"MSG_FUNCTYPE", "eriImageComboBoxItemFuncType"},
    {"MSG_DISPMODE", "eriImageComboBoxItemDispMode"},
    {"MSG_APPEARTYPE", "eriImageComboBoxItemAppearType"},
    {"MSG_DISAPPEARTYPE", "eriImageComboBoxItemDisappearType"},
    {"INT_MSGWKD", "eriImageComboBoxItemWeek"},
    {"INT_DIRECTION", "eriImageComboBoxItemSchdDirection"},
    {"INT_TYPE", "eriImageComboBoxItemSchdType"},
};

// Null or empty becomes 0, so a cleared cell saves as 0 rather than null. Other text goes through
// toInt, where text that is not a number also gives 0.
QVariant IntOrZero(const QVariant &v)
{
    return v.isNull() || v.toString().isEmpty() ? 0 : v.toInt();
}

// For example, {"A", "B"} gives "A = :A, B = :B".
QString Assignments(const QStringList &cols)
{
    QStringList l;
    for (const QString &c : cols)
        l << c + " = :" + c;
    return l.join(", ");
}

// The statement of one changed row of a VMS table (key columns INT_LCNO and `index`).
void SaveVmsRow(QSqlDatabase db, const QString &table, const QString &index, const QStringList &cols,
                int lcNo, const TGridRow &row, const QString &textCol = QString())
{
    // The :KEY_ values are the row's key as loaded, so an UPDATE or DELETE finds the stored row
    // even after its number was edited.
    QVariantMap values{{":INT_LCNO", lcNo},
                       {":KEY_INT_LCNO", row.KeyValue.Part(0)},
                       {":KEY_" + index, row.KeyValue.Part(1)},
                       {":" + index, IntOrZero(row[index])}};
    // all lists the columns written: the number column, then the text column when one is given,
    // then cols in order.
    QStringList all{index};
    if (!textCol.isEmpty()) {
        all << textCol;
        values[":" + textCol] = row.Text(textCol);
    }
    for (const QString &c : cols)
        values[":" + c] = IntOrZero(row[c]);
    all << cols;
    QString sql;
    switch (row.State) {
    case TRowState::Inserted:
        // For a message this reads INSERT INTO SCS_M_VMSMESSAGE (INT_LCNO, MSG_INDEX, MSG_MESSAGE,
        // MSG_DIRECTION, ...) VALUES (:INT_LCNO, :MSG_INDEX, :MSG_MESSAGE, :MSG_DIRECTION, ...).
        sql = "INSERT INTO " + table + " (INT_LCNO, " + all.join(", ") + ") VALUES (:INT_LCNO, :" +
              all.join(", :") + ")";
        // The key placeholders are dropped because the INSERT names none of them, so the map holds
        // only what the statement binds.
        values.remove(":KEY_INT_LCNO");
        values.remove(":KEY_" + index);
        break;
    case TRowState::Modified:
        sql = "UPDATE " + table + " SET " + Assignments(all) + " WHERE INT_LCNO = :KEY_INT_LCNO AND " + index +
              " = :KEY_" + index;
        // INT_LCNO is not among the SET columns, so its placeholder goes and the row stays with
        // its intersection.
        values.remove(":INT_LCNO");
        break;
    case TRowState::Deleted:
        sql = "DELETE FROM " + table + " WHERE INT_LCNO = :KEY_INT_LCNO AND " + index + " = :KEY_" + index;
        values = {{":KEY_INT_LCNO", row.KeyValue.Part(0)}, {":KEY_" + index, row.KeyValue.Part(1)}};
        break;
    case TRowState::Unchanged:
        return;
    }
    ExecSqlOrThrow(db, sql, values);
}

TRowKey LoadedKey(const QSqlQuery &r)
{
    // Part(0) and Part(1) are the first two SELECT columns, INT_LCNO and the row number.
    return TRowKey{r.value(0), r.value(1)};
}

QPushButton *Button(QWidget *parent, QHBoxLayout *layout, const QString &name, QAction *action)
{
    QPushButton *b = NewActionButton(parent, name, action);
    // Turning autoDefault off keeps the button from becoming the default button that Enter
    // presses.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

} // namespace

TfrmVMSMsgPlan::TfrmVMSMsgPlan(QWidget *owner) : TfrmBaseGrid(owner)
{
    resize(1100, 700);
    AddTCDVBox(lblTCDV, edtTCDV, lblTCDV_NAME);

    gtvMsg = cxGrid;
    gtvMsg->setObjectName("gtvMsg");
    SetGridColumns({
        TGridColumn("MSG_INDEX").Key("gtvMsgNo.Caption").W(50).Range(1, Vms::MaxMessages).Req(),
        TGridColumn("MSG_MESSAGE").Key("gtvMsgMessage.Caption").W(240).Left(),
        TGridColumn("MSG_DIRECTION").Key("gtvMsgDirection.Caption").W(70),
        TGridColumn("MSG_TYPE").Key("gtvMsgType.Caption").W(70),
        TGridColumn("MSG_DISPTIME").Key("gtvMsgDisplayTime.Caption").W(70).Range(0, 255),
        TGridColumn("MSG_FONT").Key("gtvMsgFont.Caption").W(60),
        TGridColumn("MSG_TEXTCOLOR").Key("gtvMsgTextColor.Caption").W(70),
        TGridColumn("MSG_BACKCOLOR").Key("gtvMsgBackgroundColor.Caption").W(80),
        TGridColumn("MSG_BLINK").Key("gtvMsgBlink.Caption").W(70),
        TGridColumn("MSG_FUNCTYPE").Key("gtvMsgDisplayType.Caption").W(70),
        TGridColumn("MSG_DISPMODE").Key("gtvMsgDisplayMode.Caption").W(160),
        TGridColumn("MSG_APPEARTYPE").Key("gtvMsgAppearType.Caption").W(70),
        TGridColumn("MSG_APPEARSPEED").Key("gtvMsgAppearSpeed.Caption").W(70).Range(0, 255),
        TGridColumn("MSG_DISAPPEARTYPE").Key("gtvMsgDisappearType.Caption").W(80),
        TGridColumn("MSG_DISAPPEARSPEED").Key("gtvMsgDisappearSpeed.Caption").W(80).Range(0, 255),
    }, {"MSG_INDEX"});
    // Numbers are not compared between rows: only the database key refuses a repeated one.
    GridModel()->SetPrimaryKeyIdx({});

    // The schedule grid with its own actions (Tag 1) and controller.
    gtvSchd = new TGridView(pnlClient);
    gtvSchd->setObjectName("gtvSchd");
    auto *schdModel = new TGridModel(this);
    schdModel->SetColumns({
        TGridColumn("INT_MSGINDEX").Key("gtvSchdNo.Caption").W(50).Range(1, Vms::MaxSchedules).Req(),
        TGridColumn("INT_MSGMONTH").Key("gtvSchdMonth.Caption").W(50).Range(0, 12).Fmt("#."),
        TGridColumn("INT_MSGDAY").Key("gtvSchdDay.Caption").W(50).Range(0, 31).Fmt("#."),
        TGridColumn("INT_MSGWKD").Key("gtvSchdDayofWeek.Caption").W(160),
        TGridColumn("INT_STARTHOUR").Key("gtvSchdStartHour.Caption").W(70).Range(0, 23),
        TGridColumn("INT_STARTMIN").Key("gtvSchdStartMinute.Caption").W(70).Range(0, 59),
        TGridColumn("INT_ENDHOUR").Key("gtvSchdEndHour.Caption").W(70).Range(0, 23),
        TGridColumn("INT_ENDMIN").Key("gtvSchdEndMinute.Caption").W(70).Range(0, 59),
        TGridColumn("INT_BRIGHT").Key("gtvSchdBright.Caption").W(60).Range(0, 255),
        TGridColumn("INT_DIRECTION").Key("gtvSchdServiceDirection.Caption").W(90),
        TGridColumn("INT_TYPE").Key("gtvSchdServiceType.Caption").W(120),
    });
    gtvSchd->SetGridModel(schdModel);
    // FSchd runs search, save and validation for the schedule grid on its own. Its validation
    // reuses Validate, which does the message-text check only for gtvMsg.
    FSchd = new TGridController(gtvSchd, this);
    FSchd->SetSearchProc([this] { SearchSchedules(); });
    FSchd->SetSaveProc([this](const TGridRow &row) { SaveSchedule(row); });
    FSchd->SetValidateProc([this](bool dup) { return Validate(gtvSchd, dup); });
    Session().AddController(QStringLiteral("schedules"), FSchd);
    auto action = [this](const char *name) {
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setProperty("Tag", 1);
        return a;
    };
    actSearch1 = action("actSearch1");
    actAdd1 = action("actAdd1");
    actDel1 = action("actDel1");
    actSave1 = action("actSave1");
    actExport1 = action("actExport1");
    // Add is left out of the controller's actions. actAdd1 runs AddRow(1) instead and stays
    // disabled until SetTCDV_ID finds the schedules searched.
    FSchd->AttachActions({.Search = actSearch1, .Add = nullptr, .Delete = actDel1, .Save = actSave1,
                          .Export = actExport1});
    connect(actAdd1, &QAction::triggered, this, [this] { AddRow(1); });
    actAdd1->setEnabled(false);

    // Messages above, schedules below, 55 to 45.
    auto *cl = static_cast<QVBoxLayout *>(pnlClient->layout());
    // gtvMsg is taken out of the client layout and reparented into the splitter's upper pane, and
    // the splitter then takes its place.
    cl->removeWidget(gtvMsg);
    auto *split = new QSplitter(Qt::Vertical, pnlClient);
    auto *msgBox = new QWidget(split);
    auto *ml = new QVBoxLayout(msgBox);
    ml->setContentsMargins(0, 0, 0, 0);
    lblMsg = new QLabel(msgBox);
    ml->addWidget(lblMsg);
    gtvMsg->setParent(msgBox);
    ml->addWidget(gtvMsg);
    auto *schdBox = new QWidget(split);
    auto *sl = new QVBoxLayout(schdBox);
    sl->setContentsMargins(0, 0, 0, 0);
    lblSchd = new QLabel(schdBox);
    sl->addWidget(lblSchd);
    sl->addWidget(gtvSchd);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    Button(schdBox, bar, "btnSearch1", actSearch1);
    Button(schdBox, bar, "btnAdd1", actAdd1);
    Button(schdBox, bar, "btnDel1", actDel1);
    Button(schdBox, bar, "btnSave1", actSave1);
    Button(schdBox, bar, "btnExport1", actExport1);
    sl->addLayout(bar);
    split->addWidget(msgBox);
    split->addWidget(schdBox);
    split->setStretchFactor(0, 55);
    split->setStretchFactor(1, 45);
    cl->addWidget(split);
    // Each grid fits its columns to the window only while the window is as wide
    // as their designed widths, and scrolls otherwise.
    SetGridColumnWidth(gtvMsg->DeclaredWidth());
    // The schedule grid's designed width is kept for resizeEvent.
    FSchdColumnWidth = gtvSchd->DeclaredWidth();
    FSchd->SetGridColumnWidth(FSchdColumnWidth);
    // Export names follow every title change, such as a new language's caption.
    connect(this, &QWidget::windowTitleChanged, this, [this] { NameExports(); });
    InitLanguage();
}

// The workbook of a grid is proposed as the window caption with the grid's caption
// in brackets.
void TfrmVMSMsgPlan::NameExports()
{
    // The grid kit's export proposes a grid's "ExportFileName" when it is set.
    gtvMsg->setProperty("ExportFileName", windowTitle() + '(' + lblMsg->text() + ')');
    gtvSchd->setProperty("ExportFileName", windowTitle() + '(' + lblSchd->text() + ')');
}

void TfrmVMSMsgPlan::resizeEvent(QResizeEvent *e)
{
    TfrmBaseGrid::resizeEvent(e);
    // For example, with a designed width of 900, a window 1000 wide fits the schedule columns to
    // it and a window 800 wide lets them scroll. While the width is 0 nothing changes.
    if (FSchdColumnWidth > 0)
        gtvSchd->SetFitColumns(width() >= FSchdColumnWidth);
}

void TfrmVMSMsgPlan::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    lblMsg->setText(Tx(QStringLiteral("grpMsg.Caption")));
    lblSchd->setText(Tx(QStringLiteral("grpSchd.Caption")));
    // The schedule actions take the texts of the matching main actions, so both button rows read
    // alike.
    actSearch1->setText(actSearch->text());
    actAdd1->setText(actAdd->text());
    actDel1->setText(actDel->text());
    actSave1->setText(actSave->text());
    actExport1->setText(actExport->text());
    gtvSchd->Retranslate(TextTable());
    NameExports();
    // Both models get the value lists of the columns named in kChoices. A column that is not named
    // keeps its items, and a missing model is skipped.
    for (TGridModel *m : {MsgModel(), SchdModel()}) {
        if (!m)
            continue;
        for (int c = 0; c < m->ColumnCount(); ++c) {
            const TGridColumn &col = m->Column(c);
            for (const auto &[name, item] : kChoices)
                if (name == col.Name)
                    m->ColumnRef(c).Items = Vms::Choices(item);
        }
    }
}

void TfrmVMSMsgPlan::SetTCDV_ID(int Value)
{
    // The base class handles the message grid first, and its Searched() then decides the schedule
    // grid's state.
    TfrmBaseGrid::SetTCDV_ID(Value);
    if (Searched()) {
        // A searched form searches the schedules of the new intersection at once.
        FSchd->SetSearched(true);
        SearchSchedules();
    } else {
        // Otherwise the schedule rows are removed and FSchd is marked neither searched nor edited,
        // so nothing of the previous intersection stays on show or pending.
        SchdModel()->Clear();
        FSchd->SetSearched(false);
        FSchd->SetEdited(false);
    }
    FSchd->UpdateActions();
    // Schedules can be added only while they are searched.
    actAdd1->setEnabled(FSchd->Searched());
}

void TfrmVMSMsgPlan::Load()
{
    // Messages are read in MSG_INDEX order, with the key taken by LoadedKey.
    QSqlQuery q = NewQuery();
    q.prepare("SELECT INT_LCNO, MSG_INDEX, MSG_MESSAGE, " + kMsgValues.join(", ") +
              " FROM SCS_M_VMSMESSAGE WHERE INT_LCNO = :INT_LCNO ORDER BY MSG_INDEX");
    q.bindValue(":INT_LCNO", TCDV_ID());
    if (OpenLoadQuery(q))
        GridModel()->LoadQuery(q, {}, LoadedKey);
}

void TfrmVMSMsgPlan::SearchSchedules()
{
    // BeginLoad and EndLoad bracket the reload, and EndLoad runs even when the query is skipped.
    FSchd->BeginLoad();
    QSqlQuery q = NewQuery();
    q.prepare("SELECT INT_LCNO, INT_MSGINDEX, " + kSchdValues.join(", ") +
              " FROM SCS_M_VMSSCHEDULE WHERE INT_LCNO = :INT_LCNO ORDER BY INT_MSGINDEX");
    q.bindValue(":INT_LCNO", TCDV_ID());
    // The query runs only when the intersection exists; otherwise the model is not reloaded.
    if (LcExists(TCDV_ID()) && DM->QueryOpen(q, this))
        SchdModel()->LoadQuery(q, {}, LoadedKey);
    FSchd->EndLoad();
}

void TfrmVMSMsgPlan::SaveRow(const TGridRow &row)
{
    // Messages carry MSG_MESSAGE as text, and every other column saves as a number.
    SaveVmsRow(Controller()->Connection(), "SCS_M_VMSMESSAGE", "MSG_INDEX", kMsgValues, TCDV_ID(), row,
               "MSG_MESSAGE");
}

void TfrmVMSMsgPlan::SaveSchedule(const TGridRow &row)
{
    // Schedules have no text column and save on FSchd's connection, the controller that runs this
    // save.
    SaveVmsRow(FSchd->Connection(), "SCS_M_VMSSCHEDULE", "INT_MSGINDEX", kSchdValues, TCDV_ID(), row);
}

TRtnBoolStr TfrmVMSMsgPlan::Validate(TGridView *TableView, bool DuplicationCheck)
{
    TRtnBoolStr r = TfrmBaseGrid::Validate(TableView, DuplicationCheck);
    if (!r.rtn || TableView != gtvMsg)
        return r;
    TGridModel *m = MsgModel();
    const int col = m->ColumnIndex("MSG_MESSAGE");
    for (int rec = 0; rec < m->RecordCount(); ++rec) {
        const TRowState s = RowStateFromLetter(m->State(rec));
        // Only rows being inserted or modified are checked with Vms::TextFits. The first message
        // that does not fit is focused on its text cell and refuses the save.
        if ((s == TRowState::Inserted || s == TRowState::Modified) && !Vms::TextFits(m->Text(rec, col))) {
            gtvMsg->FocusRecord(rec, col);
            return {false, Tx(QStringLiteral("IDS_3"))};
        }
    }
    return r;
}

void TfrmVMSMsgPlan::actAddExecute()
{
    // The message grid is grid 0; the schedule grid, reached through actAdd1, is grid 1.
    AddRow(0);
}

// A new row numbered by its position, unless the grid holds its maximum.
void TfrmVMSMsgPlan::AddRow(int grid)
{
    TGridView *view = grid == 0 ? gtvMsg : gtvSchd;
    TGridModel *m = view->GridModel();
    // A grid that has not been searched takes no new row.
    if ((grid == 0 ? Searched() : FSchd->Searched()) == false)
        return;
    // The pending edit is posted before counting, so the limit sees it.
    view->PostEdit();
    if (m->RecordCount() >= Vms::MaxRows(grid)) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_1")), Tx(QStringLiteral("IDS_2")), QString(),
                   mkInformation);
        return;
    }
    const int rec = m->AppendRecord();
    // Column 0 holds the number, one past the row's position: with 3 rows the new record is 3 and
    // gets number 4.
    m->EditValue(rec, 0, rec + 1);
    view->FocusRecord(rec);
    // Each grid's actions are refreshed by its own controller.
    if (grid == 0)
        UpdateActions();
    else
        FSchd->UpdateActions();
}
