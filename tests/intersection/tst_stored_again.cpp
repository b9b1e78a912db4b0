// What an operator meets after a save and beside the number boxes: a spill-back
// row saved with empty rings (stored as ring 0) is edited and saved again; every
// range refusal of a grid names its column in a box with a caption; the plan
// sheet proposes the export name of the intersection it holds, whatever the box
// shows.
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "intersection/untSpillbackParameter.h"
#include "intersection/untTCDV_Conf.h"

using EditorFixture::Column;

namespace {

const char *const kDb = "tst_stored_again";
const QString kSaved = QStringLiteral("저장되었습니다.");
const char *const kRows = "SELECT CONCAT_WS(' ', INT_SPILLBACKINDEX, MAIN_RING, MAIN_PHASE, SUB_RING, SUB_PHASE) "
                          "FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 5 ORDER BY INT_SPILLBACKINDEX";

int Col(TGridModel *m, const char *name)
{
    return m->ColumnIndex(QString::fromLatin1(name));
}

} // namespace

class TestStoredAgain : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(kDb)); }
    void init() { QVERIFY(EditorFixture::Exec("DELETE FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 5")); }
    void cleanupTestCase() { FDb.Close(); }

    void spillBackEmptyRingsSavedAgain_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("main phase edited") << "MAIN_PHASE" << 5 << "1 0 5 0 0";
        QTest::newRow("sub phase edited") << "SUB_PHASE" << 3 << "1 0 0 0 3";
        QTest::newRow("main ring chosen") << "MAIN_RING" << 2 << "1 2 0 0 0";
    }
    // A new row with its rings and phases left empty is stored as zeros; loaded
    // again, edited and saved, it is stored with the edit.
    void spillBackEmptyRingsSavedAgain()
    {
        QFETCH(QString, column);
        QFETCH(int, value);
        QFETCH(QString, stored);
        ScriptedMsgDlg boxes;
        TFormSpillbackParameter w;
        w.show();
        w.SetTcdvID(5);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 0);
        w.actAdd->trigger();
        QCOMPARE(m->RecordCount(), 1);
        QCOMPARE(m->Value(0, Col(m, "INT_SPILLBACKINDEX")).toInt(), 1);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, kSaved);
        QCOMPARE(Column(kRows), QStringList{"1 0 0 0 0"});

        // loaded again: the empty rings read back empty
        QCOMPARE(m->RecordCount(), 1);
        QCOMPARE(m->State(0), QStringLiteral("N"));
        QVERIFY(m->EditValue(0, m->ColumnIndex(column), value));
        boxes.clear();
        w.actSave->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, kSaved);
        QCOMPARE(Column(kRows), QStringList{stored});
        // and once more without an edit of the rings
        QVERIFY(m->EditValue(0, Col(m, "MAIN_PHASE"), 7));
        boxes.clear();
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, kSaved);
    }

    void rangeRefusalsHaveTheirCaption_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("typed into the cell") << "typed";
        QTest::newRow("set past the range, then saved") << "saved";
    }
    // A value past its column's range is refused with the column, its range and
    // the caption of range refusals.
    void rangeRefusalsHaveTheirCaption()
    {
        QFETCH(QString, how);
        QVERIFY(EditorFixture::Exec("INSERT INTO SCS_M_INTSPILLBACK2 VALUES (5, 1, 1, 2, 2, 6)"));
        ScriptedMsgDlg boxes;
        TFormSpillbackParameter w;
        w.show();
        w.SetTcdvID(5);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 1);
        const int col = Col(m, "MAIN_PHASE");
        if (how == QLatin1String("typed")) {
            QVERIFY(!m->setData(m->index(0, col), 9, Qt::EditRole));
        } else {
            m->SetValue(0, col, 9);
            m->SetState(0, QStringLiteral("M"));
            w.actSave->trigger();
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("주현시: 0부터 7까지 입력할 수 있습니다."));
        QCOMPARE(boxes.last().caption, QStringLiteral("입력값 범위 오류"));
        QCOMPARE(Column(kRows), QStringList{"1 1 2 2 6"});
    }

    // "2" typed over intersection 3 without Enter: the export proposes the name
    // of intersection 3, which the sheet holds.
    void planSheetExportName()
    {
        QCOMPARE(Column("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 3"), QStringList{"도산공원사거리"});
        QCOMPARE(Column("SELECT S.SA_NAME FROM SCS_M_INTLC L JOIN SCS_M_SAOPERATE S ON S.SA_NO = L.INT_SANO "
                        "WHERE L.INT_LCNO = 3"),
                 QStringList{"도산대로 축"});
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTCDV_Conf w(nullptr);
        w.show();
        w.SetTCDV_ID(3);
        w.edtTCDV->setFocus();
        w.edtTCDV->selectAll();
        QTest::keyClicks(w.edtTCDV, QStringLiteral("2"));
        QCOMPARE(w.lblTcdvName->text(), QStringLiteral("을지병원사거리"));
        QCOMPARE(w.TCDV_ID(), 3);
        w.actExportExecute(); // no file chosen: nothing written
        QCOMPARE(files.requests().size(), 1);
        QCOMPARE(files.last().fileName, QStringLiteral("0003 도산공원사거리 도산대로 축"));
        QCOMPARE(boxes.count(), 0);
    }
};

QTEST_MAIN(TestStoredAgain)
#include "tst_stored_again.moc"
