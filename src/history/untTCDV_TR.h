#pragma once
// TfrmTCDV_TR: the traffic the centre computes per intersection approach and
// movement: one intersection's log over a period, or the latest values of the
// intersections of a group or of all intersections, limited to the ticked
// approach directions.
#include <QList>
#include <QPointer>

#include "windowkit/HistoryFrame.h"

class QCheckBox;
class QGroupBox;

class TfrmTCDV_TR : public THistoryWindow
{
    Q_OBJECT
public:
    explicit TfrmTCDV_TR(QWidget *owner = nullptr);

    // The intersection (number and name shown) and its group; does not search.
    void SetTCDV_ID(int tcdvId);
    // The group (number and name shown); does not search.
    void SetSA_ID(int saId);
    int TCDV_ID() const { return FTCDV_ID; }
    int SA_ID() const { return FSA_ID; }
    QList<QCheckBox *> DirectionBoxesForTest() const { return FDirections; }
    QString ExportName() const override;

protected:
    void Retranslate() override;
    void showEvent(QShowEvent *e) override;

private:
    void ApplyType(int index);

    int FTCDV_ID = 0;
    int FSA_ID = 0;
    bool FShown = false;
    QGroupBox *grpUseKind = nullptr;
    QList<QCheckBox *> FDirections;
};

