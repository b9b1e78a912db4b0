#pragma once
// The list of an intersection's registered detectors that the detector history and
// statistics windows tick channels in: a tick box per row over CHK ("Y"/"N", the only
// editable column), no sorting or moving of columns, captions from the window's
// table ("gtvTFDT<field>.Caption").
#include "history/DetectorSql.h"

class QWidget;
class TGridModel;
class TGridView;

// The view over `model` (its columns are set here).
TGridView *NewDetectorListView(QWidget *parent, TGridModel *model);
// The registered detectors of lc, every one ticked; a database error is shown.
void LoadDetectorList(QWidget *owner, TGridModel *list, const TDetectorCodeTexts &texts, int lc);
