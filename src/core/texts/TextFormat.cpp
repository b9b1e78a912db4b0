/*
 * Fills C-style placeholders in one left-to-right scan in Format, which FormatCText runs lenient
 * and FormatCTextChecked runs strict. Arguments are used in order, one per placeholder, and %%
 * uses none. %f values go through DecimalText, which rounds the shortest decimal text of the value
 * with its own carry rather than the binary value.
 */
#include "core/texts/TextFormat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// One pass over the format; strict mode reports the first misfit.
bool Format(const QString &format, const QVariantList &args, bool strict, QString *result)
{
    QString out;
    out.reserve(format.size() + 16);
    int argIndex = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar ch = format.at(i);
        if (ch != QLatin1Char('%')) {
            out += ch;
            continue;
        }
        if (i + 1 >= format.size()) {
            if (strict)
                return false;
            out += ch;
            continue;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        int j = i + 1;
        int width = -1;
        // A width exists only after a dot, as in "%.3d". In "%5d" the '5' is taken as the
        // conversion, which strict mode refuses.
        if (format.at(j) == QLatin1Char('.')) {
            ++j;
            width = 0;
            while (j < format.size() && format.at(j).isDigit())
                width = width * 10 + format.at(j++).digitValue();
        }
        if (j >= format.size()) {
            if (strict)
                return false;
            out += ch;
            continue;
        }
        const QChar conv = format.at(j);
        if (conv != QLatin1Char('s') && conv != QLatin1Char('d') && conv != QLatin1Char('f')) {
            if (strict)
                return false;
            // Lenient mode writes only the '%' and leaves i where it was, so the following
            // characters are copied as plain text: "%5d" comes out unchanged.
            out += ch;
            continue;
        }
        if (strict && argIndex >= args.size())
            return false;
        const QVariant arg = argIndex < args.size() ? args.at(argIndex) : QVariant();
        if (conv == QLatin1Char('s')) {
            out += arg.toString();
        } else if (conv == QLatin1Char('d')) {
            bool ok = true;
            // A missing argument reads as 0 in lenient mode. Strict mode refuses doubles and
            // strings even when they convert, so %d never rounds or parses.
            const qlonglong n = arg.isValid() ? arg.toLongLong(&ok) : 0;
            if (strict && (!ok || arg.typeId() == QMetaType::Double || arg.typeId() == QMetaType::QString))
                return false;
            // Pads the magnitude and then adds the sign, so -7 with "%.3d" gives "-007".
            QString digits = QString::number(qAbs(n));
            if (digits.size() < width)
                digits = QString(width - digits.size(), QLatin1Char('0')) + digits;
            out += (n < 0 ? QStringLiteral("-") : QString()) + digits;
        } else {
            bool ok = true;
            const double v = arg.isValid() ? arg.toDouble(&ok) : 0.0;
            if (strict && (!ok || arg.typeId() == QMetaType::QString))
                return false;
            // Without a width %f shows two decimals, while "%.0f" shows none.
            out += DecimalText(v, width < 0 ? 2 : width);
        }
        ++argIndex;
        i = j;
    }
    // Strict mode also refuses unused values, so "%s" with two values fails.
    if (strict && argIndex != args.size())
        return false;
    *result = out;
    return true;
}

} // namespace

QString FormatCText(const QString &format, const QVariantList &args)
{
    QString out;
    Format(format, args, false, &out);
    return out;
}

bool FormatCTextChecked(const QString &format, const QVariantList &args, QString *out)
{
    QString text;
    if (!Format(format, args, true, &text))
        return false;
    if (out)
        *out = text;
    return true;
}

QString DecimalText(double value, int decimals)
{
    decimals = qBound(0, decimals, 30);
    if (!std::isfinite(value))
        return QString::number(value, 'f', decimals);
    // 267.135 reads "267.135", split into whole "267" and frac "135". At 2 places the third digit
    // '5' sets up, and frac becomes "13".
    const QString shortest = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = shortest.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? shortest : shortest.left(dot);
    QString frac = dot < 0 ? QString() : shortest.mid(dot + 1);
    bool up = false;
    if (frac.size() > decimals) {
        up = frac.at(decimals) >= QLatin1Char('5');
        frac.truncate(decimals);
    }
    frac = frac.leftJustified(decimals, QLatin1Char('0'));
    QString digits = whole + frac;
    // The carry walks right to left across whole and fraction together. For 9.996 at 2 places the
    // digits "999" all turn to '0', and the prepended '1' gives "1000", read as "10.00".
    for (qsizetype i = digits.size() - 1; up && i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            up = false;
        }
    }
    if (up)
        digits.prepend(QLatin1Char('1'));
    QString text = digits.left(digits.size() - decimals);
    if (decimals > 0)
        text += QLatin1Char('.') + digits.right(decimals);
    // -0.004 at 2 places leaves digits "000", so no minus sign is written.
    const bool zero = std::none_of(digits.cbegin(), digits.cend(), [](QChar c) { return c != QLatin1Char('0'); });
    return value < 0 && !zero ? QLatin1Char('-') + text : text;
}
