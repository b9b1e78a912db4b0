#pragma once
// Timing pieces shared by the history benchmarks: the first block and the count as a
// history window's search runs them, a plain statement read to its end, a window's
// action from the click to its drawn grids, and the two day reports timed at their
// windows.
#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "TestDbAdmin.h"
#include "core/grid/GridView.h"
#include "core/pickers/LcCheckTree.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "history/ActControlCountForm.h"
#include "history/CycleStatusWindows.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistoryStatements.h"
#include "history/HistorySql.h"

namespace HistoryBench {

inline double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// First block in the model and the count, as the window's search does; -1 on an error.
// listMs, when given, receives the time to the first block alone.
inline double SearchMs(QSqlDatabase db, const THistorySearch &s, const QStringList &columns, qint64 *count,
                       int *fetched, double *listMs = nullptr)
{
    THistoryState state;
    state.Compose(s);
    QElapsedTimer t;
    t.start();
    THistoryListModel model;
    QList<THistoryColumn> cols;
    for (const QString &n : columns)
        cols << THistoryColumn{n};
    model.SetColumns(cols);
    QSqlError e;
    if (!model.Open(db, dtMariaDB, state.List(), &e)) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return -1;
    }
    if (listMs)
        *listMs = t.nsecsElapsed() / 1e6;
    QSqlQuery q(db);
    if (!HistoryExec(q, state.CountSql(), state.Search.Params, &e) || !q.next()) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return -1;
    }
    *count = q.value(0).toLongLong();
    *fetched = model.FetchedRowsForTest();
    return t.nsecsElapsed() / 1e6;
}

// The benchmark's own database (schema and demo city), filled by `generate`; an
// invalid database when either fails.
inline QSqlDatabase OpenGenerated(const QString &name, const std::function<bool(QSqlDatabase)> &generate)
{
    if (!TestDb::create(name, true))
        return {};
    // Filled by the administrative account; read as the console's.
    QSqlDatabase admin = TestDb::openAdmin(name);
    if (!admin.isOpen() || !generate(admin))
        return {};
    QSqlDatabase db = TestDb::open(name);
    if (!db.isOpen())
        return {};
    return db;
}

// A statement without a result (generation, ANALYZE); false (the error printed) on a failure.
inline bool Exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// A plain statement (with its bound values, when given) read to its last row; -1 on
// an error.
inline double PlainMs(QSqlDatabase db, const QString &sql, qint64 *rows, const QVariantMap &params = {})
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (auto it = params.cbegin(); ok && it != params.cend(); ++it)
            q.bindValue(it.key(), it.value());
        ok = ok && q.exec();
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return -1;
    }
    qint64 n = 0;
    while (q.next())
        ++n;
    *rows = n;
    return t.nsecsElapsed() / 1e6;
}

// The console's data module on a benchmark's database, for its windows, with every
// message box scripted; DM is given back when it goes.
class TWindowDb
{
public:
    explicit TWindowDb(const QString &db) : FFolder(db), FDm(FFolder.path(), QStringLiteral("signal-console")) {}
    ~TWindowDb()
    {
        if (FBoxes.count() > 0)
            std::fprintf(stderr, "a window showed: %s %s\n", qPrintable(FBoxes.last().text),
                         qPrintable(FBoxes.last().detail));
        if (DM == &FDm)
            DM = nullptr;
    }
    bool Open()
    {
        if (!FDm.DataModuleCreate())
            return false;
        DM = &FDm;
        TestConsole::LoadLanguage();
        return true;
    }
    ScriptedMsgDlg &Boxes() { return FBoxes; }

private:
    ScriptedMsgDlg FBoxes;
    TestConsole::Folder FFolder;
    TDM FDm;
};

// The median of five timings after one to warm the cache.
inline double Median5(const std::function<double()> &run)
{
    run();
    QList<double> v;
    for (int i = 0; i < 5; ++i)
        v << run();
    return Median(v);
}

// How long this thread is kept from its events: a 10 ms timer's longest lateness.
// Only what a window does counts (between Start and End): the plain reads beside it
// and the bench's own scrolling to a far row are not the window's.
class TLateness
{
public:
    TLateness()
    {
        FClock.start();
        FTicker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTicker, &QTimer::timeout, [this] {
            const qint64 now = FClock.elapsed();
            if (FCounting && now - FLastTick - 10 > FWorst) {
                FWorst = now - FLastTick - 10;
                FWorstIn = FAction;
            }
            if (FCounting)
                FActionWorst = std::max(FActionWorst, now - FLastTick - 10);
            FLastTick = now;
        });
        FTicker.start(10);
    }
    // What the last action left to lay out and paint is done before the next one is
    // timed (a layout processed here may ask for one more paint), so that no action
    // waits behind the drawing of the one before. The timer's own start, not the
    // generation, is the reference.
    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        FLastTick = FClock.elapsed();
    }
    // A window's action starts: the lateness it causes counts until End, when the
    // events are processed after it.
    void Start(const char *what)
    {
        Settle();
        FAction = what;
        FActionWorst = 0;
        FCounting = true;
    }
    void End()
    {
        QCoreApplication::processEvents();
        FCounting = false;
    }
    qint64 Worst() const { return FWorst; }
    // The longest lateness of the action last started.
    qint64 ActionWorst() const { return FActionWorst; }
    const char *WorstIn() const { return FWorstIn; }

private:
    QElapsedTimer FClock;
    QTimer FTicker;
    qint64 FLastTick = 0, FWorst = 0, FActionWorst = 0;
    const char *FWorstIn = "";
    const char *FAction = "";
    bool FCounting = false;
};

// A window's action as the operator waits for it: from the click to every grid of the
// window drawn.
inline double WindowActionMs(QWidget *w, const std::function<void()> &action)
{
    QElapsedTimer t;
    t.start();
    action();
    // The window's visible grids (cells and headers) painted in one pass, as the event
    // loop paints a window: one repaint() each would paint and flush them one by one,
    // and after a scroll each of those flushes costs as much as the whole grid.
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
        if (v->isVisible())
            v->viewport()->update();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return t.nsecsElapsed() / 1e6;
}

// One figure beside its plain reference as a ratio, marked when over its goal.
inline void RatioLine(const char *name, qint64 rows, double ms, const char *plainName, double plainMs, double goal = 2.0)
{
    const double ratio = plainMs > 0 ? ms / plainMs : 0.0;
    std::printf("%-38s %7lld rows: %9.2f ms   ratio to %s %6.2f (goal %.1f)%s\n", name, rows, ms, plainName, ratio, goal,
                ratio > goal ? "  OVER" : "");
}

// The actuated-control count of one day with every intersection of the tree checked,
// from the search to the drawn grid: the median of `runs`.
inline double ActControlCountWindowMs(const QDate &day, int runs, qint64 *rows)
{
    TFormActControlCount w;
    w.show();
    w.Tree()->actSelAllNode->trigger();
    w.edtYmd->setDate(day);
    QList<double> times;
    for (int r = 0; r < runs; ++r)
        times << WindowActionMs(&w, [&] { w.actSearch->trigger(); });
    *rows = w.Model->RecordCount();
    return Median(times);
}

// The cycle status history from `from` to `to` (both grids), from the search to the
// drawn grids: the median of `runs`.
inline double CycleHistoryWindowMs(const QDate &from, const QDate &to, int runs, qint64 *rows)
{
    TFormTcdvCycleStatusHistoryByTime w;
    w.show();
    w.edtFromYmd->setDate(from);
    w.edtToYmd->setDate(to);
    QList<double> times;
    for (int r = 0; r < runs; ++r)
        times << WindowActionMs(&w, [&] { w.btnSearch->click(); });
    *rows = w.qryHour->RecordCount();
    return Median(times);
}

} // namespace HistoryBench
