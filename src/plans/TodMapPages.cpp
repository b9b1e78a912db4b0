/*
 * Builds and runs two editing pages of one form: a signal map page with ring A and ring B grids
 * side by side, and an output map page with an output grid over an LSU type row. The constructor
 * sets up the four grid models, then builds each page's views, delegates and actions, registers
 * one edit-session member per page, and finally sets captions and footer sums. SetTarget picks the
 * lcNo, plan class and controller type that the loads and saves use, and Clear blocks all editing
 * until the next SetTarget. Loads read through DM->RunRead; saves go through EditSessionSave with
 * the page's member, whose Dirty, Check, Prepare, Write and Reload callbacks are set in
 * BuildSession.
 */
#include "core/frames/ActionButton.h"
#include "plans/TodMapPages.h"

#include <QHeaderView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QEvent>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QRegularExpressionValidator>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/workbook/GridExport.h"
#include "core/grid/GridBounds.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridResources.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"
#include "plans/TcdvTodUnit.h"
#include "plans/TodCellEditors.h"
#include "plans/TodOutputMapUnit.h"
#include "plans/TodSignalMapUnit.h"
#include "plans/untSignalStepCodeIndex.h"
#include "foundation/QuorvalBase.h"
#include "core/texts/KitTexts.h"

namespace {

// Looks the key up in TcdvTod's text table; captions, filters and message texts all come through
// here.
QString Tx(const QString &key)
{
    return siText(TcdvTod::TextTable, key);
}

// Tells which ring grid was entered last.
class TRingFocusFilter : public QObject
{
public:
    TRingFocusFilter(QObject *parent, std::function<void()> entered) : QObject(parent), FEntered(std::move(entered)) { }
    // Calls the callback on every FocusIn and still hands the event to the base class, so the
    // grid's own focus handling is never consumed.
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            FEntered();
        return QObject::eventFilter(obj, e);
    }

private:
    std::function<void()> FEntered;
};

// Bar buttons are made from their action through NewActionButton, so the button follows the
// action.
QPushButton *Button(QWidget *parent, QAction *action)
{
    return NewActionButton(parent, action);
}

// The object name is the key Retranslate uses to find the caption ("<name>.Caption"), so a name
// that has no table entry is shown as the name itself, minus its first three letters.
QAction *Action(QObject *owner, const QString &name)
{
    auto *a = new QAction(owner);
    a->setObjectName(name);
    return a;
}

} // namespace

// The order matters: the models get their columns before the pages are built, because
// BuildRingGrid looks up column indices for its delegates. BuildSession and UpdateFooters need the
// views and footer labels the pages create, and Retranslate must come last so every action already
// exists.
TTodMapPages::TTodMapPages(QWidget *form, QWidget *signalPage, QWidget *outputPage)
    : QObject(form), FForm(form), FRingA(new TGridModel(this)), FRingB(new TGridModel(this)),
      FOutputs(new TGridModel(this)), FLsuTypes(new TGridModel(this))
{
    TodSignalMap::InitRingGrid(FRingA);
    TodSignalMap::InitRingGrid(FRingB);
    TodOutputMap::InitOutputMapGrid(FOutputs);
    TodOutputMap::InitLsuTypeGrid(FLsuTypes);

    BuildSignalMapPage(form, signalPage);
    BuildOutputMapPage(form, outputPage);
    BuildSession();
    Retranslate();
    UpdateFooters();
}

// The signal map page: the two ring grids side by side and the page's bar.
void TTodMapPages::BuildSignalMapPage(QWidget *form, QWidget *signalPage)
{
    auto *page = new QVBoxLayout(signalPage);
    auto *splitter = new QSplitter(Qt::Horizontal, signalPage);
    splitter->setObjectName(QStringLiteral("SplitterRing"));
    SplitterRing = splitter;
    // Ring A is built first, so it is splitter widget 0 and takes the 51 share against ring B's
    // 49.
    for (int ring = 1; ring <= 2; ++ring)
        BuildRingGrid(form, splitter, ring);
    splitter->setStretchFactor(0, 51);
    splitter->setStretchFactor(1, 49);
    page->addWidget(splitter, 1);
    auto *bar = new QHBoxLayout;
    QAction *search = Action(this, QStringLiteral("actSignalMapSearch"));
    actSignalMapSearch = search;
    // Search runs through SearchPage, so the form's Search hook, when set, decides when the reload
    // happens.
    connect(search, &QAction::triggered, this, [this] { SearchPage([this] { LoadSignalMaps(); }); });
    actSignalMapSave = Action(this, QStringLiteral("actSignalMapSave"));
    connect(actSignalMapSave, &QAction::triggered, this, &TTodMapPages::SaveSignalMaps);
    bar->addWidget(Button(signalPage, search));
    bar->addWidget(Button(signalPage, actSignalMapSave));
    QAction *exportRings = Action(this, QStringLiteral("actRingExport"));
    // The export name comes from FNameProvider when one is set, otherwise it is empty.
    connect(exportRings, &QAction::triggered, this,
            [this] { ExportRings(FNameProvider ? FNameProvider() : QString()); });
    BuildRingCommands(exportRings);
    LinkRings();
    QAction *codes = Action(this, QStringLiteral("actOpenStepCodeTable"));
    connect(codes, &QAction::triggered, this, &TTodMapPages::OpenStepCodeTable);
    bar->addWidget(Button(signalPage, codes));
    bar->addStretch();
    // Side by side (down at start) or ring A above ring B.
    auto *orientation = new QActionGroup(this);
    actDispHorz = Action(this, QStringLiteral("actDispHorz"));
    actDispVert = Action(this, QStringLiteral("actDispVert"));
    // Each orientation action gets a checkable button that mirrors the action's checked state; the
    // action group lets only one of the two be checked.
    for (QAction *a : {actDispHorz, actDispVert}) {
        a->setCheckable(true);
        orientation->addAction(a);
        auto *b = Button(signalPage, a);
        b->setObjectName(a == actDispHorz ? QStringLiteral("btnDisplHorz") : QStringLiteral("btnDisplVert"));
        b->setCheckable(true);
        connect(a, &QAction::toggled, b, &QPushButton::setChecked);
        bar->addWidget(b);
    }
    // setChecked does not emit triggered, so this only marks the button; the splitter is already
    // horizontal from its creation.
    actDispHorz->setChecked(true);
    // Only triggered changes the orientation, so a programmatic check elsewhere leaves the
    // splitter as it is.
    connect(actDispHorz, &QAction::triggered, this, [this] { SplitterRing->setOrientation(Qt::Horizontal); });
    connect(actDispVert, &QAction::triggered, this, [this] { SplitterRing->setOrientation(Qt::Vertical); });
    page->addLayout(bar);
}

// One ring's grid with its footer of sums, its cell rules and its colours.
void TTodMapPages::BuildRingGrid(QWidget *form, QSplitter *splitter, int ring)
{
    // Ring 1 is FRingA and ring 2 is FRingB; the other per-ring lookups follow the same numbering.
    TGridModel *m = RingModel(ring);
    auto *box = new QWidget(splitter);
    box->setObjectName(ring == 1 ? QStringLiteral("gbxRingA") : QStringLiteral("gbxRingB"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto *view = new TGridView(box);
    boxLayout->addWidget(view, 1);
    auto *footer = new QHBoxLayout;
    // k 0 is the MIN label and k 1 the MAX label; the slot is (ring - 1) * 2 + k, so ring B's MAX
    // label is at index 3.
    for (int k = 0; k < 2; ++k) {
        auto *sum = new QLabel(box);
        sum->setObjectName(QStringLiteral("lblRing%1%2Sum").arg(ring == 1 ? "A" : "B", k ? "Max" : "Min"));
        sum->setAutoFillBackground(true);
        footer->addWidget(sum);
        FFooters[(ring - 1) * 2 + k] = sum;
    }
    footer->addStretch();
    boxLayout->addLayout(footer);
    view->setObjectName(ring == 1 ? QStringLiteral("gtvRingA") : QStringLiteral("gtvRingB"));
    view->SetGridModel(m);
    view->SetEnterMovesToNextCell(true);
    view->SetIndicatorVisible(true);
    // After Clear (FCleared) no ring cell is editable, whatever the ring rules say, until
    // SetTarget resets the flag.
    m->CanEdit = [this, m](int rec, int col) { return !FCleared && TodSignalMap::RingCellEditable(*m, rec, col); };
    // Typed lamp codes, MIN and MAX pass the rules of the controller type;
    // a refused value keeps the cell as it was and says why.
    auto *cells = new TRuleCellDelegate(form, view, this);
    cells->TypedList = true;
    // The cell rule is checked against the current controller type FType; its Ok and message
    // decide whether the value is taken, and the third field gives the message caption.
    cells->Apply = [this, m](int rec, int col, const QVariant &value) {
        const TodSignalMap::TCellCheck c = TodSignalMap::EditRingCell(m, rec, col, value, FType);
        return TCellRuleResult{c.Ok, c.Message, Tx(QStringLiteral("IDS_676"))};
    };
    // MIN and MAX take typed digits as they stand, so that a value past the
    // range gets the rule's message instead of being cut by a number editor
    cells->MakeEditor = [m](QWidget *parent, int, int col) -> QWidget * {
        const QString name = m->Column(col).Name;
        if (name != QLatin1String("INT_MINSPLIT") && name != QLatin1String("INT_MAXSPLIT"))
            return nullptr;
        auto *edit = new QLineEdit(parent);
        // At most four digits can be typed, and an empty text is also accepted, so 9999 still
        // reaches the rule and gets its message.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edit));
        return edit;
    };
    // Only the lamp columns and the MIN/MAX columns get the rule delegate; every other ring column
    // keeps the view's default editor.
    for (const QString &name :
         TodSignalMap::LampColumns() + QStringList{QStringLiteral("INT_MINSPLIT"), QStringLiteral("INT_MAXSPLIT")})
        view->SetColumnDelegate(m->ColumnIndex(name), cells);
    // Kept so that RingDelegateForTest can hand it out.
    FRingDelegates[ring - 1] = cells;
    // A reset or any change in either ring recomputes all four footer sums.
    connect(m, &QAbstractItemModel::modelReset, this, [this] { UpdateFooters(); });
    connect(m, &QAbstractItemModel::dataChanged, this, [this] { UpdateFooters(); });
    // After each edit, the record's state is set again from GetStateVal over the model's state and
    // key value columns.
    m->EditHook = [m](int rec, int) { m->SetState(rec, GetStateVal(m, rec, m->StateIdx(), m->KeyValueIdx())); };
    // Colours are tried in order: the lamp colour or the read-only MIN/MAX colour, then the EOP
    // row colour, then the highlighted column. A green lamp cell therefore stays green even on an
    // EOP row, while an off lamp changes only its text colour and its background falls through.
    m->StyleHook = [this, m](int rec, int col, int role) -> QVariant {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return QVariant();
        const TGridStyle *readOnly = GridResources::Style(QStringLiteral("stlReadOnly"));
        // Falls back to light gray when the read-only style is missing or has no background.
        const QColor readOnlyColour
            = readOnly && readOnly->Background.isValid() ? readOnly->Background : QColor(Qt::lightGray);
        // For virtual controllers no lamp or read-only colouring is done; only the EOP and
        // highlight colours apply.
        if (!FVirtual) {
            const QString name = m->Columns().value(col).Name;
            bool vehicle = false;
            if (TodSignalMap::IsLampColumn(name, &vehicle)) {
                switch (TodSignalMap::LampPaint(m->Text(rec, col), FType, vehicle)) {
                case TodSignalMap::lpOff:
                    if (role == Qt::ForegroundRole)
                        return readOnlyColour;
                    break;
                case TodSignalMap::lpGreen:
                    if (role == Qt::BackgroundRole)
                        return QColor(102, 204, 102);
                    break;
                case TodSignalMap::lpAmber:
                    if (role == Qt::BackgroundRole)
                        return QColor(255, 204, 51);
                    break;
                case TodSignalMap::lpRose:
                    if (role == Qt::BackgroundRole)
                        return QColor(255, 140, 170);
                    break;
                case TodSignalMap::lpNone:
                    break;
                }
            } else if (role == Qt::BackgroundRole
                       && (name == QLatin1String("INT_MINSPLIT") || name == QLatin1String("INT_MAXSPLIT"))
                       && !TodSignalMap::RingCellEditable(*m, rec, col)) {
                return readOnlyColour;
            }
        }
        // Any row with INT_EOP equal to 1 is drawn red, unless an earlier rule already returned a
        // background.
        if (role == Qt::BackgroundRole && m->Value(rec, QStringLiteral("INT_EOP")).toInt() == 1)
            return QColor(220, 124, 124);
        if (role == Qt::BackgroundRole && col == FHighlightColumn) {
            const TGridStyle *selection = GridResources::Style(QStringLiteral("stlSelection"));
            if (selection && selection->Background.isValid())
                return selection->Background;
        }
        return QVariant();
    };
    // The filter is owned by this object and tells SetFocusedGrid which ring was entered last.
    view->installEventFilter(
        new TRingFocusFilter(this, [this, ring] { SetFocusedGrid(ring == 1 ? rtARing : rtBRing); }));
    (ring == 1 ? gtvRingA : gtvRingB) = view;
}

// The output map page: the output grid, the LSU type row and the page's bar.
void TTodMapPages::BuildOutputMapPage(QWidget *form, QWidget *outputPage)
{
    auto *out = new QVBoxLayout(outputPage);
    gtvInOutPed = new TGridView(outputPage);
    gtvInOutPed->setObjectName(QStringLiteral("gtvInOutPed"));
    gtvInOutPed->SetGridModel(FOutputs);
    // Column 1 holds the item labels and is drawn by the lamp pair label delegate.
    gtvInOutPed->SetColumnDelegate(1, new TLampPairLabelDelegate(gtvInOutPed));
    gtvLSUType = new TGridView(outputPage);
    gtvLSUType->setObjectName(QStringLiteral("gtvLSUType"));
    gtvLSUType->SetGridModel(FLsuTypes);
    gtvLSUType->horizontalHeader()->hide(); // no column header row
    // Columns 0 and 1 are label columns, so only the direction columns from 2 on can be edited.
    FOutputs->CanEdit = [this](int, int col) { return !FCleared && col >= 2; };
    // Only row 1 of the LSU grid takes edits; row 0 is the button row drawn by StyleHook and
    // tracked by eventFilter.
    FLsuTypes->CanEdit = [this](int rec, int col) { return !FCleared && rec == 1 && col >= 2; };
    // The cells of a row take that row's editor: check boxes, the location,
    // output-kind and ring lists, numbers within the cell's range.
    auto *outputCells = new TRuleCellDelegate(form, gtvInOutPed, this);
    QAbstractItemDelegate *check
        = GridResources::CreateDelegate(QStringLiteral("cxEditRepositoryCheckBoxItem"), outputCells);
    // Check rows use the repository check box delegate; for every other row Inner gives nullptr
    // and the editor below is used.
    outputCells->Inner = [check](int rec, int) { return TodOutputMap::IsCheckRow(rec) ? check : nullptr; };
    // A row that has a list of items gets a combo box whose wheel events are filtered out, so
    // scrolling past it does not change the choice.
    outputCells->MakeEditor = [this](QWidget *parent, int rec, int col) -> QWidget * {
        const QList<TGridItem> items = TodOutputMap::CellItems(rec);
        if (!items.isEmpty()) {
            auto *box = new QComboBox(parent);
            box->installEventFilter(new TNoWheelFilter(box));
            for (const TGridItem &i : items)
                box->addItem(i.Text, i.Value);
            return box;
        }
        // any number may be typed: one past the cell's range is refused by the rule
        const QPair<int, int> range = TodOutputMap::CellRange(*FOutputs, rec, col - 1);
        return TGridSpinDelegate::NewSpinEditor(parent, range.first, range.second);
    };
    outputCells->Text = [](int rec, int, const QVariant &value) { return TodOutputMap::CellText(rec, value); };
    outputCells->Apply = [this, form](int rec, int col, const QVariant &value) {
        // A value past the row's range is refused, the cell left as it was.
        TCellRuleResult r;
        // When EditCell refuses the value, the bound message is shown and Ok is cleared; otherwise
        // r keeps its default result.
        if (!TodOutputMap::EditCell(FOutputs, rec, col - 1, value)) {
            ShowBoundRefusal(form, TodOutputMap::CellColumn(*FOutputs, rec, col - 1));
            r.Ok = false;
        }
        return r;
    };
    FOutputDelegate = outputCells;
    // The delegate covers columns 2 to 1 + Directions, one for each direction.
    for (int d = 1; d <= TodOutputMap::Directions; ++d)
        gtvInOutPed->SetColumnDelegate(1 + d, outputCells);
    // The LSU numbers are drawn as buttons that follow the mouse.
    gtvLSUType->setMouseTracking(true);
    gtvLSUType->viewport()->setMouseTracking(true);
    // The viewport's mouse events reach eventFilter, which keeps the hover and pressed state.
    gtvLSUType->viewport()->installEventFilter(this);
    // The label columns of both grids: the group label in the selection style,
    // the item label in the label style.
    const auto labelStyle = [](int col, int role) -> QVariant {
        if (role != Qt::BackgroundRole || col > 1)
            return {};
        const TGridStyle *style
            = GridResources::Style(col == 0 ? QStringLiteral("stlSelection") : QStringLiteral("stlLabel"));
        return style && style->Background.isValid() ? QVariant(style->Background) : QVariant();
    };
    FOutputs->StyleHook = [labelStyle](int, int col, int role) { return labelStyle(col, role); };
    // LSU row 0 from column 2 is drawn as buttons: state 2 (hover) light blue, state 3 (pressed)
    // darker blue, and light gray otherwise.
    FLsuTypes->StyleHook = [this, labelStyle](int rec, int col, int role) -> QVariant {
        if (col < 2)
            return labelStyle(col, role);
        if (role != Qt::BackgroundRole || rec != 0)
            return {};
        switch (GetLSUTypeButtonState(rec, col)) {
        case 2:
            return QColor(204, 228, 247);
        case 3:
            return QColor(153, 201, 239);
        default:
            return QColor(240, 240, 240);
        }
    };
    // Every output edit lets OutputKindChosen react to the chosen cell and marks the page edited,
    // which is what the output member's Dirty reports.
    FOutputs->EditHook = [this](int rec, int col) {
        TodOutputMap::OutputKindChosen(FOutputs, rec, col - 1);
        FOutputEdited = true;
        actInOutPedSave->setEnabled(true);
    };
    FLsuTypes->EditHook = [this](int, int) {
        FOutputEdited = true;
        actInOutPedSave->setEnabled(true);
    };
    out->addWidget(gtvInOutPed, 1);
    out->addWidget(gtvLSUType);
    auto *outBar = new QHBoxLayout;
    QAction *outSearch = Action(this, QStringLiteral("actInOutPedSearch"));
    actInOutPedSearch = outSearch;
    connect(outSearch, &QAction::triggered, this, [this] { SearchPage([this] { LoadOutputMap(); }); });
    actInOutPedSave = Action(this, QStringLiteral("actInOutPedSave"));
    connect(actInOutPedSave, &QAction::triggered, this, &TTodMapPages::SaveOutputMap);
    outBar->addWidget(Button(outputPage, outSearch));
    outBar->addWidget(Button(outputPage, actInOutPedSave));
    outBar->addStretch();
    out->addLayout(outBar);
    // Save stays off until an edit is made, and LoadOutputMap turns it off again.
    actInOutPedSave->setEnabled(false);
}

// With a Search hook, the hook gets the page's reload to run; without one, the page reloads at
// once.
void TTodMapPages::SearchPage(const std::function<void()> &reloadPage)
{
    if (Search)
        Search(reloadPage);
    else
        reloadPage();
}

// Editing needs a target (not cleared) and a shown page; when no IsShown callback is set, the page
// counts as shown.
bool TTodMapPages::Editable() const
{
    return !FCleared && (!IsShown || IsShown());
}

// Open editors are posted before the models are cleared, so no pending value lands in an emptied
// grid. SetReadOnly(false) undoes a failed load, but FCleared still blocks edits until SetTarget.
void TTodMapPages::Clear()
{
    FCleared = true;
    FLcNo = 0;
    for (TGridView *v : {gtvRingA, gtvRingB, gtvInOutPed, gtvLSUType})
        v->PostEdit();
    for (TGridModel *m : {FRingA, FRingB, FOutputs, FLsuTypes}) {
        m->Clear();
        m->SetReadOnly(false);
    }
    FSignalLoadFailed = false;
    FOutputLoadFailed = false;
    FOutputEdited = false;
    actInOutPedSave->setEnabled(false);
    actSignalMapSave->setEnabled(false);
    UpdateFooters();
}

void TTodMapPages::UpdateFooters()
{
    for (int ring = 1; ring <= 2; ++ring) {
        for (int k = 0; k < 2; ++k) {
            QLabel *label = RingFooter(ring, k == 1);
            // A missing label is skipped.
            if (!label)
                continue;
            // Sums INT_MINSPLIT for k 0 and INT_MAXSPLIT for k 1; a ring whose MIN splits add up
            // to 120 shows "MIN 120".
            const int sum = TodSignalMap::ColumnSum(
                *RingModel(ring), k ? QStringLiteral("INT_MAXSPLIT") : QStringLiteral("INT_MINSPLIT"));
            label->setText(QStringLiteral("%1 %2").arg(k ? QStringLiteral("MAX") : QStringLiteral("MIN")).arg(sum));
            // The MIN sum of either ring is drawn bold white on red from 128 on.
            const bool alarm = k == 0 && TodSignalMap::FooterAlarm(sum);
            QPalette p = label->palette();
            // Without the alarm the label takes the form's own window colours again, so a cleared
            // alarm leaves no red behind.
            p.setColor(QPalette::Window, alarm ? QColor(Qt::red) : FForm->palette().color(QPalette::Window));
            p.setColor(QPalette::WindowText, alarm ? QColor(Qt::white) : FForm->palette().color(QPalette::WindowText));
            label->setPalette(p);
            QFont f = label->font();
            f.setBold(alarm);
            label->setFont(f);
            // The alarm state is also kept as the label's "alarm" property.
            label->setProperty("alarm", alarm);
        }
    }
}

// Ring 1 gives the first delegate, and any other number gives the second.
QAbstractItemDelegate *TTodMapPages::RingDelegateForTest(int ring) const
{
    return FRingDelegates[ring == 1 ? 0 : 1];
}

QAbstractItemDelegate *TTodMapPages::OutputDelegateForTest() const
{
    return FOutputDelegate;
}

// The hover point stores the record as x and the column as y; a cell gets 0 unless it is hovered,
// then 3 while the left button is down and 2 otherwise.
int TTodMapPages::GetLSUTypeButtonState(int rec, int col) const
{
    if (FLsuHover != QPoint(rec, col))
        return 0;
    return FLsuPressed ? 3 : 2;
}

bool TTodMapPages::eventFilter(QObject *obj, QEvent *e)
{
    // Hover is set only over row 0 from column 2 on; anywhere else, and on Leave, it becomes (-1,
    // -1), so no button is lit.
    if (gtvLSUType && obj == gtvLSUType->viewport()) {
        const QEvent::Type t = e->type();
        if (t == QEvent::MouseMove || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease
            || t == QEvent::Leave) {
            QPoint hover(-1, -1);
            if (t != QEvent::Leave) {
                const auto *me = static_cast<QMouseEvent *>(e);
                const QModelIndex index = gtvLSUType->indexAt(me->position().toPoint());
                const int rec = gtvLSUType->RecordOfIndex(index);
                const int col = gtvLSUType->ColumnOfIndex(index);
                if (rec == 0 && col >= 2)
                    hover = QPoint(rec, col);
                if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton)
                    FLsuPressed = true;
                else if (t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton)
                    FLsuPressed = false;
                else if (t == QEvent::MouseMove)
                    FLsuPressed = me->buttons() & Qt::LeftButton;
            } else {
                FLsuPressed = false;
            }
            FLsuHover = hover;
            // Row 0 is repainted for BackgroundRole so StyleHook redraws the buttons; with no
            // records there is no row to signal.
            if (FLsuTypes->RecordCount() > 0)
                emit FLsuTypes->dataChanged(FLsuTypes->index(0, 0), FLsuTypes->index(0, FLsuTypes->columnCount() - 1),
                                            {Qt::BackgroundRole});
        }
    }
    // The event is always passed on, so the grid still handles its mouse events.
    return QObject::eventFilter(obj, e);
}

void TTodMapPages::BuildSession()
{
    TEditMember signal;
    signal.Name = QStringLiteral("signalMaps");
    // The signal page counts as dirty when either ring model has changes.
    signal.Dirty = [this] { return FRingA->HasChanges() || FRingB->HasChanges(); };
    signal.Post = [this] {
        gtvRingA->PostEdit();
        gtvRingB->PostEdit();
    };
    // Required fields are checked in both rings before any value is checked, ring A first; the
    // first failure focuses its record and stops the check.
    signal.Check = [this] {
        for (int ring = 1; ring <= 2; ++ring) {
            const int rec = TodSignalMap::CheckRingRequired(*RingModel(ring));
            if (rec >= 0) {
                RingView(ring)->FocusRecord(rec);
                return TRtnBoolStr{false, KIT_T(T_CheckRequiredField)};
            }
        }
        // the values by the rule of the cell editors, however they got there
        for (int ring = 1; ring <= 2; ++ring) {
            int rec = -1, col = -1;
            const TodSignalMap::TCellCheck c = TodSignalMap::CheckRingValues(*RingModel(ring), FType, &rec, &col);
            if (!c.Ok) {
                RingView(ring)->FocusRecord(rec, col);
                return TRtnBoolStr{false, c.Message};
            }
        }
        return TRtnBoolStr();
    };
    // Each question is asked only when its check returns a message; an empty message passes, and
    // any answer but Yes stops the save. The checks run in the order MIN/MAX, EOP, phase count,
    // and && skips the later ones after a No.
    signal.Prepare = [this] {
        auto ask = [this](const QString &message) {
            return message.isEmpty()
                || ShowMsgDlg(FForm, DM->G_APP_TITLE, message, KIT_T(T_ValidationCaption), QString(), mkQuestion)
                == mrYes;
        };
        if (!ask(TodSignalMap::CheckRingMinMax(*FRingA, *FRingB)))
            return false;
        const QList<TodSignalMap::TRingPhase> a = TodSignalMap::BuildRingPhaseList(*FRingA);
        const QList<TodSignalMap::TRingPhase> b = TodSignalMap::BuildRingPhaseList(*FRingB);
        return ask(TodSignalMap::CheckRingEOP(a, b))
            && ask(TodSignalMap::CheckPhaseCount(DM->ReadCon(), FLcNo, FPlanClass, a, b));
    };
    // A failed write throws through ThrowSaveFailure. The result's Kept flag is kept for Reload
    // and for SaveSignalMaps' commit callback, and the count returned is rows plus phases.
    signal.Write = [this](QSqlDatabase db) {
        const TodSignalMap::TSignalMapSaveResult r = TodSignalMap::SaveSignalMaps(
            db, *FRingA, *FRingB, FLcNo, FPlanClass, FType, *FSignalStored, *FSignalPhases);
        if (!r.Ok)
            ThrowSaveFailure(r.Error, r.DbError);
        FSignalKept = r.Kept;
        return r.Count + r.Phases;
    };
    // (rings kept unsaved whole stay as they are, edits and all)
    signal.Reload = [this] {
        if (!FSignalKept)
            LoadSignalMaps();
    };
    signal.OneSet = true;
    FSignalMember = FSession.Add(signal);

    TEditMember output;
    output.Name = QStringLiteral("outputMap");
    // Dirty follows FOutputEdited, which the EditHooks set and LoadOutputMap clears.
    output.Dirty = [this] { return FOutputEdited; };
    output.Post = [this] {
        gtvInOutPed->PostEdit();
        gtvLSUType->PostEdit();
    };
    // a value past its cell's range (set by code, never typed) is refused as a typed one
    output.Check = [this] {
        int row = -1, direction = -1;
        // A breach at a direction is focused at grid column 1 + direction, the same mapping the
        // editors use.
        if (TodOutputMap::FirstCellBreach(*FOutputs, &row, &direction)) {
            gtvInOutPed->FocusRecord(row, 1 + direction);
            return TRtnBoolStr{false, BoundText(TodOutputMap::CellColumn(*FOutputs, row, direction))};
        }
        QString text;
        // A nonzero LSU number marks the first breach and is focused in row 1 at column 1 + lsu;
        // zero means there is none.
        if (const int lsu = TodOutputMap::FirstLampTypeBreach(*FLsuTypes, &text)) {
            gtvLSUType->FocusRecord(1, 1 + lsu);
            return TRtnBoolStr{false, text};
        }
        return TRtnBoolStr{};
    };
    output.Write = [this](QSqlDatabase db) {
        const TodOutputMap::TOutputMapSaveResult r
            = TodOutputMap::SaveOutputMap(db, *FOutputs, *FLsuTypes, FLcNo, FOutputStored);
        if (!r.Ok)
            ThrowSaveFailure(r.Error, r.DbError);
        return 1;
    };
    output.Reload = [this] { LoadOutputMap(); };
    FOutputMember = FSession.Add(output);
}

void TTodMapPages::Retranslate()
{
    // Each call sets the text afresh from the table before adding the shortcut, so calling it
    // again never adds the key twice. Fallback example: "actSignalMapSave" with no caption shows
    // "SignalMapSave".
    for (QAction *a : findChildren<QAction *>()) {
        const QString text = Tx(a->objectName() + QStringLiteral(".Caption"));
        a->setText(text.isEmpty() ? a->objectName().mid(3) : text);
        // Ring A's menu shows the keys that work inside ring A without Shift.
        const QVariant menuKey = a->property("menuKey");
        if (menuKey.isValid())
            a->setText(a->text() + QLatin1Char('\t')
                       + menuKey.value<QKeySequence>().toString(QKeySequence::NativeText));
    }
}

void TTodMapPages::SetTarget(int lcNo, int planClass, TLcTypeEx type, bool isVirtual)
{
    FLcNo = lcNo;
    FPlanClass = planClass;
    FType = type;
    FVirtual = isVirtual;
    // Clearing FCleared makes cells editable again, and the save action follows Editable at once.
    FCleared = false;
    actSignalMapSave->setEnabled(Editable());
    // Captions, bands and code lists of the ring columns follow the controller type.
    for (int ring = 1; ring <= 2; ++ring) {
        // Ring columns are set up again for the new type, and each view reapplies them.
        TodSignalMap::SetupRingColumns(RingModel(ring), type);
        RingView(ring)->ApplyColumns();
    }
    // The step code table, if it is open, follows the new type as well.
    if (FCodeTable)
        FCodeTable->SetTCDV_LC_TYPE(type);
}

TfrmSignalStepCodeIndex *TTodMapPages::OpenStepCodeTable()
{
    // The table is made on first use and placed against the form's right edge, 40 pixels below its
    // top; later calls only update its type and bring it forward.
    if (!FCodeTable) {
        FCodeTable = new TfrmSignalStepCodeIndex(FForm, this);
        const QPoint topRight = FForm->mapToGlobal(QPoint(FForm->width(), 40));
        FCodeTable->move(topRight.x() - FCodeTable->width(), topRight.y());
    }
    FCodeTable->SetTCDV_LC_TYPE(FType);
    FCodeTable->show();
    FCodeTable->raise();
    FCodeTable->activateWindow();
    return FCodeTable;
}

void TTodMapPages::RingCommand(int ring, const std::function<void(TGridModel *, TGridView *)> &command)
{
    // Ring commands do nothing after a failed signal load.
    if (FSignalLoadFailed)
        return;
    TGridView *view = RingView(ring);
    // The command runs only when this ring's view or a widget inside it has focus.
    if (!view->hasFocus() && !view->isAncestorOf(QApplication::focusWidget()))
        return;
    // The open editor is posted first, so the command works on the committed value.
    view->PostEdit();
    command(RingModel(ring), view);
}

void TTodMapPages::LoadSignalMaps()
{
    for (int ring = 1; ring <= 2; ++ring)
        RingView(ring)->PostEdit();
    // Through the data module's read: once more on a new connection when it was lost.
    // Both rings are read before either grid is filled: a second ring that fails
    // leaves the first as it was too.
    QSqlError sqlError;
    // Both rings are read into these temporary models and the phases into a fresh store; nothing
    // reaches the shown grids unless every read succeeds.
    TGridModel read[2];
    std::unique_ptr<TStoredRows> phases = TodSignalMap::NewStoredPhases();
    const bool ok = DM->RunRead(
        [this, &read, &phases](QSqlDatabase db, QSqlError *e) {
            for (int ring = 1; ring <= 2; ++ring)
                if (TodSignalMap::LoadRing(db, &read[ring - 1], FLcNo, FPlanClass, ring, nullptr, e) < 0)
                    return false;
            return TodSignalMap::ReadStoredPhases(db, phases.get(), FLcNo, FPlanClass, e);
        },
        &sqlError);
    if (ok) {
        for (int ring = 1; ring <= 2; ++ring)
            RingModel(ring)->RestoreRecords(read[ring - 1].Records());
        // (what the save checks the stored steps and the phases worked out from them against)
        TodSignalMap::ReadStoredSteps(FSignalStored.get(), FLcNo, FPlanClass, read[0], read[1]);
        FSignalPhases = std::move(phases);
    }
    // Marks which lcNo and plan class this load was for.
    const QPair<int, int> loading{FLcNo, FPlanClass};
    if (!ok)
        DM->ShowOperationError(FForm, sqlError, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    // Example: when the grids show a good load for the same lcNo and plan class and the connection
    // drops, the failure is reported but the grids and flags stay as they are.
    if (!ok && IsConnectionLost(sqlError) && !FSignalLoadFailed && FSignalShown == loading)
        return; // the rings shown stay, edits and all; the next save or search works once it is back
    FSignalLoadFailed = !ok;
    // After a failure the shown target becomes (-1, -1), so a later lost connection no longer
    // keeps the grids.
    FSignalShown = ok ? loading : QPair<int, int>{-1, -1};
    for (int ring = 1; ring <= 2; ++ring) {
        // A failed load leaves both rings empty and read-only; a good one makes them writable
        // again.
        RingModel(ring)->SetReadOnly(FSignalLoadFailed);
        if (FSignalLoadFailed)
            RingModel(ring)->Clear();
    }
    actSignalMapSave->setEnabled(Editable() && !FSignalLoadFailed);
}

namespace {

// A committed save of either page tells the editor.
std::function<void(const TEditWriteResult &)> TellSaved(const std::function<void()> &onSaved)
{
    // The write result is ignored; only the given callback runs, and nothing happens when it is
    // empty.
    return [onSaved](const TEditWriteResult &) {
        if (onSaved)
            onSaved();
    };
}

} // namespace

void TTodMapPages::ReadPhasesAsRead()
{
    // Nothing is read without an lcNo above zero, or after a failed signal load.
    if (FSignalLoadFailed || FLcNo <= 0)
        return;
    std::unique_ptr<TStoredRows> phases = TodSignalMap::NewStoredPhases();
    QSqlError sqlError;
    if (DM->RunRead(
            [&](QSqlDatabase db, QSqlError *e) {
                return TodSignalMap::ReadStoredPhases(db, phases.get(), FLcNo, FPlanClass, e);
            },
            &sqlError))
        FSignalPhases = std::move(phases);
    else
        DM->ShowOperationError(FForm, sqlError, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
}

void TTodMapPages::SaveSignalMaps()
{
    // Nothing is written without an intersection, nor after a failed load.
    if (!Editable() || FSignalLoadFailed)
        return;
    // Both rings are written as they stand, changed or not (the phase splits follow them).
    TEditSaveOptions o;
    o.Members = {FSignalMember};
    o.WriteClean = true;
    // Cleared before the save, so a Kept from an earlier save cannot suppress this save's
    // notifications.
    FSignalKept = false;
    o.OnCommitted = [this](const TEditWriteResult &) {
        // Kept is set by the member's Write from the save result.
        if (FSignalKept)
            return; // nothing of the rings was written
        if (OnSaved)
            OnSaved();
        if (OnSignalMapSaved)
            OnSignalMapSaved();
    };
    // The rings the operator kept unsaved (No to the question about steps or phases
    // another console touched) are not reloaded: they stay as this console has them.
    EditSessionSave(FForm, FSession, o);
}

void TTodMapPages::LoadOutputMap()
{
    // Open editors are posted before the output grids are refilled.
    gtvInOutPed->PostEdit();
    gtvLSUType->PostEdit();
    QSqlError sqlError;
    const bool ok = DM->RunRead(
        [this](QSqlDatabase db, QSqlError *e) {
            // The grids are filled straight from this read, and the stored rows are kept in
            // FOutputStored for the save.
            return TodOutputMap::LoadOutputMap(db, FOutputs, FLsuTypes, FLcNo, nullptr, e, &FOutputStored);
        },
        &sqlError);
    if (!ok)
        DM->ShowOperationError(FForm, sqlError, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    // As with the rings: a lost connection keeps grids that show a good load of the same lcNo.
    if (!ok && IsConnectionLost(sqlError) && !FOutputLoadFailed && FOutputShown == FLcNo)
        return; // the grids shown stay, edits and all
    FOutputLoadFailed = !ok;
    FOutputShown = ok ? FLcNo : -1;
    FOutputs->SetReadOnly(FOutputLoadFailed);
    FLsuTypes->SetReadOnly(FOutputLoadFailed);
    if (FOutputLoadFailed) {
        FOutputs->Clear();
        FLsuTypes->Clear();
    }
    // Equal neighbouring cells of column 0 are merged into one.
    MergeEqualNeighbourCells(gtvInOutPed, 0);
    // each lamp pair's item label: one cell over its two rows, in three parts
    if (FOutputs->RecordCount() == TodOutputMap::OutputRows)
        for (int row = 4; row <= 14; row += 2)
            gtvInOutPed->setSpan(row, 1, 2, 1);
    // A fresh load counts as unedited, so Save is off again.
    FOutputEdited = false;
    actInOutPedSave->setEnabled(false);
}

void TTodMapPages::SaveOutputMap()
{
    if (!Editable() || FOutputLoadFailed)
        return;
    // Posting first lets a value still in an editor run the EditHook and set FOutputEdited before
    // the check below.
    FSession.Member(FOutputMember).Post();
    if (!FOutputEdited)
        return;
    TEditSaveOptions o;
    o.Members = {FOutputMember};
    o.SuccessAlways = true;
    o.OnCommitted = TellSaved(OnSaved);
    EditSessionSave(FForm, FSession, o);
    // The rows the operator kept unsaved (No to the question about rows another
    // console touched) stay in the grids as this console has them.
    if (TodOutputMap::ShowKept(FOutputStored, FOutputs, FLsuTypes)) {
        FOutputEdited = true;
        actInOutPedSave->setEnabled(Editable() && !FOutputLoadFailed);
    }
}

TfrmSignalStepCodeIndex *TTodMapPages::StepCodeTable() const
{
    return FCodeTable.data();
}

bool TTodMapPages::ExportRings(const QString &name)
{
    gtvRingA->PostEdit();
    gtvRingB->PostEdit();
    // An empty file name means the dialog was cancelled, and nothing is written.
    const QString file = AskSaveFile(FForm, FForm->windowTitle(), name, Tx(QStringLiteral("strRingExportFilter")),
                                     QStringLiteral("xlsx"));
    if (file.isEmpty())
        return false;
    QString error;
    const QString temp = GetAppDataPath();
    QDir().mkpath(temp);
    // Each ring is also written to its own file under the app data path.
    TodSignalMap::WriteRingFile(temp + QStringLiteral("temp_ringa.xlsx"), *FRingA, &error);
    TodSignalMap::WriteRingFile(temp + QStringLiteral("temp_ringb.xlsx"), *FRingB, &error);
    bool written = false;
    // When the target cannot be replaced, only the message is shown, and the method still returns
    // false.
    if (!WorkbookTargetReplaceable(file)) {
        // The old workbook stays; the operator is told and may still open it.
        ShowMsgDlg(FForm, DM->G_APP_TITLE,
                   Tx(QStringLiteral("IDS_15")) + QStringLiteral("\r\n") + Tx(QStringLiteral("IDS_16")),
                   Tx(QStringLiteral("IDS_17")), QString(), mkError);
    } else if (!TodSignalMap::WriteRingWorkbook(file, *FRingA, *FRingB, Tx(QStringLiteral("IDS_12")),
                                                Tx(QStringLiteral("IDS_14")), &error)) {
        ShowMsgDlg(FForm, DM->G_APP_TITLE, KIT_T(T_SaveFailMsg), KIT_T(T_SaveFailCaption), error, mkError);
        return false;
    } else {
        written = true;
    }
    // The file is opened after a write and also after the replace refusal, but not after a failed
    // write.
    OpenExcel(FForm, file, DM->G_EXCEL_PATH, KIT_T(T_FileOpenMsg), KIT_T(T_FileOpenCaption));
    return written;
}
