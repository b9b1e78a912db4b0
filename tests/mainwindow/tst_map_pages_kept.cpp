// A console that runs for weeks opens and closes its map windows all day, and the
// browser runtime keeps a little of every page it has made, for good. So the pages
// of closed windows are kept and given to the next window with a map rather than
// made again. Every window the console can open (the main window's items and the
// registered window classes) that shows a map page is opened and closed round after
// round, on the console's real pages: over the rounds at most a few pages are made;
// a page left behind is in no window, and the window that takes it has nothing of
// the one before to go back to. Every other round frees the window at once, while
// its page still loads and calls (as the console's end does): the page lives on
// with its calls under way. A window without a map page ends its row at its first
// opening. Last, a page the next window takes holds no window name and no session
// storage of the window before, and a reply to a call of the window before that
// comes to the page it left reaches nothing of the next one (run after the others:
// it takes the kept pages by holders), and a window that loads its page again has
// nothing to go back to either. Each page takes seconds to load, so the
// windows are shared among several runs of the program (SC_ROW_SHARE=k/n: the k-th
// of n shares, each on a database of its own, so that they may run at once);
// without it one run takes them all.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "ConsoleUnderTest.h"
#include "WhenReady.h"
#include "foundation/JsEscape.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

// The share of the windows this run takes: {k, n}, k counted from 1 ({1, 1}: all).
std::pair<int, int> RowShare()
{
    const QStringList parts = qEnvironmentVariable("SC_ROW_SHARE").split(QLatin1Char('/'));
    const int share = parts.value(0).toInt();
    const int shares = parts.value(1).toInt();
    return share >= 1 && share <= shares ? std::pair{share, shares} : std::pair{1, 1};
}

// The run's database (a share's of its own).
QByteArray Database()
{
    const auto [share, shares] = RowShare();
    return shares > 1 ? QByteArray("tst_map_pages_kept_") + QByteArray::number(share)
                      : QByteArray("tst_map_pages_kept");
}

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
// The bound of a page's load.
constexpr int kLoadBoundMs = 20000;
// How long after it opened the operator closes a window seen to be the wrong one.
constexpr int kMomentMs = 200;

// The documents of the page's history, oldest first (and which it shows), for a
// failure that says where the page could go back to.
QString HistoryOf(QWebEnginePage *page)
{
    QStringList urls;
    QWebEngineHistory *h = page->history();
    const QList<QWebEngineHistoryItem> items = h->items();
    for (qsizetype i = 0; i < items.size(); ++i)
        urls << (i == h->currentItemIndex() ? QStringLiteral("[%1]") : QStringLiteral("%1"))
                    .arg(items.at(i).url().toString(QUrl::RemoveQuery));
    return urls.join(QStringLiteral(" > "));
}

bool Seen(const QList<QPointer<QWebEnginePage>> &pages, QWebEnginePage *page)
{
    for (const QPointer<QWebEnginePage> &p : pages)
        if (p && p == page)
            return true;
    return false;
}

// The pages not among `seen` (pages made since), added to it.
int NotSeenBefore(const QList<QPointer<QWebEnginePage>> &pages, QList<QPointer<QWebEnginePage>> &seen)
{
    int made = 0;
    for (const QPointer<QWebEnginePage> &p : pages)
        if (!Seen(seen, p)) {
            ++made;
            seen << p;
        }
    return made;
}

} // namespace

class TestMapPagesKept : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

    // The windows shown before a row began.
    QSet<QWidget *> FShownBefore;

    template <typename Done> static bool WaitUntil(Done done, int ms = kWaitMs)
    {
        return TestSteps::WaitUntil(std::move(done), ms);
    }

    // What the window before may have left in the page's browsing context: its
    // window name and its session storage entry, as JSON ("[\"\",null]": nothing).
    static QString LeftMarks(TMapViewController *c)
    {
        return c
            ->EvaluateJavaScriptForTest(QStringLiteral("JSON.stringify([window.name, sessionStorage.getItem('kept')])"),
                                        kWaitMs)
            .toString();
    }
    // Leaves both in the page, as a window may.
    static void LeaveMarks(TMapViewController *c)
    {
        c->EvaluateJavaScriptForTest(
            QStringLiteral("window.name = 'window before'; sessionStorage.setItem('kept', 'window before'); 1"),
            kWaitMs);
    }

    // A row for each window of this run's share.
    static void AddShareOfWindowRows()
    {
        const auto [share, shares] = RowShare();
        AddEveryWindowRows(share - 1, shares);
    }

    // Each page has ended a load since the window opened (`ends` counts them).
    static bool LoadedNow(const QList<QPointer<QWebEnginePage>> &pages, const QList<std::shared_ptr<QSignalSpy>> &ends)
    {
        for (qsizetype i = 0; i < pages.size(); ++i)
            if (pages.at(i) && (pages.at(i)->isLoading() || ends.at(i)->isEmpty()))
                return false;
        return true;
    }
    static bool Loaded(const QList<QPointer<QWebEnginePage>> &pages, const QList<std::shared_ptr<QSignalSpy>> &ends)
    {
        return WaitUntil([&] { return LoadedNow(pages, ends); });
    }

    // The pages of the window's views, and a count of the loads each ends. A page that
    // already shows a document of the window's own when the window is seen (a window
    // that keeps itself open while its page loads, or takes a page loaded for it
    // beforehand) counts that load as ended. Shows: the document the page went to, not
    // the one it was asked for, which a page names before its load starts.
    static void PagesOf(QWidget *w, QList<QPointer<QWebEnginePage>> &pages, QList<std::shared_ptr<QSignalSpy>> &ends)
    {
        for (QWebEngineView *v : w->findChildren<QWebEngineView *>())
            if (QWebEnginePage *p = v->page()) {
                pages << p;
                ends << std::make_shared<QSignalSpy>(p, &QWebEnginePage::loadFinished);
                if (!p->isLoading() && p->history()->currentItem().url().isLocalFile())
                    ends.last()->append(QList<QVariant>{true});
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

    // Closes the window as the operator's click does: inside the console's loop. A
    // close made with no loop running (here, between the steps of a test) has Qt keep
    // the window's deletion for a loop that never comes, every loop started
    // afterwards running deeper than where it was asked: the window would stay,
    // hidden, for good.
    template <typename W> static void CloseAsOperator(const QPointer<W> &w)
    {
        bool closed = false;
        if (w)
            QTimer::singleShot(0, w, [&closed, w] {
                w->close();
                closed = true;
            });
        (void)WaitUntil([&] { return closed || !w; });
    }

    // Closes the window as the operator does, and waits until it has gone. A window
    // its opener keeps after it is closed (a modal one, freed after its loop), or one
    // that keeps refusing because its page never ends its loading in this console
    // (the plan sheet's waits for data no test city has), is freed as the opener or
    // the console's end does; `atOnce` frees it so without closing it first.
    static bool Close(QPointer<QWidget> w, bool atOnce)
    {
        if (w && !atOnce)
            CloseAsOperator(w);
        if (w) {
            w->hide();
            w->deleteLater();
        }
        return WaitUntil([&w] { return !w; });
    }

    // The window's pages and the ends of their loads (PagesOf); a window without a
    // map page is closed, and its row ends (false).
    static bool WithMapPages(QPointer<QWidget> w, QList<QPointer<QWebEnginePage>> &pages,
                             QList<std::shared_ptr<QSignalSpy>> &ends)
    {
        PagesOf(w, pages, ends);
        if (!pages.isEmpty())
            return true;
        if (!Close(w, false))
            QTest::qFail("the window stays", __FILE__, __LINE__);
        return false;
    }

    // The group and intersection selected, and no page of a closed window still
    // being emptied: a row starts with the kept pages settled.
    bool SelectedWithNoPageBeingEmptied()
    {
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        return WaitUntil([] { return !ClosedPageBeingEmptied(); });
    }

    // The window opened with the kept pages settled, and its pages (PagesOf); null when
    // none opened or none could be settled (the row has failed), or when it has no map
    // page (closed: its row ends).
    QPointer<QWidget> OpenWithMapPages(const QString &action, const QString &windowClass,
                                       QList<QPointer<QWebEnginePage>> &pages, QList<std::shared_ptr<QSignalSpy>> &ends)
    {
        if (!SelectedWithNoPageBeingEmptied()) {
            QTest::qFail("a page of a closed window is being emptied for good", __FILE__, __LINE__);
            return {};
        }
        QPointer<QWidget> w = Open(action, windowClass);
        if (!w) {
            QTest::qFail("no window opened", __FILE__, __LINE__);
            return {};
        }
        return WithMapPages(w, pages, ends) ? w : QPointer<QWidget>();
    }

    // Holders that take every page kept from before (until one makes its own): the
    // next window makes a page of its own, or takes the page of a window closed
    // meanwhile.
    static std::vector<std::unique_ptr<QWidget>> HoldKeptPages()
    {
        std::vector<std::unique_ptr<QWidget>> holders;
        while (holders.size() < 8) {
            auto holder = std::make_unique<QWidget>();
            auto *c = new TMapViewController(holder.get(), holder.get(), QUrl(), {});
            const bool made = c->Page() && c->Page()->url().isEmpty();
            holders.push_back(std::move(holder));
            if (made)
                break;
        }
        return holders;
    }

    // The first arguments of the page's calls of `name`, noted in *calls while
    // `context` lives.
    static void NoteCalls(TMapViewController *c, QObject *context, const QString &name, QStringList *calls)
    {
        connect(c, &TMapViewController::nativeCall, context,
                [calls, name](const QString &called, const QVariantList &args, bool) {
                    if (called == name)
                        *calls << args.value(0).toString();
                });
    }

private slots:
    void initTestCase()
    {
        // A page whose load never ends in this city (the plan sheet's) fails sooner.
        SetPageLoadBoundForTest(kLoadBoundMs);
        const QString failed = StartConsole(Database().constData(), kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The console's own pages (html/ of the build), not empty documents: their
        // scripts call the window while they load, and what a page keeps is the page's.
        const QString html = folder->dir.filePath(QStringLiteral("html"));
        QVERIFY(QFileInfo::exists(html)
                || QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/html"), html));
    }

    void cleanupTestCase() { StopConsole(); }

    // A row that failed leaves its windows open: they go here, as the console's end
    // frees them, so that the next row opens windows of its own (a one-instance window
    // left open would only be brought to the front) with the kept pages settled.
    void init() { FShownBefore = ShownWindows(); }
    void cleanup()
    {
        QList<QPointer<QWidget>> left; // (a window may take others it owns with it)
        for (QWidget *w : ShownWindows() - FShownBefore)
            left << w;
        for (const QPointer<QWidget> &w : std::as_const(left))
            QVERIFY2(Close(w, false), "a window left open stays");
        QVERIFY2(WaitUntil([] { return !ClosedPageBeingEmptied(); }), "a page is being emptied for good");
    }

    void everyMapWindowTakesAKeptPage_data() { AddShareOfWindowRows(); }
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
            if (!WithMapPages(w, pages, ends))
                return; // no map page: closed
            made += NotSeenBefore(pages, seen);
            const QString at = QStringLiteral("round %1: ").arg(round);
            if (atOnce) {
                // Freed as its page first calls the window (its further calls under way),
                // or once it has loaded where it calls nothing.
                bool called = false;
                for (TMapViewController *c : w->findChildren<TMapViewController *>())
                    connect(c, &TMapViewController::nativeCall, w, [&called] { called = true; });
                (void)WaitUntil([&] { return called || LoadedNow(pages, ends); });
            } else {
                // The document of the window before is gone from the history with it.
                QVERIFY2(Loaded(pages, ends), qPrintable(at + "the page does not load"));
                for (const QPointer<QWebEnginePage> &p : pages)
                    QVERIFY2(
                        p && !p->history()->canGoBack(),
                        qPrintable(at + "the page goes back to another window's: " + (p ? HistoryOf(p) : QString())));
            }
            QVERIFY2(Close(w, atOnce), qPrintable(at + "the window stays"));
            // A page left behind is in no window; the next window takes it once it has
            // been emptied (the one of a window freed at once as well).
            for (const QPointer<QWebEnginePage> &p : pages)
                QVERIFY2(!p || !QWebEngineView::forPage(p), qPrintable(at + "the page stays in a view"));
            QVERIFY2(WaitUntil([&pages] {
                         for (const QPointer<QWebEnginePage> &p : pages)
                             if (p && p->isLoading())
                                 return false;
                         return !ClosedPageBeingEmptied();
                     }),
                     qPrintable(at + "the page left behind keeps loading"));
        }
        QVERIFY2(made <= kMostPagesMade,
                 qPrintable(QStringLiteral("%1 browser pages made over %2 openings of %3")
                                .arg(made)
                                .arg(kRounds)
                                .arg(windowClass)));
    }

    // Each round leaves a window name and an entry of the session storage in every
    // page of the window (the console's real pages); a page the next window takes
    // holds neither once that window's document has loaded. Rounds enough for a
    // page marked here to be taken again, whatever pages were kept before.
    void keptPageHoldsNothingOfTheWindowBefore_data() { AddShareOfWindowRows(); }
    void keptPageHoldsNothingOfTheWindowBefore()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        QList<QPointer<QWebEnginePage>> marked;
        int checked = 0;
        for (int round = 1; round <= kRounds; ++round) {
            const QString at = QStringLiteral("round %1: ").arg(round);
            QPointer<QWidget> w = Open(action, windowClass);
            QVERIFY2(w, qPrintable(at + "no window opened"));
            QList<QPointer<QWebEnginePage>> pages;
            QList<std::shared_ptr<QSignalSpy>> ends;
            if (!WithMapPages(w, pages, ends))
                return; // no map page: closed
            QVERIFY2(Loaded(pages, ends), qPrintable(at + "the page does not load"));
            for (TMapViewController *c : w->findChildren<TMapViewController *>()) {
                QWebEnginePage *page = c->Page();
                if (!page)
                    continue;
                if (Seen(marked, page)) {
                    ++checked;
                    QCOMPARE(LeftMarks(c), QStringLiteral("[\"\",null]"));
                }
                LeaveMarks(c);
                marked << page;
            }
            QVERIFY2(Close(w, false), qPrintable(at + "the window stays"));
            QVERIFY2(WaitUntil([&pages] { return LeftEmptied(pages); }),
                     qPrintable(at + "the page left behind keeps loading"));
        }
        QVERIFY2(checked > 0, "no page marked here was taken again");
    }

    // A window opened at once after the one before closed, while that one's page is
    // still being emptied, takes that page rather than making one (the browser
    // runtime keeps a little of every page made): its own document loads in it once
    // it is empty, with nothing of the window before to go back to, and no window
    // name or session storage of it.
    void windowOpenedAsTheOneBeforeClosesTakesItsPage_data() { AddShareOfWindowRows(); }
    void windowOpenedAsTheOneBeforeClosesTakesItsPage()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        QVERIFY(SelectedWithNoPageBeingEmptied());
        QList<QPointer<QWebEnginePage>> seen, left; // left: the pages of the window before
        int made = 0;
        for (int round = 1; round <= kRounds; ++round) {
            const QString at = QStringLiteral("round %1: ").arg(round);
            QPointer<QWidget> w = Open(action, windowClass);
            QVERIFY2(w, qPrintable(at + "no window opened"));
            // Loaded: each page the window before showed has ended a load of this
            // window's own document (until it is emptied it shows that one's); any
            // other page, a document of its own (one made ready for it).
            QList<QPointer<QWebEnginePage>> pages;
            QList<std::shared_ptr<QSignalSpy>> ends;
            const bool mapPage = WithMapPages(w, pages, ends);
            QList<int> own(pages.size(), 0);
            for (qsizetype i = 0; i < pages.size(); ++i) {
                QWebEnginePage *p = pages.at(i);
                if (!Seen(left, p) && !p->isLoading() && p->url().isLocalFile())
                    own[i] = 1;
                connect(p, &QWebEnginePage::loadFinished, w, [p, i, &own] {
                    if (p->url().isLocalFile())
                        ++own[i];
                });
            }
            const auto ownLoaded = [&] {
                return LoadedNow(pages, ends) && std::all_of(own.cbegin(), own.cend(), [](int n) { return n > 0; });
            };
            if (!mapPage)
                return; // no map page: closed
            made += NotSeenBefore(pages, seen);
            QVERIFY2(WaitUntil(ownLoaded), qPrintable(at + "the page does not load"));
            for (TMapViewController *c : w->findChildren<TMapViewController *>()) {
                QWebEnginePage *page = c->Page();
                if (!page)
                    continue;
                QVERIFY2(!page->history()->canGoBack(),
                         qPrintable(at + "the page goes back to another window's: " + HistoryOf(page)));
                QCOMPARE(LeftMarks(c), QStringLiteral("[\"\",null]"));
                LeaveMarks(c);
            }
            // The next window opens while this one's page is being emptied.
            QVERIFY2(Close(w, false), qPrintable(at + "the window stays"));
            left = pages;
        }
        QVERIFY2(
            made <= kMostPagesMade,
            qPrintable(QStringLiteral("%1 browser pages made over %2 openings of %3, each as the one before closed")
                           .arg(made)
                           .arg(kRounds)
                           .arg(windowClass)));
    }

private:
    // The moments of a window's page at which the operator closes the window.
    enum TCloseMoment {
        cmAtOnce, // as it opens
        cmAtLoadStart, // as its page starts a load
        cmAfterAMoment, // 200 ms after it opened (wherever its page has got to by then)
        cmAtFirstCall, // as its page first calls the window
        cmAtLoadEnd, // as its page ends a load (its layers and calls may follow)
    };
    static void AddShareOfWindowRowsAtEveryMoment()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("moment");
        QTest::addColumn<QString>("nextAction");
        QTest::addColumn<QString>("nextClass");
        const auto [share, shares] = RowShare();
        int at = 0;
        const struct
        {
            const char *name;
            TCloseMoment moment;
        } moments[] = {{"closed at once", cmAtOnce},
                       {"closed at its load start", cmAtLoadStart},
                       {"closed 200 ms after it opened", cmAfterAMoment},
                       {"closed at its first page call", cmAtFirstCall},
                       {"closed at its load end", cmAtLoadEnd}};
        // The next window: another of the same menu item, or an intersection monitor.
        const QString monitor = QStringLiteral("actOpenTCDV_M");
        for (const auto &[action, windowClass] : EveryWindow())
            if (at++ % shares == share - 1)
                for (const auto &m : moments)
                    for (const bool same : {true, false})
                        QTest::addRow("%s, %s, %s", qPrintable(action.isEmpty() ? windowClass : action), m.name,
                                      same ? "the same opened next" : "a monitor opened next")
                            << action << windowClass << int(m.moment) << (same ? action : monitor)
                            << (same ? windowClass : QStringLiteral("TfrmTCDV_M"));
    }

    // The window shows its own map, or says why: each of its pages has called it (its
    // own document: nothing of another reaches it) and ended its loading, or ended
    // it with the notice that its map could not be loaded or is late. Empty when so, else what
    // is wrong.
    static QString ShowsOwnMap(QWidget *w, const QSet<TMapViewController *> &called)
    {
        if (!w)
            return QStringLiteral("the window is gone");
        for (TMapViewController *c : w->findChildren<TMapViewController *>()) {
            QWebEnginePage *p = c->Page();
            if (!p)
                continue;
            const auto *notice = w->findChild<QWidget *>(QStringLiteral("FLoadFailedNotice"));
            const auto *late = w->findChild<QWidget *>(QStringLiteral("FLateNotice"));
            const bool saysWhy = (notice && notice->isVisible()) || (late && late->isVisible());
            if (c->IsLoading())
                return QStringLiteral("its page %1 still loads, showing %2")
                    .arg(c->MapURLForTest().fileName(), p->url().toString());
            if (!saysWhy && (!called.contains(c) || !p->url().isLocalFile()))
                return QStringLiteral("its page %1 shows %2 and never called it")
                    .arg(c->MapURLForTest().fileName(), p->url().toString());
        }
        return QString();
    }

private slots:
    // Every map window, closed by the operator at each moment of its page's load
    // (and 200 ms after it opened, wherever that falls), and the next one opened at
    // once (from the same menu item, or an intersection monitor): the next shows its
    // own map within a bound (or says that it could not be loaded), and the one
    // closed is gone once its load has ended, however it ended; a window that refuses
    // its close while its page loads refuses it only until then. No page stays
    // "being emptied".
    void nextWindowShowsItsOwnMapWheneverTheOneBeforeClosed_data() { AddShareOfWindowRowsAtEveryMoment(); }
    void nextWindowShowsItsOwnMapWheneverTheOneBeforeClosed()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        QFETCH(int, moment);
        QFETCH(QString, nextAction);
        QFETCH(QString, nextClass);
        QList<QPointer<QWebEnginePage>> pages;
        QList<std::shared_ptr<QSignalSpy>> ends;
        QPointer<QWidget> first = OpenWithMapPages(action, windowClass, pages, ends);
        if (!first)
            return;
        // The moment comes as the page brings it (a page that has got past it already
        // is closed at once).
        bool now = moment == cmAtOnce;
        // The operator who sees it was the wrong window: the close lands wherever the
        // page has got to by then, and every outcome below holds at any such point.
        if (moment == cmAfterAMoment)
            QTimer::singleShot(kMomentMs, first, [&now] { now = true; });
        for (TMapViewController *c : first->findChildren<TMapViewController *>()) {
            if (moment == cmAtFirstCall)
                connect(c, &TMapViewController::nativeCall, first, [&now] { now = true; });
            if (QWebEnginePage *p = c->Page()) {
                if (moment == cmAtLoadStart)
                    connect(p, &QWebEnginePage::loadStarted, first, [&now] { now = true; });
                if (moment == cmAtLoadEnd)
                    connect(p, &QWebEnginePage::loadFinished, first,
                            [&now, p] { now = now || p->url().isLocalFile(); });
            }
        }
        (void)WaitUntil([&] { return now || !first; });
        QVERIFY2(first, "the window went by itself");
        CloseAsOperator(first);
        // The operator's next click comes in a later turn: a window that went is freed
        // by then.
        if (first && !first->isVisible())
            QVERIFY2(Close(first, false), "the window closed stays");
        QPointer<QWidget> next = Open(nextAction, nextClass);
        if (!next && first && first->isVisible() && nextClass == windowClass)
            next = first; // it refused its close: its menu item brings it to the front
        QVERIFY2(next, "no next window opened");
        QSet<TMapViewController *> called;
        for (TMapViewController *c : next->findChildren<TMapViewController *>())
            connect(c, &TMapViewController::nativeCall, next, [&called, c] { called.insert(c); });
        QString wrong;
        QVERIFY2(WaitUntil([&] { return (wrong = ShowsOwnMap(next, called)).isEmpty(); }),
                 qPrintable("the next window does not show its own map: " + wrong));
        // The one closed is gone once its load has ended.
        const auto closedOnceLoaded = [](QPointer<QWidget> &w) {
            if (!WaitUntil([&w] {
                    if (!w || !w->isVisible())
                        return true;
                    for (TMapViewController *c : w->findChildren<TMapViewController *>())
                        if (c->IsLoading())
                            return false;
                    return true;
                }))
                return QStringLiteral("its page loads for good");
            CloseAsOperator(w);
            if (!WaitUntil([&w] { return !w || !w->isVisible(); }))
                return QStringLiteral("it refuses its close for good");
            if (w && !Close(w, false)) // hidden: freed as its opener does
                return QStringLiteral("it stays");
            return QString();
        };
        if (first != next)
            QVERIFY2((wrong = closedOnceLoaded(first)).isEmpty(), qPrintable("the window closed first: " + wrong));
        QVERIFY2((wrong = closedOnceLoaded(next)).isEmpty(), qPrintable("the next window: " + wrong));
        // Its menu item opens a new one.
        QPointer<QWidget> again = Open(action, windowClass);
        QVERIFY2(again, "its menu item opens no window");
        QVERIFY2(Close(again, true), "the window opened again stays");
        QVERIFY2(WaitUntil([] { return !ClosedPageBeingEmptied(); }), "a page is being emptied for good");
    }

    // A window freed at once while its page's calls to the console are under way,
    // and the next window taking that page: the replies of the window before reach
    // nothing of the next one. Its page prints no error when a reply to a call of the
    // document before comes to it (the channel sends its replies to the page's
    // document of the moment; one for a call the document does not hold was
    // "channel.execCallbacks[message.id] is not a function"), the calls of the
    // window before reach none of its objects, and its own calls reach it. Pages
    // kept from before are taken by holders first, so that the next window takes the
    // page of the one freed.
    void repliesOfTheWindowBeforeReachNothingOfTheNext_data() { AddShareOfWindowRows(); }
    void repliesOfTheWindowBeforeReachNothingOfTheNext()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        QList<QPointer<QWebEnginePage>> pages;
        QList<std::shared_ptr<QSignalSpy>> ends;
        QPointer<QWidget> w = OpenWithMapPages(action, windowClass, pages, ends);
        if (!w)
            return;
        QVERIFY2(Loaded(pages, ends), "the page does not load");
        TMapViewController *before = nullptr;
        for (TMapViewController *c : w->findChildren<TMapViewController *>())
            if (!before && c->Page())
                before = c;
        QVERIFY(before);
        const QPointer<QWebEnginePage> page = before->Page();

        // A call of the page, and the reply the channel sent to it as the page got it.
        const QString name = QStringLiteral("bookmark"); // a function of every page
        QStringList calledBefore;
        NoteCalls(before, w, name, &calledBefore);
        before->ExecuteJavaScript(
            QStringLiteral("(function () {"
                           " var t = qt.webChannelTransport, on = t.onmessage;"
                           " window.keptReplies = [];"
                           " t.onmessage = function (m) {"
                           "  var d = typeof m.data === 'string' ? m.data : JSON.stringify(m.data);"
                           "  if (JSON.parse(d).type === 10) { window.keptReplies.push(d); }"
                           "  on.call(t, m); };"
                           " window.%1('before'); })(); 1")
                .arg(name));
        QVERIFY2(WaitUntil([&calledBefore] { return !calledBefore.isEmpty(); }), "the page's call does not come");
        QString reply;
        QVERIFY2(WaitUntil([&] {
                     reply
                         = before->EvaluateJavaScriptForTest(QStringLiteral("window.keptReplies.join('\\n')"), kWaitMs)
                               .toString()
                               .section(QLatin1Char('\n'), -1);
                     return !reply.isEmpty();
                 }),
                 "no reply to the page's call");

        std::vector<std::unique_ptr<QWidget>> holders = HoldKeptPages();
        // Freed with calls under way; the next window opens at once.
        before->ExecuteJavaScript(QStringLiteral("for (var i = 0; i < 100; ++i) { window.%1('before'); } 1").arg(name));
        QVERIFY2(Close(w, true), "the window stays");
        QPointer<QWidget> next = Open(action, windowClass);
        QVERIFY2(next, "no next window opened");
        TMapViewController *taker = nullptr;
        for (TMapViewController *c : next->findChildren<TMapViewController *>())
            if (c->Page() == page)
                taker = c;
        QVERIFY2(taker, "the next window does not take the page");
        QStringList errors, calls;
        connect(taker, &TMapViewController::consoleMessage, next,
                [&errors](int level, const QString &message, int line, const QString &source) {
                    if (level == QWebEnginePage::ErrorMessageLevel)
                        errors << QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
                });
        NoteCalls(taker, next, name, &calls);
        const QUrl own = taker->MapURLForTest();
        int loads = 0;
        connect(page, &QWebEnginePage::loadFinished, next, [&loads, own, p = page] {
            if (p && p->url() == own)
                ++loads;
        });
        QVERIFY2(WaitUntil([&] { return page && loads > 0 && !page->isLoading(); }),
                 "the next window's page does not load");
        holders.clear();
        taker->ExecuteJavaScript(QStringLiteral("window.%1('next'); 1").arg(name));
        QVERIFY2(WaitUntil([&calls] { return calls.contains(QStringLiteral("next")); }),
                 "the next window's page does not call it");
        // The reply to the call of the window before comes late, as the channel sent
        // it; the page's next call follows it.
        taker->ExecuteJavaScript(
            QStringLiteral("setTimeout(function () { qt.webChannelTransport.onmessage({data: %1}); });"
                           " setTimeout(function () { window.%2('after'); }); 1")
                .arg(JsStr(reply), name));
        QVERIFY2(WaitUntil([&calls] { return calls.contains(QStringLiteral("after")); }),
                 "the next window's page does not call it after the reply");
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(calls, (QStringList{QStringLiteral("next"), QStringLiteral("after")}));
        QVERIFY2(Close(next, false), "the next window stays");
        QVERIFY2(WaitUntil([] { return !ClosedPageBeingEmptied(); }), "the page left behind keeps loading");
    }

private:
    // When a window loads its page's document a second time (as a search, a refresh
    // or a reload after a save does).
    enum TSecondLoad {
        slOnceTheFirstEnded, // asked after the first load has ended
        slAsTheFirstStarts, // asked while the first is under way (which it cuts short)
    };
    static void AddShareOfWindowRowsWithSecondLoads()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("second");
        const auto [share, shares] = RowShare();
        int at = 0;
        const struct
        {
            const char *name;
            TSecondLoad second;
        } seconds[] = {{"loaded again once its first load ended", slOnceTheFirstEnded},
                       {"loaded again as its first load starts", slAsTheFirstStarts}};
        for (const auto &[action, windowClass] : EveryWindow())
            if (at++ % shares == share - 1)
                for (const auto &s : seconds)
                    QTest::addRow("%s, %s", qPrintable(action.isEmpty() ? windowClass : action), s.name)
                        << action << windowClass << int(s.second);
    }

    // A page of the window, loaded again by its controller at the moment `second`:
    // `again` counts the loads of a document of the window's own that ended well
    // since. A page that shows a document of the window's own already (not the window
    // before's, `left`: one loaded for it beforehand) has ended its first load.
    struct TLoadedAgain
    {
        TMapViewController *c = nullptr;
        QPointer<QWebEnginePage> page;
        bool asked = false;
        int again = 0;
    };
    static void LoadAgain(QWidget *w, TSecondLoad second, const QList<QPointer<QWebEnginePage>> &left,
                          const std::shared_ptr<TLoadedAgain> &l)
    {
        QWebEnginePage *p = l->page;
        const auto ask = [l] {
            if (std::exchange(l->asked, true) || !l->page)
                return;
            l->c->Load(l->page->requestedUrl());
        };
        // (Asked in a turn of its own: a load asked within the runtime's report of
        // another is no load of a window.)
        if (second == slAsTheFirstStarts)
            connect(
                p, &QWebEnginePage::loadStarted, w,
                [l, ask] {
                    if (l->page && l->page->requestedUrl().isLocalFile())
                        ask();
                },
                Qt::QueuedConnection);
        connect(p, &QWebEnginePage::loadFinished, w, [l, ask, second](bool ok) {
            if (!l->page || !l->page->url().isLocalFile())
                return;
            if (l->asked)
                l->again += ok ? 1 : 0;
            else if (second == slOnceTheFirstEnded)
                QTimer::singleShot(0, l->page, ask);
        });
        const bool loaded = !Seen(left, p) && !p->isLoading() && p->url().isLocalFile();
        const bool loading = p->isLoading() && p->requestedUrl().isLocalFile();
        if (loaded || (second == slAsTheFirstStarts && loading))
            ask();
    }

private slots:
    // A window that loads its page's document again (the plan sheet's search after the
    // load it made as it opened, say), whether the second load is asked after the
    // first ended or while it is under way, in a page it made (the first round's:
    // the pages kept from before are held meanwhile) and in one kept from the window
    // before (the second round's, taken as the first closes): once its loads have
    // ended, the page has nothing to go back to, neither the window before's document
    // nor its own first one.
    void windowLoadingItsPageAgainHasNothingToGoBackTo_data() { AddShareOfWindowRowsWithSecondLoads(); }
    void windowLoadingItsPageAgainHasNothingToGoBackTo()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        QFETCH(int, second);
        QVERIFY(SelectedWithNoPageBeingEmptied());
        QList<QPointer<QWebEnginePage>> left; // the pages of the window before
        // Held until the second round's window has taken the first one's page.
        std::vector<std::unique_ptr<QWidget>> holders = HoldKeptPages();
        for (int round = 1; round <= 2; ++round) {
            const QString at = QStringLiteral("round %1: ").arg(round);
            QPointer<QWidget> w = Open(action, windowClass);
            QVERIFY2(w, qPrintable(at + "no window opened"));
            QList<std::shared_ptr<TLoadedAgain>> loads;
            QList<QPointer<QWebEnginePage>> pages;
            for (TMapViewController *c : w->findChildren<TMapViewController *>())
                if (QWebEnginePage *p = c->Page()) {
                    loads << std::make_shared<TLoadedAgain>(TLoadedAgain{c, p});
                    LoadAgain(w, TSecondLoad(second), left, loads.last());
                    pages << p;
                }
            if (loads.isEmpty()) {
                QVERIFY2(Close(w, false), qPrintable(at + "the window stays"));
                return; // no map page
            }
            QVERIFY2(WaitUntil([&loads] {
                         return std::all_of(loads.cbegin(), loads.cend(), [](const auto &l) {
                             return !l->page || (l->again > 0 && !l->page->isLoading());
                         });
                     }),
                     qPrintable(at + "the page does not load again"));
            for (const auto &l : std::as_const(loads))
                QVERIFY2(!l->page->history()->canGoBack(),
                         qPrintable(at + "the page goes back to another document: " + HistoryOf(l->page)));
            QVERIFY2(Close(w, false), qPrintable(at + "the window stays"));
            left = pages;
        }
        holders.clear();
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
