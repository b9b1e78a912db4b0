// What the windows that open other windows hand them: the TOD editor its movement
// editor, the intersection monitor its event history, the controller database
// window its editors. Each opener runs in its real window on the fixture database;
// the opened windows are stand-ins that keep what they were handed.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "OpenArgsText.h"
#include "LiveSetMainWindow.h"
#include "QuietMapPage.h"
#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "WhenReady.h"
#include "centrelink/RC2MMIUnit.h"
#include "control/untTCDV_M.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "core/db/untDM.h"
#include "plans/untTcdvTod.h"
#include "transfer/untTCDV_C_DBUpDn.h"

namespace {

const char *const kDb = "tst_window_openers";
// The fixture's group and its three-lamp controller.
constexpr int kGroup = 50;
constexpr int kLc = 902;

// A stand-in registered under a window class: a dialog that closes itself once it
// is shown, and what each was handed.
struct TRecordingClass
{
    QString Class;
    QList<TOpenArgs> Handed;
    explicit TRecordingClass(const QString &cls) : Class(cls)
    {
        TMainOpeners::Register(cls, {[](const TOpenContext &c) -> QWidget * {
                                         auto *d = new QDialog(c.Owner);
                                         d->setAttribute(Qt::WA_DeleteOnClose);
                                         return d;
                                     },
                                     [this](QWidget *, const TOpenArgs &a) { Handed << a; }, {}, {}});
    }
    ~TRecordingClass()
    {
        TMainOpeners::UnregisterForTest(Class);
        delete TWindowRegistry::Find(Class);
    }
};

} // namespace

class TestWindowOpeners : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    std::unique_ptr<ScriptedMsgDlg> FMsg;
    TLC_INFO_SET FSet;

    // The TOD editor of the controller, plan class 3, opens its movement editor.
    void openMovementEditor()
    {
        TLiveSetMainWindow main;
        auto live = std::make_shared<TSTT_LC_INFO>();
        live->tcdv_id = kLc;
        live->cx = "37.51";
        live->cy = "127.02";
        main.Set.SetLcInfo(kLc, live);
        TFormTcdvTod w;
        w.SetMainForTest(&main);
        w.SetTCDV_ID(kLc);
        w.show();
        w.cbxGennType->setCurrentIndex(2);
        emit w.cbxGennType->activated(2);
        w.actEditMvmt->trigger();
    }
    // The monitor of the controller opens its event history.
    void openEventHistory()
    {
        TLcMonitorHost host;
        host.LcInfoSet = &FSet;
        host.MakePage = [](QWidget *, QWidget *) { return std::make_shared<TQuietMapPage>(); };
        host.FindMonitor = [](int) -> QWidget * { return nullptr; };
        host.Reregister = [](int, int, QWidget *) {};
        host.DbErrorText = [](int code) { return QString::number(code); };
        std::unique_ptr<TfrmTCDV_M> w(NewLcMonitor(nullptr, FSet.GetLcInfo(kLc), host));
        QVERIFY(w);
        w->show();
        w->btnShowEventHistory->click();
    }
    // The controller database window of the controller (day-plan number 3) opens the
    // editor of an edit button; the editor is closed once it is up.
    void openTransferEditor(const QString &button)
    {
        TfrmTCDV_C_DBUpDn w;
        w.show();
        w.SetTCDV_ID(kLc);
        w.DayPlanSpinner()->setValue(3);
        TestSteps::WhenReady(
            &w, [&w] { return w.OpenEditor() && w.OpenEditor()->isVisible(); }, [&w] { w.OpenEditor()->close(); });
        QPushButton *b = w.Button(button);
        QVERIFY(b);
        b->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.OpenEditor(), 30000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(FDir.isValid());
        QVERIFY(TestDb::create(kDb, false));
        QString error;
        QVERIFY2(TestDb::runScriptFile(kDb, TestDb::sourceDir() + QStringLiteral("/tests/transfer/transfer-fixture.sql"),
                                       &error),
                 qPrintable(error));
        DM = TestConsole::OpenDataModule(FDir.path(), kDb);
        QVERIFY(DM);
        DM->G_APP_USER.Role = 1;
        FMsg = std::make_unique<ScriptedMsgDlg>();
        QVERIFY(FSet.LoadFromDb(DM->Con()));
        QVERIFY(FSet.GetLcInfo(kLc));
    }
    void cleanupTestCase()
    {
        FMsg.reset();
        delete DM;
    }

    // Each opener hands its window exactly the intersection, group, plan number,
    // plan class, page, position and modality it names, once.
    void handsOverExactly_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QStringList>("handed");
        const QString lc = QStringLiteral("TCDV_ID=%1").arg(kLc);
        QTest::newRow("TOD editor: movement editor") << "movement" << "TfrmTCDV_E_PhaseMvmt"
                                                     << QStringList{lc, "PlanClass=3", "Lat=37.51", "Lng=127.02", "Zoom="};
        QTest::newRow("monitor: event history") << "history" << "TfrmEventHistory" << QStringList{lc};
        QTest::newRow("transfer: day plan") << "btnDayPlanEdit" << "TFormTcdvTod"
                                            << QStringList{lc, "PlanNo=3", "Page=0", "Modal=true"};
        QTest::newRow("transfer: signal maps page") << "btnSignalMapEdit" << "TFormTcdvTod"
                                                    << QStringList{lc, "Page=1", "Modal=true"};
        QTest::newRow("transfer: flash map of the group")
            << "btnFlashMapEdit" << "TfrmTCDV_E_FlashMap"
            << QStringList{QStringLiteral("SA_ID=%1").arg(kGroup), "Modal=true"};
        QTest::newRow("transfer: reservations") << "btnReservePlanEdit" << "TFormTcdvReservePlan"
                                                << QStringList{lc, "Modal=true"};
    }
    void handsOverExactly()
    {
        QFETCH(QString, opener);
        QFETCH(QString, windowClass);
        QFETCH(QStringList, handed);
        const int boxes = FMsg->count();
        TRecordingClass window(windowClass);
        if (opener == QLatin1String("movement"))
            openMovementEditor();
        else if (opener == QLatin1String("history"))
            openEventHistory();
        else
            openTransferEditor(opener);
        QCOMPARE(window.Handed.size(), 1);
        QCOMPARE(OpenArgsText(window.Handed[0]), handed);
        QCOMPARE(FMsg->count(), boxes);
    }
};

QTEST_MAIN(TestWindowOpeners)
#include "tst_window_openers.moc"
