// The difference marks of the controller database window as an operator sees
// them: after an upload of a block with one field changed and its verify, the row
// of that field carries the red mark in its label cell or its row indicator, in
// both grids, read from what the grids paint (never from their compare columns,
// which stay hidden). A field no cell shows (the time-difference plan number of a
// reservation entry of another control type) is marked all the same. A holiday
// carries the mark in its column's cell, a countdown-timer entry in its own cell,
// whose text is not turned red.
#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "VerifyMarks.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "transfer/TransferActions.h"
#include "transfer/TransferGridPaint.h"
#include "transfer/TransferVerify.h"
#include "transfer/UPDNUnit.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

Q_DECLARE_METATYPE(TVerifyKind)

namespace {
const QString kDb = QStringLiteral("transfer_painted_marks");
constexpr int kLc = Lc3L; // a 2010 controller

QByteArray Centre(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    switch (kind) {
    case vkStartup: return w.HStartUpCode;
    case vkSignalMap: return w.HSignalMap;
    case vkDetector: return w.HDetector;
    case vkDayPlan: return w.HDayPlan;
    case vkReservation: return w.HFunctionTable;
    case vkInOutPed: return w.HInOutPed;
    case vkConflictMap: return w.HConflictMap;
    case vkFlashMap: return w.HFlashMap;
    case vkWeekPlan: return w.HWeekPlan;
    case vkHoliday: return w.HHoliDayPlan;
    case vkSpillBack: return w.HSpillBacks;
    case vkVMSMsg: return w.HVMSMsgs;
    case vkVMSSchd: return w.HVMSSchds;
    case vkCarTimer: return w.HCarTimer;
    default: return {};
    }
}

// The simulator store's block and the upload action of a kind, the option-board
// kinds included.
QString BlockName(TVerifyKind kind)
{
    switch (kind) {
    case vkSpillBack: return QStringLiteral("SpillBacks");
    case vkVMSMsg: return QStringLiteral("VMSMsgs");
    case vkVMSSchd: return QStringLiteral("VMSSchds");
    default: return StoreName(kind);
    }
}

QString UploadOf(TVerifyKind kind)
{
    switch (kind) {
    case vkSpillBack: return QStringLiteral("actUpTFDTEx");
    case vkVMSMsg: return QStringLiteral("actUpVMSMsg");
    case vkVMSSchd: return QStringLiteral("actUpVMSSchd");
    default: return UploadAction(kind);
    }
}

// Whether an image holds a solid red patch of 4 x 4 pixels: the mark, not the
// strokes of a red text.
bool HasRedPatch(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y + 4 <= img.height(); ++y)
        for (int x = 0; x + 4 <= img.width(); ++x) {
            bool solid = true;
            for (int dy = 0; dy < 4 && solid; ++dy)
                for (int dx = 0; dx < 4 && solid; ++dx)
                    solid = img.pixel(x + dx, y + dy) == qRgb(255, 0, 0);
            if (solid)
                return true;
        }
    return false;
}

// What the grid paints for one cell, through the delegate the view paints it with.
bool CellPaintedMarked(QTableView *g, int row, int c)
{
    const QModelIndex index = g->model()->index(row, c);
    QImage img(qMax(40, g->columnWidth(c)), qMax(18, g->rowHeight(row)), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QStyleOptionViewItem option;
    option.rect = img.rect();
    option.widget = g;
    option.font = g->font();
    option.palette = g->palette();
    option.state = QStyle::State_Enabled;
    g->itemDelegateForIndex(index)->paint(&p, option, index);
    p.end();
    // a differing cell shows red text; only the mark is a solid patch
    return HasRedPatch(img);
}

// What the grid paints for one row: each shown cell, and the row's indicator
// section.
bool RowPaintedMarked(QTableView *g, int row)
{
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c) && CellPaintedMarked(g, row, c))
            return true;
    QHeaderView *header = g->verticalHeader();
    if (auto *indicators = qobject_cast<TDifferenceRowHeader *>(header); indicators && !header->isVisible()) {
        // a grid on a page not shown: its indicator as the header paints it
        QImage img(qMax(34, header->width()), qMax(18, g->rowHeight(row)), QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        indicators->PaintIndicator(&p, img.rect(), row);
        p.end();
        if (HasRedPatch(img))
            return true;
    } else if (header && header->isVisible() && header->sectionSize(row) > 0) {
        g->scrollTo(g->model()->index(row, 0));
        QCoreApplication::processEvents();
        const int top = header->sectionViewportPosition(row);
        const QImage img = header->grab(QRect(0, top, header->width(), header->sectionSize(row))).toImage();
        if (HasRedPatch(img))
            return true;
    }
    return false;
}

QStringList PaintedMarks(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind, QChar side)
{
    // the kind's tab in front, as the operator looks at it
    w.PageControl()->setCurrentWidget(w.Tab(VerifyKindSpec(kind).Tab));
    QCoreApplication::processEvents();
    QStringList marks;
    if (kind == vkFlashMap || kind == vkWeekPlan) {
        // each label as it is drawn, its mark with it
        for (int i = 1; i <= (kind == vkFlashMap ? 34 : 7); ++i) {
            const QString name = kind == vkFlashMap ? FlashMapLabelNames(i).at(side == QLatin1Char('H') ? 0 : 1)
                                                    : QStringLiteral("lbl%1WeekPlan%2").arg(side).arg(i);
            QLabel *label = w.Label(name);
            if (label && label->isVisible() && HasRedPatch(label->grab().toImage()))
                marks << name.mid(4);
        }
        return marks;
    }
    if (kind == vkHoliday) {
        // holiday i in column i of the one row
        QTableView *g = w.KitGrid(QStringLiteral("gtv%1HolyDayPlan").arg(side));
        for (int i = 1; g && g->model()->rowCount() > 0 && i < g->model()->columnCount(); ++i)
            if (CellPaintedMarked(g, 0, i))
                marks << QStringLiteral("holiday:%1").arg(i);
        return marks;
    }
    if (kind == vkCarTimer) {
        // entry r x 16 + c - 2 in row r, column c from 2
        QTableView *g = w.KitGrid(QStringLiteral("gtv%1CarTimer").arg(side));
        for (int r = 0; g && r < g->model()->rowCount(); ++r)
            for (int c = 2; c < g->model()->columnCount(); ++c)
                if (CellPaintedMarked(g, r, c))
                    marks << QStringLiteral("cell:%1").arg(r * 16 + c - 2);
        return marks;
    }
    for (const TVerifyGrid &pair : VerifyKindSpec(kind).Grids) {
        QTableView *g = w.KitGrid(QStringLiteral("gtv%1").arg(side) + pair.Pair);
        if (!g)
            continue;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (RowPaintedMarked(g, r))
                marks << QStringLiteral("%1:%2").arg(pair.Pair).arg(r);
    }
    return marks;
}
} // namespace

class TransferPaintedMarksTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void compareColumnsHidden();
    void oneField_data();
    void oneField();

private:
    std::unique_ptr<TfrmTCDV_C_DBUpDn> Window(int lc = kLc);
    TMsgDlgRequest UploadVerify(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind);

    TRcSimConsole F;
    ScriptedMsgDlg *FMsg = nullptr;
};

void TransferPaintedMarksTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    FMsg = new ScriptedMsgDlg;
    FMsg->setDefaultAnswerForTest(mrYes);
}

void TransferPaintedMarksTest::cleanupTestCase()
{
    delete FMsg;
    F.Close();
}

void TransferPaintedMarksTest::init()
{
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    F.Sim->clearFailure();
}

std::unique_ptr<TfrmTCDV_C_DBUpDn> TransferPaintedMarksTest::Window(int lc)
{
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Executor().ShowProgress = false;
    w->WalkPauseMs = 0;
    w->resize(1400, 1000);
    w->show();
    w->SetTCDV_ID(lc);
    return w;
}

TMsgDlgRequest TransferPaintedMarksTest::UploadVerify(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    w.PageControl()->setCurrentWidget(w.Tab(VerifyKindSpec(kind).Tab));
    w.ShowTab(VerifyKindSpec(kind).Tab);
    QAction *up = w.Action(UploadOf(kind));
    QAction *verify = w.Action(VerifyKindSpec(kind).Action);
    if (!up || !verify)
        return {};
    FMsg->clear();
    up->trigger();
    FMsg->clear();
    verify->trigger();
    return FMsg->count() == 1 ? FMsg->last() : TMsgDlgRequest();
}

// No compared grid shows its compare column: no ninth "0/1" column beside the
// detectors, none anywhere else.
void TransferPaintedMarksTest::compareColumnsHidden()
{
    auto w = Window();
    for (const TVerifySpec &spec : VerifyKinds())
        for (const TVerifyGrid &pair : spec.Grids)
            for (const char side : {'H', 'L'}) {
                QTableView *g = w->KitGrid(QStringLiteral("gtv%1").arg(QLatin1Char(side)) + pair.Pair);
                QVERIFY2(g, qPrintable(pair.Pair));
                QVERIFY2(g->model()->columnCount() > pair.CompareColumn, qPrintable(pair.Pair));
                QVERIFY2(g->isColumnHidden(pair.CompareColumn), qPrintable(pair.Pair));
            }
    w->ShowTab(ttDtrConfig);
    QTableView *detectors = w->KitGrid(QStringLiteral("gtvHDtrConfig"));
    int shown = 0;
    for (int c = 0; c < detectors->model()->columnCount(); ++c)
        shown += detectors->isColumnHidden(c) ? 0 : 1;
    QCOMPARE(shown, 8); // channel, type, direction, position, lane, use, ring, phase
}

// One field changed in the controller's copy of a kind; the row marked on each
// side. The first detector channel in use is found in the centre copy (at -1).
void TransferPaintedMarksTest::oneField_data()
{
    QTest::addColumn<TVerifyKind>("kind");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QString>("message");
    QTest::newRow("start-up ring (byte 1 bit 0)")
        << vkStartup << 0 << 0x01 << QStringList{"Startup:4"} << "STARTUP 코드가 일치하지 않습니다.";
    QTest::newRow("signal map ring B step 5")
        << vkSignalMap << SignalStepOffset(1, 2, 5) + 17 << 0x01 << QStringList{"RingB:4"}
        << "일반제 시그널맵이 일치하지 않습니다.";
    QTest::newRow("detector first in use")
        << vkDetector << -1 << 0x01 << QStringList{} << "검지기 구성이 일치하지 않습니다.";
    QTest::newRow("day plan 1 step 3")
        << vkDayPlan << DayPlanEntryOffset(1, 3) << 0x01 << QStringList{"DayPlan:2"} << "일계획이 일치하지 않습니다.";
    // entry 10 is control type 5: its time-difference plan number shows in no cell
    QTest::newRow("reservation 10 time-difference plan nibble")
        << vkReservation << 9 * 8 + 7 << 0x10 << QStringList{"ReservePlan:9"} << "예약계획이 일치하지 않습니다.";
    QTest::newRow("output map direction 2")
        << vkInOutPed << 2 * 11 << 0x01 << QStringList{"InOutPed:0"} << "방향별 출력맵이 일치하지 않습니다.";
    QTest::newRow("conflict map row 0 lamp 1")
        << vkConflictMap << 0 << 0x40 << QStringList{"ConflictMap:0"} << "모순맵 테이블이 일치하지 않습니다.";
    QTest::newRow("flash map vehicle output 2")
        << vkFlashMap << 1 << 0x01 << QStringList{"VEH2"} << "플래시 맵이 일치하지 않습니다.";
    QTest::newRow("weekly plan wednesday")
        << vkWeekPlan << 2 << 0x01 << QStringList{"WeekPlan3"} << "주간 계획이 일치하지 않습니다.";
    // the day-plan number of the first holiday with a date (found at -2)
    QTest::newRow("holiday first dated plan number")
        << vkHoliday << -2 << 0x01 << QStringList{} << "특수일 계획이 일치하지 않습니다.";
    // straight direction 3 (byte 2), wireless (bit 1): row 1, column 4
    QTest::newRow("countdown timer straight 3 wireless")
        << vkCarTimer << 2 << 0x02 << QStringList{"cell:18"} << "사용여부가 일치하지 않습니다.";
    // the option-board kinds on the four-lamp controller, whose centre holds entries
    // of them: the lowest bit of the first byte in use (found at -3), marked in the
    // row of its entry (spill-back entries of 2 bytes, VMS messages of 64, schedules
    // of 16)
    QTest::newRow("spill-back first byte in use")
        << vkSpillBack << -3 << 0x01 << QStringList{} << "검지기 구성이 일치하지 않습니다.";
    QTest::newRow("VMS message first byte in use")
        << vkVMSMsg << -3 << 0x01 << QStringList{} << "VMS 메시지가 일치하지 않습니다.";
    QTest::newRow("VMS schedule first byte in use")
        << vkVMSSchd << -3 << 0x01 << QStringList{} << "VMS 스케줄이 일치하지 않습니다.";
}

void TransferPaintedMarksTest::oneField()
{
    QFETCH(TVerifyKind, kind);
    QFETCH(int, at);
    QFETCH(int, mask);
    QFETCH(QStringList, marks);
    QFETCH(QString, message);
    const bool optionBoard = kind == vkSpillBack || kind == vkVMSMsg || kind == vkVMSSchd;
    const int lc = optionBoard ? Lc4L : kLc;
    auto w = Window(lc);
    const QString name = BlockName(kind);
    w->ShowTab(VerifyKindSpec(kind).Tab);
    const QByteArray centre = Centre(*w, kind);
    QVERIFY(!centre.isEmpty());
    if (at == -1) {
        for (int ch = 0; ch < DetectorChannels && at < 0; ++ch)
            if (centre.at(ch * DetectorEntrySize + 4) != 0)
                at = ch * DetectorEntrySize + 5, marks = {QStringLiteral("DtrConfig:%1").arg(ch)};
        if (at < 0) // no channel in use: channel 1 comes into use on the controller
            at = 4, marks = {QStringLiteral("DtrConfig:0")};
    } else if (at == -2) {
        // a holiday is three bytes: month, day, day-plan number
        for (int i = 0; i < HolidayEntries && at < 0; ++i)
            if (centre.at(i * 3) != 0)
                at = i * 3 + 2, marks = {QStringLiteral("holiday:%1").arg(i + 1)};
        QVERIFY2(at >= 0, "no holiday with a date in the centre copy");
    } else if (at == -3) {
        const int entry = kind == vkSpillBack ? 2 : kind == vkVMSMsg ? 64 : 16;
        const QString pair = kind == vkSpillBack ? "TFDTEx" : kind == vkVMSMsg ? "VMSMsg" : "VMSSchd";
        for (int i = 0; i < centre.size() && at < 0; ++i)
            if (centre.at(i) != 0)
                at = i, marks = {QStringLiteral("%1:%2").arg(pair).arg(i / entry)};
        QVERIFY2(at >= 0, "the centre holds no entry of this kind");
    }

    // the centre copy unaltered: nothing marked
    QVERIFY(F.Store->setBlock(lc, name, centre));
    TMsgDlgRequest box = UploadVerify(*w, kind);
    QCOMPARE(box.kind, mkInformation);
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(PaintedMarks(*w, kind, side), QStringList());

    QVERIFY(F.Store->setBlock(lc, name, Flip(centre, at, mask)));
    box = UploadVerify(*w, kind);
    QCOMPARE(box.text, message);
    QCOMPARE(box.kind, mkWarning);
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(PaintedMarks(*w, kind, side), marks);
}

QTEST_MAIN(TransferPaintedMarksTest)
#include "tst_transfer_painted_marks.moc"
