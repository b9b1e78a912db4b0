#pragma once
// The plan-sheet import of a file in one call, as the window runs it in two (the
// reading on a worker, the storing on the user-interface thread): a file that is no
// workbook gives Workbook and writes nothing.
#include "intersection/TcdvConfImport.h"

namespace TcdvConf {

inline TImportResult ImportWorkbookFile(QSqlDatabase db, const QString &file, const TImportFlags &flags,
                                        const TNameQuestion &confirmName)
{
    return StoreImportBook(db, ReadImportWorkbook(file, flags), flags, confirmName);
}

} // namespace TcdvConf
