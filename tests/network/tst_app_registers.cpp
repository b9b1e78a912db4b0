// The emergency application's registers against the fixture database: the phones
// (SCS_M_APP_DEVICE) and the prohibited bands (SCS_M_APP_PROHIBITION), one table
// of save cases through the real windows, the IMEI key filter typed into the
// real cell editor, the rows and keys as loaded, and the main window's openers.
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "EditorFixture.h"
#include "RegisterSteps.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "network/AppDeviceUnit.h"
#include "network/AppEmergencyProhibitionUnit.h"
#include "network/AppRegisters.h"
#include "network/PriorityWindows.h"

using EditorFixture::Column;

namespace {

const char *const kDb = "tst_app_registers";
const char *const kSaved = "저장되었습니다.";
const char *const kDuplicate = "중복된 데이터가 존재합니다.";
const char *const kRequired = "필수 입력 항목을 확인바랍니다.";

// The phones as stored: IMEI|name|registered|latest authentication ("now" for a
// registration within the last minute of the console's clock, "-" for none).
QStringList Devices()
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return Column(QStringLiteral(
        "SELECT CONCAT_WS('|', IMEI_NO, DEVICE_NAME, "
        "IF(ABS(TIMESTAMPDIFF(SECOND, CREATE_DATE, '%1')) < 60, 'now', IFNULL(CREATE_DATE, '-')), "
        "IFNULL(LATEST_AUTH_DATE, '-')) FROM SCS_M_APP_DEVICE ORDER BY IMEI_NO").arg(now));
}

QStringList Bands()
{
    return Column(QStringLiteral("SELECT CONCAT(FROM_TIME, '-', TO_TIME) FROM SCS_M_APP_PROHIBITION "
                                 "ORDER BY FROM_TIME, TO_TIME"));
}

const QStringList kDemoDevices{"356938035643809|구급1|2024-04-02 09:10:00|2024-05-01 09:29:41",
                               "356938035643817|구급2|2024-04-02 09:12:30|-",
                               "490154203237518|역삼|2024-04-15 14:00:00|2024-04-30 22:05:10"};
const QStringList kDemoBands{"07:30:00-09:00:00", "23:00:00-05:00:00"};

// Types `keys` into the IMEI cell of record `rec` through its editor and posts it.
bool TypeImei(TAppDeviceForm &w, int rec, const QString &keys)
{
    TGridModel *m = w.GridModel();
    w.gtvGrid->FocusRecord(rec, m->ColumnIndex(QStringLiteral("IMEI_NO")));
    w.gtvGrid->OpenFocusedEditor();
    auto *edit = w.gtvGrid->findChild<QLineEdit *>(QStringLiteral("edtIMEI_NO"));
    if (!edit)
        return false;
    edit->selectAll();
    for (const QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, QString(c));
    }
    w.gtvGrid->PostEdit();
    return true;
}

// The register steps, and "K rec keys": keys typed into the IMEI cell ("\b" is Backspace).
bool Step(TfrmRegisterGrid &w, const QString &step)
{
    if (step.startsWith(QLatin1String("K ")))
        return TypeImei(static_cast<TAppDeviceForm &>(w), step.section(QLatin1Char(' '), 1, 1).toInt(),
                        step.section(QLatin1Char(' '), 2));
    return RegisterSteps::Step(w, step);
}

} // namespace

class TestAppRegisters : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(kDb, false)); }
    void init()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QString err;
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_APP_DEVICE; DELETE FROM SCS_M_APP_PROHIBITION;"
                         "INSERT INTO SCS_M_APP_DEVICE VALUES "
                         "('356938035643809', '구급1', '2024-04-02 09:10:00', '2024-05-01 09:29:41'),"
                         "('356938035643817', '구급2', '2024-04-02 09:12:30', NULL),"
                         "('490154203237518', '역삼', '2024-04-15 14:00:00', '2024-04-30 22:05:10');"
                         "INSERT INTO SCS_M_APP_PROHIBITION VALUES ('07:30:00', '09:00:00'), ('23:00:00', '05:00:00');",
                         &err),
                 qPrintable(err));
    }
    void cleanupTestCase() { FDb.Close(); }

    // The rows in query order, state "N", each with its key as loaded.
    void loads()
    {
        TAppDeviceForm devices;
        devices.show();
        devices.actSearch->trigger();
        TGridModel *d = devices.GridModel();
        QCOMPARE(d->RecordCount(), 3);
        QCOMPARE(d->State(0), QString("N"));
        QCOMPARE(d->KeyValue(1).Text(), QString("356938035643817"));
        QCOMPARE(devices.gtvGrid->DisplayText(0, d->ColumnIndex("CREATE_DATE")), QString("2024-04-02 09:10:00"));
        QVERIFY(devices.gtvGrid->DisplayText(1, d->ColumnIndex("LATEST_AUTH_DATE")).isEmpty());

        TAppEmergencyProhibitionForm bands;
        bands.show();
        bands.actSearch->trigger();
        TGridModel *b = bands.GridModel();
        QCOMPARE(b->RecordCount(), 2);
        QCOMPARE(b->KeyValue(0).Text(), QString("07:30:00,09:00:00"));
        QCOMPARE(b->KeyValue(1).Text(), QString("23:00:00,05:00:00"));
        QCOMPARE(b->Value(0, "FROM_TIME_MM").toInt(), 30);
        QCOMPARE(b->Value(1, "TO_TIME_HH").toInt(), 5);
        QCOMPARE(AppRegisters::BandKeyText(7, 5, 21, 0), QString("07:05:00,21:00:00"));
    }

    void saves_data()
    {
        QTest::addColumn<bool>("devices");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("stored");

        QStringList renamed = kDemoDevices;
        renamed[0] = "356938035643800|구급1|2024-04-02 09:10:00|2024-05-01 09:29:41";
        renamed.sort();
        QTest::newRow("a changed IMEI updates the phone found by the IMEI as loaded")
            << true << QStringList{"E 0 IMEI_NO 356938035643800"} << kSaved << renamed;
        QTest::newRow("a new phone is registered at the save, not yet authenticated")
            << true << QStringList{"A", "E 3 IMEI_NO 111122223333444", "E 3 DEVICE_NAME 구급3"} << kSaved
            << QStringList{"111122223333444|구급3|now|-"} + kDemoDevices;
        QTest::newRow("the IMEI cell drops a and X, takes A and Backspace")
            << true << QStringList{"A", "K 3 12aXA\bB", "E 3 DEVICE_NAME 새기기"} << kSaved
            << QStringList{"12B|새기기|now|-"} + kDemoDevices;
        QTest::newRow("a deleted phone goes by the IMEI as loaded")
            << true << QStringList{"E 1 IMEI_NO 999", "D 1"} << kSaved
            << QStringList{kDemoDevices[0], kDemoDevices[2]};
        QTest::newRow("a phone without a name is refused")
            << true << QStringList{"A", "E 3 IMEI_NO 555"} << kRequired << kDemoDevices;
        QTest::newRow("two phones with one IMEI are refused before any statement")
            << true << QStringList{"E 0 DEVICE_NAME 바뀐이름", "A", "E 3 IMEI_NO 356938035643817", "E 3 DEVICE_NAME 둘"}
            << kDuplicate << kDemoDevices;

        QTest::newRow("a band across midnight is stored as it is")
            << false << QStringList{"A", "E 2 FROM_TIME_HH 22", "E 2 FROM_TIME_MM 0", "E 2 TO_TIME_HH 6", "E 2 TO_TIME_MM 0"}
            << kSaved << QStringList{"07:30:00-09:00:00", "22:00:00-06:00:00", "23:00:00-05:00:00"};
        QTest::newRow("an empty minute is stored as 0")
            << false << QStringList{"A", "E 2 FROM_TIME_HH 12", "E 2 TO_TIME_HH 13", "E 2 TO_TIME_MM 15"}
            << kSaved << QStringList{"07:30:00-09:00:00", "12:00:00-13:15:00", "23:00:00-05:00:00"};
        QTest::newRow("changed minutes update the band found by its times as loaded")
            << false << QStringList{"E 0 FROM_TIME_MM 45", "E 0 TO_TIME_MM 10"}
            << kSaved << QStringList{"07:45:00-09:10:00", "23:00:00-05:00:00"};
        QTest::newRow("a changed hour of the band across midnight, then emptied minutes")
            << false << QStringList{"E 1 FROM_TIME_HH 21", "E 1 TO_TIME_MM "}
            << kSaved << QStringList{"07:30:00-09:00:00", "21:00:00-05:00:00"};
        QTest::newRow("a deleted band goes by its times as loaded")
            << false << QStringList{"E 1 FROM_TIME_HH 1", "D 1"} << kSaved << QStringList{"07:30:00-09:00:00"};
        QTest::newRow("a band without an end hour is refused")
            << false << QStringList{"A", "E 2 FROM_TIME_HH 3"} << kRequired << kDemoBands;
        QTest::newRow("two equal bands are refused before any statement")
            << false << QStringList{"E 1 TO_TIME_HH 4", "A", "E 2 FROM_TIME_HH 7", "E 2 FROM_TIME_MM 30",
                                    "E 2 TO_TIME_HH 9", "E 2 TO_TIME_MM 0"}
            << kDuplicate << kDemoBands;
    }
    void saves()
    {
        QFETCH(bool, devices);
        QFETCH(QStringList, steps);
        QFETCH(QString, box);
        QFETCH(QStringList, stored);
        ScriptedMsgDlg boxes;
        std::unique_ptr<TfrmRegisterGrid> w;
        if (devices)
            w = std::make_unique<TAppDeviceForm>();
        else
            w = std::make_unique<TAppEmergencyProhibitionForm>();
        w->show();
        w->actSearch->trigger();
        for (const QString &s : steps)
            QVERIFY2(Step(*w, s), qPrintable(s));
        const int before = w->GridModel()->RecordCount();
        const bool ok = w->actSaveRegister();
        QCOMPARE(ok, box == kSaved);
        // No question: the one box is the outcome.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, box);
        QCOMPARE(devices ? Devices() : Bands(), stored);
        if (ok) {
            QCOMPARE(w->GridModel()->RecordCount(), stored.size());
        } else {
            // Refused: every edit stays in the grid.
            QCOMPARE(w->GridModel()->RecordCount(), before);
            QVERIFY(w->actSave->isEnabled());
        }
    }

    // The filter itself, over the bounds of its ranges.
    void imeiKeyFilter()
    {
        for (char32_t c : {0u, 8u, 13u, 32u, 48u, 57u, 65u, 87u, 127u})
            QVERIFY2(AppRegisters::ImeiKeyAccepted(c), qPrintable(QString::number(c)));
        for (char32_t c : {33u, 47u, 88u, 97u, 128u, 255u, 0xAC00u})
            QVERIFY2(!AppRegisters::ImeiKeyAccepted(c), qPrintable(QString::number(c)));
    }

    // The main window's actions open the two registers by their classes.
    void openers()
    {
        for (const auto &[cls, action] : {std::pair{"TAppDeviceForm", "actAppDeviceOpen"},
                                          std::pair{"TAppEmergencyProhibitionForm", "actAppEmergencyProhibition"}})
            QCOMPARE(RegisterSteps::OpenerProblem(cls, action), QString());
    }
};

QTEST_MAIN(TestAppRegisters)
#include "tst_app_registers.moc"
