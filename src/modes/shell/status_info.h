// The information line of the measuring pages' status bars: which bar, the
// panel texts and the panel widths, from the page and the state of its
// measurement. Window-free; the main window writes the result into the bar
// after every page change, measurement start and end, file read and
// configuration change.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qmx {

struct TModeGlobals;

struct TStatusInfoInputs {
    int Page = 0;
    int ClientWidth = 0;  // of the page's information bar
    int CycleCount = 0;  // cycles of the current measurement
    int LastCyclePoints = 0;  // points of the cycle the page counts (StatusPointsCycle)
    // Positioning menu items: checked state and caption (with its "&").
    bool PointListChecked = false;
    std::string PointListCaption, AutomaticPointsCaption;
    bool AutomaticAcceptanceChecked = false;
    bool StopAfterCycleChecked = false;
    std::string StopAfterCycleCaption;
    // The method of the run the page holds (positioning: the run's; the
    // straightness pages: the line's optics); none without a run held, when
    // the status line names the next run's from the mode switches.
    std::optional<uint8_t> HeldPositioningMethod, HeldStraightnessMethod;
    // Straightness.
    bool StraightnessHasData = false;
    double BaseLength = 0;  // in the length unit shown
    std::string LengthUnitText;  // its text
    // Flatness.
    int CurrentCycleIndex = 0;
    int FlatnessHorizontalLines = 0, FlatnessVerticalLines = 0;
    // FFT.
    int FFTSamplesExponent = 0;  // of the run mode in force
    bool ZnrHead = false;
    int LinkKind = 0;
};

struct TStatusInfo {
    std::string StatusBar;  // the bar's name
    std::vector<std::string> Texts;
    // Panel widths; empty: the widths stay as they are.
    std::vector<int> Widths;
};

using TLanguageText = std::function<std::string(const char* key)>;

// The status line of the page; nullopt for pages without one.
std::optional<TStatusInfo> UpdateStatusInfo(const TStatusInfoInputs& in, const TModeGlobals& modes,
                                            const TLanguageText& text);

// The cycle whose points the page's status line counts: the positioning
// pages the run's last cycle; the straightness pages the line shown (the
// current cycle; one line outside the flatness lines); the sampled pages
// (velocity, FFT, dynamic) their samples in the first cycle. -1 without
// cycles.
int StatusPointsCycle(int page, int cycleCount, int currentCycleIndex);

// The caption without its first "&".
std::string WithoutFirstAmpersand(std::string caption);

}  // namespace qmx
