/*
 * Shows two read-only views of the groups: one group's members next to its merge links, and the
 * cycle lengths of all groups. Each window reads its rows away from the window's thread through
 * ReadAside in ReadRows and keeps them in fields. Load then fills the grids from those fields, or
 * reports the stored error. The overview window also exports both lists into one workbook on a
 * worker, and opens the file afterwards.
 */
#include "plans/untSA_S_Conf.h"

#include <memory>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/GridExportAside.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupAside.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"
#include "foundation/QuorvalBase.h"
#include "plans/GroupStore.h"

namespace {

void Fill(TGridModel *m, const GroupStore::TRows &rows)
{
    // Values are paired with column names by position up to the shorter of the two, e.g. a
    // three-value row under four names fills only the first three.
    for (const QVariantList &r : rows.Rows) {
        QVariantMap named;
        for (int i = 0; i < rows.Columns.size() && i < r.size(); ++i)
            named.insert(rows.Columns[i], r[i]);
        m->AddLoadedNamed(named);
    }
}

void HideRowButtons(TfrmBaseGrid *w)
{
    // Both windows are read-only, so the row buttons of the base grid are hidden.
    for (QAction *a : {w->actAdd, w->actDel, w->actSave})
        a->setVisible(false);
}

} // namespace

// ------------------------------------------------------------------ group overview

TfrmSA_S_Conf::TfrmSA_S_Conf(QWidget *owner) : TfrmBaseGrid(owner)
{
    lblSA = new QLabel(pnlTop);
    edtSA = new QLineEdit(pnlTop);
    edtSA->setObjectName(QStringLiteral("edtSA"));
    // The box is read-only, so the picker is the only way to set the group.
    edtSA->setReadOnly(true);
    edtSA->setFixedWidth(220);
    QAction *pick = edtSA->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    pick->setShortcutContext(Qt::WidgetShortcut);
    connect(pick, &QAction::triggered, this, [this] {
        int sa = 0;
        if (PickSA(&sa))
            SetSA_ID(sa);
    });
    pnlTopLayout->addWidget(lblSA);
    pnlTopLayout->addWidget(edtSA);
    pnlTopLayout->addStretch();

    // Members left, merge links right, each under its heading.
    auto *client = qobject_cast<QBoxLayout *>(pnlClient->layout());
    // The base grid is taken out of the client layout, and the layout is turned horizontal so it
    // can hold two headed columns.
    client->removeWidget(cxGrid);
    client->setDirection(QBoxLayout::LeftToRight);
    // The heading is created through the reference parameter, and the grid is reparented into its
    // box; the stretches 2 and 5 give the merge list the wider share.
    auto column = [&](QLabel *&heading, QWidget *grid, int stretch) {
        auto *box = new QWidget(pnlClient);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        heading = new QLabel(box);
        v->addWidget(heading);
        grid->setParent(box);
        v->addWidget(grid, 1);
        client->addWidget(box, stretch);
    };
    column(lblMembers, cxGrid, 2);
    gtvMerge = new TGridView(pnlClient);
    gtvMerge->setObjectName(QStringLiteral("gtvMerge"));
    column(lblMerges, gtvMerge, 5);

    // The member grid is read-only, shows the importance flag as labels, hides INT_SAINDEX and has
    // no key column.
    TGridModel *members = SetGridColumns({
        TGridColumn("INT_LCNO").Key("gtvMemberINT_LCNO.Caption").W(60),
        TGridColumn("INT_NAME").Key("gtvMemberINT_NAME.Caption").W(150).Left(),
        TGridColumn("INT_IMPORFLAG").Key("gtvMemberINT_IMPORFLAG.Caption").W(60)
            .Choices({{0, "MI"}, {1, "CI"}, {2, "SCI"}, {3, "RAMP"}}),
        TGridColumn("INT_SAINDEX").Hidden(),
    }, {});
    members->SetReadOnly(true);
    auto *merges = new TGridModel(this);
    TGridColumns mc{TGridColumn("SA_NO").Key("gtvMergeSA_NO.Caption").W(60)};
    for (const QString &c : GroupStore::MergeColumns())
        mc << TGridColumn(c).Key(QStringLiteral("gtvMerge%1.Caption").arg(c)).W(c.contains("AXIS") || c == "SA_LINKMGCOND" ? 120 : 70);
    merges->SetColumns(mc, false);
    merges->SetReadOnly(true);
    gtvMerge->SetGridModel(merges);
    for (TGridView *g : {cxGrid, gtvMerge}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->SetEnterMovesToNextCell(true);
    }
    HideRowButtons(this);
    SetSearched(true);

    // Search refuses without a group; Export follows the rows of either list.
    disconnect(actSearch, &QAction::triggered, this, nullptr);
    connect(actSearch, &QAction::triggered, this, [this] {
        // FGroup stays 0 until a group is picked.
        if (FGroup <= 0) {
            ShowMsgDlg(this, KitAppTitle(), KIT_T(T_SelectGroupMsg), KIT_T(T_SelectGroupCaption), QString(),
                       mkInformation);
            edtSA->setFocus();
            return;
        }
        actSearchExecute();
        ApplyExportState();
    });
    InitLanguage();
    ApplyExportState();
}

void TfrmSA_S_Conf::ApplyExportState()
{
    actExport->setEnabled(GridModel()->RecordCount() > 0 || gtvMerge->GridModel()->RecordCount() > 0);
}

void TfrmSA_S_Conf::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblSA->setText(Tx(QStringLiteral("lblSA.Caption")));
    lblMembers->setText(Tx(QStringLiteral("lblMembers.Caption")));
    lblMerges->setText(Tx(QStringLiteral("lblMerges.Caption")));
    if (gtvMerge)
        gtvMerge->Retranslate(TextTable());
    if (FGroup > 0)
        edtSA->setText(GetSaName(FGroup));
}

void TfrmSA_S_Conf::SetSA_ID(int Value)
{
    FGroup = Value;
    edtSA->setText(GetSaName(Value));
}

void TfrmSA_S_Conf::ReadRows()
{
    // The group is copied so the worker never reads the window's field.
    const int group = FGroup;
    GroupStore::TRows members, merges;
    FReadError = QSqlError();
    // The merge texts come back as their keys: the window's language is this
    // thread's, so they are put into words when the grid is filled.
    const bool ok = ReadAside(
        [group, &members, &merges](QSqlDatabase db, QSqlError *e) {
            members = GroupStore::GroupMembers(db, group);
            if (members.Ok)
                merges = GroupStore::GroupMerges(db, group, [](const QString &key) { return key; });
            // The first failed read supplies the error; when it carries no SQL error, a statement
            // error is made from its message text.
            const GroupStore::TRows &failed = !members.Ok ? members : merges;
            if (failed.Ok)
                return true;
            *e = failed.SqlError.isValid() ? failed.SqlError
                                           : QSqlError(failed.Error, failed.Error, QSqlError::StatementError);
            return false;
        },
        &FReadError);
    // On failure, both stored lists are replaced by empty rows.
    FMembers = ok ? members : GroupStore::TRows{};
    FMerges = ok ? merges : GroupStore::TRows{};
    if (ok)
        for (QVariantList &row : FMerges.Rows)
            for (const QString &column :
                 {QStringLiteral("SA_LINKMGCOND"), QStringLiteral("SA_MGAXIS"), QStringLiteral("SA_TARGETAXIS")}) {
                const int c = FMerges.Columns.indexOf(column);
                // Empty keys stay empty; every other key is translated with Tx on the window's
                // thread.
                if (c >= 0 && c < row.size() && !row[c].toString().isEmpty())
                    row[c] = Tx(row[c].toString());
            }
}

void TfrmSA_S_Conf::Load()
{
    TGridModel *merges = gtvMerge->GridModel();
    // EndUpdate is called on both paths, so the model never stays in update mode.
    merges->BeginUpdate();
    merges->Clear();
    // Either list failing fails the search: both are left empty.
    if (!FMembers.Ok || !FMerges.Ok) {
        merges->EndUpdate();
        // NotOpenError stands in whenever no SQL error was recorded.
        LoadFailed(FReadError.isValid() ? FReadError : NotOpenError());
        return;
    }
    Fill(GridModel(), FMembers);
    Fill(merges, FMerges);
    merges->EndUpdate();
}

void TfrmSA_S_Conf::actExportExecute()
{
    const QString caption = windowTitle();
    const QString file = AskSaveFile(this, caption, RemoveInvalidFileChars(caption), KIT_T(T_SAVEDIALOG_FILTER),
                                     QStringLiteral("xlsx"));
    if (file.isEmpty())
        return;
    // Both tables are copied from the grids on the window's thread before the worker starts; the
    // shared pointers let the worker's copy of the lambda use them.
    const auto members = std::make_shared<TXlsxTable>(GridToTable(cxGrid));
    const auto merges = std::make_shared<TXlsxTable>(GridToTable(gtvMerge));
    const QString data = GetAppDataPath();

    // The old file stays until the new workbook takes its place whole.
    if (!WorkbookTargetReplaceable(file)) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_6")) + '\n' + Tx(QStringLiteral("IDS_7")),
                   Tx(QStringLiteral("IDS_8")), QString(), mkError);
    } else {
        // Written on a worker while the window goes on serving its events.
        const QList<QPair<QString, std::shared_ptr<TXlsxTable>>> sheets{{Tx(QStringLiteral("IDS_3")), members},
                                                                        {Tx(QStringLiteral("IDS_5")), merges}};
        QString error;
        const TAsideWrite outcome = WriteAside(
            this, file, members->Rows.size() + merges->Rows.size(),
            [file, data, sheets](const TWorkbookProgress &, QString *why) {
                // Each list is also left as its own workbook in the program's data folder.
                QDir().mkpath(data);
                WriteXlsxTable(QDir(data).filePath(QStringLiteral("temp_sa_s_tcdv.xlsx")), *sheets.at(0).second);
                WriteXlsxTable(QDir(data).filePath(QStringLiteral("temp_sa_s_joingrp.xlsx")), *sheets.at(1).second);
                return WriteXlsxSheets(file, {{sheets.at(0).first, *sheets.at(0).second},
                                              {sheets.at(1).first, *sheets.at(1).second}}, why);
            },
            &error);
        // A cancel and a failed write each show their own box and return before the file is
        // opened.
        if (outcome == TAsideWrite::Cancelled) {
            ShowExportCancelled(this);
            return;
        }
        if (outcome != TAsideWrite::Written) {
            ShowMsgDlg(this, KitAppTitle(), KIT_T(T_SaveFailMsg), KIT_T(T_SaveFailCaption), error, mkError);
            return;
        }
    }
    // The workbook opens with the configured Excel path, or with an empty path when DM is null.
    OpenExcel(nullptr, file, DM ? DM->G_EXCEL_PATH : QString(), KIT_T(T_FileOpenMsg), KIT_T(T_FileOpenCaption));
}

// ------------------------------------------------------------------ cycle lengths

TfrmSA_E_Cycle::TfrmSA_E_Cycle(QWidget *owner) : TfrmBaseGrid(owner)
{
    // This window has no group filter: every group is listed.
    pnlTop->hide();
    TGridColumns cols{
        TGridColumn("SA_NO").Key("gtvCycleSA_NO.Caption").W(60),
        TGridColumn("SA_NAME").Key("gtvCycleSA_NAME.Caption").W(150).Left(),
        TGridColumn("SA_APLAN").Key("gtvCycleSA_APLAN.Caption").W(80),
    };
    // Sixteen cycle-length columns, SA_CYCLELENGTH1 to SA_CYCLELENGTH16.
    for (int k = 1; k <= 16; ++k)
        cols << TGridColumn(QStringLiteral("SA_CYCLELENGTH%1").arg(k))
                    .Key(QStringLiteral("gtvCycleSA_CYCLELENGTH%1.Caption").arg(k))
                    .W(55);
    TGridModel *m = SetGridColumns(cols, {});
    m->SetReadOnly(true);
    cxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    HideRowButtons(this);
    SetSearched(true);
    // After each search, Export is enabled only when rows came back.
    connect(actSearch, &QAction::triggered, this,
            [this] { actExport->setEnabled(GridModel()->RecordCount() > 0); });
    InitLanguage();
    // Export stays off until the first search has returned rows.
    actExport->setEnabled(false);
}

void TfrmSA_E_Cycle::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
}

void TfrmSA_E_Cycle::ReadRows()
{
    // The database type is read on the window's thread, falling back to MariaDB when DM is null,
    // and is passed to CycleLengths.
    const TDBType type = DM ? DM->DBInfo().DBType : dtMariaDB;
    GroupStore::TRows rows;
    FReadError = QSqlError();
    const bool ok = ReadAside(
        [type, &rows](QSqlDatabase db, QSqlError *e) {
            rows = GroupStore::CycleLengths(db, type);
            if (!rows.Ok)
                *e = rows.SqlError.isValid() ? rows.SqlError
                                             : QSqlError(rows.Error, rows.Error, QSqlError::StatementError);
            return rows.Ok;
        },
        &FReadError);
    FRows = ok ? rows : GroupStore::TRows{};
}

void TfrmSA_E_Cycle::Load()
{
    // A failed read shows its error, and the grid is not filled.
    if (!FRows.Ok) {
        LoadFailed(FReadError.isValid() ? FReadError : NotOpenError());
        return;
    }
    Fill(GridModel(), FRows);
}
