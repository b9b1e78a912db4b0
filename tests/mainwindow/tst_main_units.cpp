// The main window's logic without a window or a database: counting a decoded image,
// the status counters and their filters, the one state-to-colour rule in the legend's
// restyle scripts, the pop-up rule, the tree model, the group grid rows and the
// settings in the INI file.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/IniFile.h"
#include "core/legend/LcStatusColor.h"
#include "mainwindow/MainSettingsUnit.h"
#include "mainwindow/MainTreeModels.h"
#include "MainWindowTestEnv.h"
#include "mainwindow/MonitorThreadUnit.h"
#include "core/services/Quorval.h"
#include "mainwindow/untLegend.h"
#include "mainwindow/untMain.h"

namespace {

// Builds a decoded-state entry with conflict detection enabled, so only entries that set
// conflictEnable to 0 count as conflict-disabled.
TLcDecodeEntry entry(int no, int type, bool use, int main, bool decoded, int state, int mode)
{
    TLcDecodeEntry e;
    e.lcNo = no;
    e.lc_type = type;
    e.is_use = use;
    e.mainLcNo = main;
    e.st.mntr_ok = decoded;
    e.st.opr_stat = state;
    e.st.oprMode = mode;
    e.st.conflictEnable = 1;
    return e;
}

// Creates an info record, registers it in set under its number and returns it; a non-zero
// virtualOf makes it a virtual of that intersection.
PSTT_LC_INFO record(TLC_INFO_SET &set, int no, bool use, int state, int mode, int virtualOf = 0)
{
    auto r = std::make_shared<TSTT_LC_INFO>();
    r->tcdv_id = no;
    r->is_use = use;
    r->opr_stat = state;
    r->oprMode = mode;
    r->virtualLC_No = virtualOf;
    set.SetLcInfo(no, r);
    return r;
}

// Expected text of one colour setStyle call; with QColor(0x12, 0x34, 0x56) and n = 1 it matches
// LC1.setStyle({color:"#123456"}), the hex form also checked at 741.
QString setColor(int n, const QColor &c)
{
    return QStringLiteral("LC%1.setStyle({color:\"#%2\"})").arg(n).arg(TColorToHex(c));
}

} // namespace

class TestMainUnits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(MainTest::LoadLanguage()); }

    // --- counting ------------------------------------------------------------------

    void countsFollowUseVirtualAndType()
    {
        TLcStateSnapshot snap;
        TLcDecodeEntry a = entry(1, 1, true, 0, true, 1, 5);
        a.st.flash = 1;
        a.st.conflictEnable = 0;
        snap.entries << a;
        TLcDecodeEntry b = entry(2, 2, true, 0, true, 0, 4); // communication failure: no mode, no bits
        b.st.doorOpen = 1;
        snap.entries << b;
        TLcDecodeEntry c = entry(3, 2, true, 0, true, 10, 4);
        c.st.doorOpen = 1;
        c.st.lightsOut = 1;
        c.st.policeIng = 1;
        c.st.conflict = 1;
        snap.entries << c;
        snap.entries << entry(4, 2, false, 12, true, 7, 4);  // virtual: shows 12, counted nowhere
        snap.entries << entry(5, 2, false, 0, false, 0, 0);  // not in use, not virtual
        snap.entries << entry(6, 0, true, 0, true, 3, 1);    // no controller type: in use only
        snap.entries << entry(7, 2, true, 0, true, 25, 1);   // undefined state: not counted
        snap.entries << entry(8, 1, true, 0, false, 1, 1);   // in use, not decoded

        TMonitorCounters c1;
        CountLcStates(snap, &c1);
        // Six entries are in use (1, 2, 3, 6, 7 and 8); 4 and 5 are not.
        QCOMPARE(c1.LiveLC, 6);
        // Only 5 counts as unused; 4 is also not in use but is excluded because it mirrors 12.
        QCOMPARE(c1.UnusedLC, 1);
        QCOMPARE(c1.OprStateStt[1], 1);
        QCOMPARE(c1.OprStateStt[0], 1);
        QCOMPARE(c1.OprStateStt[10], 1);
        QCOMPARE(c1.OprStateStt[7], 0);
        QCOMPARE(c1.OprStateStt[3], 0);
        int all = 0;
        for (int v : c1.OprStateStt)
            all += v;
        // Three states are counted: 1 from entry 1, 0 from entry 2 and 10 from entry 3. Entry 6
        // has no controller type, 7's state 25 is out of range and 8 is not decoded.
        QCOMPARE(all, 3);
        QCOMPARE(c1.OprModeStt[5], 1);
        QCOMPARE(c1.OprModeStt[4], 1); // intersection 3 only; 2 is in communication failure
        QCOMPARE(c1.StateStt[lscFlash], 1);
        QCOMPARE(c1.StateStt[lscConflictDisabled], 1);
        // Entry 2's open door is dropped together with its mode, so the single door-open count
        // comes from entry 3.
        QCOMPARE(c1.StateStt[lscDoorOpen], 1);
        QCOMPARE(c1.StateStt[lscLightsOut], 1);
        QCOMPARE(c1.StateStt[lscPoliceIng], 1);
        QCOMPARE(c1.StateStt[lscConflict], 1);

        TMmiMain mmi;
        // Fill turns the counters into the display strings of the main record; the checks below
        // show three of them.
        mmi.Fill(c1, QDateTime(), nullptr);
        QCOMPARE(mmi.sLcOprState2Stt00, QString("6"));
        QCOMPARE(mmi.sLcOprState2Stt01, QString("1"));
        QCOMPARE(mmi.sLcOprStateStt10, QString("1"));
    }

    void statusCounterValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("modeItem");
        QTest::addColumn<int>("stateItem");
        // Each row names a counter label, its expected value and the list filter it opens; every
        // row sets exactly one of the mode and state items and leaves the other at -1.
        QTest::newRow("운영 교차로") << "lblLcOprSttTotal" << 40 << 5 << -1;
        QTest::newRow("SCU고정주기") << "lblLcOprStt0" << 2 << 0 << -1;
        QTest::newRow("반감응") << "lblLcOprStt3" << 5 << 5 << -1;
        QTest::newRow("센터-감응") << "lblLcOprStt4" << 6 << 3 << -1;
        QTest::newRow("센터-무감응") << "lblLcOprStt5" << 7 << 4 << -1;
        QTest::newRow("현시유지") << "lblSysSttPhaseHold" << 10 << -1 << 7;
        QTest::newRow("전이") << "lblSysSttTrans" << 4 << -1 << 8;
        QTest::newRow("통신이상") << "lblSysSttCommErr" << 100 << -1 << 0;
        QTest::newRow("수동 7+8+9") << "lblSysSttManual" << 7 + 8 + 9 << -1 << 3;
        QTest::newRow("PPC 모드") << "lblSysSttPPC" << 12 << -1 << 9;
        QTest::newRow("사용안함") << "lblSysSttUnused" << 3 << -1 << 10;
        QTest::newRow("함체문 열림") << "lblSysSttDoorOpen" << 44 << -1 << 5;
        QTest::newRow("모순감지불가") << "lblSysSttConflictOff" << 55 << -1 << 6;
    }
    void statusCounterValues()
    {
        QFETCH(QString, name);
        QFETCH(int, expected);
        QFETCH(int, modeItem);
        QFETCH(int, stateItem);
        TMonitorCounters c;
        c.LiveLC = 40;
        c.UnusedLC = 3;
        // Each slot gets a distinct value, so each row shows where its value comes from: state i
        // holds i (state 0 holds 100) and mode i holds i + 2. For example, lblLcOprStt3 reads 5
        // from mode 3, and the manual row sums states 7, 8 and 9.
        for (int i = 0; i < 13; ++i) {
            c.OprStateStt[i] = i == 0 ? 100 : i;
            c.OprModeStt[i] = i + 2;
        }
        c.StateStt[lscDoorOpen] = 44;
        c.StateStt[lscConflictDisabled] = 55;
        const TStatusCounterDef *def = nullptr;
        // The loop keeps the last definition whose name matches.
        for (const TStatusCounterDef &d : StatusCounterDefs())
            if (d.Name == name)
                def = &d;
        QVERIFY(def);
        QCOMPARE(StatusCounterValue(*def, c), expected);
        const TStateListFilter f = CounterFilter(*def);
        QCOMPARE(f.ModeItem, modeItem);
        QCOMPARE(f.StateItem, stateItem);
    }

    void legendPanelShowsCountersAndCaptions()
    {
        TLegendPanel panel;
        TMonitorCounters c;
        c.LiveLC = 40;
        c.UnusedLC = 1;
        c.OprStateStt[12] = 2;
        // PPC reads OprStateStt[12], so it shows 2 while the unused label shows UnusedLC.
        panel.ShowCounters(c);
        QCOMPARE(panel.CounterTextForTest("lblLcOprSttTotal"), QString("40"));
        QCOMPARE(panel.CounterTextForTest("lblSysSttUnused"), QString("1"));
        QCOMPARE(panel.CounterTextForTest("lblSysSttPPC"), QString("2"));
        // The caption labels and shape names come from the language loaded in initTestCase.
        auto *cap = panel.findChild<QLabel *>("lblSysSttUnusedCap");
        QVERIFY(cap);
        QCOMPARE(cap->text(), QString("사용안함"));
        QCOMPARE(panel.tabText(0), QString("현황"));
        QCOMPARE(panel.cbxShape[0]->itemText(0), QString("원"));
        QCOMPARE(panel.cbxShape[0]->itemText(10), QString("12각"));
    }

    // --- the one colour rule in the restyle scripts --------------------------------

    void shapeTagFollowsColourRule_data()
    {
        // Semi-actuated mode 3 turns state 1 into the PPC tag 12, state 9 falls onto tag 6 and any
        // state above 12 gets -1.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("tag");
        QTest::newRow("centre") << 1 << 4 << 1;
        QTest::newRow("semi-actuated takes PPC") << 1 << 3 << 12;
        QTest::newRow("manual lights off takes lights off") << 9 << 5 << 6;
        QTest::newRow("comm failure") << 0 << 6 << 0;
        QTest::newRow("above 12: none (black)") << 13 << 4 << -1;
    }
    void shapeTagFollowsColourRule()
    {
        QFETCH(int, state);
        QFETCH(int, mode);
        QFETCH(int, tag);
        QCOMPARE(LcStatusShapeTag(state, mode), tag);
        // The shape's colour is the colour of the shared rule.
        const TLcStatusColors colours = TLcStatusColors::Defaults();
        // Shape and colour come from the same tag, so the legend shape and the marker colour
        // cannot disagree for a given state and mode.
        QCOMPARE(LcStatusColor(colours, state, mode), colours.ByTag(tag));
    }

    void stateColourRestylesOnlyTheMarkersOfThatShape()
    {
        TLC_INFO_SET set;
        record(set, 1, true, 2, 4);      // local mode
        record(set, 2, true, 1, 3);      // semi-actuated
        record(set, 3, false, 0, 6);     // not in use
        record(set, 4, true, 9, 5);      // manual lights off
        record(set, 5, true, 6, 5);      // lights off
        record(set, 6, true, 5, 5);      // flashing
        record(set, 7, false, 2, 4, 1);  // virtual of 1
        const QList<int> lcs{1, 2, 3, 4, 5, 6, 7};
        const QColor c(0x12, 0x34, 0x56);

        // Off-line: every in-use marker blinks in it; markers that are off line take it.
        QString s = LegendScripts::StateColorScript(2, c, lcs, set);
        QVERIFY(s.contains(setColor(1, c)));
        QVERIFY(s.contains(setColor(7, c)));
        QVERIFY(s.contains("LC4.setStyle({blinkColor:\"#123456\"})"));
        // LC2 has state 1 in mode 3, which the rule maps to tag 12, so the off-line colour does
        // not touch it.
        QVERIFY(!s.contains("LC2.")); // semi-actuated: only through the PPC shape
        QVERIFY(!s.contains("LC3.")); // not in use: only through the unused shape
        // LC4 is in use, so it only gets the blink colour; its own state, 9, maps to lights off.
        QVERIFY(!s.contains(setColor(4, c)));

        // Lights off: states 6 and 9 (the rule maps 9 onto it).
        s = LegendScripts::StateColorScript(6, c, lcs, set);
        QVERIFY(s.contains(setColor(4, c)));
        QVERIFY(s.contains(setColor(5, c)));
        QVERIFY(!s.contains(setColor(1, c)));
        // Manual lights off reaches no marker: state 9 shows the lights-off colour.
        s = LegendScripts::StateColorScript(9, c, lcs, set);
        QVERIFY(!s.contains("setStyle({color"));

        // State 12 reaches LC2 through its semi-actuated mode, while LC1, in mode 4, keeps its own
        // tag.
        s = LegendScripts::StateColorScript(12, c, lcs, set);
        QVERIFY(s.contains(setColor(2, c)));
        QVERIFY(!s.contains(setColor(1, c)));
        // 255 selects the not-in-use markers: LC3 takes the colour, and LC7, a virtual, is left
        // out.
        s = LegendScripts::StateColorScript(255, c, lcs, set);
        QVERIFY(s.contains(setColor(3, c)));
        QVERIFY(!s.contains("LC7."));

        // Flashing: a blinking marker keeps the colour for when the blinking ends.
        s = LegendScripts::StateColorScript(5, c, lcs, set);
        // For flashing, LC6 is reached through a local variable and the colour is stored in
        // _tmpColor rather than applied at once.
        QVERIFY(s.contains("var lc = LC6;"));
        QVERIFY(s.contains("lc._tmpColor = \"#123456\""));
    }

    void groupAndMovementScripts()
    {
        const QString sa = LegendScripts::SAColorScript({1, 3}, QColor(255, 0, 0), QColor(0, 0, 255));
        // Each listed group gets both colour and fill in the same colour; the second colour is the
        // one used for the selected group.
        QVERIFY(sa.contains("SA1.setStyle({color:\"#FF0000\", fillColor:\"#FF0000\"})"));
        QVERIFY(sa.contains("SA3.setStyle"));
        // The selected outline stays in the selected colour, after the others.
        QVERIFY(sa.indexOf("selGroup") > sa.indexOf("SA3.setStyle"));
        QVERIFY(sa.contains("#0000FF"));
        // 0.8 is written with two decimals and appears twice in the script for the one group.
        QCOMPARE(LegendScripts::OpacityScript({2}, 0.8).count("0.80"), 2);
        // One call per marker, each with the spacing shown, in list order.
        QCOMPARE(LegendScripts::ShapeScript({4, 9}, 35), QString(" LC4.setNumberOfSides(35);  LC9.setNumberOfSides(35); "));
        // An empty list gives an empty script.
        QVERIFY(LegendScripts::SizeScript({}, 10).isEmpty());
        QVERIFY(LegendScripts::MvmtLabelScript(false).contains("setLabelVisible(false)"));
        QVERIFY(LegendScripts::GreenMvmtScript(QColor(0x30, 0xC9, 0x5D)).contains("#30C95D"));
    }

    // --- pop-up, tree ----------------------------------------------------------------

    void popupItemsByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        // Tag 1 is hidden on a group node and for a disabled tree item, tag 1000 is hidden on a
        // map item, and tag 999 shows for every kind here.
        QTest::newRow("group node: editor hidden") << int(pkGroupNode) << 1 << true << false;
        QTest::newRow("group node: map picture") << int(pkGroupNode) << 999 << true << true;
        QTest::newRow("group node: collapse") << int(pkGroupNode) << 1000 << true << true;
        QTest::newRow("tree lc: editor") << int(pkTreeLc) << 1 << true << true;
        QTest::newRow("tree lc: collapse") << int(pkTreeLc) << 1000 << true << true;
        QTest::newRow("tree lc: disabled") << int(pkTreeLc) << 1 << false << false;
        QTest::newRow("map lc: collapse hidden") << int(pkMapLc) << 1000 << true << false;
        QTest::newRow("map lc: map picture") << int(pkMapLc) << 999 << true << true;
    }
    void popupItemsByKind()
    {
        QFETCH(int, kind);
        QFETCH(int, tag);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);
        // PopupItemVisible is the rule; SetPopupMenuItems applies it to each action through its
        // "tag" property.
        QCOMPARE(PopupItemVisible(tag, enabled, kind), visible);
        QMenu menu;
        QAction *a = menu.addAction("x");
        a->setProperty("tag", tag);
        a->setEnabled(enabled);
        SetPopupMenuItems(&menu, kind);
        QCOMPARE(a->isVisible(), visible);
        // Hidden once, the item comes back for a kind that shows it.
        a->setVisible(false);
        // Applying the rule again sets visibility in both directions, so an item hidden earlier is
        // shown again.
        SetPopupMenuItems(&menu, kind);
        QCOMPARE(a->isVisible(), visible);
    }

    void treeNodesAndKeys()
    {
        QList<MainLists::TTreeRow> rows;
        // Group keys are the group number and node keys are "group-node", which is why FindByKey
        // needs the full key.
        auto row = [](int sa, const QString &saName, int lc, const QString &name, int flag, int type) {
            MainLists::TTreeRow r;
            r.Group.ID = sa;
            r.Group.Key = QString::number(sa);
            r.Group.Name = saName;
            r.Lc.ID = lc;
            r.Lc.Key = QString("%1-%2").arg(sa).arg(lc);
            r.Lc.Name = name;
            r.Lc.Flag = qint8(flag);
            r.Lc.TreeType = type;
            return r;
        };
        rows << row(3, "도곡로 축", 12, "언주역사거리", 2, 2004) << row(3, "도곡로 축", 7, "논현동", 0, 2010)
             << row(4, "남부순환로 축", 40, "양재천길입구", 3, 2010);
        TNodeTreeModel m;
        m.BuildSaTree(rows);
        // Two top-level groups, 3 and 4, since both rows for group 3 fall under one node.
        QCOMPARE(m.rowCount(), 2);
        // Five nodes in total: two groups and three intersections.
        QCOMPARE(m.NodeCountForTest(), 5);
        const QModelIndex g = m.FindByKey("3");
        QVERIFY(g.isValid());
        // The group number is zero-padded to four digits, so 3 shows as 0003, followed by the
        // group name.
        QCOMPARE(g.data().toString(), QString("0003 도곡로 축"));
        QCOMPARE(m.rowCount(g), 2);
        QCOMPARE(m.itemFromIndex(g)->isAutoTristate(), true);
        const QModelIndex n = m.FindByKey("3-12");
        QVERIFY(n.isValid());
        QCOMPARE(n.parent(), g);
        QCOMPARE(TNodeTreeModel::Data(n).TreeType, 2004);
        QCOMPARE(TNodeTreeModel::ImageIndex(TNodeTreeModel::Data(n)), 3);
        // A group node gives image index 0, while the 2004-type intersection gives 3.
        QCOMPARE(TNodeTreeModel::ImageIndex(TNodeTreeModel::Data(g)), 0);
        // Neither the bare node number nor the right node under the wrong group is found.
        QVERIFY(!m.FindByKey("12").isValid());
        QVERIFY(!m.FindByKey("4-12").isValid());
        // The number is padded to three digits, so 7 shows as #007, while 1024 stays as #1024.
        QCOMPARE(PopupCaption("교차로", 7, 2010), QString("교차로 : #007 (2010)"));
        QCOMPARE(PopupCaption("Int.", 1024, 2004), QString("Int. : #1024 (2004)"));
    }

    // --- group grid -------------------------------------------------------------------

    void groupGridRows()
    {
        auto image = std::make_unique<TST_VESK_STATE>();
        // Zeroing makes byte 0 of every other group 0, so they are not operating.
        std::memset(static_cast<void *>(image.get()), 0, sizeof(TST_VESK_STATE));
        for (int b = 0; b < 15; ++b)
            image->grp_state[1][b] = quint8(b + 20); // group 2
        // Byte 0 set to 1 makes group 2 operating; byte 2 set to 1 replaces its 22 and yields the
        // TRC column.
        image->grp_state[1][0] = 1;
        image->grp_state[1][2] = 1;                  // TRC
        image->grp_state[4][0] = 1;                  // group 5: no name
        image->grp_state[6][0] = 0;                  // group 7: not operating
        const QMap<int, QString> names{{2, "테헤란로 축"}, {7, "x"}};
        const QList<QStringList> rows = SaMotRows(*image, names, QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5)));
        // Only group 2 qualifies: group 5 operates but has no name, and group 7 has a name but its
        // byte 0 is 0.
        QCOMPARE(rows.size(), 1);
        const QStringList r = rows.first();
        QCOMPARE(r.size(), 16);
        // The time column is the passed timestamp formatted as hours, minutes and seconds.
        QCOMPARE(r.mid(0, 3), QStringList({"2", "테헤란로 축", "13:04:05"}));
        QCOMPARE(r[3], QString("TRC"));
        // Bytes 3..9, then 10 (no response), 12 (communication lost), 11 (failure), 13, 14.
        QCOMPARE(r.mid(4), QStringList({"23", "24", "25", "26", "27", "28", "29", "30", "32", "31", "33", "34"}));
    }

    // --- settings ---------------------------------------------------------------------

    void settingsDefaultsWithoutSections()
    {
        QTemporaryDir dir;
        TIniFile ini(dir.filePath("x.ini"));
        // With no sections, the 1024 by 684 window is centred on the 1920 by 1080 screen: left 960
        // - 512 = 448, top 540 - 342 = 198.
        const TMainFormSettings s = MainSettings::Read(ini, QSize(1920, 1080), 19);
        QCOMPARE(s.Width, 1024);
        QCOMPARE(s.Height, 684);
        QCOMPARE(s.Left, 960 - 512);
        QCOMPARE(s.Top, 540 - 342);
        QCOMPARE(s.MapZoom, QString("18"));
        QCOMPARE(s.MapLat, QString("37.1567595259605"));
        // Colours are compared as packed integers, the same form the INI file stores.
        QCOMPARE(QColorToTColor(s.Legend.SAColor), quint32(16511472));
        QCOMPARE(QColorToTColor(s.Legend.Status.ByTag(0)), quint32(255));
        QCOMPARE(QColorToTColor(s.Legend.Status.ByTag(12)), quint32(8421504));
        QCOMPARE(QColorToTColor(s.Legend.GreenMvmt), quint32(6146608));
        QCOMPARE(s.Legend.SAOpacity, 16);
        QCOMPARE(s.Legend.Size[4], 15);
        QVERIFY(s.Legend.ShowMvmtNo);
    }

    void settingsZoomIsCappedAndValuesRoundTrip()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("x.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; kept\n[MAP]\nZOOM=22\nLAT=37.5\n[DISP-INDEX]\nLC_STATUS_FLASH_COLOR=255\nCI_TYPE=4\n"
                "[FORM]\nFORM_MAXIMIZE=1\nWIDTH=10\n[OTHER]\nKEY=keep me\n");
        f.close();
        TIniFile ini(dir.filePath("x.ini"));
        // ZOOM=22 is capped by the last argument and reads back as 19.
        TMainFormSettings s = MainSettings::Read(ini, QSize(1024, 768), 19);
        QCOMPARE(s.MapZoom, QString("19"));
        QVERIFY(s.Maximized);
        // WIDTH=10 is skipped because FORM_MAXIMIZE=1, so the default 1024 stays.
        QCOMPARE(s.Width, 1024); // not read while maximised
        // LC_STATUS_FLASH_COLOR is read into tag 5.
        QCOMPARE(QColorToTColor(s.Legend.Status.ByTag(5)), quint32(255));
        // CI_TYPE is read into ShapeIndex[1].
        QCOMPARE(s.Legend.ShapeIndex[1], 4);

        s.MapLat.clear(); // an empty position is not written
        s.MapZoom = "15";
        s.Legend.Status.SetByTag(9, QColor(1, 2, 3));
        TLayerFlags flags;
        flags.Node = false;
        MainSettings::Write(ini, s, flags);
        // LAT is still 37.5 because the empty position was not written over it.
        QCOMPARE(ini.ReadString("MAP", "LAT", ""), QString("37.5"));
        QCOMPARE(ini.ReadString("MAP", "ZOOM", ""), QString("15"));
        // Tag 9 is stored under LC_STATUS_MAN_LIGHT_OFF_COLOR as blue * 65536 + green * 256 + red,
        // so QColor(1, 2, 3) becomes 197121.
        QCOMPARE(ini.ReadInteger("DISP-INDEX", "LC_STATUS_MAN_LIGHT_OFF_COLOR", 0), 3 * 65536 + 2 * 256 + 1);
        // The layer flags go to COM-ENV: Node was cleared, while Link keeps its default of true.
        QCOMPARE(ini.ReadBool("COM-ENV", "NODE_VISIBLE", true), false);
        QCOMPARE(ini.ReadBool("COM-ENV", "LINK_VISIBLE", false), true);
        // Writing keeps keys and sections it does not manage.
        QCOMPARE(ini.ReadString("OTHER", "KEY", ""), QString("keep me"));
        const TMainFormSettings again = MainSettings::Read(ini, QSize(1024, 768), 19);
        QCOMPARE(again.Legend.Status.ByTag(9), QColor(1, 2, 3));
        QCOMPARE(again.Legend.ShapeIndex[1], 4);
        QFile back(dir.filePath("x.ini"));
        QVERIFY(back.open(QIODevice::ReadOnly));
        // The comment line before the first section survives the write.
        QVERIFY(back.readAll().startsWith("; kept"));
    }

    // --- texts of the monitoring-link log ----------------------------------------------

    void dataErrorTextIsFilled()
    {
        const TMonitorTexts t = TMonitorTexts::FromLanguage();
        // DataErrLine takes the announced size and the received count and adds the required 124768
        // itself.
        QCOMPARE(t.DataErrLine(124767, 124767),
                 QString("RX MONITOR 수신데이터 크기 에러, 헤더.dsize : 124767, rcv_count: 124767, 요구BYTE : 124768"));
        QCOMPARE(t.ConnectFail, QString("RC MONITOR PORT 연결실패"));
        // HeadSizeLine is static and formats the required and received header lengths.
        QCOMPARE(TMonitorTexts::HeadSizeLine(32, 5), QString("RX MONITOR HEAD SIZE Error, REQ len : 32, RCV len : 5"));
    }
};

// QTEST_MAIN is used because these tests create widgets and menus.
QTEST_MAIN(TestMainUnits)
#include "tst_main_units.moc"
