/*
 * Runs a network import tool dialog: a file is loaded and decoded into a read-only memo, converted
 * on a worker into rows shown in one or more grids, then inserted into database tables or exported
 * from them to a .js file. TNetworkToolForm runs the buttons, worker jobs and message boxes, and
 * leaves the layer-specific work to hooks (Convert, TakeConverted, RowCount, CellText,
 * QuestionNote, InsertWork, Export, LayerCommitted). TNetworkToolGridModel reads cells from the
 * form as the view asks, so a new conversion is shown by swapping it in and resetting the models.
 * TfrmLinkTool fills these hooks for links, with a header table and a detail table. Convert works
 * on the loaded text, and insert works only on the last successful conversion.
 */
#include "network/untLinkTool.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSplitter>
#include <QAbstractTableModel>
#include <QTableView>
#include <QVBoxLayout>

#include <atomic>

#include "core/frames/WindowCore.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "core/progress/WaitCursor.h"
#include "core/progress/WorkerJob.h"
#include "foundation/DbConnection.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/texts/KitTexts.h"

// A grid of a tool: its rows are the tool's conversion, read a cell at a time
// as the view asks, so that a city's conversion is shown in one step.
class TNetworkToolGridModel : public QAbstractTableModel
{
public:
    // grid is this model's index in the form's lists; the form answers RowCount and CellText for
    // that index.
    TNetworkToolGridModel(TNetworkToolForm *form, int grid, const QStringList &headers, QObject *parent)
        : QAbstractTableModel(parent), FForm(form), FGrid(grid), FHeaders(headers)
    {
    }
    // The row count is cached in FRows and changes only in Reset; CellText checks each row against
    // the current conversion, so a stale count yields empty cells.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : FRows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(FHeaders.size()); }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        // Only the display and edit roles give text; other roles fall back to the view's defaults.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return FForm->CellText(FGrid, index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        // QStringList::value gives an empty caption for a section past the list; vertical headers
        // keep the base class numbering.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return FHeaders.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override
    {
        // Only horizontal headers inside the column range change; Retranslate sets the translated
        // captions through this.
        if (orientation != Qt::Horizontal || section < 0 || section >= FHeaders.size()
            || (role != Qt::EditRole && role != Qt::DisplayRole))
            return false;
        FHeaders[section] = value.toString();
        emit headerDataChanged(orientation, section, section);
        return true;
    }
    // The rows of the form's conversion, now taken.
    void Reset()
    {
        // The count is re-read between begin and end so that the views drop their old indexes;
        // this is called right after TakeConverted.
        beginResetModel();
        FRows = FForm->RowCount(FGrid);
        endResetModel();
    }

private:
    TNetworkToolForm *FForm;
    int FGrid;
    QStringList FHeaders;
    int FRows = 0;
};

// An empty tableName2 builds a one-table tool; otherwise a second name box is made, and the code
// tests edtTableName2 for null to tell the two kinds apart.
TNetworkToolForm::TNetworkToolForm(QWidget *owner, const QString &langTable, const QString &tableName,
                                   const QString &tableName2, const QList<TGridDef> &grids)
    : QDialog(owner), FGridDefs(grids)
{
    setObjectName(langTable);
    // The window core is given Retranslate as its callback for the texts.
    FCore = new TWindowCore(this, langTable, [this] { Retranslate(); });
    auto *root = new QHBoxLayout(this);

    auto *side = new QVBoxLayout;
    btnLoad = new QPushButton(this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    auto *rgpEncoding = new QGroupBox(this);
    rgpEncoding->setObjectName(QStringLiteral("rgpEncoding"));
    auto *enc = new QVBoxLayout(rgpEncoding);
    rbAnsi = new QRadioButton(rgpEncoding);
    rbAnsi->setObjectName(QStringLiteral("rbAnsi"));
    rbUtf8 = new QRadioButton(rgpEncoding);
    rbUtf8->setObjectName(QStringLiteral("rbUtf8"));
    // UTF-8 is the reading chosen when the window opens.
    rbUtf8->setChecked(true);
    enc->addWidget(rbAnsi);
    enc->addWidget(rbUtf8);
    btnConvert = new QPushButton(this);
    btnConvert->setObjectName(QStringLiteral("btnConvert"));
    btnInsert = new QPushButton(this);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    edtTableName = new QLineEdit(tableName, this);
    edtTableName->setObjectName(QStringLiteral("edtTableName"));
    if (!tableName2.isEmpty()) {
        edtTableName2 = new QLineEdit(tableName2, this);
        edtTableName2->setObjectName(QStringLiteral("edtTableName2"));
    }
    btnSaveJS = new QPushButton(this);
    btnSaveJS->setObjectName(QStringLiteral("btnSaveJS"));
    for (QWidget *w : QList<QWidget *>{btnLoad, rgpEncoding, btnConvert, btnInsert, edtTableName})
        side->addWidget(w);
    if (edtTableName2) side->addWidget(edtTableName2);
    side->addWidget(btnSaveJS);
    side->addStretch();
    auto *sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(170);
    root->addWidget(sideBox);

    auto *main = new QVBoxLayout;
    auto *split = new QSplitter(Qt::Vertical, this);
    mmGeoJSON = new QPlainTextEdit(split);
    mmGeoJSON->setObjectName(QStringLiteral("mmGeoJSON"));
    mmGeoJSON->setReadOnly(true);
    mmGeoJSON->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Zero lifts the block limit; the amount shown is bounded by kMemoShown instead.
    mmGeoJSON->setMaximumBlockCount(0);
    auto *gridRow = new QSplitter(Qt::Horizontal, split);
    for (const TGridDef &g : grids) {
        auto *v = new QTableView(gridRow);
        v->setObjectName(QLatin1String(g.Name));
        // Each model takes its position in FGrids as its grid index, so models, views and
        // FGridDefs line up by index; the view is the model's parent.
        auto *m = new TNetworkToolGridModel(this, int(FGrids.size()), g.Columns, v);
        v->setModel(m);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        v->verticalHeader()->setDefaultSectionSize(22);
        // Room for about six rows of 22 pixels plus the header: 6 * 22 + 30 = 162 pixels.
        v->setMinimumHeight(6 * 22 + 30);
        FGrids << v;
        FModels << m;
    }
    // The grids get twice the memo's share of the height.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    main->addWidget(split, 1);
    spMessage = new QLabel(this);
    spMessage->setObjectName(QStringLiteral("spMessage"));
    main->addWidget(spMessage);
    root->addLayout(main, 1);

    connect(btnLoad, &QPushButton::clicked, this, &TNetworkToolForm::btnLoadClick);
    connect(btnConvert, &QPushButton::clicked, this, &TNetworkToolForm::btnConvertClick);
    connect(btnInsert, &QPushButton::clicked, this, &TNetworkToolForm::btnInsertClick);
    connect(btnSaveJS, &QPushButton::clicked, this, &TNetworkToolForm::btnSaveJSClick);
    setMinimumSize(900, 560);
    resize(1200, 760);
    // The texts are applied before the first memo text, which is itself a translated string.
    FCore->Lang()->Retranslate();
    SetMemo(Tx("strLoadFirst"));
}

TNetworkToolForm::~TNetworkToolForm() = default;

// An index out of range gives null.
QAbstractItemModel *TNetworkToolForm::GridModel(int i) const { return FModels.value(i); }

namespace {
// The memo shows a city's file by its head: laying out megabytes of text (often
// one line) would hold the window for many seconds.
constexpr qsizetype kMemoShown = 64 * 1024;
} // namespace

void TNetworkToolForm::SetMemo(const QString &text)
{
    // The whole string becomes the UTF-8 bytes kept for Convert, while only its first kMemoShown
    // characters are passed on to be shown.
    SetMemo(text.toUtf8(), text.left(kMemoShown), text.size());
}

// utf8Text is the full text for Convert, head the part that may be shown, and chars the full
// length in characters. Example: 100000 characters show 65536 of them and a line telling of the
// 34464 cut.
void TNetworkToolForm::SetMemo(QByteArray utf8Text, const QString &head, qsizetype chars)
{
    FMemoUtf8 = std::move(utf8Text);
    if (chars <= kMemoShown)
        mmGeoJSON->setPlainText(head);
    else
        mmGeoJSON->setPlainText(head.left(kMemoShown) + QLatin1Char('\n') + Tx("strMemoCut").arg(chars - kMemoShown));
}

QString TNetworkToolForm::Tx(const char *key) const { return FCore->Lang()->Text(QLatin1String(key)); }

void TNetworkToolForm::Retranslate()
{
    FCore->Lang()->TranslateComponents();
    // A title equal to the object name counts as unset and is replaced by the table's caption.
    if (!windowTitle().isEmpty() && windowTitle() != objectName()) {
        // a caption given by the opener stays
    } else {
        setWindowTitle(Tx("Caption"));
    }
    if (auto *g = findChild<QGroupBox *>(QStringLiteral("rgpEncoding"))) g->setTitle(Tx("rgpEncoding.Caption"));
    // Column headers: "<grid><field>.Caption", the field's name where the table has none.
    for (int i = 0; i < FModels.size() && i < FGridDefs.size(); ++i) {
        const TGridDef &g = FGridDefs[i];
        for (int c = 0; c < g.Columns.size(); ++c) {
            // Example: grid gtvLinkHeaderList and column LINK_ID give the key
            // gtvLinkHeaderListLINK_ID.Caption.
            const QString key = QLatin1String(g.Name) + g.Columns[c] + QStringLiteral(".Caption");
            const QString text = FCore->Lang()->Text(key);
            // A text equal to the key itself counts as missing, just as an empty one does.
            FModels[i]->setHeaderData(c, Qt::Horizontal, text.isEmpty() || text == key ? g.Columns[c] : text);
        }
    }
    // The status line is written only once FRecordCount is non-negative; btnConvertClick sets it
    // from the first grid's rows.
    if (FRecordCount >= 0)
        spMessage->setText(Tx("strRecordCount") + QString::number(FRecordCount)
                           + (FNote.isEmpty() ? QString() : QStringLiteral("   ") + FNote));
}

// Picks the fault's text by its reason, puts the feature number in front where there is one, and
// puts the file name on a line above.
QString TNetworkToolForm::FaultText(const NetworkImport::TConvertFault &fault) const
{
    using F = NetworkImport::TConvertFault;
    QString what;
    switch (fault.Reason) {
    case F::frNone: break;
    case F::frNotCollection: what = Tx("strFaultNotCollection").arg(fault.Value); break;
    case F::frNoPropertiesOrGeometry: what = Tx("strFaultNoPropertiesOrGeometry"); break;
    case F::frNoMember: what = Tx("strFaultNoMember").arg(fault.Member); break;
    // This text carries the feature number itself, so it is left out of the feature prefix below.
    case F::frNotWholeNumber:
        what = Tx("strNotWholeNumber").arg(QString::number(fault.Feature), fault.Member, fault.Value);
        break;
    case F::frNotNumber: what = Tx("strFaultNotNumber").arg(fault.Member); break;
    case F::frTooLong: what = Tx("strFaultTooLong").arg(fault.Member, fault.Value); break;
    case F::frNotPoint: what = Tx("strFaultNotPoint").arg(fault.Value); break;
    case F::frNotCp949: what = Tx("strFaultNotCp949").arg(fault.Member, fault.Value); break;
    case F::frOutOfRange:
        // The member name picks the latitude text; any other member gets the longitude text.
        what = Tx(fault.Member == QLatin1String("latitude") ? "strFaultLatRange" : "strFaultLngRange")
                   .arg(fault.Id, fault.Value);
        break;
    }
    // the feature's number leads every fault of a feature (the identifier's text has it)
    if (fault.Feature > 0 && fault.Reason != F::frNotWholeNumber)
        what = Tx("strFaultFeature").arg(QString::number(fault.Feature), what);
    const QString file = FFileName.isEmpty() ? QString() : Tx("strFaultFile").arg(FFileName);
    // Either part may be empty; frNone with a known file gives only the file line, and with no
    // file gives an empty string.
    return file.isEmpty() ? what : what.isEmpty() ? file : file + QLatin1Char('\n') + what;
}

QString TNetworkToolForm::RefusalText(const NetworkImport::TTableRefusal &refusal) const
{
    using R = NetworkImport::TTableRefusal;
    switch (refusal.Reason) {
    case R::trName: return Tx("strBadTableName");
    case R::trNotFound: return Tx("strTableNotFound").arg(refusal.Table);
    case R::trView: return Tx("strTableIsView").arg(refusal.Table);
    case R::trNoTransactions: return Tx("strTableNoTransactions").arg(refusal.Table, refusal.Detail);
    case R::trColumns: return Tx("strTableColumns").arg(refusal.Table, refusal.Detail);
    // trNone gives an empty string.
    case R::trNone: break;
    }
    return QString();
}

QString TNetworkToolForm::MemoTextForTest() const
{
    // Gives the full held text, not only the head shown in the memo.
    return QString::fromUtf8(FMemoUtf8);
}
QString TNetworkToolForm::StatusText() const { return spMessage->text(); }

QStringList TNetworkToolForm::TableNames() const
{
    // The names are trimmed; the second exists only in two-table tools.
    QStringList names{edtTableName->text().trimmed()};
    if (edtTableName2) names << edtTableName2->text().trimmed();
    return names;
}

bool TNetworkToolForm::TableNamesValid()
{
    // The first empty or malformed name stops the check with its own message; a malformed name is
    // shown as the detail.
    for (const QString &n : TableNames()) {
        if (n.isEmpty()) {
            // When DM is null, the titles stay empty.
            ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), Tx("IDS_0"), DM ? KIT_T(T_DialogCaption) : QString(),
                       QString(), mkInformation);
            return false;
        }
        if (!NetworkImport::IsTableName(n)) {
            ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), Tx("strBadTableName"),
                       DM ? KIT_T(T_DialogCaption) : QString(), n, mkWarning);
            return false;
        }
    }
    return true;
}

void TNetworkToolForm::btnLoadClick()
{
    // the second entry (*.js) chosen when the dialog opens
    const QString path = ShowOpenDialog(this, windowTitle(), DialogFolder(), Tx(qPrintable(OpenFilterKey())), 1);
    // A cancelled dialog gives an empty path and leaves the loaded file as it was.
    if (path.isEmpty()) return;
    LoadFile(path);
}

// Reads a file on a worker. When a UTF-8 file was opened as ANSI it asks once and reads again. It
// then keeps the text, the encoding and the file name for Convert and for the fault texts.
void TNetworkToolForm::LoadFile(const QString &path)
{
    // The encoding comes from the radio buttons at load time; the question below may override it.
    bool utf8 = rbUtf8->isChecked();
    const QString fileName = QFileInfo(path).fileName();
    // The file is read and decoded on a worker; the console goes on meanwhile. The
    // window keeps its text in UTF-8 and the head the memo shows.
    QByteArray utf8Text;
    QString head, error;
    qsizetype chars = 0;
    bool read = false;
    bool ansiOverUtf8 = false;
    NetworkImport::TFileBytes fit;
    std::atomic<bool> cancelled{false};
    TWorkerJob job;
    job.Caption = Tx("strLoadProgress");
    // utf8 and ansiOverUtf8 are captured by reference, so changing them before the second
    // RunWorkerJob makes the same job read again with the operator's choice.
    job.Work = [&] {
        QString text;
        read = NetworkImport::LoadImportFile(path, utf8, &utf8Text, &text, &error, &fit, ansiOverUtf8);
        chars = text.size();
        head = text.left(kMemoShown);
    };
    // The job reports no progress figure: -1 throughout.
    job.Percent = [] { return -1; };
    // Cancel only sets the flag tested after each run; on cancel the memo, FUtf8 and FFileName
    // keep their earlier state.
    job.Cancel = [&cancelled] { cancelled = true; };
    RunWorkerJob(this, job);
    if (cancelled) return; // the text shown stays
    if (!read && fit.Kind == NetworkImport::TFileBytes::Utf8) {
        // UTF-8 text chosen as ANSI (a file from a GIS program): read as CP949 it
        // would store other characters. The operator sees both readings and chooses;
        // closing the box reads nothing.
        const int answer = ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(),
                                      Tx("strUtf8AsAnsi").arg(fileName, fit.AsUtf8, fit.AsAnsi),
                                      Tx("strEncodingCaption"), QString(), mkQuestion);
        if (answer != mrYes && answer != mrNo) return;
        // Yes reads again as UTF-8; No reads again as ANSI, with ansiOverUtf8 set for
        // LoadImportFile.
        utf8 = answer == mrYes;
        ansiOverUtf8 = !utf8;
        RunWorkerJob(this, job);
        if (cancelled) return;
        // After a successful UTF-8 read the radio button follows, so the next load starts from
        // that choice.
        if (read && utf8) rbUtf8->setChecked(true);
    }
    // These are set even when the read failed, so a later fault text names this file.
    FUtf8 = utf8;
    FFileName = fileName;
    if (!read) {
        // A file that cannot be read, or whose bytes the chosen encoding does not
        // read, is said so; nothing of it is held (Convert then has no text).
        if (fit.Kind == NetworkImport::TFileBytes::NotUtf8 || fit.Kind == NetworkImport::TFileBytes::NotCp949)
            ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(),
                       Tx(fit.Kind == NetworkImport::TFileBytes::NotUtf8 ? "strNotUtf8" : "strNotCp949").arg(fileName),
                       Tx("strEncodingCaption"), QString(), mkWarning);
        else
            ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), Tx("strReadFail").arg(fileName), KIT_T(T_DialogCaption),
                       error, mkWarning);
        // The memo and its bytes are emptied, so a following Convert sees no text.
        SetMemo(QString());
        return;
    }
    // The bytes move into the form; head and chars come from the text decoded on the worker.
    SetMemo(std::move(utf8Text), head, chars);
}

void TNetworkToolForm::btnConvertClick()
{
    // A city's file takes seconds to convert: the conversion runs on a worker while
    // the console goes on; Cancel leaves the grids as they were. Until a conversion
    // ends well there is no layer to insert.
    FGeoJSON.clear();
    // FGeoJSON is cleared before the worker starts, so after a failed or cancelled conversion the
    // grids may still show old rows while btnInsertClick finds no layer.
    QString geoJson, note;
    bool converted = false;
    std::atomic<bool> cancelled{false};
    // The worker converts a local copy of the held bytes.
    const QByteArray text = FMemoUtf8;
    TWorkerJob job;
    job.Caption = Tx("strConvertProgress");
    job.Work = [&] { converted = Convert(text, &geoJson, &note); };
    job.Percent = [] { return -1; };
    job.Cancel = [&cancelled] { cancelled = true; };
    RunWorkerJob(this, job);
    if (cancelled) return;
    if (!converted) {
        // The grids keep the rows of the last conversion.
        ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), Tx("strConvertError1") + QLatin1Char('\n') + Tx("strConvertError2"),
                   Tx("strConvertErrorCaption"), note, mkInformation);
        return;
    }
    // Only a successful conversion sets the layer that insert and LayerCommitted use.
    FGeoJSON = geoJson;
    // The grids take the rows made on the worker as they are (a swap), the rows shown
    // before go to a worker to be freed.
    TakeConverted();
    // Each model is reset after the swap, and its first row is made current when there is one.
    for (int g = 0; g < FModels.size(); ++g) {
        FModels[g]->Reset();
        if (FModels[g]->rowCount() > 0) FGrids[g]->setCurrentIndex(FModels[g]->index(0, 0));
    }
    // The count shown is the first grid's rows: the link headers in the link tool.
    FRecordCount = RowCount(0);
    FNote = note;
    // Retranslate writes the status line with the new count and note.
    Retranslate();
}

bool TNetworkToolForm::TablesAccepted()
{
    if (!TableNamesValid())
        return false;
    // Without a database module only the names are checked.
    if (!DM)
        return true;
    // The catalogue is read before the question: a table the tool may not write is
    // refused before the operator is asked to delete anything. (The insert checks
    // again inside its transaction.)
    const QStringList names = TableNames();
    for (int i = 0; i < names.size(); ++i) {
        // One table expects the node columns; two tables expect the link columns for the first and
        // the detail columns for the second.
        const QStringList &columns = !edtTableName2 ? NetworkImport::kNodeColumns
            : i == 0                                ? NetworkImport::kLinkColumns
                                                    : NetworkImport::kDetailColumns;
        NetworkImport::TTableRefusal refusal;
        QString error;
        // A check that fails without a refusal reason does not stop here; only a reason blocks the
        // insert.
        if (!NetworkImport::CheckToolTable(DM->ReadCon(), DM->DBInfo().DBType, names[i], columns, &refusal, &error)
            && refusal.Reason != NetworkImport::TTableRefusal::trNone) {
            ShowMsgDlg(this, DM->G_APP_TITLE, RefusalText(refusal), KIT_T(T_DialogCaption), refusal.Table, mkWarning);
            return false;
        }
    }
    return true;
}

void TNetworkToolForm::btnInsertClick()
{
    // The tables are checked before the question.
    if (!TablesAccepted())
        return;
    // QuestionKeys holds the text keys of the question's opening and closing lines, split at '|'.
    const QStringList q = QuestionKeys().split(QLatin1Char('|'));
    // The question says what the insert would lose before anything is deleted.
    const QString note = FGeoJSON.isEmpty() ? QString() : QuestionNote();
    // The message is the opening line, then the note lines when there are any, then the closing
    // line; only Yes goes on.
    if (ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(),
                   Tx(qPrintable(q.value(0))) + QLatin1Char('\n') + (note.isEmpty() ? QString() : note + QLatin1Char('\n'))
                       + Tx(qPrintable(q.value(1))),
                   DM ? KIT_T(T_DialogCaption) : QString(), QString(), mkQuestion) != mrYes)
        return;
    // Nothing is inserted without rows in the first grid, a converted layer and a database module.
    if (FModels.isEmpty() || FModels.first()->rowCount() == 0 || FGeoJSON.isEmpty() || !DM)
        return;
    // A city's network takes seconds to store: the insert runs on a worker with a
    // connection of its own while the console goes on. Once started it runs to its
    // end (a transaction, stored whole or not at all), Cancel or not.
    const TInsertWork work = InsertWork();
    const TDBConnectionFactory factory = DM->ConnectionFactory();
    bool ok = false;
    QString error;
    TTransactionResult outcome;
    NetworkImport::TTableRefusal refusal;
    // When the connection job itself fails, the error text is the driver text of the error it
    // reports.
    if (!RunWorkerConnectionJob(this, Tx("strInsertProgress"), factory, objectName(),
                                [&](QSqlDatabase db) { ok = work(db, &error, &outcome, &refusal); }, &outcome.DbError))
        error = outcome.DbError.driverText();
    // A refusal is reported before a general failure, with the table as its detail.
    if (!ok && refusal.Reason != NetworkImport::TTableRefusal::trNone) {
        // A table the tool may not write: refused before any statement ran.
        ShowMsgDlg(this, DM->G_APP_TITLE, RefusalText(refusal), KIT_T(T_DialogCaption), refusal.Table, mkWarning);
        return;
    }
    if (!ok) {
        // Nothing stored; the conversion stays to be inserted again.
        DM->ShowSaveFailure(this, error, outcome.DbError, outcome.OutcomeUnknown, KIT_T(T_SaveFailMsg),
                            KIT_T(T_DialogCaption));
        return;
    }
    // Only a committed insert hands the layer's GeoJSON to LayerCommitted.
    LayerCommitted(FGeoJSON);
    ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SaveSuccessMsg), KIT_T(T_DialogCaption), QString(), mkInformation);
}

void TNetworkToolForm::btnSaveJSClick()
{
    // Export reads the tables named in the boxes, so the names are checked first; without a
    // database module nothing happens.
    if (!TableNamesValid() || !DM) return;
    QByteArray file;
    QString error;
    NetworkImport::TExportStatus st;
    {
        // The wait cursor lasts only for the export, not while the dialogs are shown.
        TWaitCursor wait;
        st = Export(&file, &error);
    }
    // exEmpty shows the tool's own empty text; exError shows the query failure with its error as
    // detail.
    if (st == NetworkImport::exEmpty) {
        ShowMsgDlg(this, DM->G_APP_TITLE, Tx(qPrintable(EmptyKey())), KIT_T(T_DialogCaption), QString(), mkInformation);
        return;
    }
    if (st == NetworkImport::exError) {
        ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_QueryFailMsg), KIT_T(T_DialogCaption), error, mkError);
        return;
    }
    const QString path = ShowSaveDialog(this, windowTitle(), DialogFolder(), QString(), Tx("strSaveFilter"),
                                        QStringLiteral("js"));
    if (path.isEmpty()) return;
    // QSaveFile writes to a temporary file and puts it at path only on commit, so a failed write
    // leaves any existing file as it was.
    QSaveFile out(path);
    // flushed before the commit, which would put a cut file in place when the
    // buffered bytes cannot be written
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.flush() || !out.commit()) {
        // Any failing step, from open to commit, reports the save file's error string.
        ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SaveFailMsg), KIT_T(T_DialogCaption), out.errorString(), mkError);
        return;
    }
    ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SaveSuccessMsg), KIT_T(T_SaveSuccessCaption), QString(), mkInformation);
}

// ---------------------------------------------------------------- TfrmLinkTool

TfrmLinkTool::TfrmLinkTool(QWidget *owner)
    : TNetworkToolForm(owner, QStringLiteral("TfrmLinkTool"), QStringLiteral("SCS_M_LINK"),
                       QStringLiteral("SCS_M_LINK_DETAIL"),
                       {{"gtvLinkHeaderList", {"LINK_ID", "NODE_FID", "NODE_TID", "ROAD_NAME", "TYPE"}},
                        {"gtvLinkDetailList", {"LINK_ID", "NUM", "GROUP_NUM", "POINT_LAT", "POINT_LNG"}}})
{
}

// Runs on the worker: ConvertLinks fills FPending, not FConversion, so the grids keep reading the
// rows shown until TakeConverted.
bool TfrmLinkTool::Convert(const QByteArray &utf8Text, QString *geoJson, QString *note)
{
    NetworkImport::TConvertFault fault;
    QString error;
    // On failure the fault's text becomes the note shown as the error box's detail.
    if (!NetworkImport::ConvertLinks(utf8Text, &FPending, &error, &fault)) {
        *note = FaultText(fault);
        return false;
    }
    *geoJson = FPending.GeoJson;
    QStringList notes;
    // Example: 3 links without vertices and 2 features with 10 heights give two sentences joined
    // by a space.
    if (FPending.WithoutVertices > 0) notes << Tx("strWithoutVertices").arg(FPending.WithoutVertices);
    if (FPending.FeaturesWithHeights > 0)
        notes << Tx("strHeightsDropped").arg(FPending.FeaturesWithHeights).arg(FPending.HeightsDropped);
    *note = notes.join(QLatin1Char(' '));
    return true;
}

void TfrmLinkTool::TakeConverted()
{
    // The swap puts the new rows in FConversion and the old ones in FPending; std::exchange leaves
    // FPending empty for the next conversion and hands the old rows to FreeAside.
    std::swap(FConversion, FPending);
    FreeAside(std::exchange(FPending, NetworkImport::TLinkConversion()));
}

QString TfrmLinkTool::QuestionNote() const
{
    QStringList lines;
    // The counts come from the shown conversion, which is the one an insert would store.
    const int n = FConversion.LinksWithoutVerticesCount();
    if (n > 0) {
        QStringList kinds;
        // Each entry prints as its key, then its value: a key k with value 4 gives "k 4", and
        // entries are joined by commas.
        for (auto it = FConversion.LinksWithoutVertices.cbegin(); it != FConversion.LinksWithoutVertices.cend(); ++it)
            kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        lines << Tx("strInsertWithoutVertices").arg(n).arg(kinds.join(QStringLiteral(", ")));
    }
    if (FConversion.FeaturesWithHeights > 0)
        lines << Tx("strInsertHeightsDropped").arg(FConversion.FeaturesWithHeights).arg(FConversion.HeightsDropped);
    return lines.join(QLatin1Char('\n'));
}

int TfrmLinkTool::RowCount(int grid) const
{
    // Grid 0 holds the link headers and grid 1 the link details; any other index has no rows.
    return grid == 0 ? int(FConversion.Headers.size()) : grid == 1 ? int(FConversion.Details.size()) : 0;
}

QString TfrmLinkTool::CellText(int grid, int row, int col) const
{
    // A row outside the conversion or an unknown column gives an empty text.
    if (grid == 0 && row >= 0 && row < FConversion.Headers.size()) {
        const NetworkImport::TLinkHeader &h = FConversion.Headers.at(row);
        switch (col) {
        // The column order follows the LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, TYPE list that the
        // constructor gives this grid.
        case 0:
            return h.LinkID.ToString();
        case 1:
            return h.NodeFID.ToString();
        case 2:
            return h.NodeTID.ToString();
        case 3:
            return h.RoadName;
        case 4:
            return h.Type;
        }
    }
    if (grid == 1 && row >= 0 && row < FConversion.Details.size()) {
        const NetworkImport::TLinkDetail &d = FConversion.Details.at(row);
        switch (col) {
        case 0:
            return d.LinkID.ToString();
        // The vertex numbers are plain integers; the coordinates use their own ToString.
        case 1: return QString::number(d.Num);
        case 2: return QString::number(d.GroupNum);
        case 3:
            return d.Lat.ToString();
        case 4:
            return d.Lng.ToString();
        }
    }
    return QString();
}

TfrmLinkTool::TInsertWork TfrmLinkTool::InsertWork()
{
    // edtTableName2 always exists in this tool because its constructor passes a second table name.
    NetworkImport::TInsertInput in;
    in.Table = edtTableName->text().trimmed();
    in.DetailTable = edtTableName2->text().trimmed();
    in.DBType = DM->DBInfo().DBType;
    in.GeometryFunc = DM->G_GEOMETRY_FUNC;
    // The lambda captures the input and FConversion by value, so the worker does not read the
    // form's members while it runs.
    return [in, c = FConversion](QSqlDatabase db, QString *error, TTransactionResult *outcome,
                                 NetworkImport::TTableRefusal *refusal) {
        return NetworkImport::InsertLinks(db, c, in, error, outcome, refusal);
    };
}

NetworkImport::TExportStatus TfrmLinkTool::Export(QByteArray *file, QString *error)
{
    // Reads both named tables through the read connection on the window's thread, under
    // btnSaveJSClick's wait cursor.
    return NetworkImport::ExportLinks(DM->ReadCon(), edtTableName->text().trimmed(), edtTableName2->text().trimmed(),
                                      file, error);
}

// Called only after a committed insert; the GeoJSON becomes DM's link layer.
void TfrmLinkTool::LayerCommitted(const QString &geoJson) { DM->G_LinkGeoJson = geoJson; }
