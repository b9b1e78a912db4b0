#include "network/ObeTrajectory.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "foundation/DbConnection.h"
#include "foundation/JsEscape.h"
#include "foundation/QuorvalSql.h"

#include <algorithm>

namespace ObeTrajectory {

QString SearchSql(TDBType type)
{
    const QString mask = QStringLiteral("YYYYMMDDHH24MISS");
    return QStringLiteral(" SELECT OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID FROM SCS_L_TRAJECTORY "
                          " WHERE OBE_CREDATE BETWEEN ")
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

QString RawDegrees(qint64 raw)
{
    return QString::number(double(raw) / 10000000.0, 'g', 15);
}

namespace {
// `text` as a script string at the end of `out`; the usual unit, time and road-side
// unit texts need no escaping and are copied as they are.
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
} // namespace

QStringList HistoryScripts(const QList<TTrajectoryRow> &rows, bool raw, bool corrected, int batch)
{
    QStringList scripts;
    batch = std::max(1, batch);
    // Per batch: the coordinates of a kind, then the texts, which both kinds share.
    QStringList texts;
    for (qsizetype start = 0; start < rows.size(); start += batch) {
        const qsizetype end = std::min<qsizetype>(rows.size(), start + batch);
        QString t;
        t.reserve((end - start) * 40);
        const auto list = [&](QString TTrajectoryRow::*field) {
            for (qsizetype i = start; i < end; ++i) {
                t += i == start ? QLatin1Char('[') : QLatin1Char(',');
                AppendJsStr(t, rows[i].*field);
            }
            t += QStringLiteral("]");
        };
        list(&TTrajectoryRow::Obe);
        t += QLatin1Char(',');
        list(&TTrajectoryRow::Time);
        t += QLatin1Char(',');
        list(&TTrajectoryRow::Rse);
        texts << t;
    }
    const auto kind = [&](bool isRaw) {
        for (qsizetype start = 0, b = 0; start < rows.size(); start += batch, ++b) {
            const qsizetype end = std::min<qsizetype>(rows.size(), start + batch);
            QString script = QStringLiteral(" obeHistoryAdd(");
            script.reserve((end - start) * 26 + texts[b].size() + 40);
            script += isRaw ? QStringLiteral("\"darkblue\",") : QStringLiteral("\"orange\",");
            for (qsizetype i = start; i < end; ++i) {
                const TTrajectoryRow &r = rows[i];
                script += i == start ? QLatin1Char('[') : QLatin1Char(',');
                if (isRaw) {
                    script += RawDegrees(r.RawLat);
                    script += QLatin1Char(',');
                    script += RawDegrees(r.RawLng);
                } else {
                    script += JsNumText(r.Lat);
                    script += QLatin1Char(',');
                    script += JsNumText(r.Lng);
                }
            }
            script += QStringLiteral("],");
            script += texts[b];
            script += QStringLiteral("); ");
            scripts << script;
        }
    };
    if (raw) kind(true);
    if (corrected) kind(false);
    return scripts;
}

bool ReadPositions(QSqlDatabase db, const QString &sql, const QVariantMap &binds, const QStringList &columns,
                   TPositionRead *out, QSqlError *error)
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
              fRse = rec.indexOf(QStringLiteral("RSE_ID"));
    const int size = q.size();
    if (size > 0) {
        out->Values.reserve(size);
        out->Rows.reserve(size);
    }
    QVector<QVariant> field(fields);
    const auto at = [&field](int f) { return f >= 0 ? field.at(f) : QVariant(); };
    while (q.next()) {
        for (int f = 0; f < fields; ++f) field[f] = q.value(f);
        QVariantList values(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            if (map[c] >= 0) values[c] = field.at(map[c]);
        out->Values.append(std::move(values));
        TTrajectoryRow row;
        row.Obe = at(fObe).toString();
        const QDateTime t = at(fTime).toDateTime();
        const QDate d = t.date();
        const QTime h = t.time();
        row.Time = t.isValid() ? QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), h.hour(),
                                                   h.minute(), h.second())
                               : QString();
        row.RawLat = at(fRawLat).toLongLong();
        row.RawLng = at(fRawLng).toLongLong();
        row.Lat = at(fLat).toString();
        row.Lng = at(fLng).toString();
        row.Rse = at(fRse).toString();
        out->Rows.append(std::move(row));
    }
    if (q.lastError().isValid()) {
        if (error) *error = q.lastError();
        *out = TPositionRead();
        return false;
    }
    // both kinds: as many raw scripts as corrected ones, raw first
    const QStringList scripts = HistoryScripts(out->Rows, true, true);
    out->RawScripts = scripts.mid(0, scripts.size() / 2);
    out->CorrectedScripts = scripts.mid(scripts.size() / 2);
    return true;
}

int PreselectRow(const QStringList &ids, const QString &wanted)
{
    if (ids.isEmpty()) return -1;
    const int i = ids.indexOf(wanted);
    return i >= 0 ? i : 0;
}

} // namespace ObeTrajectory
