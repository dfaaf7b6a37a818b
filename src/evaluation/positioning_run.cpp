/*
 * Works out from a run's cycles whether it holds data, which way it was measured and by which
 * method, and manages its extra target and its report copy. What the session recorded at the start
 * takes precedence; the cycles decide only where nothing was recorded. ClearResults resets both,
 * together with the statistics and the report copy.
 */
#include "evaluation/positioning_run.h"

#include "evaluation/positioning_report_copy.h"

namespace qmx {

// Constructor and destructor are defined here because unique_ptr needs the complete
// TPositioningReportCopy, which the header only declares.
TReportCopyHolder::TReportCopyHolder() = default;
TReportCopyHolder::~TReportCopyHolder() = default;
// A run made from another gets a copy of its own on first use.
TReportCopyHolder::TReportCopyHolder(TReportCopyHolder&&) noexcept {}

TReportCopyHolder& TReportCopyHolder::operator=(TReportCopyHolder&&) noexcept {
    // Empties the copy but keeps the object, so references to it remain valid.
    Release();
    return *this;
}

TPositioningReportCopy& TReportCopyHolder::Get() {
    if (!copy_) copy_ = std::make_unique<TPositioningReportCopy>();
    return *copy_;
}

void TReportCopyHolder::Release() {
    if (copy_) copy_->Release();
}

bool PositioningHasData(const TCykl& cycles) {
    for (const TCyklItem& c : cycles)
        if (c.Punkt.Count() > 0) return true;
    return false;
}

bool PositioningBackwardMeasured(const TCykl& cycles) {
    for (const TCyklItem& c : cycles)
        for (const TPunktItem& p : c.Punkt)
            if (!IsNoValue(p.Xr)) return true;
    return false;
}

uint8_t PositioningMethodOfCycles(const TCykl& cycles) {
    if (cycles.Count() < 2) return 0;
    const TPunkt& first = cycles[0].Punkt;
    bool stopped = false;
    // Starting from the first cycle's own count lets that cycle pass the length check below.
    int previous = first.Count();
    for (const TCyklItem& c : cycles) {
        const TPunkt& points = c.Punkt;
        const int n = points.Count();
        // Counts 5, 5, 4 pass; 5, 4, 5 fails because a cycle grows again, and 5, 3 because it is
        // more than one short.
        if (n > previous || n < first.Count() - 1) return 0;
        if (n != first.Count()) stopped = true;
        for (int i = 0; i < n; ++i) {
            if (points[i].Dystans != first[i].Dystans) return 0;
            if (IsNoValue(points[i].Xr)) {
                // With n = 5 a missing backward value is accepted at indexes 3 and 4; at index 2
                // the run counts as linear.
                if (i < n - 2) return 0;
                stopped = true;
            }
        }
        previous = n;
    }
    return stopped ? 1 : 0;
}

bool TPositioningRun::HasData() const { return PositioningHasData(CurrentCycles); }

bool TPositioningRun::ForwardOnly() const {
    // An empty run with nothing recorded counts as forward only, since no backward value is found.
    return MeasuredForwardOnly.value_or(!PositioningBackwardMeasured(CurrentCycles));
}

uint8_t TPositioningRun::Method() const { return MeasuredMethod.value_or(PositioningMethodOfCycles(CurrentCycles)); }

bool TPositioningRun::AppendExtraTarget(double step) {
    if (ExtraTargetAppended || TargetPoints.Count() == 0) return false;
    // With step 2, targets 0 to 100 gain 102 and targets 100 to 0 gain -2.
    const double first = TargetPoints[0].Dystans;
    const double last = TargetPoints[TargetPoints.Count() - 1].Dystans;
    // Beyond the last target in the list's direction, so that the last
    // target's backward approach comes from the other side.
    TargetPoints.Add().Dystans = last < first ? last - step : last + step;
    ExtraTargetAppended = true;
    return true;
}

bool TPositioningRun::RemoveExtraTarget() {
    if (!ExtraTargetAppended) return false;
    // Cleared before the empty check, so a target list emptied in the meantime does not leave the
    // flag set.
    ExtraTargetAppended = false;
    if (TargetPoints.Count() == 0) return false;
    // Removes whatever entry is last, so nothing may be added to the targets after the extra one.
    TargetPoints.Delete(TargetPoints.Count() - 1);
    return true;
}

void TPositioningRun::ClearResults() {
    CurrentCycles.Clear();
    MeasuredForwardOnly.reset();
    MeasuredMethod.reset();
    BackwardNotMeasured = false;
    for (TPunkt* p : {&MeanPoints, &MeanPointsX, &MeanPointsY, &SigmaPoints, &SigmaPointsX, &SigmaPointsY,
                      &StraightnessXPoints, &StraightnessYPoints})
        p->Clear();
    // The copy's own run passes through here too when the copy is released; its holder is normally
    // empty, which ends the chain.
    reportCopy_.Release();
}

}  // namespace qmx
