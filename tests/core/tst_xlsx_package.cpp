// The workbook reader finds the parts of a workbook as its package names them, and
// refuses a package that names a part it does not hold: the content types, the
// package's and the workbook's relationships, the sheets, the shared strings and
// the cells that point into them. Its look at the archive's directory is bounded
// (entries, extra fields and comments) and ends at the watcher's Cancel.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

#include "core/workbook/XlsxReader.h"

namespace {

// One archive entry as WriteZip lays it down; the two extra fields are kept apart so a test can
// enlarge the local header or the directory's record alone.
struct TEntry
{
    QString Name;
    QByteArray Data;
    QByteArray ExtraLocal;  // the extra field of the local header
    QByteArray ExtraCentral; // the extra field of the directory's record
};

// Writes the entries in order into a new archive at `file`, each with the given compression
// method, which is deflate unless a caller passes 0 to store entries uncompressed. It returns
// false as soon as the archive or any entry fails to open. Otherwise it reports whether closing
// left no zip error.
bool WriteZip(const QString &file, const QList<TEntry> &entries, int method = Z_DEFLATED)
{
    // Removing the file first means a test that writes the same path twice, as entriesBounded
    // does, gets a fresh archive each time and never one mixed with an earlier write.
    QFile::remove(file);
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const TEntry &e : entries) {
        QuaZipFile f(&zip);
        QuaZipNewInfo info(e.Name);
        // The first field goes to the entry's local header and the second to its record in the
        // directory, so each must already be a well-formed extra field such as Extra builds.
        info.extraLocal = e.ExtraLocal;
        info.extraGlobal = e.ExtraCentral;
        if (!f.open(QIODevice::WriteOnly, info, nullptr, 0, method))
            return false;
        f.write(e.Data);
        f.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// An extra field of `size` bytes: one block of an unknown kind.
QByteArray Extra(int size)
{
    // The zip extra-field layout is a two-byte block id, then a two-byte little-endian length of
    // the data that follows, then that data, here zeros. The length is `size` minus those four
    // header bytes, so `size` must be at least 4. For 60000 the length is 59996, written as the
    // bytes 0x5C and 0xEA.
    QByteArray x(size, '\0');
    x[0] = char(0xFE);
    x[1] = char(0xCA);
    x[2] = char((size - 4) & 0xFF);
    x[3] = char((size - 4) >> 8);
    return x;
}

// This is the prefix of every relationship Type; Rels appends the short kind named in each spec,
// such as "worksheet" or "officeDocument".
const QByteArray kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Each spec is split on spaces into exactly three words. A target therefore cannot hold a space
// and must be percent-encoded, as "all%20texts.xml" is below.
QByteArray Rels(const QList<QByteArray> &rels) // "Id Type Target"
{
    QByteArray r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const QByteArray &rel : rels) {
        const QList<QByteArray> f = rel.split(' ');
        r += "<Relationship Id=\"" + f[0] + "\" Type=\"" + kRelNs + f[1] + "\" Target=\"" + f[2] + "\"/>";
    }
    return r + "</Relationships>";
}

// The single sheet "outlines" points at its part through `rid`. A rid missing from the workbook's
// relationships leaves the sheet without a part, which the damage tests expect to be refused
// naming xl/workbook.xml.
QByteArray Workbook(const QByteArray &rid = "rId1")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"outlines\" sheetId=\"1\" r:id=\"" + rid + "\"/></sheets></workbook>";
}

// There are two shared strings, indexes 0 and 1, so a cell index of 2 is already past the last.
const QByteArray kShared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<si><t>도산대로 축</t></si><si><t>{\"type\":\"Feature\"}</t></si></sst>";

// By default row 2 holds the number 1 in A2 and shared strings 0 and 1 in B2 and C2. It reads as
// "1", the first text and the JSON text.
QByteArray Sheet(const QByteArray &rows = "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>0</v></c>"
                                          "<c r=\"C2\" t=\"s\"><v>1</v></c></row>")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

// These content types override the three parts of Package by name. Tests either append an Override
// for a part that is absent, or replace the whole with "<Types/>" so the content types name
// nothing.
const QByteArray kTypes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                          "<Override PartName=\"/xl/workbook.xml\" ContentType=\"x\"/>"
                          "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"x\"/>"
                          "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"x\"/></Types>";

// A whole package as writers lay it out.
QList<TEntry> Package()
{
    // Six entries in a fixed order; index 5 is the sheet, which the extra-field tests pick by
    // position.
    return {{"[Content_Types].xml", kTypes, {}, {}},
            {"_rels/.rels", Rels({"rId1 officeDocument xl/workbook.xml"}), {}, {}},
            {"xl/workbook.xml", Workbook(), {}, {}},
            {"xl/_rels/workbook.xml.rels",
             Rels({"rId1 worksheet worksheets/sheet1.xml", "rId2 sharedStrings sharedStrings.xml"}), {}, {}},
            {"xl/sharedStrings.xml", kShared, {}, {}},
            {"xl/worksheets/sheet1.xml", Sheet(), {}, {}}};
}

// The package with one entry replaced (data, or its name when `rename` is set), or
// dropped when `data` is null and no new name is given.
QList<TEntry> With(QList<TEntry> entries, const QString &name, const QByteArray &data, const QString &rename = {})
{
    // Only the first entry of that name changes. A rename wins over `data` and leaves the bytes as
    // they were. A null `data`, such as a default QByteArray or `{}`, drops the entry. Any other
    // data replaces its bytes.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].Name == name) {
            if (!rename.isEmpty())
                entries[i].Name = rename;
            else if (data.isNull())
                entries.removeAt(i);
            else
                entries[i].Data = data;
            return entries;
        }
    // No entry had that name, so a new one is appended with `data` and any `rename` is ignored.
    entries << TEntry{name, data, {}, {}};
    return entries;
}

} // namespace

// Lets QTest keep an entry list as a column of test data.
Q_DECLARE_METATYPE(QList<TEntry>)

class TstXlsxPackage : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    // The package's own layout and one laid out under other names: both read through
    // their relationships.
    void partsFoundThroughRelationships_data()
    {
        QTest::addColumn<QList<TEntry>>("entries");
        QTest::newRow("as writers lay it out") << Package();
        // The content types name nothing here, so only relationships lead to the parts. The
        // absolute target is taken from the package root. "./pages/../pages/one.xml" resolves
        // against book/ to book/pages/one.xml. "../texts/all%20texts.xml" becomes "texts/all
        // texts.xml" with the escape decoded.
        QTest::newRow("other names, absolute and relative targets")
            << QList<TEntry>{{"[Content_Types].xml", "<Types/>", {}, {}},
                             {"_rels/.rels", Rels({"r1 officeDocument /book/main.xml"}), {}, {}},
                             {"book/main.xml", Workbook("s9"), {}, {}},
                             {"book/_rels/main.xml.rels",
                              Rels({"s9 worksheet ./pages/../pages/one.xml", "t1 sharedStrings ../texts/all%20texts.xml"}),
                              {}, {}},
                             {"texts/all texts.xml", kShared, {}, {}},
                             {"book/pages/one.xml", Sheet(), {}, {}}};
        // Drops the shared-strings relationship and writes both texts inline. The shared-strings
        // part stays in the archive and in the content types, and the row still reads the same.
        QTest::newRow("no shared strings, inline texts")
            << With(With(Package(), "xl/_rels/workbook.xml.rels", Rels({"rId1 worksheet worksheets/sheet1.xml"})),
                    "xl/worksheets/sheet1.xml",
                    Sheet("<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>도산대로 축</t></is></c>"
                          "<c r=\"C2\" t=\"inlineStr\"><is><t>{\"type\":\"Feature\"}</t></is></c></row>"));
    }
    void partsFoundThroughRelationships()
    {
        QFETCH(QList<TEntry>, entries);
        // All tests share the one temporary directory, each under its own file name, and WriteZip
        // replaces any earlier file of that name.
        const QString file = tmp.filePath("found.xlsx");
        QVERIFY(WriteZip(file, entries));
        TXlsxReader r;
        QString error;
        QVERIFY2(r.Open(file, &error), qPrintable(error));
        QCOMPARE(r.SheetNames(), QStringList{"outlines"});
        // Row takes the sheet index counted from 0 and the row number counted from 1.
        QCOMPARE(r.Row(0, 2), (QStringList{"1", "도산대로 축", "{\"type\":\"Feature\"}"}));
    }

    // Each damage: refused whole, kind Damaged, the file and the part named.
    void namedPartMissingRefused_data()
    {
        QTest::addColumn<QList<TEntry>>("entries");
        QTest::addColumn<QString>("part");
        // A default QByteArray is null, which With takes as "drop the entry".
        const QByteArray none; // drops the entry
        // The content types and the workbook's relationships still name the old path, so the old
        // path is the missing part.
        QTest::newRow("shared strings renamed by one bit")
            << With(Package(), "xl/sharedStrings.xml", {}, "xl/sharedStrinfs.xml") << "xl/sharedStrings.xml";
        // The content types are emptied, so the missing part is named by the relationships alone.
        QTest::newRow("shared strings gone, named by the relationships only")
            << With(With(Package(), "xl/sharedStrings.xml", none), "[Content_Types].xml", "<Types/>")
            << "xl/sharedStrings.xml";
        // Nothing else refers to calcChain, so a content-types override alone must be enough to
        // refuse the file.
        QTest::newRow("content types name a part that is gone")
            << With(Package(), "[Content_Types].xml",
                    QByteArray(kTypes).replace("</Types>", "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"x\"/></Types>"))
            << "xl/calcChain.xml";
        QTest::newRow("content types gone") << With(Package(), "[Content_Types].xml", none) << "[Content_Types].xml";
        QTest::newRow("workbook relationships gone")
            << With(Package(), "xl/_rels/workbook.xml.rels", none) << "xl/_rels/workbook.xml.rels";
        QTest::newRow("package relationships name a workbook that is gone")
            << With(Package(), "_rels/.rels", Rels({"rId1 officeDocument xl/book.xml"})) << "xl/book.xml";
        // Without an officeDocument relationship, the package's relationships part itself is named
        // as damaged.
        QTest::newRow("package relationships without the workbook")
            << With(Package(), "_rels/.rels", Rels({"rId1 core-properties docProps/core.xml"})) << "_rels/.rels";
        // The content types are emptied so that only the workbook's relationship still names
        // sheet1.xml.
        QTest::newRow("sheet renamed")
            << With(With(Package(), "xl/worksheets/sheet1.xml", {}, "xl/worksheets/sheet2.xml"), "[Content_Types].xml",
                    "<Types/>")
            << "xl/worksheets/sheet1.xml";
        QTest::newRow("sheet that no relationship names")
            << With(Package(), "xl/workbook.xml", Workbook("rId7")) << "xl/workbook.xml";
        // The shared strings hold only indexes 0 and 1.
        QTest::newRow("shared string index past the last")
            << With(Package(), "xl/worksheets/sheet1.xml", Sheet("<row r=\"2\"><c r=\"B2\" t=\"s\"><v>2</v></c></row>"))
            << "xl/worksheets/sheet1.xml";
        QTest::newRow("shared string index negative")
            << With(Package(), "xl/worksheets/sheet1.xml", Sheet("<row r=\"2\"><c r=\"B2\" t=\"s\"><v>-1</v></c></row>"))
            << "xl/worksheets/sheet1.xml";
        QTest::newRow("shared string index not a number")
            << With(Package(), "xl/worksheets/sheet1.xml", Sheet("<row r=\"2\"><c r=\"B2\" t=\"s\"><v>x</v></c></row>"))
            << "xl/worksheets/sheet1.xml";
        // All three references to shared strings are removed, so only the cell's t="s" asks for
        // them and the sheet is the part named.
        QTest::newRow("shared string in a workbook without shared strings")
            << With(With(With(Package(), "xl/sharedStrings.xml", none), "[Content_Types].xml", "<Types/>"),
                    "xl/_rels/workbook.xml.rels", Rels({"rId1 worksheet worksheets/sheet1.xml"}))
            << "xl/worksheets/sheet1.xml";
    }
    void namedPartMissingRefused()
    {
        QFETCH(QList<TEntry>, entries);
        QFETCH(QString, part);
        const QString file = tmp.filePath("damaged.xlsx");
        QVERIFY(WriteZip(file, entries));
        TXlsxReader r;
        QString error;
        // Every row must fail whole: no sheet is kept, and the message names the file and the part
        // in one fixed wording.
        QVERIFY(!r.Open(file, &error));
        QCOMPARE(r.Refusal().Kind, TXlsxRefusal::Damaged);
        QCOMPARE(r.Refusal().Part, part);
        QCOMPARE(error, QString("%1: the workbook is damaged (part %2)").arg(file, part));
        QCOMPARE(r.SheetCount(), 0);
    }

    // Extra fields and comments beyond the bound are refused before any part is read;
    // writers' few dozen bytes read as ever.
    void extraFieldsBounded_data()
    {
        QTest::addColumn<QList<TEntry>>("entries");
        QTest::addColumn<QString>("refusedPart"); // empty: read
        // This extra entry is named by no relationship and is refused anyway, so the bound holds
        // for every record of the directory, not only for parts the workbook reads.
        QList<TEntry> central = Package();
        central << TEntry{"docProps/app.xml", "<Properties/>", {}, Extra(60000)};
        QTest::newRow("60,000 bytes in a record of the directory") << central << "docProps/app.xml";
        QList<TEntry> local = Package();
        // The same size, placed in the sheet's local header instead; the refusal names the sheet.
        local[5].ExtraLocal = Extra(60000);
        QTest::newRow("60,000 bytes in the sheet's local header") << local << "xl/worksheets/sheet1.xml";
        QList<TEntry> bound = Package();
        // The bound is inclusive: one byte more is refused, while exactly MaxEntryExtraBytes, in
        // the last row, reads.
        bound[5].ExtraLocal = Extra(TXlsxReader::MaxEntryExtraBytes + 1);
        QTest::newRow("one byte past the bound") << bound << "xl/worksheets/sheet1.xml";
        QList<TEntry> small = Package();
        // Every entry gets 36 bytes in both headers, the writers' size, and the row must read.
        for (TEntry &e : small)
            e.ExtraLocal = e.ExtraCentral = Extra(36);
        small[5].ExtraLocal = Extra(TXlsxReader::MaxEntryExtraBytes);
        QTest::newRow("writers' extra fields, one at the bound") << small << QString();
    }
    void extraFieldsBounded()
    {
        QFETCH(QList<TEntry>, entries);
        QFETCH(QString, refusedPart);
        const QString file = tmp.filePath("extra.xlsx");
        QVERIFY(WriteZip(file, entries));
        TXlsxReader r;
        QString error;
        const bool read = r.Open(file, &error);
        if (refusedPart.isEmpty()) {
            QVERIFY2(read, qPrintable(error));
            // Cell takes the sheet from 0 and row and column from 1, so this is B2, which holds
            // shared string 0.
            QCOMPARE(r.Cell(0, 2, 2), QString("도산대로 축"));
        } else {
            QVERIFY(!read);
            QCOMPARE(r.Refusal().Kind, TXlsxRefusal::Damaged);
            QCOMPARE(r.Refusal().Part, refusedPart);
            QVERIFY2(error.startsWith(file + ": "), qPrintable(error));
        }
    }

    // An archive of more entries than the bound is refused from its directory alone.
    void entriesBounded()
    {
        QList<TEntry> entries = Package();
        // Pads the six parts with empty entries up to index MaxEntries, so the archive holds
        // MaxEntries + 1 entries, one past the bound.
        for (int i = entries.size(); i <= TXlsxReader::MaxEntries; ++i)
            entries << TEntry{QStringLiteral("e/%1").arg(i), {}, {}, {}};
        const QString file = tmp.filePath("entries.xlsx");
        // Method 0 stores the entries uncompressed.
        QVERIFY(WriteZip(file, entries, 0));
        TXlsxReader r;
        QString error;
        QVERIFY(!r.Open(file, &error));
        QCOMPARE(r.Refusal().Kind, TXlsxRefusal::Entries);
        QCOMPARE(r.Refusal().Limit, qint64(TXlsxReader::MaxEntries));
        // The message spells the bound out as 65536, so this check passes only while MaxEntries is
        // 65536.
        QCOMPARE(error, QString("%1: the workbook holds more than 65536 archive entries").arg(file));
        // One entry fewer reads.
        entries.removeLast();
        QVERIFY(WriteZip(file, entries, 0));
        QVERIFY2(r.Open(file, &error), qPrintable(error));
        QCOMPARE(r.Cell(0, 2, 2), QString("도산대로 축"));
    }

    // Cancel given before the reading starts ends it at the directory: nothing is read.
    void cancelEndsTheScan()
    {
        const QString file = tmp.filePath("cancel.xlsx");
        QVERIFY(WriteZip(file, Package()));
        TXlsxWatch watch;
        // Cancel is set before Open starts. The refusal must be Cancelled, with not one byte
        // counted as unpacked.
        watch.Cancel = true;
        TXlsxReader r;
        QString error;
        QVERIFY(!r.Open(file, &error, &watch));
        QCOMPARE(r.Refusal().Kind, TXlsxRefusal::Cancelled);
        // Unpacked is an atomic counter, read here with load(); zero means no part's data was
        // unpacked.
        QCOMPARE(watch.Unpacked.load(), qint64(0));
        QCOMPARE(error, QString("%1: the reading was cancelled").arg(file));
    }
};

// A test main that needs no GUI application.
QTEST_GUILESS_MAIN(TstXlsxPackage)
#include "tst_xlsx_package.moc"
