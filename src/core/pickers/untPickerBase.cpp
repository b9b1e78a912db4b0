/*
 * Builds the shared picker window: a top panel, a read-only grid over a TGridModel, and a bottom
 * bar whose buttons are bound to the select, export and close actions. Select, a double click and
 * Enter in the grid all pass through the actSelect action into the virtual actSelectExecute, so a
 * subclass changes selection in one place. The filter picker adds a search box and a query-driven
 * LoadList, and leaves the statement and the filtered columns to its subclasses. LikeContains and
 * NumericOrder build pieces of SQL for the pickers' queries.
 */
#include "core/pickers/untPickerBase.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/frames/ActionButton.h"
TfrmPickerBase::TfrmPickerBase(QWidget *owner, const QString &table) : TfrmBase(owner, table)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(640, 480);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    pnlTop = new QWidget(this);
    pnlTop->setObjectName("pnlTop");
    pnlTopLayout = new QHBoxLayout(pnlTop);
    pnlTopLayout->setContentsMargins(5, 5, 5, 5);
    root->addWidget(pnlTop);

    // The model starts read-only, and subclasses that edit lift this themselves.
    FModel = new TGridModel(this);
    FModel->SetReadOnly(true);
    FGrid = new TGridView(this);
    FGrid->setObjectName("cxGrid");
    FGrid->SetGridModel(FModel);
    FGrid->SetBrowseMode(true);
    FGrid->SetIndicatorVisible(false);
    FGrid->SetFitColumns(true);
    auto *mid = new QWidget(this);
    auto *ml = new QVBoxLayout(mid);
    ml->setContentsMargins(5, 0, 5, 0);
    ml->addWidget(FGrid);
    root->addWidget(mid, 1);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName("pnlBottom");
    pnlBottomLayout = new QHBoxLayout(pnlBottom);
    pnlBottomLayout->setContentsMargins(5, 5, 5, 5);
    // The buttons are created first and placed afterwards, so export sits left of the stretch and
    // select and close sit right of it.
    auto button = [this](QPushButton *&b, const char *name, QAction *a) {
        b = NewActionButton(pnlBottom, name, a);
    };
    button(btnExport, "btnExport", actExport);
    button(btnSelect, "btnSelect", actSelect);
    button(btnClose, "btnClose", actClose);
    pnlBottomLayout->addWidget(btnExport);
    pnlBottomLayout->addStretch(1);
    pnlBottomLayout->addWidget(btnSelect);
    pnlBottomLayout->addWidget(btnClose);
    root->addWidget(pnlBottom);

    // This controller has no key columns and no key or state column (-1); it serves only the
    // export.
    FExporter = new TGridController(FGrid, QList<int>{}, QList<int>{}, -1, -1);
    connect(actSelect, &QAction::triggered, this, [this] { actSelectExecute(); });
    connect(actExport, &QAction::triggered, this, [this] { actExportExecute(); });
    // Double click and Enter trigger the action, not the method, so an override of
    // actSelectExecute applies to every route.
    connect(FGrid, &TGridView::RecordDoubleClicked, this, [this](int) { actSelect->trigger(); });
    connect(FGrid, &TGridView::EnterPressed, this, [this] { actSelect->trigger(); });
    // Any change in the model or in the shown rows re-checks whether export has rows to write.
    auto upd = [this] { UpdatePickerActions(); };
    connect(FModel, &TGridModel::RecordsChanged, this, upd);
    connect(FModel, &QAbstractItemModel::modelReset, this, upd);
    connect(FGrid->Proxy(), &QAbstractItemModel::layoutChanged, this, upd);
    connect(FGrid->Proxy(), &QAbstractItemModel::rowsInserted, this, upd);
    connect(FGrid->Proxy(), &QAbstractItemModel::rowsRemoved, this, upd);
    connect(FGrid->Proxy(), &QAbstractItemModel::modelReset, this, upd);
    InitLanguage();
    UpdatePickerActions();
}

void TfrmPickerBase::SetColumns(const TGridColumns &columns)
{
    // Read-only is set again after the columns are replaced. The grid then re-applies the columns
    // and translates their captions.
    FModel->SetColumns(columns, false);
    FModel->SetReadOnly(true);
    FGrid->ApplyColumns();
    FGrid->Retranslate(TextTable());
}

int TfrmPickerBase::SelectedRecord() const
{
    return FGrid->FocusedRecord();
}

QVariant TfrmPickerBase::Value(const QString &field) const
{
    const int rec = SelectedRecord();
    if (rec < 0)
        return QVariant();
    // The field name is resolved to a column index on each call.
    return FModel->Value(rec, FModel->ColumnIndex(field));
}

void TfrmPickerBase::actSelectExecute()
{
    done(mrOK);
}

void TfrmPickerBase::actCloseExecute()
{
    // When MayClose refuses, the dialog stays open.
    if (MayClose())
        done(mrCancel);
}

void TfrmPickerBase::actExportExecute()
{
    FExporter->SaveToExcel();
}

void TfrmPickerBase::UpdatePickerActions()
{
    // Export is enabled only while at least one row is shown.
    actExport->setEnabled(FGrid->DisplayCount() > 0);
}

void TfrmPickerBase::Retranslate()
{
    TfrmBase::Retranslate();
    for (auto [b, a] : {std::pair{btnSelect, actSelect}, std::pair{btnExport, actExport},
                        std::pair{btnClose, actClose}})
        if (b)
            b->setText(a->text());
    if (FGrid)
        FGrid->Retranslate(TextTable());
}

// Example: the text 50%_a becomes %50!%!_a%. Each %, _ and ! gets a ! in front, so the database
// reads it literally under ESCAPE '!'.
QString LikeContains(const QString &text)
{
    QString s;
    s.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == '%' || c == '_' || c == '!')
            s.append('!');
        s.append(c);
    }
    return QLatin1Char('%') + s + QLatin1Char('%');
}

// ---------------------------------------------------------------- filter picker

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

#include "core/db/untDM.h"

TfrmFilterPicker::TfrmFilterPicker(QWidget *owner, const QString &table) : TfrmPickerBase(owner, table)
{
    lblSearch = new QLabel(pnlTop);
    lblSearch->setObjectName("lblSearch");
    edtSearch = new QLineEdit(pnlTop);
    edtSearch->setObjectName("edtSearch");
    pnlTopLayout->addWidget(lblSearch);
    pnlTopLayout->addWidget(edtSearch, 1);
    edtSearch->installEventFilter(this);
}

void TfrmFilterPicker::LoadList()
{
    // The search filter is cleared first, so the reloaded list shows every row.
    Grid()->Proxy()->SetSearchFilter(QString());
    Model()->BeginUpdate();
    Model()->Clear();
    if (DM) {
        QSqlQuery q(DM->ReadCon());
        q.setForwardOnly(true);
        q.prepare(ListSql());
        if (DM->QueryOpen(q, this)) {
            do {
                QVariantList row;
                // Reads as many query columns as the model has, by position. NULL stays an empty
                // value and everything else becomes text.
                for (int c = 0; c < Model()->ColumnCount(); ++c)
                    row << (q.value(c).isNull() ? QVariant() : QVariant(q.value(c).toString()));
                Model()->AddLoaded(row);
            } while (q.next());
        }
    }
    Model()->EndUpdate();
    // The first shown row is focused so Enter can choose it at once.
    if (Grid()->DisplayCount() > 0)
        Grid()->FocusDisplayRow(0);
}

void TfrmFilterPicker::ApplyFilter()
{
    Grid()->Proxy()->SetSearchFilter(edtSearch->text(), FilterColumns());
    // Marks the list as filtered, so the next Enter moves into the grid instead of filtering
    // again.
    FSearched = true;
    if (Grid()->DisplayCount() > 0)
        Grid()->FocusDisplayRow(0);
}

void TfrmFilterPicker::showEvent(QShowEvent *e)
{
    TfrmPickerBase::showEvent(e);
    if (!FShown) {
        FShown = true;
        LoadList();
        edtSearch->setFocus();
    }
}

bool TfrmFilterPicker::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == edtSearch && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The first Enter filters the list and a second Enter moves into the grid.
            if (FSearched)
                Grid()->setFocus();
            else
                ApplyFilter();
            return true;
        }
        if (k->key() == Qt::Key_Down) {
            Grid()->setFocus();
            return true;
        }
        // Any other key, typing included, marks the list as unfiltered, so the next Enter filters
        // again.
        FSearched = false;
    }
    return TfrmPickerBase::eventFilter(obj, e);
}

QString NumericOrder(const QString &column)
{
    // MariaDB casts to SIGNED and every other database type casts to INT, for example CAST(LINK_ID
    // AS INT).
    if (DM && DM->DBInfo().DBType == dtMariaDB)
        return QStringLiteral("CAST(%1 AS SIGNED)").arg(column);
    return QStringLiteral("CAST(%1 AS INT)").arg(column);
}
