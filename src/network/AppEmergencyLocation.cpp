#include "network/AppEmergencyLocation.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <charconv>

#include "foundation/JsEscape.h"
#include "core/AppEmergencyDb.h"
#include "network/NetJson.h"

namespace {
// A coordinate with up to 15 significant digits, as "%.15g" writes it ("127", "37.5").
void AppendCoordinate(QString &out, double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out += QLatin1StringView(buf, r.ptr - buf);
}
void AppendWhole(QString &out, qint64 v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out += QLatin1StringView(buf, r.ptr - buf);
}
void AppendPosition(QString &out, double lat, double lng)
{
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

void TDeviceLocation::AppendLatLngArray(QString &out) const
{
    out.reserve(out.size() + qsizetype(FTimes.size()) * 40);
    for (size_t i = 0; i < FTimes.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        AppendPosition(out, FLat[i], FLng[i]);
    }
}

void TDeviceLocation::AppendTimeArray(QString &out) const
{
    out.reserve(out.size() + qsizetype(FTimes.size()) * 12);
    for (size_t i = 0; i < FTimes.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        AppendWhole(out, FTimes[i]);
    }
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
        if (!lat || !lng || !dt || !lat->IsNumber() || !lng->IsNumber() || !dt->IsNumber()
            || !WholeNumber(dt->RawText())) {
            ++skipped;
            continue;
        }
        bool okLat = false, okLng = false, okDt = false;
        const double la = lat->RawText().toDouble(&okLat), ln = lng->RawText().toDouble(&okLng);
        const qint64 seconds = dt->RawText().toLongLong(&okDt);
        if (!okLat || !okLng || !okDt || !qIsFinite(la) || !qIsFinite(ln)) {
            ++skipped;
            continue;
        }
        d->Append(la, ln, seconds);
    }
    if (skipped)
        note(QStringLiteral("%1 position(s) without numbers lat, lng or a whole-number dt skipped").arg(skipped));
}

void TDeviceLocations::DropEmpty(QStringList *log)
{
    for (int i = FKeys.size() - 1; i >= 0; --i)
        if (FItems.value(FKeys.at(i))->Count() == 0) {
            if (log)
                *log << QStringLiteral("device %1: no position in the period; not listed").arg(FKeys.at(i));
            FItems.remove(FKeys.at(i));
            FKeys.removeAt(i);
        }
}

QStringList TDeviceLocations::Keys() const
{
    return FKeys;
}

const TDeviceLocation *TDeviceLocations::Value(const QString &imei) const
{
    return FItems.value(imei).get();
}

namespace AppEmergencyLocation {

QString SearchSql(TDBType type, bool byName)
{
    QString sql = QStringLiteral(" SELECT L.IMEI_NO, D.DEVICE_NAME, L.CREATE_DATE, L.LOCATIONS FROM SCS_L_APP_LOCATION L "
                                 "INNER JOIN SCS_M_APP_DEVICE D ON D.IMEI_NO = L.IMEI_NO ");
    sql += byName ? QStringLiteral(" WHERE D.DEVICE_NAME LIKE :DEVICE_NAME AND ") : QStringLiteral(" WHERE ");
    sql += QStringLiteral(" L.CREATE_DATE BETWEEN ") + TAppEmergencyDb::PeriodBoundsSql(type);
    return sql + QStringLiteral(" ORDER BY L.CREATE_DATE ");
}

bool RunPlaybackSearch(const QSqlDatabase &db, TDBType type, const QString &name, const QString &from,
                       const QString &to, TPlaybackSearch *out)
{
    QSqlQuery q(db);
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
// Appends the feature of one device; the arrays are written straight into the script.
void AppendFeature(QString &s, const QString &imei, const TDeviceLocation &d)
{
    s += QLatin1String(" var M_");
    s += imei;
    s += QLatin1String(" = { \"type\": \"Feature\", \"geometry\": { \"type\": \"MultiPoint\", \"coordinates\": [");
    d.AppendLatLngArray(s);
    s += QLatin1String("] }, \"properties\": { \"time\": [");
    d.AppendTimeArray(s);
    s += QLatin1String("], \"imeiNo\": ");
    s += Digits(imei) ? imei : JsStr(imei);
    s += QLatin1String(", \"deviceName\": ");
    s += JsStr(d.DeviceName());
    s += QLatin1String(" } }; imeiList.push(M_");
    s += imei;
    s += QLatin1String("); ");
}
} // namespace

QString FeatureScript(const QString &imei, const TDeviceLocation &d)
{
    QString s;
    s.reserve(qsizetype(d.Count()) * 52 + 256);
    AppendFeature(s, imei, d);
    return s;
}

QStringList PlaybackParts(const TDeviceLocations &devices)
{
    QStringList parts;
    const QStringList keys = devices.Keys();
    for (int i = 0; i < keys.size(); ++i)
        parts << (i == 0 ? RemovePlaybackScript() : QString()) + FeatureScript(keys.at(i), *devices.Value(keys.at(i)));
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
    return QDateTime::fromSecsSinceEpoch(seconds.toLongLong()).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString PanScript(const QString &lat, const QString &lng)
{
    return QStringLiteral(" map.panTo([%1,%2])").arg(JsNumText(lat), JsNumText(lng));
}

QString BounceScript(const QString &lat, const QString &lng)
{
    const QString a = JsNumText(lat), b = JsNumText(lng);
    return QStringLiteral(" map.panTo([%1,%2]); if (locMarker.isBouncing()) { locMarker.setLatLng([%1, %2]); } else { "
                          "locMarker.setLatLng([%1, %2]).bounce(3); locTimer = setTimeout(() => { "
                          "locMarker.setLatLng([0, 0]) }, 2000); } ")
        .arg(a, b);
}

} // namespace AppEmergencyLocation
