#include "network/NetworkData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <functional>
#include <future>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>
#include <zlib.h>

#include "core/grid/GridSave.h"
#include "core/db/SqlDialect.h"
#include "foundation/LinkGeometry.h"
#include "core/texts/siLang.h"
#include "foundation/ClientError.h"
#include "foundation/Cp949.h"
#include "foundation/DbConnection.h"
#include "foundation/JsEscape.h"
#include "network/NetJson.h"
#include "network/OvikEditor.h"

namespace NetworkData {

namespace {

const char kFeatures[] = "features";

void Check(bool ok, const QString &error)
{
    if (!ok) throw EGridSaveError(error);
}

TNetJson NumOrThrow(const QString &text)
{
    const QByteArray t = text.trimmed().toLatin1();
    if (!TNetJson::IsJsonNumber(t))
        throw EGridSaveError(QStringLiteral("'%1' is not a number").arg(text));
    return TNetJson::Num(t);
}

TNetJson PointGeometry(const QString &lng, const QString &lat)
{
    TNetJson coords = TNetJson::Arr();
    coords.Append(NumOrThrow(lng));
    coords.Append(NumOrThrow(lat));
    TNetJson g = TNetJson::Obj();
    g.Set("type", TNetJson::Str(QStringLiteral("Point")));
    g.Set("coordinates", std::move(coords));
    return g;
}

bool IsChanged(const QString &state)
{
    return state == QLatin1String("I") || state == QLatin1String("M") || state == QLatin1String("D");
}

// A message of the network editor's table; its own text while no language file is loaded.
QString EditorText(const char *key, const char *fallback)
{
    const QString k = QString::fromLatin1(key);
    const QString table = QStringLiteral("TFormOvikEditor");
    auto *d = TsiLangDispatcher::instance();
    return d->HasText(table, k, d->ActiveLanguage()) ? d->Text(table, k) : QString::fromUtf8(fallback);
}

// Whether every byte is below 0x80: such text is the same bytes in UTF-8 and in CP949.
bool IsAscii(const char *p, qsizetype n)
{
    // eight bytes at a time: a layer is tens of megabytes of plain ASCII
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL) return false;
    }
    for (; i < n; ++i)
        if (uchar(p[i]) >= 0x80) return false;
    return true;
}

// Buffers of a layer's size kept from one save to the next: new memory is slow
// to come by on a busy machine, and a city's layer is tens of megabytes.
QMutex gBuffersLock;
QList<QByteArray> gBuffers;

QByteArray TakeBuffer()
{
    QMutexLocker lock(&gBuffersLock);
    return gBuffers.isEmpty() ? QByteArray() : gBuffers.takeLast();
}

// Kept when no one else holds it any more.
void KeepBuffer(QByteArray buffer)
{
    if (buffer.capacity() < (1 << 20) || !buffer.isDetached()) return;
    buffer.resize(0); // the memory stays
    QMutexLocker lock(&gBuffersLock);
    if (gBuffers.size() < 2) gBuffers << std::move(buffer);
}

// Whether stored CP949 bytes hold exactly `text`, looked at in place: the ASCII
// characters byte for byte, each run of other characters through its CP949 form.
bool SameText(const QByteArray &cp949, const QString &text)
{
    const char *b = cp949.constData();
    const qsizetype bn = cp949.size();
    const char16_t *t = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype tn = text.size();
    qsizetype bi = 0, ti = 0;
    while (ti < tn) {
        // a block of ASCII bytes equal to the text's characters at once
        constexpr qsizetype kBlock = 4096;
        const qsizetype k = std::min({kBlock, bn - bi, tn - ti});
        if (k == kBlock && IsAscii(b + bi, k)
            && QLatin1StringView(b + bi, k) == QStringView(text).sliced(ti, k)) {
            bi += k;
            ti += k;
            continue;
        }
        if (t[ti] < 0x80) {
            if (bi >= bn || uchar(b[bi]) != t[ti]) return false;
            ++bi;
            ++ti;
            continue;
        }
        qsizetype end = ti;
        while (end < tn && t[end] >= 0x80) ++end;
        bool fits = true;
        const QByteArray run = ToCp949(text.mid(ti, end - ti), &fits);
        if (!fits || run.size() > bn - bi || std::memcmp(run.constData(), b + bi, size_t(run.size())) != 0)
            return false;
        bi += run.size();
        ti = end;
    }
    return bi == bn;
}

// The text of stored CP949 bytes; `known` when they hold it (nothing is decoded then).
QString StoredText(const QByteArray &cp949, const QString &known)
{
    if (SameText(cp949, known)) return known;
    if (IsAscii(cp949.constData(), cp949.size())) return QString::fromLatin1(cp949);
    return BlobText(cp949);
}

// The UTF-8 of stored CP949 bytes whose text is `text`: plain ASCII is taken as it is.
QByteArray StoredUtf8(const QByteArray &cp949, const QString &text)
{
    return IsAscii(cp949.constData(), cp949.size()) ? cp949 : text.toUtf8();
}

QString NotCp949Text(const QString &notCp949Msg)
{
    return notCp949Msg.isEmpty() ? EditorText("strNotCp949", "레이어에 저장할 수 없는 문자가 있습니다.") : notCp949Msg;
}

// The bytes a layer row stores (CP949) for a layer's new UTF-8 text; throws when
// CP949 cannot hold it. ASCII goes as it is (the bytes are shared, not copied) and
// only the runs of other characters are converted: the features kept from the
// stored layer are copied, not decoded and encoded again.
QByteArray LayerRowBytes(const QByteArray &utf8, const QString &notCp949Msg)
{
    const char *p = utf8.constData();
    const qsizetype n = utf8.size();
    if (IsAscii(p, n)) return utf8;
    QByteArray out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && uchar(p[j]) < 0x80) ++j;
        out.append(p + i, j - i);
        if (j >= n) break;
        i = j;
        // a run of multi-byte characters (UTF-8 continuation bytes are >= 0x80 too)
        while (j < n && uchar(p[j]) >= 0x80) ++j;
        bool fits = true;
        const QByteArray cp = ToCp949(QString::fromUtf8(p + i, j - i), &fits);
        if (!fits) throw EGridSaveError(NotCp949Text(notCp949Msg));
        out.append(cp);
        i = j;
    }
    return out;
}

// The layer row replaced by the layer patched as stored: the row (there or not, as
// this save found it under the network's lock) is compared first, by its name only
// (the layer is worked out from the rows, whose features the save compared). A row
// there takes the new layer in place (one statement: the server neither deletes
// nor inserts a city's layer of tens of megabytes beside writing it).
void StoreLayerRow(QSqlDatabase db, const char *name, const QByteArray &cp949, bool hadRow)
{
    const QString layer = QLatin1String(name);
    TStoredKeyRows row{QStringLiteral("SCS_M_LAYER"), QStringLiteral("LAYER_NAME"), {}, {}, QStringLiteral("LAYER")};
    row.AsRead.insert(layer,
                      hadRow ? QList<QVariantMap>{{{QStringLiteral("LAYER_NAME"), layer}}} : QList<QVariantMap>());
    if (!CompareStoredKeyRows(db, row))
        throw EGridSaveError(QStringLiteral("layer %1 not written").arg(layer));
    // (a server that counts only the rows an update changed answers 0 for a layer
    // that stays the same: the row is then written anew as well)
    if (hadRow
        && ExecSqlOrThrow(db, QStringLiteral(" UPDATE SCS_M_LAYER SET GEOJSON = :GEOJSON WHERE LAYER_NAME = :NAME "),
                          {{QStringLiteral(":NAME"), layer}, {QStringLiteral(":GEOJSON"), cp949}})
            == 1)
        return;
    ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM SCS_M_LAYER WHERE LAYER_NAME = :NAME "),
                   {{QStringLiteral(":NAME"), layer}});
    ExecSqlOrThrow(db, QStringLiteral(" INSERT INTO SCS_M_LAYER ( LAYER_NAME, GEOJSON ) VALUES ( :NAME, :GEOJSON ) "),
                   {{QStringLiteral(":NAME"), layer}, {QStringLiteral(":GEOJSON"), cp949}});
}

// The values of a row's print (RowPrint) by column, a NULL told from an empty text;
// the parts after the columns (a link's vertices) in *rest.
QVariantMap PrintValues(const QString &print, const QStringList &columns, QString *rest = nullptr)
{
    QVariantMap out;
    const QStringList parts = print.section(QChar(0x1e), 0, 0).split(QChar(0x1f));
    for (int i = 0; i < columns.size() && i < parts.size(); ++i)
        out.insert(columns.at(i), parts.at(i) == QString(QChar(0x01)) ? QVariant() : QVariant(parts.at(i)));
    if (rest)
        *rest = parts.size() > columns.size() ? parts.at(columns.size()) : QString();
    return out;
}

// {"type":"Feature", properties, geometry}
TNetJson FeatureOf(const TNetJson &properties, const TNetJson &geometry)
{
    TNetJson feature = TNetJson::Obj();
    feature.Set("type", TNetJson::Str(QStringLiteral("Feature")));
    feature.Set("properties", properties);
    feature.Set("geometry", geometry);
    return feature;
}

// The message of a feature whose identifier cannot be read.
QString NoIdMessage(const char *idName)
{
    return QStringLiteral("JSON: a feature without \"properties\".\"%1\"").arg(QLatin1String(idName));
}

int Matches(const TNetJson &feature, const char *idName, const QString &key, QString *error);

// A stored layer changed feature by feature: the collection is read once, its
// features found by their identifier through an index made on the first look-up
// and kept with every change. A feature stays the bytes it was read as until it
// changes, so a save of a few thousand features of a city's layer neither builds
// nor writes the tree of the others. What each call does equals RemoveFeatures,
// ReplaceFeatures and AppendFeature of a parsed collection in the same order;
// Write gives the text that collection would be written as.
class TFeatureIndex
{
public:
    // `utf8` the collection's text; `keys`, when given, every identifier the calls
    // will name (as loaded and as written): only the features of those are indexed.
    TFeatureIndex(const QByteArray &utf8, const char *idName, std::optional<QSet<QString>> keys = std::nullopt)
        : TFeatureIndex(Scan(utf8, idName), idName, std::move(keys))
    {
    }
    // The same from the collection's features located already.
    TFeatureIndex(TNetJson::TFeatureSpans spans, const char *idName, std::optional<QSet<QString>> keys)
        : FIdName(idName), FKeys(std::move(keys)), FSpans(std::move(spans))
    {
        if (!FSpans.HasFeatures)
            throw EGridSaveError(QStringLiteral("JSON: the collection has no \"features\" array"));
        FSlots.resize(FSpans.Items.size());
    }

    // The features of `key`, no longer found by it (RemoveAt or ReplaceAt follows).
    QList<int> Take(const QString &key)
    {
        Build();
        return FAt.take(key);
    }
    void RemoveAt(const QList<int> &at)
    {
        for (const int i : at)
            FSlots[i].Removed = true;
    }
    // The features taken replaced, found by `newKey`; a feature appended when none was
    // taken (the layer had none for the row: it is stored whole again).
    void ReplaceAt(const QList<int> &at, const QString &newKey, const TNetJson &properties, const TNetJson &geometry)
    {
        if (at.isEmpty()) {
            Append(newKey, properties, geometry);
            return;
        }
        for (const int i : at) {
            TNetJson &feature = Tree(i);
            feature.Remove("properties");
            feature.Remove("geometry");
            feature.Set("properties", properties);
            feature.Set("geometry", geometry);
        }
        FAt[newKey] += at;
    }
    void Append(const QString &key, const TNetJson &properties, const TNetJson &geometry)
    {
        TSlot slot;
        slot.Tree = std::make_shared<TNetJson>(FeatureOf(properties, geometry));
        FSlots.push_back(std::move(slot));
        if (FBuilt) FAt[key] << int(FSlots.size() - 1);
    }
    // The collection's text (UTF-8).
    // Written into a kept buffer; the features kept as they were are copied a run
    // at a time (in the written form the features of a run and the commas between
    // them are one stretch of the text).
    QByteArray Write() const
    {
        const QByteArray &text = FSpans.Text;
        QByteArray out = TakeBuffer();
        out.reserve(text.size() + 1024);
        out.append(text.constData(), FSpans.Begin);
        bool first = true;
        for (size_t i = 0; i < FSlots.size();) {
            if (FSlots[i].Removed) {
                ++i;
                continue;
            }
            if (!first) out.append(',');
            first = false;
            if (FSlots[i].Tree) {
                out.append(FSlots[i].Tree->Write());
                ++i;
                continue;
            }
            size_t last = i;
            while (last + 1 < FSpans.Items.size() && last + 1 < FSlots.size() && !FSlots[last + 1].Removed
                   && !FSlots[last + 1].Tree)
                ++last;
            const qsizetype begin = FSpans.Items[i].Begin, end = FSpans.Items[last].End;
            out.append(text.constData() + begin, end - begin);
            i = last + 1;
        }
        out.append(text.constData() + FSpans.End, text.size() - FSpans.End);
        return out;
    }

    // The features found by `keys` now, in the collection's order, as the text of a
    // JSON array (each as Write writes it).
    QByteArray FeaturesOf(const QSet<QString> &keys)
    {
        Build();
        QList<int> at;
        for (const QString &k : keys)
            at += FAt.value(k);
        std::sort(at.begin(), at.end());
        QByteArray out("[");
        for (const int i : std::as_const(at)) {
            if (FSlots[i].Removed)
                continue;
            if (out.size() > 1)
                out += ',';
            if (FSlots[i].Tree)
                out += FSlots[i].Tree->Write();
            else
                out.append(FSpans.Text.constData() + FSpans.Items[i].Begin,
                           FSpans.Items[i].End - FSpans.Items[i].Begin);
        }
        out += ']';
        return out;
    }

    static TNetJson::TFeatureSpans Scan(const QByteArray &utf8, const char *idName)
    {
        TNetJson::TFeatureSpans spans;
        QString error;
        if (!TNetJson::ScanFeatures(utf8, idName, &spans, &error)) throw EGridSaveError(error);
        return spans;
    }

private:
    struct TSlot
    {
        bool Removed = false;
        std::shared_ptr<TNetJson> Tree; // the feature once it is changed or added
    };
    TNetJson &Tree(int i)
    {
        TSlot &slot = FSlots[i];
        if (!slot.Tree) {
            const auto &item = FSpans.Items[i];
            slot.Tree = std::make_shared<TNetJson>();
            QString error;
            if (!TNetJson::Parse(FSpans.Text.mid(item.Begin, item.End - item.Begin), slot.Tree.get(), &error))
                throw EGridSaveError(error);
        }
        return *slot.Tree;
    }
    void Build()
    {
        if (FBuilt) return;
        FAt.reserve(FKeys ? FKeys->size() : qsizetype(FSlots.size()));
        QString error;
        for (int i = 0; i < int(FSlots.size()); ++i) {
            if (const TNetJson *added = FSlots[i].Tree.get()) {
                if (Matches(*added, FIdName, QString(), &error) < 0) throw EGridSaveError(error);
                FAt[added->Member("properties")->Member(FIdName)->Text()] << i;
            } else {
                const auto &item = FSpans.Items[i];
                if (!item.HasId) throw EGridSaveError(NoIdMessage(FIdName));
                if (!FKeys || FKeys->contains(item.Id)) FAt[item.Id] << i;
            }
        }
        FBuilt = true;
    }
    const char *FIdName;
    std::optional<QSet<QString>> FKeys;
    TNetJson::TFeatureSpans FSpans;
    std::vector<TSlot> FSlots;
    QHash<QString, QList<int>> FAt;
    bool FBuilt = false;
};

// One row's change of a layer: its features found by the identifier the row was
// read with (Key), written under its number now (NewKey).
struct TFeatureEdit
{
    enum { Remove, Replace, Append } Kind = Remove;
    QString Key, NewKey;
    TNetJson Properties, Geometry;
};

// The edits applied as one: every feature of a changed or deleted row is taken by
// the identifier it was read with before any is written under a new number, so a
// renumbered row and a new row that takes its old number, or two rows that swap
// numbers, each keep their own feature; new rows are appended last.
void ApplyEdits(TFeatureIndex &features, const std::vector<TFeatureEdit> &edits)
{
    std::vector<QList<int>> at(edits.size());
    for (size_t i = 0; i < edits.size(); ++i)
        if (edits[i].Kind != TFeatureEdit::Append)
            at[i] = features.Take(edits[i].Key);
    for (size_t i = 0; i < edits.size(); ++i) {
        const TFeatureEdit &e = edits[i];
        if (e.Kind == TFeatureEdit::Remove)
            features.RemoveAt(at[i]);
        else if (e.Kind == TFeatureEdit::Replace)
            features.ReplaceAt(at[i], e.NewKey, e.Properties, e.Geometry);
    }
    for (const TFeatureEdit &e : edits)
        if (e.Kind == TFeatureEdit::Append)
            features.Append(e.NewKey, e.Properties, e.Geometry);
}

// A layer as a save patches it: its text, and the stored row's bytes when there is
// a row (the layer as committed).
struct TLayerBase
{
    QString Text;
    bool IsLoaded = false; // Text is the layer the editor loaded
    bool HasRow = false;
    bool Found = false; // the layer row was there when the save read it (HasRow, or StoredLayerText's)
    QByteArray Stored; // CP949
    // The text as UTF-8: a stored row of plain ASCII is taken as it is, not copied.
    QByteArray Utf8() const
    {
        return HasRow && IsAscii(Stored.constData(), Stored.size()) ? Stored : Text.toUtf8();
    }
};

// `work` on a thread of the pool (its memory already in use there, unlike a new
// thread's) while the caller goes on; here at once when every one is busy.
template <typename F> auto Aside(F work) -> std::future<decltype(work())>
{
    auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto result = task->get_future();
    if (!NetworkWorkers()->tryStart([task] { (*task)(); }))
        (*task)();
    return result;
}

// A layer's new text after a save: the text it had when the save left it as it
// was, else made from the new UTF-8 bytes when first asked for (a save asks after
// its commit, outside the network's lock: a city's layer is tens of megabytes).
struct TNewText
{
    QString Text;
    QByteArray Utf8;
    bool Pending = false;
    const QString &Get()
    {
        if (std::exchange(Pending, false)) {
            Text = QString::fromUtf8(Utf8);
            KeepBuffer(std::exchange(Utf8, QByteArray()));
        }
        return Text;
    }
};

// Replaces a layer row with the bytes of its new UTF-8 text; the text is made from
// those bytes when it is asked for.
void StoreLayer(QSqlDatabase db, const char *name, QByteArray utf8, const QByteArray &cp949, bool hadRow,
                TNewText *newText)
{
    StoreLayerRow(db, name, cp949, hadRow);
    newText->Utf8 = std::move(utf8);
    newText->Pending = true;
}

// The node layer's edits of the changed node rows.
std::vector<TFeatureEdit> NodeEdits(const QList<TNetRow> &rows)
{
    std::vector<TFeatureEdit> edits;
    for (const TNetRow &r : rows) {
        if (!IsChanged(r.State))
            continue;
        TFeatureEdit e;
        e.Key = r.TmpID;
        e.NewKey = r.ID;
        if (r.State != QLatin1String("D")) {
            e.Kind = r.State == QLatin1String("M") ? TFeatureEdit::Replace : TFeatureEdit::Append;
            e.Properties = TNetJson::Obj();
            e.Properties.Set("NODE_ID", TNetJson::Str(r.ID));
            e.Properties.Set("NODE_NAME", TNetJson::Str(r.Name));
            e.Geometry = PointGeometry(r.Lng, r.Lat);
        }
        edits.push_back(std::move(e));
    }
    return edits;
}

// The node layer patched for the changed rows and stored in its row.
// `written`, when given, gets the features of the rows written (state I and M,
// under their numbers now) as the new layer holds them (TFeatureIndex::FeaturesOf).
void NodeLayerStep(QSqlDatabase db, const QList<TNetRow> &rows, const TLayerBase &base, const QString &notCp949Msg,
                   TNewText *newText, QByteArray *written = nullptr)
{
    // No node changed: the stored node layer stays as it is (a city's layer is not
    // read and written again for a save of links).
    if (std::none_of(rows.cbegin(), rows.cend(), [](const TNetRow &r) { return IsChanged(r.State); })) {
        newText->Text = base.Text;
        return;
    }
    QSet<QString> keys;
    for (const TNetRow &r : rows)
        if (IsChanged(r.State)) keys << r.TmpID << r.ID;
    TFeatureIndex features(base.Utf8(), "NODE_ID", std::move(keys));
    ApplyEdits(features, NodeEdits(rows));
    if (written) {
        QSet<QString> now;
        for (const TNetRow &r : rows)
            if (r.State == QLatin1String("I") || r.State == QLatin1String("M"))
                now << r.ID;
        *written = features.FeaturesOf(now);
    }
    QByteArray utf8 = features.Write();
    const QByteArray bytes = LayerRowBytes(utf8, notCp949Msg);
    StoreLayer(db, "NODE", std::move(utf8), bytes, base.HasRow || base.Found, newText);
}

// A statement of the save that failed: the connection's owner hears of a lost
// connection, and the save ends with the database's error.
[[noreturn]] void ThrowStatementError(QSqlDatabase db, const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    NoteConnectionError(db, e);
    throw EGridSaveError(e);
}

// Runs `sql` ("%1" the IN list) for the keys a chunk at a time, each row to `row`.
void ForKeys(QSqlDatabase db, const QString &sql, const QStringList &keys, const std::function<void(QSqlQuery &)> &row)
{
    constexpr qsizetype kChunk = 500;
    for (qsizetype start = 0; start < keys.size(); start += kChunk) {
        const QStringList chunk = keys.mid(start, kChunk);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql.arg(QStringLiteral("IN (") + QStringList(chunk.size(), QStringLiteral("?")).join(QLatin1Char(','))
                          + QLatin1Char(')')));
        for (const QString &k : chunk) q.addBindValue(k);
        if (!q.exec())
            ThrowStatementError(db, q);
        while (q.next()) row(q);
    }
}

// A stored link as a save finds it: its print, road name and vertices (NUM order).
struct TStoredLink
{
    QString Print;
    QVariant RoadName;
    QList<TNetVertex> Vertices;
};
using TStoredLinks = QHash<QString, TStoredLink>;

// A vertex added to the vertex part of a link's print: "lat lng", the texts the
// layers write, after a "," from the one before.
void AddVertexPrint(QString &text, const QString &lat, const QString &lng)
{
    if (!text.isEmpty())
        text += QLatin1Char(',');
    text += lat;
    text += QLatin1Char(' ');
    text += lng;
}
// A link's print: the print of its row's values and, after one more separator,
// its vertices (AddVertexPrint). A new link that took the number of one deleted,
// with the same end nodes and length, is another link by its vertices.
void AddVertexPart(QString &print, const QString &vertices)
{
    print += QChar(0x1f);
    print += vertices;
}

// The stored links of `keys`, their rows locked until the save ends.
TStoredLinks ReadStoredLinks(QSqlDatabase db, const QStringList &keys)
{
    TStoredLinks out;
    ForKeys(db, QStringLiteral(" SELECT LINK_ID, NODE_FID, NODE_TID, LINK_LENGTH, ROAD_NAME FROM SCS_M_LINK "
                               "WHERE LINK_ID %1 FOR UPDATE "),
            keys, [&](QSqlQuery &q) {
                TStoredLink &l = out[q.value(0).toString()];
                l.Print = RowPrint({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
                l.RoadName = q.value(4);
            });
    QHash<QString, QString> vertexPrints;
    ForKeys(db, QStringLiteral(" SELECT LINK_ID, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL "
                               "WHERE LINK_ID %1 ORDER BY LINK_ID, GROUP_NUM, NUM "),
            keys, [&](QSqlQuery &q) {
                const auto it = out.find(q.value(0).toString());
                if (it == out.end())
                    return;
                const TNetVertex v{JsNum(q.value(1).toDouble()), JsNum(q.value(2).toDouble())};
                it->Vertices.append(v);
                AddVertexPrint(vertexPrints[it.key()], v.Lat, v.Lng);
            });
    for (auto it = out.begin(); it != out.end(); ++it)
        AddVertexPart(it->Print, vertexPrints.value(it.key()));
    return out;
}

// The prints of the stored points (SCS_M_NODE or SCS_M_TFDT) of `keys`, their rows
// locked until the save ends.
QHash<QString, QString> ReadStoredPoints(QSqlDatabase db, const char *kind, const QStringList &keys)
{
    QHash<QString, QString> out;
    if (keys.isEmpty())
        return out;
    ForKeys(db,
            QStringLiteral(" SELECT %1_ID, %1_NAME, %1_LAT, %1_LNG FROM SCS_M_%1 WHERE %1_ID %2 FOR UPDATE ")
                .arg(QLatin1String(kind), QStringLiteral("%1")),
            keys, [&](QSqlQuery &q) {
                out.insert(q.value(0).toString(), RowPrint({q.value(0), q.value(1), q.value(2), q.value(3)}));
            });
    return out;
}
QHash<QString, QString> ReadStoredNodes(QSqlDatabase db, const QStringList &keys)
{
    return ReadStoredPoints(db, "NODE", keys);
}

// The rows of a save that are modified or deleted: the numbers they were read with.
QStringList ChangedKeys(const QList<TNetRow> &rows)
{
    QStringList keys;
    for (const TNetRow &r : rows)
        if (r.State == QLatin1String("M") || r.State == QLatin1String("D"))
            keys << r.TmpID;
    keys.removeDuplicates();
    return keys;
}

// Of the rows of a save left as they were loaded, what the numbers of its new rows
// are checked against (KeepChanged): those of their numbers as loaded that a new
// row holds, and the highest of their numbers.
struct TUnchangedNumbers
{
    QSet<QString> Loaded;
    qint64 Highest = 0;
};

// New rows (state I) of one kind whose number is stored in `table` though this
// console did not load it (another console stored it since) take the next free
// number: above the highest stored and every number of the save, when `take`;
// else those numbers go to *clashes and nothing changes. The rows' keys are their
// numbers, so that an inserted row never deletes a stored one. Gives the numbers
// taken, old to new.
QHash<QString, QString> TakeNewNumbers(QSqlDatabase db, QList<TNetRow> &rows, const TUnchangedNumbers &unchanged,
                                       const char *table, const char *idCol, bool take, QStringList *clashes,
                                       QStringList *note)
{
    QHash<QString, QString> taken;
    QStringList added;
    for (const TNetRow &r : rows)
        if (r.State == QLatin1String("I"))
            added << r.ID;
    if (added.isEmpty())
        return taken;
    QSet<QString> stored;
    ForKeys(db,
            QStringLiteral(" SELECT %1 FROM %2 WHERE %1 %3 ")
                .arg(QLatin1String(idCol), QLatin1String(table), QStringLiteral("%1")),
            added, [&](QSqlQuery &q) { stored << q.value(0).toString(); });
    // those of them this console loaded as stored (only they are looked up: a
    // city's 100,000 numbers are not gathered for each save)
    QSet<QString> known;
    if (!stored.isEmpty()) {
        for (const TNetRow &r : rows)
            if (r.State != QLatin1String("I") && stored.contains(r.TmpID))
                known << r.TmpID;
        for (const QString &id : unchanged.Loaded)
            if (stored.contains(id))
                known << id;
    }
    QStringList found;
    for (const QString &id : std::as_const(added))
        if (stored.contains(id) && !known.contains(id))
            found << id;
    if (!take)
        *clashes << found;
    if (found.isEmpty() || !take) {
        for (TNetRow &r : rows)
            if (r.State == QLatin1String("I") && r.TmpID != r.ID)
                r.TmpID = r.ID;
        return taken;
    }
    QSqlQuery q(db);
    if (!q.exec(
            QStringLiteral(" SELECT MAX(CAST(%1 AS INT)) FROM %2 ").arg(QLatin1String(idCol), QLatin1String(table))))
        ThrowStatementError(db, q);
    qint64 next = std::max(q.next() ? q.value(0).toLongLong() : 0, unchanged.Highest);
    for (const TNetRow &r : std::as_const(rows))
        next = std::max({next, r.ID.toLongLong(), r.TmpID.toLongLong()});
    for (TNetRow &r : rows) {
        if (r.State != QLatin1String("I"))
            continue;
        if (stored.contains(r.ID) && !known.contains(r.ID) && !taken.contains(r.ID)) {
            const QString now = QString::number(++next);
            taken.insert(r.ID, now);
            *note << QStringLiteral("%1 -> %2").arg(r.ID, now);
            r.ID = now;
        }
        r.TmpID = r.ID;
    }
    return taken;
}

// The new numbers of renumbered rows that a stored row holds which this save
// neither deletes nor renumbers away: another console stored it since.
QStringList RenumberedOntoStored(QSqlDatabase db, const QList<TNetRow> &rows, const char *table, const char *idCol)
{
    QStringList targets;
    QSet<QString> freed;
    for (const TNetRow &r : rows) {
        if (r.State == QLatin1String("M") && r.TmpID != r.ID) {
            targets << r.ID;
            freed << r.TmpID;
        } else if (r.State == QLatin1String("D")) {
            freed << r.TmpID;
        }
    }
    QStringList out;
    if (targets.isEmpty())
        return out;
    ForKeys(db,
            QStringLiteral(" SELECT %1 FROM %2 WHERE %1 %3 ")
                .arg(QLatin1String(idCol), QLatin1String(table), QStringLiteral("%1")),
            targets, [&](QSqlQuery &q) {
                if (!freed.contains(q.value(0).toString()))
                    out << q.value(0).toString();
            });
    return out;
}

// The stored layer rows, locked until the save ends (node before link, as every
// save takes them), so that saves of two consoles patch them one after the other.
struct TStoredLayers
{
    bool HasNode = false, HasLink = false;
    QByteArray Node, Link; // CP949, as stored
    // the row's digest showed it holds the layer the editor loaded
    bool NodeIsLoaded = false, LinkIsLoaded = false;
};
// The rows as stored, read whole.
TStoredLayers ReadLockedLayers(QSqlDatabase db)
{
    TStoredLayers out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(" SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER WHERE LAYER_NAME IN ('NODE', 'LINK') "
                               "ORDER BY LAYER_NAME DESC FOR UPDATE ")))
        ThrowStatementError(db, q);
    while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        if (name == QLatin1String("NODE")) {
            out.HasNode = true;
            out.Node = q.value(1).toByteArray();
        } else if (name == QLatin1String("LINK")) {
            out.HasLink = true;
            out.Link = q.value(1).toByteArray();
        }
    }
    return out;
}

// A loaded layer as its row would store it, and the digest of those bytes (empty
// when CP949 cannot hold the text), with their length and CRC-32 (the server's
// CRC32()): the quick check under the network's lock.
struct TLoadedRow
{
    QByteArray Bytes, Md5;
    qint64 Length = -1;
    quint32 Crc = 0;
};
quint32 Crc32Of(const QByteArray &bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    constexpr qsizetype kPiece = 1 << 30; // (zlib takes an unsigned int's length)
    for (qsizetype at = 0; at < bytes.size(); at += kPiece)
        crc = crc32(crc, reinterpret_cast<const Bytef *>(bytes.constData() + at),
                    uInt(std::min(kPiece, bytes.size() - at)));
    return quint32(crc);
}
TLoadedRow LoadedRow(const QString &text, bool withCrc = false)
{
    TLoadedRow row;
    try {
        row.Bytes = LayerRowBytes(text.toUtf8(), QString());
    } catch (const std::exception &) {
        return row;
    }
    row.Md5 = QCryptographicHash::hash(row.Bytes, QCryptographicHash::Md5).toHex();
    if (withCrc) {
        row.Length = row.Bytes.size();
        row.Crc = Crc32Of(row.Bytes);
    }
    return row;
}

// The loaded layers as their rows would store them, with their digests, and the
// stored rows' digests read meanwhile: made before the network's lock is taken (a
// city's link layer is tens of megabytes, and the server digests it in a fifth of a
// second).
struct TLoadedRows
{
    TLoadedRow Node, Link;
    // the stored rows' MD5 as the server gave it before the lock (null: no row, no
    // layer, or not read)
    QVariant StoredNodeMd5, StoredLinkMd5;
};
TLoadedRows LoadedRows(TDBType type, const QString &loadedNode, const QString &loadedLink)
{
    TLoadedRows rows;
    if (type != dtMariaDB)
        return rows; // the rows are read whole there
    std::future<TLoadedRow> link = Aside([loadedLink] { return LoadedRow(loadedLink, true); });
    rows.Node = LoadedRow(loadedNode, true);
    rows.Link = link.get();
    return rows;
}

// The stored layer rows' digests, read before the lock while the loaded layers'
// are made (MariaDB). A row another console stores between this read and the lock
// shows under the lock by its length or CRC-32; a read that fails leaves the
// digests unknown, and the rows are then read whole under the lock.
void ReadStoredDigests(QSqlDatabase db, TLoadedRows *rows)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral(" SELECT LAYER_NAME, MD5(GEOJSON) FROM SCS_M_LAYER WHERE LAYER_NAME IN ('NODE', 'LINK') ")))
        return;
    while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        if (name == QLatin1String("NODE"))
            rows->StoredNodeMd5 = q.value(1);
        else if (name == QLatin1String("LINK"))
            rows->StoredLinkMd5 = q.value(1);
    }
}

// Locks the rows. On MariaDB a row that holds what the editor loaded (as it mostly
// does) is taken from the loaded text (`loaded`): its digest, read before the lock,
// is the loaded layer's, and under the lock its length and CRC-32 are still the
// loaded layer's (not its digest again: a city's layer is tens of megabytes). Only a
// row that another console stored since is read whole, so that a city's layers do
// not come through the connection on every save.
TStoredLayers LockLayers(QSqlDatabase db, TDBType type, TLoadedRows loaded)
{
    if (type != dtMariaDB)
        return ReadLockedLayers(db);
    TStoredLayers out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(" SELECT LAYER_NAME, LENGTH(GEOJSON), CRC32(GEOJSON) FROM SCS_M_LAYER "
                               "WHERE LAYER_NAME IN ('NODE', 'LINK') ORDER BY LAYER_NAME DESC FOR UPDATE ")))
        ThrowStatementError(db, q);
    QVariant nodeLength, linkLength, nodeCrc, linkCrc;
    while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        if (name == QLatin1String("NODE")) {
            out.HasNode = true;
            nodeLength = q.value(1);
            nodeCrc = q.value(2);
        } else if (name == QLatin1String("LINK")) {
            out.HasLink = true;
            linkLength = q.value(1);
            linkCrc = q.value(2);
        }
    }
    q.finish();
    const auto take = [&](bool has, const QVariant &length, const QVariant &crc, const QVariant &md5, TLoadedRow &row,
                          const char *name, QByteArray *bytes, bool *isLoaded) {
        if (!has || length.isNull())
            return; // no row, or a row without a layer
        if (!row.Md5.isEmpty() && !md5.isNull() && md5.toByteArray().toLower() == row.Md5
            && length.toLongLong() == row.Length && crc.toULongLong() == row.Crc) {
            *bytes = std::move(row.Bytes);
            *isLoaded = true;
            return;
        }
        QSqlQuery whole(db);
        whole.setForwardOnly(true);
        whole.prepare(QStringLiteral(" SELECT GEOJSON FROM SCS_M_LAYER WHERE LAYER_NAME = ? "));
        whole.addBindValue(QString::fromLatin1(name));
        if (!whole.exec())
            ThrowStatementError(db, whole);
        if (whole.next())
            *bytes = whole.value(0).toByteArray();
    };
    take(out.HasNode, nodeLength, nodeCrc, loaded.StoredNodeMd5, loaded.Node, "NODE", &out.Node, &out.NodeIsLoaded);
    take(out.HasLink, linkLength, linkCrc, loaded.StoredLinkMd5, loaded.Link, "LINK", &out.Link, &out.LinkIsLoaded);
    return out;
}

// The features of `keys` in a layer text (their bytes as the collection is
// written compactly), by identifier; empty when the text is no collection.
QHash<QString, QByteArray> FeatureTexts(const QString &text, const QSet<QString> &keys)
{
    QHash<QString, QByteArray> out;
    TNetJson::TFeatureSpans spans;
    // (a city's layer is not read through for no link)
    if (keys.isEmpty() || !TNetJson::ScanFeatures(text.toUtf8(), "LINK_ID", &spans))
        return out;
    for (const auto &item : spans.Items)
        if (item.HasId && keys.contains(item.Id))
            out[item.Id].append(spans.Text.constData() + item.Begin, item.End - item.Begin).append('\n');
    return out;
}

// Rows of the save that another console changed since they were loaded (their
// stored print, or a link's stored feature, differs from what was loaded) and
// that the operator has not agreed to overwrite as they now stand.
// Rows whose row as read another console deleted, and whose number a new row took.
struct TTakenRows
{
    QSet<QString> Nodes, Links, Tfdts;
};
// The rows of the save another console renumbered since they were read, number as
// read -> number now, by kind.
struct TRenumbered
{
    QHash<QString, QString> Nodes, Links, Tfdts;
};

void FindStale(const TSaveInput &in, const TLayerBase &link, const QHash<QString, QString> &nodes,
               const TStoredLinks &links, const QHash<QString, QString> &tfdts, const TTakenRows &taken,
               const TRenumbered &ren, TSaveResult *res)
{
    const QString gone = GonePrint();
    // Whether the row is asked about: a modified or deleted row (by the number it
    // was read with) whose stored row differs from what was read, or is no longer
    // stored, and was not agreed to as it now stands. A row deleted here and
    // deleted by another console too is not asked about. Each is named by the
    // number it was read with, as what befell it: renumbered (followed to where
    // it stands), deleted (its row as read gone from its number, whatever stands
    // there now: a new row, or a row renumbered there), its number taken by a new
    // row, or changed.
    struct TNamed
    {
        const QHash<QString, QString> &Accepted;
        const QSet<QString> &Taken;
        const QHash<QString, QString> &Renumbered;
        QStringList *Stale, *Gone, *TakenList;
        QHash<QString, QString> *Seen, *RenumberedTo;
    };
    const auto asked = [&](const TNetRow &r, const QString &now, bool changedHere, const TNamed &n) {
        // (a row not read from the table, or deleted here and by another console too)
        if (r.Loaded.isEmpty() || (r.State == QLatin1String("D") && now == gone))
            return;
        const bool followed = r.Follow == TNetRow::TFollow::Followed;
        const QString name = followed ? n.Renumbered.key(r.TmpID, r.TmpID) : r.TmpID;
        if ((now == r.Loaded && !changedHere) || n.Accepted.value(name, gone + gone) == now)
            return;
        *n.Stale << name;
        if (now == gone)
            *n.Gone << name;
        else if (followed)
            n.RenumberedTo->insert(name, r.TmpID);
        else if (n.Taken.contains(r.TmpID))
            *n.TakenList << name;
        n.Seen->insert(name, now);
    };
    // (a row whose row as read is gone from its number, where another row of the
    // save was followed, finds it no longer stored)
    const auto storedNow = [&gone](const TNetRow &r, const QString &print) {
        return r.Follow == TNetRow::TFollow::Displaced ? gone : print;
    };
    const auto points = [&](const QList<TNetRow> &rows, const QHash<QString, QString> &stored, const TNamed &n) {
        for (const TNetRow &r : rows)
            if (r.State == QLatin1String("M") || r.State == QLatin1String("D"))
                asked(r, storedNow(r, stored.value(r.TmpID, gone)), false, n);
    };
    points(in.Nodes, nodes,
           {in.AcceptedNodes, taken.Nodes, ren.Nodes, &res->StaleNodes, &res->GoneNodes, &res->TakenNodes,
            &res->SeenNodes, &res->RenumberedNodes});
    points(in.Tfdts, tfdts,
           {in.AcceptedTfdts, taken.Tfdts, ren.Tfdts, &res->StaleTfdts, &res->GoneTfdts, &res->TakenTfdts,
            &res->SeenTfdts, &res->RenumberedTfdts});
    // the links by the numbers they stand under now, and by those they were read with
    QSet<QString> keys, namesAsRead;
    const auto asReadName = [&ren](const TNetRow &r) {
        return r.Follow == TNetRow::TFollow::Followed ? ren.Links.key(r.TmpID, r.TmpID) : r.TmpID;
    };
    for (const TNetRow &r : in.Links)
        if (r.State == QLatin1String("M") || r.State == QLatin1String("D")) {
            keys.insert(r.TmpID);
            namesAsRead.insert(asReadName(r));
        }
    if (keys.isEmpty()) return;
    // A geometry changed elsewhere shows in the stored layer, which every save
    // keeps equal to the tables: it is looked at only when it is not the one loaded.
    const bool layerMoved = link.HasRow && link.Text != in.LinkGeoJson;
    QHash<QString, QByteArray> storedFeatures, loadedFeatures; // by number now, by number as read
    if (layerMoved)
        loadedFeatures = FeatureTexts(in.LinkGeoJson, namesAsRead);
    // a link kept from an earlier save goes by the feature read before that save
    bool keptMoved = false;
    for (auto it = in.KeptLinkFeatures.cbegin(); it != in.KeptLinkFeatures.cend(); ++it)
        if (namesAsRead.contains(it.key())) {
            loadedFeatures.insert(it.key(), it.value());
            keptMoved = keptMoved || link.HasRow;
        }
    if (layerMoved || keptMoved)
        storedFeatures = FeatureTexts(link.Text, keys);
    // Each modified or deleted row by the number it was read with (a new row that
    // took a number this console renumbered or deleted is no such row).
    for (const TNetRow &r : in.Links) {
        if (r.State != QLatin1String("M") && r.State != QLatin1String("D"))
            continue;
        const QString name = asReadName(r);
        const auto it = links.constFind(r.TmpID);
        const QString print = storedNow(r, it == links.cend() ? gone : it->Print);
        const QByteArray feature = storedFeatures.value(r.TmpID);
        const QString now = print == gone ? gone : print + QChar(0x1e) + QString::fromUtf8(feature);
        const bool moved = print != gone && (layerMoved || (keptMoved && in.KeptLinkFeatures.contains(name)))
            && feature != loadedFeatures.value(name);
        TNetRow compared = r;
        if (print != gone && !r.Loaded.isEmpty())
            compared.Loaded = r.Loaded + QChar(0x1e) + QString::fromUtf8(feature);
        asked(compared, now, moved,
              {in.AcceptedLinks, taken.Links, ren.Links, &res->StaleLinks, &res->GoneLinks, &res->TakenLinks,
               &res->SeenLinks, &res->RenumberedLinks});
    }
}

// The links whose spatial column one statement rebuilds: its work is on the server
// (a join per link), so fewer, larger statements save round trips.
constexpr int kGeometryChunk = 1000;

// The statements of the changed links, gathered and written a batch at a time:
// first the rows of every key deleted, then the links and their vertices inserted,
// each link with its spatial column where the database builds it in the insert,
// else the column rebuilt from the stored vertices after them. A row whose key an
// earlier row of the batch deletes or inserts writes the batch first, so the
// result is that of one row after the other.
class TLinkBatch
{
public:
    TLinkBatch(QSqlDatabase db, const TSaveInput &in)
        : FDb(db), FIn(in), FGeomValue(in.GeometryFunc ? LinkGeometry::InsertValueSql(in.DBType) : QString())
    { }
    // `print`: the stored link as this save compares it (RowPrint of its row and
    // its vertices, as LoadLinkRows makes it).
    void Delete(const QString &key, const QString &print)
    {
        if (!FDeleted.contains(key)) FDeletedKeys << key;
        FDeleted.insert(key);
        QString vertices;
        FLinksRead.AsRead.insert(
            key, {PrintValues(print, {"LINK_ID", "NODE_FID", "NODE_TID", "LINK_LENGTH", "ROAD_NAME"}, &vertices)});
        QList<QVariantMap> points;
        for (const QString &v : vertices.split(QLatin1Char(','), Qt::SkipEmptyParts))
            points.append({{QStringLiteral("POINT_LAT"), v.section(QLatin1Char(' '), 0, 0)},
                           {QStringLiteral("POINT_LNG"), v.section(QLatin1Char(' '), 1, 1)}});
        FPointsRead.AsRead.insert(key, points);
    }
    void Insert(const TNetRow &r, qint64 metres, const QList<TNetVertex> &vertices, const QVariant &roadName)
    {
        // (a number no link of the save was read under: read as free)
        if (!FLinksRead.AsRead.contains(r.ID)) {
            FLinksRead.AsRead.insert(r.ID, {});
            FPointsRead.AsRead.insert(r.ID, {});
        }
        QVariantList link{r.ID, r.FNode, r.TNode, QStringLiteral("LineString"), metres,
                          roadName.isValid() ? roadName : QVariant(QMetaType(QMetaType::QString))};
        QList<std::pair<QString, QString>> line;
        int num = 0;
        for (const TNetVertex &v : vertices) {
            FDetails.append({r.ID, ++num, 1, v.Lat, v.Lng});
            if (!FGeomValue.isEmpty()) line.append({v.Lat, v.Lng});
        }
        if (!FGeomValue.isEmpty())
            link.append(LinkGeometry::LineText(line));
        else
            FGeom << r.ID;
        FLinks.append(link);
    }
    void Write()
    {
        // the links and their points written, compared by key as read where they are written
        if (!CompareStoredKeyRows(FDb, FLinksRead) || !CompareStoredKeyRows(FDb, FPointsRead))
            throw EGridSaveError(QStringLiteral("LINK: not written"));
        ExecForKeysOrThrow(FDb, FIn.DBType, QStringLiteral(" DELETE FROM SCS_M_LINK WHERE LINK_ID %1 "), FDeletedKeys);
        ExecForKeysOrThrow(FDb, FIn.DBType, QStringLiteral(" DELETE FROM SCS_M_LINK_DETAIL WHERE LINK_ID %1 "), FDeletedKeys);
        QStringList columns{"LINK_ID", "NODE_FID", "NODE_TID", "LINK_TYPE", "LINK_LENGTH", "ROAD_NAME"};
        if (!FGeomValue.isEmpty()) columns << QStringLiteral("GEOM");
        InsertRowsOrThrow(FDb, FIn.DBType, QStringLiteral("SCS_M_LINK"), columns, FLinks,
                          {QString(), QString(), QString(), QString(), QString(), QString(), FGeomValue});
        InsertRowsOrThrow(FDb, FIn.DBType, QStringLiteral("SCS_M_LINK_DETAIL"),
                          {"LINK_ID", "NUM", "GROUP_NUM", "POINT_LAT", "POINT_LNG"}, FDetails);
        QSqlError error;
        if (FIn.GeometryFunc && !FGeom.isEmpty() && !LinkGeometry::Rebuild(FDb, FIn.DBType, FGeom, kGeometryChunk, &error)) {
            NoteConnectionError(FDb, error);
            throw EGridSaveError(error);
        }
        FDeleted.clear();
        FDeletedKeys.clear();
        FLinksRead.AsRead.clear();
        FPointsRead.AsRead.clear();
        FLinks.clear();
        FDetails.clear();
        FGeom.clear();
    }

private:
    QSqlDatabase FDb;
    const TSaveInput &FIn;
    const QString FGeomValue; // GEOM's value in the insert, or empty: rebuilt after it
    QSet<QString> FDeleted;
    QVariantList FDeletedKeys;
    QList<QVariantList> FLinks, FDetails;
    QStringList FGeom;
    TStoredKeyRows FLinksRead{QStringLiteral("SCS_M_LINK"), QStringLiteral("LINK_ID"), {}, {}, QStringLiteral("LINK")};
    TStoredKeyRows FPointsRead{QStringLiteral("SCS_M_LINK_DETAIL"),
                               QStringLiteral("LINK_ID"),
                               {QStringLiteral("GROUP_NUM"), QStringLiteral("NUM")},
                               {},
                               QStringLiteral("LINK")};
};

// A change of the link layer, gathered while the rows' statements are made and
// applied to the layer beside them.
struct TFeatureChange
{
    enum { Remove, Replace, Append } Kind = Remove;
    QString Key; // the identifier as read
    QString ID, FNode, TNode; // the link replaced or added
    std::vector<double> LngLat;   // its vertices, longitude and latitude each
    bool operator==(const TFeatureChange &) const = default;
};

// The link layer changed and written out again: its text (UTF-8) and row bytes.
struct TLayerRow
{
    QByteArray Utf8;
    QByteArray Bytes;
    QByteArray Written; // the features of the links written (TFeatureIndex::FeaturesOf)
};

// The loaded link layer located beside the lock and the checks (it is mostly the
// stored one): its features, or why it cannot be read.
struct TLoadedScan
{
    bool Ok = false;
    QString Error;
    TNetJson::TFeatureSpans Spans;
};
using TLoadedScanFuture = std::future<std::shared_ptr<TLoadedScan>>;

TLoadedScanFuture ScanLoaded(const QString &text)
{
    return Aside([text] {
        auto scan = std::make_shared<TLoadedScan>();
        scan->Ok = TNetJson::ScanFeatures(text.toUtf8(), "LINK_ID", &scan->Spans, &scan->Error);
        // The new layer is written into a kept buffer: the first save of a
        // console has none yet, and one is made ready here while the rows are read.
        QByteArray buffer = TakeBuffer();
        const qsizetype size = scan->Spans.Text.size() + 1024;
        if (buffer.capacity() < size) {
            buffer.resize(size, '\0'); // its memory taken now, not while the layer is written
            buffer.resize(0);
        }
        KeepBuffer(std::move(buffer));
        return scan;
    });
}

TLayerRow ChangedLinkLayer(const TLayerBase &stored, TLoadedScanFuture *loaded,
                           const std::vector<TFeatureChange> &changes, const QString &notCp949Msg, bool written)
{
    QSet<QString> keys;
    for (const TFeatureChange &c : changes) {
        keys << c.Key;
        if (c.Kind != TFeatureChange::Remove) keys << c.ID;
    }
    std::optional<TFeatureIndex> located;
    if (stored.IsLoaded && loaded && loaded->valid()) {
        const std::shared_ptr<TLoadedScan> scan = loaded->get();
        if (!scan->Ok) throw EGridSaveError(scan->Error);
        located.emplace(std::move(scan->Spans), "LINK_ID", std::move(keys));
    } else {
        located.emplace(stored.Utf8(), "LINK_ID", std::move(keys));
    }
    TFeatureIndex &features = *located;
    std::vector<TFeatureEdit> edits;
    edits.reserve(changes.size());
    for (const TFeatureChange &c : changes) {
        TFeatureEdit e;
        e.Key = c.Key;
        if (c.Kind == TFeatureChange::Remove) {
            edits.push_back(std::move(e));
            continue;
        }
        e.Kind = c.Kind == TFeatureChange::Replace ? TFeatureEdit::Replace : TFeatureEdit::Append;
        e.NewKey = c.ID;
        TNetJson coords = TNetJson::Arr();
        for (size_t i = 0; i + 1 < c.LngLat.size(); i += 2) {
            TNetJson pair = TNetJson::Arr();
            pair.Append(TNetJson::Num(RoundedCoordinate(c.LngLat[i])));
            pair.Append(TNetJson::Num(RoundedCoordinate(c.LngLat[i + 1])));
            coords.Append(std::move(pair));
        }
        e.Properties = TNetJson::Obj();
        e.Properties.Set("LINK_ID", TNetJson::Str(c.ID));
        e.Properties.Set("F_NODE", TNetJson::Str(c.FNode));
        e.Properties.Set("T_NODE", TNetJson::Str(c.TNode));
        e.Properties.Set("ROAD_NAME", TNetJson::Str(QStringLiteral("-")));
        e.Geometry = TNetJson::Obj();
        e.Geometry.Set("type", TNetJson::Str(QStringLiteral("LineString")));
        e.Geometry.Set("coordinates", std::move(coords));
        edits.push_back(std::move(e));
    }
    ApplyEdits(features, edits);
    TLayerRow row;
    if (written) {
        QSet<QString> now;
        for (const TFeatureEdit &e : edits)
            if (e.Kind != TFeatureEdit::Remove)
                now << e.NewKey;
        row.Written = features.FeaturesOf(now);
    }
    row.Utf8 = features.Write();
    row.Bytes = LayerRowBytes(row.Utf8, notCp949Msg);
    return row;
}

// The vertices of a link's feature in a layer text, as their texts; empty when
// the layer has none.
QList<TNetVertex> FeatureVertices(const QString &layer, const QString &key)
{
    return LinkFeatureVertices(FeatureTexts(layer, {key}).value(key));
}

// The changes of the changed links: each row's statements given to `batch` (when
// there is one) and the link layer's changes returned. Each modified or deleted row
// acts on the stored link of the number it was read with, as stored before this
// save wrote anything (`stored`): all of them are deleted first, then the modified
// and new links inserted, so a renumbered link and a new link that takes its old
// number are two links. Two rows of one save written under one number: the later
// one stands, as if one row were written after the other (the earlier one only
// gives up its key).
std::vector<TFeatureChange> LinkChanges(const TSaveInput &in, const TStoredLinks &stored, const QSet<QString> &taken,
                                        TLinkBatch *batch)
{
    std::vector<TFeatureChange> changes;
    QString error;
    QHash<QString, const TNetRow *> lastUnder;
    for (const TNetRow &r : in.Links)
        if (r.State == QLatin1String("I") || r.State == QLatin1String("M"))
            lastUnder.insert(r.ID, &r);
    for (const TNetRow &r : in.Links) {
        if (!IsChanged(r.State)) continue;
        const QString key = r.TmpID;
        const bool isNew = r.State == QLatin1String("I");
        // the stored link as compared: as read (or as the operator agreed to it), or,
        // handed over unread, as this save found it
        const auto print
            = [&](const TNetRow &row) { return row.Loaded.isEmpty() ? stored.value(row.TmpID).Print : row.Loaded; };
        if (r.State != QLatin1String("D") && lastUnder.value(r.ID) != &r) {
            if (batch && !isNew && stored.contains(key))
                batch->Delete(key, print(r));
            if (!isNew)
                changes.push_back({TFeatureChange::Remove, key, {}, {}, {}, {}});
            continue;
        }
        const auto found = stored.constFind(key);
        const bool displaced = r.Follow == TNetRow::TFollow::Displaced;
        const bool isStored = !isNew && found != stored.cend();
        // The stored link of the number is the one read, unless another console
        // deleted that one and stored a new link under its number (or renumbered
        // there a link this save follows): then this row replaces it whole, as this
        // console shows it. A link followed to where another console renumbered it
        // is the one read.
        const bool asRead
            = isStored && !displaced && (r.Follow == TNetRow::TFollow::Followed || !taken.contains(key));
        qint64 metres = 0;
        QList<TNetVertex> vertices;
        const TStoredLink was = asRead ? *found : TStoredLink();
        if (r.State != QLatin1String("D")) {
            if (!LengthMetres(r.Length, &metres))
                throw EGridSaveError(EditorText("strLengthFmt", "링크 길이: '%1'").arg(r.Length.toString()));
            if (r.State == QLatin1String("M") && r.Detail.isEmpty()) {
                // Only the attributes changed: the link keeps its stored vertices (those
                // this console showed when another console deleted it: the feature
                // read with a link kept from an earlier save, else the one loaded).
                vertices = asRead                                ? was.Vertices
                    : in.KeptLinkFeatures.contains(key) ? LinkFeatureVertices(in.KeptLinkFeatures.value(key))
                                                        : FeatureVertices(in.LinkGeoJson, key);
                if (vertices.isEmpty()) throw EGridSaveError(VertexErrorMsg());
            } else {
                Check(ParseVertexText(r.Detail, &vertices, &error), error);
                // the vertices the operator did not move keep their stored texts
                if (r.State == QLatin1String("M")) vertices = KeepStoredVertices(vertices, was.Vertices);
            }
        }
        if (batch && isStored && !displaced)
            batch->Delete(key, print(r));
        if (r.State == QLatin1String("D")) {
            changes.push_back({TFeatureChange::Remove, key, {}, {}, {}, {}});
            continue;
        }
        TFeatureChange change{isNew || displaced ? TFeatureChange::Append : TFeatureChange::Replace, key, r.ID,
                              r.FNode, r.TNode, {}};
        change.LngLat.reserve(size_t(vertices.size()) * 2);
        for (const TNetVertex &v : vertices) {
            bool okLng = false, okLat = false;
            change.LngLat.push_back(CoordinateOf(v.Lng, &okLng));
            change.LngLat.push_back(CoordinateOf(v.Lat, &okLat));
            if (!okLng || !okLat) throw EGridSaveError(VertexErrorMsg());
        }
        // a modified link keeps its stored road name (the page knows none); one that
        // another console deleted (its number taken or not) is stored with the road
        // name this console read
        if (batch)
            batch->Insert(r, metres, vertices, isNew ? QVariant() : asRead ? was.RoadName : r.Road);
        changes.push_back(std::move(change));
    }
    return changes;
}

// The link layer as a save of the links as loaded would change it, made before the
// network's lock: mostly the links and the layer are stored as this console loaded
// them, and the layer's new row is then ready when the lock is taken. Under the
// lock it is taken only when the stored layer row holds the loaded layer and the
// changes made there from the stored links equal these.
struct TLinkLayerAhead
{
    bool Made = false;
    bool WithWritten = false; // Row.Written made
    std::vector<TFeatureChange> Changes;
    TLayerRow Row;
};

// The stored links as the modified and deleted rows were loaded (their prints:
// the row's values, then its vertices); empty when one was not loaded.
std::optional<TStoredLinks> LinksAsLoaded(const QList<TNetRow> &rows)
{
    TStoredLinks out;
    for (const TNetRow &r : rows) {
        if (r.State != QLatin1String("M") && r.State != QLatin1String("D"))
            continue;
        if (r.Loaded.isEmpty())
            return std::nullopt;
        TStoredLink &l = out[r.TmpID];
        l.Print = r.Loaded;
        const QStringList parts = r.Loaded.split(QChar(0x1f));
        if (parts.size() != 6)
            return std::nullopt;
        for (const QString &v : parts.at(5).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qsizetype blank = v.indexOf(QLatin1Char(' '));
            l.Vertices.append({v.left(blank), v.mid(blank + 1)});
        }
    }
    return out;
}

TLinkLayerAhead LinkLayerAhead(const TSaveInput &in, TLoadedScanFuture *loaded, bool written)
{
    TLinkLayerAhead ahead;
    const std::optional<TStoredLinks> stored = LinksAsLoaded(in.Links);
    if (!stored || !loaded->valid())
        return ahead;
    try {
        ahead.Changes = LinkChanges(in, *stored, {}, nullptr);
        TLayerBase base;
        base.Text = in.LinkGeoJson;
        base.IsLoaded = true;
        ahead.Row = ChangedLinkLayer(base, loaded, ahead.Changes, in.NotCp949Msg, written);
        ahead.Made = true;
        ahead.WithWritten = written;
    } catch (const std::exception &) {
        // (made again under the lock, where its failure is told)
        ahead = TLinkLayerAhead();
    }
    return ahead;
}

void LinkStep(QSqlDatabase db, const TSaveInput &in, const TLayerBase &base, TLoadedScanFuture *loaded,
              TLinkLayerAhead *ahead, const TStoredLinks &stored, const QSet<QString> &taken, TNewText *newText,
              QByteArray *written = nullptr)
{
    // No link changed: the stored link layer stays as it is (a city's layer is not
    // read and written again for a save of nodes or detectors).
    if (std::none_of(in.Links.cbegin(), in.Links.cend(), [](const TNetRow &r) { return IsChanged(r.State); })) {
        newText->Text = base.Text;
        return;
    }
    TLinkBatch batch(db, in);
    std::vector<TFeatureChange> changes = LinkChanges(in, stored, taken, &batch);
    QHash<QString, QString> gone, renumbered; // links deleted or renumbered away, as stored
    for (const TNetRow &r : in.Links)
        if ((r.State == QLatin1String("D") || (r.State == QLatin1String("M") && r.TmpID != r.ID))
            && stored.contains(r.TmpID) && r.Follow != TNetRow::TFollow::Displaced) {
            gone.insert(r.TmpID, stored.value(r.TmpID).Print);
            if (r.State == QLatin1String("M"))
                renumbered.insert(r.TmpID, r.ID);
        }
    NoteGone(db, in.DBType, "LINK", gone, renumbered);
    // The layer's new row: the one made before the lock when the stored layer is
    // the one loaded and the changes are those it was made with (as mostly), else
    // made here (its read, the new features and its text) on a thread of its own
    // while the statements run.
    const bool takeAhead = ahead && ahead->Made && base.IsLoaded && ahead->Changes == changes
        && (ahead->WithWritten || !written);
    std::future<TLayerRow> layer;
    if (!takeAhead)
        layer = Aside([&] { return ChangedLinkLayer(base, loaded, changes, in.NotCp949Msg, written != nullptr); });
    try {
        batch.Write();
    } catch (...) {
        // A layer that cannot be changed is told before the statements' failure,
        // as when it was changed first.
        if (layer.valid())
            layer.get();
        throw;
    }
    TLayerRow row = takeAhead ? std::move(ahead->Row) : layer.get();
    ForgetRecreated(db, in.DBType, "LINK", in.Links);
    StoreLayerRow(db, "LINK", row.Bytes, base.HasRow || base.Found);
    row.Bytes = QByteArray(); // given up before the text is made: the buffer is kept again
    newText->Utf8 = std::move(row.Utf8);
    newText->Pending = true;
    if (written)
        *written = std::move(row.Written);
}

// The two layer files written beside their places; put in place by Commit.
class TLayerFiles
{
public:
    bool Write(const QString &appPath, const QString &node, const QString &link, QString *error)
    {
        QByteArray nodeBytes, linkBytes;
        return Prepare(appPath, node, link, &nodeBytes, &linkBytes, error)
            && WriteBytes(appPath, nodeBytes, linkBytes, error);
    }
    // The files' bytes of the two collections (and whether their folder is there),
    // made without writing anything: a city's layers are parsed and written out
    // again here, which a save does before it takes the network's lock.
    static bool Prepare(const QString &appPath, const QString &node, const QString &link, QByteArray *nodeBytes,
                        QByteArray *linkBytes, QString *error)
    {
        const QDir dir(QDir(appPath).filePath(QStringLiteral("layers")));
        if (!dir.exists()) {
            *error = QStringLiteral("%1: folder not found").arg(QDir::toNativeSeparators(dir.path()));
            return false;
        }
        // The files are scripts the pages run: only a feature collection goes in, and
        // only as it was parsed and written out again (nothing after it, no code).
        QString nodeText, linkText;
        if (!Collection(node, "nodeGeoJson", &nodeText, error) || !Collection(link, "linkGeoJson", &linkText, error))
            return false;
        *nodeBytes = LayerFileBytes("nodeGeoJson", nodeText);
        *linkBytes = LayerFileBytes("linkGeoJson", linkText);
        return true;
    }
    bool WriteBytes(const QString &appPath, const QByteArray &nodeBytes, const QByteArray &linkBytes, QString *error)
    {
        const QDir dir(QDir(appPath).filePath(QStringLiteral("layers")));
        return One(dir.filePath(QStringLiteral("nodeGeoJson.js")), nodeBytes, error)
            && One(dir.filePath(QStringLiteral("linkGeoJson.js")), linkBytes, error);
    }
    // A file's bytes may still be buffered: they are flushed first, since a commit
    // would put a cut file in place when they cannot be written (a full disk).
    bool Commit(QString *error)
    {
        for (auto &f : FFiles)
            if (!f->flush() || !f->commit()) {
                *error = QStringLiteral("%1: %2").arg(f->fileName(), f->errorString());
                return false;
            }
        FFiles.clear();
        return true;
    }
    ~TLayerFiles()
    {
        for (auto &f : FFiles) f->cancelWriting();
    }

private:
    static bool Collection(const QString &text, const char *name, QString *written, QString *error)
    {
        TNetJson j;
        QString why;
        if (!TNetJson::Parse(text.toUtf8(), &j, &why) || !Features(j)) {
            *error = QStringLiteral("%1: not a feature collection%2")
                         .arg(QString::fromLatin1(name), why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
            return false;
        }
        *written = QString::fromUtf8(j.Write());
        return true;
    }
    bool One(const QString &path, const QByteArray &bytes, QString *error)
    {
        auto f = std::make_unique<QSaveFile>(path);
        if (!f->open(QIODevice::WriteOnly) || f->write(bytes) != bytes.size()) {
            *error = QStringLiteral("%1: %2").arg(path, f->errorString());
            return false;
        }
        FFiles.push_back(std::move(f));
        return true;
    }
    std::vector<std::unique_ptr<QSaveFile>> FFiles;
};

} // namespace

QString VertexErrorMsg()
{
    return EditorText("strVertexError", "Link 버텍스 정보가 올바르지 않습니다.");
}

QString EmptyCollection()
{
    return QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}");
}

TNetJson StoredPointGeometry(const QVariant &lng, const QVariant &lat)
{
    TNetJson coords = TNetJson::Arr();
    coords.Append(TNetJson::Num(JsNum(lng.toDouble()).toLatin1()));
    coords.Append(TNetJson::Num(JsNum(lat.toDouble()).toLatin1()));
    TNetJson geom = TNetJson::Obj();
    geom.Set("type", TNetJson::Str(QStringLiteral("Point")));
    geom.Set("coordinates", std::move(coords));
    return geom;
}

TNetJson NewCollection(bool withCrs)
{
    TNetJson c = TNetJson::Obj();
    c.Set("type", TNetJson::Str(QStringLiteral("FeatureCollection")));
    if (withCrs) {
        TNetJson props = TNetJson::Obj();
        props.Set("name", TNetJson::Str(QStringLiteral("urn:ogc:def:crs:OGC:1.3:CRS84")));
        TNetJson crs = TNetJson::Obj();
        crs.Set("type", TNetJson::Str(QStringLiteral("name")));
        crs.Set("properties", std::move(props));
        c.Set("crs", std::move(crs));
    }
    return c;
}

bool ParseVertexText(const QString &wkt, QList<TNetVertex> *out, QString *error)
{
    out->clear();
    auto fail = [&] {
        out->clear();
        if (error) *error = VertexErrorMsg();
        return false;
    };
    const int open = wkt.indexOf(QLatin1Char('('));
    if (wkt.isEmpty() || open < 0 || wkt.size() - 1 <= open) return fail();
    const QString body = wkt.mid(open + 1, wkt.size() - 1 - (open + 1));
    for (const QString &piece : body.split(QLatin1Char(','))) {
        QString p = piece;
        while (!p.isEmpty() && p.front() == QLatin1Char(' ')) p.remove(0, 1);
        const QStringList tokens = p.split(QLatin1Char(' '));
        if (tokens.size() != 2 || !TNetJson::IsJsonNumber(tokens[0].toLatin1())
            || !TNetJson::IsJsonNumber(tokens[1].toLatin1()))
            return fail();
        out->append({tokens[1], tokens[0]});
    }
    return !out->isEmpty() || fail();
}

double CoordinateOf(const QString &text, bool *ok)
{
    bool good = false;
    const double v = text.trimmed().toDouble(&good);
    *ok = good && std::isfinite(v);
    return *ok ? v : 0;
}

namespace {
// One stored value read once: its text as a row cell holds it (empty for null) and
// whether it was null; the row's print (RowPrint) is made of the same texts.
struct TReadCell
{
    QString Text;
    bool Null = true;
};
TReadCell ReadCell(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    return {v.typeId() == QMetaType::Double ? JsNum(v.toDouble()) : v.toString(), false};
}
// A row's print made from its values' texts in one allocation.
QString PrintOf(std::span<const TReadCell *const> cells)
{
    qsizetype size = std::max<qsizetype>(0, qsizetype(cells.size()) - 1);
    for (const TReadCell *c : cells)
        size += c->Null ? 1 : c->Text.size();
    QString out;
    out.reserve(size);
    bool first = true;
    for (const TReadCell *c : cells) {
        if (!std::exchange(first, false))
            out += QChar(0x1f);
        if (c->Null)
            out += QChar(0x01);
        else
            out += c->Text;
    }
    return out;
}
QString PrintOf(std::initializer_list<const TReadCell *> cells)
{
    return PrintOf(std::span<const TReadCell *const>(cells.begin(), cells.size()));
}
} // namespace

QString RowPrint(const QVariantList &values)
{
    std::vector<TReadCell> cells;
    cells.reserve(size_t(values.size()));
    for (const QVariant &v : values)
        cells.push_back(ReadCell(v));
    std::vector<const TReadCell *> at;
    for (const TReadCell &c : cells)
        at.push_back(&c);
    return PrintOf(at);
}

namespace {
// Digits behind the point of a coordinate text.
int Decimals(const QString &t)
{
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    int n = 0;
    for (qsizetype i = point < 0 ? t.size() : point + 1; i < t.size() && t.at(i).isDigit(); ++i) ++n;
    return n;
}
// Whether `sent` is `stored` written with fewer digits: within half a unit of the
// sent text's last digit (the page writes at most 6 decimals).
bool SameVertex(const TNetVertex &sent, const TNetVertex &stored)
{
    const auto near = [](const QString &a, const QString &b) {
        bool okA = false, okB = false;
        const double x = CoordinateOf(a, &okA), y = CoordinateOf(b, &okB);
        if (!okA || !okB) return false;
        const double half = 0.5 * std::pow(10.0, -qMax(Decimals(a), 6));
        return std::fabs(x - y) <= half * (1 + 1e-6);
    };
    return near(sent.Lat, stored.Lat) && near(sent.Lng, stored.Lng);
}
} // namespace

QList<TNetVertex> KeepStoredVertices(const QList<TNetVertex> &sent, const QList<TNetVertex> &stored)
{
    QList<TNetVertex> out;
    out.reserve(sent.size());
    qsizetype next = 0; // stored vertices before it are taken or passed
    for (const TNetVertex &v : sent) {
        qsizetype k = next;
        while (k < stored.size() && !SameVertex(v, stored.at(k))) ++k;
        if (k < stored.size()) {
            out.append(stored.at(k));
            next = k + 1;
        } else {
            out.append(v);
        }
    }
    return out;
}

QByteArray RoundedCoordinate(double value)
{
    // Round half to even at the seventh decimal (the default rounding mode).
    return JsNum(std::nearbyint(value * 1e7) / 1e7).toLatin1();
}

bool LengthMetres(const QVariant &cell, qint64 *metres)
{
    if (!cell.isValid() || cell.isNull()) return false;
    bool ok = false;
    const double v = cell.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 2e9) return false;
    *metres = static_cast<qint64>(std::llround(v));
    return true;
}

TNetJson *Features(TNetJson &collection)
{
    TNetJson *f = collection.IsObject() ? collection.Member(kFeatures) : nullptr;
    return f && f->IsArray() ? f : nullptr;
}

QString PageCollection(const QString &text)
{
    TNetJson j;
    if (!TNetJson::Parse(text.toUtf8(), &j) || !Features(j))
        return EmptyCollection();
    return QString::fromUtf8(j.Write());
}

namespace {
// -1 error, 0 other, 1 matches.
int Matches(const TNetJson &feature, const char *idName, const QString &key, QString *error)
{
    const TNetJson *props = feature.IsObject() ? feature.Member("properties") : nullptr;
    const TNetJson *id = props && props->IsObject() ? props->Member(idName) : nullptr;
    if (!id || !(id->IsString() || id->IsNumber())) {
        if (error) *error = NoIdMessage(idName);
        return -1;
    }
    return id->Text() == key ? 1 : 0;
}
} // namespace

void AppendFeature(TNetJson &collection, const TNetJson &properties, const TNetJson &geometry)
{
    TNetJson *f = Features(collection);
    if (!f) return;
    f->Append(FeatureOf(properties, geometry));
}

QByteArray LayerFileBytes(const char *varName, const QString &collection)
{
    return QByteArray("\xEF\xBB\xBF") + "var " + varName + " = " + collection.toUtf8() + ";";
}

bool WriteLayerFiles(const QString &appPath, const QString &nodeCollection,
                     const QString &linkCollection, QString *error)
{
    TLayerFiles files;
    return files.Write(appPath, nodeCollection, linkCollection, error) && files.Commit(error);
}

void ForKeyRows(QSqlDatabase db, const QString &sql, const QStringList &keys,
                const std::function<void(QSqlQuery &)> &row)
{
    ForKeys(db, sql, keys, row);
}

QString RenumberKind(const char *kind)
{
    return QLatin1Char('R') + QLatin1String(kind).left(3);
}

namespace {

// The marks of rows renumbered earlier onto a number a save now renumbers away or
// deletes (`prints`, by number) follow their row: to the number it goes to now
// (`renumbered`), or away with it when it is deleted. A mark so always names where
// its row stands, however many renumbers it went through, and a number left and
// used again since is never taken for it. (The marks are read before any of the
// save's own is written: a row renumbered onto a number another row of the save
// leaves is followed one step, not two; a mark of a number the save notes again is
// replaced by its new one.) A row renumbered back to the number it left stands where
// it stood: neither its mark nor the note that its row as read left that number
// stays (a console that read it there finds its row there, changed or not, never
// gone nor renumbered).
void FollowMarks(QSqlDatabase db, TDBType type, const char *kind, const QString &renumberKind,
                 const QHash<QString, QString> &prints, const QHash<QString, QString> &renumbered)
{
    QHash<QString, QString> to; // a mark's number -> where its row stands now, "" when deleted
    ForKeys(
        db,
        QStringLiteral(" SELECT ID, RTRIM(PRINT_MD5) FROM SCS_M_NET_GONE WHERE KIND = '%1' AND RTRIM(PRINT_MD5) %2 ")
            .arg(renumberKind, QStringLiteral("%1")),
        prints.keys(), [&](QSqlQuery &q) {
            const QString id = q.value(0).toString();
            if (!prints.contains(id))
                to.insert(id, renumbered.value(q.value(1).toString().trimmed()));
        });
    QVariantList drop, back;
    for (auto it = to.cbegin(); it != to.cend(); ++it) {
        // (a row back under the number it was read with needs no mark)
        if (it->isEmpty() || *it == it.key()) {
            drop << it.key();
            if (!it->isEmpty())
                back << it.key();
            continue;
        }
        ExecSqlOrThrow(
            db, QStringLiteral(" UPDATE SCS_M_NET_GONE SET PRINT_MD5 = :TO WHERE KIND = :KIND AND ID = :ID "),
            {{QStringLiteral(":TO"), *it}, {QStringLiteral(":KIND"), renumberKind}, {QStringLiteral(":ID"), it.key()}});
    }
    if (!drop.isEmpty())
        ExecForKeysOrThrow(db, type,
                           QStringLiteral(" DELETE FROM SCS_M_NET_GONE WHERE KIND = '%1' AND ID %2 ")
                               .arg(renumberKind, QStringLiteral("%1")),
                           drop);
    if (!back.isEmpty())
        ExecForKeysOrThrow(db, type,
                           QStringLiteral(" DELETE FROM SCS_M_NET_GONE WHERE KIND = '%1' AND ID %2 ")
                               .arg(QLatin1String(kind), QStringLiteral("%1")),
                           back);
}

} // namespace

void NoteGone(QSqlDatabase db, TDBType type, const char *kind, const QHash<QString, QString> &prints,
              const QHash<QString, QString> &renumbered)
{
    if (prints.isEmpty())
        return;
    QVariantList keys;
    QList<QVariantList> rows, marks;
    const QString renumberKind = RenumberKind(kind);
    FollowMarks(db, type, kind, renumberKind, prints, renumbered);
    for (auto it = prints.cbegin(); it != prints.cend(); ++it) {
        keys << it.key();
        rows << QVariantList{QLatin1String(kind), it.key(),
                             QCryptographicHash::hash(it.value().toUtf8(), QCryptographicHash::Md5).toHex()};
        // a number renumbered away is noted with the number its row went to; one
        // deleted is noted without (the last of the two that befell the number stands)
        if (const auto to = renumbered.constFind(it.key()); to != renumbered.cend())
            marks << QVariantList{renumberKind, it.key(), *to};
    }
    ExecForKeysOrThrow(db, type,
                       QStringLiteral(" DELETE FROM SCS_M_NET_GONE WHERE KIND IN ('%1', '%2') AND ID %3 ")
                           .arg(QLatin1String(kind), renumberKind, QStringLiteral("%1")),
                       keys);
    InsertRowsOrThrow(db, type, QStringLiteral("SCS_M_NET_GONE"), {"KIND", "ID", "PRINT_MD5"}, rows);
    if (!marks.isEmpty())
        InsertRowsOrThrow(db, type, QStringLiteral("SCS_M_NET_GONE"), {"KIND", "ID", "PRINT_MD5"}, marks);
}

QHash<QString, QString> RenumberedSince(QSqlDatabase db, const char *kind, const QList<TNetRow> &rows,
                                        const std::function<bool(const QString &)> &stored, const QSet<QString> &freed)
{
    QHash<QString, QString> out;
    QSet<QString> held; // numbers rows of the save were read with
    QHash<QString, QString> at; // number as read -> the number followed so far
    QHash<QString, QString> loaded; // number as read -> the row's print as read
    for (const TNetRow &r : rows) {
        if (r.State != QLatin1String("M") && r.State != QLatin1String("D"))
            continue;
        held.insert(r.TmpID);
        if (!r.Loaded.isEmpty() && (!stored(r.TmpID) || freed.contains(r.TmpID))) {
            at.insert(r.TmpID, r.TmpID);
            loaded.insert(r.TmpID, r.Loaded);
        }
    }
    const QString table = QLatin1String(kind) == QLatin1String("LINK")
        ? QStringLiteral("SCS_M_LINK")
        : QStringLiteral("SCS_M_%1").arg(QLatin1String(kind));
    // A chain of renumbers is followed to its end (the marks a save writes name where
    // each row stands, so chains are of one step but for marks written before),
    // a bounded number of steps, and never round a cycle.
    QHash<QString, QSet<QString>> passed; // number as read -> the numbers its chain went through
    for (auto it = at.cbegin(); it != at.cend(); ++it)
        passed[it.key()].insert(*it);
    for (int step = 0; step < 64 && !at.isEmpty(); ++step) {
        QHash<QString, QString> next;
        const QStringList now = QSet<QString>(at.cbegin(), at.cend()).values();
        ForKeys(db,
                QStringLiteral(" SELECT ID, PRINT_MD5 FROM SCS_M_NET_GONE WHERE KIND = '%1' AND ID %2 ")
                    .arg(RenumberKind(kind), QStringLiteral("%1")),
                now, [&](QSqlQuery &q) { next.insert(q.value(0).toString(), q.value(1).toString().trimmed()); });
        QSet<QString> there;
        if (!next.isEmpty())
            ForKeys(db,
                    QStringLiteral(" SELECT %1_ID FROM %2 WHERE %1_ID %3 ")
                        .arg(QLatin1String(kind), table, QStringLiteral("%1")),
                    QSet<QString>(next.cbegin(), next.cend()).values(),
                    [&](QSqlQuery &q) { there.insert(q.value(0).toString()); });
        QHash<QString, QString> going;
        for (auto it = at.cbegin(); it != at.cend(); ++it) {
            const auto to = next.constFind(*it);
            if (to == next.cend() || to->isEmpty())
                continue; // deleted: no row of it stands anywhere
            if (!there.contains(*to)) {
                QSet<QString> &seen = passed[it.key()];
                if (!seen.contains(*to)) {
                    seen.insert(*to);
                    going.insert(it.key(), *to);
                }
            } else if (!held.contains(*to) || freed.contains(*to)) {
                // (a number a changed row of the save was read with is that row's,
                // unless its row as read is gone from there)
                out.insert(it.key(), *to);
            }
        }
        at = std::move(going);
    }
    // Two numbers as read that lead to one row: the row renumbered away from one of
    // them is not the row read there (the number was left and taken again before
    // its row went on). The row is the one whose number notes it as it was read;
    // when that is not one of them, none is followed.
    QHash<QString, QStringList> byTarget;
    for (auto it = out.cbegin(); it != out.cend(); ++it)
        byTarget[*it] << it.key();
    QStringList shared;
    for (const QStringList &keys : std::as_const(byTarget))
        if (keys.size() > 1)
            shared << keys;
    if (!shared.isEmpty()) {
        QSet<QString> asRead;
        ForKeys(db,
                QStringLiteral(" SELECT ID, PRINT_MD5 FROM SCS_M_NET_GONE WHERE KIND = '%1' AND ID %2 ")
                    .arg(QLatin1String(kind), QStringLiteral("%1")),
                shared, [&](QSqlQuery &q) {
                    const QString id = q.value(0).toString();
                    if (q.value(1).toByteArray().trimmed().toLower()
                        == QCryptographicHash::hash(loaded.value(id).toUtf8(), QCryptographicHash::Md5).toHex())
                        asRead.insert(id);
                });
        for (const QStringList &keys : std::as_const(byTarget)) {
            if (keys.size() < 2)
                continue;
            const qsizetype found
                = std::count_if(keys.cbegin(), keys.cend(), [&](const QString &k) { return asRead.contains(k); });
            for (const QString &k : keys)
                if (found != 1 || !asRead.contains(k))
                    out.remove(k);
        }
    }
    return out;
}

void FollowRenumbered(QList<TNetRow> &rows, const QHash<QString, QString> &renumbered)
{
    const QSet<QString> targets(renumbered.cbegin(), renumbered.cend());
    const auto changed = [](const TNetRow &r) {
        return r.State == QLatin1String("M") || r.State == QLatin1String("D");
    };
    for (TNetRow &r : rows)
        if (changed(r) && !renumbered.contains(r.TmpID) && targets.contains(r.TmpID))
            r.Follow = TNetRow::TFollow::Displaced;
    for (TNetRow &r : rows)
        if (changed(r) && r.Follow == TNetRow::TFollow::None && renumbered.contains(r.TmpID)) {
            r.TmpID = renumbered.value(r.TmpID);
            r.Follow = TNetRow::TFollow::Followed;
        }
}

QSet<QString> TakenSince(QSqlDatabase db, const char *kind, const QList<TNetRow> &rows,
                         const QHash<QString, QString> &stored)
{
    QSet<QString> out;
    QHash<QString, QByteArray> read; // number -> digest of the row as read
    for (const TNetRow &r : rows) {
        if ((r.State != QLatin1String("M") && r.State != QLatin1String("D")) || r.Loaded.isEmpty())
            continue;
        const auto it = stored.constFind(r.TmpID);
        if (it == stored.cend() || *it == r.Loaded)
            continue;
        read.insert(r.TmpID, QCryptographicHash::hash(r.Loaded.toUtf8(), QCryptographicHash::Md5).toHex());
    }
    if (read.isEmpty())
        return out;
    ForKeys(db,
            QStringLiteral(" SELECT ID, PRINT_MD5 FROM SCS_M_NET_GONE WHERE KIND = '%1' AND ID %2 ")
                .arg(QLatin1String(kind), QStringLiteral("%1")),
            read.keys(), [&](QSqlQuery &q) {
                const QString id = q.value(0).toString();
                if (q.value(1).toByteArray().trimmed().toLower() == read.value(id))
                    out.insert(id);
            });
    return out;
}

void ForgetRecreated(QSqlDatabase db, TDBType type, const char *kind, const QList<TNetRow> &rows)
{
    QStringList ids;
    for (const TNetRow &r : rows)
        if (r.State == QLatin1String("I") || r.State == QLatin1String("M"))
            ids << r.ID;
    if (ids.isEmpty())
        return;
    QHash<QString, QByteArray> noted;
    ForKeys(db,
            QStringLiteral(" SELECT ID, PRINT_MD5 FROM SCS_M_NET_GONE WHERE KIND = '%1' AND ID %2 ")
                .arg(QLatin1String(kind), QStringLiteral("%1")),
            ids,
            [&](QSqlQuery &q) { noted.insert(q.value(0).toString(), q.value(1).toByteArray().trimmed().toLower()); });
    if (noted.isEmpty())
        return;
    QHash<QString, QString> prints;
    if (qstrcmp(kind, "LINK") == 0) {
        const TStoredLinks links = ReadStoredLinks(db, noted.keys());
        for (auto it = links.cbegin(); it != links.cend(); ++it)
            prints.insert(it.key(), it->Print);
    } else {
        prints = ReadStoredPoints(db, kind, noted.keys());
    }
    QVariantList drop;
    for (auto it = noted.cbegin(); it != noted.cend(); ++it)
        if (prints.contains(it.key())
            && QCryptographicHash::hash(prints.value(it.key()).toUtf8(), QCryptographicHash::Md5).toHex() == it.value())
            drop << it.key();
    if (!drop.isEmpty())
        ExecForKeysOrThrow(db, type,
                           QStringLiteral(" DELETE FROM SCS_M_NET_GONE WHERE KIND = '%1' AND ID %2 ")
                               .arg(QLatin1String(kind), QStringLiteral("%1")),
                           drop);
}

void WritePointRows(QSqlDatabase db, TDBType type, const char *kind, const QList<TNetRow> &rows,
                    const QHash<QString, QString> &stored)
{
    const QString t = QLatin1String(kind);
    // (a row whose row as read is gone from its number, another row of the save
    // followed there, is no longer stored)
    const auto isStored = [&stored](const TNetRow &r) {
        return r.Follow != TNetRow::TFollow::Displaced && stored.contains(r.TmpID);
    };
    // The rows written, by key as read, compared where they are written: a stored
    // row by the print it was read with (one the operator agreed to as another
    // console left it: that print; one handed over unread: as this save found it),
    // the number of a row stored anew or renumbered onto as free.
    TStoredKeyRows read{QStringLiteral("SCS_M_%1").arg(t), t + QStringLiteral("_ID"), {}, {}, t};
    const QStringList columns{t + "_ID", t + "_NAME", t + "_LAT", t + "_LNG"};
    for (const TNetRow &r : rows)
        if ((r.State == QLatin1String("M") || r.State == QLatin1String("D")) && isStored(r))
            read.AsRead.insert(r.TmpID, {PrintValues(r.Loaded.isEmpty() ? stored.value(r.TmpID) : r.Loaded, columns)});
    for (const TNetRow &r : rows)
        if (r.State == QLatin1String("M") || r.State == QLatin1String("I")) {
            if (r.State == QLatin1String("M") && !read.AsRead.contains(r.TmpID) && !isStored(r)
                && r.Follow != TNetRow::TFollow::Displaced)
                read.AsRead.insert(r.TmpID, {});
            if (!read.AsRead.contains(r.ID))
                read.AsRead.insert(r.ID, {});
        }
    if (!CompareStoredKeyRows(db, read))
        throw EGridSaveError(QStringLiteral("%1: not written").arg(t));
    QHash<QString, QString> gone, renumbered;
    for (const TNetRow &r : rows)
        if ((r.State == QLatin1String("D") || (r.State == QLatin1String("M") && r.TmpID != r.ID)) && isStored(r)) {
            gone.insert(r.TmpID, stored.value(r.TmpID));
            if (r.State == QLatin1String("M"))
                renumbered.insert(r.TmpID, r.ID);
        }
    NoteGone(db, type, kind, gone, renumbered);
    const auto values = [&t](const TNetRow &r) {
        return QVariantMap{
            {":" + t + "_ID", r.ID}, {":" + t + "_NAME", r.Name}, {":" + t + "_LAT", r.Lat}, {":" + t + "_LNG", r.Lng}};
    };
    const QString insert = QStringLiteral(" INSERT INTO SCS_M_%1 ( %1_ID, %1_NAME, %1_LAT, %1_LNG ) VALUES "
                                          "( :%1_ID, :%1_NAME, :%1_LAT, :%1_LNG ) ")
                               .arg(t);
    // a row another console deleted meanwhile is not deleted again
    for (const TNetRow &r : rows)
        if (r.State == QLatin1String("D") && isStored(r)
            && ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM SCS_M_%1 WHERE %1_ID = :KEY_VALUE ").arg(t),
                              {{QStringLiteral(":KEY_VALUE"), r.TmpID}})
                != 1)
            throw EGridSaveError(QStringLiteral("%1 %2: not deleted").arg(t, r.TmpID));
    for (const TNetRow &r : rows) {
        if (r.State != QLatin1String("M") || !isStored(r))
            continue;
        QVariantMap p = values(r);
        p.insert(QStringLiteral(":KEY_VALUE"), r.TmpID);
        ExecSqlOrThrow(db,
                       QStringLiteral(" UPDATE SCS_M_%1 SET %1_ID = :%1_ID, %1_NAME = :%1_NAME, %1_LAT = :%1_LAT, "
                                      "%1_LNG = :%1_LNG WHERE %1_ID = :KEY_VALUE ")
                           .arg(t),
                       p);
    }
    // a modified row another console deleted is stored whole again, after the
    // updates: one of them may move another row away from its number
    for (const TNetRow &r : rows)
        if (r.State == QLatin1String("M") && !isStored(r))
            ExecSqlOrThrow(db, insert, values(r));
    for (const TNetRow &r : rows)
        if (r.State == QLatin1String("I"))
            ExecSqlOrThrow(db, insert, values(r));
    ForgetRecreated(db, type, kind, rows);
}

QHash<QString, QByteArray> LinkFeatureTexts(const QString &layer, const QSet<QString> &keys)
{
    return FeatureTexts(layer, keys);
}

QList<TNetVertex> LinkFeatureVertices(const QByteArray &text)
{
    QList<TNetVertex> out;
    TNetJson feature;
    if (text.isEmpty() || !TNetJson::Parse(text.left(text.indexOf('\n')), &feature))
        return out;
    const TNetJson *geometry = feature.Member("geometry");
    const TNetJson *coords = geometry && geometry->IsObject() ? geometry->Member("coordinates") : nullptr;
    if (!coords || !coords->IsArray())
        return out;
    for (const TNetJson &pair : coords->Items())
        if (pair.IsArray() && pair.Items().size() >= 2)
            out.append({pair.Items()[1].Text(), pair.Items()[0].Text()});
    return out;
}

QString GonePrint()
{
    return QStringLiteral("\x02");
}

void LockNetwork(QSqlDatabase db)
{
    QSqlQuery lock(db);
    if (!lock.exec(QStringLiteral(" SELECT LAYER_NAME FROM SCS_M_LAYER WHERE LAYER_NAME IN ('NODE', 'LINK') "
                                  "ORDER BY LAYER_NAME DESC FOR UPDATE ")))
        ThrowStatementError(db, lock);
}

void StoreNodeLayerEdits(QSqlDatabase db, TDBType type, const QList<TNetRow> &rows, const QString &known,
                         const QString &notCp949Msg, QString *newText)
{
    TLayerBase base;
    QString stored;
    QSqlError error;
    if (!StoredLayerText(db, type, "NODE", known, &stored, &error, {}, &base.Found))
        throw EGridSaveError(error);
    base.Text = stored;
    TNewText text;
    NodeLayerStep(db, rows, base, notCp949Msg, &text);
    *newText = text.Get();
}

bool AnyChanged(const QList<TNetRow> &rows)
{
    return std::any_of(rows.cbegin(), rows.cend(), [](const TNetRow &r) { return IsChanged(r.State); });
}

QString RowKey(const TNetRow &r)
{
    return r.TmpID.isEmpty() ? QStringLiteral("#%1").arg(r.KeyValue) : r.TmpID;
}

QList<TNetRow> KeptRows(const QList<TNetRow> &rows, const QStringList &leftOut)
{
    const QSet<QString> out(leftOut.cbegin(), leftOut.cend());
    QList<TNetRow> kept;
    for (const TNetRow &row : rows)
        if (IsChanged(row.State) && out.contains(RowKey(row)))
            kept << row;
    return kept;
}

void PutKept(QList<TNetRow> &rows, const QList<TNetRow> &kept, bool storedKeys)
{
    QHash<QString, qsizetype> stored;
    QSet<QString> edited;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).State == QLatin1String("N"))
            stored.insert(rows.at(i).TmpID, i);
        else
            edited.insert(rows.at(i).TmpID);
    }
    for (const TNetRow &k : kept) {
        if (edited.contains(k.TmpID))
            continue; // already here
        if (const auto it = stored.constFind(k.TmpID); it != stored.cend()) {
            const qint64 key = rows.at(*it).KeyValue;
            rows[*it] = k;
            if (storedKeys)
                rows[*it].KeyValue = key;
            stored.erase(it); // another kept row of that number goes after the rows
        } else {
            rows << k;
            if (storedKeys)
                rows.last().KeyValue = 0;
        }
    }
}

bool LeaveOut(QList<TNetRow> &rows, const QStringList &keys, QStringList *leftOut, QStringList *withThem)
{
    // the numbers as loaded that stay taken, and the rows left out (each on its own:
    // new rows, which were loaded under no number, by their page keys)
    QSet<QString> held(keys.cbegin(), keys.cend());
    QStringList out;
    if (withThem)
        withThem->clear();
    for (bool more = !held.isEmpty(); more;) {
        more = false;
        for (TNetRow &r : rows) {
            const bool named = !r.TmpID.isEmpty() && held.contains(r.TmpID);
            if (!IsChanged(r.State) || (!named && (r.State == QLatin1String("D") || !held.contains(r.ID))))
                continue;
            r.State = QStringLiteral("N");
            out << RowKey(r);
            if (withThem && !keys.contains(r.TmpID))
                *withThem << (r.TmpID.isEmpty() || r.TmpID == r.ID ? r.ID
                                                                   : QStringLiteral("%1 \u2192 %2").arg(r.TmpID, r.ID));
            if (!r.TmpID.isEmpty() && !held.contains(r.TmpID)) {
                held.insert(r.TmpID); // its own number as loaded is not freed either
                more = true;
            }
        }
    }
    if (leftOut)
        *leftOut = out;
    return AnyChanged(rows);
}

namespace {

// The rows of the save another console renumbered since they were read are acted on
// where they stand now: their stored rows are read as well, and the rows follow
// them (the operator's answers and the kept link features go by the numbers as
// read). A row is followed onto a number another row of the save was read with
// when that row as read is gone from there (`taken`).
TRenumbered FollowRenumberedRows(QSqlDatabase db, TSaveInput &in, QHash<QString, QString> &storedNodes,
                                 TStoredLinks &storedLinks, QHash<QString, QString> &storedTfdts,
                                 const TTakenRows &taken)
{
    TRenumbered ren;
    ren.Nodes = RenumberedSince(
        db, "NODE", in.Nodes, [&](const QString &k) { return storedNodes.contains(k); }, taken.Nodes);
    ren.Links = RenumberedSince(
        db, "LINK", in.Links, [&](const QString &k) { return storedLinks.contains(k); }, taken.Links);
    ren.Tfdts = RenumberedSince(
        db, "TFDT", in.Tfdts, [&](const QString &k) { return storedTfdts.contains(k); }, taken.Tfdts);
    if (!ren.Nodes.isEmpty()) {
        storedNodes.insert(ReadStoredNodes(db, ren.Nodes.values()));
        FollowRenumbered(in.Nodes, ren.Nodes);
    }
    if (!ren.Links.isEmpty()) {
        storedLinks.insert(ReadStoredLinks(db, ren.Links.values()));
        FollowRenumbered(in.Links, ren.Links);
    }
    if (!ren.Tfdts.isEmpty()) {
        storedTfdts.insert(ReadStoredPoints(db, "TFDT", ren.Tfdts.values()));
        FollowRenumbered(in.Tfdts, ren.Tfdts);
    }
    return ren;
}

// A row the operator agreed to overwrite as another console left it (Yes) is
// compared where it is written with the stored print agreed to (`accepted` by the
// number as read) when that is what this save found: its print as read becomes it.
void TakeAgreedPrints(QList<TNetRow> &rows, const QHash<QString, QString> &accepted,
                      const QHash<QString, QString> &renumbered,
                      const std::function<QString(const QString &)> &storedNow)
{
    if (accepted.isEmpty())
        return;
    for (TNetRow &r : rows) {
        if (r.State != QLatin1String("M") && r.State != QLatin1String("D"))
            continue;
        const QString name = r.Follow == TNetRow::TFollow::Followed ? renumbered.key(r.TmpID, r.TmpID) : r.TmpID;
        const auto it = accepted.constFind(name);
        if (it == accepted.cend())
            continue;
        const QString agreed = it->section(QChar(0x1e), 0, 0);
        if (agreed == storedNow(r.TmpID))
            r.Loaded = agreed;
    }
}

void TakeAgreedPrints(TSaveInput &in, const TRenumbered &ren, const QHash<QString, QString> &nodes,
                      const TStoredLinks &links, const QHash<QString, QString> &tfdts)
{
    TakeAgreedPrints(in.Nodes, in.AcceptedNodes, ren.Nodes, [&](const QString &k) { return nodes.value(k); });
    TakeAgreedPrints(in.Links, in.AcceptedLinks, ren.Links, [&](const QString &k) { return links.value(k).Print; });
    TakeAgreedPrints(in.Tfdts, in.AcceptedTfdts, ren.Tfdts, [&](const QString &k) { return tfdts.value(k); });
}

// Rows deleted here whose rows as read are among `keys` are left alone (a row
// followed to where another console renumbered it is not the row as read there).
void DeletedAlready(QList<TNetRow> &rows, const QSet<QString> &keys)
{
    for (TNetRow &r : rows)
        if (r.State == QLatin1String("D") && r.Follow != TNetRow::TFollow::Followed && keys.contains(r.TmpID))
            r.State = QStringLiteral("N");
}

// The loaders' rows: a row of the node or the link statement (these columns, and
// what follows them) as the loaders make it, a link's print without its vertices.
const QString kNodeRowSql = QStringLiteral(" SELECT NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE ");
const QString kLinkRowSql
    = QStringLiteral(" SELECT LINK_ID, NODE_FID, NODE_TID, LINK_LENGTH, ROAD_NAME FROM SCS_M_LINK ");
void TakeNodeRow(const QSqlQuery &q, QList<TNetRow> *rows)
{
    const TReadCell id = ReadCell(q.value(0)), name = ReadCell(q.value(1)), lat = ReadCell(q.value(2)),
                    lng = ReadCell(q.value(3));
    TNetRow &r = rows->emplaceBack();
    r.ID = id.Text;
    r.Name = name.Text;
    r.Lat = lat.Text;
    r.Lng = lng.Text;
    r.KeyValue = r.ID.toLongLong();
    r.TmpID = r.ID;
    r.Loaded = PrintOf({&id, &name, &lat, &lng});
}
void TakeLinkRow(const QSqlQuery &q, QList<TNetRow> *rows)
{
    const TReadCell id = ReadCell(q.value(0)), from = ReadCell(q.value(1)), to = ReadCell(q.value(2));
    const QVariant length = q.value(3);
    const TReadCell len = ReadCell(length), road = ReadCell(q.value(4));
    TNetRow &r = rows->emplaceBack();
    r.ID = id.Text;
    r.FNode = from.Text;
    r.TNode = to.Text;
    if (!len.Null)
        r.Length = length;
    r.Road = q.value(4);
    r.KeyValue = r.ID.toLongLong();
    r.TmpID = r.ID;
    r.Loaded = PrintOf({&id, &from, &to, &len, &road});
}
// The vertex parts of the links' prints, from the rows of a statement of LINK_ID,
// POINT_LAT, POINT_LNG ordered by LINK_ID, GROUP_NUM, NUM.
struct TVertexPrints
{
    QHash<QString, QString> ById;
    QString LastId;
    QString *Text = nullptr;
    void Take(const QSqlQuery &d)
    {
        const QString linkId = d.value(0).toString();
        if (!Text || linkId != LastId) {
            LastId = linkId;
            Text = &ById[linkId];
        }
        // (AddVertexPrint's text, each number appended in place: a city has hundreds
        // of thousands of vertices)
        if (!Text->isEmpty())
            *Text += QLatin1Char(',');
        AppendJsNum(*Text, d.value(1).toDouble());
        *Text += QLatin1Char(' ');
        AppendJsNum(*Text, d.value(2).toDouble());
    }
    // The same from a row's fields as the server sent them (LINK_ID, POINT_LAT,
    // POINT_LNG): each number read back from its text as the driver reads it, a null
    // as 0. False for a number that does not read.
    bool TakeRaw(const char *const *fields, const unsigned long *lengths)
    {
        const QByteArrayView id(fields[0], fields[0] ? qsizetype(lengths[0]) : 0);
        if (!Text || id != LastBytes) {
            LastBytes = id.toByteArray();
            LastId = QString::fromUtf8(LastBytes);
            Text = &ById[LastId];
        }
        double lat = 0, lng = 0;
        if (!NumberOf(fields[1], lengths[1], &lat) || !NumberOf(fields[2], lengths[2], &lng))
            return false;
        if (!Text->isEmpty())
            *Text += QLatin1Char(',');
        AppendJsNum(*Text, lat);
        *Text += QLatin1Char(' ');
        AppendJsNum(*Text, lng);
        return true;
    }
    static bool NumberOf(const char *text, unsigned long length, double *value)
    {
        if (!text)
            return true; // null: 0
        const auto r = std::from_chars(text, text + length, *value);
        return r.ec == std::errc() && r.ptr == text + length;
    }
    QByteArray LastBytes;
    void AddTo(QList<TNetRow> &rows) const
    {
        for (TNetRow &r : rows)
            AddVertexPart(r.Loaded, ById.value(r.ID));
    }
};

// The node or link rows (`kind` "NODE" or "LINK") stored under `keys`, as the
// loaders read them, in no order.
QList<TNetRow> ReadRows(QSqlDatabase db, const char *kind, const QStringList &keys)
{
    QList<TNetRow> rows;
    if (keys.isEmpty())
        return rows;
    if (qstrcmp(kind, "NODE") == 0) {
        ForKeys(db, kNodeRowSql + QStringLiteral("WHERE NODE_ID %1 "), keys,
                [&](QSqlQuery &q) { TakeNodeRow(q, &rows); });
        return rows;
    }
    ForKeys(db, kLinkRowSql + QStringLiteral("WHERE LINK_ID %1 "), keys, [&](QSqlQuery &q) { TakeLinkRow(q, &rows); });
    TVertexPrints vertices;
    ForKeys(db,
            QStringLiteral(" SELECT LINK_ID, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL WHERE LINK_ID %1 "
                           "ORDER BY LINK_ID, GROUP_NUM, NUM "),
            keys, [&](QSqlQuery &q) { vertices.Take(q); });
    vertices.AddTo(rows);
    return rows;
}

// The numbers of the rows a save inserted or modified, as they are stored now.
QStringList StoredKeys(const QList<TNetRow> &rows)
{
    QStringList keys;
    for (const TNetRow &r : rows)
        if (r.State == QLatin1String("I") || r.State == QLatin1String("M"))
            keys << r.ID;
    keys.removeDuplicates();
    return keys;
}

// Whether every detector stands as `prints` (by identifier) says it was loaded.
bool TfdtsAsPrinted(QSqlDatabase db, const QHash<QString, QString> &prints)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(" SELECT TFDT_ID, TFDT_NAME, TFDT_LAT, TFDT_LNG FROM SCS_M_TFDT ")))
        ThrowStatementError(db, q);
    qsizetype count = 0;
    while (q.next()) {
        ++count;
        const auto it = prints.constFind(q.value(0).toString());
        if (it == prints.cend() || *it != RowPrint({q.value(0), q.value(1), q.value(2), q.value(3)}))
            return false;
    }
    return count == prints.size();
}

// New rows whose numbers another console took meanwhile get free ones (or are
// named as clashes, as the save was asked); the links that name a renumbered node
// follow it.
void TakeNewRowNumbers(QSqlDatabase db, TSaveInput &in, const TUnchangedNumbers &nodes,
                       const TUnchangedNumbers &links, const TUnchangedNumbers &tfdts, TSaveResult *res)
{
    const QHash<QString, QString> newNodes = TakeNewNumbers(
        db, in.Nodes, nodes, "SCS_M_NODE", "NODE_ID", in.TakeNewNumbers, &res->ClashNodes, &res->NewNodeNumbers);
    if (!newNodes.isEmpty())
        for (TNetRow &r : in.Links) {
            if (r.State != QLatin1String("I") && r.State != QLatin1String("M"))
                continue;
            r.FNode = newNodes.value(r.FNode, r.FNode);
            r.TNode = newNodes.value(r.TNode, r.TNode);
        }
    TakeNewNumbers(db, in.Links, links, "SCS_M_LINK", "LINK_ID", in.TakeNewNumbers, &res->ClashLinks,
                   &res->NewLinkNumbers);
    TakeNewNumbers(db, in.Tfdts, tfdts, "SCS_M_TFDT", "TFDT_ID", in.TakeNewNumbers, &res->ClashTfdts,
                   &res->NewTfdtNumbers);
}

} // namespace

namespace {
std::atomic<double> gLastLockHeldMs{0};

// The page's layer files, made before the network's lock.
struct TPageFiles
{
    bool Made = false; // both made (else Error says why)
    bool Later = false; // to be written after the commit
    QByteArray Node, Link;
    QString Error;
};

TPageFiles MakePageFiles(const TSaveInput &in)
{
    TPageFiles files;
    if (in.WriteFiles)
        files.Made = TLayerFiles::Prepare(in.AppPath, in.PageNode, in.PageLink, &files.Node, &files.Link, &files.Error);
    return files;
}

// The save's rows as its own copy of its changed rows only (inserted, modified,
// deleted; in their order), made before the network's lock: new rows may take
// other numbers and rows follow where another console renumbered them, and every
// step under the lock walks these, not a city's 100,000 rows. Of the rows left as
// loaded a save needs only the numbers a new row may not take (TakeNewNumbers),
// kept here.
TUnchangedNumbers KeepChanged(QList<TNetRow> &rows)
{
    TUnchangedNumbers out;
    QSet<QString> added;
    for (const TNetRow &r : std::as_const(rows))
        if (r.State == QLatin1String("I"))
            added << r.ID;
    QList<TNetRow> changed;
    for (const TNetRow &r : std::as_const(rows)) {
        if (IsChanged(r.State)) {
            changed.append(r);
        } else if (!added.isEmpty()) {
            out.Highest = std::max({out.Highest, r.ID.toLongLong(), r.TmpID.toLongLong()});
            if (added.contains(r.TmpID))
                out.Loaded << r.TmpID;
        }
    }
    rows = std::move(changed);
    return out;
}

// What a save makes before it takes the network's lock: its changed rows, the
// page's layer files, and of the loaded layers the rows they would be stored as
// (with their digests) and the link layer located.
struct TBeforeLock
{
    TPageFiles Files;
    bool NodesChanged = false, LinksChanged = false;
    TLoadedScanFuture LoadedLinks;
    TLoadedRows Rows;
    TUnchangedNumbers Nodes, Links, Tfdts;
    TLinkLayerAhead LinkLayer;
};
TBeforeLock BeforeLock(QSqlDatabase db, TSaveInput &in)
{
    TBeforeLock b;
    b.Nodes = KeepChanged(in.Nodes);
    b.Links = KeepChanged(in.Links);
    b.Tfdts = KeepChanged(in.Tfdts);
    b.Files = MakePageFiles(in);
    b.NodesChanged = !in.Nodes.isEmpty();
    b.LinksChanged = !in.Links.isEmpty();
    // the link layer's new row made beside the digests
    std::future<TLinkLayerAhead> linkLayer;
    if (b.LinksChanged) {
        b.LoadedLinks = ScanLoaded(in.LinkGeoJson);
        linkLayer = Aside([&in, &b] { return LinkLayerAhead(in, &b.LoadedLinks, in.ReadBack); });
    }
    if (b.NodesChanged || b.LinksChanged) {
        // the loaded layers' digests made beside the server's of the stored rows
        std::future<TLoadedRows> rows = Aside(
            [type = in.DBType, node = in.NodeGeoJson, link = in.LinkGeoJson] { return LoadedRows(type, node, link); });
        TLoadedRows stored;
        if (in.DBType == dtMariaDB)
            ReadStoredDigests(db, &stored);
        b.Rows = rows.get();
        b.Rows.StoredNodeMd5 = stored.StoredNodeMd5;
        b.Rows.StoredLinkMd5 = stored.StoredLinkMd5;
    }
    if (linkLayer.valid())
        b.LinkLayer = linkLayer.get();
    if (b.LoadedLinks.valid())
        b.LoadedLinks.wait();
    return b;
}

// The layer files of a save, at its end under the lock. The page's collections
// become files only as feature collections: they were made before the lock and
// are written after the commit (true). When rows were left out or took other
// numbers the page no longer holds what is stored, and the files take the stored
// layers as this save leaves them, written here.
bool LayerFilesStep(const TSaveInput &in, const TSaveResult &res, TNewText &node, TNewText &link,
                    const TPageFiles &page, TLayerFiles &files)
{
    const bool pageHoldsAll
        = !in.LeftOut && res.NewNodeNumbers.isEmpty() && res.NewLinkNumbers.isEmpty() && res.NewTfdtNumbers.isEmpty();
    if (!pageHoldsAll && !node.Get().isEmpty() && !link.Get().isEmpty()) {
        QString error;
        if (!files.Write(in.AppPath, node.Get(), link.Get(), &error))
            throw EGridSaveError(error);
        return false;
    }
    if (!page.Made)
        throw EGridSaveError(page.Error);
    return true;
}
} // namespace

double LastSaveLockHeldMs()
{
    return gLastLockHeldMs.load();
}

namespace {
struct TNetworkWorkers : QThreadPool
{
    TNetworkWorkers()
    {
        setObjectName(QStringLiteral("NetworkWorkers"));
        // a save runs three pieces of work beside its statements
        setMaxThreadCount(std::max(3, QThread::idealThreadCount()));
        setExpiryTimeout(-1); // kept, with the memory their work has in use
    }
};
Q_GLOBAL_STATIC(TNetworkWorkers, gNetworkWorkers)
} // namespace

QThreadPool *NetworkWorkers()
{
    return gNetworkWorkers();
}

TSaveResult SaveNetwork(QSqlDatabase db, const TSaveInput &given)
{
    TSaveResult res;
    TSaveInput in = given; // new rows may take other numbers
    TLayerFiles files;
    // (the rows this save compares stay bound to it until it ends)
    const TComparedRowsScope compared;
    const bool own = !ConInTransaction(db);
    bool committing = false;
    // The page's collections become the layer files when the save stores them as
    // the page holds them (as it mostly does): their files are made here, before
    // the network's lock, and written after the commit. (a refused collection is
    // told where the files are written, as when they were made there)
    TBeforeLock before = BeforeLock(db, in);
    TPageFiles &pageFiles = before.Files;
    const bool nodesChanged = before.NodesChanged, linksChanged = before.LinksChanged;
    TLoadedScanFuture &loadedLinks = before.LoadedLinks;
    // how long the save holds the network's lock (its layer rows, until the commit)
    QElapsedTimer held;
    try {
        if (own && !ConStartTransaction(db))
            throw EGridSaveError(db.lastError());
        held.start();
        TNewText node, link; // (their texts made after the commit)
        QString error;
        // The stored layers are patched as committed, not as this editor loaded
        // them: another console may have saved since.
        TStoredLayers layers;
        if (nodesChanged || linksChanged) {
            layers = LockLayers(db, in.DBType, std::move(before.Rows));
        } else {
            // a save of detectors takes the same lock as every save
            LockNetwork(db);
        }
        // New rows whose numbers another console took meanwhile get free ones; the
        // links that name a renumbered node follow it.
        TakeNewRowNumbers(db, in, before.Nodes, before.Links, before.Tfdts, &res);
        if (res.Clash() && !in.TakeNewNumbers) {
            // nothing written: the operator is asked first
            res.Msg = OvikClashText(res.ClashNodes, res.ClashLinks, res.ClashTfdts);
            if (own)
                ConRollback(db);
            return res;
        }
        // A row renumbered onto a number another console stored meanwhile is named
        // (never a bare key error); nothing is written.
        const QStringList ontoNodes = RenumberedOntoStored(db, in.Nodes, "SCS_M_NODE", "NODE_ID"),
                          ontoLinks = RenumberedOntoStored(db, in.Links, "SCS_M_LINK", "LINK_ID"),
                          ontoTfdts = RenumberedOntoStored(db, in.Tfdts, "SCS_M_TFDT", "TFDT_ID");
        if (!ontoNodes.isEmpty() || !ontoLinks.isEmpty() || !ontoTfdts.isEmpty())
            throw EGridSaveError(OvikTakenText(ontoNodes, ontoLinks, ontoTfdts));
        // Their texts: those loaded when the rows hold them (as they mostly do),
        // read from the rows only when another console stored others since.
        // (a row whose digest matched holds the loaded layer: not compared again)
        const auto base = [](bool has, const QByteArray &stored, const QString &loaded, bool isLoaded) {
            TLayerBase b;
            b.HasRow = has;
            b.Stored = stored;
            b.Text = has && !isLoaded ? StoredText(stored, loaded) : loaded;
            b.IsLoaded = b.Text.isSharedWith(loaded);
            return b;
        };
        const TLayerBase nodeBase = base(layers.HasNode, layers.Node, in.NodeGeoJson, layers.NodeIsLoaded);
        const TLayerBase linkBase = base(layers.HasLink, layers.Link, in.LinkGeoJson, layers.LinkIsLoaded);
        QStringList linkKeys;
        const QStringList nodeKeys = ChangedKeys(in.Nodes), tfdtKeys = ChangedKeys(in.Tfdts);
        for (const TNetRow &r : in.Links)
            if (r.State == QLatin1String("M") || r.State == QLatin1String("D")) linkKeys << r.TmpID;
        linkKeys.removeDuplicates();
        QHash<QString, QString> storedNodes
            = nodeKeys.isEmpty() ? QHash<QString, QString>() : ReadStoredNodes(db, nodeKeys);
        TStoredLinks storedLinks = linkKeys.isEmpty() ? TStoredLinks() : ReadStoredLinks(db, linkKeys);
        QHash<QString, QString> storedTfdts = ReadStoredPoints(db, "TFDT", tfdtKeys);
        QHash<QString, QString> linkPrints;
        for (auto it = storedLinks.cbegin(); it != storedLinks.cend(); ++it)
            linkPrints.insert(it.key(), it->Print);
        TTakenRows taken{TakenSince(db, "NODE", in.Nodes, storedNodes), TakenSince(db, "LINK", in.Links, linkPrints),
                         TakenSince(db, "TFDT", in.Tfdts, storedTfdts)};
        // A row another console renumbered since this one read it is acted on where
        // it stands now, never stored again under the number it was read with; the
        // question names it with the number it went to. (A number a row of the save
        // was read with is where another row went only when that row as read is
        // gone from there: else the row under it is that row.)
        const TRenumbered ren = FollowRenumberedRows(db, in, storedNodes, storedLinks, storedTfdts, taken);
        // A row deleted here whose row as read another console deleted is deleted
        // already: the new row under its number is the other console's and stays.
        DeletedAlready(in.Nodes, taken.Nodes);
        DeletedAlready(in.Links, taken.Links);
        DeletedAlready(in.Tfdts, taken.Tfdts);
        FindStale(in, linkBase, storedNodes, storedLinks, storedTfdts, taken, ren, &res);
        if (res.Stale()) {
            // nothing written: the operator is asked first
            if (own) ConRollback(db);
            return res;
        }
        // Whether the network stands as this console loaded it: its stored layers
        // (every writer keeps them equal to the tables) and the detectors.
        // (a row the operator agreed to write over, one followed to where another
        // console renumbered it, one whose number was taken: the console's rows are
        // not all as it loaded them)
        const auto none = [](const auto &...sets) { return (sets.isEmpty() && ...); };
        res.AsLoaded = in.ReadBack && (nodesChanged || linksChanged) && nodeBase.IsLoaded && linkBase.IsLoaded
            && none(in.AcceptedNodes, in.AcceptedLinks, in.AcceptedTfdts, ren.Nodes, ren.Links, ren.Tfdts, taken.Nodes,
                    taken.Links, taken.Tfdts, res.NewNodeNumbers, res.NewLinkNumbers, res.NewTfdtNumbers)
            && TfdtsAsPrinted(db, in.TfdtPrints);
        TakeAgreedPrints(in, ren, storedNodes, storedLinks, storedTfdts);
        WritePointRows(db, in.DBType, "NODE", in.Nodes, storedNodes);
        NodeLayerStep(db, in.Nodes, nodeBase, in.NotCp949Msg, &node, res.AsLoaded ? &res.StoredNodeFeatures : nullptr);
        LinkStep(db, in, linkBase, &loadedLinks, &before.LinkLayer, storedLinks, taken.Links, &link,
                 res.AsLoaded ? &res.StoredLinkFeatures : nullptr);
        WritePointRows(db, in.DBType, "TFDT", in.Tfdts, storedTfdts);
        if (res.AsLoaded) {
            res.StoredNodes = ReadRows(db, "NODE", StoredKeys(in.Nodes));
            res.StoredLinks = ReadRows(db, "LINK", StoredKeys(in.Links));
        }
        if (in.WriteFiles)
            pageFiles.Later = LayerFilesStep(in, res, node, link, pageFiles, files);
        committing = own;
        if (own && !ConCommit(db))
            throw EGridSaveError(db.lastError());
        committing = false;
        res.LockHeldMs = double(held.nsecsElapsed()) / 1e6;
        gLastLockHeldMs.store(res.LockHeldMs);
        res.NodeGeoJson = node.Get();
        res.LinkGeoJson = link.Get();
    } catch (const std::exception &e) {
        const auto *ge = dynamic_cast<const EGridSaveError *>(&e);
        res.Msg = ge ? ge->Message() : QString::fromUtf8(e.what());
        res.DbError = ge ? ge->DbError() : QSqlError();
        // A lost connection: the server rolled the session back; a commit that went
        // out unanswered leaves the outcome unknown.
        const bool lost = res.DbError.isValid() && IsConnectionLost(res.DbError);
        res.OutcomeUnknown = lost && committing;
        if (own) ConRollback(db);
        return res;
    }
    QString error;
    if (pageFiles.Later && !files.WriteBytes(in.AppPath, pageFiles.Node, pageFiles.Link, &error)) {
        res.Msg = error; // the database holds the save; the files could not be written
        res.Ok = true;
        return res;
    }
    if (in.WriteFiles && !files.Commit(&error)) {
        res.Msg = error; // the database holds the save; the files could not be put in place
        res.Ok = true;
        return res;
    }
    res.Ok = true;
    return res;
}

// --- loaders -------------------------------------------------------------------

namespace {
// A loader's failed statement: the driver's own error (a lost connection is told
// by its code; a connection found closed is one too).
bool ReadFailed(const QSqlQuery &q, QSqlError *error)
{
    if (error)
        *error = StatementError(q);
    return false;
}

qint64 MaxOf(QSqlDatabase db, const QString &sql, QSqlError *error, bool *ok)
{
    QSqlQuery q(db);
    *ok = q.exec(sql);
    if (!*ok) {
        ReadFailed(q, error);
        return 0;
    }
    return q.next() ? q.value(0).toLongLong() : 0;
}
// Every link's vertices read through the client library itself (MariaDB): a city
// has hundreds of thousands, and the driver converts every value on its own. False
// with no error when they are to be read through QSqlQuery (another database, or a
// number the row-each read is left to take as it does).
bool RawVertices(QSqlDatabase db, TVertexPrints *vertices, QString *error)
{
    return ForEachRawRow(
        db,
        QByteArrayLiteral(" SELECT LINK_ID, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL "
                          "ORDER BY LINK_ID, GROUP_NUM, NUM "),
        [vertices](const char *const *fields, const unsigned long *lengths) {
            return vertices->TakeRaw(fields, lengths);
        },
        error);
}
} // namespace

// The loaders read each value once and make a row's texts and its print of them, so
// that a city's 100,000 rows cost few allocations each.
bool LoadNodeRows(QSqlDatabase db, QList<TNetRow> *rows, qint64 *maxId, QSqlError *error)
{
    rows->clear();
    *maxId = 0;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(kNodeRowSql + QStringLiteral("ORDER BY NODE_ID ")))
        return ReadFailed(q, error);
    if (q.size() > 0) rows->reserve(q.size());
    while (q.next())
        TakeNodeRow(q, rows);
    bool ok = false;
    *maxId = MaxOf(db, QStringLiteral(" SELECT MAX(CAST(NODE_ID AS INT)) FROM SCS_M_NODE "), error, &ok);
    return ok;
}

bool LoadLinkRows(QSqlDatabase db, QList<TNetRow> *rows, qint64 *maxId, QSqlError *error)
{
    rows->clear();
    *maxId = 0;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(kLinkRowSql + QStringLiteral("ORDER BY CAST(LINK_ID AS INT) DESC ")))
        return ReadFailed(q, error);
    if (q.size() > 0) rows->reserve(q.size());
    while (q.next())
        TakeLinkRow(q, rows);
    // each link's print ends with its vertices, as a save reads them (ReadStoredLinks)
    TVertexPrints vertices;
    vertices.ById.reserve(rows->size());
    q.finish();
    QString rawError;
    if (!RawVertices(db, &vertices, &rawError)) {
        if (!rawError.isEmpty()) {
            // the client's own error, with its code: a lost connection is told by it
            const QSqlError client = LastClientError(db);
            if (error)
                *error = client.isValid() ? client : QSqlError(QString(), rawError, QSqlError::StatementError);
            rows->clear();
            return false;
        }
        vertices = TVertexPrints();
        vertices.ById.reserve(rows->size());
        QSqlQuery d(db);
        d.setForwardOnly(true);
        if (!d.exec(QStringLiteral(" SELECT LINK_ID, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL "
                                   "ORDER BY LINK_ID, GROUP_NUM, NUM "))) {
            rows->clear();
            return ReadFailed(d, error);
        }
        while (d.next())
            vertices.Take(d);
    }
    vertices.AddTo(*rows);
    bool ok = false;
    *maxId = MaxOf(db, QStringLiteral(" SELECT MAX(CAST(LINK_ID AS INT)) FROM SCS_M_LINK "), error, &ok);
    return ok;
}

std::shared_future<QByteArray> HeldLayerDigest(const QString &known)
{
    return Aside([known] { return LoadedRow(known).Md5; }).share();
}

bool StoredLayerText(QSqlDatabase db, TDBType type, const char *name, const QString &known, QString *text,
                     QSqlError *error, std::shared_future<QByteArray> knownDigest, bool *hasRow)
{
    *text = known;
    if (hasRow)
        *hasRow = false;
    const bool digest = type == dtMariaDB;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // (a statement whose preparation failed fails with that error: run, it would
    // report another or none)
    if (!q.prepare(digest ? QStringLiteral(" SELECT MD5(GEOJSON) FROM SCS_M_LAYER WHERE LAYER_NAME = ? ")
                          : QStringLiteral(" SELECT GEOJSON FROM SCS_M_LAYER WHERE LAYER_NAME = ? ")))
        return ReadFailed(q, error);
    q.addBindValue(QString::fromLatin1(name));
    if (!q.exec())
        return ReadFailed(q, error);
    if (hasRow)
        *hasRow = q.isActive() && q.next();
    if (!(hasRow ? *hasRow : q.next()) || q.value(0).isNull())
        return true; // no stored layer: the one held stays
    QByteArray bytes;
    if (digest) {
        const QByteArray md5 = q.value(0).toByteArray().toLower();
        q.finish();
        const QByteArray heldMd5 = knownDigest.valid() ? knownDigest.get() : LoadedRow(known).Md5;
        if (!heldMd5.isEmpty() && md5 == heldMd5)
            return true;
        if (!q.prepare(QStringLiteral(" SELECT GEOJSON FROM SCS_M_LAYER WHERE LAYER_NAME = ? ")))
            return ReadFailed(q, error);
        q.addBindValue(QString::fromLatin1(name));
        if (!q.exec())
            return ReadFailed(q, error);
        if (!q.next())
            return true;
    }
    bytes = q.value(0).toByteArray();
    *text = StoredText(bytes, known);
    return true;
}

bool TfdtGeoJson(QSqlDatabase db, QString *json, QSqlError *error, QHash<QString, QString> *prints)
{
    *json = EmptyCollection();
    if (prints)
        prints->clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(" SELECT TFDT_ID, COALESCE(TFDT_NAME, '-') AS TFDT_NAME, TFDT_LAT, TFDT_LNG, TFDT_NAME "
                               "FROM SCS_M_TFDT ORDER BY CAST(TFDT_ID AS INT) DESC ")))
        return ReadFailed(q, error);
    TNetJson coll = TNetJson::Obj();
    coll.Set("type", TNetJson::Str(QStringLiteral("FeatureCollection")));
    coll.Set("features", TNetJson::Arr());
    bool any = false;
    while (q.next()) {
        any = true;
        if (prints)
            prints->insert(q.value(0).toString(), RowPrint({q.value(0), q.value(4), q.value(2), q.value(3)}));
        TNetJson props = TNetJson::Obj();
        props.Set("TFDT_ID", TNetJson::Str(q.value(0).toString()));
        const QString name = q.value(1).toString();
        props.Set("TFDT_NAME", TNetJson::Str(name.trimmed().isEmpty() ? QStringLiteral("-") : name));
        TNetJson geom = StoredPointGeometry(q.value(3), q.value(2));
        AppendFeature(coll, props, geom);
    }
    if (any) *json = QString::fromUtf8(coll.Write());
    return true;
}

QString NodeLoadEndScript(qint64 maxId)
{
    return QStringLiteral("nodeSeq = %1; window.loadEndEx(\"node\"); ").arg(maxId);
}

QString LinkLoadEndScript(qint64 maxId)
{
    return QStringLiteral("linkSeq = %1; window.loadEndEx(\"link\"); ").arg(maxId);
}

QString TfdtLayerScript(const QString &collection)
{
    static const QStringList options{
        QStringLiteral(", {"), QStringLiteral("pointToLayer: function(feature, latlng) {"),
        QStringLiteral("return new L.TfdtCircle(latlng, {"), QStringLiteral("radius: 2,"),
        QStringLiteral("weight: 2,"), QStringLiteral("opacity: 0.5,"),
        QStringLiteral("color: ovikColorInfo.tfdtDefColor,"), QStringLiteral("fillOpacity: 1,"),
        QStringLiteral("fillColor: ovikColorInfo.tfdtFillColor,"), QStringLiteral("pane: \"paneTfdt\""),
        QStringLiteral("});"), QStringLiteral("},"),
        QStringLiteral("onEachFeature: function (feature, layer) {"),
        QStringLiteral("feature.properties.TFDT_ID = parseInt(feature.properties.TFDT_ID);"),
        // The name and number as text (libs/ovik-text.js), never as markup.
        QStringLiteral("layer.bindTooltip(ovikNameTip(feature.properties.TFDT_NAME, feature.properties.TFDT_ID));"),
        QStringLiteral("tfdtObj[feature.properties.TFDT_ID.toString()] = layer;"),
        QStringLiteral("objectLayer.addLayer(layer);"), QStringLiteral("}"), QStringLiteral("});")};
    return QStringLiteral(" window.gridBeginUpdateEx(TFDT); L.geoJson(") + collection + options.join(QLatin1Char(' '))
         + QStringLiteral(" window.gridEndUpdateEx(TFDT); window.loadEndEx(\"tfdt\"); ");
}

} // namespace NetworkData
