/*
 * Shows a TGridModel as a table, with a header that can draw bands (captions over runs of columns,
 * split into parts or wrapped), cell editors for text, item lists and ranged numbers, and an
 * optional overlay of fixed left columns. The model always reaches the view through a
 * TGridProxyModel that maps records to display rows. When the columns declare a multi-line layout,
 * a TGridLinesModel sits on top and spreads each display row over several lines of slots.
 * ApplyColumns decides which of the two the view shows, installs the delegates and builds the
 * header bands. DisplayOfRecord, ViewIndex, RecordOfIndex and ColumnOfIndex convert between
 * records, display rows and view indexes, and the focus, edit, text and overlay methods all rely
 * on them.
 */
#include "core/grid/GridView.h"

#include <QComboBox>
#include <climits>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSpinBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>

#include "core/grid/GridBounds.h"
#include "core/grid/GridRows.h"
#include "core/grid/GridResources.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"

// ---------------------------------------------------------------- header

TGridHeaderView::TGridHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Clickable sections with a sort indicator let a caption click sort the grid; sections are not
    // highlighted for the current cell.
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

// sizeHint and BandHeight depend on the bands, so the geometry is recomputed and the viewport
// repainted after every change of the list.
void TGridHeaderView::SetBands(const QList<TGridBand> &bands)
{
    FBands = bands;
    updateGeometry();
    viewport()->update();
}

// Linear search in which the first band listing the column wins; -1 when no band holds it. In the
// lines layout the numbers are slots, not model columns.
int TGridHeaderView::BandOf(int column) const
{
    for (int i = 0; i < FBands.size(); ++i)
        if (FBands[i].Columns.contains(column))
            return i;
    return -1;
}

// Pixels at the top taken by bands. They are zero without bands, the whole height when only bands
// are shown, and otherwise lines/(lines+1) of it: for example a 60-pixel header with 2 band lines
// gives 40 to the bands and leaves 20 for the column captions.
int TGridHeaderView::BandHeight() const
{
    if (FBands.isEmpty())
        return 0;
    if (FBandsOnly)
        return height();
    const int lines = BandLines();
    return height() * lines / (lines + 1);
}

void TGridHeaderView::SetBandsOnly(bool on)
{
    FBandsOnly = on;
    updateGeometry();
    viewport()->update();
}

void TGridHeaderView::SetBandWrap(bool on)
{
    FBandWrap = on;
    updateGeometry();
    viewport()->update();
}

QSize TGridHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (FBands.isEmpty())
        return s;
    // One line of the header's height for each line of the tallest band (a wrapping
    // band and a band with parts take two at least), and one for the column captions
    // under the bands.
    const int lines = BandLines();
    // With a base height of 20 and 2 band lines this gives 60, or 40 when only bands are shown.
    s.setHeight(s.height() * (lines + (FBandsOnly ? 0 : 1)));
    return s;
}

// Number of text lines the tallest band needs. It is at least 1, or 2 while wrapping is on, and it
// counts the caption's '\n' breaks plus one. A band with parts needs at least 2: a caption
// "A\nB\nC" with no parts needs 3.
int TGridHeaderView::BandLines() const
{
    int lines = FBandWrap ? 2 : 1;
    for (const TGridBand &b : FBands) {
        // A band with parts draws its caption's last line as the parts, under the
        // lines above it.
        const int own = int(b.Caption.count(QLatin1Char('\n'))) + 1;
        lines = qMax(lines, b.Parts.isEmpty() ? own : qMax(2, own));
    }
    return lines;
}

// Fills a small right-angled triangle with 4-pixel legs, inset one pixel from the top-left corner
// of r. Antialiasing is off so the edges stay crisp, and save/restore leaves the caller's pen,
// brush and hints as they were.
void TGridHeaderView::DrawRequiredMark(QPainter *painter, const QRect &r)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(RequiredMarkColour());
    painter->setBrush(RequiredMarkColour());
    const QPoint pts[3] = {QPoint(r.left() + 1, r.top() + 1), QPoint(r.left() + 5, r.top() + 1),
                           QPoint(r.left() + 1, r.top() + 5)};
    painter->drawPolygon(pts, 3);
    painter->restore();
}

void TGridHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // A section under a band gets only the part below BandHeight; with bands only the band covers
    // it entirely and nothing is drawn for it.
    QRect r = rect;
    if (!FBands.isEmpty() && BandOf(logicalIndex) >= 0) {
        if (FBandsOnly)
            return; // the band covers the section
        r.setTop(rect.top() + BandHeight());
    }
    painter->save();
    QHeaderView::paintSection(painter, r, logicalIndex);
    painter->restore();
    // A CustomDraw handler draws after the default section and replaces the Tag check below.
    if (CustomDraw) {
        CustomDraw(painter, r, logicalIndex);
        return;
    }
    // A column whose Tag is 1 gets the corner mark. The model is checked directly and then through
    // one proxy level only, unlike GridSourceOf, which walks any chain.
    if (auto *m = qobject_cast<TGridModel *>(model()); m && logicalIndex < m->ColumnCount()
                                                     && m->Column(logicalIndex).Tag == 1)
        DrawRequiredMark(painter, r);
    else if (auto *p = qobject_cast<QAbstractProxyModel *>(model())) {
        if (auto *sm = qobject_cast<TGridModel *>(p->sourceModel());
            sm && logicalIndex < sm->ColumnCount() && sm->Column(logicalIndex).Tag == 1)
            DrawRequiredMark(painter, r);
    }
}

// The base class first paints the sections, then each band is painted over the span of its
// columns' visible sections.
void TGridHeaderView::paintEvent(QPaintEvent *e)
{
    QHeaderView::paintEvent(e);
    if (FBands.isEmpty())
        return;
    QPainter p(viewport());
    const int bh = BandHeight();
    for (const TGridBand &band : FBands) {
        // left and right collect the union of the band's visible sections. Columns that are out of
        // range or hidden are skipped, and if none remain left stays INT_MAX, so the band is not
        // drawn.
        int left = INT_MAX, right = INT_MIN;
        for (int col : band.Columns) {
            if (col < 0 || col >= count() || isSectionHidden(col))
                continue;
            const int x = sectionViewportPosition(col);
            left = qMin(left, x);
            right = qMax(right, x + sectionSize(col));
        }
        if (left >= right)
            continue;
        // Each band is drawn as one plain centred header cell: a middle position and no sort
        // indicator, whatever the underlying sections carry.
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.section = 0;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        opt.sortIndicator = QStyleOptionHeader::None;
        if (band.Parts.isEmpty()) {
            opt.rect = QRect(left, 0, right - left, bh);
            opt.text = band.Caption;
            // A single-column band over the sorted column hides that section and its sort
            // indicator, so the band draws its own mark when FBandSortMarks is set.
            if (FBandSortMarks && band.Columns.size() == 1 && band.Columns.first() == sortIndicatorSection()) {
                // The text narrowed by 16 pixels, the column's sort mark in them.
                const QString text = opt.text;
                opt.text.clear();
                style()->drawControl(QStyle::CE_Header, &opt, &p, this);
                p.setClipping(false); // the style leaves its own clip behind
                p.setPen(palette().color(QPalette::ButtonText));
                p.drawText(QRect(left, 0, right - left - 16, bh), Qt::AlignCenter, text);
                // The triangle is centred in the 16 reserved pixels, 8 wide and 4 tall. In
                // descending order its apex is at cy+2 and it points down; in ascending order it
                // points up.
                const int cx = right - 8, cy = bh / 2;
                const bool down = sortIndicatorOrder() == Qt::DescendingOrder;
                const QPolygon mark{QPoint(cx - 4, down ? cy - 2 : cy + 2), QPoint(cx + 4, down ? cy - 2 : cy + 2),
                                    QPoint(cx, down ? cy + 2 : cy - 2)};
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(palette().color(QPalette::ButtonText));
                p.drawPolygon(mark);
                p.restore();
                continue;
            }
            if (FBandWrap) {
                const QString text = opt.text;
                opt.text.clear();
                style()->drawControl(QStyle::CE_Header, &opt, &p, this);
                p.setClipping(false);
                p.setPen(palette().color(QPalette::ButtonText));
                // Between words where they fit; a word wider than its band (a Korean
                // caption has no space to break at) breaks between its letters.
                // Inside the style's margins, as a header draws its one-line captions.
                const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
                const QRect area = opt.rect.adjusted(margin, 0, -margin, 0);
                // Word wrapping gives a wider box than the area only when one word cannot fit, and
                // only then are the letters broken anywhere.
                const bool fits =
                    p.fontMetrics().boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, text).width() <= area.width();
                p.drawText(area, Qt::AlignCenter | (fits ? Qt::TextWordWrap : Qt::TextWrapAnywhere), text);
            } else {
                style()->drawControl(QStyle::CE_Header, &opt, &p, this);
            }
            if (band.Marked)
                DrawRequiredMark(&p, opt.rect);
            continue;
        }
        // The caption's last line is replaced by the parts and the remaining lines go above them:
        // "Totals\nQty" keeps ["Totals"]. A one-line caption leaves nothing above, so top stays 0
        // and the parts fill the whole band height.
        QStringList lines = band.Caption.split('\n');
        lines.removeLast();
        int top = 0;
        if (!lines.isEmpty()) {
            // The lines above share the band's height with the parts' line.
            top = bh * int(lines.size()) / int(lines.size() + 1);
            opt.rect = QRect(left, 0, right - left, top);
            opt.text = lines.join('\n');
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
        // The mark goes at the top-left of the whole band, over the caption lines and not over any
        // one part.
        if (band.Marked)
            DrawRequiredMark(&p, QRect(left, 0, right - left, bh));
        const int n = int(band.Parts.size());
        for (int i = 0; i < n; ++i) {
            // Parts share the width by integer proportion, so their edges meet exactly and the
            // last ends at right. A width of 100 in 3 parts gives edges 0, 33, 66 and 100, that is
            // widths 33, 33 and 34.
            const int x0 = left + (right - left) * i / n, x1 = left + (right - left) * (i + 1) / n;
            opt.rect = QRect(x0, top, x1 - x0, bh - top);
            opt.text = band.Parts.at(i);
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
    }
}

// ---------------------------------------------------------------- text delegate

const TGridModel *GridSourceOf(const QModelIndex &index, int *rec, int *col)
{
    // Maps the index down through any chain of proxy models. rec and col are optional outputs and
    // get -1 when the mapped index is invalid. The result is null unless the bottom model is a
    // TGridModel and the index is valid.
    const QAbstractItemModel *m = index.model();
    QModelIndex idx = index;
    while (auto *p = qobject_cast<const QAbstractProxyModel *>(m)) {
        idx = p->mapToSource(idx);
        m = p->sourceModel();
    }
    if (rec)
        *rec = idx.isValid() ? idx.row() : -1;
    if (col)
        *col = idx.isValid() ? idx.column() : -1;
    return idx.isValid() ? qobject_cast<const TGridModel *>(m) : nullptr;
}

static const TGridModel *SourceGridModel(const QModelIndex &index, int *col)
{
    return GridSourceOf(index, nullptr, col);
}

QWidget *TGridTextDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &index) const
{
    // A frameless line edit. When the cell resolves to a TGridModel column, it takes that column's
    // alignment, password echo and a maximum length if one above 0 is given.
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    int col = -1;
    if (const TGridModel *m = SourceGridModel(index, &col); m && col >= 0) {
        const TGridColumn &c = m->Column(col);
        edit->setAlignment(c.Align);
        if (c.Password)
            edit->setEchoMode(QLineEdit::Password);
        if (c.MaxLength > 0)
            edit->setMaxLength(c.MaxLength);
    }
    return edit;
}

void TGridTextDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void TGridTextDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        const QString text = edit->text();
        // An empty editor stores a null QVariant, so a cleared cell becomes null rather than an
        // empty string.
        model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

bool TNoWheelFilter::eventFilter(QObject *, QEvent *e)
{
    // Returning true stops every wheel event from reaching the watched editor, so scrolling over
    // an open combo box or spin box cannot change its value; other events pass on.
    return e->type() == QEvent::Wheel;
}

QWidget *TGridComboDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &index) const
{
    // The filter is a child of the box and is destroyed with it. Each item shows the column item's
    // Text and carries its Value as item data.
    auto *box = new QComboBox(parent);
    box->installEventFilter(new TNoWheelFilter(box));
    int col = -1;
    if (const TGridModel *m = SourceGridModel(index, &col); m && col >= 0)
        for (const TGridItem &i : m->Column(col).Items)
            box->addItem(i.Text, i.Value);
    return box;
}

void TGridComboDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box)
        return;
    // Item data and the cell value are compared as strings, and the last matching item wins. With
    // no match the index is -1 and the box shows no item.
    const QString v = index.data(Qt::EditRole).toString();
    int found = -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toString() == v)
            found = i;
    box->setCurrentIndex(found);
}

void TGridComboDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    // With nothing chosen the cell keeps its value. Otherwise the chosen item's data, not its
    // text, is stored.
    if (!box || box->currentIndex() < 0)
        return;
    model->setData(index, box->currentData(), Qt::EditRole);
}

namespace {
// The number editor of a ranged column: any whole number may be typed (a sign
// only where the range goes below 0), so that a number past the range reaches
// the delegate, which refuses it with the bound's message; the editor never cuts
// a typed number to its range. Ctrl+Up/Down step within the range.
class TSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

    // Empty input, or a lone "-" when the minimum is below 0, is Intermediate so typing can go on.
    // Anything other than an optional minus followed by digits is Invalid, as is any minus when
    // the minimum is 0 or more. A number outside the range is still Acceptable: with 0..99, "150"
    // is accepted and "-5" is refused.
    QValidator::State validate(QString &input, int &) const override
    {
        const QString t = input.trimmed();
        if (t.isEmpty() || (t == QLatin1String("-") && minimum() < 0))
            return QValidator::Intermediate;
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
        if (!digits.match(t).hasMatch() || (t.startsWith(QLatin1Char('-')) && minimum() >= 0))
            return QValidator::Invalid;
        return QValidator::Acceptable;
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Steps only with Ctrl and the arrow keys.
        if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && !(e->modifiers() & Qt::ControlModifier)) {
            // The ignored key goes on to the widgets that contain the editor instead of stepping
            // the value.
            e->ignore();
            return;
        }
        // Enter commits through the delegate with the number as typed; the spin
        // box's own handling would first cut it to the range.
        if (e->key() == Qt::Key_Enter || e->key() == Qt::Key_Return) {
            e->ignore();
            return;
        }
        QSpinBox::keyPressEvent(e);
    }
};
} // namespace

QSpinBox *TGridSpinDelegate::NewSpinEditor(QWidget *parent, int min, int max)
{
    // Serves createEditor and any caller that needs the same number editor: no step buttons, no
    // wheel, no frame, and the given range, which EditorFits later checks against.
    auto *spin = new TSpinBox(parent);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->installEventFilter(new TNoWheelFilter(spin));
    spin->setFrame(false);
    spin->setRange(min, max);
    return spin;
}

QWidget *TGridSpinDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &index) const
{
    int col = -1;
    const TGridModel *m = SourceGridModel(index, &col);
    const bool known = m && col >= 0;
    // When the cell does not resolve to a TGridModel column, the range falls back to 0..99 and the
    // alignment stays the default.
    QSpinBox *spin = NewSpinEditor(parent, known ? int(m->Column(col).SpinMin) : 0,
                                   known ? int(m->Column(col).SpinMax) : 99);
    if (known)
        spin->setAlignment(m->Column(col).Align);
    return spin;
}

void TGridSpinDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        const QVariant v = index.data(Qt::EditRole);
        // A null or empty value clears the editor, so it shows blank rather than the range's
        // minimum.
        if (v.isNull() || v.toString().isEmpty())
            spin->clear();
        else
            spin->setValue(v.toInt());
    }
}

// Reads the typed text, without prefix or suffix. Empty text gives a null value and true, so the
// cell is cleared; text that is not a number gives false, and setModelData then leaves the cell
// alone without a message. Numbers that fit an int become int, larger ones qlonglong: "3000000000"
// stays a qlonglong.
bool TGridSpinDelegate::EditorNumber(QWidget *editor, QVariant *value)
{
    auto *spin = qobject_cast<QSpinBox *>(editor);
    if (!spin)
        return false;
    const QString text = spin->cleanText().trimmed();
    if (text.isEmpty()) {
        *value = QVariant();
        return true;
    }
    bool number = false;
    const qlonglong v = text.toLongLong(&number);
    if (!number)
        return false;
    *value = (v >= INT_MIN && v <= INT_MAX) ? QVariant(int(v)) : QVariant(v);
    return true;
}

// A null value always fits. Otherwise the number is checked against the editor's own range, and
// one outside it shows the bound message, with the caption and the minimum and maximum, and
// returns false.
bool TGridSpinDelegate::EditorFits(QWidget *editor, const QVariant &value, const QString &caption)
{
    auto *spin = qobject_cast<QSpinBox *>(editor);
    if (!spin || value.isNull())
        return true;
    const qlonglong v = value.toLongLong();
    if (v >= spin->minimum() && v <= spin->maximum())
        return true;
    ShowMsgDlg(editor->window(), KitAppTitle(), BoundText(caption, spin->minimum(), spin->maximum()),
               BoundRefusalCaption(), QString(), mkError);
    return false;
}

void TGridSpinDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    // The range of the editor is the cell's (a column's, or one its window sets
    // for the record): a number past it is refused with its message and the cell
    // keeps its value.
    QVariant v;
    if (!EditorNumber(editor, &v))
        return;
    int col = -1;
    QString caption;
    if (const TGridModel *m = SourceGridModel(index, &col); m && col >= 0) {
        // Inside a TGridView the caption comes from ColumnCaption, which can fall back to a band
        // caption; otherwise it is the column's own Caption.
        const TGridView *view = TGridView::OfEditor(editor);
        caption = view ? view->ColumnCaption(col) : m->Column(col).Caption;
    }
    if (!EditorFits(editor, v, caption))
        return;
    model->setData(index, v, Qt::EditRole);
}

// ---------------------------------------------------------------- view

static TGridView::TDelegateFactory &DelegateFactory()
{
    // The shared cell editors, by the repository item's name.
    static TGridView::TDelegateFactory factory = &GridResources::CreateDelegate;
    // One factory is shared by every grid view. Replacing it through SetDelegateFactory affects
    // only the columns applied afterwards.
    return factory;
}

void TGridView::SetDelegateFactory(TDelegateFactory factory)
{
    DelegateFactory() = std::move(factory);
}

// The model chain is FModel, then FProxy, then FLines. No model is set on the view here;
// ApplyColumns chooses between the proxy and the lines model once a grid model arrives.
TGridView::TGridView(QWidget *parent) : QTableView(parent)
{
    FHeader = new TGridHeaderView(this);
    setHorizontalHeader(FHeader);
    FProxy = new TGridProxyModel(this);
    FLines = new TGridLinesModel(this);
    FLines->setSourceModel(FProxy);
    FTextDelegate = new TGridTextDelegate(this);
    FComboDelegate = new TGridComboDelegate(this);
    FSpinDelegate = new TGridSpinDelegate(this);
    setItemDelegate(FTextDelegate);
    setSortingEnabled(true);
    // Section -1 means no column starts sorted.
    FHeader->setSortIndicator(-1, Qt::AscendingOrder);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // SetBrowseMode(false) restores this same set of triggers.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(false);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(20);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FHeader->setMinimumSectionSize(10);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &idx) {
        if (idx.isValid())
            emit RecordDoubleClicked(RecordOfIndex(idx));
    });
}

void TGridView::SetSelectionColours(const QColor &background, const QColor &text)
{
    // An invalid background colour means the style's default selection colours (see
    // initViewItemOption). Both colours are replaced together.
    FSelectionBackground = background;
    FSelectionText = text;
    viewport()->update();
}

void TGridView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QTableView::initViewItemOption(option);
    if (!FSelectionBackground.isValid())
        return;
    // Active and Inactive are both set, so a selected cell looks the same when the grid loses
    // focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        option->palette.setColor(group, QPalette::Highlight, FSelectionBackground);
        option->palette.setColor(group, QPalette::HighlightedText, FSelectionText);
    }
}

void TGridView::SetGridModel(TGridModel *model)
{
    // The refusal handler is reconnected only when the model really changes. The proxy source and
    // the columns are reapplied even for the same model, so this also refreshes the columns.
    const bool changed = FModel != model;
    if (changed)
        disconnect(FRefusedConnection);
    FModel = model;
    if (changed && model)
        FRefusedConnection = connect(model, &TGridModel::EditRefused, this,
                [this](int, int col, const QVariant &) {
                    // The column from the signal is checked against the current model before it is
                    // used for the caption and bounds.
                    if (FModel && col >= 0 && col < FModel->ColumnCount())
                        ShowMsgDlg(window(), KitAppTitle(), BoundText(ColumnCaption(col), FModel->Column(col)),
                                   BoundRefusalCaption(), QString(), mkError);
                });
    FProxy->setSourceModel(model);
    ApplyColumns();
    if (changed)
        emit GridModelChanged(model);
}

// The header's own text comes first. If it is empty or just the raw Name, the caption of the
// column's band is used; failing all of these, Caption, and then Name. For example a column named
// "qty" whose header says "qty", inside the band "Quantity", gives "Quantity".
QString TGridView::ColumnCaption(int col) const
{
    if (!FModel || col < 0 || col >= FModel->ColumnCount())
        return {};
    const TGridColumn &c = FModel->Column(col);
    QString text = FModel->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    if (text.isEmpty() || text == c.Name)
        if (const int band = FHeader->BandOf(col); band >= 0)
            text = FHeader->Bands().at(band).Caption;
    return text.isEmpty() ? (c.Caption.isEmpty() ? c.Name : c.Caption) : text;
}

TGridView *TGridView::OfEditor(const QWidget *editor)
{
    // Starts at the editor's parent and returns the nearest enclosing TGridView; a null editor
    // gives null.
    for (QWidget *w = editor ? editor->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *view = qobject_cast<TGridView *>(w))
            return view;
    return nullptr;
}

// Precedence: a delegate set through SetColumnDelegate comes first. In the lines layout the
// per-column line delegate follows; otherwise the view's delegate for that column. The view's
// default delegate comes last.
QAbstractItemDelegate *TGridView::ColumnDelegate(int col) const
{
    if (QAbstractItemDelegate *d = FCustomDelegates.value(col))
        return d;
    if (HasLines()) {
        if (QAbstractItemDelegate *d = FLineDelegates.value(col))
            return d;
        return itemDelegate();
    }
    if (QAbstractItemDelegate *d = itemDelegateForColumn(col))
        return d;
    return itemDelegate();
}

void TGridView::SetColumnDelegate(int col, QAbstractItemDelegate *delegate)
{
    // The delegate is kept by model column so that ApplyColumns reinstalls it. It is placed on the
    // view directly only in the plain layout, where view columns are model columns.
    FCustomDelegates.insert(col, delegate);
    if (!HasLines())
        setItemDelegateForColumn(col, delegate);
}

QAbstractItemDelegate *TGridView::itemDelegateForIndex(const QModelIndex &index) const
{
    // In the lines layout a view column is a slot, so the delegate is chosen by the model column
    // that the index's line and slot resolve to.
    if (!HasLines() || QTableView::model() != FLines)
        return QTableView::itemDelegateForIndex(index);
    const int col = ColumnOfIndex(index);
    return col >= 0 ? ColumnDelegate(col) : itemDelegate();
}

QString TGridView::DisplayText(int rec, int col) const
{
    if (!FModel)
        return QString();
    // A displayed record is read through the proxy, and one filtered out of the display is read
    // from the model directly. A QStyledItemDelegate formats the value as the cell shows it, and a
    // null value gives an empty string.
    const int row = DisplayOfRecord(rec);
    QVariant v;
    if (row >= 0)
        v = FProxy->index(row, col).data(Qt::DisplayRole);
    else
        v = FModel->index(rec, col).data(Qt::DisplayRole);
    if (auto *d = qobject_cast<QStyledItemDelegate *>(ColumnDelegate(col)))
        return v.isNull() ? QString() : d->displayText(v, locale());
    return v.toString();
}

// Every shown column at least as wide as its caption in the header's font, so no
// caption is cut at the width a window declares (longer texts of the other language
// included). Grids that share the viewport's width among their columns keep it.
static void WidenToCaptions(QTableView *view, TGridHeaderView *header, const TGridModel *model)
{
    if (!view || !header || !model)
        return;
    // The predicate is true for a column covered by a band while only bands are shown.
    WidenColumnsToCaptions(view, [header](int c) { return header->BandsOnly() && header->BandOf(c) >= 0; });
}

void TGridView::ApplyColumns()
{
    // Delegates created by the factory in the previous pass are released through the event loop. A
    // model that is missing stops the method after this clean-up and leaves the header's bands as
    // they were.
    for (const auto &d : FOwnDelegates)
        if (d)
            d->deleteLater();
    FOwnDelegates.clear();
    FLineDelegates.clear();
    if (!FModel)
        return;
    FLayout = TGridLineLayout::FromColumns(FModel->Columns());
    if (FLayout.IsActive()) {
        ApplyLineColumns();
        return;
    }
    // The lines model gets the layout even when it is inactive and not shown.
    FLines->SetLayout(FLayout);
    if (QTableView::model() != FProxy)
        QTableView::setModel(FProxy);
    FHeader->SetBandsOnly(false);
    QList<TGridBand> bands;
    for (int c = 0; c < FModel->ColumnCount(); ++c) {
        const TGridColumn &col = FModel->Column(c);
        setColumnHidden(c, !col.Visible);
        if (col.Width > 0)
            setColumnWidth(c, col.Width);
        // A delegate named by Editor and made by the factory comes first and is owned by the view.
        // Otherwise a column with Items gets the combo delegate and a Spin column the number
        // delegate; null means the default text delegate. A delegate set by SetColumnDelegate
        // overrides all of these.
        QAbstractItemDelegate *d = nullptr;
        if (!col.Editor.isEmpty() && DelegateFactory())
            d = DelegateFactory()(col.Editor, this);
        if (d)
            FOwnDelegates.append(d);
        else if (!col.Items.isEmpty())
            d = FComboDelegate;
        else if (col.Spin)
            d = FSpinDelegate;
        if (QAbstractItemDelegate *own = FCustomDelegates.value(c))
            d = own;
        setItemDelegateForColumn(c, d);
        if (!col.Band.isEmpty()) {
            // Only adjacent columns with the same Band caption share a band. Columns 0 and 1 in
            // "A", 2 in "B" and 3 in "A" give the bands A{0,1}, B{2} and A{3}.
            if (bands.isEmpty() || bands.last().Caption != col.Band
                || !bands.last().Columns.contains(c - 1))
                bands.append(TGridBand{col.Band, {}});
            bands.last().Columns.append(c);
        }
    }
    FHeader->SetBands(bands);
    // When fitting is on, FitToWidth widens to the captions itself, after scaling the widths.
    if (!FFitColumns)
        WidenToCaptions(this, FHeader, FModel);
    FitToWidth();
}

// Records over several lines: the display-line model, one delegate per model
// column, slot widths, bands over runs of slots and the spans of tall cells.
void TGridView::ApplyLineColumns()
{
    FLines->SetLayout(FLayout);
    // The span connections are made only when switching to the lines model, and the old ones are
    // dropped first so the spans are not rebuilt twice for one change.
    if (QTableView::model() != FLines) {
        QTableView::setModel(FLines);
        // After the view's own handlers, which move the spans of shifted rows.
        for (const auto &c : std::as_const(FSpanConnections))
            disconnect(c);
        FSpanConnections.clear();
        FSpanConnections << connect(FLines, &QAbstractItemModel::modelReset, this, [this] { ApplyLineSpans(); })
                         << connect(FLines, &QAbstractItemModel::layoutChanged, this, [this] { ApplyLineSpans(); })
                         << connect(FLines, &QAbstractItemModel::rowsInserted, this, [this] { ApplyLineSpans(); })
                         << connect(FLines, &QAbstractItemModel::rowsRemoved, this, [this] { ApplyLineSpans(); });
    }
    // Line delegates are kept by model column, not by slot; ColumnDelegate finds them through
    // ColumnOfIndex. Columns left to the default delegate get no entry.
    for (int c = 0; c < FModel->ColumnCount(); ++c) {
        const TGridColumn &col = FModel->Column(c);
        QAbstractItemDelegate *d = nullptr;
        if (!col.Editor.isEmpty() && DelegateFactory())
            d = DelegateFactory()(col.Editor, this);
        if (d)
            FOwnDelegates.append(d);
        else if (!col.Items.isEmpty())
            d = FComboDelegate;
        else if (col.Spin)
            d = FSpinDelegate;
        if (d)
            FLineDelegates.insert(c, d);
    }
    QList<TGridBand> bands;
    bool lastInBand = false;
    for (int s = 0; s < FLayout.Slots(); ++s) {
        setColumnHidden(s, false);
        // Each slot is at least 10 pixels wide.
        setColumnWidth(s, qMax(10, FLayout.SlotWidth(FModel->Columns(), s)));
        const QString caption = FLayout.SlotBand(FModel->Columns(), s);
        // Slots of one named band share it; a slot outside every band is a band of
        // its own, captioned by its column (even while captions are still empty).
        bool inBand = false;
        for (int c : FLayout.ColumnsOfSlot(s))
            inBand = inBand || !FModel->Column(c).Band.isEmpty();
        // A new band starts at the first slot, at any slot outside every band, after a slot
        // outside every band, and where the caption changes. Two adjacent unbanded slots therefore
        // stay separate bands even with equal captions.
        if (bands.isEmpty() || !inBand || !lastInBand || bands.last().Caption != caption)
            bands.append(TGridBand{caption, {}});
        lastInBand = inBand;
        bands.last().Columns.append(s);
        // A band is marked when any column in any of its slots is Required.
        for (int c : FLayout.ColumnsOfSlot(s))
            bands.last().Marked = bands.last().Marked || FModel->Column(c).Required();
    }
    // Only bands are drawn, so every slot's caption comes from its band.
    FHeader->SetBandsOnly(true);
    FHeader->SetBands(bands);
    ApplyLineSpans();
    FitToWidth();
}

void TGridView::ApplyLineSpans()
{
    if (!HasLines() || QTableView::model() != FLines)
        return;
    clearSpans();
    const int lines = FLayout.Lines();
    QList<int> tall;
    for (int c = 0; c < (FModel ? FModel->ColumnCount() : 0); ++c)
        if (FLayout.LinesOf(c) > 1)
            tall << c;
    if (tall.isEmpty())
        return;
    for (int r = 0; r < FProxy->rowCount(); ++r)
        for (int c : tall)
            setSpan(r * lines + FLayout.LineOf(c), FLayout.SlotOf(c), FLayout.LinesOf(c), 1);
}

// The index is invalid when the record is not displayed, the column is out of range, or, in the
// lines layout, the column has no line.
QModelIndex TGridView::ViewIndex(int rec, int col) const
{
    const int row = DisplayOfRecord(rec);
    if (row < 0 || !FModel || col < 0 || col >= FModel->ColumnCount())
        return {};
    if (!HasLines())
        return FProxy->index(row, col);
    const int line = FLayout.LineOf(col);
    if (line < 0)
        return {};
    return FLines->index(FLines->DisplayRow(row, line), FLayout.SlotOf(col));
}

// Maps an index of the lines model, the proxy or the grid model back to its record number; an
// index of any other model gives -1.
int TGridView::RecordOfIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    if (index.model() == FLines)
        return FProxy->SourceRow(FLines->SourceRowOf(index.row()));
    if (index.model() == FProxy)
        return FProxy->SourceRow(index.row());
    return index.model() == FModel ? index.row() : -1;
}

int TGridView::ColumnOfIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    // The line and slot of the index resolve to a model column, which may be negative where no
    // column sits.
    if (index.model() == FLines)
        return FLayout.ColumnAt(FLines->LineOf(index.row()), index.column());
    return index.column();
}

int TGridView::FocusedLineForTest() const
{
    const QModelIndex idx = currentIndex();
    return idx.isValid() && idx.model() == FLines ? FLines->LineOf(idx.row()) : 0;
}
void TGridView::Retranslate(const QString &table)
{
    if (!FModel)
        return;
    // A caption is replaced only when its key has text for the active language in the given table
    // or in the "TDM" table; the text itself is always read from the given table.
    for (int c = 0; c < FModel->ColumnCount(); ++c) {
        const TGridColumn &col = FModel->Column(c);
        if (!col.CaptionKey.isEmpty()) {
            auto *d = TsiLangDispatcher::instance();
            const int lang = d->ActiveLanguage();
            if (d->HasText(table, col.CaptionKey, lang) || d->HasText("TDM", col.CaptionKey, lang))
                FModel->SetCaption(c, d->Text(table, col.CaptionKey));
        }
    }
    // In the lines layout, bands whose first slot starts with an unbanded column get their caption
    // again from SlotBand, so they follow the new column captions.
    if (HasLines()) {
        // Bands of slots without a band caption show their column's caption.
        QList<TGridBand> bands = FHeader->Bands();
        for (TGridBand &b : bands)
            if (!b.Columns.isEmpty()) {
                const QList<int> cols = FLayout.ColumnsOfSlot(b.Columns.first());
                if (!cols.isEmpty() && FModel->Column(cols.first()).Band.isEmpty())
                    b.Caption = FLayout.SlotBand(FModel->Columns(), b.Columns.first());
            }
        FHeader->SetBands(bands);
    } else if (!FFitColumns) {
        WidenToCaptions(this, FHeader, FModel);
    }
    FHeader->viewport()->update();
}

void TGridView::Retranslate(const TsiLangLinked *texts)
{
    // A null texts object leaves the captions as they are.
    if (texts)
        Retranslate(texts->Table());
}

int TGridView::FocusedRecord() const
{
    return RecordOfIndex(currentIndex());
}

int TGridView::FocusedColumn() const
{
    return ColumnOfIndex(currentIndex());
}

void TGridView::FocusDisplayRow(int row, int col)
{
    // A display row outside the proxy's rows is ignored.
    if (row < 0 || row >= FProxy->rowCount())
        return;
    if (HasLines()) {
        // In the lines layout the column falls back to the focused one, then to the top line of
        // the first slot, scanning slots left to right and lines top to bottom. The chosen line
        // picks which view row of the record gets focus.
        if (col < 0 || FLayout.LineOf(col) < 0)
            col = FocusedColumn();
        if (col < 0 || FLayout.LineOf(col) < 0) {
            // The top cell of the first slot that has one.
            for (int s = 0; s < FLayout.Slots() && col < 0; ++s)
                for (int line = 0; line < FLayout.Lines() && col < 0; ++line)
                    col = FLayout.ColumnAt(line, s);
        }
        if (col < 0)
            return;
        const QModelIndex idx = FLines->index(FLines->DisplayRow(row, FLayout.LineOf(col)), FLayout.SlotOf(col));
        setCurrentIndex(idx);
        scrollTo(idx);
        return;
    }
    // In the plain layout, without a column given, the current column is kept unless it is hidden;
    // otherwise the first visible column is used.
    if (col < 0) {
        col = currentIndex().isValid() ? currentIndex().column() : -1;
        if (col < 0 || isColumnHidden(col)) {
            col = 0;
            while (col < FProxy->columnCount() && isColumnHidden(col))
                ++col;
        }
    }
    const QModelIndex idx = FProxy->index(row, col);
    setCurrentIndex(idx);
    scrollTo(idx);
}

void TGridView::FocusRecord(int rec, int col)
{
    FocusDisplayRow(DisplayOfRecord(rec), col);
}

int TGridView::DisplayCount() const
{
    return FProxy->rowCount();
}

int TGridView::RecordAtDisplay(int row) const
{
    return FProxy->SourceRow(row);
}

int TGridView::DisplayOfRecord(int rec) const
{
    // A missing model or a record out of range gives -1; otherwise the proxy's row for the record.
    if (!FModel || rec < 0 || rec >= FModel->RecordCount())
        return -1;
    return FProxy->ProxyRow(rec);
}

QList<int> TGridView::DisplayedRecordsForTest() const
{
    QList<int> list;
    for (int r = 0; r < FProxy->rowCount(); ++r)
        list.append(FProxy->SourceRow(r));
    return list;
}

void TGridView::OpenFocusedEditor()
{
    setFocus();
    // Focus comes first so the editor opens in a focused view; nothing opens without a current
    // cell.
    if (currentIndex().isValid())
        edit(currentIndex());
}

void TGridView::PostEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor of the current cell is committed and closed; NoHint leaves the current cell
    // where it is.
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TGridView::SetFitColumns(bool fit)
{
    FFitColumns = fit;
    // Sections stay interactive whether or not fitting is on; turning fitting off keeps the
    // current widths, since FitToWidth then returns early.
    FHeader->setSectionResizeMode(QHeaderView::Interactive);
    FitToWidth();
}

void TGridView::SetIndicatorVisible(bool visible)
{
    verticalHeader()->setVisible(visible);
}

void TGridView::SetBrowseMode(bool browse)
{
    // Browse mode selects whole rows, opens no editor and makes the model read-only; leaving it
    // restores the constructor's edit triggers.
    setSelectionBehavior(browse ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setEditTriggers(browse ? QAbstractItemView::NoEditTriggers
                           : (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked));
    if (FModel)
        FModel->SetReadOnly(browse);
}

// The sum of declared widths, with negative widths counting as 0: in the lines layout the sum of
// every slot width, otherwise of the visible columns only.
int TGridView::DeclaredWidth() const
{
    int w = 0;
    if (FModel && HasLines()) {
        for (int s = 0; s < FLayout.Slots(); ++s)
            w += qMax(0, FLayout.SlotWidth(FModel->Columns(), s));
        return w;
    }
    if (FModel)
        for (int c = 0; c < FModel->ColumnCount(); ++c)
            if (FModel->Column(c).Visible)
                w += qMax(0, FModel->Column(c).Width);
    return w;
}

void TGridView::FitToWidth()
{
    // FFitting stops a nested call while the widths are being set.
    if (!FFitColumns || !FModel || FFitting)
        return;
    FFitting = true;
    const int total = DeclaredWidth();
    const int avail = viewport()->width();
    if (HasLines() && total > 0 && avail > 0) {
        int used = 0;
        const int slotCount = FLayout.Slots();
        for (int s = 0; s < slotCount; ++s) {
            // Widths scale by avail/total with a minimum of 10, and the last slot takes what is
            // left. Declared widths 100, 50 and 50 in a 400-pixel viewport give 200 and 100, and
            // the last slot gets 400-300 = 100.
            const int w = qMax(10, FLayout.SlotWidth(FModel->Columns(), s) * avail / total);
            setColumnWidth(s, s + 1 < slotCount ? w : qMax(10, avail - used));
            used += w;
        }
    } else if (total > 0 && avail > 0) {
        int used = 0, last = -1;
        for (int c = 0; c < FModel->ColumnCount(); ++c) {
            if (!FModel->Column(c).Visible)
                continue;
            const int w = qMax(10, FModel->Column(c).Width * avail / total);
            setColumnWidth(c, w);
            used += w;
            last = c;
        }
        // The last visible column absorbs the rounding. Two declared widths of 100 in 301 pixels
        // scale to 150 each; used is 300, so the last column becomes 151.
        if (last >= 0 && used != avail)
            setColumnWidth(last, qMax(10, columnWidth(last) + avail - used));
    }
    // A caption is never cut to fit: its column keeps the caption's width and the
    // grid scrolls sideways instead.
    WidenToCaptions(this, FHeader, FModel);
    FFitting = false;
}

void TGridView::resizeEvent(QResizeEvent *e)
{
    // Both the fitted widths and the fixed-column overlay depend on the viewport size.
    QTableView::resizeEvent(e);
    FitToWidth();
    UpdateFrozen();
}

void TGridView::updateGeometries()
{
    QTableView::updateGeometries();
    UpdateFrozen();
}

void TGridView::SetFrozenColumns(int count)
{
    // A negative count is treated as 0, and 0 destroys the overlay. The overlay is a second table
    // view placed over the left part of the grid, sharing its model and selection.
    FFrozenCount = qMax(0, count);
    if (FFrozenCount == 0) {
        delete FFrozen;
        FFrozen = nullptr;
        return;
    }
    if (!FFrozen) {
        FFrozen = new QTableView(this);
        FFrozen->setObjectName(QStringLiteral("FrozenColumns"));
        FFrozen->setFocusPolicy(Qt::NoFocus);
        FFrozen->setFrameShape(QFrame::NoFrame);
        FFrozen->verticalHeader()->hide();
        FFrozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        FFrozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        FFrozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        FFrozen->horizontalHeader()->setSectionsMovable(false);
        FFrozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFrozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFrozen->setVerticalScrollMode(verticalScrollMode());
        FFrozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FFrozen->setStyleSheet(QStringLiteral("QTableView { border: none; border-right: 1px solid palette(mid); }"));
        // Both views scroll together; a click on a fixed cell selects as on the grid.
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, FFrozen->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(FFrozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { UpdateFrozen(); });
        connect(FFrozen, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
        // A fixed column's header sorts the grid as the grid's own header does.
        connect(FFrozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            if (!isSortingEnabled())
                return;
            QHeaderView *h = horizontalHeader();
            // Clicking the sorted section again flips ascending to descending; any other click
            // sorts ascending.
            const bool again = h->sortIndicatorSection() == section && h->isSortIndicatorShown();
            h->setSortIndicator(section, again && h->sortIndicatorOrder() == Qt::AscendingOrder
                                             ? Qt::DescendingOrder
                                             : Qt::AscendingOrder);
        });
        connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] { UpdateFrozen(); });
        // The overlay is a child of the grid, so the viewport is stacked under it to keep the
        // fixed columns visible on top.
        viewport()->stackUnder(FFrozen);
    }
    UpdateFrozen();
}

void TGridView::UpdateFrozen()
{
    if (!FFrozen)
        return;
    QAbstractItemModel *m = model();
    // setModel gives a view a new selection model, so the grid's own one is set after it to share
    // the selection.
    if (FFrozen->model() != m) {
        FFrozen->setModel(m);
        if (m)
            FFrozen->setSelectionModel(selectionModel());
    }
    if (!m)
        return;
    FFrozen->setSelectionBehavior(selectionBehavior());
    FFrozen->setSelectionMode(selectionMode());
    FFrozen->setItemDelegate(itemDelegate());
    FFrozen->horizontalHeader()->setSectionsClickable(isSortingEnabled());
    FFrozen->horizontalHeader()->setSortIndicatorShown(horizontalHeader()->isSortIndicatorShown());
    FFrozen->horizontalHeader()->setSortIndicator(horizontalHeader()->sortIndicatorSection(),
                                                  horizontalHeader()->sortIndicatorOrder());
    int width = 0;
    for (int c = 0; c < m->columnCount(); ++c) {
        // Only the first FFrozenCount columns that are visible on the grid show in the overlay;
        // they use the grid's widths and delegates, and their total width sizes the overlay.
        const bool fixed = c < FFrozenCount && !isColumnHidden(c);
        FFrozen->setColumnHidden(c, !fixed);
        FFrozen->setItemDelegateForColumn(c, itemDelegateForColumn(c));
        if (fixed) {
            FFrozen->setColumnWidth(c, columnWidth(c));
            width += columnWidth(c);
        }
    }
    FFrozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // The overlay starts after the frame and the row indicator, if shown, and covers the header
    // and the viewport's height. It is hidden when no fixed column is visible.
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    FFrozen->setGeometry(left, frameWidth(), width, horizontalHeader()->height() + viewport()->height());
    FFrozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    FFrozen->setVisible(width > 0);
}

void TGridView::keyPressEvent(QKeyEvent *e)
{
    // While an editor is open, Enter goes to the base class. Otherwise it either moves to the next
    // cell (FEnterMoves) or emits EnterPressed, and in both cases the key is consumed.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && state() != QAbstractItemView::EditingState) {
        if (FEnterMoves) {
            const QModelIndex next = moveCursor(QAbstractItemView::MoveNext, e->modifiers());
            if (next.isValid())
                setCurrentIndex(next);
            e->accept();
            return;
        }
        e->accept();
        emit EnterPressed();
        return;
    }
    QTableView::keyPressEvent(e);
}

void TGridView::paintEvent(QPaintEvent *e)
{
    QTableView::paintEvent(e);
    if (CellOverlay)
        PaintOverlay();
    // With columns but no displayed rows, the empty-grid text is drawn near the top of the
    // viewport.
    if (FModel && FProxy->rowCount() == 0 && FModel->ColumnCount() > 0) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   GridResources::EmptyViewText());
    }
}

void TGridView::PaintOverlay()
{
    QAbstractItemModel *m = QTableView::model();
    if (!m || m->rowCount() == 0 || m->columnCount() == 0)
        return;
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    // rowAt and columnAt give -1 beyond the last row or column, so the range then runs to the
    // model's last row or column.
    int first = rowAt(area.top()), last = rowAt(area.bottom());
    int from = columnAt(area.left()), to = columnAt(area.right());
    if (first < 0)
        first = 0;
    if (last < 0)
        last = m->rowCount() - 1;
    if (from < 0)
        from = 0;
    if (to < 0)
        to = m->columnCount() - 1;
    const int lines = HasLines() ? FLayout.Lines() : 1;
    // A tall cell is drawn once, from its top line, whichever of its lines shows.
    first -= first % lines;
    for (int r = first; r <= last; ++r) {
        for (int s = from; s <= to; ++s) {
            if (isColumnHidden(s))
                continue;
            const QModelIndex idx = m->index(r, s);
            const int col = ColumnOfIndex(idx);
            const int line = r % lines;
            if (HasLines() && col >= 0 && FLayout.LineOf(col) != line)
                continue;
            const QRect rect = visualRect(idx);
            if (rect.isValid())
                CellOverlay(&p, rect, RecordOfIndex(idx), col, line, s);
        }
    }
}

void TGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    const int lines = HasLines() ? FLayout.Lines() : 1;
    // A move between lines of the same record sends nothing: with 2 lines, rows 4 and 5 both
    // belong to record 2. Gaining or losing a current cell always sends the signal.
    if (current.row() / lines != previous.row() / lines || current.isValid() != previous.isValid())
        emit FocusedRecordChanged(RecordOfIndex(current));
}
