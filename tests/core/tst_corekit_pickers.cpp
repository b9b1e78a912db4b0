// Look-ups, number edits, the pickers driven as an operator drives them, and the
// operator account editor, on the demo city.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QPushButton>
#include <QTest>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "TestDbAdmin.h"
#include "core/services/FileDialogService.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/pickers/untLink_S.h"
#include "core/pickers/untSA_S.h"
#include "core/pickers/untTCDV_S.h"
#include "core/pickers/untTCDV_S_Phase.h"
#include "core/pickers/untTFDT_S.h"
#include "core/login/untUSER_E.h"
#include "core/login/untUSER_S.h"
#include "core/texts/KitTexts.h"

namespace {

// Name of the test database. initTestCase creates it under this name, and the data module then
// opens it by the same name.
const char *const kDb = "tst_corekit_pickers";

// Runs one query on the CheckDb connection and returns the first column of the first row. A failed
// query or an empty result gives an invalid QVariant, so toInt() yields 0 and toString() yields an
// empty string.
QVariant Scalar(const QString &sql)
{
    QSqlQuery q(CheckDb::Connection());
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// Collects the text of one field for the records the grid shows, in display order. Rows removed by
// a search filter therefore drop out, and the list can be compared with the expected order.
QStringList Column(TfrmPickerBase &p, const QString &field)
{
    QStringList list;
    const int col = p.Model()->ColumnIndex(field);
    for (int rec : p.Grid()->DisplayedRecordsForTest())
        list << p.Model()->Text(rec, col);
    return list;
}

// Replaces the whole text of the edit, not just appends to it. Select-all plus Delete clears the
// text left by an earlier search. Each character then goes through the edit's own key handling, so
// the picker sees real typing and clears its searched state.
void Type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // keyClicks sends one key per character; characters outside Latin-1 go in as text.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// QtTest suite run against one shared database, with FDm holding the data module for the whole
// run. Slots run in declaration order and several of them change SCS_M_USER. The account editor
// checks therefore depend on the rows the earlier slots leave behind.
class TestCoreKitPickers : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;

private slots:
    // The extra rows cover edge cases. Row 900 has a name with a quote, a bracket, a percent sign
    // and an underscore, and no node. Row 901 has lamp type 1 with MAIN_LCNO 2, and row 902 has no
    // name and type 3. Row 903 has no group. There is also a node with no intersection, a group
    // with no members and a detector with odd characters.
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        QString err;
        QVERIFY2(TestDb::runScript(kDb,
            "INSERT INTO SCS_M_INTLC (INT_LCNO, NODE_ID, INT_NAME, INT_IMPORFLAG, INT_LCTYPE, INT_LAMPTYPE, MAIN_LCNO, INT_SANO, INT_SAINDEX, INT_REGFLAG) VALUES "
            "(900, NULL, 'O''Brien [A] 50%_x', 1, 2, 0, 0, 4, 99, 1),"
            "(901, NULL, '가상교차로', 0, 2, 1, 2, 4, 98, 1),"
            "(902, NULL, NULL, 0, 3, 0, 0, 4, 97, 0),"
            "(903, NULL, '그룹없음', 0, 2, 1, 0, NULL, NULL, 1);"
            "INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) VALUES ('1229999999', '외딴 노드', 37.5, 127.0);"
            "INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME) VALUES (99, '빈 그룹');"
            "INSERT INTO SCS_M_TFDT (TFDT_ID, TFDT_NAME, TFDT_LAT, TFDT_LNG) VALUES ('9', 'Det''s [1] 50%', 37.1, 127.1);",
            &err), qPrintable(err));
        // Points the cipher at the demo key so that stored passwords decipher. The editor tests
        // and the Decrypt comparisons need this key, and cleanupTestCase resets it.
        SetPasswordKeyFile(TestDb::sourceDir() + "/db/mariadb/demo.key");
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        // Language 1 gives the Korean texts that the comparisons expect. lookups switches to 2
        // only for one check and back again.
        TsiLangDispatcher::instance()->SetActiveLanguage(1);
    }
    void cleanupTestCase()
    {
        FDm.reset();
        ResetPasswordKeyForTest();
    }

    // --- look-ups -----------------------------------------------------------------------

    void lookups()
    {
        // Both number 0 and a number that is not in the table fall back to the same "none" text.
        QCOMPARE(GetLcName(0), QString("없음"));
        QCOMPARE(GetLcName(4711), QString("없음"));
        QCOMPARE(GetLcName(1), QString("신사역사거리"));
        // Row 902 has a NULL name, so its number is returned as text instead of the fallback.
        QCOMPARE(GetLcName(902), QString("902"));
        QCOMPARE(GetLcType(0), 1);
        QCOMPARE(GetLcType(3), 1);
        QCOMPARE(GetLcType(1), 2);
        // Row 902 stores INT_LCTYPE 3 and maps to the same lct2004 that number 0 falls back to.
        QCOMPARE(GetLcTypeEx(902), lct2004); // type 3
        QCOMPARE(GetLcTypeEx(0), lct2004);
        QCOMPARE(GetLcTypeEx(1), lct2010_4L);
        QCOMPARE(GetLcTypeEx(2), lct2010_3L);
        // Row 901 has lamp type 1 and MAIN_LCNO 2, and it reports the lamp type of intersection 2.
        QCOMPARE(GetLcTypeEx(901), lct2010_3L); // virtual: the main intersection's lamps
        QCOMPARE(GetLcImporFlag(1), 1);
        QCOMPARE(GetLcImporFlag(0), 0);
        QCOMPARE(GetSaName(1), QString("도산대로 축"));
        QCOMPARE(GetSaName(0), QString("없음"));
        QCOMPARE(GetLcSaName(1), QString("도산대로 축"));
        // Row 903 has a NULL INT_SANO. Its group name is empty rather than the "none" text, and
        // its group number is 0.
        QCOMPARE(GetLcSaName(903), QString());
        QCOMPARE(GetLcSaNo(12), 2);
        QCOMPARE(GetLcSaNo(903), 0);
        // Under language 2 the fallback text turns to English. The language is set back right away
        // so later slots still see Korean.
        TsiLangDispatcher::instance()->SetActiveLanguage(2);
        QCOMPARE(GetLcName(0), QString("None"));
        TsiLangDispatcher::instance()->SetActiveLanguage(1);
    }

    // The handlers are installed with a name label, a group label, an apply callback and an after
    // callback. applied starts at -1 so that a call with 0 can be told apart from no call at all.
    void numberEdit()
    {
        QLineEdit edit;
        QLabel name, group;
        int applied = -1, after = 0;
        InstallIdEditKeys(&edit, IdEditKindLc, &name, &group, [&](int n) { applied = n; }, [&] { ++after; });
        edit.show();
        // On an empty edit, Up starts at 1 and fills both labels from the look-ups.
        QTest::keyClick(&edit, Qt::Key_Up);          // empty edit: 1 and its names
        QCOMPARE(edit.text(), QString("1"));
        QCOMPARE(name.text(), QString("신사역사거리"));
        QCOMPARE(group.text(), QString("도산대로 축"));
        edit.setText("0");
        // Down at 0 does not step below 0.
        QTest::keyClick(&edit, Qt::Key_Down);
        QCOMPARE(edit.text(), QString("0"));
        QTest::keyClicks(&edit, "a");                // letters are swallowed
        QCOMPARE(edit.text(), QString("0"));
        // The typed digits follow the existing "0", giving "012". Return parses this as 12 and
        // calls apply, then the after callback exactly once.
        QTest::keyClicks(&edit, "12");
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(applied, 12);
        QCOMPARE(after, 1);
        // Text that is not a whole number reaches apply as 0.
        edit.setText("1.5");
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(applied, 0);
        QLineEdit sa;
        QLabel saName;
        // A group edit is installed with no second label and no after callback.
        InstallIdEditKeys(&sa, IdEditKindSa, &saName, nullptr, [](int) {});
        sa.setText("1");
        // Up steps the number up from 1, so the label shows the next group's name and not 도산대로 축.
        QTest::keyClick(&sa, Qt::Key_Up);
        QCOMPARE(saName.text(), QString("테헤란로 축"));
    }

    // --- intersection picker ---------------------------------------------------------------

    void intersectionPickerSearches_data()
    {
        // The grid shows numbers padded to four digits. Any digit text of one to four characters
        // must find the same row. Special characters must match literally, so "%" or "'" finds
        // only row 900 and not every row.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("number as four digits") << "0012" << QStringList{"0012"};
        QTest::newRow("number without leading zeros") << "12" << QStringList{"0012"};
        QTest::newRow("number with one leading zero") << "012" << QStringList{"0012"};
        QTest::newRow("number past the first row") << "31" << QStringList{"0031"};
        QTest::newRow("three digits") << "031" << QStringList{"0031"};
        QTest::newRow("four digits") << "0031" << QStringList{"0031"};
        QTest::newRow("name part") << "청담" << QStringList{"0005", "0010"};
        QTest::newRow("quote") << "O'Brien" << QStringList{"0900"};
        QTest::newRow("bracket") << "[A]" << QStringList{"0900"};
        QTest::newRow("percent taken literally") << "50%_" << QStringList{"0900"};
        QTest::newRow("lone percent") << "%" << QStringList{"0900"};
        QTest::newRow("lone quote") << "'" << QStringList{"0900"};
        QTest::newRow("nothing") << "없는이름" << QStringList{};
    }
    void intersectionPickerSearches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        // Records every message box. A count of 0 at the end shows that no search text caused a
        // query error.
        ScriptedMsgDlg boxes;
        TfrmTCDV_S p;
        p.setWindowTitle(KIT_T(T_TcdvSTitle));
        // With the box checked, the list holds intersections. The full count therefore equals
        // every SCS_M_INTLC row, including those without a node.
        p.chxOnlySgnl->setChecked(true);
        p.show();
        QCOMPARE(p.lblSearch->text(), QString("LC번호/교차로명"));
        QCOMPARE(p.RowCount(), Scalar("SELECT COUNT(*) FROM SCS_M_INTLC").toInt());
        Type(p.edtSearch, text);
        // Typing alone does not search; only Return does.
        QVERIFY(!p.Searched());
        QTest::keyClick(p.edtSearch, Qt::Key_Return);
        QVERIFY(p.Searched());
        QCOMPARE(Column(p, "INT_LCNO"), numbers);
        QCOMPARE(boxes.count(), 0);
        // Export is enabled only while the result has rows.
        QVERIFY(p.actExport->isEnabled() == !numbers.isEmpty());
        if (numbers.isEmpty())
            return;
        // A Return after a search moves focus into the grid instead of searching again.
        QTest::keyClick(p.edtSearch, Qt::Key_Return); // searched already: into the grid
        QCOMPARE(p.focusWidget(), static_cast<QWidget *>(p.Grid()));
        // Return in the grid accepts the focused row and closes with result 1.
        QTest::keyClick(p.Grid(), Qt::Key_Return);
        QCOMPARE(p.result(), 1);
        // The number field reads as padded text and also as the plain integer.
        QCOMPARE(p.qryTCDVINT_LCNO().toString(), numbers.first());
        QCOMPARE(p.qryTCDVINT_LCNO().toInt(), numbers.first().toInt());
    }

    // Select without Enter chooses what the typed text finds, not the first row of
    // the list loaded before the text was typed.
    void intersectionPickerSelectsWithoutEnter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("31") << "31";
        QTest::newRow("031") << "031";
        QTest::newRow("0031") << "0031";
    }
    // Each form of 31 must lead btnSelect to search the typed text itself and choose its first
    // match.
    void intersectionPickerSelectsWithoutEnter()
    {
        QFETCH(QString, text);
        ScriptedMsgDlg boxes;
        TfrmTCDV_S p;
        p.show();
        QVERIFY(p.RowCount() > 1);
        Type(p.edtSearch, text);
        QVERIFY(!p.Searched());
        p.btnSelect->click();
        QCOMPARE(p.result(), 1);
        QCOMPARE(p.qryTCDVINT_LCNO().toString(), QString("0031"));
        // a text that finds nothing chooses nothing and leaves the picker open
        TfrmTCDV_S q;
        q.show();
        Type(q.edtSearch, "없는이름");
        q.btnSelect->click();
        // Result 0 means the dialog was neither accepted nor closed.
        QCOMPARE(q.result(), 0);
        QVERIFY(q.isVisible());
        QCOMPARE(boxes.count(), 0);
    }

    // FTCDV_ID is set before show, so the picker positions on intersection 7 as it loads. The
    // field getters then reflect that row.
    void intersectionPickerOptions()
    {
        TfrmTCDV_S p;
        p.chxOnlySgnl->setChecked(true);
        p.FTCDV_ID = 7;
        p.show();
        QCOMPARE(p.qryTCDVINT_LCNO().toString(), QString("0007"));
        QCOMPARE(p.qryTCDVINT_SANO().toString(), QString("0001"));
        QCOMPARE(p.qryTCDVNODE_ID().toString(), QString("1220000007"));
        // The import flag is read as its display text, not as the stored number.
        QCOMPARE(p.qryTCDVINT_IMPORFLAGForTest().toString(), QString("MI"));
        // Rows of even groups take the even style.
        const int rec12 = p.Model()->FindText(p.Model()->ColumnIndex("INT_LCNO"), "0012");
        const int rec1 = p.Model()->FindText(p.Model()->ColumnIndex("INT_LCNO"), "0001");
        QCOMPARE(p.Model()->index(rec12, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(237, 237, 237));
        QVERIFY(!p.Model()->index(rec1, 2).data(Qt::BackgroundRole).isValid());
        // Every node, with or without intersection, when the box is cleared.
        p.chxOnlySgnl->click();
        QVERIFY(!p.chxOnlySgnl->isChecked());
        const int lone = p.Model()->FindText(p.Model()->ColumnIndex("NODE_ID"), "1229999999");
        QVERIFY(lone >= 0);
        QVERIFY(p.Model()->Text(lone, p.Model()->ColumnIndex("INT_LCNO")).isEmpty());
        QVERIFY(p.Model()->FindText(p.Model()->ColumnIndex("INT_LCNO"), "0900") < 0); // no node
        // Closing gives result 2, distinct from accept (1) and from no choice (0).
        p.actClose->trigger();
        QCOMPARE(p.result(), 2);
    }

    void nodePicker()
    {
        TfrmTCDV_S p;
        // Node mode is set before show, so the label, the hidden name column and the search fields
        // all follow nodes.
        p.SetSearchMode(smNode);
        p.show();
        QCOMPARE(p.lblSearch->text(), QString("노드ID/노드명"));
        QVERIFY(p.Grid()->isColumnHidden(p.Model()->ColumnIndex("INT_NAME")));
        // The same node is found both by its full identifier and by a part of its name.
        Type(p.edtSearch, "1229999999");
        QTest::keyClick(p.edtSearch, Qt::Key_Return);
        QCOMPARE(Column(p, "NODE_ID"), QStringList{"1229999999"});
        Type(p.edtSearch, "외딴");
        QTest::keyClick(p.edtSearch, Qt::Key_Return);
        QCOMPARE(Column(p, "NODE_ID"), QStringList{"1229999999"});
        // The select action takes the focused row of the filtered list.
        p.actSelect->trigger();
        QCOMPARE(p.result(), 1);
        QCOMPARE(p.qryTCDVNODE_ID().toString(), QString("1229999999"));
    }

    // --- group picker ---------------------------------------------------------------------

    void groupPicker()
    {
        // Group numbers are listed in numeric order, so the group 99 added in initTestCase comes
        // last.
        TfrmSA_S p;
        p.setWindowTitle(KIT_T(T_SaSTitle));
        p.show();
        QCOMPARE(Column(p, "SA_NO"), QStringList({"1", "2", "3", "4", "99"}));
        // Column 2 joins the members as number.name with " - ". An intersection whose import flag
        // is 1 gets "(CI)".
        const QString members1 = p.Model()->Text(0, 2);
        QVERIFY2(members1.startsWith("1.신사역사거리(CI) - 2.을지병원사거리 - 3.도산공원사거리"), qPrintable(members1));
        // Group 99 has no members and shows the fallback text.
        QCOMPARE(p.Model()->Text(4, 2), QString("없음"));
        // SA_ID follows the focused row: 1 at load, then 2 after Down. Return accepts that row.
        QCOMPARE(p.SA_ID(), 1);
        QTest::keyClick(p.Grid(), Qt::Key_Down);
        QCOMPARE(p.SA_ID(), 2);
        QTest::keyClick(p.Grid(), Qt::Key_Return);
        QCOMPARE(p.result(), 1);
        QCOMPARE(p.SA_ID(), 2);
        // MemberText builds one member entry and is tested directly. All-null inputs give the
        // fallback string.
        QCOMPARE(TfrmSA_S::MemberText(5, "x", 1, "없음"), QString("5.x(CI)"));
        QCOMPARE(TfrmSA_S::MemberText(QVariant(), QVariant(), QVariant(), "없음"), QString("없음"));
    }

    // --- phase picker -----------------------------------------------------------------------

    void phasePicker()
    {
        TfrmTCDV_S_Phase p;
        // SetTCDV_ID fills the name label before the picker is shown; the phase list loads on
        // show.
        p.SetTCDV_ID(1);
        QCOMPARE(p.lblTCDVName->text(), QString("신사역사거리"));
        p.show();
        QCOMPARE(p.cbxPlanClss->count(), 7); // 2010 type: GMAP, EMAP #1..#5, pedestrian
        QCOMPARE(p.cbxPlanClss->itemText(0), QString("일반제"));
        QCOMPARE(p.cbxPlanClss->itemText(2), QString("시차제#2"));
        // The first item, the general plan, is plan class 1 and is selected by default.
        QCOMPARE(p.PLAN_CLSS(), 1);
        const int rows = Scalar("SELECT COUNT(*) FROM SCS_M_INTPHASE WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1").toInt();
        QVERIFY(rows > 0);
        QCOMPARE(p.RowCount(), rows);
        QVERIFY(p.actSelect->isEnabled());
        // The ring column shows A/B, the picture column follows the movement number.
        QCOMPARE(p.Model()->index(0, p.Model()->ColumnIndex("INT_RING")).data().toString(), QString("A링"));
        const int flow = p.Model()->Value(0, p.Model()->ColumnIndex("INT_FLOWNUMBER")).toInt();
        QCOMPARE(p.Model()->Value(0, p.Model()->ColumnIndex("MOVE_FLOW")).toInt(), MvmtPictureIndex(flow));
        // Ring 2 filters the list. rows / 2 relies on the demo data splitting phases evenly
        // between the two rings.
        p.SetINT_RING(2);
        QCOMPARE(p.RowCount(), rows / 2);
        for (const QString &r : Column(p, "INT_RING"))
            QCOMPARE(r, QString("2"));
        // Picks the second displayed row. The expected phase is the second ring-2 phase by phase
        // number, so the display order follows INT_PHASENO.
        p.Grid()->FocusDisplayRow(1);
        QTest::keyClick(p.Grid(), Qt::Key_Return);
        QCOMPARE(p.result(), 1);
        QCOMPARE(p.mmPhaseListINT_PHASENO().toInt(),
                 Scalar("SELECT INT_PHASENO FROM SCS_M_INTPHASE WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1 AND INT_RING = 2 "
                        "ORDER BY INT_PHASENO LIMIT 1 OFFSET 1").toInt());

        TfrmTCDV_S_Phase q;
        // Intersection 3 is of the 2004 type and offers only two plan classes.
        q.SetTCDV_ID(3);
        q.show();
        QCOMPARE(q.cbxPlanClss->count(), 2); // 2004 type
        QCOMPARE(q.cbxPlanClss->itemText(1), QString("시차제"));

        TfrmTCDV_S_Phase none;
        // Row 903 has no phases, so the list stays empty and select stays disabled.
        none.SetTCDV_ID(903);
        none.show();
        QCOMPARE(none.RowCount(), 0);
        QVERIFY(!none.actSelect->isEnabled());
    }

    // --- detector and link pickers --------------------------------------------------------

    void detectorPicker()
    {
        TfrmTFDT_S p;
        p.setWindowTitle(KIT_T(T_TfdtSTitle));
        p.show();
        const int all = Scalar("SELECT COUNT(*) FROM SCS_M_TFDT").toInt();
        QCOMPARE(p.RowCount(), all);
        // Text identifiers sort by their numeric value, so the short "9" comes before the
        // ten-digit ones.
        QCOMPARE(p.Model()->Text(0, 0), QString("9")); // numeric order of the text identifiers
        QCOMPARE(p.lblSearch->text(), QString("검지기 ID/검지기명"));
        // A name with a quote, a bracket and a percent sign is matched literally and finds exactly
        // detector 9.
        Type(p.edtSearch, "Det's [1] 50%");
        QTest::keyClick(p.edtSearch, Qt::Key_Return);
        QCOMPARE(Column(p, "TFDT_ID"), QStringList{"9"});
        QTest::keyClick(p.edtSearch, Qt::Key_Return);   // filtered already: into the grid
        QCOMPARE(p.focusWidget(), static_cast<QWidget *>(p.Grid()));
        // New typing clears the searched state, so the next Return filters again instead of
        // entering the grid.
        Type(p.edtSearch, "신사역사거리 남측");
        QVERIFY(!p.Searched());
        QTest::keyClick(p.edtSearch, Qt::Key_Return);   // filters again
        QCOMPARE(p.RowCount(), 3);
        // Down in the search edit also moves focus to the grid. Down in the grid then moves to the
        // second row, and Return accepts it.
        QTest::keyClick(p.edtSearch, Qt::Key_Down);
        QCOMPARE(p.focusWidget(), static_cast<QWidget *>(p.Grid()));
        QTest::keyClick(p.Grid(), Qt::Key_Down);
        QTest::keyClick(p.Grid(), Qt::Key_Return);
        QCOMPARE(p.result(), 1);
        QCOMPARE(p.qryTFDTListTFDT_ID().toString(), QString("1223000008"));
    }

    void linkPicker()
    {
        TfrmLink_S p;
        p.show();
        // The link list loads every SCS_M_LINK row before any search.
        QCOMPARE(p.RowCount(), Scalar("SELECT COUNT(*) FROM SCS_M_LINK").toInt());
        Type(p.edtSearch, "1220000003");
        QTest::keyClick(p.edtSearch, Qt::Key_Return);
        // The expected count matches the substring in the link id or in either node id, like the
        // picker's search.
        const int expected = Scalar("SELECT COUNT(*) FROM SCS_M_LINK WHERE LINK_ID LIKE '%1220000003%' OR "
                                    "NODE_FID LIKE '%1220000003%' OR NODE_TID LIKE '%1220000003%'").toInt();
        QCOMPARE(p.RowCount(), expected);
        // Columns 1 and 2 hold the from and to nodes; each shown row must have the node in one of
        // them.
        for (int rec : p.Grid()->DisplayedRecordsForTest())
            QVERIFY(p.Model()->Text(rec, 1) == "1220000003" || p.Model()->Text(rec, 2) == "1220000003");
        p.actSelect->trigger();
        QCOMPARE(p.result(), 1);
        QVERIFY(!p.qryLinkListLINK_ID().toString().isEmpty());
    }

    // --- operator picker --------------------------------------------------------------------

    void operatorPicker()
    {
        TfrmUSER_S p;
        p.setWindowTitle(KIT_T(T_UserSTitle));
        QCOMPARE(p.windowTitle(), QString("사용자 목록"));
        p.show();
        // Accounts are listed by identifier, and column 0 shows each grade by its name.
        QCOMPARE(Column(p, "USER_ID"), QStringList({"admin", "manager", "operator", "police"}));
        QStringList grades;
        for (int rec = 0; rec < p.Model()->RecordCount(); ++rec)
            grades << p.Model()->index(rec, 0).data().toString();
        QCOMPARE(grades, QStringList({"메인관리자", "관리자", "운영자", "경찰서"}));
        QCOMPARE(p.Model()->ColumnIndex("USER_PW"), -1); // passwords are not read at all
        // Focuses the third displayed row, "operator", and selects it through the action.
        p.Grid()->FocusDisplayRow(2);
        p.actSelect->trigger();
        QCOMPARE(p.mmUSERListUSER_ID().toString(), QString("operator"));
    }

    // --- database errors inside a picker --------------------------------------------------

    void pickerDatabaseErrorShowsBox_data()
    {
        // Each row names one picker and the table it reads. The rename below then makes that
        // picker's load fail.
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("table");   // taken away while the picker loads
        QTest::newRow("intersection") << "TCDV" << "SCS_M_INTLC";
        QTest::newRow("node") << "Node" << "SCS_M_NODE";
        QTest::newRow("group") << "SA" << "SCS_M_SAOPERATE";
        QTest::newRow("phase") << "Phase" << "SCS_M_INTPHASE";
        QTest::newRow("detector") << "TFDT" << "SCS_M_TFDT";
        QTest::newRow("link") << "Link" << "SCS_M_LINK";
        QTest::newRow("operator") << "USER" << "SCS_M_USER";
    }
    void pickerDatabaseErrorShowsBox()
    {
        QFETCH(QString, picker);
        QFETCH(QString, table);
        // Every picker is built before the rename and loads only on show, so the failure happens
        // inside the picker's own load. The phase picker gets its intersection while SCS_M_INTLC
        // is still in place.
        std::unique_ptr<TfrmPickerBase> p;
        if (picker == "TCDV" || picker == "Node") {
            auto *t = new TfrmTCDV_S;
            if (picker == "Node")
                t->SetSearchMode(smNode);
            p.reset(t);
        } else if (picker == "SA") {
            p.reset(new TfrmSA_S);
        } else if (picker == "Phase") {
            auto *t = new TfrmTCDV_S_Phase;
            t->SetTCDV_ID(1);
            p.reset(t);
        } else if (picker == "TFDT") {
            p.reset(new TfrmTFDT_S);
        } else if (picker == "Link") {
            p.reset(new TfrmLink_S);
        } else {
            p.reset(new TfrmUSER_S);
        }
        ScriptedMsgDlg boxes;
        // The table is moved away by the administrative account.
        const QString db = QString(DM->DBInfo().DBName);
        QSqlQuery q(TestDb::openAdmin(db, "pickers_admin"));
        QVERIFY2(q.exec(QString("RENAME TABLE %1 TO %1_AWAY").arg(table)), qPrintable(q.lastError().text()));
        // The destructor renames the table back even when a failed check returns early, so later
        // slots still find it.
        struct Restore {
            QString db, table;
            ~Restore() { QSqlQuery(TestDb::openAdmin(db, "pickers_admin")).exec(QString("RENAME TABLE %1_AWAY TO %1").arg(table)); }
        } restore{db, table};
        p->show();
        // Exactly one error box with the generic text and caption, carrying a non-empty detail.
        // The grid is left empty.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, QString("처리중 문제가 발생했습니다."));
        QCOMPARE(boxes.last().caption, QString("쿼리 실패"));
        QVERIFY(!boxes.last().detail.isEmpty());
        QCOMPARE(p->RowCount(), 0);
        // The picker stays usable and closes as usual.
        p->actClose->trigger();
        QCOMPARE(p->result(), 2);
    }

    // Each text holds a character that is special in SQL or in LIKE. None may widen the search or
    // raise an error.
    void linkPickerSearchTextsArePlain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << "12'20";
        QTest::newRow("bracket") << "[1220]";
        QTest::newRow("percent") << "%";
        QTest::newRow("underscore") << "_";
    }
    void linkPickerSearchTextsArePlain()
    {
        QFETCH(QString, text);
        ScriptedMsgDlg boxes;
        TfrmLink_S p;
        p.show();
        Type(p.edtSearch, text);
        QTest::keyClick(p.edtSearch, Qt::Key_Return);
        QCOMPARE(boxes.count(), 0);
        // Link and node identifiers are digits only, so zero rows shows that "%" and "_" were not
        // expanded as wildcards.
        QCOMPARE(p.RowCount(), 0); // link and node identifiers are digits only
    }

    // --- operator accounts --------------------------------------------------------------

    void accountEditorLoads()
    {
        // The editor loads every account in the same order as the picker.
        TfrmUSER_E e;
        e.show();
        QStringList ids;
        for (int r = 0; r < e.Model()->RecordCount(); ++r)
            ids << e.Model()->Text(r, TfrmUSER_E::colUSER_ID);
        QCOMPARE(ids, QStringList({"admin", "manager", "operator", "police"}));
        // The model holds the deciphered password both in USER_PW and in the TMP_USER_PW copy.
        // Decrypt takes the account id as its first argument.
        const QString stored = Scalar("SELECT USER_PW FROM SCS_M_USER WHERE USER_ID = 'operator'").toString();
        QCOMPARE(e.Model()->Text(2, TfrmUSER_E::colUSER_PW), Decrypt("operator", stored));
        QCOMPARE(e.Model()->Text(2, TfrmUSER_E::colTMP_USER_PW), Decrypt("operator", stored));
        // Shown as bullets, and the grade by its name.
        QVERIFY(!e.gtvUSER->DisplayText(2, TfrmUSER_E::colUSER_PW).contains(Decrypt("operator", stored)));
        QCOMPARE(e.gtvUSER->DisplayText(1, TfrmUSER_E::colAUT_GRADE), QString("관리자"));
        // The validity column is displayed with its unit text, not as the raw stored number.
        QCOMPARE(e.gtvUSER->DisplayText(0, TfrmUSER_E::colUSER_CHECK), QString("3 월"));
        // Save stays disabled until an edit is made; export is available at once.
        QVERIFY(!e.actSave->isEnabled());
        QVERIFY(e.actExport->isEnabled());
    }

    void accountEditorRefusals()
    {
        ScriptedMsgDlg boxes;
        TfrmUSER_E e;
        e.SetLoginGradeForTest(3); // a manager
        e.show();
        // The admin row's cells cannot be opened at all.
        const QModelIndex adminName = e.gtvUSER->model()->index(e.gtvUSER->DisplayOfRecord(0), TfrmUSER_E::colUSER_NAME);
        QVERIFY(!(e.gtvUSER->model()->flags(adminName) & Qt::ItemIsEditable));
        // Another operator's row may be edited, but not made an administrator.
        e.Model()->EditValue(2, TfrmUSER_E::colAUT_GRADE, 1);
        boxes.enqueue(mrYes);
        e.actSave->trigger();
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, QString("메인관리자 ID를 생성할 권한이 없습니다."));
        QCOMPARE(boxes.last().caption, QString("유효성 체크"));
        // The refused save leaves the stored grade at 2.
        QCOMPARE(Scalar("SELECT AUT_GRADE FROM SCS_M_USER WHERE USER_ID = 'operator'").toInt(), 2);

        // A duplicate identifier, in a new row.
        TfrmUSER_E d;
        // Logged in at grade 1, so only the duplicate check and the required-field check can
        // refuse these saves.
        d.SetLoginGradeForTest(1);
        d.show();
        // actAdd appends a record at the end, which is why the new row is RecordCount() - 1.
        d.actAdd->trigger();
        const int rec = d.Model()->RecordCount() - 1;
        d.Model()->EditValue(rec, TfrmUSER_E::colUSER_ID, "operator");
        d.Model()->EditValue(rec, TfrmUSER_E::colUSER_PW, "pw");
        d.Model()->EditValue(rec, TfrmUSER_E::colAUT_GRADE, 2);
        boxes.clear();
        boxes.enqueue(mrYes);
        d.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("운영자ID가 중복됐습니다."));
        // After the duplicate message, focus moves to the identifier cell.
        QCOMPARE(d.gtvUSER->FocusedColumn(), int(TfrmUSER_E::colUSER_ID));
        // An empty password in a changed row.
        d.Model()->EditValue(rec, TfrmUSER_E::colUSER_ID, "newbie");
        d.Model()->EditValue(rec, TfrmUSER_E::colUSER_PW, QVariant());
        boxes.clear();
        boxes.enqueue(mrYes);
        // A row with a new identifier but a null password is refused as a missing required field.
        d.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("필수 입력 항목을 확인바랍니다."));
        // The count is still 4, so none of the refused saves wrote a row.
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_USER").toInt(), 4);
    }

    void accountEditorSaves()
    {
        ScriptedMsgDlg boxes;
        // The account's date lies well in the past, so that a renewed date shows
        // however little time the saves below take.
        QSqlQuery q(DM->Con());
        // Sets the date through the data module's connection, then reads it back to confirm the
        // exact value.
        QVERIFY(q.exec("UPDATE SCS_M_USER SET USER_UPDATE = '2020-03-04 05:06:07' WHERE USER_ID = 'operator'"));
        const QDateTime before = Scalar("SELECT USER_UPDATE FROM SCS_M_USER WHERE USER_ID = 'operator'").toDateTime();
        QCOMPARE(before, QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7)));
        TfrmUSER_E e;
        e.SetLoginGradeForTest(1);
        e.show();
        // Only the name: the password date stays.
        e.Model()->EditValue(2, TfrmUSER_E::colUSER_NAME, "이서연2");
        boxes.enqueue(mrYes);
        e.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Scalar("SELECT USER_NAME FROM SCS_M_USER WHERE USER_ID = 'operator'").toString(), QString("이서연2"));
        QCOMPARE(Scalar("SELECT USER_UPDATE FROM SCS_M_USER WHERE USER_ID = 'operator'").toDateTime(), before);
        // After the save, the focused record is still the operator account.
        QCOMPARE(e.Model()->Text(e.gtvUSER->FocusedRecord(), TfrmUSER_E::colUSER_ID), QString("operator"));

        // The password: stored enciphered, deciphers to the typed text, date renewed.
        const int op = e.Model()->FindKeyValue(TRowKey{"operator"});
        e.Model()->EditValue(op, TfrmUSER_E::colUSER_PW, "새 암호!");
        boxes.enqueue(mrYes);
        e.actSave->trigger();
        const QString stored = Scalar("SELECT USER_PW FROM SCS_M_USER WHERE USER_ID = 'operator'").toString();
        // The stored value is neither the typed text nor contains it, yet it deciphers to that
        // text with the account id.
        QVERIFY(stored != "새 암호!");
        QVERIFY(!stored.contains("새 암호"));
        QCOMPARE(Decrypt("operator", stored), QString("새 암호!"));
        QVERIFY(Scalar("SELECT USER_UPDATE FROM SCS_M_USER WHERE USER_ID = 'operator'").toDateTime() > before);

        // A new account: empty grade 2, empty validity 1, date set; renaming goes through
        // the identifier as loaded; deleting removes the row.
        e.actAdd->trigger();
        int rec = e.Model()->RecordCount() - 1;
        e.Model()->EditValue(rec, TfrmUSER_E::colUSER_ID, "guest");
        e.Model()->EditValue(rec, TfrmUSER_E::colUSER_PW, "g1");
        e.Model()->EditValue(rec, TfrmUSER_E::colAUT_GRADE, 2);
        // The grade is set and then cleared, which leaves the new row without a grade and makes
        // the save refuse it.
        e.Model()->EditValue(rec, TfrmUSER_E::colAUT_GRADE, QVariant());
        boxes.enqueue(mrYes);
        e.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("필수 입력 항목을 확인바랍니다.")); // the grade is required
        e.Model()->EditValue(rec, TfrmUSER_E::colAUT_GRADE, 2);
        boxes.enqueue(mrYes);
        e.actSave->trigger();
        // With the grade given, the new row stores validity 1 and a password date.
        QCOMPARE(Scalar("SELECT CONCAT(AUT_GRADE, '/', USER_CHECK) FROM SCS_M_USER WHERE USER_ID = 'guest'").toString(),
                 QString("2/1"));
        QVERIFY(!Scalar("SELECT USER_UPDATE FROM SCS_M_USER WHERE USER_ID = 'guest'").isNull());
        QCOMPARE(Decrypt("guest", Scalar("SELECT USER_PW FROM SCS_M_USER WHERE USER_ID = 'guest'").toString()), QString("g1"));
        rec = e.Model()->FindKeyValue(TRowKey{"guest"});
        // Renaming goes through the identifier as loaded. The save updates the guest row instead
        // of inserting a second one, which the count of 1 confirms.
        e.Model()->EditValue(rec, TfrmUSER_E::colUSER_ID, "guest2");
        boxes.enqueue(mrYes);
        e.actSave->trigger();
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_USER WHERE USER_ID IN ('guest', 'guest2')").toInt(), 1);
        QCOMPARE(Scalar("SELECT USER_ID FROM SCS_M_USER WHERE USER_ID LIKE 'guest%'").toString(), QString("guest2"));
        e.gtvUSER->FocusRecord(e.Model()->FindKeyValue(TRowKey{"guest2"}));
        // actDel only marks the focused row; the following save removes it from the table.
        e.actDel->trigger();
        boxes.enqueue(mrYes);
        e.actSave->trigger();
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_USER WHERE USER_ID = 'guest2'").toInt(), 0);
    }

    void accountEditorFailureKeepsEdits()
    {
        ScriptedMsgDlg boxes;
        TfrmUSER_E e;
        e.SetLoginGradeForTest(1);
        e.show();
        // The name edit on police needs no cipher, while the password edit on operator does.
        // Saving both together shows whether a cipher failure undoes the whole save.
        e.Model()->EditValue(3, TfrmUSER_E::colUSER_NAME, "바뀐 이름");
        e.Model()->EditValue(2, TfrmUSER_E::colUSER_PW, "x");
        // Without the key file the cipher refuses: the whole save is rolled back.
        SetPasswordKeyFile("/nonexistent/signal-console.key");
        boxes.enqueue(mrYes);
        e.actSave->trigger();
        // The real key comes back right after the failed save, so a failing check below cannot
        // leave later slots without it.
        SetPasswordKeyFile(TestDb::sourceDir() + "/db/mariadb/demo.key");
        QCOMPARE(boxes.last().caption, QString("저장 실패"));
        // The police name was not written, and its row stays marked "M" with the edit kept in the
        // model.
        QVERIFY(Scalar("SELECT USER_NAME FROM SCS_M_USER WHERE USER_ID = 'police'").toString() != "바뀐 이름");
        QCOMPARE(e.Model()->State(3), QString("M"));
        QCOMPARE(e.Model()->Text(3, TfrmUSER_E::colUSER_NAME), QString("바뀐 이름"));
        // With the key back the same edits save.
        boxes.enqueue(mrYes);
        // The second save reuses the edits kept in the model, with no new typing.
        e.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Scalar("SELECT USER_NAME FROM SCS_M_USER WHERE USER_ID = 'police'").toString(), QString("바뀐 이름"));
    }

    void accountExportHasNoPasswords()
    {
        QTemporaryDir dir;
        ScriptedMsgDlg boxes;
        // The scripted file dialog answers the export's save prompt with the temporary path.
        ScriptedFileDialog files;
        files.enqueue(dir.filePath("users.xlsx"));
        TfrmUSER_E e;
        e.setWindowTitle("운영자 관리");
        e.show();
        e.actExport->trigger();
        const QList<QStringList> rows = CoreKit::ReadXlsx(dir.filePath("users.xlsx"));
        QVERIFY(!rows.isEmpty());
        // The header row has the identifier heading but no password heading.
        QVERIFY(!rows.at(0).contains("비밀번호"));
        QVERIFY(rows.at(0).contains("운영자ID"));
        // One header row plus one row per account.
        QCOMPARE(rows.size(), e.Model()->RecordCount() + 1);
        // The password column is still visible in the grid, so the export drops it on its own and
        // not because the column is hidden.
        QVERIFY(!e.gtvUSER->isColumnHidden(TfrmUSER_E::colUSER_PW));
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCoreKitPickers)
#include "tst_corekit_pickers.moc"
