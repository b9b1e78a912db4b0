/*
 * Lists the emergency runs of a period and, for the focused run, draws its destination on the map
 * page, loads its events on the window's connection and reads its routes on a worker thread. Focus
 * changes drive the flow: the runs grid calls RunFocused, and the events grid calls EventFocused,
 * which moves the vehicle and picks the route that applies at that event. FRouteGeneration is
 * raised by every search and every run change, so a route result that arrives late is dropped.
 * FRoutes stays null until the current read lands, and FShownRoute always matches what the page
 * draws, because every draw and clear goes through ShowRouteAt or ClearRoute.
 */
#include "network/AppEmergencyHistoryUnit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <functional>

#include "foundation/WorkerThreads.h"
#include "core/db/AppEmergencyDb.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/progress/WaitCursor.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"
#include "network/AppEmergencyHistory.h"
#include "windowkit/HistoryWorkers.h"

namespace H = AppEmergencyHistory;

TAppEmergencyHistoryForm::TAppEmergencyHistoryForm(QWidget *owner)
    : TEmergencyMapForm(owner, DM ? DM->G_MIN_URL : QString(), QStringLiteral("TAppEmergencyHistoryForm"),
                        H::RunColumns(), H::EventColumns(), 50)
{
    setObjectName(QStringLiteral("AppEmergencyHistoryForm"));
    gtvAppEmergencyLog->setWordWrap(true);
    // Every change of the focused run goes through RunFocused, including the focus set at the end
    // of a search.
    connect(gtvAppEmergency, &TGridView::FocusedRecordChanged, this, &TAppEmergencyHistoryForm::RunFocused);
    connect(gtvAppEmergencyLog, &TGridView::FocusedRecordChanged, this, &TAppEmergencyHistoryForm::EventFocused);
}

QStringList TAppEmergencyHistoryForm::LayerScripts()
{
    return {H::InitLayersScript()};
}

void TAppEmergencyHistoryForm::actSearchExecute()
{
    if (!SearchAllowed())
        return;
    TWaitCursor wait;
    QList<TAppService> runs;
    // A failed search is the database's message: the runs shown and the route drawn
    // stay.
    const QDateTime from = PeriodFrom(), to = PeriodTo();
    const QString id = edtSearchValue->text();
    if (!Read([&](TAppEmergencyDb &store) { return store.LoadHistory(from, to, id, runs); }, true))
        return;
    // This is raised before the grids are refilled, so a route read still running for the old
    // results is discarded when it arrives. Resetting FRoutes keeps ShowRouteAt from drawing
    // anything until the new run's routes have been read.
    ++FRouteGeneration;
    FRoutes.reset();
    // Clearing through ClearRoute also empties FShownRoute, so the next run's route is sent even
    // if its text matches the old one.
    ClearRoute(H::SearchResetScript());
    TGridModel *m = gtvAppEmergency->GridModel();
    gtvAppEmergencyLog->GridModel()->Clear();
    m->Clear();
    // When nothing is found, no run is focused, so the events grid and the map stay empty.
    if (runs.isEmpty()) {
        spStatus->setText(KIT_T(T_SearchNoResultMsg));
        return;
    }
    for (const TAppService &r : runs)
        m->AddLoaded({r.ServiceId, r.ServiceName, r.CreateDate, H::PositionText(r.Lat, r.Lng)});
    ShowCounts();
    // When no row is focused, focusing row 0 goes through the FocusedRecordChanged connection.
    // When a row is already focused, its index may not change, so RunFocused is called directly
    // for the new row at that index.
    if (gtvAppEmergency->FocusedRecord() < 0)
        gtvAppEmergency->FocusRecord(0);
    else
        RunFocused(gtvAppEmergency->FocusedRecord());
}

bool TAppEmergencyHistoryForm::Read(const std::function<bool(TAppEmergencyDb &store)> &read, bool aside)
{
    // Without a data module nothing is read and the result is true, so callers go on with empty
    // lists.
    if (!DM)
        return true;
    QSqlError error;
    const TDBType type = DM->DBInfo().DBType;
    // Works on whichever connection it is handed. On failure it copies the store's LastError into
    // the caller's error, so both paths report the same way.
    const auto work = [&](QSqlDatabase db, QSqlError *e) {
        TAppEmergencyDb store(db, type);
        if (read(store))
            return true;
        *e = store.LastError();
        return false;
    };
    if (aside ? HistoryRunAside(DM->ConnectionFactory(), [&](QSqlDatabase &db, QSqlError *e) { return work(db, e); },
                                &error)
              : DM->RunRead(work, &error))
        return true;
    // An outage found by a worker is the data module's too: its status and
    // reconnection follow.
    if (aside && IsConnectionLost(error, true))
        DM->WorkerFoundConnectionLost(error);
    // Every failed read shows its message here, so callers only need to check the result.
    ShowDbError(error);
    return false;
}

void TAppEmergencyHistoryForm::RunFocused(int rec)
{
    TGridModel *m = gtvAppEmergency->GridModel();
    // Out-of-range rows are ignored, such as the -1 a cleared grid can report.
    if (rec < 0 || rec >= m->RecordCount())
        return;
    RunScript(H::DestinationScript(m->Value(rec, QStringLiteral("POSITION")).toString()));
    const QString id = m->Value(rec, QStringLiteral("SERVICE_ID")).toString();
    ReadRoutes(id);
    LoadEvents(id);
}

void TAppEmergencyHistoryForm::ReadRoutes(const QString &serviceId)
{
    // A run's routes may hold tens of thousands of points each: they are read and
    // made into the page's form once per run, on a thread with its own connection.
    // The route of another run does not stay drawn meanwhile.
    const int generation = ++FRouteGeneration;
    FRoutes.reset();
    if (!FShownRoute.isEmpty())
        ClearRoute(H::ClearRouteScript());
    // Without a data module FRoutes stays null, so nothing is drawn and the loading panel is never
    // shown.
    if (!DM)
        return;
    if (Page())
        Page()->SetIsLoading(true);
    actSearchUpdate();
    const TDBConnectionFactory factory = DM->ConnectionFactory();
    const TDBType type = DM->DBInfo().DBType;
    // The result is posted to the application object, not to the form. The QPointer drops the
    // result if the form has been destroyed by then.
    QPointer<TAppEmergencyHistoryForm> self = this;
    StartWorkerThread(QStringLiteral("AppEmergencyRoutes"), [factory, type, serviceId, self, generation] {
        auto routes = std::make_shared<H::TRunRoutes>();
        {
            TThreadConnection con(factory, QStringLiteral("TAppEmergencyHistory"));
            // The fallback text makes sure RoutesRead sees a non-empty Error even when the
            // connection gives no message.
            if (!con.isOpen())
                routes->Error = con.error().isEmpty() ? QStringLiteral("database connection") : con.error();
            else
                H::ReadRunRoutes(con.db(), type, serviceId, routes.get());
        }
        QMetaObject::invokeMethod(qApp, [self, generation, routes] {
            if (self)
                self->RoutesRead(generation, routes);
        }, Qt::QueuedConnection);
    });
}

void TAppEmergencyHistoryForm::RoutesRead(int generation, const std::shared_ptr<const H::TRunRoutes> &routes)
{
    // A dropped result leaves the loading panel on; the newer read turns it off when it arrives.
    if (generation != FRouteGeneration)
        return; // another run was chosen meanwhile; its own read follows
    if (Page())
        Page()->SetIsLoading(false);
    actSearchUpdate();
    if (!routes->Error.isEmpty()) {
        ShowDbError(routes->Error);
        return;
    }
    FRoutes = routes;
    // The run's newest route, then the one that stood at the focused event.
    ShowRouteAt(QString());
    const int ev = gtvAppEmergencyLog->FocusedRecord();
    TGridModel *e = gtvAppEmergencyLog->GridModel();
    if (ev >= 0 && ev < e->RecordCount())
        ShowRouteAt(e->Value(ev, QStringLiteral("CREATE_DATE")).toString());
}

void TAppEmergencyHistoryForm::LoadEvents(const QString &serviceId)
{
    TGridModel *e = gtvAppEmergencyLog->GridModel();
    e->Clear();
    QList<TAppEvent> events;
    // The result is ignored: after a failure, which Read has already reported, the events list is
    // empty and the grid stays cleared.
    Read([&](TAppEmergencyDb &store) { return store.LoadEvents(serviceId, QString(), events); });
    int n = 0;
    for (const TAppEvent &ev : events)
        e->AddLoaded({++n, ev.CreateText, H::EventDescription(ev.LcNo, ev.Speed, ev.Description),
                      H::PositionText(ev.Lat, ev.Lng)});
    gtvAppEmergencyLog->resizeRowsToContents();
    ShowCounts();
    // With no events, no event is focused, and the newest route drawn by RoutesRead stays.
    if (n == 0)
        return;
    if (gtvAppEmergencyLog->FocusedRecord() < 0)
        gtvAppEmergencyLog->FocusRecord(0);
    else
        EventFocused(gtvAppEmergencyLog->FocusedRecord());
}

void TAppEmergencyHistoryForm::EventFocused(int rec)
{
    TGridModel *m = gtvAppEmergency->GridModel();
    TGridModel *e = gtvAppEmergencyLog->GridModel();
    const int run = gtvAppEmergency->FocusedRecord();
    // Vehicles are placed only while a run is focused and the runs grid still has rows.
    if (rec < 0 || rec >= e->RecordCount() || run < 0 || m->RecordCount() == 0)
        return;
    RunScript(H::VehicleScript(e->Value(rec, QStringLiteral("Position")).toString(),
                               e->Value(rec, QStringLiteral("Description")).toString()));
    // While the routes are still being read, FRoutes is null and nothing is drawn. RoutesRead then
    // draws this event's route.
    ShowRouteAt(e->Value(rec, QStringLiteral("CREATE_DATE")).toString());
}

void TAppEmergencyHistoryForm::ShowRouteAt(const QString &eventTime)
{
    if (!FRoutes)
        return; // drawn when the run's routes have been read
    // A negative index means no route applies at that time. The points are then empty and the
    // drawn route is cleared.
    const int at = H::RouteAt(FRoutes->Times, eventTime);
    const QString points = at >= 0 ? FRoutes->Points[at] : QString();
    // Logged when a route exists at that index but its stored points could not be used.
    if (at >= 0 && points.isEmpty()) {
        const int run = gtvAppEmergency->FocusedRecord();
        qWarning("emergency run %s: a route that is no list of [latitude, longitude] pairs is not drawn",
                 qPrintable(gtvAppEmergency->GridModel()->Value(run, QStringLiteral("SERVICE_ID")).toString()));
    }
    // Equal texts send nothing, and this includes the case where both are empty because nothing is
    // drawn.
    if (points == FShownRoute)
        return;
    if (points.isEmpty()) {
        ClearRoute(H::ClearRouteScript());
        return;
    }
    RunScript(H::RoutePointsScript(points));
    FShownRoute = points;
}

void TAppEmergencyHistoryForm::ClearRoute(const QString &script)
{
    RunScript(script);
    FShownRoute.clear();
}
