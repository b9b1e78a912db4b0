#pragma once
// The spill-back control count: for one day, per intersection with an active
// spill-back set-up and a police district and per hour, the cycle records in which a
// barrier's ring A ran longer than ring B by at least the chosen difference.
#include "windowkit/ReportFrame.h"

class QDateEdit;
class QLabel;
class QSpinBox;

class TFormSpillbackCount : public TReportWindow
{
    Q_OBJECT
public:
    explicit TFormSpillbackCount(QWidget *owner = nullptr);

    QLabel *lblSearchCaption = nullptr;
    QDateEdit *edtYmd = nullptr;
    QLabel *lblVariableGap1 = nullptr;
    QSpinBox *sedVariableGap = nullptr;
    QLabel *llblVariableGap2 = nullptr;
    QDate ExportDay() const override { return FSearchDay; }

public slots:
    void actSearchExecute() override;

private:
    QDate FSearchDay;
};
