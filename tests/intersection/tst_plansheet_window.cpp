// The operation plan sheet window on the fixture database (without the main
// window: no live records, no map page): panels by controller type, the tab
// rows kept together, the export of one intersection and of all of them.
#include <QDir>
#include <QTabBar>
#include <QTableWidget>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "EditorFixture.h"
#include "PlanSheetFixture.h"
#include "XlsxProbe.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "intersection/untTCDV_Conf.h"
#include "intersection/TcdvConfImport.h"
#include "core/texts/siLang.h"
#include "core/texts/KitTexts.h"

namespace {

QStringList Tabs(QTabBar *t)
{
    QStringList list;
    for (int i = 0; i < t->count(); ++i)
        list << t->tabText(i);
    return list;
}

QStringList Column(QTableWidget *g, int col)
{
    QStringList list;
    for (int r = 0; r < g->rowCount(); ++r)
        list << (g->item(r, col) ? g->item(r, col)->text() : QString());
    return list;
}

// A progress panel that records what the export of all intersections asks of it.
class TFakeProgress : public IPlanSheetProgress
{
public:
    explicit TFakeProgress(QWidget *owner, QStringList *log) : FWidget(new QWidget(owner)), FLog(log) {}
    QWidget *Widget() const override { return FWidget; }
    void Init(const QString &title, int parts) override { *FLog << QStringLiteral("Init %1 %2").arg(title).arg(parts); }
    void IncPartsByOne() override { *FLog << "Inc"; }
    void SetIsAvailableClose(bool value) override { *FLog << (value ? "Close on" : "Close off"); }
    void Realign() override {}

private:
    QWidget *FWidget;
    QStringList *FLog;
};

// A main window that counts the reloads of its lists asked of it.
class TFakeMain : public QWidget, public IMainWindow, public ILiveState
{
    Q_OBJECT
public:
    int Reloads = 0;
    TLC_INFO_SET Set;
    QWidget *MainWidget() override { return this; }
    const TLC_INFO_SET *LiveLcInfoSet() const override { return &Set; }
    IMapBridge *MapBridge() const override { return nullptr; }
    void LocateSA(int) override {}
    void LocateTCDV(int) override {}
public slots:
    void WmReloadLists() { ++Reloads; }
};

} // namespace

class TstPlanSheetWindow : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb db;
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(db.Open("plansheet_window"));
        QString error;
        QVERIFY2(db.Run(PlanSheetFixture::Sql(), &error), qPrintable(error));
        DM->G_APP_PATH = QCoreApplication::applicationDirPath() + '/';
    }

    void panelsByType()
    {
        TfrmTCDV_Conf w(nullptr);
        w.setWindowTitle("교차로신호운영계획입출력");
        w.SetTCDV_ID(1);
        QCOMPARE(w.cbxGennType->count(), 6);
        QCOMPARE(w.cbxGennType->itemText(5), "시차제#5");
        QCOMPARE(Tabs(w.tcDayPlan), (QStringList{"계획1", "계획2", "계획3"}));
        QCOMPARE(Tabs(w.tcLcTod), Tabs(w.tcDayPlan));
        QCOMPARE(Column(w.gtvDayPlan, 1), (QStringList{"00:00", "07:30"}));
        QCOMPARE(Column(w.gtvDayPlan, 5), (QStringList{"TOD", "TRC"}));
        QCOMPARE(Column(w.gtvTODWin, 0), (QStringList{"1", "2"}));
        QCOMPARE(Column(w.gtvTODWin, 11), (QStringList{"120\n120", "140\n140"}));
        QCOMPARE(w.lblTCDV_NAME->text(), " 교차로 : 1.신사역사거리 (CI), 일반제");
        QCOMPARE(w.lblPHASE_INFO->text(), " 현시구성 : 시작현시(3)");
        QCOMPARE(Column(w.gtvWeekPlan, 0), QStringList{"일계획#"});
        QCOMPARE(Column(w.gtvWeekPlan, 1), QStringList{"2"});
        QCOMPARE(Column(w.gtvSpPlan, 0), (QStringList{"05/01", "12/25"}));
        QCOMPARE(Column(w.gtvFnTab, 3), (QStringList{"공휴일(휴일계획에 지정된 휴일)", "일"}));
        QCOMPARE(Column(w.gtvFnTab, 6), (QStringList{"시차제어", "점멸제어"}));
        QCOMPARE(w.gtvPhaseInfo->rowCount(), 10);
        QCOMPARE(w.gtvPhaseInfo->rowHeight(0), 35);
        QCOMPARE(w.gtvPhaseInfo->rowHeight(1), 18);

        // The tab rows follow each other; both grids reload.
        w.tcLcTod->setCurrentIndex(1);
        QCOMPARE(w.tcDayPlan->currentIndex(), 1);
        QCOMPARE(Column(w.gtvDayPlan, 1), (QStringList{"06:05", "18:00"}));
        QCOMPARE(w.gtvTODWin->rowCount(), 0);
        w.tcDayPlan->setCurrentIndex(0);
        QCOMPARE(w.tcLcTod->currentIndex(), 0);
        QCOMPARE(w.gtvTODWin->rowCount(), 2);

        // Second time-difference map of a 2010 controller: plan 7 only, main phase -1.
        w.cbxGennType->setCurrentIndex(2);
        w.actSearchExecute();
        QCOMPARE(Tabs(w.tcDayPlan), QStringList{"계획7"});
        QCOMPARE(w.lblPHASE_INFO->text(), " 현시구성 : 시작현시(-1)");
        QCOMPARE(w.lblTCDV_NAME->text(), " 교차로 : 1.신사역사거리 (CI), 시차제#2");

        // A 2004 controller: two entries, no start-up row.
        w.SetTCDV_ID(3);
        QCOMPARE(w.cbxGennType->count(), 2);
        QCOMPARE(w.cbxGennType->currentIndex(), 0);
        QCOMPARE(w.lblPHASE_INFO->text(), " 현시구성");
        w.cbxGennType->setCurrentIndex(1);
        w.actSearchExecute();
        QCOMPARE(Tabs(w.tcDayPlan), (QStringList{"계획6", "계획7"}));

        // No such intersection: everything empty.
        w.SetTCDV_ID(999);
        QCOMPARE(w.tcDayPlan->count(), 0);
        QCOMPARE(w.gtvDayPlan->rowCount(), 0);
        QCOMPARE(w.gtvSpPlan->rowCount(), 0);
        QCOMPARE(w.lblTCDV_NAME->text(), " 교차로 : ");
    }

    void exportOne()
    {
        TfrmTCDV_Conf w(nullptr);
        w.setWindowTitle("교차로신호운영계획입출력");
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;

        // No intersection yet.
        w.actExportExecute();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectIntMsg));

        w.SetTCDV_ID(1);
        const QString out = tmp.filePath("one.xlsx");
        files.enqueue(out);
        boxes.enqueue(mrNo); // do not open the file
        w.actExportExecute();
        QCOMPARE(files.last().fileName, "0001 신사역사거리 도산대로 축");
        QCOMPARE(files.last().defaultExtension, "xlsx");
        QVERIFY(QFile::exists(out));
        QCOMPARE(boxes.last().kind, mkQuestion);
        const QJsonObject p = XlsxProbe::Read(out, {"AK3", "C21", "AY44"});
        QCOMPARE(p.value("title").toString(), "교차로신호운영계획입출력");
        QCOMPARE(XlsxProbe::Cell(p, "AK3").value("value").toString(), "1");
        QCOMPARE(XlsxProbe::Cell(p, "C21").value("value").toString(), "07:30");
        QCOMPARE(XlsxProbe::Cell(p, "AY44").value("value").toString(), "2010");

        // Without the template folder: the box, no file.
        const QString saved = DM->G_APP_PATH;
        DM->G_APP_PATH = tmp.path() + '/';
        const QString none = tmp.filePath("none.xlsx");
        files.enqueue(none);
        boxes.clear();
        w.actExportExecute();
        DM->G_APP_PATH = saved;
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, "템플릿파일을 확인바랍니다.");
        QCOMPARE(boxes.last().caption, "저장 실패");
        QVERIFY(!QFile::exists(none));

        // A target that cannot be replaced.
        const QString busy = tmp.filePath("busy.xlsx");
        QVERIFY(QDir().mkpath(busy + "/inside"));
        files.enqueue(busy);
        boxes.clear();
        w.actExportExecute();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, "다른 프로세스가 파일을 사용중입니다.\n확인바랍니다.");
    }

    // The special days are those of the intersection's group: a group the database
    // did not give (its table renamed away from the test's own connection, every
    // other read of the search answering) is no group 0. The search shows no special
    // day and one box; the export stops on it with one box, no file asked for and
    // none written. Searched again with the group read, the group's days are shown.
    void specialDaysOfAGroupNotRead()
    {
        TfrmTCDV_Conf w(nullptr);
        w.setWindowTitle("교차로신호운영계획입출력");
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        w.SetTCDV_ID(1);
        QCOMPARE(Column(w.gtvSpPlan, 0), (QStringList{"05/01", "12/25"}));
        QCOMPARE(boxes.count(), 0);
        QString error;
        QVERIFY2(db.Run("RENAME TABLE SCS_M_SAOPERATE TO SCS_M_SAOPERATE_AWAY", &error), qPrintable(error));
        auto back = qScopeGuard([this] { db.Run("RENAME TABLE SCS_M_SAOPERATE_AWAY TO SCS_M_SAOPERATE"); });
        w.actSearchExecute();
        back.dismiss();
        QVERIFY2(db.Run("RENAME TABLE SCS_M_SAOPERATE_AWAY TO SCS_M_SAOPERATE", &error), qPrintable(error));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(w.gtvSpPlan->rowCount(), 0);
        QCOMPARE(Tabs(w.tcDayPlan), (QStringList{"계획1", "계획2", "계획3"})); // the other reads answered
        QCOMPARE(Column(w.gtvWeekPlan, 1), QStringList{"2"});

        boxes.clear();
        w.actExportExecute();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(files.requests().size(), 0); // no workbook asked for

        boxes.clear();
        w.actSearchExecute();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(Column(w.gtvSpPlan, 0), (QStringList{"05/01", "12/25"}));

        // Moved to group 2 (no special days) by another console after the search:
        // the export is group 2's, none of group 1's special days under its number.
        QVERIFY2(db.Run("UPDATE SCS_M_INTLC SET INT_SANO = 2 WHERE INT_LCNO = 1", &error), qPrintable(error));
        auto regroup = qScopeGuard([this] { db.Run("UPDATE SCS_M_INTLC SET INT_SANO = 1 WHERE INT_LCNO = 1"); });
        const QString moved = tmp.filePath("moved.xlsx");
        files.enqueue(moved);
        boxes.enqueue(mrNo); // do not open the file
        w.actExportExecute();
        QVERIFY(QFile::exists(moved));
        const QJsonObject p = XlsxProbe::Read(moved, {"Y3", "AY20", "BC20"});
        QCOMPARE(XlsxProbe::Cell(p, "Y3").value("value").toString(), "2");
        QCOMPARE(XlsxProbe::Cell(p, "AY20").value("value").toString(), "");
        QCOMPARE(XlsxProbe::Cell(p, "BC20").value("value").toString(), "");
    }

    // Every intersection on its own type's template; the one shown comes back.
    void exportAll()
    {
        TfrmTCDV_Conf w(nullptr);
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        w.SetTCDV_ID(3);
        const QString dir = tmp.filePath("all");
        QDir().mkpath(dir);
        files.enqueue(dir);
        w.actExportAllExecute();
        QCOMPARE(boxes.count(), 0);
        const QStringList lcs = EditorFixture::Column("SELECT INT_LCNO FROM SCS_M_INTLC");
        const QStringList written = QDir(dir).entryList({"*.xlsx"}, QDir::Files, QDir::Name);
        QCOMPARE(written.size(), lcs.size());
        // Number, the number edit again and the group name.
        QCOMPARE(written.first(), "0001 1 도산대로 축.xlsx");
        QCOMPARE(w.TCDV_ID(), 3);
        QVERIFY(!w.AllExecutorRunningForTest());
        // Intersection 1 (2010) and 3 (2004): each on its own template.
        const QJsonObject p1 = XlsxProbe::Read(QDir(dir).filePath(written[0]), {"A178", "AY44"});
        QCOMPARE(XlsxProbe::Cell(p1, "A178").value("value").toString(), "시차제#1");
        const QJsonObject p3 = XlsxProbe::Read(QDir(dir).filePath(written[2]), {"A178", "AY44"});
        QCOMPARE(XlsxProbe::Cell(p3, "A178").value("value").toString(), "시차제");
        QCOMPARE(XlsxProbe::Cell(p3, "AY44").value("value").toString(), "2004");
    }

    void exportAllCancelled()
    {
        TfrmTCDV_Conf w(nullptr);
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        w.SetTCDV_ID(5);
        const QString dir = tmp.filePath("cancelled");
        QDir().mkpath(dir);
        files.enqueue(dir);
        w.OnExportAllStep = [&w](int) { w.AllExecutorCancel(); };
        w.actExportAllExecute();
        QCOMPARE(QDir(dir).entryList({"*.xlsx"}, QDir::Files).size(), 1);
        QCOMPARE(w.TCDV_ID(), 5);
        QVERIFY(!w.AllExecutorRunningForTest());
        QVERIFY(!w.AllExecutorProgress->isVisible());
    }

    // The main window's progress panel: made once, counted per intersection,
    // its close button offered at the end, its button ending the run.
    void exportAllDrivesProgress()
    {
        QStringList log;
        int made = 0;
        std::function<void()> close;
        bool *running = nullptr;
        TPlanSheetHost host = PlanSheetHost();
        TPlanSheetHost withPanel = host;
        withPanel.MakeProgress = [&](QWidget *owner, const QString &title, int width, int parts, bool &flag,
                                     std::function<void()> onClose) -> IPlanSheetProgress * {
            ++made;
            log << QStringLiteral("Make %1 %2 %3").arg(title).arg(width).arg(parts);
            close = onClose;
            running = &flag;
            return new TFakeProgress(owner, &log);
        };
        SetPlanSheetHost(withPanel);
        const int count = EditorFixture::Column("SELECT INT_LCNO FROM SCS_M_INTLC").size();
        {
            TfrmTCDV_Conf w(nullptr);
            ScriptedMsgDlg boxes;
            ScriptedFileDialog files;
            const QString dir = tmp.filePath("progress");
            QDir().mkpath(dir);
            files.enqueue(dir);
            w.OnExportAllStep = [&](int) { QVERIFY(w.AllExecutorRunningForTest()); };
            w.actExportAllExecute();
            QStringList expected{QStringLiteral("Make 일괄저장 300 %1").arg(count),
                                 QStringLiteral("Init 일괄저장 %1").arg(count), "Close off"};
            for (int i = 0; i < count; ++i)
                expected << "Inc";
            expected << "Close on";
            QCOMPARE(log, expected);
            QVERIFY(running && *running == w.AllExecutorRunningForTest());
            // The panel stays with its close button until it is pressed.
            QVERIFY(w.AllExecutorRunningForTest());
            QVERIFY(close);
            close();
            QVERIFY(!w.AllExecutorRunningForTest());
            QVERIFY(!w.Progress()->Widget()->isVisible());

            // A second run uses the same panel; its button cancels after the first.
            log.clear();
            files.enqueue(dir);
            w.OnExportAllStep = [&](int) { close(); };
            w.actExportAllExecute();
            QCOMPARE(made, 1);
            QCOMPARE(log, (QStringList{QStringLiteral("Init 일괄저장 %1").arg(count), "Close off", "Inc"}));
            QVERIFY(!w.AllExecutorRunningForTest());
        }
        SetPlanSheetHost(host);
    }

    // The import from the window: hidden for grade 4, the error box for a
    // broken workbook, the success box and the intersection of the last sheet.
    void importFromWindow()
    {
        const int role = DM->G_APP_USER.Role;
        DM->G_APP_USER.Role = 4;
        {
            TfrmTCDV_Conf w(nullptr);
            QVERIFY(w.btnImport->isHidden());
        }
        DM->G_APP_USER.Role = 1;
        TFakeMain main;
        TfrmTCDV_Conf w(nullptr, &main);
        QVERIFY(!w.btnImport->isHidden());
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        int reloads = 0;
        w.OnImported = [&reloads] { ++reloads; };
        QList<quint8> choice{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        w.ChooseTables = [&choice](QList<quint8> *selection) {
            *selection = choice;
            return true;
        };

        const QString broken = tmp.filePath("broken.xlsx");
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        files.enqueue(broken);
        w.actImportExecute();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().caption, "엑셀 가져오기 오류");
        QCOMPARE(boxes.last().text, "엑셀 가져오기 도중 문제가 발생했습니다.");
        QCOMPARE(reloads, 0);
        QCOMPARE(main.Reloads, 0);

        // Cancelling the table choice ends the import.
        w.ChooseTables = [](QList<quint8> *) { return false; };
        files.enqueue(broken);
        w.actImportExecute();
        QCOMPARE(boxes.count(), 1);

        // Intersection 3's sheet back with the phase and time tables only.
        w.SetTCDV_ID(3);
        const QString sheet = tmp.filePath("import3.xlsx");
        TcdvConf::TSheetSnapshot read;
        QSqlError readError;
        QVERIFY(w.Snapshot(&read, &readError));
        QCOMPARE(TcdvConf::ExportToWorkbook(DM->Con(), read,
                                            TcdvConf::TemplatePath(DM->G_APP_PATH, lct2004, TsiLangDispatcher::instance()->ActiveLanguage()), sheet),
                 TcdvConf::TExportResult::Ok);
        w.SetTCDV_ID(1);
        choice = {2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 2};
        w.ChooseTables = [&choice](QList<quint8> *selection) {
            *selection = choice;
            return true;
        };
        files.enqueue(sheet);
        w.actImportExecute();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().caption, KIT_T(T_SaveSuccessCaption));
        QCOMPARE(boxes.last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(boxes.last().detail, "1건의 데이터가 저장되었습니다.");
        QCOMPARE(reloads, 1);
        QCOMPARE(main.Reloads, 1);
        QCOMPARE(w.TCDV_ID(), 3);
        DM->G_APP_USER.Role = role;
    }
};

QTEST_MAIN(TstPlanSheetWindow)
#include "tst_plansheet_window.moc"
