// The runs of the FFT and dynamic pages: their samples (in the main window's
// current cycles, which every page shares), the FFT page's spectrum and the
// dynamic run's rate, mode, budget and display. The rate tables and the file
// variant of a dynamic run live here too, so the page, its files and the
// sampling handler read one source.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/collections.h"
#include "evaluation/fft.h"

namespace qmx {

// ---- FFT ---------------------------------------------------------------------------

struct TFFTRun {
    explicit TFFTRun(TCykl& cycles) : Cycles(cycles) {}
    // Three cycles; the samples are the first cycle's first point list.
    TCykl& Cycles;
    // The spectrum last computed from the samples.
    TPunkt SpectrumPoints;
    // The transform and its buffers, kept from window to window.
    TFFTWorkspace Transform;
    // Samples per second the record was taken at; 0 when it does not say
    // (a file, a circularity record).
    double SampleRate = 0;

    void Clear();  // ClearFFTCycles; the record's rate with it
    bool HasData() const;  // FFTHasData
    // The record's time base: its own rate, else the rate its length tells
    // (a second-line head's window on USB holds more than 65000 samples),
    // never the head connected now.
    double RecordRate() const;
};

// Window exponents: 9..14 for a single run, 9..11 for a continuous one.
inline constexpr int kFFTMinExponent = 9;
inline constexpr int kFFTSingleMaxExponent = 14;
inline constexpr int kFFTContinuousMaxExponent = 11;

// ---- dynamic -----------------------------------------------------------------------

inline constexpr std::array<int32_t, 11> kDynamicRates = {50,   100,   200,   500,   1000,  2000,
                                                          5000, 10000, 20000, 50000, 100000};
// A first-line head, or any head off the USB link, offers the first five.
inline constexpr int kDynamicShortRateCount = 5;
// The budget never exceeds this many samples (the measuring time's maximum
// follows from it).
inline constexpr int32_t kDynamicMaxSamples = 6000000;

// The rate of a list item, clamped into the table.
int32_t DynamicRateOfItem(int item);
// The list item of a rate; -1 for a rate not in the table.
int DynamicItemOfRate(int32_t rate);
// The rate list's length: eleven for a fast-mode (second-line head on USB)
// run, else five.
int DynamicRateCount(bool fastMode);
// The measuring time's maximum (s) at a rate: 6,000,000 div rate.
int DynamicMaxMeasuringTime(int32_t rate);
// Samples a run collects: the measuring time x 1000 when not in fast mode
// (the head then sends 1 kHz, decimated afterwards), else x rate.
int32_t DynamicSampleBudgetOf(int measuringTimeS, int32_t rate, bool fastMode);

// The file variant text: the rate, plus 1 for fast-mode data.
std::string DynamicVariantText(int32_t rate, bool fastMode);
struct TDynamicVariant {
    int32_t Rate = 0;
    bool FastMode = false;
};
// Only a rate of the table (plus 1 for fast mode) is accepted; a rate above
// 1 kHz is fast-mode data whatever its last digit says, so the eleven-item
// list can show it. Anything else (empty, not a number, "0", "1234") is no
// variant of a dynamic file.
std::optional<TDynamicVariant> ParseDynamicVariant(std::string_view text);

struct TDynamicRun {
    explicit TDynamicRun(TCykl& cycles) : Cycles(cycles) {}
    // One cycle whose first point list holds the samples.
    TCykl& Cycles;
    // The held record's facts, taken when its run starts or its file is
    // read; the page's lists decide the next run only.
    int32_t DynamicSampleRate = 50;
    bool DynamicFastMode = false;
    // The run was taken by a head of the second line (its samples come at
    // the rate itself, in length units). A file does not say: none.
    std::optional<bool> DynamicSecondLine;
    int32_t DynamicSampleBudget = 0;
    uint8_t DynamicDisplayKind = 0;  // 0 distance … 4 Wollaston
    bool DynamicResultsShown = false;

    void Clear();  // ClearDynamicCycles
    bool HasData() const;  // DynamicHasData
};

}  // namespace qmx
