#include "network/PPCLinkUnit.h"

#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/grid/GridControllerUnit.h"
#include "core/progress/WindowWait.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "network/PpcRoute.h"
#include "core/texts/KitTexts.h"

namespace {
bool EnglishActive()
{
    return TsiLangDispatcher::instance()->ActiveLanguage() == TsiLangDispatcher::LangEnglish;
}
} // namespace

QString TPPCLinkForm::PageUrl(const QString &url, bool english)
{
    if (!english || url.isEmpty()) return url;
    QUrl u(url);
    QUrlQuery q(u);
    q.removeAllQueryItems(QStringLiteral("lang"));
    q.addQueryItem(QStringLiteral("lang"), QStringLiteral("en"));
    u.setQuery(q);
    return u.toString(QUrl::FullyEncoded);
}

TPPCLinkForm::TPPCLinkForm(QWidget *owner)
    : TMapWindowFrame(owner, PageUrl(DM ? DM->G_LINK_EDITOR_URL : QString(), EnglishActive()), isSeparate)
{
    setObjectName(QStringLiteral("PPCLinkForm"));
    setWindowTitle(siText(QStringLiteral("TPPCLinkForm"), QStringLiteral("Caption")));
    // The page's own texts follow the console's language.
    connect(TsiLangDispatcher::instance(), &TsiLangDispatcher::languageChanged, this, [this] {
        setWindowTitle(siText(QStringLiteral("TPPCLinkForm"), QStringLiteral("Caption")));
        if (!IsLoading())
            Run(QStringLiteral(" if (typeof setPageLanguage === 'function') setPageLanguage(%1); ")
                    .arg(EnglishActive() ? QStringLiteral("\"en\"") : QStringLiteral("\"ko\"")));
    });
    setMinimumSize(1250, 600);
    resize(1250, 700);
    if (DM) {
        FLat = DM->G_MAP_INIT_LAT;
        FLng = DM->G_MAP_INIT_LNG;
        FZoom = DM->G_MAP_INIT_ZOOM;
    }
}

void TPPCLinkForm::SetLat(const QString &v)
{
    FLat = v;
    SetCentre(FLat, FLng, FZoom);
}
void TPPCLinkForm::SetLng(const QString &v)
{
    FLng = v;
    SetCentre(FLat, FLng, FZoom);
}
void TPPCLinkForm::SetZoom(const QString &v)
{
    FZoom = v;
    SetCentre(FLat, FLng, FZoom);
}

QStringList TPPCLinkForm::LayerScripts()
{
    return {PpcRoute::LinkLayerScript(DM ? DM->G_LinkGeoJson : QString()),
            PpcRoute::NodeLayerScript(DM ? DM->G_NodeGeoJson : QString()), PpcRoute::SidebarScript(),
            PpcRoute::LoadShownDirectionScript()};
}

bool TPPCLinkForm::PageMessageEx(const QString &name, const QVariantList &args)
{
    const auto arg = [&](int i) { return i < args.size() ? args[i].toString() : QString(); };
    if (name == QLatin1String("loadStream")) {
        // The page's direction buttons ask for a direction, then for its points. A
        // route drawn and not saved is replaced only when the operator agrees; No
        // keeps it, with the buttons showing its direction again.
        const QString stream = arg(0);
        static const QString detail = QStringLiteral("-detail");
        if (stream.endsWith(detail)) {
            const bool declined = stream.chopped(detail.size()) == FDeclinedDirection;
            FDeclinedDirection.clear();
            if (!declined) LoadStream(stream);
            return true;
        }
        FDeclinedDirection.clear();
        if (!ConfirmDiscard()) {
            FDeclinedDirection = stream;
            Run(PpcRoute::ShowDirectionScript(FShownDirection));
            return true;
        }
        LoadStream(stream);
        return true;
    }
    if (name == QLatin1String("saveToDB")) {
        SaveLinks(arg(0), arg(1));
        return true;
    }
    if (name == QLatin1String("saveToDetailDB")) {
        SaveDetails(arg(0), arg(1));
        return true;
    }
    return false;
}

void TPPCLinkForm::Run(const QString &script)
{
    if (Page()) Page()->ExecuteJavaScript(script);
}

void TPPCLinkForm::LoadStream(const QString &name)
{
    if (!DM) return;
    // Through the data module's read (once more on a new connection); the page is
    // told only when the read succeeded, so a failed one leaves the route it shows.
    QStringList scripts;
    QSqlError error;
    const bool ok = DM->RunRead(
        [&](QSqlDatabase db, QSqlError *e) {
            if (!PpcRoute::LoadStreamScripts(db, DM->DBInfo().DBType, name, &scripts, nullptr, e))
                return false;
            // (with a direction's links, the route as the page is given it)
            return name.endsWith(QLatin1String("-detail")) || PpcRoute::ReadRouteSets(db, &FRoute, e);
        },
        &error);
    if (!ok) {
        // The page asks for a direction's links and its points on their own: a lost
        // connection is the outage's one box (the data module's), not one for each.
        if (IsConnectionLost(error))
            DM->ShowDbError(this, error, KIT_T(T_QueryFailMsg), KIT_T(T_QueryFailCaption));
        else
            DM->ShowOperationError(this, error, KIT_T(T_QueryFailMsg), KIT_T(T_QueryFailCaption));
        return;
    }
    for (const QString &s : scripts) Run(s);
    if (!name.endsWith(QLatin1String("-detail"))) FShownDirection = name;
    PageSaved(); // the page shows the stored route of the direction
}

void TPPCLinkForm::ReloadDirection(const QString &direction)
{
    // As the page loads a direction: its links, then its points (one box for a lost connection).
    DM->RunAsOneOperation(
        this,
        [&] {
            LoadStream(direction);
            LoadStream(direction + QStringLiteral("-detail"));
        },
        KIT_T(T_QueryFailMsg), KIT_T(T_QueryFailCaption));
}

void TPPCLinkForm::SaveFailed(const QString &error, const TTransactionResult &tx, const QString &direction)
{
    // The route stays on the page as drawn; the operator saves again. After a
    // commit whose answer never came the stored route is loaded only on Yes.
    if (DM->ShowSaveFailure(this, error, tx.DbError, tx.OutcomeUnknown))
        ReloadDirection(direction);
}

bool TPPCLinkForm::AskSave()
{
    const int answer = ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SaveQryMsg), KIT_T(T_SaveQryCaption), QString(),
                                  mkQuestion);
    return answer == mrYes;
}

void TPPCLinkForm::Refuse(const QString &refusal, const QString &direction)
{
    TTransactionResult tx;
    tx.Ok = false;
    tx.Error = refusal;
    SaveEnded(tx, direction);
}

bool TPPCLinkForm::SaveEnded(const TTransactionResult &tx, const QString &direction)
{
    if (!tx.Ok) {
        SaveFailed(tx.Error, tx, direction);
        return false;
    }
    DM->SaveSucceeded(this);
    PageSaved();
    // (the route as stored now is what the next save compares with; one not read
    // again is read before that save)
    if (!PpcRoute::ReadRouteSets(DM->ReadCon(), &FRoute))
        FRoute.Read = false;
    ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SaveSuccessMsg), KIT_T(T_SaveSuccessCaption), QString(),
               mkInformation);
    return true;
}

bool TPPCLinkForm::SaveRoutePart(const QString &direction, const std::function<QString()> &parse,
                                 const std::function<TTransactionResult(QSqlDatabase)> &write)
{
    if (!DM || !AskSave())
        return false;
    const QString refusal = parse();
    if (!refusal.isEmpty()) {
        Refuse(refusal, direction);
        return false;
    }
    QSqlError readError;
    if (!FRoute.Read && !PpcRoute::ReadRouteSets(DM->ReadCon(), &FRoute, &readError)) {
        DM->ShowOperationError(this, readError, KIT_T(T_QueryFailMsg), KIT_T(T_QueryFailCaption));
        return false;
    }
    const TGridsSaveResult saved = RunGridsSave(this, {}, false, [&](QSqlDatabase db) {
        const TTransactionResult tx = write(db);
        if (!tx.Ok)
            ThrowSaveFailure(tx.Error, tx.DbError);
    });
    if (saved.Cancelled)
        return false;
    return SaveEnded(saved.Tx, direction);
}

void TPPCLinkForm::SaveLinks(const QString &routeData, const QString &direction)
{
    PpcRoute::TRouteData route;
    // The direction's links and points deleted and written whole, once the route is
    // found as this window read it: a link or point another console stored, changed
    // or deleted since is named in one question (Yes writes this route, No nothing).
    const bool stored = SaveRoutePart(
        direction,
        [&] {
            QString refusal;
            PpcRoute::ParseRouteData(routeData, &route, &refusal);
            return refusal;
        },
        [&](QSqlDatabase db) { return PpcRoute::SaveLinks(db, route, direction, FRoute); });
    if (stored)
        Run(PpcRoute::ShowDetailEditorScript(route.PointPart));
}

void TPPCLinkForm::SaveDetails(const QString &pointData, const QString &direction)
{
    QList<PpcRoute::TPointDetail> points;
    // The points and their stop entries written once the direction's are found as
    // this window read them: one another console stored, changed, renumbered or
    // deleted since is named in one question (Yes writes this window's, No nothing).
    SaveRoutePart(
        direction,
        [&] {
            QString refusal;
            PpcRoute::ParsePointData(pointData, &points, &refusal);
            return refusal;
        },
        [&](QSqlDatabase db) { return PpcRoute::SaveDetails(db, points, direction, FRoute); });
}
