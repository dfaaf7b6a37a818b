// The velocity page's window (page 6 of the main notebook): its controls
// under the names of the page's layout, owned by the main window; the view
// the window-free page logic drives, the page's face for the main window and
// the view of the velocity sampling (live samples, the run's end). The run
// is made once the window's collections exist. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/measurement_mode.h"
#include "modes/run/common/head_start_link.h"
#include "charts/engine/followed_series.h"
#include "modes/run/velocity/velocity_page.h"
#include "modes/sampling/sampling_view.h"

namespace qmx {

class IPageHost;
class IClock;
class THeadLink;
class TWinControl;
class TNotebook;
class TDisplay;
class TLabel;
class TButton;
class TSpeedButton;
class TUpDown;
class TPanel;
class TChart;
class TChartAxis;
class TLineSeries;
class TStringGrid;
class TPopupMenu;
class TMenuItem;
class TMessageBoxes;
struct TSettingsValues;

struct TVelocityWindowContext {
    IPageHost& Host;
    THeadLink& Link;
    IClock& Clock;
    TSettingsValues& Settings;
    TWinControl& Page;
    std::function<TChart*(TWinControl& parent, const char* name)> MakeChart;
    // The main menu's "&Tabela wartości" and "&Prędkość średnia" ticks.
    std::function<bool()> TableChecked;
    std::function<bool()> MeanChecked;
    // The open file's name, forgetting it, the velocity recent list.
    std::function<std::string()> FileName;
    std::function<void()> ForgetFileName;
    std::function<void(const std::string&)> AddRecentFile;
    // The readout's zero (its face).
    std::function<void()> ZeroCounter;
    // Lets the window system run pending messages.
    std::function<void()> ProcessMessages;
    // The axis scaling dialog on an axis with its automatic pair (true when
    // applied), and the readout's sign handler (minus: the "-" button).
    std::function<bool(TChartAxis& axis, bool velocity, bool& autoMaximum, bool& autoMinimum)> AxisDialog;
    std::function<void(bool minus)> SignClick;
};

class TVelocityPageWindow final : public IMeasurementMode,
                                  public IVelocityView,
                                  public IVelocitySamplingView,
                                  public IDelayedProgressView {
public:
    explicit TVelocityPageWindow(TVelocityWindowContext context);
    ~TVelocityPageWindow() override;
    TVelocityPageWindow(const TVelocityPageWindow&) = delete;
    TVelocityPageWindow& operator=(const TVelocityPageWindow&) = delete;

    // The page logic (made with the run on first use).
    TVelocityPage& Logic();
    TVelocityRun& Run();

    // ---- IMeasurementMode ----
    int Page() const override;
    void Enter(bool startHead) override;
    void ModeButtonClick(TModeButton button) override;
    void Reapply(bool force) override { Logic().Reapply(force); }
    void HeadRestarted() override { Logic().HeadRestarted(); }
    void Finish() override { Logic().Finish(); }
    bool QuerySave() override { return Logic().QuerySave(); }
    bool HasData() const override { return run_ && run_->HasData(); }
    void RunEdited() override {
        if (HasData()) run_->SetSaved(false);
    }
    bool ReadFile(const std::string& fileName, bool add) override;
    bool WriteFile(const std::string& fileName, bool asText) override { return Logic().WriteFile(fileName, asText); }
    void ReportOutput(TReportOutput output) override { Logic().ReportOutput(output); }
    void StartClick() override { Logic().StartClick(); }
    void ZeroClick() override;
    void Layout() override;  // LayoutVelocityGrid

    // ---- IVelocityView ----
    std::string Text(std::string_view key) const override;
    void ShowVelocityNotebookPage(bool results) override;
    void SetCaption(const std::string& caption) override;
    void SetMessage(const std::string& text, bool visible) override;
    void ShowDisplayPanel(bool visible) override;
    void ShowMeanPanel(bool visible) override;
    void SetMeanText(const std::string& text) override;
    void ShowChartMessage(const std::string& text) override;  // ShowVelocityChartMessage
    void HideChartMessage() override;
    void ShowStartButton(bool visible) override;
    void SetStartCaption(const std::string& caption) override;
    void ShowAcceptButton(bool visible) override;
    void ShowSignButtons(bool visible) override;
    bool TableChecked() const override;
    void ShowValueTable(bool visible) override;
    void SetChartPopupMenu(bool attached) override;
    void SetMeasuringBar(bool attached) override;
    void SetVerticalAxisAutomatic() override;
    void RedrawChart(bool keepView) override;
    std::optional<TVelocityVisibleRange> VisibleRange() const override;
    bool NumberedBySample() const override;
    void CheckXAxisItems(bool bySample) override;
    bool AxisDialog() override;
    void CopyChartToClipboard() override;
    void ApplyUnitsAndPrecision() override;
    void UpdateAcceptanceControls() override;
    void UpdateMenus() override;
    void UpdateStatusInfo() override;
    void ShowMainMenu() override;
    bool ConfirmLeaveMeasurement() override;
    bool SaveRun() override;
    void StampMeasurementHeader() override;
    void SetMeasurementRunning(bool running) override;
    void RestartSignal() override;
    void EnablePrintButtons(bool enabled) override;
    bool PrintReport(TReportOutput output, const std::string& description) override;
    void MeasuringBarReset() override;
    IDelayedProgressView* OpenNoticeView() override { return this; }
    // ---- IDelayedProgressView ----
    void ShowProgressNotice(bool shown) override;
    void PassMessages() override;

    // ---- IVelocitySamplingView ----
    void ShowFormattedError(std::string_view key, int arg) override;
    void DefaultBeep() override;
    void ProcessMessages() override;
    void VelocitySampleShown(int index) override;
    void FinishVelocityMeasurement() override { Logic().Finish(); }

    // The status bar was given a device state: the page may leave its
    // warming-up message.
    void DeviceStateShown(uint8_t deviceState) {
        if (logic_) logic_->DeviceStateShown(deviceState);
    }

    // "&Prędkość średnia" toggled: the mean line follows at once.
    void MeanToggled() { RedrawChart(true); }

    // ---- the controls, by name ----
    TNotebook* PredkoscButtonNotebook = nullptr;
    TLabel* PredkoscPomiarKomunikatLabel = nullptr;
    TButton* PredkoscPomiarStartButton = nullptr;
    TButton* PredkoscPomiarMenuButton = nullptr;
    TButton* PredkoscPomiarZaliczenieButton = nullptr;
    TButton* PredkoscCyklNowyButton = nullptr;
    TButton* PredkoscCyklMenuButton = nullptr;
    TButton* PredkoscCyklPodgladButton = nullptr;
    TButton* PredkoscCyklDrukujButton = nullptr;
    TPanel* PredkoscWyswietlaczPanel = nullptr;
    TDisplay* PredkoscWyswietlaczDisplay = nullptr;
    TUpDown* PredkoscWyswietlaczCyfryUpDown = nullptr;
    TLabel* PredkoscWyswietlaczJednostkaLabel = nullptr;
    TSpeedButton* PredkoscZnakPlusSpeedButton = nullptr;
    TSpeedButton* PredkoscZnakMinusSpeedButton = nullptr;
    TChart* PredkoscWykresChart = nullptr;
    // Followed: the chart editor may delete them or change their type.
    TFollowedSeries PredkoscZeroSeries;
    TFollowedSeries PredkoscPomiarSeries;
    TFollowedSeries PredkoscSredniaSeries;
    TLabel* PredkoscWykresKomunikatLabel = nullptr;
    TPanel* PredkoscSredniaPanel = nullptr;
    TLabel* PredkoscSredniaLabel = nullptr;
    TStringGrid* PredkoscWartosciStringGrid = nullptr;
    TPopupMenu* PredkoscPopupMenu = nullptr;
    TMenuItem* PredkoscNumerPunktuMenuItem = nullptr;
    TMenuItem* PredkoscCzasMenuItem = nullptr;

private:
    void Build();
    void CopyView(const TVelocityView& view);
    TVelocityOptions Options() const;

    TVelocityWindowContext ctx_;
    THeadLinkStart head_;
    uint64_t statusShownMs_ = 0;  // the status bar's count last refreshed during a run
    std::unique_ptr<TMessageBoxes> boxes_;
    std::unique_ptr<TVelocityRun> run_;
    std::unique_ptr<TVelocityPage> logic_;
};

}  // namespace qmx
