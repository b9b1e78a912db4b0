// The number box of the detector channel master, the spillback parameter and the
// reservation plan editors, with an unsaved edit: a number typed shows only the
// typed intersection's name, asks nothing and loads nothing; Enter asks once before
// the edit is dropped; No keeps the intersection, its number in the box and the
// edit; Yes loads the typed intersection.
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/frames/untBaseGrid.h"
#include "intersection/untSpillbackParameter.h"
#include "intersection/untTfdtMaster.h"
#include "plans/untTcdvReservePlan.h"

using EditorFixture::Column;
using EditorFixture::Exec;

namespace {

const QString kDiscard = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");

// The window, its number box and its name label.
struct TNumberWindow
{
    std::unique_ptr<TfrmBaseGrid> Window;
    QLineEdit *Box = nullptr;
    QLabel *Name = nullptr;
};

TNumberWindow Open(const QString &window)
{
    TNumberWindow w;
    if (window == QLatin1String("TFormTfdtMaster")) {
        auto *f = new TFormTfdtMaster;
        w = {std::unique_ptr<TfrmBaseGrid>(f), f->edtTCDV, f->lblTCDV_NAME};
    } else if (window == QLatin1String("TFormSpillbackParameter")) {
        auto *f = new TFormSpillbackParameter;
        w = {std::unique_ptr<TfrmBaseGrid>(f), f->edtTCDV, f->lblTCDV_NAME};
    } else {
        auto *f = new TFormTcdvReservePlan;
        w = {std::unique_ptr<TfrmBaseGrid>(f), f->edtTCDV, f->lblTCDV_NAME};
    }
    return w;
}

// One value of the first row changed, as a cell editor posts it; the model's values
// afterwards (empty: no edit could be made).
QStringList EditOneValue(TGridModel *m)
{
    for (int c = 0; m && m->RecordCount() > 0 && c < m->ColumnCount(); ++c) {
        const QModelIndex i = m->index(0, c);
        if (!m->Column(c).Visible || !(m->flags(i) & Qt::ItemIsEditable))
            continue;
        const QVariant old = m->Value(0, c);
        for (const QVariant &value : {QVariant(old.toInt() + 1), QVariant(old.toInt() - 1)})
            if (m->setData(i, value, Qt::EditRole) && m->HasChanges()) {
                QStringList values;
                for (int k = 0; k < m->ColumnCount(); ++k)
                    values << m->Text(0, k);
                return values;
            }
    }
    return {};
}

QStringList FirstRow(TGridModel *m)
{
    QStringList values;
    for (int k = 0; m && m->RecordCount() > 0 && k < m->ColumnCount(); ++k)
        values << m->Text(0, k);
    return values;
}

} // namespace

class TestNumberBoxOnEnter : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

    // Intersection 1 typed and applied with Enter, then one value of its first row
    // changed: the grid's model and the edited row's texts.
    void OneWithAnEdit(const TNumberWindow &w, TGridModel **m, QStringList *edited)
    {
        w.Box->setFocus();
        w.Box->selectAll();
        QTest::keyClicks(w.Box, QStringLiteral("1"));
        QTest::keyClick(w.Box, Qt::Key_Return);
        QCOMPARE(w.Window->TCDV_ID(), 1);
        *m = w.Window->findChild<TGridView *>()->GridModel();
        *edited = EditOneValue(*m);
        QVERIFY2(!edited->isEmpty(), "no value of intersection 1 could be changed");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open("tst_number_box_on_enter"));
        // rows of intersection 1 in each editor's table
        QVERIFY(Exec("DELETE FROM SCS_M_INTFPLAN"));
        QVERIFY(Exec("INSERT INTO SCS_M_INTFPLAN VALUES (1, 1, 0, 0, 1, 8, 0, 9, 0, 1, 0)"));
        QVERIFY(Exec("DELETE FROM SCS_M_INTSPILLBACK2"));
        QVERIFY(Exec("INSERT INTO SCS_M_INTSPILLBACK2 VALUES (1, 1, 1, 2, 2, 6)"));
        QVERIFY(!Column("SELECT TFDT_NO FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 1").isEmpty());
    }
    void cleanupTestCase() { FDb.Close(); }

    void typedThenEnter_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("detector channel master") << "TFormTfdtMaster";
        QTest::newRow("spillback parameter") << "TFormSpillbackParameter";
        QTest::newRow("reservation plan") << "TFormTcdvReservePlan";
    }
    void typedThenEnter()
    {
        QFETCH(QString, window);
        const QStringList names = Column("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 4");
        QCOMPARE(names.size(), 1);
        ScriptedMsgDlg boxes;
        TNumberWindow w = Open(window);
        w.Window->show();
        QVERIFY(w.Box && w.Name);
        TGridModel *m = nullptr;
        QStringList edited;
        OneWithAnEdit(w, &m, &edited);
        if (QTest::currentTestFailed())
            return;
        boxes.clear();

        // "4" typed: the name of 4 shown, nothing asked, nothing loaded
        w.Box->selectAll();
        QTest::keyClicks(w.Box, QStringLiteral("4"));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.Window->TCDV_ID(), 1);
        QCOMPARE(w.Name->text(), names.first());
        QCOMPARE(FirstRow(m), edited);

        // Enter: one question; No keeps 1, its number and the edit
        boxes.enqueue(mrNo);
        QTest::keyClick(w.Box, Qt::Key_Return);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, kDiscard);
        QCOMPARE(w.Window->TCDV_ID(), 1);
        QCOMPARE(w.Box->text(), QStringLiteral("1"));
        QCOMPARE(FirstRow(m), edited);

        // "4" and Enter again, Yes: intersection 4 is loaded
        boxes.clear();
        w.Box->selectAll();
        QTest::keyClicks(w.Box, QStringLiteral("4"));
        boxes.enqueue(mrYes);
        QTest::keyClick(w.Box, Qt::Key_Return);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(w.Window->TCDV_ID(), 4);
    }

    // Up and Down with an unsaved edit: the box and the name label show the next
    // number, nothing is loaded and nothing asked; Enter then applies the number
    // shown, asking first.
    void upAndDownStepOnly_data() { typedThenEnter_data(); }
    void upAndDownStepOnly()
    {
        QFETCH(QString, window);
        const QStringList one = Column("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 1");
        const QStringList two = Column("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 2");
        QCOMPARE(one.size(), 1);
        QCOMPARE(two.size(), 1);
        QVERIFY(one.first() != two.first());
        ScriptedMsgDlg boxes;
        TNumberWindow w = Open(window);
        w.Window->show();
        TGridModel *m = nullptr;
        QStringList edited;
        OneWithAnEdit(w, &m, &edited);
        if (QTest::currentTestFailed())
            return;
        boxes.clear();

        QTest::keyClick(w.Box, Qt::Key_Up);
        QCOMPARE(w.Box->text(), QStringLiteral("2"));
        QCOMPARE(w.Name->text(), two.first());
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.Window->TCDV_ID(), 1);
        QCOMPARE(FirstRow(m), edited);

        QTest::keyClick(w.Box, Qt::Key_Down);
        QCOMPARE(w.Box->text(), QStringLiteral("1"));
        QCOMPARE(w.Name->text(), one.first());
        QTest::keyClick(w.Box, Qt::Key_Down);
        QCOMPARE(w.Box->text(), QStringLiteral("0"));
        QCOMPARE(w.Name->text(), QStringLiteral("없음"));
        QTest::keyClick(w.Box, Qt::Key_Down); // not below 0
        QCOMPARE(w.Box->text(), QStringLiteral("0"));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.Window->TCDV_ID(), 1);
        QCOMPARE(FirstRow(m), edited);

        // Enter applies the number shown: one question; No keeps 1, its number
        // and its name; Yes loads 2
        QTest::keyClick(w.Box, Qt::Key_Up);
        QTest::keyClick(w.Box, Qt::Key_Up);
        boxes.enqueue(mrNo);
        QTest::keyClick(w.Box, Qt::Key_Return);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, kDiscard);
        QCOMPARE(w.Window->TCDV_ID(), 1);
        QCOMPARE(w.Box->text(), QStringLiteral("1"));
        QCOMPARE(w.Name->text(), one.first());
        QCOMPARE(FirstRow(m), edited);
        QTest::keyClick(w.Box, Qt::Key_Up);
        boxes.enqueue(mrYes);
        QTest::keyClick(w.Box, Qt::Key_Return);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(w.Window->TCDV_ID(), 2);
    }
};

QTEST_MAIN(TestNumberBoxOnEnter)
#include "tst_number_box_on_enter.moc"
