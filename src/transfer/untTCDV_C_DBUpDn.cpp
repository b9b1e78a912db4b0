/*
 * Builds the window that moves one controller's data between the centre database and the
 * controller, tab by tab, each tab pairing a centre-side grid ("gtvH…") with a controller-side
 * twin ("gtvL…"). A click on a tab button goes through AddButton's dispatcher to an action
 * registered by SetAction, to ActionHandler or to a direct handler, and the transfer runs through
 * FExecutor, whose doingChanged signal makes DoingUpdate set every button's enabling.
 * Controller-side bytes live in FExecutor.Buffers, FUploaded records which parts were read, and
 * the H* blocks hold the centre side. SetTCDV_ID reads the centre first and clears the controller
 * side after it. The all-buttons walk every visible tab and click its buttons of one tag.
 */
#include "transfer/untTCDV_C_DBUpDn.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "centrelink/untTH_TCDV_C_Log.h"
#include "core/grid/GridRows.h"
#include "core/db/LookupUnit.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/progress/ShadowForm.h"
#include "core/windows/WindowRegistry.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "core/frames/ActionButton.h"
#include "core/progress/AllExecutorPanelUnit.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "transfer/TransferActions.h"
#include "transfer/TransferVerify.h"
#include "transfer/CommonCmdPage.h"
#include "transfer/ExtCmdPage.h"
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "transfer/SystemInfoPage.h"
#include "transfer/UpsPage.h"
#include "transfer/DayPlanSaveDlgForm.h"
#include "transfer/TransferGridLayouts.h"
#include "transfer/TransferGridCells.h"
#include "transfer/TransferGridPaint.h"
#include "transfer/TransferTabKinds.h"
#include "transfer/TransferReaders.h"
#include "transfer/TransferUploadFrames.h"
#include "transfer/UPDNUnit.h"
#include "core/texts/KitTexts.h"

// Set by the constructor. Being a QPointer, it turns null once the window is deleted, which
// happens on close through WA_DeleteOnClose.
QPointer<TfrmTCDV_C_DBUpDn> frmTCDV_C_DBUpDn;

namespace {

// The siLang table that every caption of this window is looked up in, both by Tx and by
// AddButton's caption keys.
const QString kDbUpDnTable = QStringLiteral("TfrmTCDV_C_DBUpDn");

// The column captions of a kit grid, an empty caption shown empty (not as the
// column's name).
void SetKitCaptions(TGridModel *m, const QStringList &captions)
{
    // Bounded by both counts: captions beyond the last column are dropped, and columns beyond the
    // last caption keep what they had. For example, 35 captions on a 34-column grid set columns 0
    // to 33 and ignore the last caption.
    for (int c = 0; c < captions.size() && c < m->ColumnCount(); ++c) {
        m->ColumnRef(c).Name = captions[c];
        m->SetCaption(c, captions[c]);
    }
}

} // namespace

TfrmTCDV_C_DBUpDn::TfrmTCDV_C_DBUpDn(QWidget *AOwner) : QWidget(AOwner, Qt::Window), FExecutor(this)
{
    setObjectName(QStringLiteral("frmTCDV_C_DBUpDn"));
    // The centre-side spill-back block starts as zeros, sized to one TSpillBacks record, before
    // anything is read into it.
    HSpillBacks = QByteArray(int(sizeof(TSpillBacks)), 0);
    setAttribute(Qt::WA_DeleteOnClose);
    frmTCDV_C_DBUpDn = this;
    // An all-run reports to the panel through these two hooks: each part adds its row, and its
    // result marks that row. The null sender is what MarkAllExecutorResult accepts as a mark.
    FExecutor.AddAllRunRow = [this](const QString &caption) { AddAllExecutorContainer(caption); };
    FExecutor.MarkAllRunRow = [this](bool ok) { MarkAllExecutorResult(nullptr, ok); };
    FExecutor.AllDownloadCaption = Tx("btnAllDownload.Caption");
    // Only an owner that implements ILiveState gives a packet time. Without one, PacketTime stays
    // empty and UpdateCurrentTime works from an invalid QDateTime.
    if (auto *live = dynamic_cast<ILiveState *>(AOwner))
        PacketTime = [live]() { return live->LatestPacketDateTime(); };
    BuildUi();
    FitGridTexts();
    // the one running flag: every change of it sets the enabling of every action
    connect(&FExecutor, &TTransferExecutor::doingChanged, this, [this]() { DoingUpdate(); });
    // The actions come after BuildUi, because SetAction copies each button's caption from
    // FButtons. An action installed before its button exists would have no text.
    InstallDownloadActions(*this);
    InstallUploadActions(*this);
    InstallSaveActions(*this);
    InstallVerifyActions(*this);
    InstallEditActions(*this);
    // the compare columns hidden before the VMS grids' widths are taken
    InstallDifferenceMarks();
    // Taken after InstallDifferenceMarks has hidden the compare columns. FitVMSGrids restores
    // these widths when a grid goes back to interactive sizing, and the event filter lets a resize
    // of these grids refit them.
    for (const char *name : {"gtvHVMSMsg", "gtvLVMSMsg", "gtvHVMSSchd", "gtvLVMSSchd"})
        if (QTableView *grid = KitGrid(QString::fromLatin1(name))) {
            QList<int> &widths = FVMSColumnWidths[grid->objectName()];
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                widths << grid->columnWidth(c);
            grid->installEventFilter(this);
        }
    // Only the centre grids' widths are summed. FitVMSGrids makes one stretch-or-not decision per
    // pair and applies it to the controller twin as well.
    const auto summed = [this](const char *name) {
        int width = 0;
        for (int w : FVMSColumnWidths.value(QString::fromLatin1(name)))
            width += w;
        return width;
    };
    FVMSMsgGridColumnWidth = summed("gtvHVMSMsg");
    FVMSSchdGridColumnWidth = summed("gtvHVMSSchd");
    InstallTextDelegates();
    SetTabVisibility();
    // Each one-second tick refreshes the clock label from the latest packet time.
    FTimerCurrTime.setInterval(1000);
    connect(&FTimerCurrTime, &QTimer::timeout, this, [this]() { UpdateCurrentTime(); });
    resize(1000, 700);
}

TfrmTCDV_C_DBUpDn::~TfrmTCDV_C_DBUpDn()
{
    // The timer is stopped before the window goes. Deleting a null Shadow does nothing.
    FTimerCurrTime.stop();
    delete Shadow;
}

QString TfrmTCDV_C_DBUpDn::Tx(const char *key) const { return siText(kDbUpDnTable, QString::fromLatin1(key)); }

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

QPushButton *TfrmTCDV_C_DBUpDn::AddButton(QWidget *row, const QString &name, const QString &captionKey, int tag)
{
    // The caption is a key of the window's table, such as "Download.Caption", and is shared by
    // every tab's button of that kind.
    auto *b = new QPushButton(siText(kDbUpDnTable, captionKey), row);
    b->setObjectName(name);
    // A tag of 0 sets no property. ClickTaggedButtons reads a missing Tag as 0, which matches no
    // all-button tag, so such a button is never clicked by an all-run.
    if (tag)
        b->setProperty("Tag", tag);
    row->layout()->addWidget(b);
    FButtons.insert(name, b);
    FActionButtons << b;
    // The dispatch order matters. An Edit button first uses its registered action, so that
    // action's enabling and run apply, and falls back to actEditExecute. The three
    // actuated-variable buttons and the holiday-to-all button go straight to their handlers. Any
    // other button goes to ActionHandler when one is set, and only otherwise to its registered
    // run.
    connect(b, &QPushButton::clicked, this, [this, b]() {
        if (b->objectName().endsWith(QLatin1String("Edit"))) {
            if (const auto run = FButtonRuns.constFind(b->objectName()); run != FButtonRuns.cend() && run->Action)
                run->Action->trigger();
            else
                actEditExecute(b->objectName());
        }
        else if (b->objectName() == QLatin1String("btnActuateVarDownload"))
            actActuateVarDownloadExecute(b);
        else if (b->objectName() == QLatin1String("btnActuateVarUpload"))
            actActuateVarUploadExecute(b);
        else if (b->objectName() == QLatin1String("btnActuateVarReset"))
            actActuateVarResetExecute();
        else if (b->objectName() == QLatin1String("btnHolidayToAll")) {
            // This refreshes FSA_ID so the dialog opens on the controller's present group. When
            // the read fails, its error has already been shown and no dialog opens.
            if (ReadGroupOfNow())
                TFormHolydayAllDownloadDlg::Open(this, FSA_ID);
        }
        else if (ActionHandler)
            ActionHandler(b, b);
        else if (const auto run = FButtonRuns.constFind(b->objectName()); run != FButtonRuns.cend())
            run->Action->trigger();
    });
    return b;
}

QAction *TfrmTCDV_C_DBUpDn::SetAction(const QString &actionName, const QString &buttonName,
                                      std::function<void(QObject *sender)> run)
{
    // There is one entry per button name. A second SetAction for the same button deletes the
    // earlier action, so a button never drives two actions.
    TButtonRun &entry = FButtonRuns[buttonName];
    delete entry.Action;
    auto *action = new QAction(this);
    action->setObjectName(actionName);
    if (QPushButton *button = FButtons.value(buttonName))
        action->setText(button->text());
    entry.Action = action;
    entry.Run = std::move(run);
    // The run is looked up by button name when the action fires, and the action is passed as the
    // sender. A button whose entry has no run does nothing.
    connect(action, &QAction::triggered, this, [this, buttonName, action]() {
        const auto it = FButtonRuns.constFind(buttonName);
        if (it != FButtonRuns.cend() && it->Run)
            it->Run(action);
    });
    // This uses the same rule DoingUpdate applies later, so an action created during a run starts
    // out disabled like every other one.
    action->setEnabled(::DoingUpdate(FExecutor.FDoing, FTCDV_ID));
    return action;
}

QAction *TfrmTCDV_C_DBUpDn::Action(const QString &actionName) const
{
    // Only actions parented directly to the window are found, so actions created inside child
    // pages are not reachable by this name lookup.
    return findChild<QAction *>(actionName, Qt::FindDirectChildrenOnly);
}

// Used by the all-run walk instead of a click. ActionHandler gets a null second argument here,
// where a click passes the button, and a registered run gets a null sender where a trigger passes
// its action. It returns false when the button has no run, and the walk ignores that.
bool TfrmTCDV_C_DBUpDn::RunButton(QPushButton *button)
{
    if (ActionHandler) {
        ActionHandler(button, nullptr);
        return true;
    }
    const auto run = FButtonRuns.constFind(button->objectName());
    if (run == FButtonRuns.cend() || !run->Run)
        return false;
    run->Run(nullptr);
    return true;
}

// Builds the standard row btn<prefix>Download, Upload, Save and Compare, tagged 1 to 4 like the
// all-buttons, so an all-run of tag n finds this tab's button of that kind. For example, the
// prefix "DayPlan" gives btnDayPlanDownload with tag 1. An Edit button, when present, is untagged
// and never walked.
QWidget *TfrmTCDV_C_DBUpDn::ButtonRow(QWidget *parent, const QString &prefix, bool withEdit)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    AddButton(row, QStringLiteral("btn%1Download").arg(prefix), QStringLiteral("Download.Caption"), 1);
    AddButton(row, QStringLiteral("btn%1Upload").arg(prefix), QStringLiteral("Upload.Caption"), 2);
    AddButton(row, QStringLiteral("btn%1Save").arg(prefix), QStringLiteral("Save.Caption"), 3);
    AddButton(row, QStringLiteral("btn%1Compare").arg(prefix), QStringLiteral("Compare.Caption"), 4);
    if (withEdit)
        AddButton(row, QStringLiteral("btn%1Edit").arg(prefix), QStringLiteral("Edit.Caption"), 0);
    layout->addStretch(1);
    parent->layout()->addWidget(row);
    return row;
}

// A cleared Tag reads as 0 in ClickTaggedButtons, which takes these buttons out of every all-run
// while they stay clickable.
void TfrmTCDV_C_DBUpDn::UntagButtons(const QStringList &names)
{
    for (const QString &name : names)
        if (QPushButton *b = FButtons.value(name))
            b->setProperty("Tag", QVariant());
}

// Columns are named and captioned "1" to n and are 44 pixels wide. Read-only is set both per
// column and on the model, and is lifted only for editable grids, which also open their editor on
// any trigger.
TGridView *TfrmTCDV_C_DBUpDn::AddKitGrid(const QString &name, int columns, QWidget *parent, bool editable)
{
    TGridColumns cols;
    for (int c = 0; c < columns; ++c)
        cols << TGridColumn(QString::number(c + 1), QString::number(c + 1)).RO(!editable).W(44);
    auto *model = new TGridModel(parent);
    model->SetColumns(cols, false);
    model->SetReadOnly(!editable);
    auto *grid = new TGridView(parent);
    grid->setObjectName(name);
    grid->SetGridModel(model);
    grid->verticalHeader()->setDefaultSectionSize(18);
    // Row r of a compared pair is the same entry on both sides: a click on a
    // caption never reorders one of them.
    grid->setSortingEnabled(false);
    if (editable)
        grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    FKitGrids.insert(name, grid);
    return grid;
}

// Each page is named after its tab so it can be found by name. A tab kind without a Build hook
// gives an empty page, and the stretch keeps built content at the top.
QWidget *TfrmTCDV_C_DBUpDn::BuildTab(TTransferTab tab)
{
    auto *page = new QWidget;
    page->setObjectName(TransferTabName(tab));
    auto *layout = new QVBoxLayout(page);
    if (const auto build = TransferTabKind(tab).Build)
        build(*this, page, layout);
    layout->addStretch(1);
    return page;
}

// Builds the controller chooser row, the all-buttons, the log toggle, the parameters-changed
// request, close and the tab control. It ends by showing day plan 1.
void TfrmTCDV_C_DBUpDn::BuildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    edtTCDV = new QLineEdit(this);
    edtTCDV->setObjectName(QStringLiteral("edtTCDV"));
    edtTCDV->setFixedWidth(80);
    lblTCDV_NAME = new QLabel(this);
    lblTCDV_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblTCDV_NAME->setObjectName(QStringLiteral("lblTCDV_NAME"));
    top->addWidget(edtTCDV);
    top->addWidget(lblTCDV_NAME, 1);
    // Typing only previews the name. The controller is chosen on Enter, and only when no run is
    // going.
    connect(edtTCDV, &QLineEdit::textEdited, this, [this](const QString &t) { lblTCDV_NAME->setText(GetLcName(t.toInt())); });
    edtTCDV->installEventFilter(this);
    InstallDigitsOnly(edtTCDV);
    connect(edtTCDV, &QLineEdit::returnPressed, this, [this]() {
        if (!Busy())
            SetTCDV_ID(edtTCDV->text().toInt());
    });
    btnTCDVPick = new QToolButton(this);
    btnTCDVPick->setObjectName(QStringLiteral("btnTCDVPick"));
    btnTCDVPick->setText(QStringLiteral("..."));
    // Inserted at index 1 of the top row, so the picker sits between the number box and the name
    // label.
    top->insertWidget(1, btnTCDVPick);
    connect(btnTCDVPick, &QToolButton::clicked, this, &TfrmTCDV_C_DBUpDn::PickTCDV);
    // Ctrl+Enter presses the picker button (it sees the key before the box's Enter).
    InstallPickerShortcut(edtTCDV, [this] { btnTCDVPick->click(); });
    auto *allRow = new QWidget(this);
    allRow->setLayout(new QHBoxLayout);
    allRow->layout()->setContentsMargins(0, 0, 0, 0);
    struct
    {
        const char *name;
        int tag;
    } const alls[] = {{"btnAllDownload", 1}, {"btnAllUpload", 2}, {"btnAllSave", 3}, {"btnAllCompare", 4}};
    for (const auto &a : alls) {
        auto *b = new QPushButton(Tx((QByteArray(a.name) + ".Caption").constData()), allRow);
        b->setObjectName(QString::fromLatin1(a.name));
        b->setProperty("AllTag", a.tag);
        allRow->layout()->addWidget(b);
        FButtons.insert(b->objectName(), b);
        FActionButtons << b;
        const int tag = a.tag;
        connect(b, &QPushButton::clicked, this, [this, tag]() {
            if (tag == 2)
                actAllUploadExecute();
            else
                actAllExecutorExecute(tag);
        });
    }
    top->addWidget(allRow);
    cbxShowLog = new QCheckBox(Tx("cbxShowLog.Caption"), this);
    cbxShowLog->setObjectName(QStringLiteral("cbxShowLog"));
    // The log toggle appears only in admin mode, and only when the data module exists.
    cbxShowLog->setVisible(DM && DM->G_ADMIN_MODE);
    connect(cbxShowLog, &QCheckBox::clicked, this, [](bool checked) {
        if (frmTH_TCDV_C_Log)
            frmTH_TCDV_C_Log->setVisible(checked);
    });
    top->addWidget(cbxShowLog);
    // The main window's parameters-changed request: its confirmation, exchange,
    // result box and event row.
    actReqtParamsChanged = new QAction(Tx("actReqtParamsChanged.Caption"), this);
    actReqtParamsChanged->setObjectName(QStringLiteral("actReqtParamsChanged"));
    connect(actReqtParamsChanged, &QAction::triggered, this, [this]() {
        if (Busy())
            return;
        if (IHostRequests *host = FindService<IHostRequests>(this))
            host->RequestParamsChanged();
    });
    // Entered into FButtons under its object name, where DoingUpdate looks it up to enable it with
    // close.
    QPushButton *params = NewActionButton(this, actReqtParamsChanged);
    FButtons.insert(params->objectName(), params);
    top->addWidget(params);
    auto *close = new QPushButton(Tx("btnClose.Caption"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    FButtons.insert(close->objectName(), close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    top->addWidget(close);
    layout->addLayout(top);
    pgcUpDn = new QTabWidget(this);
    pgcUpDn->setObjectName(QStringLiteral("pgcUpDn"));
    // Every tab reads its whole caption, none cut at the bar's edge or scrolled away:
    // the window is as wide as its tabs need (the English captions are the longer).
    pgcUpDn->tabBar()->setElideMode(Qt::ElideNone);
    pgcUpDn->tabBar()->setUsesScrollButtons(false);
    // The tab index must equal its TTransferTab value, because the currentChanged handler and
    // actAllRun turn the index back into a tab. Tabs are therefore added in enum order, and a tab
    // that does not apply is hidden, not removed.
    for (int t = 0; t < ttTabCount; ++t) {
        QWidget *page = BuildTab(TTransferTab(t));
        FTabs.insert(t, page);
        pgcUpDn->addTab(page, siText(kDbUpDnTable, TransferTabName(TTransferTab(t)) + QStringLiteral(".Caption")));
    }
    layout->addWidget(pgcUpDn, 1);
    // The two grids of a pair keep the same focused cell (the controller conflict
    // grid follows its centre twin, never the other way).
    for (TGridView *g : std::as_const(FKitGrids)) {
        // Grids without a paired suffix are skipped. The controller conflict grid is skipped too,
        // so it never moves its centre twin.
        const QString suffix = PairedGridSuffix(g->objectName());
        if (suffix.isEmpty() || g->objectName() == QLatin1String("gtvLConflictMap"))
            continue;
        connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, g, suffix](const QModelIndex &current) {
                    // The fourth character of a kit grid name is its side letter, so gtvHRingA
                    // finds gtvLRingA and the reverse.
                    TGridView *twin = KitGrid((g->objectName().at(3) == QLatin1Char('H') ? QStringLiteral("gtvL")
                                                                                          : QStringLiteral("gtvH"))
                                              + suffix);
                    // An invalid index gives -1, which clears the ring highlight on both grids.
                    const int col = current.isValid() ? current.column() : -1;
                    if (suffix.startsWith(QLatin1String("Ring")))
                        for (TGridView *ring : {g, twin})
                            if (ring && ring->property(TRingColumnDelegate::HighlightProperty).toInt() != col) {
                                // the focused column of both ring grids of the pair
                                ring->setProperty(TRingColumnDelegate::HighlightProperty, col);
                                ring->viewport()->update();
                            }
                    if (!twin || !current.isValid())
                        return;
                    const QModelIndex at = twin->model()->index(current.row(), current.column());
                    if (twin->currentIndex() == at)
                        return;
                    // The blocker keeps the twin's own currentChanged handler from firing back at
                    // this grid, which would bounce the focus between the two. The ring highlight
                    // of both grids has already been set above.
                    const QSignalBlocker block(twin->selectionModel());
                    twin->setCurrentIndex(at);
                });
    }
    // The ring grids show the focused column; their kit header carries the LSU bands
    // over the lamp-code columns.
    for (const char *ring : {"gtvHRingA", "gtvLRingA", "gtvHRingB", "gtvLRingB"})
        if (TGridView *g = KitGrid(QString::fromLatin1(ring))) {
            // -1 means no column is highlighted until a cell is focused.
            g->setProperty(TRingColumnDelegate::HighlightProperty, -1);
            g->setItemDelegate(new TRingColumnDelegate(g));
        }
    connect(pgcUpDn, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0)
            ShowTab(TTransferTab(index));
    });
    // The Tag guard of spnSA_TODNOChange holds no value yet, so this call runs fully: plan 1 is
    // ticked, both day-plan sides are drawn and the verify marks are painted.
    spnSA_TODNOChange(1);
}

void TfrmTCDV_C_DBUpDn::InstallTextDelegates()
{
    // each cell keeps its value and shows what its editor shows an operator
    const auto install = [this](const char *name, QList<int> columns, std::function<QString(int, int)> editor) {
        const QString grid = QString::fromLatin1(name);
        if (TGridView *v = KitGrid(grid)) {
            auto *delegate = new TTransferTextDelegate(std::move(editor), v);
            for (int c : columns)
                v->SetColumnDelegate(c, delegate);
        }
    };
    // The type is read when a cell is drawn, not captured now, so a later change of controller
    // type shows at once.
    const auto startup = [this](int row, int) { return StartupEditor(FLCType, row); };
    const auto detector = [this](int, int) {
        return FLCType == lct2004 ? QStringLiteral("eriImageComboBoxItemType2004")
                                  : QStringLiteral("eriImageComboBoxItemType2010");
    };
    const auto outputMap = [](int row, int) { return InOutPedEditor(row); };
    QList<int> directions, timers;
    // The ten direction columns are 2 to 11. The sixteen timer columns are 2 to 17.
    for (int d = 0; d < 10; ++d)
        directions << d + 2;
    for (int d = 0; d < 16; ++d)
        timers << d + 2;
    for (const char side : {'H', 'L'}) {
        const QByteArray h = QByteArray(1, side);
        install(("gtv" + h + "Startup").constData(), {2}, startup);
        install(("gtv" + h + "DtrConfig").constData(), {1}, detector);
        install(("gtv" + h + "InOutPed").constData(), directions, outputMap);
    }
    install("gtvCarTimerStatus", timers, [](int row, int) { return CarTimerStatusEditor(row); });
}

void TfrmTCDV_C_DBUpDn::InstallDifferenceMarks()
{
    // Where each compared pair shows a differing row: its label cells, or its row
    // indicators. The compare column itself is never shown.
    static const struct
    {
        const char *Pair;
        QList<int> Labels; // empty: the row indicators carry the mark
    } marks[] = {{"Startup", {0, 1}},  {"RingA", {0}},       {"RingB", {0}},        {"DtrConfig", {0}},
                 {"TFDTEx", {}},       {"DayPlan", {}},      {"ReservePlan", {}},   {"InOutPed", {0}},
                 {"LSUType", {0, 1}},  {"ConflictMap", {0, 1, 2}}, {"VMSMsg", {}}, {"VMSSchd", {}}};
    // Only the pairs listed in both the verify specs and marks get a mark. Any other pair keeps
    // its compare column visible and unmarked.
    for (const TVerifySpec &spec : VerifyKinds())
        for (const TVerifyGrid &pair : spec.Grids)
            for (const auto &m : marks) {
                if (pair.Pair != QLatin1String(m.Pair))
                    continue;
                for (const char side : {'H', 'L'}) {
                    const QString name = QStringLiteral("gtv%1").arg(QLatin1Char(side)) + pair.Pair;
                    TGridView *g = KitGrid(name);
                    if (!g)
                        continue;
                    // the kit view keeps the column hidden through every refill
                    TGridColumns cols = g->GridModel()->Columns();
                    // A compare column beyond the grid's columns leaves that grid untouched.
                    if (pair.CompareColumn >= cols.size())
                        continue;
                    // The column spec is marked hidden so that later SetColumns refills keep it
                    // hidden. setColumnHidden hides it in the view now.
                    cols[pair.CompareColumn].Hidden();
                    g->GridModel()->SetColumns(cols, false);
                    g->setColumnHidden(pair.CompareColumn, true);
                    if (m.Labels.isEmpty()) {
                        // The new header would otherwise fall back to its own default row height
                        // and lose the 18 pixels set by AddKitGrid.
                        auto *header = new TDifferenceRowHeader(g, pair.CompareColumn);
                        header->setDefaultSectionSize(g->verticalHeader()->defaultSectionSize());
                        g->setVerticalHeader(header);
                    } else {
                        auto *label = new TDifferenceLabelDelegate(pair.CompareColumn, g);
                        for (int c : m.Labels)
                            g->SetColumnDelegate(c, label);
                    }
                }
            }
    // The holiday columns carry the mark when their caption flags them; the
    // countdown-timer cells when their entry of ChkCarTimer is 1. Their texts keep
    // their own colour.
    for (const char side : {'H', 'L'}) {
        if (TGridView *g = KitGrid(QStringLiteral("gtv%1HolyDayPlan").arg(QLatin1Char(side)))) {
            auto *holiday = new TDifferenceCellDelegate(
                [g](const QModelIndex &index) { return index.column() >= 1 && VerifyHolidayMarked(g, index.column()); },
                g);
            for (int c = 1; c < g->GridModel()->ColumnCount(); ++c)
                g->SetColumnDelegate(c, holiday);
        }
        if (TGridView *g = KitGrid(QStringLiteral("gtv%1CarTimer").arg(QLatin1Char(side)))) {
            auto *timer = new TDifferenceCellDelegate(
                [this](const QModelIndex &index) {
                    // The flags run sixteen per row from column 2, so row 1, column 5 reads entry
                    // 1 × 16 + 3 = 19. An index past the end reads 0, which shows no mark.
                    return index.column() >= 2 && ChkCarTimer.value(index.row() * 16 + index.column() - 2) == 1;
                },
                g);
            for (int c = 2; c < g->GridModel()->ColumnCount(); ++c)
                g->SetColumnDelegate(c, timer);
        }
    }
}

void TfrmTCDV_C_DBUpDn::SetTabVisibility()
{
    // Visibility follows the controller type. The common command catalogue is loaded only once a
    // controller is chosen.
    for (int t = 0; t < ttTabCount; ++t)
        pgcUpDn->setTabVisible(t, TransferTabVisible(TTransferTab(t), FLCType));
    if (FCommonCmdPage && FTCDV_ID > 0)
        FCommonCmdPage->LoadCatalogue();
}

void TfrmTCDV_C_DBUpDn::DoingUpdate()
{
    // A single rule, applied to the busy flag and the chosen controller, decides the enabling of
    // every action button and action.
    const bool busy = Busy();
    const bool enabled = ::DoingUpdate(busy, FTCDV_ID);
    for (QPushButton *b : FActionButtons)
        b->setEnabled(enabled);
    for (const TButtonRun &run : std::as_const(FButtonRuns))
        if (run.Action)
            run.Action->setEnabled(enabled);
    // close and the parameters-changed request wait only for a run
    if (QPushButton *close = FButtons.value(QStringLiteral("btnClose")))
        close->setEnabled(!busy);
    actReqtParamsChanged->setEnabled(!busy);
    FButtons.value(QStringLiteral("btnReqtParamsChanged"))->setEnabled(!busy);
    // the controller is not chosen again during a run
    edtTCDV->setEnabled(!busy);
    btnTCDVPick->setEnabled(!busy);
    // The system information page keeps its own buttons, so it is told to update them too.
    if (auto *system = findChild<TSystemInfoPage *>()) {
        system->DoingUpdate();
        system->DoingDumpUpdate();
    }
}

void TfrmTCDV_C_DBUpDn::SetDoing(bool doing) { FExecutor.SetDoing(doing); }

void TfrmTCDV_C_DBUpDn::PickTCDV()
{
    if (Busy())
        return;
    // A pick that returns 0, such as a cancelled one, leaves the choice as it was.
    if (const int lc = TfrmTCDV_S::PickSignalIntersection(this, FTCDV_ID))
        SetTCDV_ID(lc);
}

// ---------------------------------------------------------------------------
// Controller choice
// ---------------------------------------------------------------------------

void TfrmTCDV_C_DBUpDn::SetTCDV_ID(int Value)
{
    // A choice whose controller could not be read changes nothing: the window
    // keeps the controller (and the centre side) it showed.
    int saNo = 0;
    // The type stays lctNone for no controller, or when the group read has left error text.
    TLcTypeEx type = lctNone;
    // When the data module is missing or disconnected, ReadCentre returns true without calling
    // this reader. The choice then goes ahead with group 0 and no type.
    if (!ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
            saNo = ReadLcSaNo(db, Value, e);
            if (Value > 0 && e->Text.isEmpty())
                type = ReadLcTypeEx(db, Value, e);
        }))
        return;
    FTCDV_ID = Value;
    FSA_ID = saNo;
    FLCType = type;
    // The executor builds its frames for this type, so it must be told before any run.
    FExecutor.FLCType = FLCType;
    // The tab shown before the choice: hiding it must not pick another one.
    const int current = pgcUpDn->currentIndex();
    {
        // Without the blocker, hiding the current tab would switch tabs and run ShowTab for a tab
        // the choice did not ask for.
        const QSignalBlocker block(pgcUpDn);
        SetTabVisibility();
        if (current >= 0 && pgcUpDn->isTabVisible(current))
            pgcUpDn->setCurrentIndex(current);
    }
    edtTCDV->setText(QString::number(Value));
    lblTCDV_NAME->setText(Value > 0 ? GetLcName(Value) : QString());
    // No wait cursor is pushed during an all-run, so the push and the restore below always stay
    // paired.
    if (!FAllExecutorVisible)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // Three cases. If the previous tab is still shown, it is redrawn. If tab 0 is already current,
    // setCurrentIndex(0) would emit nothing, so the start-up tab is drawn directly. Otherwise
    // switching to 0 emits currentChanged, which draws it.
    if (current >= 0 && pgcUpDn->isTabVisible(current))
        ShowTab(TTransferTab(current));
    else if (pgcUpDn->currentIndex() == 0)
        ShowTab(ttStartUpCode);
    else
        pgcUpDn->setCurrentIndex(0);
    // The controller side is cleared after the centre side is drawn, so no tab of the new
    // controller shows bytes read from the old one.
    ClearControllerSide();
    if (!FAllExecutorVisible)
        QApplication::restoreOverrideCursor();
    DoingUpdate();
}

void TfrmTCDV_C_DBUpDn::ClearControllerSide()
{
    // Nothing of the previous controller stays: every controller-side block,
    // banks, history, network, devices and the extended records included.
    FExecutor.Buffers.Clear();
    FUploaded.Clear();
    // These are the tabs whose controller side is drawn by DisplayLSide. Each one is redrawn from
    // the now-cleared buffers, and its earlier comparisons are dropped.
    for (int t : {ttStartUpCode, ttSignalMap, ttFlashMap, ttDtrConfig, ttDayPlan, ttWeekHolyDayPlan, ttFnTable,
                  ttInOutPed, ttConflictMap, ttVMSMsg, ttCarTimer, ttActuateVar})
        DisplayLSide(TTransferTab(t));
    FitGridTexts();
    FLabels.value(QStringLiteral("lblLDateTime"))->clear();
    if (auto *system = findChild<TSystemInfoPage *>())
        system->ClearControllerSide();
    if (auto *ups = findChild<TUpsPage *>())
        ups->ClearControllerSide();
    if (auto *extCmd = findChild<TExtCmdPage *>())
        extCmd->ClearControllerSide();
    ChkCarTimer.fill(0);
}

// ---------------------------------------------------------------------------
// Centre side
// ---------------------------------------------------------------------------

bool TfrmTCDV_C_DBUpDn::ReadCentre(const std::function<void(const QSqlDatabase &, TReaderError *)> &read)
{
    // No connection and no lost connection means there is nothing to read. The reader is not
    // called, and the caller carries on as if the read had worked.
    if (!DM || (!DM->Connected() && !DM->ConnectionLost()))
        return true;
    QSqlError error;
    const bool ok = DM->RunRead(
        [&](QSqlDatabase db, QSqlError *e) {
            TReaderError r;
            read(db, &r);
            if (r.Text.isEmpty())
                return true;
            *e = r.Error.isValid() ? r.Error : QSqlError(QString(), r.Text, QSqlError::StatementError);
            return false;
        },
        &error);
    // A failed read is reported here. Callers only see the false.
    if (!ok)
        DM->ShowOperationError(this, error, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    return ok;
}

bool TfrmTCDV_C_DBUpDn::ReadGroupOfNow()
{
    // With no controller chosen there is no group to read. FSA_ID is kept and the caller goes on.
    if (FTCDV_ID <= 0)
        return true;
    const int lc = FTCDV_ID;
    // Starts from the known group, and is taken only when the read succeeds, so a failed read
    // leaves FSA_ID unchanged.
    int group = FSA_ID;
    if (!ReadCentre([&](const QSqlDatabase &db, TReaderError *e) { group = ReadLcSaNo(db, lc, e); }))
        return false;
    FSA_ID = group;
    return true;
}

void TfrmTCDV_C_DBUpDn::ShowTab(TTransferTab tab)
{
    // A ShowCentre hook that returns false stops here, before the verify marks and the text
    // fitting.
    if (const auto show = TransferTabKind(tab).ShowCentre; show && !show(*this))
        return;
    RepaintVerifyMarks(*this, tab);
    FitGridTexts();
}

// The labels and values of every grid read whole in either language: columns and
// rows grow to their texts.
void TfrmTCDV_C_DBUpDn::FitGridTexts()
{
    for (TGridView *grid : std::as_const(FKitGrids))
        FitCellsToTexts(grid);
}

// For example, day plan 3 of size S is checked at bytes 2S to 3S. A range outside the block counts
// as not read, and so does an all-zero one.
bool TfrmTCDV_C_DBUpDn::ControllerPartFiled(const QByteArray &block, int at, int size)
{
    // The buffers are zeroed when the controller is chosen and before each run of
    // a part: bytes there came from the controller (a failed run's accepted frames).
    return at >= 0 && at + size <= block.size() && !AllZeroBytes(block.constData() + at, size);
}

void TfrmTCDV_C_DBUpDn::DisplayStartup(TGridModel *grid, const QByteArray &block)
{
    // the rows of the type (a type without them keeps the rows shown), each with its
    // group and item; a block of values fills the value column and 0 into the compare
    // column, an empty one leaves both blank
    const int count = StartupRowCount(FLCType);
    const QList<TStartupRow> labels = StartupRowLabels(FLCType, TsiLangDispatcher::instance()->ActiveLanguage());
    QList<QVariantList> rows(count >= 0 ? count : grid->RecordCount());
    for (int r = 0; r < rows.size(); ++r)
        rows[r] = r < labels.size() ? QVariantList{labels[r].Group, labels[r].Item, QVariant(), QVariant()}
                                    : QVariantList{grid->Value(r, 0), grid->Value(r, 1), QVariant(), QVariant()};
    // An all-zero block is treated like an empty one: no values and no compare mark.
    if (!block.isEmpty() && !AllZeroBytes(block.constData(), int(block.size()))) {
        const QList<int> values = StartupRowValues(FLCType, block);
        for (int r = 0; r < values.size() && r < rows.size(); ++r) {
            rows[r][2] = values[r];
            // The 0 in the compare column marks the row as holding a value for CellDiffers.
            rows[r][3] = 0;
        }
    }
    FillRows(grid, rows);
}

void TfrmTCDV_C_DBUpDn::FillGennTypeItems()
{
    // The items are rebuilt only when the present count does not fit the type, which keeps the
    // chosen plan class across redraws of the same type.
    if (!GennTypeItemsNeedRebuild(cbxGennType->count(), FLCType))
        return;
    cbxGennType->clear();
    cbxGennType->addItems(GennTypeItems(FLCType));
    cbxGennType->setCurrentIndex(0);
}

void TfrmTCDV_C_DBUpDn::DisplayRings(bool controller)
{
    // The plan class is the combo index plus 1, and an empty combo (index -1) counts as class 1.
    const int map = qMax(0, cbxGennType->currentIndex()) + 1;
    const QByteArray &block = controller ? (FLCType == lct2004 ? FExecutor.Buffers.LSignalMap_2004
                                                               : FExecutor.Buffers.LSignalMap_2010)
                                         : HSignalMap;
    // The controller side of a plan class shows what was read of it: blank when
    // nothing was.
    const bool read = !controller || FUploaded.HasSignalMap(map)
        || ControllerPartFiled(block, (map - 1) * SignalMapImageSize, SignalMapImageSize);
    for (int ring = 1; ring <= 2; ++ring) {
        TGridModel *g = KitGrid(QStringLiteral("gtv%1Ring%2").arg(controller ? 'L' : 'H').arg(ring == 1 ? 'A' : 'B'))
                            ->GridModel();
        if (!read) {
            // An unread class shows 32 empty rows, which also drops the colours of what was shown
            // before.
            FillRows(g, QList<QVariantList>(32));
            continue;
        }
        QList<QStringList> steps;
        QList<QVariantList> rows;
        for (int s = 1; s <= 32; ++s) {
            steps << SignalMapStepCells(block, map, ring, s);
            QVariantList row(steps.last().cbegin(), steps.last().cend());
            // The step cells are padded to 20 columns, so the appended 0 always lands in column
            // 20, the compare column.
            row.resize(20);
            rows << (row << 0); // the compare column
        }
        // the refill drops the colours of the steps shown before
        FillRows(g, rows);
        const auto paint = [g](int row, int col, int role, const QColor &colour) {
            g->setData(g->index(row, col), QBrush(colour), role);
        };
        for (int r = 0; r < steps.size(); ++r) {
            const QStringList &cells = steps[r];
            for (int c = 1; c <= 16 && c < cells.size(); ++c) {
                // Code 0 greys its text; the lamp colours fill the cell.
                const TRingCellPaint lamp = RingCellPaint(cells[c].toInt(nullptr, 16), FLCType);
                if (lamp == rcpGrey)
                    paint(r, c, Qt::ForegroundRole, RingCellColour(lamp));
                else if (lamp != rcpDefault)
                    paint(r, c, Qt::BackgroundRole, RingCellColour(lamp));
            }
            // Column 19 set to "1" flags the step: the label column and columns 17 to 19 get the
            // row colour.
            if (cells.value(19) == QLatin1String("1"))
                for (int c : {0, 17, 18, 19})
                    paint(r, c, Qt::BackgroundRole, QColor(0xDC, 0x7C, 0x7C));
        }
    }
}

void TfrmTCDV_C_DBUpDn::DisplayFlashMap(bool controller)
{
    const char side = controller ? 'L' : 'H';
    const QByteArray block = controller ? (FLCType == lct2004 ? FExecutor.Buffers.LFlashMap_2004
                                                              : FExecutor.Buffers.LFlashMap_2010)
                                        : HFlashMap;
    // Only the LSUs of this type are shown. For example, with a count of 12, labels 13 to 16 are
    // hidden and not filled.
    const int count = FlashMapLsuCount(FLCType);
    // the controller side stays blank until the flash map was read
    const bool read = !controller || FUploaded.Has(QStringLiteral("FlashMap"));
    for (int n = 1; n <= 16; ++n) {
        QLabel *veh = FLabels.value(QStringLiteral("lbl%1VEH%2").arg(QLatin1Char(side)).arg(n));
        QLabel *ped = FLabels.value(QStringLiteral("lbl%1PED%2").arg(QLatin1Char(side)).arg(n));
        const bool shown = n <= count;
        veh->setVisible(shown);
        ped->setVisible(shown);
        if (!shown)
            continue;
        for (const auto &[label, value] : {std::pair{veh, FlashVehicleLabel(block, FLCType, n)},
                                           std::pair{ped, FlashPedestrianLabel(block, FLCType, n)}}) {
            label->setText(read ? value.Text : QString());
            // An unread map clears the compare key as well as the text, so a comparison finds
            // nothing to match.
            label->setProperty(FlashCompareProperty, read ? QVariant(FlashCompareKey(value)) : QVariant());
            QPalette p = label->palette();
            // An unread label takes the window's background instead of keeping the lamp colour
            // from an earlier read.
            p.setColor(QPalette::Window, read ? value.Colour : palette().color(QPalette::Window));
            label->setPalette(p);
        }
    }
    FLabels.value(QStringLiteral("lbl%1FL").arg(QLatin1Char(side)))
        ->setText(read ? QString::number(FlashTime(block, FLCType)) : QString());
    QLabel *vl = FLabels.value(QStringLiteral("lbl%1VL").arg(QLatin1Char(side)));
    vl->setVisible(FLCType == lct2004);
    // Only the 2004 type shows lane control. Byte 12 equal to 1 shows IDS_116, and any other byte,
    // or a block too short, shows IDS_117.
    vl->setText(!read                                                              ? QString()
                    : FLCType == lct2004 && block.size() > 12 && block.at(12) == 1 ? Tx("IDS_116")
                                                                                   : Tx("IDS_117"));
    // every byte but 1 reads "no": the byte itself is compared
    vl->setProperty(FlashCompareProperty, read ? QVariant(FlashLaneControlKey(block, FLCType)) : QVariant());
}

void TfrmTCDV_C_DBUpDn::DisplayDayPlan(bool controller)
{
    const int plan = spnSA_TODNO->value();
    const QByteArray &block = controller ? FExecutor.Buffers.LDayPlan : HDayPlan;
    // The title is printf-formatted with the plan number, so the IDS_919 and IDS_920 texts carry
    // the number's place holder.
    if (auto *box = findChild<QGroupBox *>(controller ? QStringLiteral("gbxLDayPlan") : QStringLiteral("gbxHDayPlan")))
        box->setTitle(QString::asprintf(Tx(controller ? "IDS_920" : "IDS_919").toUtf8().constData(), plan));
    // sixteen rows, blank while the block is not there; the controller side of a
    // plan shows what was read of it (its header 0 and zero slots included), blank
    // when nothing was
    const bool read = !controller || FUploaded.HasDayPlan(plan)
        || ControllerPartFiled(block, (plan - 1) * DayPlanPlanSize, DayPlanPlanSize);
    QList<QVariantList> rows(16);
    // Rows are filled only from a block of full day-plan size. A short block leaves the sixteen
    // rows blank even when read.
    if (read && block.size() >= DayPlanSize) {
        const QList<QVariantList> entries = DayPlanRows(block, plan);
        for (int r = 0; r < rows.size() && r < entries.size(); ++r)
            rows[r] = entries[r];
    }
    FillRows(KitGrid(controller ? QStringLiteral("gtvLDayPlan") : QStringLiteral("gtvHDayPlan"))->GridModel(), rows);
}

void TfrmTCDV_C_DBUpDn::DisplayHoliday(TGridView *grid, const QByteArray &block)
{
    // The first caption covers the label column. An empty block gives blank captions for all
    // entries and a single IDS_4 cell.
    QStringList headers{QString()};
    QVariantList row;
    if (block.isEmpty()) {
        headers << QStringList(HolidayEntries, QString());
        row << Tx("IDS_4");
    } else {
        const QStringList bands = HolidayBandCaptions(block);
        for (int i = 0; i < HolidayEntries; ++i)
            headers << QStringLiteral("%1/%2").arg(bands.value(2 * i), bands.value(2 * i + 1));
        for (const QString &cell : HolidayCells(block, Tx("IDS_4")))
            row << cell;
    }
    FillRows(grid->GridModel(), {row});
    SetKitCaptions(grid->GridModel(), headers);
}

void TfrmTCDV_C_DBUpDn::DisplayReservation(TGridModel *grid, const QByteArray &block)
{
    // ten rows; an entry in use holds 0 in its compare column, an empty one nothing
    const QList<QVariantList> entries = ReservationRows(block);
    QList<QVariantList> rows(10);
    for (int r = 0; r < rows.size() && r < entries.size(); ++r) {
        if (entries[r].isEmpty())
            continue;
        rows[r] = entries[r];
        // Padded to ten columns so the compare 0 always sits in column 9.
        rows[r].resize(10);
        rows[r][9] = 0;
    }
    FillRows(grid, rows);
}

void TfrmTCDV_C_DBUpDn::DisplayInOutPed(TGridModel *grid, TGridModel *lsuGrid, const QByteArray &block)
{
    // Each row carries two caption keys, its group and its item. The output rows come in pairs
    // that share one item caption.
    const char *const captions[23][2] = {{"strLightType", "strVehicle"},
                                         {"strLightType", "strPedestrian"},
                                         {"strLightType", "strPedEquipment"},
                                         {"strLightType", "strLocation"},
                                         {"strOutput", "IDS_410"},
                                         {"strOutput", "IDS_410"},
                                         {"strOutput", "IDS_411"},
                                         {"strOutput", "IDS_411"},
                                         {"strOutput", "IDS_412"},
                                         {"strOutput", "IDS_412"},
                                         {"strOutput", "IDS_413"},
                                         {"strOutput", "IDS_413"},
                                         {"strOutput", "IDS_414"},
                                         {"strOutput", "IDS_414"},
                                         {"strOutput", "IDS_415"},
                                         {"strOutput", "IDS_415"},
                                         {"strPedEquipment", "strGeneral"},
                                         {"strPedEquipment", "strSpecial"},
                                         {"strPedEquipment", "strGeneralRing"},
                                         {"strPedEquipment", "strSpecialRing"},
                                         {"strProgressionPedTime", "strSolid"},
                                         {"strProgressionPedTime", "strFlash"},
                                         {"strProgressionPedTime", "strPedExtendedTime"}};
    // A packed 0 is LSU 1 with sort 0 wherever the centre rows name that output,
    // on both sides alike: the same bytes show the same cells.
    const QList<QList<int>> cells = OutputMapCells(block, FCorrectValue);
    QList<QVariantList> rows;
    for (int r = 0; r < 23; ++r) {
        QVariantList row{Tx(captions[r][0]), Tx(captions[r][1])};
        for (int d = 0; d < 10; ++d)
            row << cells[r][d];
        rows << row;
    }
    FillRows(grid, rows);
    // The LSU grid has two rows, the LSU numbers 1 to 16 and their lamp types, each after two
    // caption cells.
    QVariantList numbers{Tx("strSignalType"), Tx("strLsuNo")}, lamps{Tx("strSignalType"), Tx("strLsuType")};
    const QList<int> types = LsuLampTypes(block);
    for (int n = 0; n < 16; ++n) {
        numbers << n + 1;
        lamps << TransferItemText(QStringLiteral("eriImageComboBoxItemLSUType"), types[n]);
    }
    FillRows(lsuGrid, {numbers, lamps});
}

void TfrmTCDV_C_DBUpDn::ApplyConflictLayout(TGridModel *grid)
{
    const QList<TConflictRow> rows = ConflictLayoutRows(FLCType);
    QList<QVariantList> cells;
    for (const TConflictRow &row : rows)
        cells << QVariantList{row.MainLabel, row.SubLabel, row.LsuNo};
    FillRows(grid, cells);
    // The 32 conflict cells start at column 3, after the three label columns. Cells that are
    // read-only for this type are filled grey.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 32; ++c)
            if (ConflictCellReadOnly(r, c, FLCType))
                grid->setData(grid->index(r, c + 3), QBrush(QColor(0xB3, 0xB3, 0xB3)), Qt::BackgroundRole);
    const QStringList bands = ConflictBandCaptions(FLCType);
    QStringList headers{QString(), QString(), QString()};
    for (int c = 0; c < 32; ++c)
        headers << (bands.isEmpty() ? QString() : bands.at(c % bands.size()));
    SetKitCaptions(grid, headers);
}

// ---------------------------------------------------------------------------
// Controller side
// ---------------------------------------------------------------------------

void TfrmTCDV_C_DBUpDn::DisplayLInOutPed()
{
    TGridModel *out = KitGrid(QStringLiteral("gtvLInOutPed"))->GridModel();
    TGridModel *lsu = KitGrid(QStringLiteral("gtvLLSUType"))->GridModel();
    // The layout and row captions are drawn from the buffer first. Until the output map has been
    // read, only the value cells are then blanked.
    DisplayInOutPed(out, lsu, FExecutor.Buffers.LInOutPed);
    if (!FUploaded.Has(QStringLiteral("InOutPed"))) {
        // Every value row (0-22) of the ten directions and the lamp types empty.
        for (int r = 0; r < 23; ++r)
            for (int d = 0; d < 10; ++d)
                out->SetValue(r, d + 2, QString());
        // The lamp types are row 1 of the LSU grid, in columns 2 to 17, after its two caption
        // cells.
        for (int n = 0; n < 16; ++n)
            lsu->SetValue(1, n + 2, QString());
    }
}

void TfrmTCDV_C_DBUpDn::DisplayLSide(TTransferTab tab)
{
    // A tab kind without a ShowController hook redraws nothing, but its comparisons are still
    // dropped below.
    if (const auto show = TransferTabKind(tab).ShowController)
        show(*this);
    // the controller side is new: its earlier comparisons no longer hold
    for (const TVerifySpec &spec : VerifyKinds())
        if (int(spec.Tab) == int(tab))
            VerifiedKinds.removeIf([&spec](int key) { return key / VerifiedItems == int(spec.Kind); });
    ClearVerifyMarks(*this, tab);
}

void TfrmTCDV_C_DBUpDn::spnSA_TODNOChange(int value)
{
    // Numbers outside 1 to 10 are ignored. A repeat of the number already in Tag does nothing,
    // which also keeps a programmatic setValue from redrawing twice.
    if (value < 1 || value > 10 || spnSA_TODNO->property("Tag").toInt() == value)
        return;
    // The day-plan checkboxes act as a single choice here: all are cleared, then the plan's own
    // box is ticked.
    for (QCheckBox *c : grpSelDayPlan)
        c->setChecked(false);
    spnSA_TODNO->setProperty("Tag", value);
    grpSelDayPlan[value - 1]->setChecked(true);
    // The executor takes the plan number for its day-plan frames, so a run follows the spin box.
    FExecutor.DayPlanNo = value;
    DisplayDayPlan(false);
    DisplayDayPlan(true);
    RepaintVerifyMarks(*this, ttDayPlan);
}

void TfrmTCDV_C_DBUpDn::PaintDifferences(const QString &pair, int compareColumn)
{
    // Both grids of the pair must exist. Each side is painted against the other using the same
    // rows and columns.
    QTableView *grids[2] = {KitGrid(QStringLiteral("gtvH") + pair), KitGrid(QStringLiteral("gtvL") + pair)};
    if (!grids[0] || !grids[1])
        return;
    for (int side = 0; side < 2; ++side) {
        QAbstractItemModel *m = grids[side]->model();
        const QAbstractItemModel *other = grids[1 - side]->model();
        const auto text = [](const QAbstractItemModel *model, int r, int c) {
            return model->index(r, c).data(Qt::DisplayRole).toString(); // empty outside the grid
        };
        for (int r = 0; r < m->rowCount(); ++r) {
            // The row's compare value, read as 0 when empty, is passed to CellDiffers with both
            // cell texts. An index outside the other grid reads as empty text.
            const int compare = m->index(r, compareColumn).data(Qt::DisplayRole).toInt();
            for (int c = 0; c < m->columnCount(); ++c) {
                if (c == compareColumn)
                    continue;
                PaintDifferenceCell(m, r, c, CellDiffers(compare, text(m, r, c), text(other, r, c)));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Editors of the kinds
// ---------------------------------------------------------------------------

namespace {

// The editor of each edit button: window class, caption, whether it takes the
// group (else the controller), whether it takes the day-plan number, the page of the
// TOD editor.
struct TEditEntry
{
    const char *Action;
    const char *Button;
    TTransferTab Tab;
    const char *WindowClass;
    const char *CaptionKey;
    bool Group;
    bool DayPlanNo;
    int Page;
};

// There is one entry per edit button. Group editors take the SA group, the others the controller.
// Only the day-plan editor takes the plan number, and Page -1 leaves the TOD editor's page unset.
const TEditEntry kEditors[] = {
    {"actEditStartupCode", "btnStartupEdit", ttStartUpCode, "TfrmTCDV_E_SignalManagerVariable", "IDS_709", false, false, -1},
    {"actEditSignalMap", "btnSignalMapEdit", ttSignalMap, "TFormTcdvTod", "IDS_708", false, false, 1},
    {"actEditInOutPed", "btnInOutPedEdit", ttInOutPed, "TFormTcdvTod", "IDS_705", false, false, 2},
    {"actEditDayPlan", "btnDayPlanEdit", ttDayPlan, "TFormTcdvTod", "IDS_705", false, true, 0},
    {"actEditWeekPlan", "btnWeekPlanEdit", ttWeekHolyDayPlan, "TFormTcdvTod", "IDS_705", false, false, 0},
    {"actEditHolyDayPlan", "btnHolidayPlanEdit", ttWeekHolyDayPlan, "TFormTcdvTod", "IDS_705", false, false, 0},
    {"actEditFlashMap", "btnFlashMapEdit", ttFlashMap, "TfrmTCDV_E_FlashMap", "IDS_707", true, false, -1},
    {"actEditDtrConf", "btnDtrConfigEdit", ttDtrConfig, "TFormTfdtMaster", "IDS_706", false, false, -1},
    {"actEditTFDTEx", "btnSpillBackEdit", ttDtrConfig, "TFormSpillbackParameter", "IDS_59", false, false, -1},
    {"actEditReservePlan", "btnReservePlanEdit", ttFnTable, "TFormTcdvReservePlan", "IDS_721", false, false, -1},
    {"actEditConflictMap", "btnConflictMapEdit", ttConflictMap, "TfrmTCDV_E_ConflictMap", "IDS_704", false, false, -1},
    {"actEditCarTimer", "btnCarTimerEdit", ttCarTimer, "TfrmCarTimer", "IDS_2006", true, false, -1},
    {"actEditVMSMsg", "btnVMSMsgEdit", ttVMSMsg, "TfrmVMSMsgPlan", "IDS_2005", false, false, -1},
    {"actEditVMSSchd", "btnVMSSchdEdit", ttVMSMsg, "TfrmVMSMsgPlan", "IDS_2005", false, false, -1},
};

// What an edit button hands its editor: the group or the controller, the day-plan
// number when the editor takes one, modal, and the TOD editor's page.
TOpenArgs EditorOpenArgs(const TEditEntry &entry, int saId, int tcdvId, int dayPlanNo)
{
    // A group editor gets only the group, and a controller editor only the controller.
    TOpenArgs args;
    if (entry.Group)
        args.SA_ID = saId;
    else
        args.TCDV_ID = tcdvId;
    if (entry.DayPlanNo)
        args.PlanNo = dayPlanNo;
    args.Modal = true;
    if (entry.Page >= 0)
        args.Page = entry.Page;
    return args;
}

} // namespace

// Each Edit button's run calls actEditExecute with its own button name. The window is captured by
// reference, and the runs live in its own FButtonRuns.
void InstallEditActions(TfrmTCDV_C_DBUpDn &window)
{
    for (const TEditEntry &e : kEditors) {
        const QString button = QString::fromLatin1(e.Button);
        window.SetAction(QString::fromLatin1(e.Action), button,
                         [&window, button](QObject *) { window.actEditExecute(button); });
    }
}

void TfrmTCDV_C_DBUpDn::actEditExecute(const QString &buttonName)
{
    const TEditEntry *entry = nullptr;
    // There is no break, so a duplicated button name would take the last entry. Each button
    // appears only once.
    for (const TEditEntry &e : kEditors)
        if (buttonName == QLatin1String(e.Button))
            entry = &e;
    if (!entry)
        return;
    // Never twice: while an editor opened here is up, a further edit is refused
    // and the open one comes to the front.
    if (FEditor) {
        TWindowRegistry::BringToFront(FEditor);
        return;
    }
    const QString windowClass = QString::fromLatin1(entry->WindowClass);
    const TWindowClassHooks *hooks = TMainOpeners::Hooks(windowClass);
    // A window class with no registered creator shows an information box naming the editor and the
    // class, and opens nothing.
    if (!hooks || !hooks->Create) {
        ShowMsgDlg(this, QApplication::applicationName(), Tx("strEditorMissing"), Tx(entry->CaptionKey), windowClass,
                   mkInformation);
        return;
    }
    // One instance: an editor of the same class open elsewhere is closed first;
    // one that keeps its unsaved edits (No to the close question) stays the only one.
    if (TWindowRegistry::CloseForReplace(windowClass, windowClass))
        return;
    // the editors of group plans open on the group of now
    if (!ReadGroupOfNow())
        return;
    TOpenContext context;
    context.Owner = this;
    context.Caption = Tx(entry->CaptionKey);
    context.TCDV_ID = FTCDV_ID;
    context.SA_ID = FSA_ID;
    QPointer<QWidget> editor;
    // The editor is created inside Opening, and its arguments use FSA_ID as refreshed by
    // ReadGroupOfNow just above.
    TMainOpeners::Opening(this, [&] {
        editor = hooks->Create(context);
        if (!editor)
            return;
        editor->setWindowTitle(context.Caption);
        // The day-plan editor gets the plan shown in the spin box.
        TMainOpeners::Apply(*hooks, editor, EditorOpenArgs(*entry, FSA_ID, FTCDV_ID, spnSA_TODNO->value()));
    });
    if (!editor)
        return;
    if (!editor->isWindow())
        editor->setWindowFlag(Qt::Window);
    editor->setWindowModality(Qt::ApplicationModal);
    // The registry holds the editor that is shown (it frees itself on close), so
    // the main window's opener brings this one forward instead of opening another.
    TWindowRegistry::Register(windowClass, editor);
    FEditor = editor;
    // Modal: wait serving events until the editor has gone.
    QEventLoop loop;
    connect(editor, &QObject::destroyed, &loop, &QEventLoop::quit);
    editor->show();
    // The QPointer is checked again, because an editor destroyed during show would never emit
    // destroyed later and the loop would not end.
    if (editor)
        loop.exec();
    FEditor = nullptr;
    // The tab shows the centre data again, as the editor saved them.
    ShowTab(entry->Tab);
}

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

void TfrmTCDV_C_DBUpDn::UpdateCurrentTime(bool showInHDateTime)
{
    // The state image's time, never the console's own clock: the centre clock is
    // what the controller is set to.
    HClock = ClockBytes(PacketTime ? PacketTime() : QDateTime());
    // The text is formatted in the active language from the clock bytes, which are also kept in
    // HClock for the centre side.
    const QString text = ClockText(HClock, TsiLangDispatcher::instance()->ActiveLanguage());
    FLabels.value(QStringLiteral("lblCurrDateTime"))->setText(text);
    if (showInHDateTime)
        FLabels.value(QStringLiteral("lblHDateTime"))->setText(text);
}

// ---------------------------------------------------------------------------
// Actuated-control variables
// ---------------------------------------------------------------------------

TActuateVarView TfrmTCDV_C_DBUpDn::ActuateVarControls() const
{
    TActuateVarView v;
    v.Mode = cbxActMode->isChecked();
    v.Ped = cbxActPed->isChecked();
    auto number = [](const TGridModel *g, int r, int c) {
        // Every cell is trimmed and read as a number, so an empty or non-numeric cell gives 0.
        return g->Text(r, c).trimmed().toInt(); // empty counts as 0
    };
    const TGridModel *phases = KitGrid(QStringLiteral("gtvActPhaseInfo"))->GridModel();
    const TGridModel *check1 = KitGrid(QStringLiteral("gtvActCheckTime1"))->GridModel();
    const TGridModel *check2 = KitGrid(QStringLiteral("gtvActCheckTime2"))->GridModel();
    // The eight phases take eight values each from columns 2 to 9. The 32 check times come from
    // two one-row grids, columns 1 to 16, the second grid giving entries 16 to 31.
    for (int p = 0; p < 8; ++p)
        for (int k = 0; k < 8; ++k)
            v.Phase[p][k] = number(phases, p, k + 2);
    for (int ch = 0; ch < 16; ++ch) {
        v.CheckTime[ch] = number(check1, 0, ch + 1);
        v.CheckTime[16 + ch] = number(check2, 0, ch + 1);
    }
    return v;
}

bool TfrmTCDV_C_DBUpDn::ConfirmDownload()
{
    // A number typed but not applied with Enter is put back to the chosen controller before
    // asking. The question then names that controller explicitly.
    const bool typed = edtTCDV->text().trimmed() != QString::number(FTCDV_ID);
    if (typed) {
        edtTCDV->setText(QString::number(FTCDV_ID));
        lblTCDV_NAME->setText(FTCDV_ID > 0 ? GetLcName(FTCDV_ID) : QString());
    }
    // Inside an all-run nothing is asked, since actAllExecutorExecute has already confirmed once.
    if (FAllExecutorVisible)
        return true;
    const QString text = typed ? Tx("strDownloadToLc").arg(FTCDV_ID).arg(lblTCDV_NAME->text()) : Tx("IDS_521");
    return ShowMsgDlg(this, QApplication::applicationName(), text, Tx("IDS_522"), QString(), mkQuestion) == mrYes;
}

void TfrmTCDV_C_DBUpDn::DisplayActuateVar(const QByteArray &block)
{
    // This mirrors ActuateVarControls cell for cell, so reading the controls back gives the same
    // view.
    const TActuateVarView v = ActuateVarView(block);
    cbxActMode->setChecked(v.Mode);
    cbxActPed->setChecked(v.Ped);
    TGridModel *phases = KitGrid(QStringLiteral("gtvActPhaseInfo"))->GridModel();
    TGridModel *check1 = KitGrid(QStringLiteral("gtvActCheckTime1"))->GridModel();
    TGridModel *check2 = KitGrid(QStringLiteral("gtvActCheckTime2"))->GridModel();
    for (int p = 0; p < 8; ++p)
        for (int k = 0; k < 8; ++k)
            phases->SetValue(p, k + 2, v.Phase[p][k]);
    for (int ch = 0; ch < 16; ++ch) {
        check1->SetValue(0, ch + 1, v.CheckTime[ch]);
        check2->SetValue(0, ch + 1, v.CheckTime[16 + ch]);
    }
}

void TfrmTCDV_C_DBUpDn::actActuateVarDownloadExecute(QObject *Sender)
{
    if (!ConfirmDownload())
        return;
    QByteArray &var = FExecutor.Buffers.FActuateVar;
    // The buffer is rebuilt from the controls before the frames are made from it, so the download
    // sends what is on screen.
    var = BuildActuateVar(ActuateVarControls());
    TCtrlDataArray frames = ActuateVarDownloadFrames(var);
    FExecutor.RunTransfer(Sender, Tx("strActuateVarDownload"), nullptr, nullptr, nullptr, nullptr, FTCDV_ID, frames,
                          ActuateVarDownloadReq, ActuateVarDownloadRes);
}

void TfrmTCDV_C_DBUpDn::actActuateVarUploadExecute(QObject *Sender)
{
    TCtrlDataArray frames = ActuateVarUploadFrames();
    QByteArray &var = FExecutor.Buffers.FActuateVar;
    // The buffer is zeroed before the run and drawn only on success, so a failed upload leaves the
    // zeroed bytes plus any frames that were accepted.
    FExecutor.RunTransfer(
        Sender, Tx("strActuateVarUpload"), nullptr, [&var]() { var.fill('\0'); },
        [this]() { DisplayActuateVar(FExecutor.Buffers.FActuateVar); }, nullptr, FTCDV_ID, frames,
        ActuateVarUploadReq, ActuateVarUploadRes);
}

void TfrmTCDV_C_DBUpDn::actActuateVarResetExecute()
{
    // The reset is local only: the buffer is zeroed and the controls show zeros, and nothing is
    // sent.
    FExecutor.Buffers.FActuateVar.fill('\0');
    DisplayActuateVar(FExecutor.Buffers.FActuateVar);
}

// ---------------------------------------------------------------------------
// All-runs
// ---------------------------------------------------------------------------

void TfrmTCDV_C_DBUpDn::Pause(int ms)
{
    // A local event loop keeps the window and the executor served during the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TfrmTCDV_C_DBUpDn::ClickTaggedButtons(QWidget *container, int tag)
{
    // Depth-first over the children in creation order. Hidden widgets are skipped, item views are
    // not searched, and a matching button's own children are never searched.
    for (QObject *child : container->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isHidden())
            continue;
        auto *button = qobject_cast<QPushButton *>(w);
        if (button && button->property("Tag").toInt() == tag) {
            // Once the panel is closed, FAllExecutorVisible is false, so the remaining buttons are
            // passed over while the walk completes.
            if (!FAllExecutorVisible)
                continue;
            QCoreApplication::processEvents();
            Pause(WalkPauseMs);
            RunButton(button);
            // Each button's transfer finishes before the next is clicked. The wait is at least 1
            // ms per round, even when WalkPauseMs is 0.
            while (FExecutor.FDoing)
                Pause(qMax(1, WalkPauseMs));
            QCoreApplication::processEvents();
            Pause(WalkPauseMs);
        } else if (!button && !qobject_cast<QAbstractItemView *>(w)) {
            ClickTaggedButtons(w, tag);
        }
    }
}

void TfrmTCDV_C_DBUpDn::actAllExecutorExecute(int tag)
{
    if (Busy())
        return;
    // Tag 1 takes the download caption, tag 3 the save caption, and any other tag the compare
    // caption.
    const QString caption = FButtons.value(tag == 1 ? QStringLiteral("btnAllDownload")
                                                    : tag == 3 ? QStringLiteral("btnAllSave")
                                                               : QStringLiteral("btnAllCompare"))
                                ->text();
    if (tag == 1 && !ConfirmDownload())
        return;
    if (tag == 3) {
        // A save-all first asks which of the day plans 1 to 10 to save. Cancelling ends the run
        // before anything starts. The dialog lives until the run is done.
        FormDayPlanSaveDlg = new TFormDayPlanSaveDlg(this, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        if (FormDayPlanSaveDlg->exec() != QDialog::Accepted) {
            delete FormDayPlanSaveDlg;
            FormDayPlanSaveDlg = nullptr;
            return;
        }
    }
    actAllRun(tag, caption);
    if (tag == 3) {
        delete FormDayPlanSaveDlg;
        FormDayPlanSaveDlg = nullptr;
    }
}

void TfrmTCDV_C_DBUpDn::actAllUploadExecute() { actAllRun(2, FButtons.value(QStringLiteral("btnAllUpload"))->text()); }

void TfrmTCDV_C_DBUpDn::actAllRun(int tag, const QString &caption)
{
    if (Busy())
        return;
    // FAllRunning holds the window busy for the whole walk. The scope guard clears it and updates
    // the enabling on every way out.
    FAllRunning = true;
    DoingUpdate();
    const auto done = qScopeGuard([this]() {
        FAllRunning = false;
        DoingUpdate();
    });
    // An existing panel is emptied and shown again. A new one has its cancel and close wired
    // directly, so they act inside the walk's nested event loops.
    if (FAllExecutorPanel) {
        FAllExecutorPanel->ClearItem();
        FAllExecutorPanel->SetTitle(caption);
        FAllExecutorPanel->show();
        FAllExecutorVisible = true;
    } else {
        FAllExecutorPanel = new TAllExecutorPanel(this, caption, 300, 469, FAllExecutorVisible);
        FAllExecutorPanel->setObjectName(QStringLiteral("FAllExecutorPanel"));
        connect(FAllExecutorPanel, &TAllExecutorPanel::cancelRequested, this, &TfrmTCDV_C_DBUpDn::WMAllExecutorCancel,
                Qt::DirectConnection);
        connect(FAllExecutorPanel, &TAllExecutorPanel::closeRequested, this, &TfrmTCDV_C_DBUpDn::WMAllExecutorClose,
                Qt::DirectConnection);
        FAllExecutorPanel->show();
    }
    FAllExecutorPanel->PanelCaption = caption;
    FAllExecutorPanel->raise();
    // The shadow is recreated for each run and raised under the panel.
    delete Shadow;
    Shadow = new TFormShadow(this);
    Shadow->UpdateShadow();
    FAllExecutorPanel->raise();
    FAllExecutorPanel->FActionType = quint8(tag);
    FAllExecutorPanel->SetIsAvailableClose(false);
    FExecutor.FAllExecutorVisible = true;
    FExecutor.AllRunPanelText = caption;

    // Each visible tab is made current in turn, which draws its centre side before its buttons are
    // walked.
    const int active = pgcUpDn->currentIndex();
    for (int i = 0; i < pgcUpDn->count(); ++i) {
        if (!pgcUpDn->isTabVisible(i))
            continue;
        pgcUpDn->setCurrentIndex(i);
        QWidget *page = pgcUpDn->widget(i);
        // Download, save and compare walk day plans 1 to 10 one by one through the spin box.
        // Upload ticks every plan once and restores the ticks afterwards.
        if (i == ttDayPlan && tag != 2) {
            const int keep = spnSA_TODNO->value();
            for (int j = 1; j <= 10; ++j) {
                spnSA_TODNO->setValue(j);
                ClickTaggedButtons(page, tag);
            }
            spnSA_TODNO->setValue(keep);
        } else if (i == ttDayPlan) {
            QList<bool> ticks;
            for (QCheckBox *c : grpSelDayPlan) {
                ticks << c->isChecked();
                c->setChecked(true);
            }
            ClickTaggedButtons(page, tag);
            for (int k = 0; k < grpSelDayPlan.size(); ++k)
                grpSelDayPlan[k]->setChecked(ticks[k]);
        } else if (i == ttSignalMap) {
            const int keep = cbxGennType->currentIndex();
            // The signal map tab is walked once per plan class, and the chosen class is restored.
            for (int k = 0; k < cbxGennType->count(); ++k) {
                cbxGennType->setCurrentIndex(k);
                ClickTaggedButtons(page, tag);
            }
            cbxGennType->setCurrentIndex(keep);
        } else {
            ClickTaggedButtons(page, tag);
        }
    }
    // Closing is allowed again only when the panel was not closed during the run.
    if (FAllExecutorVisible)
        FAllExecutorPanel->SetIsAvailableClose(true);
    pgcUpDn->setCurrentIndex(active);
}

// Cancel stops the running transfer. Close also clears the visible flags, which makes
// ClickTaggedButtons skip the rest of the walk.
void TfrmTCDV_C_DBUpDn::WMAllExecutorCancel() { FExecutor.TerminateRunning(); }

void TfrmTCDV_C_DBUpDn::WMAllExecutorClose()
{
    FAllExecutorVisible = false;
    FExecutor.FAllExecutorVisible = false;
    if (FAllExecutorPanel)
        FAllExecutorPanel->hide();
    delete Shadow;
}

void TfrmTCDV_C_DBUpDn::AddAllExecutorContainer(const QString &caption)
{
    // Rows are added only while the panel is visible, so nothing is added after a close.
    if (FAllExecutorVisible && FAllExecutorPanel)
        FAllExecutorPanel->AddContainer(caption);
}

bool TfrmTCDV_C_DBUpDn::MarkAllExecutorResult(QObject *Sender, bool ok)
{
    // A non-null sender is refused and nothing is marked. Only the null sender of the executor's
    // hook counts.
    if (Sender)
        return false;
    if (FAllExecutorPanel && FAllExecutorPanel->GetItem()) {
        // A success sets result image 2. A failure sets image 3 and adds one to the panel's fail
        // count.
        FAllExecutorPanel->GetItem()->SetResultImageIndex(ok ? 2 : 3);
        if (!ok)
            FAllExecutorPanel->SetFailCount(FAllExecutorPanel->FailCount() + 1);
    }
    return true;
}

bool TfrmTCDV_C_DBUpDn::FormCloseQuery() const
{
    if (Busy())
        return false;
    // The window stays open while a run is going or while a visible panel does not yet allow
    // closing.
    return !(FAllExecutorPanel && FAllExecutorPanel->isVisibleTo(const_cast<TfrmTCDV_C_DBUpDn *>(this))
             && !FAllExecutorPanel->IsAvailableClose());
}

void TfrmTCDV_C_DBUpDn::closeEvent(QCloseEvent *e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    // The clock timer stops only when the close is accepted.
    FTimerCurrTime.stop();
    e->accept();
}

void TfrmTCDV_C_DBUpDn::LsuTypeMouse(QTableView *grid, QEvent *e)
{
    auto *delegate = qobject_cast<TLsuTypeDelegate *>(grid->itemDelegate());
    if (!delegate)
        return;
    if (e->type() == QEvent::Leave) {
        // Leaving the grid moves the delegate's mouse off every cell, with no button held, and
        // repaints so any hover drawing goes away.
        delegate->SetMouse(QPoint(-1, -1), false);
        grid->viewport()->update();
        return;
    }
    const auto *me = static_cast<QMouseEvent *>(e);
    const QPoint pos = me->position().toPoint();
    delegate->SetMouse(pos, me->buttons() & Qt::LeftButton);
    const QModelIndex at = grid->indexAt(pos);
    // A point outside any cell, or outside the cell's visible rectangle, is passed on as such.
    // LsuTypeMouseRepaint decides which of the two LSU grids to repaint.
    const TLsuRepaint repaint = LsuTypeMouseRepaint(at.isValid() ? at.column() : -1,
                                                    at.isValid() && grid->visualRect(at).contains(pos));
    if (repaint.Controller)
        KitGrid(QStringLiteral("gtvLLSUType"))->viewport()->update();
    if (repaint.Centre)
        KitGrid(QStringLiteral("gtvHLSUType"))->viewport()->update();
}

void TfrmTCDV_C_DBUpDn::FitVMSGrids()
{
    const struct
    {
        const char *centre, *controller;
        int summed;
    } pairs[] = {{"gtvHVMSMsg", "gtvLVMSMsg", FVMSMsgGridColumnWidth},
                 {"gtvHVMSSchd", "gtvLVMSSchd", FVMSSchdGridColumnWidth}};
    for (const auto &pair : pairs) {
        TGridView *centre = KitGrid(QString::fromLatin1(pair.centre));
        if (!centre)
            continue;
        // The fit is decided once per pair from the centre grid's viewport width and the centre's
        // summed widths, and is applied to both grids.
        const bool fit = FitVMSColumns(pair.summed, centre->viewport()->width());
        for (TGridView *grid : {centre, KitGrid(QString::fromLatin1(pair.controller))}) {
            if (!grid)
                continue;
            QHeaderView *header = grid->horizontalHeader();
            const auto mode = fit ? QHeaderView::Stretch : QHeaderView::Interactive;
            // A grid already in the chosen mode is left alone, so repeated resizes do not reset
            // widths that the operator set.
            if (header->sectionResizeMode(0) == mode)
                continue;
            header->setSectionResizeMode(mode);
            // Returning to interactive sizing restores the widths recorded at construction, with
            // the compare columns already hidden.
            if (!fit) {
                const QList<int> widths = FVMSColumnWidths.value(grid->objectName());
                for (int c = 0; c < widths.size() && c < grid->model()->columnCount(); ++c)
                    header->resizeSection(c, widths.at(c));
            }
        }
    }
}

bool TfrmTCDV_C_DBUpDn::eventFilter(QObject *o, QEvent *e)
{
    // Only the centre VMS grids trigger a refit, since their width decides both grids of each
    // pair.
    if (e->type() == QEvent::Resize
        && (o == KitGrid(QStringLiteral("gtvHVMSMsg")) || o == KitGrid(QStringLiteral("gtvHVMSSchd"))))
        FitVMSGrids();
    for (const char *name : {"gtvHLSUType", "gtvLLSUType"}) {
        QTableView *grid = KitGrid(QString::fromLatin1(name));
        // Mouse events on either LSU grid's viewport go to LsuTypeMouse and are not consumed.
        if (grid && o == grid->viewport()
            && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove
                || e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::Leave))
            LsuTypeMouse(grid, e);
    }
    // Up and Down step the typed number (its name follows); Enter applies it.
    if (o == edtTCDV && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            edtTCDV->setText(QString::number(SteppedNumber(edtTCDV->text().toInt(), key == Qt::Key_Up)));
            lblTCDV_NAME->setText(GetLcName(edtTCDV->text().toInt()));
            // The key is consumed so the line edit does not handle it too. The name preview
            // follows the stepped number, but the controller is still not chosen.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TfrmTCDV_C_DBUpDn::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The VMS fit, the all-run panel and the shadow all depend on the window size, so each is
    // refreshed.
    FitVMSGrids();
    if (FAllExecutorPanel)
        FAllExecutorPanel->Realign();
    if (Shadow)
        Shadow->UpdateShadow();
}
