// The SD extended command page of the controller database window against the
// simulated centre server: the controls downloaded (98) leave the block written
// by hand in the controller, the reset empties them and the upload (100) shows
// the same controls again; the detector tolerance that is no item selects nothing
// and downloads 10; the edits are bounded by their fields; the download asks
// first; a failed upload keeps the controls and zeroes the block.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "transfer/ExtCmdPage.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

namespace {
// Drives the extended-command page of one controller window: each test gets a fresh window bound
// to controller Lc3L, sets controls by object name, presses buttons or triggers actions, then
// checks the controls (read back through Values), the block the simulator's store holds or the
// executor's buffer, and the event rows in SCS_L_USERCONTROL. Message boxes take their answers
// from FBoxes' queue, so a test enqueues the answer before the action that asks. init clears the
// simulator's capture, failures, the store and the event table, so counts and rows start empty.
// kDb names the database that both the console and the test connection open.
const QString kDb = QStringLiteral("transfer_extcmd_page");

// Control values by control name: spin edits and numbers their value, check
// boxes 1 for ticked, cbxExtCmd15 its item index.
using TValues = QMap<QString, int>;

// The sample controls and the block they make, written by hand from the block's
// layout (byte, field, bits).
TValues SampleValues()
{
    return {{"ExtCmd01", 10},   {"ExtCmd02", 20},   {"ExtCmd03", 30},   {"ExtCmd04", 40},   {"ExtCmd05", 50},
            {"ExtCmd06", 60},   {"ExtCmd07", 70},   {"ExtCmd08", 200},  {"ExtCmd09_2", 1},  {"ExtCmd09_3", 1},
            {"ExtCmd10_1", 1},  {"ExtCmd10_4", 1},  {"ExtCmd10_7", 1},  {"ExtCmd11_6", 1},  {"ExtCmd11_8", 1},
            {"ExtCmd12_1", 3},  {"ExtCmd12_5", 8},  {"ExtCmd13_7", 2},  {"ExtCmd13_4", 5},  {"ExtCmd13_1", 6},
            {"ExtCmd14_2", 1},  {"ExtCmd14_8", 1},  {"cbxExtCmd15", 2}, {"ExtCmd16_5", 1},  {"ExtCmd17_1", 1},
            {"ExtCmd17_3", 1}};
}
// cmd01..cmd08 = 10 .. 70, 200; cmd09 bits 1, 2; cmd10 bits 0, 3, 6; cmd11 bits 5, 7;
// cmd12 3 | 8 << 4; cmd13 6 | 5 << 3 | 2 << 6; cmd14 bits 1, 7; cmd15 30; cmd16 bit 4;
// cmd17 bits 0, 2.
const QByteArray kSampleBlock = QByteArray::fromHex("0a 14 1e 28 32 3c 46 c8 06 49 a0 83 ae 82 1e 10 05");
} // namespace

// Slots run in declaration order, each between init and cleanup; the private helpers reach
// controls by object name, so a renamed control marks the test failed in SetValues or Click
// instead of being skipped.
class TransferExtCmdPageTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void captions_data();
    void captions();
    void editsBoundedByFields_data();
    void editsBoundedByFields();
    void buttonsNeedController();
    void downloadThenUploadShowsSameControls();
    void downloadAnsweredNoSendsNothing();
    void tolerance_data();
    void tolerance();
    void failedUploadKeepsControls();

private:
    void SetValues(const TValues &values);
    void Click(const QString &button);
    TValues Values() const;
    QList<int> CapturedOpcodes() const;
    QStringList EventRows() const;
    // F is the console with the simulator (Sim) and block store (Store), opened once for the whole
    // case; FDb is a second connection on the same database, used to read and clear event rows.
    TRcSimConsole F;
    QSqlDatabase FDb;
    // FBoxes holds scripted answers for message boxes and records each box shown; it is rebuilt
    // per test, so its count starts at 0.
    std::unique_ptr<ScriptedMsgDlg> FBoxes;
    // FWindow owns the page; FPage points into it and is valid only between init and cleanup.
    std::unique_ptr<TfrmTCDV_C_DBUpDn> FWindow;
    TExtCmdPage *FPage = nullptr;
};

void TransferExtCmdPageTest::initTestCase()
{
    // Open returns an error text, empty on success.
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    FDb = TestDb::open(kDb, QStringLiteral("tst_transfer_extcmd_page"));
    QVERIFY(FDb.isOpen());
}

void TransferExtCmdPageTest::cleanupTestCase()
{
    F.Close();
}

void TransferExtCmdPageTest::init()
{
    // Captions and expected event texts are Korean, and captions switches to English, so every
    // test starts back in Korean.
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    // Failures, captured packets, stored blocks and event rows from one test would otherwise show
    // up in the next test's comparisons.
    F.Sim->clearFailure();
    F.Sim->clearCapture();
    F.Store->clear();
    QSqlQuery(FDb).exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL"));
    FBoxes = std::make_unique<ScriptedMsgDlg>();
    FWindow = std::make_unique<TfrmTCDV_C_DBUpDn>();
    // The unique_ptr owns the window, so closing it must not also delete it.
    FWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    FWindow->Executor().ShowProgress = false;
    // A non-zero controller enables the page's buttons; buttonsNeedController checks the 0 case.
    FWindow->SetTCDV_ID(Lc3L);
    // The page sits on the SD protocol tab; a missing page fails the test here.
    FPage = FWindow->Tab(ttSDProtocol)->findChild<TExtCmdPage *>();
    QVERIFY(FPage);
}

void TransferExtCmdPageTest::cleanup()
{
    // Protocol errors are read first, and the verdict comes last so the window and boxes are
    // released even when it fails.
    const QStringList errors = F.Store->protocolErrors();
    // FPage points into the window, so it is cleared before the window is destroyed.
    FPage = nullptr;
    FWindow.reset();
    FBoxes.reset();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

void TransferExtCmdPageTest::SetValues(const TValues &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QWidget *w = FPage->findChild<QWidget *>(it.key());
        QVERIFY2(w, qPrintable(it.key()));
        // Widgets of other types are left unchanged; a spin box clamps a value outside its range.
        if (auto *s = qobject_cast<QSpinBox *>(w))
            s->setValue(it.value());
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setChecked(it.value() != 0);
        else if (auto *b = qobject_cast<QComboBox *>(w))
            b->setCurrentIndex(it.value());
    }
}

void TransferExtCmdPageTest::Click(const QString &button)
{
    auto *b = FPage->findChild<QPushButton *>(button);
    // Clicking a disabled button does nothing, so a disabled one fails here instead of letting the
    // test pass silently.
    QVERIFY2(b && b->isEnabled(), qPrintable(button));
    b->click();
}

// Every control that holds something other than 0, unticked or no item.
TValues TransferExtCmdPageTest::Values() const
{
    // Zero spins and unticked boxes are left out, so an empty map means every control is cleared,
    // and SampleValues, which holds no zeros, compares whole.
    TValues v;
    for (QSpinBox *s : FPage->findChildren<QSpinBox *>())
        if (s->value() != 0)
            v.insert(s->objectName(), s->value());
    for (QCheckBox *c : FPage->findChildren<QCheckBox *>())
        if (c->isChecked())
            v.insert(c->objectName(), 1);
    // An index of -1 means no item; index 0 is a real item and is kept.
    if (FPage->cbxExtCmd15->currentIndex() >= 0)
        v.insert(QStringLiteral("cbxExtCmd15"), FPage->cbxExtCmd15->currentIndex());
    return v;
}

// The opcodes of the requests to a controller that reached the simulator.
QList<int> TransferExtCmdPageTest::CapturedOpcodes() const
{
    QList<int> ops;
    for (const rcsim::CapturedPacket &p : F.Sim->captured())
        if (p.control && p.head.kind == 1) // requests to a controller, not the closing packets
            ops << p.head.opcode;
    return ops;
}

// The event rows of the runs: "code/value/text".
QStringList TransferExtCmdPageTest::EventRows() const
{
    QStringList rows;
    QSqlQuery q(FDb);
    // Ordered by creation date, so a download row comes before the later upload row.
    q.exec(QStringLiteral("SELECT CTL_CODE, CTL_VALUE, CTL_DESC FROM SCS_L_USERCONTROL ORDER BY CTL_CREDATE"));
    while (q.next())
        rows << QStringLiteral("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toString());
    return rows;
}

void TransferExtCmdPageTest::captions_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("korean");
    QTest::addColumn<QString>("english");
    QTest::newRow("group") << "gbxExtCmd" << "확장명령" << "Extended Command";
    QTest::newRow("download") << "btnExtCmdDownload" << "다운로드" << "Download";
    QTest::newRow("upload") << "btnExtCmdUpload" << "업로드" << "Upload";
    QTest::newRow("reset") << "btnExtCmdReset" << "초기화" << "Reset";
    QTest::newRow("red-fail detection") << "ExtCmd09_1" << "RED-FAIL 가능여부" << "RED-FAIL Enabled";
    QTest::newRow("cmd09 bit 3") << "ExtCmd09_4" << "RESERVED" << "RESERVED";
    QTest::newRow("pedestrian actuation") << "ExtCmd10_4" << "보행자 감응" << "Pedestrian Actuation";
    QTest::newRow("green conflict check") << "ExtCmd11_6" << "GREEN 모순체크" << "GREEN Conflict Check";
    QTest::newRow("cmd11 bit 7") << "ExtCmd11_8" << "RESERVED" << "RESERVED";
    QTest::newRow("linked-lamp group") << "gbxExtCmd14" << "연등점멸 LSU" << "Linked-Lamp Flashing LSU";
    QTest::newRow("linked-lamp LSU 3") << "ExtCmd14_3" << "LSU3" << "LSU3";
    QTest::newRow("cmd17 bit 7") << "ExtCmd17_8" << "RESERVED" << "RESERVED";
}

void TransferExtCmdPageTest::captions()
{
    QFETCH(QString, control);
    QFETCH(QString, korean);
    QFETCH(QString, english);
    // Reads the caption afresh on each call so the language switch is seen; a missing control
    // yields a text naming it, which fails both comparisons.
    const auto text = [this, &control]() -> QString {
        QWidget *w = FPage->findChild<QWidget *>(control);
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            return b->text();
        if (auto *g = qobject_cast<QGroupBox *>(w))
            return g->title();
        return QStringLiteral("no control %1").arg(control);
    };
    QCOMPARE(text(), korean);
    // The switch relabels the open page; no new window is built.
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
    QCOMPARE(text(), english);
}

void TransferExtCmdPageTest::editsBoundedByFields_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("maximum");
    QTest::newRow("LSU1 red-fail value") << "ExtCmd01" << 255;
    QTest::newRow("LSU8 red-fail value") << "ExtCmd08" << 255;
    QTest::newRow("ring A train phase") << "ExtCmd12_1" << 8;
    QTest::newRow("ring B train phase") << "ExtCmd12_5" << 8;
    QTest::newRow("version bits 6-7") << "ExtCmd13_7" << 3;
    QTest::newRow("version bits 3-5") << "ExtCmd13_4" << 7;
    QTest::newRow("version bits 0-2") << "ExtCmd13_1" << 7;
}

void TransferExtCmdPageTest::editsBoundedByFields()
{
    QFETCH(QString, control);
    QFETCH(int, maximum);
    auto *s = FPage->findChild<QSpinBox *>(control);
    QVERIFY(s);
    QCOMPARE(s->minimum(), 0);
    QCOMPARE(s->maximum(), maximum);
    // The spin box clamps to its maximum instead of keeping the old value.
    s->setValue(maximum + 1);
    QCOMPARE(s->value(), maximum);
}

void TransferExtCmdPageTest::buttonsNeedController()
{
    // A separate window bound to controller 0, so the fixture's window stays untouched.
    TfrmTCDV_C_DBUpDn none;
    none.SetTCDV_ID(0);
    auto *page = none.Tab(ttSDProtocol)->findChild<TExtCmdPage *>();
    QVERIFY(page);
    for (QPushButton *b : page->Buttons())
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    // the action itself sends nothing without a controller
    FBoxes->enqueue(mrYes);
    page->actExtCmdDownload->trigger();
    QCOMPARE(CapturedOpcodes(), QList<int>());
    // The fixture's window, bound to Lc3L, has every button enabled.
    for (QPushButton *b : FPage->Buttons())
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
}

void TransferExtCmdPageTest::downloadThenUploadShowsSameControls()
{
    SetValues(SampleValues());
    // The download asks first; the queued Yes lets it go on.
    FBoxes->enqueue(mrYes);
    Click(QStringLiteral("btnExtCmdDownload"));
    // the question, then the block in the controller
    QCOMPARE(FBoxes->count(), 1);
    QCOMPARE(FBoxes->last().text, QStringLiteral("다운로드를 실행하시겠습니까?"));
    QCOMPARE(FBoxes->last().caption, QStringLiteral("실행 확인"));
    // The store now holds kSampleBlock's 17 bytes for Lc3L.
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("ExtCmd")), kSampleBlock);
    // the reset empties every control without an exchange
    Click(QStringLiteral("btnExtCmdReset"));
    QCOMPARE(Values(), TValues());
    // The executor's buffer is zeroed too, so the following upload can only refill the controls
    // from the controller.
    QCOMPARE(FWindow->Executor().Buffers.FExtCmd, QByteArray(17, 0));
    Click(QStringLiteral("btnExtCmdUpload"));
    // Every control matches the values set before the download, so packing and unpacking agree for
    // each field.
    QCOMPARE(Values(), SampleValues());
    QCOMPARE(FWindow->Executor().Buffers.FExtCmd, kSampleBlock);
    // only the download asked; one event row per run
    QCOMPARE(FBoxes->count(), 1);
    // 98 is the download and 100 the upload; the reset sent nothing between them.
    QCOMPARE(CapturedOpcodes(), (QList<int>{98, 100}));
    // Each event row is code 14, the opcode, and the run's text with its result.
    QCOMPARE(EventRows(), (QStringList{QStringLiteral("14/98/확장명령 다운로드:성공"),
                                       QStringLiteral("14/100/확장명령 업로드:성공")}));
}

void TransferExtCmdPageTest::downloadAnsweredNoSendsNothing()
{
    SetValues(SampleValues());
    FBoxes->enqueue(mrNo);
    // Triggering the action goes through the same question as the button.
    FPage->actExtCmdDownload->trigger();
    QCOMPARE(FBoxes->count(), 1);
    QCOMPARE(CapturedOpcodes(), QList<int>());
    // The store's block for Lc3L is still all zero, as nothing reached the controller.
    QCOMPARE(F.Store->block(Lc3L, QStringLiteral("ExtCmd")), QByteArray(17, 0));
    QCOMPARE(EventRows(), QStringList());
}

void TransferExtCmdPageTest::tolerance_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("downloaded");
    // Item 0 stands for 10 and item 2 for 30.
    QTest::newRow("10, the first item") << 10 << 0 << 10;
    QTest::newRow("30, the last item") << 30 << 2 << 30;
    QTest::newRow("25 selects nothing, downloads 10") << 25 << -1 << 10;
    QTest::newRow("0 selects nothing, downloads 10") << 0 << -1 << 10;
}

void TransferExtCmdPageTest::tolerance()
{
    QFETCH(int, stored);
    QFETCH(int, item);
    QFETCH(int, downloaded);
    // cmd15 with the SCU version 1.23 around it
    QByteArray block(17, 0);
    // 0x53 is 01 010 011 in binary, which the upload splits into 1 for bits 6-7, 2 for bits 3-5
    // and 3 for bits 0-2, as checked below.
    block[12] = char(0x53);
    block[14] = char(stored);
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("ExtCmd"), block));
    // Item 1 is chosen beforehand, so a stored value matching no item must clear the selection
    // rather than leave the old one.
    FPage->cbxExtCmd15->setCurrentIndex(1);
    FPage->actExtCmdUpload->trigger();
    // -1 for a value with no item, such as 25 or 0.
    QCOMPARE(FPage->cbxExtCmd15->currentIndex(), item);
    QCOMPARE(Values().value(QStringLiteral("ExtCmd13_7")), 1);
    QCOMPARE(Values().value(QStringLiteral("ExtCmd13_4")), 2);
    QCOMPARE(Values().value(QStringLiteral("ExtCmd13_1")), 3);
    // With no item selected the download sends 10, the first item's value, and byte 12 goes back
    // unchanged.
    FBoxes->enqueue(mrYes);
    FPage->actExtCmdDownload->trigger();
    QByteArray expected(17, 0);
    expected[12] = char(0x53);
    expected[14] = char(downloaded);
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("ExtCmd")), expected);
}

void TransferExtCmdPageTest::failedUploadKeepsControls()
{
    SetValues(SampleValues());
    // The buffer holds a full block before the upload, so the test can see the failure zero it.
    FWindow->Executor().Buffers.FExtCmd = kSampleBlock;
    // The controller's reply on the control port carries a wrong opcode.
    F.Sim->setFailure(rcsim::FailMode::WrongOpcode, rcsim::PortScope::Control);
    FPage->actExtCmdUpload->trigger();
    // Controls keep the values set before the failed run; only the buffer is cleared.
    QCOMPARE(Values(), SampleValues());
    QCOMPARE(FWindow->Executor().Buffers.FExtCmd, QByteArray(17, 0));
    // One failure row, carrying the upload's opcode.
    QCOMPARE(EventRows(), QStringList{QStringLiteral("14/100/확장명령 업로드:실패")});
}

QTEST_MAIN(TransferExtCmdPageTest)
#include "tst_transfer_extcmd_page.moc"
