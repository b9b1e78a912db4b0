/*
 * Loads an xlsx workbook package fully into memory, lets a caller fill its first sheet with text,
 * numbers, copied blocks, new cell formats and PNG pictures, and writes the package back. Open
 * unpacks every zip entry into m_parts, with their order in m_order, under size and element
 * limits. It then parses the workbook, its first sheet, styles, content types and relationship
 * parts into QDomDocuments, and m_docParts maps those part names to the documents so Save
 * serializes them instead of the stored bytes. Edits go through RowElement and CellElement, which
 * find or create row and cell elements in sheet order, and through LoadDrawing, which AddPicture
 * calls to find or create the sheet's drawing part. Open must succeed first, and most editing
 * methods return at once when no workbook is open. Save strips stored formula results and the
 * calculation chain, marks the workbook for full recalculation, zips the parts in their original
 * order into memory and replaces the target file in one commit.
 */
#include "core/workbook/XlsxTemplate.h"

#include "core/workbook/XlsxReader.h"
#include "foundation/XlsxText.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cmath>

namespace {

// Namespace and relationship-type URIs from the Open Packaging conventions; relationship lookups
// compare Type attributes against these strings exactly.
const char *kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *kRelDrawing = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
const char *kRelImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const char *kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const char *kRelWorksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char *kRelOfficeDoc =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char *kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char *kDrawingType = "application/vnd.openxmlformats-officedocument.drawing+xml";
// English Metric Units used by drawing anchors: 914400 per inch gives 9525 per pixel at 96 pixels
// per inch and 12700 per point.
constexpr qint64 kEmuPerPixel = 9525;
constexpr qint64 kEmuPerPoint = 12700;

// The folder part of a part name ("xl/worksheets" for "xl/worksheets/sheet1.xml").
QString PartDir(const QString &part)
{
    const int slash = part.lastIndexOf('/');
    return slash < 0 ? QString() : part.left(slash);
}

// The rels part of a part ("xl/_rels/workbook.xml.rels" for "xl/workbook.xml").
QString RelsOf(const QString &part)
{
    const QString dir = PartDir(part);
    // A part at the package root has no folder, so "x.xml" gives "_rels/x.xml.rels".
    const QString file = part.mid(dir.isEmpty() ? 0 : dir.size() + 1);
    return (dir.isEmpty() ? QString() : dir + '/') + "_rels/" + file + ".rels";
}

// A relationship target resolved against the folder of its source part.
QString ResolveTarget(const QString &sourcePart, const QString &target)
{
    // A leading slash makes the target package-absolute, and part names are kept without it.
    // Otherwise ".." steps are folded: "../media/image1.png" from "xl/drawings/drawing1.xml"
    // becomes "xl/media/image1.png".
    if (target.startsWith('/'))
        return target.mid(1);
    const QString dir = PartDir(sourcePart);
    return QDir::cleanPath(dir.isEmpty() ? target : dir + '/' + target);
}

// A target written relative to the folder of the source part.
QString RelativeTarget(const QString &sourcePart, const QString &part)
{
    // Both paths are rooted at "/" so QDir computes a plain relative path: from
    // "xl/drawings/drawing1.xml" to "xl/media/image1.png" gives "../media/image1.png".
    return QDir(QStringLiteral("/") + PartDir(sourcePart)).relativeFilePath(QStringLiteral("/") + part);
}

// Direct children with an exact tag name, prefix included. The list is built before callers
// iterate, so removing returned elements from the parent does not disturb their loops.
QList<QDomElement> Children(const QDomElement &parent, const QString &tag)
{
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        list << e;
    return list;
}

// The target of the first relationship of a type in a rels document.
QString RelTarget(const QDomDocument &rels, const QString &type, const QString &id = QString())
{
    // When an id is given the match is by Id alone and the type is ignored; otherwise the first
    // Relationship with the type wins. An empty result means no match.
    for (const QDomElement &r : Children(rels.documentElement(), "Relationship")) {
        if (!id.isEmpty() ? r.attribute("Id") == id : r.attribute("Type") == type)
            return r.attribute("Target");
    }
    return {};
}

// Alpha is always written as FF: QColor(255, 128, 0) gives "FFFF8000".
QString Argb(const QColor &c)
{
    return QStringLiteral("FF%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Keeps a list element's count attribute equal to its number of tag children; needed after
// appending a font, fill or xf.
void SetCount(QDomElement list, const QString &tag)
{
    list.setAttribute("count", Children(list, tag).size());
}

// On failure the part name, parser message and line go to error when it is given.
bool ParseXml(QDomDocument &doc, const QByteArray &bytes, const QString &part, QString *error)
{
    QString msg;
    int line = 0;
    if (doc.setContent(bytes, &msg, &line))
        return true;
    if (error)
        *error = QStringLiteral("%1: %2 (line %3)").arg(part, msg).arg(line);
    return false;
}

// The sheet-name token of a reference ("'My sheet'" or "Sheet1") without quotes.
QString UnquoteSheet(QString token)
{
    // Doubled apostrophes inside a quoted name stand for one, so "'It''s'" gives "It's". An
    // unquoted token is returned as is.
    if (token.startsWith('\'') && token.endsWith('\'') && token.size() >= 2)
        token = token.mid(1, token.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return token;
}

const QRegularExpression &SheetRefPattern()
{
    // Capture 1 is a sheet name before "!": either a quoted name, which may hold doubled
    // apostrophes, or a run of characters that are not spaces, quotes, formula operators or
    // separators. The whole match includes the "!".
    static const QRegularExpression re(QStringLiteral("('(?:[^']|'')+'|[^\\s'!,():=+\\-*/&^<>\"]+)!"));
    return re;
}

// An element's name without its prefix ("c" for "x:c").
QString LocalName(const QDomElement &e)
{
    const QString tag = e.tagName();
    const int colon = tag.indexOf(':');
    return colon < 0 ? tag : tag.mid(colon + 1);
}

// Like Children, but matches by local name, so sheets written with a namespace prefix are found
// too.
QList<QDomElement> LocalChildren(const QDomElement &parent, const QString &name)
{
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (LocalName(e) == name)
            list << e;
    return list;
}

// Takes the stored result out of every formula cell of a sheet, so that the
// spreadsheet program computes it when the workbook is opened (a result stored by
// the program that last saved the template belongs to the template's own rows).
// Whether the sheet holds a formula.
bool DropFormulaResults(const QDomElement &sheetRoot)
{
    bool any = false;
    for (const QDomElement &data : LocalChildren(sheetRoot, QStringLiteral("sheetData")))
        for (const QDomElement &row : LocalChildren(data, QStringLiteral("row")))
            for (QDomElement c : LocalChildren(row, QStringLiteral("c"))) {
                // Only cells holding an f element are touched; plain value cells keep their v.
                if (LocalChildren(c, QStringLiteral("f")).isEmpty())
                    continue;
                for (const QDomElement &v : LocalChildren(c, QStringLiteral("v")))
                    c.removeChild(v);
                c.removeAttribute(QStringLiteral("t")); // the type of the result that is gone
                any = true;
            }
    return any;
}

} // namespace

// Converts a 1-based column number to letters in bijective base 26: 28 gives rem 1 ("B") and
// leaves col 1, which gives "A", so the result is "AB". Zero or negative input gives an empty
// string.
QString XlsxColumnName(int col)
{
    QString name;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        name.prepend(QChar('A' + rem));
        col = (col - 1) / 26;
    }
    return name;
}

// Row 3, column 2 gives "B3": column letters, then the row number.
QString XlsxCellName(int row, int col)
{
    return XlsxColumnName(col) + QString::number(row);
}

bool XlsxParseCell(const QString &ref, int *row, int *col)
{
    // Accepts optional "$" absolute markers, one to three letters of either case and up to seven
    // digits, after trimming whitespace; "$B$12" parses as row 12. The letters are converted by
    // TXlsxReader::ColumnNumber.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const auto m = re.match(ref.trimmed());
    if (!m.hasMatch())
        return false;
    const int c = TXlsxReader::ColumnNumber(m.captured(1));
    const int r = m.captured(2).toInt();
    // Row 0 and columns outside 1..MaxColumns are rejected. row and col are written only on
    // success and only when non-null.
    if (r < 1 || c < 1 || c > TXlsxReader::MaxColumns)
        return false;
    if (row)
        *row = r;
    if (col)
        *col = c;
    return true;
}

QString XlsxValidSheetName(const QString &name)
{
    QString n = name;
    for (QChar &ch : n) {
        // Characters forbidden in sheet names, and control characters, become underscores.
        if (QStringLiteral("[]:*?/\\").contains(ch) || ch.unicode() < 32)
            ch = '_';
    }
    // A name may not begin or end with an apostrophe.
    while (n.startsWith('\''))
        n.remove(0, 1);
    while (n.endsWith('\''))
        n.chop(1);
    // Truncation to 31 characters happens after the apostrophe trimming. A name left blank falls
    // back to "Sheet1".
    n = n.left(31);
    return n.trimmed().isEmpty() ? QStringLiteral("Sheet1") : n;
}

TXlsxTemplate::TXlsxTemplate() = default;
TXlsxTemplate::~TXlsxTemplate() = default;

bool TXlsxTemplate::Open(const QString &fileName, QString *error)
{
    // State from an earlier Open is reset first, so a failed Open leaves m_open false and no parts
    // of the previous workbook.
    m_open = false;
    m_order.clear();
    m_parts.clear();
    m_rows.clear();
    m_colWidths.clear();
    m_rowHeights.clear();
    m_docParts.clear();
    m_drawing.clear();
    m_drawingRels.clear();
    m_drawingPath.clear();
    m_drawingRelsPath.clear();
    m_pictures = 0;
    // Every failure path returns through this lambda, which stores the message and drops the parts
    // read so far.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        m_order.clear();
        m_parts.clear();
        m_rows.clear();
        return false;
    };

    QuaZip zip(fileName);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(QStringLiteral("%1: not a workbook (%2)").arg(fileName).arg(zip.getZipError()));
    // Every part is kept in memory: each is bounded as it unpacks, and so is the whole.
    qint64 unpacked = 0;
    qint64 elements = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        // The entry limit is the smaller of MaxEntryBytes and the room left under
        // MaxWorkbookBytes, so late entries get less room as the running total grows.
        const qint64 room = TXlsxReader::MaxWorkbookBytes - unpacked;
        const qint64 limit = qMin(TXlsxReader::MaxEntryBytes, room);
        QByteArray data;
        bool tooLarge = false;
        if (!TXlsxReader::ReadEntry(zip, limit, &data, &tooLarge)) {
            if (!tooLarge)
                return fail(QStringLiteral("%1: damaged part %2").arg(fileName, name));
            TXlsxRefusal refusal;
            // A limit below MaxEntryBytes means the workbook-wide room was the binding cap, so the
            // refusal names the workbook size; otherwise the single entry was too big.
            refusal.Kind = limit < TXlsxReader::MaxEntryBytes ? TXlsxRefusal::WorkbookSize : TXlsxRefusal::EntrySize;
            refusal.Limit = limit < TXlsxReader::MaxEntryBytes ? TXlsxReader::MaxWorkbookBytes : TXlsxReader::MaxEntryBytes;
            refusal.Part = name;
            return fail(TXlsxReader::RefusalText(fileName, refusal));
        }
        unpacked += data.size();
        // Start tags counted as the part comes in ('<' before a name: comments and
        // character data are counted too, which only errs on the safe side).
        for (qsizetype at = data.indexOf('<'); at >= 0 && at + 1 < data.size(); at = data.indexOf('<', at + 1)) {
            // "<a><b/></a>" counts two: "</" end tags, "<?" declarations and "<!" markup are
            // skipped. The count runs across all parts, so MaxElements caps the whole package.
            const char next = data.at(at + 1);
            if (next != '/' && next != '?' && next != '!' && ++elements > MaxElements) {
                TXlsxRefusal refusal;
                refusal.Kind = TXlsxRefusal::Items;
                refusal.Limit = MaxElements;
                return fail(TXlsxReader::RefusalText(fileName, refusal));
            }
        }
        // A name repeated in the zip keeps its first position in m_order, while the later entry's
        // bytes replace the earlier ones.
        if (!m_parts.contains(name))
            m_order << name;
        m_parts.insert(name, data);
    }
    zip.close();

    QDomDocument rootRels;
    // A parse failure leaves its detailed message in error, which is passed on; a missing root
    // rels part gets the generic text.
    if (!m_parts.contains("_rels/.rels") || !ParseXml(rootRels, m_parts.value("_rels/.rels"), "_rels/.rels", error))
        return fail(error && !error->isEmpty() ? *error : QStringLiteral("%1: not a workbook").arg(fileName));
    const QString workbookPath = ResolveTarget(QString(), RelTarget(rootRels, kRelOfficeDoc));
    if (!m_parts.contains(workbookPath) || !ParseXml(m_workbook, m_parts.value(workbookPath), workbookPath, error))
        return fail(QStringLiteral("%1: no workbook part").arg(fileName));
    QDomDocument wbRels;
    const QString wbRelsPath = RelsOf(workbookPath);
    // A missing rels part yields empty bytes from value(), which fail to parse, so absence is
    // reported the same way. Failures from here on replace the parser's detail with a generic
    // message.
    if (!ParseXml(wbRels, m_parts.value(wbRelsPath), wbRelsPath, error))
        return fail(QStringLiteral("%1: no workbook relationships").arg(fileName));

    // Only the first sheet listed in the workbook is filled, and its part is found through its
    // r:id.
    const QDomElement sheet = m_workbook.documentElement().firstChildElement("sheets").firstChildElement("sheet");
    if (sheet.isNull())
        return fail(QStringLiteral("%1: the workbook has no sheet").arg(fileName));
    m_sheetName = XlsxTextDecoded(sheet.attribute("name"));
    m_sheetPath = ResolveTarget(workbookPath, RelTarget(wbRels, kRelWorksheet, sheet.attribute("r:id")));
    if (!m_parts.contains(m_sheetPath) || !ParseXml(m_sheet, m_parts.value(m_sheetPath), m_sheetPath, error))
        return fail(QStringLiteral("%1: the first sheet cannot be read").arg(fileName));
    const QString stylesPath = ResolveTarget(workbookPath, RelTarget(wbRels, kRelStyles));
    if (!m_parts.contains(stylesPath) || !ParseXml(m_styles, m_parts.value(stylesPath), stylesPath, error))
        return fail(QStringLiteral("%1: the workbook has no styles").arg(fileName));
    if (!ParseXml(m_types, m_parts.value("[Content_Types].xml"), "[Content_Types].xml", error))
        return fail(QStringLiteral("%1: no content types").arg(fileName));
    m_sheetRelsPath = RelsOf(m_sheetPath);
    // A sheet without a rels part is allowed; m_sheetRels stays empty until LoadDrawing creates
    // one.
    if (m_parts.contains(m_sheetRelsPath)) {
        if (!ParseXml(m_sheetRels, m_parts.value(m_sheetRelsPath), m_sheetRelsPath, error))
            return fail(QStringLiteral("%1: damaged sheet relationships").arg(fileName));
    } else {
        m_sheetRels.clear();
    }
    // These parts are written back from their documents.
    m_docParts.clear();
    m_workbookPath = workbookPath;
    // Parts named here are written by Save from these documents, so edits to the documents reach
    // the output without storing bytes back.
    m_docParts.insert(workbookPath, &m_workbook);
    m_docParts.insert(m_sheetPath, &m_sheet);
    m_docParts.insert(stylesPath, &m_styles);
    m_docParts.insert(QStringLiteral("[Content_Types].xml"), &m_types);

    // Rows, column widths and row heights of the sheet.
    const QDomElement root = m_sheet.documentElement();
    const QDomElement fmt = root.firstChildElement("sheetFormatPr");
    if (!fmt.isNull()) {
        if (fmt.hasAttribute("defaultRowHeight"))
            m_defaultRowHeight = fmt.attribute("defaultRowHeight").toDouble();
        if (fmt.hasAttribute("defaultColWidth"))
            m_defaultColWidth = fmt.attribute("defaultColWidth").toDouble();
    }
    for (const QDomElement &c : Children(root.firstChildElement("cols"), "col")) {
        // Each col element covers a min..max range; the loop stops at column 16384, so a huge max
        // cannot run long.
        for (int i = c.attribute("min").toInt(); i <= c.attribute("max").toInt() && i <= 16384; ++i)
            m_colWidths[i] = c.attribute("width").toDouble();
    }
    int next = 1;
    for (const QDomElement &r : Children(root.firstChildElement("sheetData"), "row")) {
        // Rows without an r attribute follow the previous row. m_rows holds handles into m_sheet,
        // so later changes through them edit the document itself.
        const int n = r.hasAttribute("r") ? r.attribute("r").toInt() : next;
        m_rows.insert(n, r);
        if (r.hasAttribute("ht"))
            m_rowHeights[n] = r.attribute("ht").toDouble();
        next = n + 1;
    }
    m_open = true;
    return true;
}

void TXlsxTemplate::RenameSheet(const QString &name)
{
    if (!m_open)
        return;
    // The old name is kept so that defined names and document properties mentioning it can be
    // rewritten.
    const QString oldName = m_sheetName;
    m_sheetName = XlsxValidSheetName(name);
    QDomElement sheet = m_workbook.documentElement().firstChildElement("sheets").firstChildElement("sheet");
    sheet.setAttribute("name", XlsxTextEscaped(m_sheetName));
    // References in defined names always get the quoted form, even where the name would not need
    // quotes; renaming to "It's" writes "'It''s'!".
    QString quoted = m_sheetName;
    quoted.replace('\'', QStringLiteral("''"));
    quoted = '\'' + quoted + '\'';
    for (QDomElement d : Children(m_workbook.documentElement().firstChildElement("definedNames"), "definedName")) {
        const QString text = d.text();
        QString out;
        qsizetype pos = 0;
        // Text between matches is copied unchanged, and only references whose unquoted sheet name
        // equals the old name are rewritten. "Sheet1!$A$1,Other!$B$2" renamed from Sheet1 to Q4
        // becomes "'Q4'!$A$1,Other!$B$2".
        auto it = SheetRefPattern().globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            out += text.mid(pos, m.capturedStart() - pos);
            out += UnquoteSheet(m.captured(1)) == oldName ? quoted + '!' : m.captured(0);
            pos = m.capturedEnd();
        }
        out += text.mid(pos);
        // The element's children are replaced by one text node holding the rebuilt reference.
        while (d.hasChildNodes())
            d.removeChild(d.firstChild());
        d.appendChild(m_workbook.createTextNode(out));
    }
    // The document properties list the sheet titles too.
    if (m_parts.contains("docProps/app.xml")) {
        QDomDocument app;
        // A docProps/app.xml that fails to parse is left as it was. Every vt:lpstr whose text
        // equals the old name is changed, which covers the list of sheet titles.
        if (app.setContent(m_parts.value("docProps/app.xml"))) {
            const QDomNodeList titles = app.elementsByTagName("vt:lpstr");
            for (int i = 0; i < titles.size(); ++i) {
                QDomElement e = titles.at(i).toElement();
                if (e.text() == oldName) {
                    while (e.hasChildNodes())
                        e.removeChild(e.firstChild());
                    e.appendChild(app.createTextNode(m_sheetName));
                }
            }
            // app.xml is not in m_docParts, so the rewritten bytes are stored back into m_parts
            // for Save.
            m_parts["docProps/app.xml"] = app.toByteArray(-1);
        }
    }
}

QStringList TXlsxTemplate::Names() const
{
    QStringList names;
    for (const QDomElement &d : Children(m_workbook.documentElement().firstChildElement("definedNames"), "definedName"))
        names << d.attribute("name");
    return names;
}

bool TXlsxTemplate::FindName(const QString &name, TXlsxRange *range) const
{
    for (const QDomElement &d : Children(m_workbook.documentElement().firstChildElement("definedNames"), "definedName")) {
        // Names compare without regard to case, and the first definedName that matches decides the
        // result, even when it refers to another sheet.
        if (d.attribute("name").compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The first area of the reference: Sheet!$A$1 or Sheet!$A$1:$B$2.
        QString text = d.text().trimmed();
        if (text.startsWith('='))
            text.remove(0, 1);
        const auto m = SheetRefPattern().match(text);
        // The reference must start with a sheet prefix naming the filled sheet. "=Data!$B$2:$D$10"
        // with m_sheetName "Data" yields Top 2, Bottom 10, and the columns of B and D.
        if (!m.hasMatch() || m.capturedStart() != 0 || UnquoteSheet(m.captured(1)) != m_sheetName)
            return false;
        // Only the first comma-separated area is used; a single cell gives Bottom equal to Top and
        // Right equal to Left.
        QString area = text.mid(m.capturedEnd()).section(',', 0, 0);
        const QString first = area.section(':', 0, 0);
        const QString last = area.contains(':') ? area.section(':', 1, 1) : first;
        TXlsxRange r;
        if (!XlsxParseCell(first, &r.Top, &r.Left) || !XlsxParseCell(last, &r.Bottom, &r.Right))
            return false;
        // range may be null when the caller only asks whether the name resolves.
        if (range)
            *range = r;
        return true;
    }
    return false;
}

QDomElement TXlsxTemplate::RowElement(int row, bool create)
{
    // Without create this only looks up m_rows and changes nothing, which lets const readers call
    // it through const_cast.
    if (m_rows.contains(row) || !create)
        return m_rows.value(row);
    QDomElement root = m_sheet.documentElement();
    QDomElement data = root.firstChildElement("sheetData");
    // A sheet with no sheetData gets one, placed after the last element that must precede it, or
    // first when none is there.
    if (data.isNull()) {
        data = m_sheet.createElement("sheetData");
        // sheetData follows sheetPr, dimension, sheetViews, sheetFormatPr and cols.
        QDomElement after;
        for (const char *tag : {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols"}) {
            const QDomElement e = root.firstChildElement(tag);
            if (!e.isNull())
                after = e;
        }
        if (after.isNull())
            root.insertBefore(data, root.firstChild());
        else
            root.insertAfter(data, after);
    }
    QDomElement e = m_sheet.createElement("row");
    e.setAttribute("r", row);
    // QHash is unordered: find the first row after this one.
    QDomElement before;
    // The new row goes before the existing row with the smallest greater number, which keeps rows
    // ascending; with none it is appended. Every known row is scanned, so each insertion costs
    // time linear in the row count.
    int beforeRow = INT_MAX;
    for (auto r = m_rows.cbegin(); r != m_rows.cend(); ++r) {
        if (r.key() > row && r.key() < beforeRow) {
            beforeRow = r.key();
            before = r.value();
        }
    }
    if (before.isNull())
        data.appendChild(e);
    else
        data.insertBefore(e, before);
    // Recorded so later lookups find the row without walking the document.
    m_rows.insert(row, e);
    return e;
}

QDomElement TXlsxTemplate::CellElement(int row, int col, bool create)
{
    QDomElement r = RowElement(row, create);
    if (r.isNull())
        return {};
    // Cells without an r attribute sit one column after the previous cell, starting at column 1.
    int next = 1;
    for (QDomElement c = r.firstChildElement("c"); !c.isNull(); c = c.nextSiblingElement("c")) {
        int cr = next, cc = next;
        if (c.hasAttribute("r"))
            XlsxParseCell(c.attribute("r"), &cr, &cc);
        if (cc == col)
            return c;
        // Cells are kept in column order, and the first cell past col marks where a new one goes.
        // Asking for column 3 in a row holding A and E inserts C before E.
        if (cc > col) {
            if (!create)
                return {};
            QDomElement e = m_sheet.createElement("c");
            e.setAttribute("r", XlsxCellName(row, col));
            r.insertBefore(e, c);
            return e;
        }
        next = cc + 1;
    }
    // Reached when every cell lies left of col, so a new cell is appended at the row's end.
    if (!create)
        return {};
    QDomElement e = m_sheet.createElement("c");
    e.setAttribute("r", XlsxCellName(row, col));
    r.appendChild(e);
    return e;
}

int TXlsxTemplate::CellFormat(int row, int col) const
{
    // Resolves the style index a cell shows: its own s (0 when absent), else the row's s when
    // customFormat is "1", else the first col range covering it, else 0. CellElement is called
    // with create false, under which it adds nothing.
    auto *self = const_cast<TXlsxTemplate *>(this);
    const QDomElement c = self->CellElement(row, col, false);
    if (!c.isNull())
        return c.attribute("s", "0").toInt();
    const QDomElement r = m_rows.value(row);
    if (!r.isNull() && r.attribute("customFormat") == "1")
        return r.attribute("s", "0").toInt();
    for (const QDomElement &cc : Children(m_sheet.documentElement().firstChildElement("cols"), "col")) {
        if (col >= cc.attribute("min").toInt() && col <= cc.attribute("max").toInt())
            return cc.attribute("style", "0").toInt();
    }
    return 0;
}

int TXlsxTemplate::AddFormat(int baseFormat, const TXlsxFormatChange &change)
{
    QDomElement root = m_styles.documentElement();
    QDomElement xfs = root.firstChildElement("cellXfs");
    const QList<QDomElement> list = Children(xfs, "xf");
    if (list.isEmpty())
        return 0;
    // An out-of-range baseFormat falls back to the first xf. The deep clone gives the new format
    // every attribute and child of the base.
    const QDomElement base = list.value(baseFormat, list.first());
    QDomElement xf = base.cloneNode(true).toElement();

    if (change.FontColor.isValid()) {
        QDomElement fonts = root.firstChildElement("fonts");
        const QList<QDomElement> fl = Children(fonts, "font");
        // The base's font is cloned so size, name and weight carry over and only the color
        // changes; with no fonts at all, a bare font element is created.
        QDomElement font = fl.isEmpty() ? m_styles.createElement("font")
                                        : fl.value(base.attribute("fontId", "0").toInt(), fl.first())
                                              .cloneNode(true)
                                              .toElement();
        QDomElement color = font.firstChildElement("color");
        // The order of a font's children is fixed, so a new color goes right after sz, or first
        // when there is no sz.
        if (color.isNull()) {
            color = m_styles.createElement("color");
            // color follows sz in a font's children.
            const QDomElement sz = font.firstChildElement("sz");
            if (sz.isNull())
                font.insertBefore(color, font.firstChild());
            else
                font.insertAfter(color, sz);
        }
        // Theme, indexed, auto and tint would compete with the explicit rgb, so they are dropped.
        for (const QString &a : {"theme", "indexed", "auto", "tint"})
            color.removeAttribute(a);
        color.setAttribute("rgb", Argb(change.FontColor));
        // The new font, fill and xf are appended and referenced by their new last index. Existing
        // entries are never edited, so other cells using the base keep their look. Each call adds
        // new entries, even for an identical change.
        fonts.appendChild(font);
        SetCount(fonts, "font");
        xf.setAttribute("fontId", Children(fonts, "font").size() - 1);
        xf.setAttribute("applyFont", "1");
    }
    if (change.FillColor.isValid()) {
        QDomElement fills = root.firstChildElement("fills");
        QDomElement fill = m_styles.createElement("fill");
        QDomElement pattern = m_styles.createElement("patternFill");
        // A solid pattern shows fgColor across the whole cell.
        pattern.setAttribute("patternType", "solid");
        QDomElement fg = m_styles.createElement("fgColor");
        fg.setAttribute("rgb", Argb(change.FillColor));
        QDomElement bg = m_styles.createElement("bgColor");
        bg.setAttribute("indexed", "64");
        pattern.appendChild(fg);
        pattern.appendChild(bg);
        fill.appendChild(pattern);
        fills.appendChild(fill);
        SetCount(fills, "fill");
        xf.setAttribute("fillId", Children(fills, "fill").size() - 1);
        xf.setAttribute("applyFill", "1");
    }
    xfs.appendChild(xf);
    SetCount(xfs, "xf");
    // Returns the new xf's index for SetFormat or the Set methods; 0, the default format, when the
    // styles hold no xf at all.
    return Children(xfs, "xf").size() - 1;
}

void TXlsxTemplate::SetFormat(QDomElement &cell, int format)
{
    // Positive indexes are written, 0 removes s because a missing s means format 0, and a negative
    // value leaves the cell's current s untouched.
    if (format > 0)
        cell.setAttribute("s", format);
    else if (format == 0)
        cell.removeAttribute("s");
}

void TXlsxTemplate::ClearValue(QDomElement &cell)
{
    while (cell.hasChildNodes())
        cell.removeChild(cell.firstChild());
    cell.removeAttribute("t");
}

QDomElement TXlsxTemplate::EmptiedCell(int row, int col, int format)
{
    // The inherited format is read before the cell is created: once an empty c exists, CellFormat
    // returns its s (0) instead of falling back to the row or column style. A negative format
    // keeps that inherited one.
    const int inherited = CellFormat(row, col);
    QDomElement c = CellElement(row, col, true);
    ClearValue(c);
    SetFormat(c, format >= 0 ? format : inherited);
    return c;
}

QString TXlsxTemplate::CellText(int row, int col) const
{
    auto *self = const_cast<TXlsxTemplate *>(this);
    const QDomElement c = self->CellElement(row, col, false);
    if (c.isNull())
        return {};
    // t decides where the text lives: "inlineStr" in is runs, "s" as an index into the shared
    // strings, "str" as a formula string in v, anything else as the raw v text, such as a number.
    const QString type = c.attribute("t");
    auto texts = [](const QDomElement &parent) {
        // The runs of a rich text, or its one text.
        QString out;
        const QDomNodeList ts = parent.elementsByTagName("t");
        for (int i = 0; i < ts.size(); ++i)
            out += XlsxTextDecoded(ts.at(i).toElement().text());
        return out;
    };
    if (type == "inlineStr")
        return texts(c.firstChildElement("is"));
    const QString v = c.firstChildElement("v").text();
    if (type != "s")
        return type == "str" ? XlsxTextDecoded(v) : v;
    QDomDocument shared;
    // The shared strings part is parsed on every call, at a fixed path. A missing or unparsable
    // part gives an empty string, as does an index out of range.
    if (!shared.setContent(m_parts.value(QStringLiteral("xl/sharedStrings.xml"))))
        return {};
    const QList<QDomElement> items = Children(shared.documentElement(), "si");
    const int index = v.toInt();
    return index >= 0 && index < items.size() ? texts(items.at(index)) : QString();
}

void TXlsxTemplate::CopyBlock(int fromTop, int fromBottom, int left, int right, int toTop)
{
    if (!m_open || fromBottom < fromTop || right < left)
        return;
    // Rows are copied top to bottom; each target row takes the source row's height and row style
    // attributes when the source row exists.
    for (int r = fromTop; r <= fromBottom; ++r) {
        const QDomElement sourceRow = RowElement(r, false);
        QDomElement targetRow = RowElement(toTop + r - fromTop, true);
        if (!sourceRow.isNull())
            for (const char *a : {"ht", "customHeight", "s", "customFormat"})
                if (sourceRow.hasAttribute(a))
                    targetRow.setAttribute(a, sourceRow.attribute(a));
        for (int col = left; col <= right; ++col) {
            const QDomElement source = CellElement(r, col, false);
            // The format is resolved with row and column fallbacks, so an absent source cell still
            // passes its inherited look to the target.
            const int format = CellFormat(r, col);
            QDomElement target = CellElement(toTop + r - fromTop, col, true);
            ClearValue(target);
            SetFormat(target, format);
            if (source.isNull())
                continue;
            // The value type and every child except f are copied, so a formula cell arrives as its
            // stored value without the formula.
            if (source.hasAttribute("t"))
                target.setAttribute("t", source.attribute("t"));
            for (QDomNode n = source.firstChild(); !n.isNull(); n = n.nextSibling())
                if (!(n.isElement() && n.toElement().tagName() == "f"))
                    target.appendChild(n.cloneNode(true));
        }
    }
}

void TXlsxTemplate::SetText(int row, int col, const QString &text, int format)
{
    if (!m_open)
        return;
    QDomElement c = EmptiedCell(row, col, format);
    // Empty text leaves an emptied, formatted cell with no value.
    if (text.isEmpty())
        return;
    c.setAttribute("t", "inlineStr");
    QDomElement is = m_sheet.createElement("is");
    QDomElement t = m_sheet.createElement("t");
    // Leading or trailing spaces would be dropped by XML readers unless xml:space is preserve.
    if (text.trimmed() != text)
        t.setAttribute("xml:space", "preserve");
    // Text is escaped with XlsxTextEscaped before storage, matching XlsxTextDecoded on read.
    t.appendChild(m_sheet.createTextNode(XlsxTextEscaped(text)));
    is.appendChild(t);
    c.appendChild(is);
}

void TXlsxTemplate::SetNumber(int row, int col, double value, int format)
{
    if (!m_open)
        return;
    QDomElement c = EmptiedCell(row, col, format);
    QDomElement v = m_sheet.createElement("v");
    // Written with fifteen significant digits in 'g' form, so 0.1 becomes "0.1" and 1e20 becomes
    // "1e+20".
    v.appendChild(m_sheet.createTextNode(QString::number(value, 'g', 15)));
    c.appendChild(v);
}

void TXlsxTemplate::SetEmpty(int row, int col, int format)
{
    if (!m_open)
        return;
    // Clears the value and type but keeps the cell element with its format.
    EmptiedCell(row, col, format);
}

qint64 TXlsxTemplate::ColumnOffsetEmu(int col, double frac) const
{
    const double w = m_colWidths.value(col, m_defaultColWidth);
    // Column widths are stored in characters of the default font (7 pixels) with
    // the cell padding included.
    const double px = m_colWidths.contains(col) ? std::floor((256 * w + std::floor(128.0 / 7)) / 256 * 7)
                                               : std::floor(w * 7 + 5);
    // frac is clamped to 0..1 of the column's pixel width. A set width of 10 gives floor((2560 +
    // 18) / 256 * 7) = 70 pixels, so frac 0.5 is 35 pixels, or 333375 EMU; a column without its
    // own width uses floor(w * 7 + 5).
    return qRound64(std::clamp(frac, 0.0, 1.0) * px * kEmuPerPixel);
}

qint64 TXlsxTemplate::RowOffsetEmu(int row, double frac) const
{
    // Row heights are in points: frac 0.5 of a 15-point row is 7.5 points, or 95250 EMU. Rows
    // without their own ht use the sheet default.
    return qRound64(std::clamp(frac, 0.0, 1.0) * m_rowHeights.value(row, m_defaultRowHeight) * kEmuPerPoint);
}

QString TXlsxTemplate::NewRelId(const QDomDocument &rels) const
{
    QSet<QString> used;
    for (const QDomElement &r : Children(rels.documentElement(), "Relationship"))
        used << r.attribute("Id");
    // The lowest free "rIdN" is chosen, so with rId1 and rId3 taken, rId2 is returned. The loop
    // ends because used is finite.
    for (int i = 1;; ++i) {
        const QString id = QStringLiteral("rId%1").arg(i);
        if (!used.contains(id))
            return id;
    }
}

bool TXlsxTemplate::LoadDrawing(QString *error)
{
    // Once the drawing is loaded or created, later calls return at once, so several pictures share
    // one drawing part.
    if (!m_drawing.isNull() && !m_drawing.documentElement().isNull())
        return true;
    // A sheet with no rels part gets an empty Relationships document, and its name is added to
    // m_order so Save writes it.
    if (m_sheetRels.documentElement().isNull()) {
        m_sheetRels.setContent(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                          "<Relationships xmlns=\"") +
                               kPkgRelNs + "\"/>");
        if (!m_parts.contains(m_sheetRelsPath))
            m_order << m_sheetRelsPath;
    }
    QDomElement root = m_sheet.documentElement();
    const QDomElement existing = root.firstChildElement("drawing");
    if (!existing.isNull()) {
        // The drawing part is found by the drawing element's r:id alone.
        m_drawingPath = ResolveTarget(m_sheetPath, RelTarget(m_sheetRels, QString(), existing.attribute("r:id")));
        if (!ParseXml(m_drawing, m_parts.value(m_drawingPath), m_drawingPath, error))
            return false;
        m_drawingRelsPath = RelsOf(m_drawingPath);
        if (m_parts.contains(m_drawingRelsPath)) {
            if (!ParseXml(m_drawingRels, m_parts.value(m_drawingRelsPath), m_drawingRelsPath, error))
                return false;
        } else {
            // A drawing without its own rels part gets one, created empty below and written after
            // the existing parts.
            m_order << m_drawingRelsPath;
        }
    } else {
        // The first unused drawingN number is taken, so a drawing part belonging to another sheet
        // is not overwritten.
        int n = 1;
        while (m_parts.contains(QStringLiteral("xl/drawings/drawing%1.xml").arg(n)))
            ++n;
        m_drawingPath = QStringLiteral("xl/drawings/drawing%1.xml").arg(n);
        m_drawingRelsPath = RelsOf(m_drawingPath);
        m_order << m_drawingPath << m_drawingRelsPath;
        m_drawing.setContent(QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"));
        // The sheet points at its drawing.
        const QString id = NewRelId(m_sheetRels);
        QDomElement rel = m_sheetRels.createElement("Relationship");
        rel.setAttribute("Id", id);
        rel.setAttribute("Type", kRelDrawing);
        rel.setAttribute("Target", RelativeTarget(m_sheetPath, m_drawingPath));
        m_sheetRels.documentElement().appendChild(rel);
        // The drawing element's r:id attribute needs the relationships prefix bound on the sheet
        // root.
        if (!root.hasAttribute("xmlns:r"))
            root.setAttribute("xmlns:r", kRelNs);
        QDomElement d = m_sheet.createElement("drawing");
        d.setAttribute("r:id", id);
        QDomElement before;
        // Worksheet children have a fixed order, so drawing goes before the first of these later
        // elements present, or at the end when none is there.
        for (const char *tag : {"legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects",
                                "controls", "webPublishItems", "tableParts", "extLst"}) {
            const QDomElement e = root.firstChildElement(tag);
            if (!e.isNull()) {
                before = e;
                break;
            }
        }
        if (before.isNull())
            root.appendChild(d);
        else
            root.insertBefore(d, before);
        // The new part needs a content type Override that declares it as a drawing.
        QDomElement o = m_types.createElement("Override");
        o.setAttribute("PartName", '/' + m_drawingPath);
        o.setAttribute("ContentType", kDrawingType);
        m_types.documentElement().appendChild(o);
    }
    if (m_drawingRels.documentElement().isNull())
        m_drawingRels.setContent(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                            "<Relationships xmlns=\"") +
                                 kPkgRelNs + "\"/>");
    // These names go into m_parts so the number searches here and in AddPicture count them as
    // taken; Save reads their bytes from the documents mapped in m_docParts.
    for (const QString &part : {m_drawingPath, m_drawingRelsPath, m_sheetRelsPath})
        m_parts.insert(part, QByteArray());
    m_docParts.insert(m_drawingPath, &m_drawing);
    m_docParts.insert(m_drawingRelsPath, &m_drawingRels);
    m_docParts.insert(m_sheetRelsPath, &m_sheetRels);
    return true;
}

bool TXlsxTemplate::AddPicture(const QByteArray &png, const QString &name, const TXlsxAnchor &from,
                               const TXlsxAnchor &to)
{
    // Only data starting with the PNG file signature is accepted, and LoadDrawing errors are not
    // passed on by this method.
    if (!m_open || !png.startsWith("\x89PNG\r\n\x1a\n") || !LoadDrawing(nullptr))
        return false;
    // Images take the first unused imageN.png name, so repeated calls add new media parts.
    int n = 1;
    while (m_parts.contains(QStringLiteral("xl/media/image%1.png").arg(n)))
        ++n;
    const QString media = QStringLiteral("xl/media/image%1.png").arg(n);
    m_parts.insert(media, png);
    m_order << media;

    // The png extension needs a Default content type. When none exists (compared without case),
    // one is added at the front of the Types list.
    bool hasPng = false;
    for (const QDomElement &d : Children(m_types.documentElement(), "Default"))
        hasPng = hasPng || d.attribute("Extension").compare("png", Qt::CaseInsensitive) == 0;
    if (!hasPng) {
        QDomElement d = m_types.createElement("Default");
        d.setAttribute("Extension", "png");
        d.setAttribute("ContentType", "image/png");
        m_types.documentElement().insertBefore(d, m_types.documentElement().firstChild());
    }
    const QString id = NewRelId(m_drawingRels);
    QDomElement rel = m_drawingRels.createElement("Relationship");
    rel.setAttribute("Id", id);
    rel.setAttribute("Type", kRelImage);
    rel.setAttribute("Target", RelativeTarget(m_drawingPath, media));
    m_drawingRels.documentElement().appendChild(rel);

    QDomDocument &d = m_drawing;
    // Builds an element in the drawing document, with a text child only when text is given; a null
    // QString means none.
    auto el = [&](const QString &tag, const QString &text = QString()) {
        QDomElement e = d.createElement(tag);
        if (!text.isNull())
            e.appendChild(d.createTextNode(text));
        return e;
    };
    // Anchor cells are 1-based in TXlsxAnchor but 0-based in the drawing: Col 3 with ColFrac 0.5
    // gives xdr:col 2 and an offset of half column 3's pixel width in EMU.
    auto corner = [&](const QString &tag, const TXlsxAnchor &a) {
        QDomElement e = el(tag);
        e.appendChild(el("xdr:col", QString::number(a.Col - 1)));
        e.appendChild(el("xdr:colOff", QString::number(ColumnOffsetEmu(a.Col, a.ColFrac))));
        e.appendChild(el("xdr:row", QString::number(a.Row - 1)));
        e.appendChild(el("xdr:rowOff", QString::number(RowOffsetEmu(a.Row, a.RowFrac))));
        return e;
    };
    // Shape ids must be unique within the drawing, so the new one is one above the highest cNvPr
    // id found, and at least 2.
    int shapeId = 2;
    const QDomNodeList ids = d.elementsByTagName("xdr:cNvPr");
    for (int i = 0; i < ids.size(); ++i)
        shapeId = std::max(shapeId, ids.at(i).toElement().attribute("id").toInt() + 1);

    // A two-cell anchor places the picture by its from and to corners.
    QDomElement anchor = el("xdr:twoCellAnchor");
    anchor.setAttribute("editAs", "oneCell");
    anchor.appendChild(corner("xdr:from", from));
    anchor.appendChild(corner("xdr:to", to));
    QDomElement pic = el("xdr:pic");
    QDomElement nv = el("xdr:nvPicPr");
    QDomElement cnv = el("xdr:cNvPr");
    cnv.setAttribute("id", shapeId);
    cnv.setAttribute("name", name);
    nv.appendChild(cnv);
    QDomElement cpic = el("xdr:cNvPicPr");
    QDomElement locks = el("a:picLocks");
    locks.setAttribute("noChangeAspect", "1");
    cpic.appendChild(locks);
    nv.appendChild(cpic);
    pic.appendChild(nv);
    QDomElement fill = el("xdr:blipFill");
    QDomElement blip = el("a:blip");
    // The blip refers to the image through the drawing relationship added above.
    blip.setAttribute("r:embed", id);
    fill.appendChild(blip);
    QDomElement stretch = el("a:stretch");
    stretch.appendChild(el("a:fillRect"));
    fill.appendChild(stretch);
    pic.appendChild(fill);
    QDomElement sp = el("xdr:spPr");
    QDomElement xfrm = el("a:xfrm");
    QDomElement off = el("a:off");
    off.setAttribute("x", 0);
    off.setAttribute("y", 0);
    QDomElement ext = el("a:ext");
    ext.setAttribute("cx", 0);
    ext.setAttribute("cy", 0);
    xfrm.appendChild(off);
    xfrm.appendChild(ext);
    sp.appendChild(xfrm);
    QDomElement geom = el("a:prstGeom");
    geom.setAttribute("prst", "rect");
    geom.appendChild(el("a:avLst"));
    sp.appendChild(geom);
    pic.appendChild(sp);
    anchor.appendChild(pic);
    anchor.appendChild(el("xdr:clientData"));
    d.documentElement().appendChild(anchor);
    // Counts the pictures added since Open.
    ++m_pictures;
    return true;
}

void TXlsxTemplate::ForgetFormulaResults()
{
    // Results are dropped first from the filled sheet, whose document Save writes directly.
    DropFormulaResults(m_sheet.documentElement());
    // The other sheets' formulas may read the filled one.
    static const QRegularExpression sheetPart(QStringLiteral("^xl/worksheets/[^/]+\\.xml$"));
    for (const QString &name : std::as_const(m_order)) {
        // Other worksheets are reparsed from their bytes and rewritten only when they held a
        // formula. Parts in m_docParts are skipped because their documents are written directly.
        if (m_docParts.contains(name) || !sheetPart.match(name).hasMatch())
            continue;
        QDomDocument other;
        if (other.setContent(m_parts.value(name)) && DropFormulaResults(other.documentElement()))
            m_parts.insert(name, other.toByteArray(-1));
    }
    // The order of calculation the template kept names cells that the filler may
    // have turned into values; the program builds it again.
    for (const QString &name : QStringList(m_order)) {
        // The loop walks a copy of m_order because matching names are removed from m_order inside
        // it. A removed calcChain part also loses its content type Override and every workbook
        // relationship that resolves to it.
        if (!name.endsWith(QStringLiteral("/calcChain.xml")))
            continue;
        m_order.removeAll(name);
        m_parts.remove(name);
        for (QDomElement o : Children(m_types.documentElement(), "Override"))
            if (o.attribute("PartName") == '/' + name)
                m_types.documentElement().removeChild(o);
        // The workbook rels part is not among the documents in m_docParts, so it is edited as
        // bytes in m_parts.
        const QString relsPath = RelsOf(m_workbookPath);
        QDomDocument rels;
        if (rels.setContent(m_parts.value(relsPath))) {
            for (QDomElement r : Children(rels.documentElement(), "Relationship"))
                if (ResolveTarget(m_workbookPath, r.attribute("Target")) == name)
                    rels.documentElement().removeChild(r);
            m_parts.insert(relsPath, rels.toByteArray(-1));
        }
    }
    // And every formula is computed when the workbook is opened.
    QDomElement root = m_workbook.documentElement();
    // calcPr is found by local name, so a prefixed workbook root works. When it is missing it is
    // created with the root's prefix, so "x:workbook" gets "x:calcPr".
    QList<QDomElement> calc = LocalChildren(root, QStringLiteral("calcPr"));
    QDomElement calcPr;
    if (!calc.isEmpty()) {
        calcPr = calc.first();
    } else {
        const QString tag = root.tagName();
        const int colon = tag.indexOf(':');
        calcPr = m_workbook.createElement((colon < 0 ? QString() : tag.left(colon + 1)) + QStringLiteral("calcPr"));
        // Its place: after the sheets and the defined names, before anything else.
        QDomElement after;
        // The new element goes after the last of the elements that must come before it, or first
        // when none is there.
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString n = LocalName(e);
            if (n == "fileVersion" || n == "fileSharing" || n == "workbookPr" || n == "workbookProtection"
                || n == "bookViews" || n == "sheets" || n == "functionGroups" || n == "externalReferences"
                || n == "definedNames")
                after = e;
        }
        if (after.isNull())
            root.insertBefore(calcPr, root.firstChild());
        else
            root.insertAfter(calcPr, after);
    }
    // fullCalcOnLoad makes the spreadsheet program recompute every formula on open, which the
    // stripped results require.
    calcPr.setAttribute(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
}

bool TXlsxTemplate::Save(const QString &fileName, QString *error)
{
    if (!m_open) {
        if (error)
            *error = QStringLiteral("no workbook is open");
        return false;
    }
    // Runs on every Save and edits the in-memory parts; a second run has nothing left to remove.
    ForgetFormulaResults();
    // The package is built in memory first, so a failure while packing never touches the target
    // file.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate)) {
            if (error)
                *error = QStringLiteral("cannot pack the workbook (%1)").arg(zip.getZipError());
            return false;
        }
        for (const QString &name : m_order) {
            // Parts are written in their original order. Those in m_docParts are serialized from
            // their documents with no added indentation, and the rest are copied as stored.
            const QByteArray data = m_docParts.contains(name) ? m_docParts.value(name)->toByteArray(-1)
                                                               : m_parts.value(name);
            QuaZipFile f(&zip);
            // Compression method 8 is deflate, used here at level 6.
            if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, 8 /* deflated */, 6) ||
                f.write(data) != data.size()) {
                if (error)
                    *error = QStringLiteral("cannot pack %1").arg(name);
                return false;
            }
            f.close();
        }
        zip.close();
        if (zip.getZipError() != 0) {
            if (error)
                *error = QStringLiteral("cannot pack the workbook (%1)").arg(zip.getZipError());
            return false;
        }
    }
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed write
    // leaves any existing file unchanged.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(buffer.data()) != buffer.size() || !out.flush()
        || !out.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, out.errorString());
        return false;
    }
    return true;
}
