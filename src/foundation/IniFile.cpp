/*
 * Reads and writes an INI-style settings file line by line while keeping its line ends, byte-order
 * mark and layout. Every public call reads the whole file again through readText. Writes change
 * the line list in memory and put it back through writeText, which replaces the file with one
 * commit. The helpers in the anonymous namespace classify one line at a time (section header,
 * comment, key line), matching names case-insensitively. They also find a section's body range or
 * a key's line. ReadString looks through every section of a name in file order; writes, erasure
 * and the existence checks use only the first one.
 */
#include "foundation/IniFile.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file's lines without their line ends, plus the flags a rewrite needs to give back the same
// format; a file that does not exist yet is written with LF line ends and no byte-order mark.
struct IniText
{
    QStringList lines;
    bool crlf = false;
    bool bom = false;
    bool trailingNewline = true;
};

// A missing or unreadable file gives an empty text with default flags. The mark is stripped before
// the empty check, so a file holding only a mark keeps bom set. Example: "a=1\r\nb=2\r\n" gives
// crlf true and the lines "a=1", "b=2".
IniText readText(const QString &fileName)
{
    IniText t;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return t;
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF")) {
        t.bom = true;
        data.remove(0, 3);
    }
    if (data.isEmpty())
        return t;
    t.crlf = data.contains("\r\n");
    t.trailingNewline = data.endsWith('\n');
    QString text = QString::fromUtf8(data);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.lines = text.split(QLatin1Char('\n'));
    // The split leaves an empty element after the final newline; without dropping it, a rewrite
    // would add a blank line each time.
    if (t.trailingNewline && !t.lines.isEmpty() && t.lines.last().isEmpty())
        t.lines.removeLast();
    return t;
}

bool writeText(const QString &fileName, const IniText &t)
{
    const QString eol = t.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = t.lines.join(eol);
    // A non-empty list always ends with a line end on writing.
    if (!t.lines.isEmpty())
        text += eol;
    QByteArray data = text.toUtf8();
    if (t.bom)
        data.prepend("\xEF\xBB\xBF");
    // A settings file may hold a password: every file the console writes is its
    // owner's only. One it creates is made so in one step; one it rewrites is made so
    // before the new text is in it (the replacement takes the old file's mode).
    if (!QFile::exists(fileName)) {
        // O_EXCL creates the file only while it still does not exist, with mode 0600 from the
        // start; when creation fails, QSaveFile below still tries on its own.
        const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd >= 0)
            ::close(fd);
    }
    QSaveFile f(fileName);
    // When the folder cannot take a temporary file, QSaveFile writes the target in place instead
    // of renaming a new file over it.
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // (A file of another account whose folder the console may not write keeps its
    // owner's choice: only the owner can change a mode.)
    (void)::fchmod(f.handle(), S_IRUSR | S_IWUSR);
    // A failed flush of the buffered bytes is a failed write (commit alone would
    // put a cut file in place and report success).
    if (f.write(data) != data.size() || !f.flush())
        return false;
    return f.commit();
}

// Section name of a header line, or a null string when the line is not one.
QString sectionOf(const QString &line)
{
    const QString s = line.trimmed();
    if (!s.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = s.indexOf(QLatin1Char(']'));
    if (close < 0)
        return QString();
    QString name = s.mid(1, close - 1).trimmed();
    // An empty name such as "[]" must stay a non-null empty string, or the line would not count as
    // a header.
    if (name.isNull())
        name = QLatin1String("");
    return name;
}

bool isComment(const QString &line)
{
    const QString s = line.trimmed();
    return s.startsWith(QLatin1Char(';')) || s.startsWith(QLatin1Char('#'));
}

// Key and value of a key line; false for anything else.
bool keyValueOf(const QString &line, QString *key, QString *value)
{
    if (isComment(line))
        return false;
    // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c". A line "=x" has an
    // empty key and is not a key line.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return !key->isEmpty();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Range [begin, end) of the body of the first section named `section`; begin = -1 when missing.
void sectionRange(const QStringList &lines, const QString &section, int *begin, int *end)
{
    *begin = -1;
    *end = -1;
    // The body runs up to the next header of any name, or to the end of the file for the last
    // section. begin is one past the header line, so begin - 1 is the header itself.
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines.at(i));
        if (name.isNull())
            continue;
        if (*begin >= 0) {
            *end = i;
            return;
        }
        if (sameName(name, section))
            *begin = i + 1;
    }
    if (*begin >= 0)
        *end = int(lines.size());
}

int findKey(const QStringList &lines, int begin, int end, const QString &ident)
{
    for (int i = begin; i < end; ++i) {
        QString key;
        if (keyValueOf(lines.at(i), &key, nullptr) && sameName(key, ident))
            return i;
    }
    return -1;
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : FFileName(fileName) {}

QString TIniFile::ReadString(const QString &section, const QString &ident,
                             const QString &def) const
{
    // Lines before the first header belong to no section. inSection is set again at every header,
    // so a key in a later section of the same name is still found.
    const IniText t = readText(FFileName);
    bool inSection = false;
    for (const QString &line : t.lines) {
        const QString name = sectionOf(line);
        if (!name.isNull()) {
            inSection = sameName(name, section);
            continue;
        }
        if (!inSection)
            continue;
        QString key, value;
        if (keyValueOf(line, &key, &value) && sameName(key, ident))
            return value;
    }
    return def;
}

int TIniFile::ParseInteger(const QString &text, bool *ok)
{
    QString s = text.trimmed();
    bool neg = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        neg = s.startsWith(QLatin1Char('-'));
        s.remove(0, 1);
    }
    // Example: "-0x1F" sets neg, takes base 16 and parses "1F" as 31, giving -31; "$FF" gives 255.
    int base = 10;
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s.remove(0, 2);
    } else if (s.startsWith(QLatin1Char('$'))) {
        base = 16;
        s.remove(0, 1);
    }
    // Each character is checked first, so text such as "1 2", "--5" or "0x" alone is rejected
    // rather than left to toLongLong's own rules.
    bool good = !s.isEmpty();
    for (const QChar c : s)
        if (!(base == 16 ? QStringLiteral("0123456789abcdefABCDEF").contains(c) : c.isDigit()))
            good = false;
    qlonglong v = good ? s.toLongLong(&good, base) : 0;
    if (neg)
        v = -v;
    // The range is checked after negation, so "-2147483648" passes and "2147483648" fails.
    if (good && (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()))
        good = false;
    if (ok)
        *ok = good;
    return good ? int(v) : 0;
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int def) const
{
    bool ok = false;
    const int v = ParseInteger(ReadString(section, ident, QString()), &ok);
    return ok ? v : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool def) const
{
    // "2" reads as true; "yes" is not a number and gives def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &ident, double def) const
{
    bool ok = false;
    const double v = ReadString(section, ident, QString()).toDouble(&ok);
    return ok ? v : def;
}

bool TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    IniText t = readText(FFileName);
    QString v = value;
    // Line breaks become spaces, so a value can never end its line and start new key lines.
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int begin, end;
    sectionRange(t.lines, section, &begin, &end);
    if (begin < 0) {
        // A missing section goes at the end, after one blank line unless the file is empty or
        // already ends with a blank line.
        if (!t.lines.isEmpty() && !t.lines.last().trimmed().isEmpty())
            t.lines << QString();
        t.lines << QLatin1Char('[') + section + QLatin1Char(']');
        t.lines << ident + QLatin1Char('=') + v;
        return writeText(FFileName, t);
    }
    const int at = findKey(t.lines, begin, end, ident);
    if (at >= 0) {
        QString key;
        // The key keeps the file's spelling but loses the spacing around '=': "  Port = 3306"
        // becomes "Port=3307".
        keyValueOf(t.lines.at(at), &key, nullptr);
        t.lines[at] = key + QLatin1Char('=') + v;
    } else {
        int insertAt = end;
        // The new key goes after the section's last non-blank line, so blank lines separating it
        // from the next section stay below it.
        while (insertAt > begin && t.lines.at(insertAt - 1).trimmed().isEmpty())
            --insertAt;
        t.lines.insert(insertAt, ident + QLatin1Char('=') + v);
    }
    return writeText(FFileName, t);
}

bool TIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    return WriteString(section, ident, QString::number(value));
}

bool TIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    return WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::WriteFloat(const QString &section, const QString &ident, double value)
{
    // Fifteen significant digits in 'g' form, in the C locale.
    return WriteString(section, ident, QString::number(value, 'g', 15));
}

bool TIniFile::SectionExists(const QString &section) const
{
    const IniText t = readText(FFileName);
    int begin, end;
    sectionRange(t.lines, section, &begin, &end);
    return begin >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    const IniText t = readText(FFileName);
    int begin, end;
    sectionRange(t.lines, section, &begin, &end);
    return begin >= 0 && findKey(t.lines, begin, end, ident) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    QStringList out;
    for (const QString &line : readText(FFileName).lines) {
        const QString name = sectionOf(line);
        if (!name.isNull()) {
            bool seen = false;
            // Names that differ only in case are listed once, in their first spelling.
            for (const QString &s : out)
                seen = seen || sameName(s, name);
            if (!seen)
                out << name;
        }
    }
    return out;
}

QStringList TIniFile::ReadSectionForTest(const QString &section) const
{
    const IniText t = readText(FFileName);
    int begin, end;
    sectionRange(t.lines, section, &begin, &end);
    QStringList out;
    for (int i = begin; begin >= 0 && i < end; ++i) {
        QString key;
        if (keyValueOf(t.lines.at(i), &key, nullptr))
            out << key;
    }
    return out;
}

bool TIniFile::EraseSection(const QString &section)
{
    IniText t = readText(FFileName);
    int begin, end;
    sectionRange(t.lines, section, &begin, &end);
    // A missing section counts as erased without writing the file.
    if (begin < 0)
        return true;
    // Removes the header line (begin - 1) through the end of the body, trailing blank lines
    // included.
    t.lines.erase(t.lines.begin() + (begin - 1), t.lines.begin() + end);
    return writeText(FFileName, t);
}
