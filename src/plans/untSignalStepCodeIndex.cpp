/*
 * Builds a tool window, kept on top and deleted on close, with one row per code of
 * TodStepCode::Codes(): a button in the first column and vehicle and pedestrian descriptions in
 * the other two. Rows, Codes() and FActions are all filled in the same order, so one index names
 * the same code in each. SetTCDV_LC_TYPE fills the descriptions and enables the actions for a
 * controller type. A button press, or a click on a non-empty description, reaches actCodeExecute,
 * which writes the code into whichever ring grid FEditor reports as focused.
 */
#include "core/frames/ActionButton.h"
#include "plans/untSignalStepCodeIndex.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/texts/siLang.h"
#include "plans/TodMapPages.h"
#include "plans/TodSignalMapUnit.h"

TfrmSignalStepCodeIndex::TfrmSignalStepCodeIndex(QWidget *owner, TTodMapPages *editor)
    : TfrmBase(owner, TodStepCode::TextTable), FEditor(editor), FModel(new TGridModel(this))
{
    setObjectName(QStringLiteral("frmSignalStepCodeIndex"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(303, 307);
    setWindowTitle(siText(TodStepCode::TextTable, QStringLiteral("Caption")));
    FModel->SetColumns({TGridColumn(QStringLiteral("Code"), siText(TodStepCode::TextTable, QStringLiteral("gtvCodeTableCode.Caption"))).RO().W(60),
                        TGridColumn(QStringLiteral("Desc1"), siText(TodStepCode::TextTable, QStringLiteral("gtvCodeTableDesc1.Caption"))).RO().W(110),
                        TGridColumn(QStringLiteral("Desc2"), siText(TodStepCode::TextTable, QStringLiteral("gtvCodeTableDesc2.Caption"))).RO().W(110)},
                       false);
    FModel->SetReadOnly(true);
    // The record count is set before the loop so each row exists when its button is placed.
    FModel->SetRecordCount(TodStepCode::Codes().size());
    auto *layout = new QVBoxLayout(this);
    gtvCodeTable = new TGridView(this);
    gtvCodeTable->setObjectName(QStringLiteral("gtvCodeTable"));
    gtvCodeTable->SetGridModel(FModel);
    layout->addWidget(gtvCodeTable);
    for (int row = 0; row < TodStepCode::Codes().size(); ++row) {
        const int code = TodStepCode::Codes().at(row);
        // The same caption also forms the action's and the button's object names.
        const QString caption = QStringLiteral("0x") + TodStepCode::CodeCellText(code);
        auto *a = new QAction(caption, this);
        a->setObjectName(QStringLiteral("act") + caption);
        connect(a, &QAction::triggered, this, [this, code] { actCodeExecute(code); });
        FActions << a;
        QPushButton *b = NewActionButton(gtvCodeTable, QStringLiteral("btn") + caption, a);
        b->setFixedSize(57, 19);
        // The record row is mapped to its display row, since the view may show records in another
        // order than the model holds them.
        gtvCodeTable->setIndexWidget(gtvCodeTable->model()->index(gtvCodeTable->DisplayOfRecord(row), 0), b);
    }
    connect(gtvCodeTable, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // The clicked display row is turned back into a record, because CellClicked indexes
        // FActions by record.
        CellClicked(gtvCodeTable->RecordAtDisplay(index.row()), index.column());
    });
}

QAction *TfrmSignalStepCodeIndex::CodeActionForTest(int code) const
{
    const int i = TodStepCode::Codes().indexOf(code);
    // indexOf gives -1 for a number not in the list, which becomes nullptr.
    return i < 0 ? nullptr : FActions.at(i);
}

void TfrmSignalStepCodeIndex::SetTCDV_LC_TYPE(TLcTypeEx value)
{
    // Setting the type already shown does nothing, not even a refill.
    if (value == FLCType)
        return;
    // For lctNone the descriptions and enabled states stay as they were and only the stored type
    // changes.
    if (value != lctNone) {
        FModel->BeginUpdate();
        for (int row = 0; row < TodStepCode::Codes().size(); ++row) {
            const int code = TodStepCode::Codes().at(row);
            const QString veh = TodStepCode::VehicleTextKey(code, value);
            const QString ped = TodStepCode::PedestrianTextKey(code, value);
            // An empty text key leaves the cell empty, and CellClicked ignores empty cells.
            FModel->SetValue(row, 1, veh.isEmpty() ? QString() : siText(TodStepCode::TextTable, veh));
            FModel->SetValue(row, 2, ped.isEmpty() ? QString() : siText(TodStepCode::TextTable, ped));
            FActions.at(row)->setEnabled(TodStepCode::CodeEnabled(code, value));
        }
        FModel->EndUpdate();
    }
    FLCType = value;
}

void TfrmSignalStepCodeIndex::actCodeExecute(int code)
{
    if (!FEditor || FEditor->FocusedGrid() == rtNone)
        return;
    // Ring A maps to 1; any other focused ring maps to 2.
    const int ring = FEditor->FocusedGrid() == rtARing ? 1 : 2;
    TGridView *view = FEditor->RingView(ring);
    QSet<int> records, columns;
    // The sets drop repeats: a selection of 2 rows by 3 columns yields 6 indexes but only 2
    // records and 3 columns.
    for (const QModelIndex &i : view->selectionModel()->selectedIndexes()) {
        records.insert(view->RecordAtDisplay(i.row()));
        columns.insert(i.column());
    }
    QList<int> recs(records.begin(), records.end()), cols(columns.begin(), columns.end());
    std::sort(recs.begin(), recs.end());
    TodStepCode::ApplyCode(FEditor->RingModel(ring), recs, cols, code, FLCType);
    // The ring model is written directly, so the viewport is repainted here.
    view->viewport()->update();
}

void TfrmSignalStepCodeIndex::CellClicked(int row, int col)
{
    // Column 0 holds the button and is ignored, as are rows outside the list and descriptions that
    // are empty.
    if (col < 1 || row < 0 || row >= FActions.size() || FModel->Text(row, col).isEmpty())
        return;
    // A disabled action is not triggered, so a click cannot get round the state SetTCDV_LC_TYPE
    // set.
    if (FActions.at(row)->isEnabled())
        FActions.at(row)->trigger();
}
