/*
 * Keeps the FFT and dynamic runs' sample cycles and translates sample rates into list items, time
 * limits, budgets and file variant texts. The item functions and the variant parser all read
 * kDynamicRates, so a change to that table reaches each of them. Writing and parsing a variant
 * must stay inverse, which needs table rates that never end in 1.
 */
#include "evaluation/sampled_runs.h"

#include <algorithm>
#include <charconv>

#include "evaluation/fft_page.h"

namespace qmx {

void TFFTRun::Clear() {
    ClearFFTCycles(Cycles, SpectrumPoints);
    SampleRate = 0;
}

bool TFFTRun::HasData() const { return FFTHasData(Cycles); }

double TFFTRun::RecordRate() const {
    if (SampleRate > 0) return SampleRate;
    const int count = Cycles.Count() > 0 ? Cycles[0].Punkt.Count() : 0;
    return FFTSampleRate(count, /*znrHead=*/false, /*linkKind=*/3);
}

int32_t DynamicRateOfItem(int item) {
    return kDynamicRates[static_cast<size_t>(std::clamp(item, 0, static_cast<int>(kDynamicRates.size()) - 1))];
}

int DynamicItemOfRate(int32_t rate) {
    const auto it = std::find(kDynamicRates.begin(), kDynamicRates.end(), rate);
    return it == kDynamicRates.end() ? -1 : static_cast<int>(it - kDynamicRates.begin());
}

int DynamicRateCount(bool fastMode) {
    return fastMode ? static_cast<int>(kDynamicRates.size()) : kDynamicShortRateCount;
}

int DynamicMaxMeasuringTime(int32_t rate) { return rate > 0 ? kDynamicMaxSamples / rate : 0; }

int32_t DynamicSampleBudgetOf(int measuringTimeS, int32_t rate, bool fastMode) {
    return fastMode ? measuringTimeS * rate : measuringTimeS * 1000;
}

std::string DynamicVariantText(int32_t rate, bool fastMode) { return std::to_string(rate + (fastMode ? 1 : 0)); }

std::optional<TDynamicVariant> ParseDynamicVariant(std::string_view text) {
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops without an error at trailing text, so "50x" is refused only by the end
    // check.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    // "1001" gives 1000 in fast mode; "2000" gives fast mode too, as its item 5 lies past the
    // short list.
    const bool fast = v % 10 == 1;
    const int32_t rate = fast ? v - 1 : v;
    const int item = DynamicItemOfRate(rate);
    if (item < 0) return std::nullopt;
    return TDynamicVariant{rate, fast || item >= kDynamicShortRateCount};
}

void TDynamicRun::Clear() {
    Cycles.Clear();
    Cycles.Add();
}

bool TDynamicRun::HasData() const { return Cycles.Count() > 0 && Cycles[0].Punkt.Count() > 0; }

}  // namespace qmx
