// "Open the file?" answered Yes after an export (label operatorday): when nothing on
// the desktop opens the written file, the operator is told so in the console's
// language, with the file's name and the folder it was saved in; when it opens, or
// the answer is No, nothing more is said.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "CoreKitSupport.h"
#include "core/grid/GridControllerUnit.h"
#include "core/grid/GridView.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"

namespace {

const int ko = TsiLangDispatcher::LangKorean;
const int en = TsiLangDispatcher::LangEnglish;

// How the desktop answers the opening.
enum TDesktop { Opens, NoProgram, NoLauncher };

} // namespace

Q_DECLARE_METATYPE(TDesktop)

class TestOpenFileAnswer : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QByteArray FPath;

private slots:
    void initTestCase()
    {
        QVERIFY(CoreKit::LoadLanguage());
        QVERIFY(FDir.isValid());
        // No desktop launcher: no program found on the search path.
        FPath = qgetenv("PATH");
        QVERIFY(QDir(FDir.path()).mkpath("empty-bin"));
        qputenv("PATH", QFile::encodeName(FDir.filePath("empty-bin")));
    }
    void cleanup()
    {
        SetFileOpenerForTest(nullptr);
        TsiLangDispatcher::instance()->SetActiveLanguage(ko);
    }
    void cleanupTestCase() { qputenv("PATH", FPath); }

    void answerAfterYes_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<TDesktop>("desktop");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("caption"); // of the second box; empty when there is none
        QTest::addColumn<QString>("text");    // %1 stands for the folder
        QTest::newRow("no program, Korean")
            << ko << NoProgram << false << "파일 열기 실패"
            << "파일 \"ev_day.xlsx\"을(를) 열지 못했습니다. 이 컴퓨터에는 이 파일을 여는 프로그램이 없습니다.\n"
               "파일은 \"%1\" 폴더에 저장되어 있습니다.";
        QTest::newRow("no program, English")
            << en << NoProgram << false << "File not opened"
            << "The file \"ev_day.xlsx\" could not be opened: no program on this computer opens it.\n"
               "The file is saved in the folder \"%1\".";
        QTest::newRow("no launcher on the desktop, Korean")
            << ko << NoLauncher << false << "파일 열기 실패"
            << "파일 \"ev_day.xlsx\"을(를) 열지 못했습니다. 이 컴퓨터에는 이 파일을 여는 프로그램이 없습니다.\n"
               "파일은 \"%1\" 폴더에 저장되어 있습니다.";
        QTest::newRow("no launcher on the desktop, English")
            << en << NoLauncher << false << "File not opened"
            << "The file \"ev_day.xlsx\" could not be opened: no program on this computer opens it.\n"
               "The file is saved in the folder \"%1\".";
        QTest::newRow("opened") << ko << Opens << true << "" << "";
    }
    void answerAfterYes()
    {
        QFETCH(int, language);
        QFETCH(TDesktop, desktop);
        QFETCH(bool, opened);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        const QString folder = FDir.filePath("내 보고서");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/ev_day.xlsx";
        QStringList asked;
        if (desktop != NoLauncher)
            SetFileOpenerForTest([&asked, desktop](const QString &f, const QString &) {
                asked << f;
                return desktop == Opens;
            });
        ScriptedMsgDlg boxes;
        boxes.enqueue(mrYes);
        QCOMPARE(OpenExcel(nullptr, file, QString(), "Open?", "Open"), opened);
        if (desktop != NoLauncher)
            QCOMPARE(asked, QStringList{file});
        if (caption.isEmpty()) {
            QCOMPARE(boxes.count(), 1);
            return;
        }
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().kind, mkWarning);
        QCOMPARE(boxes.last().caption, caption);
        QCOMPARE(boxes.last().text, text.arg(folder));
        QCOMPARE(boxes.last().detail, file);
    }

    // Answered No: nothing is opened and nothing more is said.
    void answerNo()
    {
        bool asked = false;
        SetFileOpenerForTest([&asked](const QString &, const QString &) { return asked = true; });
        ScriptedMsgDlg boxes;
        boxes.enqueue(mrNo);
        QVERIFY(!OpenExcel(nullptr, FDir.filePath("a.xlsx"), QString(), "Open?", "Open"));
        QVERIFY(!asked);
        QCOMPARE(boxes.count(), 1);
    }

    // A grid's export, as every editor and picker writes its workbook: the file is
    // written, the operator asked, and told when nothing opens it.
    void gridExportTellsWhenNotOpened()
    {
        TGridModel model;
        model.SetColumns({TGridColumn("ID", "번호").W(60), TGridColumn("NAME", "이름").W(120)});
        TGridView view;
        view.SetGridModel(&model);
        model.AddLoaded({1, "가"}, TRowKey{"1"});
        auto *ctrl = new TGridController(&view, QStringList{"ID"}, &view);
        view.setWindowTitle("교차로 목록");
        ScriptedFileDialog files;
        const QString file = FDir.filePath("grid.xlsx");
        files.enqueue(file);
        ScriptedMsgDlg boxes;
        boxes.enqueue(mrYes);
        QVERIFY(ctrl->SaveToExcel());
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests().at(0).text, QString("파일을 여시겠습니까?"));
        QCOMPARE(boxes.last().caption, QString("파일 열기 실패"));
        QCOMPARE(boxes.last().text, QString("파일 \"grid.xlsx\"을(를) 열지 못했습니다. 이 컴퓨터에는 이 파일을 여는 "
                                            "프로그램이 없습니다.\n파일은 \"%1\" 폴더에 저장되어 있습니다.")
                                        .arg(FDir.path()));
    }
};

QTEST_MAIN(TestOpenFileAnswer)
#include "tst_open_file_answer.moc"
