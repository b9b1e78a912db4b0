#pragma once
// The base of the two emergency map windows (run history, device playback)
// around the map frame: the search panel (a text in upper case, the period of the
// last seven days by default, search and close), the two grids on the left of the
// map one above the other, the status pane with the counts, and the search that
// waits for the page.
#include <QDateTime>
#include <QSqlError>
#include <QString>

#include "core/grid/GridModel.h"
#include "windowkit/HistoryPeriod.h"
#include "windowkit/MapWindowFrame.h"

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSplitter;
class QTimeEdit;
class TGridView;

class TEmergencyMapForm : public TMapWindowFrame
{
    Q_OBJECT
public:
    QLineEdit *edtSearchValue = nullptr;
    QDateEdit *edtFromYmd = nullptr;
    QTimeEdit *edtFromHms = nullptr;
    QDateEdit *edtToYmd = nullptr;
    QTimeEdit *edtToHms = nullptr;
    QAction *actSearch = nullptr;
    QAction *actClose = nullptr;
    QLabel *spStatus = nullptr;
    QSplitter *SplitterClient = nullptr; // grids | map
    QSplitter *SplitterSub = nullptr;    // upper grid / lower grid
    TGridView *gtvAppEmergency = nullptr;
    TGridView *gtvAppEmergencyLog = nullptr;

    // The search is possible only once the page has loaded (run by a timer too).
    void actSearchUpdate();
    // "upper/lower T_SearchResultMsg".
    void ShowCounts();

public slots:
    virtual void actSearchExecute() = 0;

protected:
    TEmergencyMapForm(QWidget *owner, const QString &pageUrl, const QString &textTable, const TGridColumns &upper,
                      const TGridColumns &lower, int searchMaxLength);
    // The start of a search: false (and the period message) when the period is refused
    // or the page still loads.
    bool SearchAllowed();
    QDateTime PeriodFrom() const;
    QDateTime PeriodTo() const;
    void RunScript(const QString &script);
    // The data module's error box: a statement's error (a lost connection told as
    // such), or a failure's text alone, which is an error all the same.
    void ShowDbError(const QSqlError &error);
    void ShowDbError(const QString &error);

private:
    void Retranslate();
    THistoryPeriodBoxes FPeriod;
};
