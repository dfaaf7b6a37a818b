#include "evaluation/positioning_run.h"

namespace qmx {

bool PositioningHasData(const TCykl& cycles) {
    for (const TCyklItem& c : cycles)
        if (c.Punkt.Count() > 0) return true;
    return false;
}

bool TPositioningRun::HasData() const { return PositioningHasData(CurrentCycles); }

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
    ReportCycles.reset();
}

void TPositioningRun::TakeStatistics(const TPositioningRun& report) {
    MeanPoints = report.MeanPoints, MeanPointsX = report.MeanPointsX, MeanPointsY = report.MeanPointsY;
    SigmaPoints = report.SigmaPoints, SigmaPointsX = report.SigmaPointsX, SigmaPointsY = report.SigmaPointsY;
    StraightnessXPoints = report.StraightnessXPoints, StraightnessYPoints = report.StraightnessYPoints;
}

}  // namespace qmx
