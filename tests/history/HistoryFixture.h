#pragma once
// The history tests' database: the demo city and the demo history generator's rows
// for two days ending on a fixed day (400 intersection events a day; signal and
// traffic rows for the intersections the caller asks, none by default), the data
// module on it with the language file (Korean active), and a few helpers reading
// rows as texts: the checks on the test's own connection (CheckDb), the questions
// about the console's session on the data module's.
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

#include "CheckDb.h"
#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "windowkit/HistoryListModel.h"

namespace HistoryFixture {

inline const QDate kDay(2026, 3, 14);

struct THistoryDb
{
    QString Name;
    std::unique_ptr<CoreKit::TDataModule> Dm;

    // signalLcs: intersections 1..signalLcs get cycle, request, TRC and traffic rows;
    // extraArgs go to the generator as well (--signal-set 3,16 instead of 1..K).
    bool Open(const QString &name, int signalLcs = 0, const QStringList &extraArgs = {})
    {
        Name = name;
        if (!TestDb::create(name, true))
            return false;
        QProcess gen;
        gen.start(QStringLiteral("python3"), QStringList{TestDb::sourceDir() + QStringLiteral("/db/mariadb/gen-demo-history.py"),
                                             QStringLiteral("--day"), kDay.toString(Qt::ISODate), QStringLiteral("--days"),
                                             QStringLiteral("2"), QStringLiteral("--events"), QStringLiteral("400"),
                                             QStringLiteral("--signal-lcs"), QString::number(signalLcs)}
                      + extraArgs);
        if (!gen.waitForFinished(TestDb::kProgramWaitMs) || gen.exitCode() != 0) {
            qWarning("generator: %s", gen.readAllStandardError().constData());
            return false;
        }
        QString error;
        if (!TestDb::runScript(name, QString::fromUtf8(gen.readAllStandardOutput()), &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        Dm = std::make_unique<CoreKit::TDataModule>(name);
        return Dm->ok && CoreKit::LoadLanguage();
    }
};

// Opens the data module's connection again after a test dropped it on the server:
// the report windows read on connections of their own, so nothing else reopens it
// for the test's own statements.
inline bool ReopenDataModuleConnection()
{
    return DM->RunRead([](QSqlDatabase db, QSqlError *error) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT 1")))
            return true;
        *error = q.lastError();
        return false;
    });
}

// The rows of a query that ran, its fields joined by "|" (NULL as empty).
inline QStringList RowTexts(QSqlQuery &q)
{
    QStringList rows;
    while (q.next()) {
        QStringList f;
        for (int i = 0; i < q.record().count(); ++i)
            f << (q.value(i).isNull() ? QString() : q.value(i).toString());
        rows << f.join(QLatin1Char('|'));
    }
    return rows;
}

// Every row of a checking query, on the test's own connection: it waits as long as
// the server takes, where the console's statements would give up at their time-out
// (an error as the only row, "ERROR " and its text).
inline QStringList Rows(const QString &sql, const QVariantMap &params = {})
{
    QSqlQuery q;
    QSqlError e;
    if (!CheckDb::Exec(q, sql, params, &e))
        return {QStringLiteral("ERROR ") + e.text()};
    return RowTexts(q);
}

inline qint64 Number(const QString &sql)
{
    const QStringList r = Rows(sql);
    return r.isEmpty() ? -1 : r.first().toLongLong();
}

// The same on the data module's own session (its reads and time-outs, a connection
// the server dropped opened again): for what concerns that session itself.
inline QStringList ConsoleRows(const QString &sql)
{
    QSqlQuery q(DM->Con());
    QSqlError e;
    if (!DM->ExecRead(q, sql, {}, &e))
        return {QStringLiteral("ERROR ") + e.text()};
    return RowTexts(q);
}

inline qint64 ConsoleNumber(const QString &sql)
{
    const QStringList r = ConsoleRows(sql);
    return r.isEmpty() ? -1 : r.first().toLongLong();
}

// The data module's session on the server.
inline qint64 ConsoleSessionId()
{
    return ConsoleNumber(QStringLiteral("SELECT CONNECTION_ID()"));
}

// SELECT statements the data module's session has run so far.
inline qint64 SelectsRun()
{
    const QStringList r = ConsoleRows(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_select'"));
    return r.isEmpty() ? -1 : r.first().section(QLatin1Char('|'), 1).toLongLong();
}

// Runs one statement of the test's set-up on the test's own connection (a large fill
// takes as long as the server needs); one beyond the console's rights as the
// administrative account (EditorFixture::Exec). A failure is logged.
inline bool Exec(const QString &sql)
{
    if (TestDb::needsAdmin(sql))
        return EditorFixture::Exec(sql);
    QSqlQuery q;
    QSqlError e;
    if (CheckDb::Exec(q, sql, {}, &e))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(e.text()));
    return false;
}

// A statement on the data module's own session (a setting of that session).
inline bool ConsoleExec(const QString &sql)
{
    return EditorFixture::Exec(sql);
}

// A column of the model as numbers, each divided by `divisor` (a chart's series).
// A cell of a history list as the window's code reads it: a row of a block let go is
// read again on a worker (the model gives nothing until it is there), asked for
// again as the operator's scroll would until it is (30 s at most).
inline QVariant ListValue(THistoryListModel *m, int row, int col)
{
    const int key = m->ColumnIndex(QStringLiteral("KEYVALUE"));
    const int probe = key >= 0 ? key : col;
    QElapsedTimer t;
    t.start();
    while (row >= 0 && row < m->rowCount() && !m->Value(row, probe).isValid() && t.elapsed() < 30000) {
        m->ReadFailedAgain();
        QTest::qWait(2);
    }
    return m->Value(row, col);
}
inline QVariant ListValue(THistoryListModel *m, int row, const QString &name)
{
    return ListValue(m, row, m->ColumnIndex(name));
}
inline QString ListKey(THistoryListModel *m, int row)
{
    return ListValue(m, row, QStringLiteral("KEYVALUE")).toString();
}
inline QString ListText(THistoryListModel *m, int row, int col)
{
    ListValue(m, row, col);
    return m->Text(row, col);
}

inline QList<double> Column(const TGridModel *m, const QString &name, double divisor = 1)
{
    QList<double> out;
    for (int r = 0; r < m->RecordCount(); ++r)
        out << m->Value(r, name).toDouble() / divisor;
    return out;
}

// Equal lists of values, each within the precision of a double.
inline bool SameValues(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!qFuzzyCompare(1 + a.at(i), 1 + b.at(i)))
            return false;
    return true;
}

} // namespace HistoryFixture
