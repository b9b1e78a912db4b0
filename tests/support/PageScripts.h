#pragma once
// A window's real map page as the page tests drive it: the page's controller, the
// errors its scripts write to the page's console (collected from the start), and
// scripts run on it or read for their value.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWebEnginePage>

#include "core/windows/MainContracts.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"

class TPageScripts
{
public:
    // The page of a window (its bridge); Ctl stays null when the page is no real one.
    explicit TPageScripts(IMapBridge *page)
    {
        auto *bridge = dynamic_cast<TMapViewBridge *>(page);
        Ctl = bridge ? bridge->Controller() : nullptr;
        if (!Ctl)
            return;
        QObject::connect(Ctl, &TMapViewController::consoleMessage, &FReceiver,
                         [this](int level, const QString &message, int line, const QString &source) {
                             if (level == QWebEnginePage::ErrorMessageLevel)
                                 Errors << QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
                         });
    }
    TPageScripts(const TPageScripts &) = delete;
    TPageScripts &operator=(const TPageScripts &) = delete;

    // A script's value (waits up to timeoutMs for it).
    QVariant Value(const QString &js, int timeoutMs = 60000) const
    {
        return Ctl->EvaluateJavaScriptForTest(js, timeoutMs);
    }
    QString Eval(const QString &js, int timeoutMs = 60000) const { return Value(js, timeoutMs).toString(); }
    // A script run for what it does.
    void Run(const QString &js) const { Ctl->ExecuteJavaScript(js); }
    // The errors the page's scripts did not catch, one a line (empty: none).
    QString Uncaught() const { return Errors.filter(QStringLiteral("Uncaught")).join(QLatin1Char('\n')); }

    TMapViewController *Ctl = nullptr;
    QStringList Errors; // every error the page's console wrote, with its source and line

private:
    QObject FReceiver; // ends the connection with the runner
};
