// The searches of the phase history, the detector status, the two traffic
// statistics windows and the analysis charts against a server that went quiet or
// ended the console's sessions: the window's thread never waits on the server (no
// turn of its event loop lasts a time-out of the paused server), a search that cannot
// be answered says the connection was lost, in the operator's language, and keeps
// the rows; the next search, once the server answers again, shows the rows as
// before. After the console's sessions were killed the search runs on new ones and
// the workbook holds the rows the grid shows. A MariaDB server of this program
// alone, with the demo city and the history generator's rows.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "CoreKitSupport.h"
#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/db/untDM.h"
#include "core/grid/GridModel.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "history/DetectorListView.h"
#include "history/untEmAnalysis.h"
#include "history/untTCDV_HS_Phase.h"
#include "history/untTCDV_TR_Stt.h"
#include "history/untTFDT_HS_Stt.h"
#include "history/untTFDT_NOW.h"

namespace {
const char *const kDb = "tst_db_resilience_searches";
} // namespace

#include "DbResilienceFixture.h"

namespace {
const QDate kDay(2026, 3, 14); // the generator's last day
// The lost-connection box of a search in English (the Korean one is
// tst_stats_connection_lost's).
const QString kLostCaption = QStringLiteral("Database Connection Lost");
const QString kLostRead
    = QStringLiteral("The database connection was lost and the data could not be read. The rows shown are kept.");

// One window: opened and set up for its search, the search, what it shows, the
// grid its export writes (none: no export here).
struct TSearchCase
{
    QString Name;
    std::function<QWidget *()> Open;
    std::function<void(QWidget *)> Search;
    std::function<QStringList(QWidget *)> Shown;
    std::function<const TGridModel *(QWidget *)> Grid;
    std::function<void(QWidget *)> Export;
};

QList<TSearchCase> Cases()
{
    QList<TSearchCase> cases;
    {
        TSearchCase c; // the phase operation history: table, history, steps
        c.Name = QStringLiteral("phase operation history");
        c.Open = [] {
            auto *w = new TfrmTCDV_HS_Phase;
            w->SetTCDV_ID(1);
            w->edtFromYmd->setDate(kDay);
            w->edtFromHms->setTime(QTime(0, 0, 0));
            w->edtToYmd->setDate(kDay);
            w->edtToHms->setTime(QTime(23, 59, 59));
            return w;
        };
        c.Search = [](QWidget *w) { static_cast<TfrmTCDV_HS_Phase *>(w)->actSearch->trigger(); };
        c.Shown = [](QWidget *w) { return WindowRows(w); };
        cases << c;
    }
    {
        TSearchCase c;
        c.Name = QStringLiteral("detector status now");
        c.Open = [] {
            auto *w = new TfrmTFDT_NOW;
            w->SetTCDV_ID(13);
            return w;
        };
        c.Search = [](QWidget *w) { static_cast<TfrmTFDT_NOW *>(w)->actSearch->trigger(); };
        c.Shown = [](QWidget *w) { return ModelRows(static_cast<TfrmTFDT_NOW *>(w)->Model); };
        c.Grid = [](QWidget *w) -> const TGridModel * { return static_cast<TfrmTFDT_NOW *>(w)->Model; };
        c.Export = [](QWidget *w) { static_cast<TfrmTFDT_NOW *>(w)->Export(); };
        cases << c;
    }
    const auto stats = [](TStatsWindow *w, int lc) {
        w->SetTCDV_ID(lc);
        w->cbxSearchType->setCurrentIndex(1); // the hours of the day
        w->edtSttYmd->setDate(kDay);
        return w;
    };
    {
        TSearchCase c;
        c.Name = QStringLiteral("intersection traffic statistics");
        c.Open = [stats] { return stats(new TfrmTCDV_TR_Stt, 3); };
        cases << c;
    }
    {
        TSearchCase c;
        c.Name = QStringLiteral("detector traffic statistics");
        c.Open = [stats] { return stats(new TfrmTFDT_HS_Stt, 30); };
        cases << c;
    }
    for (int i : {2, 3}) {
        cases[i].Search = [](QWidget *w) { static_cast<TStatsWindow *>(w)->actSearch->trigger(); };
        cases[i].Shown = [](QWidget *w) { return ModelRows(static_cast<TStatsWindow *>(w)->qryList); };
        cases[i].Grid = [](QWidget *w) -> const TGridModel * { return static_cast<TStatsWindow *>(w)->qryList; };
        cases[i].Export = [](QWidget *w) { static_cast<TStatsWindow *>(w)->actExport->trigger(); };
    }
    {
        TSearchCase c; // the analysis chart of two detectors: legend and points
        c.Name = QStringLiteral("traffic analysis");
        c.Open = [] {
            auto *w = new TfrmEmAnalysis;
            w->SetTCDV_ID(13);
            for (int r = 0; r < w->mmTFDT->RecordCount(); ++r)
                w->mmTFDT->SetValue(r, 0, QList<int>{3, 5}.contains(w->mmTFDT->Value(r, 1).toInt()) ? "Y" : "N");
            w->MeasureBox(QStringLiteral("chxTFDT_OCC"))->setChecked(true);
            w->edtFromYmd->setDate(kDay.addDays(-1));
            w->edtFromHms->setTime(QTime(22, 0, 0));
            w->edtToYmd->setDate(kDay);
            w->edtToHms->setTime(QTime(2, 0, 0));
            return w;
        };
        c.Search = [](QWidget *w) { static_cast<TfrmEmAnalysis *>(w)->actDrawTfdtChart->trigger(); };
        c.Shown = [](QWidget *w) {
            QStringList shown = WindowRows(w);
            for (const TAnalysisSeries &s : static_cast<TfrmEmAnalysis *>(w)->Series())
                for (const TAnalysisPoint &p : s.Points)
                    shown << s.Title + QLatin1Char(' ') + p.Label + QLatin1Char('=') + QString::number(p.Value);
            return shown;
        };
        cases << c;
    }
    return cases;
}

// A window whose number edit reads the intersection's name and detector list at
// each key: opened on a number, its edit, and what it shows (name and list).
struct TKeyCase
{
    QString Name;
    std::function<QWidget *()> Open;
    std::function<QLineEdit *(QWidget *)> Edit;
    Qt::Key LastDigit; // the number's last digit, typed again after the pause
    std::function<QStringList(QWidget *)> Shown;
};

QList<TKeyCase> KeyCases()
{
    QList<TKeyCase> cases;
    {
        TKeyCase c;
        c.Name = QStringLiteral("detector traffic statistics");
        c.Open = [] {
            auto *w = new TfrmTFDT_HS_Stt;
            w->edtSrchValue->setText(QStringLiteral("30"));
            return w;
        };
        c.Edit = [](QWidget *w) { return static_cast<TfrmTFDT_HS_Stt *>(w)->edtSrchValue; };
        c.LastDigit = Qt::Key_0;
        c.Shown = [](QWidget *w) {
            auto *s = static_cast<TfrmTFDT_HS_Stt *>(w);
            return QStringList{s->lblTCDV_NAME->text()} + ModelRows(s->DetectorList->qryTFDT);
        };
        cases << c;
    }
    {
        TKeyCase c;
        c.Name = QStringLiteral("traffic analysis");
        c.Open = [] {
            auto *w = new TfrmEmAnalysis;
            w->edtTCDV->setText(QStringLiteral("13"));
            return w;
        };
        c.Edit = [](QWidget *w) { return static_cast<TfrmEmAnalysis *>(w)->edtTCDV; };
        c.LastDigit = Qt::Key_3;
        c.Shown = [](QWidget *w) {
            auto *a = static_cast<TfrmEmAnalysis *>(w);
            return QStringList{a->lblTCDV_NAME->text()} + ModelRows(a->mmTFDT);
        };
        cases << c;
    }
    return cases;
}

// A key typed at the end of the edit's text.
void TypeKey(QLineEdit *edit, Qt::Key key)
{
    edit->setCursorPosition(int(edit->text().size()));
    QTest::keyClick(edit, key);
}

} // namespace

class TestDbResilienceSearches : public QObject
{
    Q_OBJECT
    TOwnServer FServer;
    std::unique_ptr<TestConsole::Folder> FFolder;
    std::unique_ptr<TDM> FDm;
    QTemporaryDir FFiles;

    // Ends every session of the console's account on the server (the data module's
    // and the workers' kept ones), as a DBA's KILL does.
    bool KillConsoleSessions()
    {
        QSqlDatabase killer = FServer.Open(QStringLiteral("killer"));
        QSqlQuery ids(killer);
        if (!ids.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = '%1'"
                                     " AND ID <> CONNECTION_ID()")
                          .arg(TestDb::user())))
            return false;
        int killed = 0;
        while (ids.next())
            killed
                += QSqlQuery(killer).exec(QStringLiteral("KILL CONNECTION %1").arg(ids.value(0).toLongLong())) ? 1 : 0;
        killer.close();
        return killed > 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(SetUpServer(FServer, kDb));
        QVERIFY(LoadTwoDaysOfHistory(FServer, kDb, kDay));
        FFolder = std::make_unique<TestConsole::Folder>(kDb, "[COM-ENV]\nDB_CONNECTION_TIMEOUT=5\n", FServer.Port);
        FDm = std::make_unique<TDM>(FFolder->path(), "signal-console");
        DM = FDm.get();
        QVERIFY(FDm->DataModuleCreate());
        FDm->SetErrorFilterActive(true); // as once the main window exists
    }
    void cleanupTestCase()
    {
        FDm.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        FServer.Stop();
    }

    // The server goes quiet for 30 s while every window searches at once and, in the
    // windows with a detector list, a key is typed in the number (one pause for all
    // of them): no turn of the window's thread waits on the server, each search and
    // each key's reads end with the lost-connection box and the rows, name and list
    // shown before; the next search shows the same rows without a box, and the next
    // key the name and list of its number.
    void pausedServerDuringSearches()
    {
        // An operator of the English console.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        const auto korean
            = qScopeGuard([] { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); });
        ScriptedMsgDlg boxes;
        const QList<TSearchCase> cases = Cases();
        std::vector<std::unique_ptr<QWidget>> windows;
        QList<QStringList> before;
        for (const TSearchCase &c : cases) {
            windows.emplace_back(c.Open());
            windows.back()->show();
            c.Search(windows.back().get());
            before << c.Shown(windows.back().get());
            QVERIFY2(before.last().join(QString()).size() > 100, qPrintable(c.Name)); // rows were found
        }
        const QList<TKeyCase> keyCases = KeyCases();
        std::vector<std::unique_ptr<QWidget>> keyWindows;
        QList<QStringList> keyBefore;
        for (const TKeyCase &c : keyCases) {
            keyWindows.emplace_back(c.Open());
            keyWindows.back()->show();
            keyBefore << c.Shown(keyWindows.back().get());
            // the name and a detector or more
            QVERIFY2(keyBefore.last().size() > 1 && !keyBefore.last().first().isEmpty(), qPrintable(c.Name));
        }
        QCOMPARE(boxes.count(), 0);

        QVERIFY(FServer.Pause());
        auto resume = qScopeGuard([this] { FServer.Resume(); });
        // The pause passes in an event loop of the window's thread alone (no sleeping
        // wait of the test's in between), the meter timing each of its turns, until
        // every search and key has ended (the bound only ends a hang).
        QEventLoop quiet;
        TThreadStallMeter meter;
        QElapsedTimer paused;
        paused.start();
        QTimer::singleShot(60000, &quiet, &QEventLoop::quit);
        // The searches start one after the other from the event loop; each starts in,
        // and waits inside, the one started before it, so all of them run at once.
        int ended = 0;
        qint64 endedAt = 0;
        for (int i = 0; i < cases.size(); ++i)
            QTimer::singleShot(0, windows.at(i).get(), [&, i] {
                cases.at(i).Search(windows.at(i).get());
                if (++ended == cases.size() + keyCases.size()) {
                    endedAt = paused.elapsed();
                    quiet.quit();
                }
            });
        // The key takes the last digit away: the reads of the shorter number.
        for (int i = 0; i < keyCases.size(); ++i)
            QTimer::singleShot(0, keyWindows.at(i).get(), [&, i] {
                TypeKey(keyCases.at(i).Edit(keyWindows.at(i).get()), Qt::Key_Backspace);
                if (++ended == cases.size() + keyCases.size()) {
                    endedAt = paused.elapsed();
                    quiet.quit();
                }
            });
        quiet.exec();
        QCOMPARE(ended, int(cases.size() + keyCases.size()));
        QVERIFY(endedAt < 60000); // said while the server was still quiet
        meter.Stop();
        const qint64 stall = meter.LongestMs();
        QVERIFY(FServer.Resume());
        resume.dismiss();
        qInfo("longest stall of the window's thread with the server quiet: %lld ms (goal 100 ms);"
              " with the waits for a processor: %lld ms",
              stall, meter.LongestWallMs());
        // No search and no key waited on the server (the 5 s time-out set above).
        QVERIFY2(stall < ServerWaitBoundMs(5), qPrintable(QString::number(stall)));
        QCOMPARE(boxes.count(), cases.size() + keyCases.size());
        for (int b = 0; b < boxes.count(); ++b) {
            QCOMPARE(boxes.requests().at(b).caption, kLostCaption);
            QCOMPARE(boxes.requests().at(b).text, kLostRead);
        }
        for (int i = 0; i < cases.size(); ++i)
            QCOMPARE(cases.at(i).Shown(windows.at(i).get()), before.at(i));
        for (int i = 0; i < keyCases.size(); ++i)
            QCOMPARE(keyCases.at(i).Shown(keyWindows.at(i).get()), keyBefore.at(i));

        boxes.clear();
        QTest::qWait(TDM::AttemptPauseMs + 100); // past the pause between two attempts of one outage
        for (int i = 0; i < cases.size(); ++i) {
            cases.at(i).Search(windows.at(i).get());
            QCOMPARE(cases.at(i).Shown(windows.at(i).get()), before.at(i));
        }
        // The digit typed again: the number's name and list as before the pause.
        for (int i = 0; i < keyCases.size(); ++i) {
            TypeKey(keyCases.at(i).Edit(keyWindows.at(i).get()), keyCases.at(i).LastDigit);
            QCOMPARE(keyCases.at(i).Shown(keyWindows.at(i).get()), keyBefore.at(i));
        }
        QCOMPARE(boxes.count(), 0);
    }

    // The console's sessions killed: the search reads on new ones without a box and
    // shows the rows of the search before; the export writes every row of the grid.
    void killedSessionsThenSearchAndExport_data()
    {
        QTest::addColumn<int>("index");
        const QList<TSearchCase> cases = Cases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(cases.at(i).Name)) << i;
    }
    void killedSessionsThenSearchAndExport()
    {
        QFETCH(int, index);
        const TSearchCase c = Cases().at(index);
        ScriptedMsgDlg boxes; // the offer to open the file is declined
        ScriptedFileDialog files;
        std::unique_ptr<QWidget> w(c.Open());
        w->show();
        c.Search(w.get());
        const QStringList before = c.Shown(w.get());
        QVERIFY(before.join(QString()).size() > 100);
        QVERIFY(KillConsoleSessions());
        c.Search(w.get());
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(c.Shown(w.get()), before);
        if (!c.Export)
            return;
        const QString file = FFiles.filePath(QStringLiteral("%1.xlsx").arg(index));
        files.enqueue(file);
        c.Export(w.get());
        const QList<QStringList> sheet = CoreKit::ReadXlsxTyped(file);
        const TGridModel *grid = c.Grid(w.get());
        // The caption row, then a row of the grid each, the numbers as numbers.
        QCOMPARE(sheet.size(), grid->RecordCount() + 1);
        for (int r = 0; r < grid->RecordCount(); ++r)
            QVERIFY2(!sheet.at(r + 1).filter(QRegularExpression(QStringLiteral("^n:"))).isEmpty(),
                     qPrintable(sheet.at(r + 1).join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestDbResilienceSearches)
#include "tst_db_resilience_searches.moc"
