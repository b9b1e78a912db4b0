#include "foundation/JsEscape.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

QString JsEscape(const QString &text)
{
    // Every escape written here is one that JSON and JavaScript read alike, so a
    // literal is a JSON string as well (GeoJSON texts, the application server's
    // answers) and a JavaScript string whether the script opened it with a
    // double or a single quote. Characters outside the BMP pass as they are.
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        // A single quote as \u0027: JSON has no \' escape.
        case '\'': out += QLatin1String("\\u0027"); break;
        // "</script>" and "<!--" must never appear inside a script.
        case '<': out += QLatin1String("\\u003C"); break;
        case '>': out += QLatin1String("\\u003E"); break;
        // Line ends to older script parsers.
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        default:
            if (u < 0x20 || u == 0x7F)
                out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString JsStr(const QString &text)
{
    return QLatin1Char('"') + JsEscape(text) + QLatin1Char('"');
}

QString JsNum(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // QString::number always uses the C locale; 'g' with the shortest exact form.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void AppendJsNum(QString &text, double value)
{
    // Between 1 and 10,000 the fixed form is shorter than the exponent form (at
    // most four digits before the point against "e+00" and more), so the shortest
    // digits that read back the value written in fixed form are JsNum's text.
    const double a = std::fabs(value);
    if (a >= 1 && a < 10000) {
        char buf[48];
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        if (r.ec == std::errc()) {
            text.append(QLatin1StringView(buf, r.ptr - buf));
            return;
        }
    }
    text += JsNum(value);
}

QString JsNum(qint64 value)
{
    return QString::number(value);
}

QString JsNumText(const QString &text, const QString &fallback)
{
    // The usual stored text (digits, one point, a minus) is its own number: a day of
    // positions passes here twice a position.
    {
        qsizetype digits = 0, points = 0;
        bool plain = !text.isEmpty() && text.size() <= 300;
        for (qsizetype i = 0; plain && i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                ++digits;
            else if (c == QLatin1Char('.'))
                plain = ++points == 1;
            else
                plain = i == 0 && c == QLatin1Char('-');
        }
        if (plain && digits > 0)
            return text;
    }
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return fallback;
    // A decimal text can still be out of range ("1e999", four hundred nines): the
    // page would read Infinity. Only a finite number goes in.
    const QString t = text.trimmed();
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return fallback;
    return t;
}
