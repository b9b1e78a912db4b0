// The signal-map and output-map pages of the TOD plan editor window on the demo
// city: which intersections show them, a save answered No writes nothing, an
// unchanged signal-map save shows no success box yet marks the refresh, a
// refused insert shows its message, an output-map save after one change and
// the LSU-number minimum of its editor, the row deletes of the day-plan and
// special-day grids, and the refresh raised on closing after a map save.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include "core/services/FileDialogService.h"
#include "foundation/QuorvalBase.h"
#include <QComboBox>
#include <QItemSelectionModel>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>

#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "plans/TodCellEditors.h"
#include "plans/TodGroupPlans.h"
#include "plans/TodMapPages.h"
#include "plans/TodSignalMapUnit.h"
#include "plans/untSignalStepCodeIndex.h"
#include "plans/untTcdvTod.h"
#include "core/texts/KitTexts.h"

using EditorFixture::Column;
using EditorFixture::Exec;

namespace {

const char *const kDb = "tst_tod_map_pages";

QStringList Steps(int lc)
{
    return Column(QStringLiteral("SELECT CONCAT_WS(' ', INT_RING, INT_STEPNO, INT_VEH1, INT_MINSPLIT, INT_MAXSPLIT, INT_EOP) "
                                 "FROM SCS_M_INTSIGMAP WHERE INT_LCNO = %1 AND INT_PLANCLSS = 1 ORDER BY INT_RING, INT_STEPNO")
                      .arg(lc));
}

} // namespace

class TestTodMapPages : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

    std::unique_ptr<TFormTcdvTod> Open(int lc)
    {
        auto w = std::make_unique<TFormTcdvTod>();
        w->SetTCDV_ID(lc);
        w->show();
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QVERIFY(FDb.Run("CREATE TABLE S_SNAP AS SELECT * FROM SCS_M_INTSIGMAP; CREATE TABLE O_SNAP AS SELECT * FROM SCS_M_INTOUTPED;"
                        "CREATE TABLE D_SNAP AS SELECT * FROM SCS_M_SADPLAN; CREATE TABLE W_SNAP AS SELECT * FROM SCS_M_SAWPLAN;"
                        "CREATE TABLE H_SNAP AS SELECT * FROM SCS_M_SAHPLAN; CREATE TABLE L_SNAP AS SELECT * FROM SCS_M_INTLSU;"));
    }
    void init()
    {
        QVERIFY(FDb.Run("DELETE FROM SCS_M_INTSIGMAP; INSERT INTO SCS_M_INTSIGMAP SELECT * FROM S_SNAP;"
                        "DELETE FROM SCS_M_INTOUTPED; INSERT INTO SCS_M_INTOUTPED SELECT * FROM O_SNAP;"
                        "DELETE FROM SCS_M_SADPLAN; INSERT INTO SCS_M_SADPLAN SELECT * FROM D_SNAP;"
                        "DELETE FROM SCS_M_SAWPLAN; INSERT INTO SCS_M_SAWPLAN SELECT * FROM W_SNAP;"
                        "DELETE FROM SCS_M_SAHPLAN; INSERT INTO SCS_M_SAHPLAN SELECT * FROM H_SNAP;"
                        "DELETE FROM SCS_M_INTLSU; INSERT INTO SCS_M_INTLSU SELECT * FROM L_SNAP;"));
    }

    void pages_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<bool>("signalMap");
        QTest::addColumn<bool>("outputMap");
        QTest::newRow("2004") << 3 << true << false;
        QTest::newRow("four lamps") << 1 << true << true;
        QTest::newRow("three lamps") << 2 << true << true;
        QTest::newRow("virtual") << 41 << false << false;
    }
    void pages()
    {
        QFETCH(int, lc);
        QFETCH(bool, signalMap);
        QFETCH(bool, outputMap);
        ScriptedMsgDlg boxes;
        boxes.install();
        auto w = Open(lc);
        QCOMPARE(w->pclTCDVTOD->isTabVisible(1), signalMap);
        QCOMPARE(w->pclTCDVTOD->isTabVisible(2), outputMap);
        if (signalMap) {
            // the demo map is loaded: ring A step 3 ends phase 1
            QCOMPARE(w->MapPagesForTest()->RingModel(1)->Value(2, "INT_EOP").toInt(), 1);
            QVERIFY(!w->MapPagesForTest()->RingModel(1)->KeyValue(2).IsEmpty());
        }
        QVERIFY(boxes.requests().isEmpty());
        boxes.uninstall();
    }

    void signalMapSave()
    {
        ScriptedMsgDlg boxes;
        boxes.install();
        auto w = Open(1);
        TTodMapPages *pages = w->MapPagesForTest();
        const QStringList before = Steps(1);
        // No writes nothing
        TGridModel *a = pages->RingModel(1);
        a->SetValue(0, a->ColumnIndex("INT_VEH1"), "80");
        a->SetState(0, "M");
        boxes.enqueue(mrNo);
        pages->SaveSignalMaps();
        QCOMPARE(Steps(1), before);
        QCOMPARE(a->State(0), QStringLiteral("M"));
        QVERIFY(!w->RefreshPendingForTest());
        // an unchanged save: the question, no success box, refresh marked
        pages->LoadSignalMaps();
        boxes.clear();
        boxes.enqueue(mrYes);
        pages->SaveSignalMaps();
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(boxes.requests().at(0).text, KIT_T(T_SaveQryMsg));
        QCOMPARE(Steps(1), before);
        QVERIFY(w->RefreshPendingForTest());
        // a change: the success box, the step stored, the ring reloaded
        a->SetValue(0, a->ColumnIndex("INT_VEH1"), "80");
        a->SetState(0, "M");
        boxes.clear();
        boxes.enqueue(mrYes);
        pages->SaveSignalMaps();
        QCOMPARE(boxes.requests().size(), 2);
        QCOMPARE(boxes.requests().at(1).text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Column("SELECT INT_VEH1 FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1 AND INT_RING = 1 "
                        "AND INT_STEPNO = 1"),
                 QStringList{"128"});
        QCOMPARE(a->State(0), QStringLiteral("N"));
        boxes.uninstall();
    }

    // Ring B entered last, three rows and LSU 2's V and P selected, 0x10 on a
    // 2004 intersection: six cells "10", the rows marked; 0x05 disabled; a
    // three-lamp intersection replaces the texts and enables it.
    void stepCodeTable()
    {
        ScriptedMsgDlg boxes;
        boxes.install();
        auto w = Open(3);
        TTodMapPages *pages = w->MapPagesForTest();
        TfrmSignalStepCodeIndex *table = pages->OpenStepCodeTable();
        QCOMPARE(table->TCDV_LC_TYPE(), lct2004);
        QVERIFY(!table->CodeActionForTest(0x05)->isEnabled());
        QVERIFY(!table->CodeActionForTest(0x50)->isEnabled());
        QCOMPARE(table->CodeModelForTest()->Text(7, 1), QStringLiteral("직진 G 고정"));
        QCOMPARE(table->CodeModelForTest()->Text(7, 2), QStringLiteral("보행 녹색 고정"));
        // nothing entered yet: nothing happens
        table->CodeActionForTest(0x10)->trigger();
        TGridModel *b = pages->RingModel(2);
        QCOMPARE(b->ChangedCountForTest(), 0);
        pages->SetFocusedGrid(rtBRing);
        TGridView *view = pages->RingView(2);
        QItemSelection sel;
        const int veh2 = b->ColumnIndex("INT_VEH2"), ped2 = b->ColumnIndex("INT_PED2");
        sel.select(view->model()->index(view->DisplayOfRecord(4), veh2), view->model()->index(view->DisplayOfRecord(6), ped2));
        view->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
        table->CodeActionForTest(0x10)->trigger();
        for (int rec = 4; rec <= 6; ++rec) {
            QCOMPARE(b->Text(rec, veh2), QStringLiteral("10"));
            QCOMPARE(b->Text(rec, ped2), QStringLiteral("10"));
            QVERIFY(b->State(rec) == "I" || b->State(rec) == "M");
        }
        QCOMPARE(b->ChangedCountForTest(), 3);
        // a click on the empty description of 0x05 does nothing
        table->CellClicked(5, 1);
        QCOMPARE(b->Text(4, veh2), QStringLiteral("10"));
        // the editor moves to a three-lamp intersection
        w->SetTCDV_ID(2);
        QCOMPARE(table->TCDV_LC_TYPE(), lct2010_3L);
        QVERIFY(table->CodeActionForTest(0x05)->isEnabled());
        QCOMPARE(table->CodeModelForTest()->Text(5, 1), QStringLiteral("G1 점멸"));
        QVERIFY(table->CodeModelForTest()->Text(7, 2).isEmpty());
        QCOMPARE(pages->OpenStepCodeTable(), table);
        boxes.uninstall();
    }

    // The week lists offer the group's day plans; a Monday-only change is
    // saved with the time plan as seven week rows.
    void weekPlanWithTimePlanSave()
    {
        QVERIFY(Exec("DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = 1 AND SA_WEEK = 4"));
        ScriptedMsgDlg boxes;
        boxes.install();
        auto w = Open(1);
        TTodGroupPlans *group = w->GroupPlans();
        QComboBox *monday = group->cbxSAWeeklyPlan.at(1);
        QCOMPARE(monday->count(), 4);
        QCOMPARE(monday->itemText(3), QStringLiteral("4"));
        QCOMPARE(group->cbxSAWeeklyPlan.at(3)->currentIndex(), -1);   // Wednesday has no row
        QVERIFY(!w->actSplitSave->isEnabled());
        monday->setCurrentIndex(1);
        QVERIFY(w->actSplitSave->isEnabled());
        QCOMPARE(group->DayPlanModel()->Value(3, "SA_CYCLELENGTH").toInt(), 140);
        boxes.enqueue(mrYes);
        w->actSplitSaveExecute();
        QCOMPARE(Column("SELECT CONCAT_WS(' ', SA_WEEK, SA_DPLAN) FROM SCS_M_SAWPLAN WHERE SA_NO = 1 ORDER BY SA_WEEK"),
                 (QStringList{"1 2", "2 2", "3 1", "5 1", "6 1", "7 3"}));
        QCOMPARE(boxes.requests().last().text, KIT_T(T_SaveSuccessMsg));
        boxes.uninstall();
    }

    // The ring export proposes intersection, "_시그널맵(" and the plan class,
    // leaves both temporary ring files and offers to open the workbook.
    void exportRings()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        QTemporaryDir dir;
        const QString file = dir.filePath("rings.xlsx");
        files.enqueue(file);
        auto w = Open(1);
        QVERIFY(w->MapPagesForTest()->ExportRings(QStringLiteral("신사역사거리_시그널맵(일반제)")));
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(QFileInfo::exists(GetAppDataPath() + "temp_ringa.xlsx"));
        QVERIFY(QFileInfo::exists(GetAppDataPath() + "temp_ringb.xlsx"));
        QCOMPARE(files.last().defaultExtension, QStringLiteral("xlsx"));
        QCOMPARE(boxes.last().text, QStringLiteral("파일을 여시겠습니까?"));
        QCOMPARE(w->MapPagesForTest()->FNameProvider(), QStringLiteral("신사역사거리_시그널맵(일반제)"));
    }

    // Copying day plan 1 to "#4" after the question replaces plan 4; No copies nothing.
    void copyDayPlan()
    {
        QVERIFY(Exec("INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR) VALUES (1, 4, 9, 23)"));
        ScriptedMsgDlg boxes;
        boxes.install();
        auto w = Open(1);
        w->grpSelSplit.at(3)->setChecked(true);
        boxes.enqueue(mrNo);
        w->GroupPlans()->actDayPlanMultiCopy->trigger();
        QCOMPARE(boxes.requests().last().text, QStringLiteral("현재 그룹일계획을 #4 로 복사하시겠습니까?"));
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_SADPLAN WHERE SA_NO = 1 AND SA_DPLAN = 4"), QStringList{"6"});
        boxes.enqueue(mrYes);
        w->GroupPlans()->actDayPlanMultiCopy->trigger();
        QCOMPARE(boxes.requests().last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_SADPLAN WHERE SA_NO = 1 AND SA_DPLAN = 4 AND SA_DPLANINDEX = 9"),
                 QStringList{"0"});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_SADPLAN WHERE SA_NO = 1 AND SA_DPLAN = 4"), QStringList{"5"});
        boxes.uninstall();
    }

    void outputMapSave()
    {
        QVERIFY(Exec("DELETE FROM SCS_M_INTOUTPED WHERE INT_LCNO = 1; DELETE FROM SCS_M_INTLSU WHERE INT_LCNO = 1"));
        ScriptedMsgDlg boxes;
        boxes.install();
        auto w = Open(1);
        TTodMapPages *pages = w->MapPagesForTest();
        QVERIFY(!pages->actInOutPedSave->isEnabled());
        QVERIFY(pages->OutputModelForTest()->EditValue(21, 1 + 3, 4));   // FLASH of the south
        QVERIFY(pages->actInOutPedSave->isEnabled());
        boxes.enqueue(mrYes);
        pages->SaveOutputMap();
        QCOMPARE(Column("SELECT CONCAT_WS(' ', COUNT(*), SUM(INT_PEDFLASH)) FROM SCS_M_INTOUTPED WHERE INT_LCNO = 1"),
                 QStringList{"10 4"});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLSU WHERE INT_LCNO = 1"), QStringList{"1"});
        QVERIFY(!pages->actInOutPedSave->isEnabled());
        QVERIFY(w->RefreshPendingForTest());
        boxes.uninstall();
    }

    // The straight-ahead LSU number of the east on an empty output map: its
    // editor opens with 1..16 once the output kind below is P1 or P2 (0..16
    // otherwise). A number outside that range reaching the cell (typed or
    // pasted) is refused with the range in the message and the cell keeps what
    // it held (before, it was held at the range's end); emptied under an output
    // kind it takes 1.
    void outputLsuMinimum_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("min");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no output, 0 kept") << 0 << "0" << 0 << 0 << false;
        QTest::newRow("P1, 0 refused") << 1 << "0" << 1 << 1 << true;
        QTest::newRow("P2, emptied gives 1") << 2 << "" << 1 << 1 << false;
        QTest::newRow("P1, 5 kept") << 1 << "5" << 5 << 1 << false;
        QTest::newRow("16 kept") << 0 << "16" << 16 << 0 << false;
        QTest::newRow("17 refused") << 0 << "17" << 0 << 0 << true;
    }
    void outputLsuMinimum()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(int, min);
        QFETCH(bool, refused);
        QVERIFY(Exec("DELETE FROM SCS_M_INTOUTPED WHERE INT_LCNO = 1; DELETE FROM SCS_M_INTLSU WHERE INT_LCNO = 1"));
        ScriptedMsgDlg boxes;
        boxes.install();
        auto w = Open(1);
        TTodMapPages *pages = w->MapPagesForTest();
        TGridModel *out = pages->OutputModelForTest();
        TGridView *view = pages->gtvInOutPed;
        auto *cells = static_cast<TRuleCellDelegate *>(pages->OutputDelegateForTest());
        const int east = 1 + 2;
        out->EditValue(4, east, 0);
        if (kind != 0)
            QVERIFY(out->EditValue(5, east, kind));
        boxes.clear();
        QCOMPARE(cells->Apply(4, east, typed.isEmpty() ? QVariant() : QVariant(typed)).Ok, !refused);
        QCOMPARE(out->Value(4, east).toInt(), stored);
        QVERIFY(!out->Value(4, east).isNull());
        QCOMPARE(boxes.count(), refused ? 1 : 0);
        if (refused)
            QVERIFY2(boxes.last().text.endsWith(QStringLiteral(": %1부터 16까지 입력할 수 있습니다.").arg(min)),
                     qPrintable(boxes.last().text));
        const QModelIndex index = view->ViewIndex(4, east);
        std::unique_ptr<QWidget> editor(
            view->itemDelegateForIndex(index)->createEditor(view->viewport(), QStyleOptionViewItem(), index));
        auto *spin = qobject_cast<QSpinBox *>(editor.get());
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), min);
        QCOMPARE(spin->maximum(), 16);
        QVERIFY(pages->actInOutPedSave->isEnabled());
        boxes.uninstall();
    }

    // "행 삭제" on the group grids marks the focused row "D", stored or not; the
    // time-plan save deletes the stored row only. The deletes are disabled
    // before an intersection is shown and for a virtual one.
    void groupRowDelete_data()
    {
        QTest::addColumn<bool>("special");
        QTest::addColumn<int>("storedRec");
        QTest::addColumn<int>("emptyRec");
        QTest::addColumn<QString>("rowsSql");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("day plan") << false << 1 << 15
                                  << "SELECT SA_DPLANINDEX FROM SCS_M_SADPLAN WHERE SA_NO = 1 AND SA_DPLAN = 1 ORDER BY 1"
                                  << QStringList{"1", "3", "4", "5"};
        QTest::newRow("special days") << true << 2 << 29
                                      << "SELECT SA_HPLANINDEX FROM SCS_M_SAHPLAN WHERE SA_NO = 1 ORDER BY 1"
                                      << QStringList{"1", "2", "4", "5", "6", "7", "8"};
    }
    void groupRowDelete()
    {
        QFETCH(bool, special);
        QFETCH(int, storedRec);
        QFETCH(int, emptyRec);
        QFETCH(QString, rowsSql);
        QFETCH(QStringList, after);
        ScriptedMsgDlg boxes;
        boxes.install();
        auto w = Open(1);
        TTodGroupPlans *group = w->GroupPlans();
        QAction *del = special ? group->actSASpecialDel : group->actSADayDel;
        TGridView *view = special ? group->gtvSASpecialPlan : group->gtvSADayPlan;
        TGridModel *m = view->GridModel();
        QCOMPARE(del->text(), QStringLiteral("행 삭제"));
        QCOMPARE(del->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QVERIFY(view->actions().contains(del));
        QVERIFY(del->isEnabled());
        QVERIFY(!w->actSplitSave->isEnabled());
        view->FocusRecord(storedRec);
        del->trigger();
        view->FocusRecord(emptyRec);
        del->trigger();
        QCOMPARE(m->State(storedRec), QStringLiteral("D"));
        QCOMPARE(m->State(emptyRec), QStringLiteral("D"));
        QVERIFY(w->actSplitSave->isEnabled());
        boxes.enqueue(mrYes);
        w->actSplitSaveExecute();
        QCOMPARE(boxes.last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Column(rowsSql), after);
        QCOMPARE(m->State(storedRec), QStringLiteral("N"));

        TFormTcdvTod idle;
        QVERIFY(!idle.GroupPlans()->actSADayDel->isEnabled() && !idle.GroupPlans()->actSASpecialDel->isEnabled());
        w->SetTCDV_ID(41);
        QVERIFY(!del->isEnabled());
        const QStringList before = Column(rowsSql);
        view->FocusRecord(0);
        del->trigger();
        QCOMPARE(m->State(0), QStringLiteral("N"));
        QCOMPARE(Column(rowsSql), before);
        boxes.uninstall();
    }

    // Closing the editor raises the TOD refresh once a signal-map or output-map
    // save was committed; a save answered No raises nothing.
    void closeAfterMapSave_data()
    {
        QTest::addColumn<bool>("outputMap");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("refresh");
        QTest::newRow("signal map saved") << false << int(mrYes) << true;
        QTest::newRow("signal map, No") << false << int(mrNo) << false;
        QTest::newRow("output map saved") << true << int(mrYes) << true;
        QTest::newRow("output map, No") << true << int(mrNo) << false;
    }
    void closeAfterMapSave()
    {
        QFETCH(bool, outputMap);
        QFETCH(int, answer);
        QFETCH(bool, refresh);
        ScriptedMsgDlg boxes;
        boxes.install();
        TInAppMessageHolder::instance()->Take();
        auto w = Open(1);
        TTodMapPages *pages = w->MapPagesForTest();
        boxes.enqueue(answer);
        if (outputMap) {
            QVERIFY(pages->OutputModelForTest()->EditValue(20, 1 + 1, 3));   // SOLID of the north
            pages->SaveOutputMap();
        } else {
            TGridModel *a = pages->RingModel(1);
            a->SetValue(0, a->ColumnIndex("INT_VEH1"), "80");
            a->SetState(0, "M");
            pages->SaveSignalMaps();
        }
        QCOMPARE(boxes.requests().at(0).text, KIT_T(T_SaveQryMsg));
        QCOMPARE(TInAppMessageHolder::instance()->Take().REFRESH_TCDV_TOD, false);   // nothing before closing
        w->close();
        QCOMPARE(TInAppMessageHolder::instance()->Take().REFRESH_TCDV_TOD, refresh);
        boxes.uninstall();
    }
};

QTEST_MAIN(TestTodMapPages)
#include "tst_tod_map_pages.moc"
