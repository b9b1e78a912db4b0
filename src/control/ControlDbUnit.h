#pragma once
// The statements of the control windows, apart from the windows: the firmware register row of an intersection, the priority
// agencies and entries, and the list of groups. Everything runs on the data
// module's connection (user-interface thread); every value is a bound parameter.

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "control/ControlRecordUnit.h"
#include "foundation/LcLookupSql.h"

class QWidget;

// The firmware register row assigned to an intersection as its MCU or SCU firmware:
// an answer, "no row" (none registered) or the failure (shown by the caller).
TLookup<TFirmwareRow> LoadFirmwareRow(int lcNo, TFirmwareKind kind);
// The same on a connection the caller chooses.
TLookup<TFirmwareRow> LoadFirmwareRow(const QSqlDatabase &db, int lcNo, TFirmwareKind kind);
QString FirmwareRowSql(TFirmwareKind kind);

// One priority agency.
struct TPpcManagerRow
{
    int PpcManager = 0;
    int PpcType = 0;
    QString Comments;
};
bool LoadPpcManager(int ppcManager, TPpcManagerRow *row, QWidget *owner = nullptr);

// Registered entries of the given intersections that are 2010 controllers, in the
// statement's order; every entry unticked. Empty for an empty list.
QList<TPpcEntry> LoadPpcEntries(const QList<int> &lcNos, QWidget *owner = nullptr);
QString PpcEntriesSql(int count);

// Groups in use (SA_REGFLAG 1), ordered by number. False when the statement failed
// or gave no row.
struct TSaRow
{
    int SaNo = 0;
    QString SaName;
};
bool LoadSaRows(QList<TSaRow> *rows, QWidget *owner = nullptr);
