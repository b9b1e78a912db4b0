#pragma once
// TfrmTFDT_HS: the detector data the centre logged (SCS_L_TFDT) for one intersection
// over a period, restricted to the channels ticked in the list of the intersection's
// registered detectors above the result.
#include <QPointer>

#include "history/DetectorSql.h"
#include "windowkit/HistoryFrame.h"

class TDetectorListBox;

class TfrmTFDT_HS : public THistoryWindow
{
    Q_OBJECT
public:
    explicit TfrmTFDT_HS(QWidget *owner = nullptr);

    // The registered detectors of the intersection, ticked for the search.
    TDetectorListBox *DetectorList = nullptr;

    // The intersection: number into the edit, its name shown, its detectors listed.
    void SetTCDV_ID(int id);
    // The search: the period, then the ticked detectors, then the intersection.
    bool SearchDetectors();
    // The code texts of the detector list, and the fault-flag texts of the result.
    TDetectorCodeTexts ListTexts() const;
    QStringList StatusTexts() const;
    QString ExportName() const override;

protected:
    void Retranslate() override;

private:
    void LoadDetectors();
};

