#pragma once
// TfrmExampleEditor: the smallest editor on TfrmBaseGrid, for the tests of the
// grid kit (row keys, lost and silent connections, the base window's question).
// It edits the priority entries of one intersection in SCS_M_INTPPC with a key
// of two parts (agency, number) and binds its values as typed; the console's own
// editor of that table is TfrmPpcEntries with the rules of network/PpcBoard.
#include "core/frames/untBaseGrid.h"

class QLabel;
class QLineEdit;

class TfrmExampleEditor : public TfrmBaseGrid
{
    Q_OBJECT
public:
    explicit TfrmExampleEditor(QWidget *owner = nullptr);

    QLabel *lblTCDV = nullptr;
    QLineEdit *edtTCDV = nullptr;
    QLabel *lblTCDVName = nullptr;

protected:
    void Load() override;
    void SaveRow(const TGridRow &row) override;
    void Retranslate() override;
};
