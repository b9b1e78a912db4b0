#pragma once
// TfrmSA_HS_Sgnl: the group signal-operation history: one row per recorded change of
// a group's operating state (SCS_L_SAOPERATE), or the latest state of every group
// (SCS_T_SAOPERATE), in a banded grid (basic information, NOW, TOD, TRC, MAN).
#include <QPointer>

#include "history/SaHistoryBase.h"
#include "windowkit/HistoryQuery.h"

class TfrmSA_HS_Sgnl : public TSaHistoryWindow
{
    Q_OBJECT
public:
    explicit TfrmSA_HS_Sgnl(QWidget *owner = nullptr);
    // caption(number)_yyyyMMdd
    QString ExportName() const override;

protected:
    THistorySearch Compose(bool current) override;
    void Retranslate() override;
};

