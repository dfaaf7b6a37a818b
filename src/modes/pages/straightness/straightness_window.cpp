/*
 * Builds the straightness page's controls and stands between them and the logic that runs the
 * page. Clicks go to the logic, which answers through this object's view methods: it shows, hides
 * and enables controls by name and hands over texts and chart contents. A full redraw goes from
 * the options through the measurement to its View, and from there into two charts and a grid; a
 * newly measured point takes the shorter way of StraightnessPointShown. Signal frames bypass the
 * logic and go straight to the displays. In paired controls index 0 is the vertical side and 1 the
 * horizontal one.
 */
#include "modes/pages/straightness/straightness_window.h"

#include <algorithm>
#include <cmath>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "core/controls/table_cells.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "core/mode_reports.h"
#include "core/settings.h"
#include "core/units.h"
#include "link/head_link.h"
#include "link/signal_thread.h"
#include "modes/pages/common/chart_step.h"
#include "modes/pages/common/menu_item.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/common/page_texts.h"
#include "modes/run/common/page_family.h"
#include "modes/run/readout/readout_page.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/spin_button.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace qmx {

namespace {

// Serves both as the display's starting precision and as the upper limit of the digits control,
// which keeps the two in step.
constexpr int kDigitsMaxStraightnessWindow = 5;
constexpr int kRightPanelWidth = 220;
constexpr int kButtonBarHeightStraightnessWindow = 44;
constexpr int kReadoutHeight = 84;
constexpr int kInfoPanelHeight = 28;
// The height of the lower, horizontal column. The vertical column has no fixed height and takes
// what is left above it.
constexpr int kHorizontalChartHeight = 190;
constexpr int kPictureHeight = 150;
// The set-up picture's caption, in the navy of the picture bundle's sketches (BGR).
constexpr TColor kSetUpCaptionColourStraightnessWindow = 0x5A2A10;

// The alignment decides which size counts: a panel at the top or bottom keeps its height and one
// at the side its width, while the parent sets the other. The empty caption and missing bevel
// leave a plain container.
TPanel* MakePanel(TComponent& owner, TWinControl& parent, const char* name, TAlign align, int w, int h) {
    auto* p = MakeControl<TPanel>(&owner, &parent, name, 0, 0, w, h);
    p->SetAlign(align);
    p->SetCaption("");
    p->SetBevelOuter(bvNone);
    return p;
}

// For handlers that have no use for the sender. The function is moved into the control, so it may
// be a temporary.
void OnClick(TControl& c, std::function<void()> f) {
    c.OnClick = [f = std::move(f)](TObject&) { f(); };
}

}  // namespace

// Gathers what the logic needs into one context, then creates the logic, the controls and the
// frame subscription, in that order. Most of the context's functions capture this and read the
// settings when called, so a later change of the settings is seen without rebuilding anything.
TStraightnessPageWindow::TStraightnessPageWindow(TStraightnessWindowContext context)
    : ctx_(std::move(context)),
      head_(ctx_.Link),
      boxes_(std::make_unique<TMessageBoxes>(ctx_.Host.Dialogs(), ctx_.Host.Language())) {
    TMainState& state = ctx_.Host.State();
    TStraightnessContext c{
        head_,
        ctx_.Clock,
        state.Modes,
        state.Fields,
        ctx_.Measurement,
        ctx_.OwnRun,
        ctx_.LineRun,
        ctx_.Host.Language(),
        ctx_.Units,
        [this] {
            // Brings stored settings into range. An averaging choice outside 0 to 3 becomes 1, a
            // resolution index other than 1 becomes 0, and axis 2 becomes 1 while other axes
            // become 0. Stored values 4, 1 and 2 thus give 1, 1 and 1.
            const TSettingsValues& s = ctx_.Settings;
            return THeadResolution{s.AveragingChoice >= 0 && s.AveragingChoice <= 3 ? s.AveragingChoice : 1,
                                   s.ResolutionIndex == 1 ? 1 : 0, s.MeasurementAxis == 2 ? 1 : 0};
        },
        [this] { return Options(); },
        [this] {
            return std::array<int, 2>{ctx_.Settings.FlatnessHorizontalLines, ctx_.Settings.FlatnessVerticalLines};
        },
        [this] { return ctx_.Clock.Now(); },
        [this] { ctx_.Link.Signal.RestartOdczytSygnalu(); },
        ctx_.Mirror,
        [this, &state] {
            // Made anew for each file operation, so it works on the header, positioning mode and
            // angle unit in force at that moment. state is a reference to the host's object, which
            // is why capturing it by reference remains valid after the constructor returns.
            TMeasurementFileContext files{state.HeldRun().Header, state.Modes.Positioning3D,
                                          ctx_.Settings.Units.AngleUnit, pgStraightness};
            files.ApplyHeader = [this](const TNaglowekPliku& h) { ctx_.Host.ApplyFileHeader(h); };
            return files;
        }};
    // Both copies of the run flag, so the signal thread hands the stations over.
    c.RunningChanged = [this](bool running) { ctx_.Host.SetMeasurementRunning(running); };
    c.QuerySaveLines = ctx_.QuerySaveLines;
    logic_ = std::make_unique<TStraightnessPage>(std::move(c), *this);
    // The controls must exist before the subscription below, because ShowFrame writes to the
    // displays without testing their pointers.
    Build();
    // The readout and the chart displays follow each frame of this page.
    frames_ = std::make_unique<TFrameSubscription>(ctx_.Link.Signal.Display,
                                                   [this](const TSignalFrameView& v) { ShowFrame(v); });
}

TStraightnessPageWindow::~TStraightnessPageWindow() {
    // The controls belong to the main window and may outlive the page.
    for (const TFollowedSeries* f : {&ProstoliniowoscPionowyPomiarLineSeries, &ProstoliniowoscPoziomyPomiarLineSeries})
        if (auto* s = f->As<TCustomSeries>()) s->OnClickPointer = nullptr;
    // Both zoom handlers lead to logic_, which goes away with this object. A chart pointer is null
    // if building did not get that far.
    for (TChart* c : {ProstoliniowoscWykresPionowyChart, ProstoliniowoscWykresPoziomyChart}) {
        if (!c) continue;
        c->OnZoom = nullptr;
        c->OnUndoZoom = nullptr;
    }
}

// Units are derived from the settings and the method. Whatever is written to ctx_.Units by hand
// lasts until the next call, so a change belongs in the settings.
void TStraightnessPageWindow::RefreshUnits() { ctx_.Units = StraightnessUnitsOf(ctx_.Settings.Units, Method()); }

// Once the logic exists, the method it holds takes precedence over the one in the main state. The
// test for null covers calls made while the logic is still being constructed.
uint8_t TStraightnessPageWindow::Method() const {
    return logic_ ? logic_->HeldMethod() : ctx_.Host.State().Modes.StraightnessMethod;
}

// Collects the drawing options from settings, state and menu checks. It also refreshes the units
// as a side effect, which the table page relies on when it calls this and drops the result.
TStraightnessOptions TStraightnessPageWindow::Options() {
    RefreshUnits();
    const TMainState& state = ctx_.Host.State();
    TStraightnessOptions o;
    o.Method = Method();
    o.BaseLength = ctx_.Settings.BaseLength;
    o.MeasurementRunning = state.Modes.Run.Running();
    // The menu items are null until Build has made them; until then the answer is false, which
    // means drawing by distance.
    o.VerticalByPointNumber = NumerPunktuMenuItems[0] && NumerPunktuMenuItems[0]->GetChecked();
    o.HorizontalByPointNumber = NumerPunktuMenuItems[1] && NumerPunktuMenuItems[1]->GetChecked();
    o.DeviationGridMode = state.Fields.DeviationGridMode;
    // Each pair is stored in the order in which AxisYClick passes it to the dialog, and the
    // options take it the other way round: a stored true, false becomes false, true here. Changing
    // one place without the other would swap the two ends of the axis.
    const auto& a = state.Fields.AxisAutoScale;
    o.VerticalAuto = {a[kStraightnessVerticalAutoPair + 1], a[kStraightnessVerticalAutoPair]};
    o.HorizontalAuto = {a[kStraightnessHorizontalAutoPair + 1], a[kStraightnessHorizontalAutoPair]};
    return o;
}

// ---- building ----------------------------------------------------------------------------

void TStraightnessPageWindow::Build() {
    TComponent& owner = ctx_.Host.ControlOwner();
    TWinControl& page = ctx_.Page;
    // The button bar and the right panel take the edges, the readout takes the top, and the charts
    // panel made further down fills what they leave.
    BuildButtons(page);
    BuildRightPanel(page);

    ProstoliniowoscWyswietlaczPanel =
        MakePanel(owner, page, "ProstoliniowoscWyswietlaczPanel", alTop, 560, kReadoutHeight);
    TPanel& r = *ProstoliniowoscWyswietlaczPanel;
    ProstoliniowoscWyswietlaczDystansLabel =
        MakeControl<TLabel>(&owner, &r, "ProstoliniowoscWyswietlaczDystansLabel", 8, 4, 200, 16);
    ProstoliniowoscWyswietlaczDisplay =
        MakeControl<TDisplay>(&owner, &r, "ProstoliniowoscWyswietlaczDisplay", 8, 22, 380, 58);
    ProstoliniowoscWyswietlaczDisplay->SetPrecision(kDigitsMaxStraightnessWindow);
    ProstoliniowoscWyswietlaczJednostkaLabel =
        MakeControl<TLabel>(&owner, &r, "ProstoliniowoscWyswietlaczJednostkaLabel", 396, 40, 60, 20);
    // Both buttons are in group 3, so pressing one releases the other. Plus starts pressed.
    auto sign = [&](const char* name, const char* caption, int left, bool down) {
        auto* b = MakeControl<TSpeedButton>(&owner, &r, name, left, 24, 30, 30);
        b->SetCaption(caption);
        b->SetGroupIndex(3);
        b->SetDown(down);
        return b;
    };
    ProstoliniowoscWyswietlaczZnakPlusSpeedButton =
        sign("ProstoliniowoscWyswietlaczZnakPlusSpeedButton", "+", 462, true);
    ProstoliniowoscWyswietlaczZnakMinusSpeedButton =
        sign("ProstoliniowoscWyswietlaczZnakMinusSpeedButton", "-", 496, false);
    ProstoliniowoscWyswietlaczCyfryUpDown =
        MakeControl<TUpDown>(&owner, &r, "ProstoliniowoscWyswietlaczCyfryUpDown", 532, 24, 17, 30);
    ProstoliniowoscWyswietlaczCyfryUpDown->SetMin(0);
    ProstoliniowoscWyswietlaczCyfryUpDown->SetMax(kDigitsMaxStraightnessWindow);
    ProstoliniowoscWyswietlaczCyfryUpDown->SetPosition(kDigitsMaxStraightnessWindow);
    // The position is read back from the control instead of being counted from the clicked arrow,
    // so the precision cannot leave the range of 0 to 5 set above.
    ProstoliniowoscWyswietlaczCyfryUpDown->OnClick = [this](TObject&, TUDBtnType) {
        ProstoliniowoscWyswietlaczDisplay->SetPrecision(ProstoliniowoscWyswietlaczCyfryUpDown->GetPosition());
    };
    // Hidden at the start; the logic shows it through SetVisible with ReadoutPanel.
    r.SetVisible(false);

    ProstoliniowoscWykresyPanel = MakePanel(owner, page, "ProstoliniowoscWykresyPanel", alClient, 560, 360);
    BuildCharts(*ProstoliniowoscWykresyPanel);
    // A child of the page and not of the charts panel, because ShowStraightnessMessage places it
    // in page coordinates over the vertical chart. The caption set here is replaced by the methods
    // that show the label.
    ProstoliniowoscWykresPionowyKomunikatLabel =
        MakeControl<TLabel>(&owner, &page, "ProstoliniowoscWykresPionowyKomunikatLabel", 0, 0, 320, 24);
    ProstoliniowoscWykresPionowyKomunikatLabel->Font().SetHeight(-20);
    ProstoliniowoscWykresPionowyKomunikatLabel->SetCaption("Przesu\u0144 odb\u0142y\u015Bnik do punktu nr. %d...");
    ProstoliniowoscWykresPionowyKomunikatLabel->SetVisible(false);
}

// Builds both chart columns with one loop, taking the control names from a table, and then stores
// the pointers in the members of the side concerned. The loop index is the side number used by the
// menus, CopyChart and the axis handlers.
void TStraightnessPageWindow::BuildCharts(TWinControl& parent) {
    TComponent& owner = ctx_.Host.ControlOwner();
    struct TColumn {
        const char* Column;
        const char* Info;
        const char* Span;
        const char* DisplayPanel;
        const char* Display;
        const char* UnitHolder;
        const char* Unit;
        const char* Zero;
        const char* Chart;
        const char* ZeroSeries;
        const char* Series;
    };
    const TColumn columns[2] = {
        {"ProstoliniowoscPionowyPanel", "ProstoliniowoscWykresPionowyPanel", "ProstoliniowoscWykresPionowyDsLabel",
         "ProstoliniowoscWykresPionowyWyswietlaczPanel", "ProstoliniowoscWykresPionowyDisplay",
         "ProstoliniowoscWykresPionowyJednostkaPanel", "ProstoliniowoscWykresPionowyJednostkaLabel",
         "ProstoliniowoscWykresPionowyWyswietlaczZerowanieSpeedButton", "ProstoliniowoscWykresPionowyChart",
         "ProstoliniowoscPionowyLiniaZeraLineSeries", "ProstoliniowoscPionowyPomiarLineSeries"},
        {"ProstoliniowoscPoziomyPanel", "ProstoliniowoscWykresPoziomyPanel", "ProstoliniowoscWykresPoziomyDsLabel",
         "ProstoliniowoscWykresPoziomyWyswietlaczPanel", "ProstoliniowoscWykresPoziomyDisplay",
         "ProstoliniowoscWykresPoziomyJednostkaPanel", "ProstoliniowoscWykresPoziomyJednostkaLabel",
         "ProstoliniowoscWykresPoziomyWyswietlaczZerowanieSpeedButton", "ProstoliniowoscWykresPoziomyChart",
         "ProstoliniowoscPoziomyLiniaZeraLineSeries", "ProstoliniowoscPoziomyPomiarLineSeries"},
    };
    // The horizontal column first: aligned to the bottom before the vertical
    // one fills the rest.
    for (int i : {1, 0}) {
        const TColumn& k = columns[i];
        // The horizontal column sits at the bottom with its fixed height. For the vertical one
        // alClient overrides the same number.
        TPanel* column = MakePanel(owner, parent, k.Column, i == 0 ? alClient : alBottom, 560, kHorizontalChartHeight);
        TPanel* info = MakePanel(owner, *column, k.Info, alTop, 560, kInfoPanelHeight);
        auto* span = MakeControl<TLabel>(&owner, info, k.Span, 6, 6, 400, 16);
        span->Font().SetStyle(TFontStyles{fsBold});
        // The 172 are shared out from the left: the display takes 0 to 100, the unit holder 104 to
        // 142 and the zero button 144 to 170.
        TPanel* displayPanel = MakePanel(owner, *info, k.DisplayPanel, alRight, 172, kInfoPanelHeight);
        auto* display = MakeControl<TDisplay>(&owner, displayPanel, k.Display, 0, 2, 100, 24);
        display->SetPrecision(1);
        // The unit label fills a holder between the display and the zero
        // button: the window's resizer scales the label it hands over by the
        // window's size but leaves controls filling their parent alone, and
        // this panel keeps its size, so a scaled label would slide under the
        // button.
        TPanel* unitHolder = MakePanel(owner, *displayPanel, k.UnitHolder, alNone, 38, kInfoPanelHeight);
        unitHolder->SetBounds(104, 0, 38, kInfoPanelHeight);
        auto* unit = MakeControl<TLabel>(&owner, unitHolder, k.Unit, 0, 0, 38, kInfoPanelHeight);
        unit->SetAlign(alClient);
        unit->SetLayout(tlCenter);
        (i == 0 ? ProstoliniowoscWykresPionowyJednostkaLabel : ProstoliniowoscWykresPoziomyJednostkaLabel) = unit;
        auto* zero = MakeControl<TSpeedButton>(&owner, displayPanel, k.Zero, 144, 2, 26, 24);
        zero->SetCaption("0");
        // With AllowAllUp and a group to itself the button works as a switch that stays down until
        // pressed again. Groups 10 and 11 keep the two sides independent of each other.
        zero->SetAllowAllUp(true);
        zero->SetGroupIndex(10 + i);
        // Down takes the channel's current value as its offset, up clears it.
        OnClick(*zero, [this, zero, i] {
            // Side and state are packed into one number: horizontal sends 1 for down and 0 for up,
            // vertical 3 for down and 2 for up.
            if (ctx_.ZeroSignalChannel) ctx_.ZeroSignalChannel((i == 0 ? 2 : 0) + (zero->GetDown() ? 1 : 0));
        });
        // The chart comes from a function supplied with the context, so the page does not decide
        // how charts are created.
        TChart* chart = ctx_.MakeChart(*column, k.Chart);
        chart->SetAlign(alClient);
        chart->SetView3D(false);
        chart->Legend().SetVisible(false);
        auto line = [&](const char* name, const char* title, TColor colour) {
            auto* s = new TLineSeries(&owner);
            s->SetName(name);
            s->SetTitle(title);
            s->SetSeriesColor(colour);
            chart->AttachSeries(*s);
            return s;
        };
        TLineSeries* zeroLine = line(k.ZeroSeries, "Linia zera", clBlack);
        TLineSeries* measured = line(k.Series, "Pomiar", i == 0 ? clBlue : clRed);
        // The circles are more than decoration: clicks on them arrive through OnClickPointer and
        // carry the point's index to the logic.
        measured->Pointer().SetVisible(true);
        measured->Pointer().SetStyle(psCircle);
        measured->Pointer().SetHorizSize(3);
        measured->Pointer().SetVertSize(3);
        measured->OnClickPointer = [this](TCustomSeries&, int index, int, int) { logic_->PointClick(index); };
        // Zooming in and undoing it change the visible range alike, so both lead to the same step
        // of the logic.
        chart->OnZoom = [this](TObject&) { logic_->ChartZoom(); };
        chart->OnUndoZoom = [this](TObject&) { logic_->ChartZoom(); };
        if (i == 0) {
            ProstoliniowoscPionowyPanel = column;
            ProstoliniowoscWykresPionowyPanel = info;
            ProstoliniowoscWykresPionowyDsLabel = span;
            ProstoliniowoscWykresPionowyWyswietlaczPanel = displayPanel;
            ProstoliniowoscWykresPionowyDisplay = display;
            ProstoliniowoscWykresPionowyWyswietlaczZerowanieSpeedButton = zero;
            ProstoliniowoscWykresPionowyChart = chart;
            ProstoliniowoscPionowyLiniaZeraLineSeries.Follow(*zeroLine);
            ProstoliniowoscPionowyPomiarLineSeries.Follow(*measured);
        } else {
            ProstoliniowoscPoziomyPanel = column;
            ProstoliniowoscWykresPoziomyPanel = info;
            ProstoliniowoscWykresPoziomyDsLabel = span;
            ProstoliniowoscWykresPoziomyWyswietlaczPanel = displayPanel;
            ProstoliniowoscWykresPoziomyDisplay = display;
            ProstoliniowoscWykresPoziomyWyswietlaczZerowanieSpeedButton = zero;
            ProstoliniowoscWykresPoziomyChart = chart;
            ProstoliniowoscPoziomyLiniaZeraLineSeries.Follow(*zeroLine);
            ProstoliniowoscPoziomyPomiarLineSeries.Follow(*measured);
        }
        // Has to come after the members are stored, since the menu looks up its chart through
        // them.
        BuildChartMenu(i);
    }
}

// Builds the context menu of one chart. The side becomes part of the item names, for example
// ProstoliniowoscPionowyOsXMenuItem, so the two menus do not clash under their common owner.
void TStraightnessPageWindow::BuildChartMenu(int k) {
    TComponent& owner = ctx_.Host.ControlOwner();
    const std::string side = k == 0 ? "Pionowy" : "Poziomy";
    auto* menu = new TPopupMenu(&owner);
    menu->SetName("Prostoliniowosc" + side + "PopupMenu");
    auto item = [&](TMenuItem& parent, const std::string& name, const char* caption, std::function<void()> click) {
        return AddMenuItem(owner, parent, "Prostoliniowosc" + side + name, caption, std::move(click));
    };
    // Has no click function of its own; it opens the submenu holding the two radio items.
    TMenuItem* xAxis = item(menu->Items(), "OsXMenuItem", "O\u015B &X", {});
    NumerPunktuMenuItems[k] = item(*xAxis, "NumerPunktuMenuItem", "&Numer punktu", [this, k] { XAxisClick(k, true); });
    DystansMenuItems[k] = item(*xAxis, "DystansMenuItem", "&Dystans", [this, k] { XAxisClick(k, false); });
    for (TMenuItem* i : {NumerPunktuMenuItems[k], DystansMenuItems[k]}) {
        i->SetRadioItem(true);
        i->SetGroupIndex(1);
    }
    // Point numbers are the starting choice. Options reads this check mark directly, so the menu
    // item itself is where the setting is kept.
    NumerPunktuMenuItems[k]->SetChecked(true);
    item(menu->Items(), "OsYMenuItem", "O\u015B &Y", [this, k] { AxisYClick(k); });
    // The vertical chart's "in the vertical" mirrors Xa, the horizontal's Xr;
    // "in the horizontal" mirrors the positions on both.
    OdbijPionMenuItems[k] =
        item(menu->Items(), "OdbijPionMenuItem", "Odbij w &pionie", [this, k] { logic_->MirrorClick(k == 0 ? 1 : 2); });
    OdbijPoziomMenuItems[k] =
        item(menu->Items(), "OdbijPoziomMenuItem", "Odbij w p&oziomie", [this] { logic_->MirrorClick(0); });
    // Mirroring stays disabled until the logic enables MirrorItems through SetEnabled.
    OdbijPionMenuItems[k]->SetEnabled(false);
    OdbijPoziomMenuItems[k]->SetEnabled(false);
    TChart* chart = k == 0 ? ProstoliniowoscWykresPionowyChart : ProstoliniowoscWykresPoziomyChart;
    // The chart pointer is captured by value, so the item keeps copying the chart it was made for.
    item(menu->Items(), "KopiujDoSchowkaMenuItem", "&Kopiuj do schowka", [chart] { CopyChartToClipboard(*chart); });
    chart->SetPopupMenu(menu);
    (k == 0 ? ProstoliniowoscPionowyPopupMenu : ProstoliniowoscPoziomyPopupMenu) = menu;
}

// Stacks the method selector, the line selector and the picture from the top and gives the
// remaining height to the deviation grid. The line selector and the picture start hidden, and the
// logic shows them when it needs them.
void TStraightnessPageWindow::BuildRightPanel(TWinControl& page) {
    TComponent& owner = ctx_.Host.ControlOwner();
    ProstoliniowoscParametryPanel =
        MakePanel(owner, page, "ProstoliniowoscParametryPanel", alRight, kRightPanelWidth, 400);
    TPanel& p = *ProstoliniowoscParametryPanel;
    // From the top: the method, the line, the picture; the grid below them.
    TPanel* method = MakePanel(owner, p, "ProstoliniowoscParametryWyborPanel", alTop, kRightPanelWidth, 40);
    ProstoliniowoscParmetryWyborComboBox =
        MakeControl<TComboBox>(&owner, method, "ProstoliniowoscParmetryWyborComboBox", 8, 8, kRightPanelWidth - 16, 24);
    ProstoliniowoscParmetryWyborComboBox->SetStyle(csDropDownList);
    // The starting entries; SetMethodItems may put others in their place. The logic is told the
    // index and not the text, so the order matters.
    for (const char* m : {"K\u0105towa", "Wollaston", "3D", "Pitch/Yaw"})
        ProstoliniowoscParmetryWyborComboBox->Items().Add(m);
    ProstoliniowoscParmetryWyborComboBox->OnChange = [this](TObject&) {
        // Read before the logic runs, because a call from there into ShowNotebookPages would set
        // the program mode to this page and the table page would no longer be recognised.
        const bool table = ctx_.Host.State().Modes.ProgramMode == pgStraightnessTable;
        logic_->MethodChange(ProstoliniowoscParmetryWyborComboBox->GetItemIndex(), table);
        if (table && ctx_.ShowTablePage) ctx_.ShowTablePage();
    };

    ProstoliniowoscParametryNrOsiPanel =
        MakePanel(owner, p, "ProstoliniowoscParametryNrOsiPanel", alTop, kRightPanelWidth, 40);
    // Panels aligned to the top are ordered by their top edge. The method panel covers 0 to 40, so
    // 40 puts this one second, and 80 puts the picture third.
    ProstoliniowoscParametryNrOsiPanel->SetTop(40);
    ProstoliniowoscParametryNrOsiComboBox = MakeControl<TComboBox>(
        &owner, ProstoliniowoscParametryNrOsiPanel, "ProstoliniowoscParametryNrOsiComboBox", 8, 8, 100, 24);
    ProstoliniowoscParametryNrOsiComboBox->SetStyle(csDropDownList);
    ProstoliniowoscParametryNrOsiComboBox->OnChange = [this](TObject&) {
        logic_->LineChange(ProstoliniowoscParametryNrOsiComboBox->GetItemIndex());
    };
    ProstoliniowoscParametryNrOsiPanel->SetVisible(false);

    ProstoliniowoscParametryImagePanel =
        MakePanel(owner, p, "ProstoliniowoscParametryImagePanel", alTop, kRightPanelWidth, kPictureHeight);
    ProstoliniowoscParametryImagePanel->SetTop(80);
    ProstoliniowoscParametryImage =
        MakeControl<TImage>(&owner, ProstoliniowoscParametryImagePanel, "ProstoliniowoscParametryImage", 4, 4,
                            kRightPanelWidth - 8, kPictureHeight - 8);
    ProstoliniowoscParametryImagePanel->SetVisible(false);

    ProstoliniowoscOdchylkaStringGrid =
        MakeControl<TStringGrid>(&owner, &p, "ProstoliniowoscOdchylkaStringGrid", 0, 240, kRightPanelWidth, 200);
    TStringGrid& g = *ProstoliniowoscOdchylkaStringGrid;
    g.SetAlign(alClient);
    g.SetColCount(3);
    g.SetRowCount(2);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    // The rows are the view's, made when shown: a line of a million points
    // keeps no row of text.
    g.SetCellSource([this](int col, int row) {
        // The grid keeps at least two rows even when the table has fewer, so a row past the end
        // gives empty text. The table is read at each drawing, which means the grid has to be
        // invalidated when the view changes.
        const TTextRows& t = ctx_.Measurement.View.Table;
        return static_cast<size_t>(row) < t.size() ? t[static_cast<size_t>(row)][static_cast<size_t>(col)]
                                                   : std::string();
    });
    // Column 1 is written in blue and column 2 in red, the colours of the vertical and the
    // horizontal measured series, so the numbers can be matched with the charts. The text is
    // centred by half of the free width.
    g.OnDrawCell = [this](TObject&, int col, int row, const TRect& rect, TGridDrawState) {
        TStringGrid& grid = *ProstoliniowoscOdchylkaStringGrid;
        TCanvas& c = grid.Canvas();
        const bool header = row == 0 || col == 0;
        c.Brush().SetColor(header ? kTableHeaderColour : clWhite);
        c.Font().SetColor(header ? clBlack : col == 1 ? clBlue : clRed);
        c.Font().SetStyle(header ? TFontStyles{fsBold} : TFontStyles{});
        c.FillRect(rect);
        const std::string text = grid.Cells(col, row);
        c.TextOut(rect.Left + (rect.Right - rect.Left - c.TextWidth(text)) / 2, rect.Top + 2, text);
    };
    OnClick(g, [this] { logic_->GridClick(); });
    UsuwaniePunktowProstoliniowosciPopupMenu = new TPopupMenu(&owner);
    UsuwaniePunktowProstoliniowosciPopupMenu->SetName("UsuwaniePunktowProstoliniowosciPopupMenu");
    // The two items differ by the flag alone: true deletes the first point of the line, false the
    // last.
    auto item = [&](const char* name, const char* caption, bool first) {
        AddMenuItem(owner, UsuwaniePunktowProstoliniowosciPopupMenu->Items(), name, caption,
                    [this, first] { logic_->DeletePoint(first); });
    };
    item("ProstoliniowoscUsunPierwszyPunktMenuItem", "Usu\u0144 pierwszy punkt", true);
    item("ProstoliniowoscUsunOstatniPunktMenuItem", "Usu\u0144 ostatni punkt", false);
    g.SetPopupMenu(UsuwaniePunktowProstoliniowosciPopupMenu);
    // The picture reacts to clicks once DrawLineLayout has put the line layout there.
    ProstoliniowoscParametryImage->OnMouseDown = nullptr;
}

// Fills a notebook of two pages: page 0 holds the buttons used while measuring, page 1 those for
// the results. MeasuringPanelShown recognises the measuring state by index 0, so the order of the
// two pages must not change.
void TStraightnessPageWindow::BuildButtons(TWinControl& page) {
    TComponent& owner = ctx_.Host.ControlOwner();
    ProstoliniowoscButtonNotebook =
        MakeControl<TNotebook>(&owner, &page, "ProstoliniowoscButtonNotebook", 0, 0, 800, kButtonBarHeightStraightnessWindow);
    ProstoliniowoscButtonNotebook->SetAlign(alBottom);
    ProstoliniowoscButtonNotebook->Pages().Add("Pomiar");
    ProstoliniowoscButtonNotebook->Pages().Add("Cykl");
    TWinControl& measuring = *ProstoliniowoscButtonNotebook->Page(0);
    TWinControl& results = *ProstoliniowoscButtonNotebook->Page(1);
    auto button = [&](TWinControl& parent, const char* name, const char* caption, int left, int width,
                      std::function<void()> click) {
        auto* b = MakeControl<TButton>(&owner, &parent, name, left, 6, width, 32);
        b->SetCaption(caption);
        // A button without a click function gets no handler at all, so an empty function is not
        // called.
        if (click) OnClick(*b, std::move(click));
        return b;
    };
    ProstoliniowoscPomiarKomunikatLabel =
        MakeControl<TLabel>(&owner, &measuring, "ProstoliniowoscPomiarKomunikatLabel", 8, 14, 200, 20);
    ProstoliniowoscPomiarStartButton =
        button(measuring, "ProstoliniowoscPomiarStartButton", "Start", 214, 90, [this] { logic_->StartButtonClick(); });
    ProstoliniowoscPomiarZerowanieButton =
        button(measuring, "ProstoliniowoscPomiarZerowanieButton", "&Zerowanie", 308, 90, [this] { ZeroClick(); });
    // The accept button and the time controls show by the acceptance chosen
    // in the main menu (UpdateAcceptanceControls).
    ProstoliniowoscPomiarZaliczenieButton = button(measuring, "ProstoliniowoscPomiarZaliczenieButton",
                                                   "Zaliczenie &punktu", 402, 120, [this] { AcceptCurrentPoint(); });
    ProstoliniowoscPomiarCzasLabel =
        MakeControl<TLabel>(&owner, &measuring, "ProstoliniowoscPomiarCzasLabel", 528, 4, 70, 16);
    ProstoliniowoscPomiarCzasRealSpinEdit =
        MakeControl<TRealSpinEdit>(&owner, &measuring, "ProstoliniowoscPomiarCzasRealSpinEdit", 528, 20, 70, 22);
    // Written once in the program's notation: the control's start text is
    // "0,000" whatever the decimal point.
    ProstoliniowoscPomiarCzasRealSpinEdit->SetValue(0);
    // The averaging label created next lies over this bar; ShowNotebookPages fits it to the bar's
    // exact bounds.
    ProstoliniowoscPomiarCzasProgressBar =
        MakeControl<TGradientProgressBar>(&owner, &measuring, "ProstoliniowoscPomiarCzasProgressBar", 602, 12, 80, 20);
    ProstoliniowoscUserdnianieProgressBarLabel =
        MakeControl<TLabel>(&owner, &measuring, "ProstoliniowoscUserdnianieProgressBarLabel", 602, 14, 80, 16);
    ProstoliniowoscUserdnianieProgressBarLabel->SetVisible(false);
    // Menu and the back button below occupy the same place at 690. The logic chooses through
    // SetVisible, by MeasureMenu and MeasureBack, which one is seen; the results page has such a
    // pair as well.
    ProstoliniowoscPomiarMenuButton =
        button(measuring, "ProstoliniowoscPomiarMenuButton", "&Menu", 690, 100, [this] { logic_->MenuClick(); });
    ProstoliniowoscPomiarWrocButton = button(measuring, "ProstoliniowoscPomiarWrocButton", "&Wr\u00F3\u0107", 690, 100,
                                             [this] { logic_->BackClick(); });
    ProstoliniowoscCyklNowyButton =
        button(results, "ProstoliniowoscCyklNowyButton", "&Nowy", 8, 100, [this] { logic_->NewClick(); });
    // Nothing leads from here to a 3D view of the run.
    ProstoliniowoscCyklPrzegladaj3DButton =
        button(results, "ProstoliniowoscCyklPrzegladaj3DButton", "Prz&egl\u0105daj 3D", 112, 120, nullptr);
    ProstoliniowoscCyklPrzegladaj3DButton->SetEnabled(false);
    ProstoliniowoscCyklPodgladButton = button(results, "ProstoliniowoscCyklPodgladButton", "&Podgl\u0105d", 236, 100,
                                              [this] { ReportOutput(TReportOutput::Preview); });
    ProstoliniowoscCyklDrukujButton = button(results, "ProstoliniowoscCyklDrukujButton", "&Drukuj", 340, 100,
                                             [this] { ReportOutput(TReportOutput::Print); });
    ProstoliniowoscCyklMenuButton =
        button(results, "ProstoliniowoscCyklMenuButton", "&Menu", 690, 100, [this] { logic_->MenuClick(); });
    ProstoliniowoscCyklWrocButton =
        button(results, "ProstoliniowoscCyklWrocButton", "&Wr\u00F3\u0107", 690, 100, [this] { logic_->BackClick(); });
    ProstoliniowoscButtonNotebook->SetPageIndex(0);
}

// ---- the face ------------------------------------------------------------------------------

int TStraightnessPageWindow::Page() const { return pgStraightness; }

void TStraightnessPageWindow::Enter(bool startHead) {
    // Entered afresh from outside: the results of the run in memory are
    // shown; a re-entry by Start goes through the logic's own entry.
    if (startHead) logic_->ShowStraightnessPage();
    else logic_->ShowStraightnessResults();
}

// PitchYaw is the one button treated apart; whatever else arrives here opens ordinary
// straightness.
void TStraightnessPageWindow::ModeButtonClick(TModeButton button) {
    if (button == TModeButton::PitchYaw) logic_->MenuPitchClick();
    else logic_->MenuStraightnessClick();
}

// The logic returns no result, so failure is learnt indirectly: the flag is cleared, and ErrorBox
// sets it when the logic reports the text key for a failed read. Renaming that key in one place
// would make a failed read look successful.
bool TStraightnessPageWindow::ReadFile(const std::string& fileName, bool add) {
    (void)add;
    readFailed_ = false;
    logic_->ReadStraightnessFile(fileName);
    return !readFailed_;
}

// Works like ReadFile, with the flag that ErrorBox sets for the key of a failed write.
bool TStraightnessPageWindow::WriteFile(const std::string& fileName, bool asText) {
    writeFailed_ = false;
    logic_->WriteStraightnessFile(fileName, asText);
    return !writeFailed_;
}

void TStraightnessPageWindow::ReportOutput(TReportOutput output) {
    TButton* button =
        output == TReportOutput::Print ? ProstoliniowoscCyklDrukujButton : ProstoliniowoscCyklPodgladButton;
    TReportOutputSteps steps;
    steps.EnableButton = [button](bool enabled) { button->SetEnabled(enabled); };
    steps.Call = [this](TReportOutput o) {
        IModeReports& reports = ctx_.Host.Reports();
        const std::string title = Text("InfoWykProst");
        // The 3D method has a deviation in both directions, so both charts are printed with their
        // own titles and span texts. The other methods print the vertical chart by itself.
        if (Method() == sm3D)
            return reports.PrintMeasurementReportCharts(
                o, {ProstoliniowoscWykresPionowyChart, ProstoliniowoscWykresPoziomyChart},
                {title + " - " + Text("InfoOsPion"), title + " - " + Text("InfoOsPoziom")},
                {ProstoliniowoscWykresPionowyDsLabel->GetCaption(), ProstoliniowoscWykresPoziomyDsLabel->GetCaption()});
        return reports.PrintMeasurementReport(o, *ProstoliniowoscWykresPionowyChart, title,
                                              ProstoliniowoscWykresPionowyDsLabel->GetCaption());
    };
    steps.MeasuringBarReset = [this] { ctx_.Host.MeasuringBarReset(); };
    RunReportOutput(output, TReportKind::ChartOnly, steps, *boxes_);
}

// True means that acceptance was requested, not that a point has been taken. Without the results
// of a measurement in progress on screen, or without a request function, nothing happens and the
// caller gets false.
bool TStraightnessPageWindow::AcceptCurrentPoint() {
    // Only while the measuring panel is shown.
    if (!MeasuringPanelShown() || !ctx_.RequestPointAcceptance) return false;
    ctx_.RequestPointAcceptance();
    return true;
}

void TStraightnessPageWindow::ZeroClick() {
    if (MeasuringPanelShown() && ctx_.ZeroCounter) ctx_.ZeroCounter();
}

// Runs for each signal frame, so it leaves at once when the frame is meant for another page or
// carries no readout. It uses the units as last refreshed and does not derive them again, so a
// change of units has to pass through RefreshUnits to be seen here.
void TStraightnessPageWindow::ShowFrame(const TSignalFrameView& v) {
    if (v.Page != pgStraightness || !v.HasReadout) return;
    const TUnitSettings& u = ctx_.Units;
    ProstoliniowoscWyswietlaczDisplay->SetValue(ReadoutDisplayValue(v.Kind, v.Value, u));
    if (Method() == sm3D) {
        // Both channels are deviations and share one unit index. Channel Y goes to the vertical
        // display and channel X to the horizontal one.
        const int dev = IndeksJednostki(u, true);
        ProstoliniowoscWykresPionowyDisplay->SetValue(ToDisplayUnit(dev, v.ChannelY));
        ProstoliniowoscWykresPoziomyDisplay->SetValue(ToDisplayUnit(dev, v.ChannelX));
    }
}

void TStraightnessPageWindow::LineLayoutImageMouseDown(bool leftButton, int x, int y) {
    if (leftButton) {
        // Mouse coordinates grow downwards while the layout counts from the bottom edge, hence the
        // subtraction: in a picture 142 high a click at y 20 is looked up at 122.
        const int line = layout_.Nearest(x, ProstoliniowoscParametryImage->GetHeight() - y);
        // The layout may name a line that the selector does not list; the selection then stays as
        // it is.
        if (line < ProstoliniowoscParametryNrOsiComboBox->Items().Count())
            ProstoliniowoscParametryNrOsiComboBox->SetItemIndex(line);
    }
    // Called for other mouse buttons too, in which case the line already selected is applied
    // again.
    logic_->LineChange(ProstoliniowoscParametryNrOsiComboBox->GetItemIndex());
}

// Both marks are set before Redraw, because Options reads the point-number mark to decide what the
// bottom axis shows.
void TStraightnessPageWindow::XAxisClick(int k, bool byPointNumber) {
    NumerPunktuMenuItems[k]->SetChecked(byPointNumber);
    DystansMenuItems[k]->SetChecked(!byPointNumber);
    Redraw();
}

void TStraightnessPageWindow::AxisYClick(int k) {
    TChart& chart = k == 0 ? *ProstoliniowoscWykresPionowyChart : *ProstoliniowoscWykresPoziomyChart;
    auto& a = ctx_.Host.State().Fields.AxisAutoScale;
    // The index of the first of two neighbouring entries; the second is at pair + 1. Both go to
    // the dialog, and Options reads the same two for the next drawing.
    const int pair = k == 0 ? kStraightnessVerticalAutoPair : kStraightnessHorizontalAutoPair;
    if (ctx_.AxisDialog)
        ctx_.AxisDialog(chart.LeftAxis(), a[static_cast<size_t>(pair)], a[static_cast<size_t>(pair) + 1]);
    // Redraws whatever the dialog's outcome, so the chart agrees with the stored pair even after a
    // cancel.
    Redraw();
}

void TStraightnessPageWindow::Redraw() {
    // The current line, zoom cancelled. The results' spans follow the new
    // range; while a run goes on they stay hidden as its entry left them.
    TMainState& state = ctx_.Host.State();
    // The run has to be handed over first, since the measurement draws from the run it was last
    // given.
    ctx_.Measurement.UseRun(logic_->Run());
    ctx_.Measurement.RedrawStraightnessCharts(state.Fields.CurrentCycleIndex, false, Options(), ctx_.Host.Language(),
                                              ctx_.Clock.Now());
    ShowCharts(ctx_.Measurement.View);
    if (!state.Modes.Run.Running()) logic_->ShowStraightnessSpans();
}

// ---- the view -----------------------------------------------------------------------------------

std::string TStraightnessPageWindow::Text(std::string_view key) const { return ctx_.Host.Text(key); }

// Besides turning the notebook page this makes straightness the current program mode, so callers
// that need the old mode must read it beforehand. The label's bounds are taken from the bar anew
// each time, which keeps them together after the bar has been moved or resized.
void TStraightnessPageWindow::ShowNotebookPages(int buttonPage) {
    ctx_.Host.SetProgramMode(pgStraightness);
    buttonPage_ = buttonPage;
    ProstoliniowoscButtonNotebook->SetPageIndex(buttonPage);
    // The label of the averaging sits inside the time bar, hidden.
    ProstoliniowoscUserdnianieProgressBarLabel->SetBounds(
        ProstoliniowoscPomiarCzasProgressBar->GetLeft(), ProstoliniowoscPomiarCzasProgressBar->GetTop(),
        ProstoliniowoscPomiarCzasProgressBar->GetWidth(), ProstoliniowoscPomiarCzasProgressBar->GetHeight());
    ProstoliniowoscUserdnianieProgressBarLabel->SetVisible(false);
}

bool TStraightnessPageWindow::MeasuringPanelShown() const { return ProstoliniowoscButtonNotebook->GetPageIndex() == 0; }

void TStraightnessPageWindow::SetCaption(const std::string& caption) { ctx_.Host.SetCaption(caption); }

// Translates the logic's control names into real controls, so the logic needs no knowledge of the
// window. One name can stand for several controls, as SignButtons and AcceptTime do. A name
// without a case here is ignored.
void TStraightnessPageWindow::SetVisible(TStraightnessControl control, bool visible) {
    using C = TStraightnessControl;
    switch (control) {
        case C::ReadoutPanel: ProstoliniowoscWyswietlaczPanel->SetVisible(visible); break;
        case C::VerticalDisplayPanel: ProstoliniowoscWykresPionowyWyswietlaczPanel->SetVisible(visible); break;
        case C::HorizontalDisplayPanel: ProstoliniowoscWykresPoziomyWyswietlaczPanel->SetVisible(visible); break;
        case C::ChartMessage: ProstoliniowoscWykresPionowyKomunikatLabel->SetVisible(visible); break;
        case C::VerticalSpan: ProstoliniowoscWykresPionowyDsLabel->SetVisible(visible); break;
        case C::HorizontalSpan: ProstoliniowoscWykresPoziomyDsLabel->SetVisible(visible); break;
        case C::VerticalInfoPanel: ProstoliniowoscWykresPionowyPanel->SetVisible(visible); break;
        case C::HorizontalInfoPanel: ProstoliniowoscWykresPoziomyPanel->SetVisible(visible); break;
        case C::HorizontalChartPanel: ProstoliniowoscPoziomyPanel->SetVisible(visible); break;
        case C::PicturePanel: ProstoliniowoscParametryImagePanel->SetVisible(visible); break;
        case C::LinePanel: ProstoliniowoscParametryNrOsiPanel->SetVisible(visible); break;
        case C::DeviationGrid: ProstoliniowoscOdchylkaStringGrid->SetVisible(visible); break;
        case C::Start: ProstoliniowoscPomiarStartButton->SetVisible(visible); break;
        case C::Zero: ProstoliniowoscPomiarZerowanieButton->SetVisible(visible); break;
        case C::Accept: ProstoliniowoscPomiarZaliczenieButton->SetVisible(visible); break;
        case C::SignButtons:
            ProstoliniowoscWyswietlaczZnakPlusSpeedButton->SetVisible(visible);
            ProstoliniowoscWyswietlaczZnakMinusSpeedButton->SetVisible(visible);
            break;
        case C::AcceptTime:
            ProstoliniowoscPomiarCzasLabel->SetVisible(visible);
            ProstoliniowoscPomiarCzasRealSpinEdit->SetVisible(visible);
            ProstoliniowoscPomiarCzasProgressBar->SetVisible(visible);
            break;
        case C::MeasureMenu: ProstoliniowoscPomiarMenuButton->SetVisible(visible); break;
        case C::MeasureBack: ProstoliniowoscPomiarWrocButton->SetVisible(visible); break;
        case C::ResultMenu: ProstoliniowoscCyklMenuButton->SetVisible(visible); break;
        case C::ResultBack: ProstoliniowoscCyklWrocButton->SetVisible(visible); break;
        default: break;
    }
}

// The counterpart of SetVisible for a shorter list of names. ChartZeroButtons and MirrorItems act
// on both charts at once, so the two sides cannot get out of step.
void TStraightnessPageWindow::SetEnabled(TStraightnessControl control, bool enabled) {
    using C = TStraightnessControl;
    switch (control) {
        case C::ChartZeroButtons:
            ProstoliniowoscWykresPionowyWyswietlaczZerowanieSpeedButton->SetEnabled(enabled);
            ProstoliniowoscWykresPoziomyWyswietlaczZerowanieSpeedButton->SetEnabled(enabled);
            break;
        case C::MethodSelector: ProstoliniowoscParmetryWyborComboBox->SetEnabled(enabled); break;
        case C::Print: ProstoliniowoscCyklDrukujButton->SetEnabled(enabled); break;
        case C::Preview: ProstoliniowoscCyklPodgladButton->SetEnabled(enabled); break;
        case C::MirrorItems:
            for (int k = 0; k < 2; ++k) {
                OdbijPionMenuItems[k]->SetEnabled(enabled);
                OdbijPoziomMenuItems[k]->SetEnabled(enabled);
            }
            break;
        default: break;
    }
}

void TStraightnessPageWindow::SetMessage(const std::string& text) {
    ProstoliniowoscPomiarKomunikatLabel->SetCaption(text);
}
void TStraightnessPageWindow::ShowMessage(bool visible) { ProstoliniowoscPomiarKomunikatLabel->SetVisible(visible); }
void TStraightnessPageWindow::SetStartCaption(const std::string& caption) {
    ProstoliniowoscPomiarStartButton->SetCaption(caption);
}
void TStraightnessPageWindow::SetReadoutLabel(const std::string& caption) {
    ProstoliniowoscWyswietlaczDystansLabel->SetCaption(caption);
}

// An empty list means "keep the entries and just change the selection". The handler is taken out
// for the time being because it would send the selection back to the logic that is setting it.
void TStraightnessPageWindow::SetMethodItems(const std::vector<std::string>& items, int index) {
    TComboBox& box = *ProstoliniowoscParmetryWyborComboBox;
    auto change = std::move(box.OnChange);  // setting items runs no handler
    if (!items.empty()) {
        box.Items().Clear();
        for (const std::string& i : items) box.Items().Add(i);
    }
    box.SetItemIndex(index);
    box.OnChange = std::move(change);
}

void TStraightnessPageWindow::SetLineItems(const std::vector<std::string>& items, int index) {
    TComboBox& box = *ProstoliniowoscParametryNrOsiComboBox;
    auto change = std::move(box.OnChange);
    box.Items().Clear();
    for (const std::string& i : items) box.Items().Add(i);
    // An index past the end selects nothing: with 3 items, index 2 is kept and index 3 becomes -1.
    // The handler is set aside in the same way as in SetMethodItems.
    box.SetItemIndex(index < static_cast<int>(items.size()) ? index : -1);
    box.OnChange = std::move(change);
}

bool TStraightnessPageWindow::DeviationTableChecked() const {
    // Without a menu to ask, the deviation table counts as switched on, whereas ManualAcceptance
    // below counts as switched off.
    return !ctx_.MenuChecked || ctx_.MenuChecked("TabelaOdchylekMenuItem");
}
bool TStraightnessPageWindow::ManualAcceptance() const {
    return ctx_.MenuChecked && ctx_.MenuChecked("ReczneZaliczenieMenuItem");
}

void TStraightnessPageWindow::LoadSetUpPicture() {
    TImage& image = *ProstoliniowoscParametryImage;
    // The set-up picture shows no lines to choose from, so the handler left by DrawLineLayout is
    // removed.
    image.OnMouseDown = nullptr;
    // A picture missing from the library leaves the panel empty.
    try {
        ctx_.Host.LoadPicture(image, "katowa_przesuniecie");
    } catch (const std::exception&) {}
    image.SetStretch(true);
    TCanvas& c = image.Canvas();
    c.Pen().SetColor(clBlack);
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(psSolid);
    // A clear brush makes Rectangle draw the frame alone; a solid one would paint over the
    // picture. Frame and caption come after the loading because a newly loaded picture would
    // replace them.
    c.Brush().SetStyle(bsClear);
    c.Rectangle(0, 0, image.GetWidth(), image.GetHeight());
    // The sketch carries no words; its caption is in the language in force.
    c.Font().SetName("DejaVu Sans");
    c.Font().SetHeight(-16);
    c.Font().SetColor(kSetUpCaptionColourStraightnessWindow);
    c.Font().SetStyle({fsBold});
    c.TextOut(12, 12, Text("InfoPrzesKatowe"));
}

// Shows the accept button, the time field and the time bar according to the two menu choices, the
// running state and the method. The bar has its own flag, so it can differ from the field and its
// label. Without a menu to ask, both choices count as unchecked.
void TStraightnessPageWindow::UpdateAcceptanceControls() {
    auto checked = [this](const char* item) { return ctx_.MenuChecked && ctx_.MenuChecked(item); };
    const TMainState& state = ctx_.Host.State();
    const TStraightnessAcceptance shown =
        StraightnessAcceptanceControls(checked("ReczneZaliczenieMenuItem"), checked("CzasoweZaliczenieMenuItem"),
                                       state.Modes.Run.Running(), state.Modes.StraightnessMethod);
    ProstoliniowoscPomiarZaliczenieButton->SetVisible(shown.Accept);
    ProstoliniowoscPomiarCzasLabel->SetVisible(shown.Time);
    ProstoliniowoscPomiarCzasRealSpinEdit->SetVisible(shown.Time);
    ProstoliniowoscPomiarCzasProgressBar->SetVisible(shown.TimeBar);
}
void TStraightnessPageWindow::ApplyUnitsAndPrecision() {
    // The units are derived first, so that the host applies those of the current method and not of
    // the previous one.
    RefreshUnits();
    ctx_.Host.ApplyUnitsAndPrecision();
}
void TStraightnessPageWindow::UpdateMenusAndStatus() {
    ctx_.Host.UpdateMenus();
    ctx_.Host.UpdateStatusInfo();
}
void TStraightnessPageWindow::ProcessMessages() {
    if (ctx_.ProcessMessages) ctx_.ProcessMessages();
}
int TStraightnessPageWindow::GridClientWidth() const { return ProstoliniowoscOdchylkaStringGrid->ClientWidth(); }
// Scrolls back to the first column as well, since a grid that had been scrolled sideways would
// hide it even when the new widths fit.
void TStraightnessPageWindow::SetGridWidths(const std::array<int, 3>& widths) {
    for (int c = 0; c < 3; ++c) ProstoliniowoscOdchylkaStringGrid->SetColWidths(c, widths[static_cast<size_t>(c)]);
    ProstoliniowoscOdchylkaStringGrid->SetLeftCol(0);
}

// Copies one side of the view into its chart. The points go over as pointers to the first X and
// the first Y with a step of 2, so TStraightnessPoint has to remain two neighbouring values and
// nothing more. An empty line passes null pointers with a count of 0. Either series may be null
// and is then skipped, while titles and axes are still set.
void TStraightnessPageWindow::CopyChart(int k, const TStraightnessView& view) {
    const TStraightnessChartView& v = k == 0 ? view.Vertical : view.Horizontal;
    TChart& chart = k == 0 ? *ProstoliniowoscWykresPionowyChart : *ProstoliniowoscWykresPoziomyChart;
    TChartSeries* measured =
        (k == 0 ? ProstoliniowoscPionowyPomiarLineSeries : ProstoliniowoscPoziomyPomiarLineSeries).Get();
    TChartSeries* zero =
        (k == 0 ? ProstoliniowoscPionowyLiniaZeraLineSeries : ProstoliniowoscPoziomyLiniaZeraLineSeries).Get();
    if (v.UndoZoom) {
        // Cancelled by the program, not undone by the operator: the undo-zoom
        // handler would show the spans (also while a run hides them).
        auto undo = std::move(chart.OnUndoZoom);
        // A moved-from function has no guaranteed state, so it is emptied explicitly before the
        // zoom is cancelled.
        chart.OnUndoZoom = nullptr;
        chart.CancelZoom();
        chart.OnUndoZoom = std::move(undo);
    }
    chart.Title().Text().Clear();
    for (const std::string& line : v.TitleLines) chart.Title().Text().Add(line);
    chart.LeftAxis().Title().SetCaption(v.LeftAxisTitle);
    chart.BottomAxis().Title().SetCaption(v.BottomAxisTitle);
    // One update bracket: the chart hears of the new line once, not once a
    // point.
    if (measured)
        RefillPointsXY(*measured, v.Line.empty() ? nullptr : &v.Line[0].X, v.Line.empty() ? nullptr : &v.Line[0].Y, 2,
                       static_cast<int>(v.Line.size()));
    // Cleared even when no zero line is wanted, otherwise the line from the previous drawing would
    // remain.
    if (zero) zero->ClearPoints();
    ApplyAxisRange(chart.LeftAxis(), v.LeftRange);
    if (zero && v.DrawZeroLine) DrawZeroLine(chart, *zero);
    ApplyAxisFormat(chart.BottomAxis(), v.BottomAxis);
    ApplyAxisFormat(chart.LeftAxis(), v.LeftAxis);
}

void TStraightnessPageWindow::CopyTable(const TStraightnessView& v) {
    TStringGrid& g = *ProstoliniowoscOdchylkaStringGrid;
    // The grid shows the view's rows as they are (SetCellSource).
    g.SetRowCount(std::max<int>(2, static_cast<int>(v.Table.size())));
    // Needed because two lines with the same number of points leave the row count unchanged, and
    // the grid would keep showing the old texts.
    g.Invalidate();
    g.SetLeftCol(0);
}

// The one way for a complete view to reach the screen: both charts, then the table, then the
// view's move count for the measuring bar, if a receiver for it was supplied.
void TStraightnessPageWindow::ShowCharts(const TStraightnessView& view) {
    CopyChart(0, view);
    CopyChart(1, view);
    CopyTable(view);
    if (ctx_.SkipBarMoves) ctx_.SkipBarMoves(view.BarSkipMoves);
}

// Only the left axes are reset; the bottom axes keep their range.
void TStraightnessPageWindow::SetChartsAutomatic() {
    ProstoliniowoscWykresPionowyChart->LeftAxis().SetAutomatic(true);
    ProstoliniowoscWykresPoziomyChart->LeftAxis().SetAutomatic(true);
}

// Gives the shown part of each bottom axis, vertical chart first. After a zoom this is the zoomed
// range and not the whole line.
TStraightnessVisible TStraightnessPageWindow::VisibleRanges() const {
    auto range = [](const TChart& c) {
        const TChartAxis& b = c.BottomAxis();
        return TStraightnessVisibleRange{AxisShownMinimum(b), AxisShownMaximum(b)};
    };
    return {range(*ProstoliniowoscWykresPionowyChart), range(*ProstoliniowoscWykresPoziomyChart)};
}

void TStraightnessPageWindow::SetSpanTexts(const std::string& vertical, const std::string& horizontal) {
    ProstoliniowoscWykresPionowyDsLabel->SetCaption(vertical);
    ProstoliniowoscWykresPoziomyDsLabel->SetCaption(horizontal);
}

// Both charts are treated alike, also when the method shows just the vertical one.
void TStraightnessPageWindow::AttachMeasuringBar(bool attach) {
    for (TChart* c : {ProstoliniowoscWykresPionowyChart, ProstoliniowoscWykresPoziomyChart}) {
        if (attach) ctx_.Host.AttachMeasuringBar(*c, false);
        else ctx_.Host.DetachMeasuringBar(*c);
    }
}

void TStraightnessPageWindow::DrawLineLayout(int currentLine) {
    TImage& image = *ProstoliniowoscParametryImage;
    const int w = image.GetWidth(), h = image.GetHeight();
    // Without room between the margins nothing is drawn, and the earlier picture and its click
    // handler stay in place.
    if (w <= 2 * kLayoutMargin || h <= 2 * kLayoutMargin) return;
    TBitmap picture(w, h, pf24bit);
    const TMainState& state = ctx_.Host.State();
    const TLayoutChoice choice{state.Modes.FlatnessPageMode, state.Modes.FlatnessMethod,
                               ctx_.Settings.FlatnessHorizontalLines, ctx_.Settings.FlatnessVerticalLines};
    // The layout is drawn into a separate bitmap and then assigned in one step. The same layout_
    // object later finds the line nearest to a click, so a click is to be judged by the layout
    // drawn last.
    layout_.Draw(picture.Canvas(), w, h, choice, currentLine);
    // Shown at its own size, so that a mouse position in the image is the same position in the
    // drawn layout.
    image.SetStretch(false);
    image.Picture().Assign(picture);
    image.OnMouseDown = [this](TObject&, TMouseButton button, TShiftState, int x, int y) {
        LineLayoutImageMouseDown(button == mbLeft, x, y);
    };
}

TSaveAnswer TStraightnessPageWindow::AskSave() {
    switch (boxes_->AskUnsavedData()) {
        case mrYes: return TSaveAnswer::Yes;
        case mrNo: return TSaveAnswer::No;
        // Closing the box without choosing Yes or No counts as Cancel, so unsaved data is not
        // dropped by accident.
        default: return TSaveAnswer::Cancel;
    }
}
bool TStraightnessPageWindow::SaveFile() { return ctx_.Host.SaveRun(); }
bool TStraightnessPageWindow::ConfirmLeaveMeasurement() { return ctx_.Host.ConfirmLeaveMeasurement(); }
void TStraightnessPageWindow::ShowMainMenu() { ctx_.Host.SetProgramMode(pgMenu); }
void TStraightnessPageWindow::ShowFlatnessPage() {
    if (ctx_.ShowFlatnessPage) ctx_.ShowFlatnessPage();
}
void TStraightnessPageWindow::StampMeasurementHeader() { ctx_.Host.StampMeasurementHeader(); }
void TStraightnessPageWindow::ClearOpenFileName() {
    if (ctx_.ForgetFileName) ctx_.ForgetFileName();
}
// Shows the message and also notes a failed read or write for ReadFile and WriteFile, which have
// no other sign of it. Other keys leave both flags as they are.
void TStraightnessPageWindow::ErrorBox(std::string_view textKey) {
    if (textKey == "ErrBladOdczPlikDane") readFailed_ = true;
    if (textKey == "ErrBladZapPlikDane") writeFailed_ = true;
    boxes_->ShowErrorText(textKey);
}
void TStraightnessPageWindow::ErrorText(const std::string& text) { boxes_->ShowError(text); }
void TStraightnessPageWindow::AddRecentFile(const std::string& fileName) {
    if (ctx_.AddRecentFile) ctx_.AddRecentFile(fileName);
}
std::string TStraightnessPageWindow::SaveDialogFileName() const {
    // An empty name is returned when no source for it was supplied.
    return ctx_.SaveDialogFileName ? ctx_.SaveDialogFileName() : std::string();
}
void TStraightnessPageWindow::ClearBarSelection() { ctx_.Host.MeasuringBarReset(); }
// Borrows the label that ShowStraightnessMessage uses, so the two replace each other and hiding
// the notice hides a station message too. The label keeps the place it had; its text, size and
// front position are set only when it is shown.
void TStraightnessPageWindow::ShowProgressNotice(bool shown) {
    ctx_.Page.SetCursor(shown ? crHourGlass : crDefault);
    TLabel& l = *ProstoliniowoscWykresPionowyKomunikatLabel;
    if (shown) {
        l.SetCaption(ctx_.Host.Text("InfoOtwieraniePliku"));
        l.SetAutoSize(true);
        l.BringToFront();
    }
    l.SetVisible(shown);
}

// ---- the sampling ------------------------------------------------------------------------------

void TStraightnessPageWindow::ShowFormattedError(std::string_view key, int arg) {
    boxes_->ShowError(WithNumber(Text(key), arg));
}
void TStraightnessPageWindow::DefaultBeep() { SystemBeep(); }

void TStraightnessPageWindow::ShowStraightnessMessage(std::string_view key, int arg) {
    TLabel& l = *ProstoliniowoscWykresPionowyKomunikatLabel;
    l.SetCaption(WithNumber(Text(key), arg));
    // Centred across the vertical chart, its bottom on the chart's middle.
    const TChart& c = *ProstoliniowoscWykresPionowyChart;
    TPoint origin{0, 0};
    // Adds up the offsets from the chart through its parents, stopping before the page, which
    // gives the chart's corner in the page's coordinates. These are the ones needed, as the label
    // is a child of the page.
    for (const TControl* p = &c; p && p != &ctx_.Page; p = p->GetParent()) {
        origin.X += p->GetLeft();
        origin.Y += p->GetTop();
    }
    // Measured after the caption is set, because the new text may have changed the label's size.
    // With the chart's corner at 0, 112, a chart of 580 by 300 and a label of 320 by 24, the label
    // goes to 0 + 290 - 160 = 130 and 112 + 150 - 24 = 238.
    const int w = l.GetWidth(), h = l.GetHeight();
    l.SetBounds(origin.X + static_cast<int>(std::lround(c.GetWidth() / 2.0)) - static_cast<int>(std::lround(w / 2.0)),
                origin.Y + static_cast<int>(std::lround(c.GetHeight() / 2.0)) - h, w, h);
    l.BringToFront();
    l.SetVisible(true);
}

void TStraightnessPageWindow::SetTimeBar(int maximum, int position) {
    // The maximum comes first, so that the position is taken against the new range and not the old
    // one.
    ProstoliniowoscPomiarCzasProgressBar->SetMax(maximum);
    ProstoliniowoscPomiarCzasProgressBar->SetPosition(position);
}
void TStraightnessPageWindow::SetTimeBarPosition(int position) {
    ProstoliniowoscPomiarCzasProgressBar->SetPosition(position);
}
void TStraightnessPageWindow::SetTimeBarVisible(bool visible) {
    ProstoliniowoscPomiarCzasProgressBar->SetVisible(visible);
}
void TStraightnessPageWindow::SetAcceptButtonVisible(bool visible) {
    ProstoliniowoscPomiarZaliczenieButton->SetVisible(visible);
}
void TStraightnessPageWindow::SetAveragingLabelVisible(bool visible) {
    ProstoliniowoscUserdnianieProgressBarLabel->SetVisible(visible);
    // The label has the same bounds as the time bar and would be hidden behind it otherwise.
    if (visible) ProstoliniowoscUserdnianieProgressBarLabel->BringToFront();
}

// Adds one new point to charts and grid without the full copy of ShowCharts, so the cost of
// showing a point does not grow with the line as long as nothing was missed.
void TStraightnessPageWindow::StraightnessPointShown(int cycle, int point) {
    (void)cycle;
    // The measurement appended the point to its view; only that point goes
    // into the charts and the grid, and the titles are set again.
    const TStraightnessView& v = ctx_.Measurement.View;
    auto append = [point](const TFollowedSeries& slot, const std::vector<TStraightnessPoint>& line) {
        TChartSeries* series = slot.Get();
        if (!series) return;
        TChartSeries& s = *series;
        // Appending is right only when the series holds exactly the points before this one: point
        // 5 is appended to a series of 5 points. With 3 in it, or with an index outside the line,
        // the series is emptied and filled again from the view, which also repairs earlier gaps.
        if (point >= 0 && static_cast<size_t>(point) < line.size() && s.PointCount() == point)
            s.AddPointXY(line[static_cast<size_t>(point)].X, line[static_cast<size_t>(point)].Y);
        else {
            s.ClearPoints();
            for (const TStraightnessPoint& p : line) s.AddPointXY(p.X, p.Y);
        }
    };
    append(ProstoliniowoscPionowyPomiarLineSeries, v.Vertical.Line);
    append(ProstoliniowoscPoziomyPomiarLineSeries, v.Horizontal.Line);
    for (int k = 0; k < 2; ++k) {
        TChart& chart = k == 0 ? *ProstoliniowoscWykresPionowyChart : *ProstoliniowoscWykresPoziomyChart;
        const std::vector<std::string>& lines = k == 0 ? v.Vertical.TitleLines : v.Horizontal.TitleLines;
        chart.Title().Text().Clear();
        for (const std::string& line : lines) chart.Title().Text().Add(line);
    }
    TStringGrid& g = *ProstoliniowoscOdchylkaStringGrid;
    // Row 0 holds the titles, so point 0 is in row 1 and needs a row count of 2. For a negative
    // point the test below keeps the grid untouched.
    const size_t row = static_cast<size_t>(point) + 1;
    if (point >= 0 && row < v.Table.size()) {
        g.SetRowCount(static_cast<int>(row) + 1);
        g.Invalidate();
    }
    // The status line counts the points as they come.
    ctx_.Host.UpdateStatusInfo();
}

}  // namespace qmx
