/*
 * Maps the firmware table's rows to grid records and back. SearchSql builds the search from the
 * filter and Bind binds it with the same filter, so the placeholders in the text always match the
 * values bound. LoadRows splits each FW_ID into the three key columns with Decode, and SaveRow
 * joins them again through RowFwId and FwId. An image file enters a record through ReadImage and
 * SetImage, and SaveRow recomputes the size and CRC from the bytes it writes, so the shown cells
 * never decide what is stored.
 */
#include "intersection/FirmwareRegister.h"

#include <QDateTime>
#include <QFile>

#include "core/grid/GridHelpers.h"
#include "core/grid/GridSave.h"
#include "foundation/QuorvalBase.h"

namespace FirmwareRegister {

int FwId(const TFwKey &key)
{
    // Decode only gives the same parts back while vendor and module stay within 0 to 99: kind 2,
    // vendor 5 and module 13 give 20513.
    return key.Kind * 10000 + key.Vendor * 100 + key.Module;
}

TFwKey Decode(int fwId)
{
    // 20513 gives 20513 / 10000 = 2, (20513 % 10000) / 100 = 513 / 100 = 5 and 20513 % 100 = 13.
    return {fwId / 10000, (fwId % 10000) / 100, fwId % 100};
}

QString SearchSql(const TFilter &filter)
{
    QStringList where;
    // Maker 0 is a real code, so only a negative maker means all, while kind and module use 0 for
    // all. A filter of kind 1 and nothing else yields only "WHERE FLOOR(FW_ID / 10000) = :KIND".
    if (filter.Kind > 0)
        where << QStringLiteral("FLOOR(FW_ID / 10000) = :KIND");
    if (filter.Vendor >= 0)
        where << QStringLiteral("FLOOR(MOD(FW_ID, 10000) / 100) = :VENDOR");
    if (filter.Module > 0)
        where << QStringLiteral("MOD(FW_ID, 100) = :MODULE");
    return QStringLiteral("SELECT FW_ID, FW_CREDATE, FW_VER_MAJOR, FW_VER_MINOR, FW_VER_MODULE, FW_VER_REV, "
                          "FW_FILENAME, FW_SIZE, FW_BINARY, FW_CRC32 FROM SCS_M_FIRMWARE ")
        + (where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")))
        + QStringLiteral(" ORDER BY FW_ID");
}

void Bind(QSqlQuery &query, const TFilter &filter)
{
    // These tests must stay the same as SearchSql's, or a value is bound to a placeholder the
    // statement lacks.
    if (filter.Kind > 0)
        query.bindValue(QStringLiteral(":KIND"), filter.Kind);
    if (filter.Vendor >= 0)
        query.bindValue(QStringLiteral(":VENDOR"), filter.Vendor);
    if (filter.Module > 0)
        query.bindValue(QStringLiteral(":MODULE"), filter.Module);
}

TGridColumns Columns()
{
    return {
        TGridColumn("FWType").Key("gtvGridFWType.Caption").W(60).Req().Choices({{1, "MCU"}, {2, "SCU"}}),
        TGridColumn("VendorCD").Key("gtvGridVendorCD.Caption").W(80).RO().Req(),
        TGridColumn("ModuleNo").Key("gtvGridModuleNo.Caption").W(70).Range(0, 99).Req(),
        TGridColumn("FW_CREDATE").Key("gtvGridFW_CREDATE.Caption").W(140).Fmt("yyyy-MM-dd HH:mm:ss").Req(),
        TGridColumn("FW_VER_MAJOR").Key("gtvGridFW_VER_MAJOR.Caption").W(80).Range(0, 255),
        TGridColumn("FW_VER_MINOR").Key("gtvGridFW_VER_MINOR.Caption").W(80).Range(0, 255),
        TGridColumn("FW_VER_MODULE").Key("gtvGridFW_VER_MODULE.Caption").W(80).Range(0, 255),
        TGridColumn("FW_VER_REV").Key("gtvGridFW_VER_REV.Caption").W(80).Range(0, 65535),
        TGridColumn("FW_BINARY").Key("gtvGridFW_BINARY.Caption").W(90).RO().Req(),
        TGridColumn("FW_SIZE").Key("gtvGridFW_SIZE.Caption").W(90).RO().Fmt(",0."),
        TGridColumn("FW_CRC32").Key("gtvGridFW_CRC32.Caption").W(100).RO(),
        StoredAsReadColumn(),
    };
}

void LoadRows(TGridModel &model, QSqlQuery &query)
{
    // The query stands on its first row (as QueryOpen leaves it) or before it.
    if (!query.isValid() && !query.next())
        return;
    do {
        // The indexes follow SearchSql's column list; FW_FILENAME at index 6 is selected but never
        // put into the record.
        const int id = query.value(0).toInt();
        const TFwKey key = Decode(id);
        const QString crc = query.value(9).toString().trimmed();
        // An empty image becomes a null cell, not an empty byte array.
        const QByteArray bytes = query.value(8).toByteArray();
        model.AddLoadedNamed({{"FWType", key.Kind},
                              {"VendorCD", key.Vendor},
                              {"ModuleNo", key.Module},
                              {"FW_CREDATE", query.value(1)},
                              {"FW_VER_MAJOR", query.value(2)},
                              {"FW_VER_MINOR", query.value(3)},
                              {"FW_VER_MODULE", query.value(4)},
                              {"FW_VER_REV", query.value(5)},
                              {"FW_SIZE", query.value(7)},
                              {"FW_BINARY", bytes.isEmpty() ? QVariant() : QVariant(bytes)},
                              {"FW_CRC32", crc.isEmpty() ? QString() : QStringLiteral("0x") + crc},
                              // (the check sum is shown with its 0x; the stored text has none)
                              {StoredAsReadColumnName, QVariantMap{{QStringLiteral("FW_CRC32"), query.value(9)}}}},
                             TRowKey{id});
    } while (query.next());
}

QString CrcText(const QByteArray &bytes)
{
    return QStringLiteral("0x") + CRC32ToHex(GetCRC32Value(bytes));
}

TImage ReadImage(const QString &fileName)
{
    TImage image;
    QFile f(fileName);
    // On failure Bytes and Crc stay empty and Error holds the file's message, so Ok() returns
    // false.
    if (!f.open(QIODevice::ReadOnly)) {
        image.Error = f.errorString();
        return image;
    }
    image.Bytes = f.readAll();
    // A read error after a successful open drops any partial bytes, so a half-read image never
    // reaches a record.
    if (f.error() != QFileDevice::NoError) {
        image.Error = f.errorString();
        image.Bytes.clear();
        return image;
    }
    image.Crc = CrcText(image.Bytes);
    return image;
}

void SetImage(TGridModel &model, int rec, const TImage &image)
{
    // The bytes go in as an operator edit, which changes the row's state; the size and CRC follow
    // as plain values.
    model.EditValue(rec, model.ColumnIndex(QStringLiteral("FW_BINARY")), image.Bytes);
    model.SetValue(rec, model.ColumnIndex(QStringLiteral("FW_SIZE")), int(image.Bytes.size()));
    model.SetValue(rec, model.ColumnIndex(QStringLiteral("FW_CRC32")), image.Crc);
}

QString RowFwId(const TGridRow &row)
{
    // A blank or non-numeric cell counts as 0, so such a row is saved under kind 0, maker 0 or
    // module 0.
    auto part = [&row](const char *c) { return row.Text(QString::fromLatin1(c)).trimmed().toInt(); };
    return QString::number(FwId({part("FWType"), part("VendorCD"), part("ModuleNo")}));
}

void SaveRow(QSqlDatabase db, const TGridRow &row)
{
    // The key is the FW_ID the row was loaded under, which lets an UPDATE move the row to the
    // FW_ID its edited cells now give.
    QVariantMap p{{":KEY_FW_ID", row.KeyValue.Part(0)}};
    QString sql;
    if (row.IsDeleted()) {
        sql = QStringLiteral("DELETE FROM SCS_M_FIRMWARE WHERE FW_ID = :KEY_FW_ID");
    } else {
        auto num = [&row](const char *c) {
            const QString t = row.Text(QString::fromLatin1(c)).trimmed();
            return t.isEmpty() ? 0 : t.toInt();
        };
        // The date is taken from the cell value, else from its text in the grid's format, else
        // from the current time, so a row is never written without one.
        QDateTime date = row["FW_CREDATE"].toDateTime();
        if (!date.isValid())
            date = QDateTime::fromString(row.Text("FW_CREDATE").trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!date.isValid())
            date = QDateTime::currentDateTime();
        // Size and CRC are those of the bytes written, whatever the cells show.
        const QByteArray bytes = row["FW_BINARY"].toByteArray();
        p.insert(":FW_ID", RowFwId(row));
        p.insert(":FW_CREDATE", date);
        p.insert(":FW_VER_MAJOR", num("FW_VER_MAJOR"));
        p.insert(":FW_VER_MINOR", num("FW_VER_MINOR"));
        p.insert(":FW_VER_MODULE", num("FW_VER_MODULE"));
        p.insert(":FW_VER_REV", num("FW_VER_REV"));
        p.insert(":FW_SIZE", int(bytes.size()));
        p.insert(":FW_BINARY", bytes);
        // The CRC is stored without the "0x" the grid shows; LoadRows adds it back.
        p.insert(":FW_CRC32", CRC32ToHex(GetCRC32Value(bytes)));
        if (row.IsInserted()) {
            // The INSERT has no key placeholder, so the old key is removed from the bound values.
            p.remove(":KEY_FW_ID");
            sql = QStringLiteral("INSERT INTO SCS_M_FIRMWARE (FW_ID, FW_CREDATE, FW_VER_MAJOR, FW_VER_MINOR, "
                                 "FW_VER_MODULE, FW_VER_REV, FW_SIZE, FW_BINARY, FW_CRC32) VALUES (:FW_ID, "
                                 ":FW_CREDATE, :FW_VER_MAJOR, :FW_VER_MINOR, :FW_VER_MODULE, :FW_VER_REV, "
                                 ":FW_SIZE, :FW_BINARY, :FW_CRC32)");
        } else {
            // SET FW_ID takes the new identifier and WHERE takes the loaded one, so a row edited
            // from kind 1 to kind 2 is renamed in place.
            sql = QStringLiteral("UPDATE SCS_M_FIRMWARE SET FW_ID = :FW_ID, FW_CREDATE = :FW_CREDATE, "
                                 "FW_VER_MAJOR = :FW_VER_MAJOR, FW_VER_MINOR = :FW_VER_MINOR, "
                                 "FW_VER_MODULE = :FW_VER_MODULE, FW_VER_REV = :FW_VER_REV, FW_SIZE = :FW_SIZE, "
                                 "FW_BINARY = :FW_BINARY, FW_CRC32 = :FW_CRC32 WHERE FW_ID = :KEY_FW_ID");
        }
    }
    // The values in p are bound by name; a statement that fails throws EGridSaveError.
    ExecSqlOrThrow(db, sql, p);
}

} // namespace FirmwareRegister
