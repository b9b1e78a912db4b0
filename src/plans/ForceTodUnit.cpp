/*
 * Backs the forced time-of-day plan editor without a window. It builds the 33-column grid layout
 * and loads a group's intersections into one grid model per plan. It checks typed and pasted
 * values against column ranges, keeps the ring split sums current, and writes changed rows back to
 * SCS_M_INTFORCETOD. StoredColumns fixes one column order that both the load's SELECT and the row
 * writer's INSERT rely on, and VisibleColumns fixes the copied-row order that RowText and PasteRow
 * share. TForceTodPlans owns the pages and ties these together: FocusGroup or Reload calls
 * LoadForcePlans, the free edit functions change the models, and Save runs SaveForcePlans in one
 * transaction and reloads only after it commits.
 */
#include "plans/ForceTodUnit.h"

#include <QSqlError>
#include <QSqlQuery>

#include "core/grid/GridBounds.h"
#include "core/grid/GridClipboard.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"

namespace ForceTod {

namespace {

// Editor name that marks a check-box column; ColumnRange gives columns with it the range 0..1, so
// a typed 2 is refused.
const QString kCheck = QStringLiteral("cxEditRepositoryCheckBoxItem");
// Parallel to kDayKeys: index d is the same weekday in both, Sunday first, and Columns pairs each
// stored column with its caption key by that index.
const char *const kWeekdays[] = {"INT_SUN", "INT_MON", "INT_TUE", "INT_WED", "INT_THU", "INT_FRI", "INT_SAT"};
const char *const kDayKeys[] = {"strSun", "strMon", "strTue", "strWed", "strThu", "strFri", "strSat"};

QString Tx(const QString &key)
{
    return siText(TextTable, key);
}

// Builds a split column name, e.g. ring 'B' and phase 3 give "INT_BSPLIT3"; CellEdited recognises
// splits by the "INT_ASPLIT"/"INT_BSPLIT" prefix of this form.
QString Split(QChar ring, int phase)
{
    return QStringLiteral("INT_%1SPLIT%2").arg(ring).arg(phase);
}

// The stored columns after the key, in the order of the INSERT.
QStringList StoredColumns()
{
    // 29 names in all: the run flag, 7 weekdays, 5 time and offset columns, then 8 ring A and 8
    // ring B splits; LoadForcePlans reads them from query column 4 on and SaveForcePlanRow binds
    // them in this same order.
    QStringList out{QStringLiteral("INT_REGFLAG")};
    for (const char *d : kWeekdays)
        out << QLatin1String(d);
    out << QStringLiteral("INT_STARTHOUR") << QStringLiteral("INT_STARTMIN") << QStringLiteral("INT_ENDHOUR")
        << QStringLiteral("INT_ENDMIN") << QStringLiteral("INT_OFFSET");
    for (QChar ring : {QLatin1Char('A'), QLatin1Char('B')})
        for (int k = 1; k <= Phases; ++k)
            out << Split(ring, k);
    return out;
}

// A cell as an integer for the sums: 0 when empty or not a number.
int AsInt(const QVariant &v)
{
    // Example: " 12 " gives 12, while "abc", an empty string or a null value give 0, so one bad
    // cell cannot stop a sum.
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString RangeMessage(const TGridModel &model, int col, int lo, int hi)
{
    return BoundText(model.Column(col).Caption, lo, hi);
}

// A typed or pasted value as the column stores it: empty -> NULL, a number in
// range -> that number; anything else refused with a message.
bool Accept(const TGridModel &model, int col, const QVariant &value, QVariant *out, QString *message)
{
    const QString text = value.toString().trimmed();
    // An empty or whitespace-only value is always accepted as NULL, even in a ranged column.
    if (value.isNull() || text.isEmpty()) {
        *out = QVariant();
        return true;
    }
    const auto range = ColumnRange(model, col);
    bool ok = false;
    const int n = text.toInt(&ok);
    // range.second < range.first is the {0, -1} "no range" answer, in which any integer passes;
    // with a range, e.g. 0..23, "7" is stored as 7 and "24" is refused.
    if (ok && (range.second < range.first || (n >= range.first && n <= range.second))) {
        *out = n;
        return true;
    }
    // With no range the value can only have failed as a number, so the not-a-number text is used;
    // otherwise the bound text names the column and its limits.
    if (message)
        *message = range.second < range.first ? Tx(QStringLiteral("strNotNumber")).arg(model.Column(col).Caption)
                                               : RangeMessage(model, col, range.first, range.second);
    return false;
}

// Writes SplitSum into SumA or SumB, found by name, so it works on any model built from Columns.
void UpdateSum(TGridModel *model, int rec, QChar ring)
{
    model->SetValue(rec, model->ColumnIndex(QStringLiteral("Sum") + ring), SplitSum(*model, rec, ring));
}

} // namespace

TGridColumns Columns()
{
    // Two display lines per record: the ring A split of a phase above its
    // ring B split, the sums likewise; every other column spans both lines.
    const QString hour = Tx(QStringLiteral("strHour")), minute = Tx(QStringLiteral("strMin"));
    // Running position counter: each lambda call takes the next slot, giving INT_LCNO slot 0, the
    // run flag 1, the weekdays 2..8 and the five spins 9..13; the hidden INT_FORCEPLAN takes none.
    int slot = 0;
    auto check = [&slot](const QString &name, const QString &caption, const QString &band) {
        return TGridColumn(name, caption).Ed(kCheck).W(28).InBand(band).At(0, slot++, 2);
    };
    auto spin = [&slot](const QString &name, const QString &caption, const QString &band, int max) {
        return TGridColumn(name, caption).Range(0, max).Right().W(34).InBand(band).At(0, slot++, 2);
    };
    TGridColumns cols{
        TGridColumn(QStringLiteral("INT_LCNO"), Tx(QStringLiteral("bandLC"))).W(140).Left().RO()
            .InBand(Tx(QStringLiteral("bandLC"))).At(0, slot++, 2),
        TGridColumn(QStringLiteral("INT_FORCEPLAN")).Hidden(),
    };
    cols << check(QStringLiteral("INT_REGFLAG"), Tx(QStringLiteral("bandRun")), Tx(QStringLiteral("bandRun"))).W(50);
    const QString week = Tx(QStringLiteral("bandWeek"));
    for (int d = 0; d < 7; ++d)
        cols << check(QLatin1String(kWeekdays[d]), Tx(QLatin1String(kDayKeys[d])), week);
    const QString start = Tx(QStringLiteral("bandStart")), end = Tx(QStringLiteral("bandEnd"));
    cols << spin(QStringLiteral("INT_STARTHOUR"), hour, start, 23);
    cols << spin(QStringLiteral("INT_STARTMIN"), minute, start, 59);
    cols << spin(QStringLiteral("INT_ENDHOUR"), hour, end, 23);
    cols << spin(QStringLiteral("INT_ENDMIN"), minute, end, 59);
    cols << spin(QStringLiteral("INT_OFFSET"), Tx(QStringLiteral("bandOffset")), Tx(QStringLiteral("bandOffset")), 999).W(44);
    const int firstPhase = slot;
    for (int line = 0; line < 2; ++line) {
        const QChar ring = line == 0 ? QLatin1Char('A') : QLatin1Char('B');
        for (int k = 1; k <= Phases; ++k)
            cols << TGridColumn(Split(ring, k), Tx(QStringLiteral("strPhase")).arg(k) + QLatin1Char(' ') + ring)
                        .Range(0, 999).Right().W(40).InBand(Tx(QStringLiteral("strPhase")).arg(k))
                        .At(line, firstPhase + k - 1);
    }
    const QString sum = Tx(QStringLiteral("bandSum"));
    // The sums are read-only because UpdateSum recomputes them from the splits; PasteRow skips
    // them.
    cols << TGridColumn(QStringLiteral("SumA"), sum + QStringLiteral(" A")).Right().RO().W(44).InBand(sum).At(0, firstPhase + Phases)
         << TGridColumn(QStringLiteral("SumB"), sum + QStringLiteral(" B")).Right().RO().W(44).InBand(sum).At(1, firstPhase + Phases);
    return cols;
}

QStringList VisibleColumns()
{
    // Unlike StoredColumns, the splits here alternate by phase (A1, B1, A2, ...), the copied-row
    // order that RowText writes and PasteRow expects; 32 names in all.
    QStringList out{QStringLiteral("INT_LCNO"), QStringLiteral("INT_REGFLAG")};
    for (const char *d : kWeekdays)
        out << QLatin1String(d);
    out << QStringLiteral("INT_STARTHOUR") << QStringLiteral("INT_STARTMIN") << QStringLiteral("INT_ENDHOUR")
        << QStringLiteral("INT_ENDMIN") << QStringLiteral("INT_OFFSET");
    for (int k = 1; k <= Phases; ++k)
        out << Split(QLatin1Char('A'), k) << Split(QLatin1Char('B'), k);
    out << QStringLiteral("SumA") << QStringLiteral("SumB");
    return out;
}

void InitModel(TGridModel *model)
{
    model->SetColumns(Columns());
    // SaveForcePlanRow checks this two-part key and uses it for its DELETE; LoadForcePlans
    // supplies it as TRowKey{lcno, plan}.
    model->SetPrimaryKeys({QStringLiteral("INT_LCNO"), QStringLiteral("INT_FORCEPLAN")});
}

TGridColumns GroupColumns()
{
    return {TGridColumn(QStringLiteral("SA_NO"), Tx(QStringLiteral("gtvSAListSA_NO.Caption"))).W(70).RO(),
            TGridColumn(QStringLiteral("SA_NAME"), Tx(QStringLiteral("gtvSAListSA_NAME.Caption"))).W(130).Left().RO()};
}

int LoadGroups(QSqlDatabase db, TGridModel *model, QString *error, QSqlError *sqlError)
{
    // Cleared first, so a failed query leaves the list empty rather than showing an older group.
    model->Clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT SA_NO, SA_NAME FROM SCS_M_SAOPERATE ORDER BY SA_NO"))) {
        if (error)
            *error = q.lastError().text();
        if (sqlError)
            *sqlError = StatementError(q);
        return -1;
    }
    while (q.next())
        model->AddLoadedNamed({{"SA_NO", q.value(0)}, {"SA_NAME", q.value(1)}});
    return model->RecordCount();
}

int LoadForcePlans(QSqlDatabase db, const QList<TGridModel *> &pages, int saNo, QString *error, QSqlError *sqlError)
{
    for (TGridModel *p : pages)
        p->Clear();
    QStringList dcols;
    for (const QString &c : StoredColumns())
        dcols << QStringLiteral("D.") + c;
    QStringList members;
    // One SELECT of the group's intersections per plan, tagged PLANINDEX 1..3 and joined by UNION
    // ALL, so every member appears once per plan; each member has its own :INT_SANOn placeholder,
    // all bound to saNo below.
    for (int plan = 1; plan <= Plans; ++plan)
        members << QStringLiteral(" SELECT %1 AS PLANINDEX, INT_LCNO, INT_NAME, INT_SAINDEX FROM SCS_M_INTLC "
                                  " WHERE INT_SANO = :INT_SANO%1 ").arg(plan);
    QSqlQuery q(db);
    // The LEFT JOIN keeps members without a stored plan row, their D columns coming back NULL;
    // ordering by plan, then INT_SAINDEX, keeps each page in member order.
    q.prepare(QStringLiteral(" SELECT M.PLANINDEX, M.INT_LCNO, M.INT_NAME, M.INT_SAINDEX, %1 FROM ( %2 ) M "
                             " LEFT JOIN SCS_M_INTFORCETOD D ON D.INT_LCNO = M.INT_LCNO AND D.INT_FORCEPLAN = M.PLANINDEX "
                             " ORDER BY M.PLANINDEX, M.INT_SAINDEX, M.INT_LCNO ")
                  .arg(dcols.join(QStringLiteral(", ")), members.join(QStringLiteral(" UNION ALL "))));
    for (int plan = 1; plan <= Plans; ++plan)
        q.bindValue(QStringLiteral(":INT_SANO%1").arg(plan), saNo);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        if (sqlError)
            *sqlError = StatementError(q);
        return -1;
    }
    const QStringList stored = StoredColumns();
    for (TGridModel *p : pages)
        p->BeginUpdate();
    while (q.next()) {
        const int plan = q.value(0).toInt();
        // A plan number beyond the pages given yields a null model, and its rows are skipped.
        TGridModel *m = pages.value(plan - 1);
        if (!m)
            continue;
        const int lc = q.value(1).toInt();
        // The shown intersection joins number and name, e.g. 12 and "Main" give "12 Main", while
        // the row key keeps the plain number.
        QVariantMap values{{"INT_LCNO", QStringLiteral("%1 %2").arg(lc).arg(q.value(2).toString())},
                           {"INT_FORCEPLAN", plan}};
        for (int i = 0; i < stored.size(); ++i)
            values.insert(stored.at(i), q.value(4 + i));
        // The sums are not stored, so they are computed for each record as it loads.
        const int rec = m->AddLoadedNamed(values, TRowKey{lc, plan});
        UpdateSum(m, rec, QLatin1Char('A'));
        UpdateSum(m, rec, QLatin1Char('B'));
    }
    for (TGridModel *p : pages)
        p->EndUpdate();
    // Every member is on every page, so the first page's count is the member count; no pages gives
    // 0.
    return pages.isEmpty() ? 0 : pages.first()->RecordCount();
}

int SplitSum(const TGridModel &model, int rec, QChar ring)
{
    int sum = 0;
    for (int k = 1; k <= Phases; ++k)
        sum += AsInt(model.Value(rec, Split(ring, k)));
    return sum;
}

QPair<int, int> ColumnRange(const TGridModel &model, int col)
{
    // A column outside the model has no range, so Accept would take any integer for it.
    if (col < 0 || col >= model.ColumnCount())
        return {0, -1};
    if (model.Column(col).Editor == kCheck)
        return {0, 1};
    if (!model.Column(col).Spin)
        return {0, -1};
    return {int(model.Column(col).SpinMin), int(model.Column(col).SpinMax)};
}

void CellEdited(TGridModel *model, int rec, int col)
{
    // The state is set for every edited column; only split columns also update a sum.
    model->SetState(rec, GetStateVal(model, rec, model->StateIdx(), model->KeyValueIdx()));
    const QString name = model->Column(col).Name;
    if (name.startsWith(QLatin1String("INT_ASPLIT")))
        UpdateSum(model, rec, QLatin1Char('A'));
    else if (name.startsWith(QLatin1String("INT_BSPLIT")))
        UpdateSum(model, rec, QLatin1Char('B'));
}

TEditResult EditCell(TGridModel *model, int rec, int col, const QVariant &value)
{
    TEditResult r;
    // A bad record or column, or a read-only column, changes nothing and still reports Ok with no
    // message.
    if (rec < 0 || rec >= model->RecordCount() || col < 0 || col >= model->ColumnCount() || model->Column(col).ReadOnly)
        return r;
    QVariant v;
    if (!Accept(*model, col, value, &v, &r.Message)) {
        r.Ok = false;
        return r;
    }
    model->SetValue(rec, col, v);
    CellEdited(model, rec, col);
    return r;
}

QString RowText(const TGridModel &model, int rec)
{
    QList<int> cols;
    QStringList captions;
    for (const QString &n : VisibleColumns()) {
        const int c = model.ColumnIndex(n);
        cols << c;
        const TGridColumn &column = model.Column(c);
        // A caption that already begins with its band is kept; otherwise the band is prefixed,
        // e.g. band "Start" and caption "Hour" give "Start Hour".
        captions << (column.Band.isEmpty() || column.Caption.startsWith(column.Band)
                         ? column.Caption
                         : column.Band + QLatin1Char(' ') + column.Caption);
    }
    return captions.join(QLatin1Char('\t')) + QLatin1Char('\n') + GridRowToClipboardText(model, rec, cols);
}

TEditResult PasteRow(TGridModel *model, int rec, const QString &text, bool *applied)
{
    TEditResult r;
    if (applied)
        *applied = false;
    // A trailing "\n" or "\r\n" is removed before the fields are split.
    QString body = text;
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    if (body.endsWith(QLatin1Char('\r')))
        body.chop(1);
    const QStringList fields = body.split(QLatin1Char('\t'));
    // RowText's text splits into 63 fields: 31 captions, one field holding the last caption, the
    // line break and the intersection, then the 31 other values; with 62 fields the last one,
    // SumB, is absent, and it is derived anyway.
    if (rec < 0 || rec >= model->RecordCount() || (fields.size() != 62 && fields.size() != 63))
        return r;
    const QStringList names = VisibleColumns();
    // Every field is checked first; a refused paste leaves the row as it was.
    QVariantMap values;
    // Field 32 maps to visible position 1 (the run flag) and field 62 to position 31 (SumB), so
    // the intersection at position 0 is never pasted.
    for (int i = 32; i < fields.size(); ++i) {
        const QString &name = names.at(i - 31);
        if (name.startsWith(QLatin1String("Sum")))
            continue;   // derived from the splits below
        const int col = model->ColumnIndex(name);
        const QString f = fields.at(i).trimmed();
        QVariant v;
        // "Y" and "N" become 1 and 0 in any column without a range check; other text goes through
        // Accept, whose refusal returns before any cell is written.
        if (f == QLatin1String("Y"))
            v = 1;
        else if (f == QLatin1String("N"))
            v = 0;
        else if (!Accept(*model, col, f, &v, &r.Message)) {
            r.Ok = false;
            return r;
        }
        values.insert(name, v);
    }
    // Values are written only after every field has passed, inside one update, and the state is
    // set once for the whole row.
    model->BeginUpdate();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        model->SetValue(rec, model->ColumnIndex(it.key()), it.value());
    UpdateSum(model, rec, QLatin1Char('A'));
    UpdateSum(model, rec, QLatin1Char('B'));
    model->SetState(rec, GetStateVal(model, rec, model->StateIdx(), model->KeyValueIdx()));
    model->EndUpdate();
    if (applied)
        *applied = true;
    return r;
}

void ClearRow(TGridModel *model, int rec)
{
    if (rec < 0 || rec >= model->RecordCount())
        return;
    const QStringList names = VisibleColumns();
    model->BeginUpdate();
    // Starts at 1 to keep INT_LCNO; SumA and SumB are emptied too, not set to 0, and
    // INT_FORCEPLAN, which is not visible, keeps the key.
    for (int i = 1; i < names.size(); ++i)
        model->SetValue(rec, model->ColumnIndex(names.at(i)), QVariant());
    model->SetState(rec, GetStateVal(model, rec, model->StateIdx(), model->KeyValueIdx()));
    model->EndUpdate();
}

void SaveForcePlanRow(QSqlDatabase db, const TGridRow &row)
{
    const TRowKey &key = row.KeyValue;
    // Both key parts must be present and non-empty, or the row is refused with strNoKey before any
    // statement runs.
    if (key.Size() != 2 || key.Part(0).toString().isEmpty() || key.Part(1).toString().isEmpty())
        throw EGridSaveError(Tx(QStringLiteral("strNoKey")));
    const QVariantMap keyParams{{":INT_LCNO", key.Part(0)}, {":INT_FORCEPLAN", key.Part(1)}};
    // DELETE then INSERT writes the row whether or not one was stored for the key, e.g. a member
    // shown only through the load's LEFT JOIN.
    ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM SCS_M_INTFORCETOD WHERE INT_LCNO = :INT_LCNO AND INT_FORCEPLAN = :INT_FORCEPLAN "),
                   keyParams);
    const QStringList stored = StoredColumns();
    QStringList params;
    QVariantMap values = keyParams;
    for (const QString &c : stored) {
        params << QLatin1Char(':') + c;
        values.insert(QLatin1Char(':') + c, NullIfEmpty(row[c]));
    }
    ExecSqlOrThrow(db,
                   QStringLiteral("INSERT INTO SCS_M_INTFORCETOD (INT_LCNO, INT_FORCEPLAN, %1) VALUES (:INT_LCNO, :INT_FORCEPLAN, %2)")
                       .arg(stored.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                   values);
}

TForceSaveResult SaveForcePlans(QSqlDatabase db, const QList<const TGridModel *> &pages)
{
    TForceSaveResult r;
    // A transaction the caller already holds open is joined, and it is neither committed nor
    // rolled back here.
    const bool own = !ConInTransaction(db);
    if (own && !ConStartTransaction(db)) {
        r.Ok = false;
        r.Error = db.lastError().text();
        return r;
    }
    for (int p = 0; p < pages.size(); ++p) {
        // The page's rows run inside this transaction, which the call leaves open.
        const TGridSaveResult s = SaveGridRows(*pages.at(p), db, [&](const TGridRow &row) { SaveForcePlanRow(db, row); });
        // One entry per page tried, with an empty key for a page that wrote no rows; pages after a
        // failed one get no entry.
        r.LastKeys << (s.Count > 0 ? s.LastKey : TRowKey());
        r.Count += s.Count;
        if (!s.Ok) {
            r.Ok = false;
            r.Error = s.Error;
            r.DbError = s.DbError;
            // FailedPage is 0-based; Count still includes rows from earlier pages, though rolling
            // back an own transaction undoes them.
            r.FailedPage = p;
            if (own)
                ConRollback(db);
            return r;
        }
    }
    // A failed commit is rolled back and reported with the connection's error text.
    if (own && !ConCommit(db)) {
        r.Ok = false;
        r.Error = db.lastError().text();
        ConRollback(db);
    }
    return r;
}

// ------------------------------------------------------------ TForceTodPlans

TForceTodPlans::TForceTodPlans()
{
    // One model per plan, all with the same columns and key; Page(plan) maps plan n to index n -
    // 1.
    for (int p = 0; p < Plans; ++p) {
        auto *m = new TGridModel;
        InitModel(m);
        FPages << m;
    }
    // Default connection; a caller may replace Connection or set ReadPages.
    Connection = [] { return DM->Con(); };
}

TForceTodPlans::~TForceTodPlans()
{
    // The object owns the pages, which is why the class deletes copying.
    qDeleteAll(FPages);
}

bool TForceTodPlans::Edited() const
{
    for (const TGridModel *m : FPages)
        if (m->HasChanges())
            return true;
    return false;
}

bool TForceTodPlans::FocusGroup(int saNo, QString *error)
{
    // The focus is taken before the question, so after a No FocusedGroup is the new group while
    // ShownGroup stays the old one.
    FFocused = saNo;
    // If there are edits and no ConfirmDiscard is set, the group change is refused.
    if (Edited() && !(ConfirmDiscard && ConfirmDiscard()))
        return false;
    return Reload(error) >= 0;
}

int TForceTodPlans::Reload(QString *error, QSqlError *sqlError)
{
    // ShownGroup follows the focus even when the load then fails, and the last error is cleared
    // first.
    FShown = FFocused;
    FLastLoadError = QSqlError();
    QString text;
    int n = -1;
    if (!ReadPages) {
        n = LoadForcePlans(Connection(), FPages, FFocused, &text, &FLastLoadError);
    } else {
        const int sa = FFocused;
        QSqlError e;
        if (ReadPages(
                FPages,
                [sa](QSqlDatabase db, const QList<TGridModel *> &pages, QSqlError *failure) {
                    return LoadForcePlans(db, pages, sa, nullptr, failure) >= 0;
                },
                &e))
            n = FPages.isEmpty() ? 0 : FPages.first()->RecordCount();
        else {
            // A failure with no database error is reported as a not-open error, so LastLoadError
            // is valid after every failure.
            FLastLoadError = e.isValid() ? e : NotOpenError();
            text = FLastLoadError.text();
        }
    }
    if (n < 0) {
        if (error)
            *error = text;
        if (sqlError)
            *sqlError = FLastLoadError;
    }
    return n;
}

TForceSaveResult TForceTodPlans::Save()
{
    QList<const TGridModel *> pages;
    for (const TGridModel *m : FPages)
        pages << m;
    TForceSaveResult r = SaveForcePlans(Connection(), pages);
    // Only a committed save reloads; after a failure the pages keep their edits and states, and
    // the result returned is that of the save alone.
    if (r.Ok)
        Reload();
    return r;
}

} // namespace ForceTod
