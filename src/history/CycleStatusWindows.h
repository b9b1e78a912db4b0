#pragma once
// The two cycle status windows:
//   - TFormTcdvCycleStatusTodByTime: for a day, the planned cycle length of every
//     registered intersection per hour from its group's time-of-day plans;
//   - TFormTcdvCycleStatusHistoryByTime: for a period of days, the average operated
//     cycle of every intersection per hour (first tab) and per half hour (second tab),
//     exported as one workbook of both grids.
// The statements are in history/CycleStatusSql.h; the windows bind, load and show.
#include <QPointer>
#include <QWidget>

#include "windowkit/HistoryFrame.h"

class QDateEdit;
class QLabel;
class QTabWidget;
class TGridModel;
class TGridView;

class TFormTcdvCycleStatusTodByTime : public QWidget, public THistoryBar
{
    Q_OBJECT
public:
    explicit TFormTcdvCycleStatusTodByTime(QWidget *owner = nullptr);

    QLabel *lblSearch = nullptr;
    QDateEdit *edtYmd = nullptr;
    TGridView *gtvList = nullptr;
    TGridModel *qryList = nullptr;
    QLabel *spStatus = nullptr;

    // True when rows were found.
    bool Search();
    // The grid's workbook, proposed under the caption.
    bool Export();

private:
    void Retranslate();
    void UpdateActions();
};

class TFormTcdvCycleStatusHistoryByTime : public QWidget, public THistoryBar
{
    Q_OBJECT
public:
    explicit TFormTcdvCycleStatusHistoryByTime(QWidget *owner = nullptr);

    QLabel *lblSearch = nullptr;
    QDateEdit *edtFromYmd = nullptr;
    QDateEdit *edtToYmd = nullptr;
    QLabel *RzLabel1 = nullptr;
    QLabel *RzLabel3 = nullptr;
    QTabWidget *pgcList = nullptr;
    QWidget *tshHour = nullptr;
    QWidget *tshHalfHour = nullptr;
    TGridView *cxGridHour = nullptr;
    TGridView *cxGridHalfHour = nullptr;
    TGridModel *qryHour = nullptr;
    TGridModel *qryHalfHour = nullptr;
    QLabel *spStatusHour = nullptr;
    QLabel *spStatusHalfHour = nullptr;
    // The bounds of the last search (14 digits).
    QString FYYMMDD1, FYYMMDD2;

    // Runs the hour and the half-hour search; true when either found rows.
    bool Search();
    // caption_yyyyMMdd of today; the caption keeps its blanks.
    QString ExportName() const;
    bool Export();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool SearchHour(bool *stopped = nullptr);
    bool SearchHalfHour();
    // Both grids from one read of the period in spans (MariaDB).
    bool SearchInSpans();
    void Retranslate();
    void UpdateActions();
};

