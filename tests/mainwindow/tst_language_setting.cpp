// The language setting ([L10N] LANGUAGE) read as one word whatever its case, the
// same for everything the console shows: the texts of the windows (the
// intersection master list's column headers), the text of an empty grid, the pages
// the node and detector editors load and the main map page's language. A word that
// names no language runs the console in Korean throughout and is said in the log
// naming the key.
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/db/untDM.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridResources.h"
#include "core/grid/GridView.h"
#include "core/texts/siLang.h"
#include "foundation/IniFile.h"
#include "intersection/untTCDV_E_Master.h"
#include "mapview/MainMapPageUnit.h"
#include "network/untSimpleNodeEditor.h"

namespace {

const char *const kDb = "tst_language_setting";

// The file name of the page an editor asks its host for.
template <class TEditor> QString PageOf()
{
    QString url;
    TPointEditorHost host;
    host.MakePage = [&url](QWidget *, QWidget *, const QString &u) {
        url = u;
        return std::shared_ptr<IMapBridge>();
    };
    SetPointEditorHost(host);
    {
        TEditor editor;
    }
    SetPointEditorHost({});
    return QUrl(url).fileName();
}

} // namespace

class TstLanguageSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(TestDb::create(kDb, true)); }

    void oneLanguageEverywhere_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("known");
        QTest::newRow("korean") << "korean" << false << true;
        QTest::newRow("KOREAN") << "KOREAN" << false << true;
        QTest::newRow("Korean") << "Korean" << false << true;
        QTest::newRow("kOrEaN") << "kOrEaN" << false << true;
        QTest::newRow("english") << "english" << true << true;
        QTest::newRow("ENGLISH") << "ENGLISH" << true << true;
        QTest::newRow("English") << "English" << true << true;
        QTest::newRow("eNgLiSh") << "eNgLiSh" << true << true;
        QTest::newRow("no language") << "French" << false << false;
        QTest::newRow("two words") << "English Korean" << false << false;
    }
    void oneLanguageEverywhere()
    {
        QFETCH(QString, setting);
        QFETCH(bool, english);
        QFETCH(bool, known);
        TestConsole::Folder folder(kDb);
        QVERIFY(TIniFile(folder.ini()).WriteString("L10N", "LANGUAGE", setting));
        static QStringList warned;
        warned.clear();
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                  if (type == QtWarningMsg && text.contains("[L10N] LANGUAGE"))
                      warned << text;
              });
        TDM dm(folder.path(), "signal-console");
        DM = &dm;
        const bool created = dm.DataModuleCreate();
        qInstallMessageHandler(previous);
        auto cleanup = qScopeGuard([] { DM = nullptr; });
        QVERIFY(created);
        QCOMPARE(warned.size(), known ? 0 : 1);
        if (!known)
            QVERIFY2(warned[0].contains(folder.ini()) && warned[0].contains(setting), qPrintable(warned[0]));
        // The texts.
        QCOMPARE(TsiLangDispatcher::instance()->ActiveLanguage(),
                 english ? int(TsiLangDispatcher::LangEnglish) : int(TsiLangDispatcher::LangKorean));
        TfrmTCDV_E_Master master;
        master.show();
        TGridModel *m = master.GridModel();
        QCOMPARE(m->headerData(m->ColumnIndex("INT_LCNO"), Qt::Horizontal, Qt::DisplayRole).toString(),
                 english ? QString("Int. #") : QString("LC번호"));
        QCOMPARE(m->headerData(m->ColumnIndex("NODE_ID"), Qt::Horizontal, Qt::DisplayRole).toString(),
                 english ? QString("Node ID") : QString("노드ID"));
        // The grid shows no row before a search: the text it draws over its rows.
        QCOMPARE(master.cxGrid->model()->rowCount(), 0);
        QCOMPARE(GridResources::EmptyViewText(),
                 english ? QString("<No data to display>") : QString("데이터가 존재하지 않습니다."));
        // The pages.
        QCOMPARE(PageOf<TfrmSimpleNodeEditor>(),
                 english ? QString("node_editor.eng.html") : QString("node_editor.html"));
        QCOMPARE(PageOf<TfrmSimpleTFDTEditor>(),
                 english ? QString("tfdt_editor.eng.html") : QString("tfdt_editor.html"));
        QCOMPARE(TMainMapPageConfig::FromDM().English, english);
        // The setting itself stays as the operator wrote it.
        QCOMPARE(TIniFile(folder.ini()).ReadString("L10N", "LANGUAGE", ""), setting);
    }
};

QTEST_MAIN(TstLanguageSetting)
#include "tst_language_setting.moc"
