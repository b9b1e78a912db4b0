/*
 * A window for browsing detector channels. The operator enters or picks an intersection number, or
 * chooses all intersections, and ticks usage kinds and status flags. Search builds a detector
 * statement from these choices and the code texts, reads it with progress and cancel, and loads it
 * into the grid model. ShowFilterMenu lists a column's distinct values, and ApplyColumnFilters
 * installs a proxy predicate that every filtered column must match; both share FColumnFilters,
 * which each successful search clears. Export writes the shown rows and opens the workbook, and
 * the first show runs a search when a number was already set.
 */
#include "history/untTFDT_NOW.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/frames/WindowCore.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/GridExportAside.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/progress/WindowWait.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "core/texts/KitTexts.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/ReportFrame.h"

namespace {

const QString kTable = QStringLiteral("TfrmTFDT_NOW");

// Looks the key up in this window's text table.
QString Tx(const QString &key)
{
    return siText(kTable, key);
}

// Boxes laid out four to a row.
QGroupBox *BoxGroup(QWidget *parent, const char *name, int count, QList<QCheckBox *> *boxes)
{
    auto *g = new QGroupBox(parent);
    g->setObjectName(QString::fromLatin1(name));
    auto *l = new QGridLayout(g);
    l->setContentsMargins(6, 2, 6, 2);
    // Boxes are named by the group name plus their index and placed at row i / 4, column i % 4, so
    // i = 5 lands at row 1, column 1. They are appended in order, so list index k matches the name
    // suffix and the "ItemK" text key.
    for (int i = 0; i < count; ++i) {
        auto *b = new QCheckBox(g);
        b->setObjectName(QString::fromLatin1(name) + QString::number(i));
        l->addWidget(b, i / 4, i % 4);
        *boxes << b;
    }
    return g;
}

} // namespace

TfrmTFDT_NOW::TfrmTFDT_NOW(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmTFDT_NOW"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    BuildBar(this, root);

    auto *search = new QHBoxLayout;
    lblTCDV = new QLabel(this);
    edtSrchValue = new QLineEdit(this);
    edtSrchValue->setObjectName(QStringLiteral("edtSrchValue"));
    edtSrchValue->setAlignment(Qt::AlignCenter);
    edtSrchValue->setFixedWidth(70);
    btnPick = new QToolButton(this);
    btnPick->setObjectName(QStringLiteral("btnPick"));
    btnPick->setText(QStringLiteral("..."));
    lblTCDV_NAME = new QLabel(this);
    lblTCDV_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblTCDV_NAME->setObjectName(QStringLiteral("lblTCDV_NAME"));
    lblTCDV_NAME->setMinimumWidth(140);
    grpSrch = new QGroupBox(this);
    grpSrch->setObjectName(QStringLiteral("grpSrch"));
    auto *srchLayout = new QVBoxLayout(grpSrch);
    srchLayout->setContentsMargins(6, 2, 6, 2);
    rbIntersection = new QRadioButton(grpSrch);
    rbIntersection->setObjectName(QStringLiteral("grpSrch0"));
    rbAll = new QRadioButton(grpSrch);
    rbAll->setObjectName(QStringLiteral("grpSrch1"));
    srchLayout->addWidget(rbIntersection);
    srchLayout->addWidget(rbAll);
    rbIntersection->setChecked(true);
    // Every usage box starts ticked; the status boxes below keep Qt's default and start unticked.
    grpUseKind = BoxGroup(this, "grpUseKind", DetectorUseCount, &chkUseKind);
    for (QCheckBox *b : chkUseKind)
        b->setChecked(true);
    grpStatus = BoxGroup(this, "grpStatus", DetectorStatusCount, &chkStatus);
    search->addWidget(lblTCDV);
    search->addWidget(edtSrchValue);
    search->addWidget(btnPick);
    search->addWidget(lblTCDV_NAME);
    search->addWidget(grpSrch);
    search->addStretch();
    root->addLayout(search);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(grpUseKind);
    boxes->addWidget(grpStatus);
    boxes->addStretch();
    root->addLayout(boxes);

    Model = new TGridModel(this);
    TGridColumns cols;
    const QStringList measures = DetectorMeasureNames();
    for (const QString &n : DetectorNowColumnNames()) {
        TGridColumn c(n);
        c.Key(QStringLiteral("gtvList") + n + QStringLiteral(".Caption")).RO();
        // Only TFDT_CREDATE and INT_NAME are 140 wide; every other column is 80.
        c.W(n == QStringLiteral("TFDT_CREDATE") || n == QStringLiteral("INT_NAME") ? 140 : 80);
        // The measures are whole numbers as the controller counts them (their
        // texts, or "-" for a cut loop).
        if (measures.contains(n))
            c.Right();
        // TFDT_DOCSTATUS is right-aligned like the other measures but gets no "0" format; it is
        // shown through erTFDTCongestion instead.
        if (measures.contains(n) && n != QStringLiteral("TFDT_DOCSTATUS"))
            c.Fmt(QStringLiteral("0"));
        if (n == QStringLiteral("TFDT_DOCSTATUS"))
            c.Ed(QStringLiteral("erTFDTCongestion")).Right();
        cols << c;
    }
    Model->SetColumns(cols, false);
    gtvList = new TGridView(this);
    gtvList->setObjectName(QStringLiteral("gtvList"));
    gtvList->SetGridModel(Model);
    gtvList->SetBrowseMode(true);
    gtvList->setMinimumHeight(22 * 7 + 60);
    root->addWidget(gtvList, 1);
    spStatus = new QLabel(this);
    spStatus->setObjectName(QStringLiteral("spStatus"));
    root->addWidget(spStatus);

    gtvList->Header()->setContextMenuPolicy(Qt::CustomContextMenu);
    // logicalIndexAt gives -1 outside any header section, and ShowFilterMenu ignores that case.
    connect(gtvList->Header(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        ShowFilterMenu(gtvList->Header()->logicalIndexAt(pos), gtvList->Header()->mapToGlobal(pos));
    });
    // The number edit and the picker are usable only while the single-intersection choice is
    // checked.
    connect(rbIntersection, &QRadioButton::toggled, this, [this](bool on) {
        edtSrchValue->setEnabled(on);
        btnPick->setEnabled(on);
    });
    // The name follows every keystroke, and blank text clears it. Text that is not a number
    // converts to 0 before the lookup.
    connect(edtSrchValue, &QLineEdit::textChanged, this, [this] {
        lblTCDV_NAME->setText(edtSrchValue->text().trimmed().isEmpty() ? QString()
                                                                        : GetLcName(edtSrchValue->text().toInt()));
    });
    // The edit's key handling gets SetTCDV_ID for a chosen number and the search action for
    // confirming.
    InstallIdEditKeys(edtSrchValue, IdEditKindLc, lblTCDV_NAME, nullptr, [this](int n) { SetTCDV_ID(n); },
                      [this] { actSearch->trigger(); }, true);
    InstallPickerShortcut(edtSrchValue, [this] { PickNumber(); });
    connect(btnPick, &QToolButton::clicked, this, &TfrmTFDT_NOW::PickNumber);
    connect(actSearch, &QAction::triggered, this, [this] { Search(); });
    connect(actExport, &QAction::triggered, this, [this] { Export(); });
    // The window core receives Retranslate as its callback.
    new TWindowCore(this, kTable, [this] { Retranslate(); });
    Retranslate();
    UpdateActions();
    resize(1400, 700);
}

void TfrmTFDT_NOW::Retranslate()
{
    // The title is set only while it is empty, so a title already present is kept across later
    // retranslations.
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    TranslateBar(kTable);
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    grpSrch->setTitle(Tx(QStringLiteral("grpSrch.Caption")));
    rbIntersection->setText(Tx(QStringLiteral("grpSrch.Item0")));
    rbAll->setText(Tx(QStringLiteral("grpSrch.Item1")));
    grpUseKind->setTitle(Tx(QStringLiteral("grpUseKind.Caption")));
    for (int i = 0; i < chkUseKind.size(); ++i)
        chkUseKind.at(i)->setText(Tx(QStringLiteral("grpUseKind.Item%1").arg(i)));
    grpStatus->setTitle(Tx(QStringLiteral("grpStatus.Caption")));
    for (int i = 0; i < chkStatus.size(); ++i)
        chkStatus.at(i)->setText(Tx(QStringLiteral("grpStatus.Item%1").arg(i)));
    gtvList->Retranslate(kTable);
}

void TfrmTFDT_NOW::SetTCDV_ID(int id)
{
    FTCDV_ID = id;
    UpdateIdEditLabels(edtSrchValue, id, lblTCDV_NAME, IdEditKindLc, nullptr);
}

void TfrmTFDT_NOW::PickNumber()
{
    // A zero result from the picker leaves the current number as it is.
    if (const int lc = TfrmTCDV_S::PickSignalIntersection(this, edtSrchValue->text().toInt()))
        SetTCDV_ID(lc);
}

TDetectorCodeTexts TfrmTFDT_NOW::CodeTexts() const
{
    TDetectorCodeTexts t;
    t.Type2004 = Tx(QStringLiteral("IDS_15")) + Tx(QStringLiteral("IDS_16")) + Tx(QStringLiteral("IDS_17"));
    t.Type2010 = Tx(QStringLiteral("IDS_15")) + Tx(QStringLiteral("IDS_20")) + Tx(QStringLiteral("IDS_17"));
    t.Dir = Tx(QStringLiteral("IDS_25")) + Tx(QStringLiteral("IDS_26"));
    t.Use = Tx(QStringLiteral("IDS_27")) + Tx(QStringLiteral("IDS_28"));
    t.IoDir = Tx(QStringLiteral("IDS_31"));
    // There are seven status texts, IDS_41 to IDS_47, so Status[0] is IDS_41.
    for (int k = 41; k <= 47; ++k)
        t.Status << Tx(QStringLiteral("IDS_%1").arg(k));
    return t;
}

bool TfrmTFDT_NOW::Search()
{
    // A non-blank edit wins over FTCDV_ID, while a blank edit keeps the number set earlier through
    // SetTCDV_ID. Text that is not a number gives 0.
    if (!edtSrchValue->text().trimmed().isEmpty())
        FTCDV_ID = edtSrchValue->text().trimmed().toInt();
    const bool all = rbAll->isChecked();
    // A number below 1 is accepted only when all intersections are chosen.
    if (FTCDV_ID < 1 && !all) {
        ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SelectIntMsg), KIT_T(T_SelectIntCaption), QString(), mkInformation);
        edtSrchValue->setFocus();
        return false;
    }
    TDetectorNowQuery q;
    q.All = all;
    q.TCDV_ID = FTCDV_ID;
    // One flag per box in box order, so index k of Uses and Statuses matches box k.
    for (QCheckBox *b : chkUseKind)
        q.Uses << b->isChecked();
    for (QCheckBox *b : chkStatus)
        q.Statuses << b->isChecked();
    const TDetectorStatement st = DetectorNowStatement(DM->DBInfo().DBType, CodeTexts(), q);
    // Read on a worker with the search's progress and Cancel: a server that does
    // not answer never holds the window.
    QList<TReportRows> read;
    QSqlError e;
    // One statement is passed, so on success `read` holds its rows as its first entry.
    const TReportRead outcome = ReadReportRows(this, actSearch, {{st.Sql, st.Params}}, &read, &e);
    if (outcome != TReportRead::Read) {
        // The database's message, or that the connection was lost; the rows and the
        // status pane of the last search stay, as after a cancel.
        if (outcome == TReportRead::Failed)
            DM->ShowOperationError(this, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        UpdateActions();
        return false;
    }
    // The model and the filters are reset only after a successful read. Filters are dropped
    // because the values they name may not occur in the new rows.
    Model->Clear();
    FColumnFilters.clear();
    gtvList->Proxy()->ClearFilters();
    const int rows = LoadReportRows(Model, read.first());
    spStatus->setText(rows > 0 ? QString::number(rows) + KIT_T(T_SearchResultMsg) : KIT_T(T_SearchNoResultMsg));
    if (rows > 0)
        gtvList->FocusDisplayRow(0);
    UpdateActions();
    return rows > 0;
}

void TfrmTFDT_NOW::UpdateActions()
{
    // Export is enabled only while the model holds rows.
    actExport->setEnabled(Model->RecordCount() > 0);
}

QString TfrmTFDT_NOW::ExportName() const
{
    // Built from the window caption, the number text as typed and today's date.
    return ExportNameCaptionValueDate(windowTitle(), edtSrchValue->text(), QDate::currentDate());
}

bool TfrmTFDT_NOW::Export()
{
    // Refused when there is nothing to write or while this grid's earlier export is still being
    // written.
    if (Model->RecordCount() == 0 || GridExportRunning(gtvList))
        return false;
    // An empty name means the file dialog was cancelled.
    const QString file = AskExportFile(this, ExportName());
    if (file.isEmpty())
        return false;
    QString error;
    // The rows the grid shows (a column filter in force leaves the others out),
    // written on a worker while the window goes on serving its events.
    const TAsideWrite outcome = ExportGridAside(gtvList, file, true, &error);
    if (outcome == TAsideWrite::Cancelled)
        ShowExportCancelled(this);
    if (outcome == TAsideWrite::Failed)
        ShowExportFailed(this, error);
    // The workbook is not opened when the write did not finish or the window began closing while
    // it ran.
    if (outcome != TAsideWrite::Written || TWindowWait::Closing(this))
        return false;
    OpenExcel(this, file, DM->G_EXCEL_PATH, KIT_T(T_FileOpenMsg), KIT_T(T_FileOpenCaption));
    return true;
}

void TfrmTFDT_NOW::ShowFilterMenu(int column, const QPoint &globalPos)
{
    if (column < 0)
        return;
    QMenu menu(this);
    // This entry removes only this column's filter; filters on other columns stay.
    menu.addAction(siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterAll")), this, [this, column] {
        FColumnFilters.remove(column);
        ApplyColumnFilters();
    });
    // The filter compares the model's text; the entry shows the cell's text. The
    // empty cells have their own entry, first, which finds them.
    QMap<QString, QString> texts;
    bool empty = false;
    for (int r = 0; r < Model->RecordCount(); ++r) {
        const QString value = Model->index(r, column).data(Qt::DisplayRole).toString();
        if (value.isEmpty())
            empty = true;
        else
            texts.insert(value, gtvList->DisplayText(r, column));
    }
    // Adds or replaces this column's filter; filters on other columns stay, so they combine.
    const auto filterBy = [this, column](const QString &value) {
        FColumnFilters.insert(column, value);
        ApplyColumnFilters();
    };
    if (empty)
        menu.addAction(siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterEmpty")), this,
                       [filterBy] { filterBy(QString()); });
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString value = it.key();
        menu.addAction(it.value(), this, [filterBy, value] { filterBy(value); });
    }
    // Runs the menu modally; the chosen entry's lambda applies its filter.
    menu.exec(globalPos);
}

void TfrmTFDT_NOW::ApplyColumnFilters()
{
    if (FColumnFilters.isEmpty()) {
        // A null predicate shows every row again.
        gtvList->Proxy()->SetRowFilter(nullptr);
        return;
    }
    // The predicate works on a copy, so a later change to FColumnFilters takes effect only through
    // another ApplyColumnFilters call. Each model row's text is compared for every filtered
    // column.
    const QMap<int, QString> filters = FColumnFilters;
    gtvList->Proxy()->SetRowFilter([this, filters](int row) {
        for (auto it = filters.cbegin(); it != filters.cend(); ++it)
            if (Model->index(row, it.key()).data(Qt::DisplayRole).toString() != it.value())
                return false;
        return true;
    });
}

void TfrmTFDT_NOW::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // FShown makes the automatic search run on the first show only.
    if (FShown)
        return;
    FShown = true;
    if (FTCDV_ID > 0)
        btnSearch->click();
}

void TfrmTFDT_NOW::keyPressEvent(QKeyEvent *e)
{
    // Enter inside the radio group or either box group starts the search; any other key, or Enter
    // elsewhere, gets the default handling.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (IsFocusInside(grpSrch) || IsFocusInside(grpUseKind) || IsFocusInside(grpStatus))) {
        e->accept();
        actSearch->trigger();
        return;
    }
    QWidget::keyPressEvent(e);
}
