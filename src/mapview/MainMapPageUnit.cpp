/*
 * Builds the script text that the main map page evaluates, and reads the database rows behind it.
 * InitMapPage assembles one initialisation script from a TMainMapPageConfig and the legend:
 * bounds, panes, node and link layers, the page functions that fetch per-box lists from the
 * application server, the intersection markers and the deferred SA outlines. During monitoring,
 * per-intersection values go to the page function applyLcStates. TLcMarkerRecord remembers what
 * each drawLC message left on the page, so the next message carries only the markers and rings
 * that changed. Selection, fit and traffic-information scripts, and the reads for markers and
 * traffic rows, complete the set.
 */
#include "mapview/MainMapPageUnit.h"

#include "foundation/JsEscape.h"
#include "core/services/Quorval.h"
#include "centrelink/RC2MMIUnit.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// Legend and configuration
// ---------------------------------------------------------------------------

void TMainMapPageConfig::LoadTexts()
{
    // Every text is looked up in the TfrmMain section by its IDS key.
    const QString t = QStringLiteral("TfrmMain");
    TextCopied = siText(t, QStringLiteral("IDS_55"));
    TextLinkInfo = siText(t, QStringLiteral("IDS_58"));
    TextNodeInfo = siText(t, QStringLiteral("IDS_59"));
    TextMvmt = siText(t, QStringLiteral("IDS_60"));
    TextTfdtInfo = siText(t, QStringLiteral("IDS_61"));
    TextDetector = siText(t, QStringLiteral("IDS_101"));
}

TMainMapPageConfig TMainMapPageConfig::FromDM()
{
    TMainMapPageConfig c;
    // LoadTexts runs before the DM check, so a configuration built with no DM still has its
    // labels. Every other field keeps its default.
    c.LoadTexts();
    if (!DM)
        return c;
    // This is an exact, case-sensitive match on the language name. When it matches, InitMapPage
    // loads the English measure-control script as PreScript.
    c.English = DM->G_L10N_LANGUAGE == QLatin1String("English");
    c.Lat = DM->G_MAP_INIT_LAT;
    c.Lng = DM->G_MAP_INIT_LNG;
    c.Zoom = DM->G_MAP_INIT_ZOOM;
    c.TileUrl = DM->G_TILE_URL;
    c.MapName = DM->G_MAP_NAME;
    c.MiniMapWidth = DM->G_MINIMAP_WIDTH;
    c.MiniMapHeight = DM->G_MINIMAP_HEIGHT;
    c.MiniMapZoomLevel = DM->G_MINIMAP_ZOOM_LEVEL;
    c.Bounds = DM->G_MAP_BOUNDS;
    c.NodeGeoJson = DM->G_NodeGeoJson;
    c.LinkGeoJson = DM->G_LinkGeoJson;
    c.LcMaxZoomOffset = DM->G_LC_MAXZOOM_OFFSET;
    c.MvmtMaxZoomOffset = DM->G_MVMT_MAXZOOM_OFFSET;
    c.MarkerMaxZoomOffset = DM->G_MARKER_MAXZOOM_OFFSET;
    c.NodeMaxZoomOffset = DM->G_NODE_MAXZOOM_OFFSET;
    c.LinkMaxZoomOffset = DM->G_LINK_MAXZOOM_OFFSET;
    c.SAMaxZoomOffset = DM->G_SA_MAXZOOM_OFFSET;
    c.TfdtMaxZoomOffset = DM->G_TFDT_MAXZOOM_OFFSET;
    c.NodeVisible = DM->G_NODE_VISIBLE;
    c.LinkVisible = DM->G_LINK_VISIBLE;
    c.TfdtVisible = DM->G_TFDT_VISIBLE;
    c.SAVisible = DM->G_SA_VISIBLE;
    c.LcVisible = DM->G_LC_VISIBLE;
    c.MvmtVisible = DM->G_MVMT_VISIBLE;
    // AppServer decides whether InitMapPage appends AppServerScript. AppPort becomes the port of
    // the page's baseUrl.
    c.AppServer = DM->G_APP_SERVER;
    c.AppPort = DM->G_APP_CTRL_PORT;
    return c;
}

void TLcMarkerLists::Clear()
{
    // Empties the flat list and each per-class list. ByClass holds one list per marker class,
    // indexed by the class number.
    LC.clear();
    for (auto &l : ByClass)
        l.clear();
}

// ---------------------------------------------------------------------------
// Marker sources
// ---------------------------------------------------------------------------

int LcMarkerClassOf(const TSTT_LC_INFO &info)
{
    // Virtual wins over controller type: a record with virtualLC_No 1 or more is lmcVirtual
    // whatever tcdv_type holds. Types 1, 2 and 3 give CI, SCI and RAMP, and any other value falls
    // back to MI.
    if (info.virtualLC_No >= 1)
        return lmcVirtual;
    switch (info.tcdv_type) {
    case 1: return lmcCI;
    case 2: return lmcSCI;
    case 3: return lmcRAMP;
    default: return lmcMI;
    }
}

QString LcMarkerLabel(int lcNo, const QString &name, bool isVirtual)
{
    // A virtual marker shows only its name, with no number.
    if (isVirtual)
        return name;
    // Numbers are zero-padded to four digits, with the sign kept in front: 7 gives "0007", -7
    // gives "-0007", 12345 stays "12345". Negating in qint64 keeps INT_MIN from overflowing.
    const QString num = lcNo < 0 ? QLatin1Char('-') + QString::number(-qint64(lcNo)).rightJustified(4, QLatin1Char('0'))
                                 : QString::number(lcNo).rightJustified(4, QLatin1Char('0'));
    // A single space joins number and name, so number 7 named X gives "0007 X".
    return num + QLatin1Char(' ') + name;
}

QList<TLcMarkerSpec> CollectLcMarkers(const QList<int> &allLcNos, const QSet<int> &lcWithDetectors,
                                      const TLC_INFO_SET &set)
{
    // Sorting a copy puts equal numbers side by side. Comparing each number with the previous one
    // then drops duplicates, and the result comes out in ascending order.
    QList<int> numbers = allLcNos;
    std::sort(numbers.begin(), numbers.end());
    QList<TLcMarkerSpec> out;
    int previous = INT_MIN;
    for (int n : numbers) {
        if (n == previous)
            continue;
        previous = n;
        // A number with no live record, or with an empty cx or cy text, gets no marker. cx is used
        // as the latitude and cy as the longitude.
        const PSTT_LC_INFO info = set.GetLcInfo(n);
        if (!info)
            continue;
        const QString lat = info->cx.str();
        const QString lng = info->cy.str();
        if (lat.isEmpty() || lng.isEmpty())
            continue;
        TLcMarkerSpec s;
        s.LcNo = n;
        s.Lat = lat;
        s.Lng = lng;
        s.Class = LcMarkerClassOf(*info);
        s.Name = info->ints_name.str();
        // ImporFlag marks intersections that appear in the detector table (see
        // LoadLcMarkerSources). The traffic-information scripts create markers only for these.
        s.ImporFlag = lcWithDetectors.contains(n);
        s.InUse = info->is_use;
        // A virtual intersection that is not itself in use counts as in use when its main
        // intersection is. MarkerColour applies the same rule in the monitoring cycle.
        if (!s.InUse && info->virtualLC_No >= 1) {
            const PSTT_LC_INFO main = set.GetLcInfo(info->virtualLC_No);
            s.InUse = main && main->is_use;
        }
        // Reported becomes true once monitoring succeeded or a previous state was kept
        // (opr_stat_prev 0 or more). Until then, DrawLCMarkers uses the not-in-use colour.
        s.Reported = info->mntr_ok || info->opr_stat_prev >= 0;
        s.State = info->opr_stat;
        s.Mode = info->oprMode;
        out << s;
    }
    return out;
}

bool LoadLcMarkerSources(const QSqlDatabase &db, QList<int> *allLcNos, QSet<int> *lcWithDetectors,
                         QSqlError *error)
{
    // A single query object reads two lists: first the intersections that have detector rows (each
    // once, through GROUP BY), then every intersection. The output pointers are written only after
    // both queries succeed. A failure stops at the first failed query, fills error when one is
    // given, and leaves both outputs as they were.
    QSqlQuery q(db);
    QList<int> all;
    QSet<int> withDet;
    if (!q.exec(QStringLiteral(" SELECT INT_LCNO FROM SCS_M_TFDTOPERATE GROUP BY INT_LCNO ORDER BY INT_LCNO "))) {
        if (error)
            *error = q.lastError();
        return false;
    }
    while (q.next())
        withDet.insert(q.value(0).toInt());
    if (!q.exec(QStringLiteral(" SELECT INT_LCNO FROM SCS_M_INTLC ORDER BY INT_LCNO "))) {
        if (error)
            *error = q.lastError();
        return false;
    }
    while (q.next())
        all << q.value(0).toInt();
    if (allLcNos)
        *allLcNos = all;
    if (lcWithDetectors)
        *lcWithDetectors = withDet;
    return true;
}

// ---------------------------------------------------------------------------
// Script pieces
// ---------------------------------------------------------------------------

namespace MainMapPage {

static QString Hash(const QColor &c)
{
    // Hash gives a CSS colour text for placing inside quotes the caller has already written.
    // HashStr wraps it in a JavaScript string literal for use as a bare value.
    return QLatin1Char('#') + TColorToHex(c);
}

static QString HashStr(const QColor &c)
{
    return JsStr(Hash(c));
}

TVisibleTarget ChangeVisibleTarget(const QString &label, const QString &detectorText,
                                   const QString &mvmtText)
{
    // The label of a layer-control checkbox, trimmed, is mapped to the layer it stands for. Fixed
    // labels are compared first. The detector and movement texts are compared only when they are
    // not blank, so a blank text cannot match a blank label. Any other label gives vtNone.
    const QString l = label.trimmed();
    if (l == QLatin1String("Node"))
        return vtNode;
    if (l == QLatin1String("Link"))
        return vtLink;
    if (!detectorText.trimmed().isEmpty() && l == detectorText.trimmed())
        return vtTfdt;
    if (l == QStringLiteral("제어기"))
        return vtTcdv;
    if (l == QLatin1String("SA"))
        return vtSA;
    if (l == QLatin1String("LC"))
        return vtLC;
    if (!mvmtText.trimmed().isEmpty() && l == mvmtText.trimmed())
        return vtMvmt;
    return vtNone;
}

int IdAfterPrefix(const QString &value)
{
    bool ok = false;
    // The first two characters are skipped as a prefix, so "SA12" gives 12 and "LC 7" gives 7.
    // Text that does not parse after them gives 0.
    const int n = value.mid(2).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A page value built from JSON text: the parsed object, or `fallback` when the text
// does not parse (one malformed layer must not stop the whole initialisation).
static QString JsonValue(const QString &text, const QString &fallback)
{
    // The parse happens in the page when the script runs, inside a try, so a bad layer text yields
    // the fallback expression instead of a script error. The text reaches JSON.parse as an escaped
    // string literal.
    return QStringLiteral("(function () { try { return JSON.parse(") + JsStr(text)
           + QStringLiteral("); } catch (e) { return ") + fallback + QStringLiteral("; } })()");
}

// The empty FeatureCollection serves two roles: it is the text for a blank layer setting and the
// fallback of a failed parse.
static const char *kEmptyCollection = "{\"type\":\"FeatureCollection\",\"features\":[]}";

static QString NetworkLayersScript(const TMainMapPageConfig &c)
{
    // A blank node or link setting is replaced by the empty collection, so JSON.parse is never
    // handed blank text.
    const QString nodeText = c.NodeGeoJson.trimmed().isEmpty() ? QString::fromLatin1(kEmptyCollection) : c.NodeGeoJson;
    const QString linkText = c.LinkGeoJson.trimmed().isEmpty() ? QString::fromLatin1(kEmptyCollection) : c.LinkGeoJson;
    QString s;
    s += QStringLiteral(
        " var nodeXhr; var linkXhr;"
        " var nodeLayer = L.featureGroup().addTo(map);"
        " var linkLayer = L.featureGroup().addTo(map);");
    // These texts become page globals, read by the click handlers below and by the detector layer
    // of AppServerScript.
    s += QStringLiteral(" var ovikTextNodeInfo = ") + JsStr(c.TextNodeInfo) + QStringLiteral(";");
    s += QStringLiteral(" var ovikTextLinkInfo = ") + JsStr(c.TextLinkInfo) + QStringLiteral(";");
    s += QStringLiteral(" var ovikTextCopied = ") + JsStr(c.TextCopied) + QStringLiteral(";");
    s += QStringLiteral(" var ovikTextTfdtInfo = ") + JsStr(c.TextTfdtInfo) + QStringLiteral(";");
    // Every node feature is built once and kept in nodeObj under its NODE_ID, but this geoJson
    // group is never added to the map. getAxNodeLinkLayer puts into nodeLayer only the nodes the
    // server lists for the box. Ctrl-click logs copyID for the console and opens an info popup; a
    // plain click closes and unbinds the popup.
    s += QStringLiteral(" L.geoJson(") + JsonValue(nodeText, QString::fromLatin1(kEmptyCollection))
         + QStringLiteral(R"JS(, {
  style: { weight: 2, opacity: 0.5, color: "#ff0000", fillOpacity: 1, fillColor: "#f5c272" },
  pane: "paneNode",
  pointToLayer: function (feature, latlng) { return new L.CircleMarker(latlng, { radius: 3, pane: "paneNode" }); },
  onEachFeature: function (feature, layer) {
    var p = feature.properties || {};
    nodeObj[String(p.NODE_ID)] = layer;
    layer.on("click", function (e) {
      L.DomEvent.stop(e);
      if (e.originalEvent && e.originalEvent.ctrlKey) {
        console.log("copyID:" + p.NODE_ID);
        layer.bindPopup(ovikRich([{ b: ovikTextNodeInfo }, ovikTextCopied, { br: true },
                                  "(" + ovikText(p.NODE_ID) + " : " + ovikText(p.NODE_NAME) + ")"])).openPopup();
      } else {
        layer.closePopup(); layer.unbindPopup();
      }
    });
  }
}); )JS");
    // Links follow the same pattern as nodes. Each is kept in linkObj under its LINK_ID, with the
    // id also stored on the layer as _id. A link reaches linkLayer only when it is listed for the
    // box.
    s += QStringLiteral(" L.geoJson(") + JsonValue(linkText, QString::fromLatin1(kEmptyCollection))
         + QStringLiteral(R"JS(, {
  style: { weight: 3, opacity: 0.7, color: "#548cba", fill: false },
  pane: "paneLink",
  onEachFeature: function (feature, layer) {
    var p = feature.properties || {};
    layer._id = p.LINK_ID;
    linkObj[String(p.LINK_ID)] = layer;
    layer.on("click", function (e) {
      L.DomEvent.stop(e);
      if (e.originalEvent && e.originalEvent.ctrlKey) {
        console.log("copyID:" + p.LINK_ID);
        layer.bindPopup(ovikRich([{ b: ovikTextLinkInfo }, ovikTextCopied, { br: true },
                                  "(" + ovikText(p.LINK_ID) + ")"])).openPopup();
      } else {
        layer.closePopup(); layer.unbindPopup();
      }
    });
  }
}); )JS");
    return s;
}

static QString ClearInvisibleLayerScript()
{
    // ClearInvisibleLayer keeps only markers whose options.lcId appears in the list. It compares
    // as strings, so numeric list items match, and it removes markers without an lcId. Removing an
    // intersection from LCLayer also takes its ring arrows off MvmtLayer and forgets its parked
    // arrows. ovikParseList returns null when the answer has no result, which getAxLCLayer treats
    // as clearing everything. It returns an empty list when the result is not an object holding a
    // list.
    return QStringLiteral(R"JS(
function ClearInvisibleLayer(layer, list) {
  var keep = {};
  for (var i = 0; i < list.length; i++) { keep[String(list[i])] = true; }
  layer.eachLayer(function (m) {
    var id = (m.options && m.options.lcId !== undefined) ? String(m.options.lcId) : undefined;
    if (!keep[id]) {
      if (layer === LCLayer && typeof MvmtLayer !== "undefined") {
        if (m.PhaseA) { MvmtLayer.removeLayer(m.PhaseA); }
        if (m.PhaseB) { MvmtLayer.removeLayer(m.PhaseB); }
        if (m.ParkedA) { MvmtLayer.removeLayer(m.ParkedA); m.ParkedA = undefined; }
        if (m.ParkedB) { MvmtLayer.removeLayer(m.ParkedB); m.ParkedB = undefined; }
      }
      layer.removeLayer(m);
    }
  });
}
function ovikParseList(data) {
  if (!data || data.result === undefined || data.result === null) { return null; }
  var r = data.result;
  if (Array.isArray(r)) { r = r[0]; }
  if (typeof r === "string") { try { r = JSON.parse(r); } catch (e) { return []; } }
  if (!r || !Array.isArray(r.list)) { return []; }
  return r.list;
}
)JS");
}

static QString GetAxLCLayerScript(const TMainMapPageConfig &c)
{
    // The zoom offsets become page globals. A layer shows only while the zoom is above the map's
    // maximum minus its offset: with a maximum of 19 and an LC offset of 3, the markers need zoom
    // 17 or more.
    QString s = QStringLiteral(" var lcXhr; var lcXhrBox; var lcRetries = 0; var ovikLcOffset = ") + JsNum(c.LcMaxZoomOffset)
                + QStringLiteral("; var ovikMvmtOffset = ") + JsNum(c.MvmtMaxZoomOffset)
                + QStringLiteral("; var ovikMarkerOffset = ") + JsNum(c.MarkerMaxZoomOffset) + QStringLiteral(";");
    // getAxLCLayer asks for the intersection numbers of the visible box. On a failed request other
    // than an abort, it retries up to 40 times, 250 ms apart. For each listed number it re-adds
    // the lcObj marker and, when the zoom allows, its arrows and the VIP and traffic-information
    // markers. It then reports the list through window.drawLC. Below the LC zoom no request is
    // made and every layer is emptied. ovikLcDone runs the queued work at most once, and the 3000
    // ms timer sets a latest start for it.
    s += QStringLiteral(R"JS(
// Work that can wait (the group outlines) runs once the first markers are shown in
// their colours, or once it is clear that none will be asked for, so that it does not
// hold them up.
var ovikAfterLc = [];
var ovikLcShown = false;
function ovikLcDone() {
  if (ovikLcShown) { return; }
  ovikLcShown = true;
  var queued = ovikAfterLc;
  ovikAfterLc = [];
  queued.forEach(function (f) { setTimeout(f, 0); });
}
function ovikWhenLcShown(f) {
  if (ovikLcShown) { setTimeout(f, 0); } else { ovikAfterLc.push(f); }
}
setTimeout(ovikLcDone, 3000);
function getAxLCLayer(e) {
  var zoom = map.getZoom();
  var maxZoom = map.getMaxZoom();
  var box = zoom > maxZoom - ovikLcOffset ? map.getBounds().toBBoxString() : null;
  // A list of the same part of the map still on its way serves this call too: its
  // answer is coloured with the states of when it comes. Cancelling it for every
  // state image would never let a slow answer arrive.
  if (lcXhr && lcXhr.readyState !== 4) {
    if (box !== null && box === lcXhrBox) { return; }
    lcXhr.abort();
  }
  if (box !== null) {
    if (typeof baseUrl === "undefined" || !baseUrl) { ovikLcDone(); return; }
    lcXhrBox = box;
    lcXhr = $.ajax({
      url: baseUrl + "LCList/" + box,
      dataType: "json",
      timeout: 10000,
      error: function (xhr, status) {
        // The application server may still be starting: ask again shortly (a while).
        if (status !== "abort" && lcRetries < 40) { lcRetries++; setTimeout(getAxLCLayer, 250); }
        else if (status !== "abort") { ovikLcDone(); }
      },
      success: function (data) {
        lcRetries = 0;
        var list = ovikParseList(data);
        if (list === null) { LCLayer.clearLayers(); MvmtLayer.clearLayers(); ovikLcDone(); return; }
        if (list.length === 0) {
          for (var o in lcObj) { if (lcObj[o].blinking()) { lcObj[o].stopBlink(); } }
        }
        ClearInvisibleLayer(LCLayer, list);
        var showMvmt = zoom > maxZoom - ovikMvmtOffset;
        var showMarker = zoom > maxZoom - ovikMarkerOffset;
        if (!showMvmt) { MvmtLayer.clearLayers(); }
        if (showVipPanel && typeof VIPCtrlLayerGroup !== "undefined") {
          if (showMarker) { ClearInvisibleLayer(VIPCtrlLayerGroup, list); } else { VIPCtrlLayerGroup.clearLayers(); }
        }
        if (showTiPanel && typeof TrafficInfoLayerGroup !== "undefined") {
          if (showMarker) { ClearInvisibleLayer(TrafficInfoLayerGroup, list); } else { TrafficInfoLayerGroup.clearLayers(); }
        }
        for (var i = 0; i < list.length; i++) {
          var n = list[i];
          var m = lcObj["LC" + n];
          if (!m) { continue; }
          LCLayer.addLayer(m);
          if (showMvmt) {
            if (m.PhaseA !== undefined) { MvmtLayer.addLayer(m.PhaseA); }
            if (m.PhaseB !== undefined) { MvmtLayer.addLayer(m.PhaseB); }
          }
          if (showVipPanel && showMarker && typeof VIPCtrlLayerGroup !== "undefined" && vipObj[n]) {
            VIPCtrlLayerGroup.addLayer(vipObj[n]);
          }
          if (showTiPanel && showMarker && typeof TrafficInfoLayerGroup !== "undefined" && trafficInfoObj[n]) {
            TrafficInfoLayerGroup.addLayer(trafficInfoObj[n]);
          }
        }
        window.drawLC(list.join(","));
        // The work that can wait starts once the console has coloured these markers
        // (applyLcStates), not before: it would hold their colours back.
        if (list.length === 0) { ovikLcDone(); }
      }
    });
  } else {
    ovikLcDone();
    LCLayer.clearLayers();
    MvmtLayer.clearLayers();
    if (showVipPanel && typeof VIPCtrlLayerGroup !== "undefined") { VIPCtrlLayerGroup.clearLayers(); }
    if (showTiPanel && typeof TrafficInfoLayerGroup !== "undefined") { TrafficInfoLayerGroup.clearLayers(); }
  }
}
)JS");
    return s;
}

static QString AppServerScript(const TMainMapPageConfig &c)
{
    QString s;
    s += QStringLiteral(" baseUrl = ")
         + JsStr(QStringLiteral("http://127.0.0.1:%1/datasnap/rest/TServerMethods/").arg(c.AppPort))
         + QStringLiteral(";");
    // The detector layer is created here and registered in layerControl under the detector text.
    // ChangeVisibleTarget recognises that same label as vtTfdt.
    s += QStringLiteral(" var tfdtLayer = L.featureGroup().addTo(map); layerControl.addOverlay(tfdtLayer, ")
         + JsStr(c.TextDetector) + QStringLiteral("); var tfdtXhr;");
    s += QStringLiteral(" var ovikNodeOffset = ") + JsNum(c.NodeMaxZoomOffset)
         + QStringLiteral("; var ovikLinkOffset = ") + JsNum(c.LinkMaxZoomOffset)
         + QStringLiteral("; var ovikSAOffset = ") + JsNum(c.SAMaxZoomOffset)
         + QStringLiteral("; var ovikTfdtOffset = ") + JsNum(c.TfdtMaxZoomOffset) + QStringLiteral(";");
    // Node and link lists are fetched per box on every moveend, aborting any request still open.
    // SA outlines are all added above the SA zoom and all removed below it. Detectors are fetched
    // as a GeoJSON collection for the box on moveend and every 60 s, coloured from each feature's
    // BORDER and DS properties.
    s += QStringLiteral(R"JS(
function getAxNodeLinkLayer(e) {
  if (nodeXhr && nodeXhr.readyState !== 4) { nodeXhr.abort(); }
  if (linkXhr && linkXhr.readyState !== 4) { linkXhr.abort(); }
  var zoom = map.getZoom(), maxZoom = map.getMaxZoom();
  var box = map.getBounds().toBBoxString();
  if (zoom > maxZoom - ovikNodeOffset) {
    nodeXhr = $.ajax({ url: baseUrl + "NodeList/" + box, dataType: "json",
      success: function (data) {
        var list = ovikParseList(data) || [];
        nodeLayer.clearLayers();
        for (var i = 0; i < list.length; i++) { var l = nodeObj[String(list[i])]; if (l) { nodeLayer.addLayer(l); } }
      } });
  } else { nodeLayer.clearLayers(); }
  if (zoom > maxZoom - ovikLinkOffset) {
    linkXhr = $.ajax({ url: baseUrl + "LinkList/" + box, dataType: "json",
      success: function (data) {
        var list = ovikParseList(data) || [];
        linkLayer.clearLayers();
        for (var i = 0; i < list.length; i++) { var l = linkObj[String(list[i])]; if (l) { linkLayer.addLayer(l); } }
      } });
  } else { linkLayer.clearLayers(); }
}
map.on("moveend", getAxNodeLinkLayer);
map.on("zoomend", function (e) {
  if (map.getZoom() > map.getMaxZoom() - ovikSAOffset) {
    for (var o in saObj) { SALayer.addLayer(saObj[o]); }
  } else { SALayer.clearLayers(); }
});
function getAxSpecialLayer(e) {
  if (tfdtXhr && tfdtXhr.readyState !== 4) { tfdtXhr.abort(); }
  if (map.getZoom() > map.getMaxZoom() - ovikTfdtOffset) {
    tfdtXhr = $.ajax({ url: baseUrl + "Tfdt/" + map.getBounds().toBBoxString(), dataType: "json",
      success: function (data) {
        var col = { type: "FeatureCollection", features: [] };
        if (data && data.result !== undefined && data.result !== null) {
          var r = Array.isArray(data.result) ? data.result[0] : data.result;
          if (typeof r === "string") { try { r = JSON.parse(r); } catch (err) { r = col; } }
          if (r && r.type) { col = r; }
        }
        tfdtLayer.clearLayers();
        tfdtLayer.addLayer(L.geoJson(col, {
          style: function (f) { var p = f.properties || {};
            return { weight: 2, opacity: 1, color: p.BORDER, fillOpacity: 0.8, fillColor: p.DS, pane: "paneTfdt" }; },
          pointToLayer: function (f, latlng) { var p = f.properties || {};
            return L.circle(latlng, { radius: 2, pane: "paneTfdt", weight: 2, opacity: 1, color: p.BORDER,
                                      fillOpacity: 0.8, fillColor: p.DS }); },
          onEachFeature: function (f, layer) {
            var p = f.properties || {};
            layer.bindTooltip(ovikRich([p.TFDT_NAME, { br: true }, "(" + ovikText(p.TFDT_ID) + ")"]));
            layer.on("click", function (ev) {
              L.DomEvent.stop(ev);
              if (ev.originalEvent && ev.originalEvent.ctrlKey) {
                console.log("copyID:" + p.TFDT_ID);
                layer.bindPopup(ovikRich([{ b: ovikTextTfdtInfo }, ovikTextCopied, { br: true },
                                          "(" + ovikText(p.TFDT_ID) + ")"])).openPopup();
              } else { layer.closePopup(); layer.unbindPopup(); }
            });
          }
        }));
      } });
  } else { tfdtLayer.clearLayers(); }
}
map.on("moveend", getAxSpecialLayer);
var ovikTfdtTimer = setInterval(function () { getAxSpecialLayer(); }, 60000);
)JS");
    // These layers were created and registered earlier and are only taken off the map here, so
    // they stay in the layer control. The four settings take effect only through this script, that
    // is, only when AppServer is set.
    if (!c.TfdtVisible)
        s += QStringLiteral(" map.removeLayer(tfdtLayer); ");
    if (!c.SAVisible)
        s += QStringLiteral(" map.removeLayer(SALayer); ");
    if (!c.LcVisible)
        s += QStringLiteral(" map.removeLayer(LCLayer); ");
    if (!c.MvmtVisible)
        s += QStringLiteral(" map.removeLayer(MvmtLayer); ");
    return s;
}

TInitMapPageScript InitMapPage(const TMainMapPageConfig &c, const TMapLegend &legend,
                               const QList<TLcMarkerSpec> &markers,
                               const QList<QPair<int, QString>> &saOutlines, TLcMarkerLists *lists)
{
    TInitMapPageScript r;
    if (c.English)
        r.PreScript = QStringLiteral("$.getScript(\"libs/leaflet.measurecontrol.customized.eng.js\");");

    const QString miniMap = QStringLiteral("{width: %1,  height: %2, zoomLevel: %3 }")
                                .arg(c.MiniMapWidth)
                                .arg(c.MiniMapHeight)
                                .arg(c.MiniMapZoomLevel);
    // initialize receives, in order: latitude, longitude, zoom (18 when the setting is not a
    // number), tile URL, map name, and the minimap options built above.
    QString s = QStringLiteral(" initialize(") + JsNumText(c.Lat) + QStringLiteral(", ") + JsNumText(c.Lng)
                + QStringLiteral(", ") + JsNumText(c.Zoom, QStringLiteral("18")) + QStringLiteral(", ")
                + JsStr(c.TileUrl) + QStringLiteral(", ") + JsStr(c.MapName) + QStringLiteral(", ") + miniMap
                + QStringLiteral("); ");

    const TMapBounds &b = c.Bounds;
    // Without bounds the caller gets BoundsMissing and an empty Script; even the initialize call
    // built so far is dropped.
    if (b.IsEmpty()) {
        r.BoundsMissing = true;
        return r;
    }
    // 1. bounds
    s += QStringLiteral(" map.setMaxBounds([[") + JsNumText(b.FSouth.str()) + QStringLiteral(", ")
         + JsNumText(b.FWest.str()) + QStringLiteral("], [") + JsNumText(b.FNorth.str())
         + QStringLiteral(", ") + JsNumText(b.FEast.str()) + QStringLiteral("]]); ");
    // 2. panes
    const QList<QPair<const char *, int>> panes = {{"paneSA", 410},   {"paneLink", 420}, {"paneNode", 430},
                                                   {"paneLC", 440},   {"paneMvmt", 450}, {"paneTfdt", 460}};
    // The pane z-indexes stack SA outlines lowest, then links, nodes, intersection markers and
    // movement arrows, with detectors on top.
    for (const auto &p : panes)
        s += QStringLiteral(" map.createPane(\"%1\").style.zIndex = %2;").arg(QLatin1String(p.first)).arg(p.second);
    // 3. network layers
    s += NetworkLayersScript(c);
    // 4. ClearInvisibleLayer
    s += ClearInvisibleLayerScript();
    // 5. layer control
    s += QStringLiteral(" var layerControl = L.control.layers(null, {\"Link\": linkLayer, \"Node\": nodeLayer}).addTo(map);");
    // 6. marker options and layer
    s += QStringLiteral(" var LCoptions = { color: ") + HashStr(legend.Status.State[0])
         + QStringLiteral(", pane: \"paneLC\" };"
                          " var LCLayer = L.featureGroup().addTo(map); layerControl.addOverlay(LCLayer, \"LC\");");
    // 7. getAxLCLayer
    s += GetAxLCLayerScript(c);
    // 8. markers
    DrawLCMarkers(s, legend, markers, lists);
    // 9. SA layer
    s += QStringLiteral(" var SALayer = L.featureGroup().addTo(map); layerControl.addOverlay(SALayer, \"SA\");");
    // 10. outlines: buffering them takes a while, so they are drawn after the first
    // markers (as a script of their own, evaluated globally like any other).
    QString outlines;
    // DrawSA writes into a string of its own, which then goes into the main script as one escaped
    // string literal.
    DrawSA(outlines, legend, saOutlines);
    // Because the text runs in global scope, each SA variable it declares becomes a window
    // property, which ClearSelectionScript reaches through window[selGroup]. ovikWhenLcShown
    // delays the outlines until ovikLcDone has run.
    s += QStringLiteral(" ovikWhenLcShown(function () { (0, eval)(") + JsStr(outlines) + QStringLiteral("); });");
    // 11. movement layer
    s += QStringLiteral(" var MvmtLayer = L.featureGroup().addTo(map); layerControl.addOverlay(MvmtLayer, ")
         + JsStr(c.TextMvmt) + QStringLiteral(");");
    // 12. selection
    s += QStringLiteral(R"JS( var selGroup = undefined;
 var selMarker = L.marker([0, 0], { icon: L.AwesomeMarkers.icon({ icon: "check-square-o", prefix: "fa", markerColor: "green" }) }).addTo(map);
 selMarker.on("mouseover", function (e) { L.DomEvent.stop(e); selMarker.setOpacity(0); });
 selMarker.on("mouseout", function (e) { L.DomEvent.stop(e); selMarker.setOpacity(1); });
 selMarker.on("click", function (e) { L.DomEvent.stop(e); });
 selMarker.on("dblclick", function (e) { L.DomEvent.stop(e); console.log("DoubleClicked:0"); });
)JS");
    // 13. network visibility
    if (!c.NodeVisible)
        s += QStringLiteral(" map.removeLayer(nodeLayer); ");
    // Node and link visibility apply whether or not AppServer is set, unlike the four layers
    // handled at the end of AppServerScript.
    if (!c.LinkVisible)
        s += QStringLiteral(" map.removeLayer(linkLayer); ");
    // 14. application server layers
    if (c.AppServer)
        s += AppServerScript(c);
    // 15. first events
    s += QStringLiteral(" map.fire(\"mousemove\").fire(\"zoomend\").fire(\"moveend\"); ");
    // 16. layer visibility back to the console
    s += QStringLiteral(R"JS(
 $(document).off("change.ovik").on("change.ovik", "input.leaflet-control-layers-selector", function () {
   var label = $(this).parent().text();
   if (this.checked) { window.changeVisible("Visible", label); } else { window.changeVisible("Invisible", label); }
 });
)JS");
    // 17. bookmark buttons
    for (int k = 1; k <= 9; ++k)
        s += QStringLiteral(" L.easyButton(\"<b>#%1</b>\", function () { window.bookmark(%1); }).addTo(map);").arg(k);
    // 18. moving
    s += QStringLiteral(" map.on(\"movestart\", function () { window.moving(true); });"
                        " map.on(\"moveend\", function () { window.moving(false); });");
    // 19.
    s += QStringLiteral(" window.loadEnd(); ");
    // The pieces follow a fixed order. Later pieces use globals declared earlier, such as
    // layerControl, LCoptions, LCLayer, SALayer and MvmtLayer. The first mousemove, zoomend and
    // moveend are fired only after AppServerScript has attached its handlers, so those handlers
    // run once at start.
    r.Script = s;
    return r;
}

void DrawLCMarkers(QString &script, const TMapLegend &legend, const QList<TLcMarkerSpec> &markers,
                   TLcMarkerLists *lists)
{
    if (lists)
        lists->Clear();
    // The prelude drops every marker the page holds. LCLayer is emptied, and each lcObj entry
    // loses its arrow references, stops blinking and is deleted. Movement entries are flagged for
    // refresh. Markers written below therefore replace the earlier ones instead of doubling them.
    script += QStringLiteral(
        " LCLayer.clearLayers();"
        " for (var o in lcObj) { lcObj[o].PhaseA = undefined; lcObj[o].PhaseB = undefined;"
        " lcObj[o].ParkedA = undefined; lcObj[o].ParkedB = undefined;"
        " if (lcObj[o].blinking && lcObj[o].blinking()) { lcObj[o].stopBlink(); } delete lcObj[o]; }"
        " if (typeof MvmtLayer !== \"undefined\") { MvmtLayer.clearLayers();"
        " for (var m in mvmtObj) { mvmtObj[m].refresh = true; } }");
    // Every marker gets the colour of state 2 as its blink colour.
    const QString blink = HashStr(legend.Status.State[2]);
    for (const TLcMarkerSpec &m : markers) {
        // A class outside 0..4 is drawn as MI, which keeps the ByClass index and the legend's
        // radius and corner lookups in range.
        const int cls = (m.Class >= 0 && m.Class <= 4) ? m.Class : int(lmcMI);
        const QString lat = JsNumText(m.Lat, QString());
        const QString lng = JsNumText(m.Lng, QString());
        if (lat.isEmpty() || lng.isEmpty())
            continue; // no usable position: no marker, in no list
        // Only markers that are actually written enter the lists, so the lists and the page's
        // markers match.
        if (lists) {
            lists->ByClass[cls] << m.LcNo;
            lists->LC << m.LcNo;
        }
        const QString n = QString::number(m.LcNo);
        // The page variable and the lcObj key are "LC" plus the number, e.g. LC12; getAxLCLayer
        // looks markers up by that key.
        const QString var = QStringLiteral("LC") + n;
        const QString label = LcMarkerLabel(m.LcNo, m.Name, cls == lmcVirtual);
        // A marker starts in the colour of its state as last reported; before any state
        // image has reported one, in the colour of no live state (never a failure
        // colour that no packet reported). The monitoring cycle colours it from there.
        const QColor first = !m.InUse || !m.Reported ? legend.Status.Unused
                                                     : LcStatusColor(legend.Status, m.State, m.Mode);
        // Every field of the shared LCoptions object is rewritten for each marker before its
        // constructor runs, so nothing from the previous marker is left behind.
        script += QStringLiteral(" LCoptions.color = ") + HashStr(first) + QLatin1Char(';');
        script += QStringLiteral(" LCoptions.radius = ") + JsNum(legend.Radius(cls)) + QLatin1Char(';');
        script += QStringLiteral(" LCoptions.numberOfSides = ") + JsNum(legend.Corners(cls)) + QLatin1Char(';');
        // ClearInvisibleLayer and the traffic-information markers read lcId. imporFlag selects
        // which intersections get a traffic-information marker.
        script += QStringLiteral(" LCoptions.lcId = ") + n + QLatin1Char(';');
        script += QStringLiteral(" LCoptions.blinkColor = ") + blink + QLatin1Char(';');
        script += QStringLiteral(" LCoptions.imporFlag = ") + JsBool(m.ImporFlag) + QLatin1Char(';');
        script += QStringLiteral(" LCoptions.text = { text: ") + JsStr(label)
                  + QStringLiteral(", attr: { dx: 0, dy: 0, \"class\": \"LC-Marker-Label\" }, style: { fill: \"black\" } };");
        script += QStringLiteral(" var ") + var + QStringLiteral(" = new L.lcMarker(L.latLng(") + lat
                  + QStringLiteral(", ") + lng + QStringLiteral("), LCoptions);");
        // All three handlers stop the event, store the marker's name in selectedLC and log
        // SelectedLC for the console. The context menu also logs PopupMenu:0, and a double-click
        // logs DoubleClicked:0.
        script += QLatin1Char(' ') + var
                  + QStringLiteral(".on(\"contextmenu\", function (e) { L.DomEvent.stop(e); selectedLC = \"") + var
                  + QStringLiteral("\"; console.log(\"SelectedLC:\" + selectedLC); console.log(\"PopupMenu:0\"); });");
        script += QLatin1Char(' ') + var
                  + QStringLiteral(".on(\"click\", function (e) { L.DomEvent.stop(e); selectedLC = \"") + var
                  + QStringLiteral("\"; console.log(\"SelectedLC:\" + selectedLC); });");
        script += QLatin1Char(' ') + var
                  + QStringLiteral(".on(\"dblclick\", function (e) { L.DomEvent.stop(e); selectedLC = \"") + var
                  + QStringLiteral("\"; console.log(\"SelectedLC:\" + selectedLC); console.log(\"DoubleClicked:0\"); });");
        // The marker is stored in lcObj so that later scripts, such as getAxLCLayer and the
        // traffic-information panel, find it by key.
        script += QStringLiteral(" lcObj[\"") + var + QStringLiteral("\"] = ") + var + QLatin1Char(';');
    }
}

// The outline value: a bare coordinate list is wrapped once more (a list of lines),
// a GeoJSON object is taken as it is, anything else gives the empty text.
static QString OutlineValue(const QString &text)
{
    const QString t = text.trimmed();
    // A bare list such as [[a,b],[c,d]] is treated as one line and wrapped to [[[a,b],[c,d]]],
    // which DrawSA turns into a turf multiLineString. An object passes through as GeoJSON. The
    // empty-string fallback is what DrawSA tests to skip an outline.
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return JsonValue(QLatin1Char('[') + t + QLatin1Char(']'), QStringLiteral("\"\""));
    if (t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}')))
        return JsonValue(t, QStringLiteral("\"\""));
    return QStringLiteral("\"\"");
}

void DrawSA(QString &script, const TMapLegend &legend, const QList<QPair<int, QString>> &saOutlines)
{
    const QString colour = HashStr(legend.SAColor);
    const QString opacity = JsNum(legend.Opacity());
    script += QStringLiteral(" SALayer.clearLayers(); for (var o in saObj) { delete saObj[o]; }");
    script += QStringLiteral(" var SAOptions = { color: ") + colour + QStringLiteral(", fillColor: ") + colour
              + QStringLiteral(", fillOpacity: ") + opacity + QStringLiteral(", opacity: ") + opacity
              + QStringLiteral(", weight: 1, smoothFactor: 1, pane: \"paneSA\" };");
    // Each outline is buffered by twice SASize in metres, a negative size counting as 0: SASize 5
    // buffers by 10 m.
    const int width = std::max(0, legend.SASize) * 2;
    for (const auto &outline : saOutlines) {
        const QString g = QString::number(outline.first);
        const QString var = QStringLiteral("SA") + g;
        // latlngs is reassigned for each outline. Any error while buffering or drawing one outline
        // is swallowed, so the remaining outlines still draw.
        script += QStringLiteral(" var latlngs = ") + OutlineValue(outline.second) + QLatin1Char(';');
        // The first layer of the buffered shape becomes the page variable SA plus the group
        // number. Clicking it logs SelectedSA with that name. It is kept in saObj, which
        // AppServerScript adds and removes by zoom.
        script += QStringLiteral(" if (latlngs !== \"\") { try {"
                                 " if (Array.isArray(latlngs)) { latlngs = turf.multiLineString(latlngs); }"
                                 " var ") + var
                  + QStringLiteral(" = L.geoJson(turf.buffer(latlngs, ") + JsNum(width)
                  + QStringLiteral(", { units: \"meters\" }), { style: SAOptions }).getLayers()[0];"
                                   " if (") + var + QStringLiteral(") { ") + var
                  + QStringLiteral(".on(\"click\", function (e) { L.DomEvent.stop(e); console.log(\"SelectedSA:") + var
                  + QStringLiteral("\"); }); SALayer.addLayer(") + var + QStringLiteral("); saObj[\"") + var
                  + QStringLiteral("\"] = ") + var + QStringLiteral("; } } catch (e) { } }");
    }
    // After a redraw, the group named in selGroup takes the selected colour again, if its variable
    // still exists.
    const QString sel = HashStr(legend.SASelectedColor);
    script += QStringLiteral(" if (typeof selGroup !== \"undefined\" && typeof window[selGroup] !== \"undefined\") {"
                             " window[selGroup].setStyle({ color: ") + sel + QStringLiteral(", fillColor: ") + sel
              + QStringLiteral(" }); }");
}

QString SelectLCMarkerScript(const TMapLegend &legend, const QString &lat, const QString &lng)
{
    // The previous group selection is cleared before the selection marker moves to the
    // intersection.
    return ClearSelectionScript(legend) + QStringLiteral(" selMarker.setLatLng([") + JsNumText(lat)
           + QStringLiteral(", ") + JsNumText(lng) + QStringLiteral("]);");
}

QString SelectSingleNodeGroupScript(const TMapLegend &legend, const QString &lat, const QString &lng)
{
    // A node selection pans to the point, parks the selection marker at [0,0] and drops a bouncing
    // marker that is removed after 3 s. While one such marker is on the map, no second one is
    // made.
    const QString la = JsNumText(lat), ln = JsNumText(lng);
    QString s = ClearSelectionScript(legend);
    s += QStringLiteral(" map.panTo(L.latLng(") + la + QStringLiteral(", ") + ln + QStringLiteral("));");
    s += QStringLiteral(" selMarker.setLatLng([0, 0]);");
    s += QStringLiteral(" if (typeof imhereMarker === \"undefined\" || !imhereMarker || !map.hasLayer(imhereMarker)) {"
                        " imhereMarker = L.marker([") + la + QStringLiteral(", ") + ln
         + QStringLiteral("], { icon: L.AwesomeMarkers.icon({ icon: \"arrow-down\", prefix: \"glyphicon\","
                          " markerColor: \"darkblue\" }) }).addTo(map);"
                          " imhereMarker.bounce(3);"
                          " setTimeout(function () { map.removeLayer(imhereMarker); }, 3000); }");
    return s;
}

QString SelectGroupScript(const TMapLegend &legend, int groupId)
{
    const QString sa = QStringLiteral("SA") + QString::number(groupId);
    // Hash is used rather than HashStr because the colour goes inside quotes already present in
    // the literal.
    const QString sel = Hash(legend.SASelectedColor);
    QString s = ClearSelectionScript(legend);
    // The style and selGroup change only when the SA variable exists. A group whose outline was
    // not drawn therefore ends with nothing selected.
    s += QStringLiteral(" if (typeof ") + sa + QStringLiteral(" !== \"undefined\") { ") + sa
         + QStringLiteral(".setStyle({color:\"") + sel + QStringLiteral("\", fillColor:\"") + sel
         + QStringLiteral("\"}); selGroup = \"") + sa + QStringLiteral("\"; }");
    s += QStringLiteral(" selMarker.setLatLng([0, 0]);");
    return s;
}

QString BoundsValue(const QString &text)
{
    // Only text shaped as [lat,lng], with exactly two comma-separated numbers, passes. Anything
    // else, including a list of pairs, gives [].
    QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return QStringLiteral("[]");
    t = t.mid(1, t.size() - 2);
    const QStringList parts = t.split(QLatin1Char(','));
    if (parts.size() != 2)
        return QStringLiteral("[]");
    const QString lat = JsNumText(parts[0].trimmed(), QString());
    const QString lng = JsNumText(parts[1].trimmed(), QString());
    if (lat.isEmpty() || lng.isEmpty())
        return QStringLiteral("[]");
    return QLatin1Char('[') + lat + QLatin1Char(',') + lng + QLatin1Char(']');
}

QString FitGroupScript(int groupId, const QString &boundsText, bool takeCurZoom)
{
    const QString sa = QStringLiteral("SA") + QString::number(groupId);
    // With takeCurZoom, the current zoom is first saved in the page global curZoom and then used
    // as the fit's maxZoom, so fitting does not zoom in beyond where the view was.
    const QString zoom = takeCurZoom ? QStringLiteral("curZoom") : QStringLiteral("map.getZoom()");
    QString s;
    if (takeCurZoom)
        s += QStringLiteral(" curZoom = map.getZoom();");
    // A group with valid outline bounds fits to them. Otherwise fitBoundsEx gets the single point
    // from boundsText, wrapped as [[lat,lng]], or [[]] when the text did not pass.
    s += QStringLiteral(" if (typeof ") + sa + QStringLiteral(" !== \"undefined\") { var b = ") + sa
         + QStringLiteral(".getBounds(); if (b.isValid()) { map.fitBounds(b, { maxZoom: ") + zoom
         + QStringLiteral(" }); } else { map.fitBoundsEx([") + BoundsValue(boundsText)
         + QStringLiteral("], { maxZoom: ") + zoom + QStringLiteral(" }); } }");
    return s;
}

QString SelectionText(const QString &format, int saId, int tcdvId)
{
    QString text = format;
    // Each %d first becomes a placeholder character; the placeholders are then filled left to
    // right. Format "SA %d LC %d" with 3 and 12 gives "SA 3 LC 12". The second value is used only
    // when tcdvId is above 0, and values beyond the placeholders are dropped.
    text.replace(QStringLiteral("%d"), QStringLiteral("\x01"));
    const QList<int> values = tcdvId > 0 ? QList<int>{saId, tcdvId} : QList<int>{saId};
    for (int v : values) {
        const qsizetype at = text.indexOf(QChar(1));
        if (at < 0)
            break;
        text.replace(at, 1, QString::number(v));
    }
    return text;
}

QString ClearSelectionScript(const TMapLegend &legend)
{
    const QString c = HashStr(legend.SAColor);
    // The selected group, if its variable exists, goes back to the normal SA colour, and the
    // selection is forgotten in every case.
    return QStringLiteral(" if (typeof selGroup !== \"undefined\") { if (typeof window[selGroup] !== \"undefined\") {"
                          " window[selGroup].setStyle({ color: ") + c + QStringLiteral(", fillColor: ") + c
           + QStringLiteral(" }); } selGroup = undefined; }");
}

QString PanToScript(const QString &lat, const QString &lng)
{
    return QStringLiteral(" map.panTo(L.latLng(") + JsNumText(lat) + QStringLiteral(", ") + JsNumText(lng)
           + QStringLiteral("));");
}

// ---------------------------------------------------------------------------
// Monitoring cycle: colours and arrows
// ---------------------------------------------------------------------------

namespace {

// The marker colour of a record: its state colour when it is in use (a virtual
// intersection: when its main intersection is), else the not-in-use colour.
QColor MarkerColour(const TSTT_LC_INFO &info, const TLC_INFO_SET &set, const TMapLegend &legend)
{
    // This follows the same use rule as CollectLcMarkers: a virtual intersection borrows its main
    // intersection's flag. LcUseColor then picks the state colour or the not-in-use colour.
    bool inUse = info.is_use;
    if (!inUse && info.virtualLC_No >= 1) {
        const PSTT_LC_INFO main = set.GetLcInfo(info.virtualLC_No);
        inUse = main && main->is_use;
    }
    return LcUseColor(legend.Status, inUse, info.opr_stat, info.oprMode);
}

// What the arrow part of a marker's values does.
enum TArrowPart : quint8 {
    apNone = 0,   // nothing (zoom at or below the arrow threshold)
    apRemove = 1, // both arrows removed (no running signal: states 0, 5, 6, 8, 9)
    apRings = 2   // each ring: its arrow, removed or left alone
};

// What a ring's arrow does.
enum TRingPart : quint8 { rpNothing = 0, rpRemove = 1, rpArrow = 2 };

// These are the states in which both arrows are removed, whatever the zoom.
bool NoRunningSignal(int state) { return state == 0 || state == 5 || state == 6 || state == 8 || state == 9; }

// The movement a ring shows, null outside the movement block.
const TMovement *RingMovement(const TSTT_LC_INFO &info, int planInfo, int ring, int phase)
{
    // All three indexes are checked against the movement table's bounds, so a plan, phase or ring
    // out of range yields no movement instead of a read outside Movements.
    if (planInfo < 0 || planInfo >= MVMT_PLAN_CLASSES || phase < 0 || phase >= MVMT_PHASES || ring < 0
        || ring >= MVMT_RINGS)
        return nullptr;
    return &info.Movements[planInfo][phase][ring];
}

// The arrow's values: name, the four points, colour, label flag, index of the circled
// number, head and end angle. False when a position or angle is not a number.
bool ArrowValues(QString &out, int lcNo, const TMovement &mv, int planInfo, int ring, int phase,
                 const TMapLegend &legend)
{
    // An empty head latitude is tested before any parsing. After that, both angles and all eight
    // position texts must be numbers; otherwise the caller writes null.
    if (mv.head_lat.str().isEmpty())
        return false;
    const QString headAngle = JsNumText(mv.head_angle.str(), QString());
    const QString endAngle = JsNumText(mv.end_angle.str(), QString());
    if (headAngle.isEmpty() || endAngle.isEmpty())
        return false;
    const QString *pts[8] = {&mv.head_lat.str(), &mv.head_lng.str(), &mv.mid_lat.str(), &mv.mid_lng.str(),
                             &mv.end_lat.str(),  &mv.end_lng.str(), &mv.label_lat.str(), &mv.label_lng.str()};
    QString p[8];
    for (int i = 0; i < 8; ++i) {
        p[i] = JsNumText(*pts[i], QString());
        if (p[i].isEmpty())
            return false; // a movement without a usable position draws nothing
    }
    // The name is "mvmt", the four-digit number, then plan, phase and ring: intersection 12, plan
    // 1, phase 3, ring 0 gives mvmt0012130.
    out += QLatin1String("[\"mvmt");
    out += QString::number(lcNo).rightJustified(4, QLatin1Char('0'));
    out += QString::number(planInfo);
    out += QString::number(phase);
    out += QString::number(ring);
    out += QLatin1Char('"');
    for (const QString &v : p) {
        out += QLatin1Char(',');
        out += v;
    }
    out += QLatin1String(",\"#");
    out += TColorToHex(legend.GreenMvmt);
    out += QLatin1String("\",");
    out += JsBool(legend.ShowMvmtNo);
    out += QLatin1Char(',');
    // The circled-number index is mvmt_no - 1, so movement 5 gives index 4.
    out += QString::number(mv.mvmt_no - 1);
    out += QLatin1Char(',');
    out += headAngle;
    out += QLatin1Char(',');
    out += endAngle;
    out += QLatin1Char(']');
    return true;
}

// What the page draws for one intersection; compared with the record.
struct TLcDrawn
{
    QRgb Colour = 0;
    bool Blink = false;
    TArrowPart Arrows = apNone;
    int PlanInfo = 0, Phase[2] = {0, 0};
    const TMovement *Ring[2] = {nullptr, nullptr};
    QRgb Green = 0;
    bool Label = false;
};

TLcDrawn DrawnOf(const TSTT_LC_INFO &info, const TLC_INFO_SET &set, const TMapLegend &legend, int scale,
                 int maxZoom, int mvmtOffset)
{
    TLcDrawn d;
    d.Colour = MarkerColour(info, set, legend).rgb();
    // Blink is set only when flash is exactly 1.
    d.Blink = info.flash == 1;
    // No running signal removes both arrows at any zoom. Otherwise rings are drawn only above the
    // movement zoom: with maxZoom 19 and offset 2, scale 18 gives apRings and 17 gives apNone,
    // which leaves the page's arrows as they are.
    if (NoRunningSignal(info.opr_stat)) {
        d.Arrows = apRemove;
    } else if (scale > maxZoom - mvmtOffset) {
        d.Arrows = apRings;
        d.PlanInfo = info.planInfo;
        d.Phase[0] = info.phaseA;
        d.Phase[1] = info.phaseB;
        // Ring A follows phaseA and ring B phaseB, both in the current plan. An out-of-range plan
        // or phase gives a null ring.
        d.Ring[0] = RingMovement(info, info.planInfo, 0, info.phaseA);
        d.Ring[1] = RingMovement(info, info.planInfo, 1, info.phaseB);
        d.Green = legend.GreenMvmt.rgb();
        d.Label = legend.ShowMvmtNo;
    }
    return d;
}

bool SameMovement(const TMovement &a, const TMovement &b)
{
    // Every value written into an arrow is compared, so any change in number, points or angles
    // counts as a different movement.
    return a.mvmt_no == b.mvmt_no && a.head_lat == b.head_lat && a.head_lng == b.head_lng
           && a.mid_lat == b.mid_lat && a.mid_lng == b.mid_lng && a.end_lat == b.end_lat
           && a.end_lng == b.end_lng && a.label_lat == b.label_lat && a.label_lng == b.label_lng
           && a.head_angle == b.head_angle && a.end_angle == b.end_angle;
}

// The arrow values of each movement as they were last written, so that an arrow sent
// again (back from a flash, a marker back in view, every marker after the page
// loaded) is not checked and written number by number again. Keyed by intersection,
// plan, phase and ring; an entry holds only while the movement and the legend's arrow
// colour and label setting are those it was written from.
struct TArrowTexts
{
    struct TEntry
    {
        TMovement Movement;
        QRgb Green = 0;
        bool Label = false;
        bool Ok = false; // the movement has a usable position and angles
        QString Text;
    };
    QHash<quint64, TEntry> Entries;

    bool Append(QString &out, int lcNo, const TMovement &mv, int planInfo, int ring, int phase,
                const TMapLegend &legend)
    {
        // The key packs the intersection into the top 32 bits, the plan into the next 16, and
        // phase and ring into one byte each. Intersection 12, plan 1, phase 3, ring 0 gives (12 <<
        // 32) | (1 << 16) | (3 << 8).
        const quint64 key = (quint64(quint32(lcNo)) << 32) | (quint64(quint16(planInfo)) << 16)
                            | (quint64(quint8(phase)) << 8) | quint64(quint8(ring));
        const QRgb green = legend.GreenMvmt.rgb();
        auto it = Entries.find(key);
        // An entry is rebuilt when it is missing, or when the arrow colour, the label setting or
        // the movement differs from what it was built from.
        if (it == Entries.end() || it->Green != green || it->Label != legend.ShowMvmtNo
            || !SameMovement(it->Movement, mv)) {
            TEntry e;
            e.Movement = mv;
            e.Green = green;
            e.Label = legend.ShowMvmtNo;
            e.Ok = ArrowValues(e.Text, lcNo, mv, planInfo, ring, phase, legend);
            it = Entries.insert(key, e);
        }
        // A movement that gave no usable values is cached too, with Ok false. Nothing is appended,
        // and AppendRing then writes null.
        if (it->Ok)
            out += it->Text;
        return it->Ok;
    }
};

// kept: the page shows this ring's arrow as it is already; it goes as null (nothing
// is done), so that a cycle that only recolours markers does not carry every arrow.
void AppendRing(QString &out, int lcNo, const TLcDrawn &d, int ring, const TMapLegend &legend, bool kept,
                TArrowTexts *texts)
{
    // A ring is sent as null when kept or absent, and as 0 when its movement number is below 1,
    // which removes the arrow. Otherwise it is sent as the arrow array; unusable values fall back
    // to null.
    if (kept) {
        out += QLatin1String("null");
        return;
    }
    const TMovement *mv = d.Ring[ring];
    if (!mv) {
        out += QLatin1String("null");
        return;
    }
    if (mv->mvmt_no < 1) {
        out += QLatin1Char('0');
        return;
    }
    // With a cache the text comes from TArrowTexts; without one it is built afresh each time.
    const bool written = texts ? texts->Append(out, lcNo, *mv, d.PlanInfo, ring, d.Phase[ring], legend)
                               : ArrowValues(out, lcNo, *mv, d.PlanInfo, ring, d.Phase[ring], legend);
    if (!written)
        out += QLatin1String("null");
}

// [number, "#colour", blink, arrows] with arrows left out (apNone), 0 (apRemove) or
// [ringA, ringB]; a ring in kept goes as null. texts: the arrow values written before.
void AppendValues(QString &out, int lcNo, const TLcDrawn &d, const TMapLegend &legend, const bool kept[2] = nullptr,
                  TArrowTexts *texts = nullptr)
{
    out += QLatin1Char('[');
    out += QString::number(lcNo);
    out += QLatin1String(",\"#");
    out += TColorToHex(QColor::fromRgb(d.Colour));
    out += QLatin1String("\",");
    // For example, intersection 12, flashing with no running signal, gives [12,"#" + colour,1,0].
    // With arrows and ring A kept, the value ends in ,[null, ring B's array or null or 0]].
    out += d.Blink ? QLatin1Char('1') : QLatin1Char('0');
    if (d.Arrows == apRemove) {
        out += QLatin1String(",0");
    } else if (d.Arrows == apRings) {
        out += QLatin1String(",[");
        // kept may be null for stateless callers, in which case no ring is kept.
        AppendRing(out, lcNo, d, 0, legend, kept && kept[0], texts);
        out += QLatin1Char(',');
        AppendRing(out, lcNo, d, 1, legend, kept && kept[1], texts);
        out += QLatin1Char(']');
    }
    out += QLatin1Char(']');
}

} // namespace

QString LcMarkerColorHex(int lcNo, const TLC_INFO_SET &set, const TMapLegend &legend)
{
    const PSTT_LC_INFO info = set.GetLcInfo(lcNo);
    // An unknown number gets the not-in-use colour.
    if (!info)
        return TColorToHex(legend.Status.Unused);
    return TColorToHex(MarkerColour(*info, set, legend));
}

void MakeMvmtScript(QString &script, int lcNo, const TSTT_LC_INFO &info, int planInfo, int ring, int phase,
                    const TMapLegend &legend)
{
    // This makes the same null, 0 or array choice as AppendRing, with no cache and no kept rings.
    const TMovement *mv = RingMovement(info, planInfo, ring, phase);
    if (!mv)
        script += QLatin1String("null");
    else if (mv->mvmt_no < 1)
        script += QLatin1Char('0');
    else if (!ArrowValues(script, lcNo, *mv, planInfo, ring, phase, legend))
        script += QLatin1String("null");
}

void MakeLcValues(QString &values, int lcNo, const TLC_INFO_SET &set, const TMapLegend &legend, int scale,
                  int maxZoom, int mvmtOffset)
{
    const PSTT_LC_INFO info = set.GetLcInfo(lcNo);
    // No record means nothing is appended, which MakeLcScript takes as no script at all.
    if (!info)
        return;
    AppendValues(values, lcNo, DrawnOf(*info, set, legend, scale, maxZoom, mvmtOffset), legend);
}

void MakeLcScript(QString &script, int lcNo, const TLC_INFO_SET &set, const TMapLegend &legend, int scale,
                  int maxZoom, int mvmtOffset)
{
    QString values;
    MakeLcValues(values, lcNo, set, legend, scale, maxZoom, mvmtOffset);
    if (values.isEmpty())
        return;
    script += QLatin1String(" applyLcStates([");
    script += values;
    script += QLatin1String("]); ");
}

QList<int> ParseLcList(const QString &text)
{
    QList<int> out;
    // Empty parts are skipped and parts that do not parse are dropped: "3, x,,7" gives 3 and 7.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok)
            out << n;
    }
    return out;
}

QString DrawLCScript(const QString &drawLcText, const TLC_INFO_SET &set, const TMapLegend &legend, int scale,
                     int maxZoom, int mvmtOffset)
{
    QString values;
    // Every listed intersection with a record is sent in full, with no memory of what the page
    // shows. TLcMarkerRecord::DrawLCScript is the variant that sends only changes.
    for (int n : ParseLcList(drawLcText)) {
        const PSTT_LC_INFO info = set.GetLcInfo(n);
        if (!info)
            continue;
        if (!values.isEmpty())
            values += QLatin1Char(',');
        AppendValues(values, n, DrawnOf(*info, set, legend, scale, maxZoom, mvmtOffset), legend);
    }
    if (values.isEmpty())
        return QString();
    // An empty list, or one with no known intersection, gives no script.
    return QLatin1String(" applyLcStates([") + values + QLatin1String("]); ");
}

// ---------------------------------------------------------------------------
// Record of what the page shows
// ---------------------------------------------------------------------------

struct TLcMarkerRecord::TImpl
{
    struct TShown
    {
        quint32 Listed = 0; // the drawLC message that listed it last
        QRgb Colour = 0;
        bool Blink = false;
        TArrowPart Arrows = apNone;
        int PlanInfo = 0, Phase[2] = {0, 0};
        // Ring states as last sent. Movement holds an arrow's values only for rpArrow, which is
        // what SameArrow compares against.
        TRingPart Ring[2] = {rpNothing, rpNothing};
        TMovement Movement[2];
        QRgb Green = 0;
        bool Label = false;
    };
    // Keyed by intersection number. After a call it holds only the markers listed by that call's
    // message.
    QHash<int, TShown> Shown;
    TArrowTexts Texts; // not cleared with the record: it depends on nothing the page holds
    // Numbers the drawLC calls. An entry counts as on the page only when the message just before
    // this one listed it.
    quint32 Message = 0;
    // Clear resets this together with Shown. Since Shown is then empty, the next call sends every
    // listed marker whatever the scale.
    int Scale = std::numeric_limits<int>::min();

    static TRingPart RingPartOf(const TLcDrawn &d, int ring)
    {
        // A null ring is rpNothing, a movement number below 1 is rpRemove, and anything else is
        // rpArrow. These are the three cases AppendRing writes as null, 0 and an array.
        if (!d.Ring[ring])
            return rpNothing;
        return d.Ring[ring]->mvmt_no < 1 ? rpRemove : rpArrow;
    }

    static bool Same(const TShown &s, const TLcDrawn &d)
    {
        // Colour, blink and arrow mode must match. Outside apRings nothing else is drawn, so
        // nothing else is compared.
        if (s.Colour != d.Colour || s.Blink != d.Blink || s.Arrows != d.Arrows)
            return false;
        if (d.Arrows != apRings)
            return true;
        if (s.PlanInfo != d.PlanInfo || s.Green != d.Green || s.Label != d.Label)
            return false;
        for (int r = 0; r < 2; ++r) {
            if (s.Phase[r] != d.Phase[r] || s.Ring[r] != RingPartOf(d, r))
                return false;
            if (s.Ring[r] == rpArrow && !SameMovement(s.Movement[r], *d.Ring[r]))
                return false;
        }
        return true;
    }

    // The ring's arrow is on the page as `d` would draw it: it need not be sent again.
    static bool SameArrow(const TShown &s, const TLcDrawn &d, int r)
    {
        // Both sides must draw an actual arrow on this ring, with the same plan, phase, colour,
        // label and movement. A removed or absent ring is not kept, so its 0 or null still goes.
        return s.Arrows == apRings && d.Arrows == apRings && s.PlanInfo == d.PlanInfo && s.Green == d.Green
               && s.Label == d.Label && s.Phase[r] == d.Phase[r] && s.Ring[r] == rpArrow
               && RingPartOf(d, r) == rpArrow && SameMovement(s.Movement[r], *d.Ring[r]);
    }

    static void Keep(TShown &s, const TLcDrawn &d)
    {
        s.Colour = d.Colour;
        s.Blink = d.Blink;
        s.Arrows = d.Arrows;
        s.PlanInfo = d.PlanInfo;
        s.Green = d.Green;
        s.Label = d.Label;
        for (int r = 0; r < 2; ++r) {
            s.Phase[r] = d.Phase[r];
            // Outside apRings both rings are recorded as rpNothing and their stored movements are
            // reset.
            s.Ring[r] = d.Arrows == apRings ? RingPartOf(d, r) : rpNothing;
            s.Movement[r] = s.Ring[r] == rpArrow ? *d.Ring[r] : TMovement();
        }
    }
};

TLcMarkerRecord::TLcMarkerRecord() : d(std::make_unique<TImpl>()) {}

TLcMarkerRecord::~TLcMarkerRecord() = default;

void TLcMarkerRecord::Clear()
{
    // Only the page-dependent part is forgotten; the arrow texts and the message counter survive.
    d->Shown.clear();
    d->Scale = std::numeric_limits<int>::min();
}

int TLcMarkerRecord::Count() const { return int(d->Shown.size()); }

bool TLcMarkerRecord::Contains(int lcNo) const { return d->Shown.contains(lcNo); }

QString TLcMarkerRecord::DrawLCScript(const QList<int> &list, const TLC_INFO_SET &set, const TMapLegend &legend,
                                      int scale, int maxZoom, int mvmtOffset)
{
    if (list.isEmpty()) {
        // The page lists no marker when it stopped every blink: nothing it shows is known.
        Clear();
        return QString();
    }
    if (scale != d->Scale) {
        // Another zoom shows other markers and arrows: everything listed goes again.
        d->Shown.clear();
        d->Scale = scale;
    }
    // Each call gets a new message number. Entries still carrying the previous number are what the
    // page holds from the last call.
    const quint32 message = ++d->Message;
    QString values;
    for (int n : list) {
        const PSTT_LC_INFO info = set.GetLcInfo(n);
        if (!info)
            continue;
        const TLcDrawn drawn = DrawnOf(*info, set, legend, scale, maxZoom, mvmtOffset);
        auto it = d->Shown.find(n);
        // The marker was listed last time and nothing changed, so the page already shows it. It
        // only takes the new message number and is not sent.
        if (it != d->Shown.end() && it->Listed + 1 == message && TImpl::Same(*it, drawn)) {
            it->Listed = message;
            continue;
        }
        // A marker the page holds from the last message keeps the arrows that did
        // not change; only its colour and blink and the changed rings go.
        bool kept[2] = {false, false};
        // A new entry, or one not listed by the previous message, is sent in full with no ring
        // kept, since the page may have dropped its arrows.
        if (it == d->Shown.end()) {
            it = d->Shown.insert(n, TImpl::TShown());
        } else if (it->Listed + 1 == message) {
            for (int r = 0; r < 2; ++r)
                kept[r] = TImpl::SameArrow(*it, drawn, r);
        }
        it->Listed = message;
        // The record is updated before the values are written, so it matches what this message
        // sends.
        TImpl::Keep(*it, drawn);
        if (!values.isEmpty())
            values += QLatin1Char(',');
        AppendValues(values, n, drawn, legend, kept, &d->Texts);
    }
    // Markers the page no longer lists leave the record.
    for (auto it = d->Shown.begin(); it != d->Shown.end();) {
        // For example, message 5 lists 1 and 2, and message 6 lists 2 and 3. Then 1 leaves the
        // record here, 3 was sent in full, and 2 was skipped if unchanged.
        if (it->Listed != message)
            it = d->Shown.erase(it);
        else
            ++it;
    }
    // When nothing changed, the result is no script at all.
    if (values.isEmpty())
        return QString();
    return QLatin1String(" applyLcStates([") + values + QLatin1String("]); ");
}

// ---------------------------------------------------------------------------
// Traffic-information panel
// ---------------------------------------------------------------------------

QStringList TrafficInfoShowScripts()
{
    // The first script sets showTiPanel, which getAxLCLayer checks, and defines the click handler.
    // A click flips a marker between a red empty box and a green checked box, stores the flag on
    // the trafficInfoObj entry, and logs TrafficInfoSelected or TrafficInfoUnselected with the
    // intersection number.
    const QString first = QStringLiteral(R"JS( showTiPanel = true;
 function onTrafficInfoMarkerClick(e) {
   L.DomEvent.stop(e);
   var m = e.target;
   var lcId = m.options.lcId;
   var entry = trafficInfoObj[lcId];
   var selected = !(entry && entry.selected);
   m.setIcon(L.AwesomeMarkers.icon({ icon: selected ? "check-square-o" : "square-o", prefix: "fa",
                                     markerColor: selected ? "green" : "red" }));
   if (entry) { entry.selected = selected; }
   console.log((selected ? "TrafficInfoSelected:" : "TrafficInfoUnselected:") + lcId);
 }
)JS");
    // The second script rebuilds the group from scratch: one marker per lcObj marker with
    // imporFlag, placed at its position in the detector pane and keyed by lcId, each starting
    // unselected. The var inside the if is hoisted, so the group is created only while it is still
    // undefined.
    const QString second = QStringLiteral(R"JS( if (typeof TrafficInfoLayerGroup === "undefined") { var TrafficInfoLayerGroup = L.featureGroup(); }
 TrafficInfoLayerGroup.clearLayers();
 for (var o in trafficInfoObj) { delete trafficInfoObj[o]; }
 for (var key in lcObj) {
   var lc = lcObj[key];
   if (!lc.options.imporFlag) { continue; }
   var tm = L.marker(lc.getLatLng(), { lcId: lc.options.lcId, pane: "paneTfdt",
     icon: L.AwesomeMarkers.icon({ icon: "square-o", prefix: "fa", markerColor: "red" }) });
   tm.selected = false;
   tm.on("click", onTrafficInfoMarkerClick);
   trafficInfoObj[lc.options.lcId] = tm;
   TrafficInfoLayerGroup.addLayer(tm);
 }
 TrafficInfoLayerGroup.addTo(map);
)JS");
    return {first, second};
}

QString TrafficInfoHideScript()
{
    // Clears the flag that getAxLCLayer checks, takes the group off the map and forgets every
    // marker, so the next show starts with none selected.
    return QStringLiteral(" showTiPanel = false;  map.removeLayer(TrafficInfoLayerGroup);"
                          "  TrafficInfoLayerGroup.clearLayers();  for (var o in trafficInfoObj) { delete trafficInfoObj[o]; } ");
}

QString TrafficInfoSql(bool oraFunc)
{
    // The 300 s window is written in Oracle syntax when oraFunc is set, and in MySQL syntax
    // otherwise.
    const QString limit = oraFunc ? QStringLiteral(" SYSDATE - interval '300' second ")
                                  : QStringLiteral(" DATE_ADD(NOW(), INTERVAL -300 SECOND) ");
    // The inner query finds, for the intersection, the latest row of the last 300 s for each
    // direction pair. The join brings back that row's values, ordered by direction.
    return QStringLiteral(
               " SELECT T.INT_LCNO, T.INT_DIR1 AS DIR1, T.INT_DIR2 AS DIR2, T.INT_SUMVOL AS VOLUME,"
               " T.INT_AVGSPD AS AVERAGE_SPEED, T.INT_DS AS DS, T.INT_QL AS QUEUE_LENGTH, T.INT_SUMSMT AS SUMSMT"
               " FROM (SELECT INT_LCNO, INT_DIR1, INT_DIR2, MAX(INT_CREDATE) AS INT_CREDATE"
               " FROM SCS_L_INTTRAFFIC WHERE INT_LCNO = :LC_NO AND INT_CREDATE >= ")
           + limit
           + QStringLiteral(" GROUP BY INT_LCNO, INT_DIR1, INT_DIR2) M"
                            " INNER JOIN SCS_L_INTTRAFFIC T ON T.INT_CREDATE = M.INT_CREDATE AND T.INT_LCNO = M.INT_LCNO"
                            " AND T.INT_DIR1 = M.INT_DIR1 AND T.INT_DIR2 = M.INT_DIR2"
                            " ORDER BY T.INT_DIR1, T.INT_DIR2 ");
}

bool LoadTrafficInfo(const QSqlDatabase &db, bool oraFunc, int lcNo, QList<TTrafficInfoRow> *rows, QSqlError *error)
{
    QSqlQuery q(db);
    if (!q.prepare(TrafficInfoSql(oraFunc))) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // The intersection number goes in as the bound value :LC_NO.
    q.bindValue(QStringLiteral(":LC_NO"), lcNo);
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // Rows are appended to whatever rows already holds. With rows null, the query still runs and
    // only success is reported.
    while (q.next()) {
        TTrafficInfoRow r;
        r.LcNo = q.value(0).toInt();
        r.Dir1 = q.value(1).toString();
        r.Dir2 = q.value(2).toString();
        r.Volume = q.value(3).toInt();
        r.AverageSpeed = q.value(4).toString();
        r.DS = q.value(5).toString();
        r.QueueLength = q.value(6).toString();
        r.SumSmt = q.value(7).toString();
        if (rows)
            rows->append(r);
    }
    return true;
}

} // namespace MainMapPage
