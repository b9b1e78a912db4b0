#pragma once
// The node and detector editors without their windows: the rows of the one grid,
// the page's messages and what they do to the rows, the scripts that set the page
// up and follow the operator's cell edits, the validation, the point collection
// read from the table, and the save of the changed rows in one transaction (the
// node editor also writes the page's collection as the node layer file, put in
// place after the commit). Rows are found by the page's marker stamp (KeyValue).
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "foundation/TypeUnit.h"
#include "network/NetworkData.h"
#include "network/OvikEditor.h"

enum class TPointKind { Node, Tfdt };

// What the page's set-up scripts take.
struct TPointPageInput
{
    QString Lat, Lng, Zoom, TileUrl, MapName;
    TMapBounds Bounds;
    QString LinkGeoJson;   // the stored link layer (orientation)
    QString Points;        // the editor's points as a collection (PointCollection)
    QString NodeGeoJson;   // the detector editor's node layer (orientation)
    QString LcScript;      // the detector editor's intersection markers (may be empty)
};

class TPointEditorModel
{
public:
    struct TSinks
    {
        std::function<void(const QString &script)> Script;
        std::function<void()> Changed;     // rows or states changed
        std::function<void(int row)> Focus;
    };
    explicit TPointEditorModel(TPointKind kind, TSinks sinks = {}) : FKind(kind), F(std::move(sinks)) {}
    void SetSinks(TSinks sinks) { F = std::move(sinks); }
    TPointKind Kind() const { return FKind; }

    QList<TNetRow> &Rows() { return FRows; }
    const QList<TNetRow> &Rows() const { return FRows; }
    int FindByKey(qint64 key) const;
    int FindByID(const QString &id) const;

    // appendNode, insertNode, updateNode, deleteNode, selectNode, gridBeginUpdate,
    // gridEndUpdate; false for other names (loadEnd and saveToFile are the window's).
    bool PageMessage(const QString &name, const QVariantList &args);

    // An operator edit of a cell (ID, Name, Lat, Lng): stored, the row's state
    // follows, the marker follows. False (nothing changed) when a coordinate edit
    // leaves one of the two empty or a value does not fit its column (the
    // identifier a whole number of at most 10 digits, kept without leading zeros;
    // a coordinate a decimal number within the globe): *emptyCoordinate names the
    // column ("ID", "Lat" or "Lng").
    bool CellEdited(int row, TOvikCol col, const QString &value, QString *emptyCoordinate);
    QString PanScript(int row) const;

    // Required cells of changed rows, their identifiers and coordinates by the rule
    // of the cell edits (badValueMsg gives the message of the column) and unique
    // identifiers (by number: "12" and "012" are one); false with the row and message.
    bool Validate(const QString &requiredMsg, const QString &duplicateMsg, int *row, QString *msg,
                  const std::function<QString(TOvikCol)> &badValueMsg = {}) const;

    // The rows the operator left out of a save because another console had changed
    // or deleted them, as the grid held them (each with the print of the row as read
    // in Loaded): put back edited in place of the stored rows when the page has
    // appended them (PutKept), so that a later save asks again, and drawn there as
    // the grid holds them; a kept delete takes its marker off; a kept row no stored
    // point stands for gets a marker of its own (the page's pointKept) under a key
    // this model gives it. Until DropKeptEdits.
    void KeepEdits(QList<TNetRow> kept) { FKept = std::move(kept); }
    void DropKeptEdits() { FKept.clear(); }
    void PutKept();

    // Grid emptied before a page load.
    void Reset();
    bool Edited = false;
    bool Saved = false;
    int UpdateDepth() const { return FUpdate; }

    // The fourteen set-up scripts of the node editor (fourteen of the detector
    // editor's, its script 13 left out and its own layers), in order.
    static QStringList SetupScripts(TPointKind kind, const TPointPageInput &in);

private:
    void Script(const QString &s) const { if (F.Script) F.Script(s); }
    void Changed() const { if (F.Changed) F.Changed(); }
    // The script that follows an edit of `col` of row `r` on its marker.
    QString CellScript(const TNetRow &r, TOvikCol col) const;
    QList<TNetRow> FKept; // KeepEdits
    // The keys of the markers the page makes for kept rows no stored point stands
    // for: above the page's own stamps, which count up from 1.
    static constexpr qint64 kKeptKeyBase = 1000000000000;
    qint64 FKeptKeys = 0;
    TPointKind FKind;
    TSinks F;
    QList<TNetRow> FRows;
    int FUpdate = 0;
};

namespace PointEditorData {

// One intersection marker of the detector editor's map.
struct TLcMark
{
    int LcNo = 0;
    QString Name, Lat, Lng;
    int Radius = 0, Sides = 0;
};
// The intersection marker layer: LCoptions in `colour` ("#rrggbb"), LCLayer, one
// L.lcMarker per intersection whose position texts are numbers (others get none);
// names as script literals.
QString LcMarkerScript(const QString &colour, const QList<TLcMark> &marks);

// The points of SCS_M_NODE or SCS_M_TFDT as a collection with "crs", by identifier,
// "-" for a blank name, coordinates the stored numbers; the empty collection
// without rows. False with *error (and the empty collection; *sqlError: the failure
// itself, a lost connection told apart).
// `prints`, when given, gets each stored row's print (NetworkData::RowPrint of ID,
// NAME, LAT, LNG) by identifier: what a save finds another console's change by.
bool PointCollection(QSqlDatabase db, TPointKind kind, QString *json, QString *error,
                     QHash<QString, QString> *prints = nullptr, QSqlError *sqlError = nullptr);

// What a save checks before it overwrites points another console stored since
// they were loaded: the stored rows as loaded (PointCollection's prints) and the
// rows the operator agreed to overwrite as they were then stored (Seen).
struct TPointCheck
{
    QHash<QString, QString> Loaded, Accepted;
    // Rows another console changed were left out of the save: the page's collection
    // no longer holds what is stored, so the layer file is made from the table as
    // the save leaves it.
    bool FromTable = false;
    // The node layer this console holds, what the save patches when the stored
    // layer row holds it (nodes only), and the database's type.
    QString NodeLayer;
    TDBType DBType = TDBType::dtMariaDB;
    QString NotCp949Msg; // message of a node layer CP949 cannot hold
};

struct TPointSaveResult
{
    bool Ok = false;
    QString Msg;
    QSqlError DbError;           // the database's error that ended the save (a lost connection)
    bool OutcomeUnknown = false; // its commit went out and was never answered
    // Modified or deleted rows (identifiers as loaded) another console changed since
    // they were loaded, not accepted: nothing was written. Seen: their stored prints.
    QStringList Stale;
    QStringList Gone; // of those, the rows another console deleted
    QStringList Taken; // ... and those it deleted whose numbers new rows took
    QHash<QString, QString> Renumbered; // ... and those it renumbered: the number each went to
    QHash<QString, QString> Seen;
    QString NodeLayer; // nodes: the stored node layer as the save left it
};
// The changed rows (M, I, D) in one transaction; for nodes the page's collection
// becomes layers/nodeGeoJson.js under appPath, put in place only after the commit.
// Nothing changes when the rows fail. A layer file that cannot be written does
// not stop the rows: Ok with *Msg naming the file and its failure.
TPointSaveResult SavePoints(QSqlDatabase db, TPointKind kind, const QList<TNetRow> &rows, const QString &collection,
                            const QString &appPath, const TPointCheck &check = {});

} // namespace PointEditorData
