#pragma once
// The device location batches without their window: one device's track
// (TDeviceLocation), the devices of a search in the order they first appear
// (TDeviceLocations), the batch check, and the playback script the location page
// takes. Batches are read with the ordered JSON tree, so coordinates keep their
// digits; anything the page could not take is skipped and logged.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "foundation/TypeUnit.h"

class TDeviceLocation
{
public:
    QString DeviceName() const { return FDeviceName; }
    void SetDeviceName(const QString &name) { FDeviceName = name; }
    int Count() const { return int(FTimes.size()); }
    // Appends one position: lat, lng and its time in whole seconds since 1970 UTC.
    // Kept as numbers (a day of a hundred devices is 864,000 of them); the texts
    // below are made when they are asked for.
    void Append(double lat, double lng, qint64 seconds);
    // One position "[lng, lat]" (GeoJSON order, up to 15 significant digits) and its
    // time in whole seconds; empty outside the positions.
    QString GetLatLngByIndex(int i) const;
    // Gives back what the arrays hold beyond the positions (once all are appended).
    void Shrink();
    QString GetTimeByIndex(int i) const;
    double Lat(int i) const { return FLat[size_t(i)]; }
    double Lng(int i) const { return FLng[size_t(i)]; }
    qint64 Time(int i) const { return FTimes[size_t(i)]; }

private:
    QString FDeviceName;
    std::vector<double> FLat, FLng;
    std::vector<qint64> FTimes;
};

// The devices of one search, owned, in the order of their first batch.
class TDeviceLocations
{
public:
    void Clear();
    // Adds one batch (LOCATIONS text) of a device. A batch whose IMEI is not letters
    // and digits, or whose text is not a JSON array, is skipped; so are elements
    // without numbers "lat" and "lng" or a whole-number "dt". Reasons go to *log.
    void AddBatch(const QString &imei, const QString &deviceName, const QString &locations, QStringList *log);
    // Devices with at least one position, in first-appearance order (the others are
    // dropped by DropEmpty, with a line in *log; it also gives back the devices'
    // spare room once all batches are in).
    QStringList Keys() const;
    const TDeviceLocation *Value(const QString &imei) const;
    void DropEmpty(QStringList *log);

private:
    QStringList FKeys;
    QHash<QString, std::shared_ptr<TDeviceLocation>> FItems;
};

namespace AppEmergencyLocation {

// " SELECT L.IMEI_NO, D.DEVICE_NAME, L.CREATE_DATE, L.LOCATIONS ..." of a period
// (:YYMMDD1, :YYMMDD2), with byName also D.DEVICE_NAME LIKE :DEVICE_NAME.
QString SearchSql(TDBType type, bool byName);
// A search's devices and the playback script made from them, off the
// user-interface thread; the window only takes them over.
struct TPlaybackSearch
{
    std::shared_ptr<TDeviceLocations> Locations = std::make_shared<TDeviceLocations>();
    QStringList Scripts; // PlaybackParts of Locations; empty when no device has a position
    QStringList Log;     // batches and positions skipped, devices dropped
    QString Error;       // the database's error; empty when the search ran
};
// Runs the search on `db` (a connection of the calling thread): the batches of the
// period from..to (PeriodText), of the devices whose name contains `name` when it is
// not empty, merged per device, and their playback script. False with out->Error
// when the statement failed.
bool RunPlaybackSearch(const QSqlDatabase &db, TDBType type, const QString &name, const QString &from,
                       const QString &to, TPlaybackSearch *out);
// Removes the page's playback control.
QString RemovePlaybackScript();
// One device's track for the page, in a compact form the page turns into the
// device's feature on imeiList:
//   playbackDevice(imeiNo, "name", "times", latScale, lngScale, "coordinates")
// times: the first position's seconds since 1970 UTC, then each position's
// difference to the one before; coordinates: "lat,lng,..." per position, each as
// a whole number of 10^-scale degrees and the difference to the previous position's
// (the value the page reads is that whole number over 10^scale, which is the
// coordinate's 15-digit text read as a number). A scale of -1 means that axis is
// written as plain numbers instead (a coordinate such a whole number cannot hold).
QString DeviceScript(const QString &imei, const TDeviceLocation &device);
// The whole playback: remove the old control, the devices' tracks, setPlayback().
QString PlaybackScript(const TDeviceLocations &devices);
// The same script in the parts that are handed to the page one at a time: removing
// the old control with the first device's track, each further device's track,
// then setPlayback(). Joined they are PlaybackScript.
QStringList PlaybackParts(const TDeviceLocations &devices);
// "lat" and "lng" of a "[lng, lat]" position text.
void SplitLatLng(const QString &position, QString *lat, QString *lng);
// The local time of a text of whole seconds since 1970 UTC, "yyyy-MM-dd HH:mm:ss".
QString LocalTimeText(const QString &seconds);
// The page's script of a double click on a position: pan there and bounce the marker.
QString BounceScript(const QString &lat, const QString &lng);
QString PanScript(const QString &lat, const QString &lng);

} // namespace AppEmergencyLocation
