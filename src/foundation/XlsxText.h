#pragma once
// The texts of a workbook's cells as the format carries them (shared strings,
// inline strings, formula texts).
#include <QString>
#include <QStringView>

// A cell's text as the workbook carries it: a character XML cannot hold (a
// control character other than tab and line feed; a carriage return, which XML
// reading turns into a line feed; U+FFFE, U+FFFF) is written _xHHHH_ (its code in
// four hex digits), and a "_x" that would read as such an escape is written
// _x005F_x; other programs write theirs the same way. Every text handed to
// libxlsxwriter goes through it (the library escapes control characters but not
// a literal "_x", and a text's NUL would end its UTF-8 copy):
//     x->worksheet_write_string(ws, r, c, XlsxTextEscaped(text).toUtf8().constData(), f);
//
// It stands alone (Qt Core only), so that the reader's fuzz harness builds with it.
QString XlsxTextEscaped(const QString &text);
// The text an escaped cell text stands for (the reverse of XlsxTextEscaped, for
// shared strings, inline strings and formula texts as any writer leaves them).
QString XlsxTextDecoded(QStringView text);
