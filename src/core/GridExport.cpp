/*
 * Turns a grid view into a table of the texts it shows and writes such tables, and pictures, into
 * XLSX workbooks through the libxlsxwriter functions that XlsxWriterApi hands out. GridToTable
 * collects the column order, band spans, widths and rows. WriteXlsxTable, WriteXlsxSheets and
 * ComposeWorkbook all end in WriteWorkbook, which lays out each sheet and closes the workbook.
 * When a picture was placed, WriteWorkbook then passes the finished file to RenamePictures.
 * RenamePictures unzips it in memory, rewrites the picture names in the drawing parts, repacks it
 * and replaces the file.
 */
#include "core/GridExport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include "core/GridView.h"
#include "foundation/XlsxWriterLib.h"

TXlsxTable GridToTable(const TGridView *view)
{
    TXlsxTable t;
    // A null view or a view without a model gives an empty table, which still writes as a sheet
    // with no cells.
    if (!view || !view->GridModel())
        return t;
    const TGridModel *m = view->GridModel();
    const QHeaderView *h = view->horizontalHeader();
    QList<int> cols;
    // Records over several lines: one table row per record, the placed columns
    // slot by slot (top line first), each under its slot's band.
    const bool lines = view->HasLines();
    const TGridLineLayout &layout = view->LineLayout();
    // In line mode each visual header section is a slot, and every column placed in that slot is
    // taken, in the layout's order.
    if (lines) {
        for (int v = 0; v < h->count(); ++v)
            for (int c : layout.ColumnsOfSlot(h->logicalIndex(v)))
                cols.append(c);
    } else {
        // Without lines, sections are walked in visual order and translated to logical columns, so
        // moved columns keep their on-screen position and hidden ones drop out.
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (c < 0 || view->isColumnHidden(c))
                continue;
            cols.append(c);
        }
    }
    const TGridHeaderView *gh = view->Header();
    // Maps a column to its band: through its slot in line mode, directly otherwise. It is called
    // only after the header has been checked.
    auto bandOf = [&](int c) { return gh->BandOf(lines ? layout.SlotOf(c) : c); };
    if (gh && gh->HasBands()) {
        // Runs of neighbouring columns in the same band become one entry with their span. A column
        // without a band (negative index) always stands alone with an empty caption. For example,
        // bands 0,0,-1,1 give (caption 0, 2), ("", 1), (caption 1, 1).
        for (int i = 0; i < cols.size();) {
            const int b = bandOf(cols[i]);
            int span = 1;
            while (i + span < cols.size() && b >= 0 && bandOf(cols[i + span]) == b)
                ++span;
            t.Bands.append({b >= 0 ? gh->Bands().at(b).Caption : QString(), span});
            i += span;
        }
    }
    for (int c : cols) {
        t.Header.append(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        // In line mode a view column is a slot, so each column's own width comes from the model
        // instead.
        t.Widths.append(lines ? m->Column(c).Width : view->columnWidth(c));
    }
    // Every row of the grid, not only those the filter lets through, in the
    // order the grid's sort gives them.
    const QList<int> records = view->Proxy()->AllSourceRowsSorted();
    for (int rec : records) {
        QStringList row;
        row.reserve(cols.size());
        // A cell of several lines keeps its line breaks (the grid shows them as
        // line separators).
        for (int c : cols)
            row.append(view->DisplayText(rec, c).replace(QChar::LineSeparator, QLatin1Char('\n')));
        t.Rows.append(row);
    }
    return t;
}

// Accepts only an optional minus, an integer part of 0 or up to 15 digits without a leading zero,
// and an optional fraction that does not end in 0. "-3.5" passes, while "3.50", "0012", "1e5" and
// "1,000" fail. Fifteen digits keep the integer part exactly representable in a double.
static bool AsNumber(const QString &text, double *value)
{
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]*[1-9])?$"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

bool WriteXlsxTable(const QString &fileName, const TXlsxTable &table, QString *error,
                    const QString &sheetName)
{
    // A single sheet, with the given name (empty gives "Sheet1"), and active.
    return WriteXlsxSheets(fileName, {{sheetName, table}}, error);
}

// libxlsxwriter names every picture "Picture <n>"; the drawing parts are patched
// afterwards so that each picture carries the name the caller gave it. A sheet
// holds at most one picture, and drawing k belongs to the k-th sheet with one.
static bool RenamePictures(const QString &fileName, const QStringList &names, QString *error)
{
    // The whole workbook is read into memory, so the zip can be rebuilt in a buffer before the
    // file is touched.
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
    // Every entry is kept, name and bytes, in archive order, so the repacked workbook holds the
    // same parts in the same order.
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
        // Parts that are not drawings give 0 and are left as they are, as are drawings numbered
        // beyond the list of names. For example, xl/drawings/drawing2.xml takes names[1].
        const int k = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (k < 1 || k > names.size())
            continue;
        QString xml = QString::fromUtf8(part.second);
        // The name is XML-escaped so that quotes or ampersands in it keep the attribute well
        // formed.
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
            // Method 8 is deflate, here at compression level 6. A short write aborts the whole
            // repack.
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
    // QSaveFile replaces the file only on commit, so any failure leaves the workbook as
    // libxlsxwriter wrote it, with its default picture names.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(repacked) != repacked.size() || !out.commit()) {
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

// Writes all sheets into a new file at fileName and fails with the reason in *error. The k-th
// picture written is the k-th name passed to RenamePictures, matching the k-th drawing.
static bool WriteWorkbook(const QString &fileName, const QList<TWorkbookSheet> &sheets, int activeSheet,
                          QString *error)
{
    const TXlsxWriterApi *x = XlsxWriterApi(error);
    if (!x)
        return false;
    // libxlsxwriter takes a path in the local 8-bit file-name encoding.
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *wb = x->workbook_new(path.constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(fileName);
        return false;
    }
    // Captions and bands get a bold, centred, grey, bordered format. Data cells get only a thin
    // border.
    lxw_format *head = x->workbook_add_format(wb);
    x->format_set_bold(head);
    x->format_set_align(head, LXW_ALIGN_CENTER);
    x->format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
    x->format_set_border(head, LXW_BORDER_THIN);
    x->format_set_bg_color(head, 0xEDEDED);
    lxw_format *cell = x->workbook_add_format(wb);
    x->format_set_border(cell, LXW_BORDER_THIN);

    QStringList pictureNames;
    QList<QByteArray> keep; // picture bytes live until the workbook is closed
    for (int sheet = 0; sheet < sheets.size(); ++sheet) {
        const TWorkbookSheet &page = sheets[sheet];
        // Sheet names are cut to 31 characters, the spreadsheet limit. An empty name gives Sheet1,
        // Sheet2, … by position.
        const QByteArray name =
            (page.Name.isEmpty() ? QStringLiteral("Sheet%1").arg(sheet + 1) : page.Name.left(31)).toUtf8();
        lxw_worksheet *ws = x->workbook_add_worksheet(wb, name.constData());
        // The library returns no worksheet for a name it rejects. The workbook is closed before
        // returning so that its resources are released.
        if (!ws) {
            x->workbook_close(wb);
            if (error)
                *error = QStringLiteral("%1: the sheet name \"%2\" is not accepted")
                             .arg(fileName, QString::fromUtf8(name));
            return false;
        }
        // An activeSheet outside the list activates none of the sheets explicitly.
        if (sheet == activeSheet)
            x->worksheet_activate(ws);
        if (page.Table) {
            const TXlsxTable &table = *page.Table;
            lxw_row_t row = 0;
            // Bands take the first row, and each starts where the previous one's span ends, so
            // they line up with the captions below.
            if (!table.Bands.isEmpty()) {
                lxw_col_t col = 0;
                for (const auto &band : table.Bands) {
                    const QByteArray text = band.first.toUtf8();
                    if (band.second > 1)
                        x->worksheet_merge_range(ws, row, col, row, lxw_col_t(col + band.second - 1),
                                                 text.constData(), head);
                    else
                        x->worksheet_write_string(ws, row, col, text.constData(), head);
                    col = lxw_col_t(col + band.second);
                }
                ++row;
            }
            for (int c = 0; c < table.Header.size(); ++c) {
                const QByteArray text = table.Header[c].toUtf8();
                x->worksheet_write_string(ws, row, lxw_col_t(c), text.constData(), head);
                // A missing width counts as 80 px. Widths become characters at 7 px each, at least
                // 4, so 140 px gives 20.
                const int px = c < table.Widths.size() ? table.Widths[c] : 80;
                x->worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qMax(4.0, px / 7.0), nullptr);
            }
            ++row;
            // Each row is written cell by cell, its length deciding how many columns it fills.
            for (const QStringList &r : table.Rows) {
                for (int c = 0; c < r.size(); ++c) {
                    const QString &s = r[c];
                    double d = 0;
                    // Empty texts become blank cells that still carry the border format.
                    if (s.isEmpty())
                        x->worksheet_write_blank(ws, row, lxw_col_t(c), cell);
                    else if (AsNumber(s, &d))
                        x->worksheet_write_number(ws, row, lxw_col_t(c), d, cell);
                    else {
                        const QByteArray text = s.toUtf8();
                        x->worksheet_write_string(ws, row, lxw_col_t(c), text.constData(), cell);
                    }
                }
                ++row;
            }
        }
        if (page.Picture && !page.Picture->Image.isNull()) {
            const TWorkbookPicture &p = *page.Picture;
            // The sheet's columns and rows keep their default size where the picture
            // lies (a table on the same sheet widens only its own columns, so a
            // picture is best given a sheet of its own); the picture is scaled so
            // that it ends exactly at the top-left corner of (ToRow, ToCol).
            double widthPx = 0;
            // FromCol is 1-based, so column c is table column c - 1. A table column's width is
            // converted as set_column did and back to pixels as characters × 7 + 5, so 140 px → 20
            // characters → 145 px. Every other column counts 64 px.
            for (int c = p.FromCol; c < p.ToCol; ++c) {
                const int px = page.Table && c - 1 < page.Table->Header.size()
                                   ? (c - 1 < page.Table->Widths.size() ? page.Table->Widths[c - 1] : 80)
                                   : 0;
                widthPx += px > 0 ? qRound(qMax(4.0, px / 7.0) * 7 + 5) : kDefaultColumnPx;
            }
            // Rows are never resized here, so each spanned row counts 20 px. ToRow not beyond
            // FromRow gives zero height.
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
            keep.append(png);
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
            keep.append(descr);
            opt.description = const_cast<char *>(keep.last().constData());
            // The position is converted to the library's 0-based row and column. The PNG is the
            // entry just before the description in keep.
            const lxw_error rc = x->worksheet_insert_image_buffer_opt(
                ws, lxw_row_t(p.FromRow - 1), lxw_col_t(p.FromCol - 1),
                reinterpret_cast<const unsigned char *>(keep[keep.size() - 2].constData()),
                size_t(keep[keep.size() - 2].size()), &opt);
            if (rc != LXW_NO_ERROR) {
                x->workbook_close(wb);
                if (error)
                    *error = QStringLiteral("%1: %2").arg(fileName, QString::fromUtf8(x->lxw_strerror(rc)));
                return false;
            }
            pictureNames.append(p.Name);
        }
    }
    // Closing writes the file. Only after it succeeds are the drawing parts there to be renamed.
    const lxw_error rc = x->workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, QString::fromUtf8(x->lxw_strerror(rc)));
        return false;
    }
    if (!pictureNames.isEmpty())
        return RenamePictures(fileName, pictureNames, error);
    return true;
}

// Every sheet gets only a table, and the first is active.
bool WriteXlsxSheets(const QString &fileName, const QList<QPair<QString, TXlsxTable>> &sheets, QString *error)
{
    QList<TWorkbookSheet> pages;
    for (const auto &s : sheets)
        pages.append({s.first, s.second, std::nullopt});
    return WriteWorkbook(fileName, pages, 0, error);
}

TWorkbookSaveResult ComposeWorkbook(const QString &fileName, const QList<TWorkbookSheet> &sheets,
                                    int activeSheet, QString *error)
{
    // The old file is removed before anything is written, so failing to remove it leaves it
    // untouched and reports TargetInUse.
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName)) {
        if (error)
            *error = QStringLiteral("%1: the file cannot be replaced").arg(fileName);
        return TWorkbookSaveResult::TargetInUse;
    }
    return WriteWorkbook(fileName, sheets, activeSheet, error) ? TWorkbookSaveResult::Saved
                                                                : TWorkbookSaveResult::Failed;
}

bool ExportGridToXlsx(const TGridView *view, const QString &fileName, QString *error)
{
    // The grid's table goes into one sheet with the default name.
    return WriteXlsxTable(fileName, GridToTable(view), error);
}
