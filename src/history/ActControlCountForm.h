#pragma once
// The actuated-control count: for one day and the intersections checked in the
// tree, the cycle records of the actuated mode in which a phase ran in one ring
// only, counted per intersection.
#include "history/ReportFrame.h"

class QDateEdit;
class QLabel;
class TLcCheckTree;

class TFormActControlCount : public TReportWindow
{
    Q_OBJECT
public:
    explicit TFormActControlCount(QWidget *owner = nullptr);

    int SA_ID() const { return FSA_ID; }
    void SetSA_ID(int value) { FSA_ID = value; }
    int TCDV_ID() const { return FTCDV_ID; }
    void SetTCDV_ID(int value) { FTCDV_ID = value; }

    QLabel *lblSearchCaption = nullptr;
    QDateEdit *edtYmd = nullptr;
    TLcCheckTree *Tree() const { return FTree; }
    QDate ExportDay() const override { return FSearchDay; }

public slots:
    void actSearchExecute() override;

protected:
    void showEvent(QShowEvent *e) override;
    void Retranslate() override;

private:
    TLcCheckTree *FTree = nullptr;
    QDate FSearchDay;
    int FSA_ID = 0;
    int FTCDV_ID = 0;
    bool FShownOnce = false;
};
