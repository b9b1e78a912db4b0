// The VMS message and schedule editor against the fixture database: loading both
// grids, the row limits, renumbering, the number box, the 48-byte text limit,
// a failed save that keeps every edit, one question before the edits of either grid
// are dropped, modal closing and the English value texts.
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include "WhenReady.h"
#include "EditorFixture.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridResources.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowDescriptor.h"
#include "intersection/IntersectionWindows.h"
#include "intersection/VmsRules.h"
#include "intersection/untVMSMsgPlan.h"

using EditorFixture::Column;

namespace {

// Name of the fixture database, opened once in initTestCase and closed in cleanupTestCase.
const char *const kDb = "tst_vms_editor";

// The states of m's records in record order, e.g. {"M", "N"} after the first of two loaded rows is
// edited.
QStringList States(TGridModel *m)
{
    QStringList s;
    for (int r = 0; r < m->RecordCount(); ++r)
        s << m->State(r);
    return s;
}

} // namespace

// Each slot opens TfrmVMSMsgPlan after init has reset intersections 1, 12 and 16, so every test
// starts from the same messages and schedule entries.
class TestVmsEditor : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(kDb)); }
    // Runs before every slot and data row: intersections 1 and 12 get messages for the typing
    // test, and 16 gets three messages and two schedule entries inserted by column position.
    void init()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QString err;
        QVERIFY2(FDb.Run(
            "DELETE FROM SCS_M_VMSMESSAGE WHERE INT_LCNO IN (1, 12);"
            "DELETE FROM SCS_M_VMSSCHEDULE WHERE INT_LCNO IN (1, 12);"
            "INSERT INTO SCS_M_VMSMESSAGE (INT_LCNO, MSG_INDEX, MSG_MESSAGE) VALUES (1, 1, '하나'), (12, 1, '열둘'), (12, 2, '열둘 둘');"
            "DELETE FROM SCS_M_VMSMESSAGE WHERE INT_LCNO = 16;"
            "INSERT INTO SCS_M_VMSMESSAGE VALUES "
            "(16, 1, '강남역 일대 정체', 1, 2, 10, 0, 3, 0, 0, 0, 2, 1, 5, 1, 5),"
            "(16, 2, '우회도로를 이용하세요', 1, 2, 10, 0, 2, 0, 0, 0, 2, 1, 5, 1, 5),"
            "(16, 3, '보행자 안전 우선', 3, 1, 8, 0, 2, 0, 1, 0, 2, 0, 0, 0, 0);"
            "DELETE FROM SCS_M_VMSSCHEDULE WHERE INT_LCNO = 16;"
            "INSERT INTO SCS_M_VMSSCHEDULE VALUES (16, 1, 0, 0, 9, 7, 0, 10, 0, 200, 9, 4),"
            "(16, 2, 0, 0, 10, 10, 0, 22, 0, 150, 9, 1);",
            &err), qPrintable(err));
    }
    void cleanupTestCase() { FDb.Close(); }

    void loadsBothGrids()
    {
        TfrmVMSMsgPlan w;
        w.show();
        w.SetTCDV_ID(16);
        QCOMPARE(w.MsgModel()->RecordCount(), 3);
        QCOMPARE(w.SchdModel()->RecordCount(), 2);
        // A message's key is (intersection, message number).
        QCOMPARE(w.MsgModel()->KeyValue(2), (TRowKey{16, 3}));
        QCOMPARE(w.SchdModel()->KeyValue(1), (TRowKey{16, 2}));
        QCOMPARE(w.MsgModel()->Text(1, w.MsgModel()->ColumnIndex("MSG_MESSAGE")), QString("우회도로를 이용하세요"));
        QCOMPARE(w.gtvMsg->DisplayText(0, w.MsgModel()->ColumnIndex("MSG_DIRECTION")), QString("북쪽"));
        QCOMPARE(w.gtvSchd->DisplayText(0, w.SchdModel()->ColumnIndex("INT_MSGWKD")), QString("모든 주중(월-금)"));
        QVERIFY(w.actAdd->isEnabled() && w.actAdd1->isEnabled());
        QVERIFY(!w.actSave->isEnabled() && !w.actSave1->isEnabled());
        // Export is offered without edits.
        QVERIFY(w.actExport->isEnabled() && w.actExport1->isEnabled());
        // A number that names nothing empties both grids.
        w.SetTCDV_ID(9999);
        QCOMPARE(w.MsgModel()->RecordCount(), 0);
        QCOMPARE(w.SchdModel()->RecordCount(), 0);
        // With no intersection loaded, neither grid can add.
        QVERIFY(!w.actAdd->isEnabled() && !w.actAdd1->isEnabled());
    }

    // The 17th message and the 11th schedule entry are refused; new rows are numbered by position.
    void rowLimits_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("limit");
        // Intersection 16 starts with 3 messages and 2 schedule entries, so both grids grow from
        // their seeded rows.
        QTest::newRow("messages") << 0 << 16;
        QTest::newRow("schedules") << 1 << 10;
    }
    void rowLimits()
    {
        QFETCH(int, grid);
        QFETCH(int, limit);
        ScriptedMsgDlg boxes;
        TfrmVMSMsgPlan w;
        w.show();
        w.SetTCDV_ID(16);
        TGridModel *m = grid == 0 ? w.MsgModel() : w.SchdModel();
        QAction *add = grid == 0 ? w.actAdd : w.actAdd1;
        // Adds up to the limit must raise no box.
        while (m->RecordCount() < limit)
            add->trigger();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(m->RecordCount(), limit);
        // Column 0 holds the row number: for schedules, records 2 to 9 are added with numbers 3 to
        // 10.
        QCOMPARE(m->Value(limit - 1, 0).toInt(), limit);
        QCOMPARE(m->State(limit - 1), QString("I"));
        // One add past the limit is refused with an information box and no row.
        add->trigger();
        QCOMPARE(m->RecordCount(), limit);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkInformation);
        QCOMPARE(boxes.last().text, QString("입력가능한 최대행수를 초과하였습니다."));
        QCOMPARE(boxes.last().caption, QString("추가 확인"));
    }

    void renumberingMovesTheStoredRow()
    {
        ScriptedMsgDlg boxes;
        TfrmVMSMsgPlan w;
        w.show();
        w.SetTCDV_ID(16);
        // Column 0 is the message number; record 2 goes from 3 to 5.
        w.MsgModel()->EditValue(2, 0, 5);
        // The save asks a question first; Yes lets it go on.
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Column("SELECT MSG_INDEX FROM SCS_M_VMSMESSAGE WHERE INT_LCNO = 16 ORDER BY MSG_INDEX"),
                 QStringList({"1", "2", "5"}));
        QCOMPARE(Column("SELECT MSG_MESSAGE FROM SCS_M_VMSMESSAGE WHERE INT_LCNO = 16 AND MSG_INDEX = 5"),
                 QStringList({"보행자 안전 우선"}));
        // After the save the record's key follows the new number.
        QCOMPARE(w.MsgModel()->KeyValue(2), (TRowKey{16, 5}));
    }

    void addAndDeleteOnEachGrid()
    {
        ScriptedMsgDlg boxes;
        TfrmVMSMsgPlan w;
        w.show();
        w.SetTCDV_ID(16);
        // A new row deleted before saving disappears; a loaded one is marked and deleted by its key.
        w.actAdd1->trigger();
        // The added schedule entry is record 2.
        QCOMPARE(w.SchdModel()->RecordCount(), 3);
        w.gtvSchd->FocusRecord(2);
        // A new row deleted before saving is dropped at once.
        w.actDel1->trigger();
        QCOMPARE(w.SchdModel()->RecordCount(), 2);
        w.gtvSchd->FocusRecord(0);
        // A loaded row stays in the grid marked "D" until the save.
        w.actDel1->trigger();
        QCOMPARE(States(w.SchdModel()), QStringList({"D", "N"}));
        w.actAdd1->trigger();
        const int rec = w.SchdModel()->RecordCount() - 1;
        // The next entry takes number 3, the third row's position, although entry 1 is only marked
        // deleted.
        QCOMPARE(w.SchdModel()->Value(rec, 0).toInt(), 3);
        w.SchdModel()->EditValue(rec, w.SchdModel()->ColumnIndex("INT_BRIGHT"), 99);
        boxes.enqueue(mrYes);
        w.actSave1->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        // Entry 1 is gone, entry 2 unchanged, and the new entry 3 stored with brightness 99 and
        // week code 0.
        QCOMPARE(Column("SELECT CONCAT(INT_MSGINDEX, ':', INT_BRIGHT, ':', INT_MSGWKD) FROM SCS_M_VMSSCHEDULE "
                        "WHERE INT_LCNO = 16 ORDER BY INT_MSGINDEX"),
                 QStringList({"2:150:10", "3:99:0"}));
        // The message grid was not touched by the schedule grid's save.
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_VMSMESSAGE WHERE INT_LCNO = 16"), QStringList({"3"}));
    }

    void typingLoadsOnEachKeystroke()
    {
        TfrmVMSMsgPlan w;
        w.show();
        w.edtTCDV->setFocus();
        // Each keystroke loads the number typed so far; no Enter is needed.
        QTest::keyClick(w.edtTCDV, Qt::Key_1);
        QCOMPARE(w.TCDV_ID(), 1);
        QCOMPARE(w.MsgModel()->RecordCount(), 1);
        QCOMPARE(w.MsgModel()->Text(0, 1), QString("하나"));
        QTest::keyClick(w.edtTCDV, Qt::Key_2);
        QCOMPARE(w.TCDV_ID(), 12);
        QCOMPARE(w.MsgModel()->RecordCount(), 2);
        QCOMPARE(w.MsgModel()->Text(1, 1), QString("열둘 둘"));
        // The label shows intersection 12's name once "12" is typed.
        QCOMPARE(w.lblTCDV_NAME->text(), QString("언주역사거리"));
    }

    // Both grids are one edit session: with edits in both, closing asks once; with
    // edits in the schedules only, another number asks too; No keeps every edit.
    void unsavedEditsAskOnce()
    {
        const QString question = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");
        ScriptedMsgDlg boxes;
        TfrmVMSMsgPlan w;
        w.show();
        w.SetTCDV_ID(16);
        const int text = w.MsgModel()->ColumnIndex("MSG_MESSAGE");
        const int hour = w.SchdModel()->ColumnIndex("INT_STARTHOUR");
        QVERIFY(text >= 0 && hour >= 0);
        // setData is the grid's edit path; the schedule grid now has an unsaved edit.
        QVERIFY(w.SchdModel()->setData(w.SchdModel()->index(0, hour), 11, Qt::EditRole));
        boxes.enqueue(mrNo);
        w.edtTCDV->setFocus();
        w.edtTCDV->selectAll();
        // "1" typed over the selected "16" would load intersection 1; the schedule edit makes it
        // ask, and No keeps 16 in the box and the edit in the grid.
        QTest::keyClick(w.edtTCDV, Qt::Key_1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, question);
        QCOMPARE(w.TCDV_ID(), 16);
        QCOMPARE(w.edtTCDV->text(), QString("16"));
        QCOMPARE(States(w.SchdModel()), QStringList({"M", "N"}));

        // Now both grids have unsaved edits.
        QVERIFY(w.MsgModel()->setData(w.MsgModel()->index(0, text), QString("정체"), Qt::EditRole));
        boxes.enqueue(mrNo);
        // The close asks once for both grids; No keeps the window open and every edit.
        QVERIFY(!w.close());
        QCOMPARE(boxes.count(), 2);
        QVERIFY(w.isVisible());
        QCOMPARE(States(w.MsgModel()), QStringList({"M", "N", "N"}));
        QCOMPARE(States(w.SchdModel()), QStringList({"M", "N"}));
        // Yes to the close through actClose: one more question, and the window closes.
        boxes.enqueue(mrYes);
        w.actClose->trigger();
        QCOMPARE(boxes.count(), 3);
        QVERIFY(!w.isVisible());
    }

    // 48 CP949 bytes fit (24 Korean characters), 49 do not: refused before anything is written.
    void messageTextLimit()
    {
        // 24 Hangul characters of two bytes each make 48 bytes; one ASCII letter more makes 49.
        QVERIFY(Vms::TextFits(QString(24, QChar(0xAC00))));
        QVERIFY(!Vms::TextFits(QString(24, QChar(0xAC00)) + "a"));
        QVERIFY(Vms::TextFits(QString(48, 'a')));
        QVERIFY(!Vms::TextFits(QString(49, 'a')));

        ScriptedMsgDlg boxes;
        TfrmVMSMsgPlan w;
        w.show();
        w.SetTCDV_ID(16);
        const int col = w.MsgModel()->ColumnIndex("MSG_MESSAGE");
        const QString tooLong = QString(24, QChar(0xAC00)) + "a";
        w.MsgModel()->EditValue(1, col, tooLong);
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        // Two boxes: the save's question and then the error.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, QString("메시지는 48바이트(한글 24자)까지 입력할 수 있습니다."));
        // The refused row is focused.
        QCOMPARE(w.gtvMsg->FocusedRecord(), 1);
        QCOMPARE(w.MsgModel()->Text(1, col), tooLong);
        // The refused text stays in the grid and the row stays edited.
        QCOMPARE(w.MsgModel()->State(1), QString("M"));
        QCOMPARE(Column("SELECT MSG_MESSAGE FROM SCS_M_VMSMESSAGE WHERE INT_LCNO = 16 AND MSG_INDEX = 2"),
                 QStringList({"우회도로를 이용하세요"}));
        // Exactly 48 bytes: the same save goes through.
        w.MsgModel()->EditValue(1, col, QString(24, QChar(0xAC00)));
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Column("SELECT MSG_MESSAGE FROM SCS_M_VMSMESSAGE WHERE INT_LCNO = 16 AND MSG_INDEX = 2"),
                 QStringList({QString(24, QChar(0xAC00))}));
    }

    // A duplicate number is refused by the database: rolled back, boxed, every edit kept, then saved.
    void failedSaveKeepsEdits_data()
    {
        QTest::addColumn<int>("grid");
        QTest::newRow("messages") << 0;
        QTest::newRow("schedules") << 1;
    }
    void failedSaveKeepsEdits()
    {
        QFETCH(int, grid);
        ScriptedMsgDlg boxes;
        TfrmVMSMsgPlan w;
        w.show();
        w.SetTCDV_ID(16);
        TGridModel *m = grid == 0 ? w.MsgModel() : w.SchdModel();
        const QString table = grid == 0 ? "SCS_M_VMSMESSAGE" : "SCS_M_VMSSCHEDULE";
        const QString index = grid == 0 ? "MSG_INDEX" : "INT_MSGINDEX";
        QAction *save = grid == 0 ? w.actSave : w.actSave1;
        const int other = grid == 0 ? m->ColumnIndex("MSG_DISPTIME") : m->ColumnIndex("INT_BRIGHT");
        // An edit of another column of record 0 that must survive the failed save.
        m->EditValue(0, other, 77);
        m->EditValue(1, 0, 1);                    // the number of row 1 again
        // CONCAT turns each stored number into text, so the list compares as strings.
        const QStringList before = Column("SELECT CONCAT(" + index + ") FROM " + table + " WHERE INT_LCNO = 16");
        const QStringList states = States(m);
        boxes.enqueue(mrYes);
        save->trigger();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, QString("저장중 문제가 발생했습니다."));
        QCOMPARE(boxes.last().caption, QString("저장 실패"));
        // The failed save leaves no transaction open on the shared connection.
        QVERIFY(!ConInTransaction(DM->Con()));
        QCOMPARE(Column("SELECT CONCAT(" + index + ") FROM " + table + " WHERE INT_LCNO = 16"), before);
        QCOMPARE(States(m), states);
        QCOMPARE(m->Value(0, other).toInt(), 77);
        QCOMPARE(m->Value(1, 0).toInt(), 1);
        // Save stays enabled, since the edits are still unsaved.
        QVERIFY(save->isEnabled());
        // Corrected, both edits are saved together.
        m->EditValue(1, 0, 4);
        boxes.enqueue(mrYes);
        save->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        // Name of the edited column, used in the query below.
        const QString col = m->Column(other).Name;
        QCOMPARE(Column("SELECT CONCAT(" + index + ", ':', " + col + ") FROM " + table +
                        " WHERE INT_LCNO = 16 AND " + index + " IN (1, 4) ORDER BY " + index),
                 QStringList({"1:77", grid == 0 ? "4:10" : "4:150"}));
    }

    // Each grid proposes its workbook as the caption with the grid's caption in
    // brackets, and fits its columns only while the window is as wide as they are.
    void exportNameAndColumnFit()
    {
        QTemporaryDir dir;
        ScriptedFileDialog files;
        ScriptedMsgDlg boxes; // the offer to open the workbook: No
        TfrmVMSMsgPlan w;
        w.show();
        w.SetTCDV_ID(16);
        // The next file dialog returns this path; the name it proposed is recorded.
        files.enqueue(dir.filePath("msg.xlsx"));
        w.actExport->trigger();
        QCOMPARE(files.last().fileName, QString("VMS 메시지계획(VMS 메시지)"));
        files.enqueue(dir.filePath("schd.xlsx"));
        w.actExport1->trigger();
        QCOMPARE(files.last().fileName, QString("VMS 메시지계획(VMS 스케줄)"));
        // Both workbooks were written to the chosen paths.
        QVERIFY(QFile::exists(dir.filePath("msg.xlsx")) && QFile::exists(dir.filePath("schd.xlsx")));
        // Designed widths: messages 1310, schedules 860.
        const struct { int width; bool msgFits, schdFits; } cases[] = {
            {1400, true, true}, {1000, false, true}, {800, false, false}, {1310, true, true}};
        // FitColumns holds only when the width reaches the grid's designed width: at 1310 messages
        // just fit, at 1000 only schedules fit, at 800 neither.
        for (const auto &c : cases) {
            w.resize(c.width, 700);
            QCOMPARE(w.gtvMsg->FitColumns(), c.msgFits);
            QCOMPARE(w.gtvSchd->FitColumns(), c.schdFits);
        }
    }

    void modalCloseReturnsOk()
    {
        // Made on the heap because WA_DeleteOnClose deletes it on close; the QPointer tracks
        // whether it still exists.
        auto *w = new TfrmVMSMsgPlan;
        QPointer<TfrmVMSMsgPlan> alive(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->SetTCDV_ID(16);
        // (the window may read before its loop starts: the close waits until it is modal)
        TestSteps::WhenModal<TfrmVMSMsgPlan>(w, [](TfrmVMSMsgPlan *shown) { shown->actClose->trigger(); });
        QCOMPARE(w->ShowModal(), 1);
        // IsModal still reports true after ShowModal has returned.
        QVERIFY(w->IsModal());
        // Runs the deferred delete that WA_DeleteOnClose posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // alive is null once the window is gone, and deleting null does nothing; if the window
        // still exists it is freed here.
        delete alive.data();
    }

    void englishValueTexts()
    {
        // English is set before the window is built.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        TfrmVMSMsgPlan w;
        w.show();
        w.SetTCDV_ID(16);
        QCOMPARE(w.windowTitle(), QString("VMS Message Plan"));
        const struct { TGridView *view; const char *col; int rec; QString text; } cases[] = {
            {w.gtvMsg, "MSG_DIRECTION", 2, "3)SS"},
            {w.gtvMsg, "MSG_TYPE", 0, "2)Traffic"},
            {w.gtvMsg, "MSG_TEXTCOLOR", 0, "3)YELLOW"},
            {w.gtvMsg, "MSG_BLINK", 2, "1)ENABLE"},
            {w.gtvMsg, "MSG_DISPMODE", 0, "2)AFTER"},
            {w.gtvMsg, "MSG_DISAPPEARTYPE", 0, "1)LEFT"},
            {w.gtvSchd, "INT_MSGWKD", 0, "9)MON TO SAT"},
            {w.gtvSchd, "INT_DIRECTION", 0, "9)ALL"},
            {w.gtvSchd, "INT_TYPE", 0, "4)NOR+TRA"},
            {w.gtvSchd, "INT_TYPE", 1, "1)Normal"},
        };
        // Each case names the grid, column and record whose display text must match.
        for (const auto &c : cases)
            QCOMPARE(c.view->DisplayText(c.rec, c.view->GridModel()->ColumnIndex(c.col)), c.text);
        // The week list has 13 choices, the one at index 8 being the holiday code.
        const QList<TGridItem> week = Vms::Choices("eriImageComboBoxItemWeek");
        QCOMPARE(week.size(), 13);
        QCOMPARE(week.at(8).Text, QString("8)HOLIDAY"));
        const QList<TGridItem> font = Vms::Choices("eriImageComboBoxItemFont");
        QCOMPARE(font.at(2).Text, QString("3)FONT3"));
    }

    // The core's shared edit items show the texts of the active language, also
    // in their drop-down editors.
    void sharedEditItemsFollowTheLanguage()
    {
        // Each case gives a shared item, a stored value and its Korean and English texts.
        const struct { const char *item; int value; QString korean, english; } cases[] = {
            {"eriImageComboBoxItemMsgDirection", 0, "미사용", "0)NU"},
            {"eriImageComboBoxItemMsgDirection", 1, "북쪽", "1)NN"},
            {"eriImageComboBoxItemSchdDirection", 9, "전방향", "9)ALL"},
            {"eriImageComboBoxItemWeek", 8, "공휴일(휴일계획에 지정된 휴일)", "8)HOLIDAY"},
            {"eriImageComboBoxItemSchdType", 4, "일반+교통", "4)NOR+TRA"},
            {"eriImageComboBoxItemColor", 3, "황색", "3)YELLOW"},
            {"eriImageComboBoxItemFont", 2, "폰트2", "3)FONT3"},
        };
        auto *lang = TsiLangDispatcher::instance();
        for (const auto &c : cases) {
            const TRepositoryItem *item = GridResources::Item(c.item);
            QVERIFY(item);
            // Each item is checked in both languages.
            for (int language : {int(TsiLangDispatcher::LangKorean), int(TsiLangDispatcher::LangEnglish)}) {
                lang->SetActiveLanguage(language);
                const QString want = language == TsiLangDispatcher::LangKorean ? c.korean : c.english;
                QCOMPARE(GridResources::DisplayText(*item, c.value), want);
                // The delegate and its editor are owned by unique_ptrs; the editor is declared
                // after its parent, so it is destroyed first.
                std::unique_ptr<QAbstractItemDelegate> d(GridResources::CreateDelegate(c.item, nullptr));
                QWidget parent;
                std::unique_ptr<QWidget> editor(d->createEditor(&parent, QStyleOptionViewItem(), QModelIndex()));
                auto *combo = qobject_cast<QComboBox *>(editor.get());
                QVERIFY(combo);
                // findData finds the entry by its stored value; its text must be the active
                // language's.
                QCOMPARE(combo->itemText(combo->findData(c.value)), want);
            }
        }
        // Back to Korean for the following tests.
        lang->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    }

    // The library's descriptors: the main window's action of each editor, with the
    // window class its registered factory makes.
    void descriptorsListTheEditors()
    {
        // Registers the library's window descriptors and class hooks before they are looked up.
        RegisterIntersectionWindows();
        const QList<QPair<QString, QString>> expected = {
            {"actOpenTCDV_E_SignalManagerVariable", "TfrmTCDV_E_SignalManagerVariable"},
            {"actOpenTCDV_E_Algorithm", "TfrmTCDV_E_Algorithm"},
            {"actOpenTCDV_E_FlashMap", "TfrmTCDV_E_FlashMap"},
            {"actOpenTCDV_E_ConflictMap", "TfrmTCDV_E_ConflictMap"},
            {"actOpenTCDV_E_Master", "TfrmTCDV_E_Master"},
            {"actOpenVMSMsgPlan", "TfrmVMSMsgPlan"},
            {"actOpenTFDT_E", "TFormTfdtMaster"},
            {"actOpenCarTimer", "TfrmCarTimer"},
            {"actOpenFirmwareInfo", "TfrmFirmwareInfo"},
            {"actOpenCopyGroup", "TFormCopyGroup"},
            {"actOpenCopyInt", "TFormCopyInt"},
        };
        for (const auto &e : expected) {
            // Each descriptor is found by its main-window action name.
            const TWindowDescriptor *d = TWindowDescriptors::Find(e.first);
            QVERIFY2(d, qPrintable(e.first));
            QCOMPARE(QString::fromLatin1(d->WindowClass), e.second);
            // A factory must be registered for the descriptor's window class.
            QVERIFY2(TMainOpeners::IsRegistered(e.second), qPrintable(e.second));
        }
        // Opened by the transfer window only: a class without an action.
        QVERIFY(TMainOpeners::IsRegistered("TFormSpillbackParameter"));
        // Create with an empty context builds the window; the unique_ptr owns and deletes it.
        const TWindowClassHooks *hooks = TMainOpeners::Hooks("TfrmVMSMsgPlan");
        std::unique_ptr<QWidget> vms(hooks->Create(TOpenContext{}));
        QVERIFY(qobject_cast<TfrmVMSMsgPlan *>(vms.get()));
    }
};

QTEST_MAIN(TestVmsEditor)
#include "tst_vms_editor.moc"
