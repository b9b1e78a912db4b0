#include "core/workbook/XlsxReader.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QMap>
#include <QUrl>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <cmath>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/unzip.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/XlsxText.h"

// Each workbook read or refused, with the reason: off unless asked for
// (QT_LOGGING_RULES="console.workbook.info=true").
Q_LOGGING_CATEGORY(lcWorkbookRead, "console.workbook", QtWarningMsg)

namespace {

// One archive entry as a device for the XML reader: inflates as it is read and
// stops at the limit (the entry's own bound or what is left of the workbook's),
// so a part is never held whole and never unpacks past its bound. It reaches its
// end on every way out: the data ending before the size the header states (the
// entry itself would stay "not at end" and hand out nothing for ever), data that
// cannot be inflated, the bound, or the watcher's cancel.
class TBoundedEntry : public QIODevice
{
public:
    TBoundedEntry(QuaZip *zip, qint64 limit, TXlsxWatch *watch = nullptr) : FFile(zip), FLimit(limit), FWatch(watch) {}
    bool Start()
    {
        if (!FFile.open(QIODevice::ReadOnly))
            return false;
        return open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override
    {
        return Stopped() || (FFile.atEnd() && QIODevice::bytesAvailable() == 0);
    }
    qint64 Inflated() const { return FRead; }
    bool Over() const { return FOver; }
    bool Cancelled() const { return FCancelled; }
    // Short, not inflatable, or (after Finish) a wrong check sum.
    bool Damaged() const { return FFailed || FShort; }
    // Reads what the parser left (within the bound), closes the entry and checks its
    // sum; false when the entry is damaged, over its bound or cancelled.
    bool Finish()
    {
        char rest[16 * 1024];
        while (!Stopped() && read(rest, sizeof rest) > 0) {
        }
        if (Stopped())
            return false;
        FFile.close();
        if (FFile.getZipError() != UNZ_OK)
            FFailed = true;
        return !FFailed;
    }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        if (Stopped() || max <= 0)
            return 0;
        if (FWatch && FWatch->Cancel.load(std::memory_order_relaxed)) {
            FCancelled = true;
            return 0;
        }
        const qint64 n = FFile.read(data, qMin(max, FLimit - FRead + 1));
        if (n < 0) {
            FFailed = true;
            return 0;
        }
        if (n == 0) {
            FShort = !FFile.atEnd();
            return 0;
        }
        FRead += n;
        if (FWatch)
            FWatch->Unpacked.fetch_add(n, std::memory_order_relaxed);
        if (FRead > FLimit) {
            FOver = true;
            return 0;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool Stopped() const { return FOver || FFailed || FShort || FCancelled; }

    QuaZipFile FFile;
    qint64 FLimit;
    TXlsxWatch *FWatch;
    qint64 FRead = 0;
    bool FOver = false;
    bool FFailed = false;
    bool FShort = false;
    bool FCancelled = false;
};

// False once the XML reader has nothing more to give: its end, or any error (a
// premature end included, which would otherwise wait for data that never comes).
bool More(const QXmlStreamReader &x)
{
    return !x.atEnd() && !x.hasError();
}

// What a sheet part's reading hands on, whichever way the part is read: a row
// starts, a cell starts, a cell ends with what it held.
struct TCellRead
{
    QString Type;
    int Style = 0;
    QString Value; // of <v>
    QString Text;  // of <is>
    bool Inline = false;
    bool Formula = false; // an <f> came in the cell
    bool HasValue = false; // a <v> came in the cell
};

// A fast reading of a sheet part for the plain XML that workbook writers produce:
// UTF-8, elements with quoted attributes, character data with the five named and
// numeric references, namespace prefixes declared on the root. It hands on the same
// rows and cells as the XML reader and stops, unsure, at anything else (comments,
// CDATA, a document type, an undeclared prefix, an error of any kind): the part is
// then read again with the XML reader, which words what it finds.
template <class Sink>
class TSheetScan
{
public:
    enum TEnd { Read, Refused, Unsure };
    TSheetScan(QIODevice &device, Sink &sink) : FDevice(device), FSink(sink) {}

    TEnd Run()
    {
        bool first = true;
        for (;;) {
            if (FBad)
                return Unsure;
            qsizetype lt = FBuf.indexOf('<', FPos);
            if (lt < 0) {
                if (Fill())
                    continue;
                // The end of the part: after the root, nothing but blanks.
                if (!FRootDone || !FStack.empty() || !Blank(FBuf.constData() + FPos, FBuf.constData() + FBuf.size()))
                    return Unsure;
                return Read;
            }
            const char *b = FBuf.constData();
            if (lt > FPos) {
                first = false; // the declaration comes before anything else
                if (!Text(b + FPos, b + lt))
                    return Unsure;
            }
            FPos = lt;
            // The whole tag (a '>' inside quotes does not end it).
            qsizetype end = -1;
            char quote = 0;
            for (qsizetype i = lt + 1; i < FBuf.size(); ++i) {
                const char c = b[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    end = i;
                    break;
                } else if (c == '<') {
                    return Unsure;
                }
            }
            if (end < 0) {
                if (Fill())
                    continue;
                return Unsure;
            }
            const TEnd tag = Tag(FBuf.constData() + lt + 1, FBuf.constData() + end, first);
            if (tag != Read)
                return tag;
            first = false;
            FPos = end + 1;
        }
    }

private:
    static constexpr qsizetype kChunk = 64 * 1024;
    static constexpr qsizetype kLongest = 1024 * 1024; // a longer tag or text is left to the XML reader

    // More of the part; false at its end (or when what waits is too long already).
    // What comes in is checked as UTF-8 at once, as the XML reader decodes what it
    // reads before it parses it: badly encoded data anywhere in it makes the scan
    // unsure (true is returned, so that the scan looks again and stops).
    bool Fill()
    {
        if (FEnded || FBuf.size() - FPos > kLongest)
            return false;
        FBuf.remove(0, FPos);
        FChecked -= FPos;
        FPos = 0;
        const qsizetype had = FBuf.size();
        FBuf.resize(had + kChunk);
        const qint64 n = FDevice.read(FBuf.data() + had, kChunk);
        FBuf.resize(had + qMax<qint64>(0, n));
        if (n <= 0)
            FEnded = true;
        const char *p = FBuf.constData() + FChecked, *e = FBuf.constData() + FBuf.size();
        while (p < e) {
            if (uchar(*p) < 0x80) {
                ++p;
                continue;
            }
            char32_t u = 0;
            const int length = Sequence(p, e, &u);
            if (length < 0 && !FEnded)
                break; // the rest of the character comes with the next data
            if (length <= 0) {
                FBad = true;
                return true;
            }
            p += length;
        }
        FChecked = p - FBuf.constData();
        return n > 0;
    }

    // The length of the UTF-8 sequence at p (at least one byte), its character in *u:
    // 0 when it is no sequence, -1 when it is cut off at e.
    static int Sequence(const char *p, const char *e, char32_t *u)
    {
        const uchar c = uchar(*p);
        if (c < 0x80) {
            *u = c;
            return 1;
        }
        const int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
        if (n < 0 || c > 0xF4)
            return 0;
        char32_t v = c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            if (p + k >= e)
                return -1;
            const uchar t = uchar(p[k]);
            if ((t & 0xC0) != 0x80)
                return 0;
            v = (v << 6) | (t & 0x3F);
        }
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return 0;
        *u = v;
        return n + 1;
    }

    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool Blank(const char *p, const char *e)
    {
        for (; p < e; ++p)
            if (!IsBlank(*p))
                return false;
        return true;
    }
    static bool XmlChar(char32_t u)
    {
        return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
               (u >= 0x10000 && u <= 0x10FFFF);
    }
    // Where characters stand: in text that is kept, in text that is not, in an
    // attribute's value (there without references, breaks or tabs).
    enum TChars { Kept, Free, Attribute };
    // UTF-8 of XML characters only; a carriage return only in free text.
    static bool Chars(const char *p, const char *e, TChars where)
    {
        while (p < e) {
            const uchar c = uchar(*p);
            if (c < 0x80) {
                if (c < 0x20 && !(c == '\n' && where != Attribute) && !(c == '\t' && where != Attribute) &&
                    !(c == '\r' && where == Free))
                    return false;
                if (where == Attribute && (c == '&' || c == '<'))
                    return false;
                ++p;
                continue;
            }
            char32_t u = 0;
            const int length = Sequence(p, e, &u);
            if (length <= 0 || !XmlChar(u))
                return false;
            p += length;
        }
        return true;
    }

    // Character data: checked, and kept into FText while a value or a text is read.
    bool Text(const char *p, const char *e)
    {
        const bool keep = FKeep > 0;
        if (FStack.empty())
            return Blank(p, e);
        while (p < e) {
            const char *amp = static_cast<const char *>(memchr(p, '&', size_t(e - p)));
            const char *run = amp ? amp : e;
            if (!Chars(p, run, keep ? Kept : Free) || std::string_view(p, size_t(run - p)).find("]]>") != std::string_view::npos)
                return false;
            if (keep)
                FText += QString::fromUtf8(p, run - p);
            if (!amp)
                break;
            const char *semi = static_cast<const char *>(memchr(amp, ';', size_t(qMin<qsizetype>(e - amp, 12))));
            if (!semi)
                return false;
            const QByteArrayView name(amp + 1, semi - amp - 1);
            char32_t u = 0;
            if (name == "lt")
                u = '<';
            else if (name == "gt")
                u = '>';
            else if (name == "amp")
                u = '&';
            else if (name == "quot")
                u = '"';
            else if (name == "apos")
                u = '\'';
            else if (name.size() >= 2 && name[0] == '#') {
                const bool hex = name[1] == 'x';
                const QByteArrayView digits = name.sliced(hex ? 2 : 1);
                bool ok = !digits.isEmpty();
                for (const char d : digits)
                    ok = ok && (hex ? isxdigit(uchar(d)) : isdigit(uchar(d)));
                const ulong v = ok ? QByteArray(digits.data(), digits.size()).toULong(&ok, hex ? 16 : 10) : 0;
                if (!ok || v == '\r' || !XmlChar(char32_t(v)))
                    return false;
                u = char32_t(v);
            } else
                return false;
            if (keep)
                FText += QString::fromUcs4(&u, 1);
            p = semi + 1;
        }
        return true;
    }

    static bool NameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':'; }
    // A name at p (ASCII, at most one prefix); its end, or nullptr.
    static const char *Name(const char *p, const char *e)
    {
        if (p >= e || !NameStart(*p))
            return nullptr;
        const char *colon = nullptr;
        for (; p < e && NameChar(*p); ++p) {
            if (*p != ':')
                continue;
            if (colon || p + 1 >= e || !NameStart(p[1]))
                return nullptr;
            colon = p;
        }
        return p;
    }
    static QByteArrayView Prefix(QByteArrayView name)
    {
        const char *colon = static_cast<const char *>(memchr(name.data(), ':', size_t(name.size())));
        return colon ? name.first(colon - name.data()) : QByteArrayView();
    }
    static QByteArrayView Local(QByteArrayView name)
    {
        const QByteArrayView prefix = Prefix(name);
        return prefix.isEmpty() ? name : name.sliced(prefix.size() + 1);
    }
    bool Declared(QByteArrayView prefix) const
    {
        return prefix.isEmpty() || FPrefixes.contains(QByteArray(prefix.data(), prefix.size()));
    }

    struct TAttr
    {
        QByteArrayView Name, Local, Value;
    };
    using TAttrs = QVarLengthArray<TAttr, 8>;

    // The text between '<' and '>'.
    TEnd Tag(const char *p, const char *e, bool first)
    {
        if (p < e && *p == '?') {
            // Only the declaration, first in the part, in UTF-8.
            if (!first || e - p < 5 || QByteArrayView(p, 5) != "?xml " || e[-1] != '?')
                return Unsure;
            TAttrs attrs;
            if (!Attributes(p + 4, e - 1, &attrs) || attrs.isEmpty() || attrs[0].Name != "version")
                return Unsure;
            // version="1.0" [encoding="UTF-8"] [standalone="yes|no"], in this order
            int order = -1;
            for (const TAttr &a : attrs) {
                const int at = a.Name == "version" ? 0 : a.Name == "encoding" ? 1 : a.Name == "standalone" ? 2 : -1;
                const bool good = at == 0   ? a.Value == "1.0"
                                  : at == 1 ? a.Value.compare("UTF-8", Qt::CaseInsensitive) == 0
                                  : at == 2 ? (a.Value == "yes" || a.Value == "no")
                                            : false;
                if (!good || at <= order)
                    return Unsure;
                order = at;
            }
            return Read;
        }
        if (p < e && *p == '/') {
            const char *n = Name(p + 1, e);
            if (!n || !Blank(n, e) || FStack.empty() || FStack.back() != std::string_view(p + 1, size_t(n - p - 1)))
                return Unsure;
            FStack.pop_back();
            return End(QByteArrayView(p + 1, n - p - 1));
        }
        const char *n = Name(p, e);
        if (!n)
            return Unsure;
        const QByteArrayView name(p, n - p);
        const bool closed = e[-1] == '/';
        TAttrs attrs;
        if (!Attributes(n, closed ? e - 1 : e, &attrs))
            return Unsure;
        if (FStack.empty()) {
            if (FRootDone)
                return Unsure; // a second root
            for (const TAttr &a : attrs) {
                if (Prefix(a.Name) != "xmlns")
                    continue;
                // A prefix is bound to a name that is not empty, and never rebinds xml or xmlns.
                if (a.Value.isEmpty() || a.Local == "xml" || a.Local == "xmlns")
                    return Unsure;
                FPrefixes << QByteArray(a.Local.data(), a.Local.size());
            }
        }
        for (const TAttr &a : attrs) {
            const QByteArrayView prefix = Prefix(a.Name);
            if ((prefix == "xmlns" || a.Name == "xmlns") ? !FStack.empty() : !(prefix == "xml" || Declared(prefix)))
                return Unsure;
        }
        if (!Declared(Prefix(name)))
            return Unsure;
        FStack.emplace_back(name.data(), size_t(name.size()));
        const TEnd start = Start(Local(name), attrs);
        if (start != Read || !closed)
            return start;
        FStack.pop_back();
        return End(name);
    }

    // Attributes between a name and the end of its tag: name="value" apart by blanks.
    static bool Attributes(const char *p, const char *e, TAttrs *attrs)
    {
        while (p < e) {
            if (!IsBlank(*p))
                return false;
            while (p < e && IsBlank(*p))
                ++p;
            if (p == e)
                break;
            const char *n = Name(p, e);
            if (!n)
                return false;
            const QByteArrayView name(p, n - p);
            p = n;
            while (p < e && IsBlank(*p))
                ++p;
            if (p == e || *p++ != '=')
                return false;
            while (p < e && IsBlank(*p))
                ++p;
            if (p == e || (*p != '"' && *p != '\''))
                return false;
            const char quote = *p++;
            const char *v = static_cast<const char *>(memchr(p, quote, size_t(e - p)));
            if (!v)
                return false;
            const QByteArrayView value(p, v - p);
            if (!Chars(p, v, Attribute))
                return false;
            const QByteArrayView local = Local(name);
            for (const TAttr &a : std::as_const(*attrs))
                if (a.Local == local)
                    return false;
            attrs->append({name, local, value});
            p = v + 1;
        }
        return true;
    }
    static QString Value(const TAttrs &attrs, const char *name)
    {
        for (const TAttr &a : attrs)
            if (a.Name == name)
                return QString::fromUtf8(a.Value.data(), a.Value.size());
        return QString();
    }

    // An element starts (its local name) and ends, as the XML reading takes them.
    TEnd Start(QByteArrayView name, const TAttrs &attrs)
    {
        const int depth = int(FStack.size());
        if (FKeep > 0)
            return Unsure; // an element inside a value or a text
        if (FIs > 0) {
            if (name == "is" || name == "c" || name == "row")
                return Unsure;
            if (name == "rPh")
                ++FPhonetic;
            else if (name == "t" && FPhonetic == 0) {
                FKeep = depth;
                FText.clear();
            }
            return Read;
        }
        if (FCellDepth > 0) {
            if (name == "c" || name == "row")
                return Unsure;
            if (name == "v") {
                FKeep = depth;
                FText.clear();
                FCell.HasValue = true;
            } else if (name == "f") {
                FCell.Formula = true;
            } else if (name == "is") {
                FIs = depth;
                FPhonetic = 0;
                FCell.Text.clear();
                FCell.Inline = true;
            }
            return Read;
        }
        if (name == "row")
            return FSink.Row(Value(attrs, "r")) ? Read : Refused;
        if (name == "c") {
            if (!FSink.CellStart(Value(attrs, "r")))
                return Refused;
            FCell = TCellRead();
            FCell.Type = Value(attrs, "t");
            FCell.Style = Value(attrs, "s").toInt();
            FCellDepth = depth;
        }
        return Read;
    }
    TEnd End(QByteArrayView qualified)
    {
        const int depth = int(FStack.size()) + 1;
        if (FStack.empty())
            FRootDone = true;
        const QByteArrayView name = Local(qualified);
        if (FKeep == depth) {
            FKeep = 0;
            if (FIs > 0)
                FCell.Text += XlsxTextDecoded(FText);
            else
                FCell.Value = FText;
            return Read;
        }
        if (FIs > 0) {
            if (FIs == depth)
                FIs = 0;
            else if (name == "rPh")
                --FPhonetic;
            return Read;
        }
        if (FCellDepth == depth) {
            FCellDepth = 0;
            FSink.CellEnd(FCell);
        }
        return Read;
    }

    QIODevice &FDevice;
    Sink &FSink;
    QByteArray FBuf;
    qsizetype FPos = 0;
    bool FEnded = false;
    qsizetype FChecked = 0; // of FBuf, checked as UTF-8
    bool FBad = false;      // badly encoded data came in
    std::vector<std::string> FStack; // open elements by their qualified names
    QList<QByteArray> FPrefixes;
    bool FRootDone = false;
    int FCellDepth = 0; // of the cell being read
    int FKeep = 0;      // of the value or text being read
    int FIs = 0;        // of the inline string being read
    int FPhonetic = 0;
    QString FText;
    TCellRead FCell;
};

// The size an entry's header states (0 when it cannot be read).
qint64 StatedSize(QuaZip &zip)
{
    QuaZipFileInfo64 info;
    return zip.getCurrentFileInfo(&info) ? qint64(info.uncompressedSize) : 0;
}

// The text of an <si> or <is> element: its <t> directly or the <t> of every run
// (<r>), each with its _xHHHH_ escapes decoded; phonetic runs (<rPh>) are left
// out. The reader stands on the element's start.
QString StringItem(QXmlStreamReader &x)
{
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (More(x)) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0)
                text += XlsxTextDecoded(x.readElementText());
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

// Built-in number formats that show dates and times (the others show as General).
QString BuiltInFormat(int id)
{
    switch (id) {
    case 14: return QStringLiteral("yyyy-mm-dd");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy-mm-dd h:mm");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss");
    default: return QString();
    }
}

struct TToken
{
    QChar Kind;   // 'y', 'm', 'd', 'h', 's', 'a' (AM/PM), 'e' (elapsed hours), 0 for text
    int Count = 0;
    QString Text; // literal text, or the AM/PM pattern
};

// The tokens of a date or time format's first section; empty when it shows
// neither (then the number shows as General).
QList<TToken> DateTokens(const QString &format)
{
    QString code = format;
    // The first section only (positive numbers).
    for (int i = 0, quoted = 0; i < code.size(); ++i) {
        if (code[i] == '"')
            quoted ^= 1;
        else if (code[i] == '\\')
            ++i;
        else if (code[i] == ';' && !quoted) {
            code.truncate(i);
            break;
        }
    }
    QList<TToken> tokens;
    bool any = false;
    auto literal = [&tokens](const QString &t) {
        if (!tokens.isEmpty() && tokens.last().Kind.isNull())
            tokens.last().Text += t;
        else
            tokens.append({QChar(), 0, t});
    };
    for (int i = 0; i < code.size();) {
        const QChar c = code[i];
        const QChar l = c.toLower();
        if (c == '"') {
            const int end = code.indexOf('"', i + 1);
            literal(code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1));
            i = end < 0 ? code.size() : end + 1;
        } else if (c == '\\' && i + 1 < code.size()) {
            literal(code.mid(i + 1, 1));
            i += 2;
        } else if (c == '[') {
            const int end = code.indexOf(']', i);
            const QString inner = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            if (!inner.isEmpty() && inner.count('h') == inner.size()) {
                tokens.append({QChar('e'), int(inner.size()), QString()});
                any = true;
            }
            i = end < 0 ? code.size() : end + 1;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            tokens.append({QChar('a'), 0, QStringLiteral("AM/PM")});
            i += 5;
        } else if (code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            tokens.append({QChar('a'), 0, QStringLiteral("A/P")});
            i += 3;
        } else if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's') {
            int n = 0;
            while (i + n < code.size() && code[i + n].toLower() == l)
                ++n;
            tokens.append({l, n, QString()});
            any = true;
            i += n;
        } else if (c == '.' && i + 1 < code.size() && code[i + 1] == '0' && !tokens.isEmpty() &&
                   tokens.last().Kind == 's') {
            while (i + 1 < code.size() && code[i + 1] == '0')
                ++i; // fractions of seconds are not shown
            ++i;
        } else if (c == '_' || c == '*') {
            i += 2; // spacing and fill
        } else {
            literal(QString(c));
            ++i;
        }
    }
    if (!any)
        return {};
    // "m" next to hours or seconds is minutes.
    for (int k = 0; k < tokens.size(); ++k) {
        if (tokens[k].Kind != 'm')
            continue;
        QChar before, after;
        for (int j = k - 1; j >= 0 && before.isNull(); --j)
            if (!tokens[j].Kind.isNull() && tokens[j].Kind != 'a')
                before = tokens[j].Kind;
        for (int j = k + 1; j < tokens.size() && after.isNull(); ++j)
            if (!tokens[j].Kind.isNull() && tokens[j].Kind != 'a')
                after = tokens[j].Kind;
        if (before == 'h' || before == 'e' || after == 's')
            tokens[k].Kind = 'n';
    }
    return tokens;
}

// A serial date-time under a date or time format.
QString FormatDateTime(double serial, const QList<TToken> &tokens, bool date1904)
{
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    const qint64 days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const qint64 inDay = seconds - days * 86400;
    const QDate date = (date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)).addDays(days);
    const QTime time = QTime(0, 0).addSecs(int(inDay));
    bool twelve = false;
    for (const TToken &t : tokens)
        twelve = twelve || t.Kind == 'a';
    auto pad = [](qint64 v, int n) { return QStringLiteral("%1").arg(v, n >= 2 ? 2 : 1, 10, QLatin1Char('0')); };
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char *const weekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    QString out;
    for (const TToken &t : tokens) {
        switch (t.Kind.unicode()) {
        case 'y':
            out += t.Count <= 2 ? pad(date.year() % 100, 2) : QString::number(date.year());
            break;
        case 'm':
            if (t.Count >= 4)
                out += QString::fromLatin1(months[date.month() - 1]);
            else if (t.Count == 3)
                out += QString::fromLatin1(months[date.month() - 1]).left(3);
            else
                out += pad(date.month(), t.Count);
            break;
        case 'd':
            if (t.Count >= 4)
                out += QString::fromLatin1(weekdays[date.dayOfWeek() - 1]);
            else if (t.Count == 3)
                out += QString::fromLatin1(weekdays[date.dayOfWeek() - 1]).left(3);
            else
                out += pad(date.day(), t.Count);
            break;
        case 'h': {
            int h = time.hour();
            if (twelve)
                h = h % 12 == 0 ? 12 : h % 12;
            out += pad(h, t.Count);
            break;
        }
        case 'e':
            out += pad(seconds / 3600, t.Count);
            break;
        case 'n':
            out += pad(time.minute(), t.Count);
            break;
        case 's':
            out += pad(time.second(), t.Count);
            break;
        case 'a':
            if (t.Text == QLatin1String("A/P"))
                out += time.hour() < 12 ? "A" : "P";
            else
                out += time.hour() < 12 ? "AM" : "PM";
            break;
        default:
            out += t.Text;
        }
    }
    return out;
}

} // namespace

namespace {

int ColumnOf(QStringView letters)
{
    constexpr int MaxColumns = TXlsxReader::MaxColumns;
    int n = 0;
    for (const QChar c : letters) {
        const QChar u = c.toUpper();
        if (u < 'A' || u > 'Z')
            return 0;
        if (n <= MaxColumns)
            n = qMin(n * 26 + (u.unicode() - 'A' + 1), MaxColumns + 1);
    }
    return n;
}

} // namespace

int TXlsxReader::ColumnNumber(const QString &letters)
{
    return ColumnOf(letters);
}

QString TXlsxReader::GeneralNumber(const QString &stored)
{
    bool ok = false;
    const double d = stored.trimmed().toDouble(&ok);
    if (!ok)
        return stored;
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    QString s = QString::number(d, 'g', 15);
    return s;
}

bool TXlsxReader::ReadEntry(QuaZip &zip, qint64 limit, QByteArray *data, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    data->clear();
    if (StatedSize(zip) > limit) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    TBoundedEntry entry(&zip, limit);
    if (!entry.Start())
        return false;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = entry.read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        data->append(chunk, n);
    }
    if (!entry.Finish()) {
        if (tooLarge)
            *tooLarge = entry.Over();
        data->clear();
        return false;
    }
    return true;
}

const TXlsxReader::TSheet *TXlsxReader::SheetAt(int sheet) const
{
    return sheet >= 0 && sheet < FSheets.size() ? &FSheets[sheet] : nullptr;
}

QString TXlsxReader::Cell(int sheet, int row, int column) const
{
    const TSheet *s = SheetAt(sheet);
    if (!s)
        return QString();
    const auto it = std::lower_bound(s->Cells.begin(), s->Cells.end(), std::pair(row, column),
                                     [](const TCell &c, const std::pair<int, int> &key) {
                                         return std::pair(c.Row, c.Column) < key;
                                     });
    return it != s->Cells.end() && it->Row == row && it->Column == column ? it->Text : QString();
}

bool TXlsxReader::NoResult(int sheet, int row, int column) const
{
    const TSheet *s = SheetAt(sheet);
    return s && std::binary_search(s->NoResult.begin(), s->NoResult.end(), std::pair(row, column));
}

bool TXlsxReader::ErrorValue(int sheet, int row, int column) const
{
    const TSheet *s = SheetAt(sheet);
    return s && std::binary_search(s->Errors.begin(), s->Errors.end(), std::pair(row, column));
}

QString TXlsxReader::CellName(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

QList<int> TXlsxReader::RowNumbers(int sheet) const
{
    QList<int> rows;
    if (const TSheet *s = SheetAt(sheet))
        for (const TCell &c : s->Cells)
            if (rows.isEmpty() || rows.last() != c.Row)
                rows << c.Row;
    return rows;
}

QStringList TXlsxReader::Row(int sheet, int row) const
{
    QStringList cells;
    const TSheet *s = SheetAt(sheet);
    if (!s)
        return cells;
    auto it = std::lower_bound(s->Cells.begin(), s->Cells.end(), row,
                               [](const TCell &c, int r) { return c.Row < r; });
    for (; it != s->Cells.end() && it->Row == row; ++it) {
        while (cells.size() < it->Column - 1)
            cells << QString();
        cells << it->Text;
    }
    return cells;
}

QList<QStringList> TXlsxReader::Rows(int sheet) const
{
    QList<QStringList> rows;
    const TSheet *s = SheetAt(sheet);
    if (!s)
        return rows;
    rows.resize(s->LastRow);
    for (const int r : RowNumbers(sheet))
        rows[r - 1] = Row(sheet, r);
    return rows;
}

namespace {

// One entry of the archive's directory.
struct TEntryRef
{
    QString Name;
    quint64 DirPos = 0;   // of its central record, as the unzip library counts it
    quint64 Number = 0;   // its place in the directory
    quint64 LocalPos = 0; // of its local header in the file
    quint64 Size = 0;     // the unpacked size the directory states
};

// The archive's directory, read once: entries by their lower-case names (the first
// of a name, as a search from the start finds it).
struct TArchive
{
    QHash<QString, TEntryRef> Entries;
    qint64 Stated = 0; // what the entries claim to unpack to, each within its bound

    const TEntryRef *Find(const QString &name) const
    {
        const auto it = Entries.constFind(name.toLower());
        return it == Entries.constEnd() ? nullptr : &*it;
    }
};

quint16 Le16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 Le32(const uchar *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
quint64 Le64(const uchar *p) { return quint64(Le32(p)) | (quint64(Le32(p + 4)) << 32); }

// Reads `n` bytes at `pos` of the file (fewer at its end).
QByteArray ReadAt(QFile &file, qint64 pos, qint64 n)
{
    if (pos < 0 || !file.seek(pos))
        return QByteArray();
    return file.read(n);
}

enum TScan { ScanRead, ScanNotZip, ScanRefused };

// Reads the archive's directory within the reader's bounds: at most MaxEntries
// entries, none with an extra field or comment beyond MaxEntryExtraBytes. It is
// read from memory in one pass (the unzip library walks the directory from its
// start for every part it looks up, reading an extra field two bytes at a time)
// and checks the watcher's cancel as it goes. ScanNotZip: no end record (the file
// is then no archive at all).
TScan ScanArchive(QFile &file, TXlsxWatch *watch, TArchive *out, TXlsxRefusal *refusal)
{
    auto refuse = [refusal](TXlsxRefusal::TKind kind, qint64 limit, const QString &part = QString()) {
        refusal->Kind = kind;
        refusal->Limit = limit;
        refusal->Part = part;
        return ScanRefused;
    };
    const qint64 size = file.size();
    if (size < 22)
        return ScanNotZip;
    // The end record: within the last 64 KB and 22 bytes (its comment is at most 64 KB).
    const qint64 tailPos = qMax<qint64>(0, size - (22 + 0xFFFF));
    const QByteArray tail = ReadAt(file, tailPos, size - tailPos);
    qsizetype at = tail.size() - 22;
    const QByteArrayView endSig("PK\x05\x06", 4);
    while (at >= 0 && QByteArrayView(tail.constData() + at, 4) != endSig)
        --at;
    if (at < 0)
        return ScanNotZip;
    const uchar *end = reinterpret_cast<const uchar *>(tail.constData()) + at;
    quint64 entries = Le16(end + 10);
    quint64 dirSize = Le32(end + 12);
    quint64 dirOffset = Le32(end + 16);
    qint64 centralPos = tailPos + at;
    if (entries == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
        // A zip64 archive: its locator stands just before the end record.
        const QByteArray locator = ReadAt(file, centralPos - 20, 20);
        if (locator.size() == 20 && locator.startsWith(QByteArrayView("PK\x06\x07", 4))) {
            const qint64 recordPos = qint64(qMin<quint64>(Le64(reinterpret_cast<const uchar *>(locator.constData()) + 8),
                                                           quint64(size)));
            const QByteArray record = ReadAt(file, recordPos, 56);
            if (record.size() != 56 || !record.startsWith(QByteArrayView("PK\x06\x06", 4)))
                return refuse(TXlsxRefusal::Damaged, 0);
            const uchar *r = reinterpret_cast<const uchar *>(record.constData());
            entries = Le64(r + 32);
            dirSize = Le64(r + 40);
            dirOffset = Le64(r + 48);
            centralPos = recordPos;
        }
    }
    if (entries > quint64(TXlsxReader::MaxEntries))
        return refuse(TXlsxRefusal::Entries, TXlsxReader::MaxEntries);
    // Each record holds at least 46 bytes, and no more than its name (up to 64 KB)
    // and two fields within the bound.
    const quint64 longest = 46 + 0xFFFF + 2 * quint64(TXlsxReader::MaxEntryExtraBytes);
    if (dirSize > quint64(size) || dirOffset > quint64(size) || dirOffset + dirSize > quint64(centralPos) ||
        dirSize < entries * 46 || dirSize > entries * longest)
        return refuse(TXlsxRefusal::Damaged, 0);
    // Bytes before the archive (a stub in front of it) shift every offset it states.
    const qint64 before = centralPos - qint64(dirOffset + dirSize);
    const QByteArray dir = ReadAt(file, qint64(dirOffset) + before, qint64(dirSize));
    if (quint64(dir.size()) != dirSize)
        return refuse(TXlsxRefusal::Damaged, 0);
    const uchar *d = reinterpret_cast<const uchar *>(dir.constData());
    quint64 pos = 0;
    out->Entries.reserve(qsizetype(entries));
    for (quint64 i = 0; i < entries; ++i) {
        if (watch && (i & 255) == 0 && watch->Cancel.load(std::memory_order_relaxed))
            return refuse(TXlsxRefusal::Cancelled, 0);
        if (pos + 46 > dirSize || Le32(d + pos) != 0x02014b50)
            return refuse(TXlsxRefusal::Damaged, 0);
        const uchar *h = d + pos;
        const quint64 nameLength = Le16(h + 28), extraLength = Le16(h + 30), commentLength = Le16(h + 32);
        if (pos + 46 + nameLength + extraLength + commentLength > dirSize)
            return refuse(TXlsxRefusal::Damaged, 0);
        TEntryRef e;
        e.Name = QString::fromUtf8(reinterpret_cast<const char *>(h + 46), qsizetype(nameLength));
        if (extraLength > quint64(TXlsxReader::MaxEntryExtraBytes) ||
            commentLength > quint64(TXlsxReader::MaxEntryExtraBytes))
            return refuse(TXlsxRefusal::Damaged, 0, e.Name);
        e.Size = Le32(h + 24);
        quint64 local = Le32(h + 42);
        // Sizes and the offset that do not fit stand in the zip64 extra field, in
        // this order, each only when its own field is full.
        if (e.Size == 0xFFFFFFFF || Le32(h + 20) == 0xFFFFFFFF || local == 0xFFFFFFFF) {
            const uchar *x = h + 46 + nameLength, *xEnd = x + extraLength;
            while (x + 4 <= xEnd) {
                const quint16 id = Le16(x), length = Le16(x + 2);
                if (x + 4 + length > xEnd)
                    break;
                if (id == 0x0001) {
                    const uchar *v = x + 4, *vEnd = v + length;
                    if (e.Size == 0xFFFFFFFF && v + 8 <= vEnd) {
                        e.Size = Le64(v);
                        v += 8;
                    }
                    if (Le32(h + 20) == 0xFFFFFFFF && v + 8 <= vEnd)
                        v += 8;
                    if (local == 0xFFFFFFFF && v + 8 <= vEnd)
                        local = Le64(v);
                    break;
                }
                x += 4 + length;
            }
        }
        e.DirPos = dirOffset + pos;
        e.Number = i;
        e.LocalPos = local + quint64(before);
        out->Stated += qint64(qMin<quint64>(e.Size, quint64(TXlsxReader::MaxEntryBytes)));
        const QString key = e.Name.toLower();
        if (!out->Entries.contains(key))
            out->Entries.insert(key, e);
        pos += 46 + nameLength + extraLength + commentLength;
    }
    out->Stated = qMin(out->Stated, TXlsxReader::MaxWorkbookBytes);
    return ScanRead;
}

// A relationship's target as the archive entry it names: relative to the folder
// of the part whose relationships name it ("" for the package), or from the root
// when it starts with "/"; ".." and "." steps resolved, escapes decoded.
QString EntryOfTarget(const QString &folder, const QString &target)
{
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    const QString path = decoded.startsWith(QLatin1Char('/')) ? decoded.mid(1) : folder + decoded;
    QStringList steps;
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("."))
            continue;
        if (step == QLatin1String("..")) {
            if (!steps.isEmpty())
                steps.removeLast();
            continue;
        }
        steps << step;
    }
    return steps.join(QLatin1Char('/'));
}

// The folder of a part ("xl/" for "xl/workbook.xml") and the part of its relationships.
QString FolderOfPart(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}
QString RelsPartOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return FolderOfPart(part) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// The last step of a relationship type ("sharedStrings" of ".../relationships/sharedStrings").
QStringView RelTypeName(QStringView type)
{
    const qsizetype slash = type.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? type : type.mid(slash + 1);
}

// Reads the parts of one workbook within the reader's bounds, keeping count of
// what has been unpacked and of the items kept.
struct TPartReader
{
    QuaZip &Zip;
    const TArchive &Archive;
    QFile &File; // the same archive, for the local headers
    QString FileName;
    TXlsxRefusal *Refusal;
    QString *Error;
    TXlsxWatch *Watch = nullptr;
    qint64 Unpacked = 0;
    qint64 Items = 0;

    bool Refuse(TXlsxRefusal::TKind kind, qint64 limit, const QString &part = QString())
    {
        Refusal->Kind = kind;
        Refusal->Limit = limit;
        Refusal->Part = part;
        *Error = TXlsxReader::RefusalText(FileName, *Refusal);
        return false;
    }
    // Counts one more kept item; false (refused) beyond the bound.
    bool Item()
    {
        return ++Items <= TXlsxReader::MaxItems || Refuse(TXlsxRefusal::Items, TXlsxReader::MaxItems);
    }
    // Counts the bytes and cells of a part once more (a part named by another sheet).
    bool Count(qint64 bytes, qint64 items)
    {
        Unpacked += bytes;
        Items += items;
        if (Unpacked > TXlsxReader::MaxWorkbookBytes)
            return Refuse(TXlsxRefusal::WorkbookSize, TXlsxReader::MaxWorkbookBytes);
        return Items <= TXlsxReader::MaxItems || Refuse(TXlsxRefusal::Items, TXlsxReader::MaxItems);
    }

    enum TResult { Missing, Done, Failed, Unsure };
    enum TBody { Kept, Refused, Unread };
    // Runs `body` over the part `name` as it inflates: Kept when it read the part
    // (an error of its XML in *xmlError), Refused when it refused the part itself,
    // Unread when the part is to be read again another way (then nothing is
    // counted). *bytes gets the part's unpacked size.
    template <class F>
    TResult Read(const QString &name, F body, qint64 *bytes)
    {
        const TEntryRef *found = Archive.Find(name);
        if (!found)
            return Missing;
        // The local header's extra field is held to the directory's bound as well.
        const QByteArray local = ReadAt(File, qint64(found->LocalPos), 30);
        if (local.size() != 30 || !local.startsWith(QByteArrayView("PK\x03\x04", 4)) ||
            Le16(reinterpret_cast<const uchar *>(local.constData()) + 28) > TXlsxReader::MaxEntryExtraBytes) {
            Refuse(TXlsxRefusal::Damaged, 0, name);
            return Failed;
        }
        unz64_file_pos place{found->DirPos, found->Number};
        if (unzGoToFilePos64(Zip.getUnzFile(), &place) != UNZ_OK) {
            Refuse(TXlsxRefusal::Damaged, 0, name);
            return Failed;
        }
        const qint64 room = TXlsxReader::MaxWorkbookBytes - Unpacked;
        const qint64 limit = qMin(TXlsxReader::MaxEntryBytes, room);
        auto refuseSize = [&] {
            if (limit < TXlsxReader::MaxEntryBytes)
                Refuse(TXlsxRefusal::WorkbookSize, TXlsxReader::MaxWorkbookBytes);
            else
                Refuse(TXlsxRefusal::EntrySize, TXlsxReader::MaxEntryBytes, name);
            return Failed;
        };
        if (StatedSize(Zip) > limit)
            return refuseSize(); // refused before anything is unpacked
        TBoundedEntry entry(&Zip, limit, Watch);
        if (!entry.Start()) {
            Refuse(TXlsxRefusal::Damaged, 0, name);
            return Failed;
        }
        QString xmlError;
        const TBody read = body(entry, &xmlError);
        // What the parser left is read as well, so that the check sum covers the part
        // (a damage is named as such, though it may also have broken the XML).
        const bool whole = read == Kept && entry.Finish();
        if (entry.Cancelled()) {
            Refuse(TXlsxRefusal::Cancelled, 0);
            return Failed;
        }
        if (entry.Over())
            return refuseSize();
        if (entry.Damaged()) {
            Refuse(TXlsxRefusal::Damaged, 0, name);
            return Failed;
        }
        if (read == Unread)
            return Unsure;
        Unpacked += entry.Inflated();
        if (bytes)
            *bytes = entry.Inflated();
        if (read == Refused)
            return Failed;
        if (!xmlError.isEmpty()) {
            *Error = QStringLiteral("%1: %2").arg(FileName, xmlError);
            return Failed;
        }
        return whole ? Done : Failed;
    }
    // Runs `parse` over the part `name` with the XML reader. `parse` returns false
    // when it refused the part itself.
    template <class F>
    TResult Parse(const QString &name, F parse, qint64 *bytes = nullptr)
    {
        return Read(
            name,
            [&](QIODevice &device, QString *xmlError) {
                QXmlStreamReader x(&device);
                if (!parse(x))
                    return Refused;
                if (x.hasError())
                    *xmlError = x.errorString();
                return Kept;
            },
            bytes);
    }
};

} // namespace

QString TXlsxReader::RefusalText(const QString &fileName, const TXlsxRefusal &refusal)
{
    switch (refusal.Kind) {
    case TXlsxRefusal::Rows:
        return QStringLiteral("%1: a row number is beyond the last row a workbook may have (%2)")
            .arg(fileName)
            .arg(refusal.Limit);
    case TXlsxRefusal::Columns:
        return QStringLiteral("%1: a column is beyond the last column a workbook may have (%2, XFD)")
            .arg(fileName)
            .arg(refusal.Limit);
    case TXlsxRefusal::EntrySize:
        return QStringLiteral("%1: the part %3 unpacks to more than %2 MB")
            .arg(fileName)
            .arg(refusal.Limit / (1024 * 1024))
            .arg(refusal.Part);
    case TXlsxRefusal::WorkbookSize:
        return QStringLiteral("%1: the workbook unpacks to more than %2 MB")
            .arg(fileName)
            .arg(refusal.Limit / (1024 * 1024));
    case TXlsxRefusal::Items:
        return QStringLiteral("%1: the workbook holds more than %2 cells, texts and formats")
            .arg(fileName)
            .arg(refusal.Limit);
    case TXlsxRefusal::Sheets:
        return QStringLiteral("%1: the workbook names more than %2 sheets").arg(fileName).arg(refusal.Limit);
    case TXlsxRefusal::Damaged:
        return QStringLiteral("%1: the workbook is damaged (part %2)").arg(fileName, refusal.Part);
    case TXlsxRefusal::Cancelled:
        return QStringLiteral("%1: the reading was cancelled").arg(fileName);
    case TXlsxRefusal::Entries:
        return QStringLiteral("%1: the workbook holds more than %2 archive entries").arg(fileName).arg(refusal.Limit);
    case TXlsxRefusal::None:
        break;
    }
    return QString();
}

// One reading of a package: the parts its content types and relationships name,
// the workbook's sheets, shared strings and cell formats, then each sheet part.
// Each step returns false once the package is refused (Fail has said why).
namespace {

// TSheetOut: the reader's sheet (its cells and formula cells without a result).
template <class TSheetOut>
struct TPackage
{
    using TSheet = TSheetOut;
    using TCell = typename decltype(TSheetOut::Cells)::value_type;
    // Relationships of a part: id -> (type, entry), external targets left out.
    struct TRel
    {
        QString Type;
        QString Part;
    };
    // One sheet part's rows and cells, in the order either reading hands them over
    // (the fast scan calls Row, CellStart and CellEnd by these names).
    struct TSheetBuilder
    {
        TPackage &P;
        TSheet Sheet;
        qint64 Items = 0; // cells of the part, shown or not
        int RowNo = 0;
        int LastColumn = 0; // of the current row
        bool BadShared = false; // a cell pointing at a shared string the workbook does not hold

        void Reset()
        {
            Sheet = TSheet();
            Items = 0;
            RowNo = 0;
            LastColumn = 0;
            BadShared = false;
        }
        bool Row(QStringView r);
        bool CellStart(QStringView ref);
        void CellEnd(const TCellRead &c);
        QString SharedText(const QString &value);
    };

    QStringList &Names;
    QList<TSheetOut> &Sheets;
    const QString &FileName;
    QString *Error;
    QString Reason;
    TPartReader *Parts = nullptr;
    const TArchive *Archive = nullptr;
    QString WorkbookPart = QStringLiteral("xl/workbook.xml");
    QMap<QString, TRel> Targets; // relationship id -> part of the workbook
    QStringList SheetParts;
    bool Date1904 = false;
    QStringList Shared;
    // Cell formats (index of the s attribute) -> the date or time tokens of their
    // number format; formats that show no date or time have none.
    QList<QList<TToken>> XfTokens;

    bool Fail(const QString &why = QString());
    bool Damaged(const QString &part);
    static QString PartOfType(const QMap<QString, TRel> &rels, QLatin1StringView type);
    auto RelsReader(const QString &folder, QMap<QString, TRel> *rels);
    bool ReadContentTypes();
    bool FindWorkbook();
    bool ReadWorkbookRels();
    bool ReadWorkbook();
    bool ReadSharedStrings();
    bool ReadStyles();
    bool ReadSheets();
    TPartReader::TResult ReadSheetPart(const QString &part, TSheetBuilder &builder, qint64 *bytes);
    static void TidyCells(TSheet &sheet);
};

template <class TSheetOut>
bool TPackage<TSheetOut>::Fail(const QString &why)
{
    if (Error)
        *Error = why.isEmpty() ? Reason : why;
    qCInfo(lcWorkbookRead).noquote() << "refused" << FileName << "-" << (why.isEmpty() ? Reason : why);
    Names.clear();
    Sheets.clear();
    return false;
}

template <class TSheetOut>
bool TPackage<TSheetOut>::Damaged(const QString &part)
{
    Parts->Refuse(TXlsxRefusal::Damaged, 0, part);
    return Fail();
}

// The first relationship of a type, or "".
template <class TSheetOut>
QString TPackage<TSheetOut>::PartOfType(const QMap<QString, TRel> &rels, QLatin1StringView type)
{
    for (const TRel &r : rels)
        if (r.Type == type)
            return r.Part;
    return QString();
}

template <class TSheetOut>
auto TPackage<TSheetOut>::RelsReader(const QString &folder, QMap<QString, TRel> *rels)
{
    return [parts = Parts, folder, rels](QXmlStreamReader &x) {
        while (More(x)) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                if (!parts->Item())
                    return false;
                const QXmlStreamAttributes a = x.attributes();
                if (a.value("TargetMode").compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
                    continue;
                rels->insert(a.value("Id").toString(), {RelTypeName(a.value("Type")).toString(),
                                                       EntryOfTarget(folder, a.value("Target").toString())});
            }
        }
        return true;
    };
}

// The package names its parts in its content types; each one named must be there.
template <class TSheetOut>
bool TPackage<TSheetOut>::ReadContentTypes()
{
    const QString contentTypes = QStringLiteral("[Content_Types].xml");
    if (!Archive->Find(contentTypes)) {
        if (!Archive->Find(QStringLiteral("xl/workbook.xml")))
            return Fail(QStringLiteral("%1: no workbook part").arg(FileName));
        return Damaged(contentTypes);
    }
    QString missingPart;
    auto readTypes = [&](QXmlStreamReader &x) {
        while (More(x)) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Override")) {
                if (!Parts->Item())
                    return false;
                const QString part = EntryOfTarget(QString(), x.attributes().value("PartName").toString());
                if (missingPart.isEmpty() && !Archive->Find(part))
                    missingPart = part;
            }
        }
        return true;
    };
    if (Parts->Parse(contentTypes, readTypes) != TPartReader::Done)
        return Fail();
    if (!missingPart.isEmpty())
        return Damaged(missingPart);
    return true;
}

// The workbook, as the package's relationships name it (xl/workbook.xml in a
// package that has none).
template <class TSheetOut>
bool TPackage<TSheetOut>::FindWorkbook()
{
    QMap<QString, TRel> packageRels;
    switch (Parts->Parse(QStringLiteral("_rels/.rels"), RelsReader(QString(), &packageRels))) {
    case TPartReader::Missing:
        break;
    case TPartReader::Failed:
    case TPartReader::Unsure:
        return Fail();
    case TPartReader::Done:
        WorkbookPart = PartOfType(packageRels, QLatin1StringView("officeDocument"));
        if (WorkbookPart.isEmpty())
            return Damaged(QStringLiteral("_rels/.rels"));
        if (!Archive->Find(WorkbookPart))
            return Damaged(WorkbookPart);
        break;
    }
    return true;
}

// Relationship id -> part of the workbook; each part they name must be there.
template <class TSheetOut>
bool TPackage<TSheetOut>::ReadWorkbookRels()
{
    const QString workbookRels = RelsPartOf(WorkbookPart);
    switch (Parts->Parse(workbookRels, RelsReader(FolderOfPart(WorkbookPart), &Targets))) {
    case TPartReader::Missing:
        return Archive->Find(WorkbookPart) ? Damaged(workbookRels)
                                           : Fail(QStringLiteral("%1: no workbook part").arg(FileName));
    case TPartReader::Failed:
    case TPartReader::Unsure:
        return Fail();
    case TPartReader::Done:
        break;
    }
    for (const TRel &r : std::as_const(Targets))
        if (!Archive->Find(r.Part))
            return Damaged(r.Part);
    return true;
}

// The sheets' names and parts, and the date system.
template <class TSheetOut>
bool TPackage<TSheetOut>::ReadWorkbook()
{
    bool unnamedSheet = false; // a sheet that no relationship names
    auto readWorkbook = [&](QXmlStreamReader &x) {
        while (More(x)) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value("date1904").toString();
                Date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            }
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                if (Names.size() >= TXlsxReader::MaxSheets)
                    return Parts->Refuse(TXlsxRefusal::Sheets, TXlsxReader::MaxSheets);
                if (!Parts->Item())
                    return false;
                // Written with the format's escapes, as the cells' texts are.
                Names << XlsxTextDecoded(x.attributes().value("name"));
                QString rid;
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
                if (!Targets.contains(rid)) {
                    unnamedSheet = true;
                    return false;
                }
                SheetParts << Targets.value(rid).Part;
            }
        }
        return true;
    };
    switch (Parts->Parse(WorkbookPart, readWorkbook)) {
    case TPartReader::Missing:
        return WorkbookPart == QLatin1String("xl/workbook.xml") ? Fail(QStringLiteral("%1: no workbook part").arg(FileName))
                                                               : Damaged(WorkbookPart);
    case TPartReader::Failed:
    case TPartReader::Unsure:
        return unnamedSheet ? Damaged(WorkbookPart) : Fail();
    case TPartReader::Done:
        break;
    }
    return true;
}

// The shared strings as the workbook's relationships name them (a workbook may
// have none; one that is named is there, checked before).
template <class TSheetOut>
bool TPackage<TSheetOut>::ReadSharedStrings()
{
    auto readShared = [&](QXmlStreamReader &x) {
        while (More(x)) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                if (!Parts->Item())
                    return false;
                Shared << StringItem(x);
            }
        }
        return true;
    };
    const QString sharedPart = PartOfType(Targets, QLatin1StringView("sharedStrings"));
    if (!sharedPart.isEmpty() && Parts->Parse(sharedPart, readShared) != TPartReader::Done)
        return Fail();
    return true;
}

// The cell formats' date and time tokens, from the styles the relationships name.
template <class TSheetOut>
bool TPackage<TSheetOut>::ReadStyles()
{
    auto readStyles = [&](QXmlStreamReader &x) {
        QMap<int, QString> custom;
        bool inXfs = false;
        while (More(x)) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt")) {
                if (!Parts->Item())
                    return false;
                custom.insert(x.attributes().value("numFmtId").toInt(), x.attributes().value("formatCode").toString());
            } else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                if (!Parts->Item())
                    return false;
                const int id = x.attributes().value("numFmtId").toInt();
                XfTokens << DateTokens(custom.contains(id) ? custom.value(id) : BuiltInFormat(id));
            }
        }
        return true;
    };
    const QString stylesPart = PartOfType(Targets, QLatin1StringView("styles"));
    if (!stylesPart.isEmpty() && Parts->Parse(stylesPart, readStyles) != TPartReader::Done)
        return Fail();
    return true;
}

template <class TSheetOut>
bool TPackage<TSheetOut>::TSheetBuilder::Row(QStringView r)
{
    bool numbered = false;
    const qint64 n = r.toLongLong(&numbered);
    const bool digits = !r.isEmpty() && std::all_of(r.begin(), r.end(), [](QChar c) { return c.isDigit(); });
    if ((numbered && n > TXlsxReader::MaxRows) || (!numbered && digits))
        return P.Parts->Refuse(TXlsxRefusal::Rows, TXlsxReader::MaxRows);
    RowNo = numbered && n > 0 ? int(n) : RowNo + 1;
    if (RowNo > TXlsxReader::MaxRows)
        return P.Parts->Refuse(TXlsxRefusal::Rows, TXlsxReader::MaxRows);
    Sheet.LastRow = qMax(Sheet.LastRow, RowNo);
    LastColumn = 0;
    return true;
}

template <class TSheetOut>
bool TPackage<TSheetOut>::TSheetBuilder::CellStart(QStringView ref)
{
    int col = 0;
    if (!ref.isEmpty()) {
        qsizetype i = 0;
        while (i < ref.size() && ref[i].isLetter())
            ++i;
        col = ColumnOf(ref.left(i));
    }
    if (col <= 0)
        col = LastColumn + 1;
    if (col > TXlsxReader::MaxColumns)
        return P.Parts->Refuse(TXlsxRefusal::Columns, TXlsxReader::MaxColumns);
    LastColumn = col;
    if (RowNo == 0) {
        RowNo = 1;
        Sheet.LastRow = qMax(Sheet.LastRow, 1);
    }
    return P.Parts->Item();
}

template <class TSheetOut>
QString TPackage<TSheetOut>::TSheetBuilder::SharedText(const QString &value)
{
    bool number = false;
    const qint64 index = value.trimmed().toLongLong(&number);
    if (!value.isEmpty() && (!number || index < 0 || index >= P.Shared.size())) {
        BadShared = true;
        return QString();
    }
    return P.Shared.value(index);
}

template <class TSheetOut>
void TPackage<TSheetOut>::TSheetBuilder::CellEnd(const TCellRead &c)
{
    QString shown;
    if (c.Inline)
        shown = c.Text;
    else if (c.Type == QLatin1String("s"))
        shown = SharedText(c.Value);
    else if (c.Type == QLatin1String("str"))
        shown = XlsxTextDecoded(c.Value);
    else if (c.Type == QLatin1String("e"))
        shown = c.Value;
    else if (c.Type == QLatin1String("b"))
        shown = c.Value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    else if (!c.Value.isEmpty()) {
        bool number = false;
        const double d = c.Value.trimmed().toDouble(&number);
        const QList<TToken> tokens = P.XfTokens.value(c.Style);
        shown = number && !tokens.isEmpty() && d >= 0 && d < 2958466 ? FormatDateTime(d, tokens, P.Date1904)
                                                                    : TXlsxReader::GeneralNumber(c.Value);
    }
    if (c.Type == QLatin1String("e"))
        Sheet.Errors.emplace_back(RowNo, LastColumn);
    if (!shown.isEmpty())
        Sheet.Cells.append({RowNo, LastColumn, shown});
    // A formula whose result was never stored (a writer that does not calculate
    // leaves <v> out or empty): its cell shows nothing, which is not its value.
    // A text result may be empty; any other needs a value.
    else if (c.Formula && !c.Inline && !(c.HasValue && (c.Type == QLatin1String("str") || c.Type == QLatin1String("s"))))
        Sheet.NoResult.emplace_back(RowNo, LastColumn);
    ++Items;
}

// One sheet part: its cells in order, empty ones too (they keep a row's width).
// The part is read by the fast scan, or again by the XML reader where the scan is
// unsure; both hand their rows and cells to the builder.
template <class TSheetOut>
TPartReader::TResult TPackage<TSheetOut>::ReadSheetPart(const QString &part, TSheetBuilder &builder, qint64 *bytes)
{
    const qint64 items = Parts->Items;
    auto scanSheet = [&](QIODevice &device, QString *) {
        switch (TSheetScan<TSheetBuilder>(device, builder).Run()) {
        case TSheetScan<TSheetBuilder>::Read:
            return TPartReader::Kept;
        case TSheetScan<TSheetBuilder>::Refused:
            return TPartReader::Refused;
        case TSheetScan<TSheetBuilder>::Unsure:
            break;
        }
        return TPartReader::Unread;
    };
    auto readSheet = [&](QXmlStreamReader &x) {
        while (More(x)) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("row")) {
                if (!builder.Row(x.attributes().value("r")))
                    return false;
                continue;
            }
            if (x.name() != QLatin1String("c"))
                continue;
            const QXmlStreamAttributes attributes = x.attributes();
            if (!builder.CellStart(attributes.value("r")))
                return false;
            TCellRead cell;
            cell.Type = attributes.value("t").toString();
            cell.Style = attributes.value("s").toInt();
            while (More(x)) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v")) {
                        cell.Value = x.readElementText();
                        cell.HasValue = true;
                    } else if (x.name() == QLatin1String("f"))
                        cell.Formula = true;
                    else if (x.name() == QLatin1String("is")) {
                        cell.Text = StringItem(x);
                        cell.Inline = true;
                    }
                } else if (x.isEndElement() && x.name() == QLatin1String("c"))
                    break;
            }
            builder.CellEnd(cell);
        }
        return true;
    };
    TPartReader::TResult result = Parts->Read(part, scanSheet, bytes);
    if (result == TPartReader::Unsure) {
        builder.Reset();
        Parts->Items = items;
        result = Parts->Parse(part, readSheet, bytes);
    }
    return result;
}

// Rows in order, cells in order within a row; of two cells in one place the later stays.
template <class TSheetOut>
void TPackage<TSheetOut>::TidyCells(TSheet &sheet)
{
    std::stable_sort(sheet.Cells.begin(), sheet.Cells.end(), [](const TCell &a, const TCell &b) {
        return std::pair(a.Row, a.Column) < std::pair(b.Row, b.Column);
    });
    QList<TCell> cells;
    cells.reserve(sheet.Cells.size());
    for (const TCell &c : std::as_const(sheet.Cells)) {
        if (!cells.isEmpty() && cells.last().Row == c.Row && cells.last().Column == c.Column)
            cells.last() = c;
        else
            cells << c;
    }
    sheet.Cells = cells;
    std::sort(sheet.NoResult.begin(), sheet.NoResult.end());
    std::sort(sheet.Errors.begin(), sheet.Errors.end());
}

// Each part is read once, however many sheets name it.
template <class TSheetOut>
bool TPackage<TSheetOut>::ReadSheets()
{
    QHash<QString, int> readParts;                      // part -> index of the first sheet on it
    QHash<QString, std::pair<qint64, qint64>> partSize; // part -> unpacked bytes, cells
    for (const QString &part : std::as_const(SheetParts)) {
        const QString key = part.toLower();
        if (readParts.contains(key)) {
            const std::pair<qint64, qint64> size = partSize.value(key);
            if (!Parts->Count(size.first, size.second))
                return Fail();
            Sheets << Sheets.at(readParts.value(key));
            continue;
        }
        TSheetBuilder builder{*this};
        qint64 bytes = 0;
        switch (ReadSheetPart(part, builder, &bytes)) {
        case TPartReader::Missing:
            return Damaged(part);
        case TPartReader::Failed:
        case TPartReader::Unsure:
            return Fail();
        case TPartReader::Done:
            break;
        }
        if (builder.BadShared)
            return Damaged(part);
        TidyCells(builder.Sheet);
        readParts.insert(key, Sheets.size());
        partSize.insert(key, {bytes, builder.Items});
        Sheets << builder.Sheet;
    }
    return true;
}

} // namespace

bool TXlsxReader::Open(const QString &fileName, QString *error, TXlsxWatch *watch)
{
    FNames.clear();
    FSheets.clear();
    FRefusal = TXlsxRefusal();
    TPackage<TSheet> package{FNames, FSheets, fileName, error};
    // The archive's directory first, within its bounds and cancellable; the unzip
    // library then goes to each part by its place there.
    QFile archiveFile(fileName);
    TArchive archive;
    if (!archiveFile.open(QIODevice::ReadOnly))
        return package.Fail(QStringLiteral("%1: %2").arg(fileName, archiveFile.errorString()));
    switch (ScanArchive(archiveFile, watch, &archive, &FRefusal)) {
    case ScanRefused:
        return package.Fail(RefusalText(fileName, FRefusal));
    case ScanNotZip:
        return package.Fail(QStringLiteral("%1: not a workbook (%2)").arg(fileName).arg(UNZ_BADZIPFILE));
    case ScanRead:
        break;
    }
    if (watch)
        watch->Stated = archive.Stated; // for the progress bar only
    QuaZip zip(fileName);
    if (!zip.open(QuaZip::mdUnzip))
        return package.Fail(QStringLiteral("%1: not a workbook (%2)").arg(fileName).arg(zip.getZipError()));
    zip.goToFirstFile();
    TPartReader parts{zip, archive, archiveFile, fileName, &FRefusal, &package.Reason, watch};
    package.Parts = &parts;
    package.Archive = &archive;
    if (!package.ReadContentTypes() || !package.FindWorkbook() || !package.ReadWorkbookRels()
        || !package.ReadWorkbook() || !package.ReadSharedStrings() || !package.ReadStyles() || !package.ReadSheets())
        return false;
    zip.close();
    qCInfo(lcWorkbookRead).noquote() << "read" << fileName << "-" << FSheets.size() << "sheets";
    return true;
}
