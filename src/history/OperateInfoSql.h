#pragma once
// The operation information report as plain values: the statement that lists every
// registered intersection (or those of one police district) with its first cycle
// record from hh:00 to hh:05 of a day, the bound values, and the two summary rows
// that count the listed intersections per operating mode with their shares.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "foundation/TypeUnit.h"

// Result columns in order.
QStringList OperateInfoColumns();
// withPolice adds the district condition (bound as :POLICE_CODE). Oracle and Tibero
// get the Oracle text, MariaDB a statement of the same meaning.
QString OperateInfoSql(TDBType type, bool withPolice);
// :YYMMDD1 and :YYMMDD2 (yyyyMMddhh00 and yyyyMMddhh05, read as yyyyMMddHHmm), and
// :POLICE_CODE when the code is above 0.
QVariantMap OperateInfoParams(const QDate &day, int hour, int policeCode);

// The district's name list, its name look-up and the code table's statements for the
// code dialog.
QString PoliceNameSql();
struct TPoliceCodeStatements
{
    QString List, Insert, Update, Delete;
};
TPoliceCodeStatements PoliceCodeStatements();

// The counters of one search: the intersection rows and one per mode code 0 to 5 (an
// empty mode reads 0; a code outside 0 to 5 counts in no mode).
struct TOperateSummary
{
    int Rows = 0;
    int Modes[6] = {0, 0, 0, 0, 0, 0};

    void Add(const QVariant &mode);
    // The value row of the seven summary columns, in the summary's own order: rows,
    // centre (1), transition (5), local (2), actuated (4), PPC (3), communication
    // failure (0): the first as a number, the others as "count(share%)" with the share
    // of all rows to two decimals.
    QStringList Values() const;
    // The summary's column names, in the same order.
    static QStringList Columns();
};

// "3(37.50%)"
QString OperateShareText(int count, int total);
