/*
 * Reads a .xlsx workbook, a zip archive of XML parts, into per-sheet lists of cell texts shaped
 * the way a spreadsheet would show them. Fixed bounds apply to unpacked bytes, items, sheets, rows
 * and columns. Open reads the parts in a set order, because each step needs the tables of the one
 * before: relationships, then the workbook (sheet names, the 1904 flag and sheet parts), then
 * shared strings, styles and each sheet. Every part streams through TPartReader::Parse, which
 * feeds a TBoundedEntry into a QXmlStreamReader, keeps workbook-wide counts and records any
 * refusal in FRefusal. Cells end up sorted by row and column, which Cell, Row and Rows rely on for
 * binary search.
 */
#include "core/XlsxReader.h"

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QXmlStreamReader>
#include <cmath>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/unzip.h>
#include <algorithm>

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
    // FFile reads whatever entry is current in zip, so the caller must select the entry with
    // setCurrentFile before constructing.
    TBoundedEntry(QuaZip *zip, qint64 limit, TXlsxWatch *watch = nullptr) : FFile(zip), FLimit(limit), FWatch(watch) {}
    // Must succeed before any read. A false return means the entry's header could not be opened,
    // or this device could not be.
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
        // A 16 KiB stack buffer for draining; each pass still goes through readData, so the bound
        // and the cancel check keep applying.
        char rest[16 * 1024];
        while (!Stopped() && read(rest, sizeof rest) > 0) {
        }
        if (Stopped())
            return false;
        FFile.close();
        // Closing the entry compares check sums; a non-zero zip error afterwards marks the entry
        // damaged.
        if (FFile.getZipError() != UNZ_OK)
            FFailed = true;
        return !FFailed;
    }

protected:
    // Asks for one byte more than the room left, so going past the bound is seen without reading
    // further. With limit 100 and 100 already read, it asks for 1; if that byte comes, FRead
    // becomes 101, FOver is set and nothing is handed out.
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
            // A zero read while the entry is not at its end means the data stopped early; marking
            // it short lets atEnd become true.
            FShort = !FFile.atEnd();
            return 0;
        }
        FRead += n;
        // The watcher counts every inflated byte, including the one that trips the bound, from
        // whatever thread reads.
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
    // Once any flag is set, every later read returns 0 and atEnd reports true.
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

// The size an entry's header states (0 when it cannot be read).
qint64 StatedSize(QuaZip &zip)
{
    // The header's claim is used only to refuse early; the bytes actually inflated are counted
    // separately in readData.
    QuaZipFileInfo64 info;
    return zip.getCurrentFileInfo(&info) ? qint64(info.uncompressedSize) : 0;
}

// The text of an <si> or <is> element: its <t> directly or the <t> of every run
// (<r>); phonetic runs (<rPh>) are left out. The reader stands on the element's start.
QString StringItem(QXmlStreamReader &x)
{
    // The element's own name is kept to find its end tag; the depth counter skips <t> inside
    // nested phonetic runs. <si><r><t>ab</t></r><r><t>c</t></r></si> gives "abc".
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (More(x)) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0)
                text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

// "xl/worksheets/sheet1.xml" from a relationship target ("worksheets/sheet1.xml" or "/xl/...").
QString EntryOf(const QString &target)
{
    // "/xl/worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "worksheets/sheet1.xml"
    // becomes "xl/worksheets/sheet1.xml", and "../a/b.xml" becomes "a/b.xml".
    if (target.startsWith('/'))
        return target.mid(1);
    QString t = target;
    while (t.startsWith(QLatin1String("../")))
        t = t.mid(3);
    return target.startsWith(QLatin1String("../")) ? t : QStringLiteral("xl/") + t;
}

// Built-in number formats that show dates and times (the others show as General).
QString BuiltInFormat(int id)
{
    // Ids are the standard built-in number formats of the format; any id not listed gives empty
    // text, and DateTokens turns that into no tokens.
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

// DateTokens later rewrites 'm' to 'n' where it means minutes, so FormatDateTime also sees Kind
// 'n'.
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
    // Adjacent literal characters merge into one token, so "-" and ":" cost one token each run.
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
            // Both markers take the following character with them, and neither adds output.
            i += 2; // spacing and fill
        } else {
            literal(QString(c));
            ++i;
        }
    }
    // A format with no date or time letter gives no tokens, which callers take to mean General.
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
    // The serial is rounded to whole seconds and split with floor division, so the time part is
    // always 0..86399. For example, x.5 gives 43200 seconds, i.e. 12:00:00.
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    const qint64 days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const qint64 inDay = seconds - days * 86400;
    // Serials count days from 1899-12-30, or from 1904-01-01 in 1904 workbooks, so serial 2 is
    // 1900-01-01.
    const QDate date = (date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)).addDays(days);
    const QTime time = QTime(0, 0).addSecs(int(inDay));
    bool twelve = false;
    for (const TToken &t : tokens)
        twelve = twelve || t.Kind == 'a';
    // Counts of 2 or more pad to two digits and a count of 1 to one; the pad is a minimum width,
    // so larger values keep all their digits.
    auto pad = [](qint64 v, int n) { return QStringLiteral("%1").arg(v, n >= 2 ? 2 : 1, 10, QLatin1Char('0')); };
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char *const weekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    QString out;
    for (const TToken &t : tokens) {
        switch (t.Kind.unicode()) {
        case 'y':
            // Two letters or fewer give the year's last two digits, e.g. 2024 gives "24"; three or
            // more give the full year.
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
            // Elapsed hours come from the whole serial, not the time of day: 1.5 days is 129600
            // seconds, which shows as 36.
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

// Base-26 letters: "A" is 1, "Z" is 26 and "AA" is 27; any non-letter gives 0. The value saturates
// at MaxColumns+1, so a long run of letters cannot overflow and still reads as beyond the bound.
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

// Whole finite numbers below 1e15 show without decimals, so "3.0" shows "3". Others show 15
// significant digits, which turns a long float text into "0.1". Text that is not a number comes
// back untouched, including its spaces.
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

// Reads the current entry whole within limit. *tooLarge is set when the header claims more than
// limit, or when inflating crosses it; on any failure data ends up empty. No watcher is given, so
// this read cannot be cancelled.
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

// Gives nullptr for any index outside the sheets read, so the lookups below return empty results
// for a bad sheet.
const TXlsxReader::TSheet *TXlsxReader::SheetAt(int sheet) const
{
    return sheet >= 0 && sheet < FSheets.size() ? &FSheets[sheet] : nullptr;
}

QString TXlsxReader::Cell(int sheet, int row, int column) const
{
    const TSheet *s = SheetAt(sheet);
    if (!s)
        return QString();
    // Binary search by (row, column): this relies on Open leaving Cells sorted with one cell per
    // place. Rows and columns are 1-based.
    const auto it = std::lower_bound(s->Cells.begin(), s->Cells.end(), std::pair(row, column),
                                     [](const TCell &c, const std::pair<int, int> &key) {
                                         return std::pair(c.Row, c.Column) < key;
                                     });
    return it != s->Cells.end() && it->Row == row && it->Column == column ? it->Text : QString();
}

// Cells are sorted by row, so comparing with the last row seen gives each row number once, in
// ascending order.
QList<int> TXlsxReader::RowNumbers(int sheet) const
{
    QList<int> rows;
    if (const TSheet *s = SheetAt(sheet))
        for (const TCell &c : s->Cells)
            if (rows.isEmpty() || rows.last() != c.Row)
                rows << c.Row;
    return rows;
}

// Missing columns before each stored cell are filled with empty texts, and the list ends at the
// last stored cell. Cells in columns 2 and 4 give ["", B, "", D].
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

// Gives LastRow lists in all: row r sits at index r-1, and rows with no kept cell stay empty
// lists.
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

// Reads the parts of one workbook within the reader's bounds, keeping count of
// what has been unpacked and of the items kept.
struct TPartReader
{
    // Unpacked and Items are running totals over every part of the workbook, so the workbook
    // bounds apply to the sum of all parts.
    QuaZip &Zip;
    QString FileName;
    TXlsxRefusal *Refusal;
    QString *Error;
    TXlsxWatch *Watch = nullptr;
    qint64 Unpacked = 0;
    qint64 Items = 0;

    // Records the refusal and its text, then returns false so callers can return its result
    // directly.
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
        // Used for a sheet part named by a second sheet: its size and cells count again, so
        // repeating a part in the workbook cannot get past the bounds.
        Unpacked += bytes;
        Items += items;
        if (Unpacked > TXlsxReader::MaxWorkbookBytes)
            return Refuse(TXlsxRefusal::WorkbookSize, TXlsxReader::MaxWorkbookBytes);
        return Items <= TXlsxReader::MaxItems || Refuse(TXlsxRefusal::Items, TXlsxReader::MaxItems);
    }

    // Missing lets callers treat an absent optional part as empty. Failed comes with a refusal or
    // error text already set.
    enum TResult { Missing, Done, Failed };
    // Runs `parse` over the part `name` as it inflates. `parse` returns false when it
    // refused the part itself; *bytes gets the part's unpacked size.
    template <class F>
    TResult Parse(const QString &name, F parse, qint64 *bytes = nullptr)
    {
        if (!Zip.setCurrentFile(name, QuaZip::csInsensitive))
            return Missing;
        // The bound is the smaller of the per-entry limit and what is left of the workbook's.
        // refuseSize names whichever of the two was the tighter, so a nearly spent workbook
        // reports the workbook size.
        const qint64 room = TXlsxReader::MaxWorkbookBytes - Unpacked;
        const qint64 limit = qMin(TXlsxReader::MaxEntryBytes, room);
        auto refuseSize = [&] {
            if (limit < TXlsxReader::MaxEntryBytes)
                Refuse(TXlsxRefusal::WorkbookSize, TXlsxReader::MaxWorkbookBytes);
            else
                Refuse(TXlsxRefusal::EntrySize, TXlsxReader::MaxEntryBytes, name);
            return Failed;
        };
        // Compares the header's stated size first, which refuses the entry before anything is
        // inflated.
        if (StatedSize(Zip) > limit)
            return refuseSize(); // refused before anything is unpacked
        TBoundedEntry entry(&Zip, limit, Watch);
        if (!entry.Start()) {
            Refuse(TXlsxRefusal::Damaged, 0, name);
            return Failed;
        }
        QXmlStreamReader x(&entry);
        const bool kept = parse(x);
        // What the parser left is read as well, so that the check sum covers the part
        // (a damage is named as such, though it may also have broken the XML).
        const bool whole = kept && entry.Finish();
        // Bytes count toward the workbook even when the part fails, which keeps the total honest
        // for the watcher's caller.
        Unpacked += entry.Inflated();
        if (bytes)
            *bytes = entry.Inflated();
        // Checks run in order cancel, size, damage, parse refusal, then XML error. A truncated
        // part therefore reports as damaged even though it also ends the XML early.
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
        if (!kept)
            return Failed;
        if (x.hasError()) {
            *Error = QStringLiteral("%1: %2").arg(FileName, x.errorString());
            return Failed;
        }
        return whole ? Done : Failed;
    }
};

} // namespace

// QString::arg fills the lowest-numbered placeholder first, so in the entry-size text the second
// argument, the MB count, goes to %2 and the part to %3. Limits in MB use integer division.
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
    case TXlsxRefusal::None:
        break;
    }
    return QString();
}

bool TXlsxReader::Open(const QString &fileName, QString *error, TXlsxWatch *watch)
{
    // State from an earlier Open is cleared first, and fail clears it again, so a failed Open
    // leaves no sheets or names.
    FNames.clear();
    FSheets.clear();
    FRefusal = TXlsxRefusal();
    QString reason;
    // The error gets the explicit text when one is given, otherwise the text a refusal left in
    // reason.
    auto fail = [this, error, &reason](const QString &why = QString()) {
        if (error)
            *error = why.isEmpty() ? reason : why;
        FNames.clear();
        FSheets.clear();
        return false;
    };
    QuaZip zip(fileName);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(QStringLiteral("%1: not a workbook (%2)").arg(fileName).arg(zip.getZipError()));
    TPartReader parts{zip, fileName, &FRefusal, &reason, watch};
    // Each entry's claim is capped at the per-entry bound and the sum at the workbook bound; only
    // progress uses this total, never the checks.
    if (watch) {
        // What the entries claim, for the progress bar only.
        qint64 stated = 0;
        for (const QuaZipFileInfo64 &info : zip.getFileInfoList64())
            stated += qint64(qMin<quint64>(info.uncompressedSize, quint64(MaxEntryBytes)));
        watch->Stated = qMin(stated, MaxWorkbookBytes);
    }

    // Relationship id -> part of the workbook.
    QMap<QString, QString> targets;
    // Maps relationship Id to Target; a missing relationships part is allowed and just leaves the
    // map empty.
    auto readRels = [&](QXmlStreamReader &x) {
        while (More(x)) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                if (!parts.Item())
                    return false;
                targets.insert(x.attributes().value("Id").toString(), x.attributes().value("Target").toString());
            }
        }
        return true;
    };
    if (parts.Parse(QStringLiteral("xl/_rels/workbook.xml.rels"), readRels) == TPartReader::Failed)
        return fail();

    QStringList sheetParts;
    bool date1904 = false;
    auto readWorkbook = [&](QXmlStreamReader &x) {
        while (More(x)) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value("date1904").toString();
                date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            }
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                // The sheet count is checked before the item count, so too many sheets report as a
                // sheet refusal.
                if (FNames.size() >= MaxSheets)
                    return parts.Refuse(TXlsxRefusal::Sheets, MaxSheets);
                if (!parts.Item())
                    return false;
                FNames << x.attributes().value("name").toString();
                QString rid;
                // The relationship id is found by local name "id" whatever its prefix. A sheet
                // with no known id falls back to its position: the third sheet reads
                // xl/worksheets/sheet3.xml.
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
                sheetParts << (targets.contains(rid) ? EntryOf(targets.value(rid))
                                                     : QStringLiteral("xl/worksheets/sheet%1.xml").arg(FNames.size()));
            }
        }
        return true;
    };
    // Only the workbook part is required; the other parts may be missing.
    switch (parts.Parse(QStringLiteral("xl/workbook.xml"), readWorkbook)) {
    case TPartReader::Missing:
        return fail(QStringLiteral("%1: no workbook part").arg(fileName));
    case TPartReader::Failed:
        return fail();
    case TPartReader::Done:
        break;
    }

    QStringList shared;
    // Strings are indexed by position, and a cell pointing past the list shows as empty text.
    auto readShared = [&](QXmlStreamReader &x) {
        while (More(x)) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                if (!parts.Item())
                    return false;
                shared << StringItem(x);
            }
        }
        return true;
    };
    if (parts.Parse(QStringLiteral("xl/sharedStrings.xml"), readShared) == TPartReader::Failed)
        return fail();

    // Cell formats (index of the s attribute) -> the date or time tokens of their
    // number format; formats that show no date or time have none.
    QList<QList<TToken>> xfTokens;
    // numFmt entries are collected wherever they appear, but only xf elements inside cellXfs are
    // counted. The position in xfTokens thus equals a cell's s attribute. A custom code overrides
    // a built-in one with the same id.
    auto readStyles = [&](QXmlStreamReader &x) {
        QMap<int, QString> custom;
        bool inXfs = false;
        while (More(x)) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt")) {
                if (!parts.Item())
                    return false;
                custom.insert(x.attributes().value("numFmtId").toInt(), x.attributes().value("formatCode").toString());
            } else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                if (!parts.Item())
                    return false;
                const int id = x.attributes().value("numFmtId").toInt();
                xfTokens << DateTokens(custom.contains(id) ? custom.value(id) : BuiltInFormat(id));
            }
        }
        return true;
    };
    if (parts.Parse(QStringLiteral("xl/styles.xml"), readStyles) == TPartReader::Failed)
        return fail();

    // One sheet part: its cells in order, empty ones too (they keep a row's width).
    TSheet sheet;
    qint64 sheetItems = 0; // cells of the part, shown or not
    auto readSheet = [&](QXmlStreamReader &x) {
        int rowNo = 0;
        int lastColumn = 0; // of the current row
        while (More(x)) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("row")) {
                bool numbered = false;
                // A number above MaxRows is refused. So is an all-digit text that does not parse,
                // since it overflowed qint64. A missing or zero r takes the previous row plus one.
                const QStringView r = x.attributes().value("r");
                const qint64 n = r.toLongLong(&numbered);
                const bool digits = !r.isEmpty() && std::all_of(r.begin(), r.end(), [](QChar c) { return c.isDigit(); });
                if ((numbered && n > MaxRows) || (!numbered && digits))
                    return parts.Refuse(TXlsxRefusal::Rows, MaxRows);
                rowNo = numbered && n > 0 ? int(n) : rowNo + 1;
                if (rowNo > MaxRows)
                    return parts.Refuse(TXlsxRefusal::Rows, MaxRows);
                sheet.LastRow = qMax(sheet.LastRow, rowNo);
                lastColumn = 0;
                continue;
            }
            if (x.name() != QLatin1String("c"))
                continue;
            const QXmlStreamAttributes attributes = x.attributes();
            const QStringView ref = attributes.value("r");
            const QString type = attributes.value("t").toString();
            const int style = attributes.value("s").toInt();
            int col = 0;
            // The column comes from the leading letters of r, e.g. "AB12" gives 28; a missing or
            // bad reference takes the next column after the last.
            if (!ref.isEmpty()) {
                qsizetype i = 0;
                while (i < ref.size() && ref[i].isLetter())
                    ++i;
                col = ColumnOf(ref.left(i));
            }
            if (col <= 0)
                col = lastColumn + 1;
            if (col > MaxColumns)
                return parts.Refuse(TXlsxRefusal::Columns, MaxColumns);
            lastColumn = col;
            // A cell before any row element is placed in row 1.
            if (rowNo == 0) {
                rowNo = 1;
                sheet.LastRow = qMax(sheet.LastRow, 1);
            }
            // Every c element counts as an item, even when it holds nothing to show.
            if (!parts.Item())
                return false;
            QString value, text;
            bool inlineText = false;
            // Reads to this cell's end tag, so values of one cell never spill into the next.
            while (More(x)) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v"))
                        value = x.readElementText();
                    else if (x.name() == QLatin1String("is")) {
                        text = StringItem(x);
                        inlineText = true;
                    }
                } else if (x.isEndElement() && x.name() == QLatin1String("c"))
                    break;
            }
            QString shown;
            // Inline text wins, then the t attribute decides. "s" indexes shared strings, "str"
            // and "e" show their value raw, and "b" shows TRUE for "1" and FALSE otherwise.
            // Numbers take a date form only when their style has date tokens and the value lies
            // within the range checked.
            if (inlineText)
                shown = text;
            else if (type == QLatin1String("s"))
                shown = shared.value(value.toInt());
            else if (type == QLatin1String("str") || type == QLatin1String("e"))
                shown = value;
            else if (type == QLatin1String("b"))
                shown = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            else if (!value.isEmpty()) {
                bool number = false;
                const double d = value.trimmed().toDouble(&number);
                const QList<TToken> tokens = xfTokens.value(style);
                shown = number && !tokens.isEmpty() && d >= 0 && d < 2958466 ? FormatDateTime(d, tokens, date1904)
                                                                            : GeneralNumber(value);
            }
            // Empty texts are not stored, but sheetItems still counts them so a repeated part is
            // charged in full.
            if (!shown.isEmpty())
                sheet.Cells.append({rowNo, col, shown});
            ++sheetItems;
        }
        return true;
    };

    // Each part is read once, however many sheets name it.
    QHash<QString, int> readParts;   // part -> index of the first sheet on it
    QHash<QString, std::pair<qint64, qint64>> partSize; // part -> unpacked bytes, cells
    for (const QString &part : sheetParts) {
        const QString key = part.toLower();
        if (readParts.contains(key)) {
            const std::pair<qint64, qint64> size = partSize.value(key);
            if (!parts.Count(size.first, size.second))
                return fail();
            // A sheet naming an already read part gets a copy of that sheet's cells.
            FSheets << FSheets.at(readParts.value(key));
            continue;
        }
        sheet = TSheet();
        sheetItems = 0;
        qint64 bytes = 0;
        switch (parts.Parse(part, readSheet, &bytes)) {
        case TPartReader::Missing:
            return fail(QStringLiteral("%1: sheet %2 missing").arg(fileName, part));
        case TPartReader::Failed:
            return fail();
        case TPartReader::Done:
            break;
        }
        // Rows in order, cells in order within a row; of two cells in one place the later stays.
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
        // The index stored is the position this sheet is about to take in FSheets.
        readParts.insert(key, FSheets.size());
        partSize.insert(key, {bytes, sheetItems});
        FSheets << sheet;
    }
    zip.close();
    return true;
}
