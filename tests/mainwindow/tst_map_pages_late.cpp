// A map page that is late in a real window: every window the console can open (the
// main window's items and the registered window classes) that shows a map page is
// opened on the console's real pages by an operator of the least rights, while the
// page's calls to its window are held back by the test past the page's bound. The
// window says that its map is late, offers a reload and keeps what it loaded; when
// the page arrives the map is drawn in the same window and document (nothing opened
// again). The late notice's reload loads the page again. A window closed while its
// page never loads gives the page up at once. A window without a map page ends its
// row at its first opening.
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "ConsoleUnderTest.h"
#include "WhenReady.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

constexpr int kGroup = 2;
constexpr int kLc = 41;
// The bound of a page's load in this run: the pages are held back far longer.
constexpr int kLoadBoundMs = 1500;
// A bound on the test's own waits, only so that what never comes ends the wait.
constexpr int kWaitMs = 60000;

// Every document of the console's pages sends its calls to its window through the
// web channel's transport: the calls (invocations) wait in the document until the
// test lets them go (window.heldCallsGo()); the channel's own hand-shake passes. A
// document marks itself with a token of its own (window.heldDocument).
const char *const kHoldCalls = R"JS(
(function () {
  if (window.heldDocument) { return; }
  window.heldDocument = 'd' + Date.now() + Math.random();
  var held = [], open = false;
  function hold() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) { return false; }
    var t = qt.webChannelTransport, send = t.send;
    t.send = function (text) {
      var m = null;
      try { m = JSON.parse(text); } catch (e) { }
      if (!open && m && m.type === 6) { held.push(text); return; }
      send.call(t, text);
    };
    window.heldCallsGo = function () {
      open = true;
      held.splice(0).forEach(function (text) { send.call(t, text); });
      return true;
    };
    return true;
  }
  if (!hold()) { var again = setInterval(function () { if (hold()) { clearInterval(again); } }, 0); }
})();
)JS";

// The rows each item view of the window shows, by the view.
QHash<const QAbstractItemView *, int> ShownRows(QWidget *w)
{
    QHash<const QAbstractItemView *, int> rows;
    for (const QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
        if (v->model() && v->isVisible())
            rows.insert(v, v->model()->rowCount());
    return rows;
}

} // namespace

class TestMapPagesLate : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

    // The window's map pages (their controllers with a page).
    static QList<QPointer<TMapViewController>> MapPages(QWidget *w)
    {
        QList<QPointer<TMapViewController>> out;
        for (TMapViewController *c : w->findChildren<TMapViewController *>())
            if (c->Page())
                out << c;
        return out;
    }

    // Closes the window as the operator does, and waits until it has gone (a window
    // its opener keeps is freed as the opener does).
    static bool Close(QPointer<QWidget> w)
    {
        if (w) {
            w->close();
            QCoreApplication::processEvents();
        }
        if (w) {
            w->hide();
            w->deleteLater();
        }
        return TestSteps::WaitUntil([&w] { return !w; }, kWaitMs);
    }

    // The window with the selection of the run, opened with no page of a closed
    // window still being emptied, and its map pages; null (and closed) when it has none.
    QPointer<QWidget> OpenWithMapPages(const QString &action, const QString &windowClass,
                                       QList<QPointer<TMapViewController>> *pages)
    {
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        if (!TestSteps::WaitUntil([] { return !ClosedPageBeingEmptied(); }, kWaitMs)) {
            QTest::qFail("a page of a closed window is being emptied for good", __FILE__, __LINE__);
            return {};
        }
        QPointer<QWidget> w = Open(action, windowClass);
        if (!w) {
            QTest::qFail("no window opened", __FILE__, __LINE__);
            return {};
        }
        *pages = MapPages(w);
        if (pages->isEmpty()) {
            if (!Close(w))
                QTest::qFail("the window stays", __FILE__, __LINE__);
            return {};
        }
        // The operator looks at the map (on its tab where the window has tabs).
        for (const QPointer<TMapViewController> &c : *pages)
            for (QWidget *on = c->MapView(); on && on != w; on = on->parentWidget())
                if (auto *tabs
                    = qobject_cast<QTabWidget *>(on->parentWidget() ? on->parentWidget()->parentWidget() : nullptr);
                    tabs && tabs->indexOf(on) >= 0)
                    tabs->setCurrentWidget(on);
        return w;
    }

    // The document the page shows now (its token), empty while it has none.
    static QString Document(TMapViewController *c)
    {
        return c->EvaluateJavaScriptForTest(QStringLiteral("window.heldDocument || ''"), kWaitMs).toString();
    }

    // The page's held calls go to its window.
    static bool LetGo(TMapViewController *c)
    {
        return c
            ->EvaluateJavaScriptForTest(QStringLiteral("window.heldCallsGo ? window.heldCallsGo() : false"), kWaitMs)
            .toBool();
    }

    // Empty when the window says that its map is late and offers a reload that it can
    // press, else what is wrong.
    static QString SaysLate(QWidget *w)
    {
        const auto *notice = w->findChild<QWidget *>(QStringLiteral("FLateNotice"));
        if (!notice || !notice->isVisible())
            return QStringLiteral("no notice that the map is late");
        const auto *text = notice->findChild<QLabel *>(QStringLiteral("FLateText"));
        if (!text || text->text() != QStringLiteral("지도가 늦어지고 있습니다. 도착하는 대로 그립니다."))
            return QStringLiteral("the notice says \"%1\"").arg(text ? text->text() : QString());
        const auto *reload = notice->findChild<QPushButton *>(QStringLiteral("FLateReload"));
        if (!reload || !reload->isVisible() || !reload->isEnabled())
            return QStringLiteral("no reload offered");
        if (reload->text() != QStringLiteral("지도 다시 불러오기"))
            return QStringLiteral("the reload says \"%1\"").arg(reload->text());
        const auto *failed = w->findChild<QWidget *>(QStringLiteral("FLoadFailedNotice"));
        if (failed && failed->isVisible())
            return QStringLiteral("the map is said to have failed");
        return QString();
    }

    // Every page of the window is late (its calls held back past its bound).
    static bool AllLate(const QList<QPointer<TMapViewController>> &pages)
    {
        return TestSteps::WaitUntil(
            [&pages] {
                for (const QPointer<TMapViewController> &c : pages)
                    if (c && !c->IsLate())
                        return false;
                return true;
            },
            kWaitMs);
    }

private slots:
    void initTestCase()
    {
        SetPageLoadBoundForTest(kLoadBoundMs);
        const QString failed = StartConsole("tst_map_pages_late", kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // An operator of the least rights: no administrator, the lowest grade.
        dm->G_ADMIN_MODE = false;
        dm->G_APP_USER.Role = 4;
        // The console's own pages (html/ of the build).
        const QString html = folder->dir.filePath(QStringLiteral("html"));
        QVERIFY(QFileInfo::exists(html)
                || QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/html"), html));
        QWebEngineScript hold;
        hold.setName(QStringLiteral("heldCalls"));
        hold.setInjectionPoint(QWebEngineScript::DocumentCreation);
        hold.setWorldId(QWebEngineScript::MainWorld);
        hold.setRunsOnSubFrames(false);
        hold.setSourceCode(QString::fromLatin1(kHoldCalls));
        QWebEngineProfile::defaultProfile()->scripts()->insert(hold);
    }

    void cleanupTestCase()
    {
        SetPageLoadBoundForTest(-1);
        StopConsole();
    }

    // Past its bound the window says that its map is late, keeps what it loaded and
    // stays open; when the page arrives it is drawn in the same document, the notice
    // goes, and nothing is opened or loaded again.
    void latePageIsDrawnWhenItArrives_data() { AddEveryWindowRows(); }
    void latePageIsDrawnWhenItArrives()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        QList<QPointer<TMapViewController>> pages;
        QPointer<QWidget> w = OpenWithMapPages(action, windowClass, &pages);
        if (!w)
            return;
        const auto closed = qScopeGuard([&w] { Close(w); });
        QVERIFY2(AllLate(pages), "the held page is never late");
        QVERIFY(w && w->isVisible());
        const QString late = SaysLate(w);
        QVERIFY2(late.isEmpty(), qPrintable(late));
        const QHash<const QAbstractItemView *, int> rows = ShownRows(w);
        QHash<TMapViewController *, QString> documents;
        for (const QPointer<TMapViewController> &c : pages) {
            documents.insert(c, Document(c));
            QVERIFY2(!documents.value(c).isEmpty(), "the late page shows no document of its own");
        }
        // the page arrives
        for (const QPointer<TMapViewController> &c : pages)
            QVERIFY2(c && LetGo(c), "the page holds no calls");
        QVERIFY2(TestSteps::WaitUntil(
                     [&] {
                         for (const QPointer<TMapViewController> &c : pages)
                             if (!c || c->IsLate() || c->IsLoading())
                                 return false;
                         return true;
                     },
                     kWaitMs),
                 "the late page is not drawn when it arrives");
        QVERIFY2(w && w->isVisible(), "the window went");
        QCOMPARE(MapPages(w), pages);
        for (const QPointer<TMapViewController> &c : pages) {
            QVERIFY(c->IsPageReady());
            QCOMPARE(Document(c), documents.value(c));
        }
        const auto *notice = w->findChild<QWidget *>(QStringLiteral("FLateNotice"));
        QVERIFY2(!notice || !notice->isVisible(), "the notice stays");
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            if (it.value() > 0)
                QVERIFY2(it.key()->model() && it.key()->model()->rowCount() >= it.value(),
                         qPrintable(QStringLiteral("%1 lost its rows").arg(it.key()->objectName())));
    }

    // The late notice's reload, pressed by the operator of the least rights: the page
    // loads again (a new document), and is drawn when that one arrives.
    void latePageReloads_data() { AddEveryWindowRows(); }
    void latePageReloads()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        QList<QPointer<TMapViewController>> pages;
        QPointer<QWidget> w = OpenWithMapPages(action, windowClass, &pages);
        if (!w)
            return;
        const auto closed = qScopeGuard([&w] { Close(w); });
        QVERIFY2(AllLate(pages), "the held page is never late");
        for (const QPointer<TMapViewController> &c : pages) {
            QVERIFY(c);
            const QString first = Document(c);
            QWidget *panel = c->MapView() ? c->MapView()->parentWidget() : nullptr;
            auto *reload = panel ? panel->findChild<QPushButton *>(QStringLiteral("FLateReload")) : nullptr;
            QVERIFY2(reload && reload->isVisible() && reload->isEnabled(), "no reload offered");
            QTest::mouseClick(reload, Qt::LeftButton);
            QString second;
            QVERIFY2(TestSteps::WaitUntil(
                         [&] {
                             second = c ? Document(c) : QString();
                             return !second.isEmpty() && second != first;
                         },
                         kWaitMs),
                     "the page is not loaded again");
            QVERIFY2(TestSteps::WaitUntil([&] { return c && LetGo(c); }, kWaitMs), "the page holds no calls");
            QVERIFY2(TestSteps::WaitUntil([&] { return c && !c->IsLate() && c->IsPageReady(); }, kWaitMs),
                     "the reloaded page is not drawn");
            QVERIFY2(w && w->isVisible(), "the window went");
        }
    }

    // A window closed while its page never ends its load: the page is given up at
    // once (emptied for the next window, not waited for), late or not yet late; once
    // late, the window takes the operator's close.
    void closedWindowsPageIsGivenUp_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<bool>("lateFirst");
        for (const auto &[action, cls] : EveryWindow())
            for (const bool lateFirst : {false, true})
                QTest::addRow("%s, %s", qPrintable(action.isEmpty() ? cls : action),
                              lateFirst ? "closed once late" : "closed as it loads")
                    << action << cls << lateFirst;
    }
    void closedWindowsPageIsGivenUp()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        QFETCH(bool, lateFirst);
        QList<QPointer<TMapViewController>> pages;
        QPointer<QWidget> w = OpenWithMapPages(action, windowClass, &pages);
        if (!w)
            return;
        QList<QPointer<QWebEnginePage>> held;
        for (const QPointer<TMapViewController> &c : pages)
            held << c->Page();
        if (lateFirst) {
            // a window whose map is late closes when the operator closes it
            QVERIFY2(AllLate(pages), "the held page is never late");
            w->close();
            QCoreApplication::processEvents();
            QVERIFY2(!w || !w->isVisible(), "the window refuses its close while its map is late");
        }
        QVERIFY2(Close(w), "the window stays");
        QVERIFY2(TestSteps::WaitUntil([] { return !ClosedPageBeingEmptied(); }, kWaitMs),
                 "the page is being emptied for good");
        for (const QPointer<QWebEnginePage> &p : held)
            QVERIFY2(!p || (!p->isLoading() && p->url() == QUrl(QStringLiteral("about:blank"))),
                     qPrintable(QStringLiteral("the closed window's page still shows %1").arg(p->url().toString())));
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestMapPagesLate t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_map_pages_late.moc"
