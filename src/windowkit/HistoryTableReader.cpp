#include "windowkit/HistoryTableReader.h"

#include <QSet>
#include <QSqlRecord>

#include "core/workbook/GridExport.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryQuery.h"

THistoryTableReader::THistoryTableReader(QSqlDatabase db, TDBType type, const THistoryList &list,
                                         const QList<THistoryColumn> &columns, int blockRows)
    : db(db), type(type), list(list), columns(columns), blockRows(blockRows), q(db)
{
    cursor.AtEnd = false;
}

bool THistoryTableReader::Open(QSqlError *error)
{
    byBlocks = !list.SeekColumn.isEmpty();
    if (!byBlocks) {
        if (!HistoryExec(q, list.Logical, list.Params, error))
            return false;
        const QSqlRecord rec = q.record();
        for (int c = 0; c < columns.size(); ++c)
            fieldOf << rec.indexOf(columns.at(c).Name);
    } else if (!NextRecords(&first, error)) { // a list whose statement fails fails here
        return false;
    }
    QList<int> visible;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).Visible)
            visible << c;
    // A record over two lines: the columns drawn under another stand on the second
    // line of their top column's sheet column; the others stand over both lines.
    QSet<int> below;
    for (int c : visible) {
        if (columns.at(c).Below.isEmpty())
            continue;
        for (int b : visible)
            if (b != c && columns.at(b).Name == columns.at(c).Below) {
                under.insert(c, b);
                below.insert(b);
            }
    }
    lines = !under.isEmpty();
    for (int c : visible)
        if (!below.contains(c))
            places << c;
    bool banded = false;
    for (int c : places)
        banded = banded || !columns.at(c).Band.isEmpty();
    for (int c : places) {
        // Two lines show their bands alone (as the grid's header does).
        if (!lines)
            head.Header << columns.at(c).Caption;
        head.Widths << columns.at(c).Width;
        head.Formats << (columns.at(c).DateFormat.isEmpty() ? columns.at(c).NumberFormat : columns.at(c).DateFormat);
        if (lines) { // a column outside the bands is captioned by itself
            const QString &band = columns.at(c).Band;
            if (!band.isEmpty() && !head.Bands.isEmpty() && head.Bands.last().first == band)
                ++head.Bands.last().second;
            else
                head.Bands.append({band.isEmpty() ? columns.at(c).Caption : band, 1});
        } else if (banded) {
            if (!head.Bands.isEmpty() && head.Bands.last().first == columns.at(c).Band)
                ++head.Bands.last().second;
            else
                head.Bands.append({columns.at(c).Band, 1});
        }
    }
    for (int c = 0; c < columns.size(); ++c)
        items << HistoryColumnItem(columns.at(c));
    return true;
}

bool THistoryTableReader::NextRecords(QVector<QVector<QVariant>> *records, QSqlError *error)
{
    if (byBlocks) {
        if (!first.isEmpty()) {
            *records = std::move(first);
            first.clear();
            return true;
        }
        if (cursor.AtEnd)
            return true;
        THistoryListModel::TCursor next;
        if (!THistoryListModel::ReadBlockOn(db, type, list, columns, cursor, 0, records, &next, error, blockRows))
            return false;
        cursor = next;
        return true;
    }
    while (records->size() < blockRows && q.next()) {
        QVector<QVariant> record(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            if (fieldOf.at(c) >= 0)
                record[c] = q.value(fieldOf.at(c));
        *records << record;
    }
    // The end of the rows, or a read that failed on the way.
    if (records->size() < blockRows && q.lastError().isValid()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    return true;
}

// A cell's text and the value written for it: a code shown through a shared item
// or as a text of the column's list is written as that text; numbers and dates as
// themselves.
void THistoryTableReader::Cell(const QVector<QVariant> &record, int c, QStringList *row, QVariantList *values) const
{
    const THistoryColumn &column = columns.at(c);
    const QVariant &v = record.at(c);
    *row << HistoryCellText(column, items.at(c), v);
    *values << (column.Editor.isEmpty() && HistoryCodeText(column, v).isEmpty() ? v : QVariant());
}

void THistoryTableReader::AddRecord(const QVector<QVariant> &record, TXlsxTable *table) const
{
    QStringList row, second;
    QVariantList values, secondValues;
    row.reserve(places.size());
    values.reserve(places.size());
    const int top = int(table->Rows.size());
    for (int i = 0; i < places.size(); ++i) {
        Cell(record, places.at(i), &row, &values);
        if (!lines)
            continue;
        if (const auto b = under.constFind(places.at(i)); b != under.cend()) {
            Cell(record, b.value(), &second, &secondValues);
        } else {
            second << QString();
            secondValues << QVariant();
            table->Merges << QRect(i, top, 1, 2);
        }
    }
    table->Rows << row;
    table->Values << values;
    if (lines) {
        table->Rows << second;
        table->Values << secondValues;
    }
}
