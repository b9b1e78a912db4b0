#pragma once
// The node and detector editors (TfrmSimpleNodeEditor, TfrmSimpleTFDTEditor): a map
// page whose markers the operator adds, drags and removes, above one grid of the
// points; Save asks the page for its collection and saves the changed rows in one
// transaction (TPointEditorModel, PointEditorData). The page comes from the
// program's host (tests give a recording page); its messages arrive in PageMessage.
#include <QHash>
#include <QString>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/frames/EditSession.h"
#include "network/PointEditor.h"
#include "windowkit/MapPageLink.h"

class IMapBridge;
class QAction;
class QTableView;
class TPointGridModel;
class TWindowCore;
class TSimplePointEditor;

// The page (made for the editor's address) comes with the map frame host.
struct TPointEditorHost : TMapFrameHost
{
    // The detector editor's intersection markers (script), from the main window's list.
    std::function<QString()> LcScript;
};
void SetPointEditorHost(const TPointEditorHost &host);
const TPointEditorHost &PointEditorHost();

class TSimplePointEditor : public QWidget
{
    Q_OBJECT
public:
    ~TSimplePointEditor() override;
    TPointEditorModel &Model() { return FModel; }
    IMapBridge *Page() const { return FPage.get(); }
    QTableView *gtvList = nullptr;
    QAction *actSave = nullptr, *actCancel = nullptr, *actSearchNode = nullptr, *actClose = nullptr,
            *actWebViewRefresh = nullptr, *actShowDevTool = nullptr;

    void SetLat(const QString &v) { FLat = v; }
    void SetLng(const QString &v) { FLng = v; }
    void SetZoom(const QString &v) { FZoom = v; }

    // A page message; false when the name is not the editor's.
    bool PageMessage(const QString &name, const QVariantList &args);
    // The page could not load or its renderer ended: the loading ends.
    void PageLoadFailed();
    void MapViewInit();
    void Save();                                // actSave: asks the page for its collection
    void SaveToFile(const QString &collection); // the page's answer
    void Reload();                              // Cancel, Refresh and after a save
    // An operator edit of a cell of the grid (columns 0 to 3).
    bool EditCell(int row, int column, const QString &value);
    void PanTo(int row);
    // actSearchNode: the node (intersection picker in node mode) or detector picker;
    // the picked point is focused and the map pans to it.
    void Search();
    // The first row whose identifier is `id` exactly: focused, shown and panned to;
    // false when there is none.
    bool FocusID(const QString &id);

protected:
    TSimplePointEditor(QWidget *owner, TPointKind kind, const QString &langTable);
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // The page has ended loading (or failed to): a save is confirmed, the actions follow.
    void PageEnded();
    // The page loaded again from the database; the rows kept from a save stay.
    void LoadPage();
    QString Url() const;
    void UpdateActions();
    void Script(const QString &s);
    TPointKind FKind;
    TPointEditorModel FModel;
    TPointGridModel *FGrid = nullptr;
    std::shared_ptr<IMapBridge> FPage;
    TMapPageLink FMapLink;
    TWindowCore *FCore = nullptr;
    QHash<QString, QString> FLoadedPrints; // the stored points as the page was given them
    QString FLayerFailure; // the layer file that failed after the last committed save
    bool FLeftOutSaved = false; // ... and it left out points another console changed (No)
    QString ValueCheckText(const QString &column) const;
    QString FLat, FLng, FZoom;
    bool FShown = false;
    bool FSaving = false; // a save's statements run on a worker
    // The close guard: the points with their unsaved edits.
};

class TfrmSimpleNodeEditor : public TSimplePointEditor
{
    Q_OBJECT
public:
    explicit TfrmSimpleNodeEditor(QWidget *owner = nullptr);
};

class TfrmSimpleTFDTEditor : public TSimplePointEditor
{
    Q_OBJECT
public:
    explicit TfrmSimpleTFDTEditor(QWidget *owner = nullptr);
};
