#pragma once
// A day of the phone application's device positions as it stores them, for the
// playback window's tests and bench: `devices` registered devices, each storing a
// batch of six positions {"lat", "lng", "dt"} (fifteen-digit coordinates, one
// position every ten seconds from `start`) once a minute for `minutes` minutes up to
// five minutes ago; made with the database's own INSERT ... SELECT. Device d's k-th
// position (k from 0) lies at 37.4 + d * 0.001 + k * 0.0000137275502,
// 126.8 + d * 0.001 + k * 0.0000260374741; its IMEI is 356938035600000 + d and its
// name "<b>기기</b> d".
#include <QFile>
#include <QString>
#include <QStringList>

namespace DevicePlaybackDay {

inline QStringList Statements(int devices, int minutes, qint64 start)
{
    QStringList elements;
    for (int k = 0; k < 6; ++k)
        elements << QStringLiteral(
                        "CONCAT('{\"lat\":', FORMAT(37.4 + D.seq * 0.001 + (M.seq * 6 + %1) * 0.0000137275502, 13),"
                        " ',\"lng\":', FORMAT(126.8 + D.seq * 0.001 + (M.seq * 6 + %1) * 0.0000260374741, 12),"
                        " ',\"dt\":', %2 + M.seq * 60 + %1 * 10, '}')")
                        .arg(k)
                        .arg(start);
    return {QStringLiteral("INSERT INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME) SELECT"
                           " 356938035600000 + seq, CONCAT('<b>기기</b> ', seq) FROM seq_0_to_%1")
                .arg(devices - 1),
            QStringLiteral("INSERT INTO SCS_L_APP_LOCATION (IMEI_NO, CREATE_DATE, LOCATIONS) SELECT"
                           " 356938035600000 + D.seq, DATE_SUB(NOW(), INTERVAL %1 - M.seq MINUTE),"
                           " CONCAT('[', CONCAT_WS(',', %2), ']')"
                           " FROM seq_0_to_%3 M CROSS JOIN seq_0_to_%4 D")
                .arg(minutes + 5)
                .arg(elements.join(QStringLiteral(", ")))
                .arg(minutes - 1)
                .arg(devices - 1)};
}

// The resident memory of this process, or of process `pid`, in kB (-1 when unknown).
inline qint64 ResidentKb(qint64 pid = 0)
{
    QFile f(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace DevicePlaybackDay
