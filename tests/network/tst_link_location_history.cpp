// The on-board unit position window on the demo city with a page that records
// its scripts, and the unit picker: the page start, the period and unit checks,
// a search, the latest positions whatever the box and period, the markers of
// both coordinate kinds, the picker's preselected row and the opener.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimeEdit>

#include "EditorFixture.h"
#include "QuietMapPage.h"
#include "RegisterSteps.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "network/LinkLocationHistoryUnit.h"
#include "network/OBEFindDlgUnit.h"
#include "core/texts/KitTexts.h"

namespace {
const char *const kDb = "tst_link_location_history";

// A recording page with a browser widget of its own.
class TViewPage : public TRecordingLoadPage
{
public:
    QWidget *ViewWidget = nullptr;
    QWidget *View() const override { return ViewWidget; }
};
} // namespace

class TestLinkLocationHistory : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;
    std::shared_ptr<TViewPage> FPage;
    ScriptedMsgDlg *FBoxes = nullptr;
    TLinkLocationHistoryForm *FForm = nullptr;

    void Period(const QDateTime &from, const QDateTime &to)
    {
        FForm->edtFromYmd->setDate(from.date());
        FForm->edtFromHms->setTime(from.time());
        FForm->edtToYmd->setDate(to.date());
        FForm->edtToHms->setTime(to.time());
    }
    int Rows() const { return FForm->gtvGrid->GridModel()->RecordCount(); }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb, true));
        QVERIFY(FDb.Run(QStringLiteral("INSERT INTO SCS_L_TRAJECTORY VALUES ('OBE0009', '2024-05-01 09:00:00', "
                                       "375673627, 1269876543, 37.5673, 126.9876, 'RSE0003');")));
        FPage = std::make_shared<TViewPage>();
        SetMapFrameHost({[this](QWidget *, QWidget *, const QString &) -> std::shared_ptr<IMapBridge> { return FPage; }});
        FBoxes = new ScriptedMsgDlg();
        DM->G_LinkGeoJson = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"2\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.03,37.5],[127.031,37.5]]}}]}");
        DM->G_NodeGeoJson = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"1\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.03,37.5]}}]}");
        DM->G_MAP_BOUNDS = TMapBounds();
        FForm = new TLinkLocationHistoryForm(nullptr);
        FForm->setAttribute(Qt::WA_DeleteOnClose, false);
        FPage->ViewWidget = new QWidget(FForm->pnlMapView);
        FPage->ViewWidget->setFocusPolicy(Qt::StrongFocus);
        FPage->ViewWidget->resize(200, 200);
    }
    void init() { FBoxes->clear(); }
    void cleanupTestCase()
    {
        delete FForm;
        SetMapFrameHost({});
        delete FBoxes;
        FDb.Close();
    }

    void startsThePage()
    {
        QCOMPARE(FForm->windowTitle(), QStringLiteral("링크위치좌표이력"));
        QVERIFY(FForm->chkRaw->isChecked());
        QVERIFY(!FForm->chkCorrected->isChecked());
        QVERIFY(!FForm->PageControl->tabBar()->isVisible());
        const QDateTime from(FForm->edtFromYmd->date(), FForm->edtFromHms->time());
        const QDateTime to(FForm->edtToYmd->date(), FForm->edtToHms->time());
        QVERIFY(qAbs(from.secsTo(to) - 240 * 60) <= 1);
        FForm->show();
        const QStringList s = FPage->Scripts;
        FPage->Scripts.clear();
        QCOMPARE(s.size(), 5);
        QVERIFY(s[1].startsWith(QStringLiteral(" linkLayer = new L.geoJson({\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"2\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.03,37.5],[127.031,37.5]]}}]}, {")));
        QVERIFY(s[2].startsWith(QStringLiteral(" nodeLayer = new L.geoJson({\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"1\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.03,37.5]}}]}, {")));
        QCOMPARE(s[3], QStringLiteral(" historyLayer = new L.featureGroup().addTo(map); "));
        QCOMPARE(s[4], QStringLiteral(" window.loadEnd();"));
    }

    // A period shorter than a day with a unit searches; a missing unit or a day
    // or more is refused and the grid keeps its rows.
    void checksAndSearch()
    {
        const QDate today = QDate::currentDate();
        FForm->edtSearchValueAltBtnClick();
        Period(QDateTime(today, QTime(8, 0)), QDateTime(today.addDays(1), QTime(7, 59, 59)));
        FForm->actSearchExecute();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, QStringLiteral("OBE ID를 입력바랍니다."));
        QCOMPARE(FBoxes->last().caption, QStringLiteral("입력 확인"));
        FForm->edtSearchValue->setText(QStringLiteral("OBE0001"));
        FForm->actSearchExecute();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(Rows(), 5);
        QCOMPARE(FForm->spStatus->text(), QStringLiteral("5") + KIT_T(T_SearchResultMsg));
        Period(QDateTime(today, QTime(8, 0)), QDateTime(today.addDays(1), QTime(8, 0)));
        FForm->actSearchExecute();
        QCOMPARE(FBoxes->count(), 2);
        QCOMPARE(FBoxes->last().text, QStringLiteral("조회기간은 1일을 초과할수 없습니다."));
        QCOMPARE(Rows(), 5);
    }

    // A day is read in parts side by side: positions on both sides of a part's
    // boundary (13:59:59 and 14:00:00 of a day from 08:00:00) and at both ends of the
    // period are each shown once, newest first.
    void dayReadInParts()
    {
        const QDate day(2024, 6, 3);
        QVERIFY(FDb.Run(QStringLiteral(
            "INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID) VALUES"
            " ('OBE0042', '2024-06-03 08:00:00', 1, 1, 1, 1, 'R1'), ('OBE0042', '2024-06-03 13:59:59', 2, 2, 2, 2, 'R1'),"
            " ('OBE0042', '2024-06-03 14:00:00', 3, 3, 3, 3, 'R1'), ('OBE0042', '2024-06-04 01:59:59', 4, 4, 4, 4, 'R1'),"
            " ('OBE0042', '2024-06-04 02:00:00', 5, 5, 5, 5, 'R1'), ('OBE0042', '2024-06-04 07:59:59', 6, 6, 6, 6, 'R1'),"
            " ('OBE0042', '2024-06-04 08:00:00', 7, 7, 7, 7, 'outside')")));
        FForm->edtSearchValue->setText(QStringLiteral("OBE0042"));
        Period(QDateTime(day, QTime(8, 0)), QDateTime(day.addDays(1), QTime(7, 59, 59)));
        FForm->actSearchExecute();
        QCOMPARE(FBoxes->count(), 0);
        TGridModel *m = FForm->gtvGrid->GridModel();
        QStringList raw;
        for (int r = 0; r < m->RecordCount(); ++r)
            raw << m->Value(r, QStringLiteral("RAW_LAT")).toString();
        QCOMPARE(raw, QStringList({"6", "5", "4", "3", "2", "1"}));
        QVERIFY(FDb.Run(QStringLiteral("DELETE FROM SCS_L_TRAJECTORY WHERE OBE_ID = 'OBE0042'")));
    }

    // The latest positions whatever the box and the period. The positions go to
    // the page while the rows are read, both kinds, and the page keeps them once
    // the rows are shown; the map button then draws the kinds ticked.
    void recentAndMap()
    {
        FForm->edtSearchValue->setText(QStringLiteral("OBE0003"));
        Period(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(2000, 1, 1), QTime(0, 1)));
        FPage->Scripts.clear();
        FForm->actRecentSearchExecute();
        QCOMPARE(Rows(), 3);
        const QStringList handed = FPage->Scripts;
        QCOMPARE(handed.size(), 2);
        const QRegularExpressionMatch stage =
            QRegularExpression(QStringLiteral("^ obeHistoryStage\\((\\d+),0,0,\\[")).match(handed[0]);
        QVERIFY2(stage.hasMatch(), qPrintable(handed[0].left(80)));
        QVERIFY(handed[0].contains(QStringLiteral("\"OBE0009\"")));
        QVERIFY(!handed[0].contains(QStringLiteral("null")));
        QCOMPARE(handed[1], QStringLiteral(" obeHistoryKeep(%1); ").arg(stage.captured(1)));

        const QString fit = QStringLiteral(" if (historyLayer.getLayers().length) map.fitBounds(historyLayer.getBounds(),"
                                           " {maxZoom: map.getZoom()}); obeHistoryDraw(); ");
        const QString clear = QStringLiteral(" historyLayer.clearLayers(); ");
        struct
        {
            bool raw, corrected;
            QString script;
        } const cases[] = {
            {true, true, clear + QStringLiteral(" obeHistoryShow(true,true); ") + fit},
            {false, true, clear + QStringLiteral(" obeHistoryShow(false,true); ") + fit},
            {true, false, clear + QStringLiteral(" obeHistoryShow(true,false); ") + fit},
            {false, false, clear + fit}, // neither kind: no positions
        };
        for (const auto &c : cases) {
            FForm->chkRaw->setChecked(c.raw);
            FForm->chkCorrected->setChecked(c.corrected);
            FPage->Scripts.clear();
            FForm->btnViewMapClick();
            QCOMPARE(FPage->Scripts, QStringList{c.script});
            QVERIFY(FForm->PageControl->tabBar()->isVisibleTo(FForm));
            QCOMPARE(FForm->PageControl->currentIndex(), 1);
        }
        FForm->chkRaw->setChecked(true);
        FForm->chkCorrected->setChecked(false);
    }

    // A page loaded again holds none of the positions: the map button hands the
    // shown rows' positions over again before it draws them, and only once.
    void reloadedPageGetsThePositionsAgain()
    {
        FForm->chkRaw->setChecked(true);
        FForm->chkCorrected->setChecked(false);
        FPage->Scripts.clear();
        FForm->actRecentSearchExecute();
        const QStringList handed = FPage->Scripts;
        QCOMPARE(handed.size(), 2);
        QVERIFY(handed[1].startsWith(QStringLiteral(" obeHistoryKeep(")));
        FPage->Reload();
        QVERIFY(!FPage->IsLoading());
        const QStringList draw = {QStringLiteral(" historyLayer.clearLayers();  obeHistoryShow(true,false); "
                                                 " if (historyLayer.getLayers().length) map.fitBounds("
                                                 "historyLayer.getBounds(), {maxZoom: map.getZoom()}); obeHistoryDraw(); ")};
        FPage->Scripts.clear();
        FForm->btnViewMapClick();
        QCOMPARE(FPage->Scripts, handed + draw);
        FPage->Scripts.clear();
        FForm->btnViewMapClick();
        QCOMPARE(FPage->Scripts, draw);
    }

    // The picker lists the units in use and focuses the one given, else the first.
    void pickerPreselects()
    {
        for (const QString &wanted : {QStringLiteral("OBE0003"), QStringLiteral("OBE0004")}) {
            TOBEFindDlgForm dlg(FForm);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("OBE 목록"));
            dlg.SetSearchValue(wanted);
            dlg.show();
            QCOMPARE(dlg.gtvGrid->GridModel()->RecordCount(), 3);
            const QString first = dlg.gtvGrid->GridModel()->Value(0, QStringLiteral("OBE_ID")).toString();
            QCOMPARE(dlg.SelectedData().value(0).toString(), wanted == QLatin1String("OBE0003") ? wanted : first);
            QCOMPARE(dlg.SelectedData().size(), 4);
            dlg.close();
        }
    }

    // The browser takes the focus under the mouse only while the map tab is shown.
    void focusOnlyOnTheMapTab()
    {
        FForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FForm));
        FForm->PageControl->setCurrentIndex(0);
        FForm->gtvGrid->setFocus();
        FForm->TakeFocusUnderMouse(FPage->ViewWidget->mapToGlobal(QPoint(10, 10)));
        QVERIFY(!FPage->ViewWidget->hasFocus());
        FForm->PageControl->setCurrentIndex(1);
        FForm->TakeFocusUnderMouse(FPage->ViewWidget->mapToGlobal(QPoint(10, 10)));
        QVERIFY(FPage->ViewWidget->hasFocus());
    }

    void opener()
    {
        QCOMPARE(RegisterSteps::OpenerProblem("TLinkLocationHistoryForm", "actOpenLinkLocationHistory"), QString());
    }
};

QTEST_MAIN(TestLinkLocationHistory)
#include "tst_link_location_history.moc"
