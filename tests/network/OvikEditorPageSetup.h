#pragma once
// The network editor's real page offscreen: the demo city in test database `db`, the
// data module on it with the language file, the page as the program installs it and
// no tiles or layer server (the page shows what it is given).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <memory>

#include "CoreKitSupport.h"
#include "core/db/untDM.h"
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
