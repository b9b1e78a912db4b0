#pragma once
// The actuated-control count: for one day and the intersections checked in the
// tree, the cycle records of the actuated mode in which a phase ran in one ring
// only, counted per intersection.
#include "windowkit/ReportFrame.h"

class QDateEdit;
class QLabel;

class TFormActControlCount : public TReportWindow
{
    Q_OBJECT
public:
    explicit TFormActControlCount(QWidget *owner = nullptr);

    QLabel *lblSearchCaption = nullptr;
    QDateEdit *edtYmd = nullptr;
    QDate ExportDay() const override { return FSearchDay; }

public slots:
    void actSearchExecute() override;

protected:
    void Retranslate() override;

private:
    QDate FSearchDay;
};
