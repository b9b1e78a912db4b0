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
#include <QThreadPool>
#include <functional>
#include <memory>

#include "network/NetworkImport.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QAbstractItemModel;
class QTableView;
class TWindowCore;
class TNetworkToolGridModel;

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
    QAbstractItemModel *GridModel(int i) const;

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

    // The conversion of the import text (on a worker) into a pending conversion and
    // the layer text; false on failure. *note: the status pane's note after a
    // conversion, the error box's detail after a failure (FaultText). The grids
    // keep showing the conversion before until TakeConverted (user-interface
    // thread) makes the pending one theirs.
    virtual bool Convert(const QByteArray &utf8Text, QString *geoJson, QString *note) = 0;
    virtual void TakeConverted() = 0;
    // The rows of a grid and the text of a cell of the conversion taken.
    virtual int RowCount(int grid) const = 0;
    virtual QString CellText(int grid, int row, int col) const = 0;
    // The DB Insert of the conversion taken, made on the user-interface thread (table
    // names, database type) and run on a worker with a connection of its own.
    using TInsertWork = std::function<bool(QSqlDatabase db, QString *error, TTransactionResult *outcome,
                                           NetworkImport::TTableRefusal *refusal)>;
    virtual TInsertWork InsertWork() = 0;
    virtual NetworkImport::TExportStatus Export(QByteArray *file, QString *error) = 0;
    // The layer text after a committed insert.
    virtual void LayerCommitted(const QString &geoJson) = 0;
    virtual QString EmptyKey() const = 0;    // "DB data" message
    virtual QString QuestionKeys() const = 0; // "IDS_a|IDS_b"
    // What the DB Insert question says between its two lines (empty: nothing).
    virtual QString QuestionNote() const { return QString(); }
    virtual QString OpenFilterKey() const { return QStringLiteral("strOpenFilter"); }

    QString Tx(const char *key) const;
    // The detail of a failed conversion: the file, the feature and what is wrong
    // with it.
    QString FaultText(const NetworkImport::TConvertFault &fault) const;
    // The message of a table the tools refuse to write.
    QString RefusalText(const NetworkImport::TTableRefusal &refusal) const;
    // Whether the table-name boxes hold names only; a message otherwise.
    bool TableNamesValid();
    // The names, then each table in the catalogue: a table the tool may not write
    // is refused with its message (before any question).
    bool TablesAccepted();
    QStringList TableNames() const;

    // The conversion a grid showed before, freed on a worker: a city's rows are
    // hundreds of thousands of blocks to give back.
    template <typename T> static void FreeAside(T old)
    {
        auto held = std::make_shared<T>(std::move(old));
        QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
    }

    QString FGeoJSON;
    // The memo's text in UTF-8, what the conversion reads: a city's file is not read
    // back from the memo nor held twice.
    QByteArray FMemoUtf8;
    QString FFileName; // the file loaded last (its name)
    bool FUtf8 = true;
    TWindowCore *FCore = nullptr;

private:
    friend class TNetworkToolGridModel;
    void Retranslate();
    void SetMemo(const QString &text);
    // The memo showing the head of a loaded text of `chars` characters.
    void SetMemo(QByteArray utf8Text, const QString &head, qsizetype chars);
    QList<QTableView *> FGrids;
    QList<TNetworkToolGridModel *> FModels;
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
    bool Convert(const QByteArray &utf8Text, QString *geoJson, QString *note) override;
    void TakeConverted() override;
    int RowCount(int grid) const override;
    QString CellText(int grid, int row, int col) const override;
    TInsertWork InsertWork() override;
    NetworkImport::TExportStatus Export(QByteArray *file, QString *error) override;
    void LayerCommitted(const QString &geoJson) override;
    QString EmptyKey() const override { return QStringLiteral("IDS_15"); }
    QString QuestionKeys() const override { return QStringLiteral("IDS_83|IDS_84"); }
    QString QuestionNote() const override;

private:
    NetworkImport::TLinkConversion FConversion, FPending;
};
