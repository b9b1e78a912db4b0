#pragma once
// The bulk import and export of the link and node networks: an import file is
// read (encoding, a ".js" file cut to its object literal), converted into the rows
// of the link, vertex or node table and the layer text, written in one transaction
// (the tables emptied, chunked multi-row inserts with bound values, the layer row,
// the links' GEOM) and the stored network written back out as a page-layer file.
// No window here: the link and node tools call it, tests drive it directly.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>
#include <algorithm>

#include "core/grid/GridSave.h"
#include "foundation/TypeUnit.h"

namespace NetworkImport {

// Field widths of the import (characters); a longer text fails the conversion.
constexpr int kIdWidth = 10, kNameWidth = 100, kTypeWidth = 20, kCoordWidth = 20;

// A short ASCII text held in its row (an identifier's digits, a coordinate as the
// import cut it): a city's links and vertices make no text of their own until one is
// shown or stored.
template <int N> struct TInlineText
{
    char Text[N] = {};
    quint8 Size = 0;
    TInlineText() = default;
    // The first N characters of `text`, which the caller made sure are ASCII.
    explicit TInlineText(QLatin1String text) : Size(quint8(std::min<qsizetype>(text.size(), N)))
    {
        std::copy_n(text.data(), Size, Text);
    }
    explicit TInlineText(QStringView text) : Size(quint8(std::min<qsizetype>(text.size(), N)))
    {
        for (int i = 0; i < Size; ++i)
            Text[i] = char(text[i].unicode());
    }
    QLatin1String View() const { return QLatin1String(Text, Size); }
    QString ToString() const { return QString(View()); }
    bool operator==(const TInlineText &o) const { return View() == o.View(); }
};
using TIdText = TInlineText<kIdWidth>; // digits only (checked by the conversion)
using TCoordText = TInlineText<kCoordWidth>; // digits, sign and point

struct TLinkHeader
{
    TIdText LinkID, NodeFID, NodeTID;
    QString RoadName, Type;
};

struct TLinkDetail
{
    TIdText LinkID;
    int Num = 0;
    int GroupNum = 1;
    TCoordText Lat, Lng;
};

struct TNodeItem
{
    QString NodeID, NodeName, Lat, Lng;
};

struct TLinkConversion
{
    QList<TLinkHeader> Headers;  // one per link id (case ignored), first wins, in key order
    QList<TLinkDetail> Details;  // one per link id, number and group, first wins, in key order
    QString GeoJson;             // the layer text (no "crs")
    int WithoutVertices = 0;     // features whose geometry is not a LineString
    // LineString features whose positions carry heights (a third number, and any
    // after it), and how many positions: the vertices keep latitude and longitude
    // only.
    int FeaturesWithHeights = 0;
    int HeightsDropped = 0;
    // The links (rows) that DB Insert stores without vertices, counted by their
    // geometry type (a LineString without coordinates counts as "LineString").
    QMap<QString, int> LinksWithoutVertices;
    int LinksWithoutVerticesCount() const;
};

struct TNodeConversion
{
    QList<TNodeItem> Nodes;
    QString GeoJson;
    int HeightsDropped = 0; // Points whose position carries a height: nodes keep latitude and longitude only
};

// The text of an import file's bytes in the chosen encoding (UTF-8, or the
// system's ANSI code page CP949), a UTF-8 byte-order mark skipped. Bytes that are
// not valid in that encoding give an empty text and *ok (when given) false.
QString DecodeFile(const QByteArray &bytes, bool utf8, bool *ok = nullptr);
// A ".js" file (any letter case) holds "<name> = {...};": the text from the first
// "{" up to just before the last ";" (empty when either is missing or out of order).
// Other files are taken whole.
QString CutScriptText(const QString &fileName, const QString &text);
// How a file's bytes fit the encoding chosen for it: Fit; NotUtf8 (UTF-8 chosen,
// the bytes are no UTF-8); NotCp949 (ANSI chosen, the bytes are no CP949); Utf8
// (ANSI chosen, the bytes are UTF-8 text with characters beyond ASCII, as every
// file ogr2ogr writes: read as CP949 they would give other characters, so the
// operator is asked). For Utf8, AsUtf8 and AsAnsi hold the two readings where
// they part (a few characters each).
struct TFileBytes
{
    enum TKind { Fit, NotUtf8, NotCp949, Utf8 };
    TKind Kind = Fit;
    QString AsUtf8, AsAnsi;
};
// Reads and decodes a file and cuts it as above: the text in UTF-8 in *utf8Text
// (what the conversions read) and, when `text` is given, as decoded. False with
// *error when the file cannot be read, and with *fit (when given) when its bytes
// do not fit the encoding: nothing is read then. UTF-8 bytes with ANSI chosen are
// read as CP949 only with `ansiOverUtf8` (the operator said so).
bool LoadImportFile(const QString &path, bool utf8, QByteArray *utf8Text, QString *text, QString *error,
                    TFileBytes *fit = nullptr, bool ansiOverUtf8 = false);

// A coordinate text cut after the seventh digit behind the point (not rounded);
// a text without a point keeps its first seven characters.
QString CutCoordinate(const QString &text);

// What stopped a conversion: the feature (from 1, 0 when the text is no
// collection), why, and the member and text concerned (an identifier that is not a
// whole number of at most 10 digits by the editors' rule, OvikCellFits; a missing
// member; a text longer than its field, Value then its width; the parser's words
// for a text that is no collection; the geometry type of a node that is no Point).
struct TConvertFault
{
    enum TReason {
        frNone,
        frNotCollection,
        frNoPropertiesOrGeometry,
        frNoMember,
        frNotWholeNumber,
        frNotNumber,
        frTooLong,
        frNotPoint,
        frNotCp949,
        frOutOfRange
    };
    TReason Reason = frNone;
    int Feature = 0;
    QString Member, Value;
    // frOutOfRange: Member "latitude" or "longitude", Value the coordinate's text,
    // Id the feature's identifier.
    QString Id;
};

// The conversions; false with *error (the reason, for the log) and *fault when the
// text is no collection, a feature lacks a member, an identifier (LINK_ID, NODE_ID
// and a link's node numbers) is no whole number of at most 10 digits, a coordinate
// is no number or lies outside the world (latitude -90 to 90, longitude -180 to
// 180), or a text is longer than its field. Nothing of *out is valid then.
// Identifiers naming the same number ("3" and "03") are one key; the first wins.
// The text is read in UTF-8: the tools keep a loaded file in that form.
bool ConvertLinks(const QByteArray &utf8Text, TLinkConversion *out, QString *error, TConvertFault *fault = nullptr);
bool ConvertNodes(const QByteArray &utf8Text, TNodeConversion *out, QString *error, TConvertFault *fault = nullptr);

// A table name the tools may put into SQL: letters, digits and "_" only; no
// schema prefix (the tools write only the console's own schema).
bool IsTableName(const QString &name);
// A table name as every statement of the tools writes it: quoted by the
// connection's driver, so it names exactly the table the catalogue check saw.
QString QuotedTable(QSqlDatabase db, const QString &name);

// Why a tool refuses the table named in its box: not a name, no table of the
// console's schema (the connection's), a view, a table that does not keep
// transactions (Detail: its engine), one without the columns the tool writes
// (Detail: those missing, comma-separated).
struct TTableRefusal
{
    enum TReason { trNone, trName, trNotFound, trView, trNoTransactions, trColumns };
    TReason Reason = trNone;
    QString Table, Detail;
};
// Whether the tools may write `table`: a table of the connection's own schema that
// keeps transactions and holds `columns`. Only reads the catalogue. False with
// *refusal, or with *error (and refusal trNone) when the catalogue cannot be read.
bool CheckToolTable(QSqlDatabase db, TDBType type, const QString &table, const QStringList &columns,
                    TTableRefusal *refusal, QString *error);
extern const QStringList kLinkColumns, kDetailColumns, kNodeColumns;

struct TInsertInput
{
    QString Table = QStringLiteral("SCS_M_LINK");          // links or nodes
    QString DetailTable = QStringLiteral("SCS_M_LINK_DETAIL");
    TDBType DBType = TDBType::dtMariaDB;
    bool GeometryFunc = true;
};

// Replaces every link (or node) in one transaction on `db`: the tables emptied, the
// layer row replaced by the layer text in CP949, the rows inserted, GEOM of all
// links rebuilt. The node import keeps NODE_SANO of every node whose id (case
// ignored) is in the file. False with *error and nothing changed on any failure;
// the tables are checked (CheckToolTable) before any statement, a refused one
// given in *refusal.
// *outcome (when given) gets the transaction's result: a lost connection, an
// unknown outcome and the database's error.
bool InsertLinks(QSqlDatabase db, const TLinkConversion &c, const TInsertInput &in, QString *error,
                 TTransactionResult *outcome = nullptr, TTableRefusal *refusal = nullptr);
bool InsertNodes(QSqlDatabase db, const TNodeConversion &c, const TInsertInput &in, QString *error,
                 TTransactionResult *outcome = nullptr, TTableRefusal *refusal = nullptr);

enum TExportStatus { exOk, exEmpty, exError };
// The page-layer file of the stored links (nodes): EF BB BF, "var linkGeoJson = "
// CR LF, the collection with "crs" and ";" CR LF. exEmpty when the table has no rows.
TExportStatus ExportLinks(QSqlDatabase db, const QString &linkTable, const QString &detailTable,
                          QByteArray *file, QString *error);
TExportStatus ExportNodes(QSqlDatabase db, const QString &table, QByteArray *file, QString *error);

} // namespace NetworkImport

// A row moves as its bytes (its texts are relocatable): a city's lists grow without
// copying their rows.
Q_DECLARE_TYPEINFO(NetworkImport::TLinkHeader, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(NetworkImport::TLinkDetail, Q_RELOCATABLE_TYPE);
