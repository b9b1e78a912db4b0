// Utility library: value helpers, bit fields, colours, folders, CRC-32 and periods.
#include "foundation/QuorvalBase.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QStandardPaths>

#include <zlib.h>

#include <cmath>
#include <limits>

// ===========================================================================
// Small value helpers
// ===========================================================================

int VarToIntDef(const QVariant &value, int defaultValue)
{
    // An invalid or null variant never reaches the type checks.
    if (!value.isValid() || value.isNull())
        return defaultValue;
    switch (value.typeId()) {
    case QMetaType::Bool:
        // A Boolean gives 1 for true and 0 for false.
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toInt();
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    // These types are read through a 64-bit value and range-checked, so a UInt such as 3000000000
    // gives the default instead of wrapping to a negative int.
    case QMetaType::LongLong: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return defaultValue;
        return int(v);
    }
    case QMetaType::ULongLong: {
        // Unsigned 64-bit values have no lower bound to check; anything above the int maximum
        // gives the default.
        const qulonglong v = value.toULongLong();
        return v > qulonglong(std::numeric_limits<int>::max()) ? defaultValue : int(v);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // A double counts only when finite and whole and inside int range: 3.0 gives 3, while 3.5,
        // NaN and 1e10 give the default.
        if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min()
            || d > std::numeric_limits<int>::max())
            return defaultValue;
        return int(d);
    }
    default:
        break;
    }
    // Any other type is tried through its text; a type with no text form gives the default.
    if (!value.canConvert<QString>())
        return defaultValue;
    const QString s = value.toString().trimmed();
    if (s.isEmpty())
        return defaultValue;
    bool ok = false;
    // Base 10 only, on the trimmed text: "  12 " gives 12, while "12.5", "1e3" and "0x1F" fail and
    // give the default.
    const int v = s.toInt(&ok, 10);
    return ok ? v : defaultValue;
}

QStringList Split(const QString &text, const QString &separator)
{
    // An empty text gives an empty list here, where QString::split would give one empty part.
    if (text.isEmpty())
        return QStringList();
    // An empty separator keeps the whole text as one part instead of splitting between characters.
    if (separator.isEmpty())
        return QStringList{text};
    return text.split(separator, Qt::KeepEmptyParts);
}

QStringList Split(const QString &text, QChar separator)
{
    return Split(text, QString(separator));
}

QString GetByteToStr(quint8 value, int width)
{
    // The width is clamped to 0..3, the most digits a byte has: GetByteToStr(7, 3) gives "007",
    // and a width of 5 also gives "007".
    return QStringLiteral("%1").arg(uint(value), qBound(0, width, 3), 10, QLatin1Char('0'));
}

// ===========================================================================
// Bit fields
// ===========================================================================

namespace {

// Mask of the field at its place in a value of `bits` bits; 0 for an empty field.
quint32 fieldMask(int index, int bits, int *start)
{
    *start = (index >> 8) & 0xFF;
    // The low byte of the index is the width and the next byte the start bit: 1028 is start 4,
    // width 4.
    int width = index & 0xFF;
    // A start at or past the top bit, or a zero or negative width, gives an empty mask: reads
    // return 0 and writes leave the value unchanged.
    if (*start >= bits || width <= 0)
        return 0;
    // The width is cut at the top bit: start 6 with width 4 in a byte keeps only bits 6..7.
    width = qMin(width, bits - *start);
    // The width is at most 16 here, so the 32-bit shift cannot overflow. Index 1028 in a byte
    // gives 0x0F << 4 = 0xF0.
    return ((quint32(1) << width) - 1) << *start;
}

} // namespace

quint8 GetBitsByOneByte(quint8 value, int index)
{
    int start = 0;
    const quint32 mask = fieldMask(index, 8, &start);
    // For example, 0xA5 with index 1028 gives (0xA5 & 0xF0) >> 4 = 0xA.
    return quint8((value & mask) >> start);
}

quint8 SetBitsToOneByte(quint8 byte, int index, quint8 value)
{
    int start = 0;
    const quint32 mask = fieldMask(index, 8, &start);
    // The value is shifted first and then masked, so bits beyond the field's width are dropped:
    // SetBitsToOneByte(0xFF, 1028, 0x13) gives 0x0F | (0x130 & 0xF0) = 0x3F.
    return quint8((byte & ~mask) | ((quint32(value) << start) & mask));
}

quint16 GetBitsByOneWord(quint16 value, int index)
{
    int start = 0;
    const quint32 mask = fieldMask(index, 16, &start);
    return quint16((value & mask) >> start);
}

quint16 SetBitsToOneWord(quint16 word, int index, quint16 value)
{
    int start = 0;
    const quint32 mask = fieldMask(index, 16, &start);
    // Same as the byte form, over 16 bits.
    return quint16((word & ~mask) | ((quint32(value) << start) & mask));
}

// ===========================================================================
// Colours
// ===========================================================================

QString TColorToHex(const QColor &colour)
{
    // Converting to RGB first gives meaningful components for colours held as HSV or another spec.
    // QColor(255,128,0) gives "FF8000"; alpha is dropped.
    const QColor c = colour.toRgb();
    return QStringLiteral("%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor HexToTColor(const QString &text, const QColor &fallback)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#')))
        t.remove(0, 1);
    // The length is checked after removing one "#", so "#1A2B3C" and "1A2B3C" are both accepted
    // and "------" falls back.
    if (t.size() != 6)
        return fallback;
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok)
        return fallback;
    // Each of the six characters must also be a hexadecimal digit on its own; a successful parse
    // is not taken as proof of that.
    for (QChar ch : t)
        if (!isxdigit(ch.toLatin1()))
            return fallback;
    // "1A2B3C" gives v = 0x1A2B3C: red 0x1A, green 0x2B, blue 0x3C.
    return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

QColor TColorToQColor(quint32 tcolor)
{
    // Red sits in the low byte, so 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(int(tcolor & 0xFF), int((tcolor >> 8) & 0xFF), int((tcolor >> 16) & 0xFF));
}

quint32 QColorToTColor(const QColor &colour)
{
    const QColor c = colour.toRgb();
    // The inverse of TColorToQColor; alpha is dropped and the top byte is always 0.
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

// ===========================================================================
// Folders, hosts, displays
// ===========================================================================

QString GetAppDataPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // When the platform gives no data location, a folder under the temporary directory is used
    // instead.
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/signal-console");
    // The result of creating the folder is not checked; the path is returned even if creation
    // failed.
    QDir().mkpath(dir);
    dir = QDir::cleanPath(dir);
    // The final separator lets callers append a file name directly.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString GetDeskTopPath()
{
    const QString desk = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // An empty or missing desktop path falls back to the home folder.
    if (!desk.isEmpty() && QDir(desk).exists())
        return QDir::cleanPath(desk);
    return QDir::cleanPath(QDir::homePath());
}

QString GetIPFromHost(const QString &host)
{
    const QString h = host.trimmed();
    if (h.isEmpty())
        return QString();
    QHostAddress literal;
    // An IPv4 literal is returned in QHostAddress's own text form without a lookup. Other literals
    // and names go on to resolution.
    if (literal.setAddress(h) && literal.protocol() == QAbstractSocket::IPv4Protocol)
        return literal.toString();
    // The lookup blocks until the name resolves or fails.
    const QHostInfo info = QHostInfo::fromName(h);
    if (info.error() == QHostInfo::NoError) {
        for (const QHostAddress &a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                return a.toString();
            bool ok = false;
            // Addresses are taken in resolver order; the first plain IPv4 or IPv4-mapped IPv6
            // address wins. Pure IPv6 addresses are skipped.
            const quint32 v4 = a.toIPv4Address(&ok); // IPv4-mapped IPv6
            if (ok)
                return QHostAddress(v4).toString();
        }
    }
    // The trimmed text is returned, not the original with its blanks.
    return h;
}

// ===========================================================================
// CRC-32
// ===========================================================================

quint32 GetCRC32Value(const QByteArray &data)
{
    // crc32 with a null buffer returns zlib's starting value.
    uLong crc = crc32(0L, Z_NULL, 0);
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // zlib takes a uInt length, so the data is fed in pieces of at most 2^30 bytes. The
        // chained result equals a single call over all the data.
        const uInt chunk = uInt(qMin<qsizetype>(left, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(p), chunk);
        p += chunk;
        left -= chunk;
    }
    return quint32(crc);
}

QString CRC32ToHex(quint32 crc)
{
    // Zero-padded to eight digits: 0x1F gives "0000001F".
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

// ===========================================================================
// Periods
// ===========================================================================

bool ValidateSearchDate(const QDateTime &start, const QDateTime &end)
{
    // Equal instants give false.
    return start.isValid() && end.isValid() && start < end;
}

bool ValidateSearchDate(const QDate &startDate, const QDate &endDate,
                        const QTime &startTime, const QTime &endTime)
{
    // Any invalid date or time refuses the period before anything is compared.
    if (!startDate.isValid() || !endDate.isValid() || !startTime.isValid() || !endTime.isValid())
        return false;
    // Compared as local wall-clock instants without time-zone shifts.
    return ValidateSearchDate(QDateTime(startDate, startTime, Qt::UTC),
                              QDateTime(endDate, endTime, Qt::UTC));
}

// ===========================================================================
