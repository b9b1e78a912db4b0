#pragma once
// TfrmBaseGrid: the frame of the grid editors and their one save path: a top
// panel for the descendant's search controls (pnlTop), one grid (cxGrid) and a
// bottom button bar (search, add, delete, save, export ... close), the
// row-state protocol (through its TGridController), the intersection and group
// number boxes with their pickers, and the save: confirmation, validation with
// the duplicate check, every changed row through SaveRow in one transaction,
// the boxes, reload and refocus. A failed save rolls back and keeps every edit
// and row state in the grid. The grid is the first member of the window's edit
// session (Session()), so closing (Esc, the window's close button, Close) or
// choosing another number while it (or another member) holds unsaved edits asks
// first, once.
//
// A descendant gives only what is its own (see core/README.md and the editor it
// names to copy, network/PpcEntriesForm.h):
//   1. its columns: SetGridColumns({...}, {"KEY", ...}) (or its own model on
//      cxGrid); optionally its number box: AddTCDVBox / AttachTCDVEdit(edit, nameLabel) or
//      AttachSAEdit(edit, nameLabel); optionally GridColumnWidth;
//   2. its load: Load() fills GridModel() (AddLoaded / LoadQuery, key as
//      loaded: a TRowKey of the key columns' values), called inside the grid
//      update of a search; it fills the grid from what ReadRows() read off the
//      window's thread, opens its statements with OpenLoadQuery, or calls
//      LoadFailed itself: a load that fails leaves the grid empty and read-only,
//      shows the error once and keeps save, add and delete off until a search
//      succeeds, so nothing of a blank grid can overwrite the stored rows;
//   3. its row save: SaveRow(row) runs the statement of one changed row
//      (row.State, row["COLUMN"], row.KeyValue.Part(i)) and throws on failure;
//   4. optionally its own row rule: Validate() (call the base first).
// Openers set TCDV_ID / SA_ID after creating the window: the name is shown and,
// when the number exists, the grid is loaded.
#include <QPointer>

#include "core/grid/GridControllerUnit.h"
#include "core/frames/untBase.h"
#include "foundation/TypeUnit.h"

class QHBoxLayout;
class QSqlError;
class QSqlQuery;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class TfrmBaseGrid : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBaseGrid(QWidget *owner = nullptr, const QString &table = QString());

    QWidget *pnlTop = nullptr;       // 37 px, the descendant's search controls (pnlTopLayout)
    QHBoxLayout *pnlTopLayout = nullptr;
    QWidget *pnlClient = nullptr;
    TGridView *cxGrid = nullptr;     // the grid (its model is the descendant's)
    QWidget *pnlBottom = nullptr;    // 37 px
    QHBoxLayout *pnlBottomLayout = nullptr;
    QPushButton *btnSearch = nullptr, *btnAdd = nullptr, *btnDel = nullptr, *btnSave = nullptr,
                *btnExport = nullptr, *btnClose = nullptr;

    // Column indexes: the model's (hidden state and key-as-loaded columns, key columns).
    int StateIdx() const;
    int KeyValueIdx() const;
    int PrimaryKeyIdx() const;                     // first key column, -1 when none
    void SetPrimaryKeyIdx(int idx);
    bool Searched() const { return FSearched; }
    void SetSearched(bool searched);
    bool Edited() const;
    void SetEdited(bool edited);
    int SA_ID() const { return FSA_ID; }
    int TCDV_ID() const { return FTCDV_ID; }
    TLcTypeEx TCDV_LC_TYPE() const { return FLCType; }
    int GridColumnWidth() const { return FGridColumnWidth; }
    void SetGridColumnWidth(int w) { FGridColumnWidth = w; }
    TGridModel *GridModel() const { return cxGrid ? cxGrid->GridModel() : nullptr; }
    TGridController *Controller() const { return FController; }

    // Gives the grid a model of these columns (+ hidden key as loaded and state)
    // with these key columns; returns it.
    TGridModel *SetGridColumns(const TGridColumns &columns, const QStringList &primaryKeys);

    // Store the number, show its name in the attached label and, when it exists,
    // write it into the attached box, mark the grid searched and run actSearch;
    // otherwise empty the grid (not searched).
    virtual void SetSA_ID(int Value);
    virtual void SetTCDV_ID(int Value);
    // Required (Tag-1) cells of changed rows filled and, with the check, no other
    // row holding the same key values (deleted rows included); the first problem
    // is focused. msg T_CheckRequiredField / DuplicateText().
    virtual TRtnBoolStr Validate(TGridView *TableView, bool DuplicationCheck);
    // Changed rows with a non-empty value in the column must not share it with any other row.
    TRtnBoolStr Duplicate(TGridView *TableView, int AColumnIndex);
    // Shows a failed validation: error box (T_ValidationCaption), grid focused, editor opened.
    void ShowValidation(const TRtnBoolStr &result);

    // Wires a number box (and its name label, either may be null) to TCDV_ID / SA_ID:
    // typing applies the number, Enter applies it (never the default button),
    // Up/Down step it, only digits, a picker button inside the box.
    void AttachTCDVEdit(QLineEdit *edit, QLabel *nameLabel = nullptr);
    void AttachSAEdit(QLineEdit *edit, QLabel *nameLabel = nullptr);
    // The usual number row of the top panel: a caption label, the number box
    // (object name `boxName`, 90 px) and the name label, laid out in pnlTop and
    // attached as above. The three widgets are returned through the references.
    void AddTCDVBox(QLabel *&caption, QLineEdit *&edit, QLabel *&name,
                    const QString &boxName = QStringLiteral("edtTCDV"));
    void AddSABox(QLabel *&caption, QLineEdit *&edit, QLabel *&name,
                  const QString &boxName = QStringLiteral("edtSA"));

    // Pickers of the number boxes; true with the choice in *value.
    virtual bool PickTCDV(int *value);
    virtual bool PickSA(int *value);

    // The save of the windows that save without asking: the open editor posted,
    // validation with the duplicate check, every changed row, reload on success.
    // False when invalid or failed.
    bool SaveWithoutQuestion();

public slots:
    // The search: the grid emptied and loaded by Load() inside one update, then
    // not edited. A number box that applies on Enter and shows another number
    // applies that number instead (asking first before edits are dropped).
    void actSearchExecute();
    virtual void actAddExecute();
    virtual void actDelExecute();
    // The save of every editor. False when refused, invalid or failed.
    bool actSaveExecute();
    virtual void actExportExecute();
    void edtTCDVButtonClick();
    void edtSAButtonClick();
    void UpdateActions();

protected:
    // The number boxes apply a typed number on Enter only (the name label follows the typing).
    void SetNumberAppliesOnEnter(bool onEnter) { FNumberOnEnter = onEnter; }
    // Takes the number a descendant shows without loading (a list of every row that
    // only focuses it), so that a refused other number shows it again.
    void KeepTCDV_ID(int Value);
    // The descendant's load: fills GridModel() with the rows of the current number.
    virtual void Load() {}
    // The descendant's reads of a search run off the window's thread (ReadAside,
    // core/db/LookupAside.h), called by the search before the grid's update: it keeps
    // what it read (or the read's error) for Load(), which fills the grid from it or
    // calls LoadFailed with the error. A database that does not answer then holds the
    // search, not the console. Default: none (Load reads itself).
    virtual void ReadRows() { }
    // Runs a prepared load statement and stands on its first row: true with a
    // row, false without; a failed statement (also a connection the server
    // closed) is reported through LoadFailed.
    bool OpenLoadQuery(QSqlQuery &query);
    // The load failed with this error text: the search empties the grid after
    // Load() returns, makes it read-only and shows the error (the detail of a
    // box saying `text` under `caption`; by default the kit's "query failed").
    void LoadFailed(const QString &error, const QString &text = QString(), const QString &caption = QString());
    // The same for a failed statement; a connection the server closed is closed
    // here too, so that the next statement reopens it.
    void LoadFailed(const QSqlError &error);
    // The descendant's row save: the statement of one changed row; throws to fail.
    virtual void SaveRow(const TGridRow &row);
    // The text of a failed duplicate check (default T_DuplicateDataMsg).
    virtual QString DuplicateText() const;
    // The save's confirmation question ("저장하시겠습니까?"); true on Yes.
    bool ConfirmSave();
    // A "show all" check box of the top panel changed: the number box is off while
    // it is ticked; ticked or with a number that exists, the grid is searched,
    // otherwise emptied.
    void ShowAllToggled(QWidget *numberBox, bool all, bool numberExists);
    // Gives a value-list column of the grid its items: each value with the text of
    // its key in the window's text table (Tx). Unknown columns are left alone.
    void SetColumnItems(const char *column, std::initializer_list<std::pair<int, const char *>> keys);

    void resizeEvent(QResizeEvent *e) override;
    void Retranslate() override;
    bool HasView() const { return GridModel() != nullptr; }

private:
    void ApplyNumber(int kind, int value);
    // The box (of IdEditKindLc / IdEditKindSa) and its name show the number held.
    void ShowHeldNumber(int kind);
    // A box that applies on Enter and shows another number than the grid holds
    // shows the held one again (a new row, a delete and a save belong to it).
    void ShowHeldNumbers();
    // The search of a box that applies on Enter loads the number it shows: true
    // when that number was applied (or refused) in place of the search.
    bool SearchShownNumber();
    // A box that applies on Enter shows no number at all: there is nothing to search.
    bool ShownNumberEmpty() const;
    QAction *AttachNumberEdit(QLineEdit *edit, int kind);
    void FollowModel();
    void ShowNumber(QLineEdit *edit, QLabel *label, int value, const QString &name, bool exists);
    void SearchOrClear(bool exists);
    bool FSearched = false;
    bool FLoadFailed = false;
    QString FLoadError, FLoadText, FLoadCaption;
    QSqlError FLoadLost; // the load failed because the connection was lost
    int FSA_ID = 0;
    int FTCDV_ID = 0;
    TLcTypeEx FLCType = lct2004;
    int FGridColumnWidth = 0;
    TGridController *FController = nullptr;
    QPointer<QLineEdit> FTCDVEdit;
    QPointer<QLabel> FTCDVName;
    bool FNumberOnEnter = false;
    QPointer<QLineEdit> FSAEdit;
    QPointer<QLabel> FSAName;
    QPointer<TGridModel> FWatched;
};
