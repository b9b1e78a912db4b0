// The fill command of the TOD plan editor's signal map reaches the database: "R"
// in every empty lamp cell of ring A, then Save, writes all 32 steps, the filled
// cells as 0 and the codes that were there as they were.
#include <QTest>

#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "plans/TodMapPages.h"
#include "plans/untTcdvTod.h"

using EditorFixture::Column;

namespace {
const char *const kDb = "tst_tod_fill_save";

// Intersection 1 (a four-lamp 2010 controller), plan class 1: ring A steps 1
// (VEH1 01, PED1 30, MIN 20) and 2 (VEH1 02, EOP); every other lamp 0.
const char *const kMapOfOne =
    "DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 1;"
    "INSERT INTO SCS_M_INTSIGMAP (INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO, INT_VEH1, INT_PED1, INT_VEH2, INT_PED2, "
    "INT_VEH3, INT_PED3, INT_VEH4, INT_PED4, INT_VEH5, INT_PED5, INT_VEH6, INT_PED6, INT_VEH7, INT_PED7, INT_VEH8, "
    "INT_PED8, INT_MINSPLIT, INT_MAXSPLIT, INT_EOP) VALUES "
    "(1, 1, 1, 1, 1, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0),"
    "(1, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);";
} // namespace

class TestTodFillSave : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QVERIFY(FDb.Run(kMapOfOne));
    }

    void filledRingIsSaved()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TFormTcdvTod w;
        w.resize(900, 420);
        w.SetTCDV_ID(1);
        w.show();
        w.pclTCDVTOD->setCurrentWidget(w.tshSignalMap);
        TTodMapPages *pages = w.MapPagesForTest();
        TGridView *ringA = pages->RingView(1);
        ringA->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(ringA->hasFocus(), 30000);
        ringA->FocusRecord(0, pages->RingModel(1)->ColumnIndex(QStringLiteral("INT_VEH1")));
        pages->findChild<QAction *>(QStringLiteral("actRingAFillR"))->trigger();
        QCOMPARE(pages->RingModel(1)->Text(2, pages->RingModel(1)->ColumnIndex(QStringLiteral("INT_VEH1"))),
                 QStringLiteral("R"));
        boxes.clear();
        pages->findChild<QAction *>(QStringLiteral("actSignalMapSave"))->trigger();
        for (const TMsgDlgRequest &r : boxes.requests())
            QVERIFY2(r.kind != mkError && r.kind != mkWarning, qPrintable(r.text));
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1 AND INT_RING = 1"),
                 QStringList{"32"});
        // every step: VEH1 PED1 VEH5 MIN EOP
        const QStringList steps = Column(
            "SELECT CONCAT_WS(' ', INT_VEH1, INT_PED1, INT_VEH5, INT_MINSPLIT, INT_EOP) FROM SCS_M_INTSIGMAP "
            "WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1 AND INT_RING = 1 ORDER BY INT_STEPNO");
        QCOMPARE(steps.size(), 32);
        QCOMPARE(steps.at(0), QStringLiteral("1 48 0 20 0"));
        QCOMPARE(steps.at(1), QStringLiteral("2 0 0 0 1"));
        for (int s = 2; s < 32; ++s)
            QCOMPARE(steps.at(s), QStringLiteral("0 0 0 0 0"));
        QVERIFY(!pages->RingModel(1)->HasChanges());
    }

    void cleanupTestCase() { FDb.Close(); }
};

QTEST_MAIN(TestTodFillSave)
#include "tst_tod_fill_save.moc"
