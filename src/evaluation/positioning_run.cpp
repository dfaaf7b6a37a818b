#include "evaluation/positioning_run.h"

#include "evaluation/positioning_report_copy.h"

namespace qmx {

TPositioningRun::TPositioningRun() = default;
TPositioningRun::~TPositioningRun() = default;

TPositioningReportCopy& TPositioningRun::ReportCopy() {
    if (!reportCopy_) reportCopy_ = std::make_unique<TPositioningReportCopy>();
    return *reportCopy_;
}

bool TPositioningRun::AnyCycleHoldsPoint() const {
    for (const TCyklItem& c : CurrentCycles)
        if (c.Punkt.Count() > 0) return true;
    return false;
}

bool TPositioningRun::AppendExtraTarget() {
    if (ExtraTargetAppended || TargetPoints.Count() == 0) return false;
    const double last = TargetPoints[TargetPoints.Count() - 1].Dystans;
    TargetPoints.Add().Dystans = last + kMethod3ExtraTargetStep;
    ExtraTargetAppended = true;
    return true;
}

bool TPositioningRun::RemoveExtraTarget() {
    if (!ExtraTargetAppended) return false;
    ExtraTargetAppended = false;
    if (TargetPoints.Count() == 0) return false;
    TargetPoints.Delete(TargetPoints.Count() - 1);
    return true;
}

void TPositioningRun::ClearResults() {
    CurrentCycles.Clear();
    for (TPunkt* p : {&MeanPoints, &MeanPointsX, &MeanPointsY, &SigmaPoints, &SigmaPointsX, &SigmaPointsY,
                      &StraightnessXPoints, &StraightnessYPoints})
        p->Clear();
    // Not the copy object itself: the report's rebuild keeps a reference to
    // the run it holds.
    if (reportCopy_) reportCopy_->Release();
}

}  // namespace qmx
