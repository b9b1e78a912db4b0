#pragma once
// TFormTcdvOffsetInfo: the offsets of one plan number of every intersection of
// a group (or of all), one column per split index, on the grid editor frame.
// The logic lives in plans/OffsetInfoUnit.h; the window connects the group box,
// the "All" box, the plan number, the row copy, paste and clear and the save,
// which asks no question and raises no refresh flag.
#include "core/frames/untBaseGrid.h"
#include "plans/OffsetInfoUnit.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class TFormTcdvOffsetInfo : public TfrmBaseGrid
{
    Q_OBJECT
public:
    explicit TFormTcdvOffsetInfo(QWidget *owner = nullptr);

    QLabel *lblSa = nullptr;
    QLineEdit *edtSa = nullptr;
    QLabel *lblSaName = nullptr;
    QCheckBox *cbxAllTCDV = nullptr;
    QLabel *lblPlanIndex = nullptr;
    QLineEdit *edtTcdvPlanIndex = nullptr;
    QAction *actCopy = nullptr;
    QAction *actPaste = nullptr;
    QAction *actClear = nullptr;

    void SetSaID(int value) { SetSA_ID(value); }
    // The plan number of the rows (1..10).
    int PlanIndexForTest() const { return FPlan; }
    // Loads count: searches run (tests see whether an Enter searched).
    int SearchCountForTest() const { return FSearches; }

public slots:
    bool actSaveNoQuestion();
    void cbxAllTCDVClick();
    // Enter in the plan-number edit: 1..10 is kept and searched, anything else
    // restores the number kept before without a search.
    void edtTcdvPlanIndexEnter();
    void edtTcdvPlanIndexExit();
    void actCopyExecute();
    void actPasteExecute();
    void actClearExecute();

protected:
    void Load() override;
    void SaveRow(const TGridRow &row) override;
    void Retranslate() override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void ShowPlan();
    int FPlan = 1;
    int FSearches = 0;
};
