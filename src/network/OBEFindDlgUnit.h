#pragma once
// TOBEFindDlgForm: the on-board units in use (SCS_M_OBE); the row of the unit
// given as SearchValue is focused when shown; OK hands the focused row's values.
#include <QVariant>

#include "core/grid/GridControllerUnit.h"
#include "core/frames/untBase.h"

class TOBEFindDlgForm : public TfrmBase
{
    Q_OBJECT
public:
    explicit TOBEFindDlgForm(QWidget *owner = nullptr);

    TGridView *gtvGrid = nullptr;
    QAction *actSelect = nullptr;

    void SetSearchValue(const QVariant &v) { FSearchValue = v; }
    // The focused row's OBE_ID, PLATE_NO, COMPANY_NAME, COMPANY_ADDR (four empty
    // texts when no row is focused).
    QVariantList SelectedData() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TGridController *FGridController = nullptr;
    QVariant FSearchValue;
};
