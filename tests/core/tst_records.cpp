// Shared records: the selections of the VIP and traffic-information panels, map
// bounds and database settings. (The common extended command's frame is tested with
// its builder, in the transfer tests.)
#include <QTest>

#include "foundation/TypeUnit.h"

// Runs as a test class with no widgets; each private slot is one test, and each slot named with
// "_data" supplies rows to the slot of the same name without that suffix.
class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void vipSelection()
    {
        TVIPCtrlSel s;
        // An empty selection finds nothing, so both lookup and removal report -1.
        QCOMPARE(s.Exist(5), -1);
        QCOMPARE(s.Delete(5), -1);

        // Sizing the selection fills both lists with zeros up to the new count.
        s.SetSelCount(5);
        QCOMPARE(s.FSelLcId, QList<int>({0, 0, 0, 0, 0}));
        QCOMPARE(s.FSelPhaseNo.size(), 5);
        s.FSelLcId = {10, 20, 30, 20, 40};
        s.FSelPhaseNo = {1, 2, 3, 4, 5};

        // The last duplicate is found and removed first.
        QCOMPARE(s.Exist(20), 3);
        // The 20 at index 3 goes, and the phase number at the same index (4) goes with it, so both
        // lists stay aligned and the count drops from 5 to 4.
        QCOMPARE(s.Delete(20), 3);
        QCOMPARE(s.FSelCount, 4);
        QCOMPARE(s.FSelLcId, QList<int>({10, 20, 30, 40}));
        QCOMPARE(s.FSelPhaseNo, QList<int>({1, 2, 3, 5}));
        // The remaining 20 sits at index 1, so the phase number 2 is removed.
        QCOMPARE(s.Delete(20), 1);
        QCOMPARE(s.FSelPhaseNo, QList<int>({1, 3, 5}));

        // Not selected: nothing changes.
        QCOMPARE(s.Delete(99), -1);
        QCOMPARE(s.FSelCount, 3);
        QCOMPARE(s.FSelLcId, QList<int>({10, 30, 40}));

        // Only the first FSelCount entries count.
        s.FSelCount = 1;
        // With a count of 1 only index 0 (10) is searched, so 40 at index 2 is not found.
        QCOMPARE(s.Exist(40), -1);
        s.FSelCount = 0;
        QCOMPARE(s.Exist(10), -1);
        // A count larger than the arrays does not read past them.
        s.FSelCount = 10;
        // The search stops at the end of the lists (3 entries), not at the count of 10, and still
        // finds 40 at index 2.
        QCOMPARE(s.Exist(40), 2);
    }

    void setSelCountShortensAndGrows()
    {
        TVIPCtrlSel s;
        s.SetSelCount(5);
        s.FSelLcId = {1, 2, 3, 4, 5};
        s.FSelPhaseNo = {6, 7, 8, 9, 10};
        // Shrinking drops the tail of both lists, and growing again later pads with zeros.
        s.SetSelCount(3);
        QCOMPARE(s.FSelCount, 3);
        QCOMPARE(s.FSelLcId, QList<int>({1, 2, 3}));
        QCOMPARE(s.FSelPhaseNo, QList<int>({6, 7, 8}));
        s.SetSelCount(4);
        QCOMPARE(s.FSelLcId, QList<int>({1, 2, 3, 0}));
        QCOMPARE(s.FSelPhaseNo, QList<int>({6, 7, 8, 0}));
        // A negative count is taken as zero and empties the lists.
        s.SetSelCount(-1);
        QCOMPARE(s.FSelCount, 0);
        QVERIFY(s.FSelLcId.isEmpty());
    }

    void trafficInfoSelection()
    {
        TTrafficInfoSel s;
        QCOMPARE(s.Exist(1), -1);
        s.SetSelCount(5);
        s.FSelLcId = {7, 8, 7, 9, 10};
        // Shrinking to 3 discards 9 and 10, which is why deleting 9 below finds nothing.
        s.SetSelCount(3);
        QCOMPARE(s.FSelLcId, QList<int>({7, 8, 7}));
        // 7 is at indexes 0 and 2, and the later index is returned.
        QCOMPARE(s.Exist(7), 2);
        QCOMPARE(s.Delete(7), 2);
        QCOMPARE(s.Delete(9), -1);
        QCOMPARE(s.FSelCount, 2);
        QCOMPARE(s.FSelLcId, QList<int>({7, 8}));
    }

    // ---------------------------------------------------------------------

    void mapBoundsEmpty_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("empty");
        // The bounds are empty when any one of the four texts is empty or only blanks.
        QTest::newRow("all four") << QStringList{"37.1", "126.9", "37.6", "127.2"} << false;
        QTest::newRow("one blank") << QStringList{"37.1", "126.9", "  ", "127.2"} << true;
        QTest::newRow("one empty") << QStringList{"", "126.9", "37.6", "127.2"} << true;
        QTest::newRow("none") << QStringList{"", "", "", ""} << true;
    }

    void mapBoundsEmpty()
    {
        QFETCH(QStringList, values);
        QFETCH(bool, empty);
        TMapBounds b;
        b.FSouth = values[0];
        b.FWest = values[1];
        b.FNorth = values[2];
        b.FEast = values[3];
        QCOMPARE(b.IsEmpty(), empty);
    }

    void shortTextsAreCut()
    {
        TMapBounds b;
        b.FSouth = QString("37.123456789012345678901");
        // The field keeps its first 20 characters, so the 24-character input loses its last four.
        QCOMPARE(b.FSouth.str(), QString("37.12345678901234567"));

        TNodeData n;
        // Sixty Hangul syllables, one UTF-16 unit each, are cut to the 50 the name holds.
        n.Name = QString(60, QChar(0xAC00));
        QCOMPARE(n.Name.size(), 50);

        // A cut never leaves half of a surrogate pair.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
        // A cut at 3 units would end on the emoji's first half, so that unit is dropped as well,
        // leaving "ab".
        TShortText<3> t = QString("ab") + emoji;
        QCOMPARE(t.str(), QString("ab"));
    }

    void dbInfoNamesShareOneStorage()
    {
        TDBInfo a;
        // DBName, SID and DataSource read and write one store, and its limit of 50 applies through
        // each of them.
        a.DBType = dtMariaDB;
        a.DBName = "scsdb";
        QCOMPARE(a.SID.str(), QString("scsdb"));
        QCOMPARE(a.DataSource.str(), QString("scsdb"));
        a.UserID = QString(25, 'u');
        QCOMPARE(a.UserID.size(), 20);
        a.UserPW = QString(40, 'p');
        QCOMPARE(a.UserPW.size(), 32);
        a.Port = "330612345678";
        QCOMPARE(a.Port.str(), QString("3306123456"));
        a.SID = QString(51, 's');
        QCOMPARE(a.DBName.size(), 50);

        // Copies keep their own storage behind the three names.
        TDBInfo b = a;
        b.DBName = "other";
        QCOMPARE(b.SID.str(), QString("other"));
        QCOMPARE(a.SID.size(), 50);
        TDBInfo c;
        // Assignment rebinds the names to c's store in the same way and copies DBType.
        c = b;
        c.DataSource = "dsn";
        QCOMPARE(c.DBName.str(), QString("dsn"));
        QCOMPARE(b.DBName.str(), QString("other"));
        QCOMPARE(c.DBType, dtMariaDB);
    }

    void enumerationsAreOneByteFromZero()
    {
        // TDBType takes one byte, and counting from zero makes dtMariaDB the third enumerator.
        QCOMPARE(sizeof(TDBType), size_t(1));
        QCOMPARE(int(dtMariaDB), 2);
        QCOMPARE(int(lct2010_4L), 3);
        QCOMPARE(int(ctJump), 2);
        QCOMPARE(int(aemAdd), 1);
    }

    void inAppMessageFlags()
    {
        TInAppMessage m;
        // Any() is true while at least one flag is set, and Clear() resets every flag.
        QVERIFY(!m.Any());
        m.REFRESH_TFDT_MASTER = true;
        QVERIFY(m.Any());
        m.Clear();
        QVERIFY(!m.Any());
    }
};

// Runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
