#pragma once
// TAppEmergencyHistoryForm: the finished emergency runs of a period, the events
// of the chosen run and, on the small map page, the run's destination, its route
// as it stood (the newest, or the one stored before the chosen event) and the
// vehicle at the chosen event. Reads the database only.
#include "network/MapWindowFrame.h"

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSplitter;
class QTimeEdit;
class TGridView;
class TsiLangLinked;

class TAppEmergencyHistoryForm : public TMapWindowFrame
{
    Q_OBJECT
public:
    explicit TAppEmergencyHistoryForm(QWidget *owner = nullptr);
    ~TAppEmergencyHistoryForm() override;

    QLineEdit *edtSearchValue = nullptr; // service identifier, upper case
    QDateEdit *edtFromYmd = nullptr;
    QTimeEdit *edtFromHms = nullptr;
    QDateEdit *edtToYmd = nullptr;
    QTimeEdit *edtToHms = nullptr;
    QAction *actSearch = nullptr;
    QAction *actClose = nullptr;
    QLabel *spStatus = nullptr;
    QSplitter *SplitterClient = nullptr;
    QSplitter *SplitterSub = nullptr;
    TGridView *gtvAppEmergency = nullptr;
    TGridView *gtvAppEmergencyLog = nullptr;

    // The search is possible only once the page has loaded.
    void actSearchUpdate();
    void ShowCounts();

public slots:
    void actSearchExecute();

protected:
    QStringList LayerScripts() override;

private:
    void RunFocused(int rec);
    void EventFocused(int rec);
    void LoadEvents(const QString &serviceId);
    void LoadRoute(const QString &serviceId, const QString &atCreateText);
    void RunScript(const QString &script);
    void Retranslate();
    TsiLangLinked *FLang = nullptr;
};
