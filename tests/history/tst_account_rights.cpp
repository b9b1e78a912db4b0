// The console under an account that holds only the rights it needs on its schema, and
// under accounts that lack one of them: the start-up names a missing right in one
// box, a feature the server refuses names the right in its message, and none of
// them keeps the window from its events for long. A re-sort of a month of events
// reads its ordered copy from a temporary table of its own session and leaves no
// table in the schema (seen by the administrative account).
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "CoreKitSupport.h"
#include "HistoryFixture.h"
#include "StallMeter.h"
#include "TestDbAdmin.h"
#include "core/db/AccountRights.h"
#include "foundation/DbConnection.h"
#include "core/grid/GridModel.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "history/untEventHistory.h"
#include "intersection/untVendorListDlg.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistorySortCopy.h"

using namespace HistoryFixture;

namespace {

const QString kDb = QStringLiteral("tst_account_rights");
const QString kPassword = QStringLiteral("lesser1");
const QStringList kRights{QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                          QStringLiteral("DELETE"), QStringLiteral("CREATE TEMPORARY TABLES")};
// The month of events: 30 days ending on this one, 2,000 intersection events a day.
const QDate kLastDay(2026, 2, 28);
constexpr int kDays = 30;
constexpr int kPerDay = 2000;

// Through the administrative account: one number.
qint64 AdminNumber(const QString &sql)
{
    QSqlDatabase db = TestDb::openAdmin(kDb, QStringLiteral("rights_admin"));
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return -1;
    }
    return q.value(0).toLongLong();
}

// An account of the console that holds the rights of grants.sql on the test schema
// but `missing`.
bool MakeAccount(const QString &account, const QString &missing)
{
    QStringList rights = kRights;
    rights.removeAll(missing);
    QString sql;
    for (const char *host : {"localhost", "127.0.0.1"}) {
        const QString who = QStringLiteral("'%1'@'%2'").arg(account, QLatin1String(host));
        sql += QStringLiteral("DROP USER IF EXISTS %1; CREATE USER %1 IDENTIFIED BY '%2'; GRANT %3 ON `%4`.* TO %1;\n")
                   .arg(who, kPassword, rights.join(QStringLiteral(", ")), kDb);
    }
    QString error;
    if (!TestDb::runScript(QString(), sql, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

// A program folder whose settings reach the test schema as `account`.
struct TAccountFolder
{
    QTemporaryDir Dir;
    explicit TAccountFolder(const QString &account)
    {
        QDir().mkpath(Dir.filePath(QStringLiteral("res")));
        QFile::copy(TestConsole::LanguageFile(), Dir.filePath(QStringLiteral("res/signal-console.sil")));
        QString settings = TestConsole::DbSettings(kDb);
        settings.replace(QStringLiteral("USER_ID=") + TestDb::user() + QLatin1Char('\n'),
                         QStringLiteral("USER_ID=") + account + QLatin1Char('\n'));
        settings.replace(QStringLiteral("USER_PW=") + TestDb::password() + QLatin1Char('\n'),
                         QStringLiteral("USER_PW=") + kPassword + QLatin1Char('\n'));
        QFile f(Dir.filePath(QStringLiteral("signal-console.ini")));
        f.open(QIODevice::WriteOnly);
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        f.write((settings + QStringLiteral("[L10N]\nSIL_FILE=signal-console.sil\nLANGUAGE=Korean\n")
                 + TestConsole::SlowMachineTimeout())
                    .toUtf8());
    }
};

// The data module of an account, installed as DM while it lives (the test's own one
// comes back after it).
struct TAccountModule
{
    TAccountFolder Folder;
    TDM Dm;
    TDM *Before = DM;
    bool Ok = false;
    explicit TAccountModule(const QString &account)
        : Folder(account), Dm(Folder.Dir.path(), QStringLiteral("signal-console"))
    {
        DM = &Dm;
        Ok = Dm.DataModuleCreate();
    }
    ~TAccountModule() { DM = Before; }
};

// The longest stall of this thread's event loop while `action` runs from it, as a
// click would, less the time the machine kept the thread waiting for a processor.
qint64 LongestStall(const std::function<void()> &action)
{
    TThreadStallMeter meter;
    QCoreApplication::processEvents();
    QTimer::singleShot(0, [&] { action(); });
    // The meter goes on turning after the action.
    QElapsedTimer wait;
    wait.start();
    bool done = false;
    QTimer::singleShot(0, [&] { done = true; });
    while (!done || wait.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    meter.Stop();
    return meter.LongestMs();
}

THistoryPanel *SearchMonth(TfrmEventHistory &w)
{
    w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
    THistoryPanel *p = w.Panel(etIntersection);
    p->cbxSearchType->setCurrentIndex(1); // every intersection
    p->edtFromYmd->setDate(kLastDay.addDays(-(kDays - 1)));
    p->edtFromHms->setTime(QTime(0, 0, 0));
    p->edtToYmd->setDate(kLastDay);
    p->edtToHms->setTime(QTime(23, 59, 59));
    w.btnSearch->click();
    return p;
}

// Whether a box's text names `right`.
bool Names(const TMsgDlgRequest &box, const QString &right)
{
    return box.text.contains(right);
}

} // namespace

class TestAccountRights : public QObject
{
    Q_OBJECT
    THistoryDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        // A month of intersection events, filled by the administrative account.
        QString error;
        QVERIFY2(TestDb::runScript(kDb, QStringLiteral(
            "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) "
            "SELECT '%1 00:00:00' + INTERVAL ((seq * 7919) MOD %2) SECOND, 2, 2, 1 + seq MOD 40, 32 + seq MOD 2, "
            "seq MOD 5, CONCAT('month ', seq MOD 7) FROM seq_1_to_%3;")
                                             .arg(kLastDay.addDays(-(kDays - 1)).toString(Qt::ISODate))
                                             .arg(kDays * 86400)
                                             .arg(kDays * kPerDay),
                                         &error),
                 qPrintable(error));
        for (const QString &right : kRights)
            QVERIFY(MakeAccount(QStringLiteral("lesser_%1").arg(kRights.indexOf(right)), right));
    }

    // The console's own account: every right it needs, no box at start-up.
    void consoleAccountHoldsItsRights()
    {
        QSqlError e;
        QCOMPARE(MissingAccountRights(DM->Con(), &e), QStringList());
        QVERIFY2(!e.isValid(), qPrintable(e.text()));
        // ... and no right beyond its schema: another schema is out of its reach.
        QSqlQuery q(DM->Con());
        QVERIFY(!q.exec(QStringLiteral("SELECT COUNT(*) FROM mysql.user")));
        QVERIFY(!q.exec(QStringLiteral("CREATE TABLE RIGHTS_PROBE (A INT)")));
    }

    // Each feature under an account without one right: the box names that right, and
    // the window keeps taking its events.
    void featureNamesTheMissingRight_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QString>("missing");
        for (const QString &right : kRights)
            QTest::newRow(qPrintable(QStringLiteral("start-up, no ") + right)) << QStringLiteral("start-up") << right;
        QTest::newRow("maker list, a new code, no INSERT") << QStringLiteral("add") << QStringLiteral("INSERT");
        QTest::newRow("maker list, a renamed code, no UPDATE") << QStringLiteral("rename") << QStringLiteral("UPDATE");
        QTest::newRow("maker list, a deleted code, no DELETE") << QStringLiteral("delete") << QStringLiteral("DELETE");
        QTest::newRow("event history, a re-sort, no CREATE TEMPORARY TABLES")
            << QStringLiteral("re-sort") << QStringLiteral("CREATE TEMPORARY TABLES");
    }
    void featureNamesTheMissingRight()
    {
        QFETCH(QString, feature);
        QFETCH(QString, missing);
        const QString account = QStringLiteral("lesser_%1").arg(kRights.indexOf(missing));
        ScriptedMsgDlg boxes;
        TAccountModule module(account);
        if (feature == QLatin1String("start-up")) {
            // One box, first, naming the right and no other (what the account cannot
            // do then says so itself).
            QVERIFY(boxes.count() >= 1);
            const TMsgDlgRequest box = boxes.requests().first();
            QCOMPARE(box.kind, mkWarning);
            QVERIFY2(Names(box, missing), qPrintable(box.text));
            QVERIFY2(box.text.contains(account), qPrintable(box.text));
            for (const QString &other : kRights)
                if (other != missing && !missing.contains(other) && !other.contains(missing))
                    QVERIFY2(!box.text.contains(other + QLatin1Char(':')), qPrintable(box.text));
            return;
        }
        QVERIFY(module.Ok);
        QCOMPARE(boxes.count(), 1); // the start-up's
        boxes.clear();
        const qint64 rowsBefore = Number(QStringLiteral("SELECT COUNT(*) FROM SCS_M_MANUFACTURE"));
        qint64 stall = 0;
        if (feature == QLatin1String("re-sort")) {
            TfrmEventHistory w;
            w.resize(1000, 700);
            w.show();
            THistoryPanel *p = SearchMonth(w);
            QCOMPARE(boxes.count(), 0);
            QVERIFY(p->Model->rowCount() > 0);
            const int name = p->Model->ColumnIndex(QStringLiteral("LC_NAME"));
            QVERIFY(name >= 0);
            stall = LongestStall([&] { p->Header->setSortIndicator(name, Qt::DescendingOrder); });
            QCOMPARE(boxes.count(), 1);
            QVERIFY2(Names(boxes.last(), missing), qPrintable(boxes.last().text));
            // The sort holds: its first rows, read at once, in the order asked; the
            // status pane says that only they are shown.
            QVERIFY(p->State.SortTable.isEmpty());
            QCOMPARE(p->Model->rowCount(), HistorySortedRowsWithoutCopy);
            QVERIFY(!p->Model->canFetchMore({}));
            for (int r = 1; r < p->Model->rowCount(); ++r)
                QVERIFY2(HistoryFixture::ListText(p->Model, r - 1, name) >= HistoryFixture::ListText(p->Model, r, name), qPrintable(QString::number(r)));
            QVERIFY2(p->spStatus->text().contains(QString::number(HistorySortedRowsWithoutCopy)),
                     qPrintable(p->spStatus->text()));
        } else {
            TfrmVendorListDlg dlg(nullptr, false);
            dlg.show();
            dlg.SetEditMode(true);
            TGridModel *m = dlg.Model();
            QVERIFY(m->RecordCount() > 1);
            if (feature == QLatin1String("add")) {
                dlg.actAdd->trigger();
                m->EditValue(m->RecordCount() - 1, TFormSimpleEditDlg::colID, 77);
                m->EditValue(m->RecordCount() - 1, TFormSimpleEditDlg::colName, QStringLiteral("새 제조사"));
            } else if (feature == QLatin1String("rename")) {
                m->EditValue(0, TFormSimpleEditDlg::colName, QStringLiteral("바뀐 이름"));
            } else {
                dlg.Grid()->FocusRecord(m->RecordCount() - 1);
                dlg.actDel->trigger();
            }
            boxes.setDefaultAnswerForTest(mrYes);
            bool saved = true;
            stall = LongestStall([&] { saved = dlg.SaveList(); });
            QVERIFY(!saved);
            QVERIFY(boxes.count() >= 1);
            QCOMPARE(boxes.last().kind, mkError);
            QVERIFY2(Names(boxes.last(), missing), qPrintable(boxes.last().text + QLatin1Char('/') + boxes.last().detail));
            // Nothing of the save stayed (seen by the test's own account).
            QCOMPARE(Number(QStringLiteral("SELECT COUNT(*) FROM SCS_M_MANUFACTURE")), rowsBefore);
            QCOMPARE(Number(QStringLiteral("SELECT COUNT(*) FROM SCS_M_MANUFACTURE WHERE MANUFACTURE_NAME = '바뀐 이름'")),
                     qint64(0));
        }
        // The window never waits out a statement's time-out on a refused statement; how
        // short its turns are is a speed figure, not asserted here.
        QVERIFY2(stall < ServerWaitBoundMs(kDbStatementTimeoutSeconds), qPrintable(QStringLiteral("the window stood still for %1 ms").arg(stall)));
    }

    // A re-sort of a month of events under the console's account: the ordered copy is
    // a temporary table of its own session, read block after block in the order asked;
    // the schema holds no table more, neither while the sort stands nor after the
    // window is gone.
    void resortOfAMonthLeavesNoTable()
    {
        const QString tables = QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'")
                                   .arg(kDb);
        const qint64 before = AdminNumber(tables);
        QVERIFY(before > 0);
        ScriptedMsgDlg boxes;
        {
            TfrmEventHistory w;
            w.resize(1000, 700);
            w.show();
            THistoryPanel *p = SearchMonth(w);
            QCOMPARE(p->Count(), qint64(kDays) * kPerDay);
            const int name = p->Model->ColumnIndex(QStringLiteral("LC_NAME"));
            const int key = p->Model->ColumnIndex(QStringLiteral("KEYVALUE"));
            QVERIFY(name >= 0 && key >= 0);
            p->Header->setSortIndicator(name, Qt::DescendingOrder);
            QCOMPARE(boxes.count(), 0);
            QVERIFY(!p->State.SortTable.isEmpty());
            QCOMPARE(AdminNumber(tables), before);
            QCOMPARE(AdminNumber(tables + QStringLiteral(" AND TABLE_NAME LIKE 'HIST%'")), qint64(0));
            // Every record once, by the name descending.
            while (p->Model->canFetchMore({}))
                p->Model->fetchMore({});
            QVERIFY(!p->Model->LastError().isValid());
            QCOMPARE(qint64(p->Model->rowCount()), qint64(kDays) * kPerDay);
            QSet<QString> keys;
            for (int r = 0; r < p->Model->rowCount(); ++r) {
                keys.insert(HistoryFixture::ListText(p->Model, r, key));
                if (r > 0 && HistoryFixture::ListText(p->Model, r - 1, name) < HistoryFixture::ListText(p->Model, r, name))
                    QFAIL(qPrintable(QStringLiteral("row %1 out of order").arg(r)));
            }
            QCOMPARE(qint64(keys.size()), qint64(kDays) * kPerDay);
        }
        QCOMPARE(AdminNumber(tables), before);
    }
};

QTEST_MAIN(TestAccountRights)
#include "tst_account_rights.moc"
