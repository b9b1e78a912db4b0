// The controller's event history carried out of the system page: the whole ring
// of 2,048 entries uploaded from the simulated controller, newest first, and saved
// as the "DumpData_" workbook that reads back row for row (written on a worker
// while the window serves its events; read back by openpyxl too); targets that cannot be
// written give the save failure box and nothing else.
#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "WorkbookSheets.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExportAside.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/workbook/XlsxReader.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "transfer/SystemInfoPage.h"
#include "transfer/TransferExecutor.h"
#include "core/texts/KitTexts.h"

using namespace TransferFixture;

namespace {
const QString kDb = QStringLiteral("transfer_dump");

// Entry i of the ring: 24 December 13:45, second i % 60, type 0 and kind 0 with
// the parameter i & 0xff, so that every row tells which entry it is.
QByteArray Ring()
{
    // Each entry is 18 bytes: a two-byte little-endian index, five time bytes (month 12, day 24,
    // hour 13, minute 45, second i % 60), three history bytes and eight zero bytes, so the ring is
    // 36,864 bytes. Entry 2048 gives index bytes 0x00 0x08, second 2048 % 60 = 8 and parameter
    // 2048 & 0xff = 0, which is the "13:45:08" and "[0x00]" of the wrapped row.
    QByteArray ring;
    for (int i = 1; i <= 2048; ++i) {
        ring.append(char(i & 0xff)).append(char(i >> 8));
        ring.append(char(12)).append(char(24)).append(char(13)).append(char(45)).append(char(i % 60));
        ring.append(char(0)).append(char(0)).append(char(i & 0xff));
        ring.append(QByteArray(8, 0));
    }
    return ring;
}

void SetLanguage(int language)
{
    // Switches the active language first and then has the data module refresh its strings, so
    // texts taken from it follow the switch.
    TsiLangDispatcher::instance()->SetActiveLanguage(language);
    DM->UpdateStrings();
}

// Replaces the page's file opener for the object's lifetime, recording each file it is asked to
// open instead of opening it.
struct TOpenedFiles
{
    QStringList files;
    TOpenedFiles()
    {
        // The hook answers true for every file; it captures this, so it has to be removed before
        // the object is destroyed.
        SetFileOpenerForTest([this](const QString &file, const QString &) {
            files << file;
            return true;
        });
    }
    // Clearing the hook when the scope ends keeps a later open from writing into a destroyed list.
    ~TOpenedFiles() { SetFileOpenerForTest(nullptr); }
};
} // namespace

class TransferDumpTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs after each test and returns to Korean, which unwritableTarget relies on for its Korean
    // failure text.
    void cleanup() { SetLanguage(TsiLangDispatcher::LangKorean); }
    void wholeHistoryWorkbook_data();
    void wholeHistoryWorkbook();
    void cancelledDialog();
    void unwritableTarget_data();
    void unwritableTarget();

private:
    // Console fixture shared by every test: its simulator answers the page's uploads and its store
    // holds the blocks set in initTestCase.
    TRcSimConsole F;
};

void TransferDumpTest::initTestCase()
{
    // Open returns an error text, empty on success.
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    // The history block is the ring built above, entries 1 to 2048 in storage order.
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("History"), Ring()));
    // State block that the upload shows as current index 5 and total 2048, so entry 5 is the
    // newest and entry 6 the oldest.
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("DumpInfo"), QByteArray::fromHex("0500 0008")));
}

void TransferDumpTest::cleanupTestCase()
{
    F.Close();
}

void TransferDumpTest::wholeHistoryWorkbook_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("dateFormat"); // of the proposed name
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("newest");  // entry 5
    QTest::addColumn<QStringList>("wrapped"); // entry 2048, sixth row
    QTest::addColumn<QStringList>("oldest");  // entry 6, last row
    // Korean proposes the date as year-month-day and writes times as month-day numbers.
    QTest::newRow("Korean") << int(TsiLangDispatcher::LangKorean) << "yyyyMMdd" << "Excel 통합 문서(*.xlsx)|*.xlsx"
                            << QStringList{"인덱스", "시간", "이력"}
                            << QStringList{"0005", "12-24 13:45:05", "[00][00][0x05]"}
                            << QStringList{"2048", "12-24 13:45:08", "[00][00][0x00]"}
                            << QStringList{"0006", "12-24 13:45:06", "[00][00][0x06]"};
    // English proposes day-month-year and spells the month out; the index and history columns read
    // the same in both languages.
    QTest::newRow("English") << int(TsiLangDispatcher::LangEnglish) << "ddMMyyyy" << "Excel File(*.xlsx)|*.xlsx"
                             << QStringList{"Index", "Time", "History"}
                             << QStringList{"0005", "24 December 13:45:05", "[00][00][0x05]"}
                             << QStringList{"2048", "24 December 13:45:08", "[00][00][0x00]"}
                             << QStringList{"0006", "24 December 13:45:06", "[00][00][0x06]"};
}

// A full ring whose newest entry is 5: the state upload, the whole history in 205
// parts (one event row each), 2,048 grid rows newest first, and the workbook.
void TransferDumpTest::wholeHistoryWorkbook()
{
    QFETCH(int, language);
    QFETCH(QString, dateFormat);
    QFETCH(QString, filter);
    QFETCH(QStringList, header);
    QFETCH(QStringList, newest);
    QFETCH(QStringList, wrapped);
    QFETCH(QStringList, oldest);
    SetLanguage(language);
    // Clears any failure a previous row left set on the simulator.
    F.Sim->clearFailure();
    QSqlDatabase db = TestDb::open(kDb, QStringLiteral("tst_transfer_dump"));
    QVERIFY(db.isOpen());
    // Each row starts with an empty control log.
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL"));

    TTransferExecutor ex;
    // No progress window is shown during the uploads.
    ex.ShowProgress = false;
    ex.FLCType = lct2010_3L;
    TSystemInfoPage page(&ex, [] { return Lc3L; }, [] { return lct2010_3L; });
    // No pause between parts, which keeps 205 parts quick.
    page.PartPauseMs = 0;
    // The save action stays disabled until the state upload has filled in the count.
    QVERIFY(!page.actFileDumpData->isEnabled());
    page.actUpDumpInfo->trigger();
    QCOMPARE(page.edtDumpCurIdx->text(), QStringLiteral("5"));
    QCOMPARE(page.edtDumpTotNum->text(), QStringLiteral("2048"));
    // Start of the first part of ten, the one that ends at the newest entry: 5 − 9 = −4 wraps to
    // −4 + 2048 = 2044.
    QCOMPARE(page.edtDumpStartIdx->value(), 2044);
    QVERIFY(page.actFileDumpData->isEnabled());

    // Empties the log again so the state upload's own rows are not counted with the 205 parts.
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL"));
    F.Sim->clearCapture();
    page.actUpDumpDataAll->trigger();
    QList<QByteArray> requests;
    // Keeps only control packets with opcode 84 and drops their first two data bytes; the rest is
    // what the checks below compare.
    for (const rcsim::CapturedPacket &p : F.Sim->captured())
        if (p.control && p.head.opcode == 84)
            requests << p.data.mid(2);
    // 204 parts of ten and one of eight make 2,048: the first starts at 2044 and wraps through
    // 2048 to 5, each next one starts ten lower, part 203 starts at 2044 − 2030 = 14, and the last
    // reads 6 to 13.
    QCOMPARE(requests.size(), 205);
    // Start and count follow the fixed prefix as little-endian 16-bit values, fc07 being 0x07fc =
    // 2044.
    QCOMPARE(requests.first(), QByteArray::fromHex("09c0050412 fc07 0a00")); // 2044, 10
    QCOMPARE(requests.at(1), QByteArray::fromHex("09c0050412 f207 0a00"));   // 2034, 10
    QCOMPARE(requests.at(203), QByteArray::fromHex("09c0050412 0e00 0a00")); // 14, 10
    QCOMPARE(requests.last(), QByteArray::fromHex("09c0050412 0600 0800"));  // 6, 8
    // Each part leaves exactly one control row with code 14 and value 84.
    QCOMPARE(TestConsole::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM SCS_L_USERCONTROL WHERE CTL_CODE = 14 AND "
                                                    "CTL_VALUE = 84")),
             205);
    TGridModel *grid = page.DumpModelForTest();
    QCOMPARE(grid->RecordCount(), 2048);
    for (int r = 0; r < 2048; ++r) { // 5, 4, ..., 1, 2048, ..., 6
        // Row r holds 5 − r for the first five rows (5 down to 1), then 2048 − (r − 5): row 5
        // holds 2048 and row 2047 holds 6.
        const int index = r < 5 ? 5 - r : 2048 - (r - 5);
        // QFAIL stops at the first row out of place and names it, instead of reporting 2,048
        // comparisons.
        if (grid->Text(r, 0).toInt() != index)
            QFAIL(qPrintable(QStringLiteral("row %1 holds %2, expected %3").arg(r).arg(grid->Text(r, 0)).arg(index)));
    }

    QTemporaryDir out;
    // Kept to check that the dialog is offered the folder in use, and to restore it at the end.
    const QString folderBefore = DialogFolder();
    const QString file = out.filePath(QStringLiteral("history.xlsx"));
    ScriptedFileDialog dialog;
    // The scripted dialog answers the save request with this file.
    dialog.enqueue(file);
    ScriptedMsgDlg boxes;
    // Answers yes to the question whether to open the written file, so the opener is called.
    boxes.enqueue(mrYes);
    TOpenedFiles opened;
    // The window serves its events while the workbook is written: an event queued
    // before the export is handled while it runs, and a second export asked for
    // meanwhile neither asks for a file nor starts.
    auto *view = page.findChild<TGridView *>(QStringLiteral("gtvDump"));
    QVERIFY(view);
    bool servedDuringExport = false;
    // The callback runs only when the event loop turns; if the export served no events it would
    // run afterwards, find no export running and leave the flag false.
    QTimer::singleShot(0, &page, [&] {
        // The second trigger, made while the export runs, must neither ask for a file (one request
        // below) nor add a box.
        servedDuringExport = GridExportRunning(view);
        if (servedDuringExport)
            page.actFileDumpData->trigger();
    });
    // When the trigger returns, no export is running any more.
    page.actFileDumpData->trigger();
    QVERIFY(servedDuringExport);
    QVERIFY(!GridExportRunning(view));

    QCOMPARE(dialog.requests().size(), 1);
    const TFileDialogRequest req = dialog.last();
    QCOMPARE(req.kind, TFileDialogRequest::Save);
    QCOMPARE(req.folder, folderBefore);
    // Proposed name is "DumpData_" plus today's date in the row's format; the extension comes
    // separately as defaultExtension.
    QCOMPARE(req.fileName, QStringLiteral("DumpData_") + QDate::currentDate().toString(dateFormat));
    QCOMPARE(req.filter, filter);
    QCOMPARE(req.defaultExtension, QStringLiteral("xlsx"));
    // After the save the dialogs' folder is the chosen one; canonical paths are compared so that
    // links or different spellings of the temporary folder do not matter.
    QCOMPARE(QFileInfo(DialogFolder()).canonicalFilePath(), QFileInfo(out.path()).canonicalFilePath());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, mkQuestion);
    // The only box is the open question, and the opener received exactly the saved file.
    QCOMPARE(boxes.last().text, KIT_T(T_FileOpenMsg));
    QCOMPARE(opened.files, QStringList{file});

    TXlsxReader reader;
    QString error;
    QVERIFY2(reader.Open(file, &error), qPrintable(error));
    const QList<QStringList> rows = reader.Rows(0);
    // One header row plus one row per entry.
    QCOMPARE(rows.size(), 1 + 2048);
    QCOMPARE(rows.at(0), header);
    QCOMPARE(rows.at(1), newest);
    // Row 6 is the sixth entry read, 2048, coming right after entries 5 to 1.
    QCOMPARE(rows.at(6), wrapped);
    QCOMPARE(rows.last(), oldest);
    for (int r = 0; r < 2048; ++r) {
        const int index = r < 5 ? 5 - r : 2048 - (r - 5);
        // Workbook row r + 1 must hold the grid's row r; the message gives its spreadsheet number
        // r + 2, counting from 1 with the header.
        if (rows.at(r + 1).value(0).toInt() != index)
            QFAIL(qPrintable(QStringLiteral("workbook row %1 holds %2").arg(r + 2).arg(rows.at(r + 1).value(0))));
    }
    // as a spreadsheet user reads it
    const QList<WorkbookSheets::TSheet> sheets = WorkbookSheets::ReadSheets(file);
    // A second, independent reader must see a single sheet with the same rows.
    QCOMPARE(sheets.size(), 1);
    const QList<QStringList> &read = sheets.first().second;
    QCOMPARE(read.size(), 1 + 2048);
    QCOMPARE(read.at(0), header);
    QCOMPARE(read.at(1), newest);
    QCOMPARE(read.at(6), wrapped);
    QCOMPARE(read.last(), oldest);
    // Restores the dialogs' folder for the tests that follow.
    SetDialogFolder(folderBefore);
}

// A cancelled dialog writes nothing, asks nothing and keeps the dialogs' folder.
void TransferDumpTest::cancelledDialog()
{
    TTransferExecutor ex;
    TSystemInfoPage page(&ex, [] { return Lc3L; }, [] { return lct2010_3L; });
    // One loaded row, so the export has something to write.
    page.DumpModelForTest()->AddLoaded({"0001", "12-24 13:45:01", "[00][00][0x01]"}, TRowKey{"0001"});
    const QString folderBefore = DialogFolder();
    ScriptedFileDialog dialog;
    // The dialog answers with an empty name, which the page takes as cancel.
    dialog.enqueue(QString());
    ScriptedMsgDlg boxes;
    // Calls the handler directly, because on a fresh page the save action is disabled until a
    // state upload.
    page.actFileDumpDataExecute();
    QCOMPARE(dialog.requests().size(), 1);
    // No boxes: neither the open question nor a failure.
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(DialogFolder(), folderBefore);
}

void TransferDumpTest::unwritableTarget_data()
{
    QTest::addColumn<QString>("target"); // inside a fresh folder
    QTest::addColumn<bool>("folderInTheWay");
    // A folder with the file's own name keeps the file from being created.
    QTest::newRow("a folder in the file's way") << "DumpData_x.xlsx" << true;
    // The subfolder is never created, so the write has nowhere to go.
    QTest::newRow("a folder that does not exist") << "missing/DumpData_x.xlsx" << false;
}

// The save failure box with the reason, no offer to open, and no file.
void TransferDumpTest::unwritableTarget()
{
    QFETCH(QString, target);
    QFETCH(bool, folderInTheWay);
    QTemporaryDir out;
    const QString file = out.filePath(target);
    // mkpath makes the folder at the target path itself.
    if (folderInTheWay)
        QVERIFY(QDir().mkpath(file));
    TTransferExecutor ex;
    TSystemInfoPage page(&ex, [] { return Lc3L; }, [] { return lct2010_3L; });
    page.DumpModelForTest()->AddLoaded({"0001", "12-24 13:45:01", "[00][00][0x01]"}, TRowKey{"0001"});
    const QString folderBefore = DialogFolder();
    ScriptedFileDialog dialog;
    dialog.enqueue(file);
    ScriptedMsgDlg boxes;
    // A yes is queued, yet no open offer may appear.
    boxes.enqueue(mrYes);
    TOpenedFiles opened;
    page.actFileDumpDataExecute();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, mkError);
    // The Korean save-failure text, since cleanup keeps the language Korean.
    QCOMPARE(boxes.last().text, QStringLiteral("저장중 문제가 발생했습니다."));
    // The detail carries the reason the write failed.
    QVERIFY(!boxes.last().detail.isEmpty());
    QVERIFY(opened.files.isEmpty());
    // The blocking folder stays as it was, and in neither case does a file appear.
    QCOMPARE(QFileInfo(file).isDir(), folderInTheWay);
    QVERIFY(!QFileInfo(file).isFile());
    SetDialogFolder(folderBefore);
}

QTEST_MAIN(TransferDumpTest)
#include "tst_transfer_dump.moc"
