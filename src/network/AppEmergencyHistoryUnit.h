#pragma once
// TAppEmergencyHistoryForm: the finished emergency runs of a period, the events
// of the chosen run and, on the small map page, the run's destination, its route
// as it stood (the newest, or the one stored before the chosen event) and the
// vehicle at the chosen event. Reads the database only.
#include <functional>

#include "core/AppEmergencyDb.h"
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
    // Runs `read` on the data module's connection (opened again, and the read run once
    // more, when the server had dropped it); a read that still fails shows the
    // database's message and gives false.
    bool Read(const std::function<bool(TAppEmergencyDb &store)> &read);
    void RunFocused(int rec);
    void EventFocused(int rec);
    void LoadEvents(const QString &serviceId);
    void LoadRoute(const QString &serviceId, const QString &atCreateText);
    void ClearRoute(const QString &script);
    // The route text the page draws (empty: none). An event whose route is the one
    // drawn only moves the vehicle; a route of many thousand points is not sent again.
    QString FShownRoute;
};
