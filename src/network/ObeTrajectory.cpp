#include "network/ObeTrajectory.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/db/SqlDialect.h"
#include "foundation/DbConnection.h"
#include "foundation/JsEscape.h"
#include "foundation/QuorvalSql.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ObeTrajectory {

QString SearchSql(TDBType type)
{
    const QString mask = QStringLiteral("YYYYMMDDHH24MISS");
    return QStringLiteral(" SELECT OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, ")
         + NumberAsTextSql(type, QStringLiteral("LAT")) + QStringLiteral(" AS LAT, ")
         + NumberAsTextSql(type, QStringLiteral("LNG")) + QStringLiteral(" AS LNG, RSE_ID, ")
         + SecondsSinceEpochSql(type, QStringLiteral("OBE_CREDATE"))
         + QStringLiteral(" AS OBE_SECS FROM SCS_L_TRAJECTORY WHERE OBE_CREDATE BETWEEN ")
         + GetToDateStr(type, QStringLiteral(":YYMMDD1"), true, mask)
         + GetToDateStr(type, QStringLiteral(":YYMMDD2"), false, mask)
         + QStringLiteral(" AND OBE_ID = :OBE_ID  ORDER BY OBE_CREDATE DESC, OBE_ID ");
}

QString RecentSql()
{
    return QStringLiteral(
        " SELECT T1.OBE_ID, T1.OBE_CREDATE, T1.RAW_LAT, T1.RAW_LNG, T1.LAT, T1.LNG, T1.RSE_ID "
        " FROM SCS_L_TRAJECTORY T1 INNER JOIN (SELECT OBE_ID, MAX(OBE_CREDATE) AS OBE_CREDATE "
        " FROM SCS_L_TRAJECTORY GROUP BY OBE_ID) T2 ON T1.OBE_CREDATE = T2.OBE_CREDATE AND T1.OBE_ID = T2.OBE_ID "
        " ORDER BY T1.OBE_CREDATE DESC, T1.OBE_ID ");
}

QString PickerSql()
{
    return QStringLiteral(" SELECT OBE_ID, PLATE_NO, COMPANY_NAME, COMPANY_ADDR FROM SCS_M_OBE WHERE USE_YN = 1 ");
}

bool PeriodWithinDay(const QDateTime &from, const QDateTime &to)
{
    return from.secsTo(to) < 24 * 60 * 60;
}

QList<QPair<QDateTime, QDateTime>> PeriodParts(const QDateTime &shownFrom, const QDateTime &shownTo, int parts)
{
    // Counted on the clock's fields, so that an hour a zone's clocks skip or repeat
    // moves no boundary: the statement compares the stored times as they are shown.
    const QDateTime from(shownFrom.date(), shownFrom.time(), Qt::UTC), to(shownTo.date(), shownTo.time(), Qt::UTC);
    const qint64 seconds = from.secsTo(to) + 1; // both ends included
    if (parts <= 1 || seconds <= 1)
        return {{from, to}};
    const qint64 n = std::min<qint64>(parts, seconds);
    QList<QPair<QDateTime, QDateTime>> out;
    // Part k (from the newest) covers the seconds [start_k, start_{k-1} - 1].
    qint64 end = seconds; // one past the last second of the newer part, counted from `from`
    for (qint64 k = n - 1; k >= 0; --k) {
        const qint64 start = seconds * k / n;
        out.append({from.addSecs(start), from.addSecs(end - 1)});
        end = start;
    }
    return out;
}

namespace {
// `text` as a script string at the end of `out`; the usual unit and road-side unit
// texts need no escaping and are copied as they are.
void AppendJsStr(QString &out, const QString &text)
{
    bool plain = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7E || u == '"' || u == '\'' || u == '\\' || u == '<' || u == '>') {
            plain = false;
            break;
        }
    }
    if (plain) {
        out += QLatin1Char('"');
        out += text;
        out += QLatin1Char('"');
    } else {
        out += JsStr(text);
    }
}

void AppendInt(QByteArray &out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

// A stored coordinate as a number the page reads with its JSON reader: a number
// in its shortest exact form; the usual text (digits with an optional minus and
// fraction) as it is; another text that holds a finite number as that number
// written anew; anything else as 0.
void AppendCoordinate(QByteArray &out, const QVariant &value)
{
    if (value.typeId() == QMetaType::Double) {
        const double v = value.toDouble();
        if (!std::isfinite(v)) {
            out += '0';
            return;
        }
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        out.append(digits, end - digits);
        return;
    }
    const QString text = value.toString();
    const qsizetype n = text.size();
    qsizetype i = n > 0 && text.at(0) == QLatin1Char('-') ? 1 : 0;
    const qsizetype intStart = i;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 0x80) ++i;
    bool plain = i > intStart && (i - intStart == 1 || text.at(intStart) != QLatin1Char('0')) && n <= 300;
    if (plain && i < n) {
        plain = text.at(i) == QLatin1Char('.');
        const qsizetype fracStart = ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 0x80) ++i;
        plain = plain && i > fracStart && i == n;
    }
    if (plain) {
        out += text.toLatin1();
        return;
    }
    const QString number = JsNumText(text, QString());
    out += number.isEmpty() ? QByteArray("0") : JsNum(QLocale::c().toDouble(number)).toLatin1();
}

// A coordinate selected as the server's text of its number (its shortest exact
// form) as that number, parsed without a locale; a text that is no plain number
// stays as it is, as does a value the driver gave as a number.
QVariant ReadNumber(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString) return value;
    if (value.isNull()) return QVariant(QMetaType(QMetaType::Double));
    const QString text = value.toString();
    char digits[64];
    const qsizetype n = text.size();
    bool latin = n > 0 && n < qsizetype(sizeof digits);
    for (qsizetype i = 0; latin && i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        latin = u > 0x20 && u < 0x7F;
        digits[i] = char(u);
    }
    double v = 0;
    if (latin) {
        const auto [end, ec] = std::from_chars(digits, digits + n, v);
        if (ec == std::errc() && end == digits + n && std::isfinite(v)) return v;
    }
    return value;
}

// The index of `text` in the batch's list of texts, added at its first use.
int TextIndex(QHash<QString, int> &seen, QString &list, const QString &text)
{
    const auto it = seen.constFind(text);
    if (it != seen.cend()) return it.value();
    const int index = int(seen.size());
    seen.insert(text, index);
    list += index == 0 ? QLatin1Char('[') : QLatin1Char(',');
    AppendJsStr(list, text);
    return index;
}
} // namespace

namespace {
// A time as seconds after 1970-01-01 00:00:00 as the date-time the grid shows:
// the same date and time fields, held as UTC so that making it costs no zone
// look-up and a stored time the local clocks skip stays as it is (shown with a
// format, it reads as the stored time whatever the zone).
QDateTime TimeOfSeconds(qint64 seconds)
{
    constexpr qint64 kEpochDay = 2440588, kDaySecs = 86400;
    const qint64 day = seconds >= 0 ? seconds / kDaySecs : -((-seconds + kDaySecs - 1) / kDaySecs);
    return QDateTime(QDate::fromJulianDay(kEpochDay + day),
                     QTime::fromMSecsSinceStartOfDay(int(seconds - day * kDaySecs) * 1000), Qt::UTC);
}
} // namespace

QList<TPositionBatch> PositionBatches(const QList<TTrajectoryRow> &rows, int batch)
{
    // Seconds of 1970-01-01 as a day count; raw coordinates are summed by the page
    // in doubles, exact up to 2^53.
    constexpr qint64 kEpochDay = 2440588, kExact = qint64(1) << 53;
    QList<TPositionBatch> batches;
    batch = std::max(1, batch);
    for (qsizetype start = 0; start < rows.size(); start += batch) {
        const qsizetype end = std::min<qsizetype>(rows.size(), start + batch);
        QHash<QString, int> units, rses;
        QString unitList, rseList;
        QByteArray common, raw, corrected;
        common.reserve((end - start) * 8);
        raw.reserve((end - start) * 10);
        corrected.reserve((end - start) * 24);
        qint64 time = 0, lat = 0, lng = 0;
        int lastUnit = -1, lastRse = -1;
        const QString *lastUnitText = nullptr, *lastRseText = nullptr;
        for (qsizetype i = start; i < end; ++i) {
            const TTrajectoryRow &r = rows[i];
            if (i > start) {
                common += ',';
                raw += ',';
                corrected += ',';
            }
            if (r.Time.isValid()) {
                const qint64 t = (r.Time.date().toJulianDay() - kEpochDay) * 86400
                               + r.Time.time().msecsSinceStartOfDay() / 1000;
                AppendInt(common, t - time);
                time = t;
            } else {
                common += "null";
            }
            // a run of one unit (the usual search) looks its text up once
            if (!lastUnitText || *lastUnitText != r.Obe) lastUnit = TextIndex(units, unitList, r.Obe);
            if (!lastRseText || *lastRseText != r.Rse) lastRse = TextIndex(rses, rseList, r.Rse);
            lastUnitText = &r.Obe;
            lastRseText = &r.Rse;
            common += ',';
            AppendInt(common, lastUnit);
            common += ',';
            AppendInt(common, lastRse);
            const qint64 la = std::clamp(r.RawLat, -kExact, kExact), lo = std::clamp(r.RawLng, -kExact, kExact);
            AppendInt(raw, la - lat);
            raw += ',';
            AppendInt(raw, lo - lng);
            lat = la;
            lng = lo;
            AppendCoordinate(corrected, r.Lat);
            corrected += ',';
            AppendCoordinate(corrected, r.Lng);
        }
        TPositionBatch b;
        b.Texts = unitList + QStringLiteral("],") + rseList + QLatin1Char(']');
        b.Common = QString::fromLatin1(common);
        b.Raw = QString::fromLatin1(raw);
        b.Corrected = QString::fromLatin1(corrected);
        batches << b;
    }
    return batches;
}

QString StageScript(int search, int part, int chunk, const TPositionBatch &b)
{
    return QStringLiteral(" obeHistoryStage(%1,%2,%3,").arg(search).arg(part).arg(chunk) + b.Texts
         + QStringLiteral(",\"") + b.Common + QStringLiteral("\",\"") + b.Raw + QStringLiteral("\",\"") + b.Corrected
         + QStringLiteral("\"); ");
}

QString KeepScript(int search)
{
    return QStringLiteral(" obeHistoryKeep(%1); ").arg(search);
}

QString ShowScript(bool raw, bool corrected)
{
    if (!raw && !corrected) return {};
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral(" obeHistoryShow(") + flag(raw) + QLatin1Char(',') + flag(corrected) + QStringLiteral("); ");
}

bool ReadPositions(QSqlDatabase db, const QString &sql, const QVariantMap &binds, const QStringList &columns,
                   TPositionRead *out, QSqlError *error, const TBatchSink &sink, int batch)
{
    *out = TPositionRead();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    // bound whether or not the prepare went through: a read run again gets them
    for (auto it = binds.cbegin(); it != binds.cend(); ++it) q.bindValue(it.key(), it.value());
    ok = ok && q.exec();
    if (!ok) {
        if (error) *error = StatementError(q);
        return false;
    }
    const QSqlRecord rec = q.record();
    // Each field is read once (a value is made anew on every read): the record
    // holds every field of the statement, the columns and the position take theirs.
    const int fields = rec.count();
    QVector<int> map(columns.size(), -1);
    for (int c = 0; c < columns.size(); ++c) map[c] = rec.indexOf(columns.at(c));
    const int fObe = rec.indexOf(QStringLiteral("OBE_ID")), fTime = rec.indexOf(QStringLiteral("OBE_CREDATE")),
              fRawLat = rec.indexOf(QStringLiteral("RAW_LAT")), fRawLng = rec.indexOf(QStringLiteral("RAW_LNG")),
              fLat = rec.indexOf(QStringLiteral("LAT")), fLng = rec.indexOf(QStringLiteral("LNG")),
              fRse = rec.indexOf(QStringLiteral("RSE_ID")), fSecs = rec.indexOf(QStringLiteral("OBE_SECS"));
    // The positions of the batch being read; a full batch goes to the page's form
    // (and to the sink) before the next row is read.
    batch = std::max(1, batch);
    QList<TTrajectoryRow> rows;
    int batches = 0;
    const auto flush = [&] {
        if (rows.isEmpty()) return;
        const TPositionBatch b = PositionBatches(rows, batch).value(0);
        if (sink)
            sink(batches, b);
        else
            out->Batches << b;
        ++batches;
        rows.clear();
    };
    const int size = q.size();
    if (size > 0) {
        out->Values.reserve(size);
        rows.reserve(std::min(size, batch));
    }
    QVector<QVariant> field(fields);
    const auto at = [&field](int f) { return f >= 0 ? field.at(f) : QVariant(); };
    // With the time also given as seconds, the date-time is made from them and the
    // driver's own date-time (made in the local zone, the dearest value of a row)
    // is never asked for.
    const bool bySeconds = fSecs >= 0 && fTime >= 0;
    while (q.next()) {
        for (int f = 0; f < fields; ++f)
            if (!bySeconds || f != fTime) field[f] = f == fLat || f == fLng ? ReadNumber(q.value(f)) : q.value(f);
        if (bySeconds) {
            const QVariant secs = field.at(fSecs);
            field[fTime] = secs.isNull() ? QVariant(QMetaType(QMetaType::QDateTime))
                                         : QVariant(TimeOfSeconds(secs.toLongLong()));
        }
        QVariantList values(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            if (map[c] >= 0) values[c] = field.at(map[c]);
        out->Values.append(std::move(values));
        TTrajectoryRow row;
        row.Obe = at(fObe).toString();
        row.Time = at(fTime).toDateTime();
        row.RawLat = at(fRawLat).toLongLong();
        row.RawLng = at(fRawLng).toLongLong();
        row.Lat = at(fLat);
        row.Lng = at(fLng);
        row.Rse = at(fRse).toString();
        rows.append(std::move(row));
        ++out->Count;
        if (rows.size() >= batch) flush();
    }
    if (q.lastError().isValid()) {
        if (error) *error = q.lastError();
        *out = TPositionRead();
        return false;
    }
    flush();
    return true;
}

int PreselectRow(const QStringList &ids, const QString &wanted)
{
    if (ids.isEmpty()) return -1;
    const int i = ids.indexOf(wanted);
    return i >= 0 ? i : 0;
}

} // namespace ObeTrajectory
