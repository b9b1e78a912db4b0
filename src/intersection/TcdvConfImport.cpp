/*
 * Reads operation plan sheets from a workbook and writes them into the group and intersection
 * tables, one sheet per intersection. ReadImportWorkbook opens the file and ReadImportSheet fills
 * a TImportSheet for each sheet, reading only the tables chosen in TImportFlags and noting the
 * first bad cell, formula without a result and error value. ReadStoredNames looks up the stored
 * name for each sheet's intersection number. CheckImportBook refuses the first sheet with a noted
 * fault or a missing number or name, and asks about a changed name. WriteImportBook writes every
 * sheet through the Save functions inside one transaction and rolls all of it back on the first
 * failure or cancel. TImportProgress carries the counts and cancel flag between the reading and
 * writing threads and the window.
 */
#include "intersection/TcdvConfImport.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/workbook/XlsxReader.h"
#include "core/db/untDM.h"
#include "foundation/LcLookupSql.h"
#include "intersection/TcdvConf.h"

namespace TcdvConf {

namespace {

// Row offsets of plans 1..4 in the day-plan, time-plan and cycle cells.
constexpr int kPlanOffset[4] = {0, 19, 37, 55};
// The plans the sheet writes back: 1..4 and, as time-difference copies, 6..9.
const char *const kSheetPlans = "(1, 2, 3, 4, 6, 7, 8, 9)";

// Runs q. On failure, copies the driver's text into *error when the caller gave one.
bool Exec(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// Prepares q. On failure, copies the driver's text into *error when the caller gave one.
bool Prepare(QSqlQuery &q, const QString &sql, QString *error)
{
    if (q.prepare(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// Oracle (OCI) and Tibero drivers need "FROM DUAL" after a SELECT with no table; every other
// driver gets an empty string.
QString FromDual(QSqlDatabase db)
{
    const QString d = db.driverName().toUpper();
    return d.contains("OCI") || d.contains("TIBERO") ? QStringLiteral(" FROM DUAL ") : QString();
}

// Flags 1-5 are the group's own tables (operation row, cycles, day plans, week plan, special
// days); the others belong to the intersection.
bool AnyGroupTable(const TImportFlags &f)
{
    return f[1] || f[2] || f[3] || f[4] || f[5];
}

} // namespace

// selection[k] == 1 turns on table k for k = 1..10. Entry 0 is ignored, f[0] stays false, and a
// shorter selection leaves the missing flags false.
TImportFlags ImportFlagsFromSelection(const QList<quint8> &selection)
{
    TImportFlags f{};
    for (int k = 1; k <= 10 && k < selection.size(); ++k)
        f[k] = selection[k] == 1;
    return f;
}

// Accepts only an optional leading sign followed by decimal digits; anything else, or a value that
// overflows int, gives def. Example: "+12" gives 12, "-" alone gives def, "1.5" gives def, and
// "99999999999" fails toInt and gives def.
int CellNumber(const QString &text, int def, bool trimmed)
{
    const QString t = trimmed ? text.trimmed() : text;
    if (t.isEmpty())
        return def;
    int i = 0;
    if (t[0] == '-' || t[0] == '+')
        i = 1;
    if (i == t.size())
        return def;
    for (int k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9')
            return def;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? v : def;
}

namespace {

// The half of the day a time text names before or after its digits ("3:00 PM",
// "오후 3:00"): 0 morning, 1 afternoon, -1 none; *rest gets the text without it.
int ClockHalf(const QString &text, QString *rest)
{
    // Each marker is tried at the end of the text first and then at the start, and only when some
    // text remains besides the marker.
    static const struct { const char16_t *Marker; int Half; } markers[] = {
        {u"AM", 0}, {u"PM", 1}, {u"A.M.", 0}, {u"P.M.", 1}, {u"오전", 0}, {u"오후", 1}};
    const QString t = text.trimmed();
    for (const auto &m : markers) {
        const QString marker = QString::fromUtf16(m.Marker);
        // Example: "3:00 PM" gives 1 with rest "3:00"; "오전 9:30" gives 0 with rest "9:30".
        if (t.size() > marker.size() && t.endsWith(marker, Qt::CaseInsensitive)) {
            *rest = t.left(t.size() - marker.size()).trimmed();
            return m.Half;
        }
        if (t.size() > marker.size() && t.startsWith(marker, Qt::CaseInsensitive)) {
            *rest = t.mid(marker.size()).trimmed();
            return m.Half;
        }
    }
    *rest = t;
    return -1;
}

// An hour of 1 to 12 with its half of the day as the day's hour (12 AM is 0, 12 PM
// 12, 3 PM 15); any other hour stays as it is (and does not fit).
int DayHour(int hour, int half)
{
    // Without a half of the day, the hour comes back unchanged. With one, an hour outside 1-12
    // gives 99, which is never a valid hour. Example: 12 AM gives 0, 12 PM gives 12 and 3 PM gives
    // 15.
    if (half < 0 || hour < 1 || hour > 12)
        return half < 0 ? hour : 99;
    return hour % 12 + (half == 1 ? 12 : 0);
}

} // namespace

// Splits an "h:m" text, or an hour alone when hourAlone is set, into hour and minute through
// CellNumber. Any other shape leaves both at 0. This never reports a fault; the time lambda in
// ReadImportSheet checks the same text again for that.
void CellTime(const QString &text, bool hourAlone, int *hour, int *minute)
{
    *hour = 0;
    *minute = 0;
    QString clock;
    const int half = ClockHalf(text, &clock);
    // The text without its AM/PM marker is split when there is one; otherwise the original text is
    // split as it is.
    const QStringList parts = (half < 0 ? text : clock).split(':');
    if (parts.size() == 2) {
        *hour = CellNumber(parts[0]);
        *minute = CellNumber(parts[1]);
    } else if (hourAlone && parts.size() == 1) {
        *hour = CellNumber(parts[0]);
    } else {
        return;
    }
    // A marked hour that DayHour cannot place (99) is stored as 0. Example: "13:00 PM" reads as
    // hour 0.
    if (half >= 0) {
        const int h = DayHour(*hour, half);
        *hour = h > 23 ? 0 : h;
    }
}

// Day-plan patterns are mapped to their cycle row by the shared CycleRowOfTimePlan.
int PatternCycleIndex(int pattern)
{
    return CycleRowOfTimePlan(pattern);
}

// The sheet's signal maps (two classes for a 2004 controller, five for a 2010),
// read through the sheet's cell and field readers.
template <class Cell, class Field>
void ReadSignalMaps(TImportSheet *s, Cell &cell, Field &field)
{
    // LcType 1 (as ReadImportSheet sets for any controller not starting with "2010") reads two
    // classes; type 2 reads five.
    const int classes = s->LcType == 1 ? 2 : 5;
    for (int c = 1; c <= classes; ++c)
        for (int ring = 1; ring <= 2; ++ring)
            for (int step = 1; step <= 32; ++step) {
                const int row = SignalMapRow(c, ring, step);
                quint8 *v = s->SigMap[c - 1][ring - 1][step - 1];
                // The 16 codes alternate vehicle and pedestrian per unit, in columns 3j+2: 5, 8,
                // 11, 14 and so on. This matches the export, which puts unit n's vehicle code at
                // 6n-1 and its pedestrian code at 6n+2.
                for (int j = 1; j <= 16; ++j)
                    v[j - 1] = quint8(StrToSignalCode(cell(row, 3 * j + 2), lctNone, step % 2));
                // Entries 16-18 are the minimum split (column 53), the maximum split (column 55)
                // and the end-of-phase mark (column 57), in the order the INSERT in
                // SaveIntersectionPlans lists them.
                v[16] = quint8(field(row, 53, 0, 255));
                v[17] = quint8(field(row, 55, 0, 255));
                v[18] = cell(row, 57) == QLatin1String("Y") ? 1 : 0;
            }
}

TImportSheet ReadImportSheet(const TXlsxReader &book, int sheet, const TImportFlags &flags)
{
    // s holds everything read from one sheet. The lambdas below write their first fault into it
    // and never stop the reading, so CheckImportBook decides on the sheet afterwards.
    TImportSheet s;
    // Every cell read goes through here: a formula without a stored result shows
    // "", which is not its value; the first one read is the sheet's refusal.
    auto cell = [&](int row, int col) {
        if (!s.NoResult.Bad() && book.NoResult(sheet, row, col))
            s.NoResult = {row, col, 0, 0};
        // An error value ("#N/A", "#VALUE!", ...) shows a text that is no value of
        // the cell: never a number, a time or a name.
        if (!s.ErrorValue.Bad() && book.ErrorValue(sheet, row, col)) {
            s.ErrorValue = {row, col, 0, 0};
            s.ErrorText = book.Cell(sheet, row, col);
        }
        return book.Cell(sheet, row, col);
    };
    // upper trims and upper-cases a cell for comparison with the fixed words of the attribute
    // cells.
    auto upper = [&](int row, int col) { return cell(row, col).trimmed().toUpper(); };
    // num reads a cell through CellNumber with its defaults, so an empty or non-number cell gives
    // that default without marking the cell bad.
    auto num = [&](int row, int col) { return CellNumber(cell(row, col)); };
    // A number cell of a chosen table, stored into a field of [lo, hi] (the width
    // the controller holds it in): an empty cell is `def`; a text, a sign or a
    // number outside the range is the sheet's bad cell, and reads as `def`.
    auto field = [&](int row, int col, int lo, int hi, int def = 0) {
        // Only unsigned decimal digits pass. Example, for [0, 255]: "-1" and "1.5" fail the digit
        // check, "300" is out of range, and a very long digit run fails toLongLong. Each of these
        // marks the first bad cell with its range and gives def.
        const QString text = cell(row, col).trimmed();
        if (text.isEmpty())
            return def;
        bool digits = true;
        for (const QChar ch : text)
            digits = digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        bool ok = false;
        const qlonglong v = digits ? text.toLongLong(&ok) : 0;
        if (!ok || v < lo || v > hi) {
            if (!s.BadCell.Bad())
                s.BadCell = {row, col, lo, hi};
            return def;
        }
        return int(v);
    };
    // A time cell ("h:m", or the hour alone) of a chosen table: each part a whole number of its range.
    auto time = [&](int row, int col, bool hourAlone, int *h, int *m) {
        const QString text = cell(row, col).trimmed();
        // CellTime fills h and m even when the text is bad, so the caller stores something. The
        // check below only marks the cell.
        CellTime(text, hourAlone, h, m);
        if (text.isEmpty())
            return;
        QString clock;
        const int half = ClockHalf(text, &clock);
        const QStringList parts = clock.split(QLatin1Char(':'));
        bool good = parts.size() == 2 || (hourAlone && parts.size() == 1);
        for (int i = 0; good && i < parts.size(); ++i) {
            const QString p = parts[i].trimmed();
            bool ok = !p.isEmpty();
            for (const QChar ch : p)
                ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
            // Each part must be non-empty digits. The hour, after DayHour, must be at most 23 and
            // the minute at most 59, so "9:75" and "25:00" are bad, and so is "13:00 PM" because
            // DayHour gives 99.
            good = ok && (i == 0 ? DayHour(p.toInt(), half) <= 23 : p.toInt() <= 59);
        }
        // The range 0-23 is recorded for both hour and minute faults.
        if (!good && !s.BadCell.Bad())
            s.BadCell = {row, col, 0, 23};
    };
    // The group number, intersection number and name are read always, whatever tables are chosen,
    // because every sheet needs them to be checked and written.
    s.SaNo = num(3, 25);
    s.LcNo = num(3, 37);
    s.Name = cell(3, 49).trimmed();
    // A name longer than its column holds is refused here, whatever mode the
    // database server runs in (a lenient one would cut it).
    if (flags[6] && s.Name.toUcs4().size() > kImportMaxLcName)
        s.BadCell = {3, 49, 0, 0, kImportMaxLcName};

    const QString cls = upper(38, 51);
    // Any other class text stores 0.
    s.ImporFlag = cls == "CI" ? 1 : cls == "SCI" ? 2 : cls == "RAMP" ? 3 : 0;
    const QString mode = upper(40, 51);
    // Any other mode text stores 0.
    s.CtrlMode = mode == "TRC" ? 1 : mode == "MAN" ? 2 : 0;
    s.MainPhase = num(42, 51);
    // A main phase of 0, empty or not a number, becomes phase 1.
    if (s.MainPhase == 0)
        s.MainPhase = 1;
    // Only a type text starting with "2010" gives 2; anything else, an empty cell included, gives
    // 1.
    s.LcType = upper(44, 51).startsWith("2010") ? 2 : 1;
    // A lamp text starting with '4' gives 1; anything else gives 0.
    s.LampType = upper(46, 51).startsWith('4') ? 1 : 0;

    if (flags[2])
        for (int p = 0; p < 4; ++p) {
            const int o = kPlanOffset[p];
            s.Cycle[p][0] = quint16(field(38 + o, 3, 0, 255));
            s.Cycle[p][1] = quint16(field(40 + o, 3, 0, 255));
            s.Cycle[p][2] = quint16(field(46 + o, 3, 0, 255));
            // The fourth cycle row is read from column 3 when that cell has text, and otherwise
            // from column 28 of the first cycle row.
            s.Cycle[p][3] = quint16(cell(52 + o, 3).isEmpty() ? field(38 + o, 28, 0, 255) : field(52 + o, 3, 0, 255));
            s.Cycle[p][4] = quint16(field(42 + o, 28, 0, 255));
            s.Cycle[p][5] = quint16(field(48 + o, 28, 0, 255));
        }
    if (flags[3])
        for (int p = 1; p <= 4; ++p)
            for (int j = 0; j < 16; ++j) {
                int h = 0, m = 0;
                // Plan p's times sit in column 12p-9 (3, 15, 27, 39) and its patterns six columns
                // further right (9, 21, 33, 45), on rows 20-35.
                time(20 + j, 12 * p - 9, false, &h, &m);
                const int pattern = field(20 + j, 12 * p - 3, 0, 255);
                auto &d = s.Day[p - 1][j];
                d.Hour = quint8(h);
                d.Min = quint8(m);
                d.Pattern = quint8(pattern);
                // The cycle row is derived from the pattern here, not read from the sheet.
                d.Cycle = quint16(PatternCycleIndex(pattern));
            }
    if (flags[5])
        for (int i = 0; i < 16; ++i) {
            // Rows 20-35: month 0-12 in column 51, day 0-31 in column 53, day plan in column 55.
            s.Special[i][0] = quint8(field(20 + i, 51, 0, 12));
            s.Special[i][1] = quint8(field(20 + i, 53, 0, 31));
            s.Special[i][2] = quint8(field(20 + i, 55, 0, 255));
        }
    if (flags[4])
        for (int d = 0; d < 7; ++d)
            s.Week[d] = quint8(field(16, d + 1, 0, 255, 1));
    if (flags[7])
        for (int k = 1; k <= 8; ++k) {
            // Phase k's ring A flow number is on row 5 and its ring B number on row 12, in column
            // 5k+14 (19, 24, ..., 54).
            s.Phase[k - 1][0] = quint8(field(5, 5 * k + 14, 0, 255));
            s.Phase[k - 1][1] = quint8(field(12, 5 * k + 14, 0, 255));
        }
    if (flags[8])
        for (int p = 0; p < 4; ++p)
            for (int r = 1; r <= 16; ++r) {
                // Time plans 1-8 use the left block and 9-16 the right one, 25 columns over, on
                // the same rows. Example: r = 1 and r = 9 both give row 38 plus the plan's offset.
                const int row = (r <= 8 ? 36 : 20) + 2 * r + kPlanOffset[p];
                const int base = r <= 8 ? 0 : 25;
                quint16 *t = s.Tod[p][r - 1];
                t[0] = quint16(field(row, base + 7, 0, 255));
                for (int k = 1; k <= 8; ++k) {
                    // The offset is in column base+7. Ring A's split k is in column base+8+2k on
                    // the row, and ring B's on the row below.
                    t[k] = quint16(field(row, base + 8 + 2 * k, 0, 255));
                    t[8 + k] = quint16(field(row + 1, base + 8 + 2 * k, 0, 255));
                }
            }
    if (flags[9])
        for (int n = 1; n <= 6; ++n) {
            // Reservations sit in pairs: odd numbers on row 15 and even ones on row 16, with 1-2
            // from column 11, 3-4 from column 27 and 5-6 from column 43.
            const int row = n % 2 == 1 ? 15 : 16;
            const int base = n <= 2 ? 11 : n <= 4 ? 27 : 43;
            quint8 *r = s.Reserve[n - 1];
            r[0] = quint8(field(row, base, 0, 12));
            r[1] = quint8(field(row, base + 2, 0, 31));
            r[2] = quint8(field(row, base + 4, 0, 255));
            int h = 0, m = 0;
            // The start and end times accept the hour alone.
            time(row, base + 6, true, &h, &m);
            r[3] = quint8(h);
            r[4] = quint8(m);
            time(row, base + 8, true, &h, &m);
            r[5] = quint8(h);
            r[6] = quint8(m);
            r[7] = quint8(field(row, base + 10, 0, 255));
            // The special number is read only for a type-2 controller with function code 4;
            // otherwise 0 is stored and its cell is never read.
            r[8] = s.LcType == 2 && r[7] == 4 ? quint8(field(row, base + 14, 0, 255)) : 0;
        }
    if (flags[10])
        ReadSignalMaps(&s, cell, field);
    return s;
}

QString CellName(int row, int col)
{
    return TXlsxReader::CellName(row, col);
}

QString ImportWhereText(const TImportResult &result, const QString &file)
{
    // A failure with no sheet (0, as for a failed commit) names no place.
    if (result.Sheet <= 0)
        return QString();
    // A bad cell names the file, the sheet and the cell; otherwise only the file and sheet are
    // named, and only when the sheet has a name.
    if (result.BadCell.Bad())
        return WorkbookCellWhere(file, result.SheetName, CellName(result.BadCell.Row, result.BadCell.Col));
    // A statement of the sheet that failed: the file and the sheet.
    return result.SheetName.isEmpty() ? QString() : WorkbookSheetWhere(file, result.SheetName);
}

QString ImportCellText(const TImportResult &result)
{
    if (result.Error != TImportError::Cell)
        return QString();
    // Chars > 0 marks a name that was too long. That message shows the limit; every other cell
    // fault shows its Min and Max.
    if (result.BadCell.Chars > 0)
        return siText(QStringLiteral("TfrmTCDV_Conf"), QStringLiteral("ImportCellLength"))
            .arg(result.SheetName, CellName(result.BadCell.Row, result.BadCell.Col))
            .arg(result.BadCell.Chars);
    return siText(QStringLiteral("TfrmTCDV_Conf"), QStringLiteral("ImportCell"))
        .arg(result.SheetName, CellName(result.BadCell.Row, result.BadCell.Col))
        .arg(result.BadCell.Min)
        .arg(result.BadCell.Max);
}

QString ImportErrorKey(TImportError error)
{
    switch (error) {
    case TImportError::LcNo: return QStringLiteral("ImportLcNo");
    case TImportError::LcName: return QStringLiteral("ImportLcName");
    case TImportError::SaNo: return QStringLiteral("ImportSaNo");
    case TImportError::GroupRow: return QStringLiteral("ImportGroupRow");
    case TImportError::LcRow: return QStringLiteral("ImportLcRow");
    case TImportError::GroupPlans: return QStringLiteral("ImportGroupPlans");
    case TImportError::LcPlans: return QStringLiteral("ImportLcPlans");
    case TImportError::Workbook: return QStringLiteral("ImportWorkbook");
    case TImportError::Transaction: return QStringLiteral("ImportTransaction");
    case TImportError::Cell: return QStringLiteral("ImportCell");
    case TImportError::NoResult: return QStringLiteral("ImportNoResult");
    case TImportError::ErrorValue: return QStringLiteral("ImportErrorValue");
    // None, Declined and Cancelled have no message key and give an empty string.
    case TImportError::None:
    case TImportError::Declined:
    case TImportError::Cancelled: break;
    }
    return {};
}

bool SaveGroupRow(QSqlDatabase db, int saNo, int ctrlMode, QString *error)
{
    QSqlQuery q(db);
    if (!Prepare(q, "SELECT COUNT(*) AS CNT FROM SCS_M_SAOPERATE WHERE SA_NO = :SA_NO", error))
        return false;
    q.bindValue(":SA_NO", saNo);
    // The count query must return a row; no row counts as a failure, with *error left as it was.
    if (!Exec(q, error) || !q.next())
        return false;
    const int cnt = q.value(0).toInt();
    // The SELECT is finished before q is prepared again for the UPDATE or INSERT.
    q.finish();
    if (cnt != 0) {
        if (!Prepare(q, "UPDATE SCS_M_SAOPERATE SET SA_DEFAULTCNTLMODE = :SA_DEFAULTCNTLMODE WHERE SA_NO = :SA_NO",
                     error))
            return false;
    } else if (!Prepare(q,
                        "INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_DEFAULTCNTLMODE, SA_MINOPERATECYCLE, "
                        "SA_PHASEFACTOR, SA_OFFSETADJSTFACTOR, SA_TRCCNTL1, SA_TRCCNTL2, SA_AUTOONLINEREQ, "
                        "SA_MINCYCLELEVEL, SA_MAXCYCLELEVEL, SA_CYCLEMTD, SA_CYCLERNG, SA_CYCLETRANSMTD, "
                        "SA_CYCLETIMESETMTD, SA_REGFLAG, SA_SAJOINMTD, SA_SAJOINVARIABLE1, SA_SAJOINVARIABLE2, "
                        "SA_SAJOINVARIABLE3, SA_SAJOINVARIABLE4, SA_SAJOINVARIABLE5, SA_SAJOINVARIABLE6) "
                        "SELECT :SA_NO, :SA_NAME, :SA_DEFAULTCNTLMODE, 7, 3, 3, 0, 0, 0, 1, 6, 0, 0, 0, 0, 1, 0, "
                        "0, 0, 0, 0, 0, 0" +
                            FromDual(db),
                        error)) {
        return false;
    } else {
        // Only the INSERT gets a name, "Group N" from the group number. The UPDATE changes the
        // control mode alone.
        q.bindValue(":SA_NAME", QStringLiteral("Group %1").arg(saNo));
    }
    q.bindValue(":SA_NO", saNo);
    q.bindValue(":SA_DEFAULTCNTLMODE", ctrlMode);
    return Exec(q, error);
}

bool SaveIntersectionRow(QSqlDatabase db, const TImportSheet &s, QString *error)
{
    QSqlQuery q(db);
    if (!Prepare(q, "SELECT COUNT(*) AS CNT FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO", error))
        return false;
    q.bindValue(":INT_LCNO", s.LcNo);
    if (!Exec(q, error) || !q.next())
        return false;
    const int cnt = q.value(0).toInt();
    q.finish();
    // An existing intersection keeps its group index but may move to the group named on the sheet.
    // INT_REGFLAG is set to 1 on both paths.
    if (cnt != 0) {
        if (!Prepare(q,
                     "UPDATE SCS_M_INTLC SET INT_NAME = :INT_NAME, INT_IMPORFLAG = :INT_IMPORFLAG, "
                     "INT_LCTYPE = :INT_LCTYPE, INT_LAMPTYPE = :INT_LAMPTYPE, INT_SANO = :INT_SANO, "
                     "INT_REGFLAG = 1 WHERE INT_LCNO = :INT_LCNO",
                     error))
            return false;
        q.bindValue(":INT_SANO", s.SaNo);
    } else {
        // Named placeholders are bound once each: the group number of the index
        // look-up has a name of its own.
        if (!Prepare(q,
                     "INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_IMPORFLAG, INT_LCTYPE, INT_LAMPTYPE, "
                     "INT_DELTALIMIT, INT_TRANSCYCLE, INT_AUTOERROR, INT_AUTOONLINE, INT_COMMTYPE, INT_IP, "
                     "INT_PORT, INT_SANO, INT_SAINDEX, NODE_ID, MAIN_LCNO, INT_REGFLAG) "
                     "SELECT :INT_LCNO, :INT_NAME, :INT_IMPORFLAG, :INT_LCTYPE, :INT_LAMPTYPE, 0, 0, 0, 0, 0, '', "
                     "0, :INT_SANO, (SELECT CASE WHEN MAX(INT_SAINDEX) IS NULL THEN 1 ELSE MAX(INT_SAINDEX)+1 END "
                     "FROM SCS_M_INTLC WHERE INT_SANO = :INT_SANO2), '', 0, 1" +
                         FromDual(db),
                     error))
            return false;
        q.bindValue(":INT_SANO", s.SaNo);
        q.bindValue(":INT_SANO2", s.SaNo);
    }
    q.bindValue(":INT_LCNO", s.LcNo);
    q.bindValue(":INT_NAME", s.Name);
    q.bindValue(":INT_IMPORFLAG", s.ImporFlag);
    q.bindValue(":INT_LCTYPE", s.LcType);
    q.bindValue(":INT_LAMPTYPE", s.LampType);
    return Exec(q, error);
}

bool SaveGroupPlans(QSqlDatabase db, const TImportSheet &s, const TImportFlags &flags, QString *error)
{
    QSqlQuery q(db);
    // del prepares and runs a DELETE bound only to the group number, so each chosen table drops
    // its old rows before its new rows go in.
    auto del = [&](const QString &sql) {
        if (!Prepare(q, sql, error))
            return false;
        q.bindValue(":SA_NO", s.SaNo);
        return Exec(q, error);
    };
    if (flags[2]) {
        if (!del(QStringLiteral("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = :SA_NO AND SA_APLAN IN ") + kSheetPlans))
            return false;
        if (!Prepare(q,
                     "INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, "
                     "SA_ACTIVE) VALUES (:SA_NO, :SA_APLAN, :SA_APLANINDEX, :SA_CYCLELENGTH, 0, 1)",
                     error))
            return false;
        // Each sheet plan p is also written as plan p+5 (1 to 6, ..., 4 to 9), the plans
        // kSheetPlans deletes. That makes 4 x 6 x 2 = 48 cycle rows, zeros included.
        for (int p = 1; p <= 4; ++p)
            for (int j = 1; j <= 6; ++j)
                for (int plan : {p, p + 5}) {
                    q.bindValue(":SA_NO", s.SaNo);
                    q.bindValue(":SA_APLAN", plan);
                    q.bindValue(":SA_APLANINDEX", j);
                    q.bindValue(":SA_CYCLELENGTH", s.Cycle[p - 1][j - 1]);
                    if (!Exec(q, error))
                        return false;
                }
    }
    if (flags[3]) {
        if (!del(QStringLiteral("DELETE FROM SCS_M_SADPLAN WHERE SA_NO = :SA_NO AND SA_DPLAN IN ") + kSheetPlans))
            return false;
        if (!Prepare(q,
                     "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, "
                     "SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES (:SA_NO, :SA_DPLAN, :SA_DPLANINDEX, "
                     ":SA_STARTHOUR, :SA_STARTMIN, :SA_CYCLE, :SA_OFFSET, :SA_SPLIT, 0)",
                     error))
            return false;
        for (int p = 1; p <= 4; ++p)
            for (int j = 1; j <= 16; ++j) {
                const auto &d = s.Day[p - 1][j - 1];
                // A day-plan entry with hour, minute and pattern all 0 is treated as empty and
                // gets no row. Every other entry is written to both plan p and p+5.
                if (d.Hour == 0 && d.Min == 0 && d.Pattern == 0)
                    continue;
                for (int plan : {p, p + 5}) {
                    q.bindValue(":SA_NO", s.SaNo);
                    q.bindValue(":SA_DPLAN", plan);
                    q.bindValue(":SA_DPLANINDEX", j);
                    q.bindValue(":SA_STARTHOUR", d.Hour);
                    q.bindValue(":SA_STARTMIN", d.Min);
                    q.bindValue(":SA_CYCLE", d.Cycle);
                    q.bindValue(":SA_OFFSET", d.Pattern);
                    // The pattern goes into both the offset and the split column.
                    q.bindValue(":SA_SPLIT", d.Pattern);
                    if (!Exec(q, error))
                        return false;
                }
            }
    }
    if (flags[5]) {
        if (!del(QStringLiteral(
                "DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = :SA_NO AND SA_HPLANINDEX BETWEEN 1 AND 16")))
            return false;
        if (!Prepare(q,
                     "INSERT INTO SCS_M_SAHPLAN (SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) VALUES "
                     "(:SA_NO, :SA_HPLANINDEX, :SA_MON, :SA_DAY, :SA_DPLAN)",
                     error))
            return false;
        for (int i = 0; i < 16; ++i) {
            // A special day with month, day and plan all 0 is skipped. Its index still counts, so
            // later rows keep their own index.
            if (s.Special[i][0] == 0 && s.Special[i][1] == 0 && s.Special[i][2] == 0)
                continue;
            q.bindValue(":SA_NO", s.SaNo);
            q.bindValue(":SA_HPLANINDEX", i + 1);
            q.bindValue(":SA_MON", s.Special[i][0]);
            q.bindValue(":SA_DAY", s.Special[i][1]);
            q.bindValue(":SA_DPLAN", s.Special[i][2]);
            if (!Exec(q, error))
                return false;
        }
    }
    if (flags[4]) {
        if (!del(QStringLiteral("DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = :SA_NO")))
            return false;
        if (!Prepare(q, "INSERT INTO SCS_M_SAWPLAN (SA_NO, SA_WEEK, SA_DPLAN) VALUES (:SA_NO, :SA_WEEK, :SA_DPLAN)",
                     error))
            return false;
        // All seven weekdays are written, with the 1 that ReadImportSheet uses for an empty cell.
        for (int d = 1; d <= 7; ++d) {
            q.bindValue(":SA_NO", s.SaNo);
            q.bindValue(":SA_WEEK", d);
            q.bindValue(":SA_DPLAN", s.Week[d - 1]);
            if (!Exec(q, error))
                return false;
        }
    }
    return true;
}

bool SaveIntersectionPlans(QSqlDatabase db, const TImportSheet &s, const TImportFlags &flags, QString *error)
{
    QSqlQuery q(db);
    auto del = [&](const QString &sql) {
        if (!Prepare(q, sql, error))
            return false;
        q.bindValue(":INT_LCNO", s.LcNo);
        return Exec(q, error);
    };
    if (flags[7]) {
        // Plan class 1 only: the other classes keep their rows and arrows.
        if (!del(QStringLiteral("DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = :INT_LCNO AND INT_PLANCLSS = 1")))
            return false;
        if (!Prepare(q,
                     "INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_RING, INT_PHASENO, INT_PLANCLSS, INT_FLOWNUMBER, "
                     "INT_MINSPLIT, INT_MDSCONTROL, INT_MAXSPLIT, INT_MAINPHASE, INT_LANE, INT_FIXEDPHASE, "
                     "INT_YELLOW, INT_EXTENDED, INT_ACTCONTROL, INT_DUALFLAG) VALUES (:INT_LCNO, :INT_RING, "
                     ":INT_PHASENO, 1, :INT_FLOWNUMBER, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
                     error))
            return false;
        // A zero flow number means no phase in that ring, so no row is written for it.
        for (int i = 1; i <= 8; ++i)
            for (int ring = 1; ring <= 2; ++ring) {
                if (s.Phase[i - 1][ring - 1] == 0)
                    continue;
                q.bindValue(":INT_LCNO", s.LcNo);
                q.bindValue(":INT_RING", ring);
                q.bindValue(":INT_PHASENO", i);
                q.bindValue(":INT_FLOWNUMBER", s.Phase[i - 1][ring - 1]);
                if (!Exec(q, error))
                    return false;
            }
        // The main phase is marked after the inserts. When the sheet names a phase that got no
        // row, the UPDATE changes nothing and still succeeds.
        if (!Prepare(q,
                     "UPDATE SCS_M_INTPHASE SET INT_MAINPHASE = 1 WHERE INT_LCNO = :INT_LCNO AND "
                     "INT_PHASENO = :INT_PHASENO AND INT_PLANCLSS = 1",
                     error))
            return false;
        q.bindValue(":INT_LCNO", s.LcNo);
        q.bindValue(":INT_PHASENO", s.MainPhase);
        if (!Exec(q, error))
            return false;
    }
    if (flags[8]) {
        if (!del(QStringLiteral("DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = :INT_LCNO AND INT_TPLAN IN ") +
                 kSheetPlans))
            return false;
        // The column and placeholder lists are built in the same order: ring A splits 1-8, ring B
        // splits 1-8, then the offset.
        QString cols = "INT_LCNO, INT_TPLAN, INT_TPLANINDEX", vals = ":INT_LCNO, :INT_TPLAN, :INT_TPLANINDEX";
        for (const char *ring : {"A", "B"})
            for (int k = 1; k <= 8; ++k) {
                cols += QStringLiteral(", INT_%1SPLIT%2").arg(ring).arg(k);
                vals += QStringLiteral(", :INT_%1SPLIT%2").arg(ring).arg(k);
            }
        cols += ", INT_OFFSET";
        vals += ", :INT_OFFSET";
        if (!Prepare(q, "INSERT INTO SCS_M_INTTPLAN (" + cols + ") VALUES (" + vals + ")", error))
            return false;
        // All 16 time plans of each sheet plan are written, to both plan p and p+5, zeros
        // included: 128 rows per sheet.
        for (int p = 1; p <= 4; ++p)
            for (int j = 1; j <= 16; ++j)
                for (int plan : {p, p + 5}) {
                    const quint16 *t = s.Tod[p - 1][j - 1];
                    q.bindValue(":INT_LCNO", s.LcNo);
                    q.bindValue(":INT_TPLAN", plan);
                    q.bindValue(":INT_TPLANINDEX", j);
                    for (int k = 1; k <= 8; ++k) {
                        q.bindValue(QStringLiteral(":INT_ASPLIT%1").arg(k), t[k]);
                        q.bindValue(QStringLiteral(":INT_BSPLIT%1").arg(k), t[8 + k]);
                    }
                    q.bindValue(":INT_OFFSET", t[0]);
                    if (!Exec(q, error))
                        return false;
                }
    }
    if (flags[9]) {
        if (!del(QStringLiteral(
                "DELETE FROM SCS_M_INTFPLAN WHERE INT_LCNO = :INT_LCNO AND INT_FPLANINDEX BETWEEN 1 AND 6")))
            return false;
        if (!Prepare(q,
                     "INSERT INTO SCS_M_INTFPLAN (INT_LCNO, INT_FPLANINDEX, INT_RSRVMONTH, INT_RSRVDAY, "
                     "INT_RSRVWKD, INT_CNTLSTARTHOUR, INT_CNTLSTARTMIN, INT_CNTLENDHOUR, INT_CNTLENDMIN, "
                     "INT_CNTLTYPE, INT_CNTLSPCNO) VALUES (:INT_LCNO, :INT_FPLANINDEX, :INT_RSRVMONTH, "
                     ":INT_RSRVDAY, :INT_RSRVWKD, :INT_CNTLSTARTHOUR, :INT_CNTLSTARTMIN, :INT_CNTLENDHOUR, "
                     ":INT_CNTLENDMIN, :INT_CNTLTYPE, :INT_CNTLSPCNO)",
                     error))
            return false;
        // The names follow the order of the Reserve entries as ReadImportSheet filled them, so
        // entry k binds names[k]. All six reservations are written, empty ones as zeros.
        static const char *const names[9] = {":INT_RSRVMONTH",    ":INT_RSRVDAY",     ":INT_RSRVWKD",
                                             ":INT_CNTLSTARTHOUR", ":INT_CNTLSTARTMIN", ":INT_CNTLENDHOUR",
                                             ":INT_CNTLENDMIN",   ":INT_CNTLTYPE",    ":INT_CNTLSPCNO"};
        for (int i = 1; i <= 6; ++i) {
            q.bindValue(":INT_LCNO", s.LcNo);
            q.bindValue(":INT_FPLANINDEX", i);
            for (int k = 0; k < 9; ++k)
                q.bindValue(QString::fromLatin1(names[k]), s.Reserve[i - 1][k]);
            if (!Exec(q, error))
                return false;
        }
    }
    if (flags[10]) {
        // The class count must match the one ReadSignalMaps used, so the delete and the insert
        // cover the same classes.
        const int classes = s.LcType == 1 ? 2 : 5;
        if (!del(QStringLiteral("DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO = :INT_LCNO AND INT_PLANCLSS BETWEEN 1 "
                                "AND %1")
                     .arg(classes)))
            return false;
        // Positional placeholders are used here because the batch binds one value list per column
        // with addBindValue, in the order the columns are listed.
        QString cols = "INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO", vals = "?, ?, ?, ?";
        for (int u = 1; u <= 8; ++u) {
            cols += QStringLiteral(", INT_VEH%1, INT_PED%1").arg(u);
            vals += ", ?, ?";
        }
        cols += ", INT_MINSPLIT, INT_MAXSPLIT, INT_EOP";
        vals += ", ?, ?, ?";
        if (!Prepare(q, "INSERT INTO SCS_M_INTSIGMAP (" + cols + ") VALUES (" + vals + ")", error))
            return false;
        // One array statement: value row (c - 1) * 64 + (r - 1) * 32 + (s - 1).
        std::array<QVariantList, 23> columns;
        // Example: five classes give 5 x 2 x 32 = 320 rows in each of the 23 lists.
        for (int c = 1; c <= classes; ++c)
            for (int ring = 1; ring <= 2; ++ring)
                for (int step = 1; step <= 32; ++step) {
                    columns[0] << s.LcNo;
                    columns[1] << c;
                    columns[2] << ring;
                    columns[3] << step;
                    const quint8 *v = s.SigMap[c - 1][ring - 1][step - 1];
                    for (int k = 0; k < 19; ++k)
                        columns[4 + k] << int(v[k]);
                }
        for (const QVariantList &col : columns)
            q.addBindValue(col);
        // execBatch reports a failure for the whole batch, without saying which row failed.
        if (!q.execBatch()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

int TImportProgress::Percent() const
{
    // Before the sheet count is known, the reader's progress is scaled to 0-80. After that,
    // reading fills 80-100. Example: 10 sheets with 5 read gives 90.
    const int sheets = Sheets.load();
    if (sheets <= 0)
        return Watch.Percent() * 8 / 10;
    return 80 + 20 * SheetsRead.load() / sheets;
}

int TImportProgress::WritePercent() const
{
    const int sheets = Sheets.load();
    // With no sheets known, writing shows 0. Example: 3 of 4 sheets written gives 75.
    return sheets > 0 ? 100 * SheetsWritten.load() / sheets : 0;
}

namespace {

// Each sheet's cells for the chosen tables, watching the cancel.
TImportBook ReadImportBook(const TXlsxReader &book, const TImportFlags &flags, TImportProgress *progress)
{
    TImportBook read;
    read.SheetNames = book.SheetNames();
    const int sheets = book.SheetCount();
    if (progress)
        progress->Sheets = sheets;
    read.Sheets.reserve(sheets);
    for (int i = 0; i < sheets; ++i) {
        // The cancel flag is checked before each sheet. A cancel drops every sheet already read,
        // so a cancelled book never goes on to be written.
        if (progress && progress->Watch.Cancel.load()) {
            read.Cancelled = true;
            read.Sheets.clear();
            return read;
        }
        // Sheets are stored in workbook order, and their index matches SheetNames.
        read.Sheets << ReadImportSheet(book, i, flags);
        if (progress)
            progress->SheetsRead = i + 1;
    }
    return read;
}

} // namespace

TImportBook ReadImportWorkbook(const QString &file, const TImportFlags &flags, TImportProgress *progress)
{
    TXlsxReader book;
    QString reason;
    // A workbook that opens with no sheets at all counts as a failed workbook too.
    if (!book.Open(file, &reason, progress ? &progress->Watch : nullptr) || book.SheetCount() == 0) {
        TImportBook read;
        // A cancel during opening is marked as Cancelled as well as failed, so the caller can tell
        // it from a refusal.
        read.Cancelled = book.Refusal().Kind == TXlsxRefusal::Cancelled;
        read.Failed.Error = TImportError::Workbook;
        // A workbook beyond the reader's bounds or damaged is named with the reason.
        const QString refused = XlsxRefusalText(file, book.Refusal());
        // The detail prefers the reader's refusal text, then the open reason, and finally the file
        // path.
        read.Failed.Detail = !refused.isEmpty() ? refused : reason.isEmpty() ? file : reason;
        return read;
    }
    return ReadImportBook(book, flags, progress);
}

namespace {

TImportResult Failure(TImportError e, int sheet, const QString &detail = QString())
{
    TImportResult r;
    r.Error = e;
    r.Sheet = sheet;
    r.Detail = detail;
    return r;
}

} // namespace

TImportResult ReadStoredNames(QSqlDatabase db, TImportBook *book)
{
    // A failed read is passed on unchanged, and no name is looked up.
    if (book->Failed.Error != TImportError::None)
        return book->Failed;
    QHash<int, TStoredName> byNumber;
    book->StoredNames.clear();
    // StoredNames gets exactly one entry per sheet, in sheet order. A number outside
    // 1..kImportMaxLcNo gets a default entry without a look-up, because CheckImportBook refuses it
    // anyway.
    for (int i = 0; i < book->Sheets.size(); ++i) {
        const int lcNo = book->Sheets.at(i).LcNo;
        TStoredName name;
        if (lcNo >= 1 && lcNo <= kImportMaxLcNo) {
            // Several sheets with the same number share one look-up through byNumber.
            const auto known = byNumber.constFind(lcNo);
            if (known != byNumber.constEnd()) {
                name = *known;
            } else {
                QSqlError lookup;
                name.Name = SelectLcName(db, lcNo, &name.Exists, &lookup);
                if (lookup.isValid()) {
                    // A failed look-up clears every name found so far and names the sheet it was
                    // reading.
                    book->StoredNames.clear();
                    TImportResult r = Failure(TImportError::Transaction, i + 1, lookup.text());
                    r.SheetName = book->SheetNames.value(i);
                    return r;
                }
                byNumber.insert(lcNo, name);
            }
        }
        book->StoredNames << name;
    }
    return {};
}

TImportResult CheckImportBook(const TImportBook &book, const TNameQuestion &confirmName)
{
    // A book that failed to read returns that failure before any sheet is checked.
    if (book.Failed.Error != TImportError::None)
        return book.Failed;
    for (int i = 0; i < book.Sheets.size(); ++i) {
        const TImportSheet &s = book.Sheets.at(i);
        // Each refusal names its sheet and the cell it read.
        auto at = [&](TImportError e, const TImportCell &cell) {
            TImportResult r = Failure(e, i + 1);
            r.SheetName = book.SheetNames.value(i);
            r.BadCell = cell;
            return r;
        };
        // The order of the checks sets which fault is reported when a sheet has several: error
        // value, then formula without a result, bad cell, number and name. The first failing sheet
        // ends the check.
        if (s.ErrorValue.Bad()) {
            TImportResult r = at(TImportError::ErrorValue, s.ErrorValue);
            r.Detail = s.ErrorText;
            return r;
        }
        if (s.NoResult.Bad())
            return at(TImportError::NoResult, s.NoResult);
        if (s.BadCell.Bad())
            return at(TImportError::Cell, s.BadCell);
        if (s.LcNo < 1 || s.LcNo > kImportMaxLcNo)
            return at(TImportError::LcNo, {3, 37});
        if (s.Name.isEmpty())
            return at(TImportError::LcName, {3, 49});
        const TStoredName stored = book.StoredNames.value(i);
        // The question is asked only for an existing intersection whose stored name differs from
        // the sheet's. With no question given, the new name is accepted; a "no" stops the import
        // with Declined.
        if (stored.Exists && stored.Name != s.Name && confirmName && !confirmName(i + 1, stored.Name, s.Name))
            return Failure(TImportError::Declined, i + 1);
    }
    return {};
}

TImportResult WriteImportBook(QSqlDatabase db, const TImportBook &book, const TImportFlags &flags,
                              TImportProgress *progress)
{
    if (book.Failed.Error != TImportError::None)
        return book.Failed;
    TImportResult r;
    const int sheets = book.Sheets.size();
    auto fail = [&r](TImportError e, int sheet, const QString &detail = QString()) {
        r = Failure(e, sheet, detail);
        return r;
    };
    // own is true only when this call began a transaction. It fails outright when the begin fails
    // on a driver without transactions. When the begin fails on a driver that has them, writing
    // goes on and this function neither commits nor rolls back.
    const bool own = db.transaction();
    if (!own && !db.driver()->hasFeature(QSqlDriver::Transactions))
        return fail(TImportError::Transaction, 0, db.lastError().text());
    auto rollback = [&](TImportError e, int sheet, const QString &detail = QString()) {
        // rollback undoes only a transaction this call began; it always records the failure in r
        // and returns it.
        if (own)
            db.rollback();
        return fail(e, sheet, detail);
    };
    // Sheets are written in order, and the first failure rolls back every sheet written before it.
    for (int i = 0; i < sheets; ++i) {
        // Cancelled while writing: nothing of what was written stays.
        if (progress && progress->Watch.Cancel.load())
            return rollback(TImportError::Cancelled, i + 1);
        const TImportSheet &s = book.Sheets.at(i);
        auto rollbackAt = [&](TImportError e, const TImportCell &cell) {
            rollback(e, i + 1);
            r.SheetName = book.SheetNames.value(i);
            r.BadCell = cell;
            return r;
        };
        // The group number may be 0 only when no group table is chosen, because every group table
        // is written under that number.
        if (s.SaNo < 0 || s.SaNo > kImportMaxSaNo || (s.SaNo == 0 && AnyGroupTable(flags)))
            return rollbackAt(TImportError::SaNo, {3, 25});
        if (s.LcNo < 1 || s.LcNo > kImportMaxLcNo)
            return rollbackAt(TImportError::LcNo, {3, 37});
        // An empty name is refused only when the intersection row is written; the other tables do
        // not use it.
        if (flags[6] && s.Name.isEmpty())
            return rollbackAt(TImportError::LcName, {3, 49});
        // A failed statement names the sheet whose rows it wrote.
        auto rollbackSheet = [&](TImportError e, const QString &detail) {
            rollback(e, i + 1, detail);
            r.SheetName = book.SheetNames.value(i);
            return r;
        };
        QString error;
        // The steps run in this order: group row, intersection row, group plans, intersection
        // plans. Each Save function writes only the tables its flags choose.
        if (flags[1] && !SaveGroupRow(db, s.SaNo, s.CtrlMode, &error))
            return rollbackSheet(TImportError::GroupRow, error);
        if (flags[6] && !SaveIntersectionRow(db, s, &error))
            return rollbackSheet(TImportError::LcRow, error);
        if (!SaveGroupPlans(db, s, flags, &error))
            return rollbackSheet(TImportError::GroupPlans, error);
        if (!SaveIntersectionPlans(db, s, flags, &error))
            return rollbackSheet(TImportError::LcPlans, error);
        // LastLcNo holds the number of the last sheet written, and is set only on success.
        r.LastLcNo = s.LcNo;
        if (progress)
            progress->SheetsWritten = i + 1;
    }
    // A failed commit is rolled back and reported with sheet 0, since it covers the whole book.
    if (own && !db.commit()) {
        const QString detail = db.lastError().text();
        db.rollback();
        return fail(TImportError::Transaction, 0, detail);
    }
    // Sheets is set only when every sheet was written and committed.
    r.Sheets = sheets;
    return r;
}

} // namespace TcdvConf
