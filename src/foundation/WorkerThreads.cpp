#include "foundation/WorkerThreads.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <memory>

namespace {

struct TWorker
{
    QThread *Thread = nullptr;
    QString Name;
    std::function<void()> Stop;
};

QMutex gLock;
// The workers whose thread object is still there (it goes once the thread has ended).
QList<std::shared_ptr<TWorker>> gRunning;
bool gRoutineAdded = false;

} // namespace

QThread *StartWorkerThread(const QString &name, std::function<void()> work, std::function<void()> stop)
{
    QThread *thread = QThread::create(std::move(work));
    thread->setObjectName(name);
    KeepUntilQuit(thread, std::move(stop));
    thread->start();
    return thread;
}

void KeepUntilQuit(QThread *thread, std::function<void()> stop)
{
    auto worker = std::make_shared<TWorker>();
    worker->Thread = thread;
    worker->Name = thread->objectName().isEmpty() ? QString::fromLatin1(thread->metaObject()->className())
                                                  : thread->objectName();
    worker->Stop = std::move(stop);
    {
        QMutexLocker lock(&gLock);
        gRunning << worker;
        if (!gRoutineAdded && QCoreApplication::instance()) {
            gRoutineAdded = true;
            // Whatever program ends: the workers are done before the application
            // object, the drivers and the globals of the libraries go.
            qAddPostRoutine(WaitForWorkerThreads);
        }
    }
    QObject::connect(thread, &QThread::destroyed, [worker] {
        QMutexLocker lock(&gLock);
        gRunning.removeOne(worker);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::UniqueConnection);
    if (thread->isFinished()) // it ended before it was handed over
        thread->deleteLater();
}

void WaitForWorkerThreads()
{
    for (;;) {
        QList<std::shared_ptr<TWorker>> running;
        {
            QMutexLocker lock(&gLock);
            running = gRunning;
        }
        bool more = false;
        for (const std::shared_ptr<TWorker> &w : std::as_const(running))
            if (!w->Thread->isFinished()) {
                more = true;
                if (w->Stop)
                    w->Stop();
            }
        if (!more)
            return;
        // The thread objects are deleted by this thread's event loop only, which
        // does not turn here: each is still there to be waited for.
        for (const std::shared_ptr<TWorker> &w : std::as_const(running))
            w->Thread->wait();
        // A worker may have started another on its way out: that one is waited for too.
    }
}

QStringList RunningWorkerThreads()
{
    QMutexLocker lock(&gLock);
    QStringList names;
    for (const std::shared_ptr<TWorker> &w : std::as_const(gRunning))
        if (!w->Thread->isFinished())
            names << w->Name;
    return names;
}
