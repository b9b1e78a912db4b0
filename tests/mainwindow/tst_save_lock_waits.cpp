// Every window of the console that saves rows, while another console holds them
// locked: another connection holds every row of the centre's master tables (the
// tables the operator's windows write) locked, as its own save would, over the time
// a statement of the window's connection may wait for the server; this console edits
// a row and saves. The save waits, the window's event loop turning meanwhile (a
// timer of its thread fires while the save waits for the lock), its progress window
// says "다른 콘솔이 저장하는 중입니다", nothing is called a lost connection, and once
// the other console lets go the row is stored ("저장되었습니다."), as a window that
// loads afresh reads it. Cancel while it waits: nothing is stored, the save is said
// to have failed (never a lost connection) and the edit stays in the grid. The
// longest turn of the window's thread while the save waits is printed.
//
// The windows come from the main window's action table and the registry of window
// classes; a window that saves no rows of a grid is named with the reason in
// NotSaved, every other window must run the whole case. The windows are shared
// among several runs of the program (SC_ROW_SHARE=k/n: the k-th of n shares, each
// on a database of its own); without it one run takes them all.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

#include "ArrowPage.h"
#include "ConsoleUnderTest.h"
#include "QuietMapPage.h"
#include "RcCtrlDb.h"
#include "SavedRowEdit.h"
#include "TwoConsoles.h"
#include "TestDb.h"
#include "TestDbAdmin.h"
#include "core/frames/untBaseGrid.h"
#include "intersection/CopyData.h"
#include "intersection/untCopyData.h"
#include "intersection/untTCDV_E_PhaseMvmt.h"
#include "windowkit/MapPageLink.h"
#include "network/PPCLinkUnit.h"
#include "transfer/untTCDV_C_DBUpDn.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"

namespace {

using namespace SavedRowEdit;

constexpr int kGroup = 2;
constexpr int kLc = 41;
// A bound on the waits for a window's rows or a save, only so that one that never
// comes ends the wait; a loaded machine stays far within it.
constexpr int kWaitMs = 60000;
const QString kOtherSaving = QStringLiteral("다른 콘솔이 저장하는 중입니다");
const QString kSaved = QStringLiteral("저장되었습니다.");
const QString kSaveFailed = QStringLiteral("저장중 문제가 발생했습니다.");

// The share of the windows this run takes: {k, n}, k counted from 1 ({1, 1}: all).
std::pair<int, int> RowShare()
{
    const QStringList parts = qEnvironmentVariable("SC_ROW_SHARE").split(QLatin1Char('/'));
    const int share = parts.value(0).toInt();
    const int shares = parts.value(1).toInt();
    return share >= 1 && share <= shares ? std::pair{share, shares} : std::pair{1, 1};
}

QByteArray Database()
{
    const auto [share, shares] = RowShare();
    return shares > 1 ? QByteArray("tst_save_lock_waits_") + QByteArray::number(share)
                      : QByteArray("tst_save_lock_waits");
}

// Another console, on a connection of its own, holds every row of the master tables
// locked (and the gaps between them, so that no row is added either) until
// Release(). Read by the administrative connection meanwhile: Waiting, whether a
// statement of another connection waits for one of those locks now, and Waits, how
// many such waits ended (a save that waits a second at a time runs again after each).
class TOtherConsoleLocks
{
public:
    explicit TOtherConsoleLocks(const QString &db) : FDb(db)
    {
        FThread = std::thread([this] { Run(); });
    }
    ~TOtherConsoleLocks()
    {
        FRelease = true;
        FThread.join();
    }
    std::atomic<bool> Held{false};
    std::atomic<bool> Waiting{false};
    std::atomic<int> Waits{0};
    std::atomic<int> Tables{0};
    void Release() { FRelease = true; }

private:
    void Run()
    {
        const QString own = QStringLiteral("locks_other"), admin = QStringLiteral("locks_admin");
        {
            QSqlDatabase db = TestDb::open(FDb, own);
            QSqlDatabase look = TestDb::openAdmin(FDb, admin);
            QSqlQuery lock(db), q(look);
            QStringList tables;
            q.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND "
                                  "TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME LIKE 'SCS\\_M\\_%'")
                       .arg(FDb));
            while (q.next())
                tables << q.value(0).toString();
            lock.exec(QStringLiteral("START TRANSACTION"));
            for (const QString &t : std::as_const(tables))
                if (lock.exec(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 FOR UPDATE) AS held").arg(t)))
                    ++Tables;
            QSqlQuery id(db);
            const QString mine
                = id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next() ? id.value(0).toString() : QString();
            Held = true;
            // A statement waiting for a row lock is listed as running: one of another
            // session that ran half a second or more waited; it gave up (or got the
            // lock) when it is listed no more or its time went back.
            QHash<QString, qint64> running;
            const QDeadlineTimer bound(180000);
            while (!FRelease && !bound.hasExpired()) {
                bool waiting = false;
                QHash<QString, qint64> now;
                if (q.exec(QStringLiteral("SELECT ID, TIME_MS FROM information_schema.PROCESSLIST WHERE DB = '%1' AND "
                                          "COMMAND IN ('Query', 'Execute') AND ID <> CONNECTION_ID() AND ID <> %2")
                               .arg(FDb, mine)))
                    while (q.next()) {
                        const qint64 ms = qint64(q.value(1).toDouble());
                        waiting = waiting || ms >= kWaitedMs;
                        now.insert(q.value(0).toString(), ms);
                    }
                for (auto it = running.cbegin(); it != running.cend(); ++it)
                    if (it.value() >= kWaitedMs && now.value(it.key(), -1) < it.value())
                        ++Waits;
                running = now;
                Waiting = waiting;
                QThread::msleep(20);
            }
            Waiting = false;
            lock.exec(QStringLiteral("COMMIT"));
        }
        QSqlDatabase::removeDatabase(own);
        QSqlDatabase::removeDatabase(admin);
    }
    static constexpr qint64 kWaitedMs = 500;
    const QString FDb;
    std::atomic<bool> FRelease{false};
    std::thread FThread;
};

// Waits of a second each that the other console lets the save make before it lets
// go: longer than a statement of the window's connection may wait for the server.
constexpr int kWaitsOverTheLimit = kDbStatementTimeoutSeconds + 2;

// The windows that save no rows of a grid, and why. Every other window must run
// the whole case.
const QHash<QString, QString> &NotSaved()
{
    static const QString view = QStringLiteral("a live view, history, report or picker: nothing is saved");
    static const QString network = QStringLiteral(
        "the road network's editors save on a worker of their own, waiting for the network's lock (their own tests)");
    static const QHash<QString, QString> classes{
        {"TFormSaTool",
         QStringLiteral("writes the outlines of a workbook the operator loads (a file): its DB Insert is an edit "
                        "session's save, which the copy windows and the group editor run here")},
    };
    static const QHash<QString, QString> all = [] {
        QHash<QString, QString> out = classes;
        for (const QString &cls : TwoConsoles::Views())
            out.insert(cls, view);
        for (const QString &cls : TwoConsoles::NetworkEditors())
            out.insert(cls, network);
        return out;
    }();
    return all;
}

// A copy window's case: the rows of the first table of an option, from the stored
// group or intersection with the most of them to another stored one, whose rows of
// that table are deleted first.
struct TCopyCase
{
    QString Table, KeyColumn;
    int Source = 0, Target = 0, Option = -1;
    QString Count(int number) const
    {
        return TwoConsoles::Column(
                   Database().constData(),
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(Table, KeyColumn).arg(number))
            .value(0);
    }
};

TCopyCase CopyCase(const QString &windowClass)
{
    const bool group = windowClass == QLatin1String("TFormCopyGroup");
    const CopyData::TCopyKind &kind = group ? CopyData::GroupKind() : CopyData::IntersectionKind();
    TCopyCase c;
    c.KeyColumn = kind.KeyColumn;
    const QStringList numbers = TwoConsoles::Column(
        Database().constData(),
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 > 0 ORDER BY %1").arg(kind.KeyColumn, kind.MasterTable));
    for (int k = 2; k <= kind.OptionCount() && c.Option < 0; ++k) {
        c.Table = kind.Tables[k].value(0);
        if (c.Table == kind.MasterTable)
            continue;
        // the stored number with the most rows of the table, to the first other one
        c.Source = TwoConsoles::Column(Database().constData(),
                                       QStringLiteral("SELECT %1 FROM %2 WHERE %1 > 0 GROUP BY %1 ORDER BY COUNT(*) "
                                                      "DESC, %1 LIMIT 1")
                                           .arg(kind.KeyColumn, c.Table))
                       .value(0)
                       .toInt();
        for (const QString &n : numbers)
            if (n.toInt() != c.Source) {
                c.Target = n.toInt();
                break;
            }
        if (c.Source > 0 && c.Target > 0 && numbers.contains(QString::number(c.Source)))
            c.Option = k;
    }
    return c;
}

} // namespace

class TestSaveLockWaits : public QObject, public TConsoleUnderTest
{
    Q_OBJECT
    TCopyCase FCopy; // the copy window's case under way
    std::shared_ptr<TArrowPage> FArrowPage; // the movement editor's page
    QString FArrow; // the arrow the movement editor's case moves
    // The centre server's controller database, which answers the controller database
    // window's uploads.
    std::unique_ptr<rcsim::ControllerDb> FControllers;
    int FUploadGroup = 0; // the group whose weekly plan the upload's save stores

    // A window of the class made as its opener makes it, on the selection, shown; a
    // window its opener hands no intersection is given it as the operator types it.
    QWidget *NewWindow(const QString &windowClass)
    {
        const int lc = TwoConsoles::LcOf(windowClass, kLc);
        QWidget *w = CreateWindow(windowClass, lc);
        QCoreApplication::processEvents();
        auto *box = w ? w->findChild<QLineEdit *>(QStringLiteral("edtTCDV")) : nullptr;
        if (box && box->isEnabled() && box->text().trimmed().isEmpty()) {
            QTest::keyClicks(box, QString::number(lc));
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        return w;
    }

    TGridView *LoadedGrid(QWidget *w) { return SavedRowEdit::LoadedGrid(w, kWaitMs); }

    // Edits a window that saves no rows of a grid (a copy window, the intersection
    // monitor's memo, the movement editor's arrows) as the operator does: what its
    // save stores, and its save action in *save. Empty for a window whose grid the
    // case edits.
    QString EditOwn(const QString &windowClass, QWidget *w, QAction **save)
    {
        if (auto *arrows = qobject_cast<TfrmTCDV_E_PhaseMvmt *>(w)) {
            // the stored arrows drawn on the page, the first dragged; Save asks the
            // page for the arrows' points
            arrows->btnSearchClick();
            if (!FArrowPage || arrows->MvmtListForTest().isEmpty())
                return QStringLiteral("no arrow drawn on the page");
            FArrow = arrows->MvmtListForTest().first();
            FArrowPage->AnyArrow = QStringLiteral("37.%1").arg(QDateTime::currentMSecsSinceEpoch() % 1000000);
            arrows->PageMessage(TMapPageLink::PageDirtyMessage(), {});
            *save = new QAction(w);
            connect(*save, &QAction::triggered, arrows->btnSave, &QPushButton::click);
            return FArrowPage->AnyArrow;
        }
        if (auto *copy = qobject_cast<TFormCopyBase *>(w)) {
            const TCopyCase c = FCopy = CopyCase(windowClass);
            if (c.Option < 0)
                return QStringLiteral("no option with rows to copy");
            if (!TwoConsoles::Exec(
                    QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(c.Table, c.KeyColumn).arg(c.Target)))
                return QStringLiteral("the target's rows are not deleted");
            copy->nedtSrc->setText(QString::number(c.Source));
            copy->nedtDest->setText(QString::number(c.Target));
            copy->btnOptions[c.Option - 1]->click();
            *save = copy->actCopy;
            return c.Count(c.Source) + QStringLiteral(" rows");
        }
        if (const QString sent = SendOwn(w, save); !sent.isNull())
            return sent;
        if (auto *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("edtMemo"))) {
            const QString text = QStringLiteral("memo %1").arg(QDateTime::currentMSecsSinceEpoch());
            memo->setPlainText(text);
            *save = w->findChild<QAction *>(QStringLiteral("actSaveMemo"));
            return text;
        }
        return QString();
    }

    // Saves of what a window was handed rather than edited, as it is handed over:
    // the priority route editor's page sends direction A's route of one link of the
    // city at a length of its own, and the controller database window uploads the
    // controller's weekly plan from the centre server (each one's stored rows
    // deleted first). What the save stores, and the save in *save; a null text for
    // another window.
    QString SendOwn(QWidget *w, QAction **save)
    {
        if (auto *route = qobject_cast<TPPCLinkForm *>(w)) {
            const QString link
                = TwoConsoles::Column(Database().constData(), QStringLiteral("SELECT MIN(LINK_ID) FROM SCS_M_LINK"))
                      .value(0);
            if (link.isEmpty()
                || !TwoConsoles::Exec(QStringLiteral("DELETE FROM SCS_M_PPCLINK WHERE RING_SEL = 'A'; "
                                                     "DELETE FROM SCS_M_PPCLINK_DETAIL WHERE RING_SEL = 'A'")))
                return QStringLiteral("no link, or the route's rows are not deleted");
            const QString sent
                = QStringLiteral("%1|%2|1").arg(link).arg(100 + QDateTime::currentMSecsSinceEpoch() % 9000);
            auto *page = new QAction(w); // the page's save button
            connect(page, &QAction::triggered, route, [route, sent] {
                route->BrowserMessageReceived(QStringLiteral("saveToDB"),
                                              {sent + QStringLiteral("@"), QStringLiteral("A")});
            });
            *save = page;
            return sent;
        }
        auto *transfer = qobject_cast<TfrmTCDV_C_DBUpDn *>(w);
        if (!transfer)
            return QString();
        const int lc = transfer->TCDV_ID();
        FUploadGroup
            = TwoConsoles::Column(Database().constData(),
                                  QStringLiteral("SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_LCNO = %1").arg(lc))
                  .value(0)
                  .toInt();
        // the controller's weekly plan: day plans 2 to 8, Sunday to Saturday
        if (lc <= 0 || FUploadGroup <= 0
            || !FControllers->setBlock(lc, QStringLiteral("WeekPlan"), QByteArray::fromHex("02030405060708"))
            || !TwoConsoles::Exec(QStringLiteral("DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = %1").arg(FUploadGroup)))
            return QStringLiteral("no controller of a group, or its weekly plan is not set");
        transfer->UploadedKinds().Clear();
        boxes->setResponderForTest(
            [](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrYes) : int(mrOk); });
        transfer->Button(QStringLiteral("btnWeekPlanUpload"))->click();
        boxes->setResponderForTest({});
        if (!QTest::qWaitFor([&] { return transfer->UploadedKinds().Has(QStringLiteral("WeekPlan")); }, kWaitMs))
            return QStringLiteral("the weekly plan is not uploaded");
        *save = transfer->Action(QStringLiteral("actSaveUpLdWeekPlan"));
        return QStringLiteral("1:2,2:3,3:4,4:5,5:6,6:7,7:8");
    }

    // What a window of EditOwn stored, as the test's own query reads it.
    QString StoredOwn(const QString &windowClass, const QString &mine)
    {
        if (windowClass == QLatin1String("TPPCLinkForm"))
            return TwoConsoles::Column(Database().constData(),
                                       QStringLiteral("SELECT CONCAT_WS('|', LINK_ID, LINK_LEN, LINK_SEQ) FROM "
                                                      "SCS_M_PPCLINK WHERE RING_SEL = 'A' ORDER BY LINK_SEQ"))
                .join(QLatin1Char(','));
        if (windowClass == QLatin1String("TfrmTCDV_C_DBUpDn"))
            return TwoConsoles::Column(Database().constData(),
                                       QStringLiteral("SELECT CONCAT(SA_WEEK, ':', SA_DPLAN) FROM SCS_M_SAWPLAN WHERE "
                                                      "SA_NO = %1 ORDER BY SA_WEEK")
                                           .arg(FUploadGroup))
                .join(QLatin1Char(','));
        if (windowClass == QLatin1String("TFormCopyGroup") || windowClass == QLatin1String("TFormCopyInt"))
            return FCopy.Count(FCopy.Target) + QStringLiteral(" rows");
        if (windowClass == QLatin1String("TfrmTCDV_E_PhaseMvmt"))
            return TwoConsoles::Column(Database().constData(),
                                       QStringLiteral("SELECT INT_HEAD_LAT FROM SCS_M_INTPHASE WHERE INT_LCNO = %1 AND "
                                                      "INT_PLANCLSS = %2 AND INT_PHASENO = %3 AND INT_RING = %4")
                                           .arg(TwoConsoles::LcOf(windowClass, kLc))
                                           .arg(FArrow.mid(4, 1), FArrow.mid(5, 1), FArrow.mid(6, 1)))
                .value(0);
        const QString stored
            = TwoConsoles::Column(Database().constData(),
                                  QStringLiteral("SELECT INT_COMMENTS FROM SCS_M_INTLC WHERE INT_LCNO = %1").arg(kLc))
                  .value(0);
        return stored.contains(mine) ? mine : stored;
    }

    // The cell of column `col` of the row of `key` in the class's grid as a window that
    // loads afresh shows it (empty without such a row).
    // The text of column `col` of the row stored under `key`, in a window opened
    // afresh; where the edit changed the row's key, the row whose shown cells read
    // as `shown` (the row as edited) stands for it.
    QString Stored(const QString &windowClass, const TRowKey &key, int col, const QStringList &shown = {})
    {
        QPointer<QWidget> fresh = NewWindow(windowClass);
        const auto close = qScopeGuard([&fresh] {
            if (fresh) {
                fresh->close();
                delete fresh.data();
            }
        });
        TGridView *grid = fresh ? LoadedGrid(fresh) : nullptr;
        if (!grid)
            return QString();
        const TGridModel *m = grid->GridModel();
        const int rec = RecordReadAgain(m, key, shown);
        return rec >= 0 ? m->Text(rec, col) : QString();
    }

private slots:
    void initTestCase()
    {
        const QString failed = StartConsole(Database().constData(), kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The movement editor on a page that answers its save as the arrow page does.
        TMvmtEditorHost arrows = MvmtEditorHost();
        arrows.MakePage = [this](QWidget *window, QWidget *) {
            FArrowPage = std::make_shared<TArrowPage>(window);
            return std::static_pointer_cast<IMapBridge>(FArrowPage);
        };
        arrows.StartLayerThreads = nullptr;
        SetMvmtEditorHost(arrows);
        rcsim::CtrlDbSource source;
        source.database = QString::fromLatin1(Database());
        source.port = TestDb::port();
        source.user = TestDb::user();
        source.password = TestDb::password();
        FControllers = std::make_unique<rcsim::ControllerDb>(source);
        FControllers->install(*sim);
    }

    void cleanupTestCase()
    {
        StopConsole();
        FControllers.reset();
    }

    void init()
    {
        boxes->clear();
        TWindowRegistry::CloseAllForTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every window of this run's share, the lock let go once the save has waited
    // over the limit, and the operator's Cancel while it waits.
    void everyWindowWaitsForAnotherConsolesLock_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<bool>("cancel");
        const auto [share, shares] = RowShare();
        int at = 0;
        for (const auto &[action, cls] : EveryWindow()) {
            if (at++ % shares != share - 1)
                continue;
            QTest::newRow(qPrintable(cls + QStringLiteral(": let go"))) << cls << false;
            QTest::newRow(qPrintable(cls + QStringLiteral(": cancelled"))) << cls << true;
        }
    }

    void everyWindowWaitsForAnotherConsolesLock()
    {
        QFETCH(QString, windowClass);
        QFETCH(bool, cancel);
        if (const QString why = NotSaved().value(windowClass); !why.isEmpty())
            QSKIP(qPrintable(why));
        const auto closeAll = qScopeGuard([] {
            TWindowRegistry::CloseAllForTest();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        if (TwoConsoles::Seeds().contains(windowClass))
            QVERIFY(TwoConsoles::Exec(TwoConsoles::Seeds().value(windowClass)));
        QPointer<QWidget> w = NewWindow(windowClass);
        QVERIFY2(w, "no window");
        // (a window the registry does not hold, as the controller database window, too)
        const auto closeWindow = qScopeGuard([&w] {
            if (w)
                w->close();
        });
        QAction *save = nullptr;
        QString mine = EditOwn(windowClass, w, &save);
        const bool own = save != nullptr;
        QVERIFY2(own || mine.isEmpty(), qPrintable(mine));
        TGridModel *m = nullptr;
        TRowKey key;
        QStringList edited; // the row's shown cells as edited
        int col = -1;
        if (!own) {
            TGridView *grid = LoadedGrid(w);
            QVERIFY2(grid, "no grid of saved rows holding a row read with a key");
            m = grid->GridModel();
            const int rec = TwoConsoles::KeyedRecords(m).first();
            key = m->KeyValue(rec);
            const QSet<QAction *> before = EnabledSaves(w);
            col = EditARow(m, rec, windowClass);
            QVERIFY2(col >= 0, "no cell of the row takes another value");
            mine = m->Text(rec, col);
            edited = ShownCells(m, rec);
            save = SaveAction(w, before);
        }
        QVERIFY2(save, "no save action");

        // another console holds the rows locked
        const auto locks = std::make_unique<TOtherConsoleLocks>(QString::fromLatin1(Database()));
        QVERIFY(QTest::qWaitFor([&] { return locks->Held.load(); }, kWaitMs));
        QVERIFY(locks->Tables > 0);

        boxes->clear();
        boxes->setResponderForTest(
            [](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrYes) : int(mrOk); });
        // While the save runs: the turns of the window's thread while the save waits
        // for the lock, the longest turn, and what the progress window says.
        bool saving = false, told = false;
        int turnsWhileWaiting = 0;
        qint64 longest = 0;
        QElapsedTimer sinceTurn;
        QTimer turn;
        turn.setInterval(10);
        connect(&turn, &QTimer::timeout, this, [&] {
            if (!saving)
                return;
            longest = qMax(longest, sinceTurn.restart());
            if (locks->Waiting)
                ++turnsWhileWaiting;
            for (QProgressDialog *p : w ? w->findChildren<QProgressDialog *>() : QList<QProgressDialog *>()) {
                if (p->labelText() != kOtherSaving)
                    continue;
                told = true;
                if (cancel)
                    p->cancel(); // the operator's Cancel
            }
            if (told && !cancel && locks->Waits >= kWaitsOverTheLimit)
                locks->Release();
        });
        turn.start();
        saving = true;
        sinceTurn.start();
        save->setEnabled(true);
        save->trigger();
        saving = false;
        turn.stop();
        locks->Release();
        boxes->setResponderForTest({});
        qInfo("%s: the window's longest turn while it saved: %lld ms (%d turns while the save waited, %d waits)",
              qPrintable(windowClass), longest, turnsWhileWaiting, int(locks->Waits));

        QStringList shown;
        for (const TMsgDlgRequest &r : boxes->requests())
            shown << r.caption + QStringLiteral(": ") + r.text + QStringLiteral(" (") + r.detail + QLatin1Char(')');
        const QString lostCaption = DM->Text(QStringLiteral("strDbLostCaption"));
        const QString lostSave = DM->Text(QStringLiteral("strDbLostSaveMsg"));
        for (const TMsgDlgRequest &r : boxes->requests())
            QVERIFY2(r.caption != lostCaption && r.text != lostSave,
                     qPrintable("called a lost connection: " + shown.join(" / ")));
        QVERIFY2(!DM->ConnectionLost(), "the data module took the connection as lost");
        QVERIFY2(told,
                 qPrintable(save->objectName() + " never said that another console is saving: " + shown.join(" / ")));
        QVERIFY2(turnsWhileWaiting > 0, "the window's thread did not turn while the save waited");
        QVERIFY(w);
        if (cancel) {
            // nothing stored, said as a failed save; the edit stays
            QVERIFY2(!boxes->requests().isEmpty() && boxes->requests().last().text == kSaveFailed,
                     qPrintable(shown.join(" / ")));
            if (own) {
                QVERIFY2(StoredOwn(windowClass, mine) != mine, "stored though cancelled");
                return;
            }
            const int at = m->FindKeyValue(key);
            QVERIFY(at >= 0);
            QCOMPARE(m->Text(at, col), mine);
            QVERIFY(RowState::IsChanged(m->State(at)));
            m->AcceptChanges({}); // (closed without the question)
            QVERIFY2(Stored(windowClass, key, col) != mine, "stored though cancelled");
            return;
        }
        if (own) {
            QCOMPARE(StoredOwn(windowClass, mine), mine);
            return;
        }
        QVERIFY2(!boxes->requests().isEmpty() && boxes->requests().last().text == kSaved,
                 qPrintable(shown.join(" / ")));
        QVERIFY(!m->HasChanges());
        QCOMPARE(Stored(windowClass, key, col, edited), mine);
    }
};

QTEST_MAIN(TestSaveLockWaits)
#include "tst_save_lock_waits.moc"
