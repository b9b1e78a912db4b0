/*
 * Turns the rows read for the analysis into chart series: one series per item and measure, each
 * holding the rows whose key equals the item's key. The rows must be sorted ascending by key,
 * because the scan stops at the first larger key. Colours come from the palette in turn, starting
 * at its second entry and passing over white. It also gives the top of the y axis with headroom,
 * and which 3D controls to show.
 */
#include "history/AnalysisSeries.h"

#include <cmath>

// Returns the largest value, or 0 with no points; the first point seeds it, so all-negative points
// give their largest negative value.
double TAnalysisSeries::MaxY() const
{
    double m = 0;
    bool any = false;
    for (const TAnalysisPoint &p : Points) {
        if (!any || p.Value > m)
            m = p.Value;
        any = true;
    }
    return m;
}

// Compares keys element by element; when one key is a prefix of the other, the shorter sorts
// first: [1,2] against [1,2,3] gives -1.
int CompareAnalysisKeys(const QList<int> &a, const QList<int> &b)
{
    for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i) < b.at(i) ? -1 : 1;
    }
    return int(a.size()) - int(b.size());
}

TAnalysisBuild BuildAnalysisSeries(const QList<TAnalysisRow> &rows, const QList<TAnalysisItem> &items,
                                   const QList<int> &measures, TSeriesType kind, const QList<QColor> &palette)
{
    TAnalysisBuild b;
    // Starting at 1 means palette entry 0 is used only once the index wraps around.
    b.NextColorIndex = 1;
    const QColor white(0xFF, 0xFF, 0xFF);
    auto nextColor = [&]() {
        if (palette.isEmpty())
            return QColor(Qt::black);
        QColor c = palette.at(b.NextColorIndex % palette.size());
        ++b.NextColorIndex;
        // Only one white is passed over per call; two whites in a row would still yield white.
        if (c == white) {
            c = palette.at(b.NextColorIndex % palette.size());
            ++b.NextColorIndex;
        }
        return c;
    };
    for (const TAnalysisItem &item : items) {
        QList<TAnalysisSeries> made;
        for (int m : measures) {
            TAnalysisSeries s;
            s.Title = item.Titles.value(m);
            s.Kind = kind;
            s.Color = nextColor();
            made << s;
        }
        int count = 0;
        for (const TAnalysisRow &row : rows) {
            // Rows with smaller keys are skipped and the scan ends at the first larger key, so
            // unsorted rows would lose points.
            const int cmp = CompareAnalysisKeys(row.Key, item.Key);
            if (cmp < 0)
                continue;
            if (cmp > 0)
                break;
            for (int i = 0; i < made.size(); ++i) {
                const QVariant v = row.Values.value(measures.at(i));
                // A null value plots as 0; any other value is rounded to the nearest whole number.
                made[i].Points << TAnalysisPoint{row.Time, v.isNull() ? 0.0 : std::round(v.toDouble())};
            }
            ++count;
        }
        // Series without points are dropped, but the item's count (possibly 0) still feeds
        // MaxCount.
        for (const TAnalysisSeries &s : made) {
            if (!s.Points.isEmpty())
                b.Series << s;
        }
        b.MaxCount = qMax(b.MaxCount, count);
    }
    return b;
}

double CalcYAxisMax(const QList<TAnalysisSeries> &series, double minimum)
{
    double largest = 0;
    for (const TAnalysisSeries &s : series) {
        if (s.Visible)
            largest = qMax(largest, s.MaxY());
    }
    // Adds 5% headroom: a largest value of 200 gives 210. Below the minimum, the result is minimum
    // + 1; e.g. all zeros with minimum 10 give 11.
    const double result = largest + largest / 20;
    return result < minimum ? minimum + 1 : result;
}

T3dControlsShown Shown3dControls(bool threeD, bool orthogonal)
{
    // The second flag is set only when 3D is on and the view is not orthogonal.
    return {threeD, threeD && !orthogonal};
}
