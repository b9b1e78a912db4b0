#pragma once
// Reads a written workbook back the way a spreadsheet user sees it: every sheet
// by name with its rows' cells as text, through openpyxl (whole numbers without
// a decimal point, empty cells as ""). An empty list when it cannot be read.
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "CoreKitSupport.h"

namespace WorkbookSheets {

using TSheet = QPair<QString, QList<QStringList>>;

inline QList<TSheet> ReadSheets(const QString &file)
{
    static const char *script =
        "import json, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "def t(v):\n"
        "    if v is None: return ''\n"
        "    if isinstance(v, float) and v.is_integer(): return str(int(v))\n"
        "    return str(v)\n"
        "print(json.dumps([[ws.title, [[t(c) for c in r] for r in ws.iter_rows(values_only=True)]]"
        " for ws in wb.worksheets], ensure_ascii=False))\n";
    QProcess p;
    p.start(CoreKit::Python(), {"-c", script, file});
    if (!p.waitForFinished(TestDb::kProgramWaitMs) || p.exitCode() != 0) {
        qWarning("openpyxl: %s", p.readAllStandardError().constData());
        return {};
    }
    QList<TSheet> sheets;
    for (const auto &s : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QList<QStringList> rows;
        for (const auto &r : s.toArray().at(1).toArray()) {
            QStringList row;
            for (const auto &c : r.toArray())
                row << c.toString();
            rows << row;
        }
        sheets.append({s.toArray().at(0).toString(), rows});
    }
    return sheets;
}

} // namespace WorkbookSheets
