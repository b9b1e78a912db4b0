#pragma once
// The intersection control information report: the present control state of the
// intersections checked in the tree, read from the main window's live state (its
// state image, live state set and packet time) when the operator searches, with
// the on-line rate, written into the report template workbook.
#include <QDateTime>
#include <QList>
#include <QVariantList>
#include <functional>

#include "core/windows/MainContracts.h"
#include "windowkit/ReportFrame.h"

class TLC_INFO_SET;
struct TST_VESK_STATE;

// The status class of an operating state: 0 fail, 1 on line (centre mode), 3 and 4
// transition, 2 and 5 to 12 off line (local mode); none for other states.
enum TLcStatusClass { lscNone = -1, lscFail = 0, lscOnline, lscTrans, lscOffline };
TLcStatusClass LcStatusClassOf(int oprStat);

struct TControlInfoCounts
{
    int Rows = 0;
    int Fail = 0;
    int Online = 0;
    int Trans = 0;
    int Offline = 0;
    // On-line rows of all rows in whole percent, a half to the even neighbour.
    qint64 Rate() const;
};

// One report row: the first line's 22 values (ring A's splits at 8 to 15) and
// ring B's eight splits on the second line; numbers as integers, texts as strings.
struct TControlInfoRow
{
    QVariantList Line1;
    QVariantList RingB;
};

// The rows of the checked intersections in tree order; an intersection without a
// live record gives none. `text` gives the window's texts (IDS_FAIL, ...).
QList<TControlInfoRow> ControlInfoRows(const QList<int> &lcIds, const TST_VESK_STATE &image,
                                       const TLC_INFO_SET &set,
                                       const std::function<QString(const QString &)> &text,
                                       TControlInfoCounts *counts);

enum class TControlInfoWrite {
    Written,
    TemplateError, // unreadable, a name missing or a format text that does not fit: nothing
                   // written (*error names the template and the name)
    TargetInUse,   // the chosen file could not be replaced: it stays as it was
    Failed         // the workbook could not be written (reason in *error)
};
// Fills the template: its first sheet named `sheetName`, the block of two rows under
// "Table"'s header copied once per further row, "PrintDate" and "Summary" filled
// through their format texts; saved under fileName (an existing file replaced in one
// step, only when the new one is whole).
TControlInfoWrite WriteControlInfoWorkbook(const QString &templateFile, const QString &fileName,
                                           const QString &sheetName, const QList<TControlInfoRow> &rows,
                                           const QString &printDate, const TControlInfoCounts &counts,
                                           QString *error = nullptr);

class TFormTcdvControlInfoReport : public TReportWindow
{
    Q_OBJECT
public:
    using TImageSource = std::function<TStateImageRef()>;
    using TTimeSource = std::function<QDateTime()>;
    // The main window's state image, live state set and packet time (an invalid time,
    // or a missing source, reads as now); none of them is owned.
    TFormTcdvControlInfoReport(QWidget *owner, TImageSource scsState, const TLC_INFO_SET *lcInfoSet,
                               TTimeSource packetTime);

    const TControlInfoCounts &Counts() const { return FCounts; }
    // The template of the window's language: <program>/template/tcdv_control_info_report_<ko|en>.xlsx.
    static QString TemplateFile();

public slots:
    void actSearchExecute() override;

protected:
    bool WriteExport(const QString &fileName) override;
    void Retranslate() override;

private:
    TImageSource FScsState;
    const TLC_INFO_SET *FLcInfoSet = nullptr;
    TTimeSource FPacketTime;
    QList<TControlInfoRow> FRows;
    TControlInfoCounts FCounts;
    QDateTime FSearchedDatetime;
};
