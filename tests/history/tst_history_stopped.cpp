// The history, statistics and report windows with their database gone: the data
// module reaches the server through a loopback relay that is stopped between two
// searches (connections dropped, the port refused, as when the server stops). Each
// window's second search shows the database's error box, keeps the rows of the first
// and never reads "no results"; with the relay back, the same window searches again.
#include <QComboBox>
#include <QDateTime>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <functional>
#include <memory>
#include <type_traits>

#include "DbRelay.h"
#include "HistoryFixture.h"
#include "TestConsoleFolder.h"
#include "core/pickers/LcCheckTree.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "history/ActControlCountForm.h"
#include "history/CycleStatusWindows.h"
#include "history/EventDayUnit.h"
#include "core/services/FileDialogService.h"
#include "windowkit/HistoryFrame.h"
#include "history/untEventHistory.h"
#include "history/untSA_HS_Join.h"
#include "history/untSA_HS_Sgnl.h"
#include "history/untTCDV_HS_Sgnl.h"
#include "history/untTCDV_TR.h"
#include "history/untTCDV_TR_Stt.h"
#include "history/untTFDT_HS.h"
#include "history/untTFDT_HS_Stt.h"
#include "history/untTFDT_NOW.h"
#include "core/texts/KitTexts.h"
#include "QuietMapPage.h"
#include "history/SpillbackCountForm.h"
#include "history/TcdvOperateInfoReport.h"
#include "network/AppEmergencyHistoryUnit.h"
#include "network/AppEmergencyLocationUnit.h"
#include "network/LinkLocationHistoryUnit.h"
#include "network/PPCIntOperateHistoryUnit.h"
#include "windowkit/MapWindowFrame.h"

using namespace HistoryFixture;

namespace {

void WholeDay(THistoryPanel *p)
{
    p->edtFromYmd->setDate(kDay.addDays(-1));
    p->edtFromHms->setTime(QTime(0, 0, 0));
    p->edtToYmd->setDate(kDay);
    p->edtToHms->setTime(QTime(23, 59, 59));
}

// The rows every grid of a window holds, those of tabs not shown too.
int GridRows(QWidget *w)
{
    int rows = 0;
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
        if (v->model())
            rows += v->model()->rowCount();
    return rows;
}

// The rows of each grid of a window by its name: a window's result grid and its
// list of detectors are told apart.
QMap<QString, int> RowsByGrid(QWidget *w)
{
    QMap<QString, int> rows;
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
        if (v->model() && !v->objectName().isEmpty())
            rows[v->objectName()] = v->model()->rowCount();
    return rows;
}

// Every label and status text of a window.
QStringList PaneTexts(QWidget *w)
{
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
        out << l->text();
    for (QStatusBar *s : w->findChildren<QStatusBar *>())
        out << s->currentMessage();
    return out;
}

void Search(QWidget *w)
{
    // A click comes from the event loop: what is pending runs first.
    QCoreApplication::processEvents();
    if (auto *a = w->findChild<QAction *>(QStringLiteral("actSearch")))
        a->trigger();
    else if (auto *b = w->findChild<QAbstractButton *>(QStringLiteral("btnSearch")))
        b->click();
}

struct TCase
{
    const char *Name;
    std::function<QWidget *()> Make; // the window, ready for a search
    bool Rows = true;                // the fixture's day has rows for it
    std::function<bool(QWidget *)> Done = {}; // a search read aside: true once it has ended
    bool KeepsMap = true; // a failed search sends its map page nothing
    const char *Grid = nullptr; // the result grid, beside a list of detectors
};

// The map windows' page: it takes their scripts and ends its loading.
std::shared_ptr<TRecordingLoadPage> &MapPage()
{
    static std::shared_ptr<TRecordingLoadPage> page = std::make_shared<TRecordingLoadPage>();
    return page;
}

// The whole fixture day in a window's own period boxes.
void FixtureDay(QDateEdit *fromYmd, QTimeEdit *fromHms, QDateEdit *toYmd, QTimeEdit *toHms)
{
    fromYmd->setDate(kDay);
    fromHms->setTime(QTime(0, 0, 0));
    toYmd->setDate(kDay);
    toHms->setTime(QTime(23, 59, 59));
}

// A map window that has loaded its page, ready for a search over the fixture day.
template <typename W> W *MapWindow()
{
    auto *w = new W(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->BrowserMessageReceived(QStringLiteral("loadEnd"), {});
    if constexpr (std::is_base_of_v<TEmergencyMapForm, W>)
        w->actSearchUpdate(); // else its timer enables the search a moment later
    FixtureDay(w->edtFromYmd, w->edtFromHms, w->edtToYmd, w->edtToHms);
    return w;
}

// A tab of the event history over every number (the second search type of each tab).
TfrmEventHistory *EventTab(int tab)
{
    auto *w = new TfrmEventHistory;
    w->show(); // the window opens on its last tab; the tab is chosen after
    w->pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(tab));
    w->Panel(tab)->cbxSearchType->setCurrentIndex(1);
    WholeDay(w->Panel(tab));
    return w;
}

// A history window of one number over the fixture's two days.
template <typename W, typename B> QWidget *NumberHistory(void (B::*setNumber)(int), int number)
{
    auto *w = new W;
    (w->*setNumber)(number);
    WholeDay(w->Panel());
    return w;
}

QList<TCase> Cases()
{
    return {
        {"event history, intersection tab", [] { return EventTab(etIntersection); }},
        {"event history, group tab", [] { return EventTab(etGroup); }},
        {"event history, detector tab", [] { return EventTab(etDetector); }},
        {"event history, operator tab", [] { return EventTab(etOperator); }},
        {"event history, main events tab", [] { return EventTab(etMainEvents); }},
        {"daily event counts",
         [] {
             auto *w = new TEventDayForm;
             w->SetTCDV_ID(0);
             w->Panel()->edtFromYmd->setDate(kDay);
             w->Panel()->edtToYmd->setDate(kDay);
             return w;
         }},
        {"group signal log",
         [] { return NumberHistory<TfrmSA_HS_Sgnl>(&TfrmSA_HS_Sgnl::SetSA_ID, 2); }},
        {"group merge log",
         [] { return NumberHistory<TfrmSA_HS_Join>(&TfrmSA_HS_Join::SetSA_ID, 2); }},
        {"signal history",
         [] { return NumberHistory<TfrmTCDV_HS_Sgnl>(&TfrmTCDV_HS_Sgnl::SetTCDV_ID, 1); }},
        {"traffic history",
         [] { return NumberHistory<TfrmTCDV_TR>(&TfrmTCDV_TR::SetTCDV_ID, 1); }},
        {"detector history, an intersection without records",
         [] { return NumberHistory<TfrmTFDT_HS>(&TfrmTFDT_HS::SetTCDV_ID, 1); },
         false},
        // Intersection 30 has detector records that day (its 18 channels every 5
        // minutes), so the result grid, not only the list of detectors, holds rows.
        {"detector history",
         [] { return NumberHistory<TfrmTFDT_HS>(&TfrmTFDT_HS::SetTCDV_ID, 30); }, true, {}, true, "gtvList"},
        {"traffic statistics",
         [] {
             auto *w = new TfrmTCDV_TR_Stt;
             w->SetTCDV_ID(1);
             w->edtSttYmd->setDate(kDay);
             return w;
         }},
        {"detector statistics, an intersection without records",
         [] {
             auto *w = new TfrmTFDT_HS_Stt;
             w->SetTCDV_ID(1);
             w->edtSttYmd->setDate(kDay);
             return w;
         }},
        {"detector statistics",
         [] {
             auto *w = new TfrmTFDT_HS_Stt;
             w->SetTCDV_ID(30);
             w->edtSttYmd->setDate(kDay);
             return w;
         },
         true, {}, true, "gtvList"},
        {"cycle status by time of day",
         [] {
             auto *w = new TFormTcdvCycleStatusTodByTime;
             w->edtYmd->setDate(kDay);
             return w;
         }},
        {"cycle status by history",
         [] {
             auto *w = new TFormTcdvCycleStatusHistoryByTime;
             w->edtFromYmd->setDate(kDay.addDays(-1));
             w->edtToYmd->setDate(kDay);
             return w;
         }},
        {"detector status",
         [] {
             auto *w = new TfrmTFDT_NOW;
             w->SetTCDV_ID(30);
             return w;
         }},
        {"priority control history",
         [] {
             auto *w = new TPPCIntOperateHistoryForm;
             w->edtFromYmd->setDate(kDay.addDays(-1));
             w->edtFromHms->setTime(QTime(0, 0, 0));
             w->edtToYmd->setDate(kDay);
             w->edtToHms->setTime(QTime(23, 59, 59));
             return w;
         }},
        {"spillback count",
         [] {
             auto *w = new TFormSpillbackCount;
             w->edtYmd->setDate(kDay);
             return w;
         }},
        {"operation information report",
         [] {
             auto *w = new TFormTcdvOperateInfoReport;
             w->edtYmd->setDate(kDay);
             w->edtHour->setValue(10);
             return w;
         }},
        // The chosen run's routes are read aside; the page is loading meanwhile.
        {"emergency run history", [] { return MapWindow<TAppEmergencyHistoryForm>(); }, true,
         [](QWidget *w) { return !static_cast<TAppEmergencyHistoryForm *>(w)->IsLoading(); }},
        {"OBE trajectory history",
         [] {
             auto *w = MapWindow<TLinkLocationHistoryForm>();
             w->edtSearchValue->setText(QStringLiteral("OBE0077"));
             return w;
         }},
        // Its search reads aside; the page then builds the playback and says loadEnd.
        {"device location playback", [] { return MapWindow<TAppEmergencyLocationForm>(); }, true,
         [](QWidget *w) {
             auto *f = static_cast<TAppEmergencyLocationForm *>(w);
             if (f->IsLoading() && GridRows(f) > 0 && MapPage()->All().contains(QStringLiteral("setPlayback()"))) {
                 MapPage()->Scripts.clear();
                 f->BrowserMessageReceived(QStringLiteral("loadEnd"), {});
                 return false; // the hand-over ends on a later turn
             }
             f->actSearchUpdate(); // else its timer enables the search a moment later
             return f->actSearch->isEnabled();
         },
         false},
        {"actuated-control count",
         [] {
             auto *w = new TFormActControlCount;
             w->show(); // the tree is filled when the window opens; the test's replaces it
             w->Tree()->FillTree({{1, QStringLiteral("A"), 1, "A1", 0, 2}, {1, QStringLiteral("A"), 2, "A2", 0, 2}});
             w->edtYmd->setDate(kDay);
             w->Tree()->actSelAllNode->trigger();
             return w;
         }},
    };
}

} // namespace

class TestHistoryStopped : public QObject
{
    Q_OBJECT
    THistoryDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("sc_test_history_stopped"), 4));
        // The priority controls the centre applied on the fixture's day.
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_L_PPCINTOPERATE (INT_CREDATE, INT_PPCINT, INT_CNTLMODE, INT_CYCLE, "
                                    "INT_OFFSET) SELECT '%1 08:00:00' + INTERVAL seq MINUTE, 1 + seq MOD 3, seq MOD 2, 120, "
                                    "10 FROM seq_1_to_20")
                         .arg(kDay.toString(Qt::ISODate))));
        // Intersection 1, which has cycle records that day, with an active spillback
        // set-up and a police district: the spillback count lists it.
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_POLICE_CODE (POLICE_CODE, POLICE_NAME) VALUES (77, 'P77') "
                                    "ON DUPLICATE KEY UPDATE POLICE_NAME = 'P77'")));
        QVERIFY(Exec(QStringLiteral("UPDATE SCS_M_INTLC SET POLICE_CODE = 77 WHERE INT_LCNO = 1")));
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_INTSPILLBACK (INT_LCNO, INT_SPILLBACKINDEX, INT_SPILLBACKINT, "
                                    "INT_SPILLBACKACTIVE) VALUES (1, 8, 1, 1) ON DUPLICATE KEY UPDATE "
                                    "INT_SPILLBACKINT = 1, INT_SPILLBACKACTIVE = 1")));
        // The emergency application's runs, an OBE's positions and a device's batches
        // of the fixture's day.
        const QString day = kDay.toString(Qt::ISODate);
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, "
                                    "DESTINATION_LNG, STATUS, CREATE_DATE) SELECT CONCAT('SVC', seq), CONCAT('run ', seq), "
                                    "'37.5', '127.0', 2, '%1 09:00:00' + INTERVAL seq MINUTE FROM seq_1_to_5")
                         .arg(day)));
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID) "
                                    "SELECT 'OBE0077', '%1 10:00:00' + INTERVAL seq SECOND, 375000000, 1270000000, 37.5, "
                                    "127.0, 'RSE1' FROM seq_1_to_30")
                         .arg(day)));
        QVERIFY(Exec(QStringLiteral("INSERT IGNORE INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME) VALUES ('359000000000077', 'AMB 77')")));
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_L_APP_LOCATION (IMEI_NO, CREATE_DATE, LOCATIONS) VALUES "
                                    "('359000000000077', '%1 11:00:00', "
                                    "'[{\"lat\":37.5,\"lng\":127.0,\"dt\":1773450000},"
                                    "{\"lat\":37.6,\"lng\":127.1,\"dt\":1773450060}]')")
                         .arg(day)));
        TMapFrameHost host;
        host.MakePage = [](QWidget *, QWidget *, const QString &) -> std::shared_ptr<IMapBridge> { return MapPage(); };
        SetMapFrameHost(host);
    }

    void searchWithServerGone()
    {
        TDbRelay relay;
        QVERIFY(relay.Port() > 0);
        // The windows' data module reaches the server through the relay only.
        TestConsole::Folder folder(FDb.Name, QString(), relay.Port());
        TDM *direct = DM;
        auto dm = std::make_unique<TDM>(folder.path(), "signal-console");
        DM = dm.get();
        struct TBack
        {
            TDM *Dm;
            ~TBack() { DM = Dm; }
        } back{direct};
        QVERIFY(dm->DataModuleCreate());
        SetDialogFolder(folder.path());

        for (const TCase &c : Cases()) {
            ScriptedMsgDlg boxes;
            std::unique_ptr<QWidget> w(c.Make());
            w->show();
            const auto searchDone = [&] {
                if (c.Done)
                    QTRY_VERIFY2_WITH_TIMEOUT(c.Done(w.get()), c.Name, 30000);
            };
            Search(w.get());
            searchDone();
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(boxes.count() == 0, qPrintable(QString::fromUtf8(c.Name) + QStringLiteral(": ") + boxes.last().text));
            const int rows = GridRows(w.get());
            QVERIFY2(rows > 0 || !c.Rows, c.Name);
            const QMap<QString, int> byGrid = RowsByGrid(w.get());
            // Its result grid holds rows, not only a list of detectors beside it.
            if (c.Grid)
                QVERIFY2(byGrid.value(QString::fromLatin1(c.Grid)) > 0, c.Name);
            const QStringList panes = PaneTexts(w.get());
            const QStringList scripts = MapPage()->Scripts;

            relay.Stop();
            Search(w.get());
            searchDone();
            if (QTest::currentTestFailed())
                return;
            const bool resumed = relay.Resume();
            QVERIFY(resumed);
            QVERIFY2(boxes.count() == 1, qPrintable(QString::fromUtf8(c.Name) + QStringLiteral(": %1 boxes").arg(boxes.count())));
            QVERIFY2(boxes.last().kind == mkError, c.Name);
            QVERIFY2(!boxes.last().detail.isEmpty(), c.Name);
            QVERIFY2(GridRows(w.get()) == rows, c.Name);
            QVERIFY2(RowsByGrid(w.get()) == byGrid, c.Name);
            QVERIFY2(PaneTexts(w.get()) == panes,
                     qPrintable(QString::fromUtf8(c.Name) + QStringLiteral(": ")
                                + PaneTexts(w.get()).join(QLatin1Char('|')) + QStringLiteral(" / ")
                                + panes.join(QLatin1Char('|'))));
            // A map window clears and draws nothing when its search fails.
            if (c.KeepsMap)
                QVERIFY2(MapPage()->Scripts == scripts, c.Name);
            QVERIFY2(!PaneTexts(w.get()).contains(KIT_T(T_SearchNoResultMsg)) || panes.contains(KIT_T(T_SearchNoResultMsg)),
                     c.Name);

            // The server back: the window searches again.
            Search(w.get());
            searchDone();
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(boxes.count() == 1, c.Name);
            QVERIFY2(GridRows(w.get()) == rows, c.Name);
        }
    }
};

QTEST_MAIN(TestHistoryStopped)
#include "tst_history_stopped.moc"
