/*
 * Reads the compiled schema text once into width maps, one keyed by table and column and one by
 * column name alone, and checks a text against such a width. Parse feeds both maps, Widths keeps
 * the result, and both SchemaColumnTextColumn lookups upper-case their arguments before looking
 * them up.
 */
#include "core/db/SchemaColumns.h"

#include <QHash>
#include <QRegularExpression>

namespace {

struct TSchemaWidths
{
    QHash<QString, QHash<QString, TTextColumnWidth>> ByTable;
    QHash<QString, TTextColumnWidth> ByName; // a name whose tables differ maps to no bound
};

TSchemaWidths Parse(const QString &sql)
{
    TSchemaWidths w;
    // The body runs from the opening parenthesis to the first line that begins with a closing one,
    // so each table must close on a line of its own; a LIKE clause captures its source table in
    // group 3 instead.
    static const QRegularExpression table(
        QStringLiteral(R"(CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?(\w+)\s*(?:\((.*?)\n\)|LIKE\s+(\w+)))"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column(
        QStringLiteral(R"(^\s*(\w+)\s+(VARCHAR|CHAR|TINYTEXT|TEXT|MEDIUMTEXT|LONGTEXT|TINYBLOB|BLOB|MEDIUMBLOB|LONGBLOB)\b(?:\s*\((\d+)\))?)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = table.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        if (!m.captured(3).isEmpty()) {
            // The source's columns are copied as parsed so far: a source defined later in the text
            // gives an empty map.
            w.ByTable.insert(name, w.ByTable.value(m.captured(3)));
            continue;
        }
        QHash<QString, TTextColumnWidth> &cols = w.ByTable[name];
        for (const QString &line : m.captured(2).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch c = column.match(line);
            if (!c.hasMatch())
                continue;
            const QString type = c.captured(2).toUpper();
            TTextColumnWidth width;
            if (type == QLatin1String("VARCHAR") || type == QLatin1String("CHAR")) {
                // A length left out (a plain VARCHAR) reads as 0: one line, no character bound.
                width.MaxChars = c.captured(3).toInt();
                width.OneLine = true;
            }
            const QString col = c.captured(1);
            cols.insert(col, width);
            // The first width seen for a name stays; a later differing width resets it to the
            // default, which has no bound.
            const auto known = w.ByName.constFind(col);
            if (known == w.ByName.constEnd())
                w.ByName.insert(col, width);
            else if (known->MaxChars != width.MaxChars || known->OneLine != width.OneLine)
                w.ByName.insert(col, TTextColumnWidth());
        }
    }
    return w;
}

const TSchemaWidths &Widths()
{
    // Parsed on the first call only; the language initialises this static once even when several
    // threads call first.
    static const TSchemaWidths w = Parse(QString::fromUtf8(SchemaSqlText()));
    return w;
}

} // namespace

TTextColumnWidth SchemaTextColumn(const QString &table, const QString &column)
{
    return Widths().ByTable.value(table.toUpper()).value(column.toUpper());
}

TTextColumnWidth SchemaTextColumn(const QString &column)
{
    return Widths().ByName.value(column.toUpper());
}

int ColumnTextLength(const QString &text)
{
    int n = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is one code point: "a" followed by one emoji is three UTF-16 units and
        // counts 2.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

bool TextFits(const TTextColumnWidth &width, const QString &text)
{
    // A MaxChars of 0 skips the length check: VARCHAR(5) refuses "abcdef" (6 > 5), TEXT takes it.
    if (width.MaxChars > 0 && ColumnTextLength(text) > width.MaxChars)
        return false;
    return !(width.OneLine && (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))));
}
