/*
 * Builds the two-page priority board on the priority-entries base. The constructor moves the
 * base's top, client and bottom panels onto a second tab and builds a first tab of agencies with
 * its own grid, actions and controller, registered in the session. Retranslate labels both tabs,
 * copies the base actions' texts onto the agency actions and refreshes the type column.
 * NameExports names each grid's export file. On first show the agencies are searched, and page 1
 * is shown when an intersection number is already set.
 */
#include "network/untPPCBoard.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/frames/ActionButton.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "network/PpcBoard.h"

TfrmPPCBoard::TfrmPPCBoard(QWidget *owner)
    : TfrmPpcEntries(owner, QStringLiteral("PPCN_COMMENTS"), QStringLiteral("IDS_0"), QStringLiteral("IDS_1"))
{
    setObjectName(QStringLiteral("frmPPCBoard"));
    resize(860, 560);
    // Page 1 is the base window's number row, grid and buttons.
    gtvPPC = cxGrid;
    gtvPPC->setObjectName(QStringLiteral("gtvPPC"));
    // The intersection box applies its number on Enter (Up and Down, the picker);
    // typing only names the intersection typed so far.
    disconnect(edtTCDV, &QLineEdit::textEdited, this, nullptr);
    connect(edtTCDV, &QLineEdit::textEdited, this,
            [this](const QString &text) { lblTCDV_NAME->setText(GetLcName(text.trimmed().toInt())); });

    auto *root = static_cast<QVBoxLayout *>(layout());
    pgcPPCBoard = new QTabWidget(this);
    pgcPPCBoard->setObjectName(QStringLiteral("pgcPPCBoard"));
    tshPPCManager = new QWidget;
    tshPPCManager->setObjectName(QStringLiteral("tshPPCManager"));
    tshPPC = new QWidget;
    tshPPC->setObjectName(QStringLiteral("tshPPC"));
    auto *pl = new QVBoxLayout(tshPPC);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(0);
    // The client panel gets stretch 1 so it takes the spare height; the top and bottom panels keep
    // their size.
    for (QWidget *w : {pnlTop, pnlClient, pnlBottom}) {
        root->removeWidget(w);
        pl->addWidget(w, w == pnlClient ? 1 : 0);
    }
    root->addWidget(pgcPPCBoard, 1);

    // Page 0: the agencies.
    auto *ml = new QVBoxLayout(tshPPCManager);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(0);
    auto *client = new QWidget(tshPPCManager);
    auto *cl = new QVBoxLayout(client);
    cl->setContentsMargins(5, 5, 5, 5);
    gtvPPCManager = new TGridView(client);
    gtvPPCManager->setObjectName(QStringLiteral("gtvPPCManager"));
    cl->addWidget(gtvPPCManager);
    ml->addWidget(client, 1);
    auto *model = new TGridModel(this);
    model->SetColumns(PpcBoard::ManagerColumns());
    model->SetPrimaryKeys(PpcBoard::ManagerKeys);
    gtvPPCManager->SetGridModel(model);
    gtvPPCManager->SetEnterMovesToNextCell(true);
    gtvPPCManager->SetFitColumns(true);
    auto action = [this](const char *name) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actSearchManager = action("actSearchManager");
    actAddManager = action("actAddManager");
    actDelManager = action("actDelManager");
    actSaveManager = action("actSaveManager");
    actExportManager = action("actExportManager");
    actCloseManager = action("actCloseManager");
    FManager = new TGridController(gtvPPCManager, this);
    FManager->SetSearchProc([this] { SearchManagers(); });
    // Agency rows are written through the controller's own connection, and validation always runs
    // without the duplicate flag.
    FManager->SetSaveProc([this](const TGridRow &row) { PpcBoard::SaveManagerRow(FManager->Connection(), row); });
    FManager->SetValidateProc([this](bool) { return FManager->Validate(false); });
    Session().AddController(QStringLiteral("managers"), FManager);
    FManager->AttachActions({.Search = actSearchManager, .Add = actAddManager, .Delete = actDelManager,
                             .Save = actSaveManager, .Export = actExportManager, .Close = actCloseManager});
    FManager->SetSearched(true);
    auto *bottom = new QWidget(tshPPCManager);
    bottom->setObjectName(QStringLiteral("pnlBottomManager"));
    bottom->setFixedHeight(37);
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(5, 3, 5, 3);
    for (auto [name, a] : {std::pair{"btnSearchManager", actSearchManager}, std::pair{"btnAddManager", actAddManager},
                           std::pair{"btnDelManager", actDelManager}, std::pair{"btnSaveManager", actSaveManager},
                           std::pair{"btnExportManager", actExportManager}}) {
        QPushButton *b = NewActionButton(bottom, name, a, true);
        // With auto-default off, a focused button does not become the one Enter presses while
        // Enter moves between the grid's cells.
        b->setAutoDefault(false);
        bl->addWidget(b);
    }
    bl->addStretch(1);
    QPushButton *close = NewActionButton(bottom, "btnCloseManager", actCloseManager, true);
    close->setAutoDefault(false);
    bl->addWidget(close);
    ml->addWidget(bottom);

    // Tabs start without text; Retranslate fills them by index, so page 0 must be the agencies and
    // page 1 the entries.
    pgcPPCBoard->addTab(tshPPCManager, QString());
    pgcPPCBoard->addTab(tshPPC, QString());
    // A new caption renames both export files.
    connect(this, &QWidget::windowTitleChanged, this, [this] { NameExports(); });
    InitLanguage();
}

void TfrmPPCBoard::Retranslate()
{
    TfrmPpcEntries::Retranslate();
    // Until the constructor has built the tab widget there is nothing of this page to translate.
    if (!pgcPPCBoard)
        return;
    pgcPPCBoard->setTabText(0, Tx(QStringLiteral("tshPPCManager.Caption")));
    pgcPPCBoard->setTabText(1, Tx(QStringLiteral("tshPPC.Caption")));
    // The agency actions take the base actions' texts, so the base must be translated first, as it
    // is above.
    for (auto [a, base] : {std::pair{actSearchManager, actSearch}, std::pair{actAddManager, actAdd},
                           std::pair{actDelManager, actDel}, std::pair{actSaveManager, actSave},
                           std::pair{actExportManager, actExport}, std::pair{actCloseManager, actClose}})
        a->setText(base->text());
    TGridModel *m = ManagerModel();
    // Stored type values 0 and 1 are shown as their translated texts.
    m->ColumnRef(m->ColumnIndex(QStringLiteral("PPC_TYPE"))).Items = {
        TGridItem{0, Tx(QStringLiteral("PPC_TYPE.0"))}, TGridItem{1, Tx(QStringLiteral("PPC_TYPE.1"))}};
    gtvPPCManager->Retranslate(TextTable());
    NameExports();
}

// A page's workbook is proposed as the window caption with the page caption,
// without its "/", in brackets.
void TfrmPPCBoard::NameExports()
{
    if (!pgcPPCBoard)
        return;
    auto name = [this](int page) {
        // tabText returns a copy, so removing "/" leaves the tab itself unchanged; caption "Board"
        // with tab "Agency/Code" gives "Board(AgencyCode)".
        return windowTitle() + QLatin1Char('(') + pgcPPCBoard->tabText(page).remove(QLatin1Char('/')) + QLatin1Char(')');
    };
    gtvPPCManager->setProperty("ExportFileName", name(0));
    gtvPPC->setProperty("ExportFileName", name(1));
}

void TfrmPPCBoard::showEvent(QShowEvent *e)
{
    TfrmPpcEntries::showEvent(e);
    // Only the first show searches and picks a page; later shows keep what the operator left.
    if (FShown)
        return;
    FShown = true;
    // The agencies are searched at once; an intersection handed by the opener shows its page.
    pgcPPCBoard->setCurrentIndex(0);
    actSearchManager->trigger();
    // The agency search runs even when the window opens on page 1.
    if (TCDV_ID() > 0)
        pgcPPCBoard->setCurrentIndex(1);
}

void TfrmPPCBoard::SearchManagers()
{
    // EndLoad runs even when there is no data module or the query fails; in that case the model is
    // simply not loaded.
    FManager->BeginLoad();
    QSqlQuery q = NewQuery();
    q.prepare(PpcBoard::ManagerSearchSql());
    if (DM && DM->QueryOpen(q, this))
        PpcBoard::LoadManagers(*ManagerModel(), q);
    FManager->EndLoad();
}

TRtnBoolStr TfrmPPCBoard::Validate(TGridView *TableView, bool)
{
    // Whatever the caller asks, the base check runs without its duplicate test.
    return TfrmPpcEntries::Validate(TableView, false);
}

