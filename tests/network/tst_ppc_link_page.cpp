// The priority route editor with its real page offscreen on the demo city,
// installed as the program installs it: the page shows the stored direction A
// (links in order, points with their stop entries), a save from the page's own
// route text stores it again and opens the point editor (a link clicked out and in
// again before it makes closing ask; the save ends that), and a malformed route
// text changes nothing and leaves the page working. The on-board unit position
// window on the small page: an OBE ID holding markup shows as text in its popup.
#include <QDir>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "PageScripts.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetworkWindows.h"
#include "network/LinkLocationHistoryUnit.h"
#include "network/PPCLinkUnit.h"
#include "core/texts/KitTexts.h"

namespace {
const char *const kDb = "tst_ppc_link_page";

QStringList Rows(const char *sql)
{
    QStringList out;
    QSqlQuery q(CheckDb::Connection());
    if (!q.exec(QString::fromLatin1(sql))) return {q.lastError().text()};
    while (q.next()) out << q.value(0).toString();
    return out;
}
} // namespace

class TstPpcLinkPage : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    ScriptedMsgDlg *FBoxes = nullptr;

    // A route editor on the demo city's centre, not shown yet.
    static TPPCLinkForm *NewRouteEditor()
    {
        auto *w = new TPPCLinkForm(nullptr);
        w->SetLat("37.5");
        w->SetLng("127.03");
        w->SetZoom("15");
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        const QString page = QDir(QCoreApplication::applicationDirPath()).filePath("html/link_editor.html");
        QVERIFY2(QFileInfo::exists(page), qPrintable(page));
        DM->G_LINK_EDITOR_URL = QUrl::fromLocalFile(page).toString();
        DM->G_MIN_URL =
            QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath("html/min.html")).toString();
        DM->G_TILE_URL.clear();
        DM->G_MAP_BOUNDS = TMapBounds();
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
        QVERIFY(DM->G_LinkGeoJson.contains(QStringLiteral("1221000025")));
        SetMapFrameHost(MapFrameHostOfProgram());
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        SetMapFrameHost({});
        delete FBoxes;
        FDm.reset();
    }

    void realPage()
    {
        QPointer<TPPCLinkForm> w = NewRouteEditor();
        TPageScripts page(w->Page());
        TMapViewController *ctl = page.Ctl;
        QVERIFY(ctl);
        w->show();
        QStringList pageEdits;
        connect(ctl, &TMapViewController::nativeCall, this, [&](const QString &name, const QVariantList &, bool handled) {
            if (name == "pageDirty")
                pageEdits << (handled ? "handled" : "not handled");
        });
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        const auto eval = [&page](const char *js) { return page.Eval(QString::fromLatin1(js)); };
        // Direction A as stored: four links in order, the first two with points.
        QTRY_COMPARE_WITH_TIMEOUT(
            eval("$('#selectedLCTable > tbody > tr').map(function () { return $(this).children('td').eq(1).text() + "
                 "':' + $(this).children('td').eq(3).text(); }).get().join(',')"),
            QStringLiteral("1221000025:Y,1221000027:Y,1221000029:N,1221000031:N"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(eval("detailPoints.map(function (p) { return p.link + '/' + p.num + '/' + p.stops; })"
                                       ".join(',')"),
                                  QStringLiteral("1221000025/1/1.7.30.20/2.18.0.30,1221000025/2/,"
                                                 "1221000027/1/1.7.30.20/2.18.0.30,1221000027/2/"),
                                  30000);
        QCOMPARE(eval("String(linkLayer.getLayers().filter(function (l) { return l.options.color == linkSelColor; })"
                      ".length)"),
                 QStringLiteral("4"));

        // The stored route drawn is no edit. The operator clicks the last link out and
        // in again: the page says it holds edits, and closing asks; No keeps the window.
        QVERIFY(pageEdits.isEmpty());
        const char *clickLast = "linkLayer.getLayers().filter(function (l) {"
                                " return String(l.feature.properties.LINK_ID) === '1221000031'; })[0].fire('click');";
        ctl->ExecuteJavaScript(QString::fromLatin1(clickLast));
        ctl->ExecuteJavaScript(QString::fromLatin1(clickLast));
        QTRY_COMPARE_WITH_TIMEOUT(pageEdits, (QStringList{"handled", "handled"}), 30000);
        FBoxes->clear();
        FBoxes->enqueue(mrNo);
        w->close();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkQuestion);
        QVERIFY(w->isVisible());

        // The page's own route text saved: the same links, the point editor opens.
        FBoxes->clear();
        FBoxes->enqueue(mrYes);
        ctl->ExecuteJavaScript(QStringLiteral("window.saveToDB(routeText(), direction());"));
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 2, 30000);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Rows("SELECT CONCAT(LINK_SEQ, ':', LINK_ID) FROM SCS_M_PPCLINK WHERE RING_SEL = 'A' ORDER BY LINK_SEQ"),
                 QStringList({"1:1221000025", "2:1221000027", "3:1221000029", "4:1221000031"}));
        QTRY_COMPARE_WITH_TIMEOUT(eval("String($('#detail').hasClass('active'))"), QStringLiteral("true"), 30000);
        QCOMPARE(Rows("SELECT COUNT(*) FROM SCS_M_PPCLINK_DETAIL WHERE RING_SEL = 'A'"), QStringList{"6"});

        // A route text without "@": refused, nothing changes, the page still answers.
        const QStringList before = Rows("SELECT CONCAT(LINK_ID, RING_SEL, LINK_SEQ) FROM SCS_M_PPCLINK ORDER BY 1");
        FBoxes->clear();
        FBoxes->enqueue(mrYes);
        ctl->ExecuteJavaScript(QStringLiteral("window.saveToDB('1221000025|1|1', 'A');"));
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 2, 30000);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveFailMsg));
        QCOMPARE(Rows("SELECT CONCAT(LINK_ID, RING_SEL, LINK_SEQ) FROM SCS_M_PPCLINK ORDER BY 1"), before);
        QCOMPARE(eval("String(1 + 1)"), QStringLiteral("2"));

        // Direction B from the page's button.
        ctl->ExecuteJavaScript(QStringLiteral("$('#btn-downstream').click();"));
        QTRY_COMPARE_WITH_TIMEOUT(
            eval("$('#selectedLCTable > tbody > tr').map(function () { return $(this).children('td').eq(1).text(); })"
                 ".get().join(',')"),
            QStringLiteral("1221000032,1221000030,1221000028,1221000026"), 30000);
        QVERIFY2(page.Uncaught().isEmpty(), qPrintable(page.Errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // The page's direction buttons replace the route shown. With a route edited and
    // not saved the switch asks once: No keeps the edited route of direction A with
    // A's button shown again (so a save stores it under A); Yes shows B's stored route.
    void directionSwitchAsksWhileTheRouteHoldsEdits()
    {
        QPointer<TPPCLinkForm> w = NewRouteEditor();
        TPageScripts page(w->Page());
        TMapViewController *ctl = page.Ctl;
        QVERIFY(ctl);
        QStringList calls;
        connect(ctl, &TMapViewController::nativeCall, this, [&](const QString &name, const QVariantList &args, bool) {
            calls << name + (args.isEmpty() ? QString() : ":" + args.at(0).toString());
        });
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        const auto eval = [&page](const char *js) { return page.Eval(QString::fromLatin1(js)); };
        const char *route = "$('#selectedLCTable > tbody > tr').map(function () { return $(this).children('td').eq(1)"
                            ".text(); }).get().join(',')";
        const char *shown = "$('.dir button.active').attr('id')";
        QTRY_COMPARE_WITH_TIMEOUT(eval(route), QStringLiteral("1221000025,1221000027,1221000029,1221000031"), 30000);

        // No edits: the switch asks nothing.
        FBoxes->clear();
        ctl->ExecuteJavaScript(QStringLiteral("$('#btn-downstream').click();"));
        QTRY_COMPARE_WITH_TIMEOUT(eval(route), QStringLiteral("1221000032,1221000030,1221000028,1221000026"), 30000);
        QCOMPARE(FBoxes->count(), 0);
        ctl->ExecuteJavaScript(QStringLiteral("$('#btn-upstream').click();"));
        QTRY_COMPARE_WITH_TIMEOUT(eval(route), QStringLiteral("1221000025,1221000027,1221000029,1221000031"), 30000);
        QCOMPARE(FBoxes->count(), 0);

        // The last link of A clicked out: the page holds an edit.
        calls.clear();
        ctl->ExecuteJavaScript(QStringLiteral("linkLayer.getLayers().filter(function (l) { return "
                                              "String(l.feature.properties.LINK_ID) === '1221000031'; })[0].fire('click');"));
        QTRY_VERIFY_WITH_TIMEOUT(calls.contains("pageDirty"), 30000);
        const QString edited = eval(route);
        QVERIFY(edited != QStringLiteral("1221000025,1221000027,1221000029,1221000031"));

        FBoxes->enqueue(mrNo);
        calls.clear();
        ctl->ExecuteJavaScript(QStringLiteral("$('#btn-downstream').click();"));
        QTRY_VERIFY_WITH_TIMEOUT(calls.contains("loadStream:B-detail"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(eval(shown), QStringLiteral("btn-upstream"), 30000);
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkQuestion);
        QCOMPARE(eval(route), edited);

        FBoxes->enqueue(mrYes);
        ctl->ExecuteJavaScript(QStringLiteral("$('#btn-downstream').click();"));
        QTRY_COMPARE_WITH_TIMEOUT(eval(route), QStringLiteral("1221000032,1221000030,1221000028,1221000026"), 30000);
        QCOMPARE(eval(shown), QStringLiteral("btn-downstream"));
        QCOMPARE(FBoxes->count(), 2);

        // The stored route shown: closing asks nothing.
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
        QCOMPARE(FBoxes->count(), 2);
    }

    void trajectoryPopupShowsText()
    {
        QSqlQuery ins(DM->Con());
        QVERIFY(ins.exec("INSERT INTO SCS_L_TRAJECTORY VALUES ('<b>\"x', '2030-01-01 00:00:00', 375673627, "
                         "1270276196, 37.5, 127.0, 'R<i>1')"));
        QPointer<TLinkLocationHistoryForm> w = new TLinkLocationHistoryForm(nullptr);
        TPageScripts page(w->Page());
        QVERIFY(page.Ctl);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        w->actRecentSearchExecute();
        QVERIFY(w->gtvGrid->GridModel()->RecordCount() >= 1);
        w->btnViewMapClick();
        const auto eval = [&page](const char *js) { return page.Eval(QString::fromLatin1(js)); };
        QTRY_VERIFY_WITH_TIMEOUT(
            eval("String(historyLayer.getLayers().length ? historyLayer.getLayers()[0].count() : 0)").toInt()
                == w->gtvGrid->GridModel()->RecordCount(),
            30000);
        const char *popup = "(function () { var l = historyLayer.getLayers()[0]; "
                            "var i = l._lat.findIndex(function (v) { return Math.abs(v - 37.5673627) < 1e-9; }); "
                            "var d = l.popupContent(i); "
                            "var t = d.querySelectorAll('.textBox'); "
                            "return t[0].textContent + '|' + t[2].textContent + '|' + t[4].textContent + '|' + "
                            "d.querySelectorAll('b, i').length; })()";
        QCOMPARE(eval(popup), QStringLiteral("<b>\"x|37.5673627|R<i>1|0"));
        QVERIFY2(page.Uncaught().isEmpty(), qPrintable(page.Errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }
};

QTEST_MAIN(TstPpcLinkPage)
#include "tst_ppc_link_page.moc"
