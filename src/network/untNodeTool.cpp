#include "network/untNodeTool.h"

#include <QLineEdit>

#include "core/siLang.h"
#include "core/untDM.h"

TfrmNodeTool::TfrmNodeTool(QWidget *owner)
    : TNetworkToolForm(owner, QStringLiteral("TfrmNodeTool"), QStringLiteral("SCS_M_NODE"), QString(),
                       {{"gtvNodeList", {"NODE_ID", "NODE_NAME", "LAT", "LNG"}}})
{
}

bool TfrmNodeTool::Convert(const QString &text, QList<QList<QStringList>> *rows, QString *geoJson, QString *note)
{
    NetworkImport::TNodeConversion c;
    NetworkImport::TConvertFault fault;
    QString error;
    if (!NetworkImport::ConvertNodes(text, &c, &error, &fault)) {
        *note = FaultText(fault);
        return false;
    }
    QList<QStringList> nodes;
    for (const auto &n : c.Nodes) nodes.append({n.NodeID, n.NodeName, n.Lat, n.Lng});
    *rows = {nodes};
    *geoJson = c.GeoJson;
    FConversion = std::move(c);
    return true;
}

bool TfrmNodeTool::Insert(QString *error)
{
    NetworkImport::TInsertInput in;
    in.Table = edtTableName->text().trimmed();
    in.DBType = DM->DBInfo().DBType;
    return NetworkImport::InsertNodes(DM->Con(), FConversion, in, error);
}

NetworkImport::TExportStatus TfrmNodeTool::Export(QByteArray *file, QString *error)
{
    return NetworkImport::ExportNodes(DM->Con(), edtTableName->text().trimmed(), file, error);
}

void TfrmNodeTool::LayerCommitted(const QString &geoJson) { DM->G_NodeGeoJson = geoJson; }
