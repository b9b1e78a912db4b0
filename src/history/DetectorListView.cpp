/*
 * Builds the tick list of an intersection's detectors: a grid model whose columns follow
 * DetectorListColumnNames, a view that paints column 0 as tick boxes, and three tool buttons
 * driven by actions. Load runs ReadWork's read through RunKeyReadsAside, then Show refills the
 * model and refreshes the buttons. Select and Ticked hand the model to SelectDetectors and
 * TickedDetectors in DetectorSql. The constructor sets no captions, so Retranslate has to be
 * called before the texts show.
 */
#include "history/DetectorListView.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/texts/siLang.h"
#include "history/TickColumnDelegate.h"

TDetectorListBox::TDetectorListBox(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *listBox = new QVBoxLayout;
    lblTFDT = new QLabel(this);
    lblTFDT->setObjectName(QStringLiteral("lblTFDT"));
    qryTFDT = new TGridModel(this);
    TGridColumns cols;
    for (const QString &n : DetectorListColumnNames()) {
        TGridColumn c(n);
        // The caption key is built from the field name, e.g. "gtvTFDTINT_LCNO.Caption"; TFDT_TYPE
        // gets 100 wide and every other column 70.
        c.Key(QStringLiteral("gtvTFDT") + n + QStringLiteral(".Caption")).W(n == QStringLiteral("TFDT_TYPE") ? 100 : 70);
        // Every column except CHK is read-only, so the tick is the only thing a user can change.
        c.RO(n != QStringLiteral("CHK"));
        cols << c;
    }
    qryTFDT->SetColumns(cols, false);
    gtvTFDT = new TGridView(this);
    gtvTFDT->setObjectName(QStringLiteral("gtvTFDT"));
    gtvTFDT->SetGridModel(qryTFDT);
    gtvTFDT->setSortingEnabled(false);
    gtvTFDT->horizontalHeader()->setSectionsMovable(false);
    gtvTFDT->SetFitColumns(true);
    // Column 0 is CHK because DetectorListColumnNames lists it first; the tick delegate depends on
    // that order.
    gtvTFDT->SetColumnDelegate(0, new TTickColumnDelegate(gtvTFDT));
    gtvTFDT->setMinimumWidth(gtvTFDT->DeclaredWidth() + 40);
    listBox->addWidget(lblTFDT);
    listBox->addWidget(gtvTFDT, 1);
    auto *buttons = new QVBoxLayout;
    // Each action is owned by the box and set as its button's default action, so the button's text
    // and enabled state follow the action.
    auto button = [this, buttons](const char *action, const char *name, QAction **a) {
        *a = new QAction(this);
        (*a)->setObjectName(QString::fromLatin1(action));
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(*a);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
        return b;
    };
    btnReverse = button("actReverse", "btnReverse", &actReverse);
    btnSelAll = button("actSelAll", "btnSelAll", &actSelAll);
    btnSelNone = button("actSelNone", "btnSelNone", &actSelNone);
    buttons->addStretch();
    row->addLayout(listBox, 1);
    row->addLayout(buttons);
    connect(actReverse, &QAction::triggered, this, [this] { Select(TDetectorSelect::Reverse); });
    connect(actSelAll, &QAction::triggered, this, [this] { Select(TDetectorSelect::All); });
    connect(actSelNone, &QAction::triggered, this, [this] { Select(TDetectorSelect::None); });
    // The model is empty at this point, so this starts all three buttons disabled.
    SelectUpdate();
}

void TDetectorListBox::Load(const TDetectorCodeTexts &texts, int lc)
{
    // The rows are shared with the worker's closure, so they stay alive until the read returns;
    // they are shown only when RunKeyReadsAside reports success, and otherwise the list keeps its
    // current rows.
    const auto rows = std::make_shared<TReportRows>();
    if (RunKeyReadsAside(this, {ReadWork(texts, lc, rows)}))
        Show(*rows);
}

THistoryAsideWork TDetectorListBox::ReadWork(const TDetectorCodeTexts &texts, int lc,
                                             const std::shared_ptr<TReportRows> &rows)
{
    // The statement is built here, on the caller's thread, and captured by value; only the
    // execution runs on the worker's connection, with lc bound as :INT_LCNO.
    return [sql = DetectorListSql(texts), lc, rows](QSqlDatabase &db, QSqlError *error) {
        return ReadRowsOn(db, {sql, {{QStringLiteral(":INT_LCNO"), lc}}}, rows.get(), error);
    };
}

void TDetectorListBox::Show(const TReportRows &rows)
{
    // The model is cleared first, so the list holds only the rows just read.
    qryTFDT->Clear();
    LoadReportRows(qryTFDT, rows);
    SelectUpdate();
}

QList<int> TDetectorListBox::Ticked() const
{
    return TickedDetectors(*qryTFDT);
}

void TDetectorListBox::Select(TDetectorSelect how)
{
    // The focused record is remembered and restored, so ticking does not move the cursor; -1 means
    // no row had focus.
    const int focused = gtvTFDT->FocusedRecord();
    SelectDetectors(qryTFDT, how);
    if (focused >= 0)
        gtvTFDT->FocusRecord(focused);
}

void TDetectorListBox::SelectUpdate()
{
    // The three buttons are enabled only while the model holds at least one record.
    const bool rows = qryTFDT->RecordCount() > 0;
    actReverse->setEnabled(rows);
    actSelAll->setEnabled(rows);
    actSelNone->setEnabled(rows);
}

void TDetectorListBox::Retranslate(const QString &table, const QString &labelKey)
{
    lblTFDT->setText(siText(table, labelKey));
    actReverse->setText(siText(table, QStringLiteral("actReverse.Caption")));
    actSelAll->setText(siText(table, QStringLiteral("actSelAll.Caption")));
    actSelNone->setText(siText(table, QStringLiteral("actSelNone.Caption")));
    gtvTFDT->Retranslate(table);
}

TDetectorCodeTexts DetectorListTexts(const std::function<QString(const QString &)> &tx)
{
    TDetectorCodeTexts t;
    // The type texts are pieced together from the table entries and later spliced into SQL by
    // TypeCase; both share IDS_21 and IDS_23 and differ only in the middle piece.
    t.Type2004 = tx(QStringLiteral("IDS_21")) + tx(QStringLiteral("IDS_22")) + tx(QStringLiteral("IDS_23"));
    t.Type2010 = tx(QStringLiteral("IDS_21")) + tx(QStringLiteral("IDS_26")) + tx(QStringLiteral("IDS_23"));
    t.Dir = tx(QStringLiteral("IDS_31")) + tx(QStringLiteral("IDS_32"));
    t.Use = tx(QStringLiteral("IDS_33")) + tx(QStringLiteral("IDS_34"));
    t.IoDir = tx(QStringLiteral("IDS_37"));
    return t;
}
