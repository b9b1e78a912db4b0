/*
 * A window of five event-history tabs (intersection, group, detector, operator and main events),
 * each a THistoryPanel with a search type, a number edit, a period and the tab's own filters. The
 * constructor builds the pages in kPages order, wires the search and export actions, then fills
 * the search types and the code lists. A panel's search calls back into Compose, which reads the
 * tab's scope, number, code and detail choices, user id or class ticks and builds the query
 * through EventTabSearch. The number each search uses is kept in per-tab fields (FSA_ID*,
 * FTCDV_ID*), which the setters, StoredNumber and ApplyScope share so that a change of scope or an
 * empty edit brings the number back. Rows of the intersection and main events lists are coloured
 * from texts loaded on the first show.
 */
#include "history/untEventHistory.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/frames/WindowCore.h"
#include "core/db/LookupUnit.h"
#include "core/progress/WaitCursor.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/login/untUSER_S.h"
#include "core/texts/KitTexts.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistoryStatements.h"

namespace {

// Tab index -> (page, sheet name, suffix).
struct TTabInfo
{
    // The event tab constant the page shows; PageOfTab and ActiveTab map between it and the page
    // index.
    int Tab;
    // Object name of the page; its text after the first three characters names the list
    // (tshTCDV_EV gives gtvListTCDV_EV), and Retranslate keys the tab caption on it.
    const char *Sheet;
};
// Pages are added in this order, so the array index is the page index; PageOfTab, Retranslate and
// ActiveTab loop over exactly these five entries.
const TTabInfo kPages[] = {{etIntersection, "tshTCDV_EV"},
                           {etGroup, "tshSA_EV"},
                           {etDetector, "tshTFDT_EV"},
                           {etOperator, "tshUSER_EV"},
                           {etMainEvents, "tshTCDV_EV2"}};

// Looks up a translated text by key under this form's section.
QString Tx(const QString &key)
{
    return siText(QStringLiteral("TfrmEventHistory"), key);
}

// Enter in a box runs the search.
class TEnterSearch : public QObject
{
public:
    // The action is held through a guarded pointer, and eventFilter checks it before triggering,
    // so a filter whose action is gone does nothing.
    TEnterSearch(QObject *parent, QAction *action) : QObject(parent), FAction(action) { }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            // Both the main Return key and the keypad Enter trigger the search; returning true
            // consumes the key so the box does not act on it too.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && FAction) {
                FAction->trigger();
                return true;
            }
        }
        // Every other event goes on unchanged.
        return QObject::eventFilter(o, e);
    }

private:
    QPointer<QAction> FAction;
};

} // namespace

// Scans kPages for the tab constant and returns its page index, or -1 when the tab is not listed;
// etGroup is the second entry, so it gives 1.
int TfrmEventHistory::PageOfTab(int tab)
{
    for (int i = 0; i < 5; ++i)
        if (kPages[i].Tab == tab)
            return i;
    return -1;
}

TfrmEventHistory::TfrmEventHistory(QWidget *owner) : QWidget(owner, Qt::Window)
{
    // Closing the window deletes it, so each opening builds a new form.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmEventHistory"));
    auto *root = new QVBoxLayout(this);
    // actSearch and actExport are used from here on (BuildTab hands actSearch to the Enter
    // filters), so they must exist before the tabs are built.
    BuildBar(this, root);
    pclHistoryEvent = new QTabWidget(this);
    pclHistoryEvent->setObjectName(QStringLiteral("pclHistoryEvent"));
    root->addWidget(pclHistoryEvent, 1);
    // One page per kPages entry, in array order, which fixes each tab's page index.
    for (const TTabInfo &p : kPages)
        BuildTab(p.Tab, QString::fromLatin1(p.Sheet));

    connect(actSearch, &QAction::triggered, this, &TfrmEventHistory::Search);
    connect(actExport, &QAction::triggered, this, &TfrmEventHistory::Export);
    // A page change re-evaluates whether Export is enabled for the page now shown.
    connect(pclHistoryEvent, &QTabWidget::currentChanged, this, &TfrmEventHistory::UpdateActions);

    // TWindowCore is given Retranslate as the callback that reapplies the texts.
    FCore = new TWindowCore(this, QStringLiteral("TfrmEventHistory"), [this] { Retranslate(); });
    Retranslate();
    // The order matters: FillCodes for the operator tab runs DataTypeChange, which replaces the
    // operator search types set here according to the first code, and FillSearchTypes also fills
    // the user type list.
    FillSearchTypes();
    // Only these three tabs have code lists; CodeCombo gives null for the detector and main events
    // tabs.
    FillCodes(cbxDataType2, etIntersection);
    FillCodes(cbxDataType1, etGroup);
    FillCodes(cbxDataType4, etOperator);
    UpdateActions();
    resize(1200, 700);
}

// Builds one page: a panel keyed by the tab number, the Enter filters, the number edit keys, the
// columns, the tab's extra filters, the filter expressions, and the hooks through which the panel
// asks this form for its query and number.
void TfrmEventHistory::BuildTab(int tab, const QString &sheet)
{
    auto *page = new QWidget(pclHistoryEvent);
    page->setObjectName(sheet);
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *panel = new THistoryPanel(page, QString::number(tab));
    panel->gtvList->setObjectName(QStringLiteral("gtvList") + sheet.mid(3));
    panel->gtvList->setProperty("tabTag", tab);
    lay->addWidget(panel);
    pclHistoryEvent->addTab(page, QString());
    // FPanels is keyed by the tab constant, not the page index; every later lookup goes through
    // it.
    FPanels.insert(tab, panel);
    // One filter object per tab, owned by the form and shared by this tab's boxes.
    auto *enter = new TEnterSearch(this, actSearch);
    for (QWidget *w : {static_cast<QWidget *>(panel->cbxSearchType), static_cast<QWidget *>(panel->edtFromYmd),
                       static_cast<QWidget *>(panel->edtFromHms), static_cast<QWidget *>(panel->edtToYmd),
                       static_cast<QWidget *>(panel->edtToHms)})
        w->installEventFilter(enter);
    // Up and Down step the number, Enter takes it through the scope's setter and searches.
    // The name label follows the text through the panel, which names the number as the
    // scope chosen reads it (an intersection tab's group scope names a group).
    InstallIdEditKeys(
        panel->edtSrchValue, tab == etGroup ? IdEditKindSa : IdEditKindLc, nullptr, nullptr,
        [this, tab](int n) { SetScopeNumber(tab, n); }, [this] { actSearch->trigger(); }, true);

    // Columns and their filter expressions.
    const QStringList names = EventTabColumnNames(TEventTab(tab));
    QList<THistoryColumn> cols;
    for (const QString &n : names) {
        THistoryColumn c;
        c.Name = n;
        // KEYVALUE is loaded but hidden; Retranslate gives hidden columns an empty caption.
        c.Visible = n != QStringLiteral("KEYVALUE");
        // Width by name: any column ending in CREDATE gets 140, EVENT_NO 70, every other 150.
        c.Width = n.endsWith(QStringLiteral("CREDATE")) ? 140 : (n == QStringLiteral("EVENT_NO") ? 70 : 150);
        cols << c;
    }
    panel->SetColumns(cols);

    auto *extra = panel->ExtraLayout;
    // Creates the label, the code combo and the hidden detail combo named by the suffix
    // (cbxDataType2 and cbxDataType2_2 for the intersection tab), storing them in the form's
    // fields through the references; appliedTag -1 means no index applied yet, so the first
    // DataTypeChange always acts.
    auto addCodeCombos = [&](QComboBox *&code, QComboBox *&detail, const QString &suffix) {
        auto *lbl = new QLabel(page);
        lbl->setObjectName(QStringLiteral("lblDataType") + suffix);
        code = new QComboBox(page);
        code->setObjectName(QStringLiteral("cbxDataType") + suffix);
        code->setMinimumWidth(200);
        code->setProperty("appliedTag", -1);
        detail = new QComboBox(page);
        detail->setObjectName(QStringLiteral("cbxDataType") + suffix + QStringLiteral("_2"));
        detail->setMinimumWidth(200);
        detail->setVisible(false);
        extra->addWidget(lbl);
        extra->addWidget(code);
        extra->addWidget(detail);
        // Each index change reruns the code handling for this tab; DataTypeChange ignores an index
        // it has already applied.
        connect(code, &QComboBox::currentIndexChanged, this, [this, tab] { DataTypeChange(tab); });
        code->installEventFilter(enter);
        detail->installEventFilter(enter);
    };
    if (tab == etIntersection)
        addCodeCombos(cbxDataType2, cbxDataType2_2, QStringLiteral("2"));
    else if (tab == etGroup)
        addCodeCombos(cbxDataType1, cbxDataType1_2, QStringLiteral("1"));
    else if (tab == etOperator) {
        addCodeCombos(cbxDataType4, cbxDataType4_2, QStringLiteral("4"));
        cbxUserType4 = new QComboBox(page);
        cbxUserType4->setObjectName(QStringLiteral("cbxUserType4"));
        edtUSER_ID4 = new QLineEdit(page);
        edtUSER_ID4->setObjectName(QStringLiteral("edtUSER_ID4"));
        edtUSER_ID4->setFixedWidth(110);
        // The id box stays off until the user type at index 1 is chosen; Compose reads the id only
        // while the box is enabled.
        edtUSER_ID4->setEnabled(false);
        auto *pick = new QToolButton(page);
        pick->setObjectName(QStringLiteral("btnUSER_ID4"));
        pick->setText(QStringLiteral("..."));
        extra->addSpacing(12);
        extra->addWidget(cbxUserType4);
        extra->addWidget(edtUSER_ID4);
        extra->addWidget(pick);
        edtUSER_ID4->installEventFilter(enter);
        connect(cbxUserType4, &QComboBox::currentIndexChanged, this,
                [this](int i) { edtUSER_ID4->setEnabled(i == 1); });
        connect(pick, &QToolButton::clicked, this, [this] {
            // The picker opens only while the id box is enabled.
            if (!edtUSER_ID4->isEnabled())
                return;
            // A modal picker on the stack; on acceptance its USER_ID value is copied into the box.
            TfrmUSER_S picker(this);
            picker.setWindowTitle(KIT_T(T_UserSTitle));
            if (picker.exec() == QDialog::Accepted)
                edtUSER_ID4->setText(picker.Value(QStringLiteral("USER_ID")).toString());
        });
    } else if (tab == etMainEvents) {
        grpDataType5 = new QGroupBox(page);
        grpDataType5->setObjectName(QStringLiteral("grpDataType5"));
        auto *row = new QHBoxLayout(grpDataType5);
        // One box per main event class, the first four ticked at start; Compose passes their ticks
        // in this same order.
        for (int i = 0; i < MainEventClassCount; ++i) {
            auto *box = new QCheckBox(grpDataType5);
            box->setObjectName(QStringLiteral("chkDataType5_%1").arg(i));
            box->setChecked(i < 4);
            box->installEventFilter(enter);
            row->addWidget(box);
            chkDataType5 << box;
        }
        extra->addWidget(grpDataType5);
    }
    extra->addStretch();

    // The same four texts, in the same order, go to EventTabSearch in Compose, so both lists must
    // change together.
    panel->SetFilterExpressions(
        EventTabFilterExpressions(DM->DBInfo().DBType, TEventTab(tab),
                                  {Tx(QStringLiteral("IDS_70")), Tx(QStringLiteral("IDS_71")),
                                   Tx(QStringLiteral("IDS_72")), Tx(QStringLiteral("IDS_73"))}));
    // The panel calls this to build its search; Compose always returns true.
    panel->Composer = [this, tab](THistorySearch *s) { return Compose(tab, s); };
    panel->Number = [this, tab, panel] {
        // An empty number edit falls back to the number stored for this tab and its current scope,
        // so searching after clearing the box reuses the last number.
        return panel->edtSrchValue->text().trimmed().isEmpty() ? StoredNumber(tab, Scope(tab)) : panel->EditNumber();
    };
    // When the panel applies a new search type, the edit is refilled or cleared for that scope.
    connect(panel, &THistoryPanel::SearchTypeApplied, this, [this, tab] { ApplyScope(tab); });
    connect(panel, &THistoryPanel::Searched, this, &TfrmEventHistory::UpdateActions);
    // Only the intersection and main events lists colour rows, by their EVENT_VALUE.
    if (tab == etIntersection || tab == etMainEvents)
        panel->Model->StyleHook = [this, tab](int row, int role) -> QVariant {
            // Only the background is styled; every other role gets an empty variant.
            if (role != Qt::BackgroundRole)
                return {};
            const QColor c = RowColour(tab, row);
            return c.isValid() ? QVariant(c) : QVariant();
        };
}

// Resets every visible text: the title, the bar, the tab captions, the column captions (operator
// tab under colUser., the others under colEvent.), the code labels and the main event class boxes.
void TfrmEventHistory::Retranslate()
{
    if (windowTitle().isEmpty()) // an opener's caption stays
        setWindowTitle(Tx(QStringLiteral("Caption")));
    TranslateBar(QStringLiteral("TfrmEventHistory"));
    for (int i = 0; i < 5; ++i)
        pclHistoryEvent->setTabText(i, Tx(QString::fromLatin1(kPages[i].Sheet) + QStringLiteral(".Caption")));
    for (auto it = FPanels.cbegin(); it != FPanels.cend(); ++it) {
        const QStringList names = EventTabColumnNames(TEventTab(it.key()));
        const QString prefix = it.key() == etOperator ? QStringLiteral("colUser.") : QStringLiteral("colEvent.");
        QList<THistoryColumn> cols = it.value()->Model->Columns();
        // Captions go by position, since BuildTab set the columns in the order EventTabColumnNames
        // returns.
        for (int c = 0; c < cols.size(); ++c)
            cols[c].Caption = cols.at(c).Visible ? Tx(prefix + names.at(c)) : QString();
        // Both the model and the panel receive the recaptioned columns.
        it.value()->Model->SetColumns(cols);
        it.value()->SetColumns(cols);
    }
    // The labels are not fields, so they are found by the names BuildTab gave them.
    for (const QString &n :
         {QStringLiteral("lblDataType1"), QStringLiteral("lblDataType2"), QStringLiteral("lblDataType4")})
        if (auto *l = findChild<QLabel *>(n))
            l->setText(Tx(QStringLiteral("lblDataType.Caption")));
    if (grpDataType5) {
        grpDataType5->setTitle(Tx(QStringLiteral("grpDataType5.Caption")));
        for (int i = 0; i < chkDataType5.size(); ++i)
            chkDataType5.at(i)->setText(Tx(QStringLiteral("grpDataType5.Items%1").arg(i)));
    }
}

void TfrmEventHistory::FillSearchTypes()
{
    using K = THistoryNumberKind;
    // Intersection and main events share these three types at indexes 0, 1 and 2; SetSA_ID2 and
    // SetSA_ID5 pick the group type by index 2, so this order must stay.
    const QList<THistorySearchType> lcTypes{{KIT_T(T_SRCHTYPE_TCDV), K::Intersection},
                                            {KIT_T(T_SRCHTYPE_TCDV_ALL), K::None},
                                            {KIT_T(T_SRCHTYPE_TCDV_SA), K::Group}};
    FPanels[etIntersection]->SetSearchTypes(lcTypes);
    FPanels[etMainEvents]->SetSearchTypes(lcTypes);
    FPanels[etGroup]->SetSearchTypes({{KIT_T(T_SRCHTYPE_SA), K::Group}, {KIT_T(T_SRCHTYPE_SA_ALL), K::None}});
    FPanels[etDetector]->SetSearchTypes(
        {{KIT_T(T_SRCHTYPE_TFDT_TCDV), K::Intersection}, {KIT_T(T_SRCHTYPE_TFDT_ALL), K::None}});
    // The operator types set here are replaced by DataTypeChange once the first code is applied.
    FPanels[etOperator]->SetSearchTypes(
        {{KIT_T(T_SRCHTYPE_TCDV), K::Intersection}, {KIT_T(T_SRCHTYPE_TCDV_ALL), K::None}});
    cbxUserType4->clear();
    // Index 0 searches all users and index 1 one user, the only index that enables the id box.
    cbxUserType4->addItems({KIT_T(T_SRCHTYPE_USER_ALL), KIT_T(T_SRCHTYPE_USER)});
    cbxUserType4->setCurrentIndex(0);
    edtUSER_ID4->setEnabled(false);
}

QComboBox *TfrmEventHistory::CodeCombo(int tab) const
{
    return tab == etIntersection ? cbxDataType2
        : tab == etGroup         ? cbxDataType1
        : tab == etOperator      ? cbxDataType4
                                 : nullptr;
}

QComboBox *TfrmEventHistory::DetailCombo(int tab) const
{
    return tab == etIntersection ? cbxDataType2_2
        : tab == etGroup         ? cbxDataType1_2
        : tab == etOperator      ? cbxDataType4_2
                                 : nullptr;
}

// Refills a code combo with column 1 shown and column 0 as item data, binding the IDS_5 text as
// ALL_TEXT; signals are blocked during the refill, so DataTypeChange is called directly
// afterwards.
void TfrmEventHistory::FillCodes(QComboBox *combo, int tab)
{
    const QSignalBlocker block(combo);
    combo->clear();
    QSqlQuery q(DM->ReadCon());
    q.prepare(EventCodeListSql(TEventTab(tab), DM->G_ORA_FUNC));
    q.bindValue(QStringLiteral(":ALL_TEXT"), Tx(QStringLiteral("IDS_5")));
    if (DM->QueryOpen(q, this)) {
        // The loop reads the current row before calling next, so it takes the query as already on
        // its first row once QueryOpen succeeds.
        do
            combo->addItem(q.value(1).toString(), q.value(0).toInt());
        while (q.next());
    }
    // Reset to -1 so DataTypeChange applies index 0 even when index 0 was the one applied before
    // the refill.
    combo->setProperty("appliedTag", -1);
    if (combo->count() > 0) {
        combo->setCurrentIndex(0);
        DataTypeChange(tab);
    }
}

// Applies the chosen code once per index: appliedTag holds the index last applied, and a repeat
// call for it returns at once. On the operator tab the code also decides the search types, then
// every tab with a detail combo refills it for the code.
void TfrmEventHistory::DataTypeChange(int tab)
{
    QComboBox *combo = CodeCombo(tab);
    if (!combo || combo->currentIndex() == combo->property("appliedTag").toInt())
        return;
    combo->setProperty("appliedTag", combo->currentIndex());
    const int code = combo->currentData().toInt();
    if (tab == etOperator) {
        THistoryPanel *p = FPanels[etOperator];
        using K = THistoryNumberKind;
        // The edit and its name are cleared before the types change; the setters below put back
        // the stored intersection or group number.
        p->edtSrchValue->clear();
        p->lblSearchName->clear();
        p->cbxSearchType->setEnabled(true);
        // Codes 13 and 160 leave the operator tab without types, so Scope gives None and the
        // number controls are switched off; 14, 41 and -1 search by intersection, 64, 67 and 68 by
        // group, any other code gets no types.
        if (code == 13 || code == 160) {
            p->SetSearchTypes({});
            p->cbxSearchType->setEnabled(false);
            p->edtSrchValue->setEnabled(false);
            p->btnPick->setEnabled(false);
        } else if (code == 14 || code == 41 || code == -1) {
            p->SetSearchTypes({{KIT_T(T_SRCHTYPE_TCDV), K::Intersection}, {KIT_T(T_SRCHTYPE_TCDV_ALL), K::None}});
            SetTCDV_ID4(FTCDV_ID4);
        } else if (code == 64 || code == 67 || code == 68) {
            p->SetSearchTypes({{KIT_T(T_SRCHTYPE_SA), K::Group}, {KIT_T(T_SRCHTYPE_SA_ALL), K::None}});
            SetSA_ID4(FSA_ID4);
        } else
            p->SetSearchTypes({});
    }
    FillDetails(tab, code);
}

// Refills the detail combo for a code: it is emptied and hidden first, then shown only when the
// query returned a number of rows other than two; with three rows all three are added and the
// first is chosen.
void TfrmEventHistory::FillDetails(int tab, int code)
{
    QComboBox *detail = DetailCombo(tab);
    if (!detail)
        return;
    detail->setVisible(false);
    detail->clear();
    QSqlQuery q(DM->ReadCon());
    QList<QPair<int, QString>> rows;
    QSqlError e;
    // Binds the IDS_5 text and the code; any error is captured in e rather than shown here.
    if (HistoryExec(q, EventDetailListSql(code, DM->G_ORA_FUNC),
                    {{QStringLiteral(":ALL_TEXT"), Tx(QStringLiteral("IDS_5"))}, {QStringLiteral(":EVENT_CODE"), code}},
                    &e)) {
        // Rows are gathered first so their count can be checked before the combo is filled.
        while (q.next())
            rows << qMakePair(q.value(0).toInt(), q.value(1).toString());
    } else if (DM->ConError(e)) {
        // One box for an outage, saying the connection was lost; the rows found stay.
        // The details of the code chosen before are not kept: they are not this code's.
        DM->ShowOperationError(this, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    }
    if (rows.size() == 2)
        return; // the entry for all and a single value: nothing to choose
    for (const auto &r : rows)
        detail->addItem(r.second, r.first);
    if (detail->count() > 0) {
        // The whole list drops down without scrolling.
        detail->setMaxVisibleItems(detail->count());
        detail->setCurrentIndex(0);
        detail->setVisible(true);
    }
}

// Maps the panel's current search type to a scope: Group to group, Intersection and Detector to
// intersection, any other kind to all; a panel with no types gives None.
TEventScope TfrmEventHistory::Scope(int tab) const
{
    const THistoryPanel *p = FPanels.value(tab);
    if (!p || p->cbxSearchType->count() == 0)
        return TEventScope::None;
    switch (p->CurrentType().Kind) {
    case THistoryNumberKind::Group:
        return TEventScope::Group;
    case THistoryNumberKind::Intersection:
    case THistoryNumberKind::Detector:
        return TEventScope::Intersection;
    default:
        return TEventScope::All;
    }
}

// The number kept for a tab and scope: the group and detector tabs keep one number each, the other
// three one per scope; an unknown tab gives 0.
int TfrmEventHistory::StoredNumber(int tab, TEventScope scope) const
{
    const bool group = scope == TEventScope::Group;
    switch (tab) {
    case etGroup:
        return FSA_ID1;
    case etIntersection:
        return group ? FSA_ID2 : FTCDV_ID2;
    case etDetector:
        return FTCDV_ID3;
    case etOperator:
        return group ? FSA_ID4 : FTCDV_ID4;
    case etMainEvents:
        return group ? FSA_ID5 : FTCDV_ID5;
    default:
        return 0;
    }
}

// Runs when the panel applies a search type. For all or no scope the name is cleared and, except
// on the group and detector tabs, the number too, with the edit's signals blocked; switching the
// intersection tab to its group type shows FSA_ID2, for example.
void TfrmEventHistory::ApplyScope(int tab)
{
    THistoryPanel *p = FPanels.value(tab);
    if (!p)
        return;
    const TEventScope scope = Scope(tab);
    if (scope == TEventScope::All || scope == TEventScope::None) {
        const QSignalBlocker block(p->edtSrchValue);
        if (tab != etGroup && tab != etDetector)
            p->edtSrchValue->clear();
        p->lblSearchName->clear();
        return;
    }
    if (tab == etGroup || tab == etDetector)
        return; // the number stays in the edit
    const int n = StoredNumber(tab, scope);
    p->SetNumber(n, scope == TEventScope::Group ? THistoryNumberKind::Group : THistoryNumberKind::Intersection);
}

// Builds a tab's search from its widgets; the number comes through the panel's Number hook, so an
// empty edit reuses the stored number.
bool TfrmEventHistory::Compose(int tab, THistorySearch *search)
{
    THistoryPanel *p = FPanels.value(tab);
    TEventTabQuery q;
    q.Tab = TEventTab(tab);
    q.Scope = Scope(tab);
    q.Number = p->Number();
    // The number used is kept as the tab's number.
    if (q.Scope == TEventScope::Group) {
        // Only scoped searches store a number; the detector tab keeps no group number and the
        // group tab no intersection number.
        if (tab == etGroup)
            FSA_ID1 = q.Number;
        else if (tab == etIntersection)
            FSA_ID2 = q.Number;
        else if (tab == etOperator)
            FSA_ID4 = q.Number;
        else if (tab == etMainEvents)
            FSA_ID5 = q.Number;
    } else if (q.Scope == TEventScope::Intersection) {
        if (tab == etIntersection)
            FTCDV_ID2 = q.Number;
        else if (tab == etDetector)
            FTCDV_ID3 = q.Number;
        else if (tab == etOperator)
            FTCDV_ID4 = q.Number;
        else if (tab == etMainEvents)
            FTCDV_ID5 = q.Number;
    }
    // Index 0 of a code combo adds no code condition; only a later index does.
    if (QComboBox *code = CodeCombo(tab); code && code->currentIndex() > 0) {
        q.HasCode = true;
        q.Code = code->currentData().toInt();
    }
    if (QComboBox *detail = DetailCombo(tab); detail && detail->currentIndex() > 0) {
        q.Value = detail->currentData().toInt();
        // On the operator tab a negative detail value is stored but adds no value condition.
        q.HasValue = tab != etOperator || q.Value >= 0;
    }
    // The user id is passed only when one user is chosen, and may be empty.
    if (tab == etOperator && edtUSER_ID4->isEnabled())
        q.UserId = edtUSER_ID4->text().trimmed();
    // One flag per class box, in box order.
    if (tab == etMainEvents)
        for (QCheckBox *b : chkDataType5)
            q.Classes << b->isChecked();
    q.From = p->FromText();
    q.To = p->ToText();
    *search = EventTabSearch(DM->DBInfo().DBType, q,
                             {Tx(QStringLiteral("IDS_70")), Tx(QStringLiteral("IDS_71")), Tx(QStringLiteral("IDS_72")),
                              Tx(QStringLiteral("IDS_73"))});
    return true;
}

int TfrmEventHistory::ActiveTab() const
{
    const int page = pclHistoryEvent->currentIndex();
    // With no valid page the intersection tab is assumed.
    return page >= 0 && page < 5 ? kPages[page].Tab : etIntersection;
}

void TfrmEventHistory::Search()
{
    // Searches with the current page's panel, then refreshes whether Export is enabled.
    if (THistoryPanel *p = FPanels.value(ActiveTab()))
        p->Search();
    UpdateActions();
}

QString TfrmEventHistory::ExportName() const
{
    return ExportNameCaptionTab(windowTitle(), pclHistoryEvent->tabText(pclHistoryEvent->currentIndex()));
}

void TfrmEventHistory::Export()
{
    if (THistoryPanel *p = FPanels.value(ActiveTab()))
        p->Export(ExportName());
}

void TfrmEventHistory::UpdateActions()
{
    const THistoryPanel *p = FPanels.value(ActiveTab());
    // Export is enabled only while the current page's panel holds rows.
    actExport->setEnabled(p && p->HasRows());
}

// Colours a row by comparing its EVENT_VALUE with the three texts from LoadColourTexts: red,
// yellow or orange; other values get no colour.
QColor TfrmEventHistory::RowColour(int tab, int row) const
{
    const THistoryPanel *p = FPanels.value(tab);
    if (!p)
        return {};
    const QString value = p->Model->Value(row, QStringLiteral("EVENT_VALUE")).toString();
    // Texts not loaded yet are empty, so this check keeps an empty value from matching them.
    if (value.isEmpty())
        return {};
    if (value == FCommunicationFailStr)
        return QColor(255, 45, 45);
    if (value == FFlashStr)
        return QColor(255, 242, 0);
    if (value == FPowerFailStr)
        return QColor(255, 127, 39);
    return {};
}

// Reads value and text pairs: value 1 sets FPowerFailStr, 13 FFlashStr, and any other value
// FCommunicationFailStr, so with several other values the last row read wins. If the query fails
// the texts keep what they held.
void TfrmEventHistory::LoadColourTexts()
{
    QSqlQuery q(DM->ReadCon());
    if (!q.exec(EventColourTextsSql()))
        return;
    while (q.next()) {
        const int v = q.value(0).toInt();
        const QString text = q.value(1).toString();
        if (v == 1)
            FPowerFailStr = text;
        else if (v == 13)
            FFlashStr = text;
        else
            FCommunicationFailStr = text;
    }
}

void TfrmEventHistory::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The rest runs on the first show only.
    if (FShownOnce)
        return;
    FShownOnce = true;
    pclHistoryEvent->setCurrentIndex(PageOfTab(etIntersection));
    // With no operator intersection number yet, the operator tab starts on its second search type,
    // provided DataTypeChange left at least two.
    if (FTCDV_ID4 == 0 && FPanels[etOperator]->cbxSearchType->count() > 1)
        FPanels[etOperator]->cbxSearchType->setCurrentIndex(1);
    LoadColourTexts();
}

// ---------------------------------------------------------------- numbers

void TfrmEventHistory::SetScopeNumber(int tab, int n)
{
    // Routes a number entered in a tab's edit to the setter for that tab and its current scope.
    const bool group = Scope(tab) == TEventScope::Group;
    switch (tab) {
    case etGroup:
        SetSA_ID1(n);
        break;
    case etIntersection:
        group ? SetSA_ID2(n) : SetTCDV_ID2(n);
        break;
    case etDetector:
        SetTCDV_ID3(n);
        break;
    case etOperator:
        group ? SetSA_ID4(n) : SetTCDV_ID4(n);
        break;
    case etMainEvents:
        group ? SetSA_ID5(n) : SetTCDV_ID5(n);
        break;
    default:
        break;
    }
}

void TfrmEventHistory::SA_ID(int saId)
{
    // A group number is set only on tabs whose search type currently shows a group type, matched
    // by the text displayed.
    auto shows = [this](int tab, const QString &text) { return FPanels[tab]->cbxSearchType->currentText() == text; };
    if (shows(etGroup, KIT_T(T_SRCHTYPE_SA)))
        SetSA_ID1(saId);
    if (shows(etIntersection, KIT_T(T_SRCHTYPE_TCDV_SA)))
        SetSA_ID2(saId);
    if (shows(etOperator, KIT_T(T_SRCHTYPE_SA)))
        SetSA_ID4(saId);
    if (shows(etMainEvents, KIT_T(T_SRCHTYPE_TCDV_SA)))
        SetSA_ID5(saId);
}

void TfrmEventHistory::TCDV_ID(int tcdvId)
{
    // Every tab gets the intersection; the group tab gets the intersection's group from GetLcSaNo.
    SetSA_ID1(GetLcSaNo(tcdvId));
    SetTCDV_ID2(tcdvId);
    SetTCDV_ID3(tcdvId);
    SetTCDV_ID4(tcdvId);
    SetTCDV_ID5(tcdvId);
}

void TfrmEventHistory::SetSA_ID1(int v)
{
    FSA_ID1 = v;
    FPanels[etGroup]->SetNumber(v, THistoryNumberKind::Group);
}

void TfrmEventHistory::SetSA_ID2(int v)
{
    FSA_ID2 = v;
    // Index 2 is the group type in the list FillSearchTypes gives this tab.
    FPanels[etIntersection]->cbxSearchType->setCurrentIndex(2);
    FPanels[etIntersection]->SetNumber(v, THistoryNumberKind::Group);
}

void TfrmEventHistory::SetTCDV_ID2(int v)
{
    FTCDV_ID2 = v;
    // The group follows the intersection, so a switch to the group type shows that intersection's
    // group.
    FSA_ID2 = GetLcSaNo(v);
    FPanels[etIntersection]->SetNumber(v, THistoryNumberKind::Intersection);
}

void TfrmEventHistory::SetTCDV_ID3(int v)
{
    FTCDV_ID3 = v;
    FPanels[etDetector]->SetNumber(v, THistoryNumberKind::Intersection);
}

void TfrmEventHistory::SetSA_ID4(int v)
{
    FSA_ID4 = v;
    // The operator tab's group types start at index 0 when DataTypeChange has set them; with no
    // types the index is left alone.
    if (FPanels[etOperator]->cbxSearchType->count() > 0)
        FPanels[etOperator]->cbxSearchType->setCurrentIndex(0);
    FPanels[etOperator]->SetNumber(v, THistoryNumberKind::Group);
}

void TfrmEventHistory::SetTCDV_ID4(int v)
{
    FTCDV_ID4 = v;
    FSA_ID4 = GetLcSaNo(v);
    FPanels[etOperator]->SetNumber(v, THistoryNumberKind::Intersection);
}

void TfrmEventHistory::SetSA_ID5(int v)
{
    FSA_ID5 = v;
    // Index 2 is the group type in the list FillSearchTypes gives the main events tab.
    FPanels[etMainEvents]->cbxSearchType->setCurrentIndex(2);
    FPanels[etMainEvents]->SetNumber(v, THistoryNumberKind::Group);
}

void TfrmEventHistory::SetTCDV_ID5(int v)
{
    FTCDV_ID5 = v;
    FSA_ID5 = GetLcSaNo(v);
    FPanels[etMainEvents]->SetNumber(v, THistoryNumberKind::Intersection);
}
