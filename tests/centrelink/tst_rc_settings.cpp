// The communication settings dialog: the seven COM-ENV keys, whole-second periods
// (1500 ms kept), nothing written when nothing changed, theme and preview boxes, the
// preview of every style, values the link cannot use refused by name, and a
// settings file that cannot be written said and not taken as accepted.
#include <QtTest>

#include "CentreLinkTestSupport.h"
#include "foundation/IniFile.h"
#include "core/services/Quorval.h"
#include "centrelink/ExchangeLogUnit.h"
#include "centrelink/LinkSettingsBinding.h"
#include "centrelink/untCOM_E.h"
#include "core/windows/untStylePreview.h"
#include "core/db/untDM.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {
// Starting contents of the settings file: two COM-ENV keys the dialog does not own, plus a DBMS
// section. The save test expects both groups to survive next to the seven keys the dialog writes.
const char *kIni = "[COM-ENV]\n"
                   "RC_BIG_ENDIAN=1\n"
                   "ADMIN_MODE=1\n"
                   "\n"
                   "[DBMS]\n"
                   "DBMS_TYPE=MARIADB\n";

// Settings shared by the dialog tests. The 1500 ms period is not a whole second and shows as 1 in
// the seconds box, so a save must keep 1500 when that box is left alone. The 10000 ms retry period
// shows as 10. Option 1 checks the multi radio button, and the big-endian flag picks the server
// text.
TComEnvSettings sample()
{
    TComEnvSettings s;
    s.G_HOST = QStringLiteral("10.1.2.3");
    s.G_RC_CTRL_PORT = 12000;
    s.G_RC_MNTR_PORT = 12001;
    s.G_RC_MNTR_PERIOD = 1500;
    s.G_RC_MNTR_RETRYPERIOD = 10000;
    s.G_THEME_NAME = QStringLiteral("Windows");
    s.G_LC_MNTR_OPTION = 1;
    s.G_SERVER_BIGENDIAN = true;
    return s;
}

// Used to prove that the settings file is byte for byte unchanged after a refused or cancelled
// edit.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

class TestRcSettings : public QObject
{
    Q_OBJECT
private slots:
    // The expected box texts and captions below are the Korean texts loaded here once for the
    // whole test case.
    void initTestCase() { CentreLinkTest::LoadTexts(TsiLangDispatcher::LangKorean); }
    void init();

    void showsValues();
    void changeWritesExactlySevenKeysAndKeeps1500();
    void periodChangeInWholeSeconds();
    void nothingChangedStaysOpen();
    void themeChangeShowsTheRestartBox();
    void previewOfWindowsShowsABox();
    void previewOfEveryStyle();
    void refusedValues_data();
    void refusedValues();
    void unwritableSettingsFile();
    void cancelReloads();
    void closeWritesNothing();
    void linkFollowsTheDataModule();

private:
    // One temporary folder serves every test; init rewrites the file in it before each test.
    QTemporaryDir m_dir;
    QString m_ini;
};

void TestRcSettings::init()
{
    // Qt Test calls init before every test function. Truncate drops whatever the previous test
    // wrote, so each test starts from kIni.
    m_ini = m_dir.filePath(QStringLiteral("signal-console.ini"));
    QFile f(m_ini);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kIni);
}

void TestRcSettings::showsValues()
{
    TfrmCOM_E dlg(sample(), m_ini);
    dlg.show();
    QCOMPARE(dlg.ipaRCIP->text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(dlg.edtCtrlPort->value(), 12000);
    QCOMPARE(dlg.edtMntrPort->value(), 12001);
    // The stored periods are in milliseconds and the boxes show seconds: 1500 shows as 1 and 10000
    // shows as 10.
    QCOMPARE(dlg.edtMntrPeriod->value(), 1);
    QCOMPARE(dlg.edtMntrRetryPeriod->value(), 10);
    QCOMPARE(dlg.cbxStyleList->currentText().toLower(), QStringLiteral("windows"));
    QVERIFY(dlg.rbMulti->isChecked());
    QCOMPARE(dlg.txtRCSystem->text(), QStringLiteral("서버 : 64-bit OS, Big-endian"));
    // The style list must be in case-insensitive alphabetical order; a sorted copy has to match it
    // item for item.
    QStringList styles;
    for (int i = 0; i < dlg.cbxStyleList->count(); ++i)
        styles << dlg.cbxStyleList->itemText(i);
    QStringList sorted = styles;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(styles, sorted);
}

void TestRcSettings::changeWritesExactlySevenKeysAndKeeps1500()
{
    TfrmCOM_E dlg(sample(), m_ini);
    dlg.show();
    // Only the control port changes. The period box still shows 1, but the settings must keep 1500
    // because the box was not touched.
    dlg.edtCtrlPort->setValue(13000);
    dlg.btnOK->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Settings().G_RC_CTRL_PORT, 13000);
    QCOMPARE(dlg.Settings().G_RC_MNTR_PERIOD, 1500); // untouched field: kept

    // A fresh TIniFile reads what reached the disk, not the dialog's memory.
    TIniFile ini(m_ini);
    QStringList keys = ini.ReadSectionForTest(QStringLiteral("COM-ENV"));
    keys.sort();
    // Nine keys: the two from kIni that the dialog leaves alone plus the seven it writes. Both
    // lists are sorted, so the order in the file does not matter.
    QStringList expected = {"RC_BIG_ENDIAN", "ADMIN_MODE", "RC_IP", "RC_CTRL_PORT", "RC_MNTR_PORT",
                            "RC_MNTR_PERIOD", "RC_MNTR_RETRYPERIOD", "THEME_NAME", "LC_MNTR_OPTION"};
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(ini.ReadString("COM-ENV", "RC_IP", ""), QStringLiteral("10.1.2.3"));
    QCOMPARE(ini.ReadInteger("COM-ENV", "RC_CTRL_PORT", 0), 13000);
    QCOMPARE(ini.ReadInteger("COM-ENV", "RC_MNTR_PORT", 0), 12001);
    // On disk the period is written in seconds (1), while in memory it stays at 1500.
    QCOMPARE(ini.ReadInteger("COM-ENV", "RC_MNTR_PERIOD", 0), 1);
    QCOMPARE(ini.ReadInteger("COM-ENV", "RC_MNTR_RETRYPERIOD", 0), 10);
    QCOMPARE(ini.ReadString("COM-ENV", "THEME_NAME", "").toLower(), QStringLiteral("windows"));
    QCOMPARE(ini.ReadInteger("COM-ENV", "LC_MNTR_OPTION", -1), 1);
    QCOMPARE(ini.ReadInteger("COM-ENV", "RC_BIG_ENDIAN", 0), 1);
    // The save must leave the other section as it was.
    QCOMPARE(ini.ReadString("DBMS", "DBMS_TYPE", ""), QStringLiteral("MARIADB"));
}

void TestRcSettings::periodChangeInWholeSeconds()
{
    TComEnvSettings s = sample();
    // 1000 ms shows as 1 second. Setting 3 must give 3000 in memory and 3 in the file, and the
    // single radio button must give option 0.
    s.G_RC_MNTR_PERIOD = 1000;
    TfrmCOM_E dlg(s, m_ini);
    dlg.show();
    dlg.edtMntrPeriod->setValue(3);
    dlg.rbSingle->setChecked(true);
    dlg.btnOK->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Settings().G_RC_MNTR_PERIOD, 3000);
    QCOMPARE(dlg.Settings().G_LC_MNTR_OPTION, 0);
    TIniFile ini(m_ini);
    QCOMPARE(ini.ReadInteger("COM-ENV", "RC_MNTR_PERIOD", 0), 3);
    QCOMPARE(ini.ReadInteger("COM-ENV", "LC_MNTR_OPTION", -1), 0);
}

void TestRcSettings::nothingChangedStaysOpen()
{
    const QByteArray before = readAll(m_ini);
    TfrmCOM_E dlg(sample(), m_ini);
    dlg.show();
    // OK with nothing edited does not accept or close the dialog and writes nothing.
    dlg.btnOK->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(readAll(m_ini), before);
    QCOMPARE(dlg.Settings().G_RC_MNTR_PERIOD, 1500);
}

void TestRcSettings::themeChangeShowsTheRestartBox()
{
    // Lives for the whole test; its count and last entry are the message boxes the dialog raised.
    ScriptedMsgDlg boxes;
    TfrmCOM_E dlg(sample(), m_ini);
    dlg.show();
    // Picks the last style not named Windows, since the sample starts on Windows. With no such
    // style the test is skipped.
    int other = -1;
    for (int i = 0; i < dlg.cbxStyleList->count(); ++i)
        if (dlg.cbxStyleList->itemText(i).compare(QLatin1String("Windows"), Qt::CaseInsensitive) != 0)
            other = i;
    if (other < 0)
        QSKIP("only one style available");
    dlg.cbxStyleList->setCurrentIndex(other);
    dlg.btnOK->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, mkInformation);
    QCOMPARE(boxes.last().caption, QStringLiteral("테마 변경"));
    QCOMPARE(boxes.last().text, QStringLiteral("프로그램 재시작시 적용됩니다."));
    TIniFile ini(m_ini);
    // The new theme is written to THEME_NAME exactly as the list shows it.
    QCOMPARE(ini.ReadString("COM-ENV", "THEME_NAME", ""), dlg.cbxStyleList->itemText(other));
}

void TestRcSettings::previewOfWindowsShowsABox()
{
    ScriptedMsgDlg boxes;
    TfrmCOM_E dlg(sample(), m_ini);
    dlg.show();
    // MatchFixedString compares without regard to case, so this finds the Windows entry whatever
    // its spelling in the list.
    dlg.cbxStyleList->setCurrentIndex(dlg.cbxStyleList->findText(QStringLiteral("windows"), Qt::MatchFixedString));
    dlg.btnPreview->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().caption, QStringLiteral("테마 미리보기"));
    QCOMPARE(boxes.last().text, QStringLiteral("윈도우 기본 테마는 미리보기를 지원하지 않습니다."));
}

// Preview on every style of the list: "Windows" gives its box, every other style a
// modal preview window of that style under the caption "테마 미리보기".
void TestRcSettings::previewOfEveryStyle()
{
    ScriptedMsgDlg boxes;
    TfrmCOM_E dlg(sample(), m_ini);
    dlg.show();
    QVERIFY(dlg.cbxStyleList->count() >= 2); // "Windows" and at least one other
    for (int i = 0; i < dlg.cbxStyleList->count(); ++i) {
        const QString style = dlg.cbxStyleList->itemText(i);
        dlg.cbxStyleList->setCurrentIndex(i);
        // Cleared for each style, so each pass counts only the boxes of its own click.
        boxes.clear();
        // The preview's own loop: its window is looked at and closed from there.
        QString shownStyle, shownCaption;
        bool loaded = false, sample = false;
        // The preview runs modally, so the click below does not return until the preview closes.
        // This 10 ms timer fires inside that modal loop, records the preview and closes it. For
        // Windows no preview opens and shownStyle stays empty.
        QTimer look;
        look.setInterval(10);
        connect(&look, &QTimer::timeout, &dlg, [&] {
            // The cast gives null while the active modal widget is something else or there is
            // none; the next tick tries again.
            auto *preview = qobject_cast<TfrmStylePreview *>(QApplication::activeModalWidget());
            if (!preview || !preview->isVisible())
                return;
            shownStyle = preview->FStyleName;
            shownCaption = preview->windowTitle();
            loaded = preview->StyleLoadedForTest();
            sample = preview->FPreview != nullptr;
            // Closing the preview ends its modal loop, which lets btnPreview->click() return.
            preview->actCloseExecute();
        });
        look.start();
        dlg.btnPreview->click();
        // Stopped before the next style so that a tick cannot fire during the next pass's setup.
        look.stop();
        if (style.compare(QLatin1String("Windows"), Qt::CaseInsensitive) == 0) {
            QVERIFY2(shownStyle.isEmpty(), qPrintable(style));
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().text, QStringLiteral("윈도우 기본 테마는 미리보기를 지원하지 않습니다."));
            continue;
        }
        QVERIFY2(boxes.count() == 0, qPrintable(style + ": " + boxes.last().text));
        QCOMPARE(shownStyle, style);
        QCOMPARE(shownCaption, QStringLiteral("테마 미리보기"));
        // Each previewable style must have loaded its style and built a sample widget.
        QVERIFY2(loaded && sample, qPrintable(style));
    }
}

// Each value the link cannot use: OK names it in one box, the dialog stays open and
// neither the settings nor the settings file change.
void TestRcSettings::refusedValues_data()
{
    // Columns: the object name of the edited box, the value entered, and the expected error text
    // and caption.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    const QString range = QStringLiteral("입력값 범위 오류");
    const QString address = QStringLiteral("서버 주소 오류");
    // The address message repeats the refused value exactly as it was typed.
    const auto notAddress = [](const QString &value) {
        return QStringLiteral(
                   "서버 IP 주소(Address): \"%1\"은(는) 서버 주소가 아닙니다. 192.168.0.10처럼 0부터 255까지의 "
                   "숫자 네 개를 점으로 이어 입력하십시오.")
            .arg(value);
    };
    // Each period row lies just outside 1..3600 and each port row just outside 1..65535.
    QTest::newRow("monitoring period 0") << "edtMntrPeriod"
                                         << "0"
                                         << "모티터링 간격: 1부터 3600까지 입력할 수 있습니다." << range;
    QTest::newRow("monitoring period 3601") << "edtMntrPeriod"
                                            << "3601"
                                            << "모티터링 간격: 1부터 3600까지 입력할 수 있습니다." << range;
    QTest::newRow("reconnection period 0")
        << "edtMntrRetryPeriod"
        << "0"
        << "통신오류시 재접속 시도 시간: 1부터 3600까지 입력할 수 있습니다." << range;
    QTest::newRow("control port 0") << "edtCtrlPort"
                                    << "0"
                                    << "제어 포트(Port) 번호: 1부터 65535까지 입력할 수 있습니다." << range;
    QTest::newRow("monitoring port 0") << "edtMntrPort"
                                       << "0"
                                       << "모티터링 포트(Port) 번호: 1부터 65535까지 입력할 수 있습니다." << range;
    for (const char *value : {"", "5", "999.999.999.999", "10.1.2", "10.1.2.3.4", "256.1.1.1", "0.0.0.0", "10..2.3"})
        QTest::newRow(qPrintable(QStringLiteral("address \"%1\"").arg(QLatin1String(value))))
            << "ipaRCIP" << value << notAddress(QLatin1String(value)) << address;
}

void TestRcSettings::refusedValues()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    ScriptedMsgDlg boxes;
    const QByteArray before = readAll(m_ini);
    TfrmCOM_E dlg(sample(), m_ini);
    dlg.show();
    // Boxes are found by object name. Spin boxes take the value as a number; otherwise the box is
    // the address line edit and takes the text.
    if (auto *spin = dlg.findChild<QSpinBox *>(box))
        spin->setValue(value.toInt());
    else
        dlg.findChild<QLineEdit *>(box)->setText(value);
    dlg.btnOK->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, mkError);
    QCOMPARE(boxes.last().text, text);
    QCOMPARE(boxes.last().caption, caption);
    // A refusal keeps the dialog open and not accepted. Every setting keeps its sample value and
    // the file is untouched.
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.result() != int(QDialog::Accepted));
    QCOMPARE(dlg.Settings().G_HOST, QStringLiteral("10.1.2.3"));
    QCOMPARE(dlg.Settings().G_RC_MNTR_PERIOD, 1500);
    QCOMPARE(dlg.Settings().G_RC_MNTR_RETRYPERIOD, 10000);
    QCOMPARE(dlg.Settings().G_RC_CTRL_PORT, 12000);
    QCOMPARE(dlg.Settings().G_RC_MNTR_PORT, 12001);
    QCOMPARE(readAll(m_ini), before);
}

// A settings file that cannot be written: OK says so naming the file, the dialog is
// not accepted and the settings stay as they were; the edit stays in its box.
void TestRcSettings::unwritableSettingsFile()
{
    ScriptedMsgDlg boxes;
    // A folder that is a file: no account can write below it.
    const QString notAFolder = m_dir.filePath(QStringLiteral("not-a-folder"));
    {
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The parent of this path is an ordinary file, so the settings file can never be created
    // there.
    const QString ini = notAFolder + QStringLiteral("/signal-console.ini");
    TfrmCOM_E dlg(sample(), ini);
    dlg.show();
    dlg.edtMntrPeriod->setValue(3);
    dlg.btnOK->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, mkError);
    QCOMPARE(boxes.last().caption, QStringLiteral("설정 저장 실패"));
    // The error text names the file with the platform's native separators.
    QCOMPARE(boxes.last().text,
             QStringLiteral("설정 파일에 저장하지 못했습니다: %1. 변경 내용은 적용되지 않았습니다.")
                 .arg(QDir::toNativeSeparators(ini)));
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.result() != int(QDialog::Accepted));
    // The settings in memory keep 1500, while the box keeps the 3 that was entered, so the edit is
    // not lost.
    QCOMPARE(dlg.Settings().G_RC_MNTR_PERIOD, 1500);
    QCOMPARE(dlg.edtMntrPeriod->value(), 3);
}

void TestRcSettings::cancelReloads()
{
    TfrmCOM_E dlg(sample(), m_ini);
    dlg.show();
    dlg.ipaRCIP->setText(QStringLiteral("1.1.1.1"));
    dlg.edtMntrRetryPeriod->setValue(99);
    // Cancel reloads every box from the settings and leaves the dialog open.
    dlg.btnCancel->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.ipaRCIP->text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(dlg.edtMntrRetryPeriod->value(), 10);
}

void TestRcSettings::closeWritesNothing()
{
    const QByteArray before = readAll(m_ini);
    TfrmCOM_E dlg(sample(), m_ini);
    dlg.show();
    dlg.edtCtrlPort->setValue(1);
    // Close rejects the dialog without writing, even though the port was edited.
    dlg.btnClose->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(readAll(m_ini), before);
}

QTEST_MAIN(TestRcSettings)
void TestRcSettings::linkFollowsTheDataModule()
{
    // This file has an address and ports of its own and no period keys, so the endpoint values
    // checked below can only come from this file.
    QFile f(m_ini);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[COM-ENV]\nRC_BIG_ENDIAN=1\nRC_IP=10.9.8.7\nRC_CTRL_PORT=12100\nRC_MNTR_PORT=12101\n"
            "\n[DBMS]\nDBMS_TYPE=MARIADB\n");
    f.close();
    // Puts the exchange's link state back to its starting point, so no earlier test decides what
    // the data module is seen to provide.
    FollowLinkSettingsByteOrderForTest();
    SetCtrlEndpointOverride(nullptr);
    SetLinkSettings(TLinkSettings());

    // The data module reads from the test folder under the base name signal-console, which is the
    // same file as m_ini. DM is pointed at it before the config is loaded.
    auto dm = std::make_unique<TDM>(m_dir.path(), QStringLiteral("signal-console"));
    DM = dm.get();
    dm->LoadConfig();
    dm->UpdateStrings();
    FollowDataModule(dm.get());

    // The settings file's values, as the data module read them.
    QVERIFY(ServerBigEndian());
    TRcEndpoint ep = DefaultCtrlEndpoint();
    QCOMPARE(ep.host, QStringLiteral("10.9.8.7"));
    QCOMPARE(ep.port, 12100);
    // Neither timeout appears in the file.
    QCOMPARE(ep.connectTimeout, 3000);
    QCOMPARE(ep.readTimeout, 5000);
    QCOMPARE(DefaultMntrEndpoint().port, 12101);

    // The texts follow a change of language.
    const QString korean = TUpDnTexts::Current()[1];
    QVERIFY(!korean.isEmpty());
    QCOMPARE(korean, dm->T_UpDn1);
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
    const QString english = TUpDnTexts::Current()[1];
    QCOMPARE(english, dm->T_UpDn1);
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    QCOMPARE(english, TsiLangDispatcher::instance()->TextIn(QStringLiteral("TDM"), QStringLiteral("strUpDn1"),
                                                            TsiLangDispatcher::LangEnglish));
    QVERIFY(english != korean);
    QCOMPARE(TUpDnTexts::Current()[1], korean);

    // A new address and port from the settings window reach the exchange at once.
    {
        // The dialog is built with no settings or file, yet what it accepts must reach
        // DefaultCtrlEndpoint at once. The block ends the dialog before the endpoint is checked.
        TfrmCOM_E dlg;
        dlg.show();
        dlg.ipaRCIP->setText(QStringLiteral("10.9.8.6"));
        dlg.edtCtrlPort->setValue(12200);
        dlg.btnOK->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    ep = DefaultCtrlEndpoint();
    QCOMPARE(ep.host, QStringLiteral("10.9.8.6"));
    QCOMPARE(ep.port, 12200);
    // Changing the address and port leaves the byte order from the file as it was.
    QVERIFY(ServerBigEndian());

    // Without a data module: the exchange's own defaults.
    dm.reset();
    // With the data module gone and the link settings emptied, the endpoint falls back to port
    // 12000 and little-endian.
    SetLinkSettings(TLinkSettings());
    QVERIFY(!ServerBigEndian());
    QCOMPARE(DefaultCtrlEndpoint().port, 12000);
}

#include "tst_rc_settings.moc"
