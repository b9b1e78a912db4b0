#pragma once
// TFormOvikEditor: the network editor. The map page draws and edits nodes, links
// and detectors; the window keeps the changes in its grids (TOvikEditorModel),
// keeps grids and page in step, and saves everything in one transaction
// (NetworkData::SaveNetwork). The page comes from the program's host (tests give
// a recording page); its messages arrive in PageMessage.
// TFormOpenLayerFile: the file dialog of the controller import.
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "core/frames/EditSession.h"
#include "network/OvikEditor.h"
#include "windowkit/MapPageLink.h"

class IMapBridge;
class QAction;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class TGridController;
class TGridModel;
class TGridView;
class TWindowCore;
class TFormOvikEditor;

// What the editor takes of the program: its page, and the three loaders started
// when the page has loaded (each reads with its own connection and hands its rows
// and its page script back to the window).
// The page comes with the map page host; the editor reads its three layers with
// loaders of its own (StartLoaders), not the page's node and link threads.
// A window first asks TakeReadyPage for a page made ready before it opened (its
// page already loaded: the window runs its initialisation on it instead of loading
// it); with none, MakePage makes its own. WindowClosed is told when a window is gone.
struct TOvikEditorHost : TMapPageHost
{
    std::function<void(TFormOvikEditor *window)> StartLoaders;
    std::function<std::shared_ptr<IMapBridge>(TFormOvikEditor *window, QWidget *panel)> TakeReadyPage;
    std::function<void()> WindowClosed;
};
void SetOvikEditorHost(const TOvikEditorHost &host);
const TOvikEditorHost &OvikEditorHostForTest();

class TFormOpenLayerFile : public QDialog
{
    Q_OBJECT
public:
    explicit TFormOpenLayerFile(QWidget *owner);
    QLineEdit *btnLayer = nullptr;
    QPushButton *btnOk = nullptr;
    QString FileName() const;
    void ChooseFile(); // the button of btnLayer
private:
    TWindowCore *FCore = nullptr;
};

class TFormOvikEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TFormOvikEditor(QWidget *owner = nullptr);
    ~TFormOvikEditor() override;

    TOvikEditorModel &Model() { return FModel; }
    IMapBridge *Page() const { return FPage.get(); }
    // The grids of layers 1 to 4 (the controller grid is hidden), their models and
    // the controllers of layers 1 to 3 (the controller grid has none).
    TGridView *Grid(int layer) const;
    TGridModel *GridModel(int layer) const;
    TGridController *GridController(int layer) const;

    // Map centre and zoom the page starts at (texts).
    void SetLat(const QString &v) { FModel.Lat = v; }
    void SetLng(const QString &v) { FModel.Lng = v; }
    void SetZoom(const QString &v) { FModel.Zoom = v; }
    QString Lat() const { return FModel.Lat; }
    QString Lng() const { return FModel.Lng; }
    QString Zoom() const { return FModel.Zoom; }

    // A page message (native call); false when the name is not the editor's.
    bool PageMessage(const QString &name, const QVariantList &args);
    // The initialisation procedure (run by the page after each load).
    void MapViewInit();
    // A loader's result (user-interface thread): the rows of a layer and the page
    // script to run, or the loader's error (shown; the layer's loading ends).
    // The grid's records of the rows come laid out on the loader's worker
    // (RecordMaker): the grid takes them as they are, so a city's 100,000 links
    // are not laid out on the window's thread (without them, they are laid out here).
    // A loader tells the round of loading it was started in: the answer of a loader
    // started before the page was loaded again is dropped, so that the grids and the
    // page take each layer once per load. The round as it stands now
    // (CurrentLoadRound) is read by the loaders' workers too: one whose round has
    // passed gives up.
    using TLayerRecords = QVector<QVector<QVariant>>;
    // `storedLayer`: the node or link loader's stored layer, read with its rows (the
    // layer a save of those rows compares with; the page is given it too).
    // `prints`: the detector loader's stored rows (RowPrint) by identifier.
    // `error`: the loader's failure as the driver told it (invalid when it read).
    // A lost connection (no connection could be opened, or the server stopped
    // answering or dropped the connection during the read) is no server: the data
    // module learns of it and the round shows the outage's one box naming the
    // database; any other failure shows the query's box with the driver's text.
    void LoaderDone(int round, int layer, const QList<TNetRow> &rows, TLayerRecords records, const QString &script,
                    const QSqlError &error, const QString &storedLayer = QString(),
                    const QHash<QString, QString> &prints = QHash<QString, QString>());
    std::shared_ptr<const std::atomic_int> CurrentLoadRound() const { return FLoadRound; }
    // What lays out a layer's rows as its grid's records; it needs no window, so a
    // loader's worker runs it (layers 1 to 4). `spare`: records to write over in
    // place of new ones (TakeSpareRecords), or none.
    std::function<TLayerRecords(const QList<TNetRow> &rows, TLayerRecords spare)> RecordMaker(int layer) const;
    // The records a grid of a city's size let go of when it was emptied for a reload,
    // for the layer's next loader to write over (their memory taken again, not new
    // pages); empty when there are none.
    TLayerRecords TakeSpareRecords(int layer);
    // The same of the node and link rows the editor let go of for a reload: their
    // list for the layer's next loader to fill again.
    QList<TNetRow> TakeSpareRows(int layer);

    // The actions (tests call them as the buttons do).
    void Save();                 // the Save button
    void SaveFromPage(const QString &node, const QString &link, bool toDb);
    void Reload();               // Cancel, Refresh and after a save
    // The map and its layers read again as the notice of a late map offers it to
    // every operator (F5 is the administrator's): unsaved edits are asked about first.
    void ReloadMap();
    void ImportControllerFile(); // actGetTcdv
    // The chosen controller file to the page; false (nothing sent) when it is not a
    // GeoJSON collection.
    bool LoadControllerFile(const QString &path);
    void Search();
    void RunLengthTimer();       // what the length timer does when it fires
    void EditCell(int layer, int row, TOvikCol col, const QString &value);

    QAction *actWebViewRefresh = nullptr, *actShowDevTool = nullptr, *actSaveToJS = nullptr,
            *actGetTcdv = nullptr, *actSearch = nullptr, *actSave = nullptr, *actCancel = nullptr,
            *actClose = nullptr;
    QButtonGroup *rgrpLayer = nullptr;
    QTimer *TimerUpdateLink = nullptr;
    QWidget *pnlMapView = nullptr;
    QTabWidget *tabGrids = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();
    void BuildGrids(QSplitter *bottom);
    TGridView *BuildLayerGrid(int layer);
    QHBoxLayout *BuildButtonBar();
    void Retranslate();
    void UpdateActions();
    // Whether a grid holds edits, as its controller said when last asked (asked again
    // once a grid's records changed).
    bool FEdited = false;
    bool FEditedKnown = false;
    void RefreshGrid(int layer);
    void FillGrid(int layer);
    // A loader's records while its rows are taken (the loader's rows are the last
    // ones of the layer then): FillGrid takes them in place of laying them out.
    std::array<TLayerRecords, 4> FLoadedRecords;
    std::array<TLayerRecords, 4> FSpareRecords;
    std::array<QList<TNetRow>, 4> FSpareRows;
    void GridEdited(int layer, int rec, int col);
    void RefuseCell(int layer, int col);
    void ShowFocus(int layer, int row, bool selected);
    void Script(const QString &s);
    bool Validated();
    bool SaveDb(bool writeFiles, const QString &node, const QString &link);
    QString FLayerFailure; // the layer file that failed after the last committed save
    // The last committed save left out rows another console changed (No): the
    // operator is told the other edits were saved and those rows stay edited.
    bool FLeftOutSaved = false;
    // After a committed save: the unchanged nodes whose stored names the node layer
    // cannot hold, each named once while the window is open.
    void NameStoredNamesNotCp949();
    QSet<QString> FNamedNotCp949; // node number and name, as named
    // The stored layers to the page in pieces (see TOvikEditorModel::LayerHandover).
    void StartLayerHandover();
    // The pieces made from Reload on, while the page loads (the layers they are of,
    // whether they came, and the hand-over that waits for them).
    void PrepareLayerHandover();
    struct TPreparedLayers
    {
        int Id = 0;
        QString Node, Link;
        int Offset = 0, Port = 0;
        QStringList Scripts;
        bool Ready = false; // the pieces came
        bool Open = false;  // not yet taken by a hand-over
        int Round = 0;      // the hand-over waiting for them
    } FPrepared;
    // Pieces of a round's hand-over as they are made (`last`: every piece is made).
    void LayerPieces(int round, QStringList scripts, bool last);
    void PumpLayerHandover();
    bool FHandingOver = false;   // the window's scripts wait in FAfterHandover until the layers are given
    QStringList FHandover;       // pieces not yet given
    QStringList FAfterHandover;
    bool FHandoverMade = false;  // every piece of the round was made
    bool FPumpQueued = false;
    int FHandoverRound = 0;      // a page load's hand-over; older results are dropped
    // Until the page loaded again is initialised, its scripts wait here; the loaders
    // started with the loading (not again by the initialisation).
    bool FPageReady = false;
    // raised whenever loaders are started for a load of the page (StartLoadRound)
    std::shared_ptr<std::atomic_int> FLoadRound = std::make_shared<std::atomic_int>(0);
    int FUnreachableRound = -1; // the round whose box for a server not found was shown
    void StartLoadRound();
    QStringList FBeforeInit;
    bool FEarlyLoaders = false;
    // After a save that found the network as this console loaded it (and changed no
    // row of the grids meanwhile), the page and the grids are kept: the rows the save
    // stored take the place of those it inserted, modified and deleted, as a load of
    // the tables would give them, and the page's objects of them are put as a load of
    // the stored layers puts them. The rows, the grid's records and the page's
    // script of each layer are made on the save's worker.
    struct TSavedLayer
    {
        bool Changed = false;
        QList<TNetRow> Rows;
        TLayerRecords Records;
        QString Script;
        // (before the save: what lays a row's record out)
        std::function<TLayerRecords(const QList<TNetRow> &rows, TLayerRecords spare)> Maker;
    };
    struct TSavedLayers
    {
        bool Made = false;
        std::array<TSavedLayer, 2> Layers; // nodes, links
        QList<int> NamesNotCp949;          // the node rows NameStoredNamesNotCp949 names
    };
    // Whether the window holds the network as loaded with its rows, so that a save
    // may keep the page (the save then reads back the rows it stores).
    bool MayKeepPage() const;
    void FillSaveInput(NetworkData::TSaveInput *in, bool writeFiles, const QString &node, const QString &link) const;
    void KeepLeftOutRows(const NetworkData::TSaveInput &in, std::array<QList<TNetRow>, 3> &kept);
    void NameNewNumbers(const NetworkData::TSaveResult &r);
    // Made on the save's worker from the rows it saved and, in `grids`, the records
    // the grids held then and what lays a record out.
    static TSavedLayers SavedLayers(const NetworkData::TSaveInput &in, const NetworkData::TSaveResult &r,
                                    const std::array<TSavedLayer, 2> &grids);
    void KeepPageAfterSave(TSavedLayers saved, const NetworkData::TSaveResult &r);
    bool FSavedInPlace = false; // the last save kept the page (no reload follows)
    bool FQuietActions = false; // the grids' edited flags are not asked meanwhile
    QList<int> FNamesNotCp949; // found by that save's worker ...
    quint64 FNamesNotCp949At = ~quint64(0); // ... for the rows as FRowChanges was then
    // The grids hold rows the last save left out, kept edited as read before it.
    bool FHoldsKeptEdits = false;
    quint64 FRowChanges = 0; // raised whenever rows of a grid change
    // The question before a save overwrites rows another console changed.
    QString StaleQuestion(const NetworkData::TSaveResult &r, bool othersSaved,
                          const TOvikNamedRows &withThem = {}) const;
    // The success of a save, with the numbers new rows took at the save.
    void ShowSaved();
    QStringList FNewNumbers;

    TOvikEditorModel FModel;
    std::shared_ptr<IMapBridge> FPage;
    std::array<TGridView *, 4> FGrids{};
    std::array<TGridModel *, 4> FGridModels{};
    std::array<TGridController *, 4> FGridController{};
    QPushButton *btnSearch = nullptr;
    TWindowCore *FCore = nullptr;
    bool FShown = false;
    bool FPageTakenReady = false; // the page came loaded: the first show initialises it
    bool FSaving = false; // a save runs on its worker
    // The stored features, as read before that save, of the links kept edited
    // through the reload after a save that left them out (by identifier as loaded).
    QHash<QString, QByteArray> FKeptLinkFeatures;
    // The stored layers as the page was given them at its last start: what a save
    // compares with the stored layer to find links another console changed since.
    QString FLoadedNodeLayer, FLoadedLinkLayer;
    bool FLayersGiven = false;
    // The stored layers read with the rows of the grids (and whether they came): what
    // a save compares with; the detectors' stored rows as their loader read them.
    QString FRowsNodeLayer, FRowsLinkLayer;
    bool FRowsNodeLayerRead = false, FRowsLinkLayerRead = false;
    QHash<QString, QString> FTfdtPrints;
    // The close guard: the node, link and detector grids with their unsaved edits.
};
