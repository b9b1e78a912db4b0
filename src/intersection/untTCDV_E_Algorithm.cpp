/*
 * Edits the traffic-responsive parameters of one intersection: a panel of number boxes and radio
 * groups built from Algorithm::Params() and grouped by kSectionStart, plus two direction grids. A
 * number reaches the page through ApplyTCDV, which asks before dropping edits and then calls
 * SetTCDV_ID; that calls actSearchExecute, which fills the panel (LoadPanel) and both grids
 * (LoadGrid). Panel edits set FContolsEdited through PanelChanged, except while FLoading is set
 * during programmatic loads. FSearched and the edit flags decide in UpdateActions which actions
 * are enabled. actSaveExecute validates, writes the panel and both grids within one RunGridsSave
 * call, reloads, and then shows the rows and values that were left out again.
 */
#include "intersection/untTCDV_E_Algorithm.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QWheelEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QVBoxLayout>

#include "core/grid/GridRows.h"
#include "core/frames/ActionButton.h"
#include "core/grid/GridControllerUnit.h"
#include "core/grid/GridHelpers.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "intersection/AlgorithmRules.h"
#include "intersection/untTCDV_E_SignalManagerVariable.h"

namespace {

// Each grid is reset to this many empty rows before loading. LoadGrid reuses them for stored rows
// and appends a row for each stored row beyond the eighth.
constexpr int kPreparedRows = 8;

// The panel's sections: their first parameter (index into Algorithm::Params()).
const int kSectionStart[] = {0, 3, 6, 9, 13, 18, 22, 28, 31, 33};
// Must equal the number of entries in kSectionStart. The last section has no next start, so it
// runs to Params().size(): section 0 covers params 0..2, and section 9 covers params 33 to the
// end.
constexpr int kSections = 10;

// The unit shown beside a number.
QString UnitOf(const QString &column)
{
    // A column missing from this table gives an empty string, and BuildParameterPanel then puts no
    // unit label beside its number box.
    static const QHash<QString, QString> units{{"INT_CONDEGREE1", "[Km/h]"},
                                               {"INT_CONDEGREE2", "[Km/h]"},
                                               {"INT_CONDEGREE3", "[Km/h]"},
                                               {"INT_FCCLY1", "[%]"},
                                               {"INT_FCCLY2", "[%]"},
                                               {"INT_FCCLC1", "[Sec]"},
                                               {"INT_FCCLC2", "[Sec]"},
                                               {"INT_RAMPCNTLBALOFFSET", "[Sec]"},
                                               {"INT_RAMPCNTLOUTOFFSET", "[Sec]"},
                                               {"INT_RAMPKVALUE", "[%]"},
                                               {"INT_DSDEGREE1", "[%]"},
                                               {"INT_DSDEGREE2", "[%]"}};
    return units.value(column);
}

// The mouse wheel leaves a number box alone; with Ctrl held it steps the
// number by one per notch.
class TCtrlWheelStep : public QObject
{
public:
    using QObject::QObject;
    // Only wheel events are filtered, and every one of them is swallowed. A number box with Ctrl
    // held steps once per event, whatever the size of the delta.
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (e->type() != QEvent::Wheel)
            return false;
        auto *w = static_cast<QWheelEvent *>(e);
        // Only the sign of the vertical delta matters: a positive delta steps up by one, a
        // negative delta steps down by one, and zero does nothing.
        if (auto *spin = qobject_cast<QSpinBox *>(obj); spin && (w->modifiers() & Qt::ControlModifier)) {
            const int dy = w->angleDelta().y();
            if (dy != 0)
                spin->stepBy(dy > 0 ? 1 : -1);
        }
        // The event is consumed before the spin box sees it, so the number never changes by the
        // wheel alone. The event is also not passed on to the surrounding widgets.
        return true;
    }
};

// Direct children only, in the order BuildParameterPanel created them. PanelValue, SetPanelValue
// and Retranslate all take a button's position in this list as its item index.
QList<QRadioButton *> Items(QGroupBox *box)
{
    return box->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
}

// The first column is the row's primary key. EditHook asks Algorithm::StateAfterEdit for the row's
// new state, based on its current state and on whether the row carries a stored key.
TGridModel *NewDirectionModel(QObject *parent, const TGridColumns &columns)
{
    auto *m = new TGridModel(parent);
    m->SetColumns(columns);
    m->SetPrimaryKeys({columns.first().Name});
    // A direction is chosen first: without one every other cell is read-only.
    m->CanEdit = [m](int rec, int col) { return col == 0 || !m->Text(rec, 0).isEmpty(); };
    m->EditHook = [m](int rec, int) {
        const QString next = Algorithm::StateAfterEdit(m->State(rec), !m->KeyValue(rec).IsEmpty());
        // The state is set only when it differs. This keeps StateChanged, which drives
        // UpdateActions, from firing on every cell edit.
        if (next != m->State(rec))
            m->SetState(rec, next);
    };
    return m;
}

// Auto-default and default are both switched off so that no bar button, Save included, becomes a
// default button that Enter would press while typing in the number box or a grid.
QPushButton *BarButton(QWidget *parent, QHBoxLayout *bar, const char *name, QAction *action)
{
    QPushButton *b = NewActionButton(parent, name, action, true);
    b->setAutoDefault(false);
    b->setDefault(false);
    bar->addWidget(b);
    return b;
}

} // namespace

// The panel and the grids are built before the delete actions and the edit session, because those
// refer to gtvLinkQueue and gtvSpillBack. InitLanguage runs only after every translated widget
// exists.
TfrmTCDV_E_Algorithm::TfrmTCDV_E_Algorithm(QWidget *owner)
    : TfrmBase(owner), FPanelRows(std::make_unique<Algorithm::TPanelRows>(Tx(QStringLiteral("lblTCDV.Caption"))))
{
    resize(1100, 1000);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(5, 3, 5, 3);

    auto *top = new QHBoxLayout;
    lblTCDV = new QLabel(this);
    edtTCDV = new QLineEdit(this);
    edtTCDV->setObjectName("edtTCDV");
    edtTCDV->setFixedWidth(90);
    lblTCDV_NAME = new QLabel(this);
    lblTCDV_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblTCDV_NAME->setObjectName("lblTCDV_NAME");
    top->addWidget(lblTCDV);
    top->addWidget(edtTCDV);
    top->addWidget(lblTCDV_NAME, 1);
    root->addLayout(top);
    // the name of the number shown (typed or stepped) and the search it allows
    connect(edtTCDV, &QLineEdit::textChanged, this, [this](const QString &t) {
        // This runs on every keystroke. Text that is not a number converts to 0. UpdateActions
        // then enables Search only when the looked-up name is not the not-exist text.
        lblTCDV_NAME->setText(GetLcName(t.trimmed().toInt()));
        UpdateActions();
    });
    // Up and Down show the next number and its name; Enter (or the picker) applies it
    InstallIdEditKeys(edtTCDV, IdEditKindLc, lblTCDV_NAME, nullptr, [this](int n) { ApplyTCDV(n); });
    QAction *pick
        = edtTCDV->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setObjectName("edtTCDVButton");
    connect(pick, &QAction::triggered, this, [this] { PickTCDV(); });
    InstallPickerShortcut(edtTCDV, [pick] { pick->trigger(); });

    root->addWidget(BuildParameterPanel(), 3);
    root->addLayout(BuildDirectionGrids(), 2);

    // Row deletion by the grids' pop-up menus; any edit refreshes the actions.
    actLinkQueueDel = new QAction(this);
    actLinkQueueDel->setObjectName("actLinkQueueDel");
    actSpillBackDel = new QAction(this);
    actSpillBackDel->setObjectName("actSpillBackDel");
    // The same setup is applied to both grids: a pop-up menu holding the delete action, and an
    // action refresh on any row-state change.
    for (auto [view, action] : {std::pair{gtvLinkQueue, actLinkQueueDel}, std::pair{gtvSpillBack, actSpillBackDel}}) {
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->addAction(action);
        connect(action, &QAction::triggered, this, [this, view] {
            // The open editor is posted first, so the focused record and its state are current.
            // Nothing is deleted when no record has focus.
            view->PostEdit();
            if (view->FocusedRecord() >= 0)
                DelNoAddExecute(view, view->GridModel()->StateIdx());
            UpdateActions();
        });
        connect(view->GridModel(), &TGridModel::StateChanged, this, &TfrmTCDV_E_Algorithm::UpdateActions);
    }

    actInit = new QAction(this);
    actInit->setObjectName("actInit");
    connect(actSearch, &QAction::triggered, this, &TfrmTCDV_E_Algorithm::actSearchExecute);
    connect(actInit, &QAction::triggered, this, &TfrmTCDV_E_Algorithm::actInitExecute);
    // Wrapped in a lambda, so the bool that actSaveExecute returns is dropped when Save is started
    // from the button.
    connect(actSave, &QAction::triggered, this, [this] { actSaveExecute(); });
    auto *bar = new QHBoxLayout;
    btnSearch = BarButton(this, bar, "btnSearch", actSearch);
    btnInit = BarButton(this, bar, "btnInit", actInit);
    btnSave = BarButton(this, bar, "btnSave", actSave);
    bar->addStretch(1);
    btnClose = BarButton(this, bar, "btnClose", actClose);
    root->addLayout(bar);

    // The page starts with every input cleared and disabled, and FSearched false. Init and Save
    // stay disabled until a number has been loaded.
    ClearPanel(true);
    InitTableView_Without_KeyValue(LinkQueueModel(), LinkQueueModel()->StateIdx(), kPreparedRows);
    InitTableView_Without_KeyValue(SpillBackModel(), SpillBackModel()->StateIdx(), kPreparedRows);
    // The parameters and both grids are one member of the window's edit session:
    // closing and another number ask while any of them holds edits.
    TEditMember edits;
    edits.Name = QStringLiteral("parameters");
    // These are the same three flags UpdateActions checks, so the session's question and the Save
    // button always agree on what counts as edited.
    edits.Dirty = [this] { return FContolsEdited || LinkQueueEdited() || SpillBackEdited(); };
    // An editor still open in a grid is committed first, so its pending cell counts as an edit
    // before the session decides whether to ask.
    edits.Post = [this] {
        gtvLinkQueue->PostEdit();
        gtvSpillBack->PostEdit();
    };
    Session().Add(edits);
    InitLanguage();
    UpdateActions();
}

QWidget *TfrmTCDV_E_Algorithm::BuildParameterPanel()
{
    // The parameter panel: one group box per section, numbers and choices.
    pnlClient = new QWidget(this);
    pnlClient->setObjectName("pnlClient");
    auto *grid = new QGridLayout(pnlClient);
    grid->setContentsMargins(0, 0, 0, 0);
    // Parameter i belongs to the section whose range [kSectionStart[s], next start) contains i.
    // Its row in that section's form is i minus the start, so parameter 4 lands on row 1 of
    // section 1.
    const QList<Algorithm::TParam> &params = Algorithm::Params();
    for (int s = 0; s < kSections; ++s) {
        auto *sec = new QGroupBox(pnlClient);
        sec->setObjectName(QString("grpSection%1").arg(s + 1));
        auto *form = new QGridLayout(sec);
        const int end = s + 1 < kSections ? kSectionStart[s + 1] : params.size();
        for (int i = kSectionStart[s]; i < end; ++i) {
            const Algorithm::TParam &p = params.at(i);
            auto *label = new QLabel(sec);
            label->setObjectName("lbl" + p.Column);
            FParamLabels << label;
            const int row = i - kSectionStart[s];
            form->addWidget(label, row, 0);
            // A parameter with Choices > 0 becomes a flat group of that many radio buttons. Every
            // other parameter becomes a spin box limited to 0..Algorithm::MaxNumber.
            if (p.Choices > 0) {
                auto *box = new QGroupBox(sec);
                box->setObjectName("rg" + p.Column);
                box->setFlat(true);
                auto *l = new QHBoxLayout(box);
                l->setContentsMargins(2, 0, 2, 0);
                for (int k = 0; k < p.Choices; ++k) {
                    auto *r = new QRadioButton(box);
                    r->setObjectName(QString("rg%1_%2").arg(p.Column).arg(k));
                    l->addWidget(r);
                    // Every toggle and value change calls PanelChanged, which ignores changes made
                    // while FLoading is set.
                    connect(r, &QRadioButton::toggled, this, [this] { PanelChanged(); });
                }
                FChoices.insert(p.Column, box);
                form->addWidget(box, row, 1, 1, 2);
            } else {
                auto *spin = new QSpinBox(sec);
                spin->setObjectName("edt" + p.Column);
                spin->setRange(0, Algorithm::MaxNumber);
                spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
                spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // Strong focus takes focus by tab or click but not by wheel. Together with
                // TCtrlWheelStep, this keeps scrolling over the panel from touching any number.
                spin->setFocusPolicy(Qt::StrongFocus);
                // The filter is parented to its spin box, so it is deleted together with it.
                spin->installEventFilter(new TCtrlWheelStep(spin));
                connect(spin, &QSpinBox::valueChanged, this, [this] { PanelChanged(); });
                FNumbers.insert(p.Column, spin);
                form->addWidget(spin, row, 1);
                if (const QString unit = UnitOf(p.Column); !unit.isEmpty())
                    form->addWidget(new QLabel(unit, sec), row, 2);
            }
        }
        FSections << sec;
        // The sections form two columns of five. For example, section 7 goes to row 7 % 5 = 2 in
        // column 7 / 5 = 1.
        grid->addWidget(sec, s % 5, s / 5);
    }
    // The panel scrolls when the window is lower than the panel, so that the grids
    // and the buttons below stay in reach on any screen.
    auto *sbxClient = new QScrollArea(this);
    sbxClient->setObjectName("sbxClient");
    sbxClient->setWidgetResizable(true);
    sbxClient->setFrameShape(QFrame::NoFrame);
    sbxClient->setWidget(pnlClient);
    sbxClient->setMinimumHeight(200);
    return sbxClient;
}

QHBoxLayout *TfrmTCDV_E_Algorithm::BuildDirectionGrids()
{
    // The two direction grids.
    const QString dir = QStringLiteral("erTFDTSimpleDir");
    // A number column: caption key gtv<name>.Caption, width 80, values limited to 0..max.
    auto num = [](const char *name, int max) {
        return TGridColumn(name).Key(QString("gtv%1.Caption").arg(name)).W(80).Range(0, max);
    };
    grpLinkQueue = new QGroupBox(this);
    grpLinkQueue->setObjectName("grpLinkQueue");
    gtvLinkQueue = new TGridView(grpLinkQueue);
    gtvLinkQueue->setObjectName("gtvLinkQueue");
    // Both grids use the first column as a required direction, chosen with the erTFDTSimpleDir
    // editor. NewDirectionModel makes it the key, and no other cell can be edited until it is
    // filled.
    gtvLinkQueue->SetGridModel(
        NewDirectionModel(this,
                          {TGridColumn("INT_DIRINDEX").Key("gtvINT_DIRINDEX.Caption").W(70).Ed(dir).Req(),
                           num("INT_DOCSPD1", 999), num("INT_DOCSPD2", 999), num("INT_THDOC", 99),
                           num("INT_ADJSTFATOR", 99), num("INT_DIRSTANDARDDS", 99), num("INT_DIRSTANDARDQL", 9999)}));
    (new QVBoxLayout(grpLinkQueue))->addWidget(gtvLinkQueue);

    grpSpillBack = new QGroupBox(this);
    grpSpillBack->setObjectName("grpSpillBack");
    gtvSpillBack = new TGridView(grpSpillBack);
    gtvSpillBack->setObjectName("gtvSpillBack");
    // Phase columns accept only 1..16, unlike the number columns, which start at 0.
    auto phase
        = [](const char *name) { return TGridColumn(name).Key(QString("gtv%1.Caption").arg(name)).W(60).Range(1, 16); };
    gtvSpillBack->SetGridModel(NewDirectionModel(
        this,
        {TGridColumn("INT_SPILLBACKINDEX").Key("gtvINT_DIRINDEX.Caption").W(70).Ed(dir).Req(),
         num("INT_SPILLBACKINT", 9999), phase("INT_SPILLBACKPHASE1"), phase("INT_SPILLBACKPHASE2"),
         num("INT_SPILLBACKLENGTH", 99999), num("INT_SPILLBACKTHOCQL", 999), num("INT_SPILLBACKOFFSET", 999),
         num("INT_SPILLBACKSTARTHOUR", 23), num("INT_SPILLBACKSTARTMIN", 59), num("INT_SPILLBACKENDHOUR", 23),
         num("INT_SPILLBACKENDMIN", 59),
         TGridColumn("INT_SPILLBACKACTIVE")
             .Key("gtvINT_SPILLBACKACTIVE.Caption")
             .W(60)
             .Ed("cxEditRepositoryCheckBoxItem")}));
    (new QVBoxLayout(grpSpillBack))->addWidget(gtvSpillBack);
    // Room for five rows under the header in each grid.
    for (TGridView *v : {gtvLinkQueue, gtvSpillBack})
        v->setMinimumHeight(GridHeightForRows(v, 5));
    auto *grids = new QHBoxLayout;
    grids->addWidget(grpLinkQueue, 1);
    // The spill-back grid takes twice the width of the link queue grid, which has fewer columns.
    grids->addWidget(grpSpillBack, 2);
    return grids;
}

void TfrmTCDV_E_Algorithm::Retranslate()
{
    TfrmBase::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    actInit->setText(Tx(QStringLiteral("actInit.Caption")));
    actLinkQueueDel->setText(Tx(QStringLiteral("actDelRow.Caption")));
    // Both delete actions carry the same text.
    actSpillBackDel->setText(actLinkQueueDel->text());
    for (int s = 0; s < FSections.size(); ++s)
        FSections[s]->setTitle(Tx(QString("grpSection%1.Caption").arg(s + 1)));
    for (QLabel *l : FParamLabels)
        l->setText(Tx(l->objectName() + QStringLiteral(".Caption")));
    for (auto it = FChoices.begin(); it != FChoices.end(); ++it) {
        const QList<QRadioButton *> items = Items(it.value());
        for (int k = 0; k < items.size(); ++k)
            items[k]->setText(Tx(QString("rg%1.%2").arg(it.key()).arg(k)));
    }
    grpLinkQueue->setTitle(Tx(QStringLiteral("grpLinkQueue.Caption")));
    grpSpillBack->setTitle(Tx(QStringLiteral("grpSpillBack.Caption")));
    gtvLinkQueue->Retranslate(TextTable());
    gtvSpillBack->Retranslate(TextTable());
    SetActionButtonTexts({{btnSearch, actSearch}, {btnInit, actInit}, {btnSave, actSave}, {btnClose, actClose}});
}

bool TfrmTCDV_E_Algorithm::LinkQueueEdited() const
{
    return LinkQueueModel()->HasChanges();
}

bool TfrmTCDV_E_Algorithm::SpillBackEdited() const
{
    return SpillBackModel()->HasChanges();
}

void TfrmTCDV_E_Algorithm::UpdateActions()
{
    const bool edited = FContolsEdited || LinkQueueEdited() || SpillBackEdited();
    // Search depends only on the name label, so a typed number that does not exist disables it.
    actSearch->setEnabled(lblTCDV_NAME->text() != KIT_T(T_NotExist));
    // Save needs both a loaded number and an edit in the panel or either grid. Init needs only a
    // loaded number.
    actSave->setEnabled(FSearched && edited);
    actInit->setEnabled(FSearched);
}

void TfrmTCDV_E_Algorithm::PanelChanged()
{
    // Values set by loading, clearing or restoring run under FLoading, so they never count as
    // operator edits.
    if (FLoading)
        return;
    FContolsEdited = true;
    UpdateActions();
}

QWidget *TfrmTCDV_E_Algorithm::PanelInputForTest(const QString &column) const
{
    // QHash::value returns nullptr for an unknown column, so this returns the spin box, else the
    // choice group, else nullptr.
    if (QSpinBox *s = FNumbers.value(column))
        return s;
    return FChoices.value(column);
}

// Returns the number itself, or the index of the checked item. It gives -1 when no item is checked
// or the column is unknown; for example, when the third radio is checked it returns 2.
int TfrmTCDV_E_Algorithm::PanelValue(const QString &column) const
{
    if (QSpinBox *s = FNumbers.value(column))
        return s->value();
    if (QGroupBox *box = FChoices.value(column)) {
        const QList<QRadioButton *> items = Items(box);
        for (int k = 0; k < items.size(); ++k)
            if (items[k]->isChecked())
                return k;
    }
    return -1;
}

void TfrmTCDV_E_Algorithm::SetPanelValue(const QString &column, int value)
{
    if (QSpinBox *s = FNumbers.value(column)) {
        // Numbers are clamped: -5 is shown as 0, and anything above MaxNumber as MaxNumber.
        s->setValue(qBound(0, value, Algorithm::MaxNumber));
    } else if (QGroupBox *box = FChoices.value(column)) {
        const QList<QRadioButton *> items = Items(box);
        // An index outside the items, -1 for example, leaves the group with nothing checked.
        if (value >= 0 && value < items.size()) {
            items[value]->setChecked(true);
        } else {
            for (QRadioButton *r : items) {
                // An auto-exclusive radio button cannot be unchecked directly, so exclusivity is
                // turned off around setChecked(false) and then restored.
                r->setAutoExclusive(false);
                r->setChecked(false);
                r->setAutoExclusive(true);
            }
        }
    }
}

// Every choice without an item, every number 0; disabled when asked.
void TfrmTCDV_E_Algorithm::ClearPanel(bool disable)
{
    // The previous flag is restored rather than cleared. When LoadPanel calls this while already
    // loading, FLoading stays set for the rest of its loop.
    const bool loading = FLoading;
    FLoading = true;
    if (disable)
        ClearAndDisableInputs(pnlClient);
    else
        ClearInputs(pnlClient);
    // Every number is set to 0 explicitly, whatever ClearInputs left in the spin boxes.
    for (QSpinBox *s : FNumbers)
        s->setValue(0);
    FLoading = loading;
}

void TfrmTCDV_E_Algorithm::SetTCDV_ID(int Value)
{
    // FTCDV_ID is taken even for a number that does not exist, and such a number ends with the
    // panel cleared and disabled and its edits forgotten.
    FSearched = false;
    FTCDV_ID = Value;
    const QString name = GetLcName(Value);
    lblTCDV_NAME->setText(name);
    if (name != KIT_T(T_NotExist)) {
        EnableInputs(pnlClient);
        // Signals are blocked so that writing the box does not trigger the textChanged lookup
        // again. The box must show Value before actSearchExecute runs; otherwise that method would
        // take the box's text for another number and call ApplyTCDV again.
        const QSignalBlocker block(edtTCDV);
        if (edtTCDV->text().trimmed() != QString::number(Value))
            edtTCDV->setText(QString::number(Value));
        // Set before the search, so the Init and Save states computed during loading already see a
        // loaded number.
        FSearched = true;
        actSearchExecute();
    } else {
        ClearPanel(true);
        FContolsEdited = false;
    }
    UpdateActions();
}

void TfrmTCDV_E_Algorithm::PickTCDV()
{
    // A picker result of 0 applies nothing.
    if (const int lc = TfrmTCDV_S::PickSignalIntersection(this, FTCDV_ID))
        ApplyTCDV(lc);
}

void TfrmTCDV_E_Algorithm::ApplyTCDV(int Value)
{
    // Another number drops the edits of this one only when the operator agrees;
    // otherwise the box shows this number again.
    if (!ConfirmDiscard()) {
        ShowHeldTCDV();
        return;
    }
    SetTCDV_ID(Value);
}

void TfrmTCDV_E_Algorithm::ShowHeldTCDV()
{
    // Nothing is done when the box already shows the held number. Otherwise the name is set by
    // hand, because the blocked signal does not look it up.
    if (edtTCDV->text().trimmed() == QString::number(FTCDV_ID))
        return;
    const QSignalBlocker block(edtTCDV);
    edtTCDV->setText(QString::number(FTCDV_ID));
    lblTCDV_NAME->setText(GetLcName(FTCDV_ID));
}

void TfrmTCDV_E_Algorithm::actSearchExecute()
{
    // The search loads the number the box shows: another one is applied as
    // Enter applies it (asking first before edits are dropped).
    const QString shown = edtTCDV->text().trimmed();
    // Example: the page holds 12 and the box shows 15. This calls ApplyTCDV(15), which after the
    // operator agrees calls SetTCDV_ID(15), and that comes back here with matching numbers. An
    // empty box reloads the held number.
    if (!shown.isEmpty() && shown.toInt() != FTCDV_ID) {
        ApplyTCDV(shown.toInt());
        return;
    }
    LoadPanel();
    QStringList lq = Algorithm::LinkQueue().Values;
    // INT_LCNO is selected first, ahead of the table's value columns. LoadGrid depends on this: it
    // treats query column 0 as the number and shifts the rest down by one.
    LoadGrid(gtvLinkQueue,
             "SELECT INT_LCNO, " + lq.join(", ")
                 + " FROM SCS_M_INTLINKQUEUE WHERE INT_LCNO = :INT_LCNO ORDER BY INT_DIRINDEX");
    QStringList sb = Algorithm::SpillBack().Values;
    LoadGrid(gtvSpillBack,
             "SELECT INT_LCNO, " + sb.join(", ")
                 + " FROM SCS_M_INTSPILLBACK WHERE INT_LCNO = :INT_LCNO ORDER BY INT_SPILLBACKINDEX");
    UpdateActions();
}

void TfrmTCDV_E_Algorithm::LoadPanel()
{
    QStringList algorithm, queue;
    for (const Algorithm::TParam &p : Algorithm::Params())
        (p.Table == Algorithm::TTable::Algorithm ? algorithm : queue) << p.Column;
    QSqlQuery q = NewQuery();
    // The queue table is left-joined, so an intersection with no queue row still loads. Its queue
    // columns come back null and are shown as 0.
    q.prepare("SELECT A.INT_LCNO, A." + algorithm.join(", A.") + ", B." + queue.join(", B.")
              + " FROM SCS_M_INTALGORITHM A LEFT JOIN SCS_M_INTQUEUE B ON A.INT_LCNO = B.INT_LCNO"
                " WHERE A.INT_LCNO = :INT_LCNO");
    q.bindValue(":INT_LCNO", FTCDV_ID);
    FLoading = true;
    if (DM->QueryOpen(q, this)) { // stands on the row
        EnableInputs(pnlClient);
        for (const Algorithm::TParam &p : Algorithm::Params()) {
            const QVariant v = q.value(p.Column);
            SetPanelValue(p.Column, v.isNull() ? 0 : v.toInt());
        }
    } else if (LcExists(FTCDV_ID)) {
        ClearPanel(false);
        for (auto it = FChoices.begin(); it != FChoices.end(); ++it)
            SetPanelValue(it.key(), 0);
        EnableInputs(pnlClient);
    } else {
        ClearPanel(true);
    }
    // Loading ends here, and the values just shown become the unedited baseline.
    FLoading = false;
    FContolsEdited = false;
    try {
        // The stored rows are read after the panel is filled. The save later compares against
        // these rows to decide which values to write.
        Algorithm::ReadPanel(DM->ReadCon(), *FPanelRows, FTCDV_ID);
    } catch (const std::exception &) {
        FPanelRows->Algorithm->Clear(); // not read: a save fails rather than write over what it never saw
        FPanelRows->Queue->Clear();
    }
}

void TfrmTCDV_E_Algorithm::LoadGrid(TGridView *view, const QString &sql)
{
    TGridModel *m = view->GridModel();
    m->BeginUpdate();
    // The grid is reset to eight empty rows first, so a number with fewer stored rows leaves the
    // rest blank. For example, 10 stored rows reuse 8 and append 2.
    InitTableView_Without_KeyValue(m, m->StateIdx(), kPreparedRows);
    QSqlQuery q = NewQuery();
    q.prepare(sql);
    q.bindValue(":INT_LCNO", FTCDV_ID);
    // QueryOpen stands on the first row when there is one.
    if (DM->QueryOpen(q, this)) {
        int rec = 0;
        do {
            if (rec >= m->RecordCount())
                m->AppendRecord();
            // Model column c takes query column c+1, stopping at the last query column or at the
            // model's key-value column, whichever comes first.
            for (int c = 0; c + 1 < q.record().count() && c < m->KeyValueIdx(); ++c)
                m->SetValue(rec, c, q.value(c + 1));
            // The row key is the number together with the row's first value column, its direction
            // index.
            m->SetKeyValue(rec, TRowKey{q.value(0), q.value(1)});
            // Loaded rows are marked Unchanged, so loading never counts as an edit.
            m->SetState(rec, RowState::Unchanged);
            ++rec;
        } while (q.next());
    }
    m->EndUpdate();
}

void TfrmTCDV_E_Algorithm::actInitExecute()
{
    if (!FSearched)
        return;
    // Only parameters with a default of 0 or more are set. These changes pass through PanelChanged
    // because FLoading is not set.
    for (const Algorithm::TParam &p : Algorithm::Params())
        if (p.Default >= 0)
            SetPanelValue(p.Column, p.Default);
    // The open editor is posted first so its pending value is not written over the defaults. Only
    // the link queue grid receives defaults; the spill-back grid is left alone.
    gtvLinkQueue->PostEdit();
    Algorithm::ApplyLinkQueueDefaults(LinkQueueModel(), FTCDV_ID);
    // Set explicitly, so Save is enabled even when every default equals the value already shown.
    FContolsEdited = true;
    UpdateActions();
}

TRtnBoolStr TfrmTCDV_E_Algorithm::ValidatePanel()
{
    for (const Algorithm::TParam &p : Algorithm::Params()) {
        QGroupBox *box = FChoices.value(p.Column);
        // Only choices visible in the form are checked, in parameter order. The first one with no
        // item checked takes focus. Numbers are not checked, because their boxes cannot hold a
        // value out of range.
        if (box && box->isVisibleTo(this) && PanelValue(p.Column) < 0) {
            box->setFocus();
            return {false, KIT_T(T_CheckRequiredField)};
        }
    }
    return {};
}

TRtnBoolStr TfrmTCDV_E_Algorithm::ValidateDirectionGrid(TGridView *view)
{
    const TGridCheckResult c = Algorithm::CheckDirections(*view->GridModel());
    if (c.Ok)
        return {};
    // The offending cell gets focus. A duplicate direction gives message IDS_1; any other problem
    // gives the required-field message.
    view->FocusRecord(c.Record, c.Column);
    return {false,
            c.Problem == TGridCheckResult::Duplicate ? Tx(QStringLiteral("IDS_1")) : KIT_T(T_CheckRequiredField)};
}

bool TfrmTCDV_E_Algorithm::actSaveExecute()
{
    gtvLinkQueue->PostEdit();
    gtvSpillBack->PostEdit();
    // Saved under, and reloaded for, the intersection the page holds.
    ShowHeldTCDV();
    if (ShowMsgDlg(this, KitAppTitle(), KIT_T(T_SaveQryMsg), KIT_T(T_SaveQryCaption), QString(), mkQuestion) != mrYes)
        return false;
    // The checks run in order: panel, link queue, spill-back. Only the first failure is shown.
    for (const TRtnBoolStr &check :
         {ValidatePanel(), ValidateDirectionGrid(gtvLinkQueue), ValidateDirectionGrid(gtvSpillBack)}) {
        if (!check.rtn) {
            ShowMsgDlg(this, KitAppTitle(), check.msg, KIT_T(T_ValidationCaption), QString(), mkError);
            return false;
        }
    }
    // The panel's rows where their values differ from those read (its values as the
    // operator left them) and the rows of the two grids, each checked against the row
    // as read (rows another console touched are asked about first).
    QHash<QString, int> values;
    for (const Algorithm::TParam &p : Algorithm::Params())
        values.insert(p.Column, qMax(0, PanelValue(p.Column)));
    // The number is copied before the save, so the writes below all use the intersection held when
    // Save began.
    const int lcNo = FTCDV_ID;
    TGridModel *queues = gtvLinkQueue->GridModel(), *spillBacks = gtvSpillBack->GridModel();
    int written = 0;
    const TGridsSaveResult saved = RunGridsSave(
        this, QList<TGridModel *>{queues, spillBacks} + FPanelRows->Models(), true, [&](QSqlDatabase db) {
            written = Algorithm::SavePanel(db, *FPanelRows, lcNo, values);
            for (auto [model, table] :
                 {std::pair{queues, &Algorithm::LinkQueue()}, std::pair{spillBacks, &Algorithm::SpillBack()}}) {
                const TGridSaveResult r = SaveGridRows(
                    *model, db, [&](const TGridRow &row) { Algorithm::SaveGridRow(db, *table, lcNo, row); },
                    TKeylessRows::SkipDeletedPassModified);
                if (!r.Ok)
                    ThrowSaveFailure(r.Error, r.DbError);
                // The total counts written panel rows plus each grid's written rows. It decides
                // whether the left-out message appears when some rows were kept back.
                written += r.Count;
            }
        });
    // A cancelled save keeps every value and row state and only refreshes the actions.
    if (saved.Cancelled) {
        UpdateActions();
        return false;
    }
    const TTransactionResult &tx = saved.Tx;
    if (!tx.Ok) {
        // every value and row state stays as the operator left it, unless the
        // operator asks for the stored ones after an unanswered commit
        if (DM->ShowSaveFailure(this, tx.Error, tx.DbError, tx.OutcomeUnknown))
            actSearchExecute();
        UpdateActions();
        return false;
    }
    if (DM)
        DM->SaveSucceeded(this);
    if (saved.Kept.isEmpty())
        ShowMsgDlg(this, KitAppTitle(), KIT_T(T_SaveSuccessMsg), KIT_T(T_SaveSuccessCaption), QString(), mkInformation);
    else if (written > 0) // the rows left out stay edited, never "saved"; the rest only when written
        ShowLeftOutSaved(this);
    // The reload replaces the grids' contents, so RestoreKept must run after it to show the kept
    // rows again.
    actSearchExecute();
    RestoreKept(saved);
    // panel values left out (No) shown again over the stored ones, edited and unsaved
    const QHash<QString, int> kept = Algorithm::KeptPanelValues(*FPanelRows);
    if (!kept.isEmpty()) {
        // The kept panel values are set under FLoading so they do not go through PanelChanged.
        // FContolsEdited is then set by hand so they stay unsaved edits.
        FLoading = true;
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            SetPanelValue(it.key(), it.value());
        FLoading = false;
        FContolsEdited = true;
        UpdateActions();
    }
    // True even when some rows or values were kept back, as long as the transaction succeeded.
    return true;
}
