#include "core/frames/ActionButton.h"
#include "core/frames/ClampingSpinBox.h"
#include "plans/untTcdvTod.h"

#include <QScrollArea>
#include <QPointer>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "centrelink/RC2MMIUnit.h"
#include "core/grid/GridRows.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/GridExportAside.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "core/db/LookupUnit.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "core/db/untDM.h"
#include "core/pickers/untLink_S.h"
#include "core/pickers/untMvmt_S.h"
#include "core/pickers/untTCDV_S.h"
#include "foundation/DbConnection.h"
#include "plans/TodCellEditors.h"
#include "plans/TcdvTodUnit.h"
#include "plans/TodGroupPlans.h"
#include "plans/TodMapPages.h"
#include "plans/TodOutputMapUnit.h"
#include "core/texts/KitTexts.h"

using namespace TcdvTod;

namespace {

const QString kMvmtEditor = QStringLiteral("TfrmTCDV_E_PhaseMvmt");

QPushButton *ActionButton(QAction *action, QWidget *parent)
{
    return NewActionButton(parent, action);
}

// A row action of one grid: its shortcut works only while that grid has the focus.
QAction *GridAction(QWidget *owner, TGridView *grid, const char *name, const QKeySequence &key)
{
    auto *a = new QAction(owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid->addAction(a);
    return a;
}

// The split cells: a spin editor whose range comes from the phase row of its
// phase and ring, which is focused in the phase grid when the editor opens.
class TSplitCellDelegate : public TGridSpinDelegate
{
public:
    TSplitCellDelegate(TGridView *phases, QObject *parent) : TGridSpinDelegate(parent), FPhases(phases) { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = TGridSpinDelegate::createEditor(parent, option, index);
        auto *spin = qobject_cast<QSpinBox *>(editor);
        int col = -1;
        const TGridModel *model = GridSourceOf(index, nullptr, &col);
        if (spin && model && col >= 0) {
            int phaseRec = -1;
            const auto range = SplitEditorRange(*FPhases->GridModel(), model->Column(col).Name, &phaseRec);
            spin->setRange(range.first, range.second);
            if (phaseRec >= 0)
                FPhases->FocusRecord(phaseRec);
        }
        return editor;
    }

private:
    TGridView *FPhases;
};

} // namespace

TFormTcdvTod::TFormTcdvTod(QWidget *owner) : TfrmBase(owner, TcdvTod::TextTable)
{
    setObjectName(QStringLiteral("FormTcdvTod"));
    // Opens with room for five rows of every grid of the phase page (it scrolls when lower).
    resize(1280, 1050);
    FMain = dynamic_cast<IMainWindow *>(owner);
    FPhaseModel = new TGridModel(this);
    FPhaseModel->SetColumns(PhaseColumns());
    FSplitModel = new TGridModel(this);
    FSplitModel->SetColumns(SplitColumns());
    BuildWidgets();
    BuildActions();
    InitPhaseGrid(FPhaseModel);
    InitSplitGrid(FSplitModel);
    // Edits typed into the grids go through the editor's row rules.
    FPhaseModel->CanEdit
        = [this](int rec, int col) { return FSearched && PhaseCellEditable(*FPhaseModel, rec, col, IsVirtual()); };
    FPhaseModel->EditHook = [this](int rec, int col) { PhaseCellEdited(FPhaseModel, rec, col); };
    InstallSplitRules(
        FSplitModel, [this] { return FSearched; }, [this] { return IsVirtual(); });
    connect(FPhaseModel, &TGridModel::StateChanged, this, &TFormTcdvTod::UpdateActions);
    connect(FPhaseModel, &TGridModel::RecordsChanged, this, &TFormTcdvTod::UpdateActions);
    connect(FSplitModel, &TGridModel::StateChanged, this, &TFormTcdvTod::UpdateActions);
    connect(FSplitModel, &TGridModel::RecordsChanged, this, &TFormTcdvTod::UpdateActions);
    connect(FPhaseModel, &QAbstractItemModel::dataChanged, this, &TFormTcdvTod::UpdateActions);
    connect(FSplitModel, &QAbstractItemModel::dataChanged, this, &TFormTcdvTod::UpdateActions);
    connect(FSplitModel, &QAbstractItemModel::modelReset, this, &TFormTcdvTod::UpdateActions);
    connect(FPhaseModel, &QAbstractItemModel::modelReset, this, &TFormTcdvTod::UpdateActions);
    // A cell editor that opens or closes (it takes and gives back the focus) turns
    // the page's Save on or off.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
    BuildSession();
    // Cells that cannot be edited are painted read only; a sum that differs
    // from its row's cycle length is painted as invalid.
    FPhaseModel->StyleHook = [this](int rec, int col, int role) -> QVariant {
        if (role != Qt::BackgroundRole)
            return {};
        const QColor colour = PhaseCellBackground(*FPhaseModel, rec, col, gtvPhase->FocusedRecord(),
                                                  gtvPhase->FocusedColumn(), IsVirtual());
        return colour.isValid() ? QVariant(colour) : QVariant();
    };
    FSplitModel->StyleHook = [this](int rec, int col, int role) -> QVariant {
        const QString name = FSplitModel->Column(col).Name;
        if (name == QLatin1String("SumA") || name == QLatin1String("SumB")) {
            const QVariant cycle = FSplitModel->Value(rec, QStringLiteral("SA_CYCLELENGTH"));
            const bool wrong = FSplitModel->Value(rec, col).toInt() != cycle.toInt();
            if (wrong && role == Qt::BackgroundRole)
                return QColor(197, 64, 64);
            if (wrong && role == Qt::ForegroundRole)
                return QColor(255, 255, 255);
            return {};
        }
        if (role == Qt::BackgroundRole && (IsCycleColumn(name) || name.startsWith(QLatin1String("INT_")))
            && !SplitCellEditable(rec, name, IsVirtual()) && name != QLatin1String("INT_TPLANINDEX"))
            return QColor(179, 179, 179);
        return {};
    };
    InitLanguage();
    cbxGennType->addItems(PlanClassEntries(lct2010_4L));
    lblTCDV_NAME->setText(DM ? KIT_T(T_NotExist) : QString());
    UpdateActions();
}

TFormTcdvTod::~TFormTcdvTod()
{
    // (the focus moves while the grids go, after this window's own members)
    disconnect(FFocusWatch);
}

void TFormTcdvTod::BuildWidgets()
{
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lblTCDV = new QLabel(this);
    lblTCDV->setObjectName(QStringLiteral("lblTCDV"));
    edtTCDV = new QLineEdit(this);
    edtTCDV->setObjectName(QStringLiteral("edtTCDV"));
    edtTCDV->setMaximumWidth(80);
    btnTCDV = new QToolButton(this);
    btnTCDV->setText(QStringLiteral("..."));
    lblTCDV_NAME = new QLabel(this);
    lblTCDV_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblTCDV_NAME->setObjectName(QStringLiteral("lblTCDV_NAME"));
    lblSA = new QLabel(this);
    lblSA->setObjectName(QStringLiteral("lblSA"));
    lblSA_NAME = new QLabel(this);
    lblSA_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblSA_NAME->setObjectName(QStringLiteral("lblSA_NAME"));
    cbxGennType = new QComboBox(this);
    cbxGennType->setObjectName(QStringLiteral("cbxGennType"));
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QWidget *w :
         {static_cast<QWidget *>(lblTCDV), static_cast<QWidget *>(edtTCDV), static_cast<QWidget *>(btnTCDV),
          static_cast<QWidget *>(lblTCDV_NAME), static_cast<QWidget *>(lblSA), static_cast<QWidget *>(lblSA_NAME),
          static_cast<QWidget *>(cbxGennType)})
        top->addWidget(w);
    top->addStretch();
    top->addWidget(btnClose);
    root->addLayout(top);

    pclTCDVTOD = new QTabWidget(this);
    pclTCDVTOD->setObjectName(QStringLiteral("pclTCDVTOD"));
    tshPhase = new QWidget;
    tshPhase->setObjectName(QStringLiteral("tshPhase"));
    tshSignalMap = new QWidget;
    tshSignalMap->setObjectName(QStringLiteral("tshSignalMap"));
    tshInOutPed = new QWidget;
    tshInOutPed->setObjectName(QStringLiteral("tshInOutPed"));
    // The phase page scrolls when the window is lower than its grids need.
    sbxPhase = new QScrollArea;
    sbxPhase->setObjectName(QStringLiteral("sbxPhase"));
    sbxPhase->setWidgetResizable(true);
    sbxPhase->setFrameShape(QFrame::NoFrame);
    sbxPhase->setWidget(tshPhase);
    pclTCDVTOD->addTab(sbxPhase, QString());
    pclTCDVTOD->addTab(tshSignalMap, QString());
    pclTCDVTOD->addTab(tshInOutPed, QString());
    root->addWidget(pclTCDVTOD, 1);
    BuildMapPages();

    auto *page = new QVBoxLayout(tshPhase);
    gtvPhase = new TGridView(tshPhase);
    gtvPhase->setObjectName(QStringLiteral("gtvPhase"));
    gtvPhase->SetGridModel(FPhaseModel);
    gtvPhase->SetEnterMovesToNextCell(true);
    page->addWidget(gtvPhase, 1);
    // The movement number and the link: typed values pass the row rules, the
    // cell's button opens its picker; the picture column draws the movement.
    auto *phaseCells = new TRuleCellDelegate(this, gtvPhase, this);
    phaseCells->Apply = [this](int rec, int col, const QVariant &value) {
        const TEditResult r = EditPhaseCell(FPhaseModel, rec, col, value, IsVirtual());
        return TCellRuleResult{r.Ok, r.Message, Tx(QStringLiteral("IDS_676"))};
    };
    phaseCells->HasButton = [](int, int) { return true; };
    phaseCells->ButtonPressed = [this](int rec, int col) {
        if (FPhaseModel->Column(col).Name == QLatin1String("LINK_ID"))
            PickLink(rec);
        else
            PickMovement(rec);
    };
    for (const char *name : {"INT_FLOWNUMBER", "LINK_ID"})
        gtvPhase->SetColumnDelegate(FPhaseModel->ColumnIndex(QString::fromLatin1(name)), phaseCells);
    gtvPhase->SetColumnDelegate(FPhaseModel->ColumnIndex(QStringLiteral("Mvmt")), new TMvmtPictureDelegate(gtvPhase));
    auto *split = new QGroupBox(tshPhase);
    split->setObjectName(QStringLiteral("grpSplit"));
    auto *splitBox = new QVBoxLayout(split);
    gtvSplit = new TGridView(split);
    gtvSplit->setObjectName(QStringLiteral("gtvSplit"));
    gtvSplit->SetGridModel(FSplitModel);
    gtvSplit->SetEnterMovesToNextCell(true);
    auto *splitCells = new TSplitCellDelegate(gtvPhase, gtvSplit);
    for (const QString &name : SplitVisibleColumns())
        if (name.startsWith(QLatin1String("INT_ASPLIT")) || name.startsWith(QLatin1String("INT_BSPLIT")))
            gtvSplit->SetColumnDelegate(FSplitModel->ColumnIndex(name), splitCells);
    splitBox->addWidget(gtvSplit, 1);
    page->addWidget(split, 1);
    auto *groupBox = new QGroupBox(tshPhase);
    groupBox->setObjectName(QStringLiteral("grpGroupPlans"));
    page->addWidget(groupBox, 1);
    FGroup = new TTodGroupPlans(this, groupBox);
    for (TGridModel *m : {FGroup->DayPlanModel(), FGroup->SpecialPlanModel()})
        connect(m, &TGridModel::StateChanged, this, &TFormTcdvTod::UpdateActions);
    for (QComboBox *box : FGroup->cbxSAWeeklyPlan)
        connect(box, &QComboBox::currentIndexChanged, this, &TFormTcdvTod::UpdateActions);
    connect(FSplitModel, &TGridModel::StateChanged, this, [this] { FGroup->RefreshCycleLengths(FSplitModel); });

    auto *plan = new QHBoxLayout;
    lblTODNo = new QLabel(tshPhase);
    lblTODNo->setObjectName(QStringLiteral("lblTODNo"));
    // A typed number is taken on Enter (or when the spinner is left), clamped to
    // 1..10: "15" loads plan 10, and its first digit loads nothing on the way.
    spnTODNo = new TClampingSpinBox(tshPhase);
    spnTODNo->setObjectName(QStringLiteral("spnTODNo"));
    spnTODNo->setRange(1, 10);
    spnTODNo->setValue(1);
    spnTODNo->setKeyboardTracking(false);
    plan->addWidget(lblTODNo);
    plan->addWidget(spnTODNo);
    for (int n = 1; n <= 10; ++n) {
        auto *box = new QCheckBox(QStringLiteral("#%1").arg(n), tshPhase);
        box->setObjectName(QStringLiteral("grpSelSplit%1").arg(n));
        connect(box, &QCheckBox::toggled, this, &TFormTcdvTod::UpdateActions);
        grpSelSplit << box;
        plan->addWidget(box);
    }
    grpSelSplit.first()->setEnabled(false);
    plan->addStretch();
    splitBox->addLayout(plan);
    FGroup->CopyTargets = grpSelSplit;
    connect(spnTODNo, qOverload<int>(&QSpinBox::valueChanged), this, &TFormTcdvTod::spnTODNoChanged);

    connect(btnTCDV, &QToolButton::clicked, this, &TFormTcdvTod::PickIntersection);
    // Ctrl+Enter in the number edit presses its button.
    auto *pick = new QAction(edtTCDV);
    pick->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    pick->setShortcutContext(Qt::WidgetShortcut);
    edtTCDV->addAction(pick);
    connect(pick, &QAction::triggered, btnTCDV, &QToolButton::click);
    connect(edtTCDV, &QLineEdit::textEdited, this,
            [this](const QString &text) { lblTCDV_NAME->setText(GetLcName(text.toInt())); });
    InstallIdEditKeys(edtTCDV, IdEditKindLc, lblTCDV_NAME, nullptr, [this](int n) { ChooseTCDV_ID(n); });
    connect(cbxGennType, qOverload<int>(&QComboBox::activated), this, [this](int index) { ChoosePLAN_CLSS(index); });
    connect(btnClose, &QPushButton::clicked, this, [this] { actCloseExecute(); });
}

void TFormTcdvTod::BuildMapPages()
{
    FMaps = new TTodMapPages(this, tshSignalMap, tshInOutPed);
    FMaps->OnSaved = [this] {
        FREFRESH_TCDV_TOD = true;
        ShowHeldTCDV();
    };
    FMaps->FNameProvider = [this] {
        return lblTCDV_NAME->text() + Tx(QStringLiteral("IDS_8")) + cbxGennType->currentText() + QStringLiteral(")");
    };
    FMaps->IsShown = [this] { return Shown(); };
    // The search buttons of the map pages reload their page, or load the number typed.
    FMaps->Search = [this](const std::function<void()> &reloadPage) {
        if (!SearchShownNumber())
            reloadPage();
    };
    // A signal-map save wrote the splits of the phases: the phase grid of the
    // same intersection shows them (and the time plan's split limits follow).
    FMaps->OnSignalMapSaved = [this] {
        ShowHeldTCDV();
        LoadPhaseGrid();
    };
}

void TFormTcdvTod::BuildActions()
{
    auto make = [this](const char *name, void (TFormTcdvTod::*slot)()) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actPhaseSearch = make("actPhaseSearch", &TFormTcdvTod::actPhaseSearchExecute);
    actPhaseSave = make("actPhaseSave", &TFormTcdvTod::actPhaseSaveExecute);
    actEditMvmt = make("actEditMvmt", &TFormTcdvTod::actEditMvmtExecute);
    actSplitSearch = make("actSplitSearch", &TFormTcdvTod::actSplitSearchExecute);
    actSplitSave = make("actSplitSave", &TFormTcdvTod::actSplitSaveExecute);
    actSplitValidate = make("actSplitValidate", &TFormTcdvTod::actSplitValidateExecute);
    actSplitMultiCopy = make("actSplitMultiCopy", &TFormTcdvTod::actSplitMultiCopyExecute);

    actPhaseCopy = GridAction(this, gtvPhase, "actPhaseCopy", QKeySequence(Qt::CTRL | Qt::Key_C));
    actPhasePaste = GridAction(this, gtvPhase, "actPhasePaste", QKeySequence(Qt::CTRL | Qt::Key_V));
    actPhaseDel = GridAction(this, gtvPhase, "actPhaseDel", QKeySequence(Qt::CTRL | Qt::Key_D));
    actSplitCopy = GridAction(this, gtvSplit, "actSplitCopy", QKeySequence(Qt::CTRL | Qt::Key_C));
    actSplitPaste = GridAction(this, gtvSplit, "actSplitPaste", QKeySequence(Qt::CTRL | Qt::Key_V));
    actSplitPasteAll = GridAction(this, gtvSplit, "actSplitPasteAll", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    actSplitDel = GridAction(this, gtvSplit, "actSplitDel", QKeySequence(Qt::CTRL | Qt::Key_D));
    actPhaseExport = GridAction(this, gtvPhase, "actPhaseExport", QKeySequence(Qt::CTRL | Qt::Key_S));
    actSplitExport = GridAction(this, gtvSplit, "actSplitExport", QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(actPhaseExport, &QAction::triggered, this, [this] { ExportGrid(gtvPhase, QStringLiteral("IDS_1")); });
    connect(actSplitExport, &QAction::triggered, this, [this] { ExportGrid(gtvSplit, QStringLiteral("IDS_6")); });
    // Ctrl+Enter in the time-plan grid moves to its next row.
    auto *nextRow = GridAction(this, gtvSplit, "actSplitNextRow", QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(nextRow, &QAction::triggered, this, [this] {
        gtvSplit->PostEdit();
        const int row = gtvSplit->DisplayOfRecord(gtvSplit->FocusedRecord());
        if (row >= 0 && row + 1 < gtvSplit->DisplayCount())
            gtvSplit->FocusDisplayRow(row + 1, gtvSplit->FocusedColumn());
    });
    connect(actPhaseCopy, &QAction::triggered, this, &TFormTcdvTod::actPhaseCopyExecute);
    connect(actPhasePaste, &QAction::triggered, this, &TFormTcdvTod::actPhasePasteExecute);
    connect(actPhaseDel, &QAction::triggered, this, &TFormTcdvTod::actPhaseDelExecute);
    connect(actSplitCopy, &QAction::triggered, this, &TFormTcdvTod::actSplitCopyExecute);
    connect(actSplitPaste, &QAction::triggered, this, &TFormTcdvTod::actSplitPasteExecute);
    connect(actSplitPasteAll, &QAction::triggered, this, &TFormTcdvTod::actSplitPasteAllExecute);
    connect(actSplitDel, &QAction::triggered, this, &TFormTcdvTod::actSplitDelExecute);
    gtvPhase->setContextMenuPolicy(Qt::ActionsContextMenu);
    gtvSplit->setContextMenuPolicy(Qt::ActionsContextMenu);
    // A phase row focuses the split cell of its phase and ring in the time plan.
    connect(gtvPhase, &TGridView::FocusedRecordChanged, this, &TFormTcdvTod::PhaseRowFocused);
    // The highlight follows the focused cell and column of the phase grid.
    connect(gtvPhase->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (FPhaseModel->RecordCount() > 0 && FPhaseModel->columnCount() > 0)
            emit FPhaseModel->dataChanged(
                FPhaseModel->index(0, 0),
                FPhaseModel->index(FPhaseModel->RecordCount() - 1, FPhaseModel->columnCount() - 1),
                {Qt::BackgroundRole});
    });

    // Buttons of the phase page.
    auto *phaseButtons = new QHBoxLayout;
    for (QAction *a : {actPhaseSearch, actPhaseSave, actEditMvmt})
        phaseButtons->addWidget(ActionButton(a, tshPhase));
    phaseButtons->addStretch();
    auto *splitButtons = new QHBoxLayout;
    for (QAction *a : {actSplitMultiCopy, actSplitValidate, actSplitSearch, actSplitSave})
        splitButtons->addWidget(ActionButton(a, tshPhase));
    splitButtons->addStretch();
    auto *page = static_cast<QVBoxLayout *>(tshPhase->layout());
    page->insertLayout(1, phaseButtons);
    page->addLayout(splitButtons);
}

void TFormTcdvTod::Retranslate()
{
    TfrmBase::Retranslate();
    for (QAction *a : findChildren<QAction *>()) {
        const QString text = Tx(a->objectName() + QStringLiteral(".Caption"));
        if (!a->objectName().isEmpty() && !text.isEmpty() && text != a->objectName() + QStringLiteral(".Caption"))
            a->setText(text);
    }
    btnClose->setText(Tx(QStringLiteral("actClose.Caption")));
    pclTCDVTOD->setTabText(0, Tx(QStringLiteral("tshPhase.Caption")));
    pclTCDVTOD->setTabText(1, Tx(QStringLiteral("tshSignalMap.Caption")));
    pclTCDVTOD->setTabText(2, Tx(QStringLiteral("tshInOutPed.Caption")));
    gtvPhase->Retranslate(TcdvTod::TextTable);
    gtvSplit->Retranslate(TcdvTod::TextTable);
    if (FGroup) {
        FGroup->gtvSADayPlan->Retranslate(TcdvTod::TextTable);
        FGroup->gtvSASpecialPlan->Retranslate(TcdvTod::TextTable);
    }
    ApplySplitBands();
    if (FMaps)
        FMaps->Retranslate(); // the ring menus' keys after the captions above
    // Five rows of each grid of the phase page under its headers as captioned now.
    for (TGridView *v : tshPhase->findChildren<TGridView *>())
        v->setMinimumHeight(GridHeightForRows(v, 5));
}

// The phase band of the time-plan grid carries the phase numbers 1..8 under
// its caption, each over the A and B split of that phase.
void TFormTcdvTod::ApplySplitBands()
{
    QList<TGridBand> bands = gtvSplit->Header()->Bands();
    const QString phase = Tx(QStringLiteral("bndPhase.Caption"));
    for (TGridBand &b : bands) {
        if (b.Caption == phase) {
            b.Parts.clear();
            for (int n = 1; n <= 8; ++n)
                b.Parts << QString::number(n);
        }
    }
    gtvSplit->Header()->SetBands(bands);
}

bool TFormTcdvTod::Shown() const
{
    return DM && lblTCDV_NAME->text() != KIT_T(T_NotExist);
}

bool TFormTcdvTod::PhaseEdited() const
{
    return FPhaseModel->HasChanges();
}

bool TFormTcdvTod::SplitEdited() const
{
    return FSplitModel->HasChanges() || (FGroup && FGroup->Edited());
}

int TFormTcdvTod::PlanNumber() const
{
    return ClampPlanNumber(spnTODNo->value());
}

void TFormTcdvTod::UpdateActions()
{
    if (!actPhaseSave)
        return;
    const bool shown = Shown();
    bool copyChecked = false;
    for (QCheckBox *b : grpSelSplit)
        copyChecked = copyChecked || (b->isChecked() && b->isEnabled());
    for (QAction *a : {actPhaseSearch, actSplitSearch, actSplitValidate})
        a->setEnabled(shown);
    // A cell editor open on a page's grid holds an edit the page's Save takes first
    // (the save posts it), as every grid of the kit does.
    const auto editing = [](const TGridView *v) { return v && v->indexWidget(v->currentIndex()); };
    actPhaseSave->setEnabled(shown && (PhaseEdited() || editing(gtvPhase)) && !FPhaseLoadFailed);
    // The time-plan page saves the group's plans with it: a failed load of either stops it.
    const bool splitPageLoaded = !FSplitLoadFailed && !FGroup->LoadFailed();
    actSplitSave->setEnabled(shown && (SplitEdited() || editing(gtvSplit)) && splitPageLoaded);
    actSplitMultiCopy->setEnabled(shown && copyChecked && !IsVirtual() && !FSplitLoadFailed);
    actEditMvmt->setEnabled(shown);
    for (QAction *a : {actPhaseCopy, actPhasePaste, actPhaseDel, actPhaseExport})
        a->setEnabled(FSearched && !FPhaseLoadFailed);
    for (QAction *a : {actSplitCopy, actSplitExport})
        a->setEnabled(FSearched && !FSplitLoadFailed);
    // A virtual intersection shows its main intersection's time plan: nothing of it may change here.
    for (QAction *a : {actSplitPaste, actSplitPasteAll, actSplitDel})
        a->setEnabled(FSearched && !IsVirtual() && !FSplitLoadFailed);
    FGroup->SetDeletesEnabled(FSearched && !IsVirtual());
    // The group's day plan is copied only while a group is shown.
    FGroup->actDayPlanMultiCopy->setEnabled(shown && FSearched && copyChecked && FSA_ID > 0 && !IsVirtual()
                                            && !FGroup->LoadFailed());
}

// ------------------------------------------------------------ intersection and class

void TFormTcdvTod::SetTCDV_ID(int lcNo)
{
    // The intersection's lookups first: when they lose the connection the box says
    // so and the intersection shown stays, with its grids and their edits (a lookup
    // that failed would read as an unknown intersection and empty them).
    DM->BeginQuietLoss();
    const TLcTypeEx type = GetLcTypeEx(lcNo);
    const QString name = GetLcName(lcNo);
    const int saNo = GetLcSaNo(lcNo);
    const QString saName = GetSaName(saNo);
    int mainLcNo = 0;
    {
        QSqlQuery q(DM->ReadCon());
        q.prepare(QStringLiteral(" SELECT MAIN_LCNO FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO "));
        q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
        if (DM->QueryOpen(q, this))
            mainLcNo = q.value(0).isNull() ? 0 : q.value(0).toInt();
    }
    const QSqlError lost = DM->EndQuietLoss();
    if (lost.isValid()) {
        DM->ShowOperationError(this, lost, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        const QSignalBlocker block(edtTCDV);
        edtTCDV->setText(FTCDV_ID > 0 ? QString::number(FTCDV_ID) : QString());
        return;
    }
    FSearched = false;
    FTCDV_ID = lcNo;
    FLCType = type;
    lblTCDV_NAME->setText(name);
    FSA_ID = saNo;
    lblSA_NAME->setText(FSA_ID != 0 ? QStringLiteral("%1 : %2").arg(FSA_ID).arg(saName) : saName);
    if (Shown()) {
        edtTCDV->setText(QString::number(lcNo));
        FSearched = true;
        FVirtualTCDV_ID = mainLcNo;
        pclTCDVTOD->setTabVisible(1, !IsVirtual());
        pclTCDVTOD->setTabVisible(2, !IsVirtual());
        LoadAll();
    } else {
        FVirtualTCDV_ID = 0;
        ClearGrids();
    }
    if (FPhaseModel->RecordCount() > 0)
        gtvPhase->FocusRecord(0);
    if (FSplitModel->RecordCount() > 0)
        gtvSplit->FocusRecord(0);
    UpdateActions();
}

void TFormTcdvTod::PhaseRowFocused(int rec)
{
    if (IsVirtual())
        return;
    const int col = FSplitModel->ColumnIndex(SplitColumnOfPhaseRow(*FPhaseModel, rec));
    if (col < 0 || gtvSplit->DisplayCount() == 0)
        return;
    int splitRec = gtvSplit->FocusedRecord();
    if (splitRec < 0)
        splitRec = gtvSplit->RecordAtDisplay(0);
    gtvSplit->FocusRecord(splitRec, col);
}

void TFormTcdvTod::ClearGrids()
{
    gtvPhase->PostEdit();
    gtvSplit->PostEdit();
    FPhaseModel->Clear();
    FSplitModel->Clear();
    FMaps->Clear();
    FGroup->Clear();
    FPhaseShown.clear();
    FSplitShown.clear();
    UpdateActions();
}

void TFormTcdvTod::SetPLAN_CLSS(int index)
{
    FPLAN_CLSS = index + 1;
    LoadAll();
}

void TFormTcdvTod::SetupByLcType()
{
    QStringList current;
    for (int i = 0; i < cbxGennType->count(); ++i)
        current << cbxGennType->itemText(i);
    const int remembered = cbxGennType->currentIndex();
    const TPlanClassSetup s = TcdvTod::SetupByLcType(FLCType, current, remembered);
    {
        QSignalBlocker block(cbxGennType);
        if (s.Changed) {
            cbxGennType->clear();
            cbxGennType->addItems(s.Entries);
        }
        cbxGennType->setCurrentIndex(s.Index);
    }
    // The grids hold the class the list shows: a moved index takes the class along.
    if (s.Index != remembered || FPLAN_CLSS > s.Entries.size())
        FPLAN_CLSS = s.Index + 1;
    const bool inOut = TodOutputMap::HasOutputMap(FLCType, IsVirtual());
    if (!inOut && pclTCDVTOD->currentWidget() == tshInOutPed)
        pclTCDVTOD->setCurrentWidget(sbxPhase);
    pclTCDVTOD->setTabVisible(2, inOut);
    if (IsVirtual() && pclTCDVTOD->currentWidget() == tshSignalMap)
        pclTCDVTOD->setCurrentWidget(sbxPhase);
    pclTCDVTOD->setTabVisible(1, !IsVirtual());
}

TRingType TFormTcdvTod::FocusedGrid() const
{
    return FMaps ? FMaps->FocusedGrid() : rtNone;
}

void TFormTcdvTod::LoadAll()
{
    SetupByLcType();
    // Without an intersection nothing is loaded, nothing can be edited or saved.
    if (!Shown()) {
        ClearGrids();
        return;
    }
    // One load of every grid: a lost connection is told in one box, after all of them.
    DM->RunAsOneOperation(
        this,
        [this] {
            LoadPhaseGrid();
            LoadSplitGrid();
            CheckPlanNumbers();
            FMaps->SetTarget(FTCDV_ID, FPLAN_CLSS, FLCType, IsVirtual());
            FMaps->LoadSignalMaps();
            if (pclTCDVTOD->isTabVisible(2))
                FMaps->LoadOutputMap();
        },
        DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    UpdateActions();
}

bool TFormTcdvTod::GridLoadFailed(TGridModel *model, const QSqlError &error, bool sameShown)
{
    DM->ShowOperationError(this, error, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    // The rows shown stay, edits and all, when the connection was lost on a reload
    // of the same: the next save or search works once it is back.
    if (IsConnectionLost(error) && sameShown)
        return false;
    // Anything else leaves nothing to edit or save over the stored rows.
    model->Clear();
    model->SetReadOnly(true);
    return true;
}

void TFormTcdvTod::LoadPhaseGrid()
{
    gtvPhase->PostEdit();
    // Through the data module's read: once more on a new connection when it was lost.
    // The grid is filled only when the read succeeded.
    const QList<int> loading{FTCDV_ID, FPLAN_CLSS, FVirtualTCDV_ID};
    QSqlError sqlError;
    const bool ok = DM->RunRead(
        [&](QSqlDatabase db, QSqlError *e) {
            return TcdvTod::LoadPhaseGrid(db, FPhaseModel, FTCDV_ID, FPLAN_CLSS, FVirtualTCDV_ID, nullptr, e,
                                          &FVirtualPhases)
                >= 0;
        },
        &sqlError);
    if (ok) {
        // (the phase rows the rings' save checks are those shown now)
        if (FMaps && !IsVirtual())
            FMaps->ReadPhasesAsRead();
        FPhaseLoadFailed = false;
        FPhaseShown = loading;
        FPhaseModel->SetReadOnly(false);
        if (FPhaseModel->RecordCount() > 0)
            gtvPhase->FocusRecord(0);
    } else if (GridLoadFailed(FPhaseModel, sqlError, !FPhaseLoadFailed && FPhaseShown == loading)) {
        FPhaseLoadFailed = true;
        FPhaseShown.clear();
    }
    UpdateActions();
}

void TFormTcdvTod::LoadSplitGrid()
{
    gtvSplit->PostEdit();
    const QList<int> loading{FTCDV_ID, FSA_ID, PlanNumber(), FVirtualTCDV_ID};
    // From here the grids hold this plan number (emptied when its read fails).
    FPlanHeld = PlanNumber();
    // The time plan and the group's plans under it: one box for a lost connection.
    DM->RunAsOneOperation(
        this,
        [&] {
            QSqlError sqlError;
            const bool ok = DM->RunRead(
                [&](QSqlDatabase db, QSqlError *e) {
                    return TcdvTod::LoadSplitGrid(db, FSplitModel, FTCDV_ID, FSA_ID, PlanNumber(), FVirtualTCDV_ID,
                                                  nullptr, e);
                },
                &sqlError);
            if (ok) {
                FSplitLoadFailed = false;
                FSplitShown = loading;
                FSplitModel->SetReadOnly(false);
            } else if (GridLoadFailed(FSplitModel, sqlError, !FSplitLoadFailed && FSplitShown == loading)) {
                FSplitLoadFailed = true;
                FSplitShown.clear();
            }
            MergeEqualNeighbourCells(gtvSplit, FSplitModel->ColumnIndex(QStringLiteral("SA_APLANINDEX")));
            FGroup->Load(FSA_ID, PlanNumber(), FSplitModel, IsVirtual());
        },
        DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    UpdateActions();
}

void TFormTcdvTod::CheckPlanNumbers()
{
    const QVector<int> chk = TcdvTod::CheckPlanNumbers(DM->ReadCon(), DM->DBInfo().DBType, FSA_ID, FTCDV_ID);
    for (int i = 0; i < chk.size() && i < grpSelSplit.size(); ++i) {
        QPalette p = grpSelSplit[i]->palette();
        p.setColor(QPalette::WindowText, chk[i] == 1 ? palette().color(QPalette::WindowText) : QColor(255, 0, 0));
        grpSelSplit[i]->setPalette(p);
        grpSelSplit[i]->setProperty("planComplete", chk[i] == 1);
    }
}

void TFormTcdvTod::PickIntersection()
{
    auto *picker = new TfrmTCDV_S(this);
    picker->setWindowTitle(KIT_T(T_TcdvSTitle));
    picker->chxOnlySgnl->setChecked(true);
    picker->chxOnlySgnl->setVisible(false);
    picker->FTCDV_ID = FTCDV_ID;
    if (picker->exec() == QDialog::Accepted)
        ChooseTCDV_ID(picker->qryTCDVINT_LCNO().toInt());
    delete picker;
}

void TFormTcdvTod::spnTODNoChanged(int value)
{
    const int plan = ClampPlanNumber(value);
    // Another plan number reloads the time plan: its unsaved edits ask first.
    if (plan != FPlanHeld && FSearched && !ConfirmDiscard({FSplitMember})) {
        const QSignalBlocker block(spnTODNo);
        spnTODNo->setValue(FPlanHeld);
        FPlanShown = FPlanHeld;
        UpdateActions();
        return;
    }
    FPlanShown = plan;
    for (int i = 0; i < grpSelSplit.size(); ++i) {
        grpSelSplit[i]->setEnabled(i + 1 != plan);
        if (i + 1 == plan)
            grpSelSplit[i]->setChecked(false);
    }
    // The grids hold an intersection (whatever its box shows meanwhile): the plan
    // of the new number is read for that one, never left under the old rows.
    if (FSearched && plan != FPlanHeld) {
        ShowHeldTCDV();
        LoadSplitGrid();
        CheckPlanNumbers();
    }
    UpdateActions();
}

bool TFormTcdvTod::TakeSpinnerPlan()
{
    if (!FSearched || PlanNumber() == FPlanHeld)
        return true;
    spnTODNoChanged(spnTODNo->value());
    return PlanNumber() == FPlanHeld;
}

// ------------------------------------------------------------ phases

void TFormTcdvTod::actPhaseSearchExecute()
{
    if (!SearchShownNumber())
        LoadPhaseGrid();
}

bool TFormTcdvTod::SearchShownNumber()
{
    // The search loads the number the box shows (asking first before edits
    // are dropped); true when it was another than the one shown.
    const int shown = edtTCDV->text().trimmed().toInt();
    if (shown == FTCDV_ID)
        return false;
    ChooseTCDV_ID(shown);
    return true;
}

void TFormTcdvTod::ShowHeldTCDV()
{
    if (edtTCDV->text().trimmed().toInt() == FTCDV_ID)
        return;
    const QSignalBlocker block(edtTCDV);
    edtTCDV->setText(QString::number(FTCDV_ID));
    lblTCDV_NAME->setText(GetLcName(FTCDV_ID));
}

void TFormTcdvTod::actPhaseSaveExecute()
{
    SaveFirstPage();
}

void TFormTcdvTod::actPhaseCopyExecute()
{
    const int rec = gtvPhase->FocusedRecord();
    if (rec >= 0)
        QApplication::clipboard()->setText(PhaseRowText(*FPhaseModel, rec));
}

void TFormTcdvTod::ShowRefused(const QString &message)
{
    ShowMsgDlg(this, DM->G_APP_TITLE, message, Tx(QStringLiteral("IDS_676")), QString(), mkWarning);
}

void TFormTcdvTod::actPhasePasteExecute()
{
    const int rec = gtvPhase->FocusedRecord();
    if (rec < 0)
        return;
    gtvPhase->PostEdit();
    const TEditResult r = PastePhaseRow(FPhaseModel, rec, QApplication::clipboard()->text(), IsVirtual());
    if (!r.Ok)
        ShowRefused(r.Message);
    UpdateActions();
}

void TFormTcdvTod::actPhaseDelExecute()
{
    DelNoAddExecute(gtvPhase, FPhaseModel->StateIdx());
    UpdateActions();
}

void TFormTcdvTod::actEditMvmtExecute()
{
    if (QWidget *open = TWindowRegistry::Find(kMvmtEditor)) {
        TWindowRegistry::BringToFront(open);
        return;
    }
    PSTT_LC_INFO live;
    if (ILiveState *state = ServiceOf<ILiveState>(FMain); state && state->LiveLcInfoSet())
        live = state->LiveLcInfoSet()->GetLcInfo(FTCDV_ID);
    const TWindowClassHooks *hooks = TMainOpeners::Hooks(kMvmtEditor);
    if (!live || !hooks || !hooks->Create) {
        ShowMsgDlg(this, DM->G_APP_TITLE, Tx(QStringLiteral("IDS_938")), actEditMvmt->text(), QString(), mkInformation);
        return;
    }
    TOpenContext ctx;
    ctx.Main = FMain;
    ctx.Owner = this;
    ctx.ActionName = actEditMvmt->objectName();
    ctx.Caption = actEditMvmt->text();
    ctx.TCDV_ID = FTCDV_ID;
    QPointer<QWidget> w;
    TMainOpeners::Opening(this, [&] {
        w = hooks->Create(ctx);
        if (!w)
            return;
        w->setWindowFlag(Qt::Window, true);
        w->setWindowTitle(actEditMvmt->text());
        TOpenArgs args;
        args.TCDV_ID = FTCDV_ID;
        args.Position = TOpenPosition{live->cx.str(), live->cy.str(), QString()};
        args.PlanClass = FPLAN_CLSS;
        TMainOpeners::Apply(*hooks, w, args);
    });
    if (!w)
        return;
    TWindowRegistry::Register(kMvmtEditor, w);
    TWindowRegistry::Show(w);
}

void TFormTcdvTod::PickMovement(int rec)
{
    const int col = FPhaseModel->ColumnIndex(QStringLiteral("INT_FLOWNUMBER"));
    if (!FSearched || rec < 0 || rec >= FPhaseModel->RecordCount()
        || !PhaseCellEditable(*FPhaseModel, rec, col, IsVirtual()))
        return;
    auto *picker = new TfrmMvmt_S(this);
    picker->setWindowTitle(Tx(QStringLiteral("IDS_658")));
    if (picker->exec() == QDialog::Accepted && picker->SelectedMvmtNo > 0)
        EditPhaseCell(FPhaseModel, rec, col, picker->SelectedMvmtNo, IsVirtual());
    delete picker;
    UpdateActions();
}

void TFormTcdvTod::PickLink(int rec)
{
    const int col = FPhaseModel->ColumnIndex(QStringLiteral("LINK_ID"));
    if (!FSearched || rec < 0 || rec >= FPhaseModel->RecordCount()
        || !PhaseCellEditable(*FPhaseModel, rec, col, IsVirtual()))
        return;
    auto *picker = new TfrmLink_S(this);
    picker->setWindowTitle(KIT_T(T_LinkSTitle));
    if (picker->exec() == QDialog::Accepted)
        EditPhaseCell(FPhaseModel, rec, col, picker->qryLinkListLINK_ID().toString(), IsVirtual());
    delete picker;
    UpdateActions();
}

// ------------------------------------------------------------ time plans

void TFormTcdvTod::actSplitSearchExecute()
{
    if (SearchShownNumber())
        return;
    LoadSplitGrid();
    CheckPlanNumbers();
}

void TFormTcdvTod::actSplitValidateExecute()
{
    QString mark;
    const int rec = ValidateSplits(FSplitModel, &mark);
    if (rec < 0) {
        ShowMsgDlg(this, DM->G_APP_TITLE, Tx(QStringLiteral("IDS_942")), Tx(QStringLiteral("IDS_943")), QString(),
                   mkInformation);
        return;
    }
    int col = gtvSplit->FocusedColumn();
    const QString name = col >= 0 ? FSplitModel->Column(col).Name : QString();
    if (mark == QLatin1String("1") && name.startsWith(QLatin1String("INT_BSPLIT")))
        col -= 1;
    else if (mark == QLatin1String("2") && name.startsWith(QLatin1String("INT_ASPLIT")))
        col += 1;
    gtvSplit->FocusRecord(rec, col);
    ShowMsgDlg(this, DM->G_APP_TITLE, Tx(QStringLiteral("IDS_941")), Tx(QStringLiteral("IDS_943")), QString(),
               mkWarning);
}

void TFormTcdvTod::actSplitSaveExecute()
{
    SaveFirstPage();
}

void TFormTcdvTod::SaveFirstPage()
{
    // A plan number the grids do not hold is read first (or put back).
    if (!TakeSpinnerPlan())
        return;
    // Saved under, and reloaded for, the intersection the grids hold.
    ShowHeldTCDV();
    TEditSaveOptions o;
    o.Members = {FPhaseMember, FSplitMember};
    o.OnCommitted = [this](const TEditWriteResult &) { FREFRESH_TCDV_TOD = true; };
    EditSessionSave(this, Session(), o);
    UpdateActions();
}

bool TFormTcdvTod::ChooseTCDV_ID(int lcNo)
{
    // The same number loads again as well: it asks too.
    if (!ConfirmDiscard()) {
        // No: the edits and the intersection shown stay.
        const QSignalBlocker block(edtTCDV);
        edtTCDV->setText(QString::number(FTCDV_ID));
        lblTCDV_NAME->setText(GetLcName(FTCDV_ID));
        return false;
    }
    SetTCDV_ID(lcNo);
    return true;
}

bool TFormTcdvTod::ChoosePLAN_CLSS(int index)
{
    if (!ConfirmDiscard()) {
        const QSignalBlocker block(cbxGennType);
        cbxGennType->setCurrentIndex(FPLAN_CLSS - 1);
        return false;
    }
    SetPLAN_CLSS(index);
    return true;
}

void TFormTcdvTod::BuildSession()
{
    TEditMember phases;
    phases.Name = QStringLiteral("phases");
    phases.Dirty = [this] { return PhaseEdited(); };
    phases.Post = [this] { gtvPhase->PostEdit(); };
    phases.Check = [this] { return GridCheckProblem(gtvPhase, CheckPhaseRows(*FPhaseModel)); };
    phases.Write = [this](QSqlDatabase db) {
        const TGridSaveResult r = SavePhases(db, *FPhaseModel, FTCDV_ID, FPLAN_CLSS, IsVirtual(), FVirtualPhases);
        if (!r.Ok)
            ThrowSaveFailure(r.Error, r.DbError);
        return r.Count;
    };
    phases.Reload = [this] { actPhaseSearchExecute(); };
    FPhaseMember = Session().Add(phases);

    TEditMember splits;
    splits.Name = QStringLiteral("splits");
    splits.Dirty = [this] { return SplitEdited(); };
    splits.Post = [this] {
        gtvSplit->PostEdit();
        FGroup->PostEdits();
    };
    // Every problem of the time plan is a missing value.
    splits.Check = [this] {
        const TGridCheckResult check = CheckSplitRows(*FSplitModel);
        return GridCheckProblem(gtvSplit, check, KIT_T(T_CheckRequiredField), KIT_T(T_CheckRequiredField));
    };
    // Every deleted row asks; the last answer decides.
    splits.Prepare = [this] {
        FKeepCycles = false;
        for (int rec = 0; rec < FSplitModel->RecordCount(); ++rec) {
            if (FSplitModel->RowStateOf(rec) != TRowState::Deleted)
                continue;
            FKeepCycles = ShowMsgDlg(this, DM->G_APP_TITLE, Tx(QStringLiteral("IDS_936")),
                                     Tx(QStringLiteral("IDS_937")), QString(), mkQuestion)
                == mrNo;
        }
        return true;
    };
    splits.Write = [this](QSqlDatabase db) {
        // Under the plan number the rows were read with.
        const TSplitSaveResult r
            = SaveSplits(db, DM->DBInfo().DBType, *FSplitModel, FTCDV_ID, FSA_ID, HeldPlanNumber(), FKeepCycles,
                         [this, db] { return FGroup->Write(db, FSA_ID, HeldPlanNumber()); });
        if (!r.Ok)
            ThrowSaveFailure(r.Error, r.DbError);
        return r.Count;
    };
    splits.Reload = [this] { actSplitSearchExecute(); };
    FSplitMember = Session().Add(splits);

    // The map pages save on their own page; their unsaved edits ask before they are dropped.
    Session().Add(FMaps->SignalMapMember());
    Session().Add(FMaps->OutputMapMember());
}

void TFormTcdvTod::actSplitMultiCopyExecute()
{
    QStringList names;
    QList<int> targets;
    for (int i = 0; i < grpSelSplit.size(); ++i) {
        if (grpSelSplit[i]->isChecked()) {
            names << grpSelSplit[i]->text();
            targets << i + 1;
        }
    }
    const QString question = Tx(QStringLiteral("IDS_934")).replace(QStringLiteral("%s"), names.join(QLatin1Char(',')));
    // The targets as they stand when the question is asked: the copy writes over them
    // only as read (one another console touched meanwhile is asked about again).
    const int saNo = FSA_ID, lcNo = IsVirtual() ? FVirtualTCDV_ID : FTCDV_ID, plan = HeldPlanNumber();
    TPlanTargets asRead;
    QSqlError readError;
    if (!DM->RunRead(ReadReportingFailure([&](QSqlDatabase db) { asRead = ReadPlanTargets(db, saNo, lcNo, targets); }),
                     &readError)) {
        DM->ShowOperationError(this, readError, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return;
    }
    if (ShowMsgDlg(this, DM->G_APP_TITLE, question, Tx(QStringLiteral("IDS_935")), QString(), mkQuestion) != mrYes)
        return;
    // The plan as this window read it; rows another console touched since are asked
    // about first: No to the plan copies nothing, No to a target copies to the others.
    const TDBType type = DM->DBInfo().DBType;
    TSplitSaveResult copied;
    const auto othersCopied = [&copied] { return copied.Count > 0; };
    const TGridsSaveResult r = RunGridsSave(this, {FSplitModel}, othersCopied, [&](QSqlDatabase db) {
        copied = CopyPlan(db, type, *FSplitModel, saNo, lcNo, plan, targets, asRead);
        if (!copied.Ok)
            ThrowSaveFailure(copied.Error, copied.DbError);
    });
    if (r.Cancelled)
        return;
    if (!r.Tx.Ok) {
        // The copies went to other plans: the shown plan stays as it is either way.
        DM->ShowSaveFailure(this, r.Tx.Error, r.Tx.DbError, r.Tx.OutcomeUnknown);
        return;
    }
    if (copied.Count > 0)
        FREFRESH_TCDV_TOD = true;
    if (copied.LeftOut > 0 || copied.Count == 0) {
        // targets left as another console stored them: said only when others were copied
        // (nothing copied: nothing said)
        if (copied.Count > 0)
            ShowLeftOutSaved(this);
        return;
    }
    ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SaveSuccessMsg), KIT_T(T_SaveSuccessCaption), QString(), mkInformation);
}

void TFormTcdvTod::actSplitCopyExecute()
{
    const int rec = gtvSplit->FocusedRecord();
    if (rec >= 0)
        QApplication::clipboard()->setText(SplitRowText(*FSplitModel, rec));
}

void TFormTcdvTod::PasteSplit(int mode)
{
    const int rec = gtvSplit->FocusedRecord();
    if (rec < 0 || IsVirtual())
        return;
    gtvSplit->PostEdit();
    const TEditResult r
        = PasteSplitRow(FSplitModel, rec, QApplication::clipboard()->text(), TSplitPasteMode(mode), IsVirtual());
    if (!r.Ok)
        ShowRefused(r.Message);
    UpdateActions();
}

void TFormTcdvTod::actSplitPasteExecute()
{
    const int col = gtvSplit->FocusedColumn();
    PasteSplit(PasteModeForColumn(col >= 0 ? FSplitModel->Column(col).Name : QString()));
}

void TFormTcdvTod::actSplitPasteAllExecute()
{
    PasteSplit(spmAll);
}

void TFormTcdvTod::actSplitDelExecute()
{
    if (IsVirtual())
        return;
    DelNoAddExecute(gtvSplit, FSplitModel->StateIdx());
    UpdateActions();
}

void TFormTcdvTod::ExportGrid(TGridView *grid, const QString &prefixKey)
{
    if (GridExportRunning(grid))
        return;
    const QString name = lblTCDV_NAME->text() + Tx(prefixKey) + cbxGennType->currentText() + QStringLiteral(")");
    const QString file = AskSaveFile(this, windowTitle(), name, QStringLiteral("Excel 통합 문서(*.xlsx)|*.xlsx"),
                                     QStringLiteral("xlsx"));
    if (file.isEmpty())
        return;
    QString error;
    // Written on a worker while the window goes on serving its events.
    const TAsideWrite outcome = ExportGridAside(grid, file, false, &error);
    if (outcome == TAsideWrite::Cancelled)
        ShowExportCancelled(this);
    if (outcome == TAsideWrite::Failed)
        ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SaveFailMsg), KIT_T(T_SaveFailCaption), error, mkError);
    if (outcome != TAsideWrite::Written)
        return;
    OpenExcel(this, file, DM->G_EXCEL_PATH, KIT_T(T_FileOpenMsg), KIT_T(T_FileOpenCaption));
}

// ------------------------------------------------------------ life cycle

void TFormTcdvTod::showEvent(QShowEvent *e)
{
    TfrmBase::showEvent(e);
    if (FShownOnce)
        return;
    FShownOnce = true;
    {
        QSignalBlocker block(cbxGennType);
        cbxGennType->setCurrentIndex(0);
    }
    SetPLAN_CLSS(0);
}

void TFormTcdvTod::closeEvent(QCloseEvent *e)
{
    TfrmBase::closeEvent(e);
    if (e->isAccepted())
        RaiseRefresh();
}

void TFormTcdvTod::done(int result)
{
    RaiseRefresh();
    TfrmBase::done(result);
}

// Raised once, after a committed save only.
void TFormTcdvTod::RaiseRefresh()
{
    if (!FREFRESH_TCDV_TOD)
        return;
    RaiseInAppMessage(&TInAppMessage::REFRESH_TCDV_TOD);
    FREFRESH_TCDV_TOD = false;
}
