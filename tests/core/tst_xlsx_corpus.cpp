// The workbook reader's corpus of damaged files (tests/core/data/xlsx-corpus, the
// fuzz harness's seeds and findings): every file is read to its end, within its own
// bounds, by the reader and by the template filler. A file named "refused-..." is
// refused whole with a message that names it; the whole workbook reads as written.
#include <QDir>
#include <QTest>

#include "core/workbook/XlsxReader.h"
#include "core/workbook/XlsxTemplate.h"

namespace {
QString CorpusDir()
{
    return qEnvironmentVariable("SC_SOURCE_DIR") + QStringLiteral("/tests/core/data/xlsx-corpus");
}
} // namespace

class TstXlsxCorpus : public QObject
{
    Q_OBJECT
private slots:
    void everyFileEnds_data()
    {
        QTest::addColumn<QString>("file");
        const QDir dir(CorpusDir());
        const QStringList files = dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(), qPrintable(dir.path()));
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << dir.filePath(f);
    }
    void everyFileEnds()
    {
        QFETCH(QString, file);
        const QString name = QFileInfo(file).fileName();
        TXlsxReader reader;
        QString error;
        const bool read = reader.Open(file, &error);
        if (name.startsWith(QLatin1String("refused-"))) {
            QVERIFY2(!read, qPrintable(name));
            QVERIFY(reader.Refusal().Kind == TXlsxRefusal::Damaged || reader.Refusal().Kind == TXlsxRefusal::Sheets);
            QVERIFY2(error.startsWith(file + ": "), qPrintable(error));
            QCOMPARE(reader.SheetCount(), 0);
        } else if (name.startsWith(QLatin1String("whole-"))) {
            QVERIFY2(read, qPrintable(error));
            QCOMPARE(reader.SheetNames(), QStringList{"outlines"});
            QCOMPARE(reader.Cell(0, 1, 3), QString("SA_LATLNGS"));
            QCOMPARE(reader.Cell(0, 41, 1), QString("41"));
            QCOMPARE(reader.Cell(0, 41, 2), QString("group 41"));
        } else if (!read) {
            QVERIFY2(error.startsWith(file + ": "), qPrintable(error));
        }
        // The template filler unpacks every part within the same bounds.
        TXlsxTemplate t;
        QString templateError;
        if (!t.Open(file, &templateError))
            QVERIFY2(templateError.startsWith(file + ": "), qPrintable(templateError));
    }
};

QTEST_GUILESS_MAIN(TstXlsxCorpus)
#include "tst_xlsx_corpus.moc"
