#pragma once
// A JSON tree for the network layers: objects keep their members in the order
// they were read or added, and numbers keep the text they were read from, so a
// collection read and written again is unchanged byte for byte apart from blanks
// (QJsonObject sorts members and rewrites numbers). Read and written with
// rapidjson's reader and writer.
#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class TNetJson
{
public:
    enum TKind { Null, False, True, Number, String, Array, Object };

    TNetJson() = default;
    static TNetJson Str(const QString &text);
    // A number from its text; the caller makes sure the text is a JSON number.
    static TNetJson Num(const QByteArray &text);
    static TNetJson Arr() { TNetJson j; j.FKind = Array; return j; }
    static TNetJson Obj() { TNetJson j; j.FKind = Object; return j; }

    // Parses UTF-8 text; false with *error set when it is not one JSON value.
    static bool Parse(const QByteArray &utf8, TNetJson *out, QString *error = nullptr);
    // Parses as Parse does (the same errors), but hands each item of the array that
    // is the root object's first member `arrayName` to `take` as soon as it is read
    // instead of keeping it: a city's file is never held as one tree. *out is the
    // tree without those items (the array left empty). Once `take` returns false no
    // further item is handed over; the text is still read to its end.
    static bool ParseItems(const QByteArray &utf8, const char *arrayName,
                           const std::function<bool(TNetJson &item)> &take, TNetJson *out, QString *error = nullptr);
    // Compact text (no blanks), UTF-8; numbers as their texts, strings escaped.
    QByteArray Write() const;

    TKind Kind() const { return FKind; }
    bool IsObject() const { return FKind == Object; }
    bool IsArray() const { return FKind == Array; }
    bool IsString() const { return FKind == String; }
    bool IsNumber() const { return FKind == Number; }
    // A string's text or a number's source text; empty for the other kinds.
    QString Text() const { return QString::fromUtf8(FText); }
    const QByteArray &RawText() const { return FText; }

    // Arrays.
    std::vector<TNetJson> &Items() { return FItems; }
    const std::vector<TNetJson> &Items() const { return FItems; }
    void Append(TNetJson v) { FItems.push_back(std::move(v)); }

    // Objects: the member or nullptr; Set replaces a member in place or appends it;
    // Remove drops every member of that name.
    TNetJson *Member(const char *name);
    const TNetJson *Member(const char *name) const;
    void Set(const char *name, TNetJson v);
    void Remove(const char *name);
    std::vector<std::pair<QByteArray, TNetJson>> &Members() { return FMembers; }
    const std::vector<std::pair<QByteArray, TNetJson>> &Members() const { return FMembers; }

    // True when `text` is a plain JSON number ("-37.5", "127", "1e-3").
    static bool IsJsonNumber(const QByteArray &text);

    // A feature collection located in its compact text, without the tree of a city's
    // layer being built: each feature's bytes and its identifier (the member `idName`
    // of its first "properties"). Written out, the parts give the text Parse and
    // Write would give.
    struct TFeatureSpans
    {
        QByteArray Text;            // the collection as Write gives it
        bool HasFeatures = false;   // an object whose first "features" is an array
        qsizetype Begin = 0;        // the array's inside: [Begin, End) of Text
        qsizetype End = 0;
        struct TItem
        {
            qsizetype Begin = 0, End = 0; // the feature's bytes in Text
            bool HasId = false;           // an object with an identifier (a string or a number)
            QString Id;                   // the string or the number's text
        };
        std::vector<TItem> Items;
    };
    // Reads `utf8` as Parse does (the same errors); text with blanks or escapes is
    // first written again compactly.
    static bool ScanFeatures(const QByteArray &utf8, const char *idName, TFeatureSpans *out,
                             QString *error = nullptr);

private:
    friend struct TNetJsonBuilder;
    template <typename W> void WriteTo(W &w) const;
    TKind FKind = Null;
    QByteArray FText;
    std::vector<TNetJson> FItems;
    std::vector<std::pair<QByteArray, TNetJson>> FMembers;
};
