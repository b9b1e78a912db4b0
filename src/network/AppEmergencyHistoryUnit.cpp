#include "network/AppEmergencyHistoryUnit.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/AppEmergencyDb.h"
#include "core/GridView.h"
#include "core/KitTexts.h"
#include "core/Quorval.h"
#include "core/WaitCursor.h"
#include "core/siLang.h"
#include "core/untDM.h"
#include "foundation/QuorvalBase.h"
#include "mapview/MapBridgeUnit.h"
#include "network/AppEmergencyHistory.h"
#include "network/EmergencyMapWindow.h"

namespace H = AppEmergencyHistory;

TAppEmergencyHistoryForm::TAppEmergencyHistoryForm(QWidget *owner)
    : TMapWindowFrame(owner, DM ? DM->G_MIN_URL : QString(), isCombined)
{
    setObjectName(QStringLiteral("AppEmergencyHistoryForm"));
    TEmergencyMapParts parts = BuildEmergencyMapWindow(this, QStringLiteral("lblSearchValue"));
    edtSearchValue = parts.SearchValue;
    edtSearchValue->setMaxLength(50);
    connect(edtSearchValue, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = edtSearchValue->cursorPosition();
        edtSearchValue->setText(t.toUpper());
        edtSearchValue->setCursorPosition(pos);
    });
    edtFromYmd = parts.FromYmd;
    edtFromHms = parts.FromHms;
    edtToYmd = parts.ToYmd;
    edtToHms = parts.ToHms;
    actSearch = parts.Search;
    actClose = parts.Close;
    spStatus = parts.Status;
    SplitterClient = parts.SplitterClient;
    SplitterSub = parts.SplitterSub;
    gtvAppEmergency = NewEmergencyGrid(this, QStringLiteral("gtvAppEmergency"), H::RunColumns(), false);
    gtvAppEmergencyLog = NewEmergencyGrid(this, QStringLiteral("gtvAppEmergencyLog"), H::EventColumns(), true);
    gtvAppEmergencyLog->setWordWrap(true);
    SplitterSub->addWidget(gtvAppEmergency);
    SplitterSub->addWidget(gtvAppEmergencyLog);
    FinishEmergencyMapWindow(this, parts);

    connect(actSearch, &QAction::triggered, this, &TAppEmergencyHistoryForm::actSearchExecute);
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    connect(parts.UpdateTimer, &QTimer::timeout, this, &TAppEmergencyHistoryForm::actSearchUpdate);
    connect(gtvAppEmergency, &TGridView::FocusedRecordChanged, this, &TAppEmergencyHistoryForm::RunFocused);
    connect(gtvAppEmergencyLog, &TGridView::FocusedRecordChanged, this, &TAppEmergencyHistoryForm::EventFocused);
    FLang = new TsiLangLinked(this, QStringLiteral("TAppEmergencyHistoryForm"), [this] { Retranslate(); });
    FLang->Retranslate();
    actSearchUpdate();
}

TAppEmergencyHistoryForm::~TAppEmergencyHistoryForm() = default;

void TAppEmergencyHistoryForm::Retranslate()
{
    if (windowTitle().isEmpty() || windowTitle() == QLatin1String("AppEmergencyHistoryForm"))
        setWindowTitle(FLang->Text(QStringLiteral("Caption")));
    FLang->TranslateComponents();
    gtvAppEmergency->Retranslate(FLang->Table());
    gtvAppEmergencyLog->Retranslate(FLang->Table());
}

QStringList TAppEmergencyHistoryForm::LayerScripts()
{
    return {H::InitLayersScript()};
}

void TAppEmergencyHistoryForm::RunScript(const QString &script)
{
    if (Page())
        Page()->ExecuteJavaScript(script);
}

void TAppEmergencyHistoryForm::actSearchUpdate()
{
    actSearch->setEnabled(!IsLoading());
}

void TAppEmergencyHistoryForm::ShowCounts()
{
    spStatus->setText(QStringLiteral("%1/%2 %3")
                          .arg(gtvAppEmergency->GridModel()->RecordCount())
                          .arg(gtvAppEmergencyLog->GridModel()->RecordCount())
                          .arg(KIT_T(T_SearchResultMsg)));
}

void TAppEmergencyHistoryForm::actSearchExecute()
{
    if (IsLoading())
        return;
    if (!ValidateSearchDate(edtFromYmd->date(), edtToYmd->date(), edtFromHms->time(), edtToHms->time())) {
        ShowMsgDlg(this, KitAppTitle(), KIT_T(T_SearchPeriodMsg), KIT_T(T_SearchPeriodCaption), QString(),
                   mkInformation);
        return;
    }
    RunScript(H::SearchResetScript());
    TWaitCursor wait;
    QList<TAppService> runs;
    QString error;
    const bool ok = DM && TAppEmergencyDb(DM->Con(), DM->DBInfo().DBType)
                              .LoadHistory(QDateTime(edtFromYmd->date(), edtFromHms->time()),
                                           QDateTime(edtToYmd->date(), edtToHms->time()), edtSearchValue->text(),
                                           runs, &error);
    if (!ok && DM)
        ShowEmergencyDbError(this, error);
    TGridModel *m = gtvAppEmergency->GridModel();
    gtvAppEmergencyLog->GridModel()->Clear();
    m->Clear();
    if (runs.isEmpty()) {
        spStatus->setText(KIT_T(T_SearchNoResultMsg));
        return;
    }
    for (const TAppService &r : runs)
        m->AddLoaded({r.ServiceId, r.ServiceName, r.CreateDate, H::PositionText(r.Lat, r.Lng)});
    ShowCounts();
    if (gtvAppEmergency->FocusedRecord() < 0)
        gtvAppEmergency->FocusRecord(0);
    else
        RunFocused(gtvAppEmergency->FocusedRecord());
}

void TAppEmergencyHistoryForm::RunFocused(int rec)
{
    TGridModel *m = gtvAppEmergency->GridModel();
    if (rec < 0 || rec >= m->RecordCount())
        return;
    RunScript(H::DestinationScript(m->Value(rec, QStringLiteral("POSITION")).toString()));
    const QString id = m->Value(rec, QStringLiteral("SERVICE_ID")).toString();
    LoadRoute(id, QString());
    LoadEvents(id);
}

void TAppEmergencyHistoryForm::LoadEvents(const QString &serviceId)
{
    TGridModel *e = gtvAppEmergencyLog->GridModel();
    e->Clear();
    QList<TAppEvent> events;
    QString error;
    if (DM && !TAppEmergencyDb(DM->Con(), DM->DBInfo().DBType).LoadEvents(serviceId, QString(), events, &error))
        ShowEmergencyDbError(this, error);
    int n = 0;
    for (const TAppEvent &ev : events)
        e->AddLoaded({++n, ev.CreateText, H::EventDescription(ev.LcNo, ev.Speed, ev.Description),
                      H::PositionText(ev.Lat, ev.Lng)});
    gtvAppEmergencyLog->resizeRowsToContents();
    ShowCounts();
    if (n > 0) {
        if (gtvAppEmergencyLog->FocusedRecord() < 0)
            gtvAppEmergencyLog->FocusRecord(0);
        else
            EventFocused(gtvAppEmergencyLog->FocusedRecord());
    }
}

void TAppEmergencyHistoryForm::EventFocused(int rec)
{
    TGridModel *m = gtvAppEmergency->GridModel();
    TGridModel *e = gtvAppEmergencyLog->GridModel();
    const int run = gtvAppEmergency->FocusedRecord();
    if (rec < 0 || rec >= e->RecordCount() || run < 0 || m->RecordCount() == 0)
        return;
    RunScript(H::VehicleScript(e->Value(rec, QStringLiteral("Position")).toString(), e->Value(rec, QStringLiteral("Description")).toString()));
    LoadRoute(m->Value(run, QStringLiteral("SERVICE_ID")).toString(), e->Value(rec, QStringLiteral("CREATE_DATE")).toString());
}

void TAppEmergencyHistoryForm::LoadRoute(const QString &serviceId, const QString &atCreateText)
{
    QString route, error;
    bool found = false;
    if (DM && !TAppEmergencyDb(DM->Con(), DM->DBInfo().DBType).LoadRouteAt(serviceId, atCreateText, &route, &found,
                                                                          &error))
        ShowEmergencyDbError(this, error);
    if (!found) {
        RunScript(H::ClearRouteScript());
        return;
    }
    if (H::RoutePoints(route).isEmpty())
        qWarning("emergency run %s: a route that is no list of [latitude, longitude] pairs is not drawn",
                 qPrintable(serviceId));
    RunScript(H::RouteScript(route));
}
