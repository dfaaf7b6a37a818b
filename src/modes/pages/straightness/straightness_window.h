// The straightness page's window (page 7 of the main notebook): its controls
// under the names of the page's layout, owned by the main window; the view
// the window-free page logic drives, the page's face for the main window and
// the view of both straightness sampling handlers (prompts, the time bar,
// live points, the run's end). It measures the page's own run or, in line
// mode, the lines of the flatness run. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/measurement_mode.h"
#include "link/frame_subscription.h"
#include "charts/engine/followed_series.h"
#include "modes/pages/straightness/line_layout.h"
#include "modes/run/common/head_start_link.h"
#include "modes/run/straightness/straightness_page.h"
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
class TComboBox;
class TImage;
class TRealSpinEdit;
class TGradientProgressBar;
class TMessageBoxes;
struct TSettingsValues;
struct TSignalFrameView;
struct TUnitSettings;

struct TStraightnessWindowContext {
    IPageHost& Host;
    THeadLink& Link;
    IClock& Clock;
    TSettingsValues& Settings;
    TWinControl& Page;
    // The unit choices the measurement formats with (the page's own copy of
    // the settings' units with its mode context); refreshed by the window.
    TUnitSettings& Units;
    // The measurement the sampling stores through, the page's own run and
    // the flatness run whose lines line mode measures.
    TStraightnessMeasurement& Measurement;
    TStraightnessRun& OwnRun;
    TStraightnessRun& LineRun;
    std::function<TChart*(TWinControl& parent, const char* name)> MakeChart;
    // A main-menu tick by name (TabelaOdchylekMenuItem, the acceptance items).
    std::function<bool(const char* item)> MenuChecked;
    // The open dialog's file name: forgetting it; the save dialog's name.
    std::function<void()> ForgetFileName;
    std::function<std::string()> SaveDialogFileName;
    std::function<void(const std::string&)> AddRecentFile;
    // The interferometer zero (the readout's face), the acceptance request.
    std::function<void()> ZeroCounter;
    std::function<void()> RequestPointAcceptance;
    // ZeroSignalChannel (channel code 0..3).
    std::function<void(int code)> ZeroSignalChannel;
    // The axis-scaling dialog on an axis with its automatic pair.
    std::function<bool(TChartAxis& axis, bool& autoMaximum, bool& autoMinimum)> AxisDialog;
    IMirrorDialog* Mirror = nullptr;
    std::function<void()> ShowFlatnessPage;
    // The flatness page's save question, for the run whose lines it measures.
    std::function<bool()> QuerySaveLines;
    // The table page (page 9) shown again after a method change there.
    std::function<void()> ShowTablePage;
    // The measuring bar ignores that many mouse moves after a redraw.
    std::function<void(int moves)> SkipBarMoves;
    std::function<void()> ProcessMessages;
};

class TStraightnessPageWindow final : public IMeasurementMode,
                                      public IStraightnessPageView,
                                      public IStraightnessSamplingView,
                                      public IDelayedProgressView {
public:
    explicit TStraightnessPageWindow(TStraightnessWindowContext context);
    ~TStraightnessPageWindow() override;
    TStraightnessPageWindow(const TStraightnessPageWindow&) = delete;
    TStraightnessPageWindow& operator=(const TStraightnessPageWindow&) = delete;

    TStraightnessPage& Logic() { return *logic_; }
    TStraightnessMeasurement& Measurement() { return ctx_.Measurement; }
    const TUnitSettings& Units() const { return ctx_.Units; }
    // The evaluation's options from the window's choices (the units
    // refreshed first).
    TStraightnessOptions Options();
    uint8_t Method() const;

    // ---- IMeasurementMode ----
    int Page() const override;
    void Enter(bool startHead) override;
    void ModeButtonClick(TModeButton button) override;
    void Reapply(bool force) override { logic_->ReapplyStraightnessPage(force); }
    void HeadRestarted() override { logic_->HeadRestarted(); }
    void Finish() override { logic_->StopRun(); }
    bool QuerySave() override { return logic_->QuerySaveStraightness(); }
    bool HasData() const override { return logic_ && logic_->HasStraightnessData(); }
    void RunEdited() override {
        if (HasData()) logic_->Run().DataSaved = false;
    }
    bool ReadFile(const std::string& fileName, bool add) override;
    bool WriteFile(const std::string& fileName, bool asText) override;
    void ReportOutput(TReportOutput output) override;
    bool AcceptCurrentPoint() override;
    void StartClick() override { logic_->StartButtonClick(); }
    void ZeroClick() override;
    void Layout() override { logic_->LayoutStraightnessGrid(); }

    // ---- IStraightnessPageView ----
    std::string Text(std::string_view key) const override;
    void ShowNotebookPages(int buttonPage) override;
    bool MeasuringPanelShown() const override;
    void SetCaption(const std::string& caption) override;
    void SetVisible(TStraightnessControl control, bool visible) override;
    void SetEnabled(TStraightnessControl control, bool enabled) override;
    void SetMessage(const std::string& text) override;
    void ShowMessage(bool visible) override;
    void SetStartCaption(const std::string& caption) override;
    void SetReadoutLabel(const std::string& caption) override;
    void SetMethodItems(const std::vector<std::string>& items, int index) override;
    void SetLineItems(const std::vector<std::string>& items, int index) override;
    bool DeviationTableChecked() const override;
    bool ManualAcceptance() const override;
    void LoadSetUpPicture() override;
    void UpdateAcceptanceControls() override;
    void ApplyUnitsAndPrecision() override;
    void UpdateMenusAndStatus() override;
    void ProcessMessages() override;
    int GridClientWidth() const override;
    void SetGridWidths(const std::array<int, 3>& widths) override;
    void ShowCharts(const TStraightnessView& view) override;
    void SetChartsAutomatic() override;
    TStraightnessVisible VisibleRanges() const override;
    void SetSpanTexts(const std::string& vertical, const std::string& horizontal) override;
    void AttachMeasuringBar(bool attach) override;
    void DrawLineLayout(int currentLine) override;
    TSaveAnswer AskSave() override;
    bool SaveFile() override;
    bool ConfirmLeaveMeasurement() override;
    void ShowMainMenu() override;
    void ShowFlatnessPage() override;
    void StampMeasurementHeader() override;
    void ClearOpenFileName() override;
    void ErrorBox(std::string_view textKey) override;
    void ErrorText(const std::string& text) override;
    void AddRecentFile(const std::string& fileName) override;
    std::string SaveDialogFileName() const override;
    void ClearBarSelection() override;
    IDelayedProgressView* OpenNoticeView() override { return this; }
    // ---- IDelayedProgressView ----
    void ShowProgressNotice(bool shown) override;
    void PassMessages() override { ProcessMessages(); }

    // ---- IStraightnessSamplingView ----
    void ShowFormattedError(std::string_view key, int arg) override;
    void DefaultBeep() override;
    void ShowStraightnessMessage(std::string_view key, int arg) override;
    void SetTimeBar(int maximum, int position) override;
    void SetTimeBarPosition(int position) override;
    void SetTimeBarVisible(bool visible) override;
    void SetAcceptButtonVisible(bool visible) override;
    void SetAveragingLabelVisible(bool visible) override;
    void StraightnessPointShown(int cycle, int point) override;
    void FinishStraightnessMeasurement() override { logic_->FinishStraightnessMeasurement(); }

    // The line-layout picture's click (pixels of the picture, y down).
    void LineLayoutImageMouseDown(bool leftButton, int x, int y);
    // A frame of the signal thread: the readout and, in 3D, the chart displays.
    void ShowFrame(const TSignalFrameView& frame);
    // The current line again with the zoom cancelled, and its spans.
    void Redraw();

    // ---- the controls, by name ----
    TPanel* ProstoliniowoscWyswietlaczPanel = nullptr;
    TLabel* ProstoliniowoscWyswietlaczDystansLabel = nullptr;
    TDisplay* ProstoliniowoscWyswietlaczDisplay = nullptr;
    TLabel* ProstoliniowoscWyswietlaczJednostkaLabel = nullptr;
    TSpeedButton* ProstoliniowoscWyswietlaczZnakPlusSpeedButton = nullptr;
    TSpeedButton* ProstoliniowoscWyswietlaczZnakMinusSpeedButton = nullptr;
    TUpDown* ProstoliniowoscWyswietlaczCyfryUpDown = nullptr;
    // The unit labels of the vertical and horizontal charts' displays.
    TLabel* ProstoliniowoscWykresPionowyJednostkaLabel = nullptr;
    TLabel* ProstoliniowoscWykresPoziomyJednostkaLabel = nullptr;

    TPanel* ProstoliniowoscWykresyPanel = nullptr;  // holds both chart columns
    TPanel* ProstoliniowoscPionowyPanel = nullptr;
    TPanel* ProstoliniowoscWykresPionowyPanel = nullptr;
    TLabel* ProstoliniowoscWykresPionowyDsLabel = nullptr;
    TPanel* ProstoliniowoscWykresPionowyWyswietlaczPanel = nullptr;
    TDisplay* ProstoliniowoscWykresPionowyDisplay = nullptr;
    TSpeedButton* ProstoliniowoscWykresPionowyWyswietlaczZerowanieSpeedButton = nullptr;
    TChart* ProstoliniowoscWykresPionowyChart = nullptr;
    // Followed: the chart editor may delete them or change their type.
    TFollowedSeries ProstoliniowoscPionowyLiniaZeraLineSeries;
    TFollowedSeries ProstoliniowoscPionowyPomiarLineSeries;
    TLabel* ProstoliniowoscWykresPionowyKomunikatLabel = nullptr;
    TPanel* ProstoliniowoscPoziomyPanel = nullptr;
    TPanel* ProstoliniowoscWykresPoziomyPanel = nullptr;
    TLabel* ProstoliniowoscWykresPoziomyDsLabel = nullptr;
    TPanel* ProstoliniowoscWykresPoziomyWyswietlaczPanel = nullptr;
    TDisplay* ProstoliniowoscWykresPoziomyDisplay = nullptr;
    TSpeedButton* ProstoliniowoscWykresPoziomyWyswietlaczZerowanieSpeedButton = nullptr;
    TChart* ProstoliniowoscWykresPoziomyChart = nullptr;
    // Followed: the chart editor may delete them or change their type.
    TFollowedSeries ProstoliniowoscPoziomyLiniaZeraLineSeries;
    TFollowedSeries ProstoliniowoscPoziomyPomiarLineSeries;

    TPanel* ProstoliniowoscParametryPanel = nullptr;
    TComboBox* ProstoliniowoscParmetryWyborComboBox = nullptr;
    TPanel* ProstoliniowoscParametryImagePanel = nullptr;
    TImage* ProstoliniowoscParametryImage = nullptr;
    TPanel* ProstoliniowoscParametryNrOsiPanel = nullptr;
    TComboBox* ProstoliniowoscParametryNrOsiComboBox = nullptr;
    TStringGrid* ProstoliniowoscOdchylkaStringGrid = nullptr;
    TPopupMenu* UsuwaniePunktowProstoliniowosciPopupMenu = nullptr;

    TNotebook* ProstoliniowoscButtonNotebook = nullptr;
    TLabel* ProstoliniowoscPomiarKomunikatLabel = nullptr;
    TButton* ProstoliniowoscPomiarStartButton = nullptr;
    TButton* ProstoliniowoscPomiarZerowanieButton = nullptr;
    TButton* ProstoliniowoscPomiarZaliczenieButton = nullptr;
    TButton* ProstoliniowoscPomiarMenuButton = nullptr;
    TButton* ProstoliniowoscPomiarWrocButton = nullptr;
    TLabel* ProstoliniowoscPomiarCzasLabel = nullptr;
    TRealSpinEdit* ProstoliniowoscPomiarCzasRealSpinEdit = nullptr;
    TGradientProgressBar* ProstoliniowoscPomiarCzasProgressBar = nullptr;
    TLabel* ProstoliniowoscUserdnianieProgressBarLabel = nullptr;
    TButton* ProstoliniowoscCyklNowyButton = nullptr;
    TButton* ProstoliniowoscCyklPrzegladaj3DButton = nullptr;
    TButton* ProstoliniowoscCyklMenuButton = nullptr;
    TButton* ProstoliniowoscCyklPodgladButton = nullptr;
    TButton* ProstoliniowoscCyklDrukujButton = nullptr;
    TButton* ProstoliniowoscCyklWrocButton = nullptr;

    TPopupMenu* ProstoliniowoscPionowyPopupMenu = nullptr;
    TPopupMenu* ProstoliniowoscPoziomyPopupMenu = nullptr;
    // Per chart (0 vertical, 1 horizontal): the X-axis radio items, the mirror items.
    std::array<TMenuItem*, 2> NumerPunktuMenuItems{};
    std::array<TMenuItem*, 2> DystansMenuItems{};
    std::array<TMenuItem*, 2> OdbijPionMenuItems{};
    std::array<TMenuItem*, 2> OdbijPoziomMenuItems{};

private:
    void Build();
    void BuildCharts(TWinControl& parent);
    void BuildChartMenu(int chart);
    void BuildRightPanel(TWinControl& parent);
    void BuildButtons(TWinControl& parent);
    void CopyChart(int chart, const TStraightnessView& view);
    void CopyTable(const TStraightnessView& view);
    void AxisYClick(int chart);
    void XAxisClick(int chart, bool byPointNumber);
    void RefreshUnits();

    TStraightnessWindowContext ctx_;
    THeadLinkStart head_;
    std::unique_ptr<TMessageBoxes> boxes_;
    std::unique_ptr<TStraightnessPage> logic_;
    TLineLayout layout_;
    int buttonPage_ = 0;
    // Set by the error boxes of the file operations, for their answers.
    bool readFailed_ = false;
    bool writeFailed_ = false;
    // Last member: the frames stop reaching the window before the rest goes.
    std::unique_ptr<TFrameSubscription> frames_;
};

}  // namespace qmx
