// The ring grids of the signal-map page: their commands (named actions with
// their keys and the popup menus) and the linking of both rings, which scroll,
// focus and highlight together. The commands call the ring logic of
// plans/TodSignalMapUnit.h.
#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>

#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/QuorvalBase.h"
#include "plans/TodMapPages.h"
#include "plans/TcdvTodUnit.h"
#include "plans/TodSignalMapUnit.h"
#include "core/texts/siLang.h"
#include "core/texts/KitTexts.h"

namespace {

// The selected cells of a ring as record -> model columns (left to right as
// shown); the focused cell when nothing is selected.
QMap<int, QList<int>> SelectedCells(const TGridView *view)
{
    QMap<int, QList<int>> cells;
    QModelIndexList indexes = view->selectionModel()->selectedIndexes();
    if (indexes.isEmpty() && view->currentIndex().isValid())
        indexes << view->currentIndex();
    const QHeaderView *header = view->horizontalHeader();
    std::sort(indexes.begin(), indexes.end(), [header](const QModelIndex &a, const QModelIndex &b) {
        return header->visualIndex(a.column()) < header->visualIndex(b.column());
    });
    for (const QModelIndex &i : indexes) {
        const int rec = view->RecordOfIndex(i);
        const int col = view->ColumnOfIndex(i);
        if (rec >= 0 && col >= 0 && !cells[rec].contains(col))
            cells[rec] << col;
    }
    return cells;
}

// The text edit of a cell editor open in the view; nullptr when none is open.
QLineEdit *OpenEditor(const TGridView *view)
{
    // cell editors live on the viewport
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !view->viewport()->isAncestorOf(focus))
        return nullptr;
    if (auto *edit = qobject_cast<QLineEdit *>(focus))
        return edit;
    return focus->findChild<QLineEdit *>();
}

} // namespace

void TTodMapPages::BuildRingCommands(QAction *exportRings)
{
    struct TCmd
    {
        const char *Name;   // ring A's name after "actRingA" (ring B's may differ, see below)
        Qt::Key Key;
        std::function<void(TGridModel *, TGridView *, int ring)> Run;   // empty: a clipboard command
        char Clipboard = 0;
    };
    const QList<TCmd> commands{
        {"Insert", Qt::Key_I, [this](TGridModel *m, TGridView *v, int) {
             const TodSignalMap::TCommandResult r = TodSignalMap::InsertStep(m, v->FocusedRecord());
             if (!r.Ok)
                 ShowMsgDlg(FForm, DM->G_APP_TITLE, r.Message, KIT_T(T_ValidationCaption), QString(), mkWarning);
         }},
        {"Del", Qt::Key_D, [](TGridModel *m, TGridView *v, int) { TodSignalMap::DeleteStep(m, v->FocusedRecord()); }},
        {"Clear", Qt::Key_N, [](TGridModel *m, TGridView *v, int) {
             // the rows of the selected cells
             TodSignalMap::ClearSteps(m, SelectedCells(v).keys());
         }},
        {"Copy", Qt::Key_C, {}, 'c'},
        {"Paste", Qt::Key_V, {}, 'v'},
        {"Cut", Qt::Key_X, {}, 'x'},
        {"toRingB", Qt::Key_O, [this](TGridModel *m, TGridView *, int ring) {
             TodSignalMap::CloneRing(*m, RingModel(3 - ring));
             RingView(3 - ring)->viewport()->update();
         }},
        {"FillR", Qt::Key_R, [](TGridModel *m, TGridView *, int) { TodSignalMap::FillEmptyCells(m); }},
    };
    for (int ring = 1; ring <= 2; ++ring) {
        TGridView *view = RingView(ring);
        auto *menu = new QMenu(view);
        menu->setObjectName(ring == 1 ? QStringLiteral("pmuRingA") : QStringLiteral("pmuRingB"));
        (ring == 1 ? pmuRingA : pmuRingB) = menu;
        for (const TCmd &c : commands) {
            QString name = QString::fromLatin1(c.Name);
            if (ring == 2 && name == QLatin1String("toRingB"))
                name = QStringLiteral("ToRingA");
            auto *a = new QAction(this);
            a->setObjectName(QStringLiteral("actRing%1%2").arg(ring == 1 ? "A" : "B", name));
            // Ring A's keys carry Shift; inside ring A its menu's keys (those of
            // ring B) work as well. Each ring's keys work only while it has the focus.
            const QKeySequence plain(Qt::CTRL | c.Key);
            QList<QKeySequence> keys{plain};
            if (ring == 1) {
                keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | c.Key), plain};
                a->setProperty("menuKey", plain);
            }
            a->setShortcuts(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            view->addAction(a);
            if (ring == 1)
                FRingAActions << a;
            if (c.Run) {
                const auto run = c.Run;
                connect(a, &QAction::triggered, this, [this, ring, run] {
                    RingCommand(ring, [run, ring](TGridModel *m, TGridView *v) { run(m, v, ring); });
                });
            } else {
                const char command = c.Clipboard;
                connect(a, &QAction::triggered, this, [this, ring, command] { RingClipboardCommand(ring, command); });
            }
            // insert, delete, clear | copy, paste, cut | copy to the other ring,
            // a hidden separator and the hidden fill entry | export
            if (name == QLatin1String("Copy") || name == QLatin1String("toRingB") || name == QLatin1String("ToRingA"))
                menu->addSeparator();
            if (name == QLatin1String("FillR")) {
                menu->addSeparator()->setVisible(false);
                // A hidden action loses its keys: they are kept by shortcuts of the grid.
                a->setVisible(false);
                for (const QKeySequence &key : keys) {
                    auto *s = new QShortcut(key, view, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
                    connect(s, &QShortcut::activated, a, &QAction::trigger);
                }
            }
            menu->addAction(a);
        }
        menu->addSeparator();
        menu->addAction(exportRings);
        view->addAction(exportRings);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view, menu](const QPoint &pos) {
            UpdateRingActions();
            menu->popup(view->viewport()->mapToGlobal(pos));
        });
    }
    exportRings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    exportRings->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FRingAActions << exportRings;
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateRingActions(); });
    UpdateRingActions();
}

void TTodMapPages::UpdateRingActions()
{
    // Also runs while the window is being taken down: only the focus widget
    // and its parents are asked, and the editor only with a ring focused.
    bool ringFocused = false;
    for (const QWidget *w = QApplication::focusWidget(); w && !ringFocused; w = w->parentWidget())
        ringFocused = w == gtvRingA || w == gtvRingB;
    const bool enabled = ringFocused && (!IsShown || IsShown());
    for (QAction *a : std::as_const(FRingAActions))
        a->setEnabled(enabled);
}

void TTodMapPages::RingClipboardCommand(int ring, char command)
{
    if (FSignalLoadFailed && command != 'c')
        return; // nothing to copy into a ring that failed to load
    TGridView *view = RingView(ring);
    if (!view->hasFocus() && !view->isAncestorOf(QApplication::focusWidget()))
        return;
    if (QLineEdit *edit = OpenEditor(view)) {
        if (command == 'c')
            edit->copy();
        else if (command == 'v')
            edit->paste();
        else
            edit->cut();
        return;
    }
    TGridModel *m = RingModel(ring);
    if (command == 'v') {
        const QModelIndex current = view->currentIndex();
        if (!current.isValid() || !Editable())
            return;
        // Pasted values pass the checks of typed ones: one refused field refuses the paste.
        QString refused;
        TodSignalMap::PasteChecked(m, view->RecordOfIndex(current), view->ColumnOfIndex(current),
                                   QApplication::clipboard()->text(), FType, &refused);
        if (!refused.isEmpty())
            ShowMsgDlg(FForm, DM->G_APP_TITLE, refused, siText(TcdvTod::TextTable, QStringLiteral("IDS_676")), QString(), mkWarning);
        return;
    }
    const QMap<int, QList<int>> cells = SelectedCells(view);
    if (cells.isEmpty())
        return;
    QList<int> columns;
    for (const QList<int> &cols : cells)
        for (int col : cols)
            if (!columns.contains(col))
                columns << col;
    const QHeaderView *header = view->horizontalHeader();
    std::sort(columns.begin(), columns.end(),
              [header](int a, int b) { return header->visualIndex(a) < header->visualIndex(b); });
    QApplication::clipboard()->setText(TodSignalMap::CopyText(*m, cells.keys(), columns));
    if (command != 'x')
        return;
    view->setUpdatesEnabled(false);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        TodSignalMap::CutCells(m, {it.key()}, it.value());
    view->setUpdatesEnabled(true);
}

void TTodMapPages::LinkRings()
{
    for (int ring = 1; ring <= 2; ++ring) {
        TGridView *view = RingView(ring);
        TGridView *other = RingView(3 - ring);
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, other](int top) {
            if (FFollowing)
                return;
            const QScopedValueRollback<bool> still(FFollowing, true);
            other->verticalScrollBar()->setValue(top);
        });
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, ring](const QModelIndex &current) { RingCurrentChanged(ring, current); });
    }
}

void TTodMapPages::RingCurrentChanged(int ring, const QModelIndex &current)
{
    if (FFollowing || !current.isValid())
        return;
    const QScopedValueRollback<bool> still(FFollowing, true);
    TGridView *view = RingView(ring);
    TGridView *other = RingView(3 - ring);
    // the same row and the column at the same visible position
    const int column = other->horizontalHeader()->logicalIndex(view->horizontalHeader()->visualIndex(current.column()));
    const QModelIndex target = other->model()->index(current.row(), column);
    if (target.isValid() && target != other->currentIndex())
        other->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    other->verticalScrollBar()->setValue(view->verticalScrollBar()->value());
    const int highlight = view->ColumnOfIndex(current);
    if (highlight != FHighlightColumn) {
        FHighlightColumn = highlight;
        view->viewport()->update();
        other->viewport()->update();
    }
}
