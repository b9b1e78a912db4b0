/*
 * A QSqlDriver whose statements run through ReadAside on a worker's connection. Each exec of a
 * TAsideResult hands its text and bound values to RunAsideStatement, which reads every row into a
 * TAsideRows on the worker. The result then serves fetch, data, size and record from that copy.
 * AsideConnection registers one TAsideDriver under a fixed connection name and remembers the
 * instance, so IsAsideConnection and IsAsideDriver can recognise it.
 */
#include "core/db/AsideConnection.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>

#include "core/db/LookupAside.h"
#include "foundation/DbConnection.h"

namespace {

const QString kAsideName = QStringLiteral("DM_ReadAside");
// Set once, when the connection is first made. IsAsideDriver compares pointers only.
const QSqlDriver *tAsideDriver = nullptr;

// What a statement gave, read whole on the worker.
struct TAsideRows
{
    bool Select = false;
    QSqlRecord Record;
    QList<QVariantList> Rows;
    int Affected = -1;
    QVariant InsertId;
};

// A statement that only reads may run twice (once more on a new connection).
bool OnlyReads(const QString &sql)
{
    // Leading blanks and parentheses are allowed, and case is ignored. "  (select 1" counts as a
    // read, while INSERT, UPDATE or CALL does not.
    static const QRegularExpression read(QStringLiteral("^\\s*\\(*\\s*(SELECT|WITH|SHOW|DESCRIBE|DESC|EXPLAIN)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return read.match(sql).hasMatch();
}

bool RunAsideStatement(const QString &sql, bool prepared, const QVariantList &values, TAsideRows *out, QSqlError *error)
{
    const bool reads = OnlyReads(sql);
    // ReadAside may call the lambda a second time on a new connection. `ran` and `first` let a
    // write return its first error instead of being sent again.
    bool ran = false;
    QSqlError first;
    return ReadAside(
        [&](QSqlDatabase db, QSqlError *e) {
            if (ran && !reads) {
                *e = first; // sent once: whether it was done is not known
                return false;
            }
            ran = true;
            QSqlQuery q(db);
            q.setForwardOnly(true);
            bool ok = true;
            if (prepared) {
                ok = q.prepare(sql);
                // Values are bound by position, in the order boundValues() gave them.
                for (int i = 0; ok && i < values.size(); ++i)
                    q.bindValue(i, values.at(i));
                ok = ok && q.exec();
            } else {
                ok = q.exec(sql);
            }
            if (!ok) {
                *e = first = StatementError(q);
                return false;
            }
            TAsideRows rows;
            rows.Select = q.isSelect();
            rows.Record = q.record();
            const int columns = rows.Record.count();
            // Every row is copied on the worker, so the thread that owns the query never touches
            // the worker's connection.
            while (q.next()) {
                QVariantList row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    row.append(q.value(c));
                rows.Rows.append(std::move(row));
            }
            rows.Affected = q.numRowsAffected();
            rows.InsertId = q.lastInsertId();
            *out = std::move(rows);
            return true;
        },
        error);
}

class TAsideResult : public QSqlResult
{
public:
    explicit TAsideResult(const QSqlDriver *driver) : QSqlResult(driver) { }

protected:
    // Before the first row, at() is negative, and QList::value then yields an invalid QVariant
    // instead of reading out of range.
    QVariant data(int i) override { return FRows.Rows.value(at()).value(i); }
    bool isNull(int i) override { return data(i).isNull(); }
    bool reset(const QString &sql) override { return Run(sql, false); }
    bool prepare(const QString &sql) override
    {
        // Only stores the text. Errors in the statement show up at exec().
        FPrepared = sql;
        return true;
    }
    bool exec() override { return Run(FPrepared, true); }
    // QSqlResult's default fetchNext and fetchPrevious call fetch(at() ± 1), so this bound check
    // ends iteration past either end.
    bool fetch(int i) override
    {
        if (i < 0 || i >= FRows.Rows.size())
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // With no rows this is fetch(-1), which fails.
    bool fetchLast() override { return fetch(int(FRows.Rows.size()) - 1); }
    // -1 for a statement that is not a select, following QSqlResult's convention.
    int size() override { return isSelect() ? int(FRows.Rows.size()) : -1; }
    int numRowsAffected() override { return FRows.Affected; }
    QSqlRecord record() const override { return FRows.Record; }
    QVariant lastInsertId() const override { return FRows.InsertId; }

private:
    bool Run(const QString &sql, bool prepared)
    {
        // Cleared before running, so a failed run leaves an inactive result with no rows from the
        // previous statement.
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        FRows = TAsideRows();
        QSqlError error;
        if (!RunAsideStatement(sql, prepared, prepared ? boundValues() : QVariantList(), &FRows, &error)) {
            // An error that came back invalid is replaced by NotOpenError, so a failed exec always
            // carries an error.
            setLastError(error.isValid() ? error : NotOpenError());
            return false;
        }
        setSelect(FRows.Select);
        setActive(true);
        return true;
    }

    QString FPrepared;
    TAsideRows FRows;
};

class TAsideDriver : public QSqlDriver
{
public:
    bool hasFeature(DriverFeature f) const override
    {
        switch (f) {
        case QuerySize:
        case PreparedQueries:
        case PositionalPlaceholders:
        case LastInsertId:
        case Unicode:
        case BLOB:
            return true;
        default:
            return false;
        }
    }
    bool open(const QString &, const QString &, const QString &, const QString &, int, const QString &) override
    {
        // Opening contacts no server. Each statement's connection is opened on the worker by
        // ReadAside.
        setOpen(true);
        setOpenError(false);
        return true;
    }
    void close() override { setOpen(false); }
    QSqlResult *createResult() const override { return new TAsideResult(this); }
    QStringList tables(QSql::TableType type) const override
    {
        QStringList names;
        // A failed read is ignored here and yields an empty list.
        ReadAside([&](QSqlDatabase db, QSqlError *) {
            names = db.tables(type);
            return true;
        });
        return names;
    }
    // As the database's own driver quotes a name.
    QString escapeIdentifier(const QString &identifier, IdentifierType) const override
    {
        // "db.tbl" becomes "`db`.`tbl`". A name that already starts or ends with a backquote is
        // returned as it is.
        QString name = identifier;
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('`')) && !name.endsWith(QLatin1Char('`'))) {
            name.replace(QLatin1Char('.'), QStringLiteral("`.`"));
            name = QLatin1Char('`') + name + QLatin1Char('`');
        }
        return name;
    }
};

} // namespace

QSqlDatabase AsideConnection()
{
    if (!QSqlDatabase::contains(kAsideName)) {
        // addDatabase takes ownership of the driver. This branch runs only once per connection
        // name.
        auto *driver = new TAsideDriver;
        tAsideDriver = driver;
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, kAsideName);
        db.open();
        // A loss its statements find is the data module's already (ReadAside): the
        // connection itself stays open for the next statement.
        SetConnectionLostHandler(kAsideName, [](QSqlDatabase &, const QSqlError &) {});
    }
    // Fetched without opening, then reopened if something closed it.
    QSqlDatabase db = QSqlDatabase::database(kAsideName, false);
    if (!db.isOpen())
        db.open();
    return db;
}

bool IsAsideConnection(const QSqlDatabase &db)
{
    return db.connectionName() == kAsideName;
}

bool IsAsideDriver(const QSqlDriver *driver)
{
    return driver && driver == tAsideDriver;
}
