/*
 * Builds the main window's action tables and opens the window behind one action. The main window's
 * own descriptors come first, then each library's registered descriptor whose action name is not
 * already taken; from that list come the action definitions and the active window's shortcuts.
 * These tables are rebuilt lazily whenever the registry's generation changes, so a pointer or
 * reference taken from them holds only until a library registers more. OpenActionWindow brings an
 * open single window to the front, or creates one through the class's hooks inside one
 * TMainOpeners::Opening. It then hands that window its selection and position and shows it as its
 * pattern says.
 */
#include "mainwindow/MainActionsUnit.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QWidget>
#include <algorithm>

#include "centrelink/RC2MMIUnit.h"
#include "core/db/LookupAside.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/progress/WindowWait.h"
#include "core/windows/WindowRegistry.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

namespace {

// The main window's own actions: its panels, requests, bookmarks, tools and the
// dialogs it runs itself. Every window of a library comes with the library's
// descriptors (TWindowDescriptors).
const QList<TWindowDescriptor> &OwnDescriptors()
{
    // The order here is the order of the derived tables, so these actions always come before any
    // library's; an entry with no WindowClass opens no registry window through OpenActionWindow.
    static const QList<TWindowDescriptor> own = {
        {.Action = "actClose", .Menu = {mmSystem, 130}},
        {.Action = "actOpenCOM_E",
         .WindowClass = "TfrmCOM_E",
         .Pattern = opModalFreed,
         .Menu = {mmSystem, 110, msAdministrator}},
        {.Action = "actOpenLogCom",
         .WindowClass = "TfrmTH_LogCom",
         .Pattern = opResident,
         .Menu = {mmMonitor, 140, msAdministratorInAdminMode}},
        {.Action = "actOpenTCDV_C_Log",
         .WindowClass = "TfrmTH_TCDV_C_Log",
         .Pattern = opResident,
         .Menu = {mmMonitor, 150, msAdministratorInAdminMode}},
        {.Action = "actOpenTCDV_S",
         .WindowClass = "TfrmTCDV_S",
         .Pattern = opModalFreed,
         .HandOver = hoLc,
         .ToolBarOrder = 10,
         .ToolButton = "RzToolButton1",
         .ActiveShortcut = "Ctrl+F"},
        {.Action = "actOpenSA_S", .WindowClass = "TfrmSA_S", .Pattern = opModalFreed, .Menu = {mmMonitor, 310}},
        {.Action = "actOpenVIPControl",
         .Menu = {mmMonitor, 230},
         .ToolBarOrder = 70,
         .ToolButton = "RzToolButton7",
         .ActiveShortcut = "Ctrl+P",
         .Rule = grOperator},
        {.Action = "actOpenTrafficInfo",
         .Menu = {mmMonitor, 240},
         .ToolBarOrder = 80,
         .ToolButton = "btnTrafficInfo",
         .ActiveShortcut = "Ctrl+I",
         .Rule = grOperator},
        {.Action = "actTrafficInfoClose"},
        {.Action = "actAppEmergencyOpen", .Menu = {mmTools, 230, msEveryone, "mnuEmergencyApp", 10}},
        {.Action = "actReqtParamsChanged", .Menu = {mmEdit, 420}, .Rule = grManager},
        {.Action = "actReqtHostReboot", .Menu = {mmEdit, 410}, .Rule = grManager},
        {.Action = "actReqtAppReload"},
        {.Action = "actBookmark1", .Shortcut = "Ctrl+1"},
        {.Action = "actBookmark2", .Shortcut = "Ctrl+2"},
        {.Action = "actBookmark3", .Shortcut = "Ctrl+3"},
        {.Action = "actBookmark4", .Shortcut = "Ctrl+4"},
        {.Action = "actBookmark5", .Shortcut = "Ctrl+5"},
        {.Action = "actBookmark6", .Shortcut = "Ctrl+6"},
        {.Action = "actBookmark7", .Shortcut = "Ctrl+7"},
        {.Action = "actBookmark8", .Shortcut = "Ctrl+8"},
        {.Action = "actBookmark9", .Shortcut = "Ctrl+9"},
        {.Action = "actBookmark1Reg", .Shortcut = "Alt+1"},
        {.Action = "actBookmark2Reg", .Shortcut = "Alt+2"},
        {.Action = "actBookmark3Reg", .Shortcut = "Alt+3"},
        {.Action = "actBookmark4Reg", .Shortcut = "Alt+4"},
        {.Action = "actBookmark5Reg", .Shortcut = "Alt+5"},
        {.Action = "actBookmark6Reg", .Shortcut = "Alt+6"},
        {.Action = "actBookmark7Reg", .Shortcut = "Alt+7"},
        {.Action = "actBookmark8Reg", .Shortcut = "Alt+8"},
        {.Action = "actBookmark9Reg", .Shortcut = "Alt+9"},
        {.Action = "actSaveMapView", .Popups = {{"pmLC", 130, 999}}},
        {.Action = "actShowDevTool", .Menu = {mmAdmin, 110}, .Shortcut = "F12"},
        {.Action = "actWebViewRefresh", .Menu = {mmAdmin, 120}, .Shortcut = "F5"},
        {.Action = "actHelp", .Menu = {mmAdmin, 160}},
        {.Action = "actOpenUserManual", .Menu = {mmSystem, 220}},
        {.Action = "actOpenTimeSpaceDiagram", .Menu = {mmTools, 150}},
        {.Action = "actCollapseAll", .Popups = {{"pmLC", 140, 1000}}},
        {.Action = "actLine1", .Popups = {{"pmLC", 10}}, .Rule = grManager, .Separator = true},
        {.Action = "actLine7", .Popups = {{"pmLC", 70}}, .Rule = grManager, .Separator = true},
        {.Action = "actAuth", .Popups = {{"pmLC", 30}, {"pmLC", 120}}, .Rule = grManager, .Separator = true},
        {.Action = "actOpenTcdvFail", .NoEffect = true},
        {.Action = "actOpenTcdvFailHistory", .NoEffect = true},
        {.Action = "actOpenTcdvFailStatstics", .NoEffect = true},
        {.Action = "actOpenTcdvLookup", .NoEffect = true},
        {.Action = "actOpenTcdvOperate", .NoEffect = true},
        {.Action = "actOpenTCDV_EV", .NoEffect = true},
        {.Action = "actOpenSA_EV", .NoEffect = true},
        {.Action = "actOpenTFDT_EV", .NoEffect = true},
        {.Action = "actOpenTCDV_C_EV", .NoEffect = true},
        {.Action = "actOpenTCDV_E_TOD", .NoEffect = true},
        {.Action = "actOpenSA_E_TOD", .NoEffect = true},
    };
    return own;
}

struct TDerivedTables
{
    // -1 marks tables not built yet; the first call compares it with the registry's generation and
    // builds them.
    int Generation = -1;
    QList<TWindowDescriptor> Descriptors;
    QList<TMainActionDef> Defs;
    QList<QPair<const char *, const char *>> ActiveShortcuts;
};

// The tables built from the descriptors, again whenever a library registered more.
const TDerivedTables &Derived()
{
    static TDerivedTables t;
    if (t.Generation == TWindowDescriptors::Generation())
        return t;
    t.Generation = TWindowDescriptors::Generation();
    t.Descriptors = OwnDescriptors();
    // A library descriptor whose action the main window already has is dropped, so the main
    // window's own entry wins; a descriptor with an empty action name is dropped too.
    for (const TWindowDescriptor &d : TWindowDescriptors::All()) {
        bool mine = false;
        for (const TWindowDescriptor &o : OwnDescriptors())
            mine = mine || qstrcmp(o.Action, d.Action) == 0;
        if (!mine && *d.Action)
            t.Descriptors << d;
    }
    t.Defs.clear();
    t.ActiveShortcuts.clear();
    // Points into t.Descriptors, which must not change until these pointers are read below.
    QList<const TWindowDescriptor *> byButton;
    for (const TWindowDescriptor &d : t.Descriptors) {
        // An action that opens no window of the registry names none (the intersection
        // monitor's class is only for the main window's own opener).
        const char *cls = d.Pattern == opNone ? "" : d.WindowClass;
        t.Defs << TMainActionDef{d.Action, d.Pattern, cls, d.HandOver, d.Shortcut, d.Separator, d.NoEffect};
        if (*d.ActiveShortcut)
            byButton << &d;
    }
    // The shortcuts of the active main window in the order of the tool bar.
    std::stable_sort(byButton.begin(), byButton.end(), [](const TWindowDescriptor *a, const TWindowDescriptor *b) {
        return a->ToolBarOrder < b->ToolBarOrder;
    });
    for (const TWindowDescriptor *d : byButton)
        t.ActiveShortcuts << qMakePair(d->Action, d->ActiveShortcut);
    // The returned tables are static; their contents change when a later call sees a new
    // generation.
    return t;
}

} // namespace

const QList<TWindowDescriptor> &MainDescriptors()
{
    return Derived().Descriptors;
}

const QList<TMainActionDef> &MainActionDefs()
{
    return Derived().Defs;
}

const QList<QPair<const char *, const char *>> &MainActiveShortcuts()
{
    return Derived().ActiveShortcuts;
}

// Linear search with the first match winning; the pointer is invalid once the tables are rebuilt.
const TMainActionDef *FindMainActionDef(const QString &name)
{
    for (const TMainActionDef &d : MainActionDefs())
        if (name == QLatin1String(d.Name))
            return &d;
    return nullptr;
}

TOpenArgs HandOverArgs(const TMainActionDef &def, int saId, int tcdvId)
{
    TOpenArgs args;
    switch (def.HandOver) {
    case hoNone:
        break;
    case hoGroup:
        args.SA_ID = saId;
        break;
    case hoLc:
        args.TCDV_ID = tcdvId;
        break;
    case hoGroupAndLc:
        args.SA_ID = saId;
        args.TCDV_ID = tcdvId;
        break;
    case hoLcOrGroup:
        // A selected intersection wins over a selected group.
        if (saId <= 0 || tcdvId > 0)
            args.TCDV_ID = tcdvId;
        else
            args.SA_ID = saId;
        break;
    }
    return args;
}

QStringList MissingWindowClasses()
{
    QStringList out;
    QSet<QString> seen;
    for (const TMainActionDef &d : MainActionDefs()) {
        const QString c = QString::fromLatin1(d.WindowClass);
        // Classes that are empty, resident or already listed are skipped, so each missing class
        // appears once.
        if (c.isEmpty() || d.Pattern == opResident || seen.contains(c))
            continue;
        seen.insert(c);
        if (!TMainOpeners::IsRegistered(c))
            out << c;
    }
    return out;
}

bool OpenActionWindow(const TMainActionDef &def, const TOpenContext &ctx, const TLC_INFO_SET &set,
                      const QRect &mainGeometry)
{
    const QString cls = QString::fromLatin1(def.WindowClass);
    // An action without a window class opens nothing and shows no box.
    if (cls.isEmpty())
        return false;
    // An open window is only brought to the front (handed nothing again).
    if (def.Pattern == opOwned || def.Pattern == opGeneric || def.Pattern == opApplication) {
        if (QWidget *open = TWindowRegistry::Find(cls)) {
            TWindowRegistry::BringToFront(open);
            return true;
        }
    }
    const TWindowClassHooks *hooks = TMainOpeners::Hooks(cls);
    // A class with no opener, or one whose opener cannot create, is logged and the operator is
    // told with an information box.
    if (!hooks || !hooks->Create) {
        // No menu item is silent: the operator is told that the window is not there yet.
        qInfo().noquote()
            << QStringLiteral("%1: the window %2 is not part of this console yet").arg(ctx.ActionName, cls);
        // The box's owner is the caller's widget, else the main widget, else none.
        ShowMsgDlg(ctx.Owner ? ctx.Owner : (ctx.Main ? ctx.Main->MainWidget() : nullptr), KitAppTitle(),
                   siText(QStringLiteral("TfrmMain"), QStringLiteral("IDS_WindowNotReady")), ctx.Caption, QString(),
                   mkInformation);
        return false;
    }
    // Made, handed its selection and its first reads as one operation: a database
    // that does not answer is said in one box.
    QWidget *w = nullptr;
    QPointer<QWidget> opened;
    TMainOpeners::Opening(ctx.Owner ? ctx.Owner : (ctx.Main ? ctx.Main->MainWidget() : nullptr), [&] {
        w = hooks->Create(ctx);
        // A creator that gives no widget ends the opening; false is returned below.
        if (!w)
            return;
        // A one-instance window is registered before anything it is handed may wait
        // (the reads of a handed intersection serve input meanwhile): the action
        // clicked again meanwhile finds this window rather than opening a second.
        const bool oneInstance = def.Pattern != opModalFreed && def.Pattern != opModal;
        if (oneInstance)
            TWindowRegistry::Register(cls, w);
        opened = w;
        // A child widget is turned into a top-level window of its own.
        if (w->parentWidget() && !w->isWindow())
            w->setWindowFlag(Qt::Window, true);
        w->setWindowTitle(ctx.Caption);
        // What the window is handed: the selection (not for the generic opener) and the
        // position its registration asks for.
        TOpenArgs args;
        // The generic opener is handed no selection, but it still gets the position its placement
        // asks for.
        if (def.Pattern != opGeneric)
            args = HandOverArgs(def, ctx.SA_ID, ctx.TCDV_ID);
        switch (hooks->Placement) {
        case oplMapStart:
            // Without a data module the window gets no start position.
            if (DM)
                args.Position = TOpenPosition{DM->G_MAP_INIT_LAT, DM->G_MAP_INIT_LNG, DM->G_MAP_INIT_ZOOM};
            break;
        case oplSelectedLc:
            // The selected intersection's coordinates with no zoom text; an intersection not in
            // the set gives no position.
            if (const PSTT_LC_INFO info = set.GetLcInfo(ctx.TCDV_ID))
                args.Position = TOpenPosition{info->cx.str(), info->cy.str(), QString()};
            break;
        default:
            break;
        }
        TMainOpeners::Apply(*hooks, w, args);
        if (hooks->Placement == oplMainTopRight)
            w->move(mainGeometry.x() + mainGeometry.width() - w->width() - 14, mainGeometry.y() + 55);
        // The window may have been destroyed while it was handed its arguments; BeforeShow runs
        // only on one that still exists.
        if (hooks->BeforeShow && opened)
            hooks->BeforeShow(w, ctx);
    });
    if (!w)
        return false;
    // Gone while it was handed its selection (the console quits): nothing to show.
    if (!opened || TWindowWait::Closing(w))
        return true;

    switch (def.Pattern) {
    case opModalFreed: {
        // The instance exists while it is shown, and goes afterwards whatever happens.
        TWindowRegistry::Register(cls, w);
        // Closing must hide rather than delete, so AfterShow still gets a live window before the
        // explicit delete.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QPointer<QWidget> guard(w);
        if (auto *dlg = qobject_cast<QDialog *>(w)) {
            dlg->exec();
        } else {
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
            // A non-dialog is kept modal by running events until it is hidden or destroyed.
            while (guard && guard->isVisible())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (hooks->AfterShow && guard)
            hooks->AfterShow(w, ctx);
        // The guard is null when the window was already destroyed, and deleting null does nothing.
        delete guard.data();
        return true;
    }
    case opModal:
        if (auto *dlg = qobject_cast<QDialog *>(w)) {
            // A modal non-dialog is deleted on close and returns at once without waiting; this
            // pattern never runs AfterShow.
            TWindowRegistry::ExecAndFree(dlg);
        } else {
            w->setAttribute(Qt::WA_DeleteOnClose, true);
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
        }
        return true;
    default:
        break;
    }
    // Every other pattern is shown through the registry, and AfterShow runs right after.
    TWindowRegistry::Show(w);
    if (hooks->AfterShow)
        hooks->AfterShow(w, ctx);
    return true;
}
