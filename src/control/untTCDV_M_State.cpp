/*
 * Builds a monitor window that lists intersections from the live state set, filtered by mode radio
 * buttons and state check boxes. The constructor lays out the filters, table and buttons, loads
 * texts through TWindowCore, resets the filters and registers with the monitor-view service.
 * RefreshFromImage stores the newest state image and packet time, and it calls RefreshOprState
 * only while the real-time box is ticked. RefreshOprState builds rows from Filter() and that image
 * and passes them to ShowRows. ShowRows fills the table and enables the export button when there
 * are rows.
 */
#include "control/untTCDV_M_State.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>

#include "centrelink/RC2MMIUnit.h"
#include "core/frames/WindowCore.h"
#include "core/grid/GridRows.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/texts/KitTexts.h"

namespace {
const QString kStateListTable = QStringLiteral("TfrmTCDV_M_State");
}

TfrmTCDV_M_State::TfrmTCDV_M_State(QWidget *owner, IMainWindow *main, const TLC_INFO_SET *set)
    : QWidget(owner), FMain(main), FLcInfoSet(set)
{
    setObjectName(QStringLiteral("frmTCDV_M_State"));
    setWindowFlag(Qt::Window, true);
    setAttribute(Qt::WA_DeleteOnClose, true);
    resize(1030, 433);

    auto *top = new QWidget(this);
    top->setFixedHeight(94);
    auto *tl = new QHBoxLayout(top);
    tl->setContentsMargins(4, 2, 4, 2);
    grpOprSt = new QGroupBox(top);
    grpOprSt->setObjectName(QStringLiteral("grpOprSt"));
    auto *stl = new QGridLayout(grpOprSt);
    stl->setContentsMargins(4, 0, 4, 0);
    stl->setVerticalSpacing(0);
    // State boxes are laid out four to a grid row: item i goes to row i / 4, column i % 4, so item
    // 5 sits at row 1, column 1. This index is the one that Filter() and SetStateItem use.
    for (int i = 0; i < StateList::kStateItems; ++i) {
        auto *b = new QCheckBox(grpOprSt);
        b->setObjectName(QStringLiteral("grpOprStItem%1").arg(i));
        FStateBoxes << b;
        stl->addWidget(b, i / 4, i % 4);
    }
    grpOpr = new QGroupBox(top);
    grpOpr->setObjectName(QStringLiteral("grpOpr"));
    auto *ml = new QGridLayout(grpOpr);
    ml->setContentsMargins(4, 0, 4, 0);
    ml->setVerticalSpacing(0);
    // Each button's id is its mode index, so Filter() reads the mode straight from checkedId().
    FModes = new QButtonGroup(this);
    for (int i = 0; i < StateList::kModeItems; ++i) {
        auto *b = new QRadioButton(grpOpr);
        b->setObjectName(QStringLiteral("grpOprItem%1").arg(i));
        FModes->addButton(b, i);
        FModeButtons << b;
        // Mode buttons are laid out two to a row: item 3 sits at row 1, column 1.
        ml->addWidget(b, i / 2, i % 2);
    }
    chxDsplRealTime = new QCheckBox(top);
    chxDsplRealTime->setObjectName(QStringLiteral("chxDsplRealTime"));
    chxDsplRealTime->setChecked(true);
    btnSearch = new QPushButton(top);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnClose = new QPushButton(top);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnFile = new QPushButton(top);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    // The button stays off until ShowRows has shown at least one row.
    btnFile->setEnabled(false);
    tl->addWidget(grpOprSt);
    tl->addWidget(grpOpr);
    tl->addWidget(chxDsplRealTime);
    tl->addStretch();
    tl->addWidget(btnSearch);
    tl->addWidget(btnClose);
    tl->addWidget(btnFile);

    gtvLCList = new QTableWidget(0, StateList::colCount, this);
    gtvLCList->setObjectName(QStringLiteral("gtvLCList"));
    gtvLCList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gtvLCList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gtvLCList->verticalHeader()->setFixedWidth(20);
    gtvLCList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < StateList::colCount; ++c) {
        const int w = StateList::ColumnWidth(c);
        // A width of zero or less falls back to the header's default section size.
        gtvLCList->setColumnWidth(c, w > 0 ? w : gtvLCList->horizontalHeader()->defaultSectionSize());
        gtvLCList->setColumnHidden(c, StateList::ColumnHidden(c));
        // The sum includes hidden columns, and resizeEvent compares the window width against it.
        FGridColumnWidth += w > 0 ? w : gtvLCList->horizontalHeader()->defaultSectionSize();
    }
    spStatus = new QLabel(this);
    spStatus->setObjectName(QStringLiteral("spStatus"));

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(top);
    lay->addWidget(gtvLCList, 1);
    lay->addWidget(spStatus);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmTCDV_M_State::RefreshOprState);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnFile, &QPushButton::clicked, this, &TfrmTCDV_M_State::ExportToExcel);
    connect(gtvLCList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // A missing LC item gives intersection 0. The pan request is emitted through the callback
        // handed to LiveView::PanToLc.
        const QTableWidgetItem *item = gtvLCList->item(row, StateList::colLC);
        const int n = item ? item->text().toInt() : 0;
        LiveView::PanToLc(n, [this](int lc) { emit RequestPanToTCDV(lc); }, FMain);
    });

    // Retranslate is the core's language callback. The explicit Retranslate call below sets
    // captions before InitControls picks the default mode.
    FCore = new TWindowCore(this, kStateListTable, [this] { Retranslate(); });
    FCore->Lang()->Retranslate();
    InitControls();
    // Registration is skipped when the main window offers no IMonitorViews service.
    if (IMonitorViews *views = ServiceOf<IMonitorViews>(FMain))
        views->RegisterMonitorView(mvkStateList, this, this);
}

void TfrmTCDV_M_State::Retranslate()
{
    for (int i = 0; i < FModeButtons.size(); ++i)
        FModeButtons.at(i)->setText(FCore->Lang()->Text(QStringLiteral("grpOpr.Item%1").arg(i)));
    for (int i = 0; i < FStateBoxes.size(); ++i)
        FStateBoxes.at(i)->setText(FCore->Lang()->Text(i == 10 ? QStringLiteral("IDS_Unused")
                                                       : QStringLiteral("grpOprSt.Item%1").arg(i)));
    QStringList headers;
    for (const QString &k : StateList::ColumnKeys())
        headers << FCore->Lang()->Text(k);
    gtvLCList->setHorizontalHeaderLabels(headers);
    // Widening runs after the labels are set, so columns fit the captions of the current language.
    WidenColumnsToCaptions(gtvLCList);
}

void TfrmTCDV_M_State::InitControls()
{
    // The last mode button is the reset mode.
    FModeButtons.last()->setChecked(true);
    for (QCheckBox *b : FStateBoxes)
        b->setChecked(false);
}

void TfrmTCDV_M_State::ApplyCounterFilter(const TStateListFilter &filter)
{
    InitControls();
    // A negative item leaves that filter at its reset value, so a counter can set only a mode,
    // only a state, or both.
    if (filter.ModeItem >= 0)
        SetModeItem(filter.ModeItem);
    if (filter.StateItem >= 0)
        SetStateItem(filter.StateItem, true);
    RefreshOprState();
}

void TfrmTCDV_M_State::SetModeItem(int item)
{
    if (item >= 0 && item < FModeButtons.size())
        FModeButtons.at(item)->setChecked(true);
}

void TfrmTCDV_M_State::SetStateItem(int item, bool checked)
{
    if (item >= 0 && item < FStateBoxes.size())
        FStateBoxes.at(item)->setChecked(checked);
}

StateList::TFilter TfrmTCDV_M_State::Filter() const
{
    StateList::TFilter f;
    // checkedId() returns -1 when no mode button is checked.
    f.ModeItem = FModes->checkedId();
    for (int i = 0; i < StateList::kStateItems; ++i)
        f.States[i] = FStateBoxes.at(i)->isChecked();
    return f;
}

void TfrmTCDV_M_State::RefreshFromImage(const TMonitorRefresh &r)
{
    // The image is stored even with real time off, so a later search lists it.
    FImage = r.Image;
    FPacketTime = r.PacketDateTime;
    m_MntrPacketSeconds = r.PacketSeconds;
    if (chxDsplRealTime->isChecked())
        RefreshOprState();
}

// The monitoring cycle always hands over its image, so that "조회" lists the latest
// one; the list itself changes only in real time or on "조회".
bool TfrmTCDV_M_State::WantsRefresh() const { return true; }

void TfrmTCDV_M_State::RefreshOprState()
{
    // Without a live state set the grid keeps its current rows.
    if (!FLcInfoSet)
        return;
    // Until the first image arrives, FImage is empty and rows are built from this zero-filled
    // block. The block is allocated once and never freed.
    static const TST_VESK_STATE *zero = [] {
        auto *z = new TST_VESK_STATE;
        std::memset(z, 0, sizeof(TST_VESK_STATE));
        return z;
    }();
    ShowRows(StateList::BuildRows(Filter(), *FLcInfoSet, FImage ? *FImage : *zero, FPacketTime));
}

// The columns of numbers: right-aligned, and numbers in an export.
static bool IsNumberColumn(int c)
{
    return c == StateList::colNum || c == StateList::colSA || c == StateList::colLC || c == StateList::colTrans
           || c == StateList::colOffset;
}

void TfrmTCDV_M_State::ShowRows(const QList<QStringList> &rows)
{
    // Repaints are held off while every cell is replaced, and they resume at the end.
    gtvLCList->setUpdatesEnabled(false);
    // Setting the count to zero first drops all old items, so no cell from a longer earlier result
    // survives.
    gtvLCList->setRowCount(0);
    gtvLCList->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &texts = rows.at(r);
        // A row with fewer texts than columns leaves the remaining cells empty.
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            const QColor colour = StateList::CellColour(c, texts.at(c));
            // An invalid colour keeps the default background.
            if (colour.isValid())
                item->setBackground(colour);
            if (IsNumberColumn(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            gtvLCList->setItem(r, c, item);
        }
    }
    // The state and mode texts read whole in either language.
    FitCellsToTexts(gtvLCList);
    gtvLCList->setUpdatesEnabled(true);
    btnFile->setEnabled(!rows.isEmpty());
    // The status shows the row count, and the search-result text follows only when DM exists. For
    // example, 12 rows shows "12" followed by that text.
    spStatus->setText(QString::number(rows.size()) + (DM ? KIT_T(T_SearchResultMsg) : QString()));
}

void TfrmTCDV_M_State::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The last column stretches only when the window is at least as wide as the summed column
    // widths.
    gtvLCList->horizontalHeader()->setStretchLastSection(width() >= FGridColumnWidth);
}

bool TfrmTCDV_M_State::ExportToExcel()
{
    // An empty grid or a cancelled dialog exports nothing and returns false.
    if (gtvLCList->rowCount() == 0)
        return false;
    const QString file = AskSaveFile(this, windowTitle(), windowTitle(),
                                     FCore->Lang()->Text(QStringLiteral("SaveDialog.Filter")), QStringLiteral("xlsx"));
    if (file.isEmpty())
        return false;
    // The texts the grid shows, visible columns in order.
    TXlsxTable table;
    QList<int> columns;
    // Hidden columns are left out of the export.
    for (int c = 0; c < gtvLCList->columnCount(); ++c)
        if (!gtvLCList->isColumnHidden(c))
            columns << c;
    // The number columns go out as whole numbers, the others as texts.
    for (int c : columns) {
        table.Header << gtvLCList->horizontalHeaderItem(c)->text();
        table.Widths << gtvLCList->columnWidth(c);
        // Number columns get format "0", and the others an empty format.
        table.Formats << (IsNumberColumn(c) ? QStringLiteral("0") : QString());
    }
    for (int r = 0; r < gtvLCList->rowCount(); ++r) {
        QStringList row;
        QVariantList values;
        for (int c : columns) {
            // A missing item exports as an empty text. The same text goes into both Rows and
            // Values.
            row << (gtvLCList->item(r, c) ? gtvLCList->item(r, c)->text() : QString());
            values << row.last();
        }
        table.Rows << row;
        table.Values << values;
    }
    QString error;
    if (!WriteXlsxTable(file, table, &error)) {
        // The error text comes from WriteXlsxTable. Without DM the box takes the window title.
        ShowMsgDlg(this, DM ? DM->G_APP_TITLE : windowTitle(), error, KIT_T(T_SaveFailCaption), QString(), mkError);
        return false;
    }
    // The file is offered for opening only when DM exists, and true is returned either way.
    if (DM)
        OpenExcel(this, file, DM->G_EXCEL_PATH, KIT_T(T_FileOpenMsg), KIT_T(T_FileOpenCaption));
    return true;
}
