/*
 * Editing rules, loading and saving for an intersection's phase table (SCS_M_INTPHASE), and for
 * the time-plan grid that joins a group's cycle rows (SCS_M_SAAPLAN) with the intersection's split
 * rows (SCS_M_INTTPLAN). The phase grid has 16 fixed records, one for each phase 1..8 and ring A
 * or B. In the split grid, record 0 is cycle index 1 and each following trio of records shares
 * cycle indexes 2 to 6. The edit and paste functions keep the row state, the movement image and
 * the ring sums current. Saves go row by row through SaveGridRows, comparing stored values with
 * those read before writing. CopyPlan locks the source plan, checks it and each target against
 * what was read, and then rewrites the targets.
 */
#include "plans/TcdvTodUnit.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/grid/GridClipboard.h"
#include "core/grid/GridResources.h"
#include "core/db/SqlDialect.h"
#include "core/texts/siLang.h"
#include "foundation/DbConnection.h"

namespace TcdvTod {

namespace {

const QString kCheck = QStringLiteral("cxEditRepositoryCheckBoxItem");
const QString kKeyValue = TGridModel::KeyValueName;
const QString kState = TGridModel::StateName;

QString Tx(const QString &key)
{
    return siText(TextTable, key);
}

// A numbered value as the grids hold it: NULL as 0.
int IntOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

// Runs a query with named values; throws with the database's text.
void Exec(QSqlDatabase db, const QString &sql, const QVariantMap &params)
{
    ExecSqlOrThrow(db, sql, params);
}

// Parameter names come without the colon, and the colon is added when binding. On failure both
// outputs get the statement's error, and the caller returns before reading the query.
bool OpenQuery(QSqlQuery &q, const QString &sql, const QVariantMap &params, QString *error,
               QSqlError *sqlError = nullptr)
{
    q.setForwardOnly(true);
    const auto failed = [&] {
        // A closed connection leaves no error in Qt: StatementError gives it one.
        const QSqlError e = StatementError(q);
        if (error)
            *error = e.text();
        if (sqlError)
            *sqlError = e;
        return false;
    };
    if (!q.prepare(sql))
        return failed();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        return failed();
    return true;
}

const QStringList &PhasePlanValues()
{
    // These are the phase-timing values a virtual intersection never edits; SavePhaseRow writes
    // them as 0 for such a row.
    static const QStringList v{QStringLiteral("INT_MINSPLIT"),   QStringLiteral("INT_MAXSPLIT"),
                               QStringLiteral("INT_MDSCONTROL"), QStringLiteral("INT_MAINPHASE"),
                               QStringLiteral("INT_LANE"),       QStringLiteral("INT_FIXEDPHASE"),
                               QStringLiteral("INT_YELLOW"),     QStringLiteral("INT_EXTENDED"),
                               QStringLiteral("INT_ACTCONTROL"), QStringLiteral("INT_DUALFLAG")};
    return v;
}

QStringList SplitColumnsOfRing(QChar ring)
{
    // For example, ring 'A' gives INT_ASPLIT1 through INT_ASPLIT8, in phase order.
    QStringList out;
    for (int n = 1; n <= 8; ++n)
        out << QStringLiteral("INT_%1SPLIT%2").arg(ring).arg(n);
    return out;
}

// The message of a value outside its column's range.
QString RangeMessage(const TGridModel &model, int col, int lo, int hi)
{
    // The column caption and the two limits fill the placeholders of strPasteRefused, in that
    // order.
    return Tx(QStringLiteral("strPasteRefused")).arg(model.Column(col).Caption).arg(lo).arg(hi);
}

// Checks a number against the column's range; empty passes.
bool InRange(const TGridModel &model, int col, const QVariant &value, QString *message)
{
    // A column without a spin range reports {0, -1}, so here it takes any value. Emptiness is
    // tested before trimming, so a field of spaces is not treated as empty and fails the number
    // test. For example, with 0..255, " 12 " passes and "300" or "x" is refused.
    const auto range = ColumnRange(model, col);
    if (range.second < range.first || value.isNull() || value.toString().isEmpty())
        return true;
    bool ok = false;
    const int v = value.toString().trimmed().toInt(&ok);
    if (ok && v >= range.first && v <= range.second)
        return true;
    if (message)
        *message = RangeMessage(model, col, range.first, range.second);
    return false;
}

} // namespace

// ------------------------------------------------------------ plan classes

QStringList PlanClassEntries(TLcTypeEx type)
{
    // The lct2004 type gets two entries, the general plan and IDS_407. Every other type gets
    // seven, the general plan and IDS_408 to IDS_413.
    QStringList list{Tx(QStringLiteral("strGeneralPlan"))};
    if (type == lct2004)
        return list << Tx(QStringLiteral("IDS_407"));
    for (int i = 408; i <= 413; ++i)
        list << Tx(QStringLiteral("IDS_%1").arg(i));
    return list;
}

TPlanClassSetup SetupByLcType(TLcTypeEx type, const QStringList &current, int currentIndex)
{
    TPlanClassSetup out;
    out.Entries = current;
    // The list is rebuilt only when its size does not suit the type: lct2004 needs exactly two
    // entries, and the 2010 types are rebuilt from a two-entry list. Any other type keeps the
    // current entries.
    if (type == lct2004 && current.size() != 2) {
        out.Entries = PlanClassEntries(lct2004);
        out.Changed = true;
    } else if ((type == lct2010_3L || type == lct2010_4L) && current.size() == 2) {
        out.Entries = PlanClassEntries(type);
        out.Changed = true;
    }
    // An index that still fits the entries is kept; otherwise entry 1 is chosen. For example,
    // index 5 on a list rebuilt for lct2004 (two entries) becomes 1.
    out.Index = currentIndex >= 0 && currentIndex < out.Entries.size() ? currentIndex : 1;
    return out;
}

// ------------------------------------------------------------ phases

int GetMvmtImageIndex(const QVariant &movement)
{
    // A blank value, or one that does not read as a number (toInt gives 0), has no image.
    if (movement.isNull() || movement.toString().trimmed().isEmpty())
        return -1;
    const int m = movement.toInt();
    if (m <= 0)
        return -1;
    // Movements 1 to 8, 17 and 18 are their own image indexes. The others wrap as m % 9 + 1, so 9
    // gives 1, 12 gives 4 and 16 gives 8.
    if (m <= 8 || m == 17 || m == 18)
        return m;
    return m % 9 + 1;
}

QStringList PhaseVisibleColumns()
{
    // These 15 names are the load order and also the clipboard field order; PhaseRowText and
    // PastePhaseRow both depend on it.
    return {QStringLiteral("INT_PHASENO"), QStringLiteral("INT_RING"),      QStringLiteral("INT_FLOWNUMBER"),
            QStringLiteral("Mvmt"),        QStringLiteral("INT_MINSPLIT"),  QStringLiteral("INT_MAXSPLIT"),
            QStringLiteral("INT_MDSCONTROL"), QStringLiteral("INT_MAINPHASE"), QStringLiteral("INT_LANE"),
            QStringLiteral("INT_FIXEDPHASE"), QStringLiteral("INT_YELLOW"),  QStringLiteral("INT_EXTENDED"),
            QStringLiteral("INT_ACTCONTROL"), QStringLiteral("INT_DUALFLAG"), QStringLiteral("LINK_ID")};
}

TGridColumns PhaseColumns()
{
    // Each caption's text key is also set as the column's key, so Retranslate can find it again.
    auto cap = [](const QString &name) { return QStringLiteral("gtvPhase%1.Caption").arg(name); };
    auto col = [&](const QString &name) {
        TGridColumn c(name, Tx(cap(name)));
        c.Key(cap(name));
        return c;
    };
    auto check = [&](const QString &name) { return col(name).Ed(kCheck).W(70); };
    // The byte columns all share the spin range 0..255, which InRange and the paste checks
    // enforce.
    auto byte = [&](const QString &name) { return col(name).Range(0, 255).Right().W(70); };
    TGridColumns cols{
        col(QStringLiteral("INT_PHASENO")).RO().W(60),
        col(QStringLiteral("INT_RING")).RO().W(50).Choices({{1, QStringLiteral("A")}, {2, QStringLiteral("B")}}),
        // The movement mask ^([1-9]|1[0-8])$ is the range 1..18 of a number.
        col(QStringLiteral("INT_FLOWNUMBER")).Range(1, 18).Req().W(80),
        col(QStringLiteral("Mvmt")).RO().W(60),
        byte(QStringLiteral("INT_MINSPLIT")),
        byte(QStringLiteral("INT_MAXSPLIT")),
        check(QStringLiteral("INT_MDSCONTROL")),
        check(QStringLiteral("INT_MAINPHASE")),
        byte(QStringLiteral("INT_LANE")),
        check(QStringLiteral("INT_FIXEDPHASE")),
        byte(QStringLiteral("INT_YELLOW")),
        check(QStringLiteral("INT_EXTENDED")),
        check(QStringLiteral("INT_ACTCONTROL")),
        check(QStringLiteral("INT_DUALFLAG")),
        col(QStringLiteral("LINK_ID")).Max(10).W(100),
    };
    return cols;
}

void InitPhaseGrid(TGridModel *model)
{
    // Columns are set only the first time, so reloading keeps the columns and captions the model
    // already holds.
    if (model->ColumnCount() == 0)
        model->SetColumns(PhaseColumns());
    InitPhaseTableView(model, model->ColumnIndex(QStringLiteral("INT_PHASENO")),
                       model->ColumnIndex(QStringLiteral("INT_RING")), 16, model->StateIdx());
}

int LoadPhaseGrid(QSqlDatabase db, TGridModel *model, int lcNo, int planClass, int mainLcNo, QString *error,
                  QSqlError *sqlError, QList<QVariantMap> *virtualRows)
{
    // The phase rows of this intersection's virtual intersections as read, whole: what
    // a delete of one of its rows compares before it deletes theirs.
    QList<QVariantMap> virtuals;
    if (virtualRows) {
        QSqlQuery v(db);
        if (!OpenQuery(
                v,
                QStringLiteral("SELECT * FROM SCS_M_INTPHASE WHERE INT_LCNO IN (SELECT INT_LCNO FROM SCS_M_INTLC "
                               "WHERE MAIN_LCNO = :MAIN_LCNO) AND INT_PLANCLSS = :INT_PLANCLSS"),
                {{QStringLiteral("MAIN_LCNO"), lcNo}, {QStringLiteral("INT_PLANCLSS"), planClass}}, error, sqlError))
            return -1;
        while (v.next()) {
            QVariantMap row;
            const QSqlRecord r = v.record();
            for (int i = 0; i < r.count(); ++i)
                row.insert(r.fieldName(i).toUpper(), r.value(i));
            virtuals << row;
        }
    }
    QSqlQuery q(db);
    QString sql;
    QVariantMap params;
    // A main intersection reads its own rows. OWN_LCNO repeats INT_LCNO and is never NULL there,
    // so every row gets a key.
    if (mainLcNo <= 0) {
        sql = QStringLiteral(
            "SELECT INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER, INT_MINSPLIT, INT_MAXSPLIT, "
            "INT_MDSCONTROL, INT_MAINPHASE, INT_LANE, INT_FIXEDPHASE, INT_YELLOW, INT_EXTENDED, INT_ACTCONTROL, "
            "INT_DUALFLAG, LINK_ID, INT_LCNO AS OWN_LCNO FROM SCS_M_INTPHASE WHERE INT_LCNO = :INT_LCNO AND "
            "INT_PLANCLSS = :INT_PLANCLSS ORDER BY INT_PHASENO, INT_RING");
        params = {{QStringLiteral("INT_LCNO"), lcNo}, {QStringLiteral("INT_PLANCLSS"), planClass}};
    } else {
        // The main intersection's rows with the virtual one's own movement and link.
        // OWN_LCNO is NULL where the virtual intersection has no row of its own:
        // such a row has no key, so an edit inserts it.
        sql = QStringLiteral(
            "SELECT COALESCE(P2.INT_LCNO, :VIRT_LCNO) AS INT_LCNO, P1.INT_PLANCLSS, P1.INT_PHASENO, P1.INT_RING, "
            "COALESCE(P2.INT_FLOWNUMBER, P1.INT_FLOWNUMBER) AS INT_FLOWNUMBER, P1.INT_MINSPLIT, P1.INT_MAXSPLIT, "
            "P1.INT_MDSCONTROL, P1.INT_MAINPHASE, P1.INT_LANE, P1.INT_FIXEDPHASE, P1.INT_YELLOW, P1.INT_EXTENDED, "
            "P1.INT_ACTCONTROL, P1.INT_DUALFLAG, P2.LINK_ID, P2.INT_LCNO AS OWN_LCNO "
            "FROM SCS_M_INTPHASE P1 LEFT JOIN SCS_M_INTPHASE P2 ON P2.INT_LCNO = :OWN_LCNO "
            "AND P2.INT_PLANCLSS = P1.INT_PLANCLSS AND P2.INT_PHASENO = P1.INT_PHASENO AND P2.INT_RING = P1.INT_RING "
            "WHERE P1.INT_LCNO = :V_LCNO AND P1.INT_PLANCLSS = :INT_PLANCLSS ORDER BY P1.INT_PHASENO, P1.INT_RING");
        // The virtual intersection's number fills both the COALESCE default and the join on its
        // own rows, while mainLcNo selects the main intersection's phase rows.
        params = {{QStringLiteral("VIRT_LCNO"), lcNo},
                  {QStringLiteral("OWN_LCNO"), lcNo},
                  {QStringLiteral("V_LCNO"), mainLcNo},
                  {QStringLiteral("INT_PLANCLSS"), planClass}};
    }
    // The grid is prepared only once its rows are read: a failed read leaves it as it was.
    if (!OpenQuery(q, sql, params, error, sqlError))
        return -1;
    model->BeginUpdate();
    InitPhaseGrid(model);
    model->SetZeroReadForNull(true); // (a stored NULL is shown, and read back, as 0)
    int placed = 0;
    const QStringList names = PhaseVisibleColumns();
    while (q.next()) {
        const int phase = q.value(QStringLiteral("INT_PHASENO")).toInt();
        const int ring = q.value(QStringLiteral("INT_RING")).toInt();
        // Phase numbers outside 1..8 and rings outside 1..2 are neither placed nor counted.
        if (phase < 1 || phase > 8 || ring < 1 || ring > 2)
            continue; // no place in the grid
        // The record is (phase - 1) * 2 + ring - 1; for example, phase 3 in ring B goes to record
        // 5.
        const int rec = (phase - 1) * 2 + ring - 1;
        for (const QString &name : names) {
            const int col = model->ColumnIndex(name);
            // The movement image is derived from the flow number, LINK_ID is kept as text or NULL,
            // and every other column stores 0 for a NULL.
            if (name == QLatin1String("Mvmt"))
                model->SetValue(rec, col, GetMvmtImageIndex(q.value(QStringLiteral("INT_FLOWNUMBER"))));
            else if (name == QLatin1String("LINK_ID"))
                model->SetValue(rec, col, q.value(name).isNull() ? QVariant() : q.value(name).toString());
            else
                model->SetValue(rec, col, IntOf(q.value(name)));
        }
        // A row with no stored row of its own gets no key, and SavePhaseRow inserts such a row
        // when it is edited.
        const bool own = !q.value(QStringLiteral("OWN_LCNO")).isNull();
        model->SetKeyValue(rec, own ? TRowKey{q.value(QStringLiteral("INT_LCNO")).toInt(),
                                              q.value(QStringLiteral("INT_PLANCLSS")).toInt(), phase, ring}
                                    : TRowKey());
        model->SetState(rec, RowState::Unchanged);
        ++placed;
    }
    model->EndUpdate();
    // The virtual rows are handed back only after a successful read.
    if (virtualRows)
        *virtualRows = virtuals;
    return placed;
}

bool PhaseCellEditable(const TGridModel &model, int rec, int col, bool isVirtual)
{
    // A column outside the model is never editable, and neither are the phase, ring, image, key or
    // state columns.
    if (col < 0 || col >= model.ColumnCount())
        return false;
    const QString name = model.Column(col).Name;
    if (name == QLatin1String("INT_PHASENO") || name == QLatin1String("INT_RING") || name == QLatin1String("Mvmt")
        || name == kKeyValue || name == kState)
        return false;
    // A virtual intersection may change only its movement (flow number) and its link.
    if (isVirtual)
        return name == QLatin1String("INT_FLOWNUMBER") || name == QLatin1String("LINK_ID");
    // The dual flag is editable only on odd phases 1, 3, 5 and 7; for example, phase 4 is refused.
    if (name == QLatin1String("INT_DUALFLAG")) {
        const QVariant phase = model.Value(rec, QStringLiteral("INT_PHASENO"));
        return !phase.isNull() && phase.toInt() % 2 == 1;
    }
    return true;
}

QPair<int, int> ColumnRange(const TGridModel &model, int col)
{
    // {0, -1} marks a column with no spin range, and InRange lets any value through for such a
    // column.
    if (col < 0 || col >= model.ColumnCount() || !model.Column(col).Spin)
        return {0, -1};
    return {int(model.Column(col).SpinMin), int(model.Column(col).SpinMax)};
}

void PhaseCellEdited(TGridModel *model, int rec, int col)
{
    // The row state is recomputed from the key and the values, and the movement image follows the
    // flow number.
    model->SetState(rec, GetStateVal(model, rec, model->StateIdx(), model->KeyValueIdx()));
    if (model->Column(col).Name == QLatin1String("INT_FLOWNUMBER"))
        model->SetValue(rec, model->ColumnIndex(QStringLiteral("Mvmt")), GetMvmtImageIndex(model->Value(rec, col)));
}

TEditResult EditPhaseCell(TGridModel *model, int rec, int col, const QVariant &value, bool isVirtual)
{
    TEditResult r;
    // Any cell that cannot be edited is refused with the strVirtualReadOnly text.
    if (!PhaseCellEditable(*model, rec, col, isVirtual)) {
        r.Ok = false;
        r.Message = Tx(QStringLiteral("strVirtualReadOnly"));
        return r;
    }
    if (!InRange(*model, col, value, &r.Message)) {
        r.Ok = false;
        return r;
    }
    QVariant v = value;
    // A spin column stores empty text as NULL and anything else as an integer.
    if (model->Column(col).Spin && !v.isNull())
        v = v.toString().isEmpty() ? QVariant() : QVariant(v.toInt());
    // Writing the same non-null value again changes nothing, so the row state is left alone; a
    // NULL written over a NULL still goes through SetValue.
    if (model->Value(rec, col) == v && !model->Value(rec, col).isNull())
        return r;
    model->SetValue(rec, col, v);
    PhaseCellEdited(model, rec, col);
    return r;
}

QString PhaseRowText(const TGridModel &model, int rec)
{
    // The fields come in PhaseVisibleColumns order, which is the order PastePhaseRow reads them
    // in.
    QList<int> cols;
    for (const QString &n : PhaseVisibleColumns())
        cols << model.ColumnIndex(n);
    return GridRowToClipboardText(model, rec, cols);
}

TEditResult PastePhaseRow(TGridModel *model, int rec, const QString &text, bool isVirtual, bool *applied)
{
    TEditResult r;
    if (applied)
        *applied = false;
    const QStringList fields = ClipboardRowFields(text);
    const QStringList names = PhaseVisibleColumns();
    // A text without exactly 15 fields, or a record outside the grid, is ignored: the result is Ok
    // and applied stays false.
    if (rec < 0 || rec >= model->RecordCount() || fields.size() != names.size())
        return r;
    // First every field is checked; a refused paste leaves the row as it was.
    QVariantMap values;
    for (int i = 0; i < names.size(); ++i) {
        const int col = model->ColumnIndex(names[i]);
        // Columns that cannot be edited are skipped rather than refused, so a virtual intersection
        // takes only the movement and the link from a full row.
        if (!PhaseCellEditable(*model, rec, col, isVirtual))
            continue;
        QVariant v;
        if (IsCheckColumn(*model, col))
            v = CheckFieldValue(fields[i]);
        else if (names[i] == QLatin1String("INT_FLOWNUMBER")) {
            // The flow number must read as 1..18 exactly. For example, "7" and "18" pass, while
            // "0", "19" and "07" are refused.
            static const QRegularExpression mask(QStringLiteral("^([1-9]|1[0-8])$"));
            if (!fields[i].isEmpty() && !mask.match(fields[i]).hasMatch()) {
                r.Ok = false;
                r.Message = RangeMessage(*model, col, 1, 18);
                return r;
            }
            v = fields[i].isEmpty() ? QVariant() : QVariant(fields[i].toInt());
        } else if (model->Column(col).Spin) {
            v = SpinFieldValue(fields[i]);
            if (!InRange(*model, col, v, &r.Message)) {
                r.Ok = false;
                return r;
            }
        } else
            v = fields[i];
        values.insert(names[i], v);
    }
    // The checked values are applied in one update, then the movement image and the row state are
    // recomputed once.
    model->BeginUpdate();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        model->SetValue(rec, model->ColumnIndex(it.key()), it.value());
    model->SetValue(rec, model->ColumnIndex(QStringLiteral("Mvmt")),
                    GetMvmtImageIndex(model->Value(rec, QStringLiteral("INT_FLOWNUMBER"))));
    model->SetState(rec, GetStateVal(model, rec, model->StateIdx(), model->KeyValueIdx()));
    model->EndUpdate();
    if (applied)
        *applied = true;
    return r;
}

TGridCheckResult CheckPhaseRows(const TGridModel &model)
{
    // The grid kit's own check runs first, over the flow-number column. Only a row set that passes
    // it goes on to the duplicate test.
    TGridCheckResult r = CheckGridRows(model, {}, {model.ColumnIndex(QStringLiteral("INT_FLOWNUMBER"))},
                                       model.StateIdx(), false);
    if (!r.Ok)
        return r;
    const int phaseCol = model.ColumnIndex(QStringLiteral("INT_PHASENO"));
    const int ringCol = model.ColumnIndex(QStringLiteral("INT_RING"));
    // Each record whose phase text is not empty is compared with every other record by its phase
    // and ring text joined together. The first record found with a twin is reported on the phase
    // column.
    for (int j = 0; j < model.RecordCount(); ++j) {
        if (model.Text(j, phaseCol).isEmpty())
            continue;
        const QString a = model.Text(j, phaseCol) + model.Text(j, ringCol);
        for (int k = 0; k < model.RecordCount(); ++k) {
            if (k != j && model.Text(k, phaseCol) + model.Text(k, ringCol) == a) {
                r.Ok = false;
                r.Problem = TGridCheckResult::Duplicate;
                r.Record = j;
                r.Column = phaseCol;
                return r;
            }
        }
    }
    return r;
}

void SavePhaseRow(QSqlDatabase db, const TGridRow &row, int lcNo, int planClass, bool isVirtual,
                  const QList<QVariantMap> &virtualRows, const TGridModel *model)
{
    QVariantMap values;
    // NULL values are written as 0. A virtual intersection writes 0 for every timing value, and an
    // empty LINK_ID is written as NULL.
    values.insert(QStringLiteral("INT_PHASENO"), IntOf(row[QStringLiteral("INT_PHASENO")]));
    values.insert(QStringLiteral("INT_RING"), IntOf(row[QStringLiteral("INT_RING")]));
    values.insert(QStringLiteral("INT_FLOWNUMBER"), IntOf(row[QStringLiteral("INT_FLOWNUMBER")]));
    for (const QString &n : PhasePlanValues())
        values.insert(n, isVirtual ? 0 : IntOf(row[n]));
    values.insert(QStringLiteral("LINK_ID"), NullIfEmpty(row.Text(QStringLiteral("LINK_ID"))));

    // The key parts are intersection number, plan class, phase and ring, in that order; they were
    // set when the row was read.
    auto keyParams = [&row]() {
        return QVariantMap{{QStringLiteral("KEY_INT_LCNO"), row.KeyValue.Part(0)},
                           {QStringLiteral("KEY_INT_PLANCLSS"), row.KeyValue.Part(1)},
                           {QStringLiteral("KEY_INT_PHASENO"), row.KeyValue.Part(2)},
                           {QStringLiteral("KEY_INT_RING"), row.KeyValue.Part(3)}};
    };
    const QString keyWhere = QStringLiteral(
        "INT_PLANCLSS = :KEY_INT_PLANCLSS AND INT_PHASENO = :KEY_INT_PHASENO AND INT_RING = :KEY_INT_RING");

    if (row.IsDeleted()) {
        // A row that was never stored has nothing to delete.
        if (row.KeyValue.IsEmpty())
            return; // never stored
        // The virtual intersections' rows of the phase and ring go with it: compared as
        // read with the grid, a change of theirs named in the one question, the answer
        // shared with this row.
        const QString virtualsWhere = QStringLiteral("INT_LCNO IN (SELECT INT_LCNO FROM SCS_M_INTLC "
                                                     "WHERE MAIN_LCNO = :KEY_INT_LCNO) AND ")
            + keyWhere;
        TStoredSet virtuals;
        virtuals.Table = QStringLiteral("SCS_M_INTPHASE");
        virtuals.Where = virtualsWhere;
        const QVariantMap key = keyParams();
        // TStoredSet wants its parameter names with the colon already attached.
        for (auto it = key.cbegin(); it != key.cend(); ++it)
            virtuals.Params.insert(QLatin1Char(':') + it.key(), it.value());
        virtuals.Key = {QStringLiteral("INT_LCNO")};
        // Only the virtual rows read for the same plan class, phase and ring form the set the
        // database is compared with.
        for (const QVariantMap &v : virtualRows)
            if (IntOf(v.value(QStringLiteral("INT_PLANCLSS"))) == IntOf(row.KeyValue.Part(1))
                && IntOf(v.value(QStringLiteral("INT_PHASENO"))) == IntOf(row.KeyValue.Part(2))
                && IntOf(v.value(QStringLiteral("INT_RING"))) == IntOf(row.KeyValue.Part(3)))
                virtuals.AsRead << v;
        virtuals.Name
            = Tx(QStringLiteral("strVirtualPhases")).arg(IntOf(row.KeyValue.Part(2))).arg(IntOf(row.KeyValue.Part(3)));
        virtuals.Model = model;
        virtuals.Record = row.Record;
        const bool virtualsAsRead = CompareStoredSet(db, virtuals);
        // The main intersection's row is always deleted. The virtual intersections' rows go too
        // only when their comparison says they are as read.
        Exec(db, QStringLiteral("DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = :KEY_INT_LCNO AND ") + keyWhere, key);
        if (virtualsAsRead)
            Exec(db, QStringLiteral("DELETE FROM SCS_M_INTPHASE WHERE ") + virtualsWhere, key);
        return;
    }
    // A modified row with a key updates its stored row in place, including the phase and ring.
    if (row.IsModified() && !row.KeyValue.IsEmpty()) {
        QVariantMap p = values;
        p.insert(keyParams());
        Exec(db,
             QStringLiteral("UPDATE SCS_M_INTPHASE SET INT_PHASENO = :INT_PHASENO, INT_RING = :INT_RING, "
                            "INT_FLOWNUMBER = :INT_FLOWNUMBER, INT_MINSPLIT = :INT_MINSPLIT, INT_MAXSPLIT = :INT_MAXSPLIT, "
                            "INT_MDSCONTROL = :INT_MDSCONTROL, INT_MAINPHASE = :INT_MAINPHASE, INT_LANE = :INT_LANE, "
                            "INT_FIXEDPHASE = :INT_FIXEDPHASE, INT_YELLOW = :INT_YELLOW, INT_EXTENDED = :INT_EXTENDED, "
                            "INT_ACTCONTROL = :INT_ACTCONTROL, INT_DUALFLAG = :INT_DUALFLAG, LINK_ID = :LINK_ID "
                            "WHERE INT_LCNO = :KEY_INT_LCNO AND ")
                 + keyWhere,
             p);
        return;
    }
    // Inserted, or modified without a stored row (a virtual intersection's row
    // shown from its main intersection): the row is inserted.
    QVariantMap p = values;
    p.insert(QStringLiteral("INT_LCNO"), lcNo);
    p.insert(QStringLiteral("INT_PLANCLSS"), planClass);
    Exec(db,
         QStringLiteral("INSERT INTO SCS_M_INTPHASE ( INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER, "
                        "INT_MINSPLIT, INT_MAXSPLIT, INT_MDSCONTROL, INT_MAINPHASE, INT_LANE, INT_FIXEDPHASE, INT_YELLOW, "
                        "INT_EXTENDED, INT_ACTCONTROL, INT_DUALFLAG, LINK_ID )VALUES( :INT_LCNO, :INT_PLANCLSS, "
                        ":INT_PHASENO, :INT_RING, :INT_FLOWNUMBER, :INT_MINSPLIT, :INT_MAXSPLIT, :INT_MDSCONTROL, "
                        ":INT_MAINPHASE, :INT_LANE, :INT_FIXEDPHASE, :INT_YELLOW, :INT_EXTENDED, :INT_ACTCONTROL, "
                        ":INT_DUALFLAG, :LINK_ID )"),
         p);
    // The virtual intersections of this one get the row with the same movement,
    // unless any of them has it already.
    const QVariantMap cascade{{QStringLiteral("MAIN_LCNO"), lcNo},
                              {QStringLiteral("INT_PLANCLSS"), planClass},
                              {QStringLiteral("INT_PHASENO"), values[QStringLiteral("INT_PHASENO")]},
                              {QStringLiteral("INT_RING"), values[QStringLiteral("INT_RING")]}};
    QSqlQuery q(db);
    QString error;
    // Any failure of the count query ends the save with its error.
    if (!OpenQuery(q,
                   QStringLiteral("SELECT COUNT(*) AS CNT FROM SCS_M_INTPHASE WHERE INT_LCNO IN (SELECT INT_LCNO FROM "
                                  "SCS_M_INTLC WHERE MAIN_LCNO = :MAIN_LCNO) AND INT_PLANCLSS = :INT_PLANCLSS AND "
                                  "INT_PHASENO = :INT_PHASENO AND INT_RING = :INT_RING"),
                   cascade, &error))
        throw EGridSaveError(error);
    // The cascaded rows carry only the key columns and the flow number; every other column is left
    // to the table.
    if (q.next() && q.value(0).toInt() == 0) {
        QVariantMap c = cascade;
        c.insert(QStringLiteral("INT_FLOWNUMBER"), values[QStringLiteral("INT_FLOWNUMBER")]);
        Exec(db,
             QStringLiteral("INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER) "
                            "SELECT INT_LCNO, :INT_PLANCLSS, :INT_PHASENO, :INT_RING, :INT_FLOWNUMBER FROM SCS_M_INTLC "
                            "WHERE MAIN_LCNO = :MAIN_LCNO"),
             c);
    }
}

TGridSaveResult SavePhases(QSqlDatabase db, const TGridModel &model, int lcNo, int planClass, bool isVirtual,
                           const QList<QVariantMap> &virtualRows)
{
    // Every row goes to SavePhaseRow with the same intersection, plan class and virtual rows. The
    // keyless mode lets keyless modified rows, such as a virtual intersection's rows shown from
    // its main, reach the insert branch.
    return SaveGridRows(
        model, db, [&](const TGridRow &row) { SavePhaseRow(db, row, lcNo, planClass, isVirtual, virtualRows, &model); },
        TKeylessRows::SkipDeletedPassModified);
}

// ------------------------------------------------------------ time plans

int CycleIndexOfRecord(int rec)
{
    // Record 0 is cycle index 1, and each following trio shares one: records 1..3 give 2, 4..6
    // give 3, and 13..15 give 6. A negative record gives 1.
    return rec <= 0 ? 1 : (rec - 1) / 3 + 2;
}

bool IsCycleRecord(int rec)
{
    // The first record of each cycle, meaning records 0, 1, 4, 7, 10 and 13, holds the cycle's own
    // values.
    return rec == 0 || (rec >= 1 && rec <= 13 && (rec - 1) % 3 == 0);
}

bool CopiesCycleDown(int rec)
{
    // Records 1, 4, 7, 10 and 13 pass their cycle values to the two records below; record 0 has no
    // record sharing its cycle.
    return rec >= 1 && IsCycleRecord(rec);
}

QStringList SplitVisibleColumns()
{
    // The 26 fields are 7 leading columns, sixteen ring splits interleaved A1, B1 through A8, B8,
    // then the two sums and the offset. This is the clipboard order for SplitRowText and
    // PasteSplitRow.
    QStringList out{QStringLiteral("SA_APLANINDEX"),  QStringLiteral("SA_CYCLELENGTH"),
                    QStringLiteral("SA_IORATIO"),     QStringLiteral("SA_ACTIVE"),
                    QStringLiteral("INT_TPLANINDEX"), QStringLiteral("CaptionARing"),
                    QStringLiteral("CaptionBRing")};
    for (int n = 1; n <= 8; ++n)
        out << QStringLiteral("INT_ASPLIT%1").arg(n) << QStringLiteral("INT_BSPLIT%1").arg(n);
    out << QStringLiteral("SumA") << QStringLiteral("SumB") << QStringLiteral("INT_OFFSET");
    return out;
}

bool IsCycleColumn(const QString &name)
{
    return name == QLatin1String("SA_CYCLELENGTH") || name == QLatin1String("SA_IORATIO")
        || name == QLatin1String("SA_ACTIVE");
}

int SplitPhaseSlot(int phase)
{
    // Phases 1 to 8 take header slots 7 to 14, after the seven leading slots 0 to 6, and the sums
    // sit in slot 15.
    return 6 + phase;
}

TGridColumns SplitColumns()
{
    auto cap = [](const QString &name) { return QStringLiteral("gtvSplit%1.Caption").arg(name); };
    auto col = [&](const QString &name) {
        TGridColumn c(name, Tx(cap(name)));
        c.Key(cap(name));
        c.Band = c.Caption;
        return c;
    };
    // Each time-plan row is drawn on two lines, ring A above ring B; the row's
    // own values are two lines high. Slots in band order: cycle index, cycle,
    // I/O ratio, use, split index, ring, offset, phases 1..8, total. The column
    // order (the row clipboard's field order) stays as it is.
    TGridColumns cols{
        col(QStringLiteral("SA_APLANINDEX")).RO().W(76).At(0, 0, 2),
        col(QStringLiteral("SA_CYCLELENGTH")).Range(0, 255).Req().W(50).At(0, 1, 2),
        col(QStringLiteral("SA_IORATIO")).Range(0, 255).W(76).At(0, 2, 2),
        col(QStringLiteral("SA_ACTIVE")).Ed(kCheck).W(50).At(0, 3, 2),
        col(QStringLiteral("INT_TPLANINDEX")).RO().Req().W(76).At(0, 4, 2),
        col(QStringLiteral("CaptionARing")).RO().W(40).At(0, 5),
        col(QStringLiteral("CaptionBRing")).RO().W(40).At(1, 5),
    };
    const QString phaseBand = Tx(QStringLiteral("bndPhase.Caption"));
    for (int n = 1; n <= 8; ++n) {
        for (QChar ring : {QLatin1Char('A'), QLatin1Char('B')}) {
            TGridColumn c(QStringLiteral("INT_%1SPLIT%2").arg(ring).arg(n), QStringLiteral("%1%2").arg(ring).arg(n));
            // Ring A's split goes on the top line of the row and ring B's on the bottom line, in
            // the phase's slot under the shared phase band.
            c.Range(0, 255).W(36).InBand(phaseBand).At(ring == QLatin1Char('A') ? 0 : 1, SplitPhaseSlot(n));
            cols << c;
        }
    }
    cols << col(QStringLiteral("SumA")).RO().W(44).At(0, 15) << col(QStringLiteral("SumB")).RO().W(44).At(1, 15)
         << col(QStringLiteral("INT_OFFSET")).Range(0, 255).Right().W(50).At(0, 6, 2);
    // ValidateSplits writes its mark into this hidden column.
    cols << TGridColumn(QStringLiteral("Validate")).Hidden();
    return cols;
}

void InitSplitGrid(TGridModel *model)
{
    if (model->ColumnCount() == 0)
        model->SetColumns(SplitColumns());
    // a row is named by its split index (the rows of one cycle show its values alike)
    model->SetPrimaryKeys({QStringLiteral("INT_TPLANINDEX")});
    InitTableView(model, model->ColumnIndex(QStringLiteral("INT_TPLANINDEX")), model->StateIdx(), 16);
    for (int rec = 0; rec < 16; ++rec) {
        // The ring captions and each record's cycle index are constants of the grid, so they are
        // written at every init.
        model->SetValue(rec, model->ColumnIndex(QStringLiteral("CaptionARing")), QStringLiteral("A"));
        model->SetValue(rec, model->ColumnIndex(QStringLiteral("CaptionBRing")), QStringLiteral("B"));
        model->SetValue(rec, model->ColumnIndex(QStringLiteral("SA_APLANINDEX")), CycleIndexOfRecord(rec));
    }
}

bool LoadSplitGrid(QSqlDatabase db, TGridModel *model, int lcNo, int saNo, int plan, int mainLcNo, QString *error,
                   QSqlError *sqlError)
{
    // Both statements run before the grid is prepared: a failed read leaves it as it was.
    QSqlQuery cycles(db);
    // The cycle rows are keyed by group and read as they are. The split rows come from the main
    // intersection when this one is virtual.
    if (!OpenQuery(cycles,
                   QStringLiteral("SELECT SA_NO, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE FROM SCS_M_SAAPLAN "
                                  "WHERE SA_NO = :SA_NO AND SA_APLAN = :SA_APLAN"),
                   {{QStringLiteral("SA_NO"), saNo}, {QStringLiteral("SA_APLAN"), plan}}, error, sqlError))
        return false;
    // COALESCE makes a NULL split count as 0 in each ring's stored sum.
    QStringList sums[2];
    for (int n = 1; n <= 8; ++n) {
        sums[0] << QStringLiteral("COALESCE(INT_ASPLIT%1,0)").arg(n);
        sums[1] << QStringLiteral("COALESCE(INT_BSPLIT%1,0)").arg(n);
    }
    const QString sql = QStringLiteral("SELECT INT_LCNO, INT_TPLAN, INT_TPLANINDEX, %1, %2, INT_OFFSET, %3 AS SUM_ASPLIT, "
                                       "%4 AS SUM_BSPLIT FROM SCS_M_INTTPLAN T WHERE INT_LCNO = :INT_LCNO AND "
                                       "INT_TPLAN = :INT_TPLAN ORDER BY INT_TPLANINDEX")
                            .arg(SplitColumnsOfRing(QLatin1Char('A')).join(QStringLiteral(", ")),
                                 SplitColumnsOfRing(QLatin1Char('B')).join(QStringLiteral(", ")),
                                 sums[0].join(QLatin1Char('+')), sums[1].join(QLatin1Char('+')));
    QSqlQuery q(db);
    if (!OpenQuery(q, sql, {{QStringLiteral("INT_LCNO"), mainLcNo > 0 ? mainLcNo : lcNo}, {QStringLiteral("INT_TPLAN"), plan}},
                   error, sqlError))
        return false;
    model->BeginUpdate();
    InitSplitGrid(model);
    model->SetZeroReadForNull(true); // (a stored NULL is shown, and read back, as 0)
    while (cycles.next()) {
        const int k = cycles.value(QStringLiteral("SA_APLANINDEX")).toInt();
        QList<int> recs;
        // Cycle index k fills records 3k - 5 to 3k - 3 (k = 2 gives 1, 2 and 3; k = 6 gives 13, 14
        // and 15), and k = 1 fills record 0. Any other index has no place in the grid.
        if (k == 1)
            recs << 0;
        else if (k >= 2 && k <= 6)
            recs << 3 * k - 5 << 3 * k - 4 << 3 * k - 3;
        for (int rec : recs) {
            for (const QString &n : {QStringLiteral("SA_CYCLELENGTH"), QStringLiteral("SA_IORATIO"),
                                     QStringLiteral("SA_ACTIVE")})
                model->SetValue(rec, model->ColumnIndex(n), IntOf(cycles.value(n)));
            // A cycle record's key is (lcNo, plan, record + 1). A stored split row at the same
            // index replaces it with its own key below.
            model->SetKeyValue(rec, TRowKey{lcNo, plan, rec + 1});
        }
    }
    while (q.next()) {
        const int index = q.value(QStringLiteral("INT_TPLANINDEX")).toInt();
        if (index < 1 || index > 16)
            continue; // no place in the grid
        // Split index n goes to record n - 1, so index 1 shares record 0 with cycle index 1.
        const int rec = index - 1;
        for (const QString &n : SplitColumnsOfRing(QLatin1Char('A')) + SplitColumnsOfRing(QLatin1Char('B'))
                 + QStringList{QStringLiteral("INT_OFFSET")})
            model->SetValue(rec, model->ColumnIndex(n), IntOf(q.value(n)));
        model->SetValue(rec, model->ColumnIndex(QStringLiteral("SumA")), IntOf(q.value(QStringLiteral("SUM_ASPLIT"))));
        model->SetValue(rec, model->ColumnIndex(QStringLiteral("SumB")), IntOf(q.value(QStringLiteral("SUM_BSPLIT"))));
        model->SetKeyValue(rec, TRowKey{q.value(QStringLiteral("INT_LCNO")).toInt(),
                                        q.value(QStringLiteral("INT_TPLAN")).toInt(), index});
        // Only records with a stored split row are marked Unchanged here.
        model->SetState(rec, RowState::Unchanged);
    }
    model->EndUpdate();
    return true;
}

bool SplitCellEditable(int rec, const QString &column, bool isVirtual)
{
    // Only splits, the offset and the three cycle columns can be edited at all, and a virtual
    // intersection edits none of them.
    const bool split = column.startsWith(QLatin1String("INT_ASPLIT")) || column.startsWith(QLatin1String("INT_BSPLIT"));
    const bool cycle = IsCycleColumn(column);
    if (!split && !cycle && column != QLatin1String("INT_OFFSET"))
        return false;
    if (isVirtual)
        return false;
    // The cycle columns can be edited only on a cycle's first record, because the two records
    // below it copy from it.
    return !cycle || IsCycleRecord(rec);
}

int SumSplits(const TGridModel &model, int rec, int ring)
{
    int sum = 0;
    // Ring 1 sums ring A's eight splits and any other ring number sums ring B's, with NULL counted
    // as 0.
    for (const QString &n : SplitColumnsOfRing(ring == 1 ? QLatin1Char('A') : QLatin1Char('B')))
        sum += IntOf(model.Value(rec, n));
    return sum;
}

QPair<int, int> SplitEditorRange(const TGridModel &phases, const QString &splitColumn, int *phaseRec)
{
    if (phaseRec)
        *phaseRec = -1;
    static const QRegularExpression re(QStringLiteral("^INT_([AB])SPLIT([1-8])$"));
    const auto match = re.match(splitColumn);
    if (!match.hasMatch())
        return {0, 0};
    // The column name must be INT_ASPLIT or INT_BSPLIT followed by 1..8; any other name gives {0,
    // 0} and phaseRec -1.
    const int ring = match.captured(1) == QLatin1String("A") ? 1 : 2;
    const int phase = match.captured(2).toInt();
    for (int rec = 0; rec < phases.RecordCount(); ++rec) {
        if (phases.Value(rec, QStringLiteral("INT_PHASENO")).toInt() != phase
            || phases.Value(rec, QStringLiteral("INT_RING")).toInt() != ring)
            continue;
        if (phaseRec)
            *phaseRec = rec;
        // The range is the phase row's minimum and maximum split, each plus its yellow time. For
        // example, min 10, max 40 and yellow 3 give 13..43.
        const int yellow = IntOf(phases.Value(rec, QStringLiteral("INT_YELLOW")));
        return {IntOf(phases.Value(rec, QStringLiteral("INT_MINSPLIT"))) + yellow,
                IntOf(phases.Value(rec, QStringLiteral("INT_MAXSPLIT"))) + yellow};
    }
    return {0, 0};
}

QString SplitColumnOfPhaseRow(const TGridModel &phases, int rec)
{
    if (rec < 0 || rec >= phases.RecordCount())
        return {};
    bool okPhase = false;
    bool okRing = false;
    const int phase = phases.Value(rec, QStringLiteral("INT_PHASENO")).toInt(&okPhase);
    const int ring = phases.Value(rec, QStringLiteral("INT_RING")).toInt(&okRing);
    // A phase or ring that does not read as a number, or lies outside 1..8 or 1..2, has no split
    // column. For example, phase 3 in ring 2 gives INT_BSPLIT3.
    if (!okPhase || !okRing || phase < 1 || phase > 8 || ring < 1 || ring > 2)
        return {};
    return QStringLiteral("INT_%1SPLIT%2").arg(ring == 1 ? QLatin1Char('A') : QLatin1Char('B')).arg(phase);
}

QColor PhaseCellBackground(const TGridModel &phases, int rec, int col, int focusedRec, int focusedCol,
                           bool isVirtual)
{
    const auto styleColour = [](const char *name) {
        const TGridStyle *style = GridResources::Style(QString::fromLatin1(name));
        // A style that is not found gives an invalid colour, which is the same as the grid's
        // default background.
        return style ? style->Background : QColor();
    };
    if (col < 0 || col >= phases.columnCount())
        return {};
    // The focused cell is white on a main intersection, and in the selection colour on a virtual
    // one.
    if (rec == focusedRec && col == focusedCol)
        return isVirtual ? styleColour("stlSelection") : QColor(Qt::white);
    const QString name = phases.Column(col).Name;
    // On a virtual intersection, the movement and link cells keep the default background. Cells
    // the main intersection could edit look read-only, and the fixed columns keep the default.
    if (isVirtual) {
        if (name == QLatin1String("INT_FLOWNUMBER") || name == QLatin1String("LINK_ID"))
            return {};
        return PhaseCellEditable(phases, rec, col, false) ? styleColour("stlReadOnly") : QColor();
    }
    // On a main intersection the whole focused column is tinted, apart from the focused cell
    // itself.
    if (col == focusedCol)
        return styleColour("stlSelection");
    if (name == QLatin1String("INT_PHASENO") || name == QLatin1String("INT_RING")
        || name == QLatin1String("INT_FLOWNUMBER") || name == QLatin1String("Mvmt"))
        return styleColour("stlReadOnly");
    return {};
}

void SplitCellEdited(TGridModel *model, int rec, int col)
{
    const int stateCol = model->StateIdx();
    const int keyCol = model->KeyValueIdx();
    // The state is recomputed first, so the edited record is marked before anything is copied to
    // the records below it.
    model->SetState(rec, GetStateVal(model, rec, stateCol, keyCol));
    const QString name = model->Column(col).Name;
    if (IsCycleColumn(name)) {
        // Editing a cycle value on records 1, 4, 7, 10 or 13 copies it into the next two records,
        // stopping at the end of the grid, and each of those records gets its own state.
        if (CopiesCycleDown(rec)) {
            for (int below = rec + 1; below <= rec + 2 && below < model->RecordCount(); ++below) {
                model->SetValue(below, col, model->Value(rec, col));
                model->SetState(below, GetStateVal(model, below, stateCol, keyCol));
            }
        }
        // A cycle length above 0 puts the cycle index in use (copied down the same way).
        if (name == QLatin1String("SA_CYCLELENGTH") && IntOf(model->Value(rec, col)) > 0) {
            const int active = model->ColumnIndex(QStringLiteral("SA_ACTIVE"));
            if (model->Value(rec, active).toInt() != 1 || model->Value(rec, active).isNull()) {
                model->SetValue(rec, active, 1);
                SplitCellEdited(model, rec, active);
            }
        }
    } else if (name.startsWith(QLatin1String("INT_ASPLIT"))) {
        // Each split edit recomputes only its own ring's sum, with NULL counted as 0.
        model->SetValue(rec, model->ColumnIndex(QStringLiteral("SumA")), SumSplits(*model, rec, 1));
    } else if (name.startsWith(QLatin1String("INT_BSPLIT"))) {
        model->SetValue(rec, model->ColumnIndex(QStringLiteral("SumB")), SumSplits(*model, rec, 2));
    }
}

void InstallSplitRules(TGridModel *model, std::function<bool()> enabled, std::function<bool()> isVirtual)
{
    // Both callbacks are evaluated on every check, so a grid that becomes virtual or disabled
    // needs no reinstall.
    model->CanEdit = [model, enabled, isVirtual](int rec, int col) {
        return enabled() && SplitCellEditable(rec, model->Column(col).Name, isVirtual());
    };
    model->EditHook = [model](int rec, int col) { SplitCellEdited(model, rec, col); };
}

QString SplitRowText(const TGridModel &model, int rec)
{
    // The fields come in SplitVisibleColumns order, and PasteSplitRow splits the text back in that
    // order.
    QList<int> cols;
    for (const QString &n : SplitVisibleColumns())
        cols << model.ColumnIndex(n);
    return GridRowToClipboardText(model, rec, cols);
}

TSplitPasteMode PasteModeForColumn(const QString &column)
{
    // A focused cycle column or cycle index pastes only the cycle values; any other column pastes
    // only the splits, sums and offset.
    return column == QLatin1String("SA_APLANINDEX") || IsCycleColumn(column) ? spmCycle : spmSplits;
}

TEditResult PasteSplitRow(TGridModel *model, int rec, const QString &text, TSplitPasteMode mode, bool isVirtual,
                          bool *applied)
{
    TEditResult r;
    if (applied)
        *applied = false;
    const QStringList fields = ClipboardRowFields(text);
    const QStringList names = SplitVisibleColumns();
    // A virtual intersection, a record outside the grid, or a text without exactly 26 fields is
    // ignored: the result is Ok and applied stays false.
    if (isVirtual || rec < 0 || rec >= model->RecordCount() || fields.size() != names.size())
        return r;
    QVariantMap values;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        // The cycle index, split index and ring captions are fixed in the grid and are never
        // pasted.
        if (name == QLatin1String("SA_APLANINDEX") || name == QLatin1String("INT_TPLANINDEX")
            || name == QLatin1String("CaptionARing") || name == QLatin1String("CaptionBRing"))
            continue;
        const bool cycle = IsCycleColumn(name);
        if ((mode == spmSplits && cycle) || (mode == spmCycle && !cycle))
            continue;
        // Cycle values go only onto a cycle's first record; on any other record they are skipped.
        if (cycle && !IsCycleRecord(rec))
            continue;
        const int col = model->ColumnIndex(name);
        QVariant v;
        if (IsCheckColumn(*model, col))
            v = CheckFieldValue(fields[i]);
        else {
            // Each field is checked before anything is written, so a refused field leaves the row
            // as it was.
            v = SpinFieldValue(fields[i]);
            if (!InRange(*model, col, v, &r.Message)) {
                r.Ok = false;
                return r;
            }
        }
        values.insert(name, v);
    }
    if (values.isEmpty())
        return r; // nothing of the row goes to this record in this mode
    model->BeginUpdate();
    bool copiedDown = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int col = model->ColumnIndex(it.key());
        model->SetValue(rec, col, it.value());
        // Copy-down records run only up to 13, so rec + 2 stays inside the 16 records.
        if (IsCycleColumn(it.key()) && CopiesCycleDown(rec)) {
            model->SetValue(rec + 1, col, it.value());
            model->SetValue(rec + 2, col, it.value());
            copiedDown = true;
        }
    }
    const int stateCol = model->StateIdx();
    const int keyCol = model->KeyValueIdx();
    model->SetState(rec, GetStateVal(model, rec, stateCol, keyCol));
    if (copiedDown) {
        model->SetState(rec + 1, GetStateVal(model, rec + 1, stateCol, keyCol));
        model->SetState(rec + 2, GetStateVal(model, rec + 2, stateCol, keyCol));
    }
    model->EndUpdate();
    if (applied)
        *applied = true;
    return r;
}

int ValidateSplits(TGridModel *model, QString *mark)
{
    const int markCol = model->ColumnIndex(QStringLiteral("Validate"));
    // Old marks are cleared first, so only the row found by this run is marked.
    for (int rec = 0; rec < model->RecordCount(); ++rec)
        model->SetValue(rec, markCol, QVariant());
    for (int rec = 0; rec < model->RecordCount(); ++rec) {
        const int c = IntOf(model->Value(rec, QStringLiteral("SA_CYCLELENGTH")));
        const int a = IntOf(model->Value(rec, QStringLiteral("SumA")));
        const int b = IntOf(model->Value(rec, QStringLiteral("SumB")));
        // The first record whose ring A or ring B total differs from its cycle length is marked
        // and returned, with "1" when ring A is off (tested first) and "2" otherwise. For example,
        // a cycle of 100 with SumA 100 and SumB 98 is marked "2". A record that is all zeros
        // passes, and -1 means every record matches.
        if (a != c || b != c) {
            const QString m = a != c ? QStringLiteral("1") : QStringLiteral("2");
            model->SetValue(rec, markCol, m);
            if (mark)
                *mark = m;
            return rec;
        }
    }
    return -1;
}

TGridCheckResult CheckSplitRows(const TGridModel &model)
{
    // This is the grid kit's check over the cycle-length and split-index columns.
    return CheckGridRows(model, {},
                         {model.ColumnIndex(QStringLiteral("SA_CYCLELENGTH")),
                          model.ColumnIndex(QStringLiteral("INT_TPLANINDEX"))},
                         model.StateIdx(), false);
}

void SaveTimePlanRow(QSqlDatabase db, TDBType type, TRowState state, const TRowKey &keyValue, int lcNo, int plan,
                     int splitIndex, const QVariantMap &values)
{
    if (state == TRowState::Unchanged)
        return;
    if (state == TRowState::Deleted) {
        // A deleted row with no key was never stored, so there is nothing to delete.
        if (keyValue.IsEmpty())
            return; // never stored
        Exec(db,
             QStringLiteral("DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = :KEY_INT_LCNO AND INT_TPLAN = :KEY_INT_TPLAN "
                            "AND INT_TPLANINDEX = :KEY_INT_TPLANINDEX"),
             {{QStringLiteral("KEY_INT_LCNO"), keyValue.Part(0)},
              {QStringLiteral("KEY_INT_TPLAN"), keyValue.Part(1)},
              {QStringLiteral("KEY_INT_TPLANINDEX"), keyValue.Part(2)}});
        return;
    }
    const QStringList valueCols = SplitColumnsOfRing(QLatin1Char('A')) + SplitColumnsOfRing(QLatin1Char('B'))
                                + QStringList{QStringLiteral("INT_OFFSET")};
    QVariantMap p{{QStringLiteral("INT_LCNO"), lcNo},
                  {QStringLiteral("INT_TPLAN"), plan},
                  {QStringLiteral("INT_TPLANINDEX"), splitIndex}};
    // Every split and the offset are written, with NULL as 0, through UpsertSql. That inserts or
    // replaces the row at (lcNo, plan, splitIndex) rather than at the key that was read.
    for (const QString &c : valueCols)
        p.insert(c, IntOf(values.value(c)));
    Exec(db,
         UpsertSql(type, QStringLiteral("SCS_M_INTTPLAN"),
                   {QStringLiteral("INT_LCNO"), QStringLiteral("INT_TPLAN"), QStringLiteral("INT_TPLANINDEX")}, valueCols,
                   QStringLiteral("T")),
         p);
}

void SaveCyclePlanRow(QSqlDatabase db, TDBType type, TRowState state, int saNo, int plan, int cycleIndex,
                      int cycleLength, int active, int ioRatio)
{
    if (state == TRowState::Unchanged)
        return;
    if (state == TRowState::Deleted) {
        // A cycle row is found by group, plan and cycle index, so deleting it needs no key that
        // was read.
        Exec(db,
             QStringLiteral("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = :KEY_SA_NO AND SA_APLAN = :KEY_SA_APLAN AND "
                            "SA_APLANINDEX = :KEY_SA_APLANINDEX"),
             {{QStringLiteral("KEY_SA_NO"), saNo},
              {QStringLiteral("KEY_SA_APLAN"), plan},
              {QStringLiteral("KEY_SA_APLANINDEX"), cycleIndex}});
        return;
    }
    Exec(db,
         UpsertSql(type, QStringLiteral("SCS_M_SAAPLAN"),
                   {QStringLiteral("SA_NO"), QStringLiteral("SA_APLAN"), QStringLiteral("SA_APLANINDEX")},
                   {QStringLiteral("SA_CYCLELENGTH"), QStringLiteral("SA_IORATIO"), QStringLiteral("SA_ACTIVE")},
                   QStringLiteral("A")),
         {{QStringLiteral("SA_NO"), saNo},
          {QStringLiteral("SA_APLAN"), plan},
          {QStringLiteral("SA_APLANINDEX"), cycleIndex},
          {QStringLiteral("SA_CYCLELENGTH"), cycleLength},
          {QStringLiteral("SA_IORATIO"), ioRatio},
          {QStringLiteral("SA_ACTIVE"), active}});
}

namespace {

// Runs `body` in a transaction (started unless one is open); rolled back on any failure.
TSplitSaveResult InTransaction(QSqlDatabase db, const std::function<void(TSplitSaveResult &)> &body)
{
    // The body fills in the count, and the transaction's outcome sets Ok, the errors, and whether
    // the outcome is unknown.
    TSplitSaveResult result;
    const TTransactionResult tx = RunInTransaction(db, [&] { body(result); });
    result.Ok = tx.Ok;
    result.Error = tx.Error;
    result.DbError = tx.DbError;
    result.OutcomeUnknown = tx.OutcomeUnknown;
    return result;
}

// Before a modified row's upserts: each stored value it writes, checked against the
// value this console read (a row another console changed or deleted is named).
void CheckSplitStored(QSqlDatabase db, const QString &table, const QString &where, const QVariantMap &params,
                      const QStringList &columns)
{
    // The key and the written values share a single map, so each column's value is bound under its
    // own name next to the key columns.
    for (const QString &c : columns)
        CheckStoredValue(db, table, where, params, c, c, params.value(c));
}

// A plan row stored anew: the stored row its key (`key`: ":COLUMN" by column, `index`
// the column telling the plan's rows apart) finds, compared as a set of none read (a
// row stored already with the values this console writes, `values`, loses nothing: it
// is taken as read); the set goes with `record` of `model`.
TStoredSet NewPlanRow(QSqlDatabase db, const QString &table, const QVariantMap &key, const QString &index,
                      const QVariantMap &values, const QString &name, const TGridModel &model, int record)
{
    TStoredSet set;
    set.Table = table;
    QStringList where;
    for (auto it = key.cbegin(); it != key.cend(); ++it)
        where << it.key().mid(1) + QStringLiteral(" = ") + it.key();
    set.Where = where.join(QStringLiteral(" AND "));
    set.Params = key;
    set.Key = {index};
    set.Name = name;
    set.Model = &model;
    set.Record = record;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, set.Where));
    for (auto it = key.cbegin(); it != key.cend(); ++it)
        q.bindValue(it.key(), it.value());
    ExecOrThrow(q);
    // A stored row counts as read only when every value it holds is non-null and matches, as text,
    // the value this console is about to write. With no stored row, or any difference, the set is
    // compared as holding none.
    if (q.next()) {
        QVariantMap stored{{index, q.value(index)}};
        bool ours = true;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const QVariant v = q.value(it.key());
            stored.insert(it.key(), v);
            ours = ours && !v.isNull() && v.toString() == it.value().toString();
        }
        if (ours)
            set.AsRead = {stored};
    }
    return set;
}

} // namespace

TSplitSaveResult SaveSplits(QSqlDatabase db, TDBType type, const TGridModel &model, int lcNo, int saNo, int plan,
                            bool keepDeletedCycles, const std::function<int()> &more)
{
    return InTransaction(db, [&](TSplitSaveResult &result) {
        // Each row through the grid kit's save, its time-plan row and (on a cycle
        // record) its cycle row: the stored values are checked before any is written.
        const TGridSaveResult saved = SaveGridRows(
            model, db,
            [&](const TGridRow &row) {
                // A deleted cycle record leaves its cycle row alone when keepDeletedCycles is set,
                // and then only the time-plan row is deleted.
                const bool cycle = IsCycleRecord(row.Record) && !(row.IsDeleted() && keepDeletedCycles);
                const QVariantMap cycleKey{{QStringLiteral("SA_NO"), saNo},
                                           {QStringLiteral("SA_APLAN"), plan},
                                           {QStringLiteral("SA_APLANINDEX"), CycleIndexOfRecord(row.Record)}};
                // A modified row's stored split values, and its cycle values on a cycle record,
                // are checked before either upsert runs.
                if (row.IsModified()) {
                    const QStringList splitCols = SplitColumnsOfRing(QLatin1Char('A'))
                        + SplitColumnsOfRing(QLatin1Char('B')) + QStringList{QStringLiteral("INT_OFFSET")};
                    QVariantMap p{{QStringLiteral("INT_LCNO"), lcNo},
                                  {QStringLiteral("INT_TPLAN"), plan},
                                  {QStringLiteral("INT_TPLANINDEX"), IntOf(row[QStringLiteral("INT_TPLANINDEX")])}};
                    for (const QString &c : splitCols)
                        p.insert(c, IntOf(row.Values.value(c)));
                    CheckSplitStored(db, QStringLiteral("SCS_M_INTTPLAN"),
                                     QStringLiteral("INT_LCNO = :INT_LCNO AND INT_TPLAN = :INT_TPLAN AND "
                                                    "INT_TPLANINDEX = :INT_TPLANINDEX"),
                                     p, splitCols);
                    if (cycle) {
                        QVariantMap c = cycleKey;
                        for (const QString &n : {QStringLiteral("SA_CYCLELENGTH"), QStringLiteral("SA_IORATIO"),
                                                 QStringLiteral("SA_ACTIVE")})
                            c.insert(n, IntOf(row.Values.value(n)));
                        CheckSplitStored(db, QStringLiteral("SCS_M_SAAPLAN"),
                                         QStringLiteral("SA_NO = :SA_NO AND SA_APLAN = :SA_APLAN AND "
                                                        "SA_APLANINDEX = :SA_APLANINDEX"),
                                         c,
                                         {QStringLiteral("SA_CYCLELENGTH"), QStringLiteral("SA_IORATIO"),
                                          QStringLiteral("SA_ACTIVE")});
                    }
                } else if (row.State == TRowState::Inserted) {
                    // A row none was stored under when read: still none, or the operator
                    // lets this console's row go over the one another console stored.
                    const int index = IntOf(row[QStringLiteral("INT_TPLANINDEX")]);
                    QVariantMap times, cycles;
                    for (const QString &c : SplitColumnsOfRing(QLatin1Char('A')) + SplitColumnsOfRing(QLatin1Char('B'))
                             + QStringList{QStringLiteral("INT_OFFSET")})
                        times.insert(c, IntOf(row.Values.value(c)));
                    for (const QString &c :
                         {QStringLiteral("SA_CYCLELENGTH"), QStringLiteral("SA_IORATIO"), QStringLiteral("SA_ACTIVE")})
                        cycles.insert(c, IntOf(row.Values.value(c)));
                    const bool timeFree = CompareStoredSet(db,
                                                           NewPlanRow(db, QStringLiteral("SCS_M_INTTPLAN"),
                                                                      {{QStringLiteral(":INT_LCNO"), lcNo},
                                                                       {QStringLiteral(":INT_TPLAN"), plan},
                                                                       {QStringLiteral(":INT_TPLANINDEX"), index}},
                                                                      QStringLiteral("INT_TPLANINDEX"), times,
                                                                      Tx(QStringLiteral("strTimePlanRow")).arg(plan),
                                                                      model, row.Record));
                    const bool cycleFree = !cycle
                        || CompareStoredSet(
                            db,
                            NewPlanRow(db, QStringLiteral("SCS_M_SAAPLAN"),
                                       {{QStringLiteral(":SA_NO"), saNo},
                                        {QStringLiteral(":SA_APLAN"), plan},
                                        {QStringLiteral(":SA_APLANINDEX"), CycleIndexOfRecord(row.Record)}},
                                       QStringLiteral("SA_APLANINDEX"), cycles,
                                       Tx(QStringLiteral("strCyclePlanRow")).arg(plan), model, row.Record));
                    // A new row that another console stored first is left out when the comparison
                    // says so. It is neither written nor counted.
                    if (!timeFree || !cycleFree)
                        return;
                } else if (row.IsDeleted() && cycle) {
                    // the group's cycle deleted with the row: checked against the cycle as read
                    QVariantMap c = cycleKey;
                    const QStringList cycleCols{QStringLiteral("SA_CYCLELENGTH"), QStringLiteral("SA_IORATIO"),
                                                QStringLiteral("SA_ACTIVE")};
                    for (const QString &n : cycleCols)
                        c.insert(n, (row.Loaded.isEmpty() ? row.Values : row.Loaded).value(n));
                    CheckSplitStored(db, QStringLiteral("SCS_M_SAAPLAN"),
                                     QStringLiteral("SA_NO = :SA_NO AND SA_APLAN = :SA_APLAN AND "
                                                    "SA_APLANINDEX = :SA_APLANINDEX"),
                                     c, cycleCols);
                }
                SaveTimePlanRow(db, type, row.State, row.KeyValue, lcNo, plan,
                                IntOf(row[QStringLiteral("INT_TPLANINDEX")]), row.Values);
                // Each statement run is counted, so a cycle record adds 2 and any other record
                // adds 1.
                ++result.Count;
                if (cycle) {
                    SaveCyclePlanRow(db, type, row.State, saNo, plan, CycleIndexOfRecord(row.Record),
                                     IntOf(row[QStringLiteral("SA_CYCLELENGTH")]),
                                     IntOf(row[QStringLiteral("SA_ACTIVE")]), IntOf(row[QStringLiteral("SA_IORATIO")]));
                    ++result.Count;
                }
            },
            TKeylessRows::SkipDeletedPassModified);
        if (!saved.Ok)
            ThrowSaveFailure(saved.Error, saved.DbError);
        // The extra writes run after the rows and inside the same transaction, so a failure there
        // rolls back the rows as well.
        if (more)
            result.Count += more();
    });
}

QString CheckPlanNumbersSql(TDBType type)
{
    // The plan numbers 1 to 10 are generated rows. CHK is 1 only for a plan that has at least one
    // cycle row, one time-plan row and one SA_DPLAN row; the group number is bound twice, under
    // two names.
    return QStringLiteral("SELECT C.PLAN_IDX, CASE WHEN A.APLAN_CNT > 0 AND T.TPLAN_CNT > 0 AND D.DPLAN_CNT > 0 THEN 1 "
                          "ELSE 0 END CHK")
         + RowGeneratorFromSql(type, 10, QStringLiteral("PLAN_IDX"), QStringLiteral("C"))
         + QStringLiteral(
               "LEFT JOIN (SELECT SA_APLAN, COUNT(SA_APLANINDEX) AS APLAN_CNT FROM SCS_M_SAAPLAN WHERE SA_NO = :SA_NO "
               "GROUP BY SA_APLAN) A ON A.SA_APLAN = C.PLAN_IDX "
               "LEFT JOIN (SELECT INT_TPLAN, COUNT(INT_TPLANINDEX) AS TPLAN_CNT FROM SCS_M_INTTPLAN WHERE INT_LCNO = "
               ":INT_LCNO GROUP BY INT_TPLAN) T ON T.INT_TPLAN = C.PLAN_IDX "
               "LEFT JOIN (SELECT SA_DPLAN, COUNT(SA_DPLANINDEX) AS DPLAN_CNT FROM SCS_M_SADPLAN WHERE SA_NO = :SA_NO2 "
               "GROUP BY SA_DPLAN) D ON D.SA_DPLAN = C.PLAN_IDX ORDER BY C.PLAN_IDX");
}

QVector<int> CheckPlanNumbers(QSqlDatabase db, TDBType type, int saNo, int lcNo, QString *error)
{
    QSqlQuery q(db);
    QVector<int> out;
    if (!OpenQuery(q, CheckPlanNumbersSql(type),
                   {{QStringLiteral("SA_NO"), saNo}, {QStringLiteral("SA_NO2"), saNo}, {QStringLiteral("INT_LCNO"), lcNo}},
                   error))
        return out;
    // Entry n - 1 holds plan n's check (1 or 0), and -1 marks a number the query did not return. A
    // failed query, or one with no usable rows, gives an empty vector.
    QVector<int> chk(10, -1);
    bool any = false;
    while (q.next()) {
        const int idx = q.value(0).toInt();
        if (idx >= 1 && idx <= 10) {
            chk[idx - 1] = q.value(1).toInt();
            any = true;
        }
    }
    return any ? chk : out;
}

namespace {

// The rows of one table of a plan by their index: the values of `columns`.
using TPlanRows = QMap<int, QVariantList>;

// The stored rows of the plan that `where` finds in `table`, read and locked until
// the transaction ends, by their `index` column.
TPlanRows LockPlanRows(QSqlDatabase db, TDBType type, const QString &table, const QString &where,
                       const QVariantMap &params, const QString &index, const QStringList &columns)
{
    // LockRowsSql builds the statement that reads and locks the rows. Each row is stored under the
    // integer value of its index column, with the requested columns in order.
    QSqlQuery q(db);
    q.prepare(LockRowsSql(type, table, where));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    ExecOrThrow(q);
    TPlanRows rows;
    while (q.next()) {
        QVariantList values;
        for (const QString &c : columns)
            values << q.value(c);
        rows.insert(q.value(index).toInt(), values);
    }
    return rows;
}

// Two rows alike as the grid shows them (an empty value as 0).
bool SamePlanRow(const QVariantList &a, const QVariantList &b)
{
    // The shorter list is padded with NULLs read as 0, so [5] and [5, 0] count as alike.
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i)
        if (IntOf(a.value(i)) != IntOf(b.value(i)))
            return false;
    return true;
}

// Compares the plan's stored rows with those the grid read (`read`: the record of
// each index the grid numbers, with its values where a row was stored when read),
// noting each that differs; fills `rows` with the rows to copy: as stored where
// alike, as read where the operator lets them stand, as stored where the grid numbers
// no row. False while a row is noted.
bool PlanAsRead(const TGridModel &split, const TPlanRows &stored, const QMap<int, int> &recordOf, const TPlanRows &read,
                TPlanRows *rows)
{
    bool asRead = true;
    for (auto it = recordOf.cbegin(); it != recordOf.cend(); ++it) {
        const int index = it.key();
        const bool wasRead = read.contains(index), isStored = stored.contains(index);
        // A row that is stored and read alike is copied as stored. A row neither stored nor read
        // is skipped.
        if (wasRead && isStored && SamePlanRow(read.value(index), stored.value(index))) {
            rows->insert(index, stored.value(index));
            continue;
        }
        if (!wasRead && !isStored)
            continue;
        // A row that was read but is no longer stored is noted as deleted, and any other
        // difference as changed. A noted row that was read is kept with its read values.
        const TStaleKind kind = wasRead && !isStored ? TStaleKind::Deleted : TStaleKind::Changed;
        asRead = NoteStaleRecord(&split, it.value(), split.KeyValue(it.value()), kind) && asRead;
        if (wasRead)
            rows->insert(index, read.value(index));
    }
    // Stored rows at indexes the grid has no record for are copied as stored.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (!recordOf.contains(it.key()))
            rows->insert(it.key(), it.value());
    return asRead;
}

// The grid's values of `columns` in record `rec` as read.
QVariantList ReadValuesOf(const TGridModel &split, int rec, const QStringList &columns)
{
    // When the record has no loaded values, its current values stand in for them.
    const QVariantList loaded = split.LoadedValues(rec);
    QVariantList values;
    for (const QString &c : columns) {
        const int col = split.ColumnIndex(c);
        values << (loaded.isEmpty() ? split.Value(rec, col) : loaded.value(col));
    }
    return values;
}

// Deletes the rows of `table` that `where` finds by `key` and inserts `rows` under
// that key, each by its `index`.
void WritePlanRows(QSqlDatabase db, const QString &table, const QString &where, QVariantMap key, const QString &index,
                   const QStringList &columns, const TPlanRows &rows)
{
    // The target's rows are all deleted first and the given rows inserted after them, so an empty
    // row set leaves the target empty. Key names come without the colon.
    ExecSqlOrThrow(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), key);
    const QStringList names = QStringList(key.keys()) << index << columns;
    QStringList marks;
    for (const QString &n : names)
        marks << QLatin1Char(':') + n;
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        QVariantMap p = key;
        p.insert(index, it.key());
        for (int i = 0; i < columns.size(); ++i)
            p.insert(columns.at(i), it.value().value(i));
        ExecSqlOrThrow(db, insert, p);
    }
}

} // namespace

TCopyTargets ReadCopyTargets(QSqlDatabase db, const QString &table, const QString &where, const QVariantMap &params,
                             const QString &plan, const QList<int> &targets)
{
    TCopyTargets rows;
    // Each target plan is read with its own query, and its number is bound under the plan column's
    // name.
    for (int n : targets) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where));
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        q.bindValue(QLatin1Char(':') + plan, n);
        ExecOrThrow(q);
        QList<QVariantMap> stored;
        while (q.next()) {
            QVariantMap row;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                row.insert(r.fieldName(i).toUpper(), r.value(i));
            stored << row;
        }
        rows.insert(n, stored);
    }
    return rows;
}

TStoredSet CopyTargetSet(const QString &table, const QString &where, QVariantMap params, const QString &plan,
                         const QString &index, const TCopyTargets &asRead, int target, const QString &name)
{
    // The params are a copy, so adding the target number here does not change the caller's map.
    params.insert(plan, target);
    TStoredSet set;
    set.Table = table;
    set.Where = where;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        set.Params.insert(QLatin1Char(':') + it.key(), it.value());
    set.Key = {index};
    // A target that was not read gives an empty set, meaning no stored rows were expected.
    set.AsRead = asRead.value(target);
    set.Name = name.arg(target);
    return set;
}

TPlanTargets ReadPlanTargets(QSqlDatabase db, int saNo, int tplanLcNo, const QList<int> &targets)
{
    TPlanTargets t;
    // These are the targets as they were stored before the question; CopyPlan compares each
    // against the database again.
    t.Cycles = ReadCopyTargets(db, QStringLiteral("SCS_M_SAAPLAN"),
                               QStringLiteral("SA_NO = :SA_NO AND SA_APLAN = :SA_APLAN"),
                               {{QStringLiteral("SA_NO"), saNo}}, QStringLiteral("SA_APLAN"), targets);
    t.Times = ReadCopyTargets(db, QStringLiteral("SCS_M_INTTPLAN"),
                              QStringLiteral("INT_LCNO = :INT_LCNO AND INT_TPLAN = :INT_TPLAN"),
                              {{QStringLiteral("INT_LCNO"), tplanLcNo}}, QStringLiteral("INT_TPLAN"), targets);
    return t;
}

TSplitSaveResult CopyPlan(QSqlDatabase db, TDBType type, const TGridModel &split, int saNo, int tplanLcNo, int plan,
                          const QList<int> &targets, const TPlanTargets &asRead)
{
    return InTransaction(db, [&](TSplitSaveResult &result) {
        const QStringList splitCols = SplitColumnsOfRing(QLatin1Char('A')) + SplitColumnsOfRing(QLatin1Char('B'))
            + QStringList{QStringLiteral("INT_OFFSET")};
        const QStringList cycleCols{QStringLiteral("SA_CYCLELENGTH"), QStringLiteral("SA_IORATIO"),
                                    QStringLiteral("SA_ACTIVE")};
        // the plan as stored now, locked until the copy ends
        const TPlanRows storedTimes
            = LockPlanRows(db, type, QStringLiteral("SCS_M_INTTPLAN"),
                           QStringLiteral("INT_LCNO = :INT_LCNO AND INT_TPLAN = :INT_TPLAN"),
                           {{QStringLiteral("INT_LCNO"), tplanLcNo}, {QStringLiteral("INT_TPLAN"), plan}},
                           QStringLiteral("INT_TPLANINDEX"), splitCols);
        const TPlanRows storedCycles = LockPlanRows(
            db, type, QStringLiteral("SCS_M_SAAPLAN"), QStringLiteral("SA_NO = :SA_NO AND SA_APLAN = :SA_APLAN"),
            {{QStringLiteral("SA_NO"), saNo}, {QStringLiteral("SA_APLAN"), plan}}, QStringLiteral("SA_APLANINDEX"),
            cycleCols);
        // the plan as this console read it: a record's time-plan row where its offset
        // was read, a cycle record's cycle where its length was
        QMap<int, int> timeRecords, cycleRecords;
        TPlanRows readTimes, readCycles;
        // Split index n belongs to record n - 1. A record counts as read for the time plan only
        // where its offset (the last column) is non-null, and for the cycle only where its length
        // (the first column) is non-null.
        for (int rec = 0; rec < split.RecordCount(); ++rec) {
            timeRecords.insert(rec + 1, rec);
            const QVariantList times = ReadValuesOf(split, rec, splitCols);
            if (!times.constLast().isNull())
                readTimes.insert(rec + 1, times);
            if (!IsCycleRecord(rec))
                continue;
            cycleRecords.insert(CycleIndexOfRecord(rec), rec);
            const QVariantList cycle = ReadValuesOf(split, rec, cycleCols);
            if (!cycle.constFirst().isNull())
                readCycles.insert(CycleIndexOfRecord(rec), cycle);
        }
        TPlanRows times, cycles;
        const bool timesAsRead = PlanAsRead(split, storedTimes, timeRecords, readTimes, &times);
        const bool cyclesAsRead = PlanAsRead(split, storedCycles, cycleRecords, readCycles, &cycles);
        // If any source row differs from what was read, nothing is copied and the result is
        // counted as 0.
        if (!timesAsRead || !cyclesAsRead)
            return; // another console's rows: nothing is copied until the operator answers
        // The source plan itself is never a target.
        for (int n : targets) {
            if (n == plan)
                continue;
            // the target as read when the question was asked: cycle and time rows
            // compared together (both named in one question), written together
            const bool cyclesSame
                = CompareStoredSet(db,
                                   CopyTargetSet(QStringLiteral("SCS_M_SAAPLAN"),
                                                 QStringLiteral("SA_NO = :SA_NO AND SA_APLAN = :SA_APLAN"),
                                                 {{QStringLiteral("SA_NO"), saNo}}, QStringLiteral("SA_APLAN"),
                                                 QStringLiteral("SA_APLANINDEX"), asRead.Cycles, n,
                                                 Tx(QStringLiteral("strCopyTargetCycles"))));
            const bool timesSame
                = CompareStoredSet(db,
                                   CopyTargetSet(QStringLiteral("SCS_M_INTTPLAN"),
                                                 QStringLiteral("INT_LCNO = :INT_LCNO AND INT_TPLAN = :INT_TPLAN"),
                                                 {{QStringLiteral("INT_LCNO"), tplanLcNo}}, QStringLiteral("INT_TPLAN"),
                                                 QStringLiteral("INT_TPLANINDEX"), asRead.Times, n,
                                                 Tx(QStringLiteral("strCopyTargetTimes"))));
            // A target that changed since it was read is counted in LeftOut and not written; the
            // other targets still go ahead.
            if (!cyclesSame || !timesSame) {
                ++result.LeftOut;
                continue;
            }
            // Both tables of the target are rewritten from the checked source rows, and each
            // target copied adds 1 to the count.
            WritePlanRows(db, QStringLiteral("SCS_M_SAAPLAN"),
                          QStringLiteral("SA_NO = :SA_NO AND SA_APLAN = :SA_APLAN"),
                          {{QStringLiteral("SA_NO"), saNo}, {QStringLiteral("SA_APLAN"), n}},
                          QStringLiteral("SA_APLANINDEX"), cycleCols, cycles);
            WritePlanRows(db, QStringLiteral("SCS_M_INTTPLAN"),
                          QStringLiteral("INT_LCNO = :INT_LCNO AND INT_TPLAN = :INT_TPLAN"),
                          {{QStringLiteral("INT_LCNO"), tplanLcNo}, {QStringLiteral("INT_TPLAN"), n}},
                          QStringLiteral("INT_TPLANINDEX"), splitCols, times);
            ++result.Count;
        }
    });
}

int ClampPlanNumber(int value)
{
    // Plan numbers are held to 1..10: 0 or less gives 1 and anything above 10 gives 10. For
    // example, 7 stays 7 and 12 becomes 10.
    if (value <= 0)
        return 1;
    return value > 10 ? 10 : value;
}

} // namespace TcdvTod
