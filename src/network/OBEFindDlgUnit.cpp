/*
 * Builds a fixed-size picker dialog around a read-only, browse-only grid of the four unit columns,
 * with Select, Export and Close buttons below it. Each time it is shown, it reloads the units in
 * use through the picker statement and focuses the row whose OBE_ID equals the search value,
 * falling back to the first row. Select or a double click accepts the dialog. SelectedData then
 * reads the focused row in column order, so SetSearchValue must come before the dialog is shown.
 */
#include "network/OBEFindDlgUnit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/frames/ActionButton.h"
#include "core/progress/WaitCursor.h"
#include "core/db/untDM.h"
#include "network/ObeTrajectory.h"

namespace {
// These names are the grid's field names, the stems of the caption keys, and the order of
// SelectedData's values.
const char *const kPickerColumns[] = {"OBE_ID", "PLATE_NO", "COMPANY_NAME", "COMPANY_ADDR"};
}

TOBEFindDlgForm::TOBEFindDlgForm(QWidget *owner) : TfrmBase(owner, QStringLiteral("TOBEFindDlgForm"))
{
    setObjectName(QStringLiteral("OBEFindDlgForm"));
    setFixedSize(640, 420);
    auto *root = new QVBoxLayout(this);
    gtvGrid = new TGridView(this);
    gtvGrid->setObjectName(QStringLiteral("gtvGrid"));
    auto *model = new TGridModel(this);
    TGridColumns cols;
    for (const char *c : kPickerColumns)
        cols << TGridColumn(QString::fromLatin1(c))
                    .Key(QStringLiteral("gtvGrid") + QString::fromLatin1(c) + QStringLiteral(".Caption"))
                    .W(QLatin1String(c) == QLatin1String("COMPANY_ADDR") ? 220 : 110)
                    .RO();
    model->SetColumns(cols);
    gtvGrid->SetGridModel(model);
    gtvGrid->SetBrowseMode(true);
    gtvGrid->SetIndicatorVisible(false);
    root->addWidget(gtvGrid, 1);
    actSelect = new QAction(this);
    actSelect->setObjectName(QStringLiteral("actSelect"));
    connect(actSelect, &QAction::triggered, this, &QDialog::accept);
    connect(gtvGrid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    for (auto [name, a] : {std::pair{"btnSelect", actSelect}, std::pair{"btnExport", actExport},
                           std::pair{"btnClose", actClose}}) {
        QPushButton *b = NewActionButton(this, name, a, true);
        // With auto-default off, a focused button does not become the dialog's default button for
        // Enter.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    root->addLayout(bar);
    FGridController = new TGridController(gtvGrid, this);
    FGridController->AttachActions({.Export = actExport, .Close = actClose});
    gtvGrid->installEventFilter(this);
    InitLanguage();
}

QVariantList TOBEFindDlgForm::SelectedData() const
{
    const int rec = gtvGrid->FocusedRecord();
    QVariantList out;
    for (const char *c : kPickerColumns)
        out << (rec < 0 ? QVariant(QString()) : gtvGrid->GridModel()->Value(rec, QString::fromLatin1(c)));
    return out;
}

void TOBEFindDlgForm::showEvent(QShowEvent *e)
{
    TfrmBase::showEvent(e);
    FGridController->SetSearched(true);
    // Without DM the query is only prepared and nothing loads; ids stays empty, PreselectRow gives
    // -1, and no row is focused.
    QSqlQuery q = DM ? DM->NewQuery() : QSqlQuery();
    q.prepare(ObeTrajectory::PickerSql());
    FGridController->BeginLoad();
    QStringList ids;
    if (DM && DM->QueryOpen(q, this)) {
        TWaitCursor wait;
        gtvGrid->GridModel()->LoadQuery(q);
        for (int r = 0; r < gtvGrid->GridModel()->RecordCount(); ++r)
            ids << gtvGrid->GridModel()->Value(r, QStringLiteral("OBE_ID")).toString();
    }
    FGridController->EndLoad();
    // A null search value is matched as an empty text; for example, ids {"A","B"} with "B" gives
    // row 1, and with "C" gives row 0.
    const int row = ObeTrajectory::PreselectRow(ids, FSearchValue.isNull() ? QString() : FSearchValue.toString());
    if (row >= 0) gtvGrid->FocusRecord(row);
}
