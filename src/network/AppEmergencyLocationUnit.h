#pragma once
// TAppEmergencyLocationForm: the stored positions of the application's devices in
// a period, merged per device; the page plays all tracks back, the grids list the
// devices and the positions of the chosen one. Reads the database only.
#include "network/AppEmergencyLocation.h"
#include "network/EmergencyMapWindow.h"

class TAppEmergencyLocationForm : public TEmergencyMapForm
{
    Q_OBJECT
public:
    explicit TAppEmergencyLocationForm(QWidget *owner = nullptr);

    const TDeviceLocations &Locations() const { return *FLocations; }
    void LoadPositions(const QString &imei);

public slots:
    void actSearchExecute() override;

private:
    void SearchDone(AppEmergencyLocation::TPlaybackSearch &result);
    // Runs (*parts)[next] in the page and the rest on later turns of the event loop;
    // each part is let go once it has been handed over.
    void HandOver(const std::shared_ptr<QStringList> &parts, int next);
    // Lists the devices of FLocations, the one of `imei` (else the first) focused.
    void ShowDevices(const QString &imei);
    // The devices of the last search.
    std::shared_ptr<TDeviceLocations> FLocations = std::make_shared<TDeviceLocations>();
    // What a search replaces, shown again when it fails: the devices, the one
    // focused and the status pane.
    struct TShown
    {
        std::shared_ptr<TDeviceLocations> Locations;
        QString Imei;
        QString Status;
    } FBefore;
    bool FSearching = false;
};
