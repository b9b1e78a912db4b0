/*
 * Loads, checks and saves the output map and lamp-unit grids of one intersection. The output grid
 * has 23 rows, one per stored column, and for each direction 1..10 a data cell in model column 1 +
 * direction; the lamp-unit grid has a row of LSU numbers and a row of lamp types. LoadOutputMap
 * runs both queries before InitOutputMapGrid and InitLsuTypeGrid reset the grids, then fills a
 * TOutputMapStored. SaveOutputMap hands every row to that same TOutputMapStored in one
 * transaction. ShowKept puts back the rows the save left out. Edits go through EditCell, whose
 * bound comes from CellColumn and CellRange, and the same bound is what FirstCellBreach checks.
 */
#include "plans/TodOutputMapUnit.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include "core/grid/GridBounds.h"
#include "core/grid/GridHelpers.h"
#include "foundation/DbConnection.h"
#include "core/texts/siLang.h"
#include "plans/TcdvTodUnit.h"

namespace TodOutputMap {

namespace {

// NULL and text that is not a number both read as 0, so a stored NULL shows the same as a stored
// 0.
int IntOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

// The LSU number is padded to two digits: 3 gives "INT_LSU03LAMP", 12 gives "INT_LSU12LAMP".
QString LampField(int lsu)
{
    return QStringLiteral("INT_LSU%1LAMP").arg(lsu, 2, 10, QLatin1Char('0'));
}

// Pairs BeginUpdate with EndUpdate on every way out of a scope, so a batch of SetValue calls ends
// in one update.
struct TUpdateLock
{
    TGridModel *M;
    explicit TUpdateLock(TGridModel *m) : M(m) { M->BeginUpdate(); }
    ~TUpdateLock() { M->EndUpdate(); }
};

} // namespace

const QStringList &RowFields()
{
    // The index in this list is the grid row. RowFields().at(row) therefore names the column that
    // row stores, and the list must keep OutputRows (23) entries in row order.
    static const QStringList f{
        QStringLiteral("INT_VEHYN"),     QStringLiteral("INT_PEDBIKEYN"), QStringLiteral("INT_PEDYN"),
        QStringLiteral("INT_INSTALLYN"), QStringLiteral("INT_GOLSU"),     QStringLiteral("INT_GOSORT"),
        QStringLiteral("INT_LEFTYN"),    QStringLiteral("INT_LEFTSORT"),  QStringLiteral("INT_PEDLSU"),
        QStringLiteral("INT_PEDSORT"),   QStringLiteral("INT_BIKELSU"),   QStringLiteral("INT_BIKESORT"),
        QStringLiteral("INT_RIGHTLSU"),  QStringLiteral("INT_RIGHTSORT"), QStringLiteral("INT_BUSLSU"),
        QStringLiteral("INT_BUSSORT"),   QStringLiteral("INT_GENPHASE"),  QStringLiteral("INT_SPCPHASE"),
        QStringLiteral("INT_GENRING"),   QStringLiteral("INT_SPCRING"),   QStringLiteral("INT_PEDSOLID"),
        QStringLiteral("INT_PEDFLASH"),  QStringLiteral("INT_PEDEXT")};
    return f;
}

QString GroupLabelKey(int row)
{
    // Rows 0..3, 4..15, 16..19 and 20..22 form four label groups; a row outside the grid has no
    // label.
    if (row < 0 || row >= OutputRows)
        return QString();
    if (row <= 3)
        return QStringLiteral("IDS_902");
    if (row <= 15)
        return QStringLiteral("IDS_903");
    if (row <= 19)
        return QStringLiteral("IDS_904");
    return QStringLiteral("IDS_905");
}

QString ItemLabelKey(int row)
{
    // Each LSU-number row and the output-kind row below it share one item label; value() gives an
    // empty key past row 22.
    static const QStringList k{"IDS_906", "IDS_907", "IDS_904", "IDS_909", "IDS_694", "IDS_694", "IDS_695", "IDS_695",
                               "IDS_696", "IDS_696", "IDS_697", "IDS_697", "IDS_698", "IDS_698", "IDS_699", "IDS_699",
                               "IDS_922", "IDS_923", "IDS_924", "IDS_925", "IDS_926", "IDS_927", "IDS_932"};
    return k.value(row);
}

bool IsLsuNumberRow(int row)
{
    // Row 8 holds an LSU number and row 9 holds its output kind; row 16 holds neither.
    return row >= 4 && row <= 14 && row % 2 == 0;
}

bool IsOutputKindRow(int row)
{
    return row >= 5 && row <= 15 && row % 2 == 1;
}

bool IsCheckRow(int row)
{
    return row >= 0 && row <= 2;
}

QList<TGridItem> CellItems(int row)
{
    auto tx = [](const char *key) { return siText(TcdvTod::TextTable, QString::fromLatin1(key)); };
    // Each item's value is what the cell stores, and its text is what the cell shows.
    if (row == 3)
        return {{0, tx("strInstall0")}, {1, tx("strInstall1")}, {2, tx("strInstall2")}, {3, tx("strInstall3")}};
    if (IsOutputKindRow(row))
        return {{0, tx("strSort0")}, {1, QStringLiteral("P1")}, {2, QStringLiteral("P2")}};
    if (row == 18 || row == 19)
        return {{0, QStringLiteral("A")}, {1, QStringLiteral("B")}};
    return {};
}

QString CellText(int row, const QVariant &value)
{
    // A blank cell shows nothing, even in a check row, where a stored 0 shows "N".
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return QString();
    if (IsCheckRow(row))
        return value.toInt() == 1 ? QStringLiteral("Y") : QStringLiteral("N");
    const QList<TGridItem> items = CellItems(row);
    if (items.isEmpty())
        return value.toString();
    // Values are compared as numbers: in a kind row 2 shows "P2", and 5 matches no item, so it
    // falls through to an empty text.
    for (const TGridItem &i : items)
        if (i.Value.toInt() == value.toInt())
            return i.Text;
    return QString();
}

QPair<int, int> CellRange(const TGridModel &model, int row, int direction)
{
    // The lower bound of an LSU number depends on the kind cell below it in the same direction.
    // For row 4, direction 3, the code reads (5, 4); a kind of 1 gives 1..16, and 0 or empty gives
    // 0..16.
    if (IsLsuNumberRow(row)) {
        const int below = IntOf(model.Value(row + 1, 1 + direction));
        return {below != 0 ? 1 : 0, 16};
    }
    if (IsOutputKindRow(row))
        return {0, 2};
    switch (row) {
    case 0: case 1: case 2: return {0, 1};
    case 3: return {0, 3};
    case 16: case 17: return {0, 8};
    case 18: case 19: return {0, 1};
    case 20: case 21: return {0, 9};
    case 22: return {0, 15};
    // Only rows outside 0..22 reach this case.
    default: return {0, 0};
    }
}

TGridColumn CellColumn(const TGridModel &model, int row, int direction)
{
    const QPair<int, int> range = CellRange(model, row, direction);
    // Trimmed so that a row with an empty item label leaves no trailing space in the caption.
    const QString caption = row >= 0 && row < model.RecordCount()
                                ? (model.Text(row, 0) + QLatin1Char(' ') + model.Text(row, 1)).trimmed()
                                : QString();
    return TGridColumn(QStringLiteral("Column%1").arg(direction), caption).Range(range.first, range.second);
}

bool FirstCellBreach(const TGridModel &outputs, int *row, int *direction)
{
    // Scans one direction top to bottom before moving to the next, so the breach reported is the
    // leftmost and then the topmost. An LSU number 0 above a kind of 1 or 2 counts as a breach.
    for (int d = 1; d <= Directions; ++d)
        for (int r = 0; r < outputs.RecordCount() && r < OutputRows; ++r)
            if (!CellColumn(outputs, r, d).Fits(outputs.Value(r, 1 + d))) {
                *row = r;
                *direction = d;
                return true;
            }
    return false;
}

int FirstLampTypeBreach(const TGridModel &lsuTypes, QString *text)
{
    // Without row 1 there are no lamp types to check.
    if (lsuTypes.RecordCount() < 2)
        return 0;
    // Also stops at the model's last column, so a narrower model is never read past its columns.
    for (int n = 1; n <= LsuCount && 1 + n < lsuTypes.ColumnCount(); ++n) {
        const QString t = lsuTypes.Text(1, 1 + n).trimmed();
        // Only the trimmed texts "0" and "1" pass; text such as "2" or "x" is refused.
        if (t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("1"))
            continue;
        *text = BoundText(lsuTypes.Text(1, 1) + QLatin1Char(' ') + QString::number(n), 0, 1);
        return n;
    }
    return 0;
}

bool EditCell(TGridModel *outputs, int row, int direction, const QVariant &value)
{
    // Directions 1..10 map to model columns 2..11; columns 0 and 1 hold the labels.
    if (!outputs || row < 0 || row >= outputs->RecordCount() || direction < 1 || direction > Directions)
        return false;
    const TGridColumn bound = CellColumn(*outputs, row, direction);
    if (!bound.Fits(value))
        return false;
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    // An empty entry becomes the column's SpinMin when that is above 0. For example, clearing an
    // LSU number whose kind is P1 stores 1, not an empty cell.
    const QVariant kept = !text.isEmpty() ? QVariant(text.toInt())
                          : bound.SpinMin > 0 ? QVariant(int(bound.SpinMin)) : QVariant();
    outputs->EditValue(row, 1 + direction, kept);
    return true;
}

TGridColumns OutputMapColumns()
{
    // The two label columns under one caption; the second shows none of its own.
    TGridColumns cols{TGridColumn(QStringLiteral("MainLabel"), siText(TcdvTod::TextTable, QStringLiteral("strOutDirLabel"))).Key(QStringLiteral("strOutDirLabel")).RO().W(110),
                      TGridColumn(QStringLiteral("SubLabel")).Key(QStringLiteral("gtvInOutPedSubLabel.Caption")).RO().W(150)};
    // One data column per direction, captioned with that direction's name.
    for (int d = 1; d <= Directions; ++d)
        cols << TGridColumn(QStringLiteral("Column%1").arg(d), siText(TcdvTod::TextTable, QStringLiteral("strOutDir%1").arg(d))).W(60);
    return cols;
}

TGridColumns LsuTypeColumns()
{
    // The grid shows no column header row.
    TGridColumns cols{TGridColumn(QStringLiteral("MainLabel")).Key(QStringLiteral("gtvLSUTypeMainLabel.Caption")).RO().W(110),
                      TGridColumn(QStringLiteral("SubLabel")).Key(QStringLiteral("gtvLSUTypeSubLabel.Caption")).RO().W(150)};
    for (int n = 1; n <= LsuCount; ++n)
        cols << TGridColumn(QStringLiteral("INT_LSU%1SIG").arg(n, 2, 10, QLatin1Char('0')), QString::number(n))
                    .W(40)
                    .Choices({{0, siText(TcdvTod::TextTable, QStringLiteral("strLamp3"))},
                              {1, siText(TcdvTod::TextTable, QStringLiteral("strLamp4"))}});
    // Every lamp-type column, but neither label column, gets Tag 1.
    for (TGridColumn &c : cols)
        if (c.Name.startsWith(QLatin1String("INT_LSU")))
            c.Tag = 1;
    return cols;
}

void InitOutputMapGrid(TGridModel *model)
{
    // Columns are set only on the first call, so a reload keeps them.
    if (model->ColumnCount() == 0)
        model->SetColumns(OutputMapColumns(), false);
    TUpdateLock lock(model);
    // Dropping to 0 rows first discards the old data cells rather than keeping them in the 23 new
    // rows.
    model->SetRecordCount(0);
    model->SetRecordCount(OutputRows);
    for (int row = 0; row < OutputRows; ++row) {
        model->SetValue(row, 0, siText(TcdvTod::TextTable, GroupLabelKey(row)));
        model->SetValue(row, 1, siText(TcdvTod::TextTable, ItemLabelKey(row)));
    }
}

void InitLsuTypeGrid(TGridModel *model)
{
    if (model->ColumnCount() == 0)
        model->SetColumns(LsuTypeColumns(), false);
    TUpdateLock lock(model);
    model->SetRecordCount(0);
    model->SetRecordCount(2);
    // Row 0 holds the LSU numbers and row 1 holds their lamp types; both rows share one group
    // label.
    for (int row = 0; row < 2; ++row)
        model->SetValue(row, 0, siText(TcdvTod::TextTable, QStringLiteral("IDS_928")));
    model->SetValue(0, 1, siText(TcdvTod::TextTable, QStringLiteral("IDS_910")));
    model->SetValue(1, 1, siText(TcdvTod::TextTable, QStringLiteral("IDS_931")));
    for (int n = 1; n <= LsuCount; ++n)
        model->SetValue(0, 1 + n, QString::number(n));
    // Row 0 shows the LSU numbers themselves, not the lamp type of the same value.
    model->DisplayHook = [model](int rec, int col) { return rec == 0 && col >= 2 ? model->Value(rec, col) : QVariant(); };
}

bool HasOutputMap(TLcTypeEx type, bool isVirtual)
{
    return !isVirtual && type != lct2004;
}

TOutputMapStored NewOutputMapStored()
{
    // A stored direction row is named by its direction's caption instead of its number.
    QList<TGridItem> directions;
    for (int d = 1; d <= Directions; ++d)
        directions << TGridItem{d, siText(TcdvTod::TextTable, QStringLiteral("strOutDir%1").arg(d))};
    const TGridColumn direction = TGridColumn(QStringLiteral("INT_OUTDIR"))
                                      .Cap(siText(TcdvTod::TextTable, QStringLiteral("strOutDirLabel")))
                                      .Choices(directions);
    const TGridColumn lamps
        = TGridColumn(QStringLiteral("INT_LCNO")).Cap(siText(TcdvTod::TextTable, QStringLiteral("IDS_928")));
    QStringList lampFields;
    for (int n = 1; n <= LsuCount; ++n)
        lampFields << LampField(n);
    TOutputMapStored s;
    // One row per INT_LCNO and INT_OUTDIR pair, holding the 23 row fields.
    s.Directions = std::make_unique<TStoredRows>(QStringLiteral("SCS_M_INTOUTPED"),
                                                 QStringList{QStringLiteral("INT_LCNO"), QStringLiteral("INT_OUTDIR")},
                                                 RowFields(), TGridColumns{direction});
    s.Lamps = std::make_unique<TStoredRows>(QStringLiteral("SCS_M_INTLSU"), QStringList{QStringLiteral("INT_LCNO")},
                                            lampFields, TGridColumns{lamps});
    return s;
}

bool LoadOutputMap(QSqlDatabase db, TGridModel *outputs, TGridModel *lsuTypes, int lcNo, QString *error,
                   QSqlError *sqlError, TOutputMapStored *stored)
{
    // Both statements run before the grids are prepared: a failed read leaves them as they were.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // ORDER BY INT_OUTDIR fixes the reading order, so when a direction appears twice the later
    // row's values win in the grid and in the read map.
    q.prepare(QStringLiteral("SELECT INT_LCNO, INT_OUTDIR, %1 FROM SCS_M_INTOUTPED WHERE INT_LCNO = :INT_LCNO ORDER BY INT_OUTDIR")
                  .arg(RowFields().join(QStringLiteral(", "))));
    q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
    QStringList lamps;
    for (int n = 1; n <= LsuCount; ++n)
        lamps << LampField(n);
    QSqlQuery l(db);
    l.setForwardOnly(true);
    l.prepare(QStringLiteral("SELECT %1 FROM SCS_M_INTLSU WHERE INT_LCNO = :INT_LCNO").arg(lamps.join(QStringLiteral(", "))));
    l.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
    // A failing query returns before either grid is reset, so the grids keep their earlier rows.
    for (QSqlQuery *query : {&q, &l})
        if (!query->exec()) {
            const QSqlError e = StatementError(*query);
            if (error)
                *error = e.text();
            if (sqlError)
                *sqlError = e;
            return false;
        }
    InitOutputMapGrid(outputs);
    InitLsuTypeGrid(lsuTypes);
    QHash<int, QVariantMap> read; // direction -> its stored values
    {
        TUpdateLock lock(outputs);
        while (q.next()) {
            const int d = q.value(1).toInt();
            // A direction outside 1..10 has no grid column and is not recorded.
            if (d < 1 || d > Directions)
                continue;
            for (int row = 0; row < OutputRows; ++row) {
                outputs->SetValue(row, 1 + d, IntOf(q.value(RowFields().at(row))));
                read[d].insert(RowFields().at(row), q.value(RowFields().at(row)));
            }
        }
    }
    QVariantMap lampsRead;
    {
        TUpdateLock lock(lsuTypes);
        // Should more than one lamp-unit row come back, the last one's values are the ones kept.
        while (l.next())
            for (int n = 1; n <= LsuCount; ++n) {
                lsuTypes->SetValue(1, 1 + n, IntOf(l.value(n - 1)));
                lampsRead.insert(LampField(n), l.value(n - 1));
            }
    }
    if (stored) {
        stored->Directions->Clear();
        // Each of the ten directions is registered, with a flag telling whether it was stored.
        // Take then finds every key, and a direction missing in the database can still be written.
        for (int d = 1; d <= Directions; ++d)
            stored->Directions->AddRead({lcNo, d}, read.value(d), read.contains(d));
        stored->Lamps->Clear();
        stored->Lamps->AddRead({lcNo}, lampsRead, !lampsRead.isEmpty());
    }
    return true;
}

void OutputKindChosen(TGridModel *outputs, int row, int direction)
{
    if (!IsOutputKindRow(row) || direction < 1 || direction > Directions)
        return;
    const int col = 1 + direction;
    // A kind of P1 or P2 fills in an LSU number only when that number is 0 or empty. For example,
    // choosing P2 in row 7 under an empty row 6 sets row 6 to 1.
    if (IntOf(outputs->Value(row, col)) != 0 && IntOf(outputs->Value(row - 1, col)) == 0)
        outputs->SetValue(row - 1, col, 1);
}

TOutputMapSaveResult SaveOutputMap(QSqlDatabase db, const TGridModel &outputs, const TGridModel &lsuTypes, int lcNo,
                                   const TOutputMapStored &stored)
{
    // Both Take passes run before either Write, so a throw from a missing key stops the lambda
    // before anything is written.
    const TTransactionResult tx = RunInTransaction(db, [&] {
        for (int d = 1; d <= Directions; ++d) {
            QVariantMap values;
            for (int row = 0; row < OutputRows; ++row)
                values.insert(RowFields().at(row),
                              row < outputs.RecordCount() ? outputs.Text(row, 1 + d).trimmed().toInt() : 0);
            // Take only finds keys that LoadOutputMap registered for this lcNo, so a false return
            // means the rows were not read for this intersection.
            if (!stored.Directions->Take({lcNo, d}, values))
                throw EGridSaveError(QStringLiteral("INT_OUTDIR %1: not read").arg(d));
        }
        QVariantMap lamps;
        for (int n = 1; n <= LsuCount; ++n)
            lamps.insert(LampField(n), lsuTypes.RecordCount() > 1 ? lsuTypes.Text(1, 1 + n).trimmed().toInt() : 0);
        if (!stored.Lamps->Take({lcNo}, lamps))
            throw EGridSaveError(QStringLiteral("INT_LCNO %1: lamp types not read").arg(lcNo));
        stored.Directions->Write(db);
        stored.Lamps->Write(db);
    });
    TOutputMapSaveResult result;
    result.Ok = tx.Ok;
    result.Error = tx.Error;
    result.DbError = tx.DbError;
    return result;
}

bool ShowKept(const TOutputMapStored &stored, TGridModel *outputs, TGridModel *lsuTypes)
{
    bool any = false;
    for (const TStoredRows::TChange &c : stored.Directions->Changed()) {
        // Key index 1 is INT_OUTDIR, following the key order given in NewOutputMapStored.
        const int d = c.Key.value(1).toInt();
        // A direction with no column, or a grid not yet at 23 rows, is passed over.
        if (d < 1 || d > Directions || outputs->RecordCount() < OutputRows)
            continue;
        for (int row = 0; row < OutputRows; ++row)
            outputs->SetValue(row, 1 + d, c.Values.value(RowFields().at(row)));
        any = true;
    }
    for (const TStoredRows::TChange &c : stored.Lamps->Changed()) {
        // Without the lamp-type row there is nowhere to show the kept values.
        if (lsuTypes->RecordCount() < 2)
            continue;
        for (int n = 1; n <= LsuCount; ++n)
            lsuTypes->SetValue(1, 1 + n, c.Values.value(LampField(n)));
        any = true;
    }
    return any;
}

} // namespace TodOutputMap
