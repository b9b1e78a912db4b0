#pragma once
// TLinkLocationHistoryForm: the positions of one on-board unit in a period of
// less than a day, or the newest position of every unit, in a grid and as dots
// (raw positions dark blue, corrected ones orange) on one canvas of the small map
// page, each with its popup.
#include <QVariantMap>
#include <memory>

#include "network/ObeTrajectory.h"
#include "windowkit/HistoryPeriod.h"
#include "windowkit/MapWindowFrame.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class TGridController;
class TGridView;

class TLinkLocationHistoryForm : public TMapWindowFrame
{
    Q_OBJECT
public:
    explicit TLinkLocationHistoryForm(QWidget *owner);

    QAction *actSearch = nullptr;
    QAction *actExport = nullptr;
    QAction *actRecentSearch = nullptr;
    QAction *actClose = nullptr;
    QAction *actPick = nullptr;  // the picker button (Ctrl+Enter)
    QAction *actClear = nullptr; // the clear button, shown once a unit is picked
    QCheckBox *chkRaw = nullptr;       // "원시"
    QCheckBox *chkCorrected = nullptr; // "보정"
    QLineEdit *edtSearchValue = nullptr;
    QDateEdit *edtFromYmd = nullptr;
    QTimeEdit *edtFromHms = nullptr;
    QDateEdit *edtToYmd = nullptr;
    QTimeEdit *edtToHms = nullptr;
    QTabWidget *PageControl = nullptr;
    TGridView *gtvGrid = nullptr;
    QLabel *spStatus = nullptr;
    // Disabled while the positions are on their way to the page (put in the page's
    // compact form on a worker, handed over a batch per turn of the event loop).
    QPushButton *btnViewMap = nullptr;

public slots:
    void actSearchExecute();
    void actRecentSearchExecute();
    void btnViewMapClick();
    void edtSearchValueButtonClick();
    void edtSearchValueAltBtnClick();

protected:
    QStringList LayerScripts() override;

private:
    QString Tx(const QString &key) const;
    // Reads a search on a worker (the console goes on meanwhile) and shows its rows
    // in one step; a failed read is shown and keeps the rows.
    // Reads `sql` once per entry of `parts` (its bound values), side by side on
    // connections of their own, and shows the rows one part after the other; with
    // clearMap the read rows also clear the drawn positions and show the grid tab.
    // A failed read changes nothing.
    void Search(const QString &sql, const QList<QVariantMap> &parts, bool clearMap);
    void Run(const QString &script);
    void DrawBatches(const std::shared_ptr<const ObeTrajectory::TPositionRead> &read, bool raw, bool corrected,
                     int next, int generation);
    TGridController *FGridController = nullptr;
    std::shared_ptr<const ObeTrajectory::TPositionRead> FRead; // the positions of the rows shown
    int FDrawGeneration = 0; // a newer search or drawing drops the batches of an older one
    THistoryPeriodBoxes FPeriod;
};
