// The group membership editor with its real page offscreen, installed as the
// program installs it: the page reports its end of loading with and without map
// bounds; a click on a link that has an opposite twin chooses both and a second
// click neither, and the outline the page hands back says so; texts with quotes
// and a closing script tag reach the page as texts.
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <memory>

#include "CoreKitSupport.h"
#include "PageScripts.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "plans/SaConfPage.h"

namespace {

const char *const kDb = "tst_sa_conf_page";
const QString kOdd = QStringLiteral("a\"b'</script><script>window.evil = 1;</script>");

// Links 101 (N1 to N2) and 102 (N2 to N1) are twins; 103 (N2 to N3) is one-way.
const char *const kLinks =
    "{\"type\":\"FeatureCollection\",\"features\":["
    "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"101\",\"F_NODE\":\"N1\",\"T_NODE\":\"N2\"},"
    "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.0,37.5],[127.001,37.5]]}},"
    "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"102\",\"F_NODE\":\"N2\",\"T_NODE\":\"N1\"},"
    "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.001,37.5],[127.0,37.5]]}},"
    "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"103\",\"F_NODE\":\"N2\",\"T_NODE\":\"N3\"},"
    "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.001,37.5],[127.002,37.501]]}}]}";

QString LinkListOf(const QString &outline)
{
    return QJsonDocument::fromJson(outline.toUtf8()).object().value("properties").toObject().value("linkList").toString();
}

} // namespace

class TstSaConfPage : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;

    // An editor on the real page; the errors the page writes are collected.
    struct TOpen
    {
        QPointer<TfrmSA_E_Conf> W;
        TMapViewController *Ctl = nullptr;
        std::unique_ptr<TPageScripts> Page;
    };
    void Open(TOpen &o)
    {
        o.W = new TfrmSA_E_Conf(nullptr);
        o.W->SetLat("37.5");
        o.W->SetLng("127.0");
        o.W->SetZoom("17");
        o.W->resize(1000, 700);
        o.Page = std::make_unique<TPageScripts>(o.W->Page());
        o.Ctl = o.Page->Ctl;
        QVERIFY(o.Ctl);
        o.W->show();
        QTRY_VERIFY_WITH_TIMEOUT(!o.W->Page()->IsLoading(), 60000);
        QVERIFY(o.W->SelectedSANoForTest() > 0);
    }
    void Close(TOpen &o)
    {
        QVERIFY2(o.Page->Uncaught().isEmpty(), qPrintable(o.Page->Errors.join('\n')));
        o.W->close();
        QTRY_VERIFY_WITH_TIMEOUT(o.W.isNull(), 30000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        const QString page = QDir(QCoreApplication::applicationDirPath()).filePath("html/min.html");
        QVERIFY2(QFileInfo::exists(page), qPrintable(page));
        DM->G_MIN_URL = QUrl::fromLocalFile(page).toString();
        DM->G_TILE_URL.clear();   // no tile server
        DM->G_MAP_NAME = kOdd;
        DM->G_LinkGeoJson = QString::fromLatin1(kLinks);
        DM->G_NodeGeoJson.clear();
        DM->G_APP_CTRL_PORT = 1;  // nothing answers the layer requests
        TSaConfHost host = SaConfHostOfProgram();
        host.FillSetup = [](SaMembers::TPageSetup &s) {
            s.MarkerColor = "#FF00FF";
            SaMembers::TPageMarker m;
            m.LcNo = 7;
            m.Lat = "37.5005";
            m.Lng = "127.0005";
            m.Name = kOdd;
            m.Radius = 15;
            m.Sides = 35;
            s.Markers << m;
        };
        SetSaConfHost(host);
    }
    void cleanupTestCase() { FDm.reset(); }

    // The end of loading arrives with the bounds set and with none.
    void loadEndArrives_data()
    {
        QTest::addColumn<QStringList>("bounds");
        QTest::newRow("bounds") << QStringList{"37.0", "126.5", "38.0", "127.5"};
        QTest::newRow("empty bounds") << QStringList{"", "", "", ""};
    }
    void loadEndArrives()
    {
        QFETCH(QStringList, bounds);
        DM->G_MAP_BOUNDS.FSouth = bounds[0];
        DM->G_MAP_BOUNDS.FWest = bounds[1];
        DM->G_MAP_BOUNDS.FNorth = bounds[2];
        DM->G_MAP_BOUNDS.FEast = bounds[3];
        TOpen o;
        Open(o);
        QCOMPARE(o.Ctl->EvaluateJavaScriptForTest("typeof SALayer").toString(), QString("object"));
        Close(o);
    }

    // Quotes and a closing script tag in a marker name and the map name stay texts.
    void oddTextsStayTexts()
    {
        TOpen o;
        Open(o);
        QCOMPARE(o.Ctl->EvaluateJavaScriptForTest("lcObj['LC7'].options.text.text").toString(), kOdd);
        QCOMPARE(o.Ctl->EvaluateJavaScriptForTest("typeof window.evil").toString(), QString("undefined"));
        Close(o);
    }

    // A click on 101 chooses 101 and its twin 102; the outline holds both lines.
    // A second click chooses neither. A click on one-way 103 chooses it alone.
    void linkClicks()
    {
        TOpen o;
        Open(o);
        o.Ctl->EvaluateJavaScriptForTest("linkObj['101'].fire('click'); 1");
        QTRY_COMPARE_WITH_TIMEOUT(LinkListOf(o.W->SAGeoJSON()), QString("101,102"), 30000);
        QVERIFY(o.W->LCEdited());
        const QJsonObject outline = QJsonDocument::fromJson(o.W->SAGeoJSON().toUtf8()).object();
        QCOMPARE(outline.value("type").toString(), QString("Feature"));
        const QJsonObject geometry = outline.value("geometry").toObject();
        QCOMPARE(geometry.value("type").toString(), QString("MultiLineString"));
        const QJsonArray lines = geometry.value("coordinates").toArray();
        QCOMPARE(lines.size(), 2);
        // Positions as [longitude, latitude].
        QCOMPARE(lines[0].toArray()[0].toArray()[0].toDouble(), 127.0);
        QCOMPARE(lines[0].toArray()[0].toArray()[1].toDouble(), 37.5);
        QCOMPARE(o.Ctl->EvaluateJavaScriptForTest("linkObj['102'].options.color").toString(), QString("#ff0000"));

        o.Ctl->EvaluateJavaScriptForTest("linkObj['102'].fire('click'); 1");
        QTRY_COMPARE_WITH_TIMEOUT(LinkListOf(o.W->SAGeoJSON()), QString(""), 30000);
        QVERIFY(o.W->SAGeoJSON().contains("\"linkList\":\"\""));
        QCOMPARE(o.Ctl->EvaluateJavaScriptForTest("LCList.length").toInt(), 0);
        QCOMPARE(o.Ctl->EvaluateJavaScriptForTest("linkObj['101'].options.color").toString(), QString("#548cba"));

        o.Ctl->EvaluateJavaScriptForTest("linkObj['103'].fire('click'); 1");
        QTRY_COMPARE_WITH_TIMEOUT(LinkListOf(o.W->SAGeoJSON()), QString("103"), 30000);
        // The chosen links are an unsaved outline: closing asks before it is dropped.
        ScriptedMsgDlg boxes;
        boxes.enqueue(mrYes);
        Close(o);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?"));
    }

    // A stored outline is drawn: its links chosen again, a changed group clears them.
    void storedOutlineDrawn()
    {
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = '{\"type\":\"Feature\",\"properties\":"
                       "{\"linkList\":\"101,102\",\"note\":\"x</script>\"},\"geometry\":{\"type\":"
                       "\"MultiLineString\",\"coordinates\":[]}}' WHERE SA_NO = 1"));
        TOpen o;
        Open(o);
        QCOMPARE(o.W->SelectedSANoForTest(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(o.Ctl->EvaluateJavaScriptForTest("LCList.length").toInt(), 2, 30000);
        QCOMPARE(o.Ctl->EvaluateJavaScriptForTest("sel.join(',')").toString(), QString("101,102"));
        o.W->gtvSAList->FocusRecord(1);
        QTRY_COMPARE_WITH_TIMEOUT(o.Ctl->EvaluateJavaScriptForTest("LCList.length").toInt(), 0, 30000);
        Close(o);
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    TstSaConfPage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sa_conf_page.moc"
