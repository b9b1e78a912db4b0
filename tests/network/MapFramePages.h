#pragma once
// Map windows with their real pages offscreen: the address of a page beside the test
// program, and a window's page controller whose page errors are collected.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>

#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "windowkit/MapWindowFrame.h"

namespace MapFramePages {

inline QString Page(const char *file)
{
    return QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(file))).toString();
}

// The controller of the window's page; each error the page reports is added to *errors.
inline TMapViewController *Controller(TMapWindowFrame *w, QStringList *errors)
{
    auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
    if (!bridge)
        return nullptr;
    QObject::connect(bridge->Controller(), &TMapViewController::consoleMessage, w,
                     [errors](int level, const QString &message, int line, const QString &source) {
                         if (level == QWebEnginePage::ErrorMessageLevel)
                             *errors << QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
                     });
    return bridge->Controller();
}

} // namespace MapFramePages
