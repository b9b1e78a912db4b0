/*
 * Holds the SQL reads that feed the control windows, each with every value as a bound parameter.
 * Firmware rows run through DM->RunRead and return a TLookup that separates an answer, no row and
 * a failure, leaving the display to the caller. Agency and entry reads go through ReadRowsAside,
 * which shows its own failure box. The group list uses the data module's query and QueryOpen. The
 * entry statement is built with one placeholder per intersection, and LoadPpcEntries binds values
 * under the same generated names.
 */
#include "control/ControlDbUnit.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <utility>

#include "core/db/LookupAside.h"
#include "core/db/LookupUnit.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"

// The join column picks the SCU firmware for fkSCU and the MCU firmware for any other kind.
QString FirmwareRowSql(TFirmwareKind kind)
{
    return QStringLiteral(
               "SELECT B.FW_ID, B.FW_CREDATE, B.FW_VER_MAJOR, B.FW_VER_MINOR, B.FW_VER_MODULE, "
               "B.FW_VER_REV, B.FW_FILENAME, B.FW_SIZE, B.FW_CRC32 "
               "FROM SCS_M_INTLC A INNER JOIN SCS_M_FIRMWARE B ON B.FW_ID = ")
        + (kind == fkSCU ? QStringLiteral("A.SCU_FW_ID") : QStringLiteral("A.MCU_FW_ID"))
        + QStringLiteral(" WHERE A.INT_LCNO = :INT_LCNO");
}

TLookup<TFirmwareRow> LoadFirmwareRow(const QSqlDatabase &db, int lcNo, TFirmwareKind kind)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(FirmwareRowSql(kind)))
        return TLookup<TFirmwareRow>::Failure(StatementError(q));
    q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
    if (!q.exec())
        return TLookup<TFirmwareRow>::Failure(StatementError(q));
    // An intersection with no joined firmware row gives NoRow with a default row, not a failure.
    // Only the first row is read.
    if (!q.next())
        return TLookup<TFirmwareRow>::NoRow(TFirmwareRow());
    TFirmwareRow r;
    r.FW_ID = q.value(QStringLiteral("FW_ID")).toInt();
    r.FW_VER_MAJOR = q.value(QStringLiteral("FW_VER_MAJOR")).toInt();
    r.FW_VER_MINOR = q.value(QStringLiteral("FW_VER_MINOR")).toInt();
    r.FW_VER_MODULE = q.value(QStringLiteral("FW_VER_MODULE")).toInt();
    r.FW_VER_REV = q.value(QStringLiteral("FW_VER_REV")).toInt();
    r.FW_FILENAME = q.value(QStringLiteral("FW_FILENAME")).toString();
    // Read as a 64-bit value, unlike the other numeric columns.
    r.FW_SIZE = q.value(QStringLiteral("FW_SIZE")).toLongLong();
    r.FW_CRC32 = q.value(QStringLiteral("FW_CRC32")).toString();
    return TLookup<TFirmwareRow>::Answered(r);
}

TLookup<TFirmwareRow> LoadFirmwareRow(int lcNo, TFirmwareKind kind)
{
    // Without a data module there is no connection, so this reports the not-open error.
    if (!DM)
        return TLookup<TFirmwareRow>::Failure(NotOpenError());
    // Starts as a failure, so row stays failed unless the read body actually ran.
    TLookup<TFirmwareRow> row = TLookup<TFirmwareRow>::Failure(NotOpenError());
    QSqlError error;
    if (!DM->RunRead(
            [&](QSqlDatabase db, QSqlError *e) {
                row = LoadFirmwareRow(db, lcNo, kind);
                *e = row.Error;
                // The body reports its error through e and its success as the return value, so
                // RunRead sees the same failure the TLookup carries.
                return !row.Failed();
            },
            &error))
        return TLookup<TFirmwareRow>::Failure(error.isValid() ? error : NotOpenError());
    return row;
}

namespace {

// Runs `sql` with `params` off the window's thread (ReadAside) and hands each row to
// `row`, after `reset` (a read run once more starts afresh): a database that does
// not answer holds no window. False after a failure, which is shown once (a lost
// connection as the read that was not done).
bool ReadRowsAside(const QString &sql, const QVariantMap &params, const std::function<void()> &reset,
                   const std::function<void(const QSqlQuery &)> &row, QWidget *owner)
{
    if (!DM)
        return false;
    QSqlError error;
    const bool ok = ReadAside(
        [&](QSqlDatabase db, QSqlError *e) {
            reset();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            bool done = q.prepare(sql);
            // The loop condition stops binding as soon as prepare has failed; exec is then skipped
            // and the statement error is reported.
            for (auto it = params.cbegin(); done && it != params.cend(); ++it)
                q.bindValue(it.key(), it.value());
            done = done && q.exec();
            if (!done) {
                *e = StatementError(q);
                return false;
            }
            while (q.next())
                row(q);
            return true;
        },
        &error);
    // The failure is shown here once, so callers only test the result.
    if (!ok)
        ShowLookupFailure(owner, error.isValid() ? error : NotOpenError(), DM->Text(QStringLiteral("strDbLostReadMsg")));
    return ok;
}

} // namespace

bool LoadPpcManager(int ppcManager, TPpcManagerRow *row, QWidget *owner)
{
    bool found = false;
    const bool ok = ReadRowsAside(
        QStringLiteral("SELECT PPC_MANAGER, PPC_TYPE, PPCM_COMMENTS FROM SCS_M_INTPPCMANAGER "
                       "WHERE PPC_MANAGER = :PPC_MANAGER"),
        {{QStringLiteral(":PPC_MANAGER"), ppcManager}}, [&found] { found = false; },
        [&](const QSqlQuery &q) {
            // std::exchange returns the old flag, so only the first row is copied and later rows
            // are ignored. The reset callback clears the flag for each new attempt.
            if (std::exchange(found, true))
                return;
            row->PpcManager = q.value(0).toInt();
            row->PpcType = q.value(1).toInt();
            row->Comments = q.value(2).toString();
        },
        owner);
    // A successful read with no matching agency still returns false, and row is then left
    // untouched.
    return ok && found;
}

// Builds one placeholder per intersection. For count 3 the IN list is ":LC0, :LC1, :LC2".
// LoadPpcEntries never calls it with 0, because it returns early on an empty list.
QString PpcEntriesSql(int count)
{
    QStringList params;
    for (int i = 0; i < count; ++i)
        params << QStringLiteral(":LC%1").arg(i);
    return QStringLiteral(
               "SELECT A.INT_LCNO, A.PPC_MANAGER, B.PPC_TYPE, A.PPC_NUMBER, A.PPCN_COMMENTS "
               "FROM SCS_M_INTPPC A INNER JOIN SCS_M_INTPPCMANAGER B ON A.PPC_MANAGER = B.PPC_MANAGER "
               "LEFT JOIN SCS_M_INTLC C ON C.INT_LCNO = A.INT_LCNO "
               "WHERE A.INT_LCNO IN (")
        + params.join(QStringLiteral(", "))
        + QStringLiteral(") AND C.INT_LCTYPE = 2 ORDER BY A.INT_LCNO, A.PPC_MANAGER, A.PPC_NUMBER");
}

QList<TPpcEntry> LoadPpcEntries(const QList<int> &lcNos, QWidget *owner)
{
    QList<TPpcEntry> rows;
    if (lcNos.isEmpty())
        return rows;
    QVariantMap params;
    // The names must match PpcEntriesSql's. For example, lcNos {101, 205} binds :LC0 = 101 and
    // :LC1 = 205.
    for (int i = 0; i < lcNos.size(); ++i)
        params.insert(QStringLiteral(":LC%1").arg(i), lcNos.at(i));
    const bool ok = ReadRowsAside(
        PpcEntriesSql(int(lcNos.size())), params, [&rows] { rows.clear(); },
        [&rows](const QSqlQuery &q) {
            TPpcEntry e;
            e.IntLcNo = q.value(0).toInt();
            e.PpcManager = q.value(1).toInt();
            e.PpcType = q.value(2).toInt();
            e.PpcNumber = q.value(3).toLongLong();
            e.Comments = q.value(4).toString();
            rows.append(e);
        },
        owner);
    // After a failure, any rows collected before it are discarded and an empty list is returned.
    return ok ? rows : QList<TPpcEntry>();
}

bool LoadSaRows(QList<TSaRow> *rows, QWidget *owner)
{
    // Cleared first, so every false return leaves an empty list.
    rows->clear();
    if (!DM)
        return false;
    QSqlQuery q = DM->NewQuery();
    q.prepare(QStringLiteral("SELECT SA_NO, SA_NAME FROM SCS_M_SAOPERATE WHERE SA_REGFLAG = 1 ORDER BY SA_NO"));
    if (!DM->QueryOpen(q, owner))
        return false;
    // The do-while copies the current row before advancing. It relies on QueryOpen returning true
    // only with the query already on its first row.
    do {
        rows->append(TSaRow{q.value(0).toInt(), q.value(1).toString()});
    } while (q.next());
    return true;
}
