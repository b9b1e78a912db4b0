#include "mapview/PageReach.h"

#include "foundation/AppServerPipe.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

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
} // namespace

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
}

bool TPageReach::AllowsFile(const QUrl &url) const
{
    if (!url.host().isEmpty())
        return false;
    const QString path = Resolved(url.toLocalFile());
    if (!FFolder.isEmpty() && path.startsWith(FFolder))
        return true;
    return !FTileFolder.isEmpty() && path.startsWith(FTileFolder)
        && FTileNames.match(path.mid(FTileFolder.size())).hasMatch();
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
    if (FReach && FReach->Allows(info.requestUrl())) {
        // The layer service knows the console's pages by the key of this run.
        if (FReach->IsLayerService(info.requestUrl()))
            info.setHttpHeader(AppServerPipe::PageKeyHeader, AppServerPipe::PageKey());
        return;
    }
    qCInfo(lcPageReach).noquote() << "refused" << info.requestUrl().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    info.block(true);
}
