// The transfer texts that are built in code read the interface language: the UPS
// status and control replies as the status page shows them, the holiday download's
// row labels and status lines, and the holiday download dialog's own captions,
// buttons, actions and header bands; in Korean they read as before.
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "TestConsoleFolder.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/texts/siLang.h"
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "transfer/HolydayPlanRows.h"
#include "transfer/SystemInfoRows.h"
#include "transfer/TransferExecutor.h"

using namespace SystemInfo;

namespace {

using TRows = QHash<int, QString>;

// True for any precomposed Hangul syllable, U+AC00 to U+D7A3; separate jamo are not counted.
bool HasHangul(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3)
            return true;
    return false;
}

// A UPS status record of 24 bytes with the given bytes set.
QByteArray UpsRecord(const QHash<int, quint8> &bytes)
{
    // Every byte not named stays zero.
    QByteArray b(24, 0);
    for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
        b[it.key()] = char(it.value());
    return b;
}

struct TLanguage
{
    // Sets the language for a scope and goes back to Korean when leaving it, including the early
    // return of a failed check.
    explicit TLanguage(int language) { TsiLangDispatcher::instance()->SetActiveLanguage(language); }
    ~TLanguage() { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); }
};

} // namespace

// Lets QTest data columns hold a TRows.
Q_DECLARE_METATYPE(TRows)

class TransferEnglishTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(TestConsole::LoadLanguage()); }

    void upsStatus_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("record");
        // Row index mapped to its expected text; rows left out are not checked.
        QTest::addColumn<TRows>("rows");
        // Input 4 (low-voltage outage), charging, battery normal; transformer
        // overheated, no overload, module 1 present; cell 1 of module 1 to be
        // replaced; 20 degrees below zero; module 1 cells of 1 to 4 mV.
        const QByteArray outage = UpsRecord({{0, 0x14}, {1, 0x11}, {2, 0x01}, {10, 0x94}, {11, 1}, {12, 2}, {13, 3}, {14, 4}});
        QTest::newRow("ko outage") << int(TsiLangDispatcher::LangKorean) << outage
                                   << TRows{{0, "저전압정전"},
                                            {1, "충전 중"},
                                            {2, "정상"},
                                            {3, "트랜스 : 과열, 과부화 : 정상"},
                                            {4, "모듈#1 : 존재, 모듈#2 : NONE, 모듈#3 : NONE"},
                                            {5, "셀#1 : 교체필요, 셀#2 : 정상, 셀#3 : 정상, 셀#4 : 정상"},
                                            {12, "영하 20도"},
                                            {13, "셀#1 : 1 mV, 셀#2 : 2 mV, 셀#3 : 3 mV, 셀#4 : 4 mV"}};
        QTest::newRow("en outage") << int(TsiLangDispatcher::LangEnglish) << outage
                                   << TRows{{0, "Low-Voltage Outage"},
                                            {1, "Charging"},
                                            {2, "Normal"},
                                            {3, "Transformer : Overheated, Overload : Normal"},
                                            {4, "Module#1 : Present, Module#2 : NONE, Module#3 : NONE"},
                                            {5, "Cell#1 : To Be Replaced, Cell#2 : Normal, Cell#3 : Normal, Cell#4 : Normal"},
                                            {12, "Below Zero 20 degrees"},
                                            {13, "Cell#1 : 1 mV, Cell#2 : 2 mV, Cell#3 : 3 mV, Cell#4 : 4 mV"}};
        // Input 7 (test outage), stopped, battery low; overload bypassed; 5 above zero.
        const QByteArray test = UpsRecord({{0, 0x27}, {1, 0x02}, {10, 0x05}});
        QTest::newRow("en test outage") << int(TsiLangDispatcher::LangEnglish) << test
                                        << TRows{{0, "Test Outage"},
                                                 {1, "Stopped"},
                                                 {2, "Low Voltage"},
                                                 {3, "Transformer : Normal, Overload : BYPASS"},
                                                 {12, "Above Zero 5 degrees"}};
        // Input 8 has no text in either language.
        QTest::newRow("en input 8") << int(TsiLangDispatcher::LangEnglish) << UpsRecord({{0, 0x08}}) << TRows{{0, ""}};
    }
    void upsStatus()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, record);
        QFETCH(TRows, rows);
        const TLanguage lang(language);
        const TUpsStatusView v = UpsStatusView(record);
        // Each of the four records gives 17 values.
        QCOMPARE(v.Values.size(), 17);
        // Only the rows named in the data are compared.
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            QCOMPARE(v.Values.at(it.key()), it.value());
    }

    void upsControlResult_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("none");
        QTest::newRow("ko") << int(TsiLangDispatcher::LangKorean) << "제어요청 완료" << "UPS 응답없음";
        QTest::newRow("en") << int(TsiLangDispatcher::LangEnglish) << "Control Requested" << "No UPS Reply";
    }
    void upsControlResult()
    {
        QFETCH(int, language);
        QFETCH(QString, done);
        QFETCH(QString, none);
        const TLanguage lang(language);
        // 3 reads as a completed request and 0 as no reply; no other value is checked.
        QCOMPARE(UpsControlResult(3), done);
        QCOMPARE(UpsControlResult(0), none);
    }

    void holidayTexts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("cancelled");
        QTest::addColumn<QString>("caption");
        QTest::newRow("ko") << int(TsiLangDispatcher::LangKorean) << QStringList{"월", "일", "플랜번호"}
                            << "7: 신사역 다운로드중... (실패건수 : 1 / 5)" << "다운로드 완료 (실패건수 : 0 / 5)"
                            << "다운로드 취소 (실패건수 : 2 / 10)" << "특수일계획 다운로드";
        // The station name is data, so it stays Korean in the English progress line.
        QTest::newRow("en") << int(TsiLangDispatcher::LangEnglish) << QStringList{"Month", "Day", "Plan No."}
                            << "7: 신사역 downloading... (Fail Count : 1 / 5)" << "Download done (Fail Count : 0 / 5)"
                            << "Download cancelled (Fail Count : 2 / 10)" << "Holiday Plan Download";
    }
    void holidayTexts()
    {
        QFETCH(int, language);
        QFETCH(QStringList, labels);
        QFETCH(QString, progress);
        QFETCH(QString, done);
        QFETCH(QString, cancelled);
        QFETCH(QString, caption);
        const TLanguage lang(language);
        QCOMPARE(HolidayPlan::RowLabels(), labels);
        // Arguments are number 7, the name, and 1 failure out of 5.
        QCOMPARE(HolidayPlan::ProgressText(7, QStringLiteral("신사역"), 1, 5), progress);
        QCOMPARE(HolidayPlan::EndText(false, 0, 5), done);
        // true marks the run as cancelled.
        QCOMPARE(HolidayPlan::EndText(true, 2, 10), cancelled);
        QCOMPARE(HolidayPlan::RunCaption(), caption);
        // The copied row carries the labels the grid shows and still pastes back.
        HolidayPlan::TGroupRow row;
        row.SaNo = 3;
        row.Cells[0] = QStringLiteral("1");
        const QString text = HolidayPlan::CopyRowText(row);
        // The copied text carries the labels joined by tabs.
        QVERIFY(text.contains(labels.join(QLatin1Char('\t'))));
        QStringList back;
        // Pasting recovers the cells even though the text holds the labels too.
        QVERIFY(HolidayPlan::PasteRowText(text, &back));
        QCOMPARE(back, row.Cells);
    }

    // The all-download's row of a day plan names the plan in the interface language.
    void allRunDayPlanRow_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ko") << int(TsiLangDispatcher::LangKorean) << "전체 다운로드" << "일계획 다운로드"
                            << "일계획 다운로드(일계획: #03)";
        QTest::newRow("en") << int(TsiLangDispatcher::LangEnglish) << "All Download" << "Day Plan Download"
                            << "Day Plan Download(Day Plan: #03)";
    }
    void allRunDayPlanRow()
    {
        QFETCH(int, language);
        QFETCH(QString, panel);
        QFETCH(QString, caption);
        QFETCH(QString, expected);
        const TLanguage lang(language);
        // The panel is passed twice, and plan 3 is printed zero-padded as #03.
        QCOMPARE(TTransferExecutor::AllRunRowCaption(panel, panel, caption, 3), expected);
    }

    // The dialog in English: no caption, button, action or header of it reads Korean.
    void holidayDialogReadsEnglish()
    {
        const TLanguage lang(TsiLangDispatcher::LangEnglish);
        auto dlg = std::make_unique<TFormHolydayAllDownloadDlg>(nullptr);
        // Cleared so that the unique_ptr is the only owner that deletes the dialog.
        dlg->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Download to All Intersections"));
        QStringList korean;
        // Collects every Korean text, so a failure lists all of them at once.
        for (const QAction *a : dlg->findChildren<QAction *>())
            if (HasHangul(a->text()))
                korean << a->objectName() + ": " + a->text();
        for (const QPushButton *b : dlg->findChildren<QPushButton *>())
            if (HasHangul(b->text()))
                korean << b->objectName() + ": " + b->text();
        const TGridModel *m = dlg->gtvGrid->GridModel();
        // Column captions and header bands are both checked.
        for (const TGridColumn &c : m->Columns())
            if (HasHangul(c.Caption) || HasHangul(c.Band))
                korean << c.Name + ": " + c.Caption + " / " + c.Band;
        QVERIFY2(korean.isEmpty(), qPrintable(korean.join(QLatin1Char('\n'))));
        // The select button reads "Download".
        QCOMPARE(dlg->findChild<QPushButton *>(QStringLiteral("btnSelect"))->text(), QStringLiteral("Download"));
    }
};

QTEST_MAIN(TransferEnglishTest)
#include "tst_transfer_english.moc"
