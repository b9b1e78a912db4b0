// The phase operation history with the real monitor page offscreen, installed as
// the program installs it: after a search of plan class item 1 the page's movement
// layer holds the arrows of that class (phase 8 ring A as mvmt170), the arrow whose
// angle is not a number is not there, and the loading has ended.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimeEdit>
#include <QUrl>

#include "CoreKitSupport.h"
#include "PageScripts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "history/HistoryWindows.h"
#include "history/untTCDV_HS_Phase.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

const char *const kDb = "tst_phase_history_page";

// Fills one movement with a fixed short north-south arrow near the record's centre; only the
// number and head angle vary, so the arrows differ only where the test needs them to.
void Arrow(TMovement &m, int no, const QString &headAngle)
{
    m.mvmt_no = no;
    m.head_lat = QStringLiteral("37.5005");
    m.head_lng = QStringLiteral("127.0001");
    m.mid_lat = QStringLiteral("37.5003");
    m.mid_lng = QStringLiteral("127.0001");
    m.end_lat = QStringLiteral("37.5001");
    m.end_lng = QStringLiteral("127.0001");
    m.label_lat = QStringLiteral("37.5002");
    m.label_lng = QStringLiteral("127.0002");
    m.head_angle = headAngle;
    m.end_angle = QStringLiteral("0");
}

} // namespace

class TstPhaseHistoryPage : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;

private slots:
    void initTestCase()
    {
        // The page file is checked before its URL is set, so a missing page fails here with its
        // path instead of later as an empty map.
        QVERIFY(TestDb::create(kDb, true));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        const QString page = QDir(QCoreApplication::applicationDirPath()).filePath("html/lc_monitoring.html");
        QVERIFY2(QFileInfo::exists(page), qPrintable(page));
        DM->G_MONITOR_URL = QUrl::fromLocalFile(page).toString();
        DM->G_TILE_URL.clear(); // no tile server
        RegisterHistoryWindows();
    }
    void cleanupTestCase() { FDm.reset(); }

    void pageHoldsTheArrowsOfTheSearch()
    {
        ScriptedMsgDlg boxes;
        auto live = std::make_shared<TSTT_LC_INFO>();
        live->cx = QStringLiteral("37.5");
        live->cy = QStringLiteral("127.0");
        // Layer names follow the three indices, not the movement number: [1][7][0] is looked up
        // below as mvmt170 and [1][2][1] as mvmt121.
        Arrow(live->Movements[1][7][0], 5, QStringLiteral("90"));
        Arrow(live->Movements[1][2][1], 3, QStringLiteral("180"));
        Arrow(live->Movements[1][0][0], 2, QStringLiteral("north")); // not a number
        Arrow(live->Movements[0][0][0], 1, QStringLiteral("0"));     // another plan class
        // The program's host, with this record as the live one and no layer threads.
        TPhaseHistoryHost host = PhaseHistoryHost();
        QVERIFY(host.MakePage);
        host.LiveRecord = [live](int) { return live; };
        host.StartLayerThreads = {};
        SetPhaseHistoryHost(host);
        QPointer<TfrmTCDV_HS_Phase> w = new TfrmTCDV_HS_Phase;
        w->SetTCDV_ID(1);
        w->resize(1200, 800);
        TPageScripts page(w->Page());
        TMapViewController *ctl = page.Ctl;
        QVERIFY(ctl);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 60000);
        // Before any search the page draws the arrow at [0][0][0]; waiting for mvmt000 makes sure
        // the page's scripts run before the search is checked against it.
        QTRY_COMPARE_WITH_TIMEOUT(ctl->EvaluateJavaScriptForTest("typeof mvmt000", 20000).toString(), QString("object"),
                                  30000);
        // Index 1 is plan class item 1, whose arrows sit at Movements[1].
        w->cbxGennType->setCurrentIndex(1);
        w->edtFromYmd->setDate(QDate(2026, 3, 14));
        w->edtToYmd->setDate(QDate(2026, 3, 14));
        w->actSearch->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 60000);
        // Two layers and no more: the arrow whose head angle is "north" (mvmt100) is not drawn,
        // and class 0's mvmt000 is gone.
        QTRY_COMPARE_WITH_TIMEOUT(ctl->EvaluateJavaScriptForTest("MvmtLayer.getLayers().length", 20000).toInt(), 2,
                                  30000);
        for (const char *name : {"mvmt170", "mvmt121"})
            QCOMPARE(ctl->EvaluateJavaScriptForTest(QStringLiteral("MvmtLayer.hasLayer(%1)").arg(QString::fromLatin1(name)), 20000)
                         .toBool(),
                     true);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("typeof mvmt100", 20000).toString(), QString("undefined"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest("typeof mvmt000", 20000).toString(), QString("undefined"));
        // Script errors on the page and any message box both count as failures even when the
        // layers are right.
        QVERIFY2(page.Uncaught().isEmpty(), qPrintable(page.Errors.join('\n')));
        QCOMPARE(boxes.count(), 0);
        w->close();
        // The window is deleted after closing, so the guarded pointer turning null shows the close
        // is complete.
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    TstPhaseHistoryPage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_phase_history_page.moc"
