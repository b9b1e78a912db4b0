// The workbook reader: each kind of cell a workbook can hold, in a workbook
// assembled part by part here, and the text it shows; sheet order and names;
// empty cells and rows keeping their place; files that are not workbooks.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "core/workbook/GridExport.h"
#include "core/workbook/XlsxReader.h"

namespace {

// Writes a zip of the given parts (name -> content).
bool WriteZip(const QString &file, const QList<QPair<QString, QByteArray>> &parts)
{
    // Unlike the package test's WriteZip, this one does not remove an existing file. Build removes
    // it first, and the other callers write into a fresh temporary directory.
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &p : parts) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(p.first)))
            return false;
        f.write(p.second);
        f.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// These are the workbook's relationships without styles: sheet1.xml and other.xml for the two
// sheets, then the shared strings. sheetPartForms uses them, so its archive needs no styles part.
const QByteArray kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/other.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "</Relationships>";
// The same with the styles named as well (the workbook of Build).
const QByteArray kRelsWithStyles = QByteArray(kRels).replace(
    "</Relationships>",
    "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>");

// Two sheets; the second's part has a name that does not follow the count.
const QByteArray kWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"소속 교차로\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
    "</workbook>";

// Shared strings: a plain one, a rich one of two runs with a phonetic run, one with
// spaces kept; then escaped characters (_xHHHH_), plain and in the runs of a rich one.
const QByteArray kShared
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"5\" uniqueCount=\"5\">"
      "<si><t>도산대로 축</t></si>"
      "<si><r><rPr><b/></rPr><t>{\"type\":</t></r><r><t xml:space=\"preserve\"> \"Feature\"}</t></r><rPh sb=\"0\" "
      "eb=\"1\"><t>X</t></rPh></si>"
      "<si><t xml:space=\"preserve\">  12  </t></si>"
      "<si><t>{_x000D_}_x005F_x0041_</t></si>"
      "<si><r><t>a_x0001_</t></r><r><t>_x0009_b</t></r><rPh sb=\"0\" eb=\"1\"><t>_x0002_</t></rPh></si>"
      "</sst>";

// Cell formats 0..8: General, h:mm, hh:mm, the built-in date, a date of its own,
// a number format without date or time, h:mm:ss, elapsed hours, twelve hours.
const QByteArray kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"6\"><numFmt numFmtId=\"164\" formatCode=\"hh:mm\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"yyyy\\-mm\\-dd&quot; 일&quot;\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"0.00\"/><numFmt numFmtId=\"167\" formatCode=\"[h]:mm\"/>"
    "<numFmt numFmtId=\"168\" formatCode=\"h:mm AM/PM\"/></numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"9\"><xf numFmtId=\"0\"/><xf numFmtId=\"20\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/>"
    "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"21\"/><xf numFmtId=\"167\"/>"
    "<xf numFmtId=\"168\"/></cellXfs></styleSheet>";

// Wraps rows in a worksheet and its sheetData; an empty `rows` gives a sheet with no rows at all.
QByteArray Sheet(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

// Writes book.xlsx with both sheets filled from the given rows, the shared strings and the styles.
// It returns the path, or an empty string if writing failed. The archive has no _rels/.rels and
// its content types name nothing, yet every test on it expects Open to succeed through
// xl/workbook.xml and its relationships.
QString Build(const QTemporaryDir &dir, const QByteArray &firstRows, const QByteArray &secondRows = QByteArray())
{
    const QString file = dir.filePath("book.xlsx");
    QFile::remove(file);
    const bool ok = WriteZip(file, {{"[Content_Types].xml", "<Types/>"},
                                    {"xl/workbook.xml", kWorkbook},
                                    {"xl/_rels/workbook.xml.rels", kRelsWithStyles},
                                    {"xl/sharedStrings.xml", kShared},
                                    {"xl/styles.xml", kStyles},
                                    {"xl/worksheets/sheet1.xml", Sheet(firstRows)},
                                    {"xl/worksheets/other.xml", Sheet(secondRows)}});
    // Callers check for the empty path before opening.
    return ok ? file : QString();
}

} // namespace

// Each test writes its workbooks into its own QTemporaryDir, which is removed when that test
// function returns.
class TestXlsxReader : public QObject
{
    Q_OBJECT

private slots:
    // One cell in B2 of sheet 1 and the text it shows.
    void cellTexts_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QString>("shown");
        QTest::newRow("shared string") << QByteArray("<c r=\"B2\" t=\"s\"><v>0</v></c>") << QString("도산대로 축");
        // Shared string 1 joins its two runs and keeps the second run's preserved leading space.
        // The phonetic run's "X" is left out.
        QTest::newRow("rich shared string, phonetic run left out")
            << QByteArray("<c r=\"B2\" t=\"s\"><v>1</v></c>") << QString("{\"type\": \"Feature\"}");
        // Kept as text with both spaces, though it looks like a number.
        QTest::newRow("shared string keeps its spaces")
            << QByteArray("<c r=\"B2\" t=\"s\"><v>2</v></c>") << QString("  12  ");
        QTest::newRow("inline string") << QByteArray("<c r=\"B2\" t=\"inlineStr\"><is><t>abc</t></is></c>") << QString("abc");
        QTest::newRow("inline rich string")
            << QByteArray("<c r=\"B2\" t=\"inlineStr\"><is><r><t>가</t></r><r><t>나</t></r></is></c>") << QString("가나");
        QTest::newRow("whole number") << QByteArray("<c r=\"B2\"><v>42</v></c>") << QString("42");
        // 7.0 is a whole number, so no fraction is shown.
        QTest::newRow("whole number stored with a fraction") << QByteArray("<c r=\"B2\" t=\"n\"><v>7.0</v></c>") << QString("7");
        QTest::newRow("negative") << QByteArray("<c r=\"B2\"><v>-3</v></c>") << QString("-3");
        QTest::newRow("fraction") << QByteArray("<c r=\"B2\"><v>0.1</v></c>") << QString("0.1");
        // At most 15 significant digits are shown: the value rounds to 0.300000000000000, and the
        // trailing zeros are dropped.
        QTest::newRow("binary noise cut at 15 digits")
            << QByteArray("<c r=\"B2\"><v>0.30000000000000004</v></c>") << QString("0.3");
        // Only the cached value is shown; the formula itself is not evaluated.
        QTest::newRow("cached formula number") << QByteArray("<c r=\"B2\"><f>A1*2</f><v>84</v></c>") << QString("84");
        QTest::newRow("cached formula text") << QByteArray("<c r=\"B2\" t=\"str\"><f>A1&amp;\"x\"</f><v>1x</v></c>") << QString("1x");
        QTest::newRow("boolean") << QByteArray("<c r=\"B2\" t=\"b\"><v>1</v></c>") << QString("TRUE");
        QTest::newRow("error") << QByteArray("<c r=\"B2\" t=\"e\"><v>#DIV/0!</v></c>") << QString("#DIV/0!");
        // A style alone gives no text.
        QTest::newRow("styled empty cell") << QByteArray("<c r=\"B2\" s=\"1\"/>") << QString();
        // Style 1 is cellXfs entry 1, built-in format 20 (h:mm). 0.3125 of a day is 7.5 hours,
        // shown with an unpadded hour.
        QTest::newRow("0.3125 under h:mm") << QByteArray("<c r=\"B2\" s=\"1\"><v>0.3125</v></c>") << QString("7:30");
        // Style 2 uses format 164, hh:mm, so the hour is padded to two digits.
        QTest::newRow("0.3125 under hh:mm") << QByteArray("<c r=\"B2\" s=\"2\"><v>0.3125</v></c>") << QString("07:30");
        // Style 3 is built-in format 14. The serial counts days and is shown as year-month-day.
        QTest::newRow("built-in date") << QByteArray("<c r=\"B2\" s=\"3\"><v>46367</v></c>") << QString("2026-12-11");
        // Format 165 holds escaped dashes and a quoted literal, and both are shown. The date comes
        // out as year-month-day with the literal after it.
        QTest::newRow("date format of its own")
            << QByteArray("<c r=\"B2\" s=\"4\"><v>45292</v></c>") << QString("2024-01-01 일");
        // Style 5 is "0.00", which has no date or time part, so the plain number is shown, not
        // padded to two decimals.
        QTest::newRow("number format, no date") << QByteArray("<c r=\"B2\" s=\"5\"><v>7.5</v></c>") << QString("7.5");
        // Built-in format 21: half a day is 12 hours, shown with seconds.
        QTest::newRow("h:mm:ss") << QByteArray("<c r=\"B2\" s=\"6\"><v>0.5</v></c>") << QString("12:00:00");
        // [h] counts elapsed hours past 24: 1.25 days is 30 hours.
        QTest::newRow("elapsed hours") << QByteArray("<c r=\"B2\" s=\"7\"><v>1.25</v></c>") << QString("30:00");
        // 0.75 of a day is 18 hours, shown as 6 PM under the AM/PM format.
        QTest::newRow("twelve hours") << QByteArray("<c r=\"B2\" s=\"8\"><v>0.75</v></c>") << QString("6:00 PM");
        // A shared string stays text even under a time format.
        QTest::newRow("text under a time format")
            << QByteArray("<c r=\"B2\" t=\"s\" s=\"1\"><v>0</v></c>") << QString("도산대로 축");
        // The fraction .3124999 of a day is 26999.99 seconds, which rounds to 27000 seconds, or
        // 7:30. The whole days are dropped under h:mm.
        QTest::newRow("time of a date-time, rounded to the second")
            << QByteArray("<c r=\"B2\" s=\"1\"><v>46367.3124999</v></c>") << QString("7:30");
        // Characters XML cannot carry, as _xHHHH_ (four hex digits of the code);
        // "_x005F_" is the escape of a literal "_" that would start one.
        auto inlineText
            = [](const char *t) { return QByteArray("<c r=\"B2\" t=\"inlineStr\"><is><t>") + t + "</t></is></c>"; };
        // In shared string 3, _x000D_ becomes a carriage return and _x005F_ an underscore. The
        // "x0041_" after it stays literal, so no text is decoded twice.
        QTest::newRow("shared string with escapes")
            << QByteArray("<c r=\"B2\" t=\"s\"><v>3</v></c>") << QString("{\r}_x0041_");
        // Shared string 4 decodes each run and joins them; the phonetic run's escape is dropped
        // along with that run.
        QTest::newRow("rich shared string with escapes in its runs")
            << QByteArray("<c r=\"B2\" t=\"s\"><v>4</v></c>") << QString("a\x01\tb");
        QTest::newRow("escaped carriage return") << inlineText("{_x000D_\"a\":1}") << QString("{\r\"a\":1}");
        QTest::newRow("escaped control character") << inlineText("a_x0001_b")
                                                   << QString("a\x01"
                                                              "b");
        // Built with an explicit length so the NUL stays inside the string.
        QTest::newRow("escaped NUL") << inlineText("a_x0000_b") << QString::fromUtf16(u"a\0b", 3);
        QTest::newRow("lower-case hex digits") << inlineText("_x000d__x001f_") << QString("\r\x1f");
        QTest::newRow("escaped letter") << inlineText("_x0041_") << QString("A");
        QTest::newRow("escaped underscore before an escape's form")
            << inlineText("_x005F_x0041_") << QString("_x0041_");
        QTest::newRow("back to back") << inlineText("_x0031__x0032_") << QString("12");
        // Each escape gives one UTF-16 unit, and the two surrogates join into one character.
        QTest::newRow("surrogate pair") << inlineText("_xD83D__xDEA6_") << QString("🚦");
        QTest::newRow("Hangul escaped") << inlineText("_xAC00_") << QString("가");
        // Only exactly four hex digits between "_x" and a closing "_" form an escape. Each of the
        // next four rows breaks one of those rules and shows as written.
        QTest::newRow("three digits: no escape") << inlineText("_x041_") << QString("_x041_");
        QTest::newRow("no closing underscore") << inlineText("a_x0041") << QString("a_x0041");
        QTest::newRow("capital X: no escape") << inlineText("_X0041_") << QString("_X0041_");
        QTest::newRow("not hex: no escape") << inlineText("_x00G1_") << QString("_x00G1_");
        // Each run is decoded alone, and the joined text is not scanned again.
        QTest::newRow("an escape across two runs is none")
            << QByteArray("<c r=\"B2\" t=\"inlineStr\"><is><r><t>_x00</t></r><r><t>41_</t></r></is></c>")
            << QString("_x0041_");
        // The XML reading itself resolves a character reference; it is not one of the format's
        // escapes.
        QTest::newRow("character reference kept") << inlineText("a&#13;b") << QString("a\rb");
        // Escapes are decoded in a cached formula text as well.
        QTest::newRow("cached formula text with an escape")
            << QByteArray("<c r=\"B2\" t=\"str\"><f>CHAR(1)</f><v>_x0001_</v></c>") << QString("\x01");
        QTest::newRow("number is no text") << QByteArray("<c r=\"B2\"><v>1</v></c>") << QString("1");
    }
    // Each row puts its one cell in B2 of the first sheet of a fresh workbook. It also checks that
    // the missing row 1 and the unwritten A2 keep their places.
    void cellTexts()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString file = Build(dir, "<row r=\"2\">" + cell + "</row>");
        QVERIFY(!file.isEmpty());
        TXlsxReader r;
        QString error;
        QVERIFY2(r.Open(file, &error), qPrintable(error));
        // The sheet index counts from 0, the row and column from 1.
        QCOMPARE(r.Cell(0, 2, 2), shown);
        QCOMPARE(r.Rows(0).size(), 2);            // row 1 missing, kept as an empty row
        QVERIFY(r.Rows(0).at(0).isEmpty());
        QCOMPARE(r.Cell(0, 2, 1), QString());     // A2 not written
    }

    // Sheet order and names come from the workbook, not from the part names. Cells and rows left
    // out keep their places as empty entries.
    void sheetsAndPlaces()
    {
        QTemporaryDir dir;
        const QString file = Build(dir,
                                   "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>0</v></c></row>"
                                   "<row r=\"3\"><c r=\"AA3\"><v>5</v></c></row>",
                                   "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>second</t></is></c></row>");
        TXlsxReader r;
        QVERIFY(r.Open(file));
        QCOMPARE(r.SheetNames(), (QStringList{"소속 교차로", "Second"}));
        // B1 is unwritten, so row 1's list holds an empty text between A1 and C1.
        QCOMPARE(r.Rows(0).at(0), (QStringList{"1", "", "도산대로 축"}));
        // Row 2 is absent and reads as an empty list.
        QCOMPARE(r.Rows(0).at(1), QStringList());
        // AA is column 27, so row 3 is padded to 27 texts with AA3 last.
        QCOMPARE(r.Rows(0).at(2).size(), 27);
        QCOMPARE(r.Cell(0, 3, 27), QString("5"));
        QCOMPARE(r.Cell(1, 1, 1), QString("second"));
        // A sheet index past the last gives an empty list.
        QCOMPARE(r.Rows(2), QList<QStringList>());
        QCOMPARE(TXlsxReader::ColumnNumber("A"), 1);
        // Letters count in base 26 from A = 1: AA is 1×26 + 1 = 27, and XFD is 24×676 + 6×26 + 4 =
        // 16384.
        QCOMPARE(TXlsxReader::ColumnNumber("AA"), 27);
        QCOMPARE(TXlsxReader::ColumnNumber("XFD"), 16384);
        // A digit is not a column letter, so "A1" gives 0.
        QCOMPARE(TXlsxReader::ColumnNumber("A1"), 0);
    }

    // A workbook of the kit's own writer reads back as written.
    void readsTheKitsWorkbooks()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("kit.xlsx");
        TXlsxTable t;
        t.Header = {"그룹ID", "그룹명칭", "SA_LATLNGS"};
        const QString outline = "{\"type\":\"Feature\",\"properties\":{\"linkList\":\"1,2\"},\"geometry\":null}";
        t.Rows = {{"1", "도산대로 축", outline}, {"2", "", ""}};
        QVERIFY(WriteXlsxSheets(file, {{"A", t}, {"B", TXlsxTable{{}, {"x"}, {}, {}}}}));
        TXlsxReader r;
        QVERIFY(r.Open(file));
        QCOMPARE(r.SheetNames(), (QStringList{"A", "B"}));
        // The kit's writer puts the header in row 1 and the data rows from row 2.
        QCOMPARE(r.Rows(0).at(0), t.Header);
        QCOMPARE(r.Rows(0).at(1), t.Rows[0]);
        // Row 3 holds the second data row, whose empty texts read back as empty cells.
        QCOMPARE(r.Cell(0, 3, 1), QString("2"));
        QCOMPARE(r.Cell(0, 3, 3), QString());
    }

    // Sheet names go out with the format's escapes and read back as they were: a
    // literal "_xHHHH_" in a name is written "_x005F_xHHHH_", which the office suite
    // and the reader show as "_xHHHH_".
    void sheetNamesComeBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("names.xlsx");
        // The names hold a literal escape, an escaped underscore and an unfinished form, "A_x00",
        // and all must come back unchanged.
        const QStringList names{"구역_x0031_", "_x005F_", "A_x00", "B"};
        QList<QPair<QString, TXlsxTable>> sheets;
        for (const QString &name : names)
            sheets.append({name, TXlsxTable{{}, {"x"}, {}, {}}});
        QVERIFY(WriteXlsxSheets(file, sheets));
        TXlsxReader r;
        QVERIFY(r.Open(file));
        QCOMPARE(r.SheetNames(), names);
    }

    // Every text the kit's writer writes reads back as it was: texts over the
    // characters XML cannot carry, literal escapes and their parts, drawn at random
    // (seeded) from those characters.
    void writtenTextsComeBack()
    {
        // The sixteen characters are those of an escape's form, carriage return, line feed, tab,
        // two control characters, NUL, a Hangul syllable and U+FFFF; the explicit length keeps the
        // NUL.
        const QString alphabet = QString::fromUtf16(u"_x05FDAa\r\n\t\x01\x1f\0가\uFFFF", 16);
        // The fixed seed draws the same 400 texts on every run, so a failing row comes back the
        // same.
        QRandomGenerator random(20261214);
        TXlsxTable t;
        t.Header = {"n", "text"};
        for (int r = 0; r < 400; ++r) {
            QString text;
            // Each text has 1 to 16 characters, each drawn from the alphabet.
            const int size = 1 + int(random.bounded(16));
            for (int k = 0; k < size; ++k)
                text += alphabet.at(int(random.bounded(alphabet.size())));
            // An escape's whole form written as text, or its form without the closing
            // "_" in front of a character that is written as an escape.
            const QString form = QStringLiteral("_x%1").arg(random.bounded(0x10000), 4, 16, QLatin1Char('0'));
            // Rows with r % 4 == 0 get a whole "_xHHHH_". Rows with r % 4 == 1 get "_xHHHH"
            // followed by a carriage return or a control character, whose own escape puts an
            // underscore right after the form. The writer must keep that pair from reading back as
            // one escape. The other rows stay as drawn.
            if (r % 4 == 0)
                text.insert(int(random.bounded(text.size() + 1)), form + u'_');
            else if (r % 4 == 1)
                text.insert(int(random.bounded(text.size() + 1)), form + (r % 8 == 1 ? u'\r' : u'\x01'));
            t.Rows << QStringList{QString::number(r + 1), text};
        }
        QTemporaryDir dir;
        const QString file = dir.filePath("texts.xlsx");
        QString error;
        // The header takes row 1, so text r is read back from row r + 2, column 2.
        QVERIFY2(WriteXlsxTable(file, t, &error), qPrintable(error));
        TXlsxReader reader;
        QVERIFY2(reader.Open(file, &error), qPrintable(error));
        for (int r = 0; r < t.Rows.size(); ++r)
            QCOMPARE(reader.Cell(0, r + 2, 2), t.Rows[r][1]);
    }

    // One sheet part in the forms an XML writer may give it: what every cell shows
    // ("B2=text"), or (an empty list) an XML error worded by the reader with the file.
    void sheetPartForms_data()
    {
        // Each row is one whole sheet part. An empty cell list means the file must be refused.
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<QStringList>("cells");
        const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
        const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
        auto part = [&](const QByteArray &rows) { return decl + "<worksheet " + ns + "><sheetData>" + rows + "</sheetData></worksheet>"; };
        // Named entities, plus decimal and hex character references, the last beyond the basic
        // plane.
        QTest::newRow("named and numeric references")
            << part("<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>a&amp;b &lt;c&gt; &quot;&apos; &#xAC00;&#65;&#x1F6A6;</t></is></c></row>")
            << QStringList{QStringLiteral("B2=a&b <c> \"' 가A\U0001F6A6")};
        // CDATA content is taken as literal text, with its markup and ampersand.
        QTest::newRow("character data section")
            << part("<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t><![CDATA[<b>x</b> & y]]></t></is></c></row>")
            << QStringList{"B2=<b>x</b> & y"};
        QTest::newRow("a comment between rows read before and after it")
            << part("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><!-- 2 -->"
                    "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row>")
            << QStringList{"A1=1", "B2=2"};
        QTest::newRow("prefixed elements")
            << decl + "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
                      "<x:row r=\"2\"><x:c r=\"B2\"><x:v>5</x:v></x:c></x:row></x:sheetData></x:worksheet>"
            << QStringList{"B2=5"};
        // XML line-end handling turns the CR LF inside the text into a single line feed; the byte
        // order mark is skipped.
        QTest::newRow("byte order mark and CR LF line ends")
            << "\xEF\xBB\xBF" + decl + "\r\n<worksheet " + ns + ">\r\n<sheetData>\r\n"
                   "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>x\r\ny</t></is></c></row>\r\n</sheetData></worksheet>\r\n"
            << QStringList{"B2=x\ny"};
        // XML allows single quotes, blanks around "=" and blanks before a tag's end.
        QTest::newRow("single quotes and blanks inside tags")
            << part("<row r='2' ><c  r = 'B2' t='str' ><v>7</v ></c ></row >") << QStringList{"B2=7"};
        // Both phonetic runs are dropped, the empty one too, while the preserved space before 나
        // stays.
        QTest::newRow("rich runs round a phonetic run")
            << part("<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>가</t></r><rPh sb=\"0\" eb=\"1\"><t>ga</t></rPh>"
                    "<rPh/><r><t xml:space=\"preserve\"> 나</t></r></is></c></row>")
            << QStringList{"B2=가 나"};
        // A cell without r takes the column after the previous cell, A and then B. A row without r
        // is the row after the previous one, here 3.
        QTest::newRow("cells and rows without references")
            << part("<row r=\"2\"><c><v>1</v></c><c><v>2</v></c></row><row><c r=\"C3\"><v>3</v></c></row>")
            << QStringList{"A2=1", "B2=2", "C3=3"};
        // The byte 0xE9 is read in the declared encoding, not as UTF-8.
        QTest::newRow("Latin-1 declared")
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet " + ns +
                   "><sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>caf\xE9</t></is></c></row></sheetData></worksheet>"
            << QStringList{QStringLiteral("B2=café")};
        // Here </row> closes an open <c>. The whole file is refused although row 1 was read before
        // the error.
        QTest::newRow("end tag that does not match, after good rows")
            << part("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"B2\"><v>1</v></row>") << QStringList();
        // Binding a prefix to an empty namespace name is an XML error.
        QTest::newRow("prefix bound to an empty name")
            << decl + "<x:worksheet xmlns:x=\"\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\"><x:v>5</x:v></x:c></x:row>"
                      "</x:sheetData></x:worksheet>"
            << QStringList();
        // The column ZZZZ lies beyond XFD, but this row checks only that the invalid byte after it
        // refuses the file.
        QTest::newRow("bad UTF-8 after a column beyond XFD: the encoding is named")
            << part("<row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c><c r=\"B1\"><v>\xFF</v></c></row>") << QStringList();
        QTest::newRow("undeclared prefix") << part("<row r=\"2\"><y:c r=\"B2\"><v>1</v></y:c></row>") << QStringList();
        QTest::newRow("unknown entity") << part("<row r=\"2\"><c r=\"B2\" t=\"str\"><v>a&nbsp;b</v></c></row>") << QStringList();
        QTest::newRow("attribute defined twice") << part("<row r=\"2\"><c r=\"B2\" r=\"C2\"><v>1</v></c></row>") << QStringList();
        QTest::newRow("part ends inside a cell") << QByteArray(decl + "<worksheet " + ns + "><sheetData><row r=\"2\"><c r=\"B2\"><v>1")
                                                 << QStringList();
        // A second root element after the first one has ended.
        QTest::newRow("second root") << part("") + "<worksheet/>" << QStringList();
    }
    // Forms that are refused here are XML errors, not package damage, so Open fails while
    // Refusal's kind stays None.
    void sheetPartForms()
    {
        QFETCH(QByteArray, part);
        QFETCH(QStringList, cells);
        QTemporaryDir dir;
        const QString file = dir.filePath("forms.xlsx");
        QVERIFY(WriteZip(file, {{"[Content_Types].xml", "<Types/>"},
                                {"xl/workbook.xml", kWorkbook},
                                {"xl/_rels/workbook.xml.rels", kRels},
                                {"xl/sharedStrings.xml", kShared},
                                {"xl/worksheets/sheet1.xml", part},
                                {"xl/worksheets/other.xml", Sheet("")}}));
        TXlsxReader r;
        QString error;
        const bool read = r.Open(file, &error);
        if (cells.isEmpty()) {
            QVERIFY(!read);
            QVERIFY2(error.startsWith(file + ": "), qPrintable(error));
            QCOMPARE(int(r.Refusal().Kind), int(TXlsxRefusal::None));
            QCOMPARE(r.SheetCount(), 0);
            return;
        }
        QVERIFY2(read, qPrintable(error));
        QStringList shown;
        // RowNumbers lists the sheet's rows. Each non-empty text is rendered as its column letter
        // and row number, which covers only columns A to Z, enough for these parts.
        for (const int row : r.RowNumbers(0)) {
            const QStringList texts = r.Row(0, row);
            for (int c = 0; c < texts.size(); ++c)
                if (!texts[c].isEmpty())
                    shown << QStringLiteral("%1%2=%3").arg(QChar('A' + c)).arg(row).arg(texts[c]);
        }
        QCOMPARE(shown, cells);
    }

    // A plain text file, and a zip that holds no workbook part.
    void notAWorkbook_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("zip");
        QTest::newRow("text file") << QByteArray("hello") << false;
        // The zip row ignores `content`; it writes only other.txt.
        QTest::newRow("zip without workbook part") << QByteArray() << true;
    }
    void notAWorkbook()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, zip);
        QTemporaryDir dir;
        const QString file = dir.filePath("bad.xlsx");
        if (zip) {
            QVERIFY(WriteZip(file, {{"other.txt", "x"}}));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        TXlsxReader r;
        QString error;
        QVERIFY(!r.Open(file, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(r.SheetCount(), 0);
        // A file that does not exist fails too, on the same reader.
        QVERIFY(!r.Open(dir.filePath("missing.xlsx"), &error));
    }
};

// Unlike the other two tests, this one builds a full application object.
QTEST_MAIN(TestXlsxReader)
#include "tst_xlsx_reader.moc"
