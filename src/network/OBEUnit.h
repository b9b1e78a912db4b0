#pragma once
// TOBEForm: the register of the on-board units of priority vehicles (SCS_M_OBE).
#include "network/MasterRegisterForm.h"

class TOBEForm : public TfrmMasterRegister
{
    Q_OBJECT
public:
    explicit TOBEForm(QWidget *owner = nullptr);
};
