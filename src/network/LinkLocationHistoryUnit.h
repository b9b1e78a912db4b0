#pragma once
// TLinkLocationHistoryForm: the positions of one on-board unit in a period of
// less than a day, or the newest position of every unit, in a grid and as dots
// (raw positions dark blue, corrected ones orange) on one canvas of the small map
// page, each with its popup.
#include <QStringList>
#include <QVariantMap>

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
class TGridValueFilter;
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
    // connections of their own, and shows the rows one part after the other. The
    // positions go to the page while the rows are read; the page keeps them for
    // the map button once the rows are shown. With clearMap the read rows also
    // clear the drawn positions and show the grid tab. A failed read changes nothing.
    void Search(const QString &sql, const QList<QVariantMap> &parts, bool clearMap);
    void Run(const QString &script);
    void ShowStatus();
    TGridController *FGridController = nullptr;
    TGridValueFilter *FFilter = nullptr; // the operator's column filter of the rows shown
    qsizetype FFound = 0;                // the rows of the last search
    // Each search counts: what an older search still reads or hands over is
    // dropped, and a search left running under a newer one shows nothing.
    int FSearchGeneration = 0;
    qsizetype FKept = -1; // the positions the page keeps for the rows shown (-1: none)
    QStringList FKeptScripts; // the page calls that hand them over and keep them
    bool FPageKeeps = false;  // the page as loaded now holds them
    int FPageLoads = 0;       // the page's loads, counted at each set-up
    THistoryPeriodBoxes FPeriod;
};
