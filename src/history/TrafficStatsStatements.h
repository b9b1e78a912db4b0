#pragma once
// The statements of the two traffic statistics windows over a period: the
// intersection statistics (per approach and movement) and the detector statistics
// (per channel), for every database type, and their result fields. Plain values
// in, plain values out, so that tests run them against independent SQL.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "foundation/TypeUnit.h"
#include "windowkit/TrafficStatsSql.h"

// The intersection statistics of lc over the period, newest first. directionTexts:
// the three CASE texts of the window (approach codes 1-4, 5-8, movement);
// directions: box k ticked selects approach code k (none ticked selects nothing).
TStatsStatement IntStatsStatement(TDBType type, const QString &directionTexts, const TStatsPeriod &period,
                                  const QList<bool> &directions, int lc);
// Its result fields, in select order.
QStringList IntStatsFieldNames();

// The detector statistics of the channels of lc over the period, by channel, oldest
// first. A measure the detector's use does not have is "-" in its text column and 0
// in its chart column (_CHT).
TStatsStatement TfdtStatsStatement(TDBType type, const TStatsPeriod &period, const QList<int> &channels, int lc);
QStringList TfdtStatsFieldNames();
// The detector measures the statement gives as texts (saturated non-occupancy,
// saturation flow, speed, degree of saturation).
QStringList TfdtTextMeasureNames();
// A text measure as the grid holds it: a number's text rounded to `decimals`
// places as a number (53.583333332749994 gives 53.58), "-" and every other text
// as it is.
QVariant RoundedMeasure(const QVariant &text, int decimals);
