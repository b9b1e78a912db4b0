/*
 * The group monitor shows one group in three read-only grids: state labels and values, plan
 * numbers, and the member intersections. SetSA_ID stores the group and reloads its members from
 * SCS_M_INTLC. Once registered as a monitor view, the window has each state image passed through
 * RefreshFromImage to UpdateSAMotInfo. That method rewrites the member rows from the live records
 * and the group's record in the image. SetCell creates cells on demand and colours them by column
 * and text, and a double-click on a numbered row pans the live view to that intersection.
 */
#include "control/untSA_M.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include "centrelink/RC2MMIUnit.h"
#include "core/frames/WindowCore.h"
#include "core/grid/GridRows.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

namespace {
const QString kSaMonitorTable = QStringLiteral("TfrmSA_M");
}

TfrmSA_M::TfrmSA_M(QWidget *owner, IMainWindow *main, const TLC_INFO_SET *set)
    : QWidget(owner), FMain(main), FLcInfoSet(set)
{
    setObjectName(QStringLiteral("frmSA_M"));
    setWindowFlag(Qt::Window, true);
    // The window is deleted when closed, so a new instance is needed each time it is opened.
    setAttribute(Qt::WA_DeleteOnClose, true);
    resize(1100, 560);

    auto readOnly = [this](const QString &name, int rows, int cols) {
        auto *g = new QTableWidget(rows, cols, this);
        g->setObjectName(name);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->verticalHeader()->hide();
        return g;
    };
    gtvGroupM = readOnly(QStringLiteral("gtvGroupM"), 4, 10);
    gtvGroupM->horizontalHeader()->hide();
    // Columns 8 and 9 stay hidden, and FitTexts counts only the visible columns for the minimum
    // width.
    gtvGroupM->setColumnHidden(8, true);
    gtvGroupM->setColumnHidden(9, true);
    gtvGroupM->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gtvGroupD = readOnly(QStringLiteral("gtvGroupD"), 5, 8);
    gtvGroupD->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gtvLCList = readOnly(QStringLiteral("gtvLCList"), 0, 19);

    // The label cells are created here with bold text and the alternate background; Retranslate
    // only sets their text, and it needs these items to exist because item() returns null
    // otherwise.
    for (const GroupMonitor::TCell &c : GroupMonitor::GroupStateLabels()) {
        auto *item = new QTableWidgetItem;
        item->setBackground(palette().alternateBase());
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        gtvGroupM->setItem(c.Row, c.Column, item);
    }

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(gtvGroupM);
    lay->addWidget(gtvGroupD);
    lay->addWidget(gtvLCList, 1);
    // The heights allow 30 px per row plus margin: 4 rows give 124 px, and 5 rows plus the header
    // give 200 px.
    gtvGroupM->setFixedHeight(4 * 30 + 4);
    gtvGroupD->setFixedHeight(5 * 30 + 50);

    for (QTableWidget *g : {gtvGroupM, gtvGroupD, gtvLCList})
        connect(g, &QTableWidget::cellDoubleClicked, this, [this, g](int row, int) { RowDblClick(g, row); });

    FCore = new TWindowCore(this, kSaMonitorTable, [this] { Retranslate(); });
    FCore->Lang()->Retranslate();
    // Registration happens only when the main window offers IMonitorViews; without it, no image
    // refreshes reach this window through that service.
    if (IMonitorViews *views = ServiceOf<IMonitorViews>(FMain))
        views->RegisterMonitorView(mvkGroupMonitor, this, this);
}

void TfrmSA_M::Retranslate()
{
    for (const GroupMonitor::TCell &c : GroupMonitor::GroupStateLabels())
        gtvGroupM->item(c.Row, c.Column)->setText(c.Text);
    for (const GroupMonitor::TCell &c : GroupMonitor::PlanLabels())
        SetCell(gtvGroupD, c.Row, c.Column, c.Text);
    QStringList plan;
    // The plan headers come from the keys gtvGroupDColumn1.Caption to gtvGroupDColumn8.Caption.
    for (int i = 1; i <= 8; ++i)
        plan << FCore->Lang()->Text(QStringLiteral("gtvGroupDColumn%1.Caption").arg(i));
    gtvGroupD->setHorizontalHeaderLabels(plan);
    QStringList members;
    for (const QString &k : GroupMonitor::MemberColumnKeys())
        members << FCore->Lang()->Text(k);
    gtvLCList->setHorizontalHeaderLabels(members);
    FitTexts();
}

// Every label, state and member name reads whole: the member list's columns and rows
// grow to their texts, and the two group grids, whose columns share their width, keep
// the window wide enough for their widest cell.
void TfrmSA_M::FitTexts()
{
    FitCellsToTexts(gtvLCList);
    for (QTableWidget *g : {gtvGroupM, gtvGroupD}) {
        FitCellsToTexts(g);
        int shown = 0;
        for (int c = 0; c < g->columnCount(); ++c)
            shown += g->isColumnHidden(c) ? 0 : 1;
        // For example, 8 visible columns with a 30 px minimum section and a 1 px frame give 8*30+2
        // = 242 px.
        g->setMinimumWidth(shown * g->horizontalHeader()->minimumSectionSize() + 2 * g->frameWidth());
        // The window is kept that wide, so the grid needs no scroll bar of its own (which
        // would cover its last row).
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void TfrmSA_M::SetCell(QTableWidget *grid, int row, int column, const QString &text)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    // The text is set only when it differs, which avoids change notifications and repaints on
    // every refresh.
    if (item->text() != text)
        item->setText(text);
    const QColor c = GroupMonitor::CellColour(column, text);
    // An invalid colour gives the default brush, which clears a colour left from an earlier value.
    item->setBackground(c.isValid() ? QBrush(c) : QBrush());
}

void TfrmSA_M::SetSA_ID(int sa)
{
    FSA_ID = sa;
    LoadLcList();
}

void TfrmSA_M::LoadLcList()
{
    QList<QPair<int, QString>> members;
    if (DM) {
        QSqlQuery q = DM->NewQuery();
        q.prepare(QStringLiteral("SELECT INT_LCNO, INT_NAME FROM SCS_M_INTLC WHERE INT_SANO = :sa ORDER BY INT_SAINDEX"));
        q.bindValue(QStringLiteral(":sa"), FSA_ID);
        // A row is read before next(), so the loop relies on a true QueryOpen having placed the
        // query on its first row.
        if (DM->QueryOpen(q, this)) {
            do
                members.append({q.value(0).toInt(), q.value(1).toString()});
            while (q.next());
        }
    }
    FillLcList(members);
}

void TfrmSA_M::FillLcList(const QList<QPair<int, QString>> &members)
{
    // Clearing to zero rows first drops every old item, so nothing from the last group survives
    // into the new rows.
    gtvLCList->setRowCount(0);
    gtvLCList->setRowCount(int(members.size()));
    for (int i = 0; i < members.size(); ++i) {
        // UpdateSAMotInfo and RowDblClick both read the number in column 0 back.
        SetCell(gtvLCList, i, 0, QString::number(members.at(i).first));
        SetCell(gtvLCList, i, 1, members.at(i).second);
    }
    FitTexts();
}

void TfrmSA_M::RefreshFromImage(const TMonitorRefresh &r)
{
    if (!r.Image)
        return;
    m_MntrPacketSeconds = r.PacketSeconds;
    m_MntrPacketMicroseconds = r.PacketMicroseconds;
    UpdateSAMotInfo(*r.Image, r.PacketDateTime);
}

void TfrmSA_M::UpdateSAMotInfo(const TST_VESK_STATE &image, const QDateTime &packetTime)
{
    // A group outside 1..RC_GROUP_COUNT leaves everything as it is, because grp_state is indexed
    // by FSA_ID-1.
    if (FSA_ID < 1 || FSA_ID > RC_GROUP_COUNT)
        return;
    // Updates are paused during the row loop so the grid repaints once instead of once per cell.
    gtvLCList->setUpdatesEnabled(false);
    for (int row = 0; row < gtvLCList->rowCount(); ++row) {
        const QTableWidgetItem *numItem = gtvLCList->item(row, 0);
        // A missing or non-numeric number gives 0, and that row is skipped.
        const int n = numItem ? numItem->text().toInt() : 0;
        if (n < 1 || n > RC_LC_COUNT || !FLcInfoSet)
            continue;
        // A member without a live record keeps its cells.
        const PSTT_LC_INFO info = FLcInfoSet->GetLcInfo(n);
        if (!info)
            continue;
        const QStringList texts =
            GroupMonitor::MemberRow(n, gtvLCList->item(row, 1) ? gtvLCList->item(row, 1)->text() : QString(), *info,
                                    image.lc_state[n - 1], packetTime);
        // Columns 0 and 1 (number and name) keep their loaded values, so writing starts at column
        // 2.
        for (int c = 2; c < texts.size(); ++c) {
            // The plan map is written only for the two controller types.
            if (c == 13 && info->lc_type != 1 && info->lc_type != 2)
                continue;
            SetCell(gtvLCList, row, c, texts.at(c));
        }
    }
    gtvLCList->setUpdatesEnabled(true);
    const quint8 *rec = image.grp_state[FSA_ID - 1];
    for (const GroupMonitor::TCell &c : GroupMonitor::GroupStateValues(rec))
        SetCell(gtvGroupM, c.Row, c.Column, c.Text);
    for (const GroupMonitor::TCell &c : GroupMonitor::PlanValues(rec))
        SetCell(gtvGroupD, c.Row, c.Column, c.Text);
    FitTexts();
}

void TfrmSA_M::RowDblClick(QTableWidget *grid, int row)
{
    // The first column of the two group grids holds labels, which give no number.
    const QTableWidgetItem *item = grid->item(row, 0);
    bool ok = false;
    const int n = item ? item->text().toInt(&ok) : 0;
    if (!ok)
        return;
    // The caller is handed an emitter for RequestPanToTCDV, and PanToLc decides how to reach that
    // intersection.
    LiveView::PanToLc(n, [this](int lc) { emit RequestPanToTCDV(lc); }, FMain);
}
