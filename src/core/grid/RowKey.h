#pragma once
// The key of a grid row as loaded: the values of the table's key columns, in
// order, each kept as the value it was read as (a number stays a number, a text
// with a comma stays one part). Save procedures bind the parts as values
// (`row.KeyValue.Part(0)`); Text() is only for showing a key.
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <initializer_list>

class TRowKey
{
public:
    TRowKey() = default;
    // The parts in key order. When every part is null (or there are none) the
    // key is empty: the row has no key as loaded.
    TRowKey(std::initializer_list<QVariant> parts) : TRowKey(QVariantList(parts)) {}
    explicit TRowKey(const QVariantList &parts);

    bool IsEmpty() const { return FParts.isEmpty(); }
    int Size() const { return FParts.size(); }
    // Part i as loaded; an invalid value when i is out of range.
    QVariant Part(int i) const { return FParts.value(i); }
    const QVariantList &Parts() const { return FParts; }
    // For showing only: the parts as text joined by ",".
    QString Text() const;

    // Parts are equal when both are null, or neither is and their texts are
    // equal (12 loaded as a number and "12" typed as a text are one key).
    bool operator==(const TRowKey &other) const;
    bool operator!=(const TRowKey &other) const { return !(*this == other); }

private:
    QVariantList FParts;
};

size_t qHash(const TRowKey &key, size_t seed = 0);

Q_DECLARE_METATYPE(TRowKey)
