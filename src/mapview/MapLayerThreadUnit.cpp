/*
 * Holds the shared body of the layer threads. The constructor parses the box and queues
 * scriptReady to the controller, and StartReporting adds the error report. run opens the thread's
 * own connection, asks the subclass for GeoJSON, and emits both the collection and its page
 * script.
 */
#include "mapview/MapLayerThreadUnit.h"

#include "mapview/MapViewControllerUnit.h"
#include "core/services/Quorval.h"
#include "foundation/WorkerThreads.h"
#include "core/texts/KitTexts.h"

#include <QPointer>
#include <QWebEngineView>

TMapLayerThread::TMapLayerThread(const QString &AName, const QString &ALatLng, const TDBConnectionFactory &AFactory,
                                 TMapViewController *AChromium, QObject *parent)
    : QThread(parent), FName(AName), FBox(TMapBox::FromBBoxString(ALatLng)), FFactory(AFactory)
{
    setObjectName(FName);
    FSouthWestLng = FBox.SouthWestLng;
    FSouthWestLat = FBox.SouthWestLat;
    FNorthEastLng = FBox.NorthEastLng;
    FNorthEastLat = FBox.NorthEastLat;
    // The queued connection delivers the script on the controller's thread. With a null
    // controller, scriptReady stays unconnected here.
    if (AChromium)
        connect(this, &TMapLayerThread::scriptReady, AChromium, &TMapViewController::ExecuteJavaScript,
                Qt::QueuedConnection);
}

void TMapLayerThread::StartReporting(TMapViewController *AChromium)
{
    if (AChromium) {
        QWidget *owner = AChromium->MapView() ? AChromium->MapView()->window() : nullptr;
        // The window is guarded because the queued error may arrive after the window has closed.
        QPointer<QWidget> guard(owner);
        connect(this, &TMapLayerThread::queryFailed, AChromium,
                [guard](const QString &e) { ReportLayerQueryError(guard, e); }, Qt::QueuedConnection);
    }
    Start();
}

void TMapLayerThread::Start()
{
    // It goes once ended; the console waits for it as it ends.
    KeepUntilQuit(this);
    start();
}

void TMapLayerThread::run()
{
    // Starting from the empty collection means that every outcome, including a failed connection,
    // still emits a collection and a script.
    QString json = MapLayerGeoJson::EmptyCollection();
    {
        TThreadConnection con(FFactory, FName);
        QString error;
        if (!con.isOpen()) {
            error = con.error();
        } else {
            ReadGeoJson(con.db(), &json, &error);
        }
        if (!error.isEmpty()) {
            // Any partial result is discarded on error. queryFailed fires only when the connection
            // had opened, so connection failures stay silent here.
            json = MapLayerGeoJson::EmptyCollection();
            if (con.isOpen())
                emit queryFailed(error); // a lost connection is not shown (worker error filter)
        }
    }
    emit geoJsonReady(json);
    emit scriptReady(LayerScript(json));
}

void ReportLayerQueryError(QWidget *owner, const QString &error)
{
    // In an outage the data module's one box and its status say it: a layer is
    // read again with the map's next move.
    if (DM && (DM->ConnectionLost() || DM->NoServer()))
        return;
    const QString title = DM ? DM->G_APP_TITLE : QString();
    const QString text = DM ? KIT_T(T_QueryFailMsg) : QStringLiteral("Query failed.");
    const QString caption = DM ? KIT_T(T_QueryFailCaption) : QString();
    ShowMsgDlg(owner, title, text, caption, error, mkError);
}
