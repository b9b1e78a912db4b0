// A stored layer's bytes (CP949, as the console stores them) read back as text at
// a city's size: a link layer of 100,000 links is over 20 MB, and a save reads it on
// a worker. Every byte comes back as it was, wherever the text's buffer has to grow.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTest>
#include <QThread>
#include <QVariant>

#include "foundation/Cp949.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

// The C library may leave errno set by a call that succeeded: glibc's malloc and
// realloc do when they get a large block another way after an mmap that failed.
// While `gErrnoAfterGrowth` is on, every allocation past 1 MB that succeeds leaves
// errno ENOMEM behind, as such a call may.
// (A sanitizer's own allocator stands in the C library's place: there the rows that
// need this one are skipped.)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LAYER_TEXT_NO_ALLOCATOR 1
#endif
#ifndef LAYER_TEXT_NO_ALLOCATOR
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_realloc(void *ptr, size_t size);
namespace {
std::atomic<bool> gErrnoAfterGrowth{false};
void *LeaveErrno(void *p, size_t size)
{
    if (p && size > (1u << 20) && gErrnoAfterGrowth.load(std::memory_order_relaxed)) errno = ENOMEM;
    return p;
}
} // namespace
extern "C" void *malloc(size_t size) { return LeaveErrno(__libc_malloc(size), size); }
extern "C" void *realloc(void *ptr, size_t size) { return LeaveErrno(__libc_realloc(ptr, size), size); }
#else
namespace {
std::atomic<bool> gErrnoAfterGrowth{false};
}
#endif

class TstLayerText : public QObject
{
    Q_OBJECT
private slots:
    void cityLayerReadBack_data();
    void cityLayerReadBack();
};

void TstLayerText::cityLayerReadBack_data()
{
    QTest::addColumn<int>("features");
    QTest::addColumn<bool>("onWorker");
    QTest::addColumn<bool>("errnoLeft");
    // 4,000 features (under 1 MB), 100,000 (about 21 MB, past 8 and 16 MB)
    QTest::newRow("district, window thread") << 4000 << false << false;
    QTest::newRow("city, window thread") << 100000 << false << false;
    QTest::newRow("district, worker") << 4000 << true << false;
    QTest::newRow("city, worker") << 100000 << true << false;
    // the text's buffer moved by a realloc that leaves errno set
    QTest::newRow("city, errno left by growth") << 100000 << false << true;
    QTest::newRow("city, worker, errno left by growth") << 100000 << true << true;
}

void TstLayerText::cityLayerReadBack()
{
    QFETCH(int, features);
    QFETCH(bool, onWorker);
    QFETCH(bool, errnoLeft);
#ifdef LAYER_TEXT_NO_ALLOCATOR
    if (errnoLeft) QSKIP("the sanitizer's allocator takes the place of the one this row needs");
#endif
    // Each feature: a road name of two Hangul syllables, 가 (CP949 B0 A1, U+AC00) and
    // 나 (B3 AA, U+B098), and three points; the expected text is written beside it.
    QByteArray stored("{\"type\":\"FeatureCollection\",\"features\":[");
    QString expected = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[");
    for (int i = 1; i <= features; ++i) {
        const QByteArray head = QByteArray(i > 1 ? "," : "") + "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\""
            + QByteArray::number(i) + "\",\"ROAD_NAME\":\"";
        const QByteArray tail = QByteArray("\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.0001,37.0001],"
                                           "[127.0002,37.0002],[127.0003,37.0003]]}}");
        stored += head + "\xB0\xA1\xB3\xAA" + tail;
        expected += QString::fromLatin1(head) + QChar(0xAC00) + QChar(0xB098) + QString::fromLatin1(tail);
    }
    stored += "]}";
    expected += QStringLiteral("]}");

    QString text;
    bool ok = false;
    const auto read = [&] {
        gErrnoAfterGrowth = errnoLeft;
        text = BlobText(QVariant(stored), &ok);
        gErrnoAfterGrowth = false;
    };
    if (onWorker) {
        QThread *t = QThread::create(read);
        t->start();
        QVERIFY(t->wait(120000));
        delete t;
    } else {
        read();
    }
    QVERIFY(ok);
    QCOMPARE(text.size(), expected.size());
    if (text != expected) {
        qsizetype at = 0;
        while (text.at(at) == expected.at(at)) ++at;
        QFAIL(qPrintable(QStringLiteral("first difference at %1: \"%2\" for \"%3\"")
                             .arg(at).arg(text.mid(at, 20), expected.mid(at, 20))));
    }
}

QTEST_GUILESS_MAIN(TstLayerText)
#include "tst_layer_text.moc"
