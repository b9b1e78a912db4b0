#include "windowkit/ReportFrame.h"

#include <QAction>
#include <QCoreApplication>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMutex>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/frames/WindowCore.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/GridExportAside.h"
#include "core/grid/GridView.h"
#include "core/pickers/LcCheckTree.h"
#include "core/db/LookupUnit.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/texts/TextFormat.h"
#include "core/progress/WaitCursor.h"
#include "core/progress/WindowWait.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"
#include "foundation/LcLookupSql.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/HistoryWorkers.h"
#include "core/texts/KitTexts.h"

QString ReportDateTimeText(const QDateTime &time, const TFormatSettings &formats)
{
    return time.toString(formats.ShortDateFormat + QStringLiteral(" ") + formats.LongTimeFormat);
}

QString ReportSearchedTimeText(const QDateTime &time, const TFormatSettings &formats)
{
    return FormatCText(siText(QStringLiteral("TReportWindow"), QStringLiteral("SearchedTime")),
                       {ReportDateTimeText(time, formats)});
}

QString ReportExportName(const QString &caption, const QDate &day, const TFormatSettings &formats)
{
    const QString &format = formats.ShortDateFormat;
    QString date = day.toString(format);
    // The date separators are the characters of the format between its fields.
    for (const QChar c : format)
        if (!c.isLetter() && c != QLatin1Char('\''))
            date.remove(c);
    QString name = caption;
    name.remove(QLatin1Char(' '));
    return RemoveInvalidFileChars(FormatCText(QStringLiteral("%s_%s"), {name, date}));
}

qint64 RoundedPercent(qint64 part, qint64 whole)
{
    if (whole == 0)
        return 0;
    // part * 100 / whole exactly: a remainder of half the divisor goes to the even side.
    const qint64 num = part * 100;
    qint64 q = num / whole;
    const qint64 r2 = 2 * (num % whole);
    if (r2 > whole || (r2 == whole && (q % 2) != 0))
        ++q;
    return q;
}

TReportWindow::TReportWindow(QWidget *owner, const QString &textTable)
    : QWidget(owner, Qt::Window), FTable(textTable)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("맑은 고딕"), font().pointSize()));
    resize(1100, 700);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);

    pnlMenu = new QWidget(this);
    pnlMenu->setObjectName(QStringLiteral("pnlMenu"));
    auto *bar = new QHBoxLayout(pnlMenu);
    bar->setContentsMargins(0, 0, 0, 0);
    SearchFields = new QHBoxLayout;
    bar->addLayout(SearchFields);
    bar->addStretch(1);
    auto action = [this](QAction *&a, const char *name) {
        a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
    };
    auto button = [this, bar](QToolButton *&b, const char *name, QAction *a) {
        b = new QToolButton(pnlMenu);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(80);
        bar->addWidget(b);
    };
    action(actSearch, "actSearch");
    action(actExport, "actExport");
    action(actClose, "actClose");
    button(btnSearch, "btnSearch", actSearch);
    button(btnExport, "btnExport", actExport);
    button(btnClose, "btnClose", actClose);
    root->addWidget(pnlMenu);
    connect(actSearch, &QAction::triggered, this, [this] { actSearchExecute(); });
    connect(actExport, &QAction::triggered, this, &TReportWindow::actExportExecute);
    connect(actClose, &QAction::triggered, this, &TReportWindow::actCloseExecute);

    Body = new QSplitter(Qt::Horizontal, this);
    Body->setObjectName(QStringLiteral("Body"));
    root->addWidget(Body, 1);
    Model = new TGridModel(this);
    gtvGrid = new TGridView(Body);
    gtvGrid->setObjectName(QStringLiteral("gtvGrid"));
    gtvGrid->SetBrowseMode(true);
    gtvGrid->SetIndicatorVisible(false);
    gtvGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    Body->addWidget(gtvGrid);
    Body->setStretchFactor(Body->indexOf(gtvGrid), 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusPane = new QLabel(StatusBar);
    StatusPane->setObjectName(QStringLiteral("StatusPane"));
    StatusPaneSearchedDateTime = new QLabel(StatusBar);
    StatusPaneSearchedDateTime->setObjectName(QStringLiteral("StatusPaneSearchedDateTime"));
    StatusPaneSearchedDateTime->setFixedWidth(210);
    StatusPaneSearchedDateTime->setAlignment(Qt::AlignCenter);
    StatusBar->addWidget(StatusPane, 1);
    StatusBar->addPermanentWidget(StatusPaneSearchedDateTime);
    root->addWidget(StatusBar);
}

void TReportWindow::FinishCreate()
{
    FCore = new TWindowCore(this, FTable, [this] {
        Retranslate();
        gtvGrid->Retranslate(FTable);
    });
    FCore->Lang()->Retranslate();
    connect(Model, &QAbstractItemModel::modelReset, this, &TReportWindow::UpdateActions);
    connect(Model, &QAbstractItemModel::rowsInserted, this, &TReportWindow::UpdateActions);
    connect(Model, &QAbstractItemModel::rowsRemoved, this, &TReportWindow::UpdateActions);
    UpdateActions();
}

TLcCheckTree *TReportWindow::AddCheckTree()
{
    FTree = new TLcCheckTree(Body);
    Body->insertWidget(0, FTree);
    Body->setStretchFactor(0, 0);
    Body->setSizes({260, 900});
    connect(FTree, &TLcCheckTree::LcDoubleClicked, this, [this](int lc) {
        if (IMainWindow *main = FindMainWindow(this))
            main->LocateTCDV(lc);
    });
    return FTree;
}

bool TReportWindow::HasCheckedNodes()
{
    if (FTree && FTree->CheckedCount() > 0)
        return true;
    ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), Tx(QStringLiteral("MSG_NoSelection")),
               Tx(QStringLiteral("MSG_NoSelectionCaption")), QString(), mkInformation);
    return false;
}

void TReportWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (FShownOnce)
        return;
    FShownOnce = true;
    // Centred on its owner.
    if (QWidget *owner = parentWidget())
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    EnsureValidDisplay(this);
    if (FTree) {
        FTree->LoadTree();
        FTree->ApplyEntry(FSA_ID, FTCDV_ID);
    }
}

void TReportWindow::SearchOnEnter(QWidget *field)
{
    field->installEventFilter(this);
}

bool TReportWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            actSearch->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString TReportWindow::Tx(const QString &key) const { return siText(FTable, key); }

void TReportWindow::SetColumns(const TGridColumns &columns, bool fit)
{
    TGridColumns cols = columns;
    for (TGridColumn &c : cols)
        c.ReadOnly = true;
    Model->SetColumns(cols, false);
    gtvGrid->SetGridModel(Model);
    gtvGrid->SetFitColumns(fit);
}

bool TReportWindow::HasRows() const { return Model->RecordCount() > 0; }

void TReportWindow::UpdateActions() { actExport->setEnabled(HasRows()); }

namespace {

// What a search's reads leave, shared with the workers: a search given up (Cancel,
// its window closed, the console quitting) returns at once while its reads may
// still run on a server that does not answer, and their ends land here.
struct TSearchReads
{
    explicit TSearchReads(int n) : Ok(n), Failures(n)
    {
        for (int i = 0; i < n; ++i)
            Statements << std::make_shared<THistoryStatement>();
    }
    QMutex Lock; // Remaining, Waiting, Ok, Failures
    int Remaining = 0;
    QEventLoop *Waiting = nullptr;
    QList<bool> Ok;
    QList<QSqlError> Failures;
    std::atomic<bool> Cancelled{false};
    // The session each read runs in while its work runs: a cancel stops the
    // statements of that read or none, never a later statement of the same
    // connection (HistoryStopStatement).
    QList<std::shared_ptr<THistoryStatement>> Statements;
};

// A read of the search, noting its session while it runs; a read not yet begun
// when the search was cancelled does not run.
THistoryAsideWork WatchedRead(const std::shared_ptr<TSearchReads> &reads, int i, const THistoryAsideWork &work,
                              bool mariaDb)
{
    return [reads, i, work, mariaDb](QSqlDatabase &db, QSqlError *failure) {
        qint64 id = 0;
        if (mariaDb) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next())
                id = q.value(0).toLongLong();
        }
        THistoryStatement &statement = *reads->Statements.at(i);
        bool ok = false;
        if (!statement.Begin(id) || reads->Cancelled)
            *failure = QSqlError(QStringLiteral("cancelled"), QString(), QSqlError::StatementError);
        else
            ok = work(db, failure);
        statement.End();
        return ok;
    };
}

// Stops the search's reads (once): each statement under way is stopped beside the
// workers, so a server that does not answer (or workers held by other reads) never
// hold the window.
void StopSearchReads(const std::shared_ptr<TSearchReads> &reads, const TDBConnectionFactory &factory)
{
    if (reads->Cancelled.exchange(true))
        return;
    for (const std::shared_ptr<THistoryStatement> &statement : std::as_const(reads->Statements))
        HistoryStopStatement(factory, statement);
}

// The busy progress window of a search, over `window` when the reads take longer
// than a moment (shown by `later`).
QProgressDialog *SearchProgress(QWidget *window, QTimer *later)
{
    const QString texts = QStringLiteral("TReportWindow");
    auto *progress = new QProgressDialog(siText(texts, QStringLiteral("strSearchProgress")),
                                         siText(texts, QStringLiteral("strSearchCancel")), 0, 0, window);
    progress->setObjectName(QStringLiteral("SearchProgress"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    progress->setMinimumDuration(std::numeric_limits<int>::max());
    progress->hide();
    later->setSingleShot(true);
    QObject::connect(later, &QTimer::timeout, progress, [progress] {
        if (!progress->wasCanceled())
            progress->show();
    });
    later->start(300);
    return progress;
}

// Waits for the reads; false when the wait was given up (Cancel, the window
// closed, the console quitting).
bool WaitSearchReads(const std::shared_ptr<TSearchReads> &reads, QEventLoop &loop, const TWindowWait &hold)
{
    // A window closed meanwhile shows nothing of reads that ended as it went.
    while (!reads->Cancelled && !hold.Gone()) {
        {
            QMutexLocker lock(&reads->Lock);
            if (reads->Remaining == 0) {
                reads->Waiting = nullptr;
                return true;
            }
        }
        if (!TWindowWait::Exec(loop))
            break;
    }
    QMutexLocker lock(&reads->Lock);
    reads->Waiting = nullptr;
    return false;
}

} // namespace

TReportRead RunSearchReads(QWidget *window, QAction *search, const QList<THistoryAsideWork> &works, QSqlError *error)
{
    const int n = int(works.size());
    const auto reads = std::make_shared<TSearchReads>(n);
    const TDBConnectionFactory factory = DM->ConnectionFactory();
    QEventLoop loop;
    reads->Remaining = n;
    reads->Waiting = &loop;
    // The window stays while the reads run: its close hides it and gives the wait up.
    TWindowWait hold(window ? window->window() : nullptr);
    hold.OnGone([&loop] { loop.quit(); });
    // A quick search shows no progress window; a longer one shows it (modal over the
    // window) until the rows are in. Its Cancel gives the window back at once.
    QTimer later;
    const QPointer<QProgressDialog> progress = SearchProgress(window, &later);
    QObject::connect(progress, &QProgressDialog::canceled, &loop, [&loop, reads, factory] {
        StopSearchReads(reads, factory);
        loop.quit();
    });
    const QPointer<QAction> searchAction(search);
    const bool searchWasEnabled = search && search->isEnabled();
    if (search)
        search->setEnabled(false);
    const bool mariaDb = DM->DBInfo().DBType == dtMariaDB;
    // The reads run side by side; the window keeps painting and takes input (the
    // progress window's cancel) meanwhile.
    for (int i = 0; i < n; ++i)
        HistoryStartAside(
            factory, WatchedRead(reads, i, works.at(i), mariaDb),
            [reads, i](bool ok, const QSqlError &e) {
                QMutexLocker lock(&reads->Lock);
                reads->Ok[i] = ok;
                reads->Failures[i] = e;
                if (--reads->Remaining == 0 && reads->Waiting)
                    QMetaObject::invokeMethod(reads->Waiting, "quit", Qt::QueuedConnection);
            },
            [reads] { return reads->Cancelled.load(); });
    const bool ended = WaitSearchReads(reads, loop, hold);
    later.stop();
    delete progress.data();
    if (searchAction)
        searchAction->setEnabled(searchWasEnabled);
    if (!ended) {
        // Nobody waits for the reads any more: what still runs of them is stopped.
        StopSearchReads(reads, factory);
        return TReportRead::Cancelled;
    }
    for (int i = 0; i < n; ++i)
        if (!reads->Ok.at(i)) {
            // The outage is the data module's too: its status and reconnection
            // follow, as they do for a statement on its own connection.
            if (IsConnectionLost(reads->Failures.at(i), true))
                DM->WorkerFoundConnectionLost(reads->Failures.at(i));
            if (error)
                *error = reads->Failures.at(i);
            return TReportRead::Failed;
        }
    // The database answers again: the data module's connection is opened again now.
    if (DM->ConnectionLost())
        DM->Reconnect();
    return TReportRead::Read;
}

bool RunKeyReadsAside(QWidget *owner, const QList<THistoryAsideWork> &works)
{
    // Each key's reads take a turn; a key typed while they run starts the next.
    static const char *const turnKey = "keyReadsTurn";
    const int turn = owner->property(turnKey).toInt() + 1;
    owner->setProperty(turnKey, turn);
    const QPointer<QWidget> alive(owner);
    const bool known = DM->ConnectionLost();
    QSqlError e;
    const TReportRead outcome = RunSearchReads(owner, nullptr, works, &e);
    if (!alive || owner->property(turnKey).toInt() != turn)
        return false;
    if (outcome == TReportRead::Failed && !(known && IsConnectionLost(e, true)))
        DM->ShowOperationError(owner, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    return outcome == TReportRead::Read;
}

THistoryAsideWork LcNameRead(int lc, const std::shared_ptr<QString> &name)
{
    return [lc, name, none = KIT_T(T_NotExist)](QSqlDatabase &db, QSqlError *error) {
        bool found = false;
        const QString read = SelectLcName(db, lc, &found, error);
        if (error->isValid())
            return false;
        *name = found ? read : none;
        return true;
    };
}

bool ReadRowsOn(QSqlDatabase &db, const TReportStatement &statement, TReportRows *rows, QSqlError *error)
{
    *rows = TReportRows();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!HistoryExec(q, statement.Sql, statement.Params, error))
        return false;
    const QSqlRecord rec = q.record();
    for (int f = 0; f < rec.count(); ++f)
        rows->Fields << rec.fieldName(f);
    while (q.next()) {
        QVariantList values;
        values.reserve(rec.count());
        for (int f = 0; f < rec.count(); ++f)
            values << q.value(f);
        rows->Rows << values;
    }
    // A statement stopped while its rows were read ends early, without an error.
    const QSqlError late = q.lastError();
    if (late.isValid()) {
        *error = late;
        return false;
    }
    return true;
}

TReportRead ReadReportRows(QWidget *window, QAction *search, const QList<TReportStatement> &statements,
                           QList<TReportRows> *rows, QSqlError *error)
{
    // Each read's rows are its own until the search has ended.
    QList<std::shared_ptr<TReportRows>> read;
    QList<THistoryAsideWork> works;
    for (const TReportStatement &statement : statements) {
        read << std::make_shared<TReportRows>();
        works << [statement, into = read.last()](QSqlDatabase &db, QSqlError *failure) {
            return ReadRowsOn(db, statement, into.get(), failure);
        };
    }
    const TReportRead outcome = RunSearchReads(window, search, works, error);
    if (outcome == TReportRead::Read) {
        rows->clear();
        for (const std::shared_ptr<TReportRows> &r : std::as_const(read))
            *rows << std::move(*r);
    }
    return outcome;
}

int LoadReportRows(TGridModel *model, const TReportRows &read)
{
    QList<int> fields;
    for (int c = 0; c < model->ColumnCount(); ++c)
        fields << int(read.Fields.indexOf(model->Column(c).Name));
    model->BeginUpdate();
    for (const QVariantList &record : read.Rows) {
        QVariantList values;
        values.reserve(fields.size());
        for (int f : fields)
            values << (f < 0 ? QVariant() : record.at(f));
        model->AddLoaded(values);
    }
    model->EndUpdate();
    return int(read.Rows.size());
}

bool TReportWindow::FillFromQuery(const QString &sql, const QVariantMap &params)
{
    return FillFromStatements({{sql, params}}, {});
}

bool TReportWindow::FillFromStatements(const QList<TReportStatement> &statements, const TCombine &combine)
{
    QList<TReportRows> results;
    QSqlError e;
    switch (ReadReportRows(this, actSearch, statements, &results, &e)) {
    case TReportRead::Cancelled:
        // The operator stopped it: the rows and panes of the last search stay.
        return false;
    case TReportRead::Failed:
        // The database's message (or that it cannot be reached); the rows and the
        // panes of the last search stay.
        DM->ShowOperationError(this, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return false;
    case TReportRead::Read:
        break;
    }
    const TReportRows read = combine ? combine(results) : results.value(0);
    QList<int> fields;
    for (int c = 0; c < Model->ColumnCount(); ++c)
        fields << int(read.Fields.indexOf(Model->Column(c).Name));
    QList<QVariantList> rows;
    rows.reserve(read.Rows.size());
    for (const QVariantList &record : std::as_const(read.Rows)) {
        QVariantList values;
        for (int f : fields) {
            const QVariant v = f < 0 ? QVariant() : record.at(f);
            if (v.isNull())
                values << QVariant();
            else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
                values << v.toString();
            else
                values << QVariant(v.toInt());
        }
        rows << values;
    }
    if (rows.isEmpty()) {
        ShowNoResult();
        return false;
    }
    {
        TWaitCursor wait;
        gtvGrid->setUpdatesEnabled(false);
        const auto release = qScopeGuard([this] { gtvGrid->setUpdatesEnabled(true); });
        Model->Clear();
        for (const QVariantList &values : rows)
            Model->AddLoaded(values);
    }
    ShowResult(int(rows.size()), QDateTime::currentDateTime());
    return true;
}

void TReportWindow::ShowNoResult()
{
    Model->Clear();
    StatusPane->setText(DM ? KIT_T(T_SearchNoResultMsg) : QString());
    StatusPaneSearchedDateTime->clear();
    UpdateActions();
}

void TReportWindow::ShowResult(int rows, const QDateTime &searched)
{
    StatusPane->setText(QString::number(rows) + (DM ? KIT_T(T_SearchResultMsg) : QString()));
    StatusPaneSearchedDateTime->setText(ReportSearchedTimeText(searched, DM ? DM->FS : TFormatSettings()));
    UpdateActions();
}

QString TReportWindow::ProposedExportName() const
{
    return ReportExportName(windowTitle(), ExportDay(), DM ? DM->FS : TFormatSettings());
}

void TReportWindow::actExportExecute()
{
    if (!HasRows() || GridExportRunning(gtvGrid))
        return;
    const QString file = AskSaveFile(this, QString(), ProposedExportName(),
                                     siText(QStringLiteral("TReportWindow"), QStringLiteral("SaveFilter")),
                                     QStringLiteral("xlsx"));
    if (file.isEmpty())
        return;
    if (WriteExport(file) && !TWindowWait::Closing(this))
        OpenExcel(this, file, DM->G_EXCEL_PATH, KIT_T(T_FileOpenMsg), KIT_T(T_FileOpenCaption));
}

bool TReportWindow::WriteExport(const QString &fileName)
{
    // Written beside the window, which goes on serving its events.
    QString error;
    const TAsideWrite outcome = ExportGridAside(gtvGrid, fileName, false, &error);
    if (outcome == TAsideWrite::Cancelled)
        ShowExportCancelled(this);
    if (outcome == TAsideWrite::Failed)
        ShowExportFailed(this, error);
    return outcome == TAsideWrite::Written;
}
