/*
 * Keeps the signal maps of two rings, each a grid of step records holding sixteen lamp codes (a
 * vehicle and a pedestrian column for each of eight LSUs), MIN and MAX splits and an EOP flag.
 * LoadRing fills a grid from SCS_M_INTSIGMAP, placing step n in record n-1. Edits, pastes and
 * commands check values against the controller type before writing, then mark each changed
 * record's row state. The checks compare the two rings' phase sums, EOP positions and phase
 * counts. SaveSignalMaps takes every changed step and the phase splits derived from the rings into
 * stored rows and writes them in one transaction. The export writes a ring to a workbook through a
 * temporary file.
 */
#include "plans/TodSignalMapUnit.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include "core/grid/GridClipboard.h"
#include "core/grid/GridHelpers.h"
#include "foundation/DbConnection.h"
#include "core/db/LookupUnit.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/XlsxTemplate.h"
#include "core/texts/siLang.h"
#include "foundation/XlsxText.h"
#include "foundation/XlsxWriterLib.h"
#include "plans/TcdvTodUnit.h"

namespace TodSignalMap {

namespace {

// Looks up a display text by key in the TcdvTod text table; every message built here goes through
// it.
QString Tx(const QString &key)
{
    return siText(TcdvTod::TextTable, key);
}

// Null counts as 0, so empty cells add nothing to sums and pass the "both positive" test; text
// that is not a number also gives 0 through toInt.
int IntOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

// These names are used for the grid columns, the SQL columns and the stored-row value maps alike,
// so each must match its database column.
const QString kStep = QStringLiteral("INT_STEPNO");
const QString kMin = QStringLiteral("INT_MINSPLIT");
const QString kMax = QStringLiteral("INT_MAXSPLIT");
const QString kEop = QStringLiteral("INT_EOP");

// The contents columns of a step: the sixteen lamps, MIN, MAX, EOP.
const QStringList &ContentColumns()
{
    // Built once, on first use. The order (lamps, then MIN, MAX, EOP) fixes the order of
    // ContentIdx and Contents, so value lists taken from two models line up index by index.
    static const QStringList c = [] {
        QStringList l = LampColumns();
        l << kMin << kMax << kEop;
        return l;
    }();
    return c;
}

// Indexes in ContentColumns order, so CloneRing can pair the columns of two models whose layouts
// differ.
QList<int> ContentIdx(const TGridModel &model)
{
    QList<int> out;
    for (const QString &name : ContentColumns())
        out << model.ColumnIndex(name);
    return out;
}

// Whitespace-only text counts as empty; "0" and "00" do not.
bool IsEmptyValue(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// The row-state rule of a changed record: "I" without a key, "M" with one,
// "D" stays "D".
void MarkByRule(TGridModel *model, int rec)
{
    model->SetState(rec, GetStateVal(model, rec, model->StateIdx(), model->KeyValueIdx()));
}

// A record whose contents were moved in by a command: "I" without a key, "M" with one.
void MarkMoved(TGridModel *model, int rec)
{
    model->SetState(rec, model->KeyValue(rec).IsEmpty() ? RowState::Inserted : RowState::Modified);
}

QVariantList Contents(const TGridModel &model, int rec, const QList<int> &cols)
{
    QVariantList out;
    for (int c : cols)
        out << model.Value(rec, c);
    return out;
}

// Only a's length is walked, so b must be at least as long. Empty values on both sides match
// whatever their type; others compare as text, so 5 and "5" match while "05" and "5" do not.
bool SameContents(const QVariantList &a, const QVariantList &b)
{
    for (int i = 0; i < a.size(); ++i) {
        const bool ea = IsEmptyValue(a.at(i)), eb = IsEmptyValue(b.at(i));
        if (ea != eb || (!ea && a.at(i).toString() != b.at(i).toString()))
            return false;
    }
    return true;
}

// values.value(i) gives a null QVariant past the end, so a list of null values such as
// QVariantList(n) clears every column.
void SetContents(TGridModel *model, int rec, const QList<int> &cols, const QVariantList &values)
{
    for (int i = 0; i < cols.size(); ++i)
        model->SetValue(rec, cols.at(i), values.value(i));
}

// Brackets a batch of changes: BeginUpdate on construction, EndUpdate on destruction, so every
// return path and any exception still closes the batch.
struct TUpdateLock
{
    TGridModel *M;
    explicit TUpdateLock(TGridModel *m) : M(m) { M->BeginUpdate(); }
    ~TUpdateLock() { M->EndUpdate(); }
};

// The rows of a pasted text (CR LF or LF between rows, a final break dropped);
// empty for an empty text.
QStringList PastedLines(const QString &text)
{
    // Example: "a\tb\r\nc\r\n" gives ["a\tb", "c"]. Only one final break is dropped, so "a\n\n"
    // gives ["a", ""], and "\n" alone gives an empty list.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

} // namespace

// Order INT_VEH1, INT_PED1, INT_VEH2 … INT_PED8: even positions are vehicle lamps, odd ones
// pedestrian. IsLampColumn and SetupRingColumns rely on that parity.
const QStringList &LampColumns()
{
    static const QStringList c = [] {
        QStringList l;
        for (int n = 1; n <= 8; ++n)
            l << QStringLiteral("INT_VEH%1").arg(n) << QStringLiteral("INT_PED%1").arg(n);
        return l;
    }();
    return c;
}

// The vehicle flag is optional; it is set false for any name that is not a lamp column.
bool IsLampColumn(const QString &name, bool *vehicle)
{
    const int i = LampColumns().indexOf(name);
    if (vehicle)
        *vehicle = i >= 0 && i % 2 == 0;
    return i >= 0;
}

// The step column is read-only and required; each LSU band pairs a V and a P column. MIN takes 0
// to 99 and MAX 0 to 240; CheckRingValue reports the column's SpinMin and SpinMax in its range
// message. EOP uses a checkbox editor.
TGridColumns RingColumns()
{
    TGridColumns cols;
    cols << TGridColumn(kStep, QStringLiteral("STEP")).W(40).RO().Req().InBand(QStringLiteral("STEP"));
    for (int n = 1; n <= 8; ++n) {
        const QString band = QStringLiteral("LSU%1").arg(n);
        cols << TGridColumn(QStringLiteral("INT_VEH%1").arg(n), QStringLiteral("V")).W(30).InBand(band)
             << TGridColumn(QStringLiteral("INT_PED%1").arg(n), QStringLiteral("P")).W(30).InBand(band);
    }
    cols << TGridColumn(kMin, QStringLiteral("MIN"))
                .W(40)
                .Fmt(QStringLiteral("#."))
                .Range(0, 99)
                .InBand(QStringLiteral("MIN"))
         << TGridColumn(kMax, QStringLiteral("MAX"))
                .W(40)
                .Fmt(QStringLiteral("#."))
                .Range(0, 240)
                .InBand(QStringLiteral("MAX"))
         << TGridColumn(kEop, QStringLiteral("EOP"))
                .W(40)
                .Ed(QStringLiteral("cxEditRepositoryCheckBoxItem"))
                .InBand(QStringLiteral("EOP"));
    return cols;
}

// Columns are set only while the model has none, so a later call keeps the bands and captions set
// by SetupRingColumns.
void InitRingGrid(TGridModel *model)
{
    if (model->ColumnCount() == 0)
        model->SetColumns(RingColumns());
    InitTableView(model, model->ColumnIndex(kStep), model->StateIdx(), StepCount);
}

// Two upper-case hexadecimal digits, zero-padded: 5 gives "05", 31 gives "1F", 0x50 gives "50". A
// value above 255 gives more digits.
QString CodeText(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// An empty cell is converted as "00".
int CellCode(const QString &text, TLcTypeEx type, bool vehicle)
{
    const QString t = text.trimmed().isEmpty() ? QStringLiteral("00") : text;
    return StrToSignalCode(t, quint8(type), vehicle ? 1 : 0);
}

// Returns the number of records placed, or -1 with the error text and SQL error when the statement
// cannot be prepared or run. Rows whose step lies outside 1..StepCount are skipped and not
// counted.
int LoadRing(QSqlDatabase db, TGridModel *model, int lcNo, int planClass, int ring, QString *error, QSqlError *sqlError)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO, %1, INT_MINSPLIT, "
                                       "INT_MAXSPLIT, INT_EOP FROM SCS_M_INTSIGMAP WHERE INT_LCNO = :INT_LCNO AND "
                                       "INT_PLANCLSS = :INT_PLANCLSS AND INT_RING = :INT_RING ORDER BY INT_STEPNO")
                            .arg(LampColumns().join(QStringLiteral(", ")));
    // The ring is prepared only once its rows are read: a failed read leaves it as it was.
    const bool prepared = q.prepare(sql);
    q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
    q.bindValue(QStringLiteral(":INT_PLANCLSS"), planClass);
    q.bindValue(QStringLiteral(":INT_RING"), ring);
    // Checked only after binding, so one path reports both a prepare and an exec failure; the grid
    // is untouched on either.
    if (!prepared || !q.exec()) {
        const QSqlError e = StatementError(q);
        if (error)
            *error = e.text();
        if (sqlError)
            *sqlError = e;
        return -1;
    }
    InitRingGrid(model);
    TUpdateLock lock(model);
    int placed = 0;
    while (q.next()) {
        // Step n lands in record n-1, so the grid's order comes from the step numbers and not from
        // the order the rows arrive in.
        const int step = q.value(kStep).toInt();
        if (step < 1 || step > StepCount)
            continue;
        const int rec = step - 1;
        model->SetValue(rec, model->ColumnIndex(kStep), step);
        for (const QString &c : LampColumns())
            model->SetValue(rec, model->ColumnIndex(c), CodeText(IntOf(q.value(c))));
        for (const QString &c : {kMin, kMax, kEop})
            model->SetValue(rec, model->ColumnIndex(c), IntOf(q.value(c)));
        // Columns 0 to 2 are INT_LCNO, INT_PLANCLSS and INT_RING in the SELECT's order; reordering
        // the SELECT changes the key.
        model->SetKeyValue(rec, TRowKey{q.value(0), q.value(1), q.value(2), step});
        // Set after the values, so a freshly loaded step counts as unchanged.
        model->SetState(rec, RowState::Unchanged);
        ++placed;
    }
    return placed;
}

// The text is read as a decimal number; text that is not a number, or is negative, paints nothing.
// Zero is "off" for every known controller type.
TLampPaint LampPaint(const QString &text, TLcTypeEx type, bool vehicle)
{
    bool ok = false;
    int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0)
        return lpNone;
    if (v == 0)
        return type == lctNone ? lpNone : lpOff;
    // For a three-lamp controller a two-digit value with a non-zero last digit keeps only that
    // digit: 23 becomes 3 (amber), while 40 stays 40 (rose).
    if (type == lct2010_3L) {
        if (v >= 10 && v <= 99 && v % 10 != 0)
            v %= 10;
        switch (v) {
        case 1:
        case 5:
        case 10:
        case 50:
            return lpGreen;
        case 2:
        case 3:
        case 20:
        case 30:
            return lpAmber;
        case 4:
        case 40:
            return lpRose;
        default:
            return lpNone;
        }
    }
    // Types other than the three- and four-lamp ones paint nothing for a non-zero value.
    if (type != lct2004 && type != lct2010_4L)
        return lpNone;
    // Vehicle and pedestrian lamps map the same value differently: 30 is rose for a vehicle and
    // also rose for a pedestrian, but 1 is green only for a vehicle.
    if (vehicle) {
        switch (v) {
        case 1:
        case 4:
        case 10:
        case 40:
            return lpGreen;
        case 2:
        case 3:
        case 20:
            return lpAmber;
        case 30:
            return lpRose;
        default:
            return lpNone;
        }
    }
    switch (v) {
    case 10:
    case 20:
        return lpGreen;
    case 30:
        return lpRose;
    default:
        return lpNone;
    }
}

// Lamp and EOP cells are always editable, the step column never. MIN is editable only while MAX is
// zero or empty and the other way round, so a step never gets both through editing.
bool RingCellEditable(const TGridModel &model, int rec, int col)
{
    if (rec < 0 || rec >= model.RecordCount() || col < 0 || col >= model.ColumnCount())
        return false;
    const QString name = model.Column(col).Name;
    if (IsLampColumn(name) || name == kEop)
        return true;
    if (name == kMin)
        return IntOf(model.Value(rec, kMax)) <= 0;
    if (name == kMax)
        return IntOf(model.Value(rec, kMin)) <= 0;
    return false;
}

// ---------------------------------------------------------------- cells by controller type

namespace {

bool FourLamp(TLcTypeEx type)
{
    return type == lct2004 || type == lct2010_4L;
}

// The digits allowed in each position of a three-lamp code.
const QString kThreeLampDigits = QStringLiteral("0123458");

} // namespace

// Empty for anything but a four-lamp type, which leaves the lamp columns' drop-down lists empty in
// SetupRingColumns.
QStringList LampCodeList(TLcTypeEx type, bool vehicle)
{
    if (!FourLamp(type))
        return {};
    if (vehicle)
        return {QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                QStringLiteral("04"), QStringLiteral("08"), QStringLiteral("10"), QStringLiteral("20"),
                QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("80")};
    return {QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")};
}

// Empty text is always accepted. Four-lamp types need an exact listed code, so "1" is refused and
// "01" accepted. Three-lamp types pad a single digit ("3" becomes "03") and need both digits from
// kThreeLampDigits ("48" passes, "67" fails). Other types take any digits. stored receives the
// normalised text only when accepted.
bool LampTextAllowed(const QString &text, TLcTypeEx type, bool vehicle, QString *stored)
{
    QString t = text.trimmed();
    bool ok = false;
    if (t.isEmpty()) {
        ok = true;
    } else if (FourLamp(type)) {
        ok = LampCodeList(type, vehicle).contains(t);
    } else if (type == lct2010_3L) {
        if (t.size() == 1 && kThreeLampDigits.contains(t.at(0)))
            t = QStringLiteral("0") + t;
        ok = t.size() == 2 && kThreeLampDigits.contains(t.at(0)) && kThreeLampDigits.contains(t.at(1));
    } else {
        ok = true;
        for (const QChar c : t)
            ok = ok && c.isDigit();
    }
    if (ok && stored)
        *stored = t;
    return ok;
}

// The IDS_677 text followed by the codes the column accepts for this type.
QString LampRefusedMessage(TLcTypeEx type, bool vehicle)
{
    QString codes;
    if (FourLamp(type))
        codes = LampCodeList(type, vehicle).join(QStringLiteral(", "));
    else if (type == lct2010_3L)
        codes = QStringLiteral("00 ~ 88 (0, 1, 2, 3, 4, 5, 8)");
    else
        codes = QStringLiteral("0 ~ 9");
    return Tx(QStringLiteral("IDS_677")) + codes;
}

// For lctNone the columns stay as they are. A three-lamp type puts all sixteen lamp columns in one
// "LSU" band captioned 1 to 16; the other types give each pair its own band. Each column's item
// list is replaced by the type's code list.
void SetupRingColumns(TGridModel *model, TLcTypeEx type)
{
    if (type == lctNone)
        return;
    const bool three = type == lct2010_3L;
    const QStringList lamps = LampColumns();
    for (int i = 0; i < lamps.size(); ++i) {
        const int col = model->ColumnIndex(lamps.at(i));
        if (col < 0)
            continue;
        TGridColumn &c = model->ColumnRef(col);
        const bool vehicle = i % 2 == 0;
        // Example: i = 5 is INT_PED3, so band "LSU3" and caption "P"; for a three-lamp type band
        // "LSU" and caption "6".
        c.Band = three ? QStringLiteral("LSU") : QStringLiteral("LSU%1").arg(i / 2 + 1);
        c.Caption = three ? QString::number(i + 1) : (vehicle ? QStringLiteral("V") : QStringLiteral("P"));
        c.Items.clear();
        for (const QString &code : LampCodeList(type, vehicle))
            c.Items << TGridItem{code, code};
    }
    // Header change is signalled only when the model has rows.
    if (model->rowCount() > 0)
        emit model->headerDataChanged(Qt::Horizontal, 0, model->ColumnCount() - 1);
}

// otherMinMax is the value of the partner column (MAX for MIN and MIN for MAX). Columns out of
// range and columns other than lamps, MIN and MAX return r as constructed.
TCellCheck CheckRingValue(const TGridModel &model, int col, const QVariant &value, TLcTypeEx type,
                          const QVariant &otherMinMax)
{
    TCellCheck r;
    if (col < 0 || col >= model.ColumnCount())
        return r;
    const QString name = model.Column(col).Name;
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    bool vehicle = false;
    if (IsLampColumn(name, &vehicle)) {
        if (!LampTextAllowed(text, type, vehicle)) {
            r.Ok = false;
            r.Message = LampRefusedMessage(type, vehicle);
        }
        return r;
    }
    if (name != kMin && name != kMax)
        return r;
    const TGridColumn &c = model.Column(col);
    if (!PastedFieldFits(model, col, text)) {
        r.Ok = false;
        r.Message = Tx(QStringLiteral("strValueRange"))
                        .arg(name == kMin ? QStringLiteral("MIN") : QStringLiteral("MAX"))
                        .arg(int(c.SpinMin))
                        .arg(int(c.SpinMax));
        return r;
    }
    // MIN and MAX exclude each other: MIN 5 with MAX 0 passes, MIN 5 with MAX 30 is refused; 0 on
    // either side always passes.
    if (text.toInt() > 0 && IntOf(otherMinMax) > 0) {
        r.Ok = false;
        r.Message = Tx(QStringLiteral("strMinMaxBoth"));
    }
    return r;
}

// A cell that is out of range or not editable returns r unchanged without writing. An empty value
// is stored as null, lamp text in its normalised form ("3" becomes "03" for a three-lamp type),
// MIN and MAX as integers, and EOP as given.
TCellCheck EditRingCell(TGridModel *model, int rec, int col, const QVariant &value, TLcTypeEx type)
{
    TCellCheck r;
    if (rec < 0 || rec >= model->RecordCount() || col < 0 || !RingCellEditable(*model, rec, col))
        return r;
    const QString name = model->Column(col).Name;
    const QVariant other = name == kMin ? model->Value(rec, kMax) : model->Value(rec, kMin);
    r = CheckRingValue(*model, col, value, type, other);
    if (!r.Ok)
        return r;
    QVariant v = value.isNull() || value.toString().trimmed().isEmpty() ? QVariant() : value;
    bool vehicle = false;
    if (!v.isNull() && IsLampColumn(name, &vehicle)) {
        QString stored;
        // The result is not tested: CheckRingValue has just accepted the same text through
        // LampTextAllowed.
        LampTextAllowed(v.toString(), type, vehicle, &stored);
        v = stored;
    } else if (!v.isNull() && name != kEop) {
        v = v.toString().trimmed().toInt();
    }
    model->EditValue(rec, col, v);
    return r;
}

namespace {

// Writes pasted text (tab between cells, line break between rows) from the cell
// (rec, col) on; cells past the grid or in the step and hidden columns are passed
// over; changed records are marked. Only PasteChecked calls it, after its checks.
int WritePasted(TGridModel *model, int rec, int col, const QString &text)
{
    // A field aimed at a column that is not a content column is skipped but still takes its
    // position, so pasted columns stay aligned with the grid. Numeric columns receive null for
    // text that is not a number.
    const QStringList lines = PastedLines(text);
    if (lines.isEmpty() || rec < 0 || col < 0)
        return 0;
    const QStringList contents = ContentColumns();
    int changed = 0;
    TUpdateLock lock(model);
    for (int i = 0; i < lines.size(); ++i) {
        const int r = rec + i;
        if (r >= model->RecordCount())
            break;
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
        bool any = false;
        for (int j = 0; j < fields.size(); ++j) {
            const int c = col + j;
            if (c >= model->ColumnCount())
                break;
            const QString name = model->Column(c).Name;
            if (!contents.contains(name))
                continue;
            QVariant v = fields.at(j).trimmed();
            if (!IsLampColumn(name)) {
                bool ok = false;
                const int n = v.toString().toInt(&ok);
                v = ok ? QVariant(n) : QVariant();
            }
            // Values are wrapped as one-item lists so SameContents' empty and text rules apply:
            // pasting "5" over 5 is no change and does not mark the record.
            if (SameContents({model->Value(r, c)}, {v}))
                continue;
            model->SetValue(r, c, v);
            any = true;
        }
        if (any) {
            MarkByRule(model, r);
            ++changed;
        }
    }
    return changed;
}

} // namespace

// All or nothing: every field landing in a content column is checked first, and the first refusal
// sets refused and returns 0 with nothing written. Lines past the last record are left out of the
// rebuilt text, so WritePasted sees only lines that fit.
int PasteChecked(TGridModel *model, int rec, int col, const QString &text, TLcTypeEx type, QString *refused)
{
    const QStringList lines = PastedLines(text);
    if (lines.isEmpty() || rec < 0 || col < 0)
        return 0;
    const QStringList contents = ContentColumns();
    QString normalised;
    for (int i = 0; i < lines.size() && rec + i < model->RecordCount(); ++i) {
        const int r = rec + i;
        QStringList fields = lines.at(i).split(QLatin1Char('\t'));
        // The step's MIN and MAX after the paste, for the rule that they exclude each other.
        QVariant min = model->Value(r, kMin), max = model->Value(r, kMax);
        // Example: pasting MIN 10 and MAX 0 into a step holding MAX 20 passes, because the check
        // sees MAX as it will be after the paste, 0.
        for (int j = 0; j < fields.size() && col + j < model->ColumnCount(); ++j) {
            const QString name = model->Column(col + j).Name;
            if (name == kMin)
                min = fields.at(j).trimmed();
            else if (name == kMax)
                max = fields.at(j).trimmed();
        }
        for (int j = 0; j < fields.size() && col + j < model->ColumnCount(); ++j) {
            const int c = col + j;
            const QString name = model->Column(c).Name;
            if (!contents.contains(name))
                continue;
            const TCellCheck check
                = CheckRingValue(*model, c, fields.at(j), type, name == kMin ? max : (name == kMax ? min : QVariant()));
            if (!check.Ok) {
                if (refused)
                    *refused = check.Message;
                return 0;
            }
            bool vehicle = false;
            if (IsLampColumn(name, &vehicle))
                LampTextAllowed(fields.at(j), type, vehicle, &fields[j]);
        }
        // Rows are rejoined with LF only, which PastedLines accepts.
        normalised += (i ? QStringLiteral("\n") : QString()) + fields.join(QLatin1Char('\t'));
    }
    return WritePasted(model, rec, col, normalised);
}

// A missing column gives 0, and empty cells add 0.
int ColumnSum(const TGridModel &model, const QString &column)
{
    const int col = model.ColumnIndex(column);
    int sum = 0;
    for (int rec = 0; col >= 0 && rec < model.RecordCount(); ++rec)
        sum += IntOf(model.Value(rec, col));
    return sum;
}

// ---------------------------------------------------------------- commands

bool StepHoldsAnything(const TGridModel &model, int rec)
{
    for (const QString &c : LampColumns())
        if (!IsEmptyValue(model.Value(rec, c)))
            return true;
    for (const QString &c : {kMin, kMax, kEop})
        if (IntOf(model.Value(rec, c)) != 0)
            return true;
    return false;
}

// Moves each step from rec on down one record and clears rec. Refused with a message when the last
// step holds anything, since the shift would push it off the grid. An rec outside the grid returns
// r untouched.
TCommandResult InsertStep(TGridModel *model, int rec)
{
    TCommandResult r;
    const int last = model->RecordCount() - 1;
    if (rec < 0 || rec > last)
        return r;
    if (StepHoldsAnything(*model, last)) {
        r.Ok = false;
        r.Message = Tx(QStringLiteral("strInsertStepRefused"));
        return r;
    }
    const QList<int> cols = ContentIdx(*model);
    TUpdateLock lock(model);
    // Walked from the bottom up so each record is copied down before it is overwritten; records
    // whose contents already equal the ones above are not re-marked.
    for (int i = last; i > rec; --i) {
        const QVariantList before = Contents(*model, i, cols);
        const QVariantList moved = Contents(*model, i - 1, cols);
        if (SameContents(before, moved))
            continue;
        SetContents(model, i, cols, moved);
        MarkMoved(model, i);
    }
    // The second test also catches values StepHoldsAnything ignores, such as a MIN of 0, which is
    // not empty text.
    if (StepHoldsAnything(*model, rec) || !SameContents(Contents(*model, rec, cols), QVariantList(cols.size()))) {
        SetContents(model, rec, cols, QVariantList(cols.size()));
        MarkMoved(model, rec);
    }
    return r;
}

// Moves each step after rec up one record and clears the last. The cleared last record becomes "D"
// when it has a key; without a key it returns to unchanged only when it held something, otherwise
// its state is left alone.
void DeleteStep(TGridModel *model, int rec)
{
    const int last = model->RecordCount() - 1;
    if (rec < 0 || rec > last)
        return;
    const QList<int> cols = ContentIdx(*model);
    TUpdateLock lock(model);
    // Walked from the top down so each record takes the one below before that one is overwritten.
    for (int i = rec; i < last; ++i) {
        const QVariantList before = Contents(*model, i, cols);
        const QVariantList moved = Contents(*model, i + 1, cols);
        if (SameContents(before, moved))
            continue;
        SetContents(model, i, cols, moved);
        MarkMoved(model, i);
    }
    const bool held
        = StepHoldsAnything(*model, last) || !SameContents(Contents(*model, last, cols), QVariantList(cols.size()));
    SetContents(model, last, cols, QVariantList(cols.size()));
    if (!model->KeyValue(last).IsEmpty())
        model->SetState(last, RowState::Deleted);
    else if (held)
        model->SetState(last, RowState::Unchanged);
}

// Records outside the grid are skipped; every other listed record is cleared and marked, even one
// that was already empty.
void ClearSteps(TGridModel *model, const QList<int> &records)
{
    const QList<int> cols = ContentIdx(*model);
    TUpdateLock lock(model);
    for (int rec : records) {
        if (rec < 0 || rec >= model->RecordCount())
            continue;
        SetContents(model, rec, cols, QVariantList(cols.size()));
        MarkByRule(model, rec);
    }
}

// Copies contents pairwise through ContentIdx order for the records both models have; records
// already equal keep their state.
void CloneRing(const TGridModel &source, TGridModel *target)
{
    const QList<int> src = ContentIdx(source);
    const QList<int> dst = ContentIdx(*target);
    TUpdateLock lock(target);
    const int n = qMin(source.RecordCount(), target->RecordCount());
    for (int rec = 0; rec < n; ++rec) {
        const QVariantList values = Contents(source, rec, src);
        if (SameContents(values, Contents(*target, rec, dst)))
            continue;
        SetContents(target, rec, dst, values);
        MarkByRule(target, rec);
    }
}

// Only empty lamp cells are filled. Every record is re-marked by rule, filled or not.
void FillEmptyCells(TGridModel *model, const QString &text)
{
    TUpdateLock lock(model);
    for (int rec = 0; rec < model->RecordCount(); ++rec) {
        for (const QString &c : LampColumns()) {
            const int col = model->ColumnIndex(c);
            if (IsEmptyValue(model->Value(rec, col)))
                model->SetValue(rec, col, text);
        }
        MarkByRule(model, rec);
    }
}

// Tab between cells and CR LF between rows, with each cell's display text, so the result pastes
// back through PastedLines.
QString CopyText(const TGridModel &model, const QList<int> &records, const QList<int> &columns)
{
    QStringList lines;
    for (int rec : records) {
        QStringList f;
        for (int c : columns)
            f << model.Text(rec, c);
        lines << f.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

// Only content columns are cleared; a record is marked only when at least one of its selected
// cells was a content column.
void CutCells(TGridModel *model, const QList<int> &records, const QList<int> &columns)
{
    const QStringList contents = ContentColumns();
    TUpdateLock lock(model);
    for (int rec : records) {
        bool any = false;
        for (int c : columns) {
            if (c < 0 || c >= model->ColumnCount() || !contents.contains(model->Column(c).Name))
                continue;
            model->SetValue(rec, c, QVariant());
            any = true;
        }
        if (any)
            MarkByRule(model, rec);
    }
}

// ---------------------------------------------------------------- checks

int CheckRingRequired(const TGridModel &model)
{
    for (int rec = 0; rec < model.RecordCount(); ++rec) {
        if (!RowState::IsChanged(model.State(rec)))
            continue;
        for (int c = 0; c < model.ColumnCount(); ++c)
            if (model.Column(c).Required() && IsEmptyValue(model.Value(rec, c)))
                return rec;
    }
    return -1;
}

// Unchanged and deleted records are skipped. Returns the first refused cell's result and sets rec
// and col; with nothing refused it returns a default TCellCheck.
TCellCheck CheckRingValues(const TGridModel &model, TLcTypeEx type, int *rec, int *col)
{
    const QStringList contents = ContentColumns();
    for (int r = 0; r < model.RecordCount(); ++r) {
        if (!RowState::IsChanged(model.State(r)) || model.RowStateOf(r) == TRowState::Deleted)
            continue;
        for (int c = 0; c < model.ColumnCount(); ++c) {
            const QString name = model.Column(c).Name;
            if (!contents.contains(name))
                continue;
            // the fill command's mark is no code and is written as 0
            if (IsLampColumn(name, nullptr) && model.Value(r, c).toString().trimmed() == FillText())
                continue;
            const QVariant other = name == kMin ? model.Value(r, kMax)
                : name == kMax                  ? model.Value(r, kMin)
                                                : QVariant();
            const TCellCheck check = CheckRingValue(model, c, model.Value(r, c), type, other);
            if (!check.Ok) {
                if (rec)
                    *rec = r;
                if (col)
                    *col = c;
                return check;
            }
        }
    }
    return {};
}

// MIN and MAX are added into slot p, which moves on after every second EOP; four slots at most,
// rows after that are ignored. Example: EOPs on steps 3 and 6 put steps 1 to 6 in slot 0 and steps
// 7 on in slot 1.
TPairSums SumPhasePairSplits(const TGridModel &model)
{
    TPairSums s;
    int p = 0, counted = 0;
    for (int rec = 0; rec < model.RecordCount() && p < 4; ++rec) {
        s.Min[p] += IntOf(model.Value(rec, kMin));
        s.Max[p] += IntOf(model.Value(rec, kMax));
        if (IntOf(model.Value(rec, kEop)) == 1) {
            ++counted;
            if (counted % 2 == 0)
                ++p;
        }
    }
    return s;
}

// A line is added for each pair whose MIN or MAX sums differ between the rings.
QStringList RingMinMaxLines(const TGridModel &ringA, const TGridModel &ringB)
{
    const TPairSums a = SumPhasePairSplits(ringA), b = SumPhasePairSplits(ringB);
    QStringList lines;
    auto fmt = [](const QString &text, int p) {
        QString t = text;
        // The template's first "%d" becomes 2p-1 and its second 2p: for p = 2 they become 3 and 4.
        t.replace(t.indexOf(QLatin1String("%d")), 2, QString::number(2 * p - 1));
        t.replace(t.indexOf(QLatin1String("%d")), 2, QString::number(2 * p));
        return t;
    };
    for (int p = 1; p <= 4; ++p) {
        if (a.Min[p - 1] != b.Min[p - 1])
            lines << fmt(Tx(QStringLiteral("IDS_365")), p);
        if (a.Max[p - 1] != b.Max[p - 1])
            lines << fmt(Tx(QStringLiteral("IDS_366")), p);
    }
    return lines;
}

// Deleted records are skipped. Each EOP record closes a phase: its record, the MIN sum of the
// records before it in the phase, that plus their MAX sum, and the EOP record's own MIN plus MAX.
// Example: MIN 10 then MAX 20, then an EOP record with MIN 3, gives {2, 10, 30, 3}. Records after
// the last EOP form no phase.
QList<TRingPhase> BuildRingPhaseList(const TGridModel &model)
{
    QList<TRingPhase> out;
    int m = 0, s = 0;
    for (int rec = 0; rec < model.RecordCount(); ++rec) {
        if (model.State(rec) == RowState::Deleted)
            continue;
        const int mn = IntOf(model.Value(rec, kMin)), mx = IntOf(model.Value(rec, kMax));
        if (IntOf(model.Value(rec, kEop)) != 1) {
            m += mn;
            s += mx;
            continue;
        }
        out << TRingPhase{rec, m, m + s, mn + mx};
        m = s = 0;
    }
    return out;
}

// Match when both rings have the same number of phases and each phase ends on the same record.
bool RingEopMatch(const QList<TRingPhase> &a, const QList<TRingPhase> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).Row != b.at(i).Row)
            return false;
    return true;
}

// Returns the number of stored phase rows for the ring, or -1 with the error text when the count
// cannot be read.
int PhaseRowCount(QSqlDatabase db, int lcNo, int planClass, int ring, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) AS CNT FROM SCS_M_INTPHASE WHERE INT_LCNO = :INT_LCNO AND "
                             "INT_PLANCLSS = :INT_PLANCLSS AND INT_RING = :INT_RING"));
    q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
    q.bindValue(QStringLiteral(":INT_PLANCLSS"), planClass);
    q.bindValue(QStringLiteral(":INT_RING"), ring);
    if (!q.exec() || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}

// Empty when all pair sums match; otherwise the difference lines followed by the IDS_382 text,
// joined with CR LF.
QString CheckRingMinMax(const TGridModel &ringA, const TGridModel &ringB)
{
    QStringList lines = RingMinMaxLines(ringA, ringB);
    if (lines.isEmpty())
        return QString();
    lines << Tx(QStringLiteral("IDS_382"));
    return lines.join(QStringLiteral("\r\n"));
}

QString CheckRingEOP(const QList<TRingPhase> &a, const QList<TRingPhase> &b)
{
    if (RingEopMatch(a, b))
        return QString();
    return Tx(QStringLiteral("IDS_371")) + QStringLiteral("\r\n") + Tx(QStringLiteral("IDS_382"));
}

// Phase rows are counted for ring 1 and ring 2; a count that could not be read (-1) is not taken
// as a mismatch.
QString CheckPhaseCount(QSqlDatabase db, int lcNo, int planClass, const QList<TRingPhase> &a,
                        const QList<TRingPhase> &b)
{
    const QList<TRingPhase> *lists[2] = {&a, &b};
    for (int ring = 1; ring <= 2; ++ring) {
        const int n = PhaseRowCount(db, lcNo, planClass, ring);
        if (n >= 0 && n != lists[ring - 1]->size())
            return Tx(QStringLiteral("IDS_381")) + QStringLiteral("\r\n") + Tx(QStringLiteral("IDS_382"));
    }
    return QString();
}

// ---------------------------------------------------------------- save

namespace {

const QString kPhaseTable = QStringLiteral("SCS_M_INTPHASE");
const QString kYellow = QStringLiteral("INT_YELLOW");

QVariantMap PhaseValues(const TRingPhase &p)
{
    return {{kMin, p.MinSplit}, {kMax, p.MaxSplit}, {kYellow, p.Yellow}};
}

// The changed rows of `stored` the operator keeps unsaved in this save (No to the
// question about them): the kit's save run over them with nothing to write counts
// those it would pass on, the others being left out.
int KeptUnsaved(QSqlDatabase db, const TStoredRows &stored)
{
    int changed = 0;
    for (int rec = 0; rec < stored.Model()->RecordCount(); ++rec)
        changed += RowState::IsChanged(stored.Model()->State(rec)) ? 1 : 0;
    if (changed == 0)
        return 0;
    const TGridSaveResult probe = SaveGridRows(*stored.Model(), db, {});
    if (!probe.Ok)
        ThrowSaveFailure(probe.Error, probe.DbError);
    return qMax(0, changed - probe.Count);
}

} // namespace

// Keyed by controller, plan class, ring and phase number; MIN, MAX and yellow are the values. The
// ring and phase columns label each row by ring name and phase number.
std::unique_ptr<TStoredRows> NewStoredPhases()
{
    const TGridColumn ring = TGridColumn(QStringLiteral("INT_RING"))
                                 .Cap(siText(TcdvTod::TextTable, QStringLiteral("tshPhase.Caption")))
                                 .Choices({{1, siText(TcdvTod::TextTable, QStringLiteral("gbxRingA.Caption"))},
                                           {2, siText(TcdvTod::TextTable, QStringLiteral("gbxRingB.Caption"))}});
    const TGridColumn phase = TGridColumn(QStringLiteral("INT_PHASENO"))
                                  .Cap(siText(TcdvTod::TextTable, QStringLiteral("gtvPhaseINT_PHASENO.Caption")));
    return std::make_unique<TStoredRows>(kPhaseTable,
                                         QStringList{QStringLiteral("INT_LCNO"), QStringLiteral("INT_PLANCLSS"),
                                                     QStringLiteral("INT_RING"), QStringLiteral("INT_PHASENO")},
                                         QStringList{kMin, kMax, kYellow}, TGridColumns{ring, phase});
}

// On failure the stored rows are left as they were; on success they are cleared and refilled, each
// row added as read.
bool ReadStoredPhases(QSqlDatabase db, TStoredRows *stored, int lcNo, int planClass, QSqlError *error)
{
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT INT_RING, INT_PHASENO, INT_MINSPLIT, INT_MAXSPLIT, INT_YELLOW FROM SCS_M_INTPHASE "
                       "WHERE INT_LCNO = :INT_LCNO AND INT_PLANCLSS = :INT_PLANCLSS ORDER BY INT_RING, INT_PHASENO"));
    q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
    q.bindValue(QStringLiteral(":INT_PLANCLSS"), planClass);
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    stored->Clear();
    while (q.next())
        stored->AddRead({lcNo, planClass, q.value(0).toInt(), q.value(1).toInt()},
                        {{kMin, q.value(2)}, {kMax, q.value(3)}, {kYellow, q.value(4)}}, true);
    return true;
}

// Phase k of a list (counted from 0) is stored phase number k+1. Returns how many of the taken
// rows end up changed.
int TakePhaseSplitsFromRings(TStoredRows &phases, int lcNo, int planClass, const QList<TRingPhase> &a,
                             const QList<TRingPhase> &b)
{
    int changed = 0;
    const QList<TRingPhase> *lists[2] = {&a, &b};
    for (int ring = 1; ring <= 2; ++ring) {
        const QList<TRingPhase> &list = *lists[ring - 1];
        for (int k = 0; k < list.size(); ++k) {
            // (a phase row not read is not created: only those read are taken)
            if (!phases.Take({lcNo, planClass, ring, k + 1}, PhaseValues(list.at(k))))
                continue;
            const int rec = phases.Model()->FindKeyValue(TRowKey(QVariantList{lcNo, planClass, ring, k + 1}));
            changed += RowState::IsChanged(phases.Model()->State(rec)) ? 1 : 0;
        }
    }
    return changed;
}

namespace {

// The same column order as ContentColumns.
QStringList StepValueColumns()
{
    QStringList columns = LampColumns();
    columns << kMin << kMax << kEop;
    return columns;
}

// The values a step of a ring is stored with.
QVariantMap StepValues(const TGridModel &ring, int rec, TLcTypeEx type)
{
    QVariantMap values;
    for (const QString &c : LampColumns()) {
        bool vehicle = false;
        IsLampColumn(c, &vehicle);
        values.insert(c, CellCode(ring.Text(rec, ring.ColumnIndex(c)), type, vehicle));
    }
    for (const QString &c : {kMin, kMax, kEop})
        values.insert(c, ring.Text(rec, ring.ColumnIndex(c)).trimmed().toInt());
    return values;
}

} // namespace

// Keyed by controller, plan class, ring and step; the values are the sixteen lamps, MIN, MAX and
// EOP.
std::unique_ptr<TStoredRows> NewStoredSteps()
{
    const TGridColumn ring = TGridColumn(QStringLiteral("INT_RING"))
                                 .Cap(siText(TcdvTod::TextTable, QStringLiteral("tshSignalMap.Caption")))
                                 .Choices({{1, siText(TcdvTod::TextTable, QStringLiteral("gbxRingA.Caption"))},
                                           {2, siText(TcdvTod::TextTable, QStringLiteral("gbxRingB.Caption"))}});
    return std::make_unique<TStoredRows>(
        QStringLiteral("SCS_M_INTSIGMAP"),
        QStringList{QStringLiteral("INT_LCNO"), QStringLiteral("INT_PLANCLSS"), QStringLiteral("INT_RING"), kStep},
        StepValueColumns(), TGridColumns{ring, TGridColumn(kStep, QStringLiteral("STEP"))});
}

// The stored rows are built from the rings' current values, not from the database, so they mirror
// the grids at the time of the call. A record counts as read when it has a key.
void ReadStoredSteps(TStoredRows *stored, int lcNo, int planClass, const TGridModel &ringA, const TGridModel &ringB)
{
    stored->Clear();
    const TGridModel *rings[2] = {&ringA, &ringB};
    for (int ring = 1; ring <= 2; ++ring) {
        const TGridModel &m = *rings[ring - 1];
        for (int rec = 0; rec < m.RecordCount(); ++rec) {
            const int step = IntOf(m.Value(rec, m.ColumnIndex(kStep)));
            const bool read = !m.KeyValue(rec).IsEmpty();
            QVariantMap values;
            // (a code as read: the hexadecimal text back to its stored value)
            for (const QString &c : LampColumns())
                values.insert(c, m.Text(rec, m.ColumnIndex(c)).trimmed().toInt(nullptr, 16));
            for (const QString &c : {kMin, kMax, kEop})
                values.insert(c, IntOf(m.Value(rec, m.ColumnIndex(c))));
            stored->AddRead({lcNo, planClass, ring, step}, values, read);
        }
    }
}

// Inside one transaction: every changed step of both rings is taken into stored by ring and step,
// a step with no stored row throws, then the phase splits are taken. If either set keeps a row
// unsaved, nothing is written and Kept is set.
TSignalMapSaveResult SaveSignalMaps(QSqlDatabase db, const TGridModel &ringA, const TGridModel &ringB, int lcNo,
                                    int planClass, TLcTypeEx type, TStoredRows &stored, TStoredRows &phases)
{
    TSignalMapSaveResult result;
    const TTransactionResult tx = RunInTransaction(db, [&] {
        // Reset at the start of the run, so Kept reports only this save.
        result.Kept = false;
        const TGridModel *rings[2] = {&ringA, &ringB};
        for (int ring = 1; ring <= 2; ++ring) {
            const TGridModel &m = *rings[ring - 1];
            for (int rec = 0; rec < m.RecordCount(); ++rec) {
                const QString state = m.State(rec);
                if (!RowState::IsChanged(state))
                    continue;
                const int step = IntOf(m.Value(rec, m.ColumnIndex(kStep)));
                if (!stored.Take({lcNo, planClass, ring, step}, StepValues(m, rec, type), state == RowState::Deleted))
                    throw EGridSaveError(QStringLiteral("INT_RING %1, INT_STEPNO %2: not read").arg(ring).arg(step));
            }
        }
        // The phases as the rings now make them, of the phase rows as read.
        TakePhaseSplitsFromRings(phases, lcNo, planClass, BuildRingPhaseList(ringA), BuildRingPhaseList(ringB));
        // The steps (a delete or an insert shifts the steps after it) and the phases
        // worked out from them are one set: a row of it the operator keeps unsaved
        // keeps the rest with it, nothing of it written.
        if (KeptUnsaved(db, stored) > 0 || KeptUnsaved(db, phases) > 0) {
            result.Kept = true;
            result.Count = result.Phases = 0;
            return;
        }
        result.Count = stored.Write(db);
        result.Phases = phases.Write(db);
    });
    result.Ok = tx.Ok;
    result.Error = tx.Error;
    result.DbError = tx.DbError;
    // After a rollback the counts are zeroed even if a Write had counted rows.
    if (!result.Ok)
        result.Count = result.Phases = 0; // nothing of a rolled-back save was written
    return result;
}

// ---------------------------------------------------------------- export

namespace {

// One ring as a sheet: band captions in row 0, column captions in row 1, then
// the 32 steps as the grid shows them. The first write the library refuses ends
// the sheet with its reason, naming the sheet and the cell.
bool WriteRingSheet(const TXlsxWriterApi *x, lxw_worksheet *ws, const QString &sheet, const TGridModel &model,
                    QString *error)
{
    auto refused = [&](lxw_error rc, lxw_row_t r, int c) {
        if (rc == LXW_NO_ERROR)
            return false;
        // The message gives the sheet name, the cell as column name and one-based row, and the
        // library's reason.
        if (error)
            *error = QStringLiteral("sheet \"%1\", cell %2%3: %4")
                         .arg(sheet, XlsxColumnName(c + 1))
                         .arg(r + 1)
                         .arg(QString::fromUtf8(x->lxw_strerror(rc)));
        return true;
    };
    QList<int> cols;
    for (int c = 0; c < model.ColumnCount(); ++c)
        if (model.Column(c).Visible)
            cols << c;
    for (int i = 0; i < cols.size(); ++i) {
        const TGridColumn &col = model.Column(cols.at(i));
        if (refused(
                x->worksheet_write_string(ws, 0, lxw_col_t(i), XlsxTextEscaped(col.Band).toUtf8().constData(), nullptr),
                0, i)
            || refused(x->worksheet_write_string(ws, 1, lxw_col_t(i), XlsxTextEscaped(col.Caption).toUtf8().constData(),
                                                 nullptr),
                       1, i))
            return false;
    }
    for (int rec = 0; rec < model.RecordCount(); ++rec) {
        for (int i = 0; i < cols.size(); ++i) {
            const TGridColumn &col = model.Column(cols.at(i));
            const QVariant v = model.Value(rec, cols.at(i));
            const lxw_row_t r = lxw_row_t(rec + 2);
            if (IsEmptyValue(v))
                continue;
            lxw_error rc = LXW_NO_ERROR;
            if (IsLampColumn(col.Name)) {
                rc = x->worksheet_write_string(ws, r, lxw_col_t(i), XlsxTextEscaped(v.toString()).toUtf8().constData(),
                                               nullptr);
            } else if (col.Name == kEop) {
                rc = x->worksheet_write_string(ws, r, lxw_col_t(i), IntOf(v) == 1 ? "Y" : "N", nullptr);
            } else {
                const int n = IntOf(v);
                if (col.Name == kStep || n != 0)
                    rc = x->worksheet_write_number(ws, r, lxw_col_t(i), n, nullptr);
            }
            if (refused(rc, r, i))
                return false;
        }
    }
    return true;
}

} // namespace

namespace {

// The workbook is written beside its target and takes the target's place in one
// step (a rename) only when it is whole; a failed write leaves the old file.
bool WriteSheets(const QString &path, const QList<QPair<const TGridModel *, QString>> &sheets, QString *error)
{
    // A null API means the writer library cannot be used; error is already filled.
    const TXlsxWriterApi *x = XlsxWriterApi(error);
    if (!x)
        return false;
    const QString part = path + QStringLiteral(".part");
    // A ".part" file left by an earlier failed run is removed first.
    QFile::remove(part);
    // Its temporary files in the console's temporary folder: the library would
    // otherwise ask the environment.
    QByteArray tempDir = QFile::encodeName(WorkbookTempFolder());
    lxw_workbook_options options{};
    options.tmpdir = tempDir.data();
    lxw_workbook *wb = x->workbook_new_opt(QFile::encodeName(part).constData(), &options);
    if (!wb) {
        if (error)
            *error = QDir::toNativeSeparators(path);
        return false;
    }
    QString why;
    bool ok = true;
    for (int i = 0; ok && i < sheets.size(); ++i) {
        const auto &s = sheets.at(i);
        // Written with the format's escapes, as the readers decode a sheet's name.
        const QByteArray name = XlsxTextEscaped(s.second).toUtf8();
        // An empty name passes null so the library picks its own; messages use "Sheet<n>" in its
        // place.
        lxw_worksheet *ws = x->workbook_add_worksheet(wb, name.isEmpty() ? nullptr : name.constData());
        const QString shown = s.second.isEmpty() ? QStringLiteral("Sheet%1").arg(i + 1) : s.second;
        if (!ws) {
            why = QStringLiteral("the sheet name \"%1\" is not accepted").arg(shown);
            ok = false;
        } else {
            ok = WriteRingSheet(x, ws, shown, *s.first, &why);
        }
    }
    if (!ok) {
        // A failed sheet frees the workbook without closing it, and the ".part" file is then
        // removed.
        x->lxw_workbook_free(wb);
    } else if (const lxw_error rc = x->workbook_close(wb); rc != LXW_NO_ERROR) {
        why = QString::fromUtf8(x->lxw_strerror(rc));
        ok = false;
    } else if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        why = QStringLiteral("the file cannot be replaced");
        ok = false;
    }
    if (!ok) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
    }
    return ok;
}

} // namespace

// One sheet with the library's own name.
bool WriteRingFile(const QString &path, const TGridModel &ring, QString *error)
{
    return WriteSheets(path, {{&ring, QString()}}, error);
}

bool WriteRingWorkbook(const QString &path, const TGridModel &ringA, const TGridModel &ringB, const QString &sheetA,
                       const QString &sheetB, QString *error)
{
    return WriteSheets(path, {{&ringA, sheetA}, {&ringB, sheetB}}, error);
}

} // namespace TodSignalMap

namespace TodStepCode {

// The thirteen step codes in ascending order.
const QList<int> &Codes()
{
    static const QList<int> c{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x10, 0x20, 0x30, 0x40, 0x50, 0x80};
    return c;
}

QString CodeCellText(int code)
{
    return TodSignalMap::CodeText(code);
}

// Four-lamp types disable 0x05 and 0x50; every code is enabled for other types.
bool CodeEnabled(int code, TLcTypeEx type)
{
    if (type == lct2004 || type == lct2010_4L)
        return code != 0x05 && code != 0x50;
    return true;
}

// Gives the "IDS_<n>" text key of a vehicle code for four- or three-lamp types, or an empty key
// for other types or unknown codes.
QString VehicleTextKey(int code, TLcTypeEx type)
{
    static const QHash<int, int> four{{0x00, 5},  {0x01, 7}, {0x02, 8},  {0x03, 9},  {0x04, 10}, {0x08, 11},
                                      {0x10, 12}, {0x20, 8}, {0x30, 14}, {0x40, 15}, {0x80, 16}};
    static const QHash<int, int> three{{0x00, 6},  {0x01, 22}, {0x02, 23}, {0x03, 24}, {0x04, 25},
                                       {0x05, 26}, {0x08, 27}, {0x10, 28}, {0x20, 29}, {0x30, 30},
                                       {0x40, 31}, {0x50, 32}, {0x80, 33}};
    const QHash<int, int> *table = (type == lct2004 || type == lct2010_4L) ? &four
        : type == lct2010_3L                                               ? &three
                                                                           : nullptr;
    if (!table || !table->contains(code))
        return QString();
    return QStringLiteral("IDS_%1").arg(table->value(code));
}

// Pedestrian keys exist only for four-lamp types and the codes 00, 10, 20 and 30; any other case
// gives an empty key.
QString PedestrianTextKey(int code, TLcTypeEx type)
{
    if (type != lct2004 && type != lct2010_4L)
        return QString();
    static const QHash<int, int> ped{{0x00, 17}, {0x10, 18}, {0x20, 19}, {0x30, 20}};
    return ped.contains(code) ? QStringLiteral("IDS_%1").arg(ped.value(code)) : QString();
}

// Writes the code's cell text into the selected lamp cells and returns how many it wrote.
// Four-lamp types skip 05 and 50 in vehicle columns and anything but 00, 10, 20 or 30 in
// pedestrian columns. Every record inside the grid is re-marked, even one where nothing was
// written.
int ApplyCode(TGridModel *ring, const QList<int> &records, const QList<int> &columns, int code, TLcTypeEx type)
{
    const QString text = CodeCellText(code);
    const bool fourLamps = type == lct2004 || type == lct2010_4L;
    static const QStringList pedCodes{QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"),
                                      QStringLiteral("30")};
    int written = 0;
    ring->BeginUpdate();
    for (int rec : records) {
        if (rec < 0 || rec >= ring->RecordCount())
            continue;
        for (int c : columns) {
            if (c < 0 || c >= ring->ColumnCount())
                continue;
            bool vehicle = false;
            if (!TodSignalMap::IsLampColumn(ring->Column(c).Name, &vehicle))
                continue;
            if (fourLamps && vehicle && (text == QLatin1String("05") || text == QLatin1String("50")))
                continue;
            if (fourLamps && !vehicle && !pedCodes.contains(text))
                continue;
            ring->SetValue(rec, c, text);
            ++written;
        }
        ring->SetState(rec, GetStateVal(ring, rec, ring->StateIdx(), ring->KeyValueIdx()));
    }
    ring->EndUpdate();
    return written;
}

} // namespace TodStepCode
