// The data side of the group membership editor on the fixture database: the
// member save stores the held outline byte for byte (zero bytes when none is
// held) and clears the group's node references; reorders; a move into an empty
// group; a deleted group's members become ungrouped; the duplicate check counts
// rows marked for deletion; the reset; and the outline script that reaches the
// page only as re-written JSON.
#include <QSqlQuery>
#include <QTest>

#include "EditorFixture.h"
#include "core/grid/GridHelpers.h"
#include "plans/SaMembers.h"

using EditorFixture::Column;
using EditorFixture::Exec;

namespace {

const char *const kDb = "tst_group_members";

// A member list as the editor keeps it.
TGridColumns MemberColumns()
{
    return {TGridColumn("INT_LCNO"), TGridColumn("INT_NAME"), TGridColumn("INT_SAINDEX").Req(),
            TGridColumn("INT_SANO")};
}

void LoadMembers(TGridModel &m, int group)
{
    QSqlQuery q(DM->Con());
    q.prepare(SaMembers::MembersSql());
    q.bindValue(":SA_NO", group);
    QVERIFY(q.exec());
    m.LoadQuery(q, {"INT_LCNO"});
}

TGridRow Row(TRowState state, const QString &key, int no, const QString &name)
{
    TGridRow r;
    r.State = state;
    r.KeyValue = key.isEmpty() ? TRowKey() : TRowKey{key};
    r.Values = {{"SA_NO", no}, {"SA_NAME", name}};
    return r;
}

} // namespace

class TestGroupMembers : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QString err;
        QVERIFY2(FDb.Run("CREATE TABLE BASE_SAOPERATE AS SELECT * FROM SCS_M_SAOPERATE;"
                         "CREATE TABLE BASE_INTLC AS SELECT INT_LCNO, INT_SANO, INT_SAINDEX FROM SCS_M_INTLC;"
                         "CREATE TABLE BASE_NODE AS SELECT NODE_ID, NODE_SANO FROM SCS_M_NODE;",
                         &err),
                 qPrintable(err));
    }
    void init()
    {
        QString err;
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_SAOPERATE; INSERT INTO SCS_M_SAOPERATE SELECT * FROM BASE_SAOPERATE;"
                         "UPDATE SCS_M_INTLC L JOIN BASE_INTLC B ON B.INT_LCNO = L.INT_LCNO "
                         "SET L.INT_SANO = B.INT_SANO, L.INT_SAINDEX = B.INT_SAINDEX;"
                         "UPDATE SCS_M_NODE N JOIN BASE_NODE B ON B.NODE_ID = N.NODE_ID SET N.NODE_SANO = B.NODE_SANO;",
                         &err),
                 qPrintable(err));
    }
    void cleanupTestCase() { FDb.Close(); }

    // The held text is stored as its bytes; no text gives zero bytes, not NULL.
    void memberSaveStoresOutline_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("hex");
        QTest::newRow("outline") << QString("{\"type\":\"Feature\",\"properties\":{\"linkList\":\"7,8\"}}")
                                 << QString(
                                        "7B2274797065223A2246656174757265222C2270726F70657274696573223A7B226C696E6B4C"
                                        "697374223A22372C38227D7D");
        QTest::newRow("none held") << QString() << QString("");
    }
    void memberSaveStoresOutline()
    {
        QFETCH(QString, outline);
        QFETCH(QString, hex);
        TGridModel m;
        m.SetColumns(MemberColumns());
        LoadMembers(m, 3);
        QCOMPARE(m.RecordCount(), 11);
        // drawn here over the outline as read
        QVariant stored;
        SaMembers::StoredOutline(DM->Con(), 3, nullptr, &stored);
        const auto row = SaMembers::NewOutlineRow();
        SaMembers::ReadOutlineRow(row.get(), 3, stored);
        SaMembers::SaveMembers(DM->Con(), 3, m, SaMembers::ReadGroupNodes(DM->Con(), 3), row.get(), &outline);
        QCOMPARE(Column("SELECT COALESCE(HEX(SA_LATLNGS), 'NULL') FROM SCS_M_SAOPERATE WHERE SA_NO = 3"),
                 QStringList{hex});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_NODE WHERE NODE_SANO = 3"), QStringList{"0"});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_NODE WHERE NODE_SANO = 2"),
                 Column("SELECT COUNT(*) FROM BASE_NODE WHERE NODE_SANO = 2"));
        QCOMPARE(SaMembers::StoredOutline(DM->Con(), 3), outline);
    }

    // A member row whose order value is empty fails the save.
    // (emptied in the list, or stored NULL and loaded so).
    void memberSaveNeedsOrder_data()
    {
        QTest::addColumn<bool>("storedNull");
        QTest::newRow("emptied") << false;
        QTest::newRow("stored NULL") << true;
    }
    void memberSaveNeedsOrder()
    {
        QFETCH(bool, storedNull);
        if (storedNull)
            QVERIFY(Exec("UPDATE SCS_M_INTLC SET INT_SAINDEX = NULL WHERE INT_LCNO = "
                         "(SELECT MAX(INT_LCNO) FROM BASE_INTLC WHERE INT_SANO = 4)"));
        TGridModel m;
        m.SetColumns(MemberColumns());
        LoadMembers(m, 4);
        if (!storedNull)
            m.EditValue(1, m.ColumnIndex("INT_SAINDEX"), QVariant());
        QVERIFY_THROWS_EXCEPTION(EGridSaveError,
                                 SaMembers::SaveMembers(DM->Con(), 4, m, SaMembers::ReadGroupNodes(DM->Con(), 4)));
    }

    // Members ordered 1, 2, 3: the dragged row's order and every row's place.
    void reorder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("orders"); // order of the former first, second, third member
        QTest::addColumn<QString>("rows"); // the members from top to bottom
        QTest::newRow("third onto first") << 2 << 0 << QString("2,3,1") << QString("c,a,b");
        QTest::newRow("first onto third") << 0 << 2 << QString("3,1,2") << QString("b,c,a");
        QTest::newRow("second onto first") << 1 << 0 << QString("2,1,3") << QString("b,a,c");
    }
    void reorder()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, orders);
        QFETCH(QString, rows);
        TGridModel m;
        m.SetColumns(MemberColumns());
        m.AddLoaded({101, "a", 1}, TRowKey{101});
        m.AddLoaded({102, "b", 2}, TRowKey{102});
        m.AddLoaded({103, "c", 3}, TRowKey{103});
        QVERIFY(SaMembers::Reorder(m, from, to));
        QStringList byMember, shown;
        for (int lc : {101, 102, 103})
            byMember << m.Text(m.FindText(0, QString::number(lc)), 2);
        for (int r = 0; r < 3; ++r) {
            shown << m.Text(r, 1);
            QCOMPARE(m.KeyValue(r), TRowKey{m.Value(r, 0)});
        }
        QCOMPARE(byMember.join(','), orders);
        QCOMPARE(shown.join(','), rows);
        QCOMPARE(m.State(to), QString("M"));
        QVERIFY(!SaMembers::Reorder(m, 1, 1));
    }

    // The only member of group 5 moved into empty group 7 gets order 0; a move
    // into a group with members goes behind its last.
    void moveToGroup()
    {
        QVERIFY(Exec("INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME) VALUES (5, '오'), (7, '칠')"));
        QVERIFY(Exec("UPDATE SCS_M_INTLC SET INT_SANO = 5, INT_SAINDEX = 1 WHERE INT_LCNO = 1"));
        QCOMPARE(SaMembers::NextIndex(DM->Con(), 7), 0);
        // (the member's row as a page reads it)
        const auto read = [](int lcNo) {
            TStoredSet row;
            row.Table = QStringLiteral("SCS_M_INTLC");
            row.Where = QStringLiteral("INT_LCNO = :INT_LCNO");
            row.Params = {{QStringLiteral(":INT_LCNO"), lcNo}};
            row.Key = {QStringLiteral("INT_LCNO")};
            QSqlQuery q(DM->Con());
            q.prepare(QStringLiteral("SELECT INT_LCNO, INT_NAME, INT_SAINDEX, INT_SANO FROM SCS_M_INTLC WHERE "
                                     "INT_LCNO = :INT_LCNO"));
            q.bindValue(QStringLiteral(":INT_LCNO"), lcNo);
            if (q.exec() && q.next())
                row.AsRead = {{{QStringLiteral("INT_LCNO"), q.value(0)},
                               {QStringLiteral("INT_NAME"), q.value(1)},
                               {QStringLiteral("INT_SAINDEX"), q.value(2)},
                               {QStringLiteral("INT_SANO"), q.value(3)}}};
            return row;
        };
        const TStoredSet first = read(1);
        QCOMPARE(first.AsRead.size(), 1);
        QVERIFY(SaMembers::MoveToGroup(DM->Con(), first, 7, {}));
        QCOMPARE(Column("SELECT CONCAT(INT_SANO, ':', INT_SAINDEX) FROM SCS_M_INTLC WHERE INT_LCNO = 1"),
                 QStringList{"7:0"});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_SANO = 5"), QStringList{"0"});
        const TStoredSet second = read(2);
        QCOMPARE(second.AsRead.size(), 1);
        QVERIFY(SaMembers::MoveToGroup(DM->Con(), second, 4, {}));
        QCOMPARE(Column("SELECT INT_SAINDEX FROM SCS_M_INTLC WHERE INT_LCNO = 2"),
                 Column("SELECT MAX(INT_SAINDEX) + 1 FROM BASE_INTLC WHERE INT_SANO = 4"));
    }

    // The members a save writes are compared with the stored rows in one statement
    // however many are written (one more looks in the group for those gone under their
    // number), and the group's members as a set in one: a large group costs no
    // statement a member. Each member gone there is named deleted with its own row.
    void membersComparedAtOnce_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("gone"); // of the members written, deleted by another console
        QTest::addColumn<int>("selects");
        QTest::newRow("one member") << 1 << 0 << 2;
        QTest::newRow("twenty members") << 20 << 0 << 2;
        QTest::newRow("twenty members, three deleted there") << 20 << 3 << 3;
    }
    void membersComparedAtOnce()
    {
        QFETCH(int, written);
        QFETCH(int, gone);
        QFETCH(int, selects);
        QVERIFY(Exec("INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME) VALUES (6, '육')"));
        QVERIFY(Exec("UPDATE SCS_M_INTLC SET INT_SANO = 6, INT_SAINDEX = INT_LCNO ORDER BY INT_LCNO LIMIT 20"));
        TGridModel m;
        m.SetColumns(MemberColumns());
        LoadMembers(m, 6);
        QCOMPARE(m.RecordCount(), 20);
        const int idx = m.ColumnIndex("INT_SAINDEX");
        QStringList deleted, named;
        for (int r = 0; r < written; ++r) {
            m.EditValue(r, idx, 100 + r);
            if (r < gone) {
                deleted << m.KeyValue(r).Text();
                named << QString("%1 deleted").arg(r);
            }
        }
        QSqlDatabase db = DM->Con();
        QVERIFY(ConStartTransaction(db));
        // (the other console's deletes, undone with the transaction)
        QVERIFY(deleted.isEmpty()
                || Exec(QString("DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (%1)").arg(deleted.join(','))));
        TStaleRows stale;
        int counted = -1;
        {
            const TStaleRowsScope asking(&stale);
            const TComparedRowsScope compared;
            const int before = EditorFixture::WindowThreadSelects();
            SaMembers::GroupMembersAsRead(db, 6, m);
            counted = EditorFixture::WindowThreadSelects() - before;
        }
        QVERIFY(ConRollback(db));
        QCOMPARE(counted, selects);
        QStringList found;
        for (const TStaleRow &r : std::as_const(stale.Found))
            found << QString("%1 %2").arg(r.Record).arg(r.Kind == TStaleKind::Deleted ? "deleted" : "other");
        QCOMPARE(found, named);
    }

    // The register: rename and renumber in place, insert, and delete, which leaves
    // the members with their number (ungrouped) and clears the node references.
    void groupRows()
    {
        const QStringList nodesOfFour = Column("SELECT COUNT(*) FROM SCS_M_NODE WHERE NODE_SANO = 4");
        QVERIFY(nodesOfFour.first().toInt() > 0);
        QVERIFY(SaMembers::NotGrouped(DM->Con()).isEmpty());
        const SaMembers::TGroupNodes nodes = SaMembers::ReadGroupNodes(DM->Con(), 0);
        {
            // (the row statements alone, outside a grid save)
            const TWholeWriteScope rowsAlone("the register's row statements called outside a save");
            SaMembers::SaveGroupRow(DM->Con(), Row(TRowState::Modified, "3", 30, "도곡로"), nodes, nullptr);
            SaMembers::SaveGroupRow(DM->Con(), Row(TRowState::Inserted, "", 9, "새 그룹"), nodes, nullptr);
            SaMembers::SaveGroupRow(DM->Con(), Row(TRowState::Deleted, "4", 4, "남부순환로 축"), nodes, nullptr);
        }
        QCOMPARE(
            Column("SELECT CONCAT(SA_NO, ':', SA_NAME, ':', SA_LATLNGS IS NULL) FROM SCS_M_SAOPERATE ORDER BY SA_NO"),
            (QStringList{"1:도산대로 축:0", "2:테헤란로 축:0", "9:새 그룹:1", "30:도곡로:0"}));
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_NODE WHERE NODE_SANO = 4"), QStringList{"0"});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_SANO = 4"),
                 Column("SELECT COUNT(*) FROM BASE_INTLC WHERE INT_SANO = 4"));
        // Members of the deleted group 4 and of the renumbered group 3 are ungrouped now.
        const QList<QVariantList> ungrouped = SaMembers::NotGrouped(DM->Con());
        QStringList lcs;
        for (const QVariantList &r : ungrouped)
            lcs << r[0].toString();
        lcs.sort();
        QStringList expected = Column("SELECT INT_LCNO FROM BASE_INTLC WHERE INT_SANO IN (3, 4)");
        expected.sort();
        QCOMPARE(lcs, expected);
    }

    // Deleting group 5 and adding a new 5 in one save fails the duplicate check.
    void duplicateCountsDeletedRows()
    {
        TGridModel m;
        m.SetColumns({TGridColumn("SA_NO").Req(), TGridColumn("SA_NAME").Req()});
        m.AddLoaded({5, "오"}, TRowKey{5});
        m.MarkDeleted(0);
        const int rec = m.AppendRecord();
        m.EditValue(rec, 0, 5);
        m.EditValue(rec, 1, "새 오");
        const TGridCheckResult c = CheckGridRows(m, {0}, {0, 1}, m.StateIdx(), true);
        QVERIFY(!c.Ok);
        QCOMPARE(int(c.Problem), int(TGridCheckResult::Duplicate));
    }

    void resetGivesNull()
    {
        bool existed = false;
        QVariant stored;
        SaMembers::StoredOutline(DM->Con(), 2, &existed, &stored);
        QVERIFY(SaMembers::ResetOutline(DM->Con(), 2, existed, stored));
        QCOMPARE(Column("SELECT SA_LATLNGS IS NULL FROM SCS_M_SAOPERATE WHERE SA_NO = 2"), QStringList{"1"});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_SANO = 2"),
                 Column("SELECT COUNT(*) FROM BASE_INTLC WHERE INT_SANO = 2")); // members untouched
        bool exists = false;
        QCOMPARE(SaMembers::StoredOutline(DM->Con(), 2, &exists), QString());
        QVERIFY(exists);
        SaMembers::StoredOutline(DM->Con(), 99, &exists);
        QVERIFY(!exists);
    }

    // Only a JSON object reaches the page, written out again: a quote or a closing
    // script tag in it stays string content.
    void outlineScript_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("json"); // what follows "var SAGeoJSON = "; empty: no script
        QTest::newRow("plain") << QString("{ \"type\" : \"Feature\", \"properties\": {\"linkList\": \"1,2\"} }")
                               << QString("{\"properties\":{\"linkList\":\"1,2\"},\"type\":\"Feature\"}");
        QTest::newRow("quotes and script tag")
            << QString("{\"properties\":{\"name\":\"a\\\"b'</script><script>alert(1)\"}}")
            << QString("{\"properties\":{\"name\":\"a\\\"b'<\\/script><script>alert(1)\"}}");
        QTest::newRow("code instead of JSON") << QString("1}; alert(1); var x = {") << QString();
        QTest::newRow("array") << QString("[1, 2]") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void outlineScript()
    {
        QFETCH(QString, outline);
        QFETCH(QString, json);
        const QString script = SaMembers::OutlineLoadScript(outline);
        if (json.isEmpty()) {
            QCOMPARE(script, QString());
            return;
        }
        QVERIFY(script.startsWith(" var SAGeoJSON = " + json + ";"));
        QVERIFY(!script.contains("</script>"));
    }

    // The set-up script: the bounds only when all four are set (else the page
    // never reaches its end of loading), texts only as string literals.
    void setupScript_data()
    {
        QTest::addColumn<QStringList>("bounds"); // south, west, north, east
        QTest::addColumn<QString>("boundsPart"); // expected bounds call, empty: none
        QTest::newRow("bounds set") << QStringList{"37.4", "126.9", "37.6", "127.2"}
                                    << QString(" map.setMaxBounds([[37.4, 126.9], [37.6, 127.2]]); ");
        QTest::newRow("all empty") << QStringList{"", "", "", ""} << QString();
        QTest::newRow("north missing") << QStringList{"37.4", "126.9", " ", "127.2"} << QString();
    }
    void setupScript()
    {
        QFETCH(QStringList, bounds);
        QFETCH(QString, boundsPart);
        SaMembers::TPageSetup s;
        s.Lat = "37.5";
        s.Lng = "127.03";
        s.Zoom = "15";
        s.TileUrl = "http://tiles/{z}/{x}/{y}.png";
        s.MapName = "Map \"A\" </script>";
        s.Bounds.FSouth = bounds[0];
        s.Bounds.FWest = bounds[1];
        s.Bounds.FNorth = bounds[2];
        s.Bounds.FEast = bounds[3];
        s.AppPort = 12022;
        s.ZoomOffset = 6;
        SaMembers::TPageMarker m;
        m.LcNo = 7;
        m.Lat = "37.51";
        m.Lng = "127.01";
        m.Name = "x'\"</script><script>alert(1)";
        m.Radius = 15;
        m.Sides = 35;
        s.Markers << m;
        const QString script = SaMembers::SetupScript(s);
        QVERIFY(script.startsWith(" initialize(37.5, 127.03, 15, \"http://tiles/{z}/{x}/{y}.png\", \"Map \\\"A\\\" "
                                  "\\u003C/script\\u003E\"); "));
        if (boundsPart.isEmpty())
            QVERIFY(!script.contains("setMaxBounds"));
        else
            QVERIFY(script.contains(boundsPart));
        QVERIFY(script.contains(" var LC7 = new L.lcMarker(new L.LatLng(37.51, 127.01), LCoptions); "));
        QVERIFY(script.contains("LCoptions.radius = 15;"));
        QVERIFY(script.contains("LCoptions.numberOfSides = 35;"));
        QVERIFY(!script.contains("</script>"));
        QVERIFY(script.contains("http://127.0.0.1:12022/datasnap/rest/TServerMethods/"));
        QVERIFY(script.trimmed().endsWith("window.loadEnd();"));
    }

    // The draw: the legend's style, and only with sync the text handed back.
    void drawScript()
    {
        SaMembers::TOutlineStyle st;
        st.Color = "#F0F0FB";
        st.Width = 50;
        st.Opacity = 0.8;
        const QString plain = SaMembers::DrawOutlineScript(st, false);
        QVERIFY(plain.contains("{color: \"#F0F0FB\", weight: 50, opacity: 0.8, smoothFactor: 1, interactive: false}"));
        QVERIFY(!plain.contains("window.sync("));
        const QString synced = SaMembers::DrawOutlineScript(st, true);
        QVERIFY(synced.startsWith(plain));
        QVERIFY(synced.contains("window.sync(JSON.stringify(SAGeoJSON))"));
        QCOMPARE(SaMembers::PanToScript("37.5", "127.1"), QString(" map.panTo(new L.LatLng(37.5,127.1))"));
        QCOMPARE(SaMembers::PanToScript("1);alert(1", "127.1"), QString(" map.panTo(new L.LatLng(0,127.1))"));
    }
};

QTEST_MAIN(TestGroupMembers)
#include "tst_group_members.moc"
