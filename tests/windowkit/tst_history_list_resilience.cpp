// The history list after a lost or quiet session, on the intersection tab of the event
// history, unsorted and sorted by name (an ordered copy on a session of its own), under
// the console's account on a MariaDB server of this program alone:
//   - every session of the console killed: scrolling reads on to the last row, the
//     rows let go are read again, and the export writes every row; rows and workbook
//     equal a plain read, and no box is shown;
//   - the server paused for 30 s while two lists scroll and a third window searches:
//     the boxes say that the connection was lost, the window's thread never waits
//     on the server, the lists keep every row they had and their status says which rows are
//     still unread; once the server is back the next search and scroll work;
//   - a count that cannot be read is said so in the status pane, never taken from
//     the rows read;
//   - a day of 20,000 events scrolled back on a paused server: the workers and their
//     sessions stay within their bound and one box tells the outage; a header
//     clicked there never holds the window's thread;
//   - an ordered copy made again after its session ended over records that changed
//     meanwhile: the rows of a plain read or the one "search again" box;
//   - the window closed during each of its waits on a paused server.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimeEdit>
#include <QToolButton>
#include <atomic>
#include <functional>
#include <memory>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "WorkbookSheets.h"
#include "core/db/untDM.h"
#include "core/grid/GridView.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "core/texts/KitTexts.h"
#include "history/HistorySql.h"
#include "history/untEventHistory.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryWorkers.h"

namespace {
const char *const kDb = "tst_history_list_resilience";
} // namespace

#include "DbResilienceFixture.h"

namespace {

const QString kLostCaption = QStringLiteral("데이터베이스 연결 끊김");
const QString kLostRead
    = QStringLiteral("데이터베이스 연결이 끊어져 조회하지 못했습니다. 화면의 내용은 그대로 있습니다.");
const QDate kEventDay(2031, 5, 20);
// One event every 30 s of the day, each of another intersection in turn: every
// record time differs, so a plain read orders the rows as the list does.
constexpr int kEvents = 2800;
const QString kDayWhere = QStringLiteral(" E.EVENT_CREDATE BETWEEN '2031-05-20 00:00:00' AND '2031-05-20 23:59:59'"
                                         " AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ");

// A busier day: an event every 4 s, 20,000 of them.
const QDate kBusyDay(2031, 5, 21);
constexpr int kBusyEvents = 20000;
const QString kSearchAgain = QStringLiteral(
    "검색 시점의 데이터베이스를 더 읽을 수 없습니다. 보이는 행은 그대로 둡니다. 나머지는 다시 검색하십시오.");

QString DayWhere(const QDate &day)
{
    QString where = kDayWhere;
    return where.replace(kEventDay.toString(QStringLiteral("yyyy-MM-dd")), day.toString(QStringLiteral("yyyy-MM-dd")));
}

// The intersection tab over the day, every intersection, set up (searched with `search`).
THistoryPanel *SearchDay(TfrmEventHistory &w, const QDate &day = kEventDay, bool search = true)
{
    w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
    THistoryPanel *p = w.Panel(etIntersection);
    p->cbxSearchType->setCurrentIndex(1);
    p->edtFromYmd->setDate(day);
    p->edtFromHms->setTime(QTime(0, 0, 0));
    p->edtToYmd->setDate(day);
    p->edtToHms->setTime(QTime(23, 59, 59));
    if (search)
        w.btnSearch->click();
    return p;
}

// The threads of this program now.
int Threads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Clicks the header of column `name` as the operator does.
void ClickHeader(THistoryPanel *p, const QString &name)
{
    const int c = p->Model->ColumnIndex(name);
    const QPoint at(p->Header->sectionViewportPosition(c) + p->Header->sectionSize(c) / 2, p->Header->height() / 2);
    QTest::mouseClick(p->Header->viewport(), Qt::LeftButton, {}, at);
}

void SortByName(THistoryPanel *p)
{
    p->Header->setSortIndicator(p->Model->ColumnIndex(QStringLiteral("LC_NAME")), Qt::AscendingOrder);
}

// Scrolls as the operator does until the grid holds `rows` rows (or the time is up).
void ScrollTo(THistoryPanel *p, int rows, int timeoutMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (p->Model->rowCount() < rows && p->Model->canFetchMore({}) && t.elapsed() < timeoutMs) {
        p->gtvList->scrollToBottom();
        p->Model->fetchMore({});
        QTest::qWait(1);
    }
}

// Row `r` of the list as "record time|intersection name", once its block is read
// (empty when it is not within 30 s).
QString RowText(THistoryPanel *p, int r)
{
    const int key = p->Model->ColumnIndex(QStringLiteral("KEYVALUE"));
    const int name = p->Model->ColumnIndex(QStringLiteral("LC_NAME"));
    QElapsedTimer t;
    t.start();
    QVariant v = p->Model->Value(r, key);
    while (!v.isValid() && t.elapsed() < 30000) {
        p->Model->ReadFailedAgain();
        QTest::qWait(2);
        v = p->Model->Value(r, key);
    }
    return v.isValid() ? v.toString().left(14) + QLatin1Char('|') + p->Model->Text(r, name) : QString();
}

// Every row of the list as "record time|intersection name": scrolled to its end, each
// row looked at (the blocks let go are read again).
QStringList ReadAll(THistoryPanel *p, int total)
{
    ScrollTo(p, total);
    QStringList rows;
    for (int r = 0; r < p->Model->rowCount(); ++r) {
        const QString row = RowText(p, r);
        if (row.isEmpty())
            return rows << QStringLiteral("row %1 not read").arg(r);
        rows << row;
    }
    return rows;
}

// The rows the grid shows now, as "record time|intersection name".
QStringList ShownRows(THistoryPanel *p)
{
    const QTableView *grid = p->gtvList;
    const int top = grid->rowAt(0);
    int bottom = grid->rowAt(grid->viewport()->height() - 1);
    if (bottom < 0)
        bottom = p->Model->rowCount() - 1;
    QStringList rows;
    for (int r = qMax(0, top); r <= bottom; ++r)
        rows << RowText(p, r);
    return rows;
}

} // namespace

class TestHistoryListResilience : public QObject
{
    Q_OBJECT
    TOwnServer FServer;
    std::unique_ptr<TestConsole::Folder> FFolder;
    std::unique_ptr<TDM> FDm;
    QTemporaryDir FFiles;

    QSqlDatabase Reader() { return FServer.Open(QStringLiteral("reader")); }

    // The rows of the day read in one plain statement: newest first, or by the
    // intersection's name (equal names newest first; `nameDesc`: names last to first).
    QStringList Plain(bool byName, const QDate &day = kEventDay, bool nameDesc = false)
    {
        QSqlQuery q(Reader());
        const bool ok
            = q.exec(QStringLiteral("SELECT DATE_FORMAT(E.EVENT_CREDATE, '%Y%m%d%H%i%s'), I.INT_NAME FROM SCS_L_EVENT E"
                                    " JOIN SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO WHERE")
                     + DayWhere(day)
                     + (byName ? QStringLiteral(" ORDER BY I.INT_NAME%1, E.EVENT_CREDATE DESC")
                                     .arg(nameDesc ? QStringLiteral(" DESC") : QString())
                               : QStringLiteral(" ORDER BY E.EVENT_CREDATE DESC")));
        if (!ok)
            return {QStringLiteral("error: ") + q.lastError().text()};
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        return rows;
    }

    // Ends every session of the console (its account's, but the killer's own): the
    // data module's, the workers' and the ordered copy's.
    void KillConsole()
    {
        QSqlDatabase killer = FServer.Open(QStringLiteral("killer"));
        QSqlQuery q(killer);
        QVERIFY(q.exec(
            QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = '%1' AND ID <> CONNECTION_ID()")
                .arg(TestDb::user())));
        QList<qint64> ids;
        while (q.next())
            ids << q.value(0).toLongLong();
        QVERIFY(ids.size() >= 2);
        for (const qint64 id : ids)
            QSqlQuery(killer).exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        killer.close(); // not a session of the console's account to count later
    }

    // The workbook's rows as "record time|intersection name", read with openpyxl: the
    // time text as the grid shows it, turned back into its 14 digits.
    QStringList WorkbookRows(const QString &file, const QString &nameCaption)
    {
        const QList<WorkbookSheets::TSheet> sheets = WorkbookSheets::ReadSheets(file);
        if (sheets.isEmpty() || sheets.first().second.isEmpty())
            return {QStringLiteral("no workbook")};
        const QList<QStringList> &cells = sheets.first().second;
        const int name = int(cells.first().indexOf(nameCaption));
        QStringList rows;
        for (int r = 1; r < cells.size(); ++r) {
            const QDateTime at = QDateTime::fromString(cells.at(r).value(0), QStringLiteral("yy-MM-dd, HH:mm:ss"));
            rows << at.addYears(100 * (at.date().year() < 2000)).toString(QStringLiteral("yyyyMMddHHmmss"))
                    + QLatin1Char('|') + cells.at(r).value(name);
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(SetUpServer(FServer, kDb));
        QVERIFY(FServer.Run(
            QStringLiteral(
                "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, "
                "EVENT_DESC)"
                " SELECT TIMESTAMP('2031-05-20 00:00:00') + INTERVAL s.seq * 30 SECOND, 2, 0, l.INT_LCNO, 1, s.seq,"
                " CONCAT('event ', s.seq) FROM seq_1_to_%1 s JOIN (SELECT INT_LCNO, ROW_NUMBER() OVER"
                " (ORDER BY INT_LCNO) - 1 AS N, COUNT(*) OVER () AS C FROM SCS_M_INTLC) l ON l.N = s.seq MOD l.C;")
                .arg(kEvents)
                .toUtf8(),
            kDb));
        QVERIFY(FServer.Run(
            QStringLiteral(
                "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, "
                "EVENT_DESC)"
                " SELECT TIMESTAMP('2031-05-21 00:00:00') + INTERVAL s.seq * 4 SECOND, 2, 0, l.INT_LCNO, 1, s.seq,"
                " CONCAT('event ', s.seq) FROM seq_1_to_%1 s JOIN (SELECT INT_LCNO, ROW_NUMBER() OVER"
                " (ORDER BY INT_LCNO) - 1 AS N, COUNT(*) OVER () AS C FROM SCS_M_INTLC) l ON l.N = s.seq MOD l.C;")
                .arg(kBusyEvents)
                .toUtf8(),
            kDb));
        FFolder = std::make_unique<TestConsole::Folder>(kDb, "[COM-ENV]\nDB_CONNECTION_TIMEOUT=5\n", FServer.Port);
        FDm = std::make_unique<TDM>(FFolder->path(), "signal-console");
        DM = FDm.get();
        QVERIFY(FDm->DataModuleCreate());
        FDm->SetErrorFilterActive(true); // as once the main window exists
        QCOMPARE(Plain(false).size(), kEvents);
    }
    void cleanup() { FServer.Resume(); }
    void cleanupTestCase()
    {
        FDm.reset();
        DM = nullptr;
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        FServer.Stop();
    }

    // (First: the workers are all idle.) Every worker held by a long read of a server
    // that answers slowly: the list's snapshot keeps the administrator's write lock on
    // its table waiting (refused after its time-out), and the ordered copy of a
    // re-sort is made on the snapshot's session while every worker's read still runs.
    void sortWhileEveryWorkerIsHeld()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchDay(w);
        QCOMPARE(p->Count(), qint64(kEvents));
        const auto held = std::make_shared<std::atomic<int>>(0);
        for (int i = 0; i < HistoryAsideWorkers; ++i)
            HistoryStartAside(DM->ConnectionFactory(), [held](QSqlDatabase &db, QSqlError *) {
                ++*held;
                QSqlQuery(db).exec(QStringLiteral("SELECT SLEEP(600)"));
                --*held;
                return true;
            });
        QTRY_COMPARE_WITH_TIMEOUT(held->load(), HistoryAsideWorkers, 30000);
        // The administrator's session, on the server's socket (LOCK TABLES is no
        // right of the console's account).
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("locker"));
        locker.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + FServer.Dir.filePath(QStringLiteral("mysqld.sock")));
        locker.setHostName(QStringLiteral("localhost"));
        locker.setUserName(TestDb::adminUser());
        locker.setDatabaseName(QString::fromLatin1(kDb));
        QVERIFY2(locker.open(), qPrintable(locker.lastError().text()));
        const auto dropLocker = qScopeGuard([&locker] {
            locker.close();
            locker = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        });
        QSqlQuery lock(locker);
        QSqlDatabase watcher = FServer.Open(QStringLiteral("watcher"));
        // The workers' reads end.
        const auto freeWorkers = [&watcher] {
            QSqlQuery q(watcher);
            q.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE INFO = 'SELECT SLEEP(600)'"));
            while (q.next())
                QSqlQuery(watcher).exec(QStringLiteral("KILL QUERY %1").arg(q.value(0).toLongLong()));
        };
        const auto release = qScopeGuard([&] {
            lock.exec(QStringLiteral("UNLOCK TABLES"));
            freeWorkers();
            QTRY_COMPARE_WITH_TIMEOUT(held->load(), 0, 30000);
        });
        // The list holds its search's snapshot, and with it the table's metadata: the
        // administrator's write lock waits for the list (here refused after 2 s).
        QVERIFY(lock.exec(QStringLiteral("SET SESSION lock_wait_timeout = 2")));
        QVERIFY(!lock.exec(QStringLiteral("LOCK TABLES SCS_L_EVENT WRITE")));
        QCOMPARE(lock.lastError().nativeErrorCode(), QStringLiteral("1205"));

        // The sort's ordered copy is made on the snapshot's session: it waits for no
        // worker, while every worker is held.
        bool returned = false;
        int heldAtReturn = -1;
        QTimer rescue;
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, this, freeWorkers);
        rescue.start(60000);
        QTimer::singleShot(0, this, [&] {
            ClickHeader(p, QStringLiteral("LC_NAME"));
            heldAtReturn = held->load();
            returned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(returned, 120000);
        QCOMPARE(heldAtReturn, HistoryAsideWorkers);
        QVERIFY(!p->State.SortTable.isEmpty());
        QCOMPARE(p->Header->sortIndicatorSection(), p->Model->ColumnIndex(QStringLiteral("LC_NAME")));
        QCOMPARE(boxes.count(), 0);
        QVERIFY(w.btnSearch->isEnabled());
    }

    // The console's sessions killed twice: after the list was scrolled past the
    // blocks it holds, then before the export.
    void killedSessionThenScrollAndExport_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::newRow("unsorted") << false;
        QTest::newRow("sorted by name") << true;
    }
    void killedSessionThenScrollAndExport()
    {
        QFETCH(bool, byName);
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchDay(w);
        QCOMPARE(p->Count(), qint64(kEvents));
        if (byName) {
            SortByName(p);
            QVERIFY(!p->State.SortTable.isEmpty());
        }
        ScrollTo(p, 1200);
        QVERIFY(p->Model->rowCount() >= 1200);
        QCOMPARE(boxes.count(), 0);

        // The rows held before the kill, as the grid shows them.
        const QStringList plain = Plain(byName);
        const int top = p->gtvList->rowAt(0);
        const int name = p->Model->ColumnIndex(QStringLiteral("LC_NAME"));
        QVERIFY(top >= 0 && p->Model->Value(top, name).isValid());
        const QString shown = p->Model->Text(top, name);

        // The kill ends the list's snapshot: it says so once, keeps the rows it shows,
        // and reads no row of a later moment in place of those it had not read.
        KillConsole();
        // The export reads every record from the snapshot: it finds it ended, says so
        // once, writes no file.
        ScriptedFileDialog files;
        const QString file = FFiles.filePath(byName ? QStringLiteral("sorted.xlsx") : QStringLiteral("unsorted.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, kSearchAgain);
        QVERIFY(!QFile::exists(file));
        QVERIFY2(p->spStatus->text().contains(
                     QStringLiteral("검색 시점의 데이터베이스를 더 읽을 수 없습니다: 다시 검색하십시오")),
                 qPrintable(p->spStatus->text()));
        // A row whose block is not held is not read from a later moment; the rows
        // shown stay, and the list says nothing more.
        int unheld = -1;
        for (int r = 0; r < kEvents && unheld < 0; r += HistoryBlockRows)
            if (p->Model->HeldRow(r).isEmpty())
                unheld = r;
        QVERIFY(unheld >= 0);
        p->gtvList->scrollTo(p->Model->index(unheld, 0), QAbstractItemView::PositionAtTop);
        QTRY_VERIFY_WITH_TIMEOUT(!p->Model->Value(unheld, name).isValid() && p->Model->ReadsPendingForTest() == 0,
                                 30000);
        QVERIFY(!p->Model->Value(unheld, name).isValid());
        p->gtvList->scrollTo(p->Model->index(top, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(p->Model->Text(top, name), shown);
        QCOMPARE(p->Model->rowCount(), kEvents);
        QVERIFY2(!p->spStatus->text().contains(QStringLiteral("스크롤하면 다시 읽습니다")),
                 qPrintable(p->spStatus->text()));
        QCOMPARE(boxes.count(), 1);

        // A new search takes a new snapshot: every record, and the workbook of them.
        w.btnSearch->click();
        if (byName)
            QVERIFY(!p->State.SortTable.isEmpty());
        QCOMPARE(ReadAll(p, kEvents), plain);
        QCOMPARE(p->Model->UnreadFrom(), -1);
        files.enqueue(file);
        boxes.setDefaultAnswerForTest(mrNo); // not opened
        w.actExport->trigger();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, KIT_T(T_FileOpenMsg));
        QCOMPARE(WorkbookRows(file, p->Model->Columns().at(name).Caption), plain);
    }

    // A day searched, unsorted or sorted by a header: the scroll bar spans every row
    // counted at once, Ctrl+End on the grid shows the last row of a plain read, and
    // the scroll bar dragged back to the top and then to its end shows the last rows.
    void ctrlEndShowsLastRow_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("sort"); // 0: none, 1: by name, -1: by name descending
        QTest::newRow("unsorted") << kEventDay << kEvents << 0;
        QTest::newRow("sorted by name") << kEventDay << kEvents << 1;
        QTest::newRow("sorted by name descending") << kEventDay << kEvents << -1;
        QTest::newRow("busy day unsorted") << kBusyDay << kBusyEvents << 0;
        QTest::newRow("busy day sorted by name") << kBusyDay << kBusyEvents << 1;
    }
    void ctrlEndShowsLastRow()
    {
        QFETCH(QDate, day);
        QFETCH(int, events);
        QFETCH(int, sort);
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        THistoryPanel *p = SearchDay(w, day);
        QCOMPARE(p->Count(), qint64(events));
        if (sort != 0) {
            ClickHeader(p, QStringLiteral("LC_NAME"));
            if (sort < 0)
                ClickHeader(p, QStringLiteral("LC_NAME"));
            QVERIFY(!p->State.SortTable.isEmpty());
            QCOMPARE(p->Header->sortIndicatorOrder(), sort < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
        const QStringList plain = Plain(sort != 0, day, sort < 0);
        QCOMPARE(plain.size(), events);
        QCOMPARE(p->Model->rowCount(), events);
        // The thumb stands for the rows in sight among all of them (once the grid has
        // laid out the rows: its next turn).
        QScrollBar *bar = p->gtvList->verticalScrollBar();
        QTRY_VERIFY2_WITH_TIMEOUT(
            bar->maximum() + bar->pageStep() >= events - 1,
            qPrintable(QStringLiteral("range %1 + page %2").arg(bar->maximum()).arg(bar->pageStep())), 10000);

        p->gtvList->setFocus();
        QTest::keyClick(p->gtvList, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(p->gtvList->currentIndex().row(), events - 1);
        QCOMPARE(RowText(p, events - 1), plain.last());
        QCOMPARE(ShownRows(p).last(), plain.last());
        QCOMPARE(bar->value(), bar->maximum());
        // Ctrl+End again stays there.
        QTest::keyClick(p->gtvList, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(p->gtvList->currentIndex().row(), events - 1);
        QCOMPARE(p->Model->rowCount(), events);

        // The thumb dragged to the top and back to the end: the last rows.
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(ShownRows(p).first(), plain.first());
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        const QStringList shown = ShownRows(p);
        QVERIFY(shown.size() > 1);
        QCOMPARE(shown, plain.mid(events - int(shown.size())));
        QCOMPARE(boxes.count(), 0);
    }

    // One pause of 30 s for two lists scrolled (unsorted and sorted) and a search.
    void pausedServerDuringScrollAndSearch()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory unsorted, sorted, searching;
        unsorted.show();
        sorted.show();
        searching.show();
        THistoryPanel *pu = SearchDay(unsorted);
        THistoryPanel *ps = SearchDay(sorted);
        SortByName(ps);
        QVERIFY(!ps->State.SortTable.isEmpty());
        THistoryPanel *pq = SearchDay(searching);
        for (THistoryPanel *p : {pu, ps}) {
            ScrollTo(p, 1200);
            QVERIFY(p->Model->rowCount() >= 1200);
        }
        const int unsortedRows = pu->Model->rowCount();
        const int sortedRows = ps->Model->rowCount();
        boxes.clear();

        TThreadStallMeter meter;
        QVERIFY(FServer.Pause());
        // The server answers again after 30 s whatever this thread does meanwhile (a
        // window's thread stuck on the server would stall the whole pause).
        std::unique_ptr<QThread> resume(QThread::create([this] {
            QThread::sleep(30);
            FServer.Resume();
        }));
        resume->start();
        const auto resumed = qScopeGuard([&resume] { resume->wait(); });
        // The next blocks, and the first ones again (let go long ago), each step as
        // the operator takes it: the events processed in between.
        for (THistoryPanel *p : {pu, ps}) {
            p->gtvList->scrollToBottom();
            QTest::qWait(20);
            p->Model->fetchMore({});
            QTest::qWait(20);
            p->gtvList->scrollToTop();
            QTest::qWait(20);
        }
        searching.btnSearch->click();
        // The scrolls' blocks fail within the pause, each told once.
        QTRY_VERIFY_WITH_TIMEOUT(pu->Model->UnreadFrom() >= 0 && ps->Model->UnreadFrom() >= 0, 25000);
        while (!resume->isFinished())
            QTest::qWait(50);
        meter.Stop();
        const qint64 stall = meter.LongestMs();
        qInfo("longest stall of the window's thread during the pause: %lld ms (goal 100 ms; %lld ms with the"
              " processor waits)",
              stall, meter.LongestWallMs());
        // No block was read on the window's thread (the 5 s time-out of the console's settings).
        QVERIFY2(stall < ServerWaitBoundMs(5), qPrintable(QStringLiteral("the window's thread stalled %1 ms").arg(stall)));

        // The search says the connection is lost; each list, that its search's snapshot
        // ended with its session.
        QVERIFY(boxes.count() >= 1);
        for (const TMsgDlgRequest &box : boxes.requests())
            QVERIFY2((box.caption == kLostCaption && box.text == kLostRead) || box.text == kSearchAgain,
                     qPrintable(box.caption + QStringLiteral(": ") + box.text));
        // The lists keep every row they had, and say which are unread until a new search.
        QCOMPARE(pu->Model->rowCount(), kEvents);
        QCOMPARE(ps->Model->rowCount(), kEvents);
        for (THistoryPanel *p : {pu, ps})
            QTRY_VERIFY2_WITH_TIMEOUT(
                p->Model->UnreadFrom() >= 0
                    && p->spStatus->text().contains(QStringLiteral("%1번째 행부터 읽지 못했습니다. 다시 검색하십시오.")
                                                        .arg(p->Model->UnreadFrom() + 1)),
                qPrintable(p->spStatus->text()), 30000);
        // The search that failed left the last result as it was.
        QCOMPARE(pq->Count(), qint64(kEvents));

        // Back: the next searches read every row.
        QTest::qWait(TDM::AttemptPauseMs + 100); // past the pause between two attempts of one outage
        boxes.clear();
        searching.btnSearch->click();
        unsorted.btnSearch->click();
        sorted.btnSearch->click();
        QVERIFY(!ps->State.SortTable.isEmpty());
        QCOMPARE(pq->Count(), qint64(kEvents));
        QCOMPARE(ReadAll(pu, kEvents), Plain(false));
        QCOMPARE(ReadAll(ps, kEvents), Plain(true));
        QCOMPARE(pu->Model->UnreadFrom(), -1);
        QCOMPARE(ps->Model->UnreadFrom(), -1);
        QCOMPARE(boxes.count(), 0);
    }

    // The busy day scrolled to its end, then back to its top a page at a time
    // while the server is paused: the reads stay within the workers' bound, each
    // block is read once at a time, one box tells the outage; once the server
    // answers, the rows are those of a plain read.
    void pausedScrollBackThroughTwentyThousandRows()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchDay(w, kBusyDay);
        QCOMPARE(p->Count(), qint64(kBusyEvents));
        ScrollTo(p, kBusyEvents, 300000);
        QCOMPARE(p->Model->rowCount(), kBusyEvents);
        QCOMPARE(boxes.count(), 0);
        const int threadsBefore = Threads();

        QVERIFY(FServer.Pause());
        int threads = Threads();
        for (int row = kBusyEvents - 1; row >= 0; row -= 150) {
            p->gtvList->scrollTo(p->Model->index(row, 0), QAbstractItemView::PositionAtTop);
            QTest::qWait(5);
            threads = qMax(threads, Threads());
        }
        p->gtvList->scrollToTop();
        // The reads under way fail within the pause (the connections' read time).
        QTRY_VERIFY_WITH_TIMEOUT(p->Model->UnreadFrom() >= 0, 60000);
        threads = qMax(threads, Threads());
        qInfo("threads: %d before the pause, at most %d during it", threadsBefore, threads);
        QVERIFY2(threads <= threadsBefore + HistoryAsideWorkers,
                 qPrintable(QStringLiteral("%1 threads, %2 before").arg(threads).arg(threadsBefore)));
        QVERIFY(FServer.Resume());

        // The console's sessions once the server answers: the data module's and the
        // workers' at most.
        QSqlQuery q(Reader());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '%1'"
                                      " AND ID <> CONNECTION_ID()")
                           .arg(TestDb::user())));
        QVERIFY(q.next());
        qInfo("console sessions after the pause: %d", q.value(0).toInt());
        QVERIFY2(q.value(0).toInt() <= HistoryAsideWorkers + 1, qPrintable(q.value(0).toString()));
        // The list's snapshot ended with its session: said once; a new search reads.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, kSearchAgain);
        QTest::qWait(TDM::AttemptPauseMs + 100); // past the pause between two attempts of one outage
        w.btnSearch->click();
        QCOMPARE(ReadAll(p, kBusyEvents), Plain(false, kBusyDay));
        QCOMPARE(boxes.count(), 1);
    }

    // Row 0 current, the list scrolled to its end (the first block let go), the
    // server paused, a header clicked: the window's thread goes on turning while
    // the re-sort waits; the header and the status pane then name the order the
    // rows have (none), and one box tells the outage.
    void headerClickAfterScrollOnPausedServer()
    {
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchDay(w, kBusyDay);
        QCOMPARE(p->gtvList->currentIndex().row(), 0);
        ScrollTo(p, kBusyEvents, 300000);
        p->gtvList->scrollToBottom();
        QTest::qWait(20);
        QVERIFY(p->Model->HeldRowsForTest() < kBusyEvents);

        QVERIFY(FServer.Pause());
        TThreadStallMeter meter;
        ClickHeader(p, QStringLiteral("LC_NAME"));
        meter.Stop();
        QVERIFY(FServer.Resume());
        qInfo("longest stall of the window's thread: %lld ms (goal 100 ms; %lld ms with the processor waits)", meter.LongestMs(),
              meter.LongestWallMs());
        QVERIFY2(meter.LongestMs() < ServerWaitBoundMs(5),
                 qPrintable(QStringLiteral("stalled %1 ms").arg(meter.LongestMs())));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, kSearchAgain);
        QCOMPARE(p->Header->sortIndicatorSection(), -1);
        QVERIFY2(!p->spStatus->text().contains(QStringLiteral("정렬")), qPrintable(p->spStatus->text()));
    }

    // The window closed during each wait of the list on a paused server: nothing
    // crashes, the window goes once its wait has returned.
    void windowClosedDuringItsWait_data()
    {
        QTest::addColumn<QString>("wait");
        QTest::newRow("search") << QStringLiteral("search");
        QTest::newRow("re-sort") << QStringLiteral("re-sort");
        QTest::newRow("export") << QStringLiteral("export");
        QTest::newRow("block") << QStringLiteral("block");
    }
    void windowClosedDuringItsWait()
    {
        QFETCH(QString, wait);
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        files.enqueue(FFiles.filePath(QStringLiteral("closed.xlsx")));
        QPointer<TfrmEventHistory> w = new TfrmEventHistory;
        w->show();
        THistoryPanel *p = SearchDay(*w, kEventDay, wait != QStringLiteral("search"));
        QVERIFY(FServer.Pause());
        // Closed as soon as the wait is under way (its progress window shown, or the
        // statement given to a worker), from within the wait's own loop.
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            const auto *progress = w ? w->findChild<QProgressDialog *>() : nullptr;
            if (w
                && (wait == QStringLiteral("search") || wait == QStringLiteral("block")
                    || (progress && progress->isVisible()))) {
                closer.stop();
                w->close();
            }
        });
        closer.start();
        if (wait == QStringLiteral("search"))
            w->btnSearch->click();
        else if (wait == QStringLiteral("re-sort"))
            ClickHeader(p, QStringLiteral("LC_NAME"));
        else if (wait == QStringLiteral("export"))
            w->actExport->trigger();
        else
            p->gtvList->scrollToBottom();
        QTRY_VERIFY_WITH_TIMEOUT(!w, 60000);
        QVERIFY(FServer.Resume());
        // The workers go on with the next window.
        TfrmEventHistory next;
        next.show();
        QCOMPARE(SearchDay(next)->Count(), qint64(kEvents));
    }

    // A list whose count cannot be read (its search part names a column of the select
    // list, which the count does not have).
    void countNotRead()
    {
        ScriptedMsgDlg boxes;
        THistoryWindow w(nullptr, QStringLiteral("THistoryWindow"));
        THistoryPanel *p = w.Panel();
        p->SetSearchTypes({THistorySearchType{QStringLiteral("events")}});
        THistoryColumn n, key;
        n.Name = QStringLiteral("N");
        key.Name = QStringLiteral("KEYVALUE");
        key.Visible = false;
        p->SetColumns({n, key});
        p->PeriodValid = [] { return true; };
        p->Composer = [](THistorySearch *s) {
            s->SelectList = QStringLiteral("E.EVENT_VALUE AS N, CAST(E.EVENT_VALUE AS CHAR) AS KEYVALUE");
            s->SearchPart
                = QStringLiteral(" FROM SCS_L_EVENT E WHERE") + kDayWhere + QStringLiteral(" HAVING N > 2500 ");
            s->HasWhere = false;
            s->DefaultOrder = QStringLiteral(" ORDER BY N ");
            return true;
        };
        w.show();
        w.Search();
        QVERIFY(p->Model->rowCount() > 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(p->spStatus->text(), QStringLiteral("행 수를 읽지 못했습니다. 지금까지 100개의 행을 읽었습니다."));
        ScrollTo(p, 300);
        QCOMPARE(p->Model->rowCount(), 300);
        QCOMPARE(p->spStatus->text(), QStringLiteral("행 수를 읽지 못했습니다. 지금까지 300개의 행을 읽었습니다."));
    }
};

QTEST_MAIN(TestHistoryListResilience)
#include "tst_history_list_resilience.moc"
