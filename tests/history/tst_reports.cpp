// The report windows on the fixture database with the demo generator's rows: the
// group and intersection check tree, the report frame (export names, searched
// time, save action), and the reports themselves.
#include <QAction>
#include <QScopeGuard>
#include <cstring>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSpinBox>
#include <QStandardPaths>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

#include "CoreKitSupport.h"
#include "HistoryFixture.h"
#include "centrelink/RC2MMIUnit.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridView.h"
#include "core/pickers/LcCheckTree.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/texts/TextFormat.h"
#include "core/windows/WindowDescriptor.h"
#include "core/workbook/XlsxTemplate.h"
#include "core/texts/siLang.h"
#include "history/ActControlCountForm.h"
#include "history/HistoryWindows.h"
#include "windowkit/ReportFrame.h"
#include "history/ReportSql.h"
#include "history/SpillbackCountForm.h"
#include "history/TcdvControlInfoReportForm.h"
#include "core/texts/KitTexts.h"

using namespace HistoryFixture;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// The state of a tree as texts: checked intersections, selected node keys, the
// focused node's key and the two edits.
struct TTreeState
{
    QString Checked;
    QString Selected;
    QString Current;
    QString EditSa;
    QString EditLc;
};

TTreeState StateOf(const TLcCheckTree &t)
{
    QStringList checked, selected;
    for (int id : t.CheckedLcIds())
        checked << QString::number(id);
    for (QTreeWidgetItem *i : t.VST->selectedItems())
        selected << TLcCheckTree::NodeData(i).Key;
    selected.sort();
    return {checked.join(','), selected.join(','), TLcCheckTree::NodeData(t.VST->currentItem()).Key,
            t.edtSA->text(), t.edtTCDV->text()};
}

// Rows of a small city: groups 1 and 2 of the demo city (intersection 16 lies in
// group 2), plus rows the tree must pass over.
QList<TCheckTreeRow> SmallCity()
{
    return {
        {1, u("도산대로 축"), 1, u("신사역사거리"), 1, 2},
        {1, u("도산대로 축"), 3, u("도산공원사거리"), 0, 1},
        {2, u("테헤란로 축"), 16, u("역삼역사거리"), 0, 2},
        {2, u("테헤란로 축"), 17, u("선릉역사거리"), 0, 2},
        {0, u("그룹 0"), 40, u("밖"), 0, 2},
        {201, u("그룹 201"), 41, u("밖"), 0, 2},
        {3, u("도곡로 축"), 0, u("번호 0"), 0, 2},
        {3, u("도곡로 축"), 1025, u("번호 1025"), 0, 2},
    };
}

// The grid's rows as texts, fields joined by "|", sorted.
QStringList GridRows(const TReportWindow &w, const QStringList &columns)
{
    QStringList rows;
    for (int r = 0; r < w.Model->RecordCount(); ++r) {
        QStringList f;
        for (const QString &c : columns)
            f << w.Model->Value(r, c).toString();
        rows << f.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// A report over a statement the test chooses, on the frame's own search.
class TStatementReport : public TReportWindow
{
public:
    QString Sql;
    TStatementReport() : TReportWindow(nullptr, QStringLiteral("TStatementReport"))
    {
        SetColumns({TGridColumn(QStringLiteral("INT_LCNO")), TGridColumn(QStringLiteral("INT_NAME"))}, false);
        FinishCreate();
    }
    void actSearchExecute() override { FillFromQuery(Sql, {}); }
};

// A stand-in for the main window: records the intersections it is asked to locate.
class TFakeMain : public QWidget, public IMainWindow
{
public:
    QWidget *MainWidget() override { return this; }
    IMapBridge *MapBridge() const override { return nullptr; }
    void LocateSA(int) override {}
    void LocateTCDV(int lcNo) override { Located << lcNo; }
    QList<int> Located;
};

// The live state of eight intersections of groups 1 and 2 (and number 5 without a
// live record): (number, group, name, operating state, class, controller type,
// cycle, offset, plan information, door, manual, conflict detection).
struct TLiveLc
{
    int No, Sa;
    const char *Name;
    int Opr, Type, LcType, Cycle, Offset, Plan, Door, Man, Conflict;
};
const TLiveLc kLive[] = {
    {1, 1, "A1", 1, 0, 1, 120, 10, 0, 0, 1, 1},  {2, 1, "A2", 0, 1, 2, 130, 20, 1, 1, 0, 0},
    {3, 1, "A3", 2, 2, 1, 140, 30, 1, 0, 1, 0},  {4, 1, "A4", 3, 3, 2, 150, 40, 0, 1, 0, 1},
    {16, 2, "B16", 4, 0, 2, 100, 0, 0, 0, 1, 1}, {17, 2, "B17", 5, 1, 2, 110, 5, 0, 0, 1, 1},
    {18, 2, "B18", 12, 1, 1, 90, 7, 0, 0, 1, 1}, {19, 2, "B19", 13, 1, 1, 95, 9, 0, 0, 1, 1},
};

struct TLiveFixture
{
    TLC_INFO_SET Set;
    std::shared_ptr<TST_VESK_STATE> Image = std::make_shared<TST_VESK_STATE>();
    QDateTime Packet = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7));

    TLiveFixture()
    {
        std::memset(Image.get(), 0, sizeof(TST_VESK_STATE));
        Image->grp_state[0][2] = 0; // group 1: TOD
        Image->grp_state[1][2] = 2; // group 2: MAN
        for (const TLiveLc &l : kLive) {
            auto info = std::make_shared<TSTT_LC_INFO>();
            info->tcdv_id = l.No;
            info->sa_id = l.Sa;
            info->ints_name = QString::fromLatin1(l.Name);
            info->opr_stat = l.Opr;
            info->tcdv_type = l.Type;
            info->lc_type = l.LcType;
            info->currentCycle = l.Cycle;
            info->offset = l.Offset;
            info->planInfo = l.Plan;
            info->doorOpen = l.Door;
            info->manEnable = l.Man;
            info->conflictEnable = l.Conflict;
            Set.SetLcInfo(l.No, info);
            for (int p = 0; p < 16; ++p)
                Image->lc_state[l.No - 1].split[p] = quint8(2 * l.No + p);
        }
    }
    QList<TCheckTreeRow> TreeRows() const
    {
        QList<TCheckTreeRow> rows;
        for (int lc : {1, 2, 3, 4, 5})
            rows << TCheckTreeRow{1, u("도산대로 축"), lc, QStringLiteral("A%1").arg(lc), 0, 2};
        for (int lc : {16, 17, 18, 19})
            rows << TCheckTreeRow{2, u("테헤란로 축"), lc, QStringLiteral("B%1").arg(lc), 0, 2};
        return rows;
    }
    // A report on this state, its tree filled with the fixture's rows.
    std::unique_ptr<TFormTcdvControlInfoReport> Report()
    {
        auto w = std::make_unique<TFormTcdvControlInfoReport>(
            nullptr, [this] { return TStateImageRef(Image); }, &Set, [this] { return Packet; });
        w->setWindowTitle(u("교차로제어정보보고서"));
        w->Tree()->FillTree(TreeRows());
        return w;
    }
};

// The first sheet of a workbook through openpyxl: its title, every cell's value as
// text (whole numbers without a point) and, for rows from `fromRow`, each cell's
// fill colour and horizontal alignment.
QJsonObject ReadReportWorkbook(const QString &file, int fromRow)
{
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "def t(v):\n"
        "    if v is None: return ''\n"
        "    if isinstance(v, float) and v.is_integer(): return str(int(v))\n"
        "    return str(v)\n"
        "def f(c):\n"
        "    fill = c.fill.fgColor.rgb if c.fill and c.fill.fill_type == 'solid' else ''\n"
        "    return '%s/%s' % (fill, c.alignment.horizontal or '')\n"
        "rows = [[t(c.value) for c in r] for r in ws.iter_rows(max_col=22)]\n"
        "fmts = [[f(c) for c in r] for r in ws.iter_rows(min_row=int(sys.argv[2]), max_col=22)]\n"
        "print(json.dumps({'title': ws.title, 'rows': rows, 'fmts': fmts}, ensure_ascii=False))\n");
    QProcess p;
    p.start(CoreKit::Python(), {QStringLiteral("-c"), script, file, QString::number(fromRow)});
    if (!p.waitForFinished(TestDb::kProgramWaitMs) || p.exitCode() != 0) {
        qWarning("openpyxl: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QStringList JsonRow(const QJsonObject &book, const char *key, int index)
{
    QStringList out;
    for (const auto &v : book.value(QLatin1String(key)).toArray().at(index).toArray())
        out << v.toString();
    return out;
}

// Adds a cycle record with the splits of phases 1 to 8 of ring A and of ring B.
bool InsertCycle(int lc, const char *at, int mode, const QList<int> &a, const QList<int> &b)
{
    QStringList v{QString::number(lc), QStringLiteral("'%1'").arg(QLatin1String(at)), QString::number(mode)};
    for (int x : a + b)
        v << QString::number(x);
    return Exec(QStringLiteral("INSERT INTO SCS_L_INTOPERATERST (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_ASPLIT1, "
                               "INT_ASPLIT2, INT_ASPLIT3, INT_ASPLIT4, INT_ASPLIT5, INT_ASPLIT6, INT_ASPLIT7, INT_ASPLIT8, "
                               "INT_BSPLIT1, INT_BSPLIT2, INT_BSPLIT3, INT_BSPLIT4, INT_BSPLIT5, INT_BSPLIT6, INT_BSPLIT7, "
                               "INT_BSPLIT8) VALUES (")
                + v.join(", ") + QStringLiteral(")"));
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT
    THistoryDb FDb;
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        // Cycle records for intersections 1, 2, 3 and the spill-back pair 16 and 20.
        QVERIFY(FDb.Open(QStringLiteral("tst_reports"), 0, {QStringLiteral("--signal-set"), QStringLiteral("1,2,3,16,20")}));
    }

    // ------------------------------------------------------------ check tree

    void checkTree_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("editSa");
        QTest::addColumn<QString>("editLc");
        // After the build: nothing checked, selected or focused.
        QTest::newRow("built") << 0 << "" << "" << "" << "" << "";
        // Opening for an intersection checks exactly that one; the group edit shows
        // the opener's group, not the intersection's own.
        QTest::newRow("entry intersection") << 1 << "16" << "2,2-16" << "2-16" << "1" << "16";
        QTest::newRow("entry group") << 2 << "" << "2" << "2" << "2" << "";
        // Enter with a group the tree does not hold: the tree as it was, the
        // intersection edit emptied.
        QTest::newRow("unknown group") << 3 << "16" << "2,2-16" << "2-16" << "9" << "";
        // An intersection whose group node is missing selects nothing.
        QTest::newRow("intersection of a missing group") << 4 << "" << "" << "" << "" << "";
        // Finding an intersection focuses and selects it, without checking it; the
        // group edit follows.
        QTest::newRow("find intersection") << 5 << "" << "2,2-17" << "2-17" << "2" << "17";
        // Checking a group checks its intersections in tree order and selects it.
        QTest::newRow("check group") << 6 << "1,3" << "1" << "" << "" << "";
        // Select all checks every intersection and selects none.
        QTest::newRow("select all") << 7 << "1,3,16,17" << "" << "" << "" << "";
        QTest::newRow("unselect all") << 8 << "" << "" << "" << "" << "";
    }

    void checkTree()
    {
        QFETCH(int, step);
        TLcCheckTree t;
        t.FillTree(SmallCity());
        t.show();
        // Rows outside 1..200 / 1..1,024 give no node; group 3 has none left.
        QCOMPARE(t.VST->topLevelItemCount(), 2);
        QVERIFY(!t.MatchNodeKey(QStringLiteral("3")));
        switch (step) {
        case 1: t.ApplyEntry(1, 16); break;
        case 2: t.ApplyEntry(2, 0); break;
        case 3:
            t.ApplyEntry(1, 16);
            t.edtSA->setText(QStringLiteral("9"));
            t.edtSA->setFocus();
            QTest::keyClick(t.edtSA, Qt::Key_Return);
            break;
        case 4: {
            QList<TCheckTreeRow> rows = SmallCity();
            rows.removeIf([](const TCheckTreeRow &r) { return r.SaNo == 2; });
            t.FillTree(rows);
            t.FindTcdvId(16);
            break;
        }
        case 5:
            t.edtTCDV->setText(QStringLiteral("17"));
            t.edtTCDV->setFocus();
            QTest::keyClick(t.edtTCDV, Qt::Key_Return);
            break;
        case 6: t.SetNodeChecked(t.MatchNodeKey(QStringLiteral("1")), true); break;
        case 7: t.actSelAllNode->trigger(); break;
        case 8:
            t.actSelAllNode->trigger();
            t.actUnselAllNode->trigger();
            break;
        }
        const TTreeState s = StateOf(t);
        QTEST(s.Checked, "checked");
        QTEST(s.Selected, "selected");
        QTEST(s.Current, "current");
        QTEST(s.EditSa, "editSa");
        QTEST(s.EditLc, "editLc");
        if (step == 7) // every node counts, groups included
            QCOMPARE(t.CheckedCount(), 6);
    }

    // Texts of the nodes and of the focus line; a long name cut to 50 bytes of the
    // system code page; a partly checked group.
    void checkTreeTexts()
    {
        TLcCheckTree t;
        t.SetDescFormats(u("그룹 : %d"), u("그룹 : %d, 교차로 : %d"));
        QList<TCheckTreeRow> rows = SmallCity();
        rows << TCheckTreeRow{2, u("테헤란로 축"), 18, QString(30, QChar(0xAC00)), 0, 1};
        t.FillTree(rows);
        QCOMPARE(t.MatchNodeKey(QStringLiteral("1-3"))->text(0), u("0003 도산공원사거리"));
        QCOMPARE(t.MatchNodeKey(QStringLiteral("2"))->text(0), u("0002 테헤란로 축"));
        QCOMPARE(t.MatchNodeKey(QStringLiteral("2-18"))->text(0), QStringLiteral("0018 ") + QString(25, QChar(0xAC00)));
        QCOMPARE(TLcCheckTree::NodeData(t.MatchNodeKey(QStringLiteral("1-3"))).TreeType, 2004);
        QCOMPARE(TLcCheckTree::NodeData(t.MatchNodeKey(QStringLiteral("1-1"))).TreeType, 2010);
        QCOMPARE(TLcCheckTree::NodeData(t.MatchNodeKey(QStringLiteral("1-1"))).Flag, qint8(1));
        t.VST->setCurrentItem(t.MatchNodeKey(QStringLiteral("2-17")));
        QCOMPARE(t.pnlSelNodeDesc->text(), u("그룹 : 2, 교차로 : 17"));
        t.VST->setCurrentItem(t.MatchNodeKey(QStringLiteral("1")));
        QCOMPARE(t.pnlSelNodeDesc->text(), u("그룹 : 1"));
        t.SetNodeChecked(t.MatchNodeKey(QStringLiteral("2")), true);
        t.SetNodeChecked(t.MatchNodeKey(QStringLiteral("2-16")), false);
        QCOMPARE(t.MatchNodeKey(QStringLiteral("2"))->checkState(0), Qt::PartiallyChecked);
        // A partly checked group does not count itself.
        QCOMPARE(t.CheckedCount(), 2);
        QCOMPARE(t.CheckedLcIds(), (QList<int>{17, 18}));
    }

    // The tree of groups alone (the group control window): numbers outside 1 to 200
    // passed over, no intersection edit, a double click on a selected group asks for it.
    void checkTreeGroupsOnly()
    {
        TLcCheckTree t;
        t.FillGroups({{0, u("영")}, {3, u("도곡로 축")}, {200, u("G200")}, {201, u("밖")}});
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QCOMPARE(t.VST->topLevelItemCount(), 2);
        QCOMPARE(t.VST->topLevelItem(1)->text(0), u("0200 G200"));
        QVERIFY(!t.edtTCDV->isVisible());
        QSignalSpy spy(&t, &TLcCheckTree::SaDoubleClicked);
        QTreeWidgetItem *g = t.MatchNodeKey(QStringLiteral("200"));
        const QPoint at = t.VST->visualItemRect(g).center();
        QTest::mouseDClick(t.VST->viewport(), Qt::LeftButton, {}, at); // not selected
        QCOMPARE(spy.count(), 0);
        g->setSelected(true);
        QTest::mouseDClick(t.VST->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 200);
        // Checking selects, unchecking deselects; select-all selects nothing more.
        t.VST->clearSelection();
        t.SetNodeChecked(t.MatchNodeKey(QStringLiteral("3")), true);
        QVERIFY(t.MatchNodeKey(QStringLiteral("3"))->isSelected());
        t.SetNodeChecked(t.MatchNodeKey(QStringLiteral("3")), false);
        QVERIFY(!t.MatchNodeKey(QStringLiteral("3"))->isSelected());
        t.actSelAllNode->trigger();
        QCOMPARE(t.CheckedCount(), 2);
        QVERIFY(t.VST->selectedItems().isEmpty());
    }

    // The tree from the database: groups with registered intersections only.
    void checkTreeFromDatabase()
    {
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_REGFLAG) VALUES (150, 'empty', 1)")));
        TLcCheckTree t;
        QVERIFY(t.LoadTree());
        QVERIFY(!t.MatchNodeKey(QStringLiteral("150")));
        QStringList keys;
        for (int i = 0; i < t.VST->topLevelItemCount(); ++i)
            keys << TLcCheckTree::NodeData(t.VST->topLevelItem(i)).Key;
        QCOMPARE(keys, Rows(QStringLiteral("SELECT DISTINCT T1.SA_NO FROM SCS_M_SAOPERATE T1 JOIN SCS_M_INTLC T2 "
                                           "ON T1.SA_NO = T2.INT_SANO WHERE T2.INT_REGFLAG = 1 "
                                           "AND T1.SA_NO BETWEEN 1 AND 200 ORDER BY T1.SA_NO")));
        QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_SAOPERATE WHERE SA_NO = 150")));
    }

    // A double click on the label of a selected intersection asks for it on the map;
    // on an unselected node, its check box, its icon or a group node nothing. A right
    // click selects.
    void checkTreeDoubleClick()
    {
        TLcCheckTree t;
        t.resize(300, 400);
        t.FillTree(SmallCity());
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        t.VST->expandAll();
        QSignalSpy spy(&t, &TLcCheckTree::LcDoubleClicked);
        QTreeWidgetItem *lc = t.MatchNodeKey(QStringLiteral("2-16"));
        QTreeWidgetItem *group = t.MatchNodeKey(QStringLiteral("2"));
        const QRect row = t.VST->visualItemRect(lc);
        QStyleOptionViewItem opt;
        opt.initFrom(t.VST);
        opt.rect = row;
        opt.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator
                       | QStyleOptionViewItem::HasDecoration;
        const int icon = t.style()->pixelMetric(QStyle::PM_SmallIconSize);
        opt.decorationSize = QSize(icon, icon);
        const QPoint check = t.VST->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, t.VST).center();
        const QPoint image = t.VST->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, t.VST).center();
        const QPoint label(image.x() + icon, row.center().y()); // on the text "0016 B16"

        QTest::mouseDClick(t.VST->viewport(), Qt::LeftButton, {}, label); // not selected
        QCOMPARE(spy.count(), 0);
        lc->setSelected(true);
        for (const QPoint &p : {check, image}) {
            lc->setSelected(true);
            QTest::mouseDClick(t.VST->viewport(), Qt::LeftButton, {}, p);
        }
        QCOMPARE(spy.count(), 0);
        group->setSelected(true);
        QTest::mouseDClick(t.VST->viewport(), Qt::LeftButton, {},
                           QPoint(label.x(), t.VST->visualItemRect(group).center().y()));
        QCOMPARE(spy.count(), 0);
        t.VST->expandAll(); // the double click folded the group
        lc->setSelected(true);
        QTest::mouseDClick(t.VST->viewport(), Qt::LeftButton, {}, label);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 16);
        // A right click selects the node under it.
        QTreeWidgetItem *other = t.MatchNodeKey(QStringLiteral("2-17"));
        QVERIFY(!other->isSelected());
        QTest::mouseClick(t.VST->viewport(), Qt::RightButton, {}, t.VST->visualItemRect(other).center());
        QVERIFY(other->isSelected());
        QCOMPARE(t.VST->currentItem(), other);
    }

    // ------------------------------------------------------------ report frame

    void exportNames_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        QTest::newRow("spillback") << u("앞막힘제어통계") << QDate(2018, 3, 14) << u("앞막힘제어통계_20180314");
        QTest::newRow("blanks") << u("교차로 제어 정보 보고서") << QDate(2026, 1, 2) << u("교차로제어정보보고서_20260102");
        QTest::newRow("dropped characters") << u("a\"b*c/d<e>f?g\\h|i:j") << QDate(2026, 12, 31)
                                            << u("abcdefghi:j_20261231");
    }

    void exportNames()
    {
        QFETCH(QString, caption);
        QFETCH(QDate, day);
        const TFormatSettings fixed; // short dates as yyyy-MM-dd
        QCOMPARE(QDate(2018, 3, 14).toString(fixed.ShortDateFormat), QStringLiteral("2018-03-14"));
        QTEST(ReportExportName(caption, day, fixed), "name");
    }

    void searchedTimeAndRates()
    {
        const TFormatSettings fixed;
        // The time zone is no part of the time.
        QCOMPARE(ReportSearchedTimeText(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)), fixed),
                 u("조회시간 : 2026-03-14 09:05:07  "));
        // Halves go to the even neighbour.
        const QList<std::tuple<int, int, qint64>> rates{{1, 8, 12}, {3, 8, 38}, {1, 2, 50}, {1, 3, 33},
                                                         {2, 3, 67}, {0, 5, 0}, {5, 5, 100}, {1, 40, 2},
                                                         {3, 40, 8}, {0, 0, 0}};
        for (const auto &[part, whole, percent] : rates)
            QCOMPARE(RoundedPercent(part, whole), percent);
    }

    // The strict text formatter: values fit their placeholders or nothing is made.
    void strictFormat()
    {
        const QList<std::tuple<QString, QVariantList, bool, QString>> cases{
            {u("출력일 : %s"), {u("2026-03-14")}, true, u("출력일 : 2026-03-14")},
            {u("%d%% (%d, %d)"), {12, 1, 7}, true, u("12% (1, 7)")},
            {u("%d(%f%%)"), {3, 37.5}, true, u("3(37.50%)")},
            {u("%.2d시"), {7}, true, u("07시")},
            {u("%s %s"), {u("a")}, false, QString()},
            {u("%s"), {u("a"), u("b")}, false, QString()},
            {u("%d"), {u("x")}, false, QString()},
            {u("%x"), {1}, false, QString()},
            {u("100%"), {}, false, QString()},
        };
        for (const auto &[format, args, ok, text] : cases) {
            QString out;
            QCOMPARE(FormatCTextChecked(format, args, &out), ok);
            if (ok)
                QCOMPARE(out, text);
        }
    }

    // The frame reads on a worker connection: the window keeps handling its events
    // while a long statement runs, the search cannot start twice meanwhile, the
    // progress window's cancel stops the statement on the server and the rows and
    // panes of the last search stay; a statement the database refuses is shown and
    // keeps them too.
    void frameReadsAside()
    {
        ScriptedMsgDlg boxes;
        TStatementReport w;
        w.show();
        w.Sql = QStringLiteral("SELECT INT_LCNO, INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO IN (1, 2, 3) ORDER BY INT_LCNO");
        w.actSearch->trigger();
        QStringList shown = Rows(QStringLiteral("SELECT INT_LCNO, INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO IN (1, 2, 3)"));
        shown.sort();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(GridRows(w, {"INT_LCNO", "INT_NAME"}), shown);
        const QString pane = w.StatusPane->text();
        const QString searched = w.StatusPaneSearchedDateTime->text();
        QCOMPARE(pane, QStringLiteral("3") + KIT_T(T_SearchResultMsg));

        // A statement that would run for an hour (waited out, the test would outlast its
        // time limit); the test's timer keeps firing meanwhile and cancels once the
        // progress window is up.
        w.Sql = QStringLiteral("SELECT INT_LCNO, INT_NAME FROM SCS_M_INTLC WHERE SLEEP(3600) = 0 AND INT_LCNO = 1");
        int ticks = 0;
        bool searchOffMeanwhile = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &w, [&] {
            ++ticks;
            searchOffMeanwhile = searchOffMeanwhile || !w.actSearch->isEnabled();
            auto *progress = w.findChild<QProgressDialog *>(QStringLiteral("SearchProgress"));
            if (progress && progress->isVisible()) {
                QCOMPARE(progress->labelText(), u("조회하는 중..."));
                if (auto *cancel = progress->findChild<QPushButton *>())
                    cancel->click();
            }
        });
        poll.start(20);
        w.actSearch->trigger();
        poll.stop();
        // Stopped on the server, not left running there.
        QTRY_COMPARE_WITH_TIMEOUT(Number(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                                        "WHERE INFO LIKE '%SLEEP(3600)%' AND ID <> CONNECTION_ID()")),
                                  qint64(0), 30000);
        QVERIFY(ticks > 0);
        QVERIFY(searchOffMeanwhile);
        QVERIFY(w.actSearch->isEnabled());
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(GridRows(w, {"INT_LCNO", "INT_NAME"}), shown);
        QCOMPARE(w.StatusPane->text(), pane);
        QCOMPARE(w.StatusPaneSearchedDateTime->text(), searched);

        // A statement the database refuses: its message, and the rows stay.
        w.Sql = QStringLiteral("SELECT INT_LCNO, INT_NAME FROM SCS_M_NO_SUCH_TABLE");
        w.actSearch->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QVERIFY(boxes.last().detail.contains(QStringLiteral("SCS_M_NO_SUCH_TABLE")));
        QCOMPARE(GridRows(w, {"INT_LCNO", "INT_NAME"}), shown);
        QCOMPARE(w.StatusPane->text(), pane);
    }

    // A workbook that cannot be written (its folder does not exist): the console's
    // own message in the operator's language, the writer's words only as the detail;
    // nothing is offered to open.
    void frameExportFailed_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("Korean") << int(TsiLangDispatcher::LangKorean)
                                << u("파일을 저장하지 못했습니다. 파일을 만들지 않았습니다.");
        QTest::newRow("English") << int(TsiLangDispatcher::LangEnglish)
                                 << QStringLiteral("The file could not be saved. No file was written.");
    }
    void frameExportFailed()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        const auto restore
            = qScopeGuard([] { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); });
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TStatementReport w;
        w.show();
        w.Sql = QStringLiteral(
            "SELECT INT_LCNO, INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO IN (1, 2, 3) ORDER BY INT_LCNO");
        w.actSearch->trigger();
        QVERIFY(w.actExport->isEnabled());
        const QString file = FDir.filePath(QStringLiteral("no-such-folder/report.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, text);
        QVERIFY(!boxes.last().detail.isEmpty());
        QVERIFY(!QFileInfo::exists(file));
    }

    // ------------------------------------------------------------ control information report

    // Rows in tree order from the live state at the time of the search, classes and
    // counters, the rate rounded half to even, no row without a live record.
    void controlInfoRows()
    {
        ScriptedMsgDlg boxes;
        TLiveFixture live;
        auto w = live.Report();
        // Nothing checked: the information box and nothing else.
        w->actSearch->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, u("선택된 교차로가 없습니다."));
        QCOMPARE(boxes.last().caption, u("선택 확인"));
        QCOMPARE(boxes.last().kind, mkInformation);
        QCOMPARE(w->Model->RecordCount(), 0);

        w->Tree()->actSelAllNode->trigger();
        w->actSearch->trigger();
        QCOMPARE(boxes.count(), 1);
        const QStringList cols{"LcNo", "LcName", "GroupNo", "CtrlMode", "CtrlStatus", "ExecControl", "Cycle", "Offset",
                               "PhaseA1", "PhaseA8", "PhaseB1", "PhaseB8", "Type", "Plan", "Door", "EMap", "Manual",
                               "Conflict"};
        QStringList rows;
        for (int r = 0; r < w->Model->RecordCount(); ++r) {
            QStringList f;
            for (const QString &c : cols)
                f << w->Model->Value(r, c).toString();
            rows << f.join('|');
        }
        // Splits: number * 2 + byte (ring A bytes 0 to 7, ring B 8 to 15).
        QCOMPARE(rows, (QStringList{
                           u("1|A1|1|TOD|센터모드|없음|120|10|2|9|10|17|MI|일반제|닫힘|NO|가능|가능"),
                           u("2|A2|1|TOD|실패|없음|130|20|4|11|12|19|CI|시차제#1|열림|YES|불가능|불가능"),
                           u("3|A3|1|TOD|로컬모드|없음|140|30|6|13|14|21|SCI|시차제|닫힘|YES|가능|불가능"),
                           u("4|A4|1|TOD|전이|없음|150|40|8|15|16|23|RAMP|일반제|열림|NO|불가능|가능"),
                           u("16|B16|2|MAN|전이|없음|100|0|32|39|40|47|MI|일반제|닫힘|NO|가능|가능"),
                           u("17|B17|2|MAN|로컬모드|없음|110|5|34|41|42|49|CI|일반제|닫힘|NO|가능|가능"),
                           u("18|B18|2|MAN|로컬모드|없음|90|7|36|43|44|51|CI|일반제|닫힘|NO|가능|가능"),
                           u("19|B19|2|MAN||없음|95|9|38|45|46|53|CI|일반제|닫힘|NO|가능|가능"),
                       }));
        // Numbers stay numbers.
        QCOMPARE(w->Model->Value(0, "PhaseA1").typeId(), QMetaType::Int);
        const TControlInfoCounts &n = w->Counts();
        QCOMPARE((QList<int>{n.Rows, n.Online, n.Trans, n.Offline, n.Fail}), (QList<int>{8, 1, 2, 3, 1}));
        QCOMPARE(w->StatusPane->text(),
                 u("8") + KIT_T(T_SearchResultMsg)
                     + u(" (교차로 ON-LINE율 : 12%, ON_LINE : 1 개소, TRANS : 2 개소, OFF_LINE : 3 개소, FAIL : 1 개소)"));
        // The searched time is the state image's time.
        const QString imageTime = ReportSearchedTimeText(live.Packet, DM->FS);
        QCOMPARE(w->StatusPaneSearchedDateTime->text(), imageTime);
        QVERIFY(w->actExport->isEnabled());

        // The next search reads the state as it is then: three of eight on line.
        live.Set.GetLcInfo(16)->opr_stat = 1;
        live.Set.GetLcInfo(17)->opr_stat = 1;
        w->actSearch->trigger();
        QCOMPARE(w->Counts().Rate(), qint64(38));
        QVERIFY(w->StatusPane->text().contains(u("ON-LINE율 : 38%")));

        // A group checked gives its intersections, the group itself no row; checked
        // intersections without a live record none. A packet time of 0 reads as now.
        w->Tree()->actUnselAllNode->trigger();
        w->Tree()->SetNodeChecked(w->Tree()->MatchNodeKey("1"), true);
        live.Packet = QDateTime();
        w->actSearch->trigger();
        QCOMPARE(GridRows(*w, {"LcNo"}), (QStringList{"1", "2", "3", "4"}));
        QVERIFY(w->StatusPaneSearchedDateTime->text() != imageTime);
        QVERIFY(w->StatusPaneSearchedDateTime->text().startsWith(u("조회시간 : ")));

        // Only intersection 5, which has no live record: no row, nothing to save.
        w->Tree()->actUnselAllNode->trigger();
        w->Tree()->SetNodeChecked(w->Tree()->MatchNodeKey("1-5"), true);
        w->actSearch->trigger();
        QCOMPARE(w->Model->RecordCount(), 0);
        QCOMPARE(w->StatusPane->text(), KIT_T(T_SearchNoResultMsg));
        QVERIFY(w->StatusPaneSearchedDateTime->text().isEmpty());
        QVERIFY(!w->actExport->isEnabled());
    }

    // The class texts in English.
    void controlInfoEnglish()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        const auto restore = qScopeGuard([] { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); });
        TLiveFixture live;
        auto w = live.Report();
        w->Tree()->actSelAllNode->trigger();
        w->actSearch->trigger();
        QCOMPARE(GridRows(*w, {"LcNo", "CtrlStatus"}),
                 (QStringList{"16|Trans", "17|Offline", "18|Offline", "19|", "1|Online", "2|Fail", "3|Offline", "4|Trans"}));
        QVERIFY(TFormTcdvControlInfoReport::TemplateFile().endsWith("/template/tcdv_control_info_report_en.xlsx"));
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QVERIFY(TFormTcdvControlInfoReport::TemplateFile().endsWith("/template/tcdv_control_info_report_ko.xlsx"));
    }

    // The workbook from the template: the sheet named after the caption, rows T+1 to
    // T+2n with the block's formats, the print date and the summary.
    void controlInfoWorkbook()
    {
        ScriptedMsgDlg boxes; // the offer to open the file is declined
        ScriptedFileDialog files;
        const QString appPath = DM->G_APP_PATH;
        DM->G_APP_PATH = QStringLiteral(CONSOLE_BIN_DIR); // the program's templates
        const auto restore = qScopeGuard([appPath] { DM->G_APP_PATH = appPath; });
        TLiveFixture live;
        auto w = live.Report();
        w->Tree()->SetNodeChecked(w->Tree()->MatchNodeKey("1"), true);
        w->Tree()->SetNodeChecked(w->Tree()->MatchNodeKey("2-16"), true);
        w->actSearch->trigger();
        QCOMPARE(w->Model->RecordCount(), 5);
        const QString file = FDir.filePath("control.xlsx");
        files.enqueue(file);
        w->actExport->trigger();
        // The proposed name: the caption and today.
        QCOMPARE(files.last().fileName, u("교차로제어정보보고서_") + QDate::currentDate().toString("yyyyMMdd"));
        QCOMPARE(DialogFolder(), FDir.path());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkQuestion); // open the file?

        // The template: "Table" A5:V7 (header row 5), "PrintDate" A2, "Summary" A3.
        const QJsonObject book = ReadReportWorkbook(file, 6);
        QCOMPARE(book.value("title").toString(), u("교차로제어정보보고서"));
        QCOMPARE(JsonRow(book, "rows", 1).value(0), u("출력일시 : 2026-03-14 09:05:07"));
        QCOMPARE(JsonRow(book, "rows", 2).value(0),
                 u("교차로 ON-LINE율 : 20%, ON_LINE : 1 개소, TRANS : 2 개소, OFF_LINE : 1 개소, FAIL : 1 개소"));
        QCOMPARE(JsonRow(book, "rows", 5), (QStringList{u("1"), u("A1"), u("1"), u("TOD"), u("센터모드"), u("없음"), "120", "10",
                                                        "2", "3", "4", "5", "6", "7", "8", "9", "MI", u("일반제"), u("닫힘"),
                                                        "NO", u("가능"), u("가능")}));
        QCOMPARE(JsonRow(book, "rows", 6),
                 (QStringList{"", "", "", "", "", "", "", "", "10", "11", "12", "13", "14", "15", "16", "17", "", "", "", "",
                              "", ""}));
        QCOMPARE(JsonRow(book, "rows", 13).mid(0, 6), (QStringList{"16", "B16", "2", "MAN", u("전이"), u("없음")}));
        QCOMPARE(JsonRow(book, "rows", 14).mid(8, 8), (QStringList{"40", "41", "42", "43", "44", "45", "46", "47"}));
        // Nothing below the last report row.
        QCOMPARE(book.value("rows").toArray().size(), 15);
        // Every copied block carries the template block's formats: first lines with ring
        // A's fill on the splits, second lines with ring B's and a grey fill elsewhere.
        const QString line1 = QStringLiteral("/center|/left|/center|/center|/center|/center|/right|/right|")
                              + QStringLiteral("FFEAF1DD/right|").repeated(8)
                              + QStringLiteral("/center|/center|/center|/center|/center|/center");
        const QString line2 = QStringLiteral("FFF2F2F2/center|").repeated(8) + QStringLiteral("FFFDE9D9/right|").repeated(8)
                              + QStringLiteral("FFF2F2F2/center|").repeated(5) + QStringLiteral("FFF2F2F2/center");
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(JsonRow(book, "fmts", 2 * i).join('|'), line1);
            QCOMPARE(JsonRow(book, "fmts", 2 * i + 1).join('|'), line2);
        }
    }

    // A missing template, a missing name or a format that does not fit: the template
    // box and no file; a target that cannot be replaced: the file-in-use box and the
    // old one as it was.
    void controlInfoWorkbookFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("offered");
        // Where: %1 the template, %2 the chosen file (native separators).
        QTest::addColumn<QString>("where");
        const QString templ = QStringLiteral("%1");
        QTest::newRow("no template folder") << "nofolder" << u("템플릿파일을 확인바랍니다.") << false << templ;
        QTest::newRow("no template file") << "nofile" << u("템플릿파일을 확인바랍니다.") << false << templ;
        QTest::newRow("no Summary") << "nosummary" << u("템플릿파일을 확인바랍니다.") << true
                                    << u("파일 \"%1\", 이름 Summary");
        QTest::newRow("print date of two texts") << "badformat" << u("템플릿파일을 확인바랍니다.") << true
                                                 << u("파일 \"%1\", 이름 PrintDate");
        QTest::newRow("target in use") << "locked" << u("다른 프로세스가 파일을 사용중입니다.\n확인바랍니다.") << true
                                       << QStringLiteral("%2");
    }

    void controlInfoWorkbookFailures()
    {
        QFETCH(QString, setup);
        QTemporaryDir app;
        const QString appPath = DM->G_APP_PATH;
        DM->G_APP_PATH = app.path() + '/';
        const auto restore = qScopeGuard([appPath] { DM->G_APP_PATH = appPath; });
        const QString templ = app.filePath("template/tcdv_control_info_report_ko.xlsx");
        if (setup != "nofolder")
            QVERIFY(QDir(app.path()).mkpath("template"));
        if (setup == "nosummary")
            QVERIFY(QFile::copy(QStringLiteral(REPORT_TEST_TEMPLATE), templ));
        if (setup == "badformat" || setup == "locked")
            QVERIFY(QFile::copy(QStringLiteral(CONSOLE_BIN_DIR "template/tcdv_control_info_report_ko.xlsx"), templ));
        if (setup == "badformat") {
            TXlsxTemplate t;
            QVERIFY(t.Open(templ));
            t.SetText(2, 1, u("출력일시 : %s %s"));
            QVERIFY(t.Save(templ));
        }
        const QString file = app.filePath(setup == "locked" ? "busy.xlsx" : "out.xlsx");
        if (setup == "locked")
            QVERIFY(QDir(app.path()).mkpath("busy.xlsx/inside"));

        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TLiveFixture live;
        auto w = live.Report();
        w->Tree()->actSelAllNode->trigger();
        w->actSearch->trigger();
        files.enqueue(file);
        w->actExport->trigger();
        QTEST(boxes.requests().value(0).text, "text");
        QFETCH(QString, where);
        QCOMPARE(boxes.requests().value(0).detail,
                 QString(where).replace("%1", QDir::toNativeSeparators(templ)).replace("%2", QDir::toNativeSeparators(file)));
        QCOMPARE(boxes.requests().value(0).kind, mkError);
        QCOMPARE(boxes.requests().value(0).caption, u("저장 실패"));
        QFETCH(bool, offered);
        QCOMPARE(boxes.count(), offered ? 2 : 1);
        if (setup == "locked")
            QVERIFY(QFileInfo::exists(file + "/inside"));
        else
            QVERIFY(!QFileInfo::exists(file));
    }

    // A template form re-saved by the office suite keeps the results its formulas
    // had over the template's empty rows (X2 =COUNTA(B6:B200) 0, Y2 =SUM(I6:P6) 0);
    // openpyxl's form holds the same formulas without results. The filled workbook
    // keeps no result in any formula cell and asks for every formula to be computed
    // on opening: the office suite then shows the counts of the report's rows (5
    // names; 2 + 3 + ... + 9 = 44 over the first row's ring A).
    void controlInfoFormulasComputedOnOpening_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("storedBefore"); // the results the form holds
        QTest::newRow("LibreOffice re-save") << "control-report-libreoffice.xlsx" << QStringList{"0", "0"};
        QTest::newRow("openpyxl") << "control-report-openpyxl.xlsx" << QStringList{"None", "None"};
    }
    void controlInfoFormulasComputedOnOpening()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, storedBefore);
        ScriptedMsgDlg boxes; // the offer to open the file is declined
        ScriptedFileDialog files;
        QTemporaryDir app;
        const QString appPath = DM->G_APP_PATH;
        DM->G_APP_PATH = app.path() + '/';
        const auto restore = qScopeGuard([appPath] { DM->G_APP_PATH = appPath; });
        QVERIFY(QDir(app.path()).mkpath("template"));
        form = TestDb::sourceDir() + "/tests/history/data/" + form;
        QVERIFY(QFile::copy(form, app.filePath("template/tcdv_control_info_report_ko.xlsx")));
        const QString probe = QStringLiteral(
            "import json, sys, zipfile, openpyxl\n"
            "f = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
            "v = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0]\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "print(json.dumps({'formulas': [str(f['X2'].value), str(f['Y2'].value)],\n"
            "                  'stored': [repr(v['X2'].value), repr(v['Y2'].value)],\n"
            "                  'fullCalc': b'fullCalcOnLoad=\"1\"' in z.read('xl/workbook.xml'),\n"
            "                  'chain': any(n.endswith('calcChain.xml') for n in z.namelist())}))\n");
        auto read = [&](const QString &file) {
            QProcess p;
            p.start(CoreKit::Python(), {QStringLiteral("-c"), probe, file});
            if (!p.waitForFinished(TestDb::kProgramWaitMs) || p.exitCode() != 0)
                qWarning("openpyxl: %s", p.readAllStandardError().constData());
            return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        };
        // The form as the office suite left it: the stale results stored.
        const QJsonObject before = read(form);
        QCOMPARE(before.value("formulas").toVariant().toStringList(), QStringList({"=COUNTA(B6:B200)", "=SUM(I6:P6)"}));
        QCOMPARE(before.value("stored").toVariant().toStringList(), storedBefore);

        TLiveFixture live;
        auto w = live.Report();
        w->Tree()->SetNodeChecked(w->Tree()->MatchNodeKey("1"), true);
        w->Tree()->SetNodeChecked(w->Tree()->MatchNodeKey("2-16"), true);
        w->actSearch->trigger();
        QCOMPARE(w->Model->RecordCount(), 5);
        const QString file = FDir.filePath("formulas.xlsx");
        files.enqueue(file);
        w->actExport->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkQuestion); // open the file?
        const QJsonObject after = read(file);
        QCOMPARE(after.value("formulas").toVariant().toStringList(), QStringList({"=COUNTA(B6:B200)", "=SUM(I6:P6)"}));
        QCOMPARE(after.value("stored").toVariant().toStringList(), QStringList({"None", "None"}));
        QVERIFY(after.value("fullCalc").toBool());
        QVERIFY(!after.value("chain").toBool());
        QCOMPARE(JsonRow(ReadReportWorkbook(file, 6), "rows", 5).value(1), u("A1"));

        // Where the office suite is installed: opened there, the formulas show the
        // filled rows' results.
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty())
            return;
        QTemporaryDir out;
        QProcess lo;
        lo.start(office, {QStringLiteral("-env:UserInstallation=file://") + out.filePath("profile"), "--headless",
                          "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", out.path(), file});
        QVERIFY(lo.waitForFinished(TestDb::kProgramWaitMs));
        QFile csv(out.filePath("formulas.csv"));
        QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(lo.readAllStandardError())));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QCOMPARE(QString::fromUtf8(lines.value(1)).split(',').value(23), QStringLiteral("5"));
        QCOMPARE(QString::fromUtf8(lines.value(1)).split(',').value(24), QStringLiteral("44"));
    }

    // The report's descriptor: how the main window offers it (application's window
    // handed the selection, last of the reports in the history menu) and its menu
    // caption, kept with the report's own texts in both languages.
    void spillbackCountDescriptor_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Korean") << int(TsiLangDispatcher::LangKorean) << u("앞막힘제어통계");
        QTest::newRow("English") << int(TsiLangDispatcher::LangEnglish) << QStringLiteral("Spill-back Control Statistics");
    }
    void spillbackCountDescriptor()
    {
        QFETCH(int, language);
        QFETCH(QString, caption);
        RegisterHistoryWindows();
        const TWindowDescriptor *d = TWindowDescriptors::Find(QStringLiteral("actOpenSpillbackCount"));
        QVERIFY(d);
        QCOMPARE(QString::fromLatin1(d->WindowClass), QStringLiteral("TFormSpillbackCount"));
        QCOMPARE(d->Pattern, opApplication);
        QCOMPARE(d->Menu.Menu, mmHistory);
        QCOMPARE(d->Menu.Order / 100, 6); // the reports' group
        QVERIFY(TMainOpeners::IsRegistered(QStringLiteral("TFormSpillbackCount")));
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        const auto restore = qScopeGuard([] { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); });
        QCOMPARE(siText(QString::fromLatin1(d->CaptionSection), QStringLiteral("actOpenSpillbackCount.Caption")), caption);
    }

    // The opener hands the main window's state, live set and packet time and its
    // selection; a double click asks the main window to locate the intersection.
    void controlInfoOpener()
    {
        RegisterHistoryWindows();
        const TWindowClassHooks *hooks = TMainOpeners::Hooks("TFormTcdvControlInfoReport");
        QVERIFY(hooks);
        TFakeMain main;
        TOpenContext c;
        c.Main = &main;
        c.Owner = &main;
        c.Caption = u("교차로제어정보보고서");
        auto *w = static_cast<TFormTcdvControlInfoReport *>(hooks->Create(c));
        TMainOpeners::Apply(*hooks, w, TOpenArgs{1, 16});
        QCOMPARE(w->windowTitle(), c.Caption);
        QCOMPARE(w->SA_ID(), 1);
        QCOMPARE(w->TCDV_ID(), 16);
        w->show();
        // Opened on intersection 16 (demo city): it alone is checked.
        QCOMPARE(w->Tree()->CheckedLcIds(), QList<int>{16});
        QCOMPARE(w->Tree()->edtSA->text(), "1");
        emit w->Tree()->LcDoubleClicked(16);
        QCOMPARE(main.Located, QList<int>{16});
        w->close();
    }

    // ------------------------------------------------------------ actuated-control count

    // The count on the generated day equals an independent count, for the checked
    // intersections and for a checked group.
    void actControlGeneratedDay()
    {
        ScriptedMsgDlg boxes;
        TFormActControlCount w;
        w.Tree()->FillTree({{1, u("도산대로 축"), 1, "A1", 0, 2}, {1, u("도산대로 축"), 2, "A2", 0, 2},
                            {1, u("도산대로 축"), 3, "A3", 0, 2}, {2, u("테헤란로 축"), 16, "B16", 0, 2},
                            {2, u("테헤란로 축"), 20, "B20", 0, 2}});
        w.edtYmd->setDate(kDay);
        // Nothing checked: the box, and the grid keeps what it shows.
        w.actSearch->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, u("선택된 교차로가 없습니다."));

        const QString independent = QStringLiteral(
            "SELECT R.INT_LCNO, I.INT_NAME, SUM(((R.INT_ASPLIT1 > 0) <> (R.INT_BSPLIT1 > 0)) OR ((R.INT_ASPLIT2 > 0) <> (R.INT_BSPLIT2 > 0))"
            " OR ((R.INT_ASPLIT3 > 0) <> (R.INT_BSPLIT3 > 0)) OR ((R.INT_ASPLIT4 > 0) <> (R.INT_BSPLIT4 > 0))"
            " OR ((R.INT_ASPLIT5 > 0) <> (R.INT_BSPLIT5 > 0)) OR ((R.INT_ASPLIT6 > 0) <> (R.INT_BSPLIT6 > 0))"
            " OR ((R.INT_ASPLIT7 > 0) <> (R.INT_BSPLIT7 > 0)) OR ((R.INT_ASPLIT8 > 0) <> (R.INT_BSPLIT8 > 0)))"
            " FROM SCS_L_INTOPERATERST R LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = R.INT_LCNO"
            " WHERE R.INT_CNTLMODE = 4 AND R.INT_CREDATE BETWEEN '2026-03-14 00:00:00' AND '2026-03-14 23:59:59'"
            " AND R.INT_LCNO IN (%1) GROUP BY R.INT_LCNO, I.INT_NAME");
        w.Tree()->actSelAllNode->trigger();
        w.actSearch->trigger();
        QStringList expected = Rows(independent.arg("1,2,3,16,20"));
        expected.sort();
        QCOMPARE(GridRows(w, {"INT_LCNO", "INT_NAME", "ACTCONTROL_COUNT"}), expected);
        QCOMPARE(expected.size(), 5);
        // The generator's actuated cycles with one-ring phases are there to count.
        QVERIFY(w.Model->RecordCount() > 0);
        int total = 0;
        for (int r = 0; r < w.Model->RecordCount(); ++r)
            total += w.Model->Value(r, "ACTCONTROL_COUNT").toInt();
        QVERIFY(total > 0);
        QCOMPARE(w.StatusPane->text(), QString::number(5) + KIT_T(T_SearchResultMsg));

        // A checked group lists its intersections that had actuated cycles that day.
        w.Tree()->actUnselAllNode->trigger();
        w.Tree()->SetNodeChecked(w.Tree()->MatchNodeKey("2"), true);
        w.actSearch->trigger();
        expected = Rows(independent.arg("16,20"));
        expected.sort();
        QCOMPARE(GridRows(w, {"INT_LCNO", "INT_NAME", "ACTCONTROL_COUNT"}), expected);

        // More than 1,000 intersections: the lists are OR-ed and count the same.
        QList<int> many;
        for (int lc = 1; lc <= 1024; ++lc)
            many << lc;
        QSqlQuery q(DM->Con());
        QVERIFY(q.prepare(ActControlCountSql(dtMariaDB, many)));
        for (auto [k, v] : ActControlCountParams(kDay).asKeyValueRange())
            q.bindValue(k, v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList all;
        while (q.next())
            all << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        all.sort();
        expected = Rows(independent.arg("1,2,3,16,20"));
        expected.sort();
        QCOMPARE(all, expected);
    }

    // The edge cases of a count on hand-made cycle records of one day: (intersection,
    // time, mode, ring-A splits, ring-B splits); what each intersection then shows.
    void actControlEdges()
    {
        struct TRow
        {
            int Lc;
            const char *At;
            int Mode;
            QList<int> A, B;
        };
        const QList<int> even{20, 20, 20, 20, 0, 0, 0, 0};
        const QList<TRow> rows{
            // 5: phase 3 runs in ring A only: counts 1.
            {5, "2026-03-20 10:00:00", 4, {20, 20, 20, 20, 0, 0, 0, 0}, {20, 20, 0, 20, 0, 0, 0, 0}},
            // 6: all splits positive in both rings, or all zero: 0 (listed).
            {6, "2026-03-20 10:00:00", 4, even, even},
            {6, "2026-03-20 11:00:00", 4, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
            // 7: two one-ring phases in one record count once.
            {7, "2026-03-20 10:00:00", 4, {20, 0, 20, 20, 0, 0, 0, 0}, {20, 20, 0, 20, 0, 0, 0, 0}},
            // 8: 23:59:59 and 00:00:00 of the day count, 00:00:00 of the next day not.
            {8, "2026-03-20 23:59:59", 4, {20, 0, 0, 0, 0, 0, 0, 0}, {0, 20, 0, 0, 0, 0, 0, 0}},
            {8, "2026-03-20 00:00:00", 4, {20, 0, 0, 0, 0, 0, 0, 0}, {0, 20, 0, 0, 0, 0, 0, 0}},
            {8, "2026-03-21 00:00:00", 4, {20, 0, 0, 0, 0, 0, 0, 0}, {0, 20, 0, 0, 0, 0, 0, 0}},
            // 9: one-ring phases of other modes do not count (PPC 3, transition 5); not listed.
            {9, "2026-03-20 10:00:00", 3, {20, 0, 0, 0, 0, 0, 0, 0}, {0, 20, 0, 0, 0, 0, 0, 0}},
            {9, "2026-03-20 11:00:00", 5, {20, 0, 0, 0, 0, 0, 0, 0}, {0, 20, 0, 0, 0, 0, 0, 0}},
            // 10: an actuated record the day before only: not listed.
            {10, "2026-03-19 23:59:59", 4, {20, 0, 0, 0, 0, 0, 0, 0}, {0, 20, 0, 0, 0, 0, 0, 0}},
        };
        QVERIFY(Exec("DELETE FROM SCS_L_INTOPERATERST WHERE INT_CREDATE >= '2026-03-19' AND INT_CREDATE < '2026-03-22'"));
        for (const TRow &r : rows)
            QVERIFY(InsertCycle(r.Lc, r.At, r.Mode, r.A, r.B));
        ScriptedMsgDlg boxes;
        TFormActControlCount w;
        QList<TCheckTreeRow> tree;
        for (int lc = 5; lc <= 10; ++lc)
            tree << TCheckTreeRow{1, u("도산대로 축"), lc, QStringLiteral("L%1").arg(lc), 0, 2};
        w.Tree()->FillTree(tree);
        w.Tree()->actSelAllNode->trigger();
        w.edtYmd->setDate(QDate(2026, 3, 20));
        w.actSearch->trigger();
        QCOMPARE(GridRows(w, {"INT_LCNO", "ACTCONTROL_COUNT"}), (QStringList{"5|1", "6|0", "7|1", "8|2"}));
        QCOMPARE(boxes.count(), 0);
    }

    // The day is counted in spans read side by side: records on both sides of each
    // place where the spans meet count once each; an intersection without a master
    // row is listed without a name; one whose actuated records do not qualify, with 0.
    void actControlSpans()
    {
        QVERIFY(Exec("DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (941, 942)"));
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO) VALUES (942, '경계', 1)")));
        QVERIFY(Exec("DELETE FROM SCS_L_INTOPERATERST WHERE INT_LCNO IN (941, 942)"));
        const QList<int> oneA{20, 0, 0, 0, 0, 0, 0, 0}, oneB{0, 20, 0, 0, 0, 0, 0, 0};
        for (const char *at : {"2026-04-20 00:00:00", "2026-04-20 05:59:59", "2026-04-20 06:00:00", "2026-04-20 11:59:59",
                               "2026-04-20 12:00:00", "2026-04-20 17:59:59", "2026-04-20 18:00:00",
                               "2026-04-20 23:59:59", "2026-04-19 23:59:59", "2026-04-21 00:00:00"})
            QVERIFY(InsertCycle(941, at, 4, oneA, oneB));
        QVERIFY(InsertCycle(942, "2026-04-20 12:00:00", 4, {20, 20, 0, 0, 0, 0, 0, 0}, {20, 20, 0, 0, 0, 0, 0, 0}));
        ScriptedMsgDlg boxes;
        TFormActControlCount w;
        w.Tree()->FillTree({{1, u("경계"), 941, "L941", 0, 2}, {1, u("경계"), 942, "L942", 0, 2}});
        w.Tree()->actSelAllNode->trigger();
        w.edtYmd->setDate(QDate(2026, 4, 20));
        w.actSearch->trigger();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(GridRows(w, {"INT_LCNO", "INT_NAME", "ACTCONTROL_COUNT"}), (QStringList{"941||8", u("942|경계|0")}));
        QCOMPARE(w.StatusPane->text(), QStringLiteral("2") + KIT_T(T_SearchResultMsg));
    }

    // The Oracle and Tibero statement is the report's own text with the actuated code.
    void actControlOracleText()
    {
        QString phases;
        for (int p = 1; p <= 8; ++p)
            phases += QStringLiteral(" ,CASE WHEN INT_ASPLIT%1 > 0 AND INT_BSPLIT%1 = 0 THEN 1 WHEN INT_ASPLIT%1 = 0 AND INT_BSPLIT%1 > 0 THEN 1 ELSE 0 END PHASE%1").arg(p);
        const QString expected =
            "SELECT T.INT_LCNO ,I.INT_NAME ,SUM(T.ACTCONTROL) AS ACTCONTROL_COUNT FROM ( SELECT INT_LCNO ,INT_CREDATE ,"
            "CASE WHEN PHASE1 = 1 THEN 1 WHEN PHASE2 = 1 THEN 1 WHEN PHASE3 = 1 THEN 1 WHEN PHASE4 = 1 THEN 1 "
            "WHEN PHASE5 = 1 THEN 1 WHEN PHASE6 = 1 THEN 1 WHEN PHASE7 = 1 THEN 1 WHEN PHASE8 = 1 THEN 1 ELSE 0 END "
            "AS ACTCONTROL FROM ( SELECT INT_LCNO ,INT_CREDATE" + phases
            + " FROM SCS_L_INTOPERATERST WHERE INT_CREDATE >= TO_DATE(:YYMMDD1, 'YYYYMMDDHH24MISS') AND INT_CREDATE <= "
              "TO_DATE(:YYMMDD2, 'YYYYMMDDHH24MISS') AND INT_LCNO IN (3,16,200) AND INT_CNTLMODE = 4 ) ) T LEFT JOIN "
              "SCS_M_INTLC I ON I.INT_LCNO = T.INT_LCNO GROUP BY T.INT_LCNO, I.INT_NAME";
        QCOMPARE(ActControlCountSql(dtOracle, {3, 16, 200}), expected);
        QCOMPARE(ActControlCountSql(dtTibero, {3, 16, 200}), expected);
        QCOMPARE(ActControlCountParams(QDate(2018, 3, 14)),
                 (QVariantMap{{":YYMMDD1", "20180314000000"}, {":YYMMDD2", "20180314235959"}}));
    }

    // IN lists of at most 1,000 numbers.
    void inLists()
    {
        QList<int> n;
        for (int i = 1; i <= 2001; ++i)
            n << i;
        auto list = [](int from, int to) {
            QStringList s;
            for (int i = from; i <= to; ++i)
                s << QString::number(i);
            return s.join(',');
        };
        QCOMPARE(InListSql("X", n.mid(0, 1000)), "X IN (" + list(1, 1000) + ")");
        QCOMPARE(InListSql("X", n.mid(0, 1001)), "(X IN (" + list(1, 1000) + ") OR X IN (1001))");
        QCOMPARE(InListSql("X", n), "(X IN (" + list(1, 1000) + ") OR X IN (" + list(1001, 2000) + ") OR X IN (2001))");
    }

    // The export name carries the search day; an empty result disables the save; the
    // server's dropped connection is reopened for the search.
    void actControlWindow()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TFormActControlCount w;
        w.setWindowTitle(u("감응제어통계"));
        QCOMPARE(w.edtYmd->date(), QDate::currentDate());
        QVERIFY(!w.actExport->isEnabled());
        w.Tree()->FillTree({{1, u("도산대로 축"), 1, "A1", 0, 2}, {1, u("도산대로 축"), 3, "A3", 0, 2}});
        w.Tree()->actSelAllNode->trigger();
        w.edtYmd->setDate(kDay);
        {
            const qint64 id = ConsoleSessionId();
            QSqlDatabase other = TestDb::open(FDb.Name, QStringLiteral("killer"));
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("KILL %1").arg(id)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        QTest::keyClick(w.edtYmd, Qt::Key_Return); // Enter in the day searches
        QCOMPARE(boxes.count(), 0);
        QVERIFY(w.Model->RecordCount() > 0);
        QVERIFY(ReopenDataModuleConnection());
        QVERIFY(w.actExport->isEnabled());
        w.edtYmd->setDate(QDate(2026, 3, 1)); // the name follows the searched day
        const QString file = FDir.filePath("act.xlsx");
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(files.last().fileName, u("감응제어통계_20260314"));
        QCOMPARE(files.last().defaultExtension, "xlsx");
        QVERIFY(QFileInfo::exists(file));
        const QList<QStringList> sheet = CoreKit::ReadXlsxTyped(file);
        QCOMPARE(sheet.value(0), (QStringList{u("s:교차로번호"), u("s:교차로명칭"), u("s:감응제어 횟수")}));
        QCOMPARE(sheet.size(), w.Model->RecordCount() + 1);
        // A day without rows: the no-result state, the save off.
        w.actSearch->trigger();
        QCOMPARE(w.Model->RecordCount(), 0);
        QCOMPARE(w.StatusPane->text(), KIT_T(T_SearchNoResultMsg));
        QVERIFY(w.StatusPaneSearchedDateTime->text().isEmpty());
        QVERIFY(!w.actExport->isEnabled());
    }

    // ------------------------------------------------------------ spill-back count

    // The count on the generated day equals an independent count per hour.
    void spillbackGeneratedDay()
    {
        for (int gap : {1, 5, 6}) {
            TFormSpillbackCount w;
            w.edtYmd->setDate(kDay);
            w.sedVariableGap->setValue(gap);
            w.actSearch->trigger();
            const QString flag = QStringLiteral(
                "((A1>0 AND A2>0 AND B1>0 AND B2>0 AND A1+A2-B1-B2 >= %1) OR (A3>0 AND A4>0 AND B3>0 AND B4>0 AND A3+A4-B3-B4 >= %1)"
                " OR (A5>0 AND A6>0 AND B5>0 AND B6>0 AND A5+A6-B5-B6 >= %1) OR (A7>0 AND A8>0 AND B7>0 AND B8>0 AND A7+A8-B7-B8 >= %1))")
                                     .arg(gap);
            QString cols;
            for (int i = 1; i <= 8; ++i)
                cols += QStringLiteral(", R.INT_ASPLIT%1 A%1, R.INT_BSPLIT%1 B%1").arg(i);
            const QStringList hours = Rows(
                "SELECT X.INT_LCNO, X.INT_NAME, X.POLICE_NAME, HOUR(X.INT_CREDATE), SUM(" + flag + ") FROM (SELECT R.INT_LCNO, I.INT_NAME, "
                "P.POLICE_NAME, R.INT_CREDATE" + cols + " FROM SCS_L_INTOPERATERST R JOIN SCS_M_INTLC I ON I.INT_LCNO = R.INT_LCNO "
                "JOIN SCS_M_POLICE_CODE P ON P.POLICE_CODE = I.POLICE_CODE WHERE R.INT_CREDATE >= '2026-03-14 00:00:00' AND "
                "R.INT_CREDATE < '2026-03-14 23:59:59' AND (SELECT SUM(S.INT_SPILLBACKACTIVE) FROM SCS_M_INTSPILLBACK S "
                "WHERE S.INT_SPILLBACKINT = R.INT_LCNO) >= 1) X GROUP BY X.INT_LCNO, X.INT_NAME, X.POLICE_NAME, HOUR(X.INT_CREDATE)");
            QMap<QString, QList<int>> perLc;
            for (const QString &h : hours) {
                const QStringList f = h.split('|');
                QList<int> &counts = perLc[f.mid(0, 3).join('|')];
                if (counts.isEmpty())
                    counts = QList<int>(24, 0);
                counts[f.at(3).toInt()] = f.at(4).toInt();
            }
            QStringList expected;
            for (auto it = perLc.cbegin(); it != perLc.cend(); ++it) {
                QStringList f{it.key()};
                int sum = 0;
                for (int c : it.value()) {
                    f << QString::number(c);
                    sum += c;
                }
                expected << f.join('|') + '|' + QString::number(sum);
            }
            expected.sort();
            QStringList names{"INT_LCNO", "INT_NAME", "POLICE_NAME"};
            for (int h = 0; h < 24; ++h)
                names << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
            names << "SUM_VALUE";
            QCOMPARE(GridRows(w, names), expected);
            // The active spill-back intersection only (20 has inactive rows alone).
            QCOMPARE(expected.size(), 1);
            QVERIFY(expected.first().startsWith("16|"));
        }
    }

    // The edge cases on hand-made records of one day: (intersection, time, splits of
    // phases 1 to 8 in ring A, in ring B); what the window shows for GAP 5 and 6.
    void spillbackEdges_data()
    {
        QTest::addColumn<int>("gap");
        QTest::addColumn<QStringList>("rows");
        // Columns: intersection|hour 00|hour 10|hour 14|total.
        QTest::newRow("gap 5") << 5 << QStringList{"30|1|2|1|4", "31|1|0|0|1", "35|0|0|0|0"};
        QTest::newRow("gap 6") << 6 << QStringList{"30|1|1|1|3", "31|1|0|0|1", "35|0|0|0|0"};
    }

    void spillbackEdges()
    {
        QFETCH(int, gap);
        struct TRow
        {
            int Lc;
            const char *At;
            QList<int> A, B;
        };
        const QList<TRow> rows{
            // 30: difference 5 (A1 30, A2 30, B1 25, B2 30) counts with GAP 5, not 6.
            {30, "2026-03-21 10:00:00", {30, 30, 20, 20, 0, 0, 0, 0}, {25, 30, 20, 20, 0, 0, 0, 0}},
            // difference 6 in barrier 3 counts with both.
            {30, "2026-03-21 10:30:00", {20, 20, 20, 20, 30, 30, 0, 0}, {20, 20, 20, 20, 24, 30, 0, 0}},
            // a zero split in the barrier, a negative difference: never.
            {30, "2026-03-21 11:00:00", {60, 30, 20, 20, 0, 0, 0, 0}, {0, 30, 20, 20, 0, 0, 0, 0}},
            {30, "2026-03-21 12:00:00", {20, 20, 20, 20, 0, 0, 0, 0}, {40, 30, 20, 20, 0, 0, 0, 0}},
            // two barriers of one record count once; 00:00:00 counts in "00".
            {30, "2026-03-21 00:00:00", {30, 30, 30, 30, 0, 0, 0, 0}, {20, 20, 20, 20, 0, 0, 0, 0}},
            {30, "2026-03-21 14:00:00", {30, 30, 0, 0, 0, 0, 30, 30}, {20, 20, 0, 0, 0, 0, 20, 20}},
            // 31: 23:59:59 is not counted, 00:00:00 is.
            {31, "2026-03-21 23:59:59", {30, 30, 0, 0, 0, 0, 0, 0}, {20, 20, 0, 0, 0, 0, 0, 0}},
            {31, "2026-03-21 00:00:00", {30, 30, 0, 0, 0, 0, 0, 0}, {20, 20, 0, 0, 0, 0, 0, 0}},
            // 32 without a district, 33 with a district that has no row, 34 with only
            // inactive spill-back rows: not listed although they count.
            {32, "2026-03-21 10:00:00", {30, 30, 0, 0, 0, 0, 0, 0}, {20, 20, 0, 0, 0, 0, 0, 0}},
            {33, "2026-03-21 10:00:00", {30, 30, 0, 0, 0, 0, 0, 0}, {20, 20, 0, 0, 0, 0, 0, 0}},
            {34, "2026-03-21 10:00:00", {30, 30, 0, 0, 0, 0, 0, 0}, {20, 20, 0, 0, 0, 0, 0, 0}},
            // 35: active, records, but none counting: listed with zeros.
            {35, "2026-03-21 10:00:00", {20, 20, 0, 0, 0, 0, 0, 0}, {20, 20, 0, 0, 0, 0, 0, 0}},
        };
        QVERIFY(Exec("DELETE FROM SCS_L_INTOPERATERST WHERE INT_CREDATE >= '2026-03-21' AND INT_CREDATE < '2026-03-22'"));
        QVERIFY(Exec("DELETE FROM SCS_M_INTSPILLBACK WHERE INT_LCNO = 1 AND INT_SPILLBACKINDEX >= 3"));
        // Spill-back set-ups (held by intersection 1) of 30 to 35, 34's inactive.
        int index = 3;
        for (int lc : {30, 31, 32, 33, 34, 35})
            QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_INTSPILLBACK (INT_LCNO, INT_SPILLBACKINDEX, INT_SPILLBACKINT, "
                                        "INT_SPILLBACKACTIVE) VALUES (1, %1, %2, %3)")
                             .arg(index++)
                             .arg(lc)
                             .arg(lc == 34 ? 0 : 1)));
        QVERIFY(Exec("UPDATE SCS_M_INTLC SET POLICE_CODE = 1 WHERE INT_LCNO IN (30, 31, 34, 35)"));
        QVERIFY(Exec("UPDATE SCS_M_INTLC SET POLICE_CODE = NULL WHERE INT_LCNO = 32"));
        QVERIFY(Exec("UPDATE SCS_M_INTLC SET POLICE_CODE = 9 WHERE INT_LCNO = 33"));
        for (const TRow &r : rows)
            QVERIFY(InsertCycle(r.Lc, r.At, 1, r.A, r.B));
        TFormSpillbackCount w;
        w.edtYmd->setDate(QDate(2026, 3, 21));
        w.sedVariableGap->setValue(gap);
        w.actSearch->trigger();
        QTEST(GridRows(w, {"INT_LCNO", "00", "10", "14", "SUM_VALUE"}), "rows");
        QCOMPARE(w.Model->Value(0, "POLICE_NAME").toString(), u("강남경찰서"));
    }

    // The Oracle and Tibero statement is the report's own text.
    void spillbackOracleText()
    {
        QStringList hours, terms;
        for (int h = 0; h < 24; ++h) {
            terms << QStringLiteral("SUM(DECODE(T1.SEQ_HOUR, %1, T1.SPILLBACK, 0))").arg(h);
            hours << terms.last() + QStringLiteral(" \"%1\"").arg(h, 2, 10, QLatin1Char('0'));
        }
        const QString bar = "CASE WHEN T3.INT_ASPLIT%1 > 0 AND T3.INT_ASPLIT%2 > 0 AND T3.INT_BSPLIT%1 > 0 AND "
                            "T3.INT_BSPLIT%2 > 0 THEN CASE WHEN (T3.INT_ASPLIT%1 + T3.INT_ASPLIT%2) - (T3.INT_BSPLIT%1 + "
                            "T3.INT_BSPLIT%2) < :GAP THEN 0 ELSE 1 END ELSE 0 END BAR%3";
        const QString expected =
            "SELECT T1.INT_LCNO, T1.INT_NAME, T2.POLICE_NAME, " + hours.join(", ") + ", " + terms.join(" + ")
            + " AS SUM_VALUE FROM (SELECT INT_LCNO, INT_NAME, INT_CREDATE, POLICE_CODE, INT_CREDATE, "
              "TO_CHAR(INT_CREDATE, 'HH24') AS SEQ_HOUR, CASE WHEN BAR1 = 1 THEN 1 WHEN BAR2 = 1 THEN 1 WHEN BAR3 = 1 "
              "THEN 1 WHEN BAR4 = 1 THEN 1 ELSE 0 END AS SPILLBACK FROM (SELECT T1.INT_LCNO, T1.INT_NAME, T1.POLICE_CODE, "
              "T3.INT_CREDATE, "
            + bar.arg(1).arg(2).arg(1) + ", " + bar.arg(3).arg(4).arg(2) + ", " + bar.arg(5).arg(6).arg(3) + ", "
            + bar.arg(7).arg(8).arg(4)
            + " FROM SCS_M_INTLC T1, (SELECT INT_SPILLBACKINT, SUM(INT_SPILLBACKACTIVE) AS INT_SPILLBACKACTIVE FROM "
              "SCS_M_INTSPILLBACK GROUP BY INT_SPILLBACKINT) T2, SCS_L_INTOPERATERST T3 WHERE T3.INT_CREDATE >= "
              "TO_DATE(:YYMMDD1, 'YYYYMMDDHH24MISS') AND T3.INT_CREDATE < TO_DATE(:YYMMDD2, 'YYYYMMDDHH24MISS') AND "
              "T1.INT_LCNO = T2.INT_SPILLBACKINT AND T3.INT_LCNO = T2.INT_SPILLBACKINT AND T2.INT_SPILLBACKACTIVE >= 1 ) ) "
              "T1, SCS_M_POLICE_CODE T2 WHERE T1.POLICE_CODE = T2.POLICE_CODE GROUP BY T1.INT_LCNO, T1.INT_NAME, "
              "T2.POLICE_NAME";
        QCOMPARE(SpillbackCountSql(dtOracle), expected);
        QCOMPARE(SpillbackCountSql(dtTibero), expected);
        QCOMPARE(SpillbackCountParams(QDate(2018, 3, 14), 5),
                 (QVariantMap{{":YYMMDD1", "20180314000000"}, {":YYMMDD2", "20180314235959"}, {":GAP", 5}}));
    }

    // The window: the threshold from 1 to 9, the hour captions, the export name.
    void spillbackWindow()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TFormSpillbackCount w;
        w.setWindowTitle(u("앞막힘제어통계"));
        QCOMPARE(w.sedVariableGap->value(), 1);
        w.sedVariableGap->setValue(0);
        QCOMPARE(w.sedVariableGap->value(), 1);
        w.sedVariableGap->setValue(10);
        QCOMPARE(w.sedVariableGap->value(), 9);
        QCOMPARE(w.Model->Column(3).CaptionKey, "gtvGridColumn0.Caption");
        QCOMPARE(w.gtvGrid->model()->headerData(3, Qt::Horizontal).toString(), u("00시"));
        QCOMPARE(w.gtvGrid->model()->headerData(26, Qt::Horizontal).toString(), u("23시"));
        QCOMPARE(w.gtvGrid->model()->headerData(27, Qt::Horizontal).toString(), u("합계"));
        w.edtYmd->setDate(kDay);
        w.actSearch->trigger();
        QCOMPARE(w.Model->RecordCount(), 1);
        files.enqueue(FDir.filePath("spill.xlsx"));
        w.actExport->trigger();
        QCOMPARE(files.last().fileName, u("앞막힘제어통계_20260314"));
        QVERIFY(QFileInfo::exists(FDir.filePath("spill.xlsx")));
        QCOMPARE(boxes.count(), 1); // the offer to open it
    }
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
