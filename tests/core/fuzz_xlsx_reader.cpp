// libFuzzer harness of the workbook reader: each input is written to a file and
// read as a workbook, as an operator's import reads it. Built with clang's
// -fsanitize=fuzzer,address,undefined when clang is present (target
// fuzz_xlsx_reader); run it over the corpus, which it extends with what it finds:
//
//     build/bin/fuzz_xlsx_reader -max_len=200000 -timeout=10 tests/core/data/xlsx-corpus
//
// A finding (crash-..., timeout-..., oom-...) goes into the corpus under a name of
// its own once the reader is mended; tst_xlsx_corpus replays every file there.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "core/workbook/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString file = QDir::temp().filePath(
        QStringLiteral("fuzz_xlsx_reader_%1.xlsx").arg(QCoreApplication::applicationPid()));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();
    TXlsxReader reader;
    QString error;
    if (reader.Open(file, &error)) {
        for (int s = 0; s < reader.SheetCount(); ++s)
            for (const int r : reader.RowNumbers(s))
                (void)reader.Cell(s, r, 1);
    }
    return 0;
}
