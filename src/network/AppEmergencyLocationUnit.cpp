#include "network/AppEmergencyLocationUnit.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QSplitter>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QThreadPool>
#include <QTimer>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "foundation/WorkerThreads.h"
#include "core/db/AppEmergencyDb.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/progress/WaitCursor.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"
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
    if (!SearchAllowed() || FSearching)
        return;
    RunScript(QStringLiteral(" imeiList.length = 0; "));
    TGridModel *devices = gtvAppEmergency->GridModel();
    const int focused = gtvAppEmergency->FocusedRecord();
    FBefore = {FLocations,
               focused >= 0 && focused < devices->RecordCount()
                   ? devices->Value(focused, QStringLiteral("IMEI_NO")).toString()
                   : QString(),
               spStatus->text()};
    FLocations = std::make_shared<TDeviceLocations>();
    gtvAppEmergency->GridModel()->Clear();
    gtvAppEmergencyLog->GridModel()->Clear();
    // A day of a hundred devices is 144,000 batches: they are read, merged and made
    // into the playback script on a thread of their own with its own connection;
    // the window stays live and only takes the result over. The page's loading
    // panel shows meanwhile, and the search stays disabled until the page has drawn.
    if (Page())
        Page()->SetIsLoading(true);
    FSearching = true;
    actSearchUpdate();
    const TDBConnectionFactory factory = DM ? DM->ConnectionFactory() : TDBConnectionFactory();
    const TDBType type = DM ? DM->DBInfo().DBType : dtMariaDB;
    const QString name = edtSearchValue->text().trimmed();
    const QString from = TAppEmergencyDb::PeriodText(PeriodFrom(), false);
    const QString to = TAppEmergencyDb::PeriodText(PeriodTo(), true);
    QPointer<TAppEmergencyLocationForm> self = this;
    StartWorkerThread(QStringLiteral("AppEmergencySearch"), [factory, type, name, from, to, self] {
        auto result = std::make_shared<L::TPlaybackSearch>();
        {
            TThreadConnection con(factory, QStringLiteral("TAppEmergencyLocation"));
            if (!con.isOpen())
                result->Error = con.error().isEmpty() ? QStringLiteral("database connection") : con.error();
            else
                L::RunPlaybackSearch(con.db(), type, name, from, to, result.get());
        }
        QMetaObject::invokeMethod(qApp, [self, result] {
            if (self)
                self->SearchDone(*result);
        }, Qt::QueuedConnection);
    });
}

void TAppEmergencyLocationForm::SearchDone(AppEmergencyLocation::TPlaybackSearch &result)
{
    FSearching = false;
    for (const QString &line : result.Log)
        qWarning("device locations: %s", qPrintable(line));
    if (!result.Error.isEmpty()) {
        // A failed search is the database's message, never "no result": the devices,
        // their positions, the status pane and the page's playback of the search
        // before stay.
        if (Page())
            Page()->SetIsLoading(false);
        FLocations = FBefore.Locations ? FBefore.Locations : std::make_shared<TDeviceLocations>();
        ShowDevices(FBefore.Imei);
        spStatus->setText(FBefore.Status);
        actSearchUpdate();
        ShowDbError(result.Error);
        return;
    }
    FLocations = result.Locations;
    if (FLocations->Keys().isEmpty()) {
        if (Page())
            Page()->SetIsLoading(false);
        RunScript(L::RemovePlaybackScript());
        spStatus->setText(KIT_T(T_SearchNoResultMsg));
        actSearchUpdate();
        return;
    }
    // A day of a hundred devices is a script of some 19 million characters: handed to
    // the page whole it would hold this thread for a quarter of a second. The page
    // takes it one device at a time, the first one now, each next one on a later turn
    // of the event loop; the search stays closed until setPlayback has been sent.
    FSearching = true;
    HandOver(std::make_shared<QStringList>(std::move(result.Scripts)), 0);
    ShowDevices(QString());
    actSearchUpdate();
}

void TAppEmergencyLocationForm::ShowDevices(const QString &imei)
{
    TGridModel *m = gtvAppEmergency->GridModel();
    m->Clear();
    gtvAppEmergencyLog->GridModel()->Clear();
    int focus = 0;
    for (const QString &key : FLocations->Keys()) {
        const TDeviceLocation *d = FLocations->Value(key);
        QString lat, lng;
        L::SplitLatLng(d->GetLatLngByIndex(0), &lat, &lng);
        if (key == imei)
            focus = m->RecordCount();
        m->AddLoaded({d->DeviceName(), key, lat, lng});
    }
    ShowCounts();
    if (m->RecordCount() == 0)
        return;
    if (gtvAppEmergency->FocusedRecord() < 0 || gtvAppEmergency->FocusedRecord() != focus)
        gtvAppEmergency->FocusRecord(focus);
    else
        LoadPositions(m->Value(focus, QStringLiteral("IMEI_NO")).toString());
}

void TAppEmergencyLocationForm::HandOver(const std::shared_ptr<QStringList> &parts, int next)
{
    if (next >= parts->size()) {
        FSearching = false;
        actSearchUpdate();
#if defined(__GLIBC__)
        // The search's rows, batches and scripts (several times the tracks kept) are
        // free now, but the allocator keeps freed heap pages: give them back to the
        // system, off this thread, so a day's search does not leave the console
        // holding a hundred megabytes it no longer uses.
        QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
        return;
    }
    RunScript((*parts)[next]);
    (*parts)[next] = QString();
    QTimer::singleShot(0, this, [this, parts, next] { HandOver(parts, next + 1); });
}

void TAppEmergencyLocationForm::LoadPositions(const QString &imei)
{
    if (gtvAppEmergency->GridModel()->RecordCount() == 0)
        return;
    TGridModel *p = gtvAppEmergencyLog->GridModel();
    p->Clear();
    if (const TDeviceLocation *d = FLocations->Value(imei)) {
        for (int i = 0; i < d->Count(); ++i) {
            QString lat, lng;
            L::SplitLatLng(d->GetLatLngByIndex(i), &lat, &lng);
            p->AddLoaded({i + 1, L::LocalTimeText(d->GetTimeByIndex(i)), lat, lng});
        }
    }
    ShowCounts();
}
