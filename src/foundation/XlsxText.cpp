#include "foundation/XlsxText.h"

#include <algorithm>

namespace {

// Four hex digits from `from` on, as a code.
bool HexDigits(QStringView text, qsizetype from, char16_t *code)
{
    uint v = 0;
    for (qsizetype k = from; k < from + 4; ++k) {
        const char16_t c = text[k].unicode();
        if (c >= u'0' && c <= u'9')
            v = v * 16 + uint(c - u'0');
        else if ((c | 0x20) >= u'a' && (c | 0x20) <= u'f')
            v = v * 16 + uint((c | 0x20) - u'a' + 10);
        else
            return false;
    }
    if (code)
        *code = char16_t(v);
    return true;
}

// A character XML cannot hold, or that its reading changes (a carriage return).
bool Unheld(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n') || c >= 0xFFFE;
}

// Whether _xHHHH_ starts at i (or, with `orUnheld`, _xHHHH followed by a
// character that is written as an escape, which starts with "_").
bool EscapeAt(QStringView text, qsizetype i, char16_t *code = nullptr, bool orUnheld = false)
{
    if (i + 6 >= text.size() || text[i] != u'_' || text[i + 1] != u'x')
        return false;
    const char16_t last = text[i + 6].unicode();
    return (last == u'_' || (orUnheld && Unheld(last))) && HexDigits(text, i + 2, code);
}

} // namespace

QString XlsxTextEscaped(const QString &text)
{
    const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) { return c == u'_' || Unheld(c.unicode()); });
    if (plain)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (Unheld(c))
            out += QStringLiteral("_x%1_").arg(QString::number(uint(c), 16).toUpper(), 4, QLatin1Char('0'));
        else if (EscapeAt(text, i, nullptr, true))
            out += QLatin1StringView("_x005F_");
        else
            out += QChar(c);
    }
    return out;
}

QString XlsxTextDecoded(QStringView text)
{
    if (!text.contains(QLatin1StringView("_x")))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t code = 0;
        if (EscapeAt(text, i, &code)) {
            out += QChar(code);
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}
