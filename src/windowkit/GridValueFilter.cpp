/*
 * Offers and applies a per-column value filter on a grid through its header's context menu.
 * ShowMenu builds its entries from Entries, which counts the values of the rows the other columns'
 * filter keeps. A chosen entry goes to Apply, which stores it in FFilter and installs Keeps as the
 * proxy's row filter. Changed is then emitted, and StatusText reads the same FFilter and the
 * grid's shown count.
 */
#include "windowkit/GridValueFilter.h"
#include "windowkit/HistoryFilterList.h"
#include "windowkit/HistoryQuery.h"

#include <QAction>
#include <QDateTime>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <algorithm>

#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/texts/siLang.h"

namespace {
// The frame's texts of its filter lists.
QString FilterText(const char *key)
{
    return siText(QStringLiteral("THistoryPanel"), QString::fromLatin1(key));
}
} // namespace

// The grid is the parent, so the filter lives and dies with it.
TGridValueFilter::TGridValueFilter(TGridView *grid) : QObject(grid), FGrid(grid)
{
    // Its export writes what the grid shows, the filter's rows alone.
    grid->setProperty("ExportShownOnly", true);
    QHeaderView *header = grid->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click off any section gives -1 from logicalIndexAt, which ShowMenu ignores.
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint &pos) {
        ShowMenu(header->logicalIndexAt(pos), header->mapToGlobal(pos));
    });
}

QList<THistoryFilterEntry> TGridValueFilter::Entries(int column, bool *more) const
{
    if (more)
        *more = false;
    const TGridModel *m = FGrid->GridModel();
    if (!m || column < 0 || column >= m->columnCount())
        return {};
    // Under the other columns' filter; the column's own is left out.
    const bool other = FFilter.Active() && FFilter.Column != column;
    // The time column lists hour ranges between the earliest and latest valid times; rows without
    // a valid time are skipped, and none at all gives an empty list.
    if (column == FTimeColumn) {
        QDateTime first, last;
        for (int r = 0; r < m->RecordCount(); ++r) {
            if (other && !Keeps(r))
                continue;
            const QDateTime t = m->Value(r, column).toDateTime();
            if (!t.isValid())
                continue;
            if (!first.isValid() || t < first)
                first = t;
            if (!last.isValid() || t > last)
                last = t;
        }
        if (!first.isValid())
            return {};
        return HistoryTimeRanges(first, last, column, QString(), ListLimit);
    }
    struct TCount
    {
        QVariant Value;
        int Count = 0;
    };
    QHash<QString, TCount> counts;
    for (int r = 0; r < m->RecordCount(); ++r) {
        if (other && !Keeps(r))
            continue;
        const QVariant v = m->Value(r, column);
        // The prefixes keep a null apart from a value with the same text: a null and an empty
        // string would otherwise both key on "".
        TCount &c = counts[v.isNull() ? QStringLiteral("N") : QStringLiteral("V") + v.toString()];
        // Rows of equal text share one entry; the value kept is the last row's.
        c.Value = v;
        ++c.Count;
    }
    QList<TCount> ordered = counts.values();
    // The most frequent first, as the frame's lists.
    std::sort(ordered.begin(), ordered.end(), [](const TCount &a, const TCount &b) {
        // Ties in count go by text, ascending, so equal counts keep a fixed order.
        return a.Count != b.Count ? a.Count > b.Count : a.Value.toString() < b.Value.toString();
    });
    QList<QVariant> values;
    for (const TCount &c : std::as_const(ordered))
        values << c.Value;
    return HistoryFilterEntries(values, column, QString(), ListLimit, FilterText("strFilterEmpty"), more);
}

bool TGridValueFilter::Keeps(int record) const
{
    // Only reached with an active filter, whose column names the one to test.
    const QVariant v = FGrid->GridModel()->Value(record, FFilter.Column);
    switch (FFilter.Kind) {
    case THistoryFilter::fkNull:
        return v.isNull();
    case THistoryFilter::fkValue:
        return !v.isNull() && v.toString() == FFilter.Value.toString();
    case THistoryFilter::fkRange: {
        const QDateTime t = v.toDateTime();
        // The range is half-open: a time equal to To falls in the next range.
        return t.isValid() && t >= FFilter.Value.toDateTime() && t < FFilter.To.toDateTime();
    }
    case THistoryFilter::fkNone:
        break;
    }
    return true;
}

void TGridValueFilter::Apply(const THistoryFilter &filter)
{
    FFilter = filter;
    // The proxy calls Keeps per record, so the filter follows the model's current values.
    if (FFilter.Active())
        FGrid->Proxy()->SetRowFilter([this](int record) { return Keeps(record); });
    else
        FGrid->Proxy()->SetRowFilter({});
    emit Changed();
}

QString TGridValueFilter::StatusText() const
{
    if (!FFilter.Active())
        return {};
    // DisplayCount is taken after the row filter, so it counts the rows kept.
    return FilterText("strFilterStatus")
        .arg(FGrid->ColumnCaption(FFilter.Column), FFilter.Text, QString::number(FGrid->DisplayCount()));
}

void TGridValueFilter::ShowMenu(int column, const QPoint &globalPos)
{
    if (column < 0)
        return;
    QMenu menu(FGrid);
    menu.addAction(FilterText("strFilterAll"), this, [this] { Apply(THistoryFilter()); });
    bool more = false;
    for (const THistoryFilterEntry &e : Entries(column, &more)) {
        const THistoryFilter f = e.Filter;
        QAction *a = menu.addAction(e.Text, this, [this, f] { Apply(f); });
        a->setCheckable(true);
        // An entry shows checked when it matches the active filter's column, kind and start value;
        // To is not compared.
        a->setChecked(FFilter.Active() && FFilter.Column == f.Column && FFilter.Kind == f.Kind
                      && FFilter.Value == f.Value);
    }
    if (more)
        menu.addAction(FilterText("strFilterMore"))->setEnabled(false);
    menu.exec(globalPos);
}
