#pragma once
// TfrmSA_HS_Join: the group merge and split history: one row per recorded merge or
// split of a group (SCS_L_SAMERGE), or the latest state of every group (SCS_T_SAMERGE).
#include <QPointer>

#include "history/SaHistoryBase.h"
#include "windowkit/HistoryQuery.h"

class TfrmSA_HS_Join : public TSaHistoryWindow
{
    Q_OBJECT
public:
    explicit TfrmSA_HS_Join(QWidget *owner = nullptr);

protected:
    THistorySearch Compose(bool current) override;
    void Retranslate() override;
};

