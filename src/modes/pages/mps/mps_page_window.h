// The multi-axis positioning page's window (page 14): the axis choice (a
// chart of three arrows, three labels and three radio buttons), "Pomiar",
// "Menu", preview and print, the 3D chart of the volume's surfaces with its
// hover label, and the memo. A thin window over TMPSPage on the main
// window's TMPSRun; the surfaces come from TMPSVolumeMap over the same run,
// and the chart step copies them into the 3D series. Window thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/followed_series.h"
#include "core/measurement_file.h"
#include "core/units.h"
#include "modes/run/mps/mps_page.h"

namespace qmx {

class IPageHost;
class TArrowSeries;
class TButton;
class TChart;
class TLabel;
class TMemo;
class TMessageBoxes;
class TMPSVolumeMap;
class TPanel;
class TPoint3DSeries;
class TRadioButton;
class TWinControl;

struct TMPSWindowInputs {
    std::function<TChart*(TWinControl& parent, const char* name)> MakeChart;
    std::function<TUnitSettings()> Units;
    std::function<bool()> ForwardOnly;  // the set was measured forward only
    std::function<std::string()> FileName;
    std::function<bool()> ZnrHead;
    std::function<void()> DeviceStateZero;
    std::function<void()> ReadoutButtonClick;
    std::function<TLinkCondition()> LinkCondition;
    std::function<bool()> Save;  // true when the files were written now
    std::function<void(TRecentList, const std::string&)> AddRecentFile;
    std::function<void()> ClearFileName;
    std::function<void(bool threeAxis)> SetPositioningType;
    std::function<void(const TPunkt& targets)> SetTargets;
    std::function<void()> ProcessMessages;
};

class TMPSPageWindow final : public IMPSPageView {
public:
    TMPSPageWindow(IPageHost& host, TWinControl& page, TMeasurementFileContext& files, TMPSRun& run,
                   TMPSWindowInputs inputs);
    ~TMPSPageWindow() override;

    TMPSPage& Logic() { return *logic_; }
    const TMPSVolumeMap& Map() const { return *map_; }
    const TMPSView3D& View() const { return mouse_.View; }
    // The hover over the 3D chart at (x, y) (the mouse-move handler's work).
    void HoverAt(int x, int y);

    // ---- IMPSPageView ----
    std::string Text(std::string_view key) const override;
    void ShowPage() override;
    void ShowMainMenu() override;
    void SetCaption(const std::string& caption) override;
    void SetPrintEnabled(bool enabled) override;
    void ShowAxisChoice(int n) override;
    void ResetCharts() override;
    void ResetHoverDepth() override {}
    void DrawSurfaces() override;
    void ClearResult() override;
    void ProcessMessages() override;
    void ApplyUnitsAndPrecision() override;
    void UpdateMenus() override;
    void UpdateStatusInfo() override;
    TModalResult MessageBox(const std::string& text, const std::string& caption, TMsgButtons buttons,
                            TMsgIcon icon) override;

    TPanel* MPSPanel = nullptr;
    TChart* MPSWyborOsiChart = nullptr;
    // Followed, as Series: the chart editor may delete them or change their
    // type.
    std::array<TFollowedSeries, 3> Arrows;
    std::array<TLabel*, 3> AxisLabels{};
    std::array<TRadioButton*, 3> AxisRadioButtons{};
    TButton* MPSPomiarButton = nullptr;
    TButton* MPSMenuButton = nullptr;
    TButton* MPSPodgladButton = nullptr;
    TButton* MPSDrukujButton = nullptr;
    TChart* MPSChart = nullptr;
    // Forward near and far, backward near and far, the worst pair.
    std::array<TFollowedSeries, 5> Series;
    TLabel* MPSWykresWspolrzedneLabel = nullptr;
    TMemo* Memo1 = nullptr;

    // The result the memo shows, as "name: value" texts for the print: the
    // largest distance error in the deviation unit it was computed in.
    std::vector<std::string> ResultTexts() const;

private:
    void Print(TReportOutput output);
    void ApplyView();

    IPageHost& host_;
    TMPSWindowInputs in_;
    std::unique_ptr<TMessageBoxes> boxes_;
    std::unique_ptr<TMPSVolumeMap> map_;
    std::unique_ptr<TMPSPage> logic_;
    TMPSChartMouse mouse_;
    TMPSDragButton drag_ = TMPSDragButton::None;
};

}  // namespace qmx
