// A console that runs for weeks: the main window on the demo city widened to 1,024
// intersections in use, the centre-server simulator sending their states every
// second, and an operator's round done again and again: today's 276,260 events
// searched over every intersection and scrolled 10,000 rows deep, sorted by a
// header (the ordered copy made, scrolled and dropped with the window), a search in
// the intersection traffic statistics window (its reads on workers) and the network
// editor opened and closed. With SOAK_WINDOWS=1 every window the console can open
// (the main window's items and the registered window classes) is opened and closed
// in each round as well; SOAK_WINDOWS=maps only those that show a browser page (a
// map) and SOAK_WINDOWS=nomaps only the others, as the first round found them (to
// tell what the browser runtime keeps from what the console's windows keep). Before
// the first round the console's bounded lists (the
// current events and the communication logs) are brought to their bounds, as after
// its first hour, and the round is done a few times uncounted (SOAK_WARMUP), as in
// its first minutes, in which the browser pages kept for its map windows are made. The console's resident size and its
// live heap (the blocks it holds, counted; beside them the allocator's bytes in use and held) are printed after login
// and after rounds, with the growth after the first round beside its limit (goal: live heap at most 1 %, resident at
// most 5 % and 50 MB; a window, page, worker or connection that a round leaves behind grows them every round).
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-soak [rounds] [minutes]
// The run stops after `minutes` (default 15) at the end of a round; the figures are
// then those of the rounds done, and the line says so. With SOAK_OBJECTS=1 it lists
// the classes whose count of live objects changed since the round printed before.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QSqlDatabase>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QElapsedTimer>
#include <QPointer>
#include <QMap>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QSet>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <malloc.h>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <unistd.h>

#include "ConsoleUnderTest.h"
#include "DevicePlaybackDay.h"
#include "HeapArenas.h"
#include "TestDb.h"
#include "core/grid/GridView.h"
#include "core/login/untStartup.h"
#include "core/texts/siLang.h"
#include "history/untEventHistory.h"
#include "history/untTCDV_TR_Stt.h"
#include "control/untCURR_EV.h"
#include "centrelink/untTH_LogCom.h"
#include "centrelink/untTH_TCDV_C_Log.h"
#include "mainwindow/MainActionsUnit.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryListModel.h"
#include "mapview/MapViewControllerUnit.h"

// Qt's table of hooks for tools that follow objects (QtCore exports it).
Q_DECL_IMPORT extern quintptr qtHookData[];

namespace {

// The database (SOAK_DB names another, for a second run beside one).
const QByteArray kDbName = qEnvironmentVariableIsSet("SOAK_DB") ? qgetenv("SOAK_DB") : QByteArray("bench_soak");
const char *kDb = kDbName.constData();
constexpr int kGroup = 1;
constexpr int kLc = 1;
// Today's events of a city's centre, as the operator searches them.
constexpr int kEvents = 276260;

QSet<QWidget *> ShownWindows()
{
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow())
            out.insert(w);
    return out;
}

void CloseWindow(QWidget *w)
{
    QPointer<QWidget> guard(w);
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    if (guard && guard->isVisible())
        guard->close();
    QCoreApplication::processEvents();
    if (guard && guard->isVisible()) {
        guard->hide();
        guard->deleteLater();
    }
}

// The console with the simulator's states every second (ConsoleUnderTest asks every
// minute).
struct TSoakConsole : TConsoleUnderTest
{
    QString Start()
    {
        // 1,024 intersections in use, as a city's centre server monitors them.
        QString error;
        if (!TestDb::create(QString::fromLatin1(kDb), true))
            return QStringLiteral("no test database (start tests/fixture/mariadb.sh first)");
        if (!TestDb::runScript(
                QString::fromLatin1(kDb),
                QStringLiteral("INSERT IGNORE INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO, INT_SAINDEX, "
                               "INT_REGFLAG, POLICE_CODE) SELECT seq, CONCAT('교차로 ', seq), 1 + seq MOD 4, "
                               "1 + seq DIV 4, 1, 1 + seq MOD 2 FROM seq_1_to_1024;\n"
                               "UPDATE SCS_M_INTLC SET INT_REGFLAG = 1 WHERE INT_LCNO <= 1024;\n"),
                &error))
            return error;
        // Today's events over the day so far, every intersection.
        if (!TestDb::runScript(
                QString::fromLatin1(kDb),
                // In the key's order, with the server's buffer pool widened as a
                // centre's server keeps it: made in seconds, not minutes.
                QStringLiteral(
                    "SET GLOBAL innodb_buffer_pool_size = 536870912;\n"
                    "DELETE FROM SCS_L_EVENT;\n"
                    "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, "
                    "EVENT_VALUE, EVENT_DESC) SELECT CURDATE() + INTERVAL ((seq * 7919) MOD "
                    "GREATEST(TIME_TO_SEC(CURTIME()), 60)) SECOND, 2, 2, 1 + (seq * 31) MOD 1024, "
                    "IF(seq MOD 3 = 0, 33, 32), seq MOD 6, CONCAT('soak ', seq MOD 40) FROM seq_1_to_%1 ORDER BY 1;\n"
                    "ANALYZE TABLE SCS_L_EVENT;\n")
                    .arg(kEvents),
                &error))
            return error;
        if (!MainTest::LoadLanguage())
            return QStringLiteral("the language file does not load");
        SetPasswordKeyFile(TestDb::sourceDir() + "/db/mariadb/demo.key");
        sim = TestRcSim::Start(endpoint, 1500, rcsim::Options(), &error);
        if (!sim)
            return error;
        // The simulator runs in the console's process: it keeps no growing record of
        // what it received.
        sim->setCaptureLimit(1000);
        RegisterConsoleWindows();
        services = std::make_unique<TScopedMainServices>([](TMainServices &s) {
            s.AppServerLauncher = [](const QString &) { return false; };
            s.AppServerSender = [](const QString &, bool *connected) {
                *connected = false;
                return 0;
            };
        });
        boxes = std::make_unique<ScriptedMsgDlg>();
        folder = std::make_unique<MainTest::ConsoleFolder>(
            kDb,
            QString("[COM-ENV]\nRC_IP=127.0.0.1\nRC_MNTR_PORT=%1\nRC_MNTR_PERIOD=1\nADMIN_MODE=1\n")
                .arg(sim->mntrPort()));
        dm = MainTest::OpenAdminDataModule(folder->path());
        if (!dm)
            return QStringLiteral("the data module does not start");
        dm->G_ADMIN_MODE = true;
        dm->G_APP_USER.RoleName = "메인관리자";
        bridge = std::make_unique<TRecordingMapBridge>();
        // The page stands in for the map: it keeps no record of the scripts the console
        // sends it every second (a growing list of the bench's own, not the console's).
        bridge->SetRecordingForTest(false);
        main = std::make_unique<TfrmMain>(nullptr, bridge.get());
        main->resize(1600, 1000);
        main->show();
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        return QString();
    }
};

struct TTarget
{
    QString Action;
    QString Class;
};

QList<TTarget> Targets()
{
    QList<TTarget> out;
    QSet<QString> classes;
    for (const TMainActionDef &d : MainActionDefs()) {
        const QString cls = QString::fromLatin1(d.WindowClass);
        if (d.Pattern == opResident || !cls.isEmpty())
            out << TTarget{QString::fromLatin1(d.Name), cls};
        if (!cls.isEmpty())
            classes.insert(cls);
    }
    for (const QString &cls : TMainOpeners::Classes())
        if (!classes.contains(cls))
            out << TTarget{QString(), cls};
    return out;
}

// The browser pages the windows showed, and how many of them were made (not taken
// from a window before): the browser runtime keeps a little of every page made.
QList<QPointer<QWebEnginePage>> gPagesSeen;
int gPagesMade = 0;
void CountPage(QWebEnginePage *page)
{
    if (!page)
        return;
    gPagesSeen.removeIf([](const QPointer<QWebEnginePage> &p) { return !p; });
    for (const QPointer<QWebEnginePage> &p : std::as_const(gPagesSeen))
        if (p == page)
            return;
    gPagesSeen << page;
    ++gPagesMade;
}

// Opens one window as the operator (or its opener) does, lets it settle and closes
// it, a modal one while it is open. Whether it showed a browser page.
bool OpenAndClose(TSoakConsole &c, const TTarget &t)
{
    bool page = false;
    const auto pageIn = [&page](QWidget *w) {
        if (!w)
            return;
        for (QWebEngineView *v : w->findChildren<QWebEngineView *>()) {
            page = true;
            CountPage(v->page());
        }
    };
    const QSet<QWidget *> before = ShownWindows();
    bool closed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || before.contains(modal) || closed)
            return;
        closed = true;
        QTest::qWait(30);
        pageIn(modal);
        CloseWindow(modal);
    });
    // Every question a window asks is answered No (unsaved edits are dropped).
    for (int i = 0; i < 4; ++i)
        c.boxes->enqueue(mrNo);
    poll.start();
    if (!t.Action.isEmpty()) {
        if (QAction *a = c.main->Action(t.Action))
            a->trigger();
    } else {
        const QByteArray cls = t.Class.toLatin1();
        const TMainActionDef def{"", opOwned, cls.constData(), hoGroupAndLc, "", false, false};
        TOpenContext ctx;
        ctx.Main = c.main.get();
        ctx.Owner = c.main.get();
        ctx.SA_ID = kGroup;
        ctx.TCDV_ID = kLc;
        ctx.Caption = siText(t.Class, QStringLiteral("Caption"));
        OpenActionWindow(def, ctx, c.main->LcInfoSet(), c.main->geometry());
    }
    poll.stop();
    QTest::qWait(30);
    for (QWidget *w : ShownWindows() - before)
        if (w != c.main.get()) {
            pageIn(w);
            CloseWindow(w);
        }
    c.boxes->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return page;
}

double Mb(qint64 kb)
{
    return kb / 1024.0;
}

// Scrolls the history grid down to `rows` rows deep, a page of 200 rows at a time as
// the operator drags the thumb, each page's rows read (a worker reads each block
// looked at) before the next.
void ScrollHistory(THistoryPanel *p, int rows)
{
    const auto read = [p](int row) {
        for (int col = 0; col < p->Model->columnCount(); ++col)
            if (p->Model->Value(row, col).isValid())
                return true;
        return false;
    };
    const int last = std::min(rows, p->Model->rowCount()) - 1;
    for (int row = 0; row <= last; row += 200) {
        p->gtvList->scrollTo(p->Model->index(row, 0), QAbstractItemView::PositionAtTop);
        QElapsedTimer wait;
        wait.start();
        while (!read(row) && wait.elapsed() < 60000)
            QTest::qWait(2);
    }
}

// The operator's round in the windows that read on workers: today's events over
// every intersection searched and scrolled deep, sorted by the name's header (the
// ordered copy made on a session of its own) and scrolled again, the window closed
// (the copy dropped with its session); then a search in the intersection traffic
// statistics window.
// SOAK_PARTS (a list of search, sort, stats, editor) does only those parts of the
// round, to tell what each part leaves behind.
bool Part(const char *name)
{
    static const QStringList parts
        = qEnvironmentVariable("SOAK_PARTS", QStringLiteral("search,sort,stats,editor")).split(QLatin1Char(','));
    return parts.contains(QLatin1String(name));
}

void OperatorRound(TSoakConsole &c)
{
    if (Part("search") || Part("sort")) {
        TfrmEventHistory w(c.main.get());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
        THistoryPanel *p = w.Panel(etIntersection);
        p->cbxSearchType->setCurrentIndex(1); // every intersection
        p->edtFromYmd->setDate(QDate::currentDate());
        p->edtFromHms->setTime(QTime(0, 0, 0));
        p->edtToYmd->setDate(QDate::currentDate());
        p->edtToHms->setTime(QTime(23, 59, 59));
        w.btnSearch->click();
        if (Part("search"))
            ScrollHistory(p, 10000);
        if (Part("sort")) {
            const int name = p->Model->ColumnIndex(QStringLiteral("LC_NAME"));
            p->Header->setSortIndicator(name >= 0 ? name : 1, Qt::AscendingOrder);
            ScrollHistory(p, 2000);
        }
        static bool told = false;
        if (!told) {
            // What the round does, told once.
            told = true;
            std::printf("history: %lld events found, %d rows in the grid, ordered copy %s\n", (long long)p->Count(),
                        p->Model->rowCount(), p->State.SortTable.isEmpty() ? "none" : "made");
        }
        w.close();
    }
    if (Part("stats")) {
        TfrmTCDV_TR_Stt w(c.main.get());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.SetTCDV_ID(kLc);
        w.Search();
        w.close();
    }
    c.boxes->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The console's bounded lists as they stand: the rows of the current events
// window's grids (intersections, groups, chosen events) and the lines of the
// communication logs.
QString BoundedLists()
{
    QStringList events;
    int lines = 0;
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *ev = qobject_cast<TfrmCURR_EV *>(w))
            for (int page : {CurrentEvents::pgTCDV, CurrentEvents::pgSA, CurrentEvents::pgSelected})
                events << QString::number(ev->Grid(page) ? ev->Grid(page)->rowCount() : -1);
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            lines += memo->blockCount();
    }
    return QStringLiteral("events %1, log lines %2").arg(events.join(QLatin1Char('/'))).arg(lines);
}

// The console as it stands after its first hour at a centre: the current events
// window's lists and the communication logs at their bounds (1,000 rows and lines;
// the simulator's states fill them over half an hour), written through the windows'
// own functions. Each round's growth is then what the round leaves, not the lists
// filling.
void FillBoundedLists(TSoakConsole &c)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *ev = qobject_cast<TfrmCURR_EV *>(w)) {
            // No pop-up and no sound while the rows go in.
            const CurrentEvents::TEventSettings settings = ev->Settings();
            CurrentEvents::TEventSettings quiet = settings;
            quiet.PopupOption = 2;
            quiet.SoundOption = 2;
            quiet.SaPopupWin = false;
            quiet.SaPlaySound = false;
            ev->SetSettings(quiet);
            for (int i = 0; i < CurrentEvents::TEventList::kLimit; ++i) {
                CurrentEvents::TEventRow row;
                row.Page = CurrentEvents::pgTCDV;
                row.Time = now.addSecs(i - CurrentEvents::TEventList::kLimit);
                row.Number = 1 + i % 1024;
                row.Name = QStringLiteral("교차로 %1").arg(row.Number);
                row.Event = QStringLiteral("운영모드");
                row.Current = QStringLiteral("점멸 : 정상");
                row.Previous = QStringLiteral("정상");
                row.Selected = true;
                ev->AddLcEvent(row, &c.main->LcInfoSet());
                CurrentEvents::TEventRow sa = row;
                sa.Page = CurrentEvents::pgSA;
                sa.Number = 1 + i % 4;
                sa.Name = QStringLiteral("그룹 %1").arg(sa.Number);
                sa.Selected = false;
                ev->AddSaEvent(sa);
            }
            ev->SetSettings(settings);
        }
        const QString line = QStringLiteral("monitoring cycle: 1024 intersections, state image %1 bytes");
        if (auto *log = qobject_cast<TfrmTH_LogCom *>(w)) {
            for (int i = 0; i < 1000; ++i)
                log->AddLog(line.arg(40000 + i));
            log->Flush();
        }
        if (auto *log = qobject_cast<TfrmTH_TCDV_C_Log *>(w))
            for (int i = 0; i < 1000; ++i)
                log->AddLog(line.arg(40000 + i));
    }
    QCoreApplication::processEvents();
}

// The threads of the process.
int Threads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

#include "LiveHeap.h"

namespace {

// The heap in MB: the live blocks (counted above), the allocator's bytes in use
// (live blocks and those in the threads' caches) and those it holds from the system:
// the small blocks of every arena and the large ones mapped each on its own.
struct THeap
{
    double Live = 0, InUse = 0, Held = 0;
};
THeap Heap()
{
    const struct mallinfo2 m = mallinfo2();
    return THeap{gLiveBytes.load() / 1048576.0, (m.uordblks + m.hblkhd) / 1048576.0, (m.arena + m.hblkhd) / 1048576.0};
}

// SOAK_OBJECTS=1: the live objects by class, counted through Qt's object hooks (the
// classes whose count a round grows are what a closed window leaves behind).
std::mutex gLiveLock;
std::unordered_set<QObject *> *gLive = nullptr;
void AddObject(QObject *o)
{
    std::lock_guard<std::mutex> lock(gLiveLock);
    if (gLive)
        gLive->insert(o);
}
void RemoveObject(QObject *o)
{
    std::lock_guard<std::mutex> lock(gLiveLock);
    if (gLive)
        gLive->erase(o);
}
void WatchObjects()
{
    // The hook table's slots: 3 an object made, 4 an object destroyed.
    gLive = new std::unordered_set<QObject *>;
    qtHookData[3] = reinterpret_cast<quintptr>(&AddObject);
    qtHookData[4] = reinterpret_cast<quintptr>(&RemoveObject);
}
QMap<QString, int> LiveObjects()
{
    QMap<QString, int> out;
    std::lock_guard<std::mutex> lock(gLiveLock);
    if (!gLive)
        return out;
    for (QObject *o : *gLive)
        ++out[QString::fromLatin1(o->metaObject()->className())];
    return out;
}
void PrintObjectGrowth(const QMap<QString, int> &before, const QMap<QString, int> &now)
{
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (it.value() != before.value(it.key()))
            std::printf("   %+6d %s (%d)\n", it.value() - before.value(it.key()), qPrintable(it.key()), it.value());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!now.contains(it.key()))
            std::printf("   %+6d %s (0)\n", -it.value(), qPrintable(it.key()));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const bool census = qEnvironmentVariableIsSet("SOAK_OBJECTS");
    if (census)
        WatchObjects();
    // The allocator as the console sets it (before any thread).
    SetConsoleHeap();
    InitMapViewRuntime();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(2, atoi(argv[1])) : 200;
    const int minutes = argc > 2 ? std::max(1, atoi(argv[2])) : 15;
    TSoakConsole console;
    const QString failed = console.Start();
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failed));
        return 1;
    }
    // SOAK_PIXMAPS: the style's pixmap cache limited to this many KB (the cache's
    // share of the growth); after the main window, which sets the console's own limit.
    if (qEnvironmentVariableIsSet("SOAK_PIXMAPS"))
        QPixmapCache::setCacheLimit(qEnvironmentVariableIntValue("SOAK_PIXMAPS"));
    // Logged in: the first states in, the main window drawn.
    QTest::qWait(3000);
    const qint64 login = DevicePlaybackDay::ResidentKb();
    const THeap loginHeap = Heap();
    // SOAK_FILL=0: the bounded lists fill from the simulator's states only.
    if (qEnvironmentVariable("SOAK_FILL", QStringLiteral("1")) != QLatin1String("0"))
        FillBoundedLists(console);
    const bool everyWindow = qEnvironmentVariableIsSet("SOAK_WINDOWS");
    const QString windowKind = qEnvironmentVariable("SOAK_WINDOWS");
    QList<TTarget> targets = everyWindow ? Targets() : QList<TTarget>();
    const TTarget editor{QStringLiteral("actOpenOvikEditor"), QStringLiteral("TFormOvikEditor")};
    std::printf("the operator's round%s, %d rounds at most, %d minutes at most\n",
                everyWindow ? qPrintable(QStringLiteral(" and %1 windows").arg(targets.size())) : "", rounds, minutes);
    std::printf("after login: %.1f MB resident, live heap %.2f MB (allocator: %.2f MB in use, %.2f MB held); then "
                "%s\n",
                Mb(login), loginHeap.Live, loginHeap.InUse, loginHeap.Held, qPrintable(BoundedLists()));
    // SOAK_IDLE=1: rounds of ten seconds that open nothing (the console's own growth
    // over the same time, to tell it from the rounds').
    const bool idle = qEnvironmentVariableIsSet("SOAK_IDLE");
    // One round, its windows closed and freed after it.
    const auto round = [&] {
        if (idle) {
            QTest::qWait(10000);
        } else {
            OperatorRound(console);
            if (Part("editor"))
                OpenAndClose(console, editor);
            QList<TTarget> kept;
            for (const TTarget &target : targets)
                if (OpenAndClose(console, target) == (windowKind == QLatin1String("maps")))
                    kept << target;
            // The windows of one kind from the first round on.
            static bool chosen = false;
            if (!std::exchange(chosen, true)
                && (windowKind == QLatin1String("maps") || windowKind == QLatin1String("nomaps"))) {
                targets = kept;
                std::printf("%lld windows %s a browser page\n", (long long)targets.size(),
                            windowKind == QLatin1String("maps") ? "with" : "without");
            }
        }
        TWindowRegistry::CloseAllForTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The console returns the freed pages itself half a second after a window
        // goes (the figure is its own, not trimmed here).
        QTest::qWait(800);
    };
    // SOAK_WARMUP (default 4): rounds done before the first one counted, as in the
    // console's first minutes, in which the browser pages it keeps for its map
    // windows are made (at most two spare and the network editor's made ready, a
    // bounded cost once); their cost is printed.
    const int warmup = qEnvironmentVariable("SOAK_WARMUP", QStringLiteral("4")).toInt();
    if (warmup > 0 && !idle) {
        const THeap before = Heap();
        const qint64 beforeKb = DevicePlaybackDay::ResidentKb();
        for (int r = 0; r < warmup; ++r)
            round();
        const THeap after = Heap();
        std::printf("warm-up, %d rounds: %.1f -> %.1f MB resident, live heap %.2f -> %.2f MB\n", warmup, Mb(beforeKb),
                    Mb(DevicePlaybackDay::ResidentKb()), before.Live, after.Live);
    }
    QElapsedTimer t;
    t.start();
    qint64 first = 0, last = 0;
    THeap firstHeap, lastHeap;
    QList<qint64> residents;
    QList<THeap> heaps;
    int done = 0;
    QMap<QString, int> objects;
    for (int r = 0; r < rounds; ++r) {
        round();
        ++done;
        last = DevicePlaybackDay::ResidentKb();
        lastHeap = Heap();
        if (r == 0) {
            first = last;
            firstHeap = lastHeap;
        }
        residents << last;
        heaps << lastHeap;
        // The heap: live, the allocator's in use, and held (a growth of what is held
        // but not in use is the allocator's fragments, not objects kept).
        std::printf(
            "round %3d: %8.1f MB resident, live heap %.2f MB (allocator %.2f in use, %.2f held), %lld "
            "widgets, %lld top-level, %d threads, %lld connections, %d arenas, %d browser pages made, %s (%.0f s)\n",
            done, Mb(last), lastHeap.Live, lastHeap.InUse, lastHeap.Held, (long long)QApplication::allWidgets().size(),
            (long long)QApplication::topLevelWidgets().size(), Threads(),
            (long long)QSqlDatabase::connectionNames().size(), HeapArenas(), gPagesMade, qPrintable(BoundedLists()),
            t.elapsed() / 1000.0);
        if (qEnvironmentVariableIsSet("SOAK_LIST") && done <= 3) {
            // What a round leaves: the top-level widgets by class.
            QMap<QString, int> kinds;
            for (QWidget *w : QApplication::topLevelWidgets())
                ++kinds[QString::fromLatin1(w->metaObject()->className())];
            for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
                std::printf("   %4d %s\n", it.value(), qPrintable(it.key()));
        }
        if (census && (done <= 3 || done % 5 == 0)) {
            // Since the round before the last census (round 1: since login).
            const QMap<QString, int> now = LiveObjects();
            PrintObjectGrowth(objects, now);
            objects = now;
        }
        std::fflush(stdout);
        if (t.elapsed() > qint64(minutes) * 60000)
            break;
    }
    const QString cut = done < rounds
        ? QStringLiteral("  (%1 of %2 rounds done in %3 minutes)").arg(done).arg(rounds).arg(minutes)
        : QString();
    const double growth = double(last - first);
    const double ratio = first > 0 ? growth / double(first) : 0;
    std::printf("resident after login %.1f MB, after the first round %.1f MB, after round %d %.1f MB\n", Mb(login),
                Mb(first), done, Mb(last));
    std::printf("resident growth after the first round: %.1f MB, ratio %.4f (goal 0.05 and 50 MB at most)%s%s\n",
                Mb(qint64(growth)), ratio, ratio > 0.05 || growth > 50 * 1024 ? "  OVER" : "", qPrintable(cut));
    const double heapGrowth = lastHeap.Live - firstHeap.Live;
    const double heapRatio = firstHeap.Live > 0 ? heapGrowth / firstHeap.Live : 0;
    std::printf("live heap after the first round %.2f MB, after round %d %.2f MB (allocator in use %.2f -> %.2f MB, "
                "held %.2f -> %.2f MB)\n",
                firstHeap.Live, done, lastHeap.Live, firstHeap.InUse, lastHeap.InUse, firstHeap.Held, lastHeap.Held);
    std::printf("live heap growth after the first round: %.2f MB, ratio %.4f (goal 0.01 at most)%s%s\n", heapGrowth,
                heapRatio, heapRatio > 0.01 ? "  OVER" : "", qPrintable(cut));
    // The idle console's own live heap rises and falls by about 0.3 MB over 80 s or
    // so (the communication logs' text buffers grow by doubling and are compacted
    // once enough of their text was trimmed): the lowest of the last rounds is the
    // end's floor, as the lowest of each round is read under a heap profiler.
    const int tail = std::max(1, std::min<int>(20, int(heaps.size()) / 4));
    double floor = lastHeap.Live;
    for (qsizetype i = heaps.size() - tail; i < heaps.size(); ++i)
        floor = std::min(floor, heaps.at(i).Live);
    const double floorRatio = firstHeap.Live > 0 ? (floor - firstHeap.Live) / firstHeap.Live : 0;
    std::printf("live heap growth after the first round to the lowest of the last %d rounds: %.2f MB, ratio %.4f "
                "(goal 0.01 at most)%s%s\n",
                tail, floor - firstHeap.Live, floorRatio, floorRatio > 0.01 ? "  OVER" : "", qPrintable(cut));
    const double inUseRatio = firstHeap.InUse > 0 ? (lastHeap.InUse - firstHeap.InUse) / firstHeap.InUse : 0;
    std::printf("allocator's bytes in use (live and cached), growth after the first round: %.2f MB, ratio %.4f\n",
                lastHeap.InUse - firstHeap.InUse, inUseRatio);
    if (done >= 4) {
        // The rounds' own share: the second half of the run, after the caches of the
        // style, the fonts and the allocator's threads have filled in the first.
        const int half = done / 2 - 1;
        const double residentHalf = double(last - residents.at(half)) / double(residents.at(half));
        const double heapHalf = (lastHeap.Live - heaps.at(half).Live) / heaps.at(half).Live;
        std::printf("growth from round %d to round %d: resident %.1f MB, ratio %.4f (goal 0.05); live heap %.2f MB, "
                    "ratio %.4f (goal 0.01)%s\n",
                    half + 1, done, Mb(last - residents.at(half)), residentHalf, lastHeap.Live - heaps.at(half).Live,
                    heapHalf, residentHalf > 0.05 || heapHalf > 0.01 ? "  OVER" : "");
    }
    if (qEnvironmentVariableIsSet("SOAK_NOSTOP")) {
        // Everything held is left as it is (a heap profiler then lists what the rounds
        // left behind).
        std::fflush(stdout);
        _exit(0);
    }
    console.StopConsole();
    return 0;
}
