// Texts an operator types stay within the column they are written to (the widths of
// db/mariadb/schema.sql: VARCHAR(n) holds n characters on one line):
//   - every window the console can open: each grid cell the operator types a text
//     into, where the column's name is a text column of the schema, refuses a text
//     one character longer than the column and a line break, and takes one as long
//     as the column; a name cell (NAME, ..._NAME) names the column it writes;
//   - the copy windows' name of a new target: typed past the name column it stops,
//     a longer or two-line paste is refused with a message naming the bound;
//   - the device register: a 120-character name is refused in the cell and by the
//     save, and nothing reaches the server;
//   - the code lists a window edits (police stations, makers), whose name column
//     stands for the table's: the same.
// The windows come from the main window's action table and the registry.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QTest>

#include "ConsoleUnderTest.h"
#include "EditorFixture.h"
#include "NumberBoxPaste.h"
#include "core/db/SchemaColumns.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/pickers/SimpleEditDlgForm.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/windows/WindowRegistry.h"
#include "history/TcdvOperateInfoReport.h"
#include "intersection/untFirmwareInfo.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

const char *const kDb = "tst_text_columns";
constexpr int kGroup = 2;
constexpr int kLc = 41;

// The text columns of the schema the test knows by hand: name, characters.
const QHash<QString, int> &HandWidths()
{
    static const QHash<QString, int> w{{"INT_NAME", 100},   {"SA_NAME", 100},   {"DEVICE_NAME", 100},
                                       {"USER_ID", 20},     {"USER_NAME", 50},  {"USER_TEL", 30},
                                       {"USER_DEPT", 100},  {"NODE_ID", 10},    {"INT_IP", 50},
                                       {"TFDT_ID", 10},     {"MSG_MESSAGE", 200}, {"PPCM_COMMENTS", 200},
                                       {"PPCN_COMMENTS", 200}, {"OBE_ID", 20},  {"PLATE_NO", 20},
                                       {"COMPANY_NAME", 100}, {"COMPANY_ADDR", 200}, {"RSE_ID", 20},
                                       {"RSE_NAME", 100},   {"RSE_IP", 15},     {"IMEI_NO", 15},
                                       {"MANUFACTURE_NAME", 100}, {"FW_FILENAME", 260}, {"POLICE_NAME", 100},
                                       {"TFDT_NAME", 100},  {"NODE_NAME", 100}, {"ROAD_NAME", 100},
                                       {"LINK_ID", 10},     {"NODE_FID", 10},   {"NODE_TID", 10},
                                       {"LINK_TYPE", 20},   {"SERVICE_ID", 50}, {"SERVICE_NAME", 100},
                                       {"DESCRIPTIONS", 200}, {"COM_DESC", 20}, {"COL_DESC", 100},
                                       {"COMMAND", 6},      {"EVENT_VALUE_DESC", 200}, {"CTL_DESC", 1000}};
    return w;
}

void CloseAll()
{
    TWindowRegistry::CloseAllForTest();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestTextColumns : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString failed = StartConsole(kDb, kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    void cleanupTestCase() { StopConsole(); }

    void everyTextCellKeepsToItsColumn_data() { AddEveryWindowRows(); }
    void everyTextCellKeepsToItsColumn()
    {
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        const auto closeAll = qScopeGuard(CloseAll);
        boxes->setResponderForTest([](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrYes) : -1; });
        QPointer<QWidget> w = Open(action, windowClass);
        QVERIFY2(w, qPrintable(windowClass + ": no window opened"));
        QStringList checked, unbounded;
        for (TGridView *v : w->findChildren<TGridView *>()) {
            TGridModel *m = v->GridModel();
            if (!m || m->ReadOnly())
                continue;
            for (int col = 0; col < m->ColumnCount(); ++col) {
                const TGridColumn &c = m->Column(col);
                // the table's column it writes (its name, or the one it stands for)
                const QString written = c.StoredName.isEmpty() ? c.Name : c.StoredName;
                if (c.ReadOnly || c.Password || c.Spin || !c.Items.isEmpty())
                    continue;
                qint64 lo = 0, hi = 0;
                if (c.Bounds(&lo, &hi))
                    continue;
                // A name cell writes the name column of a table: it names it (its
                // own name, or the one it stands for), so that it keeps to its width.
                if (!SchemaTextColumn(written).Known()) {
                    if (c.Name == QLatin1String("NAME") || c.Name.endsWith(QLatin1String("_NAME")))
                        unbounded << QStringLiteral("%1 %2.%3").arg(windowClass, v->objectName(), c.Name);
                    continue;
                }
                const int width = HandWidths().value(written);
                QVERIFY2(width, qPrintable(written + ": a text column of the schema the test does not know"));
                const QString where = QStringLiteral("%1 %2.%3").arg(windowClass, v->objectName(), written);
                QVERIFY2(c.Fits(QString(width, QLatin1Char('x'))), qPrintable(where + ": the column's width refused"));
                QVERIFY2(!c.Fits(QString(width + 1, QLatin1Char('x'))), qPrintable(where + ": one more taken"));
                QVERIFY2(!c.Fits(QStringLiteral("a\nb")), qPrintable(where + ": a line break taken"));
                QVERIFY2(!c.Fits(QStringLiteral("a\r\nb")), qPrintable(where + ": a CRLF taken"));
                checked << written;
            }
        }
        QVERIFY2(unbounded.isEmpty(),
                 qPrintable(unbounded.join(QStringLiteral("; ")) + ": a name cell that names no column of the schema"));
        if (checked.isEmpty())
            QSKIP("no text cell that writes a text column");
    }

    // The copy windows' name of a new target.
    void copyNewNameKeepsToTheNameColumn_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("how");
        for (const char *cls : {"TFormCopyInt", "TFormCopyGroup"})
            for (const char *how : {"Ctrl+V", "Shift+Insert", "menu Paste"})
                QTest::addRow("%s, %s", cls, how) << QString::fromLatin1(cls) << QString::fromLatin1(how);
    }
    void copyNewNameKeepsToTheNameColumn()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, how);
        const auto closeAll = qScopeGuard(CloseAll);
        boxes->setResponderForTest([](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrNo) : -1; });
        QPointer<QWidget> w = CreateWindow(windowClass, kLc);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *dest = w->findChild<QLineEdit *>(QStringLiteral("nedtDest"));
        auto *name = w->findChild<QLineEdit *>(QStringLiteral("edtNewName"));
        QVERIFY(dest && name);
        // a number nothing holds: the name box shows
        dest->setFocus();
        QTest::keyClicks(dest, QStringLiteral("999"));
        QVERIFY(name->isVisible());
        name->setFocus();
        const QString bound = QStringLiteral("대상 이름: 한 줄에 100자까지 입력할 수 있습니다.");

        // 300 characters typed: the box stops at the column's 100
        QTest::keyClicks(name, QString(300, QLatin1Char('a')));
        QCOMPARE(name->text(), QString(100, QLatin1Char('a')));
        name->clear();
        boxes->clear();
        // 300 pasted: refused whole, with the bound
        QVERIFY(PasteInto(name, QString(300, QLatin1Char('b')), how));
        QCOMPARE(name->text(), QString());
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, bound);
        QVERIFY(!boxes->last().caption.isEmpty());
        // a line break pasted: refused whole
        QVERIFY(PasteInto(name, QStringLiteral("새 교차로\n둘째 줄"), how));
        QCOMPARE(name->text(), QString());
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->last().text, bound);
        // a name of 100 characters pastes as it is
        QVERIFY(PasteInto(name, QString(100, QChar(0xAC00)), how));
        QCOMPARE(name->text(), QString(100, QChar(0xAC00)));
        QCOMPARE(boxes->count(), 2);
    }

    // The device register: a 120-character name is refused typed and saved, and
    // nothing reaches the server.
    void deviceNameKeepsToItsColumn()
    {
        const auto closeAll = qScopeGuard(CloseAll);
        boxes->setResponderForTest([](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrYes) : -1; });
        QPointer<QWidget> w = CreateWindow(QStringLiteral("TAppDeviceForm"), kLc);
        QVERIFY(w);
        auto *add = w->findChild<QAction *>(QStringLiteral("actAdd"));
        auto *save = w->findChild<QAction *>(QStringLiteral("actSave"));
        QVERIFY(add && save);
        add->trigger();
        TGridView *v = w->findChild<TGridView *>();
        QVERIFY(v && v->GridModel());
        TGridModel *m = v->GridModel();
        const int rec = m->RecordCount() - 1;
        const int imei = m->ColumnIndex(QStringLiteral("IMEI_NO"));
        const int nameCol = m->ColumnIndex(QStringLiteral("DEVICE_NAME"));
        QVERIFY(m->setData(m->index(rec, imei), QStringLiteral("356938035649999"), Qt::EditRole));
        const QString bound = QStringLiteral("기기명: 한 줄에 100자까지 입력할 수 있습니다.");
        const QString longName(120, QChar(0xAE30));
        // typed (the cell editor's commit): refused, the cell keeps its value
        boxes->clear();
        QVERIFY(!m->setData(m->index(rec, nameCol), longName, Qt::EditRole));
        QCOMPARE(boxes->count(), 1);
        QVERIFY2(boxes->last().text.endsWith(bound.section(QLatin1Char(':'), 1)), qPrintable(boxes->last().text));
        QVERIFY(m->Value(rec, nameCol).toString().isEmpty());
        QVERIFY(!m->setData(m->index(rec, nameCol), QStringLiteral("구급\n1"), Qt::EditRole));
        // put there past the rule (as code or an import would): the save refuses it
        m->SetValue(rec, nameCol, longName);
        boxes->clear();
        save->trigger();
        QVERIFY(boxes->count() >= 1);
        QVERIFY2(boxes->last().text.endsWith(bound.section(QLatin1Char(':'), 1)), qPrintable(boxes->last().text));
        QCOMPARE(EditorFixture::Column("SELECT COUNT(*) FROM SCS_M_APP_DEVICE WHERE IMEI_NO = '356938035649999'"),
                 QStringList{"0"});
        // the name the column holds is stored
        m->SetValue(rec, nameCol, QString(100, QChar(0xAE30)));
        boxes->clear();
        save->trigger();
        QCOMPARE(boxes->last().text, QStringLiteral("저장되었습니다."));
        QCOMPARE(EditorFixture::Column(
                     "SELECT CHAR_LENGTH(DEVICE_NAME) FROM SCS_M_APP_DEVICE WHERE IMEI_NO = '356938035649999'"),
                 QStringList{"100"});
    }

    // The code lists a window opens to edit its codes and their names (the operation
    // report's police stations from its picker button, the firmware register's makers
    // from a row's maker picker): a name past its column or of two lines is refused
    // typed and saved, and nothing reaches the server; one as long as the column is
    // stored. The list's name column is the table's name column under another name.
    void codeListNameKeepsToItsColumn_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("codeColumn");
        QTest::addColumn<QString>("nameColumn");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("bound"); // the message, naming the column as the list shows it
        QTest::addColumn<QString>("saved");
        struct List
        {
            const char *name, *windowClass, *table, *codeColumn, *nameColumn, *ko, *en;
        };
        const List lists[] = {
            {"the operation report's police stations", "TFormTcdvOperateInfoReport", "SCS_M_POLICE_CODE",
             "POLICE_CODE", "POLICE_NAME", "경찰서명칭", "District Name"},
            {"the firmware register's makers", "TfrmFirmwareInfo", "SCS_M_MANUFACTURE", "MANUFACTURE_ID",
             "MANUFACTURE_NAME", "제조사명", "Company Name"},
        };
        for (const List &l : lists) {
            QTest::addRow("%s, Korean", l.name)
                << l.windowClass << l.table << l.codeColumn << l.nameColumn << int(TsiLangDispatcher::LangKorean)
                << QString::fromUtf8(l.ko) + QStringLiteral(": 한 줄에 100자까지 입력할 수 있습니다.")
                << QStringLiteral("저장되었습니다.");
            QTest::addRow("%s, English", l.name)
                << l.windowClass << l.table << l.codeColumn << l.nameColumn << int(TsiLangDispatcher::LangEnglish)
                << QString::fromUtf8(l.en) + QStringLiteral(": one line of at most 100 characters.")
                << QStringLiteral("Saved successfully.");
        }
    }
    void codeListNameKeepsToItsColumn()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, table);
        QFETCH(QString, codeColumn);
        QFETCH(QString, nameColumn);
        QFETCH(int, language);
        QFETCH(QString, bound);
        QFETCH(QString, saved);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        const auto korean
            = qScopeGuard([] { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); });
        const auto closeAll = qScopeGuard(CloseAll);
        // the code the test adds goes again however the row ends
        const auto dropCode = qScopeGuard([&] {
            EditorFixture::Exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 77").arg(table, codeColumn));
        });
        boxes->setResponderForTest([](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrYes) : -1; });
        QPointer<QWidget> w = CreateWindow(windowClass, kLc);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QString stored
            = QStringLiteral("SELECT CHAR_LENGTH(%1) FROM %2 WHERE %3 = 77").arg(nameColumn, table, codeColumn);
        bool ran = false;
        // The list, once it is up: in edit mode, a new code 77 and its name.
        const auto inList = [&](TFormSimpleEditDlg *list) {
            ran = true;
            const auto close = qScopeGuard([list] { list->reject(); });
            list->btnEditMode->click();
            QVERIFY(list->EditMode());
            list->actAdd->trigger();
            TGridModel *m = list->Model();
            const int rec = m->RecordCount() - 1;
            QVERIFY(m->setData(m->index(rec, TFormSimpleEditDlg::colID), 77, Qt::EditRole));
            // typed (the cell editor's commit): refused, the cell keeps its value
            boxes->clear();
            QVERIFY(!m->setData(m->index(rec, TFormSimpleEditDlg::colName), QString(101, QChar(0xACBD)), Qt::EditRole));
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().text, bound);
            QVERIFY(
                !m->setData(m->index(rec, TFormSimpleEditDlg::colName), QStringLiteral("강남\n경찰서"), Qt::EditRole));
            QVERIFY(m->Value(rec, TFormSimpleEditDlg::colName).toString().isEmpty());
            // put there past the rule: the save refuses it and nothing is stored
            m->SetValue(rec, TFormSimpleEditDlg::colName, QString(101, QChar(0xACBD)));
            boxes->clear();
            list->actSave->trigger();
            QVERIFY(boxes->count() >= 1);
            QCOMPARE(boxes->last().text, bound);
            QCOMPARE(EditorFixture::Column(stored), QStringList());
            // a name as long as the column is stored
            m->SetValue(rec, TFormSimpleEditDlg::colName, QString(100, QChar(0xACBD)));
            boxes->clear();
            list->actSave->trigger();
            QCOMPARE(boxes->last().text, saved);
            QCOMPARE(EditorFixture::Column(stored), QStringList{"100"});
        };
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto *list = qobject_cast<TFormSimpleEditDlg *>(QApplication::activeModalWidget()); list && !ran) {
                watch.stop();
                inList(list);
            }
        });
        watch.start();
        if (auto *report = qobject_cast<TFormTcdvOperateInfoReport *>(w))
            report->findChild<QToolButton *>(QStringLiteral("bedPoliceButton"))->click();
        else if (auto *firmware = qobject_cast<TfrmFirmwareInfo *>(w)) {
            firmware->findChild<QAction *>(QStringLiteral("actAdd"))->trigger();
            firmware->PickVendor(firmware->GridModel()->RecordCount() - 1);
        }
        QVERIFY2(ran, "the code list did not open");
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime(); // windows with a map page
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestTextColumns t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_text_columns.moc"
