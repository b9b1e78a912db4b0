#pragma once
// What a map page may reach: the files of its own folder (the folder of the page's
// file and the folders below it), the tiles (the tile server's origin, or the files
// that a local tile template names in its folder, "../tiles" beside the page folder
// by default), the layer service on the loopback port, and the schemes that name no
// outside resource (data, blob, qrc, about). Everything else a page asks for - a file
// beside the program such as the settings file, another file of the tile folder,
// another host, another port - is refused before it is fetched.
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QLoggingCategory>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcPageReach)

class TPageReach
{
public:
    // The page `page` (a file: its folder; http: its own origin), the tile URL as the
    // pages get it ("https://{s}.tile.host/{z}/{x}/{y}.png", "../tiles/{z}/{x}/{y}.png"
    // read from the page's address) and the port of the layer service on 127.0.0.1
    // (0: none).
    void SetPage(const QUrl &page);
    void SetTileUrl(const QString &tileUrl);
    void SetLayerServicePort(int port) { FLayerPort = port; }

    // A local tile is allowed only as its TileAddress.
    bool Allows(const QUrl &url) const;
    // The request goes to the layer service on the loopback port.
    bool IsLayerService(const QUrl &url) const;
    // The tile the file address names, as the address the console serves it at
    // (TileScheme); empty when the address names no tile of the tile folder.
    QUrl TileAddress(const QUrl &url) const;

    // The scheme of the tiles the console serves itself ("console-tile"). Registered
    // once, before the browser starts (RegisterTileScheme).
    static const char *const TileScheme;
    static void RegisterTileScheme();
    // The bytes of the tile file `path` (an address of TileScheme's): a regular file of
    // a tile folder that a page's reach named, with a name its template makes, opened
    // without following a link at any step. Missing: a name the template makes that no
    // file bears (a tile the folder lacks: no step of the path is a link); refused:
    // anything else that is not read.
    enum TTileRead { trRead, trMissing, trRefused };
    static TTileRead ReadTile(const QString &path, QByteArray *bytes);

private:
    struct TOrigin
    {
        QString Scheme;
        QRegularExpression Host; // whole host, letters in either case
        int Port = 0;
    };
    static int PortOf(const QString &scheme, int port);
    bool AllowsFile(const QUrl &url) const;
    QString TilePath(const QUrl &url) const;
    void SetTileFiles();

    QUrl FPage;
    QString FTileUrl; // as last set
    QString FTileFolder; // canonical, ending in '/'; empty: the tiles are no files
    QRegularExpression FTileNames; // the tiles' paths below FTileFolder
    QString FFolder; // canonical, ending in '/'; empty: no file at all
    QList<TOrigin> FPageOrigin;
    QList<TOrigin> FTiles;
    int FLayerPort = 0;
};

// Refuses every request of a page that its reach does not allow, and gives those to
// the layer service the key of the console's pages. `refresh` (when
// given) brings the reach up to date before each request is judged (the tile server
// and the layer service's port as the settings hold them then).
class TPageRequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    explicit TPageRequestGuard(TPageReach *reach, std::function<void(TPageReach &)> refresh = {},
                               QObject *parent = nullptr)
        : QWebEngineUrlRequestInterceptor(parent), FReach(reach), FRefresh(std::move(refresh))
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
    // Another reach from now on (null: nothing is reached).
    void SetReach(TPageReach *reach, std::function<void(TPageReach &)> refresh = {})
    {
        FReach = reach;
        FRefresh = std::move(refresh);
    }

private:
    TPageReach *FReach;
    std::function<void(TPageReach &)> FRefresh;
};

// Serves the tiles of TPageReach::TileScheme from the files themselves.
class TTileSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;
    // Installs one handler on the profile (once).
    static void InstallOn(class QWebEngineProfile *profile);
};
