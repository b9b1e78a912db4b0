#pragma once
// Row-state rules and the save protocol of the grid kit on the model alone (no
// window): numbered grids, the state after an edit, the checks of required and
// duplicate values, and the save itself (one transaction, every changed row
// through a caller's procedure). GridHelpers.h adds the forms on a view.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <source_location>
#include <stdexcept>

#include "core/grid/GridModel.h"
#include "foundation/TypeUnit.h"

class QSqlQuery;

// ---------------------------------------------------------------- errors

// A failure inside a save procedure. Any std::exception ends a save; this one
// carries the text shown as the failure box's detail.
class EGridSaveError : public std::runtime_error
{
public:
    explicit EGridSaveError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) { }
    // A statement's failure: its text, and the error itself, so that a lost
    // connection is told apart from a refused row.
    explicit EGridSaveError(const QSqlError &error)
        : EGridSaveError(error.text().trimmed().isEmpty() ? QStringLiteral("database error") : error.text().trimmed())
    {
        FError = error;
    }
    // A statement's failure told in the operator's words, with the error itself.
    EGridSaveError(const QString &message, const QSqlError &error) : EGridSaveError(message) { FError = error; }
    QString Message() const { return FMessage; }
    QSqlError DbError() const { return FError; }

private:
    QString FMessage;
    QSqlError FError;
};

// Throws the failure of work done inside the caller's transaction: with the
// database's error when one ended it, so that a lost connection reaches the
// caller's transaction and not only its text.
[[noreturn]] void ThrowSaveFailure(const QString &error, const QSqlError &dbError);

// A reader that reports a failed statement by EGridSaveError (the readers of the rows
// a save compares with), as a read the data module runs (TDM::RunRead): false with
// the statement's error.
std::function<bool(QSqlDatabase db, QSqlError *error)> ReadReportingFailure(std::function<void(QSqlDatabase db)> read);

// ---------------------------------------------------------------- rows another console touched

// A changed or deleted row whose stored row another console deleted, gave another
// key (renumbered) or changed since this console read it.
// A row of a set written as a set (CompareStoredSet) can also be one another console
// added to the set.
enum class TStaleKind { Deleted, Changed, Renumbered, Added };
struct TStaleRow
{
    const TGridModel *Model = nullptr; // the grid the row belongs to
    int Record = -1;
    TRowKey Key; // its key as loaded
    TStaleKind Kind = TStaleKind::Changed;
    TRowKey NewKey; // Renumbered: the key it is stored under now
    // A row of a set (CompareStoredSet): the set it belongs to, and the row as the
    // question names it.
    QString Set;
    QString Name;
};

// One save's rows that another console touched: those a run found (that run wrote
// nothing and rolled back), those the operator lets this console's rows overwrite
// (Yes: a changed row is written over, a deleted one stored again whole) and those
// left out (No: not written, kept in the grid as edited).
struct TStaleRows
{
    QList<TStaleRow> Found;
    QList<TStaleRow> Overwrite;
    QList<TStaleRow> LeftOut;
    // Whether `list` holds the record of `model` (of `kind`, or of any kind when null).
    static bool Holds(const QList<TStaleRow> &list, const TGridModel *model, int record,
                      const TStaleKind *kind = nullptr);
};

// While it lives, the grid saves of this thread (SaveGridRows) take their answers
// from `rows` and note there the rows they find, and leave it to the caller to end
// the transaction when some were found; without one, a save that finds such a row
// fails naming it. Each modified or deleted row is checked when its procedure first
// updates or deletes by the row's key as loaded (ExecSqlOrThrow with the key's parts
// bound in the WHERE part): the stored rows are read and locked (LockRowsSql), and
// compared with the row as this console read it: every column of the table the grid
// read (hidden ones, one shown under another name, the stored values kept in
// StoredAsReadColumn), and every column the row's statements write, values exactly
// (whole numbers and texts as they are, decimals at the stored value's scale). None
// found: the row is gone; when one stored row holds it under another key (its other
// columns as read, or a part of its key), under a key this grid did not read or one
// whose row as read moved away (a chain of renumbers), renumbered; when more than one
// might, deleted (which is this row cannot be told); else deleted. One that differs:
// changed, or renumbered where another row of the grid as read moved into its number
// and it stands under one other key. The stored rows are followed as they stood
// before the save wrote them. A deleted row gone here and there (held under no other
// key) loses nothing; a deleted row renumbered there is asked about and, on Yes,
// deleted by its new key; a modified one whose number another row took has its edits
// written, on Yes, to the row under its new key (the row under its old one is never
// written over; a part of the key this console changed too keeps this console's
// value); one renumbered there whose old number is free is written, on Yes, over the
// row under its new key as the grid shows it (never stored a second time under its
// old number). A deleted row whose number, or the number another console moved it to,
// holds a row this save stored (this console moved another row there) is not deleted.
class TStaleRowsScope
{
public:
    explicit TStaleRowsScope(TStaleRows *rows);
    ~TStaleRowsScope();
    TStaleRowsScope(const TStaleRowsScope &) = delete;
    TStaleRowsScope &operator=(const TStaleRowsScope &) = delete;

private:
    TStaleRows *FPrevious;
    int FSets, FKeys;
};

// ---------------------------------------------------------------- sets written as a set

// Stored rows a save writes as a set, not each by a key of a grid row: a ring's steps
// worked out again, a group's members renumbered by a drop, a main intersection's
// virtual intersections, a route's links, a page's arrows. The set is every stored row
// `Where` finds in `Table`; `AsRead` is the set as the window read it (a map by column
// of the table per row, the columns to compare), its rows told apart by the `Key`
// columns. `Name` names the set in the question (each row adds its key), and a set
// that goes with a grid row (`Model`, `Record`) shares that row's answer: left out on
// No, the row is left out too.
struct TStoredSet
{
    QString Table;
    QString Where; // its placeholders (":NAME") bound from Params
    QVariantMap Params;
    QStringList Key;
    QList<QVariantMap> AsRead;
    QString Name;
    const TGridModel *Model = nullptr;
    int Record = -1;
    // The columns of AsRead compared for a change (empty: every one). The others only
    // follow a row another console renumbered: a row gone under its key whose other
    // columns as read one row added since holds (and no other gone row does) is named
    // renumbered, "<Name> <key> → <key now>".
    QStringList Compared;
    // Where a row gone under its key is looked for besides the rows Where finds: a
    // WHERE part of Table (its placeholders bound from Params) finding the rows it may
    // stand under now, another console having renumbered it (the rows of its group or
    // of its name as read). The set's own rows and those whose key (of one column) is
    // among NotFollowed (the rows the window read beside the set: none of them is a
    // row renumbered since) are left out. One row there holding a gone row as read,
    // in every column of AsRead but the key's (one of them a column neither WHERE part
    // fixes), while it holds no other gone row, names that row renumbered as above; Yes
    // binds the row there by its key now, where the writer writes it (the second form
    // of CompareStoredSet hands it on). Empty: a gone row is looked for among the rows
    // Where finds only.
    QString FollowWhere;
    QVariantList NotFollowed;
    // Rows of a grid written each with a row of its own (a member list's changed
    // members): the record of Model each row of AsRead goes with, by its place. Such a
    // row is named in the question with its record and takes that record's answer
    // (Yes: written over; No: left as it stands, the set then not bound), as a set of
    // that row alone would; the others are asked about all the same. Empty: every row
    // goes with Record and the set's answer.
    QList<int> Records;
};

// Inside a save, before the statements that write `set`: its stored rows are read and
// locked (LockRowsSql) and compared with the set as read, by key, every column of
// AsRead exactly (SameStored; only those of Compared, when it names some): a row stored
// as read, changed, gone (deleted), stored and not read (added) or gone while one row
// added, or one row where FollowWhere looks, holds it as read (renumbered) since.
// True: nothing differs, or the operator let this console's set overwrite the other
// console's; the set is bound to the save, so the
// statements that write it pass the check of the statements run (an UPDATE or DELETE
// of `Table` whose WHERE part holds every "COLUMN = :NAME" condition of `Where` with
// the same value, an INSERT whose row holds those values). False: write none of it;
// the differences are noted in the scope's rows found (TStaleRowsScope: named in the
// one question, each row as "<Name> <key>") or the operator answered No. Without a
// scope a difference throws EGridSaveError naming the rows.
bool CompareStoredSet(QSqlDatabase db, const TStoredSet &set);
// As above; `renumbered` gets the rows of the set another console renumbered since
// (within Where, or followed to FollowWhere), each with its key as read (Key) and the
// key it stands under now (NewKey). When it returns true, those the operator lets this
// console's set go over (Yes): the writer writes such a row there, never a second time
// under its key as read. When it returns false, those found (named in the question, or
// left as they stand on No): rows the writer leaves alone, and no rows added beside the
// set. `gone`, when given, gets on true the rows another console deleted since that the
// operator's Yes lets go: no stored row is left to write.
bool CompareStoredSet(QSqlDatabase db, const TStoredSet &set, QList<TStaleRow> *renumbered,
                      QList<TStaleRow> *gone = nullptr);
// The key of a set's one row (of a one-column key) now: the key it stands under as
// `renumbered` (from the form above) says, else `keyAsRead`.
QVariant KeyNow(const QList<TStaleRow> &renumbered, const QVariant &keyAsRead);

// Stored rows a save writes each by its own key in one column (the road network's
// nodes, links, a link's points, a layer row), compared by key as read: `AsRead`
// holds, by the key's text, the rows stored under it as the window read them (a
// map by column of the table per row, the columns to compare; several rows under
// one key compared in the order of `Order`), an empty list for a key read as free
// (a new row's number). `Name` names the rows in the question (each adds its key).
struct TStoredKeyRows
{
    QString Table;
    QString KeyColumn;
    QStringList Order;
    QHash<QString, QList<QVariantMap>> AsRead;
    QString Name;
};

// CompareStoredSet for rows by key: inside a save, before the statements that write
// them, the stored rows of the keys are read and locked (only the columns compared,
// a chunk of keys a statement) and compared, exactly, with the rows as read: a key
// whose rows another console changed, deleted or stored (a number read as free)
// since. True: nothing differs, or the operator let this console's rows overwrite
// them; every key is bound to the save, so its statements that fix the key column to
// one of them (an UPDATE's or DELETE's WHERE part, an INSERT's row, a key of
// ExecForKeysOrThrow's list) pass the check of the statements run until the
// transaction (RunInTransaction), the scope that asked (TStaleRowsScope) or the
// TComparedRowsScope around it ends. False: write none of them (as CompareStoredSet).
bool CompareStoredKeyRows(QSqlDatabase db, const TStoredKeyRows &rows);

// While it lives, the sets and keys compared in it stay bound; at its end they are
// bound no longer: for a writer that ends its transaction itself.
class TComparedRowsScope
{
public:
    TComparedRowsScope();
    ~TComparedRowsScope();
    TComparedRowsScope(const TComparedRowsScope &) = delete;
    TComparedRowsScope &operator=(const TComparedRowsScope &) = delete;

private:
    qsizetype FSets, FKeys;
};

// Where the grid shows stored values worked out (a name or a code shown for a number
// stored, the bits of a stored byte in cells of their own), the loader keeps the
// stored values as read in this hidden column: a QVariantMap by column of the table.
// The check of a changed row compares the stored row with them in the columns the
// row's statements write, whatever the cells show.
extern const QString StoredAsReadColumnName;
TGridColumn StoredAsReadColumn();

// The text of a save that found such rows without a scope to ask through.
QString StaleRowsError(const QList<TStaleRow> &rows);

// For a row procedure that writes a stored value by a key of its own (an upsert, one
// column of a wider stored row), before it writes: inside a grid save of a modified
// or deleted row, the stored row `where` finds in `table` (its placeholders bound
// from `params`) is read and locked, and its `column` compared with the value the
// grid read in `gridColumn` and with this console's own `value`. Gone while the
// value as read was stored: deleted; a value other than both: changed. Such a row is
// noted as TStaleRowsScope says and its procedure left, unless the operator lets
// this console's row overwrite it. Elsewhere nothing. Inside any row procedure, the
// statements that then write `table` by the values `where` fixes are bound to the row
// (the check of the statements run, below).
void CheckStoredValue(QSqlDatabase db, const QString &table, const QString &where, const QVariantMap &params,
                      const QString &column, const QString &gridColumn, const QVariant &value);
// For a writer that works from a grid's rows as read without writing them (a copy of
// the rows shown to other places): `record` of `model` (its key as loaded `key`) is
// another console's since it was read (changed, deleted). Inside a scope
// (TStaleRowsScope) the record is noted among the rows found, and false returned,
// unless the operator lets this console's rows overwrite it (true: go on with the
// rows as read). Without a scope it throws EGridSaveError naming the row.
bool NoteStaleRecord(const TGridModel *model, int record, const TRowKey &key, TStaleKind kind);
// ---------------------------------------------------------------- the statements run
//
// Every statement the runners below run that writes an operator's table (the centre's
// master and plan tables, "SCS_M_...") is checked before it runs: it must be bound to
// rows this save read and compared, else it throws EGridSaveError (the save fails,
// nothing of it is stored) in every build. Bound are:
// - inside a grid save's row procedure (SaveGridRows): an UPDATE or DELETE by the
//   row's key as loaded, of the table and by the key columns of the row's first such
//   statement (which the save compares, TStaleRowsScope), or of another table of which
//   the grid read a column (a row spread over tables: its stored rows are compared
//   with the row as read in those columns before the first such write, a change there
//   noted as the row's); an INSERT (a row stored
//   anew: a duplicate key fails); an upsert or a write by a key of its own after
//   CheckStoredValue compared that stored value; a row the operator let overwrite
//   (Yes) by the key it stands under now;
// - a set compared as a set (CompareStoredSet) while its transaction is open: the
//   statements of its table that keep every "COLUMN = :NAME" condition of its WHERE;
// - while a TWholeWriteScope lives: a writer that replaces stored rows whole behind
//   the operator's question or adds rows only.
// A write of a table other than an operator's is not checked. `at` (the caller)
// names the writer in the refusal.

// Runs a prepared query; throws EGridSaveError with the database's text when it fails.
void ExecOrThrow(QSqlQuery &query, std::source_location at = std::source_location::current());
// Prepares `sql` on `db`, binds the named values (":NAME" or "NAME") and runs it; throws.
// Returns the number of rows affected. Inside a grid save, the first UPDATE or DELETE
// of a modified or deleted row by its key as loaded is checked first (TStaleRowsScope),
// and one that then touches no row of those it locked fails the save.
int ExecSqlOrThrow(QSqlDatabase db, const QString &sql, const QVariantMap &params,
                   std::source_location at = std::source_location::current());
// Inserts `rows` (values by column, as bound) into `table` with multi-row statements
// of at most MultiRowChunk(type, columns) rows (core/db/SqlDialect.h); `values` as
// MultiRowInsertSql takes them (a column's value inside an expression); throws.
// On MariaDB a chunk whose values are all plain (NULL, whole numbers, texts without
// quote, backslash or control character) goes as one statement with the values
// written into it: binding tens of thousands of values and preparing a statement of
// as many placeholders costs more than the server's work of the rows. The stored
// values are those binding stores.
void InsertRowsOrThrow(QSqlDatabase db, TDBType type, const QString &table, const QStringList &columns,
                       const QList<QVariantList> &rows, const QStringList &values = {},
                       std::source_location at = std::source_location::current());
// Runs `sql` with "%1" replaced by an IN list of the keys once for every chunk of at
// most MultiRowChunk(type) `keys` (bound, or on MariaDB written in as above); throws.
void ExecForKeysOrThrow(QSqlDatabase db, TDBType type, const QString &sql, const QVariantList &keys,
                        std::source_location at = std::source_location::current());

// Whether `table` is an operator's table: one of the centre's master and plan tables
// whose writes the statements run are checked for.
bool IsOperatorTable(const QString &table);

// While it lives, this thread's statements that write an operator's table pass the
// check above unbound: for the few writers outside the rule, each on the statement
// check's list (tests/layering/writers_outside_the_rule.txt) with its reason: rows
// replaced whole behind the operator's question (an imported file, data uploaded
// from a controller stored as the controller holds it) or rows only ever added.
class TWholeWriteScope
{
public:
    explicit TWholeWriteScope(const char *why);
    ~TWholeWriteScope();
    TWholeWriteScope(const TWholeWriteScope &) = delete;
    TWholeWriteScope &operator=(const TWholeWriteScope &) = delete;

private:
    const char *FPrevious;
};

// A value for a bound parameter: an empty text becomes NULL.
QVariant NullIfEmpty(const QVariant &value);

// ---------------------------------------------------------------- transactions

// Whether a transaction is open on the connection. MariaDB is asked
// (@@in_transaction); other databases answer from what StartTransaction /
// Commit / Rollback below recorded.
bool ConInTransaction(QSqlDatabase db);
bool ConStartTransaction(QSqlDatabase db);
bool ConCommit(QSqlDatabase db);
bool ConRollback(QSqlDatabase db);

struct TTransactionResult
{
    bool Ok = true;
    QString Error; // reason of a failure (the exception's text)
    bool OwnTransaction = false; // the call started (and so ended) the transaction
    // The connection was lost (found at the start, in a statement or at the
    // commit): nothing of the body is stored, except after an unknown outcome.
    bool ConnectionLost = false;
    // The commit was sent and its answer never came: the server may have
    // stored the work or not.
    bool OutcomeUnknown = false;
    QSqlError DbError; // the database's error, when one ended the work
};

// Runs `body` in a transaction on `db`: one is started unless the caller has one
// open. A transaction this call started is committed after `body` or rolled back
// when `body` throws (any std::exception) or the commit fails; one the caller had
// open is left to the caller (neither committed nor rolled back). EGridSaveError
// gives its Message() as the error, any other exception its what().
// A lost connection (at the start, in a statement of the body or at the commit)
// is reported to the connection's owner (NoteConnectionError), which reconnects;
// the work is never run again here: a save is written once or not at all.
TTransactionResult RunInTransaction(QSqlDatabase db, const std::function<void()> &body);

// ---------------------------------------------------------------- numbered grids

// Empties the grid and creates `rows` records numbered 1 up in `numberCol`,
// state "N", key as loaded empty (InitTableView).
void InitTableView(TGridModel *model, int numberCol, int stateCol, int rows);
// Record r gets phase r div 2 + 1 and ring r mod 2 + 1, state "N".
void InitPhaseTableView(TGridModel *model, int phaseCol, int ringCol, int rows, int stateCol);
// `rows` records with state "N" and nothing else.
void InitTableView_Without_KeyValue(TGridModel *model, int stateCol, int rows);

// ---------------------------------------------------------------- states

// The state of a record after an edit: "I" without a key as loaded, "M" with
// one; a record marked "D" stays "D".
// Whether a record has no key as loaded in `keyCol` (the key column, or a
// column that stands for it).
bool NoKeyIn(const TGridModel &model, int rec, int keyCol);
QString GetStateVal(const TGridModel *model, int rec, int stateCol, int keyCol);

// ---------------------------------------------------------------- checks

struct TGridCheckResult
{
    bool Ok = true;
    enum Kind { None, Required, Duplicate } Problem = None;
    int Record = -1;
    int Column = -1;
};

// Visits the changed records (state not "N"; empty counts as "N") in record
// order. For each: every required column must hold a text; with dupCheck, no
// other record (any state, deleted ones included) may hold the same values in
// all `keyCols`. With skipEmptyKeys, records whose key text is empty are not
// compared (Duplicate). The first problem ends the check.
TGridCheckResult CheckGridRows(const TGridModel &model, const QList<int> &keyCols, const QList<int> &requiredCols,
                               int stateCol, bool dupCheck, bool skipEmptyKeys = false);

// The Tag-1 columns of a model.
QList<int> RequiredColumns(const TGridModel &model);

// ---------------------------------------------------------------- save protocol

struct TGridSaveResult
{
    bool Ok = true;
    int Count = 0; // records passed on to the procedure
    QString Error; // reason of a failure (the exception's text)
    int FailedRecord = -1; // record being saved when it failed (-1: commit or protocol)
    int LastRecord = -1; // last record passed on
    TRowKey LastKey; // its key as loaded (empty when none)
    bool OwnTransaction = false; // the save started (and so ended) the transaction
    bool ConnectionLost = false; // as TTransactionResult
    bool OutcomeUnknown = false;
    QSqlError DbError;
};

// The procedure that writes one changed row (throws to fail the save).
using TGridRowSaveProc = std::function<void(const TGridRow &row)>;

// What a save does with a changed record that has no key as loaded (an inserted
// one always goes on to the procedure).
enum class TKeylessRows {
    // A modified or deleted record without a key ends the save: the grid is broken.
    Abort,
    // A deleted record without a key was never stored: it is passed over (not
    // counted). A modified one without a key has no stored row to update (a row
    // shown from elsewhere): it goes on to the procedure, which inserts it.
    SkipDeletedPassModified,
};

// The save protocol: starts a transaction on `db` unless one is open; for every
// record in record order whose state is not "N" (empty counts as "N"), calls
// proc with the row (values by name, state, key as loaded). A record other than
// inserted without a key as loaded is handled as `keyless` says (by default it
// ends the save). Any exception of the procedure
// ends the save; a transaction this call started is committed after the last row
// or rolled back on a failure, one the caller had open is left to the caller
// (neither committed nor rolled back). The model is not changed at all, so after
// a failure the grid still holds every edit and state.
TGridSaveResult SaveGridRows(const TGridModel &model, QSqlDatabase db, const TGridRowSaveProc &proc,
                             TKeylessRows keyless = TKeylessRows::Abort);
