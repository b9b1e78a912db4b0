#pragma once
// The UPS page of the controller database window ("UPS"): the status of the
// controller's uninterruptible power supply (17 rows), its vendor (7 rows) and
// the control command (bypass method and test mode), each read or sent through
// the transfer executor (220/221). SystemInfoRows.h holds what the rows show.
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class TGridModel;
class TGridView;
class TTransferExecutor;

class TUpsPage : public QWidget
{
    Q_OBJECT
public:
    TUpsPage(TTransferExecutor *executor, std::function<int()> lcNo, QWidget *parent = nullptr);

    QAction *actUPSStatusUpload = nullptr;
    QAction *actUPSVendorUpload = nullptr;
    QAction *actUPSControlExecute = nullptr;
    QAction *actUPSStatusInit = nullptr;
    QComboBox *icbByPassMethod = nullptr;
    QComboBox *icbTestMode = nullptr;
    QLabel *lblUPSControlResult = nullptr;

    QStringList StatusValuesForTest() const;
    QStringList VendorValuesForTest() const;
    // Another controller chosen: the status, vendor and control result emptied.
    void ClearControllerSide();

public slots:
    void actUPSStatusUploadExecute();
    void actUPSVendorUploadExecute();
    void actUPSControlExecuteExecute();
    void actUPSStatusInitExecute();
    void Retranslate();

private:
    bool Run(QObject *sender, const QString &caption, const std::function<void()> &clearView,
             const std::function<void()> &clearData, const std::function<void()> &onSuccess, int frameKind,
             quint8 control = 0);
    TTransferExecutor *FExecutor;
    std::function<int()> FLcNo;
    TGridModel *FStatus = nullptr;
    TGridModel *FVendor = nullptr;
    TGridView *gtvUPSStatus = nullptr;
    TGridView *gtvUPSVendor = nullptr;
};
