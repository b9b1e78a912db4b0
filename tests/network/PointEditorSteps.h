#pragma once
// The node and detector editors as the tests open them: shown at a fixed centre on
// the page the test's host makes, with the stored points appended as the page
// appends them (stamps 101, 102, ... in identifier order); the network editor on
// a recording page with its loaders of the program. Header only: the programs
// that include it link network and core.
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "core/grid/GridView.h"
#include "core/db/untDM.h"
#include "NetTestData.h"
#include "QuietMapPage.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditorForm.h"
#include "network/PointEditor.h"
#include "network/untSimpleNodeEditor.h"

namespace PointEditorSteps {

// The editors' pages are recording pages, *page the latest; only the page's
// loadEnd message ends a loading.
inline void InstallRecordingPages(std::shared_ptr<TRecordingLoadPage> *page)
{
    TPointEditorHost host;
    host.MakePage = [page](QWidget *, QWidget *, const QString &) {
        *page = std::make_shared<TRecordingLoadPage>();
        (*page)->Hang = true;
        return std::static_pointer_cast<IMapBridge>(*page);
    };
    SetPointEditorHost(host);
}

// The small network in database `db`, nothing else of the network tables.
inline void ResetNetwork(const QString &db)
{
    QVERIFY(TestDb::runScript(db, "DELETE FROM SCS_M_NODE; DELETE FROM SCS_M_LINK; DELETE FROM SCS_M_LINK_DETAIL; "
                                  "DELETE FROM SCS_M_TFDT; DELETE FROM SCS_M_LAYER;"));
    QVERIFY(TestDb::runScriptFile(db, NetTestData("small_network.sql")));
}

inline std::unique_ptr<TSimplePointEditor> Open(bool node)
{
    std::unique_ptr<TSimplePointEditor> w(node ? static_cast<TSimplePointEditor *>(new TfrmSimpleNodeEditor)
                                               : static_cast<TSimplePointEditor *>(new TfrmSimpleTFDTEditor));
    w->SetLat("37.5");
    w->SetLng("127.1");
    w->SetZoom("13");
    w->show();
    return w;
}

// What the page sends for the table's points, then its loadEnd.
inline void AppendStored(TSimplePointEditor *w)
{
    w->PageMessage("gridBeginUpdate", {});
    QSqlQuery q(DM->Con());
    QVERIFY(q.exec(w->Model().Kind() == TPointKind::Node
                       ? "SELECT NODE_ID, COALESCE(NODE_NAME,'-'), NODE_LAT, NODE_LNG FROM SCS_M_NODE ORDER BY NODE_ID"
                       : "SELECT TFDT_ID, COALESCE(TFDT_NAME,'-'), TFDT_LAT, TFDT_LNG FROM SCS_M_TFDT ORDER BY TFDT_ID"));
    int stamp = 101;
    while (q.next())
        w->PageMessage("appendNode", {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                      q.value(3).toString(), stamp++});
    w->PageMessage("gridEndUpdate", {});
    w->PageMessage("loadEnd", {});
}

// The network editor's pages are recording pages of type P, *page the latest;
// its loaders are the program's, and its loading ends by its three layers only.
template <class P>
inline void InstallNetworkEditorPages(std::shared_ptr<P> *page)
{
    TOvikEditorHost host = OvikEditorHostOfProgram();
    host.MakePage = [page](QWidget *, QWidget *) {
        *page = std::make_shared<P>();
        (*page)->Hang = true;
        return std::static_pointer_cast<IMapBridge>(*page);
    };
    SetOvikEditorHost(host);
}

// The network editor on the small network, shown, its three layers loaded and
// drawn by the page.
// A bound on a wait, only so that what never comes ends the wait: the run's limit
// for one test function (a machine at a high load is that much slower, and nothing
// is wrong), 300 s where none is set.
inline int WaitBoundMs()
{
    const int limit = qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT");
    return limit > 0 ? limit : 300000;
}

template <class P>
inline TFormOvikEditor *OpenNetworkEditor(const std::shared_ptr<P> *page)
{
    auto *w = new TFormOvikEditor(nullptr);
    w->SetLat("37.5");
    w->SetLng("127.1");
    w->SetZoom("13");
    w->show();
    // The three loaders answer on the user-interface thread; their scripts reach the
    // page after the stored layers.
    QTest::qWaitFor(
        [&] {
            const QString all = (*page)->All();
            return w->Model().Rows(OvikLayer::Link).size() == 2 && w->Model().Rows(OvikLayer::Node).size() == 3
                && all.contains("window.loadEndEx(\"tfdt\"); ") && all.contains("window.loadEndEx(\"node\"); ")
                && all.contains("window.loadEndEx(\"link\"); ");
        },
        WaitBoundMs());
    // The page draws the layers and answers for each.
    for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
    return w;
}

// A value put into a cell of one of the network editor's grids as the operator
// leaves the cell (Tab by default).
inline void TypeIntoCell(TFormOvikEditor *w, TGridView *v, int rec, int col, const QString &text,
                         Qt::Key key = Qt::Key_Tab)
{
    if (w->tabGrids->indexOf(v) >= 0) w->tabGrids->setCurrentWidget(v);
    const QModelIndex i = v->ViewIndex(rec, col);
    v->setCurrentIndex(i);
    v->edit(i);
    auto *e = qobject_cast<QLineEdit *>(v->indexWidget(i));
    QVERIFY(e);
    e->setText(text); // unlike typing, setText passes the validator by
    QTest::keyClick(e, key);
}

} // namespace PointEditorSteps
