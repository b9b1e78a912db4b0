#pragma once
// TfrmSA_E_Conf: the group register (number and name), the member intersections
// of each group with their order, and the group outline drawn by clicking road
// links on a small map (html/min.html). The statements, the reorder and the page
// scripts are SaMembers'; the window only wires lists, page and boxes.
// Its edit session holds the group list and the member list with the held
// outline: either save writes both in one transaction; closing with unsaved
// edits, or focusing another group while the members hold edits, asks first.
//
// The page comes from the host (SetSaConfHost): RegisterPlansWindows installs the
// program's (plans/SaConfPage.h), tests their own. Without a host the window works
// without a map.
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

#include "core/frames/EditSession.h"
#include "core/windows/MainContracts.h"
#include "core/frames/untBase.h"
#include "plans/SaMembers.h"
#include "windowkit/MapPageLink.h"

class QAction;
class QLabel;
class TGridController;
class TGridModel;
class TGridView;

// What the window takes of the main window. The page comes with the map page
// host; its calls of drawSA, modified and sync and the hand-shake's go to
// TfrmSA_E_Conf::PageMessage.
struct TSaConfHost : TMapPageHost
{
    // Fills the legend's marker colour and the markers of the set-up.
    std::function<void(SaMembers::TPageSetup &setup)> FillSetup;
    // The outline style of the group legend at the moment of a draw.
    std::function<SaMembers::TOutlineStyle()> OutlineStyle;
    // Position texts of an intersection of the live set; false when it has none.
    std::function<bool(int lcNo, QString *lat, QString *lng)> LcPosition;
    // The main window redraws its group outlines (when the window closes).
    std::function<void()> RedrawOutlines;
};
void SetSaConfHost(const TSaConfHost &host);
const TSaConfHost &SaConfHost();

class TfrmSA_E_Conf : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmSA_E_Conf(QWidget *owner = nullptr);
    ~TfrmSA_E_Conf() override;

    void SetLat(const QString &v) { FLat = v; }
    void SetLng(const QString &v) { FLng = v; }
    void SetZoom(const QString &v) { FZoom = v; }
    QString Lat() const { return FLat; }
    QString Lng() const { return FLng; }
    QString Zoom() const { return FZoom; }

    int SelectedSANoForTest() const { return FSelectedSANo; }
    QString SAGeoJSON() const { return FSAGeoJSON; }
    bool SAEdited() const;
    bool LCEdited() const;
    IMapBridge *Page() const { return FPage.get(); }
    // Unsaved edits of the session ask before they are dropped.

    // A page message; true when the window handles it.
    bool PageMessage(const QString &name, const QVariantList &args);
    // The page could not load or its renderer ended: the lists load without it.
    void PageLoadFailed();
    // The page is late: the lists load without waiting for it (again when it arrives).
    void PageLate();
    // The set-up script run after every load of the page.
    void InitMapPage();

    // Drops of the focused member row: on another member row (reorder) or on a
    // group row of the group list (move). False when refused or not done.
    bool DropOnMember(int targetRec);
    bool DropOnGroup(int groupRec);

    // Action handlers.
    void actSASearchExecute();
    void actSAAddExecute();
    void actSASaveExecute();
    void actLCSearchExecute();
    void actLCSaveExecute();
    void actLCResetExecute();

    TGridView *gtvSAList = nullptr;
    TGridView *gtvLCList = nullptr;
    TGridView *gtvNotGrouped = nullptr;
    QWidget *pnlMapView = nullptr;
    QLabel *lblSAList = nullptr, *lblLCList = nullptr, *lblNotGrouped = nullptr;
    QAction *actSASearch = nullptr, *actSAAdd = nullptr, *actSADelete = nullptr, *actSASave = nullptr;
    QAction *actLCReset = nullptr, *actLCSearch = nullptr, *actLCSave = nullptr;
    QAction *actWebViewRefresh = nullptr, *actShowDevTool = nullptr;

protected:
    void Retranslate() override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The page has loaded (or there is none): the lists are read.
    void PageLoaded();
    void PageLoadedLists();
    // Reads of several lists as one: one box for a lost connection.
    void AsOneRead(const std::function<void()> &reads);
    // Runs a list's prepared read (the error box when it fails): true when it can fill its grid.
    // `lost`: the failure was a lost connection.
    bool ReadList(QSqlQuery &q, bool *lost);
    // False when the read failed: the groups shown stay.
    bool LoadGroupList();
    void GroupFocusChanged();
    // Fills the member list of `group` from its read (empty when the read did not run).
    void FillLCList(int group, QSqlQuery &q);
    void LoadSALatLngs();
    void ClearSAOnMap();
    void DrawSAOnMap(bool sync);
    void LoadNotGrouped();
    void PanToLc(int lcNo);
    void UpdateActions();
    TRtnBoolStr ValidateGroups(bool dupCheck);
    bool NoGroupShown();
    void BuildPanels();
    void BuildGrids();
    void BuildSession();
    void SaveAll();
    // A group row focused by the operator: members with unsaved edits ask first.
    void GroupRowFocused();

    QString FLat, FLng, FZoom;
    int FSelectedSANo = 0;
    QString FSAGeoJSON;
    bool FOutlineModified = false;
    // The stored outline of the group shown, as read: what its save checks.
    std::unique_ptr<TStoredRows> FOutlineRow = SaMembers::NewOutlineRow();
    bool FOutlineExisted = false;
    QVariant FOutlineStored;
    // The map nodes of the groups as read (with the group list, a group's again with
    // its members): what a group's delete and the member save compare before they
    // clear the nodes' group.
    SaMembers::TGroupNodes FGroupNodes;
    // Members the last save found deleted by another console and was let go over (Yes).
    QList<int> FMembersGone;
    void ReadGroupNodes(int group);
    bool FShown = false;
    std::shared_ptr<IMapBridge> FPage;
    TMapPageLink FMapLink;
    TGridModel *FSAModel = nullptr, *FLCModel = nullptr, *FNotGroupedModel = nullptr;
    TGridController *FSACtrl = nullptr, *FLCCtrl = nullptr;
    QPoint FDragStart;
    int FSAMember = -1, FLCMember = -1;
    bool FRefocusing = false;
};
