#pragma once
// The SD extended command page of the controller database window
// ("확장명령(SD)"): the controls of the 17-byte extended command block in the
// group "확장명령", its download (98/99, after the download question) and upload
// (100/101) through the transfer executor, and the reset of the controls.
// ExtCmdHistory.h holds the block's layout (BuildExtCmd, DisplayExtCmd).
#include <QList>
#include <QWidget>

#include <functional>

#include "transfer/ExtCmdHistory.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TTransferExecutor;

class TExtCmdPage : public QWidget
{
    Q_OBJECT
public:
    // lcNo gives the window's controller when a run starts.
    TExtCmdPage(TTransferExecutor *executor, std::function<int()> lcNo, QWidget *parent = nullptr);
    // The window's question before a download (it names the controller when the
    // number box held another number); without it the page asks its own.
    void SetDownloadQuestion(std::function<bool()> ask) { FDownloadQuestion = std::move(ask); }

    QAction *actExtCmdDownload = nullptr;
    QAction *actExtCmdUpload = nullptr;
    QAction *actExtCmdReset = nullptr;
    QComboBox *cbxExtCmd15 = nullptr;

    // The buttons of the three actions: the window enables them with its other
    // transfer buttons (while nothing runs and a controller is chosen).
    QList<QPushButton *> Buttons() const { return FButtons; }

    // What the controls hold, and the controls set from a block (cmd15 selects no
    // item when its value is none of the items).
    ExtCmd::TControls Controls() const;
    void BuildExtCmd();
    void DisplayExtCmd();

    // Another controller chosen: the controls show the zeroed command block.
    void ClearControllerSide();

public slots:
    void actExtCmdDownloadExecute();
    void actExtCmdUploadExecute();
    void actExtCmdResetExecute();
    void Retranslate();

private:
    bool CanRun() const;
    QSpinBox *NumberEdit(const QString &name, int maximum);
    QCheckBox *CheckBox(const QString &name);
    TTransferExecutor *FExecutor;
    std::function<int()> FLcNo;
    std::function<bool()> FDownloadQuestion;
    QGroupBox *gbxExtCmd = nullptr;
    QGroupBox *gbxExtCmd14 = nullptr;
    QSpinBox *ExtCmdSpin[8] = {};
    QCheckBox *ExtCmd09[4] = {};
    quint8 FCmd09Kept = 0; // cmd09 bits 4-7 of the block last shown
    QCheckBox *ExtCmd10[8] = {};
    QCheckBox *ExtCmd11[8] = {};
    QCheckBox *ExtCmd14[8] = {};
    QCheckBox *ExtCmd16[8] = {};
    QCheckBox *ExtCmd17[8] = {};
    QSpinBox *ExtCmd12_1 = nullptr;
    QSpinBox *ExtCmd12_5 = nullptr;
    QSpinBox *ExtCmd13_1 = nullptr;
    QSpinBox *ExtCmd13_4 = nullptr;
    QSpinBox *ExtCmd13_7 = nullptr;
    QList<QLabel *> FLabels;
    QList<QPushButton *> FButtons;
};
