/*
 * Computes point values for calculated series, either from a run of points in one source
 * (CalculateRange) or from one index across several sources (CalculateAcrossSources). A negative
 * first stands for the whole source, which some functions answer from totals the value list
 * offers. Otherwise RangeOf clips the run and ForEachValueAt skips sources too short for the
 * index. The sorted functions collect values, order them with SortedValues and leave the answer to
 * SortedResult. TCustomPlotFunction takes another path: its AddPoints fills the parent series
 * itself from an event.
 */
#include "charts/engine/functions.h"

#include <algorithm>
#include <cmath>

#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TAddPlotFunction, TPlotFunction)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TManySeriesPlotFunction, TPlotFunction)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TSubtractPlotFunction, TManySeriesPlotFunction)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TMultiplyPlotFunction, TManySeriesPlotFunction)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TDividePlotFunction, TManySeriesPlotFunction)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(THighPlotFunction, TPlotFunction)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TLowPlotFunction, TPlotFunction)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TAveragePlotFunction, TPlotFunction)
    .Bool("IncludeNulls", &TAveragePlotFunction::GetIncludeNulls, &TAveragePlotFunction::SetIncludeNulls)
        .Default(true)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TCustomSortedFunction, TPlotFunction)
    .Bool("IncludeNulls", &TCustomSortedFunction::GetIncludeNulls, &TCustomSortedFunction::SetIncludeNulls)
        .Default(true)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TMedianPlotFunction, TCustomSortedFunction)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TModePlotFunction, TCustomSortedFunction)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TCustomPlotFunction, TPlotFunction)
    .Int("NumPoints", &TCustomPlotFunction::GetNumPoints, &TCustomPlotFunction::SetNumPoints)
    .Float("StartX", &TCustomPlotFunction::GetStartX, &TCustomPlotFunction::SetStartX)
    .Event("OnCalculate", &TCustomPlotFunction::OnCalculate)
QMX_END_CLASS()
// clang-format on

namespace {

// first..last cut to the source's points; the whole source for first -1.
// False when nothing is left.
bool RangeOf(const TChartSeries& source, int& first, int& last) {
    // Both arguments are changed in place. With 5 points, 3..9 becomes 3..4, while 6..9 becomes
    // 6..4 and fails. An empty source turns -1 into 0..-1, which fails too, so callers may index
    // freely once this returns true.
    const int count = source.PointCount();
    if (first < 0) {
        first = 0;
        last = count - 1;
    }
    last = std::min(last, count - 1);
    return first <= last;
}

// The value at index of each source that has the point, in list order:
// f(value, is the first source).
template <class F>
void ForEachValueAt(const TPlotFunction& function, const std::vector<TChartSeries*>& sources, int index, F f) {
    // The flag passed to f marks position 0 in the list, not the first source that has the point:
    // if source 0 is too short, no call gets true. The pointers are dereferenced unchecked, so the
    // list must not hold null.
    for (size_t k = 0; k < sources.size(); ++k) {
        TChartSeries& s = *sources[k];
        if (index < 0 || index >= s.PointCount()) continue;
        f(s, function.SourceValueList(s).Values()[static_cast<size_t>(index)], k == 0);
    }
}

}  // namespace

// One descriptor for each concrete function, with static lifetime, so FunctionClass() can return a
// reference to it. The shared bases TManySeriesPlotFunction and TCustomSortedFunction have none.
const TFunctionClass TAddPlotFunction::Class = FunctionClassOf<TAddPlotFunction>();
const TFunctionClass TSubtractPlotFunction::Class = FunctionClassOf<TSubtractPlotFunction>();
const TFunctionClass TMultiplyPlotFunction::Class = FunctionClassOf<TMultiplyPlotFunction>();
const TFunctionClass TDividePlotFunction::Class = FunctionClassOf<TDividePlotFunction>();
const TFunctionClass THighPlotFunction::Class = FunctionClassOf<THighPlotFunction>();
const TFunctionClass TLowPlotFunction::Class = FunctionClassOf<TLowPlotFunction>();
const TFunctionClass TAveragePlotFunction::Class = FunctionClassOf<TAveragePlotFunction>();
const TFunctionClass TMedianPlotFunction::Class = FunctionClassOf<TMedianPlotFunction>();
const TFunctionClass TModePlotFunction::Class = FunctionClassOf<TModePlotFunction>();
const TFunctionClass TCustomPlotFunction::Class = FunctionClassOf<TCustomPlotFunction>();

// ---- add -----------------------------------------------------------------------------------
double TAddPlotFunction::CalculateRange(TChartSeries& source, int first, int last) {
    const TChartValueList& list = SourceValueList(source);
    // This test must come before RangeOf, which would overwrite the negative first and lose the
    // whole-source case.
    if (first < 0) return list.SumOfValues();
    if (!RangeOf(source, first, last)) return 0;
    const auto v = list.Values();
    double sum = 0;
    for (int i = first; i <= last; ++i) sum += v[static_cast<size_t>(i)];
    return sum;
}

double TAddPlotFunction::CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) {
    // A source without the point adds nothing, so the sum is 0 when none has it.
    double sum = 0;
    ForEachValueAt(*this, sources, valueIndex, [&](TChartSeries&, double v, bool) { sum += v; });
    return sum;
}

// ---- subtract, multiply, divide ------------------------------------------------------------
double TManySeriesPlotFunction::CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) {
    // The found flag, not the position in the list, picks the starting value. Subtracting 10, 3
    // and 2 gives 10 - 3 - 2 = 5; if the first source lacks the point, 3 becomes the start and the
    // result is 1. List order therefore matters for differences and quotients.
    double result = 0;
    bool found = false;
    ForEachValueAt(*this, sources, valueIndex, [&](TChartSeries&, double v, bool) {
        result = found ? CombineValues(result, v) : v;
        found = true;
    });
    return result;
}

// ---- high and low --------------------------------------------------------------------------
namespace {

// One scan serves both high and low; better(a, b) says whether a should replace b.
template <class Better>
double ExtremeOfRange(const TPlotFunction& f, TChartSeries& source, int first, int last, Better better) {
    const TChartValueList& list = f.SourceValueList(source);
    // Comparing 1 with 0 reveals the direction: std::greater answers true and selects the largest
    // value, std::less answers false and selects the smallest.
    if (first < 0) return better(1, 0) ? list.LargestValue() : list.SmallestValue();
    if (!RangeOf(source, first, last)) return 0;
    const auto v = list.Values();
    // Starting from a real value instead of 0 keeps ranges of one sign right: the high of -5 and
    // -2 is -2. A NaN in this place stays the result, because comparisons with it are false.
    double r = v[static_cast<size_t>(first)];
    for (int i = first + 1; i <= last; ++i)
        if (better(v[static_cast<size_t>(i)], r)) r = v[static_cast<size_t>(i)];
    return r;
}

template <class Better>
double ExtremeAcross(const TPlotFunction& f, const std::vector<TChartSeries*>& sources, int index, Better better) {
    // This 0 is also what later sources compete with when the first one lacks the point: for later
    // values 4 and 7 the high is 7 and the low is 0.
    double r = 0;
    ForEachValueAt(f, sources, index, [&](TChartSeries&, double v, bool firstSource) {
        if (firstSource || better(v, r)) r = v;
    });
    return r;
}

}  // namespace

double THighPlotFunction::CalculateRange(TChartSeries& source, int first, int last) {
    return ExtremeOfRange(*this, source, first, last, std::greater<double>());
}

double THighPlotFunction::CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) {
    return ExtremeAcross(*this, sources, valueIndex, std::greater<double>());
}

// With std::less a smaller value counts as better, so the shared scan finds the minimum.
double TLowPlotFunction::CalculateRange(TChartSeries& source, int first, int last) {
    return ExtremeOfRange(*this, source, first, last, std::less<double>());
}

double TLowPlotFunction::CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) {
    return ExtremeAcross(*this, sources, valueIndex, std::less<double>());
}

// ---- average -------------------------------------------------------------------------------
void TAveragePlotFunction::SetIncludeNulls(bool v) {
    if (v == includeNulls_) return;
    includeNulls_ = v;
    Recompute();
}

void TAveragePlotFunction::Assign(const TPersistent& source) {
    // Sets the flag directly, so no Recompute is started here before the base class has copied its
    // part.
    if (const auto* f = dynamic_cast<const TAveragePlotFunction*>(&source)) includeNulls_ = f->includeNulls_;
    TPlotFunction::Assign(source);
}

double TAveragePlotFunction::CalculateRange(TChartSeries& source, int first, int last) {
    const TChartValueList& list = SourceValueList(source);
    // The list total includes the values stored at null points, so this shortcut fits only when
    // nulls count. Otherwise RangeOf expands the negative first and the loop below checks each
    // point.
    if (first < 0 && includeNulls_) {
        const int count = source.PointCount();
        return count == 0 ? 0 : list.SumOfValues() / count;
    }
    if (!RangeOf(source, first, last)) return 0;
    const auto v = list.Values();
    double sum = 0;
    int count = 0;
    for (int i = first; i <= last; ++i) {
        // A skipped null leaves both the sum and the count alone. For 4, a null stored as 0, and
        // 8, the mean is 12 / 2 = 6 here, against 12 / 3 = 4 with nulls included.
        if (!includeNulls_ && source.IsNullPoint(i)) continue;
        sum += v[static_cast<size_t>(i)];
        ++count;
    }
    // The count can still be 0 after a valid range, when every point in it was a skipped null.
    return count == 0 ? 0 : sum / count;
}

double TAveragePlotFunction::CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) {
    double sum = 0;
    int count = 0;
    ForEachValueAt(*this, sources, valueIndex, [&](TChartSeries& s, double v, bool) {
        // Returning from the lambda drops this source alone; the walk goes on with the next one.
        if (!includeNulls_ && s.IsNullPoint(valueIndex)) return;
        sum += v;
        ++count;
    });
    return count == 0 ? 0 : sum / count;
}

// ---- sorted functions ----------------------------------------------------------------------
void TCustomSortedFunction::SetIncludeNulls(bool v) {
    if (v == includeNulls_) return;
    includeNulls_ = v;
    Recompute();
}

void TCustomSortedFunction::Assign(const TPersistent& source) {
    if (const auto* f = dynamic_cast<const TCustomSortedFunction*>(&source)) includeNulls_ = f->includeNulls_;
    TPlotFunction::Assign(source);
}

std::vector<double> TCustomSortedFunction::SortedValues(std::span<const double> values) {
    std::vector<double> out(values.begin(), values.end());
    // NaN breaks the strict weak ordering that std::stable_sort requires, so its presence decides
    // which way the values are sorted.
    const bool anyNaN = std::any_of(out.begin(), out.end(), [](double v) { return std::isnan(v); });
    if (!anyNaN) {
        // The same order as inserting one by one, without its square cost.
        std::stable_sort(out.begin(), out.end());
        return out;
    }
    // NaN is never greater than anything: insert literally.
    out.clear();
    // Where a NaN ends up depends on arrival: 3, NaN, 1 gives 1, 3, NaN, but NaN, 3, 1 gives NaN,
    // 1, 3. A NaN is itself appended at the end, since no value compares greater than it.
    for (double v : values) {
        auto at = std::find_if(out.begin(), out.end(), [v](double w) { return w > v; });
        out.insert(at, v);
    }
    return out;
}

double TCustomSortedFunction::CalculateRange(TChartSeries& source, int first, int last) {
    if (!RangeOf(source, first, last)) return 0;
    // Reads the mandatory list directly, where the sum, extremes and average go through
    // SourceValueList.
    const auto v = source.MandatoryList().Values();
    std::vector<double> values;
    values.reserve(static_cast<size_t>(last - first + 1));
    for (int i = first; i <= last; ++i)
        if (includeNulls_ || !source.IsNullPoint(i)) values.push_back(v[static_cast<size_t>(i)]);
    // Leaving out nulls can empty the list even for a valid range, so SortedResult must accept an
    // empty span.
    return SortedResult(SortedValues(values));
}

double TCustomSortedFunction::CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) {
    std::vector<double> values;
    // Has its own loop because ForEachValueAt would read from SourceValueList instead of the
    // mandatory list.
    for (TChartSeries* s : sources) {
        if (valueIndex < 0 || valueIndex >= s->PointCount()) continue;
        if (includeNulls_ || !s->IsNullPoint(valueIndex))
            values.push_back(s->MandatoryList().Values()[static_cast<size_t>(valueIndex)]);
    }
    return SortedResult(SortedValues(values));
}

double TMedianPlotFunction::SortedResult(std::span<const double> sorted) const {
    const size_t n = sorted.size();
    // Must precede the even case, where n / 2 - 1 would wrap around for an unsigned 0.
    if (n == 0) return 0;
    if (n % 2 == 1) return sorted[n / 2];
    // For 1, 3, 7, 9 this takes indexes 1 and 2 and gives (3 + 7) / 2 = 5.
    return (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

double TModePlotFunction::SortedResult(std::span<const double> sorted) const {
    if (sorted.empty()) return 0;
    double best = sorted[0];
    size_t bestRun = 0;
    // Jumps from run to run, relying on equal values being neighbours. In 1, 2, 2, 5, 5 the runs
    // are 1, 2 and 2 long; the 5s do not beat the 2s, so the mode is 2. As j starts at i + 1, even
    // a NaN, unequal to itself, moves the loop on.
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i + 1;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        // Ascending: a later run of the same length is of a larger value.
        if (j - i > bestRun) {
            bestRun = j - i;
            best = sorted[i];
        }
        i = j;
    }
    return best;
}

// ---- y = f(x) ------------------------------------------------------------------------------
TCustomPlotFunction::TCustomPlotFunction(TComponent* owner) : TPlotFunction(owner) {
    NoSourceRequired = true;
    // The period is the x distance between neighbouring points in AddPoints.
    StorePeriod(1);
}

void TCustomPlotFunction::Assign(const TPersistent& source) {
    // Neither OnCalculate nor the running x_ is copied at this level.
    if (const auto* f = dynamic_cast<const TCustomPlotFunction*>(&source)) {
        numPoints_ = f->numPoints_;
        startX_ = f->startX_;
    }
    TPlotFunction::Assign(source);
}

// Just stores the count; AddPoints reads it when it next runs.
void TCustomPlotFunction::SetNumPoints(int v) { numPoints_ = v; }

void TCustomPlotFunction::SetStartX(double v) { startX_ = v; }

void TCustomPlotFunction::AddPoints(TChartSeries*) {
    // The parameter is unnamed and unused: the points go to the series that owns this function.
    TChartSeries* target = ParentSeries();
    // These checks come before ClearPoints, so an early return keeps the points the target already
    // has.
    if (Updating() || !target || !OnCalculate) return;
    target->ClearPoints();
    x_ = startX_;
    for (int i = 0; i < numPoints_; ++i) {
        // Reset for each point, so a handler that leaves y alone yields 0 rather than the previous
        // y.
        double y = 0;
        // The local copy keeps the point and the next step tied to the x given to the handler,
        // while CurrentX reports the same value during the call.
        const double x = x_;
        OnCalculate(*this, x, y);
        if (target->YIsMandatory()) target->AddPointXY(x, y);
        else target->AddPointXY(y, x);
        // With StartX 2, Period 0.5 and 3 points, x runs 2, 2.5, 3, and x_ is left at 3.5, one
        // step past the last point.
        x_ = x + GetPeriod();
    }
}

}  // namespace qmx
