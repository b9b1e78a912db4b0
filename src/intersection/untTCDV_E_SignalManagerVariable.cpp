/*
 * Shows the start-up variables of one intersection as a fixed list, one row per Startup::TRow of
 * the controller type, and writes each changed value back to its column. Load reads the rows and
 * their values, fills the grid keyed by each row's column name and records the runs of equal group
 * labels. Each RecordsChanged then redraws the merged label cells and refits the widths. The value
 * column's delegate finds a row's variable through RowOf and Rows, and picks its editor and shown
 * text from the variable's editor kind. The same RangeRefusal check runs when an edit is committed
 * and again in Validate before the save, and the free helpers clear, enable or disable the input
 * controls found under a container.
 */
#include "intersection/untTCDV_E_SignalManagerVariable.h"
#include "core/grid/GridBounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include "core/grid/GridRows.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

namespace {

// The value column: the editor and the shown text of each row follow its variable.
class TStartupValueDelegate : public QStyledItemDelegate
{
public:
    // The form is both the delegate's parent and its source of rows, so the delegate lives as long
    // as the form and reads the form's current rows at each call.
    TStartupValueDelegate(TfrmTCDV_E_SignalManagerVariable *form) : QStyledItemDelegate(form), FForm(form) {}

    Startup::TRow RowAt(const QModelIndex &index) const
    {
        // The variable is found through the key column's text, the column name given as TRowKey in
        // Load, not through the row number. When no variable matches, an empty TRow comes back,
        // and its empty Column makes RangeRefusal accept any value.
        const QString col = index.siblingAtColumn(FForm->KeyValueIdx()).data(Qt::EditRole).toString();
        const int r = FForm->RowOf(col);
        return r >= 0 ? FForm->Rows().at(r) : Startup::TRow{};
    }
    static int Language() { return TsiLangDispatcher::instance()->ActiveLanguage(); }

    // Null or empty values show nothing. A phase set shows its phases joined by commas. A variable
    // with a value list shows the entry at the value used as an index, so with a three-entry list
    // 1 shows the second text while 5 falls through to the plain number. Any other variable shows
    // the number as stored.
    QString TextOf(const Startup::TRow &row, const QVariant &v) const
    {
        if (v.isNull() || v.toString().isEmpty())
            return QString();
        if (row.Editor == "phaseset") {
            QStringList l;
            for (int p : Startup::PhaseSetPhases(v.toInt()))
                l << QString::number(p);
            return l.join(',');
        }
        const QStringList texts = Startup::ValueTexts(row.Editor, Language());
        const int i = v.toInt();
        if (!texts.isEmpty() && i >= 0 && i < texts.size())
            return texts.at(i);
        return v.toString();
    }

protected:
    // The painted text comes from TextOf, so the cell shows the list text or phase list in place
    // of the stored number wherever one applies.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = TextOf(RowAt(index), index.data(Qt::EditRole));
        option->displayAlignment = Qt::AlignCenter;
    }

public:
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const Startup::TRow row = RowAt(index);
        // Phase sets get a row of eight check boxes named chkPhase1 to chkPhase8, and
        // setEditorData and setModelData find them again by these names.
        if (row.Editor == "phaseset") {
            auto *w = new QWidget(parent);
            w->setAutoFillBackground(true);
            auto *l = new QHBoxLayout(w);
            l->setContentsMargins(2, 0, 2, 0);
            for (int p = 1; p <= 8; ++p) {
                auto *c = new QCheckBox(QString::number(p), w);
                c->setObjectName(QString("chkPhase%1").arg(p));
                l->addWidget(c);
            }
            return w;
        }
        const QStringList texts = Startup::ValueTexts(row.Editor, Language());
        // A variable with a value list is edited in a combo box whose item index is the stored
        // value.
        if (!texts.isEmpty()) {
            auto *c = new QComboBox(parent);
            c->addItems(texts);
            auto *self = const_cast<TStartupValueDelegate *>(this);
            // Choosing an item commits at once through commitData, so the value and its range
            // check take effect without leaving the cell. The const_cast is needed because
            // createEditor is const while the signal is emitted on the delegate.
            connect(c, &QComboBox::activated, self, [self, c] { emit self->commitData(c); });
            return c;
        }
        // Otherwise a plain number is typed. The validator allows at most nine digits, which toInt
        // turns into an int without overflow because 999999999 is below 2147483647.
        auto *e = new QLineEdit(parent);
        e->setAlignment(Qt::AlignCenter);
        // any whole number: one past the variable's range is refused with its message
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The combo index and the line text follow the stored value. The phase boxes read it as a
        // bit set, bit p-1 for phase p, so 5 ticks phases 1 and 3.
        const QVariant v = index.data(Qt::EditRole);
        if (auto *c = qobject_cast<QComboBox *>(editor))
            c->setCurrentIndex(v.isNull() ? -1 : v.toInt());
        else if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->setText(v.isNull() ? QString() : v.toString());
        else
            for (int p = 1; p <= 8; ++p)
                if (auto *c = editor->findChild<QCheckBox *>(QString("chkPhase%1").arg(p)))
                    c->setChecked(v.toInt() & (1 << (p - 1)));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // An unchosen combo box or an empty line gives a null value. The phase boxes give the list
        // of ticked phase numbers, which Startup::PhaseSetValue turns into the stored value.
        QVariant v;
        if (auto *c = qobject_cast<QComboBox *>(editor))
            v = c->currentIndex() < 0 ? QVariant() : QVariant(c->currentIndex());
        else if (auto *e = qobject_cast<QLineEdit *>(editor))
            v = e->text().isEmpty() ? QVariant() : QVariant(e->text().toInt());
        else {
            QList<int> phases;
            for (int p = 1; p <= 8; ++p)
                if (auto *c = editor->findChild<QCheckBox *>(QString("chkPhase%1").arg(p)); c && c->isChecked())
                    phases << p;
            v = Startup::PhaseSetValue(phases);
        }
        // the rule the save keeps: a value past the variable's range is refused
        const QString refused = FForm->RangeRefusal(RowAt(index), v);
        // On refusal the model is not touched, so the cell keeps its former value once the editor
        // closes.
        if (!refused.isEmpty()) {
            ShowMsgDlg(FForm, KitAppTitle(), refused, BoundRefusalCaption(), QString(), mkError);
            return;
        }
        model->setData(index, v, Qt::EditRole);
    }

private:
    TfrmTCDV_E_SignalManagerVariable *FForm;
};

// findChildren searches recursively, so controls inside nested panels and group boxes are visited
// too.
template <typename F>
void EachInput(QWidget *container, F f)
{
    for (QWidget *w : container->findChildren<QWidget *>())
        f(w);
}

// A combo box is reset to no selection, a spin box to empty text, and check and radio buttons to
// unticked. Other widgets are left alone.
void Clear(QWidget *w)
{
    if (auto *c = qobject_cast<QComboBox *>(w))
        c->setCurrentIndex(-1);
    else if (auto *s = qobject_cast<QSpinBox *>(w))
        s->clear();
    else if (auto *b = qobject_cast<QCheckBox *>(w))
        b->setChecked(false);
    else if (auto *r = qobject_cast<QRadioButton *>(w)) {
        // A checked auto-exclusive radio button refuses to uncheck itself, so exclusivity is
        // switched off for the call and then restored.
        const bool excl = r->autoExclusive();
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(excl);
    }
}

// Line edits are not inputs here, so ClearAndDisableInputs and EnableInputs leave them as they
// are.
bool IsInput(QWidget *w)
{
    return qobject_cast<QComboBox *>(w) || qobject_cast<QSpinBox *>(w) || qobject_cast<QCheckBox *>(w) ||
           qobject_cast<QRadioButton *>(w);
}

} // namespace

void ClearAndDisableInputs(QWidget *container)
{
    EachInput(container, [](QWidget *w) {
        if (IsInput(w)) {
            Clear(w);
            w->setEnabled(false);
        }
    });
}

void EnableInputs(QWidget *container)
{
    EachInput(container, [](QWidget *w) {
        if (IsInput(w))
            w->setEnabled(true);
    });
}

void ClearInputs(QWidget *container)
{
    // Line edits are cleared as well, except the one inside a spin box, which the spin box's own
    // clear already empties.
    EachInput(container, [](QWidget *w) {
        if (IsInput(w))
            Clear(w);
        else if (auto *e = qobject_cast<QLineEdit *>(w); e && !qobject_cast<QSpinBox *>(w->parentWidget()))
            e->clear();
    });
}

TfrmTCDV_E_SignalManagerVariable::TfrmTCDV_E_SignalManagerVariable(QWidget *owner) : TfrmBaseGrid(owner)
{
    resize(620, 900);
    AddTCDVBox(lblTCDV, edtTCDV, lblTCDV_NAME);
    cxGrid->setObjectName("gtvGrid");
    SetGridColumns({
        TGridColumn("LABEL").W(190).RO(),
        TGridColumn("SUBLABEL").W(230).RO(),
        TGridColumn("VALUE").W(200),
    }, {});
    // Only three columns are shown and their header is hidden. Rows start 32 pixels high, which is
    // the height MergeLabels resets them to before fitting texts.
    cxGrid->horizontalHeader()->hide();
    cxGrid->verticalHeader()->setDefaultSectionSize(32);
    // Sorting stays off because FMergedRuns refer to row positions in load order.
    cxGrid->setSortingEnabled(false);
    cxGrid->setItemDelegateForColumn(colValue, new TStartupValueDelegate(this));
    // The rows come from the controller type's variables, so adding and deleting rows is hidden.
    actAdd->setVisible(false);
    actDel->setVisible(false);
    btnAdd->hide();
    btnDel->hide();
    connect(GridModel(), &TGridModel::RecordsChanged, this, &TfrmTCDV_E_SignalManagerVariable::MergeLabels);
    InitLanguage();
}

void TfrmTCDV_E_SignalManagerVariable::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    // Value list texts change with the language, so the value column is refitted.
    FitValueColumn();
}

// The value column is as wide as the longest text of the rows' value lists in the
// language's font ("1)NEXT CYC. AUTO" reads whole), never narrower than designed.
void TfrmTCDV_E_SignalManagerVariable::FitValueColumn()
{
    const QFontMetrics fm(cxGrid->font());
    const int language = TsiLangDispatcher::instance()->ActiveLanguage();
    int widest = 0;
    for (const Startup::TRow &row : FRows)
        for (const QString &text : Startup::ValueTexts(row.Editor, language))
            widest = qMax(widest, fm.horizontalAdvance(text));
    const int textMargin = cxGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cxGrid) + 1;
    // For example, with a widest text of 120 pixels and a focus margin of 2, textMargin is 3 and
    // want is 120 + 6 + 2 = 128. The column only ever grows here, and it stays as it is when no
    // row has a value list.
    const int want = widest + 2 * textMargin + 2;
    if (widest > 0 && want > cxGrid->columnWidth(colValue))
        cxGrid->setColumnWidth(colValue, want);
    // The window is as wide as the three columns beside the list's scroll bar, so that
    // the value column is not cut at the grid's edge.
    if (layout())
        layout()->activate();
    // The layout was just activated, so cxGrid's width is current. need adds the header's total
    // column length, both frame sides, the row header when shown and the scroll bar. The window
    // grows by exactly what the grid lacks: with need 640 and a grid 600 wide, the window widens
    // by 40.
    const int need = cxGrid->horizontalHeader()->length() + 2 * cxGrid->frameWidth()
                     + (cxGrid->verticalHeader()->isHidden() ? 0 : cxGrid->verticalHeader()->width())
                     + cxGrid->verticalScrollBar()->sizeHint().width();
    if (need > cxGrid->width())
        resize(width() + need - cxGrid->width(), height());
}

QString TfrmTCDV_E_SignalManagerVariable::ValueText(int rec) const
{
    // The delegate installed on the value column in the constructor computes the text, so it
    // matches what the cell paints.
    auto *d = static_cast<TStartupValueDelegate *>(cxGrid->itemDelegateForColumn(colValue));
    const QModelIndex index = GridModel()->index(rec, colValue);
    return d->TextOf(d->RowAt(index), index.data(Qt::EditRole));
}

int TfrmTCDV_E_SignalManagerVariable::RowOf(const QString &column) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).Column == column)
            return i;
    return -1;
}

void TfrmTCDV_E_SignalManagerVariable::Load()
{
    FRows = Startup::Rows(TCDV_LC_TYPE());
    FMergedRuns.clear();
    QVariantList values;
    QString error;
    QSqlError sqlError;
    // A read: once more on a new connection when the server dropped this one.
    Startup::TLoad loaded = Startup::TLoad::Failed;
    DM->RunRead(
        [&](QSqlDatabase db, QSqlError *e) {
            // The lambda can run a second time, so the values and message of a failed first try
            // are dropped before each attempt.
            values.clear();
            error.clear();
            loaded = Startup::Load(db, TCDV_ID(), TCDV_LC_TYPE(), &values, &error, e);
            return loaded != Startup::TLoad::Failed;
        },
        &sqlError);
    if (loaded == Startup::TLoad::Failed) {
        // FRows is emptied on failure, so the delegate and RowOf find no variable until the next
        // good load.
        FRows.clear();
        if (IsConnectionLost(sqlError))
            LoadFailed(sqlError); // the database cannot be reached: the rows shown stay
        else
            LoadFailed(error, Tx(QStringLiteral("IDS_LoadFail")), Tx(QStringLiteral("Caption")));
        return;
    }
    const int language = TsiLangDispatcher::instance()->ActiveLanguage();
    QStringList groups;
    for (int i = 0; i < FRows.size(); ++i) {
        groups << Startup::GroupLabel(FRows.at(i), language);
        // Row i takes the i-th value. values.value(i) yields a null QVariant when fewer values
        // than rows came back, so such a cell shows empty.
        GridModel()->AddLoaded({groups.last(), Startup::ItemLabel(FRows.at(i), language), values.value(i)},
                               TRowKey{FRows.at(i).Column});
    }
    // groups holds one label per row in row order, and Startup::MergedRuns turns it into the
    // (first row, count) pairs that MergeLabels spans.
    FMergedRuns = Startup::MergedRuns(groups);
    FitValueColumn();
}

// Equal group labels of neighbouring rows show as one merged cell. Every label reads
// whole: a row is as tall as its labels' lines (a label of two lines takes two), the
// label columns as wide as their longest line.
void TfrmTCDV_E_SignalManagerVariable::MergeLabels()
{
    // Old spans are removed first, since the rows or their grouping may differ from the last load.
    cxGrid->clearSpans();
    for (const auto &[first, count] : FMergedRuns)
        cxGrid->setSpan(first, colLabel, count, 1);
    // Heights go back to the default before fitting, so a row that earlier held a two-line label
    // does not keep its extra height.
    const int rowHeight = cxGrid->verticalHeader()->defaultSectionSize();
    for (int r = 0; r < cxGrid->model()->rowCount(); ++r)
        cxGrid->setRowHeight(r, rowHeight);
    FitCellsToTexts(cxGrid);
    FitValueColumn();
}

// Only modified rows are checked, because this form never inserts or deletes rows. The first
// refused row gets focus on its value cell and its message is returned, while an empty result lets
// the save go on.
TRtnBoolStr TfrmTCDV_E_SignalManagerVariable::Validate(TGridView *TableView, bool)
{
    TGridModel *m = GridModel();
    for (int rec = 0; rec < m->RecordCount(); ++rec) {
        if (RowStateFromLetter(m->State(rec)) != TRowState::Modified)
            continue;
        const int r = RowOf(m->KeyValue(rec).Part(0).toString());
        const QString refused = r >= 0 ? RangeRefusal(FRows.at(r), m->Value(rec, colValue)) : QString();
        if (!refused.isEmpty()) {
            TableView->FocusRecord(rec, colValue);
            return {false, refused};
        }
    }
    return {};
}

QString TfrmTCDV_E_SignalManagerVariable::RangeRefusal(const Startup::TRow &row, const QVariant &value) const
{
    if (row.Column.isEmpty() || Startup::Fits(row, value))
        return {};
    // For example, bounds 0 and 255 give the IDS_Range text followed by " (0 ~ 255)".
    const Startup::TBounds b = Startup::Bounds(row);
    return Tx(QStringLiteral("IDS_Range")) + QString(" (%1 ~ %2)").arg(b.Min).arg(b.Max);
}

void TfrmTCDV_E_SignalManagerVariable::SaveRow(const TGridRow &row)
{
    // Only modified rows write. Each one writes its VALUE cell to the column named by the row's
    // key, on the controller's connection.
    if (row.State == TRowState::Modified)
        Startup::SaveValue(Controller()->Connection(), TCDV_ID(), row.KeyValue.Part(0).toString(), row["VALUE"],
                           QStringLiteral("VALUE"));
}
