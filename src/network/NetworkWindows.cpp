#include "network/NetworkWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QPointer>
#include <QSqlDatabase>
#include <QThread>
#include <QThreadPool>
#include <memory>

#include "centrelink/RC2MMIUnit.h"
#include "core/windows/MainContracts.h"
#include "core/windows/WindowDescriptor.h"
#include "core/legend/MapLegend.h"
#include "foundation/QuorvalBase.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"
#include "network/PriorityWindows.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetworkData.h"
#include "network/OvikEditorForm.h"
#include "network/untLinkTool.h"
#include "network/untSimpleNodeEditor.h"
#include "network/untNodeTool.h"
#include "windowkit/MapPageLink.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "mapview/WindowMapPage.h"

namespace {

// The editor's page options routed to `window` (null: the messages go nowhere, as
// for the page made ready before its window).
TLinkedPageOptions OvikEditorPageOptions(QWidget *window)
{
    QPointer<TFormOvikEditor> editor = qobject_cast<TFormOvikEditor *>(window);
    TLinkedPageOptions o;
    o.FocusUnderMouse = true;
    o.ExtraMessages
        = {QStringLiteral("mouseMove"),       QStringLiteral("zoomEnd"),     QStringLiteral("gridBeginUpdateEx"),
           QStringLiteral("gridEndUpdateEx"), QStringLiteral("selectLayer"), QStringLiteral("controller"),
           QStringLiteral("saveToDBEx")};
    if (!editor)
        return o;
    o.OnMessage = [editor](const QString &name, const QVariantList &args) {
        if (editor)
            editor->PageMessage(name, args);
    };
    // A late page's reload is the editor's own, for every operator (unsaved edits are
    // asked about; F5 is the administrator's alone).
    o.OnLateReload = [editor] {
        if (editor)
            editor->ReloadMap();
    };
    // A page that cannot load reports no layer: the editor stops waiting.
    o.OnFailed = [editor] {
        if (editor)
            for (int l = OvikLayer::Node; l <= OvikLayer::Tfdt; ++l)
                editor->Model().LoaderFailed(l);
    };
    return o;
}

// The one editor page kept ready: a hidden holder window with the page, loading or
// loaded. Armed once the console first asked for it; a page taken by a window is
// made again when that window has closed.
struct TReadyEditorPage
{
    QPointer<QWidget> Owner; // the page goes with it
    QPointer<QWidget> Holder;
    std::shared_ptr<IMapBridge> Page;
    bool Loaded = false;
    bool Armed = false;
};
TReadyEditorPage &ReadyPage()
{
    static TReadyEditorPage ready;
    return ready;
}

std::shared_ptr<IMapBridge> TakeReadyOvikEditorPage(TFormOvikEditor *window, QWidget *panel)
{
    TReadyEditorPage &r = ReadyPage();
    if (!OvikEditorPageReady()) {
        if (r.Page && !r.Holder)
            DropReadyOvikEditorPage(); // its owner has gone
        return nullptr;
    }
    if (!AdoptLinkedMapPage(r.Page.get(), window, panel, OvikEditorPageOptions(window))) {
        DropReadyOvikEditorPage();
        return nullptr;
    }
    std::shared_ptr<IMapBridge> page = std::exchange(r.Page, nullptr);
    r.Loaded = false;
    delete r.Holder; // the page is the window's now
    return page;
}

} // namespace

std::shared_ptr<IMapBridge> MakeOvikEditorPage(QWidget *window, QWidget *panel)
{
    return MakeLinkedMapPage(window, panel, DM ? DM->G_OVIK_EDITOR_URL : QString(), OvikEditorPageOptions(window));
}

void PrepareOvikEditorPage(QWidget *owner)
{
    TReadyEditorPage &r = ReadyPage();
    if (r.Page && !r.Holder)
        DropReadyOvikEditorPage(); // its owner has gone
    r.Armed = owner != nullptr;
    r.Owner = owner;
    if (!owner || r.Page || !DM || DM->G_OVIK_EDITOR_URL.isEmpty()
        || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QUrl url(DM->G_OVIK_EDITOR_URL);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return;
    // Made in the page of a window closed before once it has been emptied, not in a
    // new one meanwhile, however long a busy machine takes to empty it.
    if (ClosedPageBeingEmptied()) {
        AfterClosedPagesEmptied(owner, [] {
            if (ReadyPage().Armed && ReadyPage().Owner)
                PrepareOvikEditorPage(ReadyPage().Owner);
        });
        return;
    }
    static bool quitHooked = false;
    if (!std::exchange(quitHooked, true))
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { DropReadyOvikEditorPage(); });
    auto *holder = new QWidget(owner);
    holder->setAttribute(Qt::WA_DontShowOnScreen);
    holder->hide();
    holder->resize(1200, 800);
    r.Holder = holder;
    r.Loaded = false;
    r.Page = MakeLinkedMapPage(holder, holder, DM->G_OVIK_EDITOR_URL, OvikEditorPageOptions(nullptr));
    auto *bridge = dynamic_cast<TMapViewBridge *>(r.Page.get());
    TMapViewController *c = bridge ? bridge->Controller() : nullptr;
    if (!c) {
        DropReadyOvikEditorPage();
        return;
    }
    // Loaded: ready for a window; a page that failed is not kept.
    QObject::connect(c, &TMapViewController::pageInitialised, holder,
                     [] { ReadyPage().Loaded = ReadyPage().Page != nullptr; });
    OnMapPageFailure(c, holder, [] { QTimer::singleShot(0, qApp, [] { DropReadyOvikEditorPage(); }); });
    c->SetShowLoadingPanel(false);
    c->Load(DM->G_OVIK_EDITOR_URL);
}

bool OvikEditorPageReady()
{
    return ReadyPage().Page && ReadyPage().Loaded && ReadyPage().Holder;
}

void DropReadyOvikEditorPage()
{
    TReadyEditorPage &r = ReadyPage();
    r.Armed = false;
    r.Page.reset();
    r.Loaded = false;
    delete r.Holder;
}

namespace {
// The editor's node and link loaders run on two threads of their own that stay: the
// memory a load of a city's rows took is freed back to them and taken again by the
// next load, not asked of the system page by page again (a reload after each save).
QThreadPool *OvikLoaderPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(qApp);
        pool->setMaxThreadCount(2); // the node and the link loader
        pool->setExpiryTimeout(-1);
    }
    return pool;
}
} // namespace

void StartOvikLoaders(TFormOvikEditor *window)
{
    if (!DM)
        return;
    const TDBConnectionFactory factory = DM->ConnectionFactory();
    QPointer<TFormOvikEditor> w = window;
    // loaders of a round that has passed (the window started others) give up: their
    // answers would be dropped anyway
    const std::shared_ptr<const std::atomic_int> now = window->CurrentLoadRound();
    const int round = *now;
    const auto replaced = [now, round] { return now->load() != round; };
    // the layers this console holds: a loader reads the stored one with its rows
    const QString heldNode = DM->G_NodeGeoJson, heldLink = DM->G_LinkGeoJson;
    const TDBType type = DM->DBInfo().DBType;
    for (int layer : {int(OvikLayer::Node), int(OvikLayer::Link), int(OvikLayer::Tfdt)}) {
        // the grid's records of the rows are laid out here too, off the window's thread
        // over the records the grid let go of for this load, when it held a city's
        const auto layout = window->RecordMaker(layer);
        TFormOvikEditor::TLayerRecords spare = window->TakeSpareRecords(layer);
        QList<TNetRow> spareRows = window->TakeSpareRows(layer);
        // the detectors are few: their loader takes any thread
        QThreadPool *pool = layer == OvikLayer::Tfdt ? QThreadPool::globalInstance() : OvikLoaderPool();
        pool->start([factory, w, round, replaced, layer, layout, spare = std::move(spare),
                     spareRows = std::move(spareRows), heldNode, heldLink, type]() mutable {
            if (replaced())
                return;
            // The last load's rows and the texts its records held are let go of first
            // (the list of rows kept), so that the rows read now take the memory they leave.
            for (QVector<QVariant> &rec : spare)
                rec.fill(QVariant());
            QList<TNetRow> rows = std::move(spareRows);
            rows.clear();
            const QString name = TDBConnectionFactory::ThreadConnectionName(QStringLiteral("ovik%1_").arg(layer));
            QString script, storedLayer;
            QSqlError error; // the driver's own: a lost connection is told by it
            QHash<QString, QString> prints;
            {
                QSqlDatabase db = factory.Open(name);
                if (!db.isOpen()) {
                    // no connection: no server for the round
                    // (the driver's own text kept: a refused account is said as it is)
                    const QSqlError refused = db.lastError();
                    error = IsConnectionLost(refused, true) ? refused
                        : refused.isValid() ? QSqlError(refused.driverText(), refused.databaseText(),
                                                        QSqlError::ConnectionError)
                                            : NotOpenError();
                } else if (layer == OvikLayer::Node || layer == OvikLayer::Link) {
                    // The rows and the stored layer in one transaction: the layer
                    // that goes with the rows, whoever saved since this console
                    // last read it. (the held layer's digest is made meanwhile)
                    const bool node = layer == OvikLayer::Node;
                    const QString &held = node ? heldNode : heldLink;
                    const std::shared_future<QByteArray> heldDigest
                        = type == dtMariaDB ? NetworkData::HeldLayerDigest(held) : std::shared_future<QByteArray>();
                    qint64 max = 0;
                    const bool began = db.transaction();
                    if (!began)
                        error = db.lastError().isValid() ? db.lastError() : NotOpenError();
                    const bool read = began
                        && (node ? NetworkData::LoadNodeRows(db, &rows, &max, &error)
                                 : NetworkData::LoadLinkRows(db, &rows, &max, &error))
                        && NetworkData::StoredLayerText(db, type, node ? "NODE" : "LINK", held, &storedLayer, &error,
                                                        heldDigest);
                    db.rollback();
                    if (read)
                        script = node ? NetworkData::NodeLoadEndScript(max) : NetworkData::LinkLoadEndScript(max);
                    else if (!error.isValid())
                        error = QSqlError(QStringLiteral("database error"), QString(), QSqlError::UnknownError);
                } else {
                    QString json;
                    if (!NetworkData::TfdtGeoJson(db, &json, &error, &prints) && !error.isValid())
                        error = QSqlError(QStringLiteral("database error"), QString(), QSqlError::UnknownError);
                    script = NetworkData::TfdtLayerScript(json);
                }
            }
            TDBConnectionFactory::Close(name);
            if (replaced())
                return;
            TFormOvikEditor::TLayerRecords records
                = layout && !error.isValid() ? layout(rows, std::move(spare)) : TFormOvikEditor::TLayerRecords();
            spare = {};
            QMetaObject::invokeMethod(
                qApp,
                [w, round, layer, rows = std::move(rows), records = std::move(records), script, error, storedLayer,
                 prints]() mutable {
                    if (w)
                        w->LoaderDone(round, layer, rows, std::move(records), script, error, storedLayer, prints);
                },
                Qt::QueuedConnection);
        });
    }
}

TOvikEditorHost OvikEditorHostOfProgram()
{
    TOvikEditorHost h;
    h.MakePage = MakeOvikEditorPage;
    h.StartLoaders = StartOvikLoaders;
    h.TakeReadyPage = TakeReadyOvikEditorPage;
    // A window gone: another page is made ready once the console is idle again.
    h.WindowClosed = [] {
        if (ReadyPage().Armed && ReadyPage().Owner)
            QTimer::singleShot(1000, ReadyPage().Owner.data(), [] {
                if (ReadyPage().Armed)
                    PrepareOvikEditorPage(ReadyPage().Owner);
            });
    };
    return h;
}

TPointEditorHost PointEditorHostOfProgram()
{
    TPointEditorHost h;
    h.MakePage = [](QWidget *window, QWidget *panel, const QString &url) -> std::shared_ptr<IMapBridge> {
        TLinkedPageOptions o = WindowPageOptions<TSimplePointEditor>(window);
        o.FocusUnderMouse = true;
        o.ExtraMessages
            = {QStringLiteral("gridBeginUpdate"), QStringLiteral("gridEndUpdate"), QStringLiteral("appendNode"),
               QStringLiteral("insertNode"),      QStringLiteral("updateNode"),    QStringLiteral("deleteNode"),
               QStringLiteral("selectNode"),      QStringLiteral("saveToFile")};
        return MakeLinkedMapPage(window, panel, url, o);
    };
    // The intersections of the main window's list, shaped as its legend says.
    h.LcScript = [] {
        IMapLists *lists = FindService<IMapLists>();
        ILiveState *live = FindService<ILiveState>();
        const TMapLegend legend = lists ? lists->Legend() : TMapLegend::Defaults();
        QList<PointEditorData::TLcMark> marks;
        const TLC_INFO_SET *set = live ? live->LiveLcInfoSet() : nullptr;
        for (int lcNo : set &&lists ? lists->LcMarkerList() : QList<int>()) {
            const PSTT_LC_INFO info = set->GetLcInfo(lcNo);
            if (!info)
                continue;
            const int kind = info->virtualLC_No >= 1 ? int(lmcVirtual) : info->tcdv_type;
            PointEditorData::TLcMark m;
            m.LcNo = lcNo;
            m.Name = info->ints_name.str();
            m.Lat = info->cx.str();
            m.Lng = info->cy.str();
            if (kind >= 0 && kind <= 4) {
                m.Radius = legend.Radius(kind);
                m.Sides = legend.Corners(kind);
            }
            marks << m;
        }
        return PointEditorData::LcMarkerScript(QStringLiteral("#") + TColorToHex(legend.Status.State[0]), marks);
    };
    return h;
}

TMapFrameHost MapFrameHostOfProgram()
{
    TMapFrameHost h;
    h.MakePage = [](QWidget *window, QWidget *panel, const QString &url) -> std::shared_ptr<IMapBridge> {
        QPointer<TMapWindowFrame> frame = qobject_cast<TMapWindowFrame *>(window);
        TLinkedPageOptions o; // the frame keeps the focus rule itself
        // The route editor's page messages.
        o.ExtraMessages = {QStringLiteral("loadStream"), QStringLiteral("saveToDB"), QStringLiteral("saveToDetailDB")};
        // Only on the route page does the operator edit (a route drawn).
        if (DM && url == DM->G_LINK_EDITOR_URL)
            o.ExtraMessages << TMapPageLink::PageDirtyMessage();
        o.OnMessage = [frame](const QString &name, const QVariantList &args) {
            if (frame)
                frame->BrowserMessageReceived(name, args);
        };
        o.OnFailed = [frame] {
            if (frame)
                frame->PageLoadFailed();
        };
        return MakeLinkedMapPage(window, panel, url, o);
    };
    return h;
}

void RegisterNetworkWindows()
{
    SetOvikEditorHost(OvikEditorHostOfProgram());
    SetMapFrameHost(MapFrameHostOfProgram());
    TWindowClassHooks editor;
    editor.Create = [](const TOpenContext &c) -> QWidget * {
        auto *w = new TFormOvikEditor(c.Owner);
        if (!c.Caption.isEmpty())
            w->setWindowTitle(c.Caption);
        return w;
    };
    editor.Apply = [](QWidget *w, const TOpenArgs &a) {
        auto *e = qobject_cast<TFormOvikEditor *>(w);
        if (!e || !a.Position)
            return;
        e->SetLat(a.Position->Lat);
        e->SetLng(a.Position->Lng);
        if (!a.Position->Zoom.isEmpty())
            e->SetZoom(a.Position->Zoom);
    };
    editor.Placement = oplMapStart;
    RegisterWindow(
        {.Action = "actOpenOvikEditor", .WindowClass = "TFormOvikEditor", .Pattern = opOwned, .Menu = {mmTools, 110}},
        editor);
    RegisterPriorityWindows();

    // The bulk tools: modal, a new one each time, freed when closed.
    const auto tool = [](auto make) {
        TWindowClassHooks h;
        h.Create = [make](const TOpenContext &c) -> QWidget * {
            QWidget *w = make(c.Owner);
            if (!c.Caption.isEmpty())
                w->setWindowTitle(c.Caption);
            return w;
        };
        return h;
    };
    RegisterWindow(
        {.Action = "actOpenLinkTool", .WindowClass = "TfrmLinkTool", .Pattern = opModal, .Menu = {mmAdmin, 140}},
        tool([](QWidget *o) -> QWidget * { return new TfrmLinkTool(o); }));
    RegisterWindow(
        {.Action = "actOpenNodeTool", .WindowClass = "TfrmNodeTool", .Pattern = opModal, .Menu = {mmAdmin, 130}},
        tool([](QWidget *o) -> QWidget * { return new TfrmNodeTool(o); }));

    // The node and detector editors: owned by the main window, one at a time, at the
    // map's start position.
    SetPointEditorHost(PointEditorHostOfProgram());
    const auto pointEditor = [](auto make) {
        TWindowClassHooks h;
        h.Create = [make](const TOpenContext &c) -> QWidget * {
            TSimplePointEditor *w = make(c.Owner);
            if (!c.Caption.isEmpty())
                w->setWindowTitle(c.Caption);
            if (DM) {
                w->SetLat(DM->G_MAP_INIT_LAT);
                w->SetLng(DM->G_MAP_INIT_LNG);
                w->SetZoom(DM->G_MAP_INIT_ZOOM);
            }
            return w;
        };
        return h;
    };
    RegisterWindow({.Action = "actOpenSimpleNodeEditor",
                    .WindowClass = "TfrmSimpleNodeEditor",
                    .Pattern = opOwned,
                    .Menu = {mmTools, 210}},
                   pointEditor([](QWidget *o) -> TSimplePointEditor * { return new TfrmSimpleNodeEditor(o); }));
    RegisterWindow({.Action = "actOpenSimpleTFDTEditor",
                    .WindowClass = "TfrmSimpleTFDTEditor",
                    .Pattern = opOwned,
                    .Menu = {mmEdit, 630}},
                   pointEditor([](QWidget *o) -> TSimplePointEditor * { return new TfrmSimpleTFDTEditor(o); }));
}
