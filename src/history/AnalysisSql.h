#pragma once
// The statements of the traffic analysis charts, composed from plain values so that
// tests run them without a window: the registered detectors of an intersection, and
// the chart data of the ticked detectors or movements over a period, from the raw logs
// (SCS_L_TFDT, SCS_L_INTTRAFFIC) or from the statistics of a period kind. Each series
// is read in the order of its key and then of the stored time (never of the time
// text, which does not sort over midnight or a month).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "foundation/TypeUnit.h"

// What a chart search reads.
enum class TAnalysisSource { DetectorRaw, DetectorStats, MovementRaw, MovementStats };

inline bool IsDetectorSource(TAnalysisSource s)
{
    return s == TAnalysisSource::DetectorRaw || s == TAnalysisSource::DetectorStats;
}
inline bool IsStatsSource(TAnalysisSource s)
{
    return s == TAnalysisSource::DetectorStats || s == TAnalysisSource::MovementStats;
}

// A period kind of the statistics tabs: 0 15 minutes, 1 hour, 2 day, 3 month.
constexpr int AnalysisPeriodKindCount = 4;
struct TAnalysisPeriodKind
{
    QString DetectorTable;
    QString MovementTable;
    QString Mask;     // of the time text
    QString AxisKey;  // window text of the bottom axis title
};
// The kind's tables, mask and axis title; kind outside 0..3 gives kind 0.
TAnalysisPeriodKind AnalysisPeriodKindOf(int kind);

// One measure a tick box charts: its box, the result column and the window text of
// its series title.
struct TAnalysisMeasure
{
    QString Box;
    QString Column;
    QString TitleKey;
};
// The measures of a source, in the order their series are made.
QList<TAnalysisMeasure> AnalysisMeasures(TAnalysisSource source);
// The result columns of a source's key, in key order (TFDT_NO; INT_DIR1, INT_DIR2).
QStringList AnalysisKeyColumns(TAnalysisSource source);

// The registered detectors of :INT_LCNO, each ticked: CHK, TFDT_NO, TFDT_DIR,
// TFDT_USE (the window's CASE texts, joined) and TFDT_LANE, by channel.
QString AnalysisDetectorListSql(const QString &dirCase, const QString &useCase);
QStringList AnalysisDetectorListColumns();

// The condition of the ticked movements: "(INT_DIR1 = d AND  INT_DIR2 = m)" joined by
// " OR "; empty when none is ticked.
QString MovementCondition(const QList<QPair<int, int>> &movements);

struct TAnalysisQuery
{
    TAnalysisSource Source = TAnalysisSource::DetectorRaw;
    int Kind = 0;                 // period kind of the statistics
    int TCDV_ID = 0;
    QList<int> Detectors;         // ticked channels (detector sources)
    QList<QPair<int, int>> Movements; // ticked (direction, movement) pairs
    QString From, To;             // 14 digits
};

struct TAnalysisStatement
{
    QString Sql;
    QVariantMap Params;
};

// The chart data: the time text first (as TFDT_CREDATE or INT_CREDATE), the key and
// the measures, ordered by key and stored time.
TAnalysisStatement AnalysisChartStatement(TDBType type, const TAnalysisQuery &q);

class QSqlQuery;
struct TAnalysisRow;

// Reads every row of an executed chart statement: the key, the time text and the
// values of the source's measures in measure order.
QList<TAnalysisRow> ReadAnalysisRows(QSqlQuery &query, TAnalysisSource source);
