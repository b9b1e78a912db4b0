// Every number box of the console's editors, driven with the keys an operator
// uses: Up and Down step the number (showing it only, or applying it where the
// window's rule is to apply each number), Ctrl+Enter opens the box's picker, a
// pasted "2abc" is refused with a titled message and nothing is loaded, letters
// typed are refused, and Enter applies the number typed. The search boxes of the
// history, statistics and analysis windows are rows as well: there Enter searches
// the number and nothing else does, and a stepped number shows its own name. The
// boxes with keys of their own (the copy windows' boxes, where Enter moves on, and
// filter boxes) refuse a pasted text and letters as well and open their picker with
// Ctrl+Enter; the read-only boxes of a picked intersection open theirs and take no
// typing. The operation report's police district box takes the same keys (its
// picker is the district code table). Every box takes its paste by Ctrl+V,
// Shift+Insert and its own menu, dropped, and middle-clicked from the system's
// selection (where the platform has one: the offscreen platform has none, the run
// under an X server takes those rows alone, SC_KEYS_ONLY=middle-clicked), and no
// step or typed digit takes a number past 2147483647: a digit typed past it is
// refused with a message naming that bound.
// The main window's and the monitor's boxes are driven in their own tests.
#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTimer>

#include <functional>
#include <memory>

#include "EditorFixture.h"
#include "NumberBoxPaste.h"
#include "PickerKeys.h"
#include "core/frames/untBaseGrid.h"
#include "core/services/Quorval.h"
#include "history/EventDayUnit.h"
#include "history/untEmAnalysis.h"
#include "history/TcdvOperateInfoReport.h"
#include "history/untEventHistory.h"
#include "history/untSA_HS_Join.h"
#include "history/untSA_HS_Sgnl.h"
#include "history/untTCDV_HS_Phase.h"
#include "history/untTCDV_HS_Sgnl.h"
#include "history/untTCDV_TR.h"
#include "history/untTCDV_TR_Stt.h"
#include "history/untTFDT_HS.h"
#include "history/untTFDT_HS_Stt.h"
#include "history/untTFDT_NOW.h"
#include "intersection/untCarTimer.h"
#include "intersection/untCopyData.h"
#include "intersection/untFirmwareInfo.h"
#include "intersection/untSpillbackParameter.h"
#include "intersection/untTCDV_Conf.h"
#include "intersection/untTCDV_E_Algorithm.h"
#include "intersection/untTCDV_E_ConflictMap.h"
#include "intersection/untTCDV_E_FlashMap.h"
#include "intersection/untTCDV_E_Master.h"
#include "intersection/untTCDV_E_SignalManagerVariable.h"
#include "intersection/untTfdtMaster.h"
#include "intersection/untVMSMsgPlan.h"
#include "core/pickers/LcCheckTree.h"
#include "network/untOptionBoardInfo.h"
#include "network/PPCIntOperateHistoryUnit.h"
#include "network/untPPCBoard.h"
#include "plans/untSA_E_Master.h"
#include "plans/untSA_E_Merge.h"
#include "plans/untTcdvOffsetInfo.h"
#include "plans/untTcdvReservePlan.h"
#include "plans/TcdvForceTodForm.h"
#include "plans/untTcdvTod.h"
#include "transfer/untTCDV_C_DBUpDn.h"

namespace {

const char *const kDb = "tst_number_box_keys";

// One number box: its window, the number the window holds, what kind of number
// it takes, whether Up and Down apply the number (the windows that apply each
// number) or only show it, the picker its button opens, the label that names the
// number (none: not checked) and what makes the box current once the window is up.
struct TBox
{
    std::unique_ptr<QWidget> Window;
    QLineEdit *Box = nullptr;
    std::function<int()> Held;
    bool Lc = true;
    bool StepApplies = false;
    QString Picker;
    QLabel *Name = nullptr;
    std::function<void()> AfterShow;
    // A box of another kind of number (the police district): the number it starts
    // from and the name the label shows for a number.
    int StartAt = 0;
    std::function<QString(int)> NameOf;
};

template <class W> TBox GridBox(W *w, QLineEdit *box, bool lc, bool stepApplies)
{
    TBox b;
    b.Window.reset(w);
    b.Box = box;
    b.Lc = lc;
    b.Held = lc ? std::function<int()>([w] { return w->TCDV_ID(); }) : std::function<int()>([w] { return w->SA_ID(); });
    b.StepApplies = stepApplies;
    b.Picker = lc ? QStringLiteral("TfrmTCDV_S") : QStringLiteral("TfrmSA_S");
    return b;
}

// A search box: the number the window holds is the number it last searched.
TBox SearchBox(QWidget *w, QLineEdit *box, QAction *search, bool lc, QLabel *name)
{
    TBox b;
    b.Window.reset(w);
    b.Box = box;
    b.Lc = lc;
    b.Picker = lc ? QStringLiteral("TfrmTCDV_S") : QStringLiteral("TfrmSA_S");
    b.Name = name;
    auto searched = std::make_shared<int>(0);
    QObject::connect(search, &QAction::triggered, box, [box, searched] { *searched = box->text().trimmed().toInt(); });
    b.Held = [searched] { return *searched; };
    return b;
}

// A tab of the event history: made current, its search type chosen.
TBox EventTab(int tab, int searchType, bool lc)
{
    auto *w = new TfrmEventHistory;
    THistoryPanel *p = w->Panel(tab);
    TBox b = SearchBox(w, p->edtSrchValue, w->actSearch, lc, p->lblSearchName);
    b.AfterShow = [w, p, tab, searchType] {
        w->pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(tab));
        p->cbxSearchType->setCurrentIndex(searchType);
    };
    return b;
}

TBox HistoryBox(THistoryWindow *w, bool lc)
{
    return SearchBox(w, w->Panel()->edtSrchValue, w->actSearch, lc, w->Panel()->lblSearchName);
}

TBox StatsBox(TStatsWindow *w)
{
    return SearchBox(w, w->edtSrchValue, w->actSearch, true, w->lblTCDV_NAME);
}

TBox Open(const QString &name)
{
    if (name == QLatin1String("group signal history"))
        return HistoryBox(new TfrmSA_HS_Sgnl, false);
    if (name == QLatin1String("group join history"))
        return HistoryBox(new TfrmSA_HS_Join, false);
    if (name == QLatin1String("intersection signal history"))
        return HistoryBox(new TfrmTCDV_HS_Sgnl, true);
    if (name == QLatin1String("detector history"))
        return HistoryBox(new TfrmTFDT_HS, true);
    if (name == QLatin1String("traffic history"))
        return HistoryBox(new TfrmTCDV_TR, true);
    if (name == QLatin1String("day events"))
        return HistoryBox(new TEventDayForm, true);
    if (name == QLatin1String("event history: group"))
        return EventTab(etGroup, 0, false);
    if (name == QLatin1String("event history: intersection"))
        return EventTab(etIntersection, 0, true);
    if (name == QLatin1String("event history: intersection, by group"))
        return EventTab(etIntersection, 2, false);
    if (name == QLatin1String("event history: detector"))
        return EventTab(etDetector, 0, true);
    if (name == QLatin1String("event history: operator"))
        return EventTab(etOperator, 0, true);
    if (name == QLatin1String("event history: main events"))
        return EventTab(etMainEvents, 0, true);
    if (name == QLatin1String("event history: main events, by group"))
        return EventTab(etMainEvents, 2, false);
    if (name == QLatin1String("detector status")) {
        auto *w = new TfrmTFDT_NOW;
        return SearchBox(w, w->edtSrchValue, w->actSearch, true, w->lblTCDV_NAME);
    }
    if (name == QLatin1String("detector analysis")) {
        auto *w = new TfrmEmAnalysis;
        TBox b = SearchBox(w, w->edtTCDV, w->actDrawTfdtChart, true, w->lblTCDV_NAME);
        b.Held = [w] { return w->TCDV_ID(); };
        return b;
    }
    if (name == QLatin1String("check tree: group") || name == QLatin1String("check tree: intersection")) {
        // the tree of the control and report windows: the box focuses the node of its number
        auto *w = new TLcCheckTree;
        w->LoadTree();
        const bool lc = name.endsWith(QLatin1String("intersection"));
        TBox b;
        b.Window.reset(w);
        b.Box = lc ? w->edtTCDV : w->edtSA;
        b.Lc = lc;
        b.Picker = lc ? QStringLiteral("TfrmTCDV_S") : QStringLiteral("TfrmSA_S");
        b.Held = [w, lc] {
            const QTreeWidgetItem *item = w->VST->currentItem();
            if (!item || (TLcCheckTree::NodeData(item).TreeType != 0) != lc)
                return 0;
            return TLcCheckTree::NodeData(item).ID;
        };
        return b;
    }
    if (name == QLatin1String("priority boards")) {
        auto *w = new TfrmPPCBoard;
        TBox b = GridBox(w, w->edtTCDV, true, true);
        b.AfterShow = [w] { w->pgcPPCBoard->setCurrentWidget(w->tshPPC); };
        return b;
    }
    if (name == QLatin1String("forced TOD plan: group")) {
        // the list of every group: the box focuses the group's row, which loads it
        auto *w = new TFormTcdvForceTod;
        TBox b;
        b.Window.reset(w);
        b.Box = w->edtSA;
        b.Lc = false;
        b.Held = [w] { return w->Plans().ShownGroup(); };
        b.Picker = QStringLiteral("TfrmSA_S");
        b.Name = w->lblSA_NAME;
        return b;
    }
    if (name == QLatin1String("controller transfer")) {
        auto *w = new TfrmTCDV_C_DBUpDn;
        TBox b;
        b.Window.reset(w);
        b.Box = w->findChild<QLineEdit *>(QStringLiteral("edtTCDV"));
        b.Held = [w] { return w->TCDV_ID(); };
        b.Picker = QStringLiteral("TfrmTCDV_S");
        b.Name = w->findChild<QLabel *>(QStringLiteral("lblTCDV_NAME"));
        return b;
    }
    if (name == QLatin1String("operation report: police district")) {
        auto *w = new TFormTcdvOperateInfoReport;
        TBox b = SearchBox(w, w->bedPolice, w->actSearch, true, w->lblPoliceName);
        b.Picker = QStringLiteral("TFormSimpleEditDlg");
        b.StartAt = 1;
        b.NameOf = [](int n) {
            return EditorFixture::Column(
                       QStringLiteral("SELECT POLICE_NAME FROM SCS_M_POLICE_CODE WHERE POLICE_CODE = %1").arg(n))
                .value(0);
        };
        return b;
    }
    if (name == QLatin1String("intersection traffic statistics"))
        return StatsBox(new TfrmTCDV_TR_Stt);
    if (name == QLatin1String("detector traffic statistics"))
        return StatsBox(new TfrmTFDT_HS_Stt);
    if (name == QLatin1String("TOD plan editor")) {
        auto *w = new TFormTcdvTod;
        return GridBox(w, w->edtTCDV, true, false);
    }
    if (name == QLatin1String("operation plan sheet")) {
        auto *w = new TfrmTCDV_Conf(nullptr);
        TBox b;
        b.Window.reset(w);
        b.Box = w->edtTCDV;
        b.Held = [w] { return w->TCDV_ID(); };
        b.Picker = QStringLiteral("TfrmTCDV_S");
        return b;
    }
    if (name == QLatin1String("algorithm parameters")) {
        auto *w = new TfrmTCDV_E_Algorithm;
        TBox b;
        b.Window.reset(w);
        b.Box = w->edtTCDV;
        b.Held = [w] { return w->TCDV_ID(); };
        b.Picker = QStringLiteral("TfrmTCDV_S");
        return b;
    }
    if (name == QLatin1String("group merge editor")) {
        auto *w = new TfrmSA_E_Merge;
        return GridBox(w, w->edtSA, false, false);
    }
    if (name == QLatin1String("group master editor")) {
        // a list of every group: the box focuses the group it shows
        auto *w = new TfrmSA_E_Master;
        TBox b = GridBox(w, w->edtSA, false, false);
        b.Held = [w] { return w->GroupShown(); };
        return b;
    }
    if (name == QLatin1String("spill-back parameters")) {
        auto *w = new TFormSpillbackParameter;
        return GridBox(w, w->edtTCDV, true, false);
    }
    if (name == QLatin1String("reservation plan")) {
        auto *w = new TFormTcdvReservePlan;
        return GridBox(w, w->edtTCDV, true, false);
    }
    if (name == QLatin1String("detector channel master")) {
        auto *w = new TFormTfdtMaster;
        return GridBox(w, w->edtTCDV, true, false);
    }
    if (name == QLatin1String("group offsets")) {
        auto *w = new TFormTcdvOffsetInfo;
        return GridBox(w, w->edtSa, false, true);
    }
    if (name == QLatin1String("intersection master: intersection")) {
        auto *w = new TfrmTCDV_E_Master;
        return GridBox(w, w->edtTCDV, true, true);
    }
    if (name == QLatin1String("intersection master: group")) {
        auto *w = new TfrmTCDV_E_Master;
        return GridBox(w, w->edtSA, false, true);
    }
    if (name == QLatin1String("conflict map")) {
        auto *w = new TfrmTCDV_E_ConflictMap;
        return GridBox(w, w->edtTCDV, true, true);
    }
    if (name == QLatin1String("flash map")) {
        auto *w = new TfrmTCDV_E_FlashMap;
        return GridBox(w, w->edtSA, false, true);
    }
    if (name == QLatin1String("VMS message plan")) {
        auto *w = new TfrmVMSMsgPlan;
        return GridBox(w, w->edtTCDV, true, true);
    }
    if (name == QLatin1String("car timer")) {
        auto *w = new TfrmCarTimer;
        return GridBox(w, w->edtSA, false, true);
    }
    if (name == QLatin1String("signal manager variables")) {
        auto *w = new TfrmTCDV_E_SignalManagerVariable;
        return GridBox(w, w->edtTCDV, true, true);
    }
    auto *w = new TfrmOptionBoardInfo;
    return GridBox(w, w->edtTCDV, true, true);
}

const QStringList kWindows{"TOD plan editor",
                           "operation plan sheet",
                           "algorithm parameters",
                           "group merge editor",
                           "group master editor",
                           "spill-back parameters",
                           "reservation plan",
                           "detector channel master",
                           "group offsets",
                           "intersection master: intersection",
                           "intersection master: group",
                           "conflict map",
                           "flash map",
                           "VMS message plan",
                           "car timer",
                           "signal manager variables",
                           "option boards",
                           "priority boards",
                           "forced TOD plan: group",
                           "controller transfer",
                           "check tree: group",
                           "check tree: intersection",
                           "group signal history",
                           "group join history",
                           "intersection signal history",
                           "detector history",
                           "traffic history",
                           "day events",
                           "event history: group",
                           "event history: intersection",
                           "event history: intersection, by group",
                           "event history: detector",
                           "event history: operator",
                           "event history: main events",
                           "event history: main events, by group",
                           "detector status",
                           "detector analysis",
                           "intersection traffic statistics",
                           "detector traffic statistics",
                           "operation report: police district"};

// The number each box starts from: an intersection and a group with a number
// below and above them.
int Start(const TBox &b)
{
    if (b.StartAt)
        return b.StartAt;
    return b.Lc ? 3 : 2;
}

// The name the master tables hold for an intersection or a group.
QString StoredName(bool lc, int n)
{
    const QStringList names
        = EditorFixture::Column(lc ? QStringLiteral("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = %1").arg(n)
                                   : QStringLiteral("SELECT SA_NAME FROM SCS_M_SAOPERATE WHERE SA_NO = %1").arg(n));
    return names.value(0);
}

// Types a number into the box and applies it with Enter.
void Apply(const TBox &b, int n)
{
    b.Box->setFocus();
    b.Box->selectAll();
    QTest::keyClicks(b.Box, QString::number(n));
    QTest::keyClick(b.Box, Qt::Key_Return);
}

} // namespace

class TestNumberBoxKeys : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QCOMPARE(EditorFixture::Column("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_LCNO IN (2, 3, 4)"),
                 QStringList{"3"});
        QCOMPARE(EditorFixture::Column("SELECT COUNT(*) FROM SCS_M_SAOPERATE WHERE SA_NO IN (1, 2, 3)"),
                 QStringList{"3"});
    }
    void cleanupTestCase() { FDb.Close(); }

    void keys_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("key");
        const QString only = qEnvironmentVariable("SC_KEYS_ONLY");
        for (const QString &w : kWindows)
            for (const char *key :
                 {"Up", "Down", "Ctrl+Enter", "pasted 2abc", "Shift+Insert 2abc", "menu Paste 2abc", "dropped 2abc",
                  "middle-clicked 2abc", "letters typed", "Enter", "2147483647 then Up", "2147483647 then a pasted 0",
                  "2147483647 then a dropped 0", "2147483647 then a middle-clicked 0", "typed 2147483648",
                  "emptied"})
                if (QLatin1String(key).contains(only))
                    QTest::addRow("%s: %s", qPrintable(w), key) << w << QString::fromLatin1(key);
    }
    void keys()
    {
        QFETCH(QString, window);
        QFETCH(QString, key);
        if (key.contains(QLatin1String("middle-clicked")) && !QApplication::clipboard()->supportsSelection())
            QSKIP("the platform has no selection: the run under an X server takes this row");
        ScriptedMsgDlg boxes;
        TBox b = Open(window);
        b.Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.Window.get()));
        if (b.AfterShow)
            b.AfterShow();
        QVERIFY(b.Box->isVisible() && b.Box->isEnabled());
        const int n = Start(b);
        Apply(b, n);
        QCOMPARE(b.Held(), n);
        QCOMPARE(b.Box->text(), QString::number(n));
        boxes.clear();

        if (key == QLatin1String("Up") || key == QLatin1String("Down")) {
            const int next = key == QLatin1String("Up") ? n + 1 : n - 1;
            QTest::keyClick(b.Box, key == QLatin1String("Up") ? Qt::Key_Up : Qt::Key_Down);
            QCOMPARE(b.Box->text(), QString::number(next));
            // the window holds the number stepped to only where each number applies
            QCOMPARE(b.Held(), b.StepApplies ? next : n);
            QCOMPARE(boxes.count(), 0);
            // the label names the number shown, as the box's kind reads it
            if (b.Name)
                QTRY_COMPARE_WITH_TIMEOUT(b.Name->text(), b.NameOf ? b.NameOf(next) : StoredName(b.Lc, next), 30000);
        } else if (key == QLatin1String("Ctrl+Enter")) {
            const QString opened = PickerOpenedBy(b.Box);
            QCOMPARE(opened, b.Picker);
            QCOMPARE(b.Held(), n);
            QCOMPARE(b.Box->text(), QString::number(n));
        } else if (key.endsWith(QLatin1String(" 2abc"))) {
            const QString how = key == QLatin1String("pasted 2abc") ? QStringLiteral("Ctrl+V") : key.chopped(5);
            b.Box->selectAll();
            QVERIFY(PasteInto(b.Box, QStringLiteral("2abc"), how));
            QCOMPARE(b.Box->text(), QString::number(n));
            QCOMPARE(boxes.count(), 1);
            QVERIFY2(boxes.last().text.contains(QLatin1String("2abc")), qPrintable(boxes.last().text));
            QVERIFY(!boxes.last().caption.isEmpty());
            QCOMPARE(b.Held(), n);
            // digits alone paste as typed, the blanks and line end around them
            // (as copied from a list) dropped
            if (how == QLatin1String("dropped") || how == QLatin1String("middle-clicked"))
                b.Box->clear(); // a drop goes where it is dropped, not over a selection
            b.Box->selectAll();
            QVERIFY(PasteInto(b.Box, QStringLiteral(" 12\n"), how));
            QCOMPARE(b.Box->text(), QStringLiteral("12"));
            QCOMPARE(boxes.count(), 1);
        } else if (key == QLatin1String("emptied")) {
            // An editor whose box shows a number before it applies it has nothing
            // to search while the box is empty: Search is off, or loads nothing.
            b.Box->selectAll();
            QTest::keyClick(b.Box, Qt::Key_Delete);
            QCOMPARE(b.Box->text(), QString());
            auto *grid = dynamic_cast<TfrmBaseGrid *>(b.Window.get());
            if (grid && !b.StepApplies) {
                grid->actSearch->trigger();
                QCOMPARE(b.Held(), n);
            }
            QCOMPARE(boxes.count(), 0);
        } else if (key == QLatin1String("2147483647 then Up")) {
            b.Box->selectAll();
            QTest::keyClicks(b.Box, QStringLiteral("2147483647"));
            QTest::keyClick(b.Box, Qt::Key_Up);
            QCOMPARE(b.Box->text(), QStringLiteral("2147483647"));
            QVERIFY(b.Held() >= 0);
            QCOMPARE(boxes.count(), 0);
        } else if (key.startsWith(QLatin1String("2147483647 then a "))) {
            b.Box->selectAll();
            QTest::keyClicks(b.Box, QStringLiteral("2147483647"));
            QCOMPARE(b.Box->text(), QStringLiteral("2147483647"));
            QVERIFY(b.Held() >= 0);
            QCOMPARE(boxes.count(), 0);
            // a pasted (dropped) digit that would take it past is refused with a message
            b.Box->end(false);
            const QString how = key.mid(QStringLiteral("2147483647 then a ").size()).chopped(2);
            QVERIFY(PasteInto(b.Box, QStringLiteral("0"), how == QLatin1String("pasted") ? QStringLiteral("Ctrl+V") : how));
            QCOMPARE(b.Box->text(), QStringLiteral("2147483647"));
            QCOMPARE(boxes.count(), 1);
            QVERIFY(!boxes.last().caption.isEmpty());
        } else if (key == QLatin1String("typed 2147483648")) {
            // The last digit would take the number past the largest the box takes:
            // it is refused with a titled message that names the number and that
            // bound. Where each number applies, the box shows the number the window
            // holds again; elsewhere it keeps the number typed so far, applied by
            // Enter alone.
            b.Box->selectAll();
            QTest::keyClicks(b.Box, QStringLiteral("2147483648"));
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().text, QStringLiteral("\"2147483648\": 번호는 2147483647까지 입력할 수 있습니다."));
            QCOMPARE(boxes.last().caption, QStringLiteral("유효성 체크"));
            QVERIFY(b.Held() >= 0);
            QCOMPARE(b.Box->text(), b.StepApplies ? QString::number(b.Held()) : QStringLiteral("214748364"));
        } else if (key == QLatin1String("letters typed")) {
            b.Box->end(false);
            QTest::keyClicks(b.Box, QStringLiteral("abc.-"));
            QCOMPARE(b.Box->text(), QString::number(n));
            QCOMPARE(b.Held(), n);
            QCOMPARE(boxes.count(), 0);
        } else {
            const int other = n - 1;
            Apply(b, other);
            QCOMPARE(b.Held(), other);
            QCOMPARE(b.Box->text(), QString::number(other));
        }
    }

    void pickerBoxes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("key");
        for (const char *w : {"phase history", "priority control history"})
            for (const char *key : {"Ctrl+Enter", "letters typed"})
                QTest::addRow("%s: %s", w, key) << QString::fromLatin1(w) << QString::fromLatin1(key);
    }
    // The read-only boxes that show the intersection a picker chose: Ctrl+Enter opens
    // the picker, and nothing is typed into them.
    void pickerBoxes()
    {
        QFETCH(QString, window);
        QFETCH(QString, key);
        ScriptedMsgDlg boxes;
        std::unique_ptr<QWidget> w;
        QLineEdit *box = nullptr;
        if (window.startsWith(QLatin1String("phase"))) {
            auto *f = new TfrmTCDV_HS_Phase;
            w.reset(f);
            box = f->edtTCDV;
        } else {
            auto *f = new TPPCIntOperateHistoryForm;
            w.reset(f);
            box = f->edtSearchValue;
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        box->setFocus();
        const QString before = box->text();
        if (key == QLatin1String("Ctrl+Enter"))
            QCOMPARE(PickerOpenedBy(box), QStringLiteral("TfrmTCDV_S"));
        else
            QTest::keyClicks(box, QStringLiteral("3x"));
        QCOMPARE(box->text(), before);
        QCOMPARE(boxes.count(), 0);
    }

    void boxesOfTheirOwnKeys_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("key");
        for (const char *w : {"forced TOD plan: group", "group offsets: plan index", "controller transfer"})
            for (const char *key : {"pasted 2abc", "letters typed", "typed past its bound", "pasted past its bound"})
                QTest::addRow("%s: %s", w, key) << QString::fromLatin1(w) << QString::fromLatin1(key);
        // the firmware list's module number of its filter
        for (const char *key : {"pasted 2abc", "letters typed", "typed past its bound", "pasted past its bound"})
            QTest::addRow("firmware list: module number: %s", key)
                << QStringLiteral("firmware list: module number") << QString::fromLatin1(key);
        // the copy windows' boxes, where Enter moves to the next box
        for (const char *w :
             {"group copy: source", "group copy: target", "intersection copy: source", "intersection copy: target"})
            for (const char *key :
                 {"pasted 2abc", "letters typed", "Ctrl+Enter", "typed past its bound", "pasted past its bound"})
                QTest::addRow("%s: %s", w, key) << QString::fromLatin1(w) << QString::fromLatin1(key);
    }
    // The number boxes with keys of their own take digits only as well, and their
    // picker opens with Ctrl+Enter. A number past the largest the box takes (two
    // digits of a plan index or a module number, five of the copy windows'
    // intersections and groups), typed or pasted by the box's menu, is refused with
    // a message that names that bound.
    void boxesOfTheirOwnKeys()
    {
        QFETCH(QString, window);
        QFETCH(QString, key);
        ScriptedMsgDlg boxes;
        std::unique_ptr<QWidget> w;
        QLineEdit *box = nullptr;
        if (window.startsWith(QLatin1String("forced"))) {
            auto *f = new TFormTcdvForceTod;
            w.reset(f);
            box = f->edtSA;
        } else if (window.startsWith(QLatin1String("group offsets"))) {
            auto *f = new TFormTcdvOffsetInfo;
            w.reset(f);
            box = f->edtTcdvPlanIndex;
        } else if (window.startsWith(QLatin1String("firmware"))) {
            auto *f = new TfrmFirmwareInfo;
            w.reset(f);
            box = f->nedModuleNo;
        } else if (window.contains(QLatin1String("copy"))) {
            TFormCopyBase *f = window.startsWith(QLatin1String("group"))
                ? static_cast<TFormCopyBase *>(new TFormCopyGroup)
                : new TFormCopyInt;
            w.reset(f);
            box = window.endsWith(QLatin1String("source")) ? f->nedtSrc : f->nedtDest;
        } else {
            auto *f = new TfrmTCDV_C_DBUpDn;
            w.reset(f);
            box = f->findChild<QLineEdit *>(QStringLiteral("edtTCDV"));
        }
        QVERIFY(box);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        box->setFocus();
        box->setText(QStringLiteral("3"));
        box->end(false);
        boxes.clear();
        if (key == QLatin1String("pasted 2abc")) {
            QApplication::clipboard()->setText(QStringLiteral("2abc"));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(boxes.count(), 1);
            QVERIFY(boxes.last().text.contains(QLatin1String("2abc")));
            QVERIFY(!boxes.last().caption.isEmpty());
        } else if (key == QLatin1String("Ctrl+Enter")) {
            QCOMPARE(PickerOpenedBy(box),
                     window.startsWith(QLatin1String("group")) ? QStringLiteral("TfrmSA_S")
                                                               : QStringLiteral("TfrmTCDV_S"));
        } else if (key.endsWith(QLatin1String("past its bound"))) {
            const QString bound = window.contains(QLatin1String("copy")) ? QStringLiteral("99999")
                : window.startsWith(QLatin1String("group offsets")) || window.startsWith(QLatin1String("firmware"))
                ? QStringLiteral("99")
                : QStringLiteral("2147483647");
            const QString past = QString::number(bound.toLongLong() + 1);
            box->selectAll();
            if (key.startsWith(QLatin1String("typed"))) {
                QTest::keyClicks(box, past);
                QCOMPARE(box->text(), past.chopped(1));
            } else {
                QVERIFY(PasteInto(box, past, QStringLiteral("menu Paste")));
                QCOMPARE(box->text(), QStringLiteral("3"));
            }
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().text, QStringLiteral("\"%1\": 번호는 %2까지 입력할 수 있습니다.").arg(past, bound));
            QCOMPARE(boxes.last().caption, QStringLiteral("유효성 체크"));
            return;
        } else {
            QTest::keyClicks(box, QStringLiteral("x.-"));
            QCOMPARE(boxes.count(), 0);
        }
        QCOMPARE(box->text(), QStringLiteral("3"));
    }
};

QTEST_MAIN(TestNumberBoxKeys)
#include "tst_number_box_keys.moc"
