#pragma once
// The text columns of the console's schema (db/mariadb/schema.sql, compiled in):
// how many characters each holds and whether it holds one line. A box or grid
// cell that writes such a column takes no more (VARCHAR and CHAR: their length in
// characters, one line; TEXT and BLOB: any number of lines, no bound of their own).
#include <QString>

struct TTextColumnWidth
{
    int MaxChars = 0;     // 0: no bound (not a text column of the schema, or TEXT/BLOB)
    bool OneLine = false; // no line breaks (VARCHAR and CHAR)
    bool Known() const { return MaxChars > 0 || OneLine; }
};

// The width of a column of a table (tables made LIKE another take its columns).
TTextColumnWidth SchemaTextColumn(const QString &table, const QString &column);
// The width of a column by its name alone: the one every table holding a text
// column of that name gives it; none where they differ.
TTextColumnWidth SchemaTextColumn(const QString &column);
// The length of a text as the server counts it for a column: characters (code points).
int ColumnTextLength(const QString &text);
// Whether a text fits a width: no more characters than it holds, and no line
// break where it holds one line.
bool TextFits(const TTextColumnWidth &width, const QString &text);

// The schema's text (generated from db/mariadb/schema.sql).
const char *SchemaSqlText();
