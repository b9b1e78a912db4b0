// Workbooks the console writes, read back by an independent reader (openpyxl) and
// compared with the window that wrote them: an event history longer than a sheet
// holds goes on over further sheets under the same header with every row, and the
// statistics grid rounds a decimal value the way the workbook shows it.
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
#include <QToolButton>
#include <QTimeEdit>

#include "CoreKitSupport.h"
#include "HistoryFixture.h"
#include "core/FileDialogService.h"
#include "core/GridModel.h"
#include "core/Quorval.h"
#include "core/untDM.h"
#include "history/untEventHistory.h"
#include "core/GridView.h"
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

QStringList Texts(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out << x.toString();
    return out;
}

} // namespace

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
