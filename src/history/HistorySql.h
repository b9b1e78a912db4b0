#pragma once
// The statements of the history windows, composed from plain values so that tests
// run them without a window: the five tabs of the event history, the daily event
// statistics, the group operation history and the group merge history. Each gives
// a THistorySearch (select list, search part, default order, bound values) and the
// filter expression of every grid column in column order.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/TypeUnit.h"
#include "windowkit/HistoryQuery.h"

// ---------------------------------------------------------------- event history

// The tabs by their index (the grid view's Tag): 1 group, 2 intersection, 3 detector,
// 4 operator, 5 main events.
enum TEventTab { etGroup = 1, etIntersection = 2, etDetector = 3, etOperator = 4, etMainEvents = 5 };
// The scope of a tab's search type.
enum class TEventScope { All, Intersection, Group, None };

// The five main-event classes (grpDataType5), in order.
constexpr int MainEventClassCount = 5;
QString MainEventClassCondition(int item);

struct TEventTabQuery
{
    TEventTab Tab = etIntersection;
    TEventScope Scope = TEventScope::All;
    int Number = 0;           // intersection or group of the scope
    bool HasCode = false;     // an event-type entry after the first
    int Code = 0;
    bool HasValue = false;    // a detail entry after the first (operator tab: with a value of 0 or more)
    int Value = 0;
    QString UserId;           // operator tab: the trimmed operator (empty: every operator)
    QList<bool> Classes;      // main-events tab: the ticked classes
    QString From, To;         // 14 digits
};

// The operator tab's CASE texts (window texts IDS_70 to IDS_73).
struct TOperatorKindTexts
{
    QString All, Intersection, Group, System;
};

THistorySearch EventTabSearch(TDBType type, const TEventTabQuery &q, const TOperatorKindTexts &kinds = {});
// Filter expressions of a tab's grid columns (Tag 11 first).
QStringList EventTabFilterExpressions(TDBType type, TEventTab tab, const TOperatorKindTexts &kinds = {});
// The result columns of a tab, in grid order (KEYVALUE last).
QStringList EventTabColumnNames(TEventTab tab);
// Event-type entries: the statement of a tab's code list and of a code's detail list.
// Their first row (code -1) is the entry for all codes, named by the bound :ALL_TEXT.
QString EventCodeListSql(TEventTab tab, bool oraFunc);
QString EventDetailListSql(int code, bool oraFunc);
// The detail texts of code 33 that colour a row: communication failure, flashing, power.
QString EventColourTextsSql();

// ---------------------------------------------------------------- daily event statistics

struct TEventDayQuery
{
    int TCDV_ID = 0;         // 0: every intersection
    bool HasCode = false;
    int Code = 0;
    QString Detail;          // the detail edit's text; used as typed when not blank
    QDate From, To;
};
THistorySearch EventDaySearch(TDBType type, const TEventDayQuery &q);
QStringList EventDayFilterExpressions();
QString EventDayCodeListSql(bool oraFunc);

// ---------------------------------------------------------------- group histories

struct TGroupHistoryQuery
{
    bool Current = false; // every group, latest-state table
    int SA_ID = 0;
    QString From, To;
};
// Texts of the control-status CASE (IDS_31, IDS_32) and the merge-status CASE (IDS_14, IDS_15).
THistorySearch GroupOperateSearch(TDBType type, const TGroupHistoryQuery &q, const QString &ids31,
                                  const QString &ids32);
QStringList GroupOperateFilterExpressions(TDBType type, const QString &ids31, const QString &ids32);
QStringList GroupOperateColumnNames();
THistorySearch GroupMergeSearch(TDBType type, const TGroupHistoryQuery &q, const QString &ids14,
                                const QString &ids15);
QStringList GroupMergeColumnNames();
QStringList GroupMergeFilterExpressions(TDBType type, const QString &ids14, const QString &ids15);

// ---------------------------------------------------------------- intersection signal operation

// The three logs of an intersection's signal operation, in the search-type order.
enum class TSignalLog { Result = 0, Request = 1, Trc = 2 };
struct TSignalHistoryQuery
{
    TSignalLog Log = TSignalLog::Result;
    int TCDV_ID = 0;
    QString From, To; // 14 digits
};
// The log table of a type.
QString SignalLogTable(TSignalLog log);
// Results carry the pedestrian splits and the PPC values; requests and TRC records
// give 0 under those names (and TRC records control mode 0).
THistorySearch SignalHistorySearch(TDBType type, const TSignalHistoryQuery &q);
// The result columns in grid order (KEYVALUE last).
QStringList SignalHistoryColumnNames();

// ---------------------------------------------------------------- intersection traffic

enum class TTrafficScope { Intersection = 0, Group = 1, All = 2 };
struct TTrafficQuery
{
    TTrafficScope Scope = TTrafficScope::Intersection;
    int Number = 0;            // intersection or group of the scope
    QList<bool> Directions;    // the ticked direction boxes, codes 1 to 8 in order
    QString From, To;          // 14 digits (intersection scope only)
};
// The direction texts of the list: IDS_14 and IDS_15 (approach), IDS_16 (movement).
struct TTrafficTexts
{
    QString Ids14, Ids15, Ids16;
};
// "1,2,3,4": the codes of the ticked boxes; "-1" when none is ticked.
QString TrafficDirectionList(const QList<bool> &ticked);
THistorySearch TrafficSearch(TDBType type, const TTrafficQuery &q, const TTrafficTexts &texts);
QStringList TrafficColumnNames();
// The measures of decimals, shown "###,###.##": queue length, move length,
// occupancy, non-occupancy and saturation.
QStringList TrafficMeasureNames();
QStringList TrafficFilterExpressions(TDBType type, const TTrafficTexts &texts);

// ---------------------------------------------------------------- phase operation history

// The main phases of an intersection's start-up row (zero when NULL).
QString PhaseStartupSql();
// The signal steps of one ring (1 or 2) of a plan class, in step order.
QString PhaseSigMapSql(int ring);
// The splits of ring A of the period's earliest cycle record (one row at most).
QString PhaseSplitsSql(TDBType type);
// The cycle records of the period, oldest first: the time text, INT_LCNO,
// INT_CNTLMODE, INT_CYCLE, INT_OFFSET and the sixteen splits.
QString PhaseHistorySql(TDBType type);
