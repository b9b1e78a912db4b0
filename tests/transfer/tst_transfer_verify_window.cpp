// The verify actions of the controller database window over the fixture database,
// offscreen: the controller side filled from buffers (or its grids and labels set by
// hand), one difference per kind, and exactly that row, label, holiday or
// countdown-timer cell marked in both grids with the mismatch message; a match told
// as such; an all-run asks nothing.
#include <QtTest>

#include <array>

#include <QAction>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include "GridCellText.h"
#include "LinkedDataModule.h"
#include "TransferTestSupport.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "transfer/TransferActions.h"
#include "transfer/TransferGridPaint.h"
#include "transfer/TransferVerify.h"
#include "transfer/UPDNUnit.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

Q_DECLARE_METATYPE(TVerifyKind)

namespace {

// Whether the delegate of a cell draws the difference mark in it.
bool CellMarkDrawn(QTableView *g, int r, int c)
{
    const QModelIndex index = g->model()->index(r, c);
    const auto *d = qobject_cast<const TDifferenceCellDelegate *>(g->itemDelegateForIndex(index));
    return d && d->Marked(index);
}

// The rows of a grid whose compare column holds 1.
QList<int> MarkedRows(QTableView *g, int column)
{
    QList<int> rows;
    for (int r = 0; r < GridRowCount(g); ++r)
        if (GridCellText(g, r, column) == QLatin1String("1"))
            rows << r;
    return rows;
}

// Whether a cell of a grid kit view shows in bold.
bool CellBold(QTableView *g, int r, int c)
{
    return g->model()->index(r, c).data(Qt::FontRole).value<QFont>().bold();
}

// A value put into a cell as the window's own code writes it: a grid kit model's
// value (its read-only cells take no edit).
void PutCell(TGridView *g, int r, int c, const QString &text)
{
    g->GridModel()->SetValue(r, c, text);
}

QByteArray Flip(QByteArray b, int at, int mask)
{
    b[at] = char(quint8(b.at(at)) ^ mask);
    return b;
}

} // namespace

class TstTransferVerifyWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QSqlDatabase FDb;
    ScriptedMsgDlg *FMsg = nullptr;
    std::unique_ptr<TfrmTCDV_C_DBUpDn> FWin;

    TfrmTCDV_C_DBUpDn &Win()
    {
        if (!FWin) {
            FWin = std::make_unique<TfrmTCDV_C_DBUpDn>();
            FWin->show();
            FWin->SetTCDV_ID(Lc4L);
            // The controller side is shown only for kinds uploaded; the tests fill
            // the buffers by hand in place of the uploads.
            TUploadedKinds &uploaded = FWin->UploadedKinds();
            for (const char *kind : {"Startup", "Clock", "SignalMap", "FlashMap", "DtrConfig", "DayPlan", "WeekPlan",
                                     "HolidayPlan", "ReservePlan", "InOutPed", "ConflictMap", "CarTimer", "CurrStatus",
                                     "SpillBack", "VMSMsg", "VMSSchd"})
                uploaded.Kinds.insert(QString::fromLatin1(kind));
            for (int i = 1; i <= 7; ++i)
                uploaded.SignalMapClasses.insert(i);
            for (int i = 1; i <= 10; ++i)
                uploaded.DayPlans.insert(i);
        }
        return *FWin;
    }

    // Runs the verify of a kind by its action (a click) and returns the one message.
    TMsgDlgRequest Click(TVerifyKind kind)
    {
        FMsg->clear();
        QAction *action = Win().Action(VerifyKindSpec(kind).Action);
        if (!action)
            return {};
        action->trigger();
        return FMsg->count() == 1 ? FMsg->last() : TMsgDlgRequest();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(FDir.isValid());
        QVERIFY(Create(QStringLiteral("tst_transfer_verify_window")));
        FDb = TestDb::open(QStringLiteral("tst_transfer_verify_window"), QStringLiteral("fixture"));
        QVERIFY(FDb.isOpen());
        DM = TestConsole::OpenLinkedDataModule(FDir.path(), QStringLiteral("tst_transfer_verify_window"));
        QVERIFY(DM);
        FMsg = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        FWin.reset();
        delete FMsg;
    }
    void init() { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); }

    // Every kind has its action on its button; all but the countdown timers and
    // the VMS kinds take part in the all-verify.
    void actionsOnTheirButtons()
    {
        for (const TVerifySpec &spec : VerifyKinds()) {
            QAction *action = Win().Action(spec.Action);
            QVERIFY2(action, qPrintable(spec.Action));
            QPushButton *button = Win().Button(spec.Button);
            QVERIFY2(button, qPrintable(spec.Button));
            const bool untagged = spec.Kind == vkCarTimer || spec.Kind == vkVMSMsg || spec.Kind == vkVMSSchd;
            QCOMPARE(button->property("Tag").toInt(), untagged ? 0 : 4);
        }
    }

    // One altered byte in the controller copy of a grid kind: that row marked in both
    // grids (compare column 1), the other rows 0 in the centre grid, the warning.
    void gridKinds_data()
    {
        QTest::addColumn<TVerifyKind>("kind");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("at"); // the byte altered; -1 the first detector in use, -2 a cell by hand
        QTest::addColumn<int>("mask"); // the bits flipped
        QTest::addColumn<QString>("pair");
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("message");
        // the start-up value of row 9 changed in the controller grid (the fixture keeps
        // no start-up code for this controller: its centre rows have no values)
        QTest::newRow("startup") << vkStartup << int(ttStartUpCode) << -2 << 0 << "Startup" << 3 << QList<int>{9}
                                 << "STARTUP 코드가 일치하지 않습니다.";
        QTest::newRow("day plan step 3") << vkDayPlan << int(ttDayPlan) << DayPlanEntryOffset(1, 3) << 0x01
                                         << "DayPlan" << 17 << QList<int>{2} << "일계획이 일치하지 않습니다.";
        // the vehicle lamp of direction 2: row 0
        QTest::newRow("output map direction 2") << vkInOutPed << int(ttInOutPed) << 2 * 11 << 0x01
                                                << "InOutPed" << 12 << QList<int>{0}
                                                << "방향별 출력맵이 일치하지 않습니다.";
        QTest::newRow("detector") << vkDetector << int(ttDtrConfig) << -1 << 0x01 << "DtrConfig" << 8 << QList<int>()
                                  << "검지기 구성이 일치하지 않습니다.";
        // the wireless bit of straight direction 3
        QTest::newRow("countdown timers") << vkCarTimer << int(ttCarTimer) << 2 << 0x02 << "CarTimer" << -1
                                          << QList<int>() << "사용여부가 일치하지 않습니다.";
    }

    void gridKinds()
    {
        QFETCH(TVerifyKind, kind);
        QFETCH(int, tab);
        QFETCH(int, at);
        QFETCH(int, mask);
        QFETCH(QString, pair);
        QFETCH(int, column);
        QFETCH(QList<int>, rows);
        QFETCH(QString, message);

        TfrmTCDV_C_DBUpDn &w = Win();
        w.ShowTab(TTransferTab(tab));
        TTransferBuffers &b = w.Executor().Buffers;
        QByteArray *buffer = nullptr;
        QByteArray centre;
        switch (kind) {
        case vkStartup: buffer = &b.LStartUpCode_2010; centre = w.HStartUpCode; break;
        case vkDayPlan:
            buffer = &b.LDayPlan;
            centre = w.HDayPlan;
            // the controller's part headers of plan 1
            centre[DayPlanPartOffset(1, 0)] = char(0x00);
            centre[DayPlanPartOffset(1, 1)] = char(0x01);
            break;
        case vkInOutPed: buffer = &b.LInOutPed; centre = w.HInOutPed; break;
        case vkDetector: buffer = &b.LDetector; centre = w.HDetector; break;
        case vkCarTimer: buffer = &b.LCarTimer; centre = w.HCarTimer; break;
        default: QFAIL("kind without a case"); break;
        }
        QVERIFY(!centre.isEmpty());
        if (at == -1) {
            // the first channel in use: its sixth byte
            for (int ch = 0; ch < DetectorChannels && at < 0; ++ch)
                if (centre.at(ch * DetectorEntrySize + 4) != 0)
                    at = ch * DetectorEntrySize + 5, rows = {ch};
            QVERIFY(at >= 0);
        }

        // The same copy on both sides matches and says so.
        *buffer = centre;
        w.DisplayLSide(TTransferTab(tab));
        TMsgDlgRequest box = Click(kind);
        QCOMPARE(box.kind, mkInformation);
        QCOMPARE(box.caption, QStringLiteral("검증 확인"));

        if (at == -2) {
            TGridView *l = w.KitGrid(QStringLiteral("gtvL") + pair);
            QVERIFY(l);
            PutCell(l, rows.first(), 2, GridCellText(l, rows.first(), 2) + QStringLiteral("1"));
        } else {
            *buffer = Flip(centre, at, mask);
            w.DisplayLSide(TTransferTab(tab));
        }
        box = Click(kind);
        QCOMPARE(box.text, message);
        QCOMPARE(box.caption, QStringLiteral("검증 확인"));
        QCOMPARE(box.kind, mkWarning);
        QTableView *h = w.KitGrid(QStringLiteral("gtvH") + pair);
        QTableView *l = w.KitGrid(QStringLiteral("gtvL") + pair);
        QVERIFY(h && l);
        if (kind == vkCarTimer) {
            // straight direction 3, wireless: row 1, column 4, entry 18
            QCOMPARE(w.ChkCarTimer.count(1), 1);
            QCOMPARE(w.ChkCarTimer.at(18), 1);
            // the mark drawn in that cell of both grids; its text keeps its colour
            for (QTableView *g : {h, l}) {
                QVERIFY(CellMarkDrawn(g, 1, 4));
                QVERIFY(!CellMarkDrawn(g, 1, 5));
                QVERIFY(!CellBold(g, 1, 4));
            }
            // refilling a side takes the marks away
            w.DisplayLSide(TTransferTab(tab));
            QCOMPARE(w.ChkCarTimer.count(1), 0);
            QVERIFY(!CellMarkDrawn(h, 1, 4));
            return;
        }
        QCOMPARE(MarkedRows(h, column), rows);
        QCOMPARE(MarkedRows(l, column), rows);
        // an equal row holds 0 in both grids
        for (int r = 0; r < GridRowCount(h); ++r)
            if (!rows.contains(r))
                for (QTableView *g : {h, l})
                    QCOMPARE(GridCellText(g, r, column), QStringLiteral("0"));
        // the differing cell is drawn in red bold in both grids
        bool red = false;
        for (int c = 0; c < h->model()->columnCount(); ++c)
            if (c != column && CellBold(h, rows.first(), c))
                red = CellBold(l, rows.first(), c);
        QVERIFY(red);
        // refilling a side takes the marks away from both
        w.DisplayLSide(TTransferTab(tab));
        QCOMPARE(MarkedRows(h, column), QList<int>());
        QCOMPARE(MarkedRows(l, column), QList<int>());
        for (int c = 0; c < h->model()->columnCount(); ++c)
            QVERIFY(!CellBold(h, rows.first(), c));
    }

    // Ring B differing alone: a mismatch, ring A unmarked; the message names the map.
    void ringBAlone()
    {
        TfrmTCDV_C_DBUpDn &w = Win();
        w.ShowTab(ttSignalMap);
        QByteArray copy = w.HSignalMap;
        copy = Flip(copy, SignalStepOffset(1, 2, 5) + 17, 0x01);
        w.Executor().Buffers.LSignalMap_2010 = copy;
        w.DisplayLSide(ttSignalMap);
        const TMsgDlgRequest box = Click(vkSignalMap);
        QCOMPARE(box.text, QStringLiteral("일반제 시그널맵이 일치하지 않습니다."));
        QCOMPARE(box.kind, mkWarning);
        for (const char side : {'H', 'L'}) {
            QCOMPARE(MarkedRows(w.KitGrid(QStringLiteral("gtv%1RingA").arg(QLatin1Char(side))), 20), QList<int>());
            QCOMPARE(MarkedRows(w.KitGrid(QStringLiteral("gtv%1RingB").arg(QLatin1Char(side))), 20), QList<int>{4});
        }
    }

    // Label kinds: the pair that differs shows its mark on both labels, no other.
    void weeklyLabels()
    {
        TfrmTCDV_C_DBUpDn &w = Win();
        w.ShowTab(ttWeekHolyDayPlan);
        auto copyCentre = [&w]() {
            for (int d = 1; d <= 7; ++d)
                w.Label(QStringLiteral("lblLWeekPlan%1").arg(d))
                    ->setText(w.Label(QStringLiteral("lblHWeekPlan%1").arg(d))->text());
        };
        copyCentre();
        QCOMPARE(Click(vkWeekPlan).kind, mkInformation);
        w.Label(QStringLiteral("lblLWeekPlan3"))->setText(QStringLiteral("99"));
        const TMsgDlgRequest box = Click(vkWeekPlan);
        QCOMPARE(box.text, QStringLiteral("주간 계획이 일치하지 않습니다."));
        for (int d = 1; d <= 7; ++d)
            for (const char side : {'H', 'L'})
                QCOMPARE(VerifyLabelMarked(w.Label(QStringLiteral("lbl%1WeekPlan%2").arg(QLatin1Char(side)).arg(d))),
                         d == 3);
        // refilling the controller side takes the marks away
        w.DisplayLSide(ttWeekHolyDayPlan);
        QVERIFY(!VerifyLabelMarked(w.Label(QStringLiteral("lblHWeekPlan3"))));
        QVERIFY(!VerifyLabelMarked(w.Label(QStringLiteral("lblLWeekPlan3"))));
        copyCentre();
        w.Label(QStringLiteral("lblLWeekPlan3"))->setText(QStringLiteral("99"));
        QCOMPARE(Click(vkWeekPlan).kind, mkWarning);
        // a second verify after the sides agree takes the marks away
        w.Label(QStringLiteral("lblLWeekPlan3"))->setText(w.Label(QStringLiteral("lblHWeekPlan3"))->text());
        QCOMPARE(Click(vkWeekPlan).kind, mkInformation);
        QVERIFY(!VerifyLabelMarked(w.Label(QStringLiteral("lblHWeekPlan3"))));
    }

    void flashLabels()
    {
        TfrmTCDV_C_DBUpDn &w = Win();
        w.ShowTab(ttFlashMap);
        // vehicle output 2 of a four-lamp block: byte 2
        w.Executor().Buffers.LFlashMap_2010 = Flip(w.HFlashMap, 2, 0x10);
        w.DisplayLSide(ttFlashMap);
        QCOMPARE(Click(vkFlashMap).text, QStringLiteral("플래시 맵이 일치하지 않습니다."));
        QVERIFY(VerifyLabelMarked(w.Label(QStringLiteral("lblHVEH2"))));
        QVERIFY(VerifyLabelMarked(w.Label(QStringLiteral("lblLVEH2"))));
        QVERIFY(!VerifyLabelMarked(w.Label(QStringLiteral("lblHVEH1"))));
        QVERIFY(!VerifyLabelMarked(w.Label(QStringLiteral("lblHPED2"))));
        QVERIFY(!VerifyLabelMarked(w.Label(QStringLiteral("lblHFL"))));
    }

    // Holidays by date: permuted ones match; one only in the controller is marked at
    // its position in both grids.
    void holidays()
    {
        TfrmTCDV_C_DBUpDn &w = Win();
        w.ShowTab(ttWeekHolyDayPlan);
        TGridView *h = w.KitGrid(QStringLiteral("gtvHHolyDayPlan"));
        TGridView *l = w.KitGrid(QStringLiteral("gtvLHolyDayPlan"));
        QVERIFY(h && l);
        auto fill = [](TGridView *g, const QList<std::array<int, 3>> &entries) {
            TGridModel *m = g->GridModel();
            for (int i = 0; i < HolidayEntries; ++i) {
                m->SetCaption(i + 1,
                              i < entries.size() ? QStringLiteral("%1/%2").arg(entries[i][0]).arg(entries[i][1])
                                                 : QStringLiteral("0/0"));
                m->SetValue(0, i + 1, QString::number(i < entries.size() ? entries[i][2] : 0));
            }
        };
        fill(h, {{1, 1, 5}, {3, 1, 6}});
        fill(l, {{3, 1, 6}, {1, 1, 5}});
        QCOMPARE(Click(vkHoliday).kind, mkInformation);
        fill(l, {{3, 1, 6}, {1, 1, 5}, {8, 15, 3}});
        const TMsgDlgRequest box = Click(vkHoliday);
        QCOMPARE(box.text, QStringLiteral("특수일 계획이 일치하지 않습니다."));
        for (int i = 1; i <= HolidayEntries; ++i) {
            QCOMPARE(VerifyHolidayMarked(h, i), i == 3);
            QCOMPARE(VerifyHolidayMarked(l, i), i == 3);
            // the mark is drawn in that column's cell, the plan keeps its colour
            QCOMPARE(CellMarkDrawn(h, 0, i), i == 3);
            QCOMPARE(CellMarkDrawn(l, 0, i), i == 3);
        }
        QVERIFY(!CellBold(l, 0, 3));
        // refilling the controller side clears the marks of both grids
        w.DisplayLSide(ttWeekHolyDayPlan);
        QVERIFY(!VerifyHolidayMarked(h, 3));
        QVERIFY(!VerifyHolidayMarked(l, 3));
    }

    // Countdown-timer grids of different sizes: no mark, no message.
    void carTimerRowCountsDiffer()
    {
        TfrmTCDV_C_DBUpDn &w = Win();
        w.ShowTab(ttCarTimer);
        w.KitGrid(QStringLiteral("gtvLCarTimer"))->GridModel()->SetRecordCount(7);
        QCOMPARE(Click(vkCarTimer).text, QString());
        QCOMPARE(FMsg->count(), 0);
        w.DisplayLSide(ttCarTimer);
    }

    // In an all-run (no sender) a mismatch asks nothing.
    void allRunAsksNothing()
    {
        TfrmTCDV_C_DBUpDn &w = Win();
        w.Label(QStringLiteral("lblLWeekPlan1"))->setText(QStringLiteral("77"));
        FMsg->clear();
        QVERIFY(!RunVerify(w, vkWeekPlan, nullptr));
        QCOMPARE(FMsg->count(), 0);
    }
};

QTEST_MAIN(TstTransferVerifyWindow)
#include "tst_transfer_verify_window.moc"
