// The spillback parameter window with "All" ticked: Insert and Save of the empty
// row gives the required-field message, the row stays and nothing is written.
#include <QCheckBox>
#include <QTest>

#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "core/services/Quorval.h"
#include "intersection/untSpillbackParameter.h"

using EditorFixture::Column;

class TestSpillbackEmptyRow : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    // A database of its own, separate from tst_spillback's.
    void initTestCase() { QVERIFY(FDb.Open("tst_spillback_empty_row")); }
    void cleanupTestCase() { FDb.Close(); }

    void emptyRowIsNamed()
    {
        QString err;
        // The whole table is cleared, not only intersection 5, so the final COUNT(*) is exactly
        // the two rows inserted here.
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_INTSPILLBACK2;"
                         "INSERT INTO SCS_M_INTSPILLBACK2 VALUES (5, 1, 1, 2, 2, 6), (5, 3, 2, 4, NULL, NULL);",
                         &err),
                 qPrintable(err));
        ScriptedMsgDlg boxes;
        TFormSpillbackParameter w;
        w.show();
        w.SetTcdvID(5);
        w.cbxAllTCDV->setChecked(true);
        TGridModel *m = w.GridModel();
        const int rows = m->RecordCount();
        w.actAdd->trigger();
        QCOMPARE(m->RecordCount(), rows + 1);
        // Save must stay enabled while the empty row is pending.
        QVERIFY(w.actSave->isEnabled());
        // Drops any box recorded earlier, so the count of 1 below comes from Save alone.
        boxes.clear();
        w.actSave->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("필수 입력 항목을 확인바랍니다."));
        // The refused row stays in the grid, and the table still holds only its two rows.
        QCOMPARE(m->RecordCount(), rows + 1);
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTSPILLBACK2"), QStringList{"2"});
    }
};

QTEST_MAIN(TestSpillbackEmptyRow)
#include "tst_spillback_empty_row.moc"
