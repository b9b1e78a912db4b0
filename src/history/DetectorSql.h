#pragma once
// The statements of the detector windows, composed from plain values so that tests
// run them without a window: the detector status list (every configured channel
// with its latest data, filtered by usage and fault flags), the detector list of an
// intersection that the detector history ticks channels in, and the detector data
// history (a history-frame search). The code texts are CASE fragments of the
// windows' text tables, so the database returns the language's texts.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "foundation/TypeUnit.h"
#include "windowkit/HistoryQuery.h"

class TGridModel;

// The code texts of a detector list, each a whole CASE ... END expression over the
// channel master T1 (and, for the statuses, the detector data T2).
struct TDetectorCodeTexts
{
    QString Type2004;    // T1.TFDT_TYPE of a 2004 controller
    QString Type2010;    // T1.TFDT_TYPE of a 2010 controller
    QString Dir;         // T1.TFDT_DIR
    QString Use;         // T1.TFDT_USE
    QString IoDir;       // T1.TFDT_IODIR
    QStringList Status;  // T2.TFDT_STATUS1 to T2.TFDT_STATUS7
};

// The nine measurement columns, in order.
QStringList DetectorMeasureNames();
// A measurement's text expression (no alias): "-" when the loop is cut, else the
// measurement as text where its condition (usage, detector type) holds, else NULL.
// The saturation flow is shown ten times the stored value.
QString DetectorMeasureExpression(TDBType type, const QString &name);

// ---------------------------------------------------------------- detector status

constexpr int DetectorUseCount = 8;    // the usage boxes; box k selects usage code k
constexpr int DetectorStatusCount = 7; // the fault-flag boxes; box k reads TFDT_STATUSk

struct TDetectorNowQuery
{
    bool All = false;         // every intersection (else TCDV_ID only)
    int TCDV_ID = 0;
    QList<bool> Uses;         // ticked usage boxes, in order
    QList<bool> Statuses;     // ticked fault-flag boxes, in order
};

struct TDetectorStatement
{
    QString Sql;
    QVariantMap Params;
};

// The whole list of the detector status window: configured channels joined with
// their latest data (a channel without it has "-" as its time and passes every
// fault filter), the newest data first.
TDetectorStatement DetectorNowStatement(TDBType type, const TDetectorCodeTexts &texts, const TDetectorNowQuery &q);
// Its result columns, in select order.
QStringList DetectorNowColumnNames();

// ---------------------------------------------------------------- detector history

// The registered channels of the intersection :INT_LCNO, each ticked ('Y' in CHK).
QString DetectorListSql(const TDetectorCodeTexts &texts);
QStringList DetectorListColumnNames();

struct TDetectorHistoryQuery
{
    int TCDV_ID = 0;
    QList<int> Channels;  // the ticked channel numbers
    QString From, To;     // 14 digits
};
// The logged data of the ticked channels over the period.
THistorySearch DetectorHistorySearch(TDBType type, const QStringList &statusTexts, const TDetectorHistoryQuery &q);
QStringList DetectorHistoryColumnNames();
// Filter expressions of its grid columns (Tag 11 first).
QStringList DetectorHistoryFilterExpressions(TDBType type, const QStringList &statusTexts);

// The selection buttons of a detector list (CHK "Y"/"N"): every channel ticked,
// none, or each the other way round.
enum class TDetectorSelect { All, None, Reverse };
void SelectDetectors(TGridModel *list, TDetectorSelect how);
// The channel numbers (TFDT_NO) whose CHK is "Y", in list order.
QList<int> TickedDetectors(const TGridModel &list);
