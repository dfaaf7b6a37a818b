// The service page's commands without the window: the frames each button
// sends, the way back to the page the service page was opened from, and the
// meteo tables' listing. The window reads its edits and hands the values in.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/frames.h"

namespace qmx {

class IModeOperations;

// One command frame as queued (group, command, p1, p2); p1 and p2 are the
// 16-bit parameters, a negative value standing for its two's complement.
struct TServiceFrame {
    int Group = 0;
    int Command = 0;
    int P1 = 0;
    int P2 = 0;
    bool operator==(const TServiceFrame&) const = default;
};
using TServiceFrames = std::vector<TServiceFrame>;

// A spin edit's value as an integer: to the nearest, halves to even.
int RoundValue(double value);

// ---- frames of the page's controls, in the order they are queued ----
// "Meteo ON" / "Meteo OFF" without the meteo thread's start and stop.
TServiceFrames MeteoOnFrames(bool wirelessMeteo);
TServiceFrames MeteoOffFrames();
// "Read Table": the table number 0..15.
TServiceFrames ReadTableFrames(double table);
TServiceFrames WriteTableFrames(double xPerf, double yPerf);
// "Wpisz" of the pre-heating row.
TServiceFrames PreheatingFrames(double preheating);
// "Ustaw stan": nothing without a chosen state (index -1).
TServiceFrames SetStateFrames(int stateIndex);
// PID "Wpisz": (0xAD, 7, range, timeConstant × 256 + unitStep).
TServiceFrames PidFrames(double range, double timeConstant, double unitStep);
// Stabilisation "Wpisz": (0xAD, 9, level, holdTime × 256 + fork).
TServiceFrames StabilisationFrames(double level, double holdTime, double fork);
TServiceFrames RegisterWriteFrames(double laser, double housing);
TServiceFrames EepromWriteFrames(double laser, double housing);
TServiceFrames IgnoreLevelFrames(bool checked);
TServiceFrames VersionReadFrames();
// The head's serial number: 80, (57, n shr 16, n), 81.
TServiceFrames HeadSerialFrames(double serial);
TServiceFrames ConverterSerialFrames(double serial);
TServiceFrames ZnrOffsetFrames(double offset1, double offset2);
TServiceFrames ZnrAmplitudeFrames(double ampl1, double ampl2);
// The phase in tenths, truncated toward zero (what PhaseValue keeps).
int32_t PhaseTenths(double phase);
TServiceFrames PhaseWriteFrames(double phase);
// The dynamic page's vibrometer: the range item (nothing without one), the
// dead time and the threshold.
TServiceFrames VibrometerRangeFrames(int itemIndex);
TServiceFrames VibrometerDeadTimeFrames(double value);
TServiceFrames VibrometerThresholdFrames(double value);
// The vibrometer range items, 100 MHz / (i + 1).
const std::array<const char*, 16>& VibrometerRangeItems();
inline constexpr int kVibrometerDefaultRange = 2;

// The buttons that send fixed frames, by control name ("SerwisXYOnButton").
// Empty for a name that is not one of them.
TServiceFrames FixedButtonFrames(const std::string& controlName);

// The converter state list of the ADC tab, items 0..5.
const std::array<const char*, 6>& ConverterStateItems();

// ---- the settings the page's controls show ----
// The service-page values of the settings file, as the controls hold them.
struct TServiceSettingsView {
    bool MeteoAveraging = true;  // "Włącz uśrednianie"
    int32_t MeteoAveragingPosition = 0;  // 0..50
    int32_t MotionDetection = 40;  // 10..200, tenths
    int32_t XYAveraging = 126;  // 1..256
    bool DistanceFilter = true;  // "Filtracja" of distances
    bool VelocityFilter = false;  // "Filtracja" of velocities
    bool SignalLevelIgnore = false;  // "Ignoruj poziom"
    bool OverspeedFlagIgnore = false;  // "Ignoruj za dużą prędkosc"
    bool operator==(const TServiceSettingsView&) const = default;
};

// ---- leaving the page ----
// "&Wróć": the page the service page was opened from. A measuring page that
// holds a run open (runOpen) or measured data comes back exactly as it was
// left (showAsLeft: its run, targets, results and look unchanged, no entry
// run over them), and so does the MPS page with whatever axes it holds. Any
// other through its page operation; reportSecondPage: the report's button
// notebook shows its second page. Pages without an operation (0, 1, 13,
// 14 without showAsLeft, and any other) call showMenu. headStartedHere,
// given when the head was started up while the service page was shown (a
// reconnect made there): every measuring page but MPS comes back as it was
// left, then headStartedHere(page) starts the head for it.
void ReturnFromServicePage(IModeOperations& ops, int pageBeforeService, bool reportSecondPage,
                           const std::function<void()>& showMenu, bool runOpen = false,
                           const std::function<void(int page)>& showAsLeft = {},
                           const std::function<void(int page)>& headStartedHere = {});

// ---- the meteo tab's calibration tables ----
struct TMeteoTablePointView {
    int32_t X = 0;  // resistance × 10, or the raw value
    int32_t Y = 0;  // temperature × 100, or the result
};
struct TMeteoTablesView {
    std::array<std::array<TMeteoTablePointView, 8>, 4> Resistance{};
    std::array<std::array<TMeteoTablePointView, 8>, 6> Adc{};
};
// The lines "Pokaż tablice" fills the memo with; text gives language texts.
std::vector<std::string> MeteoTableLines(const TMeteoTablesView& tables,
                                         const std::function<std::string(const std::string&)>& text);

}  // namespace qmx
