#include "core/workbook/GridExport.h"

#include <cstdio>

#include "core/grid/GridResources.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStyledItemDelegate>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <typeinfo>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include "core/grid/GridView.h"
#include "core/workbook/XlsxTemplate.h"
#include "foundation/XlsxText.h"
#include "foundation/XlsxWriterLib.h"

// How a column's cells stand for their values: as the kit formats them (so that
// a number shown is the number held); never (a value list or a password shows
// something else); or cell by cell (a shared item or a delegate of a window's own
// may show a text of its own for some values: a zero hidden, a code's name).
enum class TCellTyping { Values, Texts, Confirm };

static TCellTyping ColumnTyping(const TGridView *view, const TGridColumn &column, int col)
{
    if (!column.Items.isEmpty() || column.Password)
        return TCellTyping::Texts;
    const QAbstractItemDelegate *d = view->ColumnDelegate(col);
    if (!d)
        return TCellTyping::Values;
    // A shared spin editor shows its number as it is (one that hides zero shows
    // nothing for it, so its cells are typed one by one).
    if (const auto *r = qobject_cast<const TRepositoryDelegate *>(d); r && r->Item().EditKind == TRepositoryItem::Spin)
        return r->Item().HideZero ? TCellTyping::Confirm : TCellTyping::Values;
    if (d->property(kShowsItsValues).toBool())
        return TCellTyping::Values;
    // The kit's own delegates, by their exact class (a window's subclass without a
    // meta-object of its own would look like its base there).
    const std::type_info &type = typeid(*d);
    if (type == typeid(QStyledItemDelegate) || type == typeid(TGridTextDelegate) || type == typeid(TGridSpinDelegate))
        return TCellTyping::Values;
    return TCellTyping::Confirm;
}

static bool IsNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Whether a column holds numbers: any of its values is one. (An operator's edit
// posts the typed text; the column stays a column of numbers.)
static bool HoldsNumbers(const TGridModel *m, int col)
{
    for (int rec = 0; rec < m->RecordCount(); ++rec)
        if (IsNumberType(m->Value(rec, col)))
            return true;
    return false;
}

// The value a cell stands for: what the model's display hook shows, else the
// value held (a number's text in a column of numbers read as the number); invalid
// when the cell shows a text of its own. A cell of a column typed cell by cell
// stands for its number or date only while it shows it as the grid formats it
// (`shown`): "7001" for 7001, not "" for a hidden zero nor a code's name.
static QVariant CellValue(const TGridModel *m, TCellTyping typing, bool numbers, int rec, int col,
                          const QString &shown)
{
    if (typing == TCellTyping::Texts)
        return QVariant();
    if (typing == TCellTyping::Confirm) {
        if (shown.isEmpty())
            return QVariant();
        const QVariant v = CellValue(m, TCellTyping::Values, numbers, rec, col, shown);
        const int type = v.typeId();
        const bool dated = type == QMetaType::QDate || type == QMetaType::QDateTime;
        if (!IsNumberType(v) && !dated)
            return QVariant();
        return FormatGridNumber(m->Column(col).DisplayFormat, v) == shown ? v : QVariant();
    }
    if (m->DisplayHook)
        if (const QVariant shown = m->DisplayHook(rec, col); shown.isValid())
            return shown;
    const QVariant v = m->Value(rec, col);
    if (numbers && v.typeId() == QMetaType::QString) {
        static const QRegularExpression plain(QStringLiteral("^\\s*-?[0-9]+(\\.[0-9]+)?\\s*$"));
        if (plain.match(v.toString()).hasMatch())
            return v.toString().trimmed().toDouble();
    }
    return v;
}

// The header's bands over the given sections (columns, or slots of a grid over
// several lines) in their order: one run per band, a section in no band alone with
// the caption `outside` gives it.
static QList<QPair<QString, int>> BandRuns(const TGridHeaderView *gh, const QList<int> &sections,
                                           const std::function<QString(int)> &outside)
{
    QList<QPair<QString, int>> runs;
    for (int i = 0; i < sections.size();) {
        const int b = gh ? gh->BandOf(sections[i]) : -1;
        int span = 1;
        while (i + span < sections.size() && b >= 0 && gh->BandOf(sections[i + span]) == b)
            ++span;
        runs.append({b >= 0 ? gh->Bands().at(b).Caption : outside(sections[i]), span});
        i += span;
    }
    return runs;
}

// Cells the view draws as one over several records (equal neighbours of a
// column shown once, MergeEqualNeighbourCells), merged in the table as drawn.
// `places` are the view's columns in table order, `lines` the display lines of a
// record; a merge that covers cells merged before (a tall cell of one record)
// takes their place. Spans a window sets for a layout of its own are not merges
// of equal values and stay apart.
static void AddDrawnSpans(const TGridView *view, const QList<int> &records, const QList<int> &places, int lines,
                          TXlsxTable *t)
{
    QList<int> merged; // view columns
    for (int col : view->EqualNeighboursMerged())
        merged << (view->HasLines() ? view->LineLayout().SlotOf(col) : col);
    if (merged.isEmpty())
        return;
    QHash<int, int> exported; // record -> its index in the table's records
    for (int i = 0; i < records.size(); ++i)
        exported.insert(records.at(i), i);
    QSet<qint64> covered; // view cells inside a span already taken
    for (int i = 0; i < records.size(); ++i) {
        const int shown = view->DisplayOfRecord(records.at(i));
        if (shown < 0)
            continue;
        for (int line = 0; line < lines; ++line) {
            const int row = shown * lines + line;
            for (int k = 0; k < places.size(); ++k) {
                if (!merged.contains(places.at(k)))
                    continue;
                const int span = view->rowSpan(row, places.at(k));
                if (span <= lines || covered.contains(qint64(row) << 20 | places.at(k)))
                    continue;
                for (int j = 1; j < span; ++j)
                    covered.insert(qint64(row + j) << 20 | places.at(k));
                // The records drawn under one another follow one another in the table.
                const int last = (row + span - 1) / lines;
                bool consecutive = last < view->DisplayCount();
                for (int d = shown + 1; consecutive && d <= last; ++d)
                    consecutive = exported.value(view->RecordAtDisplay(d), -1) == i + (d - shown);
                if (!consecutive)
                    continue;
                const QRect merge(k, i * lines + line, 1, span);
                t->Merges.erase(std::remove_if(t->Merges.begin(), t->Merges.end(),
                                               [&merge](const QRect &r) { return merge.contains(r); }),
                                t->Merges.end());
                t->Merges.append(merge);
            }
        }
    }
}

TXlsxTable GridToTable(const TGridView *view, bool shownOnly, const TWorkbookProgress &progress)
{
    qint64 taken = 0;
    const auto goOn = [&] { return !progress || ++taken % 1000 != 0 || progress(taken); };
    TXlsxTable t;
    if (!view || !view->GridModel())
        return t;
    const TGridModel *m = view->GridModel();
    const QHeaderView *h = view->horizontalHeader();
    const TGridHeaderView *gh = view->Header();
    // A cell of several lines keeps its line breaks (the grid shows them as line
    // separators).
    auto text = [view](int rec, int c) {
        return view->DisplayText(rec, c).replace(QChar::LineSeparator, QLatin1Char('\n'));
    };
    // Every row of the grid (unless told: only those the filters let through), in
    // the order the grid's sort gives them.
    QList<int> records;
    if (shownOnly)
        for (int row = 0; row < view->DisplayCount(); ++row)
            records.append(view->RecordAtDisplay(row));
    else
        records = view->Proxy()->AllSourceRowsSorted();
    if (view->HasLines()) {
        // As drawn: slots as columns, each record over its lines, the header's
        // bands (or a slot's top caption) merged over their runs of slots.
        const TGridLineLayout &layout = view->LineLayout();
        QList<int> places;
        for (int v = 0; v < h->count(); ++v)
            if (const int s = h->logicalIndex(v); s >= 0 && !view->isColumnHidden(s))
                places.append(s);
        t.Bands = BandRuns(gh, places, [&](int s) { return layout.SlotBand(m->Columns(), s); });
        QHash<int, TCellTyping> typed; // by model column
        QHash<int, bool> numbers;
        for (int s : places) {
            t.Widths.append(layout.SlotWidth(m->Columns(), s));
            for (int c : layout.ColumnsOfSlot(s)) {
                typed.insert(c, ColumnTyping(view, m->Column(c), c));
                numbers.insert(c, HoldsNumbers(m, c));
            }
        }
        const int lines = layout.Lines();
        for (int rec : records) {
            const int top = int(t.Rows.size());
            for (int line = 0; line < lines; ++line) {
                QStringList row, formats;
                QVariantList values;
                for (int i = 0; i < places.size(); ++i) {
                    const int c = layout.ColumnAt(line, places[i]);
                    if (c < 0 || layout.LineOf(c) != line) { // empty, or covered by a tall cell above
                        row.append(QString());
                        values.append(QVariant());
                        formats.append(QString());
                        continue;
                    }
                    row.append(text(rec, c));
                    values.append(CellValue(m, typed.value(c), numbers.value(c), rec, c, row.last()));
                    formats.append(m->Column(c).DisplayFormat);
                    if (layout.LinesOf(c) > 1)
                        t.Merges.append(QRect(i, top + line, 1, layout.LinesOf(c)));
                }
                t.Rows.append(row);
                t.Values.append(values);
                t.CellFormats.append(formats);
            }
            if (!goOn())
                return {};
        }
        AddDrawnSpans(view, records, places, lines, &t);
        return t;
    }
    QList<int> cols;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (c < 0 || view->isColumnHidden(c))
            continue;
        cols.append(c);
    }
    if (gh && gh->HasBands())
        t.Bands = BandRuns(gh, cols, [](int) { return QString(); });
    QList<TCellTyping> typed;
    QList<bool> numbers;
    for (int c : cols) {
        t.Header.append(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        t.Widths.append(view->columnWidth(c));
        t.Formats.append(m->Column(c).DisplayFormat);
        typed.append(ColumnTyping(view, m->Column(c), c));
        numbers.append(HoldsNumbers(m, c));
    }
    for (int rec : records) {
        QStringList row;
        QVariantList values;
        row.reserve(cols.size());
        values.reserve(cols.size());
        for (int i = 0; i < cols.size(); ++i) {
            row.append(text(rec, cols[i]));
            values.append(CellValue(m, typed[i], numbers[i], rec, cols[i], row.last()));
        }
        t.Rows.append(row);
        t.Values.append(values);
        if (!goOn())
            return {};
    }
    AddDrawnSpans(view, records, cols, 1, &t);
    return t;
}

// ---------------------------------------------------------------- cell types

static bool IsDateFormat(const QString &format)
{
    // Qt date and time formats are made of these letters; the grid's number
    // formats of 0 # , . and literals.
    static const QRegularExpression re(QStringLiteral("(yy|MM|dd|HH|hh|mm|ss)"));
    return re.match(format).hasMatch();
}

// A literal of a number format, quoted for the spreadsheet.
static QString QuotedLiteral(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Signs, brackets, separators and blanks stand in a format as they are.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return QStringLiteral("-+/():, ").contains(c); }))
        return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

static QString NumberSection(const QString &section)
{
    const TGridNumberSection n = TGridNumberSection::Parse(section);
    if (n.Pattern.isEmpty())
        return QuotedLiteral(section);
    int minInt = n.MinInt;
    const int decimals = n.MaxFrac;
    // A fraction is shown with its whole part ("0.5", never ".5") and with fixed
    // decimals: a spreadsheet format cannot drop a trailing point.
    if (decimals > 0 && minInt == 0)
        minInt = 1;
    QString digits;
    if (n.Thousands) {
        digits = QString(qMax(0, 4 - minInt), QLatin1Char('#')) + QString(minInt, QLatin1Char('0'));
        digits.insert(digits.size() - 3, QLatin1Char(','));
    } else {
        digits = minInt > 0 ? QString(minInt, QLatin1Char('0')) : QStringLiteral("#");
    }
    if (decimals > 0)
        digits += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return QuotedLiteral(n.Prefix) + digits + QuotedLiteral(n.Suffix);
}

static QString DateSection(const QString &format)
{
    QString out;
    QString literal;
    auto flush = [&] {
        out += QuotedLiteral(literal);
        literal.clear();
    };
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) { // a quoted Qt literal ('' is a quote)
            int j = i + 1;
            for (; j < format.size(); ++j) {
                if (format[j] == QLatin1Char('\'')) {
                    if (j + 1 < format.size() && format[j + 1] == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        ++j;
                        continue;
                    }
                    break;
                }
                literal += format[j];
            }
            if (j == i + 1)
                literal += QLatin1Char('\'');
            i = j;
            continue;
        }
        if (QStringLiteral("yMdHhms").contains(c)) {
            flush();
            out += c == QLatin1Char('M') ? QChar('m') : c == QLatin1Char('H') ? QChar('h') : c;
        } else if (QStringLiteral("-/:., ").contains(c)) {
            flush();
            out += c;
        } else {
            literal += c;
        }
    }
    flush();
    return out;
}

QString XlsxNumberFormat(const QString &displayFormat, bool dateValue)
{
    if (dateValue)
        return DateSection(displayFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : displayFormat);
    if (displayFormat.isEmpty() || IsDateFormat(displayFormat))
        return QString();
    QStringList sections;
    for (const QString &section : displayFormat.split(QLatin1Char(';')))
        sections.append(NumberSection(section));
    return sections.join(QLatin1Char(';'));
}

static bool IsNumberFormat(const QString &format)
{
    return !format.isEmpty() && !IsDateFormat(format)
           && std::any_of(format.cbegin(), format.cend(), [](QChar c) { return c == '0' || c == '#'; });
}

bool XlsxCellValue(const QVariant &value, const QString &displayFormat, double *number)
{
    if (!value.isValid() || value.isNull())
        return false;
    static const QDate epoch(1899, 12, 30); // day 0 of the spreadsheet's serial dates
    if (IsNumberType(value)) {
        *number = value.toDouble();
        return std::isfinite(*number);
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        *number = double(epoch.daysTo(value.toDate()));
        return value.toDate().isValid();
    case QMetaType::QTime:
        *number = value.toTime().msecsSinceStartOfDay() / 86400000.0;
        return value.toTime().isValid();
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        *number = double(epoch.daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
        return t.isValid();
    }
    case QMetaType::QString: {
        if (!IsNumberFormat(displayFormat))
            return false;
        // A plain number as the database gives a decimal: digits, a sign, a point.
        static const QRegularExpression re(QStringLiteral("^\\s*-?[0-9]+(\\.[0-9]+)?\\s*$"));
        if (!re.match(value.toString()).hasMatch())
            return false;
        bool ok = false;
        *number = value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

static const QVariant kNoValue;

static bool IsDateValue(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QDate || type == QMetaType::QTime || type == QMetaType::QDateTime;
}

static bool WriteWorkbook(const QString &fileName, const QList<TWorkbookSheet> &sheets, int activeSheet,
                          QString *error, const TWorkbookProgress &progress = {});

bool WriteXlsxTable(const QString &fileName, const TXlsxTable &table, QString *error,
                    const QString &sheetName, const TWorkbookProgress &progress, const TXlsxRowFeed &more)
{
    return WriteWorkbook(fileName, {{sheetName, table, std::nullopt, more}}, 0, error, progress);
}

// libxlsxwriter names every picture "Picture <n>"; the drawing parts are patched
// afterwards so that each picture carries the name the caller gave it. A sheet
// holds at most one picture, and drawing k belongs to the k-th sheet with one.
static bool RenamePictures(const QString &fileName, const QStringList &names, QString *error)
{
    QByteArray packed;
    {
        QFile in(fileName);
        if (!in.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(fileName, in.errorString());
            return false;
        }
        packed = in.readAll();
    }
    QBuffer source(&packed);
    QuaZip unzip(&source);
    if (!unzip.open(QuaZip::mdUnzip)) {
        if (error)
            *error = QStringLiteral("%1: cannot read the written workbook").arg(fileName);
        return false;
    }
    QList<QPair<QString, QByteArray>> parts;
    for (bool more = unzip.goToFirstFile(); more; more = unzip.goToNextFile()) {
        QuaZipFile f(&unzip);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: cannot read the written workbook").arg(fileName);
            return false;
        }
        parts.append({unzip.getCurrentFileName(), f.readAll()});
    }
    unzip.close();
    static const QRegularExpression drawingPart(QStringLiteral("^xl/drawings/drawing([0-9]+)\\.xml$"));
    static const QRegularExpression pic(QStringLiteral("name=\"Picture 1\""));
    for (auto &part : parts) {
        const auto m = drawingPart.match(part.first);
        const int k = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (k < 1 || k > names.size())
            continue;
        QString xml = QString::fromUtf8(part.second);
        xml.replace(pic, QStringLiteral("name=\"%1\"").arg(names[k - 1].toHtmlEscaped()));
        part.second = xml.toUtf8();
    }
    QByteArray repacked;
    {
        QBuffer target(&repacked);
        target.open(QIODevice::WriteOnly);
        QuaZip zip(&target);
        if (!zip.open(QuaZip::mdCreate)) {
            if (error)
                *error = QStringLiteral("%1: cannot pack the workbook").arg(fileName);
            return false;
        }
        for (const auto &part : parts) {
            QuaZipFile f(&zip);
            if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(part.first), nullptr, 0, 8 /* deflated */, 6) ||
                f.write(part.second) != part.second.size()) {
                if (error)
                    *error = QStringLiteral("%1: cannot pack %2").arg(fileName, part.first);
                return false;
            }
            f.close();
        }
        zip.close();
    }
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(repacked) != repacked.size() || !out.flush()
        || !out.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, out.errorString());
        return false;
    }
    return true;
}

// Pixels a spreadsheet gives a column and a row that keep their default size
// (8.43 characters of the default font, 15 points).
static constexpr double kDefaultColumnPx = 64;
static constexpr double kDefaultRowPx = 20;

// The columns of a table and the width of one in characters of the default font.
static int ColumnsOf(const TXlsxTable &table)
{
    int n = int(qMax(table.Header.size(), table.Widths.size()));
    for (const QStringList &r : table.Rows)
        n = qMax(n, int(r.size()));
    return n;
}

static double ColumnChars(const TXlsxTable &table, int col)
{
    const int px = col < table.Widths.size() ? table.Widths[col] : 80;
    return qMax(4.0, px / 7.0);
}

static bool WriteWorkbookFile(const QString &fileName, const QList<TWorkbookSheet> &sheets, int activeSheet,
                              QString *error, const TWorkbookProgress &progress, bool *stopped);

// The workbook is written beside its target and put in the target's place only
// whole: a write that fails (a full disk) or is stopped leaves no cut workbook
// behind and the target as it was.
static bool WriteWorkbook(const QString &fileName, const QList<TWorkbookSheet> &sheets, int activeSheet,
                          QString *error, const TWorkbookProgress &progress)
{
    const QString part = fileName + QStringLiteral(".part");
    QFile::remove(part);
    QString why;
    bool stopped = false;
    bool ok = WriteWorkbookFile(part, sheets, activeSheet, &why, progress, &stopped);
    if (stopped) {
        QFile::remove(part);
        if (error)
            error->clear();
        return false;
    }
    // One step puts the new workbook in place of the old (the system's rename
    // replaces a file whole): the target is never gone while the new one is not there.
    if (ok && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(fileName).constData()) != 0) {
        why = QFileInfo::exists(fileName) ? QStringLiteral("%1: the file cannot be replaced").arg(part)
                                          : QStringLiteral("%1: cannot be written").arg(part);
        ok = false;
    }
    if (!ok) {
        QFile::remove(part);
        if (error)
            *error = why.replace(part, fileName);
    }
    return ok;
}

QString WorkbookTempFolder()
{
    static const QString folder = QDir::cleanPath(QDir::tempPath());
    return folder;
}

namespace {

// One workbook being written through libxlsxwriter: its formats, the sheets made,
// the first write the library refused, the rows written so far.
struct TWorkbookWriter
{
    const TXlsxWriterApi *x = nullptr;
    QString FileName;
    const TWorkbookProgress &Progress;
    bool *Stopped = nullptr;
    lxw_workbook *Wb = nullptr;
    lxw_format *Head = nullptr;
    lxw_format *Cell = nullptr;
    // Cells of numbers and dates: the bordered cell with a number format, one
    // format per number format text.
    QHash<QString, lxw_format *> NumberFormats;
    QList<QByteArray> FormatTexts; // live until the workbook is closed
    QStringList PictureNames;
    QList<QByteArray> Keep; // picture bytes live until the workbook is closed
    qint64 Written = 0;     // body rows, for the progress
    // The first write the library refuses ends the workbook: its reason, naming the
    // sheet and the cell, is the error, and nothing is put in the target's place.
    QString Failure;
    QSet<QByteArray> SheetNames;
    QByteArray TempDir; // the library's temporary folder, held while the workbook is open

    TWorkbookWriter(const TXlsxWriterApi *api, const QString &fileName, const TWorkbookProgress &progress,
                    bool *stopped)
        : x(api), FileName(fileName), Progress(progress), Stopped(stopped)
    {
    }

    bool Create(const QList<TWorkbookSheet> &sheets, QString *error);
    lxw_format *NumberFormat(const QString &format);
    bool Refused(lxw_error rc, const QByteArray &sheetName, lxw_row_t row, lxw_col_t col);
    bool Abandon(QString *error);
    lxw_worksheet *AddSheet(const QByteArray &name);
    bool WriteSheet(int index, const TWorkbookSheet &page, bool active);
    bool WritePicture(const TWorkbookSheet &page, lxw_worksheet *ws, const QByteArray &name);
    bool Close(QString *error);
};

// One table written over a sheet, and over further sheets when it is longer
// than one.
class TTableWriter
{
public:
    TTableWriter(TWorkbookWriter &book, const TXlsxTable &table, const QString &baseName)
        : w(book), x(book.x), FTable(table), FBaseName(baseName),
          FColumnFormats(ColumnsOf(table), {nullptr, nullptr})
    {
    }

    bool Start(lxw_worksheet *ws, const QByteArray &name)
    {
        lxw_row_t body = 0;
        if (!WriteHead(ws, name, &body))
            return false;
        FPlaces.append({0, ws, name, body});
        return true;
    }
    bool WriteRows(const TXlsxTable &part);
    bool WriteMerges();
    qint64 Done() const { return FDone; }

private:
    // Where the table's rows went: from table row First on, sheet Ws from row Body.
    struct TPlace
    {
        qint64 First;
        lxw_worksheet *Ws;
        QByteArray Name;
        lxw_row_t Body;
    };

    bool WriteHead(lxw_worksheet *to, const QByteArray &toName, lxw_row_t *below);
    lxw_format *FormatOf(bool ownFormats, int c, const QString &fmt, bool date);
    bool WriteCell(lxw_worksheet *to, const QByteArray &toName, const TXlsxTable &part, int r, lxw_row_t at, int c);
    bool NextSheet(qint64 first);

    TWorkbookWriter &w;
    const TXlsxWriterApi *x;
    const TXlsxTable &FTable;
    QString FBaseName;
    // The cell format of a column's numbers and of its dates, found once.
    QList<std::array<lxw_format *, 2>> FColumnFormats;
    QList<TPlace> FPlaces;
    QByteArray FText;
    qint64 FDone = 0; // body rows of this table written
};

bool TWorkbookWriter::Create(const QList<TWorkbookSheet> &sheets, QString *error)
{
    const QByteArray path = QFile::encodeName(FileName);
    // Rows go out to the sheet as they are written, their texts inline, instead of
    // being held whole with a table of every text until the workbook is closed: a
    // hundred thousand rows are written and packed in about half the time. Cells
    // merged over several rows are written after the rows they cover, so a
    // workbook with any is held whole.
    lxw_workbook_options options{};
    options.constant_memory = std::none_of(sheets.cbegin(), sheets.cend(), [](const TWorkbookSheet &s) {
        return s.Table && !s.Table->Merges.isEmpty();
    });
    // The temporary files of the sheets go to the console's temporary folder, named
    // here: the library would otherwise ask the environment on this worker.
    TempDir = QFile::encodeName(WorkbookTempFolder());
    options.tmpdir = TempDir.data();
    Wb = x->workbook_new_opt(path.constData(), &options);
    if (!Wb) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(FileName);
        return false;
    }
    Head = x->workbook_add_format(Wb);
    Cell = x->workbook_add_format(Wb);
    if (!Head || !Cell) {
        x->lxw_workbook_free(Wb);
        if (error)
            *error = QStringLiteral("%1: no memory for the workbook's formats").arg(FileName);
        return false;
    }
    x->format_set_bold(Head);
    x->format_set_align(Head, LXW_ALIGN_CENTER);
    x->format_set_align(Head, LXW_ALIGN_VERTICAL_CENTER);
    x->format_set_border(Head, LXW_BORDER_THIN);
    x->format_set_bg_color(Head, 0xEDEDED);
    x->format_set_border(Cell, LXW_BORDER_THIN);
    return true;
}

lxw_format *TWorkbookWriter::NumberFormat(const QString &format)
{
    if (format.isEmpty())
        return Cell;
    lxw_format *&f = NumberFormats[format];
    if (!f) {
        f = x->workbook_add_format(Wb);
        if (!f) // no memory: the plain cell (the number stays a number)
            return Cell;
        x->format_set_border(f, LXW_BORDER_THIN);
        FormatTexts.append(format.toUtf8());
        x->format_set_num_format(f, FormatTexts.last().constData());
    }
    return f;
}

bool TWorkbookWriter::Refused(lxw_error rc, const QByteArray &sheetName, lxw_row_t row, lxw_col_t col)
{
    if (rc == LXW_NO_ERROR)
        return false;
    if (Failure.isEmpty())
        Failure = QStringLiteral("%1: sheet \"%2\", cell %3: %4")
                      .arg(FileName, QString::fromUtf8(sheetName), XlsxCellName(int(row) + 1, int(col) + 1),
                           QString::fromUtf8(x->lxw_strerror(rc)));
    return true;
}

bool TWorkbookWriter::Abandon(QString *error)
{
    x->lxw_workbook_free(Wb);
    if (error)
        *error = Failure;
    return false;
}

lxw_worksheet *TWorkbookWriter::AddSheet(const QByteArray &name)
{
    // Written with the format's escapes, as the readers decode a sheet's name.
    lxw_worksheet *ws = SheetNames.contains(name)
        ? nullptr
        : x->workbook_add_worksheet(Wb, XlsxTextEscaped(QString::fromUtf8(name)).toUtf8().constData());
    if (!ws && Failure.isEmpty())
        Failure = QStringLiteral("%1: the sheet name \"%2\" is not accepted").arg(FileName, QString::fromUtf8(name));
    SheetNames.insert(name);
    return ws;
}

// The header rows (bands, captions) and the column widths of a sheet of this
// table; the row below them.
bool TTableWriter::WriteHead(lxw_worksheet *to, const QByteArray &toName, lxw_row_t *below)
{
    lxw_row_t row = 0;
    if (!FTable.Bands.isEmpty()) {
        lxw_col_t col = 0;
        for (const auto &band : FTable.Bands) {
            const QByteArray text = XlsxTextEscaped(band.first).toUtf8();
            const lxw_error rc = band.second > 1 ? x->worksheet_merge_range(to, row, col, row,
                                                                            lxw_col_t(col + band.second - 1),
                                                                            text.constData(), w.Head)
                                                 : x->worksheet_write_string(to, row, col, text.constData(), w.Head);
            if (w.Refused(rc, toName, row, col))
                return false;
            col = lxw_col_t(col + band.second);
        }
        ++row;
    }
    for (int c = 0; c < FTable.Header.size(); ++c) {
        const QByteArray text = XlsxTextEscaped(FTable.Header[c]).toUtf8();
        if (w.Refused(x->worksheet_write_string(to, row, lxw_col_t(c), text.constData(), w.Head), toName, row,
                      lxw_col_t(c)))
            return false;
    }
    for (int c = 0; c < ColumnsOf(FTable); ++c)
        if (w.Refused(x->worksheet_set_column(to, lxw_col_t(c), lxw_col_t(c), ColumnChars(FTable, c), nullptr), toName,
                      0, lxw_col_t(c)))
            return false;
    if (!FTable.Header.isEmpty())
        ++row;
    *below = row;
    return true;
}

lxw_format *TTableWriter::FormatOf(bool ownFormats, int c, const QString &fmt, bool date)
{
    if (ownFormats || c >= FColumnFormats.size())
        return w.NumberFormat(XlsxNumberFormat(fmt, date));
    lxw_format *&f = FColumnFormats[c][date ? 1 : 0];
    if (!f)
        f = w.NumberFormat(XlsxNumberFormat(fmt, date));
    return f;
}

// One cell of row r of `part` (the table, or rows handed over after it) at row
// `at` of sheet `to`: its value typed when it stands for a number or a date, else
// its text as a string (never a formula), empty as a blank.
bool TTableWriter::WriteCell(lxw_worksheet *to, const QByteArray &toName, const TXlsxTable &part, int r, lxw_row_t at,
                             int c)
{
    static const QString none;
    const QString &s = part.Rows.at(r).at(c);
    const QVariantList *values = r < part.Values.size() ? &part.Values.at(r) : nullptr;
    const QVariant &v = values && c < values->size() ? values->at(c) : kNoValue;
    const bool ownFormats = r < part.CellFormats.size();
    const QStringList &formats = ownFormats ? part.CellFormats.at(r) : FTable.Formats;
    const QString &fmt = c < formats.size() ? formats.at(c) : none;
    double d = 0;
    lxw_error rc;
    if (v.isValid() && XlsxCellValue(v, fmt, &d))
        rc = x->worksheet_write_number(to, at, lxw_col_t(c), d, FormatOf(ownFormats, c, fmt, IsDateValue(v)));
    else if (s.isEmpty())
        rc = x->worksheet_write_blank(to, at, lxw_col_t(c), w.Cell);
    else {
        FText = XlsxTextEscaped(s).toUtf8();
        rc = x->worksheet_write_string(to, at, lxw_col_t(c), FText.constData(), w.Cell);
    }
    return !w.Refused(rc, toName, at, lxw_col_t(c));
}

// A table longer than a sheet goes on over further sheets, each with the same
// header, named after the first with its number: "Events (2)".
bool TTableWriter::NextSheet(qint64 first)
{
    const QString number = QStringLiteral(" (%1)").arg(FPlaces.size() + 1);
    const QByteArray more = (FBaseName.left(31 - number.size()) + number).toUtf8();
    lxw_worksheet *to = w.AddSheet(more);
    lxw_row_t below = 0;
    if (!to || !WriteHead(to, more, &below))
        return false;
    FPlaces.append({first, to, more, below});
    return true;
}

bool TTableWriter::WriteRows(const TXlsxTable &part)
{
    for (int r = 0; r < part.Rows.size(); ++r) {
        if (FPlaces.last().Body + (FDone - FPlaces.last().First) >= lxw_row_t(LXW_ROW_MAX) && !NextSheet(FDone))
            return false;
        const TPlace &at = FPlaces.last();
        const lxw_row_t row = lxw_row_t(at.Body + (FDone - at.First));
        for (int c = 0; c < part.Rows.at(r).size(); ++c)
            if (!WriteCell(at.Ws, at.Name, part, r, row, c))
                return false;
        ++FDone;
        if (w.Progress && FDone % 1000 == 0 && !w.Progress(w.Written + FDone)) {
            *w.Stopped = true;
            return false;
        }
    }
    return true;
}

bool TTableWriter::WriteMerges()
{
    for (const QRect &merge : FTable.Merges) {
        if (merge.top() < 0 || merge.top() >= FTable.Rows.size() || merge.left() < 0
            || merge.left() >= FTable.Rows[merge.top()].size())
            continue;
        // The sheet that holds the merge's top row; a merge is cut at that sheet's end.
        int p = int(FPlaces.size()) - 1;
        while (p > 0 && FPlaces.at(p).First > merge.top())
            --p;
        const TPlace &at = FPlaces.at(p);
        const lxw_row_t top = lxw_row_t(at.Body + (merge.top() - at.First));
        const lxw_row_t bottom = qMin(lxw_row_t(at.Body + (merge.bottom() - at.First)), lxw_row_t(LXW_ROW_MAX - 1));
        if (bottom > top || merge.right() > merge.left())
            if (w.Refused(x->worksheet_merge_range(at.Ws, top, lxw_col_t(merge.left()), bottom,
                                                   lxw_col_t(merge.right()), "", w.Cell),
                          at.Name, top, lxw_col_t(merge.left())))
                return false;
        // the merged cell's value, typed as any other
        if (!WriteCell(at.Ws, at.Name, FTable, merge.top(), top, merge.left()))
            return false;
    }
    return true;
}

// One sheet of the list: its table (over further sheets when it is long), then
// its picture. False when a write was refused or the progress stopped the work
// (*Stopped).
bool TWorkbookWriter::WriteSheet(int index, const TWorkbookSheet &page, bool active)
{
    const QString baseName = page.Name.isEmpty() ? QStringLiteral("Sheet%1").arg(index + 1) : page.Name.left(31);
    const QByteArray name = baseName.toUtf8();
    lxw_worksheet *ws = AddSheet(name);
    if (!ws)
        return false;
    if (active)
        x->worksheet_activate(ws);
    if (page.Table) {
        TTableWriter table(*this, *page.Table, baseName);
        if (!table.Start(ws, name))
            return false;
        bool going = table.WriteRows(*page.Table);
        TXlsxTable part;
        while (going && page.More) {
            part.Rows.clear();
            part.Values.clear();
            part.CellFormats.clear();
            if (!page.More(&part)) {
                *Stopped = true;
                break;
            }
            if (part.Rows.isEmpty())
                break;
            going = table.WriteRows(part);
        }
        if (*Stopped || !going || !table.WriteMerges())
            return false;
        Written += table.Done();
    }
    return WritePicture(page, ws, name);
}

bool TWorkbookWriter::WritePicture(const TWorkbookSheet &page, lxw_worksheet *ws, const QByteArray &name)
{
    if (!page.Picture || page.Picture->Image.isNull())
        return true;
    const TWorkbookPicture &p = *page.Picture;
    // The sheet's columns and rows keep their default size where the picture
    // lies (a table on the same sheet widens only its own columns, so a
    // picture is best given a sheet of its own); the picture is scaled so
    // that it ends exactly at the top-left corner of (ToRow, ToCol).
    double widthPx = 0;
    for (int c = p.FromCol; c < p.ToCol; ++c) {
        widthPx += page.Table && c - 1 < ColumnsOf(*page.Table) ? qRound(ColumnChars(*page.Table, c - 1) * 7 + 5)
                                                                 : kDefaultColumnPx;
    }
    const double heightPx = qMax(0, p.ToRow - p.FromRow) * kDefaultRowPx;
    QImage image = p.Image.convertToFormat(QImage::Format_ARGB32);
    image.setDotsPerMeterX(3780); // 96 dpi: the scale below is in screen pixels
    image.setDotsPerMeterY(3780);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    Keep.append(png);
    lxw_image_options opt{};
    // libxlsxwriter reads the picture's resolution back from the PNG
    // (3780 dots per metre is 96.012 dpi) and scales by 96 / dpi.
    const double dpi = 3780 * 0.0254;
    // A hundred-thousandth of a pixel more keeps a product such as
    // 359.99999999 from ending a row short (libxlsxwriter would take the whole
    // last row as an offset); it is far below the unit of an offset.
    opt.x_scale = (widthPx + 1e-5) / image.width() * dpi / 96;
    opt.y_scale = (heightPx + 1e-5) / image.height() * dpi / 96;
    opt.object_position = LXW_OBJECT_MOVE_AND_SIZE;
    const QByteArray descr = p.Name.toUtf8();
    Keep.append(descr);
    opt.description = const_cast<char *>(Keep.last().constData());
    const lxw_error rc = x->worksheet_insert_image_buffer_opt(
        ws, lxw_row_t(p.FromRow - 1), lxw_col_t(p.FromCol - 1),
        reinterpret_cast<const unsigned char *>(Keep[Keep.size() - 2].constData()), size_t(Keep[Keep.size() - 2].size()),
        &opt);
    if (Refused(rc, name, lxw_row_t(p.FromRow - 1), lxw_col_t(p.FromCol - 1)))
        return false;
    PictureNames.append(p.Name);
    return true;
}

// The workbook packed and its pictures named; stopped before or while it was
// packed, it is not put in place.
bool TWorkbookWriter::Close(QString *error)
{
    if (Progress && !Progress(Written)) {
        *Stopped = true;
        x->lxw_workbook_free(Wb);
        return false;
    }
    const lxw_error rc = x->workbook_close(Wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(FileName, QString::fromUtf8(x->lxw_strerror(rc)));
        return false;
    }
    if (!PictureNames.isEmpty() && !RenamePictures(FileName, PictureNames, error))
        return false;
    if (Progress && !Progress(Written)) {
        *Stopped = true;
        return false;
    }
    return true;
}

} // namespace

static bool WriteWorkbookFile(const QString &fileName, const QList<TWorkbookSheet> &sheets, int activeSheet,
                              QString *error, const TWorkbookProgress &progress, bool *stopped)
{
    const TXlsxWriterApi *x = XlsxWriterApi(error);
    if (!x)
        return false;
    TWorkbookWriter book(x, fileName, progress, stopped);
    if (!book.Create(sheets, error))
        return false;
    for (int sheet = 0; sheet < sheets.size(); ++sheet) {
        if (book.WriteSheet(sheet, sheets[sheet], sheet == activeSheet))
            continue;
        if (*stopped) {
            x->lxw_workbook_free(book.Wb);
            return false;
        }
        return book.Abandon(error);
    }
    return book.Close(error);
}

bool WriteXlsxSheets(const QString &fileName, const QList<QPair<QString, TXlsxTable>> &sheets, QString *error)
{
    QList<TWorkbookSheet> pages;
    for (const auto &s : sheets)
        pages.append({s.first, s.second, std::nullopt, {}});
    return WriteWorkbook(fileName, pages, 0, error);
}

bool WorkbookTargetReplaceable(const QString &fileName)
{
    const QFileInfo target(fileName);
    return !target.exists()
           || (!target.isDir() && target.isWritable() && QFileInfo(target.absolutePath()).isWritable());
}

TWorkbookSaveResult ComposeWorkbook(const QString &fileName, const QList<TWorkbookSheet> &sheets,
                                    int activeSheet, QString *error, const TWorkbookProgress &progress)
{
    // A target that could not be removed (a folder, or one that the permissions on
    // it or its folder keep) is refused before anything is written; any other is
    // replaced only by the whole new workbook, so a stopped or failed write leaves it.
    if (!WorkbookTargetReplaceable(fileName)) {
        if (error)
            *error = QStringLiteral("%1: the file cannot be replaced").arg(fileName);
        return TWorkbookSaveResult::TargetInUse;
    }
    return WriteWorkbook(fileName, sheets, activeSheet, error, progress) ? TWorkbookSaveResult::Saved
                                                                          : TWorkbookSaveResult::Failed;
}

bool ExportGridToXlsx(const TGridView *view, const QString &fileName, QString *error, bool shownOnly)
{
    return WriteXlsxTable(fileName, GridToTable(view, shownOnly), error);
}
