// Values past their bounds set straight into an editor's model (as an import, a
// paste or code could leave them) are refused where the data is saved: the save
// shows the bound's message and writes nothing. One table over the start-up
// variables, the flash map, the spill-back phases and rings, the ring signal
// map's MIN and MAX, the output map's cells and lamp types, the reservation
// plan's EMAP number and the registers of prohibited hours and priority agencies.
// Typed values past their range get the same message, on leaving the cell and on
// Enter, and the cell keeps its value (no editor cuts a number to its range). Also
// the output map's lamp-pair labels, one cell over the pair's two rows in three
// parts, in the label style.
#include <algorithm>
#include <QCheckBox>
#include <QColor>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "EditorFixture.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/grid/GridView.h"
#include "core/frames/untBaseGrid.h"
#include "intersection/untSpillbackParameter.h"
#include "intersection/untTCDV_E_FlashMap.h"
#include "intersection/untTCDV_E_SignalManagerVariable.h"
#include "network/AppEmergencyProhibitionUnit.h"
#include "network/untPPCBoard.h"
#include "plans/TodCellEditors.h"
#include "plans/TodMapPages.h"
#include "plans/untTcdvReservePlan.h"
#include "plans/untTcdvTod.h"

using EditorFixture::Column;

namespace {

// Name of the test database that initTestCase opens through FDb.
const char *const kDb = "tst_save_bounds";

// One row of refusedAtTheSave. SetUp is run as SQL, then Open builds the window, Set puts the
// past-bound value into its model and Save starts the save. Stored is a query whose rows must
// equal Before both before and after the save. Message is the text the refused save must show.
struct TCase
{
    // An empty string runs nothing. Otherwise the statements are run together in one FDb.Run call,
    // separated by semicolons.
    const char *SetUp;                                // rows before the window opens
    std::function<QWidget *()> Open;                  // makes and loads the window
    std::function<void(QWidget *)> Set;               // the value past its bound
    std::function<void(QWidget *)> Save;
    const char *Stored;                               // the rows as stored
    // When empty, the rows that Stored returns at the start of the test become the expected rows.
    // The ring cases rely on this and keep the fixture's data as it stands.
    QStringList Before;                               // ... before and after the refused save
    QString Message;                                  // the refusal
};

// Casts without checking the type, so each case must cast to the window class its own Open made.
template <typename W>
W *As(QWidget *w)
{
    return static_cast<W *>(w);
}

// Scans the records in order and returns the first whose column, read as an int, equals value, or
// -1 if none does. A non-numeric value reads as 0, so a search for 0 would also match such
// records.
int RecordOf(TGridModel *m, const char *column, int value)
{
    for (int r = 0; r < m->RecordCount(); ++r)
        if (m->Value(r, QString::fromLatin1(column)).toInt() == value)
            return r;
    return -1;
}

// Stores a value as code does, bypassing the cell editor, and marks the row changed.
void SetStraight(TGridModel *m, int rec, const char *column, const QVariant &value)
{
    // Writes through the model's plain setter, so no cell editor or range check sees the value.
    m->SetValue(rec, m->ColumnIndex(QString::fromLatin1(column)), value);
    // Only an unchanged row ("N") is marked modified ("M"), so the save picks it up. A row in any
    // other state keeps that state.
    if (m->State(rec) == QLatin1String("N"))
        m->SetState(rec, QStringLiteral("M"));
}

// The windows of the cases, opened and loaded as their openers leave them.
QWidget *OpenSpillBack()
{
    // Loads intersection 5, the one whose spill-back rows both spill-back cases reset in SetUp.
    auto *w = new TFormSpillbackParameter;
    w->SetTcdvID(5);
    return w;
}
// Loads intersection 1. With outputPage set, the output map page (tshInOutPed) is made current
// before the window is shown.
QWidget *OpenTod(bool outputPage = false)
{
    auto *w = new TFormTcdvTod;
    w->SetTCDV_ID(1);
    if (outputPage)
        w->pclTCDVTOD->setCurrentWidget(w->tshInOutPed);
    w->show();
    return w;
}
// A parameterless wrapper, because TCase::Open takes a std::function with no arguments and
// OpenTod's default argument does not carry through a function pointer. The ring cases wrap
// OpenTod in a lambda for the same reason.
QWidget *OpenTodOutputs() { return OpenTod(true); }
// The spill-back window saves through its save action, as the operator would.
void SaveSpillBack(QWidget *p) { As<TFormSpillbackParameter>(p)->actSave->trigger(); }
// Calls the map pages' signal-map save directly, bypassing any action.
void SaveSignalMaps(QWidget *p) { As<TFormTcdvTod>(p)->MapPagesForTest()->SaveSignalMaps(); }
// The output map saves through its own action on the map pages, not through the window's save.
void SaveOutputMap(QWidget *p) { As<TFormTcdvTod>(p)->MapPagesForTest()->actInOutPedSave->trigger(); }

// Built once on first call as a function-local static, then shared by refusedAtTheSave_data and
// refusedAtTheSave. QMap keeps its keys sorted, so the data rows run in alphabetical order of
// name.
const QMap<QString, TCase> &Cases()
{
    static const QMap<QString, TCase> cases{
        {"start-up EMAP main phase 9",
         {"DELETE FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 16;"
          "UPDATE SCS_M_INTLC SET INT_LCTYPE = 2 WHERE INT_LCNO = 16;"
          "INSERT INTO SCS_M_INTSTARTUP (INT_LCNO, INT_SPCMAIN, INT_GAPTIME) VALUES (16, 2, 30);",
          [] {
              auto *w = new TfrmTCDV_E_SignalManagerVariable;
              w->SetTCDV_ID(16);
              return w;
          },
          [](QWidget *p) {
              auto *w = As<TfrmTCDV_E_SignalManagerVariable>(p);
              // The start-up window holds one record per variable, with every value in colValue.
              // RowOf finds the INT_SPCMAIN record, and 9 is one past the 1 ~ 8 bound.
              w->GridModel()->EditValue(w->RowOf("INT_SPCMAIN"), w->colValue, 9);
          },
          [](QWidget *p) { As<TfrmBaseGrid>(p)->actSaveExecute(); },
          "SELECT CONCAT(INT_SPCMAIN, ',', INT_GAPTIME) FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 16",
          {"2,30"},
          "입력값의 범위를 확인바랍니다. (1 ~ 8)"}},
        {"flash time 256",
         {"DELETE FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 6;"
          "INSERT INTO SCS_M_INTFLSMAP (INT_LCNO, INT_VEH1, INT_FLASHTIME) VALUES (6, 0, 10);",
          [] {
              auto *w = new TfrmTCDV_E_FlashMap;
              // Ticking cbxAllTCDV loads every intersection's flash rows. RecordOf then picks
              // intersection 6 among them.
              w->cbxAllTCDV->setChecked(true);
              return w;
          },
          [](QWidget *p) {
              auto *w = As<TfrmTCDV_E_FlashMap>(p);
              TGridModel *m = w->GridModel();
              // 256 is one past the 0 ~ 255 bound of FLASH time.
              m->EditValue(RecordOf(m, "INT_LCNO", 6), w->ColFlashTime(), 256);
          },
          [](QWidget *p) { As<TfrmBaseGrid>(p)->actSaveExecute(); },
          "SELECT CONCAT(INT_LCNO, ':', INT_FLASHTIME) FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 6",
          {"6:10"},
          "FLASH Time(초): 0부터 255까지 입력할 수 있습니다."}},
        {"spill-back main phase 9",
         {"DELETE FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 5;"
          "INSERT INTO SCS_M_INTSPILLBACK2 VALUES (5, 1, 1, 2, 2, 6);",
          OpenSpillBack,
          [](QWidget *p) { SetStraight(As<TFormSpillbackParameter>(p)->GridModel(), 0, "MAIN_PHASE", 9); },
          SaveSpillBack,
          "SELECT CONCAT_WS(' ', INT_SPILLBACKINDEX, MAIN_RING, MAIN_PHASE) FROM SCS_M_INTSPILLBACK2 "
          "WHERE INT_LCNO = 5",
          {"1 1 2"},
          "주현시: 0부터 7까지 입력할 수 있습니다."}},
        {"spill-back sub ring 3",
         {"DELETE FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 5;"
          "INSERT INTO SCS_M_INTSPILLBACK2 VALUES (5, 1, 1, 2, 2, 6);",
          OpenSpillBack,
          [](QWidget *p) { SetStraight(As<TFormSpillbackParameter>(p)->GridModel(), 0, "SUB_RING", 3); },
          SaveSpillBack,
          "SELECT CONCAT_WS(' ', INT_SPILLBACKINDEX, SUB_RING, SUB_PHASE) FROM SCS_M_INTSPILLBACK2 "
          "WHERE INT_LCNO = 5",
          {"1 2 6"},
          "부링: 1부터 2까지 입력할 수 있습니다."}},
        {"reservation EMAP 99",
         {"DELETE FROM SCS_M_INTFPLAN WHERE INT_LCNO = 1;"
          "UPDATE SCS_M_INTLC SET INT_LCTYPE = 2 WHERE INT_LCNO = 1;"
          "INSERT INTO SCS_M_INTFPLAN VALUES (1, 1, 0, 0, 0, 8, 0, 9, 0, 4, 6);",
          [] {
              // Intersection 1 was set to controller type 2 by this case's SetUp. The EMAP number
              // 99 lies outside the 6 ~ 10 bound.
              auto *w = new TFormTcdvReservePlan;
              w->SetTcdvID(1);
              return w;
          },
          [](QWidget *p) { SetStraight(As<TFormTcdvReservePlan>(p)->GridModel(), 0, "INT_CNTLSPCNO", 99); },
          [](QWidget *p) { As<TFormTcdvReservePlan>(p)->actSave->trigger(); },
          "SELECT CONCAT_WS(' ', INT_FPLANINDEX, INT_CNTLTYPE, INT_CNTLSPCNO) FROM SCS_M_INTFPLAN WHERE INT_LCNO = 1",
          {"1 4 6"},
          "시차제번호: 6부터 10까지 입력할 수 있습니다."}},
        {"reservation start minute 60",
         {"DELETE FROM SCS_M_INTFPLAN WHERE INT_LCNO = 1;"
          "INSERT INTO SCS_M_INTFPLAN VALUES (1, 1, 0, 0, 0, 8, 0, 9, 0, 1, 0);",
          [] {
              // This case does not change INT_LCTYPE, so it sees whatever type the earlier rows
              // left for intersection 1. Minute 60 is one past 59.
              auto *w = new TFormTcdvReservePlan;
              w->SetTcdvID(1);
              return w;
          },
          [](QWidget *p) { SetStraight(As<TFormTcdvReservePlan>(p)->GridModel(), 0, "INT_CNTLSTARTMIN", 60); },
          [](QWidget *p) { As<TFormTcdvReservePlan>(p)->actSave->trigger(); },
          "SELECT CONCAT_WS(' ', INT_FPLANINDEX, INT_CNTLSTARTHOUR, INT_CNTLSTARTMIN) FROM SCS_M_INTFPLAN "
          "WHERE INT_LCNO = 1",
          {"1 8 0"},
          "시작 분: 0부터 59까지 입력할 수 있습니다."}},
        {"ring MIN 100",
         {"",
          [] { return OpenTod(); },
          [](QWidget *p) { SetStraight(As<TFormTcdvTod>(p)->MapPagesForTest()->RingModel(1), 0, "INT_MINSPLIT", 100); },
          SaveSignalMaps,
          "SELECT CONCAT_WS(' ', INT_STEPNO, IFNULL(INT_MINSPLIT, '-'), IFNULL(INT_MAXSPLIT, '-')) "
          "FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1 AND INT_RING = 1 AND INT_STEPNO = 1",
          {},
          "입력값이 범위를 벗어났습니다: MIN (0 ~ 99)"}},
        {"ring MAX 241",
         {"",
          [] { return OpenTod(); },
          [](QWidget *p) {
              // Ring 2's first record, step 1 as the Stored query selects it.
              TGridModel *m = As<TFormTcdvTod>(p)->MapPagesForTest()->RingModel(2);
              // MIN is emptied first, since a ring step takes MAX only while its MIN is empty. The
              // refusal is then about MAX 241, one past 240.
              SetStraight(m, 0, "INT_MINSPLIT", QVariant());
              SetStraight(m, 0, "INT_MAXSPLIT", 241);
          },
          SaveSignalMaps,
          "SELECT CONCAT_WS(' ', INT_STEPNO, IFNULL(INT_MINSPLIT, '-'), IFNULL(INT_MAXSPLIT, '-')) "
          "FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1 AND INT_RING = 2 AND INT_STEPNO = 1",
          {},
          "입력값이 범위를 벗어났습니다: MAX (0 ~ 240)"}},
        {"output map straight LSU 17",
         {"UPDATE SCS_M_INTLC SET INT_LCTYPE = 2 WHERE INT_LCNO = 1; DELETE FROM SCS_M_INTOUTPED WHERE INT_LCNO = 1;"
          "INSERT INTO SCS_M_INTOUTPED (INT_LCNO, INT_OUTDIR, INT_GOLSU, INT_GOSORT) VALUES (1, 1, 3, 1);",
          OpenTodOutputs,
          [](QWidget *p) {
              // the LSU number of the north straight-ahead lamp (row 4, direction 1), as code sets it
              TTodMapPages *pages = As<TFormTcdvTod>(p)->MapPagesForTest();
              // Row 4, column 2 of the output grid.
              pages->gtvInOutPed->GridModel()->EditValue(4, 2, 17);
          },
          SaveOutputMap,
          "SELECT CONCAT_WS(' ', INT_OUTDIR, INT_GOLSU, INT_GOSORT) FROM SCS_M_INTOUTPED WHERE INT_LCNO = 1",
          {"1 3 1"},
          "출력회로 직진: 1부터 16까지 입력할 수 있습니다."}},
        {"output map lamp type 2",
         {"UPDATE SCS_M_INTLC SET INT_LCTYPE = 2 WHERE INT_LCNO = 1; DELETE FROM SCS_M_INTLSU WHERE INT_LCNO = 1;"
          "INSERT INTO SCS_M_INTLSU (INT_LCNO, INT_LSU03LAMP) VALUES (1, 1);",
          OpenTodOutputs,
          [](QWidget *p) {
              // the lamp type of LSU 3 (row 1), as code sets it
              As<TFormTcdvTod>(p)->MapPagesForTest()->gtvLSUType->GridModel()->EditValue(1, 1 + 3, 2);
          },
          SaveOutputMap,
          "SELECT CONCAT_WS(' ', INT_LSU03LAMP, IFNULL(INT_LSU04LAMP, '-')) FROM SCS_M_INTLSU WHERE INT_LCNO = 1",
          {"1 -"},
          "신호등형태 3: 0부터 1까지 입력할 수 있습니다."}},
        {"prohibited band end minute 75",
         {"DELETE FROM SCS_M_APP_PROHIBITION; INSERT INTO SCS_M_APP_PROHIBITION VALUES ('07:30:00', '09:00:00');",
          [] {
              // Searched before the window is returned, so the grid holds the stored band when Set
              // edits record 0.
              auto *w = new TAppEmergencyProhibitionForm;
              // Record 0's end minute goes to 75 while the stored band still ends at 09:00:00.
              w->actSearch->trigger();
              return w;
          },
          [](QWidget *p) { SetStraight(As<TfrmBaseGrid>(p)->GridModel(), 0, "TO_TIME_MM", 75); },
          [](QWidget *p) { As<TfrmBaseGrid>(p)->actSave->trigger(); },
          "SELECT CONCAT(FROM_TIME, '-', TO_TIME) FROM SCS_M_APP_PROHIBITION",
          {"07:30:00-09:00:00"},
          "분: 0부터 59까지 입력할 수 있습니다."}},
        {"priority agency code 256",
         {"DELETE FROM SCS_M_INTPPCMANAGER; INSERT INTO SCS_M_INTPPCMANAGER VALUES (7, 1, 'fire');",
          [] {
              // SearchManagers loads the agency register, whose only row is agency 7.
              auto *w = new TfrmPPCBoard;
              // Agency code 256 is one past the 0 ~ 255 bound.
              w->SearchManagers();
              return w;
          },
          [](QWidget *p) { SetStraight(As<TfrmPPCBoard>(p)->ManagerModel(), 0, "PPC_MANAGER", 256); },
          [](QWidget *p) { As<TfrmPPCBoard>(p)->actSaveManager->trigger(); },
          "SELECT CONCAT_WS(' ', PPC_MANAGER, PPC_TYPE) FROM SCS_M_INTPPCMANAGER",
          {"7 1"},
          "관리기관코드: 0부터 255까지 입력할 수 있습니다."}},
        {"priority number 4294967296",
         {"DELETE FROM SCS_M_INTPPC; INSERT INTO SCS_M_INTPPC VALUES (1, 7, 4294967295, 'bus');",
          [] {
              // Loads intersection 1's priority entries, the single row inserted by SetUp.
              auto *w = new TfrmPPCBoard;
              // 4294967296 is 2^32, one more than the stored 4294967295. Q_INT64_C keeps it a
              // 64-bit value in the QVariant.
              w->SetTCDV_ID(1);
              return w;
          },
          [](QWidget *p) { SetStraight(As<TfrmPPCBoard>(p)->GridModel(), 0, "PPC_NUMBER", Q_INT64_C(4294967296)); },
          [](QWidget *p) { As<TfrmBaseGrid>(p)->actSave->trigger(); },
          "SELECT CONCAT_WS(' ', INT_LCNO, PPC_MANAGER, PPC_NUMBER) FROM SCS_M_INTPPC",
          {"1 7 4294967295"},
          "노선번호/차량번호: 0부터 4294967295까지 입력할 수 있습니다."}},
    };
    // Returns the same static map on every call.
    return cases;
}

} // namespace

// Each test slot opens its own windows over the one database that FDb keeps open for the whole
// run.
class TestSaveBounds : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    // Opening the database failing stops every test at once.
    void initTestCase() { QVERIFY(FDb.Open(kDb)); }
    void cleanupTestCase() { FDb.Close(); }

    // One data row per case, named and keyed by the case's map key.
    void refusedAtTheSave_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : Cases().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void refusedAtTheSave()
    {
        QFETCH(QString, name);
        // The messages compared are the Korean texts, so Korean is made active before each row.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        const TCase &c = Cases()[name];
        QString err;
        // A failing SetUp fails the row with the database error text.
        QVERIFY2(QString::fromLatin1(c.SetUp).isEmpty() || FDb.Run(QString::fromUtf8(c.SetUp), &err), qPrintable(err));
        // Reading Stored before the window opens gives the reference for cases without Before.
        const QStringList before = c.Before.isEmpty() ? Column(QString::fromLatin1(c.Stored)) : c.Before;
        // Checks SetUp left the expected rows, so a wrong setup fails here rather than looking
        // like a refused save.
        QCOMPARE(Column(QString::fromLatin1(c.Stored)), before);

        ScriptedMsgDlg boxes;
        // Any confirmation question the save asks is answered yes, so the save goes as far as its
        // bound check.
        boxes.setDefaultAnswerForTest(mrYes); // a save's question, where it asks one
        // The window is owned here and destroyed when the row ends.
        std::unique_ptr<QWidget> w(c.Open());
        c.Set(w.get());
        // Boxes raised while opening or setting are dropped. Only those of the save are examined.
        boxes.clear();
        c.Save(w.get());
        QStringList texts;
        for (const TMsgDlgRequest &r : boxes.requests())
            texts << r.text;
        // The refusal is the bound's text, or that text after the row it names
        // ("교차로번호 1, 순번 1 - ...").
        const bool refused = std::any_of(texts.cbegin(), texts.cend(), [&c](const QString &t) {
            // Saves that check row by row prefix the message with the row they name and " - ".
            return t == c.Message || t.endsWith(QStringLiteral(" - ") + c.Message);
        });
        // On failure, every box text shown is listed, joined by " | ".
        QVERIFY2(refused, qPrintable(texts.join(QStringLiteral(" | "))));
        // The success text must not appear even alongside the refusal.
        QVERIFY(!texts.contains(QStringLiteral("저장되었습니다.")));
        // Nothing was written: the stored rows match the reference taken before the save.
        QCOMPARE(Column(QString::fromLatin1(c.Stored)), before);
    }

    // Typed past the range: the cell editor refuses the value with the bound's
    // message and the cell keeps what it held (no number editor cuts it).
    void typedPastRange_data()
    {
        // Picks the window and its grid in typedPastRange.
        QTest::addColumn<QString>("window");
        // A model column name. The startup and flash windows replace its index with their own
        // value column.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("ring MIN 150") << "ring" << "INT_MINSPLIT" << "150" << "입력값이 범위를 벗어났습니다: MIN (0 ~ 99)";
        QTest::newRow("ring MAX 300") << "ring" << "INT_MAXSPLIT" << "300" << "입력값이 범위를 벗어났습니다: MAX (0 ~ 240)";
        QTest::newRow("band minute 75") << "bands" << "TO_TIME_MM" << "75" << "분: 0부터 59까지 입력할 수 있습니다.";
        // "\r": committed with Enter, as the operator mostly does
        QTest::newRow("band minute 75, Enter") << "bands" << "TO_TIME_MM" << "75\r" << "분: 0부터 59까지 입력할 수 있습니다.";
        QTest::newRow("spill-back main phase 9, Enter") << "spillback" << "MAIN_PHASE" << "9\r"
                                                        << "주현시: 0부터 7까지 입력할 수 있습니다.";
        QTest::newRow("output map straight LSU 17, Enter") << "output" << "Column1" << "17\r"
                                                           << "출력회로 직진: 0부터 16까지 입력할 수 있습니다.";
        QTest::newRow("agency code 256") << "agencies" << "PPC_MANAGER" << "256"
                                         << "관리기관코드: 0부터 255까지 입력할 수 있습니다.";
        QTest::newRow("spill-back main phase 9") << "spillback" << "MAIN_PHASE" << "9"
                                                 << "주현시: 0부터 7까지 입력할 수 있습니다.";
        QTest::newRow("flash time 256") << "flash" << "INT_FLASHTIME" << "256"
                                        << "FLASH Time(초): 0부터 255까지 입력할 수 있습니다.";
        QTest::newRow("start-up EMAP main phase 9") << "startup" << "INT_SPCMAIN" << "9"
                                                    << "입력값의 범위를 확인바랍니다. (1 ~ 8)";
        QTest::newRow("output map straight LSU 17") << "output" << "Column1" << "17"
                                                    << "출력회로 직진: 0부터 16까지 입력할 수 있습니다.";
        QTest::newRow("priority number 4294967296") << "entries" << "PPC_NUMBER" << "4294967296"
                                                    << "노선번호/차량번호: 0부터 4294967295까지 입력할 수 있습니다.";
        QTest::newRow("band start hour 24") << "bands" << "FROM_TIME_HH" << "24" << "시간: 0부터 23까지 입력할 수 있습니다.";
        QTest::newRow("start-up gap time 256") << "startup" << "INT_GAPTIME" << "256"
                                               << "입력값의 범위를 확인바랍니다. (0 ~ 255)";
    }
    void typedPastRange()
    {
        QFETCH(QString, window);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        // Every row resets all the tables it touches, so each starts from the same data whatever
        // earlier rows or cases left.
        QVERIFY(FDb.Run(QStringLiteral(
            "DELETE FROM SCS_M_APP_PROHIBITION; INSERT INTO SCS_M_APP_PROHIBITION VALUES ('07:30:00', '09:00:00');"
            "DELETE FROM SCS_M_INTPPCMANAGER; INSERT INTO SCS_M_INTPPCMANAGER VALUES (7, 1, 'fire');"
            "DELETE FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 5; INSERT INTO SCS_M_INTSPILLBACK2 VALUES (5, 1, 1, 2, 2, 6);"
            "DELETE FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 6;"
            "INSERT INTO SCS_M_INTFLSMAP (INT_LCNO, INT_VEH1, INT_FLASHTIME) VALUES (6, 0, 10);"
            "DELETE FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 16; UPDATE SCS_M_INTLC SET INT_LCTYPE = 2 WHERE INT_LCNO = 16;"
            "INSERT INTO SCS_M_INTSTARTUP (INT_LCNO, INT_SPCMAIN, INT_GAPTIME) VALUES (16, 2, 30);"
            "DELETE FROM SCS_M_INTPPC; INSERT INTO SCS_M_INTPPC VALUES (1, 7, 4294967295, 'bus');"
            "UPDATE SCS_M_INTLC SET INT_LCTYPE = 2 WHERE INT_LCNO = 1; DELETE FROM SCS_M_INTOUTPED WHERE INT_LCNO = 1;")));
        // Each window is opened and loaded as refusedAtTheSave's openers do. The final branch
        // handles "agencies".
        std::unique_ptr<QWidget> w;
        TGridView *view = nullptr;
        if (window == QLatin1String("ring")) {
            w.reset(OpenTod());
            view = As<TFormTcdvTod>(w.get())->MapPagesForTest()->RingView(1);
        } else if (window == QLatin1String("bands")) {
            auto *bands = new TAppEmergencyProhibitionForm;
            bands->actSearch->trigger();
            w.reset(bands);
            view = bands->cxGrid;
        } else if (window == QLatin1String("output")) {
            w.reset(OpenTodOutputs());
            view = As<TFormTcdvTod>(w.get())->MapPagesForTest()->gtvInOutPed;
        } else if (window == QLatin1String("entries")) {
            auto *board = new TfrmPPCBoard;
            board->SetTCDV_ID(1);
            w.reset(board);
            view = board->gtvPPC;
        } else if (window == QLatin1String("spillback")) {
            w.reset(OpenSpillBack());
            view = As<TFormSpillbackParameter>(w.get())->cxGrid;
        } else if (window == QLatin1String("flash")) {
            auto *flash = new TfrmTCDV_E_FlashMap;
            flash->cbxAllTCDV->setChecked(true);
            w.reset(flash);
            view = flash->cxGrid;
        } else if (window == QLatin1String("startup")) {
            auto *startup = new TfrmTCDV_E_SignalManagerVariable;
            startup->SetTCDV_ID(16);
            w.reset(startup);
            view = startup->cxGrid;
        } else {
            auto *board = new TfrmPPCBoard;
            board->SearchManagers();
            w.reset(board);
            view = board->gtvPPCManager;
        }
        // Shown and exposed before any focus moves, since the editor must receive focus and keys.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        TGridModel *m = view->GridModel();
        // The default cell is record 0 in the named column.
        int col = m->ColumnIndex(column);
        int rec = 0;
        // RowOf maps the variable name to its record, as in the start-up save case.
        if (window == QLatin1String("startup")) { // a record per variable, its value in one column
            rec = static_cast<TfrmTCDV_E_SignalManagerVariable *>(w.get())->RowOf(column);
            col = TfrmTCDV_E_SignalManagerVariable::colValue;
        } else if (window == QLatin1String("output")) {
            // Record 4, matching the output map save case.
            rec = 4; // the straight-ahead lamp's LSU number, north
        } else if (window == QLatin1String("flash")) {
            // If intersection 6 did not load, rec stays -1.
            rec = RecordOf(m, "INT_LCNO", 6);
            col = static_cast<TfrmTCDV_E_FlashMap *>(w.get())->ColFlashTime();
        }
        // a ring step takes MAX only while its MIN is empty: the first such step
        if (column == QLatin1String("INT_MAXSPLIT"))
            while (rec < m->RecordCount() && m->Value(rec, QStringLiteral("INT_MINSPLIT")).toInt() > 0)
                ++rec;
        // Fails when no suitable record exists, for example when every ring step has a MIN above
        // 0.
        QVERIFY(rec < m->RecordCount());
        // The value and row state are kept to prove the refusal leaves the cell unedited and the
        // row unmarked.
        const QVariant before = m->Value(rec, col);
        const QString state = m->State(rec);
        // Created after loading, so only boxes raised by the edit are counted.
        ScriptedMsgDlg boxes;
        view->setFocus();
        view->FocusRecord(rec, col);
        // The editor with focus may be the line edit itself or a widget containing one. Both cases
        // are searched.
        view->OpenFocusedEditor();
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!edit && QApplication::focusWidget())
            edit = QApplication::focusWidget()->findChild<QLineEdit *>();
        QVERIFY(edit);
        // Selecting all makes the typed text replace the held value instead of being appended.
        edit->selectAll();
        const bool enter = typed.endsWith(QLatin1Char('\r'));
        QTest::keyClicks(edit, enter ? typed.chopped(1) : typed);
        if (enter) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The commit happens after the key is processed, so the check polls for the box for up
            // to 30000 ms.
            QTRY_VERIFY_WITH_TIMEOUT(boxes.count() > 0, 30000); // the grid commits after the key
        } else {
            // Leaving the cell is simulated by PostEdit, which commits the editor's text.
            view->PostEdit();
        }
        // Exactly one box: the refusal, with no second message after it.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(m->Value(rec, col), before);
        QCOMPARE(m->State(rec), state);
    }

    // Rows 4 and 5, ..., 14 and 15: the item label is one cell over both rows
    // holding the lamp name, "LSU번호" and "종류".
    void lampPairLabelInThreeParts()
    {
        TFormTcdvTod w;
        w.SetTCDV_ID(1);
        w.show();
        TGridView *view = w.MapPagesForTest()->gtvInOutPed;
        QCOMPARE(view->GridModel()->RecordCount(), 23);
        const QStringList lamps{"직진", "좌회전", "보행자", "자전거", "우회전", "버스"};
        for (int pair = 0; pair < 6; ++pair) {
            // The pairs start at rows 4, 6, ..., 14, so pair 5 covers rows 14 and 15.
            const int row = 4 + 2 * pair;
            // The label cell in column 1 spans both rows of its pair.
            QCOMPARE(view->rowSpan(row, 1), 2);
            // The delegate splits the label into the lamp name and the two row captions.
            const QStringList parts = TLampPairLabelDelegate::Parts(view->model()->index(row, 1));
            QCOMPARE(parts, (QStringList{lamps[pair], "LSU번호", "종류"}));
        }
        // the item labels in the label style, the group labels in the selection style
        for (int row : {0, 4, 16, 22}) {
            // Column 1 at rows 0, 4, 16 and 22 uses the label colour. Column 0 at the same rows
            // uses the selection colour.
            QCOMPARE(view->model()->index(row, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(215, 234, 218));
            QCOMPARE(view->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(220, 230, 245));
        }
        // Row 16 follows the last pair, so its label neither spans nor splits.
        QCOMPARE(view->rowSpan(16, 1), 1);
        QVERIFY(TLampPairLabelDelegate::Parts(view->model()->index(16, 1)).isEmpty());
        // The three-part drawing comes from the delegate installed on column 1.
        QVERIFY(qobject_cast<TLampPairLabelDelegate *>(view->itemDelegateForColumn(1)));
    }
};

// Creates the application and runs each private slot in order. The .moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSaveBounds)
#include "tst_save_bounds.moc"
