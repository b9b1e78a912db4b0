// The statements of the history windows on the generator's rows of a fixed day,
// without windows: per window, tab and search type the rows (in order) equal an
// independent SQL and the count its COUNT(*); the list arrives in blocks of 100;
// filter-value lists hold the distinct values, quotes included, also for the time
// column whose expression carries a MariaDB date mask; a chosen filter value is
// bound; each tab's count and filter lists use that tab's own values.
#include <QTest>
#include <algorithm>

#include "HistoryFixture.h"
#include "core/texts/siLang.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/HistoryFilterList.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistoryStatements.h"
#include "history/HistorySql.h"

using namespace HistoryFixture;

// Registers TEventTabQuery with Qt's meta-type system so data-driven rows can carry it, then
// checks each history search against hand-written SQL over the same database. ReadAll is the
// shared path: it composes a THistoryState from a search, opens a THistoryListModel on the state's
// list statement, drains it block by block, and runs the state's count statement with the same
// bound parameters. FilterList drives the filter-menu reader for one column expression. Tab and
// EventSql build the query object and the expected statement for the fixed day that kFrom and kTo
// bound. initTestCase opens FDb first, and a failure there stops the whole run.
Q_DECLARE_METATYPE(TEventTabQuery)

namespace {

// Compact timestamps covering the whole fixed day, from its first second to its last; every Tab
// query and group query reuses them.
const QString kFrom = QStringLiteral("20260314000000");
const QString kTo = QStringLiteral("20260314235959");
// The same bounds as SQL text for the expected statements; BETWEEN includes both ends, matching
// the inclusive range of kFrom and kTo.
const QString kDayWhere = QStringLiteral(" E.EVENT_CREDATE BETWEEN '2026-03-14 00:00:00' AND '2026-03-14 23:59:59' ");
// The time column as the expected statements render it; the "%" codes are MariaDB DATE_FORMAT
// specifiers and must reach the server unchanged.
const QString kTime = QStringLiteral("DATE_FORMAT(E.EVENT_CREDATE, '%y-%m-%d, %H:%i:%s')");

// The rows of a search through the grid model: the first block after opening, then
// every further block; fields of `columns` joined by "|".
struct TRead
{
    // Rows the model holds right after Open, before any fetchMore call; stays 0 when Open fails.
    int FirstFetch = 0;
    QStringList Rows;
    // Stays -1 when the count statement fails or returns no row, so any comparison with an
    // expected size then fails.
    qint64 Count = -1;
};

// On an Open failure the result holds one "ERROR ..." row, FirstFetch 0 and Count -1, and the
// count statement is not run.
TRead ReadAll(const THistorySearch &search, const QStringList &columns)
{
    THistoryState state;
    state.Compose(search);
    THistoryListModel model;
    QList<THistoryColumn> cols;
    // Each name is wrapped in order, so a position in `columns` is also the column index later
    // passed to model.Text.
    for (const QString &c : columns)
        cols << THistoryColumn{c};
    model.SetColumns(cols);
    TRead r;
    QSqlError e;
    // The list statement and its parameters come from the same state, so values are bound rather
    // than spliced into the text.
    if (!model.Open(DM->Con(), dtMariaDB, state.ListSql(), state.Search.Params, &e)) {
        r.Rows << QStringLiteral("ERROR ") + e.text();
        return r;
    }
    // Read before draining, so it reflects the first block only.
    r.FirstFetch = model.FetchedRowsForTest();
    // An empty index stands for the root of the flat list; the loop ends once the model reports
    // nothing left to fetch.
    while (model.canFetchMore({}))
        model.fetchMore({});
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList f;
        for (int c = 0; c < columns.size(); ++c)
            f << model.Text(row, c);
        r.Rows << f.join(QLatin1Char('|'));
    }
    QSqlQuery q(DM->Con());
    // The count runs in its own QSqlQuery with the same Params, so list and count filter the same
    // way.
    if (HistoryExec(q, state.CountSql(), state.Search.Params, &e) && q.next())
        r.Count = q.value(0).toLongLong();
    return r;
}

// The first field of each row (the time text): the order of the list.
QStringList Firsts(const QStringList &rows)
{
    QStringList out;
    for (const QString &r : rows)
        out << r.section(QLatin1Char('|'), 0, 0);
    return out;
}

// The argument is taken by value, so the caller's list keeps its order; plain string order lets
// two row sets be compared regardless of order.
QStringList Sorted(QStringList rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The values of a column's filter list as the grid's menu reads it (whole: no time
// budget), sorted, the entry for empty cells as an empty text; a failure reads as
// one "ERROR" text.
QStringList FilterList(const THistoryState &state, const QString &expression)
{
    QList<THistoryFilterEntry> entries;
    bool more = false, sampled = false;
    QSqlError e;
    QSqlDatabase db = DM->Con();
    // More and sampled are read back but not checked here; a failed read collapses to a single
    // text, so comparisons with real values fail.
    if (!HistoryReadFilterList(db, dtMariaDB, state, 0, expression, 1000, QString(), &entries, &more, &sampled, &e, 0))
        return {QStringLiteral("ERROR ") + e.text()};
    QStringList values;
    for (const THistoryFilterEntry &entry : entries)
        values << entry.Filter.Value.toString();
    return Sorted(values);
}

// Number defaults to 0 for scopes the test gives no number, such as All and None; both ends are
// always the fixed day.
TEventTabQuery Tab(TEventTab tab, TEventScope scope, int number = 0)
{
    TEventTabQuery q;
    q.Tab = tab;
    q.Scope = scope;
    q.Number = number;
    q.From = kFrom;
    q.To = kTo;
    return q;
}

// `where` is appended straight after kDayWhere, so it must begin with " AND" or be empty; e.g. "
// AND E.EVENT_NO = 7" yields "WHERE  E.EVENT_CREDATE BETWEEN … AND E.EVENT_NO = 7 ORDER BY
// E.EVENT_CREDATE DESC".
QString EventSql(const QString &where)
{
    return QStringLiteral("SELECT ") + kTime + QStringLiteral(", E.EVENT_NO, C.EVENT_DESC, V.EVENT_VALUE_DESC, E.EVENT_DESC"
        " FROM SCS_L_EVENT E LEFT JOIN SCS_M_EVENT_CODE C ON C.EVENT_CODE = E.EVENT_CODE"
        " LEFT JOIN SCS_M_EVENT_VALUE V ON V.EVENT_CODE = E.EVENT_CODE AND V.EVENT_VALUE = E.EVENT_VALUE WHERE ")
        + kDayWhere + where + QStringLiteral(" ORDER BY E.EVENT_CREDATE DESC");
}

// The four texts come from the TfrmEventHistory resources in the active language; the expected
// operator statement maps kinds 0 to 3 onto four fixed Korean literals, so this relies on Korean
// being active, which groupOperate restores.
TOperatorKindTexts KoreanKinds()
{
    const QString t = QStringLiteral("TfrmEventHistory");
    return {siText(t, QStringLiteral("IDS_70")), siText(t, QStringLiteral("IDS_71")), siText(t, QStringLiteral("IDS_72")),
            siText(t, QStringLiteral("IDS_73"))};
}

} // namespace

class TestHistorySearch : public QObject
{
    Q_OBJECT
    THistoryDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(QStringLiteral("tst_history_search"))); }

    void eventTabs_data()
    {
        QTest::addColumn<TEventTabQuery>("query");
        QTest::addColumn<QString>("where");
        // The intersection tab's base filter: kind 2 without code 96, which the detector rows
        // below select on its own.
        const QString lc = QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ");
        QTest::newRow("intersection 7") << Tab(etIntersection, TEventScope::Intersection, 7) << lc + " AND E.EVENT_NO = 7";
        QTest::newRow("intersection all") << Tab(etIntersection, TEventScope::All) << lc;
        // A group scope expands to the intersections whose group number in SCS_M_INTLC matches.
        QTest::newRow("intersections of group 2") << Tab(etIntersection, TEventScope::Group, 2)
            << lc + " AND E.EVENT_NO IN (SELECT INT_LCNO FROM SCS_M_INTLC WHERE INT_SANO = 2)";
        TEventTabQuery code = Tab(etIntersection, TEventScope::All);
        code.HasCode = true;
        code.Code = 33;
        QTest::newRow("code 33") << code << lc + " AND E.EVENT_CODE = 33";
        // Copied from the code case, so the value condition is added on top of code 33.
        TEventTabQuery detail = code;
        detail.HasValue = true;
        detail.Value = 13;
        QTest::newRow("code 33 detail 13") << detail << lc + " AND E.EVENT_CODE = 33 AND E.EVENT_VALUE = 13";
        // On the group tab the number is compared directly with EVENT_NO under kind 3.
        QTest::newRow("group 2") << Tab(etGroup, TEventScope::Group, 2) << " AND E.EVENT_KIND = 3 AND E.EVENT_NO = 2";
        QTest::newRow("group all") << Tab(etGroup, TEventScope::All) << " AND E.EVENT_KIND = 3";
        QTest::newRow("detector 7") << Tab(etDetector, TEventScope::Intersection, 7)
                                    << " AND E.EVENT_KIND = 2 AND E.EVENT_CODE = 96 AND E.EVENT_NO = 7";
        QTest::newRow("detector all") << Tab(etDetector, TEventScope::All) << " AND E.EVENT_KIND = 2 AND E.EVENT_CODE = 96";
        TEventTabQuery main = Tab(etMainEvents, TEventScope::All);
        // Five class flags; with the first four ticked the expected filter is the OR of two
        // code/value sets, and the fifth flag, code 42, is left out.
        main.Classes = {true, true, true, true, false};
        QTest::newRow("main events, first four classes") << main
            << lc + " AND ((E.EVENT_CODE = 32 AND E.EVENT_VALUE IN (4, 5, 0, 1, 2, 18)) OR (E.EVENT_CODE = 33 AND E.EVENT_VALUE = 22))";
        TEventTabQuery none = Tab(etMainEvents, TEventScope::All);
        // With nothing ticked, the expected rows are those outside both sets and without code 42.
        none.Classes = {false, false, false, false, false};
        QTest::newRow("main events, none ticked") << none
            << lc + " AND NOT (E.EVENT_CODE = 32 AND E.EVENT_VALUE IN (4, 5, 0, 1, 2, 18)) AND NOT (E.EVENT_CODE = 33 AND E.EVENT_VALUE = 22)"
                    " AND E.EVENT_CODE <> 42";
        TEventTabQuery reserve = Tab(etMainEvents, TEventScope::Intersection, 11);
        // Only the fifth flag with intersection 11 reduces to code 42 for that number.
        reserve.Classes = {false, false, false, false, true};
        QTest::newRow("main events, reservations of 11") << reserve << lc + " AND E.EVENT_NO = 11 AND E.EVENT_CODE = 42";
    }
    void eventTabs()
    {
        QFETCH(TEventTabQuery, query);
        QFETCH(QString, where);
        const QStringList columns = query.Tab == etGroup
            ? QStringList{"EVENT_CREDATE", "EVENT_NO", "EVENT_CODE", "EVENT_VALUE", "VALUE_DESC"}
            : QStringList{"EVENT_CREDATE", "EVENT_NO", "EVENT_CODE", "EVENT_VALUE", "VALUE_DESC"};
        const TRead r = ReadAll(EventTabSearch(dtMariaDB, query), columns);
        const QStringList expected = Rows(EventSql(where));
        // An empty expected set would let every comparison pass trivially, so each case must
        // produce rows.
        QVERIFY2(!expected.isEmpty(), "the generator gives rows for every case");
        QVERIFY(!expected.first().startsWith(QStringLiteral("ERROR")));
        // Rows created in the same second may come in any order, so the time texts check the order
        // and the sorted whole rows check the contents.
        QCOMPARE(Firsts(r.Rows), Firsts(expected));
        QCOMPARE(Sorted(r.Rows), Sorted(expected));
        QCOMPARE(r.Count, qint64(expected.size()));
        // The first block is capped at 100; e.g. 250 expected rows give 100, 40 give 40.
        QCOMPARE(r.FirstFetch, qMin(100, int(expected.size())));
    }

    // An intersection scope reads only intersection commands, a group scope only
    // group commands (intersection 2 does not list group 2's commands).
    void operatorTab_data()
    {
        QTest::addColumn<TEventTabQuery>("query");
        QTest::addColumn<QString>("where");
        // Kind 1 with the number selects intersection commands, kind 2 group commands, so the same
        // number 2 yields different rows in the two scopes.
        QTest::newRow("intersection 2") << Tab(etOperator, TEventScope::Intersection, 2) << "U.CTL_KIND = 1 AND U.CTL_NO = 2";
        QTest::newRow("group 2") << Tab(etOperator, TEventScope::Group, 2) << "U.CTL_KIND = 2 AND U.CTL_NO = 2";
        TEventTabQuery login = Tab(etOperator, TEventScope::None);
        login.HasCode = true;
        login.Code = 160;
        // Scope None adds no kind or number condition, only the code.
        QTest::newRow("login, no scope") << login << "U.CTL_CODE = 160";
        TEventTabQuery user = Tab(etOperator, TEventScope::All);
        // The spaces around the id must not reach the statement; the expected filter compares the
        // bare 'manager'.
        user.UserId = QStringLiteral(" manager ");
        QTest::newRow("one operator") << user << "U.USER_ID = 'manager'";
        TEventTabQuery transfer = Tab(etOperator, TEventScope::All);
        transfer.HasCode = true;
        transfer.Code = 14;
        transfer.HasValue = true;
        transfer.Value = 160;
        QTest::newRow("transfer 160") << transfer << "U.CTL_CODE = 14 AND U.CTL_VALUE = 160";
    }
    void operatorTab()
    {
        QFETCH(TEventTabQuery, query);
        QFETCH(QString, where);
        const TRead r = ReadAll(EventTabSearch(dtMariaDB, query, KoreanKinds()),
                                {"CTL_CREDATE", "USER_ID", "CTL_KIND", "CTL_NAME", "CTL_CODE", "CTL_VALUE", "CTL_DESC"});
        // Expected: the kind label through ELT for kinds 0 to 3; the name as number, "." and
        // intersection name (empty when absent), the group name, or a fixed label; the day bound
        // half-open up to the next midnight.
        const QStringList expected = Rows(QStringLiteral(
            "SELECT DATE_FORMAT(U.CTL_CREDATE, '%y-%m-%d, %H:%i:%s'), U.USER_ID,"
            " ELT(U.CTL_KIND + 1, '전체', '교차로', '그룹', '시스템'),"
            " CASE U.CTL_KIND WHEN 1 THEN CONCAT(U.CTL_NO, '.', COALESCE(I.INT_NAME, '')) WHEN 2 THEN S.SA_NAME"
            "   WHEN 0 THEN '전체' WHEN 3 THEN '시스템' END,"
            " C.EVENT_DESC, V.EVENT_VALUE_DESC, U.CTL_DESC"
            " FROM SCS_L_USERCONTROL U LEFT JOIN SCS_M_EVENT_CODE C ON C.EVENT_CODE = U.CTL_CODE"
            " LEFT JOIN SCS_M_EVENT_VALUE V ON V.EVENT_CODE = U.CTL_CODE AND V.EVENT_VALUE = U.CTL_VALUE"
            " LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = U.CTL_NO LEFT JOIN SCS_M_SAOPERATE S ON S.SA_NO = U.CTL_NO"
            " WHERE U.CTL_CREDATE >= '2026-03-14' AND U.CTL_CREDATE < '2026-03-15' AND ") + where
            + QStringLiteral(" ORDER BY U.CTL_CREDATE DESC"));
        QVERIFY(!expected.isEmpty());
        QVERIFY(!expected.first().startsWith(QStringLiteral("ERROR")));
        QCOMPARE(Firsts(r.Rows), Firsts(expected));
        QCOMPARE(Sorted(r.Rows), Sorted(expected));
        // No first-block check here, unlike eventTabs.
        QCOMPARE(r.Count, qint64(expected.size()));
    }

    // Whole days: a single day is searched in full; the counts are the day rows'.
    void eventDay_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("where");
        // An lc of 0 adds no EVENT_NO condition, so all intersections are counted.
        QTest::newRow("all intersections") << 0 << 0 << QString() << QString();
        QTest::newRow("intersection 7") << 7 << 0 << QString() << " AND EVENT_NO = 7";
        // A detail typed with a leading space still becomes value 13.
        QTest::newRow("code 33, detail typed ' 13'") << 0 << 33 << QStringLiteral(" 13") << " AND EVENT_CODE = 33 AND EVENT_VALUE = 13";
        // A detail of only spaces adds no value condition, only the code.
        QTest::newRow("blank detail") << 0 << 32 << QStringLiteral("  ") << " AND EVENT_CODE = 32";
    }
    void eventDay()
    {
        QFETCH(int, lc);
        QFETCH(int, code);
        QFETCH(QString, detail);
        QFETCH(QString, where);
        TEventDayQuery q;
        q.TCDV_ID = lc;
        // HasCode is set only for a positive code, so 0 means no code filter.
        q.HasCode = code > 0;
        q.Code = code;
        q.Detail = detail;
        // From and To both take kDay, so exactly one day is searched.
        q.From = kDay;
        q.To = kDay;
        // The data rows' where texts name bare columns; the expected statement prefixes them,
        // turning " AND EVENT_NO = 7" into " AND L.EVENT_NO = 7".
        const TRead r = ReadAll(EventDaySearch(dtMariaDB, q), {"EVENT_NO", "EVENT_CODE", "EVENT_VALUE", "EVENT_COUNT"});
        // Counted from the log itself, not from the daily table.
        const QStringList expected = Rows(QStringLiteral(
            "SELECT L.EVENT_NO, C.EVENT_DESC, V.EVENT_VALUE_DESC, COUNT(*) FROM SCS_L_EVENT L"
            " LEFT JOIN SCS_M_EVENT_CODE C ON C.EVENT_CODE = L.EVENT_CODE"
            " LEFT JOIN SCS_M_EVENT_VALUE V ON V.EVENT_CODE = L.EVENT_CODE AND V.EVENT_VALUE = L.EVENT_VALUE"
            " WHERE L.EVENT_CREDATE >= '2026-03-14' AND L.EVENT_CREDATE < '2026-03-15' AND L.EVENT_KIND = 2"
            " AND L.EVENT_CODE <> 96 AND L.EVENT_ALL = 2 ") + QString(where).replace(QStringLiteral("EVENT_"), QStringLiteral("L.EVENT_"))
            + QStringLiteral(" GROUP BY L.EVENT_NO, L.EVENT_CODE, L.EVENT_VALUE ORDER BY L.EVENT_NO"));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(Sorted(r.Rows), Sorted(expected));
        QCOMPARE(r.Count, qint64(expected.size()));
        // One day: ordered by the intersection.
        QStringList nos = Firsts(r.Rows);
        // The first field here is EVENT_NO; it is compared as a number so 10 follows 9, which
        // string order would not give.
        QVERIFY(std::is_sorted(nos.begin(), nos.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); }));
    }

    void groupOperate_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("centre");
        QTest::newRow("Korean") << int(TsiLangDispatcher::LangKorean) << QStringLiteral("로컬") << QStringLiteral("센터");
        QTest::newRow("English") << int(TsiLangDispatcher::LangEnglish) << QStringLiteral("Local") << QStringLiteral("Center");
    }
    void groupOperate()
    {
        QFETCH(int, language);
        QFETCH(QString, local);
        QFETCH(QString, centre);
        // The two status captions are read in the row's language, then Korean is restored at once
        // because other slots expect Korean literals.
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        const QString t = QStringLiteral("TfrmSA_HS_Sgnl");
        const QString ids31 = siText(t, QStringLiteral("IDS_31")), ids32 = siText(t, QStringLiteral("IDS_32"));
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        // ELT returns NULL outside its list, so COALESCE falls back to the raw number for modes
        // beyond 0 to 2; the same holds for the status.
        const QString modes = QStringLiteral("COALESCE(ELT(SA_CNTLMODE + 1, 'TOD', 'TRC', 'MAN'), SA_CNTLMODE)");
        const QString status = QStringLiteral("COALESCE(ELT(SA_CNTLSTATUS + 1, '%1', '%2'), SA_CNTLSTATUS)").arg(local, centre);
        // The first six column names line up with the six fields of the expected statement.
        const QStringList cols = GroupOperateColumnNames().mid(0, 6);
        const QString fields = QStringLiteral("DATE_FORMAT(SA_CREDATE, '%y-%m-%d, %H:%i:%s'), SA_NO, ") + modes + ", " + status
            + QStringLiteral(", SA_NOWCYCLE, SA_NOWTPLAN");

        TGroupHistoryQuery one;
        one.SA_ID = 2;
        one.From = kFrom;
        one.To = kTo;
        const TRead r = ReadAll(GroupOperateSearch(dtMariaDB, one, ids31, ids32), cols);
        const QStringList expected = Rows(QStringLiteral("SELECT ") + fields + QStringLiteral(
            " FROM SCS_L_SAOPERATE WHERE SA_NO = 2 AND SA_CREDATE >= '2026-03-14' AND SA_CREDATE < '2026-03-15' ORDER BY SA_CREDATE DESC"));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(Firsts(r.Rows), Firsts(expected));
        QCOMPARE(Sorted(r.Rows), Sorted(expected));
        QCOMPARE(r.Count, qint64(expected.size()));

        // Every group, current: one row per group, each the group's newest log row.
        TGroupHistoryQuery current;
        current.Current = true;
        const TRead c = ReadAll(GroupOperateSearch(dtMariaDB, current, ids31, ids32), cols);
        // Each group's newest row via a correlated MAX; SA_NO breaks ties between groups sharing
        // that time.
        const QStringList newest = Rows(QStringLiteral("SELECT ") + fields + QStringLiteral(
            " FROM SCS_L_SAOPERATE L WHERE SA_CREDATE = (SELECT MAX(SA_CREDATE) FROM SCS_L_SAOPERATE M WHERE M.SA_NO = L.SA_NO)"
            " ORDER BY SA_CREDATE DESC, SA_NO"));
        // Compared without sorting, so the order must match exactly.
        QCOMPARE(c.Rows, newest);
        // The count must equal the rows of SCS_T_SAOPERATE, which the fixture fills with four.
        QCOMPARE(c.Count, Number(QStringLiteral("SELECT COUNT(*) FROM SCS_T_SAOPERATE")));
        QCOMPARE(c.Count, qint64(4));
    }

    // Merge status 0 a split, 1 a merge, anything else empty.
    void groupMerge()
    {
        const QString t = QStringLiteral("TfrmSA_HS_Join");
        TGroupHistoryQuery all;
        all.SA_ID = 3;
        all.From = kFrom;
        all.To = kTo;
        // The split and merge captions come from the TfrmSA_HS_Join resources; the expected
        // statement spells them as literals for status 0 and 1, with NULL for anything else.
        const TRead r = ReadAll(GroupMergeSearch(dtMariaDB, all, siText(t, QStringLiteral("IDS_14")), siText(t, QStringLiteral("IDS_15"))),
                                {"SA_CREDATE", "SA_NO", "SA_MGSTATUS", "SA_MGSA", "SA_CYCLE", "SA_SPLITINDEX", "SA_OFFSETINDEX"});
        const QStringList expected = Rows(QStringLiteral(
            "SELECT DATE_FORMAT(SA_CREDATE, '%y-%m-%d, %H:%i:%s'), SA_NO, ELT(SA_MGSTATUS + 1, '분리', '결합'), SA_MGSA, SA_CYCLE,"
            " SA_SPLITINDEX, SA_OFFSETINDEX FROM SCS_L_SAMERGE WHERE SA_NO = 3 AND SA_CREDATE >= '2026-03-14'"
            " AND SA_CREDATE < '2026-03-15' ORDER BY SA_CREDATE DESC"));
        QVERIFY(!expected.isEmpty());
        // Compared without sorting: the merge rows must also arrive in the same order.
        QCOMPARE(r.Rows, expected);
        QCOMPARE(r.Count, qint64(expected.size()));
    }

    // Filter lists: the distinct values of a column's expression over the search,
    // quotes included; the time column's list (a DATE_FORMAT mask with "%s") too; a
    // chosen value is bound, a quote in it is only a character.
    void filterLists()
    {
        THistoryState lc;
        lc.Compose(EventTabSearch(dtMariaDB, Tab(etIntersection, TEventScope::Intersection, 7)));
        const QStringList exprs = EventTabFilterExpressions(dtMariaDB, etIntersection);
        // Six expressions; the checks below use index 0 for the time, 1 for the number and 5 for
        // the event description.
        QCOMPARE(exprs.size(), 6);
        // The group tab searched after it: the intersection tab keeps its own values.
        THistoryState group;
        group.Compose(EventTabSearch(dtMariaDB, Tab(etGroup, TEventScope::Group, 2)));
        // The group state, composed after the intersection one, lists only its own number 2, while
        // the earlier state still lists 7.
        QCOMPARE(FilterList(group, EventTabFilterExpressions(dtMariaDB, etGroup).at(1)), QStringList{"2"});
        QCOMPARE(FilterList(lc, exprs.at(1)), QStringList{"7"});

        const QString dayLc7 = kDayWhere + QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 AND E.EVENT_NO = 7 ");
        // The time list must match a DISTINCT over kTime, so the mask's "%" codes survived into
        // the statement.
        QCOMPARE(FilterList(lc, exprs.at(0)),
                 Sorted(Rows(QStringLiteral("SELECT DISTINCT ") + kTime + QStringLiteral(" AS L FROM SCS_L_EVENT E WHERE ") + dayLc7)));
        THistoryState all;
        all.Compose(EventTabSearch(dtMariaDB, Tab(etIntersection, TEventScope::All)));
        const QStringList descs = FilterList(all, exprs.at(5));
        QCOMPARE(descs, Sorted(Rows(QStringLiteral("SELECT DISTINCT E.EVENT_DESC AS L FROM SCS_L_EVENT E WHERE ") + kDayWhere
                                    + QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96"))));
        // Both single and double quotes must come back as plain characters.
        QVERIFY(descs.contains(QStringLiteral("door 'A' open")));
        QVERIFY(descs.contains(QStringLiteral("cable \"B\" check")));

        // The chosen value is passed as a parameter; the expected literal doubles each single
        // quote, SQL's escape, and both counts must agree.
        const QStringList filtered = Rows(all.FilteredListSql(exprs.at(5)), all.FilteredParams(QStringLiteral("door 'A' open")));
        QCOMPARE(qint64(filtered.size()),
                 Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT E WHERE ") + kDayWhere
                        + QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 AND E.EVENT_DESC = 'door ''A'' open'")));
        // Guards against both sides being zero, which would make the count comparison trivially
        // equal.
        QVERIFY(!filtered.isEmpty());
    }

    // The filter list's statement keeps the search part literal: a format routine
    // would have eaten the "%s" of the date mask in it.
    void filterSlotsAreLiteral()
    {
        THistoryState s;
        // The from/where part carries a DATE_FORMAT mask with "%s"; the flag and the two empty
        // lists are left as the minimal input.
        s.Compose({QStringLiteral(" X, "), QStringLiteral(" FROM T WHERE D = DATE_FORMAT(Y, '%Y%m%d%H%i%s') "), true, {}, {}});
        const QString list = s.FilterListSql(dtMariaDB, QStringLiteral("A.B"), 10);
        QVERIFY2(list.contains(QStringLiteral(" FROM T WHERE D = DATE_FORMAT(Y, '%Y%m%d%H%i%s') ")), qPrintable(list));
        // Each pair is a name and a descending flag; DESC is added only for true, and names join
        // with ", ".
        QCOMPARE(THistoryState::OrderBy({{QStringLiteral("A"), false}, {QStringLiteral("B"), true}}), QStringLiteral("ORDER BY A, B DESC"));
        // No sort keys give an empty text, not a bare "ORDER BY".
        QCOMPARE(THistoryState::OrderBy({}), QString());
    }

    void exportNames()
    {
        // A value goes in parentheses after the caption, and the date follows an underscore as
        // yyyyMMdd.
        QCOMPARE(ExportNameCaptionValueDate(QStringLiteral("caption"), QStringLiteral("12"), QDate(2018, 3, 14)),
                 QStringLiteral("caption(12)_20180314"));
        // An empty value drops the parentheses entirely.
        QCOMPARE(ExportNameCaptionValueDate(QStringLiteral("caption"), QString(), QDate(2018, 3, 14)),
                 QStringLiteral("caption_20180314"));
        QCOMPARE(ExportNameCaptionTab(QStringLiteral("caption"), QStringLiteral("tab")), QStringLiteral("caption(tab)"));
    }
};

// The class is declared in this source, so its moc output is included here for Q_OBJECT.
QTEST_MAIN(TestHistorySearch)
#include "tst_history_search.moc"
