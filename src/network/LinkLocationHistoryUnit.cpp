#include "network/LinkLocationHistoryUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>
#include <QCoreApplication>
#include <QEvent>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/grid/GridControllerUnit.h"
#include "core/texts/KitTexts.h"
#include "network/NetworkData.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/progress/WaitCursor.h"
#include "core/progress/WorkerJob.h"
#include "foundation/DbConnection.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/QuorvalBase.h"
#include "network/OBEFindDlgUnit.h"
#include "network/ObeTrajectory.h"
#include "network/PickerEdit.h"
#include "windowkit/GridValueFilter.h"
#include "windowkit/HistoryQuery.h"

namespace {
const char *const kTable = "TLinkLocationHistoryForm";
const char *const kTrajectoryColumns[] = {"OBE_ID", "OBE_CREDATE", "RAW_LAT", "RAW_LNG", "LAT", "LNG", "RSE_ID"};
} // namespace

QString TLinkLocationHistoryForm::Tx(const QString &key) const
{
    return siText(QString::fromLatin1(kTable), key);
}

TLinkLocationHistoryForm::TLinkLocationHistoryForm(QWidget *owner)
    : TMapWindowFrame(owner, DM ? DM->G_MIN_URL : QString(), isSeparate)
{
    setObjectName(QStringLiteral("LinkLocationHistoryForm"));
    setWindowTitle(Tx(QStringLiteral("Caption")));
    setMinimumSize(1000, 560);
    resize(1200, 700);
    QFont f = font();
    f.setFamily(QStringLiteral("맑은 고딕"));
    setFont(f);
    auto *root = qobject_cast<QVBoxLayout *>(layout());
    root->removeWidget(pnlMapView);
    root->setContentsMargins(5, 5, 5, 5);

    const auto action = [this](const char *name) {
        auto *a = new QAction(Tx(QString::fromLatin1(name) + QStringLiteral(".Caption")), this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actSearch = action("actSearch");
    actExport = action("actExport");
    actRecentSearch = action("actRecentSearch");
    actClose = action("actClose");
    auto *top = new QHBoxLayout;
    for (QAction *a : {actSearch, actExport, actRecentSearch}) {
        auto *b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        top->addWidget(b);
    }
    btnViewMap = new QPushButton(Tx(QStringLiteral("btnViewMap.Caption")), this);
    btnViewMap->setObjectName(QStringLiteral("btnViewMap"));
    top->addWidget(btnViewMap);
    chkRaw = new QCheckBox(Tx(QStringLiteral("cgpLatLngType.Raw")), this);
    chkRaw->setChecked(true);
    chkCorrected = new QCheckBox(Tx(QStringLiteral("cgpLatLngType.Corrected")), this);
    top->addWidget(chkRaw);
    top->addWidget(chkCorrected);
    top->addStretch(1);
    auto *close = new QToolButton(this);
    close->setDefaultAction(actClose);
    top->addWidget(close);
    root->insertLayout(0, top);

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(Tx(QStringLiteral("lblSearchValue.Caption")), this));
    const TPickerEdit box = NewPickerEdit(this, QStringLiteral("edtSearchValue"), 140, QStringLiteral("actPick"),
                                          QStringLiteral("actClear"));
    edtSearchValue = box.Edit;
    actPick = box.Pick;
    actClear = box.Clear;
    search->addWidget(edtSearchValue);
    search->addSpacing(20);
    search->addWidget(new QLabel(Tx(QStringLiteral("lblPeriod.Caption")), this));
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime from = now.addSecs(-240 * 60);
    FPeriod = THistoryPeriodBoxes::Make(this, from.date(),
                                        QTime(from.time().hour(), from.time().minute(), from.time().second()),
                                        now.date(), now.time());
    FPeriod.Give(edtFromYmd, edtFromHms, edtToYmd, edtToHms);
    FPeriod.AddTo(search);
    search->addStretch(1);
    root->insertLayout(1, search);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    gtvGrid = new TGridView(this);
    gtvGrid->setObjectName(QStringLiteral("gtvGrid"));
    auto *model = new TGridModel(this);
    TGridColumns cols;
    for (const char *c : kTrajectoryColumns) {
        TGridColumn col(QString::fromLatin1(c),
                        Tx(QStringLiteral("gtvGrid") + QString::fromLatin1(c) + QStringLiteral(".Caption")));
        col.W(110).RO();
        if (QLatin1String(c) == QLatin1String("OBE_CREDATE")) col.W(150).Ed(QStringLiteral("cxEditRepositoryDateTimeItem"));
        cols << col;
    }
    model->SetColumns(cols);
    gtvGrid->SetGridModel(model);
    gtvGrid->SetBrowseMode(true);
    gtvGrid->SetIndicatorVisible(false);
    gtvGrid->SetFitColumns(true);
    PageControl->addTab(gtvGrid, Tx(QStringLiteral("tshGrid.Caption")));
    PageControl->addTab(pnlMapView, Tx(QStringLiteral("tshMap.Caption")));
    PageControl->tabBar()->setVisible(false);
    root->addWidget(PageControl, 1);
    spStatus = new QLabel(this);
    spStatus->setObjectName(QStringLiteral("spStatus"));
    root->addWidget(spStatus);

    FFilter = new TGridValueFilter(gtvGrid);
    FFilter->SetTimeColumn(model->ColumnIndex(QStringLiteral("OBE_CREDATE")));
    connect(FFilter, &TGridValueFilter::Changed, this, &TLinkLocationHistoryForm::ShowStatus);
    FGridController = new TGridController(gtvGrid, this);
    FGridController->SetSearchProc([this] { actSearchExecute(); });
    FGridController->AttachActions({.Search = actSearch, .Export = actExport, .Close = actClose});
    FGridController->SetSearched(true);
    connect(actRecentSearch, &QAction::triggered, this, &TLinkLocationHistoryForm::actRecentSearchExecute);
    connect(btnViewMap, &QPushButton::clicked, this, &TLinkLocationHistoryForm::btnViewMapClick);
    connect(actPick, &QAction::triggered, this, &TLinkLocationHistoryForm::edtSearchValueButtonClick);
    connect(actClear, &QAction::triggered, this, &TLinkLocationHistoryForm::edtSearchValueAltBtnClick);
}

QStringList TLinkLocationHistoryForm::LayerScripts()
{
    // A page (loaded again) holds no positions of a search.
    ++FPageLoads;
    FPageKeeps = false;
    // The layers as data only; a network not loaded (yet) gives empty layers.
    const auto geo = NetworkData::PageCollection;
    return {QStringLiteral(" linkLayer = new L.geoJson(") + geo(DM ? DM->G_LinkGeoJson : QString())
                + QStringLiteral(", { style: function(feature) { return { weight: 3, opacity: 0.7, color: "
                                 "\"#548cba\" }; } }).addTo(map); "),
            QStringLiteral(" nodeLayer = new L.geoJson(") + geo(DM ? DM->G_NodeGeoJson : QString())
                + QStringLiteral(", { style: function(feature) { return { weight: 2, opacity: 0.5, color: "
                                 "\"#ff0000\", fillOpacity: 1, fillColor: \"#f5c272\" }; }, pointToLayer: "
                                 "function(feature, latlng) { return new L.CircleMarker(latlng, {radius: 3}); } "
                                 "}).addTo(map); "),
            QStringLiteral(" historyLayer = new L.featureGroup().addTo(map); ")};
}

void TLinkLocationHistoryForm::Run(const QString &script)
{
    if (Page()) Page()->ExecuteJavaScript(script);
}

void TLinkLocationHistoryForm::edtSearchValueButtonClick()
{
    TOBEFindDlgForm dlg(this);
    dlg.SetSearchValue(edtSearchValue->text());
    if (dlg.exec() == QDialog::Accepted) {
        edtSearchValue->setText(dlg.SelectedData().value(0).toString());
        actClear->setVisible(true);
    }
}

void TLinkLocationHistoryForm::edtSearchValueAltBtnClick()
{
    edtSearchValue->clear();
    actClear->setVisible(false);
}

namespace {
// The periods of a search read side by side.
constexpr int kReadParts = 8;
// The positions of a batch handed to the page while a search reads.
constexpr int kPageBatch = 4096;
} // namespace

void TLinkLocationHistoryForm::actSearchExecute()
{
    if (!FPeriod.Check(this))
        return;
    if (edtSearchValue->text().trimmed().isEmpty()) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("msgNoObe")), Tx(QStringLiteral("msgNoObeCaption")),
                   QString(), mkInformation);
        return;
    }
    const QTime fromT = edtFromHms->time(), toT = edtToHms->time();
    const QDateTime from(edtFromYmd->date(), QTime(fromT.hour(), fromT.minute(), fromT.second()));
    const QDateTime to(edtToYmd->date(), QTime(toT.hour(), toT.minute(), toT.second()));
    if (!ObeTrajectory::PeriodWithinDay(from, to)) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("msgOverDay")), KIT_T(T_SearchPeriodCaption), QString(),
                   mkInformation);
        return;
    }
    // A day of one unit is read as eight periods side by side: the server and this
    // program each work on the eight at once instead of one after the other.
    QList<QVariantMap> parts;
    for (const auto &[partFrom, partTo] : ObeTrajectory::PeriodParts(from, to, kReadParts))
        parts.append({{QStringLiteral(":YYMMDD1"), partFrom.toString(QStringLiteral("yyyyMMddHHmmss"))},
                      {QStringLiteral(":YYMMDD2"), partTo.toString(QStringLiteral("yyyyMMddHHmmss"))},
                      {QStringLiteral(":OBE_ID"), edtSearchValue->text()}});
    Search(ObeTrajectory::SearchSql(DM ? DM->DBInfo().DBType : dtMariaDB), parts, true);
}

void TLinkLocationHistoryForm::actRecentSearchExecute()
{
    Search(ObeTrajectory::RecentSql(), {QVariantMap()}, false); // the map and the tabs stay
}

void TLinkLocationHistoryForm::Search(const QString &sql, const QList<QVariantMap> &parts, bool clearMap)
{
    if (!DM) return;
    const int generation = ++FSearchGeneration;
    TGridModel *model = gtvGrid->GridModel();
    QStringList columns;
    for (const TGridColumn &c : model->Columns()) columns << c.Name;
    const int keyIdx = model->KeyValueIdx(), stateIdx = model->StateIdx();
    qsizetype count = 0;
    TGridModel::TRecords records;
    const TDBConnectionFactory factory = DM->ConnectionFactory();
    bool ok = false;
    QSqlError error;
    std::atomic<bool> cancelled{false};
    // A batch of positions goes to the page as soon as its rows are read, so that
    // the page reads it while the search goes on; one of an older search is dropped.
    // Each part keeps its batches' calls, for a page loaded again meanwhile.
    std::vector<QStringList> partScripts(parts.size());
    const int pageLoads = FPageLoads;
    const auto hand = [this, generation, &cancelled, &partScripts](int part, int chunk,
                                                                 const ObeTrajectory::TPositionBatch &b) {
        QStringList &kept = partScripts[part];
        if (chunk == 0) kept.clear(); // a read run again hands its batches anew
        kept << ObeTrajectory::StageScript(generation, part, chunk, b);
        if (cancelled) return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, script = kept.last()] {
                if (generation == FSearchGeneration) Run(script);
            },
            Qt::QueuedConnection);
    };
    TWorkerJob job;
    job.Caption = Tx(QStringLiteral("msgSearching"));
    job.Work = [&] {
        // Each part on a thread and connection of its own, the first on this one;
        // each makes its grid records too.
        const qsizetype n = parts.size();
        std::vector<ObeTrajectory::TPositionRead> reads(n);
        std::vector<TGridModel::TRecords> partRecords(n);
        std::vector<QSqlError> errors(n);
        std::vector<char> oks(n, 0);
        const auto readPart = [&](qsizetype i) {
            TThreadConnection con(factory, QStringLiteral("TLinkLocationHistory"));
            if (!con.isOpen()) {
                errors[i] = QSqlError(con.error(), con.error(), QSqlError::ConnectionError);
                return;
            }
            const auto sink = [&hand, i](int chunk, const ObeTrajectory::TPositionBatch &b) { hand(int(i), chunk, b); };
            QString why;
            oks[i] = con.RunReading(
                [&](QSqlDatabase &db, QSqlError *e) {
                    const bool done =
                        ObeTrajectory::ReadPositions(db, sql, parts[i], columns, &reads[i], e, sink, kPageBatch);
                    if (!done) errors[i] = *e;
                    return done;
                },
                &why);
            if (!oks[i]) return;
            TGridModel::TRecords &out = partRecords[i];
            out.reserve(reads[i].Values.size());
            for (QVariantList &values : reads[i].Values)
                out.append(TGridModel::LoadedRecord(int(columns.size()), keyIdx, stateIdx, std::move(values)));
            reads[i].Values = {};
        };
        std::vector<std::thread> others;
        for (qsizetype i = 1; i < n; ++i)
            others.emplace_back(readPart, i);
        if (n > 0)
            readPart(0);
        for (std::thread &t : others)
            t.join();
        ok = n > 0;
        for (qsizetype i = 0; i < n && ok; ++i) {
            ok = oks[i];
            if (!ok) error = errors[i];
        }
        if (!ok) return;
        qsizetype total = 0;
        for (const TGridModel::TRecords &r : partRecords) total += r.size();
        records.reserve(total);
        for (qsizetype i = 0; i < n; ++i) {
            count += reads[i].Count;
            records.append(std::move(partRecords[i]));
        }
    };
    job.Percent = [] { return -1; };
    job.Cancel = [&cancelled] { cancelled = true; };
    RunWorkerJob(this, job);
    // The batches handed over wait in this thread's queue before the end of the work.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (generation != FSearchGeneration) return; // a newer search ran meanwhile and shows its rows
    if (cancelled) return; // the rows shown stay
    if (!ok) {
        // The database's message; the rows, the status pane and the map stay.
        DM->ShowOperationError(this, error, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return;
    }
    if (clearMap) {
        // The new rows replace the drawn positions of the last search and are shown
        // in the grid until the map is asked for.
        Run(QStringLiteral(" historyLayer.clearLayers(); "));
        PageControl->setCurrentIndex(0);
        PageControl->tabBar()->setVisible(false);
    }
    FGridController->SetSearched(true);
    FGridController->BeginLoad();
    model->RestoreRecords(records);
    FGridController->EndLoad();
    FFound = count;
    FFilter->Apply(THistoryFilter()); // the new rows unfiltered; the status follows
    FKeptScripts.clear();
    for (const QStringList &l : partScripts) FKeptScripts << l;
    FKeptScripts << ObeTrajectory::KeepScript(generation);
    Run(FKeptScripts.last());
    FKept = count;
    // The page holds them unless it was loaded again while they were handed over.
    FPageKeeps = pageLoads == FPageLoads;
}

void TLinkLocationHistoryForm::ShowStatus()
{
    const QString filter = FFilter->StatusText();
    spStatus->setText(SearchResultText(FFound) + (filter.isEmpty() ? QString() : QStringLiteral("  ") + filter));
}

void TLinkLocationHistoryForm::btnViewMapClick()
{
    TGridModel *m = gtvGrid->GridModel();
    if (m->RecordCount() == 0 || FKept != m->RecordCount()) return;
    // The page read the positions while the search ran: it draws the kinds ticked
    // now. A page loaded again since gets them first.
    if (!FPageKeeps) {
        for (const QString &script : std::as_const(FKeptScripts)) Run(script);
        FPageKeeps = true;
    }
    // One script, so that the page draws nothing in between; the view fits the
    // positions, never zooming in, and the canvases are drawn once.
    Run(QStringLiteral(" historyLayer.clearLayers(); ")
        + ObeTrajectory::ShowScript(chkRaw->isChecked(), chkCorrected->isChecked())
        + QStringLiteral(" if (historyLayer.getLayers().length) map.fitBounds(historyLayer.getBounds(),"
                         " {maxZoom: map.getZoom()}); obeHistoryDraw(); "));
    // The tab strip takes its place before the map tab is shown, so that the page
    // is shown at its size and not drawn again at a second one.
    PageControl->tabBar()->setVisible(true);
    QCoreApplication::sendPostedEvents(PageControl, QEvent::LayoutRequest);
    PageControl->setCurrentIndex(1);
}
