/*
 * Shows chart types as small live charts in a grid and turns the picked one into a series class,
 * function class and sub type. Both dialogs fill a TChartGalleryPanel from the engine's type list;
 * mouse and keys lead to SelectChart and ChooseChart, which keep selected_, and GetSelectedType
 * reads the answer from that chart once the dialog has closed with OK. The view, FunctionsMode,
 * ChangingSeries and ChartKeys must be set before the panel is filled, because charts read them
 * while being built. Each refill deletes the old charts, so no chart pointer may be kept across
 * one.
 */
#include "charts/editor/series_gallery.h"

#include <algorithm>

#include "charts/canvas/utilities.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_foundation_p.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "charts/series/surface_series.h"
#include "platform/components/strings.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// ---- helpers --------------------------------------------------------------------------
bool GalleryCanCopyPointsFrom(const TChartSeries& sample, const TChartSeries& series) {
    // 3D series take only the points of 3D series; the others take any.
    if (sample.InheritsFrom(TCustom3DSeries::StaticClassInfo()))
        return series.InheritsFrom(TCustom3DSeries::StaticClassInfo());
    // Reached for samples that are not 3D series, so a 3D series may still be changed into a plain
    // one, while a plain series cannot become a 3D one.
    return true;
}

// The first match decides: palette series and pies set up their own view and return, and for other
// series the flag goes to the chart itself. A series without a parent chart is left alone in that
// last case.
void ApplyGalleryView(TChartSeries& series, bool view3D) {
    if (auto* palette = dynamic_cast<TCustom3DPaletteSeries*>(&series)) {
        palette->ApplyGalleryView(view3D);
        return;
    }
    if (auto* pie = dynamic_cast<TPieSeries*>(&series)) {
        pie->ApplyGalleryView();
        return;
    }
    if (series.ParentChart())
        if (auto* chart = dynamic_cast<TCustomPlotPanel*>(series.ParentChart()->ChartPanel())) chart->SetView3D(view3D);
}

namespace {
// The points go in before the thumbnail setup. CreateChart passes enabled as false for a type that
// cannot take the changing series' points.
void SetupThumbnail(TChartEditorContext& ctx, TChartSeries& s, bool enabled) {
    // The four sample points every thumbnail shows.
    s.FillSampleValues(ctx.Engine.Random(), 4);
    s.SetupAsGalleryThumbnail(enabled, 0);
}
}  // namespace

// ---- TGalleryChart --------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TGalleryChart, TCustomChart)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TChartGalleryPanel, TPanel)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TPlotGallery, TEditorForm)
QMX_END_CLASS()
// clang-format on

TGalleryChart::TGalleryChart(TComponent* owner, bool focusRotation, const TChartCanvasLibrary* library)
    : TCustomChart(owner, library), FocusRotation(focusRotation) {
    // The title colour, the flat outer bevel and the rotation of 335 are the resting look that
    // Unhighlight puts back. Change them in both places, or a chart will look different after it
    // has lost the selection once.
    Legend().SetVisible(false);
    Title().Font().SetColor(0x800000);
    View3DOptions().SetOrthogonal(false);
    View3DOptions().SetZoom(90);
    View3DOptions().SetPerspective(55);
    if (FocusRotation) {
        View3DOptions().SetRotation(335);
        View3DOptions().SetElevation(350);
    }
    SetChart3DPercent(100);
    SetClipPoints(false);
    SetBevelWidth(2);
    SetBevelOuter(bvNone);
    for (TChartWall* w : {static_cast<TChartWall*>(&LeftWall()), static_cast<TChartWall*>(&BottomWall())}) {
        w->SetColor(kColorWhite);
        w->SetSize(4);
        w->Pen().SetColor(0x808080);
    }
}

// Reads the chart's own 3D state, so it has to run after ApplyGalleryView has set that state, as
// SetView3D and CreateChart do.
void TGalleryChart::SetMarginsFor3D() {
    const int m = GetView3D() ? 4 : 5;
    for (int i = 0; i < 4; ++i) SetMargin(i, m);
}

// May be called again on a chart that is already highlighted: it sets fixed values instead of
// adding to the present ones, so ShowSelected can repeat it freely.
void TGalleryChart::Highlight(bool view3D) {
    highlighted_ = true;
    // The rotation turns with the focus; charts that keep theirs (the 3D
    // page's preset views) keep their view too.
    if (FocusRotation) {
        View3DOptions().SetRotation(345);
        if (NumberOfSeries() > 0) ApplyGalleryView(*SeriesAt(0), view3D);
    }
    Title().Font().SetStyle(TFontStyles{fsBold});
    Title().Font().SetColor(kColorBlack);
    Title().Font().SetSize(10);
    SetBevelOuter(bvRaised);
    // The keys then reach the panel through the chart.
    if (Showing() && CanFocus()) SetFocus();
}

void TGalleryChart::Unhighlight(bool view3D) {
    // ShowSelected calls this for every chart but the selected one. Without the test a disabled
    // chart, never highlighted, would lose the grey title that CreateChart gave it.
    if (!highlighted_) return;
    highlighted_ = false;
    SetBevelOuter(bvNone);
    Title().Font().SetStyle(TFontStyles{});
    Title().Font().SetColor(0x800000);
    Title().Font().SetSize(8);
    if (FocusRotation) {
        View3DOptions().SetRotation(335);
        if (NumberOfSeries() > 0) ApplyGalleryView(*SeriesAt(0), view3D);
    }
}

// ---- TChartGalleryPanel ---------------------------------------------------------------
TChartGalleryPanel::TChartGalleryPanel(TComponent* owner, TChartEditorContext* context)
    : TPanel(owner), context_(context) {
    SetCaption("");
    // The option is read once and remembered in smoothAtStart_, so that the destructor writes it
    // back only after a change. A panel without context or options starts unsmoothed.
    if (context_ && context_->Options) smooth_ = context_->Options->ReadEditorBool(kOptSmoothGallery, false);
    smoothAtStart_ = smooth_;
    TabStop = true;
}

TChartGalleryPanel::~TChartGalleryPanel() {
    // Charts go first, while the panel is still whole. The context must outlive the panel, since
    // the options are reached through it just after.
    ClearCharts();
    if (context_ && context_->Options && smooth_ != smoothAtStart_)
        context_->Options->SaveEditorBool(kOptSmoothGallery, smooth_);
}

// The cell size depends on the row count and PlaceCharts depends on the cell size, hence the
// order. Code that sets numRows_ directly has to call CalcCellSize itself.
void TChartGalleryPanel::SetNumRows(int v) {
    numRows_ = v;
    CalcCellSize();
    PlaceCharts();
}

void TChartGalleryPanel::SetNumCols(int v) {
    numCols_ = v;
    CalcCellSize();
    PlaceCharts();
}

void TChartGalleryPanel::SetSmooth(bool v) {
    smooth_ = v;
    for (TGalleryChart* c : charts_) {
        c->Smooth = v;
        c->Invalidate();
    }
}

// The flag is also kept for charts made later, as CreateChart applies view3D_ to each new one.
// Charts already there get their view first and their margins after it.
void TChartGalleryPanel::SetView3D(bool v) {
    view3D_ = v;
    for (TGalleryChart* c : charts_) {
        if (c->NumberOfSeries() > 0) ApplyGalleryView(*c->SeriesAt(0), v);
        c->SetMarginsFor3D();
    }
}

// Cells are fractions of the panel's size, so each change of bounds needs new cell sizes before
// the charts are placed again.
void TChartGalleryPanel::BoundsChanged() {
    TPanel::BoundsChanged();
    CalcCellSize();
    PlaceCharts();
}

void TChartGalleryPanel::CalcCellSize() {
    const int b = GetBevelWidth() + GetBorderWidth();
    // Guards the divisions below; a grid without rows or columns gets empty cells.
    if (numRows_ <= 0 || numCols_ <= 0) {
        cellW_ = cellH_ = 0;
        return;
    }
    // Whole pixels only: a height of 300 with b at 2 and 3 rows gives (300 - 2) / 3 = 99, and the
    // remaining pixel stays unused at the bottom.
    cellH_ = (GetHeight() - b) / numRows_;
    cellW_ = (GetWidth() - b) / numCols_;
}

void TChartGalleryPanel::PlaceCharts() {
    const int b = GetBevelWidth() + GetBorderWidth();
    for (size_t k = 0; k < charts_.size(); ++k) {
        const TPoint cell = CellOf(static_cast<int>(k));
        const int left = b + cell.X * cellW_;
        const int top = b + cell.Y * cellH_;
        // One pixel less than the cell leaves a gap between neighbours: with cellW_ at 100 and b
        // at 2, the chart in column 1 starts at 102 and is 99 wide, in a panel with room for it.
        charts_[k]->SetBounds(left, top, std::min(cellW_, GetWidth() - b) - 1, std::min(cellH_, GetHeight() - b) - 1);
    }
}

// The panel deletes the charts in charts_, adopted ones included. selected_ points at one of them,
// so it is dropped first.
void TChartGalleryPanel::ClearCharts() {
    selected_ = nullptr;
    for (TGalleryChart* c : charts_) delete c;
    charts_.clear();
}

// Builds one cell: chart, title, series, handlers, then view and sample points. It needs a valid
// context_ as soon as sample points are filled in, and the current cell size, since it places the
// chart itself.
TGalleryChart* TChartGalleryPanel::CreateChart(const TPlotSeriesType& type, const std::string& title) {
    // Entries without a series class, as a function's may be, are shown with a line series.
    const TSeriesClassRef cls = type.SeriesClassRef ? type.SeriesClassRef : &TLineSeries::StaticClassInfo();
    auto* chart = new TGalleryChart(this, FocusRotation);
    // Tag carries the sub type number that GetSelectedType later reports. FillSubGallery and
    // ApplySubType overwrite it with their own.
    chart->Tag = type.VariantNumber;
    chart->SetColor(GetColor());
    {
        // Painting is held back while the chart is put together, so that no half-built state is
        // drawn.
        TValueScope repaintEnabled(chart->RepaintEnabled, false);
        chart->SetEngineContext(context_ ? &context_->Engine : nullptr);
        // The chart joins charts_ before PlaceCharts below, which positions only what is in that
        // list.
        charts_.push_back(chart);
        // Fields are counted from 1, and each one becomes a title line: a title of two parts with
        // a carriage return between them gives two lines.
        for (int i = 1; i <= CountFieldsSep(title, "\r"); ++i) chart->Title().Text().Add(GetFieldSep(title, i, "\r"));
        chart->SetParent(this);
        chart->SetName(MakeUniqueComponentName(this, "PlotGalleryChart"));
        PlaceCharts();
        // A preview count of 0 still gives one series, because the selection is read back from the
        // first series of the chart.
        for (int i = 0; i < std::max(1, type.PreviewSeriesCount); ++i) {
            TChartSeries& s = CreateNewSeries(chart, chart, cls, type.FunctionClassRef);
            if (type.VariantNumber != 0) s.ApplyGallerySubType(type.VariantNumber);
        }
        TChartSeries* first = chart->NumberOfSeries() > 0 ? chart->SeriesAt(0) : nullptr;
        // Only a gallery opened to change an existing series disables charts: with a plain series
        // to change, the 3D types are greyed, get no click handlers and are passed over by
        // ShowSelected and HandleKey.
        chart->Disabled = CheckCompatible && ChangingSeries && first && !GalleryCanCopyPointsFrom(*first, *ChangingSeries);
        if (chart->Disabled) {
            chart->SetCursor(crNo);
            chart->Title().Font().SetColor(0x808080);
            chart->LeftWall().Pen().SetColor(0x808080);
            chart->BottomWall().Pen().SetColor(0x808080);
        } else {
            chart->SetCursor(crHandPoint);
            chart->OnClick = [this, chart](TObject&) { SelectChart(chart); };
            chart->OnDblClick = [this, chart](TObject&) { ChooseChart(chart); };
            if (ChartKeys) {
                chart->ForwardsKeys = true;
                chart->OnKeyDown = [this](TObject&, uint16_t& key, TShiftState shift) {
                    // HandleKey gets key by reference, so the test below uses a copy taken before
                    // the call.
                    const uint16_t k = key;
                    HandleKey(key, shift);
                    // Taken here: the panel must not step a second time.
                    if (k == vk::Left || k == vk::Right || k == vk::Up || k == vk::Down || k == vk::Return) key = 0;
                };
            }
        }
        // One call on the first series is enough for the chart's view. It comes before
        // SetMarginsFor3D, which reads the resulting 3D state.
        if (first) ApplyGalleryView(*first, view3D_);
        for (int i = 0; i < chart->NumberOfSeries(); ++i) {
            if (type.FunctionClassRef) continue;  // the function computes its points from the series' source
            SetupThumbnail(*context_, *chart->SeriesAt(i), !chart->Disabled);
        }
        chart->SetMarginsFor3D();
        chart->Smooth = smooth_;
    }
    return chart;
}

// Shows the types whose page title, in the engine's current texts, equals page; FunctionsMode
// decides whether those with or those without a function class count. The caller must therefore
// pass a title made from the same texts, as the page tabs do.
void TChartGalleryPanel::CreateGalleryPage(const std::string& page) {
    std::vector<const TPlotSeriesType*> types;
    const TPlotSeriesTypes& all = context_->Engine.SeriesTypes();
    for (int i = 0; i < all.Count(); ++i) {
        const TPlotSeriesType& t = all.GetType(i);
        if (t.PageTitle.Text(all.Texts()) == page &&
            (FunctionsMode ? t.FunctionClassRef != nullptr : t.FunctionClassRef == nullptr))
            types.push_back(&t);
    }
    const int c = static_cast<int>(types.size());
    if ((numRows_ - 1) * numCols_ < c) numRows_ = (c - 1) / std::max(1, numCols_) + 1;
    else numRows_ = 3;
    // numRows_ was set without its setter, so the cell size is brought up to date here, before
    // CreateChart places the first chart.
    CalcCellSize();
    ClearCharts();
    for (const TPlotSeriesType* t : types) CreateChart(*t, t->Description.Text(all.Texts()));
    // When a series is being changed, its own type is selected at the start. The class must match
    // exactly, not by inheritance, and a chart whose series has a function is passed over. Without
    // a match ShowSelected takes the first enabled chart.
    if (ChangingSeries)
        for (TGalleryChart* chart : charts_)
            if (chart->NumberOfSeries() > 0 && &chart->SeriesAt(0)->ClassInfo() == &ChangingSeries->ClassInfo() &&
                !SeriesFunctionClass(*chart->SeriesAt(0))) {
                selected_ = chart;
                break;
            }
    ShowSelected();
}

// One chart for each sub type of seriesClass, which must not be null. The position of a name in
// the list is its sub type number, so the order in which the class reports them matters.
void TChartGalleryPanel::FillSubGallery(TSeriesClassRef seriesClass) {
    ClearCharts();
    std::vector<std::string> names;
    {
        // A throwaway series without owner is asked for the names and destroyed at the end of the
        // block, before the charts are built.
        std::unique_ptr<TObject> sample(seriesClass->CreateInstance(nullptr));
        if (auto* s = dynamic_cast<TChartSeries*>(sample.get()))
            s->AddGallerySubTypes([&](const std::string& name) { names.push_back(name); });
    }
    const int count = static_cast<int>(names.size());
    // Rounds up, with one row as the least: 7 names in 4 columns give (7 + 3) / 4 = 2 rows.
    numRows_ = std::max(1, (count + numCols_ - 1) / std::max(1, numCols_));
    CalcCellSize();
    for (int k = 0; k < count; ++k) {
        TPlotSeriesType type;
        type.SeriesClassRef = seriesClass;
        type.PreviewSeriesCount = 1;
        TGalleryChart* chart = CreateChart(type, names[k]);
        // Tag takes the sub type number k, which the local type does not carry; GetSelectedType
        // and ShowSubGallery read it from there.
        chart->Tag = k;
        for (int i = 0; i < chart->NumberOfSeries(); ++i) chart->SeriesAt(i)->ApplyGallerySubType(k);
    }
    ShowSelected();
}

// Makes count untitled charts of one class for a caller that sets them up itself. Nothing is
// selected and no event is sent, unlike in the other fill methods.
void TChartGalleryPanel::FillPresetCharts(TSeriesClassRef seriesClass, int count) {
    ClearCharts();
    CalcCellSize();
    for (int k = 0; k < count; ++k) {
        TPlotSeriesType type;
        type.SeriesClassRef = seriesClass;
        type.PreviewSeriesCount = 1;
        CreateChart(type, "");
    }
}

// Brings the highlight in line with selected_, choosing the first enabled chart if there is none.
// With only disabled charts nothing is selected and OnChangeChart stays silent. Otherwise the
// event is sent on each call, even when the selection is the same as before.
void TChartGalleryPanel::ShowSelected() {
    if (!selected_)
        for (TGalleryChart* c : charts_)
            if (!c->Disabled) {
                selected_ = c;
                break;
            }
    for (TGalleryChart* c : charts_)
        if (c != selected_) c->Unhighlight(view3D_);
    if (selected_) {
        selected_->Highlight(view3D_);
        if (OnChangeChart) OnChangeChart(*this);
    }
}

// A null chart clears the selection without sending OnChangeChart. Disabled charts are ignored,
// and selecting the current chart again does nothing, so the event is not repeated.
void TChartGalleryPanel::SelectChart(TGalleryChart* chart) {
    if (!chart) {
        if (selected_) selected_->Unhighlight(view3D_);
        selected_ = nullptr;
        return;
    }
    if (chart->Disabled) return;
    if (chart != selected_) {
        selected_ = chart;
        ShowSelected();
    }
}

void TChartGalleryPanel::ChooseChart(TGalleryChart* chart) {
    SelectChart(chart);
    // SelectChart refuses a disabled chart and leaves selected_ elsewhere; the comparison keeps
    // such a chart from being reported as the choice.
    if (selected_ == chart && OnSelectedChart) OnSelectedChart(*this);
}

// Returns false and leaves choice untouched when nothing is selected or the chart has no series.
// The class comes from the first series, the sub type from the chart's Tag.
bool TChartGalleryPanel::GetSelectedType(TGalleryChoice& choice) const {
    if (!selected_ || selected_->NumberOfSeries() == 0) return false;
    TChartSeries* s = selected_->SeriesAt(0);
    choice.SeriesClass = &s->ClassInfo();
    choice.FunctionClass = SeriesFunctionClass(*s);
    choice.SubType = selected_->Tag;
    return true;
}

// Changes the selected chart in place, so GetSelectedType answers with the new sub type through
// Tag. A number other than 0 is applied to the existing series, while 0 has to undo what an
// earlier sub type did to them.
void TChartGalleryPanel::ApplySubType(int k) {
    if (!selected_) return;
    selected_->Tag = k;
    if (k != 0) {
        for (int i = 0; i < selected_->NumberOfSeries(); ++i) selected_->SeriesAt(i)->ApplyGallerySubType(k);
        return;
    }
    // The plain type: the series are made anew.
    const int n = selected_->NumberOfSeries();
    if (n == 0) return;
    // The class and the count are read before the series are freed; afterwards there is no series
    // left to ask.
    const TSeriesClassRef cls = &selected_->SeriesAt(0)->ClassInfo();
    selected_->FreeSeriesOfClass(nullptr);
    for (int i = 0; i < n; ++i) {
        TChartSeries& s = CreateNewSeries(selected_, selected_, cls);
        if (i == 0) ApplyGalleryView(s, view3D_);
        SetupThumbnail(*context_, s, true);
    }
}

// Opens a borderless modal window under the selected chart, with a second panel holding that
// chart's sub types. A choice there comes back through ApplySubType on this panel. The window and
// the inner panel live only as long as this call.
void TChartGalleryPanel::ShowSubGallery() {
    if (!selected_ || !DisplaySub || selected_->NumberOfSeries() == 0) return;
    TGalleryChart* outer = selected_;
    // Only the highlight goes: selected_ still points at this chart, which is what ApplySubType
    // changes when the inner panel reports a choice.
    outer->Unhighlight(view3D_);
    TForm window(nullptr);
    window.SetBorderStyle(bsNone);
    window.SetPosition(poDesigned);
    const TPoint at = outer->ClientToScreen(TPoint{0, outer->GetHeight()});
    window.SetBounds(at.X, at.Y, GetWidth(), 100);
    auto* bar = MakeControl<TPanel>(&window, &window, "PanelTop", 0, 0, GetWidth(), 12);
    bar->SetAlign(alTop);
    bar->OnClick = [&window](TObject&) { window.SetModalResult(mrOk); };
    auto* inner = new TChartGalleryPanel(&window, context_);
    inner->SetName("SubPanel");
    inner->SetParent(&window);
    inner->SetAlign(alClient);
    inner->SetView3D(view3D_);
    inner->SetSmooth(smooth_);
    // Keeps Alt+Down in the inner panel from opening a further window.
    inner->DisplaySub = false;
    // The window hands every key to the inner panel.
    inner->ChartKeys = false;
    inner->OnSelectedChart = [this, inner, &window](TObject&) {
        if (inner->Selected()) ApplySubType(inner->Selected()->Tag);
        window.SetModalResult(mrOk);
    };
    inner->FillSubGallery(&outer->SeriesAt(0)->ClassInfo());
    // The row count is known only once the panel has been filled. 12 is the height of the bar on
    // top: 2 rows at a cellH_ of 90 give 180 + 8 + 12 = 200, and rows count at least 20 each.
    window.SetHeight(inner->GetNumRows() * std::max(cellH_, 20) + 8 + 12);
    window.KeyPreview = true;
    window.OnKeyDown = [&window, inner](TObject&, uint16_t& key, TShiftState shift) {
        if (key == vk::Escape) window.SetModalResult(mrCancel);
        else {
            inner->HandleKey(key, shift);
            key = 0;
        }
    };
    // Runs after the final height is set, as it tests the window's edges. On a work area 1920
    // wide, a window 400 wide at 1600 would end at 2000 and is moved to 1518.
    if (TApplication* app = ApplicationOf(this)) {
        const int right = app->Screen().WorkAreaWidth(), bottom = app->Screen().WorkAreaHeight();
        if (window.GetLeft() + window.GetWidth() > right) window.SetLeft(right - window.GetWidth() - 2);
        if (window.GetTop() + window.GetHeight() > bottom) window.SetTop(bottom - window.GetHeight() - 2);
    }
    subPanel_ = inner;
    TModalResult result = mrCancel;
    // subPanel_ points into the local window, so it is cleared on both ways out; after an
    // exception it would otherwise point at a destroyed panel.
    try {
        result = window.ShowModal();
    } catch (...) {
        subPanel_ = nullptr;
        throw;
    }
    subPanel_ = nullptr;
    // Clicking the top bar also ends with mrOk, so the event may come without a changed sub type.
    // ShowSelected then gives the outer chart its highlight back, after a cancel too.
    if (result == mrOk && OnSubSelected) OnSubSelected(*this);
    ShowSelected();
}

void TChartGalleryPanel::DoKeyDown(uint16_t& key, TShiftState shift) {
    TPanel::DoKeyDown(key, shift);
    // A key that the inherited handling has set to 0 is already used up and must not move the
    // selection.
    if (key != 0) HandleKey(key, shift);
}

// Moves the selection by one cell without wrapping round, or chooses on Return. key is left as it
// is; callers that want the key to stop here set it to 0 themselves.
void TChartGalleryPanel::HandleKey(uint16_t& key, TShiftState shift) {
    if (!selected_) return;
    const auto it = std::find(charts_.begin(), charts_.end(), selected_);
    if (it == charts_.end()) return;
    TPoint cell = CellOf(static_cast<int>(it - charts_.begin()));
    switch (key) {
        case vk::Return: ChooseChart(selected_); return;
        case vk::Left:
            if (cell.X > 0) --cell.X;
            break;
        case vk::Up:
            if (cell.Y > 0) --cell.Y;
            break;
        case vk::Right:
            if (cell.X < numCols_) ++cell.X;
            break;
        case vk::Down:
            if (shift.Contains(ssAlt)) {
                if (DisplaySub) ShowSubGallery();
                return;
            }
            if (cell.Y < numRows_) ++cell.Y;
            break;
        default: return;
    }
    // Without this test Right in the last column would jump down a row: with 4 columns, X = 4 in
    // row 0 gives index 4, the first chart of row 1. Stepping below the last row is caught by the
    // size test that follows.
    if (cell.X >= numCols_) return;  // no chart there
    const size_t index = static_cast<size_t>(cell.Y * numCols_ + cell.X);
    // A disabled neighbour stops the move; it is not skipped in favour of the chart behind it.
    if (index < charts_.size() && !charts_[index]->Disabled) SelectChart(charts_[index]);
}

// clang-format off
QMX_BEGIN_CLASS(TPlotGalleryForm, TEditorForm)
QMX_END_CLASS()
// clang-format on

// ---- TPlotGallery ---------------------------------------------------------------------
TPlotGallery::TPlotGallery(TComponent* owner, TChartEditorContext* context, bool functionsOnly)
    : TEditorForm(owner), context_(context), functionsOnly_(functionsOnly) {
    SetName("PlotGallery");
    SetCaption("VavIdudu Gallery");
    SetPosition(poScreenCenter);
    SetClientWidth(470);
    SetClientHeight(427);
    auto* bottom = MakeControl<TPanel>(this, this, "PanelBottom", 0, 390, 470, 37);
    bottom->SetAlign(alBottom);
    bottom->SetCaption("");
    CB3D = MakeControl<TCheckBox>(this, bottom, "CB3D", 8, 10, 45, 17);
    CB3D->SetCaption("&3D");
    CB3D->SetChecked(true);
    CBSmooth = MakeControl<TCheckBox>(this, bottom, "CBSmooth", 56, 10, 70, 17);
    CBSmooth->SetCaption("&Smooth");
    CBPalette = MakeControl<TComboFlat>(this, bottom, "CBPalette", 130, 8, 140, 21);
    CBPalette->DropDownCount = 25;
    for (int i = 0; i < context_->Engine.PaletteNames().Count(); ++i)
        CBPalette->Items().Add(context_->Engine.PaletteNames().Name(i));
    BOk = MakeControl<TButton>(this, bottom, "BOk", 306, 6, 75, 25);
    BOk->SetCaption("OK");
    BOk->SetDefault(true);
    BOk->ModalResult = mrOk;
    BCancel = MakeControl<TButton>(this, bottom, "BCancel", 388, 6, 75, 25);
    BCancel->SetCaption("Cancel");
    BCancel->Cancel = true;
    BCancel->ModalResult = mrCancel;

    // The type tabs above, the page tabs with the panel below them.
    TabTypes = MakeControl<TPageControl>(this, this, "TabTypes", 0, 0, 470, 26);
    TabTypes->SetAlign(alTop);
    TabSeriesTypes = new TTabSheet(this);
    TabSeriesTypes->SetName("TabSeries");
    TabSeriesTypes->SetPageControl(TabTypes);
    TabSeriesTypes->SetCaption("Series");
    TabFunctions = new TTabSheet(this);
    TabFunctions->SetName("TabFunctions");
    TabFunctions->SetPageControl(TabTypes);
    TabFunctions->SetCaption("Functions");
    if (functionsOnly_) TabSeriesTypes->SetTabVisible(false);
    TabPages = MakeControl<TPageControl>(this, this, "TabPages", 4, 24, 460, 360);
    TabPages->SetAlign(alClient);
    // Owned by the form but without a parent for now; TabPagesChange places it on the active
    // page's sheet and moves it along with the tabs.
    ChartGalleryPanel1 = new TChartGalleryPanel(this, context_);
    ChartGalleryPanel1->SetName("ChartGalleryPanel1");
    ChartGalleryPanel1->OnSelectedChart = [this](TObject&) { SetModalResult(mrOk); };

    // The handlers are attached after the controls have their first values, so setting those does
    // not run them. The panel is filled later, by FormShow.
    TabTypes->OnChange = [this](TObject&) { FillPageTabs(); };
    TabPages->OnChange = [this](TObject&) { TabPagesChange(); };
    CB3D->OnClick = [this](TObject&) { ChartGalleryPanel1->SetView3D(CB3D->GetChecked()); };
    CBSmooth->OnClick = [this](TObject&) {
        ChartGalleryPanel1->SetSmooth(CBSmooth->GetChecked());
        if (context_->Options) context_->Options->SaveEditorBool(kOptSmoothGallery, CBSmooth->GetChecked());
    };
    CBPalette->OnChange = [this](TObject&) {
        for (TGalleryChart* c : ChartGalleryPanel1->Charts()) {
            // The list is one ahead of the palette index: item 0 sets -1 and item 3 sets 2.
            // ChooseSeriesType adds and subtracts the same 1.
            c->SetColorPaletteIndex(CBPalette->GetItemIndex() - 1);
            if (c->NumberOfSeries() > 0) ApplyGalleryView(*c->SeriesAt(0), CB3D->GetChecked());
        }
    };
    OnShow = [this](TObject&) { FormShow(); };
}

TPlotGallery::~TPlotGallery() {
    const TEditorOptions* o = context_->Options;
    // A size given by the caller belongs to that one call and is not stored over the user's own.
    if (o && o->ReadEditorBool(kOptRememberGallerySize, true) && !(CallerWidth > 0 && CallerHeight > 0)) {
        o->SaveEditorInteger("GalleryWidth", GetWidth());
        o->SaveEditorInteger("GalleryHeight", GetHeight());
    }
}

// Rebuilds the page tabs for the active type tab, one for each distinct page title in order of
// first appearance, and then fills the panel for the first of them.
void TPlotGallery::FillPageTabs() {
    const bool functions = functionsOnly_ || TabTypes->GetActivePage() == TabFunctions;
    // The panel is taken off its sheet before the sheets are deleted, as the same panel is used
    // again on the new ones.
    ChartGalleryPanel1->SetParent(nullptr);
    while (TabPages->PageCount() > 0) delete TabPages->Pages(0);
    std::vector<std::string> pages;
    const TPlotSeriesTypes& all = context_->Engine.SeriesTypes();
    for (int i = 0; i < all.Count(); ++i) {
        const TPlotSeriesType& t = all.GetType(i);
        // Types with a preview count below 1 do not bring up a page by themselves.
        if (t.PreviewSeriesCount < 1 || (t.FunctionClassRef != nullptr) != functions) continue;
        const std::string page = t.PageTitle.Text(all.Texts());
        if (std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
    }
    // Standard changes places with the first page, and the others stay put: A, B, Standard becomes
    // Standard, B, A.
    if (auto it = std::find(pages.begin(), pages.end(), std::string("Standard"));
        it != pages.end() && it != pages.begin())
        std::iter_swap(pages.begin(), it);
    for (const std::string& p : pages) {
        auto* sheet = new TTabSheet(this);
        sheet->SetPageControl(TabPages);
        sheet->SetCaption(p);
    }
    if (TabPages->PageCount() > 0) TabPages->SetActivePageIndex(0);
    // Also called when no page was found; it then finds no active sheet and leaves the panel
    // without a parent.
    TabPagesChange();
}

void TPlotGallery::TabPagesChange() {
    // Mode and view are set before CreateGalleryPage, which filters by the one and builds its
    // charts with the other.
    ChartGalleryPanel1->FunctionsMode = functionsOnly_ || TabTypes->GetActivePage() == TabFunctions;
    ChartGalleryPanel1->SetView3D(CB3D->GetChecked());
    TTabSheet* sheet = TabPages->GetActivePage();
    if (!sheet) {
        ChartGalleryPanel1->SetParent(nullptr);
        return;
    }
    ChartGalleryPanel1->SetParent(sheet);
    ChartGalleryPanel1->SetAlign(alClient);
    // Lets the panel take the sheet's size first, since the cells are computed from it.
    sheet->Realign();
    ChartGalleryPanel1->CreateGalleryPage(sheet->GetCaption());
    // The charts are new and know nothing of the chosen palette, so the combo's handler is run for
    // them. An index of -1 means that none was chosen.
    if (CBPalette->GetItemIndex() >= 0) CBPalette->OnChange(*CBPalette);
}

void TPlotGallery::FormShow() {
    CBSmooth->SetChecked(ChartGalleryPanel1->GetSmooth());
    const TEditorOptions* o = context_->Options;
    // The caller's size wins over the stored one, and either is raised to at least 100: a stored
    // width of 40 opens at 100. A stored value of -1 stands for none and keeps the built-in size.
    if (CallerWidth > 0 && CallerHeight > 0) {
        SetWidth(std::max(100, CallerWidth));
        SetHeight(std::max(100, CallerHeight));
    } else if (o && o->ReadEditorBool(kOptRememberGallerySize, true)) {
        const int w = o->ReadEditorInteger("GalleryWidth", -1), h = o->ReadEditorInteger("GalleryHeight", -1);
        if (w != -1) SetWidth(std::max(100, w));
        if (h != -1) SetHeight(std::max(100, h));
    }
    TabTypes->SetActivePage(functionsOnly_ ? TabFunctions : TabSeriesTypes);
    FillPageTabs();
}

// ---- TPlotGalleryForm -----------------------------------------------------------------
namespace {
// Marks the list entry that switches the page filter off. CBPageChange compares it as text, so a
// type page with this very title could not be shown alone.
constexpr const char* kAllPages = "(all)";
}

TPlotGalleryForm::TPlotGalleryForm(TComponent* owner, TChartEditorContext* context)
    : TEditorForm(owner), context_(context) {
    SetName("PlotGalleryForm");
    SetCaption("VezOvodi Rid Gallery");
    SetPosition(poScreenCenter);
    SetClientWidth(586);
    SetClientHeight(379);
    auto* top = MakeControl<TPanel>(this, this, "PanelTop", 0, 0, 586, 33);
    top->SetAlign(alTop);
    top->SetCaption("");
    auto* label = MakeControl<TLabel>(this, top, "LabelGallery", 8, 10, 40, 13);
    label->SetCaption("&Gallery:");
    CBPage = MakeControl<TComboFlat>(this, top, "CBPage", 56, 6, 145, 21);
    CBPage->SetStyle(csDropDownList);
    CBPage->SetSorted(true);
    CB3D = MakeControl<TCheckBox>(this, top, "CB3D", 216, 8, 45, 17);
    CB3D->SetCaption("&3D");
    CB3D->SetChecked(true);
    CBSmooth = MakeControl<TCheckBox>(this, top, "CBSmooth", 268, 8, 70, 17);
    CBSmooth->SetCaption("&Smooth");
    auto* bottom = MakeControl<TPanel>(this, this, "PanelBottom", 0, 342, 586, 37);
    bottom->SetAlign(alBottom);
    bottom->SetCaption("");
    BOk = MakeControl<TButton>(this, bottom, "BOk", 422, 6, 75, 25);
    BOk->SetCaption("OK");
    BOk->SetDefault(true);
    BOk->ModalResult = mrOk;
    BCancel = MakeControl<TButton>(this, bottom, "BCancel", 504, 6, 75, 25);
    BCancel->SetCaption("Cancel");
    BCancel->Cancel = true;
    BCancel->ModalResult = mrCancel;

    // The types of the page as series of a chart no one sees.
    listChart_ = new TChart(this);
    listChart_->SetName("GalleryTypesChart");
    listChart_->SetEngineContext(&context_->Engine);
    ChartListBox1 = MakeControl<TChartListBox>(this, this, "ChartListBox1", 0, 33, 180, 309);
    ChartListBox1->SetAlign(alLeft);
    // The series in this list merely stand for types, so the editing that the list box offers for
    // a real chart is turned off.
    ChartListBox1->Context = context_;
    ChartListBox1->AllowAddSeries = false;
    ChartListBox1->AllowDeleteSeries = false;
    ChartListBox1->EnableChangeColor = false;
    ChartListBox1->EnableDragSeries = false;
    ChartListBox1->EnableChangeType = false;
    ChartListBox1->SetShowActiveCheck(false);
    ChartListBox1->SetShowSeriesColor(false);
    ChartListBox1->SetItemHeight(24);
    Splitter1 = MakeControl<TSplitter>(this, this, "Splitter1", 180, 33, 3, 309);
    Splitter1->SetAlign(alLeft);
    ChartGalleryPanel1 = new TChartGalleryPanel(this, context_);
    ChartGalleryPanel1->SetName("ChartGalleryPanel1");
    ChartGalleryPanel1->SetParent(this);
    ChartGalleryPanel1->SetAlign(alClient);
    ChartGalleryPanel1->DisplaySub = false;
    ChartGalleryPanel1->OnSelectedChart = [this](TObject&) { SetModalResult(mrOk); };
    if (context_->Options) CBSmooth->SetChecked(context_->Options->ReadEditorBool(kOptSmoothGallery, false));
    // The check box has no handler yet at this point, so the panel is told directly.
    ChartGalleryPanel1->SetSmooth(CBSmooth->GetChecked());

    std::vector<std::string> pages;
    const TPlotSeriesTypes& all = context_->Engine.SeriesTypes();
    for (int i = 0; i < all.Count(); ++i) {
        const TPlotSeriesType& t = all.GetType(i);
        if (t.FunctionClassRef) continue;
        const std::string page = t.PageTitle.Text(all.Texts());
        if (std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
    }
    for (const std::string& p : pages) CBPage->Items().Add(p);
    // Sorting has put the page titles in order and is switched off before the insert, so that the
    // entry for all pages keeps the top place.
    CBPage->SetSorted(false);
    CBPage->Items().Insert(0, kAllPages);
    // If there is no such page the index becomes -1, which CBPageChange treats as all pages.
    CBPage->SetItemIndex(CBPage->Items().IndexOf("Standard"));

    CBPage->OnChange = [this](TObject&) { CBPageChange(); };
    // The handlers are in place before the CBPageChange call at the end loads the list.
    // ListChange, run on the list's refresh, is what fills the panel.
    ChartListBox1->OnRefresh = [this](TObject&) { ListChange(); };
    CB3D->OnClick = [this](TObject&) { ChartGalleryPanel1->SetView3D(CB3D->GetChecked()); };
    CBSmooth->OnClick = [this](TObject&) {
        ChartGalleryPanel1->SetSmooth(CBSmooth->GetChecked());
        if (context_->Options) context_->Options->SaveEditorBool(kOptSmoothGallery, CBSmooth->GetChecked());
    };
    // The form's keys move in the panel.
    KeyPreview = true;
    // Arrow keys go to the panel even while the list box has the focus, and are then cleared so
    // that the list does not move too. Return is not taken here.
    OnKeyDown = [this](TObject&, uint16_t& key, TShiftState shift) {
        if (key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down) {
            ChartGalleryPanel1->HandleKey(key, shift);
            key = 0;
        }
    };
    OnShow = [this](TObject&) { FormShow(); };
    CBPageChange();
}

// The list box lets go of listChart_ while both still exist, so the order in which the form's
// components are destroyed does not matter.
TPlotGalleryForm::~TPlotGalleryForm() { ChartListBox1->SetChart(nullptr); }

void TPlotGalleryForm::CBPageChange() {
    // The list box is detached while the series are deleted and made anew, and gets the finished
    // chart at the end.
    ChartListBox1->SetChart(nullptr);
    while (listChart_->NumberOfSeries() > 0) delete listChart_->SeriesAt(0);
    const std::string page = CBPage->GetItemIndex() >= 0 ? CBPage->Items()[CBPage->GetItemIndex()] : kAllPages;
    const TPlotSeriesTypes& all = context_->Engine.SeriesTypes();
    for (int i = 0; i < all.Count(); ++i) {
        const TPlotSeriesType& t = all.GetType(i);
        if (t.FunctionClassRef || !t.SeriesClassRef) continue;
        if (page != kAllPages && t.PageTitle.Text(all.Texts()) != page) continue;
        TChartSeries& s = CreateNewSeries(this, listChart_, t.SeriesClassRef, nullptr);
        // Descriptions may hold line breaks meant for chart titles; a list row needs them as
        // spaces.
        std::string title = t.Description.Text(all.Texts());
        std::replace(title.begin(), title.end(), '\r', ' ');
        std::replace(title.begin(), title.end(), '\n', ' ');
        s.SetTitle(title);
    }
    // Forgets the last class, so that ListChange fills the panel again even if the new page begins
    // with the type shown before.
    lastClass_ = nullptr;
    ChartListBox1->SetChart(listChart_);
}

void TPlotGalleryForm::ListChange() {
    TChartSeries* s = ChartListBox1->SelectedSeries();
    // A refresh that leaves the selected class the same must not rebuild the panel, which would
    // throw away the sub type picked there.
    if (!s || &s->ClassInfo() == lastClass_) return;
    lastClass_ = &s->ClassInfo();
    ChartGalleryPanel1->SetView3D(CB3D->GetChecked());
    ChartGalleryPanel1->FillSubGallery(lastClass_);
    const int count = static_cast<int>(ChartGalleryPanel1->Charts().size());
    const int cols = std::max(1, ChartGalleryPanel1->GetNumCols());
    // At least three rows, so that a few sub types are not stretched over the whole height. With 4
    // columns, 9 charts keep 3 rows and 13 give 13 / 4 + 1 = 4.
    ChartGalleryPanel1->SetNumRows(3 * cols >= count ? 3 : count / cols + 1);
    // Filling the panel highlights a chart, which may take the focus; it goes back to the list
    // here.
    if (ChartListBox1->CanFocus()) ChartListBox1->SetFocus();
}

void TPlotGalleryForm::FormShow() {
    if (CallerWidth > 0 && CallerHeight > 0) {
        SetWidth(std::max(100, CallerWidth));
        SetHeight(std::max(100, CallerHeight));
    }
}

// ---- choosing -------------------------------------------------------------------------
std::optional<TGalleryChoice> ChooseSeriesType(TChartEditorContext& context, TComponent* owner, TCustomChart* chart,
                                               TChartSeries* changing, bool allowFunctions, int galleryWidth,
                                               int galleryHeight) {
    // The stored mode picks the dialog: 0 gives the tabbed gallery, another number the list form,
    // which offers no functions. In both, chart may be null, and it is changed only after OK with
    // a valid selection, so a cancelled dialog leaves it as it was.
    if (context.Options && context.Options->ReadEditorInteger(kOptGalleryMode, 0) != 0) {
        TPlotGalleryForm dialog(owner, &context);
        CenterDialogOnOwner(dialog);
        if (chart) dialog.CB3D->SetChecked(chart->GetView3D());
        dialog.CallerWidth = galleryWidth;
        dialog.CallerHeight = galleryHeight;
        if (dialog.ShowModal() != mrOk) return std::nullopt;
        TGalleryChoice choice;
        if (!dialog.ChartGalleryPanel1->GetSelectedType(choice)) return std::nullopt;
        if (chart) chart->SetView3D(dialog.CB3D->GetChecked());
        return choice;
    }
    TPlotGallery dialog(owner, &context);
    CenterDialogOnOwner(dialog);
    if (chart) dialog.CB3D->SetChecked(chart->GetView3D());
    // Set before ShowModal, because the charts are built when the form shows and are enabled or
    // disabled at that moment.
    dialog.ChartGalleryPanel1->ChangingSeries = changing;
    dialog.ChartGalleryPanel1->CheckCompatible = changing != nullptr;
    if (!allowFunctions) dialog.TabFunctions->SetTabVisible(false);
    // The palette index moves up by one to match the list, so -1 selects item 0; the reverse step
    // follows after OK.
    if (chart) dialog.CBPalette->SetItemIndex(chart->GetColorPaletteIndex() + 1);
    dialog.CallerWidth = galleryWidth;
    dialog.CallerHeight = galleryHeight;
    if (dialog.ShowModal() != mrOk) return std::nullopt;
    TGalleryChoice choice;
    if (!dialog.ChartGalleryPanel1->GetSelectedType(choice)) return std::nullopt;
    if (chart) {
        chart->SetView3D(dialog.CB3D->GetChecked());
        if (dialog.CBPalette->GetItemIndex() >= 0) chart->SetColorPaletteIndex(dialog.CBPalette->GetItemIndex() - 1);
    }
    return choice;
}

// existing takes part in the compatibility check only with checkCompatible; otherwise it just
// supplies the owner of the new series, for which the chart's owner stands in when it is null.
// Returns nullptr after a cancel or without a chart.
TChartSeries* CreateSeriesFromGallery(TChartEditorContext& context, TComponent* owner, TCustomChart* chart,
                                      TChartSeries* existing, bool allowFunctions, bool checkCompatible) {
    const auto choice = ChooseSeriesType(context, owner, chart, checkCompatible ? existing : nullptr, allowFunctions);
    if (!choice || !chart) return nullptr;
    TComponent* seriesOwner = existing ? existing->Owner() : chart->Owner();
    TChartSeries& s = CreateNewSeries(seriesOwner, chart, choice->SeriesClass, choice->FunctionClass);
    s.ApplyGallerySubType(choice->SubType);
    return &s;
}

void InstallGalleryHooks(TChartEditorContext& context) {
    // The hooks keep this pointer, not a copy, so they work on this very context and must not be
    // called after it is gone.
    TChartEditorContext* ctx = &context;
    context.AddSeriesGalleryHook = [ctx](TComponent* owner, TCustomAxisPanel* chart,
                                         TChartSeries* selected) -> TChartSeries* {
        auto* c = dynamic_cast<TCustomChart*>(chart);
        if (!c) return nullptr;
        return CreateSeriesFromGallery(*ctx, owner, c, selected, true, false);
    };
    context.ChangeSeriesGalleryHook = [ctx](TComponent* owner, TChartSeries*& series) -> TSeriesClassRef {
        auto* chart = series && series->ParentChart() ? dynamic_cast<TCustomChart*>(series->ParentChart()->ChartPanel())
                                                      : nullptr;
        // Functions are switched off, since the hook gives back nothing but a series class.
        // Passing series makes the gallery disable types that cannot take its points.
        const auto choice = ChooseSeriesType(*ctx, owner, chart, series, false);
        if (!choice || !chart) return nullptr;
        // The new series gets the old one's owner, which has to be read before ReplaceSeries. The
        // sub type is applied after the replacement, through the caller's own pointer.
        TChartSeries& made = CreateNewSeries(series->Owner(), chart, choice->SeriesClass);
        ReplaceSeries(series, made);
        series->ApplyGallerySubType(choice->SubType);
        return &series->ClassInfo();
    };
}

TFunctionClassRef ChooseFunctionType(TChartEditorContext& context, TComponent* owner) {
    // The last argument hides the series tab and keeps the panel in functions mode. A cancelled
    // dialog or an empty selection gives nullptr.
    TPlotGallery dialog(owner, &context, true);
    CenterDialogOnOwner(dialog);
    if (dialog.ShowModal() != mrOk) return nullptr;
    TGalleryChoice choice;
    if (!dialog.ChartGalleryPanel1->GetSelectedType(choice)) return nullptr;
    return choice.FunctionClass;
}

// ---- charts made elsewhere (the gradient editor's direction samples) ----------------------------
void TChartGalleryPanel::AdoptChart(TGalleryChart* chart) {
    if (!chart) return;
    CalcCellSize();
    // From here on the panel owns the chart's lifetime: ClearCharts deletes it, so the caller must
    // not. It has to be in the list before PlaceCharts runs.
    charts_.push_back(chart);
    chart->SetParent(this);
    // A name given by the maker is kept, and only an unnamed chart gets a generated one.
    if (chart->GetName().empty()) chart->SetName(MakeUniqueComponentName(this, "PlotGalleryChart"));
    chart->SetCursor(crHandPoint);
    chart->OnClick = [this, chart](TObject&) { SelectChart(chart); };
    chart->OnDblClick = [this, chart](TObject&) { ChooseChart(chart); };
    PlaceCharts();
}

}  // namespace qmx
