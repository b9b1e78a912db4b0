#pragma once
// The workbook log (category console.workbook) caught in a test: each line with the
// thread it came from, "ui" or "worker", a tab, then the line. Which thread read or
// wrote a workbook, seen without timing it.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

namespace WorkbookLog {

inline QMutex &Lock()
{
    static QMutex lock;
    return lock;
}

inline QStringList &Lines()
{
    static QStringList lines;
    return lines;
}

inline QtMessageHandler &Previous()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

inline void Catch(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "console.workbook") == 0) {
        const bool ui = QThread::currentThread() == QCoreApplication::instance()->thread();
        QMutexLocker lock(&Lock());
        Lines() << (ui ? QStringLiteral("ui\t") : QStringLiteral("worker\t")) + message;
        return;
    }
    if (Previous())
        Previous()(type, context, message);
}

// Turns the category's lines on and catches them (every other message goes on to
// the handler before).
inline void Start()
{
    QLoggingCategory::setFilterRules(QStringLiteral("console.workbook.info=true"));
    Previous() = qInstallMessageHandler(Catch);
}

// Gives the messages back to the handler before and turns the lines off.
inline void Stop()
{
    qInstallMessageHandler(Previous());
    QLoggingCategory::setFilterRules(QStringLiteral("console.workbook.info=false"));
}

// The lines caught since the last call; they are forgotten.
inline QStringList Take()
{
    QMutexLocker lock(&Lock());
    QStringList lines;
    lines.swap(Lines());
    return lines;
}

} // namespace WorkbookLog
