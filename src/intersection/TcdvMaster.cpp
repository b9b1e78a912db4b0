/*
 * Validates and saves the intersection master list held in a TGridModel against SCS_M_INTLC and
 * the tables keyed by intersection number. Save runs Check first. Unless the caller passes a
 * TVirtualSets snapshot, Save then reads one: virtual intersections by main, phase rows, rows
 * under numbers no intersection holds, and the rows each renumber moves. Each changed row then
 * goes to SaveRow. SaveRow describes every row set it will write beside its own as a TStoredSet
 * and passes each to CompareStoredSet before any statement; if one returns false, the row writes
 * nothing. Otherwise the INSERT or UPDATE, Renumber, CopyMainPhases and PropagateLcType statements
 * run in that order.
 */
#include "intersection/TcdvMaster.h"

#include <QSet>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/texts/KitTexts.h"
#include "core/texts/siLang.h"
#include "foundation/DbConnection.h"

namespace TcdvMaster {

namespace {

// Text-table name passed to siText for this list's own messages and captions.
const QString kTable = QStringLiteral("TfrmTCDV_E_Master");

// Trimmed text of a cell as an integer: " 12 " gives 12, while an empty, NULL or non-numeric cell
// gives 0.
int IntOf(const QVariant &v)
{
    return v.toString().trimmed().toInt();
}

// True for NULL or for text that is empty after trimming, so a cell of spaces counts as missing in
// Check.
bool Blank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A single integer from a query (`fallback` when there is no row or it is NULL).
int ScalarOrThrow(QSqlDatabase db, const QString &sql, const QVariantMap &params, int fallback)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw EGridSaveError(StatementError(q));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(it.key(), it.value());
    ExecOrThrow(q);
    // No row and a NULL first column both give fallback, so asking the MAIN_LCNO of an unstored
    // intersection yields 0.
    if (!q.next() || q.value(0).isNull())
        return fallback;
    return q.value(0).toInt();
}

// The tables of the connection, upper case.
QSet<QString> ExistingTables(QSqlDatabase db)
{
    QSet<QString> set;
    // Only real tables are listed, and names are upper-cased so the upper-case names of
    // RenumberTables and FollowingTables match whatever case the driver reports.
    for (const QString &t : db.tables(QSql::Tables))
        set.insert(t.toUpper());
    return set;
}

// Type and lamp type of a main intersection: its row of the list when the list
// holds it, else its stored row (0 and 0 when it has none).
QPair<int, int> MainLcType(QSqlDatabase db, const TGridModel &model, int mainLcNo)
{
    const int col = model.ColumnIndex(QStringLiteral("INT_LCNO"));
    // The list is searched before the table so that a main whose type is edited in the same save
    // hands the edited type to its virtual row; deleted records are skipped, so a main being
    // deleted is looked up in the table instead.
    for (int rec = 0; rec < model.RecordCount(); ++rec) {
        if (model.State(rec) == RowState::Deleted)
            continue;
        if (model.Text(rec, col).trimmed() == QString::number(mainLcNo))
            return {IntOf(model.Value(rec, QStringLiteral("INT_LCTYPE"))),
                    IntOf(model.Value(rec, QStringLiteral("INT_LAMPTYPE")))};
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral(" SELECT INT_LCTYPE, INT_LAMPTYPE FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO "));
    q.bindValue(QStringLiteral(":INT_LCNO"), mainLcNo);
    ExecOrThrow(q);
    // A main with no stored row gives type and lamp type 0 to the virtual row.
    if (!q.next())
        return {0, 0};
    return {q.value(0).toInt(), q.value(1).toInt()};
}

// A text cell as bound: never NULL, an empty cell is an empty text.
QString TextOf(const QVariant &v)
{
    const QString s = v.toString();
    // toString of an invalid variant is a null QString; it is replaced by an empty non-null one so
    // the bound value is an empty text, not NULL.
    return s.isNull() ? QStringLiteral("") : s;
}

QVariant FirmwareValue(const QVariant &v)
{
    // A blank or 0 firmware id becomes an invalid QVariant, written as NULL; any other number is
    // written as that integer.
    const int id = IntOf(v);
    return id == 0 ? QVariant() : QVariant(id);
}

} // namespace

const QStringList &Fields()
{
    // The order matters: SaveRow builds its INSERT column and parameter lists from it, and
    // ReadVirtualSets reads query columns by their position in this list.
    static const QStringList f{"INT_LCNO",       "NODE_ID",        "INT_NAME",      "INT_IMPORFLAG",
                               "INT_LCTYPE",     "INT_LAMPTYPE",   "MCU_FW_ID",     "SCU_FW_ID",
                               "INT_DELTALIMIT", "INT_TRANSCYCLE", "INT_AUTOERROR", "INT_AUTOONLINE",
                               "INT_COMMTYPE",   "INT_IP",         "INT_PORT",      "MAIN_LCNO",
                               "INT_SANO",       "INT_SAINDEX",    "INT_REGFLAG"};
    return f;
}

QString ListSql(bool allGroups, const QString &order)
{
    // Columns get the table alias T; `order` is appended as given, so it must begin with a space,
    // as DefaultOrder does.
    QStringList cols;
    for (const QString &f : Fields())
        cols << QStringLiteral("T.") + f;
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM SCS_M_INTLC T");
    if (!allGroups)
        sql += QStringLiteral(" WHERE T.INT_SANO = :INT_SANO ");
    return sql + order;
}

const QStringList &RenumberTables()
{
    // Every table here is keyed by INT_LCNO; Renumber, ReadVirtualSets, ReadRenumberSets and
    // RenumberSets each walk RenumberTables followed by FollowingTables.
    static const QStringList t{"SCS_M_INTALGORITHM", "SCS_M_INTCONFLICT",  "SCS_M_INTFLSMAP",   "SCS_M_INTFPLAN",
                               "SCS_M_INTLINKQUEUE", "SCS_M_INTLSU",       "SCS_M_INTOUTPED",   "SCS_M_INTPHASE",
                               "SCS_M_INTQUEUE",     "SCS_M_INTSIGMAP",    "SCS_M_INTSPILLBACK", "SCS_M_INTSTARTUP",
                               "SCS_M_INTTPLAN",     "SCS_M_INTFORCETOD",  "SCS_M_TFDTOPERATE", "SCS_M_INTPPC"};
    return t;
}

const QStringList &FollowingTables()
{
    static const QStringList t{"SCS_M_VMSMESSAGE", "SCS_M_VMSSCHEDULE", "SCS_M_CARTIMER", "SCS_M_INTSPILLBACK2"};
    return t;
}

bool IsVirtualMain(const QVariant &mainLcNo)
{
    // MAIN_LCNO "3" is virtual; blank, "0" or a negative value gives IntOf below 1 and so a plain
    // intersection. SaveRow applies the same test of 1 or more.
    return IntOf(mainLcNo) >= 1;
}

const QStringList &VirtualFixedFields()
{
    // The twelve cells SaveRow overwrites for a virtual row, with the main's type and lamp type or
    // with fixed constants and NULLs, so an edit to them would not be stored.
    static const QStringList f{"INT_LCTYPE",    "INT_LAMPTYPE",   "MCU_FW_ID",    "SCU_FW_ID",
                               "INT_DELTALIMIT", "INT_TRANSCYCLE", "INT_AUTOERROR", "INT_AUTOONLINE",
                               "INT_COMMTYPE",  "INT_IP",         "INT_PORT",     "INT_REGFLAG"};
    return f;
}

bool GroupExists(QSqlDatabase db, int saNo)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(" SELECT COUNT(*) AS CNT FROM SCS_M_SAOPERATE WHERE SA_NO = :SA_NO "));
    q.bindValue(QStringLiteral(":SA_NO"), saNo);
    // A failed query also returns false, which Check reports as UnknownGroup.
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

TCheck Check(const TGridModel &model, QSqlDatabase db)
{
    const int colNo = model.ColumnIndex(QStringLiteral("INT_LCNO"));
    const QStringList required{"INT_LCNO", "NODE_ID", "INT_SANO"};
    auto fail = [](TCheck::Problem kind, int rec, const QString &column) {
        TCheck c;
        c.Kind = kind;
        c.Record = rec;
        c.Column = column;
        return c;
    };
    // Changed records are checked in record order and the first failing test returns, so at most
    // one problem is reported.
    for (int rec = 0; rec < model.RecordCount(); ++rec) {
        if (!RowState::IsChanged(model.State(rec)))
            continue;
        for (const QString &name : required)
            if (Blank(model.Value(rec, name)))
                return fail(TCheck::Required, rec, name);
        const QString number = model.Text(rec, colNo).trimmed();
        // Non-numeric text such as "abc" also fails here as Required, since toInt gives 0.
        if (number.toInt() == 0)
            return fail(TCheck::Required, rec, QStringLiteral("INT_LCNO"));
        // Every other record is compared, unchanged and deleted ones included: deleting row 5 and
        // adding a new 5 in the same save is refused as Duplicate.
        for (int other = 0; other < model.RecordCount(); ++other)
            if (other != rec && model.Text(other, colNo).trimmed().toInt() == number.toInt())
                return fail(TCheck::Duplicate, rec, QStringLiteral("INT_LCNO"));
        // Negative numbers are also reported as TooLarge; 1024 passes, 1025 fails.
        if (number.toInt() > MaxLcNo || number.toInt() < 0)
            return fail(TCheck::TooLarge, rec, QStringLiteral("INT_LCNO"));
        // Deleted rows skip the group and stored-number tests; only their required cells,
        // duplicates and range were checked.
        if (model.State(rec) != RowState::Deleted) {
            if (!GroupExists(db, IntOf(model.Value(rec, QStringLiteral("INT_SANO")))))
                return fail(TCheck::UnknownGroup, rec, QStringLiteral("INT_SANO"));
            // A new number must be free in the whole table, not only in the rows shown:
            // the renumbering would clear the rows of an intersection that holds it.
            const bool renumbered = model.State(rec) == RowState::Inserted
                                    || model.KeyValue(rec).Part(0).toString().trimmed() != number;
            // For example, a row loaded as 12 and edited to 15 needs 15 absent from SCS_M_INTLC.
            // Swapping 12 and 13 between two rows fails too, since each new number is still stored
            // under the other row.
            if (renumbered) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO"));
                q.bindValue(QStringLiteral(":INT_LCNO"), number.toInt());
                // A failed query is treated like a held number, so a query error also stops the
                // save.
                if (!q.exec() || !q.next() || q.value(0).toInt() > 0)
                    return fail(TCheck::HeldNumber, rec, QStringLiteral("INT_LCNO"));
            }
        }
    }
    return {};
}

QString ProblemText(TCheck::Problem kind)
{
    switch (kind) {
    case TCheck::None:
        return {};
    case TCheck::Required:
        return KIT_T(T_CheckRequiredField);
    case TCheck::Duplicate:
    // A held number shares the duplicate text: in both cases the number is already taken.
    case TCheck::HeldNumber:
        return KIT_T(T_DuplicateDataMsg);
    case TCheck::TooLarge:
        return siText(kTable, QStringLiteral("IDS_5"));
    case TCheck::UnknownGroup:
        return siText(kTable, QStringLiteral("strNoGroupMsg"));
    }
    return {};
}

QList<int> RenumberedRecords(const TGridModel &model)
{
    QList<int> list;
    const int colNo = model.ColumnIndex(QStringLiteral("INT_LCNO"));
    // Only Modified rows count; an inserted row has no loaded number whose rows could move.
    for (int rec = 0; rec < model.RecordCount(); ++rec)
        if (model.State(rec) == RowState::Modified
            && model.Text(rec, colNo).trimmed() != model.KeyValue(rec).Part(0).toString().trimmed())
            list << rec;
    return list;
}

void CopyMainPhases(QSqlDatabase db, int lcNo, int mainLcNo, int storedMain)
{
    // When the main changed since the stored row, the phase rows copied from the old main are
    // dropped first, so the count below is 0 and the new main's rows are copied.
    if (mainLcNo != storedMain)
        ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = :INT_LCNO "),
                       {{":INT_LCNO", lcNo}});
    const int count = ScalarOrThrow(db, QStringLiteral(" SELECT COUNT(*) AS CNT FROM SCS_M_INTPHASE WHERE INT_LCNO = :INT_LCNO "),
                                    {{":INT_LCNO", lcNo}}, 0);
    // An intersection that already has phase rows keeps them. Inserting virtual 20 under main 7
    // with no phases stored for 20 copies every SCS_M_INTPHASE row of 7 with INT_LCNO set to 20.
    if (count == 0)
        ExecSqlOrThrow(db,
                       QStringLiteral("INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_RING, INT_PHASENO, INT_PLANCLSS, "
                                      "INT_FLOWNUMBER) SELECT :INT_LCNO, INT_RING, INT_PHASENO, INT_PLANCLSS, "
                                      "INT_FLOWNUMBER FROM SCS_M_INTPHASE WHERE INT_LCNO = :MAIN_LCNO"),
                       {{":INT_LCNO", lcNo}, {":MAIN_LCNO", mainLcNo}});
}

void PropagateLcType(QSqlDatabase db, int mainLcNo, int lcType, int lampType)
{
    // 0 names no main, so nothing is updated. SaveRow passes the row's own number, so every
    // intersection naming that row as its main gets its type.
    if (mainLcNo == 0)
        return;
    ExecSqlOrThrow(db,
                   QStringLiteral("UPDATE SCS_M_INTLC SET INT_LCTYPE = :INT_LCTYPE, INT_LAMPTYPE = :INT_LAMPTYPE "
                                  "WHERE MAIN_LCNO = :MAIN_LCNO"),
                   {{":INT_LCTYPE", lcType}, {":INT_LAMPTYPE", lampType}, {":MAIN_LCNO", mainLcNo}});
}

void Renumber(QSqlDatabase db, int oldNo, int newNo)
{
    const QSet<QString> existing = ExistingTables(db);
    // In each existing table the rows under newNo are deleted before the move, so the table ends
    // up with only oldNo's rows under newNo. Renumber(12, 15) clears 15, then relabels 12 as 15.
    for (const QString &table : RenumberTables() + FollowingTables()) {
        if (!existing.contains(table))
            continue;
        ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM %1 WHERE INT_LCNO = :NEW_NO ").arg(table),
                       {{":NEW_NO", newNo}});
        ExecSqlOrThrow(db, QStringLiteral(" UPDATE %1 SET INT_LCNO = :NEW_NO WHERE INT_LCNO = :OLD_NO ").arg(table),
                       {{":NEW_NO", newNo}, {":OLD_NO", oldNo}});
    }
    // The virtual intersections of a renumbered main intersection follow it, in
    // the same transaction: their tie never points at a number that is gone or
    // that a later intersection takes.
    ExecSqlOrThrow(db, QStringLiteral(" UPDATE SCS_M_INTLC SET MAIN_LCNO = :NEW_NO WHERE MAIN_LCNO = :OLD_NO "),
                   {{":NEW_NO", newNo}, {":OLD_NO", oldNo}});
}

bool ReadVirtualSets(QSqlDatabase db, TVirtualSets *sets, QSqlError *error)
{
    // All four maps are cleared, Moved included, so ReadRenumberSets must run after this call, as
    // Save does.
    sets->Virtuals.clear();
    sets->Phases.clear();
    sets->Moved.clear();
    sets->Free.clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT ") + Fields().join(QStringLiteral(", "))
                + QStringLiteral(" FROM SCS_M_INTLC WHERE MAIN_LCNO >= 1 ORDER BY MAIN_LCNO, INT_LCNO"))) {
        if (error)
            *error = StatementError(q);
        return false;
    }
    // Columns are read by position, matching the order Fields() gives the SELECT.
    const int main = int(Fields().indexOf(QStringLiteral("MAIN_LCNO")));
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < Fields().size(); ++i)
            row.insert(Fields().at(i), q.value(i));
        sets->Virtuals[q.value(main).toInt()] << row;
    }
    // (every intersection's: a row the list makes virtual, or adds, gets its main's)
    QSqlQuery phases(db);
    if (!phases.exec(QStringLiteral("SELECT * FROM SCS_M_INTPHASE"))) {
        if (error)
            *error = StatementError(phases);
        return false;
    }
    while (phases.next()) {
        const QSqlRecord rec = phases.record();
        QVariantMap row;
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toUpper(), rec.value(i));
        sets->Phases[row.value(QStringLiteral("INT_LCNO")).toInt()] << row;
    }
    // The rows stored under a number no intersection holds: what a renumber to it
    // replaces, as the list found it.
    const QSet<QString> existing = ExistingTables(db);
    for (const QString &table : RenumberTables() + FollowingTables()) {
        if (!existing.contains(table))
            continue;
        QSqlQuery q(db);
        // For example, SCS_M_INTPHASE rows left under 15 when no intersection is numbered 15 land
        // in Free[15]; a renumber to 15 deletes them.
        if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE INT_LCNO NOT IN (SELECT INT_LCNO FROM SCS_M_INTLC)")
                        .arg(table))) {
            if (error)
                *error = StatementError(q);
            return false;
        }
        while (q.next()) {
            const QSqlRecord rec = q.record();
            QVariantMap row;
            for (int i = 0; i < rec.count(); ++i)
                row.insert(rec.fieldName(i).toUpper(), rec.value(i));
            sets->Free[row.value(QStringLiteral("INT_LCNO")).toInt()][table] << row;
        }
    }
    return true;
}

// A table's rows of one intersection as stored now, by column.
static bool ReadRowsOf(QSqlDatabase db, const QString &table, int number, QList<QVariantMap> *rows, QSqlError *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE INT_LCNO = :NO").arg(table));
    q.bindValue(QStringLiteral(":NO"), number);
    if (!q.exec()) {
        if (error)
            *error = StatementError(q);
        return false;
    }
    // Rows are appended, not replaced, so callers pass an empty list.
    while (q.next()) {
        const QSqlRecord r = q.record();
        QVariantMap row;
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toUpper(), r.value(i));
        *rows << row;
    }
    return true;
}

bool ReadRenumberSets(QSqlDatabase db, const TGridModel &model, TVirtualSets *sets, QSqlError *error)
{
    const QSet<QString> existing = ExistingTables(db);
    for (const int rec : RenumberedRecords(model)) {
        // Moved is keyed by the number as loaded, the one whose rows the renumber moves; clearing
        // the entry drops any earlier read of the same number.
        const int number = model.KeyValue(rec).Part(0).toString().trimmed().toInt();
        QHash<QString, QList<QVariantMap>> &tables = sets->Moved[number];
        tables.clear();
        for (const QString &table : RenumberTables() + FollowingTables())
            if (existing.contains(table) && !ReadRowsOf(db, table, number, &tables[table], error))
                return false;
    }
    return true;
}

namespace {

// The columns that tell a table's rows of one intersection apart: its primary key
// without INT_LCNO, or every other column when it has none.
QStringList RowKey(QSqlDatabase db, const QString &table)
{
    QStringList key;
    const QSqlIndex primary = db.primaryIndex(table);
    // QSqlRecord(primary) holds only the key fields. A table without a primary key uses its full
    // record, so its rows are matched on every column except INT_LCNO.
    const QSqlRecord all = primary.isEmpty() ? db.record(table) : QSqlRecord(primary);
    for (int i = 0; i < all.count(); ++i)
        if (all.fieldName(i).compare(QLatin1String("INT_LCNO"), Qt::CaseInsensitive) != 0)
            key << all.fieldName(i).toUpper();
    return key;
}

// The rows a renumber of `row` from `oldNo` to `newNo` moves and replaces: every
// table's rows of the old number as read when the operator was asked about the
// renumber, and of the new one as the list found them (a number no intersection held).
QList<TStoredSet> RenumberSets(QSqlDatabase db, const TGridModel &model, const TGridRow &row,
                               const TVirtualSets &virtuals, int oldNo, int newNo)
{
    // A renumber the operator did not make here: the row was renumbered by another
    // console, and the operator's Yes to writing this window's row over it carries
    // the rows of both numbers as they stand now (the question named the renumber).
    const bool asStored = !virtuals.Moved.contains(oldNo);
    QList<TStoredSet> sets;
    const QSet<QString> existing = ExistingTables(db);
    // Each existing table gives two sets, the old number's rows and the new number's rows,
    // covering both the delete and the update in Renumber.
    for (const int number : {oldNo, newNo})
        for (const QString &table : RenumberTables() + FollowingTables()) {
            if (!existing.contains(table))
                continue;
            TStoredSet set;
            set.Table = table;
            set.Where = QStringLiteral("INT_LCNO = :INT_LCNO");
            set.Params = {{QStringLiteral(":INT_LCNO"), number}};
            set.Key = RowKey(db, table);
            QSqlError error;
            if (asStored && !ReadRowsOf(db, table, number, &set.AsRead, &error))
                throw EGridSaveError(error);
            if (!asStored)
                set.AsRead = (number == oldNo ? virtuals.Moved : virtuals.Free).value(number).value(table);
            set.Name = siText(kTable, QStringLiteral("strMovedRows")).arg(number).arg(table);
            set.Model = &model;
            set.Record = row.Record;
            sets << set;
        }
    return sets;
}

// The virtual intersections that name `mainLcNo`, as the list read them: those the
// main's type is handed on to and a renumber moves with it (the columns these write
// and the key).
TStoredSet VirtualsOf(const TGridModel &model, const TGridRow &row, const TVirtualSets &virtuals, int mainLcNo)
{
    // Only the columns written to these rows by SaveRow and Renumber are kept: number, main, type
    // and lamp type. A change elsewhere in a virtual row is not compared.
    static const QStringList columns{"INT_LCNO", "MAIN_LCNO", "INT_LCTYPE", "INT_LAMPTYPE"};
    TStoredSet set;
    set.Table = QStringLiteral("SCS_M_INTLC");
    set.Where = QStringLiteral("MAIN_LCNO = :MAIN_LCNO");
    set.Params = {{QStringLiteral(":MAIN_LCNO"), mainLcNo}};
    set.Key = {QStringLiteral("INT_LCNO")};
    // An unknown main gives an empty list, so the set expects no virtual intersections.
    for (const QVariantMap &v : virtuals.Virtuals.value(mainLcNo)) {
        QVariantMap read;
        for (const QString &c : columns)
            read.insert(c, v.value(c));
        set.AsRead << read;
    }
    set.Name = siText(kTable, QStringLiteral("gtvTCDVMasterINT_LCNO.Caption"));
    set.Model = &model;
    set.Record = row.Record;
    return set;
}

// The virtual intersections stored now that name `mainLcNo`.
QList<int> StoredVirtuals(QSqlDatabase db, int mainLcNo)
{
    QSqlQuery stored(db);
    stored.prepare(QStringLiteral("SELECT INT_LCNO FROM SCS_M_INTLC WHERE MAIN_LCNO = :MAIN_LCNO"));
    stored.bindValue(QStringLiteral(":MAIN_LCNO"), mainLcNo);
    ExecOrThrow(stored);
    QList<int> list;
    while (stored.next())
        list << stored.value(0).toInt();
    return list;
}

// The phase rows of intersection `lcNo` as the list read them, going with the row
// `main` (a deleted main's virtual intersection, or the row made virtual).
TStoredSet VirtualPhases(const TGridModel &model, const TGridRow &main, const TVirtualSets &virtuals, int lcNo)
{
    TStoredSet set;
    set.Table = QStringLiteral("SCS_M_INTPHASE");
    set.Where = QStringLiteral("INT_LCNO = :INT_LCNO");
    set.Params = {{QStringLiteral(":INT_LCNO"), lcNo}};
    // Phase rows of one intersection are told apart by plan class, ring and phase number.
    set.Key = {QStringLiteral("INT_PLANCLSS"), QStringLiteral("INT_RING"), QStringLiteral("INT_PHASENO")};
    set.AsRead = virtuals.Phases.value(lcNo);
    set.Name = siText(kTable, QStringLiteral("strVirtualPhases")).arg(lcNo);
    set.Model = &model;
    set.Record = main.Record;
    return set;
}

} // namespace

void SaveRow(QSqlDatabase db, const TGridModel &model, const TGridRow &row, const TVirtualSets &virtuals)
{
    // key is the number the row was loaded with; lcNo below is the number in the cell. The two
    // differ only when the row is renumbered.
    const int key = row.KeyValue.Part(0).toString().trimmed().toInt();
    if (row.State == TRowState::Deleted) {
        // The main's virtual intersections go with it, as the list read them: a set
        // another console changed is named with the main, and nothing of the main
        // is deleted before the operator says Yes.
        TStoredSet set;
        set.Table = QStringLiteral("SCS_M_INTLC");
        set.Where = QStringLiteral("MAIN_LCNO = :MAIN_LCNO");
        set.Params = {{QStringLiteral(":MAIN_LCNO"), key}};
        set.Key = {QStringLiteral("INT_LCNO")};
        set.AsRead = virtuals.Virtuals.value(key); // (none read: empty)
        set.Name = siText(kTable, QStringLiteral("gtvTCDVMasterINT_LCNO.Caption"));
        set.Model = &model;
        set.Record = row.Record;
        bool asRead = CompareStoredSet(db, set);
        // (and the phase rows of each, read with them or stored under one since)
        QList<int> lcNos;
        // The numbers come from the read set plus those stored now under this main. A virtual
        // intersection added by another console since the read therefore has its phase rows
        // compared and deleted too.
        for (const QVariantMap &v : std::as_const(set.AsRead))
            lcNos << v.value(QStringLiteral("INT_LCNO")).toInt();
        for (const int lcNo : StoredVirtuals(db, key))
            if (!lcNos.contains(lcNo))
                lcNos << lcNo;
        for (const int lcNo : std::as_const(lcNos))
            asRead = CompareStoredSet(db, VirtualPhases(model, row, virtuals, lcNo)) && asRead;
        if (!asRead)
            return;
        // The main's row goes first, then each virtual's phase rows, then the virtual rows
        // themselves.
        ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM SCS_M_INTLC WHERE INT_LCNO = :KEY_VALUE "), {{":KEY_VALUE", key}});
        for (const int lcNo : std::as_const(lcNos))
            ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = :INT_LCNO "),
                           {{":INT_LCNO", lcNo}});
        ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM SCS_M_INTLC WHERE MAIN_LCNO = :MAIN_LCNO "),
                       {{":MAIN_LCNO", key}});
        return;
    }
    // Only inserted and modified rows are written beyond this point; any other state does nothing.
    if (row.State != TRowState::Inserted && row.State != TRowState::Modified)
        return;

    const int lcNo = IntOf(row["INT_LCNO"]);
    const int mainLcNo = IntOf(row["MAIN_LCNO"]);
    const bool isVirtual = mainLcNo >= 1;
    // The main stored before this save, looked up by the cell number for an inserted row and by
    // the loaded number otherwise; 0 when nothing is stored.
    const int storedMain = ScalarOrThrow(db, QStringLiteral(" SELECT MAIN_LCNO FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO "),
                                         {{":INT_LCNO", row.IsInserted() ? lcNo : key}}, 0);

    QVariantMap v;
    v[":INT_LCNO"] = lcNo;
    v[":NODE_ID"] = TextOf(row["NODE_ID"]);
    v[":INT_NAME"] = TextOf(row["INT_NAME"]);
    v[":INT_IMPORFLAG"] = IntOf(row["INT_IMPORFLAG"]);
    v[":INT_SANO"] = IntOf(row["INT_SANO"]);
    v[":INT_SAINDEX"] = IntOf(row["INT_SAINDEX"]);
    v[":MAIN_LCNO"] = mainLcNo;
    // A virtual row takes its main's type and lamp type, and fixed values for the other
    // VirtualFixedFields cells, whatever was typed into them.
    if (isVirtual) {
        const QPair<int, int> type = MainLcType(db, model, mainLcNo);
        v[":INT_LCTYPE"] = type.first;
        v[":INT_LAMPTYPE"] = type.second;
        v[":MCU_FW_ID"] = QVariant();
        v[":SCU_FW_ID"] = QVariant();
        v[":INT_DELTALIMIT"] = QVariant();
        v[":INT_TRANSCYCLE"] = QVariant();
        v[":INT_AUTOERROR"] = -1;
        v[":INT_AUTOONLINE"] = -1;
        v[":INT_COMMTYPE"] = -1;
        v[":INT_IP"] = QStringLiteral("");
        v[":INT_PORT"] = 0;
        v[":INT_REGFLAG"] = 0;
    } else {
        v[":INT_LCTYPE"] = IntOf(row["INT_LCTYPE"]);
        v[":INT_LAMPTYPE"] = IntOf(row["INT_LAMPTYPE"]);
        // A blank or 0 firmware id is written as NULL.
        v[":MCU_FW_ID"] = FirmwareValue(row["MCU_FW_ID"]);
        v[":SCU_FW_ID"] = FirmwareValue(row["SCU_FW_ID"]);
        v[":INT_DELTALIMIT"] = IntOf(row["INT_DELTALIMIT"]);
        v[":INT_TRANSCYCLE"] = IntOf(row["INT_TRANSCYCLE"]);
        v[":INT_AUTOERROR"] = IntOf(row["INT_AUTOERROR"]);
        v[":INT_AUTOONLINE"] = IntOf(row["INT_AUTOONLINE"]);
        v[":INT_COMMTYPE"] = IntOf(row["INT_COMMTYPE"]);
        v[":INT_IP"] = TextOf(row["INT_IP"]);
        v[":INT_PORT"] = IntOf(row["INT_PORT"]);
        v[":INT_REGFLAG"] = IntOf(row["INT_REGFLAG"]);
    }

    // The rows written beside the row's own, as the list read them, compared first
    // and named with the row: a renumber's moves, the virtual intersections the
    // type is handed on to, the phase rows a virtual intersection takes from its main.
    const bool renumbered = !row.IsInserted() && lcNo != key;
    QList<TStoredSet> beside;
    if (renumbered)
        beside << RenumberSets(db, model, row, virtuals, key, lcNo) << VirtualsOf(model, row, virtuals, key);
    // Always compared: the virtual intersections naming the new number, which PropagateLcType
    // updates.
    beside << VirtualsOf(model, row, virtuals, lcNo);
    // Mirrors the condition under which CopyMainPhases copies: the main changed, or the
    // intersection has no phase rows yet. A renumbered row skips this set.
    if (isVirtual && !renumbered
        && (mainLcNo != storedMain
            || ScalarOrThrow(db,
                             QStringLiteral(" SELECT COUNT(*) AS CNT FROM SCS_M_INTPHASE WHERE INT_LCNO = :INT_LCNO "),
                             {{":INT_LCNO", lcNo}}, 0)
                == 0))
        beside << VirtualPhases(model, row, virtuals, lcNo);
    bool asRead = true;
    for (const TStoredSet &set : std::as_const(beside))
        asRead = CompareStoredSet(db, set) && asRead;
    if (!asRead)
        return;

    QStringList params;
    for (const QString &f : Fields())
        params << QLatin1Char(':') + f;
    // An inserted row has nothing to move, so no Renumber. Its number is still propagated to any
    // stored row that already names it as main.
    if (row.IsInserted()) {
        ExecSqlOrThrow(db,
                       QStringLiteral("INSERT INTO SCS_M_INTLC (") + Fields().join(QStringLiteral(", "))
                           + QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'),
                       v);
        if (isVirtual)
            CopyMainPhases(db, lcNo, mainLcNo, storedMain);
        PropagateLcType(db, lcNo, v[":INT_LCTYPE"].toInt(), v[":INT_LAMPTYPE"].toInt());
        return;
    }

    QStringList sets;
    for (const QString &f : Fields())
        sets << f + QStringLiteral(" = :") + f;
    // The WHERE uses the loaded number, so this UPDATE itself moves the SCS_M_INTLC row to lcNo.
    v[":KEY_VALUE"] = key;
    ExecSqlOrThrow(db,
                   QStringLiteral("UPDATE SCS_M_INTLC SET ") + sets.join(QStringLiteral(", "))
                       + QStringLiteral(" WHERE INT_LCNO = :KEY_VALUE"),
                   v);
    // For a row loaded as 12 and edited to 15, the UPDATE above writes 15 over 12. Renumber(12,
    // 15) then moves every table's rows and re-points virtuals naming 12, and PropagateLcType(15,
    // …) updates them.
    if (lcNo != key)
        Renumber(db, key, lcNo);
    // This runs after Renumber. Phase rows moved under lcNo are kept unless the main also changed,
    // in which case the new main's rows replace them.
    if (isVirtual)
        CopyMainPhases(db, lcNo, mainLcNo, storedMain);
    PropagateLcType(db, lcNo, v[":INT_LCTYPE"].toInt(), v[":INT_LAMPTYPE"].toInt());
}

TSaveOutcome Save(const TGridModel &model, QSqlDatabase db, const TVirtualSets *virtuals)
{
    TSaveOutcome out;
    // Check runs before any read or statement; a failed check returns with Result.Error set from
    // ProblemText.
    out.Check = Check(model, db);
    if (!out.Check.Ok()) {
        out.Result.Ok = false;
        out.Result.Error = ProblemText(out.Check.Kind);
        return out;
    }
    TVirtualSets own;
    // Without a caller snapshot the sets are read here. Only changes made between this read and
    // the writes are then detected, not those made since the list was loaded.
    if (!virtuals) {
        QSqlError error;
        // ReadVirtualSets must come first, because it clears Moved, which ReadRenumberSets then
        // fills.
        if (!ReadVirtualSets(db, &own, &error) || !ReadRenumberSets(db, model, &own, &error)) {
            out.Result.Ok = false;
            out.Result.Error = error.text();
            out.Result.DbError = error;
            return out;
        }
        virtuals = &own;
    }
    // virtuals points at the caller's sets or at own, which lives until Save returns, past the
    // SaveGridRows call.
    out.Result = SaveGridRows(model, db, [&](const TGridRow &row) { SaveRow(db, model, row, *virtuals); });
    return out;
}

} // namespace TcdvMaster
