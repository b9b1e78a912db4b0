/*
 * Keeps one model record per key place of a table, whether or not a stored row was read there.
 * Each record holds the key columns, the value columns and a hidden marker column that is set only
 * for rows read as stored. AddRead fills the model, and Take then compares what the window shows
 * with the values read to set each record's state. Write hands the changed records to SaveGridRows
 * and chooses an INSERT, UPDATE or DELETE for each row. Rows with no stored row when read are
 * checked against the table first.
 */
#include "core/grid/StoredRows.h"

#include <QSqlQuery>

#include "core/grid/GridSave.h"

namespace {

const QString kStoredName = QStringLiteral("ROW_STORED_AS_READ");

bool Empty(const QVariant &v)
{
    // A blank or spaces-only string counts as empty, just like an invalid or null value.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Values equal as the window shows them: both empty (a number shows an empty value
// as 0), or the same text (bytes) exactly.
bool Same(const QVariant &a, const QVariant &b)
{
    // True only for text that parses as a whole integer equal to zero: "0" and " 00 " pass, but
    // "0.0" and "" do not.
    const auto zero = [](const QVariant &v) {
        bool number = false;
        return v.toString().trimmed().toLongLong(&number) == 0 && number;
    };
    // An empty value matches only another empty value or a zero, so an invalid value against "0"
    // is the same, while "" against "5" differs.
    if (Empty(a) || Empty(b))
        return (Empty(a) || zero(a)) && (Empty(b) || zero(b));
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    // Values are compared as text, so 12 read as a number equals "12".
    return a.toString() == b.toString();
}

} // namespace

TStoredRows::TStoredRows(const QString &table, const QStringList &keys, const QStringList &values,
                         const TGridColumns &named)
    : FTable(table), FKeys(keys), FValues(values)
{
    TGridColumns columns;
    QStringList names;
    for (const QString &k : keys) {
        // A key column is hidden unless `named` has a column of that name; those key names become
        // the model's primary keys.
        TGridColumn c = TGridColumn(k).Hidden();
        for (const TGridColumn &n : named)
            if (n.Name == k) {
                c = n;
                names << k;
            }
        columns << c;
    }
    for (const QString &v : values)
        columns << TGridColumn(v).Hidden();
    // The marker column comes last; AddRead relies on this order of key columns, value columns,
    // then marker.
    columns << TGridColumn(kStoredName).Hidden();
    FModel.SetColumns(columns);
    FModel.SetPrimaryKeys(names);
    FStoredCol = FModel.ColumnIndex(kStoredName);
    // (the windows hand their rows as read back from what they show: 0 for an empty number)
    FModel.SetZeroReadForNull(true);
}

void TStoredRows::Clear()
{
    FModel.Clear();
}

void TStoredRows::AddRead(const QVariantList &key, const QVariantMap &values, bool stored)
{
    QVariantList row;
    for (int i = 0; i < FKeys.size(); ++i)
        row << key.value(i);
    for (const QString &v : FValues)
        row << (stored ? values.value(v) : QVariant());
    row << (stored ? QVariant(1) : QVariant());
    FModel.AddLoaded(row, TRowKey(key));
}

int TStoredRows::Record(const QVariantList &key) const
{
    // Keys match by part text, so a key typed as text finds a row loaded with numbers.
    return FModel.FindKeyValue(TRowKey(key));
}

bool TStoredRows::Take(const QVariantList &key, const QVariantMap &values, bool remove)
{
    const int rec = Record(key);
    if (rec < 0)
        return false;
    const QVariantList loaded = FModel.LoadedValues(rec);
    // The values as read are preferred; the current cells are used only when the model keeps no
    // loaded values for the record.
    const auto read = [&](int col) { return loaded.isEmpty() ? FModel.Value(rec, col) : loaded.value(col); };
    const bool stored = !Empty(read(FStoredCol));
    if (remove) {
        // A place never stored has nothing to delete, so it simply becomes unchanged again.
        if (!stored) {
            FModel.SetState(rec, RowState::Unchanged);
            return true;
        }
        // The read values go back into the cells before the delete, so the rows in Changed() carry
        // their values as read.
        for (const QString &v : FValues) // (a row deleted keeps its values as read)
            FModel.SetValue(rec, FModel.ColumnIndex(v), read(FModel.ColumnIndex(v)));
        FModel.MarkDeleted(rec);
        return true;
    }
    // A place not stored counts as changed whenever it is taken, even with empty values.
    bool differs = !stored;
    for (const QString &v : FValues) {
        const int col = FModel.ColumnIndex(v);
        differs = differs || !Same(values.value(v), read(col));
        FModel.SetValue(rec, col, values.value(v));
    }
    // Setting Unchanged when all values match again lets an edit that was undone drop out of the
    // save.
    FModel.SetState(rec, differs ? RowState::Modified : RowState::Unchanged);
    return true;
}

QList<TStoredRows::TChange> TStoredRows::Changed() const
{
    QList<TChange> changes;
    for (int rec = 0; rec < FModel.RecordCount(); ++rec) {
        const QString state = FModel.State(rec);
        if (!RowState::IsChanged(state))
            continue;
        TChange c;
        c.Key = FModel.KeyValue(rec).Parts();
        for (const QString &v : FValues)
            c.Values.insert(v, FModel.Value(rec, v));
        c.Remove = state == RowState::Deleted;
        changes << c;
    }
    return changes;
}

QString TStoredRows::KeyWhere() const
{
    QStringList parts;
    for (const QString &k : FKeys)
        parts << QStringLiteral("%1 = :KEY_%1").arg(k);
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QVariantMap TStoredRows::KeyParams(const TGridRow &row) const
{
    QVariantMap params;
    for (int i = 0; i < FKeys.size(); ++i)
        params.insert(QStringLiteral("KEY_") + FKeys.at(i), row.KeyValue.Part(i));
    return params;
}

int TStoredRows::Write(QSqlDatabase db, const std::function<void(const TGridRow &)> &before, int *leftOut) const
{
    int changed = 0;
    // The changed rows are counted before the save, so the rows the save leaves out can be worked
    // out afterwards.
    for (int rec = 0; rec < FModel.RecordCount(); ++rec)
        changed += RowState::IsChanged(FModel.State(rec)) ? 1 : 0;
    const auto insert = [&](const TGridRow &row) {
        QStringList names, marks;
        QVariantMap params;
        for (int i = 0; i < FKeys.size(); ++i) {
            names << FKeys.at(i);
            marks << QLatin1Char(':') + FKeys.at(i);
            params.insert(FKeys.at(i), row.KeyValue.Part(i));
        }
        for (const QString &v : FValues) {
            names << v;
            marks << QLatin1Char(':') + v;
            params.insert(v, row[v]);
        }
        ExecSqlOrThrow(db,
                       QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(FTable, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       params);
    };
    const auto update = [&](const TGridRow &row) {
        QStringList sets;
        QVariantMap params = KeyParams(row);
        for (const QString &v : FValues) {
            sets << QStringLiteral("%1 = :%1").arg(v);
            params.insert(v, row[v]);
        }
        ExecSqlOrThrow(db, QStringLiteral("UPDATE %1 SET %2").arg(FTable, sets.join(QStringLiteral(", "))) + KeyWhere(),
                       params);
    };
    const TGridSaveResult saved = SaveGridRows(FModel, db, [&](const TGridRow &row) {
        if (before)
            before(row);
        if (row.IsInserted()) {
            insert(row); // stored again whole: the operator lets it overwrite another console's delete
            return;
        }
        if (row.IsDeleted()) {
            ExecSqlOrThrow(db, QStringLiteral("DELETE FROM ") + FTable + KeyWhere(), KeyParams(row));
            return;
        }
        // The marker in the loaded values shows a row was read as stored, so an UPDATE by its key
        // is enough.
        if (!Empty(row.Loaded.value(kStoredName))) {
            update(row);
            return;
        }
        // No row was read: one another console stored since is checked column by column.
        QStringList where;
        QVariantMap key;
        for (int i = 0; i < FKeys.size(); ++i) {
            where << QStringLiteral("%1 = :%1").arg(FKeys.at(i));
            key.insert(FKeys.at(i), row.KeyValue.Part(i));
        }
        for (const QString &v : FValues)
            CheckStoredValue(db, FTable, where.join(QStringLiteral(" AND ")), key, v, v, row[v]);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(FTable, where.join(QStringLiteral(" AND "))));
        for (auto it = key.cbegin(); it != key.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        ExecOrThrow(q);
        // The count decides whether another row now holds the key: if so, this row updates it; if
        // not, it is inserted.
        if (q.next() && q.value(0).toInt() > 0)
            update(row);
        else
            insert(row);
    });
    if (!saved.Ok)
        ThrowSaveFailure(saved.Error, saved.DbError);
    if (leftOut)
        *leftOut = qMax(0, changed - saved.Count);
    return saved.Count;
}
