#pragma once
// The main window as the transfer windows see it: counts the parameters-changed
// requests they ask it for.
#include <QWidget>

#include "core/windows/MainContracts.h"

class TCountingMain : public QWidget, public IMainWindow, public IHostRequests
{
public:
    int Asked = 0;
    QWidget *MainWidget() override { return this; }
    IMapBridge *MapBridge() const override { return nullptr; }
    void LocateSA(int) override {}
    void LocateTCDV(int) override {}
    bool RequestParamsChanged() override
    {
        ++Asked;
        return true;
    }
};
