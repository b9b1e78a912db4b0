#pragma once
// The list of an intersection's registered detectors that the detector history and
// statistics windows tick channels in: a tick box per row over CHK ("Y"/"N", the only
// editable column), no sorting or moving of columns, captions from the window's
// table ("gtvTFDT<field>.Caption"), with the buttons Reverse, All and None beside it
// (enabled while the list has rows; the focused row is kept).
#include <QWidget>
#include <functional>

#include "history/DetectorSql.h"
#include "windowkit/ReportFrame.h"

class QAction;
class QLabel;
class QToolButton;
class TGridModel;
class TGridView;

class TDetectorListBox : public QWidget
{
    Q_OBJECT
public:
    explicit TDetectorListBox(QWidget *parent = nullptr);

    QLabel *lblTFDT = nullptr;
    TGridView *gtvTFDT = nullptr;
    TGridModel *qryTFDT = nullptr;
    QToolButton *btnReverse = nullptr;
    QToolButton *btnSelAll = nullptr;
    QToolButton *btnSelNone = nullptr;
    QAction *actReverse = nullptr;
    QAction *actSelAll = nullptr;
    QAction *actSelNone = nullptr;

    // The registered detectors of lc, every one ticked, read on a worker (the
    // window keeps painting); a database error is shown, the list shown stays.
    void Load(const TDetectorCodeTexts &texts, int lc);
    // The read of Load on a worker's connection, into *rows, for a window that reads
    // more beside it; Show puts the rows read in the list.
    static THistoryAsideWork ReadWork(const TDetectorCodeTexts &texts, int lc,
                                      const std::shared_ptr<TReportRows> &rows);
    void Show(const TReportRows &rows);
    // The ticked channel numbers, in list order.
    QList<int> Ticked() const;
    void Select(TDetectorSelect how);
    // Captions from a window's text table: the label's key, then the buttons' and
    // the columns' keys.
    void Retranslate(const QString &table, const QString &labelKey);

private:
    void SelectUpdate();
};

// The code texts of a detector list from a window's text table (IDS_21 to IDS_37).
TDetectorCodeTexts DetectorListTexts(const std::function<QString(const QString &)> &tx);
