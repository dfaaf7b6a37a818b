/*
 * Builds the velocity page's controls and joins them to the page logic: clicks and menu choices go
 * to TVelocityPage through Logic(), which calls back through the view methods here to change
 * captions, panels and the chart. The run and the logic are made on first use, and making the run
 * needs the main state's Data() to be there. For a full redraw the run's measurement lays out a
 * TVelocityView, which CopyView puts on the chart while the grid reads its rows straight from it.
 * During sampling VelocitySampleShown adds to the same view and chart point by point.
 */
#include "modes/pages/velocity/velocity_window.h"

#include <algorithm>
#include <cmath>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "core/controls/display_controls.h"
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
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/spin_button.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

namespace {

// Shared by the display's starting precision and the top of the up-down's range, so the first
// click steps on from the number of digits really shown.
constexpr int kDigitsMaxVelocityWindow = 5;
constexpr int kTableMargin = 8;
// The chart's vertical axis in TMainFields::AxisAutoScale: its automatic
// minimum and maximum (the axis scaling dialog's choices).
constexpr int kVelocityAxisAutoMinimum = 10, kVelocityAxisAutoMaximum = 11;

}  // namespace

// The parameter is moved from at once, so head_ and boxes_ are built from the member ctx_. Members
// are initialised in the order the class declares them, so ctx_ has to stay declared before both.
// The run and the logic are not made here: Build() refers to them just inside handlers that run
// later.
TVelocityPageWindow::TVelocityPageWindow(TVelocityWindowContext context)
    : ctx_(std::move(context)),
      head_(ctx_.Link),
      boxes_(std::make_unique<TMessageBoxes>(ctx_.Host.Dialogs(), ctx_.Host.Language())) {
    Build();
}

// Defaulted here, where TMessageBoxes is a complete type, as deleting it through the unique_ptr
// requires.
TVelocityPageWindow::~TVelocityPageWindow() = default;

// Made on the first call and kept from then on. That first call reads the cycles through
// state.Data(), so Data() must not be null by then; RedrawChart tests it before coming here.
TVelocityRun& TVelocityPageWindow::Run() {
    if (!run_) {
        TMainState& state = ctx_.Host.State();
        run_ = std::make_unique<TVelocityRun>(state.Data()->CurrentCycles, state.Fields.DataSaved,
                                              [this] { ProcessMessages(); });
    }
    return *run_;
}

// Made on the first call, together with the run, so the same need for Data() holds. Until then
// logic_ is null, which the zoom handler tests for.
TVelocityPage& TVelocityPageWindow::Logic() {
    if (!logic_) {
        TMainState& state = ctx_.Host.State();
        // The values are matched to the context's fields by position, so a field added or moved
        // there must be added or moved here too. The lambdas read the settings when they are
        // called, so a later change of unit or resolution is picked up without making the page
        // again.
        TVelocityContext c{head_,
                           ctx_.Clock,
                           state,
                           Run(),
                           *boxes_,
                           [this] {
                               const TSettingsValues& s = ctx_.Settings;
                               // Settings outside the expected values fall back instead of
                               // reaching the head: an AveragingChoice of 7 gives 1, a
                               // ResolutionIndex other than 1 gives 0, and a MeasurementAxis of 2
                               // gives 1 while other values give 0.
                               return THeadResolution{
                                   s.AveragingChoice >= 0 && s.AveragingChoice <= 3 ? s.AveragingChoice : 1,
                                   s.ResolutionIndex == 1 ? 1 : 0, s.MeasurementAxis == 2 ? 1 : 0};
                           },
                           [this] { return ctx_.Settings.Units.VelocityUnit; },
                           ctx_.FileName,
                           ctx_.ForgetFileName,
                           ctx_.AddRecentFile,
                           [this, &state] {
                               // Filled anew on each call, so the header, the 3D mode and the
                               // angle unit are those of the moment the file is handled. Capturing
                               // the local reference reaches the main state itself, so the lambda
                               // stays usable after Logic() has returned.
                               TMeasurementFileContext fc{state.HeldRun().Header, state.Modes.Positioning3D,
                                                          ctx_.Settings.Units.AngleUnit, pgVelocity};
                               fc.ApplyHeader = [this](const TNaglowekPliku& h) { ctx_.Host.ApplyFileHeader(h); };
                               return fc;
                           },
                           ctx_.ZeroCounter,
                           {}};
        // The page gets this window as its view, so its calls come back to the view methods below.
        logic_ = std::make_unique<TVelocityPage>(std::move(c), *this);
    }
    return *logic_;
}

// ---- building ----------------------------------------------------------------------------

void TVelocityPageWindow::Build() {
    // The owner and the parent differ on purpose: the host's owner holds the controls while the
    // page or a panel shows them. The pointers kept in this class are plain ones, and its
    // destructor deletes none of the controls.
    TComponent& owner = ctx_.Host.ControlOwner();
    TWinControl& page = ctx_.Page;

    // The display's unit caption (the units set it), under the panels.
    PredkoscWyswietlaczJednostkaLabel =
        MakeControl<TLabel>(&owner, &page, "PredkoscWyswietlaczJednostkaLabel", 400, 12, 160, 16);
    PredkoscWyswietlaczPanel = MakeControl<TPanel>(&owner, &page, "PredkoscWyswietlaczPanel", 8, 8, 784, 110);
    PredkoscWyswietlaczDisplay =
        MakeControl<TDisplay>(&owner, PredkoscWyswietlaczPanel, "PredkoscWyswietlaczDisplay", 8, 8, 540, 94);
    PredkoscWyswietlaczDisplay->SetPrecision(kDigitsMaxVelocityWindow);
    // Large digits as on the readout page: a font 10 px over the display's
    // height, which the display shrinks until the reading fits its width.
    PredkoscWyswietlaczDisplay->Font().SetHeight(-(PredkoscWyswietlaczDisplay->GetHeight() + 10));
    PredkoscWyswietlaczCyfryUpDown =
        MakeControl<TUpDown>(&owner, PredkoscWyswietlaczPanel, "PredkoscWyswietlaczCyfryUpDown", 760, 44, 17, 28);
    PredkoscWyswietlaczCyfryUpDown->SetMin(0);
    PredkoscWyswietlaczCyfryUpDown->SetMax(kDigitsMaxVelocityWindow);
    PredkoscWyswietlaczCyfryUpDown->SetPosition(kDigitsMaxVelocityWindow);
    PredkoscWyswietlaczCyfryUpDown->OnClick = [this](TObject&, TUDBtnType) {
        PredkoscWyswietlaczDisplay->SetPrecision(PredkoscWyswietlaczCyfryUpDown->GetPosition());
    };
    // Both buttons share group 3, so pressing one releases the other. The button that starts down
    // is plus, hence minus = !down: "+" passes false to SignClick and "-" passes true. The click
    // handler copies what it needs, because the locals of Build() are gone when it runs.
    auto sign = [&](const char* name, const char* caption, int left, bool down) {
        auto* b = MakeControl<TSpeedButton>(&owner, PredkoscWyswietlaczPanel, name, left, 8, 30, 30);
        b->SetCaption(caption);
        b->SetGroupIndex(3);
        b->SetDown(down);
        b->OnClick = [this, minus = !down](TObject&) {
            if (ctx_.SignClick) ctx_.SignClick(minus);
        };
        return b;
    };
    PredkoscZnakPlusSpeedButton = sign("PredkoscZnakPlusSpeedButton", "+", 690, true);
    PredkoscZnakMinusSpeedButton = sign("PredkoscZnakMinusSpeedButton", "-", 724, false);
    PredkoscWyswietlaczPanel->SetVisible(false);

    PredkoscWykresChart = ctx_.MakeChart(page, "PredkoscWykresChart");
    PredkoscWykresChart->SetBounds(8, 122, 560, 280);
    PredkoscWykresChart->SetView3D(false);
    PredkoscWykresChart->Legend().SetVisible(false);
    // The slot follows the series because the chart may lose it later, so code that needs the
    // series asks the slot and checks for null instead of keeping this pointer.
    auto series = [&](TFollowedSeries& slot, const char* name, const char* title, TColor color) {
        auto* s = new TLineSeries(&owner);
        s->SetName(name);
        s->SetTitle(title);
        s->SetSeriesColor(color);
        PredkoscWykresChart->AttachSeries(*s);
        slot.Follow(*s);
    };
    // A zoom or its undo on the results: the mean of what is visible now.
    auto visibleMean = [this](TObject&) {
        // Tests logic_ instead of calling Logic(), so a zoom on a page not yet used does not make
        // the run, and with it the need for Data().
        if (logic_ && logic_->ResultsShown()) logic_->ShowMeanVelocity();
    };
    PredkoscWykresChart->OnZoom = visibleMean;
    PredkoscWykresChart->OnUndoZoom = visibleMean;
    series(PredkoscZeroSeries, "PredkoscZeroSeries", "Linia zera", clBlack);
    series(PredkoscPomiarSeries, "PredkoscPomiarSeries", "Pr\u0119dko\u015b\u0107", clBlue);
    series(PredkoscSredniaSeries, "PredkoscSredniaSeries", "\u015arednia", clRed);
    PredkoscWykresKomunikatLabel = MakeControl<TLabel>(&owner, &page, "PredkoscWykresKomunikatLabel", 0, 0, 240, 24);
    PredkoscWykresKomunikatLabel->Font().SetHeight(-20);
    PredkoscWykresKomunikatLabel->SetVisible(false);

    PredkoscSredniaPanel = MakeControl<TPanel>(&owner, &page, "PredkoscSredniaPanel", 8, 404, 560, 28);
    PredkoscSredniaLabel = MakeControl<TLabel>(&owner, PredkoscSredniaPanel, "PredkoscSredniaLabel", 8, 6, 540, 16);
    PredkoscSredniaPanel->SetVisible(false);

    PredkoscWartosciStringGrid =
        MakeControl<TStringGrid>(&owner, &page, "PredkoscWartosciStringGrid", 576, 122, 216, 310);
    PredkoscWartosciStringGrid->SetColCount(3);
    // One row more than the fixed header row is the least the grid is given; CopyView keeps to the
    // same minimum of two when the table is shorter.
    PredkoscWartosciStringGrid->SetRowCount(2);
    PredkoscWartosciStringGrid->SetFixedRows(1);
    PredkoscWartosciStringGrid->SetFixedCols(1);
    // The rows are the view's, made when shown: a file of a million samples
    // keeps no row of text.
    PredkoscWartosciStringGrid->SetCellSource([this](int col, int row) {
        // Looked up at each request, so the grid follows the current view without a copy. A row
        // beyond the table gives empty text, such as row 1 when the table holds its header alone.
        // The column is not tested: a table row must hold as many cells as the grid has columns.
        const TTextRows& t = Run().Measurement.View.Table;
        return static_cast<size_t>(row) < t.size() ? t[static_cast<size_t>(row)][static_cast<size_t>(col)]
                                                   : std::string();
    });
    PredkoscWartosciStringGrid->OnDrawCell = [this](TObject&, int col, int row, const TRect& r, TGridDrawState) {
        TStringGrid& g = *PredkoscWartosciStringGrid;
        TCanvas& c = g.Canvas();
        const bool header = row == 0 || col == 0;
        c.Brush().SetColor(header ? kTableHeaderColour : clWhite);
        c.Font().SetColor(header ? clBlack : clBlue);
        // The style must be set before TextWidth below, since bold text is wider and would
        // otherwise be centred by the wrong width.
        c.Font().SetStyle(header ? TFontStyles{fsBold} : TFontStyles{});
        c.FillRect(r);
        const std::string text = g.Cells(col, row);
        // Centres the text between the cell's edges: in a cell 70 wide, text of 40 starts 15
        // pixels in. Text wider than the cell gives a negative offset and starts left of it.
        c.TextOut(r.Left + (r.Right - r.Left - c.TextWidth(text)) / 2, r.Top + 2, text);
    };

    PredkoscPopupMenu = new TPopupMenu(&owner);
    PredkoscPopupMenu->SetName("PredkoscPopupMenu");
    auto item = [&](TMenuItem& parent, const char* name, const char* caption, std::function<void()> click) {
        return AddMenuItem(owner, parent, name, caption, std::move(click));
    };
    // No click of its own: it is the parent of the two X-axis choices.
    TMenuItem* xAxis = item(PredkoscPopupMenu->Items(), "PredkoscOsXMenuItem", "O\u015b &X", {});
    PredkoscNumerPunktuMenuItem =
        item(*xAxis, "PredkoscNumerPunktuMenuItem", "&Numer punktu", [this] { Logic().NumberedBySampleClick(true); });
    PredkoscCzasMenuItem =
        item(*xAxis, "PredkoscCzasMenuItem", "&Czas", [this] { Logic().NumberedBySampleClick(false); });
    for (TMenuItem* i : {PredkoscNumerPunktuMenuItem, PredkoscCzasMenuItem}) {
        i->SetRadioItem(true);
        i->SetGroupIndex(1);
    }
    // The X axis starts in time. The ticks of these items are themselves the stored choice, which
    // NumberedBySample() reads back.
    PredkoscCzasMenuItem->SetChecked(true);
    item(PredkoscPopupMenu->Items(), "PredkoscOsYMenuItem", "O\u015b &Y", [this] { Logic().AxisYClick(); });
    item(PredkoscPopupMenu->Items(), "PredkoscKopiujDoSchowkaMenuItem", "&Kopiuj do schowka",
         [this] { Logic().CopyClick(); });
    PredkoscWykresChart->SetPopupMenu(PredkoscPopupMenu);

    PredkoscButtonNotebook = MakeControl<TNotebook>(&owner, &page, "PredkoscButtonNotebook", 0, 436, 800, 40);
    // The order matters: index 0 is the measuring page and index 1 the results page, as button()
    // and ShowVelocityNotebookPage count them. Both must exist before the buttons, whose parent is
    // Page(p).
    PredkoscButtonNotebook->Pages().Add("Pomiar");
    PredkoscButtonNotebook->Pages().Add("Cykl");
    auto button = [&](int p, const char* name, const char* caption, int left, std::function<void()> click) {
        auto* b = MakeControl<TButton>(&owner, PredkoscButtonNotebook->Page(p), name, left, 4, 110, 32);
        b->SetCaption(caption);
        b->OnClick = [click = std::move(click)](TObject&) {
            // A button may be made without an action, as the point acceptance button below is;
            // calling an empty std::function would throw.
            if (click) click();
        };
        return b;
    };
    PredkoscPomiarKomunikatLabel =
        MakeControl<TLabel>(&owner, PredkoscButtonNotebook->Page(0), "PredkoscPomiarKomunikatLabel", 8, 12, 400, 20);
    PredkoscPomiarStartButton = button(0, "PredkoscPomiarStartButton", "Start", 426, [this] { Logic().StartClick(); });
    PredkoscPomiarZaliczenieButton = button(0, "PredkoscPomiarZaliczenieButton", "Zaliczenie &punktu", 544, nullptr);
    PredkoscPomiarMenuButton = button(0, "PredkoscPomiarMenuButton", "&Menu", 672, [this] { Logic().MenuClick(); });
    PredkoscCyklNowyButton = button(1, "PredkoscCyklNowyButton", "&Nowy", 8, [this] { Logic().NewClick(); });
    PredkoscCyklPodgladButton = button(1, "PredkoscCyklPodgladButton", "&Podgl\u0105d", 126,
                                       [this] { Logic().ReportOutput(TReportOutput::Preview); });
    PredkoscCyklDrukujButton =
        button(1, "PredkoscCyklDrukujButton", "&Drukuj", 244, [this] { Logic().ReportOutput(TReportOutput::Print); });
    PredkoscCyklMenuButton = button(1, "PredkoscCyklMenuButton", "&Menu", 672, [this] { Logic().MenuClick(); });
    PredkoscButtonNotebook->SetPageIndex(0);
}

// ---- the face ------------------------------------------------------------------------------

int TVelocityPageWindow::Page() const { return pgVelocity; }

void TVelocityPageWindow::Enter(bool startHead) {
    (void)startHead;  // the velocity page always starts the head
    Logic().ShowVelocityPage();
}

// The page logic handles the click the same way whichever mode button was pressed.
void TVelocityPageWindow::ModeButtonClick(TModeButton button) {
    (void)button;
    Logic().MenuButtonClick();
}

// The add flag goes no further, as the page logic takes the file name alone.
bool TVelocityPageWindow::ReadFile(const std::string& fileName, bool add) {
    (void)add;
    return Logic().ReadFile(fileName);
}

void TVelocityPageWindow::ZeroClick() {
    if (ctx_.ZeroCounter) ctx_.ZeroCounter();
}

// Gives the three columns one width worked out from the grid's present width, so it has to run
// again after that width changes.
void TVelocityPageWindow::Layout() {
    const int w = VelocityGridColumnWidth(PredkoscWartosciStringGrid->GetWidth(), kTableMargin);
    for (int c = 0; c < 3; ++c) PredkoscWartosciStringGrid->SetColWidths(c, w);
}

// ---- the view -----------------------------------------------------------------------------------

std::string TVelocityPageWindow::Text(std::string_view key) const { return ctx_.Host.Text(key); }
// Switches the whole program to the velocity page first, then picks the button row: index 1 for
// results, 0 for measuring.
void TVelocityPageWindow::ShowVelocityNotebookPage(bool results) {
    ctx_.Host.SetProgramMode(pgVelocity);
    PredkoscButtonNotebook->SetPageIndex(results ? 1 : 0);
}
void TVelocityPageWindow::SetCaption(const std::string& caption) { ctx_.Host.SetCaption(caption); }
void TVelocityPageWindow::SetMessage(const std::string& text, bool visible) {
    PredkoscPomiarKomunikatLabel->SetCaption(text);
    PredkoscPomiarKomunikatLabel->SetVisible(visible);
}
void TVelocityPageWindow::ShowDisplayPanel(bool visible) { PredkoscWyswietlaczPanel->SetVisible(visible); }
void TVelocityPageWindow::ShowMeanPanel(bool visible) { PredkoscSredniaPanel->SetVisible(visible); }
void TVelocityPageWindow::SetMeanText(const std::string& text) { PredkoscSredniaLabel->SetCaption(text); }
// The caption is set before the label is measured, so a label that sizes itself to its text is
// placed by its new size. The chart and the label share the page as parent, so the chart's
// position can be used as it is. The label lies over the chart, hence BringToFront.
void TVelocityPageWindow::ShowChartMessage(const std::string& text) {
    TLabel& l = *PredkoscWykresKomunikatLabel;
    l.SetCaption(text);
    const TChart& c = *PredkoscWykresChart;
    const TLabelPlace p =
        VelocityChartMessagePlace(c.GetLeft(), c.GetTop(), c.GetWidth(), c.GetHeight(), l.GetWidth(), l.GetHeight());
    l.SetBounds(p.Left, p.Top, l.GetWidth(), l.GetHeight());
    l.BringToFront();
    l.SetVisible(true);
}
void TVelocityPageWindow::HideChartMessage() { PredkoscWykresKomunikatLabel->SetVisible(false); }
void TVelocityPageWindow::ShowStartButton(bool visible) { PredkoscPomiarStartButton->SetVisible(visible); }
void TVelocityPageWindow::SetStartCaption(const std::string& caption) {
    PredkoscPomiarStartButton->SetCaption(caption);
}
void TVelocityPageWindow::ShowAcceptButton(bool visible) { PredkoscPomiarZaliczenieButton->SetVisible(visible); }
// The right button is pressed even when the pair is being hidden, so it already agrees with the
// setting when next shown; the shared group releases the other one.
void TVelocityPageWindow::ShowSignButtons(bool visible) {
    // The readout's sign, which these buttons share.
    (ctx_.Settings.DisplayValueSignPlus ? PredkoscZnakPlusSpeedButton : PredkoscZnakMinusSpeedButton)->SetDown(true);
    PredkoscZnakPlusSpeedButton->SetVisible(visible);
    PredkoscZnakMinusSpeedButton->SetVisible(visible);
}
// Without the callback the table counts as wanted, unlike the mean in Options(), which counts as
// unwanted when its callback is absent.
bool TVelocityPageWindow::TableChecked() const { return !ctx_.TableChecked || ctx_.TableChecked(); }
// With the table hidden the chart takes its place: from its left edge at 8, a width of 784 ends at
// 792, the grid's own right edge (576 + 216). With it shown, 560 ends at 568, leaving 8 pixels
// before the grid.
void TVelocityPageWindow::ShowValueTable(bool visible) {
    PredkoscWartosciStringGrid->SetVisible(visible);
    PredkoscWykresChart->SetWidth(visible ? 560 : 784);
}
void TVelocityPageWindow::SetChartPopupMenu(bool attached) {
    PredkoscWykresChart->SetPopupMenu(attached ? PredkoscPopupMenu : nullptr);
}
void TVelocityPageWindow::SetMeasuringBar(bool attached) {
    if (attached) ctx_.Host.AttachMeasuringBar(*PredkoscWykresChart, false);
    else ctx_.Host.DetachMeasuringBar(*PredkoscWykresChart);
}
void TVelocityPageWindow::SetVerticalAxisAutomatic() { PredkoscWykresChart->LeftAxis().SetAutomatic(true); }

// A snapshot of the settings, menu ticks and main state, gathered anew on each call; a change to
// one of them shows on the chart at the next redraw.
TVelocityOptions TVelocityPageWindow::Options() const {
    TVelocityOptions o;
    o.VelocityUnit = ctx_.Settings.Units.VelocityUnit;
    o.NumberedBySample = NumberedBySample();
    o.ShowMean = ctx_.MeanChecked && ctx_.MeanChecked();
    o.MeasurementRunning = ctx_.Host.State().Modes.Run.Running();
    const auto& flags = ctx_.Host.State().Fields.AxisAutoScale;
    o.AxisAutoMinimum = flags[kVelocityAxisAutoMinimum];
    o.AxisAutoMaximum = flags[kVelocityAxisAutoMaximum];
    return o;
}

// Returns before Run() when there is no data, since making the run reads it. The visible range is
// taken while the chart still has its old zoom, before CopyView may cancel it.
void TVelocityPageWindow::RedrawChart(bool keepView) {
    if (!ctx_.Host.State().Data()) return;
    Run().Measurement.RedrawVelocityChart(keepView, Options(), ctx_.Host.Language(), ctx_.Clock.Now(), VisibleRange());
    CopyView(Run().Measurement.View);
}

// Any zoom is cancelled before the new axis range is applied, and the samples and the mean are in
// place before the zero line is drawn.
void TVelocityPageWindow::CopyView(const TVelocityView& v) {
    TChart& chart = *PredkoscWykresChart;
    if (v.UndoZoom) chart.CancelZoom();
    chart.Title().Text().Clear();
    for (const std::string& line : v.TitleLines) chart.Title().Text().Add(line);
    chart.LeftAxis().Title().SetCaption(v.LeftAxisTitle);
    chart.BottomAxis().Title().SetCaption(v.BottomAxisTitle);
    // One update bracket each: the chart hears of the new points once, not
    // once a point.
    auto fill = [](const TFollowedSeries& slot, const std::vector<TVelocityPoint>& points) {
        // A series that is gone is skipped. The points are read in place with a step of 2: X and Y
        // alternate, so with three points X is at 0, 2, 4 and Y at 1, 3, 5. TVelocityPoint must
        // therefore hold just those two values. An empty vector has no first element to point at,
        // hence the nulls.
        if (TChartSeries* s = slot.Get())
            RefillPointsXY(*s, points.empty() ? nullptr : &points[0].X, points.empty() ? nullptr : &points[0].Y, 2,
                           static_cast<int>(points.size()));
    };
    fill(PredkoscPomiarSeries, v.Samples);
    fill(PredkoscSredniaSeries, v.Mean);
    // Cleared whether or not the line is wanted now, so one from an earlier view does not stay
    // behind.
    PredkoscZeroSeries.ClearPoints();
    ApplyAxisRange(chart.LeftAxis(), v.LeftRange);
    if (TChartSeries* zero = PredkoscZeroSeries.Get(); zero && v.DrawZeroLine) DrawZeroLine(chart, *zero);
    ApplyAxisFormat(chart.BottomAxis(), v.BottomAxis);
    ApplyAxisFormat(chart.LeftAxis(), v.LeftAxis);
    TStringGrid& g = *PredkoscWartosciStringGrid;
    // The grid shows the view's rows as they are (SetCellSource).
    g.SetRowCount(std::max<int>(2, static_cast<int>(v.Table.size())));
    // The grid is not told when the view's text changes, so with an unchanged row count it would
    // have no reason to repaint.
    g.Invalidate();
}

std::optional<TVelocityVisibleRange> TVelocityPageWindow::VisibleRange() const {
    // Unzoomed, the bottom axis shows every sample: no range to read off an
    // axis that may not have been drawn yet.
    if (PredkoscPomiarSeries.PointCount() == 0 || !PredkoscWykresChart->ZoomApplied) return std::nullopt;
    const TChartAxis& b = PredkoscWykresChart->BottomAxis();
    return TVelocityVisibleRange{AxisShownMinimum(b), AxisShownMaximum(b)};
}
bool TVelocityPageWindow::NumberedBySample() const { return PredkoscNumerPunktuMenuItem->GetChecked(); }
void TVelocityPageWindow::CheckXAxisItems(bool bySample) {
    PredkoscNumerPunktuMenuItem->SetChecked(bySample);
    PredkoscCzasMenuItem->SetChecked(!bySample);
}
// Returns false when there is no dialog or it was not accepted. The dialog works on local copies,
// so the shared flags that Options() reads change after acceptance and not before.
bool TVelocityPageWindow::AxisDialog() {
    if (!ctx_.AxisDialog) return false;
    auto& flags = ctx_.Host.State().Fields.AxisAutoScale;
    bool autoMaximum = flags[kVelocityAxisAutoMaximum], autoMinimum = flags[kVelocityAxisAutoMinimum];
    if (!ctx_.AxisDialog(PredkoscWykresChart->LeftAxis(), true, autoMaximum, autoMinimum)) return false;
    flags[kVelocityAxisAutoMaximum] = autoMaximum;
    flags[kVelocityAxisAutoMinimum] = autoMinimum;
    return true;
}
// The qualifier reaches the free function; without it the name would find this member, which takes
// no argument.
void TVelocityPageWindow::CopyChartToClipboard() { qmx::CopyChartToClipboard(*PredkoscWykresChart); }
void TVelocityPageWindow::ApplyUnitsAndPrecision() { ctx_.Host.ApplyUnitsAndPrecision(); }
void TVelocityPageWindow::UpdateAcceptanceControls() { PredkoscPomiarZaliczenieButton->SetVisible(true); }
void TVelocityPageWindow::UpdateMenus() { ctx_.Host.UpdateMenus(); }
void TVelocityPageWindow::UpdateStatusInfo() { ctx_.Host.UpdateStatusInfo(); }
void TVelocityPageWindow::ShowMainMenu() { ctx_.Host.SetProgramMode(pgMenu); }
bool TVelocityPageWindow::ConfirmLeaveMeasurement() { return ctx_.Host.ConfirmLeaveMeasurement(); }
bool TVelocityPageWindow::SaveRun() { return ctx_.Host.SaveRun(); }
void TVelocityPageWindow::StampMeasurementHeader() { ctx_.Host.StampMeasurementHeader(); }
void TVelocityPageWindow::SetMeasurementRunning(bool running) { ctx_.Host.SetMeasurementRunning(running); }
void TVelocityPageWindow::RestartSignal() { ctx_.Link.Signal.RestartOdczytSygnalu(); }
void TVelocityPageWindow::EnablePrintButtons(bool enabled) {
    PredkoscCyklPodgladButton->SetEnabled(enabled);
    PredkoscCyklDrukujButton->SetEnabled(enabled);
}
bool TVelocityPageWindow::PrintReport(TReportOutput output, const std::string& description) {
    return ctx_.Host.Reports().PrintMeasurementReport(output, *PredkoscWykresChart, Text("InfoWykPred"), description);
}
void TVelocityPageWindow::MeasuringBarReset() { ctx_.Host.MeasuringBarReset(); }
// Uses the same label as ShowChartMessage, so ending the notice also takes down any other message
// shown there.
void TVelocityPageWindow::ShowProgressNotice(bool shown) {
    ctx_.Page.SetCursor(shown ? crHourGlass : crDefault);
    if (shown) ShowChartMessage(ctx_.Host.Text("InfoOtwieraniePliku"));
    else HideChartMessage();
}
void TVelocityPageWindow::PassMessages() {
    if (ctx_.ProcessMessages) ctx_.ProcessMessages();
}

// ---- the sampling ------------------------------------------------------------------------------

void TVelocityPageWindow::ShowFormattedError(std::string_view key, int arg) {
    boxes_->ShowError(WithNumber(Text(key), arg));
}
void TVelocityPageWindow::DefaultBeep() { SystemBeep(); }
// Also handed to the run as its callback. Handlers of this window can run inside the call, so the
// caller must expect the page's state to have changed on return.
void TVelocityPageWindow::ProcessMessages() {
    if (ctx_.ProcessMessages) ctx_.ProcessMessages();
}

// Shows one sample of the first cycle as it arrives. The sample must already be stored in the run,
// since its value is read from there by index; an index outside the stored points is ignored.
void TVelocityPageWindow::VelocitySampleShown(int index) {
    const TCykl& cycles = Run().Cycles();
    if (cycles.Count() == 0 || index < 0 || index >= cycles[0].Punkt.Count()) return;
    const double v = ToVelocityUnit(ctx_.Settings.Units.VelocityUnit, cycles[0].Punkt[index].Dystans);
    // The position comes from the same X-axis choice that Options() hands to the measurement.
    PredkoscPomiarSeries.AddPointXY(TVelocityMeasurement::SampleX(index, NumberedBySample()), v);
    PredkoscWyswietlaczDisplay->SetValue(v);
    // The sample's table row and, with the mean shown, the running mean, as
    // the page's measurement lays them out.
    TVelocityMeasurement& m = Run().Measurement;
    // Must come before the table and the mean are read below, because it is this call that extends
    // them in the view.
    m.AddVelocitySampleToChart(index, Options());
    const TVelocityView& view = m.View;
    TStringGrid& g = *PredkoscWartosciStringGrid;
    const int rows = static_cast<int>(view.Table.size());
    // Grows the grid but does not shrink it: 5 table rows against 4 in the grid give 5, while a
    // table of 1 row leaves the grid's minimum of 2.
    if (g.GetRowCount() < rows) g.SetRowCount(rows);
    g.Invalidate();
    TChartSeries* mean = PredkoscSredniaSeries.Get();
    // Adds just the mean points the chart lacks: with 3 on the chart and 5 in the view, those at 3
    // and 4 are added. If the series is gone, the loop does not run.
    for (int k = mean ? mean->PointCount() : 0; mean && k < static_cast<int>(view.Mean.size()); ++k)
        mean->AddPointXY(view.Mean[static_cast<size_t>(k)].X, view.Mean[static_cast<size_t>(k)].Y);
    // The status bar counts the points as they come, a few times a second.
    const uint64_t now = ctx_.Clock.TickCount();
    // The first sample refreshes the status at once and restarts the interval, whatever time an
    // earlier run left in statusShownMs_.
    if (index == 0 || now - statusShownMs_ >= kRunStatusRefreshMs) {
        statusShownMs_ = now;
        ctx_.Host.UpdateStatusInfo();
    }
}

}  // namespace qmx
