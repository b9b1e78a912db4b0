/*
 * Builds SQL text whose form differs between MariaDB and Oracle or Tibero. Most functions test for
 * dtMariaDB and give every other type the Oracle and Tibero form, while SnapshotBeginSql tests for
 * Oracle and Tibero and gives every other type the MariaDB form. Table and column names go into
 * the text as given. Values stay named or positional placeholders for the caller to bind.
 */
#include "core/db/SqlDialect.h"

namespace {

// ["ID", "NAME"] gives ":ID, :NAME".
QString Params(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << QLatin1Char(':') + c;
    return out.join(QStringLiteral(", "));
}

QString Assignments(const QStringList &columns, const QString &prefix = QString())
{
    QStringList out;
    // With prefix "T.", a column NAME gives "T.NAME = :NAME".
    for (const QString &c : columns)
        out << QStringLiteral("%1%2 = :%2").arg(prefix, c);
    return out.join(QStringLiteral(", "));
}

} // namespace

QString UpsertSql(TDBType type, const QString &table, const QStringList &keys,
                  const QStringList &values, const QString &alias)
{
    return UpsertSqlInsertOnly(type, table, keys, values, {}, alias);
}

QString UpsertSqlInsertOnly(TDBType type, const QString &table, const QStringList &keys,
                            const QStringList &values, const QStringList &insertOnly, const QString &alias)
{
    // One order for the column list and the placeholders of both forms; insertOnly columns appear
    // in no update part, so an existing row keeps them.
    const QStringList all = keys + insertOnly + values;
    if (type == dtMariaDB) {
        // When values is empty, keys.first() is read, so keys must hold at least one column.
        QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, all.join(QStringLiteral(", ")), Params(all));
        // A row of keys only still needs an update part to be a no-op on a duplicate.
        sql += QStringLiteral(" ON DUPLICATE KEY UPDATE ")
               + (values.isEmpty() ? QStringLiteral("%1 = %1").arg(keys.first()) : Assignments(values));
        return sql;
    }
    // Each key is bound under one name in both ON and INSERT: keys {ID}, values {NAME}, alias T
    // give MERGE INTO X T USING DUAL ON (T.ID = :ID) WHEN MATCHED THEN UPDATE SET NAME = :NAME
    // WHEN NOT MATCHED THEN INSERT (ID, NAME) VALUES (:ID, :NAME).
    QStringList on;
    for (const QString &k : keys)
        on << QStringLiteral("%1.%2 = :%2").arg(alias, k);
    QString sql = QStringLiteral("MERGE INTO %1 %2 USING DUAL ON (%3)")
                      .arg(table, alias, on.join(QStringLiteral(" AND ")));
    // Without values there is no WHEN MATCHED part, so a matched row is left as it is.
    if (!values.isEmpty())
        sql += QStringLiteral(" WHEN MATCHED THEN UPDATE SET ") + Assignments(values);
    sql += QStringLiteral(" WHEN NOT MATCHED THEN INSERT (%1) VALUES (%2)")
               .arg(all.join(QStringLiteral(", ")), Params(all));
    return sql;
}

QString RowGeneratorFromSql(TDBType type, int count, const QString &column, const QString &alias)
{
    // The counter @i starts at 0 in the joined subquery and rises once per row of
    // information_schema.TABLES, so no more numbers come than that view has rows.
    if (type == dtMariaDB)
        return QStringLiteral(" FROM (SELECT @i:=@i+1 AS %1 FROM information_schema.TABLES,(SELECT @i:=0) AS dummy LIMIT %2) %3 ")
            .arg(column)
            .arg(count)
            .arg(alias);
    // LEVEL runs 1, 2, ... while it is at most count.
    return QStringLiteral(" FROM (SELECT LEVEL AS %1 FROM DUAL CONNECT BY LEVEL <= %2) %3 ").arg(column).arg(count).arg(alias);
}

QString MultiRowInsertSql(TDBType type, const QString &table, const QStringList &columns, int rows,
                          const QStringList &values)
{
    const QString names = columns.join(QLatin1Char(','));
    QStringList marks;
    // values.value(c) is empty past the end of the list, so such columns get "?".
    for (qsizetype c = 0; c < columns.size(); ++c)
        marks << (values.value(c).isEmpty() ? QStringLiteral("?") : values.at(c));
    const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    // Zero or negative rows still give one row of placeholders.
    rows = qMax(1, rows);
    // Two rows of A,B give " INSERT INTO X (A,B) VALUES (?,?),(?,?) "; the INSERT ALL form repeats
    // " INTO X (A,B) VALUES (?,?)" once per row.
    if (type == dtMariaDB)
        return QStringLiteral(" INSERT INTO %1 (%2) VALUES %3 ").arg(table, names, QStringList(rows, one).join(QLatin1Char(',')));
    const QString into = QStringLiteral(" INTO %1 (%2) VALUES %3").arg(table, names, one);
    return QStringLiteral(" INSERT ALL") + QStringList(rows, into).join(QString()) + QStringLiteral(" SELECT 1 FROM DUAL ");
}

int MultiRowChunk(TDBType type, int columns)
{
    if (type != dtMariaDB) return kMultiRowChunk;
    constexpr int kMaxRows = 5000, kMaxValues = 60000;
    // 60,000 values shared among the columns, kept within 1..5,000 rows: 20 columns give 3,000, 10
    // columns give 5,000, and 0 columns count as 1.
    return qBound(1, kMaxValues / qMax(1, columns), kMaxRows);
}

QString IntegerCastSql(TDBType type, const QString &expression)
{
    return type == dtMariaDB ? QStringLiteral("CAST(%1 AS SIGNED)").arg(expression)
                             : QStringLiteral("CAST(%1 AS INTEGER)").arg(expression);
}

QString SecondsSinceEpochSql(TDBType type, const QString &expression)
{
    // The Oracle form casts to DATE, which drops fractional seconds, then rounds the difference in
    // days times 86400 to whole seconds.
    return type == dtMariaDB
             ? QStringLiteral("TIMESTAMPDIFF(SECOND, '1970-01-01 00:00:00', %1)").arg(expression)
             : QStringLiteral("ROUND((CAST(%1 AS DATE) - DATE '1970-01-01') * 86400)").arg(expression);
}

QString NumberAsTextSql(TDBType type, const QString &expression)
{
    return type == dtMariaDB ? QStringLiteral("CAST(%1 AS CHAR)").arg(expression) : expression;
}

QString BlockSql(TDBType type, const QString &sql, int offset, int count)
{
    // Negative arguments count as 0; a count of 0 gives no rows in either form.
    if (offset < 0)
        offset = 0;
    if (count < 0)
        count = 0;
    if (type == dtMariaDB)
        return sql + QStringLiteral(" LIMIT %1 OFFSET %2 ").arg(count).arg(offset);
    // Offset 100 and count 50 keep ROWNUM 1..150 inside, then RN_ 101..150 outside: rows 101 to
    // 150 in the query's order.
    return QStringLiteral(" SELECT * FROM (SELECT B_.*, ROWNUM RN_ FROM (%1) B_ WHERE ROWNUM <= %2) WHERE RN_ > %3 ")
        .arg(sql)
        .arg(offset + count)
        .arg(offset);
}

QString LockRowsSql(TDBType type, const QString &from, const QString &where)
{
    Q_UNUSED(type); // Oracle, Tibero and MariaDB lock the rows read alike
    return QStringLiteral("SELECT * FROM %1 WHERE %2 FOR UPDATE").arg(from, where);
}

QStringList SnapshotBeginSql(TDBType type)
{
    switch (type) {
    case dtOracle:
    case dtTibero:
        // COMMIT comes first because SET TRANSACTION must be the first statement of a transaction.
        return {QStringLiteral("COMMIT"), QStringLiteral("SET TRANSACTION READ ONLY")};
    // Every type other than Oracle and Tibero gets the MariaDB statements.
    default:
        break;
    }
    return {QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"),
            QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY")};
}

QString SnapshotEndSql(TDBType type)
{
    Q_UNUSED(type); // a read-only transaction ends alike in every dialect
    return QStringLiteral("COMMIT");
}
