// The workbook reader's look at an archive whose entries carry large extra fields,
// as a crafted workbook brings them: 2.4 MB and 19.7 MB of entries with extra fields
// of 60,000 bytes (refused from the directory), and the same sizes in entries with
// extra fields at the reader's bound (read to the end: every part looked up). Each
// time from Open to its answer is printed beside the 0.1 s an operator may wait for
// it, as a ratio; and how long a Cancel given during the reading takes to end it.
//   build/bin/bench-workbook_archive
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include "core/workbook/XlsxReader.h"

namespace {

constexpr double kLimitMs = 100.0;

QByteArray Extra(int size)
{
    QByteArray x(size, '\0');
    x[0] = char(0xFE);
    x[1] = char(0xCA);
    x[2] = char((size - 4) & 0xFF);
    x[3] = char((size - 4) >> 8);
    return x;
}

// A small whole workbook and then entries with `extra` bytes of extra field (local
// and central) until the file holds about `bytes`.
bool Write(const QString &file, qint64 bytes, int extra)
{
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    auto add = [&zip](const QString &name, const QByteArray &data, const QByteArray &x) {
        QuaZipFile f(&zip);
        QuaZipNewInfo info(name);
        info.extraLocal = x;
        info.extraGlobal = x;
        if (!f.open(QIODevice::WriteOnly, info))
            return false;
        f.write(data);
        f.close();
        return true;
    };
    const QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray book = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                            "<sheet name=\"s\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                             "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>";
    bool ok = add("[Content_Types].xml", "<Types/>", {}) && add("xl/workbook.xml", book, {}) &&
              add("xl/_rels/workbook.xml.rels", rels, {}) && add("xl/worksheets/sheet1.xml", sheet, {});
    const QByteArray x = Extra(extra);
    for (int i = 0; ok && qint64(i) * 2 * extra < bytes; ++i)
        ok = add(QStringLiteral("docProps/p%1.xml").arg(i), "<p/>", x);
    zip.close();
    return ok && zip.getZipError() == 0;
}

void Print(const QString &what, qint64 ms, bool read, const QString &answer)
{
    std::printf("%-58s %6lld ms  limit %4.0f ms  ratio %.3f  %s %s\n", qPrintable(what), ms, kLimitMs,
                double(ms) / kLimitMs, read ? "read" : "refused:", qPrintable(answer.section(QLatin1String(": "), 1)));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    for (const qint64 mb10 : {24, 197}) {
        for (const int extra : {60000, TXlsxReader::MaxEntryExtraBytes}) {
            const QString file = dir.filePath(QStringLiteral("book-%1-%2.xlsx").arg(mb10).arg(extra));
            if (!Write(file, mb10 * 1024 * 1024 / 10, extra)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            const double mb = double(QFileInfo(file).size()) / (1024 * 1024);
            TXlsxReader reader;
            QString error;
            QElapsedTimer took;
            took.start();
            const bool read = reader.Open(file, &error);
            Print(QStringLiteral("%1 MB, extra fields of %2 bytes").arg(mb, 0, 'f', 1).arg(extra), took.elapsed(), read,
                  error);
            // Cancel from another thread while the reading runs.
            TXlsxWatch watch;
            QElapsedTimer cancelled;
            QThread *canceller = QThread::create([&watch, &cancelled] {
                QThread::msleep(1);
                cancelled.start();
                watch.Cancel = true;
            });
            canceller->start();
            TXlsxReader again;
            again.Open(file, &error, &watch);
            canceller->wait();
            delete canceller;
            const qint64 after = cancelled.isValid() ? cancelled.elapsed() : 0;
            std::printf("%-58s %6lld ms  limit %4.0f ms  ratio %.3f\n",
                        qPrintable(QStringLiteral("  Cancel to the end of the reading")), after, kLimitMs,
                        double(after) / kLimitMs);
        }
    }
    return 0;
}
