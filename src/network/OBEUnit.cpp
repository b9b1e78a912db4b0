/*
 * A master register form fixed to the Obe priority register.
 */
#include "network/OBEUnit.h"

TOBEForm::TOBEForm(QWidget *owner) : TfrmMasterRegister(owner, QStringLiteral("TOBEForm"), PriorityRegisters::TRegister::Obe)
{
    setObjectName(QStringLiteral("OBEForm"));
    InitLanguage();
}
