#pragma once
// The plan-sheet window's import as an operator runs it: every table chosen,
// the workbook picked in the file dialog.
#include <QList>
#include <QString>
#include <functional>

#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "intersection/untTCDV_Conf.h"

struct TWindowImport
{
    int Boxes = 0;           // message boxes shown
    TMsgDlgRequest Last;     // the last of them
    bool Imported = false;   // the window reported an import
};

// `answer` (optional) answers the boxes it takes (a result >= 0), as
// ScriptedMsgDlg::setResponderForTest does.
inline TWindowImport ImportFromWindow(const QString &path,
                                      const std::function<int(const TMsgDlgRequest &)> &answer = {})
{
    TWindowImport result;
    TfrmTCDV_Conf w(nullptr);
    ScriptedMsgDlg boxes;
    if (answer)
        boxes.setResponderForTest(answer);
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
