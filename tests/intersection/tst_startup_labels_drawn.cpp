// The start-up variables editor as the operator reads it (label operatorday): opened
// on an intersection of each controller type in Korean and in English, every group
// label, item label and value of its rows is drawn whole, read from the cell's own
// painting; the labels of two lines show both lines.
#include <QTest>

#include "DrawnText.h"
#include "EditorFixture.h"
#include "core/texts/siLang.h"
#include "intersection/untTCDV_E_SignalManagerVariable.h"

namespace {

const char *const kDb = "tst_startup_labels_drawn";
const int ko = TsiLangDispatcher::LangKorean;
const int en = TsiLangDispatcher::LangEnglish;
// Demo intersections: 1 has a 2010 controller, 3 a 2004 controller.
constexpr int kLc2010 = 1;
constexpr int kLc2004 = 3;

} // namespace

class TestStartupLabelsDrawn : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FEditorDb;

private slots:
    void initTestCase() { QVERIFY(FEditorDb.Open(kDb)); }
    void cleanup() { TsiLangDispatcher::instance()->SetActiveLanguage(ko); }
    void cleanupTestCase() { FEditorDb.Close(); }

    // The labels the operator found cut, and their neighbours of two lines: each
    // drawn with all its lines.
    void labelsOfTwoLinesReadWhole_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("column");  // the variable the row shows
        QTest::addColumn<bool>("group");      // the group label, else the item label
        QTest::addColumn<QString>("text");
        QTest::newRow("GMAP dual, Korean") << kLc2010 << ko << "INT_GENDUAL" << true << "일반제\n듀얼운영현시지정";
        QTest::newRow("normal push button, Korean")
            << kLc2010 << ko << "INT_NORMALPUSH" << false << "차량정상진행시\n푸쉬버튼고장처리";
        QTest::newRow("flash push button, Korean")
            << kLc2010 << ko << "INT_FLASHPUSH" << false << "점멸제어시\n푸쉬버튼고장처리";
        QTest::newRow("flash push map, Korean") << kLc2010 << ko << "INT_FLASHPUSHOP" << false << "점멸중\n보행자신호운영처리";
        QTest::newRow("push cycle, Korean") << kLc2010 << ko << "INT_PUSHCYCLE" << false << "보행자작동신호\n처리단위";
        QTest::newRow("EMAP #1, Korean") << kLc2010 << ko << "INT_SPC1DUAL" << true << "시차제맵#1\n듀얼운영현시지정";
        QTest::newRow("EMAP #5, Korean") << kLc2010 << ko << "INT_SPC5DUAL" << true << "시차제맵#5\n듀얼운영현시지정";
        QTest::newRow("EMAP dual, Korean") << kLc2010 << ko << "INT_SPCDUAL" << true << "시차제\n듀얼운영현시지정";
        QTest::newRow("actuate time, English") << kLc2010 << en << "INT_GAPTIME" << true << "Actuate Time\nUNIT(100msec)";
        QTest::newRow("GMAP dual, 2004 Korean") << kLc2004 << ko << "INT_GENDUAL" << true << "일반제\n듀얼운영현시지정";
        QTest::newRow("EMAP dual, 2004 Korean") << kLc2004 << ko << "INT_SPCDUAL" << true << "시차제\n듀얼운영현시지정";
    }
    void labelsOfTwoLinesReadWhole()
    {
        QFETCH(int, lc);
        QFETCH(int, language);
        QFETCH(QString, column);
        QFETCH(bool, group);
        QFETCH(QString, text);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        TfrmTCDV_E_SignalManagerVariable w;
        w.show();
        w.SetTCDV_ID(lc);
        const int row = w.RowOf(column);
        QVERIFY(row >= 0);
        const TDrawnCell cell = DrawnCell(w.cxGrid, w.cxGrid->model()->index(row, group ? w.colLabel : w.colSubLabel));
        QCOMPARE(cell.Whole, text);
        QCOMPARE(cell.Drawn, text);
    }

    // Every cell of every row, in each language and for each controller type.
    void everyCellReadsWhole_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<int>("language");
        QTest::newRow("2010, Korean") << kLc2010 << ko;
        QTest::newRow("2010, English") << kLc2010 << en;
        QTest::newRow("2004, Korean") << kLc2004 << ko;
        QTest::newRow("2004, English") << kLc2004 << en;
    }
    void everyCellReadsWhole()
    {
        QFETCH(int, lc);
        QFETCH(int, language);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        TfrmTCDV_E_SignalManagerVariable w;
        w.show();
        w.SetTCDV_ID(lc);
        QVERIFY(w.GridModel()->RecordCount() > 0);
        QStringList cut;
        for (int r = 0; r < w.GridModel()->RecordCount(); ++r)
            for (int c : {w.colLabel, w.colSubLabel, w.colValue}) {
                const QModelIndex index = w.cxGrid->model()->index(r, c);
                // A merged label is drawn by the first row of its run.
                const QRect rect = w.cxGrid->visualRect(index);
                if (rect.top() < w.cxGrid->rowViewportPosition(r))
                    continue;
                const TDrawnCell cell = DrawnCell(w.cxGrid, index);
                if (cell.Drawn != cell.Whole)
                    cut << QStringLiteral("row %1: \"%2\" reads \"%3\"").arg(r).arg(cell.Whole, cell.Drawn);
            }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }
};

QTEST_MAIN(TestStartupLabelsDrawn)
#include "tst_startup_labels_drawn.moc"
