/*
 * Supplies the columns, searches and loading of the agency grid (SCS_M_INTPPCMANAGER) and the
 * priority-list grid (SCS_M_INTPPC), and the one statement each changed row needs. Loading stores
 * each row's key as read (KeyValue); the save functions find Modified and Deleted rows by that
 * key, not by the current cells, so a row whose numbers the operator changed updates the stored
 * row it was read from. Numbers are bound through NumberOrZero and descriptions through
 * TextOrEmpty, and Unchanged rows run nothing.
 */
#include "network/PpcBoard.h"

#include "core/grid/GridSave.h"

namespace PpcBoard {

namespace {
// The stored column of a priority entry's description.
const QString kStoredComment = QStringLiteral("PPCN_COMMENTS");
} // namespace

// A description cell as bound: its text, an empty cell as an empty text.
QString TextOrEmpty(const QVariant &value)
{
    // A null variant's toString is a null QString; it is swapped for an empty literal so the bound
    // value is empty text rather than a null string.
    const QString t = value.toString();
    return t.isNull() ? QStringLiteral("") : t;
}

// Whitespace is trimmed before the conversion: " 7 " gives 7, while "", "abc", "3.5" or a number
// beyond the 64-bit range give 0. 4294967295 fits easily, so the widest route or vehicle number
// survives.
qint64 NumberOrZero(const QVariant &value)
{
    bool ok = false;
    const qint64 v = value.toString().trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// The agency number is required and edited with the one-byte spin editor; the type and description
// are free cells, the description left-aligned.
TGridColumns ManagerColumns()
{
    return {
        TGridColumn(QStringLiteral("PPC_MANAGER")).Key(QStringLiteral("gtvPPCManagerPPC_MANAGER.Caption")).W(120)
            .Ed(QStringLiteral("cxEditRepositorySpinItem1Byte")).Req(),
        TGridColumn(QStringLiteral("PPC_TYPE")).Key(QStringLiteral("gtvPPCManagerPPC_TYPE.Caption")).W(140),
        TGridColumn(QStringLiteral("PPCM_COMMENTS")).Key(QStringLiteral("gtvPPCManagerPPCM_COMMENTS.Caption")).W(300)
            .Left(),
    };
}

QString ManagerSearchSql()
{
    // Ordered by agency number, the column ManagerKeys names as the row key.
    return QStringLiteral("SELECT PPC_MANAGER, PPC_TYPE, PPCM_COMMENTS FROM SCS_M_INTPPCMANAGER ORDER BY PPC_MANAGER");
}

void LoadManagers(TGridModel &model, QSqlQuery &query)
{
    // ManagerKeys makes PPC_MANAGER the row key, so KeyValue part 0 is the agency number as
    // loaded, which SaveManagerRow uses to find the stored row.
    model.LoadQuery(query, ManagerKeys);
}

void SaveManagerRow(QSqlDatabase db, const TGridRow &row)
{
    QVariantMap values{{QStringLiteral(":PPC_MANAGER"), NumberOrZero(row[QStringLiteral("PPC_MANAGER")])},
                       {QStringLiteral(":PPC_TYPE"), NumberOrZero(row[QStringLiteral("PPC_TYPE")])},
                       {QStringLiteral(":PPCM_COMMENTS"), TextOrEmpty(row[QStringLiteral("PPCM_COMMENTS")])}};
    // The loaded agency number; an inserted row has no stored row to find, so only Modified and
    // Deleted use it.
    const QVariant key = NumberOrZero(row.KeyValue.Part(0));
    switch (row.State) {
    case TRowState::Inserted:
        ExecSqlOrThrow(db, QStringLiteral("INSERT INTO SCS_M_INTPPCMANAGER ( PPC_MANAGER, PPC_TYPE, PPCM_COMMENTS )"
                                          "VALUES( :PPC_MANAGER, :PPC_TYPE, :PPCM_COMMENTS )"),
                       values);
        break;
    case TRowState::Modified:
        // The WHERE binds the loaded number while SET binds the cell, so editing agency 3 to 5
        // rewrites the stored row 3 as 5.
        values[QStringLiteral(":KEY_PPC_MANAGER")] = key;
        ExecSqlOrThrow(db, QStringLiteral("UPDATE SCS_M_INTPPCMANAGER SET PPC_MANAGER = :PPC_MANAGER, PPC_TYPE = :PPC_TYPE, "
                                          "PPCM_COMMENTS = :PPCM_COMMENTS WHERE PPC_MANAGER = :KEY_PPC_MANAGER"),
                       values);
        break;
    case TRowState::Deleted:
        // A delete binds only the loaded key; the cell values are not needed.
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTPPCMANAGER WHERE PPC_MANAGER = :KEY_PPC_MANAGER"),
                       {{QStringLiteral(":KEY_PPC_MANAGER"), key}});
        break;
    case TRowState::Unchanged:
        break;
    }
}

TGridColumns EntryColumns(const QString &commentColumn)
{
    // The option board register is told apart by its comment column name; it takes the gtvGrid
    // caption keys and makes the description required.
    const bool optionBoard = commentColumn == QLatin1String("PPC_COMMENTS");
    const QString view = optionBoard ? QStringLiteral("gtvGrid") : QStringLiteral("gtvPPC");
    // Caption keys join the view name and column name, e.g. "gtvPPC" + "PPCN_COMMENTS" +
    // ".Caption" gives "gtvPPCPPCN_COMMENTS.Caption".
    TGridColumn comment = TGridColumn(commentColumn).Key(view + commentColumn + QStringLiteral(".Caption")).W(280).Left();
    if (optionBoard)
        comment.Req();
    // INT_LCNO is read-only: the window fills it with the shown intersection when a row is added.
    TGridColumns columns{
        TGridColumn(QStringLiteral("INT_LCNO")).Key(view + QStringLiteral("INT_LCNO.Caption")).W(100).RO().Req(),
        TGridColumn(QStringLiteral("PPC_MANAGER")).Key(view + QStringLiteral("PPC_MANAGER.Caption")).W(120)
            .Ed(QStringLiteral("cxEditRepositorySpinItem1Byte")).Req(),
        TGridColumn(QStringLiteral("PPC_NUMBER")).Key(view + QStringLiteral("PPC_NUMBER.Caption")).W(150)
            .Ed(QStringLiteral("cxEditRepositorySpinItem4Byte")).Req(),
        comment,
    };
    // A description shown under a name of its own: the save compares the stored one
    // with the one read.
    if (commentColumn != kStoredComment)
        columns << StoredAsReadColumn();
    return columns;
}

QString EntrySearchSql(bool all)
{
    // With all false the statement holds :INT_LCNO, which the caller must bind; either way rows
    // come in key order.
    return QStringLiteral("SELECT INT_LCNO, PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS FROM SCS_M_INTPPC ")
           + (all ? QString() : QStringLiteral("WHERE INT_LCNO = :INT_LCNO "))
           + QStringLiteral("ORDER BY INT_LCNO, PPC_MANAGER, PPC_NUMBER");
}

void LoadEntries(TGridModel &model, QSqlQuery &query, const QString &commentColumn)
{
    // Values are placed by the grid's column index, not by position, so the order EntryColumns
    // gives does not matter; the fourth query column (PPCN_COMMENTS) lands under whatever name the
    // comment column has.
    const int lc = model.ColumnIndex(QStringLiteral("INT_LCNO"));
    const int mgr = model.ColumnIndex(QStringLiteral("PPC_MANAGER"));
    const int num = model.ColumnIndex(QStringLiteral("PPC_NUMBER"));
    const int com = model.ColumnIndex(commentColumn);
    if (!query.isValid()) // not yet on a first row (QueryOpen leaves it on one)
        query.next();
    for (; query.isValid(); query.next()) {
        QVariantList values;
        values.resize(model.ColumnCount());
        values[lc] = query.value(0).toLongLong();
        values[mgr] = query.value(1).toLongLong();
        values[num] = query.value(2).toLongLong();
        values[com] = query.value(3);
        // When the grid carries the stored-as-read column, it keeps the stored description under
        // its stored name, the value the save compares with what is stored then.
        if (const int kept = model.ColumnIndex(StoredAsReadColumnName); kept >= 0)
            values[kept] = QVariantMap{{kStoredComment, query.value(3)}};
        // The key is built from the numbers as loaded, e.g. intersection 12, agency 3, number 4001
        // gives the key text "12,3,4001".
        model.AddLoaded(values, TRowKey{values[lc], values[mgr], values[num]});
    }
}

void SaveEntryRow(QSqlDatabase db, const TGridRow &row, const QString &commentColumn)
{
    QVariantMap values{{QStringLiteral(":INT_LCNO"), NumberOrZero(row[QStringLiteral("INT_LCNO")])},
                       {QStringLiteral(":PPC_MANAGER"), NumberOrZero(row[QStringLiteral("PPC_MANAGER")])},
                       {QStringLiteral(":PPC_NUMBER"), NumberOrZero(row[QStringLiteral("PPC_NUMBER")])},
                       {QStringLiteral(":COMMENTS"), TextOrEmpty(row[commentColumn])}};
    // The three key parts are the intersection, agency and number the row was loaded with, which
    // is what the shared WHERE matches.
    const QVariantMap keys{{QStringLiteral(":KEY_INT_LCNO"), NumberOrZero(row.KeyValue.Part(0))},
                           {QStringLiteral(":KEY_PPC_MANAGER"), NumberOrZero(row.KeyValue.Part(1))},
                           {QStringLiteral(":KEY_PPC_NUMBER"), NumberOrZero(row.KeyValue.Part(2))}};
    const QString where = QStringLiteral(" WHERE INT_LCNO = :KEY_INT_LCNO AND PPC_MANAGER = :KEY_PPC_MANAGER "
                                         "AND PPC_NUMBER = :KEY_PPC_NUMBER");
    switch (row.State) {
    case TRowState::Inserted:
        ExecSqlOrThrow(db, QStringLiteral("INSERT INTO SCS_M_INTPPC ( INT_LCNO, PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS )"
                                          "VALUES( :INT_LCNO, :PPC_MANAGER, :PPC_NUMBER, :COMMENTS )"),
                       values);
        break;
    case TRowState::Modified:
        // A Modified row binds both the new values (SET) and the loaded key (WHERE) in one map;
        // their names differ, so neither overwrites the other.
        values.insert(keys);
        ExecSqlOrThrow(db, QStringLiteral("UPDATE SCS_M_INTPPC SET INT_LCNO = :INT_LCNO, PPC_MANAGER = :PPC_MANAGER, "
                                          "PPC_NUMBER = :PPC_NUMBER, PPCN_COMMENTS = :COMMENTS") + where,
                       values);
        break;
    case TRowState::Deleted:
        // Deletes bind only the key map.
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTPPC") + where, keys);
        break;
    case TRowState::Unchanged:
        break;
    }
}

} // namespace PpcBoard
