// The priority-signal master registers against the fixture database: on-board
// units (SCS_M_OBE), priority intersections (SCS_M_PPCINT) and road-side units
// (SCS_M_RSE) through their real windows: one table of save cases over the three,
// the IP address cell typed into, the empty port, the phase button, the button
// row and the main window's openers.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "EditorFixture.h"
#include "RegisterSteps.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "network/OBEUnit.h"
#include "network/PPCIntUnit.h"
#include "network/PriorityWindows.h"
#include "network/RSEUnit.h"

using EditorFixture::Column;
using PriorityRegisters::TRegister;

namespace {

// Database name, then the three message texts a save can show; saves compares its one box with one
// of them, as seen with the language set to Korean in init.
const char *const kDb = "tst_priority_registers";
const char *const kSaved = "저장되었습니다.";
const char *const kDuplicate = "중복된 데이터가 존재합니다.";
const char *const kRequired = "필수 입력 항목을 확인바랍니다.";

// Every row of a register as stored, its columns joined by "|" (NULL spelt out).
QStringList Stored(TRegister reg)
{
    // One string per stored row, columns joined by "|" with NULL written out, so an emptied
    // company reads "NULL" instead of being skipped by CONCAT_WS. Rse breaks out of the switch to
    // the final return, so every path returns.
    switch (reg) {
    case TRegister::Obe:
        return Column("SELECT CONCAT_WS('|', OBE_ID, IFNULL(PLATE_NO, 'NULL'), IFNULL(COMPANY_NAME, 'NULL'), "
                      "IFNULL(COMPANY_ADDR, 'NULL'), IFNULL(USE_YN, 'NULL')) FROM SCS_M_OBE ORDER BY OBE_ID");
    case TRegister::PpcInt:
        return Column("SELECT CONCAT_WS('|', PPC_INT, IFNULL(INT_LCNO, 'NULL'), IFNULL(PPC_PHASE, 'NULL'), "
                      "IFNULL(USE_YN, 'NULL')) FROM SCS_M_PPCINT ORDER BY PPC_INT");
    case TRegister::Rse:
        break;
    }
    return Column("SELECT CONCAT_WS('|', RSE_ID, IFNULL(RSE_NAME, 'NULL'), IFNULL(RSE_IP, 'NULL'), "
                  "IFNULL(RSE_PORT, 'NULL'), IFNULL(USE_YN, 'NULL')) FROM SCS_M_RSE ORDER BY RSE_ID");
}

// The rows init inserts, in key order, as Stored spells them: 102 has no USE_YN and R2 has port 0.
const QStringList kObe{"O1|12가3456|소방서|강남구|1", "O2|34나5678|버스|서초구|0"};
const QStringList kPpc{"101|1|2|1", "102|2|3|NULL"};
const QStringList kRse{"R1|강남역|10.0.0.1|7001|1", "R2|역삼역|10.0.0.2|0|0"};

// Builds the register's window as its shared base type so saves and the step texts can drive any
// of the three alike.
std::unique_ptr<TfrmMasterRegister> Window(TRegister reg)
{
    switch (reg) {
    case TRegister::Obe:
        return std::make_unique<TOBEForm>();
    case TRegister::PpcInt:
        return std::make_unique<TPPCIntForm>();
    case TRegister::Rse:
        break;
    }
    return std::make_unique<TRSEForm>();
}


} // namespace

class TestPriorityRegisters : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(kDb, false)); }
    // Resets all three tables to two rows each before every test, so each data row of saves starts
    // from kObe, kPpc and kRse.
    void init()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QString err;
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_OBE; DELETE FROM SCS_M_PPCINT; DELETE FROM SCS_M_RSE;"
                         "INSERT INTO SCS_M_OBE VALUES ('O1', '12가3456', '소방서', '강남구', 1),"
                         " ('O2', '34나5678', '버스', '서초구', 0);"
                         "INSERT INTO SCS_M_PPCINT VALUES (101, 1, 2, 1), (102, 2, 3, NULL);"
                         "INSERT INTO SCS_M_RSE VALUES ('R1', '강남역', '10.0.0.1', 7001, 1),"
                         " ('R2', '역삼역', '10.0.0.2', 0, 0);",
                         &err),
                 qPrintable(err));
    }
    void cleanupTestCase() { FDb.Close(); }

    // Each step is a text for RegisterSteps::Step; as the row names read, E takes a row, a column
    // and a value, A adds a row and D takes a row. Box is the one message expected and stored is
    // the table afterwards.
    void saves_data()
    {
        QTest::addColumn<int>("reg");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("stored");
        const int obe = int(TRegister::Obe), ppc = int(TRegister::PpcInt), rse = int(TRegister::Rse);

        // O9 sorts after O2, so the renamed O1 appears second and no O1 row is left.
        QTest::newRow("OBE: a renamed key updates the row found by the old key")
            << obe << QStringList{"E 0 OBE_ID O9"} << kSaved << QStringList{kObe[1], "O9|12가3456|소방서|강남구|1"};
        QTest::newRow("priority intersection: a renamed key updates the row found by the old key")
            << ppc << QStringList{"E 0 PPC_INT 109"} << kSaved << QStringList{kPpc[1], "109|1|2|1"};
        QTest::newRow("RSE: a renamed key updates the row found by the old key")
            << rse << QStringList{"E 0 RSE_ID R9"} << kSaved << QStringList{kRse[1], "R9|강남역|10.0.0.1|7001|1"};

        // Row 0 is edited, a third row is added at index 2 and given O2, the key of row 1; the
        // table stays as kObe, so even row 0's edit is not written.
        QTest::newRow("OBE: two rows with one key are refused before any statement")
            << obe << QStringList{"E 0 PLATE_NO 99다9999", "A", "E 2 OBE_ID O2"} << kDuplicate << kObe;
        QTest::newRow("priority intersection: two rows with one key are refused before any statement")
            << ppc << QStringList{"E 0 PPC_PHASE 4", "A", "E 2 PPC_INT 102", "E 2 INT_LCNO 5", "E 2 PPC_PHASE 1"}
            << kDuplicate << kPpc;
        QTest::newRow("RSE: two rows with one key are refused before any statement")
            << rse << QStringList{"E 1 RSE_PORT 9000", "A", "E 2 RSE_ID R1"} << kDuplicate << kRse;

        // The added row's box is stored as 0 for OBE and RSE, but as NULL for the priority
        // intersection two rows below.
        QTest::newRow("OBE: a new row whose box was never touched is stored as not in use")
            << obe << QStringList{"A", "E 2 OBE_ID O3"} << kSaved << kObe + QStringList{"O3|NULL|NULL|NULL|0"};
        QTest::newRow("RSE: a new row whose box was never touched is stored as not in use")
            << rse << QStringList{"A", "E 2 RSE_ID R3", "E 2 RSE_IP 192.168.0.3"} << kSaved
            << kRse + QStringList{"R3|NULL|192.168.0.3|NULL|0"};
        QTest::newRow("priority intersection: a new row whose box was never touched is stored as NULL")
            << ppc << QStringList{"A", "E 2 PPC_INT 103", "E 2 INT_LCNO 7", "E 2 PPC_PHASE 1"} << kSaved
            << kPpc + QStringList{"103|7|1|NULL"};
        // Without PPC_PHASE the save is refused with the required-field text.
        QTest::newRow("priority intersection: a row without a phase is refused")
            << ppc << QStringList{"A", "E 2 PPC_INT 103", "E 2 INT_LCNO 7"} << kRequired << kPpc;

        // The step ends in a space with no value, and the emptied company is stored as NULL, not
        // as an empty text.
        QTest::newRow("OBE: a box ticked, a company emptied")
            << obe << QStringList{"E 1 USE_YN 1", "E 1 COMPANY_NAME "} << kSaved
            << QStringList{kObe[0], "O2|34나5678|NULL|서초구|1"};
        QTest::newRow("priority intersection: a box cleared stays 0")
            << ppc << QStringList{"E 0 USE_YN 0"} << kSaved << QStringList{"101|1|2|0", kPpc[1]};
        // The key is edited to R7 before the delete, yet R1 is removed, so the delete goes by the
        // key read at search.
        QTest::newRow("RSE: a deleted row goes by the key as loaded")
            << rse << QStringList{"E 0 RSE_ID R7", "D 0"} << kSaved << QStringList{kRse[1]};
    }
    void saves()
    {
        QFETCH(int, reg);
        QFETCH(QStringList, steps);
        QFETCH(QString, box);
        QFETCH(QStringList, stored);
        ScriptedMsgDlg boxes;
        auto w = Window(TRegister(reg));
        w->show();
        w->actSearch->trigger();
        // The search loads the two rows init inserted.
        QCOMPARE(w->GridModel()->RecordCount(), 2);
        for (const QString &s : steps)
            QVERIFY2(RegisterSteps::Step(*w, s), qPrintable(s));
        const int rows = w->GridModel()->RecordCount();
        // The save returns whether it succeeded; that must match the box showing kSaved.
        const bool ok = w->actSaveRegister();
        QCOMPARE(ok, box == kSaved);
        QCOMPARE(boxes.count(), 1); // no question: the one box is the outcome
        QCOMPARE(boxes.last().text, box);
        QCOMPARE(Stored(TRegister(reg)), stored);
        // After a save the grid holds as many records as were stored; after a refusal it keeps
        // every row, an added one included.
        QCOMPARE(w->GridModel()->RecordCount(), ok ? stored.size() : rows);
    }

    // The IP address cell keeps only four numbers 0 to 255 joined by points; a port
    // of 0 shows empty and the boxes show Y and N.
    void rseCells_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::newRow("an address") << "192.168.10.200" << "192.168.10.200";
        QTest::newRow("three numbers") << "10.0.1" << "10.0.0.1";
        QTest::newRow("letters") << "abc" << "10.0.0.1";
        QTest::newRow("a number above 255 stops at its second digit") << "10.0.0.300" << "10.0.0.30";
    }
    void rseCells()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        TRSEForm w;
        w.show();
        w.actSearch->trigger();
        TGridModel *m = w.GridModel();
        const int ip = m->ColumnIndex("RSE_IP");
        // Row 1 is R2 with port 0, shown empty; row 0 is R1 with 7001.
        QCOMPARE(w.gtvGrid->DisplayText(1, m->ColumnIndex("RSE_PORT")), QString());
        QCOMPARE(w.gtvGrid->DisplayText(0, m->ColumnIndex("RSE_PORT")), QString("7001"));
        QCOMPARE(w.gtvGrid->DisplayText(0, m->ColumnIndex("USE_YN")), QString("Y"));
        QCOMPARE(w.gtvGrid->DisplayText(1, m->ColumnIndex("USE_YN")), QString("N"));
        w.gtvGrid->FocusRecord(0, ip);
        w.gtvGrid->OpenFocusedEditor();
        // Opening the editor must leave exactly one line edit in the viewport, the one typed into.
        const QList<QLineEdit *> editors = w.gtvGrid->viewport()->findChildren<QLineEdit *>();
        QCOMPARE(editors.size(), 1);
        QLineEdit *edit = editors.first();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        w.gtvGrid->PostEdit();
        QCOMPARE(m->Text(0, ip), cell);
        // The row state stays N when the cell keeps its loaded value and becomes M once it
        // changes.
        QCOMPARE(m->State(0), QString(cell == "10.0.0.1" ? "N" : "M"));
    }

    // The phase button works only on a row with an intersection number.
    void phaseButton()
    {
        TPPCIntForm w;
        w.show();
        QVERIFY(!w.actPhase->isEnabled()); // nothing loaded
        w.actSearch->trigger();
        TGridModel *m = w.GridModel();
        w.gtvGrid->FocusRecord(1);
        QVERIFY(w.actPhase->isEnabled());
        // Add focuses the new row 2, which has no INT_LCNO, so the button turns off; setting and
        // clearing INT_LCNO then switches it on and off.
        w.actAdd->trigger();
        QCOMPARE(w.gtvGrid->FocusedRecord(), 2);
        QVERIFY(!w.actPhase->isEnabled());
        m->EditValue(2, m->ColumnIndex("INT_LCNO"), 7);
        QVERIFY(w.actPhase->isEnabled());
        m->EditValue(2, m->ColumnIndex("INT_LCNO"), QVariant());
        QVERIFY(!w.actPhase->isEnabled());
        // Pressed anyway, it opens nothing and leaves the row alone.
        ScriptedMsgDlg boxes;
        // The scripted box stands in for any message box during the click; PPC_PHASE of the new
        // row stays NULL.
        w.gtvGridPPC_PHASEPropertiesButtonClick();
        QVERIFY(m->Value(2, m->ColumnIndex("PPC_PHASE")).isNull());
    }

    // Search, delete, save, export and add from the left, close on the right; the
    // register is empty until searched, and adding first searches.
    void buttonsAndFirstAdd()
    {
        TOBEForm w;
        w.resize(800, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList order;
        QList<QPushButton *> buttons = {w.btnSearch, w.btnDel, w.btnSave, w.btnExport, w.btnAdd, w.btnClose};
        // Each button must lie to the right of the one before it; a failure reports that button's
        // text.
        for (int i = 1; i < buttons.size(); ++i)
            QVERIFY2(buttons[i - 1]->x() < buttons[i]->x(), qPrintable(buttons[i]->text()));
        for (QPushButton *b : buttons)
            order << b->text();
        QCOMPARE(order, QStringList({"조회", "삭제", "저장", "파일저장", "추가", "닫기"}));
        // Close is set apart: its left edge lies more than two Add widths beyond Add's left edge.
        QVERIFY(w.btnClose->x() > w.btnAdd->x() + 2 * w.btnAdd->width());
        QCOMPARE(w.GridModel()->RecordCount(), 0);
        w.actAdd->trigger();
        // Add on the empty register first searches, giving the two stored rows plus the new one at
        // index 2.
        QCOMPARE(w.GridModel()->RecordCount(), 3);
        QCOMPARE(w.GridModel()->State(2), QStringLiteral("I")); // a row to save, blank as it is
    }

    // The main window's actions open the three registers by their classes.
    void openers()
    {
        // Each pair names a register's window class and the main window action expected to open
        // it.
        for (const auto &[cls, action] : {std::pair{"TOBEForm", "actOpenOBE"}, std::pair{"TRSEForm", "actOpenRSE"},
                                          std::pair{"TPPCIntForm", "actOpenPPCInt"}})
            QCOMPARE(RegisterSteps::OpenerProblem(cls, action), QString());
    }
};

QTEST_MAIN(TestPriorityRegisters)
#include "tst_priority_registers.moc"
