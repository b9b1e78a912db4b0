#pragma once
// TfrmEventHistory: the events the centre server logs for intersections, groups and
// detectors and the operator actions the console logs, over a period, in five tabs,
// each a history search frame (THistoryPanel) with its own SQL state, numbers and
// bound values. The intersection and main-events tabs colour the rows of code 33's
// communication-failure, flashing and power texts.
#include <QColor>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryQuery.h"
#include "history/HistorySql.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TWindowCore;

class TfrmEventHistory : public QWidget, public THistoryBar
{
    Q_OBJECT
public:
    explicit TfrmEventHistory(QWidget *owner = nullptr);

    // Presets the group tabs to one group (each tab whose combo shows a group scope).
    void SA_ID(int saId);
    // Presets every tab to one intersection (the group tab to its group).
    void TCDV_ID(int tcdvId);

    void SetSA_ID1(int v);
    void SetSA_ID2(int v);
    void SetTCDV_ID2(int v);
    void SetTCDV_ID3(int v);
    void SetSA_ID4(int v);
    void SetTCDV_ID4(int v);
    void SetSA_ID5(int v);
    void SetTCDV_ID5(int v);

    // The panel of a tab by its index (1 to 5) and the active tab's index.
    THistoryPanel *Panel(int tab) const { return FPanels.value(tab); }
    int ActiveTab() const;
    // The page of a tab index.
    static int PageOfTab(int tab);
    // Runs the search of the active tab (btnSearch).
    void Search();
    void Export();
    // The proposed export name: caption(tab caption).
    QString ExportName() const;
    // The background of a row of a colouring tab (invalid: none).
    QColor RowColour(int tab, int row) const;
    // Code 33's texts that select the colours (read when the window is shown).
    QString CommunicationFailStrForTest() const { return FCommunicationFailStr; }
    QString FlashStrForTest() const { return FFlashStr; }
    QString PowerFailStrForTest() const { return FPowerFailStr; }

    QTabWidget *pclHistoryEvent = nullptr;
    QComboBox *cbxDataType1 = nullptr, *cbxDataType2 = nullptr, *cbxDataType4 = nullptr;
    QComboBox *cbxDataType1_2 = nullptr, *cbxDataType2_2 = nullptr, *cbxDataType4_2 = nullptr;
    QComboBox *cbxUserType4 = nullptr;
    QLineEdit *edtUSER_ID4 = nullptr;
    QGroupBox *grpDataType5 = nullptr;
    QList<QCheckBox *> chkDataType5;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void BuildTab(int tab, const QString &sheet);
    void FillSearchTypes();
    void FillCodes(QComboBox *combo, int tab);
    void DataTypeChange(int tab);
    void FillDetails(int tab, int code);
    void ApplyScope(int tab);
    bool Compose(int tab, THistorySearch *search);
    TEventScope Scope(int tab) const;
    QComboBox *CodeCombo(int tab) const;
    QComboBox *DetailCombo(int tab) const;
    int StoredNumber(int tab, TEventScope scope) const;
    // The number of a tab through the setter of its scope (Enter in the number edit).
    void SetScopeNumber(int tab, int n);
    void LoadColourTexts();
    void UpdateActions();
    void Retranslate();

    TWindowCore *FCore = nullptr;
    QMap<int, THistoryPanel *> FPanels;
    int FSA_ID1 = 0, FSA_ID2 = 0, FTCDV_ID2 = 0, FTCDV_ID3 = 0, FSA_ID4 = 0, FTCDV_ID4 = 0, FSA_ID5 = 0,
        FTCDV_ID5 = 0;
    QString FCommunicationFailStr, FPowerFailStr, FFlashStr;
    bool FShownOnce = false;
};

