/*
 * Shows the result of a statement the caller supplies as a list to pick from. On the first show,
 * LoadList binds FParams, runs FSql, builds one grid column for each TAutoColumnInfo and loads the
 * rows. It then focuses the row whose first column matches the search value, or the first row.
 * SelectedData returns the focused row's values. SetParams has to be called before the dialog is
 * shown, because the load runs only once.
 */
#include "core/pickers/AutoFindDialogUnit.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/db/untDM.h"

TAutoFindDialogForm::TAutoFindDialogForm(QWidget *owner, const QString &sql,
                                         const QList<TAutoColumnInfo> &columns,
                                         const QString &formCaption, const QVariant &searchValue,
                                         int formWidth, int formHeight)
    : TfrmPickerBase(owner), FSql(sql), FColumns(columns), FSearchValue(searchValue)
{
    pnlTop->setVisible(false);
    setWindowTitle(formCaption);
    // A width or height of zero or less falls back to 500 by 400.
    resize(formWidth > 0 ? formWidth : 500, formHeight > 0 ? formHeight : 400);
    Grid()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    InitLanguage();
    // Set again after InitLanguage so that the caller's caption is the one that remains.
    setWindowTitle(formCaption);
}

void TAutoFindDialogForm::LoadList()
{
    // Columns are cleared first, so any early return below leaves a grid with no columns, and
    // SelectedData then returns an empty list.
    Model()->SetColumns({}, false);
    if (!DM)
        return;
    QSqlQuery q(DM->ReadCon());
    q.setForwardOnly(true);
    q.prepare(FSql);
    for (auto it = FParams.cbegin(); it != FParams.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!DM->QueryOpen(q, this))
        return; // failure (shown) or no row: the grid stays empty, without columns
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TGridColumns cols;
    for (int i = 0; i < FColumns.size(); ++i) {
        const TAutoColumnInfo &c = FColumns[i];
        // Columns are named by position (COL0, COL1, …), so row values are matched by index, not
        // by field name.
        TGridColumn g(QStringLiteral("COL%1").arg(i), c.Caption);
        g.Width = c.Width;
        g.Editor = c.RepositoryItem;
        g.Visible = c.Visible;
        // Only the horizontal part of the caller's alignment is kept for the header.
        g.HeaderAlign = c.HeaderHorizontalAlign & Qt::AlignHorizontal_Mask;
        cols << g;
    }
    SetColumns(cols);
    const int fields = q.record().count();
    Model()->BeginUpdate();
    do {
        QVariantList row;
        // A row holds at most as many values as there are described columns; three columns over a
        // two-field result give rows of two values.
        for (int k = 0; k < FColumns.size() && k < fields; ++k)
            row << q.value(k);
        Model()->AddLoaded(row);
    } while (q.next());
    Model()->EndUpdate();
    QApplication::restoreOverrideCursor();

    if (Grid()->DisplayCount() == 0)
        return;
    int rec = -1;
    // A valid, non-null search value is looked up as text in the first column; with no match, the
    // first displayed row is focused.
    if (FSearchValue.isValid() && !FSearchValue.isNull())
        rec = Model()->FindText(0, FSearchValue.toString(), 0, true);
    if (rec >= 0)
        Grid()->FocusRecord(rec);
    else
        Grid()->FocusDisplayRow(0);
}

QVariantList TAutoFindDialogForm::SelectedData() const
{
    QVariantList list;
    const int cols = Model()->ColumnCount();
    const int rec = SelectedRecord();
    // With no focused record, each column contributes an empty text, so three columns give three
    // empty strings.
    for (int c = 0; c < cols; ++c)
        list << (rec >= 0 ? Model()->Value(rec, c) : QVariant(QString()));
    return list;
}

void TAutoFindDialogForm::showEvent(QShowEvent *e)
{
    TfrmPickerBase::showEvent(e);
    // The load runs on the first show only, so SetParams calls made after it have no effect.
    if (!FShown) {
        FShown = true;
        LoadList();
        Grid()->setFocus();
    }
}
