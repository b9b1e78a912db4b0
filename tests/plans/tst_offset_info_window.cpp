// The group offset table window on the demo city: opened by its main-window
// action with the selected group and brought forward on a second opening, the
// plan number that an Enter keeps, the "All" box, the row copy, paste and
// clear through the actions, and the save, which asks no question, raises no
// refresh flag and, failing at its third row, changes no table and keeps
// every edit and row state.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "plans/PlansWindows.h"
#include "plans/untTcdvOffsetInfo.h"

using EditorFixture::Column;
using EditorFixture::Exec;

namespace {

constexpr int kPlan = 9;   // no demo time plan uses it; each case starts without rows of it

QString P(int i)
{
    return QStringLiteral("gtvGridPhase%1").arg(i);
}

QStringList Offsets()
{
    return Column(QStringLiteral("SELECT CONCAT_WS(' ', INT_LCNO, INT_TPLANINDEX, COALESCE(INT_OFFSET,'NULL')) "
                                 "FROM SCS_M_INTTPLAN WHERE INT_TPLAN = %1 ORDER BY INT_LCNO, INT_TPLANINDEX").arg(kPlan));
}

void Enter(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class TestOffsetInfoWindow : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;
    int FSa = 0;
    QStringList FMembers;

    void Open(TFormTcdvOffsetInfo &w)
    {
        w.SetSaID(FSa);
        Enter(w.edtTcdvPlanIndex, QString::number(kPlan));
        QCOMPARE(w.PlanIndexForTest(), kPlan);
        QCOMPARE(w.GridModel()->RecordCount(), FMembers.size());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open("tst_offset_info_window"));
        const QStringList groups = Column("SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_SANO > 0 GROUP BY INT_SANO "
                                          "HAVING COUNT(*) >= 3 ORDER BY INT_SANO");
        QVERIFY(!groups.isEmpty());
        FSa = groups.first().toInt();
        FMembers = Column(QStringLiteral("SELECT INT_LCNO FROM SCS_M_INTLC WHERE INT_SANO = %1 ORDER BY INT_LCNO").arg(FSa));
    }
    void init()
    {
        QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_INTTPLAN WHERE INT_TPLAN = %1").arg(kPlan)));
        TInAppMessageHolder::instance()->Take();
    }

    // 0 or 11 and Enter restore the plan number without a search; 1..10 searches.
    void planNumberEnter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("plan");
        QTest::addColumn<int>("searches");
        QTest::newRow("0") << "0" << 1 << 0;
        QTest::newRow("11") << "11" << 1 << 0;
        QTest::newRow("empty") << "" << 1 << 0;
        QTest::newRow("10") << "10" << 10 << 1;
        QTest::newRow("1 again") << "1" << 1 << 1;
    }
    void planNumberEnter()
    {
        QFETCH(QString, typed);
        QFETCH(int, plan);
        QFETCH(int, searches);
        ScriptedMsgDlg boxes;
        TFormTcdvOffsetInfo w;
        w.SetSaID(FSa);
        QCOMPARE(w.PlanIndexForTest(), 1);
        const int before = w.SearchCountForTest();
        Enter(w.edtTcdvPlanIndex, typed);
        QCOMPARE(w.PlanIndexForTest(), plan);
        QCOMPARE(w.edtTcdvPlanIndex->text(), QString::number(plan));
        QCOMPARE(w.SearchCountForTest() - before, searches);
        QCOMPARE(w.GridModel()->Value(0, QStringLiteral("INT_TPLAN")).toInt(), plan);
    }

    // "All" lists every intersection and disables the group box; unticking
    // lists the group again. No group shows an empty list.
    void allAndNoGroup()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvOffsetInfo w;
        w.SetSaID(0);
        QCOMPARE(w.GridModel()->RecordCount(), 0);
        w.SetSaID(FSa);
        QCOMPARE(w.GridModel()->RecordCount(), FMembers.size());
        w.cbxAllTCDV->click();
        QVERIFY(!w.edtSa->isEnabled());
        QCOMPARE(QString::number(w.GridModel()->RecordCount()), Column("SELECT COUNT(*) FROM SCS_M_INTLC").value(0));
        w.cbxAllTCDV->click();
        QVERIFY(w.edtSa->isEnabled());
        QCOMPARE(w.GridModel()->RecordCount(), FMembers.size());
        QCOMPARE(w.GridModel()->Value(0, QStringLiteral("INT_LCNO")).toString(), FMembers.first());
    }

    // A copied row (captions and values, 35 fields) pastes into another row
    // and is saved as numbers; a cleared row saves sixteen NULL offsets.
    void copyPasteClearAndSave()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvOffsetInfo w;
        Open(w);
        TGridModel *m = w.GridModel();
        QVERIFY(m->EditValue(0, m->ColumnIndex(P(1)), 11));
        QVERIFY(m->EditValue(0, m->ColumnIndex(P(16)), 66));
        w.cxGrid->FocusRecord(0, m->ColumnIndex(P(1)));
        w.actCopy->trigger();
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied.split('\t').size(), 35);
        QVERIFY(copied.startsWith(QStringLiteral("교차로번호\t교차로명칭\tP1\t")));
        w.cxGrid->FocusRecord(1, m->ColumnIndex(P(1)));
        w.actPaste->trigger();
        QCOMPARE(m->Text(1, m->ColumnIndex(P(1))), QStringLiteral("11"));
        QCOMPARE(m->Text(1, m->ColumnIndex(P(16))), QStringLiteral("66"));
        QCOMPARE(m->State(1), QStringLiteral("M"));
        // Other clipboard text pastes nothing.
        QApplication::clipboard()->setText(QStringLiteral("1\t2\t3"));
        w.cxGrid->FocusRecord(2, m->ColumnIndex(P(1)));
        w.actPaste->trigger();
        QCOMPARE(m->State(2), QStringLiteral("N"));
        QVERIFY(w.actSave->isEnabled());
        w.actSave->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("저장되었습니다."));
        QStringList expected;
        for (int row = 0; row < 2; ++row)
            for (int i = 1; i <= 16; ++i)
                expected << QStringLiteral("%1 %2 %3").arg(FMembers.at(row)).arg(i)
                                .arg(i == 1 ? "11" : i == 16 ? "66" : "NULL");
        QCOMPARE(Offsets(), expected);
        QVERIFY(!TInAppMessageHolder::instance()->Flags().Any());

        // Clear the first row and save: sixteen NULL offsets.
        w.cxGrid->FocusRecord(0, m->ColumnIndex(P(1)));
        w.actClear->trigger();
        QCOMPARE(m->State(0), QStringLiteral("M"));
        QVERIFY(m->Text(0, m->ColumnIndex(P(16))).isEmpty());
        w.actSave->trigger();
        for (int i = 0; i < 16; ++i)
            expected[i] = QStringLiteral("%1 %2 NULL").arg(FMembers.at(0)).arg(i + 1);
        QCOMPARE(Offsets(), expected);
        QVERIFY(!TInAppMessageHolder::instance()->Flags().Any());
    }

    // A save failing at its third row changes no table; the grid keeps every
    // edit and state; no refresh flag.
    void failedSaveKeepsEdits()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvOffsetInfo w;
        Open(w);
        TGridModel *m = w.GridModel();
        QVERIFY(m->EditValue(0, m->ColumnIndex(P(1)), 6));
        QVERIFY(m->EditValue(1, m->ColumnIndex(P(2)), 8));
        QVERIFY(m->EditValue(2, m->ColumnIndex(P(3)), 99999));   // beyond the column: the database refuses it
        QList<QVariantList> values;
        for (int r = 0; r < 3; ++r)
            values << m->RecordValuesForTest(r);
        const QStringList before = Column("SELECT CONCAT_WS(' ', INT_LCNO, INT_TPLAN, INT_TPLANINDEX, "
                                          "COALESCE(INT_OFFSET,'NULL')) FROM SCS_M_INTTPLAN ORDER BY 1");
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QStringLiteral("저장중 문제가 발생했습니다."));
        QCOMPARE(Column("SELECT CONCAT_WS(' ', INT_LCNO, INT_TPLAN, INT_TPLANINDEX, COALESCE(INT_OFFSET,'NULL')) "
                        "FROM SCS_M_INTTPLAN ORDER BY 1"),
                 before);
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(m->RecordValuesForTest(r), values.at(r));
            QCOMPARE(m->State(r), QStringLiteral("M"));
        }
        QVERIFY(w.actSave->isEnabled());
        QVERIFY(!TInAppMessageHolder::instance()->Flags().Any());
    }

    void openerBringsForward()
    {
        RegisterPlansWindows();
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TFormTcdvOffsetInfo"));
        QVERIFY(hooks && hooks->Create);
        bool created = false;
        auto *first = TWindowRegistry::Open<QWidget>(
            [hooks] { return hooks->Create(TOpenContext{}); }, &created, QStringLiteral("TFormTcdvOffsetInfo"));
        QVERIFY(created);
        TMainOpeners::Apply(*hooks, first, {.SA_ID = FSa});
        auto *w = qobject_cast<TFormTcdvOffsetInfo *>(first);
        QVERIFY(w);
        QCOMPARE(w->SA_ID(), FSa);
        QCOMPARE(w->edtSa->text(), QString::number(FSa));
        QCOMPARE(w->GridModel()->RecordCount(), FMembers.size());
        auto *second = TWindowRegistry::Open<QWidget>(
            [hooks] { return hooks->Create(TOpenContext{}); }, &created, QStringLiteral("TFormTcdvOffsetInfo"));
        QVERIFY(!created);
        QCOMPARE(second, first);
        QPointer<QWidget> alive(first);
        delete alive.data();
        QVERIFY(!TWindowRegistry::Find(QStringLiteral("TFormTcdvOffsetInfo")));
    }

    void cleanupTestCase() { FDb.Close(); }
};

QTEST_MAIN(TestOffsetInfoWindow)
#include "tst_offset_info_window.moc"
