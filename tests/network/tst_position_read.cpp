// The position search's read on the database: the grid's values and the page's
// compact form of positions whose time or coordinates could come out differently
// than they are stored: a missing coordinate, 15 and 17 significant digits, the
// first and last second of a day, and a local time that the process's time zone
// skips (the search runs with the clocks of a zone that has summer time).
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTime>

#include "EditorFixture.h"
#include "core/grid/GridResources.h"
#include "core/db/untDM.h"
#include "network/ObeTrajectory.h"

namespace {
const char *const kDb = "tst_position_read";
const QStringList kColumns = {"OBE_ID", "OBE_CREDATE", "RAW_LAT", "RAW_LNG", "LAT", "LNG", "RSE_ID"};
enum { cObe, cTime, cRawLat, cRawLng, cLat, cLng, cRse };
} // namespace

class TestPositionRead : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;
    ObeTrajectory::TPositionRead FRead;

    // The time as the grid's date-time column shows it.
    static QString Shown(const QVariant &value)
    {
        const TRepositoryItem *item = GridResources::Item(QStringLiteral("cxEditRepositoryDateTimeItem"));
        return item ? GridResources::DisplayText(*item, value) : QStringLiteral("no item");
    }

private slots:
    void initTestCase()
    {
        // 2024-03-10 02:30:00 does not exist on this zone's clocks.
        qputenv("TZ", "America/New_York");
        QVERIFY(FDb.Open(kDb, true));
        QVERIFY(FDb.Run(QStringLiteral(
            "INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID) VALUES"
            " ('OBE0077', '2024-03-10 23:59:59', NULL, NULL, NULL, 0.30000000000000004, 'R1'),"
            " ('OBE0077', '2024-03-10 02:30:00', 375673627, 1269876543, 37.123456789012345, 126.987654321012, 'R2'),"
            " ('OBE0077', '2024-03-10 00:00:00', 375673627, 1269876543, 37.5, 127.25, 'R1'),"
            " ('OBE0077', '2024-03-09 12:34:56', 375000000, 1270000000, -0.5, 127, NULL),"
            " ('OBE0077', '2024-03-09 12:34:55', 1, 1, 1, 1, 'outside the period');")));
        QSqlError error;
        QVERIFY(ObeTrajectory::ReadPositions(DM->Con(), ObeTrajectory::SearchSql(dtMariaDB),
                                             {{QStringLiteral(":YYMMDD1"), QStringLiteral("20240309123456")},
                                              {QStringLiteral(":YYMMDD2"), QStringLiteral("20240310235959")},
                                              {QStringLiteral(":OBE_ID"), QStringLiteral("OBE0077")}},
                                             kColumns, &FRead, &error));
    }
    void cleanupTestCase()
    {
        FDb.Close();
        qunsetenv("TZ");
    }

    // The grid shows each stored time as it is, whatever the zone, newest first.
    void timesShownAsStored()
    {
        QCOMPARE(FRead.Count, 4);
        QCOMPARE(FRead.Values.size(), 4);
        const QStringList expected = {"2024-03-10 23:59:59", "2024-03-10 02:30:00", "2024-03-10 00:00:00",
                                      "2024-03-09 12:34:56"};
        for (int r = 0; r < 4; ++r) {
            const QVariant time = FRead.Values[r][cTime];
            QCOMPARE(time.typeId(), int(QMetaType::QDateTime));
            QCOMPARE(Shown(time), expected[r]);
        }
        // ... and orders them by their stored order.
        QVERIFY(FRead.Values[1][cTime].toDateTime() < FRead.Values[0][cTime].toDateTime());
        QVERIFY(FRead.Values[2][cTime].toDateTime() < FRead.Values[1][cTime].toDateTime());
    }

    // Coordinates reach the grid as the stored numbers, a missing one as an empty
    // number; texts and raw numbers as stored.
    void coordinatesAsStored()
    {
        const QList<QVariantList> &v = FRead.Values;
        QVERIFY(v[0][cLat].isNull());
        QVERIFY(v[0][cRawLat].isNull());
        struct
        {
            int row, column;
            double stored;
        } const cases[] = {
            {0, cLng, 0.30000000000000004}, {1, cLat, 37.123456789012345}, {1, cLng, 126.987654321012},
            {2, cLat, 37.5},                {3, cLat, -0.5},               {3, cLng, 127},
        };
        for (const auto &c : cases) {
            const QVariant value = v[c.row][c.column];
            QCOMPARE(value.typeId(), int(QMetaType::Double));
            QCOMPARE(value.toDouble(), c.stored); // exact, not fuzzy
        }
        QCOMPARE(v[1][cRawLat].toLongLong(), 375673627);
        QCOMPARE(v[1][cObe].toString(), QStringLiteral("OBE0077"));
        QCOMPARE(v[1][cRse].toString(), QStringLiteral("R2"));
        QVERIFY(v[3][cRse].isNull());
    }

    // The page's form: times as seconds after 1970-01-01 00:00:00 as stored
    // (2024-03-10 is day 19,792) in differences, raw coordinates in differences, a
    // missing coordinate as 0, the corrected ones in their shortest exact form.
    void pageForm()
    {
        QCOMPARE(FRead.Batches.size(), 1);
        const ObeTrajectory::TPositionBatch &b = FRead.Batches[0];
        QCOMPARE(b.Texts, QStringLiteral("[\"OBE0077\"],[\"R1\",\"R2\",\"\"]"));
        QCOMPARE(b.Common, QStringLiteral("1710115199,0,0,-77399,0,1,-9000,0,0,-41104,0,2"));
        QCOMPARE(b.Raw, QStringLiteral("0,0,375673627,1269876543,0,0,-673627,123457"));
        QCOMPARE(b.Corrected,
                 QStringLiteral("0,0.30000000000000004,37.123456789012344,126.987654321012,37.5,127.25,-0.5,127"));
    }

    // Read for a window, the positions go out a batch at a time while the rows are
    // read, numbered from 0, each batch's sums starting anew; none is kept.
    void handedInBatches()
    {
        QList<QPair<int, ObeTrajectory::TPositionBatch>> handed;
        ObeTrajectory::TPositionRead read;
        QSqlError error;
        QVERIFY(ObeTrajectory::ReadPositions(
            DM->Con(), ObeTrajectory::SearchSql(dtMariaDB),
            {{QStringLiteral(":YYMMDD1"), QStringLiteral("20240309123456")},
             {QStringLiteral(":YYMMDD2"), QStringLiteral("20240310235959")},
             {QStringLiteral(":OBE_ID"), QStringLiteral("OBE0077")}},
            kColumns, &read, &error,
            [&handed, &read](int index, const ObeTrajectory::TPositionBatch &b) {
                // handed while reading: the rows of the batch are read, the next not yet
                QCOMPARE(read.Values.size(), 2 * (index + 1));
                handed.append({index, b});
            },
            2));
        QCOMPARE(read.Count, 4);
        QCOMPARE(read.Values.size(), 4);
        QVERIFY(read.Batches.isEmpty());
        QCOMPARE(handed.size(), 2);
        QCOMPARE(handed[0].first, 0);
        QCOMPARE(handed[0].second.Texts, QStringLiteral("[\"OBE0077\"],[\"R1\",\"R2\"]"));
        QCOMPARE(handed[0].second.Common, QStringLiteral("1710115199,0,0,-77399,0,1"));
        QCOMPARE(handed[0].second.Raw, QStringLiteral("0,0,375673627,1269876543"));
        QCOMPARE(handed[0].second.Corrected, QStringLiteral("0,0.30000000000000004,37.123456789012344,126.987654321012"));
        // 2024-03-10 00:00:00 is day 19,792 after 1970-01-01
        QCOMPARE(handed[1].first, 1);
        QCOMPARE(handed[1].second.Texts, QStringLiteral("[\"OBE0077\"],[\"R1\",\"\"]"));
        QCOMPARE(handed[1].second.Common, QStringLiteral("1710028800,0,0,-41104,0,1"));
        QCOMPARE(handed[1].second.Raw, QStringLiteral("375673627,1269876543,-673627,123457"));
        QCOMPARE(handed[1].second.Corrected, QStringLiteral("37.5,127.25,-0.5,127"));
    }

    // The search reads a unit's period from one index alone: the table keeps no
    // primary key, and a look-up of each row through it costs more than the read.
    void searchReadsTheIndexAlone()
    {
        QSqlQuery q(DM->Con());
        QVERIFY(q.prepare(QStringLiteral(" EXPLAIN ") + ObeTrajectory::SearchSql(dtMariaDB)));
        q.bindValue(QStringLiteral(":YYMMDD1"), QStringLiteral("20240309123456"));
        q.bindValue(QStringLiteral(":YYMMDD2"), QStringLiteral("20240310235959"));
        q.bindValue(QStringLiteral(":OBE_ID"), QStringLiteral("OBE0077"));
        QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
        QCOMPARE(q.value(QStringLiteral("key")).toString(), QStringLiteral("IX_SCS_L_TRAJECTORY_POS"));
        QVERIFY2(q.value(QStringLiteral("Extra")).toString().contains(QStringLiteral("Using index")),
                 qPrintable(q.value(QStringLiteral("Extra")).toString()));
        QVERIFY(!q.value(QStringLiteral("Extra")).toString().contains(QStringLiteral("filesort")));
    }
};

QTEST_MAIN(TestPositionRead)
#include "tst_position_read.moc"
