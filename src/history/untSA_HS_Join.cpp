/*
 * Defines the group merge history window on top of TSaHistoryWindow. Retranslate sets the grid's
 * columns and filter expressions, and Compose turns the chosen group and the panel's period into
 * one search.
 */
#include "history/untSA_HS_Join.h"

#include "core/db/untDM.h"
#include "history/HistorySql.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryQuery.h"

TfrmSA_HS_Join::TfrmSA_HS_Join(QWidget *owner) : TSaHistoryWindow(owner, QStringLiteral("TfrmSA_HS_Join"), false)
{
    setObjectName(QStringLiteral("frmSA_HS_Join"));
    Retranslate();
    resize(1000, 600);
}

void TfrmSA_HS_Join::Retranslate()
{
    THistoryWindow::Retranslate();
    QList<THistoryColumn> cols;
    for (const QString &n : GroupMergeColumnNames()) {
        THistoryColumn c;
        c.Name = n;
        // KEYVALUE stays in the grid but is hidden and has no caption. Every other column takes
        // its caption from the gtvList<name>.Caption text.
        c.Visible = n != QStringLiteral("KEYVALUE");
        c.Caption = c.Visible ? Tx(QStringLiteral("gtvList") + n + QStringLiteral(".Caption")) : QString();
        // SA_CREDATE gets 140 pixels and every other column gets 100.
        c.Width = n == QStringLiteral("SA_CREDATE") ? 140 : 100;
        cols << c;
    }
    SetGroupColumns(cols, GroupMergeFilterExpressions(DM->DBInfo().DBType, Tx(QStringLiteral("IDS_14")),
                                                      Tx(QStringLiteral("IDS_15"))));
}

THistorySearch TfrmSA_HS_Join::Compose(bool current)
{
    TGroupHistoryQuery q;
    q.Current = current;
    q.SA_ID = SA_ID();
    q.From = FPanel->FromText();
    q.To = FPanel->ToText();
    // The same two texts, IDS_14 and IDS_15, go to the search and to the filter expressions in
    // Retranslate.
    return GroupMergeSearch(DM->DBInfo().DBType, q, Tx(QStringLiteral("IDS_14")), Tx(QStringLiteral("IDS_15")));
}
