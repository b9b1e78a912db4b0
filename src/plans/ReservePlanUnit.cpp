/*
 * Holds the reserve plan grid's logic apart from its window: column definitions whose lists depend
 * on the controller type, the SCS_M_INTFPLAN load keyed by (INT_LCNO, INT_FPLANINDEX), proposed
 * new rows, cell edits, the pre-save check and the row writer. Edits and the check share one range
 * rule, ValueInRange, in which the day's upper bound follows the row's month, so typed and stored
 * values are judged alike. Controller types come from an injected lookup when one is set,
 * otherwise from GetLcTypeEx.
 */
#include "plans/ReservePlanUnit.h"

#include <QSqlError>
#include <QSqlQuery>

#include "core/grid/GridBounds.h"
#include "core/db/LookupUnit.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/texts/KitTexts.h"

namespace ReservePlan {

namespace {

QString Tx(const QString &key)
{
    return siText(TextTable, key);
}

QList<TGridItem> Items(const QString &prefix, int last)
{
    QList<TGridItem> items;
    // Keys run from prefix0 to prefix<last>, each item's value being its index. For example,
    // ("strWeek", 7) gives eight items, 0..7.
    for (int i = 0; i <= last; ++i)
        items << TGridItem{i, Tx(QStringLiteral("%1%2").arg(prefix).arg(i))};
    return items;
}

int IntOf(const QVariant &v, int empty = 0)
{
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : empty;
}

bool IsEmpty(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

bool Is2010(TLcTypeEx type)
{
    return type == lct2010_3L || type == lct2010_4L;
}

QList<TGridItem> WeekItems(TLcTypeEx type)
{
    // 2010 controller types get thirteen weekday entries (0..12); others get eight (0..7).
    return Items(QStringLiteral("strWeek"), Is2010(type) ? 12 : 7);
}

QList<TGridItem> FunctionItems(TLcTypeEx type)
{
    // Functions run 0..15 for 2010 types and 0..7 otherwise.
    return Items(QStringLiteral("strFunction"), Is2010(type) ? 15 : 7);
}

QList<TGridItem> EmapItems()
{
    QList<TGridItem> items;
    // The EMAP numbers offered are 6 to 10; a stored 0 is treated as none by the check and the
    // writer.
    for (int i = 6; i <= 10; ++i)
        items << TGridItem{i, QString::number(i)};
    return items;
}

QStringList DataColumns()
{
    // The order matters: LoadReservePlans builds the row key from the first two columns.
    return {"INT_LCNO", "INT_FPLANINDEX", "INT_RSRVMONTH", "INT_RSRVDAY", "INT_RSRVWKD",
            "INT_CNTLSTARTHOUR", "INT_CNTLSTARTMIN", "INT_CNTLENDHOUR", "INT_CNTLENDMIN",
            "INT_CNTLTYPE", "INT_CNTLSPCNO"};
}

TGridColumns Columns(TLcTypeEx type)
{
    // Each caption is looked up by "gtvGrid<name>.Caption", and the same key is stored on the
    // column.
    auto col = [](const QString &name) {
        return TGridColumn(name, Tx(QStringLiteral("gtvGrid%1.Caption").arg(name)))
            .Key(QStringLiteral("gtvGrid%1.Caption").arg(name));
    };
    return {
        col("INT_LCNO").W(70).Range(0, 9999).Req(),
        col("INT_FPLANINDEX").W(50).Range(1, MaxEntries).Req(),
        col("INT_RSRVMONTH").W(50).Range(0, 12).Fmt("#."),
        col("INT_RSRVDAY").W(50).Range(0, 31).Fmt("#."),
        col("INT_RSRVWKD").W(150).Left().Choices(WeekItems(type)),
        col("INT_CNTLSTARTHOUR").W(60).Range(0, 23),
        col("INT_CNTLSTARTMIN").W(60).Range(0, 59),
        col("INT_CNTLENDHOUR").W(60).Range(0, 23),
        col("INT_CNTLENDMIN").W(60).Range(0, 59),
        col("INT_CNTLTYPE").W(150).Left().Choices(FunctionItems(type)),
        col("INT_CNTLSPCNO").W(60).Fmt("#.").Choices(EmapItems()),
    };
}

void ApplyLcType(TGridModel *model, TLcTypeEx type)
{
    const int wkd = model->ColumnIndex(QStringLiteral("INT_RSRVWKD"));
    const int fn = model->ColumnIndex(QStringLiteral("INT_CNTLTYPE"));
    if (wkd >= 0)
        model->ColumnRef(wkd).Items = WeekItems(type);
    if (fn >= 0)
        model->ColumnRef(fn).Items = FunctionItems(type);
    // Signals that the whole grid changed, so views redraw list texts under the new items; with no
    // records nothing is emitted.
    if (model->RecordCount() > 0)
        emit model->dataChanged(model->index(0, 0),
                                model->index(model->RecordCount() - 1, model->ColumnCount() - 1));
}

int LoadReservePlans(QSqlDatabase db, TGridModel *model, bool all, int lcNo, QString *error, QSqlError *sqlError)
{
    model->Clear();
    QString sql = QStringLiteral("SELECT %1 FROM SCS_M_INTFPLAN").arg(DataColumns().join(QStringLiteral(", ")));
    if (!all)
        sql += QStringLiteral(" WHERE INT_LCNO = :INT_LCNO ");
    sql += QStringLiteral(" ORDER BY INT_LCNO, INT_FPLANINDEX ");
    QSqlQuery q(db);
    // A failed prepare (a connection the server closed) is the error; exec() would forget it.
    const bool prepared = q.prepare(sql);
    if (prepared && !all)
        q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
    if (!prepared || !q.exec()) {
        const QSqlError e = q.lastError();
        if (error)
            *error = e.text();
        if (sqlError)
            *sqlError = e;
        return -1;
    }
    // The key is (INT_LCNO, INT_FPLANINDEX) read from columns 0 and 1, the values the save's WHERE
    // later matches.
    return model->LoadQuery(q, {}, [](const QSqlQuery &r) { return TRowKey{r.value(0).toInt(), r.value(1).toInt()}; });
}

int DaysInMonth(int month, int year)
{
    if (month < 1 || month > 12)
        return 0;
    // Example: month 2 of 2024 gives 29 and of 2023 gives 28, while month 0 or 13 gives 0.
    return QDate(year, month, 1).daysInMonth();
}

TNewRow ProposeNewRow(const TGridModel &model, bool all, int lcNo)
{
    TNewRow r;
    // With all intersections shown, r is returned as constructed; no intersection or index is set
    // here.
    if (all)
        return r;
    // The next entry number follows the record count, so three records propose 4. Past MaxEntries
    // the row is refused with a message.
    const int index = model.RecordCount() + 1;
    if (index > MaxEntries) {
        r.Ok = false;
        r.Message = Tx(QStringLiteral("strTooManyEntries")).arg(MaxEntries);
        return r;
    }
    r.LcNo = lcNo;
    r.Index = index;
    return r;
}

int AppendProposedRow(TGridModel *model, const TNewRow &row)
{
    if (!row.Ok)
        return -1;
    const int rec = model->AppendRecord();
    // A null proposal leaves that cell empty.
    if (!row.LcNo.isNull())
        model->SetValue(rec, model->ColumnIndex(QStringLiteral("INT_LCNO")), row.LcNo);
    if (!row.Index.isNull())
        model->SetValue(rec, model->ColumnIndex(QStringLiteral("INT_FPLANINDEX")), row.Index);
    return rec;
}

TLcTypeEx TReservePlanEdits::TypeOf(int lcNo) const
{
    return LcTypeOf ? LcTypeOf(lcNo) : GetLcTypeEx(lcNo);
}

namespace {

int DayMaxOfMonth(int month, int year)
{
    // A month outside 1..12, including an empty one read as 0, allows 31 days.
    return month >= 1 && month <= 12 ? DaysInMonth(month, year) : 31;
}

} // namespace

int TReservePlanEdits::DayMax(const TGridModel &model, int rec) const
{
    // Uses the current year, so in a leap year February allows 29 days.
    return DayMaxOfMonth(IntOf(model.Value(rec, QStringLiteral("INT_RSRVMONTH"))), Today().year());
}

namespace {

// The range of a number column or a list: from its least to its largest value
// (the day up to dayMax); false for any other column.
bool RangeOf(const TGridColumn &c, int dayMax, qint64 *lo, qint64 *hi)
{
    // Number columns use their own bounds, and list columns span their first to last item value.
    // The day's upper bound is then replaced, so month 4 caps it at 30.
    if (!c.Bounds(lo, hi)) {
        if (c.Items.isEmpty())
            return false;
        *lo = c.Items.first().Value.toLongLong();
        *hi = c.Items.last().Value.toLongLong();
    }
    if (c.Name == QLatin1String("INT_RSRVDAY"))
        *hi = dayMax;
    return true;
}

// The one rule of a value in its column, for typed values and for saves alike: a
// number column or a list takes a whole number from its least to its largest
// value (the day up to dayMax); an empty value always fits.
TEditResult ValueInRange(const TGridColumn &c, const QVariant &value, int dayMax)
{
    TEditResult r;
    if (IsEmpty(value))
        return r;
    qint64 lo = 0, hi = 0;
    if (!RangeOf(c, dayMax, &lo, &hi))
        return r;
    // Checks a copy so that the model's column keeps its own range.
    TGridColumn bound = c;
    if (!bound.Range(double(lo), double(hi)).Fits(value)) {
        r.Ok = false;
        r.Message = BoundText(c.Caption, lo, hi);
    }
    return r;
}

} // namespace

TEditResult TReservePlanEdits::Edit(TGridModel *model, int rec, int col, const QVariant &value)
{
    TEditResult r;
    const TGridColumn &c = model->Column(col);
    qint64 lo = 0, hi = 0;
    // A number cell that held a number and is emptied is refused with its range
    // (it would be stored as 0); one still empty stays so.
    if (IsEmpty(value) && c.Bounds(&lo, &hi)) {
        if (IsEmpty(model->Value(rec, col)))
            return r;
        // The message shows the range with the day bounded by the row's month.
        RangeOf(c, DayMax(*model, rec), &lo, &hi);
        r.Ok = false;
        r.Message = BoundText(c.Caption, lo, hi);
        return r;
    }
    if (!IsEmpty(value) && (c.Spin || !c.Items.isEmpty())) {
        r = ValueInRange(c, value, DayMax(*model, rec));
        if (!r.Ok)
            return r;
        // This is reached only after the range check, so the text is a whole number and is stored
        // as an int.
        const int v = value.toString().trimmed().toInt();
        // An EMAP number is refused unless the row's controller is a 2010 type and its function is
        // 4.
        if (c.Name == QLatin1String("INT_CNTLSPCNO")
            && !EmapEditable(*model, rec, TypeOf(IntOf(model->Value(rec, QStringLiteral("INT_LCNO")))))) {
            r.Ok = false;
            r.Message = Tx(QStringLiteral("strEmapOnly"));
            return r;
        }
        model->SetValue(rec, col, v);
    } else {
        // An empty value, or a value for a column with neither spin nor list, is stored as an
        // empty cell.
        model->SetValue(rec, col, QVariant());
    }
    // Shared with direct edits, so the state and dependent cells update the same way.
    CellEdited(model, rec, col);
    return r;
}

void TReservePlanEdits::CellEdited(TGridModel *model, int rec, int col)
{
    model->SetState(rec, GetStateVal(model, rec, model->StateIdx(), model->KeyValueIdx()));
    const QString name = model->Column(col).Name;
    if (name == QLatin1String("INT_RSRVMONTH")) {
        const int dayMax = DayMax(*model, rec);
        const int dayCol = model->ColumnIndex(QStringLiteral("INT_RSRVDAY"));
        // Example: day 31 followed by month 4 clamps the day to 30; an empty month allows up to
        // 31.
        if (IntOf(model->Value(rec, dayCol)) > dayMax)
            model->SetValue(rec, dayCol, dayMax);
    } else if (name == QLatin1String("INT_CNTLTYPE")) {
        const int lc = IntOf(model->Value(rec, QStringLiteral("INT_LCNO")));
        // For 2010 controllers, leaving function 4 resets the EMAP number to 0 ("none"). An empty
        // function reads as -1, so it resets too.
        if (Is2010(TypeOf(lc)) && IntOf(model->Value(rec, col), -1) != 4)
            model->SetValue(rec, model->ColumnIndex(QStringLiteral("INT_CNTLSPCNO")), 0);
    }
}

bool TReservePlanEdits::EmapEditable(const TGridModel &model, int rec, TLcTypeEx type)
{
    return Is2010(type) && EmapShown(model, rec);
}

bool TReservePlanEdits::EmapShown(const TGridModel &model, int rec)
{
    return IntOf(model.Value(rec, QStringLiteral("INT_CNTLTYPE")), -1) == 4;
}

TCheckResult CheckReservePlanRows(const TGridModel &model, int year, const TLcTypeOf &lcTypeOf)
{
    TCheckResult r;
    const int lcCol = model.ColumnIndex(QStringLiteral("INT_LCNO"));
    const int idxCol = model.ColumnIndex(QStringLiteral("INT_FPLANINDEX"));
    // The key pair is checked first for duplicates and missing values, and the first problem is
    // reported with the matching kit message.
    const TGridCheckResult c = CheckGridRows(model, {lcCol, idxCol}, {lcCol, idxCol}, model.StateIdx(), true);
    if (!c.Ok) {
        r.Ok = false;
        r.Record = c.Record;
        r.Column = c.Column;
        r.Message = c.Problem == TGridCheckResult::Duplicate ? KIT_T(T_DuplicateDataMsg) : KIT_T(T_CheckRequiredField);
        return r;
    }
    for (int rec = 0; rec < model.RecordCount(); ++rec) {
        const TRowState st = model.RowStateOf(rec);
        if (st != TRowState::Inserted && st != TRowState::Modified)
            continue;
        // An empty index reads as -1, so it fails this check.
        const int index = IntOf(model.Value(rec, idxCol), -1);
        if (index < 1 || index > MaxEntries) {
            r.Ok = false;
            r.Record = rec;
            r.Column = idxCol;
            r.Message = Tx(QStringLiteral("strIndexRange")).arg(MaxEntries);
            return r;
        }
        // every value of the row by the rule of its cell editor (the EMAP
        // number among them), whatever put it there
        const int dayMax = DayMaxOfMonth(IntOf(model.Value(rec, QStringLiteral("INT_RSRVMONTH"))), year);
        // the lists of the row's own controller type
        const bool ownType = bool(lcTypeOf);
        // Without a lookup, type goes unused and the columns keep the lists currently in the
        // model.
        const TLcTypeEx type = ownType ? lcTypeOf(IntOf(model.Value(rec, lcCol))) : lct2004;
        for (int col = 0; col < model.ColumnCount(); ++col) {
            const QVariant value = model.Value(rec, col);
            const QString &name = model.Column(col).Name;
            // an EMAP number of 0 is "none" (the cell shows nothing)
            if (name == QLatin1String("INT_CNTLSPCNO") && IntOf(value) == 0)
                continue;
            // A copy, so swapping in the row's own lists never changes the model's columns.
            TGridColumn column = model.Column(col);
            if (ownType && name == QLatin1String("INT_RSRVWKD"))
                column.Items = WeekItems(type);
            else if (ownType && name == QLatin1String("INT_CNTLTYPE"))
                column.Items = FunctionItems(type);
            const TEditResult v = ValueInRange(column, value, dayMax);
            if (!v.Ok) {
                // The row by its intersection and entry number (a stored row may
                // hold what another program wrote, a day its month does not have).
                r.Ok = false;
                r.Record = rec;
                r.Column = col;
                // Example message: "<intersection caption> 12, <index caption> 3 - <range text>".
                r.Message = QStringLiteral("%1 %2, %3 %4 - %5")
                                .arg(model.Column(lcCol).Caption, model.Value(rec, lcCol).toString(),
                                     model.Column(idxCol).Caption, model.Value(rec, idxCol).toString(), v.Message);
                return r;
            }
        }
    }
    return r;
}

void SaveReservePlanRow(QSqlDatabase db, const TGridRow &row, const TLcTypeOf &lcTypeOf)
{
    const QStringList cols = DataColumns();
    QVariantMap p;
    if (row.IsInserted() || row.IsModified()) {
        // Every data column is bound as a number, so empty cells are written as 0.
        for (const QString &c : cols)
            p.insert(QLatin1Char(':') + c, IntOf(row[c]));
        const int lc = IntOf(row["INT_LCNO"]);
        const TLcTypeEx type = lcTypeOf ? lcTypeOf(lc) : GetLcTypeEx(lc);
        // The EMAP number is kept only for a 2010 controller with function 4; otherwise 0 is
        // written.
        if (!(Is2010(type) && IntOf(row["INT_CNTLTYPE"], -1) == 4))
            p.insert(QStringLiteral(":INT_CNTLSPCNO"), 0);
    }
    if (row.IsModified() || row.IsDeleted()) {
        // This is the key as loaded, so an update that changed INT_LCNO or INT_FPLANINDEX still
        // finds the stored row.
        p.insert(QStringLiteral(":KEY_INT_LCNO"), row.KeyValue.Part(0));
        p.insert(QStringLiteral(":KEY_INT_FPLANINDEX"), row.KeyValue.Part(1));
    }
    const QString where = QStringLiteral(" WHERE INT_LCNO = :KEY_INT_LCNO AND INT_FPLANINDEX = :KEY_INT_FPLANINDEX");
    QString sql;
    switch (row.State) {
    case TRowState::Modified: {
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QStringLiteral(" = :") + c;
        sql = QStringLiteral("UPDATE SCS_M_INTFPLAN SET ") + sets.join(QStringLiteral(", ")) + where;
        break;
    }
    case TRowState::Inserted:
        // Joining with ", :" after the leading ':' gives ":INT_LCNO, :INT_FPLANINDEX, ...",
        // matching the column order.
        sql = QStringLiteral("INSERT INTO SCS_M_INTFPLAN (%1) VALUES (:%2)")
                  .arg(cols.join(QStringLiteral(", ")), cols.join(QStringLiteral(", :")));
        break;
    case TRowState::Deleted:
        sql = QStringLiteral("DELETE FROM SCS_M_INTFPLAN") + where;
        break;
    case TRowState::Unchanged:
        // Unchanged rows return without running any statement.
        return;
    }
    ExecSqlOrThrow(db, sql, p);
}

} // namespace ReservePlan
