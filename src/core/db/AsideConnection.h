#pragma once
// The connection a window reads through (TDM::ReadCon): a connection of its own
// driver whose statements never run on the window's thread. Each statement (a text
// run by exec(text), or a prepared one with its bound values) is run by ReadAside
// on the worker's connection while the window's event loop turns (user input held
// back); its rows are then read here from memory, so a query on it is used as any
// other (next, value, record, size). A server that does not answer holds the
// worker, never the window: the statement fails with the lost connection after the
// time-out, and the data module remembers the outage (every later statement of it
// fails at once). A read found lost runs once more on a new connection (ReadAside);
// a write never runs twice. It holds no transaction: saves keep to their own
// connections (RunSaveStatements). User-interface thread.
#include <QSqlDatabase>

class QSqlDriver;

// The connection, made and opened on first use.
QSqlDatabase AsideConnection();
// Whether `db` is that connection (its statements run aside already).
bool IsAsideConnection(const QSqlDatabase &db);
// Whether a query's driver is that connection's.
bool IsAsideDriver(const QSqlDriver *driver);
