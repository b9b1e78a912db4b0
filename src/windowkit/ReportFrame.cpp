#include "windowkit/ReportFrame.h"

#include <QAction>
#include <QCoreApplication>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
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

TReportRead RunSearchReads(QWidget *window, QAction *search, const QList<THistoryAsideWork> &works, QSqlError *error)
{
    const QString texts = QStringLiteral("TReportWindow");
    QProgressDialog progress(siText(texts, QStringLiteral("strSearchProgress")),
                             siText(texts, QStringLiteral("strSearchCancel")), 0, 0, window);
    progress.setObjectName(QStringLiteral("SearchProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(std::numeric_limits<int>::max());
    progress.hide();
    // A quick search shows no progress window; a longer one shows it (modal over the
    // window) until the rows are in.
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &progress, [&progress] {
        if (!progress.wasCanceled())
            progress.show();
    });
    later.start(300);
    const int n = int(works.size());
    // The sessions a cancel stops (0 until known), shared with the workers: a read
    // may end after this call when the operator gave up on a server that is away.
    const auto sessions = std::make_shared<std::vector<std::atomic<qint64>>>(std::max(n, 1));
    const bool mariaDb = DM->DBInfo().DBType == dtMariaDB;
    const TDBConnectionFactory factory = DM->ConnectionFactory();
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [sessions, n, factory] {
        // Stopped from a worker of its own: a server that does not answer holds
        // that worker, never the window.
        for (int i = 0; i < n; ++i)
            if (const qint64 id = sessions->at(i).load())
                HistoryStartAside(factory, [id](QSqlDatabase &db, QSqlError *) {
                    QSqlQuery(db).exec(QStringLiteral("KILL QUERY %1").arg(id));
                    return true;
                });
    });
    const bool searchWasEnabled = search && search->isEnabled();
    if (search)
        search->setEnabled(false);

    QList<THistoryAsideWork> reads;
    for (int i = 0; i < n; ++i)
        reads << [&, i](QSqlDatabase &db, QSqlError *failure) {
            if (mariaDb) {
                QSqlQuery id(db);
                if (id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next())
                    sessions->at(i) = id.value(0).toLongLong();
            }
            return works.at(i)(db, failure);
        };
    // The reads run side by side; the window keeps painting and takes input (the
    // progress window's cancel) meanwhile.
    QList<QSqlError> failures;
    const QList<bool> done = HistoryRunAsideAll(factory, reads, &failures, true);
    later.stop();
    progress.hide();
    if (search)
        search->setEnabled(searchWasEnabled);
    if (progress.wasCanceled())
        return TReportRead::Cancelled;
    for (int i = 0; i < n; ++i)
        if (!done[i]) {
            // The outage is the data module's too: its status and reconnection
            // follow, as they do for a statement on its own connection.
            if (IsConnectionLost(failures.at(i), true))
                DM->WorkerFoundConnectionLost(failures.at(i));
            if (error)
                *error = failures.at(i);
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

THistoryAsideWork LcNameRead(int lc, QString *name)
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
    QList<TReportRows> read(statements.size());
    QList<THistoryAsideWork> works;
    for (int i = 0; i < statements.size(); ++i)
        works << [&, i](QSqlDatabase &db, QSqlError *failure) {
            return ReadRowsOn(db, statements.at(i), &read[i], failure);
        };
    const TReportRead outcome = RunSearchReads(window, search, works, error);
    if (outcome == TReportRead::Read)
        *rows = std::move(read);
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
    if (WriteExport(file))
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
