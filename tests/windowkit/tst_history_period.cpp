// The period of a history search as the kit builds it for every history window:
// the four boxes (names, formats, calendar, order with the "~"), the period check
// with its message over a table of periods, and the status line of a search in
// both languages. Texts are the system's own, written out here.
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QTimeEdit>

#include "TestConsoleFolder.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "windowkit/HistoryPeriod.h"

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the table of rows
// for the slot of the same name.
class TstHistoryPeriod : public QObject
{
    Q_OBJECT

private slots:
    // Loads the language texts before any test runs, because the message and status texts compared
    // below come from them; if loading fails, the whole run stops here.
    void initTestCase() { QVERIFY(TestConsole::LoadLanguage()); }
    // Runs after each test function and sets Korean back, so a test that switches to English
    // leaves no other language behind for the Korean texts checked elsewhere.
    void cleanup() { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); }

    void theBoxesShowThePeriodInOrder()
    {
        // The owner on the stack parents the layout and the boxes, so all of them are deleted when
        // the test returns.
        QWidget owner;
        auto *row = new QHBoxLayout(&owner);
        const THistoryPeriodBoxes b = THistoryPeriodBoxes::Make(&owner, QDate(2026, 3, 1), QTime(0, 0, 0),
                                                                QDate(2026, 3, 2), QTime(23, 59, 59));
        // AddTo fills the row; the five-item order checked below depends on it.
        b.AddTo(row);
        QCOMPARE(b.FromYmd->objectName(), QStringLiteral("edtFromYmd"));
        QCOMPARE(b.FromHms->objectName(), QStringLiteral("edtFromHms"));
        QCOMPARE(b.ToYmd->objectName(), QStringLiteral("edtToYmd"));
        QCOMPARE(b.ToHms->objectName(), QStringLiteral("edtToHms"));
        // These texts fix the display formats: the day as 2026-03-01 and the time as 00:00:00.
        QCOMPARE(b.FromYmd->text(), QStringLiteral("2026-03-01"));
        QCOMPARE(b.FromHms->text(), QStringLiteral("00:00:00"));
        QCOMPARE(b.ToYmd->text(), QStringLiteral("2026-03-02"));
        QCOMPARE(b.ToHms->text(), QStringLiteral("23:59:59"));
        QVERIFY(b.FromYmd->calendarPopup() && b.ToYmd->calendarPopup());
        // From joins the day of FromYmd with the time of FromHms, so 2026-03-01 and 00:00:00 give
        // one QDateTime.
        QCOMPARE(b.From(), QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)));
        QCOMPARE(b.To(), QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59)));
        // from day, from time, "~", to day, to time
        QCOMPARE(row->count(), 5);
        QCOMPARE(row->itemAt(0)->widget(), b.FromYmd);
        QCOMPARE(row->itemAt(1)->widget(), b.FromHms);
        // qobject_cast gives null if the middle item is not a QLabel, and the QVERIFY stops the
        // test before text() is read.
        auto *tilde = qobject_cast<QLabel *>(row->itemAt(2)->widget());
        QVERIFY(tilde);
        QCOMPARE(tilde->text(), QStringLiteral("~"));
        QCOMPARE(row->itemAt(3)->widget(), b.ToYmd);
        QCOMPARE(row->itemAt(4)->widget(), b.ToHms);

        // A window of two lists names the second list's boxes apart.
        const THistoryPeriodBoxes second = THistoryPeriodBoxes::Make(&owner, QDate(2026, 3, 1), QTime(0, 0, 0),
                                                                     QDate(2026, 3, 1), QTime(1, 0, 0), "_2");
        // The suffix is appended to each of the four names.
        QCOMPARE(second.FromYmd->objectName(), QStringLiteral("edtFromYmd_2"));
        QCOMPARE(second.ToHms->objectName(), QStringLiteral("edtToHms_2"));
    }

    // A period is allowed only when its start is strictly before its end, so equal instants are
    // refused as well.
    void thePeriodCheckRefusesAStartNotBeforeTheEnd_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<bool>("allowed");
        const QDate d(2026, 2, 28);
        QTest::newRow("one day") << QDateTime(d, QTime(0, 0, 0)) << QDateTime(d, QTime(23, 59, 59)) << true;
        QTest::newRow("one second") << QDateTime(d, QTime(10, 0, 0)) << QDateTime(d, QTime(10, 0, 1)) << true;
        QTest::newRow("equal instants") << QDateTime(d, QTime(10, 0, 0)) << QDateTime(d, QTime(10, 0, 0)) << false;
        QTest::newRow("start after end") << QDateTime(d, QTime(10, 0, 1)) << QDateTime(d, QTime(10, 0, 0)) << false;
        // The day decides before the time of day.
        QTest::newRow("later day, earlier time") << QDateTime(d.addDays(1), QTime(0, 0, 0))
                                                 << QDateTime(d, QTime(23, 59, 59)) << false;
        // 23:00 on 2025-12-31 to 01:00 on 2026-01-01 is allowed, because the later year counts
        // before month and day.
        QTest::newRow("over a year end") << QDateTime(QDate(2025, 12, 31), QTime(23, 0, 0))
                                         << QDateTime(QDate(2026, 1, 1), QTime(1, 0, 0)) << true;
    }

    void thePeriodCheckRefusesAStartNotBeforeTheEnd()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(bool, allowed);
        QWidget owner;
        // The boxes are built from the row's split day and time, so Check judges what the boxes
        // hold.
        const THistoryPeriodBoxes b =
            THistoryPeriodBoxes::Make(&owner, from.date(), from.time(), to.date(), to.time());
        // Collects the message requests that Check makes; count and last read them back.
        ScriptedMsgDlg boxes;
        // When the period is refused, Check also asks for one information message owned by the
        // widget passed in.
        QCOMPARE(b.Check(&owner), allowed);
        if (allowed) {
            QCOMPARE(boxes.count(), 0);
            return;
        }
        QCOMPARE(boxes.count(), 1);
        const TMsgDlgRequest r = boxes.last();
        QCOMPARE(r.owner, &owner);
        QCOMPARE(r.kind, mkInformation);
        // The expected text and caption are the Korean ones, matching the language that cleanup
        // restores.
        QCOMPARE(r.text, QStringLiteral("시작시간이 종료시간보다 최근일 수 없습니다."));
        QCOMPARE(r.caption, QStringLiteral("조회 기간 오류"));
    }

    void theStatusLineTellsWhatWasFound_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<QString>("text");
        const int ko = TsiLangDispatcher::LangKorean;
        const int en = TsiLangDispatcher::LangEnglish;
        // A search that finds no rows gets its own sentence, not "0개의 행".
        QTest::newRow("ko none") << ko << qint64(0) << QStringLiteral("검색결과가 없습니다.");
        QTest::newRow("ko one") << ko << qint64(1) << QStringLiteral("1개의 행이 검색되었습니다.");
        // The count is written as plain digits with no grouping, so 12345 stays 12345.
        QTest::newRow("ko many") << ko << qint64(12345) << QStringLiteral("12345개의 행이 검색되었습니다.");
        QTest::newRow("en none") << en << qint64(0) << QStringLiteral("No result.");
        QTest::newRow("en many") << en << qint64(7) << QStringLiteral("7 records found.");
    }

    void theStatusLineTellsWhatWasFound()
    {
        QFETCH(int, language);
        QFETCH(qint64, rows);
        QFETCH(QString, text);
        // SearchResultText chooses its sentence by the active language, so the language must be
        // set before the call.
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        QCOMPARE(SearchResultText(rows), text);
    }
};

// QTEST_MAIN creates the application object that the date, time and label widgets need.
QTEST_MAIN(TstHistoryPeriod)
#include "tst_history_period.moc"
