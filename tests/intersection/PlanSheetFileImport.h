#pragma once
// The plan-sheet import of a file in one call on one connection, as the window runs
// it in steps (the reading and the stored names on a worker, the checking pass with
// its questions on the user-interface thread, the writing on a worker): a file that
// is no workbook gives Workbook and writes nothing.
#include "intersection/TcdvConfImport.h"

namespace TcdvConf {

inline TImportResult ImportWorkbookFile(QSqlDatabase db, const QString &file, const TImportFlags &flags,
                                        const TNameQuestion &confirmName)
{
    TImportBook book = ReadImportWorkbook(file, flags);
    const TImportResult named = ReadStoredNames(db, &book);
    if (!named.Ok())
        return named;
    const TImportResult checked = CheckImportBook(book, confirmName);
    if (!checked.Ok())
        return checked;
    return WriteImportBook(db, book, flags);
}

} // namespace TcdvConf
