/*
 * Holds the data rules behind the intersection algorithm panel and its two direction grids. Params
 * is the single list of panel columns, and ColumnsOf splits it by table. TPanelRows, ReadPanel,
 * SavePanel and KeptPanelValues all rely on that split, and ReadPanel must read an intersection's
 * rows before SavePanel can take its values. SaveGridRow turns one grid row's state into a DELETE,
 * UPDATE or INSERT keyed by the intersection number and the table's index column. StateAfterEdit,
 * ApplyLinkQueueDefaults and CheckDirections maintain the row states and direction values those
 * statements depend on.
 */
#include "intersection/AlgorithmRules.h"

#include <QSqlQuery>
#include <QVariantMap>

namespace Algorithm {

const QList<TParam> &Params()
{
    using T = TTable;
    // Built once on first use. Of the 35 entries, five belong to the queue table and the rest to
    // the algorithm table. INT_DSDEGREE1 and INT_DSDEGREE2 come after the queue entries but still
    // belong to the algorithm table. For example, INT_MDSSELECT is a two-item radio group that
    // Default sets to 1.
    static const QList<TParam> params{
        {"INT_MDSSELECT", T::Algorithm, 2, 1},
        {"INT_ALPHA", T::Algorithm, 0, 60},
        {"INT_FORCETRC", T::Algorithm, 2, 0},
        {"INT_CONDEGREE1", T::Algorithm, 0, 50},
        {"INT_CONDEGREE2", T::Algorithm, 0, 30},
        {"INT_CONDEGREE3", T::Algorithm, 0, 15},
        {"INT_FDSFACTOR1", T::Algorithm, 0, 5},
        {"INT_FDSFACTOR2", T::Algorithm, 0, 3},
        {"INT_FDSFACTOR3", T::Algorithm, 0, 2},
        {"INT_FCCLY1", T::Algorithm, 0, 60},
        {"INT_FCCLY2", T::Algorithm, 0, 90},
        {"INT_FCCLC1", T::Algorithm, 0, 60},
        {"INT_FCCLC2", T::Algorithm, 0, 100},
        {"INT_ASAMAXISMAIN", T::Algorithm, 2, -1},
        {"INT_ASAMINFLOW1", T::Algorithm, 0, -1},
        {"INT_ASAMOUTFLOW1", T::Algorithm, 0, -1},
        {"INT_ASAMINFLOW2", T::Algorithm, 0, -1},
        {"INT_ASAMOUTFLOW2", T::Algorithm, 0, -1},
        {"INT_STOSCNTL1", T::Algorithm, 2, -1},
        {"INT_STOSCNTL2", T::Algorithm, 2, -1},
        {"INT_STOSCNTL3", T::Algorithm, 2, -1},
        {"INT_STOSCNTL4", T::Algorithm, 2, -1},
        {"INT_RAMPCNTLFLAG", T::Algorithm, 2, -1},
        {"INT_RAMPCNTLOFFSETMTD", T::Algorithm, 2, -1},
        {"INT_RAMPCNTLBALOFFSET", T::Algorithm, 0, -1},
        {"INT_RAMPCNTLOUTOFFSET", T::Algorithm, 0, -1},
        {"INT_RAMPCNTLDOSTDIR", T::Algorithm, 4, -1},
        {"INT_RAMPKVALUE", T::Algorithm, 0, -1},
        {"INT_WGH1", T::Queue, 0, 5},
        {"INT_WGH2", T::Queue, 0, 3},
        {"INT_WGH3", T::Queue, 0, 2},
        {"INT_SPLITCORRMTD", T::Queue, 3, 1},
        {"INT_SPLITFATOR", T::Queue, 0, 3},
        {"INT_DSDEGREE1", T::Algorithm, 0, 95},
        {"INT_DSDEGREE2", T::Algorithm, 0, 70},
    };
    return params;
}

namespace {

// Keeps Params order within the table, and the same list serves as the SELECT list and as the
// value columns.
QStringList ColumnsOf(TTable table)
{
    QStringList cols;
    for (const TParam &p : Params())
        if (p.Table == table)
            cols << p.Column;
    return cols;
}

QVariant IntOrZero(const QVariant &v)
{
    // Null or empty-text values become 0. Any other value goes through toInt, which also yields 0
    // for text that is not a number.
    return v.isNull() || v.toString().isEmpty() ? QVariant(0) : QVariant(v.toInt());
}

} // namespace

TPanelRows::TPanelRows(const QString &lcCaption)
{
    TGridColumn lc(QStringLiteral("INT_LCNO"));
    lc.Caption = lcCaption;
    const QStringList key{QStringLiteral("INT_LCNO")};
    // Both stored rows are keyed by INT_LCNO alone, which has a single grid column carrying the
    // given caption.
    Algorithm = std::make_unique<TStoredRows>(QStringLiteral("SCS_M_INTALGORITHM"), key, ColumnsOf(TTable::Algorithm),
                                              TGridColumns{lc});
    Queue = std::make_unique<TStoredRows>(QStringLiteral("SCS_M_INTQUEUE"), key, ColumnsOf(TTable::Queue),
                                          TGridColumns{lc});
}

void ReadPanel(QSqlDatabase db, TPanelRows &rows, int lcNo)
{
    for (TStoredRows *stored : {rows.Algorithm.get(), rows.Queue.get()}) {
        stored->Clear();
        // The table is told apart by comparing pointers, so both tables go through the same steps.
        const QStringList cols = ColumnsOf(stored == rows.Algorithm.get() ? TTable::Algorithm : TTable::Queue);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE INT_LCNO = :INT_LCNO")
                      .arg(cols.join(QStringLiteral(", ")), stored->Table()));
        q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
        ExecOrThrow(q);
        QVariantMap values;
        // Only the first row is read. With no row, every column is recorded as null and the read
        // is marked as not found.
        const bool found = q.next();
        for (const QString &c : cols)
            values.insert(c, found ? q.value(c) : QVariant());
        stored->AddRead({lcNo}, values, found);
    }
}

int SavePanel(QSqlDatabase db, const TPanelRows &rows, int lcNo, const QHash<QString, int> &values)
{
    int written = 0;
    for (TStoredRows *stored : {rows.Algorithm.get(), rows.Queue.get()}) {
        const QStringList cols = ColumnsOf(stored == rows.Algorithm.get() ? TTable::Algorithm : TTable::Queue);
        QVariantMap shown;
        for (const QString &c : cols)
            shown.insert(c, values.value(c, 0));
        // Take fails when lcNo's row was not read first, and that is reported by throwing.
        if (!stored->Take({lcNo}, shown))
            throw EGridSaveError(QStringLiteral("%1 %2: the panel was not read").arg(stored->Table()).arg(lcNo));
        // The algorithm table is written before the queue table. A throw while writing the queue
        // table leaves the earlier write to the caller's transaction. The result is the sum of
        // both write counts.
        written += stored->Write(db);
    }
    return written;
}

QHash<QString, int> KeptPanelValues(const TPanelRows &rows)
{
    QHash<QString, int> values;
    for (const TStoredRows *stored : {rows.Algorithm.get(), rows.Queue.get()})
        for (const TStoredRows::TChange &c : stored->Changed())
            for (auto it = c.Values.cbegin(); it != c.Values.cend(); ++it)
                values.insert(it.key(), it.value().toInt());
    return values;
}

const TGridTable &LinkQueue()
{
    // The index column comes first among the values, as the TGridTable layout requires.
    static const TGridTable t{"SCS_M_INTLINKQUEUE",
                              "INT_DIRINDEX",
                              {"INT_DIRINDEX", "INT_DOCSPD1", "INT_DOCSPD2", "INT_THDOC", "INT_ADJSTFATOR",
                               "INT_DIRSTANDARDDS", "INT_DIRSTANDARDQL"}};
    return t;
}

const TGridTable &SpillBack()
{
    static const TGridTable t{"SCS_M_INTSPILLBACK",
                              "INT_SPILLBACKINDEX",
                              {"INT_SPILLBACKINDEX", "INT_SPILLBACKINT", "INT_SPILLBACKPHASE1", "INT_SPILLBACKPHASE2",
                               "INT_SPILLBACKLENGTH", "INT_SPILLBACKTHOCQL", "INT_SPILLBACKOFFSET",
                               "INT_SPILLBACKSTARTHOUR", "INT_SPILLBACKSTARTMIN", "INT_SPILLBACKENDHOUR",
                               "INT_SPILLBACKENDMIN", "INT_SPILLBACKACTIVE"}};
    return t;
}

void SaveGridRow(QSqlDatabase db, const TGridTable &t, int lcNo, const TGridRow &row)
{
    const TRowKey &key = row.KeyValue;
    // The WHERE clause binds the key as loaded rather than the current cells, so a row whose
    // direction was edited updates or deletes the stored row that held the old direction.
    const QString where = " WHERE INT_LCNO = :KEY_INT_LCNO AND " + t.Index + " = :KEY_" + t.Index;
    QVariantMap params;
    QString sql;
    switch (row.State) {
    case TRowState::Unchanged:
        return;
    case TRowState::Deleted:
        // A key with fewer than two parts marks a row that was never stored.
        if (key.Size() < 2)
            return; // a prepared row that was never stored
        sql = "DELETE FROM " + t.Table + where;
        break;
    case TRowState::Modified: {
        QStringList sets;
        for (const QString &c : t.Values) {
            sets << c + " = :" + c;
            // Every value column, the direction included, is written, and empty cells are stored
            // as 0.
            params[":" + c] = IntOrZero(row[c]);
        }
        sql = "UPDATE " + t.Table + " SET " + sets.join(", ") + where;
        break;
    }
    case TRowState::Inserted:
        for (const QString &c : t.Values)
            params[":" + c] = IntOrZero(row[c]);
        // An inserted row takes its intersection number from lcNo rather than from a key.
        params[":INT_LCNO"] = lcNo;
        sql = "INSERT INTO " + t.Table + " (INT_LCNO, " + t.Values.join(", ")
            + ") VALUES (:INT_LCNO, :" + t.Values.join(", :") + ")";
        break;
    }
    // DELETE and UPDATE both need the stored key of two parts, intersection and index.
    if (row.State != TRowState::Inserted) {
        if (key.Size() < 2)
            throw EGridSaveError(QStringLiteral("%1: a changed row without its stored key").arg(t.Table));
        params[":KEY_INT_LCNO"] = key.Part(0);
        params[":KEY_" + t.Index] = key.Part(1);
    }
    ExecSqlOrThrow(db, sql, params);
}

QString StateAfterEdit(const QString &state, bool hasKey)
{
    // A row with no state yet counts as new. For "N", a row with a loaded key becomes "M"; one
    // without a key becomes "I".
    if (state.isEmpty())
        return RowState::Inserted;
    if (state == RowState::Unchanged)
        return hasKey ? RowState::Modified : RowState::Inserted;
    return state;
}

int ApplyLinkQueueDefaults(TGridModel *m, int lcNo)
{
    const int dirCol = m->ColumnIndex("INT_DIRINDEX");
    int rec = -1;
    // Finds the first row whose direction text is "1", skipping null cells.
    for (int r = 0; r < m->RecordCount() && rec < 0; ++r)
        if (!m->Value(r, dirCol).isNull() && m->Text(r, dirCol) == QLatin1String("1"))
            rec = r;
    const auto hook = m->EditHook;
    // The hook is swapped for a no-op so the EditValue calls below do not recompute the state that
    // was just set. The previous hook is restored afterwards.
    m->EditHook = [](int, int) {}; // the state is set below
    if (rec < 0) {
        rec = m->AppendRecord();
        m->SetValue(rec, dirCol, 1);
        m->SetKeyValue(rec, TRowKey{lcNo, 1});
        m->SetState(rec, RowState::Inserted);
    } else if (m->State(rec) != RowState::Inserted) {
        m->SetState(rec, RowState::Modified);
    }
    const QList<QPair<const char *, int>> defaults{{"INT_DOCSPD1", 70},      {"INT_DOCSPD2", 15},
                                                   {"INT_THDOC", 7},         {"INT_ADJSTFATOR", 6},
                                                   {"INT_DIRSTANDARDDS", 8}, {"INT_DIRSTANDARDQL", 200}};
    for (const auto &[col, value] : defaults)
        m->EditValue(rec, m->ColumnIndex(col), value);
    m->EditHook = hook;
    return rec;
}

TGridCheckResult CheckDirections(const TGridModel &m)
{
    // The direction is taken to be the model's first column.
    const int dir = 0;
    TGridCheckResult r;
    for (int rec = 0; rec < m.RecordCount(); ++rec) {
        const QString state = m.State(rec);
        // Only changed rows are checked, but they are compared against every row.
        if (!RowState::IsChanged(state))
            continue;
        const QString value = m.Text(rec, dir);
        if (value.isEmpty()) {
            if (state == RowState::Deleted)
                continue; // a prepared row marked for deletion writes nothing
            return {false, TGridCheckResult::Required, rec, dir};
        }
        // Compares against all other rows whatever their state, deleted ones included. For
        // example, a changed row holding "2" while an unchanged row also holds "2" reports
        // Duplicate at the changed row.
        for (int other = 0; other < m.RecordCount(); ++other)
            if (other != rec && m.Text(other, dir) == value)
                return {false, TGridCheckResult::Duplicate, rec, dir};
    }
    return r;
}

} // namespace Algorithm
