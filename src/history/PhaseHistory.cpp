/*
 * Prepares what the phase history window shows: plan class choices by controller type, the
 * movement rows of the phase table, and Leaflet script lines that initialise the map and draw one
 * plan class's movement arrows. Every stored coordinate passes through Num, so a value that is not
 * a number text keeps its script out of the page.
 */
#include "history/PhaseHistory.h"

#include "foundation/JsEscape.h"
#include "foundation/QuorvalBase.h"

namespace {

// A stored number text as it may enter a page script, or empty when it is not one.
QString Num(const QString &text) { return JsNumText(text.trimmed(), QString()); }

} // namespace

QStringList PhasePlanClassItems(TLcTypeEx type, const QStringList &items, const QString &single,
                                const QStringList &several)
{
    // An empty list is returned as is. For lct2004, a list that does not have two items becomes
    // its first item plus single. For lct2010_3L and lct2010_4L, a two-item list becomes its first
    // item followed by several; for example, items {a, b} with several {x, y} give {a, x, y}.
    QStringList out = items;
    if (out.isEmpty())
        return out;
    if (type == lct2004) {
        if (out.size() != 2) {
            out = out.mid(0, 1);
            out << single;
        }
    } else if (type == lct2010_3L || type == lct2010_4L) {
        if (out.size() == 2) {
            out = out.mid(0, 1);
            out += several;
        }
    }
    return out;
}

QString PhaseMvmtText(int number)
{
    // 1 to 15 map to the Unicode circled digits ① to ⑮, starting at U+2460. 16 to 18 stay plain
    // numbers, and anything else gives an empty string.
    if (number >= 1 && number <= 15)
        return QString(QChar(0x2460 + number - 1));
    if (number >= 16 && number <= 18)
        return QString::number(number);
    return QString();
}

// Only 17 and 18 are remapped, to 9 and 10; every other number passes through unchanged.
int PhaseMvmtPictureValue(int number) { return number == 17 ? 9 : number == 18 ? 10 : number; }

void FillPhaseMovementRows(const TMovementBlock &movements, int planClassIndex, TPhaseTableCells *cells)
{
    // An out-of-range plan class leaves the cells untouched.
    if (planClassIndex < 0 || planClassIndex >= MVMT_PLAN_CLASSES)
        return;
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < MVMT_PHASES; ++p) {
            // Indexed as [plan class][phase][ring]. Ring r fills rows 2r and 2r+1 (picture value
            // and movement text), 4+r (max split), 6+r (min split) and 8+r (yellow), leaving rows
            // 10 to 15 for the pedestrian times. Movement numbers outside 1 to 18 leave the column
            // blank.
            const TMovement &m = movements[planClassIndex][p][r];
            const int n = m.mvmt_no;
            if (n < 1 || n > 18)
                continue;
            (*cells)[2 * r][p] = QString::number(PhaseMvmtPictureValue(n));
            (*cells)[2 * r + 1][p] = PhaseMvmtText(n);
            (*cells)[4 + r][p] = QString::number(m.max_split);
            (*cells)[6 + r][p] = QString::number(m.min_split);
            (*cells)[8 + r][p] = QString::number(m.yellow);
        }
}

int PhaseMainPhase(int planClassIndex, int genMain, int spcMain)
{
    if (planClassIndex == 0)
        return genMain;
    if (planClassIndex == 1)
        return spcMain;
    // Plan classes other than 0 and 1 have no main phase and give -1.
    return -1;
}

QStringList PhaseMapInitScripts(const QString &lat, const QString &lng, int maxZoom, const QString &tileUrl,
                                const QString &mapName)
{
    // Coordinates that are not numbers give no script at all, so the map is not initialised.
    const QString y = Num(lat), x = Num(lng);
    if (y.isEmpty() || x.isEmpty())
        return {};
    // The zoom passed to initialize is two below maxZoom, and the tile URL and map name go in as
    // script string literals through JsStr.
    return {QStringLiteral("initialize(") + y + QStringLiteral(", ") + x + QStringLiteral(", ")
                + QString::number(maxZoom - 2) + QStringLiteral(", ") + JsStr(tileUrl) + QStringLiteral(", ")
                + JsStr(mapName) + QStringLiteral(")"),
            QStringLiteral(" var MvmtLayer = new L.FeatureGroup();"), QStringLiteral(" map.addLayer(MvmtLayer);")};
}

QString PhaseMvmtLayerName(int k, int i, int j)
{
    return QStringLiteral("mvmt") + QString::number(k) + QString::number(i) + QString::number(j);
}

QStringList PhaseMovementScripts(const TSTT_LC_INFO &info, int k, const QColor &green, bool label)
{
    // Latitude is taken from cx and longitude from cy.
    const QString lat = Num(info.cx.str()), lng = Num(info.cy.str());
    if (lat.isEmpty() || lng.isEmpty())
        return {};
    QStringList out{QStringLiteral(" MvmtLayer.clearLayers();"),
                    QStringLiteral(" map.panTo(new L.LatLng(") + lat + QStringLiteral(",") + lng + QStringLiteral("))")};
    // An invalid plan class still clears the layer and pans the map, but draws no arrows.
    if (k < 0 || k >= MVMT_PLAN_CLASSES)
        return out;
    const QString colour = TColorToHex(green);
    for (int i = 0; i < MVMT_PHASES; ++i)
        for (int j = 0; j < MVMT_RINGS; ++j) {
            const TMovement &m = info.Movements[k][i][j];
            if (m.mvmt_no < 1)
                continue;
            const QString texts[10] = {m.head_lat.str(),  m.head_lng.str(),  m.mid_lat.str(),   m.mid_lng.str(),
                                       m.end_lat.str(),   m.end_lng.str(),   m.label_lat.str(), m.label_lng.str(),
                                       m.head_angle.str(), m.end_angle.str()};
            QString v[10];
            bool numbers = true;
            // Stops at the first value that is not a number, so one bad field drops the whole
            // arrow.
            for (int t = 0; t < 10 && numbers; ++t) {
                v[t] = Num(texts[t]);
                numbers = !v[t].isEmpty();
            }
            if (!numbers)
                continue; // an arrow that is not numbers stays out of the page
            const QString name = PhaseMvmtLayerName(k, i, j);
            // The label text indexes L.Mvmt.circleNum from 0, hence mvmt_no - 1.
            out << QStringLiteral(" var ") + name + QStringLiteral(" = L.simpleMovement([new L.LatLng(") + v[0]
                       + QStringLiteral(",") + v[1] + QStringLiteral("),") + QStringLiteral(" new L.LatLng(") + v[2]
                       + QStringLiteral(",") + v[3] + QStringLiteral("),") + QStringLiteral(" new L.LatLng(") + v[4]
                       + QStringLiteral(",") + v[5] + QStringLiteral("),") + QStringLiteral(" new L.LatLng(") + v[6]
                       + QStringLiteral(",") + v[7] + QStringLiteral(")],") + QStringLiteral(" { color:\"#")
                       + colour + QStringLiteral("\",") + QStringLiteral("   label: ")
                       + (label ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(",")
                       + QStringLiteral("   text : { text: L.Mvmt.circleNum[") + QString::number(m.mvmt_no - 1)
                       + QStringLiteral("], attr: {visibility:\"visible\"}}, ") + QStringLiteral("   headAngle: ")
                       + v[8] + QStringLiteral(", endAngle: ") + v[9] + QStringLiteral(" }); ");
            // The arrow is added only if the layer does not already hold it.
            out << QStringLiteral(" if (!MvmtLayer.hasLayer(") + name + QStringLiteral(")) { MvmtLayer.addLayer(")
                       + name + QStringLiteral("); }");
        }
    return out;
}
