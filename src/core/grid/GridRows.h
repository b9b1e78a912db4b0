#pragma once
// Room a grid needs to show a number of rows of its default height under its header.
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <QFontMetrics>
#include <functional>
#include <QStyle>

// With sideways, room for a horizontal scroll bar too (a grid whose captions may be wider
// than its view).
inline int GridHeightForRows(const QTableView *v, int rows, bool sideways = false)
{
    // The header grows once its captions are set: room for a line of text with margins.
    const QHeaderView *h = v->horizontalHeader();
    const int header = h->isHidden() ? 0 : qMax(h->sizeHint().height(), h->fontMetrics().height() + 12);
    const int bar = sideways ? v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v) : 0;
    return header + rows * v->verticalHeader()->defaultSectionSize() + 2 * v->frameWidth() + 6 + bar;
}

// Widens every shown column whose caption (each of its lines) is wider than the column,
// so that headers read whole; a grid wider than its view then scrolls. Columns that
// share the view's width are kept no narrower than the widest of their captions.
inline void WidenColumnsToCaptions(QTableView *v, const std::function<bool(int)> &skip = {})
{
    QHeaderView *h = v->horizontalHeader();
    const QAbstractItemModel *m = h->model();
    if (!m || h->isHidden())
        return;
    const QFontMetrics fm(h->font());
    const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 2;
    for (int s = 0; s < m->columnCount(); ++s) {
        if (h->isSectionHidden(s) || h->sectionSize(s) <= 0 || (skip && skip(s)))
            continue;
        int text = 0;
        for (const QString &line : m->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString().split(QLatin1Char('\n')))
            text = qMax(text, fm.horizontalAdvance(line));
        if (text <= 0)
            continue;
        if (h->sectionResizeMode(s) == QHeaderView::Stretch)
            h->setMinimumSectionSize(qMax(h->minimumSectionSize(), text + margin));
        else if (text + margin > h->sectionSize(s))
            h->resizeSection(s, text + margin);
    }
}

// Widens the columns and heightens the rows of a grid (a table widget or a grid kit
// view) until every cell's text (each of its lines, in the font it is drawn with)
// reads whole, as the view draws it with the style's text margins. A cell over several
// columns or rows asks each of them for an equal share of what it needs; columns that
// share the view's width keep a least width instead.
// Sizes only grow, so a live grid does not jump back and forth between refreshes.
// `first` and `last` bound the rows looked at (a live list fits each row it adds).
inline void FitCellsToTexts(QTableView *t, int first = 0, int last = -1)
{
    const QAbstractItemModel *m = t->model();
    if (!m)
        return;
    QHeaderView *h = t->horizontalHeader();
    QHeaderView *v = t->verticalHeader();
    const int margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1) + 2;
    const QFontMetrics viewFm(t->font());
    const int rowCount = m->rowCount(), columnCount = m->columnCount();
    const int end = last < 0 ? rowCount - 1 : qMin(last, rowCount - 1);
    for (int r = qMax(0, first); r <= end; ++r) {
        if (t->isRowHidden(r))
            continue;
        for (int c = 0; c < columnCount; ++c) {
            const QModelIndex index = m->index(r, c);
            const QVariant value = index.data(Qt::DisplayRole);
            const QString text = value.toString();
            if (t->isColumnHidden(c) || text.isEmpty())
                continue;
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics itemFm(font.isValid() ? qvariant_cast<QFont>(font) : t->font());
            int width = 0;
            // A value list's delegate draws its caption, not the stored number: the
            // delegate's own size of the cell counts as well. The style's size holds
            // the text margins but not the rounding of the caption's fractional width,
            // which the room of a text below allows for (its last 2 pixels).
            const int drawn = value.typeId() != QMetaType::QString ? t->sizeHintForIndex(index).width() + 2 : 0;
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (const QString &line : lines)
                width = qMax(width, qMax(itemFm.horizontalAdvance(line), viewFm.horizontalAdvance(line)));
            const int columns = qMax(1, t->columnSpan(r, c));
            const int each = (qMax(width + margin, drawn) + columns - 1) / columns;
            for (int k = c; k < qMin(c + columns, columnCount); ++k) {
                if (h->sectionResizeMode(k) == QHeaderView::Stretch)
                    h->setMinimumSectionSize(qMax(h->minimumSectionSize(), each));
                else if (each > t->columnWidth(k))
                    t->setColumnWidth(k, each);
            }
            const int rows = qMax(1, t->rowSpan(r, c));
            // The lines' height as they are laid out: a Hangul line in a Latin font
            // takes the taller line of the font its glyphs fall back to. One line is
            // drawn centred, whole in its line's height; of several, the style elides
            // the last that has not its whole height inside the grid lines.
            const QRect all(0, 0, 1 << 20, 1 << 20);
            int laid = qMax(itemFm.boundingRect(all, Qt::AlignLeft | Qt::AlignTop, text).height(),
                            viewFm.boundingRect(all, Qt::AlignLeft | Qt::AlignTop, text).height());
            if (lines.size() > 1)
                laid += 2;
            const int height = qMax(qMax(itemFm.height(), viewFm.height()) * int(lines.size()) + 2, laid);
            const int eachH = (height + rows - 1) / rows;
            for (int k = r; k < qMin(r + rows, rowCount); ++k)
                if (eachH > t->rowHeight(k) && v->sectionResizeMode(k) != QHeaderView::Stretch)
                    t->setRowHeight(k, eachH);
        }
    }
}
