/*
 * Describes the single SCS_M_INTSTARTUP row of an intersection as a list of grid rows, one per
 * column, each with a group, label keys and an editor kind, and supplies the bounds that edited
 * values are checked against. Rows picks the list for a controller type, and the label and
 * value-text functions look their keys up in the window's text table. Load reads the values in
 * that same row order, inserting the default row first when none exists. SaveValue writes back one
 * column at a time, and PhaseSetValue and PhaseSetPhases convert between a bit mask and ticked
 * phases.
 */
#include "intersection/StartupVariables.h"

#include <QSqlError>
#include <QSqlQuery>

#include "core/grid/GridHelpers.h"
#include "core/texts/siLang.h"

namespace Startup {

namespace {

// Built once, on the first call. Its order is the row order for every type other than lct2004, and
// the values Load returns follow it.
const QList<TRow> &Rows2010()
{
    static const QList<TRow> rows{
        {"INT_FULLACT", "OPR", "allow"},
        {"INT_DUALTIME", "OPR", "number"},
        {"INT_SPILLPROC", "OPR", "spilltype"},
        {"INT_SPILLCONT", "OPR", "spillcont"},
        {"INT_RING", "OPR", "ring"},
        {"INT_ACTYN", "OPR", "actuation"},
        {"INT_GAPTIME", "ACT", "number"},
        {"INT_LMTLOS", "ACT", "number"},
        {"INT_GENMAIN", "GMAP", "phase"},
        {"INT_GENDUAL", "GMAPDUAL", "phaseset"},
        {"INT_MANUALOPT", "SPC", "manual"},
        {"INT_NORMALPUSH", "SPC", "normalpush"},
        {"INT_FLASHPUSH", "SPC", "flashpush"},
        {"INT_FLASHPUSHOP", "SPC", "flashmap"},
        {"INT_PUSHCYCLE", "SPC", "pushcycle"},
        {"INT_SIGMAPMTD", "SPC", "smap"},
        {"INT_ACTPHASE1", "SPC", "facycle"},
        {"INT_ACTPHASE2", "SPC", "famethod"},
        {"INT_SPCMAIN", "EMAP", "phase"},
        {"INT_SPCDUAL", "EMAPDUAL", "phaseset"},
        {"INT_SPC1DUAL", "EMAP1", "phaseset"},
        {"INT_SPC2DUAL", "EMAP2", "phaseset"},
        {"INT_SPC3DUAL", "EMAP3", "phaseset"},
        {"INT_SPC4DUAL", "EMAP4", "phaseset"},
        {"INT_SPC5DUAL", "EMAP5", "phaseset"},
        {"INT_PREBUS", "PPC", "allow"},
        {"INT_JUMPPHASE", "PPC", "allow"},
        {"INT_PREEMERGENCY", "PPC", "allow"},
        {"INT_CHECKMONTH", "UPS", "month"},
        {"INT_POWERDIM", "UPS", "dimming"},
        {"INT_POWERFLASH", "UPS", "outflash"},
        {"INT_ARINGACT", "ARING", "phaseset"},
        {"INT_BRINGACT", "BRING", "phaseset"},
        {"INT_VOICEYN", "SOUND", "voice"},
        {"INT_DAYVOL", "SOUND", "dayvol"},
        {"INT_NIGHTVOL", "SOUND", "nightvol"},
        {"INT_VOICECYCLE", "SOUND", "interval"},
        {"INT_NIGHTSTART", "SOUND", "nightstart"},
        {"INT_NIGHTEND", "SOUND", "nightend"},
    };
    return rows;
}

// The columns shown for lct2004. Rows copies the matching 2010 rows in this order, not in the 2010
// order.
const QStringList kRows2004{"INT_DUALTIME", "INT_SPILLCONT", "INT_RING",    "INT_ACTYN",
                            "INT_GAPTIME",  "INT_LMTLOS",    "INT_MANUALOPT", "INT_GENMAIN",
                            "INT_GENDUAL",  "INT_SPCMAIN",   "INT_SPCDUAL"};

// The number of texts of each list editor. ValueTexts reads keys Value.<editor>.0 up to count-1,
// and Bounds allows 0 to count-1; for example spillcont has 3 texts, so values 0 to 2 fit.
const QList<QPair<QString, int>> kValueCounts{
        {"allow", 2},
        {"spillcont", 3},
        {"spilltype", 2},
        {"ring", 2},
        {"actuation", 5},
        {"manual", 2},
        {"normalpush", 2},
        {"flashpush", 2},
        {"flashmap", 2},
        {"pushcycle", 2},
        {"smap", 2},
        {"facycle", 2},
        {"famethod", 2},
        {"month", 2},
        {"dimming", 2},
        {"outflash", 2},
        {"voice", 2},
        {"dayvol", 4},
        {"nightvol", 4},
        {"interval", 4},
        {"nightstart", 8},
        {"nightend", 5}
};

QString Text(const QString &key, int language)
{
    return TsiLangDispatcher::instance()->TextIn(TextTable, key, language);
}

} // namespace

QList<TRow> Rows(TLcTypeEx type)
{
    if (type != lct2004)
        return Rows2010();
    // The outer loop keeps the order of kRows2004; a name with no matching 2010 row is simply left
    // out.
    QList<TRow> rows;
    for (const QString &c : kRows2004)
        for (const TRow &r : Rows2010())
            if (r.Column == c)
                rows << r;
    return rows;
}

QString GroupLabel(const TRow &row, int language)
{
    return Text("Group." + row.Group, language);
}

QString ItemLabel(const TRow &row, int language)
{
    return Text("Item." + row.Column, language);
}

QStringList ValueTexts(const QString &editor, int language)
{
    // An editor missing from kValueCounts, such as number or phase, gets an empty list.
    QStringList l;
    for (const auto &[name, count] : kValueCounts)
        if (name == editor)
            for (int i = 0; i < count; ++i)
                l << Text(QString("Value.%1.%2").arg(editor).arg(i), language);
    return l;
}

TBounds Bounds(const TRow &row)
{
    // Tested first because INT_DUALTIME uses the number editor and would otherwise get 0 to 255.
    if (row.Column == "INT_DUALTIME")
        return {0, 7, false};
    if (row.Editor == "phase")
        return {1, 8, true};
    if (row.Editor == "number" || row.Editor == "phaseset")
        return {0, 255, false};
    // List editors take an index into their value texts. An editor that matches none of the cases
    // falls back to the TBounds defaults: 0 to 255, with no empty value.
    for (const auto &[name, count] : kValueCounts)
        if (name == row.Editor)
            return {0, count - 1, false};
    return {};
}

bool Fits(const TRow &row, const QVariant &value)
{
    const TBounds b = Bounds(row);
    // A null or empty value passes only where EmptyAllowed is set (main phases). Any other text
    // must parse whole as an integer inside the bounds, so "3.5" or "x" fails.
    if (value.isNull() || value.toString().isEmpty())
        return b.EmptyAllowed;
    bool ok = false;
    const int v = value.toString().toInt(&ok);
    return ok && v >= b.Min && v <= b.Max;
}

int PhaseSetValue(const QList<int> &phases)
{
    int v = 0;
    // Phases outside 1 to 8 are ignored. Example: phases 1 and 3 give 1 | 4 = 5.
    for (int p : phases)
        if (p >= 1 && p <= 8)
            v |= 1 << (p - 1);
    return v;
}

QList<int> PhaseSetPhases(int value)
{
    QList<int> l;
    // Only the low eight bits are read, so 5 gives phases 1 and 3, and any higher bits are
    // dropped.
    for (int p = 1; p <= 8; ++p)
        if (value & (1 << (p - 1)))
            l << p;
    return l;
}

QList<QPair<QString, QVariant>> DefaultRow()
{
    // The main phases start null, which Fits accepts because the phase editor allows empty. The
    // loops below add the remaining columns, so the row names the same 39 columns as the 2010
    // list.
    QList<QPair<QString, QVariant>> d{
        {"INT_FULLACT", 1},    {"INT_DUALTIME", 3},   {"INT_SPILLPROC", 0},    {"INT_SPILLCONT", 0},
        {"INT_RING", 1},       {"INT_ACTYN", 0},      {"INT_GENMAIN", QVariant()}, {"INT_GENDUAL", 0},
        {"INT_MANUALOPT", 0},  {"INT_NORMALPUSH", 0}, {"INT_FLASHPUSH", 0},    {"INT_FLASHPUSHOP", 0},
        {"INT_PUSHCYCLE", 0},  {"INT_SIGMAPMTD", 1},  {"INT_ACTPHASE1", 0},    {"INT_ACTPHASE2", 0},
        {"INT_SPCMAIN", QVariant()}, {"INT_SPCDUAL", 0}, {"INT_GAPTIME", 35},  {"INT_LMTLOS", 150},
        {"INT_PREBUS", 1},     {"INT_JUMPPHASE", 1},  {"INT_PREEMERGENCY", 1}};
    for (int i = 1; i <= 5; ++i)
        d.append({QString("INT_SPC%1DUAL").arg(i), 0});
    for (const char *c : {"INT_CHECKMONTH", "INT_POWERDIM", "INT_POWERFLASH", "INT_ARINGACT", "INT_BRINGACT",
                          "INT_VOICEYN", "INT_DAYVOL", "INT_NIGHTVOL", "INT_VOICECYCLE", "INT_NIGHTSTART",
                          "INT_NIGHTEND"})
        d.append({c, 0});
    return d;
}

TLoad Load(QSqlDatabase db, int lcNo, TLcTypeEx type, QVariantList *values, QString *error, QSqlError *sqlError)
{
    const QList<TRow> rows = Rows(type);
    QStringList cols;
    for (const TRow &r : rows)
        cols << r.Column;
    // Attempt 0 reads the row. If it is missing, the default row is inserted and attempt 1 reads
    // it again, returning DefaultInserted; a second miss ends in Failed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSqlQuery q(db);
        q.prepare("SELECT " + cols.join(", ") + " FROM SCS_M_INTSTARTUP WHERE INT_LCNO = :INT_LCNO");
        q.bindValue(":INT_LCNO", lcNo);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            if (sqlError)
                *sqlError = q.lastError();
            return TLoad::Failed;
        }
        if (q.next()) {
            // values must not be null here; it is written only when a row is found.
            values->clear();
            for (int i = 0; i < cols.size(); ++i)
                *values << q.value(i);
            return attempt == 0 ? TLoad::Loaded : TLoad::DefaultInserted;
        }
        if (attempt == 1)
            break;
        // The insert writes every default column, even for lct2004, whose Load selects only 11 of
        // them.
        QStringList names{"INT_LCNO"};
        QVariantMap params{{":INT_LCNO", lcNo}};
        for (const auto &[c, v] : DefaultRow()) {
            names << c;
            params[":" + c] = v;
        }
        try {
            // (a row only ever added: another console's row of the same intersection refuses it)
            const TWholeWriteScope added("an intersection's default startup values");
            ExecSqlOrThrow(db, "INSERT INTO SCS_M_INTSTARTUP (" + names.join(", ") + ") VALUES (:" +
                                   names.join(", :") + ")", params);
        } catch (const std::exception &e) {
            // An insert failure reports only the message text; sqlError is left as it was.
            if (error)
                *error = QString::fromUtf8(e.what());
            return TLoad::Failed;
        }
    }
    return TLoad::Failed;
}

void SaveValue(QSqlDatabase db, int lcNo, const QString &column, const QVariant &value, const QString &gridColumn)
{
    // Non-null values are stored as ints, so text such as "12" is saved as 12.
    const QVariant stored = value.isNull() ? QVariant() : QVariant(value.toInt());
    const QVariantMap key{{":KEY_INT_LCNO", lcNo}};
    const QString where = QStringLiteral("INT_LCNO = :KEY_INT_LCNO");
    // With a grid column given, CheckStoredValue compares the stored value with the value the grid
    // read, before the UPDATE runs; without one, the UPDATE runs unchecked.
    if (!gridColumn.isEmpty())
        CheckStoredValue(db, QStringLiteral("SCS_M_INTSTARTUP"), where, key, column, gridColumn, stored);
    QVariantMap params = key;
    params.insert(":" + column, stored);
    // column is placed in the statement text rather than bound, so it must be a column of
    // SCS_M_INTSTARTUP.
    ExecSqlOrThrow(db, " UPDATE SCS_M_INTSTARTUP SET " + column + " = :" + column + " WHERE " + where + " ", params);
}

QList<QPair<int, int>> MergedRuns(const QStringList &labels)
{
    QList<QPair<int, int>> runs;
    // Example: labels A, A, B, C, C, C give (0, 2) and (3, 3); the single B makes no run.
    for (int start = 0; start < labels.size();) {
        int end = start + 1;
        while (end < labels.size() && labels.at(end) == labels.at(start))
            ++end;
        if (end - start > 1)
            runs.append({start, end - start});
        start = end;
    }
    return runs;
}

} // namespace Startup
