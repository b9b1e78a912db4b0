/*
 * Implements the node side of the network tool form. Convert parses the import text into FPending
 * on a worker, and TakeConverted then makes it the shown conversion on the user-interface thread.
 * The grid reads only FConversion, through RowCount and CellText. InsertWork packs the table name,
 * database type and a copy of the taken conversion into a closure for a worker. Export reads the
 * stored nodes through the read connection.
 */
#include "network/untNodeTool.h"

#include <QLineEdit>

#include "core/texts/siLang.h"
#include "core/db/untDM.h"

TfrmNodeTool::TfrmNodeTool(QWidget *owner)
    : TNetworkToolForm(owner, QStringLiteral("TfrmNodeTool"), QStringLiteral("SCS_M_NODE"), QString(),
                       {{"gtvNodeList", {"NODE_ID", "NODE_NAME", "LAT", "LNG"}}})
{
}

bool TfrmNodeTool::Convert(const QByteArray &utf8Text, QString *geoJson, QString *note)
{
    NetworkImport::TConvertFault fault;
    QString error;
    // On failure only the note is set, to the fault detail, and geoJson is left as it was.
    if (!NetworkImport::ConvertNodes(utf8Text, &FPending, &error, &fault)) {
        *note = FaultText(fault);
        return false;
    }
    *geoJson = FPending.GeoJson;
    // The note is written only when heights were dropped; otherwise it stays as the caller passed
    // it.
    if (FPending.HeightsDropped > 0)
        *note = Tx("strHeightsDropped").arg(FPending.HeightsDropped);
    return true;
}

QString TfrmNodeTool::QuestionNote() const
{
    return FConversion.HeightsDropped > 0 ? Tx("strInsertHeightsDropped").arg(FConversion.HeightsDropped) : QString();
}

void TfrmNodeTool::TakeConverted()
{
    // After the swap FPending holds the conversion shown before. The exchange leaves FPending
    // empty and hands the old one to FreeAside, so its release happens on a pool thread.
    std::swap(FConversion, FPending);
    FreeAside(std::exchange(FPending, NetworkImport::TNodeConversion()));
}

int TfrmNodeTool::RowCount(int grid) const { return grid == 0 ? int(FConversion.Nodes.size()) : 0; }

QString TfrmNodeTool::CellText(int grid, int row, int col) const
{
    if (grid != 0 || row < 0 || row >= FConversion.Nodes.size()) return QString();
    const NetworkImport::TNodeItem &n = FConversion.Nodes.at(row);
    switch (col) {
    case 0: return n.NodeID;
    case 1: return n.NodeName;
    case 2: return n.Lat;
    default: return n.Lng;
    }
}

TfrmNodeTool::TInsertWork TfrmNodeTool::InsertWork()
{
    NetworkImport::TInsertInput in;
    in.Table = edtTableName->text().trimmed();
    in.DBType = DM->DBInfo().DBType;
    // The conversion and inputs are captured by copy, so the worker never reads FConversion while
    // the window may take a new one.
    return [in, c = FConversion](QSqlDatabase db, QString *error, TTransactionResult *outcome,
                                 NetworkImport::TTableRefusal *refusal) {
        return NetworkImport::InsertNodes(db, c, in, error, outcome, refusal);
    };
}

NetworkImport::TExportStatus TfrmNodeTool::Export(QByteArray *file, QString *error)
{
    return NetworkImport::ExportNodes(DM->ReadCon(), edtTableName->text().trimmed(), file, error);
}

void TfrmNodeTool::LayerCommitted(const QString &geoJson) { DM->G_NodeGeoJson = geoJson; }
