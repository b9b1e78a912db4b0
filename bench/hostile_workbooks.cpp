// Hostile workbooks as the operator meets them: each damaged workbook of the
// console's own writer (a stated size larger than the data of the relationships,
// workbook, shared strings and sheet parts; a flipped check sum bit; a flipped data
// bit; a block that cannot be inflated), 20,000 sheet entries on one part and
// 1,048,576 rows with a cell in XFD, through the plan-sheet import and the outline
// tool's Load, each from the click to its message box. Each time is printed beside
// the second the operator may wait for the message, as a ratio, with the longest
// pause of the user-interface thread meanwhile beside the 0.1 s it may pause.
// Then a plan-sheet import of one sheet entered [sheets] times on one part, written
// whole: its longest pause of the user-interface thread beside the same 0.1 s.
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-hostile_workbooks [sheets]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "CoreKitSupport.h"
#include "HostileWorkbookFiles.h"
#include "PlanSheetWindowImport.h"
#include "TestDb.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"

using namespace HostileBooks;

namespace {

const char *const kDb = "bench_hostile_workbooks";
constexpr double kMessageLimitMs = 1000.0;
constexpr double kPauseLimitMs = 100.0;

void Print(const QString &what, qint64 ms, qint64 pause)
{
    std::printf("%-52s %6lld ms  limit %4.0f ms  ratio %.3f   longest pause %4lld ms  limit %3.0f ms  ratio %.3f\n",
                qPrintable(what), ms, kMessageLimitMs, double(ms) / kMessageLimitMs, pause, kPauseLimitMs,
                double(pause) / kPauseLimitMs);
}

// The plan-sheet import from its window: milliseconds from the click to its last box.
qint64 TimedImport(const QString &file, qint64 *pause, int *boxes)
{
    TUiPulse pulse;
    QElapsedTimer took;
    took.start();
    const TWindowImport window = ImportFromWindow(file, [](const TMsgDlgRequest &r) {
        return r.kind == mkQuestion ? int(mrYes) : -1; // the name question: go on
    });
    *pause = qMax<qint64>(0, pulse.Gap() - kPulseMs);
    *boxes = window.Boxes;
    return took.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sheets = argc > 1 ? std::max(1, atoi(argv[1])) : 1024;
    if (!TestDb::create(kDb, true)) {
        std::fprintf(stderr, "no fixture database (is the tests' MariaDB running?)\n");
        return 1;
    }
    CoreKit::TDataModule dm(kDb);
    if (!dm.ok || !CoreKit::LoadLanguage()) {
        std::fprintf(stderr, "no data module\n");
        return 1;
    }
    QTemporaryDir tmp;
    const QString base = tmp.filePath("writer.xlsx");
    if (!WriterBook(base)) {
        std::fprintf(stderr, "no workbook writer\n");
        return 1;
    }
    QList<QPair<QString, QString>> books; // name, file
    for (const TDamageCase &d : kDamageCases) {
        const QString file = tmp.filePath(QString::fromLatin1(d.Name) + ".xlsx");
        if (Damage(base, file, d.Part, d.Damage))
            books << qMakePair(QString::fromLatin1(d.Name), file);
    }
    if (ManySheetsBook(base, tmp.filePath("sheets.xlsx"), 20000))
        books << qMakePair(QStringLiteral("20,000 sheet entries on one part"), tmp.filePath("sheets.xlsx"));
    if (XfdRowsBook(base, tmp.filePath("xfd.xlsx")))
        books << qMakePair(QStringLiteral("1,048,576 rows with a cell in XFD"), tmp.filePath("xfd.xlsx"));

    for (const auto &[name, file] : std::as_const(books)) {
        qint64 pause = 0;
        int boxes = 0;
        const qint64 ms = TimedImport(file, &pause, &boxes);
        Print(name + " (plan-sheet import)", ms, pause);
        const TToolLoad load = LoadFromTool(file);
        Print(name + " (outline load)", load.Ms, qMax<qint64>(0, load.Gap - kPulseMs));
    }

    // One plan sheet (group 1, intersection 1) entered `sheets` times on its part.
    const QString valid = tmp.filePath("valid.xlsx");
    const QString many = tmp.filePath("many-valid.xlsx");
    const QByteArray sheet = SheetXml("<row r=\"3\">" + Text("Y3", "1") + Text("AK3", "1") + Text("AW3", "bench") + "</row>");
    if (!WriteZip(valid, Replaced(PartsOf(base), "xl/worksheets/sheet1.xml", Plain(sheet))) ||
        !ManySheetsBook(valid, many, sheets)) {
        std::fprintf(stderr, "cannot write the workbook of %d sheets\n", sheets);
        return 1;
    }
    qint64 pause = 0;
    int boxes = 0;
    const qint64 ms = TimedImport(many, &pause, &boxes);
    std::printf("plan-sheet import of %d sheets, stored: %lld ms (%d boxes)   longest pause %lld ms  limit %.0f ms  "
                "ratio %.3f\n",
                sheets, ms, boxes, pause, kPauseLimitMs, double(pause) / kPauseLimitMs);
    return 0;
}
