#include "network/NetJson.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>


namespace {
// Deeper nesting than any layer holds is refused rather than followed (a hostile
// file must not exhaust the stack when the tree is written again).
constexpr size_t kMaxDepth = 256;
// Texts up to this length are looked up among those read before, up to this many.
constexpr rapidjson::SizeType kSharedLength = 16;
constexpr size_t kSharedTexts = 256;

// Whether a text read holds half of a UTF-16 surrogate pair. The reader checks
// the bytes of the file but not what a \u escape stands for, and a lone
// "\uDC00" comes out as the three bytes ED B0 80, which are no UTF-8: written
// again the text would no longer read, and as a name it would show as garbage.
bool HoldsLoneSurrogate(const char *s, rapidjson::SizeType n)
{
    for (rapidjson::SizeType i = 0; i + 1 < n; ++i)
        if (static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
    return false;
}
} // namespace

struct TNetJsonBuilder
{
    TNetJson Root;
    std::vector<TNetJson *> Stack;
    QByteArray PendingKey;
    bool HasRoot = false;
    // Why the handler stopped the reader, when it did.
    const char *Fault = nullptr;
    // Member names and short string values that repeat ("type", "Feature",
    // "LINK_ID", ...) share one text: a city's layer then holds a few hundred
    // thousand texts fewer to make and to free.
    std::unordered_map<std::string, QByteArray> Shared;

    QByteArray Text(const char *s, rapidjson::SizeType n, bool share)
    {
        if (!share || n > kSharedLength) return QByteArray(s, static_cast<int>(n));
        auto it = Shared.find(std::string(s, n));
        if (it != Shared.end()) return it->second;
        QByteArray text(s, static_cast<int>(n));
        if (Shared.size() < kSharedTexts) Shared.emplace(std::string(s, n), text);
        return text;
    }

    // Items handed over as they are read (ParseItems): the array of the root
    // object's first member of that name, the item being read, and where it goes.
    const char *ItemsName = nullptr;
    const std::function<bool(TNetJson &)> *Take = nullptr;
    bool ItemsNamed = false; // that member's name read: its value is the array, if any
    bool ItemsNext = false;  // the value being placed is that member's
    TNetJson *Items = nullptr;
    TNetJson Item;
    bool Taking = true;

    TNetJson *Place(TNetJson v)
    {
        if (Stack.empty()) {
            Root = std::move(v);
            HasRoot = true;
            return &Root;
        }
        TNetJson *top = Stack.back();
        if (top == Items) {
            Item = std::move(v);
            return &Item;
        }
        if (top->FKind == TNetJson::Array) {
            top->FItems.push_back(std::move(v));
            return &top->FItems.back();
        }
        top->FMembers.emplace_back(PendingKey, std::move(v));
        return &top->FMembers.back().second;
    }
    // An item of the handed-over array read whole: to `take`, then let go.
    void ItemRead()
    {
        if (Taking) Taking = (*Take)(Item);
        Item = TNetJson();
    }
    bool Scalar(TNetJson::TKind kind, const char *s = nullptr, rapidjson::SizeType n = 0)
    {
        TNetJson v;
        v.FKind = kind;
        if (s) v.FText = Text(s, n, kind == TNetJson::String);
        ItemsNext = false;
        Place(std::move(v));
        if (Items && Stack.back() == Items) ItemRead();
        return true;
    }
    bool Null() { return Scalar(TNetJson::Null); }
    bool Bool(bool b) { return Scalar(b ? TNetJson::True : TNetJson::False); }
    // With numbers read as their texts only RawNumber is called for them.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char *s, rapidjson::SizeType n, bool) { return Scalar(TNetJson::Number, s, n); }
    bool String(const char *s, rapidjson::SizeType n, bool)
    {
        if (HoldsLoneSurrogate(s, n)) return Refuse();
        return Scalar(TNetJson::String, s, n);
    }
    bool Refuse()
    {
        Fault = "a \\u escape holds half of a surrogate pair";
        return false;
    }
    bool Open(TNetJson::TKind kind)
    {
        if (Stack.size() >= kMaxDepth) return false;
        TNetJson v;
        v.FKind = kind;
        const bool items = ItemsNext && kind == TNetJson::Array;
        ItemsNext = false;
        Stack.push_back(Place(std::move(v)));
        if (items) Items = Stack.back();
        return true;
    }
    bool Close()
    {
        if (Stack.back() == Items) Items = nullptr;
        Stack.pop_back();
        if (Items && Stack.back() == Items) ItemRead();
        return true;
    }
    bool StartObject() { return Open(TNetJson::Object); }
    bool Key(const char *s, rapidjson::SizeType n, bool)
    {
        if (HoldsLoneSurrogate(s, n)) return Refuse();
        PendingKey = Text(s, n, true);
        if (ItemsName && !ItemsNamed && Stack.size() == 1 && PendingKey == ItemsName) ItemsNamed = ItemsNext = true;
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(TNetJson::Array); }
    bool EndArray(rapidjson::SizeType) { return Close(); }
};

TNetJson TNetJson::Str(const QString &text)
{
    TNetJson j;
    j.FKind = String;
    j.FText = text.toUtf8();
    return j;
}

TNetJson TNetJson::Num(const QByteArray &text)
{
    TNetJson j;
    j.FKind = Number;
    j.FText = text;
    return j;
}

namespace {
// Reads `utf8` with `handler` as every reader of the layers does; false with the
// reason in *error.
template <typename H> bool ReadJson(const QByteArray &utf8, H &handler, QString *error)
{
    // The text may hold a NUL only where JSON forbids one; a stream stops at it,
    // so such a text is refused here.
    if (utf8.contains('\0')) {
        if (error) *error = QStringLiteral("JSON text holds a NUL character");
        return false;
    }
    // The stream knows where the bytes end: a text that ends inside a multi-byte
    // character has its missing bytes read as NULs (and refused), never from past
    // the end (a stream that stops only at a NUL reads the whole character first).
    rapidjson::Reader reader;
    rapidjson::MemoryStream ss(utf8.constData(), size_t(utf8.size()));
    if constexpr (requires { handler.Stream; }) handler.Stream = &ss;
    const rapidjson::ParseResult r =
        reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag
                     | rapidjson::kParseValidateEncodingFlag>(ss, handler);
    if (!r || !handler.HasRoot) {
        const char *why = rapidjson::GetParseError_En(r.Code());
        if constexpr (requires { handler.Fault; })
            if (handler.Fault) why = handler.Fault;
        if (error)
            *error = QStringLiteral("JSON: %1 (offset %2)").arg(QString::fromUtf8(why)).arg(r.Offset());
        return false;
    }
    return true;
}

// Whether Write gives `utf8` back byte for byte: no blank outside the strings and
// no escape in them (the writer escapes only what JSON requires, in its own way).
bool IsWrittenForm(const QByteArray &utf8)
{
    bool inString = false;
    for (const char c : utf8) {
        if (inString) {
            if (c == '"')
                inString = false;
            else if (c == '\\')
                return false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            return false;
        }
    }
    return true;
}

// The features of a collection in its written form: where each one lies and its
// identifier. Depth counts the open containers: inside the collection 1, inside its
// features array 2, inside a feature 3, inside the feature's first "properties" 4.
struct TFeatureScanner
{
    TNetJson::TFeatureSpans &Out;
    const QByteArray IdName;
    rapidjson::MemoryStream *Stream = nullptr;
    bool HasRoot = false;
    size_t Depth = 0;
    // The value that comes next is the collection's first "features", a feature's
    // first "properties", the first identifier in those properties.
    bool FeaturesNext = false, PropertiesNext = false, IdNext = false;
    bool FeaturesSeen = false, PropertiesSeen = false, IdSeen = false;
    bool InFeatures = false, InProperties = false;

    TFeatureScanner(TNetJson::TFeatureSpans &out, const char *idName) : Out(out), IdName(idName) {}

    // Where the reader stands: on the bracket of a container it opens or closes
    // (a scalar is read from a copy of the stream, which is not yet moved on).
    qsizetype At() const { return qsizetype(Stream->Tell()); }
    // The end of the scalar that begins at `from` in the written form: after its
    // closing quote, or where the next "," or "]" stands.
    qsizetype ScalarEnd(qsizetype from) const
    {
        const QByteArray &t = Out.Text;
        qsizetype i = from;
        if (i < t.size() && t.at(i) == '"') {
            for (++i; i < t.size(); ++i) {
                if (t.at(i) == '\\')
                    ++i;
                else if (t.at(i) == '"')
                    return i + 1;
            }
            return t.size();
        }
        while (i < t.size() && t.at(i) != ',' && t.at(i) != ']') ++i;
        return i;
    }
    // A value begins at the current depth; `opens` tells what a container opens.
    void Begins(bool opensFeatures, bool opensProperties)
    {
        HasRoot = true;
        if (Depth == 1 && FeaturesNext) {
            FeaturesNext = false;
            InFeatures = opensFeatures;
        } else if (InFeatures && Depth == 2) {
            TNetJson::TFeatureSpans::TItem item;
            item.Begin = Out.Items.empty() ? Out.Begin : Out.Items.back().End + 1;
            Out.Items.push_back(item);
            PropertiesSeen = false;
        } else if (InFeatures && Depth == 3 && PropertiesNext) {
            PropertiesNext = false;
            InProperties = opensProperties;
            IdSeen = false;
        } else if (InProperties && Depth == 4) {
            IdNext = false;
        }
    }
    bool Scalar(const char *text = nullptr, rapidjson::SizeType n = 0)
    {
        const bool id = text && InProperties && Depth == 4 && IdNext;
        Begins(false, false);
        if (id) {
            Out.Items.back().HasId = true;
            Out.Items.back().Id = QString::fromUtf8(text, qsizetype(n));
        }
        if (InFeatures && Depth == 2) Out.Items.back().End = ScalarEnd(Out.Items.back().Begin);
        return true;
    }
    bool Null() { return Scalar(); }
    bool Bool(bool) { return Scalar(); }
    // With numbers read as their texts only RawNumber is called for them.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char *s, rapidjson::SizeType n, bool) { return Scalar(s, n); }
    bool String(const char *s, rapidjson::SizeType n, bool) { return Scalar(s, n); }
    bool Open(bool array)
    {
        if (Depth >= kMaxDepth) return false;
        const bool features = array && Depth == 1 && FeaturesNext;
        Begins(features, !array);
        if (features) {
            Out.HasFeatures = true;
            Out.Begin = At() + 1; // the reader stands on the bracket
        }
        ++Depth;
        return true;
    }
    bool Close()
    {
        --Depth;
        if (InFeatures && Depth == 1) {
            InFeatures = false;
            Out.End = At();
        } else if (InFeatures && Depth == 2) {
            Out.Items.back().End = At() + 1;
        } else if (InProperties && Depth == 3) {
            InProperties = false;
        }
        return true;
    }
    bool StartObject() { return Open(false); }
    bool StartArray() { return Open(true); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }
    bool Key(const char *s, rapidjson::SizeType n, bool)
    {
        const auto is = [&](const char *name, qsizetype size) {
            return size == qsizetype(n) && memcmp(s, name, n) == 0;
        };
        if (Depth == 1 && !FeaturesSeen && is("features", 8)) {
            FeaturesSeen = FeaturesNext = true;
        } else if (InFeatures && Depth == 3 && !PropertiesSeen && is("properties", 10)) {
            PropertiesSeen = PropertiesNext = true;
        } else if (InProperties && Depth == 4 && !IdSeen && is(IdName.constData(), IdName.size())) {
            IdSeen = IdNext = true;
        }
        return true;
    }
};
} // namespace

bool TNetJson::Parse(const QByteArray &utf8, TNetJson *out, QString *error)
{
    TNetJsonBuilder b;
    if (!ReadJson(utf8, b, error)) return false;
    *out = std::move(b.Root);
    return true;
}

bool TNetJson::ParseItems(const QByteArray &utf8, const char *arrayName, const std::function<bool(TNetJson &item)> &take,
                          TNetJson *out, QString *error)
{
    TNetJsonBuilder b;
    b.ItemsName = arrayName;
    b.Take = &take;
    if (!ReadJson(utf8, b, error)) return false;
    *out = std::move(b.Root);
    return true;
}

bool TNetJson::ScanFeatures(const QByteArray &utf8, const char *idName, TFeatureSpans *out, QString *error)
{
    *out = TFeatureSpans();
    if (IsWrittenForm(utf8)) {
        out->Text = utf8;
    } else {
        TNetJson tree;
        if (!Parse(utf8, &tree, error)) return false;
        out->Text = tree.Write();
    }
    TFeatureScanner scanner(*out, idName);
    if (!ReadJson(out->Text, scanner, error)) {
        *out = TFeatureSpans();
        return false;
    }
    return true;
}

template <typename W> void TNetJson::WriteTo(W &w) const
{
    switch (FKind) {
    case Null: w.Null(); break;
    case False: w.Bool(false); break;
    case True: w.Bool(true); break;
    case Number: w.RawValue(FText.constData(), static_cast<size_t>(FText.size()), rapidjson::kNumberType); break;
    case String: w.String(FText.constData(), static_cast<rapidjson::SizeType>(FText.size())); break;
    case Array:
        w.StartArray();
        for (const TNetJson &i : FItems) i.WriteTo(w);
        w.EndArray();
        break;
    case Object:
        w.StartObject();
        for (const auto &m : FMembers) {
            w.Key(m.first.constData(), static_cast<rapidjson::SizeType>(m.first.size()));
            m.second.WriteTo(w);
        }
        w.EndObject();
        break;
    }
}

QByteArray TNetJson::Write() const
{
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    WriteTo(w);
    return QByteArray(buf.GetString(), static_cast<int>(buf.GetSize()));
}

TNetJson *TNetJson::Member(const char *name)
{
    for (auto &m : FMembers)
        if (m.first == name) return &m.second;
    return nullptr;
}

const TNetJson *TNetJson::Member(const char *name) const
{
    for (const auto &m : FMembers)
        if (m.first == name) return &m.second;
    return nullptr;
}

void TNetJson::Set(const char *name, TNetJson v)
{
    if (TNetJson *m = Member(name)) {
        *m = std::move(v);
        return;
    }
    FMembers.emplace_back(QByteArray(name), std::move(v));
}

void TNetJson::Remove(const char *name)
{
    for (auto it = FMembers.begin(); it != FMembers.end();)
        it = it->first == name ? FMembers.erase(it) : it + 1;
}

bool TNetJson::IsJsonNumber(const QByteArray &text)
{
    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? scanned by hand: every
    // coordinate of an import passes here.
    const char *p = text.constData(), *end = p + text.size();
    const auto digit = [&p, end] { return p < end && *p >= '0' && *p <= '9'; };
    const auto digits = [&] {
        const char *from = p;
        while (digit()) ++p;
        return p > from;
    };
    if (p < end && *p == '-') ++p;
    if (p < end && *p == '0')
        ++p;
    else if (!digits())
        return false;
    if (p < end && *p == '.') {
        ++p;
        if (!digits()) return false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        if (!digits()) return false;
    }
    return p == end;
}
