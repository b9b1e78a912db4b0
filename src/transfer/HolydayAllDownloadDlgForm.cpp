/*
 * Shows every group's holiday entries in one grid, three display lines per group, and lets the
 * operator edit, copy and paste them, save the edits to the database and download the ticked
 * groups' plans to their controllers. Open keeps a single instance in the global
 * FormHolydayAllDownloadDlg, and the first show loads the groups through actSearchExecute, which
 * also reads FEntries, the copy each saved change is checked against. Edits flow through
 * TGridModel and TGridController, whose Edited flag drives UpdateActions and, through TWindowCore,
 * the close guard. FDoing marks a running download: while it is set the grid is disabled and
 * closing is refused.
 */
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "core/texts/siLang.h"

#include "core/frames/WindowCore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QPainter>
#include <QVBoxLayout>

#include "core/frames/ActionButton.h"
#include "core/grid/GridControllerUnit.h"
#include "core/texts/KitTexts.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridResources.h"
#include "core/grid/GridView.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/db/LookupAside.h"
#include "core/db/LookupUnit.h"
#include "core/db/untDM.h"
#include "transfer/HolydayPlanRows.h"

// Set by Open and cleared by the destructor; while it is not null, Open brings this dialog forward
// instead of creating another.
TFormHolydayAllDownloadDlg *FormHolydayAllDownloadDlg = nullptr;

using namespace HolidayPlan;

namespace {

const char *const kPartNames[3] = {"SA_MON", "SA_DAY", "SA_DPLAN"};
// Upper bounds of each entry's three parts, used as the grid's ranges: month 0..12, day 0..31,
// plan 0..10.
const int kPartMax[3] = {12, 31, 10};

QString CellName(int k, int part)
{
    // CellName(3, 1) gives "SA_DAY3".
    return QStringLiteral("%1%2").arg(QLatin1String(kPartNames[part])).arg(k);
}

// The grid's busy cursor and update lock for the length of a step; the focused
// cell stays focused across the reset that ends the lock.
struct BusyGrid
{
    TGridView *view;
    TGridModel *model;
    int rec, col;
    // The focused cell is captured before BeginUpdate; the destructor refocuses it only if the
    // record still exists, so a record 5 is dropped when the grid now holds 4 records.
    explicit BusyGrid(TGridView *v) : view(v), model(v->GridModel()), rec(v->FocusedRecord()), col(v->FocusedColumn())
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        model->BeginUpdate();
    }
    ~BusyGrid()
    {
        model->EndUpdate();
        if (rec >= 0 && rec < model->RecordCount())
            view->FocusRecord(rec, col);
        QApplication::restoreOverrideCursor();
    }
};

} // namespace

// Actions come first because BuildGrid uses actSearch and the clipboard actions, and the grid
// comes before the buttons because BuildButtons puts gtvGrid into the layout. With
// WA_DeleteOnClose, closing destroys the dialog, and the destructor then clears the global
// pointer.
TFormHolydayAllDownloadDlg::TFormHolydayAllDownloadDlg(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FormHolydayAllDownloadDlg"));
    setWindowTitle(Text("Caption"));
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f = font();
    f.setFamily(QStringLiteral("Noto Sans CJK KR"));
    setFont(f);
    resize(1100, 520);

    BuildActions();
    BuildGrid();
    BuildButtons();
    UpdateActions();
}

// The actions and their shortcuts (the clipboard ones act while the grid has the focus).
void TFormHolydayAllDownloadDlg::BuildActions()
{
    // Only actions given a key get a shortcut; the widget-scoped context needs the action to be
    // added to a widget, which BuildGrid does for the clipboard actions.
    auto act = [this](const char *name, const QString &text, const QKeySequence &key = QKeySequence()) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        return a;
    };
    actSearch = act("actSearch", Text("actSearch"));
    actSave = act("actSave", Text("actSave"));
    actDownload = act("actDownload", Text("actDownload"));
    actClose = act("actClose", Text("actClose"));
    actCancel = act("actCancel", Text("actCancel"));
    // No text: its button shows a symbol instead.
    actReqtParamsChanged = act("actReqtParamsChanged", QString());
    actCopy = act("actCopy", Text("actCopy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    actPaste = act("actPaste", Text("actPaste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    actClear = act("actClear", Text("actClear"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    actPasteChecked = act("actPasteChecked", Text("actPasteChecked"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    actPasteAll = act("actPasteAll", Text("actPasteAll"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));

    connect(actSearch, &QAction::triggered, this, &TFormHolydayAllDownloadDlg::actSearchExecute);
    connect(actSave, &QAction::triggered, this, &TFormHolydayAllDownloadDlg::actSaveExecute);
    connect(actDownload, &QAction::triggered, this, &TFormHolydayAllDownloadDlg::actDownloadExecute);
    connect(actClose, &QAction::triggered, this, &QDialog::close);
    connect(actCancel, &QAction::triggered, this, &TFormHolydayAllDownloadDlg::actCancelExecute);
    // The main window's own request: its confirmation, result box and event row.
    connect(actReqtParamsChanged, &QAction::triggered, this, [this] {
        // When no IHostRequests service is found, triggering the action does nothing.
        if (IHostRequests *host = FindService<IHostRequests>(this))
            host->RequestParamsChanged();
    });
    connect(actCopy, &QAction::triggered, this, &TFormHolydayAllDownloadDlg::actCopyExecute);
    connect(actPaste, &QAction::triggered, this, &TFormHolydayAllDownloadDlg::actPasteExecute);
    connect(actClear, &QAction::triggered, this, &TFormHolydayAllDownloadDlg::actClearExecute);
    connect(actPasteChecked, &QAction::triggered, this, &TFormHolydayAllDownloadDlg::actPasteCheckedExecute);
    connect(actPasteAll, &QAction::triggered, this, &TFormHolydayAllDownloadDlg::actPasteAllExecute);
}

// The grid of every group's holidays, three display lines a group, with its own
// fills, cell frames, tick-all header and context menu; its edits join the close guard.
void TFormHolydayAllDownloadDlg::BuildGrid()
{
    // The grid: positions 0 tick, 1 group number, 2 group name, 3-5 row labels,
    // 6-101 the entries (month, day, plan of 1 .. 32).
    FModel = new TGridModel(this);
    TGridColumns cols;
    cols
        << TGridColumn(QStringLiteral("Chk")).Ed(QStringLiteral("cxEditRepositoryCheckBoxItem")).W(24).InBand(QString())
        << TGridColumn(QStringLiteral("SA_NO"), Text("colSA_NO")).RO().Req().W(60).InBand(Text("colSA_NO"))
        << TGridColumn(QStringLiteral("SA_NAME"), Text("colSA_NAME")).RO().Left().W(120).InBand(Text("colSA_NAME"));
    for (int part = 0; part < 3; ++part)
        cols << TGridColumn(QLatin1String(kPartNames[part])).RO().W(56).InBand(Text("bandPlan"));
    // Entries interleave their parts, so entry k's part p lands at position 6 + 3(k - 1) + p:
    // entry 2's day is at 10, entry 32's plan at 101.
    for (int k = 1; k <= EntryCount; ++k)
        for (int part = 0; part < 3; ++part)
            cols << TGridColumn(CellName(k, part))
                        .Range(0, kPartMax[part])
                        .Fmt(QStringLiteral("#."))
                        .W(30)
                        .InBand(QString::number(k));
    // Each group is a block of three display lines (see HolidayPlan::SlotOfPos).
    for (int pos = 0; pos < cols.size(); ++pos)
        cols[pos].At(LineOfPos(pos), SlotOfPos(pos), pos < 3 ? BlockLines : 1);
    FModel->SetColumns(cols);
    // Only the background role is answered; any other role gets an empty variant and falls back to
    // the model's default.
    FModel->StyleHook = [this](int rec, int col, int role) -> QVariant {
        if (role != Qt::BackgroundRole)
            return {};
        const bool focused = gtvGrid && gtvGrid->FocusedRecord() == rec && gtvGrid->FocusedColumn() == col;
        switch (CellFill(col, focused)) {
        case cfSelection:
        case cfReadOnly:
            // Inside these two cases the style is chosen from the cell's unfocused fill, so focus
            // alone does not switch between the selection and read-only styles; a style without a
            // valid background leaves the default.
            if (const TGridStyle *st
                = GridResources::Style(CellFill(col, false) == cfSelection ? QStringLiteral("stlSelection")
                                                                           : QStringLiteral("stlReadOnly")))
                if (st->Background.isValid())
                    return st->Background;
            return {};
        case cfHighlight:
            return QApplication::palette().color(QPalette::Highlight);
        default:
            return {};
        }
    };
    // Records are keyed by SA_NO, the same key given to each record at load and to the grid
    // controller.
    FModel->SetPrimaryKeys({QStringLiteral("SA_NO")});
    gtvGrid = new TGridView(this);
    gtvGrid->setObjectName(QStringLiteral("gtvGrid"));
    gtvGrid->SetGridModel(FModel);
    gtvGrid->SetEnterMovesToNextCell(true);
    gtvGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gtvGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Each cell gets the frame edges that CellFrameEdges gives for its column, drawn in FrameRgb;
    // save and restore keep the pen from leaking into later painting.
    gtvGrid->CellOverlay = [](QPainter *p, const QRect &r, int, int col, int, int) {
        if (col < 0)
            return;
        const int edges = CellFrameEdges(col);
        p->save();
        p->setPen(QColor(QRgb(FrameRgb)));
        if (edges & feLeft)
            p->drawLine(r.topLeft(), r.bottomLeft());
        if (edges & feTop)
            p->drawLine(r.topLeft(), r.topRight());
        if (edges & feRight)
            p->drawLine(r.topRight(), r.bottomRight());
        if (edges & feBottom)
            p->drawLine(r.bottomLeft(), r.bottomRight());
        p->restore();
    };
    if (TGridHeaderView *h = gtvGrid->Header())
        h->CustomDraw = [this](QPainter *p, const QRect &r, int section) {
            // Only section 0 is drawn here: an 11 by 11 box, with a two-line tick when FTickAllTag
            // is 1.
            if (section != 0)
                return;
            // the tick-all image of the band's tag: an empty or a ticked box
            const QRect box(r.left() + 2, r.top() + 1, 11, 11);
            p->save();
            p->setPen(QColor(QRgb(FrameRgb)));
            p->drawRect(box);
            if (FTickAllTag == 1) {
                p->drawLine(box.left() + 2, box.center().y(), box.center().x() - 1, box.bottom() - 2);
                p->drawLine(box.center().x() - 1, box.bottom() - 2, box.right() - 2, box.top() + 2);
            }
            p->restore();
        };
    FGridController = new TGridController(gtvGrid, {QStringLiteral("SA_NO")}, this);
    FGridController->SetActionSearch(actSearch);
    // Each change of the controller's Edited flag refreshes the actions, which is what enables
    // Save after an edit.
    connect(FGridController, &TGridController::EditedChanged, this, &TFormHolydayAllDownloadDlg::UpdateActions);
    // Closing (the close button, Esc, Close) asks before the grid's edits are dropped.
    FCore = new TWindowCore(this);
    FCore->Session().AddController(QStringLiteral("holidays"), FGridController);
    if (gtvGrid->horizontalHeader())
        connect(gtvGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            if (section == 0)
                ToggleAllTicks();
        });
    // Adding the actions to the grid is what makes their widget-scoped shortcuts act there.
    for (QAction *a : {actCopy, actPaste, actClear, actPasteChecked, actPasteAll})
        gtvGrid->addAction(a);
    gtvGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gtvGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu menu(this);
        menu.addActions({actCopy, actPaste, actClear, actPasteChecked, actPasteAll});
        menu.exec(gtvGrid->viewport()->mapToGlobal(p));
    });
}

// The progress bar with its status text and the buttons, below the grid.
void TFormHolydayAllDownloadDlg::BuildButtons()
{
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    // The status label sits inside the bar through its own layout, so its text overlays the bar,
    // whose own text is turned off; the label stays hidden until a download starts.
    lbStatus = new QLabel(ProgressBar);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setAlignment(Qt::AlignCenter);
    lbStatus->setAttribute(Qt::WA_TranslucentBackground);
    lbStatus->hide();
    auto *barLayout = new QHBoxLayout(ProgressBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(lbStatus);

    auto button = [this](const char *name, QAction *a, const QString &text) {
        return NewActionButton(this, QString::fromLatin1(name), a, text);
    };
    auto *btnReqtParamsChanged = button("btnReqtParamsChanged", actReqtParamsChanged, QStringLiteral("⟳"));
    btnCancel = button("btnCancel", actCancel, Text("actCancel"));
    // Cancel is shown only while a download runs.
    btnCancel->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnReqtParamsChanged);
    buttons->addWidget(ProgressBar, 1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(button("btnSave", actSave, Text("actSave")));
    buttons->addWidget(button("btnSelect", actDownload, Text("actDownload")));
    buttons->addWidget(button("btnClose", actClose, Text("actClose")));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gtvGrid, 1);
    layout->addLayout(buttons);
}

TFormHolydayAllDownloadDlg::~TFormHolydayAllDownloadDlg()
{
    // The global is cleared only when it still points at this instance.
    if (FormHolydayAllDownloadDlg == this)
        FormHolydayAllDownloadDlg = nullptr;
}

TFormHolydayAllDownloadDlg *TFormHolydayAllDownloadDlg::Open(QWidget *owner, int saId)
{
    // A call while the dialog exists only brings it forward; that call's saId is not applied.
    if (FormHolydayAllDownloadDlg) {
        FormHolydayAllDownloadDlg->raise();
        FormHolydayAllDownloadDlg->activateWindow();
        return FormHolydayAllDownloadDlg;
    }
    FormHolydayAllDownloadDlg = new TFormHolydayAllDownloadDlg(owner);
    FormHolydayAllDownloadDlg->SetSaId(saId);
    FormHolydayAllDownloadDlg->show();
    return FormHolydayAllDownloadDlg;
}

void TFormHolydayAllDownloadDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The load and the focus on the requested group happen on the first show only; later shows
    // keep the grid as it is.
    if (FShownOnce)
        return;
    FShownOnce = true;
    actSearchExecute();
    // FSaNoList maps a group number to its record, so the group saId is focused on its first entry
    // cell; a saId of 0 or less, or one not loaded, leaves the default focus.
    if (FSaId > 0 && FSaNoList.contains(FSaId))
        gtvGrid->FocusRecord(FSaNoList.value(FSaId), FirstEntryPos);
}

void TFormHolydayAllDownloadDlg::closeEvent(QCloseEvent *e)
{
    // Closing is refused during a download, and otherwise whenever the window core's guard
    // declines.
    if (FDoing || !FCore->MayClose()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Esc reaches the dialog through reject rather than closeEvent, so the same guard is needed here.
void TFormHolydayAllDownloadDlg::reject()
{
    if (FDoing || !FCore->MayClose())
        return;
    QDialog::reject();
}

void TFormHolydayAllDownloadDlg::UpdateActions()
{
    // Save needs unsaved edits and no running download; Cancel is the only action enabled while a
    // download runs.
    actSave->setEnabled(FGridController->Edited() && !FDoing);
    actDownload->setEnabled(!FDoing);
    actClose->setEnabled(!FDoing);
    actReqtParamsChanged->setEnabled(!FDoing);
    actCancel->setEnabled(FDoing);
}

bool TFormHolydayAllDownloadDlg::Tick(int rec) const
{
    // Column 0 holds the tick as 0 or 1; an empty cell reads as 0, so it counts as unticked.
    return FModel->Value(rec, 0).toInt() != 0;
}

void TFormHolydayAllDownloadDlg::SetTick(int rec, bool tick)
{
    FModel->SetValue(rec, 0, tick ? 1 : 0);
}

QString TFormHolydayAllDownloadDlg::EntryTextForTest(int rec, int k, int part) const
{
    return FModel->Text(rec, CellPos(k, part));
}

QStringList TFormHolydayAllDownloadDlg::RowCells(int rec) const
{
    QStringList cells;
    // The entry cells as displayed text, the form that the clipboard, the save check and the
    // kept-cells restore all use.
    for (int i = FirstEntryPos; i <= LastEntryPos; ++i)
        cells << FModel->Text(rec, i);
    return cells;
}

void TFormHolydayAllDownloadDlg::SetRowCells(int rec, const QStringList &cells)
{
    // value(i) returns an empty string past the end of the list, so a short list empties the
    // remaining entries and an empty list empties every entry.
    for (int i = 0; i < CellCount; ++i) {
        const QString t = cells.value(i);
        FModel->SetValue(rec, FirstEntryPos + i, t.isEmpty() ? QVariant() : QVariant(CellNumber(t)));
    }
}

void TFormHolydayAllDownloadDlg::MarkEdited(int rec)
{
    // Marks the record changed for the save and sets the grid's Edited flag, which enables Save.
    FModel->EditStateChange(rec);
    FGridController->SetEdited(true);
    UpdateActions();
}

void TFormHolydayAllDownloadDlg::actSearchExecute()
{
    FGridController->SetSearched(true);
    FSaNoList.clear();
    QList<TGroupRow> rows;
    QString error;
    // Without DM nothing loads and nothing is shown; a failed load shows its error. Either way the
    // grid is rebuilt from the rows got, possibly none.
    const bool ok = DM && LoadGroups(DM->ReadCon(), &rows, &error);
    if (!ok && !error.isEmpty())
        ShowMsgDlg(this, QApplication::applicationName(), error, siText(QStringLiteral("TDM"), QStringLiteral("IDS_4")),
                   QString(), mkError);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FGridController->BeginLoad();
    for (const TGroupRow &row : rows) {
        QVariantList values;
        // Each record holds tick 0, the group number and name, the three row labels, then the
        // entry cells, where empty text becomes a null value.
        values << 0 << row.SaNo << row.SaName;
        for (const QString &label : RowLabels())
            values << label;
        for (const QString &c : row.Cells)
            values << (c.isEmpty() ? QVariant() : QVariant(c.toInt()));
        const int rec = FModel->AddLoaded(values, TRowKey{row.SaNo});
        FSaNoList.insert(row.SaNo, rec);
    }
    // (what the save checks each entry against)
    ReadEntries(FEntries.get(), rows);
    FGridController->EndLoad();
    QApplication::restoreOverrideCursor();
    UpdateActions();
}

void TFormHolydayAllDownloadDlg::actSaveExecute()
{
    // PostEdit commits a cell still being edited, so its value is in the model before the check.
    gtvGrid->PostEdit();
    // The controller keeps entries 1 to 30 only.
    for (int rec = 0; rec < FModel->RecordCount(); ++rec) {
        const QString st = FModel->State(rec);
        if (st.isEmpty() || st == QLatin1String("N"))
            continue;
        // A positive k stops the save at the first such record, named with its group number, and
        // focuses entry k's month cell.
        const int k = FirstEntryBeyondController(RowCells(rec));
        if (k > 0) {
            ShowMsgDlg(this, QApplication::applicationName(),
                       Text("IDS_BeyondController").arg(FModel->Text(rec, 1)).arg(k), Text("IDS_SaveCheck"), QString(),
                       mkWarning);
            gtvGrid->FocusRecord(rec, CellPos(k, 0));
            return;
        }
    }
    // Ticks are noted by group number, because the reload after the save rebuilds every record
    // with its tick at 0.
    QList<int> ticked;
    for (int rec = 0; rec < FModel->RecordCount(); ++rec)
        if (Tick(rec) && FModel->Text(rec, 1).toInt() != 0)
            ticked << FModel->Text(rec, 1).toInt();
    // Only the entries the operator changed are written, each checked against the
    // entry as read: one another console changed or deleted (or of a group it
    // deleted) is named once; Yes writes this console's, No keeps it in the grid.
    for (int rec = 0; rec < FModel->RecordCount(); ++rec)
        if (RowState::IsChanged(FModel->State(rec)))
            TakeGroupCells(FEntries.get(), FModel->KeyValue(rec).Part(0).toInt(), RowCells(rec));
    // The focused record is remembered by group number for the same reason.
    const int focused = gtvGrid->FocusedRecord();
    const int focusedGroup = focused >= 0 ? FModel->Text(focused, 1).toInt() : 0;
    int written = 0;
    // written counts what WriteEntries wrote, which decides below whether a success message
    // appears at all.
    const TGridsSaveResult r = RunGridsSave(this, {FEntries->Model()}, false,
                                            [&](QSqlDatabase db) { written = WriteEntries(db, *FEntries); });
    if (r.Cancelled)
        return; // every edit stays
    if (!r.Tx.Ok) {
        // Nothing reloads unless the operator asks after an unknown outcome: every edit stays.
        if (DM->ShowSaveFailure(this, r.Tx.Error, r.Tx.DbError, r.Tx.OutcomeUnknown))
            actSearchExecute();
        return;
    }
    DM->SaveSucceeded(this);
    // With entries kept back, the left-out notice appears only if something was written; with none
    // kept back, the plain success box appears only if something was written.
    if (!r.Kept.isEmpty()) {
        if (written > 0) // (the rest was saved only when something was written)
            ShowLeftOutSaved(this);
    } else if (written > 0)
        ShowMsgDlg(this, QApplication::applicationName(), KIT_T(T_SaveSuccessMsg), KIT_T(T_SaveSuccessCaption),
                   QString(), mkInformation);
    // The groups whose entries stay unsaved, as this console has them.
    QMap<int, QStringList> cells;
    // The cells are captured before actSearchExecute replaces them with database values; KeptCells
    // takes the kept groups' cells from this snapshot, and they are put back and marked edited so
    // they can be saved again.
    for (int rec = 0; rec < FModel->RecordCount(); ++rec)
        cells.insert(FModel->Text(rec, 1).toInt(), RowCells(rec));
    actSearchExecute();
    RestoreKept(r);
    const QMap<int, QStringList> kept = KeptCells(*FEntries, cells);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        if (FSaNoList.contains(it.key())) {
            SetRowCells(FSaNoList.value(it.key()), it.value());
            MarkEdited(FSaNoList.value(it.key()));
        }
    if (FSaNoList.contains(focusedGroup))
        gtvGrid->FocusRecord(FSaNoList.value(focusedGroup));
    // The ticks go back under the busy lock, which also restores the focus set just above once the
    // lock ends.
    BusyGrid busy(gtvGrid);
    for (int saNo : ticked)
        if (FSaNoList.contains(saNo))
            SetTick(FSaNoList.value(saNo), true);
    UpdateActions();
}

void TFormHolydayAllDownloadDlg::ToggleAllTicks()
{
    // Tag 1 ticks every record and any other value clears every tick; the header repaint shows the
    // new box at once.
    FTickAllTag = NextTickTag(FTickAllTag);
    if (gtvGrid->Header())
        gtvGrid->Header()->viewport()->update();
    BusyGrid busy(gtvGrid);
    for (int rec = 0; rec < FModel->RecordCount(); ++rec)
        SetTick(rec, FTickAllTag == 1);
}

void TFormHolydayAllDownloadDlg::actCopyExecute()
{
    const int rec = gtvGrid->FocusedRecord();
    if (rec < 0)
        return;
    TGroupRow row;
    row.Tick = Tick(rec);
    row.SaNo = FModel->Text(rec, 1).toInt();
    row.SaName = FModel->Text(rec, 2);
    row.Cells = RowCells(rec);
    // The focused record's tick, number, name and entries go out as one clipboard text made by
    // CopyRowText.
    QGuiApplication::clipboard()->setText(CopyRowText(row));
}

void TFormHolydayAllDownloadDlg::actPasteExecute()
{
    const int rec = gtvGrid->FocusedRecord();
    if (rec < 0)
        return;
    QStringList cells;
    // Clipboard text that PasteRowText does not accept leaves the record untouched.
    if (!PasteRowText(QGuiApplication::clipboard()->text(), &cells))
        return;
    SetRowCells(rec, cells);
    MarkEdited(rec);
}

void TFormHolydayAllDownloadDlg::actClearExecute()
{
    const int rec = gtvGrid->FocusedRecord();
    if (rec < 0)
        return;
    SetRowCells(rec, QStringList());
    MarkEdited(rec);
}

void TFormHolydayAllDownloadDlg::CopyRowValues(int target, int source)
{
    SetRowCells(target, RowCells(source));
    MarkEdited(target);
}

void TFormHolydayAllDownloadDlg::PasteToRows(bool tickedOnly)
{
    // The focused record is the source; it is never overwritten, and after a Yes every other
    // record, or only the ticked ones, receives its entries.
    const int source = gtvGrid->FocusedRecord();
    if (source < 0)
        return;
    const QString text = tickedOnly ? Text("IDS_CopyToChecked") : Text("IDS_CopyToAll");
    if (ShowMsgDlg(this, QApplication::applicationName(), text, Text("IDS_CopyCheck"), QString(), mkQuestion) != mrYes)
        return;
    BusyGrid busy(gtvGrid);
    for (int rec = 0; rec < FModel->RecordCount(); ++rec)
        if (rec != source && (!tickedOnly || Tick(rec)))
            CopyRowValues(rec, source);
    // Edited is set even when no other record was copied to.
    FGridController->SetEdited(true);
    UpdateActions();
}

void TFormHolydayAllDownloadDlg::actDownloadExecute()
{
    // Triggering again while a download runs does nothing.
    if (FDoing)
        return;
    // Nothing is asked before the operator has chosen a group.
    gtvGrid->PostEdit();
    QList<int> groups;
    for (int rec = 0; rec < FModel->RecordCount(); ++rec)
        if (Tick(rec))
            groups << FModel->Text(rec, 1).toInt();
    // With no ticked record, a notice appears and nothing is asked or sent.
    if (groups.isEmpty()) {
        ShowMsgDlg(this, QApplication::applicationName(), Text("IDS_NoGroup"), Text("IDS_SelectCheck"), QString(),
                   mkInformation);
        return;
    }
    if (ShowMsgDlg(this, QApplication::applicationName(), Text("IDS_RunDownload"), Text("IDS_RunCheck"), QString(),
                   mkQuestion)
        != mrYes)
        return;
    // The controllers are the run's targets: a list the database did not give sends
    // nothing, and one box names the database.
    QList<QPair<int, QString>> controllers;
    QSqlError error;
    if (!DM)
        return;
    // Read off the window's thread: a database that does not answer holds no window.
    if (!ReadAside([&](QSqlDatabase db, QSqlError *e) { return LoadControllers(db, groups, &controllers, e); },
                   &error)) {
        ShowLookupFailure(this, error);
        return;
    }
    // An empty controller list ends the run silently.
    if (controllers.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    gtvGrid->setEnabled(false);
    // With 4 controllers the bar runs 0..4, and each callback sets index + 1, so the bar is full
    // after the last controller.
    ProgressBar->setRange(0, int(controllers.size()));
    ProgressBar->setValue(0);
    ProgressBar->show();
    lbStatus->show();
    FCancel = false;
    btnCancel->show();
    FDoing = true;
    UpdateActions();
    // Lets the disabled grid, the bar and the Cancel button paint before RunDownloads starts.
    QCoreApplication::processEvents();
    // A database that does not answer is told in one box once the run has ended,
    // not by each controller's look-up or event row.
    DM->BeginQuietLoss();
    // The run polls FCancel through the first lambda, reset to false above, and reports each
    // controller's status through the second.
    const TRunResult r = RunDownloads(
        controllers, [this] { return FCancel; },
        [this](int index, const QString &status) {
            lbStatus->setText(status);
            ProgressBar->setValue(index + 1);
        });
    // The error gathered while losses were quiet is invalid when the database answered throughout.
    const QSqlError lost = DM->EndQuietLoss();
    FLastRunRequests = r.Requests;
    // The final status from EndText stays in the label after the run.
    lbStatus->setText(EndText(r.Cancelled, r.Failures, r.Total));
    btnCancel->hide();
    FDoing = false;
    gtvGrid->setEnabled(true);
    QApplication::restoreOverrideCursor();
    UpdateActions();
    // Nothing sent to a controller whose type was not read; else what went out
    // whose event row could not be written.
    if (r.LookupError.isValid())
        ShowLookupFailure(this, r.LookupError);
    else if (lost.isValid())
        DM->ShowEventRowKept(this, lost);
}
