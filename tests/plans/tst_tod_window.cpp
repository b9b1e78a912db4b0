// The TOD plan editor window on the demo city: what each kind of intersection
// shows (plan classes, pages, read-only cells, empty rows), the plan class that
// follows the list, the saves with their questions and messages, the refresh
// flag raised on closing after a committed save only, the plan number set
// before the intersection, the modal close, the movement editor and its
// opener, and one editor per opening.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QPushButton>
#include <QAbstractSpinBox>
#include <QTest>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QScopeGuard>

#include "WhenReady.h"
#include "CoreKitSupport.h"
#include "EditorFixture.h"
#include "WorkbookLog.h"
#include "LiveSetMainWindow.h"
#include "OpenArgsText.h"
#include "centrelink/RC2MMIUnit.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "plans/PlansWindows.h"
#include "plans/TcdvTodUnit.h"
#include "plans/untTcdvTod.h"
#include "core/texts/KitTexts.h"

using EditorFixture::Column;
using EditorFixture::Exec;

namespace {

const char *const kDb = "tst_tod_window";

struct TOpened
{
    QWidget *Owner = nullptr;
    QList<TOpenArgs> Args;
};

} // namespace

class TestTodWindow : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

    // A shown editor of an intersection (plan number set first when given).
    std::unique_ptr<TFormTcdvTod> Open(int lc, int plan = 0)
    {
        auto w = std::make_unique<TFormTcdvTod>();
        if (plan > 0)
            w->spnTODNo->setValue(plan);
        w->SetTCDV_ID(lc);
        w->show();
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QVERIFY(FDb.Run("CREATE TABLE PHASE_SNAP AS SELECT * FROM SCS_M_INTPHASE;"
                        "CREATE TABLE APLAN_SNAP AS SELECT * FROM SCS_M_SAAPLAN;"
                        "CREATE TABLE TPLAN_SNAP AS SELECT * FROM SCS_M_INTTPLAN;"
                        // A lane count of 77 is refused by the database.
                        "CREATE TABLE PHASE_GUARD (V INT NOT NULL PRIMARY KEY); INSERT INTO PHASE_GUARD VALUES (77);"
                        "CREATE TRIGGER PHASE_GUARD_T AFTER UPDATE ON SCS_M_INTPHASE FOR EACH ROW "
                        "INSERT INTO PHASE_GUARD (V) SELECT 77 FROM DUAL WHERE NEW.INT_LANE = 77;"));
    }
    void init()
    {
        QVERIFY(FDb.Run("DELETE FROM SCS_M_INTPHASE; INSERT INTO SCS_M_INTPHASE SELECT * FROM PHASE_SNAP;"
                        "DELETE FROM SCS_M_SAAPLAN; INSERT INTO SCS_M_SAAPLAN SELECT * FROM APLAN_SNAP;"
                        "DELETE FROM SCS_M_INTTPLAN; INSERT INTO SCS_M_INTTPLAN SELECT * FROM TPLAN_SNAP;"));
        TInAppMessageHolder::instance()->Take();
    }

    // Demo intersections of each kind and an unknown number.
    void kinds_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<int>("classes");
        QTest::addColumn<bool>("signalMap");
        QTest::addColumn<bool>("outputMap");
        QTest::addColumn<bool>("planCellsEditable");
        QTest::addColumn<bool>("splitPaste");
        QTest::addColumn<int>("phaseKeys"); // rows loaded with a key
        QTest::newRow("2004") << 3 << 2 << true << false << true << true << 6;
        QTest::newRow("2010 three-lamp") << 2 << 7 << true << true << true << true << 6;
        QTest::newRow("2010 four-lamp") << 1 << 7 << true << true << true << true << 8;
        QTest::newRow("virtual") << 41 << 7 << false << false << false << false << 8;
        QTest::newRow("unknown") << 999 << 2 << true << false << true << false << 0;
    }
    void kinds()
    {
        QFETCH(int, lc);
        QFETCH(int, classes);
        QFETCH(bool, signalMap);
        QFETCH(bool, outputMap);
        QFETCH(bool, planCellsEditable);
        QFETCH(bool, splitPaste);
        QFETCH(int, phaseKeys);
        ScriptedMsgDlg boxes;
        auto w = Open(lc);
        QCOMPARE(w->cbxGennType->count(), classes);
        QCOMPARE(w->cbxGennType->itemText(0), QStringLiteral("일반제"));
        QCOMPARE(w->pclTCDVTOD->isTabVisible(1), signalMap);
        QCOMPARE(w->pclTCDVTOD->isTabVisible(2), outputMap);
        QCOMPARE(w->PlanClass(), 1);
        const bool known = lc != 999;
        TGridModel *p = w->PhaseModelForTest();
        if (!known) {
            // No intersection: the grids are empty, nothing to edit or save.
            QCOMPARE(p->RecordCount(), 0);
            QCOMPARE(w->SplitModelForTest()->RecordCount(), 0);
            QVERIFY(!w->actPhaseSave->isEnabled());
            QVERIFY(!w->actSplitPaste->isEnabled());
            QCOMPARE(w->lblTCDV_NAME->text(), KIT_T(T_NotExist));
            QVERIFY(!w->actPhaseSearch->isEnabled());
            QVERIFY(!w->actEditMvmt->isEnabled());
            QCOMPARE(boxes.count(), 0);
            return;
        }
        // Prepared rows: 16 phase rows with their numbers, 16 time-plan rows.
        QCOMPARE(p->RecordCount(), 16);
        QCOMPARE(p->Value(13, "INT_PHASENO").toInt(), 7);
        QCOMPARE(p->Value(13, "INT_RING").toInt(), 2);
        QCOMPARE(w->SplitModelForTest()->RecordCount(), 16);
        QCOMPARE(w->SplitModelForTest()->Value(15, "INT_TPLANINDEX").toInt(), 16);
        int keys = 0;
        for (int r = 0; r < 16; ++r)
            keys += p->KeyValue(r).IsEmpty() ? 0 : 1;
        QCOMPARE(keys, phaseKeys);
        // Read-only cells: the plan values of the phase grid, the time plan.
        const QModelIndex minSplit = p->index(0, p->ColumnIndex("INT_MINSPLIT"));
        QCOMPARE(bool(p->flags(minSplit) & Qt::ItemIsEditable), planCellsEditable);
        QVERIFY(p->flags(p->index(0, p->ColumnIndex("INT_FLOWNUMBER"))) & Qt::ItemIsEditable);
        QVERIFY(!(p->flags(p->index(0, p->ColumnIndex("INT_PHASENO"))) & Qt::ItemIsEditable));
        QVERIFY(!(p->flags(p->index(2, p->ColumnIndex("INT_DUALFLAG"))) & Qt::ItemIsEditable));
        TGridModel *s = w->SplitModelForTest();
        QCOMPARE(bool(s->flags(s->index(1, s->ColumnIndex("SA_CYCLELENGTH"))) & Qt::ItemIsEditable), planCellsEditable);
        QVERIFY(!(s->flags(s->index(2, s->ColumnIndex("SA_CYCLELENGTH"))) & Qt::ItemIsEditable));
        QCOMPARE(w->actSplitPaste->isEnabled(), splitPaste);
        QCOMPARE(w->actSplitDel->isEnabled(), splitPaste);
        QCOMPARE(w->actPhaseSave->isEnabled(), false);
        QCOMPARE(w->lblTCDV_NAME->text() == KIT_T(T_NotExist), !known);
        QCOMPARE(w->actPhaseSearch->isEnabled(), known);
        QCOMPARE(w->actEditMvmt->isEnabled(), known);
        QCOMPARE(boxes.count(), 0);
    }

    // A 2004 intersection loaded while the pedestrian map (class 7) is chosen:
    // the list shows the time-difference class and the grids hold class 2.
    void classFollowsList()
    {
        QVERIFY(Exec("INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER) "
                     "VALUES (3, 2, 1, 1, 11), (3, 7, 1, 1, 17)"));
        auto w = Open(1);
        w->cbxGennType->setCurrentIndex(6);
        emit w->cbxGennType->activated(6);
        QCOMPARE(w->PlanClass(), 7);
        w->SetTCDV_ID(3);
        QCOMPARE(w->cbxGennType->count(), 2);
        QCOMPARE(w->cbxGennType->currentIndex(), 1);
        QCOMPARE(w->cbxGennType->currentText(), QStringLiteral("시차제"));
        QCOMPARE(w->PlanClass(), 2);
        QCOMPARE(w->PhaseModelForTest()->Value(0, "INT_FLOWNUMBER").toInt(), 11);
        QCOMPARE(w->PhaseModelForTest()->KeyValue(0), (TRowKey{3, 2, 1, 1}));
    }

    // Saves of the phase page with their questions; the refresh flag follows a committed save only.
    void phaseSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");  // the last box
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("refresh");
        QTest::newRow("saved") << "ok" << "저장되었습니다." << true << true;
        QTest::newRow("answered No") << "no" << "저장하시겠습니까?" << false << false;
        QTest::newRow("empty movement") << "required" << "필수 입력 항목을 확인바랍니다." << false << false;
        QTest::newRow("duplicate phase and ring") << "duplicate" << "중복된 데이터가 존재합니다." << false << false;
        QTest::newRow("database error") << "fail" << "저장중 문제가 발생했습니다." << false << false;
    }
    void phaseSave()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        QFETCH(bool, refresh);
        ScriptedMsgDlg boxes;
        boxes.enqueue(kind == QLatin1String("no") ? mrNo : mrYes);
        auto w = Open(16);
        TGridModel *m = w->PhaseModelForTest();
        QVERIFY(m->EditValue(1, m->ColumnIndex("INT_LANE"), 4));
        QCOMPARE(m->State(1), QStringLiteral("M"));
        QVERIFY(w->actPhaseSave->isEnabled());
        if (kind == QLatin1String("required"))
            QVERIFY(m->EditValue(12, m->ColumnIndex("INT_MINSPLIT"), 9));
        if (kind == QLatin1String("duplicate"))
            m->SetValue(3, m->ColumnIndex("INT_RING"), 1);
        if (kind == QLatin1String("fail")) {
            QVERIFY(m->EditValue(10, m->ColumnIndex("INT_FLOWNUMBER"), 3)); // an insert with its cascade
            QVERIFY(m->EditValue(3, m->ColumnIndex("INT_LANE"), 77));       // refused by the database
        }
        w->actPhaseSave->trigger();
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(Column("SELECT INT_LANE FROM SCS_M_INTPHASE WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 2"),
                 QStringList{stored ? "4" : "3"});
        QCOMPARE(w->RefreshPendingForTest(), refresh);
        // A failed save keeps the edits; a committed one reloads the grid.
        QCOMPARE(m->State(1), stored ? QStringLiteral("N") : QStringLiteral("M"));
        if (kind == QLatin1String("fail"))
            QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTPHASE WHERE INT_PHASENO = 6 AND INT_RING = 1 AND INT_LCNO IN (16, 41)"),
                     QStringList{"0"});
        w->close();
        QCOMPARE(TInAppMessageHolder::instance()->Take().REFRESH_TCDV_TOD, refresh);
    }

    // Save clicked while a cell editor of a page's grid is open with a typed value
    // (the phase grid's lane count, the time-plan grid's split of phase 3, ring B):
    // the cell is taken first, as every grid of the kit does, and the save asks (No
    // here: the typed value stays in the grid, unsaved); the phase grid's editor
    // opened and left unchanged saves nothing and says nothing.
    void saveTakesTheOpenCell_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("boxes");
        const QStringList asked{"저장하시겠습니까?"};
        QTest::newRow("phase grid, a lane count typed") << "phase"
                                                        << "4" << asked;
        QTest::newRow("phase grid, nothing typed") << "phase" << QString() << QStringList();
        QTest::newRow("time-plan grid, a split typed") << "split"
                                                       << "25" << asked;
    }
    void saveTakesTheOpenCell()
    {
        QFETCH(QString, grid);
        QFETCH(QString, typed);
        QFETCH(QStringList, boxes);
        ScriptedMsgDlg said;
        said.setDefaultAnswerForTest(mrNo);
        const bool phase = grid == QLatin1String("phase");
        auto w = Open(phase ? 16 : 1);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        TGridView *v = phase ? w->gtvPhase : w->gtvSplit;
        TGridModel *m = phase ? w->PhaseModelForTest() : w->SplitModelForTest();
        QAction *save = phase ? w->actPhaseSave : w->actSplitSave;
        QVERIFY(!save->isEnabled());
        // the lane count of phase 1, ring B; the split of phase 3, ring B
        const int rec = phase ? 1 : 4;
        const int col = m->ColumnIndex(phase ? "INT_LANE" : "INT_BSPLIT3");
        const QModelIndex cell = phase ? v->ViewIndex(rec, col) : v->model()->index(4 * 2 + 1, 9);
        const QVariant before = m->Value(rec, col);
        v->setFocus();
        v->setCurrentIndex(cell);
        v->edit(cell);
        auto *spin = v->findChild<QAbstractSpinBox *>();
        QVERIFY(spin);
        spin->setFocus();
        if (!typed.isEmpty()) {
            spin->selectAll();
            QTest::keyClicks(spin, typed);
        }
        QTest::mouseClick(w->findChild<QPushButton *>(phase ? "btnPhaseSave" : "btnSplitSave"), Qt::LeftButton);
        QStringList texts;
        for (const TMsgDlgRequest &r : said.requests())
            texts << r.text;
        QCOMPARE(texts, boxes);
        QCOMPARE(m->Value(rec, col).toString(), typed.isEmpty() ? before.toString() : typed);
        said.setDefaultAnswerForTest(mrYes);
        w->close();
    }

    void pasteRefusedShowsMessage()
    {
        ScriptedMsgDlg boxes;
        auto w = Open(16);
        w->gtvPhase->FocusRecord(1, w->PhaseModelForTest()->ColumnIndex("INT_MINSPLIT"));
        QApplication::clipboard()->setText("1\tB\t19\t\t20\t80\tN\tY\t3\tN\t3\tN\tN\tN\t");
        w->actPhasePaste->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().caption, QStringLiteral("입력값 범위 오류"));
        QCOMPARE(w->PhaseModelForTest()->State(1), QStringLiteral("N"));
        QCOMPARE(w->PhaseModelForTest()->Value(1, "INT_FLOWNUMBER").toInt(), 2);
    }

    // Plan number 3 set before the intersection loads plan 3; the save asks about
    // every deleted row and the last answer decides.
    void planNumberAndDeleteQuestion()
    {
        QVERIFY(FDb.Run("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN = 3;"
                        "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 AND INT_TPLAN = 3;"
                        "INSERT INTO SCS_M_SAAPLAN VALUES (1, 3, 1, 100, 0, 1), (1, 3, 2, 110, 0, 1), (1, 3, 3, 120, 0, 1);"
                        "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1) VALUES "
                        "(1, 3, 1, 100), (1, 3, 2, 110), (1, 3, 5, 120);"));
        ScriptedMsgDlg boxes;
        auto w = Open(1, 3);
        QCOMPARE(w->PlanNumber(), 3);
        QVERIFY(!w->grpSelSplit[2]->isEnabled());
        TGridModel *m = w->SplitModelForTest();
        QCOMPARE(m->Value(4, "SA_CYCLELENGTH").toInt(), 120);
        QCOMPARE(m->Value(1, "INT_ASPLIT1").toInt(), 110);
        w->gtvSplit->FocusRecord(1);
        w->actSplitDel->trigger();
        w->gtvSplit->FocusRecord(4);
        w->actSplitDel->trigger();
        QCOMPARE(m->State(4), QStringLiteral("D"));
        QVERIFY(w->actSplitSave->isEnabled());
        boxes.enqueue({mrYes, mrYes, mrNo});
        w->actSplitSave->trigger();
        QCOMPARE(boxes.count(), 4);
        QCOMPARE(boxes.requests().at(1).text, QStringLiteral("삭제시 그룹주기계획정보도 함께 삭제하시겠습니까?"));
        QCOMPARE(boxes.requests().at(2).caption, QStringLiteral("그룹정보 삭제 확인"));
        QCOMPARE(boxes.last().text, QStringLiteral("저장되었습니다."));
        QCOMPARE(Column("SELECT INT_TPLANINDEX FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 AND INT_TPLAN = 3 ORDER BY 1"), QStringList{"1"});
        QCOMPARE(Column("SELECT SA_APLANINDEX FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN = 3 ORDER BY 1"),
                 (QStringList{"1", "2", "3"}));
        QVERIFY(w->RefreshPendingForTest());
    }

    // A changed time-plan row without a cycle length: the required text, nothing written.
    void splitSaveNeedsCycleLength()
    {
        ScriptedMsgDlg boxes;
        auto w = Open(1, 9);
        TGridModel *m = w->SplitModelForTest();
        QVERIFY(m->EditValue(8, m->ColumnIndex("INT_ASPLIT1"), 30));
        const QStringList before = Column("SELECT COUNT(*) FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1");
        boxes.enqueue(mrYes);
        w->actSplitSave->trigger();
        QCOMPARE(boxes.last().text, QStringLiteral("필수 입력 항목을 확인바랍니다."));
        QCOMPARE(boxes.last().caption, QStringLiteral("유효성 체크"));
        QCOMPARE(w->gtvSplit->FocusedRecord(), 8);
        QCOMPARE(w->gtvSplit->FocusedColumn(), m->ColumnIndex("SA_CYCLELENGTH"));
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1"), before);
        QCOMPARE(m->State(8), QStringLiteral("I"));
        QVERIFY(!w->RefreshPendingForTest());
    }

    void validationMessages()
    {
        ScriptedMsgDlg boxes;
        auto w = Open(1, 9);
        w->actSplitValidate->trigger();
        QCOMPARE(boxes.last().text, QStringLiteral("교차로시간계획 합계값이 일치합니다."));
        QCOMPARE(boxes.last().caption, QStringLiteral("검증 확인"));
        TGridModel *m = w->SplitModelForTest();
        QVERIFY(m->EditValue(0, m->ColumnIndex("SA_CYCLELENGTH"), 100));
        QVERIFY(m->EditValue(0, m->ColumnIndex("INT_ASPLIT1"), 100));
        w->gtvSplit->FocusRecord(5, m->ColumnIndex("INT_ASPLIT3"));
        w->actSplitValidate->trigger();
        QCOMPARE(boxes.last().text, QStringLiteral("교차로시간계획 합계값이 일치하지 않습니다."));
        QCOMPARE(boxes.last().kind, mkWarning);
        // Row 1's ring B is wrong: the focus moves from the A split to the B split.
        QCOMPARE(w->gtvSplit->FocusedRecord(), 0);
        QCOMPARE(w->gtvSplit->FocusedColumn(), m->ColumnIndex("INT_BSPLIT3"));
    }

    void copyToOtherPlans()
    {
        QVERIFY(FDb.Run("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN IN (1, 7, 8);"
                        "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 AND INT_TPLAN IN (1, 7, 8);"
                        "INSERT INTO SCS_M_SAAPLAN VALUES (1, 1, 1, 100, 0, 1);"
                        "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1) VALUES (1, 1, 1, 100);"));
        ScriptedMsgDlg boxes;
        auto w = Open(1);
        QVERIFY(!w->actSplitMultiCopy->isEnabled());
        w->grpSelSplit[6]->setChecked(true);
        w->grpSelSplit[7]->setChecked(true);
        QVERIFY(w->actSplitMultiCopy->isEnabled());
        boxes.enqueue(mrYes);
        w->actSplitMultiCopy->trigger();
        QCOMPARE(boxes.requests().at(0).text, QStringLiteral("현재 교차로시간계획을 #7,#8 로 복사하시겠습니까?"));
        QCOMPARE(boxes.last().text, QStringLiteral("저장되었습니다."));
        QCOMPARE(Column("SELECT SA_APLAN FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN IN (1, 7, 8) ORDER BY 1"),
                 (QStringList{"1", "7", "8"}));
        QCOMPARE(Column("SELECT INT_TPLAN FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 AND INT_TPLAN IN (1, 7, 8) ORDER BY 1"),
                 (QStringList{"1", "7", "8"}));
    }

    // The phase export proposes intersection, page and class as the file name,
    // writes the workbook and offers to open it.
    void exportPhases()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        QTemporaryDir dir;
        const QString file = dir.filePath("phases.xlsx");
        files.enqueue(file);
        auto w = Open(1);
        w->actPhaseExport->trigger();
        QCOMPARE(files.last().fileName, QStringLiteral("신사역사거리_현시구성(일반제)"));
        QCOMPARE(files.last().defaultExtension, QStringLiteral("xlsx"));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(boxes.last().text, QStringLiteral("파일을 여시겠습니까?"));
        QCOMPARE(DialogFolder(), dir.path());
    }

    // Each grid's export is written on a worker while the window serves its events,
    // and the workbook openpyxl reads back holds every row the grid holds.
    void exportOffTheWindow_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::newRow("phases") << QStringLiteral("phases");
        QTest::newRow("time plans") << QStringLiteral("splits");
    }
    void exportOffTheWindow()
    {
        QFETCH(QString, grid);
        ScriptedMsgDlg boxes; // the offer to open the file is declined
        ScriptedFileDialog files;
        QTemporaryDir dir;
        const QString file = dir.filePath(grid + QStringLiteral(".xlsx"));
        files.enqueue(file);
        auto w = Open(1);
        const bool phases = grid == QStringLiteral("phases");
        const TGridModel *model = phases ? w->PhaseModelForTest() : w->SplitModelForTest();
        QVERIFY(model->RecordCount() > 0);
        WorkbookLog::Start();
        WorkbookLog::Take();
        const auto stopLog = qScopeGuard([] { WorkbookLog::Stop(); });
        (phases ? w->actPhaseExport : w->actSplitExport)->trigger();
        const QStringList written = WorkbookLog::Take().filter(QStringLiteral(" ") + file + QStringLiteral(" - "));
        QCOMPARE(written.size(), 1);
        QVERIFY2(written.first().startsWith(QStringLiteral("worker\twritten ")), qPrintable(written.first()));
        QCOMPARE(boxes.last().text, QStringLiteral("파일을 여시겠습니까?"));
        const QList<QStringList> rows = CoreKit::ReadXlsx(file);
        QVERIFY(!rows.isEmpty());
        // Every record in the grid's order: the column captioned with the record's
        // index (a time plan stands over its two ring lines, its index once).
        QVERIFY(rows.size() > 1);
        const QString caption = phases ? QStringLiteral("현시번호") : QStringLiteral("스플릿인덱스");
        const QString field = phases ? QStringLiteral("INT_PHASENO") : QStringLiteral("INT_TPLANINDEX");
        const int col = int(rows.first().indexOf(caption));
        QVERIFY2(col >= 0, qPrintable(rows.first().join(QLatin1Char(','))));
        QStringList sheet, shown;
        for (int r = 1; r < rows.size(); ++r)
            if (!rows.at(r).value(col).isEmpty())
                sheet << rows.at(r).value(col);
        for (int r = 0; r < model->RecordCount(); ++r)
            if (!model->Value(r, field).isNull())
                shown << model->Value(r, field).toString();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(sheet, shown);
    }

    // The time-plan grid: equal cycle indexes merged, the phase band with its
    // numbers, read-only and invalid cells painted.
    void splitPresentation()
    {
        auto w = Open(1);
        TGridModel *m = w->SplitModelForTest();
        // Two display lines per row; the cycle index (slot 0) of row 0 stands
        // alone, rows 1-3 and 13-15 share one cell each.
        QCOMPARE(w->gtvSplit->rowSpan(0, 0), 2);
        QCOMPARE(w->gtvSplit->rowSpan(2, 0), 6);
        QCOMPARE(w->gtvSplit->rowSpan(26, 0), 6);
        bool parts = false;
        for (const TGridBand &b : w->gtvSplit->Header()->Bands())
            parts = parts || b.Parts == QStringList{"1", "2", "3", "4", "5", "6", "7", "8"};
        QVERIFY(parts);
        const int cycle = m->ColumnIndex("SA_CYCLELENGTH");
        QCOMPARE(m->index(2, cycle).data(Qt::BackgroundRole).value<QColor>(), QColor(179, 179, 179));
        QVERIFY(!m->index(1, cycle).data(Qt::BackgroundRole).isValid());
        const int sumA = m->ColumnIndex("SumA");
        QVERIFY(!m->index(0, sumA).data(Qt::BackgroundRole).isValid()); // the demo plan matches
        QVERIFY(m->EditValue(0, m->ColumnIndex("INT_ASPLIT1"), 1));
        QCOMPARE(m->index(0, sumA).data(Qt::BackgroundRole).value<QColor>(), QColor(197, 64, 64));
    }

    // Each time-plan row over two display lines, ring A above ring B: which
    // display cell shows what, by display row and slot.
    void splitLayout_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("rec");
        QTest::addColumn<QString>("column");
        QTest::newRow("row 0 cycle index") << 0 << 0 << 0 << "SA_APLANINDEX";
        QTest::newRow("row 0 cycle, lower line") << 1 << 1 << 0 << "SA_CYCLELENGTH";
        QTest::newRow("row 0 I/O ratio") << 0 << 2 << 0 << "SA_IORATIO";
        QTest::newRow("row 0 use") << 0 << 3 << 0 << "SA_ACTIVE";
        QTest::newRow("row 0 split index") << 0 << 4 << 0 << "INT_TPLANINDEX";
        QTest::newRow("row 0 ring A caption") << 0 << 5 << 0 << "CaptionARing";
        QTest::newRow("row 0 ring B caption") << 1 << 5 << 0 << "CaptionBRing";
        QTest::newRow("row 0 offset") << 0 << 6 << 0 << "INT_OFFSET";
        QTest::newRow("row 0 phase 1 A") << 0 << 7 << 0 << "INT_ASPLIT1";
        QTest::newRow("row 0 phase 1 B") << 1 << 7 << 0 << "INT_BSPLIT1";
        QTest::newRow("row 3 phase 4 A") << 6 << 10 << 3 << "INT_ASPLIT4";
        QTest::newRow("row 3 phase 4 B") << 7 << 10 << 3 << "INT_BSPLIT4";
        QTest::newRow("row 15 phase 8 B") << 31 << 14 << 15 << "INT_BSPLIT8";
        QTest::newRow("row 15 sum A") << 30 << 15 << 15 << "SumA";
        QTest::newRow("row 15 sum B") << 31 << 15 << 15 << "SumB";
    }
    void splitLayout()
    {
        QFETCH(int, row);
        QFETCH(int, slot);
        QFETCH(int, rec);
        QFETCH(QString, column);
        auto w = Open(1);
        TGridModel *m = w->SplitModelForTest();
        QAbstractItemModel *v = w->gtvSplit->model();
        QCOMPARE(v->rowCount(), 32);
        QCOMPARE(v->columnCount(), 16);
        const QModelIndex idx = v->index(row, slot);
        QCOMPARE(w->gtvSplit->RecordOfIndex(idx), rec);
        QCOMPARE(m->Column(w->gtvSplit->ColumnOfIndex(idx)).Name, column);
        QCOMPARE(idx.data().toString(), m->index(rec, m->ColumnIndex(column)).data().toString());
        if (column == "CaptionARing" || column == "CaptionBRing")
            QCOMPARE(idx.data().toString(), column == "CaptionARing" ? QString("A") : QString("B"));
        // Bands only: the phase band over slots 7..14 with the phase numbers.
        QCOMPARE(w->gtvSplit->Header()->BandsOnly(), true);
        for (const TGridBand &b : w->gtvSplit->Header()->Bands())
            if (b.Parts == QStringList{"1", "2", "3", "4", "5", "6", "7", "8"})
                QCOMPARE(b.Columns, (QList<int>{7, 8, 9, 10, 11, 12, 13, 14}));
    }

    // A ring B cell typed on the lower line reaches its row's B split: the row
    // turns "M", its B sum follows and ring A stays.
    void splitRingBEdit()
    {
        auto w = Open(1);
        TGridModel *m = w->SplitModelForTest();
        const int b3 = m->ColumnIndex("INT_BSPLIT3"), a3 = m->ColumnIndex("INT_ASPLIT3");
        const int before = m->Value(4, m->ColumnIndex("SumB")).toInt();
        const int oldB = m->Value(4, b3).toInt(), oldA = m->Value(4, a3).toInt();
        QAbstractItemModel *v = w->gtvSplit->model();
        QVERIFY(v->setData(v->index(4 * 2 + 1, 9), oldB + 5, Qt::EditRole));
        QCOMPARE(m->Value(4, b3).toInt(), oldB + 5);
        QCOMPARE(m->Value(4, a3).toInt(), oldA);
        QCOMPARE(m->Value(4, m->ColumnIndex("SumB")).toInt(), before + 5);
        QCOMPARE(m->State(4), RowState::Modified);
        QCOMPARE(m->State(3), RowState::Unchanged);
        // The cell editor opened on that display cell is the split editor of phase 3, ring B.
        w->gtvSplit->setCurrentIndex(v->index(4 * 2 + 1, 9));
        QCOMPARE(w->gtvSplit->FocusedColumn(), b3);
        w->gtvSplit->edit(w->gtvSplit->currentIndex());
        QVERIFY(w->gtvSplit->findChild<QSpinBox *>());
        QCOMPARE(w->gtvPhase->FocusedRecord(), 5); // phase 3, ring B
    }

    // Opening a split cell's editor focuses the phase row of its phase and ring.
    void splitEditorFocusesPhase()
    {
        auto w = Open(1);
        TGridModel *s = w->SplitModelForTest();
        w->gtvSplit->FocusRecord(2, s->ColumnIndex("INT_BSPLIT2"));
        w->gtvSplit->edit(w->gtvSplit->currentIndex());
        auto *spin = w->gtvSplit->findChild<QSpinBox *>();
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), 18);
        QCOMPARE(spin->maximum(), 83);
        QCOMPARE(w->gtvPhase->FocusedRecord(), 3);
    }

    // Focusing a phase row focuses the split cell of its phase and ring in the
    // time plan (row = (phase - 1) x 2 + ring - 1), in the focused time-plan row
    // or the first one when none is focused; a virtual intersection's time plan
    // keeps its focus.
    void phaseRowFocusesSplit_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<int>("splitRow");  // time-plan row focused first, -1 none
        QTest::addColumn<int>("phaseRow");
        QTest::addColumn<int>("wantRow");
        QTest::addColumn<QString>("wantColumn");
        QTest::addColumn<int>("wantLine");  // display cell: line 0 ring A, 1 ring B
        QTest::addColumn<int>("wantSlot");
        QTest::newRow("phase 1 ring A") << 1 << 4 << 0 << 4 << "INT_ASPLIT1" << 0 << 7;
        QTest::newRow("phase 2 ring B") << 1 << 5 << 3 << 5 << "INT_BSPLIT2" << 1 << 8;
        QTest::newRow("phase 8 ring A") << 1 << 15 << 14 << 15 << "INT_ASPLIT8" << 0 << 14;
        QTest::newRow("phase 8 ring B") << 1 << 0 << 15 << 0 << "INT_BSPLIT8" << 1 << 14;
        QTest::newRow("no time-plan row focused") << 1 << -1 << 5 << 0 << "INT_BSPLIT3" << 1 << 9;
        QTest::newRow("virtual keeps its focus") << 41 << 6 << 9 << 6 << "SA_CYCLELENGTH" << 0 << 1;
    }
    void phaseRowFocusesSplit()
    {
        QFETCH(int, lc);
        QFETCH(int, splitRow);
        QFETCH(int, phaseRow);
        QFETCH(int, wantRow);
        QFETCH(QString, wantColumn);
        auto w = Open(lc);
        TGridModel *s = w->SplitModelForTest();
        w->gtvPhase->FocusRecord(2); // another row first, so that the row changes
        if (splitRow >= 0)
            w->gtvSplit->FocusRecord(splitRow, s->ColumnIndex("SA_CYCLELENGTH"));
        else
            w->gtvSplit->setCurrentIndex(QModelIndex());
        w->gtvPhase->FocusRecord(phaseRow, w->PhaseModelForTest()->ColumnIndex("INT_MINSPLIT"));
        QCOMPARE(w->gtvPhase->FocusedRecord(), phaseRow);
        QCOMPARE(w->gtvSplit->FocusedRecord(), wantRow);
        QCOMPARE(s->Column(w->gtvSplit->FocusedColumn()).Name, wantColumn);
        QFETCH(int, wantLine);
        QFETCH(int, wantSlot);
        QCOMPARE(w->gtvSplit->currentIndex().row(), wantRow * 2 + wantLine);
        QCOMPARE(w->gtvSplit->currentIndex().column(), wantSlot);
    }

    // The phase grid's highlight: the focused cell white, the rest of the
    // focused column in the selection colour, the phase number, ring and
    // movement columns read only otherwise, the column focused before restored.
    // A virtual intersection highlights no column: its focused cell takes the
    // selection colour and its plan columns stay read only.
    void phaseColumnHighlight_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<QString>("focused");   // column focused on row 2
        QTest::addColumn<QString>("column");    // cell asked on row 2 or 5
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("want");       // invalid: no background
        const QColor none;
        const QColor white(255, 255, 255);
        const QColor selection(220, 230, 245);
        const QColor readOnly(179, 179, 179);
        QTest::newRow("focused cell") << 1 << "INT_MINSPLIT" << "INT_MINSPLIT" << 2 << white;
        QTest::newRow("focused column") << 1 << "INT_MINSPLIT" << "INT_MINSPLIT" << 5 << selection;
        QTest::newRow("other plan column") << 1 << "INT_MINSPLIT" << "INT_MAXSPLIT" << 5 << none;
        QTest::newRow("phase number") << 1 << "INT_MINSPLIT" << "INT_PHASENO" << 5 << readOnly;
        QTest::newRow("ring") << 1 << "INT_MINSPLIT" << "INT_RING" << 5 << readOnly;
        QTest::newRow("movement number") << 1 << "INT_MINSPLIT" << "INT_FLOWNUMBER" << 5 << readOnly;
        QTest::newRow("movement picture") << 1 << "INT_MINSPLIT" << "Mvmt" << 5 << readOnly;
        QTest::newRow("link") << 1 << "INT_MINSPLIT" << "LINK_ID" << 5 << none;
        QTest::newRow("focused ring column") << 1 << "INT_RING" << "INT_RING" << 5 << selection;
        QTest::newRow("focused check column") << 1 << "INT_DUALFLAG" << "INT_DUALFLAG" << 9 << selection;
        QTest::newRow("virtual focused cell") << 41 << "INT_FLOWNUMBER" << "INT_FLOWNUMBER" << 2 << selection;
        QTest::newRow("virtual focused column") << 41 << "INT_FLOWNUMBER" << "INT_FLOWNUMBER" << 5 << none;
        QTest::newRow("virtual plan column") << 41 << "INT_FLOWNUMBER" << "INT_MINSPLIT" << 5 << readOnly;
        QTest::newRow("virtual phase number") << 41 << "INT_FLOWNUMBER" << "INT_PHASENO" << 5 << none;
    }
    void phaseColumnHighlight()
    {
        QFETCH(int, lc);
        QFETCH(QString, focused);
        QFETCH(QString, column);
        QFETCH(int, row);
        QFETCH(QColor, want);
        auto w = Open(lc);
        TGridModel *p = w->PhaseModelForTest();
        const auto background = [p](int rec, const QString &name) {
            return p->index(rec, p->ColumnIndex(name)).data(Qt::BackgroundRole).value<QColor>();
        };
        w->gtvPhase->FocusRecord(2, p->ColumnIndex(focused));
        QCOMPARE(background(row, column), want);
    }

    // Moving the focus to another column restores the one focused before.
    void phaseHighlightRestored()
    {
        auto w = Open(1);
        TGridModel *p = w->PhaseModelForTest();
        const auto background = [p](int rec, const QString &name) {
            return p->index(rec, p->ColumnIndex(name)).data(Qt::BackgroundRole).value<QColor>();
        };
        w->gtvPhase->FocusRecord(2, p->ColumnIndex("INT_RING"));
        w->gtvPhase->FocusRecord(2, p->ColumnIndex("INT_LANE"));
        QCOMPARE(background(5, "INT_RING"), QColor(179, 179, 179));
        QCOMPARE(background(5, "INT_LANE"), QColor(220, 230, 245));
        w->gtvPhase->FocusRecord(7, p->ColumnIndex("INT_YELLOW"));
        QCOMPARE(background(5, "INT_LANE"), QColor());
        QCOMPARE(background(7, "INT_YELLOW"), QColor(255, 255, 255));
        QCOMPARE(background(2, "INT_YELLOW"), QColor(220, 230, 245));
    }

    void modalCloseReturnsOk()
    {
        auto w = Open(1);
        w->hide();
        w->SetIsModal(true);
        // (the window may read before its loop starts: the close waits until it is modal)
        TestSteps::WhenModal<TFormTcdvTod>(w.get(), [](TFormTcdvTod *shown) { shown->actClose->trigger(); });
        QCOMPARE(w->exec(), int(TfrmBase::mrOK));
    }

    // The movement editor: refused for an intersection outside the live set,
    // opened by class name with the intersection, position and plan class otherwise.
    void movementEditor()
    {
        TOpened opened;
        TMainOpeners::Register(QStringLiteral("TfrmTCDV_E_PhaseMvmt"),
                               {[&opened](const TOpenContext &c) -> QWidget * {
                                    opened.Owner = c.Owner;
                                    auto *w = new QWidget(c.Owner);
                                    w->setObjectName(QStringLiteral("mvmtEditor"));
                                    return w;
                                },
                                [&opened](QWidget *, const TOpenArgs &a) { opened.Args << a; },
                                {}, {}});
        TLiveSetMainWindow main;
        auto live = std::make_shared<TSTT_LC_INFO>();
        live->cx = "37.5";
        live->cy = "127.0";
        main.Set.SetLcInfo(2, live);
        ScriptedMsgDlg boxes;
        auto w = Open(1);
        w->SetMainForTest(&main);
        w->actEditMvmt->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("사용중인 교차로만 편집하실 수 있습니다."));
        QCOMPARE(boxes.last().caption, QStringLiteral("이동류 편집"));
        QVERIFY(!opened.Owner);

        w->SetTCDV_ID(2);
        w->cbxGennType->setCurrentIndex(2);
        emit w->cbxGennType->activated(2);
        w->actEditMvmt->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(opened.Owner, w.get());
        // Handed once: the intersection, its position and the plan class.
        QCOMPARE(opened.Args.size(), 1);
        QCOMPARE(OpenArgsText(opened.Args[0]),
                 QStringList({"TCDV_ID=2", "PlanClass=3", "Lat=37.5", "Lng=127.0", "Zoom="}));
        QWidget *editor = TWindowRegistry::Find(QStringLiteral("TfrmTCDV_E_PhaseMvmt"));
        QVERIFY(editor);
        // A second press brings the open editor forward instead of another one.
        opened.Owner = nullptr;
        w->actEditMvmt->trigger();
        QVERIFY(!opened.Owner);
        QCOMPARE(TWindowRegistry::Find(QStringLiteral("TfrmTCDV_E_PhaseMvmt")), editor);
        TMainOpeners::UnregisterForTest(QStringLiteral("TfrmTCDV_E_PhaseMvmt"));
    }

    // The opener table: the action names the editor, its setters reach it, and
    // a second opening finds the one that is shown.
    void opener()
    {
        RegisterPlansWindows();
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TFormTcdvTod"));
        QVERIFY(hooks && hooks->Create);
        bool created = false;
        auto *first = TWindowRegistry::Open<QWidget>(
            [hooks] { return hooks->Create(TOpenContext{}); }, &created, QStringLiteral("TFormTcdvTod"));
        QVERIFY(created);
        TMainOpeners::Apply(*hooks, first, {.TCDV_ID = 16, .Modal = true});
        auto *tod = qobject_cast<TFormTcdvTod *>(first);
        QVERIFY(tod);
        QCOMPARE(tod->TCDV_ID(), 16);
        QVERIFY(tod->IsModal());
        auto *second = TWindowRegistry::Open<QWidget>(
            [hooks] { return hooks->Create(TOpenContext{}); }, &created, QStringLiteral("TFormTcdvTod"));
        QVERIFY(!created);
        QCOMPARE(second, first);
        delete first;
        QVERIFY(!TWindowRegistry::Find(QStringLiteral("TFormTcdvTod")));
    }

    // Opened for a day plan: the plan number is set before the intersection, so
    // plan 3 is the one loaded; the page comes last.
    void openerPlanNumberAndPage()
    {
        QVERIFY(FDb.Run("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN = 3;"
                        "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 AND INT_TPLAN = 3;"
                        "INSERT INTO SCS_M_SAAPLAN VALUES (1, 3, 1, 100, 0, 1), (1, 3, 2, 110, 0, 1), (1, 3, 3, 120, 0, 1);"
                        "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1) VALUES "
                        "(1, 3, 1, 100), (1, 3, 2, 110), (1, 3, 5, 120);"));
        RegisterPlansWindows();
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TFormTcdvTod"));
        QVERIFY(hooks && hooks->Create);
        std::unique_ptr<QWidget> w(hooks->Create(TOpenContext{}));
        auto *tod = qobject_cast<TFormTcdvTod *>(w.get());
        QVERIFY(tod);
        TMainOpeners::Apply(*hooks, tod, {.TCDV_ID = 1, .PlanNo = 3, .Page = 1, .Modal = true});
        tod->show();
        QCOMPARE(tod->PlanNumber(), 3);
        QVERIFY(!tod->grpSelSplit[2]->isEnabled());
        QCOMPARE(tod->SplitModelForTest()->Value(4, "SA_CYCLELENGTH").toInt(), 120);
        QCOMPARE(tod->pclTCDVTOD->currentIndex(), 1);
    }

    void cleanupTestCase() { FDb.Close(); }
};

QTEST_MAIN(TestTodWindow)
#include "tst_tod_window.moc"
