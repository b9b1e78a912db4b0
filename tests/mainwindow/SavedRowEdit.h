#pragma once
// A row of a window's grid of saved rows edited as the operator edits it, and the
// save that the edit calls for: what the tests that save every window of the
// console while the centre's database stands in the way share. Header only.
#include <QAction>
#include <QSet>
#include <QTest>
#include <QWidget>

#include "TwoConsoles.h"
#include "core/frames/untBaseGrid.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"

namespace SavedRowEdit {

// The grid of a window whose rows are saved: a shown, editable grid with a key as
// loaded and row states (the one of the column named for the window where one is),
// holding a row read with a key where one does.
inline TGridView *SavedGrid(QWidget *window)
{
    TGridView *first = nullptr;
    const QString named = TwoConsoles::EditColumnOf(QString::fromLatin1(window->metaObject()->className()));
    for (TGridView *v : window->findChildren<TGridView *>()) {
        TGridModel *m = v->GridModel();
        if (m && !named.isEmpty() && m->ColumnIndex(named) < 0)
            continue;
        if (m && !m->ReadOnly() && m->KeyValueIdx() >= 0 && m->StateIdx() >= 0 && v->isVisibleTo(window)) {
            if (!TwoConsoles::KeyedRecords(m).isEmpty())
                return v;
            first = first ? first : v;
        }
    }
    return first;
}

// The window's grid of saved rows once it shows a row read with a key (a register
// shows its rows on the operator's search), waiting at most `waitMs` for it.
inline TGridView *LoadedGrid(QWidget *w, int waitMs)
{
    TGridView *grid = SavedGrid(w);
    auto *base = qobject_cast<TfrmBaseGrid *>(w);
    if (base && grid && TwoConsoles::KeyedRecords(grid->GridModel()).isEmpty()) {
        base->SetSearched(true);
        base->actSearchExecute();
    }
    (void)QTest::qWaitFor(
        [&] {
            grid = SavedGrid(w);
            return grid && !TwoConsoles::KeyedRecords(grid->GridModel()).isEmpty();
        },
        waitMs);
    return grid && !TwoConsoles::KeyedRecords(grid->GridModel()).isEmpty() ? grid : nullptr;
}

// Edits a cell of the record as a posted cell editor does, to a value its column
// takes (TGridColumn::Fits): the column named for the window where one is, else a
// whole number first, then a text, outside the key where one takes another value (a
// time or a date is left: its cell shows less than it stores); the column edited,
// -1 when none took a value.
inline int EditARow(TGridModel *m, int rec, const QString &windowClass)
{
    const QList<int> keys = m->PrimaryKeyIdx();
    const int named = m->ColumnIndex(TwoConsoles::EditColumnOf(windowClass));
    for (const bool keyToo : {false, true})
        for (const bool numbers : {true, false})
            for (int c = 0; c < m->ColumnCount(); ++c) {
                const TGridColumn &col = m->Column(c);
                if ((named >= 0 && c != named) || !col.Visible || col.ReadOnly || col.Password || c == m->KeyValueIdx()
                    || c == m->StateIdx() || keys.contains(c) != keyToo
                    || !(m->flags(m->index(rec, c)) & Qt::ItemIsEditable))
                    continue;
                const QVariant old = m->Value(rec, c);
                const int type = old.typeId();
                if (type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime)
                    continue;
                const QString t = old.toString();
                bool number = false;
                const qlonglong n = t.toLongLong(&number);
                if (t.isEmpty() || number != numbers)
                    continue;
                // (a number one less first: a bit or a choice of two takes it)
                const QList<QVariant> candidates = number
                    ? (n > 0 ? QList<QVariant>{n - 1, n + 1} : QList<QVariant>{n + 1})
                    : QList<QVariant>{t.left(t.size() - 1) + QStringLiteral("7"), t + QStringLiteral("7")};
                for (const QVariant &v : candidates)
                    if (v.toString() != t && col.Fits(v) && m->setData(m->index(rec, c), v, Qt::EditRole)
                        && m->Text(rec, c) != t)
                        return c;
            }
    return -1;
}

// The shown cells of a record (its key as loaded and its state left out): where an
// edit moved a row's key, the row read again that shows them stands for it.
inline QStringList ShownCells(const TGridModel *m, int rec)
{
    QStringList out;
    for (int c = 0; c < m->ColumnCount(); ++c)
        if (m->Column(c).Visible && c != m->KeyValueIdx() && c != m->StateIdx())
            out << m->Text(rec, c);
    return out;
}

// The record of a grid read again that holds the row of `key`, or else shows the
// cells `shown`; -1 for none.
inline int RecordReadAgain(const TGridModel *m, const TRowKey &key, const QStringList &shown)
{
    int rec = m->FindKeyValue(key);
    for (int r = 0; rec < 0 && !shown.isEmpty() && r < m->RecordCount(); ++r)
        if (ShownCells(m, r) == shown)
            rec = r;
    return rec;
}

// The save actions of a window (actions named for a save) that are enabled now.
inline QSet<QAction *> EnabledSaves(QWidget *w)
{
    QSet<QAction *> out;
    for (QAction *a : w->findChildren<QAction *>())
        if (a->isEnabled() && a->objectName().startsWith(QLatin1String("act"))
            && a->objectName().contains(QLatin1String("Save")))
            out.insert(a);
    return out;
}

// The save action of a window's edit: a save action the edit enabled (of `before`,
// those enabled before it), else its "actSave".
inline QAction *SaveAction(QWidget *w, const QSet<QAction *> &before)
{
    for (QAction *a : w->findChildren<QAction *>())
        if (EnabledSaves(w).contains(a) && !before.contains(a))
            return a;
    return w->findChild<QAction *>(QStringLiteral("actSave"));
}

} // namespace SavedRowEdit
