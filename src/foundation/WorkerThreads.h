#pragma once
// Threads that run one piece of work and end (the data module's reconnect attempt, a
// window's read, the map layers cut into pieces) are started here. The console waits
// for every one of them when it ends, before its data module, the database
// connections and the application object go: none runs while what it uses is
// destroyed. A thread ends by itself; it deletes itself once it has.
#include <QString>
#include <functional>

class QThread;

// Starts `work` on a thread of its own named `name`. `stop`, when given, is called on
// the user-interface thread when the console ends while the work runs: it makes the
// work end soon (a wait for a server that does not answer given up). User-interface
// thread (the thread object is deleted by its event loop).
QThread *StartWorkerThread(const QString &name, std::function<void()> work, std::function<void()> stop = {});

// The same for a thread started elsewhere (before or after this call) that is left to
// end by itself: it deletes itself once ended, and is waited for as the console ends.
void KeepUntilQuit(QThread *thread, std::function<void()> stop = {});

// Stops (their `stop`) and waits for every worker thread started above that still
// runs. The console's start sequence calls it as it ends; it also runs by itself as
// the application object goes. User-interface thread.
void WaitForWorkerThreads();

// The names of the worker threads that still run.
QStringList RunningWorkerThreads();
