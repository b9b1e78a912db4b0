#include "network/AppEmergencyHistoryUnit.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <QLabel>
#include <QLineEdit>

#include "core/AppEmergencyDb.h"
#include "core/GridView.h"
#include "core/KitTexts.h"
#include "core/WaitCursor.h"
#include "core/untDM.h"
#include "network/AppEmergencyHistory.h"

namespace H = AppEmergencyHistory;

TAppEmergencyHistoryForm::TAppEmergencyHistoryForm(QWidget *owner)
    : TEmergencyMapForm(owner, DM ? DM->G_MIN_URL : QString(), QStringLiteral("TAppEmergencyHistoryForm"),
                        H::RunColumns(), H::EventColumns(), 50)
{
    setObjectName(QStringLiteral("AppEmergencyHistoryForm"));
    gtvAppEmergencyLog->setWordWrap(true);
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
    ClearRoute(H::SearchResetScript());
    TWaitCursor wait;
    QList<TAppService> runs;
    // A failed search is the database's message: the runs shown stay.
    if (!Read([&](TAppEmergencyDb &store) {
            return store.LoadHistory(PeriodFrom(), PeriodTo(), edtSearchValue->text(), runs);
        }))
        return;
    TGridModel *m = gtvAppEmergency->GridModel();
    gtvAppEmergencyLog->GridModel()->Clear();
    m->Clear();
    if (runs.isEmpty()) {
        spStatus->setText(KIT_T(T_SearchNoResultMsg));
        return;
    }
    for (const TAppService &r : runs)
        m->AddLoaded({r.ServiceId, r.ServiceName, r.CreateDate, H::PositionText(r.Lat, r.Lng)});
    ShowCounts();
    if (gtvAppEmergency->FocusedRecord() < 0)
        gtvAppEmergency->FocusRecord(0);
    else
        RunFocused(gtvAppEmergency->FocusedRecord());
}

bool TAppEmergencyHistoryForm::Read(const std::function<bool(TAppEmergencyDb &store)> &read)
{
    if (!DM)
        return true;
    QSqlError error;
    if (DM->RunRead(
            [&](QSqlDatabase db, QSqlError *e) {
                TAppEmergencyDb store(db, DM->DBInfo().DBType);
                if (read(store))
                    return true;
                *e = store.LastError();
                return false;
            },
            &error))
        return true;
    ShowDbError(error);
    return false;
}

void TAppEmergencyHistoryForm::RunFocused(int rec)
{
    TGridModel *m = gtvAppEmergency->GridModel();
    if (rec < 0 || rec >= m->RecordCount())
        return;
    RunScript(H::DestinationScript(m->Value(rec, QStringLiteral("POSITION")).toString()));
    const QString id = m->Value(rec, QStringLiteral("SERVICE_ID")).toString();
    LoadRoute(id, QString());
    LoadEvents(id);
}

void TAppEmergencyHistoryForm::LoadEvents(const QString &serviceId)
{
    TGridModel *e = gtvAppEmergencyLog->GridModel();
    e->Clear();
    QList<TAppEvent> events;
    Read([&](TAppEmergencyDb &store) { return store.LoadEvents(serviceId, QString(), events); });
    int n = 0;
    for (const TAppEvent &ev : events)
        e->AddLoaded({++n, ev.CreateText, H::EventDescription(ev.LcNo, ev.Speed, ev.Description),
                      H::PositionText(ev.Lat, ev.Lng)});
    gtvAppEmergencyLog->resizeRowsToContents();
    ShowCounts();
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
    if (rec < 0 || rec >= e->RecordCount() || run < 0 || m->RecordCount() == 0)
        return;
    RunScript(H::VehicleScript(e->Value(rec, QStringLiteral("Position")).toString(),
                               e->Value(rec, QStringLiteral("Description")).toString()));
    LoadRoute(m->Value(run, QStringLiteral("SERVICE_ID")).toString(),
              e->Value(rec, QStringLiteral("CREATE_DATE")).toString());
}

void TAppEmergencyHistoryForm::LoadRoute(const QString &serviceId, const QString &atCreateText)
{
    QString route;
    bool found = false;
    Read([&](TAppEmergencyDb &store) { return store.LoadRouteAt(serviceId, atCreateText, &route, &found); });
    if (!found) {
        ClearRoute(H::ClearRouteScript());
        return;
    }
    if (route == FShownRoute)
        return;
    if (H::RoutePoints(route).isEmpty()) {
        qWarning("emergency run %s: a route that is no list of [latitude, longitude] pairs is not drawn",
                 qPrintable(serviceId));
        ClearRoute(H::ClearRouteScript());
        return;
    }
    RunScript(H::RouteScript(route));
    FShownRoute = route;
}

void TAppEmergencyHistoryForm::ClearRoute(const QString &script)
{
    RunScript(script);
    FShownRoute.clear();
}
