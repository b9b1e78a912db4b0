#pragma once
// The bound of a number column as the operator reads it. A column takes its
// range from the field it is stored into and, for data a download carries to a
// controller, from the width of the controller's field (centrelink/ControllerFields.h):
// a value that would not fit is refused with this message, never cut later.
// The grid view shows it whenever its model refuses a typed value
// (TGridModel::EditRefused); pastes and imports show it for the field they refuse.
#include <QString>

#include "core/GridModel.h"

class QWidget;

// "<caption>: enter a value from <min> to <max>." ([TDM] strOutOfRange).
QString BoundText(const TGridColumn &column);
// The same text for a caption and a range of one's own (sheets, imports).
QString BoundText(const QString &caption, int min, int max);
// An error box with BoundText(column).
void ShowBoundRefusal(QWidget *owner, const TGridColumn &column);
