#pragma once
// TfrmTCDV_TR_Stt: the traffic statistics of one intersection per approach and
// movement for a day (15 minutes, hours), a month (days) or a year (months), from
// the centre's statistics tables, restricted to the ticked approach directions; a
// grid and a line chart of eight measures, saved together into one workbook.
#include <QList>
#include <QPointer>

#include "windowkit/StatsWindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;

class TfrmTCDV_TR_Stt : public TStatsWindow
{
    Q_OBJECT
public:
    explicit TfrmTCDV_TR_Stt(QWidget *owner = nullptr);

    QLabel *lblDirection = nullptr;
    QGroupBox *grpUseKind = nullptr;
    QList<QCheckBox *> chkUseKind; // box k selects approach code k

protected:
    TStatsStatement Statement(const TStatsPeriod &period) const override;
    void AfterSearch(int rows) override;
    void Retranslate() override;
};

