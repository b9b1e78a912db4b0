#pragma once
// The road network as the network editor reads and writes it: the rows of its
// grids, the link vertex text, the stored node and link layers (patched feature by
// feature, member order and number texts kept), the page-layer files of the
// `layers` folder and the save of all three grids in one transaction. Also what
// the editor's loaders read (grid rows, the highest numbers, the detector layer)
// and the scripts they hand to the page. No window here: tests drive it directly.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QList>
#include <QStringList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <functional>
#include <future>

#include "foundation/TypeUnit.h"

class QSqlQuery;
class QThreadPool;
class TNetJson;

// One row of an editor grid. Nodes, detectors and controllers use ID, Name (not
// controllers), Lat and Lng; links ID, FNode, TNode, Length and Detail.
struct TNetRow
{
    QString ID, Name, Lat, Lng;
    QString FNode, TNode;
    QVariant Length;          // metres as the page measured them; null until measured
    QString Detail;           // the link's vertex text "LINESTRING(lng lat,...)"
    qint64 KeyValue = 0;      // the page object's key
    QString State = QStringLiteral("N"); // N, I, M, D
    QString TmpID;            // the identifier as loaded (the save's key)
    QString TmpState;         // the state kept while a delete mark is on
    QString Loaded;           // the stored row as its loader read it (RowPrint); empty when not loaded
    QVariant Road; // a link's stored road name as loaded (null stays null)
    // Set by a save for itself: the row was followed to the number another console
    // renumbered its row to (TmpID is that number now), or its row as read is gone
    // from its number and a row so followed stands there now.
    enum class TFollow : quint8 { None, Followed, Displaced };
    TFollow Follow = TFollow::None;
};

// One vertex of a link: its texts as they appeared.
struct TNetVertex
{
    QString Lat, Lng;
};

namespace NetworkData {

// The message of an empty or broken vertex text.
QString VertexErrorMsg();
// {"type":"FeatureCollection","features":[]}
QString EmptyCollection();
// A collection object without features: "type", and with withCrs the "crs" member
// of the layer files (urn:ogc:def:crs:OGC:1.3:CRS84).
TNetJson NewCollection(bool withCrs);
// A point geometry from the stored DOUBLE columns: coordinates [lng, lat], each the
// value's shortest round-trip text in the C locale.
TNetJson StoredPointGeometry(const QVariant &lng, const QVariant &lat);

// The vertices of a vertex text (after the first "(" up to the last character,
// pieces split at ",", each "lng lat" after leading blanks). False with
// VertexErrorMsg() when the text is empty or a piece is not two numbers.
bool ParseVertexText(const QString &wkt, QList<TNetVertex> *out, QString *error);
// A coordinate text's value; false for no finite number.
double CoordinateOf(const QString &text, bool *ok);
// A coordinate rounded to 7 decimal places (ties to even), as a JSON number text.
QByteArray RoundedCoordinate(double value);
// The vertices of a link's vertex text with the stored texts of those the page
// sent back unmoved: the page writes each vertex rounded (to 6 decimals), so a
// vertex within half a unit of its last digit of a stored vertex, taken in order,
// is that stored vertex.
QList<TNetVertex> KeepStoredVertices(const QList<TNetVertex> &sent, const QList<TNetVertex> &stored);
// Whole metres of a length cell (rounded to nearest); false when it is no number.
bool LengthMetres(const QVariant &cell, qint64 *metres);

// A feature {"type":"Feature", properties, geometry} added to the end of a
// collection's "features" array.
void AppendFeature(TNetJson &collection, const TNetJson &properties, const TNetJson &geometry);
// The features array of a parsed collection, or nullptr.
TNetJson *Features(TNetJson &collection);
// A stored or held layer text as it goes into a page script: the collection parsed
// and written out again, so only data reaches the page; the empty collection when
// the text is not an object with a features array (code after it included).
QString PageCollection(const QString &text);

// The page-layer file bytes: EF BB BF, "var <name> = ", the collection, ";".
QByteArray LayerFileBytes(const char *varName, const QString &collection);
// Writes layers/nodeGeoJson.js and layers/linkGeoJson.js under appPath (the folder
// must exist) at once; false with *error. Each text must parse as a feature
// collection and is written as parsed (a text with anything else is refused).
bool WriteLayerFiles(const QString &appPath, const QString &nodeCollection,
                     const QString &linkCollection, QString *error);

// The print of a stored row by which a save finds a row another console changed
// since it was loaded: the values in the loader's column order (a node's ID, NAME,
// LAT, LNG; a link's ID, FNODE, TNODE, LENGTH, ROAD_NAME), a null told from an
// empty text. A link's print adds its vertices after these (see LoadLinkRows).
QString RowPrint(const QVariantList &values);

struct TSaveInput
{
    QList<TNetRow> Nodes, Links, Tfdts;
    // The layers as the editor loaded them (the data module's texts then): what a
    // save patches when the database holds no layer row, and what shows whether
    // another console changed a link's geometry since. A stored layer row is
    // always the base: the save patches the layer as committed.
    QString NodeGeoJson, LinkGeoJson;
    // Rows another console changed since they were loaded that the operator agreed
    // to overwrite: the identifier as loaded and the stored print the question
    // was asked over (TSaveResult::Seen...). A row changed again since is asked
    // about again.
    QHash<QString, QString> AcceptedNodes, AcceptedLinks, AcceptedTfdts;
    TDBType DBType = TDBType::dtMariaDB;
    bool GeometryFunc = false;
    // The page's save: its two collections are written into the layer files after
    // the database steps and put in place after the commit.
    bool WriteFiles = false;
    QString PageNode, PageLink, AppPath;
    // Rows another console changed were left out of the save (the operator kept
    // theirs): the page's collections no longer hold what is stored.
    bool LeftOut = false;
    QString NotCp949Msg; // message of a layer text CP949 cannot hold
    // Links left out of an earlier save and kept edited through its reload: their
    // stored features as this console read them then (by identifier as loaded),
    // by which another console's change of the geometry since shows.
    QHash<QString, QByteArray> KeptLinkFeatures;
    // New rows whose numbers another console stored since this one loaded take the
    // next free numbers (the operator agreed); without it such a save writes nothing
    // and names them (TSaveResult::Clash...).
    bool TakeNewNumbers = false;
    // The window keeps its page and grids after the save when the network stood as
    // it loaded it: the save then tells whether it did and reads back, in its own
    // transaction, the node and link rows it stored (TSaveResult::AsLoaded,
    // StoredNodes, StoredLinks). `TfdtPrints`: the detectors' stored rows as loaded
    // (RowPrint by identifier), which stand in no stored layer.
    bool ReadBack = false;
    QHash<QString, QString> TfdtPrints;
};

struct TSaveResult
{
    bool Ok = false;
    QString Msg;                      // reason of a failure
    QString NodeGeoJson, LinkGeoJson; // the new layer texts (after a success)
    QSqlError DbError;                // the database's error, when one ended the save
    bool OutcomeUnknown = false;      // the commit went out and was never answered
    // Rows (identifiers as loaded) that another console changed since this editor
    // loaded them: the save wrote nothing and waits for the operator's answer.
    QStringList StaleNodes, StaleLinks, StaleTfdts;
    // Of those, the rows another console deleted (the question names them as deleted).
    QStringList GoneNodes, GoneLinks, GoneTfdts;
    // Of those, the rows whose row as read another console deleted and whose number
    // a new row took since (named "number taken").
    QStringList TakenNodes, TakenLinks, TakenTfdts;
    // Of those, the rows another console renumbered: the number each went to, by the
    // number as read (the question names both; Yes writes the row where it stands).
    QHash<QString, QString> RenumberedNodes, RenumberedLinks, RenumberedTfdts;
    QHash<QString, QString> SeenNodes, SeenLinks, SeenTfdts; // their stored prints, for Accepted...
    bool Stale() const { return !StaleNodes.isEmpty() || !StaleLinks.isEmpty() || !StaleTfdts.isEmpty(); }
    // New rows whose number another console stored first: without TakeNewNumbers
    // their numbers (nothing written, Msg the question naming them); with it, saved
    // under the next free numbers, "old -> new" of each.
    QStringList ClashNodes, ClashLinks, ClashTfdts;
    bool Clash() const { return !ClashNodes.isEmpty() || !ClashLinks.isEmpty() || !ClashTfdts.isEmpty(); }
    QStringList NewNodeNumbers, NewLinkNumbers, NewTfdtNumbers;
    // With ReadBack: the network stood as the console loaded it when the save took
    // its lock (the stored node and link layers those it was given, every detector
    // as TfdtPrints); then the node and link rows the save inserted or modified as
    // the loaders read them, under the numbers they are stored under.
    bool AsLoaded = false;
    QList<TNetRow> StoredNodes, StoredLinks;
    // and their features as the stored layers hold them after the save, each
    // layer's in its order, as the text of a JSON array ("[]" for a layer the save
    // did not change)
    QByteArray StoredNodeFeatures = "[]", StoredLinkFeatures = "[]";
    // How long the save held the network's lock (its layer rows, from the start of
    // its transaction to the commit), after a save that stored.
    double LockHeldMs = 0;
};

// A row of a save as itself: its identifier as loaded, or for a row loaded under
// none (a new point of the node and detector editors) its page key.
QString RowKey(const TNetRow &r);
// The rows of `rows` named in `keys` (identifiers as loaded) left out of a save:
// their state becomes N. A row left out keeps its number as loaded, so a changed
// row of the save that takes that number is left out with it (and so on, in
// turn); every other row, new rows among them, stays in. *leftOut, when given,
// gets the RowKey of every row left out; *withThem the identifiers (as shown;
// "as loaded -> as shown" for a renumbered one) of those left out that `keys`
// does not name. False when no row of `rows` is
// changed any more.
bool LeaveOut(QList<TNetRow> &rows, const QStringList &keys, QStringList *leftOut = nullptr,
              QStringList *withThem = nullptr);
// The inserted, modified and deleted rows of `rows` left out (`leftOut` as LeaveOut
// gives it): what the console keeps edited through the reload after the save.
QList<TNetRow> KeptRows(const QList<TNetRow> &rows, const QStringList &leftOut);
// The rows kept edited put back into the rows of a load: each in place of the
// stored row read under its number (another kept row of that number, and one no
// longer stored, after the rows); one the rows hold edited already is left alone.
// With `storedKeys` a kept row put in place takes the key of the stored row (the
// page's object of this load) and one put after the rows has none (0).
void PutKept(QList<TNetRow> &rows, const QList<TNetRow> &kept, bool storedKeys = false);
// Whether a row of the lists is inserted, modified or deleted.
bool AnyChanged(const QList<TNetRow> &rows);
// Runs `sql` ("%1" the IN list of bound keys) for the keys a chunk at a time, each
// row to `row`; a failed statement throws EGridSaveError with the database's error.
void ForKeyRows(QSqlDatabase db, const QString &sql, const QStringList &keys,
                const std::function<void(QSqlQuery &)> &row);

// The features of the links `keys` in a link layer text, by number (what
// TSaveInput::KeptLinkFeatures holds).
QHash<QString, QByteArray> LinkFeatureTexts(const QString &layer, const QSet<QString> &keys);
// The vertices of one such feature, as their texts; empty when it has none.
QList<TNetVertex> LinkFeatureVertices(const QByteArray &feature);
// The print that stands for a row no longer stored (TSaveResult::Seen... of a
// row another console deleted).
QString GonePrint();
// The lock every writer of the network takes first, in its transaction: the stored
// layer rows, node before link. Throws EGridSaveError on failure.
void LockNetwork(QSqlDatabase db);
// The node layer patched for point rows the node editor saved (state I, M, D;
// `gone` the modified rows it stored afresh because another console deleted them)
// and stored in its row; inside the caller's transaction, after LockNetwork.
// `known` is the node layer this console holds; *newText the stored layer's text.
// Throws EGridSaveError on failure.
void StoreNodeLayerEdits(QSqlDatabase db, TDBType type, const QList<TNetRow> &rows, const QString &known,
                         const QString &notCp949Msg, QString *newText);
// The statements of changed point rows of SCS_M_NODE or SCS_M_TFDT (`kind` "NODE"
// or "TFDT"): deletes first, then updates, then inserts, so that a number one row
// gives up may be taken by another row of the save. `stored` holds the rows of the
// modified and deleted ones as they are stored now (read under the lock): a deleted
// row no longer stored is left alone; a modified one no longer stored (another
// console deleted it, the operator kept it) is stored whole again. A delete that
// touches no row fails the save.
// The rows the save deletes or renumbers away are noted (SCS_M_NET_GONE).
void WritePointRows(QSqlDatabase db, TDBType type, const char *kind, const QList<TNetRow> &rows,
                    const QHash<QString, QString> &stored);
// Notes rows a save deletes or renumbers away: `prints` the print of each row as
// it was stored, by number (SCS_M_NET_GONE keeps each number's last);
// `renumbered` the number each renumbered one went to (kind RenumberKind). The
// marks of rows renumbered earlier onto one of those numbers follow their row (to
// where it goes, or away when it is deleted): a mark names where its row stands.
void NoteGone(QSqlDatabase db, TDBType type, const char *kind, const QHash<QString, QString> &prints,
              const QHash<QString, QString> &renumbered = {});
// The kind under which SCS_M_NET_GONE notes where a renumbered row of `kind` went
// ("RNOD", "RLIN", "RTFD").
QString RenumberKind(const char *kind);
// The modified and deleted rows of `rows` read under a number no longer stored
// (`stored`), or under one in `freed`, whose row another console renumbered since:
// the number it is stored under now, by the number as read (a chain of renumbers
// followed to its end, a bounded number of steps, never round a cycle). A row
// renumbered and then deleted, or renumbered onto a number a modified or deleted
// row of `rows` was read with, is none, unless that number is in `freed`.
// `freed`: numbers whose row as read another console deleted or renumbered away
// since (TakenSince), whatever stands under them now.
QHash<QString, QString> RenumberedSince(QSqlDatabase db, const char *kind, const QList<TNetRow> &rows,
                                        const std::function<bool(const QString &)> &stored,
                                        const QSet<QString> &freed = {});
// The modified and deleted rows of those act on the row where it stands now: their
// number as loaded becomes the number it was renumbered to (TFollow::Followed). A
// modified or deleted row of `rows` read under such a number that was not followed
// itself holds a row as read that is gone from there (TFollow::Displaced).
void FollowRenumbered(QList<TNetRow> &rows, const QHash<QString, QString> &renumbered);
// A number noted gone whose row a save stores again exactly as it was noted is
// forgotten: a console that read the row then finds it as it read it. `rows` the
// rows of the save (state I and M), after their statements.
void ForgetRecreated(QSqlDatabase db, TDBType type, const char *kind, const QList<TNetRow> &rows);
// The modified and deleted rows of `rows` whose row as read (Loaded) another
// console deleted, and whose number a new row took since: stored under their
// number (`stored`, by number) is a row other than the one read.
QSet<QString> TakenSince(QSqlDatabase db, const char *kind, const QList<TNetRow> &rows,
                         const QHash<QString, QString> &stored);

// How long the last save that stored held the network's lock (TSaveResult::
// LockHeldMs), for the benchmarks of a save made through the window.
double LastSaveLockHeldMs();

// The threads of the network's long work beside a save or a load (a city's layers
// located, digested, its rows freed). Not the application's global pool: the
// painting of every window waits for that one's threads (large fills are split over
// them), so a window would freeze behind a layer of tens of megabytes.
QThreadPool *NetworkWorkers();

// Runs the node, link and detector steps in one transaction on `db` (one the
// caller has open is used and left open), then writes the layer files. Nothing
// changes in the database or the files when any part fails (files that cannot be
// written after the commit are told, the database holding the save). The network's
// lock (its layer rows) is held only for the rows and their layer rows: the page's
// collections are made into files before it and written after it. The stored layer
// rows are locked and patched as they stand, so that they equal the tables after
// the commit whoever saved before; a modified or deleted row whose stored row
// (or a link's stored feature) differs from what was loaded ends the save with
// the rows in Stale... unless accepted. A modified link keeps its stored road
// name and the stored text of every vertex the page sent back unmoved.
TSaveResult SaveNetwork(QSqlDatabase db, const TSaveInput &in);

// --- loaders -------------------------------------------------------------------

// Node rows (ID, NAME, LAT, LNG; KeyValue = ID, state N, TMP_ID = ID), in NODE_ID
// order, and the highest node number (0 for none). False with the driver's own
// error in *error (a lost connection is told by it; its text is what is shown).
bool LoadNodeRows(QSqlDatabase db, QList<TNetRow> *rows, qint64 *maxId, QSqlError *error);
// Link rows (ID, FNODE, TNODE, LENGTH (null stays null), empty Detail), highest
// number first, and the highest link number. Each row's print (Loaded) is that of
// its values (RowPrint) and, after one more 0x1f, its vertices in NUM order, each
// "lat lng" as the layers write the numbers, joined by ",".
bool LoadLinkRows(QSqlDatabase db, QList<TNetRow> *rows, qint64 *maxId, QSqlError *error);
// The detector layer from SCS_M_TFDT, highest number first; the empty collection
// for no rows or an error (then false with *error). `prints`, when given, gets
// each stored row's print (ID, NAME, LAT, LNG) by identifier.
bool TfdtGeoJson(QSqlDatabase db, QString *json, QSqlError *error, QHash<QString, QString> *prints = nullptr);
// The stored layer row `name` ("NODE" or "LINK") as text: `known` (the layer this
// console holds) when the row holds it or there is no row, else the row's text.
// On MariaDB only the row's digest comes through the connection when it holds
// `known`. Read in the transaction of the rows it goes with, it is the layer
// that matches them. `knownDigest`, when given, is HeldLayerDigest(known), made
// meanwhile.
// `hasRow`, when given, tells whether the row is there.
bool StoredLayerText(QSqlDatabase db, TDBType type, const char *name, const QString &known, QString *text,
                     QSqlError *error, std::shared_future<QByteArray> knownDigest = {}, bool *hasRow = nullptr);
// The digest StoredLayerText compares with the row's for a layer held (its bytes
// as the row would store them; empty when CP949 cannot hold it), made on a thread
// of the pool while the caller reads the rows (a city's layer is tens of megabytes).
std::shared_future<QByteArray> HeldLayerDigest(const QString &known);

QString NodeLoadEndScript(qint64 maxId);
QString LinkLoadEndScript(qint64 maxId);
// The detector layer script: grid update begin, the layer, grid update end, loadEndEx.
QString TfdtLayerScript(const QString &collection);

} // namespace NetworkData
