/*
 * Moves an intersection's movement arrows between the database, the live record and the map page's
 * scripts. LoadMovements fills a fixed plan-class, phase and ring block from the movement query,
 * and the script builders turn one plan class of that block into page calls. A save runs in this
 * order. NewPointsRead builds the snapshot and ReadPoints fills it. TMvmtSaver::Begin resets the
 * saver, and Handle collects each "savePoint" message until "Done". Write then compares the
 * collected points with the snapshot and the stored rows before updating them. TMvmtSettings keeps
 * the window's drawing settings in one section of the settings file.
 */
#include "intersection/PhaseMvmt.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

#include "core/grid/GridControllerUnit.h"
#include "core/db/SqlDialect.h"
#include "core/grid/GridHelpers.h"
#include "core/texts/siLang.h"
#include "foundation/IniFile.h"
#include "foundation/JsEscape.h"
#include "foundation/QuorvalBase.h"

namespace PhaseMvmt {

namespace {

// A NULL column becomes an empty QString, so the later trimmed().isEmpty() head-point check treats
// NULL and blank alike.
QString TextOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Gives the digit at index, or 0 when the string is too short or the character is not a digit. For
// example, with "mvmt213", index 4 gives 2, index 5 gives 1 and index 6 gives 3. Only one
// character is read, so only ArrowName's single-digit form parses back.
int DigitAt(const QString &s, int index)
{
    return index < s.size() && s.at(index).isDigit() ? s.at(index).digitValue() : 0;
}

} // namespace

QStringList PlanClassTexts(TLcTypeEx type)
{
    const QString table = QStringLiteral("TfrmTCDV_E_PhaseMvmt");
    // The general plan always comes first. The 2004 and unknown types add only IDS_0, and any
    // other type adds IDS_1 to IDS_6, so the list has two or seven entries. A class number is its
    // index + 1.
    QStringList list{siText(table, QStringLiteral("strGeneralPlan"))};
    if (type == lct2004 || type == lctNone)
        return list << siText(table, QStringLiteral("IDS_0"));
    for (int i = 1; i <= 6; ++i)
        list << siText(table, QStringLiteral("IDS_%1").arg(i));
    return list;
}

QString ArrowName(int planClass, int phase, int ring)
{
    // The numbers are joined with no separator: (2, 3, 1) gives "mvmt231". ParseSavePoint reads
    // them back from positions 4 to 6, so each must be a single digit.
    return QStringLiteral("mvmt%1%2%3").arg(planClass).arg(phase).arg(ring);
}

bool LoadMovements(QSqlDatabase db, int lcNo, TMovementBlock *block, QString *error)
{
    *block = TMovementBlock{};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(TLC_INFO_SET::MovementSql(true))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        // Columns are read by position. Columns 1 to 3 are the key and column 4 is the movement
        // number. Columns 6 to 19 are the points, angles, splits, yellow and link. Columns 0 and 5
        // are not read.
        const int planClass = q.value(1).toInt(), phase = q.value(2).toInt(), ring = q.value(3).toInt();
        const int flow = q.value(4).toInt();
        // Rows outside the block's bounds, or with a movement number outside 1 to 18, are skipped.
        // This keeps the index arithmetic below in range. A later row with the same key overwrites
        // an earlier one.
        if (planClass < 1 || planClass > MVMT_PLAN_CLASSES || phase < 1 || phase > MVMT_PHASES || ring < 1
            || ring > MVMT_RINGS || flow < 1 || flow > 18)
            continue;
        TMovement &m = (*block)[planClass - 1][phase - 1][ring - 1];
        m.mvmt_no = flow;
        // Movements 17 and 18 get phase type 1; every other movement gets 0.
        m.phase_type = quint8(flow == 17 || flow == 18 ? 1 : 0);
        m.head_lat = TextOf(q.value(6));
        m.head_lng = TextOf(q.value(7));
        m.mid_lat = TextOf(q.value(8));
        m.mid_lng = TextOf(q.value(9));
        m.end_lat = TextOf(q.value(10));
        m.end_lng = TextOf(q.value(11));
        m.label_lat = TextOf(q.value(12));
        m.label_lng = TextOf(q.value(13));
        m.head_angle = TextOf(q.value(14));
        m.end_angle = TextOf(q.value(15));
        // NULL or non-numeric splits and yellow read as 0 through toInt.
        m.min_split = q.value(16).toInt();
        m.max_split = q.value(17).toInt();
        m.yellow = q.value(18).toInt();
        m.link_id = TextOf(q.value(19));
    }
    return true;
}

const QStringList &PointColumns()
{
    // This order is shared by TSavePoint::Values, the snapshot's grid columns and every SQL column
    // list built here. PointMembers must stay index-aligned with it.
    static const QStringList c{"INT_HEAD_LAT", "INT_HEAD_LNG",  "INT_MIDDLE_LAT", "INT_MIDDLE_LNG", "INT_END_LAT",
                               "INT_END_LNG",  "INT_LABEL_LAT", "INT_LABEL_LNG",  "INT_HEAD_ANGLE", "INT_END_ANGLE"};
    return c;
}

const QStringList &PointMembers()
{
    // Entry i is the JSON member whose text is stored in PointColumns()[i].
    static const QStringList m{"headPointLat", "headPointLng",  "middlePointLat", "middlePointLng", "endPointLat",
                               "endPointLng",  "labelPointLat", "labelPointLng",  "headAngle",      "endAngle"};
    return m;
}

bool ParseSavePoint(const QString &json, TSavePoint *point)
{
    QJsonParseError err;
    // Invalid JSON or a non-object payload returns false and leaves *point untouched.
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    point->Name = o.value(QStringLiteral("name")).toString();
    // The key comes from the name, not from separate members: "mvmt231" gives plan class 2, phase
    // 3, ring 1. A short or non-digit name yields 0s, which later match no row that was read.
    point->PlanClass = DigitAt(point->Name, 4);
    point->Phase = DigitAt(point->Name, 5);
    point->Ring = DigitAt(point->Name, 6);
    point->Values.clear();
    for (const QString &member : PointMembers())
        point->Values << o.value(member).toVariant().toString();
    return true;
}

void TMvmtSaver::Begin()
{
    // Must run before each save's messages; otherwise the previous save's points would be written
    // again.
    FOk = true;
    FError.clear();
    FPoints.clear();
    FUpdated = 0;
}

TMvmtSaver::TKind TMvmtSaver::Handle(const QString &message)
{
    // Only an exact "Done" ends collection. A message without the "savePoint" prefix before its
    // first colon is ignored, for example other console logging.
    if (message == QLatin1String("Done"))
        return Done;
    const int colon = message.indexOf(QLatin1Char(':'));
    if (colon < 0 || message.left(colon) != QLatin1String("savePoint"))
        return Ignored;
    TSavePoint point;
    // A bad payload is still reported as SavePoint and is not kept. It records the failure that
    // Write returns, and later messages are still collected.
    if (!ParseSavePoint(message.mid(colon + 1), &point)) {
        FOk = false;
        FError = QStringLiteral("savePoint: not a JSON object");
        return SavePoint;
    }
    FPoints << point;
    return SavePoint;
}

std::shared_ptr<TStoredRows> NewPointsRead(const QStringList &planClasses)
{
    const QString table = QStringLiteral("TfrmTCDV_E_PhaseMvmt");
    QList<TGridItem> classes;
    // Plan-class choices number the texts from 1, matching PlanClassTexts' index + 1. The ring
    // choices show 1 as A and 2 as B.
    for (int i = 0; i < planClasses.size(); ++i)
        classes << TGridItem{i + 1, planClasses.at(i)};
    const TGridColumns named{
        TGridColumn(QStringLiteral("INT_PLANCLSS")).Cap(siText(table, QStringLiteral("Caption"))).Choices(classes),
        TGridColumn(QStringLiteral("INT_PHASENO")).Cap(siText(table, QStringLiteral("colPhase"))),
        TGridColumn(QStringLiteral("INT_RING"))
            .Cap(siText(table, QStringLiteral("colRing")))
            .Choices({{1, QStringLiteral("A")}, {2, QStringLiteral("B")}})};
    // The snapshot key is intersection, plan class, phase and ring in that order. Write builds its
    // TRowKey in the same order to find a record.
    return std::make_shared<TStoredRows>(QStringLiteral("SCS_M_INTPHASE"),
                                         QStringList{QStringLiteral("INT_LCNO"), QStringLiteral("INT_PLANCLSS"),
                                                     QStringLiteral("INT_PHASENO"), QStringLiteral("INT_RING")},
                                         PointColumns(), named);
}

bool ReadPoints(QSqlDatabase db, int lcNo, TStoredRows *points, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Columns 0 to 2 are the key, and columns from 3 onward follow PointColumns, which the loop
    // below relies on.
    q.prepare(QStringLiteral("SELECT INT_PLANCLSS, INT_PHASENO, INT_RING, %1 FROM SCS_M_INTPHASE WHERE INT_LCNO = "
                             ":INT_LCNO ORDER BY INT_PLANCLSS, INT_PHASENO, INT_RING")
                  .arg(PointColumns().join(QStringLiteral(", "))));
    q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // The snapshot is cleared only after the query has run, so on failure it keeps its earlier
    // rows.
    points->Clear();
    while (q.next()) {
        QVariantMap values;
        for (int i = 0; i < PointColumns().size(); ++i)
            values.insert(PointColumns().at(i), q.value(3 + i));
        // Values keep their NULLs as read, and SameValue later tells them apart from empty text.
        points->AddRead({lcNo, q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()}, values, true);
    }
    return true;
}

namespace {

// A stored value and another exactly alike: both NULL, or both stored with the same text.
bool SameValue(const QVariant &a, const QVariant &b)
{
    // For example, NULL and "" differ, while a stored 12 and the text "12" match.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toString() == b.toString();
}

TDBType DbTypeOf(const QSqlDatabase &db)
{
    // The MySQL and MariaDB drivers map to dtMariaDB and QOCI maps to dtOracle. Any other driver
    // falls back to dtTibero, which selects the locking syntax for LockRowsSql.
    const QString driver = db.driverName();
    if (driver == QLatin1String("QMYSQL") || driver == QLatin1String("QMARIADB"))
        return dtMariaDB;
    return driver == QLatin1String("QOCI") ? dtOracle : dtTibero;
}

} // namespace

TStaleRow TMvmtSaver::StaleOf(const TChanged &c, TStaleKind kind) const
{
    // Names the arrow by FRead's model, record and key, so Holds can match it against the
    // operator's answers. It needs FRead to be set, which Write checks.
    return TStaleRow{FRead->Model(), c.Record, FRead->Model()->KeyValue(c.Record), kind, {}};
}

TMvmtSaver::TStored TMvmtSaver::StoredAsRead(QSqlDatabase db, const TChanged &c, TStaleKind *kind) const
{
    const TSavePoint &point = FPoints.at(c.Point);
    const TGridModel *m = FRead->Model();
    QSqlQuery q(db);
    // The row is read through LockRowsSql inside the caller's transaction, so a write after this
    // check happens in that same transaction.
    q.prepare(LockRowsSql(DbTypeOf(db), QStringLiteral("SCS_M_INTPHASE"),
                          QStringLiteral("INT_LCNO = :INT_LCNO AND INT_PLANCLSS = :INT_PLANCLSS AND INT_PHASENO = "
                                         ":INT_PHASENO AND INT_RING = :INT_RING")));
    q.bindValue(QStringLiteral(":INT_LCNO"), FLcNo);
    q.bindValue(QStringLiteral(":INT_PLANCLSS"), point.PlanClass);
    q.bindValue(QStringLiteral(":INT_PHASENO"), point.Phase);
    q.bindValue(QStringLiteral(":INT_RING"), point.Ring);
    ExecOrThrow(q);
    // No row means the row was deleted since it was read. That is reported as Deleted and is never
    // AsRead.
    if (!q.next()) {
        *kind = TStaleKind::Deleted;
        return Other;
    }
    // All ten columns must match for either verdict. Kind is set to Changed whenever the row
    // exists; callers ignore it when the verdict is AsRead or AsMine.
    bool asRead = true, asMine = true;
    for (int i = 0; i < PointColumns().size(); ++i) {
        const QVariant stored = q.value(PointColumns().at(i));
        asRead = asRead && SameValue(stored, m->Value(c.Record, m->ColumnIndex(PointColumns().at(i))));
        asMine = asMine && SameValue(stored, point.Values.value(i));
    }
    *kind = TStaleKind::Changed;
    return asRead ? AsRead : asMine ? AsMine : Other;
}

void TMvmtSaver::WritePoint(QSqlDatabase db, const TChanged &c, bool insert)
{
    const TSavePoint &point = FPoints.at(c.Point);
    // (the row as read, compared as a set of one: as read, or this console's by the operator's Yes)
    const TGridModel *m = FRead->Model();
    // CompareStoredSet checks the row against the snapshot once more before writing. A mismatch
    // throws a stale-row error naming this arrow: Deleted on the insert path, Changed otherwise.
    TStoredSet row;
    row.Table = QStringLiteral("SCS_M_INTPHASE");
    row.Where = QStringLiteral("INT_LCNO = :INT_LCNO AND INT_PLANCLSS = :INT_PLANCLSS AND INT_PHASENO = :INT_PHASENO "
                               "AND INT_RING = :INT_RING");
    row.Params = {{QStringLiteral(":INT_LCNO"), FLcNo},
                  {QStringLiteral(":INT_PLANCLSS"), point.PlanClass},
                  {QStringLiteral(":INT_PHASENO"), point.Phase},
                  {QStringLiteral(":INT_RING"), point.Ring}};
    row.Key = QStringList{QStringLiteral("INT_PLANCLSS"), QStringLiteral("INT_PHASENO"), QStringLiteral("INT_RING")};
    // The comparison set holds the key and the ten columns exactly as the snapshot has them, NULLs
    // included.
    QVariantMap asRead{{QStringLiteral("INT_PLANCLSS"), point.PlanClass},
                       {QStringLiteral("INT_PHASENO"), point.Phase},
                       {QStringLiteral("INT_RING"), point.Ring}};
    for (const QString &column : PointColumns())
        asRead.insert(column, m->Value(c.Record, m->ColumnIndex(column)));
    row.AsRead = {asRead};
    row.Model = m;
    row.Record = c.Record;
    if (!CompareStoredSet(db, row))
        throw EGridSaveError(StaleRowsError({StaleOf(c, insert ? TStaleKind::Deleted : TStaleKind::Changed)}));
    QVariantMap params;
    // Bind names are the column names prefixed with ':', matching the INSERT and UPDATE texts
    // built from the same list.
    for (int i = 0; i < PointColumns().size(); ++i)
        params.insert(QLatin1Char(':') + PointColumns().at(i), point.Values.value(i));
    params.insert(QStringLiteral(":INT_LCNO"), FLcNo);
    params.insert(QStringLiteral(":INT_PLANCLSS"), point.PlanClass);
    params.insert(QStringLiteral(":INT_PHASENO"), point.Phase);
    params.insert(QStringLiteral(":INT_RING"), point.Ring);
    if (insert) {
        // (its row deleted there, stored again with this console's arrow: key and points)
        QStringList marks;
        for (const QString &column : PointColumns())
            marks << QLatin1Char(':') + column;
        // FUpdated adds whatever ExecSqlOrThrow returns for the statement.
        FUpdated += ExecSqlOrThrow(
            db,
            QStringLiteral("INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, %1) VALUES "
                           "(:INT_LCNO, :INT_PLANCLSS, :INT_PHASENO, :INT_RING, %2)")
                .arg(PointColumns().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            params);
        return;
    }
    QStringList sets;
    for (const QString &column : PointColumns())
        sets << column + QStringLiteral(" = :") + column;
    // Only the ten point columns are set; the key columns and the row's other columns keep their
    // values.
    FUpdated += ExecSqlOrThrow(db,
                               QStringLiteral(" UPDATE SCS_M_INTPHASE SET ") + sets.join(QStringLiteral(", "))
                                   + QStringLiteral(" WHERE INT_LCNO = :INT_LCNO AND INT_PLANCLSS = :INT_PLANCLSS "
                                                    "AND INT_PHASENO = :INT_PHASENO AND INT_RING = :INT_RING"),
                               params);
}

bool TMvmtSaver::OthersToWrite(const TStaleRows &stale) const
{
    // Uses FChanged from the last Write, so the result means something only after a Write. Arrows
    // the operator was asked about (those in Found or LeftOut) do not count; any other changed
    // arrow means a No answer still has something to write.
    for (const TChanged &c : FChanged)
        if (!TStaleRows::Holds(stale.Found, FRead->Model(), c.Record)
            && !TStaleRows::Holds(stale.LeftOut, FRead->Model(), c.Record))
            return true;
    return false;
}

TTransactionResult TMvmtSaver::Write(QSqlDatabase db, TStaleRows *stale)
{
    // (the answers the rows written as sets take: CompareStoredSet)
    std::optional<TStaleRowsScope> scope;
    // The scope lasts for the whole call and is created only when the caller passes answers.
    if (stale)
        scope.emplace(stale);
    FUpdated = 0;
    TTransactionResult result;
    // A parse failure is kept in the result but does not stop the writing. Collected points are
    // still saved, and the failure is returned at the end unless an ending failure replaces it.
    if (!FOk) {
        result.Ok = false;
        result.Error = FError;
    }
    // Without the snapshot nothing can be compared, so nothing is written.
    if (!FRead) {
        result.Ok = false;
        result.Error = QStringLiteral("SCS_M_INTPHASE %1: the arrows' points were not read").arg(FLcNo);
        return result;
    }
    // The points the operator changed: an arrow of a row read whose texts differ from
    // its points as read.
    FChanged.clear();
    // An arrow counts as changed when any of its ten texts differs from the snapshot. Texts are
    // compared, not numbers: a latitude read as "37.5" and sent as "37.50" counts as changed.
    for (int i = 0; FRead && i < FPoints.size(); ++i) {
        const TSavePoint &point = FPoints.at(i);
        const TGridModel *m = FRead->Model();
        const int rec = m->FindKeyValue(TRowKey(QVariantList{FLcNo, point.PlanClass, point.Phase, point.Ring}));
        if (rec < 0)
            continue; // no phase row read: nothing inserted
        bool same = true;
        for (int k = 0; k < PointColumns().size(); ++k)
            same = same && SameValue(m->Value(rec, m->ColumnIndex(PointColumns().at(k))), point.Values.value(k));
        if (!same)
            FChanged << TChanged{i, rec};
    }
    // Asked first: every changed arrow compared before any is written.
    if (stale) {
        // The check pass runs in a transaction of its own. It adds only rows that differ from both
        // versions and have no answer yet.
        const TTransactionResult check = RunInTransaction(db, [&] {
            for (const TChanged &c : std::as_const(FChanged)) {
                TStaleKind kind = TStaleKind::Changed;
                const TGridModel *m = FRead->Model();
                if (StoredAsRead(db, c, &kind) == Other && !TStaleRows::Holds(stale->Overwrite, m, c.Record)
                    && !TStaleRows::Holds(stale->LeftOut, m, c.Record) && !TStaleRows::Holds(stale->Found, m, c.Record))
                    stale->Found << StaleOf(c, kind);
            }
        });
        if (!check.Ok)
            return check;
        // When unanswered arrows were found, nothing is written: the caller asks the operator and
        // calls Write again with the answers. The returned result may still carry a parse failure.
        if (!stale->Found.isEmpty())
            return result;
    }
    for (const TChanged &c : std::as_const(FChanged)) {
        const TGridModel *m = FRead->Model();
        if (stale && TStaleRows::Holds(stale->LeftOut, m, c.Record))
            continue; // the operator keeps it as the other console stored it
        // Each arrow is written in its own transaction and re-reads its row, because the row may
        // have changed since the check pass.
        const TTransactionResult tx = RunInTransaction(db, [&] {
            TStaleKind kind = TStaleKind::Changed;
            const TStored stored = StoredAsRead(db, c, &kind);
            // Already stored as this console has it, so there is nothing to write.
            if (stored == AsMine)
                return; // (stored as this console has it already)
            if (stored == AsRead) {
                WritePoint(db, c, false);
                return;
            }
            if (!stale)
                throw EGridSaveError(StaleRowsError({StaleOf(c, kind)}));
            // With an overwrite answer, a deleted row is inserted again and a changed row is
            // updated.
            if (TStaleRows::Holds(stale->Overwrite, m, c.Record)) {
                WritePoint(db, c, kind == TStaleKind::Deleted);
                return;
            }
            // touched there after the check: asked about in a run of its own
            if (!TStaleRows::Holds(stale->Found, m, c.Record))
                stale->Found << StaleOf(c, kind);
        });
        if (tx.Ok)
            continue;
        // the first failure is the one told. A lost connection ends the save (no
        // later arrow can be written; one whose commit went unanswered may be
        // stored), and so does another console's lock: the save is run again whole
        // once it is let go (RunSaveStatements), each point written as it was handed.
        const bool ends = tx.ConnectionLost || tx.OutcomeUnknown || IsLockWait(tx.DbError);
        // The first failure is kept unless an ending failure comes later and replaces it. For
        // example, if arrow 2 fails on a constraint and arrow 5 loses the connection, the result
        // is arrow 5's failure and the loop stops.
        if (result.Ok || ends)
            result = tx;
        if (ends)
            break;
    }
    return result;
}

void CopyToLive(const TMovementBlock &block, TSTT_LC_INFO *live)
{
    // Replaces the live record's whole movement block; a null record is skipped.
    if (live)
        live->Movements = block;
}

void TMvmtSettings::Read(const QString &iniFile)
{
    const TIniFile ini(iniFile);
    MoveColor = ini.ReadInteger(Section, QStringLiteral("MOVE_COLOR"), 6146608);
    MoveFontColor = ini.ReadInteger(Section, QStringLiteral("MOVE_FONT_COLOR"), 16777215);
    SelMoveColor = ini.ReadInteger(Section, QStringLiteral("SELMOVE_COLOR"), 8421376);
    SelMoveFontColor = ini.ReadInteger(Section, QStringLiteral("SELMOVE_FONT_COLOR"), 16777215);
    // Missing keys take the defaults. The geometry settings are clamped into their ranges:
    // MOVE_LENGTH 250 reads as 200 and X_OFFSET_SIZE -80 reads as -50. Colours are taken
    // unchecked.
    MoveLength = std::clamp(ini.ReadInteger(Section, QStringLiteral("MOVE_LENGTH"), 50), 0, 200);
    MoveSize = std::clamp(ini.ReadInteger(Section, QStringLiteral("MOVE_SIZE"), 10), 0, 100);
    XOffsetSize = std::clamp(ini.ReadInteger(Section, QStringLiteral("X_OFFSET_SIZE"), 15), -50, 50);
    YOffsetSize = std::clamp(ini.ReadInteger(Section, QStringLiteral("Y_OFFSET_SIZE"), 10), -50, 50);
    LOffsetSize = std::clamp(ini.ReadInteger(Section, QStringLiteral("L_OFFSET_SIZE"), 20), -50, 50);
}

void TMvmtSettings::Write(const QString &iniFile) const
{
    // Writes the values as held, so values that were clamped on reading are stored clamped.
    TIniFile ini(iniFile);
    ini.WriteInteger(Section, QStringLiteral("MOVE_COLOR"), MoveColor);
    ini.WriteInteger(Section, QStringLiteral("MOVE_FONT_COLOR"), MoveFontColor);
    ini.WriteInteger(Section, QStringLiteral("SELMOVE_COLOR"), SelMoveColor);
    ini.WriteInteger(Section, QStringLiteral("SELMOVE_FONT_COLOR"), SelMoveFontColor);
    ini.WriteInteger(Section, QStringLiteral("MOVE_LENGTH"), MoveLength);
    ini.WriteInteger(Section, QStringLiteral("MOVE_SIZE"), MoveSize);
    ini.WriteInteger(Section, QStringLiteral("X_OFFSET_SIZE"), XOffsetSize);
    ini.WriteInteger(Section, QStringLiteral("Y_OFFSET_SIZE"), YOffsetSize);
    ini.WriteInteger(Section, QStringLiteral("L_OFFSET_SIZE"), LOffsetSize);
}

QString ColorText(int platformColor)
{
    // The integer is passed as an unsigned bit pattern to TColorToQColor, and name() gives
    // "#rrggbb".
    return TColorToQColor(quint32(platformColor)).name();
}

QStringList InitMapViewScripts(const QString &lat, const QString &lng, int maxZoom, const QString &tileUrl,
                               const QString &mapName)
{
    // The page receives one less than maxZoom, so 19 becomes 18. Later scripts use the global
    // MvmtLayer created here.
    return {QStringLiteral("initialize(%1, %2, %3, %4, %5)")
                .arg(JsNumText(lat), JsNumText(lng), JsNum(maxZoom - 1), JsStr(tileUrl), JsStr(mapName)),
            QStringLiteral(" var MvmtLayer = new L.FeatureGroup();"), QStringLiteral(" map.addLayer(MvmtLayer);"),
            QStringLiteral(" window.loadEnd();")};
}

TArrowScripts StoredArrowScripts(const TMovementBlock &block, int planClass, const QString &lat, const QString &lng,
                                 const TMvmtSettings &settings)
{
    TArrowScripts out;
    // Every result starts by clearing the layer, so even an out-of-range plan class empties the
    // map.
    out.Scripts << QStringLiteral(" MvmtLayer.clearLayers();");
    if (planClass < 1 || planClass > MVMT_PLAN_CLASSES)
        return out;
    const QString centre = QStringLiteral("[%1, %2]").arg(JsNumText(lat), JsNumText(lng));
    for (int phase = 1; phase <= MVMT_PHASES; ++phase)
        for (int ring = 1; ring <= MVMT_RINGS; ++ring) {
            const TMovement &m = block[planClass - 1][phase - 1][ring - 1];
            if (m.mvmt_no < 1)
                continue;
            // A missing head point stops the whole plan class. Arrows already added stay in
            // Scripts, and MissingHead tells the caller to use default arrows.
            if (m.head_lat.trimmed().isEmpty()) {
                out.MissingHead = true;
                return out;
            }
            const QString texts[10] = {m.head_lat, m.head_lng,  m.mid_lat,   m.mid_lng,    m.end_lat,
                                       m.end_lng,  m.label_lat, m.label_lng, m.head_angle, m.end_angle};
            QString n[10];
            bool usable = true;
            for (int i = 0; i < 10; ++i) {
                // With an empty fallback, a text that is not a number gives an empty string, which
                // marks the arrow unusable.
                n[i] = JsNumText(texts[i].trimmed(), QString());
                usable = usable && !n[i].isEmpty();
            }
            if (!usable)
                continue; // a stored text that is not a number: this arrow is left out
            const QString name = ArrowName(planClass, phase, ring);
            out.Names << name;
            // The first arg call fills %1 to %9 and the second fills %10 to %16. Radius and weight
            // both take MoveSize through %12. The label is mvmt_no - 1, so movement 5 is labelled
            // 4.
            out.Scripts << QStringLiteral("%1 = L.movement([%2, [%3, %4], [%5, %6], [%7, %8], [%9, %10]], "
                                          "{color: %11, radius: %12, weight: %12, label: %13, headAngle: %14, "
                                          "endAngle: %15}, %16); MvmtLayer.addLayer(%1);")
                               .arg(name, centre, n[0], n[1], n[2], n[3], n[4], n[5], n[6])
                               .arg(n[7], JsStr(ColorText(settings.MoveColor)), JsNum(settings.MoveSize),
                                    JsNum(m.mvmt_no - 1), n[8], n[9], JsStr(name));
        }
    return out;
}

TArrowScripts DefaultArrowScripts(const TMovementBlock &block, int planClass, const QString &lat, const QString &lng,
                                  const TMvmtSettings &settings, int startAngle)
{
    TArrowScripts out;
    out.Scripts << QStringLiteral(" MvmtLayer.clearLayers();");
    if (planClass < 1 || planClass > MVMT_PLAN_CLASSES)
        return out;
    for (int phase = 1; phase <= MVMT_PHASES; ++phase)
        for (int ring = 1; ring <= MVMT_RINGS; ++ring) {
            const TMovement &m = block[planClass - 1][phase - 1][ring - 1];
            if (m.mvmt_no < 1)
                continue;
            // Unlike the stored arrows, a missing head point does not stop anything here: every
            // movement is drawn from the settings and only flagged.
            out.MissingHead = out.MissingHead || m.head_lat.trimmed().isEmpty();
            const QString name = ArrowName(planClass, phase, ring);
            out.Names << name;
            // The last two placeholders, the colour and the name, come from the second arg call.
            out.Scripts << QStringLiteral("init(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11);")
                               .arg(JsNumText(lat), JsNumText(lng), JsNum(m.mvmt_no - 1), JsNum(settings.MoveLength),
                                    JsNum(settings.MoveSize), JsNum(settings.XOffsetSize), JsNum(settings.YOffsetSize),
                                    JsNum(settings.LOffsetSize), JsNum(startAngle))
                               .arg(JsStr(ColorText(settings.MoveColor)), JsStr(name));
        }
    return out;
}

QString SelectScript(const QString &name, int platformColor)
{
    // The name is inserted as code, not as a string, so it must be an identifier like those from
    // ArrowName. The typeof test keeps an undrawn arrow from raising a page error.
    return QStringLiteral("if (typeof %1 !== \"undefined\") { %1.setStyle({color: %2}); selectedMovemet = %1; }")
        .arg(name, JsStr(ColorText(platformColor)));
}

QStringList SaveScripts(const QStringList &names)
{
    QStringList list;
    for (const QString &n : names)
        list << n + QStringLiteral(".getSavePoints();");
    // "Done" is logged after every arrow's getSavePoints call; that message ends collection in
    // TMvmtSaver::Handle.
    return list << QStringLiteral(" console.log(\"Done\");");
}

} // namespace PhaseMvmt
