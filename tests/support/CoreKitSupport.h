#pragma once
// Helpers of the grid kit's tests: a program folder with settings for a test
// database, the data module on it, the language file, and reading a written
// workbook back with an independent reader (python3-openpyxl).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/services/FileDialogService.h"

namespace CoreKit {

// Loads the joined language file of the build (Korean active).
using TestConsole::LoadLanguage;

// A program folder whose settings point at test database `db`, and a data module on it
// (installed as DM for the lifetime of the object).
struct TDataModule
{
    TestConsole::Folder dir;
    std::unique_ptr<TDM> dm;
    bool ok = false;

    explicit TDataModule(const QString &db) : dir(db)
    {
        dm = std::make_unique<TDM>(dir.path(), "signal-console");
        DM = dm.get();
        ok = dm->DataModuleCreate();
        SetDialogFolder(dir.path());
    }
    ~TDataModule()
    {
        if (DM == dm.get())
            DM = nullptr;
    }
};

// The python that has openpyxl (the system one; a user's python may lack it).
inline QString Python()
{
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Every row of a sheet of a workbook (the first unless told, counted from 0) as
// openpyxl reads it, each cell through the script's function t(v) (defined by
// `cellText`). Empty list on failure (warned).
inline QList<QStringList> ReadXlsxCells(const QString &file, const char *cellText, int sheet = 0)
{
    const QString script = QStringLiteral("import json, sys, openpyxl\n"
                                          "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[int(sys.argv[2])]\n")
        + QString::fromLatin1(cellText)
        + QStringLiteral("print(json.dumps([[t(c) for c in r] for r in ws.iter_rows(values_only=True)], ensure_ascii=False))\n");
    QProcess p;
    p.start(Python(), {"-c", script, file, QString::number(sheet)});
    if (!p.waitForFinished(TestDb::kProgramWaitMs) || p.exitCode() != 0) {
        qWarning("openpyxl: %s", p.readAllStandardError().constData());
        return {};
    }
    QList<QStringList> rows;
    const QJsonArray arr = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (const auto &r : arr) {
        QStringList row;
        for (const auto &c : r.toArray())
            row << c.toString();
        rows << row;
    }
    return rows;
}

// Every row of the first sheet of a workbook, each cell as text (numbers without
// a fractional part as integers), read by openpyxl. Empty list on failure (warned).
inline QList<QStringList> ReadXlsx(const QString &file)
{
    return ReadXlsxCells(file, "def t(v):\n"
                               "    if v is None: return ''\n"
                               "    if isinstance(v, bool): return str(v)\n"
                               "    if isinstance(v, (int, float)):\n"
                               "        return str(int(v)) if float(v).is_integer() else repr(float(v))\n"
                               "    return str(v)\n");
}

// The same with the kind of each cell: "n:<number>" for a number, "s:<text>" for a
// text, "" for an empty cell.
inline QList<QStringList> ReadXlsxTyped(const QString &file, int sheet = 0)
{
    return ReadXlsxCells(file, "def t(v):\n"
                               "    if v is None: return ''\n"
                               "    if isinstance(v, (int, float)) and not isinstance(v, bool):\n"
                               "        return 'n:' + (str(int(v)) if float(v).is_integer() else repr(float(v)))\n"
                               "    return 's:' + str(v)\n",
                         sheet);
}

// Every sheet of a workbook read back independently: {"active": index of the active
// sheet, "sheets": [[title, rows of cell texts, pictures], ...]}, each picture its
// name and its two-cell anchor from the package's drawing XML (row, col, rowOff,
// colOff of both corners, counted from 0; openpyxl drops pictures without PIL).
// An empty object on failure (warned).
inline QJsonObject ReadWorkbook(const QString &file)
{
    static const char *script =
        "import json, sys, zipfile, re, posixpath, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "out = {'active': wb.worksheets.index(wb.active), 'sheets': []}\n"
        "def pics(i):\n"
        "    rels = 'xl/worksheets/_rels/sheet%d.xml.rels' % (i + 1)\n"
        "    if rels not in z.namelist(): return []\n"
        "    res = []\n"
        "    for t in re.findall(r'Target=\"([^\"]*drawing[0-9]+\\.xml)\"', z.read(rels).decode()):\n"
        "        d = z.read(posixpath.normpath(posixpath.join('xl/worksheets', t))).decode()\n"
        "        for a in re.findall(r'<xdr:twoCellAnchor.*?</xdr:twoCellAnchor>', d, re.S):\n"
        "            num = lambda tag: [int(v) for v in re.findall(r'<xdr:%s>(-?[0-9]+)</xdr:%s>' % (tag, tag), a)]\n"
        "            name = re.findall(r'<xdr:cNvPr id=\"[0-9]+\" name=\"([^\"]*)\"', a)\n"
        "            res.append([name[0] if name else ''] + [x for p in zip(num('row'), num('col'), num('rowOff'), num('colOff')) for x in p])\n"
        "    return res\n"
        "for i, ws in enumerate(wb.worksheets):\n"
        "    rows = [[('' if v is None else str(v)) for v in r] for r in ws.iter_rows(values_only=True)]\n"
        "    out['sheets'].append([ws.title, rows, pics(i)])\n"
        "print(json.dumps(out, ensure_ascii=False))\n";
    QProcess p;
    p.start(Python(), {"-c", QString::fromLatin1(script), file});
    if (!p.waitForFinished(TestDb::kProgramWaitMs) || p.exitCode() != 0) {
        qWarning("openpyxl: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace CoreKit
