// The part the FFT and dynamic windows share: the sampled page view's
// measuring controls and host services, and the sampling view's error box,
// beep, message pump and counter bar. The window hands over the services
// before it builds its controls, and the controls after; the rest of
// both views stays its own.
// Window thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modes/run/common/sampled_run_files.h"

namespace qmx {

class IPageHost;
class THeadLink;
class TMessageBoxes;
class TPanel;
class TButton;
class TLabel;
class TGradientProgressBar;
class TChart;

struct TSampledPageServices {
    IPageHost* Host = nullptr;
    THeadLink* Link = nullptr;
    TMessageBoxes* Boxes = nullptr;
    int Page = 0;  // for the results caption
    std::function<void()> ForgetFileName;
    std::function<void()> ProcessMessages;
};

// The services of a window context with Host, Link, ForgetFileName and
// ProcessMessages (the FFT and dynamic windows' contexts).
template <class Context>
TSampledPageServices SampledServicesOf(Context& ctx, TMessageBoxes& boxes, int page) {
    return {&ctx.Host, &ctx.Link, &boxes, page, ctx.ForgetFileName, ctx.ProcessMessages};
}

struct TSampledPageControls {
    TPanel* Display = nullptr;
    TButton* Start = nullptr;
    TLabel* Message = nullptr;
    TGradientProgressBar* CountBar = nullptr;
    std::vector<TChart*> BarCharts;  // the charts that take the measuring bar
    TButton* Preview = nullptr;
    TButton* Print = nullptr;
};

// View: the page's view (an ISampledPageView); SamplingView: the page's
// sampling view (an ISamplingPage with SetCountBarMaximum). Instantiated for
// the FFT and the dynamic page.
template <class View, class SamplingView>
class TSampledPageWindow : public View, public SamplingView {
public:
    // ---- ISampledPageView ----
    std::string Text(std::string_view key) const override;
    void UpdateResultsCaption() override;
    void ShowDisplayPanel(bool visible) override;
    void ShowStartButton(bool visible) override;
    void SetStartCaption(const std::string& caption) override;
    void SetMessage(const std::string& text, bool visible) override;
    void SetCountBarPosition(int position) override;
    void AttachMeasuringBar(bool attached) override;
    void ApplyUnitsAndPrecision() override;
    void RestartSignal() override;
    void UpdateMenus() override;
    void UpdateStatusInfo() override;
    void StampMeasurementHeader() override;
    bool ConfirmLeaveMeasurement() override;
    void ShowMainMenu() override;
    bool SaveDialog() override;
    void SetFileName(const std::string& name) override;
    void EnablePrintButtons(bool enabled) override;
    void MeasuringBarReset() override;

    // ---- the sampling view ----
    void ShowFormattedError(std::string_view key, int arg) override;
    void DefaultBeep() override;
    void ProcessMessages() override;
    void SetCountBarMaximum(int maximum) override;

protected:
    // The run file's context over the host's current header (a read file's
    // header goes into it).
    TSampledFileContext RunFileContext() const;
    // The text export's: the current header's block, the language texts and
    // the units in force.
    TSampledExportContext RunExportContext(const TUnitSettings& units) const;
    void SetSampledServices(TSampledPageServices services) { services_ = std::move(services); }
    void SetSampledControls(TSampledPageControls controls) { controls_ = std::move(controls); }

private:
    TSampledPageServices services_;
    TSampledPageControls controls_;
};

}  // namespace qmx
