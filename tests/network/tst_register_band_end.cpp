// The prohibited-hours register with a band that ends at 24:00:00: an edit of its
// start keeps the end of the day as stored; an end the operator changes is stored
// as typed.
#include <QTest>

#include "EditorFixture.h"
#include "RegisterSteps.h"
#include "core/services/Quorval.h"
#include "network/AppEmergencyProhibitionUnit.h"

using EditorFixture::Column;

// Each row of endOfDay starts from one stored band, 23:00:00 to 24:00:00, applies one scripted
// step to row 0, saves, and compares the single band then stored.
class TestRegisterBandEnd : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open("tst_register_band_end", false)); }
    void cleanupTestCase() { FDb.Close(); }

    void endOfDay_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("stored");
        // Start edits keep 24:00:00. End edits store what is typed. The end cell shows hour 0, so
        // minute 30 gives 00:30:00, and hour 23 with minute 0 gives 23:00:00.
        QTest::newRow("start hour edited") << "E 0 FROM_TIME_HH 22" << "22:00:00-24:00:00";
        QTest::newRow("start minute edited") << "E 0 FROM_TIME_MM 30" << "23:30:00-24:00:00";
        QTest::newRow("end minute edited") << "E 0 TO_TIME_MM 30" << "23:00:00-00:30:00";
        QTest::newRow("end hour edited") << "E 0 TO_TIME_HH 23" << "23:00:00-23:00:00";
    }
    void endOfDay()
    {
        QFETCH(QString, step);
        QFETCH(QString, stored);
        // The table is emptied and refilled for each row, so a previous row's save cannot change
        // what this row starts from.
        QVERIFY(FDb.Run("DELETE FROM SCS_M_APP_PROHIBITION; "
                        "INSERT INTO SCS_M_APP_PROHIBITION VALUES ('23:00:00', '24:00:00')"));
        ScriptedMsgDlg boxes;
        TAppEmergencyProhibitionForm w;
        w.show();
        w.actSearch->trigger();
        // The search has to load exactly the one band, so that row 0 in the step is that band.
        QCOMPARE(w.GridModel()->RecordCount(), 1);
        QVERIFY2(RegisterSteps::Step(w, step), qPrintable(step));
        QVERIFY(w.actSaveRegister());
        QCOMPARE(boxes.last().text, QStringLiteral("저장되었습니다."));
        QCOMPARE(Column("SELECT CONCAT(FROM_TIME, '-', TO_TIME) FROM SCS_M_APP_PROHIBITION"), QStringList{stored});
    }
};

QTEST_MAIN(TestRegisterBandEnd)
#include "tst_register_band_end.moc"
