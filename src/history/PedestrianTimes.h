#pragma once
// The pedestrian times of the phase table: for each ring and phase, the time from
// the start of the phase to the pedestrian signal, the walk time and the flashing
// time, from the ring's signal steps and the phase splits of one cycle record.
// Pure: the phase history window loads the steps and the splits and shows the
// cells this writes.
#include <QString>
#include <QVector>
#include <array>

// One signal step of a ring, each value one unsigned byte.
struct TSigPedStep
{
    quint8 StepNo = 0;
    std::array<quint8, 4> Ped{}; // output codes of pedestrian signals 1 to 4: 0x10 walk, 0x20 flashing
    quint8 MinSplit = 0;         // 0: a variable step, it takes what remains of the split
    quint8 MaxSplit = 0;
    quint8 Eop = 0;              // 1 on the last step of a phase
};

struct TSigPedRing
{
    QVector<TSigPedStep> Steps; // in step order; steps after the 32nd are not read
    int PhaseCount = 0;         // steps whose end-of-phase flag is 1
};

// Rows 0 to 15 of the phase table, phase columns 1 to 8 (index 0 to 7).
using TPhaseTableCells = std::array<std::array<QString, 8>, 16>;

// Writes rows 10, 12, 14 (ring A) and 11, 13, 15 (ring B): before, walk and
// flashing of each phase in which a pedestrian signal shows, as decimal text. Only
// non-zero values are written (so of several walking signals in a phase the last
// with a value shows); other cells stay as they are. Sums and differences are
// unsigned bytes (a deficit wraps to 256 minus it); ring A's splits serve both rings.
void CalcPedestrianTimes(const TSigPedRing &ringA, const TSigPedRing &ringB, const std::array<quint8, 8> &split,
                         TPhaseTableCells *cells);
