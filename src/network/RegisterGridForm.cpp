/*
 * Sets up the grid window shared by the small registers. It can move the add button, routes save
 * to a save that asks nothing, and remembers whether a search has run so that add can load first.
 * It also keeps each column's band text key so that band captions follow the language.
 */
#include "network/RegisterGridForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>

TfrmRegisterGrid::TfrmRegisterGrid(QWidget *owner, const QString &table, TButtonOrder order)
    : TfrmBaseGrid(owner, table)
{
    resize(760, 460);
    pnlTop->hide();
    cxGrid->SetEnterMovesToNextCell(true);
    cxGrid->SetFitColumns(true);
    // With boAddLast the add button is taken out and put back right after export.
    if (order == boAddLast) {
        pnlBottomLayout->removeWidget(btnAdd);
        pnlBottomLayout->insertWidget(pnlBottomLayout->indexOf(btnExport) + 1, btnAdd);
    }
    // These registers save without asking.
    disconnect(actSave, &QAction::triggered, this, nullptr);
    connect(actSave, &QAction::triggered, this, [this] { actSaveRegister(); });
    // Any search marks the grid as loaded, so a later add no longer triggers one.
    connect(actSearch, &QAction::triggered, this, [this] { FLoaded = true; });
}

void TfrmRegisterGrid::actAddExecute()
{
    if (!FLoaded)
        actSearch->trigger();
    TfrmBaseGrid::actAddExecute();
}

bool TfrmRegisterGrid::actSaveRegister()
{
    return SaveWithoutQuestion();
}

void TfrmRegisterGrid::SetRegisterColumns(const TGridColumns &columns, const QStringList &keys)
{
    FBandKeys.clear();
    for (const TGridColumn &c : columns)
        FBandKeys << c.Band;
    SetGridColumns(columns, keys);
    cxGrid->SetFitColumns(true);
    // Nothing to choose first: the register can be searched from the start (empty until then).
    SetSearched(true);
}

void TfrmRegisterGrid::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    // A band's caption is the text of its key in the window's table.
    TGridModel *m = GridModel();
    if (!m || FBandKeys.isEmpty())
        return;
    // Both sizes bound the loop, so keys beyond the model's columns are skipped.
    for (int c = 0; c < FBandKeys.size() && c < m->ColumnCount(); ++c)
        if (!FBandKeys.at(c).isEmpty())
            m->ColumnRef(c).Band = Tx(FBandKeys.at(c));
    cxGrid->ApplyColumns();
}
