// Workbooks a spreadsheet can compute with, read back by an independent reader
// (openpyxl): the cell type comes from the grid's data, never from the text a cell
// shows. Numbers with the column's display format as the cell's number format,
// dates as date cells, value lists, identifiers and formula-like texts as strings;
// a grid of records over several lines written as drawn, with merged bands and
// tall cells; the same rule in a composed workbook and for rows handed over while
// a table is written; every part packed at the quickest level.
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <tuple>

#include "XlsxProbe.h"
#include "core/workbook/GridExport.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"

namespace {

QJsonObject CellAt(const QJsonObject &sheet, int row, int col)
{
    return sheet.value("rows").toArray().at(row).toArray().at(col).toObject();
}

// "type|value|format" of a cell, the value as JSON gives it back.
QString Described(const QJsonObject &cell)
{
    const QJsonValue v = cell.value("v");
    QString value;
    if (v.isDouble())
        value = QString::number(v.toDouble(), 'g', 15);
    else if (v.isString())
        value = v.toString();
    return cell.value("type").toString() + '|' + value + '|' + cell.value("format").toString();
}

} // namespace

class TestGridExportTypes : public QObject
{
    Q_OBJECT

private slots:
    // The grid's display formats as spreadsheet number formats.
    void numberFormats_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("volume") << "###,###." << false << "#,###";
        QTest::newRow("measure") << "###,###.##" << false << "#,##0.00";
        QTest::newRow("thousands, zero shown") << ",0." << false << "#,##0";
        QTest::newRow("integer") << "0." << false << "0";
        QTest::newRow("integer, zero empty") << "#." << false << "#";
        QTest::newRow("leading zeros") << "00" << false << "00";
        QTest::newRow("fixed decimals") << "0.00" << false << "0.00";
        QTest::newRow("suffix") << "0. 월" << false << "0\" 월\"";
        QTest::newRow("sections") << ",0.;-,0." << false << "#,##0;-#,##0";
        QTest::newRow("no format") << "" << false << "";
        QTest::newRow("date and time") << "yyyy-MM-dd HH:mm:ss" << true << "yyyy-mm-dd hh:mm:ss";
        QTest::newRow("time") << "HH:mm" << true << "hh:mm";
        QTest::newRow("Korean date") << "yyyy년 M월 d일" << true << "yyyy\"년\" m\"월\" d\"일\"";
        QTest::newRow("date without format") << "" << true << "yyyy-mm-dd hh:mm:ss";
    }
    void numberFormats()
    {
        QFETCH(QString, display);
        QFETCH(bool, date);
        QTEST(XlsxNumberFormat(display, date), "sheet");
    }

    // One grid with a column of every kind: each cell typed from its value.
    void cellTypesFromTheData()
    {
        QTemporaryDir dir;
        TGridModel m;
        m.SetColumns({TGridColumn("INT_LCNO", "번호"), TGridColumn("STT_DATE", "시간대"),
                      TGridColumn("INT_VOL", "교통량").Fmt("###,###."), TGridColumn("INT_OCC", "점유").Fmt("###,###.##"),
                      TGridColumn("MODE", "모드").Choices({{1, "센터"}, {2, "로컬"}}),
                      TGridColumn("CREDATE", "시각").Fmt("yyyy-MM-dd HH:mm:ss"), TGridColumn("ID", "ID"),
                      TGridColumn("NOTE", "비고"), TGridColumn("DEC", "합계").Fmt(",0."),
                      TGridColumn("SPD", "속도").Fmt("###,###.##"), TGridColumn("HIDDEN", "숨김").Hidden()},
                     false);
        const QDateTime t0(QDate(2026, 3, 14), QTime(9, 5, 7));
        // As the database gives them: integers, doubles, texts of decimals, "-".
        m.AddLoaded({1, "00", 2678, 12.345, 1, t0, "0012", "=SUM(A1:A3)", "1234.5", "53.58", 7});
        m.AddLoaded({12, "09", 999, 1000.5, 2, t0.addSecs(3600), "A-1", "+1", "20", "-", 8});
        m.AddLoaded({1024, "23", 0, QVariant(), 3, QVariant(), "", "12", "-3", "0.5", 9});
        TGridView v;
        v.SetGridModel(&m);
        const QString file = dir.filePath("types.xlsx");
        QString error;
        QVERIFY2(ExportGridToXlsx(&v, file, &error), qPrintable(error));
        const QJsonObject sheet = XlsxProbe::Sheet(file);
        const QJsonArray rows = sheet.value("rows").toArray();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).toArray().size(), 10); // the hidden column stays out

        const QList<QStringList> expected{
            {"int|1|General", "str|00|General", "int|2678|#,###", "float|12.345|#,##0.00", "str|센터|General",
             "datetime|2026-03-14T09:05:07|yyyy-mm-dd hh:mm:ss", "str|0012|General", "str|=SUM(A1:A3)|General",
             "float|1234.5|#,##0", "float|53.58|#,##0.00"},
            {"int|12|General", "str|09|General", "int|999|#,###", "float|1000.5|#,##0.00", "str|로컬|General",
             "datetime|2026-03-14T10:05:07|yyyy-mm-dd hh:mm:ss", "str|A-1|General", "str|+1|General",
             "int|20|#,##0", "str|-|General"},
            // 0 in "###,###." shows nothing in the grid and in the sheet, yet stays a
            // number; a NULL and a code outside the list are empty; "12" in a column
            // of texts stays a text.
            {"int|1024|General", "str|23|General", "int|0|#,###", "NoneType||General", "NoneType||General",
             "NoneType||General", "NoneType||General", "str|12|General", "int|-3|#,##0", "float|0.5|#,##0.00"},
        };
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < expected.at(r).size(); ++c)
                QVERIFY2(Described(CellAt(sheet, r + 1, c)) == expected.at(r).at(c),
                         qPrintable(QStringLiteral("row %1 column %2: %3").arg(r + 2).arg(c + 1)
                                        .arg(Described(CellAt(sheet, r + 1, c)))));
        // Nothing is a formula.
        for (const QJsonValue &row : rows)
            for (const QJsonValue &cell : row.toArray())
                QVERIFY(cell.toObject().value("kind").toString() != QStringLiteral("f"));
        // A sum over the volume column takes every row: 2678 + 999 + 0.
        double sum = 0;
        for (int r = 1; r < rows.size(); ++r) {
            QVERIFY(CellAt(sheet, r, 2).value("v").isDouble());
            sum += CellAt(sheet, r, 2).value("v").toDouble();
        }
        QCOMPARE(sum, 3677.0);
    }

    // An operator's edit posts the typed text: the edited cell of a column of
    // numbers is still written as a number, a text typed into it stays a text.
    void editedNumbersStayNumbers()
    {
        QTemporaryDir dir;
        TGridModel m;
        m.SetColumns({TGridColumn("ID", "번호"), TGridColumn("QTY", "수량").Fmt("###,###.")});
        m.AddLoaded({1, 1200}, TRowKey{"1"});
        m.AddLoaded({2, 30}, TRowKey{"2"});
        TGridView v;
        v.SetGridModel(&m);
        QVERIFY(v.model()->setData(v.model()->index(1, 1), QStringLiteral("2500"), Qt::EditRole));
        QVERIFY(v.model()->setData(v.model()->index(0, 0), QStringLiteral("x1"), Qt::EditRole));
        const QString file = dir.filePath("edited.xlsx");
        QString error;
        QVERIFY2(ExportGridToXlsx(&v, file, &error), qPrintable(error));
        const QJsonObject sheet = XlsxProbe::Sheet(file);
        QCOMPARE(Described(CellAt(sheet, 2, 1)), QStringLiteral("int|2500|#,###"));
        QCOMPARE(Described(CellAt(sheet, 1, 1)), QStringLiteral("int|1200|#,###"));
        QCOMPARE(Described(CellAt(sheet, 1, 0)), QStringLiteral("str|x1|General"));
        QCOMPARE(Described(CellAt(sheet, 2, 0)), QStringLiteral("int|2|General"));
    }

    // Cells whose delegate may show a text of its own are typed one by one: a
    // number shown as the grid formats it is written as that number, a zero a
    // spin editor hides is blank, and a text a window's delegate shows in place of
    // a value (a code's name, "-") is written as that text.
    void cellsOfOwnDelegatesTypedOneByOne()
    {
        QTemporaryDir dir;
        TGridModel m;
        m.SetColumns({TGridColumn("RSE_PORT", "포트번호").Ed("cxEditRepositorySpinItemHideZero"),
                      TGridColumn("VOL", "교통량").Fmt("###,###."), TGridColumn("MODE", "모드")},
                     false);
        m.AddLoaded({7001, 1200, 1});
        m.AddLoaded({0, 0, 4});
        m.AddLoaded({12, 35, 2});
        TGridView v;
        v.SetGridModel(&m);
        // A window's own cells (given the text the grid makes of a value): the
        // volume 35 as "-", the mode 4 by its name, anything else as it is.
        class TOwnCells : public QStyledItemDelegate
        {
        public:
            explicit TOwnCells(QString value, QString shown) : FValue(std::move(value)), FShown(std::move(shown)) {}
            QString displayText(const QVariant &value, const QLocale &) const override
            {
                return value.toString() == FValue ? FShown : value.toString();
            }

        private:
            QString FValue, FShown;
        };
        TOwnCells volume("35", "-"), mode("4", "감응");
        v.SetColumnDelegate(1, &volume);
        v.SetColumnDelegate(2, &mode);
        const QString file = dir.filePath("own.xlsx");
        QString error;
        QVERIFY2(ExportGridToXlsx(&v, file, &error), qPrintable(error));
        const QJsonObject sheet = XlsxProbe::Sheet(file);
        const QList<QStringList> expected{{"int|7001|General", "int|1200|#,###", "int|1|General"},
                                          {"NoneType||General", "NoneType||General", "str|감응|General"},
                                          {"int|12|General", "str|-|General", "int|2|General"}};
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < expected.at(r).size(); ++c)
                QVERIFY2(Described(CellAt(sheet, r + 1, c)) == expected.at(r).at(c),
                         qPrintable(QStringLiteral("row %1 column %2: %3").arg(r + 2).arg(c + 1)
                                        .arg(Described(CellAt(sheet, r + 1, c)))));
        v.SetColumnDelegate(1, nullptr);
        v.SetColumnDelegate(2, nullptr);
    }

    // Records over two lines as the grid draws them: key columns two lines high
    // (merged), ring A above ring B, the bands merged over their slots, each line's
    // cells with their own column's format.
    void recordsOverLinesAsDrawn()
    {
        QTemporaryDir dir;
        TGridModel m;
        TGridColumns cols{TGridColumn("INT_LCNO", "번호").InBand("교차로").At(0, 0, 2),
                          TGridColumn("INT_NAME", "교차로명").InBand("교차로").At(0, 1, 2)};
        for (int i = 1; i <= 3; ++i) {
            cols << TGridColumn(QStringLiteral("A%1").arg(i)).InBand("현시").At(0, 1 + i);
            cols << TGridColumn(QStringLiteral("B%1").arg(i)).InBand("현시").At(1, 1 + i).Fmt(i == 2 ? "00" : "");
        }
        cols << TGridColumn("CYCLE", "주기").At(0, 5, 2).Fmt("###,###.");
        m.SetColumns(cols, false);
        m.AddLoaded({7, "가", 10, 11, 20, 5, 30, 31, 1200});
        m.AddLoaded({8, "나", 40, 41, 50, 6, 60, 61, 90});
        TGridView v;
        v.SetGridModel(&m);
        QVERIFY(v.HasLines());
        const QString file = dir.filePath("lines.xlsx");
        QString error;
        QVERIFY2(ExportGridToXlsx(&v, file, &error), qPrintable(error));
        const QJsonObject sheet = XlsxProbe::Sheet(file);
        QCOMPARE(sheet.value("merges").toArray(),
                 QJsonArray({"A1:B1", "A2:A3", "A4:A5", "B2:B3", "B4:B5", "C1:E1", "F2:F3", "F4:F5"}));
        auto line = [&sheet](int r) {
            QStringList t;
            for (const QJsonValue &c : sheet.value("rows").toArray().at(r).toArray())
                t << Described(c.toObject());
            return t;
        };
        QCOMPARE(line(0), (QStringList{"str|교차로|General", "NoneType||General", "str|현시|General",
                                       "NoneType||General", "NoneType||General", "str|주기|General"}));
        QCOMPARE(line(1), (QStringList{"int|7|General", "str|가|General", "int|10|General", "int|20|General",
                                       "int|30|General", "int|1200|#,###"}));
        QCOMPARE(line(2), (QStringList{"NoneType||General", "NoneType||General", "int|11|General", "int|5|00",
                                       "int|31|General", "NoneType||General"}));
        QCOMPARE(line(3).mid(0, 3), (QStringList{"int|8|General", "str|나|General", "int|40|General"}));
        QCOMPARE(line(4).mid(2, 2), (QStringList{"int|41|General", "int|6|00"}));
        QCOMPARE(sheet.value("rows").toArray().size(), 5);
    }

    // Equal neighbours a grid shows once (one cell over several records) are
    // merged in the workbook as drawn: in a plain grid, and over whole records in a
    // grid of two lines, where the tall cells of the records inside the run give way
    // to the one merge.
    void equalNeighboursMergedAsDrawn()
    {
        QTemporaryDir dir;
        TGridModel plain;
        plain.SetColumns({TGridColumn("PLAN", "계획"), TGridColumn("STEP", "단계")}, false);
        for (const QVariantList &r : QList<QVariantList>{{1, 1}, {1, 2}, {1, 3}, {2, 4}, {3, 5}, {3, 6}})
            plain.AddLoaded(r);
        TGridView v;
        v.SetGridModel(&plain);
        MergeEqualNeighbourCells(&v, 0);
        const QString file = dir.filePath("plain.xlsx");
        QString error;
        QVERIFY2(ExportGridToXlsx(&v, file, &error), qPrintable(error));
        const QJsonObject sheet = XlsxProbe::Sheet(file);
        QCOMPARE(sheet.value("merges").toArray(), QJsonArray({"A2:A4", "A6:A7"}));
        QCOMPARE(Described(CellAt(sheet, 1, 0)), QStringLiteral("int|1|General"));
        QCOMPARE(Described(CellAt(sheet, 4, 0)), QStringLiteral("int|2|General"));
        QCOMPARE(Described(CellAt(sheet, 6, 1)), QStringLiteral("int|6|General"));

        TGridModel two;
        two.SetColumns({TGridColumn("IDX", "인덱스").At(0, 0, 2), TGridColumn("A1", "A").At(0, 1),
                        TGridColumn("B1", "B").At(1, 1)},
                       false);
        for (const QVariantList &r : QList<QVariantList>{{1, 10, 11}, {2, 20, 21}, {2, 30, 31}, {2, 40, 41}, {3, 50, 51}})
            two.AddLoaded(r);
        TGridView w;
        w.SetGridModel(&two);
        QVERIFY(w.HasLines());
        MergeEqualNeighbourCells(&w, 0);
        const QString lines = dir.filePath("lines.xlsx");
        QVERIFY2(ExportGridToXlsx(&w, lines, &error), qPrintable(error));
        const QJsonObject drawn = XlsxProbe::Sheet(lines);
        // Header in row 1; records from row 2, two rows each: record 1 rows 2-3,
        // records 2 to 4 rows 4-9 under one index cell, record 5 rows 10-11.
        QCOMPARE(drawn.value("merges").toArray(), QJsonArray({"A10:A11", "A2:A3", "A4:A9"}));
        QCOMPARE(Described(CellAt(drawn, 3, 0)), QStringLiteral("int|2|General"));
        QCOMPARE(Described(CellAt(drawn, 6, 1)), QStringLiteral("int|31|General"));
    }

    // A composed workbook writes its tables by the same rule; a table given texts
    // alone writes texts (no guess from how a text looks).
    void composedWorkbookUsesTheSameRule()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("composed.xlsx");
        TXlsxTable typed;
        typed.Header = {"시각", "교통량"};
        typed.Formats = {"HH:mm", "###,###."};
        typed.Rows = {{"09:05", "1,500"}};
        typed.Values = {{QTime(9, 5), 1500}};
        TXlsxTable texts;
        texts.Header = {"번호"};
        texts.Rows = {{"12"}};
        QString error;
        QCOMPARE(ComposeWorkbook(file, {{"A", typed, std::nullopt}, {"B", texts, std::nullopt}}, 0, &error),
                 TWorkbookSaveResult::Saved);
        const QJsonObject a = XlsxProbe::Sheet(file, 0);
        QCOMPARE(Described(CellAt(a, 1, 0)), QStringLiteral("time|09:05:00|hh:mm"));
        QCOMPARE(Described(CellAt(a, 1, 1)), QStringLiteral("int|1500|#,###"));
        QCOMPARE(Described(CellAt(XlsxProbe::Sheet(file, 1), 1, 0)), QStringLiteral("str|12|General"));
    }

    // Rows handed over while the table is written follow its own rows, typed by the
    // same rule (a part's own cell formats included); the progress counts them all.
    // A feed that fails stops the write: no workbook, the older file as it was.
    void rowsHandedOverFollowTheTable_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("handed over to the end") << false;
        QTest::newRow("the feed fails") << true;
    }
    void rowsHandedOverFollowTheTable()
    {
        QFETCH(bool, fails);
        QTemporaryDir dir;
        const QString file = dir.filePath("fed.xlsx");
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older");
        }
        TXlsxTable table;
        table.Header = {"교차로명", "교통량", "시각"};
        table.Formats = {"", "###,###.", "yyyy-MM-dd HH:mm"};
        table.Rows = {{"교차로 1", "1,500", "2026-03-14 09:05"}};
        table.Values = {{QVariant(), 1500, QDateTime(QDate(2026, 3, 14), QTime(9, 5))}};
        // Three parts of 600 rows, then the end (or a failure after the second).
        int calls = 0;
        const TXlsxRowFeed more = [&](TXlsxTable *part) {
            ++calls;
            if (fails && calls == 3)
                return false;
            if (calls > 3)
                return true;
            for (int i = 0; i < 600; ++i) {
                const int n = (calls - 1) * 600 + i + 2;
                part->Rows << QStringList{QStringLiteral("교차로 %1").arg(n), QString::number(n), QString()};
                part->Values << QVariantList{QVariant(), n, QVariant()};
            }
            // The part's first row carries formats of its own.
            part->CellFormats << QStringList{"", "0.00", ""};
            return true;
        };
        QList<qint64> told;
        QString error;
        const bool written = WriteXlsxTable(file, table, &error, QString(), [&](qint64 rows) {
            told << rows;
            return true;
        }, more);
        QVERIFY(!QFile::exists(file + ".part"));
        if (fails) {
            QVERIFY(!written);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("older"));
            return;
        }
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(calls, 4);
        QCOMPARE(told, (QList<qint64>{1000, 1801, 1801}));
        const QJsonObject sheet = XlsxProbe::Sheet(file);
        const QJsonArray rows = sheet.value("rows").toArray();
        QCOMPARE(rows.size(), 1 + 1 + 1800);
        // Sheet row, column and the cell read back: the table's row, the parts' first
        // rows (formats of their own) and others, the last one.
        const QList<std::tuple<int, int, QString>> cells{
            {0, 0, "str|교차로명|General"},
            {1, 1, "int|1500|#,###"},
            {1, 2, "datetime|2026-03-14T09:05:00|yyyy-mm-dd hh:mm"},
            {2, 0, "str|교차로 2|General"},
            {2, 1, "int|2|0.00"},
            {3, 1, "int|3|#,###"},
            {3, 2, "NoneType||General"},
            {602, 1, "int|602|0.00"},
            {1801, 0, "str|교차로 1801|General"},
            {1801, 1, "int|1801|#,###"},
        };
        for (const auto &[row, col, expected] : cells)
            QVERIFY2(Described(CellAt(sheet, row, col)) == expected,
                     qPrintable(QStringLiteral("row %1 column %2: %3").arg(row + 1).arg(col + 1)
                                    .arg(Described(CellAt(sheet, row, col)))));
    }

    // Every deflated part of a workbook is packed at the quickest level: a zip
    // entry's general purpose flags say so in bits 1 and 2 (both set).
    void partsPackedQuickly()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("quick.xlsx");
        TXlsxTable table;
        table.Header = {"번호", "비고"};
        for (int r = 0; r < 200; ++r) {
            table.Rows << QStringList{QString::number(r), QStringLiteral("교차로 %1").arg(r)};
            table.Values << QVariantList{r, QVariant()};
        }
        QString error;
        QVERIFY2(WriteXlsxTable(file, table, &error), qPrintable(error));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray zip = f.readAll();
        // The local headers one after another: signature, version, flags, method,
        // time, date, CRC, sizes, name and extra lengths, name, extra, data.
        int entries = 0, deflated = 0;
        QStringList slow;
        for (qsizetype at = 0; at + 30 <= zip.size() && qFromLittleEndian<quint32>(zip.constData() + at) == 0x04034b50;) {
            const auto *h = reinterpret_cast<const uchar *>(zip.constData() + at);
            const quint16 flags = qFromLittleEndian<quint16>(h + 6);
            const quint16 method = qFromLittleEndian<quint16>(h + 8);
            const quint32 packed = qFromLittleEndian<quint32>(h + 18);
            const quint16 nameLength = qFromLittleEndian<quint16>(h + 26);
            const quint16 extraLength = qFromLittleEndian<quint16>(h + 28);
            const QString name = QString::fromUtf8(zip.mid(at + 30, nameLength));
            QVERIFY2(!(flags & 0x8), "sizes after the data: the walk cannot go on"); // not written so
            ++entries;
            if (method == 8) {
                ++deflated;
                if ((flags & 0x6) != 0x6)
                    slow << name;
            }
            at += 30 + nameLength + extraLength + packed;
        }
        QVERIFY(entries >= 8); // content types, relations, workbook, sheet, styles ...
        QCOMPARE(deflated, entries);
        QVERIFY2(slow.isEmpty(), qPrintable(slow.join(", ")));
    }
};

QTEST_MAIN(TestGridExportTypes)
#include "tst_grid_export_types.moc"
