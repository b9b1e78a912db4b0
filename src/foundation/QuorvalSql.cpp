// SQL dialect builders and the table copy of the utility library.
#include "foundation/QuorvalSql.h"

#include <QRegularExpression>
#include <QStringView>
#include <QSqlDriver>
#include <QSqlRecord>

namespace {

// Oracle and Tibero share one dialect, so every database type other than dtMariaDB takes the
// Oracle branch of the builders below.
bool isOracleStyle(TDBType t)
{
    return t != dtMariaDB;
}

// Keeps only the text after the last dot, so "A.T.REG_DT" gives "REG_DT"; a name without a dot
// comes back trimmed.
QString withoutTablePrefix(const QString &column)
{
    const QString c = column.trimmed();
    const qsizetype dot = c.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? c.mid(dot + 1) : c;
}

// A plain (optionally dotted) identifier: letters, digits, _, $, #.
bool isPlainIdentifier(const QString &name)
{
    // At most one dot is allowed, as in "SCHEMA.TABLE". Blanks, quotes and any other sign make the
    // match fail, so a name that passes can go into SQL text unquoted.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    return re.match(name).hasMatch();
}

// The test ignores case, so "ff" counts as well. A double quote toggles literal text, so HH24:MI
// "FF" gives false.
bool hasFractionalSeconds(const QString &mask)
{
    // FF outside double-quoted literal text.
    bool inQuote = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('"')) {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && i + 1 < mask.size() && c.toUpper() == QLatin1Char('F')
            && mask.at(i + 1).toUpper() == QLatin1Char('F'))
            return true;
    }
    return false;
}

} // namespace

// Each character is escaped on its own. For example, it's gives 'it''s' in both dialects, but a\b
// gives 'a\\b' only for MariaDB.
QString SqlTextLiteral(TDBType dbType, const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        if (c == QLatin1Char('\''))
            out += QLatin1StringView("''");
        else if (!isOracleStyle(dbType) && c == QLatin1Char('\\'))
            out += QLatin1StringView("\\\\");
        else if (!isOracleStyle(dbType) && c == QChar(0))
            out += QLatin1StringView("\\0");
        else
            out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString OracleMaskToMariaDB(const QString &mask)
{
    // Longest tokens first.
    struct Tok { const char *oracle; const char *maria; };
    // The first entry that matches at a position wins. HH24 must therefore come before HH, or
    // "HH24" would turn into %h followed by a literal 24.
    static const Tok toks[] = {
        {"YYYY", "%Y"}, {"HH24", "%H"}, {"HH12", "%h"}, {"MONTH", "%M"},
        {"FF1", "%f"}, {"FF2", "%f"}, {"FF3", "%f"}, {"FF4", "%f"}, {"FF5", "%f"},
        {"FF6", "%f"}, {"FF7", "%f"}, {"FF8", "%f"}, {"FF9", "%f"},
        {"MON", "%b"}, {"DAY", "%W"}, {"YY", "%y"}, {"MM", "%m"}, {"MI", "%i"},
        {"DD", "%d"}, {"DY", "%a"}, {"HH", "%h"}, {"SS", "%s"}, {"FF", "%f"},
        {"AM", "%p"}, {"PM", "%p"},
    };
    // Every history search composes its masks: the tokens are compared in place,
    // nothing is allocated for a comparison.
    QString out;
    out.reserve(mask.size() + 8);
    // Tokens are matched on an upper-cased copy, so "yyyy" works like "YYYY". Literal and
    // unmatched characters are copied from the original mask, so they keep their case.
    const QString up = mask.toUpper();
    const QStringView upView(up);
    qsizetype i = 0;
    // Example: "YYYY-MM-DD HH24:MI:SS" becomes "%Y-%m-%d %H:%i:%s".
    while (i < mask.size()) {
        const QChar c = mask.at(i);
        // Quoted text is copied without its quotes. An unterminated quote runs to the end of the
        // mask, and i = j + 1 then ends the loop.
        if (c == QLatin1Char('"')) { // literal text
            qsizetype j = i + 1;
            while (j < mask.size() && mask.at(j) != QLatin1Char('"')) {
                // A '%' is doubled because a MariaDB format reads '%' as the start of a specifier.
                if (mask.at(j) == QLatin1Char('%'))
                    out += QLatin1StringView("%%");
                else
                    out += mask.at(j);
                ++j;
            }
            i = j + 1;
            continue;
        }
        bool matched = false;
        for (const Tok &t : toks) {
            const QLatin1StringView o(t.oracle);
            if (i + o.size() <= upView.size() && upView.sliced(i, o.size()) == o) {
                out += QLatin1StringView(t.maria);
                i += o.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        // An unmatched '%' outside quotes is doubled for the same reason; every other unmatched
        // character passes through as it is.
        if (c == QLatin1Char('%'))
            out += QLatin1StringView("%%");
        else
            out += c;
        ++i;
    }
    return out;
}

QString GetToCharStr(TDBType dbType, const QString &column, bool bare, const QString &alias,
                     const QString &mask)
{
    const QString col = column.trimmed();
    const QString expr = isOracleStyle(dbType)
        ? QStringLiteral("TO_CHAR(%1, %2)").arg(col, SqlTextLiteral(dbType, mask))
        : QStringLiteral("DATE_FORMAT(%1, %2)").arg(col, SqlTextLiteral(dbType, OracleMaskToMariaDB(mask)));
    if (bare)
        return QLatin1Char(' ') + expr + QLatin1Char(' ');
    // With no alias, column "T.REG_DT" gives " TO_CHAR(T.REG_DT, 'mask') AS REG_DT, ".
    const QString name = alias.trimmed().isEmpty() ? withoutTablePrefix(col) : alias.trimmed();
    return QStringLiteral(" %1 AS %2, ").arg(expr, name);
}

QString GetToDateStr(TDBType dbType, const QString &paramName, bool withAnd, const QString &mask)
{
    QString expr;
    if (isOracleStyle(dbType)) {
        // Example: mask 'YYYYMMDDHH24MISSFF3' with ":FROM_DATE" gives " TO_TIMESTAMP(:FROM_DATE,
        // 'YYYYMMDDHH24MISSFF3') ".
        const char *fn = hasFractionalSeconds(mask) ? "TO_TIMESTAMP" : "TO_DATE";
        expr = QStringLiteral("%1(%2, %3)").arg(QLatin1StringView(fn), paramName.trimmed(),
                                                SqlTextLiteral(dbType, mask));
    } else {
        expr = QStringLiteral("STR_TO_DATE(%1, %2)")
                   .arg(paramName.trimmed(), SqlTextLiteral(dbType, OracleMaskToMariaDB(mask)));
    }
    return QLatin1Char(' ') + expr + (withAnd ? QStringLiteral(" AND ") : QStringLiteral(" "));
}

QString GetConcat(TDBType dbType, const QStringList &expressions, const QString &alias,
                  bool trailingComma)
{
    QStringList parts;
    for (const QString &e : expressions)
        parts << e.trimmed();
    QString expr;
    // An empty list still yields the valid expression '' rather than an empty CONCAT or empty
    // parentheses.
    if (parts.isEmpty())
        expr = QStringLiteral("''");
    else if (isOracleStyle(dbType))
        expr = QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
    else
        expr = QStringLiteral("CONCAT_WS('', ") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    QString out = QLatin1Char(' ') + expr;
    if (!alias.trimmed().isEmpty())
        out += QStringLiteral(" AS ") + alias.trimmed();
    out += trailingComma ? QStringLiteral(", ") : QStringLiteral(" ");
    return out;
}

QString GetCastStr(TDBType dbType, const QString &expression, bool bare, const QString &alias,
                   bool trailingComma, int length)
{
    // The length is raised to at least 1, so a length of 0 or less gives VARCHAR2(1) or CHAR(1).
    const int n = qMax(1, length);
    const QString expr = isOracleStyle(dbType)
        ? QStringLiteral("CAST(%1 AS VARCHAR2(%2))").arg(expression.trimmed()).arg(n)
        : QStringLiteral("CAST(%1 AS CHAR(%2))").arg(expression.trimmed()).arg(n);
    if (bare)
        return QLatin1Char(' ') + expr + QLatin1Char(' ');
    QString out = QLatin1Char(' ') + expr;
    if (!alias.trimmed().isEmpty())
        out += QStringLiteral(" AS ") + alias.trimmed();
    out += trailingComma ? QStringLiteral(", ") : QStringLiteral(" ");
    return out;
}

QString GetRowNumStr(TDBType dbType, int count, int form)
{
    // Any form other than rnfWhere gets the AND lead.
    const QString lead = form == rnfWhere ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    const QString rownum = isOracleStyle(dbType) ? QStringLiteral("ROWNUM") : QStringLiteral("ROWNUM()");
    // QString::number writes in the C locale.
    return lead + rownum + QStringLiteral(" <= ") + QString::number(qMax(0, count)) + QLatin1Char(' ');
}

QString GetMariaDBColumName(TDBType dbType, const QString &column)
{
    const QString c = column.trimmed();
    // Only MariaDB quotes names. Oracle and Tibero get the trimmed name back.
    if (dbType != dtMariaDB)
        return c;
    QStringList parts = c.split(QLatin1Char('.'));
    for (QString &p : parts) {
        // A part already in back quotes is kept, so "`T`.COL" becomes "`T`.`COL`". The size check
        // stops a lone back quote from counting as quoted.
        if (p.startsWith(QLatin1Char('`')) && p.endsWith(QLatin1Char('`')) && p.size() >= 2)
            continue;
        // Inner back quotes are doubled, so a`b becomes `a``b`.
        p.replace(QLatin1Char('`'), QStringLiteral("``"));
        p = QLatin1Char('`') + p + QLatin1Char('`');
    }
    return parts.join(QLatin1Char('.'));
}

// ---------------------------------------------------------------------------

void CopyTable(const QSqlDatabase &db, TDBType dbType, const QString &table, const QString &keyColumn,
               const QVariant &source, const QVariant &target, const TCopyRun &run)
{
    const QString tbl = table.trimmed();
    const QString key = keyColumn.trimmed();
    // The key must be undotted because it is compared with the record's bare field names below.
    if (!isPlainIdentifier(tbl) || !isPlainIdentifier(key) || key.contains(QLatin1Char('.')))
        throw EUtilityError(QStringLiteral("CopyTable: invalid table or key column name (%1, %2)")
                                .arg(tbl, key));
    if (!source.isValid() || source.isNull() || !target.isValid() || target.isNull())
        throw EUtilityError(QStringLiteral("CopyTable: source and target are required"));
    // Source and target are compared as text, so 1 and "1" count as the same; in that case run is
    // never called.
    if (source.toString() == target.toString())
        return; // the target's rows already are the source's rows

    if (!db.isValid() || !db.driver())
        throw EUtilityError(QStringLiteral("CopyTable: no connection"));
    const QSqlRecord rec = db.record(tbl);
    // An empty record means the driver reported no fields for that table name.
    if (rec.isEmpty())
        throw EUtilityError(QStringLiteral("CopyTable: table %1 not found").arg(tbl));

    QStringList cols;
    QStringList selectItems;
    bool keyFound = false;
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        const QString q = GetMariaDBColumName(dbType, name);
        cols << q;
        // The match ignores case, so key "id" finds field "ID". The key's SELECT item becomes
        // :TARGET, which makes the copied rows carry the target's key.
        if (name.compare(key, Qt::CaseInsensitive) == 0) {
            selectItems << QStringLiteral(":TARGET");
            keyFound = true;
        } else {
            selectItems << q;
        }
    }
    if (!keyFound)
        throw EUtilityError(QStringLiteral("CopyTable: table %1 has no column %2").arg(tbl, key));

    const QString qTable = GetMariaDBColumName(dbType, tbl);
    const QString qKey = GetMariaDBColumName(dbType, key);
    // The DELETE runs first so that the target's old rows are gone before new ones with the same
    // key arrive. Example for T(ID, NAME) keyed on ID: INSERT INTO T (ID, NAME) SELECT :TARGET,
    // NAME FROM T WHERE ID = :SOURCE.
    run(QStringLiteral("DELETE FROM %1 WHERE %2 = :TARGET").arg(qTable, qKey), {{QStringLiteral(":TARGET"), target}});
    run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4 = :SOURCE")
            .arg(qTable, cols.join(QStringLiteral(", ")), selectItems.join(QStringLiteral(", ")), qKey),
        {{QStringLiteral(":TARGET"), target}, {QStringLiteral(":SOURCE"), source}});
}
