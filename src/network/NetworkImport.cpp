#include "network/NetworkImport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <numeric>
#include <string_view>
#include <cmath>
#include <functional>

#include "core/grid/GridSave.h"
#include "foundation/Cp949.h"
#include "foundation/JsEscape.h"
#include "foundation/LinkGeometry.h"
#include "network/NetJson.h"
#include "network/NetworkData.h"
#include "network/OvikEditor.h"

namespace NetworkImport {

namespace {

// An empty text that is stored as an empty text, not as NULL.
QString Empty()
{
    QString s(1, QLatin1Char(' '));
    s.truncate(0);
    return s;
}

bool Fail(QString *error, const QString &msg)
{
    if (error) *error = msg;
    return false;
}

// A member read "as text": a string's text or a number's source text.
bool TextOf(const TNetJson *v, QString *out)
{
    if (!v || !(v->IsString() || v->IsNumber())) return false;
    *out = v->Text();
    return true;
}

// One coordinate of a position: cut, a number, within its field.
bool Coordinate(const TNetJson &position, int index, TCoordText *out)
{
    if (!position.IsArray() || int(position.Items().size()) < 2) return false;
    const TNetJson &item = position.Items()[index];
    if (!(item.IsString() || item.IsNumber())) return false;
    // A plain ASCII number (what a GIS export writes) is cut as it is; any other
    // text goes the long way below.
    // (Cut within the parser's text: a city's import has hundreds of thousands of them.)
    QByteArrayView raw = item.RawText();
    bool ascii = true;
    for (const char ch : raw)
        if (static_cast<unsigned char>(ch) >= 0x80 || ch == 'e' || ch == 'E') {
            ascii = false;
            break;
        }
    if (ascii) {
        raw = raw.trimmed();
        if (!TNetJson::IsJsonNumber(QByteArray::fromRawData(raw.data(), raw.size()))) return false;
        const qsizetype point = raw.indexOf('.');
        raw.truncate(std::min(raw.size(), point < 0 ? qsizetype(7) : point + 8));
        if (raw.size() > kCoordWidth || !TNetJson::IsJsonNumber(QByteArray::fromRawData(raw.data(), raw.size())))
            return false;
        *out = TCoordText(QLatin1String(raw.data(), raw.size()));
        return true;
    }
    QString text = item.Text().trimmed();
    if (!TNetJson::IsJsonNumber(text.toLatin1())) return false;
    // read as a number before it is cut: exponent notation gives its value's digits
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool ok = false;
        const double v = QLocale::c().toDouble(text, &ok);
        if (!ok || !std::isfinite(v)) return false;
        text = QString::number(v, 'f', QLocale::FloatingPointShortest);
    }
    const QByteArray cut = CutCoordinate(text).toLatin1();
    if (cut.size() > kCoordWidth || !TNetJson::IsJsonNumber(cut))
        return false;
    *out = TCoordText(QLatin1String(cut));
    return true;
}

bool Coordinate(const TNetJson &position, int index, QString *out)
{
    TCoordText cut;
    if (!Coordinate(position, index, &cut))
        return false;
    *out = cut.ToString();
    return true;
}

// The cut text as a number of the layer text: the shortest text that reads back
// as the same value. A decimal with digits on both sides of the point, the first
// not zero, is that text without the zeros that end it when at most 15 digits
// remain (no other text of as few digits names the same double); others are
// formatted.
// The number of LayerNumberText written at the end of `layer`.
void AppendLayerNumber(QString &layer, QLatin1String cut);

QByteArray LayerNumberText(const QString &cut)
{
    QString text;
    AppendLayerNumber(text, QLatin1String(cut.toLatin1()));
    return text.toLatin1();
}

void AppendLayerNumber(QString &layer, QLatin1String cut)
{
    const qsizetype n = cut.size();
    const qsizetype first = n > 0 && cut.at(0) == QLatin1Char('-') ? 1 : 0;
    qsizetype point = -1, last = -1; // the point, the last digit that is not zero
    bool plain = n > first && cut.at(first) != QLatin1Char('0');
    for (qsizetype i = first; plain && i < n; ++i) {
        const QChar ch = cut.at(i);
        if (ch == QLatin1Char('.') && point < 0)
            point = i;
        else if (ch >= QLatin1Char('1') && ch <= QLatin1Char('9'))
            last = i;
        else if (ch != QLatin1Char('0'))
            plain = false;
    }
    // digits kept: those before the point and those after it up to `last`
    plain = plain && point > first && last > point && (last - first) <= 15;
    if (plain)
        layer += cut.left(last + 1);
    else
        layer += JsNum(cut.toDouble());
}

TNetJson LayerNumber(const QString &cut)
{
    return TNetJson::Num(LayerNumberText(cut));
}

TNetJson Feature(TNetJson props, TNetJson geometry)
{
    TNetJson f = TNetJson::Obj();
    f.Set("type", TNetJson::Str(QStringLiteral("Feature")));
    f.Set("properties", std::move(props));
    f.Set("geometry", std::move(geometry));
    return f;
}

// Inserts `rows` into `table`, values bound; a text without characters is stored
// as an empty text.
void InsertChunks(QSqlDatabase db, TDBType type, const QString &table, const QStringList &columns,
                  QList<QVariantList> &rows)
{
    for (QVariantList &row : rows)
        for (QVariant &v : row)
            if (v.typeId() == QMetaType::QString && v.toString().isNull()) v = QVariant(Empty());
    InsertRowsOrThrow(db, type, table, columns, rows);
}

void ReplaceLayer(QSqlDatabase db, const char *name, const QByteArray &cp949)
{
    // every row is replaced: no console's read of one is current any more
    ExecSqlOrThrow(db,
                   QStringLiteral(" DELETE FROM SCS_M_NET_GONE WHERE KIND IN ('%1', '%2') ")
                       .arg(QLatin1String(name), NetworkData::RenumberKind(name)),
                   {});
    ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM SCS_M_LAYER WHERE LAYER_NAME = '%1' ").arg(QLatin1String(name)), {});
    ExecSqlOrThrow(db, QStringLiteral(" INSERT INTO SCS_M_LAYER VALUES ('%1', :GEOJSON) ").arg(QLatin1String(name)),
                   {{QStringLiteral(":GEOJSON"), cp949}});
}

QByteArray LayerFile(const char *varName, const TNetJson &collection)
{
    return QByteArray("\xEF\xBB\xBF") + "var " + varName + " = \r\n" + collection.Write() + ";\r\n";
}

// The key of an identifier: a whole number by its value ("03" is 3: the editors
// read an identifier as its number), any other text without regard to letter case.
QString Key(const QString &id)
{
    return OvikCellFits(TOvikCol::ID, id) ? OvikIdText(id) : id.toUpper();
}

// An identifier of the import by the editors' rule; the fault names it when not.
const char *WholeNumber(const char *member, const QString &text, TOvikCol col, TConvertFault *fault)
{
    if (OvikCellFits(col, text)) return nullptr;
    fault->Reason = TConvertFault::frNotWholeNumber;
    fault->Member = QLatin1String(member);
    fault->Value = text;
    return "an identifier is no whole number of at most 10 digits";
}

// The fault of a missing member, a coordinate that is no number, a text longer
// than its field: its reason and words for the log.
const char *Missing(TConvertFault *fault, const char *member, const char *reason)
{
    fault->Reason = TConvertFault::frNoMember;
    fault->Member = QLatin1String(member);
    return reason;
}
const char *NotNumber(TConvertFault *fault, const char *member)
{
    fault->Reason = TConvertFault::frNotNumber;
    fault->Member = QLatin1String(member);
    return "a coordinate is no number";
}
// A position outside the world (latitude -90 to 90, longitude -180 to 180, as the
// coordinates are stored once cut): the fault names the feature by its identifier.
const char *OutsideWorld(QLatin1String lat, QLatin1String lng, const QString &id, TConvertFault *fault)
{
    const auto value = [](QLatin1String text) {
        double v = std::nan("");
        std::from_chars(text.data(), text.data() + text.size(), v);
        return v;
    };
    const double latValue = value(lat), lngValue = value(lng);
    if (OvikInWorld(latValue, lngValue))
        return nullptr;
    const bool badLat = !OvikInWorld(latValue, 0);
    fault->Reason = TConvertFault::frOutOfRange;
    fault->Member = badLat ? QStringLiteral("latitude") : QStringLiteral("longitude");
    fault->Value = badLat ? QString(lat) : QString(lng);
    fault->Id = id;
    return "a coordinate outside the world";
}

const char *TooLong(TConvertFault *fault, const char *member, int width)
{
    fault->Reason = TConvertFault::frTooLong;
    fault->Member = QLatin1String(member);
    fault->Value = QString::number(width);
    return "text longer than its field";
}

// Whether the bytes are a UTF-8 byte-order mark in front of valid UTF-8 (ASCII
// included): the mark is then no text of either reading, and an ASCII file with
// one reads the same as UTF-8 and as ANSI.
bool MarkedUtf8(const QByteArray &bytes)
{
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return false;
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = dec.decode(QByteArrayView(bytes).sliced(3));
    Q_UNUSED(text);
    return !dec.hasError();
}

} // namespace

QString DecodeFile(const QByteArray &bytes, bool utf8, bool *ok)
{
    bool own = true;
    if (!ok) ok = &own;
    *ok = true;
    if (!utf8) {
        const QString text = FromCp949(bytes, ok);
        return *ok ? text : QString();
    }
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = dec.decode(b);
    *ok = !dec.hasError();
    return *ok ? text : QString();
}

QString CutScriptText(const QString &fileName, const QString &text)
{
    if (QFileInfo(fileName).suffix().toLower() != QLatin1String("js")) return text;
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype end = text.lastIndexOf(QLatin1Char(';'));
    if (open < 0 || end <= open) return QString();
    return text.mid(open, end - open);
}

bool LoadImportFile(const QString &path, bool utf8, QByteArray *utf8Text, QString *text, QString *error,
                    TFileBytes *fit, bool ansiOverUtf8)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Fail(error, f.errorString());
    QByteArray bytes = f.readAll();
    // Both readings, and their samples where they part, start after the mark.
    if (MarkedUtf8(bytes))
        bytes.remove(0, 3);
    bool valid = true;
    const QString whole = DecodeFile(bytes, utf8, &valid);
    // Bytes the chosen encoding does not read, or UTF-8 text chosen as ANSI, are not
    // taken without a word: an empty text would convert as "no document", UTF-8 read
    // as CP949 would store other characters.
    TFileBytes own;
    if (!fit) fit = &own;
    *fit = TFileBytes();
    QString asUtf8;
    if (!utf8 && !ansiOverUtf8 && IsWideUtf8(bytes, &asUtf8)) {
        fit->Kind = TFileBytes::Utf8;
        fit->AsUtf8 = AroundFirstWide(asUtf8);
        fit->AsAnsi = AroundFirstWide(valid ? whole : FromCp949(bytes));
    } else if (!valid) {
        fit->Kind = utf8 ? TFileBytes::NotUtf8 : TFileBytes::NotCp949;
    }
    if (fit->Kind != TFileBytes::Fit)
        return Fail(error, QStringLiteral("bytes not in the chosen encoding"));
    const QString decoded = CutScriptText(path, whole);
    if (text)
        *text = decoded;
    if (!utf8 || decoded.isEmpty()) {
        *utf8Text = decoded.toUtf8();
        return true;
    }
    // A UTF-8 file's text is its own bytes (checked by the decoding above), cut at
    // the same characters: the file is not encoded once more.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("js")) {
        const qsizetype open = bytes.indexOf('{');
        bytes.truncate(bytes.lastIndexOf(';'));
        bytes.remove(0, open);
    }
    *utf8Text = std::move(bytes);
    return true;
}

QString CutCoordinate(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return text.left(point < 0 ? 7 : point + 8);
}

namespace {

// Runs `take` on each feature of an import text, in file order, with its properties
// and geometry objects, each feature as soon as it is read (a city's file is never
// held as one tree). False with *error when the text is no collection with a
// "features" array, a feature lacks either object, or `take` gives a reason; a text
// that is no JSON, or no collection, fails as that whatever its features gave.
bool ForEachFeature(const QByteArray &utf8Text, QString *error, TConvertFault *fault,
                    const std::function<const char *(const TNetJson &props, const TNetJson &geom)> &take)
{
    int index = 0;
    const char *reason = nullptr;
    TConvertFault featureFault;
    TNetJson doc;
    const bool read = TNetJson::ParseItems(
        utf8Text, "features",
        [&](TNetJson &f) {
            ++index;
            const TNetJson *props = f.IsObject() ? f.Member("properties") : nullptr;
            const TNetJson *geom = f.IsObject() ? f.Member("geometry") : nullptr;
            const bool whole = props && props->IsObject() && geom && geom->IsObject();
            if (!whole)
                featureFault.Reason = TConvertFault::frNoPropertiesOrGeometry;
            reason = !whole ? "no properties or geometry" : take(*props, *geom);
            if (reason && whole)
                featureFault = *fault; // what `take` wrote
            if (reason)
                featureFault.Feature = index;
            return reason == nullptr;
        },
        &doc, error);
    const TNetJson *features = read && doc.IsObject() ? doc.Member("features") : nullptr;
    if (read && (!features || !features->IsArray())) {
        if (error) *error = QStringLiteral("no \"features\" array");
    }
    if (!features || !features->IsArray()) {
        *fault = TConvertFault();
        fault->Reason = TConvertFault::frNotCollection;
        fault->Value = error ? *error : QString();
        return false;
    }
    if (reason) {
        *fault = featureFault;
        return Fail(error, QStringLiteral("feature %1: %2").arg(featureFault.Feature).arg(QLatin1String(reason)));
    }
    return true;
}

} // namespace

namespace {
// Puts `rows` in the order of their keys (stable: rows of one key in file order)
// and keeps the first of each key only; the positions the rows kept were read at.
// The rows are swapped into place: a city's conversion sorts numbers, and its rows
// are never held twice.
// With `flags` (one per row), each row kept gets whether any row of its key had its
// flag.
template <typename T, typename K>
std::vector<quint32> KeepFirstOfEachKey(QList<T> &rows, const std::vector<K> &keys, std::vector<char> *flags = nullptr)
{
    const size_t n = keys.size();
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), quint32(0));
    std::stable_sort(order.begin(), order.end(), [&keys](quint32 a, quint32 b) { return keys[a] < keys[b]; });
    // the rows kept in key order, then the others: where each position takes its row from
    std::vector<quint32> from;
    from.reserve(n);
    std::vector<char> kept(n, 0);
    std::vector<char> anyOf;
    for (size_t i = 0; i < n; ++i)
        if (i == 0 || keys[order[i]] != keys[order[i - 1]]) {
            from.push_back(order[i]);
            kept[order[i]] = 1;
            if (flags)
                anyOf.push_back((*flags)[order[i]]);
        } else if (flags) {
            anyOf.back() = char(anyOf.back() | (*flags)[order[i]]);
        }
    if (flags)
        flags->swap(anyOf);
    const qsizetype firsts = qsizetype(from.size());
    for (size_t i = 0; i < n; ++i)
        if (!kept[i]) from.push_back(quint32(i));
    T *row = rows.data();
    std::vector<char> placed(n, 0);
    for (size_t start = 0; start < n; ++start) {
        if (placed[start] || from[start] == start) continue;
        T held = std::move(row[start]);
        size_t at = start;
        while (from[at] != start) {
            row[at] = std::move(row[from[at]]);
            placed[at] = 1;
            at = from[at];
        }
        row[at] = std::move(held);
        placed[at] = 1;
    }
    rows.resize(firsts);
    from.resize(size_t(firsts));
    return from; // where each row kept was read
}

// The key of a vertex, "<link key>:<number>:1", ordered as that text: held in place
// (a link key is at most kIdWidth digits), not as one more text of its own.
struct TVertexKey
{
    char Text[kIdWidth + 14];
    quint8 Size = 0;
    TVertexKey(const QString &linkKey, int num)
    {
        // ":<number>:1" written in place (no text made for each of a city's vertices)
        char digits[12];
        const char *end = std::to_chars(digits, digits + sizeof digits, num).ptr;
        char tail[16];
        qsizetype t = 0;
        tail[t++] = ':';
        for (const char *c = digits; c < end; ++c)
            tail[t++] = *c;
        tail[t++] = ':';
        tail[t++] = '1';
        Size = quint8(std::min<qsizetype>(linkKey.size(), kIdWidth));
        for (int i = 0; i < Size; ++i)
            Text[i] = char(linkKey.at(i).unicode());
        const qsizetype n = std::min<qsizetype>(t, qsizetype(std::size(Text)) - Size);
        std::copy_n(tail, n, Text + Size);
        Size = quint8(Size + n);
    }
    std::string_view View() const { return {Text, Size}; }
    bool operator<(const TVertexKey &o) const { return View() < o.View(); }
    bool operator!=(const TVertexKey &o) const { return View() != o.View(); }
};
} // namespace

bool ConvertLinks(const QByteArray &utf8Text, TLinkConversion *out, QString *error, TConvertFault *fault)
{
    *out = TLinkConversion();
    TConvertFault own;
    if (!fault) fault = &own;
    *fault = TConvertFault();
    // The rows, straight into the conversion, and their keys; the keys of the links
    // with vertices.
    QList<TLinkHeader> &headers = out->Headers;
    QList<TLinkDetail> &details = out->Details;
    std::vector<QString> headerKeys;
    std::vector<TVertexKey> detailKeys;
    std::vector<char> withVertices; // per link read: whether it gave vertices
    QString type; // the geometry type read last: the next link's, as a rule
    // Each list is made once at about its final size, from the text's brackets and
    // braces (a feature has three objects, a position one array): a city's lists
    // are not grown step by step, each step new memory and a copy.
    const qsizetype arrays = std::count(utf8Text.cbegin(), utf8Text.cend(), '[');
    const qsizetype objects = std::count(utf8Text.cbegin(), utf8Text.cend(), '{');
    headers.reserve(objects / 3 + 1);
    headerKeys.reserve(size_t(objects / 3 + 1));
    withVertices.reserve(size_t(objects / 3 + 1));
    details.reserve(arrays);
    detailKeys.reserve(size_t(arrays));
    // the layer as NetworkData::NewCollection(false) with its features writes it
    QString layer;
    layer.reserve(utf8Text.size());
    layer += QLatin1String("{\"type\":\"FeatureCollection\",\"features\":[");
    bool first = true;
    const bool ok
        = ForEachFeature(utf8Text, error, fault, [&](const TNetJson &props, const TNetJson &geom) -> const char * {
              TLinkHeader h;
              QString linkId, fromId, toId; // read as texts, held in the row once checked
              if (!TextOf(props.Member("LINK_ID"), &linkId))
                  return Missing(fault, "LINK_ID", "no LINK_ID");
              const char *from = "F_NODE", *to = "T_NODE";
              if (!TextOf(props.Member(from), &fromId) || !TextOf(props.Member(to), &toId)) {
                  from = "NODE_FID";
                  to = "NODE_TID";
                  if (!TextOf(props.Member(from), &fromId) || !TextOf(props.Member(to), &toId))
                      return Missing(fault, "F_NODE/T_NODE", "no node pair");
              }
              if (const char *r = WholeNumber("LINK_ID", linkId, TOvikCol::ID, fault))
                  return r;
              if (const char *r = WholeNumber(from, fromId, TOvikCol::FNode, fault))
                  return r;
              if (const char *r = WholeNumber(to, toId, TOvikCol::TNode, fault))
                  return r;
              const TNetJson *coords = geom.Member("coordinates");
              if (!TextOf(geom.Member("type"), &h.Type))
                  return Missing(fault, "geometry.type", "no geometry type");
              // A geometry without positions (what the export writes for a link without
              // vertices) gives a link without vertices.
              if (coords && !coords->IsArray())
                  return Missing(fault, "geometry.coordinates", "no coordinates");
              if (linkId.size() > kIdWidth)
                  return TooLong(fault, "LINK_ID", kIdWidth);
              if (fromId.size() > kIdWidth)
                  return TooLong(fault, from, kIdWidth);
              if (toId.size() > kIdWidth)
                  return TooLong(fault, to, kIdWidth);
              if (h.Type.size() > kTypeWidth)
                  return TooLong(fault, "geometry.type", kTypeWidth);
              if (h.Type == type)
                  h.Type = type;
              else
                  type = h.Type;
              QString key = Key(linkId);
              if (key == linkId)
                  key = linkId;
              h.LinkID = TIdText(QStringView(linkId));
              h.NodeFID = TIdText(QStringView(fromId));
              h.NodeTID = TIdText(QStringView(toId));

              // The layer's feature, written as its text: the identifiers are digits (checked
              // above), so no text of it needs escaping.
              layer += first ? QLatin1String("{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"")
                             : QLatin1String(",{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"");
              first = false;
              layer += linkId;
              layer += QLatin1String("\",\"F_NODE\":\"");
              layer += fromId;
              layer += QLatin1String("\",\"T_NODE\":\"");
              layer += toId;
              layer += QLatin1String("\",\"ROAD_NAME\":\"-\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[");
              if (h.Type == QLatin1String("LineString")) {
                  int k = 0, heights = 0;
                  static const std::vector<TNetJson> kNoPositions;
                  for (const TNetJson &pos : coords ? coords->Items() : kNoPositions) {
                      TLinkDetail d;
                      d.LinkID = h.LinkID;
                      d.Num = ++k;
                      d.GroupNum = 1;
                      if (!Coordinate(pos, 1, &d.Lat) || !Coordinate(pos, 0, &d.Lng))
                          return NotNumber(fault, "geometry.coordinates");
                      if (const char *r = OutsideWorld(d.Lat.View(), d.Lng.View(), linkId, fault))
                          return r;
                      if (pos.Items().size() > 2)
                          ++heights;
                      layer += k == 1 ? QLatin1String("[") : QLatin1String(",[");
                      AppendLayerNumber(layer, d.Lng.View());
                      layer += QLatin1Char(',');
                      AppendLayerNumber(layer, d.Lat.View());
                      layer += QLatin1Char(']');
                      detailKeys.emplace_back(key, d.Num);
                      details.push_back(std::move(d));
                  }
                  withVertices.push_back(k > 0);
                  if (heights > 0) {
                      ++out->FeaturesWithHeights;
                      out->HeightsDropped += heights;
                  }
              } else {
                  withVertices.push_back(0);
                  ++out->WithoutVertices;
              }
              layer += QLatin1String("]}}");
              headerKeys.push_back(std::move(key));
              headers.push_back(std::move(h));
              return nullptr;
          });
    if (!ok) {
        *out = TLinkConversion();
        return false;
    }
    layer += QLatin1String("]}");
    KeepFirstOfEachKey(details, detailKeys);
    // The links stored without vertices: those of no LineString, and LineStrings
    // without a position.
    KeepFirstOfEachKey(headers, headerKeys, &withVertices);
    for (qsizetype i = 0; i < headers.size(); ++i)
        if (!withVertices[size_t(i)])
            ++out->LinksWithoutVertices[headers.at(i).Type];
    out->GeoJson = std::move(layer);
    return true;
}

bool ConvertNodes(const QByteArray &utf8Text, TNodeConversion *out, QString *error, TConvertFault *fault)
{
    *out = TNodeConversion();
    TConvertFault own;
    if (!fault) fault = &own;
    *fault = TConvertFault();
    QMap<QString, TNodeItem> nodes;
    TNetJson layerFeatures = TNetJson::Arr();
    const bool ok
        = ForEachFeature(utf8Text, error, fault, [&](const TNetJson &props, const TNetJson &geom) -> const char * {
              TNodeItem n;
              if (!TextOf(props.Member("NODE_ID"), &n.NodeID))
                  return Missing(fault, "NODE_ID", "no NODE_ID");
              if (const char *r = WholeNumber("NODE_ID", n.NodeID, TOvikCol::ID, fault))
                  return r;
              TextOf(props.Member("NODE_NAME"), &n.NodeName);
              n.NodeName.remove(QStringLiteral("\r\n"));
              if (n.NodeName.trimmed() == QLatin1String("-"))
                  n.NodeName.clear();
              if (n.NodeID.size() > kIdWidth)
                  return TooLong(fault, "NODE_ID", kIdWidth);
              if (n.NodeName.size() > kNameWidth)
                  return TooLong(fault, "NODE_NAME", kNameWidth);
              // the layer row is stored in CP949: a name it cannot hold is named here, not
              // found at DB Insert
              bool fits = true;
              ToCp949(n.NodeName, &fits);
              if (!fits) {
                  fault->Reason = TConvertFault::frNotCp949;
                  fault->Member = QStringLiteral("NODE_NAME");
                  for (qsizetype i = 0; i < n.NodeName.size(); ++i) {
                      const qsizetype len = n.NodeName.at(i).isHighSurrogate() && i + 1 < n.NodeName.size() ? 2 : 1;
                      const QString ch = n.NodeName.mid(i, len);
                      bool one = true;
                      ToCp949(ch, &one);
                      if (!one) {
                          fault->Value = ch;
                          break;
                      }
                      i += len - 1;
                  }
                  return "a character CP949 cannot hold";
              }
              QString type;
              const TNetJson *coords = geom.Member("coordinates");
              if (!TextOf(geom.Member("type"), &type) || type != QLatin1String("Point")) {
                  fault->Reason = TConvertFault::frNotPoint;
                  fault->Member = QStringLiteral("geometry.type");
                  fault->Value = type;
                  return "not a Point";
              }
              if (!coords)
                  return Missing(fault, "geometry.coordinates", "no coordinates");
              if (!Coordinate(*coords, 1, &n.Lat) || !Coordinate(*coords, 0, &n.Lng))
                  return NotNumber(fault, "geometry.coordinates");
              const QByteArray lat = n.Lat.toLatin1(), lng = n.Lng.toLatin1();
              if (const char *r = OutsideWorld(QLatin1String(lat), QLatin1String(lng), n.NodeID, fault))
                  return r;
              if (coords->Items().size() > 2)
                  ++out->HeightsDropped;
              if (!nodes.contains(Key(n.NodeID)))
                  nodes.insert(Key(n.NodeID), n);

              TNetJson lp = TNetJson::Obj();
              lp.Set("NODE_ID", TNetJson::Str(n.NodeID));
              lp.Set("NODE_NAME", TNetJson::Str(n.NodeName.isEmpty() ? QStringLiteral("-") : n.NodeName));
              TNetJson pair = TNetJson::Arr();
              pair.Append(LayerNumber(n.Lng));
              pair.Append(LayerNumber(n.Lat));
              TNetJson lg = TNetJson::Obj();
              lg.Set("type", TNetJson::Str(QStringLiteral("Point")));
              lg.Set("coordinates", std::move(pair));
              layerFeatures.Append(Feature(std::move(lp), std::move(lg)));
              return nullptr;
          });
    if (!ok) return false;
    TNetJson layer = NetworkData::NewCollection(false);
    layer.Set("features", std::move(layerFeatures));
    out->Nodes = nodes.values();
    out->GeoJson = QString::fromUtf8(layer.Write());
    return true;
}

int TLinkConversion::LinksWithoutVerticesCount() const
{
    int n = 0;
    for (const int c : LinksWithoutVertices) n += c;
    return n;
}

bool IsTableName(const QString &name)
{
    // Letters, digits and "_" only: "#" opens a comment and "$" is not a name
    // character on every database, so either could make a statement name another table.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+$"));
    return re.match(name).hasMatch();
}

QString QuotedTable(QSqlDatabase db, const QString &name)
{
    // the driver's own quoting: backticks on MariaDB, double quotes on Oracle and Tibero
    const QSqlDriver *driver = db.driver();
    return driver ? driver->escapeIdentifier(name, QSqlDriver::TableName) : name;
}

const QStringList kLinkColumns{"LINK_ID", "NODE_FID", "NODE_TID", "ROAD_NAME", "LINK_TYPE"};
const QStringList kDetailColumns{"LINK_ID", "NUM", "GROUP_NUM", "POINT_LAT", "POINT_LNG"};
const QStringList kNodeColumns{"NODE_ID", "NODE_NAME", "NODE_LAT", "NODE_LNG", "NODE_SANO"};

bool CheckToolTable(QSqlDatabase db, TDBType type, const QString &table, const QStringList &columns,
                    TTableRefusal *refusal, QString *error)
{
    *refusal = TTableRefusal();
    refusal->Table = table;
    if (!IsTableName(table)) {
        refusal->Reason = TTableRefusal::trName;
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const auto run = [&](const QString &sql, const QVariantList &values) {
        q.prepare(sql);
        for (const QVariant &v : values) q.addBindValue(v);
        if (q.exec()) return true;
        if (error) *error = q.lastError().text();
        return false;
    };
    // The catalogue of the connection's own schema only; names compared as stored.
    QStringList have;
    if (type == TDBType::dtMariaDB) {
        if (!run(QStringLiteral(" SELECT T.TABLE_NAME, T.TABLE_TYPE, T.ENGINE, E.TRANSACTIONS FROM information_schema.TABLES T "
                                "LEFT JOIN information_schema.ENGINES E ON E.ENGINE = T.ENGINE "
                                "WHERE T.TABLE_SCHEMA = DATABASE() AND T.TABLE_NAME = ? "),
                 {table}))
            return false;
        bool found = false;
        while (q.next()) {
            if (q.value(0).toString() != table) continue;
            found = true;
            const QString kind = q.value(1).toString();
            if (kind == QLatin1String("VIEW")) {
                refusal->Reason = TTableRefusal::trView;
                return false;
            }
            if ((kind != QLatin1String("BASE TABLE") && kind != QLatin1String("SYSTEM VERSIONED"))
                || q.value(3).toString().compare(QLatin1String("YES"), Qt::CaseInsensitive) != 0) {
                refusal->Reason = TTableRefusal::trNoTransactions;
                refusal->Detail = q.value(2).isNull() ? kind : q.value(2).toString();
                return false;
            }
        }
        if (!found) {
            refusal->Reason = TTableRefusal::trNotFound;
            return false;
        }
        if (!run(QStringLiteral(" SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "),
                 {table}))
            return false;
        while (q.next())
            if (q.value(0).toString() == table) have << q.value(1).toString().toUpper();
    } else {
        // Oracle and Tibero: the user's own tables, all of them transactional.
        if (!run(QStringLiteral(" SELECT TABLE_NAME FROM USER_TABLES WHERE TABLE_NAME = ? "), {table})) return false;
        if (!q.next()) {
            if (!run(QStringLiteral(" SELECT VIEW_NAME FROM USER_VIEWS WHERE VIEW_NAME = ? "), {table})) return false;
            refusal->Reason = q.next() ? TTableRefusal::trView : TTableRefusal::trNotFound;
            return false;
        }
        if (!run(QStringLiteral(" SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = ? "), {table})) return false;
        while (q.next()) have << q.value(0).toString().toUpper();
    }
    QStringList missing;
    for (const QString &c : columns)
        if (!have.contains(c)) missing << c;
    if (!missing.isEmpty()) {
        refusal->Reason = TTableRefusal::trColumns;
        refusal->Detail = missing.join(QStringLiteral(", "));
        return false;
    }
    return true;
}

namespace {
// Each table checked before any statement; false with *error or *refusal.
bool TablesAccepted(QSqlDatabase db, TDBType type, const QList<std::pair<QString, QStringList>> &tables,
                    QString *error, TTableRefusal *refusal)
{
    TTableRefusal own;
    if (!refusal) refusal = &own;
    for (const auto &t : tables) {
        QString why;
        if (!CheckToolTable(db, type, t.first, t.second, refusal, &why)) {
            if (error) *error = refusal->Reason != TTableRefusal::trNone ? QStringLiteral("table %1 refused").arg(t.first) : why;
            return false;
        }
    }
    return true;
}
} // namespace

bool InsertLinks(QSqlDatabase db, const TLinkConversion &c, const TInsertInput &in, QString *error, TTransactionResult *outcome,
                 TTableRefusal *refusal)
{
    if (!TablesAccepted(db, in.DBType, {{in.Table, kLinkColumns}, {in.DetailTable, kDetailColumns}}, error, refusal))
        return false;
    bool fits = true;
    const QByteArray layer = ToCp949(c.GeoJson, &fits);
    if (!fits) return Fail(error, QStringLiteral("the layer text does not fit CP949"));
    const QString table = QuotedTable(db, in.Table), detailTable = QuotedTable(db, in.DetailTable);
    const TTransactionResult r = RunInTransaction(db, [&] {
        // the operator replaces the network tables whole with the file (asked first)
        const TWholeWriteScope whole("an imported network file");
        NetworkData::LockNetwork(db); // the lock every writer of the network takes first
        ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM ") + table, {});
        ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM ") + detailTable, {});
        ReplaceLayer(db, "LINK", layer);
        QList<QVariantList> rows;
        rows.reserve(c.Headers.size());
        for (const TLinkHeader &h : c.Headers)
            rows.append({h.LinkID.ToString(), h.NodeFID.ToString(), h.NodeTID.ToString(), h.RoadName, h.Type});
        InsertChunks(db, in.DBType, table, kLinkColumns, rows);
        rows.clear();
        rows.reserve(c.Details.size());
        for (const TLinkDetail &d : c.Details)
            rows.append({d.LinkID.ToString(), d.Num, d.GroupNum, d.Lat.ToString(), d.Lng.ToString()});
        InsertChunks(db, in.DBType, detailTable, kDetailColumns, rows);
        QSqlError geomError;
        if (in.GeometryFunc && !LinkGeometry::Rebuild(db, in.DBType, QString(), &geomError))
            throw EGridSaveError(geomError);
    });
    if (outcome) *outcome = r;
    return r.Ok || Fail(error, r.Error);
}

bool InsertNodes(QSqlDatabase db, const TNodeConversion &c, const TInsertInput &in, QString *error, TTransactionResult *outcome,
                 TTableRefusal *refusal)
{
    if (!TablesAccepted(db, in.DBType, {{in.Table, kNodeColumns}}, error, refusal)) return false;
    bool fits = true;
    const QByteArray layer = ToCp949(c.GeoJson, &fits);
    if (!fits) return Fail(error, QStringLiteral("the layer text does not fit CP949"));
    const QString table = QuotedTable(db, in.Table);
    const TTransactionResult r = RunInTransaction(db, [&] {
        // the operator replaces the network tables whole with the file (asked first)
        const TWholeWriteScope whole("an imported network file");
        NetworkData::LockNetwork(db); // the lock every writer of the network takes first
        // The group editor owns NODE_SANO: nodes that stay keep theirs.
        QHash<QString, QVariant> groups;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral(" SELECT NODE_ID, NODE_SANO FROM %1 WHERE NODE_SANO IS NOT NULL ").arg(table)))
            throw EGridSaveError(q.lastError().text());
        while (q.next())
            groups.insert(Key(q.value(0).toString()), q.value(1));
        ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM ") + table, {});
        ReplaceLayer(db, "NODE", layer);
        QList<QVariantList> rows;
        rows.reserve(c.Nodes.size());
        for (const TNodeItem &n : c.Nodes)
            rows.append({n.NodeID, n.NodeName, n.Lat, n.Lng, groups.value(Key(n.NodeID), QVariant(QMetaType(QMetaType::Int)))});
        InsertChunks(db, in.DBType, table, kNodeColumns, rows);
    });
    if (outcome) *outcome = r;
    return r.Ok || Fail(error, r.Error);
}

TExportStatus ExportLinks(QSqlDatabase db, const QString &linkTable, const QString &detailTable,
                          QByteArray *file, QString *error)
{
    if (!IsTableName(linkTable) || !IsTableName(detailTable)) return Fail(error, QStringLiteral("table name")), exError;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    struct TVertex { int Group, Num; double Lat, Lng; };
    QHash<QString, QList<TVertex>> vertices;
    if (!q.exec(QStringLiteral(
                    " SELECT LINK_ID, GROUP_NUM, NUM, POINT_LAT, POINT_LNG FROM %1 ORDER BY LINK_ID, GROUP_NUM, NUM ")
                    .arg(QuotedTable(db, detailTable))))
        return Fail(error, q.lastError().text()), exError;
    while (q.next())
        vertices[Key(q.value(0).toString())].append(
            {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDouble(), q.value(4).toDouble()});
    if (!q.exec(QStringLiteral(" SELECT LINK_ID, NODE_FID, NODE_TID, COALESCE(ROAD_NAME, '-') AS ROAD_NAME, "
                               "LINK_TYPE AS TYPE FROM %1 ORDER BY LINK_ID ")
                    .arg(QuotedTable(db, linkTable))))
        return Fail(error, q.lastError().text()), exError;
    TNetJson coll = NetworkData::NewCollection(true);
    TNetJson features = TNetJson::Arr();
    const auto pair = [](const TVertex &v) {
        TNetJson p = TNetJson::Arr();
        p.Append(TNetJson::Num(JsNum(v.Lng).toLatin1()));
        p.Append(TNetJson::Num(JsNum(v.Lat).toLatin1()));
        return p;
    };
    while (q.next()) {
        TNetJson props = TNetJson::Obj();
        props.Set("LINK_ID", TNetJson::Str(q.value(0).toString()));
        props.Set("F_NODE", TNetJson::Str(q.value(1).toString()));
        props.Set("T_NODE", TNetJson::Str(q.value(2).toString()));
        props.Set("ROAD_NAME", TNetJson::Str(q.value(3).toString()));
        const QString type = q.value(4).toString();
        QList<TVertex> vs = vertices.value(Key(q.value(0).toString()));
        TNetJson geom = TNetJson::Obj();
        if (type.toUpper() == QLatin1String("LINESTRING")) {
            geom.Set("type", TNetJson::Str(QStringLiteral("LineString")));
            std::stable_sort(vs.begin(), vs.end(), [](const TVertex &a, const TVertex &b) { return a.Num < b.Num; });
            if (!vs.isEmpty()) {
                TNetJson coords = TNetJson::Arr();
                for (const TVertex &v : vs) coords.Append(pair(v));
                geom.Set("coordinates", std::move(coords));
            }
        } else if (type.toUpper() == QLatin1String("MULTILINESTRING")) {
            geom.Set("type", TNetJson::Str(QStringLiteral("MultiLineString")));
            if (!vs.isEmpty()) {
                TNetJson parts = TNetJson::Arr();
                TNetJson part = TNetJson::Arr();
                int group = vs.first().Group;
                for (const TVertex &v : vs) {
                    if (v.Group != group) {
                        parts.Append(std::move(part));
                        part = TNetJson::Arr();
                        group = v.Group;
                    }
                    part.Append(pair(v));
                }
                parts.Append(std::move(part));
                geom.Set("coordinates", std::move(parts));
            }
        } else {
            // Any other type keeps its name and carries no coordinates.
            geom.Set("type", TNetJson::Str(type));
        }
        features.Append(Feature(std::move(props), std::move(geom)));
    }
    if (features.Items().empty()) return exEmpty;
    coll.Set("features", std::move(features));
    *file = LayerFile("linkGeoJson", coll);
    return exOk;
}

TExportStatus ExportNodes(QSqlDatabase db, const QString &table, QByteArray *file, QString *error)
{
    if (!IsTableName(table)) return Fail(error, QStringLiteral("table name")), exError;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(" SELECT NODE_ID, COALESCE(NODE_NAME, '-') AS NODE_NAME, NODE_LAT, NODE_LNG FROM %1 "
                               "ORDER BY NODE_ID ")
                    .arg(QuotedTable(db, table))))
        return Fail(error, q.lastError().text()), exError;
    TNetJson coll = NetworkData::NewCollection(true);
    TNetJson features = TNetJson::Arr();
    while (q.next()) {
        TNetJson props = TNetJson::Obj();
        props.Set("NODE_ID", TNetJson::Str(q.value(0).toString()));
        props.Set("NODE_NAME", TNetJson::Str(q.value(1).toString()));
        TNetJson geom = NetworkData::StoredPointGeometry(q.value(3), q.value(2));
        features.Append(Feature(std::move(props), std::move(geom)));
    }
    if (features.Items().empty()) return exEmpty;
    coll.Set("features", std::move(features));
    *file = LayerFile("nodeGeoJson", coll);
    return exOk;
}

} // namespace NetworkImport
