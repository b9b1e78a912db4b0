// Hostile workbooks through the operator's two imports (the operation plan sheet
// import and the group outline load): rows and columns beyond what a workbook may
// hold, column letters that overflow, a part that unpacks to 1 GB, one big part
// named by 300 sheets. Each workbook carries a valid sheet beside the hostile one;
// each is refused whole with the bound's message and nothing is stored. The reading
// runs once more in a child process of this program whose address space is capped
// at 100 MB above what it holds at start: a reader that allocates what a workbook
// claims dies there instead of answering. The template filler of the export is
// bounded the same way.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QMutex>
#include <QLoggingCategory>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <QTextStream>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <sys/resource.h>
#include <zlib.h>

#include "EditorFixture.h"
#include "HostileWorkbookFiles.h"
#include "PlanSheetWindowImport.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "core/workbook/XlsxReader.h"
#include "core/workbook/XlsxTemplate.h"
#include "intersection/TcdvConfImport.h"
#include "PlanSheetFileImport.h"
#include "WorkbookLog.h"
#include "intersection/untTCDV_Conf.h"
#include "plans/SaOutlines.h"
#include "plans/untSaTool.h"
#include "foundation/XlsxWriterLib.h"

using namespace TcdvConf;
using namespace HostileBooks;

namespace {

constexpr qint64 kCapBytes = 100LL * 1024 * 1024;

QByteArray Rels(int sheets)
{
    QByteArray r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    r += "<Relationship Id=\"rValid\" Type=\"worksheet\" Target=\"worksheets/valid.xml\"/>";
    for (int i = 1; i <= sheets; ++i)
        r += "<Relationship Id=\"rId" + QByteArray::number(i) + "\" Type=\"worksheet\" Target=\"worksheets/hostile.xml\"/>";
    return r + "</Relationships>";
}

// The valid sheet first, then `hostile` sheets all on the part hostile.xml.
QByteArray Workbook(int hostile)
{
    QByteArray w = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                   "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                   "<sheet name=\"valid\" sheetId=\"1\" r:id=\"rValid\"/>";
    for (int i = 1; i <= hostile; ++i)
        w += "<sheet name=\"h" + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i + 1) + "\" r:id=\"rId" +
             QByteArray::number(i) + "\"/>";
    return w + "</sheets></workbook>";
}

// A plan sheet the import takes (group 1, intersection 1 under its stored name) and,
// for the outline load, the captions in row 1 and group 1 with an outline in row 2.
const QByteArray kValidSheet = SheetXml(
    "<row r=\"1\">" + Text("A1", "그룹ID") + Text("B1", "그룹명칭") + Text("C1", "SA_LATLNGS") + "</row>"
    "<row r=\"2\">" + Text("A2", "1") + Text("B2", "outline") + Text("C2", "{}") + "</row>"
    "<row r=\"3\">" + Text("Y3", "1") + Text("AK3", "1") + Text("AW3", "신사역사거리") + "</row>");

// A workbook of the valid sheet and `count` sheets on one hostile part.
bool WriteBook(const QString &file, const TPart &hostile, int count = 1)
{
    TPart h = hostile;
    h.Name = "xl/worksheets/hostile.xml";
    return WriteZip(file, {{"[Content_Types].xml", "<Types/>"},
                           {"xl/workbook.xml", Workbook(count)},
                           {"xl/_rels/workbook.xml.rels", Rels(count)},
                           {"xl/worksheets/valid.xml", kValidSheet},
                           h});
}

// 1 GB of rows (an honest header).
TPart Bomb()
{
    return Inflating(SheetHead(), QByteArray("<row><c><v>1</v></c></row>").repeated(40329), 1024, kSheetTail);
}

// Caps the address space of this process at kCapBytes above what it holds now.
bool CapMemory()
{
    QFile status("/proc/self/status");
    qint64 vmKb = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                vmKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
    const rlimit cap{rlim_t(vmKb * 1024 + kCapBytes), rlim_t(vmKb * 1024 + kCapBytes)};
    return vmKb > 0 && setrlimit(RLIMIT_AS, &cap) == 0;
}

// The capped child of the template: opens the file as a template.
int CappedTemplate(const char *file)
{
    if (!CapMemory())
        return 3;
    TXlsxTemplate t;
    QString error;
    const bool opened = t.Open(QString::fromLocal8Bit(file), &error);
    QTextStream(stdout) << "template\t" << int(opened) << '\t' << error << '\n';
    return 0;
}

// The capped child: reads the file through the reader, the plan-sheet import and
// the outline load and prints one line for each.
int CappedRead(const char *file)
{
    if (!CapMemory())
        return 3;
    const QString path = QString::fromLocal8Bit(file);
    QTextStream out(stdout);
    TXlsxReader reader;
    QString error;
    const bool opened = reader.Open(path, &error);
    out << "reader\t" << int(opened) << '\t' << int(reader.Refusal().Kind) << '\t' << error << '\n';
    if (opened) {
        out << "cell\t" << reader.Cell(reader.SheetCount() - 1, TXlsxReader::MaxRows, TXlsxReader::MaxColumns) << '\n';
        return 0;
    }
    // Refused by the reader: neither import reaches the database.
    const TImportResult r = ImportWorkbookFile(QSqlDatabase(), path, ImportFlagsFromSelection(QList<quint8>(11, 1)), {});
    out << "import\t" << int(r.Error) << '\t' << r.Detail << '\n';
    QList<SaOutlines::TOutline> rows;
    QString outlineError;
    const bool loaded = SaOutlines::LoadOutlines(path, &rows, &outlineError);
    out << "outline\t" << int(loaded) << '\t' << rows.size() << '\t' << outlineError << '\n';
    return 0;
}

const QStringList kTables = {"SCS_M_SAOPERATE", "SCS_M_SAAPLAN",  "SCS_M_SADPLAN",  "SCS_M_SAWPLAN",
                             "SCS_M_SAHPLAN",   "SCS_M_INTLC",    "SCS_M_INTPHASE", "SCS_M_INTTPLAN",
                             "SCS_M_INTFPLAN",  "SCS_M_INTSIGMAP"};

QStringList Checksums()
{
    QStringList sums;
    for (const QString &t : kTables) {
        QSqlQuery q(DM->Con());
        sums << (q.exec("CHECKSUM TABLE " + t + " EXTENDED") && q.next() ? q.value(1).toString() : t + " failed");
    }
    return sums;
}

// The threads ("ui", "worker") that read `file` since the last call, one per reading.
QStringList ReadingThreads(const QString &file)
{
    QStringList threads;
    for (const QString &line : WorkbookLog::Take())
        if (line.contains(QLatin1Char(' ') + file + QStringLiteral(" - ")))
            threads << line.section(QLatin1Char('\t'), 0, 0);
    return threads;
}

} // namespace

// The capped child ended normally (a reader that overran the cap ends in bad_alloc).
bool Lived(const QMap<QString, QStringList> &capped)
{
    return capped["exit"].value(0) == "0" && capped["exit"].value(1) == "0";
}

class TstHostileWorkbooks : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb db;
    QTemporaryDir tmp;

    // Runs the capped child on a file: its lines by their first field.
    QMap<QString, QStringList> RunCapped(const QString &file, const QString &mode = QStringLiteral("--capped-read"))
    {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {mode, file});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        QMap<QString, QStringList> lines;
        lines["exit"] = {QString::number(p.exitStatus()), QString::number(p.exitCode()),
                         QString::fromLocal8Bit(p.readAllStandardError().right(300))};
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            QStringList fields = line.split('\t');
            const QString key = fields.takeFirst();
            lines[key] = fields;
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(db.Open("hostile_workbooks"));
        WorkbookLog::Start();
    }
    void cleanupTestCase() { WorkbookLog::Stop(); }

    // Each workbook, its bound and the message the operator reads (Korean active).
    void refusedWithTheBound_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message"); // %1 the file

        auto book = [this](const char *name, const TPart &hostile, int count = 1) {
            const QString file = tmp.filePath(QString::fromLatin1(name) + ".xlsx");
            return WriteBook(file, hostile, count) ? file : QString();
        };
        const QString rows = QStringLiteral("%1: 행 번호가 통합 문서가 가질 수 있는 마지막 행(1048576)을 넘습니다.");
        const QString columns = QStringLiteral("%1: 열이 통합 문서가 가질 수 있는 마지막 열(16384, XFD)을 넘습니다.");
        QTest::newRow("one cell in row 2,000,000,000")
            << book("row2e9", Plain(SheetXml("<row r=\"2000000000\"><c r=\"A2000000000\"><v>1</v></c></row>")))
            << int(TXlsxRefusal::Rows) << rows;
        QTest::newRow("one cell in row 20,000,000")
            << book("row2e7", Plain(SheetXml("<row r=\"20000000\"><c r=\"A20000000\"><v>1</v></c></row>")))
            << int(TXlsxRefusal::Rows) << rows;
        QTest::newRow("row 1,048,577, one past the last")
            << book("row1048577", Plain(SheetXml("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>")))
            << int(TXlsxRefusal::Rows) << rows;
        QTest::newRow("a row number beyond any integer")
            << book("rowhuge", Plain(SheetXml("<row r=\"99999999999999999999\"><c><v>1</v></c></row>")))
            << int(TXlsxRefusal::Rows) << rows;
        QTest::newRow("rows without numbers past the last")
            << book("rowcount", Inflating(SheetHead(), QByteArray("<row/>").repeated(1024), 1025, kSheetTail))
            << int(TXlsxRefusal::Rows) << rows;
        QTest::newRow("three cells in column ZZZZZ")
            << book("zzzzz", Plain(SheetXml("<row r=\"1\"><c r=\"ZZZZZ1\"><v>1</v></c></row>"
                                            "<row r=\"2\"><c r=\"ZZZZZ2\"><v>2</v></c></row>"
                                            "<row r=\"3\"><c r=\"ZZZZZ3\"><v>3</v></c></row>")))
            << int(TXlsxRefusal::Columns) << columns;
        QTest::newRow("column XFE, one past the last")
            << book("xfe", Plain(SheetXml("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")))
            << int(TXlsxRefusal::Columns) << columns;
        QTest::newRow("column letters that overflow an integer")
            << book("overflow", Plain(SheetXml("<row r=\"1\"><c r=\"ZZZZZZZZZZZZZZZZZZZZ1\"><v>1</v></c>"
                                               "<c r=\"FXSHRXX1\"><v>2</v></c></row>")))
            << int(TXlsxRefusal::Columns) << columns;
        QTest::newRow("cells without references past the last column")
            << book("colcount", Plain(SheetXml("<row r=\"1\">" + QByteArray("<c/>").repeated(16385) + "</row>")))
            << int(TXlsxRefusal::Columns) << columns;
        // 1 GB of rows behind an honest header: refused before anything unpacks.
        QTest::newRow("a part unpacking to 1 GB")
            << book("bomb", Bomb())
            << int(TXlsxRefusal::EntrySize)
            << QStringLiteral("%1: 파트 xl/worksheets/hostile.xml의 압축을 풀면 64 MB를 넘습니다.");
        // A 1 MB part (a few thousand cells) named by 300 sheets: read once, counted 300 times.
        QByteArray big;
        for (int r = 1; big.size() < 1024 * 1024; ++r)
            big += "<row r=\"" + QByteArray::number(r) + "\">" + Text("A" + QByteArray::number(r), QByteArray(200, 'x')) +
                   "</row>";
        QTest::newRow("300 sheets on one 1 MB part")
            << book("shared", Plain(SheetXml(big)), 300) << int(TXlsxRefusal::WorkbookSize)
            << QStringLiteral("%1: 통합 문서의 압축을 풀면 256 MB를 넘습니다.");
    }
    void refusedWithTheBound()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QVERIFY(!file.isEmpty());
        const QString expected = message.arg(file);

        // Under the cap: each path answers with the bound (the reader's own words there,
        // the child has no language file), and nothing was read into rows.
        const QMap<QString, QStringList> capped = RunCapped(file);
        QVERIFY2(Lived(capped), qPrintable("the capped reading died: " + capped["exit"].join(' ')));
        QCOMPARE(capped["reader"].value(0), QString("0"));
        QCOMPARE(capped["reader"].value(1).toInt(), kind);
        QVERIFY2(capped["reader"].value(2).startsWith(file + ": "), qPrintable(capped["reader"].value(2)));
        QCOMPARE(capped["import"].value(0).toInt(), int(TImportError::Workbook));
        QVERIFY2(capped["import"].value(1).startsWith(file + ": "), qPrintable(capped["import"].value(1)));
        QCOMPARE(capped["outline"].value(0), QString("0"));
        QCOMPARE(capped["outline"].value(1), QString("0"));
        QCOMPARE(capped["outline"].value(2), capped["import"].value(1));

        // The plan-sheet import from its window: the error box names the file and the bound;
        // no table changes.
        const QStringList before = Checksums();
        ReadingThreads(file);
        {
            const TWindowImport window = ImportFromWindow(file);
            QCOMPARE(window.Boxes, 1);
            QCOMPARE(window.Last.text, QString("엑셀 가져오기 도중 문제가 발생했습니다."));
            QCOMPARE(window.Last.detail, QString("워크북을 열 수 없습니다.\n") + expected);
            QVERIFY(!window.Imported);
            QCOMPARE(ReadingThreads(file), QStringList{"worker"});
        }
        QCOMPARE(Checksums(), before);

        // The outline load from the outline tool: the same message, no rows to store.
        {
            const TToolLoad load = LoadFromTool(file);
            QVERIFY(!load.Loaded);
            QCOMPARE(load.Boxes, 1);
            QCOMPARE(load.Last.caption, QString("엑셀 가져오기 오류"));
            QCOMPARE(load.Last.detail, expected);
            QCOMPARE(ReadingThreads(file), QStringList{"worker"});
            QCOMPARE(load.Shown, load.Listed); // not opened: the list stays
        }
        QCOMPARE(Checksums(), before);
    }

    // Damaged workbooks of the console's own writer: each ends the plan-sheet import
    // and the outline load with its message, nothing stored; the outline list stays
    // as it was when the workbook cannot be opened, and is emptied when it opens with
    // no group in it. Each reading runs on a worker while the user-interface thread
    // goes on serving its timers (their lateness is printed).
    void damagedEndsWithItsMessage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("importDetail");
        QTest::addColumn<QString>("outlineCaption");
        QTest::addColumn<QString>("outlineText");
        QTest::addColumn<QString>("outlineDetail");
        QTest::addColumn<bool>("opened"); // the outline list is emptied

        const QString base = tmp.filePath("writer.xlsx");
        QVERIFY(WriterBook(base));
        const QString cannotOpen = QStringLiteral("워크북을 열 수 없습니다.\n");
        const QString loadFail = QStringLiteral("엑셀 가져오기 도중 문제가 발생했습니다.");
        const QString caption = QStringLiteral("엑셀 가져오기 오류");
        // Each damage names its part: relationships, workbook, shared strings, sheet.
        for (const TDamageCase &d : kDamageCases) {
            const QString file = tmp.filePath(QString::fromLatin1(d.Name) + ".xlsx");
            const QString message =
                QStringLiteral("%1: 통합 문서가 손상되었습니다(파트 %2).").arg(file, QString::fromLatin1(d.Part));
            QTest::newRow(d.Name) << (Damage(base, file, d.Part, d.Damage) ? file : QString()) << cannotOpen + message
                                  << caption << loadFail << message << false;
        }

        // 20,000 sheets on the one sheet part.
        const QString many = tmp.filePath("sheets20000.xlsx");
        const QString sheetLimit = QStringLiteral("%1: 통합 문서의 시트가 1024개를 넘습니다.").arg(many);
        QTest::newRow("20,000 sheet entries on one part")
            << (ManySheetsBook(base, many, 20000) ? many : QString())
            << cannotOpen + sheetLimit << caption << loadFail << sheetLimit << false;

        // 1,048,576 rows of one empty cell in XFD: read sparsely; sheet 1 then holds no
        // intersection and no caption row, each named with its file, sheet and cell.
        const QString xfd = tmp.filePath("xfd.xlsx");
        QTest::newRow("1,048,576 rows with a cell in XFD")
            << (XfdRowsBook(base, xfd) ? xfd : QString())
            << QStringLiteral("교차로번호를 확인바랍니다.\n파일 \"%1\", 시트 \"outlines\", 셀 AK3").arg(xfd) << caption
            << loadFail
            << QStringLiteral("파일 \"%1\", 시트 \"outlines\", 셀 A1: 그룹 영역 정보 시트가 아닙니다. 1행에 그룹ID, "
                              "그룹명칭, SA_LATLNGS 제목이 있어야 합니다.")
                   .arg(xfd)
            << false;
    }
    void damagedEndsWithItsMessage()
    {
        QFETCH(QString, file);
        QFETCH(QString, importDetail);
        QFETCH(QString, outlineCaption);
        QFETCH(QString, outlineText);
        QFETCH(QString, outlineDetail);
        QFETCH(bool, opened);
        QVERIFY(!file.isEmpty());
        const QStringList before = Checksums();
        ReadingThreads(file);
        {
            TUiPulse pulse;
            QElapsedTimer took;
            took.start();
            const TWindowImport window = ImportFromWindow(file);
            qInfo("plan-sheet import: %lld ms, the user-interface thread's timer at most %lld ms late", took.elapsed(),
                  qMax<qint64>(0, pulse.Gap() - kPulseMs));
            QCOMPARE(window.Boxes, 1);
            QCOMPARE(window.Last.text, QString("엑셀 가져오기 도중 문제가 발생했습니다."));
            QCOMPARE(window.Last.detail, importDetail);
            QVERIFY(!window.Imported);
            QCOMPARE(ReadingThreads(file), QStringList{"worker"});
        }
        QCOMPARE(Checksums(), before);
        {
            const TToolLoad load = LoadFromTool(file);
            qInfo("outline load: %lld ms, the user-interface thread's timer at most %lld ms late", load.Ms,
                  qMax<qint64>(0, load.Gap - kPulseMs));
            QVERIFY(!load.Loaded);
            QCOMPARE(load.Boxes, 1);
            QCOMPARE(load.Last.caption, outlineCaption);
            QCOMPARE(load.Last.text, outlineText);
            QCOMPARE(load.Last.detail, outlineDetail);
            QCOMPARE(ReadingThreads(file), QStringList{"worker"});
            // DB Insert then writes the stored outlines back as they are, or nothing.
            QVERIFY(load.Listed > 0);
            QCOMPARE(load.Shown, opened ? 0 : load.Listed);
        }
        QCOMPARE(Checksums(), before);
    }

    // A long reading shows its progress and ends at the operator's Cancel: nothing is
    // loaded or imported, no box, the window keeps what it showed.
    void readingCancelled()
    {
        const QString base = tmp.filePath("cancel-base.xlsx");
        QVERIFY(WriterBook(base));
        const QString file = tmp.filePath("cancel.xlsx");
        // A million rows of two cells each (41 MB of sheet): seconds of reading.
        const TPart rows = Inflating(SheetHead(), QByteArray("<row><c><v>1</v></c><c><v>2</v></c></row>").repeated(1024),
                                     1000, kSheetTail);
        QVERIFY(WriteZip(file, Replaced(PartsOf(base), "xl/worksheets/sheet1.xml", rows)));
        // Presses Cancel on the progress window once it shows; the percent it showed.
        auto cancelWhenShown = [](int *percent) {
            auto *poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, poll, [poll, percent] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible()) {
                        *percent = p->value();
                        QPushButton *button = p->findChild<QPushButton *>();
                        if (button)
                            button->click(); // as the operator does
                        else
                            p->cancel();
                        poll->deleteLater();
                        return;
                    }
            });
            poll->start(50);
        };
        {
            int percent = -2;
            cancelWhenShown(&percent);
            const TToolLoad load = LoadFromTool(file);
            QVERIFY2(!load.Loaded, qPrintable(QString("loaded in %1 ms").arg(load.Ms)));
            QVERIFY2(percent >= -1, qPrintable(QString("no progress window in %1 ms").arg(load.Ms)));
            QCOMPARE(load.Boxes, 0);
            QCOMPARE(load.Shown, load.Listed);
            qInfo("outline load cancelled after %lld ms", load.Ms);
        }
        const QStringList before = Checksums();
        {
            int percent = -2;
            cancelWhenShown(&percent);
            const TWindowImport window = ImportFromWindow(file);
            QVERIFY2(percent >= -1, "no progress window");
            QCOMPARE(window.Boxes, 0);
            QVERIFY(!window.Imported);
        }
        QCOMPARE(Checksums(), before);
    }

    // 1,024 sheets on one valid part: the import writes them on a worker, sheet after
    // sheet, under a progress window of its own. The operator's Cancel while they are
    // written (the user-interface thread serves it meanwhile) rolls every written
    // sheet back: no box, nothing imported.
    void writingCancelled()
    {
        const QString file = tmp.filePath("many-valid.xlsx");
        QVERIFY(WriteBook(file, Plain(kValidSheet), 1023));
        int seen = -1; // the per cent the writing's progress window showed at the Cancel
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&poll, &seen] {
            for (QWidget *w : QApplication::topLevelWidgets())
                // Some sheets written already.
                if (auto *p = qobject_cast<QProgressDialog *>(w);
                    p && p->isVisible() && p->labelText() == QStringLiteral("시트를 데이터베이스에 저장하는 중입니다...") &&
                    p->value() > 0) {
                    seen = p->value();
                    poll.stop();
                    if (QPushButton *button = p->findChild<QPushButton *>())
                        button->click(); // as the operator does
                    else
                        p->cancel();
                    return;
                }
        });
        poll.start(50);
        const QStringList before = Checksums();
        const TWindowImport window = ImportFromWindow(file);
        poll.stop();
        QVERIFY2(seen > 0, qPrintable(QString("no Cancel while writing (%1 boxes: %2)")
                                           .arg(window.Boxes).arg(window.Last.detail)));
        QCOMPARE(window.Boxes, 0);
        QVERIFY(!window.Imported);
        QCOMPARE(Checksums(), before);
    }

    // A sheet whose intersection name differs from the stored one (looked up on the
    // reading's worker): the question is asked on the user-interface thread before the
    // writing starts; No ends the import with nothing stored, Yes goes on and the
    // writing's worker stores both sheets.
    void nameQuestionBeforeWriting()
    {
        const QString file = tmp.filePath("renamed.xlsx");
        const QByteArray renamed = SheetXml("<row r=\"3\">" + Text("Y3", "1") + Text("AK3", "1") +
                                            Text("AW3", "새이름교차로") + "</row>");
        QVERIFY(WriteBook(file, Plain(renamed)));
        for (const int answer : {int(mrNo), int(mrYes)}) {
            const QStringList before = Checksums();
            QStringList asked; // caption, text, detail, and the thread it was asked on
            const TWindowImport window = ImportFromWindow(file, [&](const TMsgDlgRequest &r) {
                if (r.caption != QStringLiteral("교차로명 확인"))
                    return -1;
                const bool ui = QThread::currentThread() == QCoreApplication::instance()->thread();
                asked << r.caption << r.text << r.detail << (ui ? "ui" : "worker");
                return answer;
            });
            QCOMPARE(asked, (QStringList{"교차로명 확인", "입력하신 교차로명과 실제교차로명이 상이합니다.\n계속하시겠습니까?",
                                         "Sheet #2, 기존: 신사역사거리, 신규: 새이름교차로", "ui"}));
            if (answer == mrNo) {
                QCOMPARE(window.Boxes, 1);
                QVERIFY(!window.Imported);
                QCOMPARE(Checksums(), before);
                continue;
            }
            QCOMPARE(window.Boxes, 2);
            QCOMPARE(window.Last.detail, QString("2건의 데이터가 저장되었습니다."));
            QVERIFY(window.Imported);
            QSqlQuery q(DM->Con());
            QVERIFY(q.exec("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 1") && q.next());
            QCOMPARE(q.value(0).toString(), QString("새이름교차로"));
            QVERIFY(q.exec("UPDATE SCS_M_INTLC SET INT_NAME = '신사역사거리' WHERE INT_LCNO = 1"));
        }
    }

    // The undamaged workbook of the same writer loads: the damage alone makes the refusals.
    void writerBookLoads()
    {
        const QString file = tmp.filePath("writer-whole.xlsx");
        QVERIFY(WriterBook(file));
        QList<SaOutlines::TOutline> rows;
        QString error;
        QVERIFY2(SaOutlines::LoadOutlines(file, &rows, &error), qPrintable(error));
        QCOMPARE(rows.size(), 200);
        QCOMPARE(rows[0].SaNo, 2);
        QCOMPARE(rows[0].Name, QString("group 2"));
        QCOMPARE(rows[199].SaNo, 201);
        QCOMPARE(rows[199].LatLngs, QString("{\"type\":\"Feature\",\"properties\":{}}"));
    }

    // The sheets a workbook names and the cells of a part named by several sheets:
    // 1,024 sheets read, one more is refused; a part of 4,000 cells counts them for
    // each sheet on it: beside the valid sheet's 6 cells and each sheet's name and
    // relationship, 999 sheets on it make 3,998,006 items and read, 1,000 make
    // 4,002,008 and are refused.
    void sheetAndCellBounds_data()
    {
        QTest::addColumn<int>("sheets");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message"); // %1 the file
        QTest::newRow("1,024 sheets") << 1023 << 1 << int(TXlsxRefusal::None) << QString();
        QTest::newRow("1,025 sheets") << 1024 << 1 << int(TXlsxRefusal::Sheets)
                                      << QStringLiteral("%1: 통합 문서의 시트가 1024개를 넘습니다.");
        QTest::newRow("999 sheets on 4,000 cells") << 999 << 4000 << int(TXlsxRefusal::None) << QString();
        QTest::newRow("1,000 sheets on 4,000 cells") << 1000 << 4000 << int(TXlsxRefusal::Items)
                                         << QStringLiteral("%1: 통합 문서의 셀, 문자열, 서식이 4000000개를 넘습니다.");
    }
    void sheetAndCellBounds()
    {
        QFETCH(int, sheets);
        QFETCH(int, cells);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const QString file = tmp.filePath(QStringLiteral("bounds-%1-%2.xlsx").arg(sheets).arg(cells));
        QByteArray rows;
        const int own = cells;
        for (int r = 1; r <= own; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                    QByteArray::number(r) + "</v></c></row>";
        QVERIFY(WriteBook(file, Plain(SheetXml(rows)), sheets));
        TXlsxReader r;
        QString error;
        const bool read = r.Open(file, &error);
        QCOMPARE(int(r.Refusal().Kind), kind);
        if (kind == int(TXlsxRefusal::None)) {
            QVERIFY2(read, qPrintable(error));
            QCOMPARE(r.SheetCount(), sheets + 1);
            QCOMPARE(r.Cell(sheets, own, 1), QString::number(own));
            return;
        }
        QVERIFY(!read);
        QCOMPARE(r.SheetCount(), 0);
        // What the operator reads from the outline load.
        const TToolLoad load = LoadFromTool(file);
        QVERIFY(!load.Loaded);
        QCOMPARE(load.Boxes, 1);
        QCOMPARE(load.Last.detail, message.arg(file));
    }

    // The last row and the last column a workbook may have read fine, sparsely:
    // under the same cap, the cell in XFD1048576 and the valid sheet beside it.
    void lastRowAndColumnRead()
    {
        const QString file = tmp.filePath("corner.xlsx");
        QVERIFY(WriteBook(file, Plain(SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                               "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>corner</t>"
                                               "</is></c></row>"))));
        const QMap<QString, QStringList> capped = RunCapped(file);
        QVERIFY2(Lived(capped), qPrintable("the capped reading died: " + capped["exit"].join(' ')));
        QCOMPARE(capped["reader"].value(0), QString("1"));
        QCOMPARE(capped["cell"].value(0), QString("corner"));

        TXlsxReader r;
        QVERIFY(r.Open(file));
        QCOMPARE(r.SheetCount(), 2);
        QCOMPARE(r.RowNumbers(1), (QList<int>{1, 1048576}));
        QCOMPARE(r.Row(1, 1), QStringList{"1"});
        QCOMPARE(r.Row(1, 1048576).size(), 16384);
        QCOMPARE(r.Row(1, 1048576).last(), QString("corner"));
        QCOMPARE(r.Row(1, 2), QStringList());
        QCOMPARE(r.Cell(0, 3, 49), QString("신사역사거리")); // AW3 of the valid sheet
        QList<SaOutlines::TOutline> rows;
        QVERIFY(SaOutlines::LoadOutlines(file, &rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].Name, QString("outline"));
    }

    // The template filler of the plan-sheet export unpacks every part of its template:
    // the same bound holds there, checked under the same cap.
    void templateBounded()
    {
        const QString file = tmp.filePath("template-bomb.xlsx");
        QVERIFY(WriteBook(file, Bomb()));
        const QMap<QString, QStringList> capped = RunCapped(file, "--capped-template");
        QVERIFY2(Lived(capped), qPrintable("the capped reading died: " + capped["exit"].join(' ')));
        QCOMPARE(capped["template"].value(0), QString("0"));
        QCOMPARE(capped["template"].value(1), file + ": the part xl/worksheets/hostile.xml unpacks to more than 64 MB");
    }

    // A header that understates its part: the unpacking stops at the stated size and
    // the part is refused as damaged, nothing imported.
    void understatedPartIsDamaged()
    {
        const QString file = tmp.filePath("understated.xlsx");
        TPart lying = Bomb();
        lying.Size = 1000;
        QVERIFY(WriteBook(file, lying));
        const QMap<QString, QStringList> capped = RunCapped(file);
        QVERIFY2(Lived(capped), qPrintable("the capped reading died: " + capped["exit"].join(' ')));
        QCOMPARE(capped["reader"].value(0), QString("0"));
        // Damaged (its check sum does not match what the stated size lets unpack), not beyond a bound.
        QCOMPARE(capped["reader"].value(1).toInt(), int(TXlsxRefusal::Damaged));
        QCOMPARE(capped["reader"].value(2), file + ": the workbook is damaged (part xl/worksheets/hostile.xml)");
        const QStringList before = Checksums();
        QCOMPARE(ImportWorkbookFile(DM->Con(), file, ImportFlagsFromSelection(QList<quint8>(11, 1)), {}).Error, TImportError::Workbook);
        QCOMPARE(Checksums(), before);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--capped-read") == 0)
        return CappedRead(argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--capped-template") == 0)
        return CappedTemplate(argv[2]);
    QApplication app(argc, argv);
    TstHostileWorkbooks test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostile_workbooks.moc"
