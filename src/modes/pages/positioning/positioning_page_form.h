// The positioning page's window (page 3 of the main notebook): the target
// and measured panels, the measuring and cycle buttons, the message, the
// averaging bar, the set-up picture and the three live charts with their
// deviation grids. A thin window over TPositioningPage: it carries the
// logic's calls out on its controls and passes their events on. Window
// thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "modes/pages/positioning/positioning_chart_sink.h"
#include "modes/run/positioning/positioning_page.h"

namespace qmx {

class IPageHost;
class TButton;
class TChart;
class TChartAxis;
struct TChartCanvasLibrary;
class TComboBox;
class TControl;
class TDisplay;
class TEdit;
class TGradientProgressBar;
class TSpeedButton;
class TImage;
class TLabel;
class TNotebook;
class TPageControl;
class TPanel;
class TPopupMenu;
class TMenuItem;
class TProgressBar;
class TRealSpinEdit;
class TStringGrid;
class TUpDown;
class TWinControl;

// What the window asks of the program besides the page host.
struct TPositioningFormInputs {
    const TChartCanvasLibrary* ChartLibrary = nullptr;
    // The units in force (settings with the mode mirrors).
    std::function<TUnitSettings()> Units;
    // "Oś &Y": the axis scaling dialog on an axis with its automatic pair;
    // true when applied.
    std::function<bool(TChartAxis& axis, bool& autoMaximum, bool& autoMinimum)> AxisDialog;
    // The main live chart's automatic pair (TMainForm.AxisAutoScale).
    std::function<std::pair<bool*, bool*>()> AutoScalePair;
    // A chart double click: the chart editor (a stand-in until it exists).
    std::function<void(TChart& chart)> ChartEditor;
    // "InfoPomNieZap": 1 yes, 0 no, -1 cancel.
    std::function<int()> AskSave;
    std::function<void()> UpdateAcceptanceControls;
    std::function<void()> LayoutPositioningGrids;
    std::function<void()> ProcessMessages;
    std::function<void()> Beep;
    std::function<void(const std::string& text)> ShowError;
};

class TPositioningPageForm final : public IPositioningPageView, public IPositioningIndicators {
public:
    // Builds the controls on the notebook page the host hands over (page 3).
    TPositioningPageForm(IPageHost& host, TWinControl& page, TPositioningPageContext context,
                         TPositioningFormInputs inputs);
    ~TPositioningPageForm() override;

    TPositioningPage& Page() { return *page_; }
    TPositioningChartSink& Sink() { return *sink_; }
    // What the detection reaches of this page: the indicators here, the run
    // control of the page, its live chart.
    TPositioningPageParts DetectionParts() { return {this, page_.get(), &page_->Live}; }
    // The live chart's "Oś &Y" and point-number items (the window's menu).
    void OsYMenuItemClick();
    void XAxisMode(bool pointNumber);

    // ---- IPositioningPageView ----
    std::string Text(std::string_view key) const override;
    bool MenuChecked(std::string_view item) const override;
    void ShowPage() override;
    void ShowMainMenu() override;
    void ShowButtonPage(int page) override;
    int ButtonPage() const override;
    void ShowPageNotebook(int page) override;
    void SetCaption(const std::string& caption) override;
    void LoadSetupPicture(const std::string& name) override;
    // Both interfaces' (the page's and the detection's).
    void HideAveragingBar() override;
    void SetZeroVisible(bool visible) override;

    void SetStartEnabled(bool enabled) override;
    void SetStartVisible(bool visible) override;
    void SetStartCaption(const std::string& caption) override;
    void SetAcceptVisible(bool visible) override;
    void HideTargetIndicators() override;
    void SetTypeListEnabled(bool enabled) override;
    void SetTypeIndex(int index) override;
    int TypeIndex() const override;
    void ShowDeviationGrids(bool visible) override;
    void SetMessage(const std::string& text, bool visible) override;
    void SetStartPointEnabled(bool enabled) override;
    void SetMenuButtonCaption(const std::string& caption) override;
    void SetMenuButtonEnabled(bool enabled) override;
    void SetNextEnabled(bool enabled) override;
    void ShowDisplays(bool visible) override;
    void SetTargetDisplay(double value) override;
    void ShowSideTabs(bool visible) override;
    void LayoutPicturePanel() override;
    void SetUpLinearDisplays(const std::string& positionUnit) override;
    void SetUpRotaryDisplays(const TRotaryDisplayFormat& format) override;
    void SetMeasuredDisplay(double value) override;
    void SetSignalLevel(int level) override;
    void SetDisplayDigits(int digits) override;
    void ShowSign(bool minus) override;
    void UpdateMenus() override;
    void UpdateStatusInfo() override;
    void ApplyUnitsAndPrecision() override;
    void UpdateAcceptanceControls() override;
    void LayoutPositioningGrids() override;
    void StampMeasurementHeader() override;
    bool ConfirmLeaveMeasurement() override;
    int AskSave() override;
    void ShowError(std::string_view key) override;

    // ---- IPositioningIndicators ----
    void ShowTargetValue(int n) override;
    void DrawTargetPictogram(bool left) override;
    void SetLabelVisible(TPositioningLabel label, bool visible) override;
    void ShowAveragingBar(int maximum, int position) override;
    void StepAveragingBarDown() override;
    void SetAcceptState(bool enabled, bool visible) override;
    void AnnounceAcceptedPoint() override;
    void ShowFormattedError(std::string_view key, int arg) override;

    // Controls (named as the page's layout names them).
    TNotebook* ButtonNotebook = nullptr;  // PozycjonowanieButtonNotebook
    TNotebook* PageNotebook = nullptr;  // PozycjonowanieNotebook
    TButton* StartButton = nullptr;
    TButton* ZeroButton = nullptr;
    TButton* AcceptButton = nullptr;  // PozycjonowaniePomiarZaliczenieButton
    TButton* MeasureMenuButton = nullptr;
    TButton* NextButton = nullptr;
    TButton* RepeatButton = nullptr;
    TButton* ReportButton = nullptr;
    TButton* NewButton = nullptr;
    TButton* BrowseButton = nullptr;
    TButton* CycleMenuButton = nullptr;
    TPanel* TargetPanel = nullptr;
    TPanel* MeasuredPanel = nullptr;
    TLabel* TargetValueLabel = nullptr;
    TLabel* InWindowLabel = nullptr;
    TLabel* AcceptedLabel = nullptr;
    TLabel* SearchingLabel = nullptr;
    TLabel* MessageLabel = nullptr;
    TComboBox* TypeComboBox = nullptr;
    // The start point in the position unit; the readout's mirrors it.
    TRealSpinEdit* StartPointSpinEdit = nullptr;
    // The displays' captions with their units and the digits up-down (the
    // window sets them with the units).
    TLabel* TargetUnitLabel = nullptr;  // PozycjonowanieWyswietlaczZadanaLabel
    TLabel* MeasuredUnitLabel = nullptr;  // PozycjonowanieWyswietlaczMierzonaLabel
    TUpDown* DigitsUpDown = nullptr;  // PozycjonowanieWyswietlaczMierzonaCyfryUpDown
    TDisplay* MeasuredDisplay = nullptr;  // PozycjonowanieWyswietlaczMierzonaDisplay
    TSpeedButton* SignPlusButton = nullptr;  // PozycjonowanieWyswietlaczMierzonaZnakPlusSpeedButton
    TSpeedButton* SignMinusButton = nullptr;  // PozycjonowanieWyswietlaczMierzonaZnakMinusSpeedButton
    TGradientProgressBar* LevelBar = nullptr;  // PozycjonowanieWyswietlaczMierzonaPoziomGradientProgressBar
    TProgressBar* AveragingBar = nullptr;
    TEdit* RotaryStateEdit = nullptr;  // RotaryStatusPolaczeniaLabeledEdit
    TPageControl* DisplayPageControl = nullptr;
    std::array<TChart*, kLiveCharts> Charts{};
    std::array<TStringGrid*, kLiveCharts> Grids{};
    TImage* SetupImage = nullptr;
    // The live charts' menu: X axis by point number or by position, "Oś &Y",
    // copy to the clipboard.
    TPopupMenu* ChartMenu = nullptr;
    TMenuItem* PointNumberItem = nullptr;
    TMenuItem* DistanceItem = nullptr;
    TMenuItem* AxisYItem = nullptr;
    TMenuItem* CopyItem = nullptr;

private:
    void Build(TWinControl& page);
    void LayoutTab(int tab);
    // The linear axis's controls back after a rotary set-up.
    void ShowLinearControls();
    // The legend's direction texts, in the language in force.
    void ShowLegendTexts();
    // The start point, the digits up-down and the sign buttons.
    std::array<TControl*, 4> LinearControls() const;

    IPageHost& host_;
    TPositioningFormInputs in_;
    std::unique_ptr<TPositioningChartSink> sink_;
    std::unique_ptr<TPositioningPage> page_;
    TPositioningRun& run_;
    bool gridsShown_ = true;
    int targetDigits_ = 4;
    double targetValue_ = 0.0;
    // A rotary axis in arc seconds: the target in degrees, minutes, seconds.
    bool targetAngle_ = false;
};

}  // namespace qmx
