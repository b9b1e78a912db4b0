/*
 * Turns a ring's signal steps into before, walk and flashing times for each pedestrian signal and
 * phase, and writes them into phase table rows 10 to 15. CalcPedestrianTimes runs RingTimes for
 * ring A and then ring B, with the same splits for both.
 */
#include "history/PedestrianTimes.h"

namespace {

constexpr quint8 kWalk = 0x10;
constexpr quint8 kFlash = 0x20;
constexpr int kMaxSteps = 32;

void RingTimes(const TSigPedRing &ring, int r, const std::array<quint8, 8> &split, TPhaseTableCells *cells)
{
    const int steps = qMin(int(ring.Steps.size()), kMaxSteps);
    for (int q = 0; q < 4; ++q) {
        quint8 before = 0, walk = 0, flash = 0, after = 0;
        bool walkOpen = false, flashOpen = false, seen = false;
        int j = 0;
        // j counts the phases ended by an Eop step; reading stops once PhaseCount phases have
        // ended, even if steps remain.
        for (int i = 0; i < steps && j < ring.PhaseCount; ++i) {
            const TSigPedStep &s = ring.Steps.at(i);
            const quint8 c = s.Ped.at(q);
            const quint8 m = s.MinSplit;
            if (c == 0) {
                if (seen)
                    after += m;
                else
                    before += m;
            } else if (c == kWalk) {
                seen = true;
                // A zero MinSplit marks a variable step. Its time is resolved at the phase end as
                // the split minus the other parts.
                if (m == 0)
                    walkOpen = true;
                else
                    walk += m;
            } else if (c == kFlash) {
                seen = true;
                if (m == 0)
                    flashOpen = true;
                else
                    flash += m;
            }
            if (s.Eop != 1)
                continue;
            // Phases from the ninth on have no split and are never written.
            const quint8 phaseSplit = j < 8 ? split.at(j) : 0;
            if (walkOpen)
                walk = quint8(phaseSplit - before - flash - after);
            if (flashOpen)
                flash = quint8(phaseSplit - before - walk - after);
            if (seen && j < 8) {
                const quint8 values[3] = {before, walk, flash};
                for (int k = 0; k < 3; ++k)
                    if (values[k] != 0)
                        (*cells)[10 + 2 * k + r][j] = QString::number(values[k]);
            }
            // The tallies restart for each phase.
            before = walk = flash = after = 0;
            walkOpen = flashOpen = seen = false;
            ++j;
        }
    }
}

} // namespace

void CalcPedestrianTimes(const TSigPedRing &ringA, const TSigPedRing &ringB, const std::array<quint8, 8> &split,
                         TPhaseTableCells *cells)
{
    RingTimes(ringA, 0, split, cells);
    RingTimes(ringB, 1, split, cells);
}
