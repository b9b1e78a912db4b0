#pragma once
// The time stamp of a centre-server packet as the console shows it.
#include <QByteArray>
#include <QDateTime>

// Seconds since 1 January 1970 (first four bytes, signed, host order) plus 540
// minutes; 0 gives the current local date and time.
QDateTime PacketTimeToDateTime(qint32 seconds);
QDateTime PacketTimeToDateTime(const void *time);
QDateTime PacketTimeToDateTime(const QByteArray &time);
