/*
 * Fills one intersection's operation plan sheet in a workbook opened from a template, then saves
 * it to the target path. ExportToWorkbook opens the template and runs the Write steps in a fixed
 * order. Each step finds its cells through defined names via Name and reads plan rows from the
 * database through Exec; a missing name or a failed query throws, and ExportToWorkbook catches it
 * and returns before anything is saved. TSheetSnapshot supplies what the database does not: the
 * heading texts, the phase grid, the arrow and map pictures, the special days and the
 * reservations. Signal-map cells use formats that AddSignalFormats builds once per export.
 */
#include "intersection/TcdvConfExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>

#include "core/services/Quorval.h"
#include "core/workbook/GridExport.h"
#include "core/texts/KitTexts.h"
#include "core/workbook/XlsxTemplate.h"
#include "core/texts/untCodeToText.h"

namespace TcdvConf {

namespace {

// A missing name ends the export.
struct TNameMissing
{
    // The defined name the template lacks; ExportToWorkbook passes it to WorkbookNameWhere for the
    // detail text.
    QString Name;
};
// Thrown by Exec with the driver's error text; ExportToWorkbook returns it as the DbError detail.
struct TDbFailure
{
    QString Text;
};

// Returns the cell range of a defined name. A failed look-up throws instead of returning an empty
// range, so callers use r.Top and r.Left without checking.
TXlsxRange Name(const TXlsxTemplate &book, const QString &name)
{
    TXlsxRange r;
    if (!book.FindName(name, &r))
        throw TNameMissing{name};
    return r;
}

// Runs a prepared query and throws TDbFailure when it fails, which unwinds the current Write step
// and ends the export.
void Exec(QSqlQuery &q)
{
    if (!q.exec())
        throw TDbFailure{q.lastError().text()};
}

// Writes a query value as a number. A NULL value leaves the template's cell untouched, so an empty
// column never shows as 0.
void Number(TXlsxTemplate &book, int row, int col, const QVariant &v)
{
    if (!v.isNull())
        book.SetNumber(row, col, v.toDouble());
}

} // namespace

// The 2010 3L and 4L controller types give five signal-map classes on the sheet; every other type,
// lctNone included, gives two.
int SheetSignalMapClasses(TLcTypeEx type)
{
    return type == lct2010_3L || type == lct2010_4L ? 5 : 2;
}

// Builds 14 format ids, seven plain ones and seven "B" variants that WriteSignalMapStep uses for
// step 1 of ring 2 only. The lamp formats derive from the cell format at column 5 and the "D"
// format is the one at column 3, both taken from row 112 for the plain pass and from row 144 for
// the B pass.
QHash<QString, int> AddSignalFormats(TXlsxTemplate &book)
{
    const QColor grey("#B3B3B3");
    const QHash<QString, QColor> fills{{"G", QColor("#66CC66")}, {"Y", QColor("#FFCC33")},
                                       {"R", QColor("#FF8CAA")}, {"E", QColor("#DC7C7C")}};
    QHash<QString, int> f;
    // The first pass gives keys without a suffix ("G", "EZ", "D"), the second appends "B" ("GB",
    // "EBZ", "DB").
    for (const QString &b : {QString(), QStringLiteral("B")}) {
        const int lamp = book.CellFormat(b.isEmpty() ? 112 : 144, 5);
        const int other = book.CellFormat(b.isEmpty() ? 112 : 144, 3);
        // "W" sets grey as the first colour of the pair and leaves the second unset; the G, Y, R
        // and E keys below set only the second colour.
        f.insert("W" + b, book.AddFormat(lamp, {grey, QColor()}));
        for (auto it = fills.cbegin(); it != fills.cend(); ++it)
            f.insert(it.key() + b, book.AddFormat(lamp, {QColor(), it.value()}));
        // "EZ" and "EBZ" combine W's grey with the E fill.
        f.insert("E" + b + "Z", book.AddFormat(lamp, {grey, fills.value("E")}));
        // "D" adds no new format: it is the base format at column 3 itself, used for the cleared
        // split cell.
        f.insert("D" + b, other);
    }
    return f;
}

// Paints one movement arrow into an RGB32 image of the given size and returns it PNG-encoded.
// Movement 0 or an empty size gives an empty array, which the Write steps treat as having no
// picture.
QByteArray ArrowPng(const TMovement &m, const QSize &size, const QColor &background)
{
    if (m.mvmt_no == 0 || size.isEmpty())
        return {};
    QImage img(size, QImage::Format_RGB32);
    // The background is filled first so the anti-aliased edges of the arrow blend into it.
    img.fill(background);
    {
        // The painter is confined to this block, so it has ended before the image is encoded
        // below.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The angles pass through their text form, so a text that is not a number reads as 0.0.
        // Movements 17 and 18 are the only ones passed with the flag set.
        DrawSmoothMvmt(&p, QRect(QPoint(0, 0), size), m.mvmt_no == 17 || m.mvmt_no == 18,
                       m.head_angle.str().toDouble(), m.end_angle.str().toDouble(), background,
                       QColor(91, 155, 91));
    }
    QByteArray bytes;
    // The buffer writes straight into bytes; if encoding fails, the returned array stays empty.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

namespace {

// The heading: group, intersection, its name and the date of the sheet.
void WriteHeading(TXlsxTemplate &book, const TSheetSnapshot &s)
{
    // The sheet takes its name from the snapshot before any cell is written. All four names must
    // exist, or the export stops here.
    book.RenameSheet(s.SheetName);
    TXlsxRange r = Name(book, "Group_ID");
    book.SetNumber(r.Top, r.Left, s.SaNo);
    r = Name(book, "Tcdv_ID");
    book.SetNumber(r.Top, r.Left, s.LcNo);
    r = Name(book, "Tcdv_Name");
    book.SetText(r.Top, r.Left, s.LcName);
    r = Name(book, "Create_Date");
    book.SetText(r.Top, r.Left, s.CreateDate);
}

// Day plans 1-4 of the group.
void WriteDayPlans(QSqlDatabase db, TXlsxTemplate &book, const TSheetSnapshot &s)
{
    QSqlQuery q(db);
    // Only day plans 1-4. The plan number picks the name Plan1..Plan4, and the plan index is the
    // row offset below that name.
    q.prepare("SELECT SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_SPLIT FROM SCS_M_SADPLAN "
              "WHERE SA_NO = :SA_NO AND SA_DPLAN IN (1, 2, 3, 4)");
    q.bindValue(":SA_NO", s.SaNo);
    Exec(q);
    while (q.next()) {
        const TXlsxRange r = Name(book, QStringLiteral("Plan%1").arg(q.value(0).toInt()));
        // Example: plan 2, index 3, start 7:05, split 12 go to row Plan2.Top+3, with "07:05" two
        // columns right of the name and 12 eight columns right.
        const int row = r.Top + q.value(1).toInt();
        book.SetText(row, r.Left + 2, QStringLiteral("%1:%2")
                                          .arg(q.value(2).toInt(), 2, 10, QLatin1Char('0'))
                                          .arg(q.value(3).toInt(), 2, 10, QLatin1Char('0')));
        Number(book, row, r.Left + 8, q.value(4));
    }
}

// The week plan, and the special days (the sheet holds 16).
void WriteWeekAndSpecialDays(QSqlDatabase db, TXlsxTemplate &book, const TSheetSnapshot &s)
{
    QSqlQuery q(db);
    q.prepare("SELECT SA_WEEK, SA_DPLAN FROM SCS_M_SAWPLAN WHERE SA_NO = :SA_NO ORDER BY SA_WEEK");
    q.bindValue(":SA_NO", s.SaNo);
    Exec(q);
    while (q.next()) {
        const int week = q.value(0).toInt();
        const TXlsxRange r = Name(book, "WeekdayPlan");
        // Weekday 1 lands in the name's own column and weekday 7 six columns right; any other week
        // number is skipped.
        if (week >= 1 && week <= 7)
            Number(book, r.Top, r.Left + week - 1, q.value(1));
    }
    // Only the first 16 special days fit on the sheet; the rest are dropped.
    for (int i = 0; i < s.Special.size() && i < kSheetSpecialDays; ++i) {
        const TXlsxRange r = Name(book, "Holyday");
        QString md = s.Special[i].MonthDay;
        // An empty month/day writes "00" into both cells, so the row is not left blank.
        if (md.isEmpty())
            md = QStringLiteral("00/00");
        // "05/01" gives "05" and "01". A text without a slash goes whole into the month cell and
        // leaves the day cell empty. Rows start one below the name.
        book.SetText(r.Top + i + 1, r.Left + 2, md.section('/', 0, 0));
        book.SetText(r.Top + i + 1, r.Left + 4, md.section('/', 1, 1));
        Number(book, r.Top + i + 1, r.Left + 6, s.Special[i].Plan);
    }
}

// The first row of a time plan's block below its split names.
int PlanRowOffset(int plan)
{
    // Plan 1, and any number outside 2-4, uses the block that starts at the name itself. The
    // import reads the same offsets back through kPlanOffset.
    return plan == 2 ? 19 : plan == 3 ? 37 : plan == 4 ? 55 : 0;
}

// Time plans 1-4: offsets and the splits of both rings.
void WriteTimePlans(QSqlDatabase db, TXlsxTemplate &book, const TSheetSnapshot &s)
{
    QSqlQuery q(db);
    // The left join, together with "T3.SA_NO IS NOT NULL", keeps only time-plan rows whose index
    // maps to an existing cycle row of the group for the same plan. Index 1 maps to cycle row 1,
    // 2-4 to 2, 5-7 to 3, 8-10 to 4, 11-13 to 5 and 14-16 to 6; any other index maps to 0.
    q.prepare("SELECT T2.INT_TPLAN, T2.INT_TPLANINDEX, T2.INT_OFFSET, "
              " T2.INT_ASPLIT1, T2.INT_ASPLIT2, T2.INT_ASPLIT3, T2.INT_ASPLIT4, "
              " T2.INT_ASPLIT5, T2.INT_ASPLIT6, T2.INT_ASPLIT7, T2.INT_ASPLIT8, "
              " T2.INT_BSPLIT1, T2.INT_BSPLIT2, T2.INT_BSPLIT3, T2.INT_BSPLIT4, "
              " T2.INT_BSPLIT5, T2.INT_BSPLIT6, T2.INT_BSPLIT7, T2.INT_BSPLIT8 "
              "FROM SCS_M_INTLC T1 INNER JOIN SCS_M_INTTPLAN T2 ON T1.INT_LCNO = T2.INT_LCNO "
              "LEFT JOIN SCS_M_SAAPLAN T3 ON T3.SA_NO = T1.INT_SANO AND T3.SA_APLAN = T2.INT_TPLAN "
              " AND T3.SA_APLANINDEX = (CASE WHEN T2.INT_TPLANINDEX = 1 THEN 1 "
              "   WHEN T2.INT_TPLANINDEX IN (2,3,4) THEN 2 WHEN T2.INT_TPLANINDEX IN (5,6,7) THEN 3 "
              "   WHEN T2.INT_TPLANINDEX IN (8,9,10) THEN 4 WHEN T2.INT_TPLANINDEX IN (11,12,13) THEN 5 "
              "   WHEN T2.INT_TPLANINDEX IN (14,15,16) THEN 6 ELSE 0 END) "
              "WHERE T3.SA_NO IS NOT NULL AND T1.INT_LCNO = :INT_LCNO AND T2.INT_TPLAN IN (1, 2, 3, 4) "
              "ORDER BY T2.INT_TPLAN, T2.INT_TPLANINDEX");
    q.bindValue(":INT_LCNO", s.LcNo);
    Exec(q);
    while (q.next()) {
        const int index = q.value(1).toInt();
        // Indexes outside 1-16 have no Split name on the sheet.
        if (index < 1 || index > 16)
            continue;
        const TXlsxRange r = Name(book, QStringLiteral("Split%1").arg(index));
        // Example: plan 3, index 5 goes to row Split5.Top+37, with its offset two columns right of
        // the name.
        const int row = r.Top + PlanRowOffset(q.value(0).toInt());
        Number(book, row, r.Left + 2, q.value(2));
        // Ring A goes on the row and ring B on the row below. Split k goes to column Left+3+2k, so
        // split 1 is at Left+5 and split 8 at Left+19. Query columns 3-10 hold ring A and 11-18
        // hold ring B.
        for (int k = 1; k <= 8; ++k) {
            Number(book, row, r.Left + 3 + 2 * k, q.value(2 + k));
            Number(book, row + 1, r.Left + 3 + 2 * k, q.value(10 + k));
        }
    }
}

// Cycle lengths of the group's plans 1-4.
void WriteCycleLengths(QSqlDatabase db, TXlsxTemplate &book, const TSheetSnapshot &s)
{
    QSqlQuery q(db);
    q.prepare("SELECT SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH FROM SCS_M_SAAPLAN "
              "WHERE SA_NO = :SA_NO AND SA_APLAN IN (1, 2, 3, 4) ORDER BY SA_APLAN, SA_APLANINDEX");
    q.bindValue(":SA_NO", s.SaNo);
    Exec(q);
    // For each cycle row, the first time-plan index that the CASE in WriteTimePlans maps to it, so
    // each cycle length is written beside the first split row of its group.
    static const int cycleNames[] = {1, 2, 5, 8, 11, 14};
    while (q.next()) {
        const int cycleRow = q.value(1).toInt();
        // Cycle rows outside 1-6 have no entry in cycleNames and are skipped.
        if (cycleRow < 1 || cycleRow > 6)
            continue;
        const int o = PlanRowOffset(q.value(0).toInt());
        TXlsxRange r = Name(book, QStringLiteral("Split%1").arg(cycleNames[cycleRow - 1]));
        // The cycle length goes two columns left of the Split name, on the plan's block row.
        Number(book, r.Top + o, r.Left - 2, q.value(2));
        // Cycle row 4 is also written beside Split9. The import reads the fourth cycle from one
        // cell and falls back to a second cell when the first is empty.
        if (cycleRow == 4) {
            r = Name(book, "Split9");
            Number(book, r.Top + o, r.Left - 2, q.value(2));
        }
    }
}

// Phases with their arrows, and the reservations (the sheet holds 6).
void WritePhasesAndReservations(TXlsxTemplate &book, const TSheetSnapshot &s)
{
    // Phases 1-8. The two ring values come from rows 1 and 3 of the phase grid; an invalid or null
    // value means the phase is not used in that ring.
    for (int k = 1; k <= 8; ++k) {
        const TXlsxRange r = Name(book, QStringLiteral("Phase%1").arg(k));
        // Both rings' pictures of phase k share this name, built from the phase number.
        const QString picName = QStringLiteral("%1현시").arg(k);
        const QVariant a = s.Phase[1][k - 1], b = s.Phase[3][k - 1];
        if (a.isValid() && !a.isNull()) {
            // The ring A picture spans rows Top+1 to Top+3 and four columns, with fractional
            // offsets inside the corner cells. The ring B picture below sits three rows lower.
            if (!s.Arrows[k - 1][0].isEmpty())
                book.AddPicture(s.Arrows[k - 1][0], picName, {r.Top + 1, r.Left, 20 / 256.0, 185 / 1024.0},
                                {r.Top + 3, r.Left + 4, 235 / 256.0, 944 / 1024.0});
            // The movement number goes at the name's top row for ring A and at its bottom row for
            // ring B.
            book.SetNumber(r.Top, r.Left, CircledToMovementNo(a.toString()));
        }
        if (b.isValid() && !b.isNull()) {
            if (!s.Arrows[k - 1][1].isEmpty())
                book.AddPicture(s.Arrows[k - 1][1], picName, {r.Top + 4, r.Left, 20 / 256.0, 185 / 1024.0},
                                {r.Top + 6, r.Left + 4, 235 / 256.0, 944 / 1024.0});
            book.SetNumber(r.Bottom, r.Left, CircledToMovementNo(b.toString()));
        }
    }
    // Only the first 6 reservations fit; each uses its own ReservePlan name.
    for (int n = 1; n <= s.Reserve.size() && n <= kSheetReservations; ++n) {
        const TReserveRow &f = s.Reserve[n - 1];
        const TXlsxRange r = Name(book, QStringLiteral("ReservePlan%1").arg(n));
        Number(book, r.Top, r.Left, f.Month);
        Number(book, r.Top, r.Left + 2, f.Day);
        // The weekday and function codes are written as text, not as numbers.
        book.SetText(r.Top, r.Left + 4, QString::number(f.WeekdayCode));
        book.SetText(r.Top, r.Left + 6, f.Start);
        book.SetText(r.Top, r.Left + 8, f.End);
        book.SetText(r.Top, r.Left + 10, QString::number(f.FunctionCode));
        // The special number is written only when it is non-empty; a text that is not a number
        // gives 0.
        if (!f.SpcNo.isEmpty())
            book.SetNumber(r.Top, r.Left + 14, f.SpcNo.toDouble());
    }
}

// Attributes of the intersection and its group.
void WriteAttributes(QSqlDatabase db, TXlsxTemplate &book, const TSheetSnapshot &s)
{
    QSqlQuery q(db);
    // Each of the three look-ups writes its cells only when a row comes back. q is prepared again
    // between them.
    q.prepare("SELECT INT_IMPORFLAG, INT_LCTYPE, INT_LAMPTYPE FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO");
    q.bindValue(":INT_LCNO", s.LcNo);
    Exec(q);
    TXlsxRange r;
    if (q.next()) {
        r = Name(book, "Int_Type");
        book.SetText(r.Top, r.Left, GetImporFlagText(q.value(0).toInt()));
        r = Name(book, "Tcdv_Type");
        book.SetText(r.Top, r.Left, GetLcTypeText(q.value(1).toInt()));
        r = Name(book, "Lamp_Type");
        book.SetText(r.Top, r.Left, GetLampTypeShortText(q.value(2).toInt()));
    }
    q.prepare("SELECT SA_DEFAULTCNTLMODE FROM SCS_M_SAOPERATE WHERE SA_NO = :SA_NO");
    q.bindValue(":SA_NO", s.SaNo);
    Exec(q);
    if (q.next()) {
        r = Name(book, "Tcdv_Operation");
        // Only the low byte of the mode value reaches GetCtrlModeText.
        book.SetText(r.Top, r.Left, GetCtrlModeText(quint8(q.value(0).toInt())));
    }
    // MIN with no GROUP BY always returns one row. When no phase is marked main, that row is NULL,
    // and Number leaves the cell untouched.
    q.prepare("SELECT MIN(INT_PHASENO) AS PHASE_NO FROM SCS_M_INTPHASE "
              "WHERE INT_LCNO = :INT_LCNO AND INT_MAINPHASE = 1");
    q.bindValue(":INT_LCNO", s.LcNo);
    Exec(q);
    if (q.next()) {
        r = Name(book, "Main_Phase");
        Number(book, r.Top, r.Left, q.value(0));
    }
}

// One step of a ring's signal map: the lamp codes coloured by their lamps, the
// minimum or maximum split and the end-of-phase mark.
void WriteSignalMapStep(TXlsxTemplate &book, const QHash<QString, int> &fmt, TLcTypeEx type, int ring,
                        const QSqlQuery &q)
{
    // Column 0 is the plan class and column 1 the step; together with the ring they pick the sheet
    // row through SignalMapRow.
    const int cls = q.value(0).toInt(), step = q.value(1).toInt();
    const int row = SignalMapRow(cls, ring, step);
    // Only step 1 of ring 2 uses the "B" formats.
    const bool firstB = ring == 2 && step == 1;
    const bool eop = q.value(20).toInt() == 1;
    const QString b = firstB ? QStringLiteral("B") : QString();
    for (int n = 1; n <= 8; ++n) {
        for (int ped = 0; ped < 2; ++ped) {
            // Query columns 2-17 alternate vehicle and pedestrian codes per unit: unit n's vehicle
            // code is at 2+2(n-1), and its pedestrian code follows.
            const int code = q.value(2 + 2 * (n - 1) + ped).toInt();
            const QString key = SignalCellKey(type, code, firstB, eop,
                                              ped ? TLampColumn::Pedestrian : TLampColumn::Vehicle);
            // Unit n's vehicle code goes to column 6n-1 and its pedestrian code to 6n+2, so unit 1
            // uses columns 5 and 8 and unit 8 uses 47 and 50. The text is the code's low byte as
            // two upper-case hex digits: 10 gives "0A" and 255 gives "FF".
            book.SetText(row, ped ? 6 * n + 2 : 6 * n - 1,
                         QStringLiteral("%1").arg(code & 0xFF, 2, 16, QLatin1Char('0')).toUpper(), fmt.value(key));
        }
    }
    const int minSplit = q.value(18).toInt(), maxSplit = q.value(19).toInt();
    const int kept = -1;
    // Only an end-of-phase step gets the E format on its split number; other steps pass -1 as the
    // format.
    const int eFmt = eop ? fmt.value("E" + b) : kept;
    // When exactly one of the two splits is positive, it is written and the other cell is cleared
    // with the D format. Example: min 15 and max 0 put 15 in column 53 and leave column 55 empty
    // in D.
    if (minSplit > 0 && maxSplit == 0) {
        book.SetNumber(row, 53, minSplit, eFmt);
        book.SetEmpty(row, 55, fmt.value("D" + b));
    } else if (minSplit == 0 && maxSplit > 0) {
        book.SetEmpty(row, 53, fmt.value("D" + b));
        book.SetNumber(row, 55, maxSplit, eFmt);
    } else {
        book.SetEmpty(row, 53);
        book.SetEmpty(row, 55);
    }
    // An end-of-phase step gets "Y" in column 57 in the E format; any other step clears that cell.
    if (eop)
        book.SetText(row, 57, QStringLiteral("Y"), fmt.value("E" + b));
    else
        book.SetEmpty(row, 57);
}

// Signal maps of the classes the sheet holds, both rings.
void WriteSignalMaps(QSqlDatabase db, TXlsxTemplate &book, const TSheetSnapshot &s)
{
    // The formats are added to the workbook once, before both rings.
    const QHash<QString, int> fmt = AddSignalFormats(book);
    const int classes = SheetSignalMapClasses(s.Type);
    QSqlQuery q(db);
    for (int ring = 1; ring <= 2; ++ring) {
        // %1 is the class count from the controller type, so only an integer is spliced into the
        // SQL.
        q.prepare(QStringLiteral("SELECT INT_PLANCLSS, INT_STEPNO, INT_VEH1, INT_PED1, INT_VEH2, INT_PED2, INT_VEH3, "
                                 " INT_PED3, INT_VEH4, INT_PED4, INT_VEH5, INT_PED5, INT_VEH6, INT_PED6, INT_VEH7, "
                                 " INT_PED7, INT_VEH8, INT_PED8, INT_MINSPLIT, INT_MAXSPLIT, INT_EOP "
                                 "FROM SCS_M_INTSIGMAP WHERE INT_LCNO = :INT_LCNO AND INT_PLANCLSS BETWEEN 1 AND %1 "
                                 " AND INT_RING = :INT_RING ORDER BY INT_PLANCLSS, INT_STEPNO")
                      .arg(classes));
        q.bindValue(":INT_LCNO", s.LcNo);
        q.bindValue(":INT_RING", ring);
        Exec(q);
        while (q.next()) {
            const int step = q.value(1).toInt();
            // Steps outside 1-32 have no row on the sheet and are skipped.
            if (step >= 1 && step <= 32)
                WriteSignalMapStep(book, fmt, s.Type, ring, q);
        }
    }
}

// The map picture over the range of its name.
void WriteMap(TXlsxTemplate &book, const TSheetSnapshot &s)
{
    // The name is looked up before the picture check, so the template must have "Map" even when
    // there is no map picture.
    const TXlsxRange r = Name(book, "Map");
    if (!s.MapPng.isEmpty())
        book.AddPicture(s.MapPng, QStringLiteral("Map"), {r.Top, r.Left, 10 / 256.0, 185 / 1024.0},
                        {r.Bottom, r.Right, 245 / 256.0, 944 / 1024.0});
}

} // namespace

TExportResult ExportToWorkbook(QSqlDatabase db, const TSheetSnapshot &s, const QString &templateFile,
                               const QString &target, QString *detail)
{
    // say fills the detail only when the caller passed a string for it.
    auto say = [&](const QString &text) {
        if (detail)
            *detail = text;
    };
    // A template path that is not an existing file is reported with the path itself.
    if (!QFileInfo(templateFile).isFile()) {
        say(templateFile);
        return TExportResult::TemplateMissing;
    }
    TXlsxTemplate book;
    QString error;
    // A template that exists but does not open is also TemplateMissing, with the reader's reason
    // as the detail.
    if (!book.Open(templateFile, &error)) {
        say(error);
        return TExportResult::TemplateMissing;
    }
    try {
        // A throw from any step skips the later steps and the save below, so the target is never
        // written from a half-filled book.
        WriteHeading(book, s);
        WriteDayPlans(db, book, s);
        WriteWeekAndSpecialDays(db, book, s);
        WriteTimePlans(db, book, s);
        WriteCycleLengths(db, book, s);
        WritePhasesAndReservations(book, s);
        WriteAttributes(db, book, s);
        WriteSignalMaps(db, book, s);
        WriteMap(book, s);
    } catch (const TNameMissing &m) {
        // The template and the name it lacks.
        say(WorkbookNameWhere(QDir::toNativeSeparators(templateFile), m.Name));
        return TExportResult::NameMissing;
    } catch (const TDbFailure &f) {
        say(f.Text);
        return TExportResult::DbError;
    }

    // The old file stays until the new one takes its place whole.
    if (!WorkbookTargetReplaceable(target)) {
        // The detail names the target that cannot be replaced.
        say(target);
        return TExportResult::FileInUse;
    }
    // A failed save returns WriteError with the reason the workbook gave.
    if (!book.Save(target, &error)) {
        say(error);
        return TExportResult::WriteError;
    }
    return TExportResult::Ok;
}

} // namespace TcdvConf
