#pragma once
// Where windows open beside the main window: the free part of a screen (under the
// main window's menu bar and tool bar) and the cascade of windows that open with no
// place of their own. EnsureValidDisplay (core/services/Quorval.h) keeps every window but the
// main window within the free part; windows that nothing placed take the cascade's
// next step when they are first shown.
#include <QMargins>
#include <QRect>
#include <QSize>

// The part of a screen's available area that other windows may cover: the area less
// `commands` (the main window's menu bar and tool bar, in screen coordinates) when they
// lie across its top; the area itself when they do not touch it or when what is left
// below them would be less than half of it.
QRect FreeScreenArea(const QRect &available, const QRect &commands);
// The menu bar and tool bars of the application's main window in screen coordinates
// (their bounding rectangle); empty when there is no main window or it shows neither.
QRect MainCommandArea();

// The place of the `index`th window that opens with no place of its own: cascaded
// from the free area's top-left corner in steps of kCascadeStep, starting again at the
// corner once a window of this size would reach past the area. content is the window's
// client size; the result its client rectangle (frame as for FitOnScreen).
QRect CascadePlace(const QSize &content, const QMargins &frame, const QRect &free, int index);
constexpr int kCascadeStep = 30;
