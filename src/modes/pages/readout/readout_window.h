// The linear readout page's window (page 2 of the main notebook): its
// controls under the names the page's layout gives them, owned by the main
// window and built on the page's first visit (the window's fields, the
// service replies' alignment chart and the spreadsheet transfer take them
// then), the view the window-free page logic drives, the page's face for the
// main window and the readout source of the spreadsheet transfer. The
// displays are written from each frame the signal thread hands over.
// Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "charts/engine/followed_series.h"
#include "core/measurement_mode.h"
#include "exports/spreadsheet_export.h"
#include "link/frame_subscription.h"
#include "link/link_watch.h"
#include "link/signal_thread.h"
#include "modes/run/common/head_start_link.h"
#include "modes/run/readout/interval_recorder.h"
#include "modes/run/readout/readout_page.h"
#include "modes/run/common/rotary_link_control.h"
#include "modes/run/readout/spreadsheet_transfer.h"

namespace qmx {

class IPageHost;
class IClock;
class THeadLink;
class TWinControl;
class TNotebook;
class TDisplay;
class TGradientProgressBar;
class TLabel;
class TButton;
class TSpeedButton;
class TUpDown;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TImage;
class TChart;
class TPointSeries;
class TChartShape;
class TArrowSeries;
class TRealSpinEdit;
struct TSettingsValues;
struct TSignalFrameView;

class TEnvironmentInputs;

struct TReadoutWindowContext {
    IPageHost& Host;
    THeadLink& Link;
    IClock& Clock;
    TSettingsValues& Settings;
    // The settings reach the link's threads (TQmxApplication::SettingsChanged).
    std::function<void()> SettingsChanged;
    // The notebook page the controls go on.
    TWinControl& Page;
    // A chart as the program makes them (its drawing library).
    std::function<TChart*(TWinControl& parent, const char* name)> MakeChart;
    std::function<bool()> RotaryTablePresent;
    std::function<bool()> MPSMode;
    // The main menu's positioning button (a multi-axis run goes on there).
    std::function<void()> PositioningButtonClick;
    std::function<void()> ShowConfiguration;  // "Ko&nfiguracja"
    std::function<void()> ShowRecorder;  // "&Rejestracja"
    std::function<bool(const std::string& progId)> IsOleServerInstalled;
    // The spreadsheet transfer: the main window's DodajWartoscOleTimer and
    // bringing the main window to the front.
    std::function<void(bool enabled)> EnableSpreadsheetTimer;
    std::function<void()> BringMainWindowToFront;
    // The rotary group: the table link button and the 5-degree steps.
    std::function<void()> RotaryLinkClick;
    std::function<void(int direction)> RotaryStep;
    // The meteo groups, which the window builds before the page and frees
    // before it (nullptr: not built or gone).
    std::function<TEnvironmentInputs*()> Environment;
};

class TReadoutPageWindow final : public IMeasurementMode,
                                 public IReadoutView,
                                 public IReadoutSource,
                                 public ISpreadsheetTransferView {
public:
    explicit TReadoutPageWindow(TReadoutWindowContext context);
    ~TReadoutPageWindow() override;
    TReadoutPageWindow(const TReadoutPageWindow&) = delete;
    TReadoutPageWindow& operator=(const TReadoutPageWindow&) = delete;

    TReadoutPage& Logic() { return logic_; }
    // The displays from one frame of the signal thread (page 2 only).
    void ShowFrame(const TSignalFrameView& frame);

    // ---- IMeasurementMode ----
    int Page() const override;
    void Enter(bool startHead) override;
    // Configuration › Apply: the page keeps its zero and digits while it reads.
    void Reapply(bool force) override;
    void HeadRestarted() override { logic_.ShowReadoutPage(); }
    bool AcceptCurrentPoint() override;
    void ZeroClick() override { logic_.ZeroClick(); }
    void Layout() override;

    // ---- IReadoutView ----
    void ShowReadoutNotebookPage() override;
    void SetCaption(const std::string& caption) override;
    std::string Text(std::string_view key) const override;
    int WindowHeight() const override;
    void ShowDisplayPage(bool display) override;
    bool DisplayPageShown() const override;
    void SetMessage(const std::string& text) override;
    void ShowMessageProgress(bool visible) override;
    void SetMenuButtonCaption(const std::string& caption) override;
    void EnableRecording(bool enabled) override;
    void EnableZero(bool enabled) override;
    void EnableSpreadsheet(bool excel, bool calc) override;
    int TypeIndex() const override;
    void SetTypeIndex(int index) override;
    bool XyChecked() const override;
    bool XyzChecked() const override;
    bool XyEnabled() const override;
    bool XyzEnabled() const override;
    void SetXyChecked(bool checked) override;
    void SetXyzChecked(bool checked) override;
    void SetXyEnabled(bool enabled) override;
    void SetXyzEnabled(bool enabled) override;
    void SetAxisListEnabled(bool enabled) override;
    void SelectResolution(int index) override;
    void SelectAveraging(int index) override;
    void LayoutDisplays(const TReadoutLayout& layout) override;
    void SetAngleMode(bool on) override;
    void SetUnitButtonEnabled(bool enabled) override;
    void SetDigitsToMax() override;
    void ShowRotaryParameters(bool visible) override;
    void ShowRotaryLinkState(bool readingValid) override;
    void ShowAlignment(TAlignmentView view) override;
    void ShowTiltLabels(bool visible) override;
    void ShowCoefficient(double shown, bool enabled) override;
    void ApplyUnitsAndPrecision() override;
    void RefreshReadoutSetup() override;
    bool ConfirmLeaveMeasurement() override;
    void ShowMainMenu() override;
    void PositioningButtonClick() override;

    // ---- IReadoutSource ----
    int MeasurementKind() const override;
    double DisplayValue() const override;
    int DisplayPrecision() const override;
    std::string ReadingUnitSuffix() const override;
    std::string PressureUnitSuffix() const override;
    std::string TemperatureUnitSuffix() const override;
    std::string LabelText(TReadoutLabel label) const override;
    bool ZnrHead() const override;
    TDateTime Now() const override;
    // What the main display holds for the recorder: a reading taken just
    // now (the page shown with its display, a frame wrote it within
    // kReadingCurrentMs), a late one (no frame that long, on the page still
    // reading over a working link) or none (the page left or waiting for
    // the head, the link closed or lost, the beam's signal lost). Off the
    // page the display keeps its last value.
    TReadoutReading Reading() const;
    // The main display (and the side displays) in black while its reading
    // is current on a working link, greyed once it is an old one: a signal
    // lost, a link lost or closed, no frame for kReadingCurrentMs.
    void ShowReadingLive(TLinkCondition condition);
    bool ReadingShownLive() const { return shownLive_; }
    // As long as the link waits for a frame before it counts as lost.
    static constexpr uint64_t kReadingCurrentMs = kSignalWaitMs;

    // ---- ISpreadsheetTransferView ----
    bool ButtonDown(TSheetApplication application) const override;
    void ReleaseButton(TSheetApplication application) override;
    void ShowError(const std::string& text) override;
    void BringMainWindowToFront() override;
    void DefaultBeep() override;
    void EnableRowTimer(bool enabled) override;

    // The spreadsheet buttons work through the export from now on (it reads
    // this page and outlives it).
    void AttachSpreadsheet(TSpreadsheetExport& exporter);
    // TOdczytSygnaluThread.ReadoutTrigger and DodajWartoscOleTimerTimer;
    // nothing before AttachSpreadsheet.
    void SpreadsheetTrigger();
    void SpreadsheetTimerTick();

    // Where the meteo groups go on the page (below the parameters); the
    // main window builds them there before the page is made.
    static constexpr int kEnvironmentLeft = 396, kEnvironmentTop = 292;
    // The meteo groups, built before the page, over its controls (the
    // parameters group reaches into their frames).
    void RaiseEnvironmentGroups();
    // After the settings were read: the material list and the coefficient
    // in force follow the stored material (its change handler runs).
    void MaterialLoaded();
    // The language in force again (translate: the window's texts): the
    // lists' texts rebuilt, the material's choice kept.
    void ApplyLanguage(const std::function<void()>& translate);
    // Translated as made on its first visit (the material list's entries
    // with it, which loses the list's choice): the lists as a language
    // change leaves them, the material the settings keep.
    void LanguageAppliedOnMaking();

    // ---- the controls, by name ----
    TNotebook* LinioweNotebook = nullptr;
    TDisplay* LinioweWyswietlaczDisplay = nullptr;
    TLabel* LinioweWyswietlaczJednostkaValueLabel = nullptr;
    TButton* LinioweWyswietlaczJednostkaButton = nullptr;
    TUpDown* LinioweWyswietlaczCyfryUpDown = nullptr;
    TGradientProgressBar* LinioweWyswietlaczPoziomGradientProgressBar = nullptr;
    TDisplay* LinioweXDisplay = nullptr;
    TDisplay* LinioweYDisplay = nullptr;
    TLabel* LinioweXLabel = nullptr;
    TLabel* LinioweYLabel = nullptr;
    TLabel* LinioweXJednostkaLabel = nullptr;
    TLabel* LinioweYJednostkaLabel = nullptr;
    TLabel* LinioweKomunikatLabel = nullptr;
    TGradientProgressBar* LinioweKomunikatGradientProgressBar = nullptr;
    TGroupBox* LiniowePomiarGroupBox = nullptr;
    TImage* LiniowePomiarImage = nullptr;
    TChart* LiniowePomiarXYChart = nullptr;
    // The alignment chart's spots, cross lines and arrows (the service
    // page's table replies move them), followed: the chart editor may
    // delete them or change their type.
    TFollowedSeries LinioweJustowanieBluePointSeries;
    TFollowedSeries LinioweJustowanieRedPointSeries;
    TFollowedSeries LinioweJustowanieHorizontalBlueLineChartShape;
    TFollowedSeries LinioweJustowanieVerticalBlueLineChartShape;
    TFollowedSeries LinioweJustowanieHorizontalRedLineChartShape;
    TFollowedSeries LinioweJustowanieVerticalRedLineChartShape;
    TFollowedSeries LinioweJustowanieBlueArrowSeries;
    TFollowedSeries LinioweJustowanieRedArrowSeries;
    TCheckBox* LiniowePomiarXYCheckBox = nullptr;
    TCheckBox* LiniowePomiarXYZCheckBox = nullptr;
    TComboBox* LiniowePomiarTypComboBox = nullptr;
    TComboBox* LiniowePomiarOsComboBox = nullptr;
    TLabel* LinioweNachylenieWartoscLabel = nullptr;
    TLabel* LinioweObrotWartoscLabel = nullptr;
    TGroupBox* LinioweParametryGroupBox = nullptr;
    TSpeedButton* LinioweParametryZnakPlusSpeedButton = nullptr;
    TSpeedButton* LinioweParametryZnakMinusSpeedButton = nullptr;
    TRealSpinEdit* LinioweParametryPunktStartowyRealSpinEdit = nullptr;
    TComboBox* RodzielczoscComboBox = nullptr;
    TComboBox* UsrednianieComboBox = nullptr;
    TComboBox* LinioweMaterialTypComboBox = nullptr;
    TRealSpinEdit* LinioweMaterialRozszezalnoscRealSpinEdit = nullptr;
    TButton* LinioweZerowanieButton = nullptr;
    TButton* LinioweMenuButton = nullptr;
    TButton* LinioweKonfiguracjaButton = nullptr;
    TButton* LinioweRejestracjaButton = nullptr;
    TSpeedButton* LinioweExcelSpeedButton = nullptr;
    TSpeedButton* LinioweCalcSpeedButton = nullptr;
    TGroupBox* RotaryParamGroupBox = nullptr;
    TSpeedButton* RotaryLinkSpeedButton = nullptr;
    TButton* RotaryPlus5Button = nullptr;
    TButton* RotaryMinus5Button = nullptr;

    // ---- the rotary table link ----
    // SetRotaryLinkGlyph: the button's picture changes only with the state.
    void SetRotaryLinkGlyph(bool on) { linkGlyph_.Set(on); }
    // The image in the link button's glyph: 0 off, 1 on, -1 none yet.
    int RotaryLinkImage() const { return linkImage_; }
    void SetRotaryLinkButtonEnabled(bool enabled);
    void SetRotaryStepButtonsEnabled(bool enabled);

private:
    void Build();
    void BuildDisplayPage(TWinControl& page);
    void BuildMessagePage(TWinControl& page);
    void BuildSetUpGroup();
    void BuildParameterGroup();
    void BuildButtons();
    void BuildAlignmentChart();
    void FillLists();
    // Loads a set-up picture and writes its caption in the language in
    // force (the sketches carry no words); framed as the set-up shows it.
    void ShowSetUpPicture(const std::string& name, bool framed);

    TReadoutWindowContext ctx_;
    // The set-up picture shown, captioned again after a language switch.
    std::string setUpPicture_;
    bool setUpPictureFramed_ = false;
    THeadLinkStart head_;
    TReadoutPage logic_;
    std::unique_ptr<TSpreadsheetTransfer> transfer_;
    void LoadRotaryLinkImage(int image);
    int linkImage_ = -1;
    TRotaryLinkGlyph linkGlyph_{[this](int image) { LoadRotaryLinkImage(image); }};
    // Last member: the frames stop reaching the window before the rest goes.
    std::unique_ptr<TFrameSubscription> frames_;
    std::optional<uint64_t> lastReadingTick_;  // a frame last wrote the main display
    bool shownLive_ = true;  // the displays' colour: black (live) or grey
};

}  // namespace qmx
