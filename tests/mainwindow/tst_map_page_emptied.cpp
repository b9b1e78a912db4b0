// The page of a closed map window is kept and emptied for the next window with a
// map, whatever its document does as it goes: it navigates, reloads, submits, opens
// pop-ups or hangs in its unload handlers, has a navigation under way, calls the
// window all the time. The next window takes the page at once, at the kept page's
// first load end or once nothing is being emptied any more, and always shows its own
// document within a bound: the page emptied, or given up and a new one made. Nothing
// of the document before reaches it, no pop-up opens, and no page stays "being
// emptied". A page whose window does not hear its end within a bound is late: the
// window says so, offers a reload and draws the page when it arrives; a closed
// window's page is given up at once.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <list>
#include <memory>

#include "TestConsoleFolder.h"
#include "WhenReady.h"
#include "core/texts/siLang.h"
#include "mapview/MapViewControllerUnit.h"

using TestSteps::WaitUntil;

namespace {

// A bound on the test's own waits, only so that what never comes ends the wait; the
// console's bounds (emptying a page, a page's load) lie far within it.
constexpr int kWaitMs = 60000;
constexpr int kRounds = 3;

// The ways the next window takes the kept page.
enum TTaking {
    tkAtOnce, // in the same turn as the window before went
    tkAtALoadEnd, // once the kept page has ended a load (of whatever document)
    tkOnceSettled, // once no page of a closed window is being emptied
};

} // namespace

class TestMapPageEmptied : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // A layer service that takes every request and never answers it.
    QTcpServer FSilent;
    std::list<std::unique_ptr<QTcpSocket>> FHeld;

    QUrl Doc(const QString &name) const { return QUrl::fromLocalFile(QDir(FDir.path()).filePath(name)); }
    void Write(const QString &name, const QString &html)
    {
        QFile f(QDir(FDir.path()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(html.toUtf8());
    }
    // A document that holds its end back until the test lets it arrive
    // (window.arrive()): then it draws (marks its body with its own document's
    // token) and says its end.
    void WriteHeldBack()
    {
        Write(QStringLiteral("held.html"),
              QStringLiteral("<html><body><script>window.doc = 'd' + Date.now() + Math.random();"
                             " window.arrive = function () { document.body.dataset.drawn = window.doc;"
                             " window.loadEnd('held'); };</script></body></html>"));
    }
    // A window's document: it says its end with its own word; `script` runs after.
    static QString Document(const QString &word, const QString &script, const QString &body = QString())
    {
        return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>%1"
                              "<script>window.loadEnd(%2);\n%3\n</script></body></html>")
            .arg(body, QLatin1Char('\'') + word + QLatin1Char('\''), script);
    }

    // A window with a map page: a widget and its controller.
    struct TWindow
    {
        std::unique_ptr<QWidget> Widget;
        QPointer<TMapViewController> Page;
        QStringList Calls; // "name(first argument)" of every native call it got
    };
    // (`remote`: the page may fetch from the layer service, as the console's pages do)
    std::unique_ptr<TWindow> OpenWindow(const QUrl &url, int layerPort = 0, bool remote = false)
    {
        auto w = std::make_unique<TWindow>();
        w->Widget = std::make_unique<QWidget>();
        w->Widget->resize(320, 240);
        auto *panel = new QWidget(w->Widget.get());
        panel->resize(320, 240);
        w->Page = new TMapViewController(w->Widget.get(), panel, url, {});
        if (layerPort > 0)
            w->Page->SetLayerServicePort(layerPort);
        if (remote)
            w->Page->SetWebSecurity(false);
        TWindow *raw = w.get();
        connect(w->Page, &TMapViewController::nativeCall, w->Widget.get(),
                [raw](const QString &name, const QVariantList &args, bool) {
                    raw->Calls << name + QLatin1Char('(') + args.value(0).toString() + QLatin1Char(')');
                });
        w->Widget->show();
        w->Page->Load(url);
        return w;
    }

    // Nothing but its own document's calls reached the window, its page shows that
    // document and its loading has ended; empty when so, else what is wrong.
    static QString ShowsOwn(const TWindow &w, const QUrl &own)
    {
        if (!w.Page || !w.Page->Page())
            return QStringLiteral("no page");
        for (const QString &call : w.Calls)
            if (call != QLatin1String("loadEnd(own)"))
                return QStringLiteral("it got %1").arg(call);
        if (!w.Calls.contains(QStringLiteral("loadEnd(own)")))
            return QStringLiteral("its document never said its end (the page shows %1, %2)")
                .arg(w.Page->Page()->url().toString(),
                     w.Page->Page()->isLoading() ? QStringLiteral("loading") : QStringLiteral("idle"));
        if (w.Page->Page()->url() != own)
            return QStringLiteral("the page shows %1").arg(w.Page->Page()->url().toString());
        if (w.Page->IsLoading())
            return QStringLiteral("it still loads");
        return QString();
    }

    static int TopLevelWindows()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                ++n;
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(FSilent.listen(QHostAddress::LocalHost));
        connect(&FSilent, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = FSilent.nextPendingConnection())
                FHeld.emplace_back(s);
        });
        Write(QStringLiteral("own.html"), Document(QStringLiteral("own"), QString()));
        Write(QStringLiteral("other.html"),
              Document(QStringLiteral("other"), QStringLiteral("window.bookmark('other');")));
        Write(QStringLiteral("frame.html"),
              QStringLiteral("<html><body><script>setTimeout(function () { location.reload(); }, 5);"
                             "window.bookmark && window.bookmark('frame');</script></body></html>"));
    }

    void cleanupTestCase() { FHeld.clear(); }

    void keptPageIsEmptiedAndTaken_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("taking");
        const QString silent = QString::number(FSilent.serverPort());
        const struct
        {
            const char *name;
            QString script;
            QString body;
        } documents[] = {
            {"navigates in its unload handler",
             QStringLiteral("addEventListener('unload', function () { location.href = 'other.html'; });")},
            {"reloads in its unload handler",
             QStringLiteral("addEventListener('unload', function () { location.reload(); });")},
            {"replaces itself in its unload handler",
             QStringLiteral("addEventListener('unload', function () { location.replace('other.html'); });")},
            {"navigates in its pagehide handler",
             QStringLiteral("addEventListener('pagehide', function () { location.href = 'other.html'; });")},
            {"navigates in its beforeunload handler",
             QStringLiteral("addEventListener('beforeunload', function () { location.href = 'other.html'; });")},
            {"navigates as it is hidden",
             QStringLiteral(
                 "document.addEventListener('visibilitychange', function () { location.href = 'other.html'; });")},
            {"submits a form in its unload handler",
             QStringLiteral("addEventListener('unload', function () { document.forms[0].submit(); });"),
             QStringLiteral("<form action=\"other.html\" method=\"get\"><input name=\"q\" value=\"1\"></form>")},
            {"goes back in its unload handler",
             QStringLiteral(
                 "history.pushState({}, '', '?pushed'); addEventListener('unload', function () { history.back(); });")},
            {"writes a document in its unload handler",
             QStringLiteral(
                 "addEventListener('unload', function () { document.open(); document.write('<p>written</p>');"
                 " document.close(); });")},
            {"waits in its unload handler",
             QStringLiteral(
                 "addEventListener('unload', function () { var t = Date.now() + 300; while (Date.now() < t) {} });")},
            {"opens a pop-up in its unload handler",
             QStringLiteral("addEventListener('unload', function () { window.open('other.html'); });")},
            {"opens pop-ups all the time",
             QStringLiteral("setInterval(function () { window.open('other.html'); }, 5);")},
            {"opens a pop-up and navigates in its unload handler",
             QStringLiteral("addEventListener('unload', function () { window.open('other.html');"
                            " location.href = 'other.html'; });")},
            {"opens a document in its own place in its unload handler",
             QStringLiteral("addEventListener('unload', function () { window.open('other.html', '_self'); });")},
            {"opens a pop-up in its pagehide handler",
             QStringLiteral("addEventListener('pagehide', function () { window.open('other.html', '_blank'); });")},
            {"follows a link to a new window as it is hidden",
             QStringLiteral("document.addEventListener('visibilitychange', function () {"
                            " document.getElementById('away').click(); });"),
             QStringLiteral("<a id=\"away\" href=\"other.html\" target=\"_blank\">away</a>")},
            {"has a navigation under way", QStringLiteral("location.href = 'other.html';")},
            {"refreshes by a meta tag",
             QStringLiteral("var m = document.createElement('meta'); m.httpEquiv = 'refresh';"
                            " m.content = '0;url=other.html'; document.head.appendChild(m);")},
            {"navigates to itself all the time",
             QStringLiteral("setTimeout(function () { location.href = location.pathname + '?' + Date.now(); }, 5);")},
            {"reloads all the time", QStringLiteral("setTimeout(function () { location.reload(); }, 5);")},
            {"holds a frame that reloads all the time", QString(),
             QStringLiteral("<iframe src=\"frame.html\"></iframe>")},
            {"calls the window all the time",
             QStringLiteral("setInterval(function () { window.bookmark('before'); }, 1);")},
            {"never ends its load", QString(),
             QStringLiteral("<img src=\"http://127.0.0.1:%1/never.png\">").arg(silent)},
            {"never returns from a script", QStringLiteral("setTimeout(function () { for (;;) {} }, 20);")},
        };
        const struct
        {
            const char *name;
            TTaking taking;
        } takings[] = {
            {"taken at once", tkAtOnce}, {"taken at a load end", tkAtALoadEnd}, {"taken once settled", tkOnceSettled}};
        for (const auto &d : documents)
            for (const auto &t : takings)
                QTest::addRow("%s, %s", d.name, t.name) << d.script << d.body << int(t.taking);
    }
    void keptPageIsEmptiedAndTaken()
    {
        QFETCH(QString, script);
        QFETCH(QString, body);
        QFETCH(int, taking);
        Write(QStringLiteral("before.html"), Document(QStringLiteral("before"), script, body));
        const QUrl own = Doc(QStringLiteral("own.html"));
        QVERIFY(WaitUntil([] { return !ClosedPageBeingEmptied(); }, kWaitMs));
        const int windows = TopLevelWindows();
        for (int round = 1; round <= kRounds; ++round) {
            const QString at = QStringLiteral("round %1: ").arg(round);
            std::unique_ptr<TWindow> before = OpenWindow(Doc(QStringLiteral("before.html")), FSilent.serverPort());
            QVERIFY2(WaitUntil([&] { return before->Calls.contains(QStringLiteral("loadEnd(before)")); }, kWaitMs),
                     qPrintable(at + "the window before never shows its document"));
            const QPointer<QWebEnginePage> kept = before->Page->Page();
            int loadEnds = 0;
            connect(kept, &QWebEnginePage::loadFinished, this, [&loadEnds] { ++loadEnds; });
            before.reset(); // the window goes; its page is kept
            if (taking == tkAtALoadEnd)
                (void)WaitUntil([&] { return loadEnds > 0 || !kept; }, kWaitMs);
            else if (taking == tkOnceSettled)
                QVERIFY2(WaitUntil([] { return !ClosedPageBeingEmptied(); }, kWaitMs),
                         qPrintable(at + "the page left behind is being emptied for good"));
            std::unique_ptr<TWindow> next = OpenWindow(own);
            QString wrong;
            QVERIFY2(WaitUntil([&] { return (wrong = ShowsOwn(*next, own)).isEmpty(); }, kWaitMs),
                     qPrintable(at + "the next window does not show its own document: " + wrong));
            QVERIFY2(WaitUntil([] { return !ClosedPageBeingEmptied(); }, kWaitMs),
                     qPrintable(at + "a page is being emptied for good"));
            QCOMPARE(TopLevelWindows(), windows + 1);
            // A while for what the document before may still do to come.
            next->Page->EvaluateJavaScriptForTest(QStringLiteral("1"), kWaitMs);
            QVERIFY2((wrong = ShowsOwn(*next, own)).isEmpty(), qPrintable(at + wrong));
            disconnect(kept, nullptr, this, nullptr);
            next.reset();
        }
        QVERIFY(WaitUntil([] { return !ClosedPageBeingEmptied(); }, kWaitMs));
        QCOMPARE(TopLevelWindows(), windows);
    }

    // A page whose end its window never hears within the bound (its document holds it
    // back until the test lets it go) is late, not failed: the loading panel goes and
    // the window's loading ends (a window that refuses its close while its page loads
    // can close), the window says that its map is late and offers a reload, and no
    // failure is reported. The page goes on: when it arrives it is drawn in the same
    // document (not loaded again), and the notice goes.
    void latePageIsDrawnWhenItArrives_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("reload");
        QTest::newRow("Korean") << int(TsiLangDispatcher::LangKorean)
                                << QStringLiteral("지도가 늦어지고 있습니다. 도착하는 대로 그립니다.")
                                << QStringLiteral("지도 다시 불러오기");
        QTest::newRow("English") << int(TsiLangDispatcher::LangEnglish)
                                 << QStringLiteral("The map is late. It is drawn as soon as it arrives.")
                                 << QStringLiteral("Reload the map");
    }
    void latePageIsDrawnWhenItArrives()
    {
        QFETCH(int, language);
        QFETCH(QString, notice);
        QFETCH(QString, reload);
        QVERIFY(TestConsole::LoadLanguage(language));
        SetPageLoadBoundForTest(1500);
        const auto boundBack = qScopeGuard([] { SetPageLoadBoundForTest(-1); });
        WriteHeldBack();
        std::unique_ptr<TWindow> w = OpenWindow(Doc(QStringLiteral("held.html")));
        QSignalSpy failed(w->Page, &TMapViewController::pageLoadFailed);
        QSignalSpy late(w->Page, &TMapViewController::pageLate);
        QVERIFY(w->Page->IsLoading());
        QVERIFY(w->Page->ShowLoadingPanelForTest());
        QVERIFY2(WaitUntil([&] { return late.count() > 0; }, kWaitMs), "the page is never late");
        QCOMPARE(late.count(), 1);
        QCOMPARE(failed.count(), 0);
        QVERIFY(w->Page->IsLateForTest());
        QVERIFY(!w->Page->IsLoading());
        QVERIFY(!w->Page->IsPageReady());
        QVERIFY(!w->Page->ShowLoadingPanelForTest());
        const QLabel *failedNotice = w->Widget->findChild<QLabel *>(QStringLiteral("FLoadFailedNotice"));
        QVERIFY(!failedNotice || !failedNotice->isVisible());
        const QWidget *lateNotice = w->Widget->findChild<QWidget *>(QStringLiteral("FLateNotice"));
        QVERIFY(lateNotice && lateNotice->isVisible());
        const QLabel *said = lateNotice->findChild<QLabel *>(QStringLiteral("FLateText"));
        QVERIFY(said);
        QCOMPARE(said->text(), notice);
        const QPushButton *again = lateNotice->findChild<QPushButton *>(QStringLiteral("FLateReload"));
        QVERIFY(again && again->isVisible());
        QCOMPARE(again->text(), reload);
        const QString document = w->Page->EvaluateJavaScriptForTest(QStringLiteral("window.doc"), kWaitMs).toString();
        QVERIFY(!document.isEmpty());
        // the page arrives
        w->Page->ExecuteJavaScript(QStringLiteral("window.arrive();"));
        QVERIFY2(WaitUntil([&] { return w->Calls.contains(QStringLiteral("loadEnd(held)")); }, kWaitMs),
                 "the late page's end does not come");
        QVERIFY(!lateNotice->isVisible());
        QVERIFY(!w->Page->IsLateForTest());
        QVERIFY(w->Page->IsPageReady());
        QCOMPARE(w->Page->EvaluateJavaScriptForTest(QStringLiteral("window.doc"), kWaitMs).toString(), document);
        QCOMPARE(w->Page->EvaluateJavaScriptForTest(QStringLiteral("document.body.dataset.drawn"), kWaitMs).toString(),
                 document);
        QCOMPARE(w->Calls.count(QStringLiteral("loadEnd(held)")), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(late.count(), 1);
    }

    // A page made ready in a holder never shown (inside a window that is shown) is no
    // window's page yet: past its bound it fails, as before, and is made again for
    // the next window; it is never late.
    void pageMadeReadyInAHolderFails()
    {
        SetPageLoadBoundForTest(1500);
        const auto boundBack = qScopeGuard([] { SetPageLoadBoundForTest(-1); });
        WriteHeldBack();
        QWidget window;
        window.resize(320, 240);
        auto *holder = new QWidget(&window);
        holder->setAttribute(Qt::WA_DontShowOnScreen);
        holder->hide();
        holder->resize(320, 240);
        window.show();
        auto *page = new TMapViewController(holder, holder, Doc(QStringLiteral("held.html")), {});
        QSignalSpy failed(page, &TMapViewController::pageLoadFailed);
        QSignalSpy late(page, &TMapViewController::pageLate);
        page->Load(Doc(QStringLiteral("held.html")));
        QVERIFY2(WaitUntil([&] { return failed.count() > 0; }, kWaitMs), "the held page never fails");
        QCOMPARE(late.count(), 0);
        QVERIFY(!page->IsLoading());
        QVERIFY(!page->IsLateForTest());
    }

    // The late notice's reload, open to every operator: the page loads again (a new
    // document), the notice goes while it loads, and the new document's end is heard.
    void latePageReloads()
    {
        SetPageLoadBoundForTest(1500);
        const auto boundBack = qScopeGuard([] { SetPageLoadBoundForTest(-1); });
        WriteHeldBack();
        std::unique_ptr<TWindow> w = OpenWindow(Doc(QStringLiteral("held.html")));
        QSignalSpy late(w->Page, &TMapViewController::pageLate);
        QVERIFY2(WaitUntil([&] { return late.count() > 0; }, kWaitMs), "the page is never late");
        const QString first = w->Page->EvaluateJavaScriptForTest(QStringLiteral("window.doc"), kWaitMs).toString();
        auto *again = w->Widget->findChild<QPushButton *>(QStringLiteral("FLateReload"));
        QVERIFY(again && again->isVisible());
        QTest::mouseClick(again, Qt::LeftButton);
        QVERIFY(w->Page->IsLoading());
        QVERIFY(!w->Page->IsLateForTest());
        QVERIFY(!w->Widget->findChild<QWidget *>(QStringLiteral("FLateNotice"))->isVisible());
        QString second;
        QVERIFY2(
            WaitUntil(
                [&] {
                    second = w->Page->EvaluateJavaScriptForTest(QStringLiteral("window.doc || ''"), kWaitMs).toString();
                    return !second.isEmpty() && second != first;
                },
                kWaitMs),
            "the page is not loaded again");
        w->Page->ExecuteJavaScript(QStringLiteral("window.arrive();"));
        QVERIFY2(WaitUntil([&] { return !w->Page->IsLoading() && w->Page->IsPageReady(); }, kWaitMs),
                 "the reloaded page's end does not come");
        QCOMPARE(w->Calls.count(QStringLiteral("loadEnd(held)")), 1);
    }

    // A window closed while its page never ends its load gives the page up at once:
    // the page stops what it was fetching (the request it held open is dropped) and
    // is emptied for the next window, not waited for; nothing is reported late or
    // failed for a window that has gone.
    void closedWindowsPageIsGivenUp()
    {
        SetPageLoadBoundForTest(1500);
        const auto boundBack = qScopeGuard([] { SetPageLoadBoundForTest(-1); });
        QVERIFY(WaitUntil([] { return !ClosedPageBeingEmptied(); }, kWaitMs));
        FHeld.clear();
        Write(QStringLiteral("never.html"),
              QStringLiteral("<html><body><img src=\"http://127.0.0.1:%1/never.png\"></body></html>")
                  .arg(FSilent.serverPort()));
        std::unique_ptr<TWindow> w = OpenWindow(Doc(QStringLiteral("never.html")), FSilent.serverPort(), true);
        QVERIFY2(WaitUntil([&] { return !FHeld.empty(); }, kWaitMs), "the page never asks for its picture");
        QTcpSocket *held = FHeld.back().get();
        QSignalSpy late(w->Page, &TMapViewController::pageLate);
        QSignalSpy failed(w->Page, &TMapViewController::pageLoadFailed);
        QVERIFY(w->Page->IsLoading());
        const QPointer<QWebEnginePage> page = w->Page->Page();
        w.reset(); // the window goes while its page loads
        QVERIFY2(WaitUntil([&] { return held->state() != QAbstractSocket::ConnectedState; }, kWaitMs),
                 "the closed window's page still fetches");
        QVERIFY2(WaitUntil([] { return !ClosedPageBeingEmptied(); }, kWaitMs), "the page is being emptied for good");
        QVERIFY(!page || page->url() != Doc(QStringLiteral("never.html")));
        QCOMPARE(late.count(), 0);
        QCOMPARE(failed.count(), 0);
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestMapPageEmptied t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_map_page_emptied.moc"
