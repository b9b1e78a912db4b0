// The console's manual: both help actions of the main window open a page of it in
// the help window, in the console's language; a missing page is reported and
// opens nothing; the open page follows a change of language; the language is the
// one the settings give at start, as the manual says; every page has its
// heading and a body, every link between pages finds its file, and the menu
// names the manual uses are those the console shows.
//
// With SC_MANUAL_SHOTS set to a folder, the page cases also write a picture of
// each page there (<language>-<page>.png).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

#include "MainMenuConsole.h"
#include "MainWindowTestEnv.h"
#include "control/ControlWindows.h"
#include "core/windows/CoreWindows.h"
#include "core/windows/HelpPages.h"
#include "core/windows/HelpWindow.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/IniFile.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/untMain.h"
#include "mapview/MapBridgeUnit.h"

namespace {

const char *const kDb = "tst_manual";
constexpr int KO = TsiLangDispatcher::LangKorean;
constexpr int EN = TsiLangDispatcher::LangEnglish;

// The manual as the build lays it beside the programs.
QString HelpDir()
{
    return QCoreApplication::applicationDirPath() + "/help";
}

QString Slurp(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The local targets of a page's links and style sheet (no anchors, no schemes).
QStringList LinkTargets(const QString &html)
{
    QStringList out;
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1).section('#', 0, 0);
        if (!target.isEmpty())
            out << target;
    }
    return out;
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT
    TMainMenuConsole console;
    QStringList shellOpened;

    void makeConsole(int language)
    {
        console.Open(kDb, 1, true);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
    }

    // The help window that the main window's manual entry shows.
    static THelpWindow *openManual(TfrmMain &w)
    {
        w.Action("actOpenUserManual")->trigger();
        return TWindowRegistry::Find<THelpWindow>();
    }

    static void shoot(THelpWindow *help, const QString &name)
    {
        const QString dir = qEnvironmentVariable("SC_MANUAL_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // The whole page: the window as tall as the page's text.
        const int height = int(help->BrowserForTest()->document()->size().height()) + 80;
        help->resize(help->width(), qMin(height, 8000));
        help->grab().save(QDir(dir).filePath(name + ".png"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MainTest::LoadLanguage());
        QVERIFY(TestDb::create(kDb, true));
        RegisterCoreWindows();
        RegisterControlWindows();
        // The help never goes to the desktop's opener.
        console.Start([this](TMainServices &s) {
            s.ShellOpen = [this](const QString &path, const QStringList &) {
                shellOpened << path;
                return true;
            };
        });
    }
    void init()
    {
        console.Begin();
        shellOpened.clear();
    }
    void cleanup()
    {
        console.End();
        TsiLangDispatcher::instance()->SetActiveLanguage(KO);
    }
    void cleanupTestCase() { console.Stop(); }

    // ------------------------------------------------------------ the help files

    void helpFileStandsForPage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("page");
        QTest::newRow("user manual") << "Quorval_UserManual.chm" << "index.html";
        QTest::newRow("GeoJSON help") << "Quorval_Help.chm" << "geojson.html";
        QTest::newRow("with its folder") << "help\\Quorval_Help.chm" << "geojson.html";
        QTest::newRow("letter case") << "quorval_usermanual.CHM" << "index.html";
        QTest::newRow("a page of the manual") << "transfer.html" << "transfer.html";
        QTest::newRow("no such help") << "Other.chm" << "";
    }
    void helpFileStandsForPage()
    {
        QFETCH(QString, file);
        QFETCH(QString, page);
        QCOMPARE(HelpPages::PageOf(file), page);
    }

    // ------------------------------------------------------------ the two actions

    void helpActionOpensManualPage_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("heading");
        QTest::newRow("manual, Korean") << "actOpenUserManual" << KO << "help/ko/index.html" << "목차";
        QTest::newRow("manual, English") << "actOpenUserManual" << EN << "help/en/index.html" << "Contents";
        QTest::newRow("GeoJSON help, Korean") << "actHelp" << KO << "help/ko/geojson.html"
                                              << "GeoJSON 파일 생성 도움말";
        QTest::newRow("GeoJSON help, English") << "actHelp" << EN << "help/en/geojson.html" << "GeoJSON File Help";
    }
    void helpActionOpensManualPage()
    {
        QFETCH(QString, action);
        QFETCH(int, language);
        QFETCH(QString, file);
        QFETCH(QString, heading);
        makeConsole(language);
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        w.Action(action)->trigger();
        auto *help = TWindowRegistry::Find<THelpWindow>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->Heading(), heading);
        QCOMPARE(help->PageTitle(), heading);
        QVERIFY2(help->CurrentPath().endsWith(file), qPrintable(help->CurrentPath()));
        QVERIFY2(help->windowTitle().endsWith(heading), qPrintable(help->windowTitle()));
        QCOMPARE(help->parentWidget(), &w);
        QCOMPARE(console.Boxes->count(), 0);
        QVERIFY(shellOpened.isEmpty());

        // Asked again after reading another page, the one help window shows the page
        // again and no second one opens.
        QVERIFY(help->ShowPage(QFileInfo(help->CurrentPath()).absoluteDir().filePath("network.html")));
        QVERIFY(help->Heading() != heading);
        w.Action(action)->trigger();
        QCOMPARE(TWindowRegistry::Find<THelpWindow>(), help);
        QCOMPARE(help->Heading(), heading);
        QCOMPARE(w.findChildren<THelpWindow *>().size(), 1);
        console.Close(w);
    }

    void bothActionsShareTheWindow()
    {
        makeConsole(KO);
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        w.Action("actOpenUserManual")->trigger();
        auto *help = TWindowRegistry::Find<THelpWindow>();
        QVERIFY(help);
        QCOMPARE(help->Heading(), QString("목차"));
        w.Action("actHelp")->trigger();
        QCOMPARE(TWindowRegistry::Find<THelpWindow>(), help);
        QCOMPARE(help->Heading(), QString("GeoJSON 파일 생성 도움말"));
        // Back returns to the contents.
        auto *back = help->findChild<QPushButton *>("btnBack");
        QVERIFY(back && back->isEnabled());
        back->click();
        QCOMPARE(help->Heading(), QString("목차"));
        console.Close(w);
    }

    void missingManualIsReported_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("manual, Korean") << "actOpenUserManual" << KO << "help/ko/index.html" << "도움말 열기 오류"
                                        << "도움말 파일이 없습니다. 프로그램 폴더의 help 폴더를 확인하십시오.";
        QTest::newRow("GeoJSON help, English") << "actHelp" << EN << "help/en/geojson.html" << "Help not available"
                                               << "The help page is missing. Check the help folder beside the program.";
    }
    void missingManualIsReported()
    {
        QFETCH(QString, action);
        QFETCH(int, language);
        QFETCH(QString, file);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        makeConsole(language);
        QVERIFY(QFile::remove(console.Folder->path() + "/help")); // the manual is not beside the program
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        w.Action(action)->trigger();
        QCOMPARE(console.Boxes->count(), 1);
        QCOMPARE(console.Boxes->last().caption, caption);
        QCOMPARE(console.Boxes->last().text, text);
        QCOMPARE(console.Boxes->last().kind, mkError);
        QCOMPARE(console.Boxes->last().detail, QDir::cleanPath(console.Folder->path() + "/" + file));
        QVERIFY(!TWindowRegistry::Find<THelpWindow>());
        QVERIFY(shellOpened.isEmpty());
        console.Close(w);
    }

    void pageFollowsLanguage()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(KO);
        auto *help = THelpWindow::Open(nullptr, QCoreApplication::applicationDirPath(),
                                       QString::fromLatin1(HelpPages::kUserManualFile));
        QVERIFY(help);
        QVERIFY(help->ShowPage(HelpDir() + "/ko/transfer.html"));
        QCOMPARE(help->Heading(), QString("제어기와 데이터 주고받기"));
        QCOMPARE(help->findChild<QPushButton *>("btnContents")->text(), QString("목차"));
        TsiLangDispatcher::instance()->SetActiveLanguage(EN);
        QCOMPARE(help->Heading(), QString("Transfers to and from a controller"));
        QVERIFY(help->CurrentPath().endsWith("help/en/transfer.html"));
        QCOMPARE(help->findChild<QPushButton *>("btnContents")->text(), QString("Contents"));
        QVERIFY(help->windowTitle().startsWith("Help"));
        // Contents goes to the contents page of the language shown.
        help->findChild<QPushButton *>("btnContents")->click();
        QCOMPARE(help->Heading(), QString("Contents"));
        TsiLangDispatcher::instance()->SetActiveLanguage(KO);
        QCOMPARE(help->Heading(), QString("목차"));
        QVERIFY(help->windowTitle().startsWith("도움말"));
    }

    // What the manual says of the console's language, done as it says: the settings
    // it shows chosen before the console starts give that language to the console and
    // its help; a change of the setting while the console runs is not taken up by
    // "Initialize Program" (the console and its help keep their language), and is
    // taken up when the console starts again.
    void languageAsTheManualSays_data()
    {
        QTest::addColumn<int>("language"); // of the manual's page
        QTest::newRow("Korean manual") << KO;
        QTest::newRow("English manual") << EN;
    }
    void languageAsTheManualSays()
    {
        QFETCH(int, language);
        const QString html = Slurp(HelpDir() + "/" + HelpPages::LanguageFolder(language) + "/index.html");
        QTextDocument doc;
        doc.setHtml(html);
        const QString text = doc.toPlainText();
        // The manual names the console's settings file and its Initialize Program button
        // as the console shows it.
        QVERIFY2(text.contains("signal-console.ini"), "the manual does not name the settings file");
        const QString reload = TsiLangDispatcher::instance()->TextIn("TfrmMain", "actReqtAppReload.Hint", language);
        QCOMPARE(reload, language == KO ? QString("프로그램 초기화") : QString("Initialize Program"));
        QVERIFY2(text.contains(reload), qPrintable(reload));
        // The settings it shows for English: a section and a key with its value.
        static const QRegularExpression settings(
            QStringLiteral("<pre class=\"settings\">\\[(\\w+)\\]\\s*\n(\\w+)=(\\w+)\\s*</pre>"));
        const QRegularExpressionMatch m = settings.match(html);
        QVERIFY2(m.hasMatch(), "the manual shows no settings that choose the language");
        const QString section = m.captured(1), key = m.captured(2), value = m.captured(3);
        QCOMPARE(value, QString("English"));

        // Written before the console starts: the console and its help are English.
        console.Folder = std::make_unique<TestConsole::Folder>(
            kDb, TestConsole::DemoCityBounds() + "[COM-ENV]\nRC_IP=127.0.0.1\nRC_MNTR_PORT=9\nRC_MNTR_PERIOD=60\n");
        QVERIFY(TIniFile(console.Folder->ini()).WriteString(section, key, value));
        auto start = [this] {
            console.Dm = std::make_unique<TDM>(console.Folder->path(), "signal-console");
            DM = console.Dm.get();
            const bool created = console.Dm->DataModuleCreate();
            console.Dm->G_APP_USER.ID = "admin";
            console.Dm->G_APP_USER.Role = 1;
            return created;
        };
        QVERIFY(start());
        QCOMPARE(TsiLangDispatcher::instance()->ActiveLanguage(), EN);
        {
            TRecordingMapBridge bridge;
            TfrmMain w(nullptr, &bridge);
            w.show();
            THelpWindow *help = openManual(w);
            QVERIFY(help && help->CurrentPath().endsWith("help/en/index.html"));

            // Korean chosen while it runs, then Initialize Program: nothing changes.
            QVERIFY(TIniFile(console.Folder->ini()).WriteString(section, key, "Korean"));
            console.Boxes->enqueue(mrYes);
            w.Action("actReqtAppReload")->trigger();
            QCOMPARE(console.Boxes->last().text, QString("Do you want to reload application?"));
            QCOMPARE(TsiLangDispatcher::instance()->ActiveLanguage(), EN);
            QCOMPARE(w.Action("actOpenUserManual")->text(),
                     TsiLangDispatcher::instance()->TextIn("TfrmMain", "actOpenUserManual.Caption", EN));
            QVERIFY2(help->CurrentPath().endsWith("help/en/index.html"), qPrintable(help->CurrentPath()));
            QCOMPARE(openManual(w), help);
            QCOMPARE(help->Heading(), QString("Contents"));
            console.Close(w);
        }
        TWindowRegistry::CloseAllForTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Started again: Korean.
        console.Dm.reset();
        DM = nullptr;
        QVERIFY(start());
        QCOMPARE(TsiLangDispatcher::instance()->ActiveLanguage(), KO);
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        THelpWindow *help = openManual(w);
        QVERIFY(help && help->CurrentPath().endsWith("help/ko/index.html"));
        QCOMPARE(help->Heading(), QString("목차"));
        console.Close(w);
    }

    // ------------------------------------------------------------ the pages

    void pageHasHeadingAndBody_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("heading");
        const QList<std::tuple<const char *, const char *, const char *>> pages = {
            {"index.html", "목차", "Contents"},
            {"menus.html", "메뉴와 도구 모음", "Menus and tool bar"},
            {"windows.html", "메뉴별 화면", "Windows by menu"},
            {"map.html", "지도", "The map"},
            {"monitor.html", "감시하기", "Watching"},
            {"control.html", "제어 명령 보내기", "Sending a control command"},
            {"edit.html", "제어기 데이터 편집과 저장", "Editing and saving controller data"},
            {"transfer.html", "제어기와 데이터 주고받기", "Transfers to and from a controller"},
            {"history.html", "이력 검색, 통계, 보고서", "History, statistics and reports"},
            {"network.html", "도로망 편집", "Editing the road network"},
            {"geojson.html", "GeoJSON 파일 생성 도움말", "GeoJSON File Help"},
        };
        for (const auto &[page, ko, en] : pages) {
            QTest::addRow("%s, Korean", page) << QString(page) << KO << QString(ko);
            QTest::addRow("%s, English", page) << QString(page) << EN << QString(en);
        }
    }
    void pageHasHeadingAndBody()
    {
        QFETCH(QString, page);
        QFETCH(int, language);
        QFETCH(QString, heading);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        auto *help = THelpWindow::Open(nullptr, QCoreApplication::applicationDirPath(), page);
        QVERIFY2(help, qPrintable(page));
        help->resize(900, 700);
        QCOMPARE(help->Heading(), heading);
        QCOMPARE(help->PageTitle(), heading);
        // A body below the heading: paragraphs, lists or tables, not only the links.
        const QString text = help->BrowserForTest()->document()->toPlainText();
        const QString body = text.mid(text.indexOf(heading) + heading.size());
        QVERIFY2(body.simplified().size() > 400, qPrintable(page + ": " + body.simplified().left(200)));
        // The style sheet reached the page: headings take its colour.
        QVERIFY(help->BrowserForTest()->toHtml().contains("#1b4f8a"));
        shoot(help, HelpPages::LanguageFolder(language) + "-" + QFileInfo(page).completeBaseName());
    }

    void everyLinkFindsItsFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("Korean") << "ko";
        QTest::newRow("English") << "en";
    }
    void everyLinkFindsItsFile()
    {
        QFETCH(QString, folder);
        const QDir dir(HelpDir() + "/" + folder);
        QSet<QString> files;
        for (const QString &f : dir.entryList({"*.html"}, QDir::Files))
            files << f;
        // Every page the console names lies in the folder, and nothing else.
        const QStringList pages = HelpPages::Pages();
        QCOMPARE(files, QSet<QString>(pages.cbegin(), pages.cend()));
        QSet<QString> reached{"index.html"};
        QStringList queue{"index.html"};
        while (!queue.isEmpty()) {
            const QString page = queue.takeFirst();
            const QString html = Slurp(dir.filePath(page));
            QVERIFY2(!html.isEmpty(), qPrintable(page));
            for (const QString &target : LinkTargets(html)) {
                QVERIFY2(!target.contains(':'), qPrintable(page + " links out of the manual: " + target));
                const QFileInfo file(dir.filePath(target));
                QVERIFY2(file.isFile(), qPrintable(page + " -> " + target));
                if (target.endsWith(".html") && !reached.contains(target)) {
                    reached << target;
                    queue << target;
                }
            }
        }
        // Every page is reached from the contents.
        QCOMPARE(reached, files);
    }

    void bothLanguagesHoldTheSamePages()
    {
        QStringList ko = QDir(HelpDir() + "/ko").entryList({"*.html"}, QDir::Files);
        QStringList en = QDir(HelpDir() + "/en").entryList({"*.html"}, QDir::Files);
        QCOMPARE(ko, en);
        for (const QString &page : ko)
            QCOMPARE(LinkTargets(Slurp(HelpDir() + "/ko/" + page)), LinkTargets(Slurp(HelpDir() + "/en/" + page)));
    }

    void manualNamesMenusAsShown_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("menus");
        QTest::newRow("Korean") << KO << QStringList({"시스템", "편집", "감시/제어", "이벤트", "이력", "도구"});
        QTest::newRow("English") << EN << QStringList({"File", "Edit", "Monitoring", "Event", "History", "Tool"});
    }
    void manualNamesMenusAsShown()
    {
        QFETCH(int, language);
        QFETCH(QStringList, menus);
        // The console's menu captions are these ...
        const QStringList keys = {"IDS_37", "IDS_38", "IDS_41", "IDS_44", "IDS_45", "IDS_46"};
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(TsiLangDispatcher::instance()->TextIn("TfrmMain", keys[i], language), menus[i]);
        // ... and the manual's chapters on the menus and their windows use them.
        const QString folder = HelpPages::LanguageFolder(language);
        for (const char *page : {"menus.html", "windows.html"}) {
            QTextDocument doc;
            doc.setHtml(Slurp(HelpDir() + "/" + folder + "/" + page));
            const QString text = doc.toPlainText();
            for (const QString &m : menus + QStringList{"Admin"})
                QVERIFY2(text.contains(m), qPrintable(QString(page) + " lacks " + m));
        }
        // The help entries are named as the menu shows them.
        QTextDocument index;
        index.setHtml(Slurp(HelpDir() + "/" + folder + "/index.html"));
        for (const char *action : {"actOpenUserManual", "actHelp"}) {
            const QString caption = TsiLangDispatcher::instance()->TextIn(
                "TfrmMain", QString::fromLatin1(action) + ".Caption", language);
            QVERIFY2(index.toPlainText().contains(caption), qPrintable(caption));
        }
    }
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
