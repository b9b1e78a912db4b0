#pragma once
// TfrmNodeTool: the node twin of the link tool (untLinkTool.h): replaces every node
// and the node layer row from a GeoJSON file of points, keeping the group number of
// nodes that stay, and writes the stored nodes out as a page-layer file.
#include "network/untLinkTool.h"

class TfrmNodeTool : public TNetworkToolForm
{
    Q_OBJECT
public:
    explicit TfrmNodeTool(QWidget *owner = nullptr);
    const NetworkImport::TNodeConversion &Conversion() const { return FConversion; }

protected:
    bool Convert(const QByteArray &utf8Text, QString *geoJson, QString *note) override;
    void TakeConverted() override;
    int RowCount(int grid) const override;
    QString CellText(int grid, int row, int col) const override;
    TInsertWork InsertWork() override;
    NetworkImport::TExportStatus Export(QByteArray *file, QString *error) override;
    void LayerCommitted(const QString &geoJson) override;
    QString EmptyKey() const override { return QStringLiteral("IDS_11"); }
    QString QuestionKeys() const override { return QStringLiteral("IDS_41|IDS_42"); }
    QString QuestionNote() const override;

private:
    NetworkImport::TNodeConversion FConversion, FPending;
};
