// What the main window's actions hand the windows they open: one typed value with
// the group, the intersection and the map position, by the action's hand-over kind,
// its opening pattern and the place its window's registration asks for. The windows
// here are stand-ins that keep what they were handed.
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

#include "OpenArgsText.h"
#include "centrelink/RC2MMIUnit.h"
#include "DescriptorsOnly.h"
#include "control/ControlWindows.h"
#include "core/windows/CoreWindows.h"
#include "history/HistoryWindows.h"
#include "intersection/IntersectionWindows.h"
#include "network/NetworkWindows.h"
#include "plans/PlansWindows.h"
#include "transfer/TransferWindows.h"
#include "core/windows/MainContracts.h"
#include "core/windows/WindowRegistry.h"
#include "core/db/untDM.h"
#include "mainwindow/MainActionsUnit.h"

namespace {

// A stand-in registered under a window class: its windows and what each was handed.
struct TRecordingClass
{
    QString Class;
    QList<QWidget *> Made;
    QList<TOpenArgs> Handed;

    TRecordingClass(const QString &cls, TOpenPlacement placement) : Class(cls)
    {
        TWindowClassHooks hooks;
        hooks.Create = [this](const TOpenContext &c) -> QWidget * {
            auto *w = new QWidget(c.Owner);
            w->resize(200, 150);
            Made << w;
            return w;
        };
        hooks.Apply = [this](QWidget *, const TOpenArgs &a) { Handed << a; };
        hooks.Placement = placement;
        TMainOpeners::Register(cls, hooks);
    }
    ~TRecordingClass()
    {
        TMainOpeners::UnregisterForTest(Class);
        if (QWidget *w = TWindowRegistry::Find(Class))
            delete w;
    }
};

// An action of the table by name; a copy with another window class and pattern for
// the cases the table has no row of.
TMainActionDef Action(const char *name)
{
    const TMainActionDef *def = FindMainActionDef(QString::fromLatin1(name));
    return def ? *def : TMainActionDef{};
}

} // namespace

class TestWindowOpenings : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    std::unique_ptr<TDM> FDm;
    TLC_INFO_SET FSet;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // Every library's actions; the windows are the test's own.
        RegisterDescriptorsOnly({RegisterCoreWindows, RegisterControlWindows, RegisterIntersectionWindows,
                                 RegisterPlansWindows, RegisterTransferWindows, RegisterHistoryWindows,
                                 RegisterNetworkWindows});
        // The data module gives the map's start position (no database needed).
        FDm = std::make_unique<TDM>(FDir.path(), QStringLiteral("signal-console"));
        DM = FDm.get();
        DM->G_MAP_INIT_LAT = QStringLiteral("37.5");
        DM->G_MAP_INIT_LNG = QStringLiteral("127.1");
        DM->G_MAP_INIT_ZOOM = QStringLiteral("15");
        // Intersection 12 is live with a position; 99 is not.
        auto live = std::make_shared<TSTT_LC_INFO>();
        live->tcdv_id = 12;
        live->cx = "37.51";
        live->cy = "127.02";
        FSet.SetLcInfo(12, live);
    }
    void cleanupTestCase()
    {
        DM = nullptr;
        FDm.reset();
    }

    // Every hand-over kind, opening pattern and placement: the window is handed
    // exactly the group, intersection and position named, once.
    void handsOverExactly_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("pattern"); // -1: the table's own
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("sa");
        QTest::addColumn<int>("lc");
        QTest::addColumn<QStringList>("handed");
        const int own = -1;
        QTest::newRow("group window: the group") << "actOpenSA_M" << own << int(oplDefault) << 3 << 12
                                                 << QStringList{"SA_ID=3"};
        QTest::newRow("intersection window: the intersection")
            << "actOpenTCDV_E_Algorithm" << own << int(oplDefault) << 3 << 12 << QStringList{"TCDV_ID=12"};
        QTest::newRow("group and intersection") << "actOpenTCDV_C_Control" << own << int(oplDefault) << 3 << 12
                                                << QStringList{"SA_ID=3", "TCDV_ID=12"};
        QTest::newRow("group and intersection, owned by the application")
            << "actOpenActControlCount" << own << int(oplDefault) << 3 << 12 << QStringList{"SA_ID=3", "TCDV_ID=12"};
        QTest::newRow("intersection or group: the intersection wins")
            << "actOpenEventHistory" << own << int(oplDefault) << 3 << 12 << QStringList{"TCDV_ID=12"};
        QTest::newRow("intersection or group: the group without an intersection")
            << "actOpenEventHistory" << own << int(oplDefault) << 3 << 0 << QStringList{"SA_ID=3"};
        QTest::newRow("intersection or group: nothing selected is intersection 0")
            << "actOpenEventHistory" << own << int(oplDefault) << 0 << 0 << QStringList{"TCDV_ID=0"};
        QTest::newRow("the generic opener hands no selection")
            << "actOpenTCDV_E_Algorithm" << int(opGeneric) << int(oplDefault) << 3 << 12 << QStringList{};
        QTest::newRow("no hand-over") << "actOpenTCDV_M_State" << own << int(oplDefault) << 3 << 12 << QStringList{};
        QTest::newRow("map editor: the map's start position")
            << "actOpenOvikEditor" << own << int(oplMapStart) << 3 << 12
            << QStringList{"Lat=37.5", "Lng=127.1", "Zoom=15"};
        QTest::newRow("movement editor: the intersection and its position")
            << "actOpenTCDV_E_PhaseMvmt" << own << int(oplSelectedLc) << 3 << 12
            << QStringList{"TCDV_ID=12", "Lat=37.51", "Lng=127.02", "Zoom="};
        QTest::newRow("movement editor: no position for an intersection not live")
            << "actOpenTCDV_E_PhaseMvmt" << own << int(oplSelectedLc) << 3 << 99 << QStringList{"TCDV_ID=99"};
        QTest::newRow("top right of the main window: a place, nothing handed")
            << "actOpenTCDV_M_State" << own << int(oplMainTopRight) << 3 << 12 << QStringList{};
    }
    void handsOverExactly()
    {
        QFETCH(QString, action);
        QFETCH(int, pattern);
        QFETCH(int, placement);
        QFETCH(int, sa);
        QFETCH(int, lc);
        QFETCH(QStringList, handed);
        TMainActionDef def = Action(qPrintable(action));
        QVERIFY(def.Name);
        if (pattern >= 0)
            def.Pattern = TOpenPattern(pattern);
        const QString cls = QString::fromLatin1(def.WindowClass);
        // The console's own registration (if this build has one) waits aside.
        std::optional<TWindowClassHooks> own;
        if (const TWindowClassHooks *h = TMainOpeners::Hooks(cls))
            own = *h;
        {
            TRecordingClass window(cls, TOpenPlacement(placement));
            TOpenContext ctx;
            ctx.ActionName = action;
            ctx.Caption = QStringLiteral("caption");
            ctx.SA_ID = sa;
            ctx.TCDV_ID = lc;
            const QRect main(100, 50, 1000, 800);
            QVERIFY(OpenActionWindow(def, ctx, FSet, main));
            QCOMPARE(window.Made.size(), 1);
            QCOMPARE(window.Handed.size(), 1);
            QCOMPARE(OpenArgsText(window.Handed[0]), handed);
            if (placement == oplMainTopRight)
                QCOMPARE(window.Made[0]->pos(), QPoint(100 + 1000 - 200 - 14, 50 + 55));
            // Opened again with another selection: the open window comes to the
            // front and is handed nothing.
            ctx.SA_ID = sa + 1;
            ctx.TCDV_ID = lc + 1;
            QVERIFY(OpenActionWindow(def, ctx, FSet, main));
            QCOMPARE(window.Made.size(), 1);
            QCOMPARE(window.Handed.size(), 1);
        }
        if (own)
            TMainOpeners::Register(cls, *own);
    }

    // The start position is not handed without a data module, and a window class
    // without Apply opens all the same.
    void withoutDataModuleOrApply()
    {
        TMainActionDef def = Action("actOpenOvikEditor");
        {
            TRecordingClass window(QString::fromLatin1(def.WindowClass), oplMapStart);
            TDM *dm = DM;
            DM = nullptr;
            const bool opened = OpenActionWindow(def, TOpenContext{}, FSet, QRect());
            DM = dm;
            QVERIFY(opened);
            QCOMPARE(window.Handed.size(), 1);
            QCOMPARE(OpenArgsText(window.Handed[0]), QStringList{});
        }
        const QString cls = QStringLiteral("TfrmWithoutApply");
        int made = 0;
        TMainOpeners::Register(cls, {[&made](const TOpenContext &c) -> QWidget * {
                                         ++made;
                                         return new QWidget(c.Owner);
                                     },
                                     {}, {}, {}});
        def = TMainActionDef{"actOpenWithoutApply", opOwned, "TfrmWithoutApply", hoLc, "", false, false};
        QVERIFY(OpenActionWindow(def, TOpenContext{}, FSet, QRect()));
        QCOMPARE(made, 1);
        delete TWindowRegistry::Find(cls);
        TMainOpeners::UnregisterForTest(cls);
    }
};

QTEST_MAIN(TestWindowOpenings)
#include "tst_window_openings.moc"
