#include "core/db/untDM.h"

#include <QApplication>
#include <QAtomicInt>
#include <QStyle>
#include <QStyleFactory>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSqlDriver>
#include <QSet>
#include <QSqlRecord>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTcpSocket>
#include <QDeadlineTimer>
#include <QWidget>

#include "foundation/DbRights.h"
#include "foundation/IniFile.h"
#include "foundation/QuorvalCipher.h"
#include "foundation/WorkerThreads.h"
#include "foundation/LinkGeometry.h"
#include "core/db/AccountRights.h"
#include "core/db/AsideConnection.h"
#include "core/grid/GridSave.h"
#include "core/progress/WindowWait.h"
#include "core/progress/WorkerJob.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"

TDM *DM = nullptr;


bool ApplyVisualStyle(const QString &themeName)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    if (themeName.isEmpty() || themeName.compare(QLatin1String("Windows"), Qt::CaseInsensitive) == 0)
        return true; // the platform's own look
    const QStringList keys = QStyleFactory::keys();
    for (const QString &k : keys) {
        if (k.compare(themeName, Qt::CaseInsensitive) == 0) {
            QApplication::setStyle(k);
            return true;
        }
    }
    qWarning("visual style \"%s\" does not exist; the current style stays", qPrintable(themeName));
    return false;
}

namespace {

// Whether the server greets a new connection within the connection time-out of
// `factory` (MariaDB speaks first; another server, or one without an address, is
// taken as greeting: its connection is opened and waited for). False at once when
// `stop` is set meanwhile.
bool ServerGreets(const TDBConnectionFactory &factory, const std::atomic<bool> &stop)
{
    const TDBConnectionParams p = factory.Params();
    if (factory.DBInfo().DBType != dtMariaDB || p.HostName.isEmpty() || p.Port <= 0)
        return true;
    QTcpSocket socket;
    socket.connectToHost(p.HostName, quint16(p.Port));
    QDeadlineTimer deadline(qint64(qMax(1, factory.TimeoutSecondsForTest())) * 1000);
    constexpr int slice = 100;
    while (!stop && !deadline.hasExpired()) {
        if (socket.state() != QAbstractSocket::ConnectedState) {
            if (!socket.waitForConnected(slice) && socket.state() == QAbstractSocket::UnconnectedState)
                return false; // refused
            continue;
        }
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(slice))
            return true;
        if (socket.state() != QAbstractSocket::ConnectedState)
            return false;
    }
    return false;
}

} // namespace

// ===========================================================================
// The data module
// ===========================================================================

TDM::TDM(const QString &appPath, const QString &programName, QObject *parent)
    : QObject(parent)
{
    FAppPath = appPath.isEmpty() ? QCoreApplication::applicationDirPath() : appPath;
    FProgramName = programName;
    if (FProgramName.isEmpty())
        FProgramName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (FProgramName.isEmpty())
        FProgramName = QStringLiteral("signal-console");
    FConName = QStringLiteral("DM_Con_%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
    FReconnectTimer = new QTimer(this);
    FReconnectTimer->setSingleShot(true);
    connect(FReconnectTimer, &QTimer::timeout, this, &TDM::ReconnectTick);
    FPendingRetry = new QTimer(this);
    FPendingRetry->setSingleShot(true);
    FPendingRetry->setInterval(KeptRetryMs);
    connect(FPendingRetry, &QTimer::timeout, this, [this] { WritePendingEvents(); });
    FRestoredTimer = new QTimer(this);
    FRestoredTimer->setSingleShot(true);
    FRestoredTimer->setInterval(RestoredShownMs);
    connect(FRestoredTimer, &QTimer::timeout, this, [this] {
        if (FLost || !FRestoredShown)
            return;
        FRestoredShown = false;
        emit connectionStateChanged(false);
    });
    // Every statement that finds this connection lost reports it here
    // (RunInTransaction, the filters below); the user-interface thread owns it.
    SetConnectionLostHandler(FConName, [this](QSqlDatabase &db, const QSqlError &error) {
        if (QThread::currentThread() == thread())
            ConnectionLostFound(db, error);
    });
    BuildPaths();
    connect(TsiLangDispatcher::instance(), &TsiLangDispatcher::languageChanged, this,
            &TDM::siLangChangeLanguage);
}

TDM::~TDM()
{
    StopProbe();
    SetConnectionLostHandler(FConName, {});
    if (QSqlDatabase::contains(FConName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(FConName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(FConName);
    }
    if (DM == this)
        DM = nullptr;
}

QString TDM::IniFileName() const
{
    return QDir(FAppPath).filePath(FProgramName + QStringLiteral(".ini"));
}

bool TDM::DataModuleCreate()
{
    LoadConfig();
    BuildPaths();
    LoadLanguage();

    // This computer's IPv4 address (no name look-up: the interfaces are asked).
    G_LOCAL_IP = QStringLiteral("Unkown");
    QString loopback;
    const auto addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : addresses) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        if (a.isLoopback()) {
            if (loopback.isEmpty())
                loopback = a.toString();
            continue;
        }
        G_LOCAL_IP = a.toString();
        loopback.clear();
        break;
    }
    if (!loopback.isEmpty())
        G_LOCAL_IP = loopback;

    if (!ConnectDB())
        return false;
    CheckAccountRights();
    return CheckObjects();
}

namespace {

// The rights of the console's account on its schema, each with the key of the text
// that tells which features need it.
const QList<QPair<QString, QString>> &NeededRights()
{
    static const QList<QPair<QString, QString>> rights{
        {QStringLiteral("SELECT"), QStringLiteral("strRightForSelect")},
        {QStringLiteral("INSERT"), QStringLiteral("strRightForInsert")},
        {QStringLiteral("UPDATE"), QStringLiteral("strRightForUpdate")},
        {QStringLiteral("DELETE"), QStringLiteral("strRightForDelete")},
        {QStringLiteral("CREATE TEMPORARY TABLES"), QStringLiteral("strRightForTemporary")},
    };
    return rights;
}

} // namespace

QStringList MissingAccountRights(QSqlDatabase db, QSqlError *error)
{
    if (error)
        *error = QSqlError();
    if (!db.isOpen() || !db.driverName().startsWith(QLatin1String("QMYSQL")))
        return {};
    // The account's own rights (and those of its enabled roles): on the server, on
    // the schema (a grant's schema name is a pattern), and on every table of the
    // schema.
    static const QString grantee = QStringLiteral(
        " (GRANTEE = CONCAT('''', SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''', SUBSTRING_INDEX(CURRENT_USER(), '@', -1), '''')"
        " OR GRANTEE IN (SELECT CONCAT('''', ROLE_NAME, '''') FROM information_schema.ENABLED_ROLES)) ");
    const QString sql = QStringLiteral("SELECT PRIVILEGE_TYPE FROM information_schema.USER_PRIVILEGES WHERE") + grantee
        + QStringLiteral(" UNION SELECT PRIVILEGE_TYPE FROM information_schema.SCHEMA_PRIVILEGES WHERE") + grantee
        + QStringLiteral(" AND DATABASE() LIKE TABLE_SCHEMA"
                         " UNION SELECT PRIVILEGE_TYPE FROM information_schema.TABLE_PRIVILEGES WHERE")
        + grantee
        + QStringLiteral(" AND TABLE_SCHEMA = DATABASE() GROUP BY PRIVILEGE_TYPE HAVING COUNT(DISTINCT TABLE_NAME) >= "
                         " (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"
                         " AND TABLE_TYPE = 'BASE TABLE')");
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = StatementError(q);
        return {};
    }
    QSet<QString> held;
    while (q.next())
        held.insert(q.value(0).toString().trimmed().toUpper());
    QStringList missing;
    for (const auto &r : NeededRights())
        if (!held.contains(r.first))
            missing << r.first;
    return missing;
}

bool CheckAccountRights()
{
    if (!DM || DM->DBInfo().DBType != dtMariaDB || !DM->Connected())
        return true;
    const QStringList missing = MissingAccountRights(DM->Con());
    if (missing.isEmpty())
        return true;
    QStringList lines;
    for (const auto &r : NeededRights())
        if (missing.contains(r.first))
            lines << QStringLiteral("%1: %2").arg(r.first, DM->Text(r.second));
    ShowMsgDlg(nullptr, DM->G_APP_TITLE,
               DM->Text(QStringLiteral("strRightsMissingMsg"))
                       .arg(QString(DM->DBInfo().UserID), QString(DM->DBInfo().DBName))
                   + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')),
               DM->Text(QStringLiteral("strRightsMissingCaption")), QString(), mkWarning);
    return false;
}

QString RightMissingText(const QSqlError &error, const QString &assumed)
{
    QString right;
    if (!DbRightMissing(error, &right, assumed))
        return {};
    const auto text = [](const QString &key) { return TsiLangDispatcher::instance()->Text(QStringLiteral("TDM"), key); };
    return right.isEmpty() ? text(QStringLiteral("strRightMissingSchemaMsg"))
                           : text(QStringLiteral("strRightMissingMsg")).arg(right);
}

void TDM::ReadDBSettings()
{
    TIniFile ini(IniFileName());
    FDB = ::ReadDBSettings(ini, &G_ORA_FUNC);
    // The settings hold the database password: made their owner's only at start (the
    // data module reads them once, then), as every rewrite makes them, and said once.
    // A file of another account keeps its mode: only its owner can change it.
    QString mode;
    if (QFile::exists(ini.FileName()) && !PasswordKeyFileIsPrivate(ini.FileName(), &mode)) {
        if (QFile::setPermissions(ini.FileName(), QFile::ReadOwner | QFile::WriteOwner))
            qWarning("settings file %s holds the database password and was readable by others (mode %s); "
                     "it is made readable by its owner only (mode 0600)",
                     qPrintable(QDir::toNativeSeparators(ini.FileName())), qPrintable(mode));
        else
            qWarning("settings file %s holds the database password and is readable by others (mode %s); "
                     "make it readable by its owner only (chmod 600)",
                     qPrintable(QDir::toNativeSeparators(ini.FileName())), qPrintable(mode));
    }
}

void TDM::LoadConfig()
{
    TIniFile ini(IniFileName());
    const QString env = QStringLiteral("COM-ENV");

    G_SERVER_BIGENDIAN = ini.ReadBool(env, "RC_BIG_ENDIAN", false);
    G_HOST.clear();
    const QString url = ini.ReadString(env, "RC_URL", "");
    if (!url.isEmpty())
        G_HOST = GetIPFromHost(url);
    if (G_HOST.trimmed().isEmpty())
        G_HOST = ini.ReadString(env, "RC_IP", "");
    G_CONNECTION_TIMEOUT = 3000;
    G_READ_TIMEOUT = 5000;
    G_RC_CTRL_PORT = ini.ReadInteger(env, "RC_CTRL_PORT", 12000);
    G_RC_MNTR_PORT = ini.ReadInteger(env, "RC_MNTR_PORT", 12000);
    G_RC_MNTR_PERIOD = ini.ReadInteger(env, "RC_MNTR_PERIOD", 1) * 1000;
    G_RC_MNTR_RETRYPERIOD = ini.ReadInteger(env, "RC_MNTR_RETRYPERIOD", 10) * 1000;
    G_DB_CONNECTION_TIMEOUT = ini.ReadInteger(env, "DB_CONNECTION_TIMEOUT", 3) * 1000;

    ReadDBSettings();

    G_EXCEL_PATH.clear(); // the desktop's default program opens workbooks

    G_NODE_VISIBLE = ini.ReadBool(env, "NODE_VISIBLE", true);
    G_LINK_VISIBLE = ini.ReadBool(env, "LINK_VISIBLE", true);
    G_TFDT_VISIBLE = ini.ReadBool(env, "TFDT_VISIBLE", true);
    G_TCDV_VISIBLE = ini.ReadBool(env, "TCDV_VISIBLE", true);
    G_SA_VISIBLE = ini.ReadBool(env, "SA_VISIBLE", true);
    G_LC_VISIBLE = ini.ReadBool(env, "LC_VISIBLE", true);
    G_MVMT_VISIBLE = ini.ReadBool(env, "MVMT_VISIBLE", true);
    G_THEME_NAME = ini.ReadString(env, "THEME_NAME", "Windows");
    ApplyVisualStyle(G_THEME_NAME);

    G_LC_MNTR_OPTION = ini.ReadInteger(env, "LC_MNTR_OPTION", 1) == 0 ? lcmoSingle : lcmoMulti;
    G_ADMIN_MODE = ini.ReadInteger(env, "ADMIN_MODE", 0) == 1;

    G_MAP_BOUNDS.FSouth = ini.ReadString("MAP_BOUNDS", "SOUTH", "");
    G_MAP_BOUNDS.FWest = ini.ReadString("MAP_BOUNDS", "WEST", "");
    G_MAP_BOUNDS.FNorth = ini.ReadString("MAP_BOUNDS", "NORTH", "");
    G_MAP_BOUNDS.FEast = ini.ReadString("MAP_BOUNDS", "EAST", "");

    const QString map = QStringLiteral("MAP");
    G_NODE_MAXZOOM_OFFSET = qint8(ini.ReadInteger(map, "NODE_MAXZOOM_OFFSET", 4));
    G_LINK_MAXZOOM_OFFSET = qint8(ini.ReadInteger(map, "LINK_MAXZOOM_OFFSET", 4));
    G_LC_MAXZOOM_OFFSET = qint8(ini.ReadInteger(map, "LC_MAXZOOM_OFFSET", 5));
    G_SA_MAXZOOM_OFFSET = qint8(ini.ReadInteger(map, "SA_MAXZOOM_OFFSET", 5));
    G_TCDV_MAXZOOM_OFFSET = qint8(ini.ReadInteger(map, "TCDV_MAXZOOM_OFFSET", 4));
    G_TFDT_MAXZOOM_OFFSET = qint8(ini.ReadInteger(map, "TFDT_MAXZOOM_OFFSET", 4));
    G_MVMT_MAXZOOM_OFFSET = qint8(ini.ReadInteger(map, "G_MVMT_MAXZOOM_OFFSET", 4));
    G_MARKER_MAXZOOM_OFFSET = qint8(ini.ReadInteger(map, "G_MARKER_MAXZOOM_OFFSET", 4));

    G_L10N_SIL_FILE = ini.ReadString("L10N", "SIL_FILE", "");
    // The language as one word whatever its case ("korean", "ENGLISH"): every reader
    // of G_L10N_LANGUAGE (texts, pages, grids, the map) sees "Korean" or "English".
    const QString language = ini.ReadString("L10N", "LANGUAGE", "");
    bool knownLanguage = true;
    G_L10N_LANGUAGE = language.isEmpty()
        ? QString()
        : TsiLangDispatcher::LanguageName(TsiLangDispatcher::LanguageFromName(language, &knownLanguage));
    if (!knownLanguage)
        qWarning("settings file %s: [L10N] LANGUAGE=%s is neither Korean nor English; the console runs in Korean",
                 qPrintable(QDir::toNativeSeparators(ini.FileName())), qPrintable(language));

    QString tile = ini.ReadString(env, "TILE_URL", "../tiles");
    if (tile.endsWith(QLatin1Char('/')))
        tile.chop(1);
    G_TILE_URL = tile + QStringLiteral("/{z}/{x}/{y}.png");
    G_MAP_NAME = ini.ReadString(env, "MAP_NAME", "OSM").toUpper();
    static const QStringList smallZoomMaps = {"DAUM", "NAVER", "BAROEMAP", "DAWULMAP", "GBMAP"};
    G_MAP_MAX_ZOOM = smallZoomMaps.contains(G_MAP_NAME) ? 13 : 19;

    if (G_L10N_SIL_FILE.isEmpty()) {
        G_L10N_SIL_FILE = FProgramName + QStringLiteral(".sil");
        ini.WriteString("L10N", "SIL_FILE", G_L10N_SIL_FILE);
    }
    if (G_L10N_LANGUAGE.isEmpty()) {
        G_L10N_LANGUAGE = QStringLiteral("Korean");
        ini.WriteString("L10N", "LANGUAGE", G_L10N_LANGUAGE);
    }

    G_APP_CTRL_PORT = ini.ReadInteger(env, "APP_CTRL_PORT", 12022);
    G_GEOMETRY_FUNC = ini.ReadBool(env, "GEOMETRY_FUNC", true);
}

QString TDM::EncodeForWeb(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QString special = QStringLiteral("*<>#%\"{}|\\^[]`+");
    QString out;
    const QList<uint> ucs = p.toUcs4();
    for (const uint u : ucs) {
        const char32_t cp = char32_t(u);
        const QString ch = QString::fromUcs4(&cp, 1);
        if (u <= 32 || u >= 128 || special.contains(ch)) {
            for (const char b : ch.toUtf8())
                out += QStringLiteral("%%1").arg(uchar(b), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += ch;
        }
    }
    return out;
}

QUrl TDM::PageUrl(const QString &relative) const
{
    return QUrl::fromLocalFile(G_APP_PATH + relative);
}

void TDM::BuildPaths()
{
    G_APP_PATH = QDir::cleanPath(QFileInfo(FAppPath).absoluteFilePath());
    if (!G_APP_PATH.endsWith(QLatin1Char('/')))
        G_APP_PATH += QLatin1Char('/');
    G_APP_PATH_FOR_WEB = EncodeForWeb(G_APP_PATH);
    auto page = [this](const QString &rel) {
        return PageUrl(rel).toString(QUrl::FullyEncoded);
    };
    const QString suffix = G_L10N_LANGUAGE == QLatin1String("Korean") ? QString()
                                                                      : QStringLiteral(".eng");
    G_URL = page(QStringLiteral("html/main.html"));
    G_MIN_URL = page(QStringLiteral("html/min.html"));
    G_EDITOR_URL = page(QStringLiteral("html/mvmt_editor.html"));
    G_MONITOR_URL = page(QStringLiteral("html/lc_monitoring.html"));
    G_LOCATION_URL = page(QStringLiteral("html/location.html"));
    G_NODE_EDITOR_URL = page(QStringLiteral("html/node_editor%1.html").arg(suffix));
    G_LINK_EDITOR_URL = page(QStringLiteral("html/link_editor.html"));
    G_TFDT_EDITOR_URL = page(QStringLiteral("html/tfdt_editor%1.html").arg(suffix));
    G_OVIK_EDITOR_URL = page(QStringLiteral("html/ovik_editor.html"));
    G_DEFAULT_URL = QStringLiteral("about:blank");
}

bool TDM::LoadLanguage()
{
    TsiLangDispatcher *d = TsiLangDispatcher::instance();
    const bool loaded = d->LoadFromFile(G_APP_PATH + QStringLiteral("res/") + G_L10N_SIL_FILE);
    const int lang = TsiLangDispatcher::LanguageFromName(G_L10N_LANGUAGE);
    if (d->ActiveLanguage() != lang)
        d->SetActiveLanguage(lang); // runs UpdateStrings through the change event
    else
        siLangChangeLanguage(lang);
    return loaded;
}

QString TDM::Text(const QString &key) const
{
    return TsiLangDispatcher::instance()->Text(QStringLiteral("TDM"), key);
}

QList<QPair<QString, QString *>> TDM::TranslatedFields()
{
    QList<QPair<QString, QString *>> f = NamedTextFields();
    for (int i = 1; i <= 40; ++i)
        f.append({QStringLiteral("strDB_ERROR_%1").arg(i, 2, 10, QLatin1Char('0')), &T_DB_ERROR[i]});
    return f;
}

// Each text of the language table with the field it fills (the database errors,
// numbered, are added by TranslatedFields).
QList<QPair<QString, QString *>> TDM::NamedTextFields()
{
    return {
    {QStringLiteral("strAPP_TITLE"), &G_APP_TITLE},
    {QStringLiteral("strOVERSAT_1"), &T_OVERSAT_1},
    {QStringLiteral("strOVERSAT_0"), &T_OVERSAT_0},
    {QStringLiteral("strPOWER_FAIL_1"), &T_POWER_FAIL_1},
    {QStringLiteral("strPOWER_FAIL_0"), &T_POWER_FAIL_0},
    {QStringLiteral("strCOMM_FAIL_1"), &T_COMM_FAIL_1},
    {QStringLiteral("strCOMM_FAIL_0"), &T_COMM_FAIL_0},
    {QStringLiteral("strDUAL"), &T_DUAL},
    {QStringLiteral("strSINGLE"), &T_SINGLE},
    {QStringLiteral("strON"), &T_ON},
    {QStringLiteral("strOFF"), &T_OFF},
    {QStringLiteral("strCONFLICT_1"), &T_CONFLICT_1},
    {QStringLiteral("strCONFLICT_0"), &T_CONFLICT_0},
    {QStringLiteral("strLIGHT_OUT_1"), &T_LIGHT_OUT_1},
    {QStringLiteral("strLIGHT_OUT_0"), &T_LIGHT_OUT_0},
    {QStringLiteral("strFLASH_1"), &T_FLASH_1},
    {QStringLiteral("strFLASH_0"), &T_FLASH_0},
    {QStringLiteral("strERROR"), &T_ERROR},
    {QStringLiteral("strNORMAL"), &T_NORMAL},
    {QStringLiteral("strAPPLY_STATUS_1"), &T_APPLY_STATUS_1},
    {QStringLiteral("strAPPLY_STATUS_0"), &T_APPLY_STATUS_0},
    {QStringLiteral("strLOCK_STATUS1_1"), &T_LOCK_STATUS1_1},
    {QStringLiteral("strLOCK_STATUS1_0"), &T_LOCK_STATUS1_0},
    {QStringLiteral("strLOCK_STATUS2_1"), &T_LOCK_STATUS2_1},
    {QStringLiteral("strLOCK_STATUS2_0"), &T_LOCK_STATUS2_0},
    {QStringLiteral("strDB_READONLY_1"), &T_DB_READONLY_1},
    {QStringLiteral("strDB_READONLY_0"), &T_DB_READONLY_0},
    {QStringLiteral("strTURN_LEFT_1"), &T_TURN_LEFT_1},
    {QStringLiteral("strTURN_LEFT_0"), &T_TURN_LEFT_0},
    {QStringLiteral("strENABLE"), &T_ENABLE},
    {QStringLiteral("strDISABLE"), &T_DISABLE},
    {QStringLiteral("strDOOR_OPEN_1"), &T_DOOR_OPEN_1},
    {QStringLiteral("strDOOR_OPEN_0"), &T_DOOR_OPEN_0},
    {QStringLiteral("strSPILLBACK_PERM_1"), &T_SPILLBACK_PERM_1},
    {QStringLiteral("strSPILLBACK_PERM_0"), &T_SPILLBACK_PERM_0},
    {QStringLiteral("strSPILLBACK_CTRL_MODE_1"), &T_SPILLBACK_CTRL_MODE_1},
    {QStringLiteral("strSPILLBACK_CTRL_MODE_0"), &T_SPILLBACK_CTRL_MODE_0},
    {QStringLiteral("strSPILLBACK_PHASE_END_1"), &T_SPILLBACK_PHASE_END_1},
    {QStringLiteral("strSPILLBACK_PHASE_END_0"), &T_SPILLBACK_PHASE_END_0},
    {QStringLiteral("strDEFINED_0"), &T_DEFINED_0},
    {QStringLiteral("strDEFINED_1"), &T_DEFINED_1},
    {QStringLiteral("strTRC_CONTROL_0"), &T_TRC_CONTROL_0},
    {QStringLiteral("strTRC_CONTROL_1"), &T_TRC_CONTROL_1},
    {QStringLiteral("strLC_STATUS_COMM_FAIL"), &T_LC_STATUS_COMM_FAIL},
    {QStringLiteral("strLC_STATUS_CENTER_MODE"), &T_LC_STATUS_CENTER_MODE},
    {QStringLiteral("strLC_STATUS_LOCAL_MODE"), &T_LC_STATUS_LOCAL_MODE},
    {QStringLiteral("strLC_STATUS_FAIL"), &T_LC_STATUS_FAIL},
    {QStringLiteral("strLC_STATUS_TRANSE"), &T_LC_STATUS_TRANSE},
    {QStringLiteral("strLC_STATUS_FLASH"), &T_LC_STATUS_FLASH},
    {QStringLiteral("strLC_STATUS_LIGHT_OFF"), &T_LC_STATUS_LIGHT_OFF},
    {QStringLiteral("strLC_STATUS_MAN_OPR"), &T_LC_STATUS_MAN_OPR},
    {QStringLiteral("strLC_STATUS_MAN_FLASH"), &T_LC_STATUS_MAN_FLASH},
    {QStringLiteral("strLC_STATUS_MAN_LIGHT_OFF"), &T_LC_STATUS_MAN_LIGHT_OFF},
    {QStringLiteral("strLC_STATUS_PAHSE_HOLD"), &T_LC_STATUS_PAHSE_HOLD},
    {QStringLiteral("strLC_STATUS_SCU_MODE"), &T_LC_STATUS_SCU_MODE},
    {QStringLiteral("strLC_STATUS_PPC_MODE"), &T_LC_STATUS_PPC_MODE},
    {QStringLiteral("strLC_OPRMODE_SCU_FIXCYCLE"), &T_LC_OPRMODE_SCU_FIXCYCLE},
    {QStringLiteral("strLC_OPRMODE_NOACT_OFFLINE"), &T_LC_OPRMODE_NOACT_OFFLINE},
    {QStringLiteral("strLC_OPRMODE_ACT_OFFLINE"), &T_LC_OPRMODE_ACT_OFFLINE},
    {QStringLiteral("strLC_OPRMODE_HALF_ACT"), &T_LC_OPRMODE_HALF_ACT},
    {QStringLiteral("strLC_OPRMODE__ACT_ONLINE"), &T_LC_OPRMODE_ACT_ONLINE},
    {QStringLiteral("strLC_OPRMODE_NOACT_ONLINE"), &T_LC_OPRMODE_NOACT_ONLINE},
    {QStringLiteral("strLC_OPRMODE_SCU_FIXCYCLE_2"), &T_LC_OPRMODE_SCU_FIXCYCLE_2},
    {QStringLiteral("strLC_OPRMODE_NOACT_OFFLINE_2"), &T_LC_OPRMODE_NOACT_OFFLINE_2},
    {QStringLiteral("strLC_OPRMODE_ACT_OFFLINE_2"), &T_LC_OPRMODE_ACT_OFFLINE_2},
    {QStringLiteral("strLC_OPRMODE_HALF_ACT_2"), &T_LC_OPRMODE_HALF_ACT_2},
    {QStringLiteral("strLC_OPRMODE__ACT_ONLINE_2"), &T_LC_OPRMODE_ACT_ONLINE_2},
    {QStringLiteral("strLC_OPRMODE_NOACT_ONLINE_2"), &T_LC_OPRMODE_NOACT_ONLINE_2},
    {QStringLiteral("strLC_FLASH_CAUSE_POWERON"), &T_LC_FLASH_CAUSE_POWERON},
    {QStringLiteral("strLC_FLASH_CAUSE_NORMAL"), &T_LC_FLASH_CAUSE_NORMAL},
    {QStringLiteral("strLC_FLASH_CAUSE_PPSW"), &T_LC_FLASH_CAUSE_PPSW},
    {QStringLiteral("strLC_FLASH_CAUSE_CONFLICT"), &T_LC_FLASH_CAUSE_CONFLICT},
    {QStringLiteral("strLC_FLASH_CAUSE_DBERR"), &T_LC_FLASH_CAUSE_DBERR},
    {QStringLiteral("strLC_FLASH_CAUSE_LIGHTOFF"), &T_LC_FLASH_CAUSE_LIGHTOFF},
    {QStringLiteral("strGENERAL"), &T_GENERAL},
    {QStringLiteral("strSPECIAL1"), &T_SPECIAL1},
    {QStringLiteral("strSPECIAL2"), &T_SPECIAL2},
    {QStringLiteral("strSPECIAL3"), &T_SPECIAL3},
    {QStringLiteral("strSPECIAL4"), &T_SPECIAL4},
    {QStringLiteral("strSPECIAL5"), &T_SPECIAL5},
    {QStringLiteral("strPED"), &T_PED},
    {QStringLiteral("str3COLOR"), &T_3COLOR},
    {QStringLiteral("str4COLOR"), &T_4COLOR},
    {QStringLiteral("strNotExist"), &T_NotExist},
    {QStringLiteral("strSaSTitle"), &T_SaSTitle},
    {QStringLiteral("strTcdvSTitle"), &T_TcdvSTitle},
    {QStringLiteral("strUserSTitle"), &T_UserSTitle},
    {QStringLiteral("strTfdtSTitle"), &T_TfdtSTitle},
    {QStringLiteral("strLinkSTitle"), &T_LinkSTitle},
    {QStringLiteral("strSearchPeriodMsg"), &T_SearchPeriodMsg},
    {QStringLiteral("strSearchPeriodCaption"), &T_SearchPeriodCaption},
    {QStringLiteral("strSearchNoResultMsg"), &T_SearchNoResultMsg},
    {QStringLiteral("strSearchResultMsg"), &T_SearchResultMsg},
    {QStringLiteral("strSelectIntMsg"), &T_SelectIntMsg},
    {QStringLiteral("strSelectIntCaption"), &T_SelectIntCaption},
    {QStringLiteral("strSelectGroupMsg"), &T_SelectGroupMsg},
    {QStringLiteral("strSelectGroupCaption"), &T_SelectGroupCaption},
    {QStringLiteral("strSelectDetMsg"), &T_SelectDetMsg},
    {QStringLiteral("strSelectDetCaption"), &T_SelectDetCaption},
    {QStringLiteral("strSRCHTYPE_SA"), &T_SRCHTYPE_SA},
    {QStringLiteral("strSRCHTYPE_SA_ALL"), &T_SRCHTYPE_SA_ALL},
    {QStringLiteral("strSRCHTYPE_SA_ALL_CURRENT"), &T_SRCHTYPE_SA_ALL_CURRENT},
    {QStringLiteral("strSRCHTYPE_TCDV"), &T_SRCHTYPE_TCDV},
    {QStringLiteral("strSRCHTYPE_TCDV_ALL"), &T_SRCHTYPE_TCDV_ALL},
    {QStringLiteral("strSRCHTYPE_TCDV_SA"), &T_SRCHTYPE_TCDV_SA},
    {QStringLiteral("strSRCHTYPE_TCDV_SA_CURRENT"), &T_SRCHTYPE_TCDV_SA_CURRENT},
    {QStringLiteral("strSRCHTYPE_TCDV_ALL_CURRENT"), &T_SRCHTYPE_TCDV_ALL_CURRENT},
    {QStringLiteral("strSRCHTYPE_TFDT_TCDV"), &T_SRCHTYPE_TFDT_TCDV},
    {QStringLiteral("strSRCHTYPE_TFDT_ALL"), &T_SRCHTYPE_TFDT_ALL},
    {QStringLiteral("strSRCHTYPE_USER"), &T_SRCHTYPE_USER},
    {QStringLiteral("strSRCHTYPE_USER_ALL"), &T_SRCHTYPE_USER_ALL},
    {QStringLiteral("strSRCHTYPE_TCDV_RESULT"), &T_SRCHTYPE_TCDV_RESULT},
    {QStringLiteral("strSRCHTYPE_TCDV_REQUEST"), &T_SRCHTYPE_TCDV_REQUEST},
    {QStringLiteral("strSRCHTYPE_TCDV_TRC"), &T_SRCHTYPE_TCDV_TRC},
    {QStringLiteral("strSRCHTYPE_TCDV15MINTRAFFIC"), &T_SRCHTYPE_TCDV15MINTRAFFIC},
    {QStringLiteral("strSRCHTYPE_TCDVHOURLYTRAFFIC"), &T_SRCHTYPE_TCDVHOURLYTRAFFIC},
    {QStringLiteral("strSRCHTYPE_TCDVDAILYTRAFFIC"), &T_SRCHTYPE_TCDVDAILYTRAFFIC},
    {QStringLiteral("strSRCHTYPE_TCDVMONTHLYTRAFFIC"), &T_SRCHTYPE_TCDVMONTHLYTRAFFIC},
    {QStringLiteral("strSRCHTYPE_TCDVYEARLYTRAFFIC"), &T_SRCHTYPE_TCDVYEARLYTRAFFIC},
    {QStringLiteral("strSRCHTYPE_TFDT15MINTRAFFIC"), &T_SRCHTYPE_TFDT15MINTRAFFIC},
    {QStringLiteral("strSRCHTYPE_TFDTHOURLYTRAFFIC"), &T_SRCHTYPE_TFDTHOURLYTRAFFIC},
    {QStringLiteral("strSRCHTYPE_TFDTDAILYTRAFFIC"), &T_SRCHTYPE_TFDTDAILYTRAFFIC},
    {QStringLiteral("strSRCHTYPE_TFDTMONTHLYTRAFFIC"), &T_SRCHTYPE_TFDTMONTHLYTRAFFIC},
    {QStringLiteral("strSRCHTYPE_TFDTYEARLYTRAFFIC"), &T_SRCHTYPE_TFDTYEARLYTRAFFIC},
    {QStringLiteral("strUpDn1"), &T_UpDn1},
    {QStringLiteral("strUpDn2"), &T_UpDn2},
    {QStringLiteral("strUpDn3"), &T_UpDn3},
    {QStringLiteral("strUpDn4"), &T_UpDn4},
    {QStringLiteral("strUpDn5"), &T_UpDn5},
    {QStringLiteral("strUpDn6"), &T_UpDn6},
    {QStringLiteral("strUpDn7"), &T_UpDn7},
    {QStringLiteral("strUpDn8"), &T_UpDn8},
    {QStringLiteral("strUpDn9"), &T_UpDn9},
    {QStringLiteral("strUpDn10"), &T_UpDn10},
    {QStringLiteral("strUpDn11"), &T_UpDn11},
    {QStringLiteral("strUpDn12"), &T_UpDn12},
    {QStringLiteral("strUpDn13"), &T_UpDn13},
    {QStringLiteral("strUpDn14"), &T_UpDn14},
    {QStringLiteral("strUpDn15"), &T_UpDn15},
    {QStringLiteral("strUpDn16"), &T_UpDn16},
    {QStringLiteral("strUpDn17"), &T_UpDn17},
    {QStringLiteral("strUpDn18"), &T_UpDn18},
    {QStringLiteral("strUpDn19"), &T_UpDn19},
    {QStringLiteral("strUpDn20"), &T_UpDn20},
    {QStringLiteral("strUpDn21"), &T_UpDn21},
    {QStringLiteral("strUpDn22"), &T_UpDn22},
    {QStringLiteral("strUpDn23"), &T_UpDn23},
    {QStringLiteral("strUpDn24"), &T_UpDn24},
    {QStringLiteral("strFailCountMsg"), &T_FailCountMsg},
    {QStringLiteral("strValidationCountMsg"), &T_ValidationCountMsg},
    {QStringLiteral("strProcessDoneMsg"), &T_ProcessDoneMsg},
    {QStringLiteral("strConfirm"), &T_Confirm},
    {QStringLiteral("strCheckRequiredField"), &T_CheckRequiredField},
    {QStringLiteral("strDuplicateDataMsg"), &T_DuplicateDataMsg},
    {QStringLiteral("strDuplicateMsg"), &T_DuplicateMsg},
    {QStringLiteral("strFileOpenCaption"), &T_FileOpenCaption},
    {QStringLiteral("strFileOpenMsg"), &T_FileOpenMsg},
    {QStringLiteral("strMapViewCheckUrlMsg"), &T_MapViewCheckUrlMsg},
    {QStringLiteral("strMapViewLoadFailCpation"), &T_MapViewLoadFailCpation},
    {QStringLiteral("strSaveSuccessMsg"), &T_SaveSuccessMsg},
    {QStringLiteral("strSaveSuccessCaption"), &T_SaveSuccessCaption},
    {QStringLiteral("strSaveFailMsg"), &T_SaveFailMsg},
    {QStringLiteral("strSaveFailCaption"), &T_SaveFailCaption},
    {QStringLiteral("strSaveQryMsg"), &T_SaveQryMsg},
    {QStringLiteral("strSaveQryCaption"), &T_SaveQryCaption},
    {QStringLiteral("strValidationCaption"), &T_ValidationCaption},
    {QStringLiteral("strDialogCaption"), &T_DialogCaption},
    {QStringLiteral("strQueryFailMsg"), &T_QueryFailMsg},
    {QStringLiteral("strQueryFailCaption"), &T_QueryFailCaption},
    {QStringLiteral("strCancelCaption"), &T_CancelCaption},
    {QStringLiteral("strCloseCaption"), &T_CloseCaption},
    {QStringLiteral("strSendDoneMsg"), &T_SendDoneMsg},
    {QStringLiteral("strSAVEDIALOG_FILTER"), &T_SAVEDIALOG_FILTER},
    };
}

void TDM::UpdateStrings()
{
    const auto fields = TranslatedFields();
    for (const auto &f : fields)
        *f.second = Text(f.first);
}

void TDM::siLangChangeLanguage(int)
{
    TsiLangDispatcher::instance()->ApplyQtTranslations();
    UpdateStrings();
    emit stringsUpdated();
}

// ---------------------------------------------------------------------------
// Connection
// ---------------------------------------------------------------------------

TDBConnectionFactory TDM::ConnectionFactory() const
{
    return TDBConnectionFactory(FDB, qMax(1, G_DB_CONNECTION_TIMEOUT / 1000));
}

bool TDM::ConnectDB()
{
    DisconnectDB();
    QString error;
    QSqlDatabase db = ConnectionFactory().Open(FConName, &error);
    if (!db.isOpen()) {
        ShowMsgDlg(nullptr, G_APP_TITLE, Text(QStringLiteral("IDS_1")), Text(QStringLiteral("IDS_2")),
                   error, mkError);
        return false;
    }
    FConnectedOnce = true;
    return true;
}

void TDM::DisconnectDB()
{
    if (QSqlDatabase::contains(FConName)) {
        QSqlDatabase db = QSqlDatabase::database(FConName, false);
        db.close();
    }
    FConnectedOnce = false;
}

bool TDM::Connected() const
{
    return QSqlDatabase::contains(FConName) && QSqlDatabase::database(FConName, false).isOpen();
}

QSqlDatabase TDM::Con()
{
    if (!QSqlDatabase::contains(FConName))
        return QSqlDatabase::database(FConName, false);
    QSqlDatabase db = QSqlDatabase::database(FConName, false);
    // Found closed: reopened before the next statement. While the server is away
    // the statements of one action (one turn of the event loop, at most
    // AttemptPauseMs) do not each wait for a connection attempt.
    // A server that stopped answering is tried by the background attempts alone.
    if (FConnectedOnce && !db.isOpen() && !FSilent
        && (!FLost || !FLastAttempt.isValid() || FLastAttempt.elapsed() >= AttemptPauseMs))
        OpenAgain(true);
    return db;
}

QSqlDatabase TDM::ReadCon()
{
    // (the statements run aside are the data module's, DM: another instance reads here)
    if (QThread::currentThread() != thread() || !FConnectedOnce || DM != this)
        return Con();
    return AsideConnection();
}

QSqlQuery TDM::NewQuery()
{
    return QSqlQuery(ReadCon());
}

// ---------------------------------------------------------------------------
// A lost connection
// ---------------------------------------------------------------------------

void TDM::ConnectionLostFound(QSqlDatabase &db, const QSqlError &)
{
    // The connection is of no use any more: closed, and opened again by Con(),
    // RunRead and the background attempts below.
    db.close();
    if (QSqlDatabase::contains(FConName))
        QSqlDatabase::database(FConName, false).close();
    if (FLost)
        return;
    FLost = true;
    ++FOutage;
    FOutageBoxShown = false;
    FBackoffStep = 0;
    FLastAttempt.invalidate();
    emit connectionStateChanged(true);
    ScheduleReconnect();
}

void TDM::WorkerFoundConnectionLost(const QSqlError &error, bool silent)
{
    QSqlDatabase db = QSqlDatabase::database(FConName, false);
    ConnectionLostFound(db, error);
    if (silent && FLost)
        FSilent = true;
}

void TDM::NoServerFound(const QSqlError &error)
{
    // Remembered for the outage the background attempts end (Restored).
    if (!FLost) {
        QSqlDatabase db = QSqlDatabase::database(FConName, false);
        ConnectionLostFound(db, error);
    }
    if (FLost && !FNoServerError.isValid())
        FNoServerError = error.isValid() ? error : NotOpenError();
}

int TDM::ReconnectDelay() const
{
    // At once, then every second: a server that answers again is found within a
    // second of it (an attempt costs a refused connection, or a wait on its own
    // thread for a server that does not answer).
    return FBackoffStep <= 0 ? 0 : 1000;
}

void TDM::ScheduleReconnect()
{
    if (FLost && FConnectedOnce && !FProbeRunning)
        FReconnectTimer->start(ReconnectDelay());
}

void TDM::ReconnectTick()
{
    if (!FLost || FProbeRunning)
        return;
    if (Connected()) {
        Restored();
        return;
    }
    // The attempt runs on a thread of its own with a connection of its own, so
    // that a server that does not answer never holds the windows; the data
    // module's connection is opened when the server has answered.
    FProbeRunning = true;
    ++FBackoffStep;
    const TDBConnectionFactory factory = ConnectionFactory();
    const QPointer<TDM> self(this);
    const int outage = FOutage;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    FProbeStop = stop;
    FProbe = StartWorkerThread(
        QStringLiteral("DM_Probe"),
        [factory, self, outage, stop] {
            bool ok = false;
            // A server that does not answer holds the attempt no longer than the
            // console runs: a MariaDB server is first waited for to greet, which the
            // console's end cuts short; then the connection is opened.
            if (ServerGreets(factory, *stop)) {
                const QString name = TDBConnectionFactory::ThreadConnectionName(QStringLiteral("DM_Probe"));
                ok = factory.Open(name).isOpen();
                TDBConnectionFactory::Close(name);
            }
            QMetaObject::invokeMethod(
                qApp ? static_cast<QObject *>(qApp) : nullptr,
                [self, ok, outage] {
                    if (!self)
                        return;
                    self->FProbeRunning = false;
                    if (!self->FLost)
                        return;
                    // An answer of an earlier outage says nothing of this one: the
                    // connection is not opened on it (it would wait for a server that
                    // has stopped again).
                    if (!(ok && outage == self->FOutage && self->Reconnect()))
                        self->ScheduleReconnect();
                },
                Qt::QueuedConnection);
        },
        [stop] { *stop = true; });
}

void TDM::StopProbe()
{
    FReconnectTimer->stop();
    if (!FProbe)
        return;
    *FProbeStop = true;
    FProbe->wait();
}

bool TDM::Reconnect()
{
    return OpenAgain(false);
}

bool TDM::OpenAgain(bool quick)
{
    if (!QSqlDatabase::contains(FConName) || !FConnectedOnce)
        return false;
    FLastAttempt.restart();
    // The statements of one action share this attempt; the operator's next action,
    // once the event loop has turned, tries again at once.
    QTimer::singleShot(0, this, [this] { FLastAttempt.invalidate(); });
    QSqlDatabase db = QSqlDatabase::database(FConName, false);
    if (!db.isOpen()) {
        // The attempt made at once after a loss waits a moment for the server; one
        // the background attempts found answering waits the settings' time-out.
        const int connectSeconds = quick ? QuickConnectSeconds : qMax(1, G_DB_CONNECTION_TIMEOUT / 1000);
        db.setConnectOptions(TDBConnectionFactory::Params(FDB, connectSeconds).ConnectOptions);
        QElapsedTimer waited;
        waited.start();
        if (db.open())
            TuneConnectionSocket(db);
        else if (waited.elapsed() >= connectSeconds * 1000 - 200)
            FSilent = true; // the server took the connection and never answered
    }
    if (db.isOpen()) {
        if (FLost)
            Restored();
        return true;
    }
    if (!FLost) {
        FLost = true;
        ++FOutage;
        FOutageBoxShown = false;
        FBackoffStep = 1; // this was the attempt made at once
        emit connectionStateChanged(true);
        ScheduleReconnect();
    }
    return false;
}

void TDM::Restored()
{
    FLost = false;
    FSilent = false;
    FNoServerError = QSqlError();
    FBackoffStep = 0;
    FRestoredShown = true;
    FRestoredTimer->start();
    FReconnectTimer->stop();
    emit connectionStateChanged(false);
    // The event rows the outage kept out, once the statement that found the
    // connection open again has run.
    if (!FPendingEvents.isEmpty())
        QTimer::singleShot(0, this, [this] { WritePendingEvents(); });
}

QString TDM::ConnectionStatusText() const
{
    if (FLost)
        return Text(QStringLiteral("strDbConnectionLost"));
    return FRestoredShown ? Text(QStringLiteral("strDbConnectionRestored")) : QString();
}

bool TDM::RunRead(const TReadWork &work, QSqlError *error)
{
    QSqlError e;
    const QSqlDatabase aside = ReadCon();
    if (IsAsideConnection(aside)) {
        // Each statement runs on the worker, once more on a new connection when it
        // found the connection lost; the data module knows of a loss already.
        if (work(aside, &e))
            return true;
        if (error)
            *error = e.isValid() ? e : NotOpenError();
        return false;
    }
    // Con() has just tried to open a closed connection (or tried a moment ago):
    // a connection still closed is not tried again here.
    QSqlDatabase db = Con();
    QElapsedTimer waited;
    waited.start();
    bool ok = db.isOpen() && work(db, &e);
    if (!ok && db.isOpen() && IsConnectionLost(e)) {
        // A read that waited its whole time-out met a server that does not answer:
        // no attempt of this thread waits for it again.
        if (waited.elapsed() >= SilentAfterMs())
            FSilent = true;
        NoteConnectionError(db, e);
        // Once more on the new connection (a read may run twice).
        if (!FSilent && OpenAgain(true)) {
            db = QSqlDatabase::database(FConName, false);
            e = QSqlError();
            ok = work(db, &e);
        }
    }
    if (ok)
        return true;
    if (!db.isOpen() && (!e.isValid() || !IsConnectionLost(e)))
        e = NotOpenError();
    NoteConnectionError(db, e);
    if (error)
        *error = e;
    return false;
}

bool TDM::ExecRead(QSqlQuery &query, const QString &sql, const QVariantMap &params, QSqlError *error)
{
    const bool forwardOnly = query.isForwardOnly();
    return RunRead(
        [&](QSqlDatabase db, QSqlError *e) {
            query = QSqlQuery(db);
            query.setForwardOnly(forwardOnly);
            if (query.prepare(sql)) {
                for (auto it = params.cbegin(); it != params.cend(); ++it) {
                    const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key()
                                                                               : QLatin1Char(':') + it.key();
                    if (sql.contains(name))
                        query.bindValue(name, it.value());
                }
                if (query.exec())
                    return true;
            }
            *e = StatementError(query);
            return false;
        },
        error);
}

bool TDM::ConError(const QSqlError &error)
{
    const TDbErrorClass cls = ClassifyDbError(error, false);
    if (cls == TDbErrorClass::NoError)
        return false;
    if (cls == TDbErrorClass::Connection) {
        if (QSqlDatabase::contains(FConName)) {
            QSqlDatabase db = QSqlDatabase::database(FConName, false);
            ConnectionLostFound(db, error);
        }
        if (!FErrorFilterActive)
            return true;
        // One box for an outage; the status bar tells the rest.
        if (FOutageBoxShown)
            return false;
        FOutageBoxShown = true;
        return true;
    }
    return true;
}

QSqlError TDM::EndQuietLoss()
{
    if (FQuietLoss > 0)
        --FQuietLoss;
    const QSqlError e = FQuietLost;
    if (FQuietLoss == 0)
        FQuietLost = QSqlError();
    return e;
}

// A refused statement's box: the operation's text, and below it the right the
// account lacks.
static QString WithRight(const QString &text, const QSqlError &error)
{
    const QString right = RightMissingText(error);
    return right.isEmpty() ? text : text + QStringLiteral("\n\n") + right;
}

void TDM::ShowDbError(QWidget *owner, const QSqlError &error, const QString &text,
                      const QString &caption)
{
    if (FQuietLoss > 0 && IsConnectionLost(error)) {
        // The operation around it shows the one box.
        ConError(error);
        FQuietLost = error;
        return;
    }
    if (IsConnectionLost(error) && !TWindowWait::SavingWindows().isEmpty()) {
        // A save under way says how it ended, a lost database named in its own box:
        // the loss is noted (the status bar says it), and said in a box by a later
        // statement only when the save's did not say it.
        QSqlDatabase db = QSqlDatabase::database(FConName, false);
        ConnectionLostFound(db, error);
        return;
    }
    if (ConError(error))
        ShowMsgDlg(owner, G_APP_TITLE, WithRight(text, error),
                   IsConnectionLost(error) ? Text(QStringLiteral("strDbLostCaption")) : caption,
                   error.text(), mkError);
}

void TDM::RunAsOneOperation(QWidget *owner, const std::function<void()> &work, const QString &text,
                            const QString &caption)
{
    BeginQuietLoss();
    work();
    const bool outermost = FQuietLoss == 1;
    const QSqlError lost = EndQuietLoss();
    if (outermost && lost.isValid())
        ShowOperationError(owner, lost, text, caption);
}

void TDM::ShowOperationError(QWidget *owner, const QSqlError &error, const QString &text,
                             const QString &caption, const QString &lostText)
{
    const bool lost = IsConnectionLost(error);
    if (FQuietLoss > 0 && lost) {
        // The operation around it (a search, a window's opening) shows the one box.
        ConError(error);
        if (!FQuietLost.isValid())
            FQuietLost = error;
        return;
    }
    if (lost && FLost)
        FOutageBoxShown = true; // the outage's box: background errors stay in the status bar
    ShowMsgDlg(owner, G_APP_TITLE, lost ? (lostText.isEmpty() ? Text(QStringLiteral("strDbLostReadMsg")) : lostText) : WithRight(text, error),
               lost ? Text(QStringLiteral("strDbLostCaption")) : caption, error.text(), mkError);
}

bool TDM::ShowSaveFailure(QWidget *owner, const QString &error, const QSqlError &dbError, bool outcomeUnknown,
                          const QString &text, const QString &caption)
{
    const QString detail = error.isEmpty() ? dbError.text() : error;
    // An unknown outcome stays pending for the window until a save of it succeeds or
    // the stored rows are loaded again; a failure meanwhile (the server still away)
    // keeps it.
    const bool pending = SaveOutcomePending(owner);
    QWidget *window = owner ? owner->window() : nullptr;
    if (IsConnectionLost(dbError)) {
        // The save's box is the outage's: a background statement that finds the
        // server away after it says so in the status bar only.
        QSqlDatabase db = QSqlDatabase::database(FConName, false);
        if (!FLost)
            ConnectionLostFound(db, dbError);
    }
    if (outcomeUnknown || (pending && IsDuplicateKey(dbError))) {
        if (outcomeUnknown && FLost)
            FOutageBoxShown = true;
        // A key stored already: what the earlier save inserted is there.
        const bool reload = outcomeUnknown
                                ? ShowMsgDlg(owner, G_APP_TITLE, Text(QStringLiteral("strDbUnknownSaveMsg")),
                                             Text(QStringLiteral("strDbLostCaption")), detail, mkQuestion)
                                      == mrYes
                                : ShowMsgDlg(owner, G_APP_TITLE, Text(QStringLiteral("strDbUnknownSaveStoredMsg")),
                                             Text(QStringLiteral("strDbUnknownSaveCaption")), detail, mkQuestion)
                                      == mrYes;
        if (reload)
            SaveSucceeded(owner);
        else if (window && !pending)
            FUnknownOutcome << window;
        return reload;
    }
    if (dbError.isValid() && IsConnectionLost(dbError)) {
        ShowOperationError(owner, dbError, text, caption, Text(QStringLiteral("strDbLostSaveMsg")));
        return false;
    }
    ShowMsgDlg(owner, G_APP_TITLE, WithRight(text.isEmpty() ? T_SaveFailMsg : text, dbError),
               caption.isEmpty() ? T_SaveFailCaption : caption, detail, mkError);
    return false;
}

void TDM::SaveSucceeded(QWidget *owner)
{
    QWidget *window = owner ? owner->window() : nullptr;
    FUnknownOutcome.removeIf([window](const QPointer<QWidget> &w) { return !w || w == window; });
}

bool TDM::SaveOutcomePending(QWidget *owner) const
{
    QWidget *window = owner ? owner->window() : nullptr;
    return window && FUnknownOutcome.contains(window);
}

bool TDM::ExecPrepared(QSqlQuery &Query, QSqlError *error)
{
    if (!Query.lastError().isValid() && !Query.lastQuery().isEmpty()
        && Query.driver() == QSqlDatabase::database(FConName, false).driver()) {
        // Prepared on this thread's connection: run aside, with the same values.
        const QSqlDatabase aside = ReadCon();
        if (IsAsideConnection(aside)) {
            QSqlQuery moved(aside);
            moved.setForwardOnly(Query.isForwardOnly());
            moved.prepare(Query.lastQuery());
            const QVariantList values = Query.boundValues();
            for (int i = 0; i < values.size(); ++i)
                moved.bindValue(i, values.at(i));
            Query.finish();
            Query = moved;
        }
    }
    if (IsAsideDriver(Query.driver())) {
        // A statement found lost ran once more on the worker already.
        QSqlError e = Query.lastError();
        if (!e.isValid() && !Query.exec())
            e = StatementError(Query);
        if (error)
            *error = e;
        return !e.isValid();
    }
    // A failed prepare (e.g. on a connection the server dropped) is the error to report;
    // exec() would forget it.
    QSqlError e = Query.lastError();
    QElapsedTimer waited;
    waited.start();
    if (!e.isValid() && !Query.exec())
        e = StatementError(Query);
    if (e.isValid() && IsConnectionLost(e)) {
        if (waited.elapsed() >= SilentAfterMs())
            FSilent = true; // the server does not answer: no second wait for it here
        // A read: once more on the new connection, with the same statement and values.
        const QString sql = Query.lastQuery();
        const QVariantList values = Query.boundValues();
        const bool forwardOnly = Query.isForwardOnly();
        Query.finish();
        NoteConnectionError(QSqlDatabase::database(FConName, false), e);
        if (!sql.isEmpty() && !FSilent && OpenAgain(true)) {
            QSqlQuery again(QSqlDatabase::database(FConName, false));
            again.setForwardOnly(forwardOnly);
            bool ok = again.prepare(sql);
            for (int i = 0; ok && i < values.size(); ++i)
                again.bindValue(i, values.at(i));
            ok = ok && again.exec();
            e = ok ? QSqlError() : StatementError(again);
            Query = again;
            if (!ok)
                NoteConnectionError(QSqlDatabase::database(FConName, false), e);
        }
    }
    if (error)
        *error = e;
    return !e.isValid();
}

bool TDM::QueryOpen(QSqlQuery &Query, QWidget *owner)
{
    QSqlError e;
    if (!ExecPrepared(Query, &e)) {
        Query.finish();
        ShowDbError(owner, e, Text(QStringLiteral("IDS_5")), Text(QStringLiteral("IDS_4")));
        return false;
    }
    if (!Query.next()) {
        Query.finish();
        return false;
    }
    return true;
}

bool TDM::ExecSQL(QSqlQuery &Query, QWidget *owner)
{
    QSqlError e = Query.lastError();
    if (!e.isValid() && !Query.exec())
        e = StatementError(Query);
    if (e.isValid()) {
        // A write is not run again: the caller learns that it failed.
        ShowDbError(owner, e, Text(QStringLiteral("IDS_5")), Text(QStringLiteral("IDS_4")));
        return false;
    }
    return true;
}

QString TDM::WriteEventControlSql(TDBType type, bool at)
{
    return QStringLiteral(" INSERT INTO SCS_L_USERCONTROL ( CTL_CREDATE, CTL_CODE, CTL_KIND, CTL_ALL,"
                          " CTL_NO, USER_ID, CTL_VALUE, CTL_DESC ) VALUES ( ")
        + (at                    ? QStringLiteral(":CTL_CREDATE")
           : type == dtMariaDB ? QStringLiteral("CURRENT_TIMESTAMP(6)")
                               : QStringLiteral("SYSTIMESTAMP"))
        + QStringLiteral(", :CTL_CODE, :CTL_KIND, :CTL_ALL, :CTL_NO, :USER_ID, :CTL_VALUE, :CTL_DESC ) ");
}

bool TDM::WriteEventControl(const QString &UserID, int EventID, int EventValue, int CtlKind,
                            bool CtlAll, int CtlTargetNo, const QString &RtnStr)
{
    TPendingEvent row;
    row.UserID = UserID;
    row.EventID = EventID;
    row.EventValue = EventValue;
    row.CtlKind = CtlKind;
    row.CtlAll = CtlAll;
    row.CtlTargetNo = CtlTargetNo;
    row.RtnStr = RtnStr;
    row.At = NextEventTime();
    return WriteEventRow(row);
}

QDateTime TDM::NextEventTime()
{
    // The console's clock; rows asked for within one millisecond keep their order.
    QDateTime at = QDateTime::currentDateTime();
    if (FLastEventTime.isValid() && at <= FLastEventTime)
        at = FLastEventTime.addMSecs(1);
    FLastEventTime = at;
    return at;
}

namespace {

// One event row on a worker's connection.
bool InsertEventRow(QSqlDatabase db, TDBType type, const QString &user, int code, int value, int kind, bool all,
                    int target, const QString &text, const QDateTime &at, QSqlError *error)
{
    QSqlQuery q(db);
    if (q.prepare(TDM::WriteEventControlSql(type, true))) {
        q.bindValue(QStringLiteral(":CTL_CREDATE"), at);
        q.bindValue(QStringLiteral(":CTL_CODE"), code);
        q.bindValue(QStringLiteral(":CTL_KIND"), kind);
        q.bindValue(QStringLiteral(":CTL_ALL"), all ? 1 : 0);
        q.bindValue(QStringLiteral(":CTL_NO"), target);
        q.bindValue(QStringLiteral(":USER_ID"), user);
        q.bindValue(QStringLiteral(":CTL_VALUE"), value);
        q.bindValue(QStringLiteral(":CTL_DESC"), text.isNull() ? QString(QLatin1String("")) : text);
        if (q.exec())
            return true;
    }
    *error = StatementError(q);
    return false;
}

const QString kEventRowsWorker = QStringLiteral("EventRows");

} // namespace

bool TDM::WriteEventRow(const TPendingEvent &row)
{
    // Without a server (an earlier statement of this outage found none) the row is
    // kept at once: no wait for a server that is known to be away.
    if (FSilent || NoServer()) {
        KeepEventRow(row);
        EventRowKept(NoServer() ? FNoServerError : NotOpenError());
        return false;
    }
    const int connectSeconds = qBound(1, G_DB_CONNECTION_TIMEOUT / 1000, kDbStatementTimeoutSeconds);
    const TDBType type = FDB.DBType;
    const TAsideOutcome out
        = RunAside(kEventRowsWorker, TDBConnectionFactory(FDB, connectSeconds), connectSeconds,
                   [&row, type](QSqlDatabase db, QSqlError *e) {
                       return InsertEventRow(db, type, row.UserID, row.EventID, row.EventValue, row.CtlKind, row.CtlAll,
                                             row.CtlTargetNo, row.RtnStr, row.At, e);
                   });
    if (out.Ok) {
        // The table answers: the rows kept before this one go now.
        if (!FPendingEvents.isEmpty())
            WritePendingEvents();
        return true;
    }
    KeepEventRow(row);
    if (IsConnectionLost(out.Error)) {
        WorkerFoundConnectionLost(out.Error, out.Silent);
        if (out.NoServer)
            NoServerFound(out.Error);
    } else {
        FPendingRetry->start(); // the table alone failed: tried again in a while
    }
    EventRowKept(out.Error);
    return false;
}

void TDM::KeepEventRow(const TPendingEvent &row)
{
    FPendingEvents << row;
    while (FPendingEvents.size() > MaxPendingEvents)
        FPendingEvents.removeFirst();
}

void TDM::EventRowKept(const QSqlError &error)
{
    // A run of commands (BeginQuietLoss) says it once at its end.
    if (FQuietLoss > 0) {
        if (IsConnectionLost(error))
            ConError(error);
        if (!FQuietLost.isValid())
            FQuietLost = error;
        return;
    }
    // A lost connection once per outage (the status bar tells the rest).
    if (IsConnectionLost(error) && !ConError(error))
        return;
    ShowEventRowKept(nullptr, error);
}

void TDM::ShowEventRowKept(QWidget *owner, const QSqlError &error)
{
    const bool lost = IsConnectionLost(error);
    if (lost && FLost)
        FOutageBoxShown = true;
    ShowMsgDlg(
        owner, G_APP_TITLE,
        WithRight(Text(lost ? QStringLiteral("strDbNoAnswerEventMsg") : QStringLiteral("strEventRowKeptMsg")), error),
        lost ? Text(QStringLiteral("strDbLostCaption")) : Text(QStringLiteral("strEventRowKeptCaption")), error.text(),
        mkError);
}

void TDM::EndAsideWait()
{
    if (FAsideWaits > 0 && --FAsideWaits == 0 && FPendingAfterAside) {
        FPendingAfterAside = false;
        QTimer::singleShot(0, this, [this] { WritePendingEvents(); });
    }
}

void TDM::WritePendingEvents()
{
    if (FAsideWaits > 0) {
        FPendingAfterAside = true; // once the read has ended, on what it found
        return;
    }
    // One write at a time, none while no server answers (Restored starts it again).
    if (FPendingRunning || FPendingEvents.isEmpty() || FSilent || NoServer())
        return;
    FPendingRetry->stop();
    FPendingRunning = true;
    // In the order asked, on the worker; the window's thread does not wait for it.
    const QList<TPendingEvent> rows = FPendingEvents;
    const int connectSeconds = qBound(1, G_DB_CONNECTION_TIMEOUT / 1000, kDbStatementTimeoutSeconds);
    const TDBConnectionFactory factory(FDB, connectSeconds);
    const TDBType type = FDB.DBType;
    const QPointer<TDM> self(this);
    const int outage = FOutage;
    KeptWorkerPool(kEventRowsWorker, 1)->start([rows, factory, connectSeconds, type, self, outage] {
        int written = 0;
        const TAsideOutcome out
            = RunOnKeptConnection(factory, kEventRowsWorker, connectSeconds, [&](QSqlDatabase db, QSqlError *e) {
                  for (; written < rows.size(); ++written) {
                      const TPendingEvent &r = rows.at(written);
                      if (!InsertEventRow(db, type, r.UserID, r.EventID, r.EventValue, r.CtlKind, r.CtlAll,
                                          r.CtlTargetNo, r.RtnStr, r.At, e))
                          return false;
                  }
                  return true;
              });
        QMetaObject::invokeMethod(
            qApp ? static_cast<QObject *>(qApp) : nullptr,
            [self, written, out, outage] {
                if (self)
                    self->PendingEventsWritten(written, out, outage);
            },
            Qt::QueuedConnection);
    });
}

void TDM::PendingEventsWritten(int written, const TAsideOutcome &out, int outage)
{
    FPendingRunning = false;
    // The rows written were the oldest kept (rows kept meanwhile came after them;
    // one dropped past MaxPendingEvents was among the oldest).
    FPendingEvents.remove(0, qMin(written, int(FPendingEvents.size())));
    if (out.Ok) {
        if (!FPendingEvents.isEmpty())
            WritePendingEvents();
        return;
    }
    if (IsConnectionLost(out.Error)) {
        // An answer of an earlier outage says nothing of this one.
        if (outage == FOutage && !FLost) {
            WorkerFoundConnectionLost(out.Error, out.Silent);
            if (out.NoServer)
                NoServerFound(out.Error);
        }
        if (FLost)
            return; // written once the connection is open again (Restored)
    }
    FPendingRetry->start();
}

// ---------------------------------------------------------------------------
// Schema check
// ---------------------------------------------------------------------------

static bool existQuery(QSqlDatabase db, const QString &sql, const QList<QPair<QString, QVariant>> &binds,
                       bool *exists, QSqlError *error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (error) *error = q.lastError();
        return false;
    }
    for (const auto &b : binds)
        q.bindValue(b.first, b.second);
    if (!q.exec() || !q.next()) {
        if (error) {
            *error = q.lastError();
            // A statement that gives no row is a failure too, never "not there".
            if (!error->isValid())
                *error = QSqlError(QString(), QStringLiteral("no result: ") + sql.simplified(),
                                   QSqlError::StatementError);
        }
        return false;
    }
    *exists = q.value(0).toLongLong() > 0;
    return true;
}

static QList<QPair<QString, QVariant>> existBinds(const TDBInfo &db, const QString &table,
                                                  const QString &column = QString())
{
    QList<QPair<QString, QVariant>> b;
    if (db.DBType == dtMariaDB)
        b.append({QStringLiteral(":SCHEMA"), QString(db.DBName)});
    b.append({QStringLiteral(":TABLE_NAME"), table});
    if (!column.isNull())
        b.append({QStringLiteral(":COLUMN_NAME"), column});
    return b;
}

bool TDM::IsExistTable(const QString &TableName, QSqlError *error)
{
    if (error)
        *error = QSqlError();
    bool exists = false;
    existQuery(Con(), SchemaSql::ExistTable(FDB.DBType), existBinds(FDB, TableName), &exists, error);
    return exists;
}

bool TDM::IsExistColumn(const QString &TableName, const QString &ColumnName, QSqlError *error)
{
    if (error)
        *error = QSqlError();
    bool exists = false;
    existQuery(Con(), SchemaSql::ExistColumn(FDB.DBType), existBinds(FDB, TableName, ColumnName),
               &exists, error);
    return exists;
}

bool TDM::RunSchemaStatement(const QString &sql, QSqlError *error)
{
    FSchemaStatements << sql.trimmed();
    // A schema change (an index over years of history, a widened column) takes as
    // long as the server needs: it runs on a connection that waits for that, and
    // no longer than the server answers.
    const TDBConnectionFactory factory = ConnectionFactory().ForLongStatements();
    const QString name = FConName + QStringLiteral("_Schema");
    bool ok = false;
    {
        QSqlDatabase db = factory.Ensure(name);
        if (!db.isOpen()) {
            if (error)
                *error = db.lastError().isValid() ? db.lastError() : NotOpenError();
        } else {
            const TLongStatementWatch watch(factory, db);
            QSqlQuery q(db);
            // Another console's history list holds the tables its snapshot read until
            // the snapshot ends (an hour at most): a change of such a table waits for
            // them no longer than this, and the centre's writes of the table, queued
            // behind the change meanwhile, no longer either.
            if (FDB.DBType == dtMariaDB)
                q.exec(QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(SchemaLockWaitSeconds));
            ok = q.exec(sql);
            if (!ok && error)
                *error = q.lastError();
        }
    }
    TDBConnectionFactory::Close(name);
    return ok;
}

bool TDM::CheckObjects()
{
    FSchemaStatements.clear();
    QSqlDatabase db = Con();
    const TDBType type = FDB.DBType;
    QSqlError err;
    auto fail = [&]() {
        // An account without the rights of the schema's upgrade is told which one.
        const QString right = RightMissingText(err);
        ShowMsgDlg(nullptr, G_APP_TITLE, Text(QStringLiteral("IDS_3")), Text(QStringLiteral("IDS_4")),
                   right.isEmpty() ? err.text() : right + QStringLiteral("\n") + err.text(), mkError);
        return false;
    };

    // 1, 2: tables
    const QList<QPair<QString, QString>> tables = {
        {QStringLiteral("SCS_M_LAYER"), SchemaSql::LayerTable(type)},
        {QStringLiteral("SCS_M_NET_GONE"), SchemaSql::GoneTable(type)},
        {QStringLiteral("SCS_M_INTFORCETOD"), SchemaSql::ForceTodTable(type)},
    };
    for (const auto &t : tables) {
        const bool exists = IsExistTable(t.first, &err);
        if (err.isValid())
            return fail();
        if (!exists && !t.second.isEmpty() && !RunSchemaStatement(t.second, &err))
            return fail();
    }

    // The layer column holds a whole city's layer: an older, narrower column is widened.
    if (const QString narrow = SchemaSql::NarrowLayerColumn(type); !narrow.isEmpty()) {
        bool isNarrow = false;
        if (!existQuery(db, narrow, existBinds(FDB, QStringLiteral("SCS_M_LAYER"), QStringLiteral("GEOJSON")),
                        &isNarrow, &err))
            return fail();
        if (isNarrow && !RunSchemaStatement(SchemaSql::WidenLayerColumn(type), &err))
            return fail();
    }

    // 3: the link's spatial column
    if (G_GEOMETRY_FUNC) {
        const bool exists = IsExistColumn(QStringLiteral("SCS_M_LINK"), QStringLiteral("GEOM"), &err);
        bool ok = !err.isValid();
        if (ok && !exists) {
            const bool ownTransaction = db.driver()->hasFeature(QSqlDriver::Transactions)
                && db.transaction();
            QSqlQuery q(db);
            switch (type) {
            case dtOracle:
                ok = RunSchemaStatement(QStringLiteral(" ALTER TABLE SCS_M_LINK ADD GEOM SDO_GEOMETRY DEFAULT NULL "), &err)
                    && RunSchemaStatement(QStringLiteral(
                           " INSERT INTO USER_SDO_GEOM_METADATA (TABLE_NAME, COLUMN_NAME, DIMINFO, SRID)"
                           " SELECT 'SCS_M_LINK', 'GEOM', SDO_DIM_ARRAY ( SDO_DIM_ELEMENT ('Long',-180,180,0.5),"
                           " SDO_DIM_ELEMENT ('Lat',-90,90,0.5) ), 4326 FROM DUAL WHERE NOT EXISTS(SELECT *"
                           " FROM USER_SDO_GEOM_METADATA WHERE TABLE_NAME = 'SCS_M_LINK' AND COLUMN_NAME = 'GEOM') "), &err);
                [[fallthrough]];
            case dtTibero:
                if (ok && type == dtTibero)
                    ok = RunSchemaStatement(QStringLiteral(" ALTER TABLE SCS_M_LINK ADD GEOM GEOMETRY DEFAULT NULL "), &err);
                if (ok) {
                    ok = q.exec(QStringLiteral(" SELECT COUNT(*) AS CNT FROM USER_INDEXES WHERE TABLE_NAME = 'SCS_M_LINK'"
                                               " AND INDEX_NAME = 'SCS_M_LINK_IDX' "));
                    if (!ok)
                        err = q.lastError();
                    const bool hasIndex = ok && q.next() && q.value(0).toInt() > 0;
                    if (ok && !hasIndex)
                        ok = RunSchemaStatement(type == dtOracle
                                                    ? QStringLiteral(" CREATE INDEX SCS_M_LINK_IDX ON SCS_M_LINK (GEOM) INDEXTYPE IS MDSYS.SPATIAL_INDEX ")
                                                    : QStringLiteral(" CREATE INDEX SCS_M_LINK_IDX ON SCS_M_LINK (GEOM) RTREE "),
                                                &err);
                }
                if (ok) {
                    FSchemaStatements << LinkGeometry::UpdateSql(type, false).trimmed();
                    ok = LinkGeometry::Rebuild(db, type, QString(), &err);
                }
                break;
            case dtMariaDB:
                ok = RunSchemaStatement(QStringLiteral(" ALTER TABLE SCS_M_LINK ADD COLUMN GEOM LINESTRING DEFAULT NULL AFTER LINK_TYPE "), &err);
                if (ok) {
                    FSchemaStatements << LinkGeometry::UpdateSql(type, false).trimmed();
                    ok = LinkGeometry::Rebuild(db, type, QString(), &err);
                }
                break;
            }
            if (ok && ownTransaction && !db.commit()) {
                ok = false;
                err = db.lastError();
            }
            if (!ok && ownTransaction)
                db.rollback();
        }
        if (!ok) {
            ShowMsgDlg(nullptr, G_APP_TITLE, siText(QStringLiteral("TDM"), QStringLiteral("strGeomColumnFailMsg")),
                       siText(QStringLiteral("TDM"), QStringLiteral("strGeomColumnFailCaption")), err.text(), mkError);
            G_GEOMETRY_FUNC = false;
        }
    }

    // 4: columns
    for (const TSchemaColumn &c : SchemaSql::Columns()) {
        const bool exists = IsExistColumn(c.Table, c.Column, &err);
        if (err.isValid())
            return fail();
        if (exists)
            continue;
        if (!RunSchemaStatement(SchemaSql::AddColumn(type, c), &err))
            return fail();
        if (c.FollowUp.isEmpty())
            continue;
        FSchemaStatements << c.FollowUp.trimmed();
        QSqlQuery q(db);
        q.prepare(c.FollowUp);
        if (c.Column == QLatin1String("USER_UPDATE"))
            q.bindValue(QStringLiteral(":USER_UPDATE"), QDateTime::currentDateTime());
        else
            q.bindValue(QStringLiteral(":USER_CHECK"), 1);
        if (!q.exec()) {
            err = q.lastError();
            return fail();
        }
    }

    // 5: indexes of the history and report statements (a table that is not there
    // is left alone)
    for (const SchemaSql::TSchemaIndex &i : SchemaSql::Indexes()) {
        bool exists = false;
        const bool table = IsExistTable(i.Table, &err);
        if (err.isValid())
            return fail();
        if (!table)
            continue;
        QList<QPair<QString, QVariant>> binds = existBinds(FDB, i.Table);
        binds.append({QStringLiteral(":INDEX_NAME"), i.Name});
        if (!existQuery(db, SchemaSql::ExistIndex(type), binds, &exists, &err))
            return fail();
        if (!exists && !RunSchemaStatement(SchemaSql::AddIndex(i), &err)) {
            // A table another console's list reads in its snapshot gets its index at a
            // later start: the lists read it without the index meanwhile, only slower.
            if (type == dtMariaDB && err.nativeErrorCode() == QLatin1String("1205")) {
                qWarning("index %s of %s left for a later start: the table is held (%s)", qPrintable(i.Name),
                         qPrintable(i.Table), qPrintable(err.text()));
                err = QSqlError();
                continue;
            }
            return fail();
        }
    }
    return true;
}
