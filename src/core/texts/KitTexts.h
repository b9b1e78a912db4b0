#pragma once
// The data module's translated texts as the kit's windows read them: the field of
// DM when the data module exists, else the text of its key in the [TDM] table
// (windows and tests that run without a data module still show the right words).
#include "core/workbook/XlsxReader.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

// KitText(&TDM::T_SaveQryMsg): DM->T_SaveQryMsg, or [TDM] strSaveQryMsg.
inline QString KitText(QString TDM::*field, const QString &key)
{
    if (DM)
        return DM->*field;
    return siText(QStringLiteral("TDM"), key);
}
#define KIT_T(name) KitText(&TDM::name, QStringLiteral("str") + QStringLiteral(#name).mid(2))
// The application title of every box.
inline QString KitAppTitle()
{
    if (DM && !DM->G_APP_TITLE.isEmpty())
        return DM->G_APP_TITLE;
    return siText(QStringLiteral("TDM"), QStringLiteral("strAPP_TITLE"));
}

// A workbook the reader refused, as the operator reads it ([TXlsxReader] texts:
// %1 the file, %2 the bound, %3 the part); the reader's own words when the
// language file lacks the text.
inline QString XlsxRefusalText(const QString &fileName, const TXlsxRefusal &refusal)
{
    static const char *const keys[] = {nullptr,          "strRowLimit",  "strColumnLimit", "strEntryLimit",
                                       "strWorkbookLimit", "strItemLimit", "strSheetLimit",  "strDamaged",
                                       "strCancelled",     "strEntriesLimit"};
    const char *key = keys[refusal.Kind];
    if (!key)
        return QString();
    const QString format = siText(QStringLiteral("TXlsxReader"), QString::fromLatin1(key));
    if (format == QLatin1String(key))
        return TXlsxReader::RefusalText(fileName, refusal);
    const qint64 limit = refusal.Kind == TXlsxRefusal::EntrySize || refusal.Kind == TXlsxRefusal::WorkbookSize
                             ? refusal.Limit / (1024 * 1024)
                             : refusal.Limit;
    QString text = format;
    return text.replace(QLatin1String("%1"), fileName)
        .replace(QLatin1String("%2"), QString::number(limit))
        .replace(QLatin1String("%3"), refusal.Part);
}

// Where a workbook's cell is, as a refusal names it ([TWorkbookCell] strWhere:
// the file, the sheet, the cell).
inline QString WorkbookCellWhere(const QString &fileName, const QString &sheet, const QString &cell)
{
    return siText(QStringLiteral("TWorkbookCell"), QStringLiteral("strWhere")).arg(fileName, sheet, cell);
}
// Where a refusal of a whole sheet is ([TWorkbookCell] strWhereSheet: the file, the
// sheet).
inline QString WorkbookSheetWhere(const QString &fileName, const QString &sheet)
{
    return siText(QStringLiteral("TWorkbookCell"), QStringLiteral("strWhereSheet")).arg(fileName, sheet);
}
// Where a name a workbook lacks is looked for ([TWorkbookCell] strWhereName: the
// file, the defined name).
inline QString WorkbookNameWhere(const QString &fileName, const QString &name)
{
    return siText(QStringLiteral("TWorkbookCell"), QStringLiteral("strWhereName")).arg(fileName, name);
}
// A formula cell without a stored result (TXlsxReader::NoResult), refused.
inline QString WorkbookNoResultText()
{
    return siText(QStringLiteral("TWorkbookCell"), QStringLiteral("strNoResult"));
}
// A cell holding an error value (TXlsxReader::ErrorValue; `value` as the cell shows
// it, "#N/A"), refused.
inline QString WorkbookErrorValueText(const QString &value)
{
    return siText(QStringLiteral("TWorkbookCell"), QStringLiteral("strErrorValue")).arg(value);
}
