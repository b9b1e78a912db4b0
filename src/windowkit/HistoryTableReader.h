#pragma once
// THistoryTableReader: a history list read as its export writes it, the head first,
// then the records block by block, each made into the cells of its sheet rows.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include "core/workbook/GridExport.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryQuery.h"

// Opened, the head (captions, bands, widths and formats) is ready; the records'
// values follow block by block, and each record becomes the cells of its sheet rows.
class THistoryTableReader
{
public:
    THistoryTableReader(QSqlDatabase db, TDBType type, const THistoryList &list, const QList<THistoryColumn> &columns,
                        int blockRows);
    bool Open(QSqlError *error);
    const TXlsxTable &Head() const { return head; }
    // Whether a record stands over two lines (with cells merged over both).
    bool OverLines() const { return lines; }
    // The values of the next records, by column, into the empty *records: a block of
    // a list by seek, read from where the last one ended, or the next rows of the
    // whole statement. Empty at the end; false with the error when a statement fails
    // on the way (never a shorter result).
    bool NextRecords(QVector<QVector<QVariant>> *records, QSqlError *error);
    // Appends a record's sheet rows to `table` (its merges counted from its first row).
    void AddRecord(const QVector<QVariant> &record, TXlsxTable *table) const;

private:
    void Cell(const QVector<QVariant> &record, int c, QStringList *row, QVariantList *values) const;

    QSqlDatabase db;
    TDBType type;
    THistoryList list;
    QList<THistoryColumn> columns;
    int blockRows;
    TXlsxTable head;
    bool lines = false;
    QList<int> places;     // the sheet's columns
    QHash<int, int> under; // top column -> the column below it
    QList<const TRepositoryItem *> items; // each column's shared item, found once
    // A list by seek: where its reading stands, and the first block, read at once.
    bool byBlocks = false;
    THistoryListModel::TCursor cursor;
    QVector<QVector<QVariant>> first;
    // A list read by its whole statement.
    QSqlQuery q;
    QList<int> fieldOf;
};
