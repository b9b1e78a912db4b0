#pragma once
// Work that may take longer than an operator should wait with a frozen window
// (reading a workbook or an import file) runs on a worker thread while the
// user-interface thread goes on serving its events: the monitoring cycle, the map,
// the other windows. The call returns when the work has ended, so the caller goes
// on with the result as if it had run in line and applies it in one step.
//
// A progress window over the owner shows after a moment with the job's per cent
// (or a moving bar) and a Cancel button; it is modal to the owner's window, so the
// same work cannot be started twice, and nothing else of the console is held.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

class QWidget;
class TDBConnectionFactory;

struct TWorkerJob
{
    QString Caption;              // the progress window's text
    std::function<void()> Work;   // runs on the worker; touches no window and no UI connection
    std::function<int()> Percent; // read on the user-interface thread: 0-100, or -1 for a moving bar
    std::function<void()> Cancel; // the operator pressed Cancel (user-interface thread); the work ends soon after
    std::function<QString()> Text; // when set, read with Percent: the progress window's text as the work goes on
};

// Runs the job and returns when its work has ended (cancelled or not).
void RunWorkerJob(QWidget *owner, const TWorkerJob &job);

// Statements an operator waits for (a save of thousands of rows) run on a worker
// with a connection of its own, opened there from `factory` (the user-interface
// thread's connection is never used off its thread). The workers and their
// connections are kept for the next job of the same prefix and settings (a kept
// connection that no longer answers is opened again first); a transaction the
// work left open is rolled back when it ends. False, with the opening's failure
// as a connection error in *openError, when no connection could be opened: the
// work did not run. The job's progress shows as a moving bar; once started the
// statements run to their end, Cancel or not, and the owner's window refuses its
// close until then, saying that it saves (TWindowWait::Saving), and takes no input
// (mouse, keys, shortcuts; its progress window and boxes do). `text`, when given,
// is read as the work goes on: the progress window's text of the moment (empty: the
// caption); `cancel`, when given, is told of the operator's Cancel (the work may then
// end between its statements).
bool RunWorkerConnectionJob(QWidget *owner, const QString &caption, const TDBConnectionFactory &factory,
                            const QString &prefix, const std::function<void(QSqlDatabase db)> &work,
                            QSqlError *openError, const std::function<QString()> &text = {},
                            const std::function<void()> &cancel = {});

class QThreadPool;

// The pool of worker threads of one name, made at its first use and kept while the
// application stands (ended, with the connections its threads keep, as it goes).
// User-interface thread.
QThreadPool *KeptWorkerPool(const QString &name, int maxThreads);

// The connection a worker thread keeps between its jobs, closed when the thread
// ends: Follow names the thread's connection of the factory's settings and
// `prefix`, closing the one it kept for other settings.
struct TKeptConnection
{
    QString Name, Key;
    void Follow(const TDBConnectionFactory &factory, const QString &prefix);
    void Close();
    ~TKeptConnection() { Close(); }
};
// This thread's kept connection (of a QThread: closed as it ends, before a wait for
// it returns).
TKeptConnection &ThreadKeptConnection();
