// The TOD plan editor as an operator uses it, on the demo city: a signal-map
// save followed by a phase save keeps the map's splits; an unknown number and
// number 0 leave nothing to edit, save or copy; the movement and link buttons
// fill their cells through the pickers and the picture column draws the
// movement; the day plan's cycle length follows its cycle index; the group day
// plan copy needs a group; the ring display direction; the map pages' search
// buttons load the number typed.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "EditorFixture.h"
#include "TodWindowFixture.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/legend/PhaseImageList.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/pickers/untLink_S.h"
#include "core/pickers/untMvmt_S.h"
#include "plans/TodCellEditors.h"
#include "plans/TcdvTodUnit.h"
#include "plans/TodGroupPlans.h"
#include "plans/TodMapPages.h"
#include "plans/untTcdvTod.h"

using EditorFixture::Column;
using EditorFixture::Exec;

namespace {

const char *const kDb = "tst_tod_operator";
const QStringList kTables{"SCS_M_INTSIGMAP", "SCS_M_INTPHASE", "SCS_M_SADPLAN"};

QString One(const QString &sql)
{
    return Column(sql).value(0);
}

// Answers the next modal picker of type T with `choose` once it is shown.
template <typename T>
void AnswerPicker(const std::function<void(T *)> &choose)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, choose] {
        if (auto *picker = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            choose(picker);
        }
    });
    timer->start();
}

} // namespace

class TestTodOperator : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QVERIFY(TodWindowFixture::Keep(FDb, kTables));
    }
    void init() { QVERIFY(TodWindowFixture::Restore(FDb, kTables)); }

    // Ring A of intersection 1: phase 1 is steps 1-3 with MIN 20, MAX 60 and
    // the end step's MIN 3. The map save writes MIN 27 into the phase table;
    // the phase grid shows it, and a later phase save (only the lane) keeps it.
    void mapSaveThenPhaseSave()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        auto w = TodWindowFixture::Open(1);
        TTodMapPages *pages = w->MapPagesForTest();
        TGridModel *ringA = pages->RingModel(1);
        auto *cells = static_cast<TRuleCellDelegate *>(pages->RingDelegateForTest(1));
        QVERIFY(cells->Commit(0, ringA->ColumnIndex("INT_MINSPLIT"), 27));
        QCOMPARE(ringA->Value(0, "INT_MINSPLIT").toInt(), 27);
        pages->actSignalMapSave->trigger();
        QCOMPARE(One("SELECT INT_MINSPLIT FROM SCS_M_INTPHASE WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 1"),
                 QStringLiteral("27"));
        // the phase grid shows what the map save stored
        TGridModel *phases = w->PhaseModelForTest();
        QCOMPARE(phases->Value(0, "INT_MINSPLIT").toInt(), 27);
        QCOMPARE(phases->State(0), QStringLiteral("N"));
        // the split limits of the time plan follow: MIN 27 + yellow 3 (the end step's MIN)
        QCOMPARE(TcdvTod::SplitEditorRange(*phases, QStringLiteral("INT_ASPLIT1")).first, 30);
        // a phase save of the lane alone keeps the map's splits
        QVERIFY(phases->EditValue(0, phases->ColumnIndex("INT_LANE"), 4));
        QVERIFY(w->actPhaseSave->isEnabled());
        w->actPhaseSave->trigger();
        QCOMPARE(One("SELECT CONCAT_WS(' ', INT_MINSPLIT, INT_LANE) FROM SCS_M_INTPHASE WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1 "
                     "AND INT_PHASENO = 1 AND INT_RING = 1"),
                 QStringLiteral("27 4"));
    }

    // An unknown number and number 0: every grid empty, nothing editable, no
    // save or copy enabled, and the saves write nothing.
    void noIntersection_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<bool>("afterAnother");
        QTest::newRow("unknown") << 9999 << false;
        QTest::newRow("zero") << 0 << false;
        QTest::newRow("unknown after intersection 1") << 9999 << true;
        QTest::newRow("zero after intersection 1") << 0 << true;
    }
    void noIntersection()
    {
        QFETCH(int, lc);
        QFETCH(bool, afterAnother);
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        auto w = TodWindowFixture::Open(afterAnother ? 1 : lc);
        if (afterAnother) {
            QVERIFY(w->MapPagesForTest()->RingModel(1)->RecordCount() > 0);
            QVERIFY(w->ChooseTCDV_ID(lc));
        }
        TTodMapPages *pages = w->MapPagesForTest();
        TTodGroupPlans *group = w->GroupPlans();
        for (TGridModel *m : {w->PhaseModelForTest(), w->SplitModelForTest(), pages->RingModel(1), pages->RingModel(2), pages->OutputModelForTest(),
                              pages->LsuTypeModelForTest(), group->DayPlanModel(), group->SpecialPlanModel()})
            QCOMPARE(m->RecordCount(), 0);
        for (QComboBox *box : group->cbxSAWeeklyPlan)
            QCOMPARE(box->count(), 0);
        w->grpSelSplit[3]->setChecked(true);
        w->UpdateActions();
        for (QAction *a : {w->actPhaseSave, w->actSplitSave, w->actSplitMultiCopy, group->actDayPlanMultiCopy,
                           pages->actSignalMapSave, pages->actInOutPedSave, w->actEditMvmt})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        // the page saves write nothing, whatever is asked
        const QString before = One("SELECT COUNT(*) FROM SCS_M_INTSIGMAP");
        pages->SaveSignalMaps();
        pages->SaveOutputMap();
        QCOMPARE(One("SELECT COUNT(*) FROM SCS_M_INTSIGMAP"), before);
        QCOMPARE(One(QStringLiteral("SELECT COUNT(*) FROM SCS_M_INTSIGMAP WHERE INT_LCNO = %1").arg(lc)), QStringLiteral("0"));
        QCOMPARE(One(QStringLiteral("SELECT COUNT(*) FROM SCS_M_INTOUTPED WHERE INT_LCNO = %1").arg(lc)), QStringLiteral("0"));
        QVERIFY(boxes.requests().isEmpty());
    }

    // The movement-number button opens the movement picker, the link button the
    // link picker; OK fills the row's cell (and the movement picture).
    void pickersFillCells()
    {
        ScriptedMsgDlg boxes;
        auto w = TodWindowFixture::Open(1);
        TGridModel *phases = w->PhaseModelForTest();
        const int flow = phases->ColumnIndex("INT_FLOWNUMBER");
        const int link = phases->ColumnIndex("LINK_ID");
        auto pressButton = [&](int col) {
            w->gtvPhase->setFocus();
            const QModelIndex index = w->gtvPhase->ViewIndex(2, col);
            w->gtvPhase->setCurrentIndex(index);
            w->gtvPhase->edit(index);
            auto *edit = qobject_cast<QLineEdit *>(w->gtvPhase->indexWidget(index));
            QVERIFY(edit);
            QAction *button = edit->findChild<QAction *>(QStringLiteral("actPick"));
            QVERIFY(button);
            button->trigger();
        };
        QString picked;
        AnswerPicker<TfrmMvmt_S>([&picked](TfrmMvmt_S *p) {
            picked = p->windowTitle();
            p->Grid()->FocusDisplayRow(12); // movement 13
            p->actSelectExecute();
        });
        pressButton(flow);
        QCOMPARE(picked, QStringLiteral("이동류 목록"));
        QCOMPARE(phases->Value(2, flow).toInt(), 13);
        QCOMPARE(phases->Value(2, "Mvmt").toInt(), 5); // movements 9..16 show the pictures of 1..8
        QCOMPARE(phases->State(2), QStringLiteral("M"));

        QString linkId;
        AnswerPicker<TfrmLink_S>([&linkId](TfrmLink_S *p) {
            p->Grid()->FocusDisplayRow(0);
            linkId = p->qryLinkListLINK_ID().toString();
            p->actSelectExecute();
        });
        pressButton(link);
        QVERIFY(!linkId.isEmpty());
        QCOMPARE(phases->Value(2, link).toString(), linkId);

        // a typed movement number outside 1..18 is refused and the cell stays
        auto *typed = dynamic_cast<TRuleCellDelegate *>(w->gtvPhase->ColumnDelegate(flow));
        QVERIFY(typed);
        QVERIFY(!typed->Commit(2, flow, 19));
        QCOMPARE(phases->Value(2, flow).toInt(), 13);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().caption, QStringLiteral("입력값 범위 오류"));
        QVERIFY(typed->Commit(2, flow, 18));
        QCOMPARE(phases->Value(2, "Mvmt").toInt(), 18);
        boxes.clear();
        // the picture column draws the picture of movement 5 (picture 4), no number
        const int mvmt = phases->ColumnIndex("Mvmt");
        auto *pictures = dynamic_cast<TMvmtPictureDelegate *>(w->gtvPhase->ColumnDelegate(mvmt));
        QVERIFY(pictures);
        QCOMPARE(TMvmtPictureDelegate::Picture(5).toImage(), imgPhase().Pixmap(4).toImage());
        QVERIFY(TMvmtPictureDelegate::Picture(QVariant()).isNull());
        QImage cell(60, 30, QImage::Format_ARGB32);
        cell.fill(Qt::white);
        {
            QPainter p(&cell);
            QStyleOptionViewItem o;
            o.rect = cell.rect();
            pictures->paint(&p, o, w->gtvPhase->ViewIndex(2, mvmt));
        }
        QVERIFY(cell != QImage(60, 30, QImage::Format_ARGB32));
        QVERIFY(boxes.requests().isEmpty());
    }

    // Editing a day-plan row's cycle index shows that index's cycle length.
    void dayPlanCycleLength()
    {
        ScriptedMsgDlg boxes;
        auto w = TodWindowFixture::Open(1);
        TGridModel *day = w->GroupPlans()->DayPlanModel();
        const int sa = w->SA_ID();
        QVERIFY(sa > 0);
        for (int cycle : {2, 3}) {
            const QString stored = One(QStringLiteral("SELECT SA_CYCLELENGTH FROM SCS_M_SAAPLAN WHERE SA_NO = %1 AND SA_APLAN = 1 "
                                                      "AND SA_APLANINDEX = %2").arg(sa).arg(cycle));
            QVERIFY(!stored.isEmpty());
            QVERIFY(day->EditValue(0, day->ColumnIndex("SA_CYCLE"), cycle));
            QCOMPARE(day->Value(0, "SA_CYCLELENGTH").toString(), stored);
        }
        // an index no time-plan row carries shows 0
        QVERIFY(day->EditValue(0, day->ColumnIndex("SA_CYCLE"), 5));
        QCOMPARE(day->Value(0, "SA_CYCLELENGTH").toInt(), 0);
    }

    // The column headers of the day-plan and special-day grids.
    void groupPlanHeaders()
    {
        ScriptedMsgDlg boxes;
        auto w = TodWindowFixture::Open(1);
        auto headers = [](const TGridModel *m) {
            QStringList out;
            for (int c = 0; c < m->ColumnCount(); ++c)
                if (m->Column(c).Visible)
                    out << m->headerData(c, Qt::Horizontal).toString();
            return out;
        };
        QCOMPARE(headers(w->GroupPlans()->DayPlanModel()),
                 (QStringList{"인덱스", "시작시", "시작분", "주기", "주기길이", "옵셋", "스플릿", "TRC사용"}));
        QCOMPARE(headers(w->GroupPlans()->SpecialPlanModel()), (QStringList{"인덱스", "월", "일", "일계획번호"}));
    }

    // "그룹 일계획 복사" needs a ticked box and a group shown.
    void dayPlanCopyNeedsGroup()
    {
        ScriptedMsgDlg boxes;
        const QString group5 = One("SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_LCNO = 5");
        QVERIFY(Exec("UPDATE SCS_M_INTLC SET INT_SANO = 0 WHERE INT_LCNO = 5"));
        auto w = TodWindowFixture::Open(1);
        QAction *copy = w->GroupPlans()->actDayPlanMultiCopy;
        QVERIFY(!copy->isEnabled());
        w->grpSelSplit[3]->setChecked(true);
        QVERIFY(copy->isEnabled());
        QVERIFY(w->ChooseTCDV_ID(5));
        QCOMPARE(w->SA_ID(), 0);
        QVERIFY(w->grpSelSplit[3]->isChecked());
        QVERIFY(!copy->isEnabled());
        QVERIFY(Exec(QStringLiteral("UPDATE SCS_M_INTLC SET INT_SANO = %1 WHERE INT_LCNO = 5").arg(group5)));
    }

    // The rings side by side (at start) or one above the other.
    void displayDirection()
    {
        ScriptedMsgDlg boxes;
        auto w = TodWindowFixture::Open(1);
        TTodMapPages *pages = w->MapPagesForTest();
        QCOMPARE(pages->SplitterRing->orientation(), Qt::Horizontal);
        QVERIFY(pages->actDispHorz->isChecked());
        pages->actDispVert->trigger();
        QCOMPARE(pages->SplitterRing->orientation(), Qt::Vertical);
        QVERIFY(pages->actDispVert->isChecked());
        QVERIFY(!pages->actDispHorz->isChecked());
        pages->actDispHorz->trigger();
        QCOMPARE(pages->SplitterRing->orientation(), Qt::Horizontal);
    }

    // The search buttons of the map pages load the number typed in edtTCDV.
    void mapPagesSearchTypedNumber_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("signal map") << "actSignalMapSearch";
        QTest::newRow("output map") << "actInOutPedSearch";
    }
    void mapPagesSearchTypedNumber()
    {
        QFETCH(QString, action);
        ScriptedMsgDlg boxes;
        auto w = TodWindowFixture::Open(1);
        QAction *search = w->MapPagesForTest()->findChild<QAction *>(action);
        QVERIFY(search);
        w->edtTCDV->setText(QStringLiteral("2"));
        search->trigger();
        QCOMPARE(w->TCDV_ID(), 2);
        QCOMPARE(w->LcType(), lct2010_3L);
        // the same number reloads the page only
        TGridModel *ringA = w->MapPagesForTest()->RingModel(1);
        ringA->SetValue(0, ringA->ColumnIndex("INT_VEH1"), "88");
        TGridModel *out = w->MapPagesForTest()->OutputModelForTest();
        out->SetValue(0, 2, 1);
        search->trigger();
        QCOMPARE(w->TCDV_ID(), 2);
        if (action == QLatin1String("actSignalMapSearch"))
            QVERIFY(ringA->Value(0, "INT_VEH1").toString() != QLatin1String("88"));
        QVERIFY(boxes.requests().isEmpty());
    }
};

QTEST_MAIN(TestTodOperator)
#include "tst_tod_operator.moc"
