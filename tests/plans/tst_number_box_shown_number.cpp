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

#include <memory>

#include "EditorFixture.h"
#include "TestDbAdmin.h"
#include "core/frames/untBaseGrid.h"
#include "core/grid/GridModel.h"
#include "core/services/Quorval.h"
#include "intersection/untSpillbackParameter.h"
#include "intersection/untTfdtMaster.h"
#include "plans/untTcdvReservePlan.h"
#include "plans/untTcdvTod.h"

using EditorFixture::Exec;

namespace {

const char *const kDb = "tst_number_box_shown_number";
const QString kSaved = QStringLiteral("저장되었습니다.");
const QString kDuplicate = QStringLiteral("중복된 데이터가 존재합니다.");

// The intersection the grid holds when the test starts, and the one Down and
// the typed number show.
constexpr int kHeld = 3;
constexpr int kOther = 2;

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
        QTest::newRow("spillback parameter") << "TFormSpillbackParameter";
        QTest::newRow("detector channel master") << "TFormTfdtMaster";
        QTest::newRow("reservation plan") << "TFormTcdvReservePlan";
    }
    // A new row whose key another console stored after the search: the save
    // fails with the duplicate message and the key named by its captions, never
    // the server's text; the row and its edit stay.
    void storedMeanwhileIsNamed()
    {
        QFETCH(QString, window);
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
        QCOMPARE(shown.text, kDuplicate);
        QVERIFY2(!shown.detail.contains(QStringLiteral("Duplicate"), Qt::CaseInsensitive), qPrintable(shown.detail));
        const QString keyCaption
            = m->headerData(m->ColumnIndex(e.Key), Qt::Horizontal, Qt::DisplayRole).toString().simplified();
        QVERIFY2(shown.detail.contains(keyCaption), qPrintable(shown.detail));
        QCOMPARE(m->RecordCount(), 2);
        QCOMPARE(m->Text(rec, m->ColumnIndex(e.EditColumn)), QString::number(e.EditValue));
    }

    // "15" typed into the plan spinner from plan 3, then Enter: plan 10 is
    // shown and loaded; nothing on the way loads plan 1.
    void planSpinnerClampsTyping()
    {
        QVERIFY(Exec("DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 3 AND INT_TPLAN IN (1, 3, 10)"));
        QVERIFY(Exec("INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_BSPLIT1, "
                     "INT_OFFSET) VALUES (3, 1, 1, 20, 20, 11), (3, 3, 1, 20, 20, 33), (3, 10, 1, 20, 20, 100)"));
        ScriptedMsgDlg boxes;
        TFormTcdvTod w;
        w.SetTCDV_ID(3);
        w.show();
        TGridModel *m = w.SplitModelForTest();
        const int offset = m->ColumnIndex(QStringLiteral("INT_OFFSET"));
        w.spnTODNo->setFocus();
        w.spnTODNo->selectAll();
        QTest::keyClicks(w.spnTODNo, QStringLiteral("3"));
        QTest::keyClick(w.spnTODNo, Qt::Key_Return);
        QCOMPARE(w.spnTODNo->value(), 3);
        QCOMPARE(m->Text(0, offset), QStringLiteral("33"));

        int loadedOne = 0;
        const auto noteOne = [&] {
            if (m->Text(0, offset) == QLatin1String("11"))
                ++loadedOne;
        };
        connect(m, &QAbstractItemModel::dataChanged, this, noteOne);
        connect(m, &QAbstractItemModel::modelReset, this, noteOne);
        w.spnTODNo->selectAll();
        QTest::keyClicks(w.spnTODNo, QStringLiteral("15"));
        QTest::keyClick(w.spnTODNo, Qt::Key_Return);
        QCOMPARE(w.spnTODNo->value(), 10);
        QCOMPARE(w.PlanNumber(), 10);
        QCOMPARE(m->Text(0, offset), QStringLiteral("100"));
        QCOMPARE(m->KeyValue(0).Part(1).toInt(), 10);
        QCOMPARE(loadedOne, 0);
        QCOMPARE(boxes.count(), 0);
    }
};

QTEST_MAIN(TestNumberBoxShownNumber)
#include "tst_number_box_shown_number.moc"
