// The browser runtime alone, beside the console: a bare browser view in a window of
// its own shows a small local page (a script that sets its window name and session
// storage, and a web channel with one object, as the console's map pages have) and
// is freed, round after round, with none of the console's code. What the live heap
// keeps per round here the runtime keeps, whatever the console does. Two ways:
//   kept  one page for every round, as the console keeps its map pages: each round
//         a new view takes it, it loads the document, the view goes and the page is
//         emptied (about:blank, its history cleared);
//   new   a new page for every round, freed with its view;
//   cut   as kept, but the view goes 30 ms into the load, the document still
//         loading (as the soak bench closes its windows).
// A third argument names a page to load instead of the small one (the console's
// html/lc_monitoring.html, say).
//   build/bin/bench-bare_pages [rounds] [kept|new|cut] [page]
// It prints the live heap (every block the program holds, counted) after a few
// uncounted rounds and then every 50 rounds, the bytes a round leaves from the
// first counted round on, and the time of each load (the document and the blank
// page) beside the 1 s an operator waits for a map at most.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include "LiveHeap.h"

namespace {

constexpr int kWarmup = 10;
constexpr int kEvery = 50;
constexpr int kLoadGoalMs = 1000;

// The object the page's channel publishes.
class TBareBridge : public QObject
{
    Q_OBJECT
public slots:
    void invoke(const QString &, const QVariantList &) { }
};

const char *const kDocument = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>bare</title></head>
<body><div id="map" style="width:100%;height:100%"></div>
<script>
window.name = 'window before';
sessionStorage.setItem('kept', 'window before');
var d = document.getElementById('map');
for (var i = 0; i < 200; ++i) { var e = document.createElement('span'); e.textContent = 'node ' + i; d.appendChild(e); }
</script></body></html>
)";

// Loads `url` and waits for its end; its time in ms (-1: it never ended).
qint64 LoadAndWait(QWebEnginePage *page, const QUrl &url)
{
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool ended = false;
    const auto c = QObject::connect(page, &QWebEnginePage::loadFinished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QElapsedTimer t;
    t.start();
    page->load(url);
    bound.start(60000);
    loop.exec();
    QObject::disconnect(c);
    return ended ? t.elapsed() : -1;
}

QWebEnginePage *MakePage()
{
    auto *page = new QWebEnginePage(QWebEngineProfile::defaultProfile(), nullptr);
    auto *channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("bridge"), new TBareBridge);
    page->setWebChannel(channel);
    return page;
}

double Median(QList<qint64> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return double(v.at(v.size() / 2));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(kEvery, atoi(argv[1])) : 500;
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray("kept");
    const bool kept = mode != "new";
    const bool cut = mode == "cut";
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("page.html")));
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(kDocument) < 0) {
        std::fprintf(stderr, "the page is not written\n");
        return 1;
    }
    f.close();
    const QUrl document
        = QUrl::fromLocalFile(argc > 3 ? QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath() : f.fileName());
    const QUrl blank(QStringLiteral("about:blank"));
    QWidget window;
    window.resize(1200, 800);
    window.show();
    QWebEnginePage *keptPage = kept ? MakePage() : nullptr;
    QList<qint64> documentMs, blankMs;
    long long counted = 0;
    std::printf("bare browser pages, %s page%s, %d rounds after %d uncounted: %s\n", kept ? "one kept" : "a new",
                cut ? " freed from its view while it loads" : "", rounds, kWarmup, qPrintable(document.toString()));
    for (int r = -kWarmup; r < rounds; ++r) {
        auto *view = new QWebEngineView(&window);
        view->resize(window.size());
        QWebEnginePage *page = kept ? keptPage : MakePage();
        view->setPage(page);
        view->show();
        if (cut) {
            page->load(document);
            QTest::qWait(30);
        } else {
            documentMs << LoadAndWait(page, document);
        }
        delete view;
        if (kept) {
            blankMs << LoadAndWait(page, blank);
            page->history()->clear();
        } else {
            delete page;
        }
        // The runtime's own turns after the view went (its frames and tasks).
        QTest::qWait(50);
        if (r == -1 || (r >= 0 && (r + 1) % kEvery == 0)) {
            const long long live = gLiveBytes.load();
            if (r == -1) {
                counted = live;
                std::printf("after %d rounds: live heap %.3f MB\n", kWarmup, live / 1048576.0);
            } else {
                std::printf("after %d rounds more: live heap %.3f MB, %+.0f bytes a round\n", r + 1, live / 1048576.0,
                            double(live - counted) / (r + 1));
            }
            std::fflush(stdout);
        }
    }
    if (!documentMs.isEmpty()) {
        const qint64 slowest = *std::max_element(documentMs.cbegin(), documentMs.cend());
        std::printf("document load: median %.0f ms, slowest %lld ms (goal %d ms)%s\n", Median(documentMs),
                    (long long)slowest, kLoadGoalMs, Median(documentMs) > kLoadGoalMs ? "  OVER" : "");
    }
    if (kept)
        std::printf("blank load: median %.0f ms\n", Median(blankMs));
    delete keptPage;
    return 0;
}

#include "bare_pages.moc"
