#pragma once
// The plan-sheet window's import as an operator runs it: every table chosen,
// the workbook picked in the file dialog.
#include <QList>
#include <QString>

#include "core/FileDialogService.h"
#include "core/Quorval.h"
#include "intersection/untTCDV_Conf.h"

struct TWindowImport
{
    int Boxes = 0;           // message boxes shown
    TMsgDlgRequest Last;     // the last of them
    bool Imported = false;   // the window reported an import
};

inline TWindowImport ImportFromWindow(const QString &path)
{
    TWindowImport result;
    TfrmTCDV_Conf w(nullptr);
    ScriptedMsgDlg boxes;
    ScriptedFileDialog files;
    w.ChooseTables = [](QList<quint8> *selection) {
        *selection = QList<quint8>(11, 1);
        return true;
    };
    w.OnImported = [&result] { result.Imported = true; };
    files.enqueue(path);
    w.actImportExecute();
    result.Boxes = boxes.count();
    if (result.Boxes > 0)
        result.Last = boxes.last();
    return result;
}
