#pragma once
// TAppEmergencyHistoryForm: the finished emergency runs of a period, the events
// of the chosen run and, on the small map page, the run's destination, its route
// as it stood (the newest, or the one stored before the chosen event) and the
// vehicle at the chosen event. Reads the database only.
#include <functional>
#include <memory>

#include "core/db/AppEmergencyDb.h"
#include "network/AppEmergencyHistory.h"
#include "network/EmergencyMapWindow.h"

class TAppEmergencyHistoryForm : public TEmergencyMapForm
{
    Q_OBJECT
public:
    explicit TAppEmergencyHistoryForm(QWidget *owner = nullptr);

public slots:
    void actSearchExecute() override;

protected:
    QStringList LayerScripts() override;

private:
    // Runs `read` on the data module's connection, or with `aside` on a worker's while
    // the window keeps painting (the runs of a long period); the connection is opened
    // again, and the read run once more, when the server had dropped it. A read that
    // still fails shows the database's message and gives false. A run's events are
    // read on the window's connection, so that its routes, read aside, arrive after
    // them.
    bool Read(const std::function<bool(TAppEmergencyDb &store)> &read, bool aside = false);
    void RunFocused(int rec);
    void EventFocused(int rec);
    void LoadEvents(const QString &serviceId);
    // Reads the run's routes on a thread of its own; the page's loading panel shows
    // meanwhile. Then the newest route is drawn, and the focused event's.
    void ReadRoutes(const QString &serviceId);
    void RoutesRead(int generation, const std::shared_ptr<const AppEmergencyHistory::TRunRoutes> &routes);
    // Draws the route as it stood at an event (its time text; empty: the newest) when
    // it is not the one drawn.
    void ShowRouteAt(const QString &eventTime);
    void ClearRoute(const QString &script);
    // The routes of the focused run, once read (null meanwhile); a read whose run is no
    // longer the focused one is dropped by its generation.
    std::shared_ptr<const AppEmergencyHistory::TRunRoutes> FRoutes;
    int FRouteGeneration = 0;
    // The route the page draws, as RoutePoints gave it (empty: none). An event whose
    // route is the one drawn only moves the vehicle; a route of many thousand points
    // is not sent again.
    QString FShownRoute;
};
