/*
 * The group control window sends one of three group commands to every checked group in turn. Its
 * splitter holds the shared check tree on the left and the command groups on the right. Each
 * action passes its opcode and translated title to ExecuteSaCommand. That method collects the
 * checked top-level nodes, asks for confirmation, fills the runner's inputs from the radio groups
 * and spin boxes, then sends to each group while showing progress. The tree is loaded on the first
 * show, and a group preset with SetSaID is then checked and scrolled into view.
 */
#include "control/untSA_C_Control.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "control/ControlDbUnit.h"
#include "control/ControlWidgets.h"
#include "core/frames/WindowCore.h"
#include "core/db/LookupUnit.h"
#include "core/progress/ProgressBarThreadUnit.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/LcCheckTree.h"
#include "centrelink/untTH_TCDV_C_Log.h"

TfrmSA_C_Control::TfrmSA_C_Control(QWidget *owner)
    : TControlRunWindow(owner)
{
    setObjectName(QStringLiteral("frmSA_C_Control"));
    // The runner's result lines go into this window's result list through AddSaResultLine, so each
    // outcome shows up during the run.
    FRunner.OnResultLine = [this](const QString &line) { AddSaResultLine(line); };
    BuildUi();
    pnlSelNodeDesc->clear();
    // The log checkbox is shown only in admin mode, and stays hidden when there is no data module.
    cbxShowLog->setVisible(DM && DM->G_ADMIN_MODE);
    // The widgets are built first because the callback's Retranslate reads grpSaOpr and FTree.
    FCore = new TWindowCore(this, TSaCommandRunner::LangTable(), [this] { Retranslate(); });
    FCore->Lang()->Retranslate();
    // Sets the command actions' enabled state from FDoing before the window is first shown.
    DoingUpdate();
}

TfrmSA_C_Control::~TfrmSA_C_Control() = default;

QString TfrmSA_C_Control::T(const QString &key) const { return TSaCommandRunner::Text(key); }

void TfrmSA_C_Control::BuildUi()
{
    resize(720, 560);
    // Each action is owned by the window, has triggered connected to its member slot, and is added
    // to the window so its shortcut works here.
    auto mkAction = [this](QAction *&a, const char *name, void (TfrmSA_C_Control::*slot)()) {
        a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    mkAction(actSaOpr, "actSaOpr", &TfrmSA_C_Control::actSaOprExecute);
    mkAction(actSaTodTrc, "actSaTodTrc", &TfrmSA_C_Control::actSaTodTrcExecute);
    mkAction(actSaMan, "actSaMan", &TfrmSA_C_Control::actSaManExecute);
    mkAction(actClose, "actClose", &TfrmSA_C_Control::actCloseExecute);

    auto *root = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    root->addWidget(split, 1);

    // The shared check tree with groups alone; the description line under the tree.
    FTree = new TLcCheckTree(split);
    // The tree's own widgets are aliased into this window's public members so code using the
    // window reaches them by these names, while the tree keeps ownership.
    lblSA = FTree->lblSa;
    lblSA->setObjectName(QStringLiteral("lblSA"));
    edtSA = FTree->edtSA;
    btnSA = FTree->btnSA;
    VST = FTree->VST;
    pnlSelNodeDesc = FTree->pnlSelNodeDesc;
    actSelAllNode = FTree->actSelAllNode;
    actUnselAllNode = FTree->actUnselAllNode;
    FTree->MoveDescriptionBelowTree();
    connect(FTree, &TLcCheckTree::SaDoubleClicked, this, &TfrmSA_C_Control::RequestSelectSA);

    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    grpSaOpr = new TRadioGroup(right, 2);
    grpSaOpr->setObjectName(QStringLiteral("grpSaOpr"));
    // The two captions stay empty until Retranslate sets them to centre and local mode;
    // ExecuteSaCommand maps index 0 to 0x80 and index 1 to 0x40.
    grpSaOpr->SetItems({QString(), QString()});
    grpSaOpr->SetItemIndex(0);
    grpSaOpr->layout()->addWidget(ControlActionButton(actSaOpr, grpSaOpr));
    rl->addWidget(grpSaOpr);
    grpSaTodTrc = new TRadioGroup(right, 2);
    grpSaTodTrc->setObjectName(QStringLiteral("grpSaTodTrc"));
    // Index 0 (TOD) becomes TodTrcMode 0 and index 1 (TRC) becomes 1 in ExecuteSaCommand.
    grpSaTodTrc->SetItems({QStringLiteral("TOD"), QStringLiteral("TRC")});
    grpSaTodTrc->SetItemIndex(0);
    grpSaTodTrc->layout()->addWidget(ControlActionButton(actSaTodTrc, grpSaTodTrc));
    rl->addWidget(grpSaTodTrc);
    grpSaMan = new QGroupBox(right);
    grpSaMan->setObjectName(QStringLiteral("grpSaMan"));
    {
        auto *g = new QGridLayout(grpSaMan);
        g->addWidget(ControlLabel(grpSaMan, "lblCycleNo"), 0, 0);
        // ExecuteSaCommand casts these spin values to quint8, and ranges this small fit in one
        // byte.
        edtCycleNo = ControlSpin(grpSaMan, "edtCycleNo", 1, 6, 1);
        g->addWidget(edtCycleNo, 0, 1);
        g->addWidget(ControlLabel(grpSaMan, "lblPhaseNo"), 1, 0);
        edtPhaseNo = ControlSpin(grpSaMan, "edtPhaseNo", 1, 16, 1);
        g->addWidget(edtPhaseNo, 1, 1);
        g->addWidget(ControlLabel(grpSaMan, "lblOffsetNo"), 2, 0);
        edtOffsetNo = ControlSpin(grpSaMan, "edtOffsetNo", 1, 16, 1);
        g->addWidget(edtOffsetNo, 2, 1);
        g->addWidget(ControlActionButton(actSaMan, grpSaMan), 3, 1);
    }
    rl->addWidget(grpSaMan);
    rl->addStretch(1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    lsbMsgList = new QListWidget(this);
    lsbMsgList->setObjectName(QStringLiteral("lsbMsgList"));
    lsbMsgList->setMaximumHeight(150);
    root->addWidget(lsbMsgList);
    auto *bottom = new QHBoxLayout();
    cbxShowLog = new QCheckBox(this);
    cbxShowLog->setObjectName(QStringLiteral("cbxShowLog"));
    bottom->addWidget(cbxShowLog);
    bottom->addStretch(1);
    btnClose = ControlActionButton(actClose, this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnClose);
    root->addLayout(bottom);
    // Shows or hides the log window to match the box, then reactivates this window so focus comes
    // back from the log.
    connect(cbxShowLog, &QCheckBox::clicked, this, [this] {
        if (frmTH_TCDV_C_Log)
            frmTH_TCDV_C_Log->setVisible(cbxShowLog->isChecked());
        activateWindow();
    });
}

void TfrmSA_C_Control::Retranslate()
{
    grpSaOpr->SetItems({T(QStringLiteral("ITEM_CenterMode")), T(QStringLiteral("ITEM_LocalMode"))});
    // The same format key serves both description formats.
    FTree->SetDescFormats(T(QStringLiteral("IDS_34")), T(QStringLiteral("IDS_34")));
}

void TfrmSA_C_Control::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The tree is loaded only on the first show, so hiding and reshowing keeps the operator's
    // checks.
    if (FShownOnce)
        return;
    FShownOnce = true;
    LoadSaTree();
    // A group preset before showing is typed into the search edit and, if its node exists, made
    // current, checked, selected and scrolled to, ready for a command.
    if (FSaID > 0) {
        edtSA->setText(QString::number(FSaID));
        if (QTreeWidgetItem *n = MatchSaNodeId(FSaID)) {
            VST->setCurrentItem(n);
            n->setCheckState(0, Qt::Checked);
            n->setSelected(true);
            VST->scrollToItem(n);
        }
    }
}

void TfrmSA_C_Control::actCloseExecute() { close(); }

void TfrmSA_C_Control::DoingUpdate()
{
    // While a run is going, all three command actions are disabled, so the buttons cannot start a
    // second run.
    for (QAction *a : {actSaOpr, actSaTodTrc, actSaMan})
        a->setEnabled(!FDoing);
}

void TfrmSA_C_Control::LoadSaTree()
{
    QList<TSaRow> rows;
    // On a load failure this returns before the wait cursor is set, so no restore is needed.
    if (!LoadSaRows(&rows, this))
        return; // the tree keeps its nodes
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<QPair<int, QString>> groups;
    for (const TSaRow &r : rows)
        groups.append({r.SaNo, r.SaName});
    FTree->FillGroups(groups);
    QApplication::restoreOverrideCursor();
}

// Nodes are keyed by the group number as text.
QTreeWidgetItem *TfrmSA_C_Control::MatchSaNodeId(int saNo) const { return FTree->MatchNodeKey(QString::number(saNo)); }
void TfrmSA_C_Control::FindSaId(int saNo) { FTree->FindSaId(saNo); }

QList<int> TfrmSA_C_Control::CheckedSaIds() const
{
    QList<int> ids;
    // Only top-level items are scanned, in tree order, and that order becomes the send order.
    for (int i = 0; i < VST->topLevelItemCount(); ++i)
        if (VST->topLevelItem(i)->checkState(0) == Qt::Checked)
            ids << TLcCheckTree::NodeData(VST->topLevelItem(i)).ID;
    return ids;
}

// The check handler stays detached: the selection of the nodes stays as it is.
void TfrmSA_C_Control::actSelAllNodeExecute() { FTree->CheckAllNodes(true); }
void TfrmSA_C_Control::actUnselAllNodeExecute() { FTree->CheckAllNodes(false); }

void TfrmSA_C_Control::AddSaResultLine(const QString &line) { AddResultLine(line); }

void TfrmSA_C_Control::ExecuteSaCommand(quint8 opcode, const QString &title)
{
    const QString appTitle = DM ? DM->G_APP_TITLE : QString();
    const QList<int> ids = CheckedSaIds();
    // With no checked group an information box is shown and nothing is sent.
    if (ids.isEmpty()) {
        ShowMsgDlg(this, appTitle, T(QStringLiteral("IDS_3")), T(QStringLiteral("IDS_4")), QString(), mkInformation);
        return;
    }
    // Any answer other than Yes cancels before the window turns busy.
    if (ShowMsgDlg(this, appTitle, T(QStringLiteral("IDS_5")), T(QStringLiteral("IDS_6")), QString(), mkQuestion)
        != mrYes)
        return;
    BeginBusy();
    lsbMsgList->show();
    lsbMsgList->clear();
    TSaCommandInputs &in = FRunner.Inputs;
    // The three command groups' settings are written into the runner's inputs together before the
    // run.
    in.OprMode = grpSaOpr->ItemIndex() == 0 ? 0x80 : 0x40;
    in.TodTrcMode = grpSaTodTrc->ItemIndex() == 0 ? 0 : 1;
    in.ManCtrl = TManCtrl{quint8(edtCycleNo->value()), quint8(edtPhaseNo->value()), quint8(edtOffsetNo->value())};
    // The run ends on every way out; an exception goes on to the application's handler.
    // A database that does not answer is told in one box once the run has ended: the
    // commands go out (nothing of theirs is read), their event rows wait for it.
    if (DM)
        DM->BeginQuietLoss();
    // ForgetReadAhead drops the names read by ReadNamesAhead for this run, and the loss box comes
    // only after EndBusy.
    const auto endBusy = qScopeGuard([this] {
        const QSqlError lost = DM ? DM->EndQuietLoss() : QSqlError();
        FRunner.ForgetReadAhead();
        EndBusy();
        if (lost.isValid())
            DM->ShowEventRowKept(this, lost);
    });
    // The names of all checked groups are read in one step, and NameShown uses them for the
    // progress captions.
    FRunner.ReadNamesAhead(ids);
    for (int sa : ids) {
        StartProgress(FormatCText(QStringLiteral("%s - %s"), {FRunner.NameShown(sa), title}));
        // Lets the progress caption and result list repaint before each blocking send.
        QCoreApplication::processEvents();
        const bool ok = FRunner.SendSaCommand(sa, opcode, title);
        // An event row is written for every group, whether the send succeeded or not, with ok
        // recorded as the outcome.
        FRunner.WriteSaCommandEvent(sa, opcode, title, ok);
    }
}

void TfrmSA_C_Control::actSaOprExecute() { ExecuteSaCommand(opGroupOprMode, T(QStringLiteral("IDS_0"))); }
void TfrmSA_C_Control::actSaTodTrcExecute() { ExecuteSaCommand(opTodTrc, T(QStringLiteral("IDS_1"))); }
void TfrmSA_C_Control::actSaManExecute() { ExecuteSaCommand(opGroupManual, T(QStringLiteral("IDS_2"))); }
