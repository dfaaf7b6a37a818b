#include "modes/shell/navigation.h"

#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/mode_operations.h"

namespace qmx {

bool OpenMeasurementFileOnPage(IModeOperations& ops, TMeasurementFileMode mode, const std::string& path) {
    using M = TMeasurementFileMode;
    auto open = [&ops](TModeButton button, auto reader) {
        ops.ModeButtonClick(button);
        return reader();
    };
    switch (mode) {
        case M::Positioning:
            return open(TModeButton::Positioning, [&] { return ops.ReadPositioningFile(path, false); });
        case M::Rotary:
            return open(TModeButton::Rotary, [&] { return ops.ReadPositioningFile(path, false); });
        case M::Velocity:
            return open(TModeButton::Velocity, [&] { return ops.ReadVelocityFile(path); });
        case M::Straightness:
            return open(TModeButton::Straightness, [&] { return ops.ReadStraightnessFile(path); });
        case M::FlatnessMap:
            return open(TModeButton::FlatnessMap, [&] { return ops.ReadFlatnessFile(path); });
        case M::Parallelism:
            return open(TModeButton::Parallelism, [&] { return ops.ReadFlatnessFile(path); });
        case M::Squareness:
            return open(TModeButton::Squareness, [&] { return ops.ReadFlatnessFile(path); });
        case M::Fft:
            return open(TModeButton::FFT, [&] { return ops.ReadFFTFile(path); });
        case M::Dynamic:
            return open(TModeButton::Dynamic, [&] { return ops.ReadDynamicFile(path); });
        case M::None:
            break;
    }
    return false;
}

void ReenterCurrentMode(IModeOperations& ops, int page, bool rotaryMode) {
    switch (page) {
        case pgReadout: ops.ShowReadoutPage(); break;
        case pgPositioning: ops.ModeButtonClick(rotaryMode ? TModeButton::Rotary : TModeButton::Positioning); break;
        case pgPositioningReport: ops.ShowPositioningReportPage(false); break;
        case pgPositioningTable: ops.ShowPositioningTablePage(); break;
        case pgVelocity: ops.ModeButtonClick(TModeButton::Velocity); break;
        case pgStraightness: ops.PrepareStraightnessRun(); break;
        case pgStraightness3D: ops.ShowStraightness3DPage(); break;
        case pgStraightnessTable: ops.ShowStraightnessTablePage(); break;
        case pgFlatness: ops.ShowFlatnessPage(true); break;
        case pgFFT: ops.ShowFFTPage(); break;
        case pgMPS: ops.ShowMPSPage(true); break;
        case pgDynamic: ops.ShowDynamicPage(); break;
        default: break;
    }
}

int OpenServicePage(TMainFields& fields, int currentPage) {
    if (currentPage != pgService) fields.PageBeforeService = currentPage;
    return pgService;
}

bool IsGuardedPage(int page) { return page == pgService; }

TStartPage StartPageAfterStartup(int requested) {
    if (requested < 0 || requested >= kMainPageCount) return {pgMenu, false};
    if (IsGuardedPage(requested)) return {pgMenu, true};
    return {requested, false};
}

}  // namespace qmx
