#pragma once
// TfrmSignalStepCodeIndex: the signal-step code table beside the TOD plan
// editor. It lists the thirteen lamp codes with what they do for the
// controller type shown and writes a chosen code into the selected cells of the
// ring grid the operator entered last; the editor is handed over at creation.
#include <QList>

#include "core/frames/untBase.h"
#include "foundation/TypeUnit.h"

class QAction;
class TGridModel;
class TGridView;
class TTodMapPages;

class TfrmSignalStepCodeIndex : public TfrmBase
{
    Q_OBJECT
public:
    TfrmSignalStepCodeIndex(QWidget *owner, TTodMapPages *editor);

    void SetTCDV_LC_TYPE(TLcTypeEx value);
    TLcTypeEx TCDV_LC_TYPE() const { return FLCType; }
    // The action of a code (0x00 .. 0x80), nullptr for another number.
    QAction *CodeActionForTest(int code) const;
    TGridModel *CodeModelForTest() const { return FModel; }
    TGridView *gtvCodeTable = nullptr;

    // Writes the code of an action into the focused ring's selected cells.
    void actCodeExecute(int code);
    // A click on a description cell presses its row's button when it is enabled.
    void CellClicked(int row, int col);

private:
    TTodMapPages *FEditor;
    TGridModel *FModel;
    QList<QAction *> FActions;
    TLcTypeEx FLCType = lctNone;
};
