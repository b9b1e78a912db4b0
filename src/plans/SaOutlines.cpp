#include "plans/SaOutlines.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSqlError>
#include <QSqlQuery>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "core/workbook/GridExport.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridSave.h"
#include "core/texts/KitTexts.h"
#include "core/workbook/XlsxReader.h"
#include "foundation/Cp949.h"
#include "foundation/DbConnection.h"
#include "plans/GroupStore.h"

namespace SaOutlines {

namespace {

QString ToolText(const char *key)
{
    return siText(QStringLiteral("TFormSaTool"), QString::fromLatin1(key));
}

// Characters of a UTF-8 text up to a byte offset (the parsers count bytes, the
// operator characters).
int CharsBefore(const QByteArray &utf8, qsizetype offset)
{
    return int(QString::fromUtf8(utf8.left(offset)).size());
}

// Whether the map page's JSON.parse takes the text: the strict grammar (no raw
// control character inside a text, no "1." or "1e", nothing after the value),
// read without recursion so that any depth is safe. False with *problem: a raw
// control character inside a text by its code and the characters before it, any
// other fault by the parser's reason and where it stopped.
bool PageParses(const QByteArray &utf8, TOutlineProblem *problem)
{
    rapidjson::Reader reader;
    rapidjson::BaseReaderHandler<> ignore;
    rapidjson::MemoryStream in(utf8.constData(), size_t(utf8.size()));
    const rapidjson::ParseResult r
        = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(in, ignore);
    if (!r.IsError())
        return true;
    problem->Kind = TOutlineProblem::NotPage;
    problem->At = CharsBefore(utf8, qsizetype(r.Offset()));
    const uchar at = r.Offset() < size_t(utf8.size()) ? uchar(utf8.at(qsizetype(r.Offset()))) : 0;
    if (r.Code() == rapidjson::kParseErrorStringEscapeInvalid && at > 0 && at < 0x20)
        problem->Code = at;
    else
        problem->Detail = QString::fromLatin1(rapidjson::GetParseError_En(r.Code()));
    return false;
}

} // namespace

TOutline::TStored StoredBytes(const QByteArray &bytes, QString *utf8)
{
    bool fits = true;
    const QString text = FromCp949(bytes, &fits);
    if (fits && ToCp949(text) == bytes)
        return TOutline::Kept;
    // Bytes that read as UTF-8 are named by that reading: what the writer stored.
    return IsWideUtf8(bytes, utf8) ? TOutline::Utf8 : TOutline::NotCp949;
}

TOutlineProblem CheckOutline(const QString &outline)
{
    TOutlineProblem p;
    if (outline.trimmed().isEmpty())
        return p;
    char32_t code = 0;
    if (Cp949FirstUnfit(outline, &code) >= 0) {
        p.Kind = TOutlineProblem::Unfit;
        p.Code = code;
        return p;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(outline.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError) {
        p.Kind = TOutlineProblem::NotJson;
        // The parser counts UTF-8 bytes; the operator counts characters.
        const int at = int(QString::fromUtf8(outline.toUtf8().left(err.offset)).size());
        p.Detail = QStringLiteral("%1, %2").arg(err.errorString()).arg(at);
    } else if (!doc.isObject()) {
        p.Kind = TOutlineProblem::NotJson;
        p.Detail = QStringLiteral("not an object");
    } else {
        PageParses(outline.toUtf8(), &p);
    }
    return p;
}

QString OutlineProblemText(const TOutlineProblem &problem)
{
    switch (problem.Kind) {
    case TOutlineProblem::NotJson:
        return ToolText("IDS_NotJson").arg(problem.Detail);
    case TOutlineProblem::Unfit:
        return ToolText("IDS_Unfit").arg(QString::fromUcs4(&problem.Code, 1), CodePointName(problem.Code));
    case TOutlineProblem::NotPage:
        if (problem.Code)
            return ToolText("IDS_NotPageControl").arg(problem.At).arg(CodePointName(problem.Code));
        return ToolText("IDS_NotPage").arg(problem.Detail).arg(problem.At);
    case TOutlineProblem::None:
        break;
    }
    return QString();
}

QStringList Captions()
{
    return {QStringLiteral("그룹ID"), QStringLiteral("그룹명칭"), QStringLiteral("SA_LATLNGS")};
}

int FirstRefused(const QList<TOutline> &rows, TOutlineProblem *problem)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].SaNo <= 0)
            continue;
        const TOutlineProblem p = CheckOutline(rows[i].LatLngs);
        if (p.Bad()) {
            if (problem)
                *problem = p;
            return i;
        }
    }
    return -1;
}

QString LinkListOf(const QString &outline)
{
    const QJsonDocument doc = QJsonDocument::fromJson(outline.toUtf8());
    if (!doc.isObject())
        return QString();
    const QJsonValue props = doc.object().value(QStringLiteral("properties"));
    if (!props.isObject())
        return QString();
    return props.toObject().value(QStringLiteral("linkList")).toString();
}

bool ListOutlines(QSqlDatabase db, QList<TOutline> *rows, QString *error, QSqlError *dbError)
{
    rows->clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(" SELECT SA_NO, SA_NAME, SA_LATLNGS FROM SCS_M_SAOPERATE ORDER BY SA_NO "))) {
        if (error)
            *error = q.lastError().text();
        if (dbError)
            *dbError = StatementError(q);
        return false;
    }
    while (q.next()) {
        TOutline o;
        o.SaNo = q.value(0).toInt();
        o.Name = q.value(1).toString();
        if (!q.value(2).isNull()) {
            o.LatLngs = BlobText(q.value(2));
            o.Links = LinkListOf(o.LatLngs);
            if (q.value(2).typeId() == QMetaType::QByteArray)
                o.Stored = StoredBytes(q.value(2).toByteArray(), &o.Utf8Text);
        }
        rows->append(o);
    }
    return true;
}

int FirstTooLong(const QList<TOutline> &rows)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].LatLngs.size() > MaxCellChars)
            return i;
    return -1;
}

int FirstUnkept(const QList<TOutline> &rows)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].Stored != TOutline::Kept)
            return i;
    return -1;
}

QString UnkeptText(const TOutline &row)
{
    if (row.Stored == TOutline::Utf8)
        return ToolText("IDS_StoredUtf8")
            .arg(row.SaNo)
            .arg(row.Name, AroundFirstWide(row.Utf8Text), AroundFirstWide(row.LatLngs));
    return ToolText("IDS_StoredNotCp949").arg(row.SaNo).arg(row.Name);
}

bool ExportOutlines(const QString &fileName, const QList<TOutline> &rows, const QStringList &captions,
                    QString *error)
{
    const int tooLong = FirstTooLong(rows);
    if (tooLong >= 0) {
        if (error)
            *error = QStringLiteral("%1 (%2)").arg(rows[tooLong].SaNo).arg(rows[tooLong].Name);
        return false;
    }
    const int unkept = FirstUnkept(rows);
    if (unkept >= 0) {
        if (error)
            *error = UnkeptText(rows[unkept]);
        return false;
    }
    TXlsxTable t;
    t.Header = captions;
    t.Widths = {60, 160, 600};
    for (const TOutline &o : rows) {
        t.Rows << QStringList{QString::number(o.SaNo), o.Name, o.LatLngs};
        t.Values << QVariantList{o.SaNo, QVariant(), QVariant()}; // the number as a number, texts as texts
    }
    return WriteXlsxTable(fileName, t, error);
}

bool LoadOutlines(const QString &fileName, QList<TOutline> *rows, QString *error, TXlsxWatch *watch)
{
    TXlsxReader reader;
    if (!reader.Open(fileName, error, watch)) {
        const QString refused = XlsxRefusalText(fileName, reader.Refusal());
        if (error && !refused.isEmpty())
            *error = refused;
        return false;
    }
    const QString sheet = reader.SheetNames().value(0);
    auto refuse = [&](int row, int column, const QString &text) {
        if (error)
            *error = WorkbookCellWhere(fileName, sheet, TXlsxReader::CellName(row, column)) + QStringLiteral(": ") + text;
        return false;
    };
    // Row 1 holds the captions: a sheet without them (notes put in front) is not
    // read as outlines.
    const QStringList captions = Captions();
    for (int c = 1; c <= captions.size(); ++c)
        if (reader.NoResult(0, 1, c) || reader.ErrorValue(0, 1, c) || reader.Cell(0, 1, c).trimmed() != captions[c - 1])
            return refuse(1, c, ToolText("IDS_CaptionRow").arg(captions.join(QStringLiteral(", "))));
    for (const int r : reader.RowNumbers(0)) {
        if (r < 2)
            continue;
        // Only the three cells read: a row is never laid out to its last column.
        for (int c = 1; c <= 3; ++c) {
            if (reader.NoResult(0, r, c))
                return refuse(r, c, WorkbookNoResultText());
            if (reader.ErrorValue(0, r, c))
                return refuse(r, c, WorkbookErrorValueText(reader.Cell(0, r, c)));
        }
        bool ok = false;
        const int no = reader.Cell(0, r, 1).trimmed().toInt(&ok);
        if (!ok || no <= 0)
            continue;
        TOutline o;
        o.SaNo = no;
        // The texts as the workbook holds them: spaces and line ends at their edges
        // belong to the stored outline, which goes back byte for byte.
        o.Name = reader.Cell(0, r, 2);
        o.LatLngs = reader.Cell(0, r, 3);
        const TOutlineProblem problem = CheckOutline(o.LatLngs);
        if (problem.Bad())
            return refuse(r, 3, ToolText("IDS_RowProblem").arg(no).arg(OutlineProblemText(problem)));
        rows->append(o);
    }
    return true;
}

namespace {

// The CP949 bytes of an outline CheckOutline passed.
QByteArray Cp949Bytes(const QString &outline)
{
    bool fits = true;
    const QByteArray bytes = ToCp949(outline, &fits);
    if (!fits)
        throw EGridSaveError(QStringLiteral("CP949: ") + outline.left(40));
    return bytes;
}

} // namespace

void InsertOutlines(QSqlDatabase db, const QList<TOutline> &rows)
{
    // What the rows leave in the database, in at most one statement per group: of a
    // group listed again only its last row counts, and a number above the last group
    // names none. A workbook of a million rows is written as quickly as one of 200.
    // Nothing is written when any outline would not be stored as it is.
    TOutlineProblem problem;
    const int refused = FirstRefused(rows, &problem);
    if (refused >= 0)
        throw EGridSaveError(ToolText("IDS_RowProblem").arg(rows[refused].SaNo).arg(OutlineProblemText(problem)));
    // The operator answered "기존 데이터는 삭제됩니다." first: the workbook's outlines
    // replace the stored ones whole, whatever another console wrote meanwhile.
    const TWholeWriteScope whole("the outline tool's DB Insert");
    QHash<int, qsizetype> last;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].SaNo > 0 && rows[i].SaNo <= GroupStore::MaxGroupNo)
            last.insert(rows[i].SaNo, i);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TOutline &o = rows[i];
        if (last.value(o.SaNo, -1) != i)
            continue;
        if (o.LatLngs.trimmed().isEmpty())
            ExecSqlOrThrow(db, QStringLiteral(" UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = NULL WHERE SA_NO = :SA_NO "),
                           {{QStringLiteral(":SA_NO"), o.SaNo}});
        else
            ExecSqlOrThrow(db, QStringLiteral(" UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = :SA_LATLNGS WHERE SA_NO = :SA_NO "),
                           {{QStringLiteral(":SA_LATLNGS"), Cp949Bytes(o.LatLngs)}, {QStringLiteral(":SA_NO"), o.SaNo}});
    }
}

} // namespace SaOutlines
