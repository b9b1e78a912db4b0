#include "core/progress/WorkerJob.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QProgressDialog>
#include <QSemaphore>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QThreadStorage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <optional>

#include "core/progress/WindowWait.h"
#include "core/texts/siLang.h"
#include "core/grid/GridSave.h"
#include "foundation/DbConnection.h"

namespace {

// While a save's statements run on a worker its window takes no input, so that the
// rows and values the worker reads stay as they are: the mouse, the keys and the
// shortcuts meant for any widget of the window are dropped (its close is the
// window's wait's to refuse). Its progress window and the boxes are windows of their
// own and take theirs.
class TInputHold : public QObject
{
public:
    explicit TInputHold(QWidget *window) : FWindow(window)
    {
        if (FWindow)
            qApp->installEventFilter(this);
    }
    ~TInputHold() override
    {
        if (FWindow)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
            break;
        default:
            return false;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!FWindow || !widget || widget->window() != FWindow)
            return false;
        // (an accepted override keeps a key from the window's shortcuts)
        event->accept();
        return true;
    }

private:
    QPointer<QWidget> FWindow;
};

// Shows the job's progress while `start` has its work run elsewhere; `start` is
// given what the work calls last, from its own thread, once it has ended, and
// returns at once. Returns when the work has ended.
void RunWithProgress(QWidget *owner, const TWorkerJob &job, const std::function<void(std::function<void()>)> &start,
                     TWindowWait::TKind kind = TWindowWait::Wait)
{
    QEventLoop loop;
    QSemaphore ended;
    // The owner's window stays while the work runs (a close hides it and cancels the
    // job; a save's window refuses the close); the progress window is not a part of this frame, so that whatever
    // removes it (its parent, the console's end) leaves nothing here to free twice.
    QWidget *window = owner ? owner->window() : nullptr;
    TWindowWait hold(window, kind);
    const TInputHold input(kind == TWindowWait::Saving ? window : nullptr);
    const QPointer<QProgressDialog> progress = new QProgressDialog(
        job.Caption, siText(QStringLiteral("TWorkerJob"), QStringLiteral("btnCancel.Caption")), 0, 100, window);
    progress->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    progress->setMinimumDuration(300);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    bool cancelled = false;
    auto cancel = [&] {
        if (cancelled)
            return;
        cancelled = true;
        if (job.Cancel)
            job.Cancel();
    };
    QObject::connect(progress, &QProgressDialog::canceled, &loop, cancel);
    hold.OnGone(cancel);
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!progress || progress->wasCanceled())
            cancel(); // whichever way the window was cancelled (button, Esc, closed)
        if (cancelled)
            return; // the window went away with the Cancel; the work ends by itself
        if (job.Text)
            progress->setLabelText(job.Text());
        const int percent = job.Percent ? job.Percent() : -1;
        if (percent < 0)
            progress->setRange(0, 0);
        else {
            progress->setRange(0, 100);
            progress->setValue(qBound(0, percent, 99));
        }
    });
    tick.start();
    std::atomic<bool> finishing{false};
    start([&loop, &ended, &finishing] {
        finishing = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        ended.release(); // the last touch of this frame by the worker
    });
    if (!ended.tryAcquire()) {
        // The loop ends at the work's end, or when the console quits: then no loop
        // runs again, so the job is cancelled and its end awaited without one.
        for (;;) {
            const bool ran = TWindowWait::Exec(loop);
            if (finishing)
                break;
            if (!ran) {
                cancel();
                break;
            }
        }
    } else {
        ended.release();
    }
    ended.acquire();
    tick.stop();
    delete progress.data();
}

} // namespace

void RunWorkerJob(QWidget *owner, const TWorkerJob &job)
{
    QThread *thread = QThread::create(job.Work);
    thread->setObjectName(QStringLiteral("WorkerJob"));
    RunWithProgress(owner, job, [thread](std::function<void()> done) {
        QObject::connect(thread, &QThread::finished, thread, [done] { done(); }, Qt::DirectConnection);
        thread->start();
    });
    thread->wait();
    delete thread;
}

QThreadPool *KeptWorkerPool(const QString &name, int maxThreads)
{
    static QHash<QString, QThreadPool *> pools;
    QThreadPool *&pool = pools[name];
    if (!pool) {
        if (pools.size() == 1)
            qAddPostRoutine([] {
                qDeleteAll(pools);
                pools.clear();
            });
        pool = new QThreadPool;
        pool->setObjectName(name);
        pool->setExpiryTimeout(-1);
        pool->setMaxThreadCount(maxThreads);
    }
    return pool;
}

void TKeptConnection::Follow(const TDBConnectionFactory &factory, const QString &prefix)
{
    const TDBConnectionParams p = factory.Params();
    const QString key = QStringList{prefix, p.Driver, p.HostName, QString::number(p.Port), p.DatabaseName,
                                    p.UserName, p.Password, p.ConnectOptions}
                            .join(QChar(0x1f));
    if (Key == key)
        return;
    Close();
    static QAtomicInt serial;
    Name = TDBConnectionFactory::ThreadConnectionName(prefix) + QLatin1Char('_')
        + QString::number(serial.fetchAndAddRelaxed(1));
    Key = key;
}

void TKeptConnection::Close()
{
    if (!Name.isEmpty())
        TDBConnectionFactory::Close(Name);
    Name.clear();
    Key.clear();
}

TKeptConnection &ThreadKeptConnection()
{
    // Closed as the thread ends, before a wait for the thread returns (the pools
    // are ended as the application object goes, while the drivers and the list of
    // connections are still there). A thread_local would be closed after that wait,
    // when the program may be destroying them already.
    static QThreadStorage<TKeptConnection *> kept;
    if (!kept.hasLocalData())
        kept.setLocalData(new TKeptConnection);
    return *kept.localData();
}

namespace {

// The threads of the connection jobs, kept between jobs with their connections:
// a city's save then meets a connection whose buffers have grown and memory
// already in use, not a new thread's and a new connection's.
QThreadPool *ConnectionWorkers()
{
    return KeptWorkerPool(QStringLiteral("WorkerJob"), 4);
}

} // namespace

bool RunWorkerConnectionJob(QWidget *owner, const QString &caption, const TDBConnectionFactory &factory,
                            const QString &prefix, const std::function<void(QSqlDatabase db)> &work,
                            QSqlError *openError, const std::function<QString()> &text,
                            const std::function<void()> &cancel)
{
    bool opened = false;
    QString error;
    TWorkerJob job;
    job.Caption = caption;
    job.Work = [&] {
        // A long save waits as long as the server works on it, and no longer than
        // the server answers.
        const TDBConnectionFactory longStatements = factory.ForLongStatements();
        TKeptConnection &kept = ThreadKeptConnection();
        kept.Follow(longStatements, prefix);
        const bool wasOpen = QSqlDatabase::contains(kept.Name) && QSqlDatabase::database(kept.Name, false).isOpen();
        QSqlDatabase db = longStatements.Ensure(kept.Name, &error);
        std::optional<TLongStatementWatch> watch;
        if (db.isOpen()) {
            watch.emplace(longStatements, db);
            // A kept connection may have been lost since its last job (a restarted
            // server, a network gone and back): it answers, or is opened again. A
            // refusal of the statement itself (a dialect that wants FROM DUAL) is
            // an answer.
            QSqlQuery alive(db);
            if (wasOpen && !alive.exec(QStringLiteral("SELECT 1"))
                && IsConnectionLost(alive.lastError(), true)) {
                alive = QSqlQuery();
                watch.reset();
                db.close();
                db = longStatements.Ensure(kept.Name, &error);
                if (db.isOpen())
                    watch.emplace(longStatements, db);
            }
        }
        opened = db.isOpen();
        if (!opened) {
            kept.Close();
            return;
        }
        work(db);
        // what the work left open is not carried into the next job
        if (ConInTransaction(db))
            ConRollback(db);
    };
    job.Percent = [] { return -1; };
    if (text)
        job.Text = [text, caption] {
            const QString now = text();
            return now.isEmpty() ? caption : now;
        };
    job.Cancel = cancel;
    QThreadPool *workers = ConnectionWorkers();
    // Its statements store the window's edits and run to their end: the window
    // refuses its close meanwhile.
    RunWithProgress(
        owner, job,
        [workers, &job](std::function<void()> done) {
            workers->start([&job, done] {
                job.Work();
                done();
            });
        },
        TWindowWait::Saving);
    if (!opened && openError)
        *openError = QSqlError(error, error, QSqlError::ConnectionError);
    return opened;
}
