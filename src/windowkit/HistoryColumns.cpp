/*
 * Turns a history column's value into the text its cell shows, the same text for the grid and the
 * export. The checks run in a fixed order: null, date format, code text, number format, shared
 * item, then the plain text.
 */
#include "windowkit/HistoryColumns.h"

#include <QDateTime>

#include "core/grid/GridModel.h"
#include "core/grid/GridResources.h"

QString HistoryCodeText(const THistoryColumn &column, const QVariant &v)
{
    bool ok = false;
    // A value is parsed as a code only when the column has code texts; -1 and a failed parse both
    // give no text.
    const int code = column.CodeTexts.isEmpty() ? -1 : v.toInt(&ok);
    return ok && code >= 0 && code < column.CodeTexts.size() ? column.CodeTexts.at(code) : QString();
}

QString HistoryCellText(const THistoryColumn &column, const TRepositoryItem *item, const QVariant &v)
{
    if (v.isNull())
        return {};
    const QString &fmt = column.DateFormat;
    // The date format applies only to date and date-time values; other types fall through.
    if (!fmt.isEmpty() && (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate))
        return v.toDateTime().toString(fmt);
    if (const QString code = HistoryCodeText(column, v); !code.isEmpty())
        return code;
    if (!column.NumberFormat.isEmpty())
        return FormatGridNumber(column.NumberFormat, v);
    if (item)
        return GridResources::DisplayText(*item, v);
    return v.toString();
}

const TRepositoryItem *HistoryColumnItem(const THistoryColumn &column)
{
    return column.Editor.isEmpty() ? nullptr : GridResources::Item(column.Editor);
}

QString HistoryCellText(const THistoryColumn &column, const QVariant &v)
{
    // A null needs no item, so the lookup is skipped for it.
    return HistoryCellText(column, v.isNull() ? nullptr : HistoryColumnItem(column), v);
}
