/*
 * Composes the history windows' statements as THistorySearch values. Each value holds a SELECT
 * list, a FROM-and-WHERE part, bound parameters, a default order that matches a time-first index,
 * and the seek column the block reader pages along. For MariaDB, some searches also carry value
 * sources and text codes, so filter lists read values from master tables and indexes instead of
 * from the records. The searches cover the event tabs, daily event counts, group operation and
 * merge logs, intersection signal operation, intersection traffic, and the phase operation
 * history. Each search comes with a ColumnNames list ending in the hidden KEYVALUE, and usually
 * with a FilterExpressions list aligned with the visible columns.
 */
#include "history/HistorySql.h"

#include <QMap>

#include "core/db/SqlDialect.h"
#include "foundation/QuorvalSql.h"
#include "windowkit/HistoryQuery.h"

namespace {

QString Bounds(TDBType type)
{
    // The two BETWEEN bounds, :FROM_DATE then :TO_DATE, each converted from text with
    // HistoryKeyMask. Callers put both texts into Params.
    return GetToDateStr(type, QStringLiteral(":FROM_DATE"), true, HistoryKeyMask)
        + GetToDateStr(type, QStringLiteral(":TO_DATE"), false, HistoryKeyMask);
}

QString TimeText(TDBType type, const QString &column)
{
    // A time column as text in HistoryTimeMask, with no alias, for use as a filter expression.
    return GetToCharStr(type, column, true, QString(), HistoryTimeMask);
}

// Codes left out of the intersection lists: 60 to 69, 90 to 99, and 160 to 169. The group list in
// EventCodeListSql takes 60 to 69.
const QString kIntersectionCodes = QStringLiteral(
    " NOT(EVENT_CODE BETWEEN 60 AND 69) AND NOT(EVENT_CODE BETWEEN 90 AND 99) AND NOT(EVENT_CODE BETWEEN 160 AND 169) ");

// The hidden key column: the record time and the key columns, apart.
QString KeyValue(TDBType type, const QStringList &parts)
{
    // HistoryKeyConcat joins the parts into the single hidden KEYVALUE column, which FindKey
    // compares as text.
    return HistoryKeyConcat(type, parts) + QStringLiteral(" AS KEYVALUE");
}

QString OperatorKindCase(const TOperatorKindTexts &k)
{
    // The kind texts carry the CASE and its WHEN branches. This function only spaces them and
    // closes with END, so All has to open the expression.
    return QStringLiteral(" ") + k.All + QStringLiteral(" ") + k.Intersection + QStringLiteral(" ") + k.Group
        + QStringLiteral(" ") + k.System + QStringLiteral(" END ");
}

QString OperatorNameCase(TDBType type, const TOperatorKindTexts &k)
{
    // The same frame, giving a name per kind. Control kind 1 gives the intersection number and
    // name joined by a dot, and kind 2 gives the group's name. All and System supply the remaining
    // branches.
    return QStringLiteral(" ") + k.All + QStringLiteral(" WHEN U.CTL_KIND = 1 THEN ")
        + GetConcat(type, {QStringLiteral("U.CTL_NO"), QStringLiteral("'.'"), QStringLiteral("I.INT_NAME")})
        + QStringLiteral(" WHEN U.CTL_KIND = 2 THEN S.SA_NAME ") + k.System + QStringLiteral(" END ");
}

// The event code's and the detail code's texts, each a look-up by its table's key:
// a record shows the text exactly when its codes are among those the text names.
// A filter list reads the codes of each text it offers, and a filter chosen from it
// compares the record's codes with them. Otherwise the codes are asked within the
// statement, read once into a derived table (its LIMIT, beyond any number of codes,
// keeps the server from folding it back into a look-up for every record), and the
// membership is asked as a truth value: it stays a condition on the record, checked
// as each record is read, before the names are joined (as a semi-join the server
// would join every record it passes to its names first, twice the records of a
// block where half of them hold the text).
QMap<QString, THistoryTextCode> EventTextCodes(TDBType type, const QString &code, const QString &value)
{
    // Only MariaDB gets text codes. Any other type returns an empty map.
    if (type != dtMariaDB)
        return {};
    THistoryTextCode codeText;
    // Matches records whose event code has the chosen description. The filter value bound as
    // :F_VALUE is the text, not a code.
    codeText.Condition = QStringLiteral("(") + code
        + QStringLiteral(" IN (SELECT TX.C FROM (SELECT TC.EVENT_CODE AS C FROM SCS_M_EVENT_CODE TC WHERE "
                         "TC.EVENT_DESC = :F_VALUE LIMIT 4294967295) TX)) IS TRUE");
    codeText.CodesSql = QStringLiteral("SELECT TC.EVENT_CODE FROM SCS_M_EVENT_CODE TC WHERE TC.EVENT_DESC = :F_VALUE");
    codeText.Columns = QStringList{code};
    THistoryTextCode valueText;
    // A detail text is matched on the pair of event code and detail value, because the same detail
    // value occurs under several codes.
    valueText.Condition = QStringLiteral("((") + code + QStringLiteral(", ") + value
        + QStringLiteral(") IN (SELECT TX.C, TX.V FROM (SELECT TV.EVENT_CODE AS C, TV.EVENT_VALUE AS V FROM "
                         "SCS_M_EVENT_VALUE TV WHERE TV.EVENT_VALUE_DESC = :F_VALUE LIMIT 4294967295) TX)) IS TRUE");
    valueText.CodesSql = QStringLiteral("SELECT TV.EVENT_CODE, TV.EVENT_VALUE FROM SCS_M_EVENT_VALUE TV WHERE "
                                        "TV.EVENT_VALUE_DESC = :F_VALUE");
    valueText.Columns = QStringList{code, value};
    // Keys are the text expressions exactly as they appear in the filter lists, so a filter on
    // those columns finds its text code.
    return {{QStringLiteral("EC.EVENT_DESC"), codeText}, {QStringLiteral("EV.EVENT_VALUE_DESC"), valueText}};
}

} // namespace

QString MainEventClassCondition(int item)
{
    // Five fixed classes, each defined by a code and its details. An item outside the list gives
    // an empty string.
    static const QStringList conditions{
        QStringLiteral("(E.EVENT_CODE = 32 AND E.EVENT_VALUE IN (4,5))"),
        QStringLiteral("(E.EVENT_CODE = 32 AND E.EVENT_VALUE IN (0,1,2))"),
        QStringLiteral("(E.EVENT_CODE = 32 AND E.EVENT_VALUE IN (18))"),
        QStringLiteral("(E.EVENT_CODE = 33 AND E.EVENT_VALUE IN (22))"),
        QStringLiteral("(E.EVENT_CODE = 42)")};
    return conditions.value(item);
}

static QString MainEventClasses(const QList<bool> &classes)
{
    QStringList ticked;
    // Box i selects condition i, and ticked classes are OR-ed together. Ticking boxes 0 and 4
    // gives AND ( (code 32 with details 4,5) OR (code 42) ).
    for (int i = 0; i < MainEventClassCount; ++i)
        if (classes.value(i))
            ticked << MainEventClassCondition(i);
    if (!ticked.isEmpty())
        return QStringLiteral(" AND ( ") + ticked.join(QStringLiteral(" OR ")) + QStringLiteral(" )");
    // With no box ticked, the tab shows the records that belong to no class: each condition
    // negated, and all of them AND-ed.
    return QStringLiteral(
        " AND ((E.EVENT_CODE <> 32 OR E.EVENT_VALUE NOT IN (4,5)) AND (E.EVENT_CODE <> 32 OR E.EVENT_VALUE NOT IN (0,1,2))"
        " AND (E.EVENT_CODE <> 32 OR E.EVENT_VALUE NOT IN (18)) AND (E.EVENT_CODE <> 33 OR E.EVENT_VALUE NOT IN (22))"
        " AND (E.EVENT_CODE <> 42)) ");
}

THistorySearch EventTabSearch(TDBType type, const TEventTabQuery &q, const TOperatorKindTexts &kinds)
{
    THistorySearch s;
    // Every tab bounds the period with the same two parameters.
    s.Params.insert(QStringLiteral(":FROM_DATE"), q.From);
    s.Params.insert(QStringLiteral(":TO_DATE"), q.To);
    // The operator tab reads the user control log instead of the event log. In that log, control
    // kind 1 is an intersection and kind 2 a group, as the scope conditions below use them.
    if (q.Tab == etOperator) {
        s.SearchPart = QStringLiteral(
            " FROM SCS_L_USERCONTROL U LEFT JOIN SCS_M_EVENT_CODE EC ON EC.EVENT_CODE = U.CTL_CODE"
            " LEFT JOIN SCS_M_EVENT_VALUE EV ON EV.EVENT_CODE = U.CTL_CODE AND EV.EVENT_VALUE = U.CTL_VALUE"
            " LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = U.CTL_NO LEFT JOIN SCS_M_SAOPERATE S ON S.SA_NO = U.CTL_NO"
            " WHERE U.CTL_CREDATE BETWEEN ") + Bounds(type);
        if (q.Scope == TEventScope::Group) {
            s.SearchPart += QStringLiteral(" AND U.CTL_KIND = 2 AND U.CTL_NO = :INT_SANO ");
            s.Params.insert(QStringLiteral(":INT_SANO"), q.Number);
        } else if (q.Scope == TEventScope::Intersection) {
            s.SearchPart += QStringLiteral(" AND U.CTL_KIND = 1 AND U.CTL_NO = :INT_LCNO ");
            s.Params.insert(QStringLiteral(":INT_LCNO"), q.Number);
        }
        if (q.HasCode) {
            s.SearchPart += QStringLiteral(" AND U.CTL_CODE = :CTL_CODE ");
            s.Params.insert(QStringLiteral(":CTL_CODE"), q.Code);
        }
        // Unlike the event tabs, a negative detail value counts as no detail here.
        if (q.HasValue && q.Value >= 0) {
            s.SearchPart += QStringLiteral(" AND U.CTL_VALUE = :CTL_VALUE ");
            s.Params.insert(QStringLiteral(":CTL_VALUE"), q.Value);
        }
        // The operator id is trimmed both for the test and for the bound value, so blanks alone
        // add no condition.
        if (!q.UserId.trimmed().isEmpty()) {
            s.SearchPart += QStringLiteral(" AND U.USER_ID = :USER_ID ");
            s.Params.insert(QStringLiteral(":USER_ID"), q.UserId.trimmed());
        }
        s.SelectList = GetToCharStr(type, QStringLiteral("U.CTL_CREDATE"), false, QStringLiteral("CTL_CREDATE"), HistoryTimeMask)
            + QStringLiteral(" EC.EVENT_DESC AS CTL_CODE, ") + OperatorKindCase(kinds) + QStringLiteral(" CTL_KIND, U.CTL_ALL, U.CTL_NO, ")
            + OperatorNameCase(type, kinds) + QStringLiteral(" CTL_NAME, U.USER_ID, EV.EVENT_VALUE_DESC AS CTL_VALUE, U.CTL_DESC, ")
            + KeyValue(type, {GetToCharStr(type, QStringLiteral("U.CTL_CREDATE"), true, QString(), HistoryKeyMask),
                              QStringLiteral("U.CTL_CODE"), QStringLiteral("U.CTL_KIND"), QStringLiteral("U.CTL_ALL"),
                              QStringLiteral("U.CTL_NO"), QStringLiteral("U.USER_ID")});
        // Newest first, then the key columns (IX_SCS_L_USERCONTROL_SEEK gives this order,
        // IX_SCS_L_USERCONTROL_USERSEEK for one operator).
        s.DefaultOrder = QStringLiteral(" ORDER BY U.CTL_CREDATE DESC, U.CTL_CODE, U.CTL_KIND, U.CTL_ALL, U.CTL_NO, U.USER_ID ");
        // The block reader pages along this column, which is the first column of the default
        // order.
        s.SeekColumn = QStringLiteral("U.CTL_CREDATE");
        s.TextCodes = EventTextCodes(type, QStringLiteral("U.CTL_CODE"), QStringLiteral("U.CTL_VALUE"));
        return s;
    }

    // The intersections' records (nearly all of the table) are read along the time
    // index: offered the index of the kind, MariaDB reads it from the kind's newest
    // record and skips every record newer than a block's seek time one by one, which
    // deep in a city's two weeks is a million records a block.
    s.SearchPart = QStringLiteral(" FROM SCS_L_EVENT E ")
        + (q.Tab != etGroup && type == dtMariaDB ? QStringLiteral(" IGNORE INDEX (IX_SCS_L_EVENT_KINDSEEK) ") : QString())
        + QStringLiteral(
            " LEFT JOIN SCS_M_EVENT_CODE EC ON EC.EVENT_CODE = E.EVENT_CODE"
            " LEFT JOIN SCS_M_EVENT_VALUE EV ON EV.EVENT_CODE = E.EVENT_CODE AND EV.EVENT_VALUE = E.EVENT_VALUE ");
    // Only the non-group tabs join the intersection master. On the group tab, EVENT_NO holds group
    // numbers, as the :SA_NO test below shows.
    if (q.Tab != etGroup)
        s.SearchPart += QStringLiteral(" LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO ");
    s.SearchPart += QStringLiteral(" WHERE E.EVENT_CREDATE BETWEEN ") + Bounds(type);
    // Kind 3 records are group records and kind 2 intersection records. The detector tab keeps
    // code 96 alone, and the other intersection tabs leave it out.
    switch (q.Tab) {
    case etGroup:
        s.SearchPart += QStringLiteral(" AND E.EVENT_KIND = 3 ");
        break;
    case etDetector:
        s.SearchPart += QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE = 96 ");
        break;
    default:
        s.SearchPart += QStringLiteral(" AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ");
        break;
    }
    // On the group tab, a group scope matches the group's own records. On the other tabs, it takes
    // the records of every intersection whose INT_SANO is that group.
    if (q.Scope == TEventScope::Intersection) {
        s.SearchPart += QStringLiteral(" AND E.EVENT_NO = :INT_LCNO ");
        s.Params.insert(QStringLiteral(":INT_LCNO"), q.Number);
    } else if (q.Scope == TEventScope::Group && q.Tab == etGroup) {
        s.SearchPart += QStringLiteral(" AND E.EVENT_NO = :SA_NO ");
        s.Params.insert(QStringLiteral(":SA_NO"), q.Number);
    } else if (q.Scope == TEventScope::Group) {
        s.SearchPart += QStringLiteral(
            " AND EXISTS (SELECT INT_LCNO FROM SCS_M_INTLC WHERE INT_LCNO = E.EVENT_NO AND INT_SANO = :INT_SANO) ");
        s.Params.insert(QStringLiteral(":INT_SANO"), q.Number);
    }
    // Code and detail filters apply only to the intersection and group tabs. The detector and
    // main-event tabs ignore them.
    if (q.Tab == etIntersection || q.Tab == etGroup) {
        if (q.HasCode) {
            s.SearchPart += QStringLiteral(" AND E.EVENT_CODE = :EVENT_CODE ");
            s.Params.insert(QStringLiteral(":EVENT_CODE"), q.Code);
        }
        if (q.HasValue) {
            s.SearchPart += QStringLiteral(" AND E.EVENT_VALUE = :EVENT_VALUE ");
            s.Params.insert(QStringLiteral(":EVENT_VALUE"), q.Value);
        }
    }
    // The main-event tab narrows by its class boxes, or, with none ticked, to records of no class.
    if (q.Tab == etMainEvents)
        s.SearchPart += MainEventClasses(q.Classes);
    s.SelectList = GetToCharStr(type, QStringLiteral("E.EVENT_CREDATE"), false, QStringLiteral("EVENT_CREDATE"), HistoryTimeMask)
        + QStringLiteral(" EC.EVENT_DESC AS EVENT_CODE, E.EVENT_KIND, E.EVENT_ALL, E.EVENT_NO, ")
        + (q.Tab != etGroup ? QStringLiteral(" I.INT_NAME AS LC_NAME, ") : QString())
        + QStringLiteral(" EV.EVENT_VALUE_DESC AS EVENT_VALUE, E.EVENT_DESC VALUE_DESC, ")
        + KeyValue(type, {GetToCharStr(type, QStringLiteral("E.EVENT_CREDATE"), true, QString(), HistoryKeyMask),
                           QStringLiteral("E.EVENT_CODE"), QStringLiteral("E.EVENT_ALL"), QStringLiteral("E.EVENT_NO"),
                           QStringLiteral("E.EVENT_VALUE")});
    // Newest first, then the key columns (IX_SCS_L_EVENT_SEEK for every intersection,
    // IX_SCS_L_EVENT_KINDSEEK for every group, and IX_SCS_L_EVENT_NOSEEK for one
    // intersection or group, give this order).
    s.DefaultOrder = QStringLiteral(
        " ORDER BY E.EVENT_CREDATE DESC, E.EVENT_KIND, E.EVENT_NO, E.EVENT_CODE, E.EVENT_ALL, E.EVENT_VALUE ");
    // Only the All scope names a SeekIndex below. A single intersection or group leaves it empty.
    s.SeekColumn = QStringLiteral("E.EVENT_CREDATE");
    // Every intersection's or every group's records: the blocks along the time index of
    // their kind's list.
    if (q.Scope == TEventScope::All)
        s.SeekIndex = q.Tab == etGroup ? QStringLiteral("IX_SCS_L_EVENT_KINDSEEK") : QStringLiteral("IX_SCS_L_EVENT_SEEK");
    s.TextCodes = EventTextCodes(type, QStringLiteral("E.EVENT_CODE"), QStringLiteral("E.EVENT_VALUE"));
    // The intersections' names: each intersection asked along the records' index of
    // their kind and number (IX_SCS_L_EVENT_NOSEEK), a city's names over any period.
    // The records of no intersection (empty names) are looked for among the numbers
    // the records hold, read one per kind and number from the index of them (IX_SCS_L_EVENT_NO;
    // the codes and details below from theirs), not record by record.
    if (q.Tab != etGroup && type == dtMariaDB)
        s.ValueSources.insert(QStringLiteral("I.INT_NAME"),
                              THistoryValueSource{QStringLiteral("SELECT INT_NAME AS LIST, INT_LCNO AS HIST_C1 FROM SCS_M_INTLC"),
                                                  {QStringLiteral("E.EVENT_NO")}, false,
                                                  QStringLiteral("SELECT EVENT_NO AS HIST_C1 FROM SCS_L_EVENT "
                                                                 "GROUP BY EVENT_KIND, EVENT_NO")});
    // The intersections' or groups' numbers (a small integer): every number from the
    // least of their kind to the greatest (two look-ups at the ends of the records'
    // index of their kind and number), each asked along that index.
    if (type == dtMariaDB) {
        // Kind 3 on the group tab and 2 otherwise, matching the kind test in the WHERE above.
        const QString kind = q.Tab == etGroup ? QStringLiteral("3") : QStringLiteral("2");
        // seq_0_to_65535 is MariaDB's sequence table, and the 32768 shift lets it cover -32768 to
        // 32767. If kind 2's numbers run from 1 to 250, seq runs from 32769 to 33018 and LIST
        // yields 1 to 250, including numbers that have no records.
        const QString end = QStringLiteral("(SELECT %1(EVENT_NO) FROM SCS_L_EVENT WHERE EVENT_KIND = ") + kind
            + QStringLiteral(") + 32768");
        s.ValueSources.insert(QStringLiteral("E.EVENT_NO"),
                              THistoryValueSource{QStringLiteral("SELECT seq - 32768 AS LIST, seq - 32768 AS HIST_C1 FROM "
                                                                 "seq_0_to_65535 WHERE seq BETWEEN ")
                                                      + end.arg(QStringLiteral("MIN")) + QStringLiteral(" AND ")
                                                      + end.arg(QStringLiteral("MAX")),
                                                  {QStringLiteral("E.EVENT_NO")}, true});
    }
    // The event codes' and detail codes' texts: each code asked along the records'
    // index of their kind and code (IX_SCS_L_EVENT_CODESEEK), each detail code along
    // the one of their kind, code and detail (IX_SCS_L_EVENT_VALUESEEK).
    if (type == dtMariaDB) {
        s.ValueSources.insert(QStringLiteral("EC.EVENT_DESC"),
                              THistoryValueSource{QStringLiteral("SELECT EVENT_DESC AS LIST, EVENT_CODE AS HIST_C1 FROM SCS_M_EVENT_CODE"),
                                                  {QStringLiteral("E.EVENT_CODE")}, false,
                                                  QStringLiteral("SELECT EVENT_CODE AS HIST_C1 FROM SCS_L_EVENT "
                                                                 "GROUP BY EVENT_KIND, EVENT_CODE")});
        s.ValueSources.insert(QStringLiteral("EV.EVENT_VALUE_DESC"),
                              THistoryValueSource{QStringLiteral("SELECT EVENT_VALUE_DESC AS LIST, EVENT_CODE AS HIST_C1, "
                                                                 "EVENT_VALUE AS HIST_C2 FROM SCS_M_EVENT_VALUE"),
                                                  {QStringLiteral("E.EVENT_CODE"), QStringLiteral("E.EVENT_VALUE")}, false,
                                                  QStringLiteral("SELECT EVENT_CODE AS HIST_C1, EVENT_VALUE AS HIST_C2 FROM "
                                                                 "SCS_L_EVENT GROUP BY EVENT_KIND, EVENT_CODE, EVENT_VALUE")});
    }
    return s;
}

QStringList EventTabFilterExpressions(TDBType type, TEventTab tab, const TOperatorKindTexts &kinds)
{
    // Each list lines up with EventTabColumnNames for the same tab, without KEYVALUE. The operator
    // tab's kind and name entries are the same CASE expressions as in its SELECT.
    if (tab == etOperator)
        return {TimeText(type, QStringLiteral("U.CTL_CREDATE")), QStringLiteral("U.USER_ID"), OperatorKindCase(kinds),
                OperatorNameCase(type, kinds), QStringLiteral("EC.EVENT_DESC"), QStringLiteral("EV.EVENT_VALUE_DESC"),
                QStringLiteral("U.CTL_DESC")};
    if (tab == etGroup)
        return {TimeText(type, QStringLiteral("E.EVENT_CREDATE")), QStringLiteral("E.EVENT_NO"), QStringLiteral("EC.EVENT_DESC"),
                QStringLiteral("EV.EVENT_VALUE_DESC"), QStringLiteral("E.EVENT_DESC")};
    return {TimeText(type, QStringLiteral("E.EVENT_CREDATE")), QStringLiteral("E.EVENT_NO"), QStringLiteral("I.INT_NAME"),
            QStringLiteral("EC.EVENT_DESC"), QStringLiteral("EV.EVENT_VALUE_DESC"), QStringLiteral("E.EVENT_DESC")};
}

QStringList EventTabColumnNames(TEventTab tab)
{
    if (tab == etOperator)
        return {QStringLiteral("CTL_CREDATE"), QStringLiteral("USER_ID"), QStringLiteral("CTL_KIND"), QStringLiteral("CTL_NAME"),
                QStringLiteral("CTL_CODE"), QStringLiteral("CTL_VALUE"), QStringLiteral("CTL_DESC"), QStringLiteral("KEYVALUE")};
    if (tab == etGroup)
        return {QStringLiteral("EVENT_CREDATE"), QStringLiteral("EVENT_NO"), QStringLiteral("EVENT_CODE"),
                QStringLiteral("EVENT_VALUE"), QStringLiteral("VALUE_DESC"), QStringLiteral("KEYVALUE")};
    return {QStringLiteral("EVENT_CREDATE"), QStringLiteral("EVENT_NO"), QStringLiteral("LC_NAME"), QStringLiteral("EVENT_CODE"),
            QStringLiteral("EVENT_VALUE"), QStringLiteral("VALUE_DESC"), QStringLiteral("KEYVALUE")};
}

QString EventCodeListSql(TEventTab tab, bool oraFunc)
{
    QString where;
    // The group tab offers codes 60 to 69 and the operator tab a fixed set. The other tabs offer
    // every code outside the kIntersectionCodes ranges.
    if (tab == etGroup)
        where = QStringLiteral(" WHERE EVENT_CODE BETWEEN 60 AND 69 ");
    else if (tab == etOperator)
        where = QStringLiteral(" WHERE EVENT_CODE IN (13, 14, 41, 64, 67, 68, 160) ");
    else
        where = QStringLiteral(" WHERE ") + kIntersectionCodes;
    // The first row, code -1, carries the all-codes text bound as :ALL_TEXT. oraFunc adds FROM
    // DUAL for a server that requires a FROM, and ORDER BY CODE puts the -1 row before any
    // non-negative code.
    return QStringLiteral(" SELECT -1 AS CODE, ") + QStringLiteral(":ALL_TEXT AS NAME ")
        + (oraFunc ? QStringLiteral("FROM DUAL ") : QString()) + QStringLiteral(" UNION ALL ")
        + QStringLiteral(" SELECT EVENT_CODE AS CODE, EVENT_DESC AS NAME FROM SCS_M_EVENT_CODE ") + where
        + QStringLiteral(" ORDER BY CODE ");
}

QString EventDetailListSql(int code, bool oraFunc)
{
    QString sql = QStringLiteral(" SELECT -1 AS CODE, ") + QStringLiteral(":ALL_TEXT AS NAME ")
        + (oraFunc ? QStringLiteral("FROM DUAL ") : QString()) + QStringLiteral(" UNION ALL ")
        + QStringLiteral(" SELECT EVENT_VALUE AS CODE, EVENT_VALUE_DESC AS NAME FROM SCS_M_EVENT_VALUE ")
        + QStringLiteral(" WHERE EVENT_CODE = :EVENT_CODE ");
    // Code 14 offers only the listed detail values. Every other code lists all of its details.
    if (code == 14)
        sql += QStringLiteral(" AND EVENT_VALUE IN (64, 66, 160, 162, 164, 166, 168, 170, 176, 178, 180, 182, 188, 190, 192, 194, 196, 198) ");
    return sql + QStringLiteral(" ORDER BY CODE ");
}

QString EventColourTextsSql()
{
    // The texts for three details of code 33, keyed by detail value.
    return QStringLiteral(" SELECT EVENT_VALUE, EVENT_VALUE_DESC FROM SCS_M_EVENT_VALUE WHERE EVENT_CODE = 33 AND EVENT_VALUE IN (1,13,22) ");
}

// ---------------------------------------------------------------- daily event statistics

THistorySearch EventDaySearch(TDBType type, const TEventDayQuery &q)
{
    THistorySearch s;
    // The day range is half open: from :YYMMDD1 inclusive to :YYMMDD2 exclusive. Only kind 2
    // records with EVENT_ALL 2 and a code other than 96 are counted.
    s.SearchPart = QStringLiteral(
        " FROM SCS_S_EVENTDAY E LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO"
        " LEFT JOIN SCS_M_EVENT_CODE C ON C.EVENT_CODE = E.EVENT_CODE"
        " LEFT JOIN SCS_M_EVENT_VALUE V ON V.EVENT_CODE = E.EVENT_CODE AND V.EVENT_VALUE = E.EVENT_VALUE"
        " WHERE E.EVENT_CREDATE >= ") + GetToDateStr(type, QStringLiteral(":YYMMDD1"), true, HistoryKeyMask)
        + QStringLiteral(" E.EVENT_CREDATE < ") + GetToDateStr(type, QStringLiteral(":YYMMDD2"), false, HistoryKeyMask)
        + QStringLiteral(" AND E.EVENT_CODE <> 96 AND E.EVENT_KIND = 2 AND E.EVENT_ALL = 2 ");
    if (q.TCDV_ID > 0) {
        s.SearchPart += QStringLiteral(" AND E.EVENT_NO = :EVENT_NO ");
        s.Params.insert(QStringLiteral(":EVENT_NO"), q.TCDV_ID);
    }
    if (q.HasCode) {
        s.SearchPart += QStringLiteral(" AND E.EVENT_CODE = :EVENT_CODE ");
        // The code is bound as its number text.
        s.Params.insert(QStringLiteral(":EVENT_CODE"), QString::number(q.Code));
    }
    if (!q.Detail.trimmed().isEmpty()) {
        s.SearchPart += QStringLiteral(" AND E.EVENT_VALUE = :EVENT_VALUE ");
        // The detail is bound exactly as entered. Only the presence test trims it.
        s.Params.insert(QStringLiteral(":EVENT_VALUE"), q.Detail);
    }
    // From D and To D give D followed by 000000, and the day after D followed by 000000. To is
    // moved one day on so that the whole last day is included.
    s.Params.insert(QStringLiteral(":YYMMDD1"), q.From.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000"));
    s.Params.insert(QStringLiteral(":YYMMDD2"), q.To.addDays(1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000"));
    // EVENT_CREDATE is selected as stored, without a text mask, and the window formats it as
    // yyyy-MM-dd. The key uses the YYYYMMDD mask because each row is one day.
    s.SelectList = QStringLiteral(" E.EVENT_CREDATE, E.EVENT_NO, I.INT_NAME AS LC_NAME, C.EVENT_DESC AS EVENT_CODE,"
                                  " V.EVENT_VALUE_DESC AS EVENT_VALUE, E.EVENT_COUNT, ")
        + KeyValue(type, {GetToCharStr(type, QStringLiteral("E.EVENT_CREDATE"), true, QString(), QStringLiteral("YYYYMMDD")),
                           QStringLiteral("E.EVENT_NO"), QStringLiteral("E.EVENT_CODE"), QStringLiteral("E.EVENT_VALUE")});
    // The key order of IX_SCS_S_EVENTDAY_SEEK (kind and class are fixed by the search).
    s.DefaultOrder = QStringLiteral(
        " ORDER BY E.EVENT_CREDATE DESC, E.EVENT_KIND, E.EVENT_ALL, E.EVENT_NO, E.EVENT_CODE, E.EVENT_VALUE ");
    s.SeekColumn = QStringLiteral("E.EVENT_CREDATE");
    return s;
}

QStringList EventDayFilterExpressions()
{
    return {QStringLiteral("E.EVENT_CREDATE"), QStringLiteral("E.EVENT_NO"), QStringLiteral("I.INT_NAME"),
            QStringLiteral("C.EVENT_DESC"), QStringLiteral("V.EVENT_VALUE_DESC"), QStringLiteral("E.EVENT_COUNT")};
}

QString EventDayCodeListSql(bool oraFunc)
{
    // The first row has code 0, which the window's combo shows at index 0 as the all-codes choice.
    return QStringLiteral(" SELECT 0 AS EVENT_CODE, '전체' AS EVENT_DESC ") + (oraFunc ? QStringLiteral("FROM DUAL ") : QString())
        + QStringLiteral(" UNION ALL ") + QStringLiteral(" SELECT EVENT_CODE, EVENT_DESC FROM SCS_M_EVENT_CODE WHERE ")
        + kIntersectionCodes;
}

// ---------------------------------------------------------------- group histories

static const QStringList kOperateColumns{
    QStringLiteral("SA_NOWCYCLE"), QStringLiteral("SA_NOWTPLAN"), QStringLiteral("SA_NOWOFFSETINDEX"),
    QStringLiteral("SA_NOWSPLITINDEX"), QStringLiteral("SA_TODCYCLE"), QStringLiteral("SA_TODAPLANINDEX"),
    QStringLiteral("SA_TODDPLAN"), QStringLiteral("SA_TODTPLAN"), QStringLiteral("SA_TODOFFSETINDEX"),
    QStringLiteral("SA_TODSPLITINDEX"), QStringLiteral("SA_TRCCYCLE"), QStringLiteral("SA_TRCAPLANINDEX"),
    QStringLiteral("SA_TRCDPLAN"), QStringLiteral("SA_TRCTPLAN"), QStringLiteral("SA_TRCOFFSETINDEX"),
    QStringLiteral("SA_TRCSPLITINDEX"), QStringLiteral("SA_MANCYCLE"), QStringLiteral("SA_MANAPLANINDEX"),
    QStringLiteral("SA_MANOFFSETINDEX"), QStringLiteral("SA_MANSPLITINDEX")};

// Control modes 0, 1 and 2 show as TOD, TRC and MAN. Any other value shows as its number in text,
// so 5 gives '5'.
static const QString kModeCase = QStringLiteral(
    " CASE SA_CNTLMODE WHEN 0 THEN 'TOD' WHEN 1 THEN 'TRC' WHEN 2 THEN 'MAN' ELSE CONCAT(SA_CNTLMODE, '') END ");

static THistorySearch GroupSearch(TDBType type, const TGroupHistoryQuery &q, const QString &logTable,
                                  const QString &stateTable, const QString &columns)
{
    THistorySearch s;
    // Current reads every row of the state table, with no WHERE and no parameters. HasWhere false
    // makes a filter start its own WHERE.
    if (q.Current) {
        s.SearchPart = QStringLiteral(" FROM ") + stateTable + QLatin1Char(' ');
        s.HasWhere = false;
    } else {
        // The log is read for one group over the period.
        s.SearchPart = QStringLiteral(" FROM ") + logTable + QStringLiteral(" WHERE SA_NO = :SA_NO AND SA_CREDATE BETWEEN ")
            + Bounds(type);
        s.Params.insert(QStringLiteral(":SA_NO"), q.SA_ID);
        s.Params.insert(QStringLiteral(":FROM_DATE"), q.From);
        s.Params.insert(QStringLiteral(":TO_DATE"), q.To);
    }
    // The columns text must end with a comma, as both callers' texts do, because the key follows
    // it directly.
    s.SelectList = GetToCharStr(type, QStringLiteral("SA_CREDATE"), false, QStringLiteral("SA_CREDATE"), HistoryTimeMask)
        + columns
        + KeyValue(type, {GetToCharStr(type, QStringLiteral("SA_CREDATE"), true, QString(), HistoryKeyMask), QStringLiteral("SA_NO")});
    // The stored time (the table's column, not the time text of the same name), so
    // that the group's key serves the order.
    const QString table = q.Current ? stateTable : logTable;
    // The same column qualifies the seek, so the block reader pages along the stored time.
    s.DefaultOrder = QStringLiteral(" ORDER BY ") + table + QStringLiteral(".SA_CREDATE DESC, SA_NO ");
    s.SeekColumn = table + QStringLiteral(".SA_CREDATE");
    return s;
}

THistorySearch GroupOperateSearch(TDBType type, const TGroupHistoryQuery &q, const QString &ids31, const QString &ids32)
{
    // ids31 and ids32 are joined with nothing between them and together form the status expression
    // aliased SA_CNTLSTATUS.
    const QString columns = QStringLiteral(" SA_NO, ") + kModeCase + QStringLiteral(" AS SA_CNTLMODE, ") + ids31 + ids32
        + QStringLiteral(" AS SA_CNTLSTATUS, ") + kOperateColumns.join(QStringLiteral(", ")) + QStringLiteral(", ");
    return GroupSearch(type, q, QStringLiteral("SCS_L_SAOPERATE"), QStringLiteral("SCS_T_SAOPERATE"), columns);
}

QStringList GroupOperateFilterExpressions(TDBType type, const QString &ids31, const QString &ids32)
{
    QStringList e{GetToCharStr(type, QStringLiteral("SA_CREDATE"), true, QString(), HistoryTimeMask), QStringLiteral("SA_NO"),
                  kModeCase, ids31 + ids32};
    return e + kOperateColumns;
}

QStringList GroupOperateColumnNames()
{
    return QStringList{QStringLiteral("SA_CREDATE"), QStringLiteral("SA_NO"), QStringLiteral("SA_CNTLMODE"),
                       QStringLiteral("SA_CNTLSTATUS")}
        + kOperateColumns + QStringList{QStringLiteral("KEYVALUE")};
}

THistorySearch GroupMergeSearch(TDBType type, const TGroupHistoryQuery &q, const QString &ids14, const QString &ids15)
{
    // The CASE on SA_MGSTATUS opens here, and ids14 and ids15 supply the rest of it. The filter
    // list below repeats the same expression.
    const QString columns = QStringLiteral(" SA_NO, CASE SA_MGSTATUS ") + ids14 + ids15
        + QStringLiteral(" AS SA_MGSTATUS, SA_MGSA, SA_CYCLE, SA_SPLITINDEX, SA_OFFSETINDEX, ");
    return GroupSearch(type, q, QStringLiteral("SCS_L_SAMERGE"), QStringLiteral("SCS_T_SAMERGE"), columns);
}

QStringList GroupMergeColumnNames()
{
    return {QStringLiteral("SA_CREDATE"), QStringLiteral("SA_NO"), QStringLiteral("SA_MGSTATUS"), QStringLiteral("SA_MGSA"),
            QStringLiteral("SA_CYCLE"), QStringLiteral("SA_SPLITINDEX"), QStringLiteral("SA_OFFSETINDEX"), QStringLiteral("KEYVALUE")};
}

QStringList GroupMergeFilterExpressions(TDBType type, const QString &ids14, const QString &ids15)
{
    return {GetToCharStr(type, QStringLiteral("SA_CREDATE"), true, QString(), HistoryTimeMask), QStringLiteral("SA_NO"),
            QStringLiteral("CASE SA_MGSTATUS ") + ids14 + ids15, QStringLiteral("SA_MGSA"), QStringLiteral("SA_CYCLE"),
            QStringLiteral("SA_SPLITINDEX"), QStringLiteral("SA_OFFSETINDEX")};
}

// ---------------------------------------------------------------- intersection signal operation

static QStringList Numbered(const QString &prefix)
{
    QStringList out;
    // Eight names, from prefix1 to prefix8.
    for (int i = 1; i <= 8; ++i)
        out << prefix + QString::number(i);
    return out;
}

static QStringList SignalPedestrianColumns()
{
    return Numbered(QStringLiteral("INT_PASPLIT")) + Numbered(QStringLiteral("INT_PBSPLIT"))
        + QStringList{QStringLiteral("INT_PPC_FLASH"), QStringLiteral("INT_PPC_ALLRED"), QStringLiteral("INT_PPC_APHASE"),
                      QStringLiteral("INT_PPC_BPHASE")};
}

QString SignalLogTable(TSignalLog log)
{
    switch (log) {
    case TSignalLog::Request: return QStringLiteral("SCS_L_INTOPERATEREQ");
    case TSignalLog::Trc: return QStringLiteral("SCS_L_INTOPERATETRC");
    case TSignalLog::Result: break;
    }
    // The Result log, and any value the switch does not return for, reads the result table.
    return QStringLiteral("SCS_L_INTOPERATERST");
}

THistorySearch SignalHistorySearch(TDBType type, const TSignalHistoryQuery &q)
{
    const bool result = q.Log == TSignalLog::Result;
    // The TRC log's rows get a constant 0 as their mode, which keeps the INT_CNTLMODE column.
    QString select = GetToCharStr(type, QStringLiteral("INT_CREDATE"), false, QString(), HistoryTimeMask)
        + QStringLiteral(" INT_LCNO, ")
        + (q.Log == TSignalLog::Trc ? QStringLiteral("0 AS INT_CNTLMODE, ") : QStringLiteral("INT_CNTLMODE, "))
        + QStringLiteral("INT_CYCLE, INT_OFFSET, ")
        + (Numbered(QStringLiteral("INT_ASPLIT")) + Numbered(QStringLiteral("INT_BSPLIT"))).join(QStringLiteral(", "))
        + QStringLiteral(", 'A' AS A_RING, 'B' AS B_RING, ");
    QStringList ped;
    // Only the result log has pedestrian splits. The other logs select 0 under each name, so every
    // log returns the same columns.
    for (const QString &c : SignalPedestrianColumns())
        ped << (result ? c : QStringLiteral("0 AS ") + c);
    select += ped.join(QStringLiteral(", ")) + QStringLiteral(", ")
        + KeyValue(type, {GetToCharStr(type, QStringLiteral("INT_CREDATE"), true, QString(), HistoryKeyMask),
                           QStringLiteral("INT_LCNO")});
    THistorySearch s;
    s.SelectList = select;
    s.SearchPart = QStringLiteral(" FROM ") + SignalLogTable(q.Log)
        + QStringLiteral(" WHERE INT_LCNO = :INT_LCNO AND INT_CREDATE BETWEEN ") + Bounds(type);
    s.Params.insert(QStringLiteral(":INT_LCNO"), q.TCDV_ID);
    s.Params.insert(QStringLiteral(":FROM_DATE"), q.From);
    s.Params.insert(QStringLiteral(":TO_DATE"), q.To);
    // One intersection: the stored time is the rest of the key (the table's column,
    // not the time text of the same name).
    s.DefaultOrder = QStringLiteral(" ORDER BY ") + SignalLogTable(q.Log) + QStringLiteral(".INT_CREDATE DESC ");
    s.SeekColumn = SignalLogTable(q.Log) + QStringLiteral(".INT_CREDATE");
    return s;
}

QStringList SignalHistoryColumnNames()
{
    QStringList c{QStringLiteral("INT_CREDATE"), QStringLiteral("INT_LCNO"), QStringLiteral("INT_CNTLMODE"),
                  QStringLiteral("INT_CYCLE"), QStringLiteral("INT_OFFSET"), QStringLiteral("A_RING"), QStringLiteral("B_RING")};
    for (int i = 1; i <= 8; ++i)
        c << QStringLiteral("INT_ASPLIT%1").arg(i) << QStringLiteral("INT_BSPLIT%1").arg(i);
    for (int i = 1; i <= 8; ++i)
        c << QStringLiteral("INT_PASPLIT%1").arg(i) << QStringLiteral("INT_PBSPLIT%1").arg(i);
    c << QStringLiteral("INT_PPC_APHASE") << QStringLiteral("INT_PPC_BPHASE") << QStringLiteral("INT_PPC_FLASH")
      << QStringLiteral("INT_PPC_ALLRED") << QStringLiteral("KEYVALUE");
    return c;
}

// ---------------------------------------------------------------- intersection traffic

static const QStringList kTrafficValues{
    QStringLiteral("INT_QL"), QStringLiteral("INT_AVGSPD"), QStringLiteral("INT_MOVELENGTH"), QStringLiteral("INT_LINKLENGTH"),
    QStringLiteral("INT_FROMINT"), QStringLiteral("INT_SUMOCC"), QStringLiteral("INT_SUMNOCC"), QStringLiteral("INT_SUMVOL"),
    QStringLiteral("INT_DS"), QStringLiteral("INT_SUMSMT")};

QString TrafficDirectionList(const QList<bool> &ticked)
{
    QStringList codes;
    // Box i gives direction code i+1, so boxes 0 and 2 ticked give '1,3'. No box ticked gives
    // '-1', so the IN list is never empty.
    for (int i = 0; i < ticked.size(); ++i)
        if (ticked.at(i))
            codes << QString::number(i + 1);
    return codes.isEmpty() ? QStringLiteral("-1") : codes.join(QLatin1Char(','));
}

THistorySearch TrafficSearch(TDBType type, const TTrafficQuery &q, const TTrafficTexts &texts)
{
    THistorySearch s;
    s.SelectList = GetToCharStr(type, QStringLiteral("INT_CREDATE"), false, QString(), HistoryTimeMask)
        + QStringLiteral(" INT_LCNO, ") + texts.Ids14 + texts.Ids15 + QStringLiteral(" AS INT_DIR1, ") + texts.Ids16
        + QStringLiteral(" AS INT_DIR2, ") + kTrafficValues.join(QStringLiteral(", ")) + QStringLiteral(", ")
        + KeyValue(type, {GetToCharStr(type, QStringLiteral("INT_CREDATE"), true, QString(), HistoryKeyMask),
                           QStringLiteral("INT_DIR1"), QStringLiteral("INT_DIR2"), QStringLiteral("INT_LCNO")});
    const QString dirs = TrafficDirectionList(q.Directions);
    switch (q.Scope) {
    // Only the single-intersection scope reads the traffic log over the period. Group and
    // every-intersection scopes read SCS_T_INTTRAFFIC without a period and bind no dates.
    case TTrafficScope::Intersection:
        s.SearchPart = QStringLiteral(" FROM SCS_L_INTTRAFFIC WHERE INT_LCNO = :INT_LCNO AND INT_DIR1 IN (") + dirs
            + QStringLiteral(") AND INT_CREDATE BETWEEN ") + Bounds(type);
        s.Params.insert(QStringLiteral(":INT_LCNO"), q.Number);
        s.Params.insert(QStringLiteral(":FROM_DATE"), q.From);
        s.Params.insert(QStringLiteral(":TO_DATE"), q.To);
        break;
    case TTrafficScope::Group:
        s.SearchPart = QStringLiteral(" FROM SCS_T_INTTRAFFIC T1 WHERE EXISTS (SELECT * FROM SCS_M_INTLC WHERE INT_LCNO = "
                                      "T1.INT_LCNO AND INT_DIR1 IN (")
            + dirs + QStringLiteral(") AND INT_SANO = :INT_SANO) ");
        s.Params.insert(QStringLiteral(":INT_SANO"), q.Number);
        break;
    case TTrafficScope::All:
        s.SearchPart = QStringLiteral(" FROM SCS_T_INTTRAFFIC T1 WHERE INT_DIR1 IN (") + dirs + QStringLiteral(") ");
        break;
    }
    // The direction columns of the order are their texts; the stored codes after them
    // keep rows whose texts are alike in one order.
    const QString table = q.Scope == TTrafficScope::Intersection ? QStringLiteral("SCS_L_INTTRAFFIC") : QStringLiteral("T1");
    // Qualifying with the table name or T1 picks the stored columns rather than the select aliases
    // of the same name.
    s.DefaultOrder = QStringLiteral(" ORDER BY INT_CREDATE DESC, INT_LCNO, INT_DIR1, INT_DIR2, ") + table
        + QStringLiteral(".INT_DIR1, ") + table + QStringLiteral(".INT_DIR2 ");
    s.SeekColumn = table + QStringLiteral(".INT_CREDATE");
    // The direction texts order the rows of one time.
    s.SortsWithinSeek = true;
    return s;
}

QStringList TrafficColumnNames()
{
    return QStringList{QStringLiteral("INT_CREDATE"), QStringLiteral("INT_LCNO"), QStringLiteral("INT_DIR1"),
                       QStringLiteral("INT_DIR2")}
        + kTrafficValues + QStringList{QStringLiteral("KEYVALUE")};
}

QStringList TrafficMeasureNames()
{
    return {QStringLiteral("INT_QL"), QStringLiteral("INT_MOVELENGTH"), QStringLiteral("INT_SUMOCC"),
            QStringLiteral("INT_SUMNOCC"), QStringLiteral("INT_DS")};
}

QStringList TrafficFilterExpressions(TDBType type, const TTrafficTexts &texts)
{
    // Lines up with TrafficColumnNames, without KEYVALUE. The two direction entries are the same
    // text expressions as in the SELECT.
    return QStringList{GetToCharStr(type, QStringLiteral("INT_CREDATE"), true, QString(), HistoryTimeMask),
                       QStringLiteral("INT_LCNO"), texts.Ids14 + texts.Ids15, texts.Ids16}
        + kTrafficValues;
}

// ---------------------------------------------------------------- phase operation history

QString PhaseStartupSql()
{
    // Missing startup values read as 0. The row belongs to intersection :INT_LCNO.
    return QStringLiteral("SELECT COALESCE(INT_GENMAIN, 0) INT_GENMAIN, COALESCE(INT_SPCMAIN, 0) INT_SPCMAIN "
                          "FROM SCS_M_INTSTARTUP WHERE INT_LCNO = :INT_LCNO");
}

QString PhaseSigMapSql(int ring)
{
    // Any ring other than 2 reads ring 1. The ring is written into the text, while the
    // intersection and plan class are bound.
    return QStringLiteral("SELECT INT_STEPNO, INT_PED1, INT_PED2, INT_PED3, INT_PED4, INT_MINSPLIT, INT_MAXSPLIT, INT_EOP "
                          "FROM SCS_M_INTSIGMAP WHERE INT_LCNO = :INT_LCNO AND INT_PLANCLSS = :INT_PLANCLSS "
                          "AND INT_RING = %1 ORDER BY INT_STEPNO")
        .arg(ring == 2 ? 2 : 1);
}

QString PhaseSplitsSql(TDBType type)
{
    const QString sql = QStringLiteral(" SELECT ")
        + GetToCharStr(type, QStringLiteral("INT_CREDATE"), false, QString(), HistoryTimeMask)
        + QStringLiteral(" INT_CYCLE, ") + Numbered(QStringLiteral("INT_ASPLIT")).join(QStringLiteral(", "))
        + QStringLiteral(" FROM SCS_L_INTOPERATERST WHERE INT_LCNO = :INT_LCNO AND INT_CREDATE BETWEEN ")
        + Bounds(type) + QStringLiteral(" ORDER BY INT_CREDATE ");
    // BlockSql with offset 0 and one row keeps only the earliest record in the period, since the
    // order is INT_CREDATE ascending.
    return BlockSql(type, sql, 0, 1);
}

QString PhaseHistorySql(TDBType type)
{
    // The whole period, oldest first and without blocks, with both rings' splits.
    return QStringLiteral(" SELECT ")
        + GetToCharStr(type, QStringLiteral("INT_CREDATE"), false, QString(), HistoryTimeMask)
        + QStringLiteral(" INT_LCNO, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, ")
        + (Numbered(QStringLiteral("INT_ASPLIT")) + Numbered(QStringLiteral("INT_BSPLIT"))).join(QStringLiteral(", "))
        + QStringLiteral(" FROM SCS_L_INTOPERATERST WHERE INT_LCNO = :INT_LCNO AND INT_CREDATE BETWEEN ")
        + Bounds(type) + QStringLiteral(" ORDER BY INT_CREDATE ");
}
