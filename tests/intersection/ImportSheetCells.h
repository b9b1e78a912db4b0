#pragma once
// Workbooks for the plan-sheet import tests: sheets written cell by cell as text,
// a sheet carrying one value in every area the import reads, and the checksums
// of the tables an import writes (equal before and after: nothing was stored).
#include <QMap>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "CheckDb.h"
#include "core/workbook/XlsxReader.h"
#include "core/db/untDM.h"
#include "foundation/XlsxWriterLib.h"

namespace ImportSheetCells {

using TCells = QMap<QString, QString>; // "A1" -> text

// Writes one workbook, a sheet per entry, every cell as text.
inline bool WriteBook(const QString &path, const QList<TCells> &sheets)
{
    const TXlsxWriterApi *x = XlsxWriterApi();
    if (!x)
        return false;
    lxw_workbook *wb = x->workbook_new(path.toUtf8().constData());
    int n = 0;
    for (const TCells &cells : sheets) {
        lxw_worksheet *ws = x->workbook_add_worksheet(wb, QStringLiteral("S%1").arg(++n).toUtf8().constData());
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            int i = 0;
            while (i < it.key().size() && it.key()[i].isLetter())
                ++i;
            const int col = TXlsxReader::ColumnNumber(it.key().left(i)) - 1;
            const int row = it.key().mid(i).toInt() - 1;
            x->worksheet_write_string(ws, row, lxw_col_t(col), it.value().toUtf8().constData(), nullptr);
        }
    }
    return x->workbook_close(wb) == LXW_NO_ERROR;
}

// A sheet carrying one value in every area the import reads.
inline TCells Sheet(int lc, int sa, const QString &name, bool is2010 = true)
{
    return {{"Y3", QString::number(sa)}, {"AK3", QString::number(lc)}, {"AW3", name},
            {"AY38", "CI"}, {"AY40", "TRC"}, {"AY42", "2"}, {"AY44", is2010 ? "2010" : "2004"}, {"AY46", "4색"},
            // cycle rows 1 and 2 of plan 1, day plan 1 entry 1, week, special day 1
            {"C38", "120"}, {"C40", "140"}, {"C20", "07:30"}, {"I20", "2"},
            {"A16", "3"}, {"B16", "3"}, {"C16", "3"}, {"D16", "3"}, {"E16", "3"}, {"F16", "3"}, {"G16", "3"},
            {"AY20", "5"}, {"BA20", "5"}, {"BC20", "2"},
            // phase 1 rings A and B, phase 2 ring A
            {"S5", "1"}, {"S12", "5"}, {"X5", "2"},
            // time plan 1 row 1: offset, A1, B1
            {"G38", "10"}, {"J38", "40"}, {"J39", "45"},
            // reservation 1
            {"K15", "5"}, {"M15", "1"}, {"O15", "8"}, {"Q15", "08:00"}, {"S15", "09:30"}, {"U15", "4"}, {"Y15", "7"},
            // signal map class 1 ring A step 1
            {"E112", "10"}, {"BA112", "20"}, {"BE112", "Y"}};
}

inline const QStringList kTables = {"SCS_M_SAOPERATE", "SCS_M_SAAPLAN",  "SCS_M_SADPLAN",  "SCS_M_SAWPLAN",
                             "SCS_M_SAHPLAN",   "SCS_M_INTLC",    "SCS_M_INTPHASE", "SCS_M_INTTPLAN",
                             "SCS_M_INTFPLAN",  "SCS_M_INTSIGMAP"};

inline QMap<QString, QString> Checksums()
{
    QMap<QString, QString> sums;
    for (const QString &t : kTables) {
        QSqlQuery q(CheckDb::Connection());
        if (q.exec("CHECKSUM TABLE " + t + " EXTENDED") && q.next())
            sums[t] = q.value(1).toString();
    }
    return sums;
}

} // namespace ImportSheetCells
