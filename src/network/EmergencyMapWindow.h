#pragma once
// The parts the two emergency map windows (run history, device playback) share
// around the map frame: the search panel (a text, the period, search and close),
// the grids on the left of the map, one above the other, and the status pane.
#include <QString>

#include "core/GridModel.h"

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSplitter;
class QTimeEdit;
class QTimer;
class TGridView;
class TMapWindowFrame;

struct TEmergencyMapParts
{
    QLineEdit *SearchValue = nullptr;
    QDateEdit *FromYmd = nullptr;
    QTimeEdit *FromHms = nullptr;
    QDateEdit *ToYmd = nullptr;
    QTimeEdit *ToHms = nullptr;
    QAction *Search = nullptr;
    QAction *Close = nullptr;
    QLabel *Status = nullptr;
    QSplitter *SplitterClient = nullptr; // grids | map
    QSplitter *SplitterSub = nullptr;    // upper grid / lower grid (added by the window)
    QTimer *UpdateTimer = nullptr;       // the actions' update while the window lives
};

// Lays the window out around its map panel; the default period is the last seven
// days up to now (to the second). labelName names the search text's label.
TEmergencyMapParts BuildEmergencyMapWindow(TMapWindowFrame *w, const QString &labelName);
// After the grids are in SplitterSub: the shares of the panes and the size.
void FinishEmergencyMapWindow(TMapWindowFrame *w, const TEmergencyMapParts &parts);
// A read-only grid without sorting or filtering; fit: columns fitted to the width.
TGridView *NewEmergencyGrid(QWidget *parent, const QString &name, const TGridColumns &columns, bool fit);
// A database error of a search, shown as the data module shows them.
void ShowEmergencyDbError(QWidget *owner, const QString &error);
