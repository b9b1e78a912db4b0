// A console that runs for weeks opens and closes its map windows all day, and the
// browser runtime keeps a little of every page it has made, for good. So the pages
// of closed windows are kept and given to the next window with a map rather than
// made again. Every window the console can open (the main window's items and the
// registered window classes) that shows a map page is opened and closed round after
// round: over the rounds at most a few pages are made; a page left behind is in no
// window, and the window that takes it has nothing of the one before to go back to.
// Every other round frees the window at once, while its page still loads and calls
// (as the console's end does): the page lives on with its calls under way. A window
// without a map page ends its row at its first opening. Last, with the console's
// real pages, a page the next window takes holds no window name and no session
// storage of the window before.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

#include "ConsoleUnderTest.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

const char *const kDb = "tst_map_pages_kept";
constexpr int kGroup = 2;
constexpr int kLc = 41;
// Rounds of opening and closing each window, and the pages it may make over them:
// its own, and one of the network editor's made ready while the window was open.
// (Each opening made one before.)
constexpr int kRounds = 4;
constexpr int kMostPagesMade = 2;
// A bound on waits for a page or a window, only so that one that never comes ends
// the wait; a loaded machine stays far within it.
constexpr int kWaitMs = 60000;

bool Seen(const QList<QPointer<QWebEnginePage>> &pages, QWebEnginePage *page)
{
    for (const QPointer<QWebEnginePage> &p : pages)
        if (p && p == page)
            return true;
    return false;
}

} // namespace

class TestMapPagesKept : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

    // Each page has ended a load since the window opened (`ends` counts them); with
    // `orShown` a page that shows a document of the window's own counts as well (a
    // window that keeps itself open while its page loads has it loaded before it
    // is seen).
    static bool Loaded(const QList<QPointer<QWebEnginePage>> &pages, const QList<std::shared_ptr<QSignalSpy>> &ends,
                       bool orShown = false)
    {
        return QTest::qWaitFor(
            [&] {
                for (qsizetype i = 0; i < pages.size(); ++i) {
                    QWebEnginePage *p = pages.at(i);
                    if (p && (p->isLoading() || (ends.at(i)->isEmpty() && !(orShown && p->url().isLocalFile()))))
                        return false;
                }
                return true;
            },
            kWaitMs);
    }

    // The pages of the window's views, and a count of the loads each ends.
    static void PagesOf(QWidget *w, QList<QPointer<QWebEnginePage>> &pages, QList<std::shared_ptr<QSignalSpy>> &ends)
    {
        for (QWebEngineView *v : w->findChildren<QWebEngineView *>())
            if (v->page()) {
                pages << v->page();
                ends << std::make_shared<QSignalSpy>(v->page(), &QWebEnginePage::loadFinished);
            }
    }

    // Each page left behind is freed, or kept and emptied (its blank document
    // loaded): the next window may take it.
    static bool LeftEmptied(const QList<QPointer<QWebEnginePage>> &pages)
    {
        for (const QPointer<QWebEnginePage> &p : pages)
            if (p && (p->isLoading() || p->url() != QUrl(QStringLiteral("about:blank"))))
                return false;
        return true;
    }

    // Closes the window as the operator does, and waits until it has gone. A window
    // its opener keeps after it is closed (a modal one, freed after its loop), or one
    // that keeps refusing because its page never ends its loading in this console
    // (the plan sheet's waits for data no test city has), is freed as the opener or
    // the console's end does; `atOnce` frees it so without closing it first.
    static bool Close(QPointer<QWidget> w, bool atOnce)
    {
        if (w && !atOnce) {
            w->close();
            QCoreApplication::processEvents();
        }
        if (w) {
            w->hide();
            w->deleteLater();
        }
        return QTest::qWaitFor([&w] { return !w; }, kWaitMs);
    }

private slots:
    void initTestCase()
    {
        const QString failed = StartConsole(kDb, kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase() { StopConsole(); }

    void everyMapWindowTakesAKeptPage_data() { AddEveryWindowRows(); }
    void everyMapWindowTakesAKeptPage()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        QList<QPointer<QWebEnginePage>> seen;
        int made = 0;
        for (int round = 1; round <= kRounds; ++round) {
            const bool atOnce = round % 2 == 0;
            QPointer<QWidget> w = Open(action, windowClass);
            QVERIFY2(w, qPrintable(QStringLiteral("round %1: no window opened").arg(round)));
            QList<QPointer<QWebEnginePage>> pages;
            QList<std::shared_ptr<QSignalSpy>> ends;
            PagesOf(w, pages, ends);
            if (pages.isEmpty()) {
                QVERIFY(Close(w, false));
                return; // no map page
            }
            for (const QPointer<QWebEnginePage> &p : pages)
                if (!Seen(seen, p)) {
                    ++made;
                    seen << p;
                }
            const QString at = QStringLiteral("round %1: ").arg(round);
            if (atOnce) {
                // Freed as its page first calls the window (its further calls under way),
                // or once it has loaded where it calls nothing.
                bool called = false;
                for (TMapViewController *c : w->findChildren<TMapViewController *>())
                    connect(c, &TMapViewController::nativeCall, w, [&called] { called = true; });
                QTest::qWaitFor(
                    [&] {
                        if (called)
                            return true;
                        for (qsizetype i = 0; i < pages.size(); ++i)
                            if (pages.at(i) && (pages.at(i)->isLoading() || ends.at(i)->isEmpty()))
                                return false;
                        return true;
                    },
                    kWaitMs);
            } else {
                // The document of the window before is gone from the history with it.
                QVERIFY2(Loaded(pages, ends), qPrintable(at + "the page does not load"));
                for (const QPointer<QWebEnginePage> &p : pages)
                    QVERIFY2(p && !p->history()->canGoBack(), qPrintable(at + "the page goes back to another window's"));
            }
            QVERIFY2(Close(w, atOnce), qPrintable(at + "the window stays"));
            // A page left behind is in no window; the next window takes it once its
            // last load has ended (the one of a window freed at once as well).
            for (const QPointer<QWebEnginePage> &p : pages)
                QVERIFY2(!p || !QWebEngineView::forPage(p), qPrintable(at + "the page stays in a view"));
            QVERIFY2(QTest::qWaitFor(
                         [&pages] {
                             for (const QPointer<QWebEnginePage> &p : pages)
                                 if (p && p->isLoading())
                                     return false;
                             return true;
                         },
                         kWaitMs),
                     qPrintable(at + "the page left behind keeps loading"));
        }
        QVERIFY2(made <= kMostPagesMade, qPrintable(QStringLiteral("%1 browser pages made over %2 openings of %3")
                                                        .arg(made)
                                                        .arg(kRounds)
                                                        .arg(windowClass)));
    }

    // Each round leaves a window name and an entry of the session storage in every
    // page of the window (the console's real pages); a page the next window takes
    // holds neither once that window's document has loaded. Rounds enough for a
    // page marked here to be taken again, whatever pages were kept before.
    void keptPageHoldsNothingOfTheWindowBefore_data() { AddEveryWindowRows(); }
    void keptPageHoldsNothingOfTheWindowBefore()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        // The console's own pages from here on (what a page keeps is the page's).
        const QString html = folder->dir.filePath(QStringLiteral("html"));
        QVERIFY(QFileInfo::exists(html)
                || QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/html"), html));
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        QList<QPointer<QWebEnginePage>> marked;
        int checked = 0;
        for (int round = 1; round <= kRounds; ++round) {
            const QString at = QStringLiteral("round %1: ").arg(round);
            QPointer<QWidget> w = Open(action, windowClass);
            QVERIFY2(w, qPrintable(at + "no window opened"));
            QList<QPointer<QWebEnginePage>> pages;
            QList<std::shared_ptr<QSignalSpy>> ends;
            PagesOf(w, pages, ends);
            if (pages.isEmpty()) {
                QVERIFY(Close(w, false));
                return; // no map page
            }
            QVERIFY2(Loaded(pages, ends, true), qPrintable(at + "the page does not load"));
            for (TMapViewController *c : w->findChildren<TMapViewController *>()) {
                QWebEnginePage *page = c->Page();
                if (!page)
                    continue;
                if (Seen(marked, page)) {
                    ++checked;
                    QCOMPARE(
                        c->EvaluateJavaScriptForTest(
                             QStringLiteral("JSON.stringify([window.name, sessionStorage.getItem('kept')])"), kWaitMs)
                            .toString(),
                        QStringLiteral("[\"\",null]"));
                }
                c->EvaluateJavaScriptForTest(
                    QStringLiteral("window.name = 'window before'; sessionStorage.setItem('kept', 'window before'); 1"),
                    kWaitMs);
                marked << page;
            }
            QVERIFY2(Close(w, false), qPrintable(at + "the window stays"));
            QVERIFY2(QTest::qWaitFor([&pages] { return LeftEmptied(pages); }, kWaitMs),
                     qPrintable(at + "the page left behind keeps loading"));
        }
        QVERIFY2(checked > 0, "no page marked here was taken again");
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestMapPagesKept t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_map_pages_kept.moc"
