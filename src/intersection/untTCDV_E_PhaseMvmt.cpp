/*
 * The editor of phase movement arrows on a map page. A process-wide host supplies the page factory
 * and an optional colour chooser. SetTCDV_ID reads the controller type, the main intersection and
 * the stored points, and the type decides which plan classes are offered. showEvent reads the
 * window settings, loads the page and fills the name and phase list. The page's messages go
 * through FMapLink: a load step draws the stored arrows. Search draws the stored arrows and Init
 * draws default ones, both from FMovements and FSettings. The save button sends save scripts to
 * the page. The console messages that answer them are collected by a TMvmtSaver, and
 * WriteCollected writes them on a worker. It asks about rows another console changed, and keeps
 * FPointsRead as the base the next save compares against.
 */
#include "intersection/untTCDV_E_PhaseMvmt.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/windows/InAppMessage.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/grid/GridControllerUnit.h"
#include "core/progress/WindowWait.h"
#include "core/legend/PhaseImageList.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"
#include "foundation/JsEscape.h"

namespace {

// One key used for the window core and for every text lookup in Retranslate.
const QString kPhaseMvmtTable = QStringLiteral("TfrmTCDV_E_PhaseMvmt");

// A single host per process, created on first use. Windows read it when they need it: MakePage at
// construction, ChooseColor at each colour click.
TMvmtEditorHost &HostRef()
{
    static TMvmtEditorHost host;
    return host;
}

} // namespace

void SetMvmtEditorHost(const TMvmtEditorHost &host)
{
    // Replaces the whole host, so members not set in the new host become empty.
    HostRef() = host;
}

const TMvmtEditorHost &MvmtEditorHost()
{
    return HostRef();
}

TfrmTCDV_E_PhaseMvmt::TfrmTCDV_E_PhaseMvmt(QWidget *owner, const PSTT_LC_INFO &liveRecord)
    : QWidget(owner), FLC_INFO(liveRecord)
{
    setObjectName(QStringLiteral("frmTCDV_E_PhaseMvmt"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    if (owner)
        setWindowFlag(Qt::Window, true);
    FIniFile = DM ? DM->IniFileName() : QString();
    if (FLC_INFO)
        SetTCDV_ID(FLC_INFO->tcdv_id);
    BuildUi();
    FCore = new TWindowCore(this, kPhaseMvmtTable, [this] { Retranslate(); });
    // The core calls Retranslate again on later language changes. This first call puts texts on
    // the new widgets.
    FCore->Lang()->Retranslate();
    // A page still loading keeps the window; arrows not saved are dropped only when
    // the operator agrees.
    FCore->SetCanClose([this] { return !(FPage && FPage->IsLoading()) && FCore->ConfirmDiscard(); });
    FCore->GuardClose();
    ApplyAdminMode();
    FillPlanClasses(); // by the controller type SetTCDV_ID read
    FCore->Session().Add(PageEditsMember(&FMapLink));
    // The arrow page.
    if (MvmtEditorHost().MakePage)
        FPage = MvmtEditorHost().MakePage(this, pnlMapView);
    if (FPage)
        FPage->SetMapViewInit([this] { InitMapView(); });
}

TfrmTCDV_E_PhaseMvmt::~TfrmTCDV_E_PhaseMvmt() = default;

void TfrmTCDV_E_PhaseMvmt::BuildUi()
{
    resize(1100, 760);
    auto *root = new QHBoxLayout(this);
    auto *side = new QVBoxLayout;
    root->addLayout(side, 0);

    lblTCDV_ID = new QLabel(this);
    lblTCDV_ID->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblTCDV_ID->setObjectName(QStringLiteral("lblTCDV_ID"));
    side->addWidget(lblTCDV_ID);

    side->addWidget(BuildPhasePage(), 1);
    side->addWidget(BuildDisplayPanel());

    auto *btns = new QHBoxLayout;
    btnSearch = new QPushButton(this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnInit = new QPushButton(this);
    btnInit->setObjectName(QStringLiteral("btnInit"));
    btnSave = new QPushButton(this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btns->addWidget(btnSearch);
    btns->addWidget(btnInit);
    btns->addWidget(btnSave);
    side->addLayout(btns);
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    side->addWidget(lblHint);

    BuildMapSide(root);
    ConnectUi();
}

// The page of the plan class and its phases: the phase list and a button per phase and ring.
QWidget *TfrmTCDV_E_PhaseMvmt::BuildPhasePage()
{
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    auto *tab = new QWidget(pgcMain);
    auto *tabLay = new QVBoxLayout(tab);
    cbxGennType = new QComboBox(tab);
    cbxGennType->setObjectName(QStringLiteral("cbxGennType"));
    tabLay->addWidget(cbxGennType);
    // Three columns: phase number, ring letter and flow number. The phase item also carries the
    // numeric ring in UserRole, which SelectCurrentRow uses.
    gtvPhase = new QTableWidget(0, 3, tab);
    gtvPhase->setObjectName(QStringLiteral("gtvPhase"));
    gtvPhase->setSelectionBehavior(QAbstractItemView::SelectRows);
    gtvPhase->setSelectionMode(QAbstractItemView::SingleSelection);
    gtvPhase->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gtvPhase->verticalHeader()->hide();
    tabLay->addWidget(gtvPhase, 1);

    auto *buttons = new QGridLayout;
    // Buttons are appended phase by phase with the rings inside. Each ring takes two grid rows
    // (button, then label) and each phase one column.
    for (int phase = 1; phase <= MVMT_PHASES; ++phase)
        for (int ring = 1; ring <= MVMT_RINGS; ++ring) {
            auto *b = new QToolButton(tab);
            b->setObjectName(QStringLiteral("btnPhase%1%2").arg(phase).arg(ring));
            b->setCheckable(true);
            b->setAutoExclusive(false);
            // The tag packs phase and ring: phase 3, ring 2 gives 32, and PhaseClick splits it
            // back with / 10 and % 10.
            b->setProperty("Tag", phase * 10 + ring);
            connect(b, &QToolButton::clicked, this, [this, phase, ring] { PhaseClick(phase * 10 + ring); });
            auto *l = new QLabel(tab);
            l->setObjectName(QStringLiteral("lblPhase%1%2").arg(phase).arg(ring));
            l->setAlignment(Qt::AlignCenter);
            buttons->addWidget(b, (ring - 1) * 2, phase - 1);
            buttons->addWidget(l, (ring - 1) * 2 + 1, phase - 1);
            FBtnGroup << b;
            FLblGroup << l;
        }
    tabLay->addLayout(buttons);
    pgcMain->addTab(tab, QString());
    return pgcMain;
}

// The movement pictures and the number boxes of the arrows' size, offsets and angle.
QWidget *TfrmTCDV_E_PhaseMvmt::BuildDisplayPanel()
{
    pnlDisplay = new QWidget(this);
    pnlDisplay->setObjectName(QStringLiteral("pnlDisplay"));
    auto *disp = new QGridLayout(pnlDisplay);
    lblMovement = new QLabel(pnlDisplay);
    lblMovement->setObjectName(QStringLiteral("lblMovement"));
    lblSelMovement = new QLabel(pnlDisplay);
    lblSelMovement->setObjectName(QStringLiteral("lblSelMovement"));
    for (QLabel *l : {lblMovement, lblSelMovement}) {
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    disp->addWidget(lblMovement, 0, 0);
    disp->addWidget(lblSelMovement, 0, 1);
    // Every arrow number box is made the same way, with its range. For example, the offsets run
    // from -50 to 50.
    auto box = [this](const char *name, int lo, int hi) {
        auto *s = new QSpinBox(pnlDisplay);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        return s;
    };
    edtMvmtLength = box("edtMvmtLength", 0, 200);
    edtMvmtSize = box("edtMvmtSize", 0, 100);
    edtOffsetXSize = box("edtOffsetXSize", -50, 50);
    edtOffsetYSize = box("edtOffsetYSize", -50, 50);
    edtOffsetLSize = box("edtOffsetLSize", -50, 50);
    edtResetAngle = box("edtResetAngle", -360, 360);
    int row = 1;
    for (QSpinBox *s : {edtMvmtLength, edtMvmtSize, edtOffsetXSize, edtOffsetYSize, edtOffsetLSize, edtResetAngle}) {
        auto *l = new QLabel(pnlDisplay);
        // The label's name is "lbl" plus the box name without "edt", so edtMvmtLength pairs with
        // lblMvmtLength. Retranslate and ApplyAdminMode find labels by this name.
        l->setObjectName(QStringLiteral("lbl") + s->objectName().mid(3));
        l->setBuddy(s);
        disp->addWidget(l, row, 0);
        disp->addWidget(s, row, 1);
        ++row;
    }
    return pnlDisplay;
}

// The map side: the tools of the arrows, the developer tools, the reload and the map page.
void TfrmTCDV_E_PhaseMvmt::BuildMapSide(QHBoxLayout *root)
{
    auto *right = new QVBoxLayout;
    root->addLayout(right, 1);
    auto *tools = new QHBoxLayout;
    // Each tool is a window action, so its shortcut works on the window, shown through a button
    // with that action as its default.
    auto tool = [this, tools](const char *btnName, const char *actName, QAction **act, QToolButton **btn) {
        *act = new QAction(this);
        (*act)->setObjectName(QString::fromLatin1(actName));
        addAction(*act);
        *btn = new QToolButton(this);
        (*btn)->setObjectName(QString::fromLatin1(btnName));
        (*btn)->setDefaultAction(*act);
        tools->addWidget(*btn);
    };
    tool("btnDefault", "actDefault", &actDefault, &btnDefault);
    tool("btnMove", "actMove", &actMove, &btnMove);
    tool("btnHeadRotation", "actHeadRotation", &actHeadRotation, &btnHeadRotation);
    tool("btnMiddleRotation", "actMiddleRotation", &actMiddleRotation, &btnMiddleRotation);
    tools->addStretch(1);
    tool("btnShowDevTool", "actShowDevTool", &actShowDevTool, &btnShowDevTool);
    tool("btnWebViewRefresh", "actWebViewRefresh", &actWebViewRefresh, &btnWebViewRefresh);
    for (QAction *a : {actDefault, actMove, actHeadRotation, actMiddleRotation})
        a->setCheckable(true);
    // The four mode actions are exclusive, so one mode at a time shows checked.
    auto *modes = new QActionGroup(this);
    for (QAction *a : {actDefault, actMove, actHeadRotation, actMiddleRotation})
        modes->addAction(a);
    // The shortcuts act only while the actions are enabled, which ApplyAdminMode allows only in
    // admin mode.
    actShowDevTool->setShortcut(QKeySequence(Qt::Key_F12));
    actWebViewRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    actClose = new QAction(this);
    actClose->setObjectName(QStringLiteral("actClose"));
    addAction(actClose);
    right->addLayout(tools);
    pnlMapView = new QWidget(this);
    pnlMapView->setObjectName(QStringLiteral("pnlMapView"));
    pnlMapView->setLayout(new QVBoxLayout);
    pnlMapView->layout()->setContentsMargins(0, 0, 0, 0);
    right->addWidget(pnlMapView, 1);
}

void TfrmTCDV_E_PhaseMvmt::ConnectUi()
{
    connect(actDefault, &QAction::triggered, this, [this] { ToolMode(QStringLiteral("DEFAULT")); });
    connect(actMove, &QAction::triggered, this, [this] { ToolMode(QStringLiteral("MOVE")); });
    connect(actHeadRotation, &QAction::triggered, this, [this] { ToolMode(QStringLiteral("HEAD_ROTATION")); });
    connect(actMiddleRotation, &QAction::triggered, this, [this] { ToolMode(QStringLiteral("MIDDLE_ROTATION")); });
    connect(actShowDevTool, &QAction::triggered, this, [this] {
        if (FPage)
            FPage->ShowDevTools();
    });
    // The reload, the two buttons and another plan class draw the arrows anew: arrows
    // dragged and not saved are dropped only when the operator agrees.
    connect(actWebViewRefresh, &QAction::triggered, this, [this] {
        if (!FCore->ConfirmDiscard())
            return;
        // The page link starts over before the page loads again, so the new load's messages begin
        // from a fresh state.
        FMapLink.Restart();
        if (FPage && DM)
            FPage->Load(DM->G_EDITOR_URL);
    });
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    connect(btnSearch, &QPushButton::clicked, this, [this] {
        if (FCore->ConfirmDiscard())
            btnSearchClick();
    });
    connect(btnInit, &QPushButton::clicked, this, [this] {
        if (FCore->ConfirmDiscard())
            btnInitClick();
    });
    connect(btnSave, &QPushButton::clicked, this, &TfrmTCDV_E_PhaseMvmt::btnSaveClick);
    // Reacts only to the operator's choice. After a No, the combo goes back to FShownPlanIndex,
    // the class whose arrows are still drawn.
    connect(cbxGennType, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (!FCore->ConfirmDiscard()) {
            cbxGennType->setCurrentIndex(FShownPlanIndex); // No: the page keeps its arrows
            return;
        }
        FShownPlanIndex = index;
        // The stored arrows of the new class are drawn first, then the phase list is read for that
        // class.
        btnSearchClick();
        LoadPhaseList();
    });
    connect(gtvPhase, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // Rows changed by code while FFilling is set do not choose a phase.
        if (!FFilling)
            PhaseRowChosen(row);
    });
    // Any change of a number box draws the default arrows again through NumberBoxChanged, unless
    // the boxes are being filled by code.
    for (QSpinBox *s : {edtMvmtLength, edtMvmtSize, edtOffsetXSize, edtOffsetYSize, edtOffsetLSize, edtResetAngle})
        connect(s, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { NumberBoxChanged(); });
}

void TfrmTCDV_E_PhaseMvmt::Retranslate()
{
    const auto Tr = [](const QString &key) { return siText(kPhaseMvmtTable, key); };
    // A title already set is kept. Only an empty title takes the caption text.
    setWindowTitle(windowTitle().isEmpty() ? Tr(QStringLiteral("Caption")) : windowTitle());
    pgcMain->setTabText(0, Tr(QStringLiteral("tsSelect")));
    gtvPhase->setHorizontalHeaderLabels(
        {Tr(QStringLiteral("colPhase")), Tr(QStringLiteral("colRing")), Tr(QStringLiteral("colMvmtNo"))});
    btnSearch->setText(Tr(QStringLiteral("btnSearch")));
    btnInit->setText(Tr(QStringLiteral("btnInit")));
    btnSave->setText(Tr(QStringLiteral("btnSave")));
    lblMovement->setText(Tr(QStringLiteral("lblMovement")));
    lblSelMovement->setText(Tr(QStringLiteral("lblSelMovement")));
    lblMovement->setToolTip(Tr(QStringLiteral("strColorHint")));
    lblSelMovement->setToolTip(Tr(QStringLiteral("strColorHint")));
    lblHint->setText(Tr(QStringLiteral("strNoPointHint")));
    actDefault->setText(Tr(QStringLiteral("actDefault")));
    actMove->setText(Tr(QStringLiteral("actMove")));
    actHeadRotation->setText(Tr(QStringLiteral("actHeadRotation")));
    actMiddleRotation->setText(Tr(QStringLiteral("actMiddleRotation")));
    for (QAction *a : {actDefault, actMove, actHeadRotation, actMiddleRotation})
        a->setToolTip(a->text());
    actShowDevTool->setText(Tr(QStringLiteral("actShowDevTool")));
    actWebViewRefresh->setText(Tr(QStringLiteral("actWebViewRefresh")));
    actClose->setText(Tr(QStringLiteral("actClose")));
    for (QSpinBox *s : {edtMvmtLength, edtMvmtSize, edtOffsetXSize, edtOffsetYSize, edtOffsetLSize, edtResetAngle})
        if (auto *l = findChild<QLabel *>(QStringLiteral("lbl") + s->objectName().mid(3)))
            l->setText(Tr(l->objectName()));
    // The plan class texts are refilled in the new language. FillPlanClasses resets both the combo
    // index and FShownPlanIndex to 0, so both are put back afterwards.
    if (cbxGennType->count() > 0) {
        const int index = cbxGennType->currentIndex();
        const int shown = FShownPlanIndex;
        FillPlanClasses();
        cbxGennType->setCurrentIndex(index);
        FShownPlanIndex = shown;
    }
}

void TfrmTCDV_E_PhaseMvmt::ApplyAdminMode()
{
    const bool admin = DM && DM->G_ADMIN_MODE;
    // Outside admin mode the panel is 104 pixels high and only the reset angle box stays visible
    // among the number boxes.
    pnlDisplay->setFixedHeight(admin ? 176 : 104);
    for (QSpinBox *s : {edtMvmtLength, edtMvmtSize, edtOffsetXSize, edtOffsetYSize, edtOffsetLSize}) {
        s->setVisible(admin);
        s->setFocusPolicy(admin ? Qt::StrongFocus : Qt::NoFocus);
        if (auto *l = findChild<QLabel *>(QStringLiteral("lbl") + s->objectName().mid(3)))
            l->setVisible(admin);
    }
    btnShowDevTool->setVisible(admin);
    btnWebViewRefresh->setVisible(admin);
    actShowDevTool->setEnabled(admin);
    actWebViewRefresh->setEnabled(admin);
}

// The plan classes of the controller type read; none, and nothing to search, draw or
// save, while the intersection was not read.
void TfrmTCDV_E_PhaseMvmt::FillPlanClasses()
{
    // The blocker keeps the clear and refill from reaching any slot of the combo's index signals.
    const QSignalBlocker block(cbxGennType);
    cbxGennType->clear();
    if (IntersectionRead())
        cbxGennType->addItems(PhaseMvmt::PlanClassTexts(FLCType));
    cbxGennType->setCurrentIndex(0);
    FShownPlanIndex = 0;
    // Runs before every button is built as well, so each widget is checked for null. Nothing can
    // be searched, drawn or saved while the intersection is unread.
    for (QWidget *w : std::initializer_list<QWidget *>{cbxGennType, btnSearch, btnInit, btnSave})
        if (w)
            w->setEnabled(IntersectionRead());
}

void TfrmTCDV_E_PhaseMvmt::SetTCDV_ID(int lcNo)
{
    FTCDV_ID = lcNo;
    // The main number is cleared first, so a failed read leaves it 0.
    FVirtualTCDV_ID = 0;
    if (!DM)
        return;
    // The plan classes are laid out by the controller type read now: a type the
    // database did not give is no type (no 2004 classes offered over a 2010
    // controller's rows), and no main intersection is taken for none.
    const TLookup<TLcTypeEx> type = lcNo > 0 ? LookUpLcTypeEx(lcNo) : TLookup<TLcTypeEx>::NoRow(lct2004);
    QSqlError failed = type.Error;
    if (!type.Failed()) {
        QSqlQuery q;
        // The main number is read only after the type read succeeded. A failed read with no error
        // still records one through NotOpenError.
        if (!DM->ExecRead(q, QStringLiteral(" SELECT MAIN_LCNO FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO "),
                          {{QStringLiteral(":INT_LCNO"), lcNo}}, &failed)) {
            if (!failed.isValid())
                failed = NotOpenError();
        } else if (q.next()) {
            FVirtualTCDV_ID = q.value(0).toInt();
        }
    }
    const TLcTypeEx before = FLCType;
    const bool wasRead = IntersectionRead();
    FReadError = failed;
    // Any failure leaves no controller type, which makes the intersection unread.
    FLCType = failed.isValid() ? lctNone : type.Value;
    // An opener naming another intersection than the live record: its own plan classes.
    if (cbxGennType && (FLCType != before || IntersectionRead() != wasRead))
        FillPlanClasses();
    // The failure is shown once, by the next ShowIntersection.
    FReadFailureUnshown = failed.isValid();
    // (the arrows' points as the page starts from them, until it draws them)
    FPointsRead.reset();
    if (IntersectionRead())
        ReadPointsAsRead();
    // Before the first show, showEvent does the display instead.
    if (FShown)
        ShowIntersection();
}

// The intersection's name and phase list, or, when it was not read, its number and
// the one box that names the database.
void TfrmTCDV_E_PhaseMvmt::ShowIntersection()
{
    if (!IntersectionRead()) {
        // An unread intersection shows only its number, no phases, no buttons and no arrows.
        lblTCDV_ID->setText(QStringLiteral(" (#%1)").arg(FTCDV_ID));
        gtvPhase->setRowCount(0);
        HidePhaseButtons();
        // The page's layers are cleared only when the page is ready to run scripts.
        if (FPage && FPage->IsPageReady())
            Run(QStringLiteral(" MvmtLayer.clearLayers();"));
        FMvmtList.clear();
        if (FReadFailureUnshown) {
            FReadFailureUnshown = false;
            ShowLookupFailure(this, FReadError, DM ? DM->Text(QStringLiteral("strDbLostReadMsg")) : QString());
        }
        return;
    }
    if (FTCDV_ID > 0) {
        lblTCDV_ID->setText(QStringLiteral(" %1 (#%2)").arg(GetLcName(FTCDV_ID)).arg(FTCDV_ID));
        LoadPhaseList();
    }
}

int TfrmTCDV_E_PhaseMvmt::PlanClass() const
{
    // The plan class is the combo index plus one: index 0 is class 1, and an empty combo gives
    // class 0.
    return cbxGennType->currentIndex() + 1;
}

void TfrmTCDV_E_PhaseMvmt::SetPlanClass(int planClass)
{
    // Classes outside 1 to the combo's count are ignored.
    if (planClass >= 1 && planClass <= cbxGennType->count()) {
        cbxGennType->setCurrentIndex(planClass - 1);
        FShownPlanIndex = planClass - 1;
    }
}

QToolButton *TfrmTCDV_E_PhaseMvmt::PhaseButton(int phase, int ring) const
{
    // The index follows the append order of BuildPhasePage, two rings per phase: phase 2, ring 1
    // is entry 2. A value outside the list gives null.
    return FBtnGroup.value((phase - 1) * 2 + ring - 1);
}

QLabel *TfrmTCDV_E_PhaseMvmt::PhaseLabel(int phase, int ring) const
{
    return FLblGroup.value((phase - 1) * 2 + ring - 1);
}

void TfrmTCDV_E_PhaseMvmt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show reads the settings and loads the page.
    if (FShown)
        return;
    FShown = true;
    pgcMain->setCurrentIndex(0);
    // The wait cursor covers the settings read and the start of the page load.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReadWindowSettings();
    if (FPage && DM)
        FPage->Load(DM->G_EDITOR_URL);
    QApplication::restoreOverrideCursor();
    ShowIntersection();
}

void TfrmTCDV_E_PhaseMvmt::closeEvent(QCloseEvent *event)
{
    // The close guard (FCore) has agreed when the close comes here.
    FLC_INFO.reset();
    // Settings are written only when the first show read them.
    if (FShown)
        WriteWindowSettings();
    QWidget::closeEvent(event);
}

void TfrmTCDV_E_PhaseMvmt::keyPressEvent(QKeyEvent *event)
{
    // The Ctrl state is tracked here as well as read from the keyboard at the colour choice, so
    // either one makes the choice a text colour.
    if (event->key() == Qt::Key_Control)
        FCtrlKeyDown = true;
    QWidget::keyPressEvent(event);
}

void TfrmTCDV_E_PhaseMvmt::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        FCtrlKeyDown = false;
    QWidget::keyReleaseEvent(event);
}

bool TfrmTCDV_E_PhaseMvmt::eventFilter(QObject *watched, QEvent *event)
{
    // A button release on either colour label opens the colour choice, and the event is not passed
    // on.
    if (event->type() == QEvent::MouseButtonRelease && (watched == lblMovement || watched == lblSelMovement)) {
        MovementColorClick(static_cast<QLabel *>(watched));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmTCDV_E_PhaseMvmt::ReadWindowSettings()
{
    // Without an ini file name the settings keep the values they already hold.
    if (!FIniFile.isEmpty())
        FSettings.Read(FIniFile);
    // The boxes are filled with FFilling set, so their value changes do not draw default arrows.
    FFilling = true;
    edtMvmtLength->setValue(FSettings.MoveLength);
    edtMvmtSize->setValue(FSettings.MoveSize);
    edtOffsetXSize->setValue(FSettings.XOffsetSize);
    edtOffsetYSize->setValue(FSettings.YOffsetSize);
    edtOffsetLSize->setValue(FSettings.LOffsetSize);
    FFilling = false;
    ShowColours();
}

// The reset angle is not a setting. btnInitClick reads it from its box each time.
void TfrmTCDV_E_PhaseMvmt::SettingsFromBoxes()
{
    FSettings.MoveLength = edtMvmtLength->value();
    FSettings.MoveSize = edtMvmtSize->value();
    FSettings.XOffsetSize = edtOffsetXSize->value();
    FSettings.YOffsetSize = edtOffsetYSize->value();
    FSettings.LOffsetSize = edtOffsetLSize->value();
}

void TfrmTCDV_E_PhaseMvmt::WriteWindowSettings()
{
    SettingsFromBoxes();
    if (!FIniFile.isEmpty())
        FSettings.Write(FIniFile);
}

void TfrmTCDV_E_PhaseMvmt::ShowColours()
{
    // Stored colours are integers, turned into QColor for the label palette: background from
    // Window, text from WindowText.
    auto paint = [](QLabel *l, int back, int fore) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, TColorToQColor(quint32(back)));
        p.setColor(QPalette::WindowText, TColorToQColor(quint32(fore)));
        l->setPalette(p);
    };
    paint(lblMovement, FSettings.MoveColor, FSettings.MoveFontColor);
    paint(lblSelMovement, FSettings.SelMoveColor, FSettings.SelMoveFontColor);
}

void TfrmTCDV_E_PhaseMvmt::MovementColorClick(QLabel *label)
{
    const bool sel = label == lblSelMovement;
    // The chooser starts from the clicked label's background colour.
    int color = sel ? FSettings.SelMoveColor : FSettings.MoveColor;
    bool ok = false;
    if (MvmtEditorHost().ChooseColor) {
        ok = MvmtEditorHost().ChooseColor(this, &color);
    } else {
        const QColor c = QColorDialog::getColor(TColorToQColor(quint32(color)), this);
        ok = c.isValid();
        color = int(QColorToTColor(c));
    }
    if (!ok)
        return;
    // Ctrl decides which colour the choice replaces. For example, Ctrl with the selected label
    // sets SelMoveFontColor instead of SelMoveColor.
    const bool text = FCtrlKeyDown || (QApplication::keyboardModifiers() & Qt::ControlModifier);
    if (sel)
        (text ? FSettings.SelMoveFontColor : FSettings.SelMoveColor) = color;
    else
        (text ? FSettings.MoveFontColor : FSettings.MoveColor) = color;
    ShowColours();
    // The stored arrows are drawn again in the new colours.
    btnSearchClick();
}

void TfrmTCDV_E_PhaseMvmt::LoadPhaseList()
{
    // While the rows are rebuilt, the row-change slot does not choose phases.
    FFilling = true;
    gtvPhase->setRowCount(0);
    if (DM && IntersectionRead()) {
        QSqlQuery q;
        QSqlError error;
        // Ring 1 reads as "A", ring 2 as "B" and any other ring as its number text. INT_RING_NO
        // keeps the number for the UserRole of the phase item.
        const bool read = DM->ExecRead(
            q,
            QStringLiteral(
                " SELECT INT_LCNO, INT_PHASENO, CASE INT_RING WHEN 1 THEN 'A' WHEN 2 THEN 'B' ELSE CAST(INT_RING AS "
                "CHAR) END AS INT_RING, INT_RING AS INT_RING_NO, INT_FLOWNUMBER FROM SCS_M_INTPHASE "
                " WHERE INT_LCNO = :INT_LCNO AND INT_PLANCLSS = :INT_PLANCLSS "
                " ORDER BY INT_PHASENO, INT_RING, INT_FLOWNUMBER "),
            {{QStringLiteral(":INT_LCNO"), FTCDV_ID}, {QStringLiteral(":INT_PLANCLSS"), PlanClass()}}, &error);
        // On a failed read the table stays empty, and one box says why.
        if (!read) {
            // a list the database did not give shows empty, and one box says why
            FFilling = false;
            ShowLookupFailure(this, error.isValid() ? error : NotOpenError(),
                              DM->Text(QStringLiteral("strDbLostReadMsg")));
            return;
        }
        while (q.next()) {
            const int row = gtvPhase->rowCount();
            gtvPhase->insertRow(row);
            auto *phase = new QTableWidgetItem(q.value(1).toString());
            phase->setData(Qt::UserRole, q.value(3).toInt());
            gtvPhase->setItem(row, 0, phase);
            gtvPhase->setItem(row, 1, new QTableWidgetItem(q.value(2).toString()));
            gtvPhase->setItem(row, 2, new QTableWidgetItem(q.value(4).toString()));
        }
    }
    FFilling = false;
    // The first row is chosen, so the buttons and the page's selection follow it.
    if (gtvPhase->rowCount() > 0) {
        gtvPhase->setCurrentCell(0, 0);
        PhaseRowChosen(0);
    }
}

bool TfrmTCDV_E_PhaseMvmt::LoadMovements()
{
    if (!DM)
        return false;
    // Fills FMovements for every plan class of the intersection. The result says whether the read
    // succeeded.
    return PhaseMvmt::LoadMovements(DM->ReadCon(), FTCDV_ID, &FMovements);
}

void TfrmTCDV_E_PhaseMvmt::ReadPointsAsRead()
{
    if (!DM)
        return;
    // The store is laid out by the plan classes of the controller type. btnSaveClick and
    // ConsoleMessage hand FPointsRead to the saver as the rows to compare against.
    std::shared_ptr<TStoredRows> points = PhaseMvmt::NewPointsRead(PhaseMvmt::PlanClassTexts(FLCType));
    // (not read: a save writes nothing and says so)
    FPointsRead = PhaseMvmt::ReadPoints(DM->ReadCon(), FTCDV_ID, points.get()) ? points : nullptr;
}

void TfrmTCDV_E_PhaseMvmt::Run(const QString &script)
{
    // Without a page the script is dropped.
    if (FPage)
        FPage->ExecuteJavaScript(script);
}

void TfrmTCDV_E_PhaseMvmt::HidePhaseButtons()
{
    // Every button and label is hidden and emptied, so a class with fewer movements leaves no old
    // ones showing.
    for (int i = 0; i < FBtnGroup.size(); ++i) {
        FBtnGroup[i]->hide();
        FBtnGroup[i]->setIcon(QIcon());
        FBtnGroup[i]->setText(QString());
        FBtnGroup[i]->setChecked(false);
        FLblGroup[i]->hide();
        FLblGroup[i]->clear();
    }
}

void TfrmTCDV_E_PhaseMvmt::ShowPhaseButtons(int planClass)
{
    HidePhaseButtons();
    // A class outside 1 to MVMT_PLAN_CLASSES leaves every button hidden.
    if (planClass < 1 || planClass > MVMT_PLAN_CLASSES)
        return;
    for (int phase = 1; phase <= MVMT_PHASES; ++phase)
        for (int ring = 1; ring <= MVMT_RINGS; ++ring) {
            // FMovements is indexed by class, phase and ring from 0. A movement number below 1
            // means that phase and ring have none, and the button stays hidden.
            const int m = FMovements[planClass - 1][phase - 1][ring - 1].mvmt_no;
            if (m < 1)
                continue;
            QToolButton *b = PhaseButton(phase, ring);
            // The picture of the movement from the phase picture list.
            const int picture = PhaseButtonPicture(m);
            b->setProperty("Picture", picture);
            b->setIcon(imgPhase().Icon(picture));
            b->setIconSize(imgPhase().Size());
            b->setText(QString::number(m));
            PhaseLabel(phase, ring)->setText(QString::number(m));
            b->show();
            PhaseLabel(phase, ring)->show();
        }
    // The last chosen phase and ring stay checked across redraws.
    if (FPhaseNo >= 1 && FPhaseNo <= MVMT_PHASES && FRingNo >= 1 && FRingNo <= MVMT_RINGS)
        PhaseButton(FPhaseNo, FRingNo)->setChecked(true);
}

void TfrmTCDV_E_PhaseMvmt::SelectCurrentRow(int planClass)
{
    const int row = gtvPhase->currentRow();
    // The ring comes from the numeric UserRole here, not from the letter PhaseRowChosen maps.
    if (row < 0 || !gtvPhase->item(row, 0))
        return;
    const int phase = gtvPhase->item(row, 0)->text().toInt();
    const int ring = gtvPhase->item(row, 0)->data(Qt::UserRole).toInt();
    Run(PhaseMvmt::SelectScript(PhaseMvmt::ArrowName(planClass, phase, ring), FSettings.SelMoveColor));
}

void TfrmTCDV_E_PhaseMvmt::btnSearchClick()
{
    // Nothing is drawn before the page is ready or while the intersection is unread.
    if (!FPage || !FPage->IsPageReady() || !IntersectionRead())
        return;
    const int c = PlanClass();
    // The boxes' values go into the settings before the scripts are built from them.
    SettingsFromBoxes();
    LoadMovements();
    ReadPointsAsRead();
    const PhaseMvmt::TArrowScripts s = PhaseMvmt::StoredArrowScripts(FMovements, c, FLat, FLng, FSettings);
    // When a stored arrow lacks its head, the default arrows are drawn instead.
    if (s.MissingHead) {
        btnInitClick();
        return;
    }
    FMvmtList = s.Names;
    for (const QString &script : s.Scripts)
        Run(script);
    // The link records that the page again matches the stored arrows.
    FMapLink.PageSaved(); // the page shows the stored arrows again
    ShowPhaseButtons(c);
    SelectCurrentRow(c);
    Run(QStringLiteral(" $(\"#ovik-textbox\").css(\"display\",\"none\");"));
}

void TfrmTCDV_E_PhaseMvmt::btnInitClick()
{
    if (!FPage || !FPage->IsPageReady() || !IntersectionRead())
        return;
    const int c = PlanClass();
    SettingsFromBoxes();
    LoadMovements();
    ReadPointsAsRead();
    // Default arrows use the reset angle box as well as the settings.
    const PhaseMvmt::TArrowScripts s
        = PhaseMvmt::DefaultArrowScripts(FMovements, c, FLat, FLng, FSettings, edtResetAngle->value());
    FMvmtList = s.Names;
    for (const QString &script : s.Scripts)
        Run(script);
    ShowPhaseButtons(c);
    SelectCurrentRow(c);
    // The text box shows when default arrows still lack a head, and is hidden otherwise.
    Run(s.MissingHead ? QStringLiteral(" $(\"#ovik-textbox\").css(\"display\",\"block\");")
                      : QStringLiteral(" $(\"#ovik-textbox\").css(\"display\",\"none\");"));
}

void TfrmTCDV_E_PhaseMvmt::NumberBoxChanged()
{
    if (!FFilling)
        btnInitClick();
}

void TfrmTCDV_E_PhaseMvmt::ToolMode(const QString &mode)
{
    // JsStr quotes the mode as a script string.
    if (FPage && FPage->IsPageReady())
        Run(QStringLiteral(" changeMode(%1);").arg(JsStr(mode)));
}

void TfrmTCDV_E_PhaseMvmt::PhaseRowChosen(int row)
{
    if (row < 0 || !gtvPhase->item(row, 0) || !gtvPhase->item(row, 1))
        return;
    const QString phaseText = gtvPhase->item(row, 0)->text().trimmed();
    const QString ringText = gtvPhase->item(row, 1)->text().trimmed();
    if (phaseText.isEmpty() || ringText.isEmpty())
        return;
    // "A" is ring 1 and any other letter ring 2.
    const int ring = ringText == QLatin1String("A") ? 1 : 2;
    const int phase = phaseText.toInt();
    if (phase < 1 || phase > MVMT_PHASES)
        return;
    FPhaseNo = phase;
    FRingNo = ring;
    for (QToolButton *b : FBtnGroup)
        b->setChecked(false);
    PhaseButton(phase, ring)->setChecked(true);
    if (!FPage || !FPage->IsPageReady())
        return;
    // Every arrow goes back to the normal colour, then the chosen one is drawn in the selection
    // colour.
    for (const QString &name : FMvmtList)
        Run(QStringLiteral("%1.setStyle({color: %2});").arg(name, JsStr(PhaseMvmt::ColorText(FSettings.MoveColor))));
    Run(PhaseMvmt::SelectScript(PhaseMvmt::ArrowName(PlanClass(), phase, ring), FSettings.SelMoveColor));
}

void TfrmTCDV_E_PhaseMvmt::PhaseClick(int tag)
{
    // For example, tag 32 splits into phase 3, ring 2, and the row searched for has ring text "B".
    const int phase = tag / 10, ring = tag % 10;
    const QString ringText = ring == 1 ? QStringLiteral("A") : QStringLiteral("B");
    for (int row = 0; row < gtvPhase->rowCount(); ++row) {
        if (gtvPhase->item(row, 0)->text().toInt() == phase && gtvPhase->item(row, 1)->text() == ringText) {
            // The current cell is set with FFilling on, so the slot stays quiet and the phase is
            // chosen once, by the explicit call.
            FFilling = true;
            gtvPhase->setCurrentCell(row, 0);
            FFilling = false;
            PhaseRowChosen(row);
            return;
        }
    }
}

void TfrmTCDV_E_PhaseMvmt::btnSaveClick()
{
    if (!FPage || !FPage->IsPageReady() || !DM || !IntersectionRead())
        return;
    // Each press makes a new saver, replacing any earlier one. The page answers the save scripts
    // with console messages that ConsoleMessage hands to this saver.
    FSaver = std::make_unique<PhaseMvmt::TMvmtSaver>(FTCDV_ID, FPointsRead);
    FSaver->Begin();
    for (const QString &script : PhaseMvmt::SaveScripts(FMvmtList))
        Run(script);
    // The refresh is raised when the save scripts are sent, not when the points are written.
    RaiseInAppMessage(&TInAppMessage::REFRESH_TCDV_TOD);
}

void TfrmTCDV_E_PhaseMvmt::ConsoleMessage(const QString &message)
{
    if (!DM || !IntersectionRead())
        return;
    // A save started in the page gets a saver made here, with the same base rows.
    if (!FSaver) {
        // Messages of a save started in the page itself (no save button pressed).
        FSaver = std::make_unique<PhaseMvmt::TMvmtSaver>(FTCDV_ID, FPointsRead);
        FSaver->Begin();
    }
    // Only a finished collection starts the write.
    if (FSaver->Handle(message) == PhaseMvmt::TMvmtSaver::Done)
        WriteCollected();
}

// The points the page handed over that the operator changed, written on a worker
// with a connection of its own, each point in its own transaction: a row another
// console holds locked is waited for there, the progress window saying so and the
// window turning meanwhile (its close refused until the save ends). Arrows another
// console moved or deleted since the page was drawn are named in one question
// first. A point that fails is rolled back and the save told failed; the points
// after it are still written.
void TfrmTCDV_E_PhaseMvmt::WriteCollected()
{
    // The saver is taken out of FSaver, so the next console message starts a fresh one.
    const std::unique_ptr<PhaseMvmt::TMvmtSaver> saver = std::move(FSaver);
    TTransactionResult tx;
    TStaleRows stale;
    // Each pass runs the whole write. When rows are found stale, the operator is asked and the
    // write runs again with the answer.
    for (;;) {
        QSqlError openError;
        const bool opened = RunSaveStatements(
            this, true, QSqlDatabase(),
            [&](QSqlDatabase db) {
                stale.Found.clear(); // (a run is made again whole)
                tx = saver->Write(db, &stale);
                return tx.DbError;
            },
            &openError);
        // A connection that could not open becomes the result, with its error.
        if (!opened)
            tx = OpenFailure<TTransactionResult>(openError);
        // closed while the save ran: the window goes and says nothing more
        if (TWindowWait::Closing(this))
            return;
        if (stale.Found.isEmpty())
            break;
        const bool others = saver->OthersToWrite(stale);
        if (!AskStaleRows(this, stale, others) && !others)
            return; // nothing written: the page keeps its arrows
    }
    // A failed write keeps the page's arrows. When ShowSaveFailure returns true, the stored arrows
    // are drawn again.
    if (!tx.Ok) {
        // the page keeps its arrows; an unknown outcome draws the stored ones when asked
        if (DM->ShowSaveFailure(this, tx.Error, tx.DbError, tx.OutcomeUnknown))
            btnSearchClick();
        return;
    }
    DM->SaveSucceeded(this);
    // With nothing left out, the save ends as a full success.
    if (stale.LeftOut.isEmpty()) {
        Saved();
        return;
    }
    // Arrows left as another console stored them: the page keeps this console's,
    // unsaved; the others are compared from now on as stored.
    if (saver->Written() > 0)
        ShowLeftOutSaved(this);
    // The old base is kept, so left-out rows can take their values from it after the read.
    const std::shared_ptr<TStoredRows> before = FPointsRead;
    ReadPointsAsRead();
    if (FPointsRead && before) {
        // (those left out as read before: the next save asks about them again)
        std::shared_ptr<TStoredRows> kept = PhaseMvmt::NewPointsRead(PhaseMvmt::PlanClassTexts(FLCType));
        const TGridModel *now = FPointsRead->Model(), *was = before->Model();
        // For each row read now: if it was left out, its values come from the rows read before,
        // otherwise from the new read. The next save therefore compares left-out arrows against
        // this console's earlier read and asks about them again.
        for (int rec = 0; rec < now->RecordCount(); ++rec) {
            const TRowKey key = now->KeyValue(rec);
            const int old = was->FindKeyValue(key);
            const bool leftOut = old >= 0 && TStaleRows::Holds(stale.LeftOut, was, old);
            const TGridModel *from = leftOut ? was : now;
            const int at = leftOut ? old : rec;
            QVariantMap values;
            for (const QString &c : PhaseMvmt::PointColumns())
                values.insert(c, from->Value(at, from->ColumnIndex(c)));
            kept->AddRead(key.Parts(), values, true);
        }
        FPointsRead = kept;
    }
    // The live record is updated only when the movements read back whole.
    if (LoadMovements() && FLC_INFO)
        PhaseMvmt::CopyToLive(FMovements, FLC_INFO.get());
    RaiseInAppMessage(&TInAppMessage::REFRESH_MVMT_TCDV_M);
}

void TfrmTCDV_E_PhaseMvmt::Saved()
{
    // The success box, then the live record, the refresh flag and the stored arrows drawn again.
    ShowMsgDlg(this, KitAppTitle(), KIT_T(T_SaveSuccessMsg), KIT_T(T_SaveSuccessCaption), QString(), mkInformation);
    // the live record takes the stored block only as read back whole
    if (LoadMovements() && FLC_INFO)
        PhaseMvmt::CopyToLive(FMovements, FLC_INFO.get());
    RaiseInAppMessage(&TInAppMessage::REFRESH_MVMT_TCDV_M);
    btnSearchClick();
}

void TfrmTCDV_E_PhaseMvmt::InitMapView()
{
    if (!FPage || !FPage->BrowserExists())
        return;
    // With no coordinates no map is set up, and the page stops counting as loading.
    if (FLat.isEmpty() && FLng.isEmpty()) {
        FPage->SetIsLoading(false);
        return;
    }
    // Without DM the zoom is 19 and the tile and map names are empty.
    const QStringList scripts = PhaseMvmt::InitMapViewScripts(
        FLat, FLng, DM ? DM->G_MAP_MAX_ZOOM : 19, DM ? DM->G_TILE_URL : QString(), DM ? DM->G_MAP_NAME : QString());
    // initialize, the arrow layer; the ready call comes last.
    for (int i = 0; i + 1 < scripts.size(); ++i)
        Run(scripts.at(i));
    // The default tool shows checked for the new map.
    actDefault->setChecked(true);
    // The stored arrows are drawn before the last script, the ready call.
    btnSearchClick();
    if (!scripts.isEmpty())
        Run(scripts.last());
}

void TfrmTCDV_E_PhaseMvmt::PageLoadFailed()
{
    TMapPageLink::Failed(FPage.get());
}

bool TfrmTCDV_E_PhaseMvmt::PageMessage(const QString &name, const QVariantList &args)
{
    // A load step of the page draws the stored arrows. Any step except psNotMine counts as
    // handled.
    const TMapPageLink::TStep step = FMapLink.Handle(name, args, FPage.get(), this, MvmtEditorHost());
    if (step == TMapPageLink::psLoadStep)
        btnSearchClick();
    return step != TMapPageLink::psNotMine;
}
