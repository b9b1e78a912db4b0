/*
 * Converts text to and from CP949 bytes through iconv and builds on that conversion to test,
 * measure, cut and search text against what CP949 can hold. ToCp949 and FromCp949 each open their
 * own converter in an RAII wrapper, so calls share no state. A failure does not stop a conversion:
 * an unconvertible character becomes '?' going out, an undecodable byte U+FFFD coming in, and *ok
 * is set false.
 */
#include "foundation/Cp949.h"

#include <QStringDecoder>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

// Owns one iconv descriptor, closed only when opening it succeeded; copying is deleted so it is
// closed once.
class Iconv
{
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts all of `in`; false at the first byte that cannot be converted, with
    // *consumed the bytes taken so far.
    bool convert(const char *in, size_t inLen, QByteArray &out, size_t *consumed)
    {
        char *src = const_cast<char *>(in);
        size_t left = inLen;
        char buf[1024];
        while (left > 0) {
            char *dst = buf;
            size_t room = sizeof buf;
            const size_t r = iconv(m_cd, &src, &left, &dst, &room);
            // taken before the append: growing the text may leave errno set even
            // when it succeeds, and a full buffer would read as a bad byte
            const int error = r == size_t(-1) ? errno : 0;
            out.append(buf, qsizetype(dst - buf));
            // E2BIG only means the 1 KB buffer filled, and its bytes are already appended; any
            // other error ends with *consumed at the first byte not converted.
            if (r == size_t(-1) && error != E2BIG) {
                *consumed = inLen - left;
                return false;
            }
        }
        char *dst = buf;
        size_t room = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &dst, &room); // flush state
        out.append(buf, qsizetype(dst - buf));
        *consumed = inLen;
        return true;
    }
    // Returns the converter to its initial state so conversion can resume after a failed
    // character.
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

} // namespace

QByteArray ToCp949(const QString &text, bool *ok)
{
    if (ok)
        *ok = true;
    QByteArray out;
    if (text.isEmpty())
        return out;
    // Plain ASCII (a layer of numbers and identifiers) is the same bytes in CP949.
    bool ascii = true;
    for (const QChar ch : text)
        if (ch.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return text.toLatin1();
    Iconv cd("CP949", "UTF-8");
    if (!cd.valid()) {
        if (ok)
            *ok = false;
        return text.toLatin1();
    }
    // Character by character where needed, so that one unconvertible character
    // becomes "?" and the rest still converts.
    const QByteArray utf8 = text.toUtf8();
    size_t pos = 0;
    while (pos < size_t(utf8.size())) {
        size_t consumed = 0;
        // True means all bytes from pos on converted; false gives in consumed the bytes before the
        // failing character.
        if (cd.convert(utf8.constData() + pos, size_t(utf8.size()) - pos, out, &consumed))
            break;
        pos += consumed;
        if (ok)
            *ok = false;
        out.append('?');
        // Skip the whole UTF-8 character that failed.
        size_t len = 1;
        // The lead byte gives the UTF-8 length, e.g. 0xE2 skips 3 bytes; a continuation byte skips
        // just 1.
        const uchar lead = uchar(utf8.at(qsizetype(pos)));
        if (lead >= 0xF0) len = 4;
        else if (lead >= 0xE0) len = 3;
        else if (lead >= 0xC0) len = 2;
        pos += len;
        cd.reset();
    }
    return out;
}

bool Cp949Fits(const QString &text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // ASCII and the Hangul syllables U+AC00..U+D7A3 pass without converting; the first other
        // character makes one conversion of the whole text decide. Empty text fits.
        if (c < 0x80 || (c >= 0xAC00 && c <= 0xD7A3))
            continue;
        bool ok = true;
        ToCp949(text, &ok);
        return ok;
    }
    return true;
}

QString FromCp949(const QByteArray &bytes, bool *ok)
{
    if (ok)
        *ok = true;
    if (bytes.isEmpty())
        return QString();
    Iconv cd("UTF-8", "CP949");
    if (!cd.valid()) {
        if (ok)
            *ok = false;
        return QString::fromLatin1(bytes);
    }
    QByteArray out;
    size_t pos = 0;
    while (pos < size_t(bytes.size())) {
        size_t consumed = 0;
        if (cd.convert(bytes.constData() + pos, size_t(bytes.size()) - pos, out, &consumed))
            break;
        // The one byte that failed is skipped and the UTF-8 bytes of U+FFFD are written in its
        // place.
        pos += consumed + 1; // skip the offending byte
        out.append("\xEF\xBF\xBD");
        if (ok)
            *ok = false;
        cd.reset();
    }
    return QString::fromUtf8(out);
}

int Cp949ByteLength(const QString &text)
{
    return int(ToCp949(text).size());
}

QString Cp949Left(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    if (Cp949ByteLength(text) <= maxBytes)
        return text;
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is one step, never split; e.g. "가나다" at two CP949 bytes a syllable with
        // maxBytes 5 stops at 4 bytes and gives "가나".
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int b = Cp949ByteLength(text.mid(i, len));
        if (bytes + b > maxBytes)
            break;
        bytes += b;
        i += len;
    }
    return text.left(i);
}

qsizetype Cp949FirstUnfit(const QString &text, char32_t *code)
{
    bool fits = true;
    ToCp949(text, &fits);
    if (fits)
        return -1;
    // The index counts UTF-16 units, while *code gets the whole code point of a pair.
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        bool ok = true;
        ToCp949(ch, &ok);
        if (!ok) {
            if (code)
                *code = len == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
            return i;
        }
        i += len;
    }
    return -1;
}

QString CodePointName(char32_t code)
{
    // At least four upper-case hex digits: 0xE9 gives "U+00E9", 0x1F600 gives "U+1F600".
    return QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
}

QString BlobText(const QVariant &v, bool *ok)
{
    if (ok)
        *ok = true;
    if (v.typeId() == QMetaType::QByteArray)
        return FromCp949(v.toByteArray(), ok);
    return v.toString();
}

bool IsWideUtf8(const QByteArray &bytes, QString *text)
{
    // Plain ASCII is not wide, and invalid UTF-8 is refused; both leave *text untouched.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return false;
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = dec.decode(bytes);
    if (dec.hasError())
        return false;
    if (text)
        *text = decoded;
    return true;
}

QString AroundFirstWide(const QString &text, int width)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).unicode() < 0x80)
        ++at;
    // The window starts width/3 characters before the first non-ASCII one, clamped at 0: width 30
    // and a first wide character at 50 give characters 40..69; with none, only the last width/3
    // come back.
    return text.mid(qMax<qsizetype>(0, at - width / 3), width);
}
