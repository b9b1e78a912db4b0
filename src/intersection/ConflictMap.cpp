/*
 * Decides which output pairs of a 2010 three- or four-lamp controller make up the conflict matrix,
 * labels and styles its grid, and reads and writes SCS_M_INTCONFLICT. Stored is the rule that
 * Load, Complete, SaveRow and CellStyle share: a pair is kept only above the diagonal, inside 0 to
 * 31, and, for four lamps, away from outputs with remainder 3. Load fills the matrix and the
 * places that held rows, and sets the other rows aside. SaveRow writes changed pairs one at a
 * time, checking each against what was read. Complete fills untouched empty places with 0 and
 * deletes rows outside the rule, after comparing both with what was read.
 */
#include "intersection/ConflictMap.h"

#include <QSqlError>
#include <QSqlQuery>

#include "core/db/SqlDialect.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridSave.h"

namespace Conflict {

bool HasMap(TLcTypeEx type)
{
    return type == lct2010_3L || type == lct2010_4L;
}

QString LsuLabel(TLcTypeEx type, int n)
{
    // Four lamps share an LSU per four outputs and other types per two: output 5 is LSU #2 for
    // four lamps and LSU #3 otherwise.
    return QStringLiteral("LSU #") + QString::number(type == lct2010_4L ? n / 4 + 1 : n / 2 + 1);
}

QString OutputLabel(TLcTypeEx type, int n)
{
    if (type == lct2010_4L) {
        static const char *const labels[] = {"PG", "A", "G", "-"};
        // Four-lamp outputs cycle PG, A, G, "-" by remainder 4, so output 7 is "-".
        return QString::fromLatin1(labels[n % 4]);
    }
    return n % 2 == 0 ? QStringLiteral("G1") : QStringLiteral("G2");
}

bool Excluded(TLcTypeEx type, int n)
{
    return type == lct2010_4L && n % 4 == 3;
}

bool Stored(TLcTypeEx type, int y, int x)
{
    // Here y < x, y >= 0 and x < 32 keep both inside the matrix. For four lamps, (0, 3) and (3, 8)
    // are not stored but (0, 4) is; types without a map store nothing.
    return HasMap(type) && y >= 0 && x < Outputs && y < x && !Excluded(type, y) && !Excluded(type, x);
}

QString CellColumn(int x)
{
    return QStringLiteral("Column%1").arg(x + 1);
}

bool Load(QSqlDatabase db, int lcNo, TLcTypeEx type, TMatrix *matrix, QSqlError *error, TPlaces *stored,
          QList<QVariantMap> *others)
{
    // The outputs are reset before any query, so on failure or an early return they hold zeros,
    // false places and no other rows.
    for (auto &row : *matrix)
        row.fill(0);
    if (stored)
        for (auto &row : *stored)
            row.fill(false);
    if (others)
        others->clear();
    // With no map and no caller asking for the other rows, there is nothing to read.
    if (!HasMap(type) && !others)
        return true;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT INT_LCNO, INT_YNO, INT_XNO, INT_CONFLICTYN FROM SCS_M_INTCONFLICT "
                             "WHERE INT_LCNO = :INT_LCNO"));
    q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    while (q.next()) {
        const int y = q.value(1).toInt();
        const int x = q.value(2).toInt();
        // Rows outside the rule never reach the matrix. For types without a map, every row goes to
        // others with its raw column values.
        if (!Stored(type, y, x)) {
            if (others)
                *others << QVariantMap{{QStringLiteral("INT_YNO"), q.value(1)},
                                       {QStringLiteral("INT_XNO"), q.value(2)},
                                       {QStringLiteral("INT_CONFLICTYN"), q.value(3)}};
            continue;
        }
        (*matrix)[y][x] = q.value(3).toInt() != 0 ? 1 : 0;
        if (stored)
            (*stored)[y][x] = true;
    }
    return true;
}

namespace {

const QString kTable = QStringLiteral("SCS_M_INTCONFLICT");
const QStringList kKeys{QStringLiteral("INT_LCNO"), QStringLiteral("INT_YNO"), QStringLiteral("INT_XNO")};

QVariantMap PairParams(int lcNo, int y, int x, int value)
{
    return {{QStringLiteral(":INT_LCNO"), lcNo},
            {QStringLiteral(":INT_YNO"), y},
            {QStringLiteral(":INT_XNO"), x},
            {QStringLiteral(":INT_CONFLICTYN"), value}};
}

} // namespace

int Complete(QSqlDatabase db, TDBType dbType, int lcNo, TLcTypeEx type, const TWhole &read)
{
    // the rows no window shows: no pair of the controller's type
    QString noPair = QStringLiteral("INT_YNO >= INT_XNO OR INT_YNO < 0 OR INT_XNO > %1").arg(Outputs - 1);
    if (type == lct2010_4L)
        noPair += QStringLiteral(" OR MOD(INT_YNO, 4) = 3 OR MOD(INT_XNO, 4) = 3");
    const QVariantMap lc{{QStringLiteral(":INT_LCNO"), lcNo}};
    // Without a map, every row of the intersection counts as a row of no pair.
    const QString others
        = QStringLiteral("INT_LCNO = :INT_LCNO") + (HasMap(type) ? QStringLiteral(" AND (%1)").arg(noPair) : QString());
    // the places that held no row when read, and that this save leaves as they were
    QStringList empty;
    // Each empty place is encoded as y * 32 + x, so (1, 5) becomes 37. The BETWEEN on INT_XNO
    // below keeps that number from matching a row with an x outside 0 to 31.
    for (int y = 0; y < Outputs; ++y)
        for (int x = 0; x < Outputs; ++x)
            if (Stored(type, y, x) && !read.Stored[y][x] && !read.Own[y][x])
                empty << QString::number(y * Outputs + x);
    const QStringList key{QStringLiteral("INT_YNO"), QStringLiteral("INT_XNO")};
    const TStoredSet gone{kTable, others, lc, key, read.Others, read.Name, read.Model, read.Record};
    const TStoredSet none{
        kTable,
        QStringLiteral("INT_LCNO = :INT_LCNO AND INT_XNO BETWEEN 0 AND %1 AND INT_YNO * %2 + INT_XNO IN (%3)")
            .arg(Outputs - 1)
            .arg(Outputs)
            .arg(empty.join(QLatin1Char(','))),
        lc,
        key,
        {},
        read.Name,
        read.Model,
        read.Record};
    // Both sets are compared before anything is written; the none set expects no rows at all at
    // the empty places.
    const bool goneAsRead = CompareStoredSet(db, gone);
    // With no empty places the second comparison is skipped, which also keeps an empty IN list out
    // of the SQL.
    const bool noneAsRead = empty.isEmpty() || CompareStoredSet(db, none);
    if (!goneAsRead || !noneAsRead)
        return 0; // asked first, or the operator keeps another console's rows
    // The deleted rows fail Stored while every added place passes it, so this DELETE never removes
    // a place added below.
    ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTCONFLICT WHERE ") + others, lc);
    // (each place as this console shows it: 0)
    const QString add = UpsertSql(dbType, kTable, kKeys, {QStringLiteral("INT_CONFLICTYN")});
    int added = 0;
    // This repeats the empty-place test, so the count returned equals the size of empty.
    for (int y = 0; y < Outputs; ++y)
        for (int x = 0; x < Outputs; ++x)
            if (Stored(type, y, x) && !read.Stored[y][x] && !read.Own[y][x]) {
                ExecSqlOrThrow(db, add, PairParams(lcNo, y, x, 0));
                ++added;
            }
    return added;
}

int SaveRow(QSqlDatabase db, TDBType dbType, int lcNo, TLcTypeEx type, int y, const QList<int> &now,
            const TMatrix &read, const TPlaces &stored)
{
    // A base output outside 0 to 31 writes nothing.
    if (y < 0 || y >= Outputs)
        return 0;
    const QString write = UpsertSql(dbType, kTable, kKeys, {QStringLiteral("INT_CONFLICTYN")});
    int written = 0;
    // Compared outputs beyond the length of now are left alone.
    for (int x = 0; x < Outputs && x < now.size(); ++x) {
        const int value = now.at(x) != 0 ? 1 : 0;
        // Only pairs the rule stores and whose 0-or-1 value differs from the value read are
        // written.
        if (!Stored(type, y, x) || value == read[y][x])
            continue;
        const QVariantMap params = PairParams(lcNo, y, x, value);
        // The grid column is named only for places that held a row when read; otherwise it is
        // passed empty.
        CheckStoredValue(db, kTable,
                         QStringLiteral("INT_LCNO = :INT_LCNO AND INT_YNO = :INT_YNO AND INT_XNO = :INT_XNO"), params,
                         QStringLiteral("INT_CONFLICTYN"), stored[y][x] ? CellColumn(x) : QString(), value);
        ExecSqlOrThrow(db, write, params);
        ++written;
    }
    return written;
}

QString LsuBandCaption(TLcTypeEx type, int k)
{
    if (type == lct2010_3L)
        return QStringLiteral("LSU #%1 | LSU #%2").arg(2 * k + 1).arg(2 * k + 2);
    return QStringLiteral("LSU #%1").arg(k + 1);
}

QString CellStyle(TLcTypeEx type, int y, int column, int value)
{
    if (column == 0)
        return QStringLiteral("stlSelection");
    if (column < 3)
        return QStringLiteral("stlEven");
    // Output columns start at 3, so column 5 shows compared output 2.
    if (!Stored(type, y, column - 3))
        return QStringLiteral("stlReadOnly");
    return value == 1 ? QStringLiteral("stlEOP") : QString();
}

QString CellStyle(TLcTypeEx type, int y, int column, int value, int focusedRow, int focusedColumn)
{
    const QString own = CellStyle(type, y, column, value);
    if (column < 3)
        return own;
    // The focused cell is white even when its pair is read-only or holds 1.
    if (y == focusedRow && column == focusedColumn)
        return QStringLiteral("white");
    if (!own.isEmpty())
        return own;
    // The remaining unstyled cells of the focused row and output column take the selection style,
    // forming a cross.
    return y == focusedRow || column == focusedColumn ? QStringLiteral("stlSelection") : QString();
}

QStringList LsuBandHalves(TLcTypeEx type, int k)
{
    if (type != lct2010_3L)
        return {};
    return {QStringLiteral("LSU #%1").arg(2 * k + 1), QStringLiteral("LSU #%1").arg(2 * k + 2)};
}

} // namespace Conflict
