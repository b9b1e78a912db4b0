// The controller database window's round trip against the simulated centre
// server and the fixture database, offscreen: the simulator holds the centre
// copy of every kind (the blocks a download sends, packed by the centre
// readers), the centre rows are then removed, and an upload followed by a save
// must bring every table back to exactly that copy when read through the record
// layout again. A fault on one kind's upload frame keeps that kind's save out and
// its stored rows unchanged.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "WhenReady.h"
#include "TransferTestSupport.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/progress/AllExecutorPanelUnit.h"
#include "transfer/DayPlanSaveDlgForm.h"
#include "transfer/TransferReaders.h"
#include "transfer/UPDNUnit.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

namespace {
const QString kDb = QStringLiteral("transfer_roundtrip");

// One kind as the centre tables hold it: its simulator block and its reader.
struct TKind
{
    const char *block;
    std::function<QByteArray(const QSqlDatabase &, int lc, TLcTypeEx type)> read;
    bool onlyNewType = false; // not a block of the 2004 controller
};

QList<TKind> AllUploadKinds()
{
    return {
        {"StartUpCode", [](const QSqlDatabase &db, int lc, TLcTypeEx t) { return LoadHStartupCode(db, lc, t); }},
        {"SignalMap", [](const QSqlDatabase &db, int lc, TLcTypeEx t) { return LoadHSignalMap(db, lc, t); }},
        {"FlashMap", [](const QSqlDatabase &db, int lc, TLcTypeEx t) { return LoadHFlashMap(db, lc, t); }},
        {"Detector", [](const QSqlDatabase &db, int lc, TLcTypeEx) { return LoadHDetector(db, lc); }},
        {"DayPlan",
         [](const QSqlDatabase &db, int lc, TLcTypeEx) { return LoadHDayPlan(db, lc, ReadLcSaNo(db, lc)); }},
        {"WeekPlan", [](const QSqlDatabase &db, int lc, TLcTypeEx) { return LoadHWeekPlan(db, lc); }},
        {"HoliDayPlan", [](const QSqlDatabase &db, int lc, TLcTypeEx) { return LoadHHoliDayPlan(db, lc); }},
        {"FunctionTable", [](const QSqlDatabase &db, int lc, TLcTypeEx) { return LoadHFunctionTable(db, lc); }},
        {"InOutPed", [](const QSqlDatabase &db, int lc, TLcTypeEx) { return LoadHInOutPed(db, lc); }, true},
        {"ConflictMap", [](const QSqlDatabase &db, int lc, TLcTypeEx) { return LoadHConflictMap(db, lc); }, true},
    };
}

QList<TKind> OptionBoardKinds()
{
    return {
        {"VMSMsgs", [](const QSqlDatabase &db, int lc, TLcTypeEx) { return LoadHVMSMsgs(db, lc); }},
        {"VMSSchds", [](const QSqlDatabase &db, int lc, TLcTypeEx) { return LoadHVMSSchds(db, lc); }},
        {"CarTimer", [](const QSqlDatabase &db, int lc, TLcTypeEx) { return LoadHCarTimer(db, lc, dtMariaDB); }},
        {"SpillBacks", [](const QSqlDatabase &db, int lc, TLcTypeEx) { return LoadHSpillBacks(db, lc); }},
    };
}

// The all-run's rows by caption: 2 success, 3 failure.
QMap<QString, int> PanelRows(TfrmTCDV_C_DBUpDn &w)
{
    QMap<QString, int> rows;
    if (w.AllExecutorPanelForTest())
        for (TItemPanel *item : w.AllExecutorPanelForTest()->Items())
            rows.insert(item->Caption()->text().trimmed(), item->ResultImageIndexForTest());
    return rows;
}

QStringList Failed(const QMap<QString, int> &rows)
{
    QStringList failed;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (it.value() != 2)
            failed << it.key();
    return failed;
}
} // namespace

class TransferRoundTripTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void allUploadThenAllSave_data();
    void allUploadThenAllSave();
    void optionBoard();
    void faultKeepsStoredRows_data();
    void faultKeepsStoredRows();

private:
    std::unique_ptr<TfrmTCDV_C_DBUpDn> Window(int lc);
    // Puts the centre copy of each kind into the simulator (as a download does)
    // and returns it by block name.
    QMap<QString, QByteArray> Download(int lc, const QList<TKind> &kinds);
    QMap<QString, QByteArray> Read(int lc, const QList<TKind> &kinds);
    void Exec(const QString &sql);
    // Clicks the all-save with the day plans' patterns (plan 2's entries stored
    // under the time plans the fixture names for them).
    void AllSave(TfrmTCDV_C_DBUpDn &w);

    TRcSimConsole F;
    QSqlDatabase FDb;
    std::unique_ptr<ScriptedMsgDlg> FMsg;
};

void TransferRoundTripTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    FDb = TestDb::open(kDb, QStringLiteral("roundtrip"));
    QVERIFY(FDb.isOpen());
    FMsg = std::make_unique<ScriptedMsgDlg>();
}

void TransferRoundTripTest::cleanupTestCase()
{
    FMsg.reset();
    F.Close();
}

void TransferRoundTripTest::init()
{
    F.Sim->clearFailure();
    FMsg->clear();
}

std::unique_ptr<TfrmTCDV_C_DBUpDn> TransferRoundTripTest::Window(int lc)
{
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Executor().ShowProgress = false;
    w->WalkPauseMs = 0; // the all-run's pause between buttons is not checked here
    w->show();
    w->SetTCDV_ID(lc);
    return w;
}

QMap<QString, QByteArray> TransferRoundTripTest::Read(int lc, const QList<TKind> &kinds)
{
    const TLcTypeEx type = F.Store->controllerType(lc);
    QMap<QString, QByteArray> blocks;
    for (const TKind &k : kinds) {
        if (k.onlyNewType && type == lct2004)
            continue;
        const QString name = QString::fromLatin1(k.block);
        blocks.insert(name, k.read(FDb, lc, type).left(rcsim::ControllerDb::blockSize(name, type)));
    }
    return blocks;
}

QMap<QString, QByteArray> TransferRoundTripTest::Download(int lc, const QList<TKind> &kinds)
{
    const QMap<QString, QByteArray> blocks = Read(lc, kinds);
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it) {
        QString error;
        if (!F.Store->setBlock(lc, it.key(), it.value(), &error))
            qWarning("%s: %s", qPrintable(it.key()), qPrintable(error));
    }
    return blocks;
}

void TransferRoundTripTest::Exec(const QString &sql)
{
    QSqlQuery q(FDb);
    QVERIFY2(q.exec(sql), qPrintable(sql));
}

void TransferRoundTripTest::AllSave(TfrmTCDV_C_DBUpDn &w)
{
    QPushButton *button = w.Button(QStringLiteral("btnAllSave"));
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    bool filled = false;
    // (the window may read before the pattern box's loop starts: the step waits for the box)
    TestSteps::WhenModal<TFormDayPlanSaveDlg>(&w, [&](TFormDayPlanSaveDlg *dlg) {
        dlg->CleanUpBoxForTest()->setChecked(false);
        // the offset rows of plan 2's entries: 1, 2, 9, 2, 1, 2, 1, 2, 1
        const int patterns[] = {1, 2, 9, 2, 1, 2, 1, 2, 1};
        for (int r = 0; r < 9; ++r)
            filled = dlg->SetItemText(r, 2, QString::number(patterns[r])) || filled;
        dlg->btnConfirmClick();
    });
    button->click();
    QVERIFY(filled);
}

void TransferRoundTripTest::allUploadThenAllSave_data()
{
    QTest::addColumn<int>("lc");
    QTest::newRow("2004") << Lc2004;
    QTest::newRow("2010 three-lamp") << Lc3L;
    QTest::newRow("2010 four-lamp") << Lc4L;
}

void TransferRoundTripTest::allUploadThenAllSave()
{
    QFETCH(int, lc);
    // the 2010 controllers get the 2004 controller's splits and offsets, so their
    // day plans carry entries too
    if (lc != Lc2004) {
        QStringList columns{"INT_TPLAN", "INT_TPLANINDEX", "INT_OFFSET"};
        for (int n = 1; n <= 8; ++n)
            columns << QStringLiteral("INT_ASPLIT%1").arg(n) << QStringLiteral("INT_BSPLIT%1").arg(n);
        Exec(QStringLiteral("DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = %1").arg(lc));
        Exec(QStringLiteral("INSERT INTO SCS_M_INTTPLAN (INT_LCNO, %1) SELECT %2, %1 FROM SCS_M_INTTPLAN WHERE "
                            "INT_LCNO = %3")
                 .arg(columns.join(QStringLiteral(", ")))
                 .arg(lc)
                 .arg(Lc2004));
    }
    const QMap<QString, QByteArray> downloaded = Download(lc, AllUploadKinds());
    QVERIFY(downloaded.value(QStringLiteral("DayPlan")) != QByteArray(DayPlanSize, 0));

    // the centre forgets the controller's rows (and plan 2 and the weekly and
    // holiday plans of its group)
    for (const char *table : {"SCS_M_INTSTARTUP", "SCS_M_INTSIGMAP", "SCS_M_INTFLSMAP", "SCS_M_TFDTOPERATE",
                              "SCS_M_INTTPLAN", "SCS_M_INTFPLAN", "SCS_M_INTOUTPED", "SCS_M_INTCONFLICT"})
        Exec(QStringLiteral("DELETE FROM %1 WHERE INT_LCNO = %2").arg(QString::fromLatin1(table)).arg(lc));
    Exec(QStringLiteral("DELETE FROM SCS_M_SADPLAN WHERE SA_NO = %1 AND SA_DPLAN = 2").arg(Group));
    Exec(QStringLiteral("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = %1 AND SA_APLAN = 2").arg(Group));
    Exec(QStringLiteral("DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = %1").arg(Group));
    Exec(QStringLiteral("DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = %1").arg(Group));
    if (QTest::currentTestFailed())
        return;

    auto w = Window(lc);
    w->actAllUploadExecute();
    QCOMPARE(Failed(PanelRows(*w)), QStringList());

    AllSave(*w);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Failed(PanelRows(*w)), QStringList());

    // The four-lamp conflict grid has no cell for the fourth lamp of each output
    // (lamp columns 4, 8, .., 32) nor for rows 3, 7, .., 31: the save, made from
    // the grid, clears them (the fixture sets row 30, lamp 32).
    QMap<QString, QByteArray> expected = downloaded;
    if (lc == Lc4L) {
        QByteArray &conflict = expected[QStringLiteral("ConflictMap")];
        for (int r = 0; r < 32; ++r)
            for (int j = 0; j < 32; ++j)
                if (r % 4 == 3 || (j + 1) % 4 == 0)
                    conflict[r * 4 + j / 8] = char(quint8(conflict.at(r * 4 + j / 8)) & ~(0x80 >> (j % 8)));
        QVERIFY(expected.value(QStringLiteral("ConflictMap")) != downloaded.value(QStringLiteral("ConflictMap")));
    }
    const QMap<QString, QByteArray> saved = Read(lc, AllUploadKinds());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString diff = FirstDifference(saved.value(it.key()), it.value());
        QVERIFY2(diff.isEmpty(), qPrintable(it.key() + QStringLiteral(": ") + diff));
    }
}

void TransferRoundTripTest::optionBoard()
{
    const QMap<QString, QByteArray> downloaded = Download(Lc4L, OptionBoardKinds());
    for (const char *table : {"SCS_M_VMSMESSAGE", "SCS_M_VMSSCHEDULE", "SCS_M_CARTIMER"})
        Exec(QStringLiteral("DELETE FROM %1 WHERE INT_LCNO = %2").arg(QString::fromLatin1(table)).arg(Lc4L));
    // the spillback save rewrites the entries the centre holds
    Exec(QStringLiteral("UPDATE SCS_M_INTSPILLBACK2 SET MAIN_RING = 1, MAIN_PHASE = 1, SUB_RING = 1, SUB_PHASE = 1 "
                        "WHERE INT_LCNO = %1").arg(Lc4L));
    if (QTest::currentTestFailed())
        return;

    auto w = Window(Lc4L);
    for (const char *action : {"actUpVMSMsg", "actUpVMSSchd", "actUpCarTimer", "actUpTFDTEx"}) {
        QAction *a = w->Action(QString::fromLatin1(action));
        QVERIFY2(a, action);
        a->trigger();
    }
    for (const char *button : {"btnVMSMsgSave", "btnVMSSchdSave", "btnCarTimerSave", "btnSpillBackSave"}) {
        QPushButton *b = w->Button(QString::fromLatin1(button));
        QVERIFY2(b, button);
        FMsg->clear();
        FMsg->enqueue(mrYes);
        b->click();
        QVERIFY2(FMsg->count() > 0 && FMsg->last().kind == mkInformation, button);
    }

    const QMap<QString, QByteArray> saved = Read(Lc4L, OptionBoardKinds());
    for (auto it = downloaded.cbegin(); it != downloaded.cend(); ++it) {
        const QString diff = FirstDifference(saved.value(it.key()), it.value());
        QVERIFY2(diff.isEmpty(), qPrintable(it.key() + QStringLiteral(": ") + diff));
    }
}

// Each fault fails one frame of the three-lamp controller's all-upload (see the
// frame order in the upload tests): the start-up code (the first request), the
// second half of day plan 3 and the weekly plan.
void TransferRoundTripTest::faultKeepsStoredRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("skip");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("row"); // a part of the failed all-save row's caption
    using F = rcsim::FailMode;
    QTest::newRow("start-up code") << int(F::WrongOpcode) << 0 << "StartUpCode"
                                   << "btnStartupSave"
                                   << "STARTUP";
    QTest::newRow("day plan 3 part 2") << int(F::OversizedData) << 24 << "DayPlan"
                                       << "btnDayPlanSave"
                                       << "일계획";
    QTest::newRow("weekly plan") << int(F::ShortData) << 39 << "WeekPlan"
                                 << "btnWeekPlanSave"
                                 << "주간계획";
}

void TransferRoundTripTest::faultKeepsStoredRows()
{
    QFETCH(int, mode);
    QFETCH(int, skip);
    QFETCH(QString, block);
    QFETCH(QString, button);
    QFETCH(QString, row);
    QList<TKind> kinds;
    for (const TKind &k : AllUploadKinds())
        if (QString::fromLatin1(k.block) == block)
            kinds << k;
    QCOMPARE(kinds.size(), 1);
    Download(Lc3L, AllUploadKinds());
    // the controller holds something other than the centre
    const QByteArray centre = Read(Lc3L, kinds).value(block);
    QByteArray other = centre;
    for (int i = 0; i < other.size(); ++i)
        other[i] = char(quint8(other.at(i)) ^ 0x01);
    QVERIFY(F.Store->setBlock(Lc3L, block, other));

    auto w = Window(Lc3L);
    F.Sim->setFailure(rcsim::FailMode(mode), rcsim::PortScope::Control, skip, 1);
    w->actAllUploadExecute();
    F.Sim->clearFailure();
    QCOMPARE(Failed(PanelRows(*w)).size(), 1);

    // a click: refused with a warning, the rows stay
    for (QCheckBox *c : w->DayPlanChecks())
        c->setChecked(false);
    w->DayPlanChecks()[2]->setChecked(true); // plan 3
    FMsg->clear();
    FMsg->enqueue(mrYes);
    w->Button(button)->click();
    QVERIFY(FMsg->count() > 0);
    QCOMPARE(int(FMsg->last().kind), int(mkWarning));
    COMPARE_BLOCK(Read(Lc3L, kinds).value(block), centre);

    // the all-save: that kind's row fails, the rows stay
    FMsg->clear();
    AllSave(*w);
    const QStringList failed = Failed(PanelRows(*w));
    QVERIFY(!failed.isEmpty());
    for (const QString &caption : failed)
        QVERIFY2(caption.contains(row), qPrintable(caption));
    COMPARE_BLOCK(Read(Lc3L, kinds).value(block), centre);
}

QTEST_MAIN(TransferRoundTripTest)
#include "tst_transfer_roundtrip.moc"
