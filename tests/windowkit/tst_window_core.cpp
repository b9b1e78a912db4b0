// The window core a plain widget window keeps (a map editor, a monitor): its close
// guard asks once per closing and only while the session holds edits, lets the
// window's own condition refuse first, keeps the window's closeEvent out of a
// refused close and asks anew when the window shows again; a language switch
// retranslates without a question; another number asks only about the members it
// reloads, with the window's own text where it has one.
#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QWidget>

#include "TestConsoleFolder.h"
#include "core/services/Quorval.h"
#include "core/frames/WindowCore.h"
#include "core/texts/siLang.h"

namespace {

const QString kKitQuestion = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");

// A widget window with a core, two session members and a count of the closes that
// reached its own closeEvent.
class TCoreWindow : public QWidget
{
public:
    TCoreWindow()
    {
        Core = new TWindowCore(this, QStringLiteral("TfrmBase"), [this] {
            ++Retranslated;
            setWindowTitle(Core->Lang()->Text(QStringLiteral("actClose.Caption")));
        });
        Core->Lang()->Retranslate();
        Core->Session().Add({QStringLiteral("grid"), [this] { return GridEdited; }});
        Core->Session().Add({QStringLiteral("page"), [this] { return PageEdited; }});
        Core->SetCanClose([this] { return !Loading && Core->ConfirmDiscard(); });
        Core->GuardClose();
    }
    TWindowCore *Core = nullptr;
    bool GridEdited = false;
    bool PageEdited = false;
    bool Loading = false;
    int Retranslated = 0;
    int ClosesReached = 0;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++ClosesReached;
        QWidget::closeEvent(e);
    }
};

} // namespace

class TestWindowCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(TestConsole::LoadLanguage()); }

    // Closing: (edits, loading, answer) -> questions, closed, closes reaching the window.
    void closeAsksOnceWhileTheSessionHoldsEdits_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("closed");
        QTest::newRow("no edits: no question") << false << false << int(mrNo) << 0 << true;
        QTest::newRow("edits, No keeps the window") << true << false << int(mrNo) << 1 << false;
        QTest::newRow("edits, Yes closes") << true << false << int(mrYes) << 1 << true;
        QTest::newRow("page loading: refused without a question") << true << true << int(mrYes) << 0 << false;
    }
    void closeAsksOnceWhileTheSessionHoldsEdits()
    {
        QFETCH(bool, edited);
        QFETCH(bool, loading);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(bool, closed);
        ScriptedMsgDlg boxes;
        TCoreWindow w;
        w.show();
        w.PageEdited = edited;
        w.Loading = loading;
        boxes.enqueue(answer);
        w.close();
        QCOMPARE(boxes.count(), questions);
        if (questions)
            QCOMPARE(boxes.last().text, kKitQuestion);
        QCOMPARE(w.isVisible(), !closed);
        QCOMPARE(w.ClosesReached, closed ? 1 : 0);
        QCOMPARE(w.PageEdited, edited); // the core never drops an edit itself
    }

    // A close agreed once is not asked again within the same closing (a frame that
    // passes the close on sends it twice); shown again, the next closing asks anew.
    void oneQuestionPerClosing()
    {
        ScriptedMsgDlg boxes;
        TCoreWindow w;
        w.show();
        w.GridEdited = true;
        boxes.enqueue(mrYes);
        QVERIFY(w.close());
        QCloseEvent again;
        QApplication::sendEvent(&w, &again);
        QVERIFY(again.isAccepted());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(!w.isVisible());

        w.show();
        boxes.enqueue(mrNo);
        w.close();
        QCOMPARE(boxes.count(), 2);
        QVERIFY(w.isVisible());
    }

    // A language switch retranslates the window and asks nothing, edits or not.
    void languageSwitchKeepsEditsWithoutAQuestion()
    {
        ScriptedMsgDlg boxes;
        TCoreWindow w;
        w.GridEdited = true;
        QCOMPARE(w.windowTitle(), QStringLiteral("닫기"));
        const int before = w.Retranslated;
        auto *d = TsiLangDispatcher::instance();
        d->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        QCOMPARE(w.Retranslated, before + 1);
        QCOMPARE(w.windowTitle(), QStringLiteral("Close"));
        d->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QCOMPARE(w.windowTitle(), QStringLiteral("닫기"));
        QCOMPARE(boxes.count(), 0);
        QVERIFY(w.GridEdited);
    }

    // Another number reloading some members asks only when one of those holds edits,
    // with the window's own text and caption where it set them.
    void anotherNumberAsksAboutTheMembersItReloads_data()
    {
        QTest::addColumn<QList<int>>("members");
        QTest::addColumn<bool>("ownText");
        QTest::addColumn<int>("questions");
        QTest::newRow("the clean page only") << QList<int>{1} << false << 0;
        QTest::newRow("the edited grid") << QList<int>{0} << false << 1;
        QTest::newRow("all, own text") << QList<int>{} << true << 1;
    }
    void anotherNumberAsksAboutTheMembersItReloads()
    {
        QFETCH(QList<int>, members);
        QFETCH(bool, ownText);
        QFETCH(int, questions);
        ScriptedMsgDlg boxes;
        TCoreWindow w;
        w.GridEdited = true;
        if (ownText)
            w.Core->SetDiscardTexts([] { return QStringLiteral("편집한 행을 버립니까?"); },
                                    [] { return QStringLiteral("확인"); });
        boxes.enqueue(mrNo);
        QCOMPARE(w.Core->ConfirmDiscard(members), questions == 0);
        QCOMPARE(boxes.count(), questions);
        if (questions) {
            QCOMPARE(boxes.last().kind, mkQuestion);
            QCOMPARE(boxes.last().text, ownText ? QStringLiteral("편집한 행을 버립니까?") : kKitQuestion);
        }
    }
};

QTEST_MAIN(TestWindowCore)
#include "tst_window_core.moc"
