/*
 * Builds the operator's texts for value bounds from the TDM text table and finds the first
 * out-of-bounds value of a grid model. BoundText gives a numeric range text, or a text-length text
 * for a column bounded only by its text, and FirstBoundBreach returns the first refused value with
 * that text.
 */
#include "core/grid/GridBounds.h"

#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"

QString BoundText(const QString &caption, qint64 min, qint64 max)
{
    return siText(QStringLiteral("TDM"), QStringLiteral("strOutOfRange")).arg(caption).arg(min).arg(max);
}

QString BoundText(const TGridColumn &column)
{
    return BoundText(column.Caption.isEmpty() ? column.Name : column.Caption, column);
}

QString BoundText(const QString &caption, const TGridColumn &column)
{
    qint64 min = 0, max = 0;
    // A numeric range takes precedence, and the text bound is used only when the column reports no
    // range.
    if (!column.Bounds(&min, &max) && column.TextBounded())
        return TextBoundText(caption, column.MaxLength, column.OneLine);
    return BoundText(caption, min, max);
}

QString TextBoundText(const QString &caption, int maxChars, bool oneLine)
{
    // With no length limit, only the one-line rule is stated.
    if (maxChars <= 0)
        return siText(QStringLiteral("TDM"), QStringLiteral("strTextOneLine")).arg(caption);
    return siText(QStringLiteral("TDM"), oneLine ? QStringLiteral("strTextOneLineOf") : QStringLiteral("strTextTooLong"))
        .arg(caption)
        .arg(maxChars);
}

QString BoundRefusalCaption()
{
    return siText(QStringLiteral("TDM"), QStringLiteral("strOutOfRangeCaption"));
}

void ShowBoundRefusal(QWidget *owner, const TGridColumn &column)
{
    ShowMsgDlg(owner, KitAppTitle(), BoundText(column), BoundRefusalCaption(), QString(), mkError);
}

TBoundBreach FirstBoundBreach(const TGridModel &model, const std::function<QString(int column)> &captionOf)
{
    // Scanning by record then by column makes the reported breach the topmost, leftmost changed
    // cell.
    for (int rec = 0; rec < model.RecordCount(); ++rec) {
        const TRowState state = model.RowStateOf(rec);
        if (state != TRowState::Inserted && state != TRowState::Modified)
            continue;
        for (int col = 0; col < model.ColumnCount(); ++col) {
            const TGridColumn &c = model.Column(col);
            if (c.Fits(model.Value(rec, col)))
                continue;
            // The caption comes from captionOf, then the header text, then the column's Caption,
            // then its Name.
            QString caption = captionOf ? captionOf(col) : model.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            if (caption.isEmpty())
                caption = c.Caption.isEmpty() ? c.Name : c.Caption;
            return {rec, col, BoundText(caption, c)};
        }
    }
    // A default breach has Record -1, meaning every value fits.
    return {};
}
