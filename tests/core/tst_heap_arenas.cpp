// A console that runs for weeks: its workers come and go (history blocks, exports,
// statistics searches, database clients), and the allocator must not give each of
// them an arena of its own that keeps the pages it freed. After the console's heap
// is set, rounds of workers allocating at the same time leave at most two arenas.
#include <QTest>
#include <QtGlobal>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "HeapArenas.h"
#include "core/login/untStartup.h"

namespace {

// One round: `workers` threads that start together, each allocating and freeing
// blocks of the sizes a reader of rows does, some held until every worker has
// allocated (so they all allocate at once).
void Round(int workers)
{
    std::atomic<int> started{0};
    std::atomic<int> allocated{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            started.fetch_add(1);
            while (started.load() < workers)
                std::this_thread::yield();
            std::vector<void *> held;
            for (int i = 0; i < 2000; ++i) {
                void *p = std::malloc(size_t(16 + (i * 37 + w * 101) % 4000));
                if (i % 4 == 0)
                    held.push_back(p);
                else
                    std::free(p);
            }
            allocated.fetch_add(1);
            while (allocated.load() < workers)
                std::this_thread::yield();
            for (void *p : held)
                std::free(p);
        });
    for (std::thread &t : threads)
        t.join();
}

} // namespace

class tst_heap_arenas : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The number the console chooses, not one from the environment.
        qunsetenv("MALLOC_ARENA_MAX");
        SetConsoleHeap();
    }

    void workersShareTheConsolesArenas_data()
    {
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("rounds");
        QTest::newRow("two workers, many rounds") << 2 << 200;
        QTest::newRow("a history window's eight workers") << 8 << 50;
        QTest::newRow("several windows' workers at once") << 40 << 10;
    }
    void workersShareTheConsolesArenas()
    {
        QFETCH(int, workers);
        QFETCH(int, rounds);
        for (int r = 0; r < rounds; ++r)
            Round(workers);
        const int arenas = HeapArenas();
        QVERIFY2(arenas >= 1, "the allocator lists no arena");
        QVERIFY2(arenas <= kConsoleHeapArenas,
                 qPrintable(QStringLiteral("%1 arenas after %2 rounds of %3 workers (at most %4)")
                                .arg(arenas).arg(rounds).arg(workers).arg(kConsoleHeapArenas)));
    }
};

QTEST_GUILESS_MAIN(tst_heap_arenas)
#include "tst_heap_arenas.moc"
