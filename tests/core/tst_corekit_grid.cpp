// The grid kit without a database: row states, display order, checks, grid helpers,
// XLSX export read back by an independent reader, the window registry, the refresh
// flags, converters and the small windows.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "WhenReady.h"
#include "CoreKitSupport.h"
#include "XlsxProbe.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridBounds.h"
#include "core/grid/GridClipboard.h"
#include "core/grid/GridControllerUnit.h"
#include "core/workbook/GridExport.h"
#include "core/windows/InAppMessage.h"
#include "core/db/LookupUnit.h"
#include "core/progress/ProgressBarThreadUnit.h"
#include "core/services/Quorval.h"
#include "core/pickers/SelectTableDlgForm.h"
#include "core/progress/ShadowForm.h"
#include "core/windows/WindowRegistry.h"
#include "core/frames/untBase.h"
#include "core/windows/ProgramInfoUnit.h"
#include "core/pickers/untMvmt_S.h"
#include "core/windows/untStylePreview.h"
#include "core/pickers/untTCDV_S_Phase.h"

namespace {

// A grid of three loaded rows: ID (key, required), NAME (required), GRADE (value
// list), QTY (number); + KeyValue and State.
struct TFixture
{
    TGridModel modelObject;
    // The fixture's tests all go through this pointer, so they reach the model the same way tests
    // that only hold a TGridModel* would.
    TGridModel *model = &modelObject;
    TGridView view;
    TGridController *ctrl = nullptr;
    TFixture()
    {
        model->SetColumns({
            TGridColumn("ID", "번호").W(60).Req(),
            TGridColumn("NAME", "이름").W(120).Req(),
            TGridColumn("GRADE", "등급").W(90).Choices({{1, "메인관리자"}, {2, "운영자"}}),
            TGridColumn("QTY", "수량").W(60),
        });
        view.SetGridModel(model);
        // Each row gets a text key-as-loaded. The QTY values 10, 9 and 100 sort differently as
        // numbers and as text, which sortKeepsRecordOrder relies on.
        model->AddLoaded({1, "가", 1, 10}, TRowKey{"1"});
        model->AddLoaded({2, "나", 2, 9}, TRowKey{"2"});
        model->AddLoaded({3, "다", 2, 100}, TRowKey{"3"});
        // The controller gets the view and the key column list {"ID"}; Validate and Save use those
        // keys for the duplicate check.
        ctrl = new TGridController(&view, QStringList{"ID"});
    }
    // An edit as the operator makes it: through the view's (proxy) model.
    void Edit(int rec, int col, const QVariant &v)
    {
        // DisplayOfRecord maps a record index to its row in the view's proxy model, so the edit
        // reaches the intended record after a sort or filter.
        const int row = view.DisplayOfRecord(rec);
        // A failed QVERIFY in a helper records the failure but only returns from the helper, so
        // the calling test goes on.
        QVERIFY(view.model()->setData(view.model()->index(row, col), v, Qt::EditRole));
    }
    // Letters come in record order, not display order.
    QStringList States() const
    {
        QStringList s;
        for (int r = 0; r < model->RecordCount(); ++r)
            s << model->State(r);
        return s;
    }
};

} // namespace

class TestCoreKitGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Language 1 is the one whose texts the message and caption comparisons below expect;
        // stylePreviewAndProgramInfo switches to 2 and then back to 1.
        QVERIFY(CoreKit::LoadLanguage(1));
    }

    // --- row states -------------------------------------------------------------

    void stateAfterEdit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // This is the same table the model-level test expects from EditValue, here checked on the
        // pure rule RowState::AfterEdit.
        QTest::newRow("new row") << "" << "I";
        QTest::newRow("inserted") << "I" << "I";
        QTest::newRow("loaded") << "N" << "M";
        QTest::newRow("modified") << "M" << "M";
        QTest::newRow("deleted") << "D" << "D";
    }
    void stateAfterEdit()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(RowState::AfterEdit(before), after);
    }

    // A cell's own colours and font, as a comparison marks a differing cell: set
    // through the view on a read-only grid, no edit, ahead of the style hook, taken
    // away by an invalid value, dropped with the records they belong to.
    void cellStyles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QFont bold;
        bold.setBold(true);
        QTest::newRow("foreground") << int(Qt::ForegroundRole) << QVariant(QBrush(Qt::red));
        QTest::newRow("background") << int(Qt::BackgroundRole) << QVariant(QBrush(QColor(0xD2, 0xD2, 0xD2)));
        QTest::newRow("font") << int(Qt::FontRole) << QVariant(bold);
    }
    void cellStyles()
    {
        QFETCH(int, role);
        QFETCH(QVariant, value);
        TFixture f;
        // Read-only blocks edits but must not block cell styles, so every setData of a style role
        // below must still succeed.
        f.model->SetReadOnly(true);
        // The hook colours only record 1, and only its foreground. So "before" is blue for the
        // foreground row and invalid for the other roles, and removing a cell's own style must
        // bring that answer back.
        f.model->StyleHook = [](int rec, int, int r) {
            return rec == 1 && r == Qt::ForegroundRole ? QVariant(QBrush(Qt::blue)) : QVariant();
        };
        // The spy watches the source model, so it checks what the proxy's setData forwards.
        QSignalSpy changed(f.model, &QAbstractItemModel::dataChanged);
        QAbstractItemModel *shown = f.view.model();
        const QModelIndex cell = shown->index(f.view.DisplayOfRecord(1), 1);
        const QVariant before = cell.data(role);
        QVERIFY(shown->setData(cell, value, role));
        QCOMPARE(cell.data(role), value);
        QCOMPARE(changed.size(), 1);
        // The third argument of dataChanged lists the changed roles; it must hold only this role
        // and no EditRole, so views do not take the change for an edit.
        QCOMPARE(changed[0][2].value<QList<int>>(), QList<int>{role});
        // no edit: the value and the row state stay
        QCOMPARE(f.model->State(1), QString("N"));
        QCOMPARE(f.model->Text(1, 1), QString("나"));
        // only that cell
        QCOMPARE(shown->index(f.view.DisplayOfRecord(1), 2).data(role), before);
        QCOMPARE(shown->index(f.view.DisplayOfRecord(0), 1).data(role), QVariant());
        // taken away: the hook's answer again
        QVERIFY(shown->setData(cell, QVariant(), role));
        QCOMPARE(cell.data(role), before);
        // outside the grid
        QVERIFY(!f.model->setData(f.model->index(7, 1), value, role));

        // dropped with the records: shrinking past the row, then a clear
        QVERIFY(f.model->setData(f.model->index(2, 0), value, role));
        QVERIFY(f.model->setData(f.model->index(0, 0), value, role));
        // Shrinking to 2 drops record 2's styles. Growing back to 3 gives a fresh record 2 without
        // them, while record 0 keeps its own.
        f.model->SetRecordCount(2);
        f.model->SetRecordCount(3);
        QVERIFY(!f.model->CellStyle(2, 0, role).isValid());
        QCOMPARE(f.model->CellStyle(0, 0, role), value);
        // Clear drops every style, so the new record 0 starts with none.
        f.model->Clear();
        f.model->SetRecordCount(1);
        QVERIFY(!f.model->CellStyle(0, 0, role).isValid());
    }

    void editsDeletesAndIndicator()
    {
        TFixture f;
        QVERIFY(!f.ctrl->Edited());
        f.Edit(1, 1, "나나");
        // Two edits on one loaded record still leave a single "M"; records 0 and 2 stay "N".
        f.Edit(1, 1, "나나나");
        QCOMPARE(f.States(), QStringList({"N", "M", "N"}));
        // Setting the same value again is no edit.
        f.Edit(0, 1, "가");
        QCOMPARE(f.model->State(0), QString("N"));
        // The row indicator shows the letter of every row that is not "N".
        QCOMPARE(f.view.model()->headerData(1, Qt::Vertical).toString(), QString("M"));
        QCOMPARE(f.view.model()->headerData(0, Qt::Vertical).toString(), QString());
        QVERIFY(f.ctrl->Edited());

        // An appended row is a row to save from the start (a blank one too).
        const int rec = f.ctrl->AppendRecord();
        QCOMPARE(f.model->State(rec), QString("I"));
        f.Edit(rec, 0, 4);
        QCOMPARE(f.model->State(rec), QString("I"));
        // Deleting it removes it; deleting a loaded row marks it "D" and keeps it.
        f.view.FocusRecord(rec);
        // DeleteRecord acts on the focused record. The appended one has no key-as-loaded and is
        // removed, so the count is back to 3.
        f.ctrl->DeleteRecord();
        QCOMPARE(f.model->RecordCount(), 3);
        f.view.FocusRecord(2);
        f.ctrl->DeleteRecord();
        QCOMPARE(f.States(), QStringList({"N", "M", "D"}));
        // Editing a deleted row leaves it deleted.
        f.Edit(2, 1, "x");
        QCOMPARE(f.model->State(2), QString("D"));
        // Two records are changed: record 1 ("M") and record 2 ("D").
        QCOMPARE(f.model->ChangedCountForTest(), 2);
    }

    // One rule bounds a number column, whether its range is its own (Range) or that
    // of the number editor it names (eriSpinItemMin 0 to 59, the four-byte editor 0
    // to 4294967295); its own range wins over the editor's. The same answer for a
    // typed value (refused by the model, which says so), a pasted field and a value
    // set straight into the model (found by the save's check with the bound text).
    void columnBoundsAreOneRule_data()
    {
        QTest::addColumn<QString>("editor"); // the named number editor, empty for none
        // Min 0 with max -1 stands for "no own range", since the test calls Range only when max is
        // at least min.
        QTest::addColumn<int>("min");        // the column's own range; max below min for none
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal"); // empty: the value fits
        const QString minute = QStringLiteral("값: 0부터 59까지 입력할 수 있습니다.");
        QTest::newRow("own range, top") << "" << 0 << 7 << "7" << "";
        // The refusal text names the column caption and the bounds actually applied.
        QTest::newRow("own range, past top") << "" << 0 << 7 << "8" << "값: 0부터 7까지 입력할 수 있습니다.";
        QTest::newRow("own range, below") << "" << 1 << 8 << "0" << "값: 1부터 8까지 입력할 수 있습니다.";
        QTest::newRow("minute editor, 59") << "eriSpinItemMin" << 0 << -1 << "59" << "";
        QTest::newRow("minute editor, 75") << "eriSpinItemMin" << 0 << -1 << "75" << minute;
        QTest::newRow("minute editor, a sign") << "eriSpinItemMin" << 0 << -1 << "-1" << minute;
        // An empty value becomes a null QVariant, which fits every bound.
        QTest::newRow("minute editor, empty") << "eriSpinItemMin" << 0 << -1 << "" << "";
        QTest::newRow("four-byte editor, top") << "cxEditRepositorySpinItem4Byte" << 0 << -1 << "4294967295" << "";
        // 4294967296 is one past the four-byte editor's top, 4294967295.
        QTest::newRow("four-byte editor, past top")
            << "cxEditRepositorySpinItem4Byte" << 0 << -1 << "4294967296" << "값: 0부터 4294967295까지 입력할 수 있습니다.";
        // The column's own 0 to 7 range wins over the one-byte editor's range, so 9 is refused
        // with the column's bounds.
        QTest::newRow("own range over the editor's") << "cxEditRepositorySpinItem1Byte" << 0 << 7 << "9"
                                                     << "값: 0부터 7까지 입력할 수 있습니다.";
        QTest::newRow("text editor: no bound") << "cxEditRepositoryTextItem" << 0 << -1 << "300" << "";
    }
    void columnBoundsAreOneRule()
    {
        QFETCH(QString, editor);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        TGridColumn c("V", "값");
        if (!editor.isEmpty())
            c.Ed(editor);
        if (max >= min)
            c.Range(min, max);
        TGridModel m;
        m.SetColumns({c});
        m.AddLoaded({1}, TRowKey{"1"});
        // toLongLong keeps values beyond int range exact, so 4294967296 is compared as itself and
        // not wrapped.
        const QVariant typed = value.isEmpty() ? QVariant() : QVariant(value.toLongLong());
        // typed: the model refuses it and keeps the cell
        QSignalSpy refused(&m, &TGridModel::EditRefused);
        const bool taken = m.setData(m.index(0, 0), typed, Qt::EditRole);
        QCOMPARE(taken, refusal.isEmpty());
        QCOMPARE(refused.count(), refusal.isEmpty() ? 0 : 1);
        // A refused edit must leave the loaded 1 in place.
        if (!taken)
            QCOMPARE(m.Value(0, 0).toInt(), 1);
        // pasted
        QCOMPARE(PastedFieldFits(m, 0, value), refusal.isEmpty());
        // set straight in: the save's check
        m.SetValue(0, 0, typed);
        m.SetState(0, QStringLiteral("M"));
        const TBoundBreach b = FirstBoundBreach(m);
        // When every value fits, FirstBoundBreach reports record -1 and an empty text.
        QCOMPARE(b.Record, refusal.isEmpty() ? -1 : 0);
        QCOMPARE(b.Text, refusal);
    }

    void managerHookRefusesCells()
    {
        TFixture f;
        // The hook denies edits where GRADE (column 2) is 1. That is only record 0; records 1 and
        // 2 have grade 2.
        f.model->CanEdit = [&](int rec, int) { return f.model->Value(rec, 2).toInt() != 1; };
        const int row0 = f.view.DisplayOfRecord(0);
        // A denied cell loses ItemIsEditable in its flags, and setData through the view is refused
        // as well, so the state stays "N".
        QVERIFY(!(f.view.model()->flags(f.view.model()->index(row0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!f.view.model()->setData(f.view.model()->index(row0, 1), "x"));
        QCOMPARE(f.model->State(0), QString("N"));
        const int row1 = f.view.DisplayOfRecord(1);
        QVERIFY(f.view.model()->flags(f.view.model()->index(row1, 1)) & Qt::ItemIsEditable);
    }

    // --- display order --------------------------------------------------------------

    void sortKeepsRecordOrder()
    {
        TFixture f;
        f.view.sortByColumn(3, Qt::AscendingOrder); // QTY 9, 10, 100: numbers, not texts
        // Ascending QTY gives 9 (record 1), 10 (record 0), 100 (record 2). A text sort would have
        // put 100 before 9.
        QCOMPARE(f.view.DisplayedRecordsForTest(), QList<int>({1, 0, 2}));
        f.Edit(2, 1, "바뀜");
        // The indicator follows the row in display order; the record keeps its index.
        QCOMPARE(f.view.model()->headerData(2, Qt::Vertical).toString(), QString("M"));
        QCOMPARE(f.model->State(2), QString("M"));
        f.view.sortByColumn(3, Qt::DescendingOrder);
        // Descending gives 100, 10, 9, which are records 2, 0, 1.
        QCOMPARE(f.view.DisplayedRecordsForTest(), QList<int>({2, 0, 1}));
    }

    void plainTextFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("records");
        QTest::newRow("quote") << "O'B" << QList<int>{0};
        QTest::newRow("bracket") << "[A]" << QList<int>{0};
        QTest::newRow("percent is a character") << "50%" << QList<int>{1};
        QTest::newRow("underscore is a character") << "a_b" << QList<int>{2};
        // If "%" were a wildcard it would show all three records; taken literally it matches only
        // "50% off".
        QTest::newRow("no wildcard") << "%" << QList<int>{1};
        QTest::newRow("case-insensitive") << "o'b" << QList<int>{0};
        QTest::newRow("empty shows all") << "" << QList<int>{0, 1, 2};
    }
    void plainTextFilter()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, records);
        TGridModel m;
        m.SetColumns({TGridColumn("NAME")}, false);
        m.AddLoaded({"O'Brien [A]"});
        m.AddLoaded({"50% off"});
        m.AddLoaded({"a_b"});
        TGridView v;
        v.SetGridModel(&m);
        // The search runs over column 0 only, and every character of the text is matched
        // literally, whatever its meaning in SQL LIKE.
        v.Proxy()->SetSearchFilter(text, {0});
        QCOMPARE(v.DisplayedRecordsForTest(), records);
    }

    // --- checks ---------------------------------------------------------------------

    void checks_data()
    {
        QTest::addColumn<QStringList>("ids");    // per record
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<bool>("dupCheck");
        QTest::addColumn<bool>("skipEmptyKeys");
        // These numbers are compared with the Problem enum cast to int.
        QTest::addColumn<int>("problem");        // 0 none, 1 required, 2 duplicate
        QTest::addColumn<int>("record");
        QTest::newRow("all fine") << QStringList{"1", "2"} << QStringList{"a", "b"}
                                  << QStringList{"N", "M"} << true << false << 0 << -1;
        QTest::newRow("empty required in changed row") << QStringList{"1", "2"} << QStringList{"a", ""}
                                                       << QStringList{"N", "M"} << true << false << 1 << 1;
        // Only changed rows are checked, so the empty NAME in the "N" row is not reported.
        QTest::newRow("empty required in unchanged row passes")
            << QStringList{"1", "2"} << QStringList{"", "b"} << QStringList{"N", "M"} << true << false << 0 << -1;
        // A record with an empty state was never edited, so its empty ID and NAME are not checked.
        QTest::newRow("appended never edited is not checked")
            << QStringList{"1", ""} << QStringList{"a", ""} << QStringList{"N", ""} << true << false << 0 << -1;
        // The pair with ID 2 is records 1 ("N") and 2 ("I"); the expected record is 2.
        QTest::newRow("duplicate key") << QStringList{"1", "2", "2"} << QStringList{"a", "b", "c"}
                                       << QStringList{"N", "N", "I"} << true << false << 2 << 2;
        // The expected record is 0, the deleted one.
        QTest::newRow("duplicate of a deleted row is reported")
            << QStringList{"5", "5"} << QStringList{"a", "b"} << QStringList{"D", "I"} << true << false << 2 << 0;
        QTest::newRow("no duplicate check") << QStringList{"2", "2"} << QStringList{"a", "b"}
                                            << QStringList{"N", "I"} << false << false << 0 << -1;
        // ID 1 repeats in two unchanged rows and changed record 2 has an empty NAME. The expected
        // answer is the required problem at record 2.
        QTest::newRow("required first, in record order")
            << QStringList{"1", "1", "3"} << QStringList{"a", "b", ""} << QStringList{"N", "N", "M"} << true
            << false << 1 << 2;
        QTest::newRow("empty keys skipped by Duplicate")
            << QStringList{"", ""} << QStringList{"a", "b"} << QStringList{"I", "I"} << true << true << 0 << -1;
    }
    void checks()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, names);
        QFETCH(QStringList, states);
        QFETCH(bool, dupCheck);
        QFETCH(bool, skipEmptyKeys);
        QFETCH(int, problem);
        QFETCH(int, record);
        TGridModel m;
        m.SetColumns({TGridColumn("ID").Req(), TGridColumn("NAME").Req()});
        for (int i = 0; i < ids.size(); ++i) {
            const int r = m.AppendRecord();
            m.SetValue(r, 0, ids[i].isEmpty() ? QVariant() : QVariant(ids[i]));
            m.SetValue(r, 1, names[i].isEmpty() ? QVariant() : QVariant(names[i]));
            m.SetState(r, states[i]);
        }
        // With skipEmptyKeys the required list is empty, so only the duplicate check runs; the
        // sixth argument tells it to skip rows whose key is empty.
        const TGridCheckResult c = CheckGridRows(m, {0}, skipEmptyKeys ? QList<int>{} : QList<int>{0, 1},
                                                 m.StateIdx(), dupCheck, skipEmptyKeys);
        QCOMPARE(int(c.Problem), problem);
        QCOMPARE(c.Record, record);
    }

    void controllerValidateMessagesAndFocus()
    {
        TFixture f;
        const int rec = f.ctrl->AppendRecord();
        // ID 2 repeats record 1, and NAME is still empty, so the record has both problems at once.
        f.Edit(rec, 0, 2); // same ID as record 1, NAME still empty
        TRtnBoolStr r = f.ctrl->Validate(true);
        QVERIFY(!r.rtn);
        // The required check answers first: focus goes to the appended record's NAME (column 1).
        QCOMPARE(r.msg, QString("필수 입력 항목을 확인바랍니다."));
        QCOMPARE(f.view.FocusedRecord(), rec);
        QCOMPARE(f.view.FocusedColumn(), 1);
        f.Edit(rec, 1, "라");
        r = f.ctrl->Validate(true);
        QVERIFY(!r.rtn);
        // With NAME filled in, the duplicate is reported and focus moves to the key column, 0.
        QCOMPARE(r.msg, QString("중복된 데이터가 존재합니다."));
        QCOMPARE(f.view.FocusedColumn(), 0);
        // Without the duplicate check the same rows pass.
        QVERIFY(f.ctrl->Validate(false).rtn);
        f.Edit(rec, 0, 4);
        QVERIFY(f.ctrl->Validate(true).rtn);
    }

    void saveRefusedByValidation()
    {
        TFixture f;
        ScriptedMsgDlg boxes;
        // The queued Yes answers the save question; the refusal box needs no answer.
        boxes.enqueue(mrYes);
        const int rec = f.ctrl->AppendRecord();
        f.Edit(rec, 0, 1);
        f.Edit(rec, 1, "중복");
        int calls = 0;
        // The save procedure is never called, because validation stops the save before any row is
        // written.
        f.ctrl->SetSaveProc([&](const TGridRow &) { ++calls; });
        QVERIFY(!f.ctrl->Save());
        QCOMPARE(calls, 0);
        QCOMPARE(boxes.count(), 2); // the question, then the refusal
        QCOMPARE(boxes.requests().at(0).text, QString("저장하시겠습니까?"));
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, QString("중복된 데이터가 존재합니다."));
        QCOMPARE(boxes.last().caption, QString("유효성 체크"));
        QCOMPARE(f.model->State(rec), QString("I"));
        // Answering No to the question saves nothing and checks nothing.
        boxes.clear();
        boxes.enqueue(mrNo);
        QVERIFY(!f.ctrl->Save());
        // Only the question box appeared; after No, validation never ran.
        QCOMPARE(boxes.count(), 1);
    }

    // --- grid helpers -------------------------------------------------------------

    void numberedGrids()
    {
        TGridModel m;
        m.SetColumns({TGridColumn("PHASE"), TGridColumn("RING"), TGridColumn("X")});
        // Three records are numbered 1 to 3 in column 0, all "N", none with a key-as-loaded.
        InitTableView(&m, 0, m.StateIdx(), 3);
        QCOMPARE(m.RecordCount(), 3);
        QCOMPARE(m.Value(2, 0).toInt(), 3);
        QCOMPARE(m.State(2), QString("N"));
        QVERIFY(m.KeyValue(0).IsEmpty());
        // Five records get phase numbers 1, 1, 2, 2, 3 in column 0 and ring numbers 1, 2, 1, 2, 1
        // in column 1, two rings per phase.
        InitPhaseTableView(&m, 0, 1, 5, m.StateIdx());
        QList<int> phases, rings;
        for (int r = 0; r < 5; ++r) {
            phases << m.Value(r, 0).toInt();
            rings << m.Value(r, 1).toInt();
        }
        QCOMPARE(phases, QList<int>({1, 1, 2, 2, 3}));
        QCOMPARE(rings, QList<int>({1, 2, 1, 2, 1}));
        // This variant rebuilds the grid with two records, an empty column 0 and state "N".
        InitTableView_Without_KeyValue(&m, m.StateIdx(), 2);
        QCOMPARE(m.RecordCount(), 2);
        QVERIFY(m.Value(0, 0).isNull());
        QCOMPARE(m.State(1), QString("N"));
    }

    void stateValAndDeleteHelpers()
    {
        TFixture f;
        const int kv = f.model->KeyValueIdx(), st = f.model->StateIdx();
        // GetStateVal gives "M" for loaded record 0 although its state is "N", and "I" for the
        // appended record, which has no key-as-loaded.
        QCOMPARE(GetStateVal(f.model, 0, st, kv), QString("M"));
        const int rec = f.model->AppendRecord();
        QCOMPARE(GetStateVal(f.model, rec, st, kv), QString("I"));
        f.view.FocusRecord(rec);
        // The view overload reads the focused record.
        QCOMPARE(GetStateVal(&f.view, st, kv), QString("I"));
        QCOMPARE(GetStateVal(f.view.GridModel(), 1, st, kv), QString("M"));
        // DelNoAddExecute marks even a row without key.
        DelNoAddExecute(&f.view, st);
        QCOMPARE(f.model->State(rec), QString("D"));
        // The marked record stays, so the count stays 4.
        QCOMPARE(f.model->RecordCount(), 4);
        QCOMPARE(GetStateVal(f.model, rec, st, kv), QString("D"));
        f.view.FocusRecord(0);
        DelExecute(&f.view, kv, st);
        QCOMPARE(f.model->State(0), QString("D"));
        // A loaded row deleted by either helper carries its values as read to the
        // save, which compares them with the stored row.
        QCOMPARE(f.model->Row(0).Loaded.value("NAME"), QVariant("가"));
        f.view.FocusRecord(1);
        DelNoAddExecute(&f.view, st);
        // Record 1 was never edited, yet its values as read still travel with it.
        QCOMPARE(f.model->Row(1).Loaded.value("QTY"), QVariant(9));
    }

    // --- export ---------------------------------------------------------------------

    void exportWritesEveryRowInSortOrder()
    {
        QTemporaryDir dir;
        TFixture f;
        f.model->AddLoaded({4, "O'Brien [A]", 1, 7}, TRowKey{"4"});
        // The fixture's value list has no grade 3, so record 4's GRADE is exported as an empty
        // text.
        f.model->AddLoaded({5, "라", 3, 8}, TRowKey{"5"});  // grade 3 is not in the list: empty text
        f.model->ColumnRef(0).DisplayFormat = "0. 번";
        // ApplyColumns pushes the changed display format to the view, where the export reads it.
        f.view.ApplyColumns();
        f.view.sortByColumn(3, Qt::DescendingOrder); // QTY 100, 10, 9, 8, 7
        // The row filter and the search together leave only record 3 on screen, yet the sheet
        // below holds all five records. The export ignores filters and follows the sort.
        f.view.Proxy()->SetRowFilter([&](int rec) { return rec != 1; });   // hides QTY 9
        f.view.Proxy()->SetSearchFilter("O'Brien");                         // shows only rec 3
        QCOMPARE(f.view.DisplayCount(), 1);
        ScriptedFileDialog files;
        const QString file = dir.filePath("grid.xlsx");
        files.enqueue(file);
        // No answer is queued, so the question to open the file gets the default No.
        ScriptedMsgDlg boxes; // OpenExcel asks; the default answer is No
        f.view.setWindowTitle("교차로 목록: 1/2");
        QVERIFY(f.ctrl->SaveToExcel());
        // The suggested file name comes from the window title with the slash removed; the colon is
        // kept, as RemoveInvalidFileChars does in fileNamesAndPacketTime.
        QCOMPARE(files.last().fileName, QString("교차로 목록: 12")); // invalid characters removed
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QString("파일을 여시겠습니까?"));
        const QList<QStringList> rows = CoreKit::ReadXlsx(file);
        // The numbers go out as numbers, their display format ("0. 번") as the
        // cells' number format, so the sheet shows "3 번" as the grid does.
        const QList<QStringList> expected{
            {"번호", "이름", "등급", "수량"},
            {"3", "다", "운영자", "100"},
            {"1", "가", "메인관리자", "10"},
            {"2", "나", "운영자", "9"},
            {"5", "라", "", "8"},
            {"4", "O'Brien [A]", "메인관리자", "7"},
        };
        QCOMPARE(rows, expected);
        // Row 1, cell 0 of the probe's sheet is the first data row's ID cell.
        const QJsonObject shown = XlsxProbe::Sheet(file).value("rows").toArray().at(1).toArray().at(0).toObject();
        // The grid format "0. 번" becomes a number format with the text in quotes, and the cell
        // itself is stored as an integer.
        QCOMPARE(shown.value("format").toString(), QString("0\" 번\""));
        QCOMPARE(shown.value("type").toString(), QString("int"));
        // The filter itself is left as the operator set it.
        QCOMPARE(f.view.DisplayCount(), 1);
    }

    void exportKeepsSortOrderOfEqualKeysAndDeletedRows()
    {
        QTemporaryDir dir;
        TFixture f;
        f.model->AddLoaded({4, "라", 1, 9}, TRowKey{"4"});
        // Record 0 is loaded, so DeleteRecord only marks it, and the marked record is still
        // exported.
        QVERIFY(!f.model->DeleteRecord(0));                 // stays in the grid, marked "D"
        // Records 1 and 3 share QTY 9 and keep their record order, 1 before 3, so the names read
        // 나, 라, 가, 다.
        f.view.sortByColumn(3, Qt::AscendingOrder);        // QTY 9 (rec 1), 9 (rec 3), 10, 100
        // The search hides every row, yet all four records (plus the header) are written.
        f.view.Proxy()->SetSearchFilter("zzz");            // hides every row
        const QString file = dir.filePath("all.xlsx");
        QString error;
        QVERIFY2(ExportGridToXlsx(&f.view, file, &error), qPrintable(error));
        const QList<QStringList> rows = CoreKit::ReadXlsx(file);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(1).at(1), QString("나"));
        QCOMPARE(rows.at(2).at(1), QString("라"));
        QCOMPARE(rows.at(3).at(1), QString("가"));
        QCOMPARE(rows.at(4).at(1), QString("다"));
    }

    void exportOfBandsAndTexts()
    {
        QTemporaryDir dir;
        TGridModel m;
        // The two columns in one band get a band header row above the column header; the third has
        // no band.
        m.SetColumns({TGridColumn("LC", "LC").InBand("교차로"), TGridColumn("NAME", "이름").InBand("교차로"),
                      TGridColumn("V", "값")}, false);
        m.AddLoaded({"0012", "-3.5", "1,000"});
        TGridView v;
        v.SetGridModel(&m);
        const QString file = dir.filePath("bands.xlsx");
        QString error;
        QVERIFY2(ExportGridToXlsx(&v, file, &error), qPrintable(error));
        const QList<QStringList> rows = CoreKit::ReadXlsx(file);
        // Three rows: the band row, the column header, and one data row.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).at(0), QString("교차로"));
        QCOMPARE(rows.at(1), QStringList({"LC", "이름", "값"}));
        // "0012" and "1,000" stay texts; "-3.5" reads back as the number.
        QCOMPARE(rows.at(2), QStringList({"0012", "-3.5", "1,000"}));
        // A cell of two lines keeps its line break in the table an export writes.
        m.AddLoaded({"1", "보행\n점멸", "2"});
        QCOMPARE(GridToTable(&v).Rows.at(1).at(1), QString("보행\n점멸"));
    }

    // A composed workbook read back by an independent reader: the sheets in their
    // order with their cells, the active sheet, and each picture by its name with
    // the cell corners it spans (openpyxl counts rows and columns from 0).
    void composedWorkbook()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("composed.xlsx");
        TXlsxTable phase;
        phase.Header = {"항목", "1"};
        phase.Rows = {{"녹색", "30"}};
        TXlsxTable history;
        history.Header = {"시각", "주기"};
        history.Rows = {{"2026-12-01 10:00:00", "120"}, {"2026-12-01 10:02:00", "0012"}};
        QImage map(300, 200, QImage::Format_RGB32);
        map.fill(Qt::darkGreen);
        QImage chart(813, 457, QImage::Format_ARGB32);
        chart.fill(Qt::white);
        // A file already at the target path must be replaced by the composed workbook.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file");
        old.close();
        QString error;
        // The fourth sheet has neither a name nor content, and sheet 1 is made active. Picture
        // corners are given as 1-based rows and columns (1, 1 to 19, 6), which the 0-based reader
        // reports as 0, 0 to 18, 5.
        QCOMPARE(ComposeWorkbook(file,
                                 {{"현시구성", phase, std::nullopt},
                                  {"현시운영이력", history, std::nullopt},
                                  {"Map", std::nullopt, TWorkbookPicture{map, "Map", 1, 1, 19, 6}},
                                  {"", std::nullopt, std::nullopt},
                                  {"Chart", std::nullopt, TWorkbookPicture{chart, "Chart", 1, 1, 17, 8}}},
                                 1, &error),
                 TWorkbookSaveResult::Saved);
        const QJsonObject got = CoreKit::ReadWorkbook(file);
        QCOMPARE(got.value("active").toInt(), 1);
        const QJsonArray sheets = got.value("sheets").toArray();
        QCOMPARE(sheets.size(), 5);
        QCOMPARE(sheets[0].toArray()[0].toString(), QString("현시구성"));
        // Sheet 0's rows, second row, second cell: the value under "1".
        QCOMPARE(sheets[0].toArray()[1].toArray()[1].toArray()[1].toString(), QString("30"));
        QCOMPARE(sheets[1].toArray()[0].toString(), QString("현시운영이력"));
        QCOMPARE(sheets[1].toArray()[1].toArray().size(), 3);
        // "0012" keeps its leading zeros, so it is written as text.
        QCOMPARE(sheets[1].toArray()[1].toArray()[2].toArray()[1].toString(), QString("0012"));
        QCOMPARE(sheets[2].toArray()[0].toString(), QString("Map"));
        // The nameless fourth sheet is named after its position and has no rows.
        QCOMPARE(sheets[3].toArray()[0].toString(), QString("Sheet4"));
        QCOMPARE(sheets[3].toArray()[1].toArray().size(), 0);
        // "Map", from the top-left of A1 to the top-left of F19, no offsets.
        const QJsonArray pictures = sheets[2].toArray()[2].toArray();
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures[0].toArray(), QJsonArray({"Map", 0, 0, 0, 0, 18, 5, 0, 0}));
        for (int i : {0, 1, 3})
            QCOMPARE(sheets[i].toArray()[2].toArray().size(), 0);
        // "Chart", from the top-left of A1 to the top-left of H17.
        QCOMPARE(sheets[4].toArray()[2].toArray(), QJsonArray({QJsonArray({"Chart", 0, 0, 0, 0, 16, 7, 0, 0})}));
    }

    // Whatever the picture's size, it ends exactly at the top-left corner of its end
    // cell: no scaled size may fall a fraction of a pixel short of it.
    void composedPictureSizes()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sizes.xlsx");
        QList<TWorkbookSheet> sheets;
        // The sizes include odd ones and 1 by 1, so any rounding in scaling a picture to its cells
        // would show in some anchor.
        const QList<QSize> sizes{{300, 200}, {1067, 473}, {958, 391}, {1, 1}, {701, 359}, {1280, 777}, {640, 361}};
        for (const QSize &size : sizes) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::gray);
            sheets.append({QString("S%1x%2").arg(size.width()).arg(size.height()), std::nullopt,
                           TWorkbookPicture{image, "Map", 1, 1, 19, 6}});
        }
        QString error;
        QCOMPARE(ComposeWorkbook(file, sheets, 0, &error), TWorkbookSaveResult::Saved);
        const QJsonArray got = CoreKit::ReadWorkbook(file).value("sheets").toArray();
        QCOMPARE(got.size(), sizes.size());
        for (const QJsonValue &sheet : got) // rows 0 to 18, columns 0 to 5, no offsets
            QCOMPARE(sheet.toArray()[2].toArray(), QJsonArray({QJsonArray({"Map", 0, 0, 0, 0, 18, 5, 0, 0})}));
    }

    // Fixed columns stay at the left edge, as wide as the grid's own, over every
    // row, while the grid scrolls sideways and down; the rest are not shown there.
    void frozenColumns()
    {
        TGridModel m;
        TGridColumns cols{TGridColumn("NO", "번호").W(70), TGridColumn("NAME", "교차로명").W(180),
                          TGridColumn("SA", "그룹").W(70)};
        // Twenty-four hour columns 50 wide make the grid far wider than its 700-pixel view, so it
        // must scroll sideways.
        for (int h = 0; h < 24; ++h)
            cols << TGridColumn(QStringLiteral("H%1").arg(h), QStringLiteral("%1시").arg(h)).W(50);
        m.SetColumns(cols, false);
        for (int r = 0; r < 60; ++r) {
            QVariantList row{r + 1, QStringLiteral("교차로%1").arg(r + 1), 1};
            for (int h = 0; h < 24; ++h)
                row << 120;
            m.AddLoaded(row);
        }
        TGridView v;
        v.SetGridModel(&m);
        // With the row indicator hidden, the fixed view sits right at the frame's edge, which the
        // x checks below rely on.
        v.SetIndicatorVisible(false);
        v.SetFrozenColumns(3);
        v.resize(700, 300);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QTableView *fixed = v.FrozenViewForTest();
        QVERIFY(fixed && fixed->isVisible());
        // The three fixed columns are 70, 180 and 70 wide, 320 in all.
        QCOMPARE(fixed->width(), 70 + 180 + 70);
        QCOMPARE(fixed->x(), v.frameWidth());
        for (int c = 0; c < m.ColumnCount(); ++c)
            QCOMPARE(fixed->isColumnHidden(c), c >= 3);
        v.horizontalScrollBar()->setValue(v.horizontalScrollBar()->maximum());
        v.verticalScrollBar()->setValue(20);
        // The fixed view follows the grid's scroll bars through queued updates, so events are
        // processed before checking.
        QCoreApplication::processEvents();
        QVERIFY(v.horizontalScrollBar()->value() > 0);
        QCOMPARE(fixed->x(), v.frameWidth());
        QCOMPARE(fixed->verticalScrollBar()->value(), 20);
        QCOMPARE(fixed->rowAt(0), v.rowAt(0));
        // A click on a fixed cell selects that row in the grid.
        const QModelIndex cell = fixed->model()->index(fixed->rowAt(5), 1);
        QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, fixed->visualRect(cell).center());
        QCOMPARE(v.currentIndex().row(), cell.row());
        // Its header sorts the grid, and shows the grid's sort mark.
        v.setSortingEnabled(true);
        // The grid first shows a sort mark on column 3, so a click on the fixed header's column 0
        // can be seen to move it.
        v.horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);
        QTest::mouseClick(fixed->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(fixed->horizontalHeader()->sectionViewportPosition(0) + 10, 5));
        QCOMPARE(v.horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(fixed->horizontalHeader()->sortIndicatorSection(), 0);
        // One click sorts the NO column ascending (row 1 first); a second click reverses it,
        // putting 60 first.
        QCOMPARE(fixed->model()->index(0, 0).data().toInt(), 1);
        QTest::mouseClick(fixed->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(fixed->horizontalHeader()->sectionViewportPosition(0) + 10, 5));
        QCOMPARE(v.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(fixed->model()->index(0, 0).data().toInt(), 60);
        // Zero fixed columns removes the fixed view entirely.
        v.SetFrozenColumns(0);
        QVERIFY(!v.FrozenViewForTest());
    }

    // A target that cannot be replaced is reported and left as it was.
    void composedWorkbookTargetInUse()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("busy.xlsx");
        // A folder with content at the target path cannot be replaced by a file, and it must
        // survive the attempt.
        QVERIFY(QDir(dir.path()).mkpath("busy.xlsx/inside"));
        TXlsxTable t;
        t.Header = {"A"};
        QString error;
        QCOMPARE(ComposeWorkbook(file, {{"S", t, std::nullopt}}, 0, &error), TWorkbookSaveResult::TargetInUse);
        QVERIFY(QFileInfo(file).isDir());
        QVERIFY(QFileInfo::exists(file + "/inside"));
    }

    // An existing workbook is replaced only by a whole new one: a composition stopped
    // while it is written leaves the old file as it was and no part file; one not
    // stopped replaces it.
    void composedWorkbookReplacesOnlyWhole_data()
    {
        QTest::addColumn<int>("stopAt"); // the call of the progress that says stop (0: none)
        QTest::newRow("stopped while rows are written") << 1;
        QTest::newRow("stopped after packing") << 3;
        QTest::newRow("written") << 0;
    }
    void composedWorkbookReplacesOnlyWhole()
    {
        QFETCH(int, stopAt);
        QTemporaryDir dir;
        const QString file = dir.filePath("composed.xlsx");
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the older workbook");
        }
        TXlsxTable t;
        t.Header = {"번호"};
        // 1500 rows make the progress callback run several times, so stopping on the first or
        // third call cuts the work at different stages.
        for (int r = 1; r <= 1500; ++r) {
            t.Rows << QStringList{QString::number(r)};
            t.Values << QVariantList{r};
        }
        int calls = 0;
        QString error;
        const TWorkbookSaveResult result =
            ComposeWorkbook(file, {{"S", t, std::nullopt}}, 0, &error, [&](qint64) { return ++calls != stopAt; });
        QVERIFY(!QFileInfo::exists(file + ".part"));
        if (stopAt) {
            QCOMPARE(result, TWorkbookSaveResult::Failed);
            // A stop is a failure without an error text, unlike a real write error.
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("the older workbook"));
            return;
        }
        QCOMPARE(result, TWorkbookSaveResult::Saved);
        const QList<QStringList> rows = CoreKit::ReadXlsx(file);
        QCOMPARE(rows.size(), 1501);
        QCOMPARE(rows.first(), QStringList{"번호"});
        QCOMPARE(rows.last(), QStringList{"1500"});
    }

    void exportFailureShowsBox()
    {
        TFixture f;
        ScriptedFileDialog files;
        // The folder does not exist, so writing fails and an error box with details is shown.
        files.enqueue("/nonexistent-folder/x/grid.xlsx");
        ScriptedMsgDlg boxes;
        QVERIFY(!f.ctrl->SaveToExcel());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QVERIFY(!boxes.last().detail.isEmpty());
        // Cancelling the dialog does nothing.
        boxes.clear();
        // The queue is now empty, which the test treats as the operator cancelling the file
        // dialog.
        QVERIFY(!f.ctrl->SaveToExcel());
        QCOMPARE(boxes.count(), 0);
    }

    void actionsFollowTheGrid()
    {
        TFixture f;
        QAction add, del, save, cancel, exp;
        int searches = 0;
        f.ctrl->SetSearchProc([&] { ++searches; });
        // The named fields make it plain which action is which.
        f.ctrl->AttachActions({.Add = &add, .Delete = &del, .Save = &save, .Cancel = &cancel, .Export = &exp});
        // Before any edit there is nothing to save, while export and delete are available.
        QVERIFY(!save.isEnabled());
        QVERIFY(exp.isEnabled());
        QVERIFY(del.isEnabled());
        f.Edit(0, 1, "x");
        QVERIFY(save.isEnabled());
        QVERIFY(cancel.isEnabled());
        // Export is disabled while there are unsaved edits.
        QVERIFY(!exp.isEnabled());
        add.trigger();                   // not searched yet: searches first
        QCOMPARE(searches, 1);
        // After the search, Add appends one record to the three loaded ones.
        QCOMPARE(f.model->RecordCount(), 4);
    }

    // --- registry and refresh flags ---------------------------------------------------

    void windowRegistryKeepsOneInstance()
    {
        int created = 0;
        // Counts how often the registry really creates a window.
        auto make = [&] { ++created; return new TfrmBase(nullptr); };
        bool isNew = false;
        TfrmBase *a = TWindowRegistry::Open<TfrmBase>(make, &isNew);
        QVERIFY(isNew);
        TWindowRegistry::Show(a);
        TfrmBase *b = TWindowRegistry::Open<TfrmBase>(make, &isNew);
        QVERIFY(!isNew);
        QCOMPARE(a, b);
        QCOMPARE(created, 1);
        QCOMPARE(TWindowRegistry::Find<TfrmBase>(), a);
        // Keyed instances live side by side.
        TfrmBase *m12 = TWindowRegistry::Open<TfrmBase>(make, &isNew, "TfrmTCDV_M:12");
        QVERIFY(isNew && m12 != a);
        QCOMPARE(TWindowRegistry::Count(), 2);
        // Closing frees the window and clears its entry.
        QPointer<TfrmBase> guard(a);
        a->close();
        // The close frees the window later, not at once, so the test waits for the pointer to
        // clear.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
        QVERIFY(!TWindowRegistry::Find<TfrmBase>());
        TfrmBase *c = TWindowRegistry::Open<TfrmBase>(make, &isNew);
        QVERIFY(isNew);
        // Three windows were made: the first unkeyed one, the keyed one, and this one after the
        // close.
        QCOMPARE(created, 3);
        TWindowRegistry::CloseAllForTest();
        QTRY_COMPARE_WITH_TIMEOUT(TWindowRegistry::Count(), 0, 30000);
        Q_UNUSED(c);
    }

    void toolWindowsAreFreedWhenClosed()
    {
        QWidget owner;
        auto *info = new TProgramInfoForm(&owner);
        QPointer<TProgramInfoForm> guard(info);
        // (the window may read before its loop starts: the close waits until it is modal)
        TestSteps::WhenModal<TProgramInfoForm>(info, [](TProgramInfoForm *shown) { shown->actClose->trigger(); });
        // ExecAndFree returns the dialog result, 1 here, and deletes the window, so the owner has
        // no child of that class left.
        QCOMPARE(TWindowRegistry::ExecAndFree(info), 1);
        QVERIFY(guard.isNull());
        QCOMPARE(owner.findChildren<TProgramInfoForm *>().size(), 0);
    }

    void refreshFlags()
    {
        auto *h = TInAppMessageHolder::instance();
        // Take clears flags left by earlier tests, so only this test's raises are counted.
        h->Take();
        int raised = 0;
        auto c = connect(h, &TInAppMessageHolder::Raised, this, [&] { ++raised; });
        RaiseInAppMessage(&TInAppMessage::REFRESH_TCDV_MASTER);
        RaiseInAppMessage(&TInAppMessage::REFRESH_SA_MASTER);
        QCOMPARE(raised, 2);
        const TInAppMessage m = h->Take();
        // Take returns the raised flags and clears them; a flag that was never raised stays false.
        QVERIFY(m.REFRESH_TCDV_MASTER && m.REFRESH_SA_MASTER && !m.REFRESH_TCDV_TOD);
        QVERIFY(!h->Flags().Any());
        disconnect(c);
    }

    // --- converters -------------------------------------------------------------------

    void strToSignalCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("code");
        // The text is read as hexadecimal: "41" gives 65, "80" gives 128, "10" gives 16.
        QTest::newRow("3 lamps, any flag") << "41" << 2 << 0 << 65;
        // With kind 2 and flag 1 the digit 6 is refused, giving 0; "96" is refused for kind 2.
        QTest::newRow("3 lamps, digit 6 refused") << "46" << 2 << 1 << 0;
        QTest::newRow("3 lamps, 58") << "58" << 2 << 0 << 0x58;
        QTest::newRow("3 lamps, 96 out of range") << "96" << 2 << 0 << 0;
        // Kind 1 refuses 41 but takes 30; with flag 2 the value 77 passes unchecked.
        QTest::newRow("2004 pedestrian refuses 41") << "41" << 1 << 0 << 0;
        QTest::newRow("2004 pedestrian 30") << "30" << 1 << 0 << 0x30;
        QTest::newRow("4 lamps vehicle 80") << "80" << 3 << 1 << 128;
        QTest::newRow("4 lamps vehicle 10") << "10" << 3 << 1 << 16;
        QTest::newRow("other flag passes") << "77" << 1 << 2 << 0x77;
        QTest::newRow("not a number") << "abc" << 2 << 0 << 0;
        QTest::newRow("negative unchecked") << "-5" << 0 << 0 << 0;
    }
    void strToSignalCode()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, flag);
        QFETCH(int, code);
        QCOMPARE(StrToSignalCode(text, quint8(kind), quint8(flag)), code);
    }

    void fileNamesAndPacketTime()
    {
        QCOMPARE(RemoveInvalidFileChars("a\"b*c/d<e>f?g\\h|i:j"), QString("abcdefghi:j"));
        // 86400 seconds, one day after the epoch, reads as the next day at 09:00; the pointer
        // overload gives the same answer.
        QCOMPARE(PacketTimeToDateTime(qint32(86400)), QDateTime(QDate(1970, 1, 2), QTime(9, 0)));
        const qint32 raw = 86400;
        QCOMPARE(PacketTimeToDateTime(&raw), QDateTime(QDate(1970, 1, 2), QTime(9, 0)));
        // A zero packet time gives the current time.
        QVERIFY(qAbs(PacketTimeToDateTime(qint32(0)).secsTo(QDateTime::currentDateTime())) < 5);
    }

    void displayFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("months") << "0. 월" << QVariant(3) << "3 월";
        QTest::newRow("months english") << "0. Months" << QVariant(12) << "12 Months";
        // "#." hides a zero, while "0.;0." shows it; the part after ";" is the format for
        // negatives.
        QTest::newRow("hide zero") << "#." << QVariant(0) << "";
        QTest::newRow("hide zero, other") << "#." << QVariant(7) << "7";
        QTest::newRow("zero shown") << "0.;0." << QVariant(0) << "0";
        QTest::newRow("thousands") << ",0.;-,0." << QVariant(-1234567) << "-1,234,567";
        QTest::newRow("decimals, thousands") << "#,##0.###" << QVariant(-1234.5678) << "-1,234.568";
        // A value that rounds to zero loses its minus sign, in both the "#" and the fixed "0.00"
        // form.
        QTest::newRow("rounds to nothing") << "#,##0.###" << QVariant(-0.0001) << "0";
        QTest::newRow("rounds to nothing, fixed") << "0.00" << QVariant(-0.001) << "0.00";
        // Decimal rounding of the value as it reads (half away from zero), as a
        // spreadsheet shows the same number under the same format.
        QTest::newRow("half below in binary") << "###,###.##" << QVariant(267.135) << "267.14";
        QTest::newRow("half below in binary, small") << "###,###.##" << QVariant(1.005) << "1.01";
        QTest::newRow("half, negative") << "###,###.##" << QVariant(-2.675) << "-2.68";
        QTest::newRow("half exact in binary") << "0.00" << QVariant(0.125) << "0.13";
        // 9.995 carries into the whole part, and the optional "#" places drop the zero decimals,
        // leaving "10".
        QTest::newRow("carries into the whole part") << "###,###.##" << QVariant(9.995) << "10";
        QTest::newRow("carries with thousands") << ",0.##" << QVariant(999999.995) << "1,000,000";
        QTest::newRow("below half") << "#,##0.###" << QVariant(1.0004999) << "1";
        QTest::newRow("null") << "0." << QVariant() << "";
        // A value that is not a number is shown unchanged.
        QTest::newRow("text stays") << "0." << QVariant("abc") << "abc";
        QTest::newRow("date") << "yyyy-MM-dd HH:mm:ss" << QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)))
                              << "2024-05-06 07:08:09";
    }
    void displayFormats()
    {
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(FormatGridNumber(format, value), text);
    }

    // --- small dialogs and windows --------------------------------------------------------

    void tableChoiceToggles()
    {
        // Entries 1 to 11 are used: 1 means chosen, 2 not chosen, and entry 1 is the "all" choice.
        TFormSelectTableDlg::TSelection s{};
        for (int k = 1; k <= 11; ++k)
            s[k] = 2;
        for (int k = 2; k <= 11; ++k)
            TFormSelectTableDlg::Toggle(s, k);
        QCOMPARE(int(s[1]), 1); // all ten chosen turns "all" on
        // Taking one table away turns "all" off again.
        TFormSelectTableDlg::Toggle(s, 5);
        QCOMPARE(int(s[1]), 2);
        TFormSelectTableDlg::Toggle(s, 1);   // on: everything on
        for (int k = 1; k <= 11; ++k)
            QCOMPARE(int(s[k]), 1);
        TFormSelectTableDlg::Toggle(s, 1);   // twice: nothing chosen
        for (int k = 1; k <= 11; ++k)
            QCOMPARE(int(s[k]), 2);
        QVERIFY(!TFormSelectTableDlg::AnyChosen(s));

        TFormSelectTableDlg dlg;
        ScriptedMsgDlg boxes;
        dlg.show();
        // With nothing chosen, OK shows the check message and leaves the dialog open.
        dlg.btnOK->click();                  // nothing chosen: refused, stays open
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QString("입력하실 테이블을 선택바랍니다."));
        QCOMPARE(boxes.last().caption, QString("유효성 체크"));
        QVERIFY(dlg.isVisible());
        // Clicking the picture of table 3 and the button of table 7 choose just those two, as the
        // selection list shows.
        QTest::mouseClick(dlg.img[3], Qt::LeftButton);
        dlg.btn[7]->click();
        QCOMPARE(dlg.SelectedTable(), QList<quint8>({2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 2}));
        dlg.btnOK->click();
        QCOMPARE(dlg.result(), 1);
        QCOMPARE(dlg.btn[2]->text(), QString(" 그룹. 구성정보"));
    }

    void movementPictures_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("picture");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("8") << 8 << 8;
        // Numbers 9 to 16 reuse pictures 1 to 8 (9 gives 1, 16 gives 8), 17 and 18 keep their own,
        // and 0 falls back to 1.
        QTest::newRow("9") << 9 << 1;
        QTest::newRow("16") << 16 << 8;
        QTest::newRow("17") << 17 << 17;
        QTest::newRow("18") << 18 << 18;
        QTest::newRow("0") << 0 << 1;
    }
    void movementPictures()
    {
        QFETCH(int, number);
        QFETCH(int, picture);
        QCOMPARE(MvmtPictureIndex(number), picture);
    }

    void movementPickerChoosesRow()
    {
        TfrmMvmt_S dlg;
        dlg.show();
        QCOMPARE(dlg.RowCount(), 18);
        // Row 8 holds number 9, which shows picture 1.
        QCOMPARE(dlg.Model()->Value(8, 1).toInt(), 1); // number 9 shows picture 1
        dlg.Grid()->setFocus();
        dlg.Grid()->FocusDisplayRow(0);
        // Eight steps down from display row 0 reach row 8, which is movement number 9; Return
        // accepts it with result 1.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(dlg.Grid(), Qt::Key_Down);
        QTest::keyClick(dlg.Grid(), Qt::Key_Return);
        QCOMPARE(dlg.result(), 1);
        QCOMPARE(dlg.SelectedMvmtNo, 9);
        TfrmMvmt_S dlg2;
        dlg2.show();
        dlg2.actClose->trigger();
        // Closing without a choice gives result 2.
        QCOMPARE(dlg2.result(), 2);
    }

    void baseWindowClose()
    {
        TfrmBase modal;
        modal.SetIsModal(true);
        modal.show();
        modal.actClose->trigger();
        // A window marked modal closes with result 1.
        QCOMPARE(modal.result(), 1);
        QVERIFY(!modal.isVisible());
        TfrmBase plain;
        plain.show();
        plain.actClose->trigger();
        QVERIFY(!plain.isVisible());
        QCOMPARE(plain.actSave->text(), QString("저장"));
        QCOMPARE(plain.actExport->text(), QString("파일저장"));
    }

    void shadowLeavesTaggedControlsUncovered()
    {
        QWidget form;
        form.resize(300, 200);
        auto *panel = new QWidget(&form);
        panel->setGeometry(10, 10, 200, 150);
        auto *inner = new QWidget(panel);
        inner->setGeometry(20, 30, 50, 40);
        auto *button = new QPushButton("go", inner);
        button->setGeometry(5, 5, 30, 20);
        // The Tag value 1000 marks the button as a control the shadow must leave uncovered, even
        // nested two widgets deep.
        button->setProperty("Tag", 1000);
        form.show();
        TFormShadow *shadow = TFormShadow::CreateShadow(&form);
        shadow->UpdateShadow();
        QVERIFY(shadow->isVisible());
        // The button's centre area, mapped to form coordinates, lies outside the shaded region,
        // while (5, 5), outside the panel, is inside it.
        const QPoint inside = button->mapTo(&form, QPoint(10, 10));
        QVERIFY(!shadow->ShadedRegionForTest().contains(inside));
        QVERIFY(shadow->ShadedRegionForTest().contains(QPoint(5, 5)));
        QCOMPARE(shadow->focusPolicy(), Qt::NoFocus);
        // On a minimized form the shadow shades nothing and hides.
        form.showMinimized();
        shadow->UpdateShadow();
        QVERIFY(shadow->ShadedRegionForTest().isEmpty());
        QVERIFY(!shadow->isVisible());
        delete shadow;
    }

    void progressEndsRightAfterStart()
    {
        QWidget owner;
        auto *t = new TProgressBarThread(&owner);
        QPointer<TProgressBarThread> guard(t);
        QPointer<TfrmProgressBar> bar(t->ProgressBar());
        // Title, style, then minimum 0, maximum 100 and step 10.
        t->StartProgress("전송", pbstNormal, 0, 100, 10);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->windowTitle(), QString("전송"));
        t->EndProgress();
        // EndProgress frees the thread object later, so the test waits for it; the bar is either
        // freed or hidden.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(bar.isNull() || !bar->isVisible(), 30000);
    }

    void stylePreviewAndProgramInfo()
    {
        TfrmStylePreview preview;
        // "Fusion" is a style that ships with Qt, so it loads, while an unknown name fails and no
        // preview is made.
        preview.FStyleName = "Fusion";
        preview.show();
        QVERIFY(preview.StyleLoadedForTest());
        QVERIFY(preview.FPreview);
        TfrmStylePreview missing;
        missing.FStyleName = "no such style";
        missing.show();
        QVERIFY(!missing.StyleLoadedForTest());
        QVERIFY(!missing.FPreview);
        missing.actClose->trigger();
        QVERIFY(!missing.isVisible());

        TProgramInfoForm info;
        QCOMPARE(info.windowTitle(), QString("프로그램 정보"));
        QCOMPARE(info.lblProgram->text(), QString("실시간 교통신호제어시스템"));
        QCOMPARE(info.lblVersion->text(), QString("Version 1.0"));
        QCOMPARE(info.size(), QSize(292, 219));
        // Language 2 retranslates the open window at once. Switching back to 1 keeps the texts
        // that later tests compare in the language they expect.
        TsiLangDispatcher::instance()->SetActiveLanguage(2);
        QCOMPARE(info.windowTitle(), QString("Program Information"));
        QCOMPARE(info.actClose->text(), QString("Close"));
        TsiLangDispatcher::instance()->SetActiveLanguage(1);
    }

    void progressSteps()
    {
        TfrmProgressBar bar;
        // Range 0 to 20 with step 10, starting from the minimum 0.
        bar.InitProgress("x", pbstNormal, 0, 20, 10);
        bar.ProgressStep();
        bar.ProgressStep();
        QCOMPARE(bar.ProgressBar()->value(), 20);
        bar.ProgressStep(); // past the maximum: back to the minimum
        // A third step would pass 20, so the value wraps back to the minimum, 0.
        QCOMPARE(bar.ProgressBar()->value(), 0);
    }
};

QTEST_MAIN(TestCoreKitGrid)
#include "tst_corekit_grid.moc"
