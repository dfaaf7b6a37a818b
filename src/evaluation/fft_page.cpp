/*
 * Keeps a run's high-rate samples in the first cycle, turns them into spectrum points and collects
 * what the time and spectrum charts show. Samples arrive one by one through StoreFFTSample; a
 * redraw then fills titles and time series, calls ComputeSpectrum if asked, and reads the points
 * back through SpectrumValue. ComputeSpectrum and RedrawFFTCharts each have an overload with a
 * throw-away workspace and one that reuses the caller's buffers and tables. Samples that never
 * arrived carry the mark kNoValue, which is tested on the stored value before units are converted.
 */
#include "evaluation/fft_page.h"

#include <cmath>
#include <numbers>

#include "core/units.h"
#include "evaluation/fft.h"
#include "evaluation/sample_index_p.h"

namespace qmx {

// ---- samples ----------------------------------------------------------------------

void ClearFFTCycles(TCykl& cycles, TPunkt& spectrum) {
    // A continuous run clears before every window: three cycles already there
    // are emptied in place and keep their room for the next window's samples.
    if (cycles.Count() == 3) {
        for (int i = 0; i < 3; ++i) {
            cycles[i].Punkt.Clear();
            cycles[i].Punkt_X.Clear();
            cycles[i].Punkt_Y.Clear();
        }
    } else {
        // Any other cycle count is rebuilt from nothing, so that cycles[0] exists for the samples
        // to come.
        cycles.Clear();
        for (int i = 0; i < 3; ++i) cycles.Add();
    }
    // A redraw without computeSpectrum draws whatever points the spectrum holds, so those of the
    // last run must not stay behind.
    spectrum.Clear();
}

void StoreFFTSample(TCykl& cycles, bool circularityMode, bool secondPass, int index, double distance, double velocity,
                    double acceleration) {
    // The return pass counts down; a pass longer than the first one would
    // reach below the first sample.
    if (index < 0 || cycles.Count() == 0) return;
    // A reference is needed here, as the sample has to land in the stored cycle itself.
    TPunkt& points = cycles[0].Punkt;
    if (!circularityMode) {
        // The whole point is replaced, so storing the same index twice keeps the later sample.
        // With 5 points held, index 7 first appends marked points 5 and 6.
        PointAtSampleIndex(points, index, TPunktItem{kNoValue, kNoValue, kNoValue}) =
            TPunktItem{distance, velocity, acceleration};
        return;
    }
    // The first pass counts up; a skipped sample has no first reading, and
    // its return reading comes when the return pass reaches it.
    TPunktItem& p = PointAtSampleIndex(points, index, TPunktItem{kNoValue, 0.0, 0.0});
    // Only the reading of the current pass is written, so the first pass's Dystans survives the
    // return pass. Xr is shared by both passes and ends with the acceleration of the pass that
    // came last.
    if (secondPass) p.Xa = velocity;
    else p.Dystans = distance;
    p.Xr = acceleration;
}

void DropLastFFTSamples(TCykl& cycles, int n) {
    if (cycles.Count() == 0) return;
    TPunkt& points = cycles[0].Punkt;
    // Deleting from the end leaves the indexes of the remaining samples as they were, and index is
    // what gives a sample its time. A zero or negative n removes nothing.
    for (int k = 0; k < n && points.Count() > 0; ++k) points.Delete(points.Count() - 1);
}

bool FFTHasData(const TCykl& cycles) { return cycles.Count() > 0 && cycles[0].Punkt.Count() > 0; }

// The limit itself still counts as slow: 65000 samples give 1000 per second and 65001 give 100000,
// unless the head on link kind 0 has already chosen the fast rate.
double FFTSampleRate(int sampleCount, bool znrHead, uint8_t linkKind) {
    return ((znrHead && linkKind == 0) || sampleCount > 65000) ? 100000.0 : 1000.0;
}

// A record rate above 0 wins; 0 or a negative one falls back to the rule by count, head and link.
double FFTSampleRate(int sampleCount, const TFFTViewOptions& options) {
    return options.SampleRate > 0 ? options.SampleRate : FFTSampleRate(sampleCount, options.ZnrHead, options.LinkKind);
}

std::optional<TLiveFFTPoint> AddFFTSampleToChart(const TCykl& cycles, const TFFTViewOptions& options, bool secondPass,
                                                 int i) {
    if (i < 0 || cycles.Count() == 0) return std::nullopt;
    const TPunkt& points = cycles[0].Punkt;
    // The index can lie beyond the stored points, for instance when StoreFFTSample kept nothing,
    // so it is checked before the point is read.
    if (i >= points.Count()) return std::nullopt;
    const TPunktItem& p = points[i];
    // Over time as the redraw places the sample, so a run is watched on
    // either axis.
    const double x =
        options.SampleNumbers ? i + 1.0 : i / FFTSampleRate(points.Count(), options);
    // In the return pass Xa holds a distance, not a velocity, which is why it is converted with
    // the distance unit below. At 1000 samples per second, i = 500 is drawn at 0.5 s, or at 501
    // over sample numbers.
    const double reading = secondPass ? p.Xa : p.Dystans;
    if (!SampleMeasured(reading)) return std::nullopt;
    if (secondPass) return TLiveFFTPoint{2, {x, ToDisplayUnit(kFFTDistanceUnit, reading)}};
    return TLiveFFTPoint{1, {x, ToDisplayUnit(kFFTDistanceUnit, reading)}};
}

// ---- spectrum -------------------------------------------------------------------------

bool SpectrumSampleCountValid(int64_t n) { return n >= 2 && IsPowerOfTwo(n); }

namespace {

// The stored value of the quantity, before any conversion.
double StoredQuantity(const TPunktItem& p, int quantity) {
    // Any value other than distance or velocity selects the acceleration; QuantityValue falls back
    // the same way, so the measured test and the drawn value always concern the same field.
    switch (quantity) {
        case fqDistance: return p.Dystans;
        case fqVelocity: return p.Xa;
        default: return p.Xr;
    }
}

// Call this only for a value that StoredQuantity has shown to be measured: a conversion may scale
// the no-value mark into something that no longer looks like one.
double QuantityValue(const TPunktItem& p, int quantity, int velocityUnit) {
    switch (quantity) {
        case fqDistance: return ToDisplayUnit(kFFTDistanceUnit, p.Dystans);
        case fqVelocity: return ToVelocityUnit(velocityUnit, p.Xa);
        default: return p.Xr;
    }
}

}  // namespace

TSpectrumStatus ComputeSpectrum(const TCykl& cycles, TPunkt& spectrum, int quantity, int velocityUnit) {
    // This workspace lives for one call, so the tables are built anew each time; a caller with
    // many windows should keep its own.
    TFFTWorkspace workspace;
    return ComputeSpectrum(cycles, spectrum, quantity, velocityUnit, workspace);
}

TSpectrumStatus ComputeSpectrum(const TCykl& cycles, TPunkt& spectrum, int quantity, int velocityUnit,
                                TFFTWorkspace& workspace) {
    // Clearing comes before the checks, so each early return leaves an empty spectrum and not the
    // points of an earlier window.
    spectrum.Clear();
    if (cycles.Count() == 0) return TSpectrumStatus::NoCycle;
    const TPunkt& samples = cycles[0].Punkt;
    const int n = samples.Count();
    // The bit-reversal table has a power of two of entries; any other count
    // would read past the samples.
    if (!SpectrumSampleCountValid(n)) return TSpectrumStatus::BadSampleCount;

    // A sample that never arrived holds the value before it (the first
    // measured one at the start, 0 when none was): a gap costs the spectrum
    // a small step instead of a value of the no-value mark's size.
    std::vector<double>& input = workspace.Input;
    // Old contents do not matter, since the second loop below writes all n entries.
    input.resize(static_cast<size_t>(n));
    // held is the index of the sample whose value is repeated. It starts at the first measured
    // one, so that leading gaps have a value too: gap, gap, 5, gap, 7 becomes 5, 5, 5, 5, 7.
    int held = -1;
    for (int i = 0; i < n; ++i) {
        if (SampleMeasured(StoredQuantity(samples[i], quantity))) {
            held = i;
            break;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (SampleMeasured(StoredQuantity(samples[i], quantity))) held = i;
        // held is still negative only when no sample was measured, and the transform then gets
        // nothing but zeros.
        input[static_cast<size_t>(i)] = held < 0 ? 0.0 : QuantityValue(samples[held], quantity, velocityUnit);
    }
    std::vector<double>& f = workspace.Output;
    f.resize(static_cast<size_t>(n));
    // DoFFT demands two separate buffers of exactly n values, which the two resizes provide. The
    // tables are made again only when n differs from the last window.
    workspace.TransformOf(n).DoFFT(f, input);

    const int m = n / 2;
    // With this scale a sine that fits a whole number of periods comes out at twice its amplitude,
    // its peak-to-peak height. For n = 8 and amplitude 3, |X_k| is 12 and the scale 0.5, which
    // gives 6.
    const double scale = 2.0 / m;  // 4/n
    spectrum.Reserve(m);
    for (int k = 0; k < m; ++k) {
        TPunktItem& p = spectrum.Add();
        p.Dystans = 0;
        p.Xa = f[static_cast<size_t>(k)] * scale;
        // The transform stores −Im X_k at m + k, so the sign is turned back here. Entry m itself
        // holds Re X at n/2, not an imaginary part, which is why k = 0 gets a plain 0.
        p.Xr = k == 0 ? 0.0 : -f[static_cast<size_t>(m + k)] * scale;
    }
    return TSpectrumStatus::Computed;
}

double SpectrumValue(const TPunktItem& point, int view) {
    switch (view) {
        case svAmplitude: return std::sqrt(point.Xa * point.Xa + point.Xr * point.Xr);
        // The angle comes in radians and is turned into degrees: (1, 1) gives 45 and (−1, 1) gives
        // 135.
        case svPhase: return ComputePhase(point.Xa, point.Xr) * 180.0 / std::numbers::pi;
        case svReal: return point.Xa;
        default: return point.Xr;
    }
}

// ---- titles ---------------------------------------------------------------------------

void SetFFTChartTitles(TFFTTitles& titles, const TFFTViewOptions& options, const TTextLookup& text, TDateTime today,
                       const TFormatSettings& fs) {
    // The polar title is set only in circularity mode, so both are emptied first; otherwise a
    // reused struct would keep the title of the other mode.
    titles.TimeChart.clear();
    titles.PolarChart.clear();
    const std::string date = DateToStr(today, fs);
    if (options.CircularityMode) {
        titles.TimeChart = text("InfoWykKolowosc") + " - " + date;
        titles.PolarChart = titles.TimeChart;
    } else {
        titles.TimeChart = text("InfoWykFFT") + " - " + text("InfoOsCzas") + " - " + date;
    }
    titles.SpectrumChart =
        text(options.CircularityMode ? "InfoWykKolowosc" : "InfoWykFFT") + " - " + text("InfoOsCzest");
}

void SetFFTAxisTitles(TFFTTitles& titles, const TFFTViewOptions& options, const TTextLookup& text) {
    std::string q;
    switch (options.Quantity) {
        case fqDistance: q = text("InfoDyst") + " [" + std::string(kUnitNames[kFFTDistanceUnit]) + "]"; break;
        case fqVelocity: {
            const int u = options.VelocityUnit;
            // The unit index is checked before the table is read; one outside it leaves the
            // brackets empty.
            const std::string_view suffix = (u >= 0 && u < static_cast<int>(kVelocityUnitNames.size()))
                ? kVelocityUnitNames[static_cast<size_t>(u)]
                : std::string_view{};
            q = text("InfoPred") + " [" + std::string(suffix) + "]";
            break;
        }
        default: q = text("InfoPrzysp") + " [m/s^2]"; break;
    }
    titles.TimeVertical = q;
    // The seconds unit belongs to the time text alone, because + binds tighter than the
    // conditional.
    titles.TimeHorizontal = options.SampleNumbers ? text("InfoNrPunkt") : text("InfoCzas") + " [s]";
    static constexpr std::string_view kViewKeys[] = {"InfoAmpl", "InfoFaza", "InfoCzescRzecz", "InfoCzescUroj"};
    // An unknown view counts as the imaginary part, as in SpectrumValue, so title and points agree
    // and the key index stays within 0 … 3.
    const int view = (options.SpectrumView >= svAmplitude && options.SpectrumView <= svImaginary) ? options.SpectrumView
                                                                                                  : svImaginary;
    titles.SpectrumVertical = text(kViewKeys[view]) + " - " + q;
    titles.SpectrumHorizontal = text("InfoCzest") + " [Hz]";
}

// ---- redraw ---------------------------------------------------------------------------

namespace {

// The range starts inverted, with lo at kNoValue and hi at −kNoValue, so the first value has to
// set both ends. That is why the second test is no else branch.
void Track(double v, double& lo, double& hi) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
}

std::string SpectrumCountText(const TTextLookup& text, int count, const TFormatSettings& fs) {
    const std::string pattern = text(kSpectrumCountTextKey);
    try {
        return Format(pattern, {count}, fs);
    } catch (const Exception&) {
        return pattern;  // a translation with a broken placeholder is still shown
    }
}

}  // namespace

TFFTChartData RedrawFFTCharts(const TCykl& cycles, TPunkt& spectrum, const TFFTViewOptions& options, bool keepView,
                              bool computeSpectrum, const TTextLookup& text, TDateTime today, const TTickSource& ticks,
                              const TFormatSettings& fs) {
    TFFTWorkspace workspace;
    return RedrawFFTCharts(cycles, spectrum, workspace, options, keepView, computeSpectrum, text, today, ticks, fs);
}

TFFTChartData RedrawFFTCharts(const TCykl& cycles, TPunkt& spectrum, TFFTWorkspace& workspace,
                              const TFFTViewOptions& options, bool keepView, bool computeSpectrum,
                              const TTextLookup& text, TDateTime today, const TTickSource& ticks,
                              const TFormatSettings& fs) {
    TFFTChartData out;
    // Both timings are unsigned differences, which stay right when the 32-bit counter wraps once
    // in between.
    const uint32_t started = ticks();
    out.ResetZoom = !keepView;
    SetFFTChartTitles(out.Titles, options, text, today, fs);
    SetFFTAxisTitles(out.Titles, options, text);
    out.LogX = options.LogX;
    // Phase, real and imaginary parts can be negative, which a logarithmic axis cannot show, so
    // only the amplitude may use one.
    out.LogY = options.LogY && options.SpectrumView == svAmplitude;

    if (cycles.Count() > 0) {
        const TPunkt& samples = cycles[0].Punkt;
        const int n = samples.Count();
        out.HasSamples = n > 0;
        // The rate has to be known before the series are built, since it gives both the time of a
        // sample and the step of the frequency axis.
        out.SampleRate = FFTSampleRate(n, options);

        if (options.ShowTimeChart) {
            out.HasTimeSeries = true;
            out.TimeSeries.reserve(static_cast<size_t>(n));
            if (options.CircularityMode) out.TimeSeries2.reserve(static_cast<size_t>(n));
            // Samples that never arrived get no point.
            for (int i = 0; i < n; ++i) {
                const TPunktItem& p = samples[i];
                const double x = options.SampleNumbers ? i + 1.0 : i / out.SampleRate;
                // The two readings are tested apart: a sample skipped in the first pass still gets
                // its point in the return series.
                if (SampleMeasured(StoredQuantity(p, options.Quantity))) {
                    const double y = QuantityValue(p, options.Quantity, options.VelocityUnit);
                    Track(y, out.TimeMin, out.TimeMax);
                    out.TimeSeries.push_back({x, y});
                }
                if (options.CircularityMode && SampleMeasured(p.Xa)) {
                    const double y2 = ToDisplayUnit(kFFTDistanceUnit, p.Xa);
                    // Both series feed the same range because they share one vertical axis.
                    Track(y2, out.TimeMin, out.TimeMax);
                    out.TimeSeries2.push_back({x, y2});
                }
            }
        }

        if (computeSpectrum) {
            const uint32_t t0 = ticks();
            // The status can be dropped: a bad count leaves the spectrum empty, and the test below
            // explains it to the user.
            ComputeSpectrum(cycles, spectrum, options.Quantity, options.VelocityUnit, workspace);
            out.MemoLines.push_back("fft " + std::to_string(ticks() - t0));
        }
        // A cycle without samples gets no message. The test does not depend on computeSpectrum, so
        // the text also appears when the held points are merely redrawn.
        if (n > 0 && !SpectrumSampleCountValid(n)) out.SpectrumProblem = SpectrumCountText(text, n, fs);

        out.HasSpectrumSeries = true;
        const int m = spectrum.Count();
        if (m > 0) {
            // The spectrum holds half as many points as there were samples, so 2m is the sample
            // count. At 1000 samples per second, 1024 samples give m = 512, a step of about 0.977
            // Hz and a last point near 499 Hz.
            out.FrequencyStep = out.SampleRate / (2.0 * m);
            out.Spectrum.reserve(static_cast<size_t>(m));
            // The constant component lies at 0 Hz, which a logarithmic axis
            // cannot show.
            const int first = (options.ShowConstant && !options.LogX) ? 0 : 1;
            for (int k = first; k < m; ++k) {
                const double v = SpectrumValue(spectrum[k], options.SpectrumView);
                Track(v, out.SpectrumMin, out.SpectrumMax);
                out.Spectrum.push_back({k * out.FrequencyStep, v});
            }
        }
    }

    out.ApplyTimeRange = !keepView;
    // The range may come from the return series alone, so the first series is checked before its
    // ends are read. A range that only touches zero gets no line.
    if (out.TimeMax > 0 && out.TimeMin < 0 && !out.TimeSeries.empty())
        out.ZeroLine = {{out.TimeSeries.front().X, 0.0}, {out.TimeSeries.back().X, 0.0}};
    out.MemoLines.push_back(std::to_string(ticks() - started));
    return out;
}

}  // namespace qmx
