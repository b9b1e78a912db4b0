// The priority route editor as an operator uses it, on its real page offscreen
// (label operatorday), for a stored direction of one link and one of several: the
// route panel opens with the stored route (table, direction buttons, Save) and its
// handle on the map closes and opens it; the direction buttons switch the route
// shown; a click on a link joins the route or takes a joined link out again, and
// the panel shows what the click did; Save stores the route and a new window reads
// it back; closing with unsaved edits asks first.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>
#include <memory>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "PageScripts.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/NetworkWindows.h"
#include "network/PPCLinkUnit.h"
#include "windowkit/MapWindowFrame.h"

namespace {
const char *const kDb = "tst_ppc_route_day";
const char *const kTables[] = {"SCS_M_PPCLINK", "SCS_M_PPCLINK_DETAIL", "SCS_M_PPCSTOP_TIME"};

QStringList Rows(const char *sql)
{
    QStringList out;
    QSqlQuery q(CheckDb::Connection());
    if (!q.exec(QString::fromLatin1(sql))) return {q.lastError().text()};
    while (q.next()) out << q.value(0).toString();
    return out;
}

// The route table as the panel shows it: "number:link:points" per row.
const char *const kTable = "$('#selectedLCTable > tbody > tr').map(function () { var c = $(this).children('td'); "
                           "return c.eq(0).text() + ':' + c.eq(1).text() + ':' + c.eq(3).text(); }).get().join(',')";
// Whether an element is drawn and on top at its centre, inside the page.
const char *const kOnTop = "(function (id) { var e = document.getElementById(id); if (!e) return 'none';"
                           " var r = e.getBoundingClientRect(); if (!r.width || !r.height) return 'not drawn';"
                           " if (r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight) return 'outside';"
                           " var t = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);"
                           " return t && (t === e || e.contains(t)) ? 'on top' : 'covered'; })";
// A click on a link of the map, as the operator's mouse gives it.
QString ClickLink(const char *id)
{
    return QStringLiteral("linkLayer.getLayers().filter(function (l) { return String(l.feature.properties.LINK_ID) "
                          "=== '%1'; })[0].fire('click');")
        .arg(QLatin1String(id));
}
QString LinkColour(const char *id)
{
    return QStringLiteral("(function () { var l = linkLayer.getLayers().filter(function (l) { return "
                          "String(l.feature.properties.LINK_ID) === '%1'; })[0]; return l.options.color == linkSelColor "
                          "? 'selected' : l.options.color == linkDefColor ? 'default' : l.options.color; })()")
        .arg(QLatin1String(id));
}
} // namespace

class TstPpcRouteDay : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    ScriptedMsgDlg *FBoxes = nullptr;
    QPointer<TPPCLinkForm> FWindow;
    std::unique_ptr<TPageScripts> FPage;

    QString Eval(const QString &js) { return FPage->Eval(js); }
    QString OnTop(const char *id) { return Eval(QString::fromLatin1(kOnTop) + "('" + id + "')"); }
    void Run(const QString &js) { FPage->Run(js); }

    // A route editor on the demo city's centre, shown with its page loaded.
    bool Open()
    {
        FWindow = new TPPCLinkForm(nullptr);
        FWindow->SetLat("37.5");
        FWindow->SetLng("127.03");
        FWindow->SetZoom("15");
        FPage = std::make_unique<TPageScripts>(FWindow->Page());
        if (!FPage->Ctl) return false;
        FWindow->show();
        return QTest::qWaitFor([this] { return !FWindow->Page()->IsLoading(); }, 60000);
    }
    void CloseWithoutEdits()
    {
        if (!FWindow) return;
        QVERIFY2(FPage->Uncaught().isEmpty(), qPrintable(FPage->Errors.join('\n')));
        FWindow->close();
        QTRY_VERIFY_WITH_TIMEOUT(FWindow.isNull(), 30000);
    }

    // The stored direction A of each case, as the table shows it.
    static void RouteCases()
    {
        QTest::addColumn<bool>("oneLink");
        QTest::addColumn<QString>("routeA");
        QTest::newRow("one link") << true << QStringLiteral("1:1221000025:Y");
        QTest::newRow("several links")
            << false << QStringLiteral("1:1221000025:Y,2:1221000027:Y,3:1221000029:N,4:1221000031:N");
    }
    // Direction A holds only its first link (with its points) in the one-link case.
    void StoreCase(bool oneLink)
    {
        if (!oneLink) return;
        QString err;
        QVERIFY2(TestDb::runScript(kDb,
                                   "DELETE FROM SCS_M_PPCLINK WHERE RING_SEL = 'A' AND LINK_SEQ > 1;"
                                   "DELETE FROM SCS_M_PPCLINK_DETAIL WHERE RING_SEL = 'A' AND LINK_SEQ > 1;"
                                   "DELETE FROM SCS_M_PPCSTOP_TIME WHERE RING_SEL = 'A' AND LINK_SEQ > 1;",
                                   &err),
                 qPrintable(err));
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
        DM->G_TILE_URL.clear();
        DM->G_MAP_BOUNDS = TMapBounds();
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
        QVERIFY(DM->G_LinkGeoJson.contains(QStringLiteral("1221000033")));
        SetMapFrameHost(MapFrameHostOfProgram());
        QString sql, err;
        for (const char *t : kTables) sql += QStringLiteral("CREATE TABLE BAK_%1 AS SELECT * FROM %1;").arg(QLatin1String(t));
        QVERIFY2(TestDb::runScript(kDb, sql, &err), qPrintable(err));
        FBoxes = new ScriptedMsgDlg;
    }
    void init()
    {
        // Every case starts from the demo city's route.
        QString sql, err;
        for (const char *t : kTables)
            sql += QStringLiteral("DELETE FROM %1; INSERT INTO %1 SELECT * FROM BAK_%1;").arg(QLatin1String(t));
        QVERIFY2(TestDb::runScript(kDb, sql, &err), qPrintable(err));
        FBoxes->clear();
    }
    void cleanup()
    {
        if (FWindow) {
            FBoxes->enqueue(mrYes); // drop what a failed case left
            FWindow->close();
            QTRY_VERIFY_WITH_TIMEOUT(FWindow.isNull(), 30000);
        }
    }
    void cleanupTestCase()
    {
        SetMapFrameHost({});
        delete FBoxes;
        FDm.reset();
    }

    // The panel opens with the stored route: its table, both direction buttons and
    // Save drawn on top inside the page; the handle beside it closes the panel and
    // opens it again on the table.
    void storedRouteShown_data() { RouteCases(); }
    void storedRouteShown()
    {
        QFETCH(bool, oneLink);
        QFETCH(QString, routeA);
        StoreCase(oneLink);
        QVERIFY(Open());
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), routeA, 30000);
        QCOMPARE(Eval("$('.dir button.active').attr('id')"), QStringLiteral("btn-upstream"));
        for (const char *id : {"selectedLCTable", "btn-upstream", "btn-downstream", "btn-save", "sidebar-handle"})
            QVERIFY2(OnTop(id) == "on top", qPrintable(QStringLiteral("%1: %2").arg(id, OnTop(id))));
        QCOMPARE(Eval("$('#sidebar-handle').text()"), QStringLiteral("☰ 노선"));

        Run("document.getElementById('sidebar-handle').click();");
        QTRY_COMPARE_WITH_TIMEOUT(OnTop("btn-save"), QStringLiteral("not drawn"), 30000);
        QCOMPARE(OnTop("sidebar-handle"), QStringLiteral("on top"));
        Run("document.getElementById('sidebar-handle').click();");
        QTRY_COMPARE_WITH_TIMEOUT(OnTop("btn-save"), QStringLiteral("on top"), 30000);
        QCOMPARE(Eval(kTable), routeA);
        QCOMPARE(FBoxes->count(), 0);
        CloseWithoutEdits();
        QCOMPARE(FBoxes->count(), 0);
    }

    // The page's own texts in the console's language at the start, and after a
    // switch while the window is open.
    void pageTextsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts"); // handle, Save, link column; then in the other language
        QTest::newRow("Korean") << int(TsiLangDispatcher::LangKorean)
                                << QStringList{"☰ 노선", "저장", "링크 ID", "☰ Route", "Save", "Link ID"};
        QTest::newRow("English") << int(TsiLangDispatcher::LangEnglish)
                                 << QStringList{"☰ Route", "Save", "Link ID", "☰ 노선", "저장", "링크 ID"};
    }
    void pageTextsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        TsiLangDispatcher *lang = TsiLangDispatcher::instance();
        lang->SetActiveLanguage(language);
        const bool opened = Open();
        if (!opened) lang->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QVERIFY(opened);
        const QString shown = "[$('#sidebar-handle').text(), $('#btn-save').text(), "
                              "$('#selectedLCTable > thead th').eq(1).text()].join('|')";
        QTRY_COMPARE_WITH_TIMEOUT(Eval(shown), texts.mid(0, 3).join('|'), 30000);
        lang->SetActiveLanguage(TsiLangDispatcher::LangKorean + TsiLangDispatcher::LangEnglish - language);
        QTRY_COMPARE_WITH_TIMEOUT(Eval(shown), texts.mid(3, 3).join('|'), 30000);
        lang->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        CloseWithoutEdits();
    }

    // B's stored route replaces A's and back; the buttons show the direction.
    void directionSwitch_data() { RouteCases(); }
    void directionSwitch()
    {
        QFETCH(bool, oneLink);
        QFETCH(QString, routeA);
        StoreCase(oneLink);
        QVERIFY(Open());
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), routeA, 30000);
        Run("document.getElementById('btn-downstream').click();");
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable),
                                  QStringLiteral("1:1221000032:Y,2:1221000030:Y,3:1221000028:N,4:1221000026:N"), 30000);
        QCOMPARE(Eval("$('.dir button.active').attr('id')"), QStringLiteral("btn-downstream"));
        QCOMPARE(Eval(LinkColour("1221000025")), QStringLiteral("default"));
        QCOMPARE(Eval(LinkColour("1221000032")), QStringLiteral("selected"));
        QCOMPARE(OnTop("btn-save"), QStringLiteral("on top"));
        Run("document.getElementById('btn-upstream').click();");
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), routeA, 30000);
        QCOMPARE(Eval("$('.dir button.active').attr('id')"), QStringLiteral("btn-upstream"));
        QCOMPARE(Eval(LinkColour("1221000025")), QStringLiteral("selected"));
        QCOMPARE(Eval(LinkColour("1221000032")), QStringLiteral("default"));
        QCOMPARE(FBoxes->count(), 0);
        CloseWithoutEdits();
    }

    // With the panel closed, a click on a link of the default colour joins it at the
    // end of the route and the panel opens on the table; the row's remove button and
    // a click on a joined link take links out again.
    void linkAddedAndRemoved_data() { RouteCases(); }
    void linkAddedAndRemoved()
    {
        QFETCH(bool, oneLink);
        QFETCH(QString, routeA);
        StoreCase(oneLink);
        QVERIFY(Open());
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), routeA, 30000);
        const int rows = routeA.count(',') + 1;
        Run("document.getElementById('sidebar-handle').click();");
        QTRY_COMPARE_WITH_TIMEOUT(OnTop("btn-save"), QStringLiteral("not drawn"), 30000);

        Run(ClickLink("1221000033"));
        const QString added = routeA + QStringLiteral(",%1:1221000033:N").arg(rows + 1);
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), added, 30000);
        QCOMPARE(Eval(LinkColour("1221000033")), QStringLiteral("selected"));
        QTRY_COMPARE_WITH_TIMEOUT(OnTop("btn-save"), QStringLiteral("on top"), 30000);

        // The new row's remove button: the link leaves the route and the map's selection.
        Run("$('#selectedLCTable > tbody > tr[data-link=\"1221000033\"] button.remove').click();");
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), routeA, 30000);
        QCOMPARE(Eval(LinkColour("1221000033")), QStringLiteral("default"));

        // A click on the route's first link takes it out; the rest move up.
        Run(ClickLink("1221000025"));
        const QString rest = oneLink ? QString() : QStringLiteral("1:1221000027:Y,2:1221000029:N,3:1221000031:N");
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), rest, 30000);
        QCOMPARE(Eval(LinkColour("1221000025")), QStringLiteral("default"));
        QCOMPARE(OnTop("btn-save"), QStringLiteral("on top"));
        // Nothing was stored.
        QCOMPARE(Rows("SELECT COUNT(*) FROM SCS_M_PPCLINK WHERE RING_SEL = 'A'"),
                 QStringList{QString::number(rows)});
        FBoxes->enqueue(mrYes);
        FWindow->close();
        QTRY_VERIFY_WITH_TIMEOUT(FWindow.isNull(), 30000);
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkQuestion);
    }

    // A link joined and saved: the rows of direction A in the table's order, a point
    // for the new link, the point editor open; a new window reads the route back.
    void savedAndReadBack_data() { RouteCases(); }
    void savedAndReadBack()
    {
        QFETCH(bool, oneLink);
        QFETCH(QString, routeA);
        StoreCase(oneLink);
        QVERIFY(Open());
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), routeA, 30000);
        const int rows = routeA.count(',') + 1;
        Run(ClickLink("1221000033"));
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), routeA + QStringLiteral(",%1:1221000033:N").arg(rows + 1), 30000);
        const QString length = Eval("$('#selectedLCTable > tbody > tr[data-link=\"1221000033\"] > td').eq(2).text()");
        QVERIFY2(length.toInt() > 300 && length.toInt() < 500, qPrintable(length)); // the link is 420 m

        FBoxes->enqueue(mrYes);
        Run("document.getElementById('btn-save').click();");
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 2, 30000);
        QCOMPARE(FBoxes->requests().at(0).kind, mkQuestion);
        QCOMPARE(FBoxes->last().text, QStringLiteral("저장되었습니다."));
        QStringList stored = oneLink ? QStringList{"1:1221000025"}
                                     : QStringList{"1:1221000025", "2:1221000027", "3:1221000029", "4:1221000031"};
        stored << QStringLiteral("%1:1221000033").arg(rows + 1);
        QCOMPARE(Rows("SELECT CONCAT(LINK_SEQ, ':', LINK_ID) FROM SCS_M_PPCLINK WHERE RING_SEL = 'A' ORDER BY LINK_SEQ"),
                 stored);
        QCOMPARE(Rows("SELECT CONCAT(NODE_FID, '>', NODE_TID, ' ', LINK_LEN) FROM SCS_M_PPCLINK "
                      "WHERE RING_SEL = 'A' AND LINK_ID = '1221000033'"),
                 QStringList{"1220000019>1220000022 " + length});
        QCOMPARE(Rows("SELECT CONCAT(LINK_SEQ, ':', NUM) FROM SCS_M_PPCLINK_DETAIL "
                      "WHERE RING_SEL = 'A' AND LINK_ID = '1221000033'"),
                 QStringList{QStringLiteral("%1:1").arg(rows + 1)});
        QTRY_COMPARE_WITH_TIMEOUT(Eval("String($('#detail').hasClass('active') && $('#sidebar').is(':visible'))"),
                                  QStringLiteral("true"), 30000);
        // Saved: closing asks nothing.
        CloseWithoutEdits();
        QCOMPARE(FBoxes->count(), 2);

        // Every stored link has points now.
        QVERIFY(Open());
        QStringList shown;
        for (int i = 0; i < stored.size(); ++i) shown << stored.at(i) + QStringLiteral(":Y");
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), shown.join(','), 30000);
        QCOMPARE(OnTop("btn-save"), QStringLiteral("on top"));
        CloseWithoutEdits();
        QCOMPARE(FBoxes->count(), 2);
    }

    // A link joined and not saved: closing asks; No keeps the window and the edit,
    // Yes closes it and the stored route is as it was.
    void closingAsksBeforeEditsAreDropped_data() { RouteCases(); }
    void closingAsksBeforeEditsAreDropped()
    {
        QFETCH(bool, oneLink);
        QFETCH(QString, routeA);
        StoreCase(oneLink);
        QVERIFY(Open());
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), routeA, 30000);
        const QStringList before =
            Rows("SELECT CONCAT(RING_SEL, LINK_SEQ, ':', LINK_ID) FROM SCS_M_PPCLINK ORDER BY RING_SEL, LINK_SEQ");
        Run(ClickLink("1221000033"));
        const QString edited = routeA + QStringLiteral(",%1:1221000033:N").arg(routeA.count(',') + 2);
        QTRY_COMPARE_WITH_TIMEOUT(Eval(kTable), edited, 30000);

        FBoxes->enqueue(mrNo);
        FWindow->close();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkQuestion);
        QVERIFY(FWindow && FWindow->isVisible());
        QCOMPARE(Eval(kTable), edited);

        FBoxes->enqueue(mrYes);
        FWindow->close();
        QTRY_VERIFY_WITH_TIMEOUT(FWindow.isNull(), 30000);
        QCOMPARE(FBoxes->count(), 2);
        QCOMPARE(FBoxes->last().kind, mkQuestion);
        QCOMPARE(Rows("SELECT CONCAT(RING_SEL, LINK_SEQ, ':', LINK_ID) FROM SCS_M_PPCLINK ORDER BY RING_SEL, LINK_SEQ"),
                 before);
    }
};

QTEST_MAIN(TstPpcRouteDay)
#include "tst_ppc_route_day.moc"
