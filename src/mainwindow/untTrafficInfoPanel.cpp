/*
 * Keeps a list of ticked intersection numbers and turns the rows loaded for each into eight text
 * cells, then shows them in a read-only grid inside a panel widget. Page console messages add or
 * remove numbers through TTrafficInfoLogic, and each change calls RefreshTrafficInfo, which a
 * five-second timer also runs while the panel is open. Rows come through a replaceable loader, by
 * default the data module's read connection. A load failure goes to a replaceable error handler
 * once, until a load succeeds again. Opening and closing the panel send page scripts through the
 * bridge and start or stop the timer.
 */
#include "mainwindow/untTrafficInfoPanel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "centrelink/RC2MMIUnit.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "mapview/PageMessageTable.h"

// ---------------------------------------------------------------------------
// Logic
// ---------------------------------------------------------------------------

bool TTrafficInfoLogic::Select(int lcNo)
{
    // Numbers of 0 or less and numbers already ticked are refused, so each positive number is held
    // once; Exist gives the entry's index or a negative value.
    if (lcNo <= 0 || FSel.Exist(lcNo) >= 0)
        return false;
    // The count grows first so the new last slot exists, then the number goes into it, which keeps
    // the tick order.
    FSel.SetSelCount(FSel.FSelCount + 1);
    FSel.FSelLcId[FSel.FSelCount - 1] = lcNo;
    return true;
}

bool TTrafficInfoLogic::Unselect(int lcNo)
{
    // Only a ticked positive number changes anything; Delete drops its entry.
    if (lcNo <= 0 || FSel.Exist(lcNo) < 0)
        return false;
    FSel.Delete(lcNo);
    return true;
}

QList<int> TTrafficInfoLogic::Selected() const
{
    QList<int> out;
    // Bounded by both the count and the array's size, so a count larger than the stored ids yields
    // only the ids actually stored.
    for (int i = 0; i < FSel.FSelCount && i < FSel.FSelLcId.size(); ++i)
        out << FSel.FSelLcId.at(i);
    return out;
}

QStringList TTrafficInfoLogic::Cells(const MainMapPage::TTrafficInfoRow &r)
{
    // The order must match the eight captions the constructor sets: number, direction 1, direction
    // 2, volume, average speed, DS, queue length, SumSmt.
    return {QString::number(r.LcNo), r.Dir1, r.Dir2, QString::number(r.Volume), r.AverageSpeed, r.DS,
            r.QueueLength, r.SumSmt};
}

bool TTrafficInfoLogic::Rows(const TLoader &load, QList<QStringList> *rows, QSqlError *error) const
{
    // The output is emptied first, so after a failure it holds only the rows of the intersections
    // read before the failing one.
    rows->clear();
    // Without a loader there is nothing to read: no rows, reported as success.
    if (!load)
        return true;
    // Rows are grouped by intersection in tick order, each intersection adding as many rows as its
    // loader returned.
    for (int lc : Selected()) {
        QList<MainMapPage::TTrafficInfoRow> loaded;
        // The first failing load ends the whole read; its error stays in *error for the caller.
        if (!load(lc, &loaded, error))
            return false;
        for (const MainMapPage::TTrafficInfoRow &r : loaded)
            rows->append(Cells(r));
    }
    return true;
}

// ---------------------------------------------------------------------------
// The panel
// ---------------------------------------------------------------------------

namespace {
const QString kTrafficInfoTable = QStringLiteral("TfrmMain");
}

TTrafficInfoPanel::TTrafficInfoPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlTrafficInfo"));
    auto *tl = new QVBoxLayout(this);
    tl->setContentsMargins(2, 2, 2, 2);
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("lblTrafficInfoTitle"));
    tl->addWidget(title);
    // Eight columns, one per cell of Cells; the row count is set on each refresh.
    gtvTrafficInfo = new QTableWidget(0, 8, this);
    gtvTrafficInfo->setObjectName(QStringLiteral("gtvTrafficInfo"));
    gtvTrafficInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gtvTrafficInfo->verticalHeader()->hide();
    tl->addWidget(gtvTrafficInfo, 1);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("btnTrafficInfoClose"));
    connect(close, &QPushButton::clicked, this, &TTrafficInfoPanel::closeClicked);
    tl->addWidget(close);
    // Titles and column captions are set in this callback so a language change retitles the panel
    // and re-fits its width to the new captions.
    siOnLanguageChanged(this, [this, title, close] {
        title->setText(siText(kTrafficInfoTable, QStringLiteral("lblTrafficInfoTitle.Caption")));
        close->setText(siText(kTrafficInfoTable, QStringLiteral("btnTrafficInfoClose.Caption")));
        // The grid's columns, in the order the rows are filled.
        QStringList captions;
        for (const char *column : {"INT_LCNO", "DIR1", "DIR2", "VOLUME", "AVERAGE_SPEED", "DS", "QUEUE_LENGTH", "SUMSMT"})
            captions << siText(kTrafficInfoTable, QStringLiteral("gtvTrafficInfo%1.Caption").arg(QLatin1String(column)));
        gtvTrafficInfo->setHorizontalHeaderLabels(captions);
        FitWidth();
    });
    ttTITimer = new QTimer(this);
    ttTITimer->setObjectName(QStringLiteral("ttTITimer"));
    // Five seconds between reads; the timer runs only between SetPanelOpen(true) and a close.
    ttTITimer->setInterval(5000);
    connect(ttTITimer, &QTimer::timeout, this, &TTrafficInfoPanel::RefreshTrafficInfo);
    // Default loader: without a data module it reports success with no rows.
    FLoader = [](int lcNo, QList<MainMapPage::TTrafficInfoRow> *rows, QSqlError *error) {
        if (!DM)
            return true;
        // Any driver other than QMYSQL makes LoadTrafficInfo use its non-MySQL form.
        const bool ora = DM->Con().driverName() != QLatin1String("QMYSQL");
        return MainMapPage::LoadTrafficInfo(DM->ReadCon(), ora, lcNo, rows, error);
    };
    // Default handler: the data module's error box; with no data module the error is dropped.
    FOnError = [this](const QSqlError &error) {
        if (DM)
            DM->ShowDbError(this, error, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    };
}

void TTrafficInfoPanel::RunScript(const QString &script)
{
    // A script goes to the page only with a bridge whose page is ready; empty scripts are skipped.
    if (FPage && FPage->IsPageReady() && !script.isEmpty())
        FPage->ExecuteJavaScript(script);
}

void TTrafficInfoPanel::SetPanelOpen(bool open)
{
    // Visibility is set first, since RefreshTrafficInfo ignores a hidden panel.
    setVisible(open);
    if (open) {
        FitWidth();
        for (const QString &script : MainMapPage::TrafficInfoShowScripts())
            RunScript(script);
        ttTITimer->start();
    } else {
        RunScript(MainMapPage::TrafficInfoHideScript());
        // The grid is emptied but the ticked numbers stay, so the next timer tick after reopening
        // shows them again.
        gtvTrafficInfo->setRowCount(0);
        ttTITimer->stop();
    }
}

void TTrafficInfoPanel::ClosePanel()
{
    RunScript(MainMapPage::TrafficInfoHideScript());
    gtvTrafficInfo->setRowCount(0);
    // Unlike SetPanelOpen(false), this also forgets every ticked intersection.
    FLogic.Clear();
    ttTITimer->stop();
    hide();
}

void TTrafficInfoPanel::FitWidth()
{
    gtvTrafficInfo->resizeColumnsToContents();
    // The minimum width depends on the active language.
    const bool english = TsiLangDispatcher::instance()->ActiveLanguage() == TsiLangDispatcher::LangEnglish;
    // Every column in sight, with room for the scroll bar of a long list.
    const int grid = gtvTrafficInfo->horizontalHeader()->length() + 2 * gtvTrafficInfo->frameWidth()
                     + gtvTrafficInfo->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // The larger of the language's minimum and the measured grid wins; e.g. columns of 380, frames
    // 4, scroll bar 17 and margins 4 give 405, so 416 is kept outside English.
    setFixedWidth(qMax(english ? 426 : 416, grid + margins.left() + margins.right()));
}

void TTrafficInfoPanel::RefreshTrafficInfo()
{
    // A hidden panel skips the read, so a timer tick or page message after closing loads nothing.
    if (!isVisible())
        return;
    QList<QStringList> rows;
    QSqlError error;
    const bool ok = FLogic.Rows(FLoader, &rows, &error);
    // Clearing to zero rows first drops every old item, so each cell is rebuilt from the fresh
    // rows, including the partial rows of a failed read.
    gtvTrafficInfo->setRowCount(0);
    gtvTrafficInfo->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            gtvTrafficInfo->setItem(r, c, new QTableWidgetItem(rows[r].at(c)));
    // The width is re-fitted only when rows came back; an empty grid keeps its last width.
    if (!rows.isEmpty())
        FitWidth();
    // A failure is shown once until the rows load again (the timer goes on).
    if (ok) {
        FErrorShown = false;
    } else if (!FErrorShown && FOnError) {
        FErrorShown = true;
        FOnError(error);
    }
}

void TTrafficInfoPanel::RegisterPageMessages(TPageMessageTable &table)
{
    table.AddConsole(QStringLiteral("TrafficInfoSelected"), [this](const QString &value) {
        // A value that is not a number parses to 0 and is ignored.
        const int lc = value.trimmed().toInt();
        // With a live set the number must name one of its intersections; without one, any positive
        // number is taken.
        if (lc > 0 && (!FLiveSet || FLiveSet->GetLcInfo(lc))) {
            // A number already ticked leaves the list as is, yet the grid is still read again.
            FLogic.Select(lc);
            RefreshTrafficInfo();
        }
    });
    table.AddConsole(QStringLiteral("TrafficInfoUnselected"), [this](const QString &value) {
        const int lc = value.trimmed().toInt();
        if (lc > 0) {
            // A number that is not ticked changes nothing, yet the grid is still read again.
            FLogic.Unselect(lc);
            RefreshTrafficInfo();
        }
    });
}
