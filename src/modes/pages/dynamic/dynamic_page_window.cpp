/*
 * Builds the dynamic measurement page's controls and joins them to the page logic in both
 * directions. User events go to Logic(), which makes the TDynamicPage on first use, and that
 * object works back on the controls through this window's view methods. A redraw asks the sampling
 * handlers for chart data with the options read from the menu and the host's axis flags;
 * DynamicChartRedrawn then puts such data on the chart through the chart step. The sampling
 * handlers must exist before the first call of Logic(), so building the controls avoids that call.
 * The updating_ flag keeps changes made by the program from being taken for the user's.
 */
#include "modes/pages/dynamic/dynamic_page_window.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include "charts/engine/chart.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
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
#include "modes/pages/dynamic/dynamic_chart_step.h"
#include "modes/run/positioning/positioning_export.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/spin_button.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/png_image_list.h"

namespace qmx {

namespace {

constexpr int kPageWidth = 800;
constexpr int kParametersWidth = 220;
constexpr int kButtonsTop = 436;
// The display choices of the form: distance, velocity, acceleration, angle,
// Wollaston.
constexpr const char* kDisplayItems[] = {"Dystans", "Pr\u0119dko\u015b\u0107", "Przyspieszenie", "K\u0105t",
                                         "Wollaston"};

}  // namespace

// ctx_ takes over the context first, and head_ and boxes_ are made from ctx_ and not from the
// moved parameter, so the class must declare ctx_ before them.
TDynamicPageWindow::TDynamicPageWindow(TDynamicWindowContext context)
    : ctx_(std::move(context)),
      head_(ctx_.Link),
      boxes_(std::make_unique<TMessageBoxes>(ctx_.Host.Dialogs(), ctx_.Host.Language())) {
    SetSampledServices(SampledServicesOf(ctx_, *boxes_, pgDynamic));
    Build();
    // Has to follow Build, since the control pointers are copied here and would otherwise be
    // handed over before the controls exist. The order of the values is that of the fields of
    // TSampledPageControls.
    SetSampledControls({DynamicWyswietlaczPanel,
                        DynamicPomiarStartButton,
                        DynamicPomiarKomunikatLabel,
                        DynamicWyswietlaczLiczbaDaneGradientProgressBar,
                        {DynamicChart},
                        DynamicRaportPodgladButton,
                        DynamicRaportDrukujButton});
}

// Frees the chart step and its series before any other member is destroyed.
TDynamicPageWindow::~TDynamicPageWindow() { step_.reset(); }

// The logic is built around the DynamicRun of the sampling handlers then in force; after a drop
// the next Logic() call takes the handlers that are current by then.
void TDynamicPageWindow::DropRun() { logic_.reset(); }

// Collected afresh for each redraw, so a menu choice or an axis flag has to be stored before the
// redraw is asked for.
TDynamicChartOptions TDynamicPageWindow::ChartOptions() const {
    TDynamicChartOptions o;
    o.NumberedBySample = DynamicNumerPunktuMenuItem->GetChecked();
    const auto& flags = ctx_.Host.State().Fields.AxisAutoScale;
    // The pair holds the maximum's flag first and the minimum's second.
    o.AxisAutoMaximum = flags[kDynamicAxisPair];
    o.AxisAutoMinimum = flags[kDynamicAxisPair + 1];
    return o;
}

// Without sampling handlers the result is a default TDynamicChartData, so a redraw that comes too
// early does not throw, unlike Logic().
TDynamicChartData TDynamicPageWindow::RedrawChart() {
    TSamplingHandlers* sampling = ctx_.Sampling ? ctx_.Sampling() : nullptr;
    if (!sampling) return {};
    return sampling->Dynamic.RedrawDynamicChart(false, ChartOptions(), ctx_.Host.Language(), ctx_.Clock);
}

// Makes the logic at the first call and returns the same object until DropRun. Throws
// std::logic_error while there are no sampling handlers, so code that may run earlier must test
// logic_ itself.
TDynamicPage& TDynamicPageWindow::Logic() {
    if (!logic_) {
        TSamplingHandlers* sampling = ctx_.Sampling ? ctx_.Sampling() : nullptr;
        if (!sampling) throw std::logic_error("the dynamic page's run is not there yet");
        TMainState& state = ctx_.Host.State();
        TSettingsValues& s = ctx_.Settings;
        // The values are matched to the context's fields by position, so their order must follow
        // the struct. The callbacks capture this or references to the host's state and settings,
        // which must all outlive the logic.
        TDynamicPageContext c{
            head_,
            ctx_.Clock,
            state.Modes,
            sampling->DynamicRun,
            state.Fields.DataSaved,
            *boxes_,
            [&s] { return HeadResolutionOf(s); },
            [this] { return ctx_.Link.State.LinkKind.load(); },
            [this] { return RedrawChart(); },
            [this] {
                // The handlers are looked up again at each call instead of being captured, so a
                // call after they have gone does nothing.
                if (TSamplingHandlers* h = ctx_.Sampling ? ctx_.Sampling() : nullptr) h->DynamicScaling.Refresh();
            },
            [this] { return ctx_.Host.State().Modes.ProgramMode == pgDynamic; },
            [this](bool running) { ctx_.Host.SetMeasurementRunning(running); },
            [this] { return RunFileContext(); },
            [this] {
                // Built at each export, so it carries the units in force at that moment.
                TSampledExportContext e = RunExportContext(ctx_.Settings.Units);
                // The export scales as the chart is drawn, from the same source.
                if (TSamplingHandlers* h = ctx_.Sampling ? ctx_.Sampling() : nullptr)
                    e.DynamicScaling = h->DynamicScalingContext();
                return e;
            },
            ctx_.AddRecentFile,
            [&state] { state.Fields.RunMeasured = false; }};
        logic_ = std::make_unique<TDynamicPage>(std::move(c), *this);
    }
    return *logic_;
}

// ---- building ----------------------------------------------------------------------------

void TDynamicPageWindow::Build() {
    TComponent& owner = ctx_.Host.ControlOwner();
    TWinControl& page = ctx_.Page;
    // 800 - 220 - 16 = 564: the chart spans 8 to 572 and the parameter panel starts at 800 - 220 -
    // 4 = 576, which leaves a gap of 4.
    const int chartWidth = kPageWidth - kParametersWidth - 16;

    DynamicWyswietlaczPanel = MakeControl<TPanel>(&owner, &page, "DynamicWyswietlaczPanel", 8, 4, chartWidth, 36);
    DynamicWyswietlaczLiczbaDaneLabel =
        MakeControl<TLabel>(&owner, DynamicWyswietlaczPanel, "DynamicWyswietlaczLiczbaDaneLabel", 8, 10, 110, 16);
    DynamicWyswietlaczLiczbaDaneLabel->SetCaption("Liczba danych:");
    DynamicWyswietlaczLiczbaDaneGradientProgressBar = MakeControl<TGradientProgressBar>(
        &owner, DynamicWyswietlaczPanel, "DynamicWyswietlaczLiczbaDaneGradientProgressBar", 122, 8, chartWidth - 132,
        20);
    DynamicWyswietlaczPanel->SetVisible(false);

    DynamicChart = ctx_.MakeChart(page, "DynamicChart");
    DynamicChart->SetBounds(8, 44, chartWidth, 388);
    DynamicChart->SetView3D(false);
    DynamicChart->Legend().SetVisible(false);
    // Needs the finished chart, as the step attaches its two series to it when constructed.
    step_ = std::make_unique<TDynamicChartStep>(*DynamicChart);

    DynamicParametryPanel = MakeControl<TPanel>(&owner, &page, "DynamicParametryPanel",
                                                kPageWidth - kParametersWidth - 4, 4, kParametersWidth, 428);
    TWinControl& panel = *DynamicParametryPanel;
    DynamicParametryGroupBox =
        MakeControl<TGroupBox>(&owner, &panel, "DynamicParametryGroupBox", 4, 4, kParametersWidth - 8, 206);
    DynamicParametryGroupBox->SetCaption("Parametry");
    TWinControl& group = *DynamicParametryGroupBox;
    // The label sits 4 below the given top, so a label and an input made with the same top share a
    // row: 18 puts the sample rate's label at 22.
    auto label = [&](TWinControl& parent, const char* name, const char* caption, int top) {
        auto* l = MakeControl<TLabel>(&owner, &parent, name, 8, top + 4, 110, 16);
        l->SetCaption(caption);
        return l;
    };
    DynamicSampleRateLabel = label(group, "DynamicSampleRateLabel", "Sample rate:", 18);
    DynamicSampleRateComboBox = MakeControl<TComboBox>(&owner, &group, "DynamicSampleRateComboBox", 118, 18, 88, 24);
    DynamicSampleRateComboBox->SetStyle(csDropDownList);
    for (const std::string& r : DynamicRateLabels(false)) DynamicSampleRateComboBox->Items().Add(r);
    DynamicSampleRateComboBox->SetItemIndex(kDynamicShortRateCount - 1);
    // Attached after the list has been filled and an item chosen, so that building cannot reach
    // Logic() before the run is there.
    DynamicSampleRateComboBox->OnChange = [this](TObject&) {
        if (!updating_) Logic().RateChange();
    };
    // The limits are set before the value, so the starting value meets its own range and not the
    // control's default one.
    auto spin = [&](const char* name, int top, double min, double max, double step, int precision, double value) {
        auto* e = MakeControl<TRealSpinEdit>(&owner, &group, name, 118, top, 88, 24);
        e->SetPrecision(precision);
        e->SetIncrement(step);
        e->SetMinValue(min);
        e->SetMaxValue(max);
        e->SetValue(value);
        return e;
    };
    DynamicCzasPomiaruLabel = label(group, "DynamicCzasPomiaruLabel", "Czas pomiaru [s]:", 48);
    // Row at 48, from 1 to 6000 in steps of 1 without decimals, starting at 10.
    // SetMeasuringTimeMax can later change the upper limit.
    DynamicCzasPomiaruSpinEdit = spin("DynamicCzasPomiaruSpinEdit", 48, 1, 6000, 1, 0, 10);
    DynamicMartwyCzasLabel = label(group, "DynamicMartwyCzasLabel", "Martwy czas [s]:", 78);
    DynamicMartwyCzasRealSpinEdit = spin("DynamicMartwyCzasRealSpinEdit", 78, 0, 60, 0.1, 1, 0);
    DynamicProgLabel = label(group, "DynamicProgLabel", "Pr\u00f3g [nm]:", 108);
    DynamicProgSpinEdit = spin("DynamicProgSpinEdit", 108, 0, 30000, 1, 0, 0);
    DynamicUstawDCCheckBox = MakeControl<TCheckBox>(&owner, &group, "DynamicUstawDCCheckBox", 8, 140, 180, 20);
    DynamicUstawDCCheckBox->SetCaption("DC Block");
    // The tick may also be changed by the program; under updating_ such a change does not reach
    // the logic.
    DynamicUstawDCCheckBox->OnClick = [this](TObject&) {
        if (!updating_) Logic().DcBlockClick();
    };
    DynamicCRCImage = MakeControl<TImage>(&owner, &group, "DynamicCRCImage", 8, 166, 32, 32);
    DynamicCRCImage->SetCenter(true);
    DynamicCRCLabel = MakeControl<TLabel>(&owner, &group, "DynamicCRCLabel", 46, 174, 150, 16);

    DynamicParametryWyswietlaniaRadioGroup = MakeControl<TRadioGroup>(
        &owner, &panel, "DynamicParametryWyswietlaniaRadioGroup", 4, 214, kParametersWidth - 8, 130);
    DynamicParametryWyswietlaniaRadioGroup->SetCaption("Wy\u015bwietl");
    for (const char* item : kDisplayItems) DynamicParametryWyswietlaniaRadioGroup->Items().Add(item);
    updating_ = true;
    DynamicParametryWyswietlaniaRadioGroup->SetItemIndex(0);
    updating_ = false;
    // Attached after the first item is chosen, for the same reason as the rate list's handler: no
    // call of Logic() while building.
    DynamicParametryWyswietlaniaRadioGroup->OnClick = [this](TObject&) {
        if (!updating_) Logic().DisplayChange();
    };
    // The vibrometer's group: built hidden, no choice of the form shows it.
    WibrometrGroupBox = MakeControl<TGroupBox>(&owner, &panel, "WibrometrGroupBox", 4, 4, kParametersWidth - 8, 206);
    WibrometrGroupBox->SetCaption("Wibrometr");
    WibrometrGroupBox->SetVisible(false);
    WibrometrGroupBox->SetEnabled(false);
    // Its inputs, hidden as the group is; the service page fills the range
    // list in and sends what they are set to.
    WibrometrComboBox = MakeControl<TComboBox>(&owner, &page, "WibrometrComboBox", 16, 16, 120, 24);
    WibrometrMartwyCzasSpinEdit =
        MakeControl<TRealSpinEdit>(&owner, &page, "WibrometrMartwyCzasSpinEdit", 16, 48, 120, 24);
    WibrometrProgSpinEdit = MakeControl<TRealSpinEdit>(&owner, &page, "WibrometrProgSpinEdit", 16, 80, 120, 24);
    for (TControl* c :
         std::initializer_list<TControl*>{WibrometrComboBox, WibrometrMartwyCzasSpinEdit, WibrometrProgSpinEdit})
        c->SetVisible(false);

    DynamicWykresPopupMenu = new TPopupMenu(&owner);
    DynamicWykresPopupMenu->SetName("DynamicWykresPopupMenu");
    auto item = [&](TMenuItem& parent, const char* name, const char* caption, std::function<void()> click) {
        return AddMenuItem(owner, parent, name, caption, std::move(click));
    };
    // The empty function gives this item no action of its own; it only holds the two choices below
    // it.
    TMenuItem* xAxis = item(DynamicWykresPopupMenu->Items(), "DynamicOsXMenuItem", "O\u015b &X", {});
    DynamicNumerPunktuMenuItem = item(*xAxis, "DynamicNumerPunktuMenuItem", "Numer punkt\u00f3w", [this] {
        // The tick comes before the redraw, because ChartOptions reads it to decide whether the
        // points are numbered by sample.
        DynamicNumerPunktuMenuItem->SetChecked(true);
        Logic().Redraw();
    });
    DynamicCzasMenuItem = item(*xAxis, "DynamicCzasMenuItem", "Czas", [this] {
        DynamicCzasMenuItem->SetChecked(true);
        Logic().Redraw();
    });
    // Both items become radio items of one group before the first tick is set below, so that
    // ticking one clears the other. ChartOptions relies on this, as it looks only at the sample
    // number item.
    for (TMenuItem* i : {DynamicNumerPunktuMenuItem, DynamicCzasMenuItem}) {
        i->SetRadioItem(true);
        i->SetGroupIndex(1);
    }
    DynamicCzasMenuItem->SetChecked(true);
    item(DynamicWykresPopupMenu->Items(), "DynamicOsYMenuItem", "O\u015b &Y", [this] { AxisYClick(); });
    item(DynamicWykresPopupMenu->Items(), "DynamicKopiujDoSchowkaMenuItem", "&Kopiuj do schowka",
         [this] { CopyChartToClipboard(*DynamicChart); });
    // A right click anywhere on the chart opens it, on the plot too.
    DynamicChart->SetPopupMenu(DynamicWykresPopupMenu);

    auto button = [&](TWinControl& parent, const char* name, const char* caption, int left,
                      std::function<void()> click) {
        auto* b = MakeControl<TButton>(&owner, &parent, name, left, 4, 110, 32);
        b->SetCaption(caption);
        // The function is moved into the handler, which then owns it; an empty one makes the
        // button do nothing instead of throwing std::bad_function_call.
        b->OnClick = [click = std::move(click)](TObject&) {
            if (click) click();
        };
        return b;
    };
    // Lies at the same place and size as DynamicRaportPanel, so just one of the two may be
    // visible; ShowMeasuringPanel switches between them.
    DynamicPomiarPanel = MakeControl<TPanel>(&owner, &page, "DynamicPomiarPanel", 0, kButtonsTop, kPageWidth, 40);
    DynamicPomiarKomunikatLabel =
        MakeControl<TLabel>(&owner, DynamicPomiarPanel, "DynamicPomiarKomunikatLabel", 8, 12, 400, 20);
    DynamicPomiarStartButton = button(*DynamicPomiarPanel, "DynamicPomiarStartButton", "Start", 544,
                                      [this] { Logic().DynamicPomiarStartButtonClick(); });
    DynamicPomiarMenuButton =
        button(*DynamicPomiarPanel, "DynamicPomiarMenuButton", "&Menu", 672, [this] { Logic().MenuClick(); });
    DynamicRaportPanel = MakeControl<TPanel>(&owner, &page, "DynamicRaportPanel", 0, kButtonsTop, kPageWidth, 40);
    DynamicRaportPodgladButton = button(*DynamicRaportPanel, "DynamicRaportPodgladButton", "&Podgl\u0105d", 8,
                                        [this] { Logic().ReportOutput(TReportOutput::Preview); });
    DynamicRaportDrukujButton = button(*DynamicRaportPanel, "DynamicRaportDrukujButton", "&Drukuj", 126,
                                       [this] { Logic().ReportOutput(TReportOutput::Print); });
    DynamicNowyPomiarButton =
        button(*DynamicRaportPanel, "DynamicNowyPomiarButton", "&Nowy", 244, [this] { Logic().NowyClick(); });
    DynamicRaportMenuButton =
        button(*DynamicRaportPanel, "DynamicRaportMenuButton", "&Menu", 672, [this] { Logic().MenuClick(); });
    // The page starts with the measuring buttons; the report panel appears with
    // ShowMeasuringPanel(false).
    DynamicRaportPanel->SetVisible(false);
    // Gives crcOk_, the label and the picture a defined start: no error and no text.
    ShowCrc(true, "");
}

// ---- the face ------------------------------------------------------------------------------

int TDynamicPageWindow::Page() const { return pgDynamic; }

// startHead makes no difference on this page; the logic's own page entry decides what happens.
// This is a call of Logic(), so the sampling handlers must be there.
void TDynamicPageWindow::Enter(bool startHead) {
    (void)startHead;
    Logic().ShowDynamicPage();
}

void TDynamicPageWindow::ModeButtonClick(TModeButton button) {
    (void)button;
    Logic().DynamicBitBtnClick();
}

// The add flag has no effect here: the logic is given the file name alone, and its result is
// passed on.
bool TDynamicPageWindow::ReadFile(const std::string& fileName, bool add) {
    (void)add;
    return Logic().ReadFile(fileName);
}

void TDynamicPageWindow::Layout() {}

// Tests logic_ instead of calling Logic(), so a report that arrives before the page was used
// neither builds the logic nor throws.
void TDynamicPageWindow::CrcErrorReported() {
    if (logic_) logic_->CrcErrorReported();
}

// ---- the view -----------------------------------------------------------------------------------

void TDynamicPageWindow::ShowDynamicNotebookPage() {
    ctx_.Host.SetProgramMode(pgDynamic);
    ctx_.Host.ShowPageCaption(pgDynamic);
}
void TDynamicPageWindow::ShowMeasuringPanel(bool measuring) {
    DynamicPomiarPanel->SetVisible(measuring);
    DynamicRaportPanel->SetVisible(!measuring);
}
void TDynamicPageWindow::SetRateList(const std::vector<std::string>& items, int index) {
    // Clearing, refilling and selecting can look like a user's choice to the combo box; the flag
    // keeps OnChange from calling RateChange meanwhile.
    updating_ = true;
    DynamicSampleRateComboBox->Items().Clear();
    for (const std::string& i : items) DynamicSampleRateComboBox->Items().Add(i);
    DynamicSampleRateComboBox->SetItemIndex(index);
    updating_ = false;
}
int TDynamicPageWindow::RateIndex() const { return DynamicSampleRateComboBox->GetItemIndex(); }
int TDynamicPageWindow::MeasuringTime() const {
    // Rounds to the nearest whole second, halves away from zero, where a plain cast would cut off:
    // 9.9999 gives 10 and not 9.
    return static_cast<int>(std::lround(DynamicCzasPomiaruSpinEdit->GetValue()));
}
void TDynamicPageWindow::SetMeasuringTime(int seconds) { DynamicCzasPomiaruSpinEdit->SetValue(seconds); }
void TDynamicPageWindow::SetMeasuringTimeMax(int seconds) { DynamicCzasPomiaruSpinEdit->SetMaxValue(seconds); }
double TDynamicPageWindow::DeadTime() const { return DynamicMartwyCzasRealSpinEdit->GetValue(); }
// Rounded in the same way as the measuring time, here to whole nanometres.
int TDynamicPageWindow::Threshold() const { return static_cast<int>(std::lround(DynamicProgSpinEdit->GetValue())); }
bool TDynamicPageWindow::DcBlockChecked() const { return DynamicUstawDCCheckBox->GetChecked(); }
int TDynamicPageWindow::DisplayItem() const { return DynamicParametryWyswietlaniaRadioGroup->GetItemIndex(); }

// The secondLine flag governs three inputs together: dead time, threshold and DC block.
void TDynamicPageWindow::EnableParameters(bool rate, bool time, bool secondLine, bool display) {
    DynamicSampleRateComboBox->SetEnabled(rate);
    DynamicCzasPomiaruSpinEdit->SetEnabled(time);
    DynamicMartwyCzasRealSpinEdit->SetEnabled(secondLine);
    DynamicProgSpinEdit->SetEnabled(secondLine);
    DynamicUstawDCCheckBox->SetEnabled(secondLine);
    DynamicParametryWyswietlaniaRadioGroup->SetEnabled(display);
}

void TDynamicPageWindow::ShowCrc(bool ok, const std::string& text) {
    crcOk_ = ok;
    DynamicCRCLabel->SetCaption(text);
    // Picture 0 stands for a good CRC and picture 1 for an error. The image changes only when the
    // list holds the wanted one: with a single picture, ok passes (1 > 0) and an error does not (1
    // > 1), so the old image stays while the text and crcOk_ have already changed.
    if (ctx_.CrcPictures && ctx_.CrcPictures->PngImages().Count() > (ok ? 0 : 1))
        DynamicCRCImage->Picture().SetGraphic(ctx_.CrcPictures->PngImages().GetItem(ok ? 0 : 1)->PngImage());
}

// Puts one redraw's result on the chart: zoom and titles first, then the points and axis formats
// through the step, and the left axis's range last.
void TDynamicPageWindow::DynamicChartRedrawn(const TDynamicChartData& d) {
    TChart& chart = *DynamicChart;
    if (d.UndoZoom) chart.CancelZoom();
    // Cleared in any case, so an empty title removes the previous one instead of leaving it.
    chart.Title().Text().Clear();
    if (!d.Title.empty()) chart.Title().Text().Add(d.Title);
    chart.LeftAxis().Title().SetCaption(d.LeftAxisTitle);
    chart.BottomAxis().Title().SetCaption(d.BottomAxisTitle);
    step_->Fill(d);
    // Without values there is no minimum or maximum to scale by, so the left axis's range is not
    // set here.
    if (d.HasValueSeries && !d.Values.empty()) {
        chart.LeftAxis().SetAutomatic(false);
        const auto [low, high] = RangeAroundFlatCurve(d.Minimum, d.Maximum);
        // Comes after Fill, which applies the left axis's format, so this range is the last thing
        // set on the axis. The two automatic flags go in as minimum, then maximum, the reverse of
        // their order in AxisAutoScale.
        SetAxisRangeWithMargin(chart.LeftAxis(), d.LeftAutoMinimum, d.LeftAutoMaximum, low, high);
    }
    if (ctx_.Log) ctx_.Log("dynamic chart: " + std::to_string(d.ElapsedMs) + " ms");
}

// Empties the value series and the zero line only; titles and axis settings stay until the next
// redraw.
void TDynamicPageWindow::ClearChart() { step_->Clear(); }
void TDynamicPageWindow::SetAxisAuto(bool minimum, bool maximum) {
    auto& flags = ctx_.Host.State().Fields.AxisAutoScale;
    // The parameters come as minimum, maximum but are stored the other way round:
    // SetAxisAuto(true, false) writes false to the first flag of the pair and true to the second.
    flags[kDynamicAxisPair] = maximum;
    flags[kDynamicAxisPair + 1] = minimum;
}
bool TDynamicPageWindow::PrintChart(TReportOutput output) {
    return ctx_.Host.Reports().PrintMeasurementReport(output, *DynamicChart, Text("InfoWykDynamic"), "");
}

void TDynamicPageWindow::AxisYClick() {
    if (!ctx_.AxisDialog) return;
    auto& flags = ctx_.Host.State().Fields.AxisAutoScale;
    // The dialog works on copies, so the host's flags stay as they were unless it returns true.
    bool autoMax = flags[kDynamicAxisPair], autoMin = flags[kDynamicAxisPair + 1];
    if (ctx_.AxisDialog(DynamicChart->LeftAxis(), autoMax, autoMin)) {
        flags[kDynamicAxisPair] = autoMax;
        flags[kDynamicAxisPair + 1] = autoMin;
        // Follows the storing of the flags, since the redraw reads them back through ChartOptions.
        Logic().Redraw();
    }
}

// ---- the sampling ------------------------------------------------------------------------------

}  // namespace qmx
