/*
 * Translates the flash map's lamp codes between the text a cell shows and the number stored,
 * splits a three-lamp cell into two halves on screen, and writes one row. Each conversion picks a
 * code table by controller type and column kind. A three-lamp value keeps its first half in the
 * low four bits and its second half in the high four, so the halves are looked up separately and
 * then added back together. SaveRow runs every output text through CodeValue before binding it.
 */
#include "intersection/FlashMap.h"

#include <QList>
#include <QPair>

#include "core/grid/GridHelpers.h"

namespace Flash {

namespace {

using TCodes = QList<QPair<QString, int>>;

// Vehicle and pedestrian outputs give the same text different numbers: "RF" is 0 for a vehicle but
// 16 for a pedestrian.
const TCodes kVehicle{{"RF", 0}, {"YF", 16}, {"AF", 32}, {"GF", 48}, {"X", 64}};
const TCodes kPedestrian{{"RF", 16}, {"GF", 32}, {"X", 0}};
// Both half tables list the same texts in the same order, so the list CodeTexts makes from the
// first half serves both halves.
const TCodes kP1{{"R0", 0}, {"G0", 1}, {"Y0", 2}, {"YF", 3}, {"RF", 4}, {"GF", 5}, {"X", 8}};
const TCodes kP2{{"R0", 0}, {"G0", 16}, {"Y0", 32}, {"YF", 48}, {"RF", 64}, {"GF", 80}, {"X", 128}};

// A value that matches no code shows as its number, so that a save of the row
// writes it back as stored; only an edit of the cell replaces it.
QString TextOf(const TCodes &codes, int value)
{
    for (const auto &[t, v] : codes)
        if (v == value)
            return t;
    return QString::number(value);
}

int ValueOf(const TCodes &codes, const QString &text)
{
    for (const auto &[t, v] : codes)
        if (t == text)
            return v;
    bool number = false;
    // A number text such as "77" comes back as 77; a negative or unparsable text gives 0.
    const int v = text.trimmed().toInt(&number);
    return number && v >= 0 ? v : 0;
}

} // namespace

QString CodeText(TLcTypeEx type, TKind kind, const QVariant &value)
{
    if (value.isNull())
        return QString();
    const int v = value.toInt();
    // A stored 81 splits into 81 & 0x0F = 1 ("G0") and 81 & 0xF0 = 80 ("GF") and shows as "G0;GF";
    // CodeValue adds 1 + 80 to get 81 again.
    if (type == lct2010_3L)
        return TextOf(kP1, v & 0x0F) + ';' + TextOf(kP2, v & 0xF0);
    return TextOf(kind == TKind::Vehicle ? kVehicle : kPedestrian, v);
}

int CodeValue(TLcTypeEx type, TKind kind, const QString &text)
{
    if (type == lct2010_3L) {
        const QStringList halves = text.split(';');
        // A missing second half reads as empty text and adds 0.
        return ValueOf(kP1, halves.value(0)) + ValueOf(kP2, halves.value(1));
    }
    return ValueOf(kind == TKind::Vehicle ? kVehicle : kPedestrian, text);
}

QStringList CodeTexts(TLcTypeEx type, TKind kind)
{
    const TCodes &codes = type == lct2010_3L ? kP1 : kind == TKind::Vehicle ? kVehicle : kPedestrian;
    QStringList l;
    for (const auto &c : codes)
        l << c.first;
    return l;
}

QString HalfText(const QString &text, TLsuType2 half)
{
    if (half == ltNone)
        return QString();
    return text.split(';').value(half == ltP1 ? 0 : 1);
}

QString WithHalf(const QString &text, TLsuType2 half, const QString &code)
{
    // With ltNone both halves are kept, so the text "G0" comes back as "G0;".
    QString p1 = HalfText(text, ltP1), p2 = HalfText(text, ltP2);
    if (half == ltP1)
        p1 = code;
    else if (half == ltP2)
        p2 = code;
    return p1 + ';' + p2;
}

QRect HalfRect(const QRect &cell, TLsuType2 half)
{
    // For a cell at x 10 with width 101, mid is 60: P1 spans 10 to 59 and P2 spans 60 to 110.
    const int mid = cell.left() + cell.width() / 2;
    if (half == ltP1)
        return QRect(QPoint(cell.left(), cell.top()), QPoint(mid - 1, cell.bottom()));
    if (half == ltP2)
        return QRect(QPoint(mid, cell.top()), cell.bottomRight());
    return QRect();
}

QRect HalfButtonRect(const QRect &cell, TLsuType2 half, int buttonWidth)
{
    const QRect h = HalfRect(cell, half);
    if (h.isNull())
        return QRect();
    const int w = qMin(buttonWidth, h.width());
    // The button is capped at the half's width and aligned to its right edge: a 17-pixel button on
    // that P2 spans 94 to 110.
    return QRect(h.right() - w + 1, h.top(), w, h.height());
}

TLsuType2 HalfButtonAt(const QRect &cell, const QPoint &pos, int buttonWidth)
{
    for (TLsuType2 half : {ltP1, ltP2})
        if (HalfButtonRect(cell, half, buttonWidth).contains(pos))
            return half;
    return ltNone;
}

QRect HalfListRect(const QRect &cell, TLsuType2 half, int buttonWidth, int listHeight)
{
    const QRect b = HalfButtonRect(cell, half, buttonWidth);
    if (b.isNull())
        return QRect();
    const int left = half == ltP1 ? cell.left() : HalfRect(cell, ltP2).left();
    // The list starts on the line just below the cell and is exactly listHeight pixels tall.
    return QRect(QPoint(left, cell.bottom() + 1), QPoint(b.right(), cell.bottom() + listHeight));
}

bool PasteCompatible(TLcTypeEx copied, TLcTypeEx target)
{
    auto family = [](TLcTypeEx t) { return t == lct2010_3L ? 2 : (t == lct2004 || t == lct2010_4L) ? 1 : 0; };
    // A type in neither family never pastes, not even onto its own type.
    return family(copied) != 0 && family(copied) == family(target);
}

QString StateAfterEdit(const QString &state, bool stored)
{
    // A row that is not yet stored stays an insert after any edit except a delete.
    if (!stored && state != RowState::Deleted)
        return RowState::Inserted;
    return RowState::AfterEdit(state);
}

void SaveRow(QSqlDatabase db, TLcTypeEx type, int lcNo, TRowState state, const QVariant &keyValue,
             const QVariantMap &texts)
{
    QStringList cols;
    QVariantMap values;
    for (int i = 1; i <= 8; ++i)
        for (const auto &[name, kind] : {QPair<QString, TKind>{"INT_VEH", TKind::Vehicle}, {"INT_PED", TKind::Pedestrian}}) {
            // The columns run INT_VEH1, INT_PED1, INT_VEH2 and so on up to INT_PED8, and each text
            // is turned into its stored number.
            const QString c = name + QString::number(i);
            cols << c;
            values[":" + c] = type == lct2004 && i >= 7 ? QVariant() : QVariant(CodeValue(type, kind, texts.value(c).toString()));
        }
    cols << "INT_VARIABCNTL" << "INT_FLASHTIME";
    for (const char *c : {"INT_VARIABCNTL", "INT_FLASHTIME"}) {
        const QVariant v = texts.value(c);
        // An absent or empty value is stored as 0.
        values[QString(":") + c] = v.isNull() || v.toString().isEmpty() ? 0 : v.toInt();
    }
    QString sql;
    switch (state) {
    case TRowState::Modified: {
        QStringList set;
        for (const QString &c : cols)
            set << c + " = :" + c;
        // INT_LCNO is not in the SET list, so an update never moves a row to another intersection
        // number.
        sql = "UPDATE SCS_M_INTFLSMAP SET " + set.join(", ") + " WHERE INT_LCNO = :KEY_VALUE";
        values[":KEY_VALUE"] = keyValue;
        break;
    }
    case TRowState::Inserted:
        sql = "INSERT INTO SCS_M_INTFLSMAP (INT_LCNO, " + cols.join(", ") + ") VALUES (:INT_LCNO, :" + cols.join(", :") + ")";
        values[":INT_LCNO"] = lcNo;
        break;
    case TRowState::Deleted:
        ExecSqlOrThrow(db, "DELETE FROM SCS_M_INTFLSMAP WHERE INT_LCNO = :KEY_VALUE", {{":KEY_VALUE", keyValue}});
        return;
    case TRowState::Unchanged:
        return;
    }
    ExecSqlOrThrow(db, sql, values);
}

} // namespace Flash
