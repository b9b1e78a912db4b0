// The largest value an editor accepts, carried to the controller and back
// through the controller database window against the simulated centre server:
// the download puts it into the controller's record as it is (the bytes written
// by hand from the record layouts), and the upload followed by the verify finds
// both sides equal.
#include <QtTest>

#include <QAction>
#include <QSqlQuery>

#include <memory>

#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TransferTestSupport.h"
#include "core/Quorval.h"
#include "core/siLang.h"
#include "core/untDM.h"
#include "intersection/CarTimer.h"
#include "intersection/SpillBack.h"
#include "intersection/StartupVariables.h"
#include "intersection/TfdtMaster.h"
#include "intersection/untTCDV_E_FlashMap.h"
#include "intersection/untVMSMsgPlan.h"
#include "plans/TodOutputMapUnit.h"
#include "transfer/TransferVerify.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

Q_DECLARE_METATYPE(TVerifyKind)

namespace {

const QString kDb = QStringLiteral("tst_integrity_roundtrip");

int LargestOf(const TGridColumns &cols, const QString &name)
{
    for (const TGridColumn &c : cols)
        if (c.Name == name && c.Spin)
            return int(c.SpinMax);
    return -1;
}

int LargestFlashTime()
{
    TfrmTCDV_E_FlashMap w;
    return LargestOf(w.GridModel()->Columns(), QStringLiteral("INT_FLASHTIME"));
}

int LargestBrightness()
{
    TfrmVMSMsgPlan w;
    return LargestOf(w.SchdModel()->Columns(), QStringLiteral("INT_BRIGHT"));
}

int LargestDisplayTime()
{
    TfrmVMSMsgPlan w;
    return LargestOf(w.MsgModel()->Columns(), QStringLiteral("MSG_DISPTIME"));
}

// The countdown byte the editor writes with a display's four straight flags ticked.
int AllFlagsOf(const QString &display)
{
    TGridRow row;
    for (int line = 1; line <= 4; ++line)
        row.Values.insert(CarTimer::CellName(display, line), 1);
    return CarTimer::BuildByte(row, display, false);
}

// The largest number the output map's cell `row` of direction 1 accepts, with
// the output kind below it set to `kindBelow` (LSU-number rows).
int LargestOutputCell(int row, int kindBelow = 0)
{
    TGridModel m;
    TodOutputMap::InitOutputMapGrid(&m);
    if (TodOutputMap::IsLsuNumberRow(row))
        m.SetValue(row + 1, 2, kindBelow);
    return TodOutputMap::CellRange(m, row, 1).second;
}
// The largest value the start-up editor of a four-lamp controller accepts in `column`.
int LargestStartup(const QString &column)
{
    for (const Startup::TRow &r : Startup::Rows(lct2010_4L))
        if (r.Column == column)
            return Startup::Bounds(r).Max;
    return -1;
}
} // namespace

class TstIntegrityRoundTrip : public QObject
{
    Q_OBJECT
    TRcSimConsole F;
    std::unique_ptr<ScriptedMsgDlg> FMsg;

private slots:
    void initTestCase()
    {
        const QString opened = F.Open(kDb);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        FMsg = std::make_unique<ScriptedMsgDlg>();
        FMsg->setDefaultAnswer(mrYes);
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    }
    void cleanupTestCase()
    {
        FMsg.reset();
        F.Close();
    }

    void largestValue_data()
    {
        QTest::addColumn<TVerifyKind>("kind");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("upload");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("rows");  // the row that carries it
        QTest::addColumn<QString>("setup"); // %1 the largest value
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("at");        // the byte of the controller's record
        QTest::addColumn<int>("expected");  // its value, by hand
        const int flash = LargestFlashTime();
        const int phase = LargestOf(SpillBack::Columns(), QStringLiteral("MAIN_PHASE"));
        const int detectorPhase = LargestOf(TfdtMaster::Columns(), QStringLiteral("TFDT_PHASE"));
        // four lamps: 16 output bytes, then the flash time
        QTest::newRow("flash time") << vkFlashMap << "actDnLoadFlashMap" << "actUpLoadFlashMap" << "FlashMap"
                                    << "INSERT IGNORE INTO SCS_M_INTFLSMAP (INT_LCNO, INT_FLASHTIME, INT_VARIABCNTL) VALUES (903, 0, 0)"
                                    << "UPDATE SCS_M_INTFLSMAP SET INT_FLASHTIME = %1 WHERE INT_LCNO = 903" << flash
                                    << 16 << 255;
        // entry 1: the direction, then ring A phase 7 low and ring B phase 7 (7 + 8) high
        QTest::newRow("spill-back phases") << vkSpillBack << "actDnTFDTEx" << "actUpTFDTEx" << "SpillBacks"
                                           << "INSERT IGNORE INTO SCS_M_INTSPILLBACK2 (INT_LCNO, INT_SPILLBACKINDEX, "
                                              "MAIN_RING, MAIN_PHASE, SUB_RING, SUB_PHASE) VALUES (903, 1, 1, 1, 1, 1)"
                                           << "UPDATE SCS_M_INTSPILLBACK2 SET MAIN_RING = 1, MAIN_PHASE = %1, "
                                              "SUB_RING = 2, SUB_PHASE = %1 WHERE INT_LCNO = 903 AND INT_SPILLBACKINDEX = 1"
                                           << phase << 1 << 0xF7;
        // channel 1: type, direction, position, lane, use, ring, then the phase
        QTest::newRow("detector phase") << vkDetector << "actDnLoadDtrConfig" << "actUpLoadDtrConfig" << "Detector"
                                        << "INSERT IGNORE INTO SCS_M_TFDTOPERATE (INT_LCNO, TFDT_NO, TFDT_TYPE, TFDT_DIR, "
                                           "TFDT_POSITION, TFDT_LANE, TFDT_USE, TFDT_RING, TFDT_PHASE, TFDT_ID, TFDT_WGHVOL, "
                                           "TFDT_REGFLAG) VALUES (903, 1, 1, 1, 1, 1, 1, 1, 1, 'D01', 50, 1)"
                                        << "UPDATE SCS_M_TFDTOPERATE SET TFDT_PHASE = %1, TFDT_REGFLAG = 1 "
                                           "WHERE INT_LCNO = 903 AND TFDT_NO = 1"
                                        << detectorPhase << 6 << 127;
        // schedule 1: month, day, weekday, start and end hour and minute, then the brightness
        QTest::newRow("VMS schedule brightness") << vkVMSSchd << "actDnVMSSchd" << "actUpVMSSchd" << "VMSSchds"
                                                 << "INSERT IGNORE INTO SCS_M_VMSSCHEDULE (INT_LCNO, INT_MSGINDEX) VALUES (903, 1)"
                                                 << "UPDATE SCS_M_VMSSCHEDULE SET INT_MSGMONTH = 1, INT_MSGDAY = 1, "
                                                    "INT_BRIGHT = %1 WHERE INT_LCNO = 903 AND INT_MSGINDEX = 1"
                                                 << LargestBrightness() << 7 << 255;
        // direction 1: byte 0 the flags and location, byte 1 the straight-ahead
        // output: LSU number - 1 in bits 4-7 (16 as 15), the output kind P2 in bits 0-3
        QTest::newRow("output map LSU number") << vkInOutPed << "actDnLoadInOutPed" << "actUpLoadInOutPed" << "InOutPed"
                                               << "INSERT IGNORE INTO SCS_M_INTOUTPED (INT_LCNO, INT_OUTDIR) VALUES (903, 1)"
                                               << "UPDATE SCS_M_INTOUTPED SET INT_GOLSU = %1, INT_GOSORT = 2 "
                                                  "WHERE INT_LCNO = 903 AND INT_OUTDIR = 1"
                                               << LargestOutputCell(4, 2) << 1 << 0xF2;
        // the pedestrian extensions after the ten 11-byte directions, two to a
        // byte: direction 1 in bits 4-7 of byte 112, direction 2 in bits 0-3
        QTest::newRow("output map pedestrian extension") << vkInOutPed << "actDnLoadInOutPed" << "actUpLoadInOutPed" << "InOutPed"
                                                         << "INSERT IGNORE INTO SCS_M_INTOUTPED (INT_LCNO, INT_OUTDIR) VALUES (903, 2)"
                                                         << "UPDATE SCS_M_INTOUTPED SET INT_PEDEXT = %1 "
                                                            "WHERE INT_LCNO = 903 AND INT_OUTDIR = 2"
                                                         << LargestOutputCell(22) << 112 << 0x0F;
        // start-up, four lamps: byte 0 full actuation bit 7, dual time bits 4-6,
        // spill-back handling bit 3, spill-back control bits 1-2, ring bit 0
        QTest::newRow("start-up dual time") << vkStartup << "actDnLoadStartUpCode" << "actUpLoadStartupCode" << "StartUpCode"
                                            << "INSERT IGNORE INTO SCS_M_INTSTARTUP (INT_LCNO) VALUES (903)"
                                            << "UPDATE SCS_M_INTSTARTUP SET INT_FULLACT = 0, INT_DUALTIME = %1, "
                                               "INT_SPILLPROC = 0, INT_SPILLCONT = 0, INT_RING = 0 WHERE INT_LCNO = 903"
                                            << LargestStartup(QStringLiteral("INT_DUALTIME")) << 0 << 0x70;
        // byte 6: the gap time, one byte
        QTest::newRow("start-up gap time") << vkStartup << "actDnLoadStartUpCode" << "actUpLoadStartupCode" << "StartUpCode"
                                           << "INSERT IGNORE INTO SCS_M_INTSTARTUP (INT_LCNO) VALUES (903)"
                                           << "UPDATE SCS_M_INTSTARTUP SET INT_GAPTIME = %1 WHERE INT_LCNO = 903"
                                           << LargestStartup(QStringLiteral("INT_GAPTIME")) << 6 << 255;
        // message 1: direction, type, index, then the display time
        QTest::newRow("VMS message display time") << vkVMSMsg << "actDnVMSMsg" << "actUpVMSMsg" << "VMSMsgs"
                                                  << "INSERT IGNORE INTO SCS_M_VMSMESSAGE (INT_LCNO, MSG_INDEX, MSG_MESSAGE) "
                                                     "VALUES (903, 1, 'GO')"
                                                  << "UPDATE SCS_M_VMSMESSAGE SET MSG_DIRECTION = 1, MSG_TYPE = 1, "
                                                     "MSG_DISPTIME = %1 WHERE INT_LCNO = 903 AND MSG_INDEX = 1"
                                                  << LargestDisplayTime() << 3 << 255;
        // the straight byte of the first display (NN), its four flags in bits 0 to 3
        QTest::newRow("countdown flags") << vkCarTimer << "actDnCarTimer" << "actUpCarTimer" << "CarTimer"
                                         << "INSERT IGNORE INTO SCS_M_CARTIMER (INT_LCNO) VALUES (903)"
                                         << "UPDATE SCS_M_CARTIMER SET NN = %1 WHERE INT_LCNO = 903"
                                         << AllFlagsOf(QStringLiteral("NN")) << 0 << 0x0F;
    }
    void largestValue()
    {
        QFETCH(TVerifyKind, kind);
        QFETCH(QString, download);
        QFETCH(QString, upload);
        QFETCH(QString, block);
        QFETCH(QString, rows);
        QFETCH(QString, setup);
        QFETCH(int, largest);
        QFETCH(int, at);
        QFETCH(int, expected);
        QVERIFY(largest > 0);
        QSqlQuery q(DM->Con());
        QVERIFY2(q.exec(rows), qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(setup.arg(largest)), qPrintable(q.lastError().text()));

        auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Executor().ShowProgress = false;
        w->show();
        w->SetTCDV_ID(Lc4L);
        w->ShowTab(VerifyKindSpec(kind).Tab);
        for (const QString &name : {download, upload, VerifyKindSpec(kind).Action})
            QVERIFY2(w->Action(name), qPrintable(name));
        w->Action(download)->trigger();
        const QByteArray stored = F.Store->block(Lc4L, block);
        QVERIFY(stored.size() > at);
        QCOMPARE(int(quint8(stored.at(at))), expected);

        w->Action(upload)->trigger();
        FMsg->clear();
        w->Action(VerifyKindSpec(kind).Action)->trigger();
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, siText(QStringLiteral("TfrmTCDV_C_DBUpDn"), VerifyKindSpec(kind).Match));
    }
};

QTEST_MAIN(TstIntegrityRoundTrip)
#include "tst_integrity_roundtrip.moc"
