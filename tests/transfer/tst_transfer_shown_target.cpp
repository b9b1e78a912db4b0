// What the controller database window sends is what it shows: a download after
// another number was typed into the number box without Enter goes to the
// controller the window holds, which the box shows again and the question names;
// the extended command's cmd12 and cmd13 numbers go back as their edits show them,
// a number read above the edit's range shown as read, a changed one as changed.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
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
#include "transfer/ExtCmdHistory.h"
#include "transfer/ExtCmdPage.h"
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "transfer/HolydayPlanRows.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

namespace {
const QString kDb = QStringLiteral("transfer_shown_target");

// An extended-command block: cmd12 at byte 11, cmd13 at byte 12, cmd15 20.
QByteArray ExtBlock(int cmd12, int cmd13)
{
    QByteArray b = QByteArray::fromHex("0000000000000000" "00" "0000" "00" "00" "00" "14" "0000");
    b[11] = char(cmd12);
    b[12] = char(cmd13);
    return b;
}
} // namespace

class TransferShownTargetTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void typedNumberWithoutEnter_data();
    void typedNumberWithoutEnter();
    void enteredNumberTakesTheDownload();
    void extCmdRoundTrip_data();
    void extCmdRoundTrip();
    void extCmdSendsWhatTheOperatorSet();
    void holidayDialogAsksBeforeDroppingEdits();

private:
    std::unique_ptr<TfrmTCDV_C_DBUpDn> Window(int lc);

    TRcSimConsole F;
    ScriptedMsgDlg *FMsg = nullptr;
};

void TransferShownTargetTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    FMsg = new ScriptedMsgDlg;
    FMsg->setDefaultAnswerForTest(mrYes);
}

void TransferShownTargetTest::cleanupTestCase()
{
    delete FMsg;
    F.Close();
}

void TransferShownTargetTest::init()
{
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    F.Sim->clearFailure();
    FMsg->clear();
}

std::unique_ptr<TfrmTCDV_C_DBUpDn> TransferShownTargetTest::Window(int lc)
{
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Executor().ShowProgress = false;
    w->WalkPauseMs = 0;
    w->show();
    w->SetTCDV_ID(lc);
    return w;
}

// The window holds 903; "902" is typed without Enter; the flash-map download.
// Yes: 903 gets its flash map, 902 nothing; No: nothing is sent. Either way the
// box and the name show 903 again, and the question named it.
void TransferShownTargetTest::typedNumberWithoutEnter_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(mrYes);
    QTest::newRow("no") << int(mrNo);
}

void TransferShownTargetTest::typedNumberWithoutEnter()
{
    QFETCH(int, answer);
    const QByteArray empty(FlashMapGolden(Lc4L).size(), 0);
    QVERIFY(F.Store->setBlock(Lc4L, QStringLiteral("FlashMap"), empty));
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("FlashMap"), QByteArray(FlashMapGolden(Lc3L).size(), 0)));
    auto w = Window(Lc4L);
    auto *box = w->findChild<QLineEdit *>(QStringLiteral("edtTCDV"));
    auto *name = w->findChild<QLabel *>(QStringLiteral("lblTCDV_NAME"));
    QVERIFY(box && name);
    QCOMPARE(name->text(), QStringLiteral("사색"));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("902"));
    QCOMPARE(box->text(), QStringLiteral("902"));
    QCOMPARE(name->text(), QStringLiteral("삼색")); // typing shows the typed number's name
    QCOMPARE(w->TCDV_ID(), Lc4L);                   // without Enter nothing is applied

    FMsg->clear();
    FMsg->enqueue(answer);
    QPushButton *download = w->Button(QStringLiteral("btnFlashMapDownload"));
    QVERIFY(download && download->isEnabled());
    download->click();
    QCOMPARE(FMsg->count(), 1);
    QCOMPARE(FMsg->last().text, QStringLiteral("903 사색 교차로에 다운로드를 실행하시겠습니까?"));
    QCOMPARE(FMsg->last().caption, QStringLiteral("실행 확인"));
    QCOMPARE(box->text(), QStringLiteral("903"));
    QCOMPARE(name->text(), QStringLiteral("사색"));
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("FlashMap")), QByteArray(FlashMapGolden(Lc3L).size(), 0));
    COMPARE_BLOCK(F.Store->block(Lc4L, QStringLiteral("FlashMap")), answer == mrYes ? FlashMapGolden(Lc4L) : empty);

    // the next download, with the box showing the controller, asks as always
    FMsg->clear();
    FMsg->enqueue(mrNo);
    download->click();
    QCOMPARE(FMsg->count(), 1);
    QCOMPARE(FMsg->last().text, QStringLiteral("다운로드를 실행하시겠습니까?"));
}

// Enter applies the typed number: the download goes to it.
void TransferShownTargetTest::enteredNumberTakesTheDownload()
{
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("FlashMap"), QByteArray(FlashMapGolden(Lc3L).size(), 0)));
    auto w = Window(Lc4L);
    auto *box = w->findChild<QLineEdit *>(QStringLiteral("edtTCDV"));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("902"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(w->TCDV_ID(), Lc3L);
    FMsg->clear();
    FMsg->enqueue(mrYes);
    w->Button(QStringLiteral("btnFlashMapDownload"))->click();
    QCOMPARE(FMsg->last().text, QStringLiteral("다운로드를 실행하시겠습니까?"));
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("FlashMap")), FlashMapGolden(Lc3L));
}

// Every number the cmd12 and cmd13 edits can show, read and sent back unchanged:
// the edits show them as read (cmd12 up to its four bits, above the edit's 8).
void TransferShownTargetTest::extCmdRoundTrip_data()
{
    QTest::addColumn<int>("cmd12");
    QTest::addColumn<int>("cmd13");
    for (int v = 0; v <= 15; ++v)
        QTest::addRow("cmd12 %d/%d", v, 15 - v) << (v | (15 - v) << 4) << ((v & 3) << 6 | (v & 7) << 3 | ((7 - v) & 7));
}

void TransferShownTargetTest::extCmdRoundTrip()
{
    QFETCH(int, cmd12);
    QFETCH(int, cmd13);
    const QByteArray block = ExtBlock(cmd12, cmd13);
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("ExtCmd"), block));
    auto w = Window(Lc3L);
    auto *page = w->Tab(ttSDProtocol)->findChild<TExtCmdPage *>();
    QVERIFY(page);
    page->actExtCmdUpload->trigger();
    const auto shown = [page](const char *name) { return page->findChild<QSpinBox *>(QString::fromLatin1(name))->value(); };
    QCOMPARE(shown("ExtCmd12_1"), cmd12 & 0x0F);
    QCOMPARE(shown("ExtCmd12_5"), cmd12 >> 4);
    QCOMPARE(shown("ExtCmd13_7"), cmd13 >> 6);
    QCOMPARE(shown("ExtCmd13_4"), (cmd13 >> 3) & 7);
    QCOMPARE(shown("ExtCmd13_1"), cmd13 & 7);
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("ExtCmd"), QByteArray(ExtCmd::BlockSize, 0)));
    FMsg->clear();
    page->actExtCmdDownload->trigger();
    QCOMPARE(FMsg->count(), 1); // the question, no refusal
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("ExtCmd")), block);
}

// cmd12 read as 9: the edit shows 9; the operator sets 3, then 8: 8 is sent. The
// other number, untouched at 15, goes back as shown.
void TransferShownTargetTest::extCmdSendsWhatTheOperatorSet()
{
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("ExtCmd"), ExtBlock(0xF9, 0)));
    auto w = Window(Lc3L);
    auto *page = w->Tab(ttSDProtocol)->findChild<TExtCmdPage *>();
    page->actExtCmdUpload->trigger();
    auto *low = page->findChild<QSpinBox *>(QStringLiteral("ExtCmd12_1"));
    QCOMPARE(low->value(), 9);
    low->setValue(3);
    low->setValue(8);
    page->actExtCmdDownload->trigger();
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("ExtCmd")), ExtBlock(0xF8, 0));
    // a fresh upload of numbers the edit offers narrows it to its own range again
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("ExtCmd"), ExtBlock(0x21, 0)));
    page->actExtCmdUpload->trigger();
    QCOMPARE(low->maximum(), 8);
    QCOMPARE(low->value(), 1);
}

// The holiday all-download dialog with an edit: Esc and the close button each ask
// once; No keeps the dialog and the edit, Yes closes it. Without edits it closes
// without a question.
void TransferShownTargetTest::holidayDialogAsksBeforeDroppingEdits()
{
    const QString question = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");
    QPointer<TFormHolydayAllDownloadDlg> clean = TFormHolydayAllDownloadDlg::Open(nullptr, 50);
    QVERIFY(clean);
    FMsg->clear();
    clean->close();
    QCOMPARE(FMsg->count(), 0);
    QVERIFY(!clean || !clean->isVisible());
    delete clean.data();

    QPointer<TFormHolydayAllDownloadDlg> dlg = TFormHolydayAllDownloadDlg::Open(nullptr, 50);
    QVERIFY(dlg);
    const int rec = dlg->RecordOfGroupForTest(50);
    QVERIFY(rec >= 0);
    QVERIFY(dlg->Model()->EditValue(rec, HolidayPlan::CellPos(2, 2), 8));
    const auto kept = [&] { return dlg && dlg->EntryTextForTest(rec, 2, 2) == QLatin1String("8"); };
    // Esc, where the focus is
    FMsg->clear();
    FMsg->enqueue(mrNo);
    QWidget *focus = dlg->focusWidget() ? dlg->focusWidget() : dlg.data();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(focus, &esc);
    QCoreApplication::processEvents();
    QCOMPARE(FMsg->count(), 1);
    QCOMPARE(FMsg->last().text, question);
    QVERIFY(dlg && dlg->isVisible());
    QVERIFY(kept());
    // the close button
    FMsg->clear();
    FMsg->enqueue(mrNo);
    dlg->close();
    QCOMPARE(FMsg->count(), 1);
    QVERIFY(dlg && dlg->isVisible());
    QVERIFY(kept());
    FMsg->clear();
    FMsg->enqueue(mrYes);
    dlg->close();
    QCOMPARE(FMsg->count(), 1);
    QVERIFY(!dlg || !dlg->isVisible());
    delete dlg.data();
}

QTEST_MAIN(TransferShownTargetTest)
#include "tst_transfer_shown_target.moc"
