// The edit actions of the controller database window, offscreen, with stand-in
// editors registered by class name: each named action opens its kind's editor
// modally with its caption and entry properties, never a second one while it is
// up, replaces an editor of the same class opened elsewhere, and the tab's centre
// side is read again once the editor has gone.
#include <QtTest>

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "LinkedDataModule.h"
#include "OpenArgsText.h"
#include "TransferTestSupport.h"
#include "WhenReady.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "transfer/TransferWindowRules.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

namespace {

// The centre buffer each tab fills when it shows.
QByteArray &CentreBuffer(TfrmTCDV_C_DBUpDn &w, const QString &name)
{
    // Static table from each tab's buffer name to the window member that holds it; returning a
    // reference lets a test both read the buffer and overwrite it.
    static const QHash<QString, QByteArray TfrmTCDV_C_DBUpDn::*> buffers{
        {"HStartUpCode", &TfrmTCDV_C_DBUpDn::HStartUpCode}, {"HSignalMap", &TfrmTCDV_C_DBUpDn::HSignalMap},
        {"HInOutPed", &TfrmTCDV_C_DBUpDn::HInOutPed},       {"HDayPlan", &TfrmTCDV_C_DBUpDn::HDayPlan},
        {"HWeekPlan", &TfrmTCDV_C_DBUpDn::HWeekPlan},       {"HFlashMap", &TfrmTCDV_C_DBUpDn::HFlashMap},
        {"HDetector", &TfrmTCDV_C_DBUpDn::HDetector},       {"HFunctionTable", &TfrmTCDV_C_DBUpDn::HFunctionTable},
        {"HConflictMap", &TfrmTCDV_C_DBUpDn::HConflictMap}, {"HCarTimer", &TfrmTCDV_C_DBUpDn::HCarTimer},
        {"HVMSMsgs", &TfrmTCDV_C_DBUpDn::HVMSMsgs},
    };
    return w.*buffers.value(name);
}

} // namespace

class TstTransferEditActions : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QSqlDatabase FDb;
    ScriptedMsgDlg *FMsg = nullptr;

    // Window for controller Lc3L, shown, with day plan 3 selected, which the day-plan row expects
    // as PlanNo=3.
    std::unique_ptr<TfrmTCDV_C_DBUpDn> Open()
    {
        auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
        w->show();
        w->SetTCDV_ID(Lc3L);
        w->DayPlanSpinner()->setValue(3);
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(FDir.isValid());
        // Creates the fixture database that the rows below read, with controller 902 in group 50.
        QVERIFY(Create(QStringLiteral("tst_transfer_edit_actions")));
        FDb = TestDb::open(QStringLiteral("tst_transfer_edit_actions"), QStringLiteral("fixture"));
        QVERIFY(FDb.isOpen());
        // DM is the shared data module the window reads through.
        DM = TestConsole::OpenLinkedDataModule(FDir.path(), QStringLiteral("tst_transfer_edit_actions"));
        QVERIFY(DM);
        // Message dialogs stay scripted for the whole case; each test compares the count with its
        // own starting value.
        FMsg = new ScriptedMsgDlg;
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    }
    void cleanupTestCase() { delete FMsg; }

    void opensOnceModallyAndRereads_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("caption");
        // The entry properties the editor gets, as OpenArgsText renders them, in the order they
        // are applied.
        QTest::addColumn<QStringList>("setters");
        // Name of the centre buffer that the tab fills, looked up through CentreBuffer.
        QTest::addColumn<QString>("buffer");
        // the fixture's three-lamp 2010 controller 902 belongs to group 50; the
        // window's day-plan number is 3
        const QString tod = QStringLiteral("TFormTcdvTod");
        const QString todCaption = QStringLiteral("교차로TOD정보");
        // The TOD editor serves four tabs, which are told apart by Page and, for the day plan, by
        // PlanNo.
        QTest::newRow("startup") << "actEditStartupCode" << "btnStartupEdit" << int(ttStartUpCode)
                                 << "TfrmTCDV_E_SignalManagerVariable" << "교차로신호운영변수"
                                 << QStringList{"TCDV_ID=902", "Modal=true"} << "HStartUpCode";
        QTest::newRow("signal maps") << "actEditSignalMap" << "btnSignalMapEdit" << int(ttSignalMap) << tod
                                     << todCaption << QStringList{"TCDV_ID=902", "Page=1", "Modal=true"}
                                     << "HSignalMap";
        QTest::newRow("output map") << "actEditInOutPed" << "btnInOutPedEdit" << int(ttInOutPed) << tod
                                    << todCaption << QStringList{"TCDV_ID=902", "Page=2", "Modal=true"}
                                    << "HInOutPed";
        QTest::newRow("day plan") << "actEditDayPlan" << "btnDayPlanEdit" << int(ttDayPlan) << tod << todCaption
                                  << QStringList{"TCDV_ID=902", "PlanNo=3", "Page=0", "Modal=true"}
                                  << "HDayPlan";
        QTest::newRow("week plan") << "actEditWeekPlan" << "btnWeekPlanEdit" << int(ttWeekHolyDayPlan) << tod
                                   << todCaption << QStringList{"TCDV_ID=902", "Page=0", "Modal=true"}
                                   << "HWeekPlan";
        // The holiday plan opens the same TOD page as the week plan and rereads the shared week
        // and holiday tab.
        QTest::newRow("holiday plan") << "actEditHolyDayPlan" << "btnHolidayPlanEdit" << int(ttWeekHolyDayPlan)
                                      << tod << todCaption
                                      << QStringList{"TCDV_ID=902", "Page=0", "Modal=true"} << "HWeekPlan";
        // The flash map is opened by group, SA_ID 50, rather than by controller.
        QTest::newRow("flash map by group") << "actEditFlashMap" << "btnFlashMapEdit" << int(ttFlashMap)
                                            << "TfrmTCDV_E_FlashMap" << "교차로플래시맵"
                                            << QStringList{"SA_ID=50", "Modal=true"} << "HFlashMap";
        QTest::newRow("detectors") << "actEditDtrConf" << "btnDtrConfigEdit" << int(ttDtrConfig)
                                   << "TFormTfdtMaster" << "검지기구성" << QStringList{"TCDV_ID=902", "Modal=true"}
                                   << "HDetector";
        // The spillback editor has no tab of its own and rereads the detector tab.
        QTest::newRow("spillback rereads detectors")
            << "actEditTFDTEx" << "btnSpillBackEdit" << int(ttDtrConfig) << "TFormSpillbackParameter"
            << "Spillback Parameter for Controller" << QStringList{"TCDV_ID=902", "Modal=true"} << "HDetector";
        QTest::newRow("reservations") << "actEditReservePlan" << "btnReservePlanEdit" << int(ttFnTable)
                                      << "TFormTcdvReservePlan" << "교차로예약계획"
                                      << QStringList{"TCDV_ID=902", "Modal=true"} << "HFunctionTable";
        QTest::newRow("conflict map") << "actEditConflictMap" << "btnConflictMapEdit" << int(ttConflictMap)
                                      << "TfrmTCDV_E_ConflictMap" << "교차로모순맵"
                                      << QStringList{"TCDV_ID=902", "Modal=true"} << "HConflictMap";
        QTest::newRow("countdown timers by group") << "actEditCarTimer" << "btnCarTimerEdit" << int(ttCarTimer)
                                                   << "TfrmCarTimer" << "잔여표시기정보"
                                                   << QStringList{"SA_ID=50", "Modal=true"} << "HCarTimer";
        QTest::newRow("VMS messages") << "actEditVMSMsg" << "btnVMSMsgEdit" << int(ttVMSMsg) << "TfrmVMSMsgPlan"
                                      << "VMS 메시지계획" << QStringList{"TCDV_ID=902", "Modal=true"}
                                      << "HVMSMsgs";
        // Messages and schedules open the same class with the same entries.
        QTest::newRow("VMS schedules") << "actEditVMSSchd" << "btnVMSSchdEdit" << int(ttVMSMsg) << "TfrmVMSMsgPlan"
                                       << "VMS 메시지계획" << QStringList{"TCDV_ID=902", "Modal=true"}
                                       << "HVMSMsgs";
    }
    void opensOnceModallyAndRereads()
    {
        QFETCH(QString, action);
        QFETCH(QString, button);
        QFETCH(int, tab);
        QFETCH(QString, windowClass);
        QFETCH(QString, caption);
        QFETCH(QStringList, setters);
        QFETCH(QString, buffer);
        // Starting count, so that boxes from earlier rows are not counted.
        const int messages = FMsg->count();
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w = Open();
        QAction *act = w->Action(action);
        QVERIFY(act);
        // Enabled because Open set a controller.
        QVERIFY(act->isEnabled());
        // The centre side as the database holds it; a stand-in shows whether the
        // tab is read again after the editor.
        w->ShowTab(TTransferTab(tab));
        // A non-empty buffer shows that the tab was filled from the database.
        const QByteArray stored = CentreBuffer(*w, buffer);
        QVERIFY(!stored.isEmpty());
        // Overwrites the buffer so that only a reread can bring the stored bytes back.
        CentreBuffer(*w, buffer) = QByteArrayLiteral("stale");

        QStringList applied;
        int created = 0;
        TMainOpeners::Register(windowClass,
                               {[&created](const TOpenContext &c) -> QWidget * {
                                    ++created;
                                    return new QDialog(c.Owner);
                                },
                                [&](QWidget *, const TOpenArgs &a) {
                                    applied << OpenArgsText(a);
                                },
                                {}, {}});
        QString shownCaption;
        bool modal = false, registered = false;
        QPointer<QWidget> editor;
        // Once the editor is up (its loop runs this).
        TestSteps::WhenReady(
            w.get(), [&w] { return w->OpenEditor() && w->OpenEditor()->isVisible(); },
            [&]() {
                // Runs inside the editor's modal loop once the editor is visible.
                editor = w->OpenEditor();
                shownCaption = editor->windowTitle();
                // Only application modality counts as modal here.
                modal = editor->isVisible() && editor->windowModality() == Qt::ApplicationModal;
                // The registry must map the class to this very editor.
                registered = TWindowRegistry::Find(windowClass) == editor;
                // a second trigger and a click while it is up open nothing more
                act->trigger();
                w->Button(button)->click();
                // Closing ends the modal loop, so the outer trigger returns.
                editor->close();
            });
        // Blocks in the editor's modal loop until the callback closes it.
        act->trigger();
        TMainOpeners::UnregisterForTest(windowClass);
        // Exactly one editor in spite of the second trigger and the click.
        QCOMPARE(created, 1);
        // The entries were applied once each, in order.
        QCOMPARE(applied, setters);
        QCOMPARE(shownCaption, caption);
        QVERIFY(modal);
        QVERIFY(registered);
        // The QPointer clears when the editor is deleted; this waits up to 30 s for the deferred
        // deletion.
        QTRY_VERIFY_WITH_TIMEOUT(!editor, 30000);
        QVERIFY(!w->OpenEditor());
        // The restored buffer shows that the tab was read again after the editor had gone.
        QCOMPARE(CentreBuffer(*w, buffer), stored);
        // No message box appeared during any of this.
        QCOMPARE(FMsg->count(), messages);
    }

    void replacesTheEditorOpenElsewhere()
    {
        std::unique_ptr<TfrmTCDV_C_DBUpDn> w = Open();
        const QString cls = QStringLiteral("TfrmTCDV_E_ConflictMap");
        // the main window's editor of the same class, modeless and registered
        QPointer<QDialog> elsewhere = new QDialog;
        // A parentless, modeless dialog registered under the class and shown, standing for the
        // main window's editor.
        TWindowRegistry::Register(cls, elsewhere);
        elsewhere->show();
        // The creator keeps no count and the applier ignores its entries.
        TMainOpeners::Register(cls, {[](const TOpenContext &c) -> QWidget * { return new QDialog(c.Owner); },
                                     [](QWidget *, const TOpenArgs &) {}, {}, {}});
        // Starts true, so a callback that never runs fails the check.
        bool elsewhereShown = true;
        QWidget *found = nullptr, *shown = nullptr;
        // Once the editor is up (its loop runs this).
        TestSteps::WhenReady(
            w.get(), [&w] { return w->OpenEditor() && w->OpenEditor()->isVisible(); },
            [&]() {
                // Once the new editor is up, the old one must be hidden or gone.
                elsewhereShown = elsewhere && elsewhere->isVisible();
                found = TWindowRegistry::Find(cls);
                shown = w->OpenEditor();
                // Closing ends the modal loop so the trigger below returns.
                if (shown)
                    shown->close();
            });
        w->Action(QStringLiteral("actEditConflictMap"))->trigger();
        TMainOpeners::UnregisterForTest(cls);
        QVERIFY(!elsewhereShown);
        QVERIFY(shown);
        // The registry now points at the new editor.
        QCOMPARE(found, shown);
        // The replaced dialog is eventually deleted.
        QTRY_VERIFY_WITH_TIMEOUT(!elsewhere, 30000);
    }

    void disabledWithoutController()
    {
        // Neither shown nor given a controller.
        auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
        int created = 0;
        TMainOpeners::Register(QStringLiteral("TfrmCarTimer"),
                               {[&created](const TOpenContext &c) -> QWidget * {
                                    ++created;
                                    return new QDialog(c.Owner);
                                },
                                {}, {}, {}});
        QAction *act = w->Action(QStringLiteral("actEditCarTimer"));
        QVERIFY(act);
        QVERIFY(!act->isEnabled());
        // Triggering a disabled QAction does nothing, so the creator must not run.
        act->trigger();
        TMainOpeners::UnregisterForTest(QStringLiteral("TfrmCarTimer"));
        QCOMPARE(created, 0);
    }
};

QTEST_MAIN(TstTransferEditActions)
#include "tst_transfer_edit_actions.moc"
