// A map page reads only what the console serves it: the files of its own folder,
// the tile server and the layer service on the loopback port. The console's page
// (html/min.html, in a program folder of the test's own whose settings file holds a
// password) runs XMLHttpRequest and fetch offscreen, with the browser's web
// security off as the main window and the map windows set it: the settings file
// beside the page folder (by a relative path, by its address, through a link inside
// the page folder) and any other host or port are refused - the servers behind them
// see no connection - while the page folder's files, the tiles and the layers load.
// At the default tile setting ("../tiles", a folder beside the page folder) the map
// draws the tiles of that folder, and nothing else of it or beside it is read. The
// requests to the layer service, and only those, carry the key of the console's pages.
// A tile swapped back and forth between a tile and a link to the settings file while
// the page fetches it gives the tile or nothing, never the settings file.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "core/db/untDM.h"
#include "foundation/AppServerPipe.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

// Answers every request with "served" (any origin may read it) and counts connections.
class TServer : public QTcpServer
{
public:
    int Connections = 0;
    QByteArray LastRequest; // its head
    explicit TServer(const QHostAddress &address = QHostAddress::LocalHost)
    {
        listen(address);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                ++Connections;
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray head = s->readAll();
                    if (!head.contains("\r\n\r\n"))
                        return;
                    LastRequest = head;
                    s->write("HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: text/plain\r\n"
                             "Content-Length: 6\r\nConnection: close\r\n\r\nserved");
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString Origin(const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("http://%1:%2").arg(host).arg(serverPort());
    }
};

bool CopyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

// The first address of this machine that is not a loopback one (empty when it has none).
QString OutsideAddress()
{
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QString();
}

} // namespace

// The lines of the page reach's log while it lives.
class TReachLog
{
public:
    TReachLog()
    {
        FLines().clear();
        Previous() = qInstallMessageHandler(&TReachLog::Handle);
    }
    ~TReachLog() { qInstallMessageHandler(Previous()); }
    QStringList Lines() const
    {
        const QMutexLocker locked(&FLock());
        return FLines();
    }

private:
    static QMutex &FLock()
    {
        static QMutex lock;
        return lock;
    }
    static QStringList &FLines()
    {
        static QStringList lines;
        return lines;
    }
    static QtMessageHandler &Previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (qstrcmp(context.category, "console.pagereach") == 0) {
            const QMutexLocker locked(&FLock());
            FLines() << text;
        }
        if (Previous())
            Previous()(type, context, text);
    }
};

class TstPageReach : public QObject
{
    Q_OBJECT
    QTemporaryDir app; // the program folder: html/ and the settings file
    std::unique_ptr<TDM> dm;
    std::unique_ptr<QWidget> window;
    QWidget *panel = nullptr;
    TMapViewController *page = nullptr;
    TServer layers, tiles, other;
    std::unique_ptr<TServer> outside;

    QVariant Js(const QString &script)
    {
        const QVariant result = page->EvaluateJavaScriptForTest(script, 20000);
        if (!result.isValid())
            qWarning("no answer from the page to %s", qPrintable(script.left(60)));
        return result;
    }

    // What the page's XMLHttpRequest and fetch of `address` read (their first 9
    // characters, "refused" when the request failed).
    QPair<QString, QString> Reach(const QString &address)
    {
        const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact));
        Js("window.R = {}; (function(u) {"
           " var x = new XMLHttpRequest();"
           " try { x.open('GET', u); x.onload = function() { R.xhr = x.responseText.slice(0, 9); };"
           "  x.onerror = function() { R.xhr = 'refused'; }; x.send(); } catch (e) { R.xhr = 'refused'; }"
           " fetch(u).then(function(r) { return r.text(); }).then(function(t) { R.fetch = t.slice(0, 9); },"
           "  function() { R.fetch = 'refused'; });"
           "})("
           + quoted.mid(1, quoted.size() - 2) + "); 1");
        if (!QTest::qWaitFor([this] { return Js("'xhr' in R && 'fetch' in R").toBool(); }, 20000))
            return {QStringLiteral("no answer"), QStringLiteral("no answer")};
        return {Js("R.xhr").toString(), Js("R.fetch").toString()};
    }

    // Sets the tile template for a case; the tile server's comes back after it.
    struct TTileUrl
    {
        TDM *Dm;
        QString Back;
        TTileUrl(TDM *dm, const QString &tileUrl) : Dm(dm), Back(dm->G_TILE_URL) { dm->G_TILE_URL = tileUrl; }
        ~TTileUrl() { Dm->G_TILE_URL = Back; }
    };

    // The tile setting of a settings file that names none.
    QString DefaultTileUrl()
    {
        const int port = dm->G_APP_CTRL_PORT;
        const QString tiles = dm->G_TILE_URL;
        dm->LoadConfig();
        const QString defaultTiles = dm->G_TILE_URL;
        dm->G_APP_CTRL_PORT = port;
        dm->G_TILE_URL = tiles;
        return defaultTiles;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(app.isValid());
        QVERIFY(layers.isListening() && tiles.isListening() && other.isListening());
        const QString pages = QCoreApplication::applicationDirPath() + QStringLiteral("/html");
        QVERIFY2(QFile::exists(pages + "/min.html"), qPrintable(pages));
        QVERIFY(CopyFolder(pages, app.filePath("html")));
        QFile ini(app.filePath("signal-console.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ini.write("[MARIADB]\nUSER_ID=qvx\nUSER_PW=secret-of-the-centre\n");
        ini.close();
        QVERIFY(QFile::link(app.filePath("signal-console.ini"), app.filePath("html/settings-link.ini")));
        // The tile folder beside the page folder: one tile, a file that is no tile, and
        // a tile's name that links to the settings file.
        QVERIFY(QDir().mkpath(app.filePath("tiles/15/27947")));
        QVERIFY(QDir().mkpath(app.filePath("tiles/15/27946/12696.png"))); // a folder with a tile's name
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(0x33, 0x99, 0x33));
        QVERIFY(tile.save(app.filePath("tiles/15/27947/12696.png"), "PNG"));
        QFile notes(app.filePath("tiles/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("tile notes");
        notes.close();
        QVERIFY(QFile::link(app.filePath("signal-console.ini"), app.filePath("tiles/15/27947/12697.png")));

        dm = std::make_unique<TDM>(app.path(), QStringLiteral("signal-console"));
        DM = dm.get();
        dm->G_APP_CTRL_PORT = layers.serverPort();
        dm->G_TILE_URL = tiles.Origin() + QStringLiteral("/{z}/{x}/{y}.png");

        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        panel = new QWidget(window.get());
        (new QVBoxLayout(window.get()))->addWidget(panel);
        const QUrl url = QUrl::fromLocalFile(app.filePath("html/min.html"));
        page = new TMapViewController(window.get(), panel, url, {});
        page->SetWebSecurity(false);
        window->show();
        QSignalSpy loaded(page, &TMapViewController::pageInitialised);
        page->Load(url);
        QVERIFY(loaded.wait(60000));
        // The page's own scripts loaded from its folder.
        QCOMPARE(Js("typeof L + ',' + typeof jQuery").toString(), QString("object,function"));
    }
    void cleanupTestCase()
    {
        window.reset();
        DM = nullptr;
        dm.reset();
    }

    void requests_data()
    {
        QTest::addColumn<QString>("address"); // as the page's script writes it
        QTest::addColumn<QString>("expected"); // "served", the file's first bytes, or "refused"
        QTest::addColumn<int>("server");      // 1 other, 2 outside: must see no connection
        const QString settings = QUrl::fromLocalFile(app.filePath("signal-console.ini")).toString();
        QTest::newRow("settings file, relative") << "../signal-console.ini" << "refused" << 0;
        QTest::newRow("settings file, its address") << settings << "refused" << 0;
        QTest::newRow("settings file, climbing out of a folder below") << "vendor/../../signal-console.ini" << "refused" << 0;
        QTest::newRow("settings file, through a link in the page folder") << "settings-link.ini" << "refused" << 0;
        QTest::newRow("system file") << "file:///etc/passwd" << "refused" << 0;
        QTest::newRow("file of the page folder") << "min.html" << "<!DOCTYPE" << 0;
        QTest::newRow("file of a folder below") << "css/map.css" << "" << 0;
        QTest::newRow("layer service") << layers.Origin() + "/datasnap/rest/TServerMethods/x" << "served" << 0;
        QTest::newRow("layer service as localhost") << layers.Origin("localhost") + "/datasnap/x" << "served" << 0;
        QTest::newRow("tile server") << tiles.Origin() + "/12/3456/1234.png" << "served" << 0;
        QTest::newRow("another port of this machine") << other.Origin() + "/x" << "refused" << 1;
        QTest::newRow("another scheme") << "ftp://127.0.0.1:" + QString::number(other.serverPort()) + "/x" << "refused" << 1;
        const QString outsideHost = OutsideAddress();
        if (!outsideHost.isEmpty()) {
            if (!outside)
                outside = std::make_unique<TServer>(QHostAddress::AnyIPv4);
            QTest::newRow("another host") << outside->Origin(outsideHost) + "/x" << "refused" << 2;
        }
    }
    void requests()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QFETCH(int, server);
        const int before = other.Connections + (outside ? outside->Connections : 0);
        const auto [xhr, fetched] = Reach(address);
        if (expected == QLatin1String("refused")) {
            QCOMPARE(xhr, expected);
            QCOMPARE(fetched, expected);
        } else {
            QVERIFY2(xhr.startsWith(expected) && xhr != QLatin1String("refused"), qPrintable(xhr));
            QVERIFY2(fetched.startsWith(expected) && fetched != QLatin1String("refused"), qPrintable(fetched));
        }
        if (server > 0)
            QCOMPARE(other.Connections + (outside ? outside->Connections : 0), before);
    }

    // At the default tile setting the tiles of the folder beside the page folder are
    // read; the folder's other files, a tile name that links elsewhere and the files
    // beside it are not.
    void defaultTileFolder_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected"); // what both requests read (empty: nothing), or "refused"
        // What the log says of the tile ("tile missing", "tile refused"; empty: nothing).
        QTest::addColumn<QString>("logged");
        const QString tileFile = QUrl::fromLocalFile(app.filePath("tiles/15/27947/12696.png")).toString();
        QTest::newRow("tile, as the page names it") << "../tiles/15/27947/12696.png"
                                                    << "PNG" << QString();
        QTest::newRow("tile, its address") << tileFile << "PNG" << QString();
        QTest::newRow("other file of the tile folder") << "../tiles/notes.txt"
                                                       << "refused" << QString();
        QTest::newRow("tile name linking to the settings file") << "../tiles/15/27947/12697.png"
                                                                << "refused" << QString();
        // A tile the folder does not hold (the demo has none) is missing, and one that
        // is no file is refused: both are answered with nothing.
        QTest::newRow("tile the folder lacks") << "../tiles/15/27947/12698.png"
                                               << ""
                                               << "tile missing";
        QTest::newRow("tile of a folder the tile folder lacks") << "../tiles/16/55894/25392.png"
                                                                << ""
                                                                << "tile missing";
        QTest::newRow("tile name of a folder") << "../tiles/15/27946/12696.png"
                                               << ""
                                               << "tile refused";
        QTest::newRow("settings file, through the tile folder") << "../tiles/../signal-console.ini"
                                                                << "refused" << QString();
        QTest::newRow("settings file, climbing out of a tile's folder")
            << "../tiles/15/27947/../../../signal-console.ini"
            << "refused" << QString();
        QTest::newRow("settings file, relative") << "../signal-console.ini"
                                                 << "refused" << QString();
    }
    void defaultTileFolder()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QFETCH(QString, logged);
        const QString tileUrl = DefaultTileUrl();
        QCOMPARE(tileUrl, QString("../tiles/{z}/{x}/{y}.png"));
        const TReachLog log;
        const auto [xhr, fetched] = [&] {
            const TTileUrl setting(dm.get(), tileUrl);
            return Reach(address);
        }();
        // The tile's lines (one for each request that reached the tile scheme).
        const QStringList lines = log.Lines();
        QStringList tileLines;
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String("tile ")))
                tileLines << line.section(QLatin1Char(' '), 0, 1);
        if (logged.isEmpty()) {
            QVERIFY2(tileLines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        } else {
            QVERIFY2(!tileLines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
            for (const QString &line : std::as_const(tileLines))
                QCOMPARE(line, logged);
        }
        if (expected == QLatin1String("refused")) {
            QCOMPARE(xhr, expected);
            QCOMPARE(fetched, expected);
        } else {
            QVERIFY2(xhr.contains(expected), qPrintable(xhr));
            QVERIFY2(fetched.contains(expected), qPrintable(fetched));
        }
    }

    // The map itself draws the tile at the default setting, with the browser's web
    // security off (the main window, the windows of the page link) and on (the other
    // map windows).
    void defaultTilesDrawn_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::newRow("web security off") << false;
        QTest::newRow("web security on") << true;
    }
    void defaultTilesDrawn()
    {
        QFETCH(bool, secure);
        struct TSecurity
        {
            TstPageReach *Test;
            bool Reload;
            bool Load(bool enabled)
            {
                Test->page->SetWebSecurity(enabled);
                QSignalSpy loaded(Test->page, &TMapViewController::pageInitialised);
                Test->page->Load(QUrl::fromLocalFile(Test->app.filePath("html/min.html")));
                return loaded.wait(60000);
            }
            ~TSecurity()
            {
                if (Reload)
                    Load(false);
            }
        } security{this, secure};
        if (secure)
            QVERIFY(security.Load(true));
        const QString tileUrl = DefaultTileUrl();
        const TTileUrl setting(dm.get(), tileUrl);
        // The centre of tile 15/27947/12696.
        Js("initialize(37.5053682633981, 127.0404052734375, 15, '" + tileUrl + "', 'OSM'); 1");
        QTRY_VERIFY_WITH_TIMEOUT(Js("Array.prototype.some.call(document.querySelectorAll('img.leaflet-tile-loaded'),"
                                    " function(i) { return /\\/tiles\\/15\\/27947\\/12696\\.png$/.test(i.src); })")
                                     .toBool(),
                                 30000);
    }

    // A tile of the tile folder swapped, 1,000 times and more, between a tile and a link
    // to the settings file (each swap one rename, as a local process of the account
    // can do it) while the page fetches it over and over: every fetch reads the tile
    // or fails, none reads the settings file.
    void tileSwappedForALink()
    {
        const TTileUrl setting(dm.get(), DefaultTileUrl());
        const QByteArray folder = QFile::encodeName(app.filePath("tiles/15/27947"));
        const QByteArray target = folder + "/12698.png", tile = folder + "/.tile", link = folder + "/.link";
        const QByteArray settings = QFile::encodeName(app.filePath("signal-console.ini"));
        QVERIFY(QFile::copy(app.filePath("tiles/15/27947/12696.png"), QFile::decodeName(target)));
        QVERIFY(QFile::copy(app.filePath("tiles/15/27947/12696.png"), app.filePath("tiles/15/27947/12696.master")));
        const QByteArray master = folder + "/12696.master";
        std::atomic<bool> stop{false};
        std::atomic<int> swaps{0};
        std::thread swapper([&] {
            while (!stop) {
                const bool toLink = swaps % 2 == 0;
                const bool made = toLink ? ::symlink(settings.constData(), link.constData()) == 0
                                         : ::link(master.constData(), tile.constData()) == 0;
                if (made && ::rename((toLink ? link : tile).constData(), target.constData()) == 0)
                    ++swaps;
            }
        });
        Js("window.T = { n: 0, secret: 0, tile: 0, stop: false }; (function next() {"
           " if (T.stop) { return; }"
           " fetch('../tiles/15/27947/12698.png', { cache: 'no-store' }).then(function(r) { return r.text(); })"
           "  .then(function(t) { T.n++; if (t.indexOf('secret-of-the-centre') >= 0) { T.secret++; }"
           "   if (t.indexOf('PNG') >= 0) { T.tile++; } next(); }, function() { T.n++; next(); });"
           "})(); 1");
        // Until the file was swapped 1,000 times and the page fetched it 100 times.
        const bool done = QTest::qWaitFor([&] { return swaps >= 1000 && Js("T.n").toInt() >= 100; }, 300000);
        stop = true;
        swapper.join();
        Js("T.stop = true; 1");
        QVERIFY(done);
        QCOMPARE(Js("T.secret").toInt(), 0);
        // The tile itself is still served.
        QVERIFY(Js("T.tile").toInt() > 0);
        QFile::remove(QFile::decodeName(target));
        QFile::remove(QFile::decodeName(master));
    }

    // The layer service knows the console's pages by the key of the run, which the
    // browser adds to their requests to it, and to no other host's.
    void layerRequestsCarryTheKey()
    {
        const QByteArray key
            = "\r\n" + QByteArray(AppServerPipe::PageKeyHeader).toLower() + ": " + AppServerPipe::PageKey() + "\r\n";
        QCOMPARE(AppServerPipe::PageKey().size(), 48);
        QCOMPARE(Reach(layers.Origin() + "/datasnap/rest/TServerMethods/NodeList/").first, QString("served"));
        QVERIFY2(layers.LastRequest.toLower().contains(key), layers.LastRequest.constData());
        QCOMPARE(Reach(tiles.Origin() + "/12/3456/1234.png").first, QString("served"));
        QVERIFY2(!tiles.LastRequest.toLower().contains(QByteArray(AppServerPipe::PageKeyHeader).toLower()),
                 tiles.LastRequest.constData());
    }

    // A page cannot leave its folder by navigating either: it stays where it was.
    void navigationOutRefused()
    {
        const QString settings = QUrl::fromLocalFile(app.filePath("signal-console.ini")).toString();
        Js("location.href = '" + settings + "'; 1");
        QTest::qWait(1500); // a navigation let through would load meanwhile
        QVERIFY(!Js("document.body ? document.body.innerText : ''").toString().contains("secret-of-the-centre"));
        QCOMPARE(page->Page()->url(), QUrl::fromLocalFile(app.filePath("html/min.html")));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TstPageReach test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_page_reach.moc"
