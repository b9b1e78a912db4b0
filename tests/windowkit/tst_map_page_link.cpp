// The hand-shake of a map page with its window: the layers the page asks for, the
// loading state through the layers' and the page's reports, a failed load, and a
// new load starting the layers over; both layer rules, one table of message runs.
// And the page options that hand a page's calls to its window, never to a window
// that is gone or of another class; the page's word that it holds the operator's
// edits, kept in the window's edit session until a save or a new load.
#include <QTest>

#include "QuietMapPage.h"
#include "windowkit/MapPageLink.h"

namespace {

struct TMessage
{
    QString Name;
    QVariantList Args;
};

} // namespace

// A map window as the page options see it: its page calls and a failed load.
class TPageWindow : public QWidget
{
    Q_OBJECT
public:
    QStringList Calls;
    int Failures = 0;
    bool PageMessage(const QString &name, const QVariantList &args)
    {
        Calls << name + QLatin1Char(':') + args.value(0).toString();
        return true;
    }
    void PageLoadFailed() { ++Failures; }
};

// A window whose page never fails to it (it has no PageLoadFailed).
class TPlainPageWindow : public QWidget
{
    Q_OBJECT
public:
    QStringList Calls;
    bool PageMessage(const QString &name, const QVariantList &) { Calls << name; return true; }
};

class TstMapPageLink : public QObject
{
    Q_OBJECT

private slots:
    void loadingFollowsTheRuns_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QList<TMessage>>("run");
        QTest::addColumn<bool>("loading");

        const auto link = TMessage{QStringLiteral("loadEndEx"), {QStringLiteral("link")}};
        const auto node = TMessage{QStringLiteral("loadEndEx"), {QStringLiteral("node")}};
        const auto other = TMessage{QStringLiteral("loadEndEx"), {QStringLiteral("tfdt")}};
        const auto end = TMessage{QStringLiteral("loadEnd"), {}};
        const int follows = TMapPageLink::lrFollowsLayers;
        const int ends = TMapPageLink::lrEndsWithLayers;

        QTest::newRow("nothing yet") << follows << QList<TMessage>{} << true;
        QTest::newRow("link alone") << follows << QList<TMessage>{link} << true;
        QTest::newRow("node alone") << follows << QList<TMessage>{node} << true;
        QTest::newRow("link then node") << follows << QList<TMessage>{link, node} << false;
        QTest::newRow("node then link") << follows << QList<TMessage>{node, link} << false;
        // Any word other than "link" counts as the node layer.
        QTest::newRow("another word for the nodes") << follows << QList<TMessage>{other, link} << false;
        QTest::newRow("link twice") << follows << QList<TMessage>{link, link} << true;
        QTest::newRow("page end") << follows << QList<TMessage>{end} << false;
        // A layer alone after the page's end loads again until the other arrives.
        QTest::newRow("end then one layer") << follows << QList<TMessage>{end, link} << true;
        QTest::newRow("end then both layers") << follows << QList<TMessage>{end, node, link} << false;

        QTest::newRow("monitor: link alone") << ends << QList<TMessage>{link} << true;
        QTest::newRow("monitor: both layers") << ends << QList<TMessage>{node, link} << false;
        QTest::newRow("monitor: page end") << ends << QList<TMessage>{end} << false;
        // The monitor's layers only ever end the loading.
        QTest::newRow("monitor: end then one layer") << ends << QList<TMessage>{end, link} << false;
    }

    void loadingFollowsTheRuns()
    {
        QFETCH(int, rule);
        QFETCH(QList<TMessage>, run);
        QFETCH(bool, loading);
        TRecordingLoadPage page;
        page.Loading = true;
        TMapPageLink link(static_cast<TMapPageLink::TLayerRule>(rule));
        for (const TMessage &m : run)
            QCOMPARE(link.Handle(m.Name, m.Args, &page, nullptr, TMapPageHost{}), TMapPageLink::psLoadStep);
        QCOMPARE(page.IsLoading(), loading);
    }

    // A page that draws node, link and detector layers ends after the three of
    // them, whatever order they come in; its own "loadEnd" and a layer it does not
    // draw change nothing, a loader that failed counts as its layer's end, and a
    // new load waits for all three again.
    void aPageOfNamedLayersEndsAfterEachOfThem_data()
    {
        QTest::addColumn<QList<TMessage>>("run");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<bool>("loading");

        const auto node = TMessage{QStringLiteral("loadEndEx"), {QStringLiteral("node")}};
        const auto link = TMessage{QStringLiteral("loadEndEx"), {QStringLiteral("link")}};
        const auto tfdt = TMessage{QStringLiteral("loadEndEx"), {QStringLiteral("tfdt")}};
        const auto tcdv = TMessage{QStringLiteral("loadEndEx"), {QStringLiteral("tcdv")}};
        const auto end = TMessage{QStringLiteral("loadEnd"), {}};

        QTest::newRow("nothing yet") << QList<TMessage>{} << QStringList{} << true;
        QTest::newRow("the page's end alone") << QList<TMessage>{end} << QStringList{} << true;
        QTest::newRow("node and link") << QList<TMessage>{node, link} << QStringList{} << true;
        QTest::newRow("page end, node and link") << QList<TMessage>{end, node, link} << QStringList{} << true;
        QTest::newRow("all three") << QList<TMessage>{node, link, tfdt} << QStringList{} << false;
        QTest::newRow("all three, another order") << QList<TMessage>{tfdt, node, link} << QStringList{} << false;
        QTest::newRow("all three, then the page's end")
            << QList<TMessage>{node, link, tfdt, end} << QStringList{} << false;
        QTest::newRow("one layer three times") << QList<TMessage>{link, link, link} << QStringList{} << true;
        QTest::newRow("a layer it does not draw") << QList<TMessage>{node, link, tcdv} << QStringList{} << true;
        QTest::newRow("the detectors' loader failed")
            << QList<TMessage>{node, link} << QStringList{QStringLiteral("tfdt")} << false;
        QTest::newRow("every loader failed") << QList<TMessage>{}
                                             << QStringList{QStringLiteral("node"), QStringLiteral("link"),
                                                            QStringLiteral("tfdt")}
                                             << false;
    }

    void aPageOfNamedLayersEndsAfterEachOfThem()
    {
        QFETCH(QList<TMessage>, run);
        QFETCH(QStringList, failed);
        QFETCH(bool, loading);
        TRecordingLoadPage page;
        page.Loading = true;
        TMapPageLink link(QStringList{QStringLiteral("node"), QStringLiteral("link"), QStringLiteral("tfdt")});
        for (const TMessage &m : run) {
            QCOMPARE(link.Handle(m.Name, m.Args, &page, nullptr, TMapPageHost{}), TMapPageLink::psLoadStep);
            QCOMPARE(link.LastLayer(), m.Args.value(0).toString());
        }
        for (const QString &layer : failed)
            link.LayerEnded(layer, &page);
        QCOMPARE(page.IsLoading(), loading);
        QCOMPARE(link.LayersArrived(), !loading);

        link.Restart();
        page.Load(QString());
        QVERIFY(!link.LayersArrived());
        QVERIFY(link.LastLayer().isEmpty());
        for (const TMessage &m : {run.value(0), run.value(1)})
            link.Handle(m.Name, m.Args, &page, nullptr, TMapPageHost{});
        QVERIFY(page.IsLoading());
    }

    void theLayersOfTheAreaAreAskedOfTheHost()
    {
        QWidget window;
        QStringList areas;
        QList<QWidget *> windows;
        TMapPageHost host;
        host.StartLayerThreads = [&](const QString &area, QWidget *w) {
            areas << area;
            windows << w;
        };
        TRecordingLoadPage page;
        page.Loading = true;
        TMapPageLink link;
        const QString area = QStringLiteral("37.5,126.9,37.6,127.1");
        QCOMPARE(link.Handle(QStringLiteral("getLimitedNodeLink"), {area}, &page, &window, host),
                 TMapPageLink::psLayersAsked);
        QCOMPARE(areas, QStringList{area});
        QCOMPARE(windows, QList<QWidget *>{&window});
        // Asking for layers is no report: the page still loads and no script ran.
        QVERIFY(page.IsLoading());
        QVERIFY(page.Scripts.isEmpty());
        // A host without layer threads: the request is still the hand-shake's.
        QCOMPARE(link.Handle(QStringLiteral("getLimitedNodeLink"), {area}, &page, &window, TMapPageHost{}),
                 TMapPageLink::psLayersAsked);
    }

    void otherMessagesAreTheWindowsOwn()
    {
        TRecordingLoadPage page;
        page.Loading = true;
        TMapPageLink link;
        for (const QString &name : {QStringLiteral("mouseMove"), QStringLiteral("drawSA"), QStringLiteral("loadend"),
                                    QStringLiteral("saveToDBEx"), QString()}) {
            QCOMPARE(link.Handle(name, {QStringLiteral("link")}, &page, nullptr, TMapPageHost{}),
                     TMapPageLink::psNotMine);
        }
        QVERIFY(page.IsLoading());
        QVERIFY(!link.LayersArrived());
        QCOMPARE(TMapPageLink::Messages(), (QStringList{QStringLiteral("getLimitedNodeLink"),
                                                        QStringLiteral("loadEndEx"), QStringLiteral("loadEnd")}));
    }

    void aNewLoadWaitsForBothLayersAgain()
    {
        TRecordingLoadPage page;
        page.Loading = true;
        TMapPageLink link;
        link.Handle(QStringLiteral("loadEndEx"), {QStringLiteral("link")}, &page, nullptr, TMapPageHost{});
        link.Handle(QStringLiteral("loadEndEx"), {QStringLiteral("node")}, &page, nullptr, TMapPageHost{});
        QVERIFY(!page.IsLoading());
        link.Restart();
        page.Load(QString());
        QVERIFY(!link.LayersArrived());
        link.Handle(QStringLiteral("loadEndEx"), {QStringLiteral("node")}, &page, nullptr, TMapPageHost{});
        QVERIFY(page.IsLoading());
        link.Handle(QStringLiteral("loadEndEx"), {QStringLiteral("link")}, &page, nullptr, TMapPageHost{});
        QVERIFY(!page.IsLoading());
    }

    void aFailedLoadEndsTheLoadingAndNoPageIsSafe()
    {
        TRecordingLoadPage page;
        page.Loading = true;
        TMapPageLink::Failed(&page);
        QVERIFY(!page.IsLoading());
        TMapPageLink::Failed(nullptr);
        // A window whose host made no page still takes its messages.
        TMapPageLink link;
        QCOMPARE(link.Handle(QStringLiteral("loadEndEx"), {QStringLiteral("link")}, nullptr, nullptr, TMapPageHost{}),
                 TMapPageLink::psLoadStep);
        QCOMPARE(link.Handle(QStringLiteral("loadEnd"), {}, nullptr, nullptr, TMapPageHost{}),
                 TMapPageLink::psLoadStep);
    }

    // "pageDirty" makes the page a dirty member of the window's session, without
    // touching the loading; a save or a redraw from the database and a new load of
    // the page end it; a window without the link's member never sees it.
    void pageEditsCountInTheSessionUntilSavedOrLoadedAgain()
    {
        TRecordingLoadPage page;
        page.Loading = true;
        TMapPageLink link;
        TEditSession session;
        session.Add(PageEditsMember(&link));
        QVERIFY(!session.Dirty());
        QCOMPARE(link.Handle(QStringLiteral("pageDirty"), {}, &page, nullptr, TMapPageHost{}),
                 TMapPageLink::psPageEdited);
        QVERIFY(page.IsLoading());
        QVERIFY(session.Dirty());
        QCOMPARE(session.DirtyMembers(), QList<int>{0});
        link.PageSaved();
        QVERIFY(!session.Dirty());
        link.Handle(QStringLiteral("pageDirty"), {}, &page, nullptr, TMapPageHost{});
        link.Handle(QStringLiteral("loadEnd"), {}, &page, nullptr, TMapPageHost{});
        QVERIFY(session.Dirty()); // the page's end of loading keeps its edits
        link.Restart();
        QVERIFY(!session.Dirty());
        TEditSession unlinked;
        unlinked.Add(PageEditsMember(nullptr));
        QVERIFY(!unlinked.Dirty());
    }

    void thePageOptionsReachTheWindowWhileItLives()
    {
        auto *window = new TPageWindow;
        const TLinkedPageOptions o = WindowPageOptions<TPageWindow>(window);
        QVERIFY(o.OnMessage && o.OnFailed);
        o.OnMessage(QStringLiteral("loadEndEx"), {QStringLiteral("link")});
        o.OnMessage(QStringLiteral("drawSA"), {});
        o.OnFailed();
        QCOMPARE(window->Calls, (QStringList{QStringLiteral("loadEndEx:link"), QStringLiteral("drawSA:")}));
        QCOMPARE(window->Failures, 1);
        // The page may call after its window is gone: nothing runs.
        delete window;
        o.OnMessage(QStringLiteral("loadEnd"), {});
        o.OnFailed();

        // A window of another class gets nothing.
        TPlainPageWindow other;
        const TLinkedPageOptions wrong = WindowPageOptions<TPageWindow>(&other);
        wrong.OnMessage(QStringLiteral("loadEnd"), {});
        QVERIFY(other.Calls.isEmpty());
    }

    void aWindowWithoutAFailureHandlerGetsNoneSet()
    {
        TPlainPageWindow window;
        const TLinkedPageOptions o = WindowPageOptions<TPlainPageWindow>(&window);
        QVERIFY(o.OnMessage);
        QVERIFY(!o.OnFailed);
        o.OnMessage(QStringLiteral("loadEnd"), {});
        QCOMPARE(window.Calls, QStringList{QStringLiteral("loadEnd")});
    }
};

Q_DECLARE_METATYPE(TMessage)

QTEST_MAIN(TstMapPageLink)
#include "tst_map_page_link.moc"
