// Export names and searched-time texts from fixed formats: the same texts under
// every locale of the machine. CTest runs this program under LC_ALL=C.UTF-8,
// ko_KR.UTF-8 and en_US.UTF-8 (SC_EXPECT_LOCALE names the locale Qt must see), with
// the data module on a test database and a report window of its own.
#include <QDateEdit>
#include <QLabel>
#include <QDateTime>
#include <QLocale>
#include <QTest>

#include "CoreKitSupport.h"
#include "TestDb.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/ReportFrame.h"
#include "history/TcdvOperateInfoReport.h"

class TestExportNames : public QObject
{
    Q_OBJECT
    QString FDbName;
    std::unique_ptr<CoreKit::TDataModule> FDm;

private slots:
    void initTestCase()
    {
        // The locale the run was started under is the one Qt reads.
        const QString expected = qEnvironmentVariable("SC_EXPECT_LOCALE", QStringLiteral("C"));
        QCOMPARE(QLocale::system().name(), expected == QStringLiteral("C") ? QStringLiteral("C") : expected);
        FDbName = QStringLiteral("tst_export_names_") + QString(expected).replace(QLatin1Char('_'), QString()).toLower();
        QVERIFY(TestDb::create(FDbName, false));
        FDm = std::make_unique<CoreKit::TDataModule>(FDbName);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
    }

    void cleanupTestCase() { FDm.reset(); }

    // Days that a locale's short format ("yy. M. d.", "M/d/yy") without separators
    // would make alike or ambiguous ("26111" for both 1 November and 11 January).
    void reportNamesAndTimes_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("searched");
        QTest::newRow("1 November") << QDate(2026, 11, 1) << QStringLiteral("운영정보보고서_20261101")
                                    << QStringLiteral("조회시간 : 2026-11-01 09:05:07  ");
        QTest::newRow("11 January") << QDate(2026, 1, 11) << QStringLiteral("운영정보보고서_20260111")
                                    << QStringLiteral("조회시간 : 2026-01-11 09:05:07  ");
        QTest::newRow("14 March") << QDate(2026, 3, 14) << QStringLiteral("운영정보보고서_20260314")
                                  << QStringLiteral("조회시간 : 2026-03-14 09:05:07  ");
    }
    void reportNamesAndTimes()
    {
        QFETCH(QDate, day);
        QFETCH(QString, name);
        TFormTcdvOperateInfoReport w;
        w.setWindowTitle(QStringLiteral("운영 정보 보고서"));
        w.edtYmd->setDate(day);
        QCOMPARE(w.ProposedExportName(), name);
        w.ShowResult(3, QDateTime(day, QTime(9, 5, 7)));
        QTEST(w.StatusPaneSearchedDateTime->text(), "searched");
        // The history and statistics windows' names carry the same day text.
        QCOMPARE(ExportNameCaptionValueDate(QStringLiteral("교차로교통통계"), QStringLiteral("3"), day),
                 QStringLiteral("교차로교통통계(3)_") + name.section(QLatin1Char('_'), 1));
    }
};

QTEST_MAIN(TestExportNames)
#include "tst_export_names.moc"
