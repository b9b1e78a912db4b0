// Stored and typed names that are markup made to run script show as text on the map
// pages: the network editor (node and detector tooltips from the tables and the
// layer, names typed into its grid), the priority route page (tooltips of the links
// of the link table, the list of a stored route), the device playback page (the
// device's tooltip), the emergency run map (the event text in the vehicle's popup),
// the intersection monitor's page (the node table's names as the layer's data),
// the node and detector editors (names of the tables and typed ones in the
// tooltips, intersection names of the intersection table on the markers) and the
// group members page (node names of the table, intersection names of the table on
// the markers, group names stored as script). Read back from the page: no element,
// attribute or handler was made of a name anywhere in the page, nothing ran, and
// the tooltip, popup or label shows the name as it was written. A stored layer text
// that goes on with code after its collection runs on no page (the priority route
// page, the position history map). The network editor's files-only save refuses a
// text that is not the layer's collection and writes nothing.
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTime>
#include <QTimeEdit>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

#include "CoreKitSupport.h"
#include "NetTestData.h"
#include "LiveSetMainWindow.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/AppEmergencyHistoryUnit.h"
#include "network/AppEmergencyLocationUnit.h"
#include "mapview/MainMapPageUnit.h"
#include "control/LcMonitorPage.h"
#include "control/untTCDV_M.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetworkData.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditorForm.h"
#include "network/LinkLocationHistoryUnit.h"
#include "network/PPCLinkUnit.h"
#include "network/PointEditor.h"
#include "network/untSimpleNodeEditor.h"
#include "foundation/MapLayerGeoJson.h"
#include "plans/SaConfPage.h"
#include "plans/untSA_E_Conf.h"

namespace {
const char *const kDb = "tst_page_names";
// Each runs script when it becomes markup.
const QString kImg = QStringLiteral("<img src=x onerror=\"window.ovikPwned=1\">");
const QString kSvg = QStringLiteral("<svg onload=window.ovikPwned=2><b>굵게</b>");
const QString kScript = QStringLiteral("</script><script>window.ovikPwned=3</script>");
// Markup and quotes within a stored route link's ten characters.
const QString kRouteLink = QStringLiteral("<b>\"'&</b>");

QString Page(const char *file)
{
    return QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(file))).toString();
}

TMapViewController *Controller(IMapBridge *page, QObject *owner, QStringList *errors)
{
    auto *bridge = dynamic_cast<TMapViewBridge *>(page);
    if (!bridge)
        return nullptr;
    QObject::connect(bridge->Controller(), &TMapViewController::consoleMessage, owner,
                     [errors](int level, const QString &message, int line, const QString &source) {
                         if (level == QWebEnginePage::ErrorMessageLevel)
                             *errors << QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
                     });
    return bridge->Controller();
}

// Opens the tooltip of every layer in `objects` (a script expression of an object of
// layers, or an array) and gives the texts the tooltips show, and the markup found
// in them ("img", "svg", "script", "iframe", "b" elements or an on... attribute).
struct TTips
{
    QStringList Texts;
    int Markup = 0;
};
TTips OpenTooltips(TMapViewController *ctl, const QString &objects)
{
    const QString script = QStringLiteral(
        "(function () { var o = %1, out = { texts: [], markup: 0 };"
        " Object.keys(o).forEach(function (k) { var l = o[k]; if (!l || !l.getTooltip || !l.getTooltip()) { return; }"
        "   if (!l._map) { l.addTo(map); }"
        "   l.openTooltip(); var e = l.getTooltip().getElement(); if (!e) { return; }"
        "   out.texts.push(e.textContent);"
        "   out.markup += e.querySelectorAll('img, svg, script, iframe, b').length;"
        "   Array.prototype.forEach.call(e.querySelectorAll('*'), function (c) {"
        "     Array.prototype.forEach.call(c.attributes, function (a) { if (/^on/i.test(a.name)) { out.markup++; } }); });"
        "   l.closeTooltip(); });"
        " return JSON.stringify(out); })()").arg(objects);
    const QJsonObject o = QJsonDocument::fromJson(ctl->EvaluateJavaScriptForTest(script, 20000).toString().toUtf8()).object();
    TTips t;
    for (const QJsonValue &v : o.value("texts").toArray())
        t.Texts << v.toString();
    t.Markup = o.value("markup").toInt(-1);
    return t;
}

// The intersection markers' labels on the page (sorted) and the elements made inside them.
TTips MarkerLabels(TMapViewController *ctl)
{
    const QJsonArray labels =
        QJsonDocument::fromJson(ctl->EvaluateJavaScriptForTest("JSON.stringify(Array.prototype.map.call("
                                                        "document.querySelectorAll('.LC-Marker-Label'), function (e) {"
                                                        " return [e.textContent, e.childElementCount]; }))")
                                    .toString()
                                    .toUtf8())
            .array();
    TTips t;
    for (const QJsonValue &l : labels) {
        t.Texts << l.toArray().at(0).toString();
        t.Markup += l.toArray().at(1).toInt();
    }
    t.Texts.sort();
    return t;
}

// From now on the page records every element that a name could have made: any
// element with an event-handler attribute (the pages' own code sets none), a script
// or frame added after the page's own, an image of the address "x", or the bold text
// of a name; those already in the page are recorded at once.
void WatchPage(TMapViewController *ctl)
{
    ctl->EvaluateJavaScriptForTest(QStringLiteral(
        "(function () { window.ovikMade = [];"
        " function check(e) { var t = e.tagName.toLowerCase();"
        "   var handler = Array.prototype.some.call(e.attributes, function (a) { return /^on/i.test(a.name); });"
        "   if (handler || t === 'iframe' || (t === 'img' && e.getAttribute('src') === 'x')"
        "       || (t === 'script' && /ovikPwned/.test(e.textContent)) || (t === 'b' && e.textContent === '굵게'))"
        "     { window.ovikMade.push(t + ': ' + (e.outerHTML || '').slice(0, 80)); } }"
        " Array.prototype.forEach.call(document.querySelectorAll('*'), check);"
        " new MutationObserver(function (ms) { ms.forEach(function (m) {"
        "   m.addedNodes.forEach(function (n) { if (n.nodeType === 1) {"
        "     check(n); Array.prototype.forEach.call(n.querySelectorAll('*'), check); } });"
        "   if (m.type === 'attributes' && m.target.nodeType === 1) { check(m.target); } }); })"
        " .observe(document.documentElement, { childList: true, subtree: true, attributes: true });"
        " return 1; })()"), 20000);
}

// What the page recorded since WatchPage (one line per element).
QStringList Made(TMapViewController *ctl)
{
    const QString json =
        ctl->EvaluateJavaScriptForTest(QStringLiteral("JSON.stringify(window.ovikMade || ['not watched'])")).toString();
    QStringList made;
    for (const QJsonValue &v : QJsonDocument::fromJson(json.toUtf8()).array())
        made << v.toString();
    return made;
}

// What ran of the names ("undefined": nothing).
QString Ran(TMapViewController *ctl)
{
    return ctl->EvaluateJavaScriptForTest("String(window.ovikPwned)").toString();
}

// Stores `name` in `column` of every row of `table`: the driver's error, or empty.
QString StoreName(const QString &table, const QString &column, const QString &name)
{
    QSqlQuery q(DM->Con());
    if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, column)))
        return q.lastError().text();
    q.addBindValue(name);
    return q.exec() ? QString() : q.lastError().text();
}

// A JSON string of a text.
QString JsonText(const QString &text)
{
    const QByteArray a = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}
} // namespace

// The main window as the editors see it: the live records and the list of the
// intersections with a marker, loaded from the intersection table as the main
// window loads them.
class TTableMainWindow : public TLiveSetMainWindow, public IMapLists
{
public:
    QList<int> Markers;
    QList<int> LcMarkerList() const override { return Markers; }
    bool Load(const QSqlDatabase &db)
    {
        QList<int> all;
        QSet<int> withDetectors;
        if (!Set.LoadFromDb(db) || !LoadLcMarkerSources(db, &all, &withDetectors))
            return false;
        for (const TLcMarkerSpec &m : CollectLcMarkers(all, withDetectors, Set))
            Markers << m.LcNo;
        return !Markers.isEmpty();
    }
};

// The name stored for intersection `lcNo` (initTestCase): script in every one.
QString LcName(int lcNo)
{
    return lcNo % 2 ? kImg : kScript;
}

// The names the markers of `main` show, sorted.
QStringList MarkerNames(const TTableMainWindow &main)
{
    QStringList names;
    for (int lcNo : main.Markers)
        names << LcName(lcNo);
    names.sort();
    return names;
}

class TstPageNames : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    ScriptedMsgDlg *FBoxes = nullptr;

    // Shows a window of a map page at 37.5, 127.0 and the zoom until its page has
    // loaded; the page's controller (nullptr when it did not load), its errors in *errors.
    template <class W>
    TMapViewController *Opened(W *w, const char *zoom, QStringList *errors)
    {
        w->SetLat("37.5");
        w->SetLng("127.0");
        w->SetZoom(zoom);
        w->resize(1000, 700);
        TMapViewController *ctl = Controller(w->Page(), this, errors);
        w->show();
        if (!ctl || !QTest::qWaitFor([w] { return !w->Page()->IsLoading(); }, 60000))
            return nullptr;
        WatchPage(ctl);
        return ctl;
    }
    // Shows a window whose search waits for its page until the search is offered; the
    // page's controller (nullptr when it did not load), its errors in *errors.
    template <class W>
    TMapViewController *OpenedForSearch(W *w, QStringList *errors)
    {
        TMapViewController *ctl = Controller(w->Page(), this, errors);
        if (!ctl)
            return nullptr;
        w->show();
        w->actSearchUpdate();
        if (!QTest::qWaitFor([w] { return w->actSearch->isEnabled(); }, 60000))
            return nullptr;
        WatchPage(ctl);
        return ctl;
    }
    // Nothing of the names ran, nothing was made of them anywhere in the page and the
    // page threw nothing; the window closes.
    template <class W>
    void CloseClean(TMapViewController *ctl, const QStringList &errors, QPointer<W> &w)
    {
        QCOMPARE(Ran(ctl), QStringLiteral("undefined"));
        QVERIFY2(Made(ctl).isEmpty(), qPrintable(Made(ctl).join('\n')));
        QVERIFY2(errors.filter("Uncaught").isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        DM->G_OVIK_EDITOR_URL = Page("html/ovik_editor.html");
        DM->G_LOCATION_URL = Page("html/location.html");
        DM->G_TILE_URL.clear();
        DM->G_APP_CTRL_PORT = 1; // nothing answers the layer requests
        SetOvikEditorHost(OvikEditorHostOfProgram());
        SetMapFrameHost(MapFrameHostOfProgram());
        DM->G_NODE_EDITOR_URL = Page("html/node_editor.html");
        DM->G_TFDT_EDITOR_URL = Page("html/tfdt_editor.html");
        FBoxes = new ScriptedMsgDlg;
        const QString now = QDateTime::currentDateTime().addSecs(-600).toString("yyyy-MM-dd HH:mm:ss");
        const QList<std::pair<QString, QString>> rows = {
            {QStringLiteral("UPDATE SCS_M_TFDT SET TFDT_NAME = ?"), kSvg},
            {QStringLiteral("UPDATE SCS_M_APP_DEVICE SET DEVICE_NAME = ?"), kImg},
            {QStringLiteral("UPDATE SCS_M_INTLC SET INT_NAME = ? WHERE MOD(INT_LCNO, 2) = 1"), kImg},
            {QStringLiteral("UPDATE SCS_M_INTLC SET INT_NAME = ? WHERE MOD(INT_LCNO, 2) = 0"), kScript},
            {QStringLiteral("UPDATE SCS_M_SAOPERATE SET SA_NAME = ?"), kSvg},
            {QStringLiteral("UPDATE SCS_M_INTPPCMANAGER SET PPCM_COMMENTS = ?"), kImg},
            // A finished emergency run whose name and event text are script.
            {QStringLiteral("INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, "
                            "DESTINATION_LNG, STATUS, CREATE_DATE) VALUES ('S1', ?, '37.5', '127.0', 2, '%1')").arg(now),
             kSvg},
            {QStringLiteral("INSERT INTO SCS_L_APP_EVENT (SERVICE_ID, CREATE_DATE, CURRENT_LAT, CURRENT_LNG, "
                            "CURRENT_SPEED, LC_NO, DESCRIPTION) VALUES ('S1', '%1', 37.51, 127.01, 40, 3, ?)").arg(now),
             kImg},
            {QStringLiteral("INSERT INTO SCS_L_APP_LOCATION (IMEI_NO, CREATE_DATE, LOCATIONS) VALUES "
                            "('356938035643809', ?, '[{\"lat\":37.5673627275502,\"lng\":126.860374741337,"
                            "\"dt\":1520000000},{\"lat\":37.6,\"lng\":127.0,\"dt\":1520000060}]')"),
             now}};
        for (const auto &[sql, value] : rows) {
            QSqlQuery q(DM->Con());
            QVERIFY(q.prepare(sql));
            q.addBindValue(value);
            QVERIFY2(q.exec(), qPrintable(sql + ": " + q.lastError().text()));
        }
    }
    void cleanupTestCase()
    {
        delete FBoxes;
        FDm.reset();
    }

    // The network editor: nodes of the stored layer, detectors of the table, a name
    // typed into the grid; and the files-only save of a text that is no collection.
    void networkEditor()
    {
        // The layer's two nodes are the table's first two (the grid's rows are the table's).
        QStringList ids;
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT NODE_ID FROM SCS_M_NODE ORDER BY NODE_ID LIMIT 2"));
        while (q.next())
            ids << q.value(0).toString();
        QCOMPARE(ids.size(), 2);
        DM->G_NodeGeoJson = QStringLiteral(
            "{\"type\":\"FeatureCollection\",\"features\":["
            "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"%3\",\"NODE_NAME\":%1},"
            "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.0,37.5]}},"
            "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"%4\",\"NODE_NAME\":%2},"
            "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.001,37.5]}}]}")
                                 .arg(JsonText(kImg), JsonText(kScript), ids[0], ids[1]);
        DM->G_LinkGeoJson = NetworkData::EmptyCollection();
        // The layer rows hold them too (the editor gives its page the stored layers,
        // read with its rows); the rows as they were are put back at the end.
        const TNetLayerRows stored = NetLayerRows(DM->Con());
        QVERIFY(NetPutLayerRows(DM->Con(), {ToCp949(DM->G_NodeGeoJson), ToCp949(DM->G_LinkGeoJson)}));
        QPointer<TFormOvikEditor> w = new TFormOvikEditor(nullptr);
        QStringList errors;
        TMapViewController *ctl = Opened(w.data(), "15", &errors);
        QVERIFY(ctl);
        QTRY_VERIFY_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Tfdt).size() > 0, 30000);

        TTips nodes = OpenTooltips(ctl, QStringLiteral("nodeObj"));
        QCOMPARE(nodes.Markup, 0);
        // A name over its number: the number of a stored layer's node is kept as a number.
        QCOMPARE(nodes.Texts, (QStringList{kImg + "(" + ids[0] + ")", kScript + "(" + ids[1] + ")"}));
        const TTips detectors = OpenTooltips(ctl, QStringLiteral("tfdtObj"));
        QCOMPARE(detectors.Markup, 0);
        QVERIFY(!detectors.Texts.isEmpty());
        for (const QString &t : detectors.Texts)
            QVERIFY2(t.startsWith(kSvg + "("), qPrintable(t));

        // The files-only save of the page (before any edit: with unsaved edits it writes
        // nothing): a collection with code after it is refused, and the files stay as they were.
        const QString layers = DM->G_APP_PATH + "layers";
        QVERIFY(QDir().mkpath(layers));
        QFile::remove(layers + "/nodeGeoJson.js");
        QFile::remove(layers + "/linkGeoJson.js");
        const int boxes = FBoxes->count();
        QVERIFY(w->PageMessage("saveToDBEx", {NetworkData::EmptyCollection() + "; window.ovikPwned = 4",
                                              NetworkData::EmptyCollection(), false}));
        QCOMPARE(FBoxes->count(), boxes + 1);
        QVERIFY2(FBoxes->last().detail.startsWith("nodeGeoJson: not a feature collection"),
                 qPrintable(FBoxes->last().detail));
        QVERIFY(!QFile::exists(layers + "/nodeGeoJson.js"));
        QVERIFY(!QFile::exists(layers + "/linkGeoJson.js"));
        QVERIFY(w->PageMessage("saveToDBEx", {QStringLiteral("[1, 2]"), NetworkData::EmptyCollection(), false}));
        QVERIFY2(FBoxes->last().detail.startsWith("nodeGeoJson: not a feature collection"),
                 qPrintable(FBoxes->last().detail));
        QVERIFY(!QFile::exists(layers + "/nodeGeoJson.js"));
        // A collection is written as parsed.
        QVERIFY(w->PageMessage("saveToDBEx", {QStringLiteral(" {\"type\":\"FeatureCollection\",\"features\":[]} "),
                                              NetworkData::EmptyCollection(), false}));
        QFile node(layers + "/nodeGeoJson.js");
        QVERIFY(node.open(QIODevice::ReadOnly));
        QCOMPARE(node.readAll(), QByteArray("\xEF\xBB\xBFvar nodeGeoJson = {\"type\":\"FeatureCollection\",\"features\":[]};"));
        // Typed into the grid: the name and then the number of the first node.
        int row = -1;
        for (int i = 0; i < w->Model().Rows(OvikLayer::Node).size(); ++i)
            if (QString::number(w->Model().Rows(OvikLayer::Node)[i].KeyValue) == ids[0])
                row = i;
        QVERIFY(row >= 0);
        w->EditCell(int(OvikLayer::Node), row, TOvikCol::Name, kSvg);
        w->EditCell(int(OvikLayer::Node), row, TOvikCol::ID, QStringLiteral("7"));
        nodes = OpenTooltips(ctl, QStringLiteral("nodeObj"));
        QCOMPARE(nodes.Markup, 0);
        QVERIFY2(nodes.Texts.contains(kSvg + "(7)"), qPrintable(nodes.Texts.join(" | ")));
        QCOMPARE(Ran(ctl), QStringLiteral("undefined"));
        QVERIFY2(Made(ctl).isEmpty(), qPrintable(Made(ctl).join('\n')));
        QVERIFY2(errors.filter("Uncaught").isEmpty(), qPrintable(errors.join('\n')));

        // The names typed above are unsaved edits: closing asks, and Yes drops them.
        FBoxes->enqueue(mrYes);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
        QVERIFY(NetPutLayerRows(DM->Con(), stored));
    }

    // The priority route page: the links of the link table by their identifiers
    // (markup, a closing script tag and an entity within the column's ten characters),
    // in the layer the console builds of the table.
    void routePage()
    {
        DM->G_LINK_EDITOR_URL = Page("html/link_editor.html");
        DM->G_MAP_BOUNDS = TMapBounds();
        DM->G_NodeGeoJson = NetworkData::EmptyCollection();
        const QStringList linkIds{kRouteLink, QStringLiteral("</script>"), QStringLiteral("&lt;b&gt;")};
        {
            QSqlQuery q(DM->Con());
            for (int i = 0; i < linkIds.size(); ++i) {
                QVERIFY(q.prepare("INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, ROAD_NAME) "
                                  "VALUES (?, ?, ?, 'LineString', ?)"));
                q.addBindValue(linkIds[i]);
                q.addBindValue(QString::number(i + 1));
                q.addBindValue(QString::number(i + 2));
                q.addBindValue(kImg);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
                for (int n = 0; n < 2; ++n) {
                    QVERIFY(q.prepare("INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) "
                                      "VALUES (?, ?, 1, 37.5, ?)"));
                    q.addBindValue(linkIds[i]);
                    q.addBindValue(n + 1);
                    q.addBindValue(127.0 + (i + n) * 0.001);
                    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
                }
            }
        }
        QString links, error;
        QVERIFY2(MapLayerGeoJson::LinkGeoJson(DM->Con(), dtMariaDB, false,
                                              TMapBox::FromBBoxString("126.9995,37.4995,127.0035,37.5005"), &links, &error),
                 qPrintable(error));
        QCOMPARE(QJsonDocument::fromJson(links.toUtf8()).object().value("features").toArray().size(), 3);
        DM->G_LinkGeoJson = links;
        // The stored route of the shown direction holds the third link.
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("DELETE FROM SCS_M_PPCLINK"));
        QVERIFY(q.prepare("INSERT INTO SCS_M_PPCLINK (LINK_ID, RING_SEL, LINK_SEQ) VALUES (?, 'A', 1)"));
        q.addBindValue(kRouteLink);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QPointer<TPPCLinkForm> w = new TPPCLinkForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = Opened(w.data(), "15", &errors);
        QVERIFY(ctl);
        TTips tips = OpenTooltips(ctl, QStringLiteral("linkLayer.getLayers()"));
        QCOMPARE(tips.Markup, 0);
        QStringList expected = linkIds;
        expected.sort();
        tips.Texts.sort();
        QCOMPARE(tips.Texts, expected);
        // The route's list: the link's number as text, in its cells and its row's data.
        QTRY_COMPARE_WITH_TIMEOUT(ctl->EvaluateJavaScriptForTest("$('#selectedLCTable > tbody > tr').length").toInt(),
                                  1, 30000);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("$('#selectedLCTable > tbody > tr > td').eq(1).text()").toString(), kRouteLink);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("$('#selectedLCTable > tbody > tr').attr('data-link')").toString(), kRouteLink);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("document.querySelectorAll('#selectedLCTable b').length").toInt(), 0);
        CloseClean(ctl, errors, w);
    }

    // The map windows that draw the stored network layers (the priority route page,
    // the position history's map): a stored layer text that closes the collection and
    // goes on with code is drawn as no collection, and nothing of it runs; a
    // collection is drawn with its features.
    void storedLayerTexts_data()
    {
        QTest::addColumn<bool>("route");
        QTest::newRow("priority route page") << true;
        QTest::newRow("position history map") << false;
    }
    void storedLayerTexts()
    {
        QFETCH(bool, route);
        DM->G_LINK_EDITOR_URL = Page("html/link_editor.html");
        DM->G_MIN_URL = Page("html/min.html");
        DM->G_MAP_BOUNDS = TMapBounds();
        const QString code = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}, {}); window.ovikPwned = 5; "
                                            "L.geoJson(null");
        DM->G_LinkGeoJson = code;
        DM->G_NodeGeoJson = QStringLiteral(
            "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"1\","
            "\"NODE_NAME\":%1},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.0,37.5]}}]}")
                                 .arg(JsonText(kScript));
        QStringList errors;
        QPointer<TMapWindowFrame> w;
        TMapViewController *ctl = nullptr;
        if (route) {
            auto *f = new TPPCLinkForm(nullptr);
            w = f;
            ctl = Opened(f, "15", &errors);
        } else {
            w = new TLinkLocationHistoryForm(nullptr);
            ctl = Controller(w->Page(), this, &errors);
            w->show();
            QVERIFY(QTest::qWaitFor([&w] { return !w->Page()->IsLoading(); }, 60000));
            WatchPage(ctl);
        }
        QVERIFY(ctl);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("linkLayer.getLayers().length").toInt(), 0);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("nodeLayer.getLayers().length").toInt(), 1);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("nodeLayer.getLayers()[0].feature.properties.NODE_NAME").toString(), kScript);
        CloseClean(ctl, errors, w);
    }

    // The device playback page: the device's name from the device table.
    void devicePlayback()
    {
        QPointer<TAppEmergencyLocationForm> w = new TAppEmergencyLocationForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = OpenedForSearch(w.data(), &errors);
        QVERIFY(ctl);
        w->actSearch->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w->actSearch->isEnabled(), 30000);
        QVERIFY(ctl->EvaluateJavaScriptForTest("imeiList.length").toInt() >= 1);
        const TTips tips = OpenTooltips(ctl, QStringLiteral("playbackControl._tracks.map(function (t) { return t.marker; })"));
        QCOMPARE(tips.Markup, 0);
        QVERIFY(!tips.Texts.isEmpty());
        for (const QString &t : tips.Texts)
            QCOMPARE(t, kImg);
        CloseClean(ctl, errors, w);
    }

    // The emergency run map: the event text of the run (and its name) in the vehicle's
    // popup, after the intersection and the speed.
    void emergencyRunMap()
    {
        DM->G_MIN_URL = Page("html/min.html");
        QPointer<TAppEmergencyHistoryForm> w = new TAppEmergencyHistoryForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = OpenedForSearch(w.data(), &errors);
        QVERIFY(ctl);
        // From yesterday to the end of today: the run of ten minutes ago, also just after midnight.
        w->edtFromYmd->setDate(QDate::currentDate().addDays(-1));
        w->edtFromHms->setTime(QTime(0, 0, 0));
        w->edtToYmd->setDate(QDate::currentDate());
        w->edtToHms->setTime(QTime(23, 59, 59));
        w->actSearch->trigger();
        QCOMPARE(w->gtvAppEmergencyLog->GridModel()->RecordCount(), 1);
        const QString popup = QStringLiteral("(function () { var e = car.getPopup() && car.getPopup().getElement();"
                                             " return e ? e.querySelector('.leaflet-popup-content').textContent : ''; })()");
        const QString shown = QStringLiteral("교차로[3] : 속도 40km/h, ") + kImg;
        QTRY_COMPARE_WITH_TIMEOUT(ctl->EvaluateJavaScriptForTest(popup).toString(), shown, 30000);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("car.getPopup().getElement().querySelectorAll('.leaflet-popup-content *').length")
                     .toInt(),
                 0);
        CloseClean(ctl, errors, w);
    }

    // The intersection monitor's page: the nodes of the node table around the
    // intersection, drawn by the console's layer threads, carry their names as data
    // only (the page shows no node name) and nothing is made of them.
    void intersectionMonitor()
    {
        const QString failed = StoreName(QStringLiteral("SCS_M_NODE"), QStringLiteral("NODE_NAME"), kSvg);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        DM->G_MONITOR_URL = Page("html/lc_monitoring.html");
        TTableMainWindow main;
        QVERIFY(main.Load(DM->Con()));
        const int lc = main.Markers.first();
        QPointer<TfrmTCDV_M> w = NewLcMonitor(nullptr, main.Set.GetLcInfo(lc), LcMonitorHostOf(&main));
        QVERIFY(w);
        QStringList errors;
        TMapViewController *ctl = Controller(w->Page(), this, &errors);
        QVERIFY(ctl);
        w->show();
        QVERIFY(QTest::qWaitFor([&w] { return !w->Page()->IsLoading(); }, 60000));
        WatchPage(ctl);
        QTRY_VERIFY_WITH_TIMEOUT(
            ctl->EvaluateJavaScriptForTest("typeof nodeLayer !== 'undefined' && nodeLayer.getLayers().length > 0").toBool(),
            30000);
        // The names arrive as the features' data, as stored.
        const QJsonArray names = QJsonDocument::fromJson(
            ctl->EvaluateJavaScriptForTest(QStringLiteral(
                "JSON.stringify(nodeLayer.getLayers().map(function (l) { return l.feature.properties.NODE_NAME; }))"))
                .toString().toUtf8()).array();
        QVERIFY(!names.isEmpty());
        for (const QJsonValue &v : names)
            QCOMPARE(v.toString(), kSvg);
        CloseClean(ctl, errors, w);
    }

    // The node and detector editors: node and detector names of the tables in the
    // tooltips (a name over its number), a name typed into the grid, and the names of
    // the intersection table on the detector page's markers.
    void pointEditors_data()
    {
        QTest::addColumn<bool>("node");
        QTest::newRow("node editor") << true;
        QTest::newRow("detector editor") << false;
    }
    void pointEditors()
    {
        QFETCH(bool, node);
        const QString table = node ? QStringLiteral("SCS_M_NODE") : QStringLiteral("SCS_M_TFDT");
        const QString prefix = node ? QStringLiteral("NODE") : QStringLiteral("TFDT");
        const QString stored = node ? kImg : kSvg;
        const QString error = StoreName(table, prefix + QStringLiteral("_NAME"), stored);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QSqlQuery q(DM->Con());
        QStringList ids;
        QVERIFY(q.exec(QStringLiteral("SELECT %1_ID FROM %2 WHERE %1_LAT IS NOT NULL ORDER BY %1_ID").arg(prefix, table)));
        while (q.next())
            ids << q.value(0).toString();
        QVERIFY(!ids.isEmpty());

        // The detector page's markers: the intersections of the table, through the
        // main window's live records.
        TTableMainWindow main;
        QVERIFY(main.Load(DM->Con()));
        SetPointEditorHost(PointEditorHostOfProgram());
        QPointer<TSimplePointEditor> w;
        if (node)
            w = new TfrmSimpleNodeEditor(nullptr);
        else
            w = new TfrmSimpleTFDTEditor(nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QStringList errors;
        TMapViewController *ctl = Opened(w.data(), "12", &errors);
        QVERIFY(ctl);
        const QString layer = node ? QStringLiteral("nodeLayer.getLayers()") : QStringLiteral("tfdtLayer.getLayers()");
        TTips tips = OpenTooltips(ctl, layer);
        QCOMPARE(tips.Markup, 0);
        QStringList expected;
        for (const QString &id : ids)
            expected << stored + "(" + id + ")";
        tips.Texts.sort();
        expected.sort();
        QCOMPARE(tips.Texts, expected);

        // Typed into the grid: a name, then a number.
        QVERIFY(w->EditCell(0, 1, kScript));
        QVERIFY(w->EditCell(0, 0, QStringLiteral("77")));
        tips = OpenTooltips(ctl, layer);
        QCOMPARE(tips.Markup, 0);
        QVERIFY2(tips.Texts.contains(kScript + "(77)"), qPrintable(tips.Texts.join(" | ")));

        if (!node) {
            const TTips labels = MarkerLabels(ctl);
            QCOMPARE(labels.Markup, 0);
            QCOMPARE(labels.Texts, MarkerNames(main));
        }
        // The name and number typed above are unsaved edits: closing asks, and Yes drops them.
        FBoxes->enqueue(mrYes);
        CloseClean(ctl, errors, w);
    }

    // The group members page: node names of the table (the console's node layer of
    // the box) in the node tooltips, intersection names of the table on the markers;
    // the groups' names (initTestCase) are script too.
    void groupMembersPage()
    {
        const QString failed = StoreName(QStringLiteral("SCS_M_NODE"), QStringLiteral("NODE_NAME"), kSvg);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QString nodes, error;
        QVERIFY2(MapLayerGeoJson::NodeGeoJson(DM->Con(), TMapBox::FromBBoxString("120,30,135,45"), &nodes, &error),
                 qPrintable(error));
        const int stored = QJsonDocument::fromJson(nodes.toUtf8()).object().value("features").toArray().size();
        QVERIFY(stored > 0);
        DM->G_MIN_URL = Page("html/min.html");
        DM->G_NodeGeoJson = nodes;
        DM->G_LinkGeoJson = NetworkData::EmptyCollection();
        DM->G_MAP_BOUNDS = TMapBounds();
        // The markers: the intersections of the table, through the main window's live records.
        TTableMainWindow main;
        QVERIFY(main.Load(DM->Con()));
        SetSaConfHost(SaConfHostOfProgram());
        QPointer<TfrmSA_E_Conf> w = new TfrmSA_E_Conf(nullptr);
        QStringList errors;
        TMapViewController *ctl = Opened(w.data(), "15", &errors);
        QVERIFY(ctl);
        const TTips tips = OpenTooltips(ctl, QStringLiteral("nodeObj"));
        QCOMPARE(tips.Markup, 0);
        QCOMPARE(tips.Texts, QStringList(stored, kSvg));
        // The markers in view, as the layer service's answer puts them on the map.
        ctl->EvaluateJavaScriptForTest("Object.keys(lcObj).forEach(function (k) { LCLayer.addLayer(lcObj[k]); }); 1");
        const TTips labels = MarkerLabels(ctl);
        QCOMPARE(labels.Markup, 0);
        QCOMPARE(labels.Texts, MarkerNames(main));
        CloseClean(ctl, errors, w);
    }
};

QTEST_MAIN(TstPageNames)
#include "tst_page_names.moc"
