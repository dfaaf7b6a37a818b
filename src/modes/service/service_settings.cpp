#include "modes/service/service_settings.h"

#include <cmath>
#include <map>

#include "core/measurement_mode.h"
#include "core/mode_operations.h"
#include "core/page_table.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

int RoundValue(double value) {
    // The default rounding mode rounds halves to even.
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return r > 0 ? 2147483647 : (r < 0 ? -2147483647 - 1 : 0);
    return static_cast<int>(r);
}

namespace {

// p1/p2 of a frame: the low 16 bits (a negative value is its two's complement).
int Word(int64_t v) { return static_cast<int>(static_cast<uint64_t>(v) & 0xFFFFu); }

}  // namespace

TServiceFrames MeteoOnFrames(bool wirelessMeteo) {
    TServiceFrames f;
    if (wirelessMeteo) f.push_back({kGroupMain, 121});
    f.push_back({kGroupMain, 70});
    return f;
}

TServiceFrames MeteoOffFrames() { return {{kGroupMain, 122}, {kGroupMain, 71}}; }

TServiceFrames ReadTableFrames(double table) { return {{kGroupTables, 9, Word(RoundValue(table))}}; }

TServiceFrames WriteTableFrames(double xPerf, double yPerf) {
    return {{kGroupTables, 8, Word(RoundValue(xPerf)), Word(RoundValue(yPerf))}};
}

TServiceFrames PreheatingFrames(double preheating) { return {{kGroupService, 6, Word(RoundValue(preheating))}}; }

TServiceFrames SetStateFrames(int stateIndex) {
    if (stateIndex < 0 || stateIndex > 5) return {};
    return {{kGroupService, 100, stateIndex}};
}

TServiceFrames PidFrames(double range, double timeConstant, double unitStep) {
    return {{kGroupService, 7, Word(RoundValue(range)),
             Word(static_cast<int64_t>(RoundValue(timeConstant)) * 256 + RoundValue(unitStep))}};
}

TServiceFrames StabilisationFrames(double level, double holdTime, double fork) {
    return {{kGroupService, 9, Word(RoundValue(level)),
             Word(static_cast<int64_t>(RoundValue(holdTime)) * 256 + RoundValue(fork))}};
}

TServiceFrames RegisterWriteFrames(double laser, double housing) {
    return {{kGroupService, 2, Word(RoundValue(laser)), Word(RoundValue(housing))}};
}

TServiceFrames EepromWriteFrames(double laser, double housing) {
    return {{kGroupService, 3, Word(RoundValue(laser)), Word(RoundValue(housing))}};
}

TServiceFrames IgnoreLevelFrames(bool checked) { return {{kGroupMain, checked ? 59 : 58}}; }

TServiceFrames VersionReadFrames() {
    return {{kGroupMain, 56}, {kGroupMain, 83}, {kGroupService, 44}, {kGroupService, 46}, {kGroupTables, 3}};
}

TServiceFrames HeadSerialFrames(double serial) {
    const int64_t n = RoundValue(serial);
    return {{kGroupMain, 80}, {kGroupMain, 57, Word(n >> 16), Word(n)}, {kGroupMain, 81}};
}

TServiceFrames ConverterSerialFrames(double serial) {
    const int64_t n = RoundValue(serial);
    return {{kGroupService, 45, Word(n >> 16), Word(n)}};
}

TServiceFrames ZnrOffsetFrames(double offset1, double offset2) {
    return {{kGroupMain, 165, Word(RoundValue(offset1)), Word(RoundValue(offset2))}};
}

TServiceFrames ZnrAmplitudeFrames(double ampl1, double ampl2) {
    return {{kGroupMain, 166, Word(RoundValue(ampl1)), Word(RoundValue(ampl2))}};
}

int32_t PhaseTenths(double phase) {
    // Truncated toward zero after taking off the binary representation's
    // error (a billionth), so a value typed with one decimal keeps its tenths.
    const double tenths = std::round(phase * 10.0 * 1e9) / 1e9;
    return static_cast<int32_t>(std::trunc(tenths));
}

TServiceFrames PhaseWriteFrames(double phase) { return {{kGroupMain, 182, Word(PhaseTenths(phase))}}; }

TServiceFrames VibrometerRangeFrames(int itemIndex) {
    if (itemIndex < 0 || itemIndex > 15) return {};
    return {{kGroupMain, 183, itemIndex}};
}

TServiceFrames VibrometerDeadTimeFrames(double value) { return {{kGroupMain, 184, Word(RoundValue(value))}}; }

TServiceFrames VibrometerThresholdFrames(double value) { return {{kGroupMain, 185, Word(RoundValue(value))}}; }

const std::array<const char*, 16>& VibrometerRangeItems() {
    static const std::array<const char*, 16> items = {
        "100 MHz", "50 MHz",  "25 MHz", "16,7 MHz", "12,5 MHz", "10 MHz",  "8,3 MHz", "7,1 MHz",
        "6,2 MHz", "5,5 MHz", "5  MHz", "4,5 MHz",  "4,1 MHz",  "3,8 MHz", "3,6 MHz", "3,3 MHz"};
    return items;
}

TServiceFrames FixedButtonFrames(const std::string& controlName) {
    static const std::map<std::string, TServiceFrames> buttons = {
        {"SerwisXYOnButton", {{kGroupMain, 88}}},
        {"SerwisXYOffButton", {{kGroupMain, 89}}},
        {"SerwisXYAutoOnButton", {{kGroupMain, 95}}},
        {"SerwisXYZAutoOnButton", {{kGroupMain, 95}}},
        {"SerwisXYAutoOffButton", {{kGroupMain, 96}}},
        {"SerwisXYZAutoOffButton", {{kGroupMain, 96}}},
        {"SerwisResetTableButton", {{kGroupTables, 7}}},
        {"btnSerwisCalibrateTableButton", {{kGroupTables, 10}}},
        {"SerwisXYZOnButton", {{kGroupMain, 93}}},
        {"SerwisXYZOffButton", {{kGroupMain, 94}}},
        {"SerwisADCGrzanieWstepneONButton", {{kGroupService, 5, 1}}},
        {"SerwisADCGrzanieWstepneOFFButton", {{kGroupService, 5, 0}}},
        {"SerwisADCCzytajButton", {{kGroupService, 8}}},
        {"SerwisADCRejestrEpromCzytajButton", {{kGroupService, 4}}},
        {"SerwisZNRWlaczButton", {{kGroupMain, 145}}},
        {"SerwisZNRWylaczButton", {{kGroupMain, 146}}},
        {"SerwisZNRReadButton", {{kGroupMain, 164}}},
        {"SerwisZNROdczytFazaButton", {{kGroupMain, 181}}},
    };
    const auto it = buttons.find(controlName);
    return it == buttons.end() ? TServiceFrames{} : it->second;
}

const std::array<const char*, 6>& ConverterStateItems() {
    static const std::array<const char*, 6> items = {"Start",
                                                     "Wygrzewanie wst\u0119pne",
                                                     "Grzanie lasera",
                                                     "W\u0142\u0105czona p\u0119tla stabilizacji",
                                                     "Stabilna praca - pomiar",
                                                     "Programowanie"};
    return items;
}

void ReturnFromServicePage(IModeOperations& ops, int pageBeforeService, bool reportSecondPage,
                           const std::function<void()>& showMenu, bool runOpen,
                           const std::function<void(int page)>& showAsLeft,
                           const std::function<void(int page)>& headStartedHere) {
    // An entry would start the page afresh over what it holds: a run's
    // next target, a cut run's stations, the results shown. The MPS page
    // always comes back: its set spans until its own Menu, which asks for
    // the axes measured and ends the multi-axis mode. A head started up on
    // this page (a reconnect made here) streams to no page yet: the page
    // comes back as left and the head is started for it as a reconnect made
    // on that page starts it, whatever the page holds.
    const bool restart = headStartedHere && pageBeforeService != pgMPS;
    if (showAsLeft && PageRow(pageBeforeService) &&
        (runOpen || restart || pageBeforeService == pgMPS || ops.Face(pageBeforeService).HasData())) {
        showAsLeft(pageBeforeService);
        if (restart) headStartedHere(pageBeforeService);
        return;
    }
    // The pages that hold no measurement give way to the menu.
    if (!PageRow(pageBeforeService) || pageBeforeService == pgMPS) {
        if (showMenu) showMenu();
        return;
    }
    // The positioning page comes back without restarting the data stream,
    // its report on the page of it that was shown.
    const bool enter = pageBeforeService == pgPositioning         ? false
                       : pageBeforeService == pgPositioningReport ? reportSecondPage
                                                                  : true;
    ops.Face(pageBeforeService).Enter(enter);
}

std::vector<std::string> MeteoTableLines(const TMeteoTablesView& tables,
                                         const std::function<std::string(const std::string&)>& text) {
    auto fixed = [](double v) { return FloatToStrF(v, TFloatFormat::ffFixed, 4, 2); };
    std::vector<std::string> lines;
    lines.push_back(text("InfoTabKalSens"));
    for (int i = 0; i < 4; ++i) {
        lines.push_back(text("InfoTemp") + "_" + std::to_string(i));
        for (const TMeteoTablePointView& p : tables.Resistance[i])
            lines.push_back(fixed(p.Y / 100.0) + "  " + fixed(p.X / 10.0));
        lines.push_back(" ");
    }
    lines.push_back("---");
    lines.push_back(text("InfoTabKalMet"));
    for (int i = 0; i < 6; ++i) {
        lines.push_back(i < 4 ? text("InfoTemp") + "_" + std::to_string(i) : text(i == 4 ? "InfoWilg" : "InfoCis"));
        for (const TMeteoTablePointView& p : tables.Adc[i])
            lines.push_back(std::to_string(p.X) + "  " + std::to_string(p.Y));
        lines.push_back(" ");
    }
    return lines;
}

}  // namespace qmx
