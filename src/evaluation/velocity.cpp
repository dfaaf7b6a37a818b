/*
 * Keeps a velocity run in the first cycle's points and turns it into the chart, table and mean
 * held in View. A live run stores a sample and then adds it to the chart, which reads it back from
 * the cycle; a redraw rebuilds everything from the stored samples. Stored values stay in mm/s and
 * are converted to the chosen unit for display. Samples marked as not measured keep their index,
 * and so their time, but give no chart point and no share in the running mean.
 */
#include "evaluation/velocity.h"

#include <limits>
#include <memory>

#include "core/language.h"
#include "core/units.h"
#include "evaluation/point_statistics.h"
#include "evaluation/sample_index_p.h"

namespace qmx {

namespace {

std::string VelocityUnitName(int unit) {
    return unit >= 0 && unit <= 5 ? std::string(kVelocityUnitNames[static_cast<size_t>(unit)]) : std::string();
}

}  // namespace

void TVelocityMeasurement::ClearVelocityCycles() {
    cycles_.Clear();
    cycles_.Add();
}

void TVelocityMeasurement::StoreVelocitySample(int index, double value) {
    if (index < 0) return;
    // Dystans carries the velocity here, not a position. Skipped indexes are filled with kNoValue
    // so that later samples keep their place in time.
    PointAtSampleIndex(cycles_[0].Punkt, index, TPunktItem{kNoValue, 0.0, 0.0}) = TPunktItem{value, 0.0, 0.0};
}

bool TVelocityMeasurement::VelocityHasData() const { return cycles_.Count() > 0 && cycles_[0].Punkt.Count() > 0; }

// Sample 50 lies at 51 by number and at 2.0 s by time.
double TVelocityMeasurement::SampleX(int i, bool numberedBySample) {
    return numberedBySample ? i + 1.0 : i / kVelocitySamplesPerSecond;
}

void TVelocityMeasurement::SetVelocityChartTitles(int point, const TVelocityOptions& options, const TLanguage& language,
                                                  TDateTime today, const TFormatSettings& fs) {
    View.TitleLines.clear();
    View.TitleLines.push_back(language.GetLanguageText("InfoWykPred") + " - " + DateToStr(today, fs));
    if (options.MeasurementRunning)
        View.TitleLines.push_back(language.GetLanguageText("InfoPunkt") + " - " + IntToStr(point + 1));
}

void TVelocityMeasurement::SetVelocityAxisTitles(const TVelocityOptions& options, const TLanguage& language) {
    View.LeftAxisTitle = language.GetLanguageText("InfoPred") + " [ " + VelocityUnitName(options.VelocityUnit) + " ]";
    View.BottomAxisTitle = options.NumberedBySample ? language.GetLanguageText("InfoNrPunkt")
                                                    : language.GetLanguageText("InfoCzas") + " [s]";
}

// Number and time follow from k alone, so the row of a sample that never arrived can still be
// labelled. The backward fill stops at the first row that already has a number: if sample 5
// follows sample 2, rows are written for samples 4 and 3. After a redraw, the first row set here
// turns the covered rows into text.
void TVelocityMeasurement::AddSampleRow(int i, double v, const TVelocityOptions& options, const TFormatSettings& fs) {
    auto row = [&](int k, std::string value) {
        View.Table.Set(static_cast<size_t>(k) + 1,
                       {IntToStr(k + 1), FormatTwoDecimals(k / kVelocitySamplesPerSecond, fs), std::move(value)});
    };
    if (View.Table.size() < static_cast<size_t>(i) + 2) View.Table.resize(static_cast<size_t>(i) + 2);
    // Rows of samples that never arrived keep their number and time.
    for (int k = i - 1; k >= 0 && View.Table[static_cast<size_t>(k) + 1][0].empty(); --k) row(k, "--");
    const double mmPerS = cycles_[0].Punkt[i].Dystans;
    if (!SampleMeasured(mmPerS)) {
        row(i, "--");
        return;
    }
    // Only measured samples are added, so after a gap a position in View.Samples is no longer the
    // sample index.
    View.Samples.push_back({SampleX(i, options.NumberedBySample), v});
    row(i, FormatInVelocityUnit(options.VelocityUnit, mmPerS, fs));
}

// Sample i must already be stored. The running mean is extended from its last value when the
// series holds exactly i entries; otherwise it is summed again from sample 0.
void TVelocityMeasurement::AddVelocitySampleToChart(int i, const TVelocityOptions& options, const TFormatSettings& fs) {
    const TPunkt& points = cycles_[0].Punkt;
    const double v = ToVelocityUnit(options.VelocityUnit, points[i].Dystans);
    AddSampleRow(i, v, options, fs);
    if (options.ShowMean && SampleMeasured(points[i].Dystans)) {
        double m = v;
        if (i > 0) {
            if (View.Mean.size() == static_cast<size_t>(i)) {
                m = UpdateRunningMean(i, View.Mean.back().Y, v);
            } else {
                // The mean was switched on during the run, or samples never
                // arrived: the series does not hold one value per earlier
                // sample, so take the mean of the measured ones from the data.
                double sum = 0;
                int count = 0;
                for (int k = 0; k <= i; ++k) {
                    if (!SampleMeasured(points[k].Dystans)) continue;
                    sum += ToVelocityUnit(options.VelocityUnit, points[k].Dystans);
                    ++count;
                }
                // count is at least 1, because sample i itself was found to be measured above.
                m = sum / count;
            }
        }
        View.Mean.push_back({SampleX(i, options.NumberedBySample), m});
    }
    StageDone();
}

// By sample number the result is not limited to the stored samples: an axis from 1 to 25 gives 0
// to 24 however many exist. By time, first is the last sample at or before the minimum and last
// the last one at or before the maximum, so 0.1 s to 1.0 s gives 2 to 25 in a long enough run.
bool TVelocityMeasurement::GetVelocityRange(const TVelocityVisibleRange& axis, bool numberedBySample, int& first,
                                            int& last) const {
    if (cycles_.Count() == 0) return false;
    if (numberedBySample) {
        // The axis shows i + 1 for sample i.
        auto toIndex = [](double x) {
            // The limit keeps the rounded value, less 1, within int. The negated comparisons also
            // catch NaN, which ends up at the lower limit.
            const double lim = std::numeric_limits<int>::max() / 2.0;
            if (!(x > -lim)) x = -lim;
            if (!(x < lim)) x = lim;
            return static_cast<int>(Round(x)) - 1;
        };
        first = toIndex(axis.Minimum);
        last = toIndex(axis.Maximum);
        return true;
    }
    const int n = cycles_[0].Punkt.Count();
    // These defaults stand when no sample time lies at or before the axis limit; an empty cycle
    // gives 0 and -1, an empty range.
    first = 0;
    last = n - 1;
    for (int k = 0; k < n; ++k) {
        const double t = k / kVelocitySamplesPerSecond;
        if (t <= axis.Minimum) first = k;
        if (t <= axis.Maximum) last = k;
    }
    return true;
}

void TVelocityMeasurement::RedrawVelocityChart(bool keepView, const TVelocityOptions& options,
                                               const TLanguage& language, TDateTime today,
                                               std::optional<TVelocityVisibleRange> visible,
                                               const TFormatSettings& fs) {
    View.UndoZoom = !keepView;
    View.Samples.clear();
    View.Mean.clear();
    View.ZeroLine.clear();
    // Drops the previous row maker and leaves a header and one blank row, which remains when there
    // are no samples.
    View.Table.assign(2, {});
    View.Table.Set(0, {language.GetLanguageText("InfoNr"), language.GetLanguageText("InfoCzas") + "[s]",
                       "V [" + VelocityUnitName(options.VelocityUnit) + "]"});
    SetVelocityChartTitles(0, options, language, today, fs);
    SetVelocityAxisTitles(options, language);

    // Both start beyond any measured value, so the first measured sample replaces them.
    double minimum = kNoValue;
    double maximum = -kNoValue;
    const int n = cycles_.Count() > 0 ? cycles_[0].Punkt.Count() : 0;
    View.Samples.reserve(static_cast<size_t>(n));
    // The table's rows are formatted when shown, from a copy of the samples
    // taken now: the run may change before the next redraw.
    auto samples = std::make_shared<std::vector<double>>();
    samples->reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double mmPerS = cycles_[0].Punkt[i].Dystans;
        samples->push_back(mmPerS);
        if (!SampleMeasured(mmPerS)) continue;
        const double v = ToVelocityUnit(options.VelocityUnit, mmPerS);
        View.Samples.push_back({SampleX(i, options.NumberedBySample), v});
        if (v < minimum) minimum = v;
        if (v > maximum) maximum = v;
    }
    const int unit = options.VelocityUnit;
    // The maker gets the index within the covered range, so table row 1 asks for sample 0. Unit
    // and format are captured by value and the samples are shared, so copies of the table can
    // still format their rows.
    View.Table.Cover(1, static_cast<size_t>(n), [samples, unit, fs](size_t i) -> TTextRows::TRow {
        const double mmPerS = (*samples)[i];
        const int k = static_cast<int>(i);
        return {IntToStr(k + 1), FormatTwoDecimals(k / kVelocitySamplesPerSecond, fs),
                SampleMeasured(mmPerS) ? FormatInVelocityUnit(unit, mmPerS, fs) : std::string("--")};
    });

    // With the zoom undone the automatic axis spans every sample.
    TVelocityVisibleRange axis{SampleX(0, options.NumberedBySample), SampleX(n - 1, options.NumberedBySample)};
    if (keepView && visible) axis = *visible;
    int first = 0;
    int last = -1;
    // When there is no cycle, first and last keep the empty range 0 to -1.
    GetVelocityRange(axis, options.NumberedBySample, first, last);
    const double mean = ToVelocityUnit(options.VelocityUnit, ComputeMeanVelocity(cycles_, first, last));
    View.MeanVelocity = mean;
    // The mean widens the error axis range even when its line is not shown.
    if (mean < minimum) minimum = mean;
    if (mean > maximum) maximum = mean;
    if (options.ShowMean && n > 0) {
        // The line spans the whole run although its value may cover only the visible part: 51
        // samples by time give a line from 0 to 2 s.
        View.Mean.push_back({options.NumberedBySample ? 1.0 : 0.0, mean});
        View.Mean.push_back(
            {options.NumberedBySample ? static_cast<double>(n) : (n - 1) / kVelocitySamplesPerSecond, mean});
    }

    View.LeftRange = {};
    // A kept view gets no new limits, so the zoom in force is not overridden.
    if (!keepView) View.LeftRange = {true, options.AxisAutoMinimum, options.AxisAutoMaximum, minimum, maximum};
    View.DrawZeroLine = true;

    bool anySamples = false;
    for (const TCyklItem& c : cycles_) anySamples = anySamples || c.Punkt.Count() > 0;
    using K = TVelocityAxisFormat::TKind;
    if (anySamples) {
        View.BottomAxis = options.NumberedBySample ? TVelocityAxisFormat{K::FromRange, 0, 0, 0}
                                                   : TVelocityAxisFormat{K::FromOwnRange, 0, 0, 0};
        View.LeftAxis = {K::FromOwnRange, 0, 0, 0};
    } else {
        View.BottomAxis = {K::Increment, 1, 0, 0};
        View.LeftAxis = {K::Increment, 1, 0, 0};
    }
    View.BarSkipMoves = 3;
    StageDone();
}

}  // namespace qmx
