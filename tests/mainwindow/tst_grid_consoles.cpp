// Two consoles on one centre database, every editor window that saves rows of a
// grid: this console and another load the same rows; the other deletes one of them
// and changes another and saves; this console edits both and a third and saves.
// The save asks once, naming exactly the two rows (by their keys, under "changed"
// and "deleted"); Yes stores all three as this console's grid shows them (the
// deleted one stored again whole), No stores the third only and keeps the two in
// the grid, edited and unsaved, and the next save asks again. "저장되었습니다."
// never shows while an edited row is not stored. What is stored is read by a
// window of its own that loads afresh and, for the rows found in the field, by
// queries of the test's own. A row is deleted, on either console, with the window's
// own Delete for its grid, as the operator deletes it (DeleteAsTheOperator).
//
// The windows come from the main window's action table and the registry of window
// classes; a window that saves no rows of a grid through the grid kit is named with
// the reason in NotGridRowEditors, and every other window must run the whole case.
#include <QAbstractButton>
#include <QAction>
#include <QPushButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "ConsoleUnderTest.h"
#include "EditorFixture.h"
#include "TestDb.h"
#include "TwoConsoles.h"
#include "core/frames/untBaseGrid.h"
#include "core/pickers/SimpleEditDlgForm.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/KitTexts.h"
#include "core/texts/siLang.h"
#include "core/windows/WindowRegistry.h"
#include "core/db/untDM.h"
#include "history/OperateInfoSql.h"
#include "intersection/untVendorListDlg.h"

namespace {

// The class test of every column runs in a run of its own (SC_GRID_CONSOLES_COLUMNS
// set), on a database no other case of this program has changed.
bool ColumnsRun()
{
    return qEnvironmentVariableIsSet("SC_GRID_CONSOLES_COLUMNS");
}
// The answer the class test of every column gives the question: No, or Yes where
// SC_GRID_CONSOLES_COLUMNS is "yes" (a run of its own, on a database of its own).
bool ColumnsAnswerYes()
{
    return qEnvironmentVariable("SC_GRID_CONSOLES_COLUMNS") == QLatin1String("yes");
}
const char *const kDb = !ColumnsRun() ? "tst_grid_consoles"
    : ColumnsAnswerYes()              ? "tst_grid_consoles_columns_yes"
                                      : "tst_grid_consoles_columns";
constexpr int kGroup = 2;
constexpr int kLc = 41;
// How long a window may take to show its rows on a loaded machine.
constexpr int kLoadMs = 30000;

QString Text(const char *key)
{
    return TwoConsoles::StaleText(key);
}

using TwoConsoles::CloseAll;
using TwoConsoles::Exec;
using TwoConsoles::IsSaved;
using TwoConsoles::IsStaleQuestion;
using TwoConsoles::Section;

// The first column of every row of a query of the test's own (NULL as "NULL").
QStringList Column(const QString &sql)
{
    return TwoConsoles::Column(kDb, sql);
}

// Runs a statement as the other console, on a connection of its own.
bool OnOtherConsole(const QString &sql)
{
    return TwoConsoles::OnOtherConsole(kDb, sql);
}

using TwoConsoles::Seeds;

// Two devices the cases of two consoles start from.
QString TwoDevices()
{
    return QStringLiteral(
        "DELETE FROM SCS_M_APP_DEVICE; INSERT INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME, CREATE_DATE) VALUES "
        "('356938035643809', '강남소방서 구급1', '2024-04-02 09:10:00'), "
        "('356938035643817', '강남소방서 구급2', '2024-04-02 09:12:30')");
}

// Renumbers of devices by the other console, in one statement: the first device moved
// to a new number and the second into the number the first left; two devices alike
// but for their numbers, and both moved.
QString DevicesMovedAlong()
{
    return QStringLiteral("UPDATE SCS_M_APP_DEVICE SET IMEI_NO = CASE IMEI_NO WHEN '356938035643809' THEN "
                          "'356938035643825' WHEN '356938035643817' THEN '356938035643809' END "
                          "WHERE IMEI_NO IN ('356938035643809', '356938035643817') ORDER BY IMEI_NO");
}

QString DeviceTwins()
{
    return QStringLiteral(
        "DELETE FROM SCS_M_APP_DEVICE; INSERT INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME, CREATE_DATE) VALUES "
        "('356938035643809', '강남소방서 구급', '2024-04-02 09:10:00'), "
        "('356938035643817', '강남소방서 구급', '2024-04-02 09:10:00'), "
        "('490154203237518', '역삼119안전센터', '2024-04-15 14:00:00')");
}

QString DeviceTwinsMoved()
{
    return QStringLiteral("UPDATE SCS_M_APP_DEVICE SET IMEI_NO = CASE IMEI_NO WHEN '356938035643809' THEN "
                          "'356938035643825' WHEN '356938035643817' THEN '356938035643833' END "
                          "WHERE IMEI_NO IN ('356938035643809', '356938035643817')");
}

// The intersection a window is opened on where the selection's has no rows of it.
int LcOf(const QString &windowClass)
{
    return TwoConsoles::LcOf(windowClass, kLc);
}

// The windows that save no rows of a grid through the grid kit, and why. Every
// other window must run the whole case.
const QHash<QString, QString> &NotGridRowEditors()
{
    static const QString view = QStringLiteral("a live view, history, report or picker: nothing is saved");
    static const QString network = QStringLiteral(
        "the road network's editors keep a save protocol of their own that asks the same (its own test)");
    static const QString shown
        = QStringLiteral("writes what it shows as a whole (a copy, a workbook, a page), no row by its key");
    static const QHash<QString, QString> classes{
        {"TFormSaTool", shown},
        {"TFormCopyGroup", shown},
        {"TFormCopyInt", shown},
        {"TfrmTCDV_C_DBUpDn",
         QStringLiteral("sends data to and from a controller; its holiday dialog downloads what it shows")},
    };
    static const QHash<QString, QString> all = [] {
        QHash<QString, QString> out = classes;
        for (const QString &cls : TwoConsoles::Views())
            out.insert(cls, view);
        for (const QString &cls : TwoConsoles::NetworkEditors())
            out.insert(cls, network);
        out.insert(QStringLiteral("TfrmTCDV_M"), view);
        out.insert(QStringLiteral("TPPCLinkForm"), network);
        return out;
    }();
    return all;
}

// Editors of grid rows this table does not run yet, each with what stands in the
// way: the kit's rule holds for them as far as their statements go (an UPDATE or a
// DELETE by the key as loaded), but the case is not shown here.
const QHash<QString, QString> &NotYetRun()
{
    static const QString upsert = QStringLiteral(
        "writes its values by keys of their own and deletes no row: rowsFoundInTheField runs its case");
    static const QString named = QStringLiteral(
        "the edit this table types is no other stored value here (a check cell's one other value, a text that is no "
        "code, a time under a second): rowsFoundInTheField runs its case");
    static const QHash<QString, QString> classes{
        {"TFormTcdvForceTod",
         QStringLiteral(
             "writes every shown row of a page whole; a row is cleared, not deleted: rowsFoundInTheField runs "
             "its case")},
        {"TFormTcdvOffsetInfo", upsert},
        {"TfrmTCDV_E_SignalManagerVariable", upsert},
        {"TFormTcdvTod",
         QStringLiteral("a row edited alone does not pass the window's own checks: "
                        "todEditorAsksAboutASplitAnotherConsoleChanged and "
                        "todEditorAsksAboutRowsAnotherConsoleTouched run its time plan, day plan, special days, "
                        "week plan and phases")},
        {"TfrmSA_E_Conf",
         QStringLiteral("a row edited alone does not pass the window's own checks: "
                        "groupEditorAsksAboutAGroupAnotherConsoleRenamed runs its list of groups")},
        {"TfrmCarTimer", named},
        {"TfrmFirmwareInfo", named},
        {"TfrmTCDV_E_Master", named},
        {"TfrmTCDV_E_FlashMap", named},
        {"TfrmTCDV_E_PhaseMvmt",
         QStringLiteral(
             "its rows are the arrows of a map page, each a phase row's points, no grid: tst_writer_consoles "
             "movementEditorWritesOnlyTheArrowsDragged runs its case")},
        {"TfrmTCDV_E_ConflictMap",
         QStringLiteral("a grid row holds a stored row a cell, none added or deleted: tst_writer_consoles "
                        "conflictMapWritesOnlyTheCellsChanged runs its case")},
    };
    return classes;
}

// Why a row of the every-window table ("class" or "class@grid") is not run; empty
// when it is.
QString NotRun(const QString &row)
{
    return NotGridRowEditors().value(row, NotYetRun().value(row));
}

// The grid of a window whose rows are saved: a shown, editable grid with a key as
// loaded and row states; of several, the first holding `rows` rows read with a key
// (the one named `name` where one is named).
TGridView *SavedGrid(QWidget *window, int rows = 0, const QString &name = {})
{
    TGridView *first = nullptr;
    for (TGridView *v : window->findChildren<TGridView *>()) {
        if (!name.isEmpty() && v->objectName() != name)
            continue;
        TGridModel *m = v->GridModel();
        if (m && !m->ReadOnly() && m->KeyValueIdx() >= 0 && m->StateIdx() >= 0 && v->isVisibleTo(window)) {
            if (TwoConsoles::KeyedRecords(m).size() >= rows)
                return v;
            first = first ? first : v;
        }
    }
    return first;
}

// The columns an operator writes: shown and not read-only.
QList<int> WrittenColumns(const TGridModel *m)
{
    QList<int> cols;
    for (int c = 0; c < m->ColumnCount(); ++c)
        if (m->Column(c).Visible && !m->Column(c).ReadOnly && c != m->KeyValueIdx() && c != m->StateIdx())
            cols << c;
    return cols;
}

// A row as the operator reads it in the written columns.
QString Shown(const TGridModel *m, int rec)
{
    QStringList cells;
    for (int c : WrittenColumns(m))
        cells << m->Text(rec, c);
    return cells.join(QLatin1Char('|'));
}

QStringList AllShown(const TGridModel *m)
{
    QStringList rows;
    for (int r = 0; m && r < m->RecordCount(); ++r)
        rows << Shown(m, r);
    return rows;
}

// Values a column of this kind may take besides `old`.
QList<QVariant> Candidates(const QVariant &old)
{
    bool number = false;
    const qlonglong n = old.toLongLong(&number);
    if (number && !old.toString().isEmpty())
        return {n + 1, n - 1, n + 2, n - 2, 1, 0, 2, 3};
    const QString t = old.toString();
    const QString stem = t.left(qMax(0, t.size() - 1));
    return {stem + QStringLiteral("7"), stem + QStringLiteral("8"), stem + QStringLiteral("9"), QStringLiteral("1")};
}

using TwoConsoles::EditColumnOf;

// Grids of a window with saves of their own besides the window's grid (on a page of
// their own, or beside it), each with its save: the table runs each as a row
// "class@grid".
const QHash<QString, QHash<QString, QString>> &OtherGrids()
{
    static const QHash<QString, QHash<QString, QString>> grids{{"TfrmPPCBoard", {{"gtvPPCManager", "actSaveManager"}}},
                                                               {"TfrmVMSMsgPlan", {{"gtvSchd", "actSave1"}}}};
    return grids;
}

// Every window of the registry and the main window's actions, "class" or "class@grid"
// (a grid with a save of its own), in order.
QStringList EditorRows()
{
    QSet<QString> classes;
    for (const TMainActionDef &d : MainActionDefs())
        if (d.WindowClass && *d.WindowClass && d.Pattern != opResident
            && TMainOpeners::IsRegistered(QString::fromLatin1(d.WindowClass)))
            classes.insert(QString::fromLatin1(d.WindowClass));
    for (const QString &cls : TMainOpeners::Classes())
        classes.insert(cls);
    QStringList sorted(classes.begin(), classes.end());
    sorted.sort();
    QStringList rows;
    for (const QString &cls : sorted) {
        rows << cls;
        for (const QString &grid : OtherGrids().value(cls).keys())
            rows << cls + QLatin1Char('@') + grid;
    }
    return rows;
}

// The save action of a row of the every-window table: the window's, or that of the
// grid's page.
QString SaveActionOf(const QString &row)
{
    const QString page = row.section(QLatin1Char('@'), 1);
    return page.isEmpty() ? QStringLiteral("actSave")
                          : OtherGrids().value(row.section(QLatin1Char('@'), 0, 0)).value(page);
}

// The column to edit: the first written column that takes another value, a column
// outside the key first.
int EditColumn(TGridModel *m, int rec, const QString &windowClass)
{
    if (const QString named = EditColumnOf(windowClass); !named.isEmpty())
        return m->ColumnIndex(named);
    const QList<int> keys = m->PrimaryKeyIdx();
    // (a password shows deciphered: not the value stored)
    for (const bool keyToo : {false, true})
        for (int c : WrittenColumns(m))
            if ((keyToo || !keys.contains(c)) && !m->Column(c).Password
                && (m->flags(m->index(rec, c)) & Qt::ItemIsEditable))
                return c;
    return -1;
}

// Edits the cell as a posted cell editor does, to a value none of `avoid` holds; the
// value it took (invalid when none was taken).
QVariant EditCell(TGridModel *m, int rec, int col, const QStringList &avoid)
{
    const QVariant old = m->Value(rec, col);
    for (const QVariant &v : Candidates(old)) {
        if (v.toString() == old.toString() || avoid.contains(v.toString()))
            continue;
        if (m->setData(m->index(rec, col), v, Qt::EditRole) && m->Text(rec, col) != old.toString())
            return m->Value(rec, col);
    }
    return {};
}

// Edits another written column of the record than `col`; whether one took a value.
bool EditOtherCell(TGridModel *m, int rec, int col)
{
    const QList<int> keys = m->PrimaryKeyIdx();
    for (int c : WrittenColumns(m))
        if (c != col && !keys.contains(c) && !m->Column(c).Password && (m->flags(m->index(rec, c)) & Qt::ItemIsEditable)
            && EditCell(m, rec, c, {}).isValid())
            return true;
    return false;
}

// A key cell as a question names it: a column of listed values by the value's text
// (a direction by its name).
QString ShownKeyCell(const TGridModel *m, int rec, int col)
{
    const TGridColumn &c = m->Column(col);
    return c.Items.isEmpty() ? m->Text(rec, col) : TGridModel::ItemText(c, m->Value(rec, col));
}

int RecordOfKey(const TGridModel *m, const TRowKey &key)
{
    return m->FindKeyValue(key);
}

// Whether a named row names the row of this key: every shown key column's value as
// read, or where the grid shows none, the last part of its key (the row's own
// number; the parts before it are the window's intersection or group).
bool Names(const QString &line, const TRowKey &key, const QStringList &readKeyValues)
{
    bool read = !readKeyValues.isEmpty();
    for (const QString &v : readKeyValues)
        read = read && line.contains(v);
    return readKeyValues.isEmpty() ? line.contains(key.Part(key.Size() - 1).toString().trimmed()) : read;
}

// Whether a row named in a question reads as the grid shows it: it opens with the
// caption the operator reads over one of the grid's columns or bands (never a
// column's own name, an empty caption or the bare parts of a key).
bool NamedAsShown(const TGridModel *m, const QString &line)
{
    for (int c = 0; c < m->ColumnCount(); ++c) {
        const QString caption = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().simplified();
        if (!caption.isEmpty() && caption.compare(m->Column(c).Name, Qt::CaseInsensitive) != 0
            && line.startsWith(caption + QLatin1Char(' ')))
            return true;
        const QString band = m->Column(c).Band.simplified();
        if (!band.isEmpty() && line.startsWith(band + QLatin1Char(' ')))
            return true;
    }
    return false;
}

// ---- what a grid's rows are stored in, from the grid's own columns and the schema

// The test's own connection for its reads, a second one beside the console's.
QSqlDatabase CheckDb()
{
    return TestDb::open(QString::fromLatin1(kDb), QString::fromLatin1(kDb) + QStringLiteral("_check"));
}

// The schema as the server tells it: each table's columns, and its primary key's columns in order.
struct TSchema
{
    QHash<QString, QSet<QString>> Columns;
    QHash<QString, QStringList> Keys;
};

const TSchema &Schema()
{
    static const TSchema schema = [] {
        TSchema s;
        QSqlQuery q(CheckDb());
        q.exec(QStringLiteral("SELECT UPPER(TABLE_NAME), UPPER(COLUMN_NAME) FROM information_schema.COLUMNS WHERE "
                              "TABLE_SCHEMA = DATABASE()"));
        while (q.next())
            s.Columns[q.value(0).toString()].insert(q.value(1).toString());
        q.exec(QStringLiteral("SELECT UPPER(TABLE_NAME), UPPER(COLUMN_NAME) FROM information_schema.KEY_COLUMN_USAGE "
                              "WHERE TABLE_SCHEMA = DATABASE() AND CONSTRAINT_NAME = 'PRIMARY' "
                              "ORDER BY TABLE_NAME, ORDINAL_POSITION"));
        while (q.next())
            s.Keys[q.value(0).toString()] << q.value(1).toString();
        return s;
    }();
    return schema;
}

// What a grid's row save writes, as the grid describes it: the table of the schema
// holding, under the names the grid reads them by, the grid's key columns and the
// most of the columns the operator writes, whose primary key has a part for each
// part of the grid's keys as loaded; the columns written (model columns) and the
// table's key columns. Why not, when no table fits.
struct TWrites
{
    QString Table;
    QStringList KeyColumns;
    QList<int> Columns;
    QString Why;
};

QString StoredName(const TGridModel *m, int col)
{
    const TGridColumn &c = m->Column(col);
    return (c.StoredName.isEmpty() ? c.Name : c.StoredName).toUpper();
}

TWrites WritesOf(const TGridModel *m, int rec)
{
    TWrites w;
    const int parts = m->KeyValue(rec).Size();
    QStringList keys;
    for (int col : m->PrimaryKeyIdx())
        keys << StoredName(m, col);
    qsizetype best = 0;
    for (auto it = Schema().Keys.cbegin(); it != Schema().Keys.cend(); ++it) {
        const QSet<QString> &columns = Schema().Columns.value(it.key());
        if (it.value().size() != parts)
            continue;
        bool holdsKeys = true;
        for (const QString &k : keys)
            holdsKeys = holdsKeys && columns.contains(k);
        QList<int> written;
        for (int col : WrittenColumns(m))
            if (!m->Column(col).Password && columns.contains(StoredName(m, col)))
                written << col;
        if (holdsKeys && written.size() > best) {
            best = written.size();
            w = TWrites{it.key(), it.value(), written, {}};
        } else if (holdsKeys && written.size() == best && best > 0) {
            w.Why = QStringLiteral("the tables %1 and %2 hold its columns alike").arg(w.Table, it.key());
        }
    }
    if (w.Table.isEmpty())
        w.Why = QStringLiteral("no table of the schema holds the columns it writes under its key");
    return w;
}

// The WHERE part finding a stored row by its key (placeholders in order).
QString KeyWhere(const QStringList &keyColumns)
{
    QStringList parts;
    for (const QString &k : keyColumns)
        parts << k + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

// A stored row as text: every column as "NAME=value;" (NULL as "NULL").
QString RowText(const QSqlRecord &r)
{
    QString text;
    for (int f = 0; f < r.count(); ++f)
        text += QStringLiteral("%1=%2;").arg(r.fieldName(f),
                                             r.isNull(f) ? QStringLiteral("NULL") : r.value(f).toString());
    return text;
}

// A stored row read by the test's own query under a lock of its own (every column as
// "NAME=value"); empty when no row has the key.
QString StoredRowText(const QString &table, const QStringList &keyColumns, const QVariantList &key)
{
    QSqlDatabase db = CheckDb();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 LOCK IN SHARE MODE").arg(table, KeyWhere(keyColumns)));
    for (const QVariant &part : key)
        q.addBindValue(part);
    QString text;
    if (q.exec() && q.next())
        text = RowText(q.record());
    q.finish();
    db.commit();
    return text;
}

// A stored row whole, to put back as it was.
QSqlRecord StoredRecord(const QString &table, const QStringList &keyColumns, const QVariantList &key)
{
    QSqlQuery q(CheckDb());
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, KeyWhere(keyColumns)));
    for (const QVariant &part : key)
        q.addBindValue(part);
    return q.exec() && q.next() ? q.record() : QSqlRecord();
}

// Runs a statement with its placeholders bound in order as the other console.
bool OtherConsoleRuns(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(TestDb::open(QString::fromLatin1(kDb), QString::fromLatin1(kDb) + QStringLiteral("_other")));
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Puts stored rows back as they were: those standing under their keys or `moved` now
// deleted, the records inserted again.
void PutBack(const QString &table, const QStringList &keyColumns, const QList<QSqlRecord> &rows,
             const QList<QVariantList> &moved)
{
    QSqlQuery q(CheckDb());
    for (const QVariantList &key : moved) {
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, KeyWhere(keyColumns)));
        for (const QVariant &part : key)
            q.addBindValue(part);
        q.exec();
    }
    for (const QSqlRecord &r : rows) {
        QStringList names, marks;
        for (int f = 0; f < r.count(); ++f) {
            names << QStringLiteral("`%1`").arg(r.fieldName(f));
            marks << QStringLiteral("?");
        }
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (int f = 0; f < r.count(); ++f)
            q.addBindValue(r.value(f));
        q.exec();
    }
}

// Every stored row of a table, as RowText gives it, by the text of its key ("part|part").
QHash<QString, QString> StoredTable(const QString &table, const QStringList &keyColumns)
{
    QHash<QString, QString> rows;
    QSqlQuery q(CheckDb());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(table)))
        return rows;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList key;
        for (const QString &k : keyColumns)
            key << r.value(k).toString();
        rows.insert(key.join(QLatin1Char('|')), RowText(r));
    }
    return rows;
}

// The text of a stored row's key as StoredTable gives it; empty when no row has the key.
QString StoredKeyText(const QString &table, const QStringList &keyColumns, const QVariantList &key)
{
    const QSqlRecord r = StoredRecord(table, keyColumns, key);
    if (r.isEmpty())
        return {};
    QStringList parts;
    for (const QString &k : keyColumns)
        parts << r.value(k).toString();
    return parts.join(QLatin1Char('|'));
}

// A stored value and a value the grid holds for it: the same text, or the same number.
bool SameValue(const QVariant &stored, const QVariant &grid)
{
    if (stored.isNull() || grid.isNull() || grid.toString().isEmpty())
        return (stored.isNull() || stored.toString().isEmpty()) && (grid.isNull() || grid.toString().isEmpty());
    if (stored.toString() == grid.toString())
        return true;
    bool a = false, b = false;
    const double x = stored.toString().toDouble(&a), y = grid.toString().toDouble(&b);
    return a && b && x == y;
}

// Whether a line of a question names a row: the values it names the row by (the last
// word of each of its parts, before the number the row stands under now) and the
// values of the key columns the row shows, or where it shows none the last part of
// its key, one all found among the other (each value once).
bool NamesRow(const QString &line, const QVariantList &key, const QStringList &shownKey)
{
    QStringList named;
    for (const QString &part : line.section(QStringLiteral(" → "), 0, 0).split(QStringLiteral(", ")))
        named << part.section(QLatin1Char(' '), -1);
    const QStringList values = shownKey.isEmpty() ? QStringList{key.last().toString().trimmed()} : shownKey;
    const auto within = [](const QStringList &few, QStringList many) {
        for (const QString &v : few)
            if (!many.removeOne(v))
                return false;
        return true;
    };
    return within(values, named) || within(named, values);
}

// The heading under which a question names a row ("strStaleChanged", ...); empty when
// it does not name it.
QString HeadingOf(const QString &question, const QVariantList &key, const QStringList &shownKey)
{
    for (const char *head : {"strStaleChanged", "strStaleDeleted", "strStaleRenumbered"})
        for (const QString &line : Section(question, Text(head)))
            if (NamesRow(line, key, shownKey))
                return QString::fromLatin1(head);
    return {};
}

// What the other console does to a row in the class test of every column.
// (re-keys along: the first row to a new key, the second into the key the first left,
// the third into the second's; re-keys into the key left: the first to a new key, the
// second into the key the first left, the third left where it stands)
enum class TThere { ChangesThis, ChangesAnother, Deletes, ReKeys, ReKeysAlong, ReKeysIntoLeft, ChangesBack };
const QList<QPair<TThere, const char *>> &TheresKinds()
{
    static const QList<QPair<TThere, const char *>> kinds{{TThere::ChangesThis, "changes this column"},
                                                          {TThere::ChangesAnother, "changes another column"},
                                                          {TThere::Deletes, "deletes"},
                                                          {TThere::ReKeys, "re-keys"},
                                                          {TThere::ReKeysAlong, "re-keys along"},
                                                          {TThere::ReKeysIntoLeft, "re-keys into the key left"},
                                                          {TThere::ChangesBack, "changes and changes back"}};
    return kinds;
}
} // namespace

class TestGridConsoles : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

    // A window of the class made as its opener makes it, on the selection, shown.
    QWidget *NewWindow(const QString &windowClass)
    {
        QWidget *w = CreateWindow(windowClass, LcOf(windowClass));
        QCoreApplication::processEvents();
        // a window its opener hands no intersection: the operator types its number
        auto *box = w ? w->findChild<QLineEdit *>(QStringLiteral("edtTCDV")) : nullptr;
        if (box && box->isEnabled() && box->text().trimmed().isEmpty()) {
            QTest::keyClicks(box, QString::number(LcOf(windowClass)));
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        return w;
    }

    // A window of a row of the table ("class" or "class@grid"), on the page of its grid.
    QWidget *NewWindowOnPage(const QString &row)
    {
        QWidget *w = NewWindow(row.section(QLatin1Char('@'), 0, 0));
        const QString grid = row.section(QLatin1Char('@'), 1);
        auto *view = w && !grid.isEmpty() ? w->findChild<TGridView *>(grid) : nullptr;
        // (a page of a tab widget stands in its stack of pages)
        for (QWidget *page = view; page && page != w; page = page->parentWidget()) {
            QWidget *stack = page->parentWidget();
            auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
            if (tabs && tabs->indexOf(page) >= 0)
                tabs->setCurrentWidget(page);
        }
        QCoreApplication::processEvents();
        return w;
    }

    // The grid of the window once it shows at least `rows` rows read with a key.
    TGridView *LoadedGrid(QWidget *w, int rows, const QString &name = {})
    {
        TGridView *grid = SavedGrid(w, 0, name);
        // a register shows its rows on the operator's search
        auto *base = qobject_cast<TfrmBaseGrid *>(w);
        if (base && grid && TwoConsoles::KeyedRecords(grid->GridModel()).isEmpty()) {
            base->SetSearched(true);
            base->actSearchExecute();
        }
        (void)QTest::qWaitFor(
            [&] {
                grid = SavedGrid(w, rows, name);
                return grid && TwoConsoles::KeyedRecords(grid->GridModel()).size() >= rows;
            },
            kLoadMs);
        return grid && TwoConsoles::KeyedRecords(grid->GridModel()).size() >= rows ? grid : nullptr;
    }

    // Saves the window through its save action: Yes to its own questions, `stale`
    // to the question about rows another console touched.
    void Save(QWidget *w, int stale, const QString &action = QStringLiteral("actSave"))
    {
        boxes->setResponderForTest([stale](const TMsgDlgRequest &r) {
            if (IsStaleQuestion(r))
                return stale;
            return r.kind == mkQuestion ? int(mrYes) : int(mrOk);
        });
        QAction *save = w->findChild<QAction *>(action);
        QVERIFY2(save, "no save action");
        save->setEnabled(true);
        save->trigger();
        QCoreApplication::processEvents();
        boxes->setResponderForTest({});
    }

    // The window's own delete of the grid's row, as the operator deletes it: the row
    // focused, then the frame's Delete button where the grid is the frame's, a delete
    // on the grid's own pop-up menu, or the delete that goes with the grid's save
    // (actSave → actDel, actSave1 → actDel1); Yes to a question the window asks
    // before it deletes. Empty when the row stands deleted, else what failed: a
    // window that offers no delete fails its case (no row is deleted here another way).
    QString DeleteAsTheOperator(QWidget *w, TGridView *grid, int rec, const QString &saveAction)
    {
        grid->FocusRecord(rec);
        QAbstractButton *button = nullptr;
        if (auto *base = qobject_cast<TfrmBaseGrid *>(w); base && base->cxGrid == grid)
            button = base->btnDel;
        QAction *action = nullptr;
        for (QAction *a : grid->actions())
            action = !action && a->objectName().contains(QLatin1String("Del")) ? a : action;
        if (!action) {
            QString paired = saveAction;
            action = w->findChild<QAction *>(paired.replace(QLatin1String("Save"), QLatin1String("Del")));
        }
        if (!button && !action)
            return QStringLiteral("the window offers no delete for grid %1").arg(grid->objectName());
        const QString control = button ? button->objectName() : action->objectName();
        if (button ? !button->isEnabled() : !action->isEnabled())
            return control + QStringLiteral(" is disabled");
        boxes->setResponderForTest(
            [](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrYes) : int(mrOk); });
        if (button)
            button->click();
        else
            action->trigger();
        QCoreApplication::processEvents();
        boxes->setResponderForTest({});
        const QString state = grid->GridModel()->State(rec);
        return state == RowState::Deleted ? QString() : QStringLiteral("%1 left the row \"%2\"").arg(control, state);
    }

    // A window of the class on `seed` once it shows two rows read, the other console's
    // statement run on a connection of its own after that, and the record whose key as
    // loaded holds `key` in part `part` (-1, and why, when something failed).
    struct TTouched
    {
        QPointer<QWidget> Window;
        TGridView *Grid = nullptr;
        int Record = -1;
        QString Why;
    };
    TTouched LoadedThenTouched(const QString &windowClass, const QString &seed, const QString &otherConsole, int part,
                               const QString &key)
    {
        TTouched t;
        if (!Exec(seed))
            return {{}, nullptr, -1, QStringLiteral("the seed failed")};
        t.Window = NewWindow(windowClass);
        t.Grid = t.Window ? LoadedGrid(t.Window, 2) : nullptr;
        if (!t.Grid)
            return {t.Window, nullptr, -1, QStringLiteral("no grid of two rows read")};
        if (!OnOtherConsole(otherConsole))
            return {t.Window, t.Grid, -1, QStringLiteral("the other console's statement failed")};
        const TGridModel *m = t.Grid->GridModel();
        for (int r : TwoConsoles::KeyedRecords(m))
            if (m->KeyValue(r).Part(part).toString() == key)
                t.Record = r;
        t.Why = t.Record < 0 ? QStringLiteral("the row is not shown") : QString();
        return t;
    }

    QList<TMsgDlgRequest> BoxesFrom(int from) const { return boxes->requests().mid(from); }

    // The text of the last question about rows another console touched among the
    // boxes from `from` (empty when none was asked).
    QString StaleQuestionFrom(int from) const
    {
        QString question;
        for (const TMsgDlgRequest &r : BoxesFrom(from))
            question = IsStaleQuestion(r) ? r.text : question;
        return question;
    }

    // The questions about rows another console touched among the boxes from `from`,
    // and whether "saved" showed.
    QPair<int, bool> AskedAndSaved(int from) const
    {
        int questions = 0;
        bool saved = false;
        for (const TMsgDlgRequest &r : BoxesFrom(from)) {
            questions += IsStaleQuestion(r) ? 1 : 0;
            saved = saved || IsSaved(r);
        }
        return {questions, saved};
    }

private slots:
    void initTestCase()
    {
        const QString failed = StartConsole(kDb, kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase() { StopConsole(); }

    void init()
    {
        boxes->clear();
        TWindowRegistry::CloseAllForTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The rows found in the field: the other console's change as a statement of its
    // own connection, this console's edit, and what a query of the test's own reads
    // after Yes and after No.
    // The columns of a case of LoadedThenTouched and this console's edit of the row.
    static void TouchedColumns()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<int>("part"); // the part of the edited row's key as loaded
        QTest::addColumn<QString>("key"); // and its value
        // the column this console edits; "" deletes the row; "@name" presses the window's action
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
    }

    void rowsFoundInTheField_data()
    {
        TouchedColumns();
        QTest::addColumn<QString>("check"); // one column, rows in order
        QTest::addColumn<QStringList>("afterYes");
        QTest::addColumn<QStringList>("afterNo");
        const QString device = TwoDevices();
        QTest::newRow("device register: deleted there, renamed here")
            << "TAppDeviceForm" << device << "DELETE FROM SCS_M_APP_DEVICE WHERE IMEI_NO = '356938035643809'" << 0
            << "356938035643809"
            << "DEVICE_NAME" << QVariant(QStringLiteral("강남소방서 구급1 개명"))
            << "SELECT CONCAT(IMEI_NO, ' ', DEVICE_NAME) FROM SCS_M_APP_DEVICE ORDER BY IMEI_NO"
            << QStringList{"356938035643809 강남소방서 구급1 개명", "356938035643817 강남소방서 구급2"}
            << QStringList{"356938035643817 강남소방서 구급2"};
        const QString bands = QStringLiteral(
            "DELETE FROM SCS_M_APP_PROHIBITION; INSERT INTO SCS_M_APP_PROHIBITION (FROM_TIME, TO_TIME) VALUES "
            "('07:30:00', '09:00:00'), ('23:00:00', '05:00:00')");
        QTest::newRow("prohibited hours: band moved there, end changed here")
            << "TAppEmergencyProhibitionForm" << bands
            << "UPDATE SCS_M_APP_PROHIBITION SET FROM_TIME = '07:00:00' WHERE FROM_TIME = '07:30:00'" << 0 << "07:30:00"
            << "TO_TIME_MM" << QVariant(15)
            << "SELECT CONCAT(FROM_TIME, '-', TO_TIME) FROM SCS_M_APP_PROHIBITION ORDER BY FROM_TIME"
            << QStringList{"07:30:00-09:15:00", "23:00:00-05:00:00"}
            << QStringList{"07:00:00-09:00:00", "23:00:00-05:00:00"};
        // Yes to a row renumbered there, its old number free: the row under its new
        // number is written over as this window shows it, never stored a second time
        QTest::newRow("device register: renumbered there, renamed here")
            << "TAppDeviceForm" << device
            << "UPDATE SCS_M_APP_DEVICE SET IMEI_NO = '356938035643899' WHERE IMEI_NO = '356938035643817'" << 0
            << "356938035643817"
            << "DEVICE_NAME" << QVariant(QStringLiteral("강남소방서 구급2 개명"))
            << "SELECT CONCAT(IMEI_NO, ' ', DEVICE_NAME) FROM SCS_M_APP_DEVICE ORDER BY IMEI_NO"
            << QStringList{"356938035643809 강남소방서 구급1", "356938035643817 강남소방서 구급2 개명"}
            << QStringList{"356938035643809 강남소방서 구급1", "356938035643899 강남소방서 구급2"};
        const QString merge = QStringLiteral(
            "DELETE FROM SCS_M_SAMERGE WHERE SA_NO = 2; INSERT INTO SCS_M_SAMERGE (SA_NO, SA_LINKINDEX, SA_LINKSEG, "
            "SA_LINKMAININT, SA_LINKSUBINT, SA_LINKOFFSETIN, SA_LINKOFFSETAVG, SA_LINKOFFSETOUT, SA_LINKMGCOND, "
            "SA_LINKMGCYCLE, SA_LINKHOLDCYCLE, SA_LINKCYCLEGAP, SA_MGAXIS, SA_TARGETAXIS) VALUES "
            "(2, 1, 1, 11, 6, 30, 25, 20, 1, 3, 2, 10, 0, 0), (2, 2, 3, 16, 28, 10, 15, 20, 3, 2, 2, 15, 1, 0)");
        QTest::newRow("group merge editor: link deleted there, merge cycle set here")
            << "TfrmSA_E_Merge" << merge << "DELETE FROM SCS_M_SAMERGE WHERE SA_NO = 2 AND SA_LINKINDEX = 2" << 1 << "2"
            << "SA_LINKMGCYCLE" << QVariant(9)
            << "SELECT CONCAT(SA_LINKINDEX, ':', SA_LINKMGCYCLE) FROM SCS_M_SAMERGE WHERE SA_NO = 2 "
               "ORDER BY SA_LINKINDEX"
            << QStringList{"1:3", "2:9"} << QStringList{"1:3"};

        // A delete here over a row another console changed or renumbered there; a
        // password set there; a long number changed by one there; a byte written in
        // backquotes; a row the window marks changed before it changes its values.
        QTest::newRow("device register: renamed there, deleted here")
            << "TAppDeviceForm" << device
            << "UPDATE SCS_M_APP_DEVICE SET DEVICE_NAME = '강남소방서 구급2 개명' WHERE IMEI_NO = '356938035643817'"
            << 0 << "356938035643817" << QString() << QVariant()
            << "SELECT CONCAT(IMEI_NO, ' ', DEVICE_NAME) FROM SCS_M_APP_DEVICE ORDER BY IMEI_NO"
            << QStringList{"356938035643809 강남소방서 구급1"}
            << QStringList{"356938035643809 강남소방서 구급1", "356938035643817 강남소방서 구급2 개명"};
        QTest::newRow("prohibited hours: band moved there, deleted here")
            << "TAppEmergencyProhibitionForm" << bands
            << "UPDATE SCS_M_APP_PROHIBITION SET FROM_TIME = '07:00:00' WHERE FROM_TIME = '07:30:00'" << 0 << "07:30:00"
            << QString() << QVariant()
            << "SELECT CONCAT(FROM_TIME, '-', TO_TIME) FROM SCS_M_APP_PROHIBITION ORDER BY FROM_TIME"
            << QStringList{"23:00:00-05:00:00"} << QStringList{"07:00:00-09:00:00", "23:00:00-05:00:00"};
        // Renumbers there followed by the rows as read: a device moved into the number
        // another left, and two devices alike but for their numbers both moved (which
        // went where cannot be told: the one deleted here is named deleted there, and
        // Yes deletes nothing more).
        QTest::newRow("device register: moved there into the number another left, deleted here")
            << "TAppDeviceForm" << device << DevicesMovedAlong() << 0 << "356938035643817" << QString() << QVariant()
            << "SELECT CONCAT(IMEI_NO, ' ', DEVICE_NAME) FROM SCS_M_APP_DEVICE ORDER BY IMEI_NO"
            << QStringList{"356938035643825 강남소방서 구급1"}
            << QStringList{"356938035643809 강남소방서 구급2", "356938035643825 강남소방서 구급1"};
        const QStringList twinsMoved{"356938035643825 강남소방서 구급", "356938035643833 강남소방서 구급",
                                     "490154203237518 역삼119안전센터"};
        QTest::newRow("device register: twins both moved there, one deleted here")
            << "TAppDeviceForm" << DeviceTwins() << DeviceTwinsMoved() << 0 << "356938035643817" << QString()
            << QVariant() << "SELECT CONCAT(IMEI_NO, ' ', DEVICE_NAME) FROM SCS_M_APP_DEVICE ORDER BY IMEI_NO"
            << twinsMoved << twinsMoved;
        QTest::newRow("device register: moved there to a new number while another took its number, renamed here")
            << "TAppDeviceForm" << device << DevicesMovedAlong() << 0 << "356938035643809"
            << "DEVICE_NAME" << QVariant(QStringLiteral("강남소방서 구급1 개명"))
            << "SELECT CONCAT(IMEI_NO, ' ', DEVICE_NAME) FROM SCS_M_APP_DEVICE ORDER BY IMEI_NO"
            << QStringList{"356938035643809 강남소방서 구급2", "356938035643825 강남소방서 구급1 개명"}
            << QStringList{"356938035643809 강남소방서 구급2", "356938035643825 강남소방서 구급1"};
        QTest::newRow("user register: password set there, name edited here")
            << "TfrmUSER_E"
            << "UPDATE SCS_M_USER SET USER_NAME = '박지훈', USER_PW = "
               "'SC2:knYsmTIef87e31UQhRwPSZEKXGicImGzFhExKzOTJxbrBSxxg"
               "OmUirC58teZadQ=' WHERE USER_ID = 'manager'"
            << "UPDATE SCS_M_USER SET USER_PW = 'SC2:set-by-the-other-console' WHERE USER_ID = 'manager'" << 0
            << "manager"
            << "USER_NAME" << QVariant(QStringLiteral("박지훈 개명"))
            << "SELECT CONCAT(USER_NAME, ':', USER_PW = 'SC2:set-by-the-other-console') FROM SCS_M_USER "
               "WHERE USER_ID = 'manager'"
            << QStringList{"박지훈 개명:0"} << QStringList{"박지훈:1"};
        QTest::newRow("intersection list: node number one up there, name edited here")
            << "TfrmTCDV_E_Master"
            << "UPDATE SCS_M_INTLC SET NODE_ID = '1220000012', INT_NAME = '언주역사거리' WHERE INT_LCNO = 12"
            << "UPDATE SCS_M_INTLC SET NODE_ID = '1220000013' WHERE INT_LCNO = 12" << 0 << "12"
            << "INT_NAME" << QVariant(QStringLiteral("언주역사거리 개명"))
            << "SELECT CONCAT(NODE_ID, ':', INT_NAME) FROM SCS_M_INTLC WHERE INT_LCNO = 12"
            << QStringList{"1220000012:언주역사거리 개명"} << QStringList{"1220000013:언주역사거리"};
        QTest::newRow("car timers: south display's second byte set there, a north bit set here")
            << "TfrmCarTimer"
            << "DELETE FROM SCS_M_CARTIMER WHERE INT_LCNO = 12; "
               "INSERT INTO SCS_M_CARTIMER (INT_LCNO, NN, `SSL`) VALUES (12, 0, 0)"
            << "UPDATE SCS_M_CARTIMER SET `SSL` = 15 WHERE INT_LCNO = 12" << 0 << "12"
            << "NN_1" << QVariant(1) << "SELECT CONCAT(NN, ':', `SSL`) FROM SCS_M_CARTIMER WHERE INT_LCNO = 12"
            << QStringList{"1:0"} << QStringList{"0:15"};
        QTest::newRow("algorithm editor: direction 1 changed there, defaults put in here")
            << "TfrmTCDV_E_Algorithm"
            << "DELETE FROM SCS_M_INTLINKQUEUE WHERE INT_LCNO = 16; INSERT INTO SCS_M_INTLINKQUEUE (INT_LCNO, "
               "INT_DIRINDEX, INT_DOCSPD1, INT_DOCSPD2, INT_THDOC, INT_ADJSTFATOR, INT_DIRSTANDARDDS, "
               "INT_DIRSTANDARDQL) VALUES (16, 1, 60, 12, 5, 5, 7, 180), (16, 2, 70, 15, 7, 6, 8, 200)"
            << "UPDATE SCS_M_INTLINKQUEUE SET INT_THDOC = 9 WHERE INT_LCNO = 16 AND INT_DIRINDEX = 1" << 1 << "1"
            << "@actInit" << QVariant()
            << "SELECT CONCAT(INT_DOCSPD1, ':', INT_THDOC) FROM SCS_M_INTLINKQUEUE WHERE INT_LCNO = 16 "
               "AND INT_DIRINDEX = 1"
            << QStringList{"70:7"} << QStringList{"60:9"};

        // Writers of a stored value by a key of their own: the offsets of a plan (one
        // stored row a plan index, upserted) and an intersection's startup values (one
        // column of its row each). Their windows delete no row; a stored row gone
        // (another program's work) is named as deleted and stored again on Yes.
        const QString offsets = QStringLiteral(
            "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 41 AND INT_TPLAN = 1; INSERT INTO SCS_M_INTTPLAN "
            "(INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_OFFSET) VALUES (41, 1, 1, 30), (41, 1, 2, 40)");
        const QString offsetCheck
            = QStringLiteral("SELECT CONCAT(INT_TPLANINDEX, ':', COALESCE(INT_OFFSET, '-')) FROM SCS_M_INTTPLAN "
                             "WHERE INT_LCNO = 41 AND INT_TPLAN = 1 ORDER BY INT_TPLANINDEX");
        // (a saved row stores each of the sixteen plan indexes)
        QStringList offsetsSaved{"1:50", "2:40"};
        for (int i = 3; i <= 16; ++i)
            offsetsSaved << QStringLiteral("%1:-").arg(i);
        QTest::newRow("offsets: offset changed there, changed here")
            << "TFormTcdvOffsetInfo" << offsets
            << "UPDATE SCS_M_INTTPLAN SET INT_OFFSET = 35 WHERE INT_LCNO = 41 AND INT_TPLAN = 1 AND INT_TPLANINDEX = 1"
            << 0 << "41"
            << "gtvGridPhase1" << QVariant(50) << offsetCheck << offsetsSaved << QStringList{"1:35", "2:40"};
        QTest::newRow("offsets: a plan index's row deleted there, another changed here")
            << "TFormTcdvOffsetInfo" << offsets
            << "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 41 AND INT_TPLAN = 1 AND INT_TPLANINDEX = 2" << 0 << "41"
            << "gtvGridPhase1" << QVariant(50) << offsetCheck << offsetsSaved << QStringList{"1:30"};
        QTest::newRow("startup values: gap time changed there, changed here")
            << "TfrmTCDV_E_SignalManagerVariable"
            << "UPDATE SCS_M_INTSTARTUP SET INT_GAPTIME = 35 WHERE INT_LCNO = 41"
            << "UPDATE SCS_M_INTSTARTUP SET INT_GAPTIME = 40 WHERE INT_LCNO = 41" << 0 << "INT_GAPTIME"
            << "VALUE" << QVariant(50) << "SELECT INT_GAPTIME FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 41"
            << QStringList{"50"} << QStringList{"40"};

        // Editors whose cells show a stored value worked out (the bits of a stored byte,
        // a code's text) and editors whose cells show it as stored, on intersection 12
        // (a 2004 controller) of the group.
        QTest::newRow("car timers: a bit of a display's byte set there, another bit set here")
            << "TfrmCarTimer"
            << "DELETE FROM SCS_M_CARTIMER WHERE INT_LCNO = 12; "
               "INSERT INTO SCS_M_CARTIMER (INT_LCNO, NN) VALUES (12, 0)"
            << "UPDATE SCS_M_CARTIMER SET NN = 2 WHERE INT_LCNO = 12" << 0 << "12"
            << "NN_1" << QVariant(1) << "SELECT NN FROM SCS_M_CARTIMER WHERE INT_LCNO = 12" << QStringList{"1"}
            << QStringList{"2"};
        QTest::newRow("flash maps: an output's code changed there, changed here")
            << "TfrmTCDV_E_FlashMap"
            << "DELETE FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 12; INSERT INTO SCS_M_INTFLSMAP (INT_LCNO, INT_VEH1, "
               "INT_PED1, INT_VARIABCNTL, INT_FLASHTIME) VALUES (12, 0, 16, 0, 5)"
            << "UPDATE SCS_M_INTFLSMAP SET INT_VEH1 = 16 WHERE INT_LCNO = 12" << 0 << "12"
            << "INT_VEH1" << QVariant(QStringLiteral("GF"))
            << "SELECT INT_VEH1 FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 12" << QStringList{"48"} << QStringList{"16"};
        QTest::newRow("intersection list: delta limit changed there, changed here")
            << "TfrmTCDV_E_Master"
            << "UPDATE SCS_M_INTLC SET INT_DELTALIMIT = 10 WHERE INT_LCNO = 12"
            << "UPDATE SCS_M_INTLC SET INT_DELTALIMIT = 20 WHERE INT_LCNO = 12" << 0 << "12"
            << "INT_DELTALIMIT" << QVariant(30) << "SELECT INT_DELTALIMIT FROM SCS_M_INTLC WHERE INT_LCNO = 12"
            << QStringList{"30"} << QStringList{"20"};
        // NULL, an empty text and 0 are values of their own where the column holds each.
        QTest::newRow("intersection list: delta limit read NULL, 0 stored there, changed here")
            << "TfrmTCDV_E_Master" << "UPDATE SCS_M_INTLC SET INT_DELTALIMIT = NULL WHERE INT_LCNO = 12"
            << "UPDATE SCS_M_INTLC SET INT_DELTALIMIT = 0 WHERE INT_LCNO = 12" << 0 << "12"
            << "INT_DELTALIMIT" << QVariant(30) << "SELECT INT_DELTALIMIT FROM SCS_M_INTLC WHERE INT_LCNO = 12"
            << QStringList{"30"} << QStringList{"0"};
        QTest::newRow("intersection list: an empty name read, NULL stored there, delta limit changed here")
            << "TfrmTCDV_E_Master" << "UPDATE SCS_M_INTLC SET INT_NAME = '', INT_DELTALIMIT = 20 WHERE INT_LCNO = 12"
            << "UPDATE SCS_M_INTLC SET INT_NAME = NULL WHERE INT_LCNO = 12" << 0 << "12"
            << "INT_DELTALIMIT" << QVariant(30) << "SELECT INT_DELTALIMIT FROM SCS_M_INTLC WHERE INT_LCNO = 12"
            << QStringList{"30"} << QStringList{"20"};
        QTest::newRow("firmware register: minor version changed there, changed here")
            << "TfrmFirmwareInfo"
            << "UPDATE SCS_M_FIRMWARE SET FW_VER_MINOR = 1 WHERE FW_ID = 10101"
            << "UPDATE SCS_M_FIRMWARE SET FW_VER_MINOR = 7 WHERE FW_ID = 10101" << 0 << "10101"
            << "FW_VER_MINOR" << QVariant(9) << "SELECT FW_VER_MINOR FROM SCS_M_FIRMWARE WHERE FW_ID = 10101"
            << QStringList{"9"} << QStringList{"7"};

        // The forced TOD plans write a page's row whole (the stored row deleted and
        // inserted again); the window clears a row, it deletes none.
        const QString forced = QStringLiteral(
            "DELETE FROM SCS_M_INTFORCETOD WHERE INT_LCNO = 12 AND INT_FORCEPLAN = 1; INSERT INTO SCS_M_INTFORCETOD "
            "(INT_LCNO, INT_FORCEPLAN, INT_MON, INT_STARTHOUR, INT_STARTMIN, INT_ENDHOUR, INT_ENDMIN, INT_OFFSET, "
            "INT_REGFLAG) VALUES (12, 1, 1, 7, 0, 9, 0, 10, 1)");
        const QString forcedCheck = QStringLiteral(
            "SELECT CONCAT(COALESCE(INT_STARTHOUR, '-'), ':', COALESCE(INT_OFFSET, '-')) FROM SCS_M_INTFORCETOD "
            "WHERE INT_LCNO = 12 AND INT_FORCEPLAN = 1");
        QTest::newRow("forced TOD plans: offset changed there, changed here")
            << "TFormTcdvForceTod" << forced
            << "UPDATE SCS_M_INTFORCETOD SET INT_OFFSET = 20 WHERE INT_LCNO = 12 AND INT_FORCEPLAN = 1" << 0 << "12"
            << "INT_OFFSET" << QVariant(30) << forcedCheck << QStringList{"7:30"} << QStringList{"7:20"};
        QTest::newRow("forced TOD plans: row cleared there, offset changed here")
            << "TFormTcdvForceTod" << forced
            << "UPDATE SCS_M_INTFORCETOD SET INT_MON = NULL, INT_STARTHOUR = NULL, INT_STARTMIN = NULL, "
               "INT_ENDHOUR = NULL, INT_ENDMIN = NULL, INT_OFFSET = NULL, INT_REGFLAG = NULL "
               "WHERE INT_LCNO = 12 AND INT_FORCEPLAN = 1"
            << 0 << "12"
            << "INT_OFFSET" << QVariant(30) << forcedCheck << QStringList{"7:30"} << QStringList{"-:-"};
        QTest::newRow("forced TOD plans: stored row deleted there, offset changed here")
            << "TFormTcdvForceTod" << forced
            << "DELETE FROM SCS_M_INTFORCETOD WHERE INT_LCNO = 12 AND INT_FORCEPLAN = 1" << 0 << "12"
            << "INT_OFFSET" << QVariant(30) << forcedCheck << QStringList{"7:30"} << QStringList{};
    }

    void rowsFoundInTheField()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, seed);
        QFETCH(QString, otherConsole);
        QFETCH(int, part);
        QFETCH(QString, key);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, check);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        for (const int answer : {int(mrNo), int(mrYes)}) {
            const TTouched t = LoadedThenTouched(windowClass, seed, otherConsole, part, key);
            QVERIFY2(t.Record >= 0, qPrintable(t.Why));
            QPointer<QWidget> self = t.Window;
            TGridView *grid = t.Grid;
            TGridModel *m = grid->GridModel();
            const int rec = t.Record;
            if (column.isEmpty()) {
                const QString deleted = DeleteAsTheOperator(self, grid, rec, QStringLiteral("actSave"));
                QVERIFY2(deleted.isEmpty(), qPrintable(deleted));
            } else if (column.startsWith(QLatin1Char('@'))) {
                auto *action = self->findChild<QAction *>(column.mid(1));
                QVERIFY2(action && action->isEnabled(), qPrintable(column));
                action->trigger();
            } else {
                QVERIFY(m->setData(m->index(rec, m->ColumnIndex(column)), value, Qt::EditRole));
            }
            const int from = boxes->count();
            Save(self, answer);
            const auto [questions, saved] = AskedAndSaved(from);
            QStringList shown;
            for (const TMsgDlgRequest &r : BoxesFrom(from))
                shown << r.text;
            QVERIFY2(questions == 1, qPrintable(shown.join(QLatin1String(" / "))));
            QCOMPARE(saved, answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            if (answer == mrNo) {
                // the edit stays in the grid, unsaved
                QVERIFY(m->HasChanges());
                CloseAll();
            }
        }
    }

    // The question names a row as the grid shows it: the captions of its columns with
    // the values this console read, a column under a band with the band's caption
    // (which hour is the start and which the end), a row renumbered there with the
    // number it stands under now. This console edits the row, or deletes it.
    void questionsNameRowsAsTheGridShows_data()
    {
        TouchedColumns();
        QTest::addColumn<QString>("heading"); // the question's heading of the row
        QTest::addColumn<QStringList>("named");
        QTest::newRow("prohibited hours: band deleted there, end changed here")
            << "TAppEmergencyProhibitionForm"
            << "DELETE FROM SCS_M_APP_PROHIBITION; INSERT INTO SCS_M_APP_PROHIBITION (FROM_TIME, TO_TIME) VALUES "
               "('07:30:00', '09:00:00'), ('23:00:00', '05:00:00')"
            << "DELETE FROM SCS_M_APP_PROHIBITION WHERE FROM_TIME = '07:30:00'" << 0 << "07:30:00"
            << "TO_TIME_MM" << QVariant(15) << "strStaleDeleted"
            << QStringList{QStringLiteral("시작시간 시간 7, 분 30, 종료시간 시간 9, 분 0")};
        // renumbers followed by the rows as read (the number as loaded → the number now)
        const QString device = TwoDevices();
        QTest::newRow("device register: moved there into the number another left, deleted here")
            << "TAppDeviceForm" << device << DevicesMovedAlong() << 0 << "356938035643817" << QString() << QVariant()
            << "strStaleRenumbered"
            << QStringList{QStringLiteral("IMEI 번호 356938035643817 → IMEI 번호 356938035643809")};
        QTest::newRow("device register: moved there to a new number while another took its number, renamed here")
            << "TAppDeviceForm" << device << DevicesMovedAlong() << 0 << "356938035643809"
            << "DEVICE_NAME" << QVariant(QStringLiteral("강남소방서 구급1 개명")) << "strStaleRenumbered"
            << QStringList{QStringLiteral("IMEI 번호 356938035643809 → IMEI 번호 356938035643825")};
        QTest::newRow("device register: twins both moved there, one deleted here")
            << "TAppDeviceForm" << DeviceTwins() << DeviceTwinsMoved() << 0 << "356938035643817" << QString()
            << QVariant() << "strStaleDeleted" << QStringList{QStringLiteral("IMEI 번호 356938035643817")};
    }

    void questionsNameRowsAsTheGridShows()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, seed);
        QFETCH(QString, otherConsole);
        QFETCH(int, part);
        QFETCH(QString, key);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, heading);
        QFETCH(QStringList, named);
        const auto closeAll = qScopeGuard(CloseAll);
        const TTouched t = LoadedThenTouched(windowClass, seed, otherConsole, part, key);
        QVERIFY2(t.Record >= 0, qPrintable(t.Why));
        QPointer<QWidget> self = t.Window;
        TGridModel *m = t.Grid->GridModel();
        if (column.isEmpty()) {
            const QString deleted = DeleteAsTheOperator(self, t.Grid, t.Record, QStringLiteral("actSave"));
            QVERIFY2(deleted.isEmpty(), qPrintable(deleted));
        } else {
            QVERIFY(m->setData(m->index(t.Record, m->ColumnIndex(column)), value, Qt::EditRole));
        }
        const int from = boxes->count();
        Save(self, mrNo);
        const QString question = StaleQuestionFrom(from);
        QVERIFY2(!question.isEmpty(), "not asked");
        QCOMPARE(Section(question, Text(qPrintable(heading))), named);
    }

    // A row renumbered there is followed to its new number by the rows as read, also
    // where this save wrote first over the row that now stands under that number:
    // there a device moved to a new number and another into the number it left; here
    // the first renamed and the second deleted (the rename runs first, over the second
    // device). Both are named renumbered, in one question; No stores nothing, Yes
    // renames the first under its new number and deletes the second under its own.
    void renumbersAreFollowedPastThisSavesOwnWrites_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("No") << int(mrNo)
                            << QStringList{"356938035643809 강남소방서 구급2", "356938035643825 강남소방서 구급1"};
        QTest::newRow("Yes") << int(mrYes) << QStringList{"356938035643825 강남소방서 구급1 개명"};
    }

    void renumbersAreFollowedPastThisSavesOwnWrites()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, stored);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString device = TwoDevices();
        const TTouched t = LoadedThenTouched("TAppDeviceForm", device, DevicesMovedAlong(), 0, "356938035643809");
        QVERIFY2(t.Record >= 0, qPrintable(t.Why));
        QPointer<QWidget> self = t.Window;
        TGridModel *m = t.Grid->GridModel();
        int second = -1;
        for (int r : TwoConsoles::KeyedRecords(m))
            second = m->KeyValue(r).Part(0).toString() == QLatin1String("356938035643817") ? r : second;
        QVERIFY2(second > t.Record, "the second device not shown after the first");
        QVERIFY(m->setData(m->index(t.Record, m->ColumnIndex("DEVICE_NAME")), QStringLiteral("강남소방서 구급1 개명"),
                           Qt::EditRole));
        const QString deleted = DeleteAsTheOperator(self, t.Grid, second, QStringLiteral("actSave"));
        QVERIFY2(deleted.isEmpty(), qPrintable(deleted));
        const int from = boxes->count();
        Save(self, answer);
        const QString question = StaleQuestionFrom(from);
        QVERIFY2(!question.isEmpty(), "not asked");
        QCOMPARE(Section(question, Text("strStaleRenumbered")),
                 QStringList({QStringLiteral("IMEI 번호 356938035643809 → IMEI 번호 356938035643825"),
                              QStringLiteral("IMEI 번호 356938035643817 → IMEI 번호 356938035643809")}));
        QCOMPARE(AskedAndSaved(from), qMakePair(1, answer == mrYes));
        QCOMPARE(Column("SELECT CONCAT(IMEI_NO, ' ', DEVICE_NAME) FROM SCS_M_APP_DEVICE ORDER BY IMEI_NO"), stored);
    }

    // A save that fails on a key another console stored meanwhile names the row in the
    // failure box as the grid shows it, before the server's own text; nothing of it
    // is stored and the other console's row stays.
    void failuresNameTheRowAsTheGridShows_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("edits"); // record:column:value
        QTest::addColumn<QString>("named"); // the failure's detail opens with it
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("TOD day plan: a row stored there in the empty third place, typed here")
            << "gtvSADayPlan"
            << "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, "
               "SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES (2, 1, 3, 9, 0, 1, 1, 1, 0)"
            << QStringList{"2:SA_STARTHOUR:8"} << "중복된 데이터가 존재합니다. 인덱스 3, 시작시 8\n"
            << "SELECT CONCAT(SA_DPLANINDEX, ':', SA_STARTHOUR) FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND SA_DPLAN = 1 "
               "ORDER BY SA_DPLANINDEX"
            << QStringList{"1:0", "2:7", "3:9"};
    }

    void failuresNameTheRowAsTheGridShows()
    {
        QFETCH(QString, grid);
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, edits);
        QFETCH(QString, named);
        QFETCH(QString, check);
        QFETCH(QStringList, stored);
        const auto closeAll = qScopeGuard(CloseAll);
        QVERIFY(Exec(TwoConsoles::TimePlanOfGroup2()));
        QVERIFY(Exec(QStringLiteral(
            "DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND SA_DPLAN = 1; INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, "
            "SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES "
            "(2, 1, 1, 0, 0, 1, 1, 1, 0), (2, 1, 2, 7, 0, 1, 1, 1, 0)")));
        QPointer<QWidget> self = CreateWindow(QStringLiteral("TFormTcdvTod"), 16);
        QCoreApplication::processEvents();
        QVERIFY(self);
        auto *view = self->findChild<TGridView *>(grid);
        auto *splits = self->findChild<TGridView *>(QStringLiteral("gtvSplit"));
        QVERIFY(view && view->GridModel() && splits && splits->GridModel());
        TGridModel *m = view->GridModel();
        TGridModel *sm = splits->GridModel();
        QTRY_VERIFY_WITH_TIMEOUT(sm->RecordCount() > 1 && sm->Value(1, QStringLiteral("INT_BSPLIT1")).toInt() == 60
                                     && m->RecordCount() > 2 && !m->KeyValue(1).IsEmpty(),
                                 kLoadMs);
        QVERIFY(OnOtherConsole(otherConsole));
        for (const QString &edit : edits) {
            const QStringList e = edit.split(QLatin1Char(':'));
            QVERIFY2(m->setData(m->index(e[0].toInt(), m->ColumnIndex(e[1])), e[2].toInt(), Qt::EditRole),
                     qPrintable(edit));
        }
        const int from = boxes->count();
        Save(self, mrNo, QStringLiteral("actSplitSave"));
        QStringList details;
        for (const TMsgDlgRequest &r : BoxesFrom(from))
            if (r.kind == mkError)
                details << r.detail;
        QCOMPARE(details.size(), 1);
        QVERIFY2(details[0].startsWith(named), qPrintable(details[0]));
        QCOMPARE(Column(check), stored);
        QVERIFY(m->HasChanges()); // the edit stays in the grid, unsaved
    }

    // The group editor's list of groups (the table above edits the window's first grid,
    // its members'): a group renamed by the other console and by this one.
    void groupEditorAsksAboutAGroupAnotherConsoleRenamed_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(mrNo);
        QTest::newRow("yes") << int(mrYes);
    }

    void groupEditorAsksAboutAGroupAnotherConsoleRenamed()
    {
        QFETCH(int, answer);
        const auto closeAll = qScopeGuard(CloseAll);
        QVERIFY(Exec(QStringLiteral("UPDATE SCS_M_SAOPERATE SET SA_NAME = '도곡로 축' WHERE SA_NO = 3")));
        QPointer<QWidget> self = NewWindow(QStringLiteral("TfrmSA_E_Conf"));
        QVERIFY(self);
        auto *groups = self->findChild<TGridView *>(QStringLiteral("gtvSAList"));
        QVERIFY(groups && groups->GridModel());
        TGridModel *m = groups->GridModel();
        const auto groupThree = [m] {
            for (int r : TwoConsoles::KeyedRecords(m))
                if (m->KeyValue(r).Part(0).toString() == QLatin1String("3"))
                    return r;
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(groupThree() >= 0, kLoadMs);
        QVERIFY(OnOtherConsole(QStringLiteral("UPDATE SCS_M_SAOPERATE SET SA_NAME = '도곡로 축 2' WHERE SA_NO = 3")));
        QVERIFY(m->setData(m->index(groupThree(), m->ColumnIndex(QStringLiteral("SA_NAME"))),
                           QStringLiteral("도곡로 축 1"), Qt::EditRole));
        const int from = boxes->count();
        // (the window saves through the save of its list of groups)
        Save(self, answer, QStringLiteral("actSASave"));
        const auto [questions, saved] = AskedAndSaved(from);
        QCOMPARE(questions, 1);
        QCOMPARE(saved, answer == mrYes);
        QCOMPARE(Column(QStringLiteral("SELECT SA_NAME FROM SCS_M_SAOPERATE WHERE SA_NO = 3")),
                 QStringList{answer == mrYes ? QStringLiteral("도곡로 축 1") : QStringLiteral("도곡로 축 2")});
        if (answer == mrNo)
            QVERIFY(m->HasChanges()); // the edit stays in the grid, unsaved
    }

    // The TOD editor's time plan (its rows upserted, its save a member of the window's
    // edit session): a split the other console changed, changed here too, and a split
    // of another row changed here only.
    void todEditorAsksAboutASplitAnotherConsoleChanged_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("no") << int(mrNo) << QStringList{"1:50:70:60", "2:60:60:55"};
        QTest::newRow("yes") << int(mrYes) << QStringList{"1:40:60:60", "2:60:60:55"};
    }

    void todEditorAsksAboutASplitAnotherConsoleChanged()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, stored);
        const auto closeAll = qScopeGuard(CloseAll);
        QVERIFY(Exec(QStringLiteral(
            "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND SA_APLAN = 1; INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, "
            "SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) VALUES (2, 1, 1, 120, 0, 1), (2, 1, 2, 120, 0, 1); "
            "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 1; INSERT INTO SCS_M_INTTPLAN (INT_LCNO, "
            "INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_ASPLIT2, INT_BSPLIT1, INT_BSPLIT2) VALUES "
            "(16, 1, 1, 60, 60, 60, 60), (16, 1, 2, 60, 60, 60, 60)")));
        // (on the main intersection the selection's virtual one mirrors: its rows are edited)
        QPointer<QWidget> self = CreateWindow(QStringLiteral("TFormTcdvTod"), 16);
        QCoreApplication::processEvents();
        QVERIFY(self);
        auto *splits = self->findChild<TGridView *>(QStringLiteral("gtvSplit"));
        QVERIFY(splits && splits->GridModel());
        TGridModel *m = splits->GridModel();
        QTRY_VERIFY2_WITH_TIMEOUT(m->RecordCount() > 1 && m->Value(1, QStringLiteral("INT_BSPLIT1")).toInt() == 60,
                                  qPrintable(QStringLiteral("%1 rows, %2 %3 %4")
                                                 .arg(m->RecordCount())
                                                 .arg(m->Value(0, QStringLiteral("INT_ASPLIT1")).toString(),
                                                      m->Value(1, QStringLiteral("INT_BSPLIT1")).toString(),
                                                      m->Value(0, QStringLiteral("SA_CYCLELENGTH")).toString())),
                                  kLoadMs);
        QVERIFY(OnOtherConsole(QStringLiteral("UPDATE SCS_M_INTTPLAN SET INT_ASPLIT1 = 50, INT_ASPLIT2 = 70 WHERE "
                                              "INT_LCNO = 16 AND INT_TPLAN = 1 AND INT_TPLANINDEX = 1")));
        QVERIFY(m->setData(m->index(0, m->ColumnIndex(QStringLiteral("INT_ASPLIT1"))), 40, Qt::EditRole));
        QVERIFY(m->setData(m->index(1, m->ColumnIndex(QStringLiteral("INT_BSPLIT1"))), 55, Qt::EditRole));
        const int from = boxes->count();
        Save(self, answer, QStringLiteral("actSplitSave"));
        const auto [questions, saved] = AskedAndSaved(from);
        QCOMPARE(questions, 1);
        QCOMPARE(saved, answer == mrYes);
        QCOMPARE(Column(QStringLiteral("SELECT CONCAT(INT_TPLANINDEX, ':', INT_ASPLIT1, ':', INT_ASPLIT2, ':', "
                                       "INT_BSPLIT1) FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 1 "
                                       "ORDER BY INT_TPLANINDEX")),
                 stored);
        if (answer == mrNo)
            QVERIFY(m->HasChanges()); // the edit stays in the grid, unsaved
    }

    // The TOD editor's other rows of its time-plan save (the group's day plan, special
    // days and week plan, written after the time plan in its transaction, and the
    // phase grid, saved with it) and a time-plan row deleted: the other console's
    // change or delete of the first row, this console's edit of it and of a second
    // row. Asked once; No stores the second row only and keeps the first edited, Yes
    // stores both (the deleted one again). The week plan writes the weekdays picked
    // here (a weekday the other console touched and this one left alone:
    // tst_writer_consoles).
    void todEditorAsksAboutRowsAnotherConsoleTouched_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("edits"); // record:column:value (a weekday's list: weekday:value)
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("afterYes");
        QTest::addColumn<QStringList>("afterNo");
        QTest::addColumn<QString>("keptShown"); // after No, a weekday's list: weekday:text
        const QString splitCheck = QStringLiteral(
            "SELECT CONCAT(INT_TPLANINDEX, ':', INT_ASPLIT1, ':', INT_BSPLIT1) FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 "
            "AND INT_TPLAN = 1 ORDER BY INT_TPLANINDEX");
        QTest::newRow("time plan: split row deleted there, changed here")
            << "gtvSplit" << QString()
            << "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 1 AND INT_TPLANINDEX = 1"
            << QStringList{"0:INT_ASPLIT1:40", "1:INT_BSPLIT1:55"} << splitCheck << QStringList{"1:40:60", "2:60:55"}
            << QStringList{"2:60:55"} << QString();
        const QString day = QStringLiteral(
            "DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND SA_DPLAN = 1; INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, "
            "SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES "
            "(2, 1, 1, 0, 0, 1, 1, 1, 0), (2, 1, 2, 7, 0, 1, 1, 1, 0)");
        const QString dayCheck = QStringLiteral(
            "SELECT CONCAT(SA_DPLANINDEX, ':', SA_STARTHOUR, ':', SA_OFFSET) FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND "
            "SA_DPLAN = 1 ORDER BY SA_DPLANINDEX");
        QTest::newRow("day plan: offset changed there, changed here")
            << "gtvSADayPlan" << day
            << "UPDATE SCS_M_SADPLAN SET SA_OFFSET = 2 WHERE SA_NO = 2 AND SA_DPLAN = 1 AND SA_DPLANINDEX = 1"
            << QStringList{"0:SA_OFFSET:3", "1:SA_OFFSET:4"} << dayCheck << QStringList{"1:0:3", "2:7:4"}
            << QStringList{"1:0:2", "2:7:4"} << QString();
        QTest::newRow("day plan: row deleted there, start hour changed here")
            << "gtvSADayPlan" << day
            << "DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND SA_DPLAN = 1 AND SA_DPLANINDEX = 1"
            << QStringList{"0:SA_STARTHOUR:1", "1:SA_OFFSET:4"} << dayCheck << QStringList{"1:1:1", "2:7:4"}
            << QStringList{"2:7:4"} << QString();
        const QString special = QStringLiteral("DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = 2; INSERT INTO SCS_M_SAHPLAN "
                                               "(SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, "
                                               "SA_DPLAN) VALUES (2, 1, 1, 1, 1), (2, 2, 12, 25, 1)");
        const QString specialCheck = QStringLiteral(
            "SELECT CONCAT(SA_HPLANINDEX, ':', SA_MON, ':', SA_DAY) FROM SCS_M_SAHPLAN WHERE SA_NO = 2 "
            "ORDER BY SA_HPLANINDEX");
        QTest::newRow("special days: day changed there, changed here")
            << "gtvSASpecialPlan" << special
            << "UPDATE SCS_M_SAHPLAN SET SA_DAY = 2 WHERE SA_NO = 2 AND SA_HPLANINDEX = 1"
            << QStringList{"0:SA_DAY:3", "1:SA_DAY:24"} << specialCheck << QStringList{"1:1:3", "2:12:24"}
            << QStringList{"1:1:2", "2:12:24"} << QString();
        QTest::newRow("special days: row deleted there, month changed here")
            << "gtvSASpecialPlan" << special << "DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = 2 AND SA_HPLANINDEX = 1"
            << QStringList{"0:SA_MON:2", "1:SA_DAY:24"} << specialCheck << QStringList{"1:2:1", "2:12:24"}
            << QStringList{"2:12:24"} << QString();
        // The phase grid, saved with the time plan (either save button), its rows by phase and ring.
        const QString phases = QStringLiteral(
            "INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER, INT_MINSPLIT, "
            "INT_MAXSPLIT) VALUES (16, 1, 1, 1, 1, 10, 60), (16, 1, 1, 2, 2, 10, 60) ON DUPLICATE KEY UPDATE "
            "INT_MINSPLIT = VALUES(INT_MINSPLIT), INT_MAXSPLIT = VALUES(INT_MAXSPLIT)");
        const QString phaseCheck = QStringLiteral(
            "SELECT CONCAT(INT_PHASENO, ':', INT_RING, ':', INT_MINSPLIT, ':', INT_MAXSPLIT) FROM SCS_M_INTPHASE "
            "WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_PHASENO = 1 ORDER BY INT_RING");
        QTest::newRow("phases: minimum split changed there, changed here")
            << "gtvPhase" << phases
            << "UPDATE SCS_M_INTPHASE SET INT_MINSPLIT = 11 WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND "
               "INT_PHASENO = 1 AND INT_RING = 1"
            << QStringList{"0:INT_MINSPLIT:12", "1:INT_MAXSPLIT:55"} << phaseCheck
            << QStringList{"1:1:12:60", "1:2:10:55"} << QStringList{"1:1:11:60", "1:2:10:55"} << QString();
        QTest::newRow("phases: row deleted there, maximum split changed here")
            << "gtvPhase" << phases
            << "DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND "
               "INT_RING = 1"
            << QStringList{"0:INT_MAXSPLIT:50", "1:INT_MAXSPLIT:55"} << phaseCheck
            << QStringList{"1:1:10:50", "1:2:10:55"} << QStringList{"1:2:10:55"} << QString();
        // Weekday 2 is Monday, 3 Tuesday; the group's day plans 1 to 3, every weekday on 1.
        const QString week = day
            + QStringLiteral("; DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND SA_DPLAN IN (2, 3); INSERT INTO "
                             "SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR) VALUES "
                             "(2, 2, 1, 0), (2, 3, 1, 0); DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = 2; INSERT INTO "
                             "SCS_M_SAWPLAN (SA_NO, SA_WEEK, SA_DPLAN) VALUES (2, 1, 1), (2, 2, 1), (2, 3, 1), "
                             "(2, 4, 1), (2, 5, 1), (2, 6, 1), (2, 7, 1)");
        const QString weekCheck = QStringLiteral(
            "SELECT CONCAT(SA_WEEK, ':', SA_DPLAN) FROM SCS_M_SAWPLAN WHERE SA_NO = 2 ORDER BY SA_WEEK");
        const QString mondayThere
            = QStringLiteral("UPDATE SCS_M_SAWPLAN SET SA_DPLAN = 3 WHERE SA_NO = 2 AND SA_WEEK = 2");
        QTest::newRow("week plan: Monday changed there, changed here")
            << "cbxSAWeeklyPlan" << week << mondayThere << QStringList{"2:2", "3:2"} << weekCheck
            << QStringList{"1:1", "2:2", "3:2", "4:1", "5:1", "6:1", "7:1"}
            << QStringList{"1:1", "2:3", "3:2", "4:1", "5:1", "6:1", "7:1"} << "2:2";
    }

    void todEditorAsksAboutRowsAnotherConsoleTouched()
    {
        QFETCH(QString, grid);
        QFETCH(QString, seed);
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, edits);
        QFETCH(QString, check);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        QFETCH(QString, keptShown);
        const bool week = grid == QLatin1String("cbxSAWeeklyPlan");
        const auto closeAll = qScopeGuard(CloseAll);
        for (const int answer : {int(mrNo), int(mrYes)}) {
            // a time plan that passes the window's checks, and the rows of the case
            QVERIFY(Exec(TwoConsoles::TimePlanOfGroup2()));
            if (!seed.isEmpty())
                QVERIFY(Exec(seed));
            QPointer<QWidget> self = CreateWindow(QStringLiteral("TFormTcdvTod"), 16);
            QCoreApplication::processEvents();
            QVERIFY(self);
            // (the week plan's lists load with the day plan)
            auto *view = self->findChild<TGridView *>(week ? QStringLiteral("gtvSADayPlan") : grid);
            auto *splits = self->findChild<TGridView *>(QStringLiteral("gtvSplit"));
            QVERIFY(view && view->GridModel() && splits && splits->GridModel());
            TGridModel *m = view->GridModel();
            TGridModel *sm = splits->GridModel();
            // (the day plan and special days load with the time plan)
            QTRY_VERIFY_WITH_TIMEOUT(sm->RecordCount() > 1 && sm->Value(1, QStringLiteral("INT_BSPLIT1")).toInt() == 60
                                         && m->RecordCount() > 1 && !m->KeyValue(0).IsEmpty()
                                         && !m->KeyValue(1).IsEmpty(),
                                     kLoadMs);
            const auto weekDay = [&self](const QString &day) {
                return self->findChild<QComboBox *>(QStringLiteral("cbxSAWeeklyPlan") + day);
            };
            if (week)
                QTRY_VERIFY_WITH_TIMEOUT(weekDay("2") && weekDay("2")->currentText() == QStringLiteral("1"), kLoadMs);
            QVERIFY(OnOtherConsole(otherConsole));
            for (const QString &edit : edits) {
                const QStringList e = edit.split(QLatin1Char(':'));
                if (week) {
                    // picked as the operator picks it
                    QComboBox *box = weekDay(e[0]);
                    QVERIFY2(box && box->findText(e[1]) >= 0, qPrintable(edit));
                    box->setCurrentIndex(box->findText(e[1]));
                    continue;
                }
                QVERIFY2(m->setData(m->index(e[0].toInt(), m->ColumnIndex(e[1])), e[2].toInt(), Qt::EditRole),
                         qPrintable(edit));
            }
            const int from = boxes->count();
            Save(self, answer, QStringLiteral("actSplitSave"));
            const auto [questions, saved] = AskedAndSaved(from);
            QCOMPARE(questions, 1);
            QCOMPARE(saved, answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            if (week) {
                // the question names Monday, and it only, as the other console left it
                const QString question = StaleQuestionFrom(from);
                const bool deleted = otherConsole.startsWith(QLatin1String("DELETE"));
                const QStringList monday{QStringLiteral("그룹일계획 플랜번호 월")};
                QCOMPARE(Section(question, Text("strStaleChanged")), deleted ? QStringList() : monday);
                QCOMPARE(Section(question, Text("strStaleDeleted")), deleted ? monday : QStringList());
            }
            if (answer == mrNo && week) {
                // the weekday stays in its list as this console had it, unsaved; the next save asks again
                const QStringList kept = keptShown.split(QLatin1Char(':'));
                QCOMPARE(weekDay(kept[0])->currentText(), kept[1]);
                const int again = boxes->count();
                Save(self, mrNo, QStringLiteral("actSplitSave"));
                QCOMPARE(AskedAndSaved(again), qMakePair(1, false));
                QCOMPARE(Column(check), afterNo);
            } else if (answer == mrNo) {
                // the first row stays in the grid, edited and unsaved; the next save asks again
                QCOMPARE(m->State(0), RowState::Modified);
                QVERIFY(m->HasChanges());
                const int again = boxes->count();
                Save(self, mrNo, QStringLiteral("actSplitSave"));
                QCOMPARE(AskedAndSaved(again), qMakePair(1, false));
                QCOMPARE(Column(check), afterNo);
            }
            CloseAll();
        }
    }

    // The table of every window; each row for Yes and for No.
    void everyGridEditorAsksAboutRowsAnotherConsoleTouched_data() { EveryEditorRows({int(mrYes), int(mrNo)}); }

    // Every window of the registry and the main window's actions, "class" or
    // "class@grid", once for each answer in `answers`, in that order.
    static void EveryEditorRows(const QList<int> &answers)
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("answer");
        for (const QString &row : EditorRows())
            for (const int answer : answers)
                QTest::newRow(qPrintable(row + (answer == mrYes ? ":yes" : ":no"))) << row << answer;
    }

    void everyGridEditorAsksAboutRowsAnotherConsoleTouched()
    {
        QFETCH(QString, windowClass);
        QFETCH(int, answer);
        // (a grid on a page of its own: the window's class, the grid and its page's save)
        const QString page = windowClass.section(QLatin1Char('@'), 1);
        const QString saveAction = SaveActionOf(windowClass);
        if (const QString why = NotRun(windowClass); !why.isEmpty())
            QSKIP(qPrintable(why));
        if (Seeds().contains(windowClass))
            QVERIFY(Exec(Seeds().value(windowClass)));
        const auto closeAll = qScopeGuard(CloseAll);

        // this console and the other load the same rows
        QPointer<QWidget> self = NewWindowOnPage(windowClass);
        QVERIFY2(self, "no window");
        TGridView *grid = LoadedGrid(self, 3, page);
        if (!grid) {
            QStringList seen;
            for (TGridView *v : self->findChildren<TGridView *>())
                if (TGridModel *gm = v->GridModel())
                    seen << QStringLiteral("%1: %2 rows, %3 keyed, key column %4, read-only %5")
                                .arg(v->objectName())
                                .arg(gm->RecordCount())
                                .arg(TwoConsoles::KeyedRecords(gm).size())
                                .arg(gm->KeyValueIdx())
                                .arg(gm->ReadOnly());
            QFAIL(qPrintable("no grid of saved rows holding three rows read with a key: " + seen.join("; ")));
        }
        QPointer<QWidget> other = NewWindowOnPage(windowClass);
        QVERIFY(other);
        TGridView *otherGrid = LoadedGrid(other, 3, grid->objectName());
        QVERIFY(otherGrid);
        TGridModel *m = grid->GridModel();
        TGridModel *om = otherGrid->GridModel();
        const QList<int> keyed = TwoConsoles::KeyedRecords(m);
        const TRowKey k0 = m->KeyValue(keyed[0]), k1 = m->KeyValue(keyed[1]), k2 = m->KeyValue(keyed[2]);
        const int col = EditColumn(m, keyed[1], windowClass);
        QVERIFY2(col >= 0, "no column to edit");
        const QString read0 = Shown(m, keyed[0]);
        QStringList readKey0, readKey1;
        for (int c : m->PrimaryKeyIdx()) {
            if (!m->Column(c).Visible)
                continue;
            readKey0 << ShownKeyCell(m, keyed[0], c);
            readKey1 << ShownKeyCell(m, keyed[1], c);
        }

        // the other console deletes the first row and changes the second
        const int o0 = RecordOfKey(om, k0), o1 = RecordOfKey(om, k1);
        QVERIFY(o0 >= 0 && o1 >= 0);
        const QVariant otherValue = EditCell(om, o1, col, {});
        QVERIFY2(otherValue.isValid(), "the other console's edit was not taken");
        const QString otherRow1 = Shown(om, o1); // stored so by the other console's save
        const QString otherDeleted = DeleteAsTheOperator(other, otherGrid, o0, saveAction);
        QVERIFY2(otherDeleted.isEmpty(), qPrintable(otherDeleted));
        int from = boxes->count();
        Save(other, mrNo, saveAction);
        for (const TMsgDlgRequest &r : BoxesFrom(from))
            QVERIFY2(!IsStaleQuestion(r), qPrintable("the other console was asked: " + r.text));
        QVERIFY2(!om->HasChanges(),
                 qPrintable(QStringLiteral("the other console's save failed: %1")
                                .arg(boxes->count() > from ? boxes->last().text : QString())));

        // this console edits both and a third, and saves
        QVERIFY(EditCell(m, keyed[0], col, {}).isValid());
        // (a column of two values has no third: then this console edits another column of the row)
        QVERIFY(EditCell(m, keyed[1], col, {otherValue.toString(), m->Value(keyed[1], col).toString()}).isValid()
                || EditOtherCell(m, keyed[1], col));
        QVERIFY(EditCell(m, keyed[2], col, {}).isValid());
        const QString mine0 = Shown(m, keyed[0]), mine1 = Shown(m, keyed[1]), mine2 = Shown(m, keyed[2]);
        from = boxes->count();
        Save(self, answer, saveAction);

        // asked once, naming exactly the two rows
        const QList<TMsgDlgRequest> shown = BoxesFrom(from);
        QList<TMsgDlgRequest> questions;
        for (const TMsgDlgRequest &r : shown)
            if (IsStaleQuestion(r))
                questions << r;
        QCOMPARE(questions.size(), 1);
        const QStringList changed = Section(questions[0].text, Text("strStaleChanged"));
        const QStringList deleted = Section(questions[0].text, Text("strStaleDeleted"));
        const QStringList renumbered = Section(questions[0].text, Text("strStaleRenumbered"));
        // the second row under "changed", or under "renumbered" where the other
        // console's edit gave it another key (the row as read stands under it)
        QCOMPARE(changed.size() + deleted.size() + renumbered.size(), 2);
        QCOMPARE(deleted.size(), 1);
        const bool rekeyed = !renumbered.isEmpty();
        const QString named1 = rekeyed ? renumbered.value(0) : changed.value(0);
        QVERIFY2(Names(named1, k1, readKey1), qPrintable(named1));
        QVERIFY2(Names(deleted.value(0), k0, readKey0), qPrintable(deleted.value(0)));
        for (const QString &line : changed + deleted + renumbered)
            QVERIFY2(NamedAsShown(m, line), qPrintable(line));

        // what is stored, as a window that loads afresh reads it
        QPointer<QWidget> fresh = NewWindowOnPage(windowClass);
        QVERIFY(fresh);
        TGridView *freshGrid = LoadedGrid(fresh, 1, grid->objectName());
        QVERIFY(freshGrid);
        const QStringList stored = AllShown(freshGrid->GridModel());
        bool saved = false;
        for (const TMsgDlgRequest &r : shown)
            saved = saved || IsSaved(r);
        if (answer == mrYes) {
            QVERIFY2(stored.contains(mine0), qPrintable(mine0 + " not stored again: " + stored.join(" / ")));
            QVERIFY2(stored.contains(mine1), qPrintable(mine1 + " not stored: " + stored.join(" / ")));
            QVERIFY2(stored.contains(mine2), qPrintable(mine2 + " not stored: " + stored.join(" / ")));
            QVERIFY(saved);
            QVERIFY(!m->HasChanges());
            return;
        }
        QVERIFY2(stored.contains(mine2), qPrintable(mine2 + " not stored: " + stored.join(" / ")));
        QVERIFY2(stored.contains(otherRow1), qPrintable("the other console's row lost: " + stored.join(" / ")));
        QVERIFY(!stored.contains(mine1));
        QVERIFY(!stored.contains(mine0));
        QVERIFY(!stored.contains(read0));
        QVERIFY2(!saved, "\"saved\" shown with rows left unsaved");
        // the two stay in the grid, edited and unsaved, and the next save asks again
        const int r0 = RecordOfKey(m, k0), r1 = RecordOfKey(m, k1);
        QVERIFY(r0 >= 0 && r1 >= 0);
        QCOMPARE(Shown(m, r0), mine0);
        QCOMPARE(Shown(m, r1), mine1);
        QCOMPARE(m->State(r0), RowState::Modified);
        QCOMPARE(m->State(r1), RowState::Modified);
        from = boxes->count();
        Save(self, mrNo, saveAction);
        int again = 0;
        for (const TMsgDlgRequest &r : BoxesFrom(from))
            again += IsStaleQuestion(r) ? 1 : 0;
        QCOMPARE(again, 1);
    }

    // Every window again: the other console changes a row and saves; this console
    // deletes it and saves. Asked once, naming the row under "changed" (or
    // "renumbered" where the change is to its key); Yes deletes
    // it, No keeps the other console's row stored and the row deleted in the grid,
    // unsaved, and the next save asks again.
    // (No first: it leaves the row stored, for Yes to delete)
    void everyGridEditorAsksBeforeDeletingARowAnotherConsoleChanged_data() { EveryEditorRows({int(mrNo), int(mrYes)}); }

    void everyGridEditorAsksBeforeDeletingARowAnotherConsoleChanged()
    {
        QFETCH(QString, windowClass);
        QFETCH(int, answer);
        const QString page = windowClass.section(QLatin1Char('@'), 1);
        const QString saveAction = SaveActionOf(windowClass);
        if (const QString why = NotRun(windowClass); !why.isEmpty())
            QSKIP(qPrintable(why));
        if (Seeds().contains(windowClass))
            QVERIFY(Exec(Seeds().value(windowClass)));
        const auto closeAll = qScopeGuard(CloseAll);
        QPointer<QWidget> self = NewWindowOnPage(windowClass);
        QVERIFY2(self, "no window");
        TGridView *grid = LoadedGrid(self, 2, page);
        QVERIFY2(grid, "no grid of saved rows holding two rows read with a key");
        // (the grid of the column this table edits, where it names one)
        for (TGridView *v : self->findChildren<TGridView *>())
            if (!EditColumnOf(windowClass).isEmpty() && v->GridModel()
                && v->GridModel()->ColumnIndex(EditColumnOf(windowClass)) >= 0)
                grid = v;
        QPointer<QWidget> other = NewWindowOnPage(windowClass);
        QVERIFY(other);
        TGridView *otherGrid = LoadedGrid(other, 2, grid->objectName());
        QVERIFY(otherGrid);
        TGridModel *m = grid->GridModel();
        TGridModel *om = otherGrid->GridModel();
        const QList<int> keyed = TwoConsoles::KeyedRecords(m);
        // (the last row: the rows before it are the group or intersection the other cases run on)
        const int rec = keyed.last();
        const TRowKey k1 = m->KeyValue(rec);
        const int col = EditColumn(m, rec, windowClass);
        QVERIFY2(col >= 0, "no column to edit");
        const QString read1 = Shown(m, rec);

        // the other console changes the row (its key where the grid writes nothing else)
        const int o1 = RecordOfKey(om, k1);
        QVERIFY(o1 >= 0);
        QVERIFY2(EditCell(om, o1, col, {}).isValid(), "the other console's edit was not taken");
        const QString otherRow1 = Shown(om, o1);
        int from = boxes->count();
        Save(other, mrNo, saveAction);
        QVERIFY2(!om->HasChanges(),
                 qPrintable(QStringLiteral("the other console's save failed: %1")
                                .arg(boxes->count() > from ? boxes->last().text : QString())));

        // this console deletes it
        const QString deleted = DeleteAsTheOperator(self, grid, rec, saveAction);
        QVERIFY2(deleted.isEmpty(), qPrintable(deleted));
        from = boxes->count();
        Save(self, answer, saveAction);
        QList<TMsgDlgRequest> questions;
        bool saved = false;
        for (const TMsgDlgRequest &r : BoxesFrom(from)) {
            if (IsStaleQuestion(r))
                questions << r;
            saved = saved || IsSaved(r);
        }
        QCOMPARE(questions.size(), 1);
        // under "changed", or "renumbered" where the other console's edit gave it another key
        const QStringList changed = Section(questions[0].text, Text("strStaleChanged"))
            + Section(questions[0].text, Text("strStaleRenumbered"));
        QCOMPARE(changed.size(), 1);
        QVERIFY2(NamedAsShown(m, changed.value(0)), qPrintable(changed.value(0)));

        QPointer<QWidget> fresh = NewWindowOnPage(windowClass);
        QVERIFY(fresh);
        TGridView *freshGrid = LoadedGrid(fresh, 1, grid->objectName());
        QVERIFY(freshGrid);
        const QStringList stored = AllShown(freshGrid->GridModel());
        if (answer == mrYes) {
            QVERIFY2(!stored.contains(otherRow1), qPrintable("not deleted: " + stored.join(" / ")));
            QVERIFY(saved);
            return;
        }
        QVERIFY2(stored.contains(otherRow1), qPrintable("the other console's row lost: " + stored.join(" / ")));
        QVERIFY2(!saved, "\"saved\" shown with rows left unsaved");
        const int r1 = RecordOfKey(m, k1);
        QVERIFY(r1 >= 0);
        QCOMPARE(m->State(r1), RowState::Deleted);
        QCOMPARE(Shown(m, r1), read1);
        from = boxes->count();
        Save(self, mrNo, saveAction);
        QCOMPARE(AskedAndSaved(from), qMakePair(1, false));
    }

    // The code lists opened from other windows, each showing a table's code and name
    // under names of its own (ID, NAME): the vendor list of the intersection list and
    // the police codes of the operation report, made as those windows make them. The
    // other console renames code 1, this console renames it too.
    void codeListsAskAboutANameAnotherConsoleChanged_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("vendor list: no") << "vendor" << int(mrNo) << "한빛신호기술 2";
        QTest::newRow("vendor list: yes") << "vendor" << int(mrYes) << "한빛신호기술 1";
        QTest::newRow("police codes: no") << "police" << int(mrNo) << "강남경찰서 2";
        QTest::newRow("police codes: yes") << "police" << int(mrYes) << "강남경찰서 1";
    }

    void codeListsAskAboutANameAnotherConsoleChanged()
    {
        QFETCH(QString, list);
        QFETCH(int, answer);
        QFETCH(QString, stored);
        const bool vendor = list == QLatin1String("vendor");
        const QString table = vendor ? QStringLiteral("SCS_M_MANUFACTURE") : QStringLiteral("SCS_M_POLICE_CODE");
        const QString code = vendor ? QStringLiteral("MANUFACTURE_ID") : QStringLiteral("POLICE_CODE");
        const QString name = vendor ? QStringLiteral("MANUFACTURE_NAME") : QStringLiteral("POLICE_NAME");
        const QString first = vendor ? QStringLiteral("한빛신호기술") : QStringLiteral("강남경찰서");
        QVERIFY(Exec(QStringLiteral("UPDATE %1 SET %2 = '%3' WHERE %4 = 1").arg(table, name, first, code)));
        const TPoliceCodeStatements police = PoliceCodeStatements();
        std::unique_ptr<TFormSimpleEditDlg> dlg(
            vendor ? new TfrmVendorListDlg(nullptr, false, QVariant())
                   : new TFormSimpleEditDlg(nullptr,
                                            {QStringLiteral("경찰서"), QStringLiteral("코드"), QStringLiteral("이름")},
                                            {police.List, police.Insert, police.Update, police.Delete}, QVariant()));
        dlg->show();
        QCoreApplication::processEvents();
        dlg->SetEditMode(true);
        TGridModel *m = dlg->Model();
        QTRY_VERIFY_WITH_TIMEOUT(m->FindKeyValue(TRowKey{1}) >= 0, kLoadMs);
        const int rec = m->FindKeyValue(TRowKey{1});
        QVERIFY(OnOtherConsole(QStringLiteral("UPDATE %1 SET %2 = '%3 2' WHERE %4 = 1").arg(table, name, first, code)));
        QVERIFY(m->setData(m->index(rec, TFormSimpleEditDlg::colName), first + QStringLiteral(" 1"), Qt::EditRole));
        const int from = boxes->count();
        Save(dlg.get(), answer);
        QCOMPARE(AskedAndSaved(from), qMakePair(1, answer == mrYes));
        QCOMPARE(Column(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 1").arg(name, table, code)), QStringList{stored});
        dlg->Controller()->CancelEdits();
    }

    // Every editor of the table above × every column its grid writes × what the other
    // console does to three rows (changes this column, changes another column,
    // deletes, re-keys to any free key, re-keys along into the keys the rows before
    // left, re-keys the second row alone into the key the first left, changes and
    // changes back), this console then editing the column of the first, deleting the
    // second and leaving the third, and saving with No to the question. A row this
    // console edits or deletes is named when what stands under its key differs from
    // the row as read but for the key (never when it was changed back, nor where a
    // row alike moved into its number: the save cannot tell that from the row as
    // read); the row left is never named. After No, every key the rows stood or stand
    // under holds what the other console left there, but where this console's edit or
    // delete was not named: there it is stored. Read by the test's own query.
    // Answered Yes (a run of its own, tst_grid_consoles_columns_yes): asked once at most,
    // "saved" shown, nothing left unsaved; the first row stands as this console edited
    // it (beside the column edited, a column as read or as the other console left it):
    // written over the row under its key, stored again whole where that row is gone,
    // written over at its new number where it was renumbered there (taking the number
    // this console shows where its old one is empty, keeping the new one where another
    // row took its old one; a number this console gave it kept); the second is deleted
    // where it stands (followed when named renumbered; nothing more when named deleted);
    // every other key holds what the other console left there, and every other row of
    // the table is as it was.
    void everyColumnOfEveryEditorAgainstAnotherConsole_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("there");
        for (const QString &row : EditorRows())
            for (const auto &[kind, name] : TheresKinds())
                QTest::newRow(qPrintable(row + QStringLiteral(": there ") + QLatin1String(name))) << row << int(kind);
    }

    void everyColumnOfEveryEditorAgainstAnotherConsole()
    {
        QFETCH(QString, windowClass);
        QFETCH(int, there);
        const TThere kind = TThere(there);
        if (!ColumnsRun())
            QSKIP("runs in a run of its own (tst_grid_consoles_columns), on rows no other case changed");
        const QString page = windowClass.section(QLatin1Char('@'), 1);
        const QString saveAction = SaveActionOf(windowClass);
        if (const QString why = NotRun(windowClass); !why.isEmpty())
            QSKIP(qPrintable(why));
        const auto closeAll = qScopeGuard(CloseAll);
        // the editor's own description of what it writes, from a first load
        if (Seeds().contains(windowClass))
            QVERIFY(Exec(Seeds().value(windowClass)));
        TWrites writes;
        {
            QPointer<QWidget> first = NewWindowOnPage(windowClass);
            QVERIFY2(first, "no window");
            TGridView *grid = LoadedGrid(first, 3, page);
            QVERIFY2(grid, "no grid of saved rows holding three rows read with a key");
            writes = WritesOf(grid->GridModel(), TwoConsoles::KeyedRecords(grid->GridModel()).first());
            CloseAll();
        }
        if (!writes.Why.isEmpty())
            QSKIP(qPrintable(writes.Why));
        int ran = 0, alone = 0, shared = 0;
        for (const int col : writes.Columns) {
            if (Seeds().contains(windowClass))
                QVERIFY(Exec(Seeds().value(windowClass)));
            QPointer<QWidget> self = NewWindowOnPage(windowClass);
            QVERIFY(self);
            TGridView *grid = LoadedGrid(self, 3, page);
            QVERIFY(grid);
            TGridModel *m = grid->GridModel();
            const QString column = StoredName(m, col);
            const QList<int> keyed = TwoConsoles::KeyedRecords(m);
            const int a = keyed[0], b = keyed[1], c = keyed[2];
            // (the shown key cells by which a question names the first two rows)
            QStringList shownKeyA, shownKeyB;
            for (int k : m->PrimaryKeyIdx())
                if (m->Column(k).Visible) {
                    shownKeyA << ShownKeyCell(m, a, k);
                    shownKeyB << ShownKeyCell(m, b, k);
                }
            QList<QVariantList> keys;
            QList<QSqlRecord> asStored;
            for (int rec : {a, b, c}) {
                keys << m->KeyValue(rec).Parts();
                asStored << StoredRecord(writes.Table, writes.KeyColumns, keys.last());
                QVERIFY2(!asStored.last().isEmpty(), qPrintable(m->KeyValue(rec).Text() + " not stored"));
            }
            QList<QVariantList> moved = keys;
            const auto putBack = qScopeGuard([&] {
                CloseAll();
                PutBack(writes.Table, writes.KeyColumns, asStored, moved);
            });
            // the other console, on a connection of its own, does the same to the three rows
            int other = -1;
            for (int o : writes.Columns)
                other = other < 0 && o != col && !writes.KeyColumns.contains(StoredName(m, o)) ? o : other;
            const QString otherColumn = other >= 0 ? StoredName(m, other) : QString();
            if (kind == TThere::ChangesAnother && other < 0) {
                qInfo("%s: no other column beside %s", qPrintable(windowClass), qPrintable(column));
                ++alone;
                continue;
            }
            const QString lastKey = writes.KeyColumns.last();
            const bool along = kind == TThere::ReKeysAlong || kind == TThere::ReKeysIntoLeft;
            const QString set = kind == TThere::ChangesAnother ? otherColumn
                : kind == TThere::ReKeys || along              ? lastKey
                                                               : column;
            // (a column of the key: the row stands under another key once it is set)
            const qsizetype keyPart = writes.KeyColumns.indexOf(set);
            QSet<QString> shownParts;
            for (int r = 0; keyPart >= 0 && r < m->RecordCount(); ++r)
                if (!m->KeyValue(r).IsEmpty())
                    shownParts.insert(m->KeyValue(r).Part(int(keyPart)).toString());
            if (along && shownParts.size() < 2) {
                qInfo("%s: every row shown shares %s", qPrintable(windowClass), qPrintable(lastKey));
                ++shared;
                continue;
            }
            QList<QVariant> thereValues;
            QList<QVariantList> keysThere; // the key each row stands under as the other console leaves it
            const QString where = KeyWhere(writes.KeyColumns);
            for (int i = 0; i < 3; ++i) {
                if (kind == TThere::ReKeysIntoLeft && i == 2) {
                    keysThere << keys.at(i); // (left where it stands)
                    continue;
                }
                if (along && i > 0) {
                    // into the key the row before stood under as read
                    QStringList sets;
                    for (const QString &k : writes.KeyColumns)
                        sets << QStringLiteral("`%1` = ?").arg(k);
                    QVERIFY2(OtherConsoleRuns(
                                 QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(writes.Table, sets.join(", "), where),
                                 keys.at(i - 1) + keys.at(i)),
                             qPrintable(QStringLiteral("the other console's renumber in %1").arg(writes.Table)));
                    keysThere << keys.at(i - 1);
                    thereValues << keys.at(i - 1).value(keyPart);
                    continue;
                }
                const QSqlRecord &r = asStored.at(i);
                const QVariant old = r.value(set);
                const auto keyWith = [&](const QVariant &v) {
                    QVariantList at = keys.at(i);
                    if (keyPart >= 0)
                        at[keyPart] = v;
                    return at;
                };
                QVariant value;
                // (numbers further off as well, for a key whose near numbers are all taken)
                QList<QVariant> candidates = Candidates(old);
                bool number = false;
                const qlonglong n = old.toLongLong(&number);
                if (number)
                    candidates << n + 10 << n + 50 << n + 100;
                if (kind != TThere::Deletes)
                    for (const QVariant &v : candidates) {
                        if (v.toString() == old.toString())
                            continue;
                        // (a key another row holds now; one a row read left is taken)
                        if (keyPart >= 0 && !StoredRowText(writes.Table, writes.KeyColumns, keyWith(v)).isEmpty())
                            continue;
                        value = v;
                        break;
                    }
                bool ok = kind == TThere::Deletes
                    ? OtherConsoleRuns(QStringLiteral("DELETE FROM %1 WHERE %2").arg(writes.Table, where), keys.at(i))
                    : OtherConsoleRuns(QStringLiteral("UPDATE %1 SET `%2` = ? WHERE %3").arg(writes.Table, set, where),
                                       QVariantList{value} + keys.at(i));
                if (ok && kind == TThere::ChangesBack)
                    ok = OtherConsoleRuns(
                        QStringLiteral("UPDATE %1 SET `%2` = ? WHERE %3").arg(writes.Table, set, where),
                        QVariantList{old} + keyWith(value));
                QVERIFY2(ok,
                         qPrintable(QStringLiteral("the other console's statement on %1.%2").arg(writes.Table, set)));
                keysThere << (kind == TThere::Deletes || kind == TThere::ChangesBack ? keys.at(i) : keyWith(value));
                if (keysThere.last() != keys.at(i))
                    moved << keysThere.last();
                thereValues << value;
            }
            // what stands under each key the rows stood or stand under, as the other console left it
            QList<QVariantList> touched = keys;
            for (const QVariantList &k : keysThere)
                if (!touched.contains(k))
                    touched << k;
            QStringList leftThere;
            QList<QSqlRecord> leftRecords;
            for (const QVariantList &k : touched) {
                leftThere << StoredRowText(writes.Table, writes.KeyColumns, k);
                leftRecords << StoredRecord(writes.Table, writes.KeyColumns, k);
            }
            // whether what stands under a row's key is that row as read but for the key (the
            // first row also as this console edits it: written over it, it loses nothing)
            const auto outsideKey = [&writes](const QSqlRecord &r) {
                QStringList values;
                for (int f = 0; f < r.count(); ++f)
                    if (!writes.KeyColumns.contains(r.fieldName(f).toUpper()))
                        values << r.fieldName(f) + QLatin1Char('=')
                                + (r.isNull(f) ? QStringLiteral("NULL") : r.value(f).toString());
                return values;
            };
            QList<QSqlRecord> underKeys;
            for (int i = 0; i < 2; ++i)
                underKeys << StoredRecord(writes.Table, writes.KeyColumns, keys.at(i));
            // this console edits the column of the first row, deletes the second, leaves the third
            // (a value no other row shows in a column of the key, nor the other console's)
            QStringList avoid;
            for (const QVariant &v : thereValues)
                avoid << v.toString();
            if (m->PrimaryKeyIdx().contains(col) || writes.KeyColumns.contains(column))
                for (int r = 0; r < m->RecordCount(); ++r)
                    avoid << m->Text(r, col);
            if (const qsizetype part = writes.KeyColumns.indexOf(column); part >= 0)
                for (const QVariant &v : Candidates(m->Value(a, col))) {
                    QVariantList at = keys.at(0);
                    at[part] = v;
                    if (!StoredRowText(writes.Table, writes.KeyColumns, at).isEmpty())
                        avoid << v.toString(); // (a key stored already: refused as a duplicate)
                }
            const QVariant mine = EditCell(m, a, col, avoid);
            if (!mine.isValid()) {
                qInfo("%s: %s of %s takes no other value", qPrintable(windowClass), qPrintable(column),
                      qPrintable(m->KeyValue(a).Text()));
                continue;
            }
            QSqlRecord edited = asStored.at(0);
            edited.setValue(column, mine);
            // (the key the first row stands under as this console shows it)
            QVariantList editedKey = keys.at(0);
            if (const qsizetype part = writes.KeyColumns.indexOf(column); part >= 0) {
                editedKey[part] = mine;
                moved << editedKey;
            }
            const bool editedThere = !underKeys.at(0).isEmpty() && outsideKey(underKeys.at(0)) == outsideKey(edited);
            const QList<bool> asRead{
                editedThere
                    || (!underKeys.at(0).isEmpty() && outsideKey(underKeys.at(0)) == outsideKey(asStored.at(0))),
                !underKeys.at(1).isEmpty() && outsideKey(underKeys.at(1)) == outsideKey(asStored.at(1))};
            const QString deleted = DeleteAsTheOperator(self, grid, b, saveAction);
            QVERIFY2(deleted.isEmpty(), qPrintable(deleted));
            // every row of the table before this console's save
            const QHash<QString, QString> tableBefore
                = ColumnsAnswerYes() ? StoredTable(writes.Table, writes.KeyColumns) : QHash<QString, QString>();
            const int from = boxes->count();
            Save(self, ColumnsAnswerYes() ? mrYes : mrNo, saveAction);
            QString question;
            QStringList shown;
            bool saved = false;
            int questions = 0;
            for (const TMsgDlgRequest &r : BoxesFrom(from)) {
                question = IsStaleQuestion(r) ? r.text : question;
                questions += IsStaleQuestion(r) ? 1 : 0;
                saved = saved || IsSaved(r);
                shown << r.text + QLatin1Char(' ') + r.detail;
            }
            const QString what = QStringLiteral("%1 %2: %3").arg(windowClass, column, shown.join(QLatin1String(" / ")));
            QStringList named;
            for (const char *head : {"strStaleChanged", "strStaleDeleted", "strStaleRenumbered"})
                named << Section(question, Text(head));
            bool refused = false;
            for (const TMsgDlgRequest &r : BoxesFrom(from))
                refused = refused || (r.kind == mkError && r.caption == KIT_T(T_ValidationCaption));
            if (refused) {
                // the window's own checks refuse the edit typed (a range, a required cell): nothing is written
                qInfo("%s: refused by the window's checks", qPrintable(what));
                QVERIFY2(named.isEmpty() && question.isEmpty(), qPrintable(what));
                continue;
            }
            // A row moved out of the window's place (its intersection or group, a part of the
            // key every row shown shares) is gone from it: one deleted here is lost to no one.
            const bool outOfPlace = keyPart >= 0 && shownParts.size() == 1 && kind != TThere::ChangesBack;
            const bool askA = !asRead.at(0);
            const bool askB = !asRead.at(1) && kind != TThere::Deletes && !outOfPlace;
            QVERIFY2(named.size() == int(askA) + int(askB), qPrintable(what));
            if (ColumnsAnswerYes()) {
                QVERIFY2(questions == int(askA || askB), qPrintable("asked again after Yes: " + what));
                QVERIFY2(saved, qPrintable("\"saved\" not shown after Yes: " + what));
                QVERIFY2(!m->HasChanges(), qPrintable("edits left unsaved after Yes: " + what));
                // where Yes writes the first row, the key whose stored row it takes the place of
                // (none where it is stored again), and where it deletes the second
                const QString headA = HeadingOf(question, keys.at(0), shownKeyA);
                const QString headB = HeadingOf(question, keys.at(1), shownKeyB);
                QVERIFY2(askA == !headA.isEmpty() && askB == !headB.isEmpty(),
                         qPrintable(QStringLiteral("the rows named not found in the question (%1, %2): %3")
                                        .arg(headA, headB, what)));
                const auto left = [&](const QVariantList &k) { return leftThere.value(touched.indexOf(k)); };
                // (a row renumbered there is written over at its new number: while another took
                // its number it stays there, else it takes the number this console shows)
                const bool renumberedA = headA == QLatin1String("strStaleRenumbered");
                const bool followed = renumberedA && !left(keys.at(0)).isEmpty();
                const QVariantList source = renumberedA ? keysThere.at(0)
                    : left(keys.at(0)).isEmpty()        ? QVariantList()
                                                        : keys.at(0);
                QVariantList landing = followed ? keysThere.at(0) : keys.at(0);
                if (const qsizetype part = writes.KeyColumns.indexOf(column); part >= 0)
                    landing[part] = mine;
                moved << landing;
                QVariantList deletedAt = headB == QLatin1String("strStaleRenumbered") ? keysThere.at(1)
                    : headB == QLatin1String("strStaleDeleted")                       ? QVariantList()
                                                                                      : keys.at(1);
                // (two rows alike but for their keys: which of them moved where cannot be told)
                if (headB == QLatin1String("strStaleRenumbered")
                    && outsideKey(asStored.at(0)) == outsideKey(asStored.at(1))
                    && (deletedAt == landing || deletedAt == source
                        || !StoredRowText(writes.Table, writes.KeyColumns, deletedAt).isEmpty()))
                    deletedAt = keysThere.at(0);
                QList<QVariantList> expected = touched;
                if (!expected.contains(landing))
                    expected << landing;
                for (const QVariantList &k : expected) {
                    const QString now = StoredRowText(writes.Table, writes.KeyColumns, k);
                    const QString at = QStringLiteral("under key %1 (first row written at %2 over %3, second deleted "
                                                      "at %4): %5 / as left there %6: %7")
                                           .arg(TRowKey(k).Text(), TRowKey(landing).Text(), TRowKey(source).Text(),
                                                TRowKey(deletedAt).Text(), now, left(k), what);
                    if (k == landing) {
                        // the first row as this console edited it; beside the column edited, a
                        // column as read or as the other console left the row written over
                        const QSqlRecord stored = StoredRecord(writes.Table, writes.KeyColumns, k);
                        QVERIFY2(!stored.isEmpty(), qPrintable("the edit not stored " + at));
                        const QSqlRecord over
                            = source.isEmpty() ? QSqlRecord() : leftRecords.value(touched.indexOf(source));
                        for (int w : writes.Columns) {
                            const QString n = StoredName(m, w);
                            if (writes.KeyColumns.contains(n))
                                continue;
                            const bool same = SameValue(stored.value(n), edited.value(n))
                                || (n != column && over.contains(n) && SameValue(stored.value(n), over.value(n)));
                            QVERIFY2(same,
                                     qPrintable(QStringLiteral("%1 not as this console edited the row ").arg(n) + at));
                        }
                    } else if (k == deletedAt || k == source) {
                        QVERIFY2(now.isEmpty(), qPrintable("not deleted " + at));
                    } else {
                        QVERIFY2(now == left(k), qPrintable("not as the other console left it " + at));
                    }
                }
                // every other row of the table as it was (the keys above as the table gives them,
                // before the save and after)
                QStringList keyTexts;
                for (const QSqlRecord &r : leftRecords) {
                    QStringList parts;
                    for (const QString &k : writes.KeyColumns)
                        parts << r.value(k).toString();
                    keyTexts << (r.isEmpty() ? QString() : parts.join(QLatin1Char('|')));
                }
                for (const QVariantList &k : expected)
                    keyTexts << StoredKeyText(writes.Table, writes.KeyColumns, k);
                const QHash<QString, QString> tableAfter = StoredTable(writes.Table, writes.KeyColumns);
                QSet<QString> all(tableBefore.keyBegin(), tableBefore.keyEnd());
                all.unite(QSet<QString>(tableAfter.keyBegin(), tableAfter.keyEnd()));
                for (const QString &k : all)
                    QVERIFY2(keyTexts.contains(k) || tableBefore.value(k) == tableAfter.value(k),
                             qPrintable(QStringLiteral("a row the save did not touch changed: %1: %2 / %3: %4")
                                            .arg(k, tableBefore.value(k), tableAfter.value(k), what)));
                ++ran;
                continue;
            }
            QVERIFY2(saved == (!askA && !askB), qPrintable(what));
            // what is stored, by the test's own query
            for (int i = 0; i < touched.size(); ++i) {
                const QString now = StoredRowText(writes.Table, writes.KeyColumns, touched.at(i));
                if (touched.at(i) == keys.at(0) && !askA)
                    QVERIFY2(now != leftThere.at(i) || editedThere, qPrintable("the edit not stored: " + what));
                else if (touched.at(i) == keys.at(1) && !askB)
                    QVERIFY2(now.isEmpty(), qPrintable("the delete not stored: " + what));
                else
                    QVERIFY2(now == leftThere.at(i),
                             qPrintable(QStringLiteral("the row under key %1 not as the other console left it: "
                                                       "%2 / %3: %4")
                                            .arg(TRowKey(touched.at(i)).Text(), now, leftThere.at(i), what)));
            }
            ++ran;
        }
        if (alone == writes.Columns.size())
            QSKIP("the grid writes one column");
        if (shared == writes.Columns.size())
            QSKIP("every row shown shares the key's last part: no row takes the key of another");
        QVERIFY2(ran > 0, "no column ran");
    }
};

QTEST_MAIN(TestGridConsoles)
#include "tst_grid_consoles.moc"
