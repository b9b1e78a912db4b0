/*
 * Sends commands to the intersections checked in a tree and shows the priority signal lists of the
 * checked ones. BuildUi puts a check tree on the left and two pages of command controls on the
 * right. Every command action goes the same way: BeginRun checks that something is checked and
 * asks for confirmation, ReadRunInputs copies the page controls into FRunner.Inputs, and
 * RunOverCheckedLcs reads ahead, then calls one step per intersection with a progress text. Each
 * step sends through FRunner and logs the result. Check changes rebuild FSelectedList, and that
 * list drives which priority list rows LoadPpcList shows.
 */
#include "control/untTCDV_C_Control.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "control/ControlDbUnit.h"
#include "control/ControlWidgets.h"
#include "centrelink/CtrlBitsUnit.h"
#include "core/frames/WindowCore.h"
#include "core/grid/GridRows.h"
#include "core/db/LookupUnit.h"
#include "core/progress/ProgressBarThreadUnit.h"
#include "core/services/Quorval.h"
#include "centrelink/RC2MMIUnit.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untSA_S.h"
#include "core/pickers/untTCDV_S.h"
#include "core/pickers/LcCheckTree.h"
#include "centrelink/untTH_TCDV_C_Log.h"

namespace {


// Gives an empty title when the data module is absent, so the dialog calls below still work
// without it.
QString appTitle() { return DM ? DM->G_APP_TITLE : QString(); }

} // namespace

// Order matters here: the runner callback is set before any run can start, and BuildUi must come
// first because the lines after it use widgets it creates.
TfrmTCDV_C_Control::TfrmTCDV_C_Control(QWidget *owner)
    : TControlRunWindow(owner)
{
    setObjectName(QStringLiteral("frmTCDV_C_Control"));
    // Result lines produced by the runner during a run are passed to AddResultLine.
    FRunner.OnResultLine = [this](const QString &line) { AddResultLine(line); };
    BuildUi();
    // FormCreate
    pnlSelNodeDesc->clear();
    // The log checkbox is shown only in admin mode. With no data module it stays hidden.
    cbxShowLog->setVisible(DM && DM->G_ADMIN_MODE);
    // A value of -1 means no check action is in progress. OnChecksChanged sets it only for the
    // length of one rebuild.
    FCheckingLcId = -1;
    // The core calls Retranslate on language changes. The explicit Retranslate call fills the
    // empty captions that BuildUi left behind, so it must follow BuildUi.
    FCore = new TWindowCore(this, QStringLiteral("TfrmTCDV_C_Control"), [this] { Retranslate(); });
    FCore->Lang()->Retranslate();
    // Sets the enabled state of the command actions from FDoing once, before the first run.
    DoingUpdate();
}

TfrmTCDV_C_Control::~TfrmTCDV_C_Control() = default;

// Texts come from the runner's table, so the window and the runner resolve the same keys.
QString TfrmTCDV_C_Control::T(const QString &key) const { return TTcdvCommandRunner::Text(key); }

// ---------------------------------------------------------------------------
// Building the window
// ---------------------------------------------------------------------------

void TfrmTCDV_C_Control::BuildUi()
{
    resize(980, 720);
    // Writes the new action into the member through the pointer reference, connects it to its
    // slot, and adds it to the window so its shortcut works while the window has focus.
    auto mkAction = [this](QAction *&a, const char *name, void (TfrmTCDV_C_Control::*slot)()) {
        a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    mkAction(actTcdvOpr, "actTcdvOpr", &TfrmTCDV_C_Control::actTcdvOprExecute);
    mkAction(actTcdvTodTrc, "actTcdvTodTrc", &TfrmTCDV_C_Control::actTcdvTodTrcExecute);
    mkAction(actTcdvControlMode, "actTcdvControlMode", &TfrmTCDV_C_Control::actTcdvControlModeExecute);
    mkAction(actTcdvFWUpgrade, "actTcdvFWUpgrade", &TfrmTCDV_C_Control::actTcdvFWUpgradeExecute);
    mkAction(actTcdvMan, "actTcdvMan", &TfrmTCDV_C_Control::actTcdvManExecute);
    mkAction(actPPCAdd, "actPPCAdd", &TfrmTCDV_C_Control::actPPCAddExecute);
    mkAction(actPPCDel, "actPPCDel", &TfrmTCDV_C_Control::actPPCDelExecute);
    mkAction(actPPCAllDel, "actPPCAllDel", &TfrmTCDV_C_Control::actPPCAllDelExecute);
    mkAction(actPPCGetList, "actPPCGetList", &TfrmTCDV_C_Control::actPPCGetListExecute);
    mkAction(actPPCManagerGetList, "actPPCManagerGetList", &TfrmTCDV_C_Control::actPPCManagerGetListExecute);
    mkAction(actClose, "actClose", &TfrmTCDV_C_Control::actCloseExecute);

    auto *root = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    root->addWidget(split, 1);

    // --- left: search boxes, tree, selection ---------------------------------
    FTree = new TLcCheckTree(split);
    // The tree's own widgets are aliased into this window's fields so the rest of the window uses
    // its usual names. The tree still parents them.
    lblSA = FTree->lblSa;
    lblSA->setObjectName(QStringLiteral("lblSA"));
    lblTCDV = FTree->lblLc;
    lblTCDV->setObjectName(QStringLiteral("lblTCDV"));
    edtSA = FTree->edtSA;
    edtTCDV = FTree->edtTCDV;
    btnSA = FTree->btnSA;
    btnTCDV = FTree->btnTCDV;
    VST = FTree->VST;
    pnlSelNodeDesc = FTree->pnlSelNodeDesc;
    actSelAllNode = FTree->actSelAllNode;
    actUnselAllNode = FTree->actUnselAllNode;
    FTree->MoveDescriptionBelowTree();
    // Each check change is handled once here. A double click on an intersection is forwarded as a
    // pan request.
    connect(FTree, &TLcCheckTree::ChecksChanged, this, &TfrmTCDV_C_Control::OnChecksChanged);
    connect(FTree, &TLcCheckTree::LcDoubleClicked, this, &TfrmTCDV_C_Control::RequestPanToTCDV);

    // --- right: the two pages --------------------------------------------------
    pgcMain = new QTabWidget(split);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    tsCommon = new QWidget(pgcMain);
    tsCommon->setObjectName(QStringLiteral("tsCommon"));
    tsAdditional = new QWidget(pgcMain);
    tsAdditional->setObjectName(QStringLiteral("tsAdditional"));
    // The tab captions start empty. Retranslate fills tab 0 and tab 1.
    pgcMain->addTab(tsCommon, QString());
    pgcMain->addTab(tsAdditional, QString());
    // A 1:2 stretch gives the command pages two thirds of any extra width.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);

    BuildCommonPage();
    BuildAdditionalPage();

    // --- bottom ------------------------------------------------------------------
    lsbMsgList = new QListWidget(this);
    lsbMsgList->setObjectName(QStringLiteral("lsbMsgList"));
    lsbMsgList->setMaximumHeight(150);
    root->addWidget(lsbMsgList);
    auto *bottom = new QHBoxLayout();
    cbxShowLog = ControlCheck(this, "cbxShowLog");
    bottom->addWidget(cbxShowLog);
    bottom->addStretch(1);
    btnClose = ControlActionButton(actClose, this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnClose);
    root->addLayout(bottom);
    connect(cbxShowLog, &QCheckBox::clicked, this, &TfrmTCDV_C_Control::cbxShowLogClick);
}

// The page "공통": operation, TOD/TRC, the control mode and the manual control commands.
void TfrmTCDV_C_Control::BuildCommonPage()
{
    auto *common = new QGridLayout(tsCommon);
    grpTcdvOpr = new TRadioGroup(tsCommon, 2);
    grpTcdvOpr->setObjectName(QStringLiteral("grpTcdvOpr"));
    grpTcdvOpr->SetItems({QString(), QString()});
    // Index 0 is the first item. ReadRunInputs turns index 0 into 0x80 and any other index into
    // 0x40.
    grpTcdvOpr->SetItemIndex(0);
    grpTcdvOpr->layout()->addWidget(ControlActionButton(actTcdvOpr, grpTcdvOpr));
    grpTcdvTodTrc = new TRadioGroup(tsCommon, 2);
    grpTcdvTodTrc->setObjectName(QStringLiteral("grpTcdvTodTrc"));
    grpTcdvTodTrc->SetItems({QStringLiteral("TOD"), QStringLiteral("TRC")});
    grpTcdvTodTrc->SetItemIndex(0);
    grpTcdvTodTrc->layout()->addWidget(ControlActionButton(actTcdvTodTrc, grpTcdvTodTrc));
    grpTcdvControlMode = new QGroupBox(tsCommon);
    grpTcdvControlMode->setObjectName(QStringLiteral("grpTcdvControlMode"));
    {
        auto *l = new QHBoxLayout(grpTcdvControlMode);
        cbxTcdvControlMode = new QComboBox(grpTcdvControlMode);
        cbxTcdvControlMode->setObjectName(QStringLiteral("cbxTcdvControlMode"));
        // Each of the five items carries "$" plus the two-digit uppercase hex of its mode code as
        // data. For example, a code of 10 gives "$0A". The texts come later from ITEM_CtrlMode0 to
        // ITEM_CtrlMode4.
        for (int i = 0; i < 5; ++i)
            cbxTcdvControlMode->addItem(
                QString(), QStringLiteral("$%1").arg(CtrlModeCodeOfItem(i), 2, 16, QLatin1Char('0')).toUpper());
        // No mode is preselected. actTcdvControlModeExecute refuses to run while the index is
        // still -1.
        cbxTcdvControlMode->setCurrentIndex(-1);
        l->addWidget(cbxTcdvControlMode, 1);
        l->addWidget(ControlActionButton(actTcdvControlMode, grpTcdvControlMode));
    }
    common->addWidget(grpTcdvOpr, 0, 0);
    common->addWidget(grpTcdvTodTrc, 0, 1);
    common->addWidget(grpTcdvControlMode, 1, 0, 1, 2);

    grpTcdvMan = new QGroupBox(tsCommon);
    grpTcdvMan->setObjectName(QStringLiteral("grpTcdvMan"));
    {
        auto *g = new QGridLayout(grpTcdvMan);
        chxShutdown = ControlCheck(grpTcdvMan, "chxShutdown");
        chxFlash = ControlCheck(grpTcdvMan, "chxFlash");
        chxFrenzy_ctl = ControlCheck(grpTcdvMan, "chxFrenzy_ctl");
        chxConfl_dtr = ControlCheck(grpTcdvMan, "chxConfl_dtr");
        chxManual = ControlCheck(grpTcdvMan, "chxManual");
        chxConfl_reset = ControlCheck(grpTcdvMan, "chxConfl_reset");
        chxScu_reset = ControlCheck(grpTcdvMan, "chxScu_reset");
        chxMcu_reset = ControlCheck(grpTcdvMan, "chxMcu_reset");
        chxActive_start = ControlCheck(grpTcdvMan, "chxActive_start");
        chxPed_btn = ControlCheck(grpTcdvMan, "chxPed_btn");
        const QList<QCheckBox *> boxes = {chxShutdown, chxFlash, chxFrenzy_ctl, chxConfl_dtr, chxManual,
                                          chxConfl_reset, chxScu_reset, chxMcu_reset, chxActive_start, chxPed_btn};
        // The ten boxes fill two rows of five in list order. Row is i / 5 and column is i % 5, so
        // i = 7 (chxMcu_reset) lands in row 1, column 2.
        for (int i = 0; i < boxes.size(); ++i)
            g->addWidget(boxes.at(i), i / 5, i % 5);

        grpPhaseHoldOmmitContainer = new QGroupBox(grpTcdvMan);
        grpPhaseHoldOmmitContainer->setObjectName(QStringLiteral("grpPhaseHoldOmmitContainer"));
        // The group's own check state is the on/off switch for hold/omit that ReadRunInputs reads.
        // It starts off.
        grpPhaseHoldOmmitContainer->setCheckable(true);
        grpPhaseHoldOmmitContainer->setChecked(false);
        {
            auto *l = new QHBoxLayout(grpPhaseHoldOmmitContainer);
            grpPhaseHoldOmmit = new TRadioGroup(grpPhaseHoldOmmitContainer, 2);
            grpPhaseHoldOmmit->setObjectName(QStringLiteral("grpPhaseHoldOmmit"));
            grpPhaseHoldOmmit->SetItems({QString(), QString()});
            grpPhaseHoldOmmit->SetItemIndex(0);
            l->addWidget(grpPhaseHoldOmmit);
            l->addWidget(ControlLabel(grpPhaseHoldOmmitContainer, "lblHoldOmitPhaseNo"));
            edtHoldOmitPhaseNo = ControlSpin(grpPhaseHoldOmmitContainer, "edtHoldOmitPhaseNo", 1, 8, 1);
            l->addWidget(edtHoldOmitPhaseNo);
        }
        g->addWidget(grpPhaseHoldOmmitContainer, 2, 0, 1, 5);

        grpSpillBack = new QGroupBox(grpTcdvMan);
        grpSpillBack->setObjectName(QStringLiteral("grpSpillBack"));
        grpSpillBack->setCheckable(true);
        grpSpillBack->setChecked(false);
        {
            auto *l = new QGridLayout(grpSpillBack);
            l->addWidget(ControlLabel(grpSpillBack, "lblSpillBackDir"), 0, 0);
            cbxSpillBackDir = new QComboBox(grpSpillBack);
            cbxSpillBackDir->setObjectName(QStringLiteral("cbxSpillBackDir"));
            // The eight directions get empty texts here. Retranslate names index i with
            // ITEM_Dir(i+1).
            for (int i = 0; i < 8; ++i)
                cbxSpillBackDir->addItem(QString());
            cbxSpillBackDir->setCurrentIndex(4); // "북동"
            l->addWidget(cbxSpillBackDir, 0, 1);
            l->addWidget(ControlLabel(grpSpillBack, "lblMainSpillbackPhase"), 1, 0);
            edtMainSpillbackPhase = ControlSpin(grpSpillBack, "edtMainSpillbackPhase", 1, 16, 1);
            l->addWidget(edtMainSpillbackPhase, 1, 1);
            l->addWidget(ControlLabel(grpSpillBack, "lblSubSpillbackPhase"), 2, 0);
            edtSubSpillbackPhase = ControlSpin(grpSpillBack, "edtSubSpillbackPhase", 1, 16, 1);
            l->addWidget(edtSubSpillbackPhase, 2, 1);
        }
        // Spillback takes columns 0–2 of row 3, and the time-difference group shares that row in
        // columns 3–4.
        g->addWidget(grpSpillBack, 3, 0, 1, 3);

        grpTimeDiff = new QGroupBox(grpTcdvMan);
        grpTimeDiff->setObjectName(QStringLiteral("grpTimeDiff"));
        grpTimeDiff->setCheckable(true);
        grpTimeDiff->setChecked(false);
        {
            auto *l = new QHBoxLayout(grpTimeDiff);
            l->addWidget(ControlLabel(grpTimeDiff, "lblTime_diff"));
            edtTime_diff = ControlSpin(grpTimeDiff, "edtTime_diff", 6, 10, 6);
            l->addWidget(edtTime_diff);
        }
        g->addWidget(grpTimeDiff, 3, 3, 1, 2);

        rgpRunType = new TRadioGroup(grpTcdvMan, 2);
        rgpRunType->setObjectName(QStringLiteral("rgpRunType"));
        rgpRunType->SetItems({QString(), QString()});
        // Index 0 becomes RunTypeItem 0. Any other index, including -1, becomes 1.
        rgpRunType->SetItemIndex(0);
        g->addWidget(rgpRunType, 4, 0, 1, 3);
        g->addWidget(ControlActionButton(actTcdvMan, grpTcdvMan), 4, 4);
    }
    common->addWidget(grpTcdvMan, 2, 0, 1, 2);
    // The empty row 3 takes the spare height, so the groups stay at the top of the page.
    common->setRowStretch(3, 1);
}

// The page "추가": the firmware upgrade and the priority signal board.
void TfrmTCDV_C_Control::BuildAdditionalPage()
{
    auto *add = new QVBoxLayout(tsAdditional);
    grpFWUpgradeContainer = new QGroupBox(tsAdditional);
    grpFWUpgradeContainer->setObjectName(QStringLiteral("grpFWUpgradeContainer"));
    {
        auto *l = new QHBoxLayout(grpFWUpgradeContainer);
        // Index 1 selects SCU. Any other index, including none, selects MCU.
        rgpFWType = new TRadioGroup(grpFWUpgradeContainer);
        rgpFWType->setObjectName(QStringLiteral("rgpFWType"));
        rgpFWType->SetItems({QStringLiteral("MCU"), QStringLiteral("SCU")});
        rgpFWType->SetItemIndex(0);
        grpCondition = new TRadioGroup(grpFWUpgradeContainer);
        grpCondition->setObjectName(QStringLiteral("grpCondition"));
        grpCondition->SetItems({QString(), QString()});
        grpCondition->SetItemIndex(0);
        grpReboot = new TRadioGroup(grpFWUpgradeContainer);
        grpReboot->setObjectName(QStringLiteral("grpReboot"));
        // Three reboot choices. ReadRunInputs clamps a missing selection to index 0.
        grpReboot->SetItems({QString(), QString(), QString()});
        grpReboot->SetItemIndex(0);
        l->addWidget(rgpFWType);
        l->addWidget(grpCondition);
        l->addWidget(grpReboot);
        l->addWidget(ControlActionButton(actTcdvFWUpgrade, grpFWUpgradeContainer));
    }
    add->addWidget(grpFWUpgradeContainer);

    rgpPPCBoard = new QGroupBox(tsAdditional);
    rgpPPCBoard->setObjectName(QStringLiteral("rgpPPCBoard"));
    {
        auto *l = new QGridLayout(rgpPPCBoard);
        auto *top = new QHBoxLayout();
        top->addWidget(ControlLabel(rgpPPCBoard, "lblPPCManager"));
        edtPPCManager = ControlSpin(rgpPPCBoard, "edtPPCManager", 1, 255, 1);
        top->addWidget(edtPPCManager);
        top->addWidget(ControlActionButton(actPPCManagerGetList, rgpPPCBoard));
        top->addWidget(ControlActionButton(actPPCGetList, rgpPPCBoard));
        top->addStretch(1);
        l->addLayout(top, 0, 0, 1, 2);

        // Three rows in one column, filled by actPPCManagerGetListExecute. The rows are the
        // manager number, the type and the comments, with headers IDS_259 to IDS_261.
        cxVerGridPPC = new QTableWidget(3, 1, rgpPPCBoard);
        cxVerGridPPC->setObjectName(QStringLiteral("cxVerGridPPC"));
        cxVerGridPPC->horizontalHeader()->setVisible(false);
        cxVerGridPPC->horizontalHeader()->setStretchLastSection(true);
        cxVerGridPPC->setEditTriggers(QAbstractItemView::NoEditTriggers);
        cxVerGridPPC->setMaximumHeight(110);
        l->addWidget(cxVerGridPPC, 1, 0);

        auto *getList = new QWidget(rgpPPCBoard);
        auto *gl = new QVBoxLayout(getList);
        gl->setContentsMargins(0, 0, 0, 0);
        auto *labels = new QHBoxLayout();
        lblPPC_TYPE = ControlLabel(getList, "lblPPC_TYPE");
        lblPPC_MANAGER = ControlLabel(getList, "lblPPC_MANAGER");
        lblRecordCount = ControlLabel(getList, "lblRecordCount");
        labels->addWidget(lblPPC_TYPE);
        labels->addWidget(lblPPC_MANAGER);
        labels->addWidget(lblRecordCount);
        gl->addLayout(labels);
        gtvPPCGetList = new QTableWidget(0, 1, getList);
        gtvPPCGetList->setObjectName(QStringLiteral("gtvPPCGetList"));
        gtvPPCGetList->horizontalHeader()->setStretchLastSection(true);
        gtvPPCGetList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The grid starts with no rows but keeps room for five, so the layout does not collapse
        // before a list arrives.
        gtvPPCGetList->setMinimumHeight(GridHeightForRows(gtvPPCGetList, 5));
        gl->addWidget(gtvPPCGetList);
        l->addWidget(getList, 1, 1);

        // Columns are addressed by the col* constants. Retranslate sets the six headers in the
        // order colSel, colInt, colManager, colType, colNumber, colComments.
        gtvPPC = new QTableWidget(0, colCount, rgpPPCBoard);
        gtvPPC->setObjectName(QStringLiteral("gtvPPC"));
        gtvPPC->setEditTriggers(QAbstractItemView::NoEditTriggers);
        gtvPPC->horizontalHeader()->setStretchLastSection(true);
        gtvPPC->verticalHeader()->setVisible(false);
        gtvPPC->setMinimumHeight(GridHeightForRows(gtvPPC, 5));
        l->addWidget(gtvPPC, 2, 0, 1, 2);
        auto *btns = new QHBoxLayout();
        btns->addStretch(1);
        btns->addWidget(ControlActionButton(actPPCAdd, rgpPPCBoard));
        btns->addWidget(ControlActionButton(actPPCAllDel, rgpPPCBoard));
        btns->addWidget(ControlActionButton(actPPCDel, rgpPPCBoard));
        l->addLayout(btns, 3, 0, 1, 2);
    }
    add->addWidget(rgpPPCBoard, 1);
}

// Runs on every language change as well as once at construction, so it only sets texts and
// rebuilds nothing.
void TfrmTCDV_C_Control::Retranslate()
{
    pgcMain->setTabText(0, T(QStringLiteral("tsCommon.Caption")));
    pgcMain->setTabText(1, T(QStringLiteral("tsAdditional.Caption")));
    grpTcdvOpr->SetItems({T(QStringLiteral("ITEM_CenterMode")), T(QStringLiteral("ITEM_LocalMode"))});
    for (int i = 0; i < 5; ++i)
        cbxTcdvControlMode->setItemText(i, T(QStringLiteral("ITEM_CtrlMode%1").arg(i)));
    rgpRunType->SetItems({T(QStringLiteral("ITEM_Go")), T(QStringLiteral("ITEM_Stop"))});
    grpPhaseHoldOmmit->SetItems({T(QStringLiteral("ITEM_Hold")), T(QStringLiteral("ITEM_Omit"))});
    for (int i = 0; i < 8; ++i)
        cbxSpillBackDir->setItemText(i, T(QStringLiteral("ITEM_Dir%1").arg(i + 1)));
    grpCondition->SetItems({T(QStringLiteral("ITEM_UpgradeHigher")), T(QStringLiteral("ITEM_UpgradeForced"))});
    grpReboot->SetItems({T(QStringLiteral("ITEM_RebootNo")), T(QStringLiteral("ITEM_RebootYes")),
                         T(QStringLiteral("ITEM_RebootCancel"))});
    cxVerGridPPC->setVerticalHeaderLabels({T(QStringLiteral("IDS_259")), T(QStringLiteral("IDS_260")),
                                           T(QStringLiteral("IDS_261"))});
    gtvPPCGetList->setHorizontalHeaderLabels({T(QStringLiteral("COL_RegList"))});
    gtvPPC->setHorizontalHeaderLabels({T(QStringLiteral("COL_Sel")), T(QStringLiteral("COL_Int")),
                                       T(QStringLiteral("COL_Manager")), T(QStringLiteral("COL_Type")),
                                       T(QStringLiteral("COL_Number")), T(QStringLiteral("COL_Comments"))});
    // The type column's text is derived again from the numeric type kept in UserRole, so a
    // language change never loses the type. Type 1 reads as bus and any other value as emergency.
    for (int r = 0; r < gtvPPC->rowCount(); ++r) {
        if (QTableWidgetItem *it = gtvPPC->item(r, colType))
            it->setText(it->data(Qt::UserRole).toInt() == 1 ? T(QStringLiteral("ITEM_PpcBus"))
                                                            : T(QStringLiteral("ITEM_PpcEmerg")));
    }
    FTree->SetDescFormats(T(QStringLiteral("IDS_280")), T(QStringLiteral("IDS_281")));
}

// ---------------------------------------------------------------------------
// Showing, closing, activation
// ---------------------------------------------------------------------------

void TfrmTCDV_C_Control::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // FormShow runs only on the first show. Later shows keep the tree, its checks and the chosen
    // page.
    if (!FShownOnce) {
        FShownOnce = true;
        FormShow();
    }
}

void TfrmTCDV_C_Control::FormShow()
{
    // LoadTree also clears FSelectedList. ApplyEntry then applies the stored FSA_ID and FTCDV_ID
    // to the fresh tree.
    pgcMain->setCurrentIndex(0);
    LoadTree();
    FTree->ApplyEntry(FSA_ID, FTCDV_ID);
}

void TfrmTCDV_C_Control::cbxShowLogClick()
{
    // Without a log window the checkbox does nothing.
    if (!frmTH_TCDV_C_Log)
        return;
    frmTH_TCDV_C_Log->setVisible(cbxShowLog->isChecked());
    // Takes focus back after the log window is shown.
    activateWindow();
}

void TfrmTCDV_C_Control::actCloseExecute() { close(); }

void TfrmTCDV_C_Control::DoingUpdate()
{
    // The ten command actions are disabled while FDoing is set. actClose is not in the list, so
    // closing stays available.
    for (QAction *a : {actTcdvOpr, actTcdvTodTrc, actTcdvControlMode, actTcdvFWUpgrade, actTcdvMan, actPPCAdd,
                       actPPCDel, actPPCAllDel, actPPCGetList, actPPCManagerGetList})
        a->setEnabled(!FDoing);
}

// ---------------------------------------------------------------------------
// Tree
// ---------------------------------------------------------------------------

TNodeData TfrmTCDV_C_Control::NodeData(const QTreeWidgetItem *item) { return TLcCheckTree::NodeData(item); }
void TfrmTCDV_C_Control::LoadTree()
{
    // Clears the selection list together with the tree reload, so no ids from the old tree remain.
    FTree->LoadTree();
    FSelectedList.clear();
}
QTreeWidgetItem *TfrmTCDV_C_Control::MatchNodeKey(const QString &key) const { return FTree->MatchNodeKey(key); }
void TfrmTCDV_C_Control::FindSaId(int saNo) { FTree->FindSaId(saNo); }
void TfrmTCDV_C_Control::FindTcdvId(int lcNo) { FTree->FindTcdvId(lcNo); }
void TfrmTCDV_C_Control::SetNodeChecked(QTreeWidgetItem *item, bool checked) { FTree->SetNodeChecked(item, checked); }
QList<int> TfrmTCDV_C_Control::CheckedLcIds() const { return FTree->CheckedLcIds(); }
void TfrmTCDV_C_Control::CheckAllNodes(bool checked) { FTree->CheckAllNodes(checked); }
void TfrmTCDV_C_Control::actSelAllNodeExecute() { CheckAllNodes(true); }
void TfrmTCDV_C_Control::actUnselAllNodeExecute() { CheckAllNodes(false); }

void TfrmTCDV_C_Control::OnChecksChanged(QTreeWidgetItem *item)
{
    // One operator action: the node clicked is the check-start node; the selection
    // list and the priority-list grid follow once.
    FCheckingLcId = item && item->parent() ? NodeData(item).ID : (item ? 0 : -1);
    RebuildSelectedList();
    FCheckingLcId = -1;
    // The priority grid is reloaded after the selection list is rebuilt, because LoadPpcList reads
    // that list.
    LoadPpcList();
}

void TfrmTCDV_C_Control::RebuildSelectedList()
{
    FSelectedList.clear();
    for (int i = 0; i < VST->topLevelItemCount(); ++i) {
        QTreeWidgetItem *g = VST->topLevelItem(i);
        // A group is marked selected when partly or fully checked.
        g->setSelected(g->checkState(0) != Qt::Unchecked);
        for (int j = 0; j < g->childCount(); ++j) {
            QTreeWidgetItem *n = g->child(j);
            // An intersection counts only when fully checked. Its ID goes into FSelectedList as
            // text, in tree order.
            const bool on = n->checkState(0) == Qt::Checked;
            n->setSelected(on);
            if (on)
                FSelectedList << QString::number(NodeData(n).ID);
        }
    }
}

// ---------------------------------------------------------------------------
// Runs
// ---------------------------------------------------------------------------

bool TfrmTCDV_C_Control::BeginRun(bool ask)
{
    // An empty check list ends with an information box whatever ask is. Some callers use this only
    // to show that message.
    if (CheckedLcIds().isEmpty()) {
        ShowMsgDlg(this, appTitle(), T(QStringLiteral("IDS_3")), T(QStringLiteral("IDS_4")), QString(), mkInformation);
        return false;
    }
    // With ask set, any answer other than Yes cancels the run.
    if (ask && ShowMsgDlg(this, appTitle(), T(QStringLiteral("IDS_5")), T(QStringLiteral("IDS_6")), QString(),
                          mkQuestion) != mrYes)
        return false;
    return true;
}

// Snapshots every page control into the runner's inputs. Steps read these values, not the widgets,
// for the whole run.
void TfrmTCDV_C_Control::ReadRunInputs()
{
    TLcCommandInputs &in = FRunner.Inputs;
    in.OprMode = grpTcdvOpr->ItemIndex() == 0 ? 0x80 : 0x40;
    in.TodTrcMode = grpTcdvTodTrc->ItemIndex() == 0 ? 0 : 1;
    in.CtrlModeItem = cbxTcdvControlMode->currentIndex();
    in.FwKind = rgpFWType->ItemIndex() == 1 ? fkSCU : fkMCU;
    // qMax turns a missing selection (-1) into item 0.
    in.UpgradeMode = qMax(0, grpCondition->ItemIndex());
    in.RebootFlag = qMax(0, grpReboot->ItemIndex());
    in.UpgradeModeText = grpCondition->CurrentText();
    in.RebootText = grpReboot->CurrentText();
    TSpecialCommandChoice &s = in.Special;
    s.Shutdown = chxShutdown->isChecked();
    s.Flash = chxFlash->isChecked();
    s.FrenzyCtl = chxFrenzy_ctl->isChecked();
    s.ConflDtr = chxConfl_dtr->isChecked();
    s.Manual = chxManual->isChecked();
    s.ConflReset = chxConfl_reset->isChecked();
    s.ScuReset = chxScu_reset->isChecked();
    s.McuReset = chxMcu_reset->isChecked();
    s.ActiveStart = chxActive_start->isChecked();
    s.PedBtn = chxPed_btn->isChecked();
    s.HoldOmit = grpPhaseHoldOmmitContainer->isChecked();
    s.HoldOmitItem = grpPhaseHoldOmmit->ItemIndex();
    s.HoldOmitPhase = edtHoldOmitPhaseNo->value();
    s.Spillback = grpSpillBack->isChecked();
    s.SpillbackDirItem = cbxSpillBackDir->currentIndex();
    s.SpillbackPhase1 = edtMainSpillbackPhase->value();
    s.SpillbackPhase2 = edtSubSpillbackPhase->value();
    s.TimeDiff = grpTimeDiff->isChecked();
    s.TimeDiffPlan = edtTime_diff->value();
    s.RunTypeItem = rgpRunType->ItemIndex() == 0 ? 0 : 1;
    in.PpcManager = edtPPCManager->value();
    // Includes each row's Sel check, so the PPC commands see which grid rows are ticked.
    in.PpcRows = PpcRows();
}

void TfrmTCDV_C_Control::EndRun() { EndBusy(); }

void TfrmTCDV_C_Control::RunOverCheckedLcs(const std::function<QString(int)> &progressText,
                                           const std::function<void(int)> &step, bool firmware)
{
    // Busy state, a cleared message list and fresh inputs come before the read-ahead.
    // ClearLookupError keeps an error from an earlier run from being reported again.
    BeginBusy();
    lsbMsgList->show();
    lsbMsgList->clear();
    ReadRunInputs();
    FRunner.ClearLookupError();
    // The ids are fixed here, so check changes made while events are processed do not alter this
    // run.
    const QList<int> ids = CheckedLcIds();
    {
        // The run ends on every way out; an exception goes on to the application's
        // handler. A database that does not answer is told in one box once the run
        // has ended, not once per statement.
        if (DM)
            DM->BeginQuietLoss();
        const auto endRun = qScopeGuard([this] {
            // EndQuietLoss is called first to collect any lost database error before the
            // read-ahead is dropped and the run ends.
            const QSqlError lost = DM ? DM->EndQuietLoss() : QSqlError();
            FRunner.ForgetReadAhead();
            EndRun();
            // Nothing sent for a look-up that failed; else what went out whose event
            // row could not be written.
            if (FRunner.LookupError().isValid())
                ShowLookupFailure(this, FRunner.LookupError());
            else if (lost.isValid())
                DM->ShowEventRowKept(this, lost);
        });
        // What the commands are built from is read first, off the window's thread:
        // a database that does not answer holds the run, not the window.
        FRunner.ReadAhead(ids, firmware);
        for (int lc : ids) {
            StartProgress(progressText(lc));
            // Lets the progress text repaint between intersections before the possibly slow step
            // runs.
            QCoreApplication::processEvents();
            step(lc);
        }
    }
}

QString TfrmTCDV_C_Control::LcProgressText(int lc) const
{
    return FormatCText(T(QStringLiteral("IDS_27")), {FRunner.NameShown(lc)});
}

void TfrmTCDV_C_Control::ExecuteLcCommand(quint8 opcode, const QString &title)
{
    if (!BeginRun(true))
        return;
    // The progress text uses a C-style pattern with name and title. A name "A" and title "B" show
    // as "A - B".
    RunOverCheckedLcs(
        [&](int lc) { return FormatCText(QStringLiteral("%s - %s"), {FRunner.NameShown(lc), title}); },
        [&](int lc) {
            // A command that a failed look-up kept back is logged as failed.
            const bool ok = FRunner.SendLcCommand(lc, opcode, title);
            // Every intersection is logged, whether or not the send succeeded.
            FRunner.WriteLcCommandEvent(lc, opcode, title, ok);
            // Waits between sends to consecutive intersections.
            ControlPause(100);
        },
        opcode == opFwUpgrade);
}

void TfrmTCDV_C_Control::ExecuteSpecialCommand()
{
    if (CheckedLcIds().isEmpty()) {
        // Called only to show the "nothing checked" box. It returns false here.
        BeginRun(false);
        return;
    }
    // Reads the inputs early so an empty choice is refused before the confirmation.
    // RunOverCheckedLcs reads them again.
    ReadRunInputs();
    if (!FRunner.Inputs.Special.AnyChosen()) {
        ShowMsgDlg(this, appTitle(), T(QStringLiteral("IDS_23")), T(QStringLiteral("IDS_4")), QString(), mkInformation);
        return;
    }
    if (!BeginRun(true))
        return;
    RunOverCheckedLcs([this](int lc) { return LcProgressText(lc); },
                      [this](int lc) {
                          int lcType = 1; // one look-up: head and record agree
                          if (!FRunner.LcTypeFor(lc, T(QStringLiteral("IDS_28")), &lcType)) {
                              // Not sent: the items both controller types have are
                              // logged as failed.
                              FRunner.BuildSpecialCommand(1);
                              FRunner.LogSpecialCommandEvents(lc, 1, false);
                              return;
                          }
                          const bool ok = FRunner.SendSpecialCommand(lc, lcType);
                          FRunner.LogSpecialCommandEvents(lc, lcType, ok);
                      });
}

void TfrmTCDV_C_Control::ExecutePpcCommand(TPpcKind kind)
{
    if (!BeginRun(false))
        return;
    RunOverCheckedLcs([this](int lc) { return LcProgressText(lc); },
                      [this, kind](int lc) {
                          int lcType = 1;
                          // If the type look-up fails, nothing is sent and the run moves on to the
                          // next intersection after logging the unsent PPC command.
                          if (!FRunner.LcTypeFor(lc, PpcKindTitle(kind), &lcType)) {
                              FRunner.LogPpcNotSent(lc, kind);
                              return;
                          }
                          if (IsLcType2004(lcType))
                              return; // the priority lists are for 2010 controllers only
                          const bool ok = FRunner.SendPpcCommand(lc, lcType, kind);
                          // PPC results share the special-command event logging.
                          FRunner.LogSpecialCommandEvents(lc, lcType, ok);
                      });
}

void TfrmTCDV_C_Control::ExecutePpcGetList()
{
    if (!BeginRun(false))
        return;
    RunOverCheckedLcs([this](int lc) { return LcProgressText(lc); },
                      [this](int lc) {
                          int lcType = 1;
                          if (!FRunner.LcTypeFor(lc, T(QStringLiteral("IDS_353")), &lcType)) {
                              FRunner.LogPpcGetListNotSent(lc);
                              return;
                          }
                          // 2004-type controllers are skipped without a log entry, as in
                          // ExecutePpcCommand.
                          if (IsLcType2004(lcType))
                              return;
                          const bool ok = FRunner.SendPpcGetList(lc, lcType);
                          FRunner.LogSpecialCommandEvents(lc, lcType, ok);
                      });
}

// Each plain command pairs an opcode with its title text. ExecuteLcCommand confirms and runs it
// over the checked intersections.
void TfrmTCDV_C_Control::actTcdvOprExecute() { ExecuteLcCommand(opLcOprMode, T(QStringLiteral("IDS_0"))); }
void TfrmTCDV_C_Control::actTcdvTodTrcExecute() { ExecuteLcCommand(opTodTrc, T(QStringLiteral("IDS_1"))); }
void TfrmTCDV_C_Control::actTcdvControlModeExecute()
{
    // This check comes before the mode check, so an empty tree is reported first.
    if (CheckedLcIds().isEmpty()) {
        BeginRun(false); // says that no intersection is checked
        return;
    }
    // Without a chosen mode the command is refused before anything is asked or sent.
    if (cbxTcdvControlMode->currentIndex() < 0) {
        ShowMsgDlg(this, appTitle(), T(QStringLiteral("IDS_NoCtrlMode")), T(QStringLiteral("IDS_4")), QString(),
                   mkInformation);
        cbxTcdvControlMode->setFocus();
        return;
    }
    ExecuteLcCommand(opCtrlMode, T(QStringLiteral("IDS_13")));
}
void TfrmTCDV_C_Control::actTcdvFWUpgradeExecute() { ExecuteLcCommand(opFwUpgrade, T(QStringLiteral("IDS_2"))); }
void TfrmTCDV_C_Control::actTcdvManExecute() { ExecuteSpecialCommand(); }
void TfrmTCDV_C_Control::actPPCAddExecute() { ExecutePpcCommand(pkRegister); }
void TfrmTCDV_C_Control::actPPCDelExecute() { ExecutePpcCommand(pkDeleteSelected); }
void TfrmTCDV_C_Control::actPPCAllDelExecute() { ExecutePpcCommand(pkDeleteAll); }
void TfrmTCDV_C_Control::actPPCGetListExecute() { ExecutePpcGetList(); }

// ---------------------------------------------------------------------------
// Priority lists
// ---------------------------------------------------------------------------

void TfrmTCDV_C_Control::actPPCManagerGetListExecute()
{
    TPpcManagerRow row;
    // On success the three rows show the number, the type text and the comments. On failure all
    // three cells are blanked, so no earlier manager's data stays visible.
    if (LoadPpcManager(edtPPCManager->value(), &row, this)) {
        cxVerGridPPC->setItem(0, 0, new QTableWidgetItem(QString::number(row.PpcManager)));
        auto *type = new QTableWidgetItem(row.PpcType == 1 ? T(QStringLiteral("ITEM_PpcBus"))
                                                           : T(QStringLiteral("ITEM_PpcEmerg")));
        // Keeps the numeric type next to its translated text.
        type->setData(Qt::UserRole, row.PpcType);
        cxVerGridPPC->setItem(1, 0, type);
        cxVerGridPPC->setItem(2, 0, new QTableWidgetItem(row.Comments));
    } else {
        for (int r = 0; r < 3; ++r)
            cxVerGridPPC->setItem(r, 0, new QTableWidgetItem(QString()));
    }
}

void TfrmTCDV_C_Control::LoadPpcList()
{
    // FSelectedList holds the IDs as text, so they are converted back to numbers here.
    QList<int> ids;
    for (const QString &s : FSelectedList)
        ids << s.toInt();
    // With nothing selected the database is not queried, and the grid is emptied.
    FillPpcGrid(ids.isEmpty() ? QList<TPpcEntry>() : LoadPpcEntries(ids, this));
}

void TfrmTCDV_C_Control::FillPpcGrid(const QList<TPpcEntry> &rows)
{
    // Setting zero rows first discards every old item, so no stale cell survives into the new
    // rows.
    gtvPPC->setRowCount(0);
    gtvPPC->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TPpcEntry &e = rows.at(r);
        auto *sel = new QTableWidgetItem();
        // The selection cell can be ticked but not edited. It starts unchecked, and PpcRows reads
        // it back as Sel.
        sel->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        sel->setCheckState(Qt::Unchecked);
        gtvPPC->setItem(r, colSel, sel);
        gtvPPC->setItem(r, colInt, new QTableWidgetItem(QString::number(e.IntLcNo)));
        gtvPPC->setItem(r, colManager, new QTableWidgetItem(QString::number(e.PpcManager)));
        auto *type = new QTableWidgetItem(e.PpcType == 1 ? T(QStringLiteral("ITEM_PpcBus"))
                                                         : T(QStringLiteral("ITEM_PpcEmerg")));
        type->setData(Qt::UserRole, e.PpcType);
        gtvPPC->setItem(r, colType, type);
        gtvPPC->setItem(r, colNumber, new QTableWidgetItem(QString::number(e.PpcNumber)));
        gtvPPC->setItem(r, colComments, new QTableWidgetItem(e.Comments));
    }
}

// Reads the grid back into entries. A missing cell yields 0 or an empty text, the type comes from
// UserRole rather than the translated text, and the number is parsed as a 64-bit value.
QList<TPpcEntry> TfrmTCDV_C_Control::PpcRows() const
{
    QList<TPpcEntry> rows;
    for (int r = 0; r < gtvPPC->rowCount(); ++r) {
        TPpcEntry e;
        e.Sel = gtvPPC->item(r, colSel) && gtvPPC->item(r, colSel)->checkState() == Qt::Checked;
        e.IntLcNo = gtvPPC->item(r, colInt) ? gtvPPC->item(r, colInt)->text().toInt() : 0;
        e.PpcManager = gtvPPC->item(r, colManager) ? gtvPPC->item(r, colManager)->text().toInt() : 0;
        e.PpcType = gtvPPC->item(r, colType) ? gtvPPC->item(r, colType)->data(Qt::UserRole).toInt() : 0;
        e.PpcNumber = gtvPPC->item(r, colNumber) ? gtvPPC->item(r, colNumber)->text().toLongLong() : 0;
        e.Comments = gtvPPC->item(r, colComments) ? gtvPPC->item(r, colComments)->text() : QString();
        rows << e;
    }
    return rows;
}
