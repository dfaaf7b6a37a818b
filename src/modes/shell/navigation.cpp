#include "modes/shell/navigation.h"

#include <array>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/measurement_mode.h"
#include "core/mode_operations.h"
#include "core/page_table.h"

namespace qmx {

bool OpenMeasurementFileOnPage(IModeOperations& ops, TMeasurementFileMode mode, const std::string& path) {
    if (mode == TMeasurementFileMode::None) return false;
    const auto row = FileRowOfExtension(path);
    if (!row) return false;
    ops.ModeButtonClick(row->Button);
    return ops.Face(row->Page).ReadFile(path, false);
}

namespace {

void Reenter(IModeOperations& ops, const TPageRow& row, bool rotaryMode) {
    switch (row.Reentry) {
        case TReentry::None: break;
        case TReentry::ModeButton:
            if (const auto button = FamilyButton(row.Page, rotaryMode)) ops.ModeButtonClick(*button);
            break;
        case TReentry::Enter: ops.Face(row.Page).Enter(true); break;
        case TReentry::EnterShown: ops.Face(row.Page).Enter(false); break;
        case TReentry::FreshRun: ops.Face(row.Page).Reapply(true); break;
    }
}

}  // namespace

void ReenterCurrentMode(IModeOperations& ops, int page, bool rotaryMode) {
    if (const TPageRow* row = PageRow(page)) Reenter(ops, *row, rotaryMode);
}

namespace {

// The entries that throw the page's run away: its mode button (a new run of
// the mode) and the fresh run of a method change. The others show again
// what the page holds.
bool EntryClearsRun(TReentry reentry) { return reentry == TReentry::ModeButton || reentry == TReentry::FreshRun; }

}  // namespace

bool MayReenterCurrentMode(IModeOperations& ops, const TMainState& state, int page,
                           const std::function<bool()>& confirmLeave, const std::function<void()>& returnToMPSSet) {
    const TPageRow* row = PageRow(page);
    if (!row || row->Reentry == TReentry::None) return true;
    // Every entry restarts the head under the page: a run open is left.
    if (confirmLeave && !confirmLeave()) return false;
    // A fresh positioning run would drop the axis, or its own save question
    // write it as a run of no set.
    if (state.Modes.MPSMode && row->Family == pgPositioning && returnToMPSSet) {
        returnToMPSSet();
        return false;
    }
    if (!EntryClearsRun(row->Reentry)) return true;
    // The line of a flatness-family run is the family's to save.
    const int runPage = RunPageOf(page, state.Fields.FlatnessLineMode, state.Modes.FlatnessPageMode);
    return ops.QuerySave(CloseQueryForPage(runPage));
}

int OpenServicePage(TMainFields& fields, int currentPage, const std::function<bool()>& confirmLeave) {
    if (currentPage == pgService) return pgService;
    if (confirmLeave && !confirmLeave()) return currentPage;
    fields.PageBeforeService = currentPage;
    return pgService;
}

int PageHoldingRun(int shownPage, int pageBeforeService) {
    return shownPage == pgService ? pageBeforeService : shownPage;
}

TCloseQuery CloseQueryOfProgram(int shownPage, const TMainState& state) {
    const TCloseQuery mode = CloseQueryForPage(RunPageOf(PageHoldingRun(shownPage, state.Fields.PageBeforeService),
                                                         state.Fields.FlatnessLineMode, state.Modes.FlatnessPageMode));
    return mode == TCloseQuery::None && state.Modes.MPSMode ? TCloseQuery::MPS : mode;
}

bool IsGuardedPage(int page) { return page == pgService; }

TStartPage StartPageAfterStartup(int requested) {
    // Page 13 is an empty page that nothing leads to.
    if (requested < 0 || requested >= kMainPageCount || requested == pgParallelism) return {pgMenu, false};
    if (IsGuardedPage(requested)) return {pgMenu, true};
    return {requested, false};
}

bool EnterPageAsTheMenusDo(IModeOperations& ops, int page) {
    const TPageRow* row = PageRow(page);
    if (!row) return false;
    const auto button = FamilyButton(page, /*rotaryMode=*/false);
    if (!button) return false;
    ops.ModeButtonClick(*button);
    // A result page of a family: its own entry after the family's button.
    if (row->Page != row->Family) Reenter(ops, *row, false);
    return true;
}

// ---- mode buttons, captions and the way back to the menu page ----------------

namespace {

// MeasurementKind of a straightness run, by StraightnessMethod: angular and
// pitch/yaw measure angles, Wollaston optics deviations, 3D distances.
uint8_t StraightnessKind(uint8_t method) {
    switch (method) {
        case 1: return 4;
        case 2: return 0;
        default: return 3;
    }
}

constexpr std::array<const char*, 4> kPositioningMethodKeys = {"InfoLin", "InfoPiel1", "InfoPiel2", "InfoPiel3"};
constexpr std::array<const char*, 4> kStraightnessMethodKeys = {"InfoKatowa", "InfoWoll", "Info3D", "InfoPitch"};

const char* MethodKey(const std::array<const char*, 4>& keys, uint8_t method) {
    return method < keys.size() ? keys[method] : "";
}

// The file part of a full name; "untitled" without one.
std::string FilePart(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("/\\");
    const std::string part = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return part.empty() ? "untitled" : part;
}

constexpr TPageMenuButton kPageMenuButtons[] = {
    {pgReadout, "LinioweMenuButton"},
    {pgPositioning, "PozycjonowaniePomiarMenuButton"},
    {pgPositioningReport, "PozycjonowanieRaportPrzegladanieMenuButton"},
    {pgVelocity, "PredkoscPomiarMenuButton"},
    {pgStraightness, "ProstoliniowoscPomiarMenuButton"},
    {pgFlatness, "MapaPlaskosciMenuButton"},
    {pgFFT, "FFTPomiarMenuButton"},
    {pgMPS, "MPSMenuButton"},
    {pgDynamic, "DynamicPomiarMenuButton"},
};

}  // namespace

void SetUpModeButton(TMainState& state, TModeButton button) {
    TModeGlobals& m = state.Modes;
    TMainFields& f = state.Fields;
    m.Run.Set(false);
    switch (button) {
        case TModeButton::Readout:
            // The readout's type list decides the quantity; the mode starts
            // at its first entry, the distance.
            m.MeasurementKind.Set(0);
            m.RotaryMode.Set(false);
            break;
        case TModeButton::Positioning:
            // A rotary run not left through its Menu button still measures angles.
            m.MeasurementKind.Set(m.RotaryMode ? 3 : 0);
            break;
        case TModeButton::Rotary:
            m.MeasurementKind.Set(3);
            m.RotaryMode.Set(true);
            break;
        case TModeButton::PitchYaw: m.StraightnessMethod = 3; [[fallthrough]];
        case TModeButton::Straightness:
            f.FlatnessLineMode = false;
            m.MeasurementKind.Set(StraightnessKind(m.StraightnessMethod));
            break;
        case TModeButton::Velocity: m.MeasurementKind.Set(2); break;
        case TModeButton::FlatnessMap:
            f.FlatnessLineMode = true;
            m.StraightnessMethod = 0;
            m.MeasurementKind.Set(3);
            m.FlatnessPageMode = 0;
            f.CurrentCycleIndex = 0;
            break;
        case TModeButton::Parallelism:
        case TModeButton::Squareness:
            f.FlatnessLineMode = true;
            m.FlatnessPageMode = button == TModeButton::Parallelism ? 1 : 2;
            // Wollaston optics stay chosen; anything else measures in 3D.
            if (m.StraightnessMethod != 1) {
                m.MeasurementKind.Set(0);
                m.StraightnessMethod = 2;
            }
            f.CurrentCycleIndex = 0;
            break;
        case TModeButton::FFT:
        case TModeButton::Circularity:
        case TModeButton::Dynamic:
        case TModeButton::MPS: break;
    }
    // A mode button starts the mode afresh: the held run is the new one's,
    // of the kind just set up; only the positioning family measures angles
    // of a rotary table.
    const bool rotaryFamily = button == TModeButton::Positioning || button == TModeButton::Rotary;
    m.FreshRun({rotaryFamily && m.RotaryMode});
}

std::string ModePageCaption(int page, const TModeGlobals& modes, const std::string& fileName,
                            const std::function<std::string(const char*)>& text, bool results,
                            std::optional<uint8_t> heldMethod) {
    const std::string positioning = text(modes.RotaryMode ? "CapRotary" : "CapPoz");
    auto method = [&](const char* key) { return " - " + text("InfoMetPom") + ": " + text(key); };
    const std::string file = " - " + FilePart(fileName);
    switch (page) {
        case pgReadout: return text("CapPomLiniow");
        case pgPositioning:
            return positioning + method(MethodKey(kPositioningMethodKeys, heldMethod.value_or(modes.PositioningMethod)));
        case pgPositioningReport:
        case pgPositioningTable: return positioning + file;
        case pgVelocity: return text("CapPomPred") + (results ? file : "");
        case pgStraightness:
            return text("CapProsto") +
                method(MethodKey(kStraightnessMethodKeys, heldMethod.value_or(modes.StraightnessMethod)));
        case pgStraightness3D:
        case pgStraightnessTable: return text("CapProsto") + file;
        case pgFlatness:
            return text(modes.FlatnessPageMode == 1       ? "CapRownolegl"
                            : modes.FlatnessPageMode == 2 ? "CapProstopadl"
                                                          : "CapMapPlas") +
                file;
        case pgFFT: return text("CapFFT") + (results ? file : "");
        case pgMPS: return text("CapMPS") + file;
        case pgDynamic: return text("CapDynamic") + (results ? file : "");
        default: return {};
    }
}

std::string FamilyPageCaption(int page, const TModeGlobals& modes, bool znrHead, const std::string& fileName,
                              const std::function<std::string(const char*)>& text, bool results,
                              std::optional<uint8_t> heldMethod) {
    const std::string mode = ModePageCaption(page, modes, fileName, text, results, heldMethod);
    if (mode.empty()) return {};
    return text(znrHead ? "CapKalvimorZNR" : "CapKalvimor") + " - " + mode;
}

bool CaptionNamesFile(const std::string& caption, const std::string& fileName) {
    const std::string tail = " - " + FilePart(fileName);
    return caption.size() >= tail.size() && caption.compare(caption.size() - tail.size(), tail.size(), tail) == 0;
}

std::string CaptionFollowingFile(const std::string& caption, const std::string& before, const std::string& after) {
    if (!CaptionNamesFile(caption, before)) return caption;
    return caption.substr(0, caption.size() - (" - " + FilePart(before)).size()) + " - " + FilePart(after);
}

std::span<const TPageMenuButton> PageMenuButtons() { return kPageMenuButtons; }

bool LeaveForMenu(int page, TModeGlobals& modes, IModeOperations& ops, const std::function<bool()>& confirmLeave) {
    // A run open first (confirmLeave finishes it when left), then the
    // mode's unsaved data, which then hold the finished run.
    auto allowed = [&](TCloseQuery mode) { return confirmLeave() && ops.QuerySave(mode); };
    switch (page) {
        case pgReadout:
            // The recorder's recording: its rows stay with its own window.
            if (!confirmLeave()) return false;
            modes.RotaryMode.Set(false);
            return true;
        case pgPositioning:
        case pgPositioningReport:
            if (!allowed(TCloseQuery::Positioning)) return false;
            modes.RotaryMode.Set(false);
            return true;
        case pgVelocity: return allowed(TCloseQuery::Velocity);
        case pgStraightness: return allowed(TCloseQuery::Straightness);
        case pgFlatness:
            if (!allowed(TCloseQuery::Flatness)) return false;
            // No flatness-family measurement is active any more.
            modes.FlatnessPageMode = 3;
            return true;
        case pgFFT:
            if (!allowed(TCloseQuery::FFT)) return false;
            modes.CircularityMode = false;
            return true;
        case pgMPS: return ops.QuerySave(TCloseQuery::MPS);
        case pgDynamic: return allowed(TCloseQuery::Dynamic);
        default: return false;
    }
}

}  // namespace qmx
