#pragma once
// What kind of value a QMetaType holds, as the console compares and orders the
// values its database connections give: a whole number, a binary fraction, a text,
// a truth value, or another kind.
#include <QMetaType>

enum class TValueKind {
    Unknown, // no type (an invalid value)
    Whole, // a whole number, of any width, signed or not (the char types too)
    Fraction, // a binary fraction (double, float)
    Text, // a text or its bytes (QString, QByteArray, QChar)
    Truth, // a bool
    Other // a date, a time, a list, ...
};

TValueKind ValueKindOf(QMetaType type);
