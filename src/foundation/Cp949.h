#pragma once
// Conversion between texts and CP949, the code page in which the controllers and
// the layer data keep their texts; limits given in bytes are counted in CP949.

#include <QByteArray>
#include <QString>

// The CP949 bytes of a text. A character that CP949 cannot hold becomes "?" and
// *ok (when given) turns false.
QByteArray ToCp949(const QString &text, bool *ok = nullptr);
// The text of CP949 bytes. An invalid or cut byte sequence becomes U+FFFD and *ok
// (when given) turns false.
QString FromCp949(const QByteArray &bytes, bool *ok = nullptr);
// Whether CP949 holds every character of a text, as ToCp949's *ok, made for
// checking many texts: plain ASCII and Hangul syllables (all of which CP949
// holds) are looked at in place, only a text with other characters is converted.
bool Cp949Fits(const QString &text);
// Length of a text in CP949 bytes (a character CP949 cannot hold counts one byte, as
// its "?" replacement).
int Cp949ByteLength(const QString &text);
// The longest leading part of a text whose CP949 form has at most maxBytes bytes
// (never half a character).
QString Cp949Left(const QString &text, int maxBytes);
// The first character of a text that CP949 cannot hold: its index (a surrogate
// pair counts from its first half), -1 when every character fits. *code (when
// given) is its code point.
qsizetype Cp949FirstUnfit(const QString &text, char32_t *code = nullptr);
// "U+2013" style name of a code point.
QString CodePointName(char32_t code);
// Whether bytes are UTF-8 text with at least one character beyond ASCII: bytes a
// program wrote as UTF-8, which read as CP949 would give other characters ("강남"
// as "媛뺣궓"). Plain ASCII, and bytes that are no valid UTF-8, are not. *text (when
// given) gets the UTF-8 reading.
bool IsWideUtf8(const QByteArray &bytes, QString *text = nullptr);
// Up to `width` characters of a text from a little before its first character
// beyond ASCII: where two readings of the same bytes part, for a message.
QString AroundFirstWide(const QString &text, int width = 30);
// The text of a large-object column that holds CP949 text (a group outline, a
// layer's text), decoded as CP949 whatever the bytes look like: CP949 text may
// also be valid UTF-8 ("청천" is C3 BB C3 B5 in CP949, "ûõ" in UTF-8), so the bytes are
// never guessed at. An invalid sequence becomes U+FFFD and *ok (when given) turns
// false. A value that is not bytes (a driver that hands text) as its text.
class QVariant;
QString BlobText(const QVariant &value, bool *ok = nullptr);
