/*
 * Builds the grid columns, search statements, loading and one-row saving of the two application
 * registers. A window sets itself up with the Columns and keys, opens the SearchSql, fills its
 * model with a Load function that also stores each row's loaded key, and saves each changed row
 * with a Save function that finds the stored row by that key. Band times are split into hour and
 * minute cells on load and joined again into times on save.
 */
#include "network/AppRegisters.h"

#include "core/grid/GridSave.h"
#include "foundation/QuorvalBase.h"
#include "foundation/QuorvalSql.h"

#include <QSet>

namespace AppRegisters {

TGridColumns DeviceColumns()
{
    return {
        TGridColumn(QStringLiteral("IMEI_NO")).Key(QStringLiteral("gtvGridIMEI_NO.Caption")).W(160)
            .Max(ImeiMaxLength).Req(),
        TGridColumn(QStringLiteral("DEVICE_NAME")).Key(QStringLiteral("gtvGridDEVICE_NAME.Caption")).W(220).Req(),
        TGridColumn(QStringLiteral("CREATE_DATE")).Key(QStringLiteral("gtvGridCREATE_DATE.Caption")).W(160)
            .Ed(QStringLiteral("cxEditRepositoryDateTimeItem")).RO(),
        TGridColumn(QStringLiteral("LATEST_AUTH_DATE")).Key(QStringLiteral("gtvGridLATEST_AUTH_DATE.Caption")).W(160)
            .Ed(QStringLiteral("cxEditRepositoryDateTimeItem")).RO(),
    };
}

QString DeviceSearchSql()
{
    // Rows with the same creation time come in IMEI order, so every load gives the same order.
    return QStringLiteral("SELECT IMEI_NO ,DEVICE_NAME ,CREATE_DATE ,LATEST_AUTH_DATE FROM SCS_M_APP_DEVICE "
                          "ORDER BY CREATE_DATE, IMEI_NO");
}

void LoadDevices(TGridModel &model, QSqlQuery &query)
{
    model.LoadQuery(query, DeviceKeys);
}

void SaveDeviceRow(QSqlDatabase db, const TGridRow &row, const QDateTime &now)
{
    QString sql;
    QVariantMap values;
    switch (row.State) {
    case TRowState::Inserted:
        sql = QStringLiteral("INSERT INTO SCS_M_APP_DEVICE ( IMEI_NO ,DEVICE_NAME ,CREATE_DATE ) "
                             "VALUES ( :IMEI_NO ,:DEVICE_NAME ,:CREATE_DATE )");
        // Only an insert sets CREATE_DATE, to `now`; this function never writes LATEST_AUTH_DATE.
        values = {{QStringLiteral(":IMEI_NO"), row[QStringLiteral("IMEI_NO")]},
                  {QStringLiteral(":DEVICE_NAME"), row[QStringLiteral("DEVICE_NAME")]},
                  {QStringLiteral(":CREATE_DATE"), now}};
        break;
    case TRowState::Modified:
        // The row is found by the IMEI as loaded (key part 0), so an edit of the IMEI itself
        // changes the stored key: a row loaded as A and edited to B runs the update WHERE IMEI_NO
        // = A.
        sql = QStringLiteral("UPDATE SCS_M_APP_DEVICE SET IMEI_NO = :IMEI_NO ,DEVICE_NAME = :DEVICE_NAME "
                             "WHERE IMEI_NO = :KEY_VALUE");
        values = {{QStringLiteral(":IMEI_NO"), row[QStringLiteral("IMEI_NO")]},
                  {QStringLiteral(":DEVICE_NAME"), row[QStringLiteral("DEVICE_NAME")]},
                  {QStringLiteral(":KEY_VALUE"), row.KeyValue.Part(0).toString()}};
        break;
    case TRowState::Deleted:
        sql = QStringLiteral("DELETE FROM SCS_M_APP_DEVICE WHERE IMEI_NO = :KEY_VALUE");
        values = {{QStringLiteral(":KEY_VALUE"), row.KeyValue.Part(0).toString()}};
        break;
    case TRowState::Unchanged:
        return;
    }
    ExecSqlOrThrow(db, sql, values);
}

bool ImeiKeyAccepted(char32_t code)
{
    // Lower-case letters (97 and up), "X" to "Z" (88 to 90) and "-" (45) are refused; space and
    // control codes such as backspace (8) pass.
    return code <= 32 || (code >= 48 && code <= 87) || code == 127;
}

TGridColumns ProhibitionColumns()
{
    const QString from = QStringLiteral("bndFROM_TIME.Caption");
    const QString to = QStringLiteral("bndTO_TIME.Caption");
    return {
        TGridColumn(QStringLiteral("FROM_TIME_HH")).Key(QStringLiteral("gtvGridFROM_TIME_HH.Caption")).W(90)
            .Ed(QStringLiteral("eriSpinItemHour")).InBand(from).Req(),
        TGridColumn(QStringLiteral("FROM_TIME_MM")).Key(QStringLiteral("gtvGridFROM_TIME_MM.Caption")).W(90)
            .Ed(QStringLiteral("eriSpinItemMin")).InBand(from),
        TGridColumn(QStringLiteral("TO_TIME_HH")).Key(QStringLiteral("gtvGridTO_TIME_HH.Caption")).W(90)
            .Ed(QStringLiteral("eriSpinItemHour")).InBand(to).Req(),
        TGridColumn(QStringLiteral("TO_TIME_MM")).Key(QStringLiteral("gtvGridTO_TIME_MM.Caption")).W(90)
            .Ed(QStringLiteral("eriSpinItemMin")).InBand(to),
    };
}

QString ProhibitionSearchSql(TDBType type)
{
    // the times also as the texts stored (24:00:00 and seconds included), by
    // which a row is found again
    const QString mask = QStringLiteral("HH24:MI:SS");
    // The result's columns 2 and 3 are the texts that LoadProhibitions reads; ordering by start,
    // then end, gives the same row order on each load.
    return QStringLiteral("SELECT FROM_TIME ,TO_TIME ,%1 AS FROM_TEXT ,%2 AS TO_TEXT FROM SCS_M_APP_PROHIBITION "
                          "ORDER BY FROM_TIME, TO_TIME")
        .arg(GetToCharStr(type, QStringLiteral("FROM_TIME"), true, QString(), mask).trimmed(),
             GetToCharStr(type, QStringLiteral("TO_TIME"), true, QString(), mask).trimmed());
}

QString BandKeyText(int fromHour, int fromMinute, int toHour, int toMinute)
{
    // Seconds are always written as 00 and %.2d pads each number to two digits, so a band across
    // midnight, 22:00 to 6:00, reads 22:00:00,06:00:00.
    return QString::asprintf("%.2d:%.2d:00,%.2d:%.2d:00", fromHour, fromMinute, toHour, toMinute);
}

namespace {

// The hour and minute of a stored time text "hh:mm:ss"; the end of the day
// (24:00:00) shows as midnight, 0:00, the same time of day.
QVariantList HourMinute(const QString &text)
{
    // A missing part reads as 0 through QStringList::value; "24:00:00" splits into 24, 00, 00 and
    // gives hour 24 % 24 = 0 and minute 0, and "07:30:15" gives hour 7 and minute 30.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    return {parts.value(0).toInt() % 24, parts.value(1).toInt()};
}

} // namespace

void LoadProhibitions(TGridModel &model, QSqlQuery &query)
{
    if (!query.isValid()) // not yet on a first row (QueryOpen leaves it on one)
        query.next();
    for (; query.isValid(); query.next()) {
        // The key as loaded: the times as stored, one part per half; for a band
        // of whole minutes that is the band's key text.
        const QString from = query.value(2).toString().trimmed();
        const QString to = query.value(3).toString().trimmed();
        // The four values follow the column order of ProhibitionColumns: start hour, start minute,
        // end hour, end minute. A stored 07:30:15 thus keeps 07:30:15 as its key, not its key
        // text.
        model.AddLoaded(HourMinute(from) + HourMinute(to), TRowKey{from, to});
    }
}

int DuplicateBand(const TGridModel &model)
{
    // compared as the band's key text of its times of day: an empty minute is 0
    QSet<QString> seen;
    // Deleted records are skipped, so deleting one of two equal bands lets the check pass; the
    // later record of a pair is returned, because the earlier one is already in the set: equal
    // bands at records 0 and 3 return 3.
    for (int rec = 0; rec < model.RecordCount(); ++rec) {
        if (model.RowStateOf(rec) == TRowState::Deleted)
            continue;
        const auto cell = [&](const char *column) { return VarToIntDef(model.Value(rec, QLatin1String(column)), 0); };
        const QString band = BandKeyText(cell("FROM_TIME_HH"), cell("FROM_TIME_MM"), cell("TO_TIME_HH"),
                                         cell("TO_TIME_MM"));
        if (seen.contains(band))
            return rec;
        seen.insert(band);
    }
    return -1;
}

QTime CellTime(const QVariant &hour, const QVariant &minute)
{
    return QTime(VarToIntDef(hour, 0), VarToIntDef(minute, 0), 0, 0);
}

void SaveProhibitionRow(QSqlDatabase db, const TGridRow &row)
{
    // the band as stored, bound as its text so that 24:00:00 and seconds find it
    const QVariant keyFrom = row.KeyValue.Part(0).toString().trimmed();
    const QVariant keyTo = row.KeyValue.Part(1).toString().trimmed();
    // A time stored as 24:00:00 (the end of the day, shown 0:00) whose cells still
    // show 0:00 goes back as 24:00:00: an edit of the band's other cells never
    // turns its end into the start of the day.
    const auto half = [&row](const char *hour, const char *minute, const QVariant &loaded) -> QVariant {
        const QTime t = CellTime(row[QLatin1String(hour)], row[QLatin1String(minute)]);
        const QString stored = loaded.toString();
        // Only a modified row keeps the stored text: a loaded end of 24:00:00 whose cells still
        // read 0 and 0 is written as "24:00:00", while cells edited to 0:30 write QTime(0, 30).
        if (row.State == TRowState::Modified && stored.startsWith(QLatin1String("24:00")) && t == QTime(0, 0))
            return stored;
        // Otherwise the cells go out as a time with seconds 0, so a loaded 07:30:15 in a row
        // edited elsewhere is saved as 07:30:00.
        return t;
    };
    const QVariant from = half("FROM_TIME_HH", "FROM_TIME_MM", keyFrom);
    const QVariant to = half("TO_TIME_HH", "TO_TIME_MM", keyTo);
    QString sql;
    QVariantMap values;
    switch (row.State) {
    case TRowState::Inserted:
        sql = QStringLiteral("INSERT INTO SCS_M_APP_PROHIBITION ( FROM_TIME ,TO_TIME ) VALUES ( :FROM_TIME ,:TO_TIME )");
        values = {{QStringLiteral(":FROM_TIME"), from}, {QStringLiteral(":TO_TIME"), to}};
        break;
    case TRowState::Modified:
        // The old band is matched on both loaded halves, so two rows that share a start but have
        // different ends are updated separately.
        sql = QStringLiteral("UPDATE SCS_M_APP_PROHIBITION SET FROM_TIME = :FROM_TIME ,TO_TIME = :TO_TIME "
                             "WHERE FROM_TIME = :KEY_FROM_TIME AND TO_TIME = :KEY_TO_TIME");
        values = {{QStringLiteral(":FROM_TIME"), from},
                  {QStringLiteral(":TO_TIME"), to},
                  {QStringLiteral(":KEY_FROM_TIME"), keyFrom},
                  {QStringLiteral(":KEY_TO_TIME"), keyTo}};
        break;
    case TRowState::Deleted:
        sql = QStringLiteral("DELETE FROM SCS_M_APP_PROHIBITION WHERE FROM_TIME = :KEY_FROM_TIME AND TO_TIME = :KEY_TO_TIME");
        values = {{QStringLiteral(":KEY_FROM_TIME"), keyFrom}, {QStringLiteral(":KEY_TO_TIME"), keyTo}};
        break;
    case TRowState::Unchanged:
        return;
    }
    ExecSqlOrThrow(db, sql, values);
}

} // namespace AppRegisters
