// Stored names that look like markup show as they were written: a group named
// <img src="..."> and an intersection named <h1>x</h1> appear in the labels of the
// intersection monitor, the operation plan sheet, the editors with a number box, the
// history, statistics and detector windows, the phase operation history and the
// copy windows as those very characters, never as a heading or an image.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "QuietMapPage.h"
#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "centrelink/RC2MMIUnit.h"
#include "control/untTCDV_M.h"
#include "core/services/Quorval.h"
#include "network/untOptionBoardInfo.h"
#include "history/untSA_HS_Join.h"
#include "history/untTCDV_HS_Phase.h"
#include "history/untTCDV_TR_Stt.h"
#include "history/untTFDT_NOW.h"
#include "intersection/untCopyData.h"
#include "intersection/untTCDV_Conf.h"
#include "network/PPCIntOperateHistoryUnit.h"

namespace {

const QString kDb = QStringLiteral("markup_names");
const QString kLcName = QStringLiteral("<h1>x</h1>");
const QString kSaName = QStringLiteral("<img src=\"file:///tmp/y.png\">");

// The labels of a window that show one of the names: "lc" or "sa" (or both) and the
// format each uses, sorted.
QStringList LabelsWithNames(const QWidget *w)
{
    QStringList found;
    for (const QLabel *l : w->findChildren<QLabel *>()) {
        const bool lc = l->text().contains(kLcName), sa = l->text().contains(kSaName);
        if (!lc && !sa)
            continue;
        found << QStringLiteral("%1%2%3")
                     .arg(lc ? "lc " : "", sa ? "sa " : "",
                          l->textFormat() == Qt::PlainText ? QStringLiteral("plain") : QStringLiteral("markup"));
    }
    found.sort();
    return found;
}

// Every label showing a name shows it as plain text, and the names listed are shown.
bool AllPlain(const QStringList &labels, const QStringList &shown)
{
    for (const QString &l : labels)
        if (!l.endsWith(QLatin1String("plain")))
            return false;
    for (const QString &name : shown)
        if (labels.filter(name + ' ').isEmpty())
            return false;
    return true;
}

} // namespace

class TstMarkupNames : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    TLC_INFO_SET FSet;
    std::unique_ptr<ScriptedMsgDlg> FMsg;

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(TestDb::create(kDb, true));
        QVERIFY(FDir.isValid());
        DM = TestConsole::OpenDataModule(FDir.path(), kDb);
        QVERIFY(DM);
        DM->G_ADMIN_MODE = true;
        SetServerBigEndian(false);
        QSqlQuery q(DM->Con());
        // Intersection 16 belongs to group 2.
        QVERIFY2(q.exec(QStringLiteral("UPDATE SCS_M_INTLC SET INT_NAME = '%1' WHERE INT_LCNO = 16").arg(kLcName)),
                 qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral("UPDATE SCS_M_SAOPERATE SET SA_NAME = '%1' WHERE SA_NO = 2").arg(kSaName)),
                 qPrintable(q.lastError().text()));
        QVERIFY(FSet.LoadFromDb(DM->Con()));
        QVERIFY(FSet.LoadMovementsFromDb(DM->Con()));
        FMsg = std::make_unique<ScriptedMsgDlg>();
    }

    void cleanupTestCase()
    {
        FMsg.reset();
        delete DM;
        DM = nullptr;
    }

    void intersectionMonitor()
    {
        TLcMonitorHost host;
        host.LcInfoSet = &FSet;
        host.MakePage = [](QWidget *, QWidget *) { return std::static_pointer_cast<IMapBridge>(std::make_shared<TRecordingLoadPage>()); };
        host.DbErrorText = [](int code) { return QStringLiteral("E%1").arg(code); };
        std::unique_ptr<TfrmTCDV_M> w(NewLcMonitor(nullptr, FSet.GetLcInfo(16), host));
        QVERIFY(w);
        w->show();
        QCOMPARE(w->lblTCDV_NAME->text(), kLcName);
        QCOMPARE(w->lblSA_NAME->text().trimmed(), kSaName);
        const QStringList labels = LabelsWithNames(w.get());
        QVERIFY2(AllPlain(labels, {"lc", "sa"}), qPrintable(labels.join(", ")));
    }

    void planSheetWindow()
    {
        TfrmTCDV_Conf w(nullptr);
        w.show();
        w.SetTCDV_ID(16);
        QCOMPARE(w.lblTcdvName->text(), kLcName);
        QCOMPARE(w.lblSA_NAME->text(), kSaName);
        QVERIFY(w.lblTCDV_NAME->text().contains(kLcName)); // the heading of the sheet
        const QStringList labels = LabelsWithNames(&w);
        QVERIFY2(AllPlain(labels, {"lc", "sa"}), qPrintable(labels.join(", ")));
    }

    // The kit's number box (every editor of one intersection): the name beside the number.
    void editorNumberBox()
    {
        TfrmOptionBoardInfo w(nullptr);
        w.show();
        w.SetTCDV_ID(16);
        const QStringList labels = LabelsWithNames(&w);
        QVERIFY2(AllPlain(labels, {"lc"}), qPrintable(labels.join(", ")));
    }

    // The windows whose number box or search shows a stored name beside the number:
    // which names each shows once intersection 16 or group 2 is chosen.
    void numberNameLabels_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("group history") << 0 << QStringList{"sa"};
        QTest::newRow("intersection statistics") << 1 << QStringList{"lc"};
        QTest::newRow("detector status now") << 2 << QStringList{"lc"};
        QTest::newRow("priority control history") << 3 << QStringList{"lc"};
        QTest::newRow("phase operation history") << 4 << QStringList{"sa"};
        QTest::newRow("copy of an intersection") << 5 << QStringList{"lc"};
        QTest::newRow("copy of a group") << 6 << QStringList{"sa"};
    }
    void numberNameLabels()
    {
        QFETCH(int, window);
        QFETCH(QStringList, shown);
        TPhaseHistoryHost phaseHost;
        phaseHost.MakePage = [](QWidget *, QWidget *) {
            return std::static_pointer_cast<IMapBridge>(std::make_shared<TRecordingLoadPage>());
        };
        SetPhaseHistoryHost(phaseHost);
        std::unique_ptr<QWidget> w;
        switch (window) {
        case 0: { auto *h = new TfrmSA_HS_Join(nullptr); w.reset(h); h->SetSA_ID(2); break; }
        // typed into the number box, before any number was set
        case 1: { auto *h = new TfrmTCDV_TR_Stt(nullptr); w.reset(h); h->edtSrchValue->setText("16"); break; }
        case 2: { auto *h = new TfrmTFDT_NOW(nullptr); w.reset(h); h->edtSrchValue->setText("16"); break; }
        case 3: { auto *h = new TPPCIntOperateHistoryForm(nullptr); w.reset(h); h->SetSearchValue(16); break; }
        case 4: { auto *h = new TfrmTCDV_HS_Phase(nullptr); w.reset(h); h->SetTCDV_ID(16); break; }
        case 5: { auto *h = new TFormCopyInt(nullptr); w.reset(h); h->nedtSrc->setText("16"); h->nedtDest->setText("16"); break; }
        case 6: { auto *h = new TFormCopyGroup(nullptr); w.reset(h); h->nedtSrc->setText("2"); h->nedtDest->setText("2"); break; }
        }
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        const QStringList labels = LabelsWithNames(w.get());
        QVERIFY2(AllPlain(labels, shown), qPrintable(labels.join(", ")));
        SetPhaseHistoryHost(TPhaseHistoryHost());
    }
};

QTEST_MAIN(TstMarkupNames)
#include "tst_markup_names.moc"
