/*
 * Turns stored device location batches, which are JSON arrays of objects with lat, lng and dt,
 * into per-device tracks of numbers, and turns those tracks into the map page's playback script.
 * RunPlaybackSearch runs the whole path: the query rows go through AddBatch, DropEmpty then
 * removes devices with no positions, and PlaybackParts builds the script. TDeviceLocations keeps
 * an ordered key list and a hash by IMEI, and every add or remove changes both. Each coordinate
 * axis is scaled to whole numbers where exactness within 2^52 allows, and each track is written as
 * differences between consecutive positions to keep the script short.
 */
#include "network/AppEmergencyLocation.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <charconv>
#include <vector>

#include "foundation/JsEscape.h"
#include "core/db/AppEmergencyDb.h"
#include "network/NetJson.h"

namespace {
// A coordinate with up to 15 significant digits, as "%.15g" writes it ("127", "37.5").
void AppendCoordinate(QString &out, double v)
{
    char buf[32];
    // The result is in general format with 15 significant digits. The 32-byte buffer holds the
    // sign, the digits, the point and any exponent.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out += QLatin1StringView(buf, r.ptr - buf);
}
void AppendWhole(QString &out, qint64 v)
{
    // 24 bytes hold any qint64, which needs at most 20 characters including the sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out += QLatin1StringView(buf, r.ptr - buf);
}
void AppendPosition(QString &out, double lat, double lng)
{
    // The order is longitude first, then latitude.
    out += QLatin1Char('[');
    AppendCoordinate(out, lng);
    out += QLatin1String(", ");
    AppendCoordinate(out, lat);
    out += QLatin1Char(']');
}
} // namespace

void TDeviceLocation::Append(double lat, double lng, qint64 seconds)
{
    FLat.push_back(lat);
    FLng.push_back(lng);
    FTimes.push_back(seconds);
}

QString TDeviceLocation::GetLatLngByIndex(int i) const
{
    QString s;
    if (i >= 0 && i < Count())
        AppendPosition(s, FLat[size_t(i)], FLng[size_t(i)]);
    return s;
}

QString TDeviceLocation::GetTimeByIndex(int i) const
{
    QString s;
    if (i >= 0 && i < Count())
        AppendWhole(s, FTimes[size_t(i)]);
    return s;
}

void TDeviceLocations::Clear()
{
    FKeys.clear();
    FItems.clear();
}

namespace {
bool LettersAndDigits(const QString &s)
{
    // Compiled once. Because of the "+", an empty text fails.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]+$"));
    return re.match(s).hasMatch();
}
bool Digits(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re.match(s).hasMatch();
}
bool WholeNumber(const QByteArray &s)
{
    // Accepts an optional leading '-' followed by at least one digit. "", "-", "1.0" and "1e3" all
    // give false.
    int i = s.startsWith('-') ? 1 : 0;
    if (i >= s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s.at(i) < '0' || s.at(i) > '9')
            return false;
    return true;
}
} // namespace

void TDeviceLocations::AddBatch(const QString &imei, const QString &deviceName, const QString &locations,
                                QStringList *log)
{
    auto note = [log, &imei](const QString &why) {
        if (log)
            *log << QStringLiteral("device %1: %2").arg(imei, why);
    };
    // A bad IMEI or a bad JSON text returns before a device entry is made. A valid array with no
    // usable elements still makes one, which DropEmpty removes later.
    if (!LettersAndDigits(imei)) {
        note(QStringLiteral("an IMEI that is not letters and digits; batch skipped"));
        return;
    }
    TNetJson root;
    QString error;
    if (!TNetJson::Parse(locations.toUtf8(), &root, &error) || !root.IsArray()) {
        note(QStringLiteral("a batch that is not a JSON array; skipped"));
        return;
    }
    // operator[] inserts a null pointer for a new IMEI. Only the first batch's device name is
    // kept; later batches' names are ignored.
    std::shared_ptr<TDeviceLocation> &d = FItems[imei];
    if (!d) {
        d = std::make_shared<TDeviceLocation>();
        d->SetDeviceName(deviceName);
        FKeys << imei;
    }
    int skipped = 0;
    for (const TNetJson &e : root.Items()) {
        const TNetJson *lat = e.IsObject() ? e.Member("lat") : nullptr;
        const TNetJson *lng = e.IsObject() ? e.Member("lng") : nullptr;
        const TNetJson *dt = e.IsObject() ? e.Member("dt") : nullptr;
        // dt must be a JSON number whose raw text is a whole number, so 1.5 and 1e9 are both
        // skipped.
        if (!lat || !lng || !dt || !lat->IsNumber() || !lng->IsNumber() || !dt->IsNumber()
            || !WholeNumber(dt->RawText())) {
            ++skipped;
            continue;
        }
        bool okLat = false, okLng = false, okDt = false;
        // Parsing the raw text keeps every written digit. Values that cannot be read or are not
        // finite, such as 1e400, are rejected below, as is a dt beyond the qint64 range.
        const double la = lat->RawText().toDouble(&okLat), ln = lng->RawText().toDouble(&okLng);
        const qint64 seconds = dt->RawText().toLongLong(&okDt);
        if (!okLat || !okLng || !okDt || !qIsFinite(la) || !qIsFinite(ln)) {
            ++skipped;
            continue;
        }
        d->Append(la, ln, seconds);
    }
    // One summary line per batch, not one per skipped element.
    if (skipped)
        note(QStringLiteral("%1 position(s) without numbers lat, lng or a whole-number dt skipped").arg(skipped));
}

void TDeviceLocation::Shrink()
{
    FLat.shrink_to_fit();
    FLng.shrink_to_fit();
    FTimes.shrink_to_fit();
}

void TDeviceLocations::DropEmpty(QStringList *log)
{
    // Walking backwards means removeAt does not shift the indices still to be visited.
    for (int i = FKeys.size() - 1; i >= 0; --i) {
        TDeviceLocation &d = *FItems.value(FKeys.at(i));
        d.Shrink();
        if (d.Count() == 0) {
            if (log)
                *log << QStringLiteral("device %1: no position in the period; not listed").arg(FKeys.at(i));
            FItems.remove(FKeys.at(i));
            FKeys.removeAt(i);
        }
    }
}

QStringList TDeviceLocations::Keys() const
{
    return FKeys;
}

const TDeviceLocation *TDeviceLocations::Value(const QString &imei) const
{
    // An unknown IMEI gives a null pointer.
    return FItems.value(imei).get();
}

namespace AppEmergencyLocation {

QString SearchSql(TDBType type, bool byName)
{
    QString sql = QStringLiteral(" SELECT L.IMEI_NO, D.DEVICE_NAME, L.CREATE_DATE, L.LOCATIONS FROM SCS_L_APP_LOCATION L "
                                 "INNER JOIN SCS_M_APP_DEVICE D ON D.IMEI_NO = L.IMEI_NO ");
    sql += byName ? QStringLiteral(" WHERE D.DEVICE_NAME LIKE :DEVICE_NAME AND ") : QStringLiteral(" WHERE ");
    sql += QStringLiteral(" L.CREATE_DATE BETWEEN ") + TAppEmergencyDb::PeriodBoundsSql(type);
    // Rows come in CREATE_DATE order, so each device's positions are appended in batch time order.
    return sql + QStringLiteral(" ORDER BY L.CREATE_DATE ");
}

bool RunPlaybackSearch(const QSqlDatabase &db, TDBType type, const QString &name, const QString &from,
                       const QString &to, TPlaybackSearch *out)
{
    QSqlQuery q(db);
    // Forward-only, because a period can return a very large number of rows.
    q.setForwardOnly(true);
    if (!q.prepare(SearchSql(type, !name.isEmpty()))) {
        out->Error = q.lastError().text();
        return false;
    }
    if (!name.isEmpty())
        q.bindValue(QStringLiteral(":DEVICE_NAME"), QLatin1Char('%') + name + QLatin1Char('%'));
    q.bindValue(QStringLiteral(":YYMMDD1"), from);
    q.bindValue(QStringLiteral(":YYMMDD2"), to);
    if (!q.exec()) {
        out->Error = q.lastError().text();
        return false;
    }
    while (q.next())
        out->Locations->AddBatch(q.value(0).toString(), q.value(1).toString(), q.value(3).toString(), &out->Log);
    out->Locations->DropEmpty(&out->Log);
    if (!out->Locations->Keys().isEmpty())
        out->Scripts = PlaybackParts(*out->Locations);
    return true;
}

QString RemovePlaybackScript()
{
    return QStringLiteral(" if (playbackControl) { map.removeControl(playbackControl); playbackControl = null; } ");
}

namespace {
// The page sums the differences in doubles: values within 2^52 keep every
// difference, and every sum, within the 2^53 a double holds exactly.
constexpr qint64 kExact = qint64(1) << 52;

// A coordinate's 15-digit text as digits and the count of them after the point
// ("37.5" is 375 and 1); false for a text in exponent form.
bool Decimal(double v, qint64 *digits, int *fraction)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    qint64 n = 0;
    int frac = -1;
    bool negative = false;
    for (const char *c = buf; c < r.ptr; ++c) {
        if (*c == '-')
            negative = true;
        else if (*c == '.')
            frac = 0;
        else if (*c >= '0' && *c <= '9') {
            // For example, "37.5" gives n=375 and frac=1, "-0.05" gives -5 and 2, "127" gives 127
            // and 0, and "1e+20" stops at 'e' and gives false.
            n = n * 10 + (*c - '0'); // at most 15 significant digits and leading zeros
            if (frac >= 0)
                ++frac;
        } else
            return false;
    }
    *digits = negative ? -n : n;
    *fraction = frac < 0 ? 0 : frac;
    return true;
}

// The scale of one axis of a track: the most digits after the point any of its
// coordinates has, or -1 when a coordinate cannot be held as a whole number of
// 10^-scale degrees within the page's exact range. *scaled gets those whole numbers.
int AxisScale(const TDeviceLocation &d, double (TDeviceLocation::*axis)(int) const, std::vector<qint64> *scaled)
{
    // The first pass finds each coordinate's digits and the largest fraction count. The second
    // pass scales every value to that count: 37.5 and 37.25 give scale 2, then 3750 and 3725. An
    // empty track gives scale 0.
    const int n = d.Count();
    std::vector<int> fractions(static_cast<size_t>(n));
    scaled->resize(size_t(n));
    int scale = 0;
    for (int i = 0; i < n; ++i) {
        if (!Decimal((d.*axis)(i), &(*scaled)[size_t(i)], &fractions[size_t(i)]))
            return -1;
        scale = std::max(scale, fractions[size_t(i)]);
    }
    // Beyond 17 fraction digits, the 15 digits times 10^17 would no longer stay far inside the
    // __int128 range used below.
    if (scale > 17)
        return -1;
    for (int i = 0; i < n; ++i) {
        // 128 bits hold the product before the range check, so the multiplication cannot overflow
        // first.
        __int128 v = (*scaled)[size_t(i)];
        for (int k = fractions[size_t(i)]; k < scale; ++k)
            v *= 10;
        // A single coordinate out of range makes the whole axis plain numbers, with scale -1.
        if (v > kExact || v < -kExact)
            return -1;
        (*scaled)[size_t(i)] = qint64(v);
    }
    return scale;
}

void AppendDifference(QString &out, qint64 now, qint64 *last)
{
    AppendWhole(out, now - *last);
    *last = now;
}

void AppendDevice(QString &s, const QString &imei, const TDeviceLocation &d)
{
    const int n = d.Count();
    std::vector<qint64> lat, lng;
    // Each axis gets its own scale, so a track whose longitudes have fewer digits stays shorter.
    const int latScale = AxisScale(d, &TDeviceLocation::Lat, &lat);
    const int lngScale = AxisScale(d, &TDeviceLocation::Lng, &lng);
    s += QLatin1String(" playbackDevice(");
    // An all-digit IMEI is written as a bare number, and any other IMEI as a quoted string.
    s += Digits(imei) ? imei : JsStr(imei);
    s += QLatin1Char(',');
    s += JsStr(d.DeviceName());
    s += QLatin1String(",\"");
    // Starting from 0 makes the first difference the first value itself. Times 1700000000 and
    // 1700000060 are written as "1700000000,60".
    qint64 last = 0;
    for (int i = 0; i < n; ++i) {
        if (i)
            s += QLatin1Char(',');
        // Clamping to ±2^52 keeps every difference and every running sum within the page's exact
        // range.
        AppendDifference(s, std::clamp(d.Time(i), -kExact, kExact), &last);
    }
    s += QLatin1String("\",");
    AppendWhole(s, latScale);
    s += QLatin1Char(',');
    AppendWhole(s, lngScale);
    s += QLatin1String(",\"");
    // Each axis tracks its own previous value, though the pairs are interleaved. 37.5,127 followed
    // by 37.25,127.1 gives lat scale 2 and lng scale 1, written as "3750,1270,-25,1".
    qint64 lastLat = 0, lastLng = 0;
    for (int i = 0; i < n; ++i) {
        if (i)
            s += QLatin1Char(',');
        // At scale -1 the coordinate is written as plain text, not as a difference.
        if (latScale >= 0)
            AppendDifference(s, lat[size_t(i)], &lastLat);
        else
            AppendCoordinate(s, d.Lat(i));
        s += QLatin1Char(',');
        if (lngScale >= 0)
            AppendDifference(s, lng[size_t(i)], &lastLng);
        else
            AppendCoordinate(s, d.Lng(i));
    }
    s += QLatin1String("\"); ");
}
} // namespace

QString DeviceScript(const QString &imei, const TDeviceLocation &d)
{
    QString s;
    // Room grows with the position count, so a long track does not keep reallocating while it is
    // appended.
    s.reserve(qsizetype(d.Count()) * 24 + 256);
    AppendDevice(s, imei, d);
    return s;
}

QStringList PlaybackParts(const TDeviceLocations &devices)
{
    QStringList parts;
    const QStringList keys = devices.Keys();
    // The removal script is prepended to the first part only, so joining the parts gives exactly
    // one removal.
    for (int i = 0; i < keys.size(); ++i)
        parts << (i == 0 ? RemovePlaybackScript() : QString()) + DeviceScript(keys.at(i), *devices.Value(keys.at(i)));
    // With no devices, the parts are only the removal and setPlayback().
    if (parts.isEmpty())
        parts << RemovePlaybackScript();
    parts << QStringLiteral(" setPlayback(); ");
    return parts;
}

QString PlaybackScript(const TDeviceLocations &devices)
{
    return PlaybackParts(devices).join(QString());
}

void SplitLatLng(const QString &position, QString *lat, QString *lng)
{
    // "[127, 37.5]" gives lng "127" and lat "37.5". Without a comma, indexOf gives -1, so both
    // halves are the whole text.
    const int comma = position.indexOf(QLatin1Char(','));
    QString a = position.left(comma), b = position.mid(comma + 1);
    if (a.startsWith(QLatin1Char('[')))
        a.remove(0, 1);
    if (b.endsWith(QLatin1Char(']')))
        b.chop(1);
    *lng = a.trimmed();
    *lat = b.trimmed();
}

QString LocalTimeText(const QString &seconds)
{
    // A text that is not a number reads as 0, which is the epoch in local time.
    return QDateTime::fromSecsSinceEpoch(seconds.toLongLong()).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString PanScript(const QString &lat, const QString &lng)
{
    return QStringLiteral(" map.panTo([%1,%2])").arg(JsNumText(lat), JsNumText(lng));
}

QString BounceScript(const QString &lat, const QString &lng)
{
    const QString a = JsNumText(lat), b = JsNumText(lng);
    // These scripts take latitude then longitude, the opposite of the "[lng, lat]" position texts.
    // A marker that is already bouncing is only moved; otherwise it bounces and is moved to [0, 0]
    // two seconds later.
    return QStringLiteral(" map.panTo([%1,%2]); if (locMarker.isBouncing()) { locMarker.setLatLng([%1, %2]); } else { "
                          "locMarker.setLatLng([%1, %2]).bounce(3); locTimer = setTimeout(() => { "
                          "locMarker.setLatLng([0, 0]) }, 2000); } ")
        .arg(a, b);
}

} // namespace AppEmergencyLocation
