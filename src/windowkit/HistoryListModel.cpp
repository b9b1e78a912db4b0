#include "windowkit/HistoryListModel.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWaitCondition>

#include "core/db/SqlDialect.h"
#include "core/db/untDM.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistorySortCopy.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/HistoryWorkers.h"
#include "foundation/ValueKind.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------- THistoryListModel

// A read on a worker: filled there, taken on the model's thread. The worker holds its
// own reference, so a model that moved on (closed, reopened, gone) leaves it behind.
struct THistoryListModel::TRead
{
    TReadKind Kind = TReadKind::Ahead;
    int Seg = 0; // the segment it reads (its id); the block read ahead: none
    TRange Range;
    QMutex Lock;
    QWaitCondition Finished;
    bool Done = false;
    bool Ok = false;
    bool Waited = false; // the model's thread waited for it once already
    // A scroll or a paint asked for its rows (a read ahead of the scroll is not: its
    // failure is not told).
    bool Asked = true;
    QVector<QVector<QVariant>> Rows;
    QVector<TPlace> Places;
    bool More = false;
    // A jump: the cut its rows start at (forward) or end at (backward), and how many
    // rows of the cut's value lie between it and the place asked for.
    TCursor Cut;
    int Same = 0;
    QSqlError Error;
};

// How a worker reaches the model once it is done: through this link, which the
// model clears as it goes, so that nothing is posted to a model that is gone.
struct THistoryListModel::TLink
{
    QMutex Lock;
    THistoryListModel *Model = nullptr;
};

namespace {

using TRows = QVector<QVector<QVariant>>;

// The list's order read from its end: each item's direction turned.
QString ReversedOrder(const QString &order)
{
    QString o = order.trimmed();
    if (!o.startsWith(QStringLiteral("ORDER BY"), Qt::CaseInsensitive))
        return order;
    o = o.mid(8);
    QStringList items;
    int depth = 0;
    QString item;
    for (const QChar c : o) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    items << item;
    for (QString &i : items) {
        i = i.trimmed();
        if (i.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive))
            i.chop(5);
        else if (i.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive))
            i = i.chopped(4) + QStringLiteral(" DESC");
        else
            i += QStringLiteral(" DESC");
    }
    return QStringLiteral(" ORDER BY ") + items.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

using TPlaces = QVector<THistoryListModel::TPlace>;

// The rows of `sql` with their places (HIST_SEEK and the list's key fields). On a
// worker's connection (only its own thread uses it) a statement prepared by an
// earlier read is run again with the new values.
bool Fetch(QSqlDatabase db, const QString &sql, const QVariantMap &params, const QList<THistoryColumn> &columns,
           const QStringList &keyFields, TRows *rows, TPlaces *places, QSqlError *error)
{
    const bool worker = db.connectionName().startsWith(QStringLiteral("HistoryAside_"));
    QSqlQuery own(db);
    TKeptStatement *kept = worker ? HistoryExecKept(db, sql, params, error) : nullptr;
    if (worker ? !kept : !HistoryExec(own, sql, params, error))
        return false;
    QSqlQuery &q = worker ? *kept->Query : own;
    // Where each column's field stands: found once for a kept statement.
    QVector<int> ownFields, ownKeys;
    int ownSeek = -1;
    const QStringList names = [&] {
        QStringList n;
        for (const THistoryColumn &c : columns)
            n << c.Name;
        return n + keyFields;
    }();
    if (!kept || kept->Names != names) {
        const QSqlRecord rec = q.record();
        QVector<int> &fieldOf = kept ? kept->FieldOf : ownFields;
        fieldOf = QVector<int>(columns.size(), -1);
        for (int c = 0; c < columns.size(); ++c)
            fieldOf[c] = rec.indexOf(columns.at(c).Name);
        QVector<int> &keyOf = kept ? kept->KeyFieldOf : ownKeys;
        keyOf.clear();
        for (const QString &k : keyFields)
            keyOf << rec.indexOf(k);
        (kept ? kept->SeekField : ownSeek) = rec.indexOf(QStringLiteral("HIST_SEEK"));
        if (kept)
            kept->Names = names;
    }
    const QVector<int> &fieldOf = kept ? kept->FieldOf : ownFields;
    const QVector<int> &keyOf = kept ? kept->KeyFieldOf : ownKeys;
    const int seekField = kept ? kept->SeekField : ownSeek;
    while (q.next()) {
        QVector<QVariant> row(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            if (fieldOf[c] >= 0)
                row[c] = q.value(fieldOf[c]);
        rows->append(std::move(row));
        THistoryListModel::TPlace place;
        place.Seek = seekField >= 0 ? q.value(seekField) : QVariant();
        for (const int k : keyOf)
            place.Key << (k >= 0 ? q.value(k) : QVariant());
        places->append(std::move(place));
    }
    // A kept statement keeps its prepared form for the next read, not the rows of
    // this one: the driver's copy of the block goes now.
    if (kept)
        q.finish();
    return true;
}

// Whether a row of the cut's seek value, of key `key`, the `occ`-th of the `alike`
// rows of that key (counted in the list's order), lies before `cut`.
bool BeforeCut(const THistoryList &list, const THistoryListModel::TCursor &cut, const QVariantList &key, int occ,
               int alike)
{
    using TCursor = THistoryListModel::TCursor;
    switch (cut.Side) {
    case TCursor::AllAfter:
        return false;
    case TCursor::AllBefore:
        return true;
    case TCursor::ByKey:
        break;
    }
    const int order = THistoryListModel::KeyOrder(key, cut.Key, list);
    if (order != 0)
        return order < 0;
    return cut.SameFromEnd ? occ < alike - cut.Same : occ < cut.Same;
}

// The rows of one seek value, read whole in the list's order, that lie after `from`
// (as a start) and before `to` (as an end).
void KeepBetween(const THistoryList &list, TRows *rows, TPlaces *places, const THistoryListModel::TCursor *from,
                 const THistoryListModel::TCursor *to)
{
    // Each row's place among the rows of its key (they follow one another).
    QVector<int> occ(rows->size()), alike(rows->size());
    for (int i = 0; i < rows->size();) {
        int j = i + 1;
        while (j < rows->size() && THistoryListModel::KeyOrder(places->at(j).Key, places->at(i).Key, list) == 0)
            ++j;
        for (int k = i; k < j; ++k) {
            occ[k] = k - i;
            alike[k] = j - i;
        }
        i = j;
    }
    TRows kept;
    TPlaces keptPlaces;
    for (int i = 0; i < rows->size(); ++i) {
        const QVariantList &key = places->at(i).Key;
        const bool keep = (!from || !BeforeCut(list, *from, key, occ.at(i), alike.at(i)))
            && (!to || BeforeCut(list, *to, key, occ.at(i), alike.at(i)));
        if (keep) {
            kept << rows->at(i);
            keptPlaces << places->at(i);
        }
    }
    *rows = std::move(kept);
    *places = std::move(keptPlaces);
}

// The order of two values of one key column: numbers and times by value, texts as
// the server's case-blind collation orders them, an empty value first or last.
int PartOrder(const QVariant &a, const QVariant &b, bool nullsFirst)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an == nullsFirst ? -1 : 1);
    const TValueKind ak = ValueKindOf(a.metaType()), bk = ValueKindOf(b.metaType());
    const auto number = [](TValueKind k) { return k == TValueKind::Whole || k == TValueKind::Fraction; };
    if (number(ak) && number(bk)) {
        if (ak == TValueKind::Fraction || bk == TValueKind::Fraction) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Trailing spaces do not count in the server's comparison of texts.
    QString x = a.toString(), y = b.toString();
    while (x.endsWith(QLatin1Char(' ')))
        x.chop(1);
    while (y.endsWith(QLatin1Char(' ')))
        y.chop(1);
    const int c = x.compare(y, Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

int THistoryListModel::KeyOrder(const QVariantList &a, const QVariantList &b, const THistoryList &list)
{
    for (int i = 0; i < qMin(a.size(), b.size()); ++i)
        if (const int c = PartOrder(a.at(i), b.at(i), list.NullsFirst); c != 0)
            return list.KeyDesc.value(i) ? -c : c;
    return 0;
}

THistoryListModel::TCursor THistoryListModel::Cut(const THistoryList &list, const TRows &rows, const TPlaces &places,
                                                  const TCursor &beside, bool after)
{
    if (rows.isEmpty())
        return beside;
    TCursor cut;
    cut.AtEnd = false;
    const TPlace &at = after ? places.last() : places.first();
    cut.LastSeek = at.Seek;
    cut.Side = TCursor::ByKey;
    cut.Key = at.Key;
    // The rows read alike in every key column with the row beside the cut.
    int read = 0;
    for (const TPlace &p : places)
        read += p.Seek == at.Seek && KeyOrder(p.Key, at.Key, list) == 0 ? 1 : 0;
    const bool sameKey = beside.LastSeek.isValid() && beside.LastSeek == at.Seek && beside.Side == TCursor::ByKey
        && KeyOrder(beside.Key, at.Key, list) == 0;
    if (sameKey) {
        // Those rows beyond the cut read from lie beyond the new cut too, counted from
        // the end the cut read from counts them.
        cut.SameFromEnd = beside.SameFromEnd;
        cut.Same = beside.SameFromEnd == after ? qMax(0, beside.Same - read) : beside.Same + read;
    } else {
        // Read after the cut: the rows read lie before the new one; read before it:
        // after it.
        cut.SameFromEnd = !after;
        cut.Same = read;
    }
    return cut;
}

namespace {

// A list of a session's temporary table is read on that session: from any other
// thread `read` runs there, on the session's connection with the list as the session
// sees it (no session of its own), and the call's result goes to *ok. False when
// this is the session's thread or the list has none: the caller reads here.
bool RunOnListSession(const THistoryList &list, QSqlError *error, bool *ok,
                      const std::function<bool(QSqlDatabase &, const THistoryList &, QSqlError *)> &read)
{
    if (!list.Session || list.Session->OnSessionThread())
        return false;
    THistoryList there = list;
    there.Session.reset();
    QSqlError e;
    *ok = list.Session->Run([&](QSqlDatabase &own, QSqlError *failure) { return read(own, there, failure); }, &e, false,
                            false);
    if (!*ok && error)
        *error = e;
    return true;
}

// For a list that sorts within a seek value: bounds `conditions` to the seek values
// of the nearest `count` rows in the direction taken (`down`: the list's descending
// way), read from the index alone, so that the server sorts about one block of rows.
bool BoundToNearestRows(QSqlDatabase db, TDBType type, const THistoryList &list, bool down, int count,
                        QStringList *conditions, QVariantMap *params, QSqlError *error)
{
    const QString &seek = list.SeekColumn;
    const QString nearest
        = BlockSql(type,
                   list.Bound
                       + (conditions->isEmpty()
                              ? QString()
                              : HistoryJoinCondition(list.BoundHasWhere, conditions->join(QStringLiteral(" AND "))))
                       + QStringLiteral(" ORDER BY ") + seek + (down ? QStringLiteral(" DESC") : QString()),
                   0, count);
    const QString far = (down ? QStringLiteral("MIN") : QStringLiteral("MAX")) + QStringLiteral("(HIST_BOUND)");
    QSqlQuery q(db);
    if (!HistoryExec(q,
                     QStringLiteral("SELECT ")
                         + (type == dtMariaDB ? QStringLiteral("CAST(") + far + QStringLiteral(" AS CHAR)") : far)
                         + QStringLiteral(" FROM (") + nearest + QStringLiteral(") HIST_NEAREST"),
                     *params, error))
        return false;
    const QVariant farValue = q.next() ? q.value(0) : QVariant();
    if (farValue.isNull()) {
        *conditions << QStringLiteral("1 = 0"); // no row lies between
    } else {
        *conditions << seek + (down ? QStringLiteral(" >= ") : QStringLiteral(" <= "))
                + QStringLiteral(":HIST_SEEK_FAR");
        params->insert(QStringLiteral(":HIST_SEEK_FAR"), farValue);
    }
    return true;
}

} // namespace

bool THistoryListModel::ReadRange(QSqlDatabase db, TDBType type, const THistoryList &list,
                                  const QList<THistoryColumn> &columns, const TRange &range, TRows *rows,
                                  TPlaces *places, bool *more, QSqlError *error)
{
    if (bool ok = false;
        RunOnListSession(list, error, &ok, [&](QSqlDatabase &own, const THistoryList &there, QSqlError *failure) {
            return ReadRange(own, type, there, columns, range, rows, places, more, failure);
        }))
        return ok;
    rows->clear();
    places->clear();
    *more = false;
    const int limit = range.Rows < 0 ? std::numeric_limits<int>::max() / 2 : range.Rows;
    if (list.SeekColumn.isEmpty()) {
        // By position (a list without a seek column is one no one writes meanwhile).
        if (!Fetch(db, BlockSql(type, list.Sql + list.Order, range.Position + range.Skip, limit + 1), list.Params,
                   columns, list.KeyFields, rows, places, error))
            return false;
        *more = rows->size() > limit;
        rows->resize(qMin<qsizetype>(rows->size(), limit));
        places->resize(rows->size());
        return true;
    }
    const QString &seek = list.SeekColumn;
    const QVariant a = range.From.LastSeek, b = range.To.LastSeek;
    // Strictly after value `v` in the list's order, strictly before it, at it.
    const auto after
        = [&](const QString &p) { return seek + (list.SeekDesc ? QStringLiteral(" < ") : QStringLiteral(" > ")) + p; };
    const auto before
        = [&](const QString &p) { return seek + (list.SeekDesc ? QStringLiteral(" > ") : QStringLiteral(" < ")) + p; };
    // The rows of one seek value, in the list's order (one value holds few rows: the
    // records of one second, one row of an ordered copy).
    const auto atValue = [&](const QVariant &v, TRows *at, TPlaces *atPlaces) {
        QVariantMap p = list.Params;
        p.insert(QStringLiteral(":HIST_SEEK_AT"), v);
        return Fetch(
            db, list.Sql + HistoryJoinCondition(list.HasWhere, seek + QStringLiteral(" = :HIST_SEEK_AT")) + list.Order,
            p, columns, list.KeyFields, at, atPlaces, error);
    };
    TRows head, tail;
    TPlaces headPlaces, tailPlaces;
    if (a.isValid() && b.isValid() && a == b) {
        // Both cuts within one value: its rows between them.
        if (!atValue(a, &head, &headPlaces))
            return false;
        KeepBetween(list, &head, &headPlaces, &range.From, &range.To);
    } else {
        if (a.isValid()) {
            if (!atValue(a, &head, &headPlaces))
                return false;
            KeepBetween(list, &head, &headPlaces, &range.From, nullptr);
        }
        if (b.isValid()) {
            if (!atValue(b, &tail, &tailPlaces))
                return false;
            KeepBetween(list, &tail, &tailPlaces, nullptr, &range.To);
        }
    }
    // The rows taken from the near end first, passing over `skip` of them.
    int skip = range.Skip;
    TRows got;
    TPlaces gotPlaces;
    const auto take = [&](TRows &part, TPlaces &partPlaces, bool reversed) {
        for (int i = 0; i < part.size(); ++i) {
            const int at = reversed ? int(part.size()) - 1 - i : i;
            if (skip > 0) {
                --skip;
                continue;
            }
            got << part.at(at);
            gotPlaces << partPlaces.at(at);
        }
    };
    take(range.Backward ? tail : head, range.Backward ? tailPlaces : headPlaces, range.Backward);
    const bool between = !(a.isValid() && b.isValid() && a == b);
    bool cut = false;
    const int need = limit + 1 - int(got.size());
    if (between && need > 0) {
        QStringList conditions;
        QVariantMap params = list.Params;
        if (a.isValid()) {
            conditions << after(QStringLiteral(":HIST_SEEK_FROM"));
            params.insert(QStringLiteral(":HIST_SEEK_FROM"), a);
        }
        if (b.isValid()) {
            conditions << before(QStringLiteral(":HIST_SEEK_TO"));
            params.insert(QStringLiteral(":HIST_SEEK_TO"), b);
        }
        // The direction the rows are taken in: the list's, or its reverse.
        const bool down = list.SeekDesc != range.Backward;
        // A list that sorts within a seek value: the rows lie up to the seek value of
        // the last row the read can hold, which the index gives without a sort (that
        // value read first, so that the server sorts about one block of rows).
        if (!list.Bound.isEmpty() && range.Rows >= 0
            && !BoundToNearestRows(db, type, list, down, skip + need, &conditions, &params, error))
            return false;
        TRows middle;
        TPlaces middlePlaces;
        const QString sql = BlockSql(
            type,
            list.Sql
                + (conditions.isEmpty() ? QString()
                                        : HistoryJoinCondition(list.HasWhere, conditions.join(QStringLiteral(" AND "))))
                + (range.Backward ? ReversedOrder(list.Order) : list.Order),
            skip, need);
        if (!Fetch(db, sql, params, columns, list.KeyFields, &middle, &middlePlaces, error))
            return false;
        skip = 0;
        cut = middle.size() >= need;
        take(middle, middlePlaces, false);
    }
    if (!cut)
        take(range.Backward ? head : tail, range.Backward ? headPlaces : tailPlaces, range.Backward);
    *more = got.size() > limit;
    got.resize(qMin<qsizetype>(got.size(), limit));
    gotPlaces.resize(got.size());
    if (range.Backward) {
        std::reverse(got.begin(), got.end());
        std::reverse(gotPlaces.begin(), gotPlaces.end());
    }
    *rows = std::move(got);
    *places = std::move(gotPlaces);
    return true;
}

bool THistoryListModel::SeekAt(QSqlDatabase db, TDBType type, const THistoryList &list, const TCursor &from,
                               const TCursor &to, int skip, bool backward, QVariant *seek, QSqlError *error, int *same)
{
    if (bool ok = false;
        RunOnListSession(list, error, &ok, [&](QSqlDatabase &own, const THistoryList &there, QSqlError *failure) {
            return SeekAt(own, type, there, from, to, skip, backward, seek, failure, same);
        }))
        return ok;
    *seek = QVariant();
    if (same)
        *same = 0;
    if (list.KeySql.isEmpty() || list.SeekColumn.isEmpty())
        return true;
    QStringList conditions;
    QVariantMap params = list.Params;
    const QString &column = list.SeekColumn;
    if (from.LastSeek.isValid()) {
        conditions << column + (list.SeekDesc ? QStringLiteral(" < ") : QStringLiteral(" > "))
                + QStringLiteral(":HIST_SEEK_FROM");
        params.insert(QStringLiteral(":HIST_SEEK_FROM"), from.LastSeek);
    }
    if (to.LastSeek.isValid()) {
        conditions << column + (list.SeekDesc ? QStringLiteral(" > ") : QStringLiteral(" < "))
                + QStringLiteral(":HIST_SEEK_TO");
        params.insert(QStringLiteral(":HIST_SEEK_TO"), to.LastSeek);
    }
    const auto where = [&](const QStringList &more) {
        return more.isEmpty() ? QString()
                              : HistoryJoinCondition(list.KeyHasWhere, more.join(QStringLiteral(" AND ")));
    };
    // Along the index of the list's order, the seek column alone; with `same`, the
    // values of the rows just before the place too, of which those alike its own
    // say where the place lies among the rows of its value.
    const int first = same ? qMax(0, skip - SameSeekRows) : skip;
    const QString sql = BlockSql(type, list.KeySql + where(conditions) + (backward ? ReversedOrder(list.Order) : list.Order),
                                 first, skip - first + 1);
    QSqlQuery q(db);
    if (!HistoryExec(q, sql, params, error))
        return false;
    QVariantList values;
    while (q.next())
        values << q.value(QStringLiteral("HIST_SEEK"));
    if (values.size() != skip - first + 1)
        return true; // the range holds no such row
    *seek = values.constLast();
    if (!same)
        return true;
    int alike = 0;
    for (qsizetype i = values.size() - 2; i >= 0 && values.at(i) == *seek; --i)
        ++alike;
    if (alike < skip - first || first == 0) {
        *same = alike;
        return true;
    }
    // More rows of that value than were read before the place: the rows before its
    // value counted.
    QStringList before = conditions;
    before << column + ((list.SeekDesc != backward) ? QStringLiteral(" > ") : QStringLiteral(" < "))
            + QStringLiteral(":HIST_SEEK_AT");
    params.insert(QStringLiteral(":HIST_SEEK_AT"), *seek);
    if (!HistoryExec(q, QStringLiteral("SELECT COUNT(*) FROM (") + list.KeySql + where(before)
                         + QStringLiteral(") HIST_BEFORE"),
                     params, error)
        || !q.next())
        return false;
    *same = skip - q.value(0).toInt();
    return true;
}

bool THistoryListModel::ReadBlockOn(QSqlDatabase db, TDBType type, const THistoryList &list,
                                    const QList<THistoryColumn> &columns, const TCursor &from, int offset, TRows *block,
                                    TCursor *to, QSqlError *error, int blockRows)
{
    TRange range;
    range.From = from;
    range.Rows = blockRows;
    range.Position = offset;
    TRows rows;
    TPlaces places;
    bool more = false;
    if (!ReadRange(db, type, list, columns, range, &rows, &places, &more, error))
        return false;
    *to = list.SeekColumn.isEmpty() ? from : Cut(list, rows, places, from, true);
    to->AtEnd = !more;
    if (block->isEmpty())
        *block = std::move(rows);
    else
        *block += rows;
    return true;
}

THistoryListModel::THistoryListModel(QObject *parent) : QAbstractTableModel(parent), FLink(std::make_shared<TLink>())
{
    FLink->Model = this;
}

THistoryListModel::~THistoryListModel()
{
    QMutexLocker lock(&FLink->Lock);
    FLink->Model = nullptr;
}

void THistoryListModel::SetColumns(const QList<THistoryColumn> &columns)
{
    bool same = columns.size() == FColumns.size();
    for (int c = 0; same && c < columns.size(); ++c)
        same = columns.at(c).Name == FColumns.at(c).Name;
    if (same) {
        // New captions (a language switch): the rows read stay.
        FColumns = columns;
        if (!FColumns.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, FColumns.size() - 1);
        return;
    }
    beginResetModel();
    FColumns = columns;
    DropRows();
    FOpen = false;
    FCursor = TCursor();
    FAhead.reset();
    FWanted = false;
    endResetModel();
}

int THistoryListModel::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool THistoryListModel::Open(QSqlDatabase db, TDBType type, const QString &sql, const QVariantMap &params,
                             QSqlError *error)
{
    THistoryList list;
    list.Sql = sql;
    list.Order.clear();
    list.Params = params;
    list.Logical = sql;
    return Open(db, type, list, error);
}

bool THistoryListModel::Open(QSqlDatabase db, TDBType type, const THistoryList &list, QSqlError *error)
{
    // The first block is read before anything changes: a statement that fails
    // leaves the rows shown before.
    TFirstBlock first;
    QSqlError e;
    if (!ReadFirstBlock(db, type, list, FColumns, &first, &e)) {
        FLastError = e;
        if (error)
            *error = e;
        return false;
    }
    Adopt(db, type, list, first);
    return true;
}

void THistoryListModel::Close()
{
    beginResetModel();
    DropRows();
    FOpen = false;
    FCursor = TCursor();
    FAhead.reset();
    FWanted = false;
    endResetModel();
    emit UnreadChanged();
}

bool THistoryListModel::ReadFirstBlock(QSqlDatabase db, TDBType type, const THistoryList &list,
                                       const QList<THistoryColumn> &columns, TFirstBlock *block, QSqlError *error,
                                       const QString &key, int keyRows)
{
    int keyColumn = -1;
    for (int c = 0; c < columns.size() && !key.isEmpty(); ++c)
        if (columns.at(c).Name == QLatin1String("KEYVALUE"))
            keyColumn = c;
    TCursor cursor;
    cursor.AtEnd = false;
    block->Rows.clear();
    block->Starts.clear();
    for (int from = 0;;) {
        block->Starts << cursor;
        if (!ReadBlockOn(db, type, list, columns, cursor, from, &block->Rows, &cursor, error))
            return false;
        bool found = keyColumn < 0;
        for (int r = from; r < block->Rows.size() && !found; ++r) {
            found = block->Rows.at(r).at(keyColumn).toString() == key;
            if (found)
                block->KeyRow = r;
        }
        if (found || cursor.AtEnd || block->Rows.size() >= keyRows || block->Rows.size() == from)
            break;
        from = int(block->Rows.size());
    }
    if (keyColumn >= 0 && block->KeyRow < 0 && block->Starts.size() > 1) {
        // The key is not near the top: the list starts at its top, with its first
        // block alone. The grid holds only a few blocks; the rows read past them
        // would be let go at once and read again, block by block, when looked at.
        block->Rows.resize(HistoryBlockRows);
        cursor = block->Starts.at(1);
        cursor.AtEnd = false;
        block->Starts.resize(1);
    }
    block->End = cursor;
    block->AtEnd = cursor.AtEnd;
    return true;
}

void THistoryListModel::Adopt(QSqlDatabase db, TDBType type, const THistoryList &list, const TFirstBlock &first)
{
    // The rows shown before and the block read ahead for them are freed once the
    // grid has the new rows (freeing thousands of cells is no part of the reset).
    QVector<TSeg> shown;
    std::shared_ptr<TRead> ahead = std::move(FAhead);
    beginResetModel();
    FWanted = false;
    FDb = db;
    FType = type;
    FList = list;
    shown.swap(FSegs);
    DropRows();
    // The first rows go into blocks of the grid's size, each between its cuts.
    const int blocks = int((first.Rows.size() + HistoryBlockRows - 1) / HistoryBlockRows);
    for (int b = 0; b < blocks; ++b) {
        const TCursor from = b < first.Starts.size() ? first.Starts.at(b) : TCursor();
        const TCursor to = b + 1 < first.Starts.size() ? first.Starts.at(b + 1) : first.End;
        AppendRead(from, to, first.Rows.mid(b * HistoryBlockRows, HistoryBlockRows));
    }
    FCursor = first.End;
    FCursor.AtEnd = first.AtEnd;
    FAdoptedKeyRow = first.KeyRow < FRowCount ? first.KeyRow : -1;
    FOpen = true;
    FLastError = QSqlError();
    endResetModel();
    emit UnreadChanged();
    ReadAhead();
}

std::shared_ptr<THistoryListModel::TRead> THistoryListModel::StartRead(TReadKind kind, const TSeg &seg, int skip) const
{
    auto read = std::make_shared<TRead>();
    read->Kind = kind;
    read->Seg = seg.Id;
    read->Range.From = seg.Start;
    read->Range.To = seg.End;
    read->Range.Skip = skip;
    read->Range.Backward = kind == TReadKind::Backward || kind == TReadKind::JumpBackward;
    read->Range.Rows = kind == TReadKind::Again ? -1 : HistoryBlockRows;
    if (!Seeks()) {
        // By position: the rows before the segment (a list no one writes meanwhile).
        read->Range.Position = kind == TReadKind::Ahead ? FRowCount : SegStart(SegIndexById(seg.Id));
        read->Range.Backward = false;
        read->Range.Rows = kind == TReadKind::Again ? seg.Rows : HistoryBlockRows;
        if (kind == TReadKind::JumpBackward || kind == TReadKind::Backward) {
            // The block that ends the segment.
            read->Range.Skip = qMax(0, seg.Rows - skip - HistoryBlockRows);
            read->Kind = TReadKind::JumpForward;
        } else if (kind == TReadKind::Forward) {
            read->Range.Skip = 0;
        }
    }
    const auto work = [read, type = FType, list = FList, columns = FColumns](QSqlDatabase &db, QSqlError *error) {
        TRange range;
        TReadKind kind;
        {
            QMutexLocker lock(&read->Lock);
            range = read->Range;
            kind = read->Kind;
        }
        TRows rows;
        TPlaces places;
        bool more = false;
        TCursor cut;
        bool ok = true;
        if (!list.SeekColumn.isEmpty() && (kind == TReadKind::JumpForward || kind == TReadKind::JumpBackward)) {
            // A far place: the seek value there, found along the index by the seek
            // column alone; the block is then read by its keys from the start of that
            // value (or to its end).
            QVariant at;
            const bool backward = kind == TReadKind::JumpBackward;
            // The index is read from beyond the value of the cut counted from: the rows
            // of that value on the range's side of the cut are counted first (read
            // between the cut and the end of its value).
            const TCursor &near = backward ? range.To : range.From;
            int lead = 0;
            if (near.LastSeek.isValid() && near.Side != (backward ? TCursor::AllAfter : TCursor::AllBefore)) {
                TRange tie;
                TCursor end;
                end.LastSeek = near.LastSeek;
                end.Side = backward ? TCursor::AllAfter : TCursor::AllBefore;
                end.AtEnd = false;
                tie.From = backward ? end : range.From;
                tie.To = backward ? range.To : end;
                tie.Backward = backward;
                tie.Rows = SameSeekRows;
                TRows alike;
                TPlaces alikePlaces;
                bool moreAlike = false;
                ok = ReadRange(db, type, list, columns, tie, &alike, &alikePlaces, &moreAlike, error);
                lead = int(alike.size());
            }
            int same = 0;
            if (ok && range.Skip < lead)
                at = near.LastSeek; // the place lies among them: read from the cut
            else if (ok)
                ok = SeekAt(db, type, list, range.From, range.To, range.Skip - lead, backward, &at, error, &same);
            {
                QMutexLocker lock(&read->Lock);
                read->Same = same;
            }
            if (ok && !at.isValid()) {
                // Fewer rows than counted lie there: the last ones of the range.
                kind = TReadKind::Backward;
                range.Backward = true;
                cut = range.To;
            } else if (ok && backward) {
                if (at == range.To.LastSeek) {
                    cut = range.To;
                } else {
                    cut.LastSeek = at;
                    cut.Side = TCursor::AllBefore; // every row of that value lies before it
                    cut.AtEnd = false;
                }
                range.To = cut;
            } else if (ok) {
                if (at == range.From.LastSeek) {
                    cut = range.From;
                } else {
                    cut.LastSeek = at;
                    cut.Side = TCursor::AllAfter; // every row of that value lies after it
                    cut.AtEnd = false;
                }
                range.From = cut;
            }
            range.Skip = 0;
        }
        ok = ok && ReadRange(db, type, list, columns, range, &rows, &places, &more, error);
        QMutexLocker lock(&read->Lock);
        if (kind != TReadKind::Ahead && kind != read->Kind)
            read->Kind = kind; // a jump that found fewer rows than counted
        read->Rows = std::move(rows);
        read->Places = std::move(places);
        read->More = more;
        read->Cut = cut;
        return ok;
    };
    if (!DM) {
        // Without the data module (a model of its own connection): read here.
        QSqlDatabase db = FDb;
        QSqlError e;
        const bool ok = work(db, &e);
        read->Ok = ok;
        read->Error = e;
        read->Done = true;
        return read;
    }
    // Told once the read is done, also when its connection could not be opened and
    // the block was never read.
    const auto done = [read, link = FLink](bool ok, const QSqlError &error) {
        {
            QMutexLocker lock(&read->Lock);
            read->Ok = ok;
            read->Error = error;
            read->Done = true;
            read->Finished.wakeAll();
        }
        QMutexLocker lock(&link->Lock);
        if (THistoryListModel *model = link->Model)
            QMetaObject::invokeMethod(
                model, [model, read] { model->ReadDone(read); }, Qt::QueuedConnection);
    };
    if (const std::shared_ptr<THistorySession> session = FList.Session) {
        // The list's snapshot: every block of it is read on the session that holds it,
        // one after the other.
        session->Give([session, work, done] {
            QSqlError e;
            const bool ok = session->Run(work, &e, false, false);
            done(ok, e);
        });
        return read;
    }
    // A list of no snapshot (a window of its own connection): the data module's
    // database, on a worker's own connection.
    HistoryStartAside(DM->ConnectionFactory(), work, done);
    return read;
}

bool THistoryListModel::WaitBounded(TRead &read, bool once)
{
    QMutexLocker lock(&read.Lock);
    if (!read.Done && !(once && read.Waited)) {
        read.Waited = true;
        QDeadlineTimer deadline(BlockWaitMs);
        while (!read.Done && !deadline.hasExpired())
            read.Finished.wait(&read.Lock, deadline);
    }
    return read.Done;
}

int THistoryListModel::ReadsUnderWay() const
{
    int n = 0;
    const auto under = [](TRead &read) {
        QMutexLocker lock(&read.Lock);
        return !read.Done;
    };
    if (FAhead && under(*FAhead))
        ++n;
    for (const std::shared_ptr<TRead> &read : std::as_const(FReads))
        n += under(*read) ? 1 : 0;
    return n;
}

bool THistoryListModel::IsDone(TRead &read)
{
    QMutexLocker lock(&read.Lock);
    return read.Done;
}

void THistoryListModel::ReadAhead(bool now)
{
    FAhead.reset();
    // Without the data module a block is read here, only when asked for.
    if (!FOpen || FCursor.AtEnd || (!DM && !now))
        return;
    TSeg from;
    from.Start = FCursor;
    from.End = TCursor();
    from.Id = 0;
    FAhead = StartRead(TReadKind::Ahead, from, 0);
}

void THistoryListModel::ReadDone(const std::shared_ptr<TRead> &read)
{
    if (read == FAhead) {
        // Taken now only when a scroll asked for it; else the next scroll takes it.
        if (FWanted)
            TakeAhead();
        return;
    }
    if (FReads.value(read->Seg) == read)
        TakeSegRead(read, false);
    ReadBeyond();
    // A row asked for while the reads under way were all this list may have: the
    // grid asks for it again if it still shows it.
    if (read->Ok && FNextAgain >= 0) {
        const int next = FNextAgain;
        FNextAgain = -1;
        if (next < FRowCount && !FColumns.isEmpty())
            emit dataChanged(index(next, 0), index(next, FColumns.size() - 1));
    }
}

bool THistoryListModel::TakeAhead()
{
    const std::shared_ptr<TRead> ahead = FAhead;
    if (!ahead)
        return false;
    {
        QMutexLocker lock(&ahead->Lock);
        if (!ahead->Done)
            return false;
    }
    FWanted = false;
    if (!ahead->Ok) {
        // The rows read stay and the list keeps going: the next scroll reads the
        // block again.
        FLastError = ahead->Error;
        FAhead.reset();
        TellFailure(ahead->Error, FRowCount);
        return true;
    }
    FAhead.reset();
    const TCursor from = FCursor;
    TRows block = std::move(ahead->Rows);
    FCursor = Seeks() ? Cut(FList, block, ahead->Places, from, true) : from;
    FCursor.AtEnd = !ahead->More;
    if (FUnreadFrom >= FRowCount)
        SetUnreadFrom(-1);
    if (!block.isEmpty()) {
        beginInsertRows({}, FRowCount, FRowCount + int(block.size()) - 1);
        AppendRead(from, FCursor, std::move(block));
        endInsertRows();
    }
    ReadAhead();
    return true;
}

void THistoryListModel::Replace(int s, QVector<TSeg> parts, bool adjustAtStart) const
{
    auto *self = const_cast<THistoryListModel *>(this);
    const int first = SegStart(s);
    const int old = FSegs.at(s).Rows;
    int total = 0;
    for (const TSeg &p : parts)
        total += p.Rows;
    const auto apply = [&] {
        FSegs.remove(s);
        for (int i = 0; i < parts.size(); ++i)
            FSegs.insert(s + i, std::move(parts[i]));
        Restart();
    };
    if (total > old) {
        const int at = first + (adjustAtStart ? 0 : old);
        self->beginInsertRows({}, at, at + total - old - 1);
        apply();
        self->endInsertRows();
    } else if (total < old) {
        const int at = first + (adjustAtStart ? 0 : total);
        self->beginRemoveRows({}, at, at + old - total - 1);
        apply();
        self->endRemoveRows();
    } else {
        apply();
    }
    if (total > 0 && !FColumns.isEmpty())
        emit self->dataChanged(index(first, 0), index(first + total - 1, FColumns.size() - 1));
    if (FUnreadFrom >= FRowCount)
        SetUnreadFrom(-1);
}

bool THistoryListModel::TakeSegRead(const std::shared_ptr<TRead> &read, bool inPaint) const
{
    {
        QMutexLocker lock(&read->Lock);
        if (!read->Done)
            return false;
    }
    const int s = SegIndexById(read->Seg);
    if (s < 0) {
        FReads.remove(read->Seg);
        return false;
    }
    if (!read->Ok) {
        FReads.remove(read->Seg);
        if (!read->Asked)
            return false; // read when it is asked for
        FLastError = read->Error;
        // Told once; the block is read again on the next scroll.
        if (FFailedSeg != read->Seg) {
            FFailedSeg = read->Seg;
            TellFailure(read->Error, SegStart(s));
        }
        return false;
    }
    const TSeg &seg = FSegs.at(s);
    if (read->Kind == TReadKind::Again && seg.Read && seg.Held && read->Rows == seg.Data) {
        // A held block read again as it was: nothing to draw anew.
        FReads.remove(read->Seg);
        if (FFailedSeg == read->Seg)
            FFailedSeg = -1;
        return true;
    }
    const int k = int(read->Rows.size());
    const bool more = read->More;
    QVector<TSeg> parts;
    const auto span = [&](const TCursor &from, const TCursor &to, int rows) {
        if (rows <= 0)
            return;
        TSeg p;
        p.Id = FNextId++;
        p.Start = from;
        p.End = to;
        p.Rows = rows;
        parts << p;
    };
    TSeg island;
    island.Read = true;
    island.Rows = k;
    island.Data = read->Rows;
    bool atStart = false;
    const bool seeks = Seeks();
    switch (read->Kind) {
    case TReadKind::Again:
        island.Id = seg.Id;
        island.Start = seg.Start;
        island.End = seg.End;
        parts << island;
        break;
    case TReadKind::Forward: {
        island.Id = FNextId++;
        island.Start = seg.Start;
        island.End = more ? (seeks ? Cut(FList, read->Rows, read->Places, seg.Start, true) : seg.Start) : seg.End;
        parts << island;
        // By position a segment keeps its rows unless the list ends within it.
        span(island.End, seg.End, more ? (seeks ? qMax(1, seg.Rows - k) : qMax(0, seg.Rows - k)) : 0);
        break;
    }
    case TReadKind::Backward: {
        atStart = true;
        island.Id = FNextId++;
        island.End = seg.End;
        island.Start = more ? Cut(FList, read->Rows, read->Places, seg.End, false) : seg.Start;
        span(seg.Start, island.Start, more ? qMax(1, seg.Rows - k) : 0);
        parts << island;
        break;
    }
    case TReadKind::JumpForward: {
        island.Id = FNextId++;
        // The rows of the place's value before it are read with it.
        const int before
            = seeks ? (read->Cut == seg.Start ? 0 : qMax(0, read->Range.Skip - read->Same)) : read->Range.Skip;
        island.Start = seeks ? read->Cut : seg.Start;
        island.End
            = more || !seeks ? (seeks ? Cut(FList, read->Rows, read->Places, island.Start, true) : seg.Start) : seg.End;
        span(seg.Start, island.Start, before);
        parts << island;
        const int rest = seg.Rows - before - k;
        span(island.End, seg.End, more ? (seeks ? qMax(1, rest) : qMax(0, rest)) : 0);
        break;
    }
    case TReadKind::JumpBackward: {
        atStart = true;
        island.Id = FNextId++;
        const int after = read->Cut == seg.End ? 0 : qMax(0, read->Range.Skip - read->Same);
        island.End = read->Cut;
        island.Start = more ? Cut(FList, read->Rows, read->Places, island.End, false) : seg.Start;
        const int rest = seg.Rows - after - k;
        span(seg.Start, island.Start, more ? qMax(1, rest) : 0);
        parts << island;
        span(island.End, seg.End, after);
        break;
    }
    case TReadKind::Ahead:
        return false;
    }
    int total = 0;
    for (const TSeg &p : parts)
        total += p.Rows;
    // A paint takes the rows only while the grid keeps its number of rows: the
    // others come with the worker's message, outside the paint.
    if (inPaint && total != seg.Rows) {
        auto *self = const_cast<THistoryListModel *>(this);
        QMetaObject::invokeMethod(
            self, [self, read] { self->ReadDone(read); }, Qt::QueuedConnection);
        return false;
    }
    FReads.remove(read->Seg);
    if (FFailedSeg == read->Seg)
        FFailedSeg = -1;
    const int islandId = island.Id;
    if (FUnreadFrom == SegStart(s))
        SetUnreadFrom(-1);
    if (inPaint) {
        FSegs.remove(s);
        for (int i = 0; i < parts.size(); ++i)
            FSegs.insert(s + i, parts.at(i));
        Restart();
    } else {
        Replace(s, parts, atStart);
    }
    const int at = SegIndexById(islandId);
    if (at >= 0 && FSegs.at(at).Rows > 0) {
        FSegs[at].Held = false;
        Hold(at);
    }
    return true;
}

void THistoryListModel::TellFailure(const QSqlError &error, int firstRow) const
{
    // The rows that stay unread are told once: each scroll while the server is away
    // tries them again without another box.
    const bool ended = HistorySnapshotEnded(error);
    if (FUnreadFrom == firstRow && !ended)
        return;
    SetUnreadFrom(firstRow);
    // After the paint or the scroll that asked for the rows.
    auto *self = const_cast<THistoryListModel *>(this);
    QMetaObject::invokeMethod(
        self,
        [self, error, ended] {
            if (ended)
                emit self->SnapshotEnded(error);
            else
                emit self->BlockFailed(error);
        },
        Qt::QueuedConnection);
}

void THistoryListModel::SetUnreadFrom(int row) const
{
    if (FUnreadFrom == row)
        return;
    FUnreadFrom = row;
    QMetaObject::invokeMethod(const_cast<THistoryListModel *>(this), &THistoryListModel::UnreadChanged,
                              Qt::QueuedConnection);
}

void THistoryListModel::DropRows()
{
    FSegs.clear();
    FStarts.clear();
    FHeld.clear();
    FReads.clear();
    FRowCount = 0;
    FReadRows = 0;
    FCounted = 0;
    FSpanLeft = 0;
    FSpanAsked = false;
    ++FGeneration;
    FFailedSeg = -1;
    FNextAgain = -1;
    FUnreadFrom = -1;
    FAdoptedKeyRow = -1;
    FSightTop = FSightBottom = -1;
    FAheadSeg = FAheadRow = -1;
}

void THistoryListModel::Restart() const
{
    FStarts.resize(FSegs.size());
    int at = 0;
    for (int i = 0; i < FSegs.size(); ++i) {
        FStarts[i] = at;
        at += FSegs.at(i).Rows;
    }
    FRowCount = at;
}

int THistoryListModel::SegOf(int row) const
{
    if (row < 0 || row >= FRowCount)
        return -1;
    // The last segment starting at or before the row: a segment without rows shares
    // its start with the one after it.
    const auto it = std::upper_bound(FStarts.cbegin(), FStarts.cend(), row);
    return int(it - FStarts.cbegin()) - 1;
}

int THistoryListModel::SegIndexById(int id) const
{
    for (int i = 0; i < FSegs.size(); ++i)
        if (FSegs.at(i).Id == id)
            return i;
    return -1;
}

void THistoryListModel::AppendRead(const TCursor &from, const TCursor &to, TRows rows)
{
    TSeg s;
    s.Id = FNextId++;
    s.Read = true;
    s.Start = from;
    s.End = to;
    s.Rows = int(rows.size());
    s.Data = std::move(rows);
    FReadRows += s.Rows;
    FSegs.append(std::move(s));
    Restart();
    Hold(int(FSegs.size()) - 1);
}

void THistoryListModel::SetCounted(qint64 rows)
{
    if (!FOpen || FColumns.isEmpty())
        return;
    FCounted = rows;
    if (FCursor.AtEnd || rows <= FRowCount)
        return;
    const int total = int(qMin<qint64>(rows, std::numeric_limits<int>::max() - HistoryBlockRows));
    TSeg span;
    span.Id = FNextId++;
    span.Start = FCursor;
    span.End = TCursor();
    span.Rows = qMin(total - FRowCount, SpanStepRows);
    FSpanLeft = total - FRowCount - span.Rows;
    // The block read ahead is the first of the rows standing unread: taken as the
    // span's first read.
    if (FAhead) {
        FAhead->Asked = false;
        FAhead->Kind = TReadKind::Forward;
        FAhead->Seg = span.Id;
        FReads.insert(span.Id, FAhead);
        // Read before the count came: taken now (its worker's message went by).
        if (IsDone(*FAhead))
            QMetaObject::invokeMethod(
                this, [this, read = FAhead] { ReadDone(read); }, Qt::QueuedConnection);
    }
    FAhead.reset();
    FWanted = false;
    beginInsertRows({}, FRowCount, FRowCount + span.Rows - 1);
    FSegs.append(span);
    Restart();
    // Nothing is fetched any more: the grid holds every row.
    FCursor.AtEnd = true;
    endInsertRows();
    if (FSpanLeft > 0)
        QMetaObject::invokeMethod(
            this, [this, g = FGeneration] { SpanStep(g); }, Qt::QueuedConnection);
}

int THistoryListModel::GrowingSpan() const
{
    if (FSpanLeft <= 0)
        return -1;
    int s = int(FSegs.size()) - 1;
    while (s >= 0 && FSegs.at(s).Read)
        --s;
    return s;
}

void THistoryListModel::SpanStep(quint64 generation)
{
    if (generation != FGeneration || FSpanLeft <= 0)
        return;
    // The rows go into the last span not read yet: a span's rows are as many as the
    // count gives it, each read then takes as many as the records it finds.
    const int s = GrowingSpan();
    if (s < 0) {
        FSpanLeft = 0;
        return;
    }
    const int step = int(qMin<qint64>(FSpanLeft, SpanStepRows));
    const int at = SegStart(s) + FSegs.at(s).Rows;
    beginInsertRows({}, at, at + step - 1);
    FSegs[s].Rows += step;
    FSpanLeft -= step;
    Restart();
    endInsertRows();
    if (FSpanLeft > 0) {
        QMetaObject::invokeMethod(
            this, [this, g = FGeneration] { SpanStep(g); }, Qt::QueuedConnection);
    } else if (FSpanAsked && !FColumns.isEmpty()) {
        // The rows asked for while the count went in are read now.
        FSpanAsked = false;
        emit dataChanged(index(0, 0), index(FRowCount - 1, FColumns.size() - 1));
    }
}

void THistoryListModel::Hold(int s) const
{
    TSeg &seg = FSegs[s];
    seg.Used = ++FClock;
    if (seg.Held)
        return;
    seg.Held = true;
    FHeld.removeAll(seg.Id);
    FHeld.append(seg.Id);
    // The segments looked at longest ago are let go; what the grid shows and the
    // blocks beside it stay held.
    while (FHeld.size() > HeldBlocks) {
        int oldest = -1, oldestAt = -1;
        for (int i = 0; i < FHeld.size(); ++i) {
            const int at = SegIndexById(FHeld.at(i));
            if (at < 0) {
                FHeld.remove(i--);
                continue;
            }
            if (FHeld.at(i) != seg.Id && (oldest < 0 || FSegs.at(at).Used < FSegs.at(oldestAt).Used)) {
                oldest = i;
                oldestAt = at;
            }
        }
        if (oldest < 0)
            break;
        TSeg &gone = FSegs[oldestAt];
        gone.Held = false;
        gone.Data = TRows();
        FHeld.remove(oldest);
    }
}

std::shared_ptr<THistoryListModel::TRead> THistoryListModel::StartReadOf(int row, bool asked, bool jump) const
{
    const int s = SegOf(row);
    if (s < 0)
        return nullptr;
    const TSeg &seg = FSegs.at(s);
    if (seg.Read && seg.Held)
        return nullptr;
    if (std::shared_ptr<TRead> under = FReads.value(seg.Id))
        return under;
    TReadKind kind = TReadKind::Again;
    int skip = 0;
    if (!seg.Read) {
        // A span: its first rows from the cut before it, its last rows back from the
        // cut after it, a row far from both at a place counted from the nearer cut.
        const int fromStart = row - SegStart(s);
        const int fromEnd = seg.Rows - 1 - fromStart;
        if (fromStart < HistoryBlockRows) {
            kind = TReadKind::Forward;
        } else if (s == GrowingSpan()) {
            // Its rows end at the list's end but it holds only part of the count yet:
            // a place counted from that end, or guessed from both, would stand where
            // rows of the count still go in. Read when it holds them all.
            FSpanAsked = true;
            return nullptr;
        } else if (fromEnd < HistoryBlockRows) {
            kind = TReadKind::Backward;
        } else if (!jump) {
            return nullptr;
        } else if (fromStart <= fromEnd) {
            kind = TReadKind::JumpForward;
            skip = Seeks() ? fromStart - HistoryBlockRows / 2 : fromStart - fromStart % HistoryBlockRows;
        } else {
            kind = TReadKind::JumpBackward;
            skip = fromEnd - HistoryBlockRows / 2;
        }
    }
    std::shared_ptr<TRead> read = StartRead(kind, seg, skip);
    read->Asked = asked;
    FReads.insert(seg.Id, read);
    return read;
}

const TRows *THistoryListModel::RowsAt(int row, int *at) const
{
    int s = SegOf(row);
    if (s < 0)
        return nullptr;
    if (FSegs.at(s).Read && FSegs.at(s).Held) {
        Hold(s);
        *at = row - SegStart(s);
        return &FSegs.at(s).Data;
    }
    std::shared_ptr<TRead> read = FReads.value(FSegs.at(s).Id);
    if (!read) {
        if (FFailedSeg >= 0)
            return nullptr; // a read failed (told): read again on the next scroll
        if (ReadsUnderWay() >= ReadsPerList) {
            // Read once a read under way is done, if it is still looked at then.
            FNextAgain = row;
            return nullptr;
        }
        read = StartReadOf(row, true);
        if (!read)
            return nullptr;
    }
    // A paint waits once for the rows it shows (a paint over two blocks waits for the
    // first only), the other cells follow when their rows are there. The window's own
    // code (a key, a value to act on) asks the same way: nothing on the window's
    // thread waits for the server.
    read->Asked = true;
    bool done = false;
    if (!FPaintWait.isValid() || FPaintWait.elapsed() >= PaintWaitSpacingMs) {
        FPaintWait.start();
        done = WaitBounded(*read);
    } else {
        done = IsDone(*read);
    }
    if (!done || !TakeSegRead(read, true))
        return nullptr;
    s = SegOf(row);
    if (s < 0 || !FSegs.at(s).Read || !FSegs.at(s).Held)
        return nullptr;
    Hold(s);
    *at = row - SegStart(s);
    return &FSegs.at(s).Data;
}

int THistoryListModel::ReadsPendingForTest() const
{
    return int(FReads.size()) + (FAhead ? 1 : 0);
}

bool THistoryListModel::InSight(int s) const
{
    const TSeg &seg = FSegs.at(s);
    return FSightTop >= 0 && seg.Rows > 0 && SegStart(s) <= FSightBottom && SegStart(s) + seg.Rows > FSightTop;
}

void THistoryListModel::SetRowsInSight(int top, int bottom)
{
    const int before = FSightTop;
    FSightTop = qMax(0, top);
    FSightBottom = qMin(bottom, FRowCount - 1);
    if (!FOpen || FSightBottom < FSightTop) {
        FSightTop = FSightBottom = -1;
        return;
    }
    // The block beyond the rows in sight, in the way the list moved.
    FAheadRow = before < 0 || FSightTop == before ? -1 : FSightTop < before ? FSightTop - 1 : FSightBottom + 1;
    if (FAheadRow >= FRowCount)
        FAheadRow = -1;
    const int target = FAheadRow >= 0 ? FSegs.at(SegOf(FAheadRow)).Id : -1;
    if (FAheadSeg >= 0 && FAheadSeg != target) {
        // The list moved away from it: a read ahead not asked for since is not taken.
        const std::shared_ptr<TRead> read = FReads.value(FAheadSeg);
        if (read && !read->Asked && !IsDone(*read))
            FReads.remove(FAheadSeg);
        FAheadSeg = -1;
    }
    ReadBeyond();
}

void THistoryListModel::ReadBeyond()
{
    if (FAheadSeg >= 0 && !FReads.contains(FAheadSeg))
        FAheadSeg = -1; // taken, or not taken as the list moved away
    if (!DM || FAheadRow < 0 || FAheadRow >= FRowCount || FAheadSeg >= 0 || FFailedSeg >= 0
        || ReadsUnderWay() >= ReadsPerList - 1)
        return;
    if (const std::shared_ptr<TRead> read = StartReadOf(FAheadRow, false, false))
        FAheadSeg = read->Seg;
    FAheadRow = -1;
}

int THistoryListModel::HeldRowsForTest() const
{
    int rows = 0;
    for (const int id : FHeld) {
        const int s = SegIndexById(id);
        if (s >= 0)
            rows += int(FSegs.at(s).Data.size());
    }
    return rows;
}

QVector<QVariant> THistoryListModel::HeldRow(int row) const
{
    // A segment just read is held once the grid has taken its rows: its rows count.
    const int s = SegOf(row);
    if (s < 0 || !FSegs.at(s).Read)
        return {};
    return FSegs.at(s).Data.value(row - SegStart(s));
}

int THistoryListModel::HeldRowOf(const QVector<QVariant> &values, int near) const
{
    int best = -1;
    for (int s = 0; s < FSegs.size() && !values.isEmpty(); ++s) {
        const TSeg &seg = FSegs.at(s);
        if (!seg.Read)
            continue;
        for (int i = 0; i < seg.Data.size(); ++i)
            if (seg.Data.at(i) == values && (best < 0 || qAbs(SegStart(s) + i - near) < qAbs(best - near)))
                best = SegStart(s) + i;
    }
    return best;
}

QVariant THistoryListModel::Value(int row, int col) const
{
    if (row < 0 || row >= FRowCount || col < 0 || col >= FColumns.size())
        return {};
    int at = 0;
    const TRows *rows = RowsAt(row, &at);
    if (!rows || at >= rows->size())
        return {};
    return rows->at(at).value(col);
}

QString THistoryListModel::Text(int row, int col) const
{
    if (col < 0 || col >= FColumns.size())
        return {};
    return HistoryCellText(FColumns.at(col), Value(row, col));
}

int THistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRowCount;
}

int THistoryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FColumns.size();
}

QVariant THistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return Text(index.row(), index.column());
    if (role == Qt::EditRole)
        return Value(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(FColumns.value(index.column()).Align);
    if (StyleHook)
        return StyleHook(index.row(), role);
    return {};
}

QVariant THistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
        return FColumns.at(section).Caption;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool THistoryListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && FOpen && !FCursor.AtEnd;
}

void THistoryListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    FWanted = true;
    // A block read ahead that failed, or none yet: read now, on a worker.
    bool failed = false;
    if (FAhead) {
        QMutexLocker lock(&FAhead->Lock);
        failed = FAhead->Done && !FAhead->Ok;
    }
    if (!FAhead || failed)
        ReadAhead(true);
    // The block is appended now when it is there within the wait, else as soon as
    // the worker is done with it.
    if (FAhead && WaitBounded(*FAhead, false))
        TakeAhead();
}
