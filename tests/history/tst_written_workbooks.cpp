// Workbooks the console writes, read back by an independent reader (openpyxl) and
// compared with the window that wrote them: an event history longer than a sheet
// holds goes on over further sheets under the same header with every row, the
// statistics grid rounds a decimal value the way the workbook shows it, and the
// writers no other test reads back with openpyxl (the outline tool's Save to Excel,
// the ring export, the controller's history dump, the intersection state list)
// hold every row of their window, numbers as numbers, Korean texts intact.
//
// Every kind of workbook the console writes, and where it is read back against its
// window by openpyxl (each of those tests carries the label interop as well):
// - history windows (event, group signal, detector, signal and traffic history;
//   the history frame's writer): tst_window_exports historyWorkbooks,
//   historyWorkbook, signalHistoryAsDrawn, detectorHistoryWorkbook;
//   tst_history_windows exports; tst_signal_history trafficMeasuresShown; past a
//   sheet's last row: eventHistoryPastOneSheet here;
// - statistics (intersection and detector traffic, the chart sheets):
//   tst_traffic_stats intersectionExport, detectorExport; tst_window_exports
//   gridWorkbooks, chartPicturesReadOnWhite;
//   statisticsRoundAsWorkbook here; the traffic analysis: tst_analysis_window
//   exportWorkbook; the emergency analysis chart: tst_window_exports
//   chartPicturesReadOnWhite;
// - reports (actuated control, spillback, operation information, cycle status):
//   tst_window_exports gridWorkbooks, operationReportAsDrawn; tst_cycle_reports
//   todWindow, historyExport, operateSummary;
// - the control information report (a template filled): tst_reports
//   controlInfoWorkbook, controlInfoFormulasComputedOnOpening;
// - the phase history (two grids and the map): tst_phase_history exportWorkbook;
// - detectors now, registers and editors through the grid kit's export (priority
//   intersections, road-side units, reservation plans, the intersection master
//   list), the TOD time plans: tst_window_exports gridWorkbooks,
//   todTimePlansAsDrawn;
// - the plan sheet export, one intersection and all of them: tst_plansheet_export,
//   tst_plansheet_window exportOne, exportAll;
// - the group lists (members and merge links): tst_window_exports gridWorkbooks,
//   tst_group_editors overviewExportTwoSheets;
// - the outline tool's Save to Excel, the ring export, the history dump and the
//   intersection state list: windowWorkbooks here.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QToolButton>
#include <QTimeEdit>

#include <QHeaderView>
#include <QTableWidget>

#include "CoreKitSupport.h"
#include "HistoryFixture.h"
#include "LiveViewFixture.h"
#include "XlsxProbe.h"
#include "control/untTCDV_M_State.h"
#include "plans/TodMapPages.h"
#include "plans/untSaTool.h"
#include "plans/untTcdvTod.h"
#include "transfer/SystemInfoPage.h"
#include "transfer/TransferExecutor.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridModel.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "history/untEventHistory.h"
#include "core/grid/GridView.h"
#include "history/untTCDV_TR_Stt.h"
#include "windowkit/HistoryFrame.h"

using namespace HistoryFixture;

namespace {

QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                            : QStringLiteral("python3");
}

// Every sheet of a workbook: its title, its first row (the header), its number of
// rows after the header, and the first and last of those rows; cells as text, whole
// numbers without a point. openpyxl reads the titles and the first rows; the rows
// are counted over each sheet's XML as it unpacks (Python's zipfile), and the last
// one read with ElementTree, as a million rows take openpyxl minutes.
QJsonArray ReadSheets(const QString &file)
{
    static const char *script = R"PY(
import json, re, sys, zipfile, posixpath, openpyxl
import xml.etree.ElementTree as ET
path = sys.argv[1]
ROW = re.compile(rb'<row[ >]')
def t(v):
    if v is None: return ''
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    return str(v)
wb = openpyxl.load_workbook(path, read_only=True)
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
z = zipfile.ZipFile(path)
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall(M + 'si'):
        shared.append(''.join(x.text or '' for x in si.iter(M + 't')))
rels = {r.get('Id'): r.get('Target')[1:] if r.get('Target').startswith('/') else posixpath.normpath(posixpath.join('xl', r.get('Target')))
        for r in ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))}
parts = [rels[s.get(R + 'id')] for s in ET.fromstring(z.read('xl/workbook.xml')).find(M + 'sheets')]
def value(c):
    kind = c.get('t')
    if kind == 'inlineStr':
        return ''.join(x.text or '' for x in c.iter(M + 't'))
    v = c.find(M + 'v')
    if v is None: return ''
    if kind == 's': return shared[int(v.text)]
    if kind in ('str', 'e'): return v.text or ''
    return t(float(v.text))
out = []
for ws, part in zip(wb.worksheets, parts):
    rows = ws.iter_rows(values_only=True, max_row=2)
    head = [t(v) for v in next(rows, [])]
    first = [t(v) for v in next(rows, [])]
    n, tail = 0, b''
    with z.open(part) as f:
        while True:
            chunk = f.read(1 << 20)
            if not chunk: break
            both = tail + chunk
            n += len(ROW.findall(both)) - len(ROW.findall(tail))
            tail = both[-(1 << 16):]
    at = max(tail.rfind(b'<row '), tail.rfind(b'<row>'))
    piece = tail[at:tail.index(b'</row>', at) + 6] if at >= 0 else b''
    last = [value(c) for c in ET.fromstring(b'<x xmlns="' + M[1:-1].encode() + b'">' + piece + b'</x>').iter(M + 'c')]
    out.append({'title': ws.title, 'header': head, 'rows': n - 1, 'first': first, 'last': last})
print(json.dumps(out, ensure_ascii=False))
)PY";
    QProcess p;
    p.start(Python(), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        qWarning("openpyxl: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// The cells of the first sheet through openpyxl: value (its Python repr for a
// number), type and number format, for every row below the header.
QJsonArray ReadCells(const QString &file)
{
    static const char *script = R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = []
for row in ws.iter_rows(min_row=2):
    rows.append([{'value': '' if c.value is None else repr(c.value) if isinstance(c.value, float) else str(c.value),
                  'type': type(c.value).__name__, 'format': c.number_format} for c in row])
print(json.dumps(rows, ensure_ascii=False))
)PY";
    QProcess p;
    p.start(Python(), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("openpyxl: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// What a window shows of one grid: the captions of its visible columns in their
// order, and the text of every cell of every record.
struct TShown
{
    QStringList Header;
    QList<QStringList> Rows;
};

TShown GridShown(const TGridView *view)
{
    TShown shown;
    const TGridModel *m = view->GridModel();
    QList<int> columns;
    for (int v = 0; v < view->horizontalHeader()->count(); ++v) {
        const int c = view->horizontalHeader()->logicalIndex(v);
        if (!view->isColumnHidden(c))
            columns << c;
    }
    for (int c : columns)
        shown.Header << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < m->RecordCount(); ++r) {
        QStringList row;
        for (int c : columns)
            row << view->DisplayText(r, c);
        shown.Rows << row;
    }
    return shown;
}

TShown TableShown(const QTableWidget *table)
{
    TShown shown;
    QList<int> columns;
    for (int v = 0; v < table->horizontalHeader()->count(); ++v) {
        const int c = table->horizontalHeader()->logicalIndex(v);
        if (!table->isColumnHidden(c))
            columns << c;
    }
    for (int c : columns)
        shown.Header << table->horizontalHeaderItem(c)->text();
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c : columns)
            row << (table->item(r, c) ? table->item(r, c)->text() : QString());
        shown.Rows << row;
    }
    return shown;
}

// A Korean text the workbook must hold at a cell (sheet, row and column from 0,
// the header row counted), written by hand from the fixture.
struct TKoreanCell
{
    int Sheet;
    int Row;
    int Column;
    QString Text;
};

// One kind of workbook: its window driven to write `file` (answers scripted),
// giving what the window shows of each sheet's grid; the captions of the columns
// that hold numbers; the sheet row of the captions (a band row may stand above).
struct TWrittenCase
{
    std::function<QList<TShown>(const QString &file)> Write;
    QStringList Numbers;
    int HeaderRow = 0;
    QList<TKoreanCell> Korean;
    QStringList Titles; // the sheets' titles, when the kind names its sheets
};

QStringList Texts(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out << x.toString();
    return out;
}

} // namespace

Q_DECLARE_METATYPE(TWrittenCase)

class TestWrittenWorkbooks : public QObject
{
    Q_OBJECT
    THistoryDb FDb;
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_written_workbooks")));
    }

    // 1,048,600 intersection events of one day, exported from the event history: a
    // sheet holds 1,048,576 rows with its header, so the workbook holds the first
    // 1,048,575 events on its first sheet and the other 25 on a second sheet under
    // the same header; no event is lost, newest first as the grid lists them.
    void eventHistoryPastOneSheet()
    {
        QElapsedTimer clock;
        clock.start();
        QString error;
        QVERIFY2(TestDb::runScript(
                     FDb.Name,
                     QStringLiteral(
                         "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, "
                         "EVENT_VALUE, EVENT_DESC) "
                         "SELECT '2026-03-20 00:00:00' + INTERVAL (seq DIV 13) SECOND, 2, 2, 1 + seq MOD 40, 32, "
                         "seq MOD 5, 'x' FROM seq_1_to_1048600;"),
                     &error),
                 qPrintable(error));
        const qint64 filled = clock.restart();

        ScriptedMsgDlg boxes; // the offer to open the file is declined
        ScriptedFileDialog files;
        TfrmEventHistory w;
        w.show();
        w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
        THistoryPanel *p = w.Panel(etIntersection);
        p->cbxSearchType->setCurrentIndex(1); // every intersection
        p->edtFromYmd->setDate(QDate(2026, 3, 20));
        p->edtFromHms->setTime(QTime(0, 0, 0));
        p->edtToYmd->setDate(QDate(2026, 3, 20));
        p->edtToHms->setTime(QTime(23, 59, 59));
        w.btnSearch->click();
        QCOMPARE(p->Count(), qint64(1048600));
        const qint64 searched = clock.restart();
        QStringList captions;
        for (int c = 0; c < p->Model->columnCount(); ++c)
            if (!p->gtvList->isColumnHidden(c))
                captions << p->Model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString file = FDir.filePath(QStringLiteral("events.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        const qint64 exported = clock.restart();
        // Only the offer to open the file: no failure.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkQuestion);

        const QJsonArray sheets = ReadSheets(file);
        const qint64 read = clock.elapsed();
        qInfo("rows filled in %lld ms, searched in %lld ms, exported in %lld ms, read back in %lld ms", filled, searched,
              exported, read);
        QCOMPARE(sheets.size(), 2);
        const QJsonObject first = sheets.at(0).toObject(), second = sheets.at(1).toObject();
        QCOMPARE(first.value("title").toString(), QStringLiteral("Sheet1"));
        QCOMPARE(second.value("title").toString(), QStringLiteral("Sheet1 (2)"));
        QCOMPARE(Texts(first.value("header")), captions);
        QCOMPARE(Texts(second.value("header")), captions);
        QCOMPARE(first.value("rows").toInteger(), qint64(1048575));
        QCOMPARE(second.value("rows").toInteger(), qint64(25));
        // Newest first: seq 1,048,600 at 80,661 s (22:24:21); the last sheet ends with
        // the events of seq 1 to 12 at 00:00:00.
        QCOMPARE(Texts(first.value("first")).value(0), QStringLiteral("26-03-20, 22:24:21"));
        QCOMPARE(Texts(second.value("last")).value(0), QStringLiteral("26-03-20, 00:00:00"));
        // The 25 rows of the second sheet are seq 1 to 25: seconds 0 (seq 1-12) and 1 (13-25).
        QCOMPARE(Texts(second.value("first")).value(0), QStringLiteral("26-03-20, 00:00:01"));
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
        QVERIFY(TestDb::runScript(FDb.Name, QStringLiteral("DELETE FROM SCS_L_EVENT WHERE EVENT_CREDATE >= '2026-03-20';")));
    }

    // Each writer through its window: the workbook, as openpyxl reads it, holds every
    // row the window shows with the same captions; a number column's cells are
    // numbers equal to the shown values, every other cell the shown text (an empty
    // cell for an empty text); the Korean texts of the fixture are intact.
    void windowWorkbooks_data()
    {
        QTest::addColumn<TWrittenCase>("c");

        // The outline tool lists every group of the demo city with its stored outline;
        // group 1's outline holds 청 and 천, whose stored CP949 bytes are valid UTF-8 too.
        TWrittenCase outlines;
        outlines.Write = [this](const QString &file) -> QList<TShown> {
            if (!TestDb::runScript(FDb.Name, QStringLiteral("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = "
                                                            "X'7B226E616D65223A22C3BBC3B5227D' WHERE SA_NO = 1;")))
                return {};
            ScriptedFileDialog files;
            files.enqueue(file);
            TFormSaTool w;
            w.show();
            w.btnSaveToExcel->click();
            return {GridShown(w.gtvGrid)};
        };
        outlines.Numbers = {QStringLiteral("그룹ID")};
        outlines.Korean = {{0, 1, 1, QStringLiteral("도산대로 축")},
                           {0, 1, 2, QStringLiteral("{\"name\":\"청천\"}")},
                           {0, 2, 1, QStringLiteral("테헤란로 축")}};
        QTest::newRow("outline tool, Save to Excel") << outlines;

        // The signal maps of intersection 1, plan class 1 (the demo city's): one sheet a
        // ring under the band row, the step numbers and splits as numbers, the lamp
        // codes as the texts the grid shows.
        TWrittenCase rings;
        rings.Write = [](const QString &file) -> QList<TShown> {
            ScriptedFileDialog files;
            files.enqueue(file);
            TFormTcdvTod w;
            w.SetTCDV_ID(1);
            w.show();
            if (!w.MapPagesForTest()->ExportRings(QStringLiteral("신사역사거리_시그널맵(일반제)")))
                return {};
            return {GridShown(w.MapPagesForTest()->RingView(1)), GridShown(w.MapPagesForTest()->RingView(2))};
        };
        rings.Numbers = {QStringLiteral("STEP"), QStringLiteral("MIN"), QStringLiteral("MAX")};
        rings.HeaderRow = 1;
        rings.Titles = {QStringLiteral("링A"), QStringLiteral("링B")};
        QTest::newRow("ring export") << rings;

        // The controller's history as the dump grid lists it (the upload's rows given).
        TWrittenCase dump;
        dump.Write = [](const QString &file) -> QList<TShown> {
            TTransferExecutor ex;
            TSystemInfoPage page(&ex, [] { return 1; }, [] { return lct2010_4L; });
            page.DumpModelForTest()->AddLoaded({"0002", "12-24 13:45:02", "[01][02][0x03]"}, TRowKey{"0002"});
            page.DumpModelForTest()->AddLoaded({"0001", "12-24 13:45:01", "[00][00][0x01]"}, TRowKey{"0001"});
            ScriptedFileDialog files;
            files.enqueue(file);
            page.actFileDumpData->setEnabled(true);
            page.actFileDumpData->trigger();
            return {GridShown(page.findChild<TGridView *>(QStringLiteral("gtvDump")))};
        };
        QTest::newRow("controller history dump") << dump;

        // The intersection state list of two intersections of the live set.
        TWrittenCase states;
        states.Write = [](const QString &file) -> QList<TShown> {
            TLC_INFO_SET set;
            LiveFixture::Add(set, {.No = 1, .OprMode = 5})->ints_name = QStringLiteral("신사역사거리");
            LiveFixture::Add(set, {.No = 2, .OprMode = 5})->ints_name = QStringLiteral("논현역사거리");
            auto image = LiveFixture::Image();
            image->lc_state[0].status = 1;
            image->lc_state[1].status = 0;
            image->lc_state[1].transCount = 3;
            auto shared = std::shared_ptr<const TST_VESK_STATE>(LiveFixture::Copy(*image));
            TfrmTCDV_M_State w(nullptr, nullptr, &set);
            w.setWindowTitle(QStringLiteral("교차로운영상태조회"));
            TMonitorRefresh refresh;
            refresh.Image = shared;
            refresh.LcInfoSet = &set;
            refresh.PacketDateTime = QDateTime(QDate(2026, 12, 11), QTime(10, 11, 12));
            w.RefreshFromImage(refresh);
            ScriptedFileDialog files;
            files.enqueue(file);
            if (!w.ExportToExcel())
                return {};
            return {TableShown(w.gtvLCList)};
        };
        states.Numbers = {QStringLiteral("순번"), QStringLiteral("SA#"), QStringLiteral("LC#"),
                          QStringLiteral("옵셋"), QStringLiteral("전이횟수")};
        states.Korean = {{0, 1, 3, QStringLiteral("신사역사거리")}, {0, 2, 6, QStringLiteral("통신이상")}};
        QTest::newRow("intersection state list") << states;
    }
    void windowWorkbooks()
    {
        QFETCH(TWrittenCase, c);
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrNo); // the offer to open the file is declined
        const QString file = FDir.filePath(QStringLiteral("%1.xlsx").arg(QString::fromUtf8(QTest::currentDataTag())));
        const QList<TShown> shown = c.Write(file);
        QVERIFY2(!shown.isEmpty() && QFileInfo::exists(file),
                 qPrintable(boxes.count() ? boxes.last().text + " / " + boxes.last().detail : QStringLiteral("no file")));
        for (const TMsgDlgRequest &box : boxes.requests())
            QVERIFY2(box.kind == mkQuestion, qPrintable(box.text + " / " + box.detail)); // no failure shown
        QList<QJsonArray> sheets;
        QStringList titles;
        for (int s = 0; s < shown.size(); ++s) {
            const QJsonObject sheet = XlsxProbe::Sheet(file, s);
            titles << sheet.value("title").toString();
            sheets << sheet.value("rows").toArray();
            const TShown &window = shown.at(s);
            const QJsonArray rows = sheets.last();
            QVERIFY(!window.Rows.isEmpty());
            // Every row of the window, none more.
            QCOMPARE(rows.size(), c.HeaderRow + 1 + window.Rows.size());
            QStringList header;
            for (const QJsonValue &cell : rows.at(c.HeaderRow).toArray())
                header << cell.toObject().value("v").toVariant().toString();
            QCOMPARE(header.mid(0, window.Header.size()), window.Header);
            for (int r = 0; r < window.Rows.size(); ++r) {
                const QJsonArray cells = rows.at(c.HeaderRow + 1 + r).toArray();
                for (int col = 0; col < window.Header.size(); ++col) {
                    const QString text = window.Rows.at(r).at(col);
                    const QJsonObject cell = cells.at(col).toObject();
                    const QString type = cell.value("type").toString();
                    const QString where = QStringLiteral("sheet %1 row %2 %3: window \"%4\", workbook %5 %6")
                                              .arg(s).arg(c.HeaderRow + 2 + r).arg(window.Header.at(col), text, type,
                                                                                    cell.value("v").toVariant().toString());
                    if (text.isEmpty()) {
                        QVERIFY2(type == QStringLiteral("NoneType") || cell.value("v").toString().isEmpty(),
                                 qPrintable(where));
                    } else if (c.Numbers.contains(window.Header.at(col))) {
                        QVERIFY2(type == QStringLiteral("int") || type == QStringLiteral("float"), qPrintable(where));
                        QVERIFY2(cell.value("v").toDouble() == QString(text).remove(QLatin1Char(',')).toDouble(),
                                 qPrintable(where));
                    } else {
                        QVERIFY2(type == QStringLiteral("str") && cell.value("v").toString() == text, qPrintable(where));
                    }
                }
            }
        }
        if (!c.Titles.isEmpty())
            QCOMPARE(titles, c.Titles);
        for (const TKoreanCell &k : c.Korean)
            QCOMPARE(sheets.value(k.Sheet).at(k.Row).toArray().at(k.Column).toObject().value("v").toString(), k.Text);
    }

    // The intersection statistics shows a decimal as the workbook shows it: 267.135
    // reads 267.14 in the grid, and the workbook holds the number 267.135 under the
    // format #,##0.00, which the office suite shows as 267.14 (decimal rounding of the
    // value, half away from zero).
    void statisticsRoundAsWorkbook()
    {
        QVERIFY(TestDb::runScript(
            FDb.Name,
            QStringLiteral("DELETE FROM SCS_S_INTTRAFFICHOUR WHERE INT_LCNO = 901;"
                           "INSERT INTO SCS_S_INTTRAFFICHOUR (INT_LCNO, INT_CREDATE, INT_DIR1, INT_DIR2, INT_QL, INT_SPD, "
                           "INT_MOVELENGTH, INT_OCC, INT_NOCC, INT_SMT, INT_VOL, INT_DS) VALUES "
                           "(901, '2026-03-21 10:00:00', 1, 1, 267.135, 1.005, 2.675, 0.125, 9.995, 1234567.005, 7, 0.004);")));
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTCDV_TR_Stt w(nullptr);
        w.show();
        w.cbxSearchType->setCurrentIndex(1); // hourly
        w.edtSttYmd->setDate(QDate(2026, 3, 21));
        w.SetTCDV_ID(901);
        QVERIFY(w.Search());
        QCOMPARE(w.qryList->RecordCount(), 1);
        // By hand: each value's decimal text rounded to two places, a half away from zero.
        const QStringList names{QStringLiteral("INT_QL"), QStringLiteral("INT_SPD"), QStringLiteral("INT_MOVELENGTH"),
                                QStringLiteral("INT_OCC"), QStringLiteral("INT_NOCC"), QStringLiteral("INT_SMT"),
                                QStringLiteral("INT_DS")};
        const QStringList shown{QStringLiteral("267.14"), QStringLiteral("1.01"),  QStringLiteral("2.68"),
                                QStringLiteral(".13"),    QStringLiteral("10"),    QStringLiteral("1,234,567.01"),
                                QString()};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(w.gtvList->DisplayText(0, w.qryList->ColumnIndex(names.at(i))), shown.at(i));

        const QString file = FDir.filePath(QStringLiteral("stats.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        const QJsonArray rows = ReadCells(file);
        QCOMPARE(rows.size(), 1);
        const QJsonArray cells = rows.at(0).toArray();
        QStringList captions;
        for (int c = 0; c < w.qryList->columnCount(); ++c)
            if (!w.gtvList->isColumnHidden(c))
                captions << w.qryList->Columns().at(c).Name;
        const QStringList stored{QStringLiteral("267.135"), QStringLiteral("1.005"), QStringLiteral("2.675"),
                                 QStringLiteral("0.125"),   QStringLiteral("9.995"), QStringLiteral("1234567.005"),
                                 QStringLiteral("0.004")};
        for (int i = 0; i < names.size(); ++i) {
            const QJsonObject cell = cells.at(captions.indexOf(names.at(i))).toObject();
            QCOMPARE(cell.value("type").toString(), QStringLiteral("float"));
            QCOMPARE(cell.value("value").toString(), stored.at(i));
            QCOMPARE(cell.value("format").toString(), QStringLiteral("#,##0.00"));
        }
    }
};

QTEST_MAIN(TestWrittenWorkbooks)
#include "tst_written_workbooks.moc"
