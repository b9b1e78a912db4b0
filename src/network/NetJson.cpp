#include "network/NetJson.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <unordered_map>


namespace {
// Deeper nesting than any layer holds is refused rather than followed (a hostile
// file must not exhaust the stack when the tree is written again).
constexpr size_t kMaxDepth = 256;
// Texts up to this length are looked up among those read before, up to this many.
constexpr rapidjson::SizeType kSharedLength = 16;
constexpr size_t kSharedTexts = 256;
} // namespace

struct TNetJsonBuilder
{
    TNetJson Root;
    std::vector<TNetJson *> Stack;
    QByteArray PendingKey;
    bool HasRoot = false;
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

    TNetJson *Place(TNetJson v)
    {
        if (Stack.empty()) {
            Root = std::move(v);
            HasRoot = true;
            return &Root;
        }
        TNetJson *top = Stack.back();
        if (top->FKind == TNetJson::Array) {
            top->FItems.push_back(std::move(v));
            return &top->FItems.back();
        }
        top->FMembers.emplace_back(PendingKey, std::move(v));
        return &top->FMembers.back().second;
    }
    bool Scalar(TNetJson::TKind kind, const char *s = nullptr, rapidjson::SizeType n = 0)
    {
        TNetJson v;
        v.FKind = kind;
        if (s) v.FText = Text(s, n, kind == TNetJson::String);
        Place(std::move(v));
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
    bool String(const char *s, rapidjson::SizeType n, bool) { return Scalar(TNetJson::String, s, n); }
    bool Open(TNetJson::TKind kind)
    {
        if (Stack.size() >= kMaxDepth) return false;
        TNetJson v;
        v.FKind = kind;
        Stack.push_back(Place(std::move(v)));
        return true;
    }
    bool StartObject() { return Open(TNetJson::Object); }
    bool Key(const char *s, rapidjson::SizeType n, bool)
    {
        PendingKey = Text(s, n, true);
        return true;
    }
    bool EndObject(rapidjson::SizeType) { Stack.pop_back(); return true; }
    bool StartArray() { return Open(TNetJson::Array); }
    bool EndArray(rapidjson::SizeType) { Stack.pop_back(); return true; }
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

bool TNetJson::Parse(const QByteArray &utf8, TNetJson *out, QString *error)
{
    TNetJsonBuilder b;
    rapidjson::Reader reader;
    rapidjson::StringStream ss(utf8.constData());
    // The text may hold a NUL only where JSON forbids one; a stream stops at it,
    // so such a text is refused here.
    if (utf8.contains('\0')) {
        if (error) *error = QStringLiteral("JSON text holds a NUL character");
        return false;
    }
    const rapidjson::ParseResult r =
        reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag
                     | rapidjson::kParseValidateEncodingFlag>(ss, b);
    if (!r || !b.HasRoot) {
        if (error)
            *error = QStringLiteral("JSON: %1 (offset %2)")
                         .arg(QString::fromUtf8(rapidjson::GetParseError_En(r.Code())))
                         .arg(r.Offset());
        return false;
    }
    *out = std::move(b.Root);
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
