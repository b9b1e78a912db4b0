#pragma once
// TfrmPPCBoard: the priority-signal information in two pages, each with its own
// buttons: the agencies that own priority vehicles (code, emergency or bus,
// description) and the priority list of one intersection (or of all while "All"
// is ticked): agency code, route or vehicle number (0 to 4294967295) and a
// description. Saves ask first; a repeated key is left to the database, which
// refuses it: the save is rolled back and every edit stays.
#include "network/PpcEntriesForm.h"

class QTabWidget;

class TfrmPPCBoard : public TfrmPpcEntries
{
    Q_OBJECT
public:
    explicit TfrmPPCBoard(QWidget *owner = nullptr);

    QTabWidget *pgcPPCBoard = nullptr;
    QWidget *tshPPCManager = nullptr;
    QWidget *tshPPC = nullptr;
    // Page 0: the agencies, with their own actions and controller.
    TGridView *gtvPPCManager = nullptr;
    QAction *actSearchManager = nullptr, *actAddManager = nullptr, *actDelManager = nullptr,
            *actSaveManager = nullptr, *actExportManager = nullptr, *actCloseManager = nullptr;
    TGridController *ManagerController() const { return FManager; }
    TGridModel *ManagerModel() const { return gtvPPCManager->GridModel(); }
    // Page 1: the base window's grid, number box and buttons.
    TGridView *gtvPPC = nullptr;

    // Page 1 checks its required cells only: a repeated key goes to the database.
    TRtnBoolStr Validate(TGridView *TableView, bool DuplicationCheck) override;

public slots:
    void SearchManagers();

protected:
    void Retranslate() override;
    void showEvent(QShowEvent *e) override;

private:
    void NameExports();
    TGridController *FManager = nullptr;
    bool FShown = false;
};
