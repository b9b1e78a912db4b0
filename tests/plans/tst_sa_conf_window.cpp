// The group membership editor on the demo city with a recording page: the lists
// load when the page reports its end of loading; a member save stores the text
// the page handed back byte for byte and raises the refresh flag only after a
// commit; the held outline never follows a change of group; reorders and moves
// by drop; a deleted group's members show ungrouped; a new row with the number of
// a row marked for deletion is refused; no group shown gives its message; the
// reset stores NULL; a failed save keeps every edit.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include "EditorFixture.h"
#include "QuietMapPage.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "centrelink/RC2MMIUnit.h"
#include "foundation/QuorvalBase.h"
#include "plans/PlansWindows.h"
#include "plans/SaConfPage.h"
#include "plans/untSA_E_Conf.h"

using EditorFixture::Column;
using EditorFixture::Exec;
using EditorFixture::WindowThreadSelects;

namespace {

const char *const kDb = "tst_sa_conf_window";

// The main window as the group editor's program host reads it.
class TFakeMain : public QWidget, public IMainWindow, public ILiveState, public IMapLists
{
public:
    TLC_INFO_SET Set;
    QList<int> Markers;
    TMapLegend MapLegend = TMapLegend::Defaults();
    int Redraws = 0;
    QWidget *MainWidget() override { return this; }
    const TLC_INFO_SET *LiveLcInfoSet() const override { return &Set; }
    IMapBridge *MapBridge() const override { return nullptr; }
    void LocateSA(int) override {}
    void LocateTCDV(int) override {}
    QList<int> LcMarkerList() const override { return Markers; }
    TMapLegend Legend() const override { return MapLegend; }
    void RedrawSaOutlines() override { ++Redraws; }
};

// One editor with its page.
struct TEditor
{
    std::shared_ptr<TRecordingLoadPage> Page = std::make_shared<TRecordingLoadPage>();
    std::unique_ptr<TfrmSA_E_Conf> W;

    TEditor()
    {
        auto page = Page;
        TSaConfHost h;
        h.MakePage = [page](QWidget *, QWidget *) -> std::shared_ptr<IMapBridge> { return page; };
        SetSaConfHost(h);
        W = std::make_unique<TfrmSA_E_Conf>();
        W->setAttribute(Qt::WA_DeleteOnClose, false);
        W->show();
        W->PageMessage("loadEnd", {});
    }
    TGridModel *Groups() const { return W->gtvSAList->GridModel(); }
    TGridModel *Members() const { return W->gtvLCList->GridModel(); }
    void FocusGroup(int saNo)
    {
        const int rec = Groups()->FindText(0, QString::number(saNo));
        QVERIFY(rec >= 0);
        W->gtvSAList->FocusRecord(rec);
        QCOMPARE(W->SelectedSANoForTest(), saNo);
    }
    QStringList MemberNumbers() const
    {
        QStringList l;
        for (int r = 0; r < Members()->RecordCount(); ++r)
            l << Members()->Text(r, 0);
        return l;
    }
};

bool RefreshRaised()
{
    return TInAppMessageHolder::instance()->Take().REFRESH_SA_CONF;
}

} // namespace

class TestSaConfWindow : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QString err;
        QVERIFY2(FDb.Run("CREATE TABLE BASE_SAOPERATE AS SELECT * FROM SCS_M_SAOPERATE;"
                         "CREATE TABLE BASE_INTLC AS SELECT INT_LCNO, INT_SANO, INT_SAINDEX FROM SCS_M_INTLC;",
                         &err),
                 qPrintable(err));
        DM->G_MIN_URL = "file:///nowhere/min.html";
    }
    void init()
    {
        QString err;
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_SAOPERATE; INSERT INTO SCS_M_SAOPERATE SELECT * FROM BASE_SAOPERATE;"
                         "UPDATE SCS_M_INTLC L JOIN BASE_INTLC B ON B.INT_LCNO = L.INT_LCNO "
                         "SET L.INT_SANO = B.INT_SANO, L.INT_SAINDEX = B.INT_SAINDEX;"
                         // Group 5 with three members ordered 1, 2, 3 and an empty group 7.
                         "INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME) VALUES (5, '오 그룹'), (7, '칠 그룹');"
                         "UPDATE SCS_M_INTLC SET INT_SANO = 5, INT_SAINDEX = INT_LCNO WHERE INT_LCNO IN (1, 2, 3);",
                         &err),
                 qPrintable(err));
        TInAppMessageHolder::instance()->Take();
    }
    void cleanupTestCase() { FDb.Close(); }

    // The page set-up runs on loading; loadEnd fills the lists and shows the first group.
    void loadEndFillsLists()
    {
        TEditor e;
        QVERIFY(e.Page->All().contains(" initialize("));
        QVERIFY(!e.Page->Loading);
        QCOMPARE(e.Groups()->RecordCount(), Column("SELECT COUNT(*) FROM SCS_M_SAOPERATE").first().toInt());
        QCOMPARE(e.W->SelectedSANoForTest(), 1);
        QCOMPARE(e.MemberNumbers(),
                 Column("SELECT INT_LCNO FROM SCS_M_INTLC WHERE INT_SANO = 1 ORDER BY INT_SAINDEX, INT_LCNO"));
        QVERIFY(!e.W->actLCSave->isEnabled());
        QVERIFY(!e.W->actSASave->isEnabled());
    }

    // A group taken reads its members, its nodes and its stored outline aside, with or
    // without members: nothing on the window's thread.
    void groupTakenReadsAside_data()
    {
        QTest::addColumn<int>("group");
        QTest::newRow("with members") << 5;
        QTest::newRow("without members") << 7;
    }
    void groupTakenReadsAside()
    {
        QFETCH(int, group);
        TEditor e;
        const int selects = WindowThreadSelects();
        e.FocusGroup(group);
        QCOMPARE(WindowThreadSelects() - selects, 0);
    }

    // The text the page hands back is stored as its bytes; the flag follows the commit.
    void syncedOutlineSaved()
    {
        ScriptedMsgDlg boxes;
        TEditor e;
        e.FocusGroup(5);
        e.Page->Scripts.clear();
        QVERIFY(e.W->PageMessage("modified", {}));
        QVERIFY(e.W->actLCSave->isEnabled());
        QVERIFY(e.W->PageMessage("drawSA", {}));
        QVERIFY(e.Page->All().contains("window.sync(JSON.stringify(SAGeoJSON))"));
        const QString text = "{\"type\":\"Feature\",\"properties\":{\"linkList\":\"11,12\"},"
                             "\"geometry\":{\"type\":\"MultiLineString\",\"coordinates\":[[[127.1,37.5],[127.2,37.6]]]}}";
        QVERIFY(e.W->PageMessage("sync", {text}));
        QVERIFY(!e.W->PageMessage("other", {}));
        boxes.enqueue(mrYes);
        e.W->actLCSave->trigger();
        QCOMPARE(boxes.last().caption, QString("저장 성공"));
        QCOMPARE(Column("SELECT SA_LATLNGS FROM SCS_M_SAOPERATE WHERE SA_NO = 5"), QStringList{text});
        QCOMPARE(Column("SELECT HEX(SA_LATLNGS) = HEX(CAST('" + text + "' AS BINARY)) FROM SCS_M_SAOPERATE "
                        "WHERE SA_NO = 5"),
                 QStringList{"1"});
        QVERIFY(RefreshRaised());
        QVERIFY(!e.W->actLCSave->isEnabled());
        // The reload draws the stored outline again.
        QVERIFY(e.Page->All().contains(" var SAGeoJSON = "));
    }

    // Another group focused: the held text is that group's, never the previous one's.
    void heldOutlineFollowsGroup()
    {
        ScriptedMsgDlg boxes;
        QVERIFY(Exec("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = NULL WHERE SA_NO = 1"));
        TEditor e;
        e.FocusGroup(5);
        e.W->PageMessage("sync", {QString("{\"properties\":{\"linkList\":\"9\"}}")});
        e.FocusGroup(1);
        QCOMPARE(e.W->SAGeoJSON(), QString());
        QVERIFY(!e.W->LCEdited());
        e.W->PageMessage("modified", {});
        boxes.enqueue(mrYes);
        e.W->actLCSave->trigger();
        QCOMPARE(Column("SELECT HEX(SA_LATLNGS) FROM SCS_M_SAOPERATE WHERE SA_NO = 1"), QStringList{""});
        QCOMPARE(Column("SELECT SA_LATLNGS IS NULL FROM SCS_M_SAOPERATE WHERE SA_NO = 5"), QStringList{"1"});
    }

    // A stored text that is not JSON is neither run nor lost.
    void unparsableOutlineNotDrawn()
    {
        QVERIFY(Exec("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = '1}; alert(1); var x = {' WHERE SA_NO = 5"));
        TEditor e;
        e.Page->Scripts.clear();
        e.FocusGroup(5);
        QCOMPARE(e.W->SAGeoJSON(), QString("1}; alert(1); var x = {"));
        QVERIFY(!e.Page->All().contains("alert"));
    }

    // Group 5 ordered 1, 2, 3 (intersections 1, 2, 3): a drop and the save.
    void reorderByDrop_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("stored");   // INT_SAINDEX of intersections 1, 2, 3 after the save
        QTest::newRow("third onto first") << 2 << 0 << QString("2,3,1");
        QTest::newRow("first onto third") << 0 << 2 << QString("3,1,2");
    }
    void reorderByDrop()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, stored);
        ScriptedMsgDlg boxes;
        TEditor e;
        e.FocusGroup(5);
        QCOMPARE(e.MemberNumbers(), (QStringList{"1", "2", "3"}));
        e.W->gtvLCList->FocusRecord(from);
        QVERIFY(!e.W->DropOnMember(from));   // not on itself
        QVERIFY(e.W->DropOnMember(to));
        QVERIFY(e.W->actLCSave->isEnabled());
        boxes.enqueue(mrYes);
        e.W->actLCSave->trigger();
        QCOMPARE(Column("SELECT GROUP_CONCAT(INT_SAINDEX ORDER BY INT_LCNO) FROM SCS_M_INTLC WHERE INT_LCNO IN (1, 2, 3)"),
                 QStringList{stored});
    }

    // The only member of a group dropped on an empty group gets order 0 there;
    // No leaves everything as it was.
    void moveByDrop()
    {
        ScriptedMsgDlg boxes;
        QVERIFY(Exec("UPDATE SCS_M_INTLC SET INT_SANO = 4 WHERE INT_LCNO IN (2, 3)"));
        TEditor e;
        e.FocusGroup(5);
        QCOMPARE(e.MemberNumbers(), QStringList{"1"});
        e.W->gtvLCList->FocusRecord(0);
        const int seven = e.Groups()->FindText(0, "7");
        boxes.enqueue(mrNo);
        QVERIFY(!e.W->DropOnGroup(seven));
        QCOMPARE(boxes.last().text, QString("해당 교차로를 칠 그룹 으로 이동하시겠습니까?\n저장하지 않은 데이터는 사라집니다.\n"
                                            "계속하시겠습니까?"));
        QCOMPARE(Column("SELECT CONCAT(INT_SANO, ':', INT_SAINDEX) FROM SCS_M_INTLC WHERE INT_LCNO = 1"),
                 QStringList{"5:1"});
        boxes.enqueue(mrYes);
        QVERIFY(e.W->DropOnGroup(seven));
        QCOMPARE(Column("SELECT CONCAT(INT_SANO, ':', INT_SAINDEX) FROM SCS_M_INTLC WHERE INT_LCNO = 1"),
                 QStringList{"7:0"});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_SANO = 5"), QStringList{"0"});
        QCOMPARE(e.W->SelectedSANoForTest(), 7);
        QCOMPARE(e.MemberNumbers(), QStringList{"1"});
    }

    // Deleting group 5: its intersections keep INT_SANO 5 and show ungrouped.
    void deletedGroupMembersUngrouped()
    {
        ScriptedMsgDlg boxes;
        TEditor e;
        QCOMPARE(e.W->gtvNotGrouped->GridModel()->RecordCount(), 0);
        e.FocusGroup(5);
        e.W->actSADelete->trigger();
        QVERIFY(e.W->actSASave->isEnabled());
        boxes.enqueue(mrYes);
        e.W->actSASave->trigger();
        QVERIFY(RefreshRaised());
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_SAOPERATE WHERE SA_NO = 5"), QStringList{"0"});
        QCOMPARE(Column("SELECT GROUP_CONCAT(INT_SANO) FROM SCS_M_INTLC WHERE INT_LCNO IN (1, 2, 3)"),
                 QStringList{"5,5,5"});
        QStringList ungrouped;
        TGridModel *n = e.W->gtvNotGrouped->GridModel();
        for (int r = 0; r < n->RecordCount(); ++r)
            ungrouped << n->Text(r, 0);
        ungrouped.sort();
        QCOMPARE(ungrouped, (QStringList{"1", "2", "3"}));
    }

    // Refused group saves: nothing written, no flag, the edits kept.
    void groupSaveRefused_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("deleteFive");
        QTest::addColumn<QString>("message");
        QTest::newRow("new 5 beside deleted 5") << 5 << true << QString("그룹번호가 중복됐습니다.");
        QTest::newRow("above 200") << 201 << false << QString("입력 가능한 그룹번호 최대값을 초과하였습니다.");
    }
    void groupSaveRefused()
    {
        QFETCH(int, number);
        QFETCH(bool, deleteFive);
        QFETCH(QString, message);
        ScriptedMsgDlg boxes;
        TEditor e;
        if (deleteFive) {
            e.FocusGroup(5);
            e.W->actSADelete->trigger();
        }
        e.W->actSAAdd->trigger();
        const int rec = e.Groups()->RecordCount() - 1;
        QCOMPARE(e.W->SelectedSANoForTest(), 0);
        QVERIFY(e.Groups()->EditValue(rec, 0, number));
        QVERIFY(e.Groups()->EditValue(rec, 1, "새 그룹"));
        boxes.enqueue(mrYes);
        e.W->actSASave->trigger();
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_SAOPERATE WHERE SA_NO IN (5, 201)"), QStringList{"1"});
        QVERIFY(!RefreshRaised());
        QCOMPARE(e.Groups()->State(rec), QString("I"));
    }

    // The group-number cell takes only whole numbers above 0, typed or pasted;
    // a refused text shows its message and the cell keeps its number.
    void groupNumberCellText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored");
        QTest::newRow("typed letters") << QString("abc") << false << true << QString("7");
        QTest::newRow("typed negative") << QString("-3") << false << true << QString("7");
        QTest::newRow("typed fraction") << QString("2.5") << false << true << QString("7");
        QTest::newRow("typed zero") << QString("0") << false << true << QString("7");
        QTest::newRow("pasted mixed") << QString("x9") << true << true << QString("7");
        QTest::newRow("pasted negative") << QString("-12") << true << true << QString("7");
        QTest::newRow("typed whole") << QString("12") << false << false << QString("12");
        QTest::newRow("pasted whole") << QString("31") << true << false << QString("31");
    }
    void groupNumberCellText()
    {
        QFETCH(QString, text);
        QFETCH(bool, paste);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        ScriptedMsgDlg boxes;
        TEditor e;
        e.FocusGroup(7);
        const int rec = e.W->gtvSAList->FocusedRecord();
        e.W->gtvSAList->FocusRecord(rec, 0);
        e.W->gtvSAList->OpenFocusedEditor();
        auto *edit = e.W->gtvSAList->findChild<QLineEdit *>("edtSA_NO");
        QVERIFY(edit);
        edit->selectAll();
        if (paste) {
            QGuiApplication::clipboard()->setText(text);
            edit->paste();
        } else {
            QTest::keyClicks(edit, text);
        }
        QCOMPARE(edit->text(), text);
        e.W->gtvSAList->PostEdit();
        QCOMPARE(boxes.count(), refused ? 1 : 0);
        if (refused)
            QCOMPARE(boxes.last().text, QString("그룹번호는 0보다 큰 정수값만 입력가능합니다."));
        QCOMPARE(e.Groups()->Text(rec, 0), stored);
        QCOMPARE(e.Groups()->State(rec), QString(refused ? "N" : "M"));
    }

    // Member save and reset without a group shown.
    void noGroupShown_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << QString("actLCSave");
        QTest::newRow("reset") << QString("actLCReset");
    }
    void noGroupShown()
    {
        QFETCH(QString, action);
        ScriptedMsgDlg boxes;
        QVERIFY(Exec("DELETE FROM SCS_M_SAOPERATE"));
        TEditor e;
        QCOMPARE(e.W->SelectedSANoForTest(), 0);
        e.W->PageMessage("modified", {});
        boxes.enqueue(mrYes);
        e.W->findChild<QAction *>(action)->trigger();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, QString("선택된 그룹이 없습니다.\n확인바랍니다."));
        QCOMPARE(boxes.last().caption, QString("저장 확인"));
        QVERIFY(!RefreshRaised());
    }

    // The reset stores NULL and leaves the members.
    void resetGivesNull()
    {
        ScriptedMsgDlg boxes;
        QVERIFY(Exec("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = '{\"properties\":{\"linkList\":\"1\"}}' WHERE SA_NO = 5"));
        TEditor e;
        e.FocusGroup(5);
        boxes.enqueue(mrNo);
        e.W->actLCReset->trigger();
        QCOMPARE(boxes.last().text, QString("소속 교차로 구성 정보를 초기화하시겠습니까?"));
        QCOMPARE(boxes.last().caption, QString("초기화 확인"));
        QCOMPARE(Column("SELECT SA_LATLNGS IS NULL FROM SCS_M_SAOPERATE WHERE SA_NO = 5"), QStringList{"0"});
        boxes.enqueue(mrYes);
        e.W->actLCReset->trigger();
        QCOMPARE(boxes.last().caption, QString("초기화 성공"));
        QCOMPARE(Column("SELECT SA_LATLNGS IS NULL FROM SCS_M_SAOPERATE WHERE SA_NO = 5"), QStringList{"1"});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_SANO = 5"), QStringList{"3"});
        QCOMPARE(e.W->SAGeoJSON(), QString());
    }

    // A member without an order value fails the save: rolled back, nothing
    // raised, the operator's edits and the held outline kept.
    void failedMemberSaveKeepsEdits()
    {
        ScriptedMsgDlg boxes;
        QVERIFY(Exec("UPDATE SCS_M_INTLC SET INT_SAINDEX = NULL WHERE INT_LCNO = 3"));
        TEditor e;
        e.FocusGroup(5);
        const int idx = e.Members()->ColumnIndex("INT_SAINDEX");
        const int rec = e.Members()->FindText(0, "1");
        QVERIFY(e.Members()->EditValue(rec, idx, 9));
        e.W->PageMessage("sync", {QString("{\"properties\":{\"linkList\":\"4\"}}")});
        boxes.enqueue(mrYes);
        e.W->actLCSave->trigger();
        QCOMPARE(boxes.last().caption, QString("저장 실패"));
        QCOMPARE(Column("SELECT INT_SAINDEX FROM SCS_M_INTLC WHERE INT_LCNO = 1"), QStringList{"1"});
        QCOMPARE(Column("SELECT SA_LATLNGS IS NULL FROM SCS_M_SAOPERATE WHERE SA_NO = 5"), QStringList{"1"});
        QVERIFY(!RefreshRaised());
        QCOMPARE(e.Members()->Text(rec, idx), QString("9"));
        QCOMPARE(e.Members()->State(rec), QString("M"));
        QCOMPARE(e.W->SAGeoJSON(), QString("{\"properties\":{\"linkList\":\"4\"}}"));
        QVERIFY(e.W->actLCSave->isEnabled());
    }

    // The opener: Lat, Lng and Zoom from the map start.
    void opener()
    {
        RegisterPlansWindows();
        const TWindowClassHooks *hooks = TMainOpeners::Hooks("TfrmSA_E_Conf");
        QVERIFY(hooks && hooks->Create);
        QCOMPARE(int(hooks->Placement), int(oplMapStart));
        // The registration installs the program's page (no main.cpp hook needed).
        QVERIFY(SaConfHost().MakePage && SaConfHost().FillSetup && SaConfHost().RedrawOutlines);
        TSaConfHost none;
        SetSaConfHost(none);
        std::unique_ptr<QWidget> w(hooks->Create(TOpenContext()));
        auto *conf = qobject_cast<TfrmSA_E_Conf *>(w.get());
        QVERIFY(conf);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        TMainOpeners::Apply(*hooks, conf, {.Position = TOpenPosition{"37.5", "127.0", "14"}});
        QCOMPARE(conf->Lat() + "," + conf->Lng() + "," + conf->Zoom(), QString("37.5,127.0,14"));
        QVERIFY(!conf->actShowDevTool->isVisible());
    }

    // The program's host reads the main window's lists and live set: the markers of
    // its marker list with the live positions and the legend's size and corners of
    // each kind, the outline style, the positions, the outline redraw.
    void programHostReadsTheMainWindow()
    {
        const TSaConfHost h = SaConfHostOfProgram();
        {
            TFakeMain main;
            auto add = [&main](int lcNo, int type, int virtualOf, const char *lat, const char *lng, const char *name) {
                auto info = std::make_shared<TSTT_LC_INFO>();
                info->tcdv_id = lcNo;
                info->tcdv_type = type;
                info->virtualLC_No = virtualOf;
                info->cx = lat;
                info->cy = lng;
                info->ints_name = name;
                main.Set.SetLcInfo(lcNo, info);
            };
            add(3, 1, 0, "37.1", "127.1", "가");
            add(5, 0, 2, "37.5", "127.5", "나");
            add(7, 7, 0, "37.7", "127.7", "다"); // a kind outside the legend
            main.Markers = {3, 9, 5, 7};          // 9 has no live record
            main.MapLegend.Status.State[0] = QColor(0x12, 0x34, 0xAB);
            main.MapLegend.ShapeIndex[1] = 2;     // CI: a square (4 corners)
            main.MapLegend.Size[1] = 12;
            main.MapLegend.ShapeIndex[4] = 5;     // virtual: 7 corners
            main.MapLegend.Size[4] = 18;
            main.MapLegend.SAColor = QColor(0xFF, 0x00, 0x80);
            main.MapLegend.SASize = 30;
            main.MapLegend.SAOpacity = 10;

            SaMembers::TPageSetup setup;
            h.FillSetup(setup);
            QCOMPARE(setup.MarkerColor, QString("#1234AB"));
            QCOMPARE(setup.Markers.size(), 3);
            const struct { int lc; const char *lat, *lng, *name; int radius, sides; } expected[] = {
                {3, "37.1", "127.1", "가", 12, 4},
                {5, "37.5", "127.5", "나", 18, 7},
                {7, "37.7", "127.7", "다", 18, 7}, // the previous intersection's
            };
            for (int i = 0; i < 3; ++i) {
                const SaMembers::TPageMarker &m = setup.Markers.at(i);
                QCOMPARE(m.LcNo, expected[i].lc);
                QCOMPARE(m.Lat, QString(expected[i].lat));
                QCOMPARE(m.Lng, QString(expected[i].lng));
                QCOMPARE(m.Name, QString::fromUtf8(expected[i].name));
                QCOMPARE(m.Radius, expected[i].radius);
                QCOMPARE(m.Sides, expected[i].sides);
            }

            const SaMembers::TOutlineStyle style = h.OutlineStyle();
            QCOMPARE(style.Color, QString("#FF0080"));
            QCOMPARE(style.Width, 30);
            QCOMPARE(style.Opacity, 0.5);

            QString lat, lng;
            QVERIFY(h.LcPosition(5, &lat, &lng));
            QCOMPARE(lat + "," + lng, QString("37.5,127.5"));
            QVERIFY(!h.LcPosition(9, &lat, &lng));

            h.RedrawOutlines();
            QCOMPARE(main.Redraws, 1);
        }
        // Without a main window: the legend's defaults, no markers, no positions.
        SaMembers::TPageSetup setup;
        h.FillSetup(setup);
        QCOMPARE(setup.MarkerColor, QString("#") + TColorToHex(TLcStatusColors::Defaults().State[0]));
        QVERIFY(setup.Markers.isEmpty());
        QString lat, lng;
        QVERIFY(!h.LcPosition(3, &lat, &lng));
        h.RedrawOutlines();
    }
};

QTEST_MAIN(TestSaConfWindow)
#include "tst_sa_conf_window.moc"
