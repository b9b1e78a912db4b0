/*
 * Maps help file names onto pages of the HTML manual and builds a page's path below the program
 * folder, with the language choosing the folder.
 */
#include "core/windows/HelpPages.h"

#include <QDir>

#include "core/texts/siLang.h"

namespace HelpPages {

QStringList Pages()
{
    return {QStringLiteral("index.html"),   QStringLiteral("menus.html"),   QStringLiteral("windows.html"),
            QStringLiteral("map.html"),     QStringLiteral("monitor.html"), QStringLiteral("control.html"),
            QStringLiteral("edit.html"),    QStringLiteral("transfer.html"), QStringLiteral("history.html"),
            QStringLiteral("network.html"), QStringLiteral("geojson.html")};
}

QString PageOf(const QString &helpFile)
{
    // Keeps the part after the last separator of either kind, so "C:\app\Quorval_Help.chm" reduces
    // to "Quorval_Help.chm"; the two help file names match in any case, manual pages only exactly.
    const QString name = helpFile.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (name.compare(QLatin1String(kUserManualFile), Qt::CaseInsensitive) == 0)
        return QStringLiteral("index.html");
    if (name.compare(QLatin1String(kGeoJsonHelpFile), Qt::CaseInsensitive) == 0)
        return QStringLiteral("geojson.html");
    return Pages().contains(name) ? name : QString();
}

QString LanguageFolder(int language)
{
    return language == TsiLangDispatcher::LangEnglish ? QStringLiteral("en") : QStringLiteral("ko");
}

QString PagePath(const QString &appPath, const QString &page, int language)
{
    // cleanPath removes the doubled separator when appPath ends in "/": "/opt/app/" with map.html
    // in English gives "/opt/app/help/en/map.html".
    return QDir::cleanPath(appPath + QStringLiteral("/help/") + LanguageFolder(language) + QLatin1Char('/') + page);
}

} // namespace HelpPages
