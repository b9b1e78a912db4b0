#pragma once
// TAppEmergencyLocationForm: the stored positions of the application's devices in
// a period, merged per device; the page plays all tracks back, the grids list the
// devices and the positions of the chosen one. Reads the database only.
#include "network/AppEmergencyLocation.h"
#include "network/MapWindowFrame.h"

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSplitter;
class QTimeEdit;
class TGridView;
class TsiLangLinked;

class TAppEmergencyLocationForm : public TMapWindowFrame
{
    Q_OBJECT
public:
    explicit TAppEmergencyLocationForm(QWidget *owner = nullptr);
    ~TAppEmergencyLocationForm() override;

    QLineEdit *edtSearchValue = nullptr; // device name, upper case
    QDateEdit *edtFromYmd = nullptr;
    QTimeEdit *edtFromHms = nullptr;
    QDateEdit *edtToYmd = nullptr;
    QTimeEdit *edtToHms = nullptr;
    QAction *actSearch = nullptr;
    QAction *actClose = nullptr;
    QLabel *spStatus = nullptr;
    QSplitter *SplitterClient = nullptr;
    QSplitter *SplitterSub = nullptr;
    TGridView *gtvAppEmergency = nullptr;
    TGridView *gtvAppEmergencyLog = nullptr;

    const TDeviceLocations &Locations() const { return FLocations; }
    void actSearchUpdate();
    void ShowCounts();
    void LoadPositions(const QString &imei);

public slots:
    void actSearchExecute();

private:
    void RunScript(const QString &script);
    void Retranslate();
    TDeviceLocations FLocations;
    TsiLangLinked *FLang = nullptr;
};
