/*
 * Formats the out-of-range message for number columns and finds the first stored value that breaks
 * a bound. FirstBoundBreach walks only inserted or modified records. It checks each value first
 * with the column's Fits and then, for spin editors from GridResources, against the editor's Min
 * and Max. The first failure gives its record, column and message.
 */
#include "core/GridBounds.h"

#include "core/GridResources.h"
#include "core/KitTexts.h"
#include "core/Quorval.h"
#include "core/siLang.h"

QString BoundText(const QString &caption, qint64 min, qint64 max)
{
    return siText(QStringLiteral("TDM"), QStringLiteral("strOutOfRange")).arg(caption).arg(min).arg(max);
}

QString BoundText(const TGridColumn &column)
{
    // An empty caption falls back to the column's name.
    const QString caption = column.Caption.isEmpty() ? column.Name : column.Caption;
    return BoundText(caption, qint64(column.SpinMin), qint64(column.SpinMax));
}

void ShowBoundRefusal(QWidget *owner, const TGridColumn &column)
{
    ShowMsgDlg(owner, KitAppTitle(), BoundText(column), QString(), QString(), mkError);
}

TBoundBreach FirstBoundBreach(const TGridModel &model, const std::function<QString(int column)> &captionOf)
{
    for (int rec = 0; rec < model.RecordCount(); ++rec) {
        const TRowState state = model.RowStateOf(rec);
        if (state != TRowState::Inserted && state != TRowState::Modified)
            continue;
        for (int col = 0; col < model.ColumnCount(); ++col) {
            const TGridColumn &c = model.Column(col);
            const QVariant value = model.Value(rec, col);
            // The caller's caption wins. An empty one falls back to the header text, and then to
            // the column caption or name.
            QString caption = captionOf ? captionOf(col) : model.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            if (caption.isEmpty())
                caption = c.Caption.isEmpty() ? c.Name : c.Caption;
            if (!c.Fits(value))
                return {rec, col, BoundText(caption, qint64(c.SpinMin), qint64(c.SpinMax))};
            const TRepositoryItem *item = c.Editor.isEmpty() ? nullptr : GridResources::Item(c.Editor);
            // Only a spin editor's range is checked here, and a null value passes.
            if (!item || item->EditKind != TRepositoryItem::Spin || value.isNull())
                continue;
            bool number = false;
            // Text that is not a whole number, such as "1.5", skips the spin range check.
            const qint64 v = value.toString().trimmed().toLongLong(&number);
            if (number && (v < item->Min || v > item->Max))
                return {rec, col, BoundText(caption, item->Min, item->Max)};
        }
    }
    // A default breach means none was found, and callers test Record >= 0.
    return {};
}
