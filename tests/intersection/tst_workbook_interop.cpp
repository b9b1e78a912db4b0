// Workbooks the console reads, as other programs write them: the plan sheet and
// the outline workbook re-saved by LibreOffice and written by openpyxl
// (data/interop, README.md there says how each was made) are imported equal to
// the console's own form, or refused naming the file, the sheet and the cell; a
// formula without a stored result is refused, never read as 0. Outline texts are
// stored as CP949 and read back as CP949 wherever they are read, the Hangul
// syllables whose CP949 bytes are also valid UTF-8 included; text CP949 lacks is
// refused before anything is written, never stored as "?". Error values ("#N/A",
// "#DIV/0!", ...) computed by LibreOffice or typed are refused naming the cell, an
// outline the map page cannot parse is refused at Load naming the group, and a
// stored outline a workbook cannot carry unchanged is not exported.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <iconv.h>

#include "EditorFixture.h"
#include "PlanSheetFileImport.h"
#include "PlanSheetFixture.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/grid/GridModel.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/workbook/XlsxReader.h"
#include "foundation/Cp949.h"
#include "intersection/TcdvConfImport.h"
#include "intersection/untTCDV_Conf.h"
#include "mainwindow/MainListsUnit.h"
#include "plans/SaMembers.h"
#include "plans/SaOutlines.h"
#include "plans/untSaTool.h"

using namespace TcdvConf;
using EditorFixture::Column;

namespace {

QString Form(const QString &name)
{
    return qEnvironmentVariable("SC_SOURCE_DIR") + QStringLiteral("/tests/intersection/data/interop/") + name;
}

// The CP949 bytes of a text by the C library's converter (not the console's).
QByteArray IconvCp949(const QString &text, bool *ok = nullptr)
{
    iconv_t cd = iconv_open("CP949", "UTF-8");
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 16, '\0');
    char *src = in.data();
    char *dst = out.data();
    size_t left = size_t(in.size()), room = size_t(out.size());
    const bool done = iconv(cd, &src, &left, &dst, &room) != size_t(-1);
    iconv_close(cd);
    if (ok)
        *ok = done;
    out.truncate(out.size() - qsizetype(room));
    return out;
}

bool ValidUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    Q_UNUSED(text);
    return !utf8.hasError();
}

// The Hangul syllables (U+AC00 to U+D7A3) whose CP949 bytes are also valid UTF-8.
QString AmbiguousSyllables()
{
    QString found;
    for (char16_t c = 0xAC00; c <= 0xD7A3; ++c) {
        bool ok = false;
        const QByteArray bytes = IconvCp949(QString(QChar(c)), &ok);
        if (ok && ValidUtf8(bytes))
            found += QChar(c);
    }
    return found;
}

// The outlines every outline form carries (as make-forms.py writes them).
struct TRow
{
    int SaNo;
    QString Name;
    QString Outline;
};
const QList<TRow> kOutlines = {
    {1, "도산대로 축",
     R"({"type":"Feature","properties":{"linkList":"1221000001,1221000002","name":"청천 치크키타태"},)"
     R"("geometry":{"type":"MultiLineString","coordinates":[[[127.0201567,37.5161727],[127.0245964,37.5175248]],)"
     R"([[127.0245964,37.5175248],[127.0201567,37.5161727]]]}})"},
    {2, "테헤란로 축",
     R"({"type":"Feature","properties":{"linkList":"1221000017"},)"
     R"("geometry":{"type":"MultiLineString","coordinates":[[[127.0281,37.4981],[127.0334,37.5004]]]}})"},
    {3, "도곡로 축", ""},
    {4, "남부순환로 축",
     R"({"type":"Feature","properties":{"linkList":"","memo":"청계천 치킨 크기 키위 타워 태극"},)"
     R"("geometry":{"type":"MultiLineString","coordinates":[]}})"},
};

QList<SaOutlines::TOutline> OutlineRows(const QList<TRow> &rows)
{
    QList<SaOutlines::TOutline> out;
    for (const TRow &r : rows)
        out << SaOutlines::TOutline{r.SaNo, r.Name, QString(), r.Outline};
    return out;
}

// Group number, name and outline of each row, for comparing.
QStringList Texts(const QList<SaOutlines::TOutline> &rows)
{
    QStringList t;
    for (const SaOutlines::TOutline &o : rows)
        t << QStringLiteral("%1|%2|%3").arg(o.SaNo).arg(o.Name, o.LatLngs);
    return t;
}

// The stored outline bytes of groups 1 to 4 as hexadecimal (NULL as "NULL").
QStringList StoredHex()
{
    return Column("SELECT COALESCE(HEX(SA_LATLNGS), 'NULL') FROM SCS_M_SAOPERATE WHERE SA_NO BETWEEN 1 AND 4 "
                  "ORDER BY SA_NO");
}

// Every row of the tables the plan sheet import writes, for group 1 and intersection 1.
QStringList PlanTables()
{
    static const char *const queries[] = {
        "SELECT * FROM SCS_M_SAOPERATE WHERE SA_NO = 1",
        "SELECT * FROM SCS_M_SAAPLAN WHERE SA_NO = 1 ORDER BY SA_APLAN, SA_APLANINDEX",
        "SELECT * FROM SCS_M_SADPLAN WHERE SA_NO = 1 ORDER BY SA_DPLAN, SA_DPLANINDEX",
        "SELECT * FROM SCS_M_SAWPLAN WHERE SA_NO = 1 ORDER BY SA_WEEK",
        "SELECT * FROM SCS_M_SAHPLAN WHERE SA_NO = 1 ORDER BY SA_HPLANINDEX",
        "SELECT * FROM SCS_M_INTLC WHERE INT_LCNO = 1",
        "SELECT * FROM SCS_M_INTPHASE WHERE INT_LCNO = 1 ORDER BY INT_PLANCLSS, INT_PHASENO, INT_RING",
        "SELECT * FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 ORDER BY INT_TPLAN, INT_TPLANINDEX",
        "SELECT * FROM SCS_M_INTFPLAN WHERE INT_LCNO = 1 ORDER BY INT_FPLANINDEX",
        "SELECT * FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 1 ORDER BY INT_PLANCLSS, INT_RING, INT_STEPNO"};
    QStringList rows;
    for (const char *sql : queries) {
        QSqlQuery q(DM->Con());
        if (!q.exec(QString::fromLatin1(sql)))
            return {q.lastError().text()};
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows << QString::fromLatin1(sql).section(' ', 3, 3) + ':' + cols.join(',');
        }
    }
    return rows;
}

// Every cell of a workbook's first sheet that holds a value or a solid fill, as
// openpyxl reads it: "A1" -> "<type> <value> <fill>" (the fill's RGB or ""), and
// the sheet's title and merged ranges.
QJsonObject SheetCells(const QString &file)
{
    static const char *script = R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        fill = ''
        if c.fill is not None and c.fill.fill_type == 'solid' and c.fill.fgColor.type == 'rgb':
            fill = str(c.fill.fgColor.rgb)[-6:].upper()
        if c.value is None and not fill:
            continue
        cells[c.coordinate] = '%s %s %s' % (type(c.value).__name__, '' if c.value is None else c.value, fill)
print(json.dumps({'title': ws.title, 'merges': sorted(str(r) for r in ws.merged_cells.ranges), 'cells': cells},
                 ensure_ascii=False))
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("openpyxl: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

TImportFlags AllTables()
{
    return ImportFlagsFromSelection(QList<quint8>(11, 1));
}

} // namespace

class TstWorkbookInterop : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;
    QTemporaryDir FTmp;
    QString FOwnPlanSheet; // the console's export of intersection 1, made now
    // The same export filled into the plan sheet template as LibreOffice and openpyxl
    // re-saved it (by the form's file name).
    QMap<QString, QString> FTemplateSheets;

    // The plan rows of the fixture back, then the console's own form imported: the
    // same start for every import compared.
    bool FromOwnForm()
    {
        QString error;
        if (!FDb.Run(PlanSheetFixture::Sql(), &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        const TImportResult r = ImportWorkbookFile(DM->Con(), Form("plansheet-console.xlsx"), AllTables(), {});
        if (!r.Ok())
            return false;
        return FDb.Run(PlanSheetFixture::Sql(), &error);
    }

    QList<SaOutlines::TOutline> LoadInTool(TFormSaTool &w, const QString &file, ScriptedMsgDlg &boxes, bool *loaded)
    {
        ScriptedFileDialog files;
        files.enqueue(file);
        boxes.clear();
        *loaded = w.actLoadExecute();
        return w.OutlinesForTest();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FTmp.isValid());
        QVERIFY(FDb.Open("workbook_interop"));
        QString error;
        QVERIFY2(FDb.Run(PlanSheetFixture::Sql() + "CREATE TABLE BASE_SAOPERATE AS SELECT * FROM SCS_M_SAOPERATE;",
                         &error),
                 qPrintable(error));
        // The console's export of intersection 1, as the operator makes it (the
        // templates beside the program).
        DM->G_APP_PATH = QCoreApplication::applicationDirPath() + '/';
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrNo); // not opened afterwards
        ScriptedFileDialog files;
        FOwnPlanSheet = FTmp.filePath("plansheet-now.xlsx");
        files.enqueue(FOwnPlanSheet);
        TfrmTCDV_Conf w(nullptr);
        w.SetTCDV_ID(1);
        w.actExportExecute();
        QVERIFY2(QFile::exists(FOwnPlanSheet), qPrintable(boxes.last().text + boxes.last().detail));
        for (const QString form : {QStringLiteral("plansheet-template-libreoffice.xlsx"),
                                   QStringLiteral("plansheet-template-openpyxl.xlsx")}) {
            // The template beside the program replaced by another program's re-save of it.
            QTemporaryDir app;
            QVERIFY(QDir(app.path()).mkpath("template"));
            QVERIFY(QFile::copy(Form(form), app.filePath("template/tcdv_conf_template_2010_ko.xlsx")));
            const QString own = DM->G_APP_PATH;
            DM->G_APP_PATH = app.path() + '/';
            const QString out = FTmp.filePath("export-into-" + form);
            files.enqueue(out);
            boxes.clear();
            w.actExportExecute();
            DM->G_APP_PATH = own;
            QVERIFY2(QFile::exists(out),
                     qPrintable(boxes.count() ? boxes.last().text + " / " + boxes.last().detail : QString()));
            FTemplateSheets.insert(form, out);
        }
        // SC_INTEROP_FORMS_DIR: where the console's own forms are written once, for
        // data/interop/make-forms.sh to make the other programs' forms from.
        const QString forms = qEnvironmentVariable("SC_INTEROP_FORMS_DIR");
        if (!forms.isEmpty()) {
            QFile::remove(forms + "/plansheet-console.xlsx");
            QVERIFY(QFile::copy(FOwnPlanSheet, forms + "/plansheet-console.xlsx"));
            QFile::remove(forms + "/outlines-console.xlsx");
            QVERIFY(SaOutlines::ExportOutlines(forms + "/outlines-console.xlsx", OutlineRows(kOutlines),
                                               SaOutlines::Captions()));
        }
    }
    void init()
    {
        QString err;
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_SAOPERATE; INSERT INTO SCS_M_SAOPERATE SELECT * FROM BASE_SAOPERATE;",
                         &err),
                 qPrintable(err));
    }
    void cleanupTestCase() { FDb.Close(); }

    // ------------------------------------------------------------ plan sheet

    // Each form of the plan sheet of intersection 1 imported with every table:
    // equal to the console's own form, or refused at its sheet and cell with
    // nothing written.
    void planSheetForms_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("cell");
        const int ok = int(TImportError::None);
        const QString own = QStringLiteral("교차로신호운영계획입출력");
        QTest::newRow("console export now") << QString() << ok << QString() << QString();
        QTest::newRow("LibreOffice re-save") << Form("plansheet-libreoffice.xlsx") << ok << QString() << QString();
        QTest::newRow("openpyxl re-save") << Form("plansheet-openpyxl.xlsx") << ok << QString() << QString();
        QTest::newRow("console export into LibreOffice's template")
            << FTemplateSheets.value("plansheet-template-libreoffice.xlsx") << ok << QString() << QString();
        QTest::newRow("console export into openpyxl's template")
            << FTemplateSheets.value("plansheet-template-openpyxl.xlsx") << ok << QString() << QString();
        // J38 (plan 1, row 1, ring A split 1) typed "=15+15": LibreOffice stores its
        // result 30, which the fixture's split is already.
        QTest::newRow("LibreOffice formula") << Form("plansheet-formula-libreoffice.xlsx") << ok << QString()
                                             << QString();
        // openpyxl stores no result: refused, not read as 0.
        QTest::newRow("openpyxl formula without result")
            << Form("plansheet-formula-openpyxl.xlsx") << int(TImportError::NoResult) << own << "J38";
        // A notes sheet in front: its intersection number cell (AK3) is empty.
        QTest::newRow("openpyxl notes sheet in front")
            << Form("plansheet-notes-openpyxl.xlsx") << int(TImportError::LcNo) << QStringLiteral("메모") << "AK3";
        // Error values are no value of their cell: never a name, never a number.
        QTest::newRow("LibreOffice #N/A in the name cell")
            << Form("plansheet-na-libreoffice.xlsx") << int(TImportError::ErrorValue) << own << "AW3";
        QTest::newRow("openpyxl =NA() in the name cell without result")
            << Form("plansheet-na-openpyxl.xlsx") << int(TImportError::NoResult) << own << "AW3";
        QTest::newRow("LibreOffice #DIV/0! in a split")
            << Form("plansheet-div0-libreoffice.xlsx") << int(TImportError::ErrorValue) << own << "J38";
        QTest::newRow("openpyxl #VALUE! typed in a split")
            << Form("plansheet-typed-error-openpyxl.xlsx") << int(TImportError::ErrorValue) << own << "J38";
    }
    void planSheetForms()
    {
        QFETCH(QString, file);
        QFETCH(int, error);
        QFETCH(QString, sheet);
        QFETCH(QString, cell);
        if (file.isEmpty())
            file = FOwnPlanSheet;
        QVERIFY(FromOwnForm());
        QVERIFY(ImportWorkbookFile(DM->Con(), Form("plansheet-console.xlsx"), AllTables(), {}).Ok());
        const QStringList own = PlanTables();
        QVERIFY(own.size() > 400);
        QVERIFY(FromOwnForm());
        const QStringList before = PlanTables();
        const TImportResult r = ImportWorkbookFile(DM->Con(), file, AllTables(), {});
        QCOMPARE(int(r.Error), error);
        if (error == int(TImportError::None)) {
            QCOMPARE(PlanTables(), own);
            // Ring A split 1 of time plan 1, row 1, and its copy as plan 6.
            QCOMPARE(Column("SELECT INT_ASPLIT1 FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 AND INT_TPLAN IN (1, 6) "
                            "AND INT_TPLANINDEX = 1 ORDER BY INT_TPLAN"),
                     (QStringList{"30", "30"}));
            return;
        }
        QCOMPARE(PlanTables(), before);
        QCOMPARE(r.SheetName, sheet);
        QCOMPARE(CellName(r.BadCell.Row, r.BadCell.Col), cell);
        QCOMPARE(ImportWhereText(r, file), QStringLiteral("파일 \"%1\", 시트 \"%2\", 셀 %3").arg(file, sheet, cell));
    }

    // The plan sheet template as LibreOffice and openpyxl re-save it fills as the
    // build's own: the export of intersection 1 into either holds the same values,
    // types, fills and merged cells as openpyxl reads them (the intersection's Korean
    // name in its cell, splits as numbers).
    void templateFormExportsAlike_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("LibreOffice re-save") << QStringLiteral("plansheet-template-libreoffice.xlsx");
        QTest::newRow("openpyxl re-save") << QStringLiteral("plansheet-template-openpyxl.xlsx");
    }
    void templateFormExportsAlike()
    {
        QFETCH(QString, form);
        const QJsonObject own = SheetCells(FOwnPlanSheet);
        const QJsonObject office = SheetCells(FTemplateSheets.value(form));
        QVERIFY(!own.isEmpty() && !office.isEmpty());
        QCOMPARE(office.value("title").toString(), own.value("title").toString());
        QCOMPARE(office.value("merges").toVariant().toStringList(), own.value("merges").toVariant().toStringList());
        const QJsonObject a = own.value("cells").toObject(), b = office.value("cells").toObject();
        QStringList differ;
        for (const QString &ref : a.keys() + b.keys())
            if (a.value(ref) != b.value(ref) && !differ.contains(ref))
                differ << QStringLiteral("%1: %2 | %3").arg(ref, a.value(ref).toString(), b.value(ref).toString());
        QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 12).join('\n')));
        // By hand, from the fixture: the intersection's name, and plan 1, row 1, ring A
        // split 1 the number 30.
        QCOMPARE(b.value("AW3").toString().section(' ', 0, 1), QStringLiteral("str 신사역사거리"));
        QCOMPARE(b.value("J38").toString().section(' ', 0, 1), QStringLiteral("int 30"));
    }

    // The refusals as the operator reads them in the plan sheet window: the
    // message of the import and where it is.
    void planSheetRefusalsInWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("detail");
        QTest::newRow("notes sheet in front")
            << Form("plansheet-notes-openpyxl.xlsx")
            << QStringLiteral("교차로번호를 확인바랍니다.\n파일 \"%1\", 시트 \"메모\", 셀 AK3")
                   .arg(QDir::toNativeSeparators(Form("plansheet-notes-openpyxl.xlsx")));
        QTest::newRow("formula without result")
            << Form("plansheet-formula-openpyxl.xlsx")
            << QStringLiteral("수식에 저장된 결과 값이 없습니다. 오피스 프로그램에서 열어 다시 저장하거나 값을 직접 "
                              "입력하십시오.\n파일 \"%1\", 시트 \"교차로신호운영계획입출력\", 셀 J38")
                   .arg(QDir::toNativeSeparators(Form("plansheet-formula-openpyxl.xlsx")));
        // The name cell's #N/A is refused before any name question: no "name differs,
        // continue?" whose Yes would store "#N/A" as the name.
        QTest::newRow("#N/A in the name cell")
            << Form("plansheet-na-libreoffice.xlsx")
            << QStringLiteral("셀에 오류 값이 있습니다. 오피스 프로그램에서 수식이나 값을 고친 뒤 다시 저장하십시오. "
                              "아무것도 저장하지 않았습니다.\n파일 \"%1\", 시트 \"교차로신호운영계획입출력\", 셀 AW3\n#N/A")
                   .arg(QDir::toNativeSeparators(Form("plansheet-na-libreoffice.xlsx")));
    }
    void planSheetRefusalsInWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, detail);
        QVERIFY(FromOwnForm());
        const QStringList before = PlanTables();
        const int role = DM->G_APP_USER.Role;
        DM->G_APP_USER.Role = 1;
        TfrmTCDV_Conf w(nullptr);
        w.ChooseTables = [](QList<quint8> *selection) {
            *selection = QList<quint8>(11, 1);
            return true;
        };
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes); // a name question, if one came, would be answered Yes
        ScriptedFileDialog files;
        files.enqueue(file);
        w.actImportExecute();
        DM->G_APP_USER.Role = role;
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().caption, QStringLiteral("엑셀 가져오기 오류"));
        QCOMPARE(boxes.last().text, QStringLiteral("엑셀 가져오기 도중 문제가 발생했습니다."));
        QCOMPARE(boxes.last().detail, detail);
        QCOMPARE(PlanTables(), before);
    }

    // A statement that fails while a sheet is written (here the server refuses the
    // intersection's time plans) is named with the file and the sheet whose rows it
    // wrote, beside the server's words; nothing is stored.
    void planSheetFailedStatementNamesSheet()
    {
        QVERIFY(FromOwnForm());
        const QStringList before = PlanTables();
        QString err;
        QVERIFY2(FDb.Run("CREATE TRIGGER REFUSE_TPLAN BEFORE INSERT ON SCS_M_INTTPLAN FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'time plans refused';",
                         &err),
                 qPrintable(err));
        const auto dropped = qScopeGuard([this] { FDb.Run("DROP TRIGGER IF EXISTS REFUSE_TPLAN;"); });
        const int role = DM->G_APP_USER.Role;
        DM->G_APP_USER.Role = 1;
        TfrmTCDV_Conf w(nullptr);
        w.ChooseTables = [](QList<quint8> *selection) {
            *selection = QList<quint8>(11, 1);
            return true;
        };
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        files.enqueue(FOwnPlanSheet);
        w.actImportExecute();
        DM->G_APP_USER.Role = role;
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("엑셀 가져오기 도중 문제가 발생했습니다."));
        const QStringList lines = boxes.last().detail.split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("교차로 TOD 정보 생성 도중 문제가 발생했습니다."));
        QCOMPARE(lines.value(1), QStringLiteral("파일 \"%1\", 시트 \"교차로신호운영계획입출력\"")
                                     .arg(QDir::toNativeSeparators(FOwnPlanSheet)));
        QVERIFY2(lines.mid(2).join('\n').contains(QStringLiteral("time plans refused")), qPrintable(boxes.last().detail));
        QCOMPARE(PlanTables(), before);
    }

    // The reader marks a formula without a stored result and reads a stored one.
    void formulaResults()
    {
        TXlsxReader openpyxl, office;
        QVERIFY(openpyxl.Open(Form("plansheet-formula-openpyxl.xlsx")));
        QVERIFY(office.Open(Form("plansheet-formula-libreoffice.xlsx")));
        QVERIFY(openpyxl.NoResult(0, 38, 10));
        QCOMPARE(openpyxl.Cell(0, 38, 10), QString());
        QVERIFY(!office.NoResult(0, 38, 10));
        QCOMPARE(office.Cell(0, 38, 10), QStringLiteral("30"));
        QVERIFY(!openpyxl.NoResult(0, 38, 12)); // the cell beside it holds a plain number
    }

    // The reader marks a cell holding an error value, computed by LibreOffice or
    // typed and written by openpyxl, and shows its text; a formula openpyxl left
    // without a result is no error value, and the cells beside are plain.
    void errorValues_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("LibreOffice #N/A") << Form("plansheet-na-libreoffice.xlsx") << 3 << 49 << true << "#N/A";
        QTest::newRow("LibreOffice #DIV/0!") << Form("plansheet-div0-libreoffice.xlsx") << 38 << 10 << true << "#DIV/0!";
        QTest::newRow("openpyxl typed #VALUE!")
            << Form("plansheet-typed-error-openpyxl.xlsx") << 38 << 10 << true << "#VALUE!";
        QTest::newRow("openpyxl typed #REF!") << Form("outlines-typed-error-openpyxl.xlsx") << 2 << 2 << true << "#REF!";
        QTest::newRow("openpyxl =NA() without result")
            << Form("plansheet-na-openpyxl.xlsx") << 3 << 49 << false << QString();
        QTest::newRow("the split beside #DIV/0!") << Form("plansheet-div0-libreoffice.xlsx") << 38 << 12 << false << "30";
    }
    void errorValues()
    {
        QFETCH(QString, file);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, error);
        QFETCH(QString, text);
        TXlsxReader book;
        QVERIFY(book.Open(file));
        QCOMPARE(book.ErrorValue(0, row, column), error);
        QCOMPARE(book.Cell(0, row, column), text);
    }

    // ------------------------------------------------------------ outlines

    // Each form of the outline workbook loaded in the outline tool: the rows the
    // console's own form gives, or the load refused naming the file, the sheet and
    // the cell (and an outline's group), the list left as it was.
    void outlineForms_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("refusal"); // the detail's start
        const QStringList all = Texts(OutlineRows(kOutlines));
        auto where = [](const QString &name, const QString &sheet, const QString &cell) {
            return QStringLiteral("파일 \"%1\", 시트 \"%2\", 셀 %3: ").arg(Form(name), sheet, cell);
        };
        const QString unfit = QStringLiteral("문자 \"%1\"(%2)은(는) 데이터베이스의 문자 집합(CP949)에 없어 저장할 수 없습니다.");
        QTest::newRow("console's own") << Form("outlines-console.xlsx") << all << QString();
        QTest::newRow("LibreOffice re-save") << Form("outlines-libreoffice.xlsx") << all << QString();
        QTest::newRow("openpyxl") << Form("outlines-openpyxl.xlsx") << all << QString();
        QTest::newRow("LibreOffice formula group number")
            << Form("outlines-formula-libreoffice.xlsx") << QStringList{all[1]} << QString();
        QTest::newRow("openpyxl formula without result")
            << Form("outlines-formula-openpyxl.xlsx") << QStringList()
            << where("outlines-formula-openpyxl.xlsx", "outlines", "A2") +
                   "수식에 저장된 결과 값이 없습니다. 오피스 프로그램에서 열어 다시 저장하거나 값을 직접 입력하십시오.";
        QTest::newRow("notes sheet in front")
            << Form("outlines-notes-openpyxl.xlsx") << QStringList()
            << where("outlines-notes-openpyxl.xlsx", "메모", "A1") +
                   "그룹 영역 정보 시트가 아닙니다. 1행에 그룹ID, 그룹명칭, SA_LATLNGS 제목이 있어야 합니다.";
        QTest::newRow("line break inside a long outline")
            << Form("outlines-linebreak-openpyxl.xlsx") << QStringList()
            << where("outlines-linebreak-openpyxl.xlsx", "outlines", "C2") + "그룹 1: 영역 정보가 올바른 JSON 객체가 아닙니다(";
        QTest::newRow("en dash") << Form("outlines-endash-openpyxl.xlsx") << QStringList()
                                 << where("outlines-endash-openpyxl.xlsx", "outlines", "C2") + "그룹 2: " +
                                        unfit.arg(QStringLiteral("–"), "U+2013");
        QTest::newRow("emoji") << Form("outlines-emoji-openpyxl.xlsx") << QStringList()
                               << where("outlines-emoji-openpyxl.xlsx", "outlines", "C2") + "그룹 1: " +
                                      unfit.arg(QStringLiteral("🚦"), "U+1F6A6");
        QTest::newRow("accented letter first")
            << Form("outlines-cafe-openpyxl.xlsx") << QStringList()
            << where("outlines-cafe-openpyxl.xlsx", "outlines", "C2") + "그룹 1: " + unfit.arg(QStringLiteral("é"), "U+00E9");
        const QString errorValue = QStringLiteral("셀에 오류 값 %1이(가) 있습니다. 오피스 프로그램에서 수식이나 값을 "
                                                  "고친 뒤 다시 저장하십시오.");
        QTest::newRow("LibreOffice #N/A outline")
            << Form("outlines-na-libreoffice.xlsx") << QStringList()
            << where("outlines-na-libreoffice.xlsx", "outlines", "C2") + errorValue.arg("#N/A");
        QTest::newRow("openpyxl =NA() outline without result")
            << Form("outlines-na-openpyxl.xlsx") << QStringList()
            << where("outlines-na-openpyxl.xlsx", "outlines", "C2") +
                   "수식에 저장된 결과 값이 없습니다. 오피스 프로그램에서 열어 다시 저장하거나 값을 직접 입력하십시오.";
        QTest::newRow("openpyxl #REF! typed as the name")
            << Form("outlines-typed-error-openpyxl.xlsx") << QStringList()
            << where("outlines-typed-error-openpyxl.xlsx", "outlines", "B2") + errorValue.arg("#REF!");
        // A raw line break inside a JSON text: the map page's JSON.parse refuses it
        // (at the line break, after 66 characters), so the outline would never be drawn.
        const QString notPage = QStringLiteral("그룹 2: 지도가 읽을 수 없는 JSON입니다: 66자 뒤 문자열 안에 제어 문자 "
                                               "U+000A가 그대로 있습니다. 줄바꿈이나 탭은 문자열 안에서 이스케이프해야 "
                                               "합니다.");
        QTest::newRow("openpyxl line break inside a text")
            << Form("outlines-string-linebreak-openpyxl.xlsx") << QStringList()
            << where("outlines-string-linebreak-openpyxl.xlsx", "outlines", "C2") + notPage;
        QTest::newRow("LibreOffice line break inside a text")
            << Form("outlines-string-linebreak-libreoffice.xlsx") << QStringList()
            << where("outlines-string-linebreak-libreoffice.xlsx", "outlines", "C2") + notPage;
        // Texts with the format's escape _xHHHH_ of a character XML cannot carry: a
        // carriage return between two JSON tokens loads as one; "_x005F_" keeps a
        // literal "_x0031_"; a control character inside a JSON text is refused as the
        // raw line break is.
        const QStringList escaped
            = {QStringLiteral(
                   "1|도산대로 축|{\"type\":\"Feature\",\r\"properties\":{\"linkList\":\"1221000001,1221000002\"},"
                   "\"geometry\":{\"type\":\"MultiLineString\",\"coordinates\":[[[127.0201567,37.5161727],"
                   "[127.0245964,37.5175248]]]}}"),
               QStringLiteral(
                   "2|테헤란로_x0031_ 축|{\"type\":\"Feature\",\"properties\":{\"linkList\":\"1221000017\",\"name\":"
                   "\"_x0041_\"},\"geometry\":{\"type\":\"MultiLineString\",\"coordinates\":[[[127.0281,37.4981],"
                   "[127.0334,37.5004]]]}}")};
        QTest::newRow("openpyxl escapes") << Form("outlines-escapes-openpyxl.xlsx") << escaped << QString();
        QTest::newRow("LibreOffice escapes") << Form("outlines-escapes-libreoffice.xlsx") << escaped << QString();
        // Texts that begin or end with spaces and line ends load as they stand: group
        // 2's outline with two spaces before it and a carriage return, line feed and a
        // space after it, its name with a space at either end.
        QTest::newRow("openpyxl spaces and line ends at the edges")
            << Form("outlines-spaces-openpyxl.xlsx")
            << QStringList{QStringLiteral(
                   "2| 테헤란로 축 |  {\"type\":\"Feature\",\"properties\":{\"linkList\":\"1221000017\"},"
                   "\"geometry\":{\"type\":\"MultiLineString\",\"coordinates\":[[[127.0281,37.4981],"
                   "[127.0334,37.5004]]]}}\r\n ")}
            << QString();
        // A sheet name is named as the format reads it: "구역_x0031__x005F_x0041_" is
        // "구역1_x0041_".
        QTest::newRow("openpyxl sheet name with escapes")
            << Form("outlines-sheetname-openpyxl.xlsx") << QStringList()
            << where("outlines-sheetname-openpyxl.xlsx", QStringLiteral("구역1_x0041_"), "B2")
                + errorValue.arg("#REF!");
        const QString control = QStringLiteral("그룹 2: 지도가 읽을 수 없는 JSON입니다: 65자 뒤 문자열 안에 제어 문자 "
                                               "U+0001가 그대로 있습니다.");
        QTest::newRow("openpyxl escaped control character")
            << Form("outlines-control-openpyxl.xlsx") << QStringList()
            << where("outlines-control-openpyxl.xlsx", "outlines", "C2") + control;
        QTest::newRow("LibreOffice escaped control character")
            << Form("outlines-control-libreoffice.xlsx") << QStringList()
            << where("outlines-control-libreoffice.xlsx", "outlines", "C2") + control;
    }
    void outlineForms()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, rows);
        QFETCH(QString, refusal);
        ScriptedMsgDlg boxes;
        TFormSaTool w;
        const QStringList listed = Texts(w.OutlinesForTest());
        bool loaded = false;
        const QList<SaOutlines::TOutline> got = LoadInTool(w, file, boxes, &loaded);
        if (refusal.isEmpty()) {
            QVERIFY(loaded);
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(Texts(got), rows);
            return;
        }
        QVERIFY(!loaded);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("엑셀 가져오기 도중 문제가 발생했습니다."));
        QVERIFY2(boxes.last().detail.startsWith(refusal), qPrintable(boxes.last().detail));
        QCOMPARE(Texts(got), listed);
    }

    // The forms that load are stored by DB Insert as CP949, byte for byte as iconv
    // writes the text, and listed again as they were.
    void outlinesStoredAsCp949_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("console's own") << Form("outlines-console.xlsx");
        QTest::newRow("LibreOffice re-save") << Form("outlines-libreoffice.xlsx");
        QTest::newRow("openpyxl") << Form("outlines-openpyxl.xlsx");
    }
    void outlinesStoredAsCp949()
    {
        QFETCH(QString, file);
        QVERIFY(EditorFixture::Exec("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = 'x' WHERE SA_NO BETWEEN 1 AND 4"));
        ScriptedMsgDlg boxes;
        {
            TFormSaTool w;
            bool loaded = false;
            LoadInTool(w, file, boxes, &loaded);
            QVERIFY(loaded);
            boxes.clear();
            boxes.enqueue(mrYes);
            QVERIFY(w.actSaveToDBExecute());
            QCOMPARE(boxes.last().text, QStringLiteral("저장되었습니다."));
        }
        QStringList hex;
        for (const TRow &r : kOutlines) {
            bool ok = false;
            const QByteArray bytes = IconvCp949(r.Outline, &ok);
            QVERIFY(ok);
            hex << (r.Outline.isEmpty() ? QStringLiteral("NULL") : QString::fromLatin1(bytes.toHex().toUpper()));
        }
        QCOMPARE(StoredHex(), hex);
        TFormSaTool again;
        QCOMPARE(Texts(again.OutlinesForTest()).mid(0, 4), Texts(OutlineRows(kOutlines)));
        QCOMPARE(again.OutlinesForTest().first().Links, QStringLiteral("1221000001,1221000002"));
    }

    // The Hangul syllables whose CP949 bytes are also valid UTF-8, through every
    // reader of the stored outline: the outline tool's list and its workbook, the
    // membership editor, the main window's group list.
    void ambiguousSyllablesRoundTrip()
    {
        const QString syllables = AmbiguousSyllables();
        QCOMPARE(syllables.size(), 345);
        QVERIFY(syllables.contains(QStringLiteral("청")) && syllables.contains(QStringLiteral("천")));
        QCOMPARE(BlobText(QVariant(QByteArray("\xC3\xBB\xC3\xB5"))), QStringLiteral("청천"));
        const QString outline = QStringLiteral(R"({"type":"Feature","properties":{"linkList":"","name":"%1"},)"
                                               R"("geometry":{"type":"MultiLineString","coordinates":[]}})")
                                    .arg(syllables);
        // Into the database as the operator does it: a workbook loaded, DB Insert.
        const QString file = FTmp.filePath("syllables.xlsx");
        QVERIFY(SaOutlines::ExportOutlines(file, {{2, "테헤란로 축", QString(), outline}}, SaOutlines::Captions()));
        ScriptedMsgDlg boxes;
        {
            TFormSaTool w;
            bool loaded = false;
            LoadInTool(w, file, boxes, &loaded);
            QVERIFY(loaded);
            boxes.enqueue(mrYes);
            QVERIFY(w.actSaveToDBExecute());
        }
        bool ok = false;
        const QByteArray cp949 = IconvCp949(outline, &ok);
        QVERIFY(ok);
        QCOMPARE(Column("SELECT HEX(SA_LATLNGS) FROM SCS_M_SAOPERATE WHERE SA_NO = 2"),
                 QStringList{QString::fromLatin1(cp949.toHex().toUpper())});
        // Every reader.
        TFormSaTool w;
        QCOMPARE(w.OutlinesForTest().at(1).LatLngs, outline);
        QCOMPARE(SaMembers::StoredOutline(DM->Con(), 2), outline);
        QMap<int, QString> names, bounds;
        QVERIFY(MainLists::LoadSaList(DM->Con(), &names, &bounds, nullptr));
        QCOMPARE(bounds.value(2), outline);
        // Out to a workbook and back, then DB Insert again: the same bytes.
        const QString back = FTmp.filePath("syllables-back.xlsx");
        ScriptedFileDialog files;
        files.enqueue(back);
        boxes.setDefaultAnswerForTest(mrNo);
        QVERIFY(w.actSaveToExcelExecute());
        TXlsxReader reader;
        QVERIFY(reader.Open(back));
        QCOMPARE(reader.Cell(0, 3, 3), outline);
        QVERIFY(EditorFixture::Exec("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = 'x' WHERE SA_NO = 2"));
        bool loaded = false;
        LoadInTool(w, back, boxes, &loaded);
        QVERIFY(loaded);
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveToDBExecute());
        QCOMPARE(Column("SELECT HEX(SA_LATLNGS) FROM SCS_M_SAOPERATE WHERE SA_NO = 2"),
                 QStringList{QString::fromLatin1(cp949.toHex().toUpper())});
    }

    // A stored outline with a character XML cannot carry goes out to a workbook
    // through Save to Excel and comes back through Load byte for byte (DB Insert
    // stores the bytes it had), or Load refuses it naming the cell and the
    // character; what the workbook holds reads as the stored text either way.
    void outlineTextsRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("stored"); // SA_LATLNGS of group 2 (CP949, ASCII here)
        QTest::addColumn<QString>("refusal"); // the end of the detail; empty: loaded
        const QByteArray feature = R"({"type":"Feature","properties":{"linkList":"1221000017","name":"%1"}})";
        auto named = [&](const QByteArray &name) { return QByteArray(feature).replace("%1", name); };
        const QString control
            = QStringLiteral("셀 C3: 그룹 2: 지도가 읽을 수 없는 JSON입니다: %1자 뒤 문자열 안에 제어 "
                             "문자 %2가 그대로 있습니다. 줄바꿈이나 탭은 문자열 안에서 이스케이프해야 "
                             "합니다.");
        QTest::newRow("carriage return between tokens") << QByteArray(R"({"type":"Feature",)"
                                                                      "\r"
                                                                      R"("properties":{"linkList":"1221000017"}})")
                                                        << QString();
        QTest::newRow("carriage return and line feed between tokens")
            << QByteArray("{\r\n\"type\":\"Feature\",\r\n\"properties\":{\"linkList\":\"\"}\r\n}") << QString();
        QTest::newRow("U+0001 inside a text") << named("a\x01"
                                                       "b")
                                              << control.arg(65).arg("U+0001");
        QTest::newRow("U+001F inside a text") << named("a\x1f"
                                                       "b")
                                              << control.arg(65).arg("U+001F");
        QTest::newRow("an escape's form as text") << named("_x0041__x005F_") << QString();
        QTest::newRow("an escape's form before a control character")
            << named("_x0041\x01") << control.arg(70).arg("U+0001");
        QTest::newRow("tab between tokens") << QByteArray("{\t\"type\":\"Feature\"}") << QString();
        // Spaces and line ends at the edges are stored back as they were.
        QTest::newRow("leading and trailing spaces") << QByteArray("  {\"type\":\"Feature\"}  ") << QString();
        QTest::newRow("trailing carriage return and line feed")
            << QByteArray("{\"type\":\"Feature\"}\r\n") << QString();
        QTest::newRow("leading space, trailing line ends and space")
            << QByteArray(" {\"type\":\"Feature\"}\r\n\r\n ") << QString();
        QTest::newRow("leading tab and line feed") << QByteArray("\t\n{\"type\":\"Feature\"}") << QString();
    }
    void outlineTextsRoundTrip()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, refusal);
        QSqlQuery q(DM->Con());
        QVERIFY(q.prepare("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = :B WHERE SA_NO = 2"));
        q.bindValue(":B", stored);
        QVERIFY(q.exec());
        const QStringList before = StoredHex();
        ScriptedMsgDlg boxes;
        TFormSaTool w;
        QCOMPARE(w.OutlinesForTest().at(1).LatLngs.toLatin1(), stored);
        const QString file = FTmp.filePath("texts.xlsx");
        QFile::remove(file);
        ScriptedFileDialog files;
        files.enqueue(file);
        boxes.setDefaultAnswerForTest(mrNo); // not opened in the office suite
        QVERIFY(w.actSaveToExcelExecute());
        TXlsxReader reader;
        QVERIFY(reader.Open(file));
        QCOMPARE(reader.Cell(0, 3, 3).toLatin1(), stored);
        QVERIFY(EditorFixture::Exec("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = 'x' WHERE SA_NO = 2"));
        bool loaded = false;
        LoadInTool(w, file, boxes, &loaded);
        if (!refusal.isEmpty()) {
            QVERIFY(!loaded);
            QCOMPARE(boxes.count(), 1);
            QVERIFY2(boxes.last().detail.endsWith(refusal), qPrintable(boxes.last().detail));
            QVERIFY2(boxes.last().detail.startsWith(QStringLiteral("파일 \"%1\"").arg(file)),
                     qPrintable(boxes.last().detail));
            return;
        }
        QVERIFY(loaded);
        QCOMPARE(boxes.count(), 0);
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveToDBExecute());
        QCOMPARE(boxes.last().text, QStringLiteral("저장되었습니다."));
        QCOMPARE(StoredHex(), before);
    }

    // Text CP949 cannot hold never reaches the database as "?": writing the
    // outlines refuses the list naming the group and the character, the
    // membership editor's save fails; nothing is written either way.
    void outsideCp949Refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("code");
        QTest::newRow("accented letter") << QStringLiteral("Café 🚦 구간") << QStringLiteral("é") << "U+00E9";
        QTest::newRow("emoji") << QStringLiteral("🚦 구간") << QStringLiteral("🚦") << "U+1F6A6";
        QTest::newRow("en dash") << QStringLiteral("역삼–선릉") << QStringLiteral("–") << "U+2013";
        QTest::newRow("replacement character") << QStringLiteral("\uFFFD") << QStringLiteral("\uFFFD") << "U+FFFD";
    }
    void outsideCp949Refused()
    {
        QFETCH(QString, text);
        QFETCH(QString, character);
        QFETCH(QString, code);
        const QString outline =
            QStringLiteral(R"({"type":"Feature","properties":{"linkList":"","name":"%1"}})").arg(text);
        const QStringList before = StoredHex();
        const QString expected = QStringLiteral("그룹 3: 문자 \"%1\"(%2)은(는) 데이터베이스의 문자 집합(CP949)에 없어 "
                                                "저장할 수 없습니다.")
                                     .arg(character, code);
        QVERIFY(DM->Con().transaction());
        QString refused;
        try {
            SaOutlines::InsertOutlines(DM->Con(), {{1, "도산대로 축", QString(), kOutlines[0].Outline},
                                                   {3, "도곡로 축", QString(), outline}});
        } catch (const std::exception &e) {
            refused = QString::fromUtf8(e.what());
        }
        DM->Con().rollback();
        QCOMPARE(refused, expected);
        QCOMPARE(StoredHex(), before);
        // The membership editor's save of such an outline fails before any write.
        QVERIFY(DM->Con().transaction());
        refused.clear();
        try {
            TGridModel members;
            SaMembers::SaveMembers(DM->Con(), 3, members, SaMembers::ReadGroupNodes(DM->Con(), 3),
                                   SaMembers::NewOutlineRow().get(), &outline);
        } catch (const std::exception &e) {
            refused = QString::fromUtf8(e.what());
        }
        DM->Con().rollback();
        QCOMPARE(refused, QStringLiteral("그룹 3의 영역 정보에 데이터베이스의 문자 집합(CP949)에 없는 문자 \"%1\"(%2)가 "
                                         "있어 저장할 수 없습니다.")
                              .arg(character, code));
        QCOMPARE(StoredHex(), before);
    }

    // A stored outline a workbook cannot carry unchanged (bytes that are no CP949:
    // UTF-8 text another program stored, or a stray byte) is refused by Save to
    // Excel naming the group, before any file dialog; no file is written and the
    // stored bytes stay. The first stored outline in the list is the one named.
    void exportRefusesUnkeptOutlines_data()
    {
        QTest::addColumn<QByteArray>("stored"); // SA_LATLNGS of group 3
        QTest::addColumn<QString>("message");   // its start
        QTest::newRow("UTF-8 text")
            << QStringLiteral("{\"name\":\"Café 🚦 구간\"}").toUtf8()
            << QStringLiteral("그룹 3(도곡로 축)의 저장된 영역 정보는 CP949가 아닌 UTF-8 텍스트(\"name\":\"Café 🚦 구간\"}\")"
                              "입니다. CP949로 읽으면 \"name\":\"Caf챕 \uFFFD");
        QTest::newRow("a stray byte")
            << QByteArray("{\"name\":\"\xFF\"}")
            << QStringLiteral("그룹 3(도곡로 축)의 저장된 영역 정보는 CP949 텍스트가 아니어서 엑셀에 그대로 옮길 수 "
                              "없습니다. 아무것도 저장하지 않았습니다.");
    }
    void exportRefusesUnkeptOutlines()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, message);
        QSqlQuery q(DM->Con());
        QVERIFY(q.prepare("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = :B WHERE SA_NO = 3"));
        q.bindValue(":B", stored);
        QVERIFY(q.exec());
        const QStringList before = StoredHex();
        QCOMPARE(before.value(2), QString::fromLatin1(stored.toHex().toUpper()));
        ScriptedMsgDlg boxes;
        TFormSaTool w;
        const QString file = FTmp.filePath("unkept.xlsx");
        QFile::remove(file);
        ScriptedFileDialog files;
        files.enqueue(file);
        QVERIFY(!w.actSaveToExcelExecute());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QVERIFY2(boxes.last().text.startsWith(message), qPrintable(boxes.last().text));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(StoredHex(), before);
    }

    // Stored bytes that are not CP949 list as U+FFFD; the outline tool's DB Insert
    // of that list is refused naming the group and the character, and the stored
    // bytes stay as they were (never "?").
    void invalidStoredBytesNotWrittenBack()
    {
        QString err;
        QVERIFY2(FDb.Run("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = X'7B226E616D65223A22FF227D' WHERE SA_NO = 3;", &err),
                 qPrintable(err));
        const QStringList before = StoredHex();
        ScriptedMsgDlg boxes;
        TFormSaTool w;
        QCOMPARE(w.OutlinesForTest().at(2).LatLngs, QStringLiteral("{\"name\":\"\uFFFD\"}"));
        boxes.enqueue(mrYes);
        QVERIFY(!w.actSaveToDBExecute());
        const QString expected = QStringLiteral("그룹 3: 문자 \"\uFFFD\"(U+FFFD)은(는) 데이터베이스의 문자 집합(CP949)에 "
                                                "없어 저장할 수 없습니다.");
        bool named = false;
        for (const TMsgDlgRequest &b : boxes.requests())
            named = named || b.text.contains(expected) || b.detail.contains(expected);
        QVERIFY2(named, qPrintable(boxes.last().text + " / " + boxes.last().detail));
        QCOMPARE(StoredHex(), before);
    }
};

QTEST_MAIN(TstWorkbookInterop)
#include "tst_workbook_interop.moc"
