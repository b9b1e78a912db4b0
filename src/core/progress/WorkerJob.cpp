#include "core/progress/WorkerJob.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "core/texts/siLang.h"
#include "foundation/DbConnection.h"

void RunWorkerJob(QWidget *owner, const TWorkerJob &job)
{
    QThread *thread = QThread::create(job.Work);
    thread->setObjectName(QStringLiteral("WorkerJob"));
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);

    QProgressDialog progress(job.Caption, siText(QStringLiteral("TWorkerJob"), QStringLiteral("btnCancel.Caption")), 0,
                             100, owner ? owner->window() : nullptr);
    progress.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    bool cancelled = false;
    auto cancel = [&] {
        if (cancelled)
            return;
        cancelled = true;
        if (job.Cancel)
            job.Cancel();
    };
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, cancel);
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
        if (progress.wasCanceled())
            cancel(); // whichever way the window was cancelled (button, Esc, closed)
        if (cancelled)
            return; // the window went away with the Cancel; the work ends by itself
        if (job.Text)
            progress.setLabelText(job.Text());
        const int percent = job.Percent ? job.Percent() : -1;
        if (percent < 0)
            progress.setRange(0, 0);
        else {
            progress.setRange(0, 100);
            progress.setValue(qBound(0, percent, 99));
        }
    });
    tick.start();
    thread->start();
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
    tick.stop();
    delete thread;
    QObject::disconnect(&progress, &QProgressDialog::canceled, nullptr, nullptr);
    progress.close();
}

bool RunWorkerConnectionJob(QWidget *owner, const QString &caption, const TDBConnectionFactory &factory,
                            const QString &prefix, const std::function<void(QSqlDatabase db)> &work,
                            QSqlError *openError)
{
    bool opened = false;
    QString error;
    TWorkerJob job;
    job.Caption = caption;
    job.Work = [&] {
        // A long save waits as long as the server works on it, and no longer than
        // the server answers.
        const TDBConnectionFactory longStatements = factory.ForLongStatements();
        TThreadConnection con(longStatements, prefix);
        opened = con.isOpen();
        if (!opened) {
            error = con.error();
            return;
        }
        const TLongStatementWatch watch(longStatements, con.db());
        work(con.db());
    };
    job.Percent = [] { return -1; };
    RunWorkerJob(owner, job);
    if (!opened && openError)
        *openError = QSqlError(error, error, QSqlError::ConnectionError);
    return opened;
}
