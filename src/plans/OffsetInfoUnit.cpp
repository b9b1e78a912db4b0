/*
 * Builds the group offset grid. It loads a group's intersections (or all of them) and fills
 * P1..P16 from one time plan's offsets per split index. Each changed row is written back as
 * sixteen upserts, one per index. A load runs two queries, intersections first and then their
 * offsets matched by intersection number, and adds each assembled row to the model once with the
 * key (intersection, plan). Clearing and pasting change only the P cells and then recompute the
 * row state through GetStateVal.
 */
#include "plans/OffsetInfoUnit.h"

#include <QSqlError>
#include <QSqlQuery>

#include "core/db/SqlDialect.h"
#include "core/texts/siLang.h"

namespace OffsetInfo {

namespace {
QString Phase(int i)
{
    return QStringLiteral("gtvGridPhase%1").arg(i);
}
} // namespace

TGridColumns Columns()
{
    TGridColumns cols{
        TGridColumn("INT_LCNO", siText(TextTable, "gtvGridINT_LCNO.Caption")).W(70).RO(),
        TGridColumn("INT_NAME", siText(TextTable, "gtvGridINT_NAME.Caption")).W(150).Left().RO(),
        TGridColumn("INT_TPLAN").Hidden(),
    };
    for (int i = 1; i <= Splits; ++i)
        cols << TGridColumn(Phase(i), QStringLiteral("P%1").arg(i)).W(40).Right();
    return cols;
}

int LoadOffsets(QSqlDatabase db, TGridModel *model, bool all, int saNo, int plan, QString *error, QSqlError *sqlError)
{
    // A failed prepare (a connection the server closed) is the error; exec() would forget it.
    const auto failed = [&](const QSqlQuery &query) {
        if (error)
            *error = query.lastError().text();
        if (sqlError)
            *sqlError = query.lastError();
        // The model is cleared on failure too, so a failed load never leaves partial rows; the
        // caller gets -1.
        model->Clear();
        return -1;
    };
    model->Clear();
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(" SELECT INT_LCNO, INT_NAME FROM SCS_M_INTLC ")
                   + (all ? QString() : QStringLiteral(" WHERE INT_SANO = :INT_SANO "))
                   + QStringLiteral(" ORDER BY INT_LCNO, INT_NAME ")))
        return failed(q);
    if (!all)
        q.bindValue(QStringLiteral(":INT_SANO"), saNo);
    if (!q.exec())
        return failed(q);
    // Each row is added once whole, so that its values as read are its offsets.
    QList<QVariantMap> rows;
    // Maps an intersection number to its position in rows, so the offset rows read below can be
    // placed.
    QMap<int, int> rowOf;
    QStringList numbers;
    while (q.next()) {
        const int lc = q.value(0).toInt();
        rowOf.insert(lc, int(rows.size()));
        rows << QVariantMap{{"INT_LCNO", lc}, {"INT_NAME", q.value(1)}, {"INT_TPLAN", plan}};
        numbers << QString::number(lc);   // numbers read from the database only
    }
    // With no intersections, no offsets query is run; the model stays empty and 0 is returned.
    if (numbers.isEmpty())
        return 0;
    QSqlQuery o(db);
    if (!o.prepare(QStringLiteral(" SELECT INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_OFFSET FROM SCS_M_INTTPLAN "
                                  " WHERE INT_LCNO IN (%1) AND INT_TPLAN = :INT_TPLAN "
                                  " ORDER BY INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_OFFSET ").arg(numbers.join(','))))
        return failed(o);
    o.bindValue(QStringLiteral(":INT_TPLAN"), plan);
    if (!o.exec())
        return failed(o);
    while (o.next()) {
        const int index = o.value(2).toInt();
        // Index rows outside 1..Splits have no column, and rows for an unlisted intersection are
        // dropped.
        if (index < 1 || index > Splits || !rowOf.contains(o.value(0).toInt()))
            continue;
        rows[rowOf.value(o.value(0).toInt())].insert(Phase(index), o.value(3));
    }
    for (const QVariantMap &row : rows)
        model->AddLoadedNamed(row, TRowKey{row.value("INT_LCNO"), plan});
    return model->RecordCount();
}

int AcceptPlanNumber(int typed, int remembered)
{
    // Example: typed 5 with remembered 3 gives 5, while typed 0 or 11 gives 3.
    return typed >= 1 && typed <= 10 ? typed : remembered;
}

void ClearRow(TGridModel *model, int rec)
{
    for (int i = 1; i <= Splits; ++i)
        model->SetValue(rec, model->ColumnIndex(Phase(i)), QString());
    model->SetState(rec, GetStateVal(model, rec, model->StateIdx(), model->KeyValueIdx()));
}

bool PasteRow(TGridModel *model, int rec, const QString &text)
{
    const QStringList fields = text.split(QLatin1Char('\t'));
    // Example: 34 fields copy fields 20..34 into P1..P15 and leave P16 alone, while 35 fields fill
    // P1..P16.
    if (fields.size() != 34 && fields.size() != 35)
        return false;
    for (int f = 19, i = 1; f < fields.size() && i <= Splits; ++f, ++i)
        model->SetValue(rec, model->ColumnIndex(Phase(i)), fields.at(f).trimmed());
    model->SetState(rec, GetStateVal(model, rec, model->StateIdx(), model->KeyValueIdx()));
    return true;
}

QString SaveOffsetSql(TDBType type)
{
    QStringList splits;
    for (const char *ring : {"A", "B"})
        for (int i = 1; i <= 8; ++i)
            splits << QStringLiteral("INT_%1SPLIT%2").arg(QLatin1String(ring)).arg(i);
    // The splits are only inserted (as 0); an existing row keeps them.
    return UpsertSqlInsertOnly(type, QStringLiteral("SCS_M_INTTPLAN"), {"INT_LCNO", "INT_TPLAN", "INT_TPLANINDEX"},
                               {"INT_OFFSET"}, splits);
}

QVariant OffsetValue(const QVariant &cell)
{
    // Numbers as loaded, typed or pasted are stored as numbers; an empty or
    // non-numeric cell (a cleared one) is stored as NULL.
    bool ok = false;
    const int v = cell.toString().trimmed().toInt(&ok);
    // A typed null int: "12" stores 12, while "" or "abc" stores NULL.
    return ok ? QVariant(v) : QVariant(QMetaType(QMetaType::Int));
}

void SaveOffsetRow(QSqlDatabase db, TDBType type, const TGridRow &row)
{
    const QString sql = SaveOffsetSql(type);
    for (int i = 1; i <= Splits; ++i) {
        // This is the key as loaded, so each upsert targets the intersection and plan that were
        // read.
        QVariantMap p{{":INT_LCNO", row.KeyValue.Part(0)}, {":INT_TPLAN", row.KeyValue.Part(1)}, {":INT_TPLANINDEX", i}};
        for (int s = 1; s <= 8; ++s) {
            // The sixteen split parameters are bound on every call; per SaveOffsetSql they take
            // effect only when the row is inserted.
            p.insert(QStringLiteral(":INT_ASPLIT%1").arg(s), 0);
            p.insert(QStringLiteral(":INT_BSPLIT%1").arg(s), 0);
        }
        p.insert(QStringLiteral(":INT_OFFSET"), OffsetValue(row[Phase(i)]));
        // Runs before each upsert with the same key condition and the value about to be written
        // for that split index.
        CheckStoredValue(
            db, QStringLiteral("SCS_M_INTTPLAN"),
            QStringLiteral("INT_LCNO = :INT_LCNO AND INT_TPLAN = :INT_TPLAN AND INT_TPLANINDEX = :INT_TPLANINDEX"), p,
            QStringLiteral("INT_OFFSET"), Phase(i), p.value(QStringLiteral(":INT_OFFSET")));
        ExecSqlOrThrow(db, sql, p);
    }
}

} // namespace OffsetInfo
