/*
 * Turns a packet's four-byte signed time stamp, given as a number, raw memory or a byte array,
 * into a local date and time; 0, null or short input means now.
 */
#include "foundation/PacketTime.h"

#include <cstring>

QDateTime PacketTimeToDateTime(qint32 seconds)
{
    if (seconds == 0)
        return QDateTime::currentDateTime();
    // The seconds are widened to 64 bits before adding 32400 (540 minutes), so a stamp near the
    // 32-bit top cannot overflow.
    const QDateTime utc = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)
                              .addSecs(qint64(seconds) + 540 * 60);
    // The wall-clock fields of the centre's time, as a local date and time.
    return QDateTime(utc.date(), utc.time());
}

QDateTime PacketTimeToDateTime(const void *time)
{
    qint32 s = 0;
    if (time)
        std::memcpy(&s, time, sizeof s);
    return PacketTimeToDateTime(s);
}

QDateTime PacketTimeToDateTime(const QByteArray &time)
{
    qint32 s = 0;
    if (time.size() >= int(sizeof s))
        std::memcpy(&s, time.constData(), sizeof s);
    return PacketTimeToDateTime(s);
}
