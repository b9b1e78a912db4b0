#pragma once
// The bound of a number or text column as the operator reads it. A column takes its
// range from the field it is stored into and, for data a download carries to a
// controller, from the width of the controller's field (centrelink/ControllerFields.h):
// a value that would not fit is refused with this message, never cut later.
// The grid view shows it whenever its model refuses a typed value
// (TGridModel::EditRefused); pastes and imports show it for the field they refuse.
#include <QString>
#include <functional>

#include "core/grid/GridModel.h"

class QWidget;

// "<caption>: enter a value from <min> to <max>." ([TDM] strOutOfRange).
QString BoundText(const TGridColumn &column);
// The text of a column's bounds (TGridColumn::Bounds) under another caption
// (the one the operator reads over the column in its grid).
QString BoundText(const QString &caption, const TGridColumn &column);
// The same text for a caption and a range of one's own (sheets, imports).
QString BoundText(const QString &caption, qint64 min, qint64 max);
// The bound of a text column or box: "<caption>: one line of at most <n>
// characters." (a column of one line), "<caption>: at most <n> characters.", or
// "<caption>: enter one line." (n 0). BoundText gives it for a text column.
QString TextBoundText(const QString &caption, int maxChars, bool oneLine);
// The caption of every range refusal ("입력값 범위 오류").
QString BoundRefusalCaption();
// An error box with BoundText(column).
void ShowBoundRefusal(QWidget *owner, const TGridColumn &column);

// The first value of an inserted or modified record that is out of its column's
// bounds (TGridColumn::Fits: its range, or its number editor's). Saves refuse it
// with the text the cell editors show for a typed value.
struct TBoundBreach
{
    int Record = -1;   // -1: every value is within its bounds
    int Column = -1;
    QString Text;      // BoundText of the column
};
// captionOf: the caption the operator reads over a column (the model's header
// text when not given).
TBoundBreach FirstBoundBreach(const TGridModel &model, const std::function<QString(int column)> &captionOf = {});
