// What an operator sees of the map editors' tools: the node and detector editors
// show their Refresh and Show DevTools buttons only in admin mode, and the network
// editor's drawing tools (the map library's draw plug-in, on the real page
// offscreen) speak the console's language.
#include <QApplication>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include "CoreKitSupport.h"
#include "OvikEditorPageSetup.h"
#include "core/db/untDM.h"
#include "core/services/Quorval.h"
#include "foundation/Cp949.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditorForm.h"
#include "network/PointEditor.h"
#include "network/untSimpleNodeEditor.h"

namespace {
// Name of this test's database, handed to OpenOvikEditorPageDb.
const char *const kDb = "tst_map_tools_seen";

// The tool buttons of a window that show the action named.
QList<QToolButton *> ButtonsOf(QWidget *w, const QString &action)
{
    QList<QToolButton *> out;
    // findChildren searches the whole widget tree, so nested tool buttons count too; a button with
    // no default action is skipped.
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->defaultAction() && b->defaultAction()->objectName() == action)
            out << b;
    return out;
}
} // namespace

// FDm holds the data module opened in initTestCase for the whole run and is released in
// cleanupTestCase, after every test slot has run.
class TstMapToolsSeen : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;

private slots:
    void initTestCase()
    {
        // If the database cannot be opened, the whole run stops here.
        QVERIFY(OpenOvikEditorPageDb(kDb, FDm));
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        // Each layer row fills one of two globals: a row named NODE after trimming goes to
        // G_NodeGeoJson, and every other name goes to G_LinkGeoJson, so a later non-NODE row
        // overwrites an earlier one.
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
    }
    void cleanupTestCase() { FDm.reset(); }

    void pointEditorAdminButtons_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("admin");
        // Gives four rows: each editor with admin mode off, then on.
        for (const char *e : {"node editor", "detector editor"}) {
            QTest::addRow("%s outside admin mode", e) << QString::fromLatin1(e) << false;
            QTest::addRow("%s in admin mode", e) << QString::fromLatin1(e) << true;
        }
    }
    void pointEditorAdminButtons()
    {
        QFETCH(QString, editor);
        QFETCH(bool, admin);
        SetPointEditorHost({}); // no page: the buttons alone
        // The global admin flag is saved so it can be put back once both buttons are checked.
        const bool before = DM->G_ADMIN_MODE;
        // The flag is set before the editor is created and shown, so the window starts with this
        // mode.
        DM->G_ADMIN_MODE = admin;
        std::unique_ptr<QWidget> w;
        if (editor == QLatin1String("node editor"))
            w = std::make_unique<TfrmSimpleNodeEditor>();
        else
            w = std::make_unique<TfrmSimpleTFDTEditor>();
        w->show();
        // isVisible is false for any child of a hidden window, so the window must be exposed
        // before a false reading says anything about the button itself.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (const char *action : {"actWebViewRefresh", "actShowDevTool"}) {
            const QList<QToolButton *> buttons = ButtonsOf(w.get(), QString::fromLatin1(action));
            // Exactly one button must carry each action; none or a duplicate fails here.
            QCOMPARE(buttons.size(), 1);
            QCOMPARE(buttons.first()->isVisible(), admin);
            QCOMPARE(buttons.first()->defaultAction()->isEnabled(), admin);
        }
        DM->G_ADMIN_MODE = before;
    }

    // The drawing tools' buttons, actions and tips read in Korean.
    void drawingToolsInKorean()
    {
        ScriptedMsgDlg boxes;
        auto *w = new TFormOvikEditor(nullptr);
        // The QPointer turns null once the form is deleted, which lets the end of the test wait
        // for the close to finish.
        QPointer<TFormOvikEditor> guard(w);
        w->SetLat("37.5");
        w->SetLng("127.0");
        w->SetZoom("15");
        w->resize(1200, 800);
        // If the page is not a TMapViewBridge, the cast gives null, ctl stays null and the QVERIFY
        // fails.
        auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
        TMapViewController *ctl = bridge ? bridge->Controller() : nullptr;
        QVERIFY(ctl);
        w->show();
        // The DOM queries below need the page fully loaded, so this waits up to 60 s.
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        const auto title = [ctl](const char *cls) {
            return ctl
                ->EvaluateJavaScriptForTest(QStringLiteral("(function () { var b = document.querySelector('.%1'); "
                                                           "return b ? b.title : '<none>'; })()")
                                                .arg(QLatin1String(cls)),
                                            60000)
                .toString();
        };
        QCOMPARE(title("leaflet-draw-draw-polyline"), QStringLiteral("링크 그리기"));
        QCOMPARE(title("leaflet-draw-draw-circlemarker"), QStringLiteral("노드 그리기"));
        QCOMPARE(title("leaflet-draw-draw-marker"), QStringLiteral("검지기 그리기"));
        // L.drawLocal holds the draw plug-in's interface strings, so these reads check the texts
        // the page script sets.
        QCOMPARE(ctl->EvaluateJavaScriptForTest("L.drawLocal.draw.handlers.polyline.tooltip.start", 60000).toString(),
                 QStringLiteral("눌러서 링크를 그리기 시작합니다."));
        QCOMPARE(ctl->EvaluateJavaScriptForTest("L.drawLocal.edit.toolbar.actions.cancel.text", 60000).toString(),
                 QStringLiteral("취소"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest("L.drawLocal.edit.handlers.remove.tooltip.text", 60000).toString(),
                 QStringLiteral("삭제할 객체를 누릅니다."));
        // Yes is set as the default answer before closing, so any prompt raised by the close is
        // accepted.
        boxes.setDefaultAnswerForTest(mrYes);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    TstMapToolsSeen t;
    // qExec runs the slots in declaration order, between initTestCase and cleanupTestCase, and
    // returns the number of failures as the exit code.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_map_tools_seen.moc"
