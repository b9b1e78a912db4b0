// The report windows on the fixture database with the demo generator's rows: the
// group and intersection check tree and the report frame (export names, searched
// time, rates).
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>


#include "HistoryFixture.h"
#include "core/FileDialogService.h"
#include "core/LcCheckTree.h"
#include "core/Quorval.h"
#include "core/TextFormat.h"
#include "history/ReportFrame.h"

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

} // namespace

class TestReports : public QObject
{
    Q_OBJECT
    THistoryDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_reports")));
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
    // on an unselected node, its check box, its icon or a group node nothing.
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
        const QLocale iso(QLocale::Swedish, QLocale::Sweden); // short dates as yyyy-MM-dd
        QCOMPARE(iso.toString(QDate(2018, 3, 14), QLocale::ShortFormat), QStringLiteral("2018-03-14"));
        QTEST(ReportExportName(caption, day, iso), "name");
    }

    void searchedTimeAndRates()
    {
        const QLocale iso(QLocale::Swedish, QLocale::Sweden);
        // The time zone is no part of the time.
        QCOMPARE(ReportSearchedTimeText(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)), iso),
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

};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
