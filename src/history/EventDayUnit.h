#pragma once
// TEventDayForm: how often each intersection event occurred per day
// (SCS_S_EVENTDAY), for one intersection or all, a range of whole days, and
// optionally one event code and one detail value. Setting the intersection searches.
#include <QPointer>

#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryQuery.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class TEventDayForm : public THistoryWindow
{
    Q_OBJECT
public:
    explicit TEventDayForm(QWidget *owner = nullptr);

    // The intersection (0: all); searches at once.
    void SetTCDV_ID(int tcdvId);
    int TCDV_ID() const { return FTCDV_ID; }

    QComboBox *cbxEventCode = nullptr;
    QLineEdit *edtEventDetailCode = nullptr;
    QToolButton *btnEventDetail = nullptr;
    QToolButton *btnEventDetailClear = nullptr;
    QToolButton *btnTcdvClear = nullptr;
    QLabel *lblEventDetailName = nullptr;

    // Opens the detail picker of the chosen event code.
    void PickDetail();

protected:
    void Retranslate() override;

private:
    void FillCodes();
    void EventCodeChange();
    bool Compose(THistorySearch *search);

    int FTCDV_ID = 0;
};

