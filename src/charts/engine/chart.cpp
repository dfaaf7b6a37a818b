/*
 * Completes the axis panel into a full chart by adding the titles, walls, legend and palette
 * number, and publishes them to form streams through the property table. The panel's drawing pass
 * calls the overrides here to make room for the 3D walls and to draw legend and titles before and
 * after the series. Each title or legend that is not at a custom position cuts its strip from the
 * plot rectangle as it is drawn, so the order of those calls is the layout. Mouse and keyboard
 * input passes through the inherited handler first and then goes to mouse_. Axis ranges wait in
 * savedScales_ between SaveAxisScales and RestoreAxisScales.
 */
#include "charts/engine/chart.h"

#include <algorithm>
#include <cmath>

#include "charts/canvas/utilities.h"
#include "charts/engine/chart_mouse_p.h"
#include "charts/engine/chart_p.h"
#include "charts/engine/chart_palettes_p.h"
#include "charts/engine/engine_context.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TCustomChart, TCustomAxisPanel)
    .Obj("BackWall", &TCustomChart::BackWall, &TCustomChart::SetBackWall)
    .Obj("BottomWall", &TCustomChart::BottomWall, &TCustomChart::SetBottomWall)
    .Obj("Foot", &TCustomChart::Foot, &TCustomChart::SetFoot)
    .Obj("Frame", &TCustomChart::Frame, &TCustomChart::SetFrame)
    .Obj("LeftWall", &TCustomChart::LeftWall, &TCustomChart::SetLeftWall)
    .Obj("Legend", &TCustomChart::Legend, &TCustomChart::SetLegend)
    .Obj("RightWall", &TCustomChart::RightWall, &TCustomChart::SetRightWall)
    .Obj("SubFoot", &TCustomChart::SubFoot, &TCustomChart::SetSubFoot)
    .Obj("SubTitle", &TCustomChart::SubTitle, &TCustomChart::SetSubTitle)
    .Obj("Title", &TCustomChart::Title, &TCustomChart::SetTitle)
    .Event<TChartAllowScrollEvent>("OnAllowScroll", &TCustomChart::OnAllowScroll)
    .Event<TChartClickAxis>("OnClickAxis", &TCustomChart::OnClickAxis)
    .Event<TChartClick>("OnClickBackground", &TCustomChart::OnClickBackground)
    .Event<TChartClick>("OnClickLegend", &TCustomChart::OnClickLegend)
    .Event<TChartClickSeries>("OnClickSeries", &TCustomChart::OnClickSeries)
    .Event<TChartClickTitle>("OnClickTitle", &TCustomChart::OnClickTitle)
    .Event<TOnGetLegendPos>("OnGetLegendPos", &TCustomChart::OnGetLegendPos)
    .Event<TOnGetLegendRect>("OnGetLegendRect", &TCustomChart::OnGetLegendRect)
    .Event<TOnGetLegendText>("OnGetLegendText", &TCustomChart::OnGetLegendText)
QMX_END_CLASS()
// clang-format on

TCustomChart::TCustomChart(TComponent* owner, const TChartCanvasLibrary* library, const TEditorOptions* options)
    : TCustomAxisPanel(owner, library), mouse_(std::make_unique<TChartMouse>(*this)) {
    {
        // RepaintEnabled stays false while the parts are built, because each of them gets a
        // pointer to a chart whose other parts may still be null. The scope puts the former value
        // back at the closing brace, also when a constructor throws.
        TValueScope repaintEnabled(RepaintEnabled, false);
        title_ = std::make_unique<TChartTitle>(this);
        subTitle_ = std::make_unique<TChartTitle>(this);
        foot_ = std::make_unique<TChartFootTitle>(this);
        subFoot_ = std::make_unique<TChartFootTitle>(this);
        walls_ = std::make_unique<TChartWalls>(this);
        legend_ = std::make_unique<TChartLegend>(this, this);
        ScalesUnsaved = true;
    }
    // colorPaletteIndex_ starts at 0, so an option value of 0 returns early from the setter and
    // the chart keeps the built-in colours. The default of 13 differs from 0 and is applied.
    SetColorPaletteIndex(options ? options->ReadEditorInteger(kOptDefaultPalette, kDefaultPaletteOption)
                                 : kDefaultPaletteOption);
}

// The parts are freed here, before the base destructor runs, with repainting off so that their
// going cannot start a drawing. Once they are reset, Title(), BackWall(), Legend() and the like
// dereference null pointers, so nothing that runs later in the destruction may use them.
TCustomChart::~TCustomChart() {
    savedScales_.clear();
    RepaintEnabled = false;
    subTitle_.reset();
    title_.reset();
    subFoot_.reset();
    foot_.reset();
    walls_.reset();
    legend_.reset();
}

// ---- palette -------------------------------------------------------------------------------------
void TCustomChart::SetColorPaletteIndex(int n) {
    // Setting the current number again does nothing, so it cannot be used to bring back palette
    // colours that were changed by other means.
    if (n == colorPaletteIndex_) return;
    // A number without a table (0, below 0, above the last) keeps the
    // built-in colours and is still kept, so it is written back.
    colorPaletteIndex_ = n;
    ApplyPalette(*this, n);
}

// ---- colours -------------------------------------------------------------------------------------
TColor TCustomChart::GetPanelColor() const { return BackWall().GetTransparent() ? GetColor() : BackWall().GetColor(); }

void TCustomChart::SetBackColor(TColor color) {
    BackWall().SetColor(color);
    // During loading the brush style is left alone, so a style the form has already given the back
    // wall is not overwritten by this colour.
    if (GetParent() && !IsLoading()) BackWall().Brush().SetStyle(bsSolid);
}

// Compares exact colour values with every listed series, hidden ones included, so a series that is
// switched on later does not clash. exceptSeries is skipped because a series' own colour must not
// count as taken by another.
bool TCustomChart::ColorIsUnused(TColor color, bool checkBackground, TChartSeries* exceptSeries) {
    for (const TChartSeries* s : SeriesList())
        if (s != exceptSeries && s->GetSeriesColor() == color) return false;
    // Both the panel's and the back wall's colour count as background, even when the back wall is
    // transparent.
    if (checkBackground && (color == GetColor() || color == BackWall().GetColor())) return false;
    return true;
}

// ---- series tests ------------------------------------------------------------------------------
bool TCustomChart::ActiveSeriesUseAxes() const {
    // Tells "no active series" apart from "active series without axes". A chart with two hidden
    // series gives true, as an empty one does; a chart whose one active series uses no axes gives
    // false.
    bool anyActive = false;
    for (const TChartSeries* s : SeriesList()) {
        if (!s->GetActive()) continue;
        anyActive = true;
        if (s->UsesAxes()) return true;
    }
    return !anyActive;
}

bool TCustomChart::ActiveSeriesAllowZoom() const {
    // The same rule as in ActiveSeriesUseAxes: one active series that supports zooming is enough,
    // and a chart with nothing active still allows it.
    bool anyActive = false;
    for (const TChartSeries* s : SeriesList()) {
        if (!s->GetActive()) continue;
        anyActive = true;
        if (s->SupportsAxisZoom()) return true;
    }
    return !anyActive;
}

// ---- the drawing pass ------------------------------------------------------------------------
void TCustomChart::FitChartRectToWalls() {
    // Must come first: DepthPixels and DepthRise, read below, are computed by this call.
    ComputeDepthSizes();
    const TView3DOptions& v = View3DOptions();
    // Only an orthogonal view needs room cut from the rectangle, since its depth is drawn as a
    // shift to one side and upward. A fixed plot rectangle is never shrunk.
    if (GetView3D() && v.GetOrthogonal() && !FixedPlotRect) {
        const int size = ActiveSeriesUseAxes() ? BackWall().GetSize() : 0;
        const int depth = std::abs(DepthPixels) + size;
        // The angle decides which side the depth leans to. With 30 pixels of depth, a back wall of
        // size 5 and a visible right wall of size 4, an angle of 45 moves Right in by 35 and then
        // by 5 more; with a DepthRise of 12, Top moves down by 17. Above 90 the left side gives up
        // the room instead.
        if (v.GetOrthoAngle() <= 90) {
            PlotRect.Right -= depth;
            if (RightWall().GetVisible()) PlotRect.Right -= RightWall().GetSize() + 1;
        } else {
            PlotRect.Left += depth;
            if (LeftWall().GetVisible()) PlotRect.Left += LeftWall().GetSize() + 1;
        }
        PlotRect.Top += size + std::abs(DepthRise);
    }
    // Runs in 2D and for a fixed rectangle too, so width, height and centre always match PlotRect
    // before anything is laid out from them.
    UpdateChartRectMetrics();
}

// The axis is recognised by its address. Any axis other than left, bottom and right, so also the
// top, depth and custom ones, is measured against the back wall. The result is 0 in 2D, with 3D
// walls switched off or when the wall is hidden.
int TCustomChart::WallSizeAtAxis(const TChartAxis& axis) {
    if (!GetView3D() || !GetView3DWalls()) return 0;
    const TChartWall* wall = &BackWall();
    if (&axis == &LeftAxis()) wall = &LeftWall();
    else if (&axis == &BottomAxis()) wall = &BottomWall();
    else if (&axis == &RightAxis()) wall = &RightWall();
    return wall->GetVisible() ? wall->GetSize() : 0;
}

void TCustomChart::DrawTitles(bool customPosition) {
    TEntityScope all(Canvas3D(), "Titles");
    // The order of this table is the stacking order: Title takes the topmost strip before
    // SubTitle, and Foot the lowest before SubFoot.
    const std::pair<TChartTitle*, const char*> titles[] = {
        {title_.get(), "Title"}, {subTitle_.get(), "Subtitle"}, {foot_.get(), "Foot"}, {subFoot_.get(), "Subfoot"}};
    for (const auto& [t, name] : titles) {
        // Each call draws one half of the titles: those that take a strip go before the series,
        // those at a custom position after them, so that the latter lie on top of the plot.
        if (t->GetCustomPosition() != customPosition) continue;
        TEntityScope one(Canvas3D(), name);
        t->DrawTitle();
    }
}

void TCustomChart::DrawLegendIfShown() {
    if (legend_->ShouldDraw()) legend_->Draw();
}

// On a true 3D canvas beforeSeries makes no difference to the legend and titles, and all of them
// are drawn. On other canvases the two calls share the work: the parts that shrink the plot
// rectangle must be drawn before the series are placed in it, and custom-positioned ones
// afterwards so that the series do not cover them.
void TCustomChart::DrawLegendAndTitles(bool beforeSeries) {
    TCanvas3D& c = Canvas3D();
    {
        // The inner block ends this suspension before RedrawFacingParts is called, because walls
        // and axes belong to the turned view while legend and titles do not.
        TRotationSuspender flat(c);
        if (c.IsTrue3DCanvas()) {
            DrawLegendIfShown();
            TEntityScope all(c, "Titles");
            const std::pair<TChartTitle*, const char*> titles[] = {{title_.get(), "Title"},
                                                                   {subTitle_.get(), "Subtitle"},
                                                                   {foot_.get(), "Foot"},
                                                                   {subFoot_.get(), "Subfoot"}};
            for (const auto& [t, name] : titles) {
                TEntityScope one(c, name);
                t->DrawTitle();
            }
        } else if (beforeSeries) {
            // A left or right legend takes its strip first and the titles
            // span what is left; at the top or bottom the titles take the
            // outer strip.
            const bool legendHere = legend_->ShouldDraw() && !legend_->GetCustomPosition();
            // At most one of the two legend calls around DrawTitles runs. A legend at a custom
            // position takes part in neither and waits for the call after the series.
            if (legendHere && legend_->AlignedLeftOrRight()) legend_->Draw();
            DrawTitles(false);
            if (legendHere && !legend_->AlignedLeftOrRight()) legend_->Draw();
        } else {
            if (legend_->GetCustomPosition()) DrawLegendIfShown();
            DrawTitles(true);
        }
    }
    if (!beforeSeries && !c.IsTrue3DCanvas()) RedrawFacingParts();
}

// The parts of the 3D box between the viewer and the series, drawn again
// over them.
void TCustomChart::RedrawFacingParts() {
    if (!GetView3D()) return;
    // Unlike ActiveSeriesUseAxes this stays false when no series is active: with nothing drawn
    // inside the box there is nothing to cover again.
    bool seriesUseAxes = false;
    for (const TChartSeries* s : SeriesList())
        if (s->GetActive() && s->UsesAxes()) seriesUseAxes = true;
    if (!seriesUseAxes) return;
    // Draws an axis again without the part of its grid that the flag controls. The small guard
    // clears the flag even if Draw throws; left set, it would hide that grid in the next drawing
    // as well. Axes that the main pass did not show are skipped.
    auto redrawAxis = [](TChartAxis& a, bool& suppress) {
        if (!a.DrawnVisible) return;
        suppress = true;
        struct Back {
            bool& flag;
            ~Back() { flag = false; }
        } back{suppress};
        a.Draw(false);
    };
    // For each side that faces the viewer the wall goes first and its axis second, so the wall
    // does not paint over the axis line and labels.
    if (RightSideInFront()) {
        if (RightWall().ShowsInFront()) DrawRightWall();
        redrawAxis(RightAxis(), RightAxis().SuppressBackGrid);
    }
    if (LeftSideInFront()) {
        if (LeftWall().ShowsInFront()) DrawLeftWall();
        redrawAxis(LeftAxis(), LeftAxis().SuppressBackGrid);
    }
    // When the back plane faces the viewer, the vertical grid lines of the top and bottom axes are
    // redrawn before the back wall, which then lies over them.
    if (FaceVisible(DepthPixels)) {
        for (TChartAxis* a : {&TopAxis(), &BottomAxis()}) {
            if (!a->DrawnVisible || !a->Grid().GetVisible()) continue;
            a->SuppressSideGrid = true;
            // One guard for each turn of the loop, so the flag of the first axis is cleared before
            // the second is drawn, and on an exception too.
            struct Back {
                bool& flag;
                ~Back() { flag = false; }
            } back{a->SuppressSideGrid};
            // TickPixels still holds the ticks of the pass that just ran, and its full size asks
            // for every line.
            a->DrawGrid(static_cast<int>(a->TickPixels.size()));
        }
        if (BackWall().ShowsInFront()) DrawBackWall();
    }
}

// The legend's default symbol in the canvas' brush colour.
void TCustomChart::DrawLegendSymbolAt(const TRect& r) { legend_->Symbol().Draw(Canvas3D().Brush().GetColor(), r); }

// ---- texts ---------------------------------------------------------------------------------------
std::string TCustomChart::LegendTextOf(const TChartSeries& series, int index) const {
    // An index of -1 stands for no point and must not reach the series.
    if (index == -1) return {};
    std::string text = series.LegendItemText(index, legend_->GetTextStyle());
    std::replace(text.begin(), text.end(), kLineSeparator, ' ');
    return text;
}

std::string TCustomChart::FormattedLegendText(const TCustomChartLegend& legend, int index) {
    std::string text = legend.ItemText(index);
    // The handler gets the style in force rather than the LegendStyle setting, and edits the text
    // in place. Without a handler the legend's own text is returned.
    if (OnGetLegendText) OnGetLegendText(*this, legend.CurrentStyle(), index, text);
    return text;
}

std::string TCustomChart::AxisTitleOrName(const TChartAxis& axis, const TChartTexts* texts) const {
    const std::string& caption = axis.Title().GetCaption();
    if (!caption.empty()) return caption;
    std::string_view key;
    // The depth axes are tested by address before the direction, since the tests below would
    // otherwise give them the name of a side axis. A custom axis is named after its side: a
    // vertical one with OtherSide set reads "Right Axis". A caption returned above is never
    // translated.
    if (&axis == &DepthAxis()) key = "Depth Right";
    else if (&axis == &DepthTopAxis()) key = "Depth Top";
    else if (axis.GetHorizontal()) key = axis.GetOtherSide() ? "Top Axis" : "Bottom Axis";
    else key = axis.GetOtherSide() ? "Right Axis" : "Left Axis";
    return texts ? texts->Text(TChartTextGroup::ChartParts, key) : std::string(key);
}

// ---- saved scales --------------------------------------------------------------------------------
void TCustomChart::SaveAxisScales() {
    TChartAxes& axes = AxesList();
    // One entry for each axis, depth axes included, keeps index i the same in both lists; the
    // depth entries just hold defaults. An earlier save is replaced.
    savedScales_.assign(static_cast<size_t>(axes.Count()), TSavedAxisScale{});
    for (int i = 0; i < axes.Count(); ++i) {
        const TChartAxis& a = axes[i];
        if (a.IsDepth) continue;
        savedScales_[static_cast<size_t>(i)] = {a.GetAutomatic(), a.GetAutomaticMinimum(), a.GetAutomaticMaximum(),
                                                a.GetMinimum(), a.GetMaximum()};
    }
}

void TCustomChart::RestoreAxisScales() {
    TChartAxes& axes = AxesList();
    // Axes may have been added or removed since the save. Extra axes keep their present range,
    // surplus entries are ignored, and with nothing saved the loop does not run. The pairing is by
    // position in the list only.
    const int n = std::min(axes.Count(), static_cast<int>(savedScales_.size()));
    for (int i = 0; i < n; ++i) {
        TChartAxis& a = axes[i];
        if (a.IsDepth) continue;
        const TSavedAxisScale& s = savedScales_[static_cast<size_t>(i)];
        // Must come before the two switches below, because SetAutomatic also sets both of them. In
        // the other order an axis saved with only its maximum automatic would come back with both
        // ends alike.
        a.SetAutomatic(s.Automatic);
        a.SetAutomaticMinimum(s.AutomaticMinimum);
        a.SetAutomaticMaximum(s.AutomaticMaximum);
        // Both ends go back whatever the range in between: the end that
        // cannot clash with the other's current value first.
        if (s.Minimum <= a.GetMaximum()) {
            // The setters throw when the minimum would pass the maximum. From 40..60 back to
            // 0..100, 0 is not above 60, so the minimum goes first.
            a.SetMinimum(s.Minimum);
            a.SetMaximum(s.Maximum);
        } else {
            // From 0..10 back to 50..80, setting 50 first would throw against the current maximum
            // of 10, so the maximum becomes 80 first and the minimum can then follow.
            a.SetMaximum(s.Maximum);
            a.SetMinimum(s.Minimum);
        }
    }
    // The saved ranges serve once: a second restore without a new save changes nothing.
    // ScalesUnsaved is not touched here or in SaveAxisScales.
    savedScales_.clear();
}

// ---- components and streams ----------------------------------------------------------------------
void TCustomChart::Assign(const TPersistent& source) {
    // A source that is not a full chart skips this block and leaves the titles, walls, legend and
    // palette number as they are; the base class still gets to copy what it can.
    if (const auto* c = dynamic_cast<const TCustomChart*>(&source)) {
        SetColorPaletteIndex(c->colorPaletteIndex_);
        foot_->Assign(*c->foot_);
        legend_->Assign(*c->legend_);
        subFoot_->Assign(*c->subFoot_);
        subTitle_->Assign(*c->subTitle_);
        title_->Assign(*c->title_);
        walls_->Assign(*c->walls_);
    }
    TCustomAxisPanel::Assign(source);
}

void TCustomChart::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // Tools and animations are streamed as owned components after the series.
    TCustomAxisPanel::GetChildren(proc, root);
    for (int i = 0; i < Tools().Count(); ++i) proc(&Tools().GetTool(i));
    for (int i = 0; i < Animations().Count(); ++i) proc(&Animations().GetTool(i));
}

void TCustomChart::ReadBackColor(TReader& reader) {
    const TColor color = ReadColorProperty(reader);
    SetBackColor(color);
}

void TCustomChart::DefineProperties(TFiler& filer) {
    TCustomAxisPanel::DefineProperties(filer);
    // Has a reader but no writer, so the property is accepted from a stream and never written. The
    // colour ends up in the back wall and is stored with it from then on.
    filer.DefineProperty(
        "BackColor", [this](TReader& r) { ReadBackColor(r); }, nullptr, false);
    // Written for every chart without an ancestor, so a chart set to palette
    // 0 (or below) does not load back as the default 13; a descendant form
    // writes it when it differs from its ancestor's.
    bool write = true;
    if (const auto* a = dynamic_cast<const TCustomChart*>(filer.Ancestor))
        write = a->colorPaletteIndex_ != colorPaletteIndex_;
    // Reading goes through the setter, so the palette is applied and not just noted.
    filer.DefineProperty(
        "ColorPaletteIndex", [this](TReader& r) { SetColorPaletteIndex(r.ReadInteger()); },
        [this](TWriter& w) { w.WriteInteger(colorPaletteIndex_); }, write);
}

// ==== mouse, zoom and scroll ==========================================================================
// The inherited handler first (the control's event, the panel's listeners),
// then the chart's logic in TChartMouse.
TClickedPart TCustomChart::CalcClickedPart(TPoint p, bool onlyClickable) {
    return mouse_->CalcClickedPart(p.X, p.Y, onlyClickable);
}

void TCustomChart::ZoomToScreenRect(const TRect& r) { mouse_->ZoomToScreenRect(r); }

void TCustomChart::ApplyZoomRect() { mouse_->ApplyZoomRect(); }

void TCustomChart::ZoomValues(double topA, double topB, double bottomA, double bottomB, double leftA, double leftB,
                              double rightA, double rightB) {
    mouse_->ZoomValues(topA, topB, bottomA, bottomB, leftA, leftB, rightA, rightB);
}

void TCustomChart::CancelZoom() { mouse_->UndoZoom(); }

void TCustomChart::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomAxisPanel::DoMouseDown(button, shift, x, y);
    mouse_->MouseDown(button, shift, x, y);
}

void TCustomChart::DoMouseMove(TShiftState shift, int x, int y) {
    TCustomAxisPanel::DoMouseMove(shift, x, y);
    mouse_->MouseMove(shift, x, y);
}

void TCustomChart::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Cleared before the inherited handler runs, so a stop requested by that handler is not lost
    // here.
    StopMouse = false;
    TCustomAxisPanel::DoMouseUp(button, shift, x, y);
    mouse_->MouseUp(button, shift, x, y);
}

void TCustomChart::DblClick() {
    TCustomAxisPanel::DblClick();
    // Tested after the inherited call, so an event handler can set StopMouse to keep the chart
    // from acting on the double click.
    if (StopMouse) return;
    // A double click carries no coordinates of its own, so the position is asked from the control.
    const TPoint p = GetMouseClientPos();
    mouse_->DoubleClick(p.X, p.Y);
}

bool TCustomChart::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    const bool handled = TCustomAxisPanel::DoMouseWheel(shift, wheelDelta, mousePos);
    // Tools only hear of the turn here. The result is the inherited one, and the scrolling itself
    // happens in DoMouseWheelDown and DoMouseWheelUp.
    mouse_->NotifyToolsWheel(TChartWheelEventKind::Wheel, wheelDelta, mousePos.X, mousePos.Y);
    return handled;
}

bool TCustomChart::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    const bool handled = TCustomAxisPanel::DoMouseWheelDown(shift, mousePos);
    // A turn that scrolled the chart stays here instead of climbing to the
    // form.
    return mouse_->WheelScroll(true, mousePos.X, mousePos.Y) || handled;
}

bool TCustomChart::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    const bool handled = TCustomAxisPanel::DoMouseWheelUp(shift, mousePos);
    // WheelScroll stands to the left of || so that it runs even when the inherited handler has
    // already handled the turn; swapped, the chart would then not scroll.
    return mouse_->WheelScroll(false, mousePos.X, mousePos.Y) || handled;
}

void TCustomChart::DoKeyDown(uint16_t& key, TShiftState shift) {
    // key is passed by reference, so the tools see it as the inherited handler left it, possibly
    // changed or set to zero.
    TCustomAxisPanel::DoKeyDown(key, shift);
    mouse_->NotifyToolsKey(TChartKeyEventKind::Down, key, shift);
}

void TCustomChart::DoKeyUp(uint16_t& key, TShiftState shift) {
    TCustomAxisPanel::DoKeyUp(key, shift);
    mouse_->NotifyToolsKey(TChartKeyEventKind::Up, key, shift);
}

void TCustomChart::DoKeyPress(char& key) {
    TCustomAxisPanel::DoKeyPress(key);
    // The cast keeps codes above 127 positive. Where char is signed, code 233 is held as -23,
    // which would widen to a wrong key number.
    mouse_->NotifyToolsKey(TChartKeyEventKind::Press, static_cast<uint8_t>(key), {});
}

void TCustomChart::DragOver(TObject& source, int x, int y, TDragState state, bool& accept) {
    TCustomAxisPanel::DragOver(source, x, y, state, accept);
    // The tools come after the inherited handler has had its say and are given its accept value.
    mouse_->NotifyToolsDrag(TChartDragEventKind::Over, &source, accept, static_cast<int>(state), x, y);
}

void TCustomChart::DragDrop(TObject& source, int x, int y) {
    TCustomAxisPanel::DragDrop(source, x, y);
    // Only fills the argument; a drop has no accept result to hand back.
    bool accept = true;
    mouse_->NotifyToolsDrag(TChartDragEventKind::Drop, &source, accept, 0, x, y);
}

void TCustomChart::DoStartDrag() {
    TCustomAxisPanel::DoStartDrag();
    bool accept = true;
    mouse_->NotifyToolsDrag(TChartDragEventKind::Start, nullptr, accept, 0, 0, 0);
}

void TCustomChart::DoEndDrag(TObject* target, int x, int y) {
    TCustomAxisPanel::DoEndDrag(target, x, y);
    // A null target means the drag ended without being taken, which the tools read from accept.
    bool accept = target != nullptr;
    mouse_->NotifyToolsDrag(TChartDragEventKind::End, target, accept, 0, x, y);
}
// ==== end of mouse, zoom and scroll =====================================================================

// ---- TChart ----------------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TChart, TCustomChart)
QMX_END_CLASS()
// clang-format on

TChart::TChart(TComponent* owner, const TChartCanvasLibrary* library, const TEditorOptions* options)
    : TCustomChart(owner, library, options) {
    // Only a chart placed on a form under design gets this caption. One made by a running program,
    // or without an owner, is not given any here.
    if (owner && owner->ComponentState().Contains(csDesigning)) Title().Text().Add("TChart");
}

// Null until the program has handed over a context, so callers must be ready for that.
TChartRandom* TCustomChart::SampleRandom() const { return engineContext_ ? &engineContext_->Random() : nullptr; }

bool TCustomChart::HasSmoothingFunction() const {
    return engineContext_ && engineContext_->SmoothingFunctionFactory;
}

TPlotFunction* TCustomChart::NewSmoothingFunction(bool interpolate, int factor) {
    // The check covers both a missing context and an empty factory, because calling an empty
    // function object would throw. Callers get null instead and have to go without smoothing.
    return HasSmoothingFunction() ? engineContext_->SmoothingFunctionFactory(this, interpolate, factor) : nullptr;
}

}  // namespace qmx
