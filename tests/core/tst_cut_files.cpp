// Files the console writes in place of an older one (a grid's workbook, a filled
// template, the settings file): when the disk takes only part of the new bytes the
// write fails and the older file stays whole, never a cut file reported as written.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "FileSizeLimit.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/XlsxTemplate.h"
#include "foundation/IniFile.h"

namespace {

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TXlsxTable SmallTable()
{
    TXlsxTable t;
    t.Header = QStringList{QStringLiteral("번호"), QStringLiteral("Name")};
    for (int r = 0; r < 50; ++r)
        t.Rows << QStringList{QString::number(r), QStringLiteral("Intersection %1").arg(r)};
    return t;
}

} // namespace

class TestCutFiles : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        // The writer, over the path of an existing file; true when it says it wrote.
        QTest::addColumn<std::function<bool(const QString &)>>("write");
        QTest::newRow("grid workbook") << QStringLiteral("grid.xlsx")
                                       << std::function<bool(const QString &)>(
                                              [](const QString &path) { return WriteXlsxTable(path, SmallTable()); });
        QTest::newRow("filled template") << QStringLiteral("filled.xlsx")
                                         << std::function<bool(const QString &)>([this](const QString &path) {
                                                // A workbook of the grid export serves as the template.
                                                const QString source = tmp.filePath(QStringLiteral("source.xlsx"));
                                                TXlsxTemplate t;
                                                return t.Open(source) && t.Save(path);
                                            });
        QTest::newRow("settings file") << QStringLiteral("signal-console.ini")
                                       << std::function<bool(const QString &)>([](const QString &path) {
                                              TIniFile ini(path);
                                              return ini.WriteString(QStringLiteral("DBMS"), QStringLiteral("DBMS_TYPE"),
                                                                     QString(200, QLatin1Char('M')));
                                          });
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, name);
        QFETCH(std::function<bool(const QString &)>, write);
        QVERIFY(tmp.isValid());
        QVERIFY(WriteXlsxTable(tmp.filePath(QStringLiteral("source.xlsx")), SmallTable()));
        const QString path = tmp.filePath(name);
        const QByteArray old = "[DBMS]\nDBMS_TYPE=MARIADB\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        // Without a limit the writer writes.
        const QString free = tmp.filePath(QStringLiteral("free-") + name);
        QFile::copy(path, free);
        QVERIFY(write(free));
        QVERIFY(FileBytes(free) != old);

        bool wrote = true;
        {
            TFileSizeLimit limit(64);
            wrote = write(path);
        }
        QVERIFY2(!wrote, "a cut file was reported as written");
        QCOMPARE(FileBytes(path), old);
    }
};

Q_DECLARE_METATYPE(std::function<bool(const QString &)>)

QTEST_MAIN(TestCutFiles)
#include "tst_cut_files.moc"
