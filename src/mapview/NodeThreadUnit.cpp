/*
 * Supplies the node layer's two steps to the shared map layer thread: reading the box's nodes as
 * GeoJSON through the given connection, and wrapping that GeoJSON in the page script.
 */
#include "mapview/NodeThreadUnit.h"

TNodeThread::TNodeThread(const QString &ALatLng, const TDBConnectionFactory &AFactory,
                         TMapViewController *AChromium, QObject *parent)
    : TMapLayerThread(QStringLiteral("TNodeThread"), ALatLng, AFactory, AChromium, parent)
{
}

TNodeThread *TNodeThread::Create(const QString &ALatLng, const TDBConnectionFactory &AFactory,
                                 TMapViewController *AChromium)
{
    // No parent is given, so nothing else owns the thread.
    auto *t = new TNodeThread(ALatLng, AFactory, AChromium);
    // Reports to the same controller that receives the script.
    t->StartReporting(AChromium);
    return t;
}

bool TNodeThread::ReadGeoJson(const QSqlDatabase &db, QString *json, QString *error) const
{
    return MapLayerGeoJson::NodeGeoJson(db, FBox, json, error);
}

QString TNodeThread::LayerScript(const QString &geoJson) const
{
    return MapLayerGeoJson::NodeLayerScript(geoJson);
}
