#include "windowkit/HistoryFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/FileDialogService.h"
#include "core/GridExport.h"
#include "core/GridView.h"
#include "core/LookupUnit.h"
#include "core/Quorval.h"
#include "core/WaitCursor.h"
#include "core/siLang.h"
#include "core/untDM.h"
#include "core/untSA_S.h"
#include "core/untTCDV_S.h"
#include "windowkit/HistoryPeriod.h"

THistoryPanel::THistoryPanel(QWidget *parent, const QString &suffix) : QWidget(parent)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    cbxSearchType = new QComboBox(this);
    cbxSearchType->setObjectName(QStringLiteral("cbxSearchType") + suffix);
    cbxSearchType->setMinimumWidth(170);
    edtSrchValue = new QLineEdit(this);
    edtSrchValue->setObjectName(QStringLiteral("edtSrchValue") + suffix);
    edtSrchValue->setAlignment(Qt::AlignCenter);
    edtSrchValue->setFixedWidth(70);
    btnPick = new QToolButton(this);
    btnPick->setObjectName(QStringLiteral("btnPick") + suffix);
    btnPick->setText(QStringLiteral("..."));
    lblSearchName = new QLabel(this);
    lblSearchName->setObjectName(QStringLiteral("lblSearchName") + suffix);
    lblSearchName->setMinimumWidth(140);
    const THistoryPeriodBoxes period = THistoryPeriodBoxes::Make(this, QDate::currentDate(), QTime(0, 0, 0),
                                                                 QDate::currentDate(), QTime(23, 59, 59), suffix);
    period.Give(edtFromYmd, edtFromHms, edtToYmd, edtToHms);
    top->addWidget(cbxSearchType);
    top->addWidget(edtSrchValue);
    top->addWidget(btnPick);
    top->addWidget(lblSearchName);
    top->addSpacing(8);
    period.AddTo(top);
    top->addStretch();
    root->addLayout(top);
    ExtraLayout = new QHBoxLayout;
    root->addLayout(ExtraLayout);

    Model = new THistoryListModel(this);
    gtvList = new QTableView(this);
    gtvList->setObjectName(QStringLiteral("gtvList") + suffix);
    Header = new TGridHeaderView(gtvList);
    Header->setSectionsClickable(true);
    Header->setSortIndicatorShown(true);
    Header->setSortIndicatorClearable(true);
    Header->setSortIndicator(-1, Qt::AscendingOrder);
    Header->setStretchLastSection(true);
    gtvList->setHorizontalHeader(Header);
    gtvList->setModel(Model);
    gtvList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gtvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gtvList->setSelectionMode(QAbstractItemView::SingleSelection);
    gtvList->verticalHeader()->setDefaultSectionSize(22);
    gtvList->verticalHeader()->setFixedWidth(14);
    gtvList->setMinimumHeight(22 * 7 + 40);
    root->addWidget(gtvList, 1);
    spStatus = new QLabel(this);
    spStatus->setObjectName(QStringLiteral("spStatus") + suffix);
    root->addWidget(spStatus);

    connect(cbxSearchType, &QComboBox::currentIndexChanged, this, &THistoryPanel::ApplySearchType);
    connect(Header, &QHeaderView::sortIndicatorChanged, this, &THistoryPanel::OnHeaderSort);
    Header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Header, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        ShowFilterMenu(Header->logicalIndexAt(pos), Header->mapToGlobal(pos));
    });
    connect(btnPick, &QToolButton::clicked, this, &THistoryPanel::PickNumber);
    connect(edtSrchValue, &QLineEdit::textChanged, this, [this] { RefreshName(); });
    PeriodValid = [this] { return ValidateSearchDate(FromInstant(), ToInstant()); };
}

void THistoryPanel::SetSearchTypes(const QList<THistorySearchType> &types)
{
    FTypes = types;
    const QSignalBlocker block(cbxSearchType);
    cbxSearchType->clear();
    for (const THistorySearchType &t : types)
        cbxSearchType->addItem(t.Text);
    cbxSearchType->setProperty("appliedTag", -1);
    if (!types.isEmpty()) {
        cbxSearchType->setCurrentIndex(0);
        ApplySearchType(0);
    }
}

THistorySearchType THistoryPanel::CurrentType() const
{
    const int i = cbxSearchType->currentIndex();
    return i >= 0 && i < FTypes.size() ? FTypes.at(i) : THistorySearchType();
}

void THistoryPanel::ApplySearchType(int index)
{
    if (index < 0 || index >= FTypes.size())
        return;
    const THistorySearchType &t = FTypes.at(index);
    const bool number = t.Kind != THistoryNumberKind::None;
    edtSrchValue->setEnabled(number);
    btnPick->setEnabled(number);
    if (!number)
        lblSearchName->clear();
    for (QWidget *w : {static_cast<QWidget *>(edtFromYmd), static_cast<QWidget *>(edtFromHms),
                       static_cast<QWidget *>(edtToYmd), static_cast<QWidget *>(edtToHms)})
        w->setEnabled(!t.Current);
    RefreshName();
    if (edtSrchValue->isEnabled() && edtSrchValue->isVisible())
        edtSrchValue->setFocus();
    emit SearchTypeApplied(index);
}

void THistoryPanel::SetColumns(const QList<THistoryColumn> &columns)
{
    Model->SetColumns(columns);
    QList<TGridBand> bands;
    for (int c = 0; c < columns.size(); ++c) {
        gtvList->setColumnHidden(c, !columns.at(c).Visible);
        // Wide enough for the whole caption.
        const int captionWidth = Header->fontMetrics().horizontalAdvance(columns.at(c).Caption) + 16;
        gtvList->setColumnWidth(c, qMax(columns.at(c).Width, captionWidth));
        const QString &band = columns.at(c).Band;
        if (band.isEmpty())
            continue;
        if (!bands.isEmpty() && bands.last().Caption == band)
            bands.last().Columns << c;
        else {
            TGridBand b;
            b.Caption = band;
            b.Columns << c;
            b.Tag = 11 + bands.size();
            bands << b;
        }
    }
    Header->SetBands(bands);
}

void THistoryPanel::SetDaysOnly(bool daysOnly)
{
    edtFromHms->setVisible(!daysOnly);
    edtToHms->setVisible(!daysOnly);
}

void THistoryPanel::SetNumber(int number, THistoryNumberKind kind)
{
    const QSignalBlocker block(edtSrchValue);
    edtSrchValue->setText(QString::number(number));
    lblSearchName->setText(kind == THistoryNumberKind::Group ? GetSaName(number) : GetLcName(number));
}

int THistoryPanel::EditNumber() const
{
    bool ok = false;
    const int n = edtSrchValue->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

void THistoryPanel::RefreshName()
{
    const THistorySearchType t = CurrentType();
    if (t.Kind == THistoryNumberKind::None || edtSrchValue->text().trimmed().isEmpty()) {
        lblSearchName->clear();
        return;
    }
    lblSearchName->setText(t.Kind == THistoryNumberKind::Group ? GetSaName(EditNumber()) : GetLcName(EditNumber()));
}

void THistoryPanel::PickNumber()
{
    const THistorySearchType t = CurrentType();
    if (t.Kind == THistoryNumberKind::None)
        return;
    if (t.Kind == THistoryNumberKind::Group) {
        TfrmSA_S picker(window());
        picker.setWindowTitle(DM->T_SaSTitle);
        picker.SetSA_ID(EditNumber());
        if (picker.exec() == QDialog::Accepted && picker.SA_ID() > 0)
            SetNumber(picker.SA_ID(), t.Kind);
        return;
    }
    if (const int lc = TfrmTCDV_S::PickSignalIntersection(window(), EditNumber()))
        SetNumber(lc, t.Kind);
}

QDateTime THistoryPanel::FromInstant() const
{
    return QDateTime(edtFromYmd->date(), edtFromHms->time());
}

QDateTime THistoryPanel::ToInstant() const
{
    return QDateTime(edtToYmd->date(), edtToHms->time());
}

QString THistoryPanel::FromText() const
{
    return edtFromYmd->date().toString(QStringLiteral("yyyyMMdd")) + edtFromHms->time().toString(QStringLiteral("HHmmss"));
}

QString THistoryPanel::ToText() const
{
    return edtToYmd->date().toString(QStringLiteral("yyyyMMdd")) + edtToHms->time().toString(QStringLiteral("HHmmss"));
}

static void NumberMessage(QWidget *owner, THistoryNumberKind kind)
{
    QString text = DM->T_SelectIntMsg, caption = DM->T_SelectIntCaption;
    if (kind == THistoryNumberKind::Group) {
        text = DM->T_SelectGroupMsg;
        caption = DM->T_SelectGroupCaption;
    } else if (kind == THistoryNumberKind::Detector) {
        text = DM->T_SelectDetMsg;
        caption = DM->T_SelectDetCaption;
    }
    ShowMsgDlg(owner, DM->G_APP_TITLE, text, caption, QString(), mkInformation);
}

bool THistoryPanel::Search()
{
    if (PeriodValid && !PeriodValid()) {
        ShowMsgDlg(window(), DM->G_APP_TITLE, DM->T_SearchPeriodMsg, DM->T_SearchPeriodCaption, QString(),
                   mkInformation);
        return false;
    }
    TWaitCursor wait;
    const THistorySearchType t = CurrentType();
    const int number = Number ? Number() : EditNumber();
    if (t.Kind != THistoryNumberKind::None && !t.NumberOptional && number < 1) {
        NumberMessage(window(), t.Kind);
        edtSrchValue->setFocus();
        return false;
    }
    THistorySearch search;
    if (!Composer || !Composer(&search))
        return false;
    State.Compose(search);
    const bool found = OpenList(State.ListSql(), State.Params);
    if (!found) {
        FCount = 0;
        spStatus->setText(DM->T_SearchNoResultMsg);
        emit Searched(false);
        return false;
    }
    QSqlQuery q(DM->Con());
    QSqlError e;
    FCount = 0;
    if (HistoryExec(q, State.CountSql(), State.Params, &e) && q.next())
        FCount = q.value(0).toLongLong();
    else if (e.isValid())
        DM->ShowDbError(window(), e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    spStatus->setText(QString::number(FCount) + DM->T_SearchResultMsg);
    emit Searched(true);
    return true;
}

bool THistoryPanel::OpenList(const QString &sql, const QVariantMap &params)
{
    QSqlError e;
    if (!Model->Open(DM->Con(), DM->DBInfo().DBType, sql, params, &e)) {
        DM->ShowDbError(window(), e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return false;
    }
    if (Model->rowCount() == 0) {
        Model->Close();
        return false;
    }
    gtvList->setCurrentIndex(Model->index(0, 0));
    return true;
}

bool THistoryPanel::HasRows() const
{
    return Model->IsOpen() && Model->rowCount() > 0;
}

void THistoryPanel::OnHeaderSort(int column, Qt::SortOrder order)
{
    if (FInResort)
        return;
    if (!State.Searched()) {
        // Before the first search nothing is sorted.
        FInResort = true;
        Header->setSortIndicator(-1, Qt::AscendingOrder);
        FInResort = false;
        return;
    }
    QList<QPair<int, bool>> sorted;
    if (column >= 0)
        sorted << qMakePair(column, order == Qt::DescendingOrder);
    Resort(sorted);
}

void THistoryPanel::Resort(const QList<QPair<int, bool>> &sorted)
{
    if (!State.Searched())
        return;
    QList<QPair<QString, bool>> names;
    for (const auto &s : sorted)
        if (s.first >= 0 && s.first < Model->Columns().size())
            names << qMakePair(Model->Columns().at(s.first).Name, s.second);
    const int row = gtvList->currentIndex().isValid() ? gtvList->currentIndex().row() : -1;
    const QString key = Model->KeyValue(row);
    State.FSQLOrderStr = THistoryState::OrderBy(names);
    {
        TWaitCursor wait;
        QSqlError e;
        if (!Model->Open(DM->Con(), DM->DBInfo().DBType, State.ListSql(), State.Params, &e)) {
            DM->ShowDbError(window(), e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
            return;
        }
    }
    int found = Model->FindKey(key);
    if (found < 0)
        found = 0;
    if (Model->rowCount() > 0) {
        gtvList->setCurrentIndex(Model->index(found, 0));
        gtvList->scrollTo(Model->index(found, 0));
    }
    FInResort = true;
    if (sorted.isEmpty())
        Header->setSortIndicator(-1, Qt::AscendingOrder);
    else
        Header->setSortIndicator(sorted.first().first, sorted.first().second ? Qt::DescendingOrder : Qt::AscendingOrder);
    FInResort = false;
}

QList<QPair<QVariant, QString>> THistoryPanel::FilterValues(int column)
{
    QList<QPair<QVariant, QString>> values;
    if (!State.Searched() || column < 0 || column >= FFilterExprs.size())
        return values;
    TWaitCursor wait;
    QSqlQuery q(DM->Con());
    QSqlError e;
    if (!HistoryExec(q, State.FilterSql(FFilterExprs.at(column)), State.Params, &e)) {
        DM->ShowDbError(window(), e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return values;
    }
    while (q.next())
        values << qMakePair(q.value(0), q.value(0).toString());
    return values;
}

void THistoryPanel::ApplyFilter(int column, const QVariant &value)
{
    if (!State.Searched() || column < 0 || column >= FFilterExprs.size())
        return;
    TWaitCursor wait;
    QSqlError e;
    if (!Model->Open(DM->Con(), DM->DBInfo().DBType, State.FilteredListSql(FFilterExprs.at(column)),
                     State.FilteredParams(value), &e))
        DM->ShowDbError(window(), e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
}

void THistoryPanel::ClearFilter()
{
    if (!State.Searched())
        return;
    TWaitCursor wait;
    QSqlError e;
    if (!Model->Open(DM->Con(), DM->DBInfo().DBType, State.ListSql(), State.Params, &e))
        DM->ShowDbError(window(), e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
}

void THistoryPanel::ShowFilterMenu(int column, const QPoint &globalPos)
{
    if (column < 0)
        return;
    QMenu menu(this);
    menu.addAction(siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterAll")), this, [this] { ClearFilter(); });
    // Before the first search only the entry for all.
    for (const auto &v : FilterValues(column)) {
        const QVariant value = v.first;
        menu.addAction(v.second, this, [this, column, value] { ApplyFilter(column, value); });
    }
    menu.exec(globalPos);
}

bool THistoryPanel::Export(const QString &proposedName)
{
    if (!HasRows())
        return false;
    const QString file = AskExportFile(window(), proposedName);
    if (file.isEmpty())
        return false;
    TXlsxTable table;
    QSqlError e;
    bool ok;
    {
        TWaitCursor wait;
        ok = HistoryResultTable(DM->Con(), Model->Columns(), Model->Sql(), State.Params, &table, &e);
    }
    if (!ok) {
        DM->ShowDbError(window(), e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return false;
    }
    QString error;
    if (!WriteXlsxTable(file, table, &error)) {
        ShowMsgDlg(window(), DM->G_APP_TITLE, error, QString(), QString(), mkError);
        return false;
    }
    OpenExcel(window(), file, DM->G_EXCEL_PATH, DM->T_FileOpenMsg, DM->T_FileOpenCaption);
    return true;
}

// ---------------------------------------------------------------- THistoryWindow

void THistoryBar::BuildBar(QWidget *window, QVBoxLayout *root)
{
    auto *bar = new QHBoxLayout;
    auto action = [window](const char *name) {
        auto *a = new QAction(window);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto button = [window, bar](const char *name, QAction *a) {
        auto *b = new QToolButton(window);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(80);
        bar->addWidget(b);
        return b;
    };
    actSearch = action("actSearch");
    actExport = action("actExport");
    actClose = action("actClose");
    btnSearch = button("btnSearch", actSearch);
    btnExport = button("btnExport", actExport);
    btnClose = button("btnClose", actClose);
    bar->addStretch();
    root->addLayout(bar);
    QObject::connect(actClose, &QAction::triggered, window, &QWidget::close);
}

void THistoryBar::TranslateBar(const QString &table)
{
    actSearch->setText(siText(table, QStringLiteral("actSearch.Caption")));
    actExport->setText(siText(table, QStringLiteral("actExport.Caption")));
    actClose->setText(siText(table, QStringLiteral("actClose.Caption")));
}

THistoryWindow::THistoryWindow(QWidget *owner, const QString &textTable)
    : QWidget(owner, Qt::Window), FTable(textTable)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    BuildBar(this, root);
    FPanel = new THistoryPanel(this);
    root->addWidget(FPanel, 1);
    connect(actSearch, &QAction::triggered, this, &THistoryWindow::Search);
    connect(actExport, &QAction::triggered, this, &THistoryWindow::Export);
    connect(FPanel, &THistoryPanel::Searched, this, &THistoryWindow::UpdateActions);
    new TsiLangLinked(this, FTable, [this] { Retranslate(); });
    UpdateActions();
}

QString THistoryWindow::Tx(const QString &key) const
{
    return siText(FTable, key);
}

void THistoryWindow::Retranslate()
{
    if (windowTitle().isEmpty()) // an opener's caption stays
        setWindowTitle(Tx(QStringLiteral("Caption")));
    TranslateBar(FTable);
}

void THistoryWindow::Search()
{
    FPanel->Search();
    UpdateActions();
}

void THistoryWindow::Export()
{
    FPanel->Export(ExportName());
}

void THistoryWindow::UpdateActions()
{
    actExport->setEnabled(FPanel->HasRows());
}

QString AskExportFile(QWidget *owner, const QString &proposedName)
{
    const QString file = AskSaveFile(owner, QString(), proposedName, DM->T_SAVEDIALOG_FILTER,
                                     QStringLiteral("xlsx"));
    return file;
}
