#pragma once
// The one formatter of language and template texts: C-style placeholders filled in
// order. %s (text), %d (whole number), %.Nd (at least N digits), %f and %.Nf (a
// number with N decimals, two when N is not given) and %% (a percent sign).
// Never used to build SQL: values reach statements as bound parameters.
#include <QString>
#include <QVariantList>

// Lenient: a placeholder without a value reads as an empty text or 0, and an
// unknown conversion stays as it is written.
QString FormatCText(const QString &format, const QVariantList &args);

// Strict: true only when the text holds exactly as many placeholders as there are
// values, each known and fitting its value (%d and %f take numbers); *out gets the
// text then. A template whose format does not fit is a template error.
bool FormatCTextChecked(const QString &format, const QVariantList &args, QString *out);

// A number's text with `decimals` places, rounded as its decimal text reads: the
// value's shortest round-trip text (267.135, not the binary 267.13499999...) rounded
// half away from zero (267.14, as a spreadsheet program shows it). The grids'
// display, the workbooks and the texts all round with this one helper. No sign
// for a value that rounds to zero.
QString DecimalText(double value, int decimals);
