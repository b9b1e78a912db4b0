#include "network/AppEmergencyLocationUnit.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QTimer>

#include "core/AppEmergencyDb.h"
#include "core/GridView.h"
#include "core/KitTexts.h"
#include "core/Quorval.h"
#include "core/WaitCursor.h"
#include "core/siLang.h"
#include "core/untDM.h"
#include "foundation/QuorvalBase.h"
#include "mapview/MapBridgeUnit.h"

namespace L = AppEmergencyLocation;

namespace {
TGridColumns DeviceColumns()
{
    return {
        TGridColumn(QStringLiteral("DEVICE_NAME")).Key(QStringLiteral("gtvAppEmergencyDEVICE_NAME.Caption")).W(160)
            .RO().Left(),
        TGridColumn(QStringLiteral("IMEI_NO")).Key(QStringLiteral("gtvAppEmergencyIMEI_NO.Caption")).W(140).RO(),
        TGridColumn(QStringLiteral("Lat")).Hidden().RO(),
        TGridColumn(QStringLiteral("Lng")).Hidden().RO(),
    };
}
TGridColumns PositionColumns()
{
    return {
        TGridColumn(QStringLiteral("RowNo")).Key(QStringLiteral("gtvAppEmergencyLogRowNo.Caption")).W(50).RO(),
        TGridColumn(QStringLiteral("CREATE_DATE")).Key(QStringLiteral("gtvAppEmergencyLogCREATE_DATE.Caption")).W(140)
            .RO(),
        TGridColumn(QStringLiteral("Lat")).Key(QStringLiteral("gtvAppEmergencyLogLat.Caption")).W(120).RO(),
        TGridColumn(QStringLiteral("Lng")).Key(QStringLiteral("gtvAppEmergencyLogLng.Caption")).W(120).RO(),
    };
}
} // namespace

TAppEmergencyLocationForm::TAppEmergencyLocationForm(QWidget *owner)
    : TEmergencyMapForm(owner, DM ? DM->G_LOCATION_URL : QString(), QStringLiteral("TAppEmergencyLocationForm"),
                        DeviceColumns(), PositionColumns(), 100)
{
    setObjectName(QStringLiteral("AppEmergencyLocationForm"));
    // This map always opens on its own centre, whatever the configured map position.
    SetCentre(QStringLiteral("37.5673627275502"), QStringLiteral("126.860374741337"), QStringLiteral("9"));
    connect(gtvAppEmergency, &TGridView::FocusedRecordChanged, this, [this](int rec) {
        TGridModel *m = gtvAppEmergency->GridModel();
        if (rec >= 0 && rec < m->RecordCount())
            LoadPositions(m->Value(rec, QStringLiteral("IMEI_NO")).toString());
    });
    connect(gtvAppEmergency, &TGridView::RecordDoubleClicked, this, [this](int rec) {
        TGridModel *m = gtvAppEmergency->GridModel();
        RunScript(L::PanScript(m->Value(rec, QStringLiteral("Lat")).toString(),
                               m->Value(rec, QStringLiteral("Lng")).toString()));
    });
    connect(gtvAppEmergencyLog, &TGridView::RecordDoubleClicked, this, [this](int rec) {
        TGridModel *m = gtvAppEmergencyLog->GridModel();
        RunScript(L::BounceScript(m->Value(rec, QStringLiteral("Lat")).toString(),
                                  m->Value(rec, QStringLiteral("Lng")).toString()));
    });
}

void TAppEmergencyLocationForm::actSearchExecute()
{
    if (!SearchAllowed())
        return;
    RunScript(QStringLiteral(" imeiList.length = 0; "));
    FLocations.Clear();
    gtvAppEmergency->GridModel()->Clear();
    gtvAppEmergencyLog->GridModel()->Clear();
    TWaitCursor wait;
    const QString name = edtSearchValue->text().trimmed();
    QSqlQuery q = DM ? DM->NewQuery() : QSqlQuery();
    q.prepare(L::SearchSql(DM ? DM->DBInfo().DBType : dtMariaDB, !name.isEmpty()));
    if (!name.isEmpty())
        q.bindValue(QStringLiteral(":DEVICE_NAME"), QLatin1Char('%') + name + QLatin1Char('%'));
    q.bindValue(QStringLiteral(":YYMMDD1"), TAppEmergencyDb::PeriodText(PeriodFrom(), false));
    q.bindValue(QStringLiteral(":YYMMDD2"), TAppEmergencyDb::PeriodText(PeriodTo(), true));
    QStringList log;
    if (DM && DM->QueryOpen(q, this)) {
        do {
            FLocations.AddBatch(q.value(0).toString(), q.value(1).toString(), q.value(3).toString(), &log);
        } while (q.next());
    }
    FLocations.DropEmpty(&log);
    for (const QString &line : log)
        qWarning("device locations: %s", qPrintable(line));
    if (FLocations.Keys().isEmpty()) {
        RunScript(L::RemovePlaybackScript());
        spStatus->setText(KIT_T(T_SearchNoResultMsg));
        return;
    }
    if (Page())
        Page()->SetIsLoading(true);
    RunScript(L::PlaybackScript(FLocations));
    TGridModel *m = gtvAppEmergency->GridModel();
    for (const QString &imei : FLocations.Keys()) {
        const TDeviceLocation *d = FLocations.Value(imei);
        QString lat, lng;
        L::SplitLatLng(d->GetLatLngByIndex(0), &lat, &lng);
        m->AddLoaded({d->DeviceName(), imei, lat, lng});
    }
    ShowCounts();
    if (gtvAppEmergency->FocusedRecord() < 0)
        gtvAppEmergency->FocusRecord(0);
    else
        LoadPositions(m->Value(gtvAppEmergency->FocusedRecord(), QStringLiteral("IMEI_NO")).toString());
    actSearchUpdate();
}

void TAppEmergencyLocationForm::LoadPositions(const QString &imei)
{
    if (gtvAppEmergency->GridModel()->RecordCount() == 0)
        return;
    TGridModel *p = gtvAppEmergencyLog->GridModel();
    p->Clear();
    if (const TDeviceLocation *d = FLocations.Value(imei)) {
        for (int i = 0; i < d->Count(); ++i) {
            QString lat, lng;
            L::SplitLatLng(d->GetLatLngByIndex(i), &lat, &lng);
            p->AddLoaded({i + 1, L::LocalTimeText(d->GetTimeByIndex(i)), lat, lng});
        }
    }
    ShowCounts();
}
