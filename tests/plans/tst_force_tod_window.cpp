// The forced TOD plan window on the demo city: opened by its main-window
// action with the selected group and brought forward on a second opening, the
// group list, the question before unsaved edits are dropped (No keeps the old
// rows, a later save writes them and shows the new group), the row tools on
// the active page, and the save, which raises no refresh flag and, failing at
// its third row, changes no table and keeps every edit and row state.
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "plans/PlansWindows.h"
#include "plans/TcdvForceTodForm.h"

using EditorFixture::Column;
using EditorFixture::Exec;

namespace {

QStringList AllRows()
{
    return Column("SELECT CONCAT_WS(' ', INT_LCNO, INT_FORCEPLAN, COALESCE(INT_OFFSET,'-'), COALESCE(INT_ASPLIT1,'-')) "
                  "FROM SCS_M_INTFORCETOD ORDER BY INT_LCNO, INT_FORCEPLAN");
}

QStringList Members(int sa)
{
    return Column(QStringLiteral("SELECT INT_LCNO FROM SCS_M_INTLC WHERE INT_SANO = %1 ORDER BY INT_SAINDEX, INT_LCNO").arg(sa));
}

QString LcOf(const TGridModel *m, int rec)
{
    return m->KeyValue(rec).Part(0).toString();
}

int Col(const TGridModel *m, const char *name)
{
    return m->ColumnIndex(QLatin1String(name));
}

} // namespace

class TestForceTodWindow : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;
    QStringList FGroups;   // every group number, ordered
    int FOther = 0;        // a group with members other than 4

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open("tst_force_tod_window"));
        FGroups = Column("SELECT SA_NO FROM SCS_M_SAOPERATE ORDER BY SA_NO");
        QVERIFY(FGroups.contains("4"));
        const QStringList others = Column("SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_SANO > 0 AND INT_SANO <> 4 "
                                          "AND INT_SANO IN (SELECT SA_NO FROM SCS_M_SAOPERATE) GROUP BY INT_SANO ORDER BY INT_SANO");
        QVERIFY(!others.isEmpty());
        FOther = others.first().toInt();
    }
    void init() { TInAppMessageHolder::instance()->Take(); }

    // The list holds every group; the first is shown at start; a group that is
    // not in the list leaves it; SaID shows that group's members on every page.
    void groupListAndSaID()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvForceTod w;
        QCOMPARE(w.SAListForTest()->RecordCount(), FGroups.size());
        QCOMPARE(w.Plans().ShownGroup(), FGroups.first().toInt());
        w.SetSaID(9999);
        QCOMPARE(w.Plans().ShownGroup(), FGroups.first().toInt());
        w.SetSaID(4);
        QCOMPARE(w.Plans().ShownGroup(), 4);
        QCOMPARE(w.SAListForTest()->Value(w.gtvSAList->FocusedRecord(), 0).toInt(), 4);
        const QStringList members = Members(4);
        for (int plan = 1; plan <= 3; ++plan) {
            const TGridModel *m = w.Plans().Page(plan);
            QCOMPARE(m->RecordCount(), members.size());
            for (int r = 0; r < m->RecordCount(); ++r)
                QCOMPARE(LcOf(m, r), members.at(r));
        }
        QVERIFY(!w.actSave->isEnabled());
        QCOMPARE(boxes.count(), 0);
        // Two display lines per intersection: a phase's ring A split above its
        // ring B split, the intersection over both lines.
        TGridView *g = w.gtvGridPlans[0];
        const TGridModel *m = w.Plans().Page(1);
        QCOMPARE(g->LinesPerRecordForTest(), 2);
        for (int k = 1; k <= 8; ++k) {
            const QModelIndex a = g->ViewIndex(1, m->ColumnIndex(QStringLiteral("INT_ASPLIT%1").arg(k)));
            const QModelIndex b = g->ViewIndex(1, m->ColumnIndex(QStringLiteral("INT_BSPLIT%1").arg(k)));
            QVERIFY(a.isValid() && b.isValid());
            QCOMPARE(a.column(), b.column());
            QCOMPARE(b.row(), a.row() + 1);
            QCOMPARE(g->RecordOfIndex(b), 1);
        }
        QCOMPARE(g->ViewIndex(1, Col(m, "SumB")).row(), g->ViewIndex(1, Col(m, "SumA")).row() + 1);
        QCOMPARE(g->rowSpan(g->ViewIndex(1, Col(m, "INT_LCNO")).row(), g->ViewIndex(1, Col(m, "INT_LCNO")).column()), 2);
        QStringList bands;
        for (const TGridBand &b : g->Header()->Bands())
            bands << b.Caption.section('\n', 0, 0);
        QCOMPARE(bands, (QStringList{"교차로", "수행여부", "요일", "시작시간", "종료시간", "옵셋", "1현시", "2현시", "3현시",
                                     "4현시", "5현시", "6현시", "7현시", "8현시", "합계"}));
    }

    // No keeps the old group's rows while the new one is focused; the save
    // writes them and then shows the new group. Yes drops the edits.
    void groupChangeQuestion()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvForceTod w;
        w.SetSaID(4);
        TGridModel *p1 = w.Plans().Page(1);
        QVERIFY(p1->EditValue(0, Col(p1, "INT_OFFSET"), 123));
        QCOMPARE(p1->State(0), QStringLiteral("M"));
        QVERIFY(w.actSave->isEnabled());
        const QString lc = LcOf(p1, 0);
        boxes.enqueue(mrNo);
        w.LocateSA(FOther);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("변경내용이 저장되지 않았습니다. 계속하시겠습니까?"));
        QCOMPARE(boxes.last().caption, QStringLiteral("확인"));
        QCOMPARE(w.SAListForTest()->Value(w.gtvSAList->FocusedRecord(), 0).toInt(), FOther);
        QCOMPARE(w.Plans().ShownGroup(), 4);
        QCOMPARE(p1->Value(0, "INT_OFFSET").toInt(), 123);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QStringLiteral("저장되었습니다."));
        QCOMPARE(Column(QStringLiteral("SELECT INT_OFFSET FROM SCS_M_INTFORCETOD WHERE INT_LCNO = %1 AND INT_FORCEPLAN = 1").arg(lc)),
                 QStringList{"123"});
        QCOMPARE(w.Plans().ShownGroup(), FOther);
        QCOMPARE(p1->RecordCount(), Members(FOther).size());
        QVERIFY(!w.actSave->isEnabled());
        QVERIFY(!TInAppMessageHolder::instance()->Flags().Any());

        QVERIFY(p1->EditValue(0, Col(p1, "INT_OFFSET"), 5));
        boxes.enqueue(mrYes);
        w.LocateSA(4);
        QCOMPARE(w.Plans().ShownGroup(), 4);
        QVERIFY(!w.Plans().Edited());
    }

    // Copy, paste and clear act on the focused row of the active page; a
    // split edit updates its ring's sum.
    void rowToolsOnActivePage()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvForceTod w;
        w.SetSaID(4);
        w.pgcForcePlan->setCurrentIndex(1);
        TGridModel *p2 = w.Plans().Page(2);
        QVERIFY(p2->RecordCount() >= 5);
        // Demo: the first three members hold plan 2, the others none.
        w.gtvGridPlans[1]->FocusRecord(0);
        w.actCopy->trigger();
        QCOMPARE(QApplication::clipboard()->text().split('\t').size(), 63);
        w.gtvGridPlans[1]->FocusRecord(4);
        w.actPaste->trigger();
        QCOMPARE(p2->Value(4, "INT_STARTHOUR").toInt(), 13);
        QCOMPARE(p2->Value(4, "INT_SAT").toInt(), 1);
        QCOMPARE(p2->Value(4, "SumA").toInt(), 140);
        QCOMPARE(p2->State(4), QStringLiteral("M"));
        QCOMPARE(w.Plans().Page(1)->State(4), QStringLiteral("N"));
        // 64 fields paste nothing.
        QApplication::clipboard()->setText(QApplication::clipboard()->text() + "\t1");
        w.gtvGridPlans[1]->FocusRecord(3);
        w.actPaste->trigger();
        QCOMPARE(p2->State(3), QStringLiteral("N"));
        // Clear.
        w.gtvGridPlans[1]->FocusRecord(1);
        w.actClear->trigger();
        QVERIFY(p2->Value(1, "INT_OFFSET").isNull());
        QCOMPARE(p2->State(1), QStringLiteral("M"));
        // A typed split: 30 + 40 + 25 with the rest empty sums 95.
        for (int k = 1; k <= 8; ++k)
            p2->SetValue(3, p2->ColumnIndex(QStringLiteral("INT_ASPLIT%1").arg(k)), QVariant());
        QVERIFY(p2->EditValue(3, Col(p2, "INT_ASPLIT1"), 30));
        QVERIFY(p2->EditValue(3, Col(p2, "INT_ASPLIT2"), 40));
        QVERIFY(p2->EditValue(3, Col(p2, "INT_ASPLIT3"), 25));
        QCOMPARE(p2->Value(3, "SumA").toInt(), 95);
        QCOMPARE(boxes.count(), 0);
    }

    // A save failing at its third row changes no table and keeps every page's
    // edits and states; no refresh flag.
    void failedSaveKeepsEdits()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvForceTod w;
        w.SetSaID(4);
        const QStringList before = AllRows();
        TGridModel *p1 = w.Plans().Page(1), *p2 = w.Plans().Page(2), *p3 = w.Plans().Page(3);
        QVERIFY(p1->EditValue(0, Col(p1, "INT_OFFSET"), 7));
        QVERIFY(p2->EditValue(1, Col(p2, "INT_OFFSET"), 8));
        QVERIFY(p3->EditValue(2, Col(p3, "INT_OFFSET"), 99999));   // beyond the column: the database refuses it
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QStringLiteral("저장중 문제가 발생했습니다."));
        QCOMPARE(AllRows(), before);
        QCOMPARE(p1->Value(0, "INT_OFFSET").toInt(), 7);
        QCOMPARE(p2->Value(1, "INT_OFFSET").toInt(), 8);
        QCOMPARE(p3->Value(2, "INT_OFFSET").toInt(), 99999);
        QCOMPARE(p1->State(0), QStringLiteral("M"));
        QCOMPARE(p2->State(1), QStringLiteral("M"));
        QCOMPARE(p3->State(2), QStringLiteral("M"));
        QVERIFY(w.actSave->isEnabled());
        QVERIFY(!TInAppMessageHolder::instance()->Flags().Any());
    }

    void openerBringsForward()
    {
        ScriptedMsgDlg boxes;
        RegisterPlansWindows();
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TFormTcdvForceTod"));
        QVERIFY(hooks && hooks->Create);
        bool created = false;
        auto *first = TWindowRegistry::Open<QWidget>(
            [hooks] { return hooks->Create(TOpenContext{}); }, &created, QStringLiteral("TFormTcdvForceTod"));
        QVERIFY(created);
        TMainOpeners::Apply(*hooks, first, {.SA_ID = 4});
        auto *w = qobject_cast<TFormTcdvForceTod *>(first);
        QVERIFY(w);
        QCOMPARE(w->SaID(), 4);
        QCOMPARE(w->Plans().ShownGroup(), 4);
        auto *second = TWindowRegistry::Open<QWidget>(
            [hooks] { return hooks->Create(TOpenContext{}); }, &created, QStringLiteral("TFormTcdvForceTod"));
        QVERIFY(!created);
        QCOMPARE(second, first);
        QPointer<QWidget> alive(first);
        delete alive.data();
        QVERIFY(!TWindowRegistry::Find(QStringLiteral("TFormTcdvForceTod")));
    }

    void cleanupTestCase() { FDb.Close(); }
};

QTEST_MAIN(TestForceTodWindow)
#include "tst_force_tod_window.moc"
