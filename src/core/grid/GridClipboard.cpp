/*
 * Converts one grid record to a tab-separated clipboard line and turns a pasted line back into
 * column values. Copying goes through GridRowToClipboardText. Pasting splits the text with
 * ClipboardRowFields, then PastedRowValues or PastedFieldFits checks each field against its
 * column's bounds or value list. Check-box columns use Y/N in both directions.
 */
#include "core/grid/GridClipboard.h"

#include <climits>

#include "core/grid/GridModel.h"

bool IsCheckColumn(const TGridModel &model, int col)
{
    return col >= 0 && col < model.ColumnCount()
        && model.Column(col).Editor == QLatin1String("cxEditRepositoryCheckBoxItem");
}

QString GridRowToClipboardText(const TGridModel &model, int rec, const QList<int> &columns)
{
    QStringList fields;
    for (int col : columns) {
        const QVariant v = model.Value(rec, col);
        // Check columns are tested before item lists, so a check column with items still copies as
        // Y/N; only an int value of exactly 1 gives Y.
        if (IsCheckColumn(model, col))
            fields << (v.toInt() == 1 ? QStringLiteral("Y") : QStringLiteral("N"));
        else if (!model.Column(col).Items.isEmpty())
            fields << TGridModel::ItemText(model.Column(col), v);
        else
            fields << (v.isNull() ? QString() : v.toString());
    }
    return fields.join(QLatin1Char('\t'));
}

QStringList ClipboardRowFields(const QString &text)
{
    QString t = text;
    // Loops so a CRLF or several trailing breaks are all dropped; an empty text still splits into
    // one empty field.
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    return t.split(QLatin1Char('\t'));
}

int CheckFieldValue(const QString &field)
{
    return field == QLatin1String("Y") ? 1 : 0;
}

QVariant SpinFieldValue(const QString &field)
{
    // Only an exactly empty field is NULL; " " trims to nothing, fails toInt and becomes 0.
    if (field.isEmpty())
        return QVariant();
    bool ok = false;
    const int v = field.trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool PastedFieldFits(const TGridModel &model, int col, const QString &field)
{
    if (col < 0 || col >= model.ColumnCount())
        return false;
    const TGridColumn &c = model.Column(col);
    const QString f = field.trimmed();
    // Whitespace-only fields fit any column.
    if (f.isEmpty())
        return true;
    // Bounds take precedence over the item list.
    if (qint64 lo = 0, hi = 0; c.Bounds(&lo, &hi))
        return c.Fits(f);
    if (!c.Items.isEmpty()) {
        for (const TGridItem &i : c.Items)
            if (i.Value.toString() == f || i.Text == f)
                return true;
        return false;
    }
    return true;
}

int PastedRowValues(const TGridModel &model, const QList<int> &columns, const QStringList &fields,
                    QVariantList *values)
{
    QVariantList out;
    for (int i = 0; i < columns.size(); ++i) {
        const int col = columns.at(i);
        // When the text has fewer fields than columns, the missing fields are read as empty
        // strings.
        const QString field = fields.value(i);
        if (IsCheckColumn(model, col)) {
            out << CheckFieldValue(field);
            continue;
        }
        const TGridColumn &c = model.Column(col);
        if (qint64 lo = 0, hi = 0; !c.Bounds(&lo, &hi)) {
            out << field;
            continue;
        }
        if (!c.Fits(field))
            return i;
        const qint64 v = field.trimmed().toLongLong();
        // " 42 " gives int 42; 5000000000, if the bounds allow it, stays a qint64.
        out << (field.trimmed().isEmpty() ? QVariant() : v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v));
    }
    // On an early return, values is left untouched.
    if (values)
        *values = out;
    return -1;
}
