#include "network/PointEditor.h"

#include "foundation/DbConnection.h"

#include <QDir>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "core/grid/GridSave.h"
#include "foundation/JsEscape.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetJson.h"

namespace {

// An argument as text, or an empty string when the page sent fewer arguments.
QString Arg(const QVariantList &a, int i) { return i < a.size() ? a.at(i).toString() : QString(); }
// An argument as a whole number, with ok false when it is missing or not an integer after
// trimming: " 42 " gives 42 with ok true, "4.2" gives 0 with ok false.
qint64 Key(const QVariantList &a, int i, bool *ok)
{
    *ok = false;
    if (i >= a.size()) return 0;
    const qint64 v = a.at(i).toString().trimmed().toLongLong(ok);
    return v;
}

// A value of the identifier or a coordinate cell: the identifier a whole number of
// at most 10 digits (OvikCellFits); a coordinate a decimal number ("37.5", "127",
// "-33.9", no exponent) of a latitude from -90 to 90 or a longitude from -180 to
// 180, which is also what the tables give back for a stored position.
bool PointValueFits(TOvikCol col, const QString &v)
{
    if (col == TOvikCol::ID) return OvikCellFits(col, v);
    if (col != TOvikCol::Lat && col != TOvikCol::Lng) return true;
    // The text is scanned by hand: an optional minus, ASCII digits, then optionally a dot and at
    // least one more digit, and nothing after. "37.5" and "-33" pass; "37." stops at the empty
    // fraction; "+5" and ".5" have no integer part; "1e3" leaves text over. The ASCII test keeps
    // out other scripts' digits, which isDigit accepts.
    qsizetype i = v.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype intStart = i;
    while (i < v.size() && v.at(i).isDigit() && v.at(i).unicode() < 128) ++i;
    if (i == intStart) return false;
    if (i < v.size() && v.at(i) == QLatin1Char('.')) {
        const qsizetype fracStart = ++i;
        while (i < v.size() && v.at(i).isDigit() && v.at(i).unicode() < 128) ++i;
        if (i == fracStart) return false;
    }
    if (i != v.size()) return false;
    bool ok = false;
    // Read in the C locale, so the dot is the decimal sign whatever the system locale; "95" passes
    // as a longitude but not as a latitude.
    const double d = QLocale::c().toDouble(v, &ok);
    return ok && std::fabs(d) <= (col == TOvikCol::Lat ? 90.0 : 180.0);
}

// The property names of each kind's points, shared by the cell scripts, SetupScripts and
// PointCollection.
const char *IdName(TPointKind k) { return k == TPointKind::Node ? "NODE_ID" : "TFDT_ID"; }
const char *NameName(TPointKind k) { return k == TPointKind::Node ? "NODE_NAME" : "TFDT_NAME"; }

} // namespace

// The first row with the marker key, or -1 when there is none; rows marked D are found too.
int TPointEditorModel::FindByKey(qint64 key) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).KeyValue == key) return i;
    return -1;
}

// Compares the ID text as held in the row, so "12" and "012" are different rows here.
int TPointEditorModel::FindByID(const QString &id) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).ID == id) return i;
    return -1;
}

// Also zeroes the update nesting, so later appendNode calls report changes again.
void TPointEditorModel::Reset()
{
    FRows.clear();
    FUpdate = 0;
    Changed();
}

// Handles the page's callbacks and returns false for a name it does not know, leaving that name to
// the caller. Between gridBeginUpdate and gridEndUpdate, appended rows do not call Changed; the
// end calls it once.
bool TPointEditorModel::PageMessage(const QString &name, const QVariantList &args)
{
    bool ok = false;
    if (name == QLatin1String("gridBeginUpdate")) {
        ++FUpdate;
    } else if (name == QLatin1String("gridEndUpdate")) {
        // The count never goes below zero, and Changed runs even while an outer update is still
        // open.
        if (FUpdate > 0) --FUpdate;
        Changed();
    } else if (name == QLatin1String("appendNode")) {
        // (the marker of a row held already - one the page made for a kept row -
        // adds no row)
        if (const qint64 k = Key(args, 4, &ok); ok && FindByKey(k) >= 0)
            return true;
        // A loaded marker becomes an N row. TmpID keeps the number as loaded, which is the key the
        // save uses to find the stored row after the ID cell is edited.
        TNetRow r;
        r.ID = Arg(args, 0);
        r.Name = Arg(args, 1);
        r.Lat = Arg(args, 2);
        r.Lng = Arg(args, 3);
        r.KeyValue = Key(args, 4, &ok);
        r.State = QStringLiteral("N");
        r.TmpID = r.ID;
        FRows.append(r);
        if (FUpdate == 0) Changed();
    } else if (name == QLatin1String("insertNode")) {
        TNetRow r;
        r.Lat = Arg(args, 0);
        r.Lng = Arg(args, 1);
        r.KeyValue = Key(args, 2, &ok);
        r.State = QStringLiteral("I");
        FRows.prepend(r);
        Edited = true;
        Changed();
        if (F.Focus) F.Focus(0);
    } else if (name == QLatin1String("updateNode")) {
        const int i = FindByKey(Key(args, 2, &ok));
        if (ok && i >= 0) {
            TNetRow &r = FRows[i];
            r.Lat = Arg(args, 0);
            r.Lng = Arg(args, 1);
            r.State = r.State == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("M");
            Edited = true;
            Changed();
        }
    } else if (name == QLatin1String("deleteNode")) {
        const int i = FindByKey(Key(args, 0, &ok));
        if (ok && i >= 0) {
            // A row that was never stored is simply dropped; a stored one is kept as D so the save
            // deletes it.
            if (FRows.at(i).State == QLatin1String("I")) {
                FRows.removeAt(i);
            } else {
                FRows[i].State = QStringLiteral("D");
                Edited = true;
            }
            Changed();
        }
    } else if (name == QLatin1String("selectNode")) {
        const int i = FindByKey(Key(args, 0, &ok));
        // Focus takes the row index, not the marker key.
        if (ok && i >= 0 && F.Focus) F.Focus(i);
    } else {
        return false;
    }
    return true;
}

// Returns false and changes nothing when the value is refused; emptyCoordinate then receives the
// refused column's name ("ID", "Lat" or "Lng").
bool TPointEditorModel::CellEdited(int row, TOvikCol col, const QString &value, QString *emptyCoordinate)
{
    if (row < 0 || row >= FRows.size()) return false;
    TNetRow &r = FRows[row];
    // An identifier that is not a whole number of at most 10 digits, or a
    // coordinate that is not a number, is refused: nothing changes.
    const QString v = col == TOvikCol::Name ? value : value.trimmed();
    // Names keep their spaces, while other values are trimmed before the check; an empty value
    // passes here.
    if (!v.isEmpty() && !PointValueFits(col, v)) {
        if (emptyCoordinate)
            *emptyCoordinate = col == TOvikCol::ID ? QStringLiteral("ID") : col == TOvikCol::Lat ? QStringLiteral("Lat")
                                                                                                  : QStringLiteral("Lng");
        return false;
    }
    // A coordinate may not be cleared while the marker exists: clearing Lat on a row whose Lng is
    // "127" is refused with "Lat".
    if (col == TOvikCol::Lat || col == TOvikCol::Lng) {
        const QString lat = col == TOvikCol::Lat ? v : r.Lat;
        const QString lng = col == TOvikCol::Lng ? v : r.Lng;
        if (lat.trimmed().isEmpty() || lng.trimmed().isEmpty()) {
            if (emptyCoordinate) *emptyCoordinate = lat.trimmed().isEmpty() ? QStringLiteral("Lat") : QStringLiteral("Lng");
            return false;
        }
    }
    switch (col) {
    // Stored as OvikIdText gives it, the same form Validate compares.
    case TOvikCol::ID: r.ID = OvikIdText(v); break;
    case TOvikCol::Name: r.Name = v; break;
    case TOvikCol::Lat: r.Lat = v; break;
    case TOvikCol::Lng: r.Lng = v; break;
    default: return false;
    }
    if (r.State.isEmpty()) r.State = QStringLiteral("I");
    else if (r.State == QLatin1String("N")) r.State = QStringLiteral("M");
    if (r.State != QLatin1String("N")) Edited = true;
    // The marker follows the cell at once, so the page and the grid show one value.
    Script(CellScript(r, col));
    Changed();
    return true;
}

// Builds the script for the marker under the row's key in map._layers. An ID or name edit rebinds
// the tooltip from both properties. A coordinate edit moves the marker using both coordinates from
// the row and rewrites its geometry in GeoJSON order, [lng, lat].
QString TPointEditorModel::CellScript(const TNetRow &r, TOvikCol col) const
{
    const QString key = JsNum(r.KeyValue);
    const QString id = QLatin1String(IdName(FKind)), nm = QLatin1String(NameName(FKind));
    if (col == TOvikCol::ID) {
        // The tooltip: the number alone while the point has no name, else the name
        // over its number (both as text).
        return QStringLiteral(" var l = map._layers[%1]; l.feature.properties.%2 = %3; if (typeof l.feature.properties.%4 == "
                              "\"undefined\" || l.feature.properties.%4.length == 0) { l.bindTooltip(ovikText(l.feature.properties.%2)); } "
                              "else { l.bindTooltip(ovikNameTip(l.feature.properties.%4, l.feature.properties.%2)); } ")
                   .arg(key, id, JsStr(r.ID), nm);
    }
    if (col == TOvikCol::Name) {
        return QStringLiteral(" var l = map._layers[%1]; l.feature.properties.%2 = %3; if (typeof l.feature.properties.%4 == "
                              "\"undefined\" || l.feature.properties.%4.length == 0) { l.bindTooltip(ovikText(l.feature.properties.%2)); } "
                              "else { l.bindTooltip(ovikNameTip(l.feature.properties.%2, l.feature.properties.%4)); } ")
                   .arg(key, nm, JsStr(r.Name), id);
    }
    // a coordinate: the marker moves
    return QStringLiteral(" map._layers[%1].setLatLng(new L.LatLng(%2,%3)); "
                          "map._layers[%1].feature.geometry = {type: \"Point\", coordinates: [%3, %2]}; ")
        .arg(key, JsNumText(r.Lat), JsNumText(r.Lng));
}

// Puts the kept edits into the rows through NetworkData::PutKept, then replays each row that is
// not N on the page: a deletion removes its marker, and any other row rewrites its number, name
// and position.
void TPointEditorModel::PutKept()
{
    if (FKept.isEmpty())
        return;
    NetworkData::PutKept(FRows, FKept, true);
    QString script;
    for (TNetRow &r : FRows) {
        if (r.State == QLatin1String("N"))
            continue;
        if (r.KeyValue == 0) {
            // No stored point on this page stands for the row (another console
            // deleted it, or it is new): the page makes its marker under a key of
            // this model's own, beyond the page's stamps. A kept delete has none.
            const QString lat = JsNumText(r.Lat, QString()), lng = JsNumText(r.Lng, QString());
            if (r.State == QLatin1String("D") || lat.isEmpty() || lng.isEmpty())
                continue;
            // Keys count up from kKeptKeyBase, so the first kept marker gets kKeptKeyBase + 1 and
            // the next + 2; each call takes the next key.
            r.KeyValue = kKeptKeyBase + ++FKeptKeys;
            script += QStringLiteral(" pointKept(%1, %2, %3, %4, %5); ")
                          .arg(JsNum(r.KeyValue), JsStr(r.ID), JsStr(r.Name), lat, lng);
            continue;
        }
        if (r.State == QLatin1String("D"))
            script += QStringLiteral(" map.removeLayer(map._layers[%1]); ").arg(JsNum(r.KeyValue));
        else
            script += CellScript(r, TOvikCol::ID) + CellScript(r, TOvikCol::Name) + CellScript(r, TOvikCol::Lat);
    }
    Edited = true;
    // One script carries all rows, so the page gets them in a single run.
    Script(script);
    Changed();
}

// Pans to the row's marker and, when no arrow is showing, drops a bouncing arrow on it that is
// removed after 3000 ms; a row out of range gives an empty script.
QString TPointEditorModel::PanScript(int row) const
{
    if (row < 0 || row >= FRows.size()) return QString();
    const QString k = JsNum(FRows.at(row).KeyValue);
    return QStringLiteral(" map.panTo(map._layers[%1].getLatLng()); if (! map.hasLayer(imhereMarkerLayer)) { imhereMarkerLayer = "
                          "L.marker(map._layers[%1].getLatLng(), {icon: L.AwesomeMarkers.icon({icon: \"arrow-down\", prefix: "
                          "\"glyphicon\", markerColor: \"darkblue\"}) }).addTo(map) .bounce(3); setTimeout(function () { "
                          "map.removeLayer(imhereMarkerLayer) }, 3000);} ")
        .arg(k);
}

// Checks each row that is not empty-state, N or D, and stops at the first bad one, filling row and
// msg; returns true when none is bad. An empty field gives requiredMsg. A badly formed ID or
// coordinate gives badValueMsg for that column, or requiredMsg without it. An ID equal to another
// row's gives duplicateMsg.
bool TPointEditorModel::Validate(const QString &requiredMsg, const QString &duplicateMsg, int *row, QString *msg,
                                 const std::function<QString(TOvikCol)> &badValueMsg) const
{
    for (int i = 0; i < FRows.size(); ++i) {
        const TNetRow &r = FRows.at(i);
        // Unchanged rows are not checked, nor rows marked for deletion.
        if (r.State.isEmpty() || r.State == QLatin1String("N") || r.State == QLatin1String("D")) continue;
        bool missing = false;
        // Format is checked only when nothing is missing, so an empty cell reports requiredMsg
        // rather than a bad value.
        for (const QString &s : {r.ID, r.Name, r.Lat, r.Lng}) missing = missing || s.trimmed().isEmpty();
        // the values by the rule of the cell edits, whatever put them there
        for (const auto &[col, text] : {std::pair{TOvikCol::ID, r.ID}, std::pair{TOvikCol::Lat, r.Lat},
                                        std::pair{TOvikCol::Lng, r.Lng}})
            if (!missing && !PointValueFits(col, text.trimmed())) {
                *row = i;
                *msg = badValueMsg ? badValueMsg(col) : requiredMsg;
                return false;
            }
        // The ID is compared with every other row not marked D, N rows included, so a new point
        // cannot take a loaded point's number.
        bool dup = false;
        // one number written two ways ("12", "012") is one point on the pages
        for (int j = 0; !missing && j < FRows.size(); ++j)
            dup = dup || (j != i && FRows.at(j).State != QLatin1String("D") && OvikIdText(FRows.at(j).ID) == OvikIdText(r.ID));
        if (missing || dup) {
            *row = i;
            *msg = missing ? requiredMsg : duplicateMsg;
            return false;
        }
    }
    return true;
}

// Builds the page's start scripts, run in order. The links and, for TFDT points, the LC marks and
// a plain node layer are added before onLayerAdd is registered, so they never become rows. The
// editable points are added after it, between gridBeginUpdate and gridEndUpdate, so each fires
// appendNode as an N row and the grid changes once.
QStringList TPointEditorModel::SetupScripts(TPointKind kind, const TPointPageInput &in)
{
    const bool node = kind == TPointKind::Node;
    const QString id = QLatin1String(IdName(kind)), nm = QLatin1String(NameName(kind));
    QStringList s;
    s << MapFrameScripts::InitializeCall(in.Lat, in.Lng, in.Zoom, in.TileUrl, in.MapName) + QStringLiteral(")");
    const QString bounds = MapFrameScripts::BoundsScript(in.Bounds);
    if (!bounds.isEmpty()) s << bounds;
    // The link layer goes to the front on the node page and to the back on the TFDT page.
    s << QStringLiteral(" var linkLayer = new L.geoJson(%1, {style: function (feature) { return {weight: 3, opacity: 0.7, "
                        "color: \"#548cba\"}; }, onEachFeature: function (feature, layer) { "
                        "layer.bindTooltip(String(feature.properties.LINK_ID)); }}).addTo(map).%2(); ")
             .arg(NetworkData::PageCollection(in.LinkGeoJson), node ? QStringLiteral("bringToFront") : QStringLiteral("bringToBack"));
    if (!node) {
        if (!in.LcScript.isEmpty()) s << in.LcScript;
        s << QStringLiteral(" var nodeLayer = new L.geoJson(%1, {style: function (feature) { return {weight: 2, opacity: 0.5, "
                            "color: \"#ff0000\", fillOpacity: 1, fillColor: \"#f5c272\"}; }, pointToLayer: function (feature, "
                            "latlng) { return L.circleMarker(latlng, {radius: 3}); }}).addTo(map); ")
                 .arg(NetworkData::PageCollection(in.NodeGeoJson));
    }
    s << QStringLiteral(" deleteMarkerLayer = new L.LayerGroup().addTo(map); redMarker = L.AwesomeMarkers.icon({ icon: "
                        "\"square-o\", prefix: \"fa\", markerColor: \"red\" }); ");
    // Node numbers are turned into text before they are sent; TFDT numbers are sent as they are.
    const QString appendId = node ? QStringLiteral("e.layer.feature.properties.NODE_ID.toString()")
                                  : QStringLiteral("e.layer.feature.properties.TFDT_ID");
    // Every path added from here on is wired for select, drag and listing. One with a feature is a
    // loaded point (appendNode); one without is a drawn point, given empty number and name
    // properties (insertNode). Both report L.stamp as the key.
    s << QStringLiteral(" function onLayerAdd(e) { if (e.layer instanceof L.Path) { e.layer .on(\"click\", L.DomEvent.stop) "
                        ".on(\"dblclick\", function () { window.selectNode(L.stamp(e.layer)); }) .on(\"dragend\", function () "
                        "{ window.updateNode(this.getLatLng().lat.toString(), this.getLatLng().lng.toString(), "
                        "L.stamp(e.layer)); }); nodeList.push(e.layer); if (e.layer.feature) { window.appendNode(%1, "
                        "e.layer.feature.properties.%2, e.layer.feature.geometry.coordinates[1].toString(), "
                        "e.layer.feature.geometry.coordinates[0].toString(), L.stamp(e.layer)); } else { e.layer.feature = "
                        "{type: \"Feature\"}; e.layer.feature.properties = {%3: \"\", %2: \"\"}; e.layer.feature.geometry = "
                        "{\"type\":\"Point\", coordinates: [e.layer.getLatLng().lng, e.layer.getLatLng().lat] }; "
                        "window.insertNode(e.layer.getLatLng().lat.toString(), e.layer.getLatLng().lng.toString(), "
                        "L.stamp(e.layer)); } } } ")
             .arg(appendId, nm, id);
    // A right-click while adding removes the last listed marker and reports it deleted; a
    // right-click while deleting ends the delete mode.
    s << QStringLiteral(" function onContextMenu(e) { switch (mode) { case \"addNode\": var deleteNode = nodeList.pop(); "
                        "window.deleteNode(L.stamp(deleteNode)); map.removeLayer(deleteNode); mode = \"\"; break; case "
                        "\"deleteNode\": deleteMarkerLayer.clearLayers(); mode = \"\"; map.fire(\"deleteNode:end\"); break; } } ");
    s << QStringLiteral(" map.on(\"layeradd\", onLayerAdd) .on(\"contextmenu\", onContextMenu) .on(\"editable:drawing:end\", "
                        "function () { setTimeout(function() { mode = \"\";}, 100); }); ");
    s << QStringLiteral(" window.gridBeginUpdate();");
    if (node)
        s << QStringLiteral(" var nodeLayer = new L.geoJson(%1, {style: function (feature) { return {weight: 2, opacity: 0.5, "
                            "color: \"#ff0000\", fillOpacity: 1, fillColor: \"#f5c272\"}; }, pointToLayer: function (feature, "
                            "latlng) { var circleMarker = new L.CircleMarker(latlng, {radius: 4, draggable: true}); return "
                            "circleMarker; }, onEachFeature: function (feature, layer) { layer.bindTooltip("
                            "ovikNameTip(feature.properties.NODE_NAME, feature.properties.NODE_ID)); }}).addTo(map); ")
                 .arg(NetworkData::PageCollection(in.Points));
    else
        s << QStringLiteral(" var tfdtLayer = new L.geoJson(%1, {style: function (feature) { return {weight: 2, opacity: 1, "
                            "color: \"#4c4c4c\", fillOpacity: 0.5, fillColor: \"#ffffff\"}; }, pointToLayer: function (feature, "
                            "latlng) { return L.circle(latlng, {radius: 4, draggable: true}); }, onEachFeature: function "
                            "(feature, layer) { layer.bindTooltip(ovikNameTip(feature.properties.TFDT_NAME, feature.properties.TFDT_ID)); "
                            "}}).addTo(map); ")
                 .arg(NetworkData::PageCollection(in.Points));
    s << QStringLiteral(" window.gridEndUpdate();");
    // The help box is shown only while drawing or in delete mode.
    s << QStringLiteral(" var textBox = L.DomUtil.get(\"ovik-textbox\"); function visibleTextBox (e) { textBox.style.display = "
                        "\"block\"; } function invisibleTextBox (e) { textBox.style.display = \"none\"; } "
                        "map.on(\"editable:drawing:start\", visibleTextBox) .on(\"editable:drawing:end\", invisibleTextBox) "
                        ".on(\"deleteNode:start\", visibleTextBox) .on(\"deleteNode:end\", invisibleTextBox); ");
    // makeJSFile sends the drawn markers and the loaded layer together as one GeoJSON text to
    // saveToFile.
    s << QStringLiteral(" function makeJSFile() { var tmpLayer = new L.LayerGroup(); map.editTools.featuresLayer.eachLayer("
                        "function (layer) { tmpLayer.addLayer(layer); }); %1.eachLayer(function(layer) { "
                        "tmpLayer.addLayer(layer); }); window.saveToFile(JSON.stringify(tmpLayer.toGeoJSON())); } ")
             .arg(node ? QStringLiteral("nodeLayer") : QStringLiteral("tfdtLayer"));
    if (node) s << QStringLiteral(" map.on(\"deleteNode:confirm\", function (obj) { objToDelete = obj.sender; }); ");
    // loadEnd comes last, after every layer and handler is in place.
    s << QStringLiteral(" window.loadEnd();");
    return s;
}

namespace PointEditorData {

// Builds the script for the LC marks: each mark with two numeric coordinates becomes a labelled
// lcMarker, named LC plus its number, in one feature group; a mark with a non-numeric coordinate
// is left out.
QString LcMarkerScript(const QString &colour, const QList<TLcMark> &marks)
{
    QString s = QStringLiteral(" var LCoptions= {color: %1, fillColor: %1, interactive: false, clickable: false };")
                    .arg(JsStr(colour));
    s += QStringLiteral(" var LCLayer = new L.FeatureGroup(); map.addLayer(LCLayer);");
    for (const TLcMark &m : marks) {
        if (JsNumText(m.Lat, QString()).isEmpty() || JsNumText(m.Lng, QString()).isEmpty()) continue;
        s += QStringLiteral(" LCoptions.radius = %1; LCoptions.text = {text : %2, attr: {dx: 0, dy:0, class: "
                            "\"LC-Marker-Label\"}, style : {fill: \"black\"}}; LCoptions.numberOfSides = %3; var LC%4 = "
                            "new L.lcMarker(new L.LatLng(%5,%6), LCoptions); LCLayer.addLayer(LC%4);")
                 .arg(JsNum(m.Radius), JsStr(m.Name), JsNum(m.Sides), JsNum(m.LcNo), JsNumText(m.Lat), JsNumText(m.Lng));
    }
    return s;
}

// Reads every point of the kind, in number order, into a GeoJSON collection for the page. json
// stays the empty collection unless a row is read, including after a failed query, which returns
// false with the error text and, when asked, the statement error. A blank or null name is shown as
// "-".
bool PointCollection(QSqlDatabase db, TPointKind kind, QString *json, QString *error, QHash<QString, QString> *prints,
                     QSqlError *sqlError)
{
    const bool node = kind == TPointKind::Node;
    *json = NetworkData::EmptyCollection();
    if (prints)
        prints->clear();
    QSqlQuery q(db);
    if (!q.exec(node ? QStringLiteral(
                    " SELECT NODE_ID, COALESCE(NODE_NAME, '-') AS NODE_NAME, NODE_LAT, NODE_LNG, NODE_NAME "
                    "FROM SCS_M_NODE ORDER BY NODE_ID ")
                     : QStringLiteral(
                         " SELECT TFDT_ID, COALESCE(TFDT_NAME, '-') AS TFDT_NAME, TFDT_LAT, TFDT_LNG, TFDT_NAME "
                         "FROM SCS_M_TFDT ORDER BY TFDT_ID "))) {
        if (error) *error = q.lastError().text();
        if (sqlError)
            *sqlError = StatementError(q);
        return false;
    }
    TNetJson coll = NetworkData::NewCollection(true);
    coll.Set("features", TNetJson::Arr());
    bool any = false;
    while (q.next()) {
        any = true;
        // The print is built from the raw name column, not the one shown with "-".
        if (prints)
            prints->insert(q.value(0).toString(),
                           NetworkData::RowPrint({q.value(0), q.value(4), q.value(2), q.value(3)}));
        TNetJson props = TNetJson::Obj();
        props.Set(IdName(kind), TNetJson::Str(q.value(0).toString()));
        const QString name = q.value(1).toString();
        props.Set(NameName(kind), TNetJson::Str(name.trimmed().isEmpty() ? QStringLiteral("-") : name));
        // The coordinates are passed as longitude, then latitude.
        TNetJson geom = NetworkData::StoredPointGeometry(q.value(3), q.value(2));
        NetworkData::AppendFeature(coll, props, geom);
    }
    if (any) *json = QString::fromUtf8(coll.Write());
    return true;
}

namespace {
// A row the operator agreed to overwrite as another console left it (`accepted`, by
// the number as loaded; `asRead` that number by the number now) is compared, where
// it is written, with the stored row agreed to, when that is the row stored now.
void TakeAgreedPrints(QList<TNetRow> &rows, const QHash<QString, QString> &accepted,
                      const QHash<QString, QString> &asRead, const QHash<QString, QString> &stored)
{
    // k is the number the row was loaded with. An M or D row takes the agreed print as its Loaded
    // print only when that print still equals what is stored now, so the write compares against
    // the version the operator agreed to; otherwise Loaded stays as it was.
    for (TNetRow &row : rows) {
        const QString k = asRead.value(row.TmpID, row.TmpID);
        if ((row.State == QLatin1String("M") || row.State == QLatin1String("D")) && accepted.contains(k)
            && accepted.value(k) == stored.value(row.TmpID))
            row.Loaded = accepted.value(k);
    }
}
} // namespace

// Writes the edited rows of one kind in one transaction. Stale rows come back in Stale, Gone,
// Renumbered, Taken and Seen with nothing written, for the operator to agree to; a failure comes
// back in Msg, DbError and OutcomeUnknown. For nodes, the layer file is put in place only after a
// commit; when it cannot be, Ok stays true and Msg names the file.
TPointSaveResult SavePoints(QSqlDatabase db, TPointKind kind, const QList<TNetRow> &rows, const QString &collection,
                            const QString &appPath, const TPointCheck &check)
{
    TPointSaveResult res;
    const bool node = kind == TPointKind::Node;
    std::unique_ptr<QSaveFile> file;
    QString fileError; // the layer file that cannot be written; the rows are saved all the same
    // The node layer file, put in place after the commit.
    const auto writeFile = [&](const QString &text) {
        // QSaveFile writes aside and replaces the file only on commit, so the old layer file stays
        // in place until the rows are stored.
        file = std::make_unique<QSaveFile>(QDir(appPath).filePath(QStringLiteral("layers/nodeGeoJson.js")));
        const QByteArray bytes = NetworkData::LayerFileBytes("nodeGeoJson", text);
        if (!file->open(QIODevice::WriteOnly) || file->write(bytes) != bytes.size()) {
            fileError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file->fileName()), file->errorString());
            file->cancelWriting();
            file.reset();
        }
    };
    // A layer sent by the page is parsed before anything is written: text that is not JSON ends
    // the save with the parser's message and no transaction.
    if (node && !check.FromTable) {
        TNetJson parsed;
        QString error;
        if (!TNetJson::Parse(collection.toUtf8(), &parsed, &error)) {
            res.Msg = error;
            return res;
        }
        writeFile(collection);
    }
    const QString t = node ? QStringLiteral("NODE") : QStringLiteral("TFDT");
    const TTransactionResult r = RunInTransaction(db, [&] {
        // The lock every writer of the network takes first: a save of the network
        // editor and this one run one after the other.
        NetworkData::LockNetwork(db);
        // The rows this save overwrites or deletes, locked, as they are stored now:
        // one another console changed or deleted since it was loaded is not written
        // over unless the operator agreed to it as it now stands; one deleted here and
        // there too is not asked about.
        QStringList keys;
        // Only M and D rows overwrite or delete a stored row; they are found by TmpID, the number
        // as loaded.
        for (const TNetRow &row : rows)
            if (row.State == QLatin1String("M") || row.State == QLatin1String("D"))
                keys << row.TmpID;
        QHash<QString, QString> stored;
        const auto lockStored = [&](const QStringList &numbers) {
            NetworkData::ForKeyRows(
                db,
                QStringLiteral(" SELECT %1_ID, %1_NAME, %1_LAT, %1_LNG FROM SCS_M_%1 WHERE %1_ID %2 FOR UPDATE ")
                    .arg(t, QStringLiteral("%1")),
                numbers, [&](QSqlQuery &q) {
                    stored.insert(q.value(0).toString(),
                                  NetworkData::RowPrint({q.value(0), q.value(1), q.value(2), q.value(3)}));
                });
        };
        lockStored(keys);
        // A row deleted here whose row as read another console deleted is deleted
        // already: the new row under its number is the other console's and stays.
        QList<TNetRow> rowsNow = rows;
        // Loaded prints are taken by TmpID before following a renumbering moves it.
        for (TNetRow &row : rowsNow)
            row.Loaded = check.Loaded.value(row.TmpID);
        const QSet<QString> takenSince = NetworkData::TakenSince(db, qPrintable(t), rowsNow, stored);
        // Such a row becomes N and is neither written nor checked below.
        for (TNetRow &row : rowsNow)
            if (row.State == QLatin1String("D") && takenSince.contains(row.TmpID))
                row.State = QStringLiteral("N");
        // A row another console renumbered since it was loaded is acted on where it
        // stands now, never stored again under the number it was loaded with.
        const QHash<QString, QString> renumbered = NetworkData::RenumberedSince(
            db, qPrintable(t), rowsNow, [&](const QString &k) { return stored.contains(k); });
        QHash<QString, QString> asRead; // number now -> number as loaded
        if (!renumbered.isEmpty()) {
            // The rows now under the new numbers are locked and printed too. asRead maps each
            // back, so the operator is asked by the number they loaded: a row loaded as 12 and now
            // 15 gives asRead[15] = 12.
            lockStored(renumbered.values());
            NetworkData::FollowRenumbered(rowsNow, renumbered);
            for (auto it = renumbered.cbegin(); it != renumbered.cend(); ++it)
                asRead.insert(*it, it.key());
        }
        const QString gone = NetworkData::GonePrint();
        for (const TNetRow &row : rowsNow) {
            if (row.State != QLatin1String("M") && row.State != QLatin1String("D"))
                continue;
            const QString now = stored.value(row.TmpID, gone);
            const QString k = asRead.value(row.TmpID, row.TmpID);
            // Deleting a row that is already gone needs no question.
            if (row.State == QLatin1String("D") && now == gone)
                continue;
            // (a row not read from the table is not asked about)
            if (!check.Loaded.contains(k) || now == check.Loaded.value(k)
                || check.Accepted.value(k, gone + gone) == now)
                continue;
            // Each stale row is named by its loaded number and sorted as gone, renumbered (loaded
            // number to number now), or its number taken by another row. Seen keeps the print as
            // it is now, for a later agreement.
            res.Stale << k;
            if (now == gone)
                res.Gone << k;
            else if (k != row.TmpID)
                res.Renumbered.insert(k, row.TmpID);
            else if (takenSince.contains(k))
                res.Taken << k;
            res.Seen.insert(k, now);
        }
        // The throw leaves res.Stale filled; the code after the transaction checks it before the
        // transaction's result.
        if (!res.Stale.isEmpty())
            throw EGridSaveError(QStringLiteral("stale"));
        // A new point whose number another console stored since (not one this save
        // deletes or renumbers) is named: it never fails as a bare key error.
        QStringList added;
        QSet<QString> freed;
        // Numbers this save frees, by deleting a row or moving it to a new number, may be reused
        // by its new points: deleting 12 and adding 12 is not a clash.
        for (const TNetRow &row : rowsNow) {
            if (row.State == QLatin1String("I"))
                added << row.ID;
            else if (row.State == QLatin1String("D") || (row.State == QLatin1String("M") && row.TmpID != row.ID))
                freed << row.TmpID;
        }
        QStringList taken;
        NetworkData::ForKeyRows(
            db, QStringLiteral(" SELECT %1_ID FROM SCS_M_%1 WHERE %1_ID %2 FOR UPDATE ").arg(t, QStringLiteral("%1")),
            added, [&](QSqlQuery &q) {
                if (!freed.contains(q.value(0).toString()))
                    taken << q.value(0).toString();
            });
        if (!taken.isEmpty())
            throw EGridSaveError(node ? OvikTakenText(taken, {}, {}) : OvikTakenText({}, {}, taken));
        // Agreed prints are applied only now, after the stale check has used the loaded ones.
        TakeAgreedPrints(rowsNow, check.Accepted, asRead, stored);
        NetworkData::WritePointRows(db, check.DBType, node ? "NODE" : "TFDT", rowsNow, stored);
        // the stored node layer follows the table in the same transaction
        if (node)
            NetworkData::StoreNodeLayerEdits(db, check.DBType, rowsNow, check.NodeLayer, check.NotCp949Msg,
                                             &res.NodeLayer);
        // A layer built from the table is read back inside the transaction, after the writes, so
        // the file matches the rows being committed.
        if (node && check.FromTable) {
            QString text, error;
            if (!PointCollection(db, kind, &text, &error, nullptr))
                throw EGridSaveError(error);
            writeFile(text);
        }
    });
    // This is checked first, whatever the transaction reports, since the stale throw is what ended
    // the work.
    if (!res.Stale.isEmpty()) {
        // nothing written: the operator is asked first
        if (file)
            file->cancelWriting();
        return res;
    }
    // The layer file is dropped, and the transaction's error, its database error and whether the
    // commit's outcome is known go back to the caller.
    if (!r.Ok) {
        if (file) file->cancelWriting();
        res.Msg = r.Error;
        res.DbError = r.DbError;
        res.OutcomeUnknown = r.OutcomeUnknown;
        return res;
    }
    res.Ok = true;
    // The rows are saved; the file stays as it was when it cannot be made, when
    // its buffered bytes cannot be written (a commit would put a cut file in
    // place) or when it cannot be put in place.
    if (!fileError.isEmpty())
        res.Msg = fileError;
    else if (file && (!file->flush() || !file->commit()))
        res.Msg = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file->fileName()), file->errorString());
    return res;
}

} // namespace PointEditorData
