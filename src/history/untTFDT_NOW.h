#pragma once
// TfrmTFDT_NOW: every configured detector channel of one intersection (or of all)
// with its configuration and its latest data and fault flags, narrowed by usage and
// by fault flags. The whole result is loaded at once; the grid sorts it and filters
// it (a right click on a column header) in memory.
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include "history/DetectorSql.h"
#include "windowkit/HistoryFrame.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class TGridModel;
class TGridView;

class TfrmTFDT_NOW : public QWidget, public THistoryBar
{
    Q_OBJECT
public:
    explicit TfrmTFDT_NOW(QWidget *owner = nullptr);

    QLabel *lblTCDV = nullptr;
    QLineEdit *edtSrchValue = nullptr;
    QToolButton *btnPick = nullptr;
    QLabel *lblTCDV_NAME = nullptr;
    QGroupBox *grpSrch = nullptr;
    QRadioButton *rbIntersection = nullptr; // item 0
    QRadioButton *rbAll = nullptr;          // item 1
    QGroupBox *grpUseKind = nullptr;
    QList<QCheckBox *> chkUseKind;          // box k selects usage code k
    QGroupBox *grpStatus = nullptr;
    QList<QCheckBox *> chkStatus;           // box k reads TFDT_STATUSk
    TGridView *gtvList = nullptr;
    TGridModel *Model = nullptr;
    QLabel *spStatus = nullptr;

    // The intersection: number into the edit, its name shown.
    void SetTCDV_ID(int id);
    int TCDV_ID() const { return FTCDV_ID; }
    // The search (Enter in a box group, the search button). True when rows were found.
    bool Search();
    // The code texts of the window's text table.
    TDetectorCodeTexts CodeTexts() const;
    // caption(number)_yyyyMMdd
    QString ExportName() const;
    bool Export();
    // The column's filter menu: every row, then each text the column shows.
    void ShowFilterMenu(int column, const QPoint &globalPos);

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void Retranslate();
    void PickNumber();
    void UpdateActions();

    // The grid's rows filtered by the operator's column filters.
    void ApplyColumnFilters();

    int FTCDV_ID = 0;
    bool FShown = false;
    // The column filters in force: the text a column's cells show, an empty text
    // for the empty cells.
    QMap<int, QString> FColumnFilters;
};

