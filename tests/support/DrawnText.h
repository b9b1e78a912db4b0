#pragma once
// What a table view draws in a cell: the text its delegate would draw (a delegate may
// show a text the model does not hold, as a value list's caption for a stored number),
// in the font and the room the style gives the text, elided as the view elides. A test
// compares the drawn text with the whole text to find a cell that reads cut. A text of
// several lines is read from the cell's own painting: the lines the style draws inside
// the cell, whole in height.
#include <algorithm>

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QModelIndex>
#include <QMap>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QTextItem>
#include <QVector>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>

struct TDrawnCell
{
    QString Whole; // the text the delegate gives the cell
    QString Drawn; // what the cell shows of it
    bool OwnText = false; // the delegate's text is not the model's display value
    bool Wraps = false;   // the cell wraps its text over lines
    int Left = 0, Right = 0; // where the drawn text lies in the viewport, by its alignment
};

namespace DrawnTextDetail {
// The view's and the delegate's protected option builders, reached through
// pointers to their members (the calls stay virtual).
struct TViewOption : QTableView
{
    using QTableView::initViewItemOption;
};
struct TDelegateOption : QStyledItemDelegate
{
    using QStyledItemDelegate::initStyleOption;
};
} // namespace DrawnTextDetail

namespace DrawnTextDetail {
// A paint device that keeps the texts drawn on it: each piece with its baseline, its
// height above and below it and its width, in the device's coordinates.
struct TTextPiece
{
    QPointF At;
    QString Text;
    qreal Ascent = 0, Descent = 0, Width = 0;
};
class TTextEngine : public QPaintEngine
{
public:
    // Every feature, so that the painter hands texts over as texts.
    TTextEngine() : QPaintEngine(AllFeatures) {}
    QVector<TTextPiece> Pieces;
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QTransform t = painter()->transform();
        Pieces.append({t.map(p), item.text(), item.ascent(), item.descent(), item.width()});
    }
    Type type() const override { return User; }
};
class TTextDevice : public QPaintDevice
{
public:
    explicit TTextDevice(const QWidget *like) : FLike(like) {}
    QPaintEngine *paintEngine() const override { return &FEngine; }
    QVector<TTextPiece> Pieces() const { return FEngine.Pieces; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return FLike->logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return FLike->logicalDpiY();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    const QWidget *FLike;
    mutable TTextEngine FEngine;
};

// The lines of a cell as its delegate paints them: the pieces on one baseline make a
// line, left to right; a line that does not lie whole inside the cell's height is not
// read (the style cuts it, or elides the line above it).
inline QStringList PaintedLines(const QTableView *view, const QModelIndex &index, const QRect &cell)
{
    QStyleOptionViewItem option;
    (view->*(&TViewOption::initViewItemOption))(&option);
    option.rect = cell;
    TTextDevice device(view->viewport());
    {
        QPainter painter(&device);
        painter.setFont(view->font());
        view->itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    QMap<int, QVector<TTextPiece>> lines; // by baseline
    for (const TTextPiece &piece : device.Pieces()) {
        if (piece.Text.isEmpty())
            continue;
        if (piece.At.y() - piece.Ascent < cell.top() - 0.5 || piece.At.y() + piece.Descent > cell.bottom() + 1.5)
            continue;
        lines[qRound(piece.At.y())].append(piece);
    }
    QStringList out;
    for (QVector<TTextPiece> &line : lines) {
        std::sort(line.begin(), line.end(), [](const TTextPiece &a, const TTextPiece &b) { return a.At.x() < b.At.x(); });
        QString text;
        for (const TTextPiece &piece : line)
            text += piece.Text;
        out << text;
    }
    return out;
}
} // namespace DrawnTextDetail

inline TDrawnCell DrawnCell(const QTableView *view, const QModelIndex &index)
{
    TDrawnCell out;
    QStyleOptionViewItem option;
    (view->*(&DrawnTextDetail::TViewOption::initViewItemOption))(&option);
    option.rect = view->visualRect(index);
    const QVariant value = index.data(Qt::DisplayRole);
    if (auto *d = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index))) {
        (d->*(&DrawnTextDetail::TDelegateOption::initStyleOption))(&option, index);
    } else {
        option.text = value.toString();
        option.features |= QStyleOptionViewItem::HasDisplay;
    }
    out.Whole = option.text;
    // (The delegate hands the style a text's line breaks as line separators.)
    out.Whole.replace(QChar::LineSeparator, QLatin1Char('\n'));
    out.OwnText = value.typeId() != QMetaType::QString && option.text != value.toString();
    out.Wraps = option.features & QStyleOptionViewItem::WrapText;
    QStyle *style = view->style();
    // The cell less the room of its picture or its check box beside the text.
    QRect textRect = option.rect;
    if (!index.data(Qt::DecorationRole).isNull())
        textRect.setLeft(textRect.left() + (view->iconSize().isValid() ? view->iconSize().width() + 4 : 20));
    if (!index.data(Qt::CheckStateRole).isNull())
        textRect.setLeft(textRect.left() + 20);
    // The style keeps a margin on each side of the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = textRect.width() - 2 * margin;
    const Qt::TextElideMode mode = option.textElideMode == Qt::ElideNone ? Qt::ElideRight : option.textElideMode;
    if (out.Whole.contains(QLatin1Char('\n'))) {
        // Lines: each whole and all of them in the cell's height, as painted.
        // (The lines read alike when they hold the same characters: a wrapping cell
        // breaks them elsewhere, and a blank line draws nothing.)
        const QStringList lines = DrawnTextDetail::PaintedLines(view, index, option.rect);
        static const QRegularExpression space(QStringLiteral("[\\s\\x{2028}]"));
        const QString painted = lines.join(QString()).remove(space);
        out.Drawn = painted == QString(out.Whole).remove(space) ? out.Whole : lines.join(QLatin1Char('\n'));
        out.Left = textRect.left() + margin;
        out.Right = textRect.right() - margin;
        return out;
    }
    const QFontMetrics fm(option.font);
    out.Drawn = room > 0 ? fm.elidedText(option.text, mode, room) : QString();
    const int width = fm.horizontalAdvance(out.Drawn);
    const QRect text = textRect.adjusted(margin, 0, -margin, 0);
    const Qt::Alignment h = QStyle::visualAlignment(view->layoutDirection(), option.displayAlignment) & Qt::AlignHorizontal_Mask;
    out.Left = h & Qt::AlignRight ? text.right() + 1 - width : h & Qt::AlignHCenter ? text.left() + (text.width() - width) / 2 : text.left();
    out.Right = out.Left + width;
    return out;
}
