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
