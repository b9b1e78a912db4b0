// The history list of a day still being written, on the intersection tab of the event
// history, unsorted and sorted by name, under the console's account on a MariaDB server
// of this program alone. The server's administrator writes records into the searched
// day and deletes some (the newest written after the search, the oldest purged, some
// written and deleted in the middle) while the operator moves through the list with
// Ctrl+End, Ctrl+Home, PageUp, PageDown and the thumb. After each step the rows in
// sight are compared with a plain read of the test's own connection: each shown, none
// blank, each in its place (the rows in sight follow one another in the plain read);
// read to its end the list holds every record once, as many rows as the grid counts.
// A day of one event every 30 s, and a day of five events a second (a block ends
// within the records of one second). Then records written into seconds the list has
// already read (150 events a second; the detector history's late reports into
// minutes of 18 detectors): each shown in its place, the row at the top of the sight
// kept there, or counted in the status pane's note until the list reads it.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <QScrollBar>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/db/untDM.h"
#include "core/grid/GridView.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "core/texts/KitTexts.h"
#include "core/texts/siLang.h"
#include "history/untEventHistory.h"
#include "history/untTCDV_HS_Sgnl.h"
#include "history/untTFDT_HS.h"
#include "windowkit/HistoryFilterList.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryListModel.h"

namespace {
const char *const kDb = "tst_history_live_list";
} // namespace

#include "DbResilienceFixture.h"

namespace {

// One event every 30 s, each of another intersection in turn: 2,800 records.
const QDate kEventDay(2031, 5, 20);
constexpr int kEvents = 2800;
// Five events a second, of five intersections, from 08:00:00: 3,000 records.
const QDate kTiedDay(2031, 5, 22);
constexpr int kTied = 3000;
// More records than the grid takes in three turns of the window's thread: 350,000 of
// a day, about four a second.
const QDate kBusyDay(2031, 5, 24);
constexpr int kBusy = 350000;
// A centre's busy morning: 150 events in each of 40 seconds from 09:00:00, of the
// intersections in turn, their detail codes even (6,000 records; every block ends
// within the records of one second).
const QDate kCrowdDay(2031, 5, 26);
constexpr int kCrowdSeconds = 40;
constexpr int kCrowdPerSecond = 150;
// The detectors of the intersection with the most registered detectors, one record a
// minute from 09:00 for 330 minutes, of the even-numbered detectors alone (the others
// report late, into minutes already read).
const QDate kDetectorDay(2031, 5, 28);
constexpr int kDetectorMinutes = 330;
const QString kDetectorLc = QStringLiteral(
    "(SELECT INT_LCNO FROM SCS_M_TFDTOPERATE WHERE TFDT_REGFLAG = 1 GROUP BY INT_LCNO ORDER BY COUNT(*) DESC,"
    " INT_LCNO LIMIT 1)");

QString DayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

THistoryPanel *SearchDay(TfrmEventHistory &w, const QDate &day)
{
    w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
    THistoryPanel *p = w.Panel(etIntersection);
    p->cbxSearchType->setCurrentIndex(1);
    p->edtFromYmd->setDate(day);
    p->edtFromHms->setTime(QTime(0, 0, 0));
    p->edtToYmd->setDate(day);
    p->edtToHms->setTime(QTime(23, 59, 59));
    w.btnSearch->click();
    return p;
}

void ClickHeader(THistoryPanel *p, const QString &name)
{
    const int c = p->Model->ColumnIndex(name);
    const QPoint at(p->Header->sectionViewportPosition(c) + p->Header->sectionSize(c) / 2, p->Header->height() / 2);
    QTest::mouseClick(p->Header->viewport(), Qt::LeftButton, {}, at);
}

// Column `col` of row `r`, once its block is read (invalid when it is not within 30 s).
QVariant ReadValue(THistoryPanel *p, int r, int col)
{
    QElapsedTimer t;
    t.start();
    QVariant v = p->Model->Value(r, col);
    while (!v.isValid() && r < p->Model->rowCount() && t.elapsed() < 30000) {
        p->Model->ReadFailedAgain();
        QTest::qWait(2);
        v = p->Model->Value(r, col);
    }
    return v;
}

// Row `r` as "record time|intersection number|intersection name", once its block is
// read (empty when it is not within 30 s).
QString RowText(THistoryPanel *p, int r)
{
    const QVariant v = ReadValue(p, r, p->Model->ColumnIndex(QStringLiteral("KEYVALUE")));
    const int no = p->Model->ColumnIndex(QStringLiteral("EVENT_NO"));
    const int name = p->Model->ColumnIndex(QStringLiteral("LC_NAME"));
    return v.isValid()
        ? v.toString().left(14) + QLatin1Char('|') + p->Model->Text(r, no) + QLatin1Char('|') + p->Model->Text(r, name)
        : QString();
}

// Row `r`'s key (record time, event code, class, intersection, detail code: one
// record of the crowded day), once its block is read (empty when not within 30 s).
QString KeyText(THistoryPanel *p, int r)
{
    return ReadValue(p, r, p->Model->ColumnIndex(QStringLiteral("KEYVALUE"))).toString();
}

// Row `r` of the operation log as "record time|intersection number|cycle", once its
// block is read (empty when it is not within 30 s).
QString OperationText(THistoryPanel *p, int r)
{
    const QVariant v = ReadValue(p, r, p->Model->ColumnIndex(QStringLiteral("KEYVALUE")));
    return v.isValid() ? v.toString().left(14) + QLatin1Char('|')
            + p->Model->Value(r, p->Model->ColumnIndex(QStringLiteral("INT_LCNO"))).toString() + QLatin1Char('|')
            + p->Model->Value(r, p->Model->ColumnIndex(QStringLiteral("INT_CYCLE"))).toString()
                       : QString();
}

// The window shown at the size of the operator's steps, `day` searched: its panel, or
// nullptr when the list holds no row.
THistoryPanel *ShowAndSearch(TfrmEventHistory &w, const QDate &day)
{
    w.resize(1000, 700);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return nullptr;
    THistoryPanel *p = SearchDay(w, day);
    return p->HasRows() ? p : nullptr;
}

// The rows in sight as `text` gives them, once the grid has laid them out.
QStringList Sight(THistoryPanel *p, QString (*text)(THistoryPanel *, int))
{
    QApplication::processEvents();
    const QTableView *grid = p->gtvList;
    const int top = grid->rowAt(0);
    int bottom = grid->rowAt(grid->viewport()->height() - 1);
    if (bottom < 0)
        bottom = p->Model->rowCount() - 1;
    QStringList rows;
    for (int r = qMax(0, top); r <= bottom; ++r)
        rows << text(p, r);
    return rows;
}

QStringList ShownRows(THistoryPanel *p)
{
    return Sight(p, RowText);
}

QStringList ShownKeys(THistoryPanel *p)
{
    return Sight(p, KeyText);
}

// Every row of the list, top to bottom, each looked at (blocks let go read again) as
// `text` gives it. Reads that change the list's number of rows before the row looked
// at (a block read again that holds more records) end before it starts; when one came
// anyway, it reads the list again.
QStringList ReadAll(THistoryPanel *p, QString (*text)(THistoryPanel *, int) = RowText)
{
    QStringList rows;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer settle;
        settle.start();
        while (p->Model->ReadsPendingForTest() > 0 && settle.elapsed() < 30000)
            QTest::qWait(5);
        const int count = p->Model->rowCount();
        rows.clear();
        for (int r = 0; r < p->Model->rowCount(); ++r) {
            const QString row = text(p, r);
            rows << (row.isEmpty() ? QStringLiteral("row %1 not read").arg(r) : row);
        }
        if (p->Model->rowCount() == count && rows.size() == count)
            break;
    }
    return rows;
}

// The row at `where` of the rows in sight: "top" the list's first, "sight" the middle
// of those in sight, "above" 30 rows above them, "cut" the first row of the block
// after them (whose second the block before may share), else 30 rows below them.
int RowNear(THistoryPanel *p, const QString &where)
{
    const int top = qMax(0, p->gtvList->rowAt(0));
    int bottom = p->gtvList->rowAt(p->gtvList->viewport()->height() - 1);
    if (bottom < 0)
        bottom = p->Model->rowCount() - 1;
    const int last = p->Model->rowCount() - 1;
    if (where == QStringLiteral("top"))
        return 0;
    if (where == QStringLiteral("sight"))
        return (top + bottom) / 2;
    if (where == QStringLiteral("above"))
        return qMax(0, top - 30);
    if (where == QStringLiteral("cut"))
        return qMin(last, (bottom / HistoryBlockRows + 1) * HistoryBlockRows);
    return qMin(last, bottom + 30);
}

// Every row's key, top to bottom, once the list has looked at its middle and the thumb
// has gone back to its top (Ctrl+Home scrolls nowhere when the current row is the
// first already), so that the blocks at the top are read again.
QStringList KeysFromTheTop(THistoryPanel *p)
{
    QScrollBar *bar = p->gtvList->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    ShownKeys(p);
    bar->setValue(0);
    return ReadAll(p, KeyText);
}

// The operator's move `what` ("end", "home", "pgup", "pgdn": `n` pages, "thumb": to
// `n` per cent). The reads the last key asks for are taken once the caller looks.
void Move(THistoryPanel *p, const QString &what, int n)
{
    if (what == QStringLiteral("end")) {
        QTest::keyClick(p->gtvList, Qt::Key_End, Qt::ControlModifier);
    } else if (what == QStringLiteral("home")) {
        QTest::keyClick(p->gtvList, Qt::Key_Home, Qt::ControlModifier);
    } else if (what == QStringLiteral("pgup") || what == QStringLiteral("pgdn")) {
        for (int i = 0; i < n; ++i) {
            QTest::keyClick(p->gtvList, what == QStringLiteral("pgup") ? Qt::Key_PageUp : Qt::Key_PageDown);
            if (i + 1 < n)
                QApplication::processEvents();
        }
    } else if (what == QStringLiteral("thumb")) {
        QScrollBar *bar = p->gtvList->verticalScrollBar();
        bar->setValue(int(qint64(bar->maximum()) * n / 100));
    }
}

// Why `shown` is not a run of `plain` that follows one another (empty: it is).
QString NotInPlace(const QStringList &shown, const QStringList &plain)
{
    if (shown.isEmpty())
        return QStringLiteral("no row in sight");
    const int at = int(plain.indexOf(shown.first()));
    if (at < 0)
        return QStringLiteral("first row in sight '%1' is no record of the database").arg(shown.first());
    for (int i = 0; i < shown.size(); ++i)
        if (plain.value(at + i) != shown.at(i))
            return QStringLiteral("row %1 in sight: '%2', the database has '%3' there (the database: %4)")
                .arg(i)
                .arg(shown.at(i), plain.value(at + i), plain.mid(at, int(shown.size())).join(QLatin1Char(' ')));
    return {};
}

// Why the rows in sight are not those `plain` holds at their rows, give or take
// `slack` rows (the records of one second, whose place in the grid is known only once
// their span is read), one after the other (empty: they are).
QString NotAtTheirRows(THistoryPanel *p, const QStringList &plain, int slack,
                       QString (*text)(THistoryPanel *, int) = RowText)
{
    const QStringList shown = Sight(p, text);
    if (const QString wrong = NotInPlace(shown, plain); !wrong.isEmpty())
        return wrong;
    const int top = qMax(0, p->gtvList->rowAt(0));
    const int at = int(plain.indexOf(shown.first()));
    if (qAbs(at - top) > slack)
        return QStringLiteral("row %1 of %2 shows '%3', the record of row %4")
            .arg(top)
            .arg(p->Model->rowCount())
            .arg(shown.first())
            .arg(at);
    return {};
}

// Why `shown` is not in the order of `plain`, each once, with none of `plain` left out
// between them but records written after the search (`written`); empty when it is.
QString NotInOrder(const QStringList &shown, const QStringList &plain, const QSet<QString> &written)
{
    QHash<QString, int> at;
    for (int i = 0; i < plain.size(); ++i)
        at.insert(plain.at(i), i);
    int last = -1;
    for (int i = 0; i < shown.size(); ++i) {
        const auto it = at.constFind(shown.at(i));
        if (it == at.cend())
            return QStringLiteral("row %1 '%2' is no record of the database").arg(i).arg(shown.at(i));
        if (*it <= last)
            return QStringLiteral("row %1 '%2' is out of its place or shown twice (after '%3')")
                .arg(i)
                .arg(shown.at(i), plain.value(last));
        for (int j = last + 1; last >= 0 && j < *it; ++j)
            if (!written.contains(plain.at(j)))
                return QStringLiteral("record '%1' of the search is missing between rows %2 and %3")
                    .arg(plain.at(j))
                    .arg(i - 1)
                    .arg(i);
        last = *it;
    }
    return {};
}

// Rows shown at two places.
QStringList Twice(const QStringList &rows)
{
    QStringList twice;
    QSet<QString> seen;
    for (const QString &r : rows)
        if (seen.contains(r))
            twice << r;
        else
            seen.insert(r);
    return twice;
}

// Why the status pane's note does not tell how the database `now` differs from the
// list's snapshot `atSearch` (the records of each with their values, any order): as
// many more, as many fewer, or, as many as there were, that records were written,
// deleted or changed; nothing of the kind when they hold the same records with the
// same values (empty: it tells it).
QString NoteWrong(THistoryPanel *p, QStringList atSearch, QStringList now)
{
    const QString text = p->spStatus->text();
    QString want;
    if (now.size() > atSearch.size())
        want = QStringLiteral("지금 데이터베이스에는 레코드가 %1건 더 있습니다").arg(now.size() - atSearch.size());
    else if (now.size() < atSearch.size())
        want = QStringLiteral("지금 데이터베이스에는 레코드가 %1건 적습니다").arg(atSearch.size() - now.size());
    else {
        std::sort(atSearch.begin(), atSearch.end());
        std::sort(now.begin(), now.end());
        if (now != atSearch)
            want = QStringLiteral("검색한 뒤 레코드가 기록되거나 지워지거나 바뀌었습니다");
    }
    if (want.isEmpty()) {
        for (const QString &claim :
             {QStringLiteral("더 있습니다"), QStringLiteral("적습니다"), QStringLiteral("바뀌었습니다"),
              QStringLiteral("검색한 뒤 기록된"), QStringLiteral("검색한 뒤 지워진")})
            if (text.contains(claim))
                return QStringLiteral("'%1' claims a change the database does not hold").arg(text);
        return {};
    }
    return text.contains(want) ? QString() : QStringLiteral("'%1' does not say '%2'").arg(text, want);
}

// The centre's writer: its own connection writes `PerBatch` records at seconds all over
// `Day` in each batch, ten batches a second, and deletes a record of the day every
// other batch, until it is told to stop: events of the intersections, or, with
// `Operations`, the operation log's cycle records of the first of them (a second it
// holds already keeps its record). A batch is written under `Hold`: the test takes it
// to read the database as a search finds it.
class TDayWriter : public QThread
{
public:
    QMutex Hold;
    std::atomic<bool> Stop{false};
    std::atomic<int> Batches{0};
    std::atomic<bool> Failed{false};
    static constexpr int PerBatch = 20;
    TDayWriter(int port, const QDate &day, const QList<int> &intersections, bool operations = false)
        : FPort(port), FDay(day), FIntersections(intersections), FOperations(operations)
    { }
    // A test that returns early leaves no writer running.
    ~TDayWriter() override
    {
        Stop = true;
        wait();
    }

protected:
    void run() override
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("day writer"));
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(FPort);
            db.setDatabaseName(QString::fromLatin1(kDb));
            db.setUserName(TestDb::adminUser());
            db.setPassword(TestDb::password());
            if (!db.open()) {
                // The administrator logs in through the socket only: the console's own
                // account writes then.
                db.setUserName(TestDb::user());
                Failed = !db.open();
            }
            QRandomGenerator random(118);
            int value = 0;
            while (!Stop && !Failed) {
                QStringList rows;
                for (int i = 0; i < PerBatch; ++i)
                    rows << (FOperations
                                 ? QStringLiteral("(%3, TIMESTAMP('%1 00:00:00') + INTERVAL %2 SECOND, 1, %4, 0)")
                                 : QStringLiteral("(TIMESTAMP('%1 00:00:00') + INTERVAL %2 SECOND, 2, 2, %3, 1,"
                                                  " %4, 'writer')"))
                                .arg(DayText(FDay))
                                .arg(random.bounded(86400))
                                .arg(FOperations ? FIntersections.first()
                                                 : FIntersections.at(random.bounded(int(FIntersections.size()))))
                                .arg(FOperations ? 1000 + ++value % 30000 : ++value);
                {
                    QMutexLocker lock(&Hold);
                    QSqlQuery q(db);
                    Failed = !q.exec((FOperations ? QStringLiteral("INSERT IGNORE INTO SCS_L_INTOPERATERST (INT_LCNO,"
                                                                   " INT_CREDATE, INT_CNTLMODE, INT_CYCLE, INT_OFFSET)"
                                                                   " VALUES ")
                                                  : QStringLiteral("INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND,"
                                                                   " EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE,"
                                                                   " EVENT_DESC) VALUES "))
                                     + rows.join(QStringLiteral(", ")));
                    const QString from = QStringLiteral("TIMESTAMP('%1 00:00:00') + INTERVAL %2 SECOND")
                                             .arg(DayText(FDay))
                                             .arg(random.bounded(86000));
                    if (!Failed && Batches % 2 == 1)
                        Failed = !q.exec(FOperations
                                             ? QStringLiteral("DELETE FROM SCS_L_INTOPERATERST WHERE INT_LCNO = %1 AND"
                                                              " INT_CREDATE >= %2 ORDER BY INT_CREDATE LIMIT 1")
                                                   .arg(FIntersections.first())
                                                   .arg(from)
                                             : QStringLiteral("DELETE FROM SCS_L_EVENT WHERE EVENT_KIND = 2 AND"
                                                              " EVENT_CREDATE >= %1 ORDER BY EVENT_CREDATE LIMIT 1")
                                                   .arg(from));
                    if (Failed)
                        qWarning("the writer's statement failed: %s", qPrintable(q.lastError().text()));
                }
                ++Batches;
                // The writer's pace (the centre's, not a wait of the test).
                QThread::msleep(100);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("day writer"));
    }

private:
    int FPort;
    QDate FDay;
    QList<int> FIntersections;
    bool FOperations;
};

} // namespace

class TestHistoryLiveList : public QObject
{
    Q_OBJECT
    TOwnServer FServer;
    std::unique_ptr<TestConsole::Folder> FFolder;
    std::unique_ptr<TDM> FDm;

    // The records of `day` in the list's order (newest first, or by the intersection's
    // name), each as `text` gives it, as a plain statement of the test's own connection
    // reads them.
    QStringList PlainRows(const QDate &day, bool byName, const QString &text)
    {
        QSqlQuery q(FServer.Open(QStringLiteral("reader")));
        const QString order
            = QStringLiteral("E.EVENT_CREDATE DESC, E.EVENT_KIND, E.EVENT_NO, E.EVENT_CODE, E.EVENT_ALL,"
                             " E.EVENT_VALUE");
        const bool ok = q.exec(QStringLiteral("SELECT ") + text
                               + QStringLiteral(" FROM SCS_L_EVENT E JOIN SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO"
                                                " WHERE E.EVENT_CREDATE BETWEEN '%1 00:00:00' AND '%1 23:59:59'"
                                                " AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ORDER BY ")
                                     .arg(DayText(day))
                               + (byName ? QStringLiteral("I.INT_NAME, ") + order : order));
        if (!ok)
            return {QStringLiteral("error: ") + q.lastError().text()};
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }

    // Each record as "record time|intersection number|intersection name".
    QStringList Plain(const QDate &day, bool byName)
    {
        return PlainRows(
            day, byName,
            QStringLiteral("CONCAT_WS('|', DATE_FORMAT(E.EVENT_CREDATE, '%Y%m%d%H%i%s'), E.EVENT_NO, I.INT_NAME)"));
    }

    // The administrator writes `n` records of the day: after its newest record
    // (`where` "new"), at the middle of the day between the records there ("mid"), or
    // deletes its `n` oldest ("purge") or `n` of the middle ("delmid"), or changes the
    // description of `n` of the middle ("change"); or, at the
    // record time `at` (yyyyMMddhhmmss) of a row in sight, writes `n` records in the
    // seconds after it ("insight") or deletes it and the `n` - 1 rows below it
    // ("delsight").
    bool Write(const QDate &day, const QString &where, int n, const QString &at = QString())
    {
        const QString d = DayText(day);
        static int written = 0;
        QString sql;
        const QString time = QDateTime::fromString(at, QStringLiteral("yyyyMMddHHmmss"))
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (where == QStringLiteral("insight")) {
            sql = QStringLiteral(
                      "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE,"
                      " EVENT_VALUE, EVENT_DESC) SELECT TIMESTAMP('%1') + INTERVAL (1 + s.seq) SECOND,"
                      " 2, 2, l.INT_LCNO, 1, s.seq, 'in sight' FROM seq_0_to_%2 s JOIN (SELECT INT_LCNO,"
                      " ROW_NUMBER() OVER (ORDER BY INT_LCNO) - 1 AS N, COUNT(*) OVER () AS C FROM SCS_M_INTLC) l"
                      " ON l.N = s.seq MOD l.C;")
                      .arg(time)
                      .arg(n - 1);
        } else if (where == QStringLiteral("delsight")) {
            sql = QStringLiteral("DELETE FROM SCS_L_EVENT WHERE EVENT_CREDATE BETWEEN '%1 00:00:00' AND '%2'"
                                 " AND EVENT_KIND = 2 ORDER BY EVENT_CREDATE DESC, EVENT_NO LIMIT %3;")
                      .arg(d, time)
                      .arg(n);
        } else if (where == QStringLiteral("new") || where == QStringLiteral("mid")) {
            // Seconds no record of the day holds (the 30 s day: 23:30 on, or odd seconds
            // past noon; the tied day: from 20:00, or the odd seconds past 08:05).
            const bool tied = day == kTiedDay;
            const QString from = where == QStringLiteral("new")
                ? (tied ? QStringLiteral("20:00:00") : QStringLiteral("23:30:00"))
                : (tied ? QStringLiteral("09:00:01") : QStringLiteral("12:00:01"));
            const int step = where == QStringLiteral("new") ? 1 : 2;
            sql = QStringLiteral(
                      "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE,"
                      " EVENT_VALUE, EVENT_DESC) SELECT TIMESTAMP('%1 %2') + INTERVAL ((%3 + s.seq) * %4) SECOND,"
                      " 2, 2, l.INT_LCNO, 1, s.seq, 'written' FROM seq_0_to_%5 s JOIN (SELECT INT_LCNO,"
                      " ROW_NUMBER() OVER (ORDER BY INT_LCNO) - 1 AS N, COUNT(*) OVER () AS C FROM SCS_M_INTLC) l"
                      " ON l.N = s.seq MOD l.C;")
                      .arg(d, from)
                      .arg(written)
                      .arg(step)
                      .arg(n - 1);
            written += n;
        } else if (where == QStringLiteral("change")) {
            sql = QStringLiteral("UPDATE SCS_L_EVENT SET EVENT_DESC = CONCAT(EVENT_DESC, ' changed') WHERE"
                                 " EVENT_CREDATE >= '%1 06:00:00' AND EVENT_KIND = 2 ORDER BY EVENT_CREDATE, EVENT_NO"
                                 " LIMIT %2;")
                      .arg(d)
                      .arg(n);
        } else if (where == QStringLiteral("purge")) {
            sql = QStringLiteral("DELETE FROM SCS_L_EVENT WHERE EVENT_CREDATE BETWEEN '%1 00:00:00' AND '%1 23:59:59'"
                                 " AND EVENT_KIND = 2 ORDER BY EVENT_CREDATE, EVENT_NO LIMIT %2;")
                      .arg(d)
                      .arg(n);
        } else {
            sql = QStringLiteral("DELETE FROM SCS_L_EVENT WHERE EVENT_CREDATE >= '%1 %2' AND EVENT_KIND = 2"
                                 " ORDER BY EVENT_CREDATE, EVENT_NO LIMIT %3;")
                      .arg(d, day == kTiedDay ? QStringLiteral("08:03:00") : QStringLiteral("06:00:00"))
                      .arg(n);
        }
        return FServer.Run(sql.toUtf8(), kDb);
    }

    void Fill()
    {
        QVERIFY(FServer.Run("DELETE FROM SCS_L_EVENT;", kDb));
        QVERIFY(FServer.Run(
            QStringLiteral(
                "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, "
                "EVENT_DESC)"
                " SELECT TIMESTAMP('%1 00:00:00') + INTERVAL s.seq * 30 SECOND, 2, 2, l.INT_LCNO, 1, s.seq,"
                " CONCAT('event ', s.seq) FROM seq_1_to_%2 s JOIN (SELECT INT_LCNO, ROW_NUMBER() OVER"
                " (ORDER BY INT_LCNO) - 1 AS N, COUNT(*) OVER () AS C FROM SCS_M_INTLC) l ON l.N = s.seq MOD l.C;"
                "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, "
                "EVENT_DESC)"
                " SELECT TIMESTAMP('%3 08:00:00') + INTERVAL s.seq DIV 5 SECOND, 2, 2, l.INT_LCNO, 1, 7,"
                " 'tied' FROM seq_0_to_%4 s JOIN (SELECT INT_LCNO, ROW_NUMBER() OVER"
                " (ORDER BY INT_LCNO) - 1 AS N FROM SCS_M_INTLC) l ON l.N = s.seq MOD 5;")
                .arg(DayText(kEventDay))
                .arg(kEvents)
                .arg(DayText(kTiedDay))
                .arg(kTied - 1)
                .toUtf8(),
            kDb));
        QVERIFY(FServer.Run(
            QStringLiteral(
                "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, "
                "EVENT_DESC) SELECT TIMESTAMP('%1 09:00:00') + INTERVAL s.seq DIV %2 SECOND, 2, 2, l.INT_LCNO, 1,"
                " 2 * s.seq, 'crowded' FROM seq_0_to_%3 s JOIN (SELECT INT_LCNO, ROW_NUMBER() OVER"
                " (ORDER BY INT_LCNO) - 1 AS N, COUNT(*) OVER () AS C FROM SCS_M_INTLC) l ON l.N = s.seq MOD l.C;")
                .arg(DayText(kCrowdDay))
                .arg(kCrowdPerSecond)
                .arg(kCrowdSeconds * kCrowdPerSecond - 1)
                .toUtf8(),
            kDb));
        QVERIFY(FServer.Run(QStringLiteral("DELETE FROM SCS_L_TFDT; INSERT INTO SCS_L_TFDT (INT_LCNO, TFDT_NO,"
                                           " TFDT_CREDATE, TFDT_REDVOL) SELECT o.INT_LCNO, o.TFDT_NO, TIMESTAMP('%1"
                                           " 09:00:00') + INTERVAL s.seq MINUTE, s.seq FROM seq_0_to_%2 s JOIN"
                                           " SCS_M_TFDTOPERATE o ON o.TFDT_REGFLAG = 1 AND o.TFDT_NO MOD 2 = 0 AND"
                                           " o.INT_LCNO = %3;")
                                .arg(DayText(kDetectorDay))
                                .arg(kDetectorMinutes - 1)
                                .arg(kDetectorLc)
                                .toUtf8(),
                            kDb));
    }

    // The detector history's records in its order (newest first, or by the
    // detector's number), each by its key (as the list's hidden key column).
    QStringList PlainDetectorKeys(bool byNumber)
    {
        QSqlQuery q(FServer.Open(QStringLiteral("reader")));
        if (!q.exec(QStringLiteral("SELECT CONCAT_WS('|', DATE_FORMAT(TFDT_CREDATE, '%Y%m%d%H%i%s'), TFDT_NO, INT_LCNO)"
                                   " FROM SCS_L_TFDT WHERE INT_LCNO = %1 AND TFDT_CREDATE BETWEEN '%2 00:00:00' AND"
                                   " '%2 23:59:59' ORDER BY ")
                        .arg(kDetectorLc, DayText(kDetectorDay))
                    + (byNumber ? QStringLiteral("TFDT_NO, TFDT_CREDATE DESC")
                                : QStringLiteral("TFDT_CREDATE DESC, TFDT_NO"))))
            return {QStringLiteral("error: ") + q.lastError().text()};
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }

    // The odd-numbered detectors report late into the minute `at` (yyyyMMddhhmmss) of
    // a row already read (each record's key lies between those there); or, with an
    // empty `at`, every detector reports for about `n` records in new minutes after
    // the newest.
    bool WriteDetectors(const QString &at, int n)
    {
        static int minutes = 0;
        if (at.isEmpty()) {
            const int more = qMax(1, n / 18);
            const QString sql = QStringLiteral("INSERT INTO SCS_L_TFDT (INT_LCNO, TFDT_NO, TFDT_CREDATE, TFDT_REDVOL)"
                                               " SELECT o.INT_LCNO, o.TFDT_NO, TIMESTAMP('%1 18:00:00') + INTERVAL"
                                               " (%2 + s.seq) MINUTE, -1 FROM seq_0_to_%3 s JOIN SCS_M_TFDTOPERATE o"
                                               " ON o.TFDT_REGFLAG = 1 AND o.INT_LCNO = %4;")
                                    .arg(DayText(kDetectorDay))
                                    .arg(minutes)
                                    .arg(more - 1)
                                    .arg(kDetectorLc);
            minutes += more;
            return FServer.Run(sql.toUtf8(), kDb);
        }
        const QString time = QDateTime::fromString(at, QStringLiteral("yyyyMMddHHmmss"))
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return FServer.Run(QStringLiteral("INSERT IGNORE INTO SCS_L_TFDT (INT_LCNO, TFDT_NO, TFDT_CREDATE, TFDT_REDVOL)"
                                          " SELECT INT_LCNO, TFDT_NO, TIMESTAMP('%1'), -1 FROM SCS_M_TFDTOPERATE WHERE"
                                          " TFDT_REGFLAG = 1 AND TFDT_NO MOD 2 = 1 AND INT_LCNO = %2;")
                               .arg(time, kDetectorLc)
                               .toUtf8(),
                           kDb);
    }

    // The intersection of the detector history's records.
    int DetectorLc()
    {
        QSqlQuery q(FServer.Open(QStringLiteral("reader")));
        return q.exec(QStringLiteral("SELECT ") + kDetectorLc) && q.next() ? q.value(0).toInt() : 0;
    }

    // The crowded day's records, each by its key (as the list's hidden key column).
    QStringList PlainKeys(bool byName)
    {
        return PlainRows(kCrowdDay, byName,
                         QStringLiteral("CONCAT_WS('|', DATE_FORMAT(E.EVENT_CREDATE, '%Y%m%d%H%i%s'), E.EVENT_CODE,"
                                        " E.EVENT_ALL, E.EVENT_NO, E.EVENT_VALUE)"));
    }

    // Writes `n` records of the crowded day into the second `at` (yyyyMMddhhmmss) of a
    // row already read, their detail codes odd (each record's key lies between those
    // of the records there), or, with an empty `at`, into new seconds after the
    // newest record (50 a second from 10:00:00).
    bool WriteCrowd(const QString &at, int n)
    {
        static int written = 0;
        const QString time = at.isEmpty()
            ? QStringLiteral("TIMESTAMP('%1 10:00:00') + INTERVAL (%2 + s.seq) DIV 50 SECOND")
                  .arg(DayText(kCrowdDay))
                  .arg(written)
            : QStringLiteral("TIMESTAMP('%1')")
                  .arg(QDateTime::fromString(at, QStringLiteral("yyyyMMddHHmmss"))
                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        const QString sql
            = QStringLiteral("INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE,"
                             " EVENT_VALUE, EVENT_DESC) SELECT %1, 2, 2, l.INT_LCNO, 1, 2 * (%2 + s.seq) + 1,"
                             " 'written' FROM seq_0_to_%3 s JOIN (SELECT INT_LCNO, ROW_NUMBER() OVER (ORDER BY"
                             " INT_LCNO) - 1 AS N, COUNT(*) OVER () AS C FROM SCS_M_INTLC) l ON l.N = s.seq MOD l.C;")
                  .arg(time)
                  .arg(written)
                  .arg(n - 1);
        written += n;
        return FServer.Run(sql.toUtf8(), kDb);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(SetUpServer(FServer, kDb));
        FFolder = std::make_unique<TestConsole::Folder>(kDb, "[COM-ENV]\nDB_CONNECTION_TIMEOUT=5\n", FServer.Port);
        FDm = std::make_unique<TDM>(FFolder->path(), "signal-console");
        DM = FDm.get();
        QVERIFY(FDm->DataModuleCreate());
        FDm->SetErrorFilterActive(true);
    }
    void init() { Fill(); }
    void cleanupTestCase()
    {
        FDm.reset();
        DM = nullptr;
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        FServer.Stop();
    }

    // The operator's steps and the administrator's writes in turn, each step's rows in
    // sight checked against the plain read; the whole list at the end.
    void eachRecordOnceInItsPlace_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("steps");
        const QString newest = QStringLiteral("new 37;end;pgup 30;new 37;pgup 30;thumb 50;home;pgdn 1");
        QTest::newRow("newest written, unsorted") << kEventDay << newest;
        QTest::newRow("newest written, sorted by name") << kEventDay << QStringLiteral("sort;") + newest;
        QTest::newRow("written before the sort") << kEventDay << QStringLiteral("new 50;sort;end;thumb 50;home");
        const QString purged = QStringLiteral("purge 37;end;pgup 3;home;end");
        QTest::newRow("oldest purged, unsorted") << kEventDay << purged;
        QTest::newRow("oldest purged, sorted by name") << kEventDay << QStringLiteral("sort;") + purged;
        QTest::newRow("purged before the sort") << kEventDay << QStringLiteral("purge 37;sort;end;home");
        const QString middle
            = QStringLiteral("thumb 50;mid 40;delmid 30;end;pgup 10;thumb 25;thumb 75;home;pgdn 20;thumb 50");
        QTest::newRow("middle written and deleted, unsorted") << kEventDay << middle;
        QTest::newRow("middle written and deleted, sorted by name") << kEventDay << QStringLiteral("sort;") + middle;
        const QString tied
            = QStringLiteral("purge 13;end;pgup 12;new 12;thumb 40;delmid 7;mid 9;home;pgdn 15;end;thumb 60");
        QTest::newRow("five a second, unsorted") << kTiedDay << tied;
        QTest::newRow("five a second, sorted by name") << kTiedDay << QStringLiteral("sort;") + tied;
        // Records written or deleted within a block held in memory, or above the list's
        // first block, while it is out of sight: the block is shown again with them.
        const QString inside = QStringLiteral("thumb 50;insight 10;end;thumb 50;home;insight 10;end;home");
        QTest::newRow("written within a held block, unsorted") << kEventDay << inside;
        QTest::newRow("written within a held block, sorted by name") << kEventDay << QStringLiteral("sort;") + inside;
        QTest::newRow("deleted within a held block, unsorted")
            << kEventDay << QStringLiteral("thumb 50;delsight 5;end;thumb 50;home;pgdn 1;delsight 4;end;home");
        QTest::newRow("written above the first block, unsorted")
            << kEventDay << QStringLiteral("new 20;end;home;pgdn 1;new 10;end;home");
        // As many deleted as written in the block in sight: the deleted stay shown, the
        // new ones are no records of the search, and the note tells that they balance.
        QTest::newRow("deleted and written in the block in sight, unsorted")
            << kEventDay << QStringLiteral("thumb 50;delsight 5;insight 5;pgdn 1;pgup 1;end;home");
        QTest::newRow("deleted and written in the block in sight, sorted by name")
            << kEventDay << QStringLiteral("sort;thumb 50;delsight 5;insight 5;pgdn 1;pgup 1;end;home");
        // Records' descriptions changed there, nothing written or deleted: the list
        // shows them as they were, and the note says that records changed.
        QTest::newRow("changed there, nothing written or deleted")
            << kEventDay << QStringLiteral("thumb 50;change 5;pgdn 1;pgup 1;end;home");
    }
    void eachRecordOnceInItsPlace()
    {
        QFETCH(QDate, day);
        QFETCH(QString, steps);
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        THistoryPanel *p = ShowAndSearch(w, day);
        QVERIFY(p);
        // The list holds the records of the search's moment, sorted or not, whatever
        // the administrator writes or deletes after it.
        const QStringList atSearch = Plain(day, false);
        const QStringList atSearchByName = Plain(day, true);
        // With every value the note covers.
        const auto whole = [&] {
            return PlainRows(day, false,
                             QStringLiteral("CONCAT_WS('|', DATE_FORMAT(E.EVENT_CREDATE, '%Y%m%d%H%i%s'), E.EVENT_NO,"
                                            " E.EVENT_VALUE, E.EVENT_DESC)"));
        };
        const QStringList atSearchWhole = whole();
        bool sorted = false;
        const auto plain = [&] { return sorted ? atSearchByName : atSearch; };
        QScrollBar *bar = p->gtvList->verticalScrollBar();
        p->gtvList->setFocus();
        for (const QString &step : steps.split(QLatin1Char(';'))) {
            const QString what = step.section(QLatin1Char(' '), 0, 0);
            const int n = step.section(QLatin1Char(' '), 1, 1).toInt();
            if (what == QStringLiteral("new") || what == QStringLiteral("mid") || what == QStringLiteral("purge")
                || what == QStringLiteral("delmid") || what == QStringLiteral("change")) {
                QVERIFY(Write(day, what, n));
            } else if (what == QStringLiteral("insight") || what == QStringLiteral("delsight")) {
                // At the row in the middle of those in sight.
                const QStringList shown = ShownRows(p);
                QVERIFY(!shown.isEmpty() && !shown.at(shown.size() / 2).isEmpty());
                QVERIFY(Write(day, what, n, shown.at(shown.size() / 2).left(14)));
            } else if (what == QStringLiteral("sort")) {
                ClickHeader(p, QStringLiteral("LC_NAME"));
                QVERIFY(!p->State.SortTable.isEmpty());
                sorted = true;
                p->gtvList->setFocus();
            } else {
                Move(p, what, n);
            }
            ShownRows(p);
            // The rows in sight once the reads they asked for are taken.
            QTRY_VERIFY_WITH_TIMEOUT(p->Model->ReadsPendingForTest() == 0, 30000);
            const QStringList shown = ShownRows(p);
            const QString wrong = NotInPlace(shown, plain());
            QVERIFY2(wrong.isEmpty(),
                     qPrintable(step + QStringLiteral(": ") + wrong + QStringLiteral("\nshown: ")
                                + shown.join(QLatin1Char(' '))));
            if (what == QStringLiteral("end"))
                QCOMPARE(shown.last(), plain().last());
            if (what == QStringLiteral("home"))
                QCOMPARE(shown.first(), plain().first());
            // The status pane counts the records of the search and, once the list has
            // looked at the database again, tells how it differs now.
            QVERIFY2(p->spStatus->text().startsWith(QString::number(plain().size()) + KIT_T(T_SearchResultMsg)),
                     qPrintable(p->spStatus->text()));
            const QStringList now = whole();
            QTRY_VERIFY2_WITH_TIMEOUT(NoteWrong(p, atSearchWhole, now).isEmpty(),
                                      qPrintable(step + QStringLiteral(": ") + NoteWrong(p, atSearchWhole, now)),
                                      30000);
        }
        // The rows read at the start are let go (the list looked at its middle), then
        // the whole list read from its top: every record of the search once, in its
        // order.
        bar->setValue(bar->maximum() / 2);
        ShownRows(p);
        QTest::keyClick(p->gtvList, Qt::Key_Home, Qt::ControlModifier);
        const QStringList all = ReadAll(p);
        QCOMPARE(Twice(all), QStringList());
        QCOMPARE(all, plain());
        QCOMPARE(p->Model->rowCount(), int(plain().size()));
        QCOMPARE(boxes.count(), 0);
    }

    // A centre writes 200 records a second at seconds all over the searched day, and
    // deletes some, while the operator drags the thumb to several places, presses
    // Ctrl+End and Ctrl+Home and pages, and records in sight are deleted: the list
    // holds the records of the search's moment, each in its place, none missing after
    // a jump, the deleted ones still shown; read from top to bottom at the end, record
    // for record the database as it stood at the search. The note tells at each step
    // how the database differs now. The event history's intersection tab, unsorted
    // and sorted by name, and the operation log of one intersection (its signal
    // operation results).
    void writerAcrossTheDayWhileJumping_data()
    {
        QTest::addColumn<bool>("operations");
        QTest::addColumn<bool>("byName");
        QTest::newRow("unsorted") << false << false;
        QTest::newRow("sorted by name") << false << true;
        QTest::newRow("the operation log") << true << false;
    }
    void writerAcrossTheDayWhileJumping()
    {
        QFETCH(bool, operations);
        QFETCH(bool, byName);
        const QDate day(2031, 6, 2);
        QList<int> intersections;
        {
            QSqlQuery q(FServer.Open(QStringLiteral("reader")));
            QVERIFY(q.exec(QStringLiteral("SELECT INT_LCNO FROM SCS_M_INTLC ORDER BY INT_LCNO")));
            while (q.next())
                intersections << q.value(0).toInt();
        }
        QVERIFY(!intersections.isEmpty());
        const int lc = intersections.first();
        if (operations)
            // A cycle every 4 s of the day: 20,000 records.
            QVERIFY(FServer.Run(QStringLiteral("DELETE FROM SCS_L_INTOPERATERST; INSERT INTO SCS_L_INTOPERATERST"
                                               " (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_CYCLE, INT_OFFSET) SELECT"
                                               " %2, TIMESTAMP('%1 00:00:00') + INTERVAL s.seq * 4 SECOND, 2,"
                                               " 100 + s.seq MOD 50, s.seq MOD 7 FROM seq_0_to_19999 s;")
                                    .arg(DayText(day))
                                    .arg(lc)
                                    .toUtf8(),
                                kDb));
        else
            QVERIFY(FServer.Run(QStringLiteral("INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL,"
                                               " EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) SELECT TIMESTAMP('%1"
                                               " 00:00:00') + INTERVAL s.seq * 2 SECOND, 2, 2, l.INT_LCNO, 1, s.seq,"
                                               " 'day' FROM seq_0_to_39999 s JOIN (SELECT INT_LCNO, ROW_NUMBER() OVER"
                                               " (ORDER BY INT_LCNO) - 1 AS N, COUNT(*) OVER () AS C FROM SCS_M_INTLC)"
                                               " l ON l.N = s.seq MOD l.C;")
                                    .arg(DayText(day))
                                    .toUtf8(),
                                kDb));
        // The records of the day in the list's order (time, intersection, and the
        // cycle or the name), and with every value the note covers.
        const auto plainOperations = [&](const QString &text) {
            QSqlQuery q(FServer.Open(QStringLiteral("reader")));
            QStringList rows;
            if (!q.exec(QStringLiteral("SELECT %1 FROM SCS_L_INTOPERATERST WHERE INT_LCNO = %2 AND INT_CREDATE"
                                       " BETWEEN '%3 00:00:00' AND '%3 23:59:59' ORDER BY INT_CREDATE DESC")
                            .arg(text)
                            .arg(lc)
                            .arg(DayText(day))))
                return QStringList{QStringLiteral("error: ") + q.lastError().text()};
            while (q.next())
                rows << q.value(0).toString();
            return rows;
        };
        const auto plainRows = [&](bool sorted) {
            return operations ? plainOperations(
                       QStringLiteral("CONCAT_WS('|', DATE_FORMAT(INT_CREDATE, '%Y%m%d%H%i%s'), INT_LCNO, INT_CYCLE)"))
                              : Plain(day, sorted);
        };
        const auto wholeRows = [&] {
            return operations ? plainOperations(QStringLiteral("CONCAT_WS('|', DATE_FORMAT(INT_CREDATE,"
                                                               " '%Y%m%d%H%i%s'), INT_LCNO, INT_CNTLMODE, INT_CYCLE,"
                                                               " INT_OFFSET)"))
                              : PlainRows(day, false,
                                          QStringLiteral("CONCAT_WS('|', DATE_FORMAT(E.EVENT_CREDATE,"
                                                         " '%Y%m%d%H%i%s'), E.EVENT_NO, E.EVENT_VALUE, E.EVENT_DESC)"));
        };
        const auto text = operations ? OperationText : RowText;
        TDayWriter writer(FServer.Port, day, intersections, operations);
        writer.start();
        QTRY_VERIFY_WITH_TIMEOUT(writer.Batches > 0 || writer.Failed, 30000);
        QVERIFY(!writer.Failed);
        ScriptedMsgDlg boxes;
        TfrmEventHistory events;
        TfrmTCDV_HS_Sgnl results;
        QWidget &w = operations ? static_cast<QWidget &>(results) : static_cast<QWidget &>(events);
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The database as the search finds it: the writer waits meanwhile.
        QStringList atSearch, atSearchWhole;
        THistoryPanel *p = nullptr;
        {
            QMutexLocker hold(&writer.Hold);
            if (operations) {
                p = results.Panel();
                p->cbxSearchType->setCurrentIndex(0);
                results.SetTCDV_ID(lc);
                p->edtFromYmd->setDate(day);
                p->edtFromHms->setTime(QTime(0, 0, 0));
                p->edtToYmd->setDate(day);
                p->edtToHms->setTime(QTime(23, 59, 59));
                results.btnSearch->click();
            } else {
                p = SearchDay(events, day);
            }
            atSearch = plainRows(byName);
            atSearchWhole = wholeRows();
        }
        QVERIFY(p->HasRows());
        if (byName) {
            ClickHeader(p, QStringLiteral("LC_NAME"));
            QVERIFY(!p->State.SortTable.isEmpty());
        }
        const QStringList &plain = atSearch;
        QCOMPARE(p->Model->rowCount(), int(plain.size()));
        p->gtvList->setFocus();
        const QStringList steps{QStringLiteral("thumb 30"), QStringLiteral("pgdn 6"),     QStringLiteral("delsight 5"),
                                QStringLiteral("thumb 50"), QStringLiteral("pgdn 6"),     QStringLiteral("thumb 80"),
                                QStringLiteral("pgup 4"),   QStringLiteral("delsight 3"), QStringLiteral("end"),
                                QStringLiteral("pgup 6"),   QStringLiteral("thumb 10"),   QStringLiteral("home"),
                                QStringLiteral("pgdn 10")};
        for (const QString &step : steps) {
            // The writer has written since the last step.
            const int batches = writer.Batches;
            QTRY_VERIFY_WITH_TIMEOUT(writer.Batches > batches + 2 || writer.Failed, 30000);
            QVERIFY(!writer.Failed);
            const QString what = step.section(QLatin1Char(' '), 0, 0);
            const int n = step.section(QLatin1Char(' '), 1, 1).toInt();
            if (what == QStringLiteral("delsight")) {
                // The row in the middle of those in sight and the n - 1 below it, between
                // two of the writer's batches (two deletes at once would each wait for
                // the other's rows).
                const QStringList shown = Sight(p, text);
                QVERIFY(!shown.isEmpty() && !shown.at(shown.size() / 2).isEmpty());
                const QString at = shown.at(shown.size() / 2).left(14);
                QMutexLocker hold(&writer.Hold);
                if (operations)
                    QVERIFY(FServer.Run(QStringLiteral("DELETE FROM SCS_L_INTOPERATERST WHERE INT_LCNO = %1 AND"
                                                       " INT_CREDATE BETWEEN '%2 00:00:00' AND '%3' ORDER BY"
                                                       " INT_CREDATE DESC LIMIT %4;")
                                            .arg(lc)
                                            .arg(DayText(day))
                                            .arg(QDateTime::fromString(at, QStringLiteral("yyyyMMddHHmmss"))
                                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                            .arg(n)
                                            .toUtf8(),
                                        kDb));
                else
                    QVERIFY(Write(day, what, n, at));
            } else {
                Move(p, what, n);
            }
            Sight(p, text);
            QTRY_VERIFY_WITH_TIMEOUT(p->Model->ReadsPendingForTest() == 0, 30000);
            const QString wrong = NotAtTheirRows(p, plain, 0, text);
            QVERIFY2(wrong.isEmpty(), qPrintable(step + QStringLiteral(": ") + wrong));
            QVERIFY2(p->spStatus->text().startsWith(QString::number(plain.size()) + KIT_T(T_SearchResultMsg)),
                     qPrintable(p->spStatus->text()));
            // The note, against the database held still while it is compared.
            QMutexLocker hold(&writer.Hold);
            const QStringList now = wholeRows();
            QTRY_VERIFY2_WITH_TIMEOUT(NoteWrong(p, atSearchWhole, now).isEmpty(),
                                      qPrintable(step + QStringLiteral(": ") + NoteWrong(p, atSearchWhole, now)),
                                      30000);
        }
        writer.Stop = true;
        writer.wait();
        QVERIFY(!writer.Failed);
        QTest::keyClick(p->gtvList, Qt::Key_Home, Qt::ControlModifier);
        const QStringList all = ReadAll(p, text);
        QCOMPARE(all.size(), plain.size());
        QCOMPARE(all, plain);
        QCOMPARE(boxes.count(), 0);
    }

    // A sort (or a filter of a sorted list) shows its first block at once, read by the
    // sort's own order from the search's snapshot while the ordered copy is filled
    // behind it: the first page is there before the copy is whole, and it is the first
    // page of the finished copy, row for row, whatever a second connection writes and
    // deletes meanwhile (the centre's writer all along, and at the first page the
    // records shown there deleted and twins of them written). Once the copy takes
    // over, the whole list read from the top is the search's records in the sort's
    // order, none twice, none missing. Each column kind, ascending and descending.
    void firstPageOfASortWhileItsCopyFills_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("orderBy"); // the plain read's first item
        QTest::addColumn<bool>("filtered"); // sorted first, then filtered by an intersection
        QTest::newRow("time, ascending") << QStringLiteral("EVENT_CREDATE") << false
                                         << QStringLiteral("E.EVENT_CREDATE") << false;
        QTest::newRow("time, descending")
            << QStringLiteral("EVENT_CREDATE") << true << QStringLiteral("E.EVENT_CREDATE DESC") << false;
        QTest::newRow("number, ascending")
            << QStringLiteral("EVENT_NO") << false << QStringLiteral("E.EVENT_NO") << false;
        QTest::newRow("number, descending")
            << QStringLiteral("EVENT_NO") << true << QStringLiteral("E.EVENT_NO DESC") << false;
        QTest::newRow("name, ascending") << QStringLiteral("LC_NAME") << false << QStringLiteral("I.INT_NAME") << false;
        QTest::newRow("name, descending")
            << QStringLiteral("LC_NAME") << true << QStringLiteral("I.INT_NAME DESC") << false;
        QTest::newRow("name, descending, then a filter by intersection")
            << QStringLiteral("LC_NAME") << true << QStringLiteral("I.INT_NAME DESC") << true;
    }
    void firstPageOfASortWhileItsCopyFills()
    {
        QFETCH(QString, column);
        QFETCH(bool, descending);
        QFETCH(QString, orderBy);
        QFETCH(bool, filtered);
        const QDate day(2031, 6, 4);
        QList<int> intersections;
        {
            QSqlQuery q(FServer.Open(QStringLiteral("reader")));
            QVERIFY(q.exec(QStringLiteral("SELECT INT_LCNO FROM SCS_M_INTLC ORDER BY INT_LCNO")));
            while (q.next())
                intersections << q.value(0).toInt();
        }
        QVERIFY(intersections.size() > 1);
        const int lc = intersections.at(1);
        // A record every 10 s of the day, every other one of intersection `lc` and the
        // others of the intersections in turn: 8,000 records, each its own second (a
        // row's time, number and name tell it apart), thousands alike in number and name.
        QVERIFY(FServer.Run(QStringLiteral("DELETE FROM SCS_L_EVENT WHERE EVENT_CREDATE BETWEEN '%1 00:00:00' AND"
                                           " '%1 23:59:59'; INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND,"
                                           " EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) SELECT"
                                           " TIMESTAMP('%1 00:00:00') + INTERVAL s.seq * 10 SECOND, 2, 2,"
                                           " IF(s.seq MOD 2 = 0, %2, l.INT_LCNO), 1, s.seq, 'sorted' FROM"
                                           " seq_0_to_7999 s JOIN (SELECT INT_LCNO, ROW_NUMBER() OVER (ORDER BY"
                                           " INT_LCNO) - 1 AS N, COUNT(*) OVER () AS C FROM SCS_M_INTLC) l ON l.N ="
                                           " s.seq MOD l.C;")
                                .arg(DayText(day))
                                .arg(lc)
                                .toUtf8(),
                            kDb));
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        THistoryPanel *p = ShowAndSearch(w, day);
        QVERIFY(p);
        // The records of the search in the sort's order (rows alike in it keep the
        // default order among them), of the filtered intersection with a filter.
        QStringList plain;
        {
            QSqlQuery q(FServer.Open(QStringLiteral("reader")));
            QVERIFY(q.exec(QStringLiteral("SELECT CONCAT_WS('|', DATE_FORMAT(E.EVENT_CREDATE, '%Y%m%d%H%i%s'),"
                                          " E.EVENT_NO, I.INT_NAME) FROM SCS_L_EVENT E JOIN SCS_M_INTLC I ON"
                                          " I.INT_LCNO = E.EVENT_NO WHERE E.EVENT_CREDATE BETWEEN '%1 00:00:00' AND"
                                          " '%1 23:59:59' AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96%2 ORDER BY %3,"
                                          " E.EVENT_CREDATE DESC, E.EVENT_KIND, E.EVENT_NO, E.EVENT_CODE, E.EVENT_ALL,"
                                          " E.EVENT_VALUE")
                               .arg(DayText(day), filtered ? QStringLiteral(" AND E.EVENT_NO = %1").arg(lc) : QString(),
                                    orderBy)));
            while (q.next())
                plain << q.value(0).toString();
        }
        QVERIFY(plain.size() > 2 * HistoryBlockRows);
        const int c = p->Model->ColumnIndex(column);
        QVERIFY(c >= 0);
        const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        if (filtered) {
            p->Header->setSortIndicator(c, order);
            QVERIFY(!p->State.SortTable.isEmpty());
        }
        // The centre writes and deletes all over the day from now on.
        TDayWriter writer(FServer.Port, day, intersections);
        writer.start();
        QTRY_VERIFY_WITH_TIMEOUT(writer.Batches > 0 || writer.Failed, 30000);
        QVERIFY(!writer.Failed);
        // The first rows the grid is given after the click, and whether the ordered
        // copy was still being made then (the list reads no copy yet).
        QStringList firstShown;
        bool beforeTheCopy = false;
        bool written = true;
        const QMetaObject::Connection shown = connect(p->Model, &QAbstractItemModel::modelReset, p, [&] {
            if (!firstShown.isEmpty() || p->Model->rowCount() == 0)
                return;
            beforeTheCopy = p->State.SortTable.isEmpty();
            for (int r = 0; r < qMin(HistoryBlockRows, p->Model->rowCount()); ++r)
                firstShown << RowText(p, r);
            // A second connection deletes the first five records shown and writes a
            // twin of each (same second and intersection, another detail code), which
            // would stand beside them in every order.
            QStringList times;
            for (int r = 0; r < qMin(5, int(firstShown.size())); ++r)
                times << QStringLiteral("'%1'").arg(
                    QDateTime::fromString(firstShown.at(r).left(14), QStringLiteral("yyyyMMddHHmmss"))
                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            written = FServer.Run(QStringLiteral("INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL,"
                                                 " EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) SELECT EVENT_CREDATE,"
                                                 " EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE + 100000,"
                                                 " 'twin' FROM SCS_L_EVENT WHERE EVENT_KIND = 2 AND EVENT_CREDATE IN"
                                                 " (%1); DELETE FROM SCS_L_EVENT WHERE EVENT_DESC = 'sorted' AND"
                                                 " EVENT_CREDATE IN (%1);")
                                      .arg(times.join(QStringLiteral(", ")))
                                      .toUtf8(),
                                  kDb);
        });
        if (filtered)
            p->ApplyFilter(p->Model->ColumnIndex(QStringLiteral("EVENT_NO")), lc);
        else
            p->Header->setSortIndicator(c, order);
        disconnect(shown);
        QVERIFY(written);
        QVERIFY(!p->State.SortTable.isEmpty());
        QVERIFY2(beforeTheCopy, "the first rows came with the whole copy, not before it");
        QCOMPARE(firstShown, plain.mid(0, HistoryBlockRows));
        // The copy's own first page is the one shown first, and the whole list the
        // search's records in the sort's order.
        const QStringList all = ReadAll(p);
        QCOMPARE(all.mid(0, HistoryBlockRows), firstShown);
        QCOMPARE(Twice(all), QStringList());
        QCOMPARE(all, plain);
        QCOMPARE(p->Model->rowCount(), int(plain.size()));
        writer.Stop = true;
        writer.wait();
        QVERIFY(!writer.Failed);
        QCOMPARE(boxes.count(), 0);
    }

    // A sort cancelled once its first page is shown, while its ordered copy still
    // fills: meanwhile no window is modal over the list, whose grid takes the
    // operator's keys (the current row moves down the first page, the grid scrolls),
    // and the status pane says the sort is under way with its Cancel beside it. The
    // Cancel brings back the rows of the order before, whole: its first page, its
    // count and its header, the sort's rows nowhere, and no box. From the default
    // order, and from a sort by time (whose own copy the new sort does not touch).
    void sortCancelledAfterItsFirstPage_data()
    {
        QTest::addColumn<QString>("before"); // the column sorted before; empty: none
        QTest::addColumn<QString>("orderBefore"); // the plain read's first items
        QTest::newRow("from the default order") << QString() << QString();
        QTest::newRow("from a sort by time") << QStringLiteral("EVENT_CREDATE") << QStringLiteral("E.EVENT_CREDATE, ");
    }
    void sortCancelledAfterItsFirstPage()
    {
        QFETCH(QString, before);
        QFETCH(QString, orderBefore);
        const QDate day(2031, 6, 5);
        // Two records a second all day, of the intersections in turn: a copy that takes
        // the server a while to fill once its first page is there.
        QVERIFY(FServer.Run(QStringLiteral("DELETE FROM SCS_L_EVENT WHERE EVENT_CREDATE BETWEEN '%1 00:00:00' AND"
                                           " '%1 23:59:59'; INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND,"
                                           " EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) SELECT"
                                           " TIMESTAMP('%1 00:00:00') + INTERVAL s.seq DIV 2 SECOND, 2, 2,"
                                           " l.INT_LCNO, 1, s.seq, 'cancelled' FROM seq_0_to_172799 s JOIN (SELECT"
                                           " INT_LCNO, ROW_NUMBER() OVER (ORDER BY INT_LCNO) - 1 AS N, COUNT(*) OVER"
                                           " () AS C FROM SCS_M_INTLC) l ON l.N = s.seq MOD l.C;")
                                .arg(DayText(day))
                                .toUtf8(),
                            kDb));
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        THistoryPanel *p = ShowAndSearch(w, day);
        QVERIFY(p);
        const int sortedBefore = before.isEmpty() ? -1 : p->Model->ColumnIndex(before);
        if (!before.isEmpty()) {
            p->Header->setSortIndicator(sortedBefore, Qt::AscendingOrder);
            QVERIFY(!p->State.SortTable.isEmpty());
        }
        // The first page of the order before, as the database holds the day.
        QStringList plain;
        {
            QSqlQuery q(FServer.Open(QStringLiteral("reader")));
            QVERIFY(q.exec(QStringLiteral("SELECT CONCAT_WS('|', DATE_FORMAT(E.EVENT_CREDATE, '%Y%m%d%H%i%s'),"
                                          " E.EVENT_NO, I.INT_NAME) FROM SCS_L_EVENT E JOIN SCS_M_INTLC I ON"
                                          " I.INT_LCNO = E.EVENT_NO WHERE E.EVENT_CREDATE BETWEEN '%1 00:00:00' AND"
                                          " '%1 23:59:59' AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ORDER BY %2"
                                          " E.EVENT_CREDATE DESC, E.EVENT_KIND, E.EVENT_NO, E.EVENT_CODE, E.EVENT_ALL,"
                                          " E.EVENT_VALUE LIMIT %3")
                               .arg(DayText(day), orderBefore)
                               .arg(HistoryBlockRows)));
            while (q.next())
                plain << q.value(0).toString();
        }
        QCOMPARE(plain.size(), HistoryBlockRows);
        const qint64 count = p->Count();
        QCOMPARE(count, qint64(172800));
        const QString statusBefore = p->spStatus->text();
        // Once the sort's first page is shown: what the window lets the operator do,
        // then the Cancel.
        QString modal = QStringLiteral("not shown");
        int currentAfterKey = -1;
        int scrolled = -1;
        QString status;
        QStringList firstPage;
        QTimer canceller;
        canceller.setInterval(5);
        connect(&canceller, &QTimer::timeout, this, [&] {
            if (!p->btnSortCancel->isVisible())
                return;
            canceller.stop();
            modal = QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName() : QString();
            status = p->spStatus->text();
            for (int r = 0; r < qMin(3, p->Model->rowCount()); ++r)
                firstPage << RowText(p, r);
            p->gtvList->setCurrentIndex(p->Model->index(0, 0));
            QTest::keyClick(p->gtvList, Qt::Key_End, Qt::ControlModifier);
            currentAfterKey = p->gtvList->currentIndex().row();
            scrolled = p->gtvList->verticalScrollBar()->value();
            QTest::mouseClick(p->btnSortCancel, Qt::LeftButton);
        });
        canceller.start();
        p->Header->setSortIndicator(p->Model->ColumnIndex(QStringLiteral("LC_NAME")), Qt::DescendingOrder);
        canceller.stop();
        QCOMPARE(modal, QString());
        QCOMPARE(status, siText(QStringLiteral("THistoryPanel"), QStringLiteral("strSortProgress")));
        QCOMPARE(firstPage.size(), 3);
        QVERIFY2(firstPage != plain.mid(0, 3), qPrintable(firstPage.join(QLatin1Char(' '))));
        QCOMPARE(currentAfterKey, HistoryBlockRows - 1);
        QVERIFY(scrolled > 0);
        // The order before, whole.
        QVERIFY(!p->btnSortCancel->isVisible());
        QCOMPARE(p->Header->sortIndicatorSection(), sortedBefore);
        QCOMPARE(p->State.FSQLOrderStr.isEmpty(), before.isEmpty());
        QCOMPARE(p->Model->rowCount(), int(count));
        QStringList shown;
        for (int r = 0; r < HistoryBlockRows; ++r)
            shown << RowText(p, r);
        QCOMPARE(shown, plain);
        QCOMPARE(p->spStatus->text(), statusBefore);
        QCOMPARE(boxes.count(), 0);
    }

    // The values a column's filter offers are those of the records the list holds,
    // the search's moment, whatever was deleted since: the name of an intersection
    // whose records of the day were all deleted after the search is still offered,
    // and the time column's hours start at the search's first record after the
    // day's first hour and more were purged.
    void filterListsOfferTheSearchsValues_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("names, an intersection's records deleted since") << QStringLiteral("intersection");
        QTest::newRow("hours, the first hour purged since") << QStringLiteral("purge");
    }
    void filterListsOfferTheSearchsValues()
    {
        QFETCH(QString, change);
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        THistoryPanel *p = ShowAndSearch(w, kEventDay);
        QVERIFY(p);
        QStringList expected;
        int column = -1;
        if (change == QStringLiteral("intersection")) {
            column = p->Model->ColumnIndex(QStringLiteral("LC_NAME"));
            const auto names = [&] {
                QSqlQuery q(FServer.Open(QStringLiteral("reader")));
                QStringList rows;
                if (q.exec(QStringLiteral("SELECT DISTINCT I.INT_NAME FROM SCS_L_EVENT E JOIN SCS_M_INTLC I ON"
                                          " I.INT_LCNO = E.EVENT_NO WHERE E.EVENT_CREDATE BETWEEN '%1 00:00:00' AND"
                                          " '%1 23:59:59' AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96 ORDER BY 1")
                               .arg(DayText(kEventDay))))
                    while (q.next())
                        rows << q.value(0).toString();
                return rows;
            };
            expected = names();
            QVERIFY(expected.size() > 1);
            QVERIFY(FServer.Run(QStringLiteral("DELETE FROM SCS_L_EVENT WHERE EVENT_KIND = 2 AND EVENT_NO = (SELECT"
                                               " MIN(INT_LCNO) FROM SCS_M_INTLC) AND EVENT_CREDATE BETWEEN '%1"
                                               " 00:00:00' AND '%1 23:59:59';")
                                    .arg(DayText(kEventDay))
                                    .toUtf8(),
                                kDb));
            QCOMPARE(names().size(), expected.size() - 1);
        } else {
            // The day's records from 00:00:30, one every 30 s, to 23:20:00: an hour
            // each from 00:00 to 23:00. The first 200 purged leave 01:40:30 the first.
            column = 0;
            QCOMPARE(p->Model->Columns().at(column).Name, QStringLiteral("EVENT_CREDATE"));
            for (int h = 0; h < 24; ++h)
                expected << QStringLiteral("31-05-20, %1:00 ~ %2:00")
                                .arg(h, 2, 10, QLatin1Char('0'))
                                .arg((h + 1) % 24, 2, 10, QLatin1Char('0'));
            QVERIFY(Write(kEventDay, QStringLiteral("purge"), 200));
        }
        QStringList offered;
        for (const THistoryFilterEntry &e : p->FilterEntries(column))
            if (e.Filter.Kind != THistoryFilter::fkNull)
                offered << e.Text;
        if (change == QStringLiteral("intersection"))
            offered.sort();
        QCOMPARE(offered, expected);
        QCOMPARE(boxes.count(), 0);
    }

    // Many records a second, written into seconds the list has already read: in sight,
    // above the rows in sight (held in memory), below them (read ahead), at the top,
    // and into new seconds, while the operator pages, jumps and drags the thumb,
    // unsorted and sorted. After each step every row in sight is a record of the
    // database, once, in its order, none of the search's records left out between
    // them; the status pane names the rows of the grid and, once the list has counted
    // the database again, how many records it holds beyond them. Read to its end, the
    // list shows each record once in its order, and those it does not show are the
    // ones the status pane counts.
    void recordsWrittenIntoSecondsAlreadyRead_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("steps");
        const QString events = QStringLiteral("event history");
        QTest::newRow("into the top second, paged to the end") << events << QStringLiteral("sec top 120;home;pgdn 250");
        QTest::newRow("into the second in sight after PageDown and PageUp")
            << events << QStringLiteral("pgdn 5;pgup 5;sec sight 120;pgdn 5;pgup 5;end;home");
        QTest::newRow("into a second read ahead after Ctrl+Home, then new seconds")
            << events << QStringLiteral("pgdn 8;home;sec below 120;new 120;pgdn 12;pgup 12;home");
        QTest::newRow("a second read, the thumb, another, new seconds, Ctrl+Home, Ctrl+End")
            << events << QStringLiteral("sec below 120;thumb 30;sec sight 120;new 200;home;end;home");
        QTest::newRow("above the rows in sight, held")
            << events << QStringLiteral("thumb 50;pgdn 4;sec above 120;pgup 6;thumb 50;pgdn 3");
        QTest::newRow("above the rows in sight, paged back to them a page at a time")
            << events << QStringLiteral("home;pgdn 10;sec above 120;pgdn 4;pgup 1;pgup 1;pgup 1;pgup 1;pgup 1;pgup 1");
        QTest::newRow("into the second a block ends in, paged over it")
            << events << QStringLiteral("sec cut 120;pgdn 5;pgup 8;home;pgdn 8");
        QTest::newRow("new seconds while the list stays at its top")
            << events << QStringLiteral("new 4500;pgdn 1;pgup 1;end;home");
        QTest::newRow("sorted by name, written after the sort")
            << events << QStringLiteral("sort;new 300;sec sight 50;pgdn 3;end;home");
        QTest::newRow("sorted by name, in sight, above and below")
            << events << QStringLiteral("sort;thumb 40;sec sight 60;sec above 60;sec below 60;pgdn 5;pgup 10;end;home");
        // The detector history: late reports into minutes already read.
        const QString detectors = QStringLiteral("detector history");
        QTest::newRow("detectors: in sight, above, below, paged")
            << detectors
            << QStringLiteral("pgdn 5;pgup 5;sec sight 9;sec above 9;sec below 9;pgdn 3;pgup 6;home;pgdn 3;pgup 3");
        QTest::newRow("detectors: read ahead, the thumb, new minutes, Ctrl+End, Ctrl+Home")
            << detectors << QStringLiteral("sec below 9;thumb 30;sec sight 9;new 200;pgup 2;end;home;pgdn 120");
        QTest::newRow("detectors: into the minute a block ends in, paged over it")
            << detectors << QStringLiteral("sec cut 9;pgdn 5;pgup 8;home;pgdn 8");
        QTest::newRow("detectors: sorted by number, late reports")
            << detectors << QStringLiteral("sort;sec sight 9;new 100;end;home");
    }
    void recordsWrittenIntoSecondsAlreadyRead()
    {
        QFETCH(QString, window);
        QFETCH(QString, steps);
        ScriptedMsgDlg boxes;
        // The window searched, its records in its order, the column it is sorted by,
        // and the administrator's writes.
        std::unique_ptr<QWidget> w;
        THistoryPanel *p = nullptr;
        std::function<QStringList(bool)> plainKeys;
        std::function<bool(const QString &, int)> write;
        QString sortColumn;
        if (window == QStringLiteral("event history")) {
            auto *events = new TfrmEventHistory;
            w.reset(events);
            p = ShowAndSearch(*events, kCrowdDay);
            plainKeys = [this](bool sorted) { return PlainKeys(sorted); };
            write = [this](const QString &at, int n) { return WriteCrowd(at, n); };
            sortColumn = QStringLiteral("LC_NAME");
        } else {
            auto *detectors = new TfrmTFDT_HS(nullptr);
            w.reset(detectors);
            detectors->resize(1000, 700);
            detectors->show();
            QVERIFY(QTest::qWaitForWindowExposed(detectors));
            detectors->SetTCDV_ID(DetectorLc());
            p = detectors->Panel();
            p->edtFromYmd->setDate(kDetectorDay);
            p->edtFromHms->setTime(QTime(0, 0, 0));
            p->edtToYmd->setDate(kDetectorDay);
            p->edtToHms->setTime(QTime(23, 59, 59));
            detectors->actSearch->trigger();
            plainKeys = [this](bool sorted) { return PlainDetectorKeys(sorted); };
            write = [this](const QString &at, int n) { return WriteDetectors(at, n); };
            sortColumn = QStringLiteral("TFDT_NO");
        }
        QVERIFY(p && p->HasRows());
        // The list holds the records of the search's moment; a sort orders them.
        const QStringList searched = plainKeys(false);
        const QStringList searchedSorted = plainKeys(true);
        QCOMPARE(p->Model->rowCount(), int(searched.size()));
        bool sorted = false;
        const auto plain = [&] { return sorted ? searchedSorted : searched; };
        const auto written = [] { return QSet<QString>(); };
        // The status pane: the records of the search, and how the database differs now.
        const auto status = [&] {
            const QString want = QString::number(searched.size()) + KIT_T(T_SearchResultMsg);
            const QString text = p->spStatus->text();
            if (!text.startsWith(want))
                return QStringLiteral("'%1' does not start with '%2'").arg(text, want);
            return NoteWrong(p, searched, plainKeys(false));
        };
        p->gtvList->setFocus();
        for (const QString &step : steps.split(QLatin1Char(';'))) {
            const QString what = step.section(QLatin1Char(' '), 0, 0);
            const QString where = step.section(QLatin1Char(' '), 1, 1);
            const int n = step.section(QLatin1Char(' '), -1).toInt();
            if (what == QStringLiteral("sec")) {
                // The second of a row the list has read.
                const QString key = KeyText(p, RowNear(p, where));
                QVERIFY2(!key.isEmpty(), qPrintable(step));
                QVERIFY(write(key.left(14), n));
            } else if (what == QStringLiteral("new")) {
                QVERIFY(write(QString(), n));
            } else if (what == QStringLiteral("sort")) {
                ClickHeader(p, sortColumn);
                QVERIFY(!p->State.SortTable.isEmpty());
                sorted = true;
                p->gtvList->setFocus();
            } else {
                Move(p, what, n);
            }
            // The row at the top of the sight as the move left it, drawn from the rows
            // held (below the list's first row): it stays there while the blocks the
            // move asked for are read again and take the records written into them.
            const int topAt = p->gtvList->rowAt(0);
            const QVector<QVariant> topRow = topAt > 0 ? p->Model->HeldRow(topAt) : QVector<QVariant>();
            ShownKeys(p);
            QTRY_VERIFY_WITH_TIMEOUT(p->Model->ReadsPendingForTest() == 0, 30000);
            if (!topRow.isEmpty()) {
                const QVector<QVariant> now = p->Model->HeldRow(p->gtvList->rowAt(0));
                const int key = p->Model->ColumnIndex(QStringLiteral("KEYVALUE"));
                QVERIFY2(now == topRow,
                         qPrintable(QStringLiteral("%1: the top row in sight was '%2', now '%3'")
                                        .arg(step, topRow.value(key).toString(), now.value(key).toString())));
            }
            const QStringList shown = ShownKeys(p);
            const QString wrong = NotInOrder(shown, plain(), written());
            QVERIFY2(wrong.isEmpty(), qPrintable(step + QStringLiteral(": ") + wrong));
            // Once the list has counted the database again.
            QTRY_VERIFY2_WITH_TIMEOUT(status().isEmpty(), qPrintable(step + QStringLiteral(": ") + status()), 30000);
        }
        // The whole list read from its top, its first blocks read again.
        const QStringList all = KeysFromTheTop(p);
        QCOMPARE(Twice(all), QStringList());
        const QString wrong = NotInOrder(all, plain(), written());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(all, plain());
        QTRY_VERIFY2_WITH_TIMEOUT(status().isEmpty(), qPrintable(status()), 30000);
        QCOMPARE(boxes.count(), 0);
    }

    // A centre logs one event of one intersection many times in one second: records
    // alike in every column, which no key tells apart. A day of them (150 a second, so
    // that blocks end within a second's records, read down and up from a jump), and
    // more of them written into seconds the list has read (in sight, read ahead below,
    // held above) while the operator pages, jumps and drags the thumb: after each step the rows in sight follow the
    // list's order, and no second shows fewer records than the search found nor more
    // than the database holds; read to its end, the list shows each second's records
    // as many times as the database holds them, but for those the status pane counts.
    void recordsAlikeInOneSecond_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("searched, paged to the end and back") << QStringLiteral("pgdn 30;pgup 8;end;home");
        QTest::newRow("searched, paged up from the end and from the middle")
            << QStringLiteral("end;pgup 40;thumb 60;pgup 20;home");
        QTest::newRow("more in the second in sight") << QStringLiteral("pgdn 3;alike sight 120;pgdn 3;pgup 6;end;home");
        QTest::newRow("more in a second read ahead") << QStringLiteral("alike below 120;pgdn 10;pgup 4;home");
        QTest::newRow("more in a second held above")
            << QStringLiteral("thumb 50;pgdn 2;alike above 120;pgup 5;thumb 50;home");
        QTest::newRow("sorted by name, more in sight") << QStringLiteral("sort;pgdn 4;alike sight 60;end;home");
    }
    void recordsAlikeInOneSecond()
    {
        QFETCH(QString, steps);
        const QDate day(2031, 5, 27);
        const QString lc = QStringLiteral("(SELECT MIN(INT_LCNO) FROM SCS_M_INTLC)");
        const auto write = [&](const QString &at, int n) {
            return FServer.Run(QStringLiteral("INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL,"
                                              " EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) SELECT %1, 2, 2, %2,"
                                              " 1, 7, 'alike' FROM seq_1_to_%3 s;")
                                   .arg(at, lc)
                                   .arg(n)
                                   .toUtf8(),
                               kDb);
        };
        QVERIFY(FServer.Run(QStringLiteral("DELETE FROM SCS_L_EVENT WHERE EVENT_CREDATE BETWEEN '%1 00:00:00' AND"
                                           " '%1 23:59:59';")
                                .arg(DayText(day))
                                .toUtf8(),
                            kDb));
        QVERIFY(write(QStringLiteral("TIMESTAMP('%1 07:00:00') + INTERVAL s.seq MOD 12 SECOND").arg(DayText(day)),
                      12 * 150));
        const auto keys = [&] {
            return PlainRows(day, false,
                             QStringLiteral("CONCAT_WS('|', DATE_FORMAT(E.EVENT_CREDATE, '%Y%m%d%H%i%s'), E.EVENT_CODE,"
                                            " E.EVENT_ALL, E.EVENT_NO, E.EVENT_VALUE)"));
        };
        const auto counted = [](const QStringList &rows) {
            QMap<QString, int> n;
            for (const QString &r : rows)
                ++n[r];
            return n;
        };
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        THistoryPanel *p = ShowAndSearch(w, day);
        QVERIFY(p);
        const QStringList atSearch = keys();
        const QMap<QString, int> searched = counted(atSearch);
        QCOMPARE(p->Model->rowCount(), 12 * 150);
        // Each second's rows against the search's and the database's, and the rows in
        // the list's order (newest first); empty when they are.
        const auto wrong = [&](const QStringList &shown) {
            const QMap<QString, int> seen = counted(shown);
            for (auto it = seen.cbegin(); it != seen.cend(); ++it)
                if (it.value() > searched.value(it.key()))
                    return QStringLiteral("'%1' shown %2 times, the search found %3")
                        .arg(it.key())
                        .arg(it.value())
                        .arg(searched.value(it.key()));
            for (int i = 1; i < shown.size(); ++i)
                if (shown.at(i) > shown.at(i - 1))
                    return QStringLiteral("row %1 '%2' after '%3'").arg(i).arg(shown.at(i), shown.at(i - 1));
            return QString();
        };
        const auto status = [&] {
            const QString text = p->spStatus->text();
            if (!text.startsWith(QString::number(atSearch.size()) + KIT_T(T_SearchResultMsg)))
                return QStringLiteral("'%1' does not name %2 rows").arg(text).arg(atSearch.size());
            return NoteWrong(p, atSearch, keys());
        };
        p->gtvList->setFocus();
        for (const QString &step : steps.split(QLatin1Char(';'))) {
            const QString what = step.section(QLatin1Char(' '), 0, 0);
            const QString where = step.section(QLatin1Char(' '), 1, 1);
            const int n = step.section(QLatin1Char(' '), -1).toInt();
            if (what == QStringLiteral("alike")) {
                const QString key = KeyText(p, RowNear(p, where));
                QVERIFY2(!key.isEmpty(), qPrintable(step));
                const QString time = QDateTime::fromString(key.left(14), QStringLiteral("yyyyMMddHHmmss"))
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                QVERIFY(write(QStringLiteral("TIMESTAMP('%1')").arg(time), n));
            } else if (what == QStringLiteral("sort")) {
                ClickHeader(p, QStringLiteral("LC_NAME"));
                QVERIFY(!p->State.SortTable.isEmpty());
                p->gtvList->setFocus();
            } else {
                Move(p, what, n);
            }
            ShownKeys(p);
            QTRY_VERIFY_WITH_TIMEOUT(p->Model->ReadsPendingForTest() == 0, 30000);
            const QString bad = wrong(ShownKeys(p));
            QVERIFY2(bad.isEmpty(), qPrintable(step + QStringLiteral(": ") + bad));
            QTRY_VERIFY2_WITH_TIMEOUT(status().isEmpty(), qPrintable(step + QStringLiteral(": ") + status()), 30000);
        }
        // The whole list read from its top, its first blocks read again.
        const QStringList all = KeysFromTheTop(p);
        QVERIFY2(wrong(all).isEmpty(), qPrintable(wrong(all)));
        // Each second shows the records the search found, as many times.
        QCOMPARE(counted(all), searched);
        QCOMPARE(all.size(), p->Model->rowCount());
        QTRY_VERIFY2_WITH_TIMEOUT(status().isEmpty(), qPrintable(status()), 30000);
        QCOMPARE(boxes.count(), 0);
    }

    // A list of more rows than go into the grid at once, looked at near its end and
    // then sorted or searched again: the grid, still scrolled there, is drawn as each
    // step of the new count goes in and asks for rows far into the span that takes
    // them. Every jump then shows the records the plain read holds at those rows,
    // exactly there (also where several records share a second, and where the thumb
    // drops farther from both ends than a place read along the index, in a day whose
    // records do not lie evenly over its hours).
    void jumpsAfterTheCountWentIn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("morning"); // two thirds of the records before 06:00
        QTest::newRow("sorted by name after Ctrl+End") << QStringLiteral("end sort") << kBusy << false;
        QTest::newRow("sorted by name after the thumb at three quarters")
            << QStringLiteral("thumb sort") << kBusy << false;
        QTest::newRow("searched again after Ctrl+End") << QStringLiteral("end search") << kBusy << false;
        QTest::newRow("the thumb far from what is read, 600,000 records crowded into the morning")
            << QStringLiteral("jumps") << 600000 << true;
    }
    void jumpsAfterTheCountWentIn()
    {
        QFETCH(QString, how);
        QFETCH(int, records);
        QFETCH(bool, morning);
        const int early = records / 3 * 2;
        const QString second = morning
            ? QStringLiteral("IF(s.seq < %1, s.seq * 21600 DIV %1, 21600 + (s.seq - %1) * 64799 DIV %2)")
                  .arg(early)
                  .arg(records - early)
            : QStringLiteral("s.seq * 86399 DIV %1").arg(records);
        QVERIFY(FServer.Run(
            QStringLiteral(
                "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, "
                "EVENT_DESC) SELECT TIMESTAMP('%1 00:00:00') + INTERVAL (%2) SECOND, 2, 2,"
                " l.INT_LCNO, 1, s.seq, 'busy' FROM seq_0_to_%3 s JOIN (SELECT INT_LCNO, ROW_NUMBER() OVER"
                " (ORDER BY INT_LCNO) - 1 AS N, COUNT(*) OVER () AS C FROM SCS_M_INTLC) l ON l.N = s.seq MOD l.C;")
                .arg(DayText(kBusyDay), second)
                .arg(records - 1)
                .toUtf8(),
            kDb));
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        THistoryPanel *p = ShowAndSearch(w, kBusyDay);
        QVERIFY(p);
        QCOMPARE(p->Model->rowCount(), records);
        QScrollBar *bar = p->gtvList->verticalScrollBar();
        p->gtvList->setFocus();
        // "jumps": the search's list as it is, its first block alone read (the thumb at
        // the middle then drops farther from both ends of what is read than a place
        // read along the index).
        const bool jumpsOnly = how == QStringLiteral("jumps");
        if (how.startsWith(QStringLiteral("thumb")))
            bar->setValue(int(qint64(bar->maximum()) * 3 / 4));
        else if (!jumpsOnly)
            QTest::keyClick(p->gtvList, Qt::Key_End, Qt::ControlModifier);
        ShownRows(p);
        // The grid drawn at the end of the rows it held before the third step of the
        // count went in (nearer the span's far end than its start), and the reads that
        // asked for taken before the next step, as a window's thread free between the
        // steps draws a grid left at its end.
        const QMetaObject::Connection drawn
            = connect(p->Model, &QAbstractItemModel::rowsInserted, p, [p](const QModelIndex &, int first, int last) {
                  if (last - first < THistoryListModel::SpanStepRows / 2 || first < 2 * THistoryListModel::SpanStepRows)
                      return; // a block read, or an earlier step of the count
                  p->gtvList->doItemsLayout();
                  p->gtvList->scrollTo(p->Model->index(first - 1, 0), QAbstractItemView::PositionAtBottom);
                  p->gtvList->viewport()->repaint();
                  QTRY_VERIFY_WITH_TIMEOUT(p->Model->ReadsPendingForTest() == 0, 30000);
              });
        const bool sorted = how.endsWith(QStringLiteral("sort"));
        if (sorted) {
            ClickHeader(p, QStringLiteral("LC_NAME"));
            QVERIFY(!p->State.SortTable.isEmpty());
        } else if (!jumpsOnly) {
            w.btnSearch->click();
        }
        disconnect(drawn);
        const QStringList plain = Plain(kBusyDay, sorted);
        QCOMPARE(plain.size(), records);
        QCOMPARE(p->Model->rowCount(), records);
        // Each record stands at its own row: an ordered copy numbers them one by one,
        // the default order finds a far place along its index.
        const int slack = 0;
        // The rows in sight once the count went in, then after each jump.
        QString wrong = NotAtTheirRows(p, plain, slack);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        p->gtvList->setFocus();
        for (const int at : jumpsOnly ? QList<int>{50, 25, 75, 0, -1} : QList<int>{-1, 50, 75, 25, 90, 0}) {
            if (at < 0)
                QTest::keyClick(p->gtvList, Qt::Key_End, Qt::ControlModifier);
            else if (at == 0)
                QTest::keyClick(p->gtvList, Qt::Key_Home, Qt::ControlModifier);
            else
                bar->setValue(int(qint64(bar->maximum()) * at / 100));
            wrong = NotAtTheirRows(p, plain, slack);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 (the thumb at %2%)").arg(wrong).arg(at)));
        }
        QCOMPARE(p->Model->rowCount(), records);
        QCOMPARE(boxes.count(), 0);
    }

    // A search of a day nothing was written into yet, left shown while the centre
    // writes into it: the status pane says that the search found nothing and, once
    // the list has counted the database again, how many records it holds since;
    // a search then shows them, and the note goes.
    void searchThatFoundNothingSaysWhatWasWrittenSince_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("none");
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("found");
        QTest::newRow("Korean") << int(TsiLangDispatcher::LangKorean) << QStringLiteral("검색결과가 없습니다.")
                                << QStringLiteral("지금 데이터베이스에는 레코드가 25건 더 있습니다 (")
                                << QStringLiteral("25개의 행이 검색되었습니다.");
        QTest::newRow("English") << int(TsiLangDispatcher::LangEnglish) << QStringLiteral("No result.")
                                 << QStringLiteral("The database now holds 25 more records (checked ")
                                 << QStringLiteral("25 records found.");
    }
    void searchThatFoundNothingSaysWhatWasWrittenSince()
    {
        QFETCH(int, language);
        QFETCH(QString, none);
        QFETCH(QString, since);
        QFETCH(QString, found);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        const auto korean
            = qScopeGuard([] { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); });
        const QDate quiet(2031, 5, 30);
        ScriptedMsgDlg boxes;
        TfrmEventHistory w;
        QVERIFY(!ShowAndSearch(w, quiet));
        THistoryPanel *p = w.Panel(etIntersection);
        QCOMPARE(p->spStatus->text(), none);
        QVERIFY(Write(quiet, QStringLiteral("new"), 25));
        QTRY_VERIFY2_WITH_TIMEOUT(p->spStatus->text().startsWith(none + QStringLiteral("  ") + since),
                                  qPrintable(p->spStatus->text()), 30000);
        w.btnSearch->click();
        QVERIFY(p->HasRows());
        QCOMPARE(p->Model->rowCount(), 25);
        QVERIFY2(p->spStatus->text().startsWith(found), qPrintable(p->spStatus->text()));
        QVERIFY2(!p->spStatus->text().contains(since), qPrintable(p->spStatus->text()));
        QCOMPARE(boxes.count(), 0);
    }

    // Records written after the search: the export reads the list's snapshot, the
    // records the grid shows, sorted or not, and says nothing of another moment.
    void exportHoldsTheSearchsRecords_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("unsorted") << false;
        QTest::newRow("sorted by name") << true;
    }
    void exportHoldsTheSearchsRecords()
    {
        QFETCH(bool, sorted);
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        QTemporaryDir dir;
        TfrmEventHistory w;
        w.show();
        THistoryPanel *p = SearchDay(w, kEventDay);
        if (sorted)
            ClickHeader(p, QStringLiteral("LC_NAME"));
        QVERIFY(Write(kEventDay, QStringLiteral("new"), 25));
        QVERIFY(Write(kEventDay, QStringLiteral("purge"), 5));
        files.enqueue(dir.filePath(QStringLiteral("live.xlsx")));
        boxes.setDefaultAnswerForTest(mrNo);
        w.actExport->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_FileOpenMsg));
    }
};

QTEST_MAIN(TestHistoryLiveList)
#include "tst_history_live_list.moc"
