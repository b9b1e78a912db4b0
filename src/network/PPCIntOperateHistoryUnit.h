#pragma once
// TPPCIntOperateHistoryForm: the priority controls the centre applied at the
// priority-signal intersections in a period (today by default), of all
// intersections or of the one picked, newest first, read-only, with export. The
// list is the history frame's: read block by block from where the last block
// ended, counted, sorted, filtered and exported on one state.
#include "core/frames/untBase.h"
#include "windowkit/HistoryPeriod.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;
class QTimeEdit;
class THistoryPanel;

class TPPCIntOperateHistoryForm : public TfrmBase
{
    Q_OBJECT
public:
    explicit TPPCIntOperateHistoryForm(QWidget *owner = nullptr);

    QLabel *lblSearchValue = nullptr;
    QLineEdit *edtSearchValue = nullptr;   // the intersection (empty: all)
    QAction *actPickSearchValue = nullptr; // its picker button (Ctrl+Enter)
    QAction *actClearSearchValue = nullptr; // its clear button, shown once an intersection is picked
    QLabel *lblSearchValueName = nullptr;
    QDateEdit *edtFromYmd = nullptr;
    QTimeEdit *edtFromHms = nullptr;
    QDateEdit *edtToYmd = nullptr;
    QTimeEdit *edtToHms = nullptr;
    QTableView *gtvGrid = nullptr; // the panel's grid
    QLabel *spStatus = nullptr;    // the panel's status pane

    // Shows the picked intersection (its name, the clear button).
    void SetSearchValue(int lcNo);

public slots:
    void actSearchExecute();
    void edtSearchValueButtonClick();
    void edtSearchValueAltBtnClick();

protected:
    void Retranslate() override;

private:
    void UpdateActions();
    THistoryPanel *FPanel = nullptr;
    THistoryPeriodBoxes FPeriod;
};
