#pragma once
// The group outlines (SCS_M_SAOPERATE.SA_LATLNGS) between the database and a
// workbook, without windows: the listing, the workbook written and read back
// (column A group number, B name, C outline text; row 1 the captions) and the
// update of the outlines. The outline tool's dialog only shows these rows.
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

struct TXlsxWatch;

namespace SaOutlines {

// The most characters a workbook cell holds.
inline constexpr int MaxCellChars = 32767;

struct TOutline
{
    int SaNo = 0;
    QString Name;
    QString Links;     // properties.linkList of the outline, "" when it has none
    QString LatLngs;   // the whole outline text as stored
    // How the stored bytes read as the CP949 text the outline is kept in: Kept when
    // that text gives the same bytes again (bytes that are also valid UTF-8 too:
    // they are never guessed at, and go out and back byte for byte); else NotCp949,
    // or Utf8 when they are no CP949 but UTF-8 text (a program that stored "Café 🚦"
    // as UTF-8: read as CP949 it is "Caf챕" and replacement characters). A workbook
    // holds a row's text, so only Kept rows go out unchanged.
    enum TStored { Kept, NotCp949, Utf8 };
    TStored Stored = Kept;
    QString Utf8Text;  // Utf8: the stored bytes read as UTF-8
};

// How stored outline bytes read (TOutline::Stored); *utf8 gets the UTF-8 reading
// of Utf8 bytes.
TOutline::TStored StoredBytes(const QByteArray &bytes, QString *utf8 = nullptr);

// What is wrong with an outline text, if anything: an outline is stored as it
// is written only when it is one JSON object and every character has its CP949
// form (else the database would hold "?" in its place).
struct TOutlineProblem
{
    // NotPage: JSON the console's parser takes but the map page's strict one refuses
    // (a raw line break or tab inside a text, a number such as "1."): the page would
    // not draw the outline.
    enum TKind { None, NotJson, Unfit, NotPage };
    TKind Kind = None;
    QString Detail;     // NotJson: the parser's reason and where it stopped; NotPage: the reason
    char32_t Code = 0;  // Unfit: the character; NotPage: a raw control character in a text (0: another fault)
    int At = 0;         // NotPage: the characters before the fault
    bool Bad() const { return Kind != None; }
};
TOutlineProblem CheckOutline(const QString &outline);
// The problem as the operator reads it ([TFormSaTool] texts).
QString OutlineProblemText(const TOutlineProblem &problem);

// Why a workbook's load was refused at a cell: its sheet and cell and the problem.
struct TOutlineLoadRefusal
{
    QString Sheet;
    QString Cell;   // "C5"
    QString Text;   // the problem as the operator reads it
};

// properties.linkList of an outline text (a JSON object whose member
// "properties" is an object); "" for any other text.
QString LinkListOf(const QString &outline);

// Every group with its outline, by number; false with the error when the query fails.
bool ListOutlines(QSqlDatabase db, QList<TOutline> *rows, QString *error = nullptr, QSqlError *dbError = nullptr);

// The first row whose outline does not fit a workbook cell; -1 when all fit.
int FirstTooLong(const QList<TOutline> &rows);
// The first row whose stored outline a workbook cannot carry unchanged (Stored not
// Kept); -1 when none.
int FirstUnkept(const QList<TOutline> &rows);
// Why a workbook cannot carry the stored outline of a row, naming its group.
QString UnkeptText(const TOutline &row);
// Writes the rows as one sheet under the captions (group number, name, outline).
// Refuses (false, nothing written) an outline longer than a cell holds or one a
// cell cannot carry unchanged (FirstUnkept).
bool ExportOutlines(const QString &fileName, const QList<TOutline> &rows, const QStringList &captions,
                    QString *error = nullptr);
// Reads sheet 1 from row 2: columns A, B, C trimmed; a row whose A is not a whole
// number above 0 is skipped. The rows read before a failure stay in *rows. The
// sheet must carry the tool's captions in row 1 (a sheet put in front is refused,
// not read as outlines); an outline that is not one JSON object, that the map
// page cannot parse, or that holds a character CP949 lacks, a formula cell without
// a stored result and a cell holding an error value ("#N/A", ...) are refused;
// each refusal names the file, the sheet and the cell in *error, an outline's
// also its group. Needs
// no window and no connection: the outline tool runs it on a worker (the watcher
// sees its progress and may cancel it).
bool LoadOutlines(const QString &fileName, QList<TOutline> *rows, QString *error = nullptr,
                  TXlsxWatch *watch = nullptr);

// The captions the tool writes in row 1 and wants to find there.
QStringList Captions();

// The first row (index) whose outline DB Insert would refuse, -1 when none; with
// the problem in *problem.
int FirstRefused(const QList<TOutline> &rows, TOutlineProblem *problem = nullptr);

// Writes the outline of every row whose number is above 0 (CP949 bytes; a blank
// outline gives NULL). Only SA_LATLNGS is touched; a group that does not exist
// changes nothing. A group listed twice ends with its last row's outline: only that
// row is written, and none above the last group number (GroupStore::MaxGroupNo).
// An outline FirstRefused refuses throws before anything is written.
// Runs inside the caller's transaction; throws on failure.
void InsertOutlines(QSqlDatabase db, const QList<TOutline> &rows);

} // namespace SaOutlines
