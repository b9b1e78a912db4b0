#pragma once
// What the phase operation history window shows, without the window: the plan
// classes a controller type offers, the movement rows of the phase table from an
// intersection's movement block, the main phase of a plan class, and the page
// scripts that centre the map page and draw the movement arrows of a plan class.
#include <QColor>
#include <QString>
#include <QStringList>

#include "centrelink/RC2MMIUnit.h"
#include "foundation/TypeUnit.h"
#include "history/PedestrianTimes.h"

// The plan-class list after the intersection's controller type is known: a 2004
// controller offers the general plan and `single` (two items); a 2010 controller
// the general plan and the five texts of `several`. A list already of the right
// length, and every other type, keep the list as it is.
QStringList PhasePlanClassItems(TLcTypeEx type, const QStringList &items, const QString &single,
                                const QStringList &several);

// The text of a movement number in the phase table: "①" to "⑮" for 1 to 15, the
// number for 16 to 18, empty otherwise.
QString PhaseMvmtText(int number);
// The value of the movement picture cell: 17 and 18 show the pictures of 9 and 10.
int PhaseMvmtPictureValue(int number);

// Rows 0 to 9 of the phase table from the movement block of a plan class (item
// index 0 to 6): for every ring and phase whose movement number is 1 to 18, the
// picture value (rows 0, 2), the number text (1, 3), the maximum split (4, 5), the
// minimum split (6, 7) and the yellow time (8, 9). Other cells stay as they are.
void FillPhaseMovementRows(const TMovementBlock &movements, int planClassIndex, TPhaseTableCells *cells);

// The main phase shown for a plan-class item: the general plan's for item 0, the
// special plan's for item 1, -1 for every later item.
int PhaseMainPhase(int planClassIndex, int genMain, int spcMain);

// The map page's set-up up to the arrows, one statement each: initialize with the
// centre, zoom (maxZoom - 2), tile address and map name, then the movement layer.
// Empty when the centre is not two numbers (nothing may run then).
QStringList PhaseMapInitScripts(const QString &lat, const QString &lng, int maxZoom, const QString &tileUrl,
                                const QString &mapName);

// The layer of plan-class item k, phase index i (0 to 7) and ring index j (0 A, 1 B):
// "mvmt" followed by the three digits.
QString PhaseMvmtLayerName(int k, int i, int j);

// The arrows of plan-class item k as the page draws them: the layer cleared, the
// map panned to the centre, then for every phase and ring (ring A first) with a
// movement the arrow's statement and the statement adding it to the layer. An
// arrow whose points or angles are not all numbers is left out. Empty when the
// centre is not two numbers.
QStringList PhaseMovementScripts(const TSTT_LC_INFO &info, int k, const QColor &green, bool label);
