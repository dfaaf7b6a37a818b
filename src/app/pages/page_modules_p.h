// How the main window builds its notebook pages: one module per page (or
// per family of pages that share a window), each in its own file here. The
// window walks the module table at each stage of its making and again, in
// reverse, when the objects a module was made with go. A module reaches the
// window through TPageWiring, the window's one friend for page wiring; what
// a page asks of the window later goes through IPageHost.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace qmx {

class TMainForm;
class TApplication;
class TLanguage;
class TChartAxis;
class TAxisScalingDialog;
struct TMainFields;
struct TUnitSettings;
struct TPositioningPageContext;

// When a module's pages are made; the stages come in this order.
enum class TPageStage : uint8_t {
    Window,  // with the window, before the service page and the window's page controls
    AfterControls,  // with the window, after the controls of it the pages use (status bars)
    Collections,  // with the collections at start-up, after the sampling handlers
    FlatnessSeries,  // with the flatness map's line series
};

struct TPageModule {
    // The notebook pages it builds and whose faces it registers.
    std::span<const int> Pages;
    TPageStage Stage = TPageStage::Window;
    void (*Create)(TMainForm&) = nullptr;
    // Let go when the objects of FreeWith go (nullptr: lives with the window).
    TPageStage FreeWith = TPageStage::Window;
    void (*Free)(TMainForm&) = nullptr;
    // Made on the first visit of one of its pages, not at its stage (the
    // stage is then the earliest it can be made, and none can be made once
    // the objects of FreeWith have gone).
    bool OnFirstVisit = false;
    // Made on a visit: what the later steps of start-up give its pages
    // (nullptr: nothing beyond what every page made late is given).
    void (*Late)(TMainForm&) = nullptr;
    // Made on a visit: what it wires at its stage all the same (the window's
    // items that reach its pages, asking for them).
    void (*Wire)(TMainForm&) = nullptr;
    // Made on a visit: whether Create made its pages (nullptr: its first
    // page has its face by then).
    bool (*Made)(const TMainForm&) = nullptr;
    // Made on a visit: the pages whose windows it is made over, made first.
    std::span<const int> MadeAfter;
};

// Every page module, in the order of their making.
std::span<const TPageModule> PageModules();
// The module of a page made on its first visit (nullptr: none).
const TPageModule* ModuleMadeOnFirstVisit(int page);
// Makes the modules of a stage, in table order, but those made on a visit.
void CreatePages(TMainForm& form, TPageStage stage);
// Lets go of the modules freed with a stage, in reverse table order.
void FreePages(TMainForm& form, TPageStage freeWith);
// Whether a module made on a visit can be made now: its stage has come and
// the objects it is freed with are still there.
bool ModuleCanBeMade(const TMainForm& form, const TPageModule& module);

struct TAxisScalingInputs {
    TApplication* Application;
    TLanguage& Language;
    TMainFields& Fields;
    std::function<TUnitSettings()> Units;
};

// The axis scaling dialog on a chart's vertical axis (velocity: in the
// velocity unit), made on first use and kept in `dialog`; true when applied.
bool ShowYAxisScaling(std::shared_ptr<TAxisScalingDialog>& dialog, const TAxisScalingInputs& in, TChartAxis& axis,
                      bool velocity, bool& autoMaximum, bool& autoMinimum);

// The modules' access to the window they wire.
class TPageWiring {
public:
    // The sampling handlers of the velocity, straightness, FFT and dynamic
    // pages, made with the collections before the pages of that stage.
    static void CreateSampling(TMainForm& mf);
    // The readout page, made on its first visit; what reaches it from
    // start-up on is wired with the window and waits for it.
    static void WireReadout(TMainForm& mf);
    static void CreateReadout(TMainForm& mf);
    static void LateReadout(TMainForm& mf);
    // The sign "+"/"-" chosen on another page: the readout's, with or
    // without its window.
    static void SetReadoutSign(TMainForm& mf, bool minus);
    static void CreateVelocity(TMainForm& mf);
    static void WireVelocity(TMainForm& mf);
    static void LateVelocity(TMainForm& mf);
    static void CreateSampled(TMainForm& mf);
    static void DropSampledRuns(TMainForm& mf);
    // The FFT and dynamic pages made by now show the sampling handlers' runs.
    static void AttachSampledViews(TMainForm& mf);
    static void CreatePositioning(TMainForm& mf);
    // What page 3's window is made over, made at its stage all the same: the
    // head start and the rotary table link (the readout page's too).
    static void WirePositioning(TMainForm& mf);
    static void LatePositioning(TMainForm& mf);
    static void FreePositioning(TMainForm& mf);
    // The 1D/3D list's choice (runs no handler); before page 3 is made it
    // waits for the list.
    static void ShowPositioningType(TMainForm& mf, int index);
    static void CreateStraightness(TMainForm& mf);
    static void FreeStraightness(TMainForm& mf);
    static void CreatePositioningResults(TMainForm& mf);
    static void FreePositioningResults(TMainForm& mf);
    static void LatePositioningResults(TMainForm& mf);
    static void CreateMPS(TMainForm& mf);
    static void FreeMPS(TMainForm& mf);
    static void CreateFlatness(TMainForm& mf);
    static void FreeFlatness(TMainForm& mf);
    // A page made late with controls the units and precision set.
    static void LateUnitsPage(TMainForm& mf);
    static void WireFlatness(TMainForm& mf);
    // The service page with its tools' tabs, and what start-up gave it.
    static void WireService(TMainForm& mf);
    static void CreateService(TMainForm& mf);
    static void LateService(TMainForm& mf);
    static bool ServiceMade(const TMainForm& mf);
    // The stages come and gone, as CreatePages and FreePages walk them.
    static void StageReached(TMainForm& mf, TPageStage stage);
    static void StageFreed(TMainForm& mf, TPageStage stage);
    static bool StageOpen(const TMainForm& mf, TPageStage stage, TPageStage freeWith);

private:
    static void WireSpreadsheetTransfer(TMainForm& mf);
    // The positioning page's return into the MPS axis in force.
    static void WireMPSReturn(TMainForm& mf, TPositioningPageContext& c);
    static void CreateFlatnessSeries(TMainForm& mf);
    static void FreeFlatnessSeries(TMainForm& mf);
};

}  // namespace qmx
