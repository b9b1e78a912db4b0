// The main map's markers start in the colour of the state a state image reported for
// them, and before any image in the colour of no live state: never in the
// communication-failure colour that no packet reported (a login showed every marker
// in it until the first cycle). The demo city's live set from the fixture database,
// its markers built as the main window builds them, each marker's first colour read
// from the script.
#include <QRegularExpression>
#include <QSqlError>
#include <QTest>

#include "TestDb.h"
#include "centrelink/RC2MMIUnit.h"
#include "core/legend/MapLegend.h"
#include "mapview/MainMapPageUnit.h"

namespace {

// Each marker's colour as the script creates it: intersection number -> "#RRGGBB".
QMap<int, QString> FirstColours(const QString &script)
{
    QMap<int, QString> out;
    static const QRegularExpression colourThenMarker(
        QStringLiteral("LCoptions\\.color = \"(#[0-9A-Fa-f]{6})\";.*?var LC(\\d+) = new L\\.lcMarker"),
        QRegularExpression::DotMatchesEverythingOption);
    auto it = colourThenMarker.globalMatch(script);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.insert(m.captured(2).toInt(), m.captured(1).toUpper());
    }
    return out;
}

TST_ITST_STATE Image(int status)
{
    TST_ITST_STATE rec{};
    rec.defined = 1;
    rec.status = quint8(status);
    return rec;
}

} // namespace

class TstMarkerFirstColour : public QObject
{
    Q_OBJECT
    QSqlDatabase FDb;
    TLC_INFO_SET FSet;
    QList<int> FAll;
    QSet<int> FWithDetectors;

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(QStringLiteral("marker_first_colour"), true));
        FDb = TestDb::open(QStringLiteral("marker_first_colour"));
        QVERIFY(FDb.isOpen());
        QString error;
        QVERIFY2(FSet.LoadFromDb(FDb, &error), qPrintable(error));
        QSqlError e;
        QVERIFY2(LoadLcMarkerSources(FDb, &FAll, &FWithDetectors, &e), qPrintable(e.text()));
    }

    // Legend defaults (the INI's colour numbers): communication failure 255 (red),
    // centre mode 16711680 (blue), flash 65535 (yellow), not in use 8421504 (grey).
    void firstColour_data()
    {
        QTest::addColumn<int>("status"); // -1: no state image yet
        QTest::addColumn<QString>("colour");
        QTest::newRow("before any image") << -1 << QStringLiteral("#808080");
        QTest::newRow("centre mode reported") << 1 << QStringLiteral("#0000FF");
        QTest::newRow("flash reported") << 5 << QStringLiteral("#FFFF00");
        QTest::newRow("failure of communication reported") << 0 << QStringLiteral("#FF0000");
    }
    void firstColour()
    {
        QFETCH(int, status);
        QFETCH(QString, colour);
        // A fresh live set: no image decoded yet.
        TLC_INFO_SET set;
        QString error;
        QVERIFY2(set.LoadFromDb(FDb, &error), qPrintable(error));
        const QList<TLcMarkerSpec> before = CollectLcMarkers(FAll, FWithDetectors, set);
        QVERIFY(before.size() >= 10);
        QList<int> inUse;
        for (const TLcMarkerSpec &m : before) {
            const PSTT_LC_INFO info = set.GetLcInfo(m.LcNo);
            if (info->is_use && info->virtualLC_No < 1) {
                inUse << m.LcNo;
                if (status >= 0) {
                    info->oprMode = 0;
                    DecodeLcStatus(Image(status), info->lc_type, *info);
                }
            }
        }
        QVERIFY(inUse.size() >= 5);
        QString script;
        MainMapPage::DrawLCMarkers(script, TMapLegend::Defaults(), CollectLcMarkers(FAll, FWithDetectors, set));
        const QMap<int, QString> first = FirstColours(script);
        QCOMPARE(first.size(), before.size());
        for (int n : inUse)
            QCOMPARE(first.value(n), colour);
        // Never the failure colour before an image reported it.
        if (status < 0)
            QVERIFY(!first.values().contains(QStringLiteral("#FF0000")));
    }
};

QTEST_MAIN(TstMarkerFirstColour)
#include "tst_marker_first_colour.moc"
