// Equal data verifies equal everywhere in the controller database window, and a
// real byte difference fails its row in the all-verify and the single verify
// alike, marked on both sides, also where no cell shows the byte. Against the
// simulated centre server, whose controller store gets the centre's data through
// the window's own all-download: the 2004, three-lamp and four-lamp controllers
// (the three-lamp one has an output of LSU 1 with sort 0, whose packed byte is 0)
// with fields at their largest values. The option-board uploads compare when
// they end, failed or not. Also the extended-command block: bits no control
// edits, or whose value its control cannot show, go back to the controller as
// they were read.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

#include "GridCellText.h"
#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "VerifyMarks.h"
#include "core/progress/AllExecutorPanelUnit.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "transfer/ExtCmdHistory.h"
#include "transfer/ExtCmdPage.h"
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "transfer/TransferVerify.h"
#include "transfer/UPDNUnit.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

Q_DECLARE_METATYPE(TVerifyKind)

namespace {

const QString kDb = QStringLiteral("transfer_verify_all");

// Fields of the centre tables at their largest values: every start-up field at
// the top of its range (dual time 7, main phases 8, whole-byte fields 255),
// signal-map lamp codes and splits 255, flash outputs at their last named codes
// and a flash time of 255, the last detector channel of each type, a day plan of
// sixteen entries ending at 23:59 with cycle, offset and splits of 255, the last
// weekly, holiday and reservation values of the calendar, LSU 16 with output P2,
// phases 8, rings B, every lamp unit four-lamp, the pedestrian times as large as
// their columns hold and the pedestrian extension a full nibble.
const char *const kLargest =
    "UPDATE SCS_M_INTSTARTUP SET INT_DUALTIME = 7, INT_SPILLCONT = 2, INT_RING = 1, INT_ACTYN = 4, "
    "INT_GAPTIME = 255, INT_LMTLOS = 255, INT_MANUALOPT = 1, INT_GENMAIN = 8, INT_GENDUAL = 255, INT_SPCMAIN = 8, "
    "INT_SPCDUAL = 255 WHERE INT_LCNO = 901;"
    "INSERT INTO SCS_M_INTSTARTUP (INT_LCNO) VALUES (903);"
    "UPDATE SCS_M_INTSTARTUP SET INT_FULLACT = 1, INT_DUALTIME = 7, INT_SPILLPROC = 1, INT_SPILLCONT = 2, INT_RING = 1, "
    "INT_ACTYN = 4, INT_GAPTIME = 255, INT_LMTLOS = 255, INT_GENMAIN = 8, INT_GENDUAL = 255, INT_MANUALOPT = 1, "
    "INT_NORMALPUSH = 1, INT_FLASHPUSH = 1, INT_FLASHPUSHOP = 1, INT_PUSHCYCLE = 1, INT_SIGMAPMTD = 1, "
    "INT_ACTPHASE1 = 1, INT_ACTPHASE2 = 1, INT_SPCMAIN = 8, INT_SPCDUAL = 255, INT_SPC1DUAL = 255, "
    "INT_SPC2DUAL = 255, INT_SPC3DUAL = 255, INT_SPC4DUAL = 255, INT_SPC5DUAL = 255, INT_PREBUS = 1, "
    "INT_JUMPPHASE = 1, INT_PREEMERGENCY = 1, INT_CHECKMONTH = 1, INT_POWERDIM = 1, INT_POWERFLASH = 1, "
    "INT_ARINGACT = 255, INT_BRINGACT = 255, INT_VOICEYN = 1, INT_DAYVOL = 3, INT_NIGHTVOL = 3, "
    "INT_VOICECYCLE = 3, INT_NIGHTSTART = 7, INT_NIGHTEND = 4 WHERE INT_LCNO IN (902, 903);"
    "UPDATE SCS_M_INTSIGMAP SET INT_VEH1 = 255, INT_PED1 = 255, INT_VEH2 = 255, INT_PED2 = 255, INT_VEH3 = 255, "
    "INT_PED3 = 255, INT_VEH4 = 255, INT_PED4 = 255, INT_VEH5 = 255, INT_PED5 = 255, INT_VEH6 = 255, "
    "INT_PED6 = 255, INT_VEH7 = 255, INT_PED7 = 255, INT_VEH8 = 255, INT_PED8 = 255, INT_MINSPLIT = 255, "
    "INT_MAXSPLIT = 255 WHERE INT_STEPNO BETWEEN 1 AND 32 AND (INT_LCNO <> 901 OR INT_PLANCLSS <= 2);"
    "UPDATE SCS_M_INTFLSMAP SET INT_VEH1 = 48, INT_PED1 = 32, INT_VEH2 = 48, INT_PED2 = 32, INT_VEH3 = 48, "
    "INT_PED3 = 32, INT_VEH4 = 48, INT_PED4 = 32, INT_VEH5 = 48, INT_PED5 = 32, INT_VEH6 = 48, INT_PED6 = 32, "
    "INT_VARIABCNTL = 1 WHERE INT_LCNO = 901;"
    "UPDATE SCS_M_INTFLSMAP SET INT_VEH1 = 136, INT_PED1 = 136, INT_VEH2 = 136, INT_PED2 = 136, INT_VEH3 = 136, "
    "INT_PED3 = 136, INT_VEH4 = 136, INT_PED4 = 136, INT_VEH5 = 136, INT_PED5 = 136, INT_VEH6 = 136, "
    "INT_PED6 = 136, INT_VEH7 = 136, INT_PED7 = 136, INT_VEH8 = 136, INT_PED8 = 136 WHERE INT_LCNO = 902;"
    "UPDATE SCS_M_INTFLSMAP SET INT_FLASHTIME = 255 WHERE INT_LCNO IN (901, 902, 903);"
    "INSERT INTO SCS_M_TFDTOPERATE (INT_LCNO, TFDT_NO, TFDT_TYPE, TFDT_DIR, TFDT_POSITION, TFDT_LANE, TFDT_USE, "
    "TFDT_RING, TFDT_PHASE, TFDT_REGFLAG) VALUES (901, 32, 2, 8, 255, 5, 1, 2, 8, 1);"
    "UPDATE SCS_M_TFDTOPERATE SET TFDT_POSITION = 255 WHERE INT_LCNO = 903 AND TFDT_NO = 64;"
    "INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) "
    "VALUES (50, 10, 1, 255, 0, 1);"
    "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_ASPLIT2, INT_ASPLIT3, "
    "INT_ASPLIT4, INT_ASPLIT5, INT_ASPLIT6, INT_ASPLIT7, INT_ASPLIT8, INT_BSPLIT1, INT_BSPLIT2, INT_BSPLIT3, "
    "INT_BSPLIT4, INT_BSPLIT5, INT_BSPLIT6, INT_BSPLIT7, INT_BSPLIT8, INT_OFFSET) VALUES "
    "(901, 10, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255);"
    "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, "
    "SA_SPLIT, SA_TODAUTO) VALUES (50, 10, 1, 8, 59, 1, 1, 1, 0), (50, 10, 2, 9, 59, 1, 1, 1, 0), "
    "(50, 10, 3, 10, 59, 1, 1, 1, 0), (50, 10, 4, 11, 59, 1, 1, 1, 0), (50, 10, 5, 12, 59, 1, 1, 1, 0), "
    "(50, 10, 6, 13, 59, 1, 1, 1, 0), (50, 10, 7, 14, 59, 1, 1, 1, 0), (50, 10, 8, 15, 59, 1, 1, 1, 0), "
    "(50, 10, 9, 16, 59, 1, 1, 1, 0), (50, 10, 10, 17, 59, 1, 1, 1, 0), (50, 10, 11, 18, 59, 1, 1, 1, 0), "
    "(50, 10, 12, 19, 59, 1, 1, 1, 0), (50, 10, 13, 20, 59, 1, 1, 1, 0), (50, 10, 14, 21, 59, 1, 1, 1, 0), "
    "(50, 10, 15, 22, 59, 1, 1, 1, 0), (50, 10, 16, 23, 59, 1, 1, 1, 0);"
    "UPDATE SCS_M_SAWPLAN SET SA_DPLAN = 10 WHERE SA_NO = 50 AND SA_WEEK = 7;"
    "UPDATE SCS_M_SAHPLAN SET SA_MON = 12, SA_DAY = 31, SA_DPLAN = 10 WHERE SA_NO = 50 AND SA_HPLANINDEX = 30;"
    "UPDATE SCS_M_INTFPLAN SET INT_RSRVMONTH = 12, INT_RSRVDAY = 31, INT_CNTLSTARTHOUR = 23, INT_CNTLSTARTMIN = 59, "
    "INT_CNTLENDHOUR = 23, INT_CNTLENDMIN = 59, INT_CNTLSPCNO = 15 WHERE INT_LCNO = 902 AND INT_FPLANINDEX BETWEEN 1 "
    "AND 10;"
    "UPDATE SCS_M_INTOUTPED SET INT_PEDSOLID = 127, INT_PEDFLASH = 127, INT_PEDEXT = 15 "
    "WHERE INT_LCNO IN (902, 903) AND INT_OUTDIR = 1;"
    "UPDATE SCS_M_INTOUTPED SET INT_INSTALLYN = 3, INT_BUSLSU = 16, INT_BUSSORT = 2, INT_GENRING = 1, "
    "INT_GENPHASE = 8, INT_SPCRING = 1, INT_SPCPHASE = 8, INT_PEDSOLID = 127, INT_PEDFLASH = 127, INT_PEDEXT = 15 "
    "WHERE INT_LCNO = 902 AND INT_OUTDIR = 3;"
    "UPDATE SCS_M_INTLSU SET INT_LSU01LAMP = 1, INT_LSU02LAMP = 1, INT_LSU03LAMP = 1, INT_LSU04LAMP = 1, "
    "INT_LSU05LAMP = 1, INT_LSU06LAMP = 1, INT_LSU07LAMP = 1, INT_LSU08LAMP = 1, INT_LSU09LAMP = 1, "
    "INT_LSU10LAMP = 1, INT_LSU11LAMP = 1, INT_LSU12LAMP = 1, INT_LSU13LAMP = 1, INT_LSU14LAMP = 1, "
    "INT_LSU15LAMP = 1, INT_LSU16LAMP = 1 WHERE INT_LCNO = 902;";

// The kinds the all-upload reads and this test alters.
bool Covered(TVerifyKind kind)
{
    return kind == vkStartup || kind == vkSignalMap || kind == vkFlashMap || kind == vkDetector || kind == vkDayPlan
           || kind == vkWeekPlan || kind == vkHoliday || kind == vkReservation || kind == vkInOutPed
           || kind == vkConflictMap;
}

// The captions of the all-run rows that did not succeed.
QStringList FailedRows(TfrmTCDV_C_DBUpDn &w)
{
    QStringList rows;
    if (w.AllExecutorPanelForTest())
        for (TItemPanel *item : w.AllExecutorPanelForTest()->Items())
            if (item->ResultImageIndexForTest() != 2)
                rows << item->Caption()->text();
    return rows;
}

// The columns of row `row` of a grid whose cells are painted as differing (red
// bold).
QList<int> PaintedCells(QTableView *g, int row)
{
    QList<int> columns;
    for (int c = 0; g && c < g->model()->columnCount(); ++c) {
        const QModelIndex cell = g->model()->index(row, c);
        if (cell.data(Qt::FontRole).value<QFont>().bold()
            && cell.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red))
            columns << c;
    }
    return columns;
}

// The centre's or the controller's copy of an option-board kind (spill-back, VMS
// messages, VMS schedules).
QByteArray OptionBoardBlock(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind, bool centre)
{
    const TTransferBuffers &b = w.Executor().Buffers;
    switch (kind) {
    case vkSpillBack: return centre ? w.HSpillBacks : b.LSpillBacks;
    case vkVMSMsg: return centre ? w.HVMSMsgs : b.LVMSMsgs;
    default: return centre ? w.HVMSSchds : b.LVMSSchds;
    }
}

// Rows "random n" of extended-command blocks of random bytes, the fields with a
// bounded control holding what the controls can show.
void AddRandomExtCmdRows(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    for (int i = 0; i < count; ++i) {
        QByteArray b(ExtCmd::BlockSize, 0);
        for (int k = 0; k < b.size(); ++k)
            b[k] = char(random.bounded(256));
        b[11] = char(random.bounded(9) | (random.bounded(9) << 4)); // two numbers 0-8
        b[14] = char(10 * (1 + random.bounded(3)));                 // 10, 20 or 30
        QTest::addRow("random %d", i) << b;
    }
}

} // namespace

class TransferVerifyAllTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void equalEverywhere_data();
    void equalEverywhere();
    void oneByte_data();
    void oneByte();
    void signalMapMarksFollowTheClass();
    void outputMapUploadedBeforeItsTab();
    void optionBoardEqual_data();
    void optionBoardEqual();
    void optionBoardFailedUpload_data();
    void optionBoardFailedUpload();
    void vmsMessageFrameFails();
    void flashCodesComparedAsBytes_data();
    void flashCodesComparedAsBytes();
    void laneControlComparedAsByte();
    void extCmdKeepsUneditedBits_data();
    void extCmdKeepsUneditedBits();
    void extCmdPageSendsBackWhatItRead_data();
    void extCmdPageSendsBackWhatItRead();
    void extCmdPageSendsTheEditedNumber();

private:
    std::unique_ptr<TfrmTCDV_C_DBUpDn> Window(int lc);
    // A window showing an option-board kind whose centre copy (*centre) the
    // controller's store now holds; null when the copy does not fit the store.
    std::unique_ptr<TfrmTCDV_C_DBUpDn> OptionBoardWindow(int lc, TVerifyKind kind, const QString &block,
                                                         QByteArray *centre);
    // A window per controller that has run its all-upload once.
    TfrmTCDV_C_DBUpDn &Uploaded(int lc);

    TRcSimConsole F;
    ScriptedMsgDlg *FMsg = nullptr;
    // What the all-download left in the controller store, per controller and block.
    QHash<int, QHash<QString, QByteArray>> FDownloaded;
    std::map<int, std::unique_ptr<TfrmTCDV_C_DBUpDn>> FUploaded;
};

void TransferVerifyAllTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    FMsg = new ScriptedMsgDlg;
    FMsg->setDefaultAnswerForTest(mrYes);
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    for (const QString &sql : QString::fromLatin1(kLargest).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QSqlQuery q(DM->Con());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    for (int lc : {Lc2004, Lc3L, Lc4L}) {
        auto w = Window(lc);
        w->actAllExecutorExecute(1);
        QCOMPARE(FailedRows(*w), QStringList());
        w->WMAllExecutorClose();
        if (FormHolydayAllDownloadDlg)
            FormHolydayAllDownloadDlg->close();
        for (const TVerifySpec &spec : VerifyKinds())
            if (Covered(spec.Kind))
                FDownloaded[lc][StoreName(spec.Kind)] = F.Store->block(lc, StoreName(spec.Kind));
    }
    // the controller now holds the largest values the centre sent
    QCOMPARE(quint8(FDownloaded[Lc3L][QStringLiteral("FlashMap")].at(16)), quint8(255));
    QCOMPARE(quint8(FDownloaded[Lc2004][QStringLiteral("FlashMap")].at(13)), quint8(255));
    const auto bytes = [this](int lc, const char *block, int at, int count) {
        return FDownloaded[lc][QString::fromLatin1(block)].mid(at, count);
    };
    // start-up: dual time 7 in bits 4-6, spillback control 2 in bits 1-3 (2004)
    // or 1-2 (2010, with full actuation in bit 7 and spillback processing in bit
    // 3), ring 1 in bit 0; actuation 4 over main phase 8; the gap time 255
    QCOMPARE(bytes(Lc2004, "StartUpCode", 0, 2), QByteArray::fromHex("7548"));
    QCOMPARE(bytes(Lc2004, "StartUpCode", 6, 2), QByteArray::fromHex("ffff"));
    QCOMPARE(bytes(Lc3L, "StartUpCode", 0, 2), QByteArray::fromHex("fd48"));
    QCOMPARE(bytes(Lc4L, "StartUpCode", 0, 2), QByteArray::fromHex("fd48"));
    // 2004 signal map class 1 ring A step 1: sixteen lamp codes 0xFF, splits 255
    QCOMPARE(bytes(Lc2004, "SignalMap", SignalStepOffset(1, 1, 1), 19),
             QByteArray(18, char(0xFF)) + QByteArray::fromHex("01"));
    // detector channel 32 of the 2004 controller, position 255
    QCOMPARE(bytes(Lc2004, "Detector", 31 * DetectorEntrySize, DetectorEntrySize), QByteArray::fromHex("0208ff05010208"));
    // day plan 10, entry 16: part 1 (header 0x91), slot 7: 23:59, cycle 255,
    // offset 255, sixteen splits 255
    QCOMPARE(bytes(Lc2004, "DayPlan", DayPlanPartOffset(10, 1), 1), QByteArray::fromHex("91"));
    QCOMPARE(bytes(Lc2004, "DayPlan", DayPlanEntryOffset(10, 16), DayPlanSlotSize),
             QByteArray::fromHex("173b") + QByteArray(18, char(0xFF)));
    // holiday 30: 31 December, day plan 10; Saturday's plan 10
    QCOMPARE(bytes(Lc2004, "HoliDayPlan", 87, 3), QByteArray::fromHex("0c1f0a"));
    QCOMPARE(bytes(Lc2004, "WeekPlan", 6, 1), QByteArray::fromHex("0a"));
    // reservation 1 of the three-lamp controller: 31 December 23:59 to 23:59,
    // control type 4 with time-difference plan 15
    QCOMPARE(bytes(Lc3L, "FunctionTable", 0, 8), QByteArray::fromHex("0c1f00173b173bf4"));
    // output direction 3: every lamp, installation 3, index 2; bus LSU 16 P2;
    // phases 8 and 8, pedestrian times 127, rings B and B; all LSUs four-lamp;
    // the pedestrian extension 15 in the high nibble of the second byte
    QCOMPARE(bytes(Lc3L, "InOutPed", 22, 11), QByteArray::fromHex("5f1100320000f2887f7f11"));
    QCOMPARE(bytes(Lc3L, "InOutPed", 110, 3), QByteArray::fromHex("ffff" "f0"));
}

void TransferVerifyAllTest::cleanupTestCase()
{
    FUploaded.clear();
    delete FMsg;
    F.Close();
}

void TransferVerifyAllTest::init()
{
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    F.Sim->clearFailure();
    FMsg->clear();
    FMsg->setDefaultAnswerForTest(mrYes);
    for (auto lc = FDownloaded.cbegin(); lc != FDownloaded.cend(); ++lc)
        for (auto b = lc->cbegin(); b != lc->cend(); ++b)
            F.Store->setBlock(lc.key(), b.key(), b.value());
}

std::unique_ptr<TfrmTCDV_C_DBUpDn> TransferVerifyAllTest::Window(int lc)
{
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Executor().ShowProgress = false;
    w->WalkPauseMs = 0;
    w->show();
    w->SetTCDV_ID(lc);
    return w;
}

std::unique_ptr<TfrmTCDV_C_DBUpDn> TransferVerifyAllTest::OptionBoardWindow(int lc, TVerifyKind kind,
                                                                           const QString &block, QByteArray *centre)
{
    auto w = Window(lc);
    w->ShowTab(VerifyKindSpec(kind).Tab);
    *centre = OptionBoardBlock(*w, kind, true);
    if (centre->size() != rcsim::ControllerDb::blockSize(block, w->LCType()) || !F.Store->setBlock(lc, block, *centre))
        return nullptr;
    return w;
}

TfrmTCDV_C_DBUpDn &TransferVerifyAllTest::Uploaded(int lc)
{
    std::unique_ptr<TfrmTCDV_C_DBUpDn> &w = FUploaded[lc];
    if (!w) {
        w = Window(lc);
        w->actAllUploadExecute();
        w->WMAllExecutorClose();
    }
    return *w;
}

void TransferVerifyAllTest::equalEverywhere_data()
{
    QTest::addColumn<int>("lc");
    QTest::newRow("2004") << Lc2004;
    QTest::newRow("three-lamp, an output of LSU 1 sort 0") << Lc3L;
    QTest::newRow("four-lamp") << Lc4L;
}

// The same bytes on both sides: no failed row, no mark on any tab, also after the
// operator opens each tab; the output map shows the LSU 1 output alike on both.
void TransferVerifyAllTest::equalEverywhere()
{
    QFETCH(int, lc);
    TfrmTCDV_C_DBUpDn *w = &Uploaded(lc);
    QCOMPARE(FailedRows(*w), QStringList()); // the all-upload's rows
    w->actAllExecutorExecute(4);
    QCOMPARE(FailedRows(*w), QStringList());
    QCOMPARE(w->AllExecutorPanelForTest()->FailCount(), 0);
    w->WMAllExecutorClose();
    for (const TVerifySpec &spec : VerifyKinds()) {
        if (!Covered(spec.Kind) || (lc == Lc2004 && (spec.Kind == vkInOutPed || spec.Kind == vkConflictMap)))
            continue;
        w->ShowTab(spec.Tab);
        for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
            QVERIFY2(Marks(*w, spec.Kind, side).isEmpty(), qPrintable(StoreName(spec.Kind)));
    }
    if (lc == Lc3L) {
        // direction 1's left-turn output: LSU 1, sort 0 on both sides
        QTableView *h = w->KitGrid(QStringLiteral("gtvHInOutPed"));
        QTableView *l = w->KitGrid(QStringLiteral("gtvLInOutPed"));
        QCOMPARE(GridCellText(h, 6, 2), QStringLiteral("1"));
        QCOMPARE(GridCellText(l, 6, 2), QStringLiteral("1"));
        QCOMPARE(GridCellText(h, 7, 2), QStringLiteral("0"));
        QCOMPARE(GridCellText(l, 7, 2), QStringLiteral("0"));
    }
}

// One byte changed in the controller's store per data kind: the all-verify fails
// exactly that kind's row; the operator opening its tab sees the differing row
// marked and painted on both sides; the single verify says it differs and marks
// the same.
void TransferVerifyAllTest::oneByte_data()
{
    QTest::addColumn<int>("lc");
    QTest::addColumn<TVerifyKind>("kind");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QString>("message");
    // the one column of the marked row whose cells differ (-1: a label's or a
    // holiday's mark, or a grid row whose differing byte no cell shows)
    QTest::addColumn<int>("cell");
    // start-up: byte 6 is the gap time, row 6 of a 2010 grid and row 4 of a 2004 one
    QTest::newRow("2004 start-up gap time") << Lc2004 << vkStartup << 6 << 0x01 << QStringList{"Startup:4"}
                                            << "STARTUP 코드가 일치하지 않습니다." << 2;
    QTest::newRow("three-lamp start-up gap time") << Lc3L << vkStartup << 6 << 0x80 << QStringList{"Startup:6"}
                                                  << "STARTUP 코드가 일치하지 않습니다." << 2;
    QTest::newRow("four-lamp start-up gap time") << Lc4L << vkStartup << 6 << 0x01 << QStringList{"Startup:6"}
                                                 << "STARTUP 코드가 일치하지 않습니다." << 2;
    // three-lamp flash map: byte n-1 holds LSU n, the vehicle in the low nibble
    QTest::newRow("three-lamp flash vehicle 2") << Lc3L << vkFlashMap << 1 << 0x01 << QStringList{"VEH2"}
                                                << "플래시 맵이 일치하지 않습니다." << -1;
    QTest::newRow("three-lamp flash pedestrian 3") << Lc3L << vkFlashMap << 2 << 0x10 << QStringList{"PED3"}
                                                   << "플래시 맵이 일치하지 않습니다." << -1;
    QTest::newRow("four-lamp flash vehicle 2") << Lc4L << vkFlashMap << 2 << 0x10 << QStringList{"VEH2"}
                                               << "플래시 맵이 일치하지 않습니다." << -1;
    QTest::newRow("2004 weekly plan wednesday") << Lc2004 << vkWeekPlan << 2 << 0x01 << QStringList{"WeekPlan3"}
                                                << "주간 계획이 일치하지 않습니다." << -1;
    // output map: direction 2's first byte, row 0 (vehicle) of its column; direction
    // 1's left-turn byte (LSU 1, sort 0 packed as 0) changed to sort 1: row 1 of
    // the left-turn pair, which the grid shows in rows 6 and 7
    QTest::newRow("three-lamp output map direction 2")
        << Lc3L << vkInOutPed << 11 << 0x01 << QStringList{"InOutPed:0"} << "방향별 출력맵이 일치하지 않습니다." << 3;
    QTest::newRow("three-lamp output LSU 1 sort 0 becomes sort 1")
        << Lc3L << vkInOutPed << 2 << 0x01 << QStringList{"InOutPed:7"} << "방향별 출력맵이 일치하지 않습니다." << 2;
    // direction 3's index (bits 5-7 of its first byte, 2) changed: no cell shows
    // it, row 0 carries the mark
    QTest::newRow("three-lamp output direction 3 index")
        << Lc3L << vkInOutPed << 22 << 0x20 << QStringList{"InOutPed:0"} << "방향별 출력맵이 일치하지 않습니다." << -1;
    QTest::newRow("four-lamp conflict map row 0 lamp 1")
        << Lc4L << vkConflictMap << 0 << 0x40 << QStringList{"ConflictMap:0"} << "모순맵 테이블이 일치하지 않습니다." << 4;
    // the lamp type of LSU 16: bit 7 of the word's low byte, which comes first
    QTest::newRow("three-lamp LSU 16 lamp type")
        << Lc3L << vkInOutPed << 110 << 0x80 << QStringList{"LSUType:1"} << "방향별 출력맵이 일치하지 않습니다." << 17;
    // signal map class 1 (the item shown): ring A step 1 lamp 1, ring B step 32's
    // maximum split
    QTest::newRow("2004 signal map ring A step 1 lamp 1")
        << Lc2004 << vkSignalMap << SignalStepOffset(1, 1, 1) << 0x01 << QStringList{"RingA:0"}
        << "일반제 시그널맵이 일치하지 않습니다." << 1;
    QTest::newRow("three-lamp signal map ring B step 32 maximum split")
        << Lc3L << vkSignalMap << SignalStepOffset(1, 2, 32) + 17 << 0x80 << QStringList{"RingB:31"}
        << "일반제 시그널맵이 일치하지 않습니다." << 18;
    // detectors: entries of seven bytes, the position third
    QTest::newRow("2004 detector channel 32 position")
        << Lc2004 << vkDetector << 31 * DetectorEntrySize + 2 << 0x01 << QStringList{"DtrConfig:31"}
        << "검지기 구성이 일치하지 않습니다." << 3;
    QTest::newRow("four-lamp detector channel 64 phase")
        << Lc4L << vkDetector << 63 * DetectorEntrySize + 6 << 0x08 << QStringList{"DtrConfig:63"}
        << "검지기 구성이 일치하지 않습니다." << 7;
    // channel 31 of the 2004 controller is not in use: its number is all it shows,
    // and a lane byte it holds in the controller still fails its row
    QTest::newRow("2004 detector channel 31 not in use, lane")
        << Lc2004 << vkDetector << 30 * DetectorEntrySize + 3 << 0x01 << QStringList{"DtrConfig:30"}
        << "검지기 구성이 일치하지 않습니다." << -1;
    // day plan 10 (the plan shown): entry 16 is row 15, its cycle the third byte
    QTest::newRow("2004 day plan 10 entry 16 cycle")
        << Lc2004 << vkDayPlan << DayPlanEntryOffset(10, 16) + 2 << 0x01 << QStringList{"DayPlan:15"}
        << "일계획이 일치하지 않습니다." << 3;
    // holiday 30's day plan, marked at its position on both sides
    QTest::newRow("2004 holiday 30 day plan")
        << Lc2004 << vkHoliday << 29 * 3 + 2 << 0x01 << QStringList{"holiday:30"} << "특수일 계획이 일치하지 않습니다." << -1;
    // reservation 10's end minute (entries of eight bytes, the end minute seventh)
    QTest::newRow("three-lamp reservation 10 end minute")
        << Lc3L << vkReservation << 72 + 6 << 0x01 << QStringList{"ReservePlan:9"} << "예약계획이 일치하지 않습니다." << 6;
    // reservation 10 is of control type 5, whose time-difference plan (the high
    // nibble of its eighth byte, 15) no cell shows: the row is marked, no cell
    // painted
    QTest::newRow("three-lamp reservation 10 hidden plan nibble")
        << Lc3L << vkReservation << 72 + 7 << 0x10 << QStringList{"ReservePlan:9"} << "예약계획이 일치하지 않습니다."
        << -1;
}

void TransferVerifyAllTest::oneByte()
{
    QFETCH(int, lc);
    QFETCH(TVerifyKind, kind);
    QFETCH(int, at);
    QFETCH(int, mask);
    QFETCH(QStringList, marks);
    QFETCH(QString, message);
    QFETCH(int, cell);
    const QString name = StoreName(kind);
    QVERIFY(F.Store->setBlock(lc, name, Flip(FDownloaded[lc][name], at, mask)));
    TfrmTCDV_C_DBUpDn *w = &Uploaded(lc);
    // the operator uploads the signal map of class 1 and day plan 10, where the
    // rows differ
    if (kind == vkSignalMap)
        w->GennType()->setCurrentIndex(0);
    if (kind == vkDayPlan)
        w->DayPlanSpinner()->setValue(10);
    w->Action(UploadAction(kind))->trigger();
    w->actAllExecutorExecute(4);
    QCOMPARE(w->AllExecutorPanelForTest()->FailCount(), 1);
    QCOMPARE(FailedRows(*w).size(), 1);
    w->WMAllExecutorClose();

    // the operator opens the kind's tab
    const TTransferTab tab = VerifyKindSpec(kind).Tab;
    auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("pgcUpDn"));
    QVERIFY(tabs);
    if (tabs->currentIndex() == int(tab))
        w->ShowTab(tab);
    else
        tabs->setCurrentIndex(int(tab));
    // the class and the plan shown again after the walk
    if (kind == vkSignalMap)
        w->GennType()->setCurrentIndex(0);
    if (kind == vkDayPlan)
        w->DayPlanSpinner()->setValue(10);
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, kind, side), marks);
    // only the differing cell of the marked row is painted, on both sides
    const auto painted = [&](const QString &mark) {
        const QStringList parts = mark.split(QLatin1Char(':'));
        if (parts.size() != 2 || parts[0] == QLatin1String("holiday"))
            return true; // a label's or a holiday's mark is what it shows
        const QList<int> expected = cell >= 0 ? QList<int>{cell} : QList<int>{};
        return PaintedCells(w->KitGrid(QStringLiteral("gtvH") + parts[0]), parts[1].toInt()) == expected
            && PaintedCells(w->KitGrid(QStringLiteral("gtvL") + parts[0]), parts[1].toInt()) == expected;
    };
    for (const QString &mark : marks)
        QVERIFY2(painted(mark), qPrintable(mark));

    // the single verify of the kind
    FMsg->clear();
    w->Action(VerifyKindSpec(kind).Action)->trigger();
    QCOMPARE(FMsg->count(), 1);
    QCOMPARE(FMsg->last().text, message);
    QCOMPARE(FMsg->last().kind, mkWarning);
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, kind, side), marks);
    for (const QString &mark : marks)
        QVERIFY2(painted(mark), qPrintable(mark));

    // the controller as it was: a new upload takes the marks away until the
    // kind is verified again
    QVERIFY(F.Store->setBlock(lc, name, FDownloaded[lc][name]));
    w->Action(UploadAction(kind))->trigger();
    w->ShowTab(tab);
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, kind, side), QStringList());
}

// Marks belong to the plan class that was verified: another class shown has none
// until it is verified, and the verified class shown again has its marks again.
void TransferVerifyAllTest::signalMapMarksFollowTheClass()
{
    const QString name = QStringLiteral("SignalMap");
    // class 1 ring A step 3 and class 2 ring A step 4 differ in the controller
    QVERIFY(F.Store->setBlock(Lc4L, name, Flip(Flip(FDownloaded[Lc4L][name], SignalStepOffset(1, 1, 3) + 3, 0x01),
                                                SignalStepOffset(2, 1, 4) + 3, 0x01)));
    TfrmTCDV_C_DBUpDn *w = &Uploaded(Lc4L);
    w->ShowTab(ttSignalMap);
    for (int item : {1, 2}) {
        w->GennType()->setCurrentIndex(item - 1);
        w->Action(UploadAction(vkSignalMap))->trigger();
    }
    w->GennType()->setCurrentIndex(0);
    FMsg->clear();
    w->Action(VerifyKindSpec(vkSignalMap).Action)->trigger();
    QCOMPARE(FMsg->last().kind, mkWarning);
    const QStringList classOne{"RingA:2"};
    QCOMPARE(Marks(*w, vkSignalMap, QLatin1Char('L')), classOne);
    w->GennType()->setCurrentIndex(1);
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, vkSignalMap, side), QStringList());
    w->GennType()->setCurrentIndex(0);
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, vkSignalMap, side), classOne);
    w->ShowTab(ttSignalMap); // the tab shown again
    QCOMPARE(Marks(*w, vkSignalMap, QLatin1Char('H')), classOne);

    // the controller as it was
    QVERIFY(F.Store->setBlock(Lc4L, name, FDownloaded[Lc4L][name]));
    for (int item : {1, 2}) {
        w->GennType()->setCurrentIndex(item - 1);
        w->Action(UploadAction(vkSignalMap))->trigger();
    }
}

// The output map uploaded while another tab is shown, before the centre's rows
// were read: showing the tab reads them, and the controller side is shown with the
// same LSU 1/sort 0 correction as the centre side, so the equal copy verifies
// equal.
void TransferVerifyAllTest::outputMapUploadedBeforeItsTab()
{
    auto w = Window(Lc3L);
    w->ShowTab(ttStartUpCode);
    w->Action(UploadAction(vkInOutPed))->trigger();
    QVERIFY(w->UploadedKinds().Has(QStringLiteral("InOutPed")));
    w->ShowTab(ttInOutPed);
    // direction 1's left-turn output, LSU 1 and sort 0, alike on both sides
    for (const char *grid : {"gtvHInOutPed", "gtvLInOutPed"}) {
        QCOMPARE(GridCellText(w->KitGrid(QString::fromLatin1(grid)), 6, 2), QStringLiteral("1"));
        QCOMPARE(GridCellText(w->KitGrid(QString::fromLatin1(grid)), 7, 2), QStringLiteral("0"));
    }
    FMsg->clear();
    w->Action(VerifyKindSpec(vkInOutPed).Action)->trigger();
    QCOMPARE(FMsg->count(), 1);
    QCOMPARE(FMsg->last().text, QStringLiteral("방향별 출력맵이 일치합니다."));
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, vkInOutPed, side), QStringList());
}

// The option-board kinds, uploaded by their own actions: the controller holding
// the centre's copy verifies equal, without a mark; one changed bit marks one row
// on both sides.
void TransferVerifyAllTest::optionBoardEqual_data()
{
    QTest::addColumn<int>("lc");
    QTest::addColumn<TVerifyKind>("kind");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("upload");
    QTest::addColumn<QString>("message");
    for (int lc : {Lc3L, Lc4L}) {
        const QString type = lc == Lc3L ? QStringLiteral("three-lamp ") : QStringLiteral("four-lamp ");
        QTest::newRow(qPrintable(type + "spill-back")) << lc << vkSpillBack << "SpillBacks" << "actUpTFDTEx"
                                                        << "검지기 구성이 일치합니다.";
        QTest::newRow(qPrintable(type + "VMS messages")) << lc << vkVMSMsg << "VMSMsgs" << "actUpVMSMsg"
                                                          << "VMS 메시지가 일치합니다.";
        QTest::newRow(qPrintable(type + "VMS schedules")) << lc << vkVMSSchd << "VMSSchds" << "actUpVMSSchd"
                                                           << "VMS 스케줄이 일치합니다.";
    }
}

void TransferVerifyAllTest::optionBoardEqual()
{
    QFETCH(int, lc);
    QFETCH(TVerifyKind, kind);
    QFETCH(QString, block);
    QFETCH(QString, upload);
    QFETCH(QString, message);
    QByteArray centre;
    auto w = OptionBoardWindow(lc, kind, block, &centre);
    QVERIFY(w);
    w->Action(upload)->trigger();
    FMsg->clear();
    w->Action(VerifyKindSpec(kind).Action)->trigger();
    QCOMPARE(FMsg->count(), 1);
    QCOMPARE(FMsg->last().text, message);
    QCOMPARE(FMsg->last().kind, mkInformation);
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, kind, side), QStringList());

    // the lowest bit of the centre's first byte in use, changed in the controller:
    // the verify says so and marks the same single row on both sides
    // (the three-lamp controller has no entries of these kinds: its empty copies
    // verify equal above)
    if (lc == Lc3L)
        return;
    int at = 0;
    while (at < centre.size() && centre.at(at) == 0)
        ++at;
    QVERIFY2(at < centre.size(), "the centre holds entries of this kind");
    QVERIFY(F.Store->setBlock(lc, block, Flip(centre, at, 0x01)));
    w->Action(upload)->trigger();
    FMsg->clear();
    w->Action(VerifyKindSpec(kind).Action)->trigger();
    QCOMPARE(FMsg->count(), 1);
    QCOMPARE(FMsg->last().kind, mkWarning);
    const QStringList marks = Marks(*w, kind, QLatin1Char('H'));
    QCOMPARE(marks.size(), 1);
    QCOMPARE(Marks(*w, kind, QLatin1Char('L')), marks);
}

// An option-board upload that fails leaves the controller side blank and its
// buffer zeroed, and still compares: every row that holds centre data is marked
// on both sides, with nothing asked of the operator by the comparison itself.
void TransferVerifyAllTest::optionBoardFailedUpload_data()
{
    QTest::addColumn<TVerifyKind>("kind");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("upload");
    QTest::addColumn<QString>("pair");
    QTest::addColumn<int>("rows");
    // the four-lamp controller's centre holds eight spill-back entries, sixteen
    // VMS messages and ten schedules
    QTest::newRow("spill-back") << vkSpillBack << "SpillBacks" << "actUpTFDTEx" << "TFDTEx" << 8;
    QTest::newRow("VMS messages") << vkVMSMsg << "VMSMsgs" << "actUpVMSMsg" << "VMSMsg" << 16;
    QTest::newRow("VMS schedules") << vkVMSSchd << "VMSSchds" << "actUpVMSSchd" << "VMSSchd" << 10;
}

void TransferVerifyAllTest::optionBoardFailedUpload()
{
    QFETCH(TVerifyKind, kind);
    QFETCH(QString, block);
    QFETCH(QString, upload);
    QFETCH(QString, pair);
    QFETCH(int, rows);
    QByteArray centre;
    auto w = OptionBoardWindow(Lc4L, kind, block, &centre);
    QVERIFY(w);
    // every reply carries a wrong opcode
    F.Sim->setFailure(rcsim::FailMode::WrongOpcode, rcsim::PortScope::Control, 0, 100);
    FMsg->clear();
    w->Action(upload)->trigger();
    F.Sim->clearFailure();
    for (const TMsgDlgRequest &box : FMsg->requests())
        QVERIFY2(box.caption != QStringLiteral("검증 확인"), qPrintable(box.text));
    COMPARE_BLOCK(OptionBoardBlock(*w, kind, false), QByteArray(centre.size(), 0));
    QTableView *l = w->KitGrid(QStringLiteral("gtvL") + pair);
    QCOMPARE(GridRowCount(l), rows);
    for (int r = 0; r < rows; ++r)
        QVERIFY2(GridCellText(l, r, 0).isEmpty(), qPrintable(QString::number(r)));
    QStringList all;
    for (int r = 0; r < rows; ++r)
        all << QStringLiteral("%1:%2").arg(pair).arg(r);
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, kind, side), all);
}

// One failed frame of the sixteen VMS message frames: its message row stays
// blank and is the only one marked; the other fifteen messages arrive.
void TransferVerifyAllTest::vmsMessageFrameFails()
{
    auto w = Window(Lc4L);
    w->ShowTab(ttVMSMsg);
    QVERIFY(F.Store->setBlock(Lc4L, QStringLiteral("VMSMsgs"), w->HVMSMsgs));
    // the fourth frame asks for message 4
    F.Sim->setFailure(rcsim::FailMode::WrongOpcode, rcsim::PortScope::Control, 3, 1);
    w->Action(QStringLiteral("actUpVMSMsg"))->trigger();
    F.Sim->clearFailure();
    QTableView *l = w->KitGrid(QStringLiteral("gtvLVMSMsg"));
    QVERIFY(GridCellText(l, 3, 0).isEmpty());
    QCOMPARE(GridCellText(l, 2, 0), QStringLiteral("M3"));
    QCOMPARE(GridCellText(l, 4, 0), QStringLiteral("M5"));
    QCOMPARE(GridCellText(l, 15, 0), QStringLiteral("M16"));
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, vkVMSMsg, side), QStringList{QStringLiteral("VMSMsg:3")});
}

// Flash outputs are compared by their stored codes: two codes that have no name
// (both shown empty) differ; equal codes do not.
void TransferVerifyAllTest::flashCodesComparedAsBytes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("centre");
    QTest::addColumn<int>("controller");
    QTest::addColumn<QList<int>>("pairs");
    QTest::newRow("three-lamp vehicle codes 7 and 6") << int(lct2010_3L) << 0 << 0x77 << 0x76 << QList<int>{1};
    QTest::newRow("three-lamp pedestrian codes 7 and 6") << int(lct2010_3L) << 4 << 0x71 << 0x61 << QList<int>{10};
    QTest::newRow("three-lamp same unnamed code") << int(lct2010_3L) << 0 << 0x77 << 0x77 << QList<int>{};
    QTest::newRow("four-lamp vehicle 0x40 and 0x50") << int(lct2010_4L) << 0 << 0x40 << 0x50 << QList<int>{1};
    QTest::newRow("2004 pedestrian 0x30 and 0x40") << int(lct2004) << 1 << 0x30 << 0x40 << QList<int>{2};
    // the lane-control byte (pair 34): every byte but 1 reads "사용안함"
    QTest::newRow("2004 lane control 0 and 2") << int(lct2004) << 12 << 0x00 << 0x02 << QList<int>{34};
    QTest::newRow("2004 lane control 1 and 1") << int(lct2004) << 12 << 0x01 << 0x01 << QList<int>{};
    QTest::newRow("2004 flash time 5 and 6") << int(lct2004) << 13 << 0x05 << 0x06 << QList<int>{33};
}

void TransferVerifyAllTest::flashCodesComparedAsBytes()
{
    QFETCH(int, type);
    QFETCH(int, at);
    QFETCH(int, centre);
    QFETCH(int, controller);
    QFETCH(QList<int>, pairs);
    const int size = type == lct2004 ? 14 : 17;
    QByteArray h(size, 0), l(size, 0);
    h[at] = char(centre);
    l[at] = char(controller);
    const TVerifyResult r = VerifyBlocks(vkFlashMap, h, l, TLcTypeEx(type));
    QCOMPARE(r.Labels, pairs);
    QCOMPARE(r.Match, pairs.isEmpty());
}

// The 2004 lane control in the window: the centre's 0 and the controller's 2 both
// read "사용안함", and still differ.
void TransferVerifyAllTest::laneControlComparedAsByte()
{
    QSqlQuery q(DM->Con());
    QVERIFY(q.exec(QStringLiteral("UPDATE SCS_M_INTFLSMAP SET INT_VARIABCNTL = 0 WHERE INT_LCNO = 901")));
    // the centre's 1 again, whatever happens below
    const std::unique_ptr<void, void (*)(void *)> restore(this, [](void *) {
        QSqlQuery(DM->Con()).exec(QStringLiteral("UPDATE SCS_M_INTFLSMAP SET INT_VARIABCNTL = 1 WHERE INT_LCNO = 901"));
    });
    QByteArray block = FDownloaded[Lc2004][QStringLiteral("FlashMap")];
    block[12] = 2;
    QVERIFY(F.Store->setBlock(Lc2004, QStringLiteral("FlashMap"), block));
    auto w = Window(Lc2004);
    w->ShowTab(ttFlashMap);
    w->Action(UploadAction(vkFlashMap))->trigger();
    QCOMPARE(w->Label(QStringLiteral("lblHVL"))->text(), QStringLiteral("사용안함"));
    QCOMPARE(w->Label(QStringLiteral("lblLVL"))->text(), QStringLiteral("사용안함"));
    FMsg->clear();
    w->Action(VerifyKindSpec(vkFlashMap).Action)->trigger();
    QCOMPARE(FMsg->count(), 1);
    QCOMPARE(FMsg->last().text, QStringLiteral("플래시 맵이 일치하지 않습니다."));
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, vkFlashMap, side), QStringList{QStringLiteral("VL")});
}

// cmd09 bits 4-7 have no control: a block shown and built again is the block read.
void TransferVerifyAllTest::extCmdKeepsUneditedBits_data()
{
    QTest::addColumn<QByteArray>("block");
    // byte 8 cmd09, byte 14 cmd15 (one of the combo's 10, 20, 30)
    QTest::newRow("0xB6") << QByteArray::fromHex("0000000000000000" "b6" "0000000000" "0a" "0000");
    QTest::newRow("0xF0, no control bit") << QByteArray::fromHex("0102030405060708" "f0" "ff11237a55" "14" "00ff");
    AddRandomExtCmdRows(59, 20);
}

void TransferVerifyAllTest::extCmdKeepsUneditedBits()
{
    QFETCH(QByteArray, block);
    int item = -1;
    const ExtCmd::TControls c = ExtCmd::DisplayExtCmd(block, &item);
    QCOMPARE(ExtCmd::BuildExtCmd(c), block);
}

// The page: an upload then a download sends the controller's block back
// unchanged, cmd09's bits 4-7 and every other bit included.
void TransferVerifyAllTest::extCmdPageSendsBackWhatItRead_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::newRow("0xB6") << QByteArray::fromHex("0000000000000000" "b6" "0000000000" "1e" "0000");
    // cmd12's numbers 9 and 15, which its edits (0 to 8) cannot show
    QTest::newRow("cmd12 0xF9") << QByteArray::fromHex("0000000000000000" "00" "0000" "f9" "0000" "14" "0000");
    AddRandomExtCmdRows(907, 6);
}

void TransferVerifyAllTest::extCmdPageSendsBackWhatItRead()
{
    QFETCH(QByteArray, block);
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("ExtCmd"), block));
    auto w = Window(Lc3L);
    auto *page = w->Tab(ttSDProtocol)->findChild<TExtCmdPage *>();
    QVERIFY(page);
    page->actExtCmdUpload->trigger();
    QCOMPARE(w->Executor().Buffers.FExtCmd, block);
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("ExtCmd"), QByteArray(ExtCmd::BlockSize, 0)));
    page->actExtCmdDownload->trigger();
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("ExtCmd")), block);
}

// A cmd12 number the operator changes goes out as edited; the other number, which
// its edit shows as read (above the edit's own range), goes back as read.
void TransferVerifyAllTest::extCmdPageSendsTheEditedNumber()
{
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("ExtCmd"),
                              QByteArray::fromHex("0000000000000000" "00" "0000" "f9" "0000" "14" "0000")));
    auto w = Window(Lc3L);
    auto *page = w->Tab(ttSDProtocol)->findChild<TExtCmdPage *>();
    QVERIFY(page);
    page->actExtCmdUpload->trigger();
    auto *low = page->findChild<QSpinBox *>(QStringLiteral("ExtCmd12_1"));
    QVERIFY(low);
    QCOMPARE(low->value(), 9); // shown as read, never clamped
    low->setValue(3);
    page->actExtCmdDownload->trigger();
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("ExtCmd")),
                  QByteArray::fromHex("0000000000000000" "00" "0000" "f3" "0000" "14" "0000"));
}

QTEST_MAIN(TransferVerifyAllTest)
#include "tst_transfer_verify_all.moc"
