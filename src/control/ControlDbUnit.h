#pragma once
// The statements of the control windows, apart from the windows: the firmware register row of an intersection, the priority
// agencies and entries, and the list of groups. The firmware rows and the groups run
// on the data module's connection (user-interface thread); the priority agencies and
// entries, which the operator asks for in the window, are read off the window's
// thread (a database that does not answer holds no window; the failure is shown in
// one box). Every value is a bound parameter.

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
// False when there is no such agency or the read failed (shown).
bool LoadPpcManager(int ppcManager, TPpcManagerRow *row, QWidget *owner = nullptr);

// Registered entries of the given intersections that are 2010 controllers, in the
// statement's order; every entry unticked. Empty for an empty list and after a
// failed read (shown).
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
