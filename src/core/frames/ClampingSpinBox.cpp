/*
 * A spin box that accepts any optionally signed run of digits while typing and clamps the number
 * to its range when read, instead of rejecting keys that leave the range.
 */
#include "core/frames/ClampingSpinBox.h"

#include <QRegularExpression>

QValidator::State TClampingSpinBox::validate(QString &input, int &) const
{
    // Only an optional leading minus and digits pass, so "abc" or "1.5" is refused as typed, while
    // an empty text or a lone "-" stays Intermediate.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]*$"));
    const QString t = input.trimmed();
    if (!number.match(t).hasMatch())
        return QValidator::Invalid;
    if (t.isEmpty() || t == QLatin1String("-"))
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

int TClampingSpinBox::valueFromText(const QString &text) const
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    // A text that is not a number, including one too long for a 64-bit integer, goes to the end it
    // points at: a leading minus gives the minimum, anything else the maximum.
    if (!ok)
        return text.trimmed().startsWith(QLatin1Char('-')) ? minimum() : maximum();
    // Bounding in 64 bits keeps numbers beyond int from wrapping before the clamp: "15" in 1..10
    // gives 10.
    return int(qBound(qlonglong(minimum()), n, qlonglong(maximum())));
}

void TClampingSpinBox::fixup(QString &input) const
{
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        input = textFromValue(minimum());
}
