// The data of one positioning run: the targets, the cycles measured, the
// report's own state, the copy its report evaluates, and what the run
// knows about itself (saved, measured since its header was stamped, the
// method-3 extra target). The main window owns one; the point detection,
// the reading store, the live chart, the report, the files and the exports
// all work on it. Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/collections.h"

namespace qmx {

// State of the report page kept between rebuilds.
struct TPositioningReportState {
    uint8_t ReportViewMode = 0;  // 1 statistics view, 0 cycle view
    // Points through which the side axes' reference lines run; -1 as last
    // index: the last point.
    int RefRangeXFirst = 0;
    int RefRangeXLast = -1;
    int RefRangeYFirst = 0;
    int RefRangeYLast = -1;
    void ResetRefRanges() { RefRangeXFirst = RefRangeYFirst = 0, RefRangeXLast = RefRangeYLast = -1; }
};

// Some cycle holds a measured point: the one answer to "does this run hold
// data" for every caller (menus, File items, the save questions, the
// configuration's method question and restart, an MPS axis taking the run).
// After "Next", "Repeat" or a pilgrim run stopped early the last cycle may be
// empty while earlier ones hold points: those points count.
bool PositioningHasData(const TCykl& cycles);

// Some cycle holds a measured backward value: what a file says of the way
// it was measured (a run measured forward only stores none).
bool PositioningBackwardMeasured(const TCykl& cycles);

// The positioning method the cycles show, for a run whose files record none:
// 1 (pilgrim step) when they hold what only a stopped pilgrim-step pass
// leaves (every cycle the first one's leading targets, the cycles shorter
// by at most one target from the first to the last, and backward values
// missing only at a cycle's last two points, in some cycle), else 0
// (linear). A complete run is linear: every method evaluates it alike.
uint8_t PositioningMethodOfCycles(const TCykl& cycles);

// Method 3 with a target list measures one target beyond the list's last,
// this far: mm on a linear axis, the angle unit in force on a rotary one.
inline constexpr double kMethod3ExtraTargetStep = 2.0;

class TPositioningReportCopy;

// Holds a run's report copy. Pages keep references into the copy, so it
// stays with the run object it was made for: a run moved into another
// takes none along (the target's own is emptied, the source keeps its).
class TReportCopyHolder {
public:
    TReportCopyHolder();
    ~TReportCopyHolder();
    TReportCopyHolder(const TReportCopyHolder&) = delete;
    TReportCopyHolder& operator=(const TReportCopyHolder&) = delete;
    TReportCopyHolder(TReportCopyHolder&&) noexcept;
    TReportCopyHolder& operator=(TReportCopyHolder&&) noexcept;

    TPositioningReportCopy& Get();
    void Release();

private:
    std::unique_ptr<TPositioningReportCopy> copy_;
};

class TPositioningRun {
public:
    // The targets: Dystans = target position in the base unit.
    TPunkt TargetPoints;
    // One cycle per pass (linear) or all cycles at once (pilgrim step); per
    // point Dystans = target, Xa forward and Xr backward deviation, 1e12 not
    // measured. Punkt_X / Punkt_Y: the side axes of a three-axis run.
    TCykl CurrentCycles;
    // Mean and sigma per point of the measured axis and of the side axes
    // (rebuilt by the statistics), and the side axes' straightness
    // deviations from their reference lines: filled on the run the report
    // evaluates (the report copy's, an MPS axis' scratch run).
    TPunkt MeanPoints, MeanPointsX, MeanPointsY;
    TPunkt SigmaPoints, SigmaPointsX, SigmaPointsY;
    TPunkt StraightnessXPoints, StraightnessYPoints;

    // The run's data were saved or read from a file; cleared when a run takes data.
    bool DataSaved = true;
    // How this session measures the run: forward only or both ways, as the
    // one-way setting stood at its start (ClearPositioningCycles). None for
    // a run read from a file, or emptied.
    std::optional<bool> MeasuredForwardOnly;
    // The positioning method this session measures the run by, as the
    // setting stood at its start (ClearPositioningCycles). None for a run
    // read from a file, or emptied.
    std::optional<uint8_t> MeasuredMethod;
    TPositioningReportState ReportState;
    // Set on a report copy made of a run holding no backward value: the 0
    // its preparation puts in every backward value is no measurement, so
    // nothing needing backward values is computed or shown from it.
    bool BackwardNotMeasured = false;

    // ---- run bookkeeping ----
    // The run measured a point since it was read from a file or its header
    // was stamped: only then does the finish stamp date, time and meteo.
    bool MeasuredSinceStamp = false;
    // Method 3 with a list: the entry appended the extra target (only then
    // does the finish remove one).
    bool ExtraTargetAppended = false;

    // The run holds measured data (PositioningHasData of its cycles).
    bool HasData() const;
    // The run is continued by "Next" forward only (the linear method): as
    // this session measures it, else by what it holds (no backward value
    // measured). The one-way setting only decides how the next run is
    // measured; the report evaluates what the run holds
    // (ReportCopySettings).
    bool ForwardOnly() const;
    // The method the run is evaluated by (0 linear, 1..3 pilgrim step): as
    // this session measures it, else by what it holds
    // (PositioningMethodOfCycles); never the setting for the next run.
    uint8_t Method() const;
    // The extra target of method 3 appended step (base unit) beyond the last
    // target in the list's direction (a single target counts as ascending);
    // false, appending nothing, when there is no target or it is already in.
    bool AppendExtraTarget(double step);
    // The appended extra target removed again; false when none was appended.
    bool RemoveExtraTarget();
    // A point was stored into the run by this session.
    void NoteMeasured() { MeasuredSinceStamp = true, DataSaved = false; }
    // After a stamp or a file read: the header belongs to the data.
    void NoteHeaderCurrent() { MeasuredSinceStamp = false; }
    // Cycles, statistics, the way measured and the report's copy emptied
    // (the targets stay).
    void ClearResults();

    // The copy the report evaluates (made on first use): the report and
    // table pages, their prints and the compensation tables read the
    // cycles and statistics there.
    TPositioningReportCopy& ReportCopy() { return reportCopy_.Get(); }

private:
    TReportCopyHolder reportCopy_;
};

}  // namespace qmx
