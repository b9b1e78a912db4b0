// The state a history grid keeps between searches holds the last composed search
// whole: every field of a search, each set here to a value no default has, is
// there after Compose, and a second search leaves nothing of the first; the
// operator's sort stays, the filter and the ordered copy go.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QVariantMap>

#include "core/db/SqlDialect.h"
#include "windowkit/HistoryQuery.h"

namespace {

// A search with every field away from its default, told apart by `tag`.
THistorySearch Search(const QString &tag, bool flags)
{
    THistorySearch s;
    s.SelectList = QStringLiteral("E.EVENT_NO, E.EVENT_CODE") + tag + QStringLiteral(", KEYVALUE");
    s.SearchPart = QStringLiteral(" FROM SCS_L_EVENT E WHERE E.EVENT_NO = :NO") + tag + QLatin1Char(' ');
    s.HasWhere = !flags;
    s.DefaultOrder = QStringLiteral(" ORDER BY E.EVENT_CREDATE") + tag + QStringLiteral(" DESC ");
    s.Params = {{QStringLiteral(":NO") + tag, 12}};
    s.TieBreak = {QStringLiteral("KEYVALUE") + tag};
    s.SeekColumn = QStringLiteral("E.EVENT_CREDATE") + tag;
    s.SeekDesc = !flags;
    s.SortsWithinSeek = flags;
    s.SeekIndex = QStringLiteral("IX_SEEK") + tag;
    THistoryTextCode code;
    code.Condition = QStringLiteral("E.EVENT_CODE IN (:CODES") + tag + QLatin1Char(')');
    code.CodesSql = QStringLiteral("SELECT CODE FROM NAMES") + tag + QStringLiteral(" WHERE NAME = :F_VALUE");
    code.Columns = {QStringLiteral("E.EVENT_CODE") + tag};
    s.TextCodes.insert(QStringLiteral("N.NAME") + tag, code);
    THistoryValueSource source;
    source.ValuesSql = QStringLiteral("SELECT NAME AS LIST, CODE AS HIST_C1 FROM NAMES") + tag;
    source.Columns = {QStringLiteral("E.EVENT_NO") + tag};
    source.Whole = flags;
    s.ValueSources.insert(QStringLiteral("I.INT_NAME") + tag, source);
    return s;
}

} // namespace

class TstHistoryState : public QObject
{
    Q_OBJECT

private:
    // Every field of `kept` equals the one of `composed`.
    static void CompareSearch(const THistorySearch &kept, const THistorySearch &composed)
    {
        QCOMPARE(kept.SelectList, composed.SelectList);
        QCOMPARE(kept.SearchPart, composed.SearchPart);
        QCOMPARE(kept.HasWhere, composed.HasWhere);
        QCOMPARE(kept.DefaultOrder, composed.DefaultOrder);
        QCOMPARE(kept.Params, composed.Params);
        QCOMPARE(kept.TieBreak, composed.TieBreak);
        QCOMPARE(kept.SeekColumn, composed.SeekColumn);
        QCOMPARE(kept.SeekDesc, composed.SeekDesc);
        QCOMPARE(kept.SortsWithinSeek, composed.SortsWithinSeek);
        QCOMPARE(kept.SeekIndex, composed.SeekIndex);
        QCOMPARE(kept.TextCodes.keys(), composed.TextCodes.keys());
        for (const QString &k : composed.TextCodes.keys()) {
            QCOMPARE(kept.TextCodes.value(k).Condition, composed.TextCodes.value(k).Condition);
            QCOMPARE(kept.TextCodes.value(k).CodesSql, composed.TextCodes.value(k).CodesSql);
            QCOMPARE(kept.TextCodes.value(k).Columns, composed.TextCodes.value(k).Columns);
        }
        QCOMPARE(kept.ValueSources.keys(), composed.ValueSources.keys());
        for (const QString &k : composed.ValueSources.keys()) {
            QCOMPARE(kept.ValueSources.value(k).ValuesSql, composed.ValueSources.value(k).ValuesSql);
            QCOMPARE(kept.ValueSources.value(k).Columns, composed.ValueSources.value(k).Columns);
            QCOMPARE(kept.ValueSources.value(k).Whole, composed.ValueSources.value(k).Whole);
        }
    }

private slots:
    // Each field of a search, away from its default (the flags both ways), is in the
    // state after Compose.
    void everyFieldKept_data()
    {
        QTest::addColumn<bool>("flags");
        QTest::newRow("flags set") << true;
        QTest::newRow("flags cleared") << false;
    }
    void everyFieldKept()
    {
        QFETCH(bool, flags);
        const THistorySearch composed = Search(QStringLiteral("_A"), flags);
        THistoryState state;
        QVERIFY(!state.Searched());
        state.Compose(composed);
        CompareSearch(state.Search, composed);
        QVERIFY(state.Searched());
        QCOMPARE(state.FInitQryStr,
                 QStringLiteral(" SELECT E.EVENT_NO, E.EVENT_CODE_A, KEYVALUE FROM SCS_L_EVENT E WHERE E.EVENT_NO = :NO_A "));
        // The statements bind the search's values and count its rows.
        QCOMPARE(state.ListParams(), (QVariantMap{{QStringLiteral(":NO_A"), 12}}));
        QCOMPARE(state.CountSql(),
                 QStringLiteral(" SELECT COUNT(*) AS CNT  FROM SCS_L_EVENT E WHERE E.EVENT_NO = :NO_A "));
    }

    // A second search replaces the first whole; the operator's sort stays for it,
    // the filter and the ordered copy of the first do not.
    void nextSearchReplacesTheFirst()
    {
        THistoryState state;
        state.Compose(Search(QStringLiteral("_A"), true));
        state.FSQLOrderStr = QStringLiteral("ORDER BY EVENT_NO DESC");
        state.Filter.Kind = THistoryFilter::fkValue;
        state.Filter.Expression = QStringLiteral("E.EVENT_NO");
        state.Filter.Value = 3;
        state.SortTable = QStringLiteral("HIST_SORT_1");
        state.SortTables = {QStringLiteral("HIST_SORT_1"), QStringLiteral("HIST_SORT_2")};
        const THistorySearch second = Search(QStringLiteral("_B"), false);
        state.Compose(second);
        CompareSearch(state.Search, second);
        QCOMPARE(state.FSQLOrderStr, QStringLiteral("ORDER BY EVENT_NO DESC"));
        QVERIFY(!state.Filter.Active());
        QVERIFY(state.SortTable.isEmpty());
        QVERIFY(state.SortTables.isEmpty());
        QVERIFY(!state.Snapshot);
        QCOMPARE(state.ListParams(), (QVariantMap{{QStringLiteral(":NO_B"), 12}}));
    }

    // The statements that open and end a search's snapshot on its session, and the
    // count with the digest of the rows that tells whether the database differs from
    // it, in each dialect of the console: of the keys alone when the listed table's
    // columns are not known, else of every column of each record beside its key, a
    // NULL told apart from an empty text.
    void snapshotStatements_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("begin");
        QTest::addColumn<QString>("digest");
        const QString part = QStringLiteral(" FROM SCS_L_EVENT E WHERE E.EVENT_NO = :NO_A ");
        const QStringList mariaDb{QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"),
                                  QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY")};
        const QStringList oracle{QStringLiteral("COMMIT"), QStringLiteral("SET TRANSACTION READ ONLY")};
        const QStringList columns{QStringLiteral("EVENT_NO"), QStringLiteral("EVENT_DESC")};
        QTest::newRow("MariaDB, keys") << int(dtMariaDB) << QStringList() << mariaDb
                                       << QStringLiteral(
                                              " SELECT COUNT(*) AS CNT, COALESCE(SUM(CRC32(CONCAT_WS('|', E.A, E.B))),"
                                              " 0) AS HIST_DIGEST ")
                + part;
        QTest::newRow("Oracle, keys") << int(dtOracle) << QStringList() << oracle
                                      << QStringLiteral(" SELECT COUNT(*) AS CNT, COALESCE(SUM(ORA_HASH(CONCAT_WS('|',"
                                                        " E.A, E.B))), 0) AS HIST_DIGEST ")
                + part;
        QTest::newRow("Tibero, keys") << int(dtTibero) << QStringList() << oracle
                                      << QStringLiteral(" SELECT COUNT(*) AS CNT, COALESCE(SUM(ORA_HASH(CONCAT_WS('|',"
                                                        " E.A, E.B))), 0) AS HIST_DIGEST ")
                + part;
        QTest::newRow("MariaDB, whole records")
            << int(dtMariaDB) << columns << mariaDb
            << QStringLiteral(" SELECT COUNT(*) AS CNT, COALESCE(SUM(CRC32(CONCAT_WS('|', CONCAT_WS('|', E.A, E.B),"
                              " QUOTE(E.EVENT_NO), QUOTE(E.EVENT_DESC)))), 0) AS HIST_DIGEST ")
                + part;
        QTest::newRow("Oracle, whole records")
            << int(dtOracle) << columns << oracle
            << QStringLiteral(" SELECT COUNT(*) AS CNT, COALESCE(SUM(ORA_HASH(CONCAT_WS('|', E.A, E.B)) + 2 *"
                              " NVL(ORA_HASH(E.EVENT_NO), 7) + 3 * NVL(ORA_HASH(E.EVENT_DESC), 7)), 0) AS HIST_DIGEST ")
                + part;
        QTest::newRow("Tibero, whole records")
            << int(dtTibero) << columns << oracle
            << QStringLiteral(" SELECT COUNT(*) AS CNT, COALESCE(SUM(ORA_HASH(CONCAT_WS('|', E.A, E.B)) + 2 *"
                              " NVL(ORA_HASH(E.EVENT_NO), 7) + 3 * NVL(ORA_HASH(E.EVENT_DESC), 7)), 0) AS HIST_DIGEST ")
                + part;
    }
    void snapshotStatements()
    {
        QFETCH(int, type);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, begin);
        QFETCH(QString, digest);
        QCOMPARE(SnapshotBeginSql(TDBType(type)), begin);
        QCOMPARE(SnapshotEndSql(TDBType(type)), QStringLiteral("COMMIT"));
        THistorySearch search = Search(QStringLiteral("_A"), false);
        search.SelectList = QStringLiteral("E.EVENT_NO, F(E.X, E.Y) AS XY, CONCAT_WS('|', E.A, E.B) AS KEYVALUE");
        THistoryState state;
        state.Compose(search);
        state.RowColumns = columns;
        QCOMPARE(state.DigestSql(TDBType(type)), digest);
        // A new search reads the columns again with its snapshot.
        state.Compose(search);
        QVERIFY(state.RowColumns.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstHistoryState)
#include "tst_history_state.moc"
