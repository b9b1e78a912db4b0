#pragma once
// TfrmPpcEntries: the priority list of one intersection (or of all while "All" is
// ticked) on the grid window: the number row with the "All" box, the search, and
// new rows of the intersection shown (none while "All" is ticked: the window's
// refusal box instead). The priority-signal information and the option board
// register show it; the comment column's name tells their grids apart.
#include "core/frames/untBaseGrid.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class TfrmPpcEntries : public TfrmBaseGrid
{
    Q_OBJECT
public:
    // refusalKey / refusalCaptionKey: the texts of the box that refuses a new row under "All".
    TfrmPpcEntries(QWidget *owner, const QString &commentColumn, const QString &refusalKey,
                   const QString &refusalCaptionKey);

    QLabel *lblTCDV = nullptr;
    QLineEdit *edtTCDV = nullptr;
    QLabel *lblTCDV_NAME = nullptr;
    QCheckBox *cbxAllTCDV = nullptr;

public slots:
    void actAddExecute() override;

protected:
    void Load() override;
    void SaveRow(const TGridRow &row) override;
    void Retranslate() override;

private:
    QString FCommentColumn, FRefusalKey, FRefusalCaptionKey;
};
