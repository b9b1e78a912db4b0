#pragma once
// TAppEmergencyProhibitionForm: the bands of the day in which the emergency-vehicle
// application may not operate (SCS_M_APP_PROHIBITION): start and end, each as hour
// and minute; a band may run across midnight. Each row keeps the band as loaded
// ("07:30:00,09:00:00"), by which it is updated or deleted.
#include "network/RegisterGridForm.h"

class TAppEmergencyProhibitionForm : public TfrmRegisterGrid
{
    Q_OBJECT
public:
    explicit TAppEmergencyProhibitionForm(QWidget *owner = nullptr);
    TGridView *gtvGrid = nullptr;

protected:
    void Load() override;
    TRtnBoolStr Validate(TGridView *TableView, bool DuplicationCheck) override;
    void SaveRow(const TGridRow &row) override;
};
