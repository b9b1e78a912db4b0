// The ring grids of the TOD plan editor's signal-map page: the ring commands
// reached by their names and keys (each only inside its own ring), the popup
// menus, and both rings scrolling, focusing and highlighting together.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "plans/TodMapPages.h"
#include "plans/untTcdvTod.h"

namespace {

const char *const kDb = "tst_tod_ring_commands";

// Intersection 1 (a four-lamp 2010 controller), plan class 1: ring A steps
// 1 (VEH1 01, PED1 30, MIN 20) and 2 (VEH1 02, EOP); ring B steps 1 (VEH1 30,
// MAX 40) and 2 (VEH1 30, VEH2 02, EOP). Every other lamp of these steps is 0.
const char *const kMapOfOne =
    "DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 1;"
    "INSERT INTO SCS_M_INTSIGMAP (INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO, INT_VEH1, INT_PED1, INT_VEH2, INT_PED2, "
    "INT_VEH3, INT_PED3, INT_VEH4, INT_PED4, INT_VEH5, INT_PED5, INT_VEH6, INT_PED6, INT_VEH7, INT_PED7, INT_VEH8, "
    "INT_PED8, INT_MINSPLIT, INT_MAXSPLIT, INT_EOP) VALUES "
    "(1, 1, 1, 1, 1, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0),"
    "(1, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1),"
    "(1, 1, 2, 1, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0),"
    "(1, 1, 2, 2, 48, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);";

// "VEH1 PED1 VEH5 MIN MAX EOP state" of a step, "-" for an empty lamp cell.
QString Step(const TGridModel *m, int rec)
{
    QStringList f;
    for (const char *c : {"INT_VEH1", "INT_PED1", "INT_VEH5"}) {
        const QString t = m->Text(rec, m->ColumnIndex(QString::fromLatin1(c)));
        f << (t.isEmpty() ? QStringLiteral("-") : t);
    }
    for (const char *c : {"INT_MINSPLIT", "INT_MAXSPLIT", "INT_EOP"})
        f << QString::number(m->Value(rec, QString::fromLatin1(c)).toInt());
    f << m->State(rec);
    return f.join(QLatin1Char(' '));
}

QStringList Steps(const TGridModel *m, int count)
{
    QStringList steps;
    for (int rec = 0; rec < count; ++rec)
        steps << Step(m, rec);
    return steps;
}

// A line of the clipboard per row, CR LF or LF between rows.
QStringList ClipboardLines()
{
    return QApplication::clipboard()->text().split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

} // namespace

class TestTodRingCommands : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;
    std::unique_ptr<TFormTcdvTod> FWindow;
    ScriptedMsgDlg FBoxes;

    TTodMapPages *Pages() const { return FWindow->MapPagesForTest(); }
    TGridView *View(int ring) const { return Pages()->RingView(ring); }
    TGridModel *Model(int ring) const { return Pages()->RingModel(ring); }
    QAction *Act(const QString &name) const { return Pages()->findChild<QAction *>(name); }

    // Focuses a cell of a ring (the grid takes the input focus) and selects the
    // cells of `records` x `columns` (just the focused cell when empty).
    void FocusCell(int ring, int rec, const char *column, const QList<int> &records = {},
                   const QStringList &columns = {})
    {
        TGridView *v = View(ring);
        v->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(v->hasFocus(), 30000);
        v->FocusRecord(rec, Model(ring)->ColumnIndex(QString::fromLatin1(column)));
        if (records.isEmpty())
            return;
        QItemSelection sel;
        for (int r : records)
            for (const QString &c : columns) {
                const QModelIndex i = v->ViewIndex(r, Model(ring)->ColumnIndex(c));
                sel.select(i, i);
            }
        v->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    }

    // Runs a command by its action's name ("act...") or by a key sequence typed into the focused grid.
    void Run(int ring, const QString &how)
    {
        if (how.startsWith(QLatin1String("act"))) {
            QAction *a = Act(how);
            QVERIFY2(a, qPrintable(how));
            a->trigger();
        } else {
            const QKeySequence key(how);
            QVERIFY2(!key.isEmpty(), qPrintable(how));
            QTest::keySequence(View(ring), key);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QVERIFY(FDb.Run(kMapOfOne));
    }
    void init()
    {
        FBoxes.clear();
        FBoxes.install();
        FWindow = std::make_unique<TFormTcdvTod>();
        FWindow->resize(900, 420);
        FWindow->SetTCDV_ID(1);
        FWindow->show();
        FWindow->pclTCDVTOD->setCurrentWidget(FWindow->tshSignalMap);
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QCOMPARE(Step(Model(1), 0), QStringLiteral("01 30 00 20 0 0 N"));
    }
    void cleanup()
    {
        FWindow.reset();
        FBoxes.uninstall();
    }

    // Each command changes its ring (or, copying a ring, the other one) as
    // the ring logic says: contents move, steps keep their numbers, changed
    // rows become I (never stored) or M (stored).
    void commands_data()
    {
        QTest::addColumn<int>("ring");           // the ring with the focus
        QTest::addColumn<int>("rec");            // focused step (0-based), column VEH1
        QTest::addColumn<QList<int>>("selected");   // rows with VEH1 and PED1 selected
        QTest::addColumn<QString>("how");        // action name or keys
        QTest::addColumn<int>("shown");          // the ring compared
        QTest::addColumn<QStringList>("steps");  // its steps 1..3
        const QList<int> none;
        const QStringList ringA{"01 30 00 20 0 0 N", "02 00 00 0 0 1 N", "- - - 0 0 0 N"};
        const QStringList insertedA{"- - - 0 0 0 M", "01 30 00 20 0 0 M", "02 00 00 0 0 1 I"};
        QTest::newRow("A insert by name") << 1 << 0 << none << "actRingAInsert" << 1 << insertedA;
        QTest::newRow("A insert Ctrl+Shift+I") << 1 << 0 << none << "Ctrl+Shift+I" << 1 << insertedA;
        QTest::newRow("A insert Ctrl+I (its menu's key)") << 1 << 0 << none << "Ctrl+I" << 1 << insertedA;
        QTest::newRow("B insert Ctrl+I at step 2")
            << 2 << 1 << none << "Ctrl+I" << 2 << QStringList{"30 00 00 0 40 0 N", "- - - 0 0 0 M", "30 00 00 0 0 1 I"};
        QTest::newRow("A insert by B's name: nothing") << 1 << 0 << none << "actRingBInsert" << 1 << ringA;
        QTest::newRow("B Ctrl+Shift+I: nothing")
            << 2 << 0 << none << "Ctrl+Shift+I" << 2 << QStringList{"30 00 00 0 40 0 N", "30 00 00 0 0 1 N", "- - - 0 0 0 N"};
        const QStringList deletedA{"02 00 00 0 0 1 M", "- - - 0 0 0 M", "- - - 0 0 0 N"};
        QTest::newRow("A delete by name") << 1 << 0 << none << "actRingADel" << 1 << deletedA;
        QTest::newRow("A delete Ctrl+Shift+D") << 1 << 0 << none << "Ctrl+Shift+D" << 1 << deletedA;
        QTest::newRow("B delete Ctrl+D")
            << 2 << 0 << none << "Ctrl+D" << 2 << QStringList{"30 00 00 0 0 1 M", "- - - 0 0 0 M", "- - - 0 0 0 N"};
        const QStringList clearedA{"- - - 0 0 0 M", "02 00 00 0 0 1 N", "- - - 0 0 0 I"};
        QTest::newRow("A clear rows 1 and 3") << 1 << 0 << QList<int>{0, 2} << "actRingAClear" << 1 << clearedA;
        QTest::newRow("A clear Ctrl+Shift+N") << 1 << 0 << QList<int>{0, 2} << "Ctrl+Shift+N" << 1 << clearedA;
        QTest::newRow("B clear Ctrl+N")
            << 2 << 1 << none << "Ctrl+N" << 2 << QStringList{"30 00 00 0 40 0 N", "- - - 0 0 0 M", "- - - 0 0 0 N"};
        const QStringList cutA{"- - 00 20 0 0 M", "- - 00 0 0 1 M", "- - - 0 0 0 N"};
        QTest::newRow("A cut by name") << 1 << 0 << QList<int>{0, 1} << "actRingACut" << 1 << cutA;
        QTest::newRow("A cut Ctrl+Shift+X") << 1 << 0 << QList<int>{0, 1} << "Ctrl+Shift+X" << 1 << cutA;
        QTest::newRow("B cut Ctrl+X")
            << 2 << 0 << QList<int>{0} << "Ctrl+X" << 2 << QStringList{"- - 00 0 40 0 M", "30 00 00 0 0 1 N", "- - - 0 0 0 N"};
        // The clipboard holds "10\t20" (see the test): written from the focused cell on.
        const QStringList pastedA{"01 30 00 20 0 0 N", "02 00 00 0 0 1 N", "10 20 - 0 0 0 I"};
        QTest::newRow("A paste by name") << 1 << 2 << none << "actRingAPaste" << 1 << pastedA;
        QTest::newRow("A paste Ctrl+Shift+V") << 1 << 2 << none << "Ctrl+Shift+V" << 1 << pastedA;
        QTest::newRow("B paste Ctrl+V")
            << 2 << 0 << none << "Ctrl+V" << 2 << QStringList{"10 20 00 0 40 0 M", "30 00 00 0 0 1 N", "- - - 0 0 0 N"};
        const QStringList cloneToB{"01 30 00 20 0 0 M", "02 00 00 0 0 1 M", "- - - 0 0 0 N"};
        QTest::newRow("A to B by name") << 1 << 0 << none << "actRingAtoRingB" << 2 << cloneToB;
        QTest::newRow("A to B Ctrl+Shift+O") << 1 << 0 << none << "Ctrl+Shift+O" << 2 << cloneToB;
        QTest::newRow("B to A Ctrl+O")
            << 2 << 0 << none << "Ctrl+O" << 1 << QStringList{"30 00 00 0 40 0 M", "30 00 00 0 0 1 M", "- - - 0 0 0 N"};
        const QStringList filledA{"01 30 00 20 0 0 M", "02 00 00 0 0 1 M", "R R R 0 0 0 I"};
        QTest::newRow("A fill R by name") << 1 << 0 << none << "actRingAFillR" << 1 << filledA;
        QTest::newRow("A fill R Ctrl+Shift+R") << 1 << 0 << none << "Ctrl+Shift+R" << 1 << filledA;
        QTest::newRow("A fill R Ctrl+R") << 1 << 0 << none << "Ctrl+R" << 1 << filledA;
        QTest::newRow("B fill R Ctrl+R")
            << 2 << 0 << none << "Ctrl+R" << 2 << QStringList{"30 00 00 0 40 0 M", "30 00 00 0 0 1 M", "R R R 0 0 0 I"};
    }
    void commands()
    {
        QFETCH(int, ring);
        QFETCH(int, rec);
        QFETCH(QList<int>, selected);
        QFETCH(QString, how);
        QFETCH(int, shown);
        QFETCH(QStringList, steps);
        QApplication::clipboard()->setText(QStringLiteral("10\t20"));
        FocusCell(ring, rec, "INT_VEH1", selected, {"INT_VEH1", "INT_PED1"});
        Run(ring, how);
        QCOMPARE(Steps(Model(shown), 3), steps);
        // steps keep their numbers
        for (int r = 0; r < 32; ++r)
            QCOMPARE(Model(shown)->Value(r, "INT_STEPNO").toInt(), r + 1);
        if (how.contains(QLatin1String("FillR")) || how.endsWith(QLatin1String("+R"))) {
            for (int r = 3; r < 32; ++r)
                QCOMPARE(Model(shown)->State(r), QStringLiteral("I"));
        }
        QVERIFY(FBoxes.requests().isEmpty());
    }

    // Copy and cut put the selected cells on the clipboard without captions,
    // a tab between cells and a line break between rows.
    void copiedText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("first");   // step 1 afterwards
        QTest::newRow("copy by name") << "actRingACopy" << QStringList{"01\t30", "02\t00"} << "01 30 00 20 0 0 N";
        QTest::newRow("copy Ctrl+Shift+C") << "Ctrl+Shift+C" << QStringList{"01\t30", "02\t00"} << "01 30 00 20 0 0 N";
        QTest::newRow("copy Ctrl+C") << "Ctrl+C" << QStringList{"01\t30", "02\t00"} << "01 30 00 20 0 0 N";
        QTest::newRow("cut Ctrl+X") << "Ctrl+X" << QStringList{"01\t30", "02\t00"} << "- - 00 20 0 0 M";
    }
    void copiedText()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, lines);
        QFETCH(QString, first);
        QApplication::clipboard()->clear();
        FocusCell(1, 0, "INT_VEH1", {0, 1}, {"INT_VEH1", "INT_PED1"});
        Run(1, how);
        QCOMPARE(ClipboardLines(), lines);
        QCOMPARE(Step(Model(1), 0), first);
    }

    // With a cell editor open, copy, cut and paste are the editor's own.
    void openEditorKeepsItsClipboard()
    {
        FocusCell(1, 2, "INT_MINSPLIT");
        View(1)->edit(View(1)->currentIndex());
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!edit)
            edit = QApplication::focusWidget() ? QApplication::focusWidget()->findChild<QLineEdit *>() : nullptr;
        QVERIFY(edit);
        edit->setText(QStringLiteral("40"));
        edit->selectAll();
        Act("actRingACut")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("40"));
        QCOMPARE(edit->text(), QString());
        Act("actRingAPaste")->trigger();
        QCOMPARE(edit->text(), QStringLiteral("40"));
        QCOMPARE(Model(1)->ChangedCountForTest(), 0);   // the ring's cells untouched while editing
    }

    // A refused insert (step 32 holds a code) shows its message and moves nothing.
    void refusedInsert()
    {
        TGridModel *a = Model(1);
        a->SetValue(31, a->ColumnIndex("INT_PED8"), "10");
        FBoxes.enqueue(mrOk);
        FocusCell(1, 0, "INT_VEH1");
        Run(1, QStringLiteral("Ctrl+Shift+I"));
        QCOMPARE(FBoxes.requests().size(), 1);
        QCOMPARE(Step(a, 0), QStringLiteral("01 30 00 20 0 0 N"));
    }

    // Ring A's commands and the export need a focused ring grid; ring B's are
    // always enabled (the hidden fill entries are tried by their keys).
    void enabledWithFocus()
    {
        FWindow->edtTCDV->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(FWindow->edtTCDV->hasFocus(), 30000);
        for (const char *name : {"actRingAInsert", "actRingACopy", "actRingAtoRingB", "actRingExport"})
            QVERIFY2(!Act(name)->isEnabled(), name);
        QVERIFY(Act("actRingBInsert")->isEnabled());
        QTest::keySequence(FWindow->edtTCDV, QKeySequence("Ctrl+Shift+R"));
        QCOMPARE(Model(1)->ChangedCountForTest(), 0);
        FocusCell(2, 0, "INT_VEH1");
        for (const char *name : {"actRingAInsert", "actRingACopy", "actRingAtoRingB", "actRingExport"})
            QVERIFY2(Act(name)->isEnabled(), name);
    }

    // The popup menus: insert, delete, clear | copy, paste, cut | copy to the
    // other ring, a hidden separator, the hidden fill entry | export; ring A's
    // entries show the keys without Shift, and its actions carry the Shift keys too.
    void popupMenus_data()
    {
        QTest::addColumn<int>("ring");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("ring A") << 1
                                << QStringList{"actRingAInsert Ctrl+I", "actRingADel Ctrl+D", "actRingAClear Ctrl+N", "-",
                                               "actRingACopy Ctrl+C", "actRingAPaste Ctrl+V", "actRingACut Ctrl+X", "-",
                                               "actRingAtoRingB Ctrl+O", "(-)", "(actRingAFillR Ctrl+R)", "-",
                                               "actRingExport Ctrl+S"};
        QTest::newRow("ring B") << 2
                                << QStringList{"actRingBInsert Ctrl+I", "actRingBDel Ctrl+D", "actRingBClear Ctrl+N", "-",
                                               "actRingBCopy Ctrl+C", "actRingBPaste Ctrl+V", "actRingBCut Ctrl+X", "-",
                                               "actRingBToRingA Ctrl+O", "(-)", "(actRingBFillR Ctrl+R)", "-",
                                               "actRingExport Ctrl+S"};
    }
    void popupMenus()
    {
        QFETCH(int, ring);
        QFETCH(QStringList, entries);
        QMenu *menu = Pages()->RingMenuForTest(ring);
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), ring == 1 ? QStringLiteral("pmuRingA") : QStringLiteral("pmuRingB"));
        QStringList shown;
        for (QAction *a : menu->actions()) {
            QString entry = QStringLiteral("-");
            if (!a->isSeparator()) {
                const int tab = a->text().indexOf(QLatin1Char('\t'));
                const QString key = tab >= 0 ? a->text().mid(tab + 1) : a->shortcut().toString(QKeySequence::NativeText);
                entry = a->objectName() + QLatin1Char(' ') + key;
            }
            shown << (a->isVisible() ? entry : QStringLiteral("(%1)").arg(entry));
        }
        QCOMPARE(shown, entries);
        // a right click in the ring opens its menu
        emit View(ring)->customContextMenuRequested(QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 30000);
        menu->close();
        if (ring == 1) {
            for (const char *name : {"actRingAInsert", "actRingADel", "actRingAClear", "actRingACopy", "actRingAPaste",
                                     "actRingACut", "actRingAtoRingB", "actRingAFillR"}) {
                const QList<QKeySequence> keys = Act(name)->shortcuts();
                QVERIFY2(keys.size() == 2 && keys.at(0).toString().startsWith(QLatin1String("Ctrl+Shift+")), name);
            }
            QCOMPARE(Act("actRingACopy")->text().section(QLatin1Char('\t'), 0, 0), QStringLiteral("행 복사"));
            QCOMPARE(Act("actRingBToRingA")->text(), QStringLiteral("링B → 링A 로 복사"));
        }
    }

    // A click in one ring focuses the same step and the column at the same
    // place in the other; the focused column is highlighted in both rings.
    void ringsFollowEachOther()
    {
        const QColor selection(220, 230, 245);
        TGridView *a = View(1);
        TGridView *b = View(2);
        const int veh3 = Model(1)->ColumnIndex("INT_VEH3");
        const int ped2 = Model(1)->ColumnIndex("INT_PED2");
        // a click in ring A
        a->scrollTo(a->ViewIndex(4, veh3));
        const QRect cell = a->visualRect(a->ViewIndex(4, veh3));
        QTest::mouseClick(a->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(a->FocusedRecord(), 4);
        QCOMPARE(b->FocusedRecord(), 4);
        QCOMPARE(b->FocusedColumn(), veh3);
        QCOMPARE(Pages()->HighlightedColumnForTest(), veh3);
        for (TGridView *v : {a, b}) {
            QCOMPARE(v->model()->data(v->ViewIndex(9, veh3), Qt::BackgroundRole).value<QColor>(), selection);
            QVERIFY(v->model()->data(v->ViewIndex(9, ped2), Qt::BackgroundRole).value<QColor>() != selection);
        }
        // key moves in ring B: one step down, one column to the left
        b->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(b->hasFocus(), 30000);
        QTest::keyClick(b, Qt::Key_Down);
        QTest::keyClick(b, Qt::Key_Left);
        QCOMPARE(b->FocusedRecord(), 5);
        QCOMPARE(b->FocusedColumn(), ped2);
        QCOMPARE(a->FocusedRecord(), 5);
        QCOMPARE(a->FocusedColumn(), ped2);
        for (TGridView *v : {a, b}) {
            QCOMPARE(v->model()->data(v->ViewIndex(9, ped2), Qt::BackgroundRole).value<QColor>(), selection);
            QVERIFY(v->model()->data(v->ViewIndex(9, veh3), Qt::BackgroundRole).value<QColor>() != selection);
        }
        // an end-of-phase step keeps its own colour
        QCOMPARE(a->model()->data(a->ViewIndex(1, ped2), Qt::BackgroundRole).value<QColor>(), QColor(220, 124, 124));
    }

    // Scrolling one ring scrolls the other to the same top step.
    void ringsScrollTogether()
    {
        TGridView *a = View(1);
        TGridView *b = View(2);
        QScrollBar *barA = a->verticalScrollBar();
        QVERIFY2(barA->maximum() > 0, "the ring grids must be shorter than 32 steps");
        barA->setValue(barA->maximum());
        QVERIFY(a->rowAt(0) > 0);
        QCOMPARE(b->rowAt(0), a->rowAt(0));
        b->verticalScrollBar()->setValue(0);
        QCOMPARE(a->rowAt(0), 0);
        // a key move that scrolls ring B takes ring A along
        b->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(b->hasFocus(), 30000);
        b->FocusRecord(0);
        QTest::keyClick(b, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(b->FocusedRecord(), 31);
        QCOMPARE(a->FocusedRecord(), 31);
        QVERIFY(b->rowAt(0) > 0);
        QCOMPARE(a->rowAt(0), b->rowAt(0));
    }
};

QTEST_MAIN(TestTodRingCommands)
#include "tst_tod_ring_commands.moc"
