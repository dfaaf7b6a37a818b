#include "app/pages/page_modules_p.h"

#include <algorithm>
#include <array>
#include <ranges>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/main_pages.h"
#include "platform/controls/notebook.h"
#include "modes/pages/common/axis_scaling_form.h"

namespace qmx {

namespace {

constexpr int kReadoutModulePages[]{pgReadout};
constexpr int kVelocityModulePages[]{pgVelocity};
constexpr int kSampledModulePages[]{pgFFT, pgDynamic};
constexpr int kPositioningModulePages[]{pgPositioning};
constexpr int kStraightnessModulePages[]{pgStraightness, pgStraightness3D, pgStraightnessTable};
constexpr int kPositioningResultsModulePages[]{pgPositioningReport, pgPositioningTable};
constexpr int kMPSModulePages[]{pgMPS};
constexpr int kFlatnessModulePages[]{pgFlatness};
constexpr int kServiceModulePages[]{pgService};

using S = TPageStage;
using W = TPageWiring;

// The readout page and the service page (with its tools' tabs) are made on
// their first visits; the service replies that reach the readout page's
// controls wait for them. Velocity, FFT and dynamic use the window's status
// bars, so they follow them. The FFT and dynamic runs
// are the sampling handlers': they are dropped with the collections. The
// positioning result pages read page 3 and MPS returns into it, so they
// come after it (and go before it); made on a visit, they have it made first.
const std::array kPageModules{
    TPageModule{kReadoutModulePages, S::Window, &W::CreateReadout, S::Window, nullptr, true, &W::LateReadout,
                &W::WireReadout},
    TPageModule{kServiceModulePages, S::Window, &W::CreateService, S::Window, nullptr, true, &W::LateService,
                &W::WireService, &W::ServiceMade},
    TPageModule{kVelocityModulePages, S::AfterControls, &W::CreateVelocity, S::Window, nullptr, true, &W::LateVelocity,
                &W::WireVelocity},
    TPageModule{kSampledModulePages, S::AfterControls, &W::CreateSampled, S::Collections, &W::DropSampledRuns, true,
                &W::AttachSampledViews},
    TPageModule{kPositioningModulePages, S::Collections, &W::CreatePositioning, S::Collections, &W::FreePositioning,
                true, &W::LatePositioning, &W::WirePositioning},
    TPageModule{kStraightnessModulePages, S::Collections, &W::CreateStraightness, S::Collections,
                &W::FreeStraightness, true, &W::LateUnitsPage},
    TPageModule{kPositioningResultsModulePages, S::Collections, &W::CreatePositioningResults, S::Collections,
                &W::FreePositioningResults, true, &W::LatePositioningResults, nullptr, nullptr, kPositioningModulePages},
    TPageModule{kMPSModulePages, S::Collections, &W::CreateMPS, S::Collections, &W::FreeMPS, true},
    TPageModule{kFlatnessModulePages, S::FlatnessSeries, &W::CreateFlatness, S::FlatnessSeries, &W::FreeFlatness, true,
                nullptr, &W::WireFlatness},
};

}  // namespace

std::span<const TPageModule> PageModules() { return kPageModules; }

const TPageModule* ModuleMadeOnFirstVisit(int page) {
    for (const TPageModule& m : kPageModules)
        if (m.OnFirstVisit && std::ranges::find(m.Pages, page) != m.Pages.end()) return &m;
    return nullptr;
}

void CreatePages(TMainForm& form, TPageStage stage) {
    TPageWiring::StageReached(form, stage);
    for (const TPageModule& m : kPageModules)
        if (m.Stage != stage) continue;
        else if (!m.OnFirstVisit && m.Create) m.Create(form);
        else if (m.OnFirstVisit && m.Wire) m.Wire(form);
}

void FreePages(TMainForm& form, TPageStage freeWith) {
    TPageWiring::StageFreed(form, freeWith);
    for (const TPageModule& m : std::views::reverse(kPageModules))
        if (m.FreeWith == freeWith && m.Free) m.Free(form);
}

void TPageWiring::LateUnitsPage(TMainForm& mf) {
    if (mf.shell_.Settings.OnApplyUnits) mf.ApplyUnitsAndPrecision();
}

bool ModuleCanBeMade(const TMainForm& form, const TPageModule& module) {
    return TPageWiring::StageOpen(form, module.Stage, module.FreeWith);
}

void TPageWiring::StageReached(TMainForm& mf, TPageStage stage) {
    mf.stagesReached_[static_cast<size_t>(stage)] = true;
    // The size the stage's pages were made at: a page made later is made
    // at it, so its anchored controls keep their distances as if made then.
    for (const TPageModule& m : kPageModules)
        if (m.Stage == stage && m.OnFirstVisit)
            for (const int page : m.Pages) {
                const TWinControl* p = mf.MainNotebook->Page(page);
                mf.pageSizesAtStage_[static_cast<size_t>(page)] = {p->GetWidth(), p->GetHeight()};
            }
}

void TPageWiring::StageFreed(TMainForm& mf, TPageStage stage) { mf.stagesFreed_[static_cast<size_t>(stage)] = true; }

bool TPageWiring::StageOpen(const TMainForm& mf, TPageStage stage, TPageStage freeWith) {
    // The window's own stage is never freed while the window is there.
    return mf.stagesReached_[static_cast<size_t>(stage)] &&
           (freeWith == TPageStage::Window || !mf.stagesFreed_[static_cast<size_t>(freeWith)]);
}

bool ShowYAxisScaling(std::shared_ptr<TAxisScalingDialog>& dialog, const TAxisScalingInputs& in, TChartAxis& axis,
                      bool velocity, bool& autoMaximum, bool& autoMinimum) {
    if (!dialog) {
        if (!in.Application) return false;
        dialog = std::make_shared<TAxisScalingDialog>(
            TAxisScalingContext{*in.Application, in.Language, in.Fields, in.Units});
    }
    return dialog->ShowAxisScalingForm(axis, 1, velocity, autoMaximum, autoMinimum);
}

}  // namespace qmx
