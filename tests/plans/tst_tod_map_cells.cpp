// The cells of the signal-map and output-map pages by controller type, through
// the window on the demo city: ring captions and code lists of 2004, three-lamp
// and four-lamp 2010 controllers, typed and pasted values refused with their
// message, the MIN/MAX footer with its sums and colour; the output map's cells
// edited through their lists and stored as the codes, and the LSU-number
// buttons following the mouse.
#include <QHeaderView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>

#include "EditorFixture.h"
#include "TodWindowFixture.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "plans/TodCellEditors.h"
#include "plans/TodMapPages.h"
#include "plans/untTcdvTod.h"

using EditorFixture::Column;

namespace {

const char *const kDb = "tst_tod_map_cells";
const QStringList kTables{"SCS_M_INTSIGMAP", "SCS_M_INTOUTPED", "SCS_M_INTPHASE"};

QString One(const QString &sql)
{
    return Column(sql).value(0);
}

QStringList ItemTexts(const TGridColumn &c)
{
    QStringList out;
    for (const TGridItem &i : c.Items)
        out << i.Text;
    return out;
}

} // namespace

class TestTodMapCells : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QVERIFY(TodWindowFixture::Keep(FDb, kTables));
    }
    void init() { QVERIFY(TodWindowFixture::Restore(FDb, kTables)); }

    // Intersections 3 (2004), 2 (2010 three-lamp) and 1 (2010 four-lamp).
    void ringCellsByType_data()
    {
        const QStringList vehicle{"00", "01", "02", "03", "04", "08", "10", "20", "30", "40", "80"};
        const QStringList pedestrian{"00", "10", "20", "30"};
        QTest::addColumn<int>("lc");
        QTest::addColumn<QString>("bandVeh2");
        QTest::addColumn<QString>("captionVeh2");
        QTest::addColumn<QString>("captionPed8");
        QTest::addColumn<QStringList>("vehicleList");
        QTest::addColumn<QStringList>("pedestrianList");
        QTest::addColumn<QString>("typed");     // into ring A step 1, LSU 1 vehicle
        QTest::addColumn<QString>("kept");      // what the cell holds afterwards ("" refused)
        QTest::addColumn<int>("stored");        // the code saved for an accepted value
        QTest::newRow("2004: 12 refused") << 3 << "LSU2" << "V" << "P" << vehicle << pedestrian << "12" << "" << 0;
        QTest::newRow("2004: 80 kept") << 3 << "LSU2" << "V" << "P" << vehicle << pedestrian << "80" << "80" << 128;
        QTest::newRow("four lamps: 12 refused") << 1 << "LSU2" << "V" << "P" << vehicle << pedestrian << "12" << "" << 0;
        QTest::newRow("four lamps: 05 refused") << 1 << "LSU2" << "V" << "P" << vehicle << pedestrian << "05" << "" << 0;
        QTest::newRow("three lamps: 15 kept") << 2 << "LSU" << "3" << "16" << QStringList() << QStringList() << "15" << "15" << 21;
        QTest::newRow("three lamps: 5 as 05") << 2 << "LSU" << "3" << "16" << QStringList() << QStringList() << "5" << "05" << 5;
        QTest::newRow("three lamps: 16 refused") << 2 << "LSU" << "3" << "16" << QStringList() << QStringList() << "16" << "" << 0;
        QTest::newRow("three lamps: 9 refused") << 2 << "LSU" << "3" << "16" << QStringList() << QStringList() << "9" << "" << 0;
    }
    void ringCellsByType()
    {
        QFETCH(int, lc);
        QFETCH(QString, bandVeh2);
        QFETCH(QString, captionVeh2);
        QFETCH(QString, captionPed8);
        QFETCH(QStringList, vehicleList);
        QFETCH(QStringList, pedestrianList);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, stored);
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        auto w = TodWindowFixture::Open(lc);
        TTodMapPages *pages = w->MapPagesForTest();
        for (int ring = 1; ring <= 2; ++ring) {
            TGridModel *m = pages->RingModel(ring);
            const TGridColumn &veh2 = m->Column(m->ColumnIndex("INT_VEH2"));
            QCOMPARE(veh2.Band, bandVeh2);
            QCOMPARE(veh2.Caption, captionVeh2);
            QCOMPARE(m->Column(m->ColumnIndex("INT_PED8")).Caption, captionPed8);
            QCOMPARE(ItemTexts(m->Column(m->ColumnIndex("INT_VEH5"))), vehicleList);
            QCOMPARE(ItemTexts(m->Column(m->ColumnIndex("INT_PED5"))), pedestrianList);
            // the band header row follows the columns
            const QList<TGridBand> bands = pages->RingView(ring)->Header()->Bands();
            QVERIFY(std::any_of(bands.begin(), bands.end(), [&](const TGridBand &b) { return b.Caption == bandVeh2; }));
        }
        // a typed value: through the cell editor's rule
        TGridModel *a = pages->RingModel(1);
        const int veh1 = a->ColumnIndex("INT_VEH1");
        const QString before = a->Text(0, veh1);
        auto *cells = static_cast<TRuleCellDelegate *>(pages->RingDelegateForTest(1));
        QCOMPARE(cells->Commit(0, veh1, typed), !kept.isEmpty());
        if (kept.isEmpty()) {
            QCOMPARE(a->Text(0, veh1), before);
            QCOMPARE(a->State(0), QStringLiteral("N"));
            QCOMPARE(boxes.count(), 1);
            QVERIFY2(boxes.last().text.startsWith(QStringLiteral("유효값 : ")), qPrintable(boxes.last().text));
            QCOMPARE(boxes.last().caption, QStringLiteral("입력값 범위 오류"));
            return;
        }
        QCOMPARE(a->Text(0, veh1), kept);
        QCOMPARE(boxes.count(), 0);
        pages->actSignalMapSave->trigger();
        QCOMPARE(One(QStringLiteral("SELECT INT_VEH1 FROM SCS_M_INTSIGMAP WHERE INT_LCNO = %1 AND INT_PLANCLSS = 1 AND INT_RING = 1 "
                                    "AND INT_STEPNO = 1").arg(lc)),
                 QString::number(stored));
    }

    // A paste passes the checks of typed values: one refused field refuses the
    // paste with its message and the steps stay as they were.
    void ringPasteChecked_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // start of the refusal, "" when pasted
        QTest::newRow("MIN 150, MAX 300") << 1 << "INT_MINSPLIT" << "150\t300" << "입력값이 범위를 벗어났습니다: MIN (0 ~ 99)";
        QTest::newRow("MIN 0, MAX 300") << 1 << "INT_MINSPLIT" << "0\t300" << "입력값이 범위를 벗어났습니다: MAX (0 ~ 240)";
        QTest::newRow("MIN and MAX on one step") << 1 << "INT_MINSPLIT" << "5\t60" << "한 스텝에는 MIN과 MAX 중 하나만";
        QTest::newRow("four-lamp pedestrian 01") << 1 << "INT_VEH1" << "10\t01" << "유효값 : 00, 10, 20, 30";
        QTest::newRow("2004 vehicle 12 on the second row") << 3 << "INT_VEH1" << "10\t20\n12\t00" << "유효값 : 00, 01, 02";
        QTest::newRow("three-lamp 16") << 2 << "INT_VEH1" << "15\t16" << "유효값 : ";
        QTest::newRow("three-lamp codes") << 2 << "INT_VEH1" << "15\t5" << "";
        QTest::newRow("MIN 99, MAX 0") << 1 << "INT_MINSPLIT" << "99\t0" << "";
    }
    void ringPasteChecked()
    {
        QFETCH(int, lc);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ScriptedMsgDlg boxes;
        auto w = TodWindowFixture::Open(lc);
        w->pclTCDVTOD->setCurrentWidget(w->tshSignalMap);
        TTodMapPages *pages = w->MapPagesForTest();
        TGridModel *a = pages->RingModel(1);
        TGridView *v = pages->RingView(1);
        QList<QVariantList> before;
        for (int r = 0; r < 32; ++r)
            before << a->RecordValuesForTest(r);
        QApplication::clipboard()->setText(text);
        w->activateWindow();
        v->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(v->hasFocus(), 30000);
        v->FocusRecord(0, a->ColumnIndex(column));
        QAction *paste = pages->findChild<QAction *>(QStringLiteral("actRingAPaste"));
        QVERIFY(paste);
        paste->trigger();
        if (message.isEmpty()) {
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(a->State(0), QStringLiteral("M"));
            if (column == QLatin1String("INT_VEH1"))
                QCOMPARE(a->Text(0, a->ColumnIndex("INT_PED1")), QStringLiteral("05"));
            else
                QCOMPARE(a->Value(0, "INT_MINSPLIT").toInt(), 99);
            return;
        }
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.last().text.startsWith(message), qPrintable(boxes.last().text));
        for (int r = 0; r < 32; ++r)
            QCOMPARE(a->RecordValuesForTest(r), before.at(r));
    }

    // The footer shows the MIN and MAX sums of each ring; a MIN sum of 128 or
    // more is drawn bold white on red.
    void footer()
    {
        ScriptedMsgDlg boxes;
        auto w = TodWindowFixture::Open(1);
        TTodMapPages *pages = w->MapPagesForTest();
        TGridModel *a = pages->RingModel(1);
        const int min = a->ColumnIndex("INT_MINSPLIT");
        int sum = 0;
        for (int r = 0; r < 32; ++r)
            sum += a->Value(r, min).toInt();
        QCOMPARE(pages->RingFooter(1, false)->text(), QStringLiteral("MIN %1").arg(sum));
        QVERIFY(!pages->RingFooter(1, false)->property("alarm").toBool());
        // step 20 is empty in the demo map: MIN up to a sum of 127, then 128
        QCOMPARE(a->Value(19, min).toInt(), 0);
        auto *cells = static_cast<TRuleCellDelegate *>(pages->RingDelegateForTest(1));
        QVERIFY(127 - sum <= 99 && 127 - sum > 0);
        QVERIFY(cells->Commit(19, min, 127 - sum));
        QCOMPARE(pages->RingFooter(1, false)->text(), QStringLiteral("MIN 127"));
        QVERIFY(!pages->RingFooter(1, false)->property("alarm").toBool());
        QVERIFY(cells->Commit(19, min, 128 - sum));
        QLabel *footer = pages->RingFooter(1, false);
        QCOMPARE(footer->text(), QStringLiteral("MIN 128"));
        QVERIFY(footer->property("alarm").toBool());
        QCOMPARE(footer->palette().color(QPalette::Window), QColor(Qt::red));
        QCOMPARE(footer->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(footer->font().bold());
        // ring B's footer is its own
        QVERIFY(!pages->RingFooter(2, false)->property("alarm").toBool());
        QVERIFY(pages->RingFooter(1, true)->text().startsWith(QStringLiteral("MAX ")));
    }

    // Output-map cells are edited through their lists and stored as the codes.
    void outputCellsThroughLists()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        auto w = TodWindowFixture::Open(1);
        w->pclTCDVTOD->setCurrentWidget(w->tshInOutPed);
        TTodMapPages *pages = w->MapPagesForTest();
        TGridView *v = pages->gtvInOutPed;
        TGridModel *m = pages->OutputModelForTest();
        auto *cells = static_cast<TRuleCellDelegate *>(pages->OutputDelegateForTest());
        const int north = 2; // direction 1
        // chooses the entry with `text` in the cell's list editor
        auto choose = [&](int row, const QString &text) {
            const QModelIndex index = v->ViewIndex(row, north);
            std::unique_ptr<QWidget> editor(cells->createEditor(v->viewport(), QStyleOptionViewItem(), index));
            auto *box = qobject_cast<QComboBox *>(editor.get());
            QVERIFY2(box, qPrintable(QString::number(row)));
            const int i = box->findText(text);
            QVERIFY2(i >= 0, qPrintable(text));
            box->setCurrentIndex(i);
            cells->setModelData(box, v->model(), index);
        };
        // the lists and their texts
        {
            std::unique_ptr<QWidget> editor(cells->createEditor(v->viewport(), QStyleOptionViewItem(), v->ViewIndex(5, north)));
            auto *box = qobject_cast<QComboBox *>(editor.get());
            QVERIFY(box);
            QCOMPARE(box->count(), 3);
            QCOMPARE(box->itemText(0), QStringLiteral("안함"));
            QCOMPARE(box->itemText(2), QStringLiteral("P2"));
        }
        m->SetValue(4, north, QVariant()); // no LSU number for straight ahead
        choose(5, QStringLiteral("P2"));
        QCOMPARE(m->Value(5, north).toInt(), 2);
        QCOMPARE(m->Value(4, north).toInt(), 1); // the LSU number follows the output kind
        QCOMPARE(cells->CellText(v->ViewIndex(5, north)), QStringLiteral("P2"));
        choose(3, QStringLiteral("시차제로 상시 점멸되는 연등"));
        choose(18, QStringLiteral("B"));
        choose(19, QStringLiteral("A"));
        // the numbers: a spin within the cell's range
        {
            std::unique_ptr<QWidget> editor(cells->createEditor(v->viewport(), QStyleOptionViewItem(), v->ViewIndex(22, north)));
            auto *spin = qobject_cast<QSpinBox *>(editor.get());
            QVERIFY(spin);
            QCOMPARE(spin->maximum(), 15);
        }
        // the check rows show Y/N and toggle as check boxes
        m->SetValue(0, north, 1);
        QCOMPARE(cells->CellText(v->ViewIndex(0, north)), QStringLiteral("Y"));
        QTRY_VERIFY_WITH_TIMEOUT(v->isVisible(), 30000);
        const QPoint centre = v->visualRect(v->ViewIndex(0, north)).center();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(m->Value(0, north).toInt(), 0);
        QCOMPARE(cells->CellText(v->ViewIndex(0, north)), QStringLiteral("N"));
        QVERIFY(pages->actInOutPedSave->isEnabled());
        pages->actInOutPedSave->trigger();
        QCOMPARE(One("SELECT CONCAT_WS(' ', INT_VEHYN, INT_INSTALLYN, INT_GOLSU, INT_GOSORT, INT_GENRING, INT_SPCRING) "
                     "FROM SCS_M_INTOUTPED WHERE INT_LCNO = 1 AND INT_OUTDIR = 1"),
                 QStringLiteral("0 3 1 2 1 0"));
    }

    // The LSU numbers are buttons: lit under the mouse, pressed with the left button.
    void lsuButtonsFollowMouse()
    {
        ScriptedMsgDlg boxes;
        auto w = TodWindowFixture::Open(1);
        w->pclTCDVTOD->setCurrentWidget(w->tshInOutPed);
        TTodMapPages *pages = w->MapPagesForTest();
        TGridView *v = pages->gtvLSUType;
        QTRY_VERIFY_WITH_TIMEOUT(v->isVisible(), 30000);
        const QRect cell = v->visualRect(v->ViewIndex(0, 3));
        QVERIFY(cell.isValid());
        QCOMPARE(pages->GetLSUTypeButtonState(0, 3), 0);
        QMouseEvent move(QEvent::MouseMove, cell.center(), v->viewport()->mapToGlobal(cell.center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &move);
        QCOMPARE(pages->GetLSUTypeButtonState(0, 3), 2);
        QCOMPARE(pages->GetLSUTypeButtonState(0, 4), 0);
        QCOMPARE(pages->LsuTypeModelForTest()->data(pages->LsuTypeModelForTest()->index(0, 3), Qt::BackgroundRole).value<QColor>(),
                 QColor(204, 228, 247));
        QMouseEvent press(QEvent::MouseButtonPress, cell.center(), v->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &press);
        QCOMPARE(pages->GetLSUTypeButtonState(0, 3), 3);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(v->viewport(), &leave);
        QCOMPARE(pages->GetLSUTypeButtonState(0, 3), 0);
        // the numbers cannot be edited, the lamp types can
        TGridModel *lsu = pages->LsuTypeModelForTest();
        QVERIFY(!(lsu->flags(lsu->index(0, 3)) & Qt::ItemIsEditable));
        QVERIFY(lsu->flags(lsu->index(1, 3)) & Qt::ItemIsEditable);
        // Row 0 reads "1".."16" (not the lamp type of the same value); no column header row.
        for (int n = 1; n <= 16; ++n)
            QCOMPARE(lsu->data(lsu->index(0, 1 + n), Qt::DisplayRole).toString(), QString::number(n));
        QVERIFY(v->horizontalHeader()->isHidden());
        // The output map's label columns read the direction caption, never a column name.
        TGridModel *outputs = pages->gtvInOutPed->GridModel();
        QCOMPARE(outputs->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("신호회로 출력방향"));
        QCOMPARE(outputs->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString());
    }
};

QTEST_MAIN(TestTodMapCells)
#include "tst_tod_map_cells.moc"
