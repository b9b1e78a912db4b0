#include "core/XlsxReader.h"

#include <QBuffer>
#include <QDate>
#include <QMap>
#include <QXmlStreamReader>
#include <cmath>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

bool ReadEntry(QuaZip &zip, const QString &name, QByteArray *data)
{
    if (!zip.setCurrentFile(name, QuaZip::csInsensitive))
        return false;
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *data = f.readAll();
    f.close();
    return true;
}

// The text of an <si> or <is> element: its <t> directly or the <t> of every run
// (<r>); phonetic runs (<rPh>) are left out. The reader stands on the element's start.
QString StringItem(QXmlStreamReader &x)
{
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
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

int TXlsxReader::ColumnNumber(const QString &letters)
{
    int n = 0;
    for (const QChar c : letters) {
        const QChar u = c.toUpper();
        if (u < 'A' || u > 'Z')
            return 0;
        n = n * 26 + (u.unicode() - 'A' + 1);
    }
    return n;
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

QString TXlsxReader::Cell(int sheet, int row, int column) const
{
    const QList<QStringList> rows = FSheets.value(sheet);
    if (row < 1 || row > rows.size())
        return QString();
    return rows[row - 1].value(column - 1);
}

bool TXlsxReader::Open(const QString &fileName, QString *error)
{
    FNames.clear();
    FSheets.clear();
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QuaZip zip(fileName);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(QStringLiteral("%1: not a workbook (%2)").arg(fileName).arg(zip.getZipError()));

    // Relationship id -> part of the workbook.
    QMap<QString, QString> targets;
    QByteArray data;
    if (ReadEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), &data)) {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
                targets.insert(x.attributes().value("Id").toString(), x.attributes().value("Target").toString());
        }
    }
    if (!ReadEntry(zip, QStringLiteral("xl/workbook.xml"), &data))
        return fail(QStringLiteral("%1: no workbook part").arg(fileName));
    QStringList parts;
    bool date1904 = false;
    {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value("date1904").toString();
                date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            }
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                FNames << x.attributes().value("name").toString();
                QString rid;
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
                parts << (targets.contains(rid) ? EntryOf(targets.value(rid))
                                                : QStringLiteral("xl/worksheets/sheet%1.xml").arg(FNames.size()));
            }
        }
        if (x.hasError())
            return fail(QStringLiteral("%1: %2").arg(fileName, x.errorString()));
    }

    QStringList shared;
    if (ReadEntry(zip, QStringLiteral("xl/sharedStrings.xml"), &data)) {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared << StringItem(x);
        }
        if (x.hasError())
            return fail(QStringLiteral("%1: %2").arg(fileName, x.errorString()));
    }

    // Cell formats (index of the s attribute) -> the date or time tokens of their
    // number format; formats that show no date or time have none.
    QList<QList<TToken>> xfTokens;
    if (ReadEntry(zip, QStringLiteral("xl/styles.xml"), &data)) {
        QMap<int, QString> custom;
        QXmlStreamReader x(data);
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                custom.insert(x.attributes().value("numFmtId").toInt(), x.attributes().value("formatCode").toString());
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                const int id = x.attributes().value("numFmtId").toInt();
                xfTokens << DateTokens(custom.contains(id) ? custom.value(id) : BuiltInFormat(id));
            }
        }
        if (x.hasError())
            return fail(QStringLiteral("%1: %2").arg(fileName, x.errorString()));
    }

    for (const QString &part : parts) {
        QList<QStringList> rows;
        if (!ReadEntry(zip, part, &data))
            return fail(QStringLiteral("%1: sheet %2 missing").arg(fileName, part));
        QXmlStreamReader x(data);
        int rowNo = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("row")) {
                const int r = x.attributes().value("r").toInt();
                rowNo = r > 0 ? r : rowNo + 1;
                while (rows.size() < rowNo)
                    rows << QStringList();
                continue;
            }
            if (x.name() != QLatin1String("c"))
                continue;
            const QString ref = x.attributes().value("r").toString();
            const QString type = x.attributes().value("t").toString();
            const int style = x.attributes().value("s").toInt();
            int col = 0;
            if (!ref.isEmpty()) {
                int i = 0;
                while (i < ref.size() && ref[i].isLetter())
                    ++i;
                col = ColumnNumber(ref.left(i));
            }
            if (col <= 0)
                col = rows.isEmpty() ? 1 : rows.last().size() + 1;
            if (rowNo == 0) {
                rowNo = 1;
                rows << QStringList();
            }
            QString value, text;
            bool inlineText = false;
            while (!x.atEnd()) {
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
            QStringList &row = rows[rowNo - 1];
            while (row.size() < col)
                row << QString();
            row[col - 1] = shown;
        }
        if (x.hasError())
            return fail(QStringLiteral("%1: %2").arg(fileName, x.errorString()));
        FSheets << rows;
    }
    zip.close();
    return true;
}
