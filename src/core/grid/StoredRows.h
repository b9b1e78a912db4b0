#pragma once
// The stored rows of one table that a window shows in a form of its own, not one
// grid row a stored row: a grid turned on its side (a stored row a column), the
// cells of several stored rows in one grid row, a text box. One record a stored
// row, keyed by the table's key whether a row was stored or not, holds its values
// as read. At a save the window hands each row as it shows it now (Take): a row
// whose values differ from those read is marked changed, its values as read kept;
// only those rows are written, each through the grid kit's save (SaveGridRows,
// inside the caller's transaction), so that a row another console changed or
// deleted since it was read is named in the save's one question and not written
// over, and a row stored by another console where none was read is checked
// column by column before it is written.
//
// After a No the rows left out come back into the model over its reload
// (RestoreLeftOut of the kit); Changed() gives them to the window to show again.
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "core/grid/GridModel.h"

class TStoredRows
{
public:
    // `table` and its key columns (in key order) and value columns. `named`: the
    // key columns (their captions, and items when values are shown as texts) that
    // name a row in the question; the model's primary keys.
    TStoredRows(const QString &table, const QStringList &keys, const QStringList &values, const TGridColumns &named);

    TGridModel *Model() { return &FModel; }
    const TGridModel *Model() const { return &FModel; }
    const QString &Table() const { return FTable; }

    // Empties the model (a reload follows).
    void Clear();
    // A row as read: its key parts and its values by column; `stored` false for a
    // place the window shows with no stored row (its values empty).
    void AddRead(const QVariantList &key, const QVariantMap &values, bool stored);
    // The row of `key` as the window shows it now: marked changed when its values
    // differ from those read (a row not stored: when the window shows it at all),
    // unchanged when they are equal again. `remove`: the window shows the row no
    // more, so a stored row is deleted. False when no row has the key.
    bool Take(const QVariantList &key, const QVariantMap &values, bool remove = false);
    // The rows marked changed: key parts, values now, whether to be deleted.
    struct TChange
    {
        QVariantList Key;
        QVariantMap Values;
        bool Remove = false;
    };
    QList<TChange> Changed() const;
    bool HasChanges() const { return FModel.HasChanges(); }

    // Writes the changed rows on `db` inside the caller's transaction (SaveGridRows:
    // the caller's TStaleRowsScope takes its questions): a stored row by an UPDATE of
    // its value columns or a DELETE by its key as read, a row not stored when read
    // by an INSERT (an UPDATE when another console stored it and the operator lets
    // this console's row overwrite it). `before`, when given, runs first for each
    // row (a check of a row it depends on). Throws on a failure; returns the rows
    // written. `leftOut`, when given, gets the number of changed rows not written
    // (the operator kept them unsaved).
    int Write(QSqlDatabase db, const std::function<void(const TGridRow &)> &before = {}, int *leftOut = nullptr) const;

private:
    QString KeyWhere() const;
    QVariantMap KeyParams(const TGridRow &row) const;
    int Record(const QVariantList &key) const;

    QString FTable;
    QStringList FKeys, FValues;
    TGridModel FModel;
    int FStoredCol = -1;
};
