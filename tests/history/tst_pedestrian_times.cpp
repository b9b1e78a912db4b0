// The pedestrian times of the phase table from hand-made signal steps: a variable
// walk step takes what remains of the split, a deficit wraps to 256 minus it, a
// phase whose signal never shows writes nothing (cells stay), of two walking
// signals the last with a value shows, steps after the 32nd are not read, ring B
// uses ring A's splits, and phases beyond the ring's count are not read.
#include <QTest>

#include "history/PedestrianTimes.h"

Q_DECLARE_METATYPE(TSigPedRing)

namespace {

// A step: pedestrian codes 1 to 4 (16 walk, 32 flashing), minimum split, end of phase.
TSigPedStep S(quint8 p1, quint8 p2, quint8 p3, quint8 p4, quint8 min, bool eop = false)
{
    TSigPedStep s;
    s.Ped = {p1, p2, p3, p4};
    s.MinSplit = min;
    s.MaxSplit = min;
    s.Eop = eop ? 1 : 0;
    return s;
}

TSigPedRing Ring(QVector<TSigPedStep> steps, int phases = -1)
{
    TSigPedRing r;
    r.Steps = steps;
    if (phases < 0) {
        phases = 0;
        for (const TSigPedStep &s : steps)
            phases += s.Eop == 1;
    }
    r.PhaseCount = phases;
    return r;
}

// Rows 10 to 15, each as its eight cells joined by ",".
QStringList PedRows(const TPhaseTableCells &cells)
{
    QStringList rows;
    for (int r = 10; r < 16; ++r) {
        QStringList f;
        for (const QString &c : cells[r])
            f << c;
        rows << f.join(QLatin1Char(','));
    }
    return rows;
}

} // namespace

class TestPedestrianTimes : public QObject
{
    Q_OBJECT
private slots:
    void times_data()
    {
        using Split = QList<int>;
        QTest::addColumn<TSigPedRing>("ringA");
        QTest::addColumn<TSigPedRing>("ringB");
        QTest::addColumn<Split>("split");
        QTest::addColumn<QString>("prefill"); // every cell of rows 10 to 15 before the call
        QTest::addColumn<QStringList>("expected");
        const QString e = QStringLiteral(",,,,,,,");
        const TSigPedRing none;

        // before 5, walk variable, flashing 7, after 4 in a split of 40: walk 24.
        QTest::newRow("variable walk step")
            << Ring({S(0, 0, 0, 0, 5), S(16, 0, 0, 0, 0), S(32, 0, 0, 0, 7), S(0, 0, 0, 0, 4, true)}) << none
            << Split{40, 0, 0, 0, 0, 0, 0, 0} << QString()
            << QStringList{"5,,,,,,,", e, "24,,,,,,,", e, "7,,,,,,,", e};
        // The same steps in a split of 10: 10 - 16 wraps to 250.
        QTest::newRow("deficit wraps")
            << Ring({S(0, 0, 0, 0, 5), S(16, 0, 0, 0, 0), S(32, 0, 0, 0, 7), S(0, 0, 0, 0, 4, true)}) << none
            << Split{10, 0, 0, 0, 0, 0, 0, 0} << QString()
            << QStringList{"5,,,,,,,", e, "250,,,,,,,", e, "7,,,,,,,", e};
        // A variable flashing step after a fixed walk: flashing = 30 - 3 - 12 - 0.
        QTest::newRow("variable flashing step")
            << Ring({S(0, 0, 0, 0, 3), S(16, 0, 0, 0, 12), S(32, 0, 0, 0, 0, true)}) << none
            << Split{30, 0, 0, 0, 0, 0, 0, 0} << QString()
            << QStringList{"3,,,,,,,", e, "12,,,,,,,", e, "15,,,,,,,", e};
        // Phase 1 without any pedestrian signal writes nothing: the cells stay.
        QTest::newRow("code 0 phase writes nothing")
            << Ring({S(0, 0, 0, 0, 20), S(0, 0, 0, 0, 10, true), S(16, 0, 0, 0, 9), S(32, 0, 0, 0, 4, true)}) << none
            << Split{30, 13, 0, 0, 0, 0, 0, 0} << QStringLiteral("x")
            << QStringList{"x,x,x,x,x,x,x,x", "x,x,x,x,x,x,x,x", "x,9,x,x,x,x,x,x", "x,x,x,x,x,x,x,x",
                           "x,4,x,x,x,x,x,x", "x,x,x,x,x,x,x,x"};
        // Signals 1 and 2 walk in one phase: signal 2's before (10) and walk (6 + 5) show,
        // signal 2 has no flashing, so signal 1's flashing (6) stays.
        QTest::newRow("two walking signals, the last non-zero")
            << Ring({S(16, 0, 0, 0, 10), S(32, 16, 0, 0, 6), S(0, 16, 0, 0, 5, true)}) << none
            << Split{21, 0, 0, 0, 0, 0, 0, 0} << QString()
            << QStringList{"10,,,,,,,", e, "11,,,,,,,", e, "6,,,,,,,", e};
        // Thirty-two steps of walk 1 and the end of the phase on step 33: never read.
        QVector<TSigPedStep> long33(32, S(16, 0, 0, 0, 1));
        long33 << S(16, 0, 0, 0, 1, true);
        QTest::newRow("steps past 32 ignored") << Ring(long33, 1) << none << Split{99, 0, 0, 0, 0, 0, 0, 0} << QString()
                                               << QStringList{e, e, e, e, e, e};
        QVector<TSigPedStep> long32(31, S(16, 0, 0, 0, 1));
        long32 << S(16, 0, 0, 0, 1, true);
        QTest::newRow("the 32nd step still read") << Ring(long32, 1) << none << Split{99, 0, 0, 0, 0, 0, 0, 0} << QString()
                                                  << QStringList{e, e, "32,,,,,,,", e, e, e};
        // Ring B's variable walk on ring A's split of phase 2 (B has its own 2 phases).
        QTest::newRow("ring B on ring A's splits")
            << Ring({S(0, 0, 0, 0, 30, true), S(0, 0, 0, 0, 30, true)})
            << Ring({S(0, 0, 0, 0, 40, true), S(0, 0, 2, 0, 0), S(0, 0, 16, 0, 0), S(0, 0, 32, 0, 5, true)})
            << Split{30, 25, 0, 0, 0, 0, 0, 0} << QString()
            << QStringList{e, e, e, ",20,,,,,,", e, ",5,,,,,,"};
        // Ring A counts one phase: the second phase's steps are not read.
        QTest::newRow("phases beyond the count")
            << Ring({S(16, 0, 0, 0, 8, true), S(16, 0, 0, 0, 9, true)}, 1) << none << Split{8, 9, 0, 0, 0, 0, 0, 0}
            << QString() << QStringList{e, e, "8,,,,,,,", e, e, e};
    }

    void times()
    {
        QFETCH(TSigPedRing, ringA);
        QFETCH(TSigPedRing, ringB);
        QFETCH(QList<int>, split);
        QFETCH(QString, prefill);
        QFETCH(QStringList, expected);
        std::array<quint8, 8> s{};
        for (int i = 0; i < 8; ++i)
            s[i] = quint8(split.at(i));
        TPhaseTableCells cells;
        for (int r = 10; r < 16; ++r)
            cells[r].fill(prefill);
        CalcPedestrianTimes(ringA, ringB, s, &cells);
        QCOMPARE(PedRows(cells), expected);
    }
};

QTEST_MAIN(TestPedestrianTimes)
#include "tst_pedestrian_times.moc"
