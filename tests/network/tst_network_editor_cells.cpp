// The network editors as the operator types into them: a key that does not fit a
// masked cell of the network editor stays in the cell and the cell is refused with
// its message when it is left, as in the point editors ("1e3" is never taken as
// 13, "-5" never as 5); a node name the node layer cannot hold names its row at
// the save, and nothing is stored; a node or detector name keeps to its column's
// width and to one line, typed or handed over by the page; F5 of a point editor
// asks before unsaved points are dropped.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "PointEditorSteps.h"
#include "QuietMapPage.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "network/OvikEditor.h"
#include "network/OvikEditorForm.h"
#include "network/untSimpleNodeEditor.h"

namespace {

const char *const kDb = "tst_network_editor_cells";

QString u(const char *s)
{
    return QString::fromUtf8(s);
}
const char *const kNodes = "SELECT NODE_ID, NODE_NAME FROM SCS_M_NODE ORDER BY NODE_ID";
const QString kDiscard = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");

QStringList Column(const QString &sql)
{
    QStringList out;
    QSqlQuery q(CheckDb::Connection());
    if (!q.exec(sql))
        return {QStringLiteral("<error>")};
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void TakeStoredLayers()
{
    QSqlQuery q(DM->Con());
    QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
    while (q.next())
        (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
}

} // namespace

class TstNetworkEditorCells : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    std::shared_ptr<TRecordingLoadPage> FPage, FOvikPage;
    ScriptedMsgDlg *FBoxes = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, false));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        PointEditorSteps::InstallRecordingPages(&FPage);
        PointEditorSteps::InstallNetworkEditorPages(&FOvikPage);
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        SetPointEditorHost({});
        SetOvikEditorHost({});
        delete FBoxes;
        FDm.reset();
    }
    void init()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        PointEditorSteps::ResetNetwork(kDb);
        FBoxes->clear();
    }

    // Keys typed one by one into the node's ID or latitude cell, then Tab.
    void typedKeysStay_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("message");
        QTest::newRow("ID 1e3") << "ID" << "1e3" << "노드 ID값을 확인바랍니다.";
        QTest::newRow("ID -5") << "ID" << "-5" << "노드 ID값을 확인바랍니다.";
        QTest::newRow("latitude 3x7") << "LAT" << "3x7" << "위도값을 확인바랍니다.";
    }
    void typedKeysStay()
    {
        QFETCH(QString, column);
        QFETCH(QString, keys);
        QFETCH(QString, message);
        TakeStoredLayers();
        std::unique_ptr<TFormOvikEditor> w(PointEditorSteps::OpenNetworkEditor(&FOvikPage));
        TGridView *v = w->Grid(OvikLayer::Node);
        QVERIFY(v);
        if (w->tabGrids->indexOf(v) >= 0)
            w->tabGrids->setCurrentWidget(v);
        const int col = v->GridModel()->ColumnIndex(column);
        QVERIFY(col >= 0);
        const QString shown = v->GridModel()->Text(0, col);
        const QModelIndex i = v->ViewIndex(0, col);
        v->setCurrentIndex(i);
        v->edit(i);
        auto *e = qobject_cast<QLineEdit *>(v->indexWidget(i));
        QVERIFY(e);
        e->selectAll();
        QTest::keyClicks(e, keys);
        QCOMPARE(e->text(), keys); // every key the operator typed
        FBoxes->clear();
        QTest::keyClick(e, Qt::Key_Tab);
        QCoreApplication::processEvents(); // the refusal is told after the key is handled
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, message);
        QCOMPARE(v->GridModel()->Text(0, col), shown);
        if (auto *open = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            QTest::keyClick(open, Qt::Key_Escape);
        FBoxes->setDefaultAnswerForTest(mrYes);
        w->close();
        FBoxes->setDefaultAnswerForTest(mrNo);
    }

    // A node name with a character CP949 has no code for: the save names the node
    // and focuses its row; nothing is stored. A name CP949 holds is stored.
    void nameTheLayerCannotHold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("emoji") << QStringLiteral("노드 \U0001F600") << true;
        QTest::newRow("en dash after hangul") << QStringLiteral("시청\u2013역") << true;
        QTest::newRow("hangul outside the common set, hanja") << QStringLiteral("똠방 丁字路") << false;
    }
    void nameTheLayerCannotHold()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        TakeStoredLayers();
        const QStringList before = Column(kNodes);
        std::unique_ptr<TFormOvikEditor> w(PointEditorSteps::OpenNetworkEditor(&FOvikPage));
        const QString id = w->Model().Rows(OvikLayer::Node).at(1).ID;
        w->EditCell(OvikLayer::Node, 1, TOvikCol::Name, name);
        FBoxes->clear();
        w->Save();
        QCOMPARE(FBoxes->count(), 1);
        if (refused) {
            QCOMPARE(FBoxes->last().text,
                     QStringLiteral("노드 %1: 이름에 레이어에 저장할 수 없는 문자가 있습니다.").arg(id));
            QCOMPARE(w->Grid(OvikLayer::Node)->FocusedRecord(), 1);
            QCOMPARE(Column(kNodes), before);
        } else {
            QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
            QVERIFY(Column(kNodes).contains(id + '|' + name));
        }
        FBoxes->setDefaultAnswerForTest(mrYes);
        w->close();
        FBoxes->setDefaultAnswerForTest(mrNo);
    }

    // A node or detector name keeps to its table's name column (100 characters, one
    // line): typed or pasted into its cell it is refused with the column's bound and
    // the cell keeps its value; handed over by the page past the column, the save
    // names the row and stores nothing. A name as long as the column is stored.
    void nameKeepsToItsColumn_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        const QString longName(300, QChar(0xAC00));
        QTest::newRow("node, 300 characters typed") << int(OvikLayer::Node) << "cell" << longName << true;
        QTest::newRow("node, a line break pasted") << int(OvikLayer::Node) << "cell" << u("시청\n역") << true;
        QTest::newRow("node, 300 characters from the page") << int(OvikLayer::Node) << "page" << longName << true;
        QTest::newRow("node, a line break from the page") << int(OvikLayer::Node) << "page" << u("시청\r\n역") << true;
        QTest::newRow("node, 100 characters from the page")
            << int(OvikLayer::Node) << "page" << QString(100, QChar(0xAC00)) << false;
    }
    void nameKeepsToItsColumn()
    {
        QFETCH(int, layer);
        QFETCH(QString, how);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        TakeStoredLayers();
        const char *const table = layer == OvikLayer::Node ? "SELECT NODE_ID, NODE_NAME FROM SCS_M_NODE ORDER BY 1"
                                                           : "SELECT TFDT_ID, TFDT_NAME FROM SCS_M_TFDT ORDER BY 1";
        const QString column = layer == OvikLayer::Node ? u("노드 명칭") : u("검지기 명칭");
        const QString word = layer == OvikLayer::Node ? u("노드") : u("검지기");
        const QStringList before = Column(table);
        std::unique_ptr<TFormOvikEditor> w(PointEditorSteps::OpenNetworkEditor(&FOvikPage));
        QVERIFY(w->Model().Rows(layer).size() >= 2);
        const QString id = w->Model().Rows(layer).at(1).ID;
        const QString shown = w->Model().Rows(layer).at(1).Name;
        FBoxes->clear();
        if (how == "cell") {
            TGridModel *m = w->Grid(layer)->GridModel();
            const int col = m->ColumnIndex("NAME");
            QVERIFY(!m->setData(m->index(1, col), name, Qt::EditRole));
            QCOMPARE(FBoxes->count(), 1);
            QCOMPARE(FBoxes->last().text, column + u(": 한 줄에 100자까지 입력할 수 있습니다."));
            QCOMPARE(m->Text(1, col), shown);
            QCOMPARE(w->Model().Rows(layer).at(1).Name, shown);
        } else {
            w->EditCell(layer, 1, TOvikCol::Name, name);
            w->Save();
            QCOMPARE(FBoxes->count(), 1);
            if (refused) {
                QCOMPARE(FBoxes->last().text,
                         QStringLiteral("%1 %2 - %3: 한 줄에 100자까지 입력할 수 있습니다.").arg(word, id, column));
                QCOMPARE(w->Grid(layer)->FocusedRecord(), 1);
                QCOMPARE(Column(table), before);
            } else {
                QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
                QVERIFY(Column(table).contains(id + '|' + name));
            }
        }
        FBoxes->setDefaultAnswerForTest(mrYes);
        w->close();
        FBoxes->setDefaultAnswerForTest(mrNo);
    }

    // F5 (the page drawn again from the database) with an unsaved point: one
    // question; No keeps the point and the page, Yes draws the page again.
    void pointEditorReloadAsks_data()
    {
        QTest::addColumn<bool>("node");
        QTest::newRow("node") << true;
        QTest::newRow("detector") << false;
    }
    void pointEditorReloadAsks()
    {
        QFETCH(bool, node);
        DM->G_ADMIN_MODE = true; // F5 is the administrator's
        auto w = PointEditorSteps::Open(node);
        PointEditorSteps::AppendStored(w.get());
        w->PageMessage("insertNode", {"37.8", "127.4", 200});
        QVERIFY(w->Model().Edited);
        const int rows = w->Model().Rows().size();
        const auto page = FPage;
        QVERIFY(w->actWebViewRefresh->isEnabled());
        FBoxes->clear();
        FBoxes->enqueue(mrNo);
        w->actWebViewRefresh->trigger();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, kDiscard);
        QVERIFY(w->Model().Edited);
        QCOMPARE(w->Model().Rows().size(), rows);
        QVERIFY(!w->Page()->IsLoading());
        FBoxes->enqueue(mrYes);
        w->actWebViewRefresh->trigger();
        QCOMPARE(FBoxes->count(), 2);
        QVERIFY(w->Page()->IsLoading()); // drawn again
        DM->G_ADMIN_MODE = false;
        w->PageMessage("loadEnd", {});
        FBoxes->setDefaultAnswerForTest(mrYes);
        w->close();
        FBoxes->setDefaultAnswerForTest(mrNo);
    }
};

QTEST_MAIN(TstNetworkEditorCells)
#include "tst_network_editor_cells.moc"
