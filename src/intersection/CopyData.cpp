/*
 * Copies the data of one group or intersection number onto another, chosen table by table through
 * options. A TCopyKind names the key, master and name columns, the highest number allowed, and the
 * tables of each option index; TSelection holds the options, with index 1 standing for all. Check
 * validates a request before anything is read, and ReadTarget reads the target's rows of the
 * chosen tables. TargetMoved re-reads them locked to tell whether the target was registered,
 * deleted or changed since. Copy compares every table again inside one transaction, then copies
 * from the source and names a new target.
 */
#include "intersection/CopyData.h"

#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/db/SqlDialect.h"
#include "core/grid/GridHelpers.h"
#include "foundation/DbConnection.h"
#include "foundation/QuorvalBase.h"
#include "foundation/QuorvalSql.h"

namespace CopyData {

const TCopyKind &GroupKind()
{
    // Option indexes 0 and 1 have no tables (1 is the all option); option 2 copies the master
    // table itself.
    static const TCopyKind kind{QStringLiteral("SA_NO"), QStringLiteral("SCS_M_SAOPERATE"), QStringLiteral("SA_NAME"),
                                200,
                                {{}, {}, {"SCS_M_SAOPERATE"}, {"SCS_M_SAAPLAN"}, {"SCS_M_SADPLAN"}, {"SCS_M_SAWPLAN"},
                                 {"SCS_M_SAHPLAN"}}};
    return kind;
}

const TCopyKind &IntersectionKind()
{
    // Numbers go up to 1024; option 4 copies three tables together.
    static const TCopyKind kind{QStringLiteral("INT_LCNO"), QStringLiteral("SCS_M_INTLC"), QStringLiteral("INT_NAME"),
                                1024,
                                {{},
                                 {},
                                 {"SCS_M_INTLC"},
                                 {"SCS_M_INTSTARTUP"},
                                 {"SCS_M_INTALGORITHM", "SCS_M_INTLINKQUEUE", "SCS_M_INTSPILLBACK"},
                                 {"SCS_M_INTPHASE"},
                                 {"SCS_M_INTTPLAN"},
                                 {"SCS_M_INTSIGMAP"},
                                 {"SCS_M_INTOUTPED", "SCS_M_INTLSU"},
                                 {"SCS_M_INTFLSMAP"},
                                 {"SCS_M_INTFPLAN"},
                                 {"SCS_M_INTCONFLICT"},
                                 {"SCS_M_TFDTOPERATE"}}};
    return kind;
}

// Index 0 is unused and every option starts at 2, not chosen; 1 marks a chosen option.
TSelection::TSelection(int options) : FSelection(options + 1, 2)
{
    FSelection[0] = 0;
}

void TSelection::Toggle(int k)
{
    // An index outside 1 to Count changes nothing.
    if (k < 1 || k > Count())
        return;
    const quint8 value = FSelection[k] == 1 ? 2 : 1;
    // Option 1 gives every option, itself included, its new value.
    if (k == 1) {
        for (int i = 1; i <= Count(); ++i)
            FSelection[i] = value;
        return;
    }
    FSelection[k] = value;
    // Option 1 follows the others and is chosen only while every option from 2 on is. For example,
    // with options 2 and 3 chosen, clearing 3 also clears 1.
    bool all = true;
    for (int i = 2; i <= Count(); ++i)
        all = all && FSelection[i] == 1;
    FSelection[1] = all ? 1 : 2;
}

bool TSelection::AnyData() const
{
    for (int i = 2; i <= Count(); ++i)
        if (FSelection[i] == 1)
            return true;
    return false;
}

TProblem Check(const TCopyKind &kind, const TRequest &r, const TSelection &selection)
{
    // Only the first problem in this order is reported. For example, intersection target 1025
    // gives TargetTooLarge even when no option is chosen.
    if (!r.SourceExists)
        return TProblem::Source;
    if (r.Target == 0)
        return TProblem::TargetEmpty;
    if (r.Target > kind.MaxNo)
        return TProblem::TargetTooLarge;
    if (r.Source == r.Target)
        return TProblem::Same;
    // A name is needed only when the target does not exist yet.
    if (!r.TargetExists && r.NewName.trimmed().isEmpty())
        return TProblem::NoName;
    if (!selection.AnyData())
        return TProblem::NoOption;
    return TProblem::None;
}

namespace {

// A stored value as text: NULL, bytes and every other value told apart.
QString ValueText(const QVariant &v)
{
    // The prefixes tell NULL ("N"), bytes ("B" plus hex) and other values ("V" plus text) apart,
    // so NULL, "" and "0" give different texts.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("N");
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("B") + QString::fromLatin1(v.toByteArray().toHex());
    return QStringLiteral("V") + v.toString();
}

// The rows of each table in a text that tells NULL, an empty text and 0 apart, sorted.
QMap<QString, QStringList> RowTexts(const TTargetRows &rows)
{
    QMap<QString, QStringList> texts;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        QStringList list;
        for (const QVariantMap &row : it.value()) {
            QStringList cells;
            // A QVariantMap iterates by key, so both reads list the columns in the same order.
            for (auto c = row.cbegin(); c != row.cend(); ++c)
                cells << c.key() + QLatin1Char('=') + ValueText(c.value());
            list << cells.join(QChar(0x1f));
        }
        // Sorting makes the comparison ignore row order; cells are joined with the unit separator
        // 0x1f.
        list.sort();
        texts.insert(it.key(), list);
    }
    return texts;
}

// The columns that tell a table's rows of one number apart: its primary key without
// the number, or every other column when it has none.
QStringList RowKey(QSqlDatabase db, const QString &table, const QString &number)
{
    QStringList key;
    const QSqlIndex primary = db.primaryIndex(table);
    for (int i = 0; i < primary.count(); ++i)
        if (primary.fieldName(i).compare(number, Qt::CaseInsensitive) != 0)
            key << primary.fieldName(i).toUpper();
    // Without a primary key, every column except the number forms the key.
    if (primary.isEmpty()) {
        const QSqlRecord all = db.record(table);
        for (int i = 0; i < all.count(); ++i)
            if (all.fieldName(i).compare(number, Qt::CaseInsensitive) != 0)
                key << all.fieldName(i).toUpper();
    }
    return key;
}

TDBType TypeOfTarget(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QMYSQL") || db.driverName() == QLatin1String("QMARIADB"))
        return dtMariaDB;
    // Any driver other than QMYSQL, QMARIADB or QOCI is taken as Tibero.
    return db.driverName() == QLatin1String("QOCI") ? dtOracle : dtTibero;
}

} // namespace

bool ReadTarget(QSqlDatabase db, const TCopyKind &kind, int target, const TSelection &selection, bool lock,
                TTargetRows *rows, QSqlError *error)
{
    // rows is cleared first; on failure it keeps the tables already read.
    rows->clear();
    // The master table is always read first, then each chosen option's tables, each table once.
    QStringList tables{kind.MasterTable};
    for (int k = 2; k <= selection.Count(); ++k)
        if (selection.Chosen(k))
            for (const QString &table : kind.Tables.value(k))
                if (!tables.contains(table))
                    tables << table;
    for (const QString &table : tables) {
        QSqlQuery q(db);
        const QString where = QStringLiteral("%1 = :NO").arg(kind.KeyColumn);
        // With lock set, the rows are read through LockRowsSql for the target's database type.
        const QString sql = lock ? LockRowsSql(TypeOfTarget(db), table, where)
                                 : QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where);
        bool ok = q.prepare(sql);
        if (ok)
            q.bindValue(QStringLiteral(":NO"), target);
        if (!ok || !q.exec()) {
            if (error)
                *error = StatementError(q);
            return false;
        }
        QList<QVariantMap> list;
        while (q.next()) {
            const QSqlRecord rec = q.record();
            QVariantMap row;
            for (int i = 0; i < rec.count(); ++i)
                row.insert(rec.fieldName(i).toUpper(), rec.value(i));
            list << row;
        }
        rows->insert(table, list);
    }
    return true;
}

TTargetMoved TargetMoved(QSqlDatabase db, const TCopyKind &kind, const TRequest &r, const TSelection &selection,
                         const TTargetRows &asAsked)
{
    TTargetRows now;
    QSqlError error;
    // Reads the same tables with locks, turning a failed read into EGridSaveError.
    if (!ReadTarget(db, kind, r.Target, selection, true, &now, &error))
        throw EGridSaveError(error);
    const bool stored = !now.value(kind.MasterTable).isEmpty();
    // A target that did not exist when asked counts as not stored then.
    const bool wasStored = r.TargetExists && !asAsked.value(kind.MasterTable).isEmpty();
    // A registration or deletion since the request is reported before any row change.
    if (stored && !r.TargetExists)
        return TTargetMoved::Registered;
    if (!stored && r.TargetExists)
        return TTargetMoved::Deleted;
    // The same rows and the same stored state mean nothing moved; any other difference is Changed.
    if (RowTexts(now) == RowTexts(asAsked) && stored == wasStored)
        return TTargetMoved::None;
    return TTargetMoved::Changed;
}

bool CopiesMaster(const TCopyKind &kind, const TSelection &selection)
{
    for (int k = 2; k <= selection.Count(); ++k)
        if (selection.Chosen(k) && kind.Tables.value(k).contains(kind.MasterTable))
            return true;
    return false;
}

bool Copy(QSqlDatabase db, TDBType dbType, const TCopyKind &kind, const TRequest &r, const TSelection &selection,
          const TTargetRows &asAsked, const TGridModel *target)
{
    bool written = false;
    // All writes run in one transaction; a failure is rethrown below through ThrowSaveFailure.
    const TTransactionResult done = RunInTransaction(db, [&] {
        QStringList tables;
        for (int k = 2; k <= selection.Count(); ++k)
            if (selection.Chosen(k))
                tables << kind.Tables.value(k);
        // The target's rows of every table the copy replaces, as they were read
        // when the copy was asked for: compared first, so that nothing is written
        // over rows another console stored since.
        bool asRead = true;
        for (const QString &table : std::as_const(tables)) {
            TStoredSet set;
            set.Table = table;
            set.Where = QStringLiteral("%1 = :NO").arg(kind.KeyColumn);
            set.Params = {{QStringLiteral(":NO"), r.Target}};
            set.Key = RowKey(db, table, kind.KeyColumn);
            set.AsRead = asAsked.value(table);
            set.Name = table;
            set.Model = target;
            set.Record = target ? 0 : -1;
            // The comparison comes before the &&, so every table is checked and each changed one
            // is named even after a mismatch.
            asRead = CompareStoredSet(db, set) && asRead;
        }
        // If any table is not as read, nothing is written and Copy returns false without an error.
        if (!asRead)
            return;
        const TCopyRun run = [&db](const QString &sql, const QVariantMap &values) { ExecSqlOrThrow(db, sql, values); };
        for (const QString &table : std::as_const(tables)) {
            CopyTable(db, dbType, table, kind.KeyColumn, r.Source, r.Target, run);
            // After the master table is copied onto a new target, that target's name column is set
            // to the trimmed NewName.
            if (table == kind.MasterTable && !r.TargetExists)
                ExecSqlOrThrow(db,
                               QStringLiteral(" UPDATE %1 SET %2 = :NAME WHERE %3 = :NO ")
                                   .arg(kind.MasterTable, kind.NameColumn, kind.KeyColumn),
                               {{QStringLiteral(":NAME"), r.NewName.trimmed()}, {QStringLiteral(":NO"), r.Target}});
        }
        written = true;
    });
    if (!done.Ok)
        ThrowSaveFailure(done.Error, done.DbError);
    // True only when the copy ran; false when the comparison stopped it.
    return written;
}

} // namespace CopyData
