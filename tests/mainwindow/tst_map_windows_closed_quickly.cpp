// Operators close a map window the moment they see it was the wrong one and open the
// right one at once. A map window opened just after another closed takes that one's
// page while it is still being emptied; closed again before the page is empty, it
// leaves the page to the window opened next, which takes it still being emptied. The
// page is not emptied twice over: the next window shows its own map (its own document
// calls it and ends its load, not the notice that its map could not be loaded), the
// window closed is gone and its menu item opens a new one, and no page stays "being
// emptied". Chains of such pairs, on the console's real windows and pages. The
// document of the window shown first takes a while to go, as a city's map does (here
// an unload handler holds it): the pair opens and closes while it goes.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>

#include <utility>

#include "ConsoleUnderTest.h"
#include "WhenReady.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

constexpr int kGroup = 2;
constexpr int kLc = 41;
// A bound on waits for a page or a window, only so that one that never comes ends
// the wait; a loaded machine stays far within it.
constexpr int kWaitMs = 60000;
// How long the document of the window shown first holds its page as it goes.
constexpr int kGoingMs = 300;
// Pairs of a chain: where the middle window's close falls among the browser runtime's
// steps of the emptying load varies, and it mixes up the loads in about every other
// pair where the page is emptied twice over.
constexpr int kPairs = 6;

} // namespace

class TestMapWindowsClosedQuickly : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

    template <typename Done> static bool WaitUntil(Done done, int ms = kWaitMs)
    {
        return TestSteps::WaitUntil(std::move(done), ms);
    }

    // A window and the controllers of it whose page has called it.
    struct TShown
    {
        QPointer<QWidget> Window;
        QSet<TMapViewController *> Called;
    };

    // Opens the window of the main window's item and notes the calls of its pages.
    QWidget *OpenNoting(const QString &action, TShown &shown)
    {
        shown.Window = Open(action, QString());
        shown.Called.clear();
        if (shown.Window)
            for (TMapViewController *c : shown.Window->findChildren<TMapViewController *>())
                connect(c, &TMapViewController::nativeCall, shown.Window,
                        [called = &shown.Called, c] { called->insert(c); });
        return shown.Window;
    }

    // Empty when the window shows its own map: each of its pages has called it and
    // ended its loading on the window's own document. Else what it shows.
    static QString OwnMapMissing(const TShown &shown)
    {
        if (!shown.Window)
            return QStringLiteral("the window is gone");
        const QList<TMapViewController *> pages = shown.Window->findChildren<TMapViewController *>();
        if (pages.isEmpty())
            return QStringLiteral("the window has no map page");
        for (TMapViewController *c : pages) {
            QWebEnginePage *p = c->Page();
            if (!p)
                return QStringLiteral("a page is gone");
            const auto *notice = shown.Window->findChild<QLabel *>(QStringLiteral("FLoadFailedNotice"));
            if (notice && notice->isVisible())
                return QStringLiteral("it says that its map %1 could not be loaded, showing %2")
                    .arg(c->MapURLForTest().fileName(), p->url().toString());
            if (c->IsLoading() || !shown.Called.contains(c) || p->url().fileName() != c->MapURLForTest().fileName())
                return QStringLiteral("its page %1 %2, showing %3")
                    .arg(c->MapURLForTest().fileName(),
                         c->IsLoading() ? QStringLiteral("still loads") : QStringLiteral("never called it"),
                         p->url().toString());
        }
        return QString();
    }
    // Waits until the window shows its own map, or says that it could not (which
    // ends the wait at once: it never will).
    static QString ShowsOwnMap(const TShown &shown)
    {
        QString missing;
        (void)WaitUntil([&] {
            missing = OwnMapMissing(shown);
            return missing.isEmpty() || missing.contains(QStringLiteral("could not be loaded"));
        });
        return missing;
    }

    // The pages of the window's views.
    static QList<QPointer<QWebEnginePage>> PagesOf(QWidget *w)
    {
        QList<QPointer<QWebEnginePage>> pages;
        for (TMapViewController *c : w->findChildren<TMapViewController *>())
            if (QWebEnginePage *p = c->Page())
                pages << p;
        return pages;
    }

    // Closes the window as the operator does; the window that went is freed before
    // the operator's next click, in a later turn. True when it has gone.
    static bool CloseAndFree(QPointer<QWidget> &w)
    {
        if (w)
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !w;
    }

private slots:
    void initTestCase()
    {
        const QString failed = StartConsole("tst_map_windows_closed_quickly", kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The console's own pages (html/ of the build).
        const QString html = folder->dir.filePath(QStringLiteral("html"));
        QVERIFY(QFileInfo::exists(html)
                || QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/html"), html));
    }

    void cleanupTestCase() { StopConsole(); }

    // A chain of pairs: the window shown is closed once its map shows; the middle one
    // is opened at once (taking the page still being emptied) and closed as that
    // page starts the load that empties it; the next one is opened at once. The next
    // window shows its own map and is the one shown first of the following pair; the
    // middle one has gone, and its menu item opens a new one at the end.
    void nextWindowShowsItsMapAfterAPairClosedQuickly_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("next");
        QTest::newRow("node editor, detector editor, intersection monitor") << "actOpenSimpleNodeEditor"
                                                                            << "actOpenSimpleTFDTEditor"
                                                                            << "actOpenTCDV_M";
        QTest::newRow("node editor, emergency run history, device location history") << "actOpenSimpleNodeEditor"
                                                                                     << "actAppEmergencyHistoryOpen"
                                                                                     << "actAppEmergencyLocation";
    }
    void nextWindowShowsItsMapAfterAPairClosedQuickly()
    {
        QFETCH(QString, first);
        QFETCH(QString, middle);
        QFETCH(QString, next);
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        QVERIFY2(WaitUntil([] { return !ClosedPageBeingEmptied(); }), "a page is being emptied for good");
        TShown shown;
        QVERIFY2(OpenNoting(first, shown), "the first window does not open");
        bool tookPageBeingEmptied = false;
        for (int pair = 1; pair <= kPairs; ++pair) {
            const QString at = QStringLiteral("pair %1: ").arg(pair);
            QString missing = ShowsOwnMap(shown);
            QVERIFY2(missing.isEmpty(), qPrintable(at + "the window shown first does not show its map: " + missing));
            // Its document takes a while to go.
            for (TMapViewController *c : shown.Window->findChildren<TMapViewController *>())
                c->EvaluateJavaScriptForTest(QStringLiteral("window.addEventListener('unload', function () {"
                                                            " var t = Date.now(); while (Date.now() - t < %1) {} }); 1")
                                                 .arg(kGoingMs),
                                             kWaitMs);
            QVERIFY2(CloseAndFree(shown.Window), qPrintable(at + "the window shown first stays"));

            // The middle one, closed as its page starts the load that empties it (at
            // once when that has started already).
            QPointer<QWidget> quick = Open(middle, QString());
            QVERIFY2(quick, qPrintable(at + "the middle window does not open"));
            const QList<QPointer<QWebEnginePage>> left = PagesOf(quick);
            QVERIFY2(!left.isEmpty(), qPrintable(at + "the middle window has no map page"));
            bool started = false;
            for (const QPointer<QWebEnginePage> &p : left) {
                started = started || p->isLoading();
                connect(p, &QWebEnginePage::loadStarted, quick, [&started] { started = true; });
            }
            QVERIFY2(WaitUntil([&] { return started; }), qPrintable(at + "the middle window's page starts no load"));
            QVERIFY2(CloseAndFree(quick), qPrintable(at + "the middle window stays"));
            const bool beingEmptied = ClosedPageBeingEmptied();

            // The next one, at once.
            QVERIFY2(OpenNoting(next, shown), qPrintable(at + "the next window does not open"));
            for (const QPointer<QWebEnginePage> &p : PagesOf(shown.Window))
                tookPageBeingEmptied = tookPageBeingEmptied || (beingEmptied && left.contains(p));
            missing = ShowsOwnMap(shown);
            QVERIFY2(missing.isEmpty(), qPrintable(at + "the next window does not show its map: " + missing));
        }
        // Else the chain showed nothing: no window waited for a page being emptied.
        QVERIFY2(tookPageBeingEmptied, "no next window took the page the middle one left while it was emptied");
        QVERIFY2(CloseAndFree(shown.Window), "the last window shown stays");

        // The middle window's menu item opens a new one, which shows its map and goes.
        TShown again;
        QVERIFY2(OpenNoting(middle, again), "the middle window's menu item opens no window");
        const QString missing = ShowsOwnMap(again);
        QVERIFY2(missing.isEmpty(), qPrintable("the middle window opened again does not show its map: " + missing));
        QVERIFY2(CloseAndFree(again.Window), "the middle window opened again stays");
        QVERIFY2(WaitUntil([] { return !ClosedPageBeingEmptied(); }), "a page is being emptied for good");
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    TestMapWindowsClosedQuickly t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_map_windows_closed_quickly.moc"
