// Keys of grid rows as values of their own: read from the key columns part by
// part, kept as loaded while the key columns are edited, found, and bound part
// by part when a changed row is saved or deleted; a part holding a comma and an
// empty part come back as they were stored. The example editor updates a row
// whose key columns changed by its key as loaded.
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "CheckDb.h"
#include "TestDbAdmin.h"
#include "CoreKitSupport.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridModel.h"
#include "core/services/Quorval.h"
#include "core/grid/RowKey.h"
#include "ExampleEditor.h"

// Failure messages of QCOMPARE on keys.
char *toString(const TRowKey &key)
{
    QStringList parts;
    for (const QVariant &p : key.Parts())
        parts << (p.isNull() ? QStringLiteral("NULL") : QStringLiteral("%1:%2").arg(p.typeName(), p.toString()));
    return qstrdup(qPrintable(QStringLiteral("TRowKey(") + parts.join(QStringLiteral(" | ")) + QLatin1Char(')')));
}

namespace {

const char *const kDb = "tst_row_keys";

QStringList Column(const QString &sql)
{
    QSqlQuery q(CheckDb::Connection());
    QStringList list;
    if (!q.exec(sql))
        return {q.lastError().text()};
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        list << row.join(QLatin1Char('|'));
    }
    list.sort();
    return list;
}

// The columns K1..Kn and V of the table under test.
QStringList KeyFields(int n)
{
    QStringList f;
    for (int i = 1; i <= n; ++i)
        f << QStringLiteral("K%1").arg(i);
    return f;
}

// One stored row as Column() shows it.
QString StoredRow(const QVariantList &key, const QString &v)
{
    QStringList parts;
    for (const QVariant &p : key)
        parts << p.toString();
    return (parts << v).join(QLatin1Char('|'));
}

} // namespace

class TestRowKeys : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
    }
    void cleanupTestCase() { FDm.reset(); }

    // --- the key value itself ------------------------------------------------------

    void keyValue_data()
    {
        QTest::addColumn<QVariantList>("a");
        QTest::addColumn<QVariantList>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("number and its text") << QVariantList{12, 3} << QVariantList{"12", qlonglong(3)} << true;
        QTest::newRow("order of parts") << QVariantList{12, 3} << QVariantList{3, 12} << false;
        QTest::newRow("comma moved between parts") << QVariantList{"a,b", "c"} << QVariantList{"a", "b,c"} << false;
        QTest::newRow("one part with a comma") << QVariantList{"a,b"} << QVariantList{"a", "b"} << false;
        QTest::newRow("empty part moved") << QVariantList{"", "x"} << QVariantList{"x", ""} << false;
        QTest::newRow("empty text is not null") << QVariantList{"", 1} << QVariantList{QVariant(), 1} << false;
        QTest::newRow("null parts") << QVariantList{QVariant(), 1} << QVariantList{QVariant(QMetaType::fromType<int>()), "1"} << true;
        QTest::newRow("more parts") << QVariantList{1} << QVariantList{1, 1} << false;
    }
    void keyValue()
    {
        QFETCH(QVariantList, a);
        QFETCH(QVariantList, b);
        QFETCH(bool, equal);
        const TRowKey ka(a), kb(b);
        QCOMPARE(ka == kb, equal);
        QCOMPARE(ka != kb, !equal);
        if (equal)
            QCOMPARE(qHash(ka), qHash(kb));
        QHash<TRowKey, int> set{{ka, 1}};
        QCOMPARE(set.contains(kb), equal);
        // The parts are kept as given, in order.
        QCOMPARE(ka.Size(), a.size());
        for (int i = 0; i < a.size(); ++i)
            QCOMPARE(ka.Part(i), a.at(i));
    }

    void emptyKey()
    {
        QVERIFY(TRowKey().IsEmpty());
        QVERIFY(TRowKey{QVariant()}.IsEmpty());                             // NULL as loaded: no key
        QVERIFY(TRowKey(QVariantList{QVariant(), QVariant()}).IsEmpty());
        QVERIFY(!TRowKey{QString()}.IsEmpty());                             // an empty text is a key
        QVERIFY(!(TRowKey{QVariant(), 1}).IsEmpty());
        QCOMPARE(TRowKey().Size(), 0);
        QVERIFY(!TRowKey{5}.Part(1).isValid());
        QCOMPARE((TRowKey{12, "a,b", ""}).Text(), QString("12,a,b,"));   // only for showing
    }

    // --- grid model: the key column holds the key ----------------------------------

    void modelKeepsTheKeyAsLoaded()
    {
        TGridModel m;
        m.SetColumns({TGridColumn("A"), TGridColumn("B"), TGridColumn("V")});
        m.SetPrimaryKeys({"A", "B"});
        m.AddLoaded({"a,b", "c", 1}, TRowKey{"a,b", "c"});
        m.AddLoaded({"a", "b,c", 2}, TRowKey{"a", "b,c"});
        m.AddLoaded({"", "x", 3}, TRowKey{"", "x"});
        m.AddLoaded({QVariant(), QVariant(), 4}, TRowKey{QVariant(), QVariant()});
        QCOMPARE(m.FindKeyValue(TRowKey{"a", "b,c"}), 1);
        QCOMPARE(m.FindKeyValue(TRowKey{"a,b", "c"}), 0);
        QCOMPARE(m.FindKeyValue(TRowKey{"a,b,c"}), -1);
        QCOMPARE(m.FindKeyValue(TRowKey()), -1);
        QCOMPARE(m.Row(2).KeyValue, (TRowKey{"", "x"}));
        // Editing the key columns leaves the key as loaded.
        QVERIFY(m.EditValue(0, 1, "d"));
        QCOMPARE(m.State(0), QString("M"));
        QCOMPARE(m.KeyValue(0), (TRowKey{"a,b", "c"}));
        QCOMPARE(GetStateVal(&m, 0, m.StateIdx(), m.KeyValueIdx()), QString("M"));
        // A row with an empty part has a key: delete marks it; a row without one goes.
        QVERIFY(!m.DeleteRecord(2));
        QCOMPARE(m.State(2), QString("D"));
        QVERIFY(m.DeleteRecord(3));
        QCOMPARE(m.RecordCount(), 3);
        // Accepted without reload: the key becomes the key columns' values, part by part.
        m.AcceptChanges({0, 1});
        QCOMPARE(m.RecordCount(), 2);
        QCOMPARE(m.KeyValue(0), (TRowKey{"a,b", "d"}));
        QCOMPARE(m.KeyValue(1), (TRowKey{"a", "b,c"}));
        // A plain value stored in the key column is a key of one part.
        m.SetValue(1, m.KeyValueIdx(), 7);
        QCOMPARE(m.KeyValue(1), TRowKey{7});
        QCOMPARE(m.Text(1, m.KeyValueIdx()), QString("7"));
    }

    // --- loaded from the database, edited, found, saved and deleted ----------------

    void roundTrip_data()
    {
        QTest::addColumn<QString>("types");        // the key columns' SQL types
        QTest::addColumn<QVariantList>("first");   // key of the row that is edited
        QTest::addColumn<QVariantList>("second");  // key of the row that is deleted
        QTest::addColumn<QVariantList>("edited");  // new values of the first row's key columns
        QTest::newRow("single int") << "INT" << QVariantList{7} << QVariantList{8} << QVariantList{70};
        QTest::newRow("two ints") << "INT" << QVariantList{12, 3} << QVariantList{12, 4} << QVariantList{12, 30};
        QTest::newRow("text with a comma") << "VARCHAR(20)" << QVariantList{"a,b", "c"} << QVariantList{"a", "b,c"}
                                           << QVariantList{"a,b", "c,d"};
        QTest::newRow("empty part") << "VARCHAR(20)" << QVariantList{"", "x"} << QVariantList{"x", ""}
                                    << QVariantList{"", "y"};
    }
    void roundTrip()
    {
        QFETCH(QString, types);
        QFETCH(QVariantList, first);
        QFETCH(QVariantList, second);
        QFETCH(QVariantList, edited);
        const int n = first.size();
        const QStringList keys = KeyFields(n);
        QStringList defs, places;
        for (const QString &k : keys) {
            defs << k + QLatin1Char(' ') + types + QStringLiteral(" NOT NULL");
            places << QLatin1Char(':') + k;
        }
        QSqlDatabase db = DM->Con();
        QSqlQuery q(db);
        // The table is made by the administrative account; the console's writes it.
        QSqlQuery admin(TestDb::openAdmin(QString(DM->DBInfo().DBName), QStringLiteral("row_keys_admin")));
        QVERIFY(admin.exec("DROP TABLE IF EXISTS RK_T"));
        QVERIFY2(admin.exec(QStringLiteral("CREATE TABLE RK_T (%1, V VARCHAR(20), PRIMARY KEY (%2)) ENGINE=InnoDB")
                                .arg(defs.join(", "), keys.join(", "))),
                 qPrintable(admin.lastError().text()));
        for (const auto &[key, v] : {std::pair{first, QString("one")}, std::pair{second, QString("two")}}) {
            q.prepare(QStringLiteral("INSERT INTO RK_T VALUES (%1, :V)").arg(places.join(", ")));
            for (int i = 0; i < n; ++i)
                q.bindValue(places.at(i), key.at(i));
            q.bindValue(":V", v);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }

        TGridModel m;
        TGridColumns cols;
        for (const QString &k : keys)
            cols << TGridColumn(k);
        m.SetColumns(cols << TGridColumn("V"));
        QVERIFY(q.exec("SELECT * FROM RK_T ORDER BY V"));
        QCOMPARE(m.LoadQuery(q, keys), 2);
        QCOMPARE(m.KeyValue(0), TRowKey(first));
        QCOMPARE(m.KeyValue(1), TRowKey(second));
        for (int i = 0; i < n; ++i) {
            QCOMPARE(m.KeyValue(0).Part(i).toString(), first.at(i).toString());
            // Numbers stay numbers.
            QCOMPARE(m.KeyValue(0).Part(i).typeId() == QMetaType::QString, types != "INT");
        }

        for (int i = 0; i < n; ++i)
            m.EditValue(0, i, edited.at(i));
        QCOMPARE(m.State(0), QString("M"));
        QCOMPARE(m.KeyValue(0), TRowKey(first));
        QCOMPARE(m.FindKeyValue(TRowKey(first)), 0);
        QCOMPARE(m.FindKeyValue(TRowKey(second)), 1);
        QCOMPARE(m.FindKeyValue(TRowKey(edited)), -1);
        QVERIFY(!m.DeleteRecord(1));

        QStringList sets, where;
        for (const QString &k : keys) {
            sets << k + QStringLiteral(" = :") + k;
            where << k + QStringLiteral(" = :KEY_") + k;
        }
        const TGridSaveResult r = SaveGridRows(m, db, [&](const TGridRow &row) {
            QVariantMap p;
            for (int i = 0; i < n; ++i)
                p.insert(QStringLiteral(":KEY_") + keys.at(i), row.KeyValue.Part(i));
            if (row.IsDeleted()) {
                ExecSqlOrThrow(db, "DELETE FROM RK_T WHERE " + where.join(" AND "), p);
                return;
            }
            for (const QString &k : keys)
                p.insert(QLatin1Char(':') + k, row[k]);
            p.insert(":V", row["V"]);
            ExecSqlOrThrow(db, "UPDATE RK_T SET " + sets.join(", ") + ", V = :V WHERE " + where.join(" AND "), p);
        });
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Count, 2);
        QCOMPARE(r.LastKey, TRowKey(second));
        QCOMPARE(Column("SELECT * FROM RK_T"), QStringList{StoredRow(edited, "one")});

        // Read again, the stored key comes back part for part.
        TGridModel again;
        again.SetColumns(cols);
        QVERIFY(q.exec("SELECT * FROM RK_T"));
        again.LoadQuery(q, keys);
        QCOMPARE(again.KeyValue(0), TRowKey(edited));
        QCOMPARE(again.KeyValue(0).Size(), n);
    }

    // --- the example editor against the database -----------------------------------

    void exampleEditorUpdatesByTheKeyAsLoaded()
    {
        QString err;
        QVERIFY2(TestDb::runScript(kDb,
            "DELETE FROM SCS_M_INTPPC;"
            "INSERT INTO SCS_M_INTPPC VALUES (1, 1, 100, '가'), (1, 1, 200, '나'), (1, 2, 300, '다'), (2, 1, 200, '라');",
            &err), qPrintable(err));
        ScriptedMsgDlg boxes;
        TfrmExampleEditor w;
        w.show();
        w.SetTCDV_ID(1);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 3);
        const int renumbered = m->FindKeyValue(TRowKey{1, 200});
        const int deleted = m->FindKeyValue(TRowKey{1, 100});
        QVERIFY(renumbered >= 0 && deleted >= 0);
        // Both key columns of one row change, another row goes.
        m->EditValue(renumbered, m->ColumnIndex("PPC_MANAGER"), 2);
        m->EditValue(renumbered, m->ColumnIndex("PPC_NUMBER"), 250);
        QCOMPARE(m->KeyValue(renumbered), (TRowKey{1, 200}));
        w.cxGrid->FocusRecord(deleted);
        w.actDel->trigger();
        QCOMPARE(m->State(deleted), QString("D"));
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Column("SELECT INT_LCNO, PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS FROM SCS_M_INTPPC"),
                 (QStringList{"1|2|250|나", "1|2|300|다", "2|1|200|라"}));
        // Reloaded: the keys are the stored ones.
        QCOMPARE(m->RecordCount(), 2);
        QVERIFY(m->FindKeyValue(TRowKey{2, 250}) >= 0);
        QCOMPARE(m->FindKeyValue(TRowKey{1, 200}), -1);
    }
};

QTEST_MAIN(TestRowKeys)
#include "tst_row_keys.moc"
