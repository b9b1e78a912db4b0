// The detector channel editor against the fixture database: what a save writes
// for direct and indirect channels, spill-back phases and renumbered rows, the
// checks that refuse a save, the row limit and numbering of new rows, the type
// list of the intersection's controller, the refresh flag and modal closing.
#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include "EditorFixture.h"
#include "WhenReady.h"
#include "core/windows/InAppMessage.h"
#include "core/services/Quorval.h"
#include "core/pickers/untPickerBase.h"
#include "intersection/untTfdtMaster.h"

using EditorFixture::Column;

namespace {

// Name of the fixture database, opened once in initTestCase and closed in cleanupTestCase.
const char *const kDb = "tst_tfdt_master";
// One line per stored channel of intersection 3 in channel order, with its fields joined by '|'
// and each nullable field spelled NULL, so a database NULL and an empty string read differently;
// the seeded channel 1 reads "1|1|1|20|NULL|NULL|1|2|2|6|0", and a rewritten row whose detector id
// became empty ends in a bare '|'.
const char *const kRow =
    "SELECT CONCAT_WS('|', TFDT_NO, TFDT_USE, IFNULL(TFDT_LANE, 'NULL'), IFNULL(TFDT_POSITION, 'NULL'), "
    "IFNULL(TFDT_REAL_LCNO, 'NULL'), IFNULL(TFDT_REAL_CHANNEL, 'NULL'), IFNULL(MAIN_RING, 'NULL'), "
    "IFNULL(MAIN_PHASE, 'NULL'), IFNULL(SUB_RING, 'NULL'), IFNULL(SUB_PHASE, 'NULL'), IFNULL(TFDT_ID, 'NULL')) "
    "FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 3 ORDER BY TFDT_NO";

using TEdits = QList<QPair<QString, QVariant>>;

// Looks a column up by its name, so that edits and checks do not depend on the grid's column
// order.
int Col(TGridModel *m, const QString &name)
{
    return m->ColumnIndex(name);
}

// Applies each (column, value) pair to record rec in list order through EditValue; its result is
// not checked, so a refused edit shows only in what the test compares afterwards.
void Apply(TGridModel *m, int rec, const TEdits &edits)
{
    // Order matters where one edit governs the next: TFDT_NO comes first in the channel 64 and 65
    // rows, and the channel number decides which cells are editable (see cellRules); channel 64
    // stores NULL for the installed intersection it is also given.
    for (const auto &e : edits)
        m->EditValue(rec, Col(m, e.first), e.second);
}

// Scripts the picker a cell opens on `window`: once it is shown modally, notes its
// class, focuses the row whose `field` equals `value` and chooses it (closes it when
// no row matches). A cell that opens no picker leaves the script armed until the
// window goes.
void ChooseInPicker(QObject *window, QString *shown, const QString &field, const QString &value)
{
    // The lambda runs once a TfrmPickerBase is shown modally on window; it captures copies of
    // field and value and a pointer to the caller's string, which must live until the picker has
    // closed.
    TestSteps::WhenModal<TfrmPickerBase>(window, [shown, field, value](TfrmPickerBase *p) {
        *shown = QString::fromLatin1(p->metaObject()->className());
        // Walks the picker's rows by display position, focusing each so that Value(field) reads
        // that row.
        for (int r = 0; r < p->RowCount(); ++r) {
            p->Grid()->FocusDisplayRow(r);
            const QString v = p->Value(field).toString().trimmed();
            // A row matches on the same text or on the same non-zero number: "02" matches "2",
            // while "0" and "00" never match numerically because 0 is excluded.
            if (v == value || (v.toInt() != 0 && v.toInt() == value.toInt())) {
                // Choosing the focused row closes the picker; the return stops the walk so the
                // close below is never reached after a choice.
                p->actSelectExecute();
                return;
            }
        }
        // No row matched: the picker is closed without a choice and the cell keeps its text.
        p->actCloseExecute();
    });
}

} // namespace

// Each slot opens TFormTfdtMaster on intersection 3 after init has reset its rows, so every test
// starts from the two seeded channels.
class TestTfdtMaster : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(kDb)); }
    // Runs before every slot and every data row, so what one test edits or saves never reaches the
    // next.
    void init()
    {
        // Korean is set before every test because englishTexts switches the language and the
        // expected texts elsewhere are Korean.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        // Filled by Run with the database's error text, which QVERIFY2 prints when the reset
        // fails.
        QString err;
        // Intersection 3 has a 2004 controller; its channels 1 and 2 are stored.
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_TFDTOPERATE WHERE INT_LCNO IN (3, 4);"
                         "INSERT INTO SCS_M_TFDTOPERATE (INT_LCNO, TFDT_NO, TFDT_TYPE, TFDT_USE, TFDT_PHASE, TFDT_LANE, "
                         "TFDT_POSITION, MAIN_RING, MAIN_PHASE, SUB_RING, SUB_PHASE, TFDT_REGFLAG, TFDT_ID) VALUES "
                         "(3, 1, 0, 1, 0, 1, 20, 1, 2, 2, 6, 1, '0'),"
                         "(3, 2, 4, 4, 3, 2, 25, 1, 3, 2, 7, 1, 'D300');",
                         &err),
                 qPrintable(err));
    }
    void cleanupTestCase() { FDb.Close(); }

    void loadsTheChannels()
    {
        TFormTfdtMaster w;
        w.show();
        w.SetTCDV_ID(3);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 2);
        // A record's key is (intersection, channel): the second loaded row is channel 2 of
        // intersection 3.
        QCOMPARE(m->KeyValue(1), (TRowKey{3, 2}));
        // "N" marks a loaded, unchanged row; the tests below see "M" for an edited row and "I" for
        // an added one.
        QCOMPARE(m->State(0), QString("N"));
        // A stored phase 0 and detector id "0" show empty.
        QCOMPARE(w.cxGrid->DisplayText(0, Col(m, "TFDT_PHASE")), QString());
        QCOMPARE(m->Text(0, Col(m, "TFDT_ID")), QString());
        QCOMPARE(w.cxGrid->DisplayText(0, Col(m, "Type")), QString("직접"));
        QCOMPARE(w.cxGrid->DisplayText(1, Col(m, "TFDT_USE")), QString("앞막힘"));
        // A 2004 controller: type 4 is "MAGNETIC", not the 2010 list's spot detector.
        QCOMPARE(w.cxGrid->DisplayText(1, Col(m, "TFDT_TYPE")), QString("MAGNETIC"));
        // Nothing is edited yet, so Save stays disabled.
        QVERIFY(!w.actSave->isEnabled());
    }

    // Edits and what intersection 3 holds after the save.
    void saveWritesTheRows_data()
    {
        QTest::addColumn<int>("record"); // -1: a new row
        // Column and value pairs, applied in order by Apply.
        QTest::addColumn<TEdits>("edits");
        // Every stored row of intersection 3 after the save, in the kRow format.
        QTest::addColumn<QStringList>("stored");
        // Channel 64 is stored as a direct channel: lane and position are written, while the
        // installed intersection, its channel and the control length given too are stored as NULL.
        QTest::newRow("channel 64 writes lane and position")
            << -1 << TEdits{{"TFDT_NO", 64}, {"TFDT_USE", 1}, {"TFDT_LANE", 2}, {"TFDT_POSITION", 30},
                            {"TFDT_REAL_LCNO", 5}, {"TFDT_REAL_CHANNEL", 7}, {"TFDT_POSITION_MIRROR", 12}}
            << QStringList{"1|1|1|20|NULL|NULL|1|2|2|6|0", "2|4|2|25|NULL|NULL|1|3|2|7|D300",
                           "64|1|2|30|NULL|NULL|NULL|NULL|NULL|NULL|"};
        // Channel 65 is indirect: lane is NULL, TFDT_POSITION takes the control length given in
        // TFDT_POSITION_MIRROR (12), and installed intersection 5 and channel 7 are written.
        QTest::newRow("channel 65 writes the installed intersection, channel and distance")
            << -1 << TEdits{{"TFDT_NO", 65}, {"TFDT_USE", 3}, {"TFDT_LANE", 2}, {"TFDT_POSITION", 30},
                            {"TFDT_REAL_LCNO", 5}, {"TFDT_REAL_CHANNEL", 7}, {"TFDT_POSITION_MIRROR", 12}}
            << QStringList{"1|1|1|20|NULL|NULL|1|2|2|6|0", "2|4|2|25|NULL|NULL|1|3|2|7|D300",
                           "65|3|NULL|12|5|7|NULL|NULL|NULL|NULL|"};
        // With no installed intersection, channel or length given, an indirect channel stores 0 in
        // each of the three, not NULL.
        QTest::newRow("an indirect channel without distance stores 0")
            << -1 << TEdits{{"TFDT_NO", 100}, {"TFDT_USE", 1}}
            << QStringList{"1|1|1|20|NULL|NULL|1|2|2|6|0", "2|4|2|25|NULL|NULL|1|3|2|7|D300",
                           "100|1|NULL|0|0|0|NULL|NULL|NULL|NULL|"};
        // Row 0 has use 1; any edit makes the save rewrite the row, dropping its stored rings and
        // phases to NULL and its detector id "0" to an empty string.
        QTest::newRow("main and sub phases dropped when the use is not spill-back")
            << 0 << TEdits{{"TFDT_WGHVOL", 5}}
            << QStringList{"1|1|1|20|NULL|NULL|NULL|NULL|NULL|NULL|", "2|4|2|25|NULL|NULL|1|3|2|7|D300"};
        // Row 1 has use 4, shown as spill-back in englishTexts, so its rings and phases are kept
        // and the edited sub phase 8 is stored.
        QTest::newRow("main and sub phases kept for spill-back")
            << 1 << TEdits{{"SUB_PHASE", 8}}
            << QStringList{"1|1|1|20|NULL|NULL|1|2|2|6|0", "2|4|2|25|NULL|NULL|1|3|2|8|D300"};
        // The channel is part of the key: after the save the row is stored under 9 and no channel
        // 2 remains.
        QTest::newRow("a renumbered row moves")
            << 1 << TEdits{{"TFDT_NO", 9}}
            << QStringList{"1|1|1|20|NULL|NULL|1|2|2|6|0", "9|4|2|25|NULL|NULL|1|3|2|7|D300"};
    }
    // Adds a row when record is -1, applies the edits, saves and compares every stored row; the
    // default answer Yes covers any question the save asks.
    void saveWritesTheRows()
    {
        QFETCH(int, record);
        QFETCH(TEdits, edits);
        QFETCH(QStringList, stored);
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TFormTfdtMaster w;
        w.show();
        w.SetTCDV_ID(3);
        TGridModel *m = w.GridModel();
        if (record < 0) {
            w.actAdd->trigger();
            // The added row is the last record.
            record = m->RecordCount() - 1;
        }
        Apply(m, record, edits);
        // actSaveExecute returns whether the save went through.
        QVERIFY(w.actSaveExecute());
        QCOMPARE(Column(kRow), stored);
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        // A good save leaves no row counted as changed.
        QCOMPARE(m->ChangedCountForTest(), 0);
    }

    // A loaded row deleted in the grid is removed from the table by the next save.
    void deletedRowGoes()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TFormTfdtMaster w;
        w.show();
        w.SetTCDV_ID(3);
        // Delete acts on the focused record.
        w.cxGrid->FocusRecord(0);
        w.actDel->trigger();
        QVERIFY(w.actSaveExecute());
        QCOMPARE(Column("SELECT TFDT_NO FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 3"), QStringList{"2"});
    }

    // Changes a save refuses before anything is written, with the offending cell focused.
    void refusedSaves_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<TEdits>("edits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("column");
        // Record 1 renumbered to 1 clashes with channel 1 of the same intersection.
        QTest::newRow("duplicate channel") << 1 << TEdits{{"TFDT_NO", 1}} << "중복된 데이터가 존재합니다." << "TFDT_NO";
        // D300 is channel 2's detector id.
        QTest::newRow("duplicate detector id")
            << 0 << TEdits{{"TFDT_ID", "D300"}} << "중복된 데이터가 존재합니다." << "TFDT_ID";
        // An invalid QVariant empties the cell.
        QTest::newRow("empty use") << 0 << TEdits{{"TFDT_USE", QVariant()}} << "필수 입력 항목을 확인바랍니다."
                                   << "TFDT_USE";
        QTest::newRow("empty channel") << 1 << TEdits{{"TFDT_NO", QVariant()}} << "필수 입력 항목을 확인바랍니다."
                                       << "TFDT_NO";
    }
    // Each refusal must show an error box with the validation caption, focus the offending cell,
    // write nothing and leave the row in state "M" so it can be corrected.
    void refusedSaves()
    {
        QFETCH(int, record);
        QFETCH(TEdits, edits);
        QFETCH(QString, message);
        QFETCH(QString, column);
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TFormTfdtMaster w;
        w.show();
        w.SetTCDV_ID(3);
        TGridModel *m = w.GridModel();
        // The stored rows before the attempt, compared afterwards to prove nothing was written.
        const QStringList before = Column(kRow);
        Apply(m, record, edits);
        QVERIFY(!w.actSaveExecute());
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().caption, QString("유효성 체크"));
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(w.cxGrid->FocusedRecord(), record);
        QCOMPARE(w.cxGrid->FocusedColumn(), Col(m, column));
        QCOMPARE(Column(kRow), before);
        QCOMPARE(m->State(record), QString("M"));
    }

    // The added row takes channel 3 with no detector id; the duplicate check that refuses D300
    // twice must not count it against channel 1, whose stored id "0" also shows empty, and it is
    // stored with an empty id.
    void emptyDetectorIdsNeverClash()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TFormTfdtMaster w;
        w.show();
        w.SetTCDV_ID(3);
        w.actAdd->trigger();
        Apply(w.GridModel(), 2, {{"TFDT_USE", 2}});
        QVERIFY(w.actSaveExecute());
        QCOMPARE(Column("SELECT TFDT_NO FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 3 AND TFDT_ID = ''"),
                 QStringList{"3"});
    }

    // The database refuses the row (written meanwhile by someone else): the edits stay.
    void failedSaveKeepsTheEdits()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TFormTfdtMaster w;
        w.show();
        w.SetTCDV_ID(3);
        TGridModel *m = w.GridModel();
        Apply(m, 0, {{"TFDT_WGHVOL", 9}});
        // The added row is numbered 3, next after channels 1 and 2.
        w.actAdd->trigger();
        Apply(m, 2, {{"TFDT_USE", 2}});
        // Channel 3 is written to the table after the grid was loaded, so the grid still treats it
        // as free and the clash appears only when the row is written.
        QVERIFY(EditorFixture::Exec("INSERT INTO SCS_M_TFDTOPERATE (INT_LCNO, TFDT_NO, TFDT_USE) VALUES (3, 3, 8)"));
        auto &flags = TInAppMessageHolder::instance()->Flags();
        // The flag lives in the shared message holder; it is cleared so only this test's saves can
        // raise it.
        flags.REFRESH_TFDT_MASTER = false;
        // The save fails as a whole: even channel 1's edit is not written (checked below) and the
        // flag stays down.
        QVERIFY(!w.actSaveExecute());
        QCOMPARE(boxes.last().text, QString("저장중 문제가 발생했습니다."));
        QVERIFY(!flags.REFRESH_TFDT_MASTER);
        QCOMPARE(m->RecordCount(), 3);
        QCOMPARE(m->State(0), QString("M"));
        QCOMPARE(m->Value(0, Col(m, "TFDT_WGHVOL")).toInt(), 9);
        QCOMPARE(m->State(2), QString("I"));
        QCOMPARE(Column("SELECT IFNULL(TFDT_WGHVOL, 'NULL') FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 3 AND TFDT_NO = 1"),
                 QStringList{"NULL"});
        // Renumbered, the new row saves and the flag goes up.
        Apply(m, 2, {{"TFDT_NO", 4}});
        // With the clash gone, row 0's kept edit and the renumbered new row save together.
        QVERIFY(w.actSaveExecute());
        QVERIFY(flags.REFRESH_TFDT_MASTER);
        QCOMPARE(Column("SELECT TFDT_NO FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 3 ORDER BY TFDT_NO"),
                 QStringList({"1", "2", "3", "4"}));
    }

    void newRows()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        // Channel 5 is stored too, so a new row takes the highest channel plus one, not the row
        // count plus one.
        QVERIFY(EditorFixture::Exec("INSERT INTO SCS_M_TFDTOPERATE (INT_LCNO, TFDT_NO, TFDT_USE) VALUES (3, 5, 1)"));
        TFormTfdtMaster w;
        w.show();
        w.SetTCDV_ID(3);
        TGridModel *m = w.GridModel();
        w.actAdd->trigger();
        // After 1, 2, 5 comes 6, on the window's intersection, with its 2004 type list.
        QCOMPARE(m->Value(3, Col(m, "TFDT_NO")).toInt(), 6);
        QCOMPARE(m->Value(3, Col(m, "INT_LCNO")).toInt(), 3);
        m->EditValue(3, Col(m, "TFDT_TYPE"), 4);
        QCOMPARE(w.cxGrid->DisplayText(3, Col(m, "TFDT_TYPE")), QString("MAGNETIC"));
        // After the add the focus lies on the type column.
        QCOMPARE(w.cxGrid->FocusedColumn(), Col(m, "TFDT_TYPE"));
        // An untouched new row is a row to save: the save names what it lacks
        // and writes nothing; deleted again, the others save.
        w.actAdd->trigger();
        // An added row is "I" even when nothing in it has been edited.
        QCOMPARE(m->State(4), QStringLiteral("I"));
        // Row 3 gets a use, so only the untouched row 4 lacks required values.
        Apply(m, 3, {{"TFDT_USE", 2}});
        boxes.clear();
        QVERIFY(!w.actSaveExecute());
        QCOMPARE(boxes.last().text, QStringLiteral("필수 입력 항목을 확인바랍니다."));
        // The refused save keeps both added rows.
        QCOMPARE(m->RecordCount(), 5);
        QCOMPARE(Column("SELECT TFDT_NO FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 3 ORDER BY TFDT_NO"),
                 QStringList({"1", "2", "5"}));
        w.cxGrid->FocusRecord(4);
        w.actDel->trigger();
        QCOMPARE(m->RecordCount(), 4);
        QVERIFY(w.actSaveExecute());
        QCOMPARE(Column("SELECT TFDT_NO FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 3 ORDER BY TFDT_NO"),
                 QStringList({"1", "2", "5", "6"}));
        // The first row of an empty grid is channel 1; a 2010 intersection offers its own list.
        w.SetTCDV_ID(4);
        // Intersection 4 has no stored channels, so the grid reloads empty.
        QCOMPARE(m->RecordCount(), 0);
        w.actAdd->trigger();
        QCOMPARE(m->Value(0, Col(m, "TFDT_NO")).toInt(), 1);
        m->EditValue(0, Col(m, "TFDT_TYPE"), 4);
        QCOMPARE(w.cxGrid->DisplayText(0, Col(m, "TFDT_TYPE")), QString("점형 검지기"));
    }

    // Direct channels edit lane and position, indirect ones the installed intersection.
    // The cell pickers of the channel grid: which picker a cell opens and the
    // value the chosen row writes into the cell; a cell that cannot be edited
    // opens none.
    void cellPickers_data()
    {
        QTest::addColumn<int>("channel");      // the record's channel; a new row when not stored
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("field");    // the picker's field chosen by
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("picker");   // "" = none opens
        QTest::addColumn<QString>("written");  // the cell's text afterwards
        QTest::newRow("phase cell: the phase picker")
            << 1 << "TFDT_PHASE" << "INT_PHASENO" << "2" << "TfrmTCDV_S_Phase" << "2";
        QTest::newRow("detector cell: the detector picker")
            << 1 << "TFDT_ID" << "TFDT_ID" << "ZP01" << "TfrmTFDT_S" << "ZP01";
        QTest::newRow("installed intersection of an indirect channel: the intersection picker")
            << 65 << "TFDT_REAL_LCNO" << "INT_LCNO" << "5" << "TfrmTCDV_S" << "5";
        QTest::newRow("installed intersection of a direct channel: none")
            << 2 << "TFDT_REAL_LCNO" << "INT_LCNO" << "5" << "" << "";
    }
    // Seeds detector ZP01 so the detector picker has a row to choose, opens the window on
    // intersection 3 and clicks the cell button of the row with the given channel.
    void cellPickers()
    {
        QFETCH(int, channel);
        QFETCH(QString, column);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, picker);
        QFETCH(QString, written);
        QString err;
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_TFDT WHERE TFDT_ID = 'ZP01';"
                         "INSERT INTO SCS_M_TFDT (TFDT_ID, TFDT_NAME) VALUES ('ZP01', 'picker probe');",
                         &err),
                 qPrintable(err));
        TFormTfdtMaster w;
        w.show();
        w.SetTCDV_ID(3);
        TGridModel *m = w.GridModel();
        // FindText gives -1 when no loaded row has the channel; channel 65 is not stored, so a new
        // row numbered 65 is appended for it.
        int rec = m->FindText(Col(m, "TFDT_NO"), QString::number(channel));
        if (rec < 0) {
            rec = m->AppendRecord();
            m->EditValue(rec, Col(m, "TFDT_NO"), channel);
        }
        // The cell's text before the click, expected unchanged when no picker opens.
        const QString before = m->Text(rec, Col(m, column));
        QString shown;
        ChooseInPicker(&w, &shown, field, value);
        w.CellButtonClick(rec, column); // (returns once the picker it opened has closed)
        QCOMPARE(shown, picker);
        QCOMPARE(m->Text(rec, Col(m, column)).trimmed(), picker.isEmpty() ? before : written);
        // A chosen value leaves the row edited or, for the appended row, new.
        if (!picker.isEmpty())
            QVERIFY(m->State(rec) == QString("M") || m->State(rec) == QString("I"));
        // Removes the probe detector again so the next data row starts from the same table.
        QVERIFY(FDb.Run("DELETE FROM SCS_M_TFDT WHERE TFDT_ID = 'ZP01';", &err));
    }

    void cellRules()
    {
        TFormTfdtMaster w;
        w.show();
        w.SetTCDV_ID(3);
        TGridModel *m = w.GridModel();
        auto editable = [m](int rec, const char *col) {
            return bool(m->flags(m->index(rec, Col(m, col))) & Qt::ItemIsEditable);
        };
        // As channel 64 row 0 is direct; its ring cells stay locked because its use 1 is not
        // spill-back.
        Apply(m, 0, {{"TFDT_NO", 64}});
        QVERIFY(editable(0, "TFDT_LANE") && editable(0, "TFDT_POSITION"));
        QVERIFY(!editable(0, "TFDT_REAL_LCNO") && !editable(0, "TFDT_POSITION_MIRROR"));
        QVERIFY(!editable(0, "MAIN_RING"));
        Apply(m, 0, {{"TFDT_NO", 65}});
        QVERIFY(!editable(0, "TFDT_LANE") && !editable(0, "TFDT_POSITION"));
        QVERIFY(editable(0, "TFDT_REAL_LCNO") && editable(0, "TFDT_REAL_CHANNEL"));
        // Row 1 has use 4, so its rings and phases can be edited.
        QVERIFY(editable(1, "MAIN_RING") && editable(1, "SUB_PHASE"));
        // The intersection number of a row is never editable here.
        QVERIFY(!editable(1, "INT_LCNO"));
    }

    void rowLimitAndAll()
    {
        ScriptedMsgDlg boxes;
        TFormTfdtMaster w;
        w.show();
        w.SetTCDV_ID(3);
        TGridModel *m = w.GridModel();
        // A deleted row still counts toward the 128 until the save.
        w.cxGrid->FocusRecord(0);
        w.actDel->trigger();
        // RecordCount includes the row marked deleted: records 2 to 127 are added with channels 3
        // to 128.
        while (m->RecordCount() < 128)
            w.actAdd->trigger();
        QCOMPARE(boxes.count(), 0);
        // Record 127 holds channel 128, the last the grid takes.
        QCOMPARE(m->Value(127, Col(m, "TFDT_NO")).toInt(), 128);
        // The 129th row is refused with an information box and the count stays 128.
        w.actAdd->trigger();
        QCOMPARE(m->RecordCount(), 128);
        QCOMPARE(boxes.last().text, QString("입력가능한 최대행수를 초과하였습니다."));
        QCOMPARE(boxes.last().caption, QString("추가 확인"));
        // With "All" ticked nothing is added.
        boxes.setDefaultAnswerForTest(mrYes);
        TFormTfdtMaster all;
        all.show();
        all.SetTCDV_ID(3);
        // With All ticked the grid holds more rows than intersection 3's two.
        all.cbxAllTCDV->setChecked(true);
        const int rows = all.GridModel()->RecordCount();
        QVERIFY(rows > 2);
        all.actAdd->trigger();
        QCOMPARE(all.GridModel()->RecordCount(), rows);
        QCOMPARE(boxes.last().text, QString("모든 신호검지기 체크를 해지하십시오"));
    }

    // The lists and texts follow the language.
    void englishTexts()
    {
        TFormTfdtMaster w;
        w.show();
        w.SetTCDV_ID(3);
        TGridModel *m = w.GridModel();
        // The language changes while the window is open; the texts below change without a reload.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        QCOMPARE(w.cxGrid->DisplayText(1, Col(m, "TFDT_USE")), QString("SPILL-BACK"));
        QCOMPARE(w.cxGrid->DisplayText(0, Col(m, "TFDT_TYPE")), QString("1.8 x 1.8"));
        QCOMPARE(w.cxGrid->DisplayText(0, Col(m, "Type")), QString("Direct"));
        QCOMPARE(w.cbxAllTCDV->text(), QString("All"));
        QCOMPARE(m->headerData(Col(m, "TFDT_POSITION_MIRROR"), Qt::Horizontal).toString(),
                 QString("Length Of Control (Unit : 10m)"));
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        // Switching back restores the Korean texts in the same window.
        QCOMPARE(w.cxGrid->DisplayText(0, Col(m, "Type")), QString("직접"));
    }

    void modalCloseGivesOk()
    {
        TFormTfdtMaster w;
        w.SetTCDV_ID(3);
        // (the window may read before its loop starts: the close waits until it is modal)
        TestSteps::WhenModal<TFormTfdtMaster>(&w, [](TFormTfdtMaster *shown) { shown->actClose->trigger(); });
        // ShowModal returns the window's modal result; closing through actClose gives mrOK.
        QCOMPARE(w.ShowModal(), int(TfrmBase::mrOK));
    }
};

QTEST_MAIN(TestTfdtMaster)
#include "tst_tfdt_master.moc"
