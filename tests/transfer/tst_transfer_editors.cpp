// The editors of the countdown timers and the VMS plans opened from the controller
// database window, offscreen: by class name, modal, with their caption and entry
// properties (the group for the countdown timers, the controller for the VMS plans).
#include <QtTest>

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include "LinkedDataModule.h"
#include "OpenArgsText.h"
#include "TransferTestSupport.h"
#include "core/MainContracts.h"
#include "core/Quorval.h"
#include "core/siLang.h"
#include "core/untDM.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

class TstTransferEditors : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QSqlDatabase FDb;
    ScriptedMsgDlg *FMsg = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(FDir.isValid());
        // Fixture database with the 2004 controller 901 in group 50.
        QVERIFY(Create(QStringLiteral("tst_transfer_editors")));
        FDb = TestDb::open(QStringLiteral("tst_transfer_editors"), QStringLiteral("fixture"));
        QVERIFY(FDb.isOpen());
        DM = TestConsole::OpenLinkedDataModule(FDir.path(), QStringLiteral("tst_transfer_editors"));
        QVERIFY(DM);
        FMsg = new ScriptedMsgDlg;
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    }
    void cleanupTestCase() { delete FMsg; }

    void opensModally_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("setters");
        // the fixture's 2004 controller 901 belongs to group 50
        QTest::newRow("countdown timers by group") << "btnCarTimerEdit" << "TfrmCarTimer" << "잔여표시기정보"
                                                   << QStringList{"SA_ID=50", "Modal=true"};
        QTest::newRow("VMS messages") << "btnVMSMsgEdit" << "TfrmVMSMsgPlan" << "VMS 메시지계획"
                                      << QStringList{"TCDV_ID=901", "Modal=true"};
        QTest::newRow("VMS schedules") << "btnVMSSchdEdit" << "TfrmVMSMsgPlan" << "VMS 메시지계획"
                                       << QStringList{"TCDV_ID=901", "Modal=true"};
    }
    void opensModally()
    {
        QFETCH(QString, button);
        QFETCH(QString, windowClass);
        QFETCH(QString, caption);
        QFETCH(QStringList, setters);
        // Window for controller 901, shown so that its editors can be opened modally.
        auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
        w->show();
        w->SetTCDV_ID(901);
        QStringList applied;
        QString shownCaption;
        bool modal = false;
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
        // Fires 50 ms later inside the modal loop the click starts; a QDialog is always a
        // top-level window, so the editor is listed in topLevelWidgets even though it has an
        // owner.
        QTimer::singleShot(50, w.get(), [&]() {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible()) {
                    shownCaption = d->windowTitle();
                    modal = d->windowModality() == Qt::ApplicationModal;
                    // Closing ends the modal loop so the click returns.
                    d->close();
                }
        });
        QPushButton *b = w->Button(button);
        QVERIFY(b);
        // Blocks until the timer closes the dialog.
        b->click();
        TMainOpeners::UnregisterForTest(windowClass);
        QCOMPARE(created, 1);
        QCOMPARE(applied, setters);
        QCOMPARE(shownCaption, caption);
        QVERIFY(modal);
        // Compared with zero rather than with a starting count, so no row may show any box.
        QCOMPARE(FMsg->count(), 0);
    }
};

QTEST_MAIN(TstTransferEditors)
#include "tst_transfer_editors.moc"
