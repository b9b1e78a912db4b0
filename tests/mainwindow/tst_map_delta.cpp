// The monitoring cycle's marker deltas on the real main map page: after every cycle
// the page draws what the state image says (marker colour, blinking, the arrow of
// each ring), whether every state changed, a few did, only the phases moved or
// markers left the page's list and came back; and no script of the page failed.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QWebEnginePage>
#include <QWidget>

#include "MapGridCity.h"
#include "centrelink/RC2MMIUnit.h"
#include "core/legend/MapLegend.h"
#include "core/services/Quorval.h"
#include "foundation/JsEscape.h"
#include "mapview/MainMapPageUnit.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

constexpr int kSide = 12;            // intersections on a 12 x 12 grid
constexpr int kCount = kSide * kSide;
constexpr int kScale = 18, kMaxZoom = 19, kMvmtOffset = 4; // arrows are drawn (18 > 19 - 4)

// One intersection as the page should draw it.
struct TExpected
{
    QString Fill;        // "#RRGGBB" (checked when it does not blink)
    bool Blink = false;
    QString Arrow[2];    // name of the arrow shown for ring A and B, empty for none
};

// One intersection as the page draws it.
struct TDrawn
{
    QString Fill;
    bool Blink = false;
    QString Arrow[2];
};

} // namespace

class TstMapDelta : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageFollowsTheStateImage_data();
    void pageFollowsTheStateImage();
    void arrowsPaintedInTheirColours();
    void arrowsAfterMarkerReload();
    void failedEntryLeavesTheOthersDrawn();

private:
    // The page's drawing of every marker, and the number of arrows it shows.
    QHash<int, TDrawn> ReadPage(int *shownArrows);
    // What the state image says the page draws, by the legend's state colours.
    TExpected Expected(int lcNo) const;
    // One monitoring cycle for the listed intersections; false with the failure.
    bool Cycle(MainMapPage::TLcMarkerRecord &record, const QList<int> &list, QString *failure);
    // The page against the state image for the listed intersections.
    void Compare(const QList<int> &list, const QString &when);

    TLC_INFO_SET FSet;
    QList<TLcMarkerSpec> FMarkers;
    TMapLegend FLegend = TMapLegend::Defaults();
    QWidget *FWindow = nullptr;
    TMapViewController *FCtl = nullptr;
    QStringList FErrors;
};

void TstMapDelta::initTestCase()
{
    // Intersections 1..144, each with the arrows of plan 0 for phases 0 and 1 of both
    // rings.
    MapGridCity::Fill(kSide, 2, FSet, FMarkers);
    const TMainMapPageConfig config = MapGridCity::Config(kSide, QStringLiteral("17"));

    FWindow = new QWidget;
    FWindow->resize(900, 700);
    auto *panel = new QWidget(FWindow);
    panel->setGeometry(0, 0, 900, 700);
    const QUrl url = QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("html/main.html")));
    QVERIFY(QFileInfo::exists(url.toLocalFile()));
    FCtl = new TMapViewController(FWindow, panel, url, [this, config] {
        FCtl->ExecuteJavaScript(MainMapPage::InitMapPage(config, FLegend, FMarkers, {}, nullptr).Script);
    });
    connect(FCtl, &TMapViewController::consoleMessage, this,
            [this](int level, const QString &message, int line, const QString &source) {
                if (level == QWebEnginePage::ErrorMessageLevel)
                    FErrors << QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
            });
    FWindow->show();
    FCtl->Load(url);
    QTRY_VERIFY_WITH_TIMEOUT(!FCtl->IsLoading(), 120000);
    // Every marker on the intersection layer, as the page's list handling puts them.
    QCOMPARE(FCtl->EvaluateJavaScriptForTest(QStringLiteral("for (var o in lcObj) { LCLayer.addLayer(lcObj[o]); }"
                                                     " LCLayer.getLayers().length"),
                                      60000)
                 .toInt(),
             kCount);
    QCOMPARE(FErrors, QStringList());
}

void TstMapDelta::cleanupTestCase()
{
    delete FWindow;
    FWindow = nullptr;
}

TExpected TstMapDelta::Expected(int lcNo) const
{
    const PSTT_LC_INFO info = FSet.GetLcInfo(lcNo);
    TExpected e;
    // The legend shape of the state: mode 3 the PPC shape, state 9 the lights-off
    // shape, an intersection not in use the unused shape.
    QColor c;
    if (!info->is_use)
        c = FLegend.Status.Unused;
    else if (info->oprMode == 3)
        c = FLegend.Status.State[12];
    else if (info->opr_stat == 9)
        c = FLegend.Status.State[6];
    else
        c = FLegend.Status.State[info->opr_stat];
    e.Fill = c.name(QColor::HexRgb).toUpper();
    e.Blink = info->flash == 1;
    // No arrow without a running signal (communication failure, flash, lights off,
    // manual flash, manual lights off); otherwise the arrow of the ring's phase.
    const int s = info->opr_stat;
    const bool running = !(s == 0 || s == 5 || s == 6 || s == 8 || s == 9);
    if (running) {
        const int phase[2] = {info->phaseA, info->phaseB};
        for (int ring = 0; ring < 2; ++ring)
            e.Arrow[ring] = QStringLiteral("mvmt%1%2%3%4")
                                .arg(lcNo, 4, 10, QLatin1Char('0'))
                                .arg(info->planInfo)
                                .arg(phase[ring])
                                .arg(ring);
    }
    return e;
}

QHash<int, TDrawn> TstMapDelta::ReadPage(int *shownArrows)
{
    const QString script = QStringLiteral(R"JS((function () {
  function arrow(a) { return a ? (a.name || '?') : ''; }
  var markers = [];
  for (var k in lcObj) {
    var id = lcObj[k].options.lcId, d = ovikDrawnState(id);
    markers.push([id, d.fill, d.blink, arrow(d.A), arrow(d.B)]);
  }
  var shown = 0;
  MvmtLayer.eachLayer(function (a) { if (ovikDrawnArrow(a)) { shown++; } });
  return JSON.stringify({ markers: markers, shown: shown });
})())JS");
    const QJsonObject o = QJsonDocument::fromJson(FCtl->EvaluateJavaScriptForTest(script, 60000).toString().toUtf8()).object();
    QHash<int, TDrawn> out;
    for (const QJsonValue &v : o.value(QStringLiteral("markers")).toArray()) {
        const QJsonArray a = v.toArray();
        TDrawn d;
        d.Fill = a.at(1).toString();
        d.Blink = a.at(2).toBool();
        d.Arrow[0] = a.at(3).toString();
        d.Arrow[1] = a.at(4).toString();
        out.insert(a.at(0).toInt(), d);
    }
    *shownArrows = o.value(QStringLiteral("shown")).toInt(-1);
    return out;
}

bool TstMapDelta::Cycle(MainMapPage::TLcMarkerRecord &record, const QList<int> &list, QString *failure)
{
    QStringList numbers;
    for (int n : list)
        numbers << QString::number(n);
    // The page's list handling (getAxLCLayer): markers out of the list leave the
    // layers, listed ones and their arrows are on them.
    FCtl->EvaluateJavaScriptForTest(QStringLiteral("(function (list) { ClearInvisibleLayer(LCLayer, list);"
                                            " list.forEach(function (n) { var m = lcObj['LC' + n]; LCLayer.addLayer(m);"
                                            " if (m.PhaseA !== undefined) { MvmtLayer.addLayer(m.PhaseA); }"
                                            " if (m.PhaseB !== undefined) { MvmtLayer.addLayer(m.PhaseB); } }); return 0; })([")
                                 + numbers.join(QLatin1Char(',')) + QStringLiteral("])"),
                             60000);
    const QString script = record.DrawLCScript(numbers.join(QLatin1Char(',')), FSet, FLegend, kScale, kMaxZoom,
                                               kMvmtOffset);
    if (script.isEmpty())
        return true;
    // Run at the page's top level as the bridge runs it; the page counts the
    // entries it could not apply.
    const QString result =
        FCtl->EvaluateJavaScriptForTest(QStringLiteral("(function () { try { var before = ovikLcStateFailures.count; (0, eval)(")
                                     + JsStr(script)
                                     + QStringLiteral("); var failed = ovikLcStateFailures.count - before;"
                                                      " return failed ? 'failed: ' + failed + ' ' + ovikLcStateFailures.last : 'ok';"
                                                      " } catch (e) { return String(e); } })()"),
                                 60000)
            .toString();
    if (result != QLatin1String("ok")) {
        *failure = result;
        return false;
    }
    return true;
}

void TstMapDelta::Compare(const QList<int> &list, const QString &when)
{
    int shown = -1;
    const QHash<int, TDrawn> drawn = ReadPage(&shown);
    QCOMPARE(drawn.size(), kCount);
    int expectedShown = 0;
    QStringList wrong;
    for (int n : list) {
        const TExpected e = Expected(n);
        const TDrawn d = drawn.value(n);
        if (d.Blink != e.Blink)
            wrong << QStringLiteral("%1 blinks %2, expected %3").arg(n).arg(d.Blink).arg(e.Blink);
        else if (!e.Blink && d.Fill != e.Fill)
            wrong << QStringLiteral("%1 fill %2, expected %3").arg(n).arg(d.Fill, e.Fill);
        for (int ring = 0; ring < 2; ++ring) {
            if (d.Arrow[ring] != e.Arrow[ring])
                wrong << QStringLiteral("%1 ring %2 shows '%3', expected '%4'").arg(n).arg(ring).arg(d.Arrow[ring], e.Arrow[ring]);
            if (!e.Arrow[ring].isEmpty())
                ++expectedShown;
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(when + QLatin1String(": ") + wrong.mid(0, 8).join(QLatin1String("; "))));
    // No other arrow is seen (an arrow taken away is out of sight).
    QCOMPARE(shown, expectedShown);
}

void TstMapDelta::pageFollowsTheStateImage_data()
{
    QTest::addColumn<int>("changing");  // intersections whose state changes per cycle (0: every one)
    QTest::addColumn<bool>("phases");   // only the phases move, the state stays
    QTest::addColumn<bool>("listGaps"); // some markers leave the page's list and come back
    QTest::newRow("every state changing") << 0 << false << false;
    QTest::newRow("a few changing") << 3 << false << false;
    QTest::newRow("phases moving") << 0 << true << false;
    QTest::newRow("markers leaving the list and coming back") << 20 << false << true;
}

void TstMapDelta::pageFollowsTheStateImage()
{
    QFETCH(int, changing);
    QFETCH(bool, phases);
    QFETCH(bool, listGaps);
    QRandomGenerator rng(quint32(changing * 7 + int(phases) * 3 + int(listGaps) + 1));
    // A new record, as after the page loaded: the first cycle sends every marker to a
    // page that still shows what the case before left.
    MainMapPage::TLcMarkerRecord record;
    QList<int> all;
    for (int n = 1; n <= kCount; ++n)
        all << n;
    QList<int> list;
    for (int cycle = 0; cycle < 7; ++cycle) {
        QList<int> targets = all;
        if (changing > 0) {
            targets.clear();
            while (targets.size() < changing) {
                const int n = 1 + int(rng.bounded(kCount));
                if (!targets.contains(n))
                    targets << n;
            }
        }
        for (int n : targets) {
            PSTT_LC_INFO info = FSet.GetLcInfo(n);
            if (phases) {
                info->opr_stat = 1;
                info->oprMode = 4;
                info->flash = 0;
                info->phaseA = int(rng.bounded(2));
                info->phaseB = int(rng.bounded(2));
            } else {
                // Another state each time; now and then out of use or in PPC mode.
                info->opr_stat = (info->opr_stat + 1 + int(rng.bounded(12))) % 13;
                info->oprMode = rng.bounded(8) == 0 ? 3 : int(rng.bounded(3));
                info->flash = rng.bounded(6) == 0 ? 1 : 0;
                info->is_use = rng.bounded(12) != 0;
                info->phaseA = int(rng.bounded(2));
                info->phaseB = int(rng.bounded(2));
            }
        }
        list = all;
        if (listGaps && cycle % 2 == 1) {
            // Every third marker is out of the page's view this cycle.
            list.clear();
            for (int n : all)
                if (n % 3 != 0)
                    list << n;
        }
        QString failure;
        QVERIFY2(Cycle(record, list, &failure), qPrintable(QStringLiteral("cycle %1: %2").arg(cycle).arg(failure)));
        Compare(list, QStringLiteral("cycle %1").arg(cycle));
        if (QTest::currentTestFailed())
            return;
    }
    // A cycle with nothing changed sends nothing and the page stays right.
    QStringList numbers;
    for (int n : list)
        numbers << QString::number(n);
    QCOMPARE(record.DrawLCScript(numbers.join(QLatin1Char(',')), FSet, FLegend, kScale, kMaxZoom, kMvmtOffset), QString());
    Compare(list, QStringLiteral("steady"));
    QCOMPARE(FErrors, QStringList());
}

// Arrows share one canvas that paints them together, batched by colour: each arrow's
// line and head are seen in its own colour, heads of one colour that overlap are
// filled where they overlap, and a hidden arrow leaves nothing on the canvas while
// the others of its colour are painted in the same pass.
void TstMapDelta::arrowsPaintedInTheirColours()
{
    // Arrows placed by container pixels around the map's centre; pixel(x, y) gives
    // "R,G,B,A" of the arrows' canvas at such a point.
    const QString helpers = QStringLiteral(R"JS(
  MvmtLayer.clearLayers();
  var c = map.getSize().divideBy(2);
  function ll(x, y) { return map.containerPointToLatLng([c.x + x, c.y + y]); }
  function arrow(ex, ey, hx, hy, colour) {
    var m = L.simpleMovement([ll(hx, hy), ll((hx + ex) / 2, (hy + ey) / 2), ll(ex, ey), ll(ex, ey + 40)],
                             { color: colour, label: true, text: { text: '\u2460' }, pane: 'paneMvmt',
                               renderer: mvmtRenderer() });
    MvmtLayer.addLayer(m);
    return m;
  }
  function pixel(x, y) {
    var r = mvmtRenderer(), dpr = window.devicePixelRatio || 1;
    var p = map.containerPointToLayerPoint([c.x + x, c.y + y]).subtract(r._bounds.min);
    return Array.prototype.join.call(r._ctx.getImageData(Math.round(p.x * dpr), Math.round(p.y * dpr), 1, 1).data, ',');
  }
)JS");
    const QString script = QStringLiteral(R"JS((function () {%1
  var red = arrow(-300, -150, -200, -150, '#FF0000');
  var blue = arrow(-300, 0, -200, 0, '#0000FF');
  // Two green arrows whose heads overlap near their common tip.
  arrow(100, -150, 200, -150, '#00FF00');
  arrow(100, -135, 200, -150, '#00FF00');
  // A hidden green arrow, and one more red arrow after it.
  var hidden = arrow(100, 100, 200, 100, '#00FF00');
  hidden.setShown(false);
  arrow(-300, 150, -200, 150, '#FF0000');
  red.drawnState(); // paints what waits for the next frame
  return JSON.stringify({
    redHead: pixel(-206, -150), blueHead: pixel(-206, 0), redHead2: pixel(-206, 150),
    redLine: pixel(-270, -150), blueLine: pixel(-270, 0),
    greenOverlap: pixel(194, -149), hiddenHead: pixel(194, 100), hiddenLine: pixel(130, 100),
    shownOnly: !!ovikDrawnArrow(blue) && !ovikDrawnArrow(hidden)
  });
})())JS").arg(helpers);
    const QJsonObject o =
        QJsonDocument::fromJson(FCtl->EvaluateJavaScriptForTest(script, 60000).toString().toUtf8()).object();
    // A head is filled opaque in its arrow's colour.
    QCOMPARE(o.value(QStringLiteral("redHead")).toString(), QStringLiteral("255,0,0,255"));
    QCOMPARE(o.value(QStringLiteral("blueHead")).toString(), QStringLiteral("0,0,255,255"));
    QCOMPARE(o.value(QStringLiteral("redHead2")).toString(), QStringLiteral("255,0,0,255"));
    QCOMPARE(o.value(QStringLiteral("greenOverlap")).toString(), QStringLiteral("0,255,0,255"));
    // A line is stroked in its colour at the arrows' opacity (0.9 of 255).
    for (const char *key : {"redLine", "blueLine"}) {
        const QStringList v = o.value(QLatin1String(key)).toString().split(QLatin1Char(','));
        QCOMPARE(v.size(), 4);
        const int expected[3] = {key[0] == 'r' ? 255 : 0, 0, key[0] == 'b' ? 255 : 0};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(qAbs(v[i].toInt() - expected[i]) <= 2, key);
        QVERIFY2(qAbs(v[3].toInt() - 230) <= 2, key);
    }
    QCOMPARE(o.value(QStringLiteral("hiddenHead")).toString(), QStringLiteral("0,0,0,0"));
    QCOMPARE(o.value(QStringLiteral("hiddenLine")).toString(), QStringLiteral("0,0,0,0"));
    QVERIFY(o.value(QStringLiteral("shownOnly")).toBool());
    QCOMPARE(FErrors, QStringList());
}

// After the markers are reloaded every arrow is sent again: one with the values it
// was built from is the same arrow shown again, one with other points or another
// colour is drawn anew at its new points.
void TstMapDelta::arrowsAfterMarkerReload()
{
    // Arrow values as the console sends them: name, head, middle, end and label
    // points, colour, number shown, number index, head and end angle.
    const QString send = QStringLiteral(R"JS((function () {
  var c = map.getCenter(), d = 0.0004;
  function values(name, shift, colour) {
    var lat = c.lat + shift, lng = c.lng;
    return [name, lat, lng + d, lat + d / 2, lng, lat, lng - d, lat - d / 4, lng, colour, 1, 2, 0, 0];
  }
  applyLcStates([[1, '#FF0000', 0, [values('mvmtReloadSame', 0, '#00FF00'), null]],
                 [2, '#FF0000', 0, [values('mvmtReloadMoved', %1, '%2'), null]]]);
  return 0;
})())JS");
    auto js = [&](const QString &s) { return FCtl->EvaluateJavaScriptForTest(s, 60000); };
    js(send.arg(QStringLiteral("0"), QStringLiteral("#00FF00")));
    js(QStringLiteral("window.ovikBefore = [mvmtObj['mvmtReloadSame'], mvmtObj['mvmtReloadMoved']]; 0"));

    // The main window's reload of the markers, then the markers in view again.
    QString reload;
    MainMapPage::DrawLCMarkers(reload, FLegend, FMarkers, nullptr);
    js(reload + QStringLiteral(" for (var o in lcObj) { LCLayer.addLayer(lcObj[o]); } 0"));
    QCOMPARE(js(QStringLiteral("MvmtLayer.getLayers().length")).toInt(), 0);

    // The moved arrow goes 0.0002 degrees north, in another colour.
    js(send.arg(QStringLiteral("0.0002"), QStringLiteral("#0000FF")));
    const QString check = QStringLiteral(R"JS((function () {
  var c = map.getCenter(), d = 0.0004;
  function drawnAt(lc, shift) {
    var a = ovikDrawnState(lc).A;
    if (!a) { return 'not shown'; }
    var end = map.latLngToLayerPoint(L.latLng(c.lat + shift, c.lng - d));
    var tip = map.latLngToLayerPoint(L.latLng(c.lat + shift, c.lng + d));
    var l = a.line;
    return Math.max(Math.abs(l[0] - end.x), Math.abs(l[1] - end.y),
                    Math.abs(l[l.length - 2] - tip.x), Math.abs(l[l.length - 1] - tip.y)) <= 1 ? 'ok'
        : 'drawn at ' + l.slice(0, 2) + ' .. ' + l.slice(-2) + ', expected ' + [end.x, end.y] + ' .. ' + [tip.x, tip.y];
  }
  return JSON.stringify({
    same: LC1.PhaseA === ovikBefore[0], sameAt: drawnAt(1, 0),
    movedAt: drawnAt(2, 0.0002), movedColour: LC2.PhaseA.options.color
  });
})())JS");
    const QJsonObject o = QJsonDocument::fromJson(js(check).toString().toUtf8()).object();
    QVERIFY(o.value(QStringLiteral("same")).toBool());
    QCOMPARE(o.value(QStringLiteral("sameAt")).toString(), QStringLiteral("ok"));
    QCOMPARE(o.value(QStringLiteral("movedAt")).toString(), QStringLiteral("ok"));
    QCOMPARE(o.value(QStringLiteral("movedColour")).toString(), QStringLiteral("#0000FF"));
    QCOMPARE(FErrors, QStringList());
}

// An entry of a cycle that fails (a marker the page does not hold) neither stops the
// entries after it nor keeps the arrows they change from being painted; a colour
// given to a blinking marker is the colour it takes when the blinking stops.
void TstMapDelta::failedEntryLeavesTheOthersDrawn()
{
    auto js = [&](const QString &s) { return FCtl->EvaluateJavaScriptForTest(s, 60000); };
    const QString check = QStringLiteral(R"JS((function () {
  var c = map.getCenter(), d = 0.0004;
  function values(name, shift) {
    var lat = c.lat + shift, lng = c.lng;
    return [name, lat, lng + d, lat + d / 2, lng, lat, lng - d, lat - d / 4, lng, '#00FF00', 1, 3, 0, 0];
  }
  applyLcStates([[5, '#123456', 0, 0], [6, '#123456', 1]]);
  applyLcStates([[99999, '#FF0000', 0, [values('mvmtNoMarker', 0), null]],
                 [5, '#0000FF', 0, [values('mvmtAfterFailure', 0.0001), null]]]);
  LC6.setColour('#00AA00');
  LC6.stopBlink();
  var a = ovikDrawnState(5).A;
  return JSON.stringify({
    fill5: ovikDrawnState(5).fill, painted: a ? a.name : 'none', failures: ovikLcStateFailures.count,
    fill6: ovikDrawnState(6).fill, blink6: ovikDrawnState(6).blink
  });
})())JS");
    const int failuresBefore = js(QStringLiteral("ovikLcStateFailures.count")).toInt();
    const QJsonObject o = QJsonDocument::fromJson(js(check).toString().toUtf8()).object();
    QCOMPARE(o.value(QStringLiteral("fill5")).toString(), QStringLiteral("#0000FF"));
    QCOMPARE(o.value(QStringLiteral("painted")).toString(), QStringLiteral("mvmtAfterFailure"));
    QCOMPARE(o.value(QStringLiteral("failures")).toInt(), failuresBefore + 1);
    QCOMPARE(o.value(QStringLiteral("fill6")).toString(), QStringLiteral("#00AA00"));
    QVERIFY(!o.value(QStringLiteral("blink6")).toBool());
    // The failed entry is reported once as a warning, not as a script error.
    QCOMPARE(FErrors, QStringList());
}

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    ScriptedMsgDlg boxes; // a missing page file shows a box: never wait for a person
    TstMapDelta t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_map_delta.moc"
