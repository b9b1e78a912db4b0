// The detector status, traffic statistics and the other history windows with the
// database server gone: a search, or the read that follows a number typed or a code
// chosen, says that the connection was lost (once) and the rows stay, as in every
// other window; once the server is back the same step runs without a box. A MariaDB
// server of this program alone, stopped and started again.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <memory>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/grid/GridModel.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "history/DetectorListView.h"
#include "history/TcdvOperateInfoReport.h"
#include "history/untEmAnalysis.h"
#include "history/untEventHistory.h"
#include "history/untTCDV_HS_Phase.h"
#include "history/untTCDV_TR_Stt.h"
#include "history/untTFDT_HS_Stt.h"
#include "history/untTFDT_NOW.h"

namespace {
const char *const kDb = "tst_stats_connection_lost";
} // namespace

#include "DbResilienceFixture.h"

namespace {
const QString kLostCaption = QStringLiteral("데이터베이스 연결 끊김");
const QString kLostRead = QStringLiteral("데이터베이스 연결이 끊어져 조회하지 못했습니다. 화면의 내용은 그대로 있습니다.");
} // namespace

class TestStatsConnectionLost : public QObject
{
    Q_OBJECT
    TOwnServer FServer;
    std::unique_ptr<TestConsole::Folder> FFolder;
    std::unique_ptr<TDM> FDm;
    int FLc = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(SetUpServer(FServer, kDb));
        FFolder = std::make_unique<TestConsole::Folder>(kDb, "[COM-ENV]\nDB_CONNECTION_TIMEOUT=5\n", FServer.Port);
        FDm = std::make_unique<TDM>(FFolder->path(), "signal-console");
        DM = FDm.get();
        QVERIFY(FDm->DataModuleCreate());
        FDm->SetErrorFilterActive(true); // as once the main window exists
        QSqlQuery q(FServer.Open("reader"));
        QVERIFY(q.exec("SELECT INT_LCNO FROM SCS_M_TFDTOPERATE ORDER BY INT_LCNO LIMIT 1"));
        QVERIFY(q.next());
        FLc = q.value(0).toInt();
    }
    void cleanup()
    {
        if (!FServer.Open("reader").isOpen())
            QVERIFY(FServer.Start());
    }
    void cleanupTestCase()
    {
        FDm.reset();
        QSqlDatabase::removeDatabase("reader");
        FServer.Stop();
    }

    // step: what the operator does (a search, a number typed, a code chosen); the
    // step is taken with the intersection shown, then with the server gone with
    // another one, then with the server back with the first again.
    void searchWithTheServerGone_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("step");
        QTest::newRow("detector status now") << "TfrmTFDT_NOW" << "search";
        QTest::newRow("intersection traffic statistics") << "TfrmTCDV_TR_Stt" << "search";
        QTest::newRow("detector traffic statistics") << "TfrmTFDT_HS_Stt" << "search";
        QTest::newRow("detector traffic statistics, number typed") << "TfrmTFDT_HS_Stt" << "number";
        QTest::newRow("phase history") << "TfrmTCDV_HS_Phase" << "search";
        QTest::newRow("analysis chart") << "TfrmEmAnalysis" << "search";
        QTest::newRow("analysis, number typed") << "TfrmEmAnalysis" << "number";
        QTest::newRow("event history, event code chosen") << "TfrmEventHistory" << "code";
        QTest::newRow("operating report, police code stepped") << "TFormTcdvOperateInfoReport" << "code";
        QTest::newRow("operating report, police code and Enter") << "TFormTcdvOperateInfoReport" << "enter";
    }
    void searchWithTheServerGone()
    {
        QFETCH(QString, window);
        QFETCH(QString, step);
        ScriptedMsgDlg boxes;
        std::unique_ptr<QWidget> w;
        std::function<void(int lc)> act;
        std::function<QStringList()> shown;
        if (window == "TfrmTFDT_NOW") {
            auto *now = new TfrmTFDT_NOW;
            w.reset(now);
            now->SetTCDV_ID(FLc);
            act = [now](int) { now->Search(); };
            shown = [now] { return ModelRows(now->Model); };
        } else if (window == "TfrmTCDV_TR_Stt" || window == "TfrmTFDT_HS_Stt") {
            TStatsWindow *stats = window == "TfrmTCDV_TR_Stt" ? static_cast<TStatsWindow *>(new TfrmTCDV_TR_Stt)
                                                                : new TfrmTFDT_HS_Stt;
            w.reset(stats);
            stats->SetTCDV_ID(FLc);
            if (step == "search") {
                act = [stats](int) { stats->Search(); };
                shown = [stats] { return ModelRows(stats->qryList); };
            } else {
                act = [stats](int lc) { stats->edtSrchValue->setText(QString::number(lc)); };
                shown = [stats] { return WindowRows(stats); };
            }
        } else if (window == "TfrmTCDV_HS_Phase") {
            auto *phase = new TfrmTCDV_HS_Phase;
            w.reset(phase);
            phase->SetTCDV_ID(FLc);
            act = [phase](int) { phase->Search(); };
            shown = [phase] { return WindowRows(phase); };
        } else if (window == "TfrmEmAnalysis") {
            auto *analysis = new TfrmEmAnalysis;
            w.reset(analysis);
            analysis->SetTCDV_ID(FLc);
            if (step == "search")
                act = [analysis](int) { analysis->actDrawTfdtChartExecute(); };
            else
                act = [analysis](int lc) { analysis->edtTCDV->setText(QString::number(lc)); };
            shown = [analysis] { return WindowRows(analysis); };
        } else if (window == "TfrmEventHistory") {
            auto *events = new TfrmEventHistory;
            w.reset(events);
            QVERIFY(events->cbxDataType2->count() > 1);
            // the intersection tab's code: the first, then another
            act = [this, events](int lc) { events->cbxDataType2->setCurrentIndex(lc == FLc ? 0 : 1); };
            shown = [events] { return WindowRows(events); };
        } else {
            auto *report = new TFormTcdvOperateInfoReport;
            w.reset(report);
            if (step == "code")
                act = [this, report](int lc) {
                    report->bedPolice->setFocus();
                    QTest::keyClick(report->bedPolice, lc == FLc ? Qt::Key_Down : Qt::Key_Up);
                };
            else
                act = [report](int) {
                    report->bedPolice->setFocus();
                    QTest::keyClick(report->bedPolice, Qt::Key_Return);
                };
            shown = [report] { return WindowRows(report); };
        }
        w->show();
        act(FLc);
        const QStringList before = shown();
        boxes.clear();

        QVERIFY(FServer.Stop());
        act(FLc + 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().caption, kLostCaption);
        QCOMPARE(boxes.last().text, kLostRead);
        QCOMPARE(shown(), before);

        QVERIFY(FServer.Start());
        QSqlDatabase::database("reader", false).close();
        QTest::qWait(TDM::AttemptPauseMs + 100); // past the pause between two attempts of one outage
        boxes.clear();
        act(FLc);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(shown(), before);
    }
};

QTEST_MAIN(TestStatsConnectionLost)
#include "tst_stats_connection_lost.moc"
