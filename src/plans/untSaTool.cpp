/*
 * Builds the administrator's outline window: a read-only grid of group outlines above three
 * buttons for workbook export, workbook load and database insert. FRows is the one list every path
 * shares: ListOutlines fills it from the read connection, actLoadExecute replaces it from a
 * workbook, and ShowRows redraws the grid from it after each change. FLoaded marks a list that
 * came from a workbook and is not yet written. The edit session's Dirty reads FLoaded, its Check
 * refuses a bad row before writing and its Write inserts FRows, so DB Insert runs through
 * EditSessionSave rather than calling SaOutlines itself.
 */
#include "plans/untSaTool.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlError>
#include <QVBoxLayout>

#include "core/services/FileDialogService.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/progress/WaitCursor.h"
#include "core/progress/WorkerJob.h"
#include "core/workbook/XlsxReader.h"
#include "core/db/untDM.h"

TFormSaTool::TFormSaTool(QWidget *owner) : TfrmBase(owner)
{
    resize(900, 560);
    auto *root = new QVBoxLayout(this);
    gtvGrid = new TGridView(this);
    gtvGrid->setObjectName(QStringLiteral("gtvGrid"));
    auto *m = new TGridModel(this);
    // The columns follow the field order ShowRows passes to AddLoaded (number, name, links,
    // outline); LINKS is hidden but still filled for each row.
    m->SetColumns({
        TGridColumn("SA_ID", "그룹ID").Key("gtvGridSA_ID.Caption").W(60),
        TGridColumn("SA_NAME", "그룹명칭").Key("gtvGridSA_NAME.Caption").W(160).Left(),
        TGridColumn("LINKS", "링크ID 리스트").W(200).Left().Hidden(),
        TGridColumn("SA_LATLNGS", "SA_LATLNGS").W(600).Left(),
    }, false);
    m->SetReadOnly(true);
    gtvGrid->SetGridModel(m);
    gtvGrid->setWordWrap(true);
    root->addWidget(gtvGrid, 1);
    auto *bar = new QHBoxLayout;
    btnSaveToExcel = new QPushButton(QStringLiteral("Save to Excel"), this);
    btnSaveToExcel->setObjectName(QStringLiteral("btnSaveToExcel"));
    btnLoad = new QPushButton(QStringLiteral("Load"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnSaveToDB = new QPushButton(QStringLiteral("DB Insert"), this);
    btnSaveToDB->setObjectName(QStringLiteral("btnSaveToDB"));
    // Auto-default is turned off on each button so that Return does not press one of them as an
    // automatic default.
    for (QPushButton *b : {btnSaveToExcel, btnLoad, btnSaveToDB}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    root->addLayout(bar);
    connect(btnSaveToExcel, &QPushButton::clicked, this, [this] { actSaveToExcelExecute(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { actLoadExecute(); });
    connect(btnSaveToDB, &QPushButton::clicked, this, [this] { actSaveToDBExecute(); });
    TEditMember outlines;
    outlines.Name = QStringLiteral("outlines");
    // Only a workbook list that has not been written counts as unsaved; rows read from the
    // database never make closing ask.
    outlines.Dirty = [this] { return FLoaded; };
    // An outline that would not be stored as it is (not one JSON object, a
    // character without a CP949 form) stops DB Insert before anything is written.
    outlines.Check = [this]() -> TRtnBoolStr {
        SaOutlines::TOutlineProblem problem;
        const int row = SaOutlines::FirstRefused(FRows, &problem);
        if (row < 0)
            return {true, QString()};
        // The refused row is focused so the operator sees which one it is; the message names its
        // number and the problem.
        gtvGrid->FocusRecord(row);
        return {false, Tx(QStringLiteral("IDS_RowProblem"))
                           .arg(FRows[row].SaNo)
                           .arg(SaOutlines::OutlineProblemText(problem))};
    };
    outlines.Write = [this](QSqlDatabase db) {
        SaOutlines::InsertOutlines(db, FRows);
        // The whole list is inserted, and its row count is what the session reports as written.
        return int(FRows.size());
    };
    // The session is registered before the first listing, and the rows are read once here so the
    // window opens filled.
    Session().Add(outlines);
    InitLanguage();
    ListOutlines();
}

TGridModel *TFormSaTool::Model() const
{
    return gtvGrid->GridModel();
}

void TFormSaTool::Retranslate()
{
    TfrmBase::Retranslate();
    gtvGrid->Retranslate(TextTable());
    btnSaveToExcel->setToolTip(Tx(QStringLiteral("btnSaveToExcel.Hint")));
}

void TFormSaTool::ShowRows()
{
    TGridModel *m = Model();
    m->BeginUpdate();
    m->Clear();
    for (const SaOutlines::TOutline &o : FRows)
        m->AddLoaded({o.SaNo, o.Name, o.Links, o.LatLngs});
    m->EndUpdate();
}

void TFormSaTool::ListOutlines()
{
    QString error;
    QSqlError dbError;
    if (!SaOutlines::ListOutlines(DM->ReadCon(), &FRows, &error, &dbError))
        DM->ShowOperationError(this, dbError, error, KIT_T(T_DialogCaption)); // a lost connection named so
    // Whether or not the read succeeded, the list now counts as matching the database and the grid
    // is redrawn from FRows.
    FLoaded = false;
    ShowRows();
}

bool TFormSaTool::actSaveToExcelExecute()
{
    // An outline a cell cannot hold is refused before any dialog; nothing is cut.
    const int tooLong = SaOutlines::FirstTooLong(FRows);
    if (tooLong >= 0) {
        ShowMsgDlg(this, KitAppTitle(),
                   Tx(QStringLiteral("IDS_TooLong")).arg(FRows[tooLong].SaNo).arg(FRows[tooLong].Name),
                   KIT_T(T_SaveFailCaption), QString(), mkError);
        return false;
    }
    // A stored outline the workbook would carry as other text or bytes is refused:
    // the copy is never lossy.
    const int unkept = SaOutlines::FirstUnkept(FRows);
    if (unkept >= 0) {
        gtvGrid->FocusRecord(unkept);
        ShowMsgDlg(this, KitAppTitle(), SaOutlines::UnkeptText(FRows[unkept]), KIT_T(T_SaveFailCaption), QString(),
                   mkError);
        return false;
    }
    const QString caption = windowTitle();
    // The suggested file name is the window title with the characters a file name cannot hold
    // removed.
    const QString file = AskSaveFile(this, caption, RemoveInvalidFileChars(caption),
                                     KIT_T(T_SAVEDIALOG_FILTER), QStringLiteral("xlsx"));
    if (file.isEmpty())
        return false;
    QString error;
    bool ok = false;
    {
        // The braces limit the wait cursor to the export itself, so it is gone before any failure
        // box appears.
        TWaitCursor wait;
        ok = SaOutlines::ExportOutlines(file, FRows, SaOutlines::Captions(), &error);
    }
    if (!ok) {
        ShowMsgDlg(this, KitAppTitle(), KIT_T(T_SaveFailMsg), KIT_T(T_SaveFailCaption), error, mkError);
        return false;
    }
    OpenExcel(nullptr, file, DM->G_EXCEL_PATH, KIT_T(T_FileOpenMsg), KIT_T(T_FileOpenCaption));
    return true;
}

bool TFormSaTool::actLoadExecute()
{
    const QString file = AskOpenFile(this, windowTitle(), KIT_T(T_SAVEDIALOG_FILTER));
    if (file.isEmpty())
        return false;
    // The workbook is read on a worker; the console goes on meanwhile.
    QList<SaOutlines::TOutline> rows;
    QString error;
    bool ok = false;
    // The watch is shared by the worker and the percent and cancel callbacks; all these locals are
    // captured by reference, so RunWorkerJob has to return only after Work has finished.
    TXlsxWatch watch;
    TWorkerJob job;
    job.Caption = Tx(QStringLiteral("IDS_LoadProgress"));
    job.Work = [&] { ok = SaOutlines::LoadOutlines(file, &rows, &error, &watch); };
    job.Percent = [&watch] { return watch.Percent(); };
    job.Cancel = [&watch] { watch.Cancel = true; };
    RunWorkerJob(this, job);
    // Cancel is checked before the result, so a cancelled load returns false without a message
    // even if reading had completed.
    if (watch.Cancel)
        return false; // the list stays as it was
    if (!ok) {
        // The workbook could not be opened (unreadable, damaged, beyond a bound): the
        // list is emptied only once a workbook is open, so it stays as it was.
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_LoadFailMsg")), Tx(QStringLiteral("IDS_LoadFailCaption")),
                   error, mkInformation);
        return false;
    }
    FRows = rows;
    // An empty workbook still clears the list, but leaves nothing unsaved: zero rows give FLoaded
    // false, the empty-workbook box naming the file, and a false return.
    FLoaded = !FRows.isEmpty();
    ShowRows();
    if (FRows.isEmpty())
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_LoadEmptyMsg")),
                   Tx(QStringLiteral("IDS_LoadFailCaption")), file, mkInformation);
    return !FRows.isEmpty();
}

bool TFormSaTool::actSaveToDBExecute()
{
    // The list shown is written whether it came from the database or a workbook.
    TEditSaveOptions o;
    // WriteClean lets the save run even when the session is not dirty, which is how a list read
    // from the database gets written.
    o.WriteClean = true;
    o.Question = Tx(QStringLiteral("IDS_ReplaceMsg"));
    o.QuestionCaption = KIT_T(T_DialogCaption);
    o.SuccessAlways = true;
    // Once committed, the workbook list counts as stored, so closing no longer asks.
    o.OnCommitted = [this](const TEditWriteResult &) { FLoaded = false; };
    return EditSessionSave(this, Session(), o);
}

