#pragma once
// The common extended command page of the controller database window
// ("확장명령(공통)"): the catalogue of SCS_M_COMMON, the items of the focused
// command (SCS_M_COMMON_DETAIL), and the runs of a command through the transfer
// executor (206/207) with the reply's values shown in the item grid
// (CommonCmd.h holds the frame and the reply rules).
#include <QWidget>

#include <functional>

class QAction;
class TGridModel;
class TGridView;
class TTransferExecutor;

class TCommonCmdPage : public QWidget
{
    Q_OBJECT
public:
    // lcNo gives the window's controller when a command runs.
    TCommonCmdPage(TTransferExecutor *executor, std::function<int()> lcNo, QWidget *parent = nullptr);

    QAction *actCommonCmd = nullptr;
    QAction *actCommonCmdGetAfterSet = nullptr;
    TGridView *gtvGridCommonCmd = nullptr;
    TGridView *gtvGridCommonCmdDetail = nullptr;

    // Loads the catalogue (when the tab set of a controller is arranged).
    void LoadCatalogue();
    int CommandCountForTest() const;
    void FocusCommand(int rec);
    // The item grid's values (row order) and one value as the operator types it.
    QStringList ItemValues() const;
    QStringList ItemNames() const;
    void SetItemValueForTest(int row, const QString &value);

    // One run of a command; true when the run was handed to the executor (not the
    // controller's answer). An oversized frame is refused with a message: nothing sent.
    bool ExecuteCommonCommand(QObject *Sender, const QString &ACmd, const QString &ADesc, int AAction,
                              int AItemCnt, int ASizeEach, int ADataType);
    // The result of the last run handed over.
    bool LastRunOkForTest() const { return FLastRunOk; }

public slots:
    void actCommonCmdExecute();
    void actCommonCmdGetAfterSetExecute();
    void Retranslate();

private:
    void LoadItems();
    bool RunFocused(QObject *sender, int action);
    TTransferExecutor *FExecutor;
    std::function<int()> FLcNo;
    TGridModel *FCatalogue = nullptr;
    TGridModel *FItems = nullptr;
    bool FLastRunOk = false;
};
