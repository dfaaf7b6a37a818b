/*
 * Keeps one prepared copy of a run and rebuilds it only when it no longer matches. Prepare checks
 * the settings and the recorded store key of each point list; on a mismatch it empties everything,
 * prepares the cycles, writes the targets into the side lists and then computes the means on the
 * result. SideAxes derives the deviations from that finished copy on demand and caches them by
 * reference choice, so Release has to drop them along with the copy.
 */
#include "evaluation/positioning_report_copy.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "evaluation/point_statistics.h"
#include "evaluation/standards_evaluation.h"

namespace qmx {

namespace {

// Compares bit patterns, so a NaN equals the same NaN while 0.0 and -0.0 differ: a list passes as
// unchanged only if writing the targets would alter no bit.
bool SameBitsPositioningReportCopy(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// The side lists carry the main list's targets: the report's lines and
// statistics run over the targets, and the tables print them. A side list
// that already holds them stays as it is (and shared).
void TargetsIntoSideLists(TCykl& cycles) {
    for (TCyklItem& c : cycles) {
        const TPunkt& main = c.Punkt;
        for (TPunkt* side : {&c.Punkt_X, &c.Punkt_Y}) {
            const int n = std::min(main.Count(), side->Count());
            int i = 0;
            while (i < n && SameBitsPositioningReportCopy(std::as_const(*side)[i].Dystans, main[i].Dystans)) ++i;
            // With main targets 0, 10, 20 and side targets 0, 10, 25, i stops at 2 and the list is
            // rewritten; a side list of just 0, 10 gives i = n = 2 and is skipped.
            if (i == n) continue;
            // k follows the points in the order Transform visits them; side points beyond the main
            // list's length keep their own Dystans.
            int k = 0;
            side->Transform([&](TPunktItem p) {
                if (k < n) p.Dystans = main[k].Dystans;
                ++k;
                return p;
            });
        }
    }
}

}  // namespace

std::unique_ptr<TCykl> SideAxisDeviations(const TCykl& cycles, const TPositioningReportState& s,
                                          int straightnessReference) {
    auto out = std::make_unique<TCykl>();
    for (const TCyklItem& cycle : cycles) {
        // Only the side lists of the new cycle are filled; its Punkt stays empty.
        TCyklItem& c = out->Add();
        switch (straightnessReference) {
            case 0:
                RemoveEndPointLineInRange(cycle.Punkt_X, c.Punkt_X, s.RefRangeXFirst, s.RefRangeXLast);
                RemoveEndPointLineInRange(cycle.Punkt_Y, c.Punkt_Y, s.RefRangeYFirst, s.RefRangeYLast);
                break;
            case 1:
                RemoveLeastSquaresLine(cycle.Punkt_X, c.Punkt_X);
                RemoveLeastSquaresLine(cycle.Punkt_Y, c.Punkt_Y);
                break;
            default:
                // As measured: the same points, held once.
                c.Punkt_X.Share(cycle.Punkt_X);
                c.Punkt_Y.Share(cycle.Punkt_Y);
                break;
        }
    }
    return out;
}

bool TPositioningReportCopy::Belongs(const TPositioningRun& run, const TReportCopySettings& settings) const {
    if (!made_ || !(settings == settings_)) return false;
    const TCykl& cycles = run.CurrentCycles;
    // Must come before the loop, which reads keys_ without a bounds check: 4 cycles need exactly
    // 12 keys.
    if (keys_.size() != 3 * static_cast<size_t>(cycles.Count())) return false;
    size_t k = 0;
    for (const TCyklItem& c : cycles)
        for (const TPunkt* list : {&c.Punkt, &c.Punkt_X, &c.Punkt_Y})
            if (!list->Holds(keys_[k++])) return false;
    return true;
}

TPositioningRun& TPositioningReportCopy::Prepare(const TPositioningRun& run, const TReportCopySettings& settings) {
    if (Belongs(run, settings)) return copy_;
    // The old copy goes first: it would otherwise hold the run's old lists
    // while the new one is made.
    Release();
    TReportCycleCopy prepared = PositioningCyclesForReport(run.CurrentCycles, settings.Method, settings.ForwardOnly);
    copy_.CurrentCycles = std::move(prepared.Cycles);
    source_ = std::move(prepared.Source);
    TargetsIntoSideLists(copy_.CurrentCycles);
    ComputeMeanCycle(copy_.CurrentCycles, copy_);
    copy_.BackwardNotMeasured = OneWayCopy(settings.Method, settings.ForwardOnly);
    // The keys come from the run's lists, not the copy's, and in the order Belongs reads them:
    // main, X, Y for each cycle.
    keys_.reserve(3 * static_cast<size_t>(run.CurrentCycles.Count()));
    for (const TCyklItem& c : run.CurrentCycles)
        for (const TPunkt* list : {&c.Punkt, &c.Punkt_X, &c.Punkt_Y}) keys_.push_back(list->Key());
    settings_ = settings;
    // Set last, so a build broken off by an exception is not taken for a finished copy by the next
    // call.
    made_ = true;
    return copy_;
}

bool TPositioningReportCopy::BackwardMeasured() const {
    return !OneWayCopy(settings_.Method, settings_.ForwardOnly);
}

const TCykl& TPositioningReportCopy::SideAxes(const TPositioningReportState& s, int straightnessReference) {
    // The reference points are part of the key for every reference, so moving one also remakes the
    // least squares and as-measured results, which do not use them.
    const TSidesKey key{straightnessReference, s.RefRangeXFirst, s.RefRangeXLast, s.RefRangeYFirst, s.RefRangeYLast};
    if (!sides_ || !(key == sidesKey_)) {
        // Frees the old deviations before making new ones; a reference returned by an earlier call
        // ends here.
        sides_.reset();
        sides_ = SideAxisDeviations(copy_.CurrentCycles, s, straightnessReference);
        sidesKey_ = key;
    }
    return *sides_;
}

void TPositioningReportCopy::Release() {
    copy_.ClearResults();
    source_.clear();
    keys_.clear();
    sides_.reset();
    // settings_ keeps its old value, so this flag alone makes Belongs refuse the emptied copy.
    made_ = false;
}

}  // namespace qmx
