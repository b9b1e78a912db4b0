/*
 * Shows open emergency services in a panel: a grid of services, an event log for the focused one,
 * and matching markers and a route on a Leaflet map in an embedded page. TAppEmergencyList holds
 * the rows the grid mirrors. SyncGrid rebuilds the grid from it, and a one-second timer merges
 * each database poll into it, turning the Added and Removed sets into marker scripts. Row State
 * drives adding: "I" marks a service being added, which polls never touch and which stays last
 * until Save inserts it or pressing Add again cancels it. Map changes are JavaScript strings built
 * by AppEmergencyScript and run through RunScript, and the page calls back into dragEnd and
 * selectServiceID. FSyncing mutes grid signals during programmatic updates, and FLastFocusId
 * separates real focus moves, which reload route and events, from repeated ones.
 */
#include "mainwindow/untEmergencyPanel.h"

#include "core/frames/ActionButton.h"
#include "foundation/JsEscape.h"
#include "mapview/MapViewControllerUnit.h"
#include "mapview/PageMessageTable.h"
#include "mainwindow/PanelActionsUnit.h"
#include "mainwindow/PanelTextUnit.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/texts/KitTexts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Looks up a panel text by a Latin-1 key, so callers can pass plain string literals.
QString Tx(const char *key) { return PanelText(QString::fromLatin1(key)); }

// The grid row of a polled service (no row state).
TAppServiceRow ServiceRow(const TAppService &s)
{
    // State is left unset here; callers that need a particular state assign it afterwards.
    TAppServiceRow row;
    row.ServiceId = s.ServiceId;
    row.ServiceName = s.ServiceName;
    row.Position = s.Position();
    row.Status = s.Status;
    row.CreateDate = s.CreateDate;
    return row;
}

} // namespace

// ===========================================================================
// Event texts
// ===========================================================================

QString AppEventDescription(const TAppEvent &e)
{
    QString s;
    // Whether a description exists decides if the speed part needs a trailing comma.
    const bool hasDesc = !e.Description.isNull();
    // Each null field drops its part, and parts are joined with no separator except that comma:
    // with LcNo set, Speed null and a description, the formatted LC text is directly followed by
    // the description.
    if (!e.LcNo.isNull())
        s += PanelFormat(Tx("AppEmergency.EventLc"), {e.LcNo.toInt()});
    if (!e.Speed.isNull()) {
        s += PanelFormat(Tx("AppEmergency.EventSpeed"), {e.Speed.toInt()});
        if (hasDesc)
            s += QStringLiteral(", ");
    }
    if (hasDesc)
        s += e.Description.toString();
    return s;
}

// ===========================================================================
// TAppEmergencyList
// ===========================================================================

int TAppEmergencyList::IndexOf(const QString &serviceId) const
{
    // Linear scan returning the first matching row or -1; an empty id matches only a row whose id
    // is empty, so an empty FocusedId normally gives -1.
    for (int i = 0; i < Rows.size(); ++i)
        if (Rows.at(i).ServiceId == serviceId)
            return i;
    return -1;
}

// True while any row is in the "I" state, that is, while a service is being added.
bool TAppEmergencyList::Adding() const
{
    for (const TAppServiceRow &r : Rows)
        if (r.State == QLatin1String("I"))
            return true;
    return false;
}

// Merges one poll in two passes: the first inserts unknown services and marks every polled row
// "C"; the second keeps "I" rows, resets "C" to an empty state and drops the rest, which are saved
// rows the poll no longer returned. Example: Rows [A, B, N(I)] and poll [B, C] give [B, C, N],
// Added [C], Removed [A].
TAppEmergencyList::TPollChanges TAppEmergencyList::MergePoll(const QList<TAppService> &polled)
{
    TPollChanges ch;
    for (const TAppService &s : polled) {
        const int i = IndexOf(s.ServiceId);
        // An unknown service gets "C" so the sweep below keeps it.
        if (i < 0) {
            TAppServiceRow row = ServiceRow(s);
            row.State = QStringLiteral("C");
            // While a service is being added its row stays the last one.
            int at = Rows.size();
            for (int k = 0; k < Rows.size(); ++k) {
                if (Rows.at(k).State == QLatin1String("I")) {
                    at = k;
                    break;
                }
            }
            Rows.insert(at, row);
            ch.Added << s;
        } else if (Rows.at(i).State != QLatin1String("I")) {
            // Rows being added are skipped, so a poll never overwrites what was typed for them;
            // for known rows only Status is refreshed, while name and position stay as first
            // loaded.
            Rows[i].Status = s.Status;
            Rows[i].State = QStringLiteral("C");
        }
    }
    // Walks backwards so removeAt never shifts a row that has not been visited yet.
    for (int i = int(Rows.size()) - 1; i >= 0; --i) {
        TAppServiceRow &r = Rows[i];
        if (r.State == QLatin1String("I"))
            continue;
        // Resetting "C" leaves no row marked after the call, so the next poll again starts from
        // empty states and can tell seen rows from unseen ones.
        if (r.State == QLatin1String("C")) {
            r.State.clear();
            continue;
        }
        ch.Removed << r.ServiceId;
        Rows.removeAt(i);
    }
    return ch;
}

// Replaces every row, rows being added included, with the given services in order.
void TAppEmergencyList::Load(const QList<TAppService> &services)
{
    Rows.clear();
    for (const TAppService &s : services)
        Rows << ServiceRow(s);
}

// Appends a row in the "I" state with status 0 and no name or position; it ends up last, which
// Save relies on when it takes Rows.last().
void TAppEmergencyList::AddNew(const QString &serviceId)
{
    TAppServiceRow row;
    row.ServiceId = serviceId;
    row.Status = 0;
    row.State = QStringLiteral("I");
    Rows << row;
}

// Removes every "I" row, scanning backwards so removal skips nothing, and returns their ids
// last-first for marker cleanup.
QStringList TAppEmergencyList::CancelNew()
{
    QStringList ids;
    for (int i = int(Rows.size()) - 1; i >= 0; --i) {
        if (Rows.at(i).State == QLatin1String("I")) {
            ids << Rows.at(i).ServiceId;
            Rows.removeAt(i);
        }
    }
    return ids;
}

// ===========================================================================
// Page scripts
// ===========================================================================

namespace AppEmergencyScript {

// Name of the page-global variable holding a service's marker; every script below reaches a marker
// through it, so one id always addresses the same marker.
QString MarkerVar(const QString &serviceId)
{
    return PanelJsVar(QStringLiteral("M_"), serviceId);
}

// Empties the service, route and route-line layers, and removes each layer from carLayer one by
// one.
QString ClearAll()
{
    return QStringLiteral(" appEmergencyLayer.clearLayers();       routeLayer.clearLayers();              "
                          "routeLineLayer.clearLayers();          carLayer.eachLayer(function (layer) {     "
                          "carLayer.removeLayer(layer);        });");
}

// Creates a fixed marker at the service's coordinates with its name as tooltip; a double-click
// calls window.selectServiceID, which RegisterPageMessages routes back to selectServiceID. Ids and
// names pass through JsStr and coordinates through JsNumText before entering the script.
QString Marker(const TAppService &s)
{
    const QString v = MarkerVar(s.ServiceId);
    const QString id = JsStr(s.ServiceId);
    return QStringLiteral(" window.%1 = L.marker([%2, %3], {icon: emergencyIcon, serviceID: %4});"
                          " %1.bindTooltip(%5, {offset: [16, -10], direction: \"right\"});"
                          " appEmergencyLayer.addLayer(%1);"
                          " %1.on(\"dblclick\", function () { window.selectServiceID(%4); }); ")
        .arg(v, JsNumText(s.Lat), JsNumText(s.Lng), id, JsStr(s.ServiceName));
}

// The existence check makes the script do nothing when the marker was never created, for example
// when RunScript dropped the creating script.
QString RemoveMarker(const QString &serviceId)
{
    const QString v = MarkerVar(serviceId);
    return QStringLiteral(" if (window.%1) { appEmergencyLayer.removeLayer(%1); } ").arg(v);
}

QString ClearRoute()
{
    return QStringLiteral(" routeLayer.clearLayers();      routeLineLayer.clearLayers(); ");
}

// Clears both route layers, then draws the parsed points twice: an 8-pixel blue line on routeLayer
// and a 1-pixel light line on routeLineLayer, both in the paneEmerg pane; a parse error leaves
// both layers empty.
QString Route(const QString &route)
{
    // The stored route is a list of points; it reaches the page as data, never as code.
    return QStringLiteral(" routeLayer.clearLayers();      routeLineLayer.clearLayers();"
                          " try { var ovikRoute = JSON.parse(%1);"
                          " L.polyline(ovikRoute, {weight: 8, opacity: 1, color: \"#3386FF\", pane: \"paneEmerg\"}).addTo(routeLayer);"
                          " L.polyline(ovikRoute, {weight: 1, opacity: 1, color: \"#F0F0F0\", pane: \"paneEmerg\"}).addTo(routeLineLayer);"
                          " } catch (e) { } ")
        .arg(JsStr(route));
}

// Blank positions give an empty script, which RunScript skips. Position is "lat,lng": "37.5,127.0"
// pans to [37.5, 127.0]; section(',', 1) takes everything after the first comma as longitude.
QString PanTo(const QString &position)
{
    if (position.trimmed().isEmpty())
        return QString();
    return QStringLiteral(" map.panTo([%1, %2])")
        .arg(JsNumText(position.section(QLatin1Char(','), 0, 0)), JsNumText(position.section(QLatin1Char(','), 1)));
}

// Creates a draggable marker at the map centre with its popup open, then reports that centre
// through window.dragEnd at once, so the new row gets a position even if the marker is never
// moved; each later drag reports its end point the same way.
QString NewMarker(const QString &serviceId, const QString &popupText)
{
    const QString v = MarkerVar(serviceId);
    const QString id = JsStr(serviceId);
    return QStringLiteral(" window.%1 = L.marker(map.getCenter(), {icon: emergencyIcon, draggable: true, serviceID: %2});"
                          " appEmergencyLayer.addLayer(%1);"
                          " %1.bindPopup(%3).openPopup();"
                          " %1.on(\"dragend\", function (e) { var ll = e.target.getLatLng(); window.dragEnd(%2, ll.lat, ll.lng); });"
                          " %1.on(\"dblclick\", function () { window.selectServiceID(%2); });"
                          " var ovikCenter = map.getCenter(); window.dragEnd(%2, ovikCenter.lat, ovikCenter.lng); ")
        .arg(v, id, JsStr(popupText));
}

// Same script as RemoveMarker; used when an unsaved new service is cancelled.
QString CancelMarker(const QString &serviceId)
{
    const QString v = MarkerVar(serviceId);
    return QStringLiteral(" if (window.%1) { appEmergencyLayer.removeLayer(%1); } ").arg(v);
}

// Rebinds the tooltip so the marker shows the name typed for a new service.
QString Tooltip(const QString &serviceId, const QString &name)
{
    return QStringLiteral(" %1.bindTooltip(%2, {offset: [16, -10], direction: \"right\"}); ")
        .arg(MarkerVar(serviceId), JsStr(name));
}

// After a successful save the marker loses its popup and can no longer be dragged, matching
// dragEnd, which ignores rows not in the "I" state.
QString Saved(const QString &serviceId)
{
    return QStringLiteral(" %1.closePopup().unbindPopup().dragging.disable(); ").arg(MarkerVar(serviceId));
}

} // namespace AppEmergencyScript

// ===========================================================================
// TAppEmergencyPanel
// ===========================================================================

TAppEmergencyPanel::TAppEmergencyPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlAppEmergency"));
    // Default connection source: DM's connection, or a default-constructed QSqlDatabase while DM
    // is null.
    FDbFn = [] { return DM ? DM->Con() : QSqlDatabase(); };
    BuildUi();
    // Texts follow language switches through Retranslate.
    siOnLanguageChanged(this, [this] { Retranslate(); });
    // The panel starts hidden; actAppEmergencyOpenExecute shows it.
    hide();
}

TAppEmergencyPanel::~TAppEmergencyPanel() = default;

// Replaces the connection source and pins the database type, so Db() no longer consults DM for
// either.
void TAppEmergencyPanel::SetDatabaseForTest(std::function<QSqlDatabase()> db, TDBType type)
{
    FDbFn = std::move(db);
    FDbType = type;
    FHaveDbType = true;
}

TAppEmergencyDb TAppEmergencyPanel::Db() const
{
    // Type precedence: the pinned type, then DM's configured type, else dtMariaDB. A new
    // TAppEmergencyDb is built on every call from a fresh call of FDbFn.
    const TDBType type = FHaveDbType ? FDbType : (DM ? DM->DBInfo().DBType : dtMariaDB);
    return TAppEmergencyDb(FDbFn ? FDbFn() : QSqlDatabase(), type);
}

void TAppEmergencyPanel::BuildUi()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    lblTitle = new QLabel(this);
    lblTitle->setAlignment(Qt::AlignCenter);
    v->addWidget(lblTitle);

    // Columns follow the sc* indices; Retranslate's header list and SyncGrid's texts list must
    // keep that same order.
    gtvAppEmergency = new QTableWidget(0, scCount, this);
    gtvAppEmergency->setObjectName(QStringLiteral("gtvAppEmergency"));
    gtvAppEmergency->verticalHeader()->hide();
    gtvAppEmergency->setSelectionBehavior(QAbstractItemView::SelectRows);
    gtvAppEmergency->setSelectionMode(QAbstractItemView::SingleSelection);
    gtvAppEmergency->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed);
    // Position, creation date and state stay in the grid for lookups but are not shown.
    gtvAppEmergency->setColumnHidden(scPosition, true);
    gtvAppEmergency->setColumnHidden(scCreateDate, true);
    gtvAppEmergency->setColumnHidden(scState, true);
    gtvAppEmergency->horizontalHeader()->setStretchLastSection(true);
    gtvAppEmergency->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gtvAppEmergency, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        // SyncGrid sets FSyncing around its own changes, so only moves made outside it reach the
        // focus handler.
        if (!FSyncing)
            gtvAppEmergencyFocusedRecordChanged();
    });
    connect(gtvAppEmergency, &QTableWidget::cellDoubleClicked, this, [this](int, int) { gtvAppEmergencyDblClick(); });
    connect(gtvAppEmergency, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Only name edits are forwarded, and SetNewServiceName drops them unless the row is being
        // added.
        if (FSyncing || !item || item->column() != scServiceName)
            return;
        const QTableWidgetItem *idItem = gtvAppEmergency->item(item->row(), scServiceId);
        if (idItem)
            SetNewServiceName(idItem->text(), item->text());
    });
    v->addWidget(gtvAppEmergency, 1);

    // The log is read-only; its hidden creation-date column is the cursor LoadAppEvents reads from
    // row 0.
    gtvAppEmergencyLog = new QTableWidget(0, ecCount, this);
    gtvAppEmergencyLog->setObjectName(QStringLiteral("gtvAppEmergencyLog"));
    gtvAppEmergencyLog->verticalHeader()->hide();
    gtvAppEmergencyLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gtvAppEmergencyLog->setColumnHidden(ecCreateDate, true);
    gtvAppEmergencyLog->setColumnHidden(ecLat, true);
    gtvAppEmergencyLog->setColumnHidden(ecLng, true);
    gtvAppEmergencyLog->horizontalHeader()->setStretchLastSection(true);
    gtvAppEmergencyLog->setColumnWidth(ecRowNo, 40);
    v->addWidget(gtvAppEmergencyLog, 1);

    auto action = [this](const QString &name, std::function<void()> fn) {
        return PanelAction(this, name, std::move(fn));
    };
    // Open and Close run the same toggle, and each re-checks CanToggle when fired.
    actAppEmergencyOpen = action(QStringLiteral("actAppEmergencyOpen"), [this] {
        if (CanToggle())
            actAppEmergencyOpenExecute();
    });
    actAppEmergencyClose = action(QStringLiteral("actAppEmergencyClose"), [this] {
        if (CanToggle())
            actAppEmergencyOpenExecute();
    });
    actAppEmergencyAdd = action(QStringLiteral("actAppEmergencyAdd"), [this] { actAppEmergencyAddExecute(); });
    actAppEmergencySave = action(QStringLiteral("actAppEmergencySave"), [this] { actAppEmergencySaveExecute(); });
    actAppEmergencyDel = action(QStringLiteral("actAppEmergencyDel"), [this] { actAppEmergencyDelExecute(); });
    actAppEmergencyChangeStatus = action(QStringLiteral("actAppEmergencyChangeStatus"),
                                         [this] { actAppEmergencyChangeStatusExecute(); });
    pmAppEmergency = new QMenu(this);
    pmAppEmergency->setObjectName(QStringLiteral("pmAppEmergency"));
    pmAppEmergency->addAction(actAppEmergencyChangeStatus);
    // The menu opens only over an item; the status change then acts on the focused row.
    connect(gtvAppEmergency, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (gtvAppEmergency->itemAt(p))
            pmAppEmergency->popup(gtvAppEmergency->viewport()->mapToGlobal(p));
    });

    auto *buttons = new QHBoxLayout;
    // Creates the button through NewActionButton, sets its starting visibility and appends it to
    // the bottom row.
    auto button = [this, buttons](QAction *a, const char *name, bool visible) {
        QPushButton *b = NewActionButton(this, name, a);
        b->setVisible(visible);
        buttons->addWidget(b);
        return b;
    };
    // Add, Delete and Save start hidden; only Close is visible.
    btnAdd = button(actAppEmergencyAdd, "btnAppEmergencyAdd", false);
    btnDel = button(actAppEmergencyDel, "btnAppEmergencyDel", false);
    btnSave = button(actAppEmergencySave, "btnAppEmergencySave", false);
    btnClose = button(actAppEmergencyClose, "btnAppEmergencyClose", true);
    v->addLayout(buttons);

    ttAppEmergency = new QTimer(this);
    ttAppEmergency->setObjectName(QStringLiteral("ttAppEmergency"));
    // Polls the open services every second; started when the panel opens and stopped when it
    // closes.
    ttAppEmergency->setInterval(1000);
    connect(ttAppEmergency, &QTimer::timeout, this, [this] { ttAppEmergencyTimer(); });
    // Runs the open action once when it fires; nothing starts it.
    ttAppEmergencyOpen = new QTimer(this);
    ttAppEmergencyOpen->setObjectName(QStringLiteral("ttAppEmergencyOpen"));
    ttAppEmergencyOpen->setInterval(5000);
    connect(ttAppEmergencyOpen, &QTimer::timeout, this, [this] {
        ttAppEmergencyOpen->stop();
        actAppEmergencyOpen->trigger();
    });

    // Texts and enabled states are set only now, because both read the actions created above.
    Retranslate();
    UpdateActions();
}

void TAppEmergencyPanel::Retranslate()
{
    lblTitle->setText(Tx("pnlAppEmergency.Caption"));
    // Labels follow the sc* column order; the hidden State header is left untranslated.
    gtvAppEmergency->setHorizontalHeaderLabels(
        {Tx("gtvAppEmergencySERVICE_ID.Caption"), Tx("gtvAppEmergencySERVICE_NAME.Caption"),
         Tx("gtvAppEmergencyPOSITION.Caption"), Tx("gtvAppEmergencySTATUS.Caption"),
         Tx("gtvAppEmergencyCREATE_DATE.Caption"), QStringLiteral("State")});
    gtvAppEmergencyLog->setHorizontalHeaderLabels(
        {Tx("gtvAppEmergencyLogRowNo.Caption"), Tx("gtvAppEmergencyLogCREATE_DATE.Caption"),
         Tx("gtvAppEmergencyLogDescription.Caption"), QStringLiteral("Lat"), QStringLiteral("Lng")});
    actAppEmergencyOpen->setText(Tx("pnlAppEmergency.Caption"));
    actAppEmergencyClose->setText(Tx("actAppEmergencyClose.Caption"));
    // In add mode the Add action doubles as Cancel, so its caption follows the mode.
    actAppEmergencyAdd->setText(FAppEmergencyMode == aemAdd ? Tx("AppEmergency.Cancel")
                                                             : Tx("actAppEmergencyAdd.Caption"));
    actAppEmergencySave->setText(Tx("actAppEmergencySave.Caption"));
    actAppEmergencyDel->setText(Tx("actAppEmergencyDel.Caption"));
    actAppEmergencyChangeStatus->setText(Tx("actAppEmergencyChangeStatus.Caption"));
    // Status cells hold translated text, so they are rewritten from FList; the loop stops at the
    // shorter of grid and list.
    for (int r = 0; r < gtvAppEmergency->rowCount() && r < FList.Rows.size(); ++r)
        if (QTableWidgetItem *it = gtvAppEmergency->item(r, scStatus))
            it->setText(StatusText(FList.Rows.at(r).Status));
}

QString TAppEmergencyPanel::StatusText(int status) const
{
    // Codes 0 to 2 have translated texts; any other code is shown as its number, e.g. 7 gives "7".
    switch (status) {
    case 0:
        return Tx("AppEmergency.Status0");
    case 1:
        return Tx("AppEmergency.Status1");
    case 2:
        return Tx("AppEmergency.Status2");
    default:
        return QString::number(status);
    }
}

void TAppEmergencyPanel::UpdateActions()
{
    // Open and Close share one enabled state.
    const bool toggle = CanToggle();
    actAppEmergencyOpen->setEnabled(toggle);
    actAppEmergencyClose->setEnabled(toggle);
    actAppEmergencySave->setEnabled(CanSave());
    actAppEmergencyDel->setEnabled(CanDelete());
    actAppEmergencyAdd->setText(FAppEmergencyMode == aemAdd ? Tx("AppEmergency.Cancel")
                                                             : Tx("actAppEmergencyAdd.Caption"));
}

bool TAppEmergencyPanel::CanToggle() const
{
    // Toggling is off while the page loads, in add mode, and while any row is listed; ClosePanel
    // calls the toggle directly and so is not bound by this check.
    const bool loading = FPage && FPage->IsLoading();
    return !loading && FAppEmergencyMode == aemNormal && FList.Rows.isEmpty();
}

bool TAppEmergencyPanel::CanSave() const { return FAppEmergencyMode == aemAdd; }

// Deletion needs normal mode and a focused row whose Status is 0.
bool TAppEmergencyPanel::CanDelete() const
{
    if (FAppEmergencyMode != aemNormal)
        return false;
    const int i = FList.IndexOf(FocusedId());
    return i >= 0 && FList.Rows.at(i).Status == 0;
}

void TAppEmergencyPanel::RunScript(const QString &script)
{
    // Scripts are dropped silently when empty, when no page is attached or when its browser does
    // not exist, so the script helpers can be called at any time.
    if (!script.isEmpty() && FPage && FPage->BrowserExists())
        FPage->ExecuteJavaScript(script);
}

QString TAppEmergencyPanel::FocusedId() const
{
    // Returns the id text of the current row, or an empty string when no row is current.
    const int r = gtvAppEmergency->currentRow();
    if (r < 0 || r >= gtvAppEmergency->rowCount())
        return QString();
    const QTableWidgetItem *it = gtvAppEmergency->item(r, scServiceId);
    return it ? it->text() : QString();
}

void TAppEmergencyPanel::SyncGrid(const QString &focusId)
{
    // FSyncing stays set for the whole rebuild, so setText, setFlags and setCurrentCell here reach
    // neither the itemChanged nor the focus handler.
    FSyncing = true;
    // Shrinking the row count drops surplus rows; cells of kept rows are reused and their texts
    // overwritten.
    gtvAppEmergency->setRowCount(int(FList.Rows.size()));
    int focusRow = -1;
    for (int r = 0; r < FList.Rows.size(); ++r) {
        const TAppServiceRow &row = FList.Rows.at(r);
        // Order must match the sc* columns; the creation date uses the yyyy-MM-dd HH:mm:ss form.
        const QStringList texts = {row.ServiceId, row.ServiceName, row.Position, StatusText(row.Status),
                                   row.CreateDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), row.State};
        for (int c = 0; c < scCount; ++c) {
            QTableWidgetItem *it = gtvAppEmergency->item(r, c);
            if (!it) {
                it = new QTableWidgetItem;
                gtvAppEmergency->setItem(r, c, it);
            }
            it->setText(texts.at(c));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Only the name of a service being added can be typed.
            if (c == scServiceName && row.State == QLatin1String("I"))
                flags |= Qt::ItemIsEditable;
            it->setFlags(flags);
        }
        if (row.ServiceId == focusId)
            focusRow = r;
    }
    // Focus is restored by id rather than row number, so it follows a service whose row moved; an
    // id no longer listed leaves no current row.
    if (focusRow >= 0) {
        gtvAppEmergency->setCurrentCell(focusRow, scServiceName);
    } else {
        gtvAppEmergency->setCurrentCell(-1, -1);
        gtvAppEmergency->clearSelection();
    }
    // Recording the focused id here makes the handler treat this position as already seen; callers
    // that want the route and events loaded clear FLastFocusId afterwards.
    FLastFocusId = focusRow >= 0 ? focusId : QString();
    FSyncing = false;
    UpdateActions();
}

// Forgets the selected service and its cached route, removes the route from the map and empties
// the event log.
void TAppEmergencyPanel::ClearSelected()
{
    FServiceID.clear();
    FRouteJson.clear();
    RunScript(AppEmergencyScript::ClearRoute());
    gtvAppEmergencyLog->setRowCount(0);
}

// Removes the service from FList and its marker from the map, leaving the grid to the caller's
// SyncGrid; a selected service also has its route and log cleared.
void TAppEmergencyPanel::RemoveRow(const QString &serviceId)
{
    const int i = FList.IndexOf(serviceId);
    if (i >= 0)
        FList.Rows.removeAt(i);
    RunScript(AppEmergencyScript::RemoveMarker(serviceId));
    if (serviceId == FServiceID)
        ClearSelected();
}

void TAppEmergencyPanel::actAppEmergencyOpenExecute()
{
    // Before opening, other panels are closed through the FCloseOtherPanels callback when one is
    // set.
    if (!FOpen && FCloseOtherPanels)
        FCloseOtherPanels();
    FOpen = !FOpen;
    setVisible(FOpen);
    // Closing clears every map layer this panel draws, stops polling and empties list, grid and
    // log.
    if (!FOpen) {
        RunScript(AppEmergencyScript::ClearAll());
        ttAppEmergency->stop();
        FList.Rows.clear();
        SyncGrid(QString());
        // The route layers are empty now: a route shown again must be drawn again.
        FServiceID.clear();
        FRouteJson.clear();
        gtvAppEmergencyLog->setRowCount(0);
        emit openChanged(false);
        return;
    }
    QList<TAppService> services;
    // A failed load is treated as no open services.
    if (!Db().LoadOpenServices(services))
        services.clear();
    FList.Load(services);
    for (const TAppService &s : services)
        RunScript(AppEmergencyScript::Marker(s));
    // The first SyncGrid sizes the grid with nothing focused; when rows exist, the second focuses
    // the first one.
    SyncGrid(QString());
    if (!FList.Rows.isEmpty()) {
        SyncGrid(FList.Rows.first().ServiceId);
        // SyncGrid recorded the first id as seen; clearing it makes the handler below load its
        // route and events, and the double-click handler then pans the map to it.
        FLastFocusId.clear();
        gtvAppEmergencyFocusedRecordChanged();
        gtvAppEmergencyDblClick();
    }
    // Polling starts after the first load, so the first poll comes one interval later.
    ttAppEmergency->start();
    UpdateActions();
    emit openChanged(true);
}

void TAppEmergencyPanel::ClosePanel()
{
    if (!FOpen)
        return;
    // Cancelling first removes the unsaved row and its marker before the toggle clears the rest;
    // the toggle is called directly, so CanToggle does not hold it back.
    if (FAppEmergencyMode == aemAdd)
        actAppEmergencyAddExecute(); // cancels the service being added
    actAppEmergencyOpenExecute();
}

void TAppEmergencyPanel::ttAppEmergencyTimer()
{
    if (!FOpen)
        return;
    QList<TAppService> services;
    // A failed load counts as an empty poll, so MergePoll then drops every row not being added.
    if (!Db().LoadOpenServices(services))
        services.clear();
    // The focused id is read before merging, because merging can shift rows and SyncGrid restores
    // focus by id.
    const QString focus = FocusedId();
    const TAppEmergencyList::TPollChanges ch = FList.MergePoll(services);
    for (const TAppService &s : ch.Added)
        RunScript(AppEmergencyScript::Marker(s));
    for (const QString &id : ch.Removed) {
        RunScript(AppEmergencyScript::RemoveMarker(id));
        if (id == FServiceID)
            ClearSelected();
    }
    SyncGrid(focus);
    // Route and events are refreshed only while a row is focused and a service is selected;
    // LoadAppRoute redraws only a changed route, and LoadAppEvents fetches only events after the
    // log's top row.
    if (!FocusedId().isEmpty() && !FServiceID.isEmpty()) {
        LoadAppRoute(FServiceID);
        LoadAppEvents(FServiceID);
    }
}

void TAppEmergencyPanel::gtvAppEmergencyFocusedRecordChanged()
{
    const QString id = FocusedId();
    if (id == FLastFocusId)
        return; // the focus did not really move
    FLastFocusId = id;
    // The timer is stopped during the loads and restarted when it was running or the panel is
    // open; restarting begins a fresh one-second interval.
    const bool running = ttAppEmergency->isActive();
    ttAppEmergency->stop();
    // An empty id also clears FServiceID, which ends the timer's route and event refreshes.
    FServiceID = id;
    if (!id.isEmpty()) {
        LoadAppRoute(id);
        // The log is emptied first so LoadAppEvents finds no cursor and loads the new service's
        // whole history.
        gtvAppEmergencyLog->setRowCount(0);
        LoadAppEvents(id);
    }
    if (running || FOpen)
        ttAppEmergency->start();
    UpdateActions();
}

void TAppEmergencyPanel::gtvAppEmergencyDblClick()
{
    // Pans to the focused row's stored position; a blank position gives an empty script.
    const int i = FList.IndexOf(FocusedId());
    if (i >= 0)
        RunScript(AppEmergencyScript::PanTo(FList.Rows.at(i).Position));
}

void TAppEmergencyPanel::LoadAppRoute(const QString &serviceId)
{
    QString route;
    bool found = false;
    // A failed query counts as no route.
    if (!Db().LoadRoute(serviceId, &route, &found))
        found = false;
    if (!found) {
        RunScript(AppEmergencyScript::ClearRoute());
        FRouteJson.clear();
        return;
    }
    // An unchanged route is not redrawn, so the one-second poll does not rebuild the polylines on
    // every tick.
    if (route == FRouteJson)
        return;
    FRouteJson = route;
    RunScript(AppEmergencyScript::Route(route));
}

void TAppEmergencyPanel::LoadAppEvents(const QString &serviceId)
{
    QString after;
    // The hidden creation-date text of the top row is the lower bound; with an empty log the bound
    // stays empty.
    if (gtvAppEmergencyLog->rowCount() > 0) {
        if (const QTableWidgetItem *it = gtvAppEmergencyLog->item(0, ecCreateDate))
            after = it->text();
    }
    QList<TAppEvent> events;
    // On a failed query the log is left as it was.
    if (!Db().LoadEvents(serviceId, after, events))
        return;
    for (const TAppEvent &e : events) {
        // Each event goes in at row 0, so the last event of a batch ends on top and its time
        // becomes the next cursor; the number is the row count after insertion. Example: with 3
        // rows, events e1 and e2 get 4 and 5, e2 on top.
        gtvAppEmergencyLog->insertRow(0);
        const QStringList texts = {QString::number(gtvAppEmergencyLog->rowCount()), e.CreateText,
                                   AppEventDescription(e), e.Lat.toString(), e.Lng.toString()};
        for (int c = 0; c < ecCount; ++c)
            gtvAppEmergencyLog->setItem(0, c, new QTableWidgetItem(texts.at(c)));
    }
}

bool TAppEmergencyPanel::FocusService(const QString &serviceId)
{
    const int i = FList.IndexOf(serviceId);
    if (i < 0)
        return false;
    // When the cell changes, setCurrentCell fires the focus handler through currentCellChanged and
    // the call below returns at once because the id already equals FLastFocusId; otherwise that
    // call does the load itself.
    gtvAppEmergency->setCurrentCell(i, scServiceName);
    gtvAppEmergencyFocusedRecordChanged();
    return true;
}

void TAppEmergencyPanel::SetNewServiceName(const QString &serviceId, const QString &name)
{
    const int i = FList.IndexOf(serviceId);
    // Only rows being added take a new name; other rows return without touching grid or map.
    if (i < 0 || FList.Rows.at(i).State != QLatin1String("I"))
        return;
    FList.Rows[i].ServiceName = name;
    // An editor open on the cell shows the same name, so that closing it keeps it.
    if (auto *editor = qobject_cast<QLineEdit *>(gtvAppEmergency->indexWidget(
            gtvAppEmergency->model()->index(i, scServiceName)))) {
        if (editor->text() != name)
            editor->setText(name);
    }
    if (QTableWidgetItem *it = gtvAppEmergency->item(i, scServiceName)) {
        if (it->text() != name) {
            // The item text is set under FSyncing so the itemChanged handler does not call back
            // into this method.
            FSyncing = true;
            it->setText(name);
            FSyncing = false;
        }
    }
    // The marker's tooltip follows the name.
    RunScript(AppEmergencyScript::Tooltip(serviceId, name));
}

void TAppEmergencyPanel::actAppEmergencyAddExecute()
{
    if (FAppEmergencyMode == aemNormal) {
        // The new id comes from the current time through NewServiceId.
        const QString id = TAppEmergencyDb::NewServiceId(QDateTime::currentDateTime());
        if (FList.IndexOf(id) >= 0)
            return; // one new service per second
        FAppEmergencyMode = aemAdd;
        // AddNew appends the row, so the new service is last, and SyncGrid focuses it.
        FList.AddNew(id);
        SyncGrid(id);
        FLastFocusId.clear(); // the focus moved to the new row
        gtvAppEmergencyFocusedRecordChanged();
        // The marker script reports the map centre through dragEnd, which fills the new row's
        // position.
        RunScript(AppEmergencyScript::NewMarker(id, Tx("AppEmergency.MarkerPopup")));
        gtvAppEmergency->setFocus();
        const int row = FList.IndexOf(id);
        // The name editor opens only while the panel is visible.
        if (isVisible() && row >= 0)
            gtvAppEmergency->editItem(gtvAppEmergency->item(row, scServiceName));
    } else {
        // Pressing Add again in add mode cancels: every "I" row and its marker go, and the
        // selection is cleared if it pointed at one of them.
        for (const QString &id : FList.CancelNew()) {
            RunScript(AppEmergencyScript::CancelMarker(id));
            if (id == FServiceID)
                ClearSelected();
        }
        FAppEmergencyMode = aemNormal;
        SyncGrid(FocusedId());
    }
    UpdateActions();
}

bool TAppEmergencyPanel::CommitNameEdit()
{
    // A name still in its editor is taken before the row is judged.
    QWidget *fw = QApplication::focusWidget();
    // Returns false when no widget inside the grid's viewport has focus; a cell editor lives
    // there.
    if (!fw || !gtvAppEmergency->viewport()->isAncestorOf(fw))
        return false;
    // Taking focus away makes the item delegate commit the editor's text; processing events lets
    // that commit and the itemChanged handler run before the caller reads the row.
    fw->clearFocus();
    QCoreApplication::processEvents();
    return true;
}

void TAppEmergencyPanel::actAppEmergencySaveExecute()
{
    // Only in add mode; the row being added is the last one, since AddNew appends it and MergePoll
    // inserts polled rows before it.
    if (FAppEmergencyMode != aemAdd || FList.Rows.isEmpty())
        return;
    CommitNameEdit();
    TAppServiceRow &row = FList.Rows.last();
    const QString title = PanelAppTitle();
    // A blank name shows the required-field error (kit texts when DM exists, panel texts
    // otherwise) and refocuses the name cell; the editor is opened there only when no editor holds
    // focus, otherwise that editor's text is committed instead.
    if (row.ServiceName.trimmed().isEmpty()) {
        ShowMsgDlg(this, title, DM ? KIT_T(T_CheckRequiredField) : Tx("strCheckRequiredField"),
                   DM ? KIT_T(T_ValidationCaption) : Tx("strValidationCaption"), QString(), mkError);
        const int r = int(FList.Rows.size()) - 1;
        gtvAppEmergency->setCurrentCell(r, scServiceName);
        if (isVisible() && !CommitNameEdit())
            gtvAppEmergency->editItem(gtvAppEmergency->item(r, scServiceName));
        return;
    }
    // A row with no position falls back to the fixed default; a position "37.55,126.99" splits
    // into lat "37.55" and lng "126.99".
    const QString position = row.Position.trimmed().isEmpty() ? QStringLiteral("37,127") : row.Position;
    const QString lat = position.section(QLatin1Char(','), 0, 0);
    const QString lng = position.section(QLatin1Char(','), 1);
    QString error;
    // On failure the panel stays in add mode, so the row can be saved again or cancelled.
    if (!Db().InsertService(row.ServiceId, row.ServiceName, lat, lng, &error)) {
        ShowMsgDlg(this, title, DM ? KIT_T(T_SaveFailMsg) : Tx("strSaveFailMsg"), DM ? KIT_T(T_SaveFailCaption) : Tx("strSaveFailCaption"),
                   error, mkError);
        return;
    }
    // With its state cleared the row counts as saved, so later polls keep it only while the
    // database returns it.
    row.State.clear();
    RunScript(AppEmergencyScript::Saved(row.ServiceId));
    FAppEmergencyMode = aemNormal;
    SyncGrid(FocusedId());
    UpdateActions();
}

void TAppEmergencyPanel::actAppEmergencyDelExecute()
{
    // Repeats the enabled check: normal mode and a focused row with status 0.
    if (!CanDelete())
        return;
    const QString id = FocusedId();
    const QString title = PanelAppTitle();
    // Nothing changes unless the answer is Yes.
    if (ShowMsgDlg(this, title, Tx("AppEmergency.DelMsg"), Tx("AppEmergency.DelCaption"), QString(), mkQuestion)
        != mrYes)
        return;
    QString error;
    if (!Db().DeleteService(id, &error)) {
        ShowMsgDlg(this, title, Tx("AppEmergency.DelFailMsg"), Tx("AppEmergency.DelFailCaption"), error, mkError);
        return;
    }
    // Row and marker go at once rather than on the next poll; SyncGrid then leaves no row focused.
    RemoveRow(id);
    FAppEmergencyMode = aemNormal;
    SyncGrid(QString());
    UpdateActions();
}

void TAppEmergencyPanel::actAppEmergencyChangeStatusExecute()
{
    const QString id = FocusedId();
    const int i = FList.IndexOf(id);
    // Works on any listed focused row, whatever its status or the mode.
    if (i < 0)
        return;
    const QString title = PanelAppTitle();
    // The format receives the name, the id and two newline strings as line breaks.
    const QString text = PanelFormat(Tx("AppEmergency.FinishMsg"),
                                     {FList.Rows.at(i).ServiceName, id, QStringLiteral("\n"), QStringLiteral("\n")});
    if (ShowMsgDlg(this, title, text, Tx("AppEmergency.FinishCaption"), QString(), mkQuestion) != mrYes)
        return;
    QString error;
    if (!Db().FinishService(id, &error)) {
        ShowMsgDlg(this, title, Tx("AppEmergency.FinishFailMsg"), Tx("AppEmergency.FinishFailCaption"), error,
                   mkError);
        return;
    }
    RemoveRow(id);
    SyncGrid(QString());
    UpdateActions();
}

void TAppEmergencyPanel::RegisterPageMessages(TPageMessageTable &table)
{
    // Each name is captured by value, so each callback passes its own name to HandleNative; these
    // are what the marker scripts call through window.dragEnd and window.selectServiceID.
    for (const QString name : {QStringLiteral("dragEnd"), QStringLiteral("selectServiceID")})
        table.AddNative(name, [this, name](const QVariantList &args) { HandleNative(name, args); });
}

bool TAppEmergencyPanel::HandleNative(const QString &name, const QVariantList &args)
{
    // Returns true for the two known names and false otherwise. dragEnd takes the id and two
    // numeric texts at positions 0, 1 and 2; selectServiceID takes the id at position 0.
    if (name == QLatin1String("dragEnd")) {
        dragEnd(NativeArgStr(args, 0), NativeArgNumText(args, 1), NativeArgNumText(args, 2));
        return true;
    }
    if (name == QLatin1String("selectServiceID")) {
        selectServiceID(NativeArgStr(args, 0));
        return true;
    }
    return false;
}

void TAppEmergencyPanel::dragEnd(const QString &serviceId, const QString &lat, const QString &lng)
{
    // Only the marker of a service being added can be dragged: its row keeps where it lies.
    const int i = FList.IndexOf(serviceId);
    if (i < 0 || FList.Rows.at(i).State != QLatin1String("I") || lat.isEmpty() || lng.isEmpty())
        return;
    // Stored as "lat,lng", the form PanTo and Save split at the first comma; 37.5 and 127.0 give
    // "37.5,127.0".
    FList.Rows[i].Position = lat + QLatin1Char(',') + lng;
    // The hidden Position cell is updated under FSyncing so no handler fires.
    if (QTableWidgetItem *it = gtvAppEmergency->item(i, scPosition)) {
        FSyncing = true;
        it->setText(FList.Rows.at(i).Position);
        FSyncing = false;
    }
}

void TAppEmergencyPanel::selectServiceID(const QString &serviceId)
{
    // Marker double-clicks arrive here; an id not in the list is ignored, as FocusService then
    // returns false.
    FocusService(serviceId);
}
