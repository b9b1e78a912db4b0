#include "plans/SaMembers.h"
#include "foundation/DbConnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include "core/grid/GridHelpers.h"
#include "core/texts/siLang.h"
#include "foundation/Cp949.h"
#include "foundation/JsEscape.h"

namespace SaMembers {

QString MembersSql()
{
    return QStringLiteral("SELECT INT_LCNO, INT_NAME, INT_SAINDEX, INT_SANO FROM SCS_M_INTLC WHERE INT_SANO = :SA_NO "
                          "ORDER BY INT_SAINDEX, INT_LCNO");
}

QList<QVariantList> NotGrouped(QSqlDatabase db, QString *error, QSqlError *sqlError)
{
    QList<QVariantList> rows;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT A.INT_LCNO, A.INT_NAME FROM SCS_M_INTLC A "
                               "LEFT JOIN SCS_M_SAOPERATE B ON A.INT_SANO = B.SA_NO WHERE B.SA_NO IS NULL"))) {
        // A closed connection leaves no error in Qt: StatementError gives it one.
        const QSqlError e = StatementError(q);
        if (error)
            *error = e.text();
        if (sqlError)
            *sqlError = e;
        return rows;
    }
    while (q.next())
        rows << QVariantList{q.value(0), q.value(1)};
    return rows;
}

bool Reorder(TGridModel &m, int from, int to)
{
    const int n = m.RecordCount();
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return false;
    const int idx = m.ColumnIndex(QStringLiteral("INT_SAINDEX"));
    const int lc = m.ColumnIndex(QStringLiteral("INT_LCNO"));
    const int s = m.Value(from, idx).toInt();
    const int t = m.Value(to, idx).toInt();
    // The records move whole, each with its values as read (the save compares the
    // stored row under its key with them); then the order numbers change as an
    // edit changes them.
    TGridModel::TRecords records = m.Records();
    records.move(from, to);
    m.BeginUpdate();
    m.RestoreRecords(records);
    for (int r = 0; r < n; ++r) {
        const QVariant v = m.Value(r, idx);
        int now = t;
        if (r != to) {
            const int i = v.toInt();
            const bool moves = t < s ? (t <= i && i < s) : (s < i && i <= t);
            if (!moves || v.isNull())
                continue;
            now = t < s ? i + 1 : i - 1;
        } else if (m.KeyValue(r).IsEmpty()) {
            m.SetValue(r, m.KeyValueIdx(), QVariant::fromValue(TRowKey{m.Value(r, lc)}));
        }
        m.SetValue(r, idx, now);
        m.SetValue(r, m.StateIdx(), RowState::Modified);
    }
    m.EndUpdate();
    return true;
}

int NextIndex(QSqlDatabase db, int group)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(" SELECT MAX(INT_SAINDEX)+1 AS MAX_VAL FROM SCS_M_INTLC WHERE INT_SANO = :INT_SANO "));
    q.bindValue(QStringLiteral(":INT_SANO"), group);
    ExecOrThrow(q);
    return q.next() ? q.value(0).toInt() : 0;
}

TStoredSet MemberRow(const TGridModel &m, int record)
{
    const TGridRow shown = m.Row(record);
    // (the values as read: those the operator's reorder changed, as they were loaded)
    const QVariantMap read = shown.Loaded.isEmpty() ? shown.Values : shown.Loaded;
    QVariantMap columns;
    for (const char *name : {"INT_LCNO", "INT_NAME", "INT_SAINDEX", "INT_SANO"})
        if (read.contains(QString::fromLatin1(name)))
            columns.insert(QString::fromLatin1(name), read.value(QString::fromLatin1(name)));
    const QVariant lcNo = shown.KeyValue.IsEmpty() ? read.value(QStringLiteral("INT_LCNO")) : shown.KeyValue.Part(0);
    columns.insert(QStringLiteral("INT_LCNO"), lcNo);
    TStoredSet set;
    set.Table = QStringLiteral("SCS_M_INTLC");
    set.Where = QStringLiteral("INT_LCNO = :INT_LCNO");
    set.Params = {{QStringLiteral(":INT_LCNO"), lcNo}};
    set.Key = {QStringLiteral("INT_LCNO")};
    set.AsRead = {columns};
    set.Name = siText(QStringLiteral("TfrmSA_E_Conf"), QStringLiteral("gtvLCListINT_LCNO.Caption"));
    return set;
}

QList<int> OtherMembers(const TGridModel &m, int record)
{
    QList<int> others;
    for (int r = 0; r < m.RecordCount(); ++r)
        if (r != record && !m.KeyValue(r).IsEmpty())
            others << m.KeyValue(r).Part(0).toInt();
    return others;
}

namespace {

// A member row gone under its number is looked for in its group as read (`groupRead`),
// among the rows the page did not read (`read`: the numbers of the group's members it
// read): one holding it as read was renumbered there.
void FollowInGroup(TStoredSet &member, const QVariant &groupRead, const QVariantList &read)
{
    if (!groupRead.isValid() || groupRead.isNull())
        return;
    member.FollowWhere = QStringLiteral("INT_SANO = :SA_READ");
    member.Params.insert(QStringLiteral(":SA_READ"), groupRead);
    member.NotFollowed = read;
}

} // namespace

bool MoveToGroup(QSqlDatabase db, const TStoredSet &member, int group, const QList<int> &others)
{
    // (the row as the page read it, or as the operator lets this console's move go over
    // it; one renumbered there is moved under its number now)
    TStoredSet compared = member;
    FollowInGroup(compared, member.AsRead.value(0).value(QStringLiteral("INT_SANO")),
                  QVariantList(others.cbegin(), others.cend()));
    QList<TStaleRow> renumbered, gone;
    if (!CompareStoredSet(db, compared, &renumbered, &gone))
        return false;
    // Yes to an intersection another console deleted finds no row to move (the page
    // shows four of its columns, never enough to store it again): false, said by the caller.
    if (!gone.isEmpty())
        return false;
    const QVariant lcNo = KeyNow(renumbered, member.Params.value(QStringLiteral(":INT_LCNO")));
    return ExecSqlOrThrow(db,
                          QStringLiteral("UPDATE SCS_M_INTLC SET INT_SANO = :INT_SANO, INT_SAINDEX = :INT_SAINDEX "
                                         "WHERE INT_LCNO = :INT_LCNO"),
                          {{QStringLiteral(":INT_SANO"), group},
                           {QStringLiteral(":INT_SAINDEX"), NextIndex(db, group)},
                           {QStringLiteral(":INT_LCNO"), lcNo}})
        > 0;
}

TGroupNodes ReadGroupNodes(QSqlDatabase db, int group)
{
    QSqlQuery q(db);
    q.prepare(group > 0 ? QStringLiteral("SELECT NODE_ID, NODE_SANO FROM SCS_M_NODE WHERE NODE_SANO = :NODE_SANO")
                        : QStringLiteral("SELECT NODE_ID, NODE_SANO FROM SCS_M_NODE WHERE NODE_SANO IS NOT NULL"));
    if (group > 0)
        q.bindValue(QStringLiteral(":NODE_SANO"), group);
    ExecOrThrow(q);
    TGroupNodes nodes;
    if (group > 0)
        nodes.insert(group, {});
    while (q.next())
        nodes[q.value(1).toInt()] << QVariantMap{{QStringLiteral("NODE_ID"), q.value(0)},
                                                 {QStringLiteral("NODE_SANO"), q.value(1)}};
    return nodes;
}

TStoredSet GroupNodes(int group, const TGroupNodes &asRead, const TGridModel *model, int record)
{
    TStoredSet set;
    set.Table = QStringLiteral("SCS_M_NODE");
    set.Where = QStringLiteral("NODE_SANO = :NODE_SANO");
    set.Params = {{QStringLiteral(":NODE_SANO"), group}};
    set.Key = {QStringLiteral("NODE_ID")};
    set.AsRead = asRead.value(group);
    set.Name = siText(QStringLiteral("TfrmSA_E_Conf"), QStringLiteral("strGroupNodes")).arg(group);
    set.Model = model;
    set.Record = record;
    return set;
}

namespace {

// The map nodes' reference to the group cleared (worked out, no value the window shows
// or the operator typed), once the group's nodes are found as the page read them or
// the operator lets this console clear them: false when they are left as they stand.
bool ClearGroupNodes(QSqlDatabase db, const TStoredSet &nodes)
{
    if (!CompareStoredSet(db, nodes))
        return false;
    ExecSqlOrThrow(db, QStringLiteral(" UPDATE SCS_M_NODE SET NODE_SANO = NULL WHERE NODE_SANO = :NODE_SANO "),
                   nodes.Params);
    return true;
}

} // namespace

void SaveGroupRow(QSqlDatabase db, const TGridRow &row, const TGroupNodes &nodes, const TGridModel *model)
{
    const QVariantMap values{{QStringLiteral(":SA_NO"), row["SA_NO"].toString().trimmed().toInt()},
                             {QStringLiteral(":SA_NAME"), row["SA_NAME"].toString()}};
    const QVariantMap key{{QStringLiteral(":KEY_VALUE"), row.KeyValue.Part(0).toString().trimmed().toInt()}};
    switch (row.State) {
    case TRowState::Modified: {
        QVariantMap p = values;
        p.insert(key);
        ExecSqlOrThrow(db,
                       QStringLiteral("UPDATE SCS_M_SAOPERATE SET SA_NO = :SA_NO, SA_NAME = :SA_NAME "
                                      "WHERE SA_NO = :KEY_VALUE"),
                       p);
        break;
    }
    case TRowState::Inserted:
        ExecSqlOrThrow(db, QStringLiteral("INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME) VALUES (:SA_NO, :SA_NAME)"),
                       values);
        break;
    case TRowState::Deleted: {
        // The group's nodes go with its row: compared first, so that a change of either
        // is named in the one question, and a No to either keeps both as they stand.
        const int group = key.value(QStringLiteral(":KEY_VALUE")).toInt();
        const TStoredSet groupNodes = GroupNodes(group, nodes, model, row.Record);
        const bool nodesAsRead = CompareStoredSet(db, groupNodes);
        ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM SCS_M_SAOPERATE WHERE SA_NO = :KEY_VALUE "), key);
        if (nodesAsRead)
            ClearGroupNodes(db, groupNodes);
        break;
    }
    case TRowState::Unchanged:
        break;
    }
}

std::unique_ptr<TStoredRows> NewOutlineRow()
{
    const TGridColumn group
        = TGridColumn(QStringLiteral("SA_NO"))
              .Cap(siText(QStringLiteral("TfrmSA_E_Conf"), QStringLiteral("gtvSAListSA_NO.Caption")));
    return std::make_unique<TStoredRows>(QStringLiteral("SCS_M_SAOPERATE"), QStringList{QStringLiteral("SA_NO")},
                                         QStringList{QStringLiteral("SA_LATLNGS")}, TGridColumns{group});
}

void ReadOutlineRow(TStoredRows *row, int group, const QVariant &stored)
{
    row->Clear();
    row->AddRead({group}, {{QStringLiteral("SA_LATLNGS"), stored}}, true);
}

// The members the save writes as the page read them, compared as one set by their
// numbers (each row of it going with its member's row: named in the question with the
// row the grid save writes, sharing its answer; its changes are the grid save's own
// compare) and, one gone under its number, followed in the group (FollowInGroup: one
// renumbered there is named renumbered); then the group's members as a set: one
// another console put in the group since is named in the question with the rows
// written (those read lose nothing: each written one is compared on its own, the
// others are not written; a member written that another console renumbered is named
// with its row). Two compares, however many members are written.
// False: No leaves the group's order as it stands, none of the rows written.
bool GroupMembersAsRead(QSqlDatabase db, int group, const TGridModel &m)
{
    QVariantList read; // the numbers of the members read, made once
    bool writes = false;
    for (int r = 0; r < m.RecordCount(); ++r) {
        const TGridRow row = m.Row(r);
        writes = writes || row.State != TRowState::Unchanged;
        if (!row.KeyValue.IsEmpty())
            read << row.KeyValue.Part(0).toInt();
    }
    if (!writes)
        return true; // no member written: nothing of the group's order to compare
    TStoredSet members;
    QStringList written;
    for (int r = 0; r < m.RecordCount(); ++r) {
        if (m.Row(r).State != TRowState::Modified || m.KeyValue(r).IsEmpty())
            continue;
        const TStoredSet member = MemberRow(m, r);
        if (members.Table.isEmpty())
            members = member;
        else
            members.AsRead << member.AsRead;
        members.Records << r;
        written << QString::number(member.Params.value(QStringLiteral(":INT_LCNO")).toInt());
    }
    QVariantList left = read;
    if (!written.isEmpty()) {
        members.Where = QStringLiteral("INT_LCNO IN (%1)").arg(written.join(QLatin1Char(',')));
        members.Params.clear();
        members.Compared = {QStringLiteral("INT_LCNO")};
        members.Model = &m;
        FollowInGroup(members, group, read);
        QList<TStaleRow> renumbered;
        // (false: named with their rows or left out with them, which the grid save does too)
        CompareStoredSet(db, members, &renumbered);
        for (const TStaleRow &moved : std::as_const(renumbered))
            left << moved.NewKey.Part(0).toInt();
    }
    TStoredSet set;
    set.Table = QStringLiteral("SCS_M_INTLC");
    set.Where = QStringLiteral("INT_SANO = :INT_SANO");
    set.Params = {{QStringLiteral(":INT_SANO"), group}};
    set.Key = {QStringLiteral("INT_LCNO")};
    set.Name = siText(QStringLiteral("TfrmSA_E_Conf"), QStringLiteral("gtvLCListINT_LCNO.Caption"));
    QStringList numbers;
    for (const QVariant &n : std::as_const(left))
        numbers << QString::number(n.toInt());
    if (!numbers.isEmpty())
        set.Where += QStringLiteral(" AND INT_LCNO NOT IN (%1)").arg(numbers.join(QLatin1Char(',')));
    return CompareStoredSet(db, set);
}

int SaveMembers(QSqlDatabase db, int group, const TGridModel &m, const TGroupNodes &nodes, TStoredRows *outlineRow,
                const QString *outline, QList<int> *gone)
{
    int written = 0;
    if (outline) {
        // Zero bytes, not NULL, when no outline is held (an empty array that is not null).
        // Stored as CP949 (what every reader decodes); a character without a CP949 form
        // fails the save rather than being stored as "?".
        char32_t code = 0;
        if (Cp949FirstUnfit(*outline, &code) >= 0)
            throw EGridSaveError(siText(QStringLiteral("TfrmSA_E_Conf"), QStringLiteral("IDS_OutlineUnfit"))
                                     .arg(QString::number(group), QString::fromUcs4(&code, 1), CodePointName(code)));
        QByteArray bytes = ToCp949(*outline);
        if (bytes.isNull())
            bytes = QByteArray("");
        if (!outlineRow || !outlineRow->Take({group}, {{QStringLiteral("SA_LATLNGS"), QVariant(bytes)}}))
            throw EGridSaveError(QStringLiteral("SA_NO %1: no outline read").arg(group));
        written += outlineRow->Write(db);
    }
    // (the map nodes' reference to the group, worked out from its members on every save:
    // the nodes as the page read them with the members)
    ClearGroupNodes(db, GroupNodes(group, nodes));
    const int idx = m.ColumnIndex(QStringLiteral("INT_SAINDEX"));
    for (int r = 0; r < m.RecordCount(); ++r) {
        // A stored NULL reads as a null number whose text is "0": empty all the same.
        if (m.Value(r, idx).isNull() || m.Text(r, idx).trimmed().isEmpty())
            throw EGridSaveError(QStringLiteral("INT_LCNO %1: INT_SAINDEX").arg(m.KeyValue(r).Text()));
    }
    // The group's members as the page read them, compared as a set: one another console
    // put in the group since is named in the question with the rows written (those read
    // lose nothing: each written one is compared on its own, the others are not
    // written); No leaves the group's order as it stands, none of the rows written.
    if (!GroupMembersAsRead(db, group, m))
        return written;
    int notStored = 0;
    const TGridSaveResult saved = SaveGridRows(m, db, [&](const TGridRow &row) {
        if (row.IsInserted()) {
            // Yes to a member another console deleted: the page holds four of its
            // columns, never enough to store it again; told to the operator instead.
            ++notStored;
            if (gone)
                *gone << row.KeyValue.Part(0).toInt();
            return;
        }
        ExecSqlOrThrow(db,
                       QStringLiteral("UPDATE SCS_M_INTLC SET INT_SANO = :INT_SANO, INT_SAINDEX = :INT_SAINDEX "
                                      "WHERE INT_LCNO = :KEY_VALUE"),
                       {{QStringLiteral(":INT_SANO"), group},
                        {QStringLiteral(":INT_SAINDEX"), row.Text(QStringLiteral("INT_SAINDEX")).trimmed().toInt()},
                        {QStringLiteral(":KEY_VALUE"), row.KeyValue.Part(0).toInt()}});
    });
    if (!saved.Ok)
        ThrowSaveFailure(saved.Error, saved.DbError);
    return written + saved.Count - notStored;
}

bool ResetOutline(QSqlDatabase db, int group, bool existed, const QVariant &asRead, const QVariant &name,
                  const QList<int> &others)
{
    TStoredSet outline;
    outline.Table = QStringLiteral("SCS_M_SAOPERATE");
    outline.Where = QStringLiteral("SA_NO = :SA_NO");
    outline.Params = {{QStringLiteral(":SA_NO"), group}};
    outline.Key = {QStringLiteral("SA_NO")};
    if (existed) {
        outline.AsRead = {{{QStringLiteral("SA_NO"), group}, {QStringLiteral("SA_LATLNGS"), asRead}}};
        // (the group's name only tells the row renumbered there: a name changed there
        // leaves the outline to reset)
        if (name.isValid()) {
            outline.AsRead.first().insert(QStringLiteral("SA_NAME"), name);
            outline.Compared = {QStringLiteral("SA_NO"), QStringLiteral("SA_LATLNGS")};
        }
    }
    outline.Name = siText(QStringLiteral("TfrmSA_E_Conf"), QStringLiteral("gtvSAListSA_NO.Caption"));
    // Gone under its number: looked for among the groups of its name as read that the
    // page did not read, where one holding it as read was renumbered there.
    if (existed && name.isValid() && !name.isNull()) {
        outline.FollowWhere = QStringLiteral("SA_NAME = :SA_NAME");
        outline.Params.insert(QStringLiteral(":SA_NAME"), name);
        outline.NotFollowed = QVariantList(others.cbegin(), others.cend());
    }
    QList<TStaleRow> renumbered, gone;
    if (!CompareStoredSet(db, outline, &renumbered, &gone))
        return false;
    // (Yes to a group deleted there resets nothing: false, said by the caller; one
    // renumbered there is reset under its number now)
    if (!gone.isEmpty())
        return false;
    ExecSqlOrThrow(db, QStringLiteral(" UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = NULL WHERE SA_NO = :SA_NO "),
                   {{QStringLiteral(":SA_NO"), KeyNow(renumbered, group)}});
    return true;
}

QString StoredOutline(QSqlDatabase db, int group, bool *exists, QVariant *stored)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(" SELECT SA_LATLNGS FROM SCS_M_SAOPERATE WHERE SA_NO = :SA_NO "));
    q.bindValue(QStringLiteral(":SA_NO"), group);
    const bool found = q.exec() && q.next();
    if (exists)
        *exists = found;
    if (stored)
        *stored = found ? q.value(0) : QVariant();
    return found && !q.value(0).isNull() ? BlobText(q.value(0)) : QString();
}

QString OutlineLoadScript(const QString &outline)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(outline.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return QString();
    // Written out again by the JSON writer: "</script>" and the line separators
    // come out escaped or as plain string content, never as code.
    QString json = QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    json.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    json.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    json.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return QStringLiteral(" var SAGeoJSON = ") + json
        + QStringLiteral("; var ids = ((SAGeoJSON.properties || {}).linkList || '').split(',');"
                         " for (var id in linkObj) { if (ids.indexOf(linkObj[id].feature.properties.LINK_ID) >= 0)"
                         " { LCList.push(linkObj[id]); linkObj[id].setStyle({color: '#ff0000'}); } } ");
}

namespace {

const char *const kEmptyCollection = "{\"type\":\"FeatureCollection\",\"features\":[]}";

// A layer's GeoJSON as a page value: parsed in the page from a string literal,
// an empty collection when it does not parse.
QString GeoJsonValue(const QString &text)
{
    const QString t = text.trimmed().isEmpty() ? QString::fromLatin1(kEmptyCollection) : text;
    return QStringLiteral("(function () { try { return JSON.parse(") + JsStr(t)
        + QStringLiteral("); } catch (e) { return ") + QString::fromLatin1(kEmptyCollection)
        + QStringLiteral("; } })()");
}

} // namespace

QString SetupScript(const TPageSetup &c)
{
    QString s;
    s += QStringLiteral(" initialize(%1, %2, %3, %4, %5); ")
             .arg(JsNumText(c.Lat), JsNumText(c.Lng), JsNumText(c.Zoom), JsStr(c.TileUrl), JsStr(c.MapName));
    if (!c.Bounds.IsEmpty())
        s += QStringLiteral(" map.setMaxBounds([[%1, %2], [%3, %4]]); ")
                 .arg(JsNumText(c.Bounds.FSouth.trimmed()), JsNumText(c.Bounds.FWest.trimmed()),
                      JsNumText(c.Bounds.FNorth.trimmed()), JsNumText(c.Bounds.FEast.trimmed()));
    s += QStringLiteral(" var LCList = []; var linkObj = {}; ");
    s += QStringLiteral(" var nodeObj = {}, lcObj = {}; var nodeXhr, linkXhr, lcXhr; ");
    s += QStringLiteral(" var linkLayer = L.featureGroup().addTo(map); ");
    s += QStringLiteral(" L.geoJson(") + GeoJsonValue(c.LinkGeoJson) + QStringLiteral(R"JS(, {
  style: { weight: 3, opacity: 0.7, color: "#548cba" },
  onEachFeature: function (feature, layer) {
    var p = feature.properties || {};
    linkObj[String(p.LINK_ID)] = layer;
    layer.on("click", function (e) {
      if (e && e.originalEvent) { L.DomEvent.stop(e); }
      var otherOne = null;
      for (var id in linkObj) {
        var q = linkObj[id].feature.properties || {};
        if (q.F_NODE === p.T_NODE && q.T_NODE === p.F_NODE) { otherOne = linkObj[id]; break; }
      }
      var at = LCList.indexOf(layer);
      if (at >= 0) {
        LCList.splice(at, 1);
        layer.setStyle({ color: "#548cba" });
        if (otherOne) {
          var o = LCList.indexOf(otherOne);
          if (o >= 0) { LCList.splice(o, 1); otherOne.setStyle({ color: "#548cba" }); }
        }
      } else {
        LCList.push(layer);
        layer.setStyle({ color: "#ff0000" });
        if (otherOne) { LCList.push(otherOne); otherOne.setStyle({ color: "#ff0000" }); }
      }
      window.modified();
      window.drawSA();
    });
  }
}); )JS");
    s += QStringLiteral(" var nodeLayer = L.featureGroup().addTo(map); ");
    s += QStringLiteral(" L.geoJson(") + GeoJsonValue(c.NodeGeoJson) + QStringLiteral(R"JS(, {
  style: { weight: 2, opacity: 0.5, color: "#ff0000", fillOpacity: 1, fillColor: "#f5c272", interactive: false },
  pointToLayer: function (feature, latlng) { return L.circleMarker(latlng, { radius: 3, interactive: false }); },
  onEachFeature: function (feature, layer) {
    var p = feature.properties || {};
    nodeObj[String(p.NODE_ID)] = layer;
    layer.bindTooltip(String(p.NODE_NAME === undefined || p.NODE_NAME === null ? "" : p.NODE_NAME));
  }
}); )JS");
    s += QStringLiteral(" var LCoptions = { color: %1, fillColor: %1, interactive: false, clickable: false }; ")
             .arg(JsStr(c.MarkerColor));
    s += QStringLiteral(" var LCLayer = new L.FeatureGroup(); ");
    s += QStringLiteral(" map.addLayer(LCLayer); ");
    for (const TPageMarker &m : c.Markers) {
        const QString name = QStringLiteral("LC%1").arg(m.LcNo);
        s += QStringLiteral(" LCoptions.radius = %1; LCoptions.text = { text: %2, attr: { dx: 0, dy: 0, "
                            "class: \"LC-Marker-Label\" }, style: { fill: \"black\" } }; "
                            "LCoptions.numberOfSides = %3; var %4 = new L.lcMarker(new L.LatLng(%5, %6), "
                            "LCoptions); lcObj[\"%4\"] = %4; ")
                 .arg(JsNum(m.Radius), JsStr(m.Name), JsNum(m.Sides), name, JsNumText(m.Lat), JsNumText(m.Lng));
    }
    s += QStringLiteral(" var SALayer = new L.featureGroup(); ");
    s += QStringLiteral(" map.addLayer(SALayer); ");
    s += QStringLiteral(" var baseUrl = ")
        + JsStr(QStringLiteral("http://127.0.0.1:%1/datasnap/rest/TServerMethods/").arg(c.AppPort))
        + QStringLiteral("; var layerZoomOffset = ") + JsNum(c.ZoomOffset) + QStringLiteral(";");
    s += QStringLiteral(R"JS(
function listOfAnswer(data) {
  if (!data || data.result === undefined || data.result === null) { return []; }
  var r = Array.isArray(data.result) ? data.result[0] : data.result;
  if (typeof r === "string") { try { r = JSON.parse(r); } catch (err) { return []; } }
  return (r && Array.isArray(r.list)) ? r.list : [];
}
function fillLayer(layer, list, objects, prefix) {
  layer.clearLayers();
  for (var i = 0; i < list.length; i++) {
    var l = objects[prefix + String(list[i])];
    if (l) { layer.addLayer(l); }
  }
  nodeLayer.bringToBack(); linkLayer.bringToBack(); SALayer.bringToBack();
}
function getAxLayer(e) {
  if (nodeXhr) { nodeXhr.abort(); }
  if (linkXhr) { linkXhr.abort(); }
  if (lcXhr) { lcXhr.abort(); }
  if (map.getZoom() > map.getMaxZoom() - layerZoomOffset) {
    var box = map.getBounds().toBBoxString();
    nodeXhr = $.ajax({ url: baseUrl + "NodeList/" + box, dataType: "json",
      success: function (data) { fillLayer(nodeLayer, listOfAnswer(data), nodeObj, ""); } });
    linkXhr = $.ajax({ url: baseUrl + "LinkList/" + box, dataType: "json",
      success: function (data) { fillLayer(linkLayer, listOfAnswer(data), linkObj, ""); } });
    lcXhr = $.ajax({ url: baseUrl + "LCList/" + box, dataType: "json",
      success: function (data) { fillLayer(LCLayer, listOfAnswer(data), lcObj, "LC"); } });
  } else {
    nodeLayer.clearLayers(); linkLayer.clearLayers(); LCLayer.clearLayers();
  }
}
map.on("moveend", getAxLayer);
map.fire("moveend");
)JS");
    s += QStringLiteral(" window.loadEnd(); ");
    return s;
}

QString ClearOutlineScript()
{
    return QStringLiteral(" for (var i = 0; i < LCList.length; i++) { LCList[i].setStyle({color: \"#548cba\"}); }"
                          " LCList = []; SALayer.clearLayers(); ");
}

QString DrawOutlineScript(const TOutlineStyle &style, bool sync)
{
    QString s
        = QStringLiteral(
              " SALayer.clearLayers(); sel = []; var saLines = [];"
              " for (var i = 0; i < LCList.length; i++) {"
              "   sel.push(String(LCList[i].feature.properties.LINK_ID));"
              "   var pts = LCList[i].getLatLngs(); var line = [];"
              "   for (var j = 0; j < pts.length; j++) { if (pts[j].lat !== undefined) { line.push([pts[j].lat, "
              "pts[j].lng]); } }"
              "   saLines.push(line); }"
              " SA = L.polyline(saLines, {color: %1, weight: %2, opacity: %3, smoothFactor: 1, interactive: false});"
              " SALayer.addLayer(SA); SALayer.bringToBack(); ")
              .arg(JsStr(style.Color), JsNum(style.Width), JsNum(style.Opacity));
    if (sync)
        s += QStringLiteral(" SAGeoJSON = SA.toGeoJSON(); SAGeoJSON.properties[\"linkList\"] = sel.join(\",\");"
                            " window.sync(JSON.stringify(SAGeoJSON)); ");
    return s;
}

QString FitOutlineScript()
{
    return QStringLiteral(" map.fitBounds(SA.getBounds(), {maxZoom: map.getZoom()})");
}

QString PanToScript(const QString &lat, const QString &lng)
{
    return QStringLiteral(" map.panTo(new L.LatLng(") + JsNumText(lat) + QStringLiteral(",") + JsNumText(lng)
        + QStringLiteral("))");
}

} // namespace SaMembers
