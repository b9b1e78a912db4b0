// Typed digits in the time boxes of the history windows' periods (label
// operatorday): the operator clicks into a section of a time box and types; the
// digits fill the hour, minute and second, wherever the click put the cursor, in
// every window with a period of its own and every window on the history frame.
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimeEdit>
#include <memory>

#include "CoreKitSupport.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "history/HistoryWindows.h"
#include "network/PriorityWindows.h"

namespace {
const char *const kDb = "tst_typed_times";

// The window of a registered class, created as the main window's opener does.
QWidget *NewWindow(const QString &windowClass)
{
    const TWindowClassHooks *hooks = TMainOpeners::Hooks(windowClass);
    if (!hooks || !hooks->Create) return nullptr;
    TOpenContext c;
    c.ActionName = windowClass;
    return hooks->Create(c);
}

// The time boxes the operator sees in a window.
QList<QTimeEdit *> TimeBoxes(QWidget *w)
{
    QList<QTimeEdit *> out;
    for (QTimeEdit *e : w->findChildren<QTimeEdit *>())
        if (e->isVisibleTo(w)) out << e;
    return out;
}

// A mouse click on the first digit of a section (0 hour, 1 minute, 2 second) of a
// box showing "HH:mm:ss": the cursor lands in front of that digit or after it.
bool ClickSection(QTimeEdit *e, int section)
{
    auto *line = e->findChild<QLineEdit *>();
    if (!line) return false;
    const QString text = line->text();
    const int at = section * 3;
    const QFontMetrics fm(line->font());
    const int left = line->contentsRect().left() + line->textMargins().left() + 2; // the line edit's own margin
    const int x = left + fm.horizontalAdvance(text.left(at)) + fm.horizontalAdvance(text.mid(at, 1)) / 3;
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(x, line->height() / 2));
    const int pos = line->cursorPosition();
    return line->selectedText().isEmpty() && (pos == at || pos == at + 1);
}

// Keys as the operator types them: digits, and "^" for the Up arrow.
void Type(QTimeEdit *e, const QString &keys)
{
    for (const QChar c : keys) {
        if (c == QLatin1Char('^')) QTest::keyClick(e, Qt::Key_Up);
        else QTest::keyClick(e, c.toLatin1());
    }
}
} // namespace

class TstTypedTimes : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    std::unique_ptr<ScriptedMsgDlg> FBoxes;

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        FBoxes = std::make_unique<ScriptedMsgDlg>();
        RegisterHistoryWindows();
        RegisterPriorityWindows();
    }
    void cleanupTestCase()
    {
        FBoxes.reset();
        FDm.reset();
    }

    // Each window's time boxes: a click on the hour and "123456" gives 12:34:56.
    static QStringList WindowsWithPeriods()
    {
        return {"TfrmEventHistory", "TfrmTCDV_TR", "TfrmSA_HS_Sgnl", "TfrmSA_HS_Join", "TfrmTCDV_HS_Sgnl", "TfrmTFDT_HS",
                "TfrmTCDV_HS_Phase", "TfrmEmAnalysis", "TPPCIntOperateHistoryForm", "TLinkLocationHistoryForm",
                "TAppEmergencyHistoryForm", "TAppEmergencyLocationForm"};
    }
    void everyPeriodTakesTypedDigits_data()
    {
        QTest::addColumn<QString>("windowClass");
        for (const QString &c : WindowsWithPeriods()) QTest::newRow(qPrintable(c)) << c;
    }
    // No window of these registers shows a time box that the table above leaves out
    // (a window of days only keeps its time boxes hidden).
    void everyWindowWithTimeBoxesIsListed()
    {
        QStringList missing;
        for (const QString &c : TMainOpeners::Classes()) {
            if (WindowsWithPeriods().contains(c)) continue;
            std::unique_ptr<QWidget> w(NewWindow(c));
            if (w && !TimeBoxes(w.get()).isEmpty()) missing << c;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }
    void everyPeriodTakesTypedDigits()
    {
        QFETCH(QString, windowClass);
        QPointer<QWidget> w = NewWindow(windowClass);
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QList<QTimeEdit *> boxes = TimeBoxes(w);
        QVERIFY2(!boxes.isEmpty(), "no time box shown");
        for (QTimeEdit *e : boxes) {
            e->setTime(QTime(0, 0, 0));
            QVERIFY2(ClickSection(e, 0), qPrintable(e->objectName()));
            Type(e, QStringLiteral("123456"));
            QVERIFY2(e->time() == QTime(12, 34, 56),
                     qPrintable(e->objectName() + ": " + e->time().toString(QStringLiteral("HH:mm:ss"))));
        }
        FBoxes->enqueue(mrYes);
        w->close();
        delete w;
    }

    // Typing into one section of a period box on the history frame.
    void typedDigitsBySection_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<int>("section"); // 0 hour, 1 minute, 2 second
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QTime>("typed");
        QTest::newRow("hour of two digits") << QTime(0, 0, 0) << 0 << "12" << QTime(12, 0, 0);
        QTest::newRow("a whole time") << QTime(0, 0, 0) << 0 << "235959" << QTime(23, 59, 59);
        QTest::newRow("one digit stands alone") << QTime(10, 20, 30) << 0 << "7" << QTime(7, 20, 30);
        QTest::newRow("minute clicked in the middle") << QTime(10, 20, 30) << 1 << "07" << QTime(10, 7, 30);
        QTest::newRow("second") << QTime(10, 20, 30) << 2 << "45" << QTime(10, 20, 45);
        QTest::newRow("hour 3 moves on to the minute") << QTime(10, 20, 30) << 0 << "35" << QTime(3, 5, 30);
        QTest::newRow("minute 7 moves on to the second") << QTime(10, 20, 30) << 1 << "79" << QTime(10, 7, 9);
        QTest::newRow("25 is no hour: 5 starts it again") << QTime(10, 20, 30) << 0 << "25" << QTime(5, 20, 30);
        QTest::newRow("the last section keeps the digits") << QTime(10, 20, 30) << 2 << "5912" << QTime(10, 20, 12);
        QTest::newRow("the arrow still steps") << QTime(10, 20, 30) << 0 << "^" << QTime(11, 20, 30);
        QTest::newRow("arrow after digits") << QTime(10, 20, 30) << 1 << "15^" << QTime(10, 15, 31);
    }
    void typedDigitsBySection()
    {
        QFETCH(QTime, start);
        QFETCH(int, section);
        QFETCH(QString, keys);
        QFETCH(QTime, typed);
        QPointer<QWidget> w = NewWindow(QStringLiteral("TfrmSA_HS_Join"));
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (const char *name : {"edtFromHms", "edtToHms"}) {
            auto *e = w->findChild<QTimeEdit *>(QLatin1String(name));
            QVERIFY(e);
            e->setTime(start);
            QVERIFY(ClickSection(e, section));
            Type(e, keys);
            QCOMPARE(e->time(), typed);
        }
        w->close();
        delete w;
    }
};

QTEST_MAIN(TstTypedTimes)
#include "tst_typed_times.moc"
