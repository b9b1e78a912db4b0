// The transfer window's hand-off to an editor that is already open with unsaved
// edits, offscreen on the transfer fixture: answered No, the open editor keeps
// its edits and stays the only instance (no second one, the registry entry
// unchanged); answered Yes, it closes and the transfer window's own opens.
#include <QtTest>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "LinkedDataModule.h"
#include "TransferTestSupport.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "intersection/IntersectionWindows.h"
#include "intersection/untTCDV_E_FlashMap.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

namespace {

const QString kDb = QStringLiteral("tst_integrity_handoff");
const QString kClass = QStringLiteral("TfrmTCDV_E_FlashMap");

QList<TfrmTCDV_E_FlashMap *> ShownFlashMaps()
{
    QList<TfrmTCDV_E_FlashMap *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TfrmTCDV_E_FlashMap *>(w); f && f->isVisible())
            shown << f;
    return shown;
}

} // namespace

class TstIntegrityHandoff : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    std::unique_ptr<ScriptedMsgDlg> FMsg;

    // The flash-map editor as the main window opens it, with the flash time of
    // the four-lamp controller edited and not saved.
    QPointer<TfrmTCDV_E_FlashMap> OpenEdited()
    {
        QPointer<TfrmTCDV_E_FlashMap> w =
            TWindowRegistry::Open<TfrmTCDV_E_FlashMap>([] { return new TfrmTCDV_E_FlashMap(); });
        w->show();
        w->SetSA_ID(Group);
        TGridModel *m = w->GridModel();
        const int rec = m->FindText(m->ColumnIndex("INT_LCNO"), QString::number(Lc4L));
        if (rec >= 0)
            m->setData(m->index(rec, w->ColFlashTime()), 42);
        return w;
    }

    static std::unique_ptr<TfrmTCDV_C_DBUpDn> OpenTransfer()
    {
        auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
        w->show();
        w->SetTCDV_ID(Lc4L);
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(FDir.isValid());
        QVERIFY(Create(kDb));
        DM = TestConsole::OpenLinkedDataModule(FDir.path(), kDb);
        QVERIFY(DM);
        FMsg = std::make_unique<ScriptedMsgDlg>();
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        RegisterIntersectionWindows();
    }
    void cleanupTestCase() { FMsg.reset(); }

    void unsavedEditsAnsweredNo()
    {
        QPointer<TfrmTCDV_E_FlashMap> open = OpenEdited();
        QVERIFY(open && open->Edited());
        auto w = OpenTransfer();
        const int boxes = FMsg->count();
        FMsg->enqueue(mrNo);
        QPushButton *b = w->Button(QStringLiteral("btnFlashMapEdit"));
        QVERIFY(b);
        b->click(); // returns at once: no modal editor of its own was made
        QCOMPARE(FMsg->count(), boxes + 1);
        QCOMPARE(FMsg->last().kind, mkQuestion);
        QVERIFY(open);
        QCOMPARE(ShownFlashMaps(), QList<TfrmTCDV_E_FlashMap *>{open.data()});
        QCOMPARE(TWindowRegistry::Find(kClass), static_cast<QWidget *>(open.data()));
        QVERIFY(!w->OpenEditor());
        TGridModel *m = open->GridModel();
        const int rec = m->FindText(m->ColumnIndex("INT_LCNO"), QString::number(Lc4L));
        QCOMPARE(m->Value(rec, open->ColFlashTime()).toInt(), 42);
        QCOMPARE(m->State(rec), RowState::Modified);
        QVERIFY(open->Edited());
        // left without its edits for the next case
        FMsg->enqueue(mrYes);
        QVERIFY(open->close());
        QTRY_VERIFY_WITH_TIMEOUT(!open, 30000);
    }

    void unsavedEditsAnsweredYes()
    {
        QPointer<TfrmTCDV_E_FlashMap> open = OpenEdited();
        QVERIFY(open && open->Edited());
        auto w = OpenTransfer();
        FMsg->enqueue(mrYes);
        bool made = false;
        // The editor is made once the window has read what it opens it with (the
        // window's loop turns meanwhile): it is closed as soon as it is there.
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, w.get(), [&] {
            QWidget *editor = w->OpenEditor();
            if (!editor)
                return;
            poll.stop();
            made = editor != open.data() && (!open || !open->isVisible());
            editor->close();
        });
        poll.start();
        w->Button(QStringLiteral("btnFlashMapEdit"))->click();
        poll.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!open, 30000);
        QVERIFY(made);
        QVERIFY(!w->OpenEditor());
    }
};

QTEST_MAIN(TstIntegrityHandoff)
#include "tst_integrity_handoff.moc"
