#pragma once
// A day of one on-board unit's positions for the benches of its window: 'OBE0001'
// reporting every second from 2024-05-01 08:00:00 (86,400 rows), made by the
// database in one statement.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <cstdio>

namespace ObeDay {

constexpr int kPositions = 86400;

// False (the error printed) when the rows could not be made.
inline bool Fill(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID)"
                               " SELECT 'OBE0001', '2024-05-01 08:00:00' + INTERVAL seq SECOND, 374000000 + seq * 137,"
                               " 1268000000 + seq * 260, 37.4 + seq * 0.0000137, 126.8 + seq * 0.000026,"
                               " CONCAT('RSE', seq MOD 10) FROM seq_0_to_%1")
                    .arg(kPositions - 1))) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

} // namespace ObeDay
