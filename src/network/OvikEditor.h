#pragma once
// The network editor without its window: the rows of its four grids (nodes,
// links, detectors and the hidden controller grid), the page's messages and what
// they do to the rows, the scripts the editor runs in its page when the operator
// edits a cell, double-clicks a row or a link's length is wanted, the load flags
// and the validation before a save. Rows are found by the page key (KeyValue).
// Every text and number put into a script is escaped (JsStr, JsNum, JsNumText).
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <array>
#include <functional>

#include "network/NetworkData.h"
#include "windowkit/MapPageLink.h"

namespace OvikLayer {
enum : int { Node = 1, Link = 2, Tfdt = 3, Tcdv = 4, All = 5 };
}

// The cells of a grid row, in the order of the grids' visible and hidden columns.
enum class TOvikCol { ID, Name, Lat, Lng, FNode, TNode, Length, Detail };

// Whether an edited value fits its column: identifiers (and a link's node
// numbers) whole numbers of at most 10 digits, coordinates digits, a point and
// digits; other columns any text. The network, node and detector editors share it.
bool OvikCellFits(TOvikCol c, const QString &v);
// An identifier as the pages read it (parseInt): a whole number's text without
// the zeros that lead it ("0012" is "12", "0" stays), so that two texts of one
// number are one identifier; any other text as it is.
QString OvikIdText(const QString &v);
// Whether a position lies in the world: latitude -90 to 90, longitude -180 to 180.
bool OvikInWorld(double lat, double lng);
// The first row, inserted or modified, whose name the node layer cannot hold (the
// layer keeps CP949 text only); -1 when every such name fits. Rows the save does
// not write are not looked at: a stored name, however it got there, blocks
// nothing but a change of its own row.
int OvikFirstNameNotCp949(const QList<TNetRow> &rows);
// The script that gives the page's drawing tools (the map library's draw plug-in,
// which holds texts of its own) the console's texts: each of its buttons, actions
// and tips read through `text` (the window's language table), escaped. Run before
// the page's initialize, which makes the tools.
QString OvikDrawTextsScript(const std::function<QString(const QString &key)> &text);
// The numbers of rows a message names: the first `most` of them, then
// `moreFormat` with the count of the others ("%1"), so that a box about a
// thousand rows still fits on the screen.
QString OvikListedKeys(const QStringList &keys, int most, const QString &moreFormat);
// The question when new rows carry numbers another console stored since this one
// loaded: the numbers, and whether to store the new rows under the next free ones.
QString OvikClashText(const QStringList &nodes, const QStringList &links, const QStringList &tfdts);
// The same numbers where the operator typed them: other numbers are to be entered.
QString OvikTakenText(const QStringList &nodes, const QStringList &links, const QStringList &tfdts);
// The question before a save overwrites rows another console stored since they
// were loaded, naming them (identifiers as loaded): those it changed, those it
// deleted (`gone`), those it deleted and whose numbers new rows took (`taken`),
// both parts of the lists; `othersSaved`: No still saves the
// other edits, and the question says so.
// Those another console renumbered (`renumbered`: the number each went to, by the
// number as loaded) are named with both numbers. `withThem`: the rows of this
// window (their numbers as shown) that No leaves unsaved besides those named,
// because they take the numbers of those.
struct TOvikNamedRows
{
    QStringList Nodes, Links, Tfdts;
};
struct TOvikRenumbered
{
    QHash<QString, QString> Nodes, Links, Tfdts;
};
QString OvikStaleQuestion(const QStringList &nodes, const QStringList &links, const QStringList &tfdts,
                          bool othersSaved, const TOvikNamedRows &gone = {}, const TOvikNamedRows &taken = {},
                          const TOvikRenumbered &renumbered = {}, const TOvikNamedRows &withThem = {});

class TOvikEditorModel
{
public:
    // Where the model's effects go: page scripts, a layer's rows changed (layer 0:
    // the load state), a row to show focused (layer, row index, selected), a layer
    // panel to bring forward.
    struct TSinks
    {
        std::function<void(const QString &script)> Script;
        std::function<void(int layer)> Changed;
        std::function<void(int layer, int row, bool selected)> Focus;
        std::function<void(int layer)> ActivatePanel;
        std::function<void()> LinkLoaded; // the length timer restarts
    };
    explicit TOvikEditorModel(TSinks sinks = {}) : F(std::move(sinks)) {}
    void SetSinks(TSinks sinks) { F = std::move(sinks); }

    // Rows of a layer (1 to 4).
    QList<TNetRow> &Rows(int layer) { return FRows[Index(layer)]; }
    const QList<TNetRow> &Rows(int layer) const { return FRows[Index(layer)]; }
    int FindByKey(int layer, qint64 key) const;
    // While the rows are reported changed: the one row that changed, or -1 when any
    // row may have changed or rows came or went.
    int ChangedRow() const { return FChangedRow; }
    int FindByID(int layer, const QString &id) const;

    // Page object table of a layer ("nodeObj", ...), its kind text ("node", ...).
    static QString ObjectTable(int layer);
    static QString KindText(int layer);
    static int LayerOfKind(const QString &kind); // 0 when unknown

    // A page message; false when its name is not one of the editor's.
    bool PageMessage(const QString &name, const QVariantList &args);
    // controller(layer, operation, f2..f7).
    void Controller(int layer, int operation, const QStringList &fields);

    // An operator edit of a cell: the value is stored, the row's state follows the
    // edit and the column's script goes to the page.
    void CellEdited(int layer, int row, TOvikCol col, const QString &value);
    // Pan to a row's object (double-click, search hit).
    QString PanScript(int layer, int row) const;
    // The page numbers what the operator draws from its counter (nodeSeq for nodes,
    // linkSeq for links): the script that raises the counter to `number`, never
    // lowers it (empty for other layers).
    static QString CounterScript(int layer, qint64 number);
    // The stored node and link layers as the page takes them: the scripts to run in
    // turn, each of a bounded size, so that no one hand-over holds the window and
    // the page draws while the rest comes. Only parsed collections reach the page:
    // ovikBeginLayers(zoomOffset, appPort), then per layer its features in order in
    // pieces of about `pieceBytes` (a larger feature goes alone), each a string
    // literal: ovikAddPacked(layer, '{"n":[names],"v":[values],"c":[points of each],
    // "p":[lng,lat,...]}') for consecutive nodes with a Point and links with a
    // LineString whose properties have the same names (the page puts them straight
    // into its stores, no map object or GeoJSON object made), ovikAddFeatures(layer,
    // '[features]') for any other feature as it is; then ovikEndLayer(layer), and
    // ovikEndLayers() with the counters raised to the highest stored numbers (what is
    // drawn meanwhile never takes a stored number). A text that is no collection or
    // does not read to its end is an empty layer. Needs no window: a worker makes
    // the scripts.
    static QStringList LayerHandover(const QString &nodeLayer, const QString &linkLayer, int zoomOffset, int appPort,
                                     qsizetype pieceBytes);
    // The same scripts, each given to `take` as soon as it is made.
    static void LayerHandover(const QString &nodeLayer, const QString &linkLayer, int zoomOffset, int appPort,
                              qsizetype pieceBytes, const std::function<void(const QString &script)> &take);
    // After a save that found the network as this console loaded it, the window keeps
    // its page and grids. The rows of the node or link layer as a load of the tables
    // gives them then: the rows of `before` the save left alone, in their order, and
    // the rows it stored (`stored`, as the loaders read them), each where the
    // loaders' order puts it (nodes by number text, links highest number first).
    // `from`, when given, gets for each row the index in `before` it was taken from,
    // or -1 for a row of `stored`. Needs no window: the save's worker makes them.
    static QList<TNetRow> SavedRows(int layer, const QList<TNetRow> &before, QList<TNetRow> stored,
                                    QList<qsizetype> *from = nullptr);
    // The page's script for the same: the objects of the rows of `before` the save
    // inserted, modified or deleted (by page key) taken off, and the rows it stored
    // put in from `features` (their features as the stored layer holds them, the
    // text of a JSON array) as a load of the stored layer puts them; the counter
    // raised to the highest of their numbers.
    static QString SavedObjectsScript(int layer, const QList<TNetRow> &before, const QList<TNetRow> &stored,
                                      const QByteArray &features);
    // The layer's rows made so (SavedRows) taken in place of its rows: no edits left;
    // the controller grid (layer 4), which no save writes, is emptied as a load does.
    void TakeSaved(int layer, QList<TNetRow> rows);
    // A layer the same save left as it was: no edit left either (its rows are as
    // stored; an object drawn and deleted again left its grid edited).
    void KeepUnchanged(int layer) { FEdited[Index(layer)] = false; }
    // The highest number among the rows the operator drew (state I), 0 without any.
    qint64 HighestDrawnID(int layer) const;
    // The length request of a link row (script 13).
    QString LengthScript(int row) const;
    // Rows of the link grid from `top` to `top + visible` (stopping at the last)
    // whose length is null: the length scripts to run.
    QStringList LengthRequests(int top, int visible) const;

    // Load flags: every flag cleared, every grid emptied (a page reload follows).
    void ResetLoad();
    bool LoadFlagForTest(int layer) const { return FLoad.LayerArrived(KindText(layer)); }
    // The page is loaded once nodes, links and detectors have each reported; the
    // page's own end does not count.
    bool LayersLoaded() const { return FLoad.LayersArrived(); }
    // A loader's failure ends that layer's loading all the same.
    void LoaderFailed(int layer);
    // Fill a grid from a loader (rows in state N), keeping the rows the operator
    // drew before it answered (above the stored ones), also one whose page key is
    // a stored object's, and applying the page's updates, deletes and delete marks
    // of stored objects that arrived before their rows did.
    void SetLoaded(int layer, const QList<TNetRow> &rows);
    // Rows of a save the operator left out (another console changed or deleted
    // them and its rows stood): each time the layer's rows come again (its loader's
    // answer; the detectors at their layer's end) they stay as this console edited
    // them, unsaved, in place of the stored row of their number as read (or after
    // the rows, when it is no longer stored), so that a later save asks again.
    // Until the next KeepEdits or DropKeptEdits.
    void KeepEdits(int layer, QList<TNetRow> kept) { FKept[Index(layer)] = std::move(kept); }
    // The vertices a kept link not reshaped here was read with, by number as read
    // (its page object is drawn by them).
    void KeepShapes(QHash<QString, QList<TNetVertex>> shapes) { FKeptShapes = std::move(shapes); }
    void DropKeptEdits()
    {
        FKept = {};
        FKeptShapes.clear();
    }
    // The page's scripts that draw a layer's kept rows as the grid holds them over
    // the stored objects it has drawn (ovikKept, one a row; a kept delete takes the
    // object off); run each time the page has drawn the layer. Empty without any.
    QString KeptScript(int layer) const;

    // Edited flags of the node, link and detector grids (set by edits and by the
    // page's inserts, updates and deletes; cleared by ResetLoad).
    bool Edited(int layer) const { return FEdited[Index(layer)]; }
    bool AnyEdited() const { return FEdited[0] || FEdited[1] || FEdited[2]; }
    int UpdateDepth(int layer) const { return FUpdate[Index(layer)]; }

    // Required cells and unique identifiers of the changed rows of nodes, links and
    // detectors in this order; false with the layer, row and message of the first
    // problem.
    bool Validate(const QString &requiredMsg, const QString &duplicateMsg, int *layer, int *row,
                  QString *msg) const;
    // The first node row the save writes (inserted or modified) whose name the node
    // layer cannot hold (OvikFirstNameNotCp949); -1 when every such name fits.
    int FirstNameNotCp949() const;
    // The unchanged node rows whose stored names the node layer cannot hold: the
    // layer keeps their features as they were (the save writes only changed rows).
    QList<int> StoredNamesNotCp949() const { return StoredNamesNotCp949(Rows(OvikLayer::Node)); }
    // The same of node rows (needs no window).
    static QList<int> StoredNamesNotCp949(const QList<TNetRow> &nodes);
    // The table's name column of a node or detector layer (NODE_NAME, TFDT_NAME;
    // empty for the others): the name cells and the save keep to its width.
    static QString NameColumnOf(int layer);
    // The first changed node or detector whose name its name column cannot hold
    // (longer than its width, or of more than one line, as a page may hand it over);
    // false when every such name fits.
    bool FirstNameNotFitting(int *layer, int *row) const;
    // The first changed node, link or detector with a position outside the world
    // (OvikInWorld; a link by the vertices of its vertex text); false when none.
    bool FirstOutsideWorld(int *layer, int *row) const;

    // The map centre and zoom the page reported last (texts), the last selected kind.
    QString Lat, Lng, Zoom;
    QString SelectedLayer;

private:
    static int Index(int layer) { return layer >= 1 && layer <= 4 ? layer - 1 : 0; }
    void Script(const QString &s) const { if (F.Script) F.Script(s); }
    void Changed(int layer) const { if (F.Changed) F.Changed(layer); }
    // Only row `row` of the layer changed (no row came or went): a grid of a city's
    // 100,000 links updates that row alone.
    void RowChanged(int layer, int row)
    {
        FChangedRow = row;
        Changed(layer);
        FChangedRow = -1;
    }
    TSinks F;
    std::array<QList<TNetRow>, 4> FRows;
    std::array<QList<TNetRow>, 4> FKept; // KeepEdits
    QHash<QString, QList<TNetVertex>> FKeptShapes; // KeepShapes
    void ApplyKept(int layer);
    TMapPageLink FLoad{QStringList{QStringLiteral("node"), QStringLiteral("link"), QStringLiteral("tfdt")}};
    std::array<bool, 4> FEdited{};
    std::array<int, 4> FUpdate{};
    int FChangedRow = -1; // during RowChanged
    // Whether a layer's loader has answered since the page loaded, and the page's
    // operations on objects whose rows it has not yet brought (node and link grids).
    struct TPendingOp
    {
        int Operation = 0;
        QStringList Fields;
    };
    std::array<bool, 4> FLoaderAnswered{};
    std::array<QList<TPendingOp>, 4> FPending;
};
