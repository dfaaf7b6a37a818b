// The dynamic measurement page's window (page 15 of the main notebook): its
// controls under the names of the page's layout, owned by the main window;
// the view the window-free page logic drives, the page's face for the main
// window, the view of the dynamic sampling (counter, chart, the run's end)
// and the CRC indicator the receive side reports to. The page logic is made
// on first use, once the sampling handlers hold the run. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/measurement_mode.h"
#include "modes/run/dynamic/dynamic_run_page.h"
#include "modes/run/common/head_start_link.h"
#include "modes/pages/common/sampled_page_window.h"
#include "modes/sampling/sampling_view.h"

namespace qmx {

class IPageHost;
class IClock;
class THeadLink;
class TWinControl;
class TLabel;
class TButton;
class TPanel;
class TChart;
class TChartAxis;
class TComboBox;
class TCheckBox;
class TGroupBox;
class TRadioGroup;
class TImage;
class TRealSpinEdit;
class TPopupMenu;
class TMenuItem;
class TGradientProgressBar;
class TPngImageList;
class TMessageBoxes;
class TSamplingHandlers;
class TDynamicChartStep;
struct TSettingsValues;

// The chart's left-axis pair of automatic flags in TMainFields::AxisAutoScale.
inline constexpr int kDynamicAxisPair = 14;

struct TDynamicWindowContext {
    IPageHost& Host;
    THeadLink& Link;
    IClock& Clock;
    TSettingsValues& Settings;
    TWinControl& Page;
    std::function<TChart*(TWinControl& parent, const char* name)> MakeChart;
    std::function<TSamplingHandlers*()> Sampling;
    // DynamicCRCPngImageList: 0 "button-ok1", 1 "button-cancel1".
    TPngImageList* CrcPictures = nullptr;
    std::function<void()> ForgetFileName;
    std::function<void(const std::string&)> AddRecentFile;
    std::function<bool(TChartAxis& axis, bool& autoMaximum, bool& autoMinimum)> AxisDialog;
    std::function<void()> ProcessMessages;
    std::function<void(const std::string&)> Log;  // the diagnostic memo's lines
};

class TDynamicPageWindow final : public IMeasurementMode,
                                 public TSampledPageWindow<IDynamicPageView, IDynamicSamplingView> {
public:
    explicit TDynamicPageWindow(TDynamicWindowContext context);
    ~TDynamicPageWindow() override;
    TDynamicPageWindow(const TDynamicPageWindow&) = delete;
    TDynamicPageWindow& operator=(const TDynamicPageWindow&) = delete;

    TDynamicPage& Logic();
    void DropRun();
    // The receive side found a damaged frame (already on the window thread).
    void CrcErrorReported();
    // The chart options the handler's final drawing takes.
    TDynamicChartOptions ChartOptions() const;

    // ---- IMeasurementMode ----
    int Page() const override;
    void Enter(bool startHead) override;
    void Reapply(bool force) override { Logic().Reapply(force); }
    void HeadRestarted() override { Logic().HeadRestarted(); }
    void ModeButtonClick(TModeButton button) override;
    void Finish() override { Logic().FinishDynamicMeasurement(); }
    bool QuerySave() override { return Logic().QuerySaveDynamic(); }
    bool HasData() const override { return logic_ && logic_->HasData(); }
    void RunEdited() override {
        if (HasData()) logic_->RunEdited();
    }
    bool ReadFile(const std::string& fileName, bool add) override;
    bool WriteFile(const std::string& fileName, bool asText) override { return Logic().WriteFile(fileName, asText); }
    void ReportOutput(TReportOutput output) override { Logic().ReportOutput(output); }
    void StartClick() override { Logic().DynamicPomiarStartButtonClick(); }
    void Layout() override;

    // ---- IDynamicPageView ----
    void ShowDynamicNotebookPage() override;
    void ShowMeasuringPanel(bool measuring) override;
    void SetRateList(const std::vector<std::string>& items, int index) override;
    int RateIndex() const override;
    int MeasuringTime() const override;
    void SetMeasuringTime(int seconds) override;
    void SetMeasuringTimeMax(int seconds) override;
    double DeadTime() const override;
    int Threshold() const override;
    bool DcBlockChecked() const override;
    int DisplayItem() const override;
    void EnableParameters(bool rate, bool time, bool secondLine, bool display) override;
    void ShowCrc(bool ok, const std::string& text) override;
    void DynamicChartRedrawn(const TDynamicChartData& chart) override;
    void ClearChart() override;
    void SetAxisAuto(bool minimum, bool maximum) override;
    bool PrintChart(TReportOutput output) override;

    // ---- IDynamicSamplingView ----
    void FinishDynamicMeasurement() override { Logic().FinishDynamicMeasurement(); }

    // ---- the controls, by name ----
    TPanel* DynamicParametryPanel = nullptr;
    TGroupBox* DynamicParametryGroupBox = nullptr;
    TLabel* DynamicSampleRateLabel = nullptr;
    TComboBox* DynamicSampleRateComboBox = nullptr;
    TLabel* DynamicCzasPomiaruLabel = nullptr;
    TRealSpinEdit* DynamicCzasPomiaruSpinEdit = nullptr;
    TLabel* DynamicMartwyCzasLabel = nullptr;
    TRealSpinEdit* DynamicMartwyCzasRealSpinEdit = nullptr;
    TLabel* DynamicProgLabel = nullptr;
    TRealSpinEdit* DynamicProgSpinEdit = nullptr;
    TCheckBox* DynamicUstawDCCheckBox = nullptr;
    TImage* DynamicCRCImage = nullptr;
    TLabel* DynamicCRCLabel = nullptr;
    TRadioGroup* DynamicParametryWyswietlaniaRadioGroup = nullptr;
    TGroupBox* WibrometrGroupBox = nullptr;
    TComboBox* WibrometrComboBox = nullptr;
    TRealSpinEdit* WibrometrMartwyCzasSpinEdit = nullptr;
    TRealSpinEdit* WibrometrProgSpinEdit = nullptr;
    TPanel* DynamicWyswietlaczPanel = nullptr;
    TLabel* DynamicWyswietlaczLiczbaDaneLabel = nullptr;
    TGradientProgressBar* DynamicWyswietlaczLiczbaDaneGradientProgressBar = nullptr;
    TChart* DynamicChart = nullptr;
    TPopupMenu* DynamicWykresPopupMenu = nullptr;
    TMenuItem* DynamicNumerPunktuMenuItem = nullptr;
    TMenuItem* DynamicCzasMenuItem = nullptr;
    TPanel* DynamicPomiarPanel = nullptr;
    TLabel* DynamicPomiarKomunikatLabel = nullptr;
    TButton* DynamicPomiarStartButton = nullptr;
    TButton* DynamicPomiarMenuButton = nullptr;
    TPanel* DynamicRaportPanel = nullptr;
    TButton* DynamicRaportPodgladButton = nullptr;
    TButton* DynamicRaportDrukujButton = nullptr;
    TButton* DynamicNowyPomiarButton = nullptr;
    TButton* DynamicRaportMenuButton = nullptr;

    TDynamicChartStep& ChartStep() const { return *step_; }
    bool CrcShownOk() const { return crcOk_; }

private:
    void Build();
    void AxisYClick();
    TDynamicChartData RedrawChart();

    TDynamicWindowContext ctx_;
    THeadLinkStart head_;
    std::unique_ptr<TMessageBoxes> boxes_;
    std::unique_ptr<TDynamicPage> logic_;
    std::unique_ptr<TDynamicChartStep> step_;
    bool updating_ = false;
    bool crcOk_ = true;
};

}  // namespace qmx
