#include "core/grid/GridSave.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

#include "core/db/SqlDialect.h"
#include "foundation/DbConnection.h"
#include "foundation/ValueKind.h"

// ---------------------------------------------------------------- errors

void CheckBoundQuery(const QSqlQuery &query, const std::source_location &at);

void ExecOrThrow(QSqlQuery &query, std::source_location at)
{
    CheckBoundQuery(query, at);
    if (!query.exec())
        throw EGridSaveError(StatementError(query));
}

// ---------------------------------------------------------------- rows another console touched

bool TStaleRows::Holds(const QList<TStaleRow> &list, const TGridModel *model, int record, const TStaleKind *kind)
{
    for (const TStaleRow &r : list)
        if (r.Model == model && r.Record == record && (!kind || r.Kind == *kind))
            return true;
    return false;
}

namespace {

// Stored rows a save compared and may write: a table and the values its WHERE part
// fixes, by column (upper case).
struct TBoundSet
{
    QString Table;
    QHash<QString, QVariant> Fixed;
};

// The row a grid save is writing (SaveGridRows sets it around a modified or
// deleted row's procedure).
struct TRowGuard
{
    TStaleRows *Rows = nullptr;
    const TGridModel *Model = nullptr;
    const TGridRow *Row = nullptr;
    bool Checked = false; // its first write by the key as loaded was checked
    // The one stored row that write found, locked, with the columns of its WHERE part
    // (upper case) it was found by.
    bool HasStored = false;
    QSqlRecord Stored;
    QSet<QString> Where;
    // The columns the row's statements set to a bound value (upper case), and it.
    QHash<QString, QVariant> Written;
    // The checked statement's table, WHERE part and values (to follow the row elsewhere).
    QString From, WhereText;
    QVariantMap Params;
    // The columns of the key the checked statement found the row by (the table's names).
    QStringList KeyColumns;
    // The stored values CheckStoredValue compared: their tables and keys (TBoundSet).
    QList<TBoundSet> Own;
    // A row the operator let overwrite, written by the key it stands under now.
    bool Answered = false;
};
thread_local TRowGuard *t_row = nullptr;
// The row procedure running, whatever the row's state (an inserted row's as well).
thread_local TRowGuard *t_any = nullptr;
// The reason of the TWholeWriteScope living, if any.
thread_local const char *t_whole = nullptr;
thread_local TStaleRows *t_stale = nullptr;

// The sets of stored rows this thread's save compared and may write (CompareStoredSet),
// kept while the transaction that read them is open (RunInTransaction) and the scope
// that asked lives (TStaleRowsScope).
thread_local QList<TBoundSet> t_sets;

// The keys of stored rows this thread's save compared by key (CompareStoredKeyRows),
// kept as the sets are: a table, its key column (upper case) and the keys (KeyPart).
struct TBoundKeys
{
    QString Table, Column;
    QSet<QString> Keys;
};
thread_local QList<TBoundKeys> t_keys;

// One grid save's run: the stored rows its checks found, as they stood before the run
// wrote them (a row another console renumbered is followed by the rows as read, also
// where this run has since written over the row now standing under its new number),
// and the rows of the grid as read, made when first needed.
struct TSaveRun
{
    struct TSeen
    {
        QString From;
        QSqlRecord Stored;
    };
    QList<TSeen> Seen;
    struct TReadRow
    {
        int Record = -1;
        QStringList Key; // its key as loaded, part by part
        QHash<QString, QVariant> Values;
    };
    bool HasRead = false;
    QList<TReadRow> Read;
    QList<QHash<QString, QVariant>> Stores; // the values of the rows this console stores
};
thread_local TSaveRun *t_run = nullptr;

// Leaves a row's procedure before its write: the row is another console's (noted
// among the rows found), or its stored row is gone and the operator lets it be
// stored again whole (Gone).
class EStaleRowStop : public EGridSaveError
{
public:
    explicit EStaleRowStop(bool gone, const TRowKey &deleteAt = {})
        : EGridSaveError(QStringLiteral("stale row")), Gone(gone), DeleteAt(deleteAt)
    { }
    bool Gone;
    // A deleted row another console renumbered, to be deleted by its new key (Yes).
    TRowKey DeleteAt;
    // A modified row another console renumbered while another row took its number:
    // this console's edits go to the row under its new key (Yes), by the columns of
    // the key (the table's names) that take the new key's parts.
    TRowKey EditAt;
    QStringList KeyColumns;
};

// An UPDATE or DELETE taken apart: the table (with its alias), the WHERE part and
// the columns an UPDATE sets (upper case).
struct TKeyedWrite
{
    bool Delete = false;
    QString From, Where;
    QStringList Columns;
    QStringList Values; // per column: the placeholder it is set to ("" for an expression)
};

QStringList Placeholders(const QString &text);

// The position of `word` in `text` outside brackets and quotes, from `from` on; -1.
qsizetype TopLevel(const QString &text, QLatin1StringView word, qsizetype from)
{
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && QStringView(text).mid(i).startsWith(word, Qt::CaseInsensitive)) {
            return i;
        }
    }
    return -1;
}

// A statement's text as the parsers below read it: one line, identifiers without
// the backquotes or double quotes a dialect may write around them.
QString PlainStatement(const QString &sql)
{
    QString text = sql.simplified();
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('`') || c == QLatin1Char('"')))
            text.remove(i--, 1);
    }
    return text;
}

bool ParseKeyedWrite(const QString &sql, TKeyedWrite *w)
{
    const QString text = PlainStatement(sql);
    if (text.startsWith(QLatin1String("UPDATE "), Qt::CaseInsensitive)) {
        const qsizetype set = TopLevel(text, QLatin1StringView(" SET "), 6);
        const qsizetype where = set < 0 ? -1 : TopLevel(text, QLatin1StringView(" WHERE "), set);
        if (where < 0)
            return false;
        w->From = text.mid(7, set - 7).trimmed();
        const QString sets = text.mid(set + 5, where - set - 5);
        qsizetype from = 0;
        for (;;) {
            const qsizetype comma = TopLevel(sets, QLatin1StringView(","), from);
            const QString one = sets.mid(from, comma < 0 ? -1 : comma - from);
            const qsizetype eq = one.indexOf(QLatin1Char('='));
            QString column = one.left(eq).trimmed().toUpper();
            column = column.mid(column.lastIndexOf(QLatin1Char('.')) + 1);
            // the value set, when it is one placeholder
            const QString value = one.mid(eq + 1).trimmed();
            const QStringList marks = Placeholders(value);
            if (!column.isEmpty() && eq > 0) {
                w->Columns << column;
                w->Values << (marks.size() == 1 && value == QLatin1Char(':') + marks.first() ? marks.first()
                                                                                             : QString());
            }
            if (comma < 0)
                break;
            from = comma + 1;
        }
        w->Where = text.mid(where + 7).trimmed();
    } else if (text.startsWith(QLatin1String("DELETE "), Qt::CaseInsensitive)) {
        const qsizetype at = text.mid(7, 5).compare(QLatin1String("FROM "), Qt::CaseInsensitive) == 0 ? 12 : 7;
        const qsizetype where = TopLevel(text, QLatin1StringView(" WHERE "), at);
        if (where < 0)
            return false;
        w->Delete = true;
        w->From = text.mid(at, where - at).trimmed();
        w->Where = text.mid(where + 7).trimmed();
    } else {
        return false;
    }
    return !w->From.isEmpty() && !w->Where.isEmpty();
}

// The names of the placeholders (":NAME") of a part of a statement, outside quotes.
QStringList Placeholders(const QString &text)
{
    QStringList names;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || c != QLatin1Char(':') || i + 1 >= text.size())
            continue;
        qsizetype end = i + 1;
        while (end < text.size() && (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('_')))
            ++end;
        if (end > i + 1 && !text.at(i + 1).isDigit())
            names << text.mid(i + 1, end - i - 1);
        i = end - 1;
    }
    return names;
}

QVariant ParamValue(const QVariantMap &params, const QString &name)
{
    const auto it = params.constFind(QLatin1Char(':') + name);
    return it != params.cend() ? it.value() : params.value(name);
}

// Whether the WHERE part binds every part of the row's key as loaded: the
// statement finds the stored row by it.
bool FindsByKey(const TGridRow &row, const QStringList &names, const QVariantMap &params)
{
    if (row.KeyValue.IsEmpty() || names.isEmpty())
        return false;
    for (const QVariant &part : row.KeyValue.Parts()) {
        if (part.isNull())
            continue;
        const QString key = part.toString().trimmed();
        bool bound = false;
        for (const QString &n : names)
            bound = bound || ParamValue(params, n).toString().trimmed() == key;
        if (!bound)
            return false;
    }
    return true;
}

bool Blank(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// A value as text to compare: a time in one form whatever type carried it, text
// without the blanks of a fixed-width column.
QString Comparable(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        break;
    }
    QString t = v.toString().trimmed();
    // an ISO time as text ("2024-04-02T09:10:00.000")
    if (t.size() >= 19 && t.at(4) == QLatin1Char('-') && t.at(10) == QLatin1Char('T') && t.at(13) == QLatin1Char(':'))
        t = t.left(10) + QLatin1Char(' ') + t.mid(11, 8);
    return t;
}

// A value as a number: exact digits (a whole number or a decimal text: sign, whole
// part without leading zeros, decimals without trailing zeros, and the scale it was
// written with), or a binary fraction (a double). Not Ok for anything else.
struct TNumber
{
    bool Ok = false;
    bool Binary = false;
    double D = 0;
    QString Digits;
    int Scale = 0;
};

TNumber NumberOf(const QVariant &v)
{
    TNumber n;
    switch (ValueKindOf(v.metaType())) {
    case TValueKind::Whole:
        n.Ok = true;
        n.Digits = v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong
            ? QString::number(v.toULongLong())
            : QString::number(v.toLongLong());
        return n;
    case TValueKind::Fraction:
        n.Ok = true;
        n.Binary = true;
        n.D = v.toDouble();
        return n;
    case TValueKind::Text:
        break;
    default:
        return n;
    }
    const QString t = v.toString().trimmed();
    qsizetype i = 0;
    const bool minus = t.startsWith(QLatin1Char('-'));
    if (minus || t.startsWith(QLatin1Char('+')))
        ++i;
    QString whole, decimals;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('.') && !point)
            point = true;
        else if (c.isDigit() && c.unicode() < 0x80)
            (point ? decimals : whole) += c;
        else
            return n;
    }
    if (whole.isEmpty() && decimals.isEmpty())
        return n;
    n.Ok = true;
    n.Scale = int(decimals.size());
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    const bool zero = whole == QLatin1String("0") && decimals.isEmpty();
    n.Digits = (minus && !zero ? QStringLiteral("-") : QString()) + whole
        + (decimals.isEmpty() ? QString() : QLatin1Char('.') + decimals);
    return n;
}

// Two numbers equal exactly: digits as digits; two doubles as doubles; a double and
// digits at the digits' scale (a decimal column read as a double on one side); a
// double and a whole number only when the double is that whole number.
bool SameNumber(const TNumber &a, const TNumber &b)
{
    if (!a.Binary && !b.Binary)
        return a.Digits == b.Digits;
    if (a.Binary && b.Binary)
        return a.D == b.D;
    const TNumber &d = a.Binary ? a : b;
    const TNumber &t = a.Binary ? b : a;
    if (!std::isfinite(d.D))
        return false;
    return NumberOf(QString::number(d.D, 'f', t.Scale)).Digits == t.Digits && (t.Scale > 0 || d.D == std::floor(d.D));
}

// What a column can hold, as the values compared tell it: texts (NULL, an empty text
// and any text, each its own value), numbers (NULL and numbers; an empty text given
// for one is NULL, the column cannot hold it), or values of another kind.
enum class THolds { Unknown, Texts, Numbers, Others };

THolds HoldsOf(QMetaType type)
{
    switch (ValueKindOf(type)) {
    case TValueKind::Text:
        return THolds::Texts;
    case TValueKind::Whole:
    case TValueKind::Fraction:
    case TValueKind::Truth:
        return THolds::Numbers;
    case TValueKind::Unknown:
        return THolds::Unknown;
    case TValueKind::Other:
        break;
    }
    return THolds::Others;
}

// NULL: no value, a null value, or a null text (as bound, NULL).
bool IsNull(const QVariant &v)
{
    return !v.isValid() || v.isNull()
        || (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->isNull());
}

// A value as the text a text column holds: a text as it is but for the blanks a
// fixed-width column pads it with, another value as its text (times in one form).
QString StoredText(const QVariant &v)
{
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        return Comparable(v);
    QString t = v.toString();
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// A stored value and the value read of it, exactly, by what the column holds
// (`holds`; Unknown: as the stored value's type tells, else the read value's): NULL
// equals only NULL, an empty text only an empty text (a number column's empty text
// is its NULL), a number only the same number (digits as digits, a decimal read as a
// double at the stored scale), a text only the same text (trailing blanks aside),
// times in one form.
bool SameStored(const QVariant &stored, const QVariant &read, THolds holds = THolds::Unknown, bool zeroForNull = false)
{
    if (holds == THolds::Unknown)
        holds = HoldsOf(IsNull(stored) ? read.metaType() : stored.metaType());
    if (holds == THolds::Unknown)
        holds = HoldsOf(read.metaType());
    const TNumber x = NumberOf(stored), y = NumberOf(read);
    // (a window that reads a stored NULL back as 0: TGridModel::ZeroReadForNull)
    const auto zero = [](const TNumber &n) { return n.Ok && (n.Binary ? n.D == 0 : n.Digits == QLatin1String("0")); };
    const auto none = [&](const QVariant &v, const TNumber &n) {
        return IsNull(v)
            || (holds == THolds::Numbers && v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            || (zeroForNull && holds == THolds::Numbers && zero(n));
    };
    if (none(stored, x) || none(read, y))
        return none(stored, x) && none(read, y);
    if (holds == THolds::Texts) {
        // a text column: its text as it is ("01" is not "1"); a number given for it as its text
        return StoredText(stored) == StoredText(read);
    }
    if (x.Ok && y.Ok)
        return SameNumber(x, y);
    return Comparable(stored) == Comparable(read);
}

// The value of field `f` of a stored row against a value read of it, by the column's type.
bool SameStoredIn(const QSqlRecord &stored, int f, const QVariant &read)
{
    return SameStored(stored.value(f), read, HoldsOf(stored.field(f).metaType()));
}

// Whether this console's bound value is the value its cell shows: an empty cell is
// bound as NULL (NullIfEmpty).
bool SameBound(const QVariant &bound, const QVariant &shown)
{
    return Blank(bound) && Blank(shown) ? true : SameStored(bound, shown);
}

// Whether a stored value is this console's own value of a cell (a row this save
// stored, found again): its writer may store an empty cell, or a 0, as NULL.
bool SameOwn(const QVariant &stored, const QVariant &own)
{
    const auto zero = [](const QVariant &v) {
        const TNumber n = NumberOf(v);
        return n.Ok && (n.Binary ? n.D == 0 : n.Digits == QLatin1String("0"));
    };
    if (Blank(stored) || Blank(own))
        return (Blank(stored) || zero(stored)) && (Blank(own) || zero(own));
    return SameStored(stored, own);
}

bool IsMariaDb(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QMYSQL") || db.driverName() == QLatin1String("QMARIADB");
}

TDBType TypeOf(const QSqlDatabase &db)
{
    if (IsMariaDb(db))
        return dtMariaDB;
    return db.driverName() == QLatin1String("QOCI") ? dtOracle : dtTibero;
}

[[noreturn]] void FailStatement(QSqlDatabase db, const QSqlQuery &q)
{
    const QSqlError e = StatementError(q);
    NoteConnectionError(db, e); // a lost connection: its owner reconnects
    throw EGridSaveError(e);
}

void NoteFound(TRowGuard &g, TStaleKind kind)
{
    const int rec = g.Row->Record;
    if (!TStaleRows::Holds(g.Rows->Found, g.Model, rec))
        g.Rows->Found << TStaleRow{g.Model, rec, g.Row->KeyValue, kind};
    throw EStaleRowStop(false);
}

// The stored rows `where` finds in `from` (its placeholders `names` bound from
// `params`), read and locked until the transaction ends.
QSqlQuery LockStored(QSqlDatabase db, const QString &from, const QString &where, const QStringList &names,
                     const QVariantMap &params)
{
    QSqlQuery q(db);
    bool ok = q.prepare(LockRowsSql(TypeOf(db), from, where));
    for (const QString &n : names)
        if (ok)
            q.bindValue(QLatin1Char(':') + n, ParamValue(params, n));
    if (!ok || !q.exec())
        FailStatement(db, q);
    return q;
}

// Whether a stored value is another console's: neither the value this console read
// nor its own (a stored value equal to this console's own loses nothing: an earlier
// save of this console whose answer never came, or the same change made twice).
bool OthersValue(const QVariant &stored, const QVariant &read, const QVariant &own, THolds holds = THolds::Unknown,
                 bool zeroForNull = false)
{
    return !SameStored(stored, read, holds, zeroForNull) && !SameStored(stored, own, holds, zeroForNull);
}

// The columns a WHERE part names (upper case), each with the placeholder it is
// compared with ("COLUMN = :NAME"; empty for another condition).
QHash<QString, QString> WhereColumns(const QString &where)
{
    QHash<QString, QString> columns;
    const QString text = PlainStatement(where).toUpper();
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
            i = end < 0 ? text.size() : end + 1;
            continue;
        }
        if (!(c.isLetter() || c == QLatin1Char('_')) || (i > 0 && text.at(i - 1) == QLatin1Char(':'))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size()
               && (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('_')
                   || text.at(end) == QLatin1Char('.')))
            ++end;
        QString word = text.mid(i, end - i);
        word = word.mid(word.lastIndexOf(QLatin1Char('.')) + 1);
        static const QSet<QString> keywords{"AND", "OR", "NOT", "IN", "IS", "NULL", "LIKE", "BETWEEN"};
        if (!keywords.contains(word)) {
            // "= :NAME" after it
            qsizetype at = end;
            while (at < text.size() && text.at(at) == QLatin1Char(' '))
                ++at;
            QString mark;
            if (at + 1 < text.size() && text.at(at) == QLatin1Char('=')) {
                ++at;
                while (at < text.size() && text.at(at) == QLatin1Char(' '))
                    ++at;
                if (at < text.size() && text.at(at) == QLatin1Char(':')) {
                    qsizetype to = at + 1;
                    while (to < text.size() && (text.at(to).isLetterOrNumber() || text.at(to) == QLatin1Char('_')))
                        ++to;
                    mark = PlainStatement(where).mid(at + 1, to - at - 1);
                }
            }
            if (!columns.contains(word) || columns.value(word).isEmpty())
                columns.insert(word, mark);
        }
        i = end;
    }
    return columns;
}

// The stored values as read of a grid row, by column of the table (upper case): the
// values the grid read (a column shown under another name under the table's name as
// well) and, over them, those kept in StoredAsReadColumn.
QHash<QString, QVariant> ReadValues(const TGridRow &row, QHash<QString, QVariant> *kept = nullptr)
{
    QHash<QString, QVariant> read;
    for (auto it = row.Loaded.cbegin(); it != row.Loaded.cend(); ++it)
        read.insert(it.key().toUpper(), it.value());
    const QVariantMap asRead = row.Loaded.value(StoredAsReadColumnName).toMap();
    for (auto it = asRead.cbegin(); it != asRead.cend(); ++it) {
        read.insert(it.key().toUpper(), it.value());
        if (kept)
            kept->insert(it.key().toUpper(), it.value());
    }
    return read;
}

// Whether a stored row (`fields`) holds the row as read under another key: every
// column the grid read outside the key (`where`) holds the value read, and it shows
// it either by such a column that is not empty or by a part of its key that no
// other stored row shares.
bool HoldsRowAsRead(const QSqlRecord &fields, const QHash<QString, QVariant> &read, const QSet<QString> &where)
{
    for (int f = 0; f < fields.count(); ++f) {
        const QString column = fields.fieldName(f).toUpper();
        const auto it = read.constFind(column);
        if (it != read.cend() && !where.contains(column) && !SameStoredIn(fields, f, it.value()))
            return false;
    }
    return true;
}

// The grid's rows read with a key: each one's key as loaded and values as read (a row
// not edited since it was read holds them as shown, its passwords aside), and the
// values of the rows this console stores (inserted or modified), by column (upper
// case). Made once a run.
struct TGridRowsAsRead
{
    QList<TSaveRun::TReadRow> Read;
    QList<QHash<QString, QVariant>> Stores;
};

TGridRowsAsRead MakeRowsAsRead(const TGridModel *model)
{
    TGridRowsAsRead rows;
    for (int rec = 0; model && rec < model->RecordCount(); ++rec) {
        TGridRow row = model->Row(rec);
        if (row.IsInserted() || row.IsModified()) {
            QHash<QString, QVariant> values;
            for (auto it = row.Values.cbegin(); it != row.Values.cend(); ++it)
                values.insert(it.key().toUpper(), it.value());
            rows.Stores << values;
        }
        if (row.KeyValue.IsEmpty())
            continue;
        if (row.Loaded.isEmpty()) {
            row.Loaded = row.Values;
            for (int c = 0; c < model->ColumnCount(); ++c)
                if (model->Column(c).Password)
                    row.Loaded.remove(model->Column(c).Name);
        }
        TSaveRun::TReadRow r;
        r.Record = rec;
        for (const QVariant &part : row.KeyValue.Parts())
            r.Key << Comparable(part);
        r.Values = ReadValues(row);
        rows.Read << r;
    }
    return rows;
}

const QList<TSaveRun::TReadRow> &RowsAsRead(const TGridModel *model, QList<QHash<QString, QVariant>> *stores = nullptr)
{
    thread_local TSaveRun none;
    TSaveRun &run = t_run ? *t_run : none;
    if (!run.HasRead || &run == &none) {
        TGridRowsAsRead made = MakeRowsAsRead(model);
        run.Read = made.Read;
        run.Stores = made.Stores;
        run.HasRead = true;
    }
    if (stores)
        *stores = run.Stores;
    return run.Read;
}

bool SameKey(const QStringList &a, const QStringList &b)
{
    bool same = a.size() == b.size();
    for (int i = 0; same && i < a.size(); ++i)
        same = SameStored(a.at(i), b.at(i));
    return same;
}

// A text that every two keys SameKey takes for the same share (and keys it tells
// apart mostly do not): the index by which the renumber search finds a key among
// many without comparing it with each. A part blank or zero, a whole number by its
// digits, any other number as one, a text as compared.
QString KeyBucket(const QStringList &key)
{
    QString bucket;
    for (const QString &part : key) {
        const TNumber n = NumberOf(part);
        if (Blank(part))
            bucket += QLatin1Char('0');
        else if (n.Ok)
            bucket += n.Digits.contains(QLatin1Char('.')) ? QStringLiteral("#") : n.Digits;
        else
            bucket += Comparable(part);
        bucket += QChar(0x1F);
    }
    return bucket;
}

// Keys found by their bucket, each confirmed by SameKey.
template <typename T> class TKeyIndex
{
public:
    void Add(const QStringList &key, T value) { FIndex.insert(KeyBucket(key), {FAdded++, {key, value}}); }
    // The value added first under a key SameKey takes for `key`, or `none`.
    T Find(const QStringList &key, T none) const
    {
        const QString bucket = KeyBucket(key);
        T first = none;
        qsizetype order = -1;
        for (auto it = FIndex.constFind(bucket); it != FIndex.cend() && it.key() == bucket; ++it)
            if ((order < 0 || it.value().first < order) && SameKey(it.value().second.first, key)) {
                order = it.value().first;
                first = it.value().second.second;
            }
        return first;
    }

private:
    qsizetype FAdded = 0;
    QMultiHash<QString, QPair<qsizetype, QPair<QStringList, T>>> FIndex;
};

QStringList KeyText(const TRowKey &key)
{
    QStringList parts;
    for (const QVariant &part : key.Parts())
        parts << Comparable(part);
    return parts;
}

// The columns of the WHERE part that find the parts of `key`, in the key's order:
// the columns compared with a placeholder, in the order the WHERE part names them
// (parts of the key holding one value twice, group 2's link 2, go to their own
// columns in the key's order). *found false when a part is found by none.
QStringList KeyColumnsOf(const TRowKey &key, const QString &where, const QHash<QString, QString> &columns,
                         const QVariantMap &params, bool *found)
{
    QStringList ordered;
    static const QRegularExpression compared(QStringLiteral("\\b(\\w+)\\s*=\\s*:\\w"));
    const QString text = PlainStatement(where).toUpper();
    for (auto m = compared.globalMatch(text); m.hasNext();) {
        QString column = m.next().captured(1);
        column = column.mid(column.lastIndexOf(QLatin1Char('.')) + 1);
        if (columns.contains(column) && !ordered.contains(column))
            ordered << column;
    }
    QStringList keyColumns;
    *found = false;
    for (const QVariant &part : key.Parts()) {
        QString column;
        for (const QString &c : ordered)
            if (column.isEmpty() && !keyColumns.contains(c)
                && ParamValue(params, columns.value(c)).toString().trimmed() == part.toString().trimmed())
                column = c;
        if (column.isEmpty())
            return {};
        keyColumns << column;
    }
    *found = true;
    return keyColumns;
}

// Whether one of the rows this console stores (`stores`, their values by column)
// stands under the key that `fields` holds in `keyColumns`.
bool StoredHere(const QList<QHash<QString, QVariant>> &stores, const QStringList &keyColumns, const QSqlRecord &fields)
{
    for (const QHash<QString, QVariant> &values : stores) {
        bool same = !keyColumns.isEmpty();
        for (int i = 0; same && i < keyColumns.size(); ++i)
            same = values.contains(keyColumns.at(i))
                && SameOwn(fields.value(keyColumns.at(i)), values.value(keyColumns.at(i)));
        if (same)
            return true;
    }
    return false;
}

// Whether a stored row (`fields`) is one of the rows this console stores (`stores`):
// every column of it the row stores holds the value stored.
bool HoldsOwnRow(const QList<QHash<QString, QVariant>> &stores, const QSqlRecord &fields)
{
    for (const QHash<QString, QVariant> &values : stores) {
        int same = 0;
        for (int f = 0; f < fields.count(); ++f) {
            const auto it = values.constFind(fields.fieldName(f).toUpper());
            if (it == values.cend())
                continue;
            if (!SameOwn(fields.value(f), it.value())) {
                same = -1;
                break;
            }
            ++same;
        }
        if (same > 0)
            return true;
    }
    return false;
}

// Where the row being saved stands now that its key as loaded no longer finds it (or
// finds another row of the grid there): the one key of `from` holding it as read.
struct TRenumbered
{
    TRowKey Key; // empty when no stored row, or more than one, would do
    QStringList KeyColumns; // the table's columns of the key's parts
    bool Unsure = false; // more than one stored row would do
    QSqlRecord Stored; // the row under Key as it stood before this run wrote it
    QSqlRecord Now; // and as it stands now
};

// Another console's renumber of the row being saved: a stored row of `from` in the
// same place (the WHERE part's columns not bound to a part of the key hold the values
// bound), holding the row as read (HoldsRowAsRead), under a key this grid did not read
// or under the key of another row of the grid whose row as read no longer stands
// there (a chain of renumbers: another row moved into the number one left). Keys of
// rows this console stores are not another console's. Where the grid read no column
// outside the key, the row must share a part of its key with the row as read that
// the other rows of its place do not all share. The stored rows are taken as they
// stood before this run wrote them.
TRenumbered FindRenumbered(QSqlDatabase db, const TRowGuard &g, const QString &from, const QString &where,
                           const QVariantMap &params)
{
    TRenumbered result;
    const TGridRow &row = *g.Row;
    const QHash<QString, QString> columns = WhereColumns(where);
    // the column each part of the key as loaded is found by, and the other columns with their values
    bool keyFound = false;
    const QStringList keyColumns = KeyColumnsOf(row.KeyValue, where, columns, params, &keyFound);
    if (!keyFound)
        return result;
    QHash<QString, QVariant> place;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        if (!keyColumns.contains(it.key()) && !it.value().isEmpty())
            place.insert(it.key(), ParamValue(params, it.value()));
    const QHash<QString, QVariant> read = ReadValues(row);
    // the rows this grid read, and the parts of the key all of them share (the
    // window's intersection or group): a row renumbered there keeps them; a key of one
    // part is the row's own number (a window of one stored row), which a renumber moves
    QList<QHash<QString, QVariant>> stores;
    const QList<TSaveRun::TReadRow> &readRows = RowsAsRead(g.Model, &stores);
    const QStringList ownKey = KeyText(row.KeyValue);
    QList<bool> fixed(ownKey.size(), true);
    for (const TSaveRun::TReadRow &r : readRows)
        for (int i = 0; i < fixed.size(); ++i)
            fixed[i] = fixed.at(i) && i < r.Key.size() && SameStored(r.Key.at(i), ownKey.at(i));
    for (int i = 0; i < keyColumns.size() && keyColumns.size() > 1; ++i)
        if (fixed.value(i))
            place.insert(keyColumns.at(i), row.KeyValue.Part(i));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(from)))
        FailStatement(db, q);
    // a column of the table outside the WHERE part read with a value
    bool evidence = false;
    const QSqlRecord fields = q.record();
    for (int f = 0; f < fields.count(); ++f) {
        const QString column = fields.fieldName(f).toUpper();
        evidence = evidence || (!columns.contains(column) && !Blank(read.value(column)));
    }
    struct TCandidate
    {
        QSqlRecord Fields;
        QStringList Key;
        QSqlRecord Now; // as it stands now (empty where it stood only before this run wrote)
        bool Checked = false; // a row this run's checks read (Fields: as it stood before)
    };
    QList<TCandidate> rows;
    TKeyIndex<qsizetype> rowAt; // the candidates by key
    TKeyIndex<bool> before; // the keys taken as they stood before this run wrote them
    const auto add = [&](const QSqlRecord &r, bool asBefore) {
        for (auto it = place.cbegin(); it != place.cend(); ++it)
            if (r.indexOf(it.key()) < 0 || !SameStored(r.value(it.key()), it.value()))
                return;
        QStringList key;
        for (const QString &c : keyColumns)
            key << Comparable(r.value(c));
        const bool first = asBefore && !before.Find(key, false);
        if (first)
            before.Add(key, true);
        const qsizetype at = rowAt.Find(key, -1);
        if (at >= 0) {
            if (first) {
                rows[at].Fields = r; // as it stood before this run first wrote it
                rows[at].Checked = true;
            }
            return;
        }
        rowAt.Add(key, rows.size());
        rows << TCandidate{r, key, asBefore ? QSqlRecord() : r, asBefore};
    };
    while (q.next())
        add(q.record(), false);
    if (t_run)
        for (const TSaveRun::TSeen &s : t_run->Seen)
            if (s.From.compare(from, Qt::CaseInsensitive) == 0)
                add(s.Stored, true);
    // the parts of the key the rows of the place do not all share
    QList<bool> telling(keyColumns.size(), false);
    for (int i = 0; i < keyColumns.size(); ++i)
        for (const TCandidate &c : rows)
            telling[i] = telling[i] || c.Key.at(i) != rows.first().Key.at(i);
    const QSet<QString> allWhere(columns.keyBegin(), columns.keyEnd());
    TKeyIndex<const TSaveRun::TReadRow *> readIndex;
    for (const TSaveRun::TReadRow &r : readRows)
        readIndex.Add(r.Key, &r);
    const auto readAt
        = [&readIndex](const QStringList &key) -> const TSaveRun::TReadRow * { return readIndex.Find(key, nullptr); };
    // whether a row of the grid as read stands under another key of the place than its
    // own (moved away), beside a row read there that still stands there
    const auto movedAway = [&](const TSaveRun::TReadRow &read) {
        for (const TCandidate &c : rows) {
            if (SameKey(c.Key, read.Key) || !HoldsRowAsRead(c.Fields, read.Values, allWhere))
                continue;
            const TSaveRun::TReadRow *there = readAt(c.Key);
            if (!there || !HoldsRowAsRead(c.Fields, there->Values, allWhere))
                return true;
        }
        return false;
    };
    QList<TCandidate> found;
    bool unsure = false;
    // (each candidate's cheap tests first: those that go through the rows of the grid
    // run for the few that hold the row as read)
    for (const TCandidate &c : rows) {
        if (SameKey(c.Key, ownKey) || !HoldsRowAsRead(c.Fields, read, allWhere))
            continue;
        bool shares = false;
        for (int i = 0; i < keyColumns.size(); ++i)
            shares = shares || (telling.at(i) && SameStored(c.Key.at(i), row.KeyValue.Part(i)));
        if (!evidence && !shares)
            continue;
        const TSaveRun::TReadRow *readThere = readAt(c.Key);
        // the row this grid read there still stands there
        if (readThere && (readThere->Record == row.Record || HoldsRowAsRead(c.Fields, readThere->Values, allWhere)))
            continue;
        // a row this console stores under that key
        if (!readThere && StoredHere(stores, keyColumns, c.Fields))
            continue;
        // (a row this save has stored there, where no check read a row, is this console's)
        if (!c.Checked && !c.Now.isEmpty() && HoldsOwnRow(stores, c.Now))
            continue;
        // another row read moved into that number only where that row stands
        // elsewhere now; else it may be that row changed there
        const bool certain = !readThere || movedAway(*readThere);
        if (certain)
            found << c;
        else
            unsure = true;
    }
    result.Unsure = unsure || found.size() > 1;
    if (result.Unsure || found.size() != 1)
        return result;
    QVariantList parts;
    for (const QString &c : keyColumns)
        parts << found.first().Fields.value(c);
    result.Key = TRowKey(parts);
    result.KeyColumns = keyColumns;
    result.Stored = found.first().Fields;
    result.Now = found.first().Now;
    return result;
}

// The last of a record's entries in `list` (the operator's latest answer), or null.
const TStaleRow *LastOf(const QList<TStaleRow> &list, const TGridModel *model, int record)
{
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list.at(i).Model == model && list.at(i).Record == record)
            return &list.at(i);
    return nullptr;
}

// Leaves the row's procedure: the row is written at its new key (deleted there, or
// its edits written to the row there), the operator having let it overwrite another
// console's renumber. With `asShown` the row there takes the values the grid shows,
// its key's cells included (its old number is free); else the parts of the key this
// console did not change take the new key's. The row there is kept as it stood
// before, for the rows checked after it.
[[noreturn]] void FollowRenumbered(const TRowGuard &g, const TRenumbered &to, bool asShown = false)
{
    if (t_run)
        t_run->Seen << TSaveRun::TSeen{g.From, to.Stored};
    // a row deleted here whose new number this save has stored one of its own rows under
    // (a row alike moved there): what stands there is this console's, nothing to delete
    QList<QHash<QString, QVariant>> stores;
    RowsAsRead(g.Model, &stores);
    if (g.Row->IsDeleted() && HoldsOwnRow(stores, to.Now))
        throw EStaleRowStop(false);
    EStaleRowStop stop(false, g.Row->IsDeleted() ? to.Key : TRowKey());
    if (!g.Row->IsDeleted()) {
        stop.EditAt = to.Key;
        if (!asShown)
            stop.KeyColumns = to.KeyColumns;
    }
    throw stop;
}

// Notes the row among those found (unless it is already) and leaves its procedure.
[[noreturn]] void NoteAndStop(TRowGuard &g, TStaleKind kind, const TRowKey &newKey = {})
{
    const int rec = g.Row->Record;
    if (!TStaleRows::Holds(g.Rows->Found, g.Model, rec))
        g.Rows->Found << TStaleRow{g.Model, rec, g.Row->KeyValue, kind, newKey};
    throw EStaleRowStop(false);
}

// Whether the stored row found under the row's key holds the row as read of another
// row of the grid: that row moved into this one's number.
bool AnotherRowMovedIn(const TRowGuard &g)
{
    for (const TSaveRun::TReadRow &r : RowsAsRead(g.Model))
        if (r.Record != g.Row->Record && HoldsRowAsRead(g.Stored, r.Values, g.Where))
            return true;
    return false;
}

QString TableOf(const QString &from);

// The stored rows a write by a row's key finds where they are several, or where the
// grid read several rows under that key: compared as a set with the grid's rows as read
// under the key (each stored row holding one of them as read, in every column of the
// table the grid read outside the WHERE part, and each row as read held by one). A
// stored row none holds is another console's change, or its row added; a row as read
// no stored row holds, its change or delete: the row is noted (Changed, or Added when
// every row as read stands) and its procedure left, unless the operator let it
// overwrite them. Rows of which the grid read no column outside the WHERE part are
// none of the grid's rows: written only as a set compared (CompareStoredSet), else
// the write is refused.
// `stores`: the values of the rows this save stores (RowsAsRead, as the caller read
// the rows as read with them).
void CompareSeveral(TRowGuard &g, const TKeyedWrite &w, const QList<QSqlRecord> &stored,
                    const QList<const TSaveRun::TReadRow *> &readHere, const QList<QHash<QString, QVariant>> &stores)
{
    bool telling = false;
    for (int f = 0; !stored.isEmpty() && f < stored.first().count() && !telling; ++f) {
        const QString column = stored.first().fieldName(f).toUpper();
        if (g.Where.contains(column))
            continue;
        for (const TSaveRun::TReadRow *r : readHere)
            telling = telling || r->Values.contains(column);
    }
    if (!telling)
        throw EGridSaveError(QStringLiteral("a write by the key of one grid row finds %1 stored rows of %2 the grid "
                                            "did not read, compared as a set by no one: %3")
                                 .arg(stored.size())
                                 .arg(TableOf(w.From), w.Where.simplified()));
    QList<bool> held(readHere.size(), false);
    int strangers = 0;
    for (const QSqlRecord &s : stored) {
        bool matched = false;
        for (qsizetype i = 0; i < readHere.size() && !matched; ++i)
            if (!held.at(i) && HoldsRowAsRead(s, readHere.at(i)->Values, g.Where))
                held[i] = matched = true;
        // (a row this save has stored under the key is this console's)
        if (!matched && !HoldsOwnRow(stores, s))
            ++strangers;
    }
    const bool gone = held.contains(false);
    if (!gone && strangers == 0)
        return;
    if (LastOf(g.Rows->Overwrite, g.Model, g.Row->Record))
        return; // the operator lets this console's row overwrite them
    NoteAndStop(g, gone ? TStaleKind::Changed : TStaleKind::Added);
}

// The check of the row being saved before its write by the key as loaded: the stored
// rows the statement finds, read and locked until the transaction ends, against the
// row as this console read it. Returns how many rows the statement is to touch;
// throws EStaleRowStop to leave the row's procedure.
// `bySet`: the statement keeps within a set compared (CompareStoredSet).
int CheckRow(QSqlDatabase db, TRowGuard &g, const TKeyedWrite &w, const QStringList &names, const QVariantMap &params,
             bool bySet)
{
    g.Checked = true;
    g.From = w.From;
    g.WhereText = w.Where;
    g.Params = params;
    QSqlQuery q = LockStored(db, w.From, w.Where, names, params);
    // The one stored row is compared once the row's statements have run (FinishRow);
    // several are compared as a set before (CompareSeveral).
    QList<QSqlRecord> all;
    while (q.next()) {
        all << q.record();
        if (t_run)
            t_run->Seen << TSaveRun::TSeen{w.From, q.record()};
    }
    const int found = int(all.size());
    if (found > 0)
        g.Stored = all.first();
    g.HasStored = found == 1;
    const QHash<QString, QString> where = WhereColumns(w.Where);
    g.Where = QSet<QString>(where.keyBegin(), where.keyEnd());
    const int rec = g.Row->Record;
    const TStaleRow *answered = LastOf(g.Rows->Overwrite, g.Model, rec);
    if (found > 0 && g.Model) {
        // the grid's rows as read under the row's key
        const QStringList ownKey = KeyText(g.Row->KeyValue);
        QList<const TSaveRun::TReadRow *> readHere;
        QList<QHash<QString, QVariant>> stores;
        for (const TSaveRun::TReadRow &r : RowsAsRead(g.Model, &stores))
            if (SameKey(r.Key, ownKey))
                readHere << &r;
        if (found > 1 || readHere.size() > 1) {
            g.HasStored = false;
            // (rows compared as a set before, in a set the statement keeps within; the
            // rows as read handed over, not made again)
            if (!bySet)
                CompareSeveral(g, w, all, readHere, stores);
            return found;
        }
    }
    // A row deleted here whose number holds one of the rows this save stores (this
    // console moved another row into the number, and another console's delete of the
    // row let it in): that row is this console's, not the row to delete.
    if (found == 1 && g.Row->IsDeleted() && !HoldsRowAsRead(g.Stored, ReadValues(*g.Row), g.Where)) {
        QList<QHash<QString, QVariant>> stores;
        RowsAsRead(g.Model, &stores);
        if (HoldsOwnRow(stores, g.Stored))
            throw EStaleRowStop(false);
    }
    if (found > 0) {
        // Renumbered there while another row took its number, and the operator lets
        // this console's row overwrite it: followed to its new key, unless it moved
        // again since the question (asked again).
        if (found == 1 && answered && answered->Kind == TStaleKind::Renumbered
            && !HoldsRowAsRead(g.Stored, ReadValues(*g.Row), g.Where)) {
            const TRenumbered now = FindRenumbered(db, g, w.From, w.Where, params);
            if (!now.Key.IsEmpty() && SameKey(KeyText(now.Key), KeyText(answered->NewKey)))
                FollowRenumbered(g, now);
            NoteAndStop(g, now.Key.IsEmpty() ? TStaleKind::Changed : TStaleKind::Renumbered, now.Key);
        }
        return found;
    }
    // Gone under its key: renumbered by another console, or deleted.
    const TRenumbered renumbered = FindRenumbered(db, g, w.From, w.Where, params);
    if (g.Row->IsDeleted()) {
        // deleted here and there: nothing of the other console's is lost
        if (renumbered.Key.IsEmpty() && !renumbered.Unsure)
            return 0;
        // Where more than one stored row holds it as read, the save cannot tell which
        // (if any) is this row renumbered: it is named deleted there, and Yes deletes
        // nothing more.
        if (answered && answered->Kind == TStaleKind::Deleted && renumbered.Key.IsEmpty())
            return 0;
        if (answered && answered->Kind == TStaleKind::Renumbered && !renumbered.Key.IsEmpty()
            && SameKey(KeyText(renumbered.Key), KeyText(answered->NewKey)))
            FollowRenumbered(g, renumbered);
        NoteAndStop(g, renumbered.Key.IsEmpty() ? TStaleKind::Deleted : TStaleKind::Renumbered, renumbered.Key);
    }
    // A row the grid showed without a stored row (read through an outer join: every
    // column of the table it read, but the key, empty) was never stored: it is
    // stored as the grid shows it, nothing of another console's is in its place.
    const QSqlRecord columns = q.record();
    bool others = false, empty = true;
    for (int f = 0; f < columns.count(); ++f) {
        const QString column = columns.fieldName(f).toUpper();
        const auto it = g.Row->Loaded.constFind(column);
        if (it == g.Row->Loaded.cend() || g.Where.contains(column))
            continue;
        others = true;
        empty = empty && Blank(it.value());
    }
    if (others && empty && renumbered.Key.IsEmpty())
        throw EStaleRowStop(true);
    // Renumbered there, its old number free, and the operator lets this console's row
    // overwrite it: the row under its new key is written over as the grid shows it
    // (never stored a second time under its old number), unless it moved again since
    // the question (asked again).
    if (answered && answered->Kind == TStaleKind::Renumbered) {
        if (!renumbered.Key.IsEmpty() && SameKey(KeyText(renumbered.Key), KeyText(answered->NewKey)))
            FollowRenumbered(g, renumbered, true);
        NoteAndStop(g, renumbered.Key.IsEmpty() ? TStaleKind::Deleted : TStaleKind::Renumbered, renumbered.Key);
    }
    if (answered)
        throw EStaleRowStop(true);
    NoteAndStop(g, renumbered.Key.IsEmpty() ? TStaleKind::Deleted : TStaleKind::Renumbered, renumbered.Key);
}

// Notes the columns a statement of the row sets to a bound value: an UPDATE's SET
// part, an INSERT's column list.
void NoteWritten(TRowGuard &g, const QString &sql, const QVariantMap &params)
{
    const QString text = PlainStatement(sql);
    TKeyedWrite w;
    if (ParseKeyedWrite(text, &w)) {
        for (int i = 0; i < w.Columns.size(); ++i)
            if (!w.Values.at(i).isEmpty())
                g.Written.insert(w.Columns.at(i), ParamValue(params, w.Values.at(i)));
        return;
    }
    if (!text.startsWith(QLatin1String("INSERT "), Qt::CaseInsensitive))
        return;
    // the bracket that closes the one at `at`
    const auto closing = [&text](qsizetype at) -> qsizetype {
        int depth = 0;
        for (qsizetype i = at; at >= 0 && i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('('))
                ++depth;
            else if (text.at(i) == QLatin1Char(')') && --depth == 0)
                return i;
        }
        return -1;
    };
    const qsizetype open = text.indexOf(QLatin1Char('(')), close = closing(open);
    const qsizetype values = close < 0 ? -1 : TopLevel(text, QLatin1StringView("VALUES"), close + 1);
    const qsizetype from = values < 0 ? -1 : text.indexOf(QLatin1Char('('), values);
    const qsizetype to = closing(from);
    if (open < 0 || to < 0)
        return;
    const auto split = [](const QString &list) {
        QStringList parts;
        qsizetype at = 0;
        for (;;) {
            const qsizetype comma = TopLevel(list, QLatin1StringView(","), at);
            parts << list.mid(at, comma < 0 ? -1 : comma - at).trimmed();
            if (comma < 0)
                return parts;
            at = comma + 1;
        }
    };
    const QStringList columns = split(text.mid(open + 1, close - open - 1));
    const QStringList given = split(text.mid(from + 1, to - from - 1));
    for (int i = 0; i < columns.size() && i < given.size(); ++i) {
        const QStringList marks = Placeholders(given.at(i));
        if (marks.size() == 1 && given.at(i) == QLatin1Char(':') + marks.first())
            g.Written.insert(columns.at(i).toUpper(), ParamValue(params, marks.first()));
    }
}

// After the row's statements: the stored row found by the key as loaded against the
// row as this console read it, the columns of the WHERE part aside: every column the
// grid read (StoredAsReadColumn's values over the cells' where it keeps them), with
// this console's own value the value a statement set it to, else the cell's; and a
// column a statement sets to a value other than the cell's (a cipher, a code worked
// out) only through StoredAsReadColumn. A difference is another console's change:
// noted among the rows found unless the operator agreed. Where the stored row is
// another row of the grid as read (moved into this one's number) and this row as read
// stands under one other key, it is named renumbered.
void FinishRow(QSqlDatabase db, TRowGuard &g)
{
    if (!g.HasStored)
        return;
    QHash<QString, QVariant> shown;
    for (auto it = g.Row->Values.cbegin(); it != g.Row->Values.cend(); ++it)
        shown.insert(it.key().toUpper(), it.value());
    QHash<QString, QVariant> storedAsRead;
    const QHash<QString, QVariant> read = ReadValues(*g.Row, &storedAsRead);
    bool changed = false;
    for (int f = 0; f < g.Stored.count() && !changed; ++f) {
        const QString column = g.Stored.fieldName(f).toUpper();
        const auto asRead = read.constFind(column);
        if (g.Where.contains(column) || asRead == read.cend())
            continue;
        const auto written = g.Written.constFind(column);
        const bool kept = storedAsRead.contains(column);
        if (!kept && written != g.Written.cend() && !SameBound(written.value(), shown.value(column)))
            continue;
        const QVariant own = written != g.Written.cend() ? written.value()
            : kept                                       ? asRead.value()
                                                         : shown.value(column);
        changed = OthersValue(g.Stored.value(f), asRead.value(), own, HoldsOf(g.Stored.field(f).metaType()),
                              g.Model && g.Model->ZeroReadForNull());
    }
    TStaleKind kind = TStaleKind::Changed;
    TRowKey newKey;
    if (changed && AnotherRowMovedIn(g)) {
        newKey = FindRenumbered(db, g, g.From, g.WhereText, g.Params).Key;
        kind = newKey.IsEmpty() ? TStaleKind::Changed : TStaleKind::Renumbered;
    }
    const int rec = g.Row->Record;
    if (changed && !TStaleRows::Holds(g.Rows->Overwrite, g.Model, rec, &kind)
        && !TStaleRows::Holds(g.Rows->Found, g.Model, rec))
        g.Rows->Found << TStaleRow{g.Model, rec, g.Row->KeyValue, kind, newKey};
}

} // namespace

const QString StoredAsReadColumnName = QStringLiteral("STORED_AS_READ");

TGridColumn StoredAsReadColumn()
{
    return TGridColumn(StoredAsReadColumnName).Hidden().RO();
}

TStaleRowsScope::TStaleRowsScope(TStaleRows *rows)
    : FPrevious(t_stale), FSets(int(t_sets.size())), FKeys(int(t_keys.size()))
{
    t_stale = rows;
}

TStaleRowsScope::~TStaleRowsScope()
{
    t_stale = FPrevious;
    // (the sets compared under this scope's answers are bound no longer)
    if (t_sets.size() > FSets)
        t_sets.resize(FSets);
    if (t_keys.size() > FKeys)
        t_keys.resize(FKeys);
}

TComparedRowsScope::TComparedRowsScope() : FSets(t_sets.size()), FKeys(t_keys.size())
{ }

TComparedRowsScope::~TComparedRowsScope()
{
    if (t_sets.size() > FSets)
        t_sets.resize(FSets);
    if (t_keys.size() > FKeys)
        t_keys.resize(FKeys);
}

QString StaleRowsError(const QList<TStaleRow> &rows)
{
    QStringList keys;
    for (const TStaleRow &r : rows)
        keys << QStringLiteral("%1 (%2)").arg(r.Name.isEmpty() ? r.Key.Text() : r.Name,
                                              r.Kind == TStaleKind::Deleted     ? QStringLiteral("deleted")
                                                  : r.Kind == TStaleKind::Added ? QStringLiteral("added")
                                                  : r.Kind == TStaleKind::Renumbered
                                                  ? QStringLiteral("renumbered %1").arg(r.NewKey.Text())
                                                  : QStringLiteral("changed"));
    return QStringLiteral("rows changed by another console since they were read: %1")
        .arg(keys.join(QStringLiteral(", ")));
}

namespace {
QString TableOf(const QString &from);
void ConditionValues(const QString &where, const std::function<QVariant(const QString &)> &param,
                     QHash<QString, QVariant> *values);
} // namespace

void CheckStoredValue(QSqlDatabase db, const QString &table, const QString &where, const QVariantMap &params,
                      const QString &column, const QString &gridColumn, const QVariant &value)
{
    if (t_any) {
        // the statements that write this stored value by its key are bound to the row
        TBoundSet own{TableOf(table), {}};
        ConditionValues(
            PlainStatement(where), [&params](const QString &n) { return ParamValue(params, n); }, &own.Fixed);
        t_any->Own << own;
    }
    if (!t_row || !(t_row->Row->IsModified() || t_row->Row->IsDeleted()))
        return;
    TRowGuard &g = *t_row;
    QSqlQuery q = LockStored(db, table, where, Placeholders(where), params);
    const QVariant read = g.Row->Loaded.value(gridColumn);
    TStaleKind kind = TStaleKind::Changed;
    if (!q.next()) {
        if (Blank(read) || g.Row->IsDeleted())
            return; // never stored, or deleted here and there
        kind = TStaleKind::Deleted;
    } else if (!OthersValue(q.record().value(column), read, value, HoldsOf(q.record().field(column).metaType()),
                            g.Model && g.Model->ZeroReadForNull())) {
        return;
    }
    // (the operator's Yes holds for the row whole: its other stored rows too)
    if (!TStaleRows::Holds(g.Rows->Overwrite, g.Model, g.Row->Record))
        NoteFound(g, kind);
}

namespace {

// A value as a part of a key to look rows up by: numbers by their digits, texts as
// they are, NULL apart from every text.
QString KeyPart(const QVariant &v)
{
    if (IsNull(v))
        return QStringLiteral("\x01");
    const TNumber n = NumberOf(v);
    if (n.Ok && !n.Binary)
        return n.Digits;
    if (n.Ok)
        return QString::number(n.D, 'g', 17);
    return Comparable(v);
}

QString KeyOf(const QStringList &columns, const std::function<QVariant(const QString &)> &value)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << KeyPart(value(c));
    return parts.join(QChar(0x1F));
}

QVariant ValueIn(const QVariantMap &row, const QString &column)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString SetIdentity(const TStoredSet &set)
{
    QStringList params;
    for (auto it = set.Params.cbegin(); it != set.Params.cend(); ++it)
        params << it.key() + QLatin1Char('=') + KeyPart(it.value());
    return set.Table.toUpper() + QLatin1Char('|') + PlainStatement(set.Where) + QLatin1Char('|')
        + params.join(QLatin1Char(','));
}

bool HoldsSet(const QList<TStaleRow> &list, const QString &identity)
{
    for (const TStaleRow &r : list)
        if (r.Set == identity)
            return true;
    return false;
}

void BindSet(const TStoredSet &set)
{
    TBoundSet bound{TableOf(set.Table), {}};
    ConditionValues(
        PlainStatement(set.Where), [&set](const QString &n) { return ParamValue(set.Params, n); }, &bound.Fixed);
    t_sets << bound;
}

// Whether the stored row holds `row` as read in every column but the set's key, one
// of them at least a column the WHERE parts it was found by do not fix (`fixed`: else
// every row found would hold it).
bool HoldsAsRead(const TStoredSet &set, const QSqlRecord &r, const QVariantMap &row,
                 const QHash<QString, QVariant> &fixed)
{
    bool telling = false;
    for (auto c = row.cbegin(); c != row.cend(); ++c) {
        if (set.Key.contains(c.key(), Qt::CaseInsensitive) || r.indexOf(c.key()) < 0)
            continue;
        if (!SameStoredIn(r, r.indexOf(c.key()), c.value()))
            return false;
        telling = telling || !fixed.contains(c.key().toUpper());
    }
    return telling;
}

// The rows, locked, where the set says a row gone under its key may stand now
// (FollowWhere), but for those the set holds (`stored`), the window read (`read`) or
// the set names as read beside it (NotFollowed); their keys in `candidates`, in the
// order found.
QHash<QString, QSqlRecord> FollowCandidates(QSqlDatabase db, const TStoredSet &set,
                                            const QHash<QString, QSqlRecord> &stored, const QSet<QString> &read,
                                            QStringList *candidates)
{
    QString where = QStringLiteral("(%1)").arg(set.FollowWhere);
    QVariantMap params = set.Params;
    QSet<QString> notFollowed;
    QStringList marks;
    for (const QVariant &v : set.NotFollowed) {
        notFollowed.insert(KeyPart(v));
        const QString mark = QStringLiteral(":FOLLOW_NOT_%1").arg(marks.size());
        marks << mark;
        params.insert(mark, v);
    }
    if (set.Key.size() == 1 && !marks.isEmpty())
        where += QStringLiteral(" AND %1 NOT IN (%2)").arg(set.Key.first(), marks.join(QStringLiteral(", ")));
    QSqlQuery f = LockStored(db, set.Table, where, Placeholders(where), params);
    QHash<QString, QSqlRecord> there;
    while (f.next()) {
        const QSqlRecord r = f.record();
        const QString key = KeyOf(set.Key, [&r](const QString &c) { return r.value(c); });
        if (stored.contains(key) || read.contains(key) || (set.Key.size() == 1 && notFollowed.contains(key))
            || there.contains(key))
            continue;
        there.insert(key, r);
        *candidates << key;
    }
    return there;
}

// The stored rows of the set, read and locked, by key; their keys in `order`, in the
// order found.
QHash<QString, QSqlRecord> LockSet(QSqlDatabase db, const TStoredSet &set, QStringList *order)
{
    QSqlQuery q = LockStored(db, set.Table, set.Where, Placeholders(set.Where), set.Params);
    QHash<QString, QSqlRecord> stored;
    while (q.next()) {
        const QSqlRecord r = q.record();
        const QString key = KeyOf(set.Key, [&r](const QString &c) { return r.value(c); });
        stored.insert(key, r);
        *order << key;
    }
    return stored;
}

// The grid record a row of the set as read goes with: its own (TStoredSet::Records),
// else the set's.
int RecordOf(const TStoredSet &set, const QVariantMap *row)
{
    const qsizetype at = row - set.AsRead.constData();
    return at >= 0 && at < set.Records.size() ? set.Records.at(at) : set.Record;
}

// The rows a compare found that still wait for the operator's answer: a row of a
// record of its own (TStoredSet::Records) takes its record's (Yes: written over; No:
// left as it stands, `left` set), every other one the set's.
QList<TStaleRow> Unanswered(const TStoredSet &set, const QString &identity, const QList<TStaleRow> &found,
                            const TStaleRows *stale, bool *left)
{
    if (!stale)
        return found;
    const auto answered = [&](const QList<TStaleRow> &answers, const TStaleRow &r) {
        if (!set.Records.isEmpty() && r.Model && r.Record >= 0)
            return TStaleRows::Holds(answers, r.Model, r.Record);
        return HoldsSet(answers, identity) || (set.Model && TStaleRows::Holds(answers, set.Model, set.Record));
    };
    QList<TStaleRow> open;
    for (const TStaleRow &r : found) {
        const bool yes = answered(stale->Overwrite, r);
        const bool no = !yes && answered(stale->LeftOut, r);
        *left = *left || no;
        if (!yes && !no)
            open << r;
    }
    return open;
}

// Rows a compare found another console touched: handed to the save's question, or,
// outside a save that asks, the save fails naming them. False: not bound.
bool HandOnFound(TStaleRows *stale, const QList<TStaleRow> &found)
{
    if (!stale)
        throw EGridSaveError(StaleRowsError(found));
    for (const TStaleRow &r : found)
        stale->Found << r;
    return false;
}

} // namespace

bool CompareStoredSet(QSqlDatabase db, const TStoredSet &set)
{
    return CompareStoredSet(db, set, nullptr);
}

bool CompareStoredSet(QSqlDatabase db, const TStoredSet &set, QList<TStaleRow> *renumbered, QList<TStaleRow> *gone)
{
    if (renumbered)
        renumbered->clear();
    if (gone)
        gone->clear();
    const QString identity = SetIdentity(set);
    TStaleRows *stale = t_stale;
    // No: the other console's set stays as it is (or the row it goes with is left
    // out); compared all the same when the caller asks which rows were renumbered.
    // (rows of records of their own take each its own answer, below)
    const bool leftOut = stale && set.Records.isEmpty()
        && (HoldsSet(stale->LeftOut, identity)
            || (set.Model && TStaleRows::Holds(stale->LeftOut, set.Model, set.Record)));
    if (leftOut && !renumbered)
        return false;
    QStringList storedOrder;
    const QHash<QString, QSqlRecord> stored = LockSet(db, set, &storedOrder);
    QList<TStaleRow> found;
    const auto note = [&](TStaleKind kind, const std::function<QVariant(const QString &)> &value, int record) {
        QVariantList parts;
        QStringList shown;
        for (const QString &c : set.Key) {
            parts << value(c);
            shown << value(c).toString().trimmed();
        }
        TStaleRow row{set.Model, record, TRowKey(parts), kind, {}, identity, {}};
        row.Name = (set.Name.isEmpty() ? set.Table : set.Name) + QLatin1Char(' ') + shown.join(QLatin1Char(','));
        found << row;
    };
    const auto compared = [&set](const QString &column) {
        return set.Compared.isEmpty() || set.Compared.contains(column, Qt::CaseInsensitive);
    };
    const auto holdsAsRead = [&set](const QSqlRecord &r, const QVariantMap &row,
                                    const QHash<QString, QVariant> &fixed) { return HoldsAsRead(set, r, row, fixed); };
    const auto param = [&set](const QString &n) { return ParamValue(set.Params, n); };
    QHash<QString, QVariant> fixed;
    ConditionValues(PlainStatement(set.Where), param, &fixed);
    QSet<QString> read;
    QList<const QVariantMap *> goneRows;
    for (const QVariantMap &row : set.AsRead) {
        const auto value = [&row](const QString &c) { return ValueIn(row, c); };
        const QString key = KeyOf(set.Key, value);
        read.insert(key);
        const auto it = stored.constFind(key);
        if (it == stored.cend()) {
            goneRows << &row;
            continue;
        }
        bool same = true;
        for (auto c = row.cbegin(); same && c != row.cend(); ++c)
            if (it->indexOf(c.key()) >= 0 && compared(c.key()))
                same = SameStoredIn(*it, it->indexOf(c.key()), c.value());
        if (!same)
            note(TStaleKind::Changed, value, RecordOf(set, &row));
    }
    // Each gone row that one of `candidates` (rows of `from`, by key) holds as read,
    // while that row holds no other gone row: renumbered there, to that row's key.
    QHash<const QVariantMap *, QSqlRecord> moved;
    const auto follow = [&](const QList<const QVariantMap *> &rows, const QHash<QString, QSqlRecord> &from,
                            const QStringList &candidates, const QHash<QString, QVariant> &fixedThere) {
        for (const QVariantMap *row : rows) {
            QStringList holding;
            for (const QString &key : candidates)
                if (holdsAsRead(from.value(key), *row, fixedThere))
                    holding << key;
            if (holding.size() != 1)
                continue;
            int held = 0;
            for (const QVariantMap *other : rows)
                held += holdsAsRead(from.value(holding.first()), *other, fixedThere) ? 1 : 0;
            if (held == 1)
                moved.insert(row, from.value(holding.first()));
        }
    };
    QStringList added;
    for (const QString &key : std::as_const(storedOrder))
        if (!read.contains(key))
            added << key;
    follow(goneRows, stored, added, fixed);
    // Gone and held by no row added to the set: looked for where the set says it may
    // stand now, among the rows neither the set nor the window read.
    QList<const QVariantMap *> lost;
    for (const QVariantMap *row : std::as_const(goneRows))
        if (!moved.contains(row))
            lost << row;
    QList<TBoundSet> followed;
    if (!lost.isEmpty() && !set.FollowWhere.trimmed().isEmpty()) {
        QStringList candidates;
        const QHash<QString, QSqlRecord> there = FollowCandidates(db, set, stored, read, &candidates);
        QHash<QString, QVariant> fixedThere = fixed;
        ConditionValues(PlainStatement(set.FollowWhere), param, &fixedThere);
        const qsizetype before = moved.size();
        follow(lost, there, candidates, fixedThere);
        if (moved.size() > before)
            for (const QVariantMap *row : std::as_const(lost))
                if (const auto to = moved.constFind(row); to != moved.cend()) {
                    TBoundSet bound{TableOf(set.Table), {}};
                    for (const QString &c : set.Key)
                        bound.Fixed.insert(c.toUpper(), to->value(c));
                    followed << bound;
                }
    }
    QSet<QString> movedTo;
    for (const QVariantMap *row : std::as_const(goneRows)) {
        const auto value = [row](const QString &c) { return ValueIn(*row, c); };
        const auto to = moved.constFind(row);
        if (to == moved.cend()) {
            note(TStaleKind::Deleted, value, RecordOf(set, row));
            continue;
        }
        const QSqlRecord &now = to.value();
        note(TStaleKind::Renumbered, value, RecordOf(set, row));
        QVariantList parts;
        QStringList shown;
        for (const QString &c : set.Key) {
            parts << now.value(c);
            shown << now.value(c).toString().trimmed();
        }
        movedTo.insert(KeyOf(set.Key, [&now](const QString &c) { return now.value(c); }));
        found.last().NewKey = TRowKey(parts);
        found.last().Name += QStringLiteral(" → ") + shown.join(QLatin1Char(','));
    }
    for (const QString &key : std::as_const(added))
        if (!movedTo.contains(key)) {
            const QSqlRecord r = stored.value(key);
            note(
                TStaleKind::Added, [&r](const QString &c) { return r.value(c); }, set.Record);
        }
    const auto handOn = [&found](QList<TStaleRow> *list, TStaleKind kind) {
        for (const TStaleRow &r : std::as_const(found))
            if (list && r.Kind == kind)
                *list << r;
    };
    handOn(renumbered, TStaleKind::Renumbered);
    if (leftOut)
        return false;
    bool left = false;
    const QList<TStaleRow> open = Unanswered(set, identity, found, stale, &left);
    if (open.isEmpty() && !left) {
        BindSet(set);
        t_sets << followed;
        handOn(gone, TStaleKind::Deleted);
        return true;
    }
    return open.isEmpty() ? false : HandOnFound(stale, open);
}

QVariant KeyNow(const QList<TStaleRow> &renumbered, const QVariant &keyAsRead)
{
    return renumbered.isEmpty() ? keyAsRead : renumbered.first().NewKey.Part(0);
}

bool CompareStoredKeyRows(QSqlDatabase db, const TStoredKeyRows &rows)
{
    if (rows.AsRead.isEmpty())
        return true;
    TStaleRows *stale = t_stale;
    const QString table = TableOf(rows.Table);
    const QString keyColumn = rows.KeyColumn.toUpper();
    const auto identity
        = [&](const QString &key) { return table + QLatin1Char('|') + keyColumn + QLatin1Char('=') + KeyPart(key); };
    // only the columns compared come through the connection (a layer row is not read whole)
    QStringList columns{keyColumn};
    for (const QString &c : rows.Order)
        if (!columns.contains(c.toUpper()))
            columns << c.toUpper();
    for (const QList<QVariantMap> &list : rows.AsRead)
        for (const QVariantMap &row : list)
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                if (!columns.contains(it.key().toUpper()))
                    columns << it.key().toUpper();
    QHash<QString, QList<QSqlRecord>> stored; // by KeyPart
    const QStringList keys = rows.AsRead.keys();
    constexpr qsizetype kChunk = 500;
    for (qsizetype start = 0; start < keys.size(); start += kChunk) {
        const QStringList chunk = keys.mid(start, kChunk);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        QString order = keyColumn;
        for (const QString &c : rows.Order)
            order += QStringLiteral(", ") + c;
        bool ok = q.prepare(
            LockRowsSql(TypeOf(db), table,
                        QStringLiteral("%1 IN (%2) ORDER BY %3")
                            .arg(keyColumn, QStringList(chunk.size(), QStringLiteral("?")).join(','), order))
                .replace(QLatin1String("SELECT *"), QStringLiteral("SELECT ") + columns.join(',')));
        for (const QString &k : chunk)
            q.addBindValue(k);
        if (!ok || !q.exec())
            FailStatement(db, q);
        while (q.next())
            stored[KeyPart(q.value(0))] << q.record();
    }
    // A binary decimal stored (a coordinate) against its text as read: the same
    // number exactly (its shortest text reads back as it), not at the text's scale.
    const auto sameIn = [](const QSqlRecord &r, int f, const QVariant &read) {
        const QVariant v = r.value(f);
        if (v.typeId() == QMetaType::Double && !IsNull(v) && read.typeId() == QMetaType::QString
            && !read.toString().trimmed().isEmpty()) {
            bool ok = false;
            const double d = read.toString().trimmed().toDouble(&ok);
            return ok && d == v.toDouble();
        }
        return SameStoredIn(r, f, read);
    };
    QList<TStaleRow> found;
    bool leftOut = false;
    QStringList ordered = keys;
    std::sort(ordered.begin(), ordered.end());
    for (const QString &key : std::as_const(ordered)) {
        const auto it = rows.AsRead.constFind(key);
        const QString id = identity(it.key());
        if (stale && HoldsSet(stale->LeftOut, id)) {
            leftOut = true; // No: the other console's rows stay as they are
            continue;
        }
        const QList<QSqlRecord> now = stored.value(KeyPart(it.key()));
        bool same = now.size() == it->size();
        for (qsizetype i = 0; same && i < now.size(); ++i)
            for (auto c = it->at(i).cbegin(); same && c != it->at(i).cend(); ++c)
                if (now.at(i).indexOf(c.key()) >= 0)
                    same = sameIn(now.at(i), now.at(i).indexOf(c.key()), c.value());
        if (same || (stale && HoldsSet(stale->Overwrite, id)))
            continue;
        const TStaleKind kind = it->isEmpty() ? TStaleKind::Added
            : now.isEmpty()                   ? TStaleKind::Deleted
                                              : TStaleKind::Changed;
        TStaleRow row{nullptr, -1, TRowKey(QVariantList{it.key()}), kind, {}, id, {}};
        row.Name = (rows.Name.isEmpty() ? table : rows.Name) + QLatin1Char(' ') + it.key();
        found << row;
    }
    if (found.isEmpty() && !leftOut) {
        TBoundKeys bound{table, keyColumn, {}};
        for (const QString &k : keys)
            bound.Keys.insert(KeyPart(k));
        t_keys << bound;
        return true;
    }
    return HandOnFound(stale, found);
}

bool NoteStaleRecord(const TGridModel *model, int record, const TRowKey &key, TStaleKind kind)
{
    const TStaleRow row{model, record, key, kind};
    if (!t_stale)
        throw EGridSaveError(StaleRowsError({row}));
    if (TStaleRows::Holds(t_stale->Overwrite, model, record))
        return true;
    if (!TStaleRows::Holds(t_stale->Found, model, record))
        t_stale->Found << row;
    return false;
}

namespace {

// The writers of the console whose statements are not bound to the rows they write
// yet: the statement check's list names each under "Writers still to be bound", and
// their statements pass the check of the statements run until they are bound (each
// line goes from both lists together).
const char *const kStillToBeBound[] = {
    nullptr, // (none now)
};

// A writing statement taken apart for the check of the statements run: its kind, its
// table, and the values it fixes by column (upper case): an UPDATE's or DELETE's
// "COLUMN = value" conditions of its WHERE part (outside brackets), an INSERT's row
// (the first of its VALUES, or the columns of its SELECT that are placeholders or
// literals), a MERGE's ON part and row.
struct TWrite
{
    enum TKind { None, Update, Delete, Insert, Upsert } Kind = None;
    QString Table;
    QHash<QString, QVariant> Values;
    QString Where; // UPDATE, DELETE
};

// A literal or a placeholder's value; invalid for anything else.
QVariant ValueOfTerm(const QString &term, const std::function<QVariant(const QString &)> &param, bool *ok)
{
    const QString t = term.trimmed();
    *ok = true;
    if (t.startsWith(QLatin1Char(':')) && Placeholders(t).size() == 1 && t.size() == Placeholders(t).first().size() + 1)
        return param(t.mid(1));
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
        return t.mid(1, t.size() - 2);
    if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    if (NumberOf(t).Ok)
        return t;
    *ok = false;
    return {};
}

// The part of `text` outside brackets (each bracketed part blanked).
QString TopLevelOnly(const QString &text)
{
    QString out = text;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c == QLatin1Char('\'') && depth == 0)
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == QLatin1Char('('))
            ++depth;
        if (depth > 0)
            out[i] = QLatin1Char(' ');
        if (c == QLatin1Char(')'))
            --depth;
    }
    return out;
}

// "COLUMN = term" conditions of a WHERE or ON part joined by AND, outside brackets.
void ConditionValues(const QString &where, const std::function<QVariant(const QString &)> &param,
                     QHash<QString, QVariant> *values)
{
    static const QRegularExpression condition(
        QStringLiteral("(?:^|\\s|\\()(?:\\w+\\.)?(\\w+)\\s*=\\s*(:\\w+|'[^']*'|-?[0-9.]+|NULL)(?=\\s|\\)|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString top = TopLevelOnly(where);
    // (a MERGE's ON part is one bracket: its conditions are read inside it)
    const QString text = top.trimmed().isEmpty() ? where : top;
    for (auto m = condition.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch one = m.next();
        bool ok = false;
        const QVariant v = ValueOfTerm(one.captured(2), param, &ok);
        if (ok)
            values->insert(one.captured(1).toUpper(), v);
    }
}

QStringList SplitTopLevel(const QString &list)
{
    QStringList parts;
    qsizetype at = 0;
    for (;;) {
        const qsizetype comma = TopLevel(list, QLatin1StringView(","), at);
        parts << list.mid(at, comma < 0 ? -1 : comma - at).trimmed();
        if (comma < 0)
            return parts;
        at = comma + 1;
    }
}

// The bracket that closes the one at `at` in `text`; -1.
qsizetype Closing(const QString &text, qsizetype at)
{
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = at; at >= 0 && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return -1;
}

// An INSERT's columns, from the bracket at `open`, with the row it gives them.
void InsertValues(const QString &text, qsizetype open, const std::function<QVariant(const QString &)> &param,
                  QHash<QString, QVariant> *values)
{
    const qsizetype close = Closing(text, open);
    if (open < 0 || close < 0)
        return;
    const QStringList columns = SplitTopLevel(text.mid(open + 1, close - open - 1));
    QStringList given;
    const qsizetype valuesAt = TopLevel(text, QLatin1StringView("VALUES"), close + 1);
    const qsizetype selectAt = TopLevel(text, QLatin1StringView("SELECT "), close + 1);
    if (valuesAt >= 0 && (selectAt < 0 || valuesAt < selectAt)) {
        const qsizetype from = text.indexOf(QLatin1Char('('), valuesAt);
        const qsizetype to = Closing(text, from);
        if (from < 0 || to < 0)
            return;
        given = SplitTopLevel(text.mid(from + 1, to - from - 1));
    } else if (selectAt >= 0) {
        const qsizetype fromAt = TopLevel(text, QLatin1StringView(" FROM "), selectAt);
        given = SplitTopLevel(text.mid(selectAt + 7, fromAt < 0 ? -1 : fromAt - selectAt - 7));
    }
    for (int i = 0; i < columns.size() && i < given.size(); ++i) {
        bool ok = false;
        QString term = given.at(i);
        // (a SELECT's column named "AS" another)
        static const QRegularExpression as(QStringLiteral("\\s+AS\\s+\\w+$"),
                                           QRegularExpression::CaseInsensitiveOption);
        term.remove(as);
        const QVariant v = ValueOfTerm(term, param, &ok);
        QString column = columns.at(i).toUpper();
        column = column.mid(column.lastIndexOf(QLatin1Char('.')) + 1);
        if (ok)
            values->insert(column, v);
    }
}

TWrite WriteOf(const QString &sql, const std::function<QVariant(const QString &)> &param)
{
    TWrite w;
    const QString text = PlainStatement(sql).trimmed();
    static const QRegularExpression head(
        QStringLiteral(
            "^(UPDATE|DELETE(?:\\s+FROM)?|INSERT(?:\\s+IGNORE)?\\s+INTO|REPLACE\\s+INTO|MERGE\\s+INTO)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch())
        return w;
    const QString verb = m.captured(1).toUpper();
    w.Table = m.captured(2).toUpper();
    if (verb.startsWith(QLatin1String("UPDATE")) || verb.startsWith(QLatin1String("DELETE"))) {
        w.Kind = verb.startsWith(QLatin1String("UPDATE")) ? TWrite::Update : TWrite::Delete;
        const qsizetype where = TopLevel(text, QLatin1StringView(" WHERE "), m.capturedEnd());
        if (where >= 0) {
            w.Where = text.mid(where + 7);
            ConditionValues(w.Where, param, &w.Values);
        }
        return w;
    }
    if (verb.startsWith(QLatin1String("MERGE"))) {
        w.Kind = TWrite::Upsert;
        const qsizetype on = TopLevel(text, QLatin1StringView(" ON "), m.capturedEnd());
        const qsizetype open = on < 0 ? -1 : text.indexOf(QLatin1Char('('), on);
        const qsizetype close = Closing(text, open);
        if (close > open)
            ConditionValues(text.mid(open + 1, close - open - 1), param, &w.Values);
        static const QRegularExpression insert(QStringLiteral("\\bINSERT\\s*\\("),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch i = insert.match(text);
        if (i.hasMatch())
            InsertValues(text, i.capturedEnd() - 1, param, &w.Values);
        if (!text.contains(QLatin1String("WHEN MATCHED"), Qt::CaseInsensitive))
            w.Kind = TWrite::Insert; // (a MERGE that only inserts)
        return w;
    }
    w.Kind = verb.startsWith(QLatin1String("REPLACE")) ? TWrite::Upsert : TWrite::Insert;
    InsertValues(text, text.indexOf(QLatin1Char('('), m.capturedEnd()), param, &w.Values);
    const qsizetype duplicate = TopLevel(text, QLatin1StringView(" ON DUPLICATE KEY UPDATE "), m.capturedEnd());
    if (duplicate >= 0) {
        // an update part that sets a column to itself leaves a stored row as it is
        static const QRegularExpression itself(QStringLiteral("^\\s*(\\w+)\\s*=\\s*\\1\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
        if (!itself.match(text.mid(duplicate + 25)).hasMatch())
            w.Kind = TWrite::Upsert;
    }
    return w;
}

// Whether a statement keeps within a set: its table, and every value the set's WHERE
// part fixes among the values it fixes.
bool Covers(const TBoundSet &set, const TWrite &w)
{
    if (set.Table.compare(w.Table, Qt::CaseInsensitive) != 0 || set.Fixed.isEmpty())
        return false;
    for (auto it = set.Fixed.cbegin(); it != set.Fixed.cend(); ++it) {
        const auto v = w.Values.constFind(it.key());
        if (v == w.Values.cend() || !SameStored(it.value(), v.value()))
            return false;
    }
    return true;
}

QString TableOf(const QString &from)
{
    return from.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
}

// The project's own path of a source file ("src/plans/X.cpp"), however it was built.
QString SourcePath(const char *file)
{
    QString path = QString::fromUtf8(file).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype at = path.lastIndexOf(QLatin1String("/src/"));
    return at >= 0 ? path.mid(at + 1) : path;
}

bool StillToBeBound(const std::source_location &at)
{
    const QString path = SourcePath(at.file_name());
    for (const char *file : kStillToBeBound)
        if (file && path == QLatin1String(file))
            return true;
    return false;
}

// Whether the row procedure running binds the statement (see GridSave.h).
bool RowBinds(const TRowGuard &g, const TWrite &w, const std::function<QVariant(const QString &)> &param)
{
    for (const TBoundSet &own : g.Own)
        if (Covers(own, w))
            return true;
    if (w.Kind == TWrite::Insert)
        return true;
    if (w.Kind == TWrite::Upsert || g.Row->KeyValue.IsEmpty())
        return false;
    QVariantMap params;
    for (const QString &name : Placeholders(w.Where))
        params.insert(name, param(name));
    if (!FindsByKey(*g.Row, Placeholders(w.Where), params))
        return false;
    if (g.Answered)
        return true;
    if (!g.Checked || TableOf(g.From) != w.Table)
        return false;
    bool found = false;
    const QStringList columns = KeyColumnsOf(g.Row->KeyValue, w.Where, WhereColumns(w.Where), params, &found);
    return found && columns == g.KeyColumns;
}

// The check of a statement before it runs: throws EGridSaveError for a write of an
// operator's table bound to no rows this save read and compared.
void CheckWrite(const TWrite &w, const std::function<QVariant(const QString &)> &param, const std::source_location &at,
                const QString &sql)
{
    if (w.Kind == TWrite::None || !IsOperatorTable(w.Table) || t_whole)
        return;
    for (const TBoundSet &set : std::as_const(t_sets))
        if (Covers(set, w))
            return;
    for (const TBoundKeys &keys : std::as_const(t_keys))
        if (keys.Table == w.Table)
            if (const auto v = w.Values.constFind(keys.Column); v != w.Values.cend() && keys.Keys.contains(KeyPart(*v)))
                return;
    if (t_any && RowBinds(*t_any, w, param))
        return;
    if (StillToBeBound(at))
        return;
    throw EGridSaveError(QStringLiteral("%1 (%2:%3) writes %4 outside the rows this save read and compared: %5")
                             .arg(QString::fromUtf8(at.function_name()), SourcePath(at.file_name()))
                             .arg(at.line())
                             .arg(w.Table, sql.simplified()));
}

void CheckBound(const QString &sql, const std::function<QVariant(const QString &)> &param,
                const std::source_location &at)
{
    CheckWrite(WriteOf(sql, param), param, at, sql);
}

} // namespace

void CheckBoundQuery(const QSqlQuery &query, const std::source_location &at)
{
    const QString sql = query.lastQuery();
    QVariantList positional = query.boundValues();
    qsizetype next = 0;
    CheckBound(
        sql,
        [&](const QString &name) {
            const QVariant v = query.boundValue(QLatin1Char(':') + name);
            return v.isValid() || next >= positional.size() ? v : positional.value(next++);
        },
        at);
}

bool IsOperatorTable(const QString &table)
{
    // (SCS_M_NET_GONE is the network saves' own note of the numbers their rows left,
    // which no window shows or edits: each save reads and writes it under the
    // network's lock, one save after the other)
    const QString t = table.trimmed();
    return t.startsWith(QLatin1String("SCS_M_"), Qt::CaseInsensitive)
        && t.compare(QLatin1String("SCS_M_NET_GONE"), Qt::CaseInsensitive) != 0;
}

TWholeWriteScope::TWholeWriteScope(const char *why) : FPrevious(t_whole)
{
    t_whole = why;
}

TWholeWriteScope::~TWholeWriteScope()
{
    t_whole = FPrevious;
}

namespace {

// A later write of a modified or deleted row by its key as loaded to another table than
// its checked one (a row spread over tables): the stored rows it finds, read and locked,
// against the row as this console read it in every column of that table the grid read
// besides the WHERE part's (this console's own value the statement's, else the cell's).
// One that differs is another console's change (noted, the row's procedure left); none
// that does binds the table's statements by the row's key to the row. A table of which
// the grid read no column is no row of the grid's to compare: not bound (a cascade).
void CheckOtherTable(QSqlDatabase db, TRowGuard &g, const TKeyedWrite &w, const QStringList &names,
                     const QVariantMap &params)
{
    const QString table = TableOf(w.From);
    for (const TBoundSet &own : std::as_const(g.Own))
        if (own.Table == table)
            return; // compared already
    QSqlQuery q = LockStored(db, w.From, w.Where, names, params);
    const QHash<QString, QString> whereColumns = WhereColumns(w.Where);
    QHash<QString, QVariant> storedAsRead;
    const QHash<QString, QVariant> read = ReadValues(*g.Row, &storedAsRead);
    QHash<QString, QVariant> shown;
    for (auto it = g.Row->Values.cbegin(); it != g.Row->Values.cend(); ++it)
        shown.insert(it.key().toUpper(), it.value());
    QHash<QString, QVariant> writes;
    for (int i = 0; i < w.Columns.size(); ++i)
        if (!w.Values.at(i).isEmpty())
            writes.insert(w.Columns.at(i), ParamValue(params, w.Values.at(i)));
    const QSqlRecord columns = q.record();
    bool readsOne = false;
    for (int f = 0; f < columns.count(); ++f) {
        const QString column = columns.fieldName(f).toUpper();
        readsOne = readsOne || (!whereColumns.contains(column) && read.contains(column));
    }
    if (!readsOne)
        return;
    bool changed = false;
    while (q.next() && !changed) {
        const QSqlRecord stored = q.record();
        for (int f = 0; f < stored.count() && !changed; ++f) {
            const QString column = stored.fieldName(f).toUpper();
            const auto asRead = read.constFind(column);
            if (whereColumns.contains(column) || asRead == read.cend())
                continue;
            const auto written = writes.constFind(column);
            const QVariant own = written != writes.cend() ? written.value()
                : storedAsRead.contains(column)           ? asRead.value()
                                                          : shown.value(column);
            changed = OthersValue(stored.value(f), asRead.value(), own, HoldsOf(stored.field(f).metaType()),
                                  g.Model && g.Model->ZeroReadForNull());
        }
    }
    if (changed && !TStaleRows::Holds(g.Rows->Overwrite, g.Model, g.Row->Record))
        NoteFound(g, TStaleKind::Changed);
    TBoundSet bound{table, {}};
    ConditionValues(
        PlainStatement(w.Where), [&params](const QString &n) { return ParamValue(params, n); }, &bound.Fixed);
    g.Own << bound;
}

} // namespace

int ExecSqlOrThrow(QSqlDatabase db, const QString &sql, const QVariantMap &params, std::source_location at)
{
    // The first write of a modified or deleted row by its key as loaded is checked
    // against the stored row first.
    int expected = -1;
    bool deletes = false;
    if (t_row && !t_row->Checked && (t_row->Row->IsModified() || t_row->Row->IsDeleted())) {
        TKeyedWrite w;
        if (ParseKeyedWrite(sql, &w)) {
            const QStringList names = Placeholders(w.Where);
            if (FindsByKey(*t_row->Row, names, params)) {
                bool found = false;
                t_row->KeyColumns = KeyColumnsOf(t_row->Row->KeyValue, w.Where, WhereColumns(w.Where), params, &found);
                const TWrite write = WriteOf(sql, [&params](const QString &name) { return ParamValue(params, name); });
                bool bySet = false;
                for (const TBoundSet &set : std::as_const(t_sets))
                    bySet = bySet || Covers(set, write);
                expected = CheckRow(db, *t_row, w, names, params, bySet);
                deletes = w.Delete;
            }
        }
    } else if (t_row && t_row->Checked && (t_row->Row->IsModified() || t_row->Row->IsDeleted())) {
        // every later write by the row's key to another of its tables is compared too
        TKeyedWrite w;
        if (ParseKeyedWrite(sql, &w) && TableOf(w.From) != TableOf(t_row->From)) {
            const QStringList names = Placeholders(w.Where);
            // (one a set compared binds, or a whole write, is no row of the grid's)
            const TWrite write = WriteOf(sql, [&params](const QString &name) { return ParamValue(params, name); });
            bool bound = t_whole != nullptr;
            for (const TBoundSet &set : std::as_const(t_sets))
                bound = bound || Covers(set, write);
            if (!bound && FindsByKey(*t_row->Row, names, params))
                CheckOtherTable(db, *t_row, w, names, params);
        }
    }
    CheckBound(
        sql, [&params](const QString &name) { return ParamValue(params, name); }, at);
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    for (auto it = params.cbegin(); ok && it != params.cend(); ++it)
        q.bindValue(it.key().startsWith(':') ? it.key() : ':' + it.key(), it.value());
    ok = ok && q.exec();
    if (!ok)
        FailStatement(db, q);
    const int affected = q.numRowsAffected();
    if (t_row && t_row->Checked)
        NoteWritten(*t_row, sql, params);
    // Rows found and locked above that the statement did not touch: it did not do
    // what the save counts on (MariaDB counts an UPDATE's changed rows only, so
    // there an UPDATE that found its locked row and left it as it was touches none).
    if (expected > 0 && affected == 0 && (deletes || !IsMariaDb(db)))
        throw EGridSaveError(
            QStringLiteral("a statement touched none of the rows it was to write: %1").arg(sql.simplified()));
    return affected;
}

namespace {
// A value written into a MariaDB statement as the literal the server reads as the
// bound value: NULL (an empty variant, a null text), a whole number, or a text in
// quotes when it holds no character that would need an escape (a quote, a
// backslash, a control character), so the server's escape mode does not matter.
// False for anything else.
bool AppendLiteral(QString &sql, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sql += QLatin1String("NULL");
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        sql += QString::number(value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sql += QString::number(value.toULongLong());
        return true;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull()) {
            sql += QLatin1String("NULL");
            return true;
        }
        for (const QChar c : text)
            if (c == QLatin1Char('\'') || c == QLatin1Char('\\') || c.unicode() < 0x20)
                return false;
        sql += QLatin1Char('\'');
        sql += text;
        sql += QLatin1Char('\'');
        return true;
    }
    default:
        return false;
    }
}

// `marks` with each "?" replaced by the next of `values` as a literal; false when
// one cannot be written in.
bool WithLiterals(const QString &marks, const QVariantList &values, QString *sql)
{
    sql->clear();
    sql->reserve(marks.size() + values.size() * 12);
    qsizetype next = 0, from = 0;
    for (qsizetype at = marks.indexOf(QLatin1Char('?')); at >= 0; at = marks.indexOf(QLatin1Char('?'), from)) {
        sql->append(QStringView(marks).mid(from, at - from));
        if (next >= values.size() || !AppendLiteral(*sql, values.at(next++)))
            return false;
        from = at + 1;
    }
    sql->append(QStringView(marks).mid(from));
    return next == values.size();
}

// The statements of the chunks of one call: every whole chunk runs one statement,
// prepared once and run again with the next chunk's values, so that the server
// reads and plans it once and no round trip goes to preparing it again. On MariaDB
// a chunk of plain values runs as text with its values written in.
class TChunkRunner
{
public:
    TChunkRunner(QSqlDatabase db, TDBType type) : FDb(db), FFull(db), FLiterals(type == dtMariaDB) { }
    // Runs `sql` with `values`; `whole`: the statement of every whole chunk.
    void Run(const QString &sql, const QVariantList &values, bool whole)
    {
        if (FLiterals && WithLiterals(sql, values, &FText)) {
            QSqlQuery q(FDb);
            if (!q.exec(FText))
                Fail(q);
            return;
        }
        QSqlQuery part(FDb);
        QSqlQuery &q = whole ? FFull : part;
        bool ok = true;
        if (!whole || !FPrepared) {
            ok = q.prepare(sql);
            FPrepared = whole && ok;
        }
        for (qsizetype i = 0; ok && i < values.size(); ++i)
            q.bindValue(int(i), values.at(i));
        ok = ok && q.exec();
        if (!ok)
            Fail(q);
    }

private:
    [[noreturn]] void Fail(const QSqlQuery &q)
    {
        const QSqlError e = StatementError(q);
        NoteConnectionError(FDb, e);
        throw EGridSaveError(e);
    }
    QSqlDatabase FDb;
    QSqlQuery FFull;
    bool FPrepared = false;
    const bool FLiterals;
    QString FText;
};
} // namespace

void InsertRowsOrThrow(QSqlDatabase db, TDBType type, const QString &table, const QStringList &columns,
                       const QList<QVariantList> &rows, const QStringList &marks, std::source_location at)
{
    if (IsOperatorTable(table)) {
        // each row as the one row of an INSERT
        TWrite w;
        w.Kind = TWrite::Insert;
        w.Table = table.toUpper();
        for (const QVariantList &row : rows) {
            for (int c = 0; c < columns.size(); ++c)
                w.Values.insert(columns.at(c).toUpper(), row.value(c));
            CheckWrite(
                w, [](const QString &) { return QVariant(); }, at,
                QStringLiteral("INSERT INTO %1 (%2)").arg(table, columns.join(QLatin1Char(','))));
        }
    }
    TChunkRunner runner(db, type);
    QString full; // the statement of a whole chunk, made once
    const int chunk = MultiRowChunk(type, int(columns.size()));
    for (qsizetype start = 0; start < rows.size(); start += chunk) {
        const int n = int(qMin<qsizetype>(chunk, rows.size() - start));
        if (n == chunk && full.isEmpty())
            full = MultiRowInsertSql(type, table, columns, n, marks);
        QVariantList values;
        values.reserve(n * columns.size());
        for (qsizetype i = start; i < start + n; ++i)
            for (int c = 0; c < columns.size(); ++c)
                values.append(rows.at(i).value(c));
        runner.Run(n == chunk ? full : MultiRowInsertSql(type, table, columns, n, marks), values, n == chunk);
    }
}

void ExecForKeysOrThrow(QSqlDatabase db, TDBType type, const QString &sql, const QVariantList &keys,
                        std::source_location at)
{
    // each key of the list as the one value of its column (the list a set of rows
    // compared by key, CompareStoredKeyRows), unless the statement is bound without it
    if (!keys.isEmpty()) {
        try {
            CheckBound(
                sql.arg(QStringLiteral("IS NOT NULL")), [](const QString &) { return QVariant(); }, at);
        } catch (const EGridSaveError &) {
            const QString one = sql.arg(QStringLiteral("= :KEY_OF_LIST"));
            QVariant key;
            const auto param = [&key](const QString &) { return key; };
            const TWrite w = WriteOf(one, [](const QString &) { return QVariant(QStringLiteral("\x01")); });
            for (const QVariant &k : keys) {
                key = k;
                TWrite each = w;
                for (auto v = each.Values.begin(); v != each.Values.end(); ++v)
                    if (v->toString() == QLatin1String("\x01"))
                        *v = k;
                CheckWrite(each, param, at, one);
            }
        }
    }
    TChunkRunner runner(db, type);
    const int most = MultiRowChunk(type);
    for (qsizetype start = 0; start < keys.size(); start += most) {
        const QVariantList chunk = keys.mid(start, most);
        const bool whole = chunk.size() == most;
        runner.Run(sql.arg(QStringLiteral("IN (")
                           + QStringList(chunk.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')')),
                   chunk, whole);
    }
}

QVariant NullIfEmpty(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant();
    return value;
}

// ---------------------------------------------------------------- transactions

// Transactions opened through the functions below, by connection name. The
// connections of the grid kit live on the user-interface thread, so this needs no lock.
static QHash<QString, bool> &TxOpen()
{
    static QHash<QString, bool> open;
    return open;
}

bool ConInTransaction(QSqlDatabase db)
{
    if (!db.isOpen())
        return false;
    if (db.driverName() == QLatin1String("QMYSQL") || db.driverName() == QLatin1String("QMARIADB")) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT @@in_transaction")) && q.next())
            return q.value(0).toInt() != 0;
    }
    return TxOpen().value(db.connectionName(), false);
}

static void SetTx(const QSqlDatabase &db, bool open)
{
    TxOpen().insert(db.connectionName(), open);
}

static QSqlError ConnectionCallError(const QSqlDatabase &db);

// A connection call that failed because the connection is gone is reported to the
// connection's owner, which reconnects (every caller of these, not only
// RunInTransaction, finds the connection usable at its next save).
static void NoteFailedCall(const QSqlDatabase &db)
{
    const QSqlError e = ConnectionCallError(db);
    if (IsConnectionLost(e)) {
        SetTx(db, false);
        NoteConnectionError(db, e);
    }
}

bool ConStartTransaction(QSqlDatabase db)
{
    const bool ok = db.transaction();
    if (ok)
        SetTx(db, true);
    else
        NoteFailedCall(db);
    return ok;
}

bool ConCommit(QSqlDatabase db)
{
    const bool ok = db.commit();
    if (ok)
        SetTx(db, false);
    else
        NoteFailedCall(db);
    return ok;
}

bool ConRollback(QSqlDatabase db)
{
    const bool ok = db.rollback();
    SetTx(db, false);
    if (!ok)
        NoteFailedCall(db);
    return ok;
}

// The error of a connection call (transaction, commit) that failed; a connection
// that is not open leaves none behind.
static QSqlError ConnectionCallError(const QSqlDatabase &db)
{
    const QSqlError e = db.lastError();
    if (!db.isOpen() && (!e.isValid() || !IsConnectionLost(e)))
        return NotOpenError();
    return e.isValid() ? e : QSqlError(QStringLiteral("database error"), QString(), QSqlError::UnknownError);
}

void ThrowSaveFailure(const QString &error, const QSqlError &dbError)
{
    if (dbError.isValid() && !error.isEmpty())
        throw EGridSaveError(error, dbError); // (the text as the work told it: a row named)
    if (dbError.isValid())
        throw EGridSaveError(dbError);
    throw EGridSaveError(error);
}

std::function<bool(QSqlDatabase db, QSqlError *error)> ReadReportingFailure(std::function<void(QSqlDatabase db)> read)
{
    return [read = std::move(read)](QSqlDatabase db, QSqlError *error) {
        try {
            read(db);
        } catch (const EGridSaveError &failed) {
            *error = failed.DbError();
            return false;
        }
        return true;
    };
}

TTransactionResult RunInTransaction(QSqlDatabase db, const std::function<void()> &body)
{
    TTransactionResult r;
    r.OwnTransaction = !ConInTransaction(db);
    // the sets compared in a transaction this call runs are bound while it is open
    const qsizetype sets = t_sets.size();
    const qsizetype keys = t_keys.size();
    const auto unbind = qScopeGuard([&r, sets, keys] {
        if (r.OwnTransaction && t_sets.size() > sets)
            t_sets.resize(sets);
        if (r.OwnTransaction && t_keys.size() > keys)
            t_keys.resize(keys);
    });
    if (r.OwnTransaction && !ConStartTransaction(db)) {
        r.Ok = false;
        r.DbError = ConnectionCallError(db);
        r.Error = r.DbError.text().trimmed();
        r.ConnectionLost = NoteConnectionError(db, r.DbError);
        SetTx(db, false);
        return r;
    }
    bool committing = false;
    try {
        if (body)
            body();
        committing = r.OwnTransaction;
        if (r.OwnTransaction && !ConCommit(db))
            throw EGridSaveError(ConnectionCallError(db));
        committing = false;
    } catch (const EGridSaveError &e) {
        r.Ok = false;
        r.Error = e.Message();
        r.DbError = e.DbError();
    } catch (const std::exception &e) {
        r.Ok = false;
        r.Error = QString::fromUtf8(e.what());
    }
    if (r.Ok)
        return r;
    if (r.DbError.isValid() && IsConnectionLost(r.DbError)) {
        r.ConnectionLost = true;
        // A commit that went out and was never answered may have been stored.
        r.OutcomeUnknown = committing;
        // The server rolls back what a lost session left open; the connection
        // is closed and opened again by its owner.
        SetTx(db, false);
        NoteConnectionError(db, r.DbError);
        return r;
    }
    if (r.OwnTransaction && !ConRollback(db))
        NoteConnectionError(db, ConnectionCallError(db));
    return r;
}

// ---------------------------------------------------------------- numbered grids

void InitTableView(TGridModel *model, int numberCol, int stateCol, int rows)
{
    if (!model)
        return;
    model->BeginUpdate();
    model->Clear();
    for (int r = 0; r < rows; ++r) {
        const int rec = model->AppendRecord();
        model->SetValue(rec, numberCol, r + 1);
        model->SetValue(rec, stateCol, RowState::Unchanged);
    }
    model->EndUpdate();
}

void InitPhaseTableView(TGridModel *model, int phaseCol, int ringCol, int rows, int stateCol)
{
    if (!model)
        return;
    model->BeginUpdate();
    model->Clear();
    for (int r = 0; r < rows; ++r) {
        const int rec = model->AppendRecord();
        model->SetValue(rec, phaseCol, r / 2 + 1);
        model->SetValue(rec, ringCol, r % 2 + 1);
        model->SetValue(rec, stateCol, RowState::Unchanged);
    }
    model->EndUpdate();
}

void InitTableView_Without_KeyValue(TGridModel *model, int stateCol, int rows)
{
    if (!model)
        return;
    model->BeginUpdate();
    model->Clear();
    for (int r = 0; r < rows; ++r)
        model->SetValue(model->AppendRecord(), stateCol, RowState::Unchanged);
    model->EndUpdate();
}

// ---------------------------------------------------------------- states

bool NoKeyIn(const TGridModel &model, int rec, int keyCol)
{
    return keyCol == model.KeyValueIdx() ? model.KeyValue(rec).IsEmpty() : model.Text(rec, keyCol).isEmpty();
}

QString GetStateVal(const TGridModel *model, int rec, int stateCol, int keyCol)
{
    if (!model || rec < 0 || rec >= model->RecordCount())
        return QString();
    if (model->Text(rec, stateCol) == RowState::Deleted)
        return RowState::Deleted;
    return NoKeyIn(*model, rec, keyCol) ? RowState::Inserted : RowState::Modified;
}

// ---------------------------------------------------------------- checks

static QString KeyText(const TGridModel &m, int rec, const QList<int> &cols)
{
    QStringList parts;
    for (int c : cols)
        parts << m.Text(rec, c);
    return parts.join(QChar(0x1F));
}

TGridCheckResult CheckGridRows(const TGridModel &m, const QList<int> &keyCols, const QList<int> &requiredCols,
                               int stateCol, bool dupCheck, bool skipEmptyKeys)
{
    TGridCheckResult r;
    const int n = m.RecordCount();
    // Every record's key counted once (made at the first changed record to compare): a
    // changed record's duplicate is found by its key's count, not by a comparison with
    // every record.
    QHash<QString, int> keys;
    bool counted = false;
    for (int rec = 0; rec < n; ++rec) {
        if (!RowState::IsChanged(m.Text(rec, stateCol)))
            continue;
        for (int c : requiredCols) {
            if (m.Text(rec, c).isEmpty()) {
                r.Ok = false;
                r.Problem = TGridCheckResult::Required;
                r.Record = rec;
                r.Column = c;
                return r;
            }
        }
        if (!dupCheck || keyCols.isEmpty())
            continue;
        const QString key = KeyText(m, rec, keyCols);
        bool empty = true;
        for (int c : keyCols)
            empty = empty && m.Text(rec, c).isEmpty();
        if (skipEmptyKeys && empty)
            continue;
        if (!counted) {
            keys.reserve(n);
            for (int other = 0; other < n; ++other)
                ++keys[KeyText(m, other, keyCols)];
            counted = true;
        }
        if (keys.value(key) > 1) {
            r.Ok = false;
            r.Problem = TGridCheckResult::Duplicate;
            r.Record = rec;
            r.Column = keyCols.first();
            return r;
        }
    }
    return r;
}

QList<int> RequiredColumns(const TGridModel &model)
{
    QList<int> cols;
    for (int c = 0; c < model.ColumnCount(); ++c)
        if (model.Column(c).Tag == 1)
            cols.append(c);
    return cols;
}

// ---------------------------------------------------------------- save protocol

TGridSaveResult SaveGridRows(const TGridModel &model, QSqlDatabase db, const TGridRowSaveProc &proc,
                             TKeylessRows keyless)
{
    TGridSaveResult r;
    // Without a caller's answers, a row another console touched fails the save.
    TStaleRows own;
    TStaleRows *stale = t_stale ? t_stale : &own;
    // A caller's transaction is ended by the caller, who asks when rows were found.
    const bool callerAsks = t_stale && ConInTransaction(db);
    const TTransactionResult tx = RunInTransaction(db, [&] {
        const qsizetype foundBefore = stale->Found.size();
        TSaveRun run;
        t_run = &run;
        const auto ended = qScopeGuard([] { t_run = nullptr; });
        for (int rec = 0; rec < model.RecordCount(); ++rec) {
            const QString state = model.State(rec);
            if (!RowState::IsChanged(state))
                continue;
            const TGridRow row = model.Row(rec);
            const bool noKey = !row.IsInserted() && row.KeyValue.IsEmpty();
            const bool lenient = keyless == TKeylessRows::SkipDeletedPassModified;
            if (noKey && lenient && row.IsDeleted())
                continue; // never stored: nothing to delete
            if (TStaleRows::Holds(stale->LeftOut, &model, rec))
                continue; // the operator keeps it unsaved
            ++r.Count;
            r.LastRecord = rec;
            r.LastKey = row.KeyValue;
            r.FailedRecord = rec;
            if (noKey && !(lenient && row.IsModified()))
                throw EGridSaveError(QStringLiteral("Operation aborted"));
            if (proc) {
                TRowGuard guard{stale, &model, &row};
                t_row = row.IsModified() || row.IsDeleted() ? &guard : nullptr;
                TRowGuard *const outer = t_any;
                t_any = &guard;
                const auto leave = qScopeGuard([outer] {
                    t_row = nullptr;
                    t_any = outer;
                });
                // a row the operator let overwrite, written by the key it stands under now
                const auto answered = [&](const TGridRow &at) {
                    TRowGuard again{stale, &model, &at};
                    again.Answered = true;
                    t_any = &again;
                    proc(at);
                    t_any = &guard;
                };
                try {
                    proc(row);
                    FinishRow(db, guard);
                    if (TStaleRows::Holds(stale->Found, &model, rec)) {
                        --r.Count; // another console's: written only when the operator says so
                        r.FailedRecord = -1;
                        continue;
                    }
                } catch (const EStaleRowStop &stop) {
                    t_row = nullptr;
                    if (!stop.EditAt.IsEmpty()) {
                        // renumbered there while another row took its number, edited here,
                        // and the operator lets it go: its edits to the row under its new key
                        // (a part of the key this console renumbered too takes this console's number)
                        TGridRow at = row;
                        at.KeyValue = stop.EditAt;
                        for (int i = 0; i < stop.KeyColumns.size(); ++i)
                            for (auto it = at.Values.begin(); it != at.Values.end(); ++it)
                                if (it.key().compare(stop.KeyColumns.at(i), Qt::CaseInsensitive) == 0
                                    && SameStored(it.value(), row.KeyValue.Part(i)))
                                    it.value() = stop.EditAt.Part(i);
                        answered(at);
                        r.FailedRecord = -1;
                        continue;
                    }
                    if (!stop.DeleteAt.IsEmpty()) {
                        // renumbered there, deleted here, and the operator lets it go: by its new key
                        TGridRow at = row;
                        at.KeyValue = stop.DeleteAt;
                        answered(at);
                        r.FailedRecord = -1;
                        continue;
                    }
                    if (!stop.Gone) {
                        --r.Count; // another console's: written only when the operator says so
                        r.FailedRecord = -1;
                        continue;
                    }
                    // gone, and to be stored again: the row whole, as the grid shows it
                    TGridRow again = row;
                    again.State = TRowState::Inserted;
                    proc(again);
                }
            }
            r.FailedRecord = -1;
        }
        if (stale->Found.size() > foundBefore && !callerAsks)
            throw EGridSaveError(StaleRowsError(stale->Found.mid(foundBefore)));
    });
    r.Ok = tx.Ok;
    r.Error = tx.Error;
    r.OwnTransaction = tx.OwnTransaction;
    r.ConnectionLost = tx.ConnectionLost;
    r.OutcomeUnknown = tx.OutcomeUnknown;
    r.DbError = tx.DbError;
    return r;
}
