#include "windowkit/HistoryFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QElapsedTimer>
#include <QObject>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QRegularExpression>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <atomic>
#include <QSqlQuery>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/AccountRights.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/GridExportAside.h"
#include "core/grid/GridView.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/progress/WaitCursor.h"
#include "core/progress/WindowWait.h"
#include "core/frames/WindowCore.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untSA_S.h"
#include "core/pickers/untTCDV_S.h"
#include "windowkit/HistoryPeriod.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/HistoryFilterList.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistorySortCopy.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/HistoryWorkers.h"
#include "foundation/DbConnection.h"
#include "core/texts/KitTexts.h"

// Runs a count statement (THistoryState::CountSql, or DigestSql with `digest`) on
// `db`: the count, and the digest of the records counted in *digest.
static bool CountOn(QSqlDatabase &db, const QString &sql, const QVariantMap &params, qint64 *count, QString *digest,
                    QSqlError *error)
{
    QSqlQuery q(db);
    if (!HistoryExec(q, sql, params, error))
        return false;
    const bool row = q.next();
    *count = row ? q.value(0).toLongLong() : 0;
    if (digest)
        *digest = row && *count > 0 ? q.value(1).toString() : QStringLiteral("0");
    return true;
}

// How a count on a worker reaches the panel once it is done: through this link,
// which the panel clears as it goes.
struct THistoryPanel::TLiveLink
{
    QMutex Lock;
    THistoryPanel *Panel = nullptr;
};

THistoryPanel::THistoryPanel(QWidget *parent, const QString &suffix) : QWidget(parent)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    cbxSearchType = new QComboBox(this);
    cbxSearchType->setObjectName(QStringLiteral("cbxSearchType") + suffix);
    cbxSearchType->setMinimumWidth(170);
    edtSrchValue = new QLineEdit(this);
    edtSrchValue->setObjectName(QStringLiteral("edtSrchValue") + suffix);
    edtSrchValue->setAlignment(Qt::AlignCenter);
    edtSrchValue->setFixedWidth(70);
    btnPick = new QToolButton(this);
    btnPick->setObjectName(QStringLiteral("btnPick") + suffix);
    btnPick->setText(QStringLiteral("..."));
    lblSearchName = new QLabel(this);
    lblSearchName->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblSearchName->setObjectName(QStringLiteral("lblSearchName") + suffix);
    lblSearchName->setMinimumWidth(140);
    const THistoryPeriodBoxes period = THistoryPeriodBoxes::Make(this, QDate::currentDate(), QTime(0, 0, 0),
                                                                 QDate::currentDate(), QTime(23, 59, 59), suffix);
    period.Give(edtFromYmd, edtFromHms, edtToYmd, edtToHms);
    top->addWidget(cbxSearchType);
    top->addWidget(edtSrchValue);
    top->addWidget(btnPick);
    top->addWidget(lblSearchName);
    top->addSpacing(8);
    period.AddTo(top);
    top->addStretch();
    root->addLayout(top);
    FSearchRow = top;
    ExtraLayout = new QHBoxLayout;
    root->addLayout(ExtraLayout);

    Model = new THistoryListModel(this);
    gtvList = new QTableView(this);
    gtvList->setObjectName(QStringLiteral("gtvList") + suffix);
    Header = new TGridHeaderView(gtvList);
    Header->setSectionsClickable(true);
    Header->setSortIndicatorShown(true);
    Header->setSortIndicatorClearable(true);
    Header->setSortIndicator(-1, Qt::AscendingOrder);
    Header->setStretchLastSection(true);
    gtvList->setHorizontalHeader(Header);
    gtvList->setModel(Model);
    gtvList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gtvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gtvList->setSelectionMode(QAbstractItemView::SingleSelection);
    gtvList->verticalHeader()->setDefaultSectionSize(22);
    gtvList->verticalHeader()->setFixedWidth(14);
    gtvList->setMinimumHeight(22 * 7 + 40);
    root->addWidget(gtvList, 1);
    spStatus = new QLabel(this);
    spStatus->setObjectName(QStringLiteral("spStatus") + suffix);
    // The moment of the list's snapshot and its age, at the pane's right.
    spSnapshot = new QLabel(this);
    spSnapshot->setObjectName(QStringLiteral("spSnapshot") + suffix);
    btnSortCancel = new QToolButton(this);
    btnSortCancel->setObjectName(QStringLiteral("btnSortCancel") + suffix);
    btnSortCancel->hide();
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(spStatus, 1);
    statusRow->addWidget(btnSortCancel);
    statusRow->addWidget(spSnapshot);
    root->addLayout(statusRow);

    connect(cbxSearchType, &QComboBox::currentIndexChanged, this, &THistoryPanel::ApplySearchType);
    connect(Header, &QHeaderView::sortIndicatorChanged, this, &THistoryPanel::OnHeaderSort);
    Header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Header, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ShowFilterMenu(Header->logicalIndexAt(pos), Header->mapToGlobal(pos)); });
    connect(btnPick, &QToolButton::clicked, this, &THistoryPanel::PickNumber);
    connect(Model, &THistoryListModel::BlockFailed, this, &THistoryPanel::ShowError);
    connect(Model, &THistoryListModel::SnapshotEnded, this, &THistoryPanel::SnapshotEnded);
    connect(Model, &THistoryListModel::UnreadChanged, this, [this] {
        if (Model->UnreadFrom() < 0)
            FOutageTold = false; // the server answers again
        UpdateStatus();
    });
    // A count that could not be read: the status pane says how many rows are read.
    // A counted list whose blocks found records written or deleted since the count:
    // the status pane names the rows the grid holds.
    connect(Model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!CountKnown() || Model->CountedRows() > 0)
            UpdateStatus();
    });
    connect(Model, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (Model->CountedRows() > 0)
            UpdateStatus();
    });
    // A block that could not be read is read again when the operator scrolls.
    connect(gtvList->verticalScrollBar(), &QScrollBar::valueChanged, Model, &THistoryListModel::ReadFailedAgain);
    // The model is told the rows in sight after each move (the grid has scrolled
    // when its scroll bar tells the value; it lays out rows added or taken after
    // their signal): it reads again a held block that comes back into sight, and
    // the block beyond, in the way the list moves.
    const auto tellSight = [this] {
        const int top = gtvList->rowAt(0);
        const int bottom = gtvList->rowAt(gtvList->viewport()->height() - 1);
        Model->SetRowsInSight(top, bottom < 0 ? Model->rowCount() - 1 : bottom);
    };
    const auto tellSightLater = [this, tellSight] { QMetaObject::invokeMethod(this, tellSight, Qt::QueuedConnection); };
    connect(gtvList->verticalScrollBar(), &QScrollBar::valueChanged, this, tellSight);
    // Records that a block read again or a span read finds above the rows in sight
    // take their rows without moving those in sight.
    connect(Model, &QAbstractItemModel::rowsAboutToBeInserted, this, &THistoryPanel::NoteSightTop);
    connect(Model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &THistoryPanel::NoteSightTop);
    connect(Model, &QAbstractItemModel::rowsInserted, this, &THistoryPanel::KeepSightTop);
    connect(Model, &QAbstractItemModel::rowsRemoved, this, &THistoryPanel::KeepSightTop);
    connect(Model, &QAbstractItemModel::rowsInserted, this, tellSightLater);
    connect(Model, &QAbstractItemModel::rowsRemoved, this, tellSightLater);
    connect(Model, &QAbstractItemModel::modelReset, this, tellSightLater);
    // The key of the current row, taken while its rows are there: a re-sort looks
    // for it without reading its block again on this thread.
    connect(gtvList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                FCurrentKey = current.isValid() ? Model->KeyValue(current.row()) : QString();
            });
    connect(edtSrchValue, &QLineEdit::textChanged, this, [this] { RefreshName(); });
    PeriodValid = [this] { return ValidateSearchDate(FromInstant(), ToInstant()); };
    FLiveLink = std::make_shared<TLiveLink>();
    FLiveLink->Panel = this;
    FLiveTimer = new QTimer(this);
    FLiveTimer->setSingleShot(true);
    connect(FLiveTimer, &QTimer::timeout, this, &THistoryPanel::StartLiveCount);
}

void THistoryPanel::NoteSightTop()
{
    const int top = gtvList->rowAt(0);
    FSightTopAt = top;
    FSightTopRow = top > 0 ? Model->HeldRow(top) : QVector<QVariant>();
}

void THistoryPanel::KeepSightTop()
{
    const QVector<QVariant> kept = std::exchange(FSightTopRow, {});
    if (kept.isEmpty() || FSightTopAt <= 0)
        return;
    const int at = Model->HeldRowOf(kept, FSightTopAt);
    if (at >= 0 && at != gtvList->rowAt(0))
        gtvList->scrollTo(Model->index(at, 0), QAbstractItemView::PositionAtTop);
}

void THistoryPanel::RestartLiveCount()
{
    // A count under way of the list before is not taken.
    ++FLiveGeneration;
    FLiveUnderWay = false;
    FLiveCount = -1;
    FLiveDigest.clear();
    if (isVisible() && LiveCounted())
        FLiveTimer->start(LiveCountMs);
    else
        FLiveTimer->stop();
}

void THistoryPanel::StartLiveCount()
{
    // A list whose count could not be read says so already; a search, sort or export
    // under way counts its own rows.
    if (!isVisible() || !LiveCounted() || FLiveUnderWay || !CountKnown())
        return;
    if (State.Snapshot && State.Snapshot->Snapshot() == THistorySession::TSnapshot::Held
        && State.Snapshot->SnapshotTaken().msecsTo(QDateTime::currentDateTime()) > SnapshotMaxAgeMs) {
        // Held no longer than that: the server keeps what the snapshot may still read
        // of every record changed since.
        State.Snapshot->EndSnapshot();
        UpdateStatus();
    }
    if (FBusy) {
        FLiveTimer->start(LiveCountMs);
        return;
    }
    FLiveUnderWay = true;
    // The database as it is now, on another connection than the snapshot's.
    const QString sql = State.DigestSql(DM->DBInfo().DBType);
    const QVariantMap params = State.ListParams();
    const quint64 generation = FLiveGeneration;
    struct TNow
    {
        qint64 Rows = -1;
        QString Digest;
    };
    auto now = std::make_shared<TNow>();
    auto took = std::make_shared<QElapsedTimer>();
    took->start();
    HistoryStartAside(
        DM->ConnectionFactory(),
        [sql, params, now](QSqlDatabase &db, QSqlError *error) {
            return CountOn(db, sql, params, &now->Rows, &now->Digest, error);
        },
        [link = FLiveLink, now, took, generation](bool ok, const QSqlError &) {
            QMutexLocker lock(&link->Lock);
            if (THistoryPanel *panel = link->Panel)
                QMetaObject::invokeMethod(
                    panel,
                    [panel, ok, now, took, generation] {
                        if (generation != panel->FLiveGeneration)
                            return;
                        panel->FLiveUnderWay = false;
                        // A count that failed leaves the note as it was (the rows' reads
                        // say what the server does).
                        if (ok) {
                            panel->FLiveCount = now->Rows;
                            panel->FLiveDigest = now->Digest;
                            panel->FLiveAt = QTime::currentTime();
                            panel->UpdateStatus();
                        }
                        if (panel->isVisible())
                            panel->FLiveTimer->start(int(qMax<qint64>(LiveCountMs, 4 * took->elapsed())));
                    },
                    Qt::QueuedConnection);
        });
}

void THistoryPanel::StartSnapshotDigest()
{
    // A digest under way of the list before is not taken.
    const quint64 generation = ++FDigestGeneration;
    if (!State.Snapshot || State.Snapshot->Snapshot() != THistorySession::TSnapshot::Held || !CountKnown())
        return;
    const bool filtered = State.Filter.Active();
    const QString sql = State.DigestSql(DM->DBInfo().DBType);
    const QVariantMap params = State.ListParams();
    struct TRead
    {
        qint64 Rows = -1;
        QString Digest;
    };
    auto read = std::make_shared<TRead>();
    State.Snapshot->GiveWhenIdle(
        [sql, params, read](QSqlDatabase &db, QSqlError *error) {
            return CountOn(db, sql, params, &read->Rows, &read->Digest, error);
        },
        [link = FLiveLink, read, generation, filtered](bool ok, const QSqlError &) {
            QMutexLocker lock(&link->Lock);
            if (THistoryPanel *panel = link->Panel)
                QMetaObject::invokeMethod(
                    panel,
                    [panel, ok, read, generation, filtered] {
                        // Without it (the snapshot ended, the read failed) the note says
                        // only what the counts tell.
                        if (!ok || generation != panel->FDigestGeneration)
                            return;
                        panel->FFilteredDigest = read->Digest;
                        if (!filtered)
                            panel->FSearchDigest = read->Digest;
                        panel->UpdateStatus();
                    },
                    Qt::QueuedConnection);
        });
}

void THistoryPanel::SetSearchTypes(const QList<THistorySearchType> &types)
{
    FTypes = types;
    const QSignalBlocker block(cbxSearchType);
    cbxSearchType->clear();
    for (const THistorySearchType &t : types)
        cbxSearchType->addItem(t.Text);
    cbxSearchType->setProperty("appliedTag", -1);
    if (!types.isEmpty()) {
        cbxSearchType->setCurrentIndex(0);
        ApplySearchType(0);
    }
}

THistorySearchType THistoryPanel::CurrentType() const
{
    const int i = cbxSearchType->currentIndex();
    return i >= 0 && i < FTypes.size() ? FTypes.at(i) : THistorySearchType();
}

void THistoryPanel::ApplySearchType(int index)
{
    if (index < 0 || index >= FTypes.size())
        return;
    const THistorySearchType &t = FTypes.at(index);
    const bool number = t.Kind != THistoryNumberKind::None;
    edtSrchValue->setEnabled(number);
    btnPick->setEnabled(number);
    if (!number)
        lblSearchName->clear();
    for (QWidget *w : {static_cast<QWidget *>(edtFromYmd), static_cast<QWidget *>(edtFromHms),
                       static_cast<QWidget *>(edtToYmd), static_cast<QWidget *>(edtToHms)})
        w->setEnabled(!t.Current);
    RefreshName();
    if (edtSrchValue->isEnabled() && edtSrchValue->isVisible())
        edtSrchValue->setFocus();
    emit SearchTypeApplied(index);
}

void THistoryPanel::SetColumns(const QList<THistoryColumn> &columns)
{
    Model->SetColumns(columns);
    QList<TGridBand> bands;
    for (int c = 0; c < columns.size(); ++c) {
        gtvList->setColumnHidden(c, !columns.at(c).Visible);
        // Wide enough for the whole caption.
        const int captionWidth = Header->fontMetrics().horizontalAdvance(columns.at(c).Caption) + 16;
        gtvList->setColumnWidth(c, qMax(columns.at(c).Width, captionWidth));
        const QString &band = columns.at(c).Band;
        if (band.isEmpty())
            continue;
        if (!bands.isEmpty() && bands.last().Caption == band)
            bands.last().Columns << c;
        else {
            TGridBand b;
            b.Caption = band;
            b.Columns << c;
            b.Tag = 11 + bands.size();
            bands << b;
        }
    }
    Header->SetBands(bands);
    // The rows the grid keeps read whole under the new captions as well.
    WidenColumnsToRows();
    // New captions come with a language switch: the status pane is said in the new
    // language too, over the rows the grid keeps.
    UpdateStatus();
}

void THistoryPanel::SetDaysOnly(bool daysOnly)
{
    edtFromHms->setVisible(!daysOnly);
    edtToHms->setVisible(!daysOnly);
}

void THistoryPanel::SetSearchRowVisible(bool visible)
{
    for (int i = 0; i < FSearchRow->count(); ++i)
        if (QWidget *w = FSearchRow->itemAt(i)->widget())
            w->setVisible(visible);
}

void THistoryPanel::SetNumber(int number, THistoryNumberKind kind)
{
    const QSignalBlocker block(edtSrchValue);
    edtSrchValue->setText(QString::number(number));
    lblSearchName->setText(kind == THistoryNumberKind::Group ? GetSaName(number) : GetLcName(number));
}

int THistoryPanel::EditNumber() const
{
    bool ok = false;
    const int n = edtSrchValue->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

void THistoryPanel::RefreshName()
{
    const THistorySearchType t = CurrentType();
    if (t.Kind == THistoryNumberKind::None || edtSrchValue->text().trimmed().isEmpty()) {
        lblSearchName->clear();
        return;
    }
    lblSearchName->setText(t.Kind == THistoryNumberKind::Group ? GetSaName(EditNumber()) : GetLcName(EditNumber()));
}

void THistoryPanel::showEvent(QShowEvent *event)
{
    // Installed after the window's own key handling of the edit, so it sees the key first.
    if (!FPickerKey) {
        InstallPickerShortcut(edtSrchValue, [this] { PickNumber(); });
        FPickerKey = true;
    }
    QWidget::showEvent(event);
    if (LiveCounted() && !FLiveUnderWay && !FLiveTimer->isActive())
        FLiveTimer->start(LiveCountMs);
}

void THistoryPanel::hideEvent(QHideEvent *event)
{
    FLiveTimer->stop();
    QWidget::hideEvent(event);
}

void THistoryPanel::PickNumber()
{
    const THistorySearchType t = CurrentType();
    if (t.Kind == THistoryNumberKind::None)
        return;
    if (t.Kind == THistoryNumberKind::Group) {
        TfrmSA_S picker(window());
        picker.setWindowTitle(KIT_T(T_SaSTitle));
        picker.SetSA_ID(EditNumber());
        if (picker.exec() == QDialog::Accepted && picker.SA_ID() > 0)
            SetNumber(picker.SA_ID(), t.Kind);
        return;
    }
    if (const int lc = TfrmTCDV_S::PickSignalIntersection(window(), EditNumber()))
        SetNumber(lc, t.Kind);
}

QDateTime THistoryPanel::FromInstant() const
{
    return QDateTime(edtFromYmd->date(), edtFromHms->time());
}

QDateTime THistoryPanel::ToInstant() const
{
    return QDateTime(edtToYmd->date(), edtToHms->time());
}

QString THistoryPanel::FromText() const
{
    return edtFromYmd->date().toString(QStringLiteral("yyyyMMdd"))
        + edtFromHms->time().toString(QStringLiteral("HHmmss"));
}

QString THistoryPanel::ToText() const
{
    return edtToYmd->date().toString(QStringLiteral("yyyyMMdd")) + edtToHms->time().toString(QStringLiteral("HHmmss"));
}

static void NumberMessage(QWidget *owner, THistoryNumberKind kind)
{
    QString text = KIT_T(T_SelectIntMsg), caption = KIT_T(T_SelectIntCaption);
    if (kind == THistoryNumberKind::Group) {
        text = KIT_T(T_SelectGroupMsg);
        caption = KIT_T(T_SelectGroupCaption);
    } else if (kind == THistoryNumberKind::Detector) {
        text = KIT_T(T_SelectDetMsg);
        caption = KIT_T(T_SelectDetCaption);
    }
    ShowMsgDlg(owner, DM->G_APP_TITLE, text, caption, QString(), mkInformation);
}

bool THistoryPanel::Search()
{
    const THistoryWaitGuard guard(window());
    if (FBusy)
        return false;
    if (PeriodValid && !PeriodValid()) {
        ShowMsgDlg(window(), DM->G_APP_TITLE, KIT_T(T_SearchPeriodMsg), KIT_T(T_SearchPeriodCaption), QString(),
                   mkInformation);
        return false;
    }
    TWaitCursor wait;
    const THistorySearchType t = CurrentType();
    const int number = Number ? Number() : EditNumber();
    if (t.Kind != THistoryNumberKind::None && !t.NumberOptional && number < 1) {
        NumberMessage(window(), t.Kind);
        edtSrchValue->setFocus();
        return false;
    }
    THistorySearch search;
    if (!Composer || !Composer(&search))
        return false;
    const THistoryState previous = State;
    State.Compose(search);
    FListed.clear();
    TReopenCount count;
    if (!Reopen(previous, QString(), &count)) {
        // The database's message was shown; the last result stays as it was.
        emit Searched(HasRows());
        return false;
    }
    if (Model->rowCount() == 0) {
        Model->Close();
        FCount = 0;
        FFilteredCount = 0;
        FSearchDigest = FFilteredDigest = QStringLiteral("0");
        FCountKnown = true;
        FFilteredKnown = true;
        spStatus->setText(KIT_T(T_SearchNoResultMsg));
        spSnapshot->clear();
        FNoResult = true;
        RestartLiveCount();
        emit Searched(false);
        return false;
    }
    gtvList->setCurrentIndex(Model->index(0, 0));
    WidenColumnsToRows();
    FCount = count.Rows;
    FFilteredCount = count.Rows;
    FSearchDigest.clear();
    FFilteredDigest.clear();
    FCountKnown = count.Ok;
    FFilteredKnown = count.Ok;
    SpanCount();
    RestartLiveCount();
    StartSnapshotDigest();
    UpdateStatus();
    emit Searched(true);
    return true;
}

void THistoryPanel::WidenColumnsToRows()
{
    if (Model->rowCount() == 0)
        return;
    // Event names and details, intersection names and the like are as long as the
    // rows make them: a column grows until each text of the rows read reads whole
    // (the view measures the rows it holds, up to its header's precision). Columns
    // only grow, so a later search of shorter texts keeps the layout.
    for (int c = 0; c < Model->columnCount(); ++c) {
        if (gtvList->isColumnHidden(c))
            continue;
        const int want = static_cast<const QAbstractItemView *>(gtvList)->sizeHintForColumn(c);
        if (want > gtvList->columnWidth(c))
            gtvList->setColumnWidth(c, want);
    }
}

void THistoryPanel::ShowError(const QSqlError &error)
{
    // The operator's search, sort or filter: its box is shown even while the
    // server is away (a lost connection says so and that the rows are kept), once
    // for an outage: the blocks a scroll or a re-sort asks for meanwhile fail with
    // it (the server gone, then the hand-shake of the next connection) and the
    // status pane says which rows are unread. The next rows read end the outage.
    // Nothing is said while the console ends.
    if (TWindowWait::Closing(this))
        return;
    if (IsConnectionLost(error, true)) {
        if (FOutageTold)
            return;
        FOutageTold = true;
    }
    DM->ShowOperationError(window(), error, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
}

THistoryPanel::~THistoryPanel()
{
    QMutexLocker lock(&FLiveLink->Lock);
    FLiveLink->Panel = nullptr;
}

THistoryWaitGuard::THistoryWaitGuard(QWidget *window, std::function<void()> cancel)
    : FWindow(window), FCancel(std::move(cancel))
{
    if (!FWindow)
        return;
    // A close meanwhile hides the window and leaves it to this guard (the
    // outermost one of nested waits) to delete.
    FDeleteOnClose = FWindow->testAttribute(Qt::WA_DeleteOnClose);
    FWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    FShown = FWindow->isVisible();
    FWindow->installEventFilter(this);
}

THistoryWaitGuard::~THistoryWaitGuard()
{
    if (!FWindow)
        return;
    FWindow->removeEventFilter(this);
    if (!FDeleteOnClose)
        return;
    FWindow->setAttribute(Qt::WA_DeleteOnClose, true);
    if (Closed())
        FWindow->deleteLater(); // once the caller is back in the loop it came from
}

bool THistoryWaitGuard::Closed() const
{
    return FClosed || (FWindow && FShown && !FWindow->isVisible());
}

bool THistoryWaitGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The window was closed (or the console ends) during the wait: the wait is
    // cancelled and the window goes once it has returned.
    if (watched == FWindow && event->type() == QEvent::Close && !FClosed) {
        FClosed = true;
        if (FCancel)
            FCancel();
    }
    return false;
}

namespace {
// While a sort's first page is shown and its copy fills: the operator's input to the
// window goes to its grid (not its header) and to `cancel` alone.
class TSortInputGate : public QObject
{
public:
    TSortInputGate(QWidget *window, QTableView *grid, QWidget *cancel) : FWindow(window), FGrid(grid), FCancel(cancel)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !FWindow || w->window() != FWindow)
            return false;
        // A double click opens what a row stands for: not while the sort runs.
        const bool grid = FGrid && event->type() != QEvent::MouseButtonDblClick
            && (w == FGrid || FGrid->isAncestorOf(w))
            && !(FGrid->horizontalHeader() == w || FGrid->horizontalHeader()->isAncestorOf(w));
        return !grid && w != FCancel;
    }

private:
    QPointer<QWidget> FWindow;
    QPointer<QTableView> FGrid;
    QPointer<QWidget> FCancel;
};
} // namespace

bool THistoryPanel::RunWithSortProgress(const QString &label, const TSortWork &work, bool *stopped, QSqlError *error)
{
    // The work runs beside the window, which keeps painting; the progress window is
    // modal over it from the start (nothing else of the window takes input
    // meanwhile) and its cancel stops the statement.
    const QString texts = QStringLiteral("THistoryPanel");
    QProgressDialog progress(label, siText(texts, QStringLiteral("strExportCancel")), 0, 0, window());
    progress.setObjectName(QStringLiteral("SortProgress"));
    progress.setWindowTitle(KitAppTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.show();
    const auto statement = std::make_shared<THistoryStatement>();
    bool cancelled = false;
    const auto cancel = [&] {
        if (cancelled)
            return;
        cancelled = true;
        // The session is the console's own: its account may stop it. The stop is
        // sent beside the workers, so that the window never waits for a quiet server
        // nor for a worker.
        HistoryStopStatement(DM->ConnectionFactory(), statement);
    };
    connect(&progress, &QProgressDialog::canceled, this, cancel);
    const THistoryWaitGuard guard(window(), cancel);
    // The first page shown: the progress in the status pane, its Cancel beside it.
    TSortInputGate gate(window(), gtvList, btnSortCancel);
    const QMetaObject::Connection cancelAside = connect(btnSortCancel, &QToolButton::clicked, this, cancel);
    bool aside = false;
    FSortAside = [&] {
        if (aside || cancelled)
            return;
        aside = true;
        progress.hide();
        qApp->installEventFilter(&gate);
        FSortAsideText = label;
        btnSortCancel->setText(siText(texts, QStringLiteral("strExportCancel")));
        btnSortCancel->show();
        spStatus->setText(label);
        gtvList->setFocus();
    };
    const bool ok = work(statement.get(), error);
    FSortAside = nullptr;
    disconnect(cancelAside);
    if (aside) {
        qApp->removeEventFilter(&gate);
        btnSortCancel->hide();
        FSortAsideText.clear();
    }
    progress.hide();
    *stopped = cancelled;
    return ok && !cancelled;
}

void THistoryPanel::SortProgressAside()
{
    if (FSortAside)
        FSortAside();
}

bool THistoryPanel::MakeSortCopy(const std::shared_ptr<THistorySession> &session, const QString &table, bool *stopped,
                                 QSqlError *error, const std::function<bool(QSqlDatabase &db, QSqlError *error)> &then,
                                 THistoryCopySum *sum,
                                 const std::function<bool(QSqlDatabase &db, QSqlError *error)> &firstBlock)
{
    const THistoryState state = State;
    return RunWithSortProgress(
        siText(QStringLiteral("THistoryPanel"), QStringLiteral("strSortProgress")),
        [&](THistoryStatement *statement, QSqlError *e) {
            return HistoryMakeSortCopy(session, state, table, statement, e, true, then, sum, firstBlock);
        },
        stopped, error);
}

void THistoryPanel::ShowSortBound(const QSqlError &noCopy)
{
    // Said each time: the sort shows only its first rows, and why.
    const QString bound
        = siText(QStringLiteral("THistoryPanel"), QStringLiteral("strSortBoundMsg")).arg(HistorySortedRowsWithoutCopy);
    const QString right = RightMissingText(noCopy, QStringLiteral("CREATE TEMPORARY TABLES"));
    ShowMsgDlg(window(), DM->G_APP_TITLE, right.isEmpty() ? bound : right + QStringLiteral("\n\n") + bound,
               DM->Text(right.isEmpty() ? QStringLiteral("IDS_4") : QStringLiteral("strRightsMissingCaption")),
               noCopy.text(), mkWarning);
}

bool THistoryPanel::TakeSnapshot(TDBType type, QSqlError *error)
{
    // A new search (or a list whose snapshot ended) takes a new snapshot on a session
    // of its own; a sort or a filter of the search reads the search's.
    if (State.Snapshot && State.Snapshot->Snapshot() == THistorySession::TSnapshot::Held)
        return true;
    const auto session = HistoryOpenSession(DM->ConnectionFactory());
    QStringList tables, columns;
    QSqlError refused;
    const THistoryState state = State;
    const bool ok = HistoryRunInSession(
        session,
        [&](QSqlDatabase &db, QSqlError *e) {
            return HistoryPrepareSnapshot(session, db, type, state, &tables, &refused, &columns, e);
        },
        error);
    State.Snapshot = session;
    State.RowColumns = columns;
    State.SortTables = tables;
    State.SortTablesRefused = refused;
    FSnapshotEnded = false;
    return ok;
}

bool THistoryPanel::Reopen(const THistoryState &previous, const QString &refocusKey, TReopenCount *count)
{
    FBusy = true;
    const QString sortedBefore = State.SortTable;
    State.SortTable.clear();
    FSortBound = 0;
    QSqlError e;
    bool stopped = false;
    const TDBType type = DM->DBInfo().DBType;
    bool ok = TakeSnapshot(type, &e);
    const QList<THistoryColumn> columns = Model->Columns();
    // The count alone: the digest of the records is the note's, read after it
    // (StartSnapshotDigest).
    const QString countSql = State.CountSql();
    const QVariantMap countParams = State.ListParams();
    // The first block, the blocks up to the row the operator left and the count are
    // read on a worker's connection: nothing of a search, a filter or a sort waits
    // for the server on this thread, and the grid keeps its rows until the new ones
    // are all there.
    THistoryListModel::TFirstBlock first;
    THistoryList list;
    bool adopted = false;
    const auto adopt = [&](const THistoryListModel::TFirstBlock &block) {
        if (adopted)
            return;
        adopted = true;
        // The database answers: the data module's connection, on which the later
        // blocks are read, is opened again now when it was lost.
        if (DM->ConnectionLost())
            DM->Reconnect();
        Model->Adopt(DM->Con(), type, list, block);
    };
    // Without an ordered copy the rows are drawn while the count still runs: the
    // block comes to this thread through `handOver` (gone with this call, and with
    // it a hand-over this thread has not taken yet: the block is then taken below).
    QObject handOver;
    bool early = false;
    // A sort's first block, read while its copy holds that block alone (the same
    // snapshot, the same order as the whole copy), is shown at once: a list of those
    // rows alone, which reads nothing past them. The copy's own first block takes its
    // place when the copy is whole; a sort that fails or is cancelled meanwhile
    // shows the rows of the order before again.
    bool preview = false;
    // The copy is whole or failed: a first block not shown by then never is.
    bool copyEnded = false;
    const auto showFirst = [&](const THistoryList &sortedList, THistoryListModel::TFirstBlock block) {
        if (adopted || copyEnded || TWindowWait::Closing(this))
            return;
        block.AtEnd = true;
        block.KeyRow = -1;
        if (DM->ConnectionLost())
            DM->Reconnect();
        Model->Adopt(DM->Con(), type, sortedList, block);
        preview = true;
        SortProgressAside(); // the operator may scroll the first page while the copy fills
    };
    const auto readSortFirst = [&](QSqlDatabase &db, QSqlError *error) {
        THistoryListModel::TFirstBlock block;
        if (!THistoryListModel::ReadFirstBlock(db, type, list, columns, &block, error))
            return false;
        QMetaObject::invokeMethod(
            &handOver, [&showFirst, sortedList = list, block] { showFirst(sortedList, block); }, Qt::QueuedConnection);
        return true;
    };
    const auto readFirst = [&](QSqlDatabase &db, QSqlError *error) {
        if (!THistoryListModel::ReadFirstBlock(db, type, list, columns, &first, error, refocusKey, RefocusRows))
            return false;
        if (early)
            QMetaObject::invokeMethod(
                &handOver, [&adopt, block = first] { adopt(block); }, Qt::QueuedConnection);
        if (count) {
            count->Rows = 0;
            count->Ok
                = first.Rows.isEmpty() || CountOn(db, countSql, countParams, &count->Rows, nullptr, &count->Error);
        }
        return true;
    };
    // The operator's sort is paid once: the sorted rows of the snapshot go into an
    // ordered copy, a temporary table of the snapshot's session (nothing is left in
    // the schema, also when the console dies), whose blocks are then read there by
    // their running number.
    bool copied = !ok;
    QSqlError noCopy;
    if (ok && !State.FSQLOrderStr.isEmpty() && type == dtMariaDB && !State.SortSourceSql().isEmpty()) {
        // The copy the list does not read now.
        QString table = State.SortTables.value(0);
        if (table == sortedBefore)
            table = State.SortTables.value(1);
        THistoryState sorted = State;
        sorted.SortTable = table;
        list = sorted.List(type);
        THistoryCopySum sum;
        const bool made = MakeSortCopy(sorted.Snapshot, table, &stopped, &e, readFirst, &sum, readSortFirst);
        copyEnded = true;
        if (made) {
            State.SortTable = table;
            FCopySum = sum;
            copied = true;
        } else if (stopped || TWindowWait::Closing(this) || ClassifyDbError(e) == TDbErrorClass::Connection) {
            ok = false;
        } else {
            // No copy (the account may not make one): the first rows of the sort,
            // read at once with progress and Cancel; the grid reads nothing after them.
            noCopy = e;
            e = QSqlError();
            list = State.List(type);
            ok = ReadSortBounded(list, columns, type, &first, count, &stopped, &e);
            copied = true; // read: not again below
        }
    }
    if (ok && !copied) {
        // Without a copy (none wanted, or the server could not make it): the list
        // itself.
        list = State.List(type);
        early = true;
        ok = HistoryRunInSession(State.Snapshot, readFirst, &e);
    }
    if (ok) {
        adopt(first);
    } else if (preview) {
        // The first rows of a sort that did not come whole: the rows of the order
        // before are read again (its copy stays as it was, in the same snapshot).
        preview = ShowOrderBefore(previous, columns, type);
    }
    if (!ok && !stopped && IsConnectionLost(e, true)) {
        // The outage is the data module's too: its status and reconnection follow,
        // as they would for a read on its own connection.
        DM->WorkerFoundConnectionLost(e);
    }
    FBusy = false;
    if (!ok) {
        State = previous;
        FSortBound = 0;
        // The rows of the order before, read again after a first block of the sort.
        if (preview)
            SpanCount();
        // The snapshot of the search ended meanwhile: its rows stay, a new search reads.
        if (!stopped)
            HistorySnapshotEnded(e) ? ShowSearchAgain(e) : ShowError(e);
        return false;
    }
    if (noCopy.isValid())
        ShowSortBound(noCopy);
    if (count && !count->Ok) {
        // A count that fails (its message shown): the status pane says that it could
        // not be read, never the rows read so far or the count of an earlier list.
        ShowError(count->Error);
        count->Rows = 0;
    }
    return true;
}

bool THistoryPanel::ReadSortBounded(const THistoryList &list, const QList<THistoryColumn> &columns, TDBType type,
                                    THistoryListModel::TFirstBlock *first, TReopenCount *count, bool *stopped,
                                    QSqlError *e)
{
    const QString countSql = State.CountSql();
    const QVariantMap countParams = State.ListParams();
    int cut = 0;
    const auto readBounded = [&](QSqlDatabase &db, QSqlError *error, THistoryStatement *statement) {
        QSqlQuery id(db);
        if (HistoryExec(id, QStringLiteral("SELECT CONNECTION_ID()"), {}, error) && id.next()
            && !statement->Begin(id.value(0).toLongLong())) {
            *error = QSqlError(QStringLiteral("cancelled"), QString(), QSqlError::StatementError);
            return false;
        }
        THistoryListModel::TCursor to;
        *first = THistoryListModel::TFirstBlock();
        const bool read = THistoryListModel::ReadBlockOn(db, type, list, columns, THistoryListModel::TCursor(), 0,
                                                         &first->Rows, &to, error, HistorySortedRowsWithoutCopy);
        statement->End();
        if (!read)
            return false;
        first->AtEnd = true;
        cut = to.AtEnd ? 0 : HistorySortedRowsWithoutCopy;
        if (count) {
            count->Rows = 0;
            count->Ok
                = first->Rows.isEmpty() || CountOn(db, countSql, countParams, &count->Rows, nullptr, &count->Error);
        }
        return true;
    };
    const bool ok = RunWithSortProgress(
        siText(QStringLiteral("THistoryPanel"), QStringLiteral("strSortBoundProgress"))
            .arg(HistorySortedRowsWithoutCopy),
        [&](THistoryStatement *statement, QSqlError *error) {
            return HistoryRunInSession(
                State.Snapshot,
                [&](QSqlDatabase &db, QSqlError *failure) { return readBounded(db, failure, statement); }, error, true);
        },
        stopped, e);
    FSortBound = ok ? cut : 0;
    return ok;
}

bool THistoryPanel::ShowOrderBefore(const THistoryState &previous, const QList<THistoryColumn> &columns, TDBType type)
{
    THistoryListModel::TFirstBlock again;
    const THistoryList before = previous.List(type);
    QSqlError e;
    if (HistoryRunInSession(
            previous.Snapshot,
            [&](QSqlDatabase &db, QSqlError *error) {
                return THistoryListModel::ReadFirstBlock(db, type, before, columns, &again, error);
            },
            &e)) {
        if (DM->ConnectionLost())
            DM->Reconnect();
        Model->Adopt(DM->Con(), type, before, again);
        return true;
    }
    // The snapshot is gone with the session: nothing of it can be shown whole.
    Model->Close();
    return false;
}

void THistoryPanel::ShowSearchAgain(const QSqlError &error)
{
    // Said once: the list reads nothing more until the next search.
    FSnapshotEnded = true;
    UpdateStatus();
    if (TWindowWait::Closing(this))
        return;
    ShowMsgDlg(window(), DM->G_APP_TITLE, siText(QStringLiteral("THistoryPanel"), QStringLiteral("strSearchAgainMsg")),
               DM->Text(QStringLiteral("IDS_4")), error.text(), mkWarning);
}

void THistoryPanel::SnapshotEnded(const QSqlError &error)
{
    // Said once for the list: the rows shown stay, the others wait for a new search.
    if (FSnapshotEnded)
        return;
    ShowSearchAgain(error);
}

void THistoryPanel::SpanCount()
{
    // A sort shown by its first rows only has read them all. A sorted list holds the
    // rows of its ordered copy, made from the search's snapshot.
    if (!State.SortTable.isEmpty() && FCopySum.Rows >= 0)
        Model->SetCounted(FCopySum.Rows);
    else if (CountKnown() && FSortBound == 0)
        Model->SetCounted(State.Filter.Active() ? FFilteredCount : FCount);
    // A count of millions of rows goes into the grid a step at a time, each one turn
    // of the window's thread, which keeps painting meanwhile; the operator's keys
    // and clicks wait until the grid spans every row (Ctrl+End then reaches the last).
    while (Model->SpannedRows() > Model->rowCount())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

bool THistoryPanel::HasRows() const
{
    return Model->IsOpen() && Model->rowCount() > 0;
}

bool THistoryPanel::LiveCounted() const
{
    // A search that found nothing is counted too: a day still being written says
    // what came since.
    return State.Searched() && (Model->IsOpen() || FNoResult);
}

QString THistoryPanel::DiffersText() const
{
    // Only what the last check found: how many records more or fewer the database
    // holds than the snapshot, or, as many as there were, that records were written,
    // deleted or changed (the digest of whole records differs).
    if (FLiveCount < 0 || !FLiveAt.isValid())
        return {};
    const qint64 atSearch = State.Filter.Active() ? FFilteredCount : FCount;
    const QString digest = State.Filter.Active() ? FFilteredDigest : FSearchDigest;
    const QString table = QStringLiteral("THistoryPanel");
    const QString at = FLiveAt.toString(QStringLiteral("HH:mm:ss"));
    QString text;
    if (FLiveCount > atSearch)
        text = siText(table, QStringLiteral("strMoreSinceStatus")).arg(FLiveCount - atSearch).arg(at);
    else if (FLiveCount < atSearch)
        text = siText(table, QStringLiteral("strFewerSinceStatus")).arg(atSearch - FLiveCount).arg(at);
    else if (!digest.isEmpty() && FLiveDigest != digest)
        text = siText(table, QStringLiteral("strChangedSinceStatus")).arg(at);
    return text.isEmpty() ? QString() : QStringLiteral("  ") + text;
}

QString THistoryPanel::EndedText() const
{
    if (!State.Snapshot || !(FSnapshotEnded || State.Snapshot->Snapshot() == THistorySession::TSnapshot::Ended))
        return {};
    return QStringLiteral("  ") + siText(QStringLiteral("THistoryPanel"), QStringLiteral("strSnapshotEndedStatus"));
}

QString THistoryPanel::SnapshotText() const
{
    const QDateTime taken = State.Snapshot ? State.Snapshot->SnapshotTaken() : QDateTime();
    if (!taken.isValid() || !Model->IsOpen())
        return {};
    return siText(QStringLiteral("THistoryPanel"), QStringLiteral("strSnapshotStatus"))
        .arg(taken.toString(QStringLiteral("HH:mm:ss")))
        .arg(taken.secsTo(QDateTime::currentDateTime()) / 60);
}

void THistoryPanel::UpdateStatus()
{
    // A sort under way over its first page says so until its copy is whole.
    if (!FSortAsideText.isEmpty()) {
        spStatus->setText(FSortAsideText);
        return;
    }
    if (FNoResult && State.Searched() && !Model->IsOpen()) {
        spStatus->setText(KIT_T(T_SearchNoResultMsg) + DiffersText());
        spSnapshot->clear();
        return;
    }
    if (!State.Searched() || !Model->IsOpen())
        return;
    FNoResult = false;
    const QString table = QStringLiteral("THistoryPanel");
    // The records of the search's snapshot: the count read there, which the grid holds.
    QString text = FCountKnown ? QString::number(FCount) + KIT_T(T_SearchResultMsg)
                               : siText(table, QStringLiteral("strCountFailedStatus")).arg(Model->rowCount());
    if (State.Filter.Active()) {
        const QString caption = Model->Columns().value(State.Filter.Column).Caption;
        text += QStringLiteral("  ")
            + siText(table, QStringLiteral("strFilterStatus"))
                  .arg(caption, State.Filter.Text,
                       FFilteredKnown ? QString::number(FFilteredCount) : QStringLiteral("?"));
    }
    // The sort the rows have (the header shows the same).
    if (!State.FSQLOrderStr.isEmpty() && FShownSort.first >= 0) {
        const int c = FShownSort.first;
        text += QStringLiteral("  ")
            + siText(table, QStringLiteral("strSortStatus"))
                  .arg(Model->Columns().value(c).Caption
                       + (FShownSort.second == Qt::DescendingOrder ? QStringLiteral(" ▼") : QStringLiteral(" ▲")));
        if (FSortBound > 0)
            text += QStringLiteral(" (") + siText(table, QStringLiteral("strSortBoundStatus")).arg(FSortBound)
                + QLatin1Char(')');
    }
    // A read the next scroll tries again is promised only while it can come: a list
    // whose snapshot ended reads nothing more.
    if (Model->UnreadFrom() >= 0)
        text += QStringLiteral("  ")
            + siText(table,
                     FSnapshotEnded ? QStringLiteral("strUnreadSearchAgainStatus") : QStringLiteral("strUnreadStatus"))
                  .arg(Model->UnreadFrom() + 1);
    // Whether the database differs from the rows now, or can no longer be read as
    // they are of; the moment they are of beside.
    text += EndedText() + DiffersText();
    spStatus->setText(text);
    spSnapshot->setText(SnapshotText());
}

void THistoryPanel::OnHeaderSort(int column, Qt::SortOrder order)
{
    if (FInResort)
        return;
    if (!State.Searched()) {
        // Before the first search nothing is sorted.
        FInResort = true;
        Header->setSortIndicator(-1, Qt::AscendingOrder);
        FInResort = false;
        return;
    }
    QList<QPair<int, bool>> sorted;
    if (column >= 0)
        sorted << qMakePair(column, order == Qt::DescendingOrder);
    Resort(sorted);
}

void THistoryPanel::ShowSortInForce()
{
    FInResort = true;
    Header->setSortIndicator(FShownSort.first, FShownSort.second);
    FInResort = false;
    UpdateStatus();
}

void THistoryPanel::Resort(const QList<QPair<int, bool>> &sorted)
{
    const THistoryWaitGuard guard(window());
    if (!State.Searched() || FBusy) {
        // The header shows the order the rows have.
        ShowSortInForce();
        return;
    }
    QList<QPair<QString, bool>> names;
    for (const auto &s : sorted)
        if (s.first >= 0 && s.first < Model->Columns().size())
            names << qMakePair(Model->Columns().at(s.first).Name, s.second);
    const int row = gtvList->currentIndex().isValid() ? gtvList->currentIndex().row() : -1;
    const QString key = !FCurrentKey.isEmpty() || row < 0 ? FCurrentKey : Model->KeyValue(row);
    const THistoryState previous = State;
    State.FSQLOrderStr = THistoryState::OrderBy(names);
    {
        TWaitCursor wait;
        if (!Reopen(previous, key)) {
            // The header and the status pane show the order the rows still have.
            ShowSortInForce();
            return;
        }
    }
    FShownSort = sorted.isEmpty()
        ? qMakePair(-1, Qt::AscendingOrder)
        : qMakePair(sorted.first().first, sorted.first().second ? Qt::DescendingOrder : Qt::AscendingOrder);
    SpanCount();
    RestartLiveCount();
    // The row left is looked for in the first blocks only, read with the copy (on
    // the worker); farther away the list starts at its top.
    const int found = qMax(0, Model->AdoptedKeyRow());
    if (Model->rowCount() > 0) {
        gtvList->setCurrentIndex(Model->index(found, 0));
        gtvList->scrollTo(Model->index(found, 0));
    }
    ShowSortInForce();
}

int THistoryPanel::TimeColumn() const
{
    if (State.Search.SeekColumn.isEmpty())
        return -1;
    for (int c = 0; c < FFilterExprs.size(); ++c)
        if (FFilterExprs.at(c).contains(State.Search.SeekColumn))
            return c;
    // A seek column named with its table ("SCS_L_SAOPERATE.SA_CREDATE") whose time
    // text names the column alone.
    const QString column = State.Search.SeekColumn.section(QLatin1Char('.'), -1);
    const QRegularExpression bare(QStringLiteral("(^|[^.\\w])") + QRegularExpression::escape(column)
                                  + QStringLiteral("\\b"));
    for (int c = 0; c < FFilterExprs.size(); ++c)
        if (bare.match(FFilterExprs.at(c)).hasMatch())
            return c;
    return -1;
}

QList<THistoryFilterEntry> THistoryPanel::FilterEntries(int column, bool *more, bool *sampled, qint64 *leftOut)
{
    const THistoryWaitGuard guard(window());
    if (more)
        *more = false;
    if (leftOut)
        *leftOut = 0;
    bool sampledHere = false;
    if (!sampled)
        sampled = &sampledHere;
    *sampled = false;
    QList<THistoryFilterEntry> entries;
    if (!State.Searched() || column < 0 || column >= FFilterExprs.size() || FBusy)
        return entries;
    TWaitCursor wait;
    QSqlError e;
    const TDBType type = DM->DBInfo().DBType;
    const QString expression = FFilterExprs.at(column);
    const QString emptyText = siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterEmpty"));
    const bool time = column == TimeColumn();
    const THistoryState state = State;
    const auto read = [&](QSqlDatabase &db, QSqlError *error) {
        QSqlQuery q(db);
        if (time) {
            // The time column: ranges between the first and the last record.
            if (!HistoryExec(q, state.TimeSpanSql(type), state.ListParams(), error))
                return false;
            if (q.next())
                entries = HistoryTimeRanges(q.value(0).toDateTime(), q.value(1).toDateTime(), column,
                                            state.Search.SeekColumn, FilterListLimit);
            return true;
        }
        return HistoryReadFilterList(db, type, state, column, expression, FilterListLimit, emptyText, &entries, more,
                                     sampled, error, FilterListBudgetMs, FilterSampleRows, leftOut);
    };
    // The values of the records the list holds: read in the search's snapshot while
    // it is held (a filter of a list whose snapshot ended reads a new one).
    const bool ok = state.Snapshot && state.Snapshot->Snapshot() == THistorySession::TSnapshot::Held
        ? HistoryRunInSession(state.Snapshot, read, &e)
        : HistoryRunAside(DM->ConnectionFactory(), read, &e);
    if (!ok)
        ShowError(e);
    FListed.insert(column, entries);
    return entries;
}

void THistoryPanel::ApplyFilter(int column, const QVariant &value)
{
    if (column < 0 || column >= FFilterExprs.size())
        return;
    THistoryFilter f;
    f.Kind = value.isNull() ? THistoryFilter::fkNull : THistoryFilter::fkValue;
    f.Column = column;
    f.Expression = FFilterExprs.at(column);
    f.Value = value;
    f.Text
        = value.isNull() ? siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterEmpty")) : value.toString();
    // A value of the column's last list: with the codes read for it there.
    for (const THistoryFilterEntry &e : FListed.value(column))
        if (!value.isNull() && e.Filter.Kind == THistoryFilter::fkValue && e.Filter.Value == value) {
            f.Codes = e.Filter.Codes;
            f.CodesRead = e.Filter.CodesRead;
            break;
        }
    ApplyFilter(f);
}

void THistoryPanel::ApplyFilter(const THistoryFilter &filter)
{
    const THistoryWaitGuard guard(window());
    if (!State.Searched() || FBusy)
        return;
    TWaitCursor wait;
    const THistoryState previous = State;
    State.Filter = filter;
    TReopenCount count;
    if (!Reopen(previous, QString(), filter.Active() ? &count : nullptr))
        return;
    FFilteredCount = filter.Active() ? count.Rows : FCount;
    FFilteredDigest = filter.Active() ? QString() : FSearchDigest;
    FFilteredKnown = filter.Active() ? count.Ok : FCountKnown;
    SpanCount();
    RestartLiveCount();
    if (FFilteredDigest.isEmpty())
        StartSnapshotDigest();
    if (Model->rowCount() > 0)
        gtvList->setCurrentIndex(Model->index(0, 0));
    UpdateStatus();
    emit Searched(HasRows());
}

void THistoryPanel::ClearFilter()
{
    ApplyFilter(THistoryFilter());
}

namespace {
// The style of the filter menus: the application's, with the menu in one scrolled
// column. A city's thousand names then show the rows in sight, drawn as they come
// into it, not forty columns wider than the screen drawn all at once.
class TFilterMenuStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Made again when the operator's visual style changed (no menu holds it then: each
// is shown and gone within ShowFilterMenu).
QStyle *FilterMenuStyle()
{
    static QPointer<QProxyStyle> style;
    const QString name = QApplication::style()->name();
    if (!style || style->baseStyle()->name() != name) {
        delete style;
        style = new TFilterMenuStyle(QStyleFactory::create(name));
        style->setParent(qApp);
    }
    return style;
}
} // namespace

void THistoryPanel::ShowFilterMenu(int column, const QPoint &globalPos)
{
    if (column < 0)
        return;
    const QString table = QStringLiteral("THistoryPanel");
    QMenu menu(this);
    menu.setStyle(FilterMenuStyle());
    menu.addAction(siText(table, QStringLiteral("strFilterAll")), this, [this] { ClearFilter(); });
    // Before the first search only the entry for all.
    bool more = false;
    bool sampled = false;
    qint64 leftOut = 0;
    for (const THistoryFilterEntry &e : FilterEntries(column, &more, &sampled, &leftOut)) {
        const THistoryFilter f = e.Filter;
        QAction *a = menu.addAction(e.Text, this, [this, f] { ApplyFilter(f); });
        a->setCheckable(true);
        a->setChecked(State.Filter.Active() && State.Filter.Column == f.Column && State.Filter.Kind == f.Kind
                      && State.Filter.Value == f.Value);
    }
    if (sampled)
        menu.addAction(siText(table, QStringLiteral("strFilterSample")).arg(FilterSampleRows))->setEnabled(false);
    if (more && leftOut > 0)
        menu.addAction(siText(table, QStringLiteral("strFilterLeftOut")).arg(leftOut))->setEnabled(false);
    else if (more)
        menu.addAction(siText(table, QStringLiteral("strFilterMore")))->setEnabled(false);
    menu.exec(globalPos);
}

bool THistoryPanel::Export(const QString &proposedName)
{
    if (!HasRows() || FBusy)
        return false;
    const QString file = AskExportFile(window(), proposedName);
    if (file.isEmpty())
        return false;
    const QString table = QStringLiteral("THistoryPanel");
    // Every row the grid shows, in its order: the list of the state with its filter,
    // read as the grid reads it.
    const TDBType type = DM->DBInfo().DBType;
    THistoryList list = State.List(type);
    const QList<THistoryColumn> columns = Model->Columns();
    std::atomic<qint64> rows{0};
    std::atomic<qint64> records{0};
    std::atomic<bool> cancel{false};
    QString writeError;
    bool cancelled = false;
    QProgressDialog progress(siText(table, QStringLiteral("strExportProgress")).arg(0),
                             siText(table, QStringLiteral("strExportCancel")), 0, 0, window());
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(DM->G_APP_TITLE);
    progress.setWindowModality(Qt::WindowModal);
    // Shown at once: it is modal over the window while the rows are read.
    progress.setMinimumDuration(0);
    progress.show();
    connect(&progress, &QProgressDialog::canceled, this, [&cancel] { cancel = true; });
    const THistoryWaitGuard guard(window(), [&cancel] { cancel = true; });
    QTimer tick;
    std::atomic<bool> writing{false};
    connect(&tick, &QTimer::timeout, this, [&] {
        progress.setLabelText(writing.load() ? siText(table, QStringLiteral("strExportWriting")).arg(rows.load())
                                             : siText(table, QStringLiteral("strExportProgress")).arg(rows.load()));
    });
    tick.start(100);
    FBusy = true;
    QSqlError e;
    const auto write = [&] {
        return HistoryRunAside(
            DM->ConnectionFactory(),
            [&](QSqlDatabase &db, QSqlError *error) {
                // The rows' texts live and go on the worker: freeing a hundred thousand
                // rows takes longer than a window may stay frozen. A cancel while the rows
                // are read or written leaves the target as it was.
                return HistoryExportWorkbook(
                    db, type, list, columns, file,
                    [&](qint64 n, bool written) {
                        rows = n;
                        if (!written)
                            records = n;
                        writing = written;
                        return !cancel.load();
                    },
                    error, &writeError, &cancelled);
            },
            &e, true); // the progress window's cancel button is the only input
    };
    const bool ok = write();
    FBusy = false;
    tick.stop();
    progress.reset();
    if (TWindowWait::Closing(this))
        return false; // the console ends: nothing more is said or offered
    if (!ok) {
        // The snapshot ended: the workbook cannot hold the search's records any more.
        if (HistorySnapshotEnded(e))
            ShowSearchAgain(e);
        else
            ShowError(e);
        return false;
    }
    if (cancelled) {
        ShowExportCancelled(window());
        return false;
    }
    if (!writeError.isEmpty()) {
        ShowMsgDlg(window(), DM->G_APP_TITLE, siText(table, QStringLiteral("strExportFailed")),
                   KIT_T(T_SaveFailCaption), writeError, mkError);
        return false;
    }
    // The export reads the list's snapshot: the workbook holds the grid's records.
    OpenExcel(window(), file, DM->G_EXCEL_PATH, KIT_T(T_FileOpenMsg), KIT_T(T_FileOpenCaption));
    return true;
}

// ---------------------------------------------------------------- THistoryWindow

void THistoryBar::BuildBar(QWidget *window, QVBoxLayout *root)
{
    auto *bar = new QHBoxLayout;
    auto action = [window](const char *name) {
        auto *a = new QAction(window);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto button = [window, bar](const char *name, QAction *a) {
        auto *b = new QToolButton(window);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(80);
        bar->addWidget(b);
        return b;
    };
    actSearch = action("actSearch");
    actExport = action("actExport");
    actClose = action("actClose");
    btnSearch = button("btnSearch", actSearch);
    btnExport = button("btnExport", actExport);
    btnClose = button("btnClose", actClose);
    bar->addStretch();
    root->addLayout(bar);
    QObject::connect(actClose, &QAction::triggered, window, &QWidget::close);
}

void THistoryBar::TranslateBar(const QString &table)
{
    actSearch->setText(siText(table, QStringLiteral("actSearch.Caption")));
    actExport->setText(siText(table, QStringLiteral("actExport.Caption")));
    actClose->setText(siText(table, QStringLiteral("actClose.Caption")));
}

THistoryWindow::THistoryWindow(QWidget *owner, const QString &textTable) : QWidget(owner, Qt::Window), FTable(textTable)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    BuildBar(this, root);
    FPanel = new THistoryPanel(this);
    root->addWidget(FPanel, 1);
    connect(actSearch, &QAction::triggered, this, &THistoryWindow::Search);
    connect(actExport, &QAction::triggered, this, &THistoryWindow::Export);
    connect(FPanel, &THistoryPanel::Searched, this, &THistoryWindow::UpdateActions);
    new TWindowCore(this, FTable, [this] { Retranslate(); });
    UpdateActions();
}

QString THistoryWindow::Tx(const QString &key) const
{
    return siText(FTable, key);
}

void THistoryWindow::Retranslate()
{
    if (windowTitle().isEmpty()) // an opener's caption stays
        setWindowTitle(Tx(QStringLiteral("Caption")));
    TranslateBar(FTable);
}

void THistoryWindow::Search()
{
    FPanel->Search();
    UpdateActions();
}

void THistoryWindow::Export()
{
    FPanel->Export(ExportName());
}

void THistoryWindow::UpdateActions()
{
    actExport->setEnabled(FPanel->HasRows());
}

QString AskExportFile(QWidget *owner, const QString &proposedName)
{
    const QString file
        = AskSaveFile(owner, QString(), proposedName, KIT_T(T_SAVEDIALOG_FILTER), QStringLiteral("xlsx"));
    return file;
}
