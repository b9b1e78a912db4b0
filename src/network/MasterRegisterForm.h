#pragma once
// TfrmMasterRegister: the one window design of the priority-signal master
// registers (on-board units, priority intersections, road-side units): the
// register's grid, the buttons search, delete, save, export, add and close, and
// every row saved through the register's statements.
#include "network/PriorityRegisters.h"
#include "network/RegisterGridForm.h"

class TfrmMasterRegister : public TfrmRegisterGrid
{
    Q_OBJECT
public:
    TfrmMasterRegister(QWidget *owner, const QString &table, PriorityRegisters::TRegister reg);
    TGridView *gtvGrid = nullptr;
    PriorityRegisters::TRegister Register() const { return FRegister; }

protected:
    void Load() override;
    void SaveRow(const TGridRow &row) override;

private:
    PriorityRegisters::TRegister FRegister;
};
