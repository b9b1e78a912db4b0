// The progress panel the program gives the operation plan sheet's export of all
// intersections: the batch panel above the shadow, counted in parts, its button
// handed to the sheet (cancel while running, close once allowed).
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/progress/AllExecutorPanelUnit.h"
#include "intersection/IntersectionMapPages.h"

class TstPlanSheetProgress : public QObject
{
    Q_OBJECT

private slots:
    void panel()
    {
        QWidget owner;
        owner.resize(800, 600);
        bool running = false;
        int closes = 0;
        std::unique_ptr<IPlanSheetProgress> p(
            MakePlanSheetProgress(&owner, "일괄저장", 300, 5, running, [&closes] { ++closes; }));
        QVERIFY(p);
        auto *panel = qobject_cast<TAllExecutorProgress *>(p->Widget());
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), &owner);
        QCOMPARE(panel->property("Tag").toInt(), 1000);
        QCOMPARE(panel->width(), 300);
        QVERIFY(running);
        QCOMPARE(panel->ProgressBar()->maximum(), 5);

        p->Init("일괄저장", 3);
        QCOMPARE(panel->ProgressBar()->maximum(), 3);
        QCOMPARE(panel->ProgressBar()->value(), 0);
        QVERIFY(panel->Title().contains("일괄저장"));
        p->IncPartsByOne();
        p->IncPartsByOne();
        QCOMPARE(panel->ProgressBar()->value(), 2);

        // The button while running (cancel) and once the close is allowed.
        QTest::mouseClick(panel->CancelButtonForTest(), Qt::LeftButton);
        QCOMPARE(closes, 1);
        p->SetIsAvailableClose(true);
        QVERIFY(panel->IsAvailableClose());
        QTest::mouseClick(panel->CancelButtonForTest(), Qt::LeftButton);
        QCOMPARE(closes, 2);

        // The panel goes with its window; the sheet's handle stays harmless.
        delete panel;
        p->IncPartsByOne();
        p->Init("x", 1);
        QVERIFY(!p->Widget());
    }
};

QTEST_MAIN(TstPlanSheetProgress)
#include "tst_plansheet_progress.moc"
