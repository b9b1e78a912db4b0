#include "core/grid/GridSave.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "core/db/SqlDialect.h"
#include "foundation/DbConnection.h"

// ---------------------------------------------------------------- errors

void ExecOrThrow(QSqlQuery &query)
{
    if (!query.exec())
        throw EGridSaveError(StatementError(query));
}

int ExecSqlOrThrow(QSqlDatabase db, const QString &sql, const QVariantMap &params)
{
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    for (auto it = params.cbegin(); ok && it != params.cend(); ++it)
        q.bindValue(it.key().startsWith(':') ? it.key() : ':' + it.key(), it.value());
    ok = ok && q.exec();
    if (!ok) {
        const QSqlError e = StatementError(q);
        NoteConnectionError(db, e); // a lost connection: its owner reconnects
        throw EGridSaveError(e);
    }
    return q.numRowsAffected();
}

namespace {
// A value written into a MariaDB statement as the literal the server reads as the
// bound value: NULL (an empty variant, a null text), a whole number, or a text in
// quotes when it holds no character that would need an escape (a quote, a
// backslash, a control character), so the server's escape mode does not matter.
// False for anything else.
bool AppendLiteral(QString &sql, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sql += QLatin1String("NULL");
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        sql += QString::number(value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sql += QString::number(value.toULongLong());
        return true;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull()) {
            sql += QLatin1String("NULL");
            return true;
        }
        for (const QChar c : text)
            if (c == QLatin1Char('\'') || c == QLatin1Char('\\') || c.unicode() < 0x20)
                return false;
        sql += QLatin1Char('\'');
        sql += text;
        sql += QLatin1Char('\'');
        return true;
    }
    default:
        return false;
    }
}

// `marks` with each "?" replaced by the next of `values` as a literal; false when
// one cannot be written in.
bool WithLiterals(const QString &marks, const QVariantList &values, QString *sql)
{
    sql->clear();
    sql->reserve(marks.size() + values.size() * 12);
    qsizetype next = 0, from = 0;
    for (qsizetype at = marks.indexOf(QLatin1Char('?')); at >= 0; at = marks.indexOf(QLatin1Char('?'), from)) {
        sql->append(QStringView(marks).mid(from, at - from));
        if (next >= values.size() || !AppendLiteral(*sql, values.at(next++))) return false;
        from = at + 1;
    }
    sql->append(QStringView(marks).mid(from));
    return next == values.size();
}

// The statements of the chunks of one call: every whole chunk runs one statement,
// prepared once and run again with the next chunk's values, so that the server
// reads and plans it once and no round trip goes to preparing it again. On MariaDB
// a chunk of plain values runs as text with its values written in.
class TChunkRunner
{
public:
    TChunkRunner(QSqlDatabase db, TDBType type) : FDb(db), FFull(db), FLiterals(type == dtMariaDB) {}
    // Runs `sql` with `values`; `whole`: the statement of every whole chunk.
    void Run(const QString &sql, const QVariantList &values, bool whole)
    {
        if (FLiterals && WithLiterals(sql, values, &FText)) {
            QSqlQuery q(FDb);
            if (!q.exec(FText)) Fail(q);
            return;
        }
        QSqlQuery part(FDb);
        QSqlQuery &q = whole ? FFull : part;
        bool ok = true;
        if (!whole || !FPrepared) {
            ok = q.prepare(sql);
            FPrepared = whole && ok;
        }
        for (qsizetype i = 0; ok && i < values.size(); ++i)
            q.bindValue(int(i), values.at(i));
        ok = ok && q.exec();
        if (!ok) Fail(q);
    }

private:
    [[noreturn]] void Fail(const QSqlQuery &q)
    {
        const QSqlError e = StatementError(q);
        NoteConnectionError(FDb, e);
        throw EGridSaveError(e);
    }
    QSqlDatabase FDb;
    QSqlQuery FFull;
    bool FPrepared = false;
    const bool FLiterals;
    QString FText;
};
} // namespace

void InsertRowsOrThrow(QSqlDatabase db, TDBType type, const QString &table, const QStringList &columns,
                       const QList<QVariantList> &rows, const QStringList &marks)
{
    TChunkRunner runner(db, type);
    QString full; // the statement of a whole chunk, made once
    const int chunk = MultiRowChunk(type, int(columns.size()));
    for (qsizetype start = 0; start < rows.size(); start += chunk) {
        const int n = int(qMin<qsizetype>(chunk, rows.size() - start));
        if (n == chunk && full.isEmpty()) full = MultiRowInsertSql(type, table, columns, n, marks);
        QVariantList values;
        values.reserve(n * columns.size());
        for (qsizetype i = start; i < start + n; ++i)
            for (int c = 0; c < columns.size(); ++c) values.append(rows.at(i).value(c));
        runner.Run(n == chunk ? full : MultiRowInsertSql(type, table, columns, n, marks), values, n == chunk);
    }
}

void ExecForKeysOrThrow(QSqlDatabase db, TDBType type, const QString &sql, const QVariantList &keys)
{
    TChunkRunner runner(db, type);
    const int most = MultiRowChunk(type);
    for (qsizetype start = 0; start < keys.size(); start += most) {
        const QVariantList chunk = keys.mid(start, most);
        const bool whole = chunk.size() == most;
        runner.Run(sql.arg(QStringLiteral("IN (") + QStringList(chunk.size(), QStringLiteral("?")).join(QLatin1Char(','))
                           + QLatin1Char(')')),
                   chunk, whole);
    }
}

QVariant NullIfEmpty(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant();
    return value;
}

// ---------------------------------------------------------------- transactions

// Transactions opened through the functions below, by connection name. The
// connections of the grid kit live on the user-interface thread, so this needs no lock.
static QHash<QString, bool> &TxOpen()
{
    static QHash<QString, bool> open;
    return open;
}

bool ConInTransaction(QSqlDatabase db)
{
    if (!db.isOpen())
        return false;
    if (db.driverName() == QLatin1String("QMYSQL") || db.driverName() == QLatin1String("QMARIADB")) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT @@in_transaction")) && q.next())
            return q.value(0).toInt() != 0;
    }
    return TxOpen().value(db.connectionName(), false);
}

static void SetTx(const QSqlDatabase &db, bool open)
{
    TxOpen().insert(db.connectionName(), open);
}

static QSqlError ConnectionCallError(const QSqlDatabase &db);

// A connection call that failed because the connection is gone is reported to the
// connection's owner, which reconnects (every caller of these, not only
// RunInTransaction, finds the connection usable at its next save).
static void NoteFailedCall(const QSqlDatabase &db)
{
    const QSqlError e = ConnectionCallError(db);
    if (IsConnectionLost(e)) {
        SetTx(db, false);
        NoteConnectionError(db, e);
    }
}

bool ConStartTransaction(QSqlDatabase db)
{
    const bool ok = db.transaction();
    if (ok)
        SetTx(db, true);
    else
        NoteFailedCall(db);
    return ok;
}

bool ConCommit(QSqlDatabase db)
{
    const bool ok = db.commit();
    if (ok)
        SetTx(db, false);
    else
        NoteFailedCall(db);
    return ok;
}

bool ConRollback(QSqlDatabase db)
{
    const bool ok = db.rollback();
    SetTx(db, false);
    if (!ok)
        NoteFailedCall(db);
    return ok;
}

// The error of a connection call (transaction, commit) that failed; a connection
// that is not open leaves none behind.
static QSqlError ConnectionCallError(const QSqlDatabase &db)
{
    const QSqlError e = db.lastError();
    if (!db.isOpen() && (!e.isValid() || !IsConnectionLost(e)))
        return NotOpenError();
    return e.isValid() ? e : QSqlError(QStringLiteral("database error"), QString(), QSqlError::UnknownError);
}

void ThrowSaveFailure(const QString &error, const QSqlError &dbError)
{
    if (dbError.isValid())
        throw EGridSaveError(dbError);
    throw EGridSaveError(error);
}

TTransactionResult RunInTransaction(QSqlDatabase db, const std::function<void()> &body)
{
    TTransactionResult r;
    r.OwnTransaction = !ConInTransaction(db);
    if (r.OwnTransaction && !ConStartTransaction(db)) {
        r.Ok = false;
        r.DbError = ConnectionCallError(db);
        r.Error = r.DbError.text().trimmed();
        r.ConnectionLost = NoteConnectionError(db, r.DbError);
        SetTx(db, false);
        return r;
    }
    bool committing = false;
    try {
        if (body)
            body();
        committing = r.OwnTransaction;
        if (r.OwnTransaction && !ConCommit(db))
            throw EGridSaveError(ConnectionCallError(db));
        committing = false;
    } catch (const EGridSaveError &e) {
        r.Ok = false;
        r.Error = e.Message();
        r.DbError = e.DbError();
    } catch (const std::exception &e) {
        r.Ok = false;
        r.Error = QString::fromUtf8(e.what());
    }
    if (r.Ok)
        return r;
    if (r.DbError.isValid() && IsConnectionLost(r.DbError)) {
        r.ConnectionLost = true;
        // A commit that went out and was never answered may have been stored.
        r.OutcomeUnknown = committing;
        // The server rolls back what a lost session left open; the connection
        // is closed and opened again by its owner.
        SetTx(db, false);
        NoteConnectionError(db, r.DbError);
        return r;
    }
    if (r.OwnTransaction && !ConRollback(db))
        NoteConnectionError(db, ConnectionCallError(db));
    return r;
}

// ---------------------------------------------------------------- numbered grids

void InitTableView(TGridModel *model, int numberCol, int stateCol, int rows)
{
    if (!model)
        return;
    model->BeginUpdate();
    model->Clear();
    for (int r = 0; r < rows; ++r) {
        const int rec = model->AppendRecord();
        model->SetValue(rec, numberCol, r + 1);
        model->SetValue(rec, stateCol, RowState::Unchanged);
    }
    model->EndUpdate();
}

void InitPhaseTableView(TGridModel *model, int phaseCol, int ringCol, int rows, int stateCol)
{
    if (!model)
        return;
    model->BeginUpdate();
    model->Clear();
    for (int r = 0; r < rows; ++r) {
        const int rec = model->AppendRecord();
        model->SetValue(rec, phaseCol, r / 2 + 1);
        model->SetValue(rec, ringCol, r % 2 + 1);
        model->SetValue(rec, stateCol, RowState::Unchanged);
    }
    model->EndUpdate();
}

void InitTableView_Without_KeyValue(TGridModel *model, int stateCol, int rows)
{
    if (!model)
        return;
    model->BeginUpdate();
    model->Clear();
    for (int r = 0; r < rows; ++r)
        model->SetValue(model->AppendRecord(), stateCol, RowState::Unchanged);
    model->EndUpdate();
}

// ---------------------------------------------------------------- states

bool NoKeyIn(const TGridModel &model, int rec, int keyCol)
{
    return keyCol == model.KeyValueIdx() ? model.KeyValue(rec).IsEmpty() : model.Text(rec, keyCol).isEmpty();
}

QString GetStateVal(const TGridModel *model, int rec, int stateCol, int keyCol)
{
    if (!model || rec < 0 || rec >= model->RecordCount())
        return QString();
    if (model->Text(rec, stateCol) == RowState::Deleted)
        return RowState::Deleted;
    return NoKeyIn(*model, rec, keyCol) ? RowState::Inserted : RowState::Modified;
}

// ---------------------------------------------------------------- checks

static QString KeyText(const TGridModel &m, int rec, const QList<int> &cols)
{
    QStringList parts;
    for (int c : cols)
        parts << m.Text(rec, c);
    return parts.join(QChar(0x1F));
}

TGridCheckResult CheckGridRows(const TGridModel &m, const QList<int> &keyCols,
                               const QList<int> &requiredCols, int stateCol, bool dupCheck,
                               bool skipEmptyKeys)
{
    TGridCheckResult r;
    const int n = m.RecordCount();
    for (int rec = 0; rec < n; ++rec) {
        if (!RowState::IsChanged(m.Text(rec, stateCol)))
            continue;
        for (int c : requiredCols) {
            if (m.Text(rec, c).isEmpty()) {
                r.Ok = false;
                r.Problem = TGridCheckResult::Required;
                r.Record = rec;
                r.Column = c;
                return r;
            }
        }
        if (!dupCheck || keyCols.isEmpty())
            continue;
        const QString key = KeyText(m, rec, keyCols);
        bool empty = true;
        for (int c : keyCols)
            empty = empty && m.Text(rec, c).isEmpty();
        if (skipEmptyKeys && empty)
            continue;
        for (int other = 0; other < n; ++other) {
            if (other == rec)
                continue;
            if (KeyText(m, other, keyCols) == key) {
                r.Ok = false;
                r.Problem = TGridCheckResult::Duplicate;
                r.Record = rec;
                r.Column = keyCols.first();
                return r;
            }
        }
    }
    return r;
}

QList<int> RequiredColumns(const TGridModel &model)
{
    QList<int> cols;
    for (int c = 0; c < model.ColumnCount(); ++c)
        if (model.Column(c).Tag == 1)
            cols.append(c);
    return cols;
}

// ---------------------------------------------------------------- save protocol

TGridSaveResult SaveGridRows(const TGridModel &model, QSqlDatabase db, const TGridRowSaveProc &proc,
                             TKeylessRows keyless)
{
    TGridSaveResult r;
    const TTransactionResult tx = RunInTransaction(db, [&] {
        for (int rec = 0; rec < model.RecordCount(); ++rec) {
            const QString state = model.State(rec);
            if (!RowState::IsChanged(state))
                continue;
            const TGridRow row = model.Row(rec);
            const bool noKey = !row.IsInserted() && row.KeyValue.IsEmpty();
            const bool lenient = keyless == TKeylessRows::SkipDeletedPassModified;
            if (noKey && lenient && row.IsDeleted())
                continue; // never stored: nothing to delete
            ++r.Count;
            r.LastRecord = rec;
            r.LastKey = row.KeyValue;
            r.FailedRecord = rec;
            if (noKey && !(lenient && row.IsModified()))
                throw EGridSaveError(QStringLiteral("Operation aborted"));
            if (proc)
                proc(row);
            r.FailedRecord = -1;
        }
    });
    r.Ok = tx.Ok;
    r.Error = tx.Error;
    r.OwnTransaction = tx.OwnTransaction;
    r.ConnectionLost = tx.ConnectionLost;
    r.OutcomeUnknown = tx.OutcomeUnknown;
    r.DbError = tx.DbError;
    return r;
}
