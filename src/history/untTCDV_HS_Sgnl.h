#pragma once
// TfrmTCDV_HS_Sgnl: an intersection's signal operation over a period from one of
// three logs: the cycle records the controller reported (results), the operation
// requests sent to it and the TRC records. A banded grid whose band headers are
// the headers: a one-column band sorts by its column (a second click flips the
// direction), a band drag sorts nothing. The results show the control mode, the
// pedestrian splits and the PPC values; requests and TRC records only the vehicle
// splits, fitted to the width. Each record stands over two lines, ring A's values
// above ring B's, in the grid and in its workbook.
#include <QList>
#include <QPointer>
#include <QStringList>

#include "windowkit/HistoryFrame.h"

class TfrmTCDV_HS_Sgnl : public THistoryWindow
{
    Q_OBJECT
public:
    explicit TfrmTCDV_HS_Sgnl(QWidget *owner = nullptr);

    // The intersection: number into the edit, its name shown; does not search.
    void SetTCDV_ID(int tcdvId);
    int TCDV_ID() const { return FTCDV_ID; }
    // Stored only.
    void SetSA_ID(int saId) { FSA_ID = saId; }
    int SA_ID() const { return FSA_ID; }
    // The width the shown bands need.
    int GridBandWidthForTest() const { return FGridBandWidth; }
    // Whether the columns are fitted to the grid's width.
    bool ColumnsFittedForTest() const { return FFitted; }
    // A mouse release over the band header of a column (what a click on a band does).
    void BandHeaderReleased(int column);
    // caption without "/", (number), _yyyyMMdd
    QString ExportName() const override;

protected:
    void Retranslate() override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void ApplyType(int index);
    void ComputeGridBandWidth();
    void FitColumns();
    // The control modes' texts by code (0 none).
    QStringList ModeTexts() const;

    int FTCDV_ID = 0;
    int FSA_ID = 0;
    int FGridBandWidth = 0;
    QList<int> FDesignWidths; // every column's width as designed
    bool FBandPosChanged = false;
    bool FFitted = false;
    int FSortColumn = -1;
    bool FSortDescending = false;
};

