/*
 * Builds the FFT page's controls and carries calls both ways between them and the page logic.
 * Clicks go through Logic(), which makes the logic on first use from the sampling handlers, and
 * the logic answers through the view methods, which arrange panels, fill lists and draw. Curves
 * are handed to two chart steps, one for the time and spectrum charts and one for circularity,
 * which share the zero-line series. While code sets a control, updating_ mutes the radio, check
 * and combo handlers, and circularityLayout_ remembers the arrangement for later layouts.
 */
#include "modes/pages/fft/fft_page_window.h"

#include <algorithm>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/display_controls.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "core/mode_reports.h"
#include "core/settings.h"
#include "link/head_link.h"
#include "link/signal_thread.h"
#include "modes/pages/common/chart_step.h"
#include "modes/pages/common/menu_item.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/fft/fft_chart_step.h"
#include "modes/run/positioning/positioning_export.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/spin_button.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

// These are the measures the controls are built with; Place later works out the main bounds from
// the real size of the page control.
constexpr int kPageWidthFftPageWindow = 800;
constexpr int kTabTop = 4;
constexpr int kDisplayHeight = 36;
constexpr int kParametersWidthFftPageWindow = 184;
constexpr int kMargin = 4;
// Serves both as the height of the page control and as the top of the button row, so the two stay
// flush.
constexpr int kButtonsTopFftPageWindow = 436;

}  // namespace

// The initialisers read ctx_ and not the parameter, which has been moved from by then.
TFFTPageWindow::TFFTPageWindow(TFFTWindowContext context)
    : ctx_(std::move(context)),
      head_(ctx_.Link),
      boxes_(std::make_unique<TMessageBoxes>(ctx_.Host.Dialogs(), ctx_.Host.Language())) {
    SetSampledServices(SampledServicesOf(ctx_, *boxes_, pgFFT));
    Build();
    // The base gets the control pointers by value of the moment, so this has to follow Build,
    // which sets them.
    SetSampledControls({FFTWyswietlaczPanel,
                        FFTPomiarStartButton,
                        FFTPomiarKomunikatLabel,
                        FFTWyswietlaczLiczbaDaneGradientProgressBar,
                        {FFTWykresCzasChart, FFTWykresCzestotliwoscChart},
                        FFTCyklPodgladButton,
                        FFTCyklDrukujButton});
}

TFFTPageWindow::~TFFTPageWindow() {
    // The steps' series leave the charts while these still stand.
    circleStep_.reset();
    // Released second, because the circularity step refers to this step's zero-line series.
    fftStep_.reset();
}

// The logic's callbacks hold a raw pointer to the sampling handlers, so it has to be dropped
// before those go. The next call of Logic() makes a new one from the handlers found then.
void TFFTPageWindow::DropRun() { logic_.reset(); }

// Throws logic_error while there are no sampling handlers, so callers that may run earlier test
// for them first. The returned reference is valid until DropRun.
TFFTPage& TFFTPageWindow::Logic() {
    if (!logic_) {
        TSamplingHandlers* sampling = ctx_.Sampling ? ctx_.Sampling() : nullptr;
        if (!sampling) throw std::logic_error("the FFT page's run is not there yet");
        TMainState& state = ctx_.Host.State();
        TSettingsValues& s = ctx_.Settings;
        // The values are given by position and have to keep the order of the context's members.
        // Resolution, link kind and units come through lambdas that read them at the time of the
        // call, so a change in the settings or the link is seen without making the logic anew.
        TFFTPageContext c{
            head_,
            ctx_.Clock,
            state.Modes,
            sampling->FftRun,
            state.Fields.DataSaved,
            s.FFTSingleSamplesExponent,
            s.FFTContinuousSamplesExponent,
            *boxes_,
            [&s] { return HeadResolutionOf(s); },
            ctx_.SettingsChanged,
            [this] { return static_cast<uint32_t>(ctx_.Clock.TickCount()); },
            [this] { return ctx_.Link.State.LinkKind.load(); },
            [this](bool running) { ctx_.Host.SetMeasurementRunning(running); },
            [this] { return RunFileContext(); },
            [this] { return RunExportContext(ctx_.Settings.Units); },
            ctx_.AddRecentFile,
            [&state] { state.Fields.RunMeasured = false; },
            [sampling] { return sampling->FftHandler.KeepShortBlock(); },
            [this] { return FFTCzasNumerPunktuMenuItem->GetChecked(); }};
        logic_ = std::make_unique<TFFTPage>(std::move(c), *this);
    }
    return *logic_;
}

// Does not create the logic, so it can be asked before a run exists; the defaults then stand for
// the logic's part. The time chart switch and the velocity unit are filled in either way.
TFFTViewOptions TFFTPageWindow::ViewOptions() {
    TFFTViewOptions o =
        logic_ ? logic_->ViewOptions(ctx_.Link.State.ZnrHead, ctx_.Link.State.LinkKind) : TFFTViewOptions{};
    o.ShowTimeChart = !ctx_.TimeChartChecked || ctx_.TimeChartChecked();
    o.VelocityUnit = ctx_.Settings.Units.VelocityUnit;
    return o;
}

// Without a switch callback the panel counts as switched on. Circularity shows it regardless,
// since the deviation curves are drawn on the chart inside it.
bool TFFTPageWindow::TimePanelShown(bool circularity) const {
    return !ctx_.TimeChartChecked || ctx_.TimeChartChecked() || circularity;
}

// The panel follows the switch at once. The redraw is asked for only if the logic exists or can be
// made, as Logic() would throw otherwise.
void TFFTPageWindow::TimeChartToggled() {
    FFTCzasPanel->SetVisible(TimePanelShown(circularityLayout_));
    // Before the first run there is nothing to redraw.
    if (logic_ || (ctx_.Sampling && ctx_.Sampling())) Logic().Redraw(false, true);
}

// ---- building ----------------------------------------------------------------------------

void TFFTPageWindow::Build() {
    // The controls belong to this owner, which frees them; the class keeps plain pointers and
    // deletes none of them.
    TComponent& owner = ctx_.Host.ControlOwner();
    TWinControl& page = ctx_.Page;

    FFTPageControl = MakeControl<TPageControl>(&owner, &page, "FFTPageControl", 0, 0, kPageWidthFftPageWindow, kButtonsTopFftPageWindow);
    auto sheet = [&](const char* name, const char* caption) {
        auto* t = new TTabSheet(&owner);
        t->SetName(name);
        t->SetCaption(caption);
        t->SetPageControl(FFTPageControl);
        return t;
    };
    FFTPomiarTabSheet = sheet("FFTPomiarTabSheet", "Pomiar");
    FFTWynikiTabSheet = sheet("FFTWynikiTabSheet", "Wyniki");
    TWinControl& tab = *FFTPomiarTabSheet;

    FFTWyswietlaczPanel = MakeControl<TPanel>(&owner, &tab, "FFTWyswietlaczPanel", kMargin, kTabTop,
                                              kPageWidthFftPageWindow - 3 * kMargin, kDisplayHeight);
    FFTWyswietlaczLiczbaDaneLabel =
        MakeControl<TLabel>(&owner, FFTWyswietlaczPanel, "FFTWyswietlaczLiczbaDaneLabel", 8, 10, 110, 16);
    FFTWyswietlaczLiczbaDaneLabel->SetCaption("Liczba danych:");
    FFTWyswietlaczLiczbaDaneGradientProgressBar = MakeControl<TGradientProgressBar>(
        &owner, FFTWyswietlaczPanel, "FFTWyswietlaczLiczbaDaneGradientProgressBar", 122, 8, 320, 20);
    FFTWyswietlaczLiczbaDaneGradientProgressBar->SetPercentage(false);
    FFTWyswietlaczPoziomGradientProgressBar = MakeControl<TGradientProgressBar>(
        &owner, FFTWyswietlaczPanel, "FFTWyswietlaczPoziomGradientProgressBar", 460, 8, 316, 20);
    FFTWyswietlaczPanel->SetVisible(false);

    FFTCzasPanel = MakeControl<TPanel>(&owner, &tab, "FFTCzasPanel", kMargin, 44, kPageWidthFftPageWindow - 3 * kMargin, 180);
    FFTWykresCzasChart = ctx_.MakeChart(*FFTCzasPanel, "FFTWykresCzasChart");
    FFTCzasParametryPanel =
        MakeControl<TPanel>(&owner, FFTCzasPanel, "FFTCzasParametryPanel", 0, 0, kParametersWidthFftPageWindow, 180);
    // Makes a radio button whose handler is silent while updating_ is set, so that checking it
    // from code does not reach the logic as a user's choice.
    auto radio = [&](TWinControl& parent, const char* name, const char* caption, int top, std::function<void()> click) {
        auto* r = MakeControl<TRadioButton>(&owner, &parent, name, 8, top, kParametersWidthFftPageWindow - 16, 20);
        r->SetCaption(caption);
        r->OnClick = [this, click = std::move(click)](TObject&) {
            if (!updating_ && click) click();
        };
        return r;
    };
    FFTWykresCzasWyswietlanieDystansRadioButton =
        radio(*FFTCzasParametryPanel, "FFTWykresCzasWyswietlanieDystansRadioButton", "&Dystans", 4,
              [this] { Logic().QuantityChange(fqDistance); });
    FFTWykresCzasWyswietlaniePredkoscRadioButton =
        radio(*FFTCzasParametryPanel, "FFTWykresCzasWyswietlaniePredkoscRadioButton", "&Pr\u0119dko\u015b\u0107", 24,
              [this] { Logic().QuantityChange(fqVelocity); });
    FFTWykresCzasWyswietlaniePrzyspieszenieRadioButton =
        radio(*FFTCzasParametryPanel, "FFTWykresCzasWyswietlaniePrzyspieszenieRadioButton", "Przyspiesz&enie", 44,
              [this] { Logic().QuantityChange(fqAcceleration); });
    // Muted, since a click passed on from here would call Logic() in the middle of the
    // constructor, when the rest of the page is not built and the handlers may be absent.
    updating_ = true;
    FFTWykresCzasWyswietlanieDystansRadioButton->SetChecked(true);
    updating_ = false;
    FFTCzasPomiaruLabel = MakeControl<TLabel>(&owner, FFTCzasParametryPanel, "FFTCzasPomiaruLabel", 8, 70, 160, 16);
    FFTCzasPomiaruLabel->SetCaption("Czas pomiaru:");
    FFTCzasPomiaruComboBox = MakeControl<TComboBox>(&owner, FFTCzasParametryPanel, "FFTCzasPomiaruComboBox", 8, 88,
                                                    kParametersWidthFftPageWindow - 16, 24);
    FFTCzasPomiaruComboBox->SetStyle(csDropDownList);
    FFTCzasPomiaruComboBox->OnChange = [this](TObject&) {
        if (!updating_) Logic().WindowChange(FFTCzasPomiaruComboBox->GetItemIndex());
    };
    // Radio buttons exclude each other within one parent. The group box gives the two type buttons
    // a set of their own, so choosing a type leaves the quantity chosen above it alone.
    FFTTypPomiaruGroupBox = MakeControl<TGroupBox>(&owner, FFTCzasParametryPanel, "FFTTypPomiaruGroupBox", 8, 116,
                                                   kParametersWidthFftPageWindow - 16, 60);
    FFTTypPomiaruGroupBox->SetCaption("Typ pomiar\u00f3w");
    RadioButton1 = radio(*FFTTypPomiaruGroupBox, "RadioButton1", "Pojedynczy", 16, [this] { Logic().SingleClick(); });
    RadioButton2 =
        radio(*FFTTypPomiaruGroupBox, "RadioButton2", "Ci\u0105g\u0142y", 36, [this] { Logic().ContinuousClick(); });
    // Mode 1 checks the continuous button and any other value the single one, so one of the two is
    // always set.
    updating_ = true;
    RadioButton1->SetChecked(ctx_.Host.State().Modes.FFTRunMode != 1);
    RadioButton2->SetChecked(ctx_.Host.State().Modes.FFTRunMode == 1);
    updating_ = false;

    FFTWykresCzestotliwoscChart = ctx_.MakeChart(tab, "FFTWykresCzestotliwoscChart");
    FFTCzestotliwoscParametryPanel =
        MakeControl<TPanel>(&owner, &tab, "FFTCzestotliwoscParametryPanel", 0, 0, kParametersWidthFftPageWindow, 180);
    // The handler keeps its own copy of the pointer c, as the local is gone when a click comes,
    // and passes the new state on. Unlike the radio helper it does not test for an empty click, so
    // a handler has to be given.
    auto check = [&](const char* name, const char* caption, int top, std::function<void(bool)> click) {
        auto* c =
            MakeControl<TCheckBox>(&owner, FFTCzestotliwoscParametryPanel, name, 8, top, kParametersWidthFftPageWindow - 16, 20);
        c->SetCaption(caption);
        c->OnClick = [this, c, click = std::move(click)](TObject&) {
            if (!updating_) click(c->GetChecked());
        };
        return c;
    };
    FFTWykresCzestotliwoscSkalaLogYCheckBox = check("FFTWykresCzestotliwoscSkalaLogYCheckBox", "Skala log. o\u015b &Y",
                                                    4, [this](bool v) { Logic().LogYClick(v); });
    FFTWykresCzestotliwoscSkladowaStalaCheckBox =
        check("FFTWykresCzestotliwoscSkladowaStalaCheckBox", "S&k\u0142adowa sta\u0142a", 24,
              [this](bool v) { Logic().ConstantClick(v); });
    FFTWykresCzestotliwoscSkalaLogXCheckBox = check("FFTWykresCzestotliwoscSkalaLogXCheckBox", "Skala log. o\u015b &X",
                                                    44, [this](bool v) { Logic().LogXClick(v); });
    FFTWykresCzestotliwoscWyswietlanieAmplitudaRadioButton =
        radio(*FFTCzestotliwoscParametryPanel, "FFTWykresCzestotliwoscWyswietlanieAmplitudaRadioButton", "Amplituda",
              72, [this] { Logic().SpectrumViewChange(svAmplitude); });
    FFTWykresCzestotliwoscWyswietlanieFazaRadioButton =
        radio(*FFTCzestotliwoscParametryPanel, "FFTWykresCzestotliwoscWyswietlanieFazaRadioButton", "Faza", 92,
              [this] { Logic().SpectrumViewChange(svPhase); });
    FFTWykresCzestotliwoscWyswietlanieRzeczywistaRadioButton =
        radio(*FFTCzestotliwoscParametryPanel, "FFTWykresCzestotliwoscWyswietlanieRzeczywistaRadioButton",
              "Cz\u0119\u015b\u0107 rzeczywista", 112, [this] { Logic().SpectrumViewChange(svReal); });
    FFTWykresCzestotliwoscWyswietlanieUrojonaRadioButton =
        radio(*FFTCzestotliwoscParametryPanel, "FFTWykresCzestotliwoscWyswietlanieUrojonaRadioButton",
              "Cz\u0119\u015b\u0107 urojona", 132, [this] { Logic().SpectrumViewChange(svImaginary); });
    updating_ = true;
    FFTWykresCzestotliwoscWyswietlanieAmplitudaRadioButton->SetChecked(true);
    updating_ = false;

    FFTWykresKomunikatLabel = MakeControl<TLabel>(&owner, &tab, "FFTWykresKomunikatLabel", 0, 0, 420, 24);
    FFTWykresKomunikatLabel->Font().SetHeight(-16);
    FFTWykresKomunikatLabel->SetVisible(false);

    // Sits on the second sheet, whose tab is shown only in the circularity arrangement.
    WykresKolowoscChart = ctx_.MakeChart(*FFTWynikiTabSheet, "WykresKolowoscChart");
    WykresKolowoscChart->SetBounds(kMargin, kTabTop, kPageWidthFftPageWindow - 3 * kMargin, 380);

    for (TChart* c : {FFTWykresCzasChart, FFTWykresCzestotliwoscChart, WykresKolowoscChart}) {
        c->SetView3D(false);
        c->Legend().SetVisible(false);
    }
    // The charts have to exist before the steps attach series to them, and this step has to come
    // first because the next one takes its zero line.
    fftStep_ = std::make_unique<TFFTChartStep>(*FFTWykresCzasChart, *FFTWykresCzestotliwoscChart);
    circleStep_ =
        std::make_unique<TCircularityChartStep>(*FFTWykresCzasChart, *WykresKolowoscChart, fftStep_->ZeroLine());

    FFTCzasPopupMenu = new TPopupMenu(&owner);
    FFTCzasPopupMenu->SetName("FFTCzasPopupMenu");
    auto item = [&](TMenuItem& parent, const char* name, const char* caption, std::function<void()> click) {
        return AddMenuItem(owner, parent, name, caption, std::move(click));
    };
    TMenuItem* xAxis = item(FFTCzasPopupMenu->Items(), "FFTCzasOsXMenuItem", "O\u015b &X", {});
    // The item is checked before the logic is called, because the logic reads the axis choice back
    // through the last callback of its context. That also holds if this click is what creates the
    // logic.
    FFTCzasNumerPunktuMenuItem = item(*xAxis, "FFTCzasNumerPunktuMenuItem", "&Numer punktu", [this] {
        FFTCzasNumerPunktuMenuItem->SetChecked(true);
        Logic().SampleNumbersClick(true);
    });
    FFTCzasMenuItem = item(*xAxis, "FFTCzasMenuItem", "&Czas", [this] {
        FFTCzasMenuItem->SetChecked(true);
        Logic().SampleNumbersClick(false);
    });
    // With a common group index, checking one item unchecks the other, which is why the click
    // handlers set only their own.
    for (TMenuItem* i : {FFTCzasNumerPunktuMenuItem, FFTCzasMenuItem}) {
        i->SetRadioItem(true);
        i->SetGroupIndex(1);
    }
    FFTCzasMenuItem->SetChecked(true);
    item(FFTCzasPopupMenu->Items(), "FFTCzasOsYMenuItem", "O\u015b &Y", [this] { AxisYClick(); });
    item(FFTCzasPopupMenu->Items(), "FFTCzasKopiujDoSchowkaMenuItem", "&Kopiuj do schowka",
         [this] { CopyChartToClipboard(*FFTWykresCzasChart); });
    // A right click anywhere on the chart opens it, on the plot too.
    FFTWykresCzasChart->SetPopupMenu(FFTCzasPopupMenu);

    // Page 0 holds the measuring buttons and page 1 the result buttons. The page index doubles as
    // state: Reapply and HeadRestarted read it to tell whether results are on show.
    FFTButtonNotebook = MakeControl<TNotebook>(&owner, &page, "FFTButtonNotebook", 0, kButtonsTopFftPageWindow, kPageWidthFftPageWindow, 40);
    FFTButtonNotebook->Pages().Add("Pomiar");
    FFTButtonNotebook->Pages().Add("Cykl");
    auto button = [&](int p, const char* name, const char* caption, int left, std::function<void()> click) {
        auto* b = MakeControl<TButton>(&owner, FFTButtonNotebook->Page(p), name, left, 4, 110, 32);
        b->SetCaption(caption);
        b->OnClick = [click = std::move(click)](TObject&) {
            if (click) click();
        };
        return b;
    };
    FFTPomiarKomunikatLabel =
        MakeControl<TLabel>(&owner, FFTButtonNotebook->Page(0), "FFTPomiarKomunikatLabel", 8, 12, 400, 20);
    FFTPomiarStartButton =
        button(0, "FFTPomiarStartButton", "Start", 544, [this] { Logic().FFTPomiarStartButtonClick(); });
    FFTPomiarMenuButton = button(0, "FFTPomiarMenuButton", "&Menu", 672, [this] { Logic().MenuClick(); });
    FFTCyklNowyButton = button(1, "FFTCyklNowyButton", "&Nowy", 8, [this] { Logic().NowyClick(); });
    FFTCyklPodgladButton = button(1, "FFTCyklPodgladButton", "&Podgl\u0105d", 126,
                                  [this] { Logic().ReportOutput(TReportOutput::Preview); });
    FFTCyklDrukujButton =
        button(1, "FFTCyklDrukujButton", "&Drukuj", 244, [this] { Logic().ReportOutput(TReportOutput::Print); });
    FFTCyklMenuButton = button(1, "FFTCyklMenuButton", "&Menu", 672, [this] { Logic().MenuClick(); });
    FFTButtonNotebook->SetPageIndex(0);

    // The host may have no status bar for this page, so the pointer is tested before use.
    FFTStatusBar = ctx_.Host.InfoStatusBar(pgFFT);
    FFTPageControl->SetActivePage(FFTPomiarTabSheet);
    // Comes last, since it sets bounds on panels and charts from all the blocks above without
    // testing the pointers.
    Place(false, 0);
}

// A sheet height of 100 or less is not used for the layout; the built measures stand in for it,
// 436 - 28 = 408.
int TFFTPageWindow::TabHeight() const {
    const int h = FFTPomiarTabSheet->GetHeight();
    return h > 100 ? h : kButtonsTopFftPageWindow - 28;
}

// A timeHeight of 0 or less asks for the default split. With a sheet height of 408, the FFT
// arrangement puts the time panel at 4 + 36 + 4 = 44 with height (408 - 44) / 2 = 182, and the
// spectrum at 230 with height 174. Circularity starts at 4, where the hidden display would be, and
// gives the time panel 400.
void TFFTPageWindow::Place(bool circularity, int timeHeight) {
    circularityLayout_ = circularity;
    // A page control 800 wide gives 788. The lower bound of 200 keeps the charts' width positive
    // beside the parameters: 200 - 184 - 4 = 12.
    const int w = std::max(200, FFTPageControl->GetWidth() - 3 * kMargin);
    const int h = TabHeight();
    const int top = circularity ? kTabTop : kTabTop + kDisplayHeight + kMargin;
    if (timeHeight <= 0) timeHeight = circularity ? h - top - kMargin : (h - top) / 2;
    FFTWyswietlaczPanel->SetBounds(kMargin, kTabTop, w, kDisplayHeight);
    FFTCzasPanel->SetBounds(kMargin, top, w, timeHeight);
    // In circularity the parameters are hidden and the time chart takes their room as well, 788
    // instead of 600.
    const int chartWidth = circularity ? w : w - kParametersWidthFftPageWindow - kMargin;
    FFTWykresCzasChart->SetBounds(0, 0, chartWidth, timeHeight);
    FFTCzasParametryPanel->SetBounds(w - kParametersWidthFftPageWindow, 0, kParametersWidthFftPageWindow, timeHeight);
    const int spectrumTop = top + timeHeight + kMargin;
    // Circularity leaves nothing below the time panel, so the difference turns negative; the bound
    // keeps a valid height for the spectrum chart, which is hidden then.
    const int spectrumHeight = std::max(40, h - spectrumTop - kMargin);
    FFTWykresCzestotliwoscChart->SetBounds(kMargin, spectrumTop, w - kParametersWidthFftPageWindow - kMargin, spectrumHeight);
    FFTCzestotliwoscParametryPanel->SetBounds(kMargin + w - kParametersWidthFftPageWindow, spectrumTop, kParametersWidthFftPageWindow,
                                              spectrumHeight);
    WykresKolowoscChart->SetBounds(kMargin, kTabTop, w, std::max(40, h - kTabTop - kMargin));
}

// ---- the face ------------------------------------------------------------------------------

int TFFTPageWindow::Page() const { return pgFFT; }

void TFFTPageWindow::Enter(bool startHead) {
    (void)startHead;  // the page always starts the head
    Logic().ShowFFTPage();
}

// Unless forced, a page showing results goes back to its results; otherwise the measuring page is
// entered again.
void TFFTPageWindow::Reapply(bool force) {
    if (!force && FFTButtonNotebook->GetPageIndex() == 1) Logic().ShowFFTResults();
    else Logic().ShowFFTPage();
}

// The notebook is tested first, and without one the page counts as measuring.
void TFFTPageWindow::HeadRestarted() {
    Logic().HeadRestarted(FFTButtonNotebook && FFTButtonNotebook->GetPageIndex() == 1);
}

// Any button other than Circularity enters the plain FFT mode.
void TFFTPageWindow::ModeButtonClick(TModeButton button) {
    if (button == TModeButton::Circularity) Logic().CyrkulacjaBitBtnClick();
    else Logic().MenuFFTBitBtnClick();
}

// The logic's reader has no add flag, so a file is read the same way with either value.
bool TFFTPageWindow::ReadFile(const std::string& fileName, bool add) {
    (void)add;
    return Logic().ReadFile(fileName);
}

// Keeps the present arrangement and returns the time panel to its default height.
void TFFTPageWindow::Layout() { Place(circularityLayout_, 0); }

// ---- the view -----------------------------------------------------------------------------------

void TFFTPageWindow::ShowFFTNotebookPage(int buttonPage) {
    ctx_.Host.SetProgramMode(pgFFT);
    // The caption belongs to the measuring page; the results page leaves the one on show.
    if (buttonPage == 0) ctx_.Host.ShowPageCaption(pgFFT);
    FFTButtonNotebook->SetPageIndex(buttonPage);
}

// Switches between the two arrangements. Circularity shows the sheet tabs and hides the data
// count, both parameter panels and the spectrum; FFT does the reverse.
void TFFTPageWindow::ArrangeForCircularity(bool circularity) {
    FFTPomiarTabSheet->SetTabVisible(circularity);
    FFTWynikiTabSheet->SetTabVisible(circularity);
    if (FFTStatusBar) FFTStatusBar->SetVisible(!circularity);
    FFTWyswietlaczLiczbaDaneLabel->SetVisible(!circularity);
    FFTWyswietlaczLiczbaDaneGradientProgressBar->SetVisible(!circularity);
    FFTCzasParametryPanel->SetVisible(!circularity);
    FFTCzestotliwoscParametryPanel->SetVisible(!circularity);
    FFTWykresCzestotliwoscChart->SetVisible(!circularity);
    FFTWykresCzestotliwoscChart->SetEnabled(!circularity);
    // Takes the parameter and not circularityLayout_, which still holds the former arrangement
    // until Place runs below.
    FFTCzasPanel->SetVisible(TimePanelShown(circularity));
    FFTWykresKomunikatLabel->SetVisible(false);
    // Follows the change of the tabs, so that the measuring sheet is in front in both modes, even
    // with its tab hidden.
    FFTPageControl->SetActivePage(FFTPomiarTabSheet);
    Place(circularity, 0);
}

void TFFTPageWindow::ArrangeResults(bool circularity) {
    // A file read shows its results without an entry before: the mode's
    // arrangement first.
    if (circularity != circularityLayout_) ArrangeForCircularity(circularity);
    // Measured after the arrangement, because showing or hiding the tabs can change the sheet's
    // height.
    const int h = TabHeight();
    // Circularity results take nearly the whole sheet, 408 - 4 - 1 = 403 for a height of 408; 0
    // leaves the FFT split to Place.
    Place(circularity, circularity ? h - kTabTop - 1 : 0);
}

// Muted throughout, because emptying the list and setting the index could otherwise reach
// WindowChange as if the user had picked an entry.
void TFFTPageWindow::SetWindowList(const std::vector<std::string>& items, int index) {
    updating_ = true;
    FFTCzasPomiaruComboBox->Items().Clear();
    for (const std::string& i : items) FFTCzasPomiaruComboBox->Items().Add(i);
    FFTCzasPomiaruComboBox->SetItemIndex(index);
    updating_ = false;
}

void TFFTPageWindow::SetTypeChecked(bool continuous) {
    updating_ = true;
    (continuous ? RadioButton2 : RadioButton1)->SetChecked(true);
    updating_ = false;
}

// Sets only the controls. The handlers are muted, so the logic is not told of these values from
// here.
void TFFTPageWindow::ResetCircularityChoices() {
    updating_ = true;
    FFTWykresCzasWyswietlanieDystansRadioButton->SetChecked(true);
    FFTWykresCzestotliwoscSkalaLogYCheckBox->SetChecked(false);
    FFTWykresCzestotliwoscSkladowaStalaCheckBox->SetChecked(false);
    FFTWykresCzestotliwoscSkalaLogXCheckBox->SetChecked(false);
    updating_ = false;
}

// Centres the one message label over the given chart. For a chart at left 4 and 600 wide the label
// is 560 wide and starts at 24. Below a chart width of 160 it stays at 120, so it can reach past a
// very narrow chart on both sides.
void TFFTPageWindow::ShowChartMessage(const std::string& text, const TChart& over) {
    TLabel& l = *FFTWykresKomunikatLabel;
    // Bounds count from the parent, and the charts sit in different ones, so the label has to move
    // to the chart's parent before it is placed.
    if (l.GetParent() != over.GetParent()) l.SetParent(over.GetParent());
    l.SetCaption(text);
    l.SetAlignment(taCenter);
    const int width = std::max(120, over.GetWidth() - 40);
    l.SetBounds(over.GetLeft() + (over.GetWidth() - width) / 2, over.GetTop() + over.GetHeight() / 2 - 12, width, 24);
    l.BringToFront();
    l.SetVisible(true);
}

// Takes one finished evaluation to the screen: zoom, titles, curves, then the vertical range and
// the message.
void TFFTPageWindow::FFTChartsRedrawn(const TFFTChartData& d) {
    TChart& time = *FFTWykresCzasChart;
    TChart& spectrum = *FFTWykresCzestotliwoscChart;
    if (d.ResetZoom) {
        time.CancelZoom();
        spectrum.CancelZoom();
    }
    // The old lines go even if the new text is empty, which leaves the chart without a title.
    auto title = [](TChart& c, const std::string& text) {
        c.Title().Text().Clear();
        if (!text.empty()) c.Title().Text().Add(text);
    };
    title(time, d.Titles.TimeChart);
    title(spectrum, d.Titles.SpectrumChart);
    // This also removes the fitted circle's line, which ShowCircleSummary adds below the title.
    title(*WykresKolowoscChart, d.Titles.PolarChart);
    time.LeftAxis().Title().SetCaption(d.Titles.TimeVertical);
    time.BottomAxis().Title().SetCaption(d.Titles.TimeHorizontal);
    spectrum.LeftAxis().Title().SetCaption(d.Titles.SpectrumVertical);
    spectrum.BottomAxis().Title().SetCaption(d.Titles.SpectrumHorizontal);
    fftStep_->Fill(d);
    // The pair holds the maximum's flag first and the minimum's second, while
    // SetAxisRangeWithMargin takes the minimum's first; swapping them would free the wrong end of
    // the axis.
    if (d.ApplyTimeRange) {
        const auto& flags = ctx_.Host.State().Fields.AxisAutoScale;
        const bool autoMax = flags[kFFTTimeAxisPair], autoMin = flags[kFFTTimeAxisPair + 1];
        time.LeftAxis().SetAutomatic(false);
        const auto [low, high] = RangeAroundFlatCurve(d.TimeMin, d.TimeMax);
        SetAxisRangeWithMargin(time.LeftAxis(), autoMin, autoMax, low, high);
    }
    // In circularity mode the label is left alone here, as CircularityDrawn decides about it.
    if (!d.SpectrumProblem.empty() && !ctx_.Host.State().Modes.CircularityMode)
        ShowChartMessage(d.SpectrumProblem, spectrum);
    else if (!ctx_.Host.State().Modes.CircularityMode) FFTWykresKomunikatLabel->SetVisible(false);
    if (ctx_.Log)
        for (const std::string& line : d.MemoLines) ctx_.Log("FFT: " + line);
}

// Cuts the title back to its first line before adding the figures, so repeated drawings do not
// stack them. Without a fitted circle both the added line and the texts for the print stay empty.
void TFFTPageWindow::ShowCircleSummary(const TCircularityResult& result) {
    TStrings& title = WykresKolowoscChart->Title().Text();
    while (title.Count() > 1) title.Delete(title.Count() - 1);
    circleResultTexts_.clear();
    if (!result.Fitted) return;
    // The pattern comes from the language texts, and one that does not fit the three values makes
    // Format throw; the bare text is shown then. Roundness is turned from millimetres to
    // micrometres, 0.0123 becoming 12.3.
    try {
        title.Add(Format(Text(kFittedCircleTextKey), {result.Centre, result.Radius, 1000.0 * result.Roundness}));
    } catch (const std::exception&) {
        title.Add(Text(kFittedCircleTextKey));
    }
    // The same figures, rounded as the line shows them, for the print.
    circleResultTexts_ = {Text("InfoKolowoscSrodek") + ": " + Format("%.3f", {result.Centre}) + " mm",
                          Text("InfoKolowoscPromien") + ": " + Format("%.3f", {result.Radius}) + " mm",
                          Text("InfoKolowoscOkraglosc") + ": " + Format("%.1f", {1000.0 * result.Roundness}) +
                              " \u00b5m"};
}

// Leaves the time chart alone, so the readings of the pass still being recorded stay visible.
void TFFTPageWindow::CirclePassShown(const TCircularityResult& result) {
    circleStep_->FillPolar(result);
    ShowCircleSummary(result);
}

// The FFT step has to be cleared before the circularity step is filled: both write the zero line,
// and clearing afterwards would wipe the return pass just drawn. With NoData both keep their
// curves.
void TFFTPageWindow::CircularityDrawn(const TCircularityResult& result) {
    // The deviations take the place of the readings drawn live.
    if (result.Status != TCircularityStatus::NoData) fftStep_->Clear();
    const bool drawn = circleStep_->Fill(result);
    ShowCircleSummary(result);
    // A failed evaluation shows its reason over the polar chart; a drawn circle or NoData hides
    // the label.
    if (!drawn && result.Status != TCircularityStatus::NoData) {
        ShowChartMessage(Text(result.ReasonKey), *WykresKolowoscChart);
    } else {
        FFTWykresKomunikatLabel->SetVisible(false);
        if (drawn) {
            std::string mask;
            double increment = 0;
            // Fills in the label format and the increment from the range of the deviations.
            AxisFormatForRange(mask, increment, result.ErrorMax, result.ErrorMin);
            FFTWykresCzasChart->LeftAxis().SetIncrement(increment);
            FFTWykresCzasChart->LeftAxis().SetAxisValuesFormat(mask);
            // Releases a range that an earlier FFT drawing may have fixed, which need not suit the
            // deviations.
            FFTWykresCzasChart->LeftAxis().SetAutomatic(true);
        }
    }
}

// The bar moves on every call, but the host's status line is refreshed only once
// kRunStatusRefreshMs has passed since the last time, which keeps a fast run from spending its
// time there.
void TFFTPageWindow::SetCountBarPosition(int position) {
    TSampledPageWindow::SetCountBarPosition(position);
    const uint64_t now = ctx_.Clock.TickCount();
    if (now - statusShownMs_ < kRunStatusRefreshMs) return;
    statusShownMs_ = now;
    ctx_.Host.UpdateStatusInfo();
}

void TFFTPageWindow::FftSampleShown(const TLiveFFTPoint& point) {
    // Live samples range the vertical axis themselves: the range the entry
    // fixed from no samples holds none of them.
    TChartAxis& left = FFTWykresCzasChart->LeftAxis();
    // Tested first, so the axis is switched at most once and not set again with each sample.
    // Series 2 goes to the red line and any other number to the blue one.
    if (!left.GetAutomatic()) left.SetAutomatic(true);
    (point.Series == 2 ? fftStep_->TimeSeries2() : fftStep_->TimeSeries()).AddPointXY(point.Point.X, point.Point.Y);
}

// The circle's figures kept for the print go together with the curves, so they do not outlast
// them.
void TFFTPageWindow::ClearCharts() {
    circleResultTexts_.clear();
    fftStep_->Clear();
    circleStep_->Clear();
    FFTWykresKomunikatLabel->SetVisible(false);
}

// The lists run in parallel, one entry per chart in printing order, so adding or moving a chart
// means changing all of them.
bool TFFTPageWindow::PrintCharts(TReportOutput output) {
    // Each chart printed under the title of what it shows, in print as in
    // the preview: a circularity run prints its polar diagram and its
    // deviation curves, not the spectrum it has none of.
    if (ctx_.Host.State().Modes.CircularityMode) {
        const std::string circle = Text("InfoWykKolowosc") + " - ";
        return ctx_.Host.Reports().PrintMeasurementReportCharts(
            output, {WykresKolowoscChart, FFTWykresCzasChart},
            {circle + Text("InfoKolowoscBiegunowy"), circle + Text("InfoKolowoscOdchylki")}, {"", ""});
    }
    const std::string fft = Text("InfoWykFFT") + " - ";
    return ctx_.Host.Reports().PrintMeasurementReportCharts(output, {FFTWykresCzestotliwoscChart, FFTWykresCzasChart},
                                                            {fft + Text("InfoOsCzest"), fft + Text("InfoOsCzas")},
                                                            {"", ""});
}

// Does nothing without a dialog. The dialog works on copies of the flags, maximum first, so a
// cancelled one changes neither; an accepted one stores them and redraws, which applies them to
// the axis.
void TFFTPageWindow::AxisYClick() {
    if (!ctx_.AxisDialog) return;
    auto& flags = ctx_.Host.State().Fields.AxisAutoScale;
    bool autoMax = flags[kFFTTimeAxisPair], autoMin = flags[kFFTTimeAxisPair + 1];
    if (ctx_.AxisDialog(FFTWykresCzasChart->LeftAxis(), autoMax, autoMin)) {
        flags[kFFTTimeAxisPair] = autoMax;
        flags[kFFTTimeAxisPair + 1] = autoMin;
        Logic().Redraw(false, true);
    }
}

// ---- the sampling ------------------------------------------------------------------------------

}  // namespace qmx
