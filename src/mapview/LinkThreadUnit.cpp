/*
 * Fills in the two steps the base layer thread leaves open. One reads the links of the box as
 * GeoJSON through the thread's connection, following the geometry setting. The other turns that
 * GeoJSON into the page script.
 */
#include "mapview/LinkThreadUnit.h"

TLinkThread::TLinkThread(const QString &ALatLng, const TDBConnectionFactory &AFactory, bool AGeometryFunc,
                         TMapViewController *AChromium, QObject *parent)
    : TMapLayerThread(QStringLiteral("TLinkThread"), ALatLng, AFactory, AChromium, parent),
      FGeometryFunc(AGeometryFunc)
{
}

TLinkThread *TLinkThread::Create(const QString &ALatLng, const TDBConnectionFactory &AFactory,
                                 TMapViewController *AChromium)
{
    // With no DM the geometry setting is false. Reporting to the map view starts before the thread
    // is handed back to the caller.
    auto *t = new TLinkThread(ALatLng, AFactory, DM ? DM->G_GEOMETRY_FUNC : false, AChromium);
    t->StartReporting(AChromium);
    return t;
}

bool TLinkThread::ReadGeoJson(const QSqlDatabase &db, QString *json, QString *error) const
{
    return MapLayerGeoJson::LinkGeoJson(db, FFactory.DBType(), FGeometryFunc, FBox, json, error);
}

QString TLinkThread::LayerScript(const QString &geoJson) const
{
    return MapLayerGeoJson::LinkLayerScript(geoJson);
}
