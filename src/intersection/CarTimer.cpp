/*
 * Maps each intersection's 32 countdown-timer state bytes to a grid record of check cells, and
 * back again. SearchSql builds the query whose columns LoadRows reads by position: the two
 * numbers, the 32 bytes in ByteColumns order, then DB. LoadRows splits each byte into four cells
 * and keeps the bytes as read. Columns lays out the cells LoadRows fills, and CellKind and
 * CellPaint decide how they are painted. On save, BuildByte packs the cells again and SaveRow
 * picks DELETE, INSERT or UPDATE from the row's state, which StateAfterEdit keeps at inserted
 * while no stored row exists.
 */
#include "intersection/CarTimer.h"

#include "core/grid/GridHelpers.h"
#include "foundation/QuorvalSql.h"

namespace CarTimer {

const QStringList &Displays()
{
    // The index of a display here is also its band slot offset and the remainder i % 16 of its two
    // byte columns.
    static const QStringList list{"NN", "EE", "SS", "WW", "NE", "SE", "SW", "EW",
                                  "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"};
    return list;
}

const QStringList &ByteColumns()
{
    // Built once: the 16 straight names, then each again with an L suffix, so indexes i and i + 16
    // share display i % 16. For example, index 17 is "EEL", the left-turn byte of EE.
    static const QStringList list = [] {
        QStringList l = Displays();
        for (const QString &d : Displays())
            l << d + 'L';
        return l;
    }();
    return list;
}

QString CellName(const QString &display, int line)
{
    // For example, ("NE", 6) gives "NE_6", the second left-turn flag of NE.
    return display + '_' + QString::number(line);
}

QString DirCell(int half)
{
    return "DIR_" + QString::number(half);
}

QString ItemCell(int line)
{
    return "ITEM_" + QString::number(line);
}

QString DirText(int half)
{
    return half == 1 ? QStringLiteral("STRAIGHT") : QStringLiteral("LEFT-TURN");
}

QString ItemText(int line)
{
    static const char *const names[4] = {"isEnable", "isWireless", "isPowerOff", "isSpecial"};
    return QString::fromLatin1(names[(line - 1) % 4]);
}

TGridColumns Columns()
{
    TGridColumns c{TGridColumn("INT_SANO").Key("gtvGridINT_SANO.Caption").W(50).RO().Req().At(0, 0, 8),
                   TGridColumn("INT_LCNO").Key("gtvGridINT_LCNO.Caption").W(50).RO().Req().At(0, 1, 8)};
    for (int half = 1; half <= 2; ++half)
        c << TGridColumn(DirCell(half)).W(92).RO().At((half - 1) * 4, 2, 4);
    for (int line = 1; line <= 8; ++line)
        c << TGridColumn(ItemCell(line)).W(92).RO().At(line - 1, 3);
    // Each display gets a band of eight check cells, line n on row n - 1, in slot 4 + display
    // index, so R8 (index 15) sits in slot 19.
    for (int i = 0; i < Displays().size(); ++i)
        for (int line = 1; line <= 8; ++line)
            c << TGridColumn(CellName(Displays().at(i), line))
                     .Key("Line" + QString::number(line))
                     .W(36)
                     .Ed("cxEditRepositoryCheckBoxItem")
                     .InBand(Displays().at(i))
                     .At(line - 1, DisplaySlot(i));
    c << TGridColumn("DB").Hidden() << StoredAsReadColumn();
    return c;
}

TCellKind CellKind(const QString &column)
{
    if (column.startsWith(QLatin1String("DIR_")))
        return TCellKind::Direction;
    if (column.startsWith(QLatin1String("ITEM_")))
        return TCellKind::Item;
    return TCellKind::Other;
}

TCellPaint CellPaint(TCellKind kind, int line, int lines)
{
    TCellPaint p;
    p.Fill = kind == TCellKind::Direction ? TCellFill::Selection
           : kind == TCellKind::Item      ? TCellFill::Label
                                          : TCellFill::Content;
    const int last = line + qMax(1, lines) - 1;
    p.Top = line == 0 || line == 4;
    p.Bottom = last == 3 || last == 7;
    p.TopWidth = !p.Top ? 0 : line == 0 ? 2 : 1;
    p.BottomWidth = !p.Bottom ? 0 : last == 7 ? 2 : 1;
    return p;
}

QString SearchSql(bool all)
{
    QStringList bytes;
    for (const QString &b : ByteColumns())
        bytes << "T2." + b;
    // The LEFT JOIN keeps intersections with no timer row, giving NULL bytes and DB 0. :INT_SANO
    // must be bound only when all is false.
    return "SELECT T1.INT_SANO, T1.INT_LCNO, " + bytes.join(", ")
           + ", CASE WHEN T2.INT_LCNO IS NULL THEN 0 ELSE 1 END AS DB "
             "FROM SCS_M_INTLC T1 LEFT JOIN SCS_M_CARTIMER T2 ON T1.INT_LCNO = T2.INT_LCNO "
           + (all ? QString() : QStringLiteral("WHERE T1.INT_SANO = :INT_SANO "))
           + "ORDER BY T1.INT_SANO, T1.INT_SAINDEX, T1.INT_LCNO";
}

void LoadRows(TGridModel &model, QSqlQuery &query)
{
    const QStringList &bytes = ByteColumns();
    // The query stands on its first row (as QueryOpen leaves it) or before it.
    if (!query.isValid() && !query.next())
        return;
    do {
        QVariantMap v{{"INT_SANO", query.value(0).toInt()}, {"INT_LCNO", query.value(1).toInt()}};
        QVariantMap stored; // the bytes as read, each shown as the bits of its cells
        for (int i = 0; i < bytes.size(); ++i) {
            // A NULL byte reads as 0, so all its cells show unchecked while stored keeps the NULL.
            const quint8 state = quint8(query.value(2 + i).toInt());
            stored.insert(bytes.at(i), query.value(2 + i));
            const QString display = Displays().at(i % 16);
            const int first = i < 16 ? 1 : 5;
            for (int k = 0; k < 4; ++k)
                v.insert(CellName(display, first + k), int(GetCarTimerStateBits(state, FlagIndexes[k])));
        }
        for (int half = 1; half <= 2; ++half)
            v.insert(DirCell(half), DirText(half));
        for (int line = 1; line <= 8; ++line)
            v.insert(ItemCell(line), ItemText(line));
        // DB follows the 32 bytes, at position 34.
        v.insert("DB", query.value(2 + bytes.size()).toInt());
        v.insert(StoredAsReadColumnName, stored);
        model.AddLoadedNamed(v, TRowKey{v.value("INT_LCNO")});
    } while (query.next());
}

quint8 BuildByte(const TGridRow &row, const QString &display, bool left)
{
    // Starting from 0 writes every bit other than the four flags as 0.
    quint8 state = 0;
    for (int k = 0; k < 4; ++k)
        state = SetCarTimerStateBits(state, FlagIndexes[k],
                                     row.Text(CellName(display, (left ? 5 : 1) + k)).trimmed().toInt() ? 1 : 0);
    return state;
}

QString StateAfterEdit(const QString &state, bool stored)
{
    // A record with no stored row stays inserted after any edit, so SaveRow writes it with INSERT,
    // not UPDATE.
    if (!stored)
        return RowState::Inserted;
    return RowState::AfterEdit(state);
}

void SaveRow(QSqlDatabase db, TDBType dbType, const TGridRow &row)
{
    // The key is the INT_LCNO that LoadRows gave the row.
    QVariantMap p{{":KEY_VALUE", row.KeyValue.Part(0).toInt()}};
    QString sql;
    if (row.IsDeleted()) {
        sql = "DELETE FROM SCS_M_CARTIMER WHERE INT_LCNO = :KEY_VALUE";
    } else {
        QStringList names, params, set;
        for (int i = 0; i < ByteColumns().size(); ++i) {
            const QString &b = ByteColumns().at(i);
            // Only SSL's column name goes through GetMariaDBColumName; its placeholder stays
            // ":SSL".
            const QString name = b == QLatin1String("SSL") ? GetMariaDBColumName(dbType, b) : b;
            // Byte i is built from display i % 16, using its left-turn half when i >= 16.
            p.insert(':' + b, int(BuildByte(row, Displays().at(i % 16), i >= 16)));
            names << name;
            params << ':' + b;
            set << name + " = :" + b;
        }
        if (row.IsInserted()) {
            // The INSERT uses no :KEY_VALUE, so that binding is dropped and the number comes from
            // the INT_LCNO cell instead.
            p.remove(":KEY_VALUE");
            p.insert(":INT_LCNO", row.Text("INT_LCNO").trimmed().toInt());
            sql = "INSERT INTO SCS_M_CARTIMER (INT_LCNO, " + names.join(", ") + ") VALUES (:INT_LCNO, "
                  + params.join(", ") + ')';
        } else {
            sql = "UPDATE SCS_M_CARTIMER SET " + set.join(", ") + " WHERE INT_LCNO = :KEY_VALUE";
        }
    }
    ExecSqlOrThrow(db, sql, p);
}

} // namespace CarTimer
