#pragma once
// The road network as the network editor reads and writes it: the rows of its
// grids, the link vertex text, the stored node and link layers (patched feature by
// feature, member order and number texts kept), the page-layer files of the
// `layers` folder and the save of all three grids in one transaction. Also what
// the editor's loaders read (grid rows, the highest numbers, the detector layer)
// and the scripts they hand to the page. No window here: tests drive it directly.
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include "foundation/TypeUnit.h"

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

struct TSaveInput
{
    QList<TNetRow> Nodes, Links, Tfdts;
    QString NodeGeoJson, LinkGeoJson; // the stored layers (data module texts)
    TDBType DBType = TDBType::dtMariaDB;
    bool GeometryFunc = false;
    // The page's save: its two collections are written into the layer files after
    // the database steps and put in place after the commit.
    bool WriteFiles = false;
    QString PageNode, PageLink, AppPath;
    QString NotCp949Msg; // message of a layer text CP949 cannot hold
};

struct TSaveResult
{
    bool Ok = false;
    QString Msg;                      // reason of a failure
    QString NodeGeoJson, LinkGeoJson; // the new layer texts (after a success)
    QSqlError DbError;                // the database's error, when one ended the save
    bool OutcomeUnknown = false;      // the commit went out and was never answered
};

// Runs the node, link and detector steps in one transaction on `db` (one the
// caller has open is used and left open), then writes the layer files. Nothing
// changes in the database or the files when any part fails.
TSaveResult SaveNetwork(QSqlDatabase db, const TSaveInput &in);

// --- loaders -------------------------------------------------------------------

// Node rows (ID, NAME, LAT, LNG; KeyValue = ID, state N, TMP_ID = ID), in NODE_ID
// order, and the highest node number (0 for none). False with *error.
bool LoadNodeRows(QSqlDatabase db, QList<TNetRow> *rows, qint64 *maxId, QString *error);
// Link rows (ID, FNODE, TNODE, LENGTH (null stays null), empty Detail), highest
// number first, and the highest link number.
bool LoadLinkRows(QSqlDatabase db, QList<TNetRow> *rows, qint64 *maxId, QString *error);
// The detector layer from SCS_M_TFDT, highest number first; the empty collection
// for no rows or an error (then false with *error).
bool TfdtGeoJson(QSqlDatabase db, QString *json, QString *error);

QString NodeLoadEndScript(qint64 maxId);
QString LinkLoadEndScript(qint64 maxId);
// The detector layer script: grid update begin, the layer, grid update end, loadEndEx.
QString TfdtLayerScript(const QString &collection);

} // namespace NetworkData
