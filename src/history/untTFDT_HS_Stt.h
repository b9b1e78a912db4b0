#pragma once
// TfrmTFDT_HS_Stt: the traffic statistics of the ticked detectors of one
// intersection for a day, a month or a year, from the centre's detector statistics
// tables: one row per detector and statistics time in the grid, seven measures as
// a line chart, both saved into one workbook. Unlike the intersection statistics, a
// search leaves the chart's scaling to the Redraw button, and the date picker and
// the year and month spinners are set independently.
#include <QPointer>

#include "history/DetectorSql.h"
#include "windowkit/StatsWindow.h"

class TDetectorListBox;

class TfrmTFDT_HS_Stt : public TStatsWindow
{
    Q_OBJECT
public:
    explicit TfrmTFDT_HS_Stt(QWidget *owner = nullptr);

    // The registered detectors of the intersection, ticked for the search.
    TDetectorListBox *DetectorList = nullptr;

    // The code texts of the detector list.
    TDetectorCodeTexts ListTexts() const;

protected:
    bool CheckSearch() override;
    TStatsStatement Statement(const TStatsPeriod &period) const override;
    void AfterSearch(int rows) override;
    TNumberRead NumberEdited(int lc) override;
    void Retranslate() override;
};

