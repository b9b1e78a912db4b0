// The event history of a month of a city (3,813,566 intersection events, 1,100
// intersections), on an answering server: the longest turn of the window's thread
// for the search (the count shown, the grid spanning every row), the sort by name
// (its ordered copy) and a thumb drag on the sorted month, each beside its limit of
// 100 ms; and the time from Ctrl+End, Ctrl+Home and a thumb dropped at the middle
// and at three quarters to their rows drawn, unsorted and sorted, beside 1 s. The
// turn is the meter's processor-time measure (a turn the machine kept waiting is not
// the window's). A MariaDB server of this program alone, started and stopped by it:
//   build/bin/bench-history_month
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <cstdio>
#include <functional>

namespace {
const char *const kDb = "bench_history_month";
} // namespace

#include "DbResilienceFixture.h"
#include "EventHistoryBench.h"

namespace {

constexpr int kEvents = 3813566;
constexpr qint64 kTurnLimitMs = 100;
constexpr qint64 kDrawLimitMs = 1000;

void Turn(const char *what, const TThreadStallMeter &meter)
{
    const qint64 ms = meter.LongestMs();
    std::printf("%-46s longest turn %6lld ms   limit %lld ms   ratio %5.2f%s  (%lld ms with the processor waits)\n",
                what, ms, kTurnLimitMs, double(ms) / kTurnLimitMs, ms > kTurnLimitMs ? "  OVER" : "",
                meter.LongestWallMs());
    std::fflush(stdout);
}

void Drawn(const char *what, qint64 ms)
{
    std::printf("%-46s drawn after  %6lld ms   limit %lld ms   ratio %5.2f%s\n", what, ms, kDrawLimitMs,
                double(ms) / kDrawLimitMs, ms > kDrawLimitMs ? "  OVER" : "");
    std::fflush(stdout);
}

// Every row in sight has its values (the grid drew them), within 60 s.
qint64 UntilDrawn(THistoryPanel *p, const QElapsedTimer &t)
{
    const int key = p->Model->ColumnIndex(QStringLiteral("KEYVALUE"));
    while (t.elapsed() < 60000) {
        QApplication::processEvents();
        const int top = qMax(0, p->gtvList->rowAt(0));
        int bottom = p->gtvList->rowAt(p->gtvList->viewport()->height() - 1);
        if (bottom < 0)
            bottom = p->Model->rowCount() - 1;
        bool all = true;
        for (int r = top; r <= bottom && all; ++r)
            all = p->Model->Value(r, key).isValid();
        if (all)
            return t.elapsed();
        QTest::qWait(2);
    }
    return t.elapsed();
}

void Jumps(THistoryPanel *p, const char *list)
{
    QScrollBar *bar = p->gtvList->verticalScrollBar();
    const auto jump = [&](const char *what, const std::function<void()> &go) {
        QElapsedTimer t;
        t.start();
        go();
        Drawn(qPrintable(QStringLiteral("%1, %2").arg(QString::fromLatin1(list), QString::fromLatin1(what))),
              UntilDrawn(p, t));
    };
    p->gtvList->setFocus();
    jump("Ctrl+End", [&] { QTest::keyClick(p->gtvList, Qt::Key_End, Qt::ControlModifier); });
    jump("thumb to the middle", [&] { bar->setValue(bar->maximum() / 2); });
    jump("thumb to three quarters", [&] { bar->setValue(int(qint64(bar->maximum()) * 3 / 4)); });
    jump("Ctrl+Home", [&] { QTest::keyClick(p->gtvList, Qt::Key_Home, Qt::ControlModifier); });
    // Paging up from the end, a key press each 50 ms (a key held down repeats about
    // so fast): the longest a page stayed blank.
    QTest::keyClick(p->gtvList, Qt::Key_End, Qt::ControlModifier);
    QElapsedTimer end;
    end.start();
    UntilDrawn(p, end);
    qint64 longest = 0;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(p->gtvList, Qt::Key_PageUp);
        longest = qMax(longest, UntilDrawn(p, t));
        QTest::qWait(50);
    }
    Drawn(qPrintable(QStringLiteral("%1, 60 PageUps from the end (the longest)").arg(QString::fromLatin1(list))),
          longest);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TOwnServer server;
    if (!TestConsole::LoadLanguage() || !SetUpServer(server, kDb)) {
        std::fprintf(stderr, "the server could not be set up\n");
        return 1;
    }
    std::printf("filling a month of %d events...\n", kEvents);
    std::fflush(stdout);
    // In parts, each within the client's wait for one statement.
    bool filled = server.Run(
        QByteArrayLiteral(
            "INSERT IGNORE INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO, INT_SAINDEX, INT_REGFLAG, "
            "POLICE_CODE) SELECT seq, CONCAT('교차로 ', LPAD(seq, 4, '0')), 1 + seq MOD 4, 1 + seq DIV 4, 1,"
            " 1 + seq MOD 2 FROM seq_1_to_1100;"),
        kDb);
    constexpr int kPart = 250000;
    for (int from = 0; filled && from < kEvents; from += kPart)
        filled = server.Run(
            QStringLiteral(
                "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, "
                "EVENT_DESC) SELECT TIMESTAMP('2026-02-01 00:00:00') + INTERVAL (s.seq * 2419200 DIV %1) SECOND, 2,"
                " 2, 1 + s.seq MOD 1100, IF(s.seq MOD 3 = 0, 33, 32), s.seq MOD 5, CONCAT('w', s.seq MOD 3000)"
                " FROM seq_%2_to_%3 s;")
                .arg(kEvents)
                .arg(from)
                .arg(qMin(from + kPart, kEvents) - 1)
                .toUtf8(),
            kDb);
    if (!filled || !server.Run(QByteArrayLiteral("ANALYZE TABLE SCS_L_EVENT, SCS_M_INTLC;"), kDb)) {
        std::fprintf(stderr, "the month could not be filled\n");
        return 1;
    }
    const int rc
        = EventHistoryBench::WithDataModule(server, QString::fromLatin1(kDb), QString(), [](ScriptedMsgDlg &boxes) {
              TfrmEventHistory w;
              w.resize(1200, 800);
              w.show();
              (void)QTest::qWaitForWindowExposed(&w);
              THistoryPanel *p = nullptr;
              {
                  TThreadStallMeter meter;
                  p = EventHistoryBench::SearchDays(w, QDate(2026, 2, 1), QDate(2026, 2, 28));
                  QTest::qWait(300);
                  meter.Stop();
                  Turn("the month's search", meter);
              }
              std::printf("  %d rows in the grid; the status: %s\n", p->Model->rowCount(),
                          qPrintable(p->spStatus->text()));
              Jumps(p, "unsorted");
              {
                  TThreadStallMeter meter;
                  p->Header->setSortIndicator(p->Model->ColumnIndex(QStringLiteral("LC_NAME")), Qt::AscendingOrder);
                  QTest::qWait(300);
                  meter.Stop();
                  Turn("the month sorted by name", meter);
              }
              {
                  QScrollBar *bar = p->gtvList->verticalScrollBar();
                  TThreadStallMeter meter;
                  // The thumb dragged from the top to the end in twenty steps.
                  for (int i = 1; i <= 20; ++i) {
                      bar->setSliderPosition(int(qint64(bar->maximum()) * i / 20));
                      QTest::qWait(20);
                  }
                  meter.Stop();
                  Turn("a thumb drag on the sorted month", meter);
              }
              Jumps(p, "sorted");
              if (boxes.count() > 0)
                  std::fprintf(stderr, "a box: %s\n", qPrintable(boxes.last().text));
          });
    server.Stop();
    return rc;
}
