#pragma once
// Running the statements of the history windows: a read on the data module's
// connection that finds it lost runs once more on the new one; the list statements
// a worker prepared on its own connection are kept and run again with new values;
// the reads that follow each key typed say a lost connection once.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <memory>

class QWidget;

// Runs a prepared statement with its bound values. When the server has dropped the
// connection, the data module's connection is reopened and the statement runs once
// more on it. False with the error in *error.
bool HistoryExec(QSqlQuery &query, const QString &sql, const QVariantMap &params, QSqlError *error);

// The reads that follow each key of a number typed (the name, the detector list):
// a lost connection that they find is shown in one box, saying that the connection
// was lost and the rows shown are kept (the data module's box of an operation),
// and none when the connection was known to be lost before the key, so that
// typing brings no storm of boxes.
void RunKeyReads(QWidget *owner, const std::function<void()> &reads);

// The list statements a worker has prepared on its connection, the latest first: a
// list read again with the same statement (a search made again, the next block read
// ahead) runs it with its new values without preparing it once more. Dropped before
// the worker's connection closes.
struct TKeptStatement
{
    QString Sql;
    std::unique_ptr<QSqlQuery> Query;
    // Where the result's fields stand for the columns last read through it (found
    // once: the result's description is the statement's, not the values').
    QStringList Names;
    QVector<int> FieldOf;
    int SeekField = -1;
    QVector<int> KeyFieldOf;
};
// Runs a list statement on a worker's connection, through the statement kept from an
// earlier read when there is one (a kept statement that fails, its connection lost
// meanwhile, is prepared anew). The statement stays valid until the next one this
// thread runs here; nullptr with the error.
TKeptStatement *HistoryExecKept(QSqlDatabase db, const QString &sql, const QVariantMap &params, QSqlError *error);
// Drops the statements kept on this thread, before its connection closes.
void HistoryDropKeptStatements();
