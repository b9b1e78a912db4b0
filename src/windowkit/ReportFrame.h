#pragma once
// TReportWindow: the frame of the report windows. A top bar (pnlMenu) with the
// window's search fields on the left and search, save to file and close on the
// right; one read-only grid whose rows the window writes itself (no data set
// behind it); a status bar with the count pane and the searched-time pane; the
// export to a workbook under a proposed name; a modeless life that ends when the
// window is closed (core/README.md, "A report window").
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/grid/GridModel.h"
#include "core/db/untDM.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryWorkers.h"

class QAction;
class QHBoxLayout;
class QLabel;
class QSplitter;
class QStatusBar;
class QToolButton;
class TGridView;
class TWindowCore;
class TLcCheckTree;

// A date and time in the data module's short date and long time formats
// ("2026-03-14 09:05:07" under every locale).
QString ReportDateTimeText(const QDateTime &time, const TFormatSettings &formats);
// "조회시간 : <date> <time>  " (the text SearchedTime of [TReportWindow]): the searched
// time in the data module's short date and long time formats, with two blanks after it.
QString ReportSearchedTimeText(const QDateTime &time, const TFormatSettings &formats);
// The proposed export name: the caption without blanks, "_" and the day in the short
// date format without its date separators (yyyyMMdd), cleared of the characters a file name
// cannot hold.
QString ReportExportName(const QString &caption, const QDate &day, const TFormatSettings &formats);
// The rows of a report's statement as the driver gives them, with the result's field
// names.
struct TReportRows
{
    QStringList Fields;
    QList<QVariantList> Rows;
};
enum class TReportRead { Read, Failed, Cancelled };
struct TReportStatement
{
    QString Sql;
    QVariantMap Params;
};
// Reads a report's statements, each on a worker connection of its own and all at
// once, while `window` keeps painting: a busy progress window ("조회하는 중...")
// comes up over it when the read takes longer than a moment, and its cancel stops
// the statements (the rows shown stay). `search` (when given) is disabled
// meanwhile, so the search cannot start twice. *rows receives one result per
// statement, in their order. Failed with the first statement's error that failed,
// or a connection error when the database cannot be reached.
TReportRead ReadReportRows(QWidget *window, QAction *search, const QList<TReportStatement> &statements,
                           QList<TReportRows> *rows, QSqlError *error);
// The reads of a search, as ReadReportRows runs its statements: each work on a
// worker connection of its own and all at once, the window painting meanwhile, the
// progress window over it after a moment. Read when every work ended well; Failed
// with the first failed work's error. Cancelled at once when the operator cancels,
// the window is closed or the console quits: the works still under way are stopped
// and end later on their own, so a work writes only into what it holds itself (a
// shared result), never into the caller's frame or window. The window is not
// deleted while this waits (core/progress/WindowWait.h).
TReportRead RunSearchReads(QWidget *window, QAction *search, const QList<THistoryAsideWork> &works, QSqlError *error);
// The reads that follow each key of a number typed (the name, the detector list),
// run as RunSearchReads runs a search's: on workers, the window painting and taking
// keys meanwhile. True when they were read and no later key of the window started
// reads of its own meanwhile (then the later rows are the ones to show). A lost
// connection is shown in one box, saying the connection was lost and the rows
// shown are kept, and none when the connection was known lost before the key, so
// that typing brings no storm of boxes; another error in the box of a failed read.
// False without a box when the window was closed meanwhile.
bool RunKeyReadsAside(QWidget *owner, const QList<THistoryAsideWork> &works);
// The read of an intersection's name on a worker's connection, into *name: the
// name, or the text of a number that names none.
THistoryAsideWork LcNameRead(int lc, const std::shared_ptr<QString> &name);
// Runs `statement` on `db` and takes every row it gives, with the field names.
bool ReadRowsOn(QSqlDatabase &db, const TReportStatement &statement, TReportRows *rows, QSqlError *error);
// Appends the rows to `model`, each column from the field of its name (none: empty),
// the values as the driver gave them, as TGridModel::LoadQuery does; the count.
int LoadReportRows(TGridModel *model, const TReportRows &read);

// Rounds a share of `part` in `whole` to a whole percent, a half to the even neighbour
// (12.5 gives 12, 37.5 gives 38); 0 when whole is 0.
qint64 RoundedPercent(qint64 part, qint64 whole);

// The bar's buttons and actions are THistoryBar's (search, save to file, close).
class TReportWindow : public QWidget, public THistoryBar
{
    Q_OBJECT
public:
    TReportWindow(QWidget *owner, const QString &textTable);

    QWidget *pnlMenu = nullptr;
    QHBoxLayout *SearchFields = nullptr; // the window's own search fields (left)
    // Grid (right side of Body; a window with a tree inserts it at index 0).
    QSplitter *Body = nullptr;
    TGridModel *Model = nullptr;
    TGridView *gtvGrid = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPane = nullptr;
    QLabel *StatusPaneSearchedDateTime = nullptr;

    // The window's text of a key (its own table, then the data module's).
    QString Tx(const QString &key) const;
    QString TextTable() const { return FTable; }

    // The grid's columns (read-only, no row state); `fit` fits them to the width.
    void SetColumns(const TGridColumns &columns, bool fit);
    bool HasRows() const;

    // Runs a statement and fills the grid from it: every row in the order the
    // database returns it, each model column from the field of the same name
    // (numbers as 32-bit integers, texts as strings, NULL empty). The statement runs
    // on a worker connection with a progress window (ReadReportRows), the window
    // painting meanwhile. No row gives the no-result state; an error is shown and
    // the rows and panes of the last search stay, as after a cancel. True when rows
    // were written.
    bool FillFromQuery(const QString &sql, const QVariantMap &params);
    // The same from several statements read at once, whose results `combine` makes
    // into the rows (fields named as the columns).
    using TCombine = std::function<TReportRows(const QList<TReportRows> &)>;
    bool FillFromStatements(const QList<TReportStatement> &statements, const TCombine &combine);
    // Empty grid, T_SearchNoResultMsg, no searched time.
    void ShowNoResult();
    // "<rows><T_SearchResultMsg>" and the searched time.
    void ShowResult(int rows, const QDateTime &searched);

    // The group and intersection check tree of a report that chooses intersections
    // (left of the grid): built and given the entry selection (SA_ID, TCDV_ID) when the
    // window is first shown; a double click locates the intersection on the main map.
    TLcCheckTree *AddCheckTree();
    TLcCheckTree *Tree() const { return FTree; }
    int SA_ID() const { return FSA_ID; }
    void SetSA_ID(int value) { FSA_ID = value; }
    int TCDV_ID() const { return FTCDV_ID; }
    void SetTCDV_ID(int value) { FTCDV_ID = value; }
    // False, after the box "선택된 교차로가 없습니다.", when no node is checked.
    bool HasCheckedNodes();

    // Enter in the field runs the search (the day pickers and hour boxes).
    void SearchOnEnter(QWidget *field);

    // The day in the proposed export name (the search day of the day reports).
    virtual QDate ExportDay() const { return QDate::currentDate(); }
    QString ProposedExportName() const;

public slots:
    virtual void actSearchExecute() = 0;
    // The save dialog, then the window's writer, then the offer to open the file.
    void actExportExecute();
    void actCloseExecute() { close(); }

protected:
    // Writes the workbook (default: the grid's own export). False when the file is
    // not to be offered for opening; the window has shown why.
    virtual bool WriteExport(const QString &fileName);
    // Captions of the window's own widgets; runs at creation (call FinishCreate) and
    // on a language change.
    virtual void Retranslate() {}
    // Ends the construction of a derived window: texts, captions.
    void FinishCreate();
    void UpdateActions();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;

    QString FTable;
    TWindowCore *FCore = nullptr;
    TLcCheckTree *FTree = nullptr;
    int FSA_ID = 0;
    int FTCDV_ID = 0;
    bool FShownOnce = false;
};
