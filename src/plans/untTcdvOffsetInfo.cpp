/*
 * Builds the offset editor on the grid frame: a group box, an All check box and a two-digit
 * plan-number edit above a grid keyed by INT_LCNO and INT_TPLAN. FPlan holds the accepted plan
 * number and goes with the group and the All state to LoadOffsets on each Load, while SaveRow
 * writes each edited row through the controller's connection. The frame's add, delete and export
 * controls are hidden, and copy, paste and clear act on the focused row through shortcuts and a
 * context menu. Save is rewired to skip its question, and one event filter serves both the grid
 * and the plan edit.
 */
#include "plans/untTcdvOffsetInfo.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"

using namespace OffsetInfo;

namespace {

// The text editor open inside a grid, if any.
QLineEdit *OpenEditor(QWidget *grid)
{
    // Only a focus widget inside the grid counts; for a spin box the line edit inside it is
    // returned.
    QWidget *w = QApplication::focusWidget();
    if (!w || !grid->isAncestorOf(w))
        return nullptr;
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        return spin->findChild<QLineEdit *>();
    return nullptr;
}

} // namespace

TFormTcdvOffsetInfo::TFormTcdvOffsetInfo(QWidget *owner) : TfrmBaseGrid(owner, OffsetInfo::TextTable)
{
    setObjectName(QStringLiteral("FormTcdvOffsetInfo"));
    resize(1000, 520);
    AddSABox(lblSa, edtSa, lblSaName, QStringLiteral("edtSa"));
    cbxAllTCDV = new QCheckBox(pnlTop);
    cbxAllTCDV->setObjectName(QStringLiteral("cbxAllTCDV"));
    pnlTopLayout->addWidget(cbxAllTCDV);
    lblPlanIndex = new QLabel(pnlTop);
    lblPlanIndex->setObjectName(QStringLiteral("lblPlanIndex"));
    pnlTopLayout->addSpacing(12);
    pnlTopLayout->addWidget(lblPlanIndex);
    edtTcdvPlanIndex = new QLineEdit(pnlTop);
    edtTcdvPlanIndex->setObjectName(QStringLiteral("edtTcdvPlanIndex"));
    // Two digits at most and digits only; the range itself is checked later by AcceptPlanNumber.
    edtTcdvPlanIndex->setMaxLength(2);
    edtTcdvPlanIndex->setFixedWidth(40);
    edtTcdvPlanIndex->installEventFilter(this);
    InstallDigitsOnly(edtTcdvPlanIndex);
    pnlTopLayout->addWidget(edtTcdvPlanIndex);
    pnlTopLayout->addStretch(1);
    // Shows the starting plan number, 1, before any search.
    ShowPlan();
    connect(cbxAllTCDV, &QCheckBox::clicked, this, [this] { cbxAllTCDVClick(); });

    SetGridColumns(Columns(), {"INT_LCNO", "INT_TPLAN"});
    cxGrid->SetEnterMovesToNextCell(true);
    cxGrid->SetFitColumns(true);
    // The grid is filtered for Ctrl+Enter, which moves down a row while plain Enter moves to the
    // next cell.
    cxGrid->installEventFilter(this);

    // The grid neither inserts, deletes nor exports here.
    for (QPushButton *b : {btnAdd, btnDel, btnExport})
        b->hide();
    actAdd->setVisible(false);
    actDel->setVisible(false);
    actExport->setVisible(false);

    auto rowAction = [this](QAction *&a, const char *name, const QKeySequence &key) {
        a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        // These shortcuts fire only while focus is in the grid or one of its cell editors, which
        // is where the copy and paste handlers look for an open editor.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        cxGrid->addAction(a);
    };
    rowAction(actCopy, "actCopy", QKeySequence(Qt::CTRL | Qt::Key_C));
    rowAction(actPaste, "actPaste", QKeySequence(Qt::CTRL | Qt::Key_V));
    rowAction(actClear, "actClear", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(actCopy, &QAction::triggered, this, &TFormTcdvOffsetInfo::actCopyExecute);
    connect(actPaste, &QAction::triggered, this, &TFormTcdvOffsetInfo::actPasteExecute);
    connect(actClear, &QAction::triggered, this, &TFormTcdvOffsetInfo::actClearExecute);
    cxGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addActions({actCopy, actPaste, actClear});
        menu.exec(cxGrid->viewport()->mapToGlobal(pos));
    });

    // The save asks no question.
    disconnect(actSave, &QAction::triggered, this, nullptr);
    // Connecting after the disconnect leaves actSaveNoQuestion as the only save handler.
    connect(actSave, &QAction::triggered, this, [this] { actSaveNoQuestion(); });
    InitLanguage();
}

void TFormTcdvOffsetInfo::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    // A title set from outside is kept; only an empty one is filled.
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    lblSa->setText(Tx(QStringLiteral("lblSa.Caption")));
    cbxAllTCDV->setText(Tx(QStringLiteral("cbxAllTCDV.Caption")));
    lblPlanIndex->setText(Tx(QStringLiteral("lblPlanIndex.Caption")));
    for (QAction *a : {actCopy, actPaste, actClear})
        if (a)
            a->setText(Tx(a->objectName() + QStringLiteral(".Caption")));
    // Column captions are translated texts, so they are set again from Columns() on each language
    // change.
    if (TGridModel *m = GridModel()) {
        const TGridColumns cols = Columns();
        for (int c = 0; c < cols.size(); ++c)
            m->SetCaption(c, cols.at(c).Caption);
    }
}

void TFormTcdvOffsetInfo::ShowPlan()
{
    // A plan of 0 is shown as an empty edit.
    edtTcdvPlanIndex->setText(FPlan == 0 ? QString() : QString::number(FPlan));
}

void TFormTcdvOffsetInfo::cbxAllTCDVClick()
{
    const bool all = cbxAllTCDV->isChecked();
    // With All checked, or a group that exists, the grid is searched; otherwise it is emptied and
    // no longer counts as edited.
    if (all || SaExists(edtSa->text().trimmed().toInt())) {
        SetSearched(true);
        actSearchExecute();
    } else if (GridModel()) {
        GridModel()->Clear();
        SetEdited(false);
    }
    edtSa->setEnabled(!all);
    SetSearched(all || SaExists(edtSa->text().trimmed().toInt()));
    actSearch->setEnabled(Searched());
}

void TFormTcdvOffsetInfo::edtTcdvPlanIndexEnter()
{
    const int typed = edtTcdvPlanIndex->text().trimmed().toInt();
    // AcceptPlanNumber keeps the typed number when it accepts it and otherwise returns the old
    // one: with FPlan 3, typing 12 gives 3, so the edit shows 3 again and nothing is searched;
    // typing 5 sets FPlan to 5 and searches if a search has run or All is on.
    const int kept = AcceptPlanNumber(typed, FPlan);
    if (kept != typed) {
        ShowPlan();   // out of range: the number kept before, no search
    } else {
        FPlan = kept;
        ShowPlan();
        if (Searched() || cbxAllTCDV->isChecked())
            actSearch->trigger();
    }
    // The text is selected so the next number can be typed over it.
    edtTcdvPlanIndex->selectAll();
}

void TFormTcdvOffsetInfo::edtTcdvPlanIndexExit()
{
    const int typed = edtTcdvPlanIndex->text().trimmed().toInt();
    const int kept = AcceptPlanNumber(typed, FPlan);
    // A search runs on leaving only if the number changed: after an Enter has set and searched 5,
    // leaving the edit finds 5 equal to FPlan and searches nothing more.
    const bool changed = kept != FPlan;
    FPlan = kept;
    ShowPlan();
    if (changed && (Searched() || cbxAllTCDV->isChecked()))
        actSearch->trigger();
}

bool TFormTcdvOffsetInfo::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == cxGrid && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            // Ctrl+Enter moves focus to the next display row, stays put on the last row, and is
            // consumed in both cases.
            const int row = cxGrid->DisplayOfRecord(cxGrid->FocusedRecord());
            if (row + 1 < cxGrid->DisplayCount())
                cxGrid->FocusDisplayRow(row + 1);
            return true;
        }
    }
    if (obj == edtTcdvPlanIndex) {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                edtTcdvPlanIndexEnter();
                return true;   // consumed: never the default button
            }
        } else if (e->type() == QEvent::FocusOut) {
            // Focus loss is not consumed and still reaches the frame's filter.
            edtTcdvPlanIndexExit();
        }
    }
    return TfrmBaseGrid::eventFilter(obj, e);
}

void TFormTcdvOffsetInfo::Load()
{
    // Every Load is counted, including the ones that fail.
    ++FSearches;
    const bool all = cbxAllTCDV && cbxAllTCDV->isChecked();
    QSqlError error;
    // A negative count from LoadOffsets means the read failed.
    if (LoadOffsets(DM->ReadCon(), GridModel(), all, SA_ID(), FPlan, nullptr, &error) < 0)
        LoadFailed(error);
}

bool TFormTcdvOffsetInfo::actSaveNoQuestion()
{
    if (!GridModel())
        return false;
    // An open cell edit is committed first so that its value is part of the save.
    cxGrid->PostEdit();
    const bool ok = Controller()->Save(false, false);
    UpdateActions();
    return ok;
}

void TFormTcdvOffsetInfo::SaveRow(const TGridRow &row)
{
    SaveOffsetRow(Controller()->Connection(), DM->DBInfo().DBType, row);
}

void TFormTcdvOffsetInfo::actCopyExecute()
{
    // With a cell editor open, only its selected text is copied; otherwise the whole focused row
    // is.
    if (QLineEdit *editor = OpenEditor(cxGrid)) {
        editor->copy();
        return;
    }
    TGridModel *m = GridModel();
    const int rec = cxGrid->FocusedRecord();
    if (!m || rec < 0)
        return;
    QStringList captions, values;
    for (int c = 0; c < m->ColumnCount(); ++c) {
        // Hidden, state and key columns are skipped; visible columns A and B holding 1 and 2 give
        // the text "A\tB\n1\t2".
        if (!m->Column(c).Visible || c == m->StateIdx() || c == m->KeyValueIdx())
            continue;
        captions << m->Column(c).Caption;
        values << cxGrid->DisplayText(rec, c);
    }
    QApplication::clipboard()->setText(captions.join(QLatin1Char('\t')) + QLatin1Char('\n')
                                       + values.join(QLatin1Char('\t')));
}

void TFormTcdvOffsetInfo::actPasteExecute()
{
    if (QLineEdit *editor = OpenEditor(cxGrid)) {
        editor->paste();
        return;
    }
    const int rec = cxGrid->FocusedRecord();
    if (!GridModel() || rec < 0)
        return;
    // The action states are refreshed only when PasteRow reports that it changed the row.
    if (PasteRow(GridModel(), rec, QApplication::clipboard()->text()))
        UpdateActions();
}

void TFormTcdvOffsetInfo::actClearExecute()
{
    const int rec = cxGrid->FocusedRecord();
    if (!GridModel() || rec < 0)
        return;
    // Clearing a row is an edit, so the action states are refreshed afterwards.
    ClearRow(GridModel(), rec);
    UpdateActions();
}
