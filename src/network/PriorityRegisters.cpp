/*
 * Turns each register's fixed definition into the grid's columns, the SQL text of its search and
 * of one changed row, and then runs the one statement that a row's state calls for. Def is the
 * single source: every statement builder and SaveRow read the table, key and column list from it.
 * The placeholders the builders write are therefore exactly the names SaveRow binds.
 */
#include "network/PriorityRegisters.h"

#include "core/grid/GridSave.h"
#include "foundation/QuorvalBase.h"

namespace PriorityRegisters {

const TRegisterDef &Def(TRegister reg)
{
    // The definitions are built once, on the first call, and returned by reference. RSE is also
    // what any value outside Obe and PpcInt gets, because its case only breaks out to the final
    // return.
    static const TRegisterDef obe{QStringLiteral("SCS_M_OBE"), QStringLiteral("OBE_ID"),
                                  {"OBE_ID", "PLATE_NO", "COMPANY_NAME", "COMPANY_ADDR", "USE_YN"},
                                  QStringLiteral("OBE_ID"), true};
    static const TRegisterDef ppcInt{QStringLiteral("SCS_M_PPCINT"), QStringLiteral("PPC_INT"),
                                     {"PPC_INT", "INT_LCNO", "PPC_PHASE", "USE_YN"},
                                     QStringLiteral("PPC_INT, INT_LCNO"), false};
    static const TRegisterDef rse{QStringLiteral("SCS_M_RSE"), QStringLiteral("RSE_ID"),
                                  {"RSE_ID", "RSE_NAME", "RSE_IP", "RSE_PORT", "USE_YN"},
                                  QStringLiteral("RSE_ID"), true};
    switch (reg) {
    case TRegister::Obe:
        return obe;
    case TRegister::PpcInt:
        return ppcInt;
    case TRegister::Rse:
        break;
    }
    return rse;
}

TGridColumns Columns(TRegister reg)
{
    const QString check = QStringLiteral("cxEditRepositoryCheckBoxItem");
    // col("OBE_ID", 110) names a column OBE_ID, captioned by the key "gtvGridOBE_ID.Caption" and
    // 110 wide.
    auto col = [](const char *name, int width) {
        return TGridColumn(QString::fromLatin1(name)).Key(QStringLiteral("gtvGrid%1.Caption").arg(QLatin1String(name))).W(width);
    };
    switch (reg) {
    case TRegister::Obe:
        return {col("OBE_ID", 110).Req(), col("PLATE_NO", 110), col("COMPANY_NAME", 160).Left(),
                col("COMPANY_ADDR", 260).Left(), col("USE_YN", 70).Ed(check)};
    case TRegister::PpcInt:
        return {col("PPC_INT", 120).Ed(QStringLiteral("cxEditRepositorySpinItem")).Req(), col("INT_LCNO", 100).Req(),
                col("PPC_PHASE", 120).Req(), col("USE_YN", 70).Ed(check)};
    case TRegister::Rse:
        break;
    }
    return {col("RSE_ID", 110).Req(), col("RSE_NAME", 200).Left(), col("RSE_IP", 130),
            col("RSE_PORT", 90).Ed(QStringLiteral("cxEditRepositorySpinItemHideZero")), col("USE_YN", 70).Ed(check)};
}

QString SearchSql(TRegister reg)
{
    const TRegisterDef &d = Def(reg);
    // Columns are joined with " ,", so Obe reads "SELECT OBE_ID ,PLATE_NO ,COMPANY_NAME
    // ,COMPANY_ADDR ,USE_YN FROM SCS_M_OBE ORDER BY OBE_ID".
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(d.Columns.join(QStringLiteral(" ,")), d.Table, d.OrderBy);
}

QString InsertSql(TRegister reg)
{
    const TRegisterDef &d = Def(reg);
    // The second join puts a colon before every column but the first, and the literal ":%3"
    // supplies that one. PpcInt therefore gives VALUES ( :PPC_INT ,:INT_LCNO ,:PPC_PHASE ,:USE_YN
    // ).
    return QStringLiteral("INSERT INTO %1 ( %2 ) VALUES ( :%3 )")
        .arg(d.Table, d.Columns.join(QStringLiteral(" ,")), d.Columns.join(QStringLiteral(" ,:")));
}

QString UpdateSql(TRegister reg)
{
    const TRegisterDef &d = Def(reg);
    QStringList set;
    for (const QString &c : d.Columns)
        set << c + QStringLiteral(" = :") + c;
    // The key column is set like the others but also matched on :KEY_VALUE, so a row whose key was
    // edited is still found by the value it was loaded with.
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :KEY_VALUE").arg(d.Table, set.join(QStringLiteral(" ,")), d.Key);
}

QString DeleteSql(TRegister reg)
{
    const TRegisterDef &d = Def(reg);
    return QStringLiteral("DELETE FROM %1 WHERE %2 = :KEY_VALUE").arg(d.Table, d.Key);
}

void SaveRow(TRegister reg, QSqlDatabase db, const TGridRow &row)
{
    const TRegisterDef &d = Def(reg);
    QVariantMap values;
    for (const QString &c : d.Columns)
        values[QLatin1Char(':') + c] = row[c];
    // Registers with UseAsInteger overwrite the bound cell, so a USE_YN that is not a number, null
    // included, goes in as 0. PpcInt binds its cell unchanged.
    if (d.UseAsInteger)
        values[QStringLiteral(":USE_YN")] = VarToIntDef(row[QStringLiteral("USE_YN")], 0);
    const QString key = row.KeyValue.Part(0).toString();
    switch (row.State) {
    case TRowState::Inserted:
        ExecSqlOrThrow(db, InsertSql(reg), values);
        break;
    case TRowState::Modified:
        values[QStringLiteral(":KEY_VALUE")] = key;
        ExecSqlOrThrow(db, UpdateSql(reg), values);
        break;
    case TRowState::Deleted:
        // A delete binds only :KEY_VALUE, since its statement names no column.
        ExecSqlOrThrow(db, DeleteSql(reg), {{QStringLiteral(":KEY_VALUE"), key}});
        break;
    case TRowState::Unchanged:
        break;
    }
}

} // namespace PriorityRegisters
