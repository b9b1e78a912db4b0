/*
 * Supplies the group editors' data layer: the fixed column lists of the master and merge tables,
 * conversions from cells to numbers, the group-number check run before a save, and one writer per
 * row. Each writer builds a named-parameter UPDATE, INSERT or DELETE from those lists and picks
 * the statement by the row's state; unchanged rows write nothing. All readers share one helper
 * that prepares, binds and collects a result into TRows with upper-case column names. GroupMerges
 * then finds its coded columns by name and swaps them for texts through a lookup the caller
 * supplies.
 */
#include "plans/GroupStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/grid/GridHelpers.h"
#include "core/db/SqlDialect.h"

namespace GroupStore {

// Built once on the first call. SaveMasterRow uses this one order for the SET list, the INSERT
// column list and its placeholders, so the three always line up.
const QStringList &MasterColumns()
{
    static const QStringList columns{
        "SA_NO", "SA_NAME", "SA_DEFAULTCNTLMODE", "SA_MINOPERATECYCLE", "SA_PHASEFACTOR",
        "SA_OFFSETADJSTFACTOR", "SA_TRCCNTL1", "SA_TRCCNTL2", "SA_AUTOONLINEREQ", "SA_MINCYCLELEVEL",
        "SA_MAXCYCLELEVEL", "SA_CYCLEMTD", "SA_CYCLERNG", "SA_CYCLETRANSMTD", "SA_CYCLETIMESETMTD",
        "SA_SAJOINMTD", "SA_SAJOINVARIABLE1", "SA_SAJOINVARIABLE2", "SA_SAJOINVARIABLE3",
        "SA_SAJOINVARIABLE4", "SA_SAJOINVARIABLE5", "SA_SAJOINVARIABLE6", "SA_REGFLAG"};
    return columns;
}

const QStringList &MergeColumns()
{
    static const QStringList columns{
        "SA_LINKINDEX", "SA_LINKSEG", "SA_LINKMAININT", "SA_LINKSUBINT", "SA_LINKOFFSETIN",
        "SA_LINKOFFSETAVG", "SA_LINKOFFSETOUT", "SA_LINKMGCOND", "SA_LINKMGCYCLE", "SA_LINKHOLDCYCLE",
        "SA_LINKCYCLEGAP", "SA_MGAXIS", "SA_TARGETAXIS"};
    return columns;
}

const QStringList &JoinColumns()
{
    static const QStringList columns{"SA_SAJOINVARIABLE1", "SA_SAJOINVARIABLE2", "SA_SAJOINVARIABLE3",
                                     "SA_SAJOINVARIABLE4", "SA_SAJOINVARIABLE5", "SA_SAJOINVARIABLE6"};
    return columns;
}

// The value is read as trimmed text, so " 12 " gives 12, while "", "abc" or "1.5" fail toInt and
// give 0.
int CellInt(const QVariant &value)
{
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Example: " 7 " sets 7 and returns true, and "" sets a null QVariant and returns true. "0" or
// "-3" return false without touching *value.
bool GroupNoFromText(const QString &text, QVariant *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = QVariant();
        return true;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 1)
        return false;
    *value = n;
    return true;
}

// Unchanged rows and rows marked deleted are skipped, so a deleted row with a bad number never
// blocks the save. The scan stops at the first bad row: 201 gives OverMax true, and 0 or an empty
// cell gives OverMax false.
TNumberCheck CheckGroupNumbers(const TGridModel &model, int column)
{
    TNumberCheck r;
    for (int rec = 0; rec < model.RecordCount(); ++rec) {
        if (!RowState::IsChanged(model.State(rec)) || model.State(rec) == RowState::Deleted)
            continue;
        const int n = CellInt(model.Value(rec, column));
        if (n < 1 || n > MaxGroupNo) {
            r.Record = rec;
            r.OverMax = n > MaxGroupNo;
            return r;
        }
    }
    return r;
}

// SA_REGFLAG sits here after SA_CYCLETIMESETMTD rather than last as in MasterColumns, so readers
// of this result must go by this order or by name.
QString MasterListSql()
{
    // The list's order: number, name, the parameters, the use flag, the join settings.
    return QStringLiteral(
        "SELECT SA_NO, SA_NAME, SA_DEFAULTCNTLMODE, SA_MINOPERATECYCLE, SA_PHASEFACTOR, SA_OFFSETADJSTFACTOR, "
        "SA_TRCCNTL1, SA_TRCCNTL2, SA_AUTOONLINEREQ, SA_MINCYCLELEVEL, SA_MAXCYCLELEVEL, SA_CYCLEMTD, "
        "SA_CYCLERNG, SA_CYCLETRANSMTD, SA_CYCLETIMESETMTD, SA_REGFLAG, SA_SAJOINMTD, SA_SAJOINVARIABLE1, "
        "SA_SAJOINVARIABLE2, SA_SAJOINVARIABLE3, SA_SAJOINVARIABLE4, SA_SAJOINVARIABLE5, SA_SAJOINVARIABLE6 "
        "FROM SCS_M_SAOPERATE ORDER BY SA_NO");
}

void SaveMasterRow(QSqlDatabase db, const TGridRow &row)
{
    QVariantMap p;
    // SA_NAME keeps its text. Every other column goes through CellInt, so an empty cell is written
    // as 0, not NULL.
    for (const QString &c : MasterColumns())
        p.insert(':' + c, c == QLatin1String("SA_NAME") ? row[c].toString() : QVariant(CellInt(row[c])));
    // This is the key as loaded, so an update can renumber a group: the WHERE finds the old SA_NO
    // while the SET writes the new one.
    p.insert(QStringLiteral(":KEY_VALUE"), CellInt(row.KeyValue.Part(0)));
    QStringList sets, names, params;
    for (const QString &c : MasterColumns()) {
        sets << c + QStringLiteral(" = :") + c;
        names << c;
        params << ':' + c;
    }
    switch (row.State) {
    case TRowState::Modified:
        ExecSqlOrThrow(db, "UPDATE SCS_M_SAOPERATE SET " + sets.join(", ") + " WHERE SA_NO = :KEY_VALUE", p);
        break;
    case TRowState::Inserted:
        // The INSERT names only the column placeholders, so the key parameter is dropped from the
        // bound set.
        p.remove(QStringLiteral(":KEY_VALUE"));
        ExecSqlOrThrow(db, "INSERT INTO SCS_M_SAOPERATE (" + names.join(", ") + ") VALUES (" + params.join(", ") + ")",
                       p);
        break;
    case TRowState::Deleted:
        // A delete binds only the key and ignores the edited cells.
        ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM SCS_M_SAOPERATE WHERE SA_NO = :KEY_VALUE "),
                       {{QStringLiteral(":KEY_VALUE"), CellInt(row.KeyValue.Part(0))}});
        break;
    case TRowState::Unchanged:
        break;
    }
}

void SaveMergeRow(QSqlDatabase db, int saNo, const TGridRow &row)
{
    QVariantMap p;
    QStringList sets, params;
    for (const QString &c : MergeColumns()) {
        p.insert(':' + c, CellInt(row[c]));
        sets << c + QStringLiteral(" = :") + c;
        params << ':' + c;
    }
    // The key parts are passed as loaded, without CellInt, and are bound only for the update and
    // the delete.
    const QVariantMap keys{{QStringLiteral(":KEY_SA_NO"), row.KeyValue.Part(0)},
                           {QStringLiteral(":KEY_SA_LINKINDEX"), row.KeyValue.Part(1)}};
    switch (row.State) {
    case TRowState::Modified:
        p.insert(keys);
        ExecSqlOrThrow(db, "UPDATE SCS_M_SAMERGE SET " + sets.join(", ") +
                               " WHERE SA_NO = :KEY_SA_NO AND SA_LINKINDEX = :KEY_SA_LINKINDEX", p);
        break;
    case TRowState::Inserted:
        // A new link takes its group number from saNo, not from the row, because MergeColumns
        // leaves SA_NO out.
        p.insert(QStringLiteral(":SA_NO"), saNo);
        ExecSqlOrThrow(db, "INSERT INTO SCS_M_SAMERGE (SA_NO, " + MergeColumns().join(", ") + ") VALUES (:SA_NO, " +
                               params.join(", ") + ")", p);
        break;
    case TRowState::Deleted:
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_SAMERGE WHERE SA_NO = :KEY_SA_NO "
                                          "AND SA_LINKINDEX = :KEY_SA_LINKINDEX"), keys);
        break;
    case TRowState::Unchanged:
        break;
    }
}

void SaveJoinVariables(QSqlDatabase db, int saNo, const TGridRow &row)
{
    // Inserted and unchanged rows return here, so only an edit or a delete touches the join
    // columns.
    if (row.State != TRowState::Modified && row.State != TRowState::Deleted)
        return;
    QVariantMap p{{QStringLiteral(":KEY_SA_NO"), saNo}};
    QStringList sets;
    for (const QString &c : JoinColumns()) {
        sets << c + QStringLiteral(" = :") + c;
        // A typed NULL: the driver binds an untyped one as an empty text.
        p.insert(':' + c, row.State == TRowState::Deleted ? QVariant(QMetaType::fromType<int>()) : QVariant(CellInt(row[c])));
    }
    // A delete clears the six columns through an UPDATE; the group's SCS_M_SAOPERATE row itself
    // stays.
    ExecSqlOrThrow(db, "UPDATE SCS_M_SAOPERATE SET " + sets.join(", ") + " WHERE SA_NO = :KEY_SA_NO", p);
}

QString MergeConditionKey(const QVariant &value)
{
    // A null or blank value has no key. For example, 2 gives "strMergeCond2" and 5 gives an empty
    // string.
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return QString();
    const int v = value.toInt();
    return v >= 0 && v <= 3 ? QStringLiteral("strMergeCond%1").arg(v) : QString();
}

QString AxisKey(const QVariant &value)
{
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return QString();
    const int v = value.toInt();
    // Only 0 and 1 are axes: 1 gives "strAxis1", while 2 gives an empty string.
    return v == 0 || v == 1 ? QStringLiteral("strAxis%1").arg(v) : QString();
}

namespace {

// The query is forward-only because rows are read once, in order. A failed prepare or exec returns
// Ok false with the error text and the QSqlError kept and no rows, so callers' loops over Rows do
// nothing.
TRows Read(QSqlDatabase db, const QString &sql, const QVariantMap &params)
{
    TRows r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        r.SqlError = q.lastError();
        r.Error = r.SqlError.text();
        return r;
    }
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec()) {
        r.SqlError = q.lastError();
        r.Error = r.SqlError.text();
        return r;
    }
    const QSqlRecord rec = q.record();
    // Names are upper-cased so that lookups such as Columns.indexOf("SA_LINKMGCOND") work whatever
    // case the driver reports.
    for (int i = 0; i < rec.count(); ++i)
        r.Columns << rec.fieldName(i).toUpper();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        r.Rows << row;
    }
    r.Ok = true;
    return r;
}

} // namespace

TRows GroupMembers(QSqlDatabase db, int saNo)
{
    return Read(db, QStringLiteral("SELECT INT_LCNO, INT_NAME, INT_IMPORFLAG, INT_SAINDEX FROM SCS_M_INTLC "
                                   "WHERE INT_SANO = :SA_NO ORDER BY INT_SAINDEX, INT_LCNO"),
                {{QStringLiteral(":SA_NO"), saNo}});
}

TRows GroupMerges(QSqlDatabase db, int saNo, const std::function<QString(const QString &)> &text)
{
    TRows r = Read(db, "SELECT SA_NO, " + MergeColumns().join(", ") +
                           " FROM SCS_M_SAMERGE WHERE SA_NO = :SA_NO ORDER BY SA_LINKINDEX",
                   {{QStringLiteral(":SA_NO"), saNo}});
    // These indexes are looked up by name in the returned columns. On a failed read Rows is empty,
    // so the loop below never uses them.
    const int cond = r.Columns.indexOf(QStringLiteral("SA_LINKMGCOND"));
    const int axis = r.Columns.indexOf(QStringLiteral("SA_MGAXIS"));
    const int target = r.Columns.indexOf(QStringLiteral("SA_TARGETAXIS"));
    // An empty key (an unknown code) or a missing lookup function gives an empty cell instead of
    // calling text.
    auto map = [&text](const QString &key) { return key.isEmpty() || !text ? QString() : text(key); };
    for (QVariantList &row : r.Rows) {
        // The coded values are replaced in place, so after this loop these columns hold texts, not
        // numbers.
        row[cond] = map(MergeConditionKey(row[cond]));
        row[axis] = map(AxisKey(row[axis]));
        row[target] = map(AxisKey(row[target]));
    }
    return r;
}

// SA_NAME goes through MAX because it is not in the GROUP BY; each (SA_NO, SA_APLAN) pair yields
// one row.
QString CycleLengthsSql(TDBType type)
{
    QStringList sums;
    // This pivots a plan's index rows into sixteen columns. A plan whose index-3 row has cycle
    // length 120 gets 120 in SA_CYCLELENGTH3 and 0 in every index it lacks; NULL lengths count as
    // 0.
    for (int k = 1; k <= 16; ++k)
        sums << IntegerCastSql(type, QStringLiteral("SUM(CASE P.SA_APLANINDEX WHEN %1 THEN COALESCE(P.SA_CYCLELENGTH, 0) "
                                                    "ELSE 0 END)").arg(k))
                    + QStringLiteral(" AS SA_CYCLELENGTH%1").arg(k);
    // Names by a left join: a plan of a group without a master row is listed without a name.
    return "SELECT P.SA_NO, MAX(O.SA_NAME) AS SA_NAME, P.SA_APLAN, " + sums.join(", ") +
           " FROM SCS_M_SAAPLAN P LEFT JOIN SCS_M_SAOPERATE O ON O.SA_NO = P.SA_NO"
           " GROUP BY P.SA_NO, P.SA_APLAN ORDER BY P.SA_NO, P.SA_APLAN";
}

TRows CycleLengths(QSqlDatabase db, TDBType type)
{
    return Read(db, CycleLengthsSql(type), {});
}

} // namespace GroupStore
