// The prohibited-hours register with bands stored as another console or the
// application may store them (an end of 24:00:00, seconds): each is found again by
// its times as stored, so an edit or a delete changes that row, and a save never
// says "saved" while the row stays; bands equal as times of day are duplicates
// before any statement. The priority board's intersection box applies its number
// on Enter, not on every keystroke.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "EditorFixture.h"
#include "RegisterSteps.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "network/AppEmergencyProhibitionUnit.h"
#include "network/untPPCBoard.h"

using EditorFixture::Column;

namespace {

const char *const kDb = "tst_register_bands";
const char *const kSaved = "저장되었습니다.";
const char *const kDuplicate = "중복된 데이터가 존재합니다.";

QStringList Bands()
{
    return Column(QStringLiteral("SELECT CONCAT(FROM_TIME, '-', TO_TIME) FROM SCS_M_APP_PROHIBITION "
                                 "ORDER BY FROM_TIME, TO_TIME"));
}

} // namespace

class TestRegisterBands : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(kDb, false)); }
    void init() { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); }
    void cleanupTestCase() { FDb.Close(); }

    void storedBands_data()
    {
        QTest::addColumn<QString>("stored");     // the rows before the window opens
        QTest::addColumn<QStringList>("shown");  // hour and minute cells of the last row
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("after");
        const QString midnight = "('23:00:00', '24:00:00'), ('07:30:00', '09:00:00')";
        const QString seconds = "('07:30:15', '09:00:45')";
        QTest::newRow("a band to 24:00 shows midnight and is deleted")
            << midnight << QStringList{"23", "0", "0", "0"} << QStringList{"D 1"} << kSaved
            << QStringList{"07:30:00-09:00:00"};
        QTest::newRow("a band to 24:00 edited keeps its end at 24:00")
            << midnight << QStringList{"23", "0", "0", "0"} << QStringList{"E 1 FROM_TIME_HH 22"} << kSaved
            << QStringList{"07:30:00-09:00:00", "22:00:00-24:00:00"};
        QTest::newRow("a band with seconds is deleted")
            << seconds << QStringList{"7", "30", "9", "0"} << QStringList{"D 0"} << kSaved << QStringList{};
        QTest::newRow("a band with seconds is updated by its stored times")
            << seconds << QStringList{"7", "30", "9", "0"} << QStringList{"E 0 TO_TIME_MM 10"} << kSaved
            << QStringList{"07:30:00-09:10:00"};
        QTest::newRow("an empty minute equals minute 0: a duplicate before any statement")
            << "('07:00:00', '09:00:00')" << QStringList{"7", "0", "9", "0"}
            << QStringList{"A", "E 1 FROM_TIME_HH 7", "E 1 TO_TIME_HH 9", "E 1 TO_TIME_MM 0"} << kDuplicate
            << QStringList{"07:00:00-09:00:00"};
        QTest::newRow("a deleted band leaves its times free")
            << "('07:00:00', '09:00:00')" << QStringList{"7", "0", "9", "0"}
            << QStringList{"D 0", "A", "E 1 FROM_TIME_HH 7", "E 1 TO_TIME_HH 9"} << kSaved
            << QStringList{"07:00:00-09:00:00"};
    }
    void storedBands()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, steps);
        QFETCH(QString, box);
        QFETCH(QStringList, after);
        QVERIFY(FDb.Run("DELETE FROM SCS_M_APP_PROHIBITION; INSERT INTO SCS_M_APP_PROHIBITION VALUES " + stored));
        const QStringList before = Bands();
        ScriptedMsgDlg boxes;
        TAppEmergencyProhibitionForm w;
        w.show();
        w.actSearch->trigger();
        TGridModel *m = w.GridModel();
        // rows in the order of their stored times: the last is the latest
        QStringList cells;
        for (const char *c : {"FROM_TIME_HH", "FROM_TIME_MM", "TO_TIME_HH", "TO_TIME_MM"})
            cells << m->Value(m->RecordCount() - 1, QString::fromLatin1(c)).toString();
        QCOMPARE(cells, shown);
        for (const QString &s : steps)
            QVERIFY2(RegisterSteps::Step(w, s), qPrintable(s));
        const bool ok = w.actSaveRegister();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, box);
        QCOMPARE(ok, box == kSaved);
        QCOMPARE(Bands(), ok ? after : before);
    }

    // Typing a number names the intersection without loading it; Enter loads it,
    // asking once about the unsaved edits of the one shown.
    void intersectionBoxAppliesOnEnter()
    {
        QVERIFY(FDb.Run("DELETE FROM SCS_M_INTPPC; INSERT INTO SCS_M_INTPPC VALUES (1, 7, 100, 'a'), (16, 7, 200, 'b');"
                        "DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (1, 16);"
                        "INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME) VALUES (1, '시청'), (16, '역삼');"));
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TfrmPPCBoard w;
        w.show();
        w.SetTCDV_ID(1);
        QCOMPARE(w.GridModel()->RecordCount(), 1);
        w.GridModel()->EditValue(0, w.GridModel()->ColumnIndex(QStringLiteral("PPCN_COMMENTS")), QStringLiteral("x"));
        boxes.clear();
        w.edtTCDV->setFocus();
        w.edtTCDV->selectAll();
        QTest::keyClicks(w.edtTCDV, QStringLiteral("16"));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.TCDV_ID(), 1);
        QCOMPARE(w.lblTCDV_NAME->text(), QStringLiteral("역삼"));
        QTest::keyClick(w.edtTCDV, Qt::Key_Return);
        QCOMPARE(boxes.count(), 1); // the unsaved edit of intersection 1
        QCOMPARE(w.TCDV_ID(), 16);
        QCOMPARE(w.GridModel()->RecordCount(), 1);
        QCOMPARE(w.GridModel()->Value(0, QStringLiteral("PPC_NUMBER")).toLongLong(), 200);
    }
};

QTEST_MAIN(TestRegisterBands)
#include "tst_register_bands.moc"
