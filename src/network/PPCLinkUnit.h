#pragma once
// The priority route editor: the route page (html/link_editor.html) over the link
// and node layers; the page asks for a direction (loadStream) and sends a
// direction's links and points (saveToDB) or its points with their stop entries
// (saveToDetailDB). The route lives only in the database and in the page.
#include <functional>

#include "core/grid/GridSave.h"
#include "network/PpcRoute.h"
#include "windowkit/MapWindowFrame.h"

class TPPCLinkForm : public TMapWindowFrame
{
    Q_OBJECT
public:
    explicit TPPCLinkForm(QWidget *owner);
    // The route page's address: the page's texts in English when asked ("lang=en").
    static QString PageUrl(const QString &url, bool english);

    QString Lat() const { return FLat; }
    QString Lng() const { return FLng; }
    QString Zoom() const { return FZoom; }
    void SetLat(const QString &v);
    void SetLng(const QString &v);
    void SetZoom(const QString &v);

    void LoadStream(const QString &name);
    void SaveLinks(const QString &routeData, const QString &direction);
    void SaveDetails(const QString &pointData, const QString &direction);
    // Loads a direction's stored links and points into the page, as the page asks for them.
    void ReloadDirection(const QString &direction);

protected:
    bool PageMessageEx(const QString &name, const QVariantList &args) override;
    QStringList LayerScripts() override;

private:
    bool AskSave();
    // A text of the page refused before anything is written (`refusal`: why): the
    // box of the failure.
    void Refuse(const QString &refusal, const QString &direction);
    // After a save's statements: the box of a failure or of the success (the route
    // as stored read again). True when it was stored.
    bool SaveEnded(const TTransactionResult &tx, const QString &direction);
    // The box of a failed save; the stored direction is loaded again only when the
    // operator asks after an unknown outcome.
    void SaveFailed(const QString &error, const TTransactionResult &tx, const QString &direction);
    void Run(const QString &script);
    QString FLat, FLng, FZoom;
    // The direction whose stored route the page was last given ("A" at the start).
    QString FShownDirection = QStringLiteral("A");
    // A direction the operator declined to switch to (its points are not loaded either).
    QString FDeclinedDirection;
    // The route as this window read it with a direction's links, or stored it.
    PpcRoute::TRouteSets FRoute;
};
