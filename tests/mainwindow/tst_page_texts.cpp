// Hostile names on the main map page: every tooltip, popup, label and name the
// page shows (intersections and emergency services also as stored in their tables
// and loaded as the console loads them) is given a name made to break out (markup
// with an event handler, a closing script tag, quotes, line and paragraph
// separators), and the page must show it as text: the element's text equals the
// name and no element or script was made of it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QWebEnginePage>

#include "TestDb.h"
#include "centrelink/RC2MMIUnit.h"
#include "core/db/AppEmergencyDb.h"
#include "core/services/Quorval.h"
#include "mapview/MapBridgeUnit.h"
#include "foundation/JsEscape.h"
#include "mainwindow/BookmarkUnit.h"
#include "mapview/MainMapPageUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "mainwindow/PanelTextUnit.h"
#include "mainwindow/VehiclePollerUnit.h"
#include "mainwindow/untEmergencyPanel.h"

namespace {

// Each runs script when it becomes markup: the page counts in window.ovikPwned.
const QStringList &HostileNames()
{
    // Six names, each breaking out a different way: an image whose error handler runs, a closing
    // script tag followed by a new script, an svg load handler with bold text, quotes, a template
    // literal and ampersands, line and paragraph separators beside backslash escapes, and a frame
    // with a javascript URL. Most of them count a run in window.ovikPwned, which the last slot
    // checks.
    static const QStringList names = {
        QStringLiteral("<img src=x onerror=\"window.ovikPwned=(window.ovikPwned||0)+1\">"),
        QStringLiteral("</script><script>window.ovikPwned=(window.ovikPwned||0)+1</script>"),
        QStringLiteral("<svg onload=window.ovikPwned=1><b>굵게</b>"),
        QStringLiteral("\"'; window.ovikPwned=1; '\" & &amp; `${1}`"),
        QStringLiteral("줄\u2028바꿈\u2029문단 \\ \\u003c"),
        QStringLiteral("<iframe src=\"javascript:window.parent.ovikPwned=1\"></iframe>"),
    };
    // The same list is returned on every call, and its order is relied on. Slots pair the name at
    // index k with the k-th stored row, service id or detector layer.
    return names;
}

} // namespace

// The slots share one page and one controller, both built in initTestCase. QtTest runs private
// slots in the order they are declared, so nothingRanAndNoMarkupWasMade runs last and sees
// whatever every earlier slot left behind.
class TstPageTexts : public QObject
{
    Q_OBJECT
private slots:
    // Builds the data, loads the page with a mutation watcher that is in place before the page's
    // own setup script runs, and then stubs out the page's server calls.
    void initTestCase();
    void cleanupTestCase();
    void intersectionLabels();
    void emergencyServices();
    void vehicles();
    void networkPopupsAndDetectors();
    void layerControlNames();
    void bookmarkFlagAndMovementLabels();
    void leafletStringContentIsText();
    // Passes only if no hostile name ran script, added a watched element or raised an uncaught
    // error at any point in the earlier slots.
    void nothingRanAndNoMarkupWasMade();

private:
    // Evaluates the script on the page and returns its value as a QVariant. Callers convert that
    // value to a string, number, bool or list.
    QVariant Js(const QString &script) { return FCtl->EvaluateJavaScriptForTest(script, 20000); }
    QString Run(const QString &script)
    {
        // The script goes in as a JavaScript string literal and runs through indirect eval. That
        // makes it global code, so its var declarations, such as those in scripts drawing markers,
        // become page globals. The result is "ok", or the thrown error as text, so a failing
        // QCOMPARE shows the page's error message.
        return Js(QStringLiteral("(function () { try { (0, eval)(") + JsStr(script)
                  + QStringLiteral("); return 'ok'; } catch (e) { return String(e); } })()"))
            .toString();
    }
    // The text of what `expr` (an element of the page) shows.
    QString TextOf(const QString &expr)
    {
        // `expr` is spliced in as code, not as a string. When it yields null or undefined the
        // result is "(no element)", which never equals a name.
        return Js(QStringLiteral("(function () { var e = ") + expr
                  + QStringLiteral("; return e ? e.textContent : '(no element)'; })()"))
            .toString();
    }
    // Elements below `expr` other than the span and text of a plain text, and the
    // markup tags that a hostile name holds.
    int MarkupIn(const QString &expr)
    {
        // A missing element gives -1, so the usual comparison with 0 fails instead of passing on
        // nothing. Only the tags the hostile names contain are counted, so markup the page makes
        // itself, such as strong and br, does not count.
        return Js(QStringLiteral("(function () { var e = ") + expr
                  + QStringLiteral("; if (!e) { return -1; }"
                                   " return e.querySelectorAll('img, script, svg, b, iframe').length; })()"))
            .toInt();
    }
    // Polls until the controller stops loading. Returns false if it is still loading after about a
    // minute.
    bool WaitReady();

    // FWindow is the only thing cleanupTestCase deletes.
    QWidget *FWindow = nullptr;
    TMapViewController *FCtl = nullptr;
    // Read by the page-load callback when it builds the setup script, and later for the expected
    // Text* captions of popups.
    TMainMapPageConfig FConfig;
    TMapLegend FLegend = TMapLegend::Defaults();
    // Six hostile-named intersections plus one virtual copy. The load callback draws them, and
    // intersectionLabels draws them again at its end.
    QList<TLcMarkerSpec> FMarkers;
    // Console messages at error level, as "message (source:line)". The last slot fails if any of
    // them contains "Uncaught".
    QStringList FErrors;
};

bool TstPageTexts::WaitReady()
{
    QElapsedTimer t;
    t.start();
    // Sleeps 20 ms between checks, up to 60000 ms in all.
    while (FCtl->IsLoading() && t.elapsed() < 60000)
        QTest::qWait(20);
    return !FCtl->IsLoading();
}

void TstPageTexts::initTestCase()
{
    // The demo centre's tables (intersections with their places) for the names stored there.
    QVERIFY(TestDb::create(QStringLiteral("page_texts"), true));
    // One intersection per hostile name (and a virtual one), a node and a link
    // whose properties carry hostile names.
    int lc = 1;
    // lc runs from 1 to 6. The latitude moves 0.001 per intersection and is formatted to four
    // decimals: lc 1 gives "37.5110", lc 6 gives "37.5160".
    for (const QString &name : HostileNames()) {
        TLcMarkerSpec m;
        m.LcNo = lc;
        m.Lat = QString::number(37.51 + lc * 0.001, 'f', 4);
        m.Lng = QStringLiteral("127.0350");
        m.Name = name;
        FMarkers << m;
        ++lc;
    }
    // The virtual copy keeps the first name but takes LcNo 99, so the label built for the virtual
    // class is checked with the same hostile text.
    TLcMarkerSpec virt = FMarkers.first();
    virt.LcNo = 99;
    virt.Class = lmcVirtual;
    FMarkers << virt;

    QJsonArray nodes, links;
    // Node i is at latitude 37.512 + i*0.0005, from 37.5120 up to 37.5145, and its link runs east
    // from 127.037 to 127.038 at that latitude. The name serves as both id and name, and later
    // slots look the objects up in nodeObj and linkObj with the name as the key.
    for (int i = 0; i < HostileNames().size(); ++i) {
        const double lat = 37.512 + i * 0.0005;
        nodes.append(QJsonObject{
            {"type", "Feature"},
            {"properties", QJsonObject{{"NODE_ID", HostileNames().at(i)}, {"NODE_NAME", HostileNames().at(i)}}},
            {"geometry", QJsonObject{{"type", "Point"}, {"coordinates", QJsonArray{127.036, lat}}}}});
        links.append(QJsonObject{
            {"type", "Feature"},
            {"properties", QJsonObject{{"LINK_ID", HostileNames().at(i)}}},
            {"geometry", QJsonObject{{"type", "LineString"},
                                     {"coordinates", QJsonArray{QJsonArray{127.037, lat}, QJsonArray{127.038, lat}}}}}});
    }
    FConfig.NodeGeoJson = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"type", "FeatureCollection"}, {"features", nodes}}).toJson(QJsonDocument::Compact));
    FConfig.LinkGeoJson = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"type", "FeatureCollection"}, {"features", links}}).toJson(QJsonDocument::Compact));
    FConfig.Lat = QStringLiteral("37.5140");
    FConfig.Lng = QStringLiteral("127.0350");
    FConfig.Zoom = QStringLiteral("16");
    FConfig.TileUrl = QStringLiteral("../tiles/{z}/{x}/{y}.png");
    FConfig.Bounds.FSouth = QStringLiteral("37.40");
    FConfig.Bounds.FWest = QStringLiteral("126.90");
    FConfig.Bounds.FNorth = QStringLiteral("37.65");
    FConfig.Bounds.FEast = QStringLiteral("127.20");
    FConfig.AppServer = true; // its answers are given by the test (below)
    FConfig.AppPort = 9;
    // The expected popup captions come from FConfig's Text* fields, so FConfig is complete only
    // after this call.
    FConfig.LoadTexts();

    FWindow = new QWidget;
    FWindow->resize(1000, 700);
    auto *panel = new QWidget(FWindow);
    panel->setGeometry(0, 0, 1000, 700);
    const QUrl url = QUrl::fromLocalFile(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("html/main.html")));
    QVERIFY(QFileInfo::exists(url.toLocalFile()));
    // The watcher goes in before the page's setup script runs, so any element that setup adds is
    // recorded too.
    FCtl = new TMapViewController(FWindow, panel, url, [this] {
        // The page watches itself: every element added anywhere that is a script or
        // a frame, or that carries an event-handler attribute (the page's own code
        // never sets one), is recorded.
        FCtl->ExecuteJavaScript(QStringLiteral(
            " window.ovikAdded = [];"
            " new MutationObserver(function (ms) { ms.forEach(function (m) {"
            "   m.addedNodes.forEach(function (n) { if (n.nodeType === 1) {"
            "     var all = [n].concat(Array.prototype.slice.call(n.querySelectorAll('*')));"
            "     all.forEach(function (e) { var t = e.tagName.toLowerCase();"
            "       var handler = Array.prototype.some.call(e.attributes, function (a) { return /^on/i.test(a.name); });"
            "       if (handler || ['script', 'iframe'].indexOf(t) >= 0)"
            "         { window.ovikAdded.push(t + ':' + (e.outerHTML || '').slice(0, 80)); } }); } }); }); })"
            " .observe(document.documentElement, { childList: true, subtree: true });"));
        // The page is set up from the test's config, legend and markers, with an empty list and a
        // null pointer for the last two arguments.
        const TInitMapPageScript s = MainMapPage::InitMapPage(FConfig, FLegend, FMarkers, {}, nullptr);
        // PreScript runs only when there is one, and always before the main script.
        if (!s.PreScript.isEmpty())
            FCtl->ExecuteJavaScript(s.PreScript);
        FCtl->ExecuteJavaScript(s.Script);
    });
    FCtl->SetWebSecurity(false);
    // Only error-level messages are kept. Warnings and logs from the page are dropped.
    connect(FCtl, &TMapViewController::consoleMessage, this,
            [this](int level, const QString &message, int line, const QString &source) {
                if (level == QWebEnginePage::ErrorMessageLevel)
                    FErrors << QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
            });
    FWindow->show();
    FCtl->Load(FCtl->MapURLForTest());
    // Fails the whole test if the page is still loading after the wait.
    QVERIFY(WaitReady());
    // Both page functions must exist before any text is checked.
    QVERIFY(Js(QStringLiteral("typeof ovikRich === 'function' && typeof ovikTextNode === 'function'")).toBool());
    // The local application server answers from here on with what the test gives.
    QCOMPARE(Run(QStringLiteral(
                 " window.ovikAnswers = {};"
                 " $.ajax = function (o) { var key = Object.keys(window.ovikAnswers).filter(function (k) {"
                 "   return String(o.url).indexOf(k) >= 0; })[0];"
                 "   if (key && o.success) { o.success(window.ovikAnswers[key]); }"
                 "   return { readyState: 4, abort: function () {} }; };")),
             QStringLiteral("ok"));
}

void TstPageTexts::cleanupTestCase()
{
    delete FWindow;
    FWindow = nullptr;
}

void TstPageTexts::intersectionLabels()
{
    // Each marker in lcObj is added to LCLayer, so its label is present in the document to be
    // read.
    QCOMPARE(Run(QStringLiteral("for (var k in lcObj) { LCLayer.addLayer(lcObj[k]); }")), QStringLiteral("ok"));
    for (const TLcMarkerSpec &m : std::as_const(FMarkers)) {
        const QString var = QStringLiteral("LC%1").arg(m.LcNo);
        // The expected label comes from the same C++ function the page code uses. It must contain
        // the name unchanged, with no escaping.
        const QString label = LcMarkerLabel(m.LcNo, m.Name, m.Class == lmcVirtual);
        QVERIFY(label.contains(m.Name));
        QCOMPARE(TextOf(var + QStringLiteral("._label")), label);
        QCOMPARE(MarkupIn(var + QStringLiteral("._label")), 0);
    }

    // Intersections of the table with the names stored: the live records loaded from
    // it and the markers drawn of them as the main window draws them.
    const QSqlDatabase db = TestDb::open(QStringLiteral("page_texts"), QStringLiteral("intersections"));
    // The rest of this slot reads and changes the demo centre's intersections table.
    QVERIFY(db.isOpen());
    QList<int> stored;
    {
        QSqlQuery q(db);
        // Only intersections whose node has coordinates can be drawn. The LIMIT takes one per
        // hostile name, in LC number order.
        QVERIFY(q.exec(QStringLiteral("SELECT I.INT_LCNO FROM SCS_M_INTLC I JOIN SCS_M_NODE N ON N.NODE_ID = I.NODE_ID "
                                      "WHERE N.NODE_LAT IS NOT NULL AND N.NODE_LNG IS NOT NULL ORDER BY I.INT_LCNO LIMIT %1").arg(HostileNames().size())));
        while (q.next())
            stored << q.value(0).toInt();
    }
    // The demo data must hold at least six such intersections, or the pairing of rows with names
    // fails here.
    QCOMPARE(stored.size(), int(HostileNames().size()));
    for (int k = 0; k < stored.size(); ++k) {
        QSqlQuery q(db);
        // Bound values store each name unchanged. Row k gets name k.
        QVERIFY(q.prepare(QStringLiteral("UPDATE SCS_M_INTLC SET INT_NAME = ? WHERE INT_LCNO = ?")));
        q.addBindValue(HostileNames().at(k));
        q.addBindValue(stored[k]);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    TLC_INFO_SET set;
    // Names are reloaded from the table the way the console loads them, so the strings reaching
    // the page have gone through storage and loading.
    QVERIFY(set.LoadFromDb(db));
    QList<int> all;
    QSet<int> withDetectors;
    QVERIFY(LoadLcMarkerSources(db, &all, &withDetectors));
    const QList<TLcMarkerSpec> markers = CollectLcMarkers(all, withDetectors, set);
    QString script;
    MainMapPage::DrawLCMarkers(script, FLegend, markers);
    QCOMPARE(Run(script), QStringLiteral("ok"));
    QCOMPARE(Run(QStringLiteral("for (var k in lcObj) { LCLayer.addLayer(lcObj[k]); }")), QStringLiteral("ok"));
    int shown = 0;
    for (const TLcMarkerSpec &m : markers) {
        // Markers that are not among the renamed rows are skipped. For the others, k is the index
        // of the name that row was given.
        const int k = stored.indexOf(m.LcNo);
        if (k < 0)
            continue;
        ++shown;
        const QString var = QStringLiteral("LC%1").arg(m.LcNo);
        const QString label = TextOf(var + QStringLiteral("._label"));
        QVERIFY2(label.contains(HostileNames().at(k)), qPrintable(label));
        QCOMPARE(label, LcMarkerLabel(m.LcNo, HostileNames().at(k), m.Class == lmcVirtual));
        QCOMPARE(MarkupIn(var + QStringLiteral("._label")), 0);
    }
    // Every renamed row must have been drawn and checked.
    QCOMPARE(shown, int(stored.size()));
    // The page's own markers again, for what follows.
    QString again;
    // Redrawn so that LC1 to LC6 and LC99 refer to the test's own markers again.
    MainMapPage::DrawLCMarkers(again, FLegend, FMarkers);
    QCOMPARE(Run(again), QStringLiteral("ok"));
    QCOMPARE(Run(QStringLiteral("for (var k in lcObj) { LCLayer.addLayer(lcObj[k]); }")), QStringLiteral("ok"));
}

void TstPageTexts::emergencyServices()
{
    // Each service id is "S" with a running number plus the first three characters of its name,
    // for example "S1<im" for the first name. The hostile characters therefore also pass through
    // the marker variable name.
    int i = 0;
    for (const QString &name : HostileNames()) {
        // A service of another operator, shown on every console: its name in the tooltip.
        TAppService svc;
        // i is incremented before use, so the ids start at S1.
        svc.ServiceId = QStringLiteral("S%1").arg(++i) + name.left(3);
        svc.ServiceName = name;
        svc.Lat = QStringLiteral("37.515");
        svc.Lng = QStringLiteral("127.035");
        QCOMPARE(Run(AppEmergencyScript::Marker(svc)), QStringLiteral("ok"));
        const QString var = AppEmergencyScript::MarkerVar(svc.ServiceId);
        QCOMPARE(Run(var + QStringLiteral(".openTooltip();")), QStringLiteral("ok"));
        QCOMPARE(TextOf(var + QStringLiteral(".getTooltip().getElement()")), name);
        QCOMPARE(MarkupIn(var + QStringLiteral(".getTooltip().getElement()")), 0);
        // Renamed.
        const QString renamed = name + QStringLiteral(" 2");
        // The tooltip is replaced in place, and the new text must show the same way as the first.
        QCOMPARE(Run(AppEmergencyScript::Tooltip(svc.ServiceId, renamed)), QStringLiteral("ok"));
        QCOMPARE(Run(var + QStringLiteral(".openTooltip();")), QStringLiteral("ok"));
        QCOMPARE(TextOf(var + QStringLiteral(".getTooltip().getElement()")), renamed);
        QCOMPARE(MarkupIn(var + QStringLiteral(".getTooltip().getElement()")), 0);
    }
    // The popup of a new service's marker.
    const QString id = QStringLiteral("S261211070100");
    // A do-nothing window.dragEnd is installed before the new-service marker is made.
    QCOMPARE(Run(QStringLiteral("window.dragEnd = function () {};")), QStringLiteral("ok"));
    QCOMPARE(Run(AppEmergencyScript::NewMarker(id, HostileNames().first())), QStringLiteral("ok"));
    const QString var = AppEmergencyScript::MarkerVar(id);
    QCOMPARE(TextOf(var + QStringLiteral(".getPopup().getElement().querySelector('.leaflet-popup-content')")),
             HostileNames().first());
    QCOMPARE(MarkupIn(var + QStringLiteral(".getPopup().getElement()")), 0);
    // All service markers are cleared before the table part, so the tooltips checked below belong
    // only to the panel's markers.
    QCOMPARE(Run(AppEmergencyScript::ClearAll()), QStringLiteral("ok"));

    // Services of the table, stored by the console's statement: the panel opened on
    // the page loads them and puts their markers on the map, each name in its tooltip.
    const QSqlDatabase db = TestDb::open(QStringLiteral("page_texts"));
    // The demo centre's services, events and routes are emptied, so the panel loads exactly the
    // six services inserted here.
    QVERIFY(db.isOpen());
    // Only these services (the demo centre's are let go).
    for (const char *table : {"SCS_M_APP_EMERGENCY", "SCS_L_APP_EVENT", "SCS_L_APP_ROUTE"})
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // ids.size()+1 is read before the append, giving S1 to S6 in the order of the names.
    QStringList ids;
    for (const QString &name : HostileNames()) {
        ids << QStringLiteral("S%1").arg(ids.size() + 1);
        QString error;
        QVERIFY2(TAppEmergencyDb(db, dtMariaDB).InsertService(ids.last(), name, "37.516", "127.036", &error),
                 qPrintable(error));
    }
    TMapViewBridge page(FCtl);
    TAppEmergencyPanel panel;
    // The panel gets this database through a callback and uses the MariaDB statement dialect.
    panel.SetDatabaseForTest([db] { return db; }, dtMariaDB);
    panel.SetPage(&page);
    // Opening the panel loads the services and draws their markers on the page.
    panel.actAppEmergencyOpenExecute();
    QVERIFY(panel.IsPanelOpen());
    // Tooltip k must show name k, just as it was stored.
    for (int k = 0; k < ids.size(); ++k) {
        const QString tip = AppEmergencyScript::MarkerVar(ids[k]) + QStringLiteral(".getTooltip().getElement()");
        QCOMPARE(Run(AppEmergencyScript::MarkerVar(ids[k]) + QStringLiteral(".openTooltip();")), QStringLiteral("ok"));
        QCOMPARE(TextOf(tip), HostileNames().at(k));
        QCOMPARE(MarkupIn(tip), 0);
    }
    panel.ClosePanel();
    QCOMPARE(Run(AppEmergencyScript::ClearAll()), QStringLiteral("ok"));
}

void TstPageTexts::vehicles()
{
    // Vehicle identifiers from the pollers: names beside the cars, bus popups.
    QStringList ids;
    QString answer = QStringLiteral("[");
    int i = 0;
    for (const QString &name : HostileNames()) {
        QString id = name;
        // The answer is a bracketed list of "id;lat;lng" entries separated by commas, so these
        // four characters are taken out of each id. This changes the fourth name, so its expected
        // text is the stripped id and not the raw name.
        id.remove(QLatin1Char(',')).remove(QLatin1Char(';')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        ids << id;
        if (i)
            answer += QLatin1Char(',');
        // The comma goes in before every entry except the first. Entry i gets latitude "37.51"
        // followed by i, so the first is "37.511" and the sixth "37.516".
        answer += id + QStringLiteral(";37.51%1;127.031").arg(++i);
    }
    answer += QLatin1Char(']');
    for (const QString &script : WasScripts(answer))
        QCOMPARE(Run(script), QStringLiteral("ok"));
    // One car per entry, which also shows no entry was split or merged while being read.
    QCOMPARE(Js(QStringLiteral("carLayer.getLayers().length")).toInt(), ids.size());
    for (const QString &id : std::as_const(ids)) {
        const QString var = PanelJsVar(QStringLiteral("car_"), id);
        QCOMPARE(TextOf(var + QStringLiteral(".getTooltip().getElement()")), id);
        QCOMPARE(MarkupIn(var + QStringLiteral(".getTooltip().getElement()")), 0);
    }
    // The scripts for an empty answer are run after the checks, joined into one Run.
    QCOMPARE(Run(WasScripts(QStringLiteral("[]")).join(QLatin1Char(' '))), QStringLiteral("ok"));

    for (const QString &name : HostileNames()) {
        TBusRecord bus;
        bus.ObeId = name;
        // Coordinates are stored times 10^7: 375140000 is 37.5140 and 1270350000 is 127.0350.
        bus.LatE7 = 375140000;
        bus.LngE7 = 1270350000;
        QCOMPARE(Run(BusMarkerScript(bus)), QStringLiteral("ok"));
        const QString var = PanelJsVar(QStringLiteral("bus_"), bus.ObeId);
        QCOMPARE(Run(var + QStringLiteral(".openPopup();")), QStringLiteral("ok"));
        // The popup text is the fixed "OBE ID : " caption followed by the id exactly as given.
        QCOMPARE(TextOf(var + QStringLiteral(".getPopup().getElement().querySelector('.leaflet-popup-content')")),
                 QStringLiteral("OBE ID : ") + name);
        QCOMPARE(MarkupIn(var + QStringLiteral(".getPopup().getElement()")), 0);
        // Each bus is removed before the next name is tried.
        QCOMPARE(Run(BusRemoveScript(bus.ObeId)), QStringLiteral("ok"));
    }
}

void TstPageTexts::networkPopupsAndDetectors()
{
    // Node and link popups (Ctrl+click copies the identifier and shows it).
    QCOMPARE(Run(QStringLiteral("window.ovikClick = function (layer) { layer.fire('click', { originalEvent:"
                                " { ctrlKey: true }, latlng: layer.getLatLng ? layer.getLatLng() : layer.getCenter() }); };")),
             QStringLiteral("ok"));
    for (const QString &name : HostileNames()) {
        // The name goes in as a string literal, so it is only ever a key here.
        const QString node = QStringLiteral("nodeObj[") + JsStr(name) + QLatin1Char(']');
        QCOMPARE(Run(QStringLiteral("nodeLayer.addLayer(") + node + QStringLiteral("); ovikClick(") + node
                     + QStringLiteral(");")),
                 QStringLiteral("ok"));
        const QString content = node + QStringLiteral(".getPopup().getElement().querySelector('.leaflet-popup-content')");
        // A node's id and name are both the hostile name, so the name appears twice, separated by
        // " : ".
        QCOMPARE(TextOf(content), FConfig.TextNodeInfo + FConfig.TextCopied + QStringLiteral("(") + name
                                      + QStringLiteral(" : ") + name + QStringLiteral(")"));
        QCOMPARE(MarkupIn(content), 0);
        // The caption is bold, the line break a line break: markup of the page's own.
        QCOMPARE(Js(content + QStringLiteral(".querySelectorAll('strong').length")).toInt(), 1);
        QCOMPARE(Js(content + QStringLiteral(".querySelectorAll('br').length")).toInt(), 1);

        const QString link = QStringLiteral("linkObj[") + JsStr(name) + QLatin1Char(']');
        QCOMPARE(Run(QStringLiteral("linkLayer.addLayer(") + link + QStringLiteral("); ovikClick(") + link
                     + QStringLiteral(");")),
                 QStringLiteral("ok"));
        const QString linkContent = link + QStringLiteral(".getPopup().getElement().querySelector('.leaflet-popup-content')");
        // A link popup holds only the id, in parentheses.
        QCOMPARE(TextOf(linkContent), FConfig.TextLinkInfo + FConfig.TextCopied + QStringLiteral("(") + name
                                          + QStringLiteral(")"));
        QCOMPARE(MarkupIn(linkContent), 0);
    }

    // Detectors from the local application server: names in tooltips and popups.
    QJsonArray features;
    // Every detector uses the hostile name as both id and name, all at one point.
    for (const QString &name : HostileNames())
        features.append(QJsonObject{
            {"type", "Feature"},
            {"properties", QJsonObject{{"TFDT_ID", name}, {"TFDT_NAME", name}, {"BORDER", "#000"}, {"DS", "#0f0"}}},
            {"geometry", QJsonObject{{"type", "Point"}, {"coordinates", QJsonArray{127.035, 37.514}}}}});
    const QString collection = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"type", "FeatureCollection"}, {"features", features}}).toJson(QJsonDocument::Compact));
    // Answered once: the page asks again every minute and whenever the map moves (as a
    // popup pans it), and a layer made again between two steps below has nothing open.
    QCOMPARE(Run(QStringLiteral("window.ovikAnswers['Tfdt/'] = { result: [") + JsStr(collection)
                 + QStringLiteral("] }; getAxSpecialLayer(); delete window.ovikAnswers['Tfdt/'];")),
             QStringLiteral("ok"));
    // The detectors sit in the first layer of tfdtLayer, one per name.
    QCOMPARE(Js(QStringLiteral("tfdtLayer.getLayers()[0].getLayers().length")).toInt(), HostileNames().size());
    for (int i = 0; i < HostileNames().size(); ++i) {
        const QString name = HostileNames().at(i);
        const QString layer = QStringLiteral("tfdtLayer.getLayers()[0].getLayers()[%1]").arg(i);
        QCOMPARE(Run(layer + QStringLiteral(".openTooltip();")), QStringLiteral("ok"));
        const QString tip = layer + QStringLiteral(".getTooltip().getElement()");
        // The br between name and id has no text, so the text reads name(name) while one br
        // element stays.
        QCOMPARE(TextOf(tip), name + QStringLiteral("(") + name + QStringLiteral(")"));
        QCOMPARE(MarkupIn(tip), 0);
        QCOMPARE(Js(tip + QStringLiteral(".querySelectorAll('br').length")).toInt(), 1);
        // With ctrlKey set, the click opens the popup checked next.
        QCOMPARE(Run(QStringLiteral("ovikClick(") + layer + QStringLiteral(");")), QStringLiteral("ok"));
        const QString content = layer + QStringLiteral(".getPopup().getElement().querySelector('.leaflet-popup-content')");
        QCOMPARE(TextOf(content), FConfig.TextTfdtInfo + FConfig.TextCopied + QStringLiteral("(") + name
                                      + QStringLiteral(")"));
        QCOMPARE(MarkupIn(content), 0);
    }
}

void TstPageTexts::layerControlNames()
{
    // Each overlay is an empty feature group whose name is the hostile string.
    for (const QString &name : HostileNames())
        QCOMPARE(Run(QStringLiteral("layerControl.addOverlay(L.featureGroup(), ") + JsStr(name) + QStringLiteral(");")),
                 QStringLiteral("ok"));
    const QStringList shown =
        Js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('.leaflet-control-layers-overlays label'),"
                          " function (l) { return l.textContent; })"))
            .toStringList();
    // A label's text is a space followed by the name, so the expected entry is built the same way.
    for (const QString &name : HostileNames())
        QVERIFY2(shown.contains(QLatin1Char(' ') + name), qPrintable(name));
    // Counted over the whole layer control, not just the labels.
    QCOMPARE(MarkupIn(QStringLiteral("document.querySelector('.leaflet-control-layers')")), 0);
}

void TstPageTexts::bookmarkFlagAndMovementLabels()
{
    for (const QString &name : HostileNames()) {
        // A flag whose language and number came from elsewhere than the console.
        QCOMPARE(Run(QStringLiteral("showBookmarkFlag(") + JsStr(name) + QStringLiteral(", ") + JsStr(name)
                     + QStringLiteral(", ") + JsStr(name) + QStringLiteral(");")),
                 QStringLiteral("ok"));
        // For every name the expected tooltip is the same fixed caption ending in "#0", so none of
        // the three strings shows in it.
        QCOMPARE(TextOf(QStringLiteral("bookmarkFlag.getTooltip().getElement()")), QStringLiteral("북마크 #0"));
        // A movement arrow's label.
        QCOMPARE(Run(QStringLiteral("window.ovikMv = L.simpleMovement([[37.514, 127.035], [37.5145, 127.0355],"
                                    " [37.515, 127.036]], { color: '#f00', label: true, text: { text: ")
                     + JsStr(name) + QStringLiteral(" } }).addTo(map);")),
                 QStringLiteral("ok"));
        // The arrow's label marker must show the name as text.
        QCOMPARE(TextOf(QStringLiteral("ovikMv._labelMarker.getElement()")), name);
        QCOMPARE(MarkupIn(QStringLiteral("ovikMv._labelMarker.getElement()")), 0);
        // Removed each time, so ovikMv always names only the current arrow.
        QCOMPARE(Run(QStringLiteral("map.removeLayer(ovikMv);")), QStringLiteral("ok"));
    }
}

void TstPageTexts::leafletStringContentIsText()
{
    // Whatever script of ours hands Leaflet a string, it is shown as text: tooltips
    // and popups bound, set and made with their content as an option, div icons.
    for (const QString &name : HostileNames()) {
        const QString n = JsStr(name);
        // Five ways Leaflet gets a string: a bound tooltip, a bound popup, a tooltip with its
        // content as an option, a popup whose content function returns the string, and a div
        // icon's html.
        QCOMPARE(Run(QStringLiteral(
                     " window.ovikM = L.marker([37.514, 127.035]).addTo(map);"
                     " ovikM.bindTooltip(") + n + QStringLiteral(", { permanent: true }).openTooltip();"
                     " ovikM.bindPopup(") + n + QStringLiteral(").openPopup();"
                     " window.ovikT = L.tooltip({ content: ") + n + QStringLiteral(" }).setLatLng([37.514, 127.036]).addTo(map);"
                     " window.ovikP = L.popup().setLatLng([37.513, 127.035]).setContent(function () { return ") + n
                     + QStringLiteral("; }).openOn(map);"
                     " window.ovikD = L.marker([37.514, 127.037], { icon: L.divIcon({ html: ") + n
                     + QStringLiteral(" }) }).addTo(map);")),
                 QStringLiteral("ok"));
        for (const char *e : {"ovikM.getTooltip().getElement()",
                              "ovikM.getPopup().getElement().querySelector('.leaflet-popup-content')",
                              "ovikT.getElement()",
                              "ovikP.getElement().querySelector('.leaflet-popup-content')",
                              "ovikD.getElement()"}) {
            // Each of the five elements must show the name as text and contain no counted tag.
            QCOMPARE(TextOf(QLatin1String(e)), name);
            QCOMPARE(MarkupIn(QLatin1String(e)), 0);
        }
        // Setting the content of a tooltip that is already bound must also give text.
        QCOMPARE(Run(QStringLiteral("ovikM.setTooltipContent(") + n + QStringLiteral(");")), QStringLiteral("ok"));
        QCOMPARE(TextOf(QStringLiteral("ovikM.getTooltip().getElement()")), name);
        // The three markers are removed and the popup closed before the next name.
        QCOMPARE(Run(QStringLiteral("[ovikM, ovikT, ovikD].forEach(function (l) { map.removeLayer(l); }); map.closePopup();")),
                 QStringLiteral("ok"));
    }
}

void TstPageTexts::nothingRanAndNoMarkupWasMade()
{
    // Give a made-up image time to fail and its handler time to run (what must not
    // happen gets its chance).
    QTest::qWait(500);
    // Any hostile name that had run would have set this value.
    QCOMPARE(Js(QStringLiteral("String(window.ovikPwned)")).toString(), QStringLiteral("undefined"));
    // The watcher's list must be empty: no script, frame or element with an event handler was
    // added in any slot.
    QCOMPARE(Js(QStringLiteral("window.ovikAdded.join('\\n')")).toString(), QString());
    // On failure, every collected error message is shown.
    QVERIFY2(FErrors.filter(QStringLiteral("Uncaught")).isEmpty(), qPrintable(FErrors.join(QLatin1Char('\n'))));
}

int main(int argc, char *argv[])
{
    // Called before the QApplication is made.
    InitMapViewRuntime();
    QApplication app(argc, argv);
    ScriptedMsgDlg boxes;
    TstPageTexts t;
    // QtTest runs the slots against the single page that initTestCase built.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_page_texts.moc"
