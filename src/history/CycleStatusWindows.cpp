/*
 * Two report windows over the statements of CycleStatusSql. One shows a grid of planned cycle
 * lengths by hour for one day. The other has two tabs of average operated cycles, by hour and by
 * half hour, over a period of days. Both read through ReadCycleRows and load rows with
 * LoadCycleRows into grids whose first three columns stay frozen. The history window runs the hour
 * and half-hour statements one after the other, or on MariaDB reads the period in spans and merges
 * them into both grids. Its export writes both grids into one workbook and also leaves a copy of
 * each in the application's data folder; export is enabled only while a grid has rows.
 */
#include "history/CycleStatusWindows.h"

#include <QAction>
#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlError>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

#include "core/frames/WindowCore.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridControllerUnit.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/GridExportAside.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/progress/WaitCursor.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/QuorvalBase.h"
#include "history/CycleStatusSql.h"
#include "history/ReportSql.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/ReportFrame.h"
#include "core/texts/KitTexts.h"

namespace {

// Table names under which siText finds each window's texts; they are also given to TWindowCore.
const QString kTodTable = QStringLiteral("TFormTcdvCycleStatusTodByTime");
const QString kHistoryTable = QStringLiteral("TFormTcdvCycleStatusHistoryByTime");

// Number, name and group, then the time columns (50 wide, right-aligned).
void SetCycleColumns(TGridModel *model, const QString &groupColumn, const QStringList &times)
{
    TGridColumns cols;
    // Columns 0..2 are number, name and group. SetTimeCaptions and LoadCycleRows rely on the time
    // columns starting at index 3.
    cols << TGridColumn(QStringLiteral("INT_LCNO")).Key(QStringLiteral("gtvListINT_LCNO.Caption")).W(70).RO()
         << TGridColumn(QStringLiteral("INT_NAME")).Key(QStringLiteral("gtvListINT_NAME.Caption")).W(180).Left().RO()
         << TGridColumn(groupColumn).Key(QStringLiteral("gtvListINT_SANO.Caption")).W(70).RO();
    for (const QString &t : times)
        cols << TGridColumn(t).W(50).Right().RO();
    model->SetColumns(cols, false);
}

// Time captions: "%1시" for a full hour, "%1시30분" for a half hour (from the table).
void SetTimeCaptions(TGridModel *model, const QString &table, bool halfHours)
{
    const QString full = siText(table, QStringLiteral("strHourCaption"));
    const QString half = siText(table, QStringLiteral("strHalfHourCaption"));
    for (int i = 0; i < (halfHours ? 48 : 24); ++i) {
        const int hour = halfHours ? i / 2 : i;
        // Column 3 + i. In half-hour mode i = 26 gets the full caption with 13 and i = 27 the half
        // caption with 13.
        model->SetCaption(3 + i, (halfHours && i % 2 ? half : full).arg(hour));
    }
}

TGridView *CycleGrid(QWidget *parent, const char *name, TGridModel *model)
{
    auto *v = new TGridView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->SetGridModel(model);
    // Read-only browsing without a row indicator.
    v->SetBrowseMode(true);
    v->SetIndicatorVisible(false);
    // Number, name and group stay at the left while the times scroll.
    v->SetFrozenColumns(3);
    v->setMinimumHeight(22 * 7 + 60);
    return v;
}

// Loads the rows as the declared fields read them: number and group as integers,
// the name as text, every time value as a floating-point number (0 when empty).
int LoadCycleRows(const TReportRows &read, TGridModel *model)
{
    // Replaces any earlier rows.
    model->Clear();
    for (const QVariantList &record : read.Rows) {
        QVariantList values;
        // Fields beyond the model's columns are dropped, and a shorter record leaves the later
        // columns unset.
        for (int i = 0; i < record.size() && i < model->ColumnCount(); ++i) {
            const QVariant &v = record.at(i);
            // Index 1 is the name as text. Indexes 0 and 2 are integers that stay empty on NULL.
            // Time values are doubles, with NULL becoming 0.
            if (i == 1)
                values << (v.isNull() ? QString() : v.toString());
            else if (i == 0 || i == 2)
                values << (v.isNull() ? QVariant() : QVariant(v.toInt()));
            else
                values << QVariant(v.toDouble());
        }
        model->AddLoaded(values);
    }
    return int(read.Rows.size());
}

// Reads the statements on worker connections, at once, with a progress window when
// they take a while. A database error is shown (once). False when they failed or
// were cancelled: the grids and status panes shown before then stay.
bool ReadCycleRows(QWidget *window, QAction *search, const QList<TReportStatement> &statements,
                   QList<TReportRows> *read)
{
    QSqlError e;
    const TReportRead result = ReadReportRows(window, search, statements, read, &e);
    // Any result other than Read returns false, but only a failure shows a message; a cancel shows
    // none.
    if (result == TReportRead::Failed)
        DM->ShowOperationError(window, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    return result == TReportRead::Read;
}

// Shows rows in a grid; the status pane says what was found. True with rows.
bool ShowCycleRows(const TReportRows &read, TGridModel *model, TGridView *view, QLabel *status)
{
    const int rows = LoadCycleRows(read, model);
    // The status shows the count followed by the found text, or the no-result text.
    status->setText(rows > 0 ? QString::number(rows) + KIT_T(T_SearchResultMsg) : KIT_T(T_SearchNoResultMsg));
    // Focuses the first row, so the grid shows from the top.
    if (rows > 0)
        view->FocusDisplayRow(0);
    return rows > 0;
}

// One statement into a grid. *stopped (when given) tells a failed or cancelled
// search from a result without rows.
bool RunCycleQuery(QWidget *window, QAction *search, const QString &sql, const QVariantMap &params, TGridModel *model,
                   TGridView *view, QLabel *status, bool *stopped = nullptr)
{
    QList<TReportRows> read;
    // A single statement. value(0) takes its result and gives an empty one if none came back.
    const bool ok = ReadCycleRows(window, search, {{sql, params}}, &read);
    if (stopped)
        *stopped = !ok;
    // Returns false both when the read stopped and when it found no rows; *stopped tells the two
    // apart. After a stopped read the grid keeps its earlier rows.
    return ok && ShowCycleRows(read.value(0), model, view, status);
}

QDateEdit *DayPicker(QWidget *parent, const char *name, const QDate &day)
{
    auto *d = new QDateEdit(day, parent);
    d->setObjectName(QString::fromLatin1(name));
    // Day only, picked from a calendar popup.
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Enter in a search field runs the search.
class TEnterSearches : public QObject
{
public:
    TEnterSearches(QObject *parent, QAction *search) : QObject(parent), FSearch(search) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            // Return and keypad Enter trigger the search and are consumed, so the date edit does
            // not also handle the key.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FSearch->trigger();
                return true;
            }
        }
        // Other events pass on unchanged.
        return QObject::eventFilter(watched, e);
    }

private:
    QAction *FSearch;
};

} // namespace

// ---------------------------------------------------------------- by time of day

TFormTcdvCycleStatusTodByTime::TFormTcdvCycleStatusTodByTime(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FormTcdvCycleStatusTodByTime"));
    // The window deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    BuildBar(this, root);
    auto *top = new QHBoxLayout;
    lblSearch = new QLabel(this);
    edtYmd = DayPicker(this, "edtYmd", QDate::currentDate());
    top->addWidget(lblSearch);
    top->addWidget(edtYmd);
    top->addStretch();
    root->addLayout(top);
    qryList = new TGridModel(this);
    // Columns are set before the view is built on the model and before Retranslate sets the time
    // captions by index.
    SetCycleColumns(qryList, QStringLiteral("SA_NO"), CycleHourColumns());
    gtvList = CycleGrid(this, "gtvList", qryList);
    root->addWidget(gtvList, 1);
    spStatus = new QLabel(this);
    spStatus->setObjectName(QStringLiteral("spStatus"));
    root->addWidget(spStatus);
    connect(actSearch, &QAction::triggered, this, [this] { Search(); });
    connect(actExport, &QAction::triggered, this, [this] { Export(); });
    edtYmd->installEventFilter(new TEnterSearches(this, actSearch));
    // TWindowCore gets the table name and Retranslate as its callback; the first Retranslate is
    // called here directly.
    new TWindowCore(this, kTodTable, [this] { Retranslate(); });
    Retranslate();
    // Export starts disabled because there are no rows yet.
    UpdateActions();
    resize(1500, 700);
}

void TFormTcdvCycleStatusTodByTime::Retranslate()
{
    // A title that is already set is kept; only an empty title is filled from the texts.
    if (windowTitle().isEmpty())
        setWindowTitle(siText(kTodTable, QStringLiteral("Caption")));
    TranslateBar(kTodTable);
    lblSearch->setText(siText(kTodTable, QStringLiteral("lblSearch.Caption")));
    gtvList->Retranslate(kTodTable);
    SetTimeCaptions(qryList, kTodTable, false);
}

bool TFormTcdvCycleStatusTodByTime::Search()
{
    // Busy cursor for the whole search, restored when wait leaves scope.
    TWaitCursor wait;
    // The dialect follows the connected database type. The picked day feeds both the weekday and
    // the holiday lookup.
    const bool found = RunCycleQuery(this, actSearch, CycleTodSql(DM->DBInfo().DBType), CycleTodParams(edtYmd->date()),
                                     qryList, gtvList, spStatus);
    // Export follows the rows, so it is off when the search found none and the grid held none.
    UpdateActions();
    return found;
}

void TFormTcdvCycleStatusTodByTime::UpdateActions()
{
    actExport->setEnabled(qryList->RecordCount() > 0);
}

bool TFormTcdvCycleStatusTodByTime::Export()
{
    // The grid's own export under the caption, then the offer to open the file.
    return qryList->RecordCount() > 0 && SaveGridToExcel(gtvList);
}

// ---------------------------------------------------------------- history

TFormTcdvCycleStatusHistoryByTime::TFormTcdvCycleStatusHistoryByTime(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FormTcdvCycleStatusHistoryByTime"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    BuildBar(this, root);
    auto *top = new QHBoxLayout;
    const QDate today = QDate::currentDate();
    lblSearch = new QLabel(this);
    // The period starts as the first day of the current month through today.
    edtFromYmd = DayPicker(this, "edtFromYmd", QDate(today.year(), today.month(), 1));
    RzLabel1 = new QLabel(this);
    edtToYmd = DayPicker(this, "edtToYmd", today);
    RzLabel3 = new QLabel(this);
    top->addWidget(lblSearch);
    top->addWidget(edtFromYmd);
    top->addWidget(RzLabel1);
    top->addWidget(edtToYmd);
    top->addWidget(RzLabel3);
    top->addStretch();
    root->addLayout(top);

    pgcList = new QTabWidget(this);
    pgcList->setObjectName(QStringLiteral("pgcList"));
    // Each page holds a grid and a status label. Tabs are added in call order, so the hour page is
    // tab 0 and the half-hour page tab 1; Retranslate and Export address them by these indexes.
    auto page = [this](const char *name, const char *grid, TGridModel *model, TGridView **view, QLabel **status) {
        auto *w = new QWidget(pgcList);
        w->setObjectName(QString::fromLatin1(name));
        auto *l = new QVBoxLayout(w);
        *view = CycleGrid(w, grid, model);
        *status = new QLabel(w);
        l->addWidget(*view, 1);
        l->addWidget(*status);
        pgcList->addTab(w, QString());
        return w;
    };
    qryHour = new TGridModel(this);
    SetCycleColumns(qryHour, QStringLiteral("INT_SANO"), CycleHourColumns());
    qryHalfHour = new TGridModel(this);
    SetCycleColumns(qryHalfHour, QStringLiteral("INT_SANO"), CycleHalfHourColumns());
    tshHour = page("tshHour", "cxGridHour", qryHour, &cxGridHour, &spStatusHour);
    tshHalfHour = page("tshHalfHour", "cxGridHalfHour", qryHalfHour, &cxGridHalfHour, &spStatusHalfHour);
    // The labels get their names here because the page helper gives them none.
    spStatusHour->setObjectName(QStringLiteral("spStatusHour"));
    spStatusHalfHour->setObjectName(QStringLiteral("spStatusHalfHour"));
    root->addWidget(pgcList, 1);

    connect(actSearch, &QAction::triggered, this, [this] { Search(); });
    connect(actExport, &QAction::triggered, this, [this] { Export(); });
    // One filter serves both date edits.
    auto *enter = new TEnterSearches(this, actSearch);
    edtFromYmd->installEventFilter(enter);
    edtToYmd->installEventFilter(enter);
    new TWindowCore(this, kHistoryTable, [this] { Retranslate(); });
    Retranslate();
    UpdateActions();
    resize(1500, 700);
}

void TFormTcdvCycleStatusHistoryByTime::Retranslate()
{
    const auto tx = [](const char *key) { return siText(kHistoryTable, QString::fromLatin1(key)); };
    if (windowTitle().isEmpty())
        setWindowTitle(tx("Caption"));
    TranslateBar(kHistoryTable);
    lblSearch->setText(tx("lblSearch.Caption"));
    RzLabel1->setText(tx("RzLabel1.Caption"));
    RzLabel3->setText(tx("RzLabel3.Caption"));
    pgcList->setTabText(0, tx("tshHour.Caption"));
    pgcList->setTabText(1, tx("tshHalfHour.Caption"));
    cxGridHour->Retranslate(kHistoryTable);
    cxGridHalfHour->Retranslate(kHistoryTable);
    SetTimeCaptions(qryHour, kHistoryTable, false);
    // Half-hour captions alternate between the full and the half caption within each hour.
    SetTimeCaptions(qryHalfHour, kHistoryTable, true);
}

void TFormTcdvCycleStatusHistoryByTime::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A show the program asks for brings back the hour tab; a show sent by the window system, such
    // as restoring from minimized, does not.
    if (!e->spontaneous())
        pgcList->setCurrentIndex(0);
}

bool TFormTcdvCycleStatusHistoryByTime::Search()
{
    TWaitCursor wait;
    const QVariantMap params = CycleHistoryParams(edtFromYmd->date(), edtToYmd->date());
    // The bound texts are kept so that both grid statements bind the same period.
    FYYMMDD1 = params.value(QStringLiteral(":YYMMDD1")).toString();
    FYYMMDD2 = params.value(QStringLiteral(":YYMMDD2")).toString();
    // On MariaDB the period is read in spans, and both grids come from the same sums.
    if (DM->DBInfo().DBType == dtMariaDB) {
        const bool found = SearchInSpans();
        UpdateActions();
        return found;
    }
    bool stopped = false;
    const bool hour = SearchHour(&stopped);
    // A database that failed the first grid is shown once, and a cancel stops both:
    // the second keeps its rows too.
    const bool half = !stopped && SearchHalfHour();
    UpdateActions();
    // True when either grid has rows.
    return hour || half;
}

bool TFormTcdvCycleStatusHistoryByTime::SearchInSpans()
{
    // The period's spans are read side by side with the names; their sums per half
    // hour give both grids (an hour's sums are its two halves' sums).
    QList<TReportStatement> statements{{IntersectionNamesSql(), {}}};
    // One part statement per span, all after the names statement at index 0.
    for (const QVariantMap &span : ReportSpanParams(edtFromYmd->date(), edtToYmd->date(), ReportSpans))
        statements << TReportStatement{CycleHistoryPartSql(), span};
    QList<TReportRows> read;
    // A failure or cancel leaves both grids and both status panes as they were.
    if (!ReadCycleRows(this, actSearch, statements, &read))
        return false;
    QList<QList<QVariantList>> parts;
    // Results keep the statement order, so the parts start at index 1.
    for (int i = 1; i < read.size(); ++i)
        parts << read.at(i).Rows;
    TReportRows hours, halves;
    // The same spans give both grids; hour mode folds each hour's two halves together.
    hours.Rows = MergeCycleHistory(parts, read.value(0).Rows, false);
    halves.Rows = MergeCycleHistory(parts, read.value(0).Rows, true);
    const bool hour = ShowCycleRows(hours, qryHour, cxGridHour, spStatusHour);
    const bool half = ShowCycleRows(halves, qryHalfHour, cxGridHalfHour, spStatusHalfHour);
    // Both grids are shown even when one of them is empty.
    return hour || half;
}

bool TFormTcdvCycleStatusHistoryByTime::SearchHour(bool *stopped)
{
    // The period bound by the last Search.
    const QVariantMap params{{QStringLiteral(":YYMMDD1"), FYYMMDD1}, {QStringLiteral(":YYMMDD2"), FYYMMDD2}};
    return RunCycleQuery(this, actSearch, CycleHourSql(DM->DBInfo().DBType), params, qryHour, cxGridHour, spStatusHour,
                         stopped);
}

bool TFormTcdvCycleStatusHistoryByTime::SearchHalfHour()
{
    const QVariantMap params{{QStringLiteral(":YYMMDD1"), FYYMMDD1}, {QStringLiteral(":YYMMDD2"), FYYMMDD2}};
    return RunCycleQuery(this, actSearch, CycleHalfHourSql(DM->DBInfo().DBType), params, qryHalfHour, cxGridHalfHour,
                         spStatusHalfHour);
}

void TFormTcdvCycleStatusHistoryByTime::UpdateActions()
{
    // Export needs at least one grid with rows.
    actExport->setEnabled(qryHour->RecordCount() > 0 || qryHalfHour->RecordCount() > 0);
}

QString TFormTcdvCycleStatusHistoryByTime::ExportName() const
{
    // The file name is made from the window title and today's date.
    return ExportNameCaptionValueDate(windowTitle(), QString(), QDate::currentDate());
}

bool TFormTcdvCycleStatusHistoryByTime::Export()
{
    // Stops an export triggered while the action is disabled.
    if (!actExport->isEnabled())
        return false;
    const QString file = AskSaveFile(this, QString(), ExportName(), KIT_T(T_SAVEDIALOG_FILTER),
                                     QStringLiteral("xlsx"));
    // The save dialog was cancelled.
    if (file.isEmpty())
        return false;
    // The grids' rows taken here, the workbooks written beside the window.
    QString error;
    TXlsxTable hours, halfHours;
    // Both grids are copied before any file is written. A failure in either shows the error and
    // writes nothing.
    if (!TakeGridTable(cxGridHour, false, &hours, &error) || !TakeGridTable(cxGridHalfHour, false, &halfHours, &error)) {
        ShowMsgDlg(this, DM->G_APP_TITLE, error, KIT_T(T_SaveFailCaption), QString(), mkError);
        return false;
    }
    // Total row count of both tables, passed to WriteAside with the file.
    const qint64 rows = hours.Rows.size() + halfHours.Rows.size();
    // The hour sheet, the half-hour sheet and the new workbook's own empty sheet.
    auto pages = std::make_shared<QList<TWorkbookSheet>>(QList<TWorkbookSheet>{
        {pgcList->tabText(0), std::move(hours), std::nullopt},
        {pgcList->tabText(1), std::move(halfHours), std::nullopt},
        {QStringLiteral("Sheet1"), std::nullopt, std::nullopt}});
    const QString folder = GetAppDataPath();
    TWorkbookSaveResult result = TWorkbookSaveResult::Failed;
    // The sheets are held by a shared pointer captured by value; folder, file and result are
    // captured by reference.
    const TAsideWrite outcome = WriteAside(this, file, rows, [&, pages](const TWorkbookProgress &progress, QString *why) {
        // Moves the sheets out, so the first run of the work uses up the tables.
        const QList<TWorkbookSheet> sheets = std::move(*pages);
        // The grids' own exports stay beside the program's data as they are.
        if (!WriteXlsxTable(folder + QLatin1String(CycleHourTempFile), *sheets.at(0).Table, why, QString(), progress)
            || !WriteXlsxTable(folder + QLatin1String(CycleHalfHourTempFile), *sheets.at(1).Table, why, QString(),
                               progress))
            return false;
        // Reached only after both temporary copies are written. result keeps the compose outcome
        // for ShowComposedExport, separately from the WriteAside outcome.
        result = ComposeWorkbook(file, sheets, 0, why, progress);
        return result == TWorkbookSaveResult::Saved;
    }, &error);
    // The offer to open the file follows a refused save too.
    const auto tx = [](const char *key) { return siText(kHistoryTable, QString::fromLatin1(key)); };
    // Reports the outcome with the table's message texts.
    return ShowComposedExport(this, file, outcome, result, error, tx("IDS_0") + QLatin1Char('\n') + tx("IDS_1"),
                              tx("IDS_2"));
}
