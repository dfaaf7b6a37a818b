// The FFT and circularity page's window (page 11 of the main notebook): its
// controls under the names of the page's layout, owned by the main window;
// the view the window-free page logic drives, the page's face for the main
// window and the view of the FFT sampling (counter, live circle samples, the
// charts after each window, the run's end). The page logic is made on first
// use, once the sampling handlers hold the run. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/measurement_mode.h"
#include "modes/run/fft/fft_run_page.h"
#include "modes/run/common/head_start_link.h"
#include "modes/pages/common/sampled_page_window.h"
#include "modes/sampling/sampling_view.h"

namespace qmx {

class IPageHost;
class IClock;
class THeadLink;
class TWinControl;
class TNotebook;
class TLabel;
class TButton;
class TPanel;
class TChart;
class TChartAxis;
class TComboBox;
class TCheckBox;
class TRadioButton;
class TGroupBox;
class TPageControl;
class TTabSheet;
class TPopupMenu;
class TMenuItem;
class TStatusBar;
class TGradientProgressBar;
class TMessageBoxes;
class TSamplingHandlers;
class TFFTChartStep;
class TCircularityChartStep;
struct TSettingsValues;

// The time chart's pair of automatic flags in TMainFields::AxisAutoScale.
inline constexpr int kFFTTimeAxisPair = 12;

struct TFFTWindowContext {
    IPageHost& Host;
    THeadLink& Link;
    IClock& Clock;
    TSettingsValues& Settings;
    TWinControl& Page;
    std::function<TChart*(TWinControl& parent, const char* name)> MakeChart;
    // The handlers holding the run (null before the collections exist).
    std::function<TSamplingHandlers*()> Sampling;
    // "Wykres &czasowy" of the view menu.
    std::function<bool()> TimeChartChecked;
    std::function<void()> ForgetFileName;
    std::function<void(const std::string&)> AddRecentFile;
    // The settings' exponents changed (written with the settings).
    std::function<void()> SettingsChanged;
    // The axis-scaling dialog on an axis with its pair of flags.
    std::function<bool(TChartAxis& axis, bool& autoMaximum, bool& autoMinimum)> AxisDialog;
    std::function<void()> ProcessMessages;
    std::function<void(const std::string&)> Log;  // the diagnostic memo's lines
};

class TFFTPageWindow final : public IMeasurementMode, public TSampledPageWindow<IFFTPageView, IFftSamplingView> {
public:
    explicit TFFTPageWindow(TFFTWindowContext context);
    ~TFFTPageWindow() override;
    TFFTPageWindow(const TFFTPageWindow&) = delete;
    TFFTPageWindow& operator=(const TFFTPageWindow&) = delete;

    // The page logic over the sampling handlers' run.
    TFFTPage& Logic();
    // The run goes with the sampling handlers: the logic is made anew.
    void DropRun();
    // The circularity entry ("Kołowość").
    void CyrkulacjaBitBtnClick() { Logic().CyrkulacjaBitBtnClick(); }
    // The chart choices the handler draws with.
    TFFTViewOptions ViewOptions();
    // "Wykres &czasowy" of the view menu toggled: the time panel follows its
    // tick and the charts are redrawn keeping their zoom.
    void TimeChartToggled();

    // ---- IMeasurementMode ----
    int Page() const override;
    void Enter(bool startHead) override;
    // After the configuration dialog: the results of a run stay shown (and
    // redrawn); otherwise the page is entered.
    void Reapply(bool force) override;
    void HeadRestarted() override;
    void ModeButtonClick(TModeButton button) override;
    void Finish() override { Logic().FinishFFTMeasurement(); }
    bool QuerySave() override { return Logic().QuerySaveFFT(); }
    bool HasData() const override { return logic_ && logic_->HasData(); }
    void RunEdited() override {
        if (HasData()) logic_->RunEdited();
    }
    bool ReadFile(const std::string& fileName, bool add) override;
    bool WriteFile(const std::string& fileName, bool asText) override { return Logic().WriteFile(fileName, asText); }
    void ReportOutput(TReportOutput output) override { Logic().ReportOutput(output); }
    void StartClick() override { Logic().FFTPomiarStartButtonClick(); }
    void Layout() override;

    // ---- IFFTPageView ----
    void ShowFFTNotebookPage(int buttonPage) override;
    void ArrangeForCircularity(bool circularity) override;
    void ArrangeResults(bool circularity) override;
    void SetWindowList(const std::vector<std::string>& items, int index) override;
    void SetTypeChecked(bool continuous) override;
    void ResetCircularityChoices() override;
    void FFTChartsRedrawn(const TFFTChartData& charts) override;
    void CircularityDrawn(const TCircularityResult& result) override;
    void ClearCharts() override;
    bool PrintCharts(TReportOutput output) override;

    // ---- IFftSamplingView ----
    void FftSampleShown(const TLiveFFTPoint& point) override;
    void FftChartsRedrawn(const TFFTChartData& charts) override { FFTChartsRedrawn(charts); }
    void FinishFFTMeasurement() override { Logic().FinishFFTMeasurement(); }
    void CirclePassShown(const TCircularityResult& result) override;
    // The counter bar, and the status bar's count a few times a second.
    void SetCountBarPosition(int position) override;

    // ---- the controls, by name ----
    TPageControl* FFTPageControl = nullptr;
    TTabSheet* FFTPomiarTabSheet = nullptr;
    TTabSheet* FFTWynikiTabSheet = nullptr;
    TPanel* FFTWyswietlaczPanel = nullptr;
    TLabel* FFTWyswietlaczLiczbaDaneLabel = nullptr;
    TGradientProgressBar* FFTWyswietlaczLiczbaDaneGradientProgressBar = nullptr;
    TGradientProgressBar* FFTWyswietlaczPoziomGradientProgressBar = nullptr;
    TPanel* FFTCzasPanel = nullptr;
    TChart* FFTWykresCzasChart = nullptr;
    TPanel* FFTCzasParametryPanel = nullptr;
    TRadioButton* FFTWykresCzasWyswietlanieDystansRadioButton = nullptr;
    TRadioButton* FFTWykresCzasWyswietlaniePredkoscRadioButton = nullptr;
    TRadioButton* FFTWykresCzasWyswietlaniePrzyspieszenieRadioButton = nullptr;
    TLabel* FFTCzasPomiaruLabel = nullptr;
    TComboBox* FFTCzasPomiaruComboBox = nullptr;
    TGroupBox* FFTTypPomiaruGroupBox = nullptr;
    TRadioButton* RadioButton1 = nullptr;  // "Pojedynczy"
    TRadioButton* RadioButton2 = nullptr;  // "Ciągły"
    TChart* FFTWykresCzestotliwoscChart = nullptr;
    TPanel* FFTCzestotliwoscParametryPanel = nullptr;
    TCheckBox* FFTWykresCzestotliwoscSkalaLogYCheckBox = nullptr;
    TCheckBox* FFTWykresCzestotliwoscSkladowaStalaCheckBox = nullptr;
    TCheckBox* FFTWykresCzestotliwoscSkalaLogXCheckBox = nullptr;
    TRadioButton* FFTWykresCzestotliwoscWyswietlanieAmplitudaRadioButton = nullptr;
    TRadioButton* FFTWykresCzestotliwoscWyswietlanieFazaRadioButton = nullptr;
    TRadioButton* FFTWykresCzestotliwoscWyswietlanieRzeczywistaRadioButton = nullptr;
    TRadioButton* FFTWykresCzestotliwoscWyswietlanieUrojonaRadioButton = nullptr;
    TLabel* FFTWykresKomunikatLabel = nullptr;
    TChart* WykresKolowoscChart = nullptr;
    TNotebook* FFTButtonNotebook = nullptr;
    TLabel* FFTPomiarKomunikatLabel = nullptr;
    TButton* FFTPomiarStartButton = nullptr;
    TButton* FFTPomiarMenuButton = nullptr;
    TButton* FFTCyklNowyButton = nullptr;
    TButton* FFTCyklPodgladButton = nullptr;
    TButton* FFTCyklDrukujButton = nullptr;
    TButton* FFTCyklMenuButton = nullptr;
    TStatusBar* FFTStatusBar = nullptr;
    TPopupMenu* FFTCzasPopupMenu = nullptr;
    TMenuItem* FFTCzasNumerPunktuMenuItem = nullptr;
    TMenuItem* FFTCzasMenuItem = nullptr;

    // The circularity result the page shows ("name: value" lines, the
    // figures rounded as shown): the fitted circle's centre, radius and
    // roundness; empty when none is shown.
    const std::vector<std::string>& CircleResultTexts() const { return circleResultTexts_; }

    // The chart steps (for tests: the series they refill).
    TFFTChartStep& ChartStep() const { return *fftStep_; }
    TCircularityChartStep& CircleStep() const { return *circleStep_; }

private:
    void Build();
    // The tab's controls laid out for the mode; timeHeight: the time panel's.
    void Place(bool circularity, int timeHeight);
    int TabHeight() const;
    // The time panel: shown while "Wykres &czasowy" is ticked, always in
    // circularity mode (the circle's samples over time).
    bool TimePanelShown(bool circularity) const;
    void ShowChartMessage(const std::string& text, const TChart& over);
    void AxisYClick();
    // The polar chart's title: the fitted circle's line under the first.
    void ShowCircleSummary(const TCircularityResult& result);

    TFFTWindowContext ctx_;
    THeadLinkStart head_;
    std::unique_ptr<TMessageBoxes> boxes_;
    std::unique_ptr<TFFTPage> logic_;
    std::unique_ptr<TFFTChartStep> fftStep_;
    std::unique_ptr<TCircularityChartStep> circleStep_;
    bool updating_ = false;  // controls set by code run no handlers
    uint64_t statusShownMs_ = 0;  // the status bar's count last refreshed during a run
    bool circularityLayout_ = false;
    std::vector<std::string> circleResultTexts_;
};

}  // namespace qmx
