/*
 * Turns a grid row's loaded key parts into a key that stays empty when every part is null. It also
 * gives the key its display text, its equality and its hash. Equality and hash both go by each
 * part's text and keep null parts apart, so lookups by hash agree with comparison.
 */
#include "core/grid/RowKey.h"

#include <QHashFunctions>

namespace {
bool NullPart(const QVariant &v) { return !v.isValid() || v.isNull(); }

// A key held in a grid cell reads as its display text (exports, searches).
const bool kTextConverter = QMetaType::registerConverter<TRowKey, QString>(&TRowKey::Text);
} // namespace

TRowKey::TRowKey(const QVariantList &parts)
{
    Q_UNUSED(kTextConverter);
    // The parts are kept only when at least one is not null: {null, null} leaves the key empty,
    // while {null, 5} keeps both parts.
    for (const QVariant &p : parts)
        if (!NullPart(p)) {
            FParts = parts;
            return;
        }
}

QString TRowKey::Text() const
{
    QStringList texts;
    texts.reserve(FParts.size());
    for (const QVariant &p : FParts)
        texts.append(NullPart(p) ? QString() : p.toString());
    return texts.join(QLatin1Char(','));
}

bool TRowKey::operator==(const TRowKey &other) const
{
    if (FParts.size() != other.FParts.size())
        return false;
    for (int i = 0; i < FParts.size(); ++i) {
        const QVariant &a = FParts.at(i);
        const QVariant &b = other.FParts.at(i);
        if (NullPart(a) || NullPart(b)) {
            if (NullPart(a) != NullPart(b))
                return false;
        } else if (a.toString() != b.toString()) {
            return false;
        }
    }
    return true;
}

size_t qHash(const TRowKey &key, size_t seed)
{
    QtPrivate::QHashCombine combine;
    size_t h = combine(seed, key.Size());
    for (const QVariant &p : key.Parts())
        h = combine(h, NullPart(p) ? size_t(0x9e37) : qHash(p.toString(), 1));
    return h;
}
