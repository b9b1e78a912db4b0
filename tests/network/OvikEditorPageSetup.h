#pragma once
// The network editor's real page offscreen: the demo city in test database `db`, the
// data module on it with the language file, the page as the program installs it and
// no tiles or layer server (the page shows what it is given).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "core/db/untDM.h"
#include "mapview/MapViewControllerUnit.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditorForm.h"

inline bool OpenOvikEditorPageDb(const char *db, std::unique_ptr<CoreKit::TDataModule> &dm)
{
    if (!TestDb::create(QString::fromLatin1(db), true))
        return false;
    dm = std::make_unique<CoreKit::TDataModule>(QString::fromLatin1(db));
    if (!dm->ok || !CoreKit::LoadLanguage())
        return false;
    const QString page = QDir(QCoreApplication::applicationDirPath()).filePath("html/ovik_editor.html");
    if (!QFileInfo::exists(page)) {
        qWarning("no page %s", qPrintable(page));
        return false;
    }
    DM->G_OVIK_EDITOR_URL = QUrl::fromLocalFile(page).toString();
    DM->G_TILE_URL.clear();
    DM->G_APP_CTRL_PORT = 1; // nothing answers the layer requests
    SetOvikEditorHost(OvikEditorHostOfProgram());
    SetMapFrameHost(MapFrameHostOfProgram());
    return true;
}

// A coordinate as both sides write it: the shortest text that reads back the same.
inline QString OvikNum(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// The nodes of the tables ("id lat lng") and the links ("id lng lat,lng lat,..."), by id.
inline QStringList StoredOvikNodes()
{
    QStringList out;
    QSqlQuery q(CheckDb::Connection());
    if (!q.exec("SELECT NODE_ID, NODE_LAT, NODE_LNG FROM SCS_M_NODE"))
        return {q.lastError().text()};
    while (q.next())
        out << q.value(0).toString() + " " + OvikNum(q.value(1).toDouble()) + " " + OvikNum(q.value(2).toDouble());
    out.sort();
    return out;
}
inline QStringList StoredOvikLinks()
{
    QMap<QString, QStringList> points;
    QSqlQuery q(CheckDb::Connection());
    if (!q.exec("SELECT L.LINK_ID, D.POINT_LNG, D.POINT_LAT FROM SCS_M_LINK L JOIN SCS_M_LINK_DETAIL D "
                "ON D.LINK_ID = L.LINK_ID ORDER BY L.LINK_ID, D.GROUP_NUM, D.NUM"))
        return {q.lastError().text()};
    while (q.next())
        points[q.value(0).toString()] << OvikNum(q.value(1).toDouble()) + " " + OvikNum(q.value(2).toDouble());
    QStringList out;
    for (auto it = points.cbegin(); it != points.cend(); ++it)
        out << it.key() + " " + it.value().join(',');
    out.sort();
    return out;
}
// The same as the page holds them.
inline QStringList PageOvikNodes(TMapViewController *ctl)
{
    QStringList out
        = ctl->EvaluateJavaScriptForTest("Object.keys(nodeObj).map(function (k) { var p = nodeObj[k].getLatLng(); "
                                         "return k + ' ' + String(p.lat) + ' ' + String(p.lng); }).join('\\n')",
                                         60000)
              .toString()
              .split('\n', Qt::SkipEmptyParts);
    out.sort();
    return out;
}
inline QStringList PageOvikLinks(TMapViewController *ctl)
{
    QStringList out
        = ctl->EvaluateJavaScriptForTest(
                 "Object.keys(linkObj).map(function (k) { return k + ' ' + linkObj[k].getLatLngs().map(function (p) { "
                 "return String(p.lng) + ' ' + String(p.lat); }).join(','); }).join('\\n')",
                 60000)
              .toString()
              .split('\n', Qt::SkipEmptyParts);
    out.sort();
    return out;
}
