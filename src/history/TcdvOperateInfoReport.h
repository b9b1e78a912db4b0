#pragma once
// TFormTcdvOperateInfoReport: every registered intersection (or those of one police
// district) as it was operated at an hour of a day: its first cycle record from hh:00
// to hh:05 with group, district, operating mode, communication state, cycle, offset and
// the sixteen splits, then two summary rows counting the intersections per operating
// mode with their shares. The district code table is kept through the code dialog.
// The statement and the counting are in history/OperateInfoSql.h.
#include <QPointer>

#include "history/OperateInfoSql.h"
#include "windowkit/ReportFrame.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

class TFormTcdvOperateInfoReport : public TReportWindow
{
    Q_OBJECT
public:
    explicit TFormTcdvOperateInfoReport(QWidget *owner = nullptr);

    QLabel *lblSearchCaption = nullptr;
    QDateEdit *edtYmd = nullptr;
    QSpinBox *edtHour = nullptr;
    QLabel *lblHour = nullptr;
    QLabel *lblPoliceCaption = nullptr;
    QLineEdit *bedPolice = nullptr;
    QToolButton *bedPoliceButton = nullptr;
    QLabel *lblPoliceName = nullptr;

    // The record of the label row (-1 before a search with rows).
    int SummaryRecord() const { return FSummaryRecord; }
    // The district's name of a code ("" when there is none).
    QString PoliceName(int code);
    // The code dialog: the chosen code into the edit and its name into the label.
    void PickPolice();

    QDate ExportDay() const override;

public slots:
    void actSearchExecute() override;

protected:
    void Retranslate() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void AppendSummary();
    void DrawSummaryCell(QPainter *p, const QRect &rect, int rec, int col, int slot);
    void ShowPoliceName();

    TOperateSummary FSummary;
    int FSummaryRecord = -1;
};

