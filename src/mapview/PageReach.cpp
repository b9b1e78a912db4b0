#include "mapview/PageReach.h"

#include "foundation/AppServerPipe.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Requests refused to a page: on unless asked otherwise
// (QT_LOGGING_RULES="console.pagereach.info=false").
Q_LOGGING_CATEGORY(lcPageReach, "console.pagereach", QtInfoMsg)

namespace {
// The path with its links and "." / ".." steps resolved as far as it exists.
QString Resolved(const QString &path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A file that does not exist: its existing folder resolved, the rest cleaned.
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : folder + QLatin1Char('/') + fi.fileName();
}

// The pattern of a piece of a tile template: each placeholder ("{z}", "{s}") stands
// for `placeholder`, the rest for itself.
QString TemplatePattern(const QString &text, const QString &placeholder)
{
    static const QRegularExpression placeholders(QStringLiteral("\\{[^}]*\\}"));
    QString pattern;
    qsizetype at = 0;
    for (auto it = placeholders.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch p = it.next();
        pattern += QRegularExpression::escape(text.mid(at, p.capturedStart() - at)) + placeholder;
        at = p.capturedEnd();
    }
    return pattern + QRegularExpression::escape(text.mid(at));
}
// The tile folders that pages' reaches named and the names of their tiles: the tile
// scheme serves nothing else.
struct TTileFolders
{
    QMutex Lock;
    QList<QPair<QString, QRegularExpression>> Folders; // canonical, ending in '/'
};
TTileFolders &TileFolders()
{
    static TTileFolders folders;
    return folders;
}

// A descriptor that closes itself.
struct TFd
{
    int Fd = -1;
    explicit TFd(int fd = -1) : Fd(fd) { }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    void Reset(int fd)
    {
        if (Fd >= 0)
            ::close(Fd);
        Fd = fd;
    }
};

// Opens the absolute path `path` for reading, one step after another from the root,
// following no link at any step: -1 when a step is a link, "." or "..", or missing
// (errno ENOENT only for a step that does not exist).
int OpenWithoutLinks(const QString &path)
{
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    errno = EACCES;
    if (!path.startsWith(QLatin1Char('/')) || steps.isEmpty())
        return -1;
    TFd folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (qsizetype i = 0; folder.Fd >= 0 && i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (step == QLatin1String(".") || step == QLatin1String("..")) {
            errno = EACCES;
            return -1;
        }
        const QByteArray name = QFile::encodeName(step);
        if (i + 1 == steps.size())
            return ::openat(folder.Fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        folder.Reset(::openat(folder.Fd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return -1;
}

// Reads the whole regular file open at `fd` (at most `limit` bytes).
bool ReadRegularFile(int fd, qint64 limit, QByteArray *bytes)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit)
        return false;
    bytes->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (bytes->size() + n > limit)
            return false;
        bytes->append(buffer, n);
    }
}

QByteArray TileMimeType(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("webp"))
        return "image/webp";
    return "application/octet-stream";
}
} // namespace

const char *const TPageReach::TileScheme = "console-tile";

void TPageReach::RegisterTileScheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(TileScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local like the files it serves: the pages, themselves local files, may load it, and no
    // page of the network may.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme
                    | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

TPageReach::TTileRead TPageReach::ReadTile(const QString &path, QByteArray *bytes)
{
    bool named = false;
    {
        TTileFolders &tiles = TileFolders();
        const QMutexLocker lock(&tiles.Lock);
        for (const auto &[folder, names] : std::as_const(tiles.Folders))
            named = named || (path.startsWith(folder) && names.match(path.mid(folder.size())).hasMatch());
    }
    if (!named)
        return trRefused;
    const TFd file(OpenWithoutLinks(path));
    if (file.Fd < 0)
        return errno == ENOENT ? trMissing : trRefused;
    return ReadRegularFile(file.Fd, 64 * 1024 * 1024, bytes) ? trRead : trRefused;
}

void TTileSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QString path = job->requestUrl().path();
    QByteArray bytes;
    const TPageReach::TTileRead got = TPageReach::ReadTile(path, &bytes);
    const bool read = got == TPageReach::trRead;
    if (got == TPageReach::trMissing)
        qCInfo(lcPageReach).noquote() << "tile missing" << path;
    else if (!read)
        qCInfo(lcPageReach).noquote() << "tile refused" << path;
    // A missing or refused tile is answered with nothing (a failed job would leave the
    // page's request that was sent on here waiting for good).
    auto *buffer = new QBuffer(job);
    buffer->setData(read ? bytes : QByteArray());
    buffer->open(QIODevice::ReadOnly);
    job->reply(read ? TileMimeType(path) : QByteArray("application/octet-stream"), buffer);
}

void TTileSchemeHandler::InstallOn(QWebEngineProfile *profile)
{
    if (profile && !profile->urlSchemeHandler(TPageReach::TileScheme))
        profile->installUrlSchemeHandler(TPageReach::TileScheme, new TTileSchemeHandler(profile));
}

int TPageReach::PortOf(const QString &scheme, int port)
{
    if (port > 0)
        return port;
    return scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443 : 80;
}

void TPageReach::SetPage(const QUrl &page)
{
    FPage = page;
    FFolder.clear();
    FPageOrigin.clear();
    if (page.isLocalFile()) {
        const QString folder = Resolved(QFileInfo(page.toLocalFile()).absolutePath());
        FFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    } else if (page.scheme() == QLatin1String("http") || page.scheme() == QLatin1String("https")) {
        FPageOrigin << TOrigin{page.scheme(),
                               QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(page.host())),
                                                  QRegularExpression::CaseInsensitiveOption),
                               PortOf(page.scheme(), page.port())};
    }
    SetTileFiles();
}

void TPageReach::SetTileUrl(const QString &tileUrl)
{
    if (tileUrl == FTileUrl && !FTileUrl.isNull())
        return;
    FTileUrl = tileUrl.isNull() ? QStringLiteral("") : tileUrl;
    FTiles.clear();
    SetTileFiles();
    // The template is no valid URL ({s}, {z} ...): its origin is read as text.
    static const QRegularExpression origin(QStringLiteral("^(https?)://([^/:?#]+)(?::(\\d+))?(?:[/?#]|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = origin.match(tileUrl.trimmed());
    if (!m.hasMatch())
        return;
    // A label holding a placeholder ("{s}" of the sub-domains a, b, c) stands for any label.
    QStringList labels;
    for (const QString &label : m.captured(2).split(QLatin1Char('.')))
        labels << TemplatePattern(label, QStringLiteral("[A-Za-z0-9-]+"));
    const QString scheme = m.captured(1).toLower();
    FTiles << TOrigin{scheme,
                      QRegularExpression(QRegularExpression::anchoredPattern(labels.join(QStringLiteral("\\."))),
                                         QRegularExpression::CaseInsensitiveOption),
                      PortOf(scheme, m.captured(3).toInt())};
}

void TPageReach::SetTileFiles()
{
    FTileFolder.clear();
    FTileNames = QRegularExpression();
    // The folder before the first placeholder, as the page resolves the template
    // against its own address ("../tiles/{z}/{x}/{y}.png" beside the page folder, an
    // absolute path or a file: address); a tile server's template names no file.
    const QString tileUrl = FTileUrl.trimmed();
    const qsizetype placeholder = tileUrl.indexOf(QLatin1Char('{'));
    const qsizetype slash = placeholder < 0 ? -1 : tileUrl.lastIndexOf(QLatin1Char('/'), placeholder);
    if (slash < 0)
        return;
    const QUrl folderUrl = FPage.resolved(QUrl(tileUrl.left(slash + 1)));
    if (!folderUrl.isLocalFile() || !folderUrl.host().isEmpty())
        return;
    const QString folder = Resolved(folderUrl.toLocalFile());
    FTileFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Below it only the names the template makes: a placeholder stands for letters,
    // digits, "-", "_" or "@" (never a "/" or a "."), the rest for itself.
    FTileNames = QRegularExpression(QRegularExpression::anchoredPattern(
        TemplatePattern(tileUrl.mid(slash + 1), QStringLiteral("[A-Za-z0-9_@-]*"))));
    TTileFolders &tiles = TileFolders();
    const QMutexLocker lock(&tiles.Lock);
    const QPair<QString, QRegularExpression> entry(FTileFolder, FTileNames);
    if (!tiles.Folders.contains(entry))
        tiles.Folders << entry;
}

QString TPageReach::TilePath(const QUrl &url) const
{
    if (FTileFolder.isEmpty() || !url.isLocalFile() || !url.host().isEmpty())
        return QString();
    const QString path = Resolved(url.toLocalFile());
    return path.startsWith(FTileFolder) && FTileNames.match(path.mid(FTileFolder.size())).hasMatch() ? path : QString();
}

QUrl TPageReach::TileAddress(const QUrl &url) const
{
    const QString path = TilePath(url);
    if (path.isEmpty())
        return QUrl();
    QUrl address;
    address.setScheme(QLatin1String(TileScheme));
    address.setPath(path);
    return address;
}

bool TPageReach::AllowsFile(const QUrl &url) const
{
    if (!url.host().isEmpty())
        return false;
    // A file of the tile folder is never read by its path: a tile goes through the
    // tile scheme (TileAddress), the rest is refused.
    const QString path = Resolved(url.toLocalFile());
    return !FFolder.isEmpty() && path.startsWith(FFolder) && (FTileFolder.isEmpty() || !path.startsWith(FTileFolder));
}

bool TPageReach::IsLayerService(const QUrl &url) const
{
    const QString host = url.host();
    return FLayerPort > 0 && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        && PortOf(QStringLiteral("http"), url.port()) == FLayerPort
        && (host == QLatin1String("127.0.0.1") || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0);
}

bool TPageReach::Allows(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("qrc") ||
        scheme == QLatin1String("about"))
        return true;
    if (scheme == QLatin1String("file"))
        return AllowsFile(url);
    if (scheme == QLatin1String(TileScheme))
        return true; // its handler serves the tiles that a reach named, nothing else
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (IsLayerService(url))
        return true;
    const QString host = url.host();
    const int port = PortOf(scheme, url.port());
    for (const QList<TOrigin> *origins : {&FPageOrigin, &FTiles})
        for (const TOrigin &o : *origins)
            if (o.Scheme == scheme && o.Port == port && o.Host.match(host).hasMatch())
                return true;
    return false;
}

void TPageRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (FReach && FRefresh)
        FRefresh(*FReach);
    // A tile is read by the console from the file it checks, not by its path again.
    if (const QUrl tile = FReach ? FReach->TileAddress(info.requestUrl()) : QUrl(); !tile.isEmpty()) {
        info.redirect(tile);
        return;
    }
    if (FReach && FReach->Allows(info.requestUrl())) {
        // The layer service knows the console's pages by the key of this run.
        if (FReach->IsLayerService(info.requestUrl()))
            info.setHttpHeader(AppServerPipe::PageKeyHeader, AppServerPipe::PageKey());
        return;
    }
    qCInfo(lcPageReach).noquote() << "refused" << info.requestUrl().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    info.block(true);
}
