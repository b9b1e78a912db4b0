#pragma once
// The bulk tools of the road network (main window, Admin menu, modal, a new one
// each time): TfrmLinkTool replaces every link and its vertices from a GeoJSON
// file and writes the stored links out as a page-layer file; TfrmNodeTool
// (untNodeTool.h) does the same for the nodes. Both share TNetworkToolForm: Load,
// Convert, DB Insert and Save DB to JS; the work itself is in NetworkImport.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "network/NetworkImport.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class TsiLangLinked;

class TNetworkToolForm : public QDialog
{
    Q_OBJECT
public:
    ~TNetworkToolForm() override;

    // The buttons (the open and save dialogs go through the file dialog service).
    void btnLoadClick();
    void btnConvertClick();
    void btnInsertClick();
    void btnSaveJSClick();
    // What Load does with a chosen file.
    void LoadFile(const QString &path);

    QString MemoTextForTest() const;
    QString GeoJson() const { return FGeoJSON; }
    QString StatusText() const;
    QTableView *Grid(int i) const { return FGrids.value(i); }
    QStandardItemModel *GridModel(int i) const { return FModels.value(i); }

    QPushButton *btnLoad = nullptr, *btnConvert = nullptr, *btnInsert = nullptr, *btnSaveJS = nullptr;
    QRadioButton *rbAnsi = nullptr, *rbUtf8 = nullptr;
    QLineEdit *edtTableName = nullptr, *edtTableName2 = nullptr;
    QPlainTextEdit *mmGeoJSON = nullptr;
    QLabel *spMessage = nullptr;

protected:
    struct TGridDef
    {
        const char *Name;
        QStringList Columns;
    };
    TNetworkToolForm(QWidget *owner, const QString &langTable, const QString &tableName,
                     const QString &tableName2, const QList<TGridDef> &grids);

    // The conversion into the grids' rows and the layer text; false on failure.
    // *note: the status pane's note after a conversion, the error box's detail
    // after a failure (FaultText).
    virtual bool Convert(const QString &text, QList<QList<QStringList>> *rows, QString *geoJson, QString *note) = 0;
    virtual bool Insert(QString *error) = 0;
    virtual NetworkImport::TExportStatus Export(QByteArray *file, QString *error) = 0;
    // The layer text after a committed insert.
    virtual void LayerCommitted(const QString &geoJson) = 0;
    virtual QString EmptyKey() const = 0;    // "DB data" message
    virtual QString QuestionKeys() const = 0; // "IDS_a|IDS_b"
    virtual QString OpenFilterKey() const { return QStringLiteral("strOpenFilter"); }

    QString Tx(const char *key) const;
    // The detail of a failed conversion: the feature and the identifier that is
    // not a whole number of at most 10 digits; empty for other faults.
    QString FaultText(const NetworkImport::TConvertFault &fault) const;
    // Whether the table-name boxes hold names only; a message otherwise.
    bool TableNamesValid();
    QStringList TableNames() const;

    QString FGeoJSON;
    bool FUtf8 = true;
    TsiLangLinked *FLang = nullptr;

private:
    void Retranslate();
    void ShowModel(int grid, QStandardItemModel *m);
    QList<QTableView *> FGrids;
    QList<QStandardItemModel *> FModels;
    QList<TGridDef> FGridDefs;
    int FRecordCount = -1;
    QString FNote;
};

class TfrmLinkTool : public TNetworkToolForm
{
    Q_OBJECT
public:
    explicit TfrmLinkTool(QWidget *owner = nullptr);
    const NetworkImport::TLinkConversion &Conversion() const { return FConversion; }

protected:
    bool Convert(const QString &text, QList<QList<QStringList>> *rows, QString *geoJson, QString *note) override;
    bool Insert(QString *error) override;
    NetworkImport::TExportStatus Export(QByteArray *file, QString *error) override;
    void LayerCommitted(const QString &geoJson) override;
    QString EmptyKey() const override { return QStringLiteral("IDS_15"); }
    QString QuestionKeys() const override { return QStringLiteral("IDS_83|IDS_84"); }

private:
    NetworkImport::TLinkConversion FConversion;
};
