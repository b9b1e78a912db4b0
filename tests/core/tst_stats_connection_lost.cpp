// The detector status and the traffic statistics windows with the database server
// gone: a search says that the connection was lost and the rows stay, as in every
// other window; once the server is back the next search runs without a box. A
// MariaDB server of this program alone, stopped and started again.
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <memory>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/GridModel.h"
#include "core/Quorval.h"
#include "core/untDM.h"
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

QStringList Rows(const TGridModel *m)
{
    QStringList rows;
    for (int r = 0; r < m->RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->ColumnCount(); ++c)
            cells << m->Text(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}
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

    void searchWithTheServerGone_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("detector status now") << "TfrmTFDT_NOW";
        QTest::newRow("intersection traffic statistics") << "TfrmTCDV_TR_Stt";
        QTest::newRow("detector traffic statistics") << "TfrmTFDT_HS_Stt";
    }
    void searchWithTheServerGone()
    {
        QFETCH(QString, window);
        ScriptedMsgDlg boxes;
        std::unique_ptr<QWidget> w;
        std::function<void()> search;
        const TGridModel *model = nullptr;
        if (window == "TfrmTFDT_NOW") {
            auto *now = new TfrmTFDT_NOW;
            w.reset(now);
            now->SetTCDV_ID(FLc);
            search = [now] { now->Search(); };
            model = now->Model;
        } else {
            TStatsWindow *stats = window == "TfrmTCDV_TR_Stt" ? static_cast<TStatsWindow *>(new TfrmTCDV_TR_Stt)
                                                                : new TfrmTFDT_HS_Stt;
            w.reset(stats);
            stats->SetTCDV_ID(FLc);
            search = [stats] { stats->Search(); };
            model = stats->qryList;
        }
        w->show();
        search();
        const QStringList before = Rows(model);
        boxes.clear();

        QVERIFY(FServer.Stop());
        search();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().caption, kLostCaption);
        QCOMPARE(boxes.last().text, kLostRead);
        QCOMPARE(Rows(model), before);

        QVERIFY(FServer.Start());
        QSqlDatabase::database("reader", false).close();
        QTest::qWait(600); // past the pause between two attempts of one outage
        boxes.clear();
        search();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(Rows(model), before);
    }
};

QTEST_MAIN(TestStatsConnectionLost)
#include "tst_stats_connection_lost.moc"
