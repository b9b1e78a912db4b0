/*
 * Maps the spill-back table SCS_M_INTSPILLBACK2 to and from a grid. Columns defines the editable
 * columns, and SearchSql with LoadRows fills the model, keyed by intersection and direction.
 * BadDirection checks changed rows before a save, and SaveRow turns one changed row into its
 * INSERT, UPDATE or DELETE. kFields fixes one column order that the SELECT list, the loaded value
 * map and the saved parameters all share, so all three must change together.
 */
#include "intersection/SpillBack.h"

#include "centrelink/ControllerFields.h"
#include "core/grid/GridSave.h"

namespace SpillBack {

namespace {

// Same order as the SELECT list of SearchSql, since LoadRows puts value(i) into field kFields[i].
const QStringList kFields{"INT_LCNO", "INT_SPILLBACKINDEX", "MAIN_RING", "MAIN_PHASE", "SUB_RING", "SUB_PHASE"};

} // namespace

TGridColumns Columns()
{
    return {
        TGridColumn("INT_LCNO").Key("gtvGridINT_LCNO.Caption").W(80).Range(0, 32767).Req(),
        TGridColumn("INT_SPILLBACKINDEX").Key("gtvGridINT_SPILLBACKINDEX.Caption").W(80).Req(),
        TGridColumn("MAIN_RING").Key("gtvGridMAIN_RING.Caption").W(80).Range(ControllerField::SpillBackRing.Min, ControllerField::SpillBackRing.Max),
        TGridColumn("MAIN_PHASE").Key("gtvGridMAIN_PHASE.Caption").W(80).Range(ControllerField::SpillBackPhase.Min, ControllerField::SpillBackPhase.Max),
        TGridColumn("SUB_RING").Key("gtvGridSUB_RING.Caption").W(80).Range(ControllerField::SpillBackRing.Min, ControllerField::SpillBackRing.Max),
        TGridColumn("SUB_PHASE").Key("gtvGridSUB_PHASE.Caption").W(80).Range(ControllerField::SpillBackPhase.Min, ControllerField::SpillBackPhase.Max),
        StoredAsReadColumn(),
    };
}

// With all false, the caller must bind :INT_LCNO; with all true, the rows of every intersection
// come back. Both forms are ordered by intersection, then direction.
QString SearchSql(bool all)
{
    return QStringLiteral("SELECT INT_LCNO, INT_SPILLBACKINDEX, MAIN_RING, MAIN_PHASE, SUB_RING, SUB_PHASE "
                          "FROM SCS_M_INTSPILLBACK2 ")
           + (all ? QString() : QStringLiteral("WHERE INT_LCNO = :INT_LCNO "))
           + QStringLiteral("ORDER BY INT_LCNO, INT_SPILLBACKINDEX");
}

void LoadRows(TGridModel &model, QSqlQuery &query)
{
    // The query stands on its first row (as QueryOpen leaves it) or before it.
    if (!query.isValid() && !query.next())
        return;
    // A do-while, so the row the query already stands on is read before next() moves on.
    do {
        QVariantMap v;
        // Each field is read as an int, or as a null QVariant when the column is null.
        for (int i = 0; i < kFields.size(); ++i)
            v.insert(kFields.at(i), query.value(i).isNull() ? QVariant() : QVariant(query.value(i).toInt()));
        // An empty ring is stored as 0 (a row saved with empty rings): it reads
        // back empty, as it was entered, and saves again as 0. The rings as stored
        // are kept for the check of rows another console touched.
        QVariantMap stored;
        // The raw column values go into stored before the 0 is blanked, so stored still holds 0
        // for a ring that was saved empty.
        for (const char *ring : {"MAIN_RING", "SUB_RING"}) {
            stored.insert(QLatin1String(ring), query.value(kFields.indexOf(QLatin1String(ring))));
            if (v.value(QLatin1String(ring)).toInt() == 0)
                v.insert(QLatin1String(ring), QVariant());
        }
        v.insert(StoredAsReadColumnName, stored);
        model.AddLoadedNamed(v, TRowKey{v.value("INT_LCNO"), v.value("INT_SPILLBACKINDEX")});
    } while (query.next());
}

int NewDirection(int rowCount)
{
    // Example: with 3 rows the new row gets direction 3; with 9 rows it gets 1.
    return rowCount % MaxDirection;
}

int BadDirection(const TGridModel &model)
{
    const int col = model.ColumnIndex("INT_SPILLBACKINDEX");
    for (int rec = 0; rec < model.RecordCount(); ++rec) {
        // Only new or edited rows are checked; unchanged and deleted ones are skipped. The index
        // of the first bad record is returned, not all of them.
        if (!RowState::IsChanged(model.State(rec)) || model.State(rec) == RowState::Deleted)
            continue;
        const QString text = model.Text(rec, col).trimmed();
        if (text.isEmpty())
            continue; // the required check reports it
        // toInt gives 0 for text that is not a number, so such a cell also fails the 1 to 8 test.
        const int dir = text.toInt();
        if (dir < 1 || dir > MaxDirection)
            return rec;
    }
    return -1;
}

void SaveRow(QSqlDatabase db, const TGridRow &row)
{
    QVariantMap p;
    for (const QString &f : kFields) {
        const QString text = row.Text(f).trimmed();
        // Empty cells bind 0, so a cleared ring or phase is stored as 0, and LoadRows shows a 0
        // ring as empty again.
        p.insert(':' + f, text.isEmpty() ? 0 : text.toInt());
    }
    const QString where = QStringLiteral(" WHERE INT_LCNO = :KEY_INT_LCNO AND INT_SPILLBACKINDEX = :KEY_INT_SPILLBACKINDEX");
    QString sql;
    if (row.IsInserted()) {
        sql = "INSERT INTO SCS_M_INTSPILLBACK2 (" + kFields.join(", ")
              + ") VALUES (:INT_LCNO, :INT_SPILLBACKINDEX, :MAIN_RING, :MAIN_PHASE, :SUB_RING, :SUB_PHASE)";
    } else {
        // Update and delete find the row by the key it was loaded with, so an edited key column
        // changes the key of the existing row instead of adding a new one.
        p.insert(":KEY_INT_LCNO", row.KeyValue.Part(0));
        p.insert(":KEY_INT_SPILLBACKINDEX", row.KeyValue.Part(1));
        if (row.IsDeleted()) {
            // The delete binds only the two key parameters and drops the field values set above.
            p = {{":KEY_INT_LCNO", row.KeyValue.Part(0)}, {":KEY_INT_SPILLBACKINDEX", row.KeyValue.Part(1)}};
            sql = "DELETE FROM SCS_M_INTSPILLBACK2" + where;
        } else {
            QStringList set;
            for (const QString &f : kFields)
                set << f + " = :" + f;
            sql = "UPDATE SCS_M_INTSPILLBACK2 SET " + set.join(", ") + where;
        }
    }
    ExecSqlOrThrow(db, sql, p);
}

} // namespace SpillBack
