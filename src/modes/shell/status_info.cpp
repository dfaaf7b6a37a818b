/*
 * Builds the status bar's content for one page as plain data: the bar's name, its panel texts and
 * its panel widths. The main function picks a branch by page, looks wording up through the
 * caller's text function and returns nothing for pages it has no branch for. The point count it
 * prints arrives ready in the inputs, counted for the cycle that the cycle-picking function names
 * for the same page. No state is kept between calls, so each result depends only on the arguments.
 */
#include "modes/shell/status_info.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

// The table order is the numbering of the method. A number outside 0 to 3 gives an empty key,
// which the caller still passes to the text lookup.
const char* PositioningMethodKey(int method) {
    static const char* const keys[] = {"InfoLin", "InfoPiel1", "InfoPiel2", "InfoPiel3"};
    return method >= 0 && method < 4 ? keys[method] : "";
}

const char* StraightnessMethodKey(int method) {
    static const char* const keys[] = {"InfoKatowa", "InfoWoll", "Info3D", "InfoPitch"};
    return method >= 0 && method < 4 ? keys[method] : "";
}

const char* ReferenceKey(int reference) {
    static const char* const keys[] = {"InfoMetPunktKon", "InforMetNajmKwad", "InfoBrak"};
    return reference >= 0 && reference < 3 ? keys[reference] : "";
}

// Widths of the panels before the last by fractions of the client width,
// the last one taking the rest.
std::vector<int> Widths(int cw, std::initializer_list<int> divisors) {
    // Each fraction is rounded down on its own and the last panel absorbs the remainders, so the
    // widths add up to the client width exactly. There is one width more than there are divisors:
    // 1000 with {3, 6, 4} gives 333, 166, 250 and 251.
    std::vector<int> w;
    int used = 0;
    for (int d : divisors) {
        w.push_back(cw / d);
        used += cw / d;
    }
    w.push_back(cw - used);
    return w;
}

}  // namespace

int StatusPointsCycle(int page, int cycleCount, int currentCycleIndex) {
    // This must come before the clamp below, whose upper bound would otherwise fall under its
    // lower one, which std::clamp does not allow.
    if (cycleCount <= 0) return -1;
    switch (page) {
        case pgStraightness:
        case pgStraightness3D:
        // The index may lie outside the cycles held, so it is pulled to the nearest one: with 3
        // cycles, 5 becomes 2 and -1 becomes 0.
        case pgStraightnessTable: return std::clamp(currentCycleIndex, 0, cycleCount - 1);
        case pgVelocity:
        case pgFFT:
        case pgDynamic: return 0;
        default: return cycleCount - 1;
    }
}

std::string WithoutFirstAmpersand(std::string caption) {
    // One character goes and nothing else changes: "&Auto" becomes "Auto", and a caption without
    // the mark comes back as it was.
    if (const auto at = caption.find('&'); at != std::string::npos) caption.erase(at, 1);
    return caption;
}

std::optional<TStatusInfo> UpdateStatusInfo(const TStatusInfoInputs& in, const TModeGlobals& modes,
                                            const TLanguageText& text) {
    auto item = [&](const char* key, const std::string& value) { return text(key) + ": " + value; };
    const std::string count = std::to_string(in.CycleCount);
    const bool hasCycles = in.CycleCount > 0;
    // Without cycles the text is empty rather than "0", and LastCyclePoints is not looked at.
    const std::string points = hasCycles ? std::to_string(in.LastCyclePoints) : std::string();
    const int cw = in.ClientWidth;
    // The held run's method wins over the mode switches, so changing the switches for the next run
    // does not rename the run on the page.
    const uint8_t positioningMethod = in.HeldPositioningMethod.value_or(modes.PositioningMethod);
    const uint8_t straightnessMethod = in.HeldStraightnessMethod.value_or(modes.StraightnessMethod);
    // Fills two texts but three widths, so the caller has to append the third text. A width of 600
    // splits into 100, 200 and 300.
    auto straightnessStart = [&](TStatusInfo& s) {
        s.Texts = {item("InfoLiczPunkt", points),
                   item("InfoMetPom", text(StraightnessMethodKey(straightnessMethod)))};
        s.Widths = Widths(cw, {6, 3});
    };
    const std::string reference = item("InfoRodzStat", text(ReferenceKey(modes.StraightnessReference)));

    TStatusInfo s;
    switch (in.Page) {
        case pgPositioning: {
            s.StatusBar = "PozycjonowanieStatusBar";
            // With the run's cycle count in force the count is shown against
            // it throughout, the last cycle included: "1 / 2" … "2 / 2".
            std::string cycles = count;
            // Once more cycles exist than the set number, the bare count is shown: 3 cycles with 2
            // set reads "3", not "3 / 2".
            if (in.AutomaticAcceptanceChecked && modes.CycleCount > 0 && in.CycleCount <= modes.CycleCount)
                cycles += " / " + std::to_string(modes.CycleCount);
            // Four texts for the four widths below. The last stays in the list as an empty string
            // when the option is off, so its panel is blanked instead of keeping old text.
            s.Texts = {WithoutFirstAmpersand(in.PointListChecked ? in.PointListCaption : in.AutomaticPointsCaption),
                       item("InfoLiczCykl", cycles),
                       item("InfoMetPom", text(PositioningMethodKey(positioningMethod))),
                       in.StopAfterCycleChecked ? WithoutFirstAmpersand(in.StopAfterCycleCaption) : std::string()};
            s.Widths = Widths(cw, {3, 6, 4});
            return s;
        }
        case pgPositioningReport:
        case pgPositioningTable:
            s.StatusBar =
                in.Page == pgPositioningReport ? "PozycjonowanieRaportStatusBar" : "PozycjonowanieTabelaStatusBar";
            // Without cycles the middle text is empty, label included, but keeps its place so that
            // the method stays in the third panel.
            s.Texts = {item("InfoLiczCykl", count), hasCycles ? item("InfoLiczPunkt", points) : std::string(),
                       item("InfoMetPom", text(PositioningMethodKey(positioningMethod)))};
            s.Widths = Widths(cw, {4, 4});
            return s;
        case pgVelocity:
            s.StatusBar = "PredkoscStatusBar";
            s.Texts = {item("InfoLiczPunkt", points)};
            // Widths is left empty here, which tells the caller to keep the panel widths as they
            // are.
            return s;
        case pgStraightness:
            s.StatusBar = "ProstoliniowoscStatusBar";
            straightnessStart(s);
            if (in.StraightnessHasData || modes.StraightnessMethod == 2) {
                s.Texts.push_back(reference);
            } else {
                // The base length rounded to whole units; a value no integer
                // holds (never a real length) shows as 0.
                const double rounded = std::isfinite(in.BaseLength) && std::fabs(in.BaseLength) < 1e15
                    ? static_cast<double>(Round(in.BaseLength))
                    : 0.0;
                // The 1e15 limit is below 2^53, so the whole number survives the passage through
                // double unchanged and also fits long long.
                s.Texts.push_back(
                    item("InfoDlugPodst", std::to_string(static_cast<long long>(rounded)) + " " + in.LengthUnitText));
            }
            return s;
        case pgStraightness3D:
        case pgStraightnessTable:
            s.StatusBar =
                in.Page == pgStraightness3D ? "ProstoliniowoscWykres3DStatusBar" : "ProstoliniowoscTabelaStatusBar";
            straightnessStart(s);
            s.Texts.push_back(reference);
            return s;
        case pgFlatness: {
            s.StatusBar = "MapaPlaskosciStatusBar";
            const bool grid = modes.FlatnessMethod == 1;
            const int index = in.CurrentCycleIndex;
            std::string line;
            // Grid lines share one running index, horizontal lines first. With 3 horizontal lines,
            // index 2 reads "H3", index 3 reads "V1" and index 4 reads "V2". Outside the grid
            // method the number is simply the index plus one.
            if (!grid) line = std::to_string(index + 1);
            else if (index < in.FlatnessHorizontalLines) line = "H" + std::to_string(index + 1);
            else line = "V" + std::to_string(index - in.FlatnessHorizontalLines + 1);
            // The line counts apply only to the grid method; otherwise the third text is empty and
            // clears its panel.
            s.Texts = {item("InfoNrOs", line), item("InfoMetPom", text(grid ? "InfoSiat" : "InfoKoper")),
                       grid ? text("InfoLiczOs") + ": H = " + std::to_string(in.FlatnessHorizontalLines) +
                               " / V = " + std::to_string(in.FlatnessVerticalLines)
                            : std::string()};
            s.Widths = Widths(cw, {6, 3});
            return s;
        }
        case pgFFT: {
            s.StatusBar = "FFTStatusBar";
            // The exponent comes from the settings, clamped there; a shift
            // past 62 bits would be undefined, so it is held below.
            const int exponent = std::clamp(in.FFTSamplesExponent, 0, 40);
            // The literal has to be long long: an int shift could not carry exponents up to 40.
            // The largest total, 2^40 times 128, is 2^47 and still fits.
            long long total = 1LL << exponent;
            // Both conditions are needed for the factor: exponent 10 gives 1024 samples, or 131072
            // with this head on link kind 0.
            if (in.ZnrHead && in.LinkKind == 0) total *= 128;
            // "0" stands in for the empty point text, so that before a run the panel reads "0 /
            // 1024" and not " / 1024".
            s.Texts = {item("InfoLiczPunkt", (hasCycles ? points : std::string("0")) + " / " + std::to_string(total)),
                       text(modes.FFTRunMode == 1 ? "InfoPomCiag" : "InfoPomPojed")};
            s.Widths = Widths(cw, {3});
            return s;
        }
        default: return std::nullopt;
    }
}

}  // namespace qmx
