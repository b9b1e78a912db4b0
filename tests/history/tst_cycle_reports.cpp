// The cycle status windows on the demo city, the generator's cycle records of two
// days (intersections 1 to 4) and a few plan and cycle rows of the test's own:
//   - by time of day: a day plan whose first step starts at 06:00 and whose last at
//     22:00, steps at 07:00 and 07:30 in one hour, a holiday, a group without a week
//     plan for the weekday, a step without a cycle plan entry, an unregistered
//     intersection, as one table; every demo intersection against values computed
//     here from the plan tables; the Oracle text's own forms;
//   - history: 120 at 07:10 and 140 at 07:50 on two days, the period's ends, a
//     reversed period; every intersection's averages against values computed here
//     from the records; the Oracle text;
//   - both: the export (names, the three sheets, the temporary copies, a target in
//     use), an empty result disabling the save, a connection the server dropped;
//   - operation information: eight intersections of a district with records around
//     08:00 to 08:05 (the earliest of two, the window's ends, no record, modes 0, 4, 5
//     and 6) as one table, the summary counts, the Oracle text.
#include <QApplication>
#include <QScopeGuard>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QToolButton>
#include <QAction>
#include <QLabel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "HistoryFixture.h"
#include "WhenReady.h"
#include "WorkbookSheets.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/pickers/SimpleEditDlgForm.h"
#include "core/texts/siLang.h"
#include "foundation/QuorvalBase.h"
#include "history/CycleStatusSql.h"
#include "history/CycleStatusWindows.h"
#include "windowkit/HistoryStatements.h"
#include "history/HistoryWindows.h"
#include "history/OperateInfoSql.h"
#include "history/ReportSql.h"
#include "history/TcdvOperateInfoReport.h"
#include "core/texts/KitTexts.h"

using namespace HistoryFixture;

namespace {

// Rows of a cycle grid: number -> the time values as whole numbers.
QMap<int, QList<int>> GridValues(const TGridModel *m)
{
    QMap<int, QList<int>> out;
    for (int r = 0; r < m->RecordCount(); ++r) {
        QList<int> v;
        for (int c = 3; c < m->ColumnCount(); ++c)
            v << qRound(m->Value(r, c).toDouble());
        out.insert(m->Value(r, 0).toInt(), v);
    }
    return out;
}

QList<int> Repeat(int value, int count)
{
    return QList<int>(count, value);
}

// The planned cycle lengths of every registered intersection for a day, computed from
// the plan tables: the week plan of the weekday (Sunday 1), a holiday plan of the date
// instead; the step that rules an hour is the latest start at or before hh:59, the last
// step of the day before the first one; the cycle plan entry of the step's cycle index.
QMap<int, QList<int>> ExpectedTod(const QDate &day)
{
    QMap<int, int> weekPlan, holidayPlan; // group -> day plan
    const int weekday = day.dayOfWeek() % 7 + 1;
    for (const QString &r : Rows(QStringLiteral("SELECT SA_NO, SA_WEEK, SA_DPLAN FROM SCS_M_SAWPLAN")))
        if (r.section('|', 1, 1).toInt() == weekday)
            weekPlan.insert(r.section('|', 0, 0).toInt(), r.section('|', 2, 2).toInt());
    for (const QString &r : Rows(QStringLiteral("SELECT SA_NO, SA_MON, SA_DAY, SA_DPLAN FROM SCS_M_SAHPLAN")))
        if (r.section('|', 1, 1).toInt() == day.month() && r.section('|', 2, 2).toInt() == day.day())
            holidayPlan.insert(r.section('|', 0, 0).toInt(), r.section('|', 3, 3).toInt());
    struct TStep { int Index, Minute, Cycle; };
    QMap<QPair<int, int>, QList<TStep>> steps; // (group, day plan)
    for (const QString &r : Rows(QStringLiteral(
             "SELECT SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE FROM SCS_M_SADPLAN")))
        steps[{r.section('|', 0, 0).toInt(), r.section('|', 1, 1).toInt()}]
            << TStep{r.section('|', 2, 2).toInt(), r.section('|', 3, 3).toInt() * 60 + r.section('|', 4, 4).toInt(),
                     r.section('|', 5, 5).toInt()};
    QMap<QString, int> lengths; // "group|plan|index"
    for (const QString &r : Rows(QStringLiteral(
             "SELECT SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH FROM SCS_M_SAAPLAN")))
        lengths.insert(r.section('|', 0, 2), r.section('|', 3, 3).toInt());
    QMap<int, QList<int>> out;
    for (const QString &r : Rows(QStringLiteral("SELECT INT_LCNO, INT_SANO FROM SCS_M_INTLC WHERE INT_REGFLAG = 1"))) {
        const int lc = r.section('|', 0, 0).toInt(), group = r.section('|', 1, 1).toInt();
        if (!weekPlan.contains(group))
            continue;
        const int plan = holidayPlan.value(group, weekPlan.value(group));
        const QList<TStep> list = steps.value({group, plan});
        if (list.isEmpty())
            continue;
        TStep last = list.first(), first = list.first();
        for (const TStep &s : list) {
            if (s.Index > last.Index)
                last = s;
            if (s.Index == 1)
                first = s;
        }
        QList<int> hours;
        for (int h = 0; h < 24; ++h) {
            const TStep *rule = nullptr;
            for (const TStep &s : list)
                if (s.Minute / 60 <= h && (!rule || s.Minute > rule->Minute))
                    rule = &s;
            if (!rule && first.Minute > 0)
                rule = &last;
            hours << (rule ? lengths.value(QStringLiteral("%1|%2|%3").arg(group).arg(plan).arg(rule->Cycle)) : 0);
        }
        out.insert(lc, hours);
    }
    return out;
}

// Average cycle per intersection and hour (or half hour) of every record in the period,
// rounded half away from zero; 0 for a time without records.
QMap<int, QList<int>> ExpectedHistory(const QDateTime &from, const QDateTime &to, bool halfHours)
{
    QMap<int, QMap<int, QPair<qint64, qint64>>> sums; // lc -> slot -> (sum, count)
    for (const QString &r : Rows(QStringLiteral("SELECT INT_LCNO, DATE_FORMAT(INT_CREDATE, '%Y%m%d%H%i%s'), INT_CYCLE "
                                                "FROM SCS_L_INTOPERATERST"))) {
        const QDateTime t = QDateTime::fromString(r.section('|', 1, 1), QStringLiteral("yyyyMMddHHmmss"));
        if (t < from || t > to)
            continue;
        const int slot = halfHours ? t.time().hour() * 2 + (t.time().minute() >= 30 ? 1 : 0) : t.time().hour();
        auto &s = sums[r.section('|', 0, 0).toInt()][slot];
        s.first += r.section('|', 2, 2).toInt();
        ++s.second;
    }
    QMap<int, QList<int>> out;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        QList<int> v;
        for (int slot = 0; slot < (halfHours ? 48 : 24); ++slot) {
            const auto s = it.value().value(slot);
            v << (s.second ? int(std::floor(double(s.first) / s.second + 0.5)) : 0);
        }
        out.insert(it.key(), v);
    }
    return out;
}

QString Squeeze(const QString &sql)
{
    return sql.simplified();
}

// The hour columns' captions, as the grid shows them.
QStringList Captions(const TGridView *v, int from, int count)
{
    QStringList out;
    for (int c = from; c < from + count; ++c)
        out << v->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

} // namespace

class TestCycleReports : public QObject
{
    Q_OBJECT
    THistoryDb FDb;
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(FDb.Open(QStringLiteral("tst_cycle_reports"), 4));
        RegisterHistoryWindows();
        // Group 9: day plan 1 from 06:00 (cycle 100), 07:00 (80), 07:30 (120) and 22:00
        // (80), every weekday; day plan 2 the whole day at 150, its holiday on 15 March.
        // Group 8: day plan 1 from 00:00 (90) and 12:00 with a cycle index that has no
        // entry, on every weekday but Saturday. Intersection 903 of group 9 is not registered.
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO, INT_SAINDEX, INT_REGFLAG, POLICE_CODE) VALUES "
            "(901, '시험교차로1', 9, 1, 1, 9), (902, '시험교차로2', 8, 1, 1, 9), (903, '시험교차로3', 9, 2, 0, 9)")));
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, "
            "SA_SPLIT) VALUES (9, 1, 1, 6, 0, 1, 1, 1), (9, 1, 2, 7, 0, 3, 1, 1), (9, 1, 3, 7, 30, 2, 1, 1), "
            "(9, 1, 4, 22, 0, 3, 1, 1), (9, 2, 1, 0, 0, 1, 1, 1), (8, 1, 1, 0, 0, 1, 1, 1), (8, 1, 2, 12, 0, 4, 1, 1)")));
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) VALUES "
            "(9, 1, 1, 100, 0, 1), (9, 1, 2, 120, 0, 1), (9, 1, 3, 80, 0, 1), (9, 2, 1, 150, 0, 1), (8, 1, 1, 90, 0, 1)")));
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_M_SAWPLAN (SA_NO, SA_WEEK, SA_DPLAN) VALUES (9, 1, 1), (9, 2, 1), (9, 3, 1), (9, 4, 1), "
            "(9, 5, 1), (9, 6, 1), (9, 7, 1), (8, 1, 1), (8, 2, 1), (8, 3, 1), (8, 4, 1), (8, 5, 1), (8, 6, 1)")));
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_SAHPLAN (SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) "
                                    "VALUES (9, 1, 3, 15, 2)")));
        // Cycle records of intersection 901 on 20 and 21 March, and just outside them.
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_L_INTOPERATERST (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_CYCLE) VALUES "
            "(901, '2026-03-19 23:59:59', 1, 999), (901, '2026-03-20 00:00:00', 1, 100), "
            "(901, '2026-03-20 07:10:00', 1, 120), (901, '2026-03-21 07:50:00', 1, 140), "
            "(901, '2026-03-21 23:59:59', 1, 60), (901, '2026-03-22 00:00:00', 1, 999)")));
        // District 9: eight registered intersections (and 903, not registered) with their
        // records around 08:00 to 08:05 of 25 March.
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_POLICE_CODE (POLICE_CODE, POLICE_NAME) VALUES (9, '시험경찰서')")));
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO, INT_SAINDEX, INT_REGFLAG, POLICE_CODE) VALUES "
            "(904, '시험교차로4', 9, 3, 1, 9), (905, '시험교차로5', 9, 4, 1, 9), (906, '시험교차로6', 9, 5, 1, 9), "
            "(907, '시험교차로7', 9, 6, 1, 9), (908, '시험교차로8', 9, 7, 1, 9), (909, '시험교차로9', 9, 8, 1, 9)")));
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_L_INTOPERATERST (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, INT_ASPLIT1, "
            "INT_BSPLIT8) VALUES "
            "(901, '2026-03-25 08:03:00', 2, 130, 5, 30, 4), (901, '2026-03-25 08:01:00', 1, 110, 7, 40, 3), "
            "(902, '2026-03-25 08:00:00', 1, 100, 1, 20, 2), (904, '2026-03-25 08:04:59', 1, 90, 2, 25, 1), "
            "(905, '2026-03-25 07:59:59', 1, 80, 3, 20, 1), (905, '2026-03-25 08:05:00', 1, 80, 3, 20, 1), "
            "(906, '2026-03-25 08:02:00', 0, 70, 0, 10, 0), (907, '2026-03-25 08:02:00', 6, 60, 0, 10, 0), "
            "(908, '2026-03-25 08:02:00', 5, 150, 9, 35, 6), (909, '2026-03-25 08:02:00', 4, 140, 8, 30, 5), "
            "(903, '2026-03-25 08:02:00', 1, 120, 0, 10, 0)")));
    }

    // ---------------------------------------------------------------- by time of day

    void todEdgeCases_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("lc");
        QTest::addColumn<QList<int>>("hours"); // empty: not listed
        // 00-05 the last step (22:00, 80); 06 the 06:00 step; 07 the 07:30 step, the
        // latest of the hour; then 120 until 22:00.
        const QList<int> plan1 = Repeat(80, 6) + QList<int>{100} + Repeat(120, 15) + Repeat(80, 2);
        const QList<int> group8 = Repeat(90, 12) + Repeat(0, 12);
        QTest::newRow("first step 06:00, last 22:00, 07:30 rules hour 7") << QDate(2026, 3, 14) << 901 << plan1;
        QTest::newRow("no week plan for Saturday") << QDate(2026, 3, 14) << 902 << QList<int>{};
        QTest::newRow("not registered") << QDate(2026, 3, 14) << 903 << QList<int>{};
        QTest::newRow("holiday plan on 15 March") << QDate(2026, 3, 15) << 901 << Repeat(150, 24);
        QTest::newRow("step without a cycle plan entry") << QDate(2026, 3, 16) << 902 << group8;
        QTest::newRow("a weekday") << QDate(2026, 3, 16) << 901 << plan1;
    }

    void todEdgeCases()
    {
        QFETCH(QDate, day);
        QFETCH(int, lc);
        QFETCH(QList<int>, hours);
        TFormTcdvCycleStatusTodByTime w;
        w.edtYmd->setDate(day);
        w.btnSearch->click();
        const QMap<int, QList<int>> grid = GridValues(w.qryList);
        QCOMPARE(grid.contains(lc), !hours.isEmpty());
        if (!hours.isEmpty())
            QCOMPARE(grid.value(lc), hours);
    }

    // Every listed intersection of the demo city and the test's groups, for days with
    // and without holidays, against the plan tables read here.
    void todWholeGrid_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::newRow("Saturday") << QDate(2026, 3, 14);
        QTest::newRow("holiday of groups 1 and 9 on a Sunday") << QDate(2026, 3, 1);
        QTest::newRow("Monday") << QDate(2026, 3, 16);
    }

    void todWholeGrid()
    {
        QFETCH(QDate, day);
        TFormTcdvCycleStatusTodByTime w;
        w.edtYmd->setDate(day);
        w.btnSearch->click();
        const QMap<int, QList<int>> expected = ExpectedTod(day);
        QVERIFY(expected.size() > 30);
        QCOMPARE(GridValues(w.qryList), expected);
        QCOMPARE(w.spStatus->text(), QString::number(expected.size()) + KIT_T(T_SearchResultMsg));
        // In the number's order, with names and groups.
        QList<int> order;
        for (int r = 0; r < w.qryList->RecordCount(); ++r)
            order << w.qryList->Value(r, QStringLiteral("INT_LCNO")).toInt();
        QCOMPARE(order, expected.keys());
        const int test = order.indexOf(901);
        QCOMPARE(w.qryList->Text(test, 1), QStringLiteral("시험교차로1"));
        QCOMPARE(w.qryList->Value(test, QStringLiteral("SA_NO")).toInt(), 9);
    }

    void todWindow()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TFormTcdvCycleStatusTodByTime w;
        QCOMPARE(w.edtYmd->date(), QDate::currentDate());
        QCOMPARE(Captions(w.gtvList, 0, 5), QStringList({"교차로번호", "교차로명", "그룹번호", "0시", "1시"}));
        QCOMPARE(Captions(w.gtvList, 26, 1), QStringList{"23시"});
        QVERIFY(!w.actExport->isEnabled());
        // A day before any plan's group had intersections still lists them; an empty
        // plan table lists nothing and leaves the save off.
        QVERIFY(Exec(QStringLiteral("CREATE TABLE SAWPLAN_KEEP AS SELECT * FROM SCS_M_SAWPLAN")));
        QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_SAWPLAN")));
        w.btnSearch->click();
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_SAWPLAN SELECT * FROM SAWPLAN_KEEP")));
        QVERIFY(Exec(QStringLiteral("DROP TABLE SAWPLAN_KEEP")));
        QCOMPARE(w.qryList->RecordCount(), 0);
        QCOMPARE(w.spStatus->text(), KIT_T(T_SearchNoResultMsg));
        QVERIFY(!w.actExport->isEnabled());
        QCOMPARE(boxes.count(), 0);

        // Enter in the date picker searches; the export proposes the caption.
        w.setWindowTitle(QStringLiteral("교차로시간대별주기현황(TOD)"));
        w.edtYmd->setDate(QDate(2026, 3, 15));
        w.show();
        w.edtYmd->setFocus();
        QTest::keyClick(w.edtYmd, Qt::Key_Return);
        QVERIFY(w.qryList->RecordCount() > 0);
        QVERIFY(w.actExport->isEnabled());
        const QString file = FDir.filePath(QStringLiteral("tod.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(files.last().fileName, QStringLiteral("교차로시간대별주기현황(TOD)"));
        const QList<WorkbookSheets::TSheet> book = WorkbookSheets::ReadSheets(file);
        QCOMPARE(book.size(), 1);
        const QList<QStringList> rows = book.at(0).second;
        QCOMPARE(rows.size(), w.qryList->RecordCount() + 1);
        QCOMPARE(rows.at(0).value(3), QStringLiteral("0시"));
        QStringList test;
        for (const QStringList &r : rows)
            if (r.value(0) == QStringLiteral("901"))
                test = r;
        QCOMPARE(test.value(1), QStringLiteral("시험교차로1"));
        QCOMPARE(test.value(3), QStringLiteral("150"));
        QCOMPARE(boxes.last().kind, mkQuestion); // the offer to open the file
    }

    void todOracleText()
    {
        const QString sql = CycleTodSql(dtOracle);
        QCOMPARE(CycleTodSql(dtTibero), sql);
        // The Oracle forms the statement keeps: the weekday of the date, DECODE per
        // hour, the outer-join marks, the hours from dual, the texts of the hour marks,
        // and the ruling step by start hour, then start minute.
        for (const QString &part : {
                 QStringLiteral("W.SA_WEEK = TO_CHAR(TO_DATE(:YYMMDD, 'YYYYMMDD'),'D')"),
                 QStringLiteral("SUM(DECODE(SEQ_HOUR, 0, SA_CYCLELENGTH, 0)) AS HH00"),
                 QStringLiteral("SUM(DECODE(SEQ_HOUR, 23, SA_CYCLELENGTH, 0)) AS HH23"),
                 QStringLiteral("H.SA_NO(+) = L.INT_SANO AND H.SA_MON(+) = :MM AND H.SA_DAY(+) = :DD"),
                 QStringLiteral("(SELECT level-1 AS SEQ_HOUR FROM dual connect by level <= 24)"),
                 QStringLiteral("TO_CHAR(S.SA_STARTHOUR, 99) || TO_CHAR(S.SA_STARTMIN, 99) AS HOUR_MIN"),
                 QStringLiteral("TO_CHAR(D2.SEQ_HOUR, '99') || '00' AS HOUR_MIN"),
                 QStringLiteral("ORDER BY C1.SA_NO, C1.INT_LCNO ASC, C1.SA_STARTHOUR DESC, C1.SA_STARTMIN DESC"),
                 QStringLiteral("GROUP BY T.INT_LCNO, I.INT_NAME, T.SA_NO ORDER BY T.INT_LCNO")})
            QVERIFY2(sql.contains(part), qPrintable(part));
        QVERIFY(!sql.contains(QStringLiteral("DAYOFWEEK")));
        QCOMPARE(CycleTodParams(QDate(2026, 3, 5)),
                 QVariantMap({{":YYMMDD", "20260305"}, {":MM", 3}, {":DD", 5}}));
    }

    // ---------------------------------------------------------------- history

    void historyEdgeCases()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvCycleStatusHistoryByTime w;
        w.edtFromYmd->setDate(QDate(2026, 3, 20));
        w.edtToYmd->setDate(QDate(2026, 3, 21));
        w.btnSearch->click();
        QCOMPARE(w.FYYMMDD1, QStringLiteral("20260320000000"));
        QCOMPARE(w.FYYMMDD2, QStringLiteral("20260321235959"));
        // 00:00:00 of the first day and 23:59:59 of the last are in, the seconds beside
        // them out; 120 at 07:10 and 140 at 07:50 average 130 in hour 7.
        QList<int> hours = Repeat(0, 24);
        hours[0] = 100;
        hours[7] = 130;
        hours[23] = 60;
        QCOMPARE(GridValues(w.qryHour), (QMap<int, QList<int>>{{901, hours}}));
        QList<int> halves = Repeat(0, 48);
        halves[0] = 100;
        halves[14] = 120;
        halves[15] = 140;
        halves[47] = 60;
        QCOMPARE(GridValues(w.qryHalfHour), (QMap<int, QList<int>>{{901, halves}}));
        QCOMPARE(w.qryHour->Text(0, 1), QStringLiteral("시험교차로1"));
        QCOMPARE(w.qryHour->Value(0, QStringLiteral("INT_SANO")).toInt(), 9);
        QCOMPARE(w.spStatusHour->text(), QStringLiteral("1") + KIT_T(T_SearchResultMsg));
        QCOMPARE(w.spStatusHalfHour->text(), QStringLiteral("1") + KIT_T(T_SearchResultMsg));
        QCOMPARE(Captions(w.cxGridHalfHour, 3, 4), QStringList({"0시", "0시30분", "1시", "1시30분"}));
        QCOMPARE(Captions(w.cxGridHalfHour, 50, 1), QStringList{"23시30분"});
        QCOMPARE(Captions(w.cxGridHour, 10, 1), QStringList{"7시"});

        // An end before the start finds nothing in either tab; the save is off.
        w.edtToYmd->setDate(QDate(2026, 3, 19));
        w.btnSearch->click();
        QCOMPARE(w.qryHour->RecordCount(), 0);
        QCOMPARE(w.qryHalfHour->RecordCount(), 0);
        QCOMPARE(w.spStatusHour->text(), KIT_T(T_SearchNoResultMsg));
        QCOMPARE(w.spStatusHalfHour->text(), KIT_T(T_SearchNoResultMsg));
        QVERIFY(!w.actExport->isEnabled());
        QCOMPARE(boxes.count(), 0);
    }

    // Records without a cycle length: an hour whose records all lack it shows 0 (alone
    // in the period or beside another hour), as does an hour without records; the
    // hours with a length keep their average.
    void historyWithoutCycleLength()
    {
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_L_INTOPERATERST (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_CYCLE) VALUES "
            "(911, '2026-04-02 05:10:00', 1, NULL), (912, '2026-04-02 05:10:00', 1, NULL), "
            "(912, '2026-04-02 06:40:00', 1, 120)")));
        ScriptedMsgDlg boxes;
        TFormTcdvCycleStatusHistoryByTime w;
        w.edtFromYmd->setDate(QDate(2026, 4, 2));
        w.edtToYmd->setDate(QDate(2026, 4, 2));
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 0);
        auto row = [](const TGridModel *m, int lc) {
            for (int r = 0; r < m->RecordCount(); ++r)
                if (m->Value(r, 0).toInt() == lc)
                    return r;
            return -1;
        };
        auto cell = [&](const TGridModel *m, int lc, const char *column) {
            const QVariant v = m->Value(row(m, lc), QString::fromLatin1(column));
            return v.isNull() ? QStringLiteral("NULL") : QString::number(qRound(v.toDouble()));
        };
        QCOMPARE(w.qryHour->RecordCount(), 2);
        QCOMPARE(cell(w.qryHour, 911, "HH05"), QStringLiteral("0"));
        QCOMPARE(cell(w.qryHour, 911, "HH04"), QStringLiteral("0"));
        QCOMPARE(cell(w.qryHour, 912, "HH05"), QStringLiteral("0"));
        QCOMPARE(cell(w.qryHour, 912, "HH06"), QStringLiteral("120"));
        QCOMPARE(cell(w.qryHour, 912, "HH07"), QStringLiteral("0"));
        QCOMPARE(cell(w.qryHalfHour, 911, "HH0500"), QStringLiteral("0"));
        QCOMPARE(cell(w.qryHalfHour, 911, "HH0530"), QStringLiteral("0"));
        QCOMPARE(cell(w.qryHalfHour, 912, "HH0500"), QStringLiteral("0"));
        QCOMPARE(cell(w.qryHalfHour, 912, "HH0630"), QStringLiteral("120"));
        QCOMPARE(cell(w.qryHalfHour, 912, "HH0600"), QStringLiteral("0"));
    }

    // The spans a period is read in: whole hours, the first from 00:00:00 of the first
    // day, the last to 23:59:59 of the last day, no second left out or read twice.
    void historyParts()
    {
        auto spans = [](const QDate &from, const QDate &to, int parts) {
            QStringList out;
            for (const QVariantMap &p : ReportSpanParams(from, to, parts))
                out << p.value(":YYMMDD1").toString() + "-" + p.value(":YYMMDD2").toString();
            return out;
        };
        QCOMPARE(spans(QDate(2026, 4, 10), QDate(2026, 4, 12), 4),
                 (QStringList{"20260410000000-20260410175959", "20260410180000-20260411115959",
                              "20260411120000-20260412055959", "20260412060000-20260412235959"}));
        QCOMPARE(spans(QDate(2026, 4, 10), QDate(2026, 4, 10), 1), (QStringList{"20260410000000-20260410235959"}));
        // Across the end of a month and a year.
        QCOMPARE(spans(QDate(2025, 12, 31), QDate(2026, 1, 1), 2),
                 (QStringList{"20251231000000-20251231235959", "20260101000000-20260101235959"}));
        // An end before the start: the two bounds, which hold nothing.
        QCOMPARE(spans(QDate(2026, 4, 12), QDate(2026, 4, 10), 4), (QStringList{"20260412000000-20260410235959"}));
    }

    // The grids read in spans at once equal the one statement over the whole period,
    // on records where the spans meet (the same hour of the day in different spans),
    // at the ends of the period, without a cycle length, of an intersection without a
    // master row, and averages that round (120.5 up, 100.33 down).
    void historyPartsEqualOneStatement()
    {
        QVERIFY(Exec("DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (931, 932)"));
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO) VALUES (931, '경계교차로', 7)")));
        QVERIFY(Exec("INSERT INTO SCS_L_INTOPERATERST (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_CYCLE) VALUES "
                     "(931, '2026-04-10 00:00:00', 1, 100), (931, '2026-04-09 23:59:59', 1, 999), "
                     "(931, '2026-04-11 06:10:00', 1, 120), (931, '2026-04-12 06:00:00', 1, 121), "
                     "(931, '2026-04-12 05:59:59', 1, 90), (931, '2026-04-10 17:59:59', 1, 100), "
                     "(931, '2026-04-10 18:00:00', 1, 100), (931, '2026-04-11 17:30:00', 1, 101), "
                     "(931, '2026-04-12 23:59:59', 1, 60), (931, '2026-04-13 00:00:00', 1, 999), "
                     "(931, '2026-04-11 11:59:59', 1, NULL), (931, '2026-04-11 12:00:00', 1, 80), "
                     "(931, '2026-04-10 09:00:00', 1, 100), (931, '2026-04-11 09:00:00', 1, 100), "
                     "(931, '2026-04-12 09:00:00', 1, 101), "
                     "(932, '2026-04-11 12:00:00', 1, 130), (932, '2026-04-12 12:45:00', 1, NULL)"));
        const QDate from(2026, 4, 10), to(2026, 4, 12);
        TFormTcdvCycleStatusHistoryByTime w;
        w.edtFromYmd->setDate(from);
        w.edtToYmd->setDate(to);
        ScriptedMsgDlg boxes;
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 0);
        // The grid's rows and the one statement's, each value as a whole number (an
        // empty value shows 0).
        auto grid = [](const TGridModel *m) {
            QStringList out;
            for (int r = 0; r < m->RecordCount(); ++r) {
                QStringList f{m->Value(r, 0).toString(), m->Text(r, 1), m->Value(r, 2).toString()};
                for (int c = 3; c < m->ColumnCount(); ++c)
                    f << QString::number(qRound(m->Value(r, c).toDouble()));
                out << f.join('|');
            }
            out.sort();
            return out;
        };
        auto statement = [&](const QString &sql) {
            QStringList out;
            for (const QString &row : Rows(sql, CycleHistoryParams(from, to))) {
                QStringList f = row.split('|');
                for (int c = 3; c < f.size(); ++c)
                    f[c] = QString::number(qRound(f.at(c).toDouble()));
                out << f.join('|');
            }
            out.sort();
            return out;
        };
        const QStringList hours = statement(CycleHourSql(dtMariaDB));
        QCOMPARE(grid(w.qryHour), hours);
        QCOMPARE(grid(w.qryHalfHour), statement(CycleHalfHourSql(dtMariaDB)));
        // The hand-made rows as the report reads them: hour 0 from 00:00:00 of the
        // first day only, hour 6 (120, 121) 120.5 rounded up, hour 9 (100, 100, 101)
        // 100.33 down, hour 17 (100, 101) 100.5 up, hour 11 without a length 0, the last second of the period in hour 23;
        // 932 without a master row, its hour 12 without a length beside 130.
        QList<int> h931(24, 0);
        h931[0] = 100;
        h931[5] = 90;
        h931[6] = 121;
        h931[9] = 100;
        h931[12] = 80;
        h931[17] = 101;
        h931[18] = 100;
        h931[23] = 60;
        QList<int> h932(24, 0);
        h932[12] = 130;
        QStringList f931{"931", QStringLiteral("경계교차로"), "7"}, f932{"932", "", ""};
        for (int v : h931)
            f931 << QString::number(v);
        for (int v : h932)
            f932 << QString::number(v);
        QVERIFY(hours.contains(f931.join('|')));
        QVERIFY(hours.contains(f932.join('|')));
    }

    void historyWholeGrid_data()
    {
        QTest::addColumn<bool>("halfHours");
        QTest::newRow("by hour") << false;
        QTest::newRow("by half hour") << true;
    }

    void historyWholeGrid()
    {
        QFETCH(bool, halfHours);
        TFormTcdvCycleStatusHistoryByTime w;
        w.edtFromYmd->setDate(kDay.addDays(-1));
        w.edtToYmd->setDate(kDay);
        w.btnSearch->click();
        const QMap<int, QList<int>> expected
            = ExpectedHistory(QDateTime(kDay.addDays(-1), QTime(0, 0)), QDateTime(kDay, QTime(23, 59, 59)), halfHours);
        QCOMPARE(expected.keys(), QList<int>({1, 2, 3, 4}));
        QCOMPARE(GridValues(halfHours ? w.qryHalfHour : w.qryHour), expected);
        // The generator's silent hour: intersection 3 has no record from 14:00 of the
        // last day, so hour 14 is the first day's average alone.
        const auto firstDay = ExpectedHistory(QDateTime(kDay.addDays(-1), QTime(0, 0)),
                                              QDateTime(kDay.addDays(-1), QTime(23, 59, 59)), halfHours);
        const int slot = halfHours ? 28 : 14;
        QCOMPARE(expected.value(3).value(slot), firstDay.value(3).value(slot));
    }

    void historyOracleText()
    {
        QStringList items;
        for (int h = 0; h < 24; ++h)
            items << QStringLiteral("ROUND(SUM(CASE WHEN HOURS = '%1' THEN CYCLE ELSE 0 END)) HH%1")
                         .arg(h, 2, 10, QLatin1Char('0'));
        const QString hour = QStringLiteral("SELECT T1.INT_LCNO, T2.INT_NAME, T2.INT_SANO, ") + items.join(", ")
                             + QStringLiteral(
                                 " FROM ( SELECT INT_LCNO, TO_CHAR(INT_CREDATE, 'HH24') AS HOURS, AVG(INT_CYCLE) AS CYCLE "
                                 "FROM SCS_L_INTOPERATERST WHERE INT_CREDATE BETWEEN "
                                 "TO_DATE(:YYMMDD1, 'YYYYMMDDHH24MISS') AND TO_DATE(:YYMMDD2, 'YYYYMMDDHH24MISS') "
                                 "GROUP BY INT_LCNO, TO_CHAR(INT_CREDATE, 'HH24') ) T1 "
                                 "LEFT JOIN SCS_M_INTLC T2 ON T2.INT_LCNO = T1.INT_LCNO "
                                 "GROUP BY T1.INT_LCNO, T2.INT_NAME, T2.INT_SANO");
        QCOMPARE(Squeeze(CycleHourSql(dtOracle)), hour);
        QStringList halves;
        for (int h = 0; h < 24; ++h)
            for (int m : {0, 30})
                halves << QStringLiteral("ROUND(SUM(CASE WHEN HOURS = '%1' AND MINS = %2 THEN CYCLE ELSE 0 END)) HH%1%3")
                              .arg(h, 2, 10, QLatin1Char('0'))
                              .arg(m)
                              .arg(m, 2, 10, QLatin1Char('0'));
        const QString half = QStringLiteral("SELECT T1.INT_LCNO, T2.INT_NAME, T2.INT_SANO, ") + halves.join(", ")
                             + QStringLiteral(
                                 " FROM ( SELECT INT_LCNO, TO_CHAR(INT_CREDATE, 'HH24') AS HOURS, "
                                 "CASE WHEN TO_CHAR(INT_CREDATE, 'MI') >= 30 THEN 30 ELSE 0 END AS MINS, "
                                 "AVG(INT_CYCLE) AS CYCLE "
                                 "FROM SCS_L_INTOPERATERST WHERE INT_CREDATE BETWEEN "
                                 "TO_DATE(:YYMMDD1, 'YYYYMMDDHH24MISS') AND TO_DATE(:YYMMDD2, 'YYYYMMDDHH24MISS') "
                                 "GROUP BY INT_LCNO, TO_CHAR(INT_CREDATE, 'HH24') , "
                                 "CASE WHEN TO_CHAR(INT_CREDATE, 'MI') >= 30 THEN 30 ELSE 0 END ) T1 "
                                 "LEFT JOIN SCS_M_INTLC T2 ON T2.INT_LCNO = T1.INT_LCNO "
                                 "GROUP BY T1.INT_LCNO, T2.INT_NAME, T2.INT_SANO");
        QCOMPARE(Squeeze(CycleHalfHourSql(dtOracle)), half);
    }

    void historyWindow()
    {
        TFormTcdvCycleStatusHistoryByTime w;
        const QDate today = QDate::currentDate();
        QCOMPARE(w.edtFromYmd->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(w.edtToYmd->date(), today);
        w.pgcList->setCurrentIndex(1);
        w.show();
        QCOMPARE(w.pgcList->currentIndex(), 0);
        QCOMPARE(w.pgcList->tabText(0), QStringLiteral("시간단위"));
        QCOMPARE(w.pgcList->tabText(1), QStringLiteral("30분단위"));
        // Enter in either picker searches.
        w.edtFromYmd->setDate(QDate(2026, 3, 20));
        w.edtToYmd->setDate(QDate(2026, 3, 21));
        w.edtToYmd->setFocus();
        QTest::keyClick(w.edtToYmd, Qt::Key_Return);
        QCOMPARE(w.qryHour->RecordCount(), 1);
    }

    void historyExport()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TFormTcdvCycleStatusHistoryByTime w;
        w.setWindowTitle(QStringLiteral("교차로시간대별주기현황 (이력)"));
        w.edtFromYmd->setDate(QDate(2026, 3, 20));
        w.edtToYmd->setDate(QDate(2026, 3, 21));
        w.btnSearch->click();
        const QString file = FDir.filePath(QStringLiteral("history.xlsx"));
        files.enqueue(file);
        SetDialogFolder(QDir::tempPath());
        w.actExport->trigger();
        // The caption keeps its blank; today's date follows.
        QCOMPARE(files.last().fileName,
                 QStringLiteral("교차로시간대별주기현황 (이력)_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        QCOMPARE(files.last().folder, QDir::tempPath());
        QCOMPARE(QDir(DialogFolder()), QDir(FDir.path()));
        const QList<WorkbookSheets::TSheet> book = WorkbookSheets::ReadSheets(file);
        QCOMPARE(book.size(), 3);
        QCOMPARE(book.at(0).first, QStringLiteral("시간단위"));
        QCOMPARE(book.at(1).first, QStringLiteral("30분단위"));
        QCOMPARE(book.at(2).second.size(), 0);
        const QList<QStringList> hourRows = book.at(0).second;
        QCOMPARE(hourRows.size(), 2);
        QCOMPARE(hourRows.at(0).value(10), QStringLiteral("7시"));
        QCOMPARE(hourRows.at(1).value(0), QStringLiteral("901"));
        QCOMPARE(hourRows.at(1).value(10), QStringLiteral("130"));
        const QList<QStringList> halfRows = book.at(1).second;
        QCOMPARE(halfRows.at(0).value(18), QStringLiteral("7시30분"));
        QCOMPARE(halfRows.at(1).value(17), QStringLiteral("120"));
        QCOMPARE(halfRows.at(1).value(18), QStringLiteral("140"));
        // The grids' own copies stay in the data folder.
        for (const char *temp : {CycleHourTempFile, CycleHalfHourTempFile})
            QVERIFY2(QFile::exists(GetAppDataPath() + QLatin1String(temp)), temp);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkQuestion);

        // A target that cannot be replaced: the box, the old one stays, the offer follows.
        const QString busy = FDir.filePath(QStringLiteral("busy.xlsx"));
        QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("busy.xlsx/inside")));
        files.enqueue(busy);
        w.actExport->trigger();
        QCOMPARE(boxes.count(), 3);
        const TMsgDlgRequest error = boxes.requests().at(1);
        QCOMPARE(error.text, QStringLiteral("다른 프로세스가 파일을 사용중입니다.\n확인바랍니다."));
        QCOMPARE(error.caption, QStringLiteral("저장 오류"));
        QCOMPARE(error.kind, mkError);
        QVERIFY(QDir(busy + QStringLiteral("/inside")).exists());
        QCOMPARE(boxes.last().kind, mkQuestion);

        // Cancelled: nothing happens.
        files.enqueue(QString());
        w.actExport->trigger();
        QCOMPARE(boxes.count(), 3);
    }

    // ---------------------------------------------------------------- operation information

    void operateEdgeCases_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<QString>("row"); // empty: not listed
        QTest::newRow("earliest of two records") << 901 << "1|통신정상|110|7|40|3";
        QTest::newRow("hh:00 is in") << 902 << "1|통신정상|100|1|20|2";
        QTest::newRow("hh:04:59 is in") << 904 << "1|통신정상|90|2|25|1";
        QTest::newRow("hh:05 and hh-1:59:59 are out") << 905 << "|통신이상||||";
        QTest::newRow("mode 0 with a record") << 906 << "0|통신정상|70|0|10|0";
        QTest::newRow("mode 6") << 907 << "6|통신정상|60|0|10|0";
        QTest::newRow("transition") << 908 << "5|통신정상|150|9|35|6";
        QTest::newRow("actuated") << 909 << "4|통신정상|140|8|30|5";
        QTest::newRow("not registered") << 903 << "";
        QTest::newRow("another district") << 1 << "";
    }

    void operateEdgeCases()
    {
        QFETCH(int, lc);
        QFETCH(QString, row);
        QSqlQuery q(DM->Con());
        QSqlError e;
        QVERIFY(HistoryExec(q, OperateInfoSql(dtMariaDB, true), OperateInfoParams(QDate(2026, 3, 25), 8, 9), &e));
        QMap<int, QString> rows;
        while (q.next()) {
            QStringList f;
            for (const char *c : {"INT_CNTLMODE", "COMM_STATE", "INT_CYCLE", "INT_OFFSET", "INT_ASPLIT1", "INT_BSPLIT8"})
                f << (q.value(QString::fromLatin1(c)).isNull() ? QString() : q.value(QString::fromLatin1(c)).toString());
            QCOMPARE(q.value(QStringLiteral("POLICE_NAME")).toString(), QStringLiteral("시험경찰서"));
            rows.insert(q.value(QStringLiteral("INT_LCNO")).toInt(), f.join('|'));
        }
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.value(lc), row);
    }

    // The counters: 8 rows, 3 centre, 1 transition, no local, 1 actuated, no PPC, 2
    // without a record or with mode 0; mode 6 counts in no mode, shares of all eight.
    void operateSummaryCounts()
    {
        TOperateSummary s;
        for (const QVariant &mode : {QVariant(1), QVariant(1), QVariant(1), QVariant(), QVariant(0), QVariant(6),
                                     QVariant(5), QVariant(4)})
            s.Add(mode);
        QCOMPARE(s.Values(), QStringList({"8", "3(37.50%)", "1(12.50%)", "0(0.00%)", "1(12.50%)", "0(0.00%)", "2(25.00%)"}));
        QCOMPARE(OperateShareText(1, 3), QStringLiteral("1(33.33%)"));
        QCOMPARE(OperateShareText(2, 3), QStringLiteral("2(66.67%)"));
    }

    void operateOracleText()
    {
        QStringList splits;
        for (const char *ring : {"A", "B"})
            for (int i = 1; i <= 8; ++i)
                splits << QStringLiteral("INT_%1SPLIT%2").arg(QLatin1String(ring)).arg(i);
        QStringList inner;
        for (const QString &s : splits)
            inner << QStringLiteral("T2.%1 AS %1").arg(s);
        const QString head = QStringLiteral(
            "SELECT INT_LCNO, INT_NAME, INT_SANO, POLICE_NAME, INT_CNTLMODE, CASE WHEN INT_CNTLMODE IS NULL THEN '통신이상' "
            "ELSE '통신정상' END AS COMM_STATE, INT_CYCLE, INT_OFFSET, ") + splits.join(", ")
            + QStringLiteral(" FROM (SELECT T1.INT_LCNO AS INT_LCNO, T1.INT_NAME AS INT_NAME, T1.INT_SANO AS INT_SANO, "
                             "T1.INT_SAINDEX AS INT_SAINDEX, T2.INT_CNTLMODE AS INT_CNTLMODE, T2.INT_CYCLE AS INT_CYCLE, "
                             "T2.INT_OFFSET AS INT_OFFSET, ") + inner.join(", ")
            + QStringLiteral(", T2.INT_CREDATE AS INT_CREDATE, P.POLICE_NAME, ROW_NUMBER( ) OVER (PARTITION BY T1.INT_LCNO "
                             "ORDER BY T2.INT_CREDATE) AS SEQ FROM SCS_M_INTLC T1 LEFT JOIN SCS_L_INTOPERATERST T2 ON "
                             "T1.INT_LCNO = T2.INT_LCNO AND T2.INT_CREDATE >= TO_DATE(:YYMMDD1, 'YYYYMMDDHH24MI') AND "
                             "T2.INT_CREDATE < TO_DATE(:YYMMDD2, 'YYYYMMDDHH24MI') LEFT JOIN SCS_M_POLICE_CODE P ON "
                             "P.POLICE_CODE = T1.POLICE_CODE WHERE T1.INT_REGFLAG = 1");
        QCOMPARE(Squeeze(OperateInfoSql(dtOracle, false)), head + QStringLiteral(" ) WHERE SEQ = 1 ORDER BY INT_LCNO"));
        QCOMPARE(Squeeze(OperateInfoSql(dtTibero, true)),
                 head + QStringLiteral(" AND T1.POLICE_CODE = :POLICE_CODE ) WHERE SEQ = 1 ORDER BY INT_LCNO"));
        QCOMPARE(OperateInfoParams(QDate(2026, 3, 20), 8, 0),
                 QVariantMap({{":YYMMDD1", "202603200800"}, {":YYMMDD2", "202603200805"}}));
        QCOMPARE(OperateInfoParams(QDate(2026, 3, 20), 23, 4),
                 QVariantMap({{":YYMMDD1", "202603202300"}, {":YYMMDD2", "202603202305"}, {":POLICE_CODE", 4}}));
    }

    // The two summary rows under the eight intersections of district 9.
    void operateSummary()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvOperateInfoReport w;
        w.edtYmd->setDate(QDate(2026, 3, 25));
        w.edtHour->setValue(8);
        w.bedPolice->setText(QStringLiteral("9"));
        w.btnSearch->click();
        QCOMPARE(w.SummaryRecord(), 8);
        QCOMPARE(w.Model->RecordCount(), 10);
        QCOMPARE(w.StatusPane->text(), QStringLiteral("8") + KIT_T(T_SearchResultMsg));
        QVERIFY(w.StatusPaneSearchedDateTime->text().startsWith(QStringLiteral("조회시간 : ")));
        QStringList labels, values;
        for (const char *column : {"INT_LCNO", "INT_NAME", "INT_SANO", "INT_CNTLMODE", "COMM_STATE", "INT_CYCLE", "INT_OFFSET"}) {
            const int c = w.Model->ColumnIndex(QString::fromLatin1(column));
            labels << w.gtvGrid->DisplayText(8, c);
            values << w.gtvGrid->DisplayText(9, c);
        }
        QCOMPARE(labels, QStringList({"운영교차로수", "센터모드수", "전이모드수", "로컬모드수", "감응모드수", "PPC모드수", "통신이상수"}));
        // 3 centre, 1 transition, none local, 1 actuated, none PPC, 2 without a record or
        // with mode 0; mode 6 counts nowhere, the shares are of all eight.
        QCOMPARE(values, QStringList({"8", "3(37.50%)", "1(12.50%)", "0(0.00%)", "1(12.50%)", "0(0.00%)", "2(25.00%)"}));
        QCOMPARE(boxes.count(), 0);
        // The export holds the summary rows too.
        ScriptedFileDialog files;
        const QString file = FDir.filePath(QStringLiteral("operate.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        const QList<WorkbookSheets::TSheet> book = WorkbookSheets::ReadSheets(file);
        QCOMPARE(book.size(), 1);
        const QList<QStringList> rows = book.at(0).second;
        // Each record over its two lines, as the grid draws it: the labels record
        // takes the last four rows but two, the counts the last two.
        QVERIFY(rows.size() >= 20);
        QCOMPARE(rows.at(rows.size() - 4).value(0), QStringLiteral("운영교차로수"));
        QCOMPARE(rows.at(rows.size() - 2).value(0), QStringLiteral("8"));
        QVERIFY(rows.at(rows.size() - 2).contains(QStringLiteral("3(37.50%)")));
    }

    // Every registered intersection at an hour of the generated day against a look-up
    // of each one's earliest record of the five minutes; intersection 3 is silent from
    // 14:00 of that day.
    void operateWholeGrid_data()
    {
        QTest::addColumn<int>("hour");
        QTest::newRow("10:00") << 10;
        QTest::newRow("14:00, intersection 3 silent") << 14;
    }

    void operateWholeGrid()
    {
        QFETCH(int, hour);
        TFormTcdvOperateInfoReport w;
        w.edtYmd->setDate(kDay);
        w.edtHour->setValue(hour);
        w.btnSearch->click();
        const QStringList lcs = Rows(QStringLiteral("SELECT INT_LCNO FROM SCS_M_INTLC WHERE INT_REGFLAG = 1 ORDER BY INT_LCNO"));
        QCOMPARE(w.SummaryRecord(), lcs.size());
        const QString from = kDay.toString(Qt::ISODate) + QStringLiteral(" %1:00:00").arg(hour, 2, 10, QLatin1Char('0'));
        const QString to = kDay.toString(Qt::ISODate) + QStringLiteral(" %1:05:00").arg(hour, 2, 10, QLatin1Char('0'));
        const QStringList columns{"INT_LCNO", "INT_CNTLMODE", "INT_CYCLE", "INT_OFFSET", "INT_ASPLIT1", "INT_BSPLIT4"};
        int communicating = 0;
        for (int r = 0; r < lcs.size(); ++r) {
            const QString lc = lcs.at(r);
            QCOMPARE(w.Model->Text(r, 0), lc);
            const QStringList first = Rows(QStringLiteral("SELECT INT_CNTLMODE, INT_CYCLE, INT_OFFSET, INT_ASPLIT1, INT_BSPLIT4 "
                                                          "FROM SCS_L_INTOPERATERST WHERE INT_LCNO = %1 AND INT_CREDATE >= '%2' "
                                                          "AND INT_CREDATE < '%3' ORDER BY INT_CREDATE LIMIT 1")
                                               .arg(lc, from, to));
            QStringList got;
            for (int c = 1; c < columns.size(); ++c)
                got << w.Model->Text(r, w.Model->ColumnIndex(columns.at(c)));
            if (first.isEmpty()) {
                QCOMPARE(got, QStringList({"0", "0", "0", "0", "0"}));
                QCOMPARE(w.Model->Text(r, w.Model->ColumnIndex("COMM_STATE")), QStringLiteral("통신이상"));
            } else {
                QStringList expected = first.first().split('|');
                for (QString &v : expected)
                    if (v.isEmpty())
                        v = QStringLiteral("0");
                QCOMPARE(got, expected);
                ++communicating;
            }
            if (lc == QStringLiteral("3"))
                QCOMPARE(first.isEmpty(), hour == 14);
        }
        QCOMPARE(communicating, hour == 14 ? 3 : 4);
    }

    void operateDistrict()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvOperateInfoReport w;
        w.edtYmd->setDate(kDay);
        w.edtHour->setValue(10);
        const qint64 registered = Number(QStringLiteral("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_REGFLAG = 1"));
        // An empty edit and the code 0 list every registered intersection with its
        // district's name, or an empty one.
        for (const QString &code : {QString(), QStringLiteral("0")}) {
            w.bedPolice->setText(code);
            w.btnSearch->click();
            QCOMPARE(w.SummaryRecord(), int(registered));
        }
        const int police = w.Model->ColumnIndex(QStringLiteral("POLICE_NAME"));
        QCOMPARE(w.Model->Text(0, police), QStringLiteral("강남경찰서"));
        // A code without a row: no name, no intersection, the no-result state.
        w.bedPolice->setText(QStringLiteral("77"));
        w.bedPolice->setFocus();
        QTest::keyClick(w.bedPolice, Qt::Key_Return);
        QCOMPARE(w.lblPoliceName->text(), QString());
        QCOMPARE(w.Model->RecordCount(), 0);
        QCOMPARE(w.StatusPane->text(), KIT_T(T_SearchNoResultMsg));
        QCOMPARE(w.StatusPaneSearchedDateTime->text(), QString());
        QVERIFY(!w.actExport->isEnabled());
        QCOMPARE(boxes.count(), 0);
    }

    // The district edit: Up and Down step the code and show its name; only digits, the
    // point and Backspace are typed; Enter names the district and searches.
    void operatePoliceEdit()
    {
        TFormTcdvOperateInfoReport w;
        w.edtYmd->setDate(QDate(2026, 3, 25));
        w.edtHour->setValue(8);
        QTest::keyClick(w.bedPolice, Qt::Key_Up);
        QCOMPARE(w.bedPolice->text(), QStringLiteral("1"));
        QCOMPARE(w.lblPoliceName->text(), QStringLiteral("강남경찰서"));
        QTest::keyClick(w.bedPolice, Qt::Key_Down);
        QTest::keyClick(w.bedPolice, Qt::Key_Down);
        QCOMPARE(w.bedPolice->text(), QStringLiteral("0"));
        QCOMPARE(w.lblPoliceName->text(), QString());
        w.bedPolice->clear();
        QTest::keyClicks(w.bedPolice, QStringLiteral("9a-"));
        QCOMPARE(w.bedPolice->text(), QStringLiteral("9"));
        QTest::keyClick(w.bedPolice, Qt::Key_Return);
        QCOMPARE(w.lblPoliceName->text(), QStringLiteral("시험경찰서"));
        QCOMPARE(w.SummaryRecord(), 8);
        // Enter in the hour box searches too.
        w.edtHour->setValue(9);
        QTest::keyClick(w.edtHour, Qt::Key_Return);
        QCOMPARE(w.Model->Text(0, w.Model->ColumnIndex("COMM_STATE")), QStringLiteral("통신이상"));
    }

    // The code dialog: the chosen district's code and name come back.
    void operatePoliceDialog()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvOperateInfoReport w;
        bool seen = false;
        // (the code list reads its rows before its loop starts: the step waits for it)
        TestSteps::WhenModal<TFormSimpleEditDlg>(&w, [&](TFormSimpleEditDlg *dlg) {
            seen = true;
            QCOMPARE(dlg->windowTitle(), QStringLiteral("관할경찰서"));
            QTRY_VERIFY_WITH_TIMEOUT(dlg->Model()->RecordCount() >= 3, 30000);
            for (int r = 0; r < dlg->Model()->RecordCount(); ++r)
                if (dlg->Model()->Value(r, TFormSimpleEditDlg::colID).toInt() == 9)
                    dlg->Grid()->FocusRecord(r, 0);
            dlg->actSelectExecute();
        });
        w.bedPoliceButton->click();
        QVERIFY(seen);
        QCOMPARE(w.bedPolice->text(), QStringLiteral("9"));
        QCOMPARE(w.lblPoliceName->text(), QStringLiteral("시험경찰서"));
    }

    void operateExportNames_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("expected");
        QTest::newRow("caption and day") << "교차로운영정보보고서" << QDate(2018, 3, 14) << "교차로운영정보보고서_20180314";
        QTest::newRow("blanks removed") << "교차로 운영 정보" << QDate(2026, 3, 20) << "교차로운영정보_20260320";
        QTest::newRow("a colon stays") << "운영:정보" << QDate(2026, 1, 2) << "운영:정보_20260102";
    }

    void operateExportNames()
    {
        QFETCH(QString, caption);
        QFETCH(QDate, day);
        QFETCH(QString, expected);
        // The day is the search day.
        TFormTcdvOperateInfoReport w;
        w.setWindowTitle(caption);
        w.edtYmd->setDate(day);
        QCOMPARE(w.ProposedExportName(), expected);
    }

    // The server drops the connection: each window read on the reopened one.
    void droppedConnection()
    {
        ScriptedMsgDlg boxes;
        for (int round = 0; round < 3; ++round) {
            const qint64 id = ConsoleSessionId();
            {
                QSqlDatabase other = TestDb::open(FDb.Name, QStringLiteral("killer"));
                QSqlQuery q(other);
                QVERIFY(q.exec(QStringLiteral("KILL %1").arg(id)));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("killer"));
            if (round == 0) {
                TFormTcdvCycleStatusTodByTime w;
                w.edtYmd->setDate(QDate(2026, 3, 14));
                w.btnSearch->click();
                QVERIFY(w.qryList->RecordCount() > 30);
            } else if (round == 2) {
                TFormTcdvOperateInfoReport w;
                w.edtYmd->setDate(QDate(2026, 3, 25));
                w.edtHour->setValue(8);
                w.bedPolice->setText(QStringLiteral("9"));
                w.btnSearch->click();
                QCOMPARE(w.SummaryRecord(), 8);
            } else {
                TFormTcdvCycleStatusHistoryByTime w;
                w.edtFromYmd->setDate(QDate(2026, 3, 20));
                w.edtToYmd->setDate(QDate(2026, 3, 21));
                w.btnSearch->click();
                QCOMPARE(w.qryHour->RecordCount(), 1);
                QCOMPARE(w.qryHalfHour->RecordCount(), 1);
            }
            QCOMPARE(boxes.count(), 0);
            QVERIFY(ReopenDataModuleConnection());
            QVERIFY(ConsoleSessionId() != id);
        }
    }

    void openers()
    {
        for (const char *name : {"TFormTcdvCycleStatusTodByTime", "TFormTcdvCycleStatusHistoryByTime",
                                 "TFormTcdvOperateInfoReport"}) {
            const TWindowClassHooks *hooks = TMainOpeners::Hooks(QString::fromLatin1(name));
            QVERIFY2(hooks, name);
            TOpenContext c;
            c.Caption = QStringLiteral("제목");
            std::unique_ptr<QWidget> w(hooks->Create(c));
            QCOMPARE(w->windowTitle(), QStringLiteral("제목"));
        }
    }
};

QTEST_MAIN(TestCycleReports)
#include "tst_cycle_reports.moc"
