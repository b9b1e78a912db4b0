/*
 * Defines the group signal-operation window on top of TSaHistoryWindow. Retranslate lays out the
 * banded columns and the filter expressions. Compose builds the search from the chosen group and
 * the panel's period. ExportName adds the searched number and today's date to the caption.
 */
#include "history/untSA_HS_Sgnl.h"

#include <QDate>
#include <QLineEdit>

#include "core/db/untDM.h"
#include "history/HistorySql.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/HistoryQuery.h"

TfrmSA_HS_Sgnl::TfrmSA_HS_Sgnl(QWidget *owner) : TSaHistoryWindow(owner, QStringLiteral("TfrmSA_HS_Sgnl"), true)
{
    setObjectName(QStringLiteral("frmSA_HS_Sgnl"));
    Retranslate();
    resize(1500, 650);
}

void TfrmSA_HS_Sgnl::Retranslate()
{
    THistoryWindow::Retranslate();
    const QStringList names = GroupOperateColumnNames();
    const QString basic = Tx(QStringLiteral("bndBasic.Caption"));
    QList<THistoryColumn> cols;
    for (int i = 0; i < names.size(); ++i) {
        THistoryColumn c;
        c.Name = names.at(i);
        c.Visible = c.Name != QStringLiteral("KEYVALUE");
        c.Caption = c.Visible ? Tx(QStringLiteral("gtvList") + c.Name + QStringLiteral(".Caption")) : QString();
        // The first column is 130 pixels wide and every later one is 62.
        c.Width = i == 0 ? 130 : 62;
        // The first four columns go under the basic band. Each later visible column is banded by
        // the three characters at positions 3 to 5 of its name, so those characters must hold the
        // band's title. A hidden column after the fourth gets no band.
        if (i < 4)
            c.Band = basic;
        else if (c.Visible)
            c.Band = c.Name.mid(3, 3); // NOW, TOD, TRC, MAN
        cols << c;
    }
    SetGroupColumns(cols, GroupOperateFilterExpressions(DM->DBInfo().DBType, Tx(QStringLiteral("IDS_31")),
                                                        Tx(QStringLiteral("IDS_32"))));
}

THistorySearch TfrmSA_HS_Sgnl::Compose(bool current)
{
    TGroupHistoryQuery q;
    q.Current = current;
    q.SA_ID = SA_ID();
    q.From = FPanel->FromText();
    q.To = FPanel->ToText();
    // The same two texts, IDS_31 and IDS_32, are given to the filter expressions in Retranslate.
    return GroupOperateSearch(DM->DBInfo().DBType, q, Tx(QStringLiteral("IDS_31")), Tx(QStringLiteral("IDS_32")));
}

QString TfrmSA_HS_Sgnl::ExportName() const
{
    // The number is taken as typed in the search edit, even when that edit is empty.
    return ExportNameCaptionValueDate(windowTitle(), FPanel->edtSrchValue->text(), QDate::currentDate());
}
