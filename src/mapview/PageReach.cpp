#include "mapview/PageReach.h"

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
} // namespace

int TPageReach::PortOf(const QString &scheme, int port)
{
    if (port > 0)
        return port;
    return scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443 : 80;
}

void TPageReach::SetPage(const QUrl &page)
{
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
}

void TPageReach::SetTileUrl(const QString &tileUrl)
{
    if (tileUrl == FTileUrl && !FTileUrl.isNull())
        return;
    FTileUrl = tileUrl.isNull() ? QStringLiteral("") : tileUrl;
    FTiles.clear();
    // The template is no valid URL ({s}, {z} ...): its origin is read as text.
    static const QRegularExpression origin(QStringLiteral("^(https?)://([^/:?#]+)(?::(\\d+))?(?:[/?#]|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = origin.match(tileUrl.trimmed());
    if (!m.hasMatch())
        return;
    // A label holding a placeholder ("{s}" of the sub-domains a, b, c) stands for any label.
    QStringList labels;
    static const QRegularExpression placeholder(QStringLiteral("\\{[^}]*\\}"));
    for (const QString &label : m.captured(2).split(QLatin1Char('.'))) {
        QString pattern;
        qsizetype at = 0;
        for (auto it = placeholder.globalMatch(label); it.hasNext();) {
            const QRegularExpressionMatch p = it.next();
            pattern += QRegularExpression::escape(label.mid(at, p.capturedStart() - at)) + QStringLiteral("[A-Za-z0-9-]+");
            at = p.capturedEnd();
        }
        labels << pattern + QRegularExpression::escape(label.mid(at));
    }
    const QString scheme = m.captured(1).toLower();
    FTiles << TOrigin{scheme,
                      QRegularExpression(QRegularExpression::anchoredPattern(labels.join(QStringLiteral("\\."))),
                                         QRegularExpression::CaseInsensitiveOption),
                      PortOf(scheme, m.captured(3).toInt())};
}

bool TPageReach::AllowsFile(const QUrl &url) const
{
    if (FFolder.isEmpty() || !url.host().isEmpty())
        return false;
    const QString path = Resolved(url.toLocalFile());
    return path.startsWith(FFolder);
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
    const QString host = url.host();
    const int port = PortOf(scheme, url.port());
    if (FLayerPort > 0 && scheme == QLatin1String("http") && port == FLayerPort &&
        (host == QLatin1String("127.0.0.1") || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
        return true;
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
    if (FReach && FReach->Allows(info.requestUrl()))
        return;
    qCInfo(lcPageReach).noquote() << "refused" << info.requestUrl().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    info.block(true);
}
