/*
 * Loads the main window's lists from the database, each from statements built by the matching
 * ...Sql() functions, so the SQL text can be read or checked apart from the run. Every loader
 * prepares a forward-only query, runs it, and collects the rows into a local container. It writes
 * the caller's outputs only after the last row, so a failed statement leaves them untouched.
 * LoadMapLayers is the exception: it first sets both layers to empty collections. The one-row
 * look-ups share firstRow, bind one integer parameter and read only the first row. Database errors
 * go out through the optional error pointer.
 */
#include "mainwindow/MainListsUnit.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "foundation/Cp949.h"
#include "core/services/Quorval.h"

namespace MainLists {

namespace {

// Runs a statement that is already prepared and bound. On failure it copies the driver's error
// into *error when a pointer was given, so callers can test error->isValid() afterwards.
bool run(QSqlQuery &q, QSqlError *error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

// Prepares `sql` (forward only), binds `value` to `name` and runs it; true when it
// gave a row, the query standing on it.
bool firstRow(QSqlQuery &q, const QString &sql, const QString &name, int value, QSqlError *error)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError();
        return false;
    }
    q.bindValue(name, value);
    // A statement that runs but finds no row also returns false, and it leaves *error untouched.
    // Callers tell "no row" from a failure only by whether the error became valid.
    return run(q, error) && q.next();
}

// A large-object text: the foundation's one reader.
QString blobText(const QVariant &v)
{
    return BlobText(v);
}

// A number kept as text in the C locale.
QString numberText(const QVariant &v)
{
    // NULL becomes an empty string rather than "0".
    if (v.isNull())
        return QString();
    bool ok = false;
    // A value that converts, such as 126.978 read as a double, is written back in the C locale
    // with up to 15 significant digits, giving "126.978" whatever the system locale is. Text that
    // does not convert is passed on trimmed.
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString().trimmed();
    return QLocale::c().toString(d, 'g', 15);
}

} // namespace

// A FeatureCollection with no features: the value a layer keeps when the database has no row for
// it.
QString EmptyFeatureCollection() { return QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}"); }

// ---------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------

QString SaListSql() { return QStringLiteral(" SELECT SA_NO, SA_NAME, SA_LATLNGS FROM SCS_M_SAOPERATE  ORDER BY SA_NO "); }

bool LoadSaList(const QSqlDatabase &db, QMap<int, QString> *names, QMap<int, QString> *bounds, QSqlError *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // When prepare fails, run is skipped, so the check below copies the prepare error. When run
    // failed, it has already filled *error and the check leaves it alone.
    if (!q.prepare(SaListSql()) || !run(q, error)) {
        if (error && !error->isValid())
            *error = q.lastError();
        return false;
    }
    QMap<int, QString> n, b;
    while (q.next()) {
        // Rows are keyed by SA_NO, and a repeated number overwrites the earlier name. Only groups
        // with a non-NULL outline enter the bounds map.
        const int sa = VarToIntDef(q.value(0), 0);
        n.insert(sa, q.value(1).toString());
        if (!q.value(2).isNull())
            b.insert(sa, blobText(q.value(2)));
    }
    if (names)
        *names = n;
    if (bounds)
        *bounds = b;
    return true;
}

// INT_LCTYPE 1 gives 2004 and any other value gives 2010. The result is never 0, which lets the
// group tree tell intersection nodes from group nodes (TreeType 0).
int TreeTypeOf(int intLcType) { return intLcType == 1 ? 2004 : 2010; }

QString SaTreeSql()
{
    // The LEFT JOIN yields one row per intersection, plus a row with NULL intersection columns for
    // a group that has none. The ORDER BY keeps each group's intersections together in INT_SAINDEX
    // order.
    return QStringLiteral(
        " SELECT T1.SA_NO, T1.SA_NAME, T2.INT_LCNO, T2.INT_NAME, T2.INT_IMPORFLAG, T2.INT_LCTYPE "
        "   FROM SCS_M_SAOPERATE T1 "
        "   LEFT JOIN SCS_M_INTLC T2 ON T1.SA_NO = T2.INT_SANO "
        "  ORDER BY T1.SA_NO, T2.INT_SAINDEX, T2.INT_LCNO ");
}

QString SaTreeGroupCountSql()
{
    return QStringLiteral(
        " SELECT COUNT(*) AS CNT FROM SCS_M_SAOPERATE T1 "
        "  WHERE EXISTS (SELECT 1 FROM SCS_M_INTLC T2 WHERE T2.INT_SANO = T1.SA_NO) ");
}

bool LoadSaTree(const QSqlDatabase &db, QList<TTreeRow> *rows, int *groupCount, QSqlError *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(SaTreeSql()) || !run(q, error)) {
        if (error && !error->isValid())
            *error = q.lastError();
        return false;
    }
    QList<TTreeRow> out;
    while (q.next()) {
        const int sa = VarToIntDef(q.value(0), 0);
        const int lc = VarToIntDef(q.value(2), 0);
        // Rows outside 1..SA_MAX or 1..LC_MAX are skipped; for example group 5 with intersection 0
        // or 1025 produces no row.
        if (sa < 1 || sa > SA_MAX || lc < 1 || lc > LC_MAX)
            continue;
        TTreeRow r;
        r.Group.ID = sa;
        // The group key is the bare number ("5") and the intersection key is "group-intersection"
        // ("5-37"). The selection code finds nodes by exactly these strings, and group TreeType 0
        // marks a group node.
        r.Group.Key = QString::number(sa);
        r.Group.Name = q.value(1).toString();
        r.Group.Flag = 0;
        r.Group.TreeType = 0;
        r.Lc.ID = lc;
        r.Lc.Key = QStringLiteral("%1-%2").arg(sa).arg(lc);
        r.Lc.Name = q.value(3).toString();
        r.Lc.Flag = qint8(VarToIntDef(q.value(4), 0));
        r.Lc.TreeType = TreeTypeOf(VarToIntDef(q.value(5), 0));
        out << r;
    }
    // The group count comes from a second statement that counts only groups with at least one
    // intersection. If it fails, nothing is written to the outputs, not even the rows already
    // read.
    QSqlQuery c(db);
    c.setForwardOnly(true);
    if (!c.prepare(SaTreeGroupCountSql()) || !run(c, error)) {
        if (error && !error->isValid())
            *error = c.lastError();
        return false;
    }
    const int count = c.next() ? VarToIntDef(c.value(0), 0) : 0;
    if (rows)
        *rows = out;
    if (groupCount)
        *groupCount = count;
    return true;
}

QString LcTreeSql(TDBType dbType)
{
    // LoadLcTree depends on this column order: number at 0, the database-built key (e.g. "5-37")
    // at 1, then name, flag and type.
    return QStringLiteral(" SELECT INT_LCNO, ")
           + GetConcat(dbType, {QStringLiteral("INT_SANO"), QStringLiteral("'-'"), QStringLiteral("INT_LCNO")},
                       QStringLiteral("TREE_KEY"), true)
           + QStringLiteral(" INT_NAME, INT_IMPORFLAG, INT_LCTYPE FROM SCS_M_INTLC ORDER BY INT_LCNO ");
}

bool LoadLcTree(const QSqlDatabase &db, TDBType dbType, QList<TNodeData> *nodes, QSqlError *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(LcTreeSql(dbType)) || !run(q, error)) {
        if (error && !error->isValid())
            *error = q.lastError();
        return false;
    }
    QList<TNodeData> out;
    while (q.next()) {
        TNodeData d;
        d.ID = VarToIntDef(q.value(0), 0);
        d.Key = q.value(1).toString();
        d.Name = q.value(2).toString();
        d.Flag = qint8(VarToIntDef(q.value(3), 0));
        d.TreeType = TreeTypeOf(VarToIntDef(q.value(4), 0));
        out << d;
    }
    if (nodes)
        *nodes = out;
    return true;
}

// ---------------------------------------------------------------------------
// Texts and layers
// ---------------------------------------------------------------------------

QString DBErrorCodesSql()
{
    return QStringLiteral(" SELECT EVENT_VALUE AS CODE, EVENT_VALUE_DESC AS NAME FROM SCS_M_EVENT_VALUE WHERE EVENT_CODE = 19 ");
}

bool LoadDBErrorCodes(const QSqlDatabase &db, QMap<int, QString> *codes, QSqlError *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(DBErrorCodesSql()) || !run(q, error)) {
        if (error && !error->isValid())
            *error = q.lastError();
        return false;
    }
    QMap<int, QString> out;
    while (q.next())
        out.insert(VarToIntDef(q.value(0), 0), q.value(1).toString());
    if (codes)
        *codes = out;
    return true;
}

QString MapLayersSql() { return QStringLiteral(" SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER "); }

bool LoadMapLayers(const QSqlDatabase &db, QString *nodeGeoJson, QString *linkGeoJson, QSqlError *error)
{
    // Both outputs are set to empty collections before the query. After a failed statement the
    // caller therefore holds empty layers, and a layer without a row stays empty.
    QString node = EmptyFeatureCollection();
    QString link = EmptyFeatureCollection();
    if (nodeGeoJson)
        *nodeGeoJson = node;
    if (linkGeoJson)
        *linkGeoJson = link;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(MapLayersSql()) || !run(q, error)) {
        if (error && !error->isValid())
            *error = q.lastError();
        return false;
    }
    while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        const QString text = blobText(q.value(1));
        // Names are compared after trimming, so a padded "NODE  " still counts as the node layer.
        if (name == QLatin1String("NODE"))
            node = text;
        else
            link = text;
    }
    if (nodeGeoJson)
        *nodeGeoJson = node;
    if (linkGeoJson)
        *linkGeoJson = link;
    return true;
}

// ---------------------------------------------------------------------------
// Selection look-ups
// ---------------------------------------------------------------------------

QString GetBoundsSql(TDBType dbType)
{
    // Builds "[<lat>,<lng>]" in SQL for each intersection of the group, ordered like the group
    // tree. GetBounds' first row is therefore the group's first intersection in tree order.
    return QStringLiteral(" SELECT ")
           + GetConcat(dbType,
                       {QStringLiteral("'['"), QStringLiteral("N.NODE_LAT"), QStringLiteral("','"),
                        QStringLiteral("N.NODE_LNG"), QStringLiteral("']'")},
                       QStringLiteral("LATLNG"))
           + QStringLiteral(" FROM SCS_M_INTLC I JOIN SCS_M_NODE N ON I.NODE_ID = N.NODE_ID "
                            " WHERE I.INT_SANO = :INT_SANO "
                            " ORDER BY I.INT_SAINDEX, I.INT_LCNO ");
}

QString GetBounds(const QSqlDatabase &db, TDBType dbType, int saNo, QSqlError *error)
{
    QSqlQuery q(db);
    // No row and a failed statement both give an empty string; only *error tells them apart.
    if (!firstRow(q, GetBoundsSql(dbType), QStringLiteral(":INT_SANO"), saNo, error))
        return QString();
    return q.value(0).toString();
}

QString FindLcSaNoSql() { return QStringLiteral(" SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO "); }

int FindLcSaNo(const QSqlDatabase &db, int lcNo, QSqlError *error)
{
    QSqlQuery q(db);
    if (!firstRow(q, FindLcSaNoSql(), QStringLiteral(":INT_LCNO"), lcNo, error))
        return 1;
    return VarToIntDef(q.value(0), 0);
}

QString SaLcCountSql() { return QStringLiteral(" SELECT COUNT(*) AS CNT FROM SCS_M_INTLC WHERE INT_SANO = :INT_SANO "); }

int SaLcCount(const QSqlDatabase &db, int saNo, QSqlError *error)
{
    QSqlQuery q(db);
    // COUNT(*) always yields a row, so -1 comes only from a failed prepare or run.
    if (!firstRow(q, SaLcCountSql(), QStringLiteral(":INT_SANO"), saNo, error))
        return -1;
    return VarToIntDef(q.value(0), 0);
}

QString SaSingleNodeSql()
{
    return QStringLiteral(" SELECT N.NODE_LAT, N.NODE_LNG FROM SCS_M_INTLC I "
                          "   JOIN SCS_M_NODE N ON I.NODE_ID = N.NODE_ID "
                          "  WHERE I.INT_SANO = :INT_SANO ");
}

bool SaSingleNodePos(const QSqlDatabase &db, int saNo, QString *lat, QString *lng, QSqlError *error)
{
    QSqlQuery q(db);
    // Only the first matching row is read. Returns false when the group has no intersection joined
    // to a node or the statement failed.
    if (!firstRow(q, SaSingleNodeSql(), QStringLiteral(":INT_SANO"), saNo, error))
        return false;
    if (lat)
        *lat = numberText(q.value(0));
    if (lng)
        *lng = numberText(q.value(1));
    return true;
}

} // namespace MainLists
