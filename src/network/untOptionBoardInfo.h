#pragma once
// TfrmOptionBoardInfo: the priority list of one intersection (or of all while
// "All" is ticked) as an option board keeps it: agency code, route or vehicle
// number (0 to 4294967295) and a description, which is required here. Two rows
// with one intersection, agency and number are refused before anything is written,
// rows marked for deletion included.
#include "core/untBaseGrid.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class TfrmOptionBoardInfo : public TfrmBaseGrid
{
    Q_OBJECT
public:
    explicit TfrmOptionBoardInfo(QWidget *owner = nullptr);

    QLabel *lblTCDV = nullptr;
    QLineEdit *edtTCDV = nullptr;
    QLabel *lblTCDV_NAME = nullptr;
    QCheckBox *cbxAllTCDV = nullptr;
    TGridView *gtvGrid = nullptr;

public slots:
    // With "All" ticked nothing is added (IDS_1); otherwise a row of TCDV_ID.
    void actAddExecute() override;

protected:
    void Load() override;
    void SaveRow(const TGridRow &row) override;
    void Retranslate() override;
};
