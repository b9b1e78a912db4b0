// rpttmpl: writes the control information report templates
//     tcdv_control_info_report_{ko,en}.xlsx
// into the folder given as its argument, from the one description below; with
// "--without NAME FILE" it writes the Korean workbook without the defined name NAME
// into FILE (a broken template for the tests).
//
// The report needs of a template: its first sheet; the name "Table" whose top row
// is the header and whose next two rows, 22 columns wide, hold the formats of one
// report row (a row's values on the first line, ring B's splits on the second);
// "PrintDate", a cell whose text holds one %s; "Summary", a cell whose text holds
// five %d (rate, on line, transition, off line, fail).
#include "foundation/XlsxWriterLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kColumns = 22;
constexpr int kHeaderRow = 4; // 0-based: the sheet's row 5

// The header captions, column by column; the eight split columns share one.
struct TCaption
{
    const char *Ko;
    const char *En;
};
const TCaption kHeader[kColumns] = {
    {"번호", "No."},           {"교차로명", "Name"},          {"그룹번호", "Group"},
    {"제어모드", "Control Mode"}, {"제어상태", "Status"},        {"명령제어", "Command"},
    {"주기값", "Cycle"},        {"연동값", "Offset"},          {"현시값", "Splits"},
    {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""},
    {"구분", "Class"},          {"맵", "Map"},                {"함체", "Door"},
    {"시차제", "EMAP"},         {"수동가능", "Manual"},        {"모순감지", "Conflict"},
};
const int kWidths[kColumns] = {6, 20, 7, 8, 9, 8, 6, 6, 4, 4, 4, 4, 4, 4, 4, 4, 6, 8, 7, 6, 8, 8};

struct TTexts
{
    const char *SheetName;
    const char *Title;
    const char *PrintDate;
    const char *Summary;
};
const TTexts kKo = {"보고서", "교차로 제어정보 보고서", "출력일시 : %s",
                    "교차로 ON-LINE율 : %d%%, ON_LINE : %d 개소, TRANS : %d 개소, OFF_LINE : %d 개소, FAIL : %d 개소"};
const TTexts kEn = {"Report", "Intersection Control Information Report", "Printed : %s",
                    "On-line rate : %d%%, On line : %d, Transition : %d, Off line : %d, Fail : %d"};

bool Write(const TXlsxWriterApi *x, const QString &path, const TTexts &t, const char *without)
{
    lxw_workbook *wb = x->workbook_new(path.toUtf8().constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = x->workbook_add_worksheet(wb, t.SheetName);
    auto format = [&](bool bold, lxw_format_alignments align, int fill) {
        lxw_format *f = x->workbook_add_format(wb);
        if (bold)
            x->format_set_bold(f);
        x->format_set_align(f, align);
        x->format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        x->format_set_border(f, LXW_BORDER_THIN);
        if (fill >= 0)
            x->format_set_bg_color(f, fill);
        return f;
    };
    lxw_format *title = x->workbook_add_format(wb);
    x->format_set_bold(title);
    x->format_set_font_size(title, 16);
    x->format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format *note = x->workbook_add_format(wb);
    x->format_set_align(note, LXW_ALIGN_LEFT);
    lxw_format *header = format(true, LXW_ALIGN_CENTER, 0xD9E1F2);
    // The report row: first-line cells centred, names left, numbers right; the
    // splits of ring A and ring B each with a fill of their own.
    lxw_format *centre = format(false, LXW_ALIGN_CENTER, -1);
    lxw_format *left = format(false, LXW_ALIGN_LEFT, -1);
    lxw_format *number = format(false, LXW_ALIGN_RIGHT, -1);
    lxw_format *ringA = format(false, LXW_ALIGN_RIGHT, 0xEAF1DD);
    lxw_format *ringB = format(false, LXW_ALIGN_RIGHT, 0xFDE9D9);
    lxw_format *second = format(false, LXW_ALIGN_CENTER, 0xF2F2F2);

    for (int c = 0; c < kColumns; ++c)
        x->worksheet_set_column(ws, c, c, kWidths[c], nullptr);
    x->worksheet_merge_range(ws, 0, 0, 0, kColumns - 1, t.Title, title);
    x->worksheet_merge_range(ws, 1, 0, 1, kColumns - 1, t.PrintDate, note);
    x->worksheet_merge_range(ws, 2, 0, 2, kColumns - 1, t.Summary, note);
    const bool korean = &t == &kKo;
    for (int c = 0; c < kColumns; ++c) {
        const char *caption = korean ? kHeader[c].Ko : kHeader[c].En;
        if (c == 8)
            x->worksheet_merge_range(ws, kHeaderRow, 8, kHeaderRow, 15, caption, header);
        else if (c < 8 || c > 15)
            x->worksheet_write_string(ws, kHeaderRow, c, caption, header);
    }
    for (int c = 0; c < kColumns; ++c) {
        lxw_format *first = c == 1 ? left : (c == 6 || c == 7) ? number : (c >= 8 && c <= 15) ? ringA : centre;
        x->worksheet_write_blank(ws, kHeaderRow + 1, c, first);
        x->worksheet_write_blank(ws, kHeaderRow + 2, c, c >= 8 && c <= 15 ? ringB : second);
    }
    x->worksheet_set_landscape(ws);
    x->worksheet_set_paper(ws, 9); // A4
    x->worksheet_fit_to_pages(ws, 1, 0);

    const QString sheet = QStringLiteral("='%1'!").arg(QString::fromUtf8(t.SheetName));
    const struct
    {
        const char *Name;
        const char *Range;
    } names[] = {{"Table", "$A$5:$V$7"}, {"PrintDate", "$A$2"}, {"Summary", "$A$3"}};
    for (const auto &n : names)
        if (!without || std::strcmp(without, n.Name) != 0)
            x->workbook_define_name(wb, n.Name, (sheet + QString::fromLatin1(n.Range)).toUtf8().constData());
    return x->workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool broken = argc == 4 && std::strcmp(argv[1], "--without") == 0;
    if (argc != 2 && !broken) {
        std::fprintf(stderr, "usage: rpttmpl <folder> | rpttmpl --without NAME FILE\n");
        return 2;
    }
    QString error;
    const TXlsxWriterApi *x = XlsxWriterApi(&error);
    if (!x) {
        std::fprintf(stderr, "rpttmpl: %s\n", qPrintable(error));
        return 1;
    }
    if (broken) {
        const QString file = QString::fromLocal8Bit(argv[3]);
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!Write(x, file, kKo, argv[2])) {
            std::fprintf(stderr, "rpttmpl: cannot write %s\n", qPrintable(file));
            return 1;
        }
        return 0;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());
    for (const TTexts *t : {&kKo, &kEn}) {
        const QString file = dir.filePath(QStringLiteral("tcdv_control_info_report_%1.xlsx")
                                              .arg(t == &kKo ? QStringLiteral("ko") : QStringLiteral("en")));
        if (!Write(x, file, *t, nullptr)) {
            std::fprintf(stderr, "rpttmpl: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
