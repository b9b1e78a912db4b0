#pragma once
// TFormTcdvForceTod: the three forced TOD plans ("예약1".."예약3") of every
// intersection of a group. The group list on the left chooses the group; each
// page holds one grid with a record per member. The logic (loading, sums, row
// tools, the save over the three pages) lives in plans/ForceTodUnit.h. The
// window's edit session holds the three pages: the save asks no question and
// raises no refresh flag, a failed save keeps every edit, and closing or
// another group with unsaved edits asks first ("strNotSaved").
#include "core/frames/EditSession.h"
#include "core/grid/GridControllerUnit.h"
#include "core/frames/untBase.h"
#include "plans/ForceTodUnit.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TFormTcdvForceTod : public TfrmBase
{
    Q_OBJECT
public:
    explicit TFormTcdvForceTod(QWidget *owner = nullptr);
    ~TFormTcdvForceTod() override;

    TGridView *gtvSAList = nullptr;
    QLabel *lblSAList = nullptr;
    QLabel *lblSA = nullptr;
    QLineEdit *edtSA = nullptr;
    QLabel *lblSA_NAME = nullptr;
    QTabWidget *pgcForcePlan = nullptr;
    QList<TGridView *> gtvGridPlans;             // pages 1..3 at 0..2
    QList<TGridController *> FGridControllers;   // in page order
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;
    QAction *actCopy = nullptr;
    QAction *actPaste = nullptr;
    QAction *actClear = nullptr;

    int SaID() const { return FSaId; }
    // Focuses the list row of the group (which loads it); a number not in the
    // list changes nothing more.
    void SetSaID(int value);
    ForceTod::TForceTodPlans &Plans() { return FPlans; }
    TGridModel *SAListForTest() const { return FSAList; }
    // The grid of the active page.
    TGridView *ActiveGrid() const;
    bool Edited() const;
public slots:
    bool actSaveExecute();
    void actCopyExecute();
    void actPasteExecute();
    void actClearExecute();
    // Focuses the list row of a group number.
    void LocateSA(int saNo);

protected:
    void Retranslate() override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void LoadSAList();
    void ShowReadFailure(const QSqlError &error);
    void ApplyBandParts(TGridView *grid);
    void GroupFocused(int rec);
    void AfterLoad();
    void UpdateActions();
    void PickSA();
    ForceTod::TForceTodPlans FPlans;
    ForceTod::TForceSaveResult FLastSave;
    TGridModel *FSAList = nullptr;
    int FSaId = 0;
    bool FLoading = false;
};
