// The longest turn of a window's thread while the window waits on a server that
// does not answer (paused as a hung server is), each beside its limit of 100 ms as
// a ratio: the event history of a day of 20,000 events, scrolled to its last row,
// the server paused, a header clicked (the re-sort's statements wait); the same
// list scrolled back to its top a page at a time; and a statistics window's search
// (its reads wait) until the server answers again. The figure is the meter's
// processor-time measure (a turn the machine kept waiting is not the window's).
// A MariaDB server of this program alone, started and stopped by it:
//   build/bin/bench-window_waits
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <QTimeEdit>
#include <QToolButton>
#include <QAction>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
const char *const kDb = "bench_window_waits";
} // namespace

#include "DbResilienceFixture.h"
#include "EventHistoryBench.h"
#include "history/HistorySql.h"
#include "history/untTCDV_TR_Stt.h"

namespace {

const QDate kDay(2026, 3, 14);
constexpr int kEvents = 20000;
constexpr qint64 kLimitMs = 100;

void Print(const char *what, qint64 ms, qint64 wallMs)
{
    std::printf("%-52s %6lld ms   limit %lld ms   ratio %5.2f%s  (%lld ms with the processor waits)\n", what, ms,
                kLimitMs, double(ms) / kLimitMs, ms > kLimitMs ? "  OVER" : "", wallMs);
    std::fflush(stdout);
}

// Resumes `server` after `ms` whatever the window's thread does meanwhile.
std::unique_ptr<QThread> ResumeLater(TOwnServer &server, int ms)
{
    std::unique_ptr<QThread> t(QThread::create([&server, ms] {
        QThread::msleep(ms);
        server.Resume();
    }));
    t->start();
    return t;
}

THistoryPanel *SearchDay(TfrmEventHistory &w)
{
    return EventHistoryBench::SearchDays(w, kDay, kDay);
}

// The header click after the list was scrolled to its last row, on a paused server.
void HeaderClick(TOwnServer &server)
{
    TfrmEventHistory w;
    w.show();
    THistoryPanel *p = SearchDay(w);
    p->gtvList->setFocus();
    QTest::keyClick(p->gtvList, Qt::Key_End, Qt::ControlModifier);
    QTest::qWait(200);
    server.Pause();
    const auto resume = ResumeLater(server, 8000);
    TThreadStallMeter meter;
    EventHistoryBench::ClickHeader(p, QStringLiteral("LC_NAME"));
    meter.Stop();
    resume->wait();
    Print("header click after scrolling 20,000 rows", meter.LongestMs(), meter.LongestWallMs());
}

// A scroll back through the 20,000 rows, a page at a time, on a paused server.
void ScrollBack(TOwnServer &server)
{
    TfrmEventHistory w;
    w.show();
    THistoryPanel *p = SearchDay(w);
    p->gtvList->scrollToBottom();
    QTest::qWait(200);
    server.Pause();
    TThreadStallMeter meter;
    for (int row = kEvents - 1; row >= 0; row -= 20) {
        p->gtvList->scrollTo(p->Model->index(row, 0), QAbstractItemView::PositionAtTop);
        QTest::qWait(1);
    }
    meter.Stop();
    server.Resume();
    Print("scroll back through 20,000 rows", meter.LongestMs(), meter.LongestWallMs());
}

// A statistics window's search while the server is paused 4 s.
void StatisticsSearch(TOwnServer &server)
{
    auto *w = new TfrmTCDV_TR_Stt;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->SetTCDV_ID(3);
    w->cbxSearchType->setCurrentIndex(1);
    w->edtSttYmd->setDate(kDay);
    w->show();
    QTest::qWait(200);
    server.Pause();
    const auto resume = ResumeLater(server, 4000);
    TThreadStallMeter meter;
    w->actSearch->trigger();
    meter.Stop();
    resume->wait();
    Print("statistics window's search", meter.LongestMs(), meter.LongestWallMs());
    w->close();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TOwnServer server;
    if (!TestConsole::LoadLanguage() || !SetUpServer(server, kDb) || !LoadTwoDaysOfHistory(server, kDb, kDay)) {
        std::fprintf(stderr, "the server could not be set up\n");
        return 1;
    }
    server.Run(QStringLiteral(
                   "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, "
                   "EVENT_DESC) SELECT TIMESTAMP('2026-03-14 00:00:00') + INTERVAL s.seq * 4 SECOND, 2, 0, "
                   "l.INT_LCNO, 1, s.seq, CONCAT('event ', s.seq) FROM seq_1_to_%1 s JOIN (SELECT INT_LCNO, "
                   "ROW_NUMBER() OVER (ORDER BY INT_LCNO) - 1 AS N, COUNT(*) OVER () AS C FROM SCS_M_INTLC) l "
                   "ON l.N = s.seq MOD l.C;")
                   .arg(kEvents)
                   .toUtf8(),
               kDb);
    const int rc = EventHistoryBench::WithDataModule(
        server, QString::fromLatin1(kDb), QStringLiteral("[COM-ENV]\nDB_CONNECTION_TIMEOUT=5\n"),
        [&server](ScriptedMsgDlg &) {
            std::printf("the window's thread on a paused server (longest turn)\n");
            HeaderClick(server);
            ScrollBack(server);
            StatisticsSearch(server);
        });
    server.Stop();
    return rc;
}
