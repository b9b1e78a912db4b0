// What an operator meets in the history windows on a working day (label operatorday):
//   - the demo history ends at the time it was made for: no row after it, the newest
//     detector and traffic rows the last five-minute step before it;
//   - the intersection and detector statistics charts show the whole result of one
//     search: every row a point, the bottom axis over the first N rows, the left axis
//     over every shown value, the legend's divisors applied once.
#include <algorithm>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTest>

#include "CoreKitSupport.h"
#include "HistoryFixture.h"
#include "core/grid/GridModel.h"
#include "core/services/Quorval.h"
#include "history/DetectorListView.h"
#include "history/HistoryWindows.h"
#include "history/untTCDV_TR_Stt.h"
#include "history/untTFDT_HS_Stt.h"

using namespace HistoryFixture;

namespace {

// The history is made for two days ending at 10:32 of the fixture's day.
const char *const kUntil = "2026-03-14 10:32:00";

} // namespace

class TestOperatorHistory : public QObject
{
    Q_OBJECT
    THistoryDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_operator_history"), 1, {QStringLiteral("--until"), QString::fromLatin1(kUntil)}));
        RegisterHistoryWindows();
    }

    // ---------------------------------------------------------------- the demo history

    void historyEndsAtItsTime_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("newest"); // the latest row's time
        // Five-minute rows: the step of 10:30 is the last before 10:32.
        QTest::newRow("detector log") << "SCS_L_TFDT" << "TFDT_CREDATE" << "2026-03-14 10:30:00";
        QTest::newRow("latest detector data") << "SCS_T_TFDT" << "TFDT_CREDATE" << "2026-03-14 10:30:00";
        QTest::newRow("approach traffic log") << "SCS_L_INTTRAFFIC" << "INT_CREDATE" << "2026-03-14 10:30:00";
        QTest::newRow("latest approach traffic") << "SCS_T_INTTRAFFIC" << "INT_CREDATE" << "2026-03-14 10:30:00";
        // Rows at random times: only bounded.
        QTest::newRow("events") << "SCS_L_EVENT" << "EVENT_CREDATE" << "";
        QTest::newRow("operator actions") << "SCS_L_USERCONTROL" << "CTL_CREDATE" << "";
        QTest::newRow("group operation") << "SCS_L_SAOPERATE" << "SA_CREDATE" << "";
        QTest::newRow("group merges") << "SCS_L_SAMERGE" << "SA_CREDATE" << "";
        QTest::newRow("cycle records") << "SCS_L_INTOPERATERST" << "INT_CREDATE" << "";
        QTest::newRow("operation requests") << "SCS_L_INTOPERATEREQ" << "INT_CREDATE" << "";
        QTest::newRow("TRC records") << "SCS_L_INTOPERATETRC" << "INT_CREDATE" << "";
    }
    void historyEndsAtItsTime()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, newest);
        const QStringList r = Rows(QStringLiteral("SELECT DATE_FORMAT(MAX(%1), '%Y-%m-%d %H:%i:%s'), COUNT(*),"
                                                  " SUM(%1 >= '2026-03-14 00:00:00') FROM %2")
                                       .arg(column, table));
        QCOMPARE(r.size(), 1);
        const QStringList f = r.first().split('|');
        QVERIFY2(f.value(1).toInt() > 0 && f.value(2).toInt() > 0, qPrintable(table + ": no rows of the last day"));
        QVERIFY2(f.value(0) < QString::fromLatin1(kUntil), qPrintable(table + ": " + f.value(0)));
        if (!newest.isEmpty())
            QCOMPARE(f.value(0), newest);
    }

    // ---------------------------------------------------------------- statistics charts

    void chartsShowTheWholeResultAfterOneSearch_data()
    {
        QTest::addColumn<bool>("detector");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bottomMax"); // the first N rows: 20 quarter hours, 24 hours
        QTest::newRow("intersection, 15 minutes") << false << 0 << 19;
        QTest::newRow("intersection, hours") << false << 1 << 23;
        QTest::newRow("detectors, 15 minutes") << true << 0 << 19;
        QTest::newRow("detectors, hours") << true << 1 << 23;
    }
    void chartsShowTheWholeResultAfterOneSearch()
    {
        QFETCH(bool, detector);
        QFETCH(int, kind);
        QFETCH(int, bottomMax);
        ScriptedMsgDlg boxes;
        std::unique_ptr<TStatsWindow> w;
        QStringList columns;
        if (detector) {
            w = std::make_unique<TfrmTFDT_HS_Stt>();
            w->SetTCDV_ID(13);
            columns = {"TFDT_SMT_CHT", "TFDT_SFR_CHT", "TFDT_OCC", "TFDT_NOCC", "TFDT_VOL", "TFDT_SPD_CHT", "TFDT_DS_CHT"};
        } else {
            w = std::make_unique<TfrmTCDV_TR_Stt>();
            w->SetTCDV_ID(1);
            columns = {"INT_QL", "INT_SPD", "INT_MOVELENGTH", "INT_OCC", "INT_NOCC", "INT_SMT", "INT_VOL", "INT_DS"};
        }
        w->show();
        // A whole day of the history, the volume divided by 10.
        const QDate day(2026, 3, 13);
        w->cbxSearchType->setCurrentIndex(kind);
        w->edtSttYmd->setDate(day);
        w->edtYYYY->setValue(day.year());
        w->edtMM->setValue(day.month());
        const int volume = columns.indexOf(detector ? "TFDT_VOL" : "INT_VOL");
        w->edtLegend.at(volume)->setValue(10);
        QVERIFY(w->Search());
        QCOMPARE(boxes.count(), 0);
        const int rows = w->qryList->RecordCount();
        QVERIFY(rows > bottomMax + 1);

        QCOMPARE(w->DBChart->BottomMin(), 0.0);
        QCOMPARE(w->DBChart->BottomMax(), double(bottomMax));
        for (int k = 0; k < columns.size(); ++k)
            QVERIFY2(SameValues(w->DBChart->Values(k), Column(w->qryList, columns.at(k), k == volume ? 10 : 1)),
                     qPrintable(columns.at(k)));
        QVERIFY(w->DBChart->Title(volume).endsWith(" / 10"));
        // The largest value the shown series hold: the left axis reaches it.
        double largest = 0;
        for (int k = 0; k < w->DBChart->SeriesCount(); ++k)
            if (w->DBChart->Shown(k))
                for (double v : w->DBChart->Values(k))
                    largest = std::max(largest, v);
        QVERIFY(largest > 0);
        QVERIFY2(w->DBChart->LeftMax() >= largest,
                 qPrintable(QString("left axis up to %1, values up to %2").arg(w->DBChart->LeftMax()).arg(largest)));
        // Redraw changes nothing.
        w->btnReverseDayPlanCbx->click();
        QCOMPARE(w->DBChart->BottomMax(), double(bottomMax));
        QVERIFY(SameValues(w->DBChart->Values(volume), Column(w->qryList, columns.at(volume), 10)));
    }
};

QTEST_MAIN(TestOperatorHistory)
#include "tst_operator_history.moc"
