/*
 * Runs the intersection and group look-ups of SCS_M_INTLC and SCS_M_SAOPERATE on whatever
 * connection the caller passes, each as a prepared, forward-only statement bound by number.
 * SelectOne and RunOne reduce a statement to answer, no row or failure. Each LookUp function maps
 * those three outcomes onto a TLookup that carries its own default. The Select functions keep the
 * value-plus-error form by unwrapping a LookUp through ValueOf. A number below 1 is answered as no
 * row without touching the database.
 */
#include "foundation/LcLookupSql.h"

#include "foundation/DbConnection.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Runs a statement with :INT_LCNO; false without a row or on failure (noted).
bool SelectOne(QSqlQuery &q, const QString &sql, int lcNo, QSqlError *error)
{
    // The error is cleared first so that after a run without a row, an invalid error is what tells
    // RunOne the statement itself succeeded.
    if (error)
        *error = QSqlError();
    q.setForwardOnly(true);
    // A closed connection leaves no error of its own: StatementError names it, so
    // that it is never taken for "no row".
    if (!q.prepare(sql)) {
        if (error)
            *error = StatementError(q);
        return false;
    }
    q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
    if (!q.exec()) {
        if (error)
            *error = StatementError(q);
        return false;
    }
    return q.next();
}

// Runs a one-row statement with :INT_LCNO: Answer with the query on its row,
// NoRow, or Failed with the error.
TLookupOutcome RunOne(QSqlQuery &q, const QString &sql, int lcNo, QSqlError *error)
{
    if (SelectOne(q, sql, lcNo, error))
        return TLookupOutcome::Answer;
    // Failed versus NoRow rests only on whether SelectOne left an error: a statement that ran and
    // found nothing leaves it invalid.
    return error->isValid() ? TLookupOutcome::Failed : TLookupOutcome::NoRow;
}

template <typename T>
T ValueOf(const TLookup<T> &r, QSqlError *error)
{
    // Failure carries the same default as NoRow (lct2004 or 0), so a Select caller gets that
    // default on failure too and learns of the failure only through *error.
    if (error)
        *error = r.Error;
    return r.Value;
}

} // namespace

TLookup<TLcTypeEx> LookUpLcTypeEx(const QSqlDatabase &db, int lcNo)
{
    if (lcNo < 1)
        return TLookup<TLcTypeEx>::NoRow(lct2004);
    QSqlQuery q(db);
    QSqlError e;
    switch (RunOne(q,
                   QStringLiteral("SELECT L.INT_LCTYPE, L.INT_LAMPTYPE, M.INT_LAMPTYPE, L.MAIN_LCNO, M.INT_LCNO "
                                  "FROM SCS_M_INTLC L LEFT JOIN SCS_M_INTLC M ON M.INT_LCNO = L.MAIN_LCNO "
                                  "WHERE L.INT_LCNO = :INT_LCNO"),
                   lcNo, &e)) {
    case TLookupOutcome::Failed:
        return TLookup<TLcTypeEx>::Failure(e, lct2004);
    case TLookupOutcome::NoRow:
        return TLookup<TLcTypeEx>::NoRow(lct2004);
    case TLookupOutcome::Answer:
        break;
    }
    // Columns: 0 L.INT_LCTYPE, 1 L.INT_LAMPTYPE, 2 M.INT_LAMPTYPE, 3 L.MAIN_LCNO, 4 M.INT_LCNO.
    // Any type other than 2, NULL included, is the 2004 type.
    if (q.value(0).isNull() || q.value(0).toInt() != 2)
        return TLookup<TLcTypeEx>::Answered(lct2004);
    const bool main = !q.value(3).isNull() && q.value(3).toInt() > 0;
    // Through the left join, a MAIN_LCNO that names no row leaves M.INT_LCNO NULL. Example: type
    // 2, MAIN_LCNO 5 and row 5 present with lamp type 0 gives lct2010_3L; with row 5 absent it
    // gives lct2004.
    if (main && q.value(4).isNull())
        return TLookup<TLcTypeEx>::Answered(lct2004); // the main intersection is missing
    const int lamp = main ? q.value(2).toInt() : q.value(1).toInt();
    return TLookup<TLcTypeEx>::Answered(lamp == 0 ? lct2010_3L : lct2010_4L);
}

TLcTypeEx SelectLcTypeEx(const QSqlDatabase &db, int lcNo, QSqlError *error)
{
    return ValueOf(LookUpLcTypeEx(db, lcNo), error);
}

TLookup<int> LookUpLcType(const QSqlDatabase &db, int lcNo)
{
    if (lcNo < 1)
        return TLookup<int>::NoRow(1);
    QSqlQuery q(db);
    QSqlError e;
    switch (RunOne(q, QStringLiteral("SELECT INT_LCTYPE FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO"), lcNo, &e)) {
    case TLookupOutcome::Failed:
        return TLookup<int>::Failure(e, 1);
    case TLookupOutcome::NoRow:
        return TLookup<int>::NoRow(1);
    case TLookupOutcome::Answer:
        break;
    }
    // A NULL type answers 0, which is distinct from the 1 given for a missing row.
    return TLookup<int>::Answered(q.value(0).isNull() ? 0 : q.value(0).toInt());
}

TLookup<int> LookUpLcSaNo(const QSqlDatabase &db, int lcNo)
{
    if (lcNo < 1)
        return TLookup<int>::NoRow(0);
    QSqlQuery q(db);
    QSqlError e;
    switch (RunOne(q,
                   QStringLiteral("SELECT B.SA_NO FROM SCS_M_INTLC A INNER JOIN SCS_M_SAOPERATE B "
                                  "ON A.INT_SANO = B.SA_NO WHERE A.INT_LCNO = :INT_LCNO"),
                   lcNo, &e)) {
    case TLookupOutcome::Failed:
        return TLookup<int>::Failure(e, 0);
    case TLookupOutcome::NoRow:
        return TLookup<int>::NoRow(0);
    case TLookupOutcome::Answer:
        break;
    }
    // The inner join makes an intersection whose INT_SANO names no group row come back as no row,
    // answered 0.
    return TLookup<int>::Answered(q.value(0).toInt());
}

int SelectLcSaNo(const QSqlDatabase &db, int lcNo, QSqlError *error)
{
    return ValueOf(LookUpLcSaNo(db, lcNo), error);
}

QString LcNameStatement()
{
    return QStringLiteral("SELECT COALESCE(INT_NAME, CONCAT(INT_LCNO,'')) AS INT_NAME "
                          "FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO");
}

QString SelectLcName(const QSqlDatabase &db, int lcNo, bool *found, QSqlError *error)
{
    *found = false;
    // *found and *error are both set before the number check, so the early return leaves them
    // defined.
    if (error)
        *error = QSqlError();
    if (lcNo < 1)
        return QString();
    QSqlQuery q(db);
    if (!SelectOne(q, LcNameStatement(), lcNo, error))
        return QString();
    *found = true;
    return q.value(0).toString();
}

TLookup<QString> LookUpLcName(const QSqlDatabase &db, int lcNo)
{
    bool found = false;
    QSqlError e;
    const QString name = SelectLcName(db, lcNo, &found, &e);
    // A number below 1 leaves e invalid and found false, so it lands in NoRow with an empty name,
    // the same as a missing row.
    if (e.isValid())
        return TLookup<QString>::Failure(e);
    return found ? TLookup<QString>::Answered(name) : TLookup<QString>::NoRow(QString());
}

TLookup<QString> LookUpSaName(const QSqlDatabase &db, int saNo)
{
    if (saNo < 1)
        return TLookup<QString>::NoRow(QString());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // This binds :SA_NO itself instead of calling SelectOne, which binds only :INT_LCNO.
    if (!q.prepare(QStringLiteral("SELECT COALESCE(SA_NAME, CONCAT(SA_NO,'')) AS SA_NAME "
                                  "FROM SCS_M_SAOPERATE WHERE SA_NO = :SA_NO")))
        return TLookup<QString>::Failure(StatementError(q));
    q.bindValue(QStringLiteral(":SA_NO"), saNo);
    if (!q.exec())
        return TLookup<QString>::Failure(StatementError(q));
    return q.next() ? TLookup<QString>::Answered(q.value(0).toString()) : TLookup<QString>::NoRow(QString());
}
