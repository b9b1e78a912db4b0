/*
 * Turns the operator's bookmark object into map page scripts and back into its database row.
 * RegisterBookmark is the only function that changes the object, in place, and
 * RecallBookmarkScript only reads it; each returns a script that the Execute functions pass to the
 * map bridge. SaveBookmarks writes the object's compact JSON text with one UPDATE. An absent
 * object makes registering return no script, makes a recall show the no-bookmark box, and makes
 * saving succeed without writing.
 */
#include "mainwindow/BookmarkUnit.h"

#include "foundation/JsEscape.h"
#include "core/windows/MainContracts.h"
#include "mainwindow/PanelTextUnit.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// Member key of bookmark n, e.g. 3 gives "B3". RecallBookmarkScript does not check n, so an n
// outside 1..9 just finds no member.
QString MemberName(int n) { return QStringLiteral("B%1").arg(n); }

double ReadCoordinate(const QString &text, double fallback)
{
    // The C locale makes '.' the decimal point whatever the system's locale; surrounding spaces
    // are trimmed first.
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    // Text that is not a number, or that parses to infinity or NaN, gives the fallback.
    if (!ok || !std::isfinite(v))
        return fallback;
    return v;
}

// Rounds to 7 decimal places: 37.123456789 times 1e7 is 371234567.89, which rounds to 371234568,
// giving 37.1234568.
double Round7(double v) { return std::round(v * 1e7) / 1e7; }

// A JSON value as the text the page gets (numbers in the shortest C form).
QString ValueText(const QJsonValue &v)
{
    if (v.isDouble())
        return JsNum(v.toDouble());
    // Any other value, such as a coordinate stored as a string, goes through its variant text and
    // JsNumText.
    return JsNumText(v.toVariant().toString());
}

} // namespace

std::optional<QJsonObject> ParseBookmarks(const QString &text)
{
    // Empty or whitespace-only text parses as an empty object, so an operator with no bookmarks
    // yet can still register them.
    const QString src = text.trimmed().isEmpty() ? QStringLiteral("{}") : text;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(src.toUtf8(), &err);
    // A parse error, or a document that is an array rather than an object, gives an absent result.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QString BookmarksJson(const std::optional<QJsonObject> &bookmarks)
{
    if (!bookmarks)
        return QStringLiteral("{}");
    return QString::fromUtf8(QJsonDocument(*bookmarks).toJson(QJsonDocument::Compact));
}

QString BookmarkLanguageCode(int language)
{
    return language == TsiLangDispatcher::LangEnglish ? QStringLiteral("EN") : QStringLiteral("KO");
}

QString BookmarkLanguageCode()
{
    return BookmarkLanguageCode(TsiLangDispatcher::instance()->ActiveLanguage());
}

QString RegisterBookmark(std::optional<QJsonObject> &bookmarks, int n, const TLatLng &pos, int zoom,
                         const QString &languageCode)
{
    if (!bookmarks || n < 1 || n > 9)
        return QString();
    // Any earlier entry of n is replaced as a whole, zoom included.
    bookmarks->remove(MemberName(n));
    QJsonArray latlng;
    latlng.append(Round7(ReadCoordinate(pos.Lat, 37)));
    latlng.append(Round7(ReadCoordinate(pos.Lng, 126)));
    QJsonObject entry;
    entry.insert(QStringLiteral("zoom"), zoom);
    entry.insert(QStringLiteral("latlng"), latlng);
    bookmarks->insert(MemberName(n), entry);
    // The page is told with "altKey", the number and the escaped language code.
    return PanelFormat(QStringLiteral(" showBookmarkFlag(\"altKey\", %d, \"%s\"); "),
                       {n, JsEscape(languageCode)});
}

QString RecallBookmarkScript(const std::optional<QJsonObject> &bookmarks, int n, const QString &languageCode)
{
    if (!bookmarks)
        return QString();
    const QJsonValue v = bookmarks->value(MemberName(n));
    // Only an object member counts as registered; a member of any other type reads as not
    // registered.
    if (!v.isObject())
        return QString();
    const QJsonObject o = v.toObject();
    const QJsonArray latlng = o.value(QStringLiteral("latlng")).toArray();
    const QString lat = ValueText(latlng.at(0));
    const QString lng = ValueText(latlng.at(1));
    const QString zoom = ValueText(o.value(QStringLiteral("zoom")));
    // Moves the map with a 0.5 s pan and an animated zoom, and shows the flag with "ctrlKey" only
    // once that move has ended.
    return PanelFormat(QStringLiteral(" map.setView([%s,%s], %s, {    pan: { animate: true , duration: 0.5 },    zoom: "
                                      "{ animate: true },    animate: true});  map.once(\"moveend\", function() { "
                                      "showBookmarkFlag(\"ctrlKey\", %d, \"%s\"); }); "),
                       {lat, lng, zoom, n, JsEscape(languageCode)});
}

QString NoBookmarkMessage(int n)
{
    return PanelFormat(PanelText(QStringLiteral("IDS_121")), {n});
}

void ExecuteBookmarkRegister(std::optional<QJsonObject> &bookmarks, int n, const TLatLng &pos, int zoom,
                             IMapBridge *page)
{
    const QString script = RegisterBookmark(bookmarks, n, pos, zoom, BookmarkLanguageCode());
    // Without a page the object is still changed in memory and saved at shutdown; only the script
    // is not run.
    if (!script.isEmpty() && page)
        page->ExecuteJavaScript(script);
}

void ExecuteBookmarkRecall(QWidget *owner, const std::optional<QJsonObject> &bookmarks, int n, IMapBridge *page)
{
    const QString script = RecallBookmarkScript(bookmarks, n, BookmarkLanguageCode());
    // An empty script means an absent object or no entry for n; the box shows IDS_121 with the
    // number under the IDS_120 caption.
    if (script.isEmpty()) {
        ShowMsgDlg(owner, PanelAppTitle(), NoBookmarkMessage(n), PanelText(QStringLiteral("IDS_120")), QString(),
                   mkInformation);
        return;
    }
    if (page)
        page->ExecuteJavaScript(script);
}

QString SaveBookmarksSql()
{
    return QStringLiteral(" UPDATE SCS_M_USER SET BOOKMARKS = :BOOKMARKS WHERE USER_ID = :USER_ID ");
}

bool SaveBookmarks(const std::optional<QJsonObject> &bookmarks, QSqlDatabase db, const QString &userId,
                   QString *error)
{
    // Nothing is written for an absent object, and success is reported so that shutdown goes on.
    if (!bookmarks)
        return true;
    QSqlQuery q(db);
    q.prepare(SaveBookmarksSql());
    q.bindValue(QStringLiteral(":BOOKMARKS"), BookmarksJson(bookmarks));
    q.bindValue(QStringLiteral(":USER_ID"), userId);
    if (!q.exec()) {
        // The database's error text is given only when the caller passes a place for it.
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

