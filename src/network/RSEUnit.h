#pragma once
// TRSEForm: the register of the road-side units (SCS_M_RSE); the IP address cell
// takes only four numbers 0 to 255 joined by points, a port of 0 shows empty.
#include "network/MasterRegisterForm.h"

class TRSEForm : public TfrmMasterRegister
{
    Q_OBJECT
public:
    explicit TRSEForm(QWidget *owner = nullptr);
};
