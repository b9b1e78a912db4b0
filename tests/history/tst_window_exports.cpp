// The workbooks the history, statistics and report windows write, on the history
// fixture (the demo city and the generator's rows), read back by openpyxl: every
// number column holds numbers with the column's number format, every text column
// strings, the bands merged as the grid draws them, and a sum over a number column
// equals the sum of the grid's values.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <QTabWidget>
#include <QSet>
#include <QCheckBox>
#include <cmath>
#include <QScopeGuard>
#include <functional>
#include <memory>

#include "WorkbookLog.h"
#include "CoreKitSupport.h"
#include "HistoryFixture.h"
#include "XlsxProbe.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/pickers/LcCheckTree.h"
#include "core/services/Quorval.h"
#include "history/ActControlCountForm.h"
#include "history/CycleStatusWindows.h"
#include "history/SpillbackCountForm.h"
#include "history/untTFDT_NOW.h"
#include "history/HistoryWindows.h"
#include "history/TcdvOperateInfoReport.h"
#include "history/EventDayUnit.h"
#include "history/AnalysisChartView.h"
#include "history/untEmAnalysis.h"
#include "history/untEventHistory.h"
#include "history/untSA_HS_Sgnl.h"
#include "history/untTCDV_HS_Sgnl.h"
#include "history/untTCDV_TR_Stt.h"
#include "history/untTFDT_HS.h"
#include "history/untTFDT_HS_Stt.h"
#include "intersection/untTCDV_E_Master.h"
#include "network/PPCIntUnit.h"
#include "network/RSEUnit.h"
#include "plans/untSA_S_Conf.h"
#include "plans/untTcdvReservePlan.h"
#include "plans/untTcdvTod.h"
#include "windowkit/TrafficChart.h"
#include "windowkit/HistoryColumns.h"
#include "ChartPixels.h"

using namespace HistoryFixture;

namespace {

// What a column of a written sheet must hold.
enum class TCellKind {
    Number,      // numbers (or empty), with the format
    Text,        // strings (or empty)
    NumberOrDash // numbers with the format, or the text "-"
};

struct TColumnRule
{
    QString Field;  // the grid column (its caption finds the sheet column)
    TCellKind Kind;
    QString Format; // the number format of the numbers
};

// A grid's export as one case: the window set up and searched, its model and view,
// the sheet of the grid and the row of its captions.
struct TExportCase
{
    std::function<QWidget *()> Open;            // the window, searched
    std::function<void(QWidget *)> Export;      // its export action
    std::function<const TGridModel *(QWidget *)> Model;
    int Sheet = 0;
    QList<TColumnRule> Rules;
    QString SumField;                           // a number column summed
};

QJsonArray SheetRows(const QJsonObject &sheet)
{
    return sheet.value("rows").toArray();
}

int SheetColumn(const QJsonObject &sheet, const QString &caption)
{
    const QJsonArray head = SheetRows(sheet).at(0).toArray();
    for (int c = 0; c < head.size(); ++c)
        if (head.at(c).toObject().value("v").toString() == caption)
            return c;
    return -1;
}

// Searches a history panel from `from` to `to` of the fixture's day with the
// window's search action and reads every block of the result.
void SearchDay(THistoryPanel *p, QAction *search, const QTime &from, const QTime &to)
{
    p->edtFromYmd->setDate(kDay);
    p->edtFromHms->setTime(from);
    p->edtToYmd->setDate(kDay);
    p->edtToHms->setTime(to);
    search->trigger();
    while (p->Model->canFetchMore({}))
        p->Model->fetchMore({});
}

// A window of the grid kit (its export action, its grid's model) as a case:
// made, then set up and searched by `open`.
template <typename W>
TExportCase KitCase(const std::function<void(W *)> &open, const QList<TColumnRule> &rules, const QString &sumField)
{
    TExportCase c;
    c.Open = [open] {
        auto *w = new W;
        open(w);
        return static_cast<QWidget *>(w);
    };
    c.Export = [](QWidget *w) { static_cast<W *>(w)->actExport->trigger(); };
    c.Model = [](QWidget *w) -> const TGridModel * { return static_cast<W *>(w)->GridModel(); };
    c.Rules = rules;
    c.SumField = sumField;
    return c;
}

QString Caption(const TGridModel *m, const QString &field)
{
    return m->headerData(m->ColumnIndex(field), Qt::Horizontal, Qt::DisplayRole).toString();
}

// A statistics window of one intersection over the hours of the fixed day, shown at a
// size that shows its chart, searched and turned to its chart.
template <class TWindow>
std::unique_ptr<TWindow> SearchedStatsWindow(int lc)
{
    auto w = std::make_unique<TWindow>();
    w->resize(1200, 800);
    w->show();
    w->SetTCDV_ID(lc);
    w->cbxSearchType->setCurrentIndex(1);
    w->edtSttYmd->setDate(kDay);
    w->Search();
    w->pgcList->setCurrentIndex(1);
    return w;
}

// A chart window as one case: the window opened and searched, its series count, a
// series shown alone, the chart as the screen shows it, its export, and the colour
// each series is meant to take (invalid: the window's own colour of the series).
struct TChartCase
{
    std::function<QWidget *()> Open;
    std::function<int(QWidget *)> Count;
    std::function<void(QWidget *, int)> ShowOnly;
    std::function<QImage(QWidget *)> Screen;
    std::function<void(QWidget *)> Export;
    std::function<QColor(QWidget *, int)> Stored;
    QList<QColor> Meant;
};

} // namespace

Q_DECLARE_METATYPE(TExportCase)
Q_DECLARE_METATYPE(TChartCase)

class TestWindowExports : public QObject
{
    Q_OBJECT
    THistoryDb FDb;
    QTemporaryDir FDir;

    // The sheet a window's export action writes into the file `name` of the test's
    // folder, as openpyxl reads it.
    QJsonObject ExportedSheet(const std::function<void()> &exportAction, ScriptedFileDialog &files,
                              const QString &name, int sheet = 0)
    {
        const QString file = FDir.filePath(name);
        files.enqueue(file);
        exportAction();
        return XlsxProbe::Sheet(file, sheet);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(FDb.Open(QStringLiteral("tst_window_exports"), 0, {QStringLiteral("--signal-set"), QStringLiteral("1,2,3,16,20")}));
        RegisterHistoryWindows();
    }

    void gridWorkbooks_data()
    {
        QTest::addColumn<TExportCase>("c");
        const QString measure = QStringLiteral("#,##0.00"), volume = QStringLiteral("#,###");

        TExportCase ints;
        ints.Open = [] {
            auto *w = new TfrmTCDV_TR_Stt;
            w->SetTCDV_ID(3);
            w->cbxSearchType->setCurrentIndex(1); // hours of the fixed day
            w->edtSttYmd->setDate(kDay);
            w->Search();
            return w;
        };
        ints.Export = [](QWidget *w) { static_cast<TfrmTCDV_TR_Stt *>(w)->actExport->trigger(); };
        ints.Model = [](QWidget *w) -> const TGridModel * { return static_cast<TfrmTCDV_TR_Stt *>(w)->qryList; };
        ints.Rules = {{"STT_DATE", TCellKind::Text, {}},          {"INT_LCNO", TCellKind::Number, "General"},
                      {"INT_DIR1", TCellKind::Text, {}},          {"INT_QL", TCellKind::Number, measure},
                      {"INT_SPD", TCellKind::Number, measure},    {"INT_DS", TCellKind::Number, measure},
                      {"INT_VOL", TCellKind::Number, volume}};
        ints.SumField = QStringLiteral("INT_VOL");
        QTest::newRow("intersection traffic statistics") << ints;

        TExportCase dets;
        dets.Open = [] {
            auto *w = new TfrmTFDT_HS_Stt;
            w->SetTCDV_ID(30);
            w->cbxSearchType->setCurrentIndex(1);
            w->edtSttYmd->setDate(kDay);
            w->Search();
            return w;
        };
        dets.Export = [](QWidget *w) { static_cast<TfrmTFDT_HS_Stt *>(w)->actExport->trigger(); };
        dets.Model = [](QWidget *w) -> const TGridModel * { return static_cast<TfrmTFDT_HS_Stt *>(w)->qryList; };
        dets.Rules = {{"STT_DATE", TCellKind::Text, {}},           {"INT_NAME", TCellKind::Text, {}},
                      {"TFDT_ID", TCellKind::Text, {}},            {"TFDT_NO", TCellKind::Number, "General"},
                      {"TFDT_SMT", TCellKind::NumberOrDash, measure}, {"TFDT_SFR", TCellKind::NumberOrDash, measure},
                      {"TFDT_SPD", TCellKind::NumberOrDash, measure}, {"TFDT_DS", TCellKind::NumberOrDash, measure},
                      {"TFDT_OCC", TCellKind::Number, measure},    {"TFDT_VOL", TCellKind::Number, volume}};
        dets.SumField = QStringLiteral("TFDT_VOL");
        QTest::newRow("detector traffic statistics") << dets;

        TExportCase act;
        act.Open = [] {
            auto *w = new TFormActControlCount;
            w->Tree()->FillTree({{1, QStringLiteral("도산대로 축"), 1, "A1", 0, 2},
                                 {1, QStringLiteral("도산대로 축"), 2, "A2", 0, 2},
                                 {1, QStringLiteral("도산대로 축"), 3, "A3", 0, 2}});
            w->Tree()->actSelAllNode->trigger();
            w->edtYmd->setDate(kDay);
            w->actSearch->trigger();
            return w;
        };
        act.Export = [](QWidget *w) { static_cast<TFormActControlCount *>(w)->actExport->trigger(); };
        act.Model = [](QWidget *w) -> const TGridModel * { return static_cast<TFormActControlCount *>(w)->Model; };
        act.Rules = {{"INT_LCNO", TCellKind::Number, "General"}, {"INT_NAME", TCellKind::Text, {}}};
        act.SumField = QStringLiteral("INT_LCNO");
        QTest::newRow("actuated-control count") << act;

        // Hours as columns "00".."23" and their sum: numbers, whatever their caption.
        TExportCase spill;
        spill.Open = [] {
            auto *w = new TFormSpillbackCount;
            w->edtYmd->setDate(kDay);
            w->actSearch->trigger();
            return w;
        };
        spill.Export = [](QWidget *w) { static_cast<TFormSpillbackCount *>(w)->actExport->trigger(); };
        spill.Model = [](QWidget *w) -> const TGridModel * { return static_cast<TFormSpillbackCount *>(w)->Model; };
        spill.Rules = {{"INT_NAME", TCellKind::Text, {}}, {"00", TCellKind::Number, "General"},
                       {"09", TCellKind::Number, "General"}, {"SUM_VALUE", TCellKind::Number, "General"}};
        spill.SumField = QStringLiteral("SUM_VALUE");
        QTest::newRow("spillback count") << spill;

        // The detectors now: numbers of the intersection and channel, the congestion
        // code as its text.
        TExportCase now;
        now.Open = [] {
            auto *w = new TfrmTFDT_NOW;
            w->SetTCDV_ID(13);
            w->btnSearch->click();
            return w;
        };
        now.Export = [](QWidget *w) { static_cast<TfrmTFDT_NOW *>(w)->Export(); };
        now.Model = [](QWidget *w) -> const TGridModel * { return static_cast<TfrmTFDT_NOW *>(w)->Model; };
        now.Rules = {{"INT_LCNO", TCellKind::Number, "General"}, {"TFDT_NO", TCellKind::Number, "General"},
                     {"INT_NAME", TCellKind::Text, {}}, {"TFDT_DOCSTATUS", TCellKind::Text, {}},
                     {"TFDT_WGHVOL", TCellKind::NumberOrDash, "0"}, {"TFDT_OCC", TCellKind::NumberOrDash, "0"},
                     {"TFDT_SFR", TCellKind::NumberOrDash, "0"}};
        now.SumField = QStringLiteral("TFDT_NO");
        QTest::newRow("detectors now") << now;

        // The cycle status history: the sheet by hour of the composed workbook.
        TExportCase cycles;
        cycles.Open = [] {
            auto *w = new TFormTcdvCycleStatusHistoryByTime;
            w->edtFromYmd->setDate(kDay.addDays(-1));
            w->edtToYmd->setDate(kDay);
            w->btnSearch->click();
            return w;
        };
        cycles.Export = [](QWidget *w) { static_cast<TFormTcdvCycleStatusHistoryByTime *>(w)->Export(); };
        cycles.Model = [](QWidget *w) -> const TGridModel * {
            return static_cast<TFormTcdvCycleStatusHistoryByTime *>(w)->qryHour;
        };
        cycles.Rules = {{"INT_LCNO", TCellKind::Number, "General"}, {"INT_NAME", TCellKind::Text, {}}};
        cycles.SumField = QStringLiteral("INT_LCNO");
        QTest::newRow("cycle status history") << cycles;

        // A register of the road network: the priority intersections, every column
        // a number but the use flag.
        QTest::newRow("priority intersection register") << KitCase<TPPCIntForm>(
            [](TPPCIntForm *w) { w->actSearch->trigger(); },
            {{"PPC_INT", TCellKind::Number, "General"}, {"INT_LCNO", TCellKind::Number, "General"},
             {"PPC_PHASE", TCellKind::Number, "General"}},
            QStringLiteral("PPC_INT"));

        // The road-side units: identifiers, names and addresses as texts, the port a
        // number (zero shown empty).
        QTest::newRow("road-side unit register") << KitCase<TRSEForm>(
            [](TRSEForm *w) { w->actSearch->trigger(); },
            {{"RSE_ID", TCellKind::Text, {}}, {"RSE_NAME", TCellKind::Text, {}}, {"RSE_IP", TCellKind::Text, {}},
             {"RSE_PORT", TCellKind::Number, "General"}},
            QStringLiteral("RSE_PORT"));

        // An intersection's reservation plans: numbers, the month and day with their
        // format (zero shown empty), the weekday and function as the texts of their codes.
        QTest::newRow("reservation plans") << KitCase<TFormTcdvReservePlan>(
            [](TFormTcdvReservePlan *w) { w->SetTCDV_ID(1); },
            {{"INT_LCNO", TCellKind::Number, "General"}, {"INT_FPLANINDEX", TCellKind::Number, "General"},
             {"INT_RSRVMONTH", TCellKind::Number, "#"}, {"INT_RSRVWKD", TCellKind::Text, {}},
             {"INT_CNTLSTARTHOUR", TCellKind::Number, "General"}, {"INT_CNTLTYPE", TCellKind::Text, {}}},
            QStringLiteral("INT_CNTLSTARTHOUR"));

        // The intersection master list: numbers (firmware, port, group), the node
        // identifier and the name as texts, the controller type by its name.
        QTest::newRow("intersection master list") << KitCase<TfrmTCDV_E_Master>(
            [](TfrmTCDV_E_Master *w) {
                w->SetSA_ID(1);
                w->cbxAllTCDV->setChecked(true);
            },
            {{"INT_LCNO", TCellKind::Number, "General"}, {"NODE_ID", TCellKind::Text, {}},
             {"INT_NAME", TCellKind::Text, {}}, {"INT_LCTYPE", TCellKind::Text, {}},
             {"SCU_FW_ID", TCellKind::Number, "General"}, {"INT_PORT", TCellKind::Number, "#"},
             {"INT_SANO", TCellKind::Number, "General"}},
            QStringLiteral("INT_SANO"));

        // The group overview: its members on the first sheet, its merge links on
        // the second (conditions and axes by their names, the link segment a number).
        const TExportCase group = KitCase<TfrmSA_S_Conf>(
            [](TfrmSA_S_Conf *w) {
                w->SetSA_ID(1);
                w->actSearch->trigger();
            },
            {{"INT_LCNO", TCellKind::Number, "General"}, {"INT_NAME", TCellKind::Text, {}},
             {"INT_IMPORFLAG", TCellKind::Text, {}}},
            QStringLiteral("INT_LCNO"));
        QTest::newRow("group overview, members") << group;
        TExportCase links = group;
        links.Model = [](QWidget *w) -> const TGridModel * {
            return static_cast<TfrmSA_S_Conf *>(w)->gtvMerge->GridModel();
        };
        links.Sheet = 1;
        links.Rules = {{"SA_NO", TCellKind::Number, "General"}, {"SA_LINKMGCOND", TCellKind::Text, {}},
                       {"SA_MGAXIS", TCellKind::Text, {}}, {"SA_LINKSEG", TCellKind::Number, "General"}};
        links.SumField = QStringLiteral("SA_LINKSEG");
        QTest::newRow("group overview, merge links") << links;
    }

    void gridWorkbooks()
    {
        QFETCH(TExportCase, c);
        ScriptedMsgDlg boxes; // the offer to open the file is declined
        ScriptedFileDialog files;
        std::unique_ptr<QWidget> w(c.Open());
        const TGridModel *m = c.Model(w.get());
        QVERIFY(m->RecordCount() > 0);
        const QString name = QStringLiteral("%1.xlsx").arg(QTest::currentDataTag());
        WorkbookLog::Start();
        WorkbookLog::Take();
        const auto stopLog = qScopeGuard([] { WorkbookLog::Stop(); });
        const QJsonObject sheet = ExportedSheet([&] { c.Export(w.get()); }, files, name, c.Sheet);
        // The workbook was written on a worker while the window served its events.
        const QStringList written = WorkbookLog::Take().filter(QStringLiteral(" ") + FDir.filePath(name)
                                                               + QStringLiteral(" - "));
        QCOMPARE(written.size(), 1);
        QVERIFY2(written.first().startsWith(QStringLiteral("worker\twritten ")), qPrintable(written.first()));
        const QJsonArray rows = SheetRows(sheet);
        QCOMPARE(rows.size(), m->RecordCount() + 1);
        for (const TColumnRule &rule : c.Rules) {
            const int col = SheetColumn(sheet, Caption(m, rule.Field));
            QVERIFY2(col >= 0, qPrintable(rule.Field));
            int numbers = 0;
            for (int r = 1; r < rows.size(); ++r) {
                const QJsonObject cell = rows.at(r).toArray().at(col).toObject();
                const QString type = cell.value("type").toString();
                const QString where = QStringLiteral("%1 row %2: %3 %4")
                                          .arg(rule.Field).arg(r + 1).arg(type, cell.value("v").toVariant().toString());
                if (type == QStringLiteral("NoneType"))
                    continue;
                QVERIFY2(cell.value("kind").toString() != QStringLiteral("f"), qPrintable(where));
                const bool number = type == QStringLiteral("int") || type == QStringLiteral("float");
                switch (rule.Kind) {
                case TCellKind::Text:
                    QVERIFY2(type == QStringLiteral("str"), qPrintable(where));
                    break;
                case TCellKind::NumberOrDash:
                    if (!number) {
                        QVERIFY2(cell.value("v").toString() == QStringLiteral("-"), qPrintable(where));
                        break;
                    }
                    [[fallthrough]];
                case TCellKind::Number:
                    QVERIFY2(number, qPrintable(where));
                    QVERIFY2(cell.value("format").toString() == rule.Format, qPrintable(where));
                    ++numbers;
                    break;
                }
            }
            if (rule.Kind == TCellKind::Number)
                QVERIFY2(numbers > 0, qPrintable(rule.Field));
        }
        // A sum over a number column takes every row: the sum of the grid's values.
        const int col = SheetColumn(sheet, Caption(m, c.SumField));
        double sheetSum = 0, gridSum = 0;
        for (int r = 1; r < rows.size(); ++r)
            sheetSum += rows.at(r).toArray().at(col).toObject().value("v").toDouble();
        for (int rec = 0; rec < m->RecordCount(); ++rec)
            gridSum += m->Value(rec, c.SumField).toDouble();
        QVERIFY(gridSum > 0);
        QCOMPARE(sheetSum, gridSum);
    }

    // The operation information report draws each record over two lines, ring A's
    // splits above ring B's: the workbook holds the same two lines, the one-line
    // columns merged over both, the bands merged over their slots, the splits and
    // cycles as numbers, the summary rows as their texts.
    void operationReportAsDrawn()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TFormTcdvOperateInfoReport w;
        w.edtYmd->setDate(kDay);
        w.edtHour->setValue(10);
        w.btnSearch->click();
        const int records = w.Model->RecordCount();
        const int summary = w.SummaryRecord();
        QVERIFY(summary > 0);
        const QJsonObject sheet = ExportedSheet([&] { w.actExport->trigger(); }, files, QStringLiteral("operate.xlsx"));
        const QJsonArray rows = SheetRows(sheet);
        QCOMPARE(rows.size(), 1 + 2 * records);
        // Row 1: one band per one-line column (A to H) and the splits' band over I to P.
        const QJsonArray merges = sheet.value("merges").toArray();
        QVERIFY(merges.contains(QStringLiteral("I1:P1")));
        for (int rec = 0; rec < records; ++rec)
            for (const char *column : {"A", "B", "G", "H"})
                QVERIFY2(merges.contains(QStringLiteral("%1%2:%1%3").arg(QLatin1String(column)).arg(2 + 2 * rec).arg(3 + 2 * rec)),
                         qPrintable(QStringLiteral("%1 of record %2").arg(QLatin1String(column)).arg(rec)));
        const int a1 = w.Model->ColumnIndex(QStringLiteral("INT_ASPLIT1"));
        const int b1 = w.Model->ColumnIndex(QStringLiteral("INT_BSPLIT1"));
        const int cycle = w.Model->ColumnIndex(QStringLiteral("INT_CYCLE"));
        double cycles = 0, gridCycles = 0;
        for (int rec = 0; rec < summary; ++rec) {
            const QJsonArray top = rows.at(1 + 2 * rec).toArray(), bottom = rows.at(2 + 2 * rec).toArray();
            QCOMPARE(top.at(0).toObject().value("v").toDouble(), w.Model->Value(rec, 0).toDouble());
            QCOMPARE(top.at(1).toObject().value("type").toString(), QStringLiteral("str"));
            QCOMPARE(top.at(8).toObject().value("v").toDouble(), w.Model->Value(rec, a1).toDouble());
            QCOMPARE(bottom.at(8).toObject().value("v").toDouble(), w.Model->Value(rec, b1).toDouble());
            QCOMPARE(bottom.at(8).toObject().value("type").toString(), QStringLiteral("int"));
            cycles += top.at(6).toObject().value("v").toDouble();
            gridCycles += w.Model->Value(rec, cycle).toDouble();
        }
        QCOMPARE(cycles, gridCycles);
        // The summary rows: their texts, as the grid shows them.
        const QJsonArray labels = rows.at(1 + 2 * summary).toArray();
        QCOMPARE(labels.at(0).toObject().value("v").toString(), QStringLiteral("운영교차로수"));
        QCOMPARE(rows.at(1 + 2 * (summary + 1)).toArray().at(0).toObject().value("type").toString(),
                 QStringLiteral("str"));
    }

    // The history frame's windows: each searched on the fixture and exported (the
    // search run again), every column of the rules typed as the window's Part
    // declares it, a sum over a number column equal to the grid's.
    void historyWorkbooks_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QStringList>("rules"); // field:kind[:format], kind n number, s string, d date
        QTest::addColumn<QString>("sumField");
        QTest::newRow("daily event statistics")
            << 0
            << QStringList{"EVENT_CREDATE:d:yyyy-mm-dd", "EVENT_NO:n:General", "LC_NAME:s", "EVENT_CODE:s",
                           "EVENT_VALUE:s", "EVENT_COUNT:n:General"}
            << QStringLiteral("EVENT_COUNT");
        QTest::newRow("group signal operation history")
            << 1
            << QStringList{"SA_CREDATE:s", "SA_NO:n:General", "SA_CNTLMODE:s", "SA_CNTLSTATUS:s",
                           "SA_NOWCYCLE:n:General", "SA_TODDPLAN:n:General", "SA_MANSPLITINDEX:n:General"}
            << QStringLiteral("SA_NOWCYCLE");
    }
    void historyWorkbooks()
    {
        QFETCH(int, window);
        QFETCH(QStringList, rules);
        QFETCH(QString, sumField);
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        std::unique_ptr<THistoryWindow> w;
        THistoryPanel *p = nullptr;
        if (window == 0) {
            auto *day = new TEventDayForm;
            day->SetTCDV_ID(0);
            w.reset(day);
            p = day->Panel();
            p->edtFromYmd->setDate(kDay.addDays(-1));
            p->edtToYmd->setDate(kDay);
        } else {
            auto *group = new TfrmSA_HS_Sgnl;
            group->SetSA_ID(2);
            w.reset(group);
            p = group->Panel();
        }
        if (window == 0) { // whole days
            w->actSearch->trigger();
            while (p->Model->canFetchMore({}))
                p->Model->fetchMore({});
        } else {
            SearchDay(p, w->actSearch, QTime(0, 0, 0), QTime(23, 59, 59));
        }
        QCOMPARE(boxes.count(), 0);
        QVERIFY(p->Count() > 0);
        const QJsonObject sheet = ExportedSheet([&] { w->actExport->trigger(); }, files,
                                                QStringLiteral("%1.xlsx").arg(QTest::currentDataTag()));
        QJsonArray rows = SheetRows(sheet);
        bool banded = false;
        for (const THistoryColumn &c : p->Model->Columns())
            banded = banded || !c.Band.isEmpty();
        if (banded) // the band row above the captions
            rows.removeFirst();
        QCOMPARE(rows.size(), p->Model->rowCount() + 1);
        const QJsonObject captions{{"rows", QJsonArray{rows.at(0)}}};
        auto column = [&](const QString &field) {
            return SheetColumn(captions, p->Model->Columns().at(p->Model->ColumnIndex(field)).Caption);
        };
        for (const QString &rule : rules) {
            const QStringList r = rule.split(QLatin1Char(':'));
            const int col = column(r.at(0));
            QVERIFY2(col >= 0, qPrintable(r.at(0)));
            int typed = 0;
            for (int row = 1; row < rows.size(); ++row) {
                const QJsonObject cell = rows.at(row).toArray().at(col).toObject();
                const QString type = cell.value("type").toString();
                const QString where = QStringLiteral("%1 row %2: %3 %4").arg(r.at(0)).arg(row).arg(type, cell.value("v").toVariant().toString());
                if (type == QStringLiteral("NoneType"))
                    continue;
                if (r.at(1) == QStringLiteral("s")) {
                    QVERIFY2(type == QStringLiteral("str"), qPrintable(where));
                    continue;
                }
                QVERIFY2(r.at(1) == QStringLiteral("d") ? type == QStringLiteral("datetime")
                                                         : type == QStringLiteral("int") || type == QStringLiteral("float"),
                         qPrintable(where));
                QVERIFY2(cell.value("format").toString() == r.at(2), qPrintable(where + ' ' + cell.value("format").toString()));
                ++typed;
            }
            if (r.at(1) != QStringLiteral("s"))
                QVERIFY2(typed > 0, qPrintable(r.at(0)));
        }
        const int col = column(sumField);
        double sheetSum = 0, gridSum = 0;
        for (int row = 1; row < rows.size(); ++row) {
            sheetSum += rows.at(row).toArray().at(col).toObject().value("v").toDouble();
            gridSum += HistoryFixture::ListValue(p->Model, row - 1, p->Model->ColumnIndex(sumField)).toDouble();
        }
        QVERIFY(gridSum > 0);
        QCOMPARE(sheetSum, gridSum);
    }

    // The intersection signal history draws each record over two lines, ring A's
    // splits above ring B's under one band per phase: the workbook holds the same
    // lines under one row of bands, the time, number, mode, cycle and offset merged
    // over both lines, every split a number, and a sum over ring B's first phase
    // equal to the grid's.
    void signalHistoryAsDrawn()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTCDV_HS_Sgnl w;
        THistoryPanel *p = w.Panel();
        w.SetTCDV_ID(1);
        SearchDay(p, w.actSearch, QTime(6, 0, 0), QTime(8, 59, 59));
        QVERIFY(p->Count() > 3);
        const int records = p->Model->rowCount();
        const QJsonObject sheet = ExportedSheet([&] { w.actExport->trigger(); }, files, QStringLiteral("signals.xlsx"));
        const QJsonArray rows = SheetRows(sheet);
        QCOMPARE(rows.size(), 1 + 2 * records);
        const QJsonArray bands = rows.at(0).toArray();
        const QStringList captions{"생성일시", "교차로번호", "제어모드", "주기", "옵셋", "링", "차1현시"};
        for (int c = 0; c < captions.size(); ++c)
            QCOMPARE(bands.at(c).toObject().value("v").toString(), captions.at(c));
        QCOMPARE(bands.at(13).toObject().value("v").toString(), QStringLiteral("차8현시"));
        QCOMPARE(bands.at(22).toObject().value("v").toString(), QStringLiteral("PPC 현시"));
        QCOMPARE(bands.size(), 25);
        const QJsonArray merges = sheet.value("merges").toArray();
        const int a1 = p->Model->ColumnIndex(QStringLiteral("INT_ASPLIT1"));
        const int b1 = p->Model->ColumnIndex(QStringLiteral("INT_BSPLIT1"));
        const int b8 = p->Model->ColumnIndex(QStringLiteral("INT_BSPLIT8"));
        double sheetSum = 0, gridSum = 0;
        for (int rec = 0; rec < records; ++rec) {
            const int top = 2 + 2 * rec; // sheet row of the record's first line
            for (const char *column : {"A", "B", "C", "D", "E", "X", "Y"})
                QVERIFY2(merges.contains(QStringLiteral("%1%2:%1%3").arg(QLatin1String(column)).arg(top).arg(top + 1)),
                         qPrintable(QStringLiteral("%1 of record %2").arg(QLatin1String(column)).arg(rec)));
            const QJsonArray first = rows.at(top - 1).toArray(), second = rows.at(top).toArray();
            QCOMPARE(first.at(0).toObject().value("type").toString(), QStringLiteral("str"));
            QCOMPARE(first.at(1).toObject().value("v").toInt(), 1);
            // The control mode as the text the grid shows for it, never its code.
            const QString mode = first.at(2).toObject().value("v").toString();
            QVERIFY2(QStringList({"센터모드", "로컬모드", "PPC모드", "감응제어", "전이"}).contains(mode), qPrintable(mode));
            QCOMPARE(first.at(5).toObject().value("v").toString(), QStringLiteral("A"));
            QCOMPARE(second.at(5).toObject().value("v").toString(), QStringLiteral("B"));
            for (int col : {6, 13, 14, 22}) {
                QCOMPARE(first.at(col).toObject().value("type").toString(), QStringLiteral("int"));
                QCOMPARE(second.at(col).toObject().value("type").toString(), QStringLiteral("int"));
            }
            QCOMPARE(first.at(6).toObject().value("v").toInt(), ListValue(p->Model, rec, a1).toInt());
            QCOMPARE(second.at(6).toObject().value("v").toInt(), ListValue(p->Model, rec, b1).toInt());
            QCOMPARE(second.at(13).toObject().value("v").toInt(), ListValue(p->Model, rec, b8).toInt());
            sheetSum += second.at(6).toObject().value("v").toDouble();
            gridSum += ListValue(p->Model, rec, b1).toDouble();
        }
        QVERIFY(gridSum > 0);
        QCOMPARE(sheetSum, gridSum);
    }

    // The time plans of an intersection's TOD editor: each plan row over two lines
    // (ring A's splits above ring B's), the cycle index shown once for the rows it
    // serves (index 1 row 1, index k rows 3k-4 to 3k-2): the workbook merges it so,
    // and the splits are numbers.
    void todTimePlansAsDrawn()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TFormTcdvTod w;
        w.SetTCDV_ID(1);
        w.show();
        QVERIFY(w.actSplitExport->isEnabled());
        const QJsonObject sheet = ExportedSheet([&] { w.actSplitExport->trigger(); }, files, QStringLiteral("plans.xlsx"));
        const QJsonArray rows = SheetRows(sheet);
        QCOMPARE(rows.size(), 1 + 2 * 16);
        QStringList index;
        for (const QJsonValue &m : sheet.value("merges").toArray())
            if (m.toString().startsWith(QLatin1Char('A')))
                index << m.toString();
        index.sort();
        QCOMPARE(index, (QStringList{"A10:A15", "A16:A21", "A22:A27", "A28:A33", "A2:A3", "A4:A9"}));
        // The splits of phase 1 (the first column under the band of the eight
        // phases), ring A above ring B, numbers on both lines.
        int phase = -1;
        for (const QJsonValue &m : sheet.value("merges").toArray()) {
            const QStringList ends = m.toString().split(QLatin1Char(':'));
            if (ends.at(0).endsWith(QLatin1String("1")) && ends.at(1).endsWith(QLatin1String("1"))
                && ends.at(0).size() == 2 && ends.at(1).size() == 2 && ends.at(1).at(0).unicode() - ends.at(0).at(0).unicode() == 7)
                phase = ends.at(0).at(0).unicode() - 'A';
        }
        QVERIFY(phase > 0);
        for (int r = 1; r < rows.size(); ++r) {
            const QString type = rows.at(r).toArray().at(phase).toObject().value("type").toString();
            QVERIFY2(type == QStringLiteral("int") || type == QStringLiteral("NoneType"), qPrintable(type));
        }
        QCOMPARE(rows.at(1).toArray().at(phase).toObject().value("type").toString(), QStringLiteral("int"));
        QCOMPARE(rows.at(2).toArray().at(phase).toObject().value("type").toString(), QStringLiteral("int"));
    }

    // The detector history's measures are the controller's whole numbers as texts
    // (or "-" for a cut loop): the workbook holds them as numbers with the format
    // "0", the status texts as strings, and a sum over the volume equal to the grid's.
    void detectorHistoryWorkbook()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTFDT_HS w;
        THistoryPanel *p = w.Panel();
        w.SetTCDV_ID(30);
        SearchDay(p, w.actSearch, QTime(6, 0, 0), QTime(9, 59, 59));
        QCOMPARE(boxes.count(), 0);
        QVERIFY(p->Count() > 0);
        const QJsonObject sheet = ExportedSheet([&] { w.actExport->trigger(); }, files, QStringLiteral("detectors.xlsx"));
        const QJsonArray rows = SheetRows(sheet);
        QCOMPARE(rows.size(), p->Model->rowCount() + 1);
        auto column = [&](const char *name) {
            return SheetColumn(sheet, p->Model->Columns().at(p->Model->ColumnIndex(QString::fromLatin1(name))).Caption);
        };
        const int volume = column("TFDT_WGHVOL"), occupancy = column("TFDT_OCC"), status = column("TFDT_STATUS1");
        QVERIFY(volume >= 0 && occupancy >= 0 && status >= 0);
        double sheetSum = 0, gridSum = 0;
        int numbers = 0;
        for (int r = 1; r < rows.size(); ++r) {
            const QJsonArray row = rows.at(r).toArray();
            for (int col : {volume, occupancy}) {
                const QJsonObject cell = row.at(col).toObject();
                if (cell.value("type").toString() == QStringLiteral("NoneType"))
                    continue;
                if (cell.value("type").toString() == QStringLiteral("str")) {
                    QCOMPARE(cell.value("v").toString(), QStringLiteral("-"));
                    continue;
                }
                QCOMPARE(cell.value("type").toString(), QStringLiteral("int"));
                QCOMPARE(cell.value("format").toString(), QStringLiteral("0"));
                ++numbers;
            }
            QCOMPARE(row.at(status).toObject().value("type").toString(), QStringLiteral("str"));
            sheetSum += row.at(volume).toObject().value("v").toDouble();
            gridSum += HistoryFixture::ListValue(p->Model, r - 1, QStringLiteral("TFDT_WGHVOL")).toDouble();
        }
        QVERIFY(numbers > 0);
        QVERIFY(gridSum > 0);
        QCOMPARE(sheetSum, gridSum);
    }

    // The legend of the detector statistics shows each series in the colour the chart
    // and its workbook picture draw it: the volume's cyan (00FFFF), unreadable on
    // white, as a darker cyan that reads (contrast of at least 3).
    void legendAsDrawn()
    {
        ScriptedMsgDlg boxes;
        const std::unique_ptr<TfrmTFDT_HS_Stt> window = SearchedStatsWindow<TfrmTFDT_HS_Stt>(30);
        TfrmTFDT_HS_Stt &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.qryList->RecordCount() > 0);
        w.btnReverseDayPlanCbx->click(); // Redraw
        for (int k = 0; k < w.DBChart->SeriesCount(); ++k)
            w.DBChart->SetShown(k, k == 4); // the volume alone
        const QImage swatch = w.shpLegend.at(4)->grab().toImage();
        const QColor shown = swatch.pixelColor(swatch.width() / 2, swatch.height() / 2);
        QVERIFY2(ContrastOnWhite(shown) >= 3, qPrintable(shown.name()));
        QCOMPARE(shown.red(), 0);
        QCOMPARE(shown.green(), shown.blue());
        const QImage picture = w.DBChart->Picture();
        int same = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                same += picture.pixelColor(x, y) == shown;
        QVERIFY(same > 50);
    }

    // The chart of the statistics and analysis windows, on the screen and in the
    // workbook's picture, draws every series in a colour that reads on white (a contrast
    // of at least 3), one series shown at a time: a legend colour that reads (red, blue,
    // magenta, teal, the light blue) is drawn as it is; bright green, cyan and orange
    // are drawn darker in their own hue; the analysis window's palette reads as it is.
    void chartPicturesReadOnWhite_data()
    {
        QTest::addColumn<TChartCase>("c");
        TChartCase stats;
        stats.Open = [] { return SearchedStatsWindow<TfrmTCDV_TR_Stt>(3).release(); };
        stats.Count = [](QWidget *w) { return static_cast<TfrmTCDV_TR_Stt *>(w)->DBChart->SeriesCount(); };
        stats.ShowOnly = [](QWidget *w, int k) {
            TTrafficChart *chart = static_cast<TfrmTCDV_TR_Stt *>(w)->DBChart;
            for (int j = 0; j < chart->SeriesCount(); ++j)
                chart->SetShown(j, j == k);
        };
        stats.Screen = [](QWidget *w) { return static_cast<TfrmTCDV_TR_Stt *>(w)->DBChart->grab().toImage(); };
        stats.Export = [](QWidget *w) { static_cast<TfrmTCDV_TR_Stt *>(w)->actExport->trigger(); };
        stats.Stored = [](QWidget *w, int k) { return static_cast<TfrmTCDV_TR_Stt *>(w)->SwatchColour(k); };
        // The legend's colours at creation.
        stats.Meant = {QColor(0xFF, 0x00, 0x00), QColor(0x00, 0xFF, 0x00), QColor(0x00, 0x00, 0xFF),
                       QColor(0xFF, 0x00, 0xFF), QColor(0x00, 0xFF, 0xFF), QColor(0xFF, 0x80, 0x40),
                       QColor(0x00, 0x80, 0x80), QColor(0x00, 0x80, 0xFF)};
        QTest::newRow("intersection traffic statistics") << stats;

        TChartCase analysis;
        analysis.Open = [] {
            auto *w = new TfrmEmAnalysis;
            w->resize(1200, 800);
            w->show();
            w->SetTCDV_ID(13);
            for (int r = 0; r < w->mmTFDT->RecordCount(); ++r)
                w->mmTFDT->SetValue(r, 0, QList<int>{3, 5}.contains(w->mmTFDT->Value(r, 1).toInt()) ? "Y" : "N");
            for (const char *box : {"chxTFDT_WGHVOL", "chxTFDT_WGHSPD", "chxTFDT_OCC"})
                w->MeasureBox(QString::fromLatin1(box))->setChecked(true);
            w->edtFromYmd->setDate(kDay.addDays(-1));
            w->edtFromHms->setTime(QTime(22, 0, 0));
            w->edtToYmd->setDate(kDay);
            w->edtToHms->setTime(QTime(2, 0, 0));
            w->actDrawTfdtChartExecute();
            return w;
        };
        analysis.Count = [](QWidget *w) { return int(static_cast<TfrmEmAnalysis *>(w)->Series().size()); };
        analysis.ShowOnly = [](QWidget *w, int k) {
            QListWidget *legend = static_cast<TfrmEmAnalysis *>(w)->lstItems;
            for (int j = 0; j < legend->count(); ++j)
                legend->item(j)->setCheckState(j == k ? Qt::Checked : Qt::Unchecked);
        };
        analysis.Screen = [](QWidget *w) { return static_cast<TfrmEmAnalysis *>(w)->DBChart->grab().toImage(); };
        analysis.Export = [](QWidget *w) { static_cast<TfrmEmAnalysis *>(w)->actExport->trigger(); };
        analysis.Stored = [](QWidget *w, int k) { return static_cast<TfrmEmAnalysis *>(w)->Series().at(k).Color; };
        QTest::newRow("traffic analysis") << analysis;
    }
    void chartPicturesReadOnWhite()
    {
        QFETCH(TChartCase, c);
        ScriptedMsgDlg boxes; // the offer to open the file is declined
        ScriptedFileDialog files;
        std::unique_ptr<QWidget> w(c.Open());
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const int count = c.Count(w.get());
        QCOMPARE(count, c.Meant.isEmpty() ? 6 : int(c.Meant.size()));
        for (int k = 0; k < count; ++k) {
            const QColor stored = c.Stored(w.get(), k);
            const QString where = QStringLiteral("series %1 (%2)").arg(k).arg(stored.name());
            c.ShowOnly(w.get(), k);
            const QString file = FDir.filePath(QStringLiteral("chart-%1-%2.xlsx").arg(QTest::currentDataTag()).arg(k));
            files.enqueue(file);
            c.Export(w.get());
            const QList<QImage> pictures = XlsxProbe::Pictures(file);
            QCOMPARE(pictures.size(), 1);
            QColor screen;
            QTRY_VERIFY_WITH_TIMEOUT((screen = SeriesColourIn(c.Screen(w.get()))).isValid(), 30000);
            const QColor sheet = SeriesColourIn(pictures.first());
            QVERIFY2(sheet.isValid(), qPrintable(where));
            QVERIFY2(ContrastOnWhite(screen) >= 3, qPrintable(where + QLatin1Char(' ') + screen.name()));
            QCOMPARE(sheet, screen);
            if (c.Meant.isEmpty()) {
                // The analysis window's palette reads as it is.
                QVERIFY2(ContrastOnWhite(stored) >= 3, qPrintable(where));
                QCOMPARE(screen, stored);
                continue;
            }
            const QColor meant = c.Meant.at(k);
            QCOMPARE(stored, meant);
            if (ContrastOnWhite(meant) >= 3) {
                QCOMPARE(screen, meant);
            } else {
                QVERIFY2(screen.value() < meant.value(), qPrintable(where + QLatin1Char(' ') + screen.name()));
                QVERIFY2(std::abs(screen.hsvHue() - meant.hsvHue()) <= 3, qPrintable(where + QLatin1Char(' ') + screen.name()));
            }
        }
    }

    // The intersection statistics chart with its eight series: the value texts it draws
    // never cover one another, each stands over its own point within the plot's width.
    void statisticsValueTextsApart()
    {
        ScriptedMsgDlg boxes;
        const std::unique_ptr<TfrmTCDV_TR_Stt> window = SearchedStatsWindow<TfrmTCDV_TR_Stt>(3);
        TfrmTCDV_TR_Stt &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.qryList->RecordCount() > 0);
        QCOMPARE(w.DBChart->SeriesCount(), 8);
        QList<TChartValueMark> marks;
        QTRY_VERIFY_WITH_TIMEOUT((marks = w.DBChart->DrawnValueMarks()).size() > 0, 30000);
        const QRectF plot = w.DBChart->Chart()->plotArea();
        QSet<int> series;
        for (int i = 0; i < marks.size(); ++i) {
            const TChartValueMark &m = marks.at(i);
            series << m.Series;
            QVERIFY(m.Box.left() >= plot.left() - 0.5 && m.Box.right() <= plot.right() + 0.5);
            QVERIFY(m.Box.bottom() < m.At.y() && m.Box.left() <= m.At.x() && m.Box.right() >= m.At.x());
            for (int j = i + 1; j < marks.size(); ++j)
                QVERIFY2(!m.Box.intersects(marks.at(j).Box),
                         qPrintable(QStringLiteral("%1/%2 over %3/%4")
                                        .arg(m.Series).arg(m.Position).arg(marks.at(j).Series).arg(marks.at(j).Position)));
        }
        QVERIFY(series.size() > 1);
    }

    // The event history's export (the search run again): numbers as numbers, the
    // texts of the codes as strings.
    void historyWorkbook()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmEventHistory w;
        w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
        THistoryPanel *p = w.Panel(etIntersection);
        p->cbxSearchType->setCurrentIndex(1);
        p->edtFromYmd->setDate(kDay);
        p->edtFromHms->setTime(QTime(0, 0, 0));
        p->edtToYmd->setDate(kDay);
        p->edtToHms->setTime(QTime(23, 59, 59));
        w.btnSearch->click();
        QVERIFY(p->Count() > 0);
        const QJsonArray rows = SheetRows(ExportedSheet([&] { w.actExport->trigger(); }, files, QStringLiteral("events.xlsx")));
        QCOMPARE(qint64(rows.size()), p->Count() + 1);
        while (p->Model->canFetchMore({}))
            p->Model->fetchMore({});
        double sum = 0, gridSum = 0;
        for (int r = 1; r < rows.size(); ++r) {
            const QJsonArray row = rows.at(r).toArray();
            QCOMPARE(row.at(1).toObject().value("type").toString(), QStringLiteral("int"));
            QCOMPARE(row.at(3).toObject().value("type").toString(), QStringLiteral("str"));
            sum += row.at(1).toObject().value("v").toDouble();
            gridSum += HistoryFixture::ListValue(p->Model, r - 1, 1).toDouble();
        }
        QCOMPARE(sum, gridSum);
    }
};

QTEST_MAIN(TestWindowExports)
#include "tst_window_exports.moc"
