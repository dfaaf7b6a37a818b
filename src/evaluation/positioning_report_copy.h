// The positioning run as its report evaluates it: a copy of the run's
// cycles prepared for the statistics (PositioningCyclesForReport), the side
// lists carrying the targets, with the mean cycle computed on it; and, on
// demand, the side axes' deviations from their reference lines. The report
// page, the table page, their prints and the compensation tables all read
// this one copy, so they list and judge the same cycles; the run itself
// keeps every value measured.
//
// The copy holds the run's point lists, sharing their stores, wherever it
// leaves them as they are, and is made again only when a list of the run or
// the preparation's settings changed since it was made: a redraw costs no
// copy. The run owns it (TPositioningRun::ReportCopy). Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/collections.h"
#include "evaluation/positioning_run.h"

namespace qmx {

// What the preparation of the cycles depends on besides the run.
struct TReportCopySettings {
    uint8_t Method = 0;  // 0 linear, 1..3 pilgrim step
    bool ForwardOnly = false;  // the run was measured forward only (TPositioningRun::ForwardOnly)
    bool operator==(const TReportCopySettings&) const = default;
};

class TPositioningReportCopy {
public:
    // The copy of run under settings, made again when it no longer belongs
    // to them. The reference stays valid as long as this object does (the
    // report's rebuild keeps it and writes its statistics there).
    TPositioningRun& Prepare(const TPositioningRun& run, const TReportCopySettings& settings);
    // The copy as last prepared (empty before the first Prepare).
    TPositioningRun& Shown() { return copy_; }
    const TPositioningRun& Shown() const { return copy_; }
    // The settings the copy was last prepared under.
    const TReportCopySettings& Settings() const { return settings_; }
    // The copy's backward values were measured. A one-way copy holds 0 for
    // every backward value so that its statistics add up, but those zeros
    // are no measurement: what lists or draws a cycle's backward values or
    // its backlash shows them as not measured. Every point a two-way copy
    // keeps was measured both ways.
    bool BackwardMeasured() const;
    // Per cycle of the copy, the index of the run's cycle it came from.
    const std::vector<int>& Source() const { return source_; }

    // The side axes of a three-axis run as the report shows them, one cycle
    // per cycle of the copy whose Punkt_X and Punkt_Y hold the deviations
    // from the reference line (0 through the state's two points per axis,
    // 1 least squares, 2 as measured), Dystans the targets. Made once per
    // copy, reference and reference points; kept until ReleaseSideAxes.
    const TCykl& SideAxes(const TPositioningReportState& state, int straightnessReference);
    const TCykl* SideAxesIfMade() const { return sides_.get(); }
    void ReleaseSideAxes() { sides_.reset(); }

    // Everything dropped: the run's lists are no longer held.
    void Release();

private:
    bool Belongs(const TPositioningRun& run, const TReportCopySettings& settings) const;

    TPositioningRun copy_;
    std::vector<int> source_;
    bool made_ = false;
    TReportCopySettings settings_;
    // The run's lists the copy was made from, three per cycle.
    std::vector<TPunkt::TStoreKey> keys_;
    std::unique_ptr<TCykl> sides_;
    struct TSidesKey {
        int Reference = -1;
        int XFirst = 0, XLast = 0, YFirst = 0, YLast = 0;
        bool operator==(const TSidesKey&) const = default;
    } sidesKey_;
};

// The side axes' deviations from their reference lines for the given cycles
// (see SideAxes): the report's copy, or the run itself for the text export.
std::unique_ptr<TCykl> SideAxisDeviations(const TCykl& cycles, const TPositioningReportState& state,
                                          int straightnessReference);

}  // namespace qmx
