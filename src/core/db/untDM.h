#pragma once
// The data module: created before any window and alive for the whole run (one
// instance, the global DM). It holds the settings read from the INI file (fields
// G_...), the database settings (FDB, private), the user-interface thread's
// database connection, the logged-in operator, the translated texts (fields T_...)
// and the operator event log writer.
//
// Threads: everything here belongs to the user-interface thread, except
// ConnectionFactory(), whose copy worker threads use to open their own connections.
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "foundation/TypeUnit.h"

class QWidget;
#include "foundation/DbConnection.h"
#include "core/db/LookupAside.h"

// Applies a visual style by name ("Windows", the default, keeps the platform's look).
// An unknown name keeps the current style. No effect without a widget application.
bool ApplyVisualStyle(const QString &themeName);

// ---------------------------------------------------------------------------
// The data module
// ---------------------------------------------------------------------------

// The date and time formats of the console's texts (searched times, export
// names, creation dates): fixed, so that every window writes the same texts
// under every locale of the machine.
struct TFormatSettings
{
    QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    QString LongTimeFormat = QStringLiteral("HH:mm:ss");
    QString LongDateFormat = QStringLiteral("yyyy-MM-dd");
};

class TDM : public QObject
{
    Q_OBJECT
public:
    // appPath: the program folder (default: the executable's folder); programName: the
    // base name of the settings and language files (default: the executable's name).
    explicit TDM(const QString &appPath = QString(), const QString &programName = QString(),
                 QObject *parent = nullptr);
    ~TDM() override;

    // Start-up: LoadConfig, paths and URLs, language, local address, connection and
    // schema check. False when the program cannot go on (no connection or a failed
    // check); the reason has been shown.
    bool DataModuleCreate();
    // Reads the INI file into the fields (writes back empty SIL_FILE / LANGUAGE).
    void LoadConfig();
    // Builds G_APP_PATH, G_APP_PATH_FOR_WEB and the page URLs.
    void BuildPaths();
    // Loads the language file and chooses the language (G_L10N_...).
    bool LoadLanguage();

    QString IniFileName() const;
    QString ProgramName() const { return FProgramName; }
    // Percent-encoding of a folder for page addresses (backslashes become slashes).
    static QString EncodeForWeb(const QString &path);
    // Address of a file under the program folder, e.g. PageUrl("html/main.html").
    QUrl PageUrl(const QString &relative) const;

    // --- database -------------------------------------------------------------
    // The database settings (read-only).
    const TDBInfo &DBInfo() const { return FDB; }
    // The connection of the user-interface thread. A connection found closed is
    // reopened here, before the next statement (silently; still closed on failure).
    QSqlDatabase Con();
    // The connection windows read through: on this thread each of its statements runs
    // on a worker while the window's event loop turns (core/db/AsideConnection.h), so
    // a server that does not answer holds no window; on another thread Con().
    QSqlDatabase ReadCon();
    bool Connected() const;
    // Builds the connections of worker threads from the settings.
    TDBConnectionFactory ConnectionFactory() const;
    // Opens the connection; on failure the box IDS_1 / IDS_2 with the reason.
    bool ConnectDB();
    void DisconnectDB();

    // Schema check: creates the tables and columns an older schema lacks. False after
    // a failure (shown). SchemaStatements() lists the DDL of the last check.
    bool CheckObjects();
    QStringList SchemaStatements() const { return FSchemaStatements; }
    // Whether the schema holds the table (the column). False also when the query
    // fails: *error is cleared first and then tells why (the check stops on it).
    bool IsExistTable(const QString &TableName, QSqlError *error = nullptr);
    bool IsExistColumn(const QString &TableName, const QString &ColumnName, QSqlError *error = nullptr);

    // Error filter of the main connection. A connection-class error means the
    // connection is lost: it is closed and opened again at once and then every
    // second until the server answers (ConnectionLost, the status text).
    // Once the main window exists (SetErrorFilterActive) only the first such error
    // of an outage is to be shown, so that a server that is away brings no storm
    // of boxes. Every other error is shown. True when the error must be shown.
    bool ConError(const QSqlError &error);
    void SetErrorFilterActive(bool active) { FErrorFilterActive = active; }
    bool ErrorFilterActive() const { return FErrorFilterActive; }
    // Shows a database error as an error box (title G_APP_TITLE, detail the error
    // text) unless the filter drops it.
    void ShowDbError(QWidget *owner, const QSqlError &error, const QString &text,
                     const QString &caption);
    // The box of an operation the operator started (a search, a save) that failed:
    // always shown, as the one box of the outage. A lost connection is named by its
    // own text (lostText, default the read's) in place of `text`.
    void ShowOperationError(QWidget *owner, const QSqlError &error, const QString &text,
                            const QString &caption, const QString &lostText = QString());

    // The box of a failed save. A lost connection says that nothing was saved and
    // the edits are kept (lostText, default T_DbLostSaveMsg); a commit whose answer
    // never came asks whether to load the stored data again: true when the operator
    // wants that. Any other failure shows `text` / `caption` (default the save
    // failure's) with the error as detail.
    // A window whose save's outcome stayed unknown (No to loading the stored data)
    // is remembered: when its next save then finds a key stored already (what the
    // earlier save sent was stored after all), the operator is asked again whether
    // to load the stored data, never shown the database's duplicate-key error.
    bool ShowSaveFailure(QWidget *owner, const QString &error, const QSqlError &dbError, bool outcomeUnknown,
                         const QString &text = QString(), const QString &caption = QString());
    // A window's save succeeded: nothing of an earlier unknown outcome is pending.
    void SaveSucceeded(QWidget *owner);
    // Whether the window's last save left its outcome unknown.
    bool SaveOutcomePending(QWidget *owner) const;

    // --- a lost connection ----------------------------------------------------------
    // True from the statement that found the connection lost until it is open again.
    bool ConnectionLost() const { return FLost; }
    // Opens the connection again now when it is lost or closed; true when open.
    bool Reconnect();
    // Whether the server stopped answering (a statement or a connection attempt
    // waited its whole time-out): until the background attempts find it answering
    // again, this thread makes no attempt of its own, so that no action waits for it.
    bool ServerSilent() const { return FSilent; }
    // How long the connection attempt this thread makes at once after a loss may
    // wait for the server (the background attempts wait the settings' time-out).
    static constexpr int QuickConnectSeconds = 1;
    // While the connection is lost, the statements of one action (one turn of the
    // event loop) share one connection attempt: the next is made this long after.
    static constexpr int AttemptPauseMs = 500;
    // A worker connection's statement found the database unreachable: this
    // connection is taken as lost too (closed, and opened again by the background
    // attempts or the next read), as if its own statement had found it; `silent`:
    // the worker waited out its time-out, so this thread makes no attempt of its own
    // either until the background attempts find the server (ServerSilent).
    void WorkerFoundConnectionLost(const QSqlError &error, bool silent = false);
    // A look-up found no server (no connection could be opened, or the server left
    // its question unanswered): until a connection succeeds again (the background
    // attempts find the server), look-ups fail at once with this error
    // (ReadAside) and event rows are kept without a wait, so that an outage costs
    // one wait, not one per command.
    void NoServerFound(const QSqlError &error);
    bool NoServer() const { return FNoServerError.isValid(); }
    QSqlError NoServerError() const { return FNoServerError; }
    // A quick ask found the server answering again before the background attempts
    // did: the outage is no longer remembered as one without a server, and this
    // thread's next statement opens the connection again.
    void ServerAnswered()
    {
        FNoServerError = QSqlError();
        FSilent = false;
    }
    // A window waits for a read on a worker while this thread's event loop turns
    // (Begin/End in pairs, nested): the event rows an outage kept back, due once the
    // connection is open again, are written after it has ended and only if it found
    // the server answering, so that this thread does not wait meanwhile for a server
    // that the read may find silent.
    void BeginAsideWait() { ++FAsideWaits; }
    void EndAsideWait();
    // A read (search, lookup, load) on Con(): when it fails because the connection
    // was lost, the connection is opened again and the read runs once more on it.
    // False with the error (a closed connection's "database not open" included).
    using TReadWork = std::function<bool(QSqlDatabase db, QSqlError *error)>;
    bool RunRead(const TReadWork &work, QSqlError *error = nullptr);
    // Runs the caller's prepared read; when the connection was lost, the same
    // statement with the same values runs once more on the new connection (into
    // `query`). False with the error, "database not open" included.
    bool ExecPrepared(QSqlQuery &query, QSqlError *error = nullptr);
    // A prepared read: prepares `sql` on Con() into `query`, binds `params` (named
    // ":NAME" values that the text holds) and runs it, through RunRead.
    bool ExecRead(QSqlQuery &query, const QString &sql, const QVariantMap &params, QSqlError *error = nullptr);
    // An operation that shows its own box for a lost connection (a window's search)
    // runs its reads between these: ShowDbError keeps a lost connection's error
    // instead of showing it, and EndQuietLoss returns it (invalid when none).
    // ShowOperationError keeps it the same way.
    void BeginQuietLoss() { ++FQuietLoss; }
    QSqlError EndQuietLoss();
    // An operation of several reads (a window's load of all its grids): a lost
    // connection that any of them finds is shown in one box (ShowOperationError
    // with `text` / `caption`) when the outermost such operation ends.
    void RunAsOneOperation(QWidget *owner, const std::function<void()> &work, const QString &text,
                           const QString &caption);
    // The status bar's text of the connection: lost while it is away, restored
    // for RestoredShownMs after it came back (connectionStateChanged tells when it
    // clears); empty before any loss and after that.
    static constexpr int RestoredShownMs = 10000;
    QString ConnectionStatusText() const;
    // Milliseconds before the next background attempt of an outage (0 at once).
    int ReconnectDelay() const;

    // Appends one row to SCS_L_USERCONTROL, with the time it was asked for (the
    // console's clock, the same for every row), on a worker of its own while the
    // window's event loop turns (ReadAside's way): a server that does not answer
    // holds no window. False when the row could not be written: it is not dropped
    // but kept, and written once its table answers (the connection open again, or
    // the table usable again: tried every KeptRetryMs, on the worker), in the order
    // asked; at most MaxPendingEvents wait, the oldest go first. Without a server
    // (NoServer) the row is kept at once. A row kept is said by EventRowKept.
    bool WriteEventControl(const QString &UserID, int EventID, int EventValue, int CtlKind,
                           bool CtlAll, int CtlTargetNo, const QString &RtnStr);
    static constexpr int MaxPendingEvents = 1000;
    static constexpr int KeptRetryMs = 3000;
    // Whether event rows are kept or being written (tests wait for none).
    bool EventRowsPendingForTest() const { return !FPendingEvents.isEmpty() || FPendingRunning; }
    // The box of event rows kept back after their commands went out: a lost
    // connection ("the database did not answer") or another failure of the
    // table, both saying that the command went out and its row is kept.
    void ShowEventRowKept(QWidget *owner, const QSqlError &error);
    // Runs the caller's prepared query and moves to its first row. True when a row
    // exists; False for an empty result or an error (shown: IDS_5 / IDS_4).
    bool QueryOpen(QSqlQuery &Query, QWidget *owner = nullptr);
    // Runs a statement; on error the same box as QueryOpen. True on success.
    bool ExecSQL(QSqlQuery &Query, QWidget *owner = nullptr);
    // The statement of WriteEventControl for a database type (`at`: the row's time
    // is bound as :CTL_CREDATE, for a row written after it waited).
    static QString WriteEventControlSql(TDBType type, bool at = false);
    // A new query on ReadCon().
    QSqlQuery NewQuery();

    // --- language ---------------------------------------------------------------
    // Text of the data module's table ([TDM]) in the active language.
    QString Text(const QString &key) const;
    // Copies the translated texts (T_..., G_APP_TITLE) from the [TDM] table.
    void UpdateStrings();
    // The T_ fields and their keys (for checks and tests).
    QList<QPair<QString, QString *>> TranslatedFields();
    // Those with a name of their own (TranslatedFields adds the numbered database errors).
    QList<QPair<QString, QString *>> NamedTextFields();

    // --- configuration read from the INI file at start ---------------------------
    bool G_SERVER_BIGENDIAN = false;
    QString G_HOST;
    int G_RC_CTRL_PORT = 12000;
    int G_RC_MNTR_PORT = 12000;
    int G_RC_MNTR_PERIOD = 1000;        // ms
    int G_RC_MNTR_RETRYPERIOD = 10000;  // ms
    int G_DB_CONNECTION_TIMEOUT = 3000; // ms (the driver gets seconds)
    int G_CONNECTION_TIMEOUT = 3000;    // ms, centre-server connect time-out
    int G_READ_TIMEOUT = 5000;          // ms, centre-server read time-out
    bool G_ORA_FUNC = true;
    bool G_NODE_VISIBLE = true;
    bool G_LINK_VISIBLE = true;
    bool G_TFDT_VISIBLE = true;
    bool G_TCDV_VISIBLE = true;
    bool G_SA_VISIBLE = true;
    bool G_LC_VISIBLE = true;
    bool G_MVMT_VISIBLE = true;
    QString G_THEME_NAME = QStringLiteral("Windows");
    TLCMoniteringOption G_LC_MNTR_OPTION = lcmoMulti;
    bool G_ADMIN_MODE = false;
    TMapBounds G_MAP_BOUNDS;
    qint8 G_NODE_MAXZOOM_OFFSET = 4;
    qint8 G_LINK_MAXZOOM_OFFSET = 4;
    qint8 G_LC_MAXZOOM_OFFSET = 5;
    qint8 G_SA_MAXZOOM_OFFSET = 5;
    qint8 G_TCDV_MAXZOOM_OFFSET = 4;
    qint8 G_TFDT_MAXZOOM_OFFSET = 4;
    qint8 G_MVMT_MAXZOOM_OFFSET = 4;
    qint8 G_MARKER_MAXZOOM_OFFSET = 4;
    QString G_L10N_SIL_FILE;
    QString G_L10N_LANGUAGE;
    QString G_TILE_URL;
    QString G_MAP_NAME = QStringLiteral("OSM");
    int G_MAP_MAX_ZOOM = 19;
    int G_APP_CTRL_PORT = 12022;
    bool G_GEOMETRY_FUNC = true;

    // --- derived and fixed --------------------------------------------------------
    QString G_EXCEL_PATH;          // empty: the desktop's default program opens files
    QString G_APP_PATH;            // program folder, with a trailing "/"
    QString G_APP_PATH_FOR_WEB;
    QString G_URL;                 // html/main.html
    QString G_MIN_URL;             // html/min.html
    QString G_EDITOR_URL;          // html/mvmt_editor.html
    QString G_MONITOR_URL;         // html/lc_monitoring.html
    QString G_LOCATION_URL;        // html/location.html
    QString G_NODE_EDITOR_URL;     // html/node_editor[.eng].html
    QString G_LINK_EDITOR_URL;     // html/link_editor.html
    QString G_TFDT_EDITOR_URL;     // html/tfdt_editor[.eng].html
    QString G_OVIK_EDITOR_URL;     // html/ovik_editor.html
    QString G_DEFAULT_URL = QStringLiteral("about:blank");
    TFormatSettings FS;            // format settings of dates in queries and reports
    QString G_LOCAL_IP;
    QString G_APP_TITLE;           // strAPP_TITLE

    // --- filled by other windows --------------------------------------------------
    ST_USER G_APP_USER;
    QString G_MAP_INIT_LAT;
    QString G_MAP_INIT_LNG;
    QString G_MAP_INIT_ZOOM;
    int G_MVMT_SIZE = 10;
    int G_MINIMAP_WIDTH = 250;
    int G_MINIMAP_HEIGHT = 250;
    int G_MINIMAP_ZOOM_LEVEL = 5;
    QString G_NodeGeoJson;
    QString G_LinkGeoJson;
    bool G_APP_SERVER = false;
    QString G_BRT_SERVER;
    int G_BRT_MNTR_PERIOD = 0;
    QString G_WAS_SERVER;
    int G_WAS_PORT = 0;
    int G_WAS_MNTR_PERIOD = 0;

    // --- translated texts (UpdateStrings) -----------------------------------------
    // code-to-text words
    QString T_OVERSAT_1, T_OVERSAT_0, T_POWER_FAIL_1, T_POWER_FAIL_0, T_COMM_FAIL_1,
        T_COMM_FAIL_0, T_DUAL, T_SINGLE, T_ON, T_OFF, T_CONFLICT_1, T_CONFLICT_0,
        T_LIGHT_OUT_1, T_LIGHT_OUT_0, T_FLASH_1, T_FLASH_0, T_ERROR, T_NORMAL,
        T_APPLY_STATUS_1, T_APPLY_STATUS_0, T_LOCK_STATUS1_1, T_LOCK_STATUS1_0,
        T_LOCK_STATUS2_1, T_LOCK_STATUS2_0, T_DB_READONLY_1, T_DB_READONLY_0,
        T_TURN_LEFT_1, T_TURN_LEFT_0, T_ENABLE, T_DISABLE, T_DOOR_OPEN_1, T_DOOR_OPEN_0,
        T_SPILLBACK_PERM_1, T_SPILLBACK_PERM_0, T_SPILLBACK_CTRL_MODE_1,
        T_SPILLBACK_CTRL_MODE_0, T_SPILLBACK_PHASE_END_1, T_SPILLBACK_PHASE_END_0,
        T_DEFINED_0, T_DEFINED_1, T_TRC_CONTROL_0, T_TRC_CONTROL_1;
    QString T_LC_STATUS_COMM_FAIL, T_LC_STATUS_CENTER_MODE, T_LC_STATUS_LOCAL_MODE,
        T_LC_STATUS_FAIL, T_LC_STATUS_TRANSE, T_LC_STATUS_FLASH, T_LC_STATUS_LIGHT_OFF,
        T_LC_STATUS_MAN_OPR, T_LC_STATUS_MAN_FLASH, T_LC_STATUS_MAN_LIGHT_OFF,
        T_LC_STATUS_PAHSE_HOLD, T_LC_STATUS_SCU_MODE, T_LC_STATUS_PPC_MODE;
    QString T_LC_OPRMODE_SCU_FIXCYCLE, T_LC_OPRMODE_NOACT_OFFLINE, T_LC_OPRMODE_ACT_OFFLINE,
        T_LC_OPRMODE_HALF_ACT, T_LC_OPRMODE_ACT_ONLINE, T_LC_OPRMODE_NOACT_ONLINE,
        T_LC_OPRMODE_SCU_FIXCYCLE_2, T_LC_OPRMODE_NOACT_OFFLINE_2, T_LC_OPRMODE_ACT_OFFLINE_2,
        T_LC_OPRMODE_HALF_ACT_2, T_LC_OPRMODE_ACT_ONLINE_2, T_LC_OPRMODE_NOACT_ONLINE_2;
    QString T_LC_FLASH_CAUSE_POWERON, T_LC_FLASH_CAUSE_NORMAL, T_LC_FLASH_CAUSE_PPSW,
        T_LC_FLASH_CAUSE_CONFLICT, T_LC_FLASH_CAUSE_DBERR, T_LC_FLASH_CAUSE_LIGHTOFF;
    QString T_GENERAL, T_SPECIAL1, T_SPECIAL2, T_SPECIAL3, T_SPECIAL4, T_SPECIAL5, T_PED,
        T_3COLOR, T_4COLOR;
    // window titles and the missing-value word
    QString T_NotExist, T_SaSTitle, T_TcdvSTitle, T_UserSTitle, T_TfdtSTitle, T_LinkSTitle;
    // search and selection
    QString T_SearchPeriodMsg, T_SearchPeriodCaption, T_SearchNoResultMsg, T_SearchResultMsg,
        T_SelectIntMsg, T_SelectIntCaption, T_SelectGroupMsg, T_SelectGroupCaption,
        T_SelectDetMsg, T_SelectDetCaption;
    // search types of the history and statistics windows
    QString T_SRCHTYPE_SA, T_SRCHTYPE_SA_ALL, T_SRCHTYPE_SA_ALL_CURRENT, T_SRCHTYPE_TCDV,
        T_SRCHTYPE_TCDV_ALL, T_SRCHTYPE_TCDV_SA, T_SRCHTYPE_TCDV_SA_CURRENT,
        T_SRCHTYPE_TCDV_ALL_CURRENT, T_SRCHTYPE_TFDT_TCDV, T_SRCHTYPE_TFDT_ALL,
        T_SRCHTYPE_USER, T_SRCHTYPE_USER_ALL, T_SRCHTYPE_TCDV_RESULT, T_SRCHTYPE_TCDV_REQUEST,
        T_SRCHTYPE_TCDV_TRC, T_SRCHTYPE_TCDV15MINTRAFFIC, T_SRCHTYPE_TCDVHOURLYTRAFFIC,
        T_SRCHTYPE_TCDVDAILYTRAFFIC, T_SRCHTYPE_TCDVMONTHLYTRAFFIC,
        T_SRCHTYPE_TCDVYEARLYTRAFFIC, T_SRCHTYPE_TFDT15MINTRAFFIC,
        T_SRCHTYPE_TFDTHOURLYTRAFFIC, T_SRCHTYPE_TFDTDAILYTRAFFIC,
        T_SRCHTYPE_TFDTMONTHLYTRAFFIC, T_SRCHTYPE_TFDTYEARLYTRAFFIC;
    // exchange texts of the centre-server threads
    QString T_UpDn1, T_UpDn2, T_UpDn3, T_UpDn4, T_UpDn5, T_UpDn6, T_UpDn7, T_UpDn8, T_UpDn9,
        T_UpDn10, T_UpDn11, T_UpDn12, T_UpDn13, T_UpDn14, T_UpDn15, T_UpDn16, T_UpDn17,
        T_UpDn18, T_UpDn19, T_UpDn20, T_UpDn21, T_UpDn22, T_UpDn23, T_UpDn24;
    // dialog captions and common messages (T_FailCountMsg, T_ValidationCountMsg:
    // "%d" format; T_ProcessDoneMsg: "%s" format)
    QString T_Confirm, T_CheckRequiredField, T_DuplicateDataMsg, T_DuplicateMsg,
        T_FileOpenCaption, T_FileOpenMsg, T_MapViewCheckUrlMsg, T_MapViewLoadFailCpation,
        T_SaveSuccessMsg, T_SaveSuccessCaption, T_SaveFailMsg, T_SaveFailCaption,
        T_SaveQryMsg, T_SaveQryCaption, T_ValidationCaption, T_DialogCaption,
        T_QueryFailMsg, T_QueryFailCaption, T_CancelCaption, T_CloseCaption,
        T_FailCountMsg, T_ValidationCountMsg, T_SendDoneMsg, T_ProcessDoneMsg;
    QString T_SAVEDIALOG_FILTER; // "...(*.xlsx)|*.xlsx"
    QString T_DB_ERROR[41];      // T_DB_ERROR_01 .. _40 at [1] .. [40]

signals:
    // After UpdateStrings ran for a new language.
    void stringsUpdated();
    // The connection was found lost (lost true) or is open again (false).
    void connectionStateChanged(bool lost);

private:
    void ConnectionLostFound(QSqlDatabase &db, const QSqlError &error);
    bool OpenAgain(bool quick);
    // A statement that failed as lost after this long waited for a silent server.
    static int SilentAfterMs() { return kDbStatementTimeoutSeconds * 1000 - 500; }
    void ScheduleReconnect();
    void ReconnectTick();
    // The background attempts end: the one under way gives up its wait for the
    // server and is waited for (the console ends).
    void StopProbe();
    void Restored();
    void siLangChangeLanguage(int language);
    void ReadDBSettings();
    bool RunSchemaStatement(const QString &sql, QSqlError *error);
    // How long a change of the schema waits for a table another session holds (a
    // history list's snapshot) before it gives up.
    static constexpr int SchemaLockWaitSeconds = 3;

    QString FAppPath;
    QString FProgramName;
    TDBInfo FDB;
    QString FConName;
    bool FConnectedOnce = false;
    bool FErrorFilterActive = false;
    // An outage: lost since, whether its one box was shown, the back-off step, and
    // whether the status text says that the connection is back (for a while).
    bool FLost = false;
    bool FOutageBoxShown = false;
    bool FRestoredShown = false;
    QTimer *FRestoredTimer = nullptr;
    int FBackoffStep = 0;
    QElapsedTimer FLastAttempt;
    QTimer *FReconnectTimer = nullptr;
    bool FProbeRunning = false;
    // The background attempt under way (it deletes itself once ended) and its stop.
    QPointer<QThread> FProbe;
    std::shared_ptr<std::atomic<bool>> FProbeStop;
    // Counts the outages: a background attempt's answer belongs to the outage it
    // was made in (one that found the server before it stopped again is stale).
    int FOutage = 0;
    // Event rows a lost connection kept out, to be written once it is back.
    struct TPendingEvent
    {
        QString UserID;
        int EventID = 0;
        int EventValue = 0;
        int CtlKind = 0;
        bool CtlAll = false;
        int CtlTargetNo = 0;
        QString RtnStr;
        QDateTime At; // invalid: now
    };
    QList<TPendingEvent> FPendingEvents;
    bool WriteEventRow(const TPendingEvent &row);
    void KeepEventRow(const TPendingEvent &row);
    void EventRowKept(const QSqlError &error);
    void WritePendingEvents();
    void PendingEventsWritten(int written, const TAsideOutcome &out, int outage);
    QDateTime NextEventTime();
    QDateTime FLastEventTime;
    bool FPendingRunning = false;
    QTimer *FPendingRetry = nullptr;
    QSqlError FNoServerError;
    int FAsideWaits = 0;
    bool FPendingAfterAside = false; // the kept rows' write waits for the read aside
    bool FSilent = false;
    QList<QPointer<QWidget>> FUnknownOutcome;
    int FQuietLoss = 0;
    QSqlError FQuietLost;
    QStringList FSchemaStatements;
};

// The one data module of the program (created by the start-up sequence).
extern TDM *DM;
