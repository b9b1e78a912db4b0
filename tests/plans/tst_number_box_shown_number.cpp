// The editors whose number box applies a number on Enter only, once the box shows
// another number than the grid holds (stepped with Down, or typed without Enter):
// Search loads the number the box shows; Insert adds a row of the intersection
// the grid holds, the box naming it again, and the save stores it there and
// reloads that intersection; a key another console stored meanwhile is named in
// the operator's words. The time-plan spinner of the TOD plan editor takes a
// typed number above its range as its maximum.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

#include "EditorFixture.h"
#include "TestDbAdmin.h"
#include "core/frames/untBaseGrid.h"
#include "core/grid/GridModel.h"
#include "core/services/Quorval.h"
#include "intersection/untSpillbackParameter.h"
#include "intersection/untTCDV_E_Algorithm.h"
#include "intersection/untTfdtMaster.h"
#include "plans/untTcdvReservePlan.h"
#include "plans/untTcdvTod.h"

using EditorFixture::Exec;

namespace {

const char *const kDb = "tst_number_box_shown_number";
const QString kSaved = QStringLiteral("저장되었습니다.");
const QString kSaveFailed = QStringLiteral("저장중 문제가 발생했습니다.");
const QString kDiscard = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");

// The intersection the grid holds when the test starts, and the one Down and
// the typed number show.
constexpr int kHeld = 3;
constexpr int kOther = 2;
// The TOD plan editor's intersection (phases stored for plan class 1); the one
// below it is shown by Down.
constexpr int kTodHeld = 16;

// What the test needs of each window: its table, the key beside INT_LCNO and
// one edit that makes the inserted row a row of its own.
struct TEditor
{
    std::unique_ptr<TfrmBaseGrid> Window;
    QLineEdit *Box = nullptr;
    QLabel *Name = nullptr;
    QString Table;
    QString Key; // the key column beside INT_LCNO
    QString EditColumn; // the column edited after Insert
    int EditValue = 0;
};

TEditor Open(const QString &window)
{
    TEditor e;
    if (window == QLatin1String("TFormTfdtMaster")) {
        auto *f = new TFormTfdtMaster;
        e = {std::unique_ptr<TfrmBaseGrid>(f),
             f->edtTCDV,
             f->lblTCDV_NAME,
             "SCS_M_TFDTOPERATE",
             "TFDT_NO",
             "TFDT_USE",
             1};
    } else if (window == QLatin1String("TFormSpillbackParameter")) {
        auto *f = new TFormSpillbackParameter;
        // the direction Insert proposes (2) is held already: a free one is chosen
        e = {std::unique_ptr<TfrmBaseGrid>(f),
             f->edtTCDV,
             f->lblTCDV_NAME,
             "SCS_M_INTSPILLBACK2",
             "INT_SPILLBACKINDEX",
             "INT_SPILLBACKINDEX",
             6};
    } else {
        auto *f = new TFormTcdvReservePlan;
        e = {std::unique_ptr<TfrmBaseGrid>(f),
             f->edtTCDV,
             f->lblTCDV_NAME,
             "SCS_M_INTFPLAN",
             "INT_FPLANINDEX",
             "INT_RSRVMONTH",
             5};
    }
    return e;
}

// The first column of a query on the test's own connection.
QStringList Own(const QString &sql)
{
    return EditorFixture::Column(TestDb::openAdmin(QString::fromLatin1(kDb), QStringLiteral("own")), sql);
}

QString NameOf(int lc)
{
    const QStringList names = Own(QStringLiteral("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = %1").arg(lc));
    return names.size() == 1 ? names.first() : QString();
}

// The intersection numbers of the grid's rows, as shown, without repeats.
QStringList GridIntersections(TGridModel *m)
{
    QStringList lcs;
    for (int rec = 0; rec < m->RecordCount(); ++rec) {
        const QString lc = m->Text(rec, m->ColumnIndex(QStringLiteral("INT_LCNO")));
        if (!lcs.contains(lc))
            lcs << lc;
    }
    return lcs;
}

// The button of the window that triggers the action.
QPushButton *ButtonOf(QWidget *window, QAction *action)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->isVisible() && b->text() == action->text())
            return b;
    return nullptr;
}

// The box made to show `other` as the row says: Down from the number held one
// above it, or the number typed without Enter.
void ShowOther(QLineEdit *box, int other, const QString &how)
{
    box->setFocus();
    if (how == QLatin1String("down")) {
        QTest::keyClick(box, Qt::Key_Down);
    } else {
        box->selectAll();
        QTest::keyClicks(box, QString::number(other));
    }
}

} // namespace

class TestNumberBoxShownNumber : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

    // The window shown with kHeld typed and applied with Enter, then the box
    // made to show kOther as the row says.
    void HeldThenShowOther(const TEditor &e, const QString &how)
    {
        e.Window->show();
        e.Box->setFocus();
        e.Box->selectAll();
        QTest::keyClicks(e.Box, QString::number(kHeld));
        QTest::keyClick(e.Box, Qt::Key_Return);
        QCOMPARE(e.Window->TCDV_ID(), kHeld);
        QCOMPARE(GridIntersections(e.Window->GridModel()), QStringList{QString::number(kHeld)});
        if (how == QLatin1String("down")) {
            QTest::keyClick(e.Box, Qt::Key_Down);
        } else {
            e.Box->selectAll();
            QTest::keyClicks(e.Box, QString::number(kOther));
        }
        QCOMPARE(e.Box->text(), QString::number(kOther));
        QCOMPARE(e.Name->text(), NameOf(kOther));
        QCOMPARE(e.Window->TCDV_ID(), kHeld);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QVERIFY(!NameOf(kHeld).isEmpty());
        QVERIFY(!NameOf(kOther).isEmpty());
        QVERIFY(NameOf(kHeld) != NameOf(kOther));
        QVERIFY(!NameOf(kTodHeld).isEmpty());
        QVERIFY(!NameOf(kTodHeld - 1).isEmpty());
    }
    void init()
    {
        // intersection 3 holds one row of each table, 2 two rows
        QVERIFY(Exec("DELETE FROM SCS_M_INTSPILLBACK2"));
        QVERIFY(Exec("INSERT INTO SCS_M_INTSPILLBACK2 VALUES (3, 2, 1, 2, 2, 6), (2, 2, 1, 1, 2, 5), "
                     "(2, 3, 2, 4, 1, 3)"));
        QVERIFY(Exec("DELETE FROM SCS_M_TFDTOPERATE WHERE INT_LCNO IN (2, 3)"));
        QVERIFY(Exec("INSERT INTO SCS_M_TFDTOPERATE (INT_LCNO, TFDT_NO, TFDT_TYPE, TFDT_USE, TFDT_REGFLAG) VALUES "
                     "(3, 1, 0, 1, 1), (2, 1, 0, 1, 1), (2, 2, 0, 2, 1)"));
        QVERIFY(Exec("DELETE FROM SCS_M_INTFPLAN"));
        QVERIFY(Exec("INSERT INTO SCS_M_INTFPLAN VALUES (3, 1, 0, 0, 1, 8, 0, 9, 0, 1, 0), "
                     "(2, 1, 0, 0, 2, 8, 0, 9, 0, 1, 0), (2, 2, 0, 0, 3, 8, 0, 9, 0, 1, 0)"));
    }
    void cleanupTestCase() { FDb.Close(); }

    void searchLoadsTheShownNumber_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        for (const char *window : {"TFormTfdtMaster", "TFormSpillbackParameter", "TFormTcdvReservePlan"}) {
            QTest::addRow("%s: stepped with Down, then Search", window) << window << "down";
            QTest::addRow("%s: typed without Enter, then Search", window) << window << "typed";
        }
    }
    // Search loads the rows of the number the box shows, and the window holds it.
    void searchLoadsTheShownNumber()
    {
        QFETCH(QString, window);
        QFETCH(QString, how);
        ScriptedMsgDlg boxes;
        TEditor e = Open(window);
        HeldThenShowOther(e, how);
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(e.Window->btnSearch, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(e.Window->TCDV_ID(), kOther);
        QCOMPARE(e.Box->text(), QString::number(kOther));
        QCOMPARE(e.Name->text(), NameOf(kOther));
        QCOMPARE(GridIntersections(e.Window->GridModel()), QStringList{QString::number(kOther)});
        const QStringList stored
            = Own(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE INT_LCNO = %2").arg(e.Table).arg(kOther));
        QCOMPARE(QString::number(e.Window->GridModel()->RecordCount()), stored.value(0));
    }

    void insertBelongsToTheGrid_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        for (const char *window : {"TFormTfdtMaster", "TFormSpillbackParameter", "TFormTcdvReservePlan"}) {
            QTest::addRow("%s: stepped, then Insert, edit, Save", window) << window << "down";
            QTest::addRow("%s: typed without Enter, then Insert, edit, Save", window) << window << "typed";
        }
    }
    // Insert names the grid's intersection again and the new row is stored under
    // it; the save reloads it. Checked on the test's own connection.
    void insertBelongsToTheGrid()
    {
        QFETCH(QString, window);
        QFETCH(QString, how);
        ScriptedMsgDlg boxes;
        boxes.setResponderForTest([](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrYes) : -1; });
        TEditor e = Open(window);
        HeldThenShowOther(e, how);
        if (QTest::currentTestFailed())
            return;
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE INT_LCNO = %2").arg(e.Table);
        const QStringList otherBefore = Own(count.arg(kOther));

        QTest::mouseClick(e.Window->btnAdd, Qt::LeftButton);
        QCOMPARE(e.Box->text(), QString::number(kHeld));
        QCOMPARE(e.Name->text(), NameOf(kHeld));
        TGridModel *m = e.Window->GridModel();
        QCOMPARE(m->RecordCount(), 2);
        const int rec = m->RecordCount() - 1;
        QCOMPARE(m->Text(rec, m->ColumnIndex(QStringLiteral("INT_LCNO"))), QString::number(kHeld));
        QVERIFY(m->setData(m->index(rec, m->ColumnIndex(e.EditColumn)), e.EditValue, Qt::EditRole));
        const QString key = m->Text(rec, m->ColumnIndex(e.Key));

        boxes.clear();
        QTest::mouseClick(e.Window->btnSave, Qt::LeftButton);
        QCOMPARE(boxes.last().text, kSaved);
        QCOMPARE(Own(QStringLiteral("SELECT %1 FROM %2 WHERE INT_LCNO = %3 AND %4 = %5")
                         .arg(e.EditColumn, e.Table)
                         .arg(kHeld)
                         .arg(e.Key, key)),
                 QStringList{QString::number(e.EditValue)});
        QCOMPARE(Own(count.arg(kHeld)), QStringList{QStringLiteral("2")});
        QCOMPARE(Own(count.arg(kOther)), otherBefore);
        // the window shows the intersection stored, with its rows
        QCOMPARE(e.Window->TCDV_ID(), kHeld);
        QCOMPARE(e.Box->text(), QString::number(kHeld));
        QCOMPARE(e.Name->text(), NameOf(kHeld));
        QCOMPARE(GridIntersections(m), QStringList{QString::number(kHeld)});
        QCOMPARE(m->RecordCount(), 2);
    }

    void storedMeanwhileIsNamed_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("named");
        QTest::newRow("spillback parameter")
            << "TFormSpillbackParameter" << QStringLiteral("중복된 데이터가 존재합니다. 교차로번호 3, 방향 남동");
        QTest::newRow("detector channel master")
            << "TFormTfdtMaster" << QStringLiteral("중복된 데이터가 존재합니다. LC번호 3, 채널순번 2");
        QTest::newRow("reservation plan")
            << "TFormTcdvReservePlan" << QStringLiteral("중복된 데이터가 존재합니다. 교차로번호 3, 순번 2");
    }
    // A new row whose key another console stored after the search: the save
    // fails, its detail naming the key by its captions and shown values before
    // the server's text; the row and its edit stay.
    void storedMeanwhileIsNamed()
    {
        QFETCH(QString, window);
        QFETCH(QString, named);
        ScriptedMsgDlg boxes;
        boxes.setResponderForTest([](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrYes) : -1; });
        TEditor e = Open(window);
        HeldThenShowOther(e, QStringLiteral("down"));
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(e.Window->btnAdd, Qt::LeftButton);
        TGridModel *m = e.Window->GridModel();
        const int rec = m->RecordCount() - 1;
        QVERIFY(m->setData(m->index(rec, m->ColumnIndex(e.EditColumn)), e.EditValue, Qt::EditRole));
        const QString key = m->Text(rec, m->ColumnIndex(e.Key));
        QVERIFY(TestDb::exec(
            TestDb::openAdmin(QString::fromLatin1(kDb), QStringLiteral("own")),
            QStringLiteral("INSERT INTO %1 (INT_LCNO, %2) VALUES (%3, %4)").arg(e.Table, e.Key).arg(kHeld).arg(key)));
        boxes.clear();
        QTest::mouseClick(e.Window->btnSave, Qt::LeftButton);
        QVERIFY(boxes.count() > 0);
        const TMsgDlgRequest shown = boxes.last();
        QCOMPARE(shown.text, kSaveFailed);
        // its first line names the key in the operator's words
        QCOMPARE(shown.detail.section(QLatin1Char('\n'), 0, 0), named);
        QCOMPARE(m->RecordCount(), 2);
        QCOMPARE(m->Text(rec, m->ColumnIndex(e.EditColumn)), QString::number(e.EditValue));
    }

    // A number typed into the plan spinner from plan 3, then Enter: "15" shows and
    // loads plan 10, nothing on the way loading plan 1; 0, a negative number and
    // an emptied spinner give plan 1.
    void planSpinnerClampsTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("plan");
        QTest::addColumn<QString>("offset");
        QTest::newRow("15") << "15" << 10 << "100";
        QTest::newRow("0") << "0" << 1 << "11";
        QTest::newRow("-3") << "-3" << 1 << "11";
        QTest::newRow("emptied") << "" << 1 << "11";
    }
    void planSpinnerClampsTyping()
    {
        QFETCH(QString, typed);
        QFETCH(int, plan);
        QFETCH(QString, offset);
        QVERIFY(Exec("DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 3 AND INT_TPLAN IN (1, 3, 10)"));
        QVERIFY(Exec("INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_BSPLIT1, "
                     "INT_OFFSET) VALUES (3, 1, 1, 20, 20, 11), (3, 3, 1, 20, 20, 33), (3, 10, 1, 20, 20, 100)"));
        ScriptedMsgDlg boxes;
        TFormTcdvTod w;
        w.SetTCDV_ID(3);
        w.show();
        TGridModel *m = w.SplitModelForTest();
        const int offsetCol = m->ColumnIndex(QStringLiteral("INT_OFFSET"));
        w.spnTODNo->setFocus();
        w.spnTODNo->selectAll();
        QTest::keyClicks(w.spnTODNo, QStringLiteral("3"));
        QTest::keyClick(w.spnTODNo, Qt::Key_Return);
        QCOMPARE(w.spnTODNo->value(), 3);
        QCOMPARE(m->Text(0, offsetCol), QStringLiteral("33"));

        int loadedOne = 0;
        const auto noteOne = [&] {
            if (m->Text(0, offsetCol) == QLatin1String("11"))
                ++loadedOne;
        };
        connect(m, &QAbstractItemModel::dataChanged, this, noteOne);
        connect(m, &QAbstractItemModel::modelReset, this, noteOne);
        w.spnTODNo->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(w.spnTODNo, Qt::Key_Delete);
        else
            QTest::keyClicks(w.spnTODNo, typed);
        QTest::keyClick(w.spnTODNo, Qt::Key_Return);
        QCOMPARE(w.spnTODNo->value(), plan);
        QCOMPARE(w.PlanNumber(), plan);
        QCOMPARE(m->Text(0, offsetCol), offset);
        QCOMPARE(m->KeyValue(0).Part(1).toInt(), plan);
        if (plan != 1)
            QCOMPARE(loadedOne, 0);
        QCOMPARE(boxes.count(), 0);
    }

    void pagesAskBeforeTheShownNumber_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        for (const char *window : {"algorithm parameters", "TOD phases", "TOD time plan"}) {
            QTest::addRow("%s: stepped with Down, then Search", window) << window << "down";
            QTest::addRow("%s: typed without Enter, then Search", window) << window << "typed";
        }
    }
    // The pages that keep their own number box, with an unsaved edit: Search
    // of the number the box shows asks before the edit is dropped; No keeps
    // the intersection held, its number in the box and the edit.
    void pagesAskBeforeTheShownNumber()
    {
        QFETCH(QString, window);
        QFETCH(QString, how);
        ScriptedMsgDlg boxes;
        std::unique_ptr<QWidget> w;
        QLineEdit *box = nullptr;
        QAction *search = nullptr;
        std::function<int()> held;
        std::function<bool()> edited;
        if (window.startsWith(QLatin1String("algorithm"))) {
            auto *a = new TfrmTCDV_E_Algorithm;
            w.reset(a);
            a->show();
            a->SetTCDV_ID(kHeld);
            a->findChild<QSpinBox *>("edtINT_ALPHA")->setValue(a->findChild<QSpinBox *>("edtINT_ALPHA")->value() + 1);
            box = a->edtTCDV;
            search = a->actSearch;
            held = [a] { return a->TCDV_ID(); };
            edited = [a] { return a->ControlsEditedForTest(); };
        } else {
            auto *t = new TFormTcdvTod;
            w.reset(t);
            t->SetTCDV_ID(kTodHeld);
            t->show();
            TGridModel *m = t->PhaseModelForTest();
            QVERIFY(m->EditValue(1, m->ColumnIndex("INT_LANE"), 4));
            box = t->edtTCDV;
            search = window.endsWith(QLatin1String("phases")) ? t->actPhaseSearch : t->actSplitSearch;
            held = [t] { return t->TCDV_ID(); };
            edited = [m] { return m->State(1) == QLatin1String("M"); };
        }
        const int heldBefore = held();
        ShowOther(box, heldBefore - 1, how);
        QCOMPARE(box->text(), QString::number(heldBefore - 1));
        QVERIFY(edited());
        boxes.clear();
        boxes.enqueue(mrNo);
        QPushButton *button = ButtonOf(w.get(), search);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, kDiscard);
        QCOMPARE(held(), heldBefore);
        QCOMPARE(box->text(), QString::number(heldBefore));
        QVERIFY(edited());
        // Yes loads the number shown
        ShowOther(box, heldBefore - 1, how);
        boxes.enqueue(mrYes);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(held(), heldBefore - 1);
        QCOMPARE(box->text(), QString::number(heldBefore - 1));
        QVERIFY(!edited());
    }

    void pagesSaveTheHeldNumber_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        for (const char *window : {"algorithm parameters", "TOD phases"}) {
            QTest::addRow("%s: stepped, then edit, Save", window) << window << "down";
            QTest::addRow("%s: typed without Enter, then edit, Save", window) << window << "typed";
        }
    }
    // An edit saved while the box shows another number: stored under the
    // intersection the page holds, which the page shows again afterwards.
    void pagesSaveTheHeldNumber()
    {
        QFETCH(QString, window);
        QFETCH(QString, how);
        ScriptedMsgDlg boxes;
        boxes.setResponderForTest([](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrYes) : -1; });
        if (window.startsWith(QLatin1String("algorithm"))) {
            const QString alpha = QStringLiteral("SELECT INT_ALPHA FROM SCS_M_INTALGORITHM WHERE INT_LCNO = %1");
            const QStringList otherBefore = Own(alpha.arg(kOther));
            TfrmTCDV_E_Algorithm a;
            a.show();
            a.SetTCDV_ID(kHeld);
            auto *spin = a.findChild<QSpinBox *>("edtINT_ALPHA");
            const int value = spin->value() == 77 ? 78 : 77;
            ShowOther(a.edtTCDV, kOther, how);
            spin->setValue(value);
            QTest::mouseClick(ButtonOf(&a, a.actSave), Qt::LeftButton);
            QCOMPARE(boxes.last().text, kSaved);
            QCOMPARE(Own(alpha.arg(kHeld)), QStringList{QString::number(value)});
            QCOMPARE(Own(alpha.arg(kOther)), otherBefore);
            QCOMPARE(a.TCDV_ID(), kHeld);
            QCOMPARE(a.edtTCDV->text(), QString::number(kHeld));
            QCOMPARE(a.findChild<QLabel *>("lblTCDV_NAME")->text(), NameOf(kHeld));
            QCOMPARE(spin->value(), value);
            return;
        }
        const QString lane = QStringLiteral("SELECT INT_LANE FROM SCS_M_INTPHASE WHERE INT_LCNO = %1 AND "
                                            "INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 2");
        const QStringList otherBefore = Own(lane.arg(kTodHeld - 1));
        TFormTcdvTod t;
        t.SetTCDV_ID(kTodHeld);
        t.show();
        TGridModel *m = t.PhaseModelForTest();
        const int value = m->Text(1, m->ColumnIndex("INT_LANE")) == QLatin1String("4") ? 5 : 4;
        ShowOther(t.edtTCDV, kTodHeld - 1, how);
        QVERIFY(m->EditValue(1, m->ColumnIndex("INT_LANE"), value));
        QPushButton *save = ButtonOf(&t, t.actPhaseSave);
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(boxes.last().text, kSaved);
        QCOMPARE(Own(lane.arg(kTodHeld)), QStringList{QString::number(value)});
        QCOMPARE(Own(lane.arg(kTodHeld - 1)), otherBefore);
        QCOMPARE(t.TCDV_ID(), kTodHeld);
        QCOMPARE(t.edtTCDV->text(), QString::number(kTodHeld));
        QCOMPARE(t.lblTCDV_NAME->text(), NameOf(kTodHeld));
        QCOMPARE(m->Text(1, m->ColumnIndex("INT_LANE")), QString::number(value));
        QCOMPARE(m->State(1), QStringLiteral("N"));
    }
};

QTEST_MAIN(TestNumberBoxShownNumber)
#include "tst_number_box_shown_number.moc"
