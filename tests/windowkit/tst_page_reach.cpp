// A map page reads only what the console serves it: the files of its own folder,
// the tile server and the layer service on the loopback port. The console's page
// (html/min.html, in a program folder of the test's own whose settings file holds a
// password) runs XMLHttpRequest and fetch offscreen, with the browser's web
// security off as the main window and the map windows set it: the settings file
// beside the page folder (by a relative path, by its address, through a link inside
// the page folder) and any other host or port are refused - the servers behind them
// see no connection - while the page folder's files, the tiles and the layers load.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "core/db/untDM.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

// Answers every request with "served" (any origin may read it) and counts connections.
class TServer : public QTcpServer
{
public:
    int Connections = 0;
    explicit TServer(const QHostAddress &address = QHostAddress::LocalHost)
    {
        listen(address);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                ++Connections;
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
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
        const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact));
        Js("window.R = {}; (function(u) {"
           " var x = new XMLHttpRequest();"
           " try { x.open('GET', u); x.onload = function() { R.xhr = x.responseText.slice(0, 9); };"
           "  x.onerror = function() { R.xhr = 'refused'; }; x.send(); } catch (e) { R.xhr = 'refused'; }"
           " fetch(u).then(function(r) { return r.text(); }).then(function(t) { R.fetch = t.slice(0, 9); },"
           "  function() { R.fetch = 'refused'; });"
           "})(" + quoted.mid(1, quoted.size() - 2) + "); 1");
        QTRY_VERIFY_WITH_TIMEOUT(Js("'xhr' in R && 'fetch' in R").toBool(), 20000);
        const QString xhr = Js("R.xhr").toString(), fetched = Js("R.fetch").toString();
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

    // A page cannot leave its folder by navigating either: it stays where it was.
    void navigationOutRefused()
    {
        const QString settings = QUrl::fromLocalFile(app.filePath("signal-console.ini")).toString();
        Js("location.href = '" + settings + "'; 1");
        QTest::qWait(1500);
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
