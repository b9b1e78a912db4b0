#pragma once
// A main window as the windows it opens see it, with a live state set the test
// fills (the positions and records of the intersections in use).
#include <QWidget>

#include "centrelink/RC2MMIUnit.h"
#include "core/windows/MainContracts.h"

class TLiveSetMainWindow : public QWidget, public IMainWindow, public ILiveState
{
public:
    TLC_INFO_SET Set;
    QWidget *MainWidget() override { return this; }
    const TLC_INFO_SET *LiveLcInfoSet() const override { return &Set; }
    IMapBridge *MapBridge() const override { return nullptr; }
    void LocateSA(int) override {}
    void LocateTCDV(int) override {}
};
