// The velocity run: samples (mm/s) stored one per point in the first cycle of
// the current cycles, shown live and redrawn as a curve over the sample
// number or over time (25 samples per second), with a table of the values
// and, on request, the mean velocity of the visible samples.
//
// TVelocityView is what the velocity chart and its table show; the chart
// step copies it. Operations that depend on the chart's own axes (number
// format of an axis' current range, the 5 % margin, the zero line across the
// left axis' range) are recorded as requests and carried out there; the
// visible range the mean is taken over comes in as a parameter.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/collections.h"
#include "evaluation/chart_requests.h"
#include "evaluation/text_rows.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TLanguage;

inline constexpr double kVelocitySamplesPerSecond = 25.0;

struct TVelocityPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const TVelocityPoint&) const = default;
};

using TVelocityAxisFormat = TAxisFormatRequest;

using TVelocityAxisRange = TAxisRangeRequest;

struct TVelocityView {
    std::vector<std::string> TitleLines;
    std::string LeftAxisTitle;
    std::string BottomAxisTitle;
    std::vector<TVelocityPoint> Samples;
    std::vector<TVelocityPoint> Mean;
    std::vector<TVelocityPoint> ZeroLine;  // filled by the chart step on request
    // Row 0 is the header; row i + 1 holds sample i (number, time, velocity).
    TTextRows Table;
    bool UndoZoom = false;
    bool DrawZeroLine = false;
    TVelocityAxisRange LeftRange;
    TVelocityAxisFormat BottomAxis;
    TVelocityAxisFormat LeftAxis;
    double MeanVelocity = 0;  // in the velocity unit
    int BarSkipMoves = 0;
};

// The visible part of the chart's horizontal axis.
struct TVelocityVisibleRange {
    double Minimum = 0;
    double Maximum = 0;
};

struct TVelocityOptions {
    int VelocityUnit = 0;  // index of kVelocityUnitNames
    bool NumberedBySample = false;  // X axis by sample number, else time
    bool ShowMean = false;
    bool MeasurementRunning = false;
    bool AxisAutoMinimum = true;  // the axis-scaling dialog's two choices
    bool AxisAutoMaximum = true;
};

class TVelocityMeasurement {
public:
    // cycles: the main window's current cycles. stageDone runs after each
    // stage of a redraw (may be empty): the page keeps its window responsive
    // there.
    explicit TVelocityMeasurement(TCykl& cycles, std::function<void()> stageDone = {})
        : cycles_(cycles), stageDone_(std::move(stageDone)) {}

    TVelocityView View;

    void ClearVelocityCycles();
    // Sets the point at index to (value, 0, 0), appending it; the caller
    // passes the number of samples stored before. An index that skips ahead
    // (a hand-over the signal thread dropped) first appends the skipped
    // samples marked as not measured (Dystans 1e12): they get no chart point,
    // their table rows show "--" and the means leave them out. Nothing for a
    // negative index; EListError when there is no cycle.
    void StoreVelocitySample(int index, double value);
    bool VelocityHasData() const;

    // X of sample i: i + 1 by sample number, i / 25 s by time.
    static double SampleX(int i, bool numberedBySample);

    // Title lines: "InfoWykPred" - date; while running also "InfoPunkt" - point + 1.
    void SetVelocityChartTitles(int point, const TVelocityOptions& options, const TLanguage& language, TDateTime today,
                                const TFormatSettings& fs = LocaleFormatSettings());
    void SetVelocityAxisTitles(const TVelocityOptions& options, const TLanguage& language);

    // Shows stored sample i live: its point, its table row and, with the mean
    // shown, the running mean.
    void AddVelocitySampleToChart(int i, const TVelocityOptions& options,
                                  const TFormatSettings& fs = LocaleFormatSettings());

    // Rebuilds chart and table from the stored samples. visible: the
    // horizontal axis' range in force when the view is kept (a zoom); without
    // it (or when the view is not kept, the zoom being undone) the mean covers
    // every sample.
    void RedrawVelocityChart(bool keepView, const TVelocityOptions& options, const TLanguage& language, TDateTime today,
                             std::optional<TVelocityVisibleRange> visible = std::nullopt,
                             const TFormatSettings& fs = LocaleFormatSettings());

    // The sample indexes inside the visible range of the horizontal axis;
    // false (nothing set) when there is no cycle.
    bool GetVelocityRange(const TVelocityVisibleRange& axis, bool numberedBySample, int& first, int& last) const;

private:
    void AddSampleRow(int i, double v, const TVelocityOptions& options, const TFormatSettings& fs);
    void StageDone() const {
        if (stageDone_) stageDone_();
    }

    TCykl& cycles_;
    std::function<void()> stageDone_;
};

}  // namespace qmx
