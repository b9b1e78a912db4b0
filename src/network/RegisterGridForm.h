#pragma once
// TfrmRegisterGrid: the window of the small master registers of the priority
// signals and the emergency application: one grid over one table, no search
// box, the buttons search, add, delete, save, export on the left and close on
// the right (or the order the register asks for), Enter moving to the next cell,
// the columns filling the width, and a save that does not ask first. A failed
// save rolls back and keeps every edit (the grid kit's rule).
#include "core/frames/untBaseGrid.h"

class TfrmRegisterGrid : public TfrmBaseGrid
{
    Q_OBJECT
public:
    // The order of the buttons left of close.
    enum TButtonOrder { boSearchAddFirst, boAddLast };
    TfrmRegisterGrid(QWidget *owner, const QString &table, TButtonOrder order = boSearchAddFirst);

public slots:
    // The save without question: required and duplicate checks, every changed
    // row in one transaction, reload on success. False when refused or failed.
    bool actSaveRegister();
    // Add: searches first when the grid was never searched, then appends a row.
    void actAddExecute() override;

protected:
    // Columns, key columns, then the band captions from the text table.
    void SetRegisterColumns(const TGridColumns &columns, const QStringList &keys);
    void Retranslate() override;

private:
    bool FLoaded = false; // searched at least once
    QStringList FBandKeys; // per model column: the text key of its band ("" when none)
};
