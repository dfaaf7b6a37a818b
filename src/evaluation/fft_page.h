// The FFT page without its window: the high-rate samples of a run, their
// spectrum, and what the time and spectrum charts show. Distances are always
// shown in micrometres on this page; the operator's distance unit is not
// read and not changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

struct TFFTWorkspace;

// A language text by key (bind TLanguage::GetLanguageText).
using TTextLookup = std::function<std::string(std::string_view)>;
// Milliseconds of a monotonic clock.
using TTickSource = std::function<uint32_t()>;

// Key of the text shown instead of a spectrum when the sample count is not a
// power of two (or below 2); it takes the count as %d.
inline constexpr std::string_view kSpectrumCountTextKey = "ErrFFTLiczProbek";

// Unit index of every distance on the FFT page: micrometres.
inline constexpr int kFFTDistanceUnit = 1;

enum TFFTQuantity : int { fqDistance = 0, fqVelocity = 1, fqAcceleration = 2 };
enum TSpectrumView : int { svAmplitude = 0, svPhase = 1, svReal = 2, svImaginary = 3 };

// The page's choices and the link facts the charts depend on.
struct TFFTViewOptions {
    bool CircularityMode = false;
    bool ZnrHead = false;  // head of the second line
    uint8_t LinkKind = 3;  // 0 USB
    // The record's samples per second (TFFTRun::RecordRate); 0 while a run
    // samples: by the count and the head sampling.
    double SampleRate = 0;
    int VelocityUnit = 0;
    int Quantity = fqDistance;
    int SpectrumView = svAmplitude;
    bool ShowConstant = false;  // draw spectrum point 0
    bool LogX = false;
    bool LogY = false;
    bool SampleNumbers = false;  // time chart over sample numbers instead of seconds
    bool ShowTimeChart = true;
};

struct TXYPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const TXYPoint&) const = default;
};

// ---- samples ----------------------------------------------------------------------

// Empties the cycles, adds three empty ones (only the first is used) and
// empties the spectrum.
void ClearFFTCycles(TCykl& cycles, TPunkt& spectrum);
// FFT mode: sets the point at index to (distance, velocity, acceleration),
// appending it. Circularity: appends a point when index is beyond the last
// one; the first pass sets Dystans, the return pass Xa (the return-pass
// reading comes as velocity), both Xr. A negative index stores nothing.
// An index that skips ahead (a hand-over the signal thread dropped) first
// appends the skipped points marked as not measured: all three values 1e12
// in FFT mode, Dystans 1e12 (Xa and Xr 0, for the return pass to fill) in
// circularity. Charts leave them out; the spectrum holds the value before.
void StoreFFTSample(TCykl& cycles, bool circularityMode, bool secondPass, int index, double distance, double velocity,
                    double acceleration);
// Removes the last point of the first cycle n times, stopping when it is empty.
void DropLastFFTSamples(TCykl& cycles, int n);
bool FFTHasData(const TCykl& cycles);

// Samples per second: 100000 for a second-line head on USB or for more than
// 65000 samples, else 1000.
double FFTSampleRate(int sampleCount, bool znrHead, uint8_t linkKind);
// The rate the charts draw by: the options' record rate, else FFTSampleRate.
double FFTSampleRate(int sampleCount, const TFFTViewOptions& options);

// A live point while recording: which series (2 the return-pass series, 1
// the first) and where, over sample numbers or time as the time chart
// shows them. Only when i is a stored sample.
struct TLiveFFTPoint {
    int Series = 1;
    TXYPoint Point;
};
std::optional<TLiveFFTPoint> AddFFTSampleToChart(const TCykl& cycles, const TFFTViewOptions& options, bool secondPass,
                                                 int i);

// ---- spectrum -------------------------------------------------------------------------

enum class TSpectrumStatus { Computed, NoCycle, BadSampleCount };

// True when a spectrum can be computed from n samples: a power of two, at
// least 2.
bool SpectrumSampleCountValid(int64_t n);

// Fills spectrum with n/2 points from the first cycle's samples of the
// quantity (distance in µm, velocity in the velocity unit, acceleration as
// stored): Xa = Re X_k · 4/n, Xr = Im X_k · 4/n (0 for k = 0), Dystans = 0.
// A sample count that is not a power of two leaves the spectrum empty.
TSpectrumStatus ComputeSpectrum(const TCykl& cycles, TPunkt& spectrum, int quantity, int velocityUnit);
// The same through a workspace kept from the last window.
TSpectrumStatus ComputeSpectrum(const TCykl& cycles, TPunkt& spectrum, int quantity, int velocityUnit,
                                TFFTWorkspace& workspace);

// The value a spectrum point is drawn with in the chosen view (phase in
// degrees).
double SpectrumValue(const TPunktItem& point, int view);

// ---- titles ---------------------------------------------------------------------------

struct TFFTTitles {
    std::string TimeChart;
    std::string PolarChart;
    std::string SpectrumChart;
    std::string TimeVertical;
    std::string TimeHorizontal;
    std::string SpectrumVertical;
    std::string SpectrumHorizontal;
};
void SetFFTChartTitles(TFFTTitles& titles, const TFFTViewOptions& options, const TTextLookup& text, TDateTime today,
                       const TFormatSettings& fs = LocaleFormatSettings());
void SetFFTAxisTitles(TFFTTitles& titles, const TFFTViewOptions& options, const TTextLookup& text);

// ---- redraw ---------------------------------------------------------------------------

// Everything the two charts show after a redraw; the chart step only copies
// it into series, axes and titles.
struct TFFTChartData {
    bool ResetZoom = false;  // undo the zoom of both charts
    bool ApplyTimeRange = false;  // fix the time chart's vertical axis to TimeMin … TimeMax with margin
    TFFTTitles Titles;
    bool HasSamples = false;
    bool HasTimeSeries = false;  // the blue series (and, in circularity, the red one) exist
    std::vector<TXYPoint> TimeSeries;  // blue
    std::vector<TXYPoint> TimeSeries2;  // red, circularity only
    std::vector<TXYPoint> ZeroLine;  // grey; empty or two points
    bool HasSpectrumSeries = false;
    std::vector<TXYPoint> Spectrum;  // red
    double TimeMin = kNoValue, TimeMax = -kNoValue;
    double SpectrumMin = kNoValue, SpectrumMax = -kNoValue;
    double SampleRate = 0;
    double FrequencyStep = 0;
    bool LogX = false;  // spectrum axes logarithmic
    bool LogY = false;
    // Shown instead of a spectrum (no spectrum could be computed); empty when
    // there is none to explain.
    std::string SpectrumProblem;
    std::vector<std::string> MemoLines;  // timings for the diagnostic memo
};

// Recomputes what both charts show. With computeSpectrum the spectrum is
// computed again (into spectrum); otherwise the points it holds are drawn.
// Point k of the spectrum lies at k · df; on a logarithmic frequency axis the
// constant component (at 0) is left out.
TFFTChartData RedrawFFTCharts(const TCykl& cycles, TPunkt& spectrum, const TFFTViewOptions& options, bool keepView,
                              bool computeSpectrum, const TTextLookup& text, TDateTime today, const TTickSource& ticks,
                              const TFormatSettings& fs = LocaleFormatSettings());
// The same with the spectrum computed through a workspace kept from the last
// window (a run's TFFTRun::Transform).
TFFTChartData RedrawFFTCharts(const TCykl& cycles, TPunkt& spectrum, TFFTWorkspace& workspace,
                              const TFFTViewOptions& options, bool keepView, bool computeSpectrum,
                              const TTextLookup& text, TDateTime today, const TTickSource& ticks,
                              const TFormatSettings& fs = LocaleFormatSettings());

}  // namespace qmx
