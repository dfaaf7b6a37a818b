/*
 * Lets the user change how a chart is projected, and keeps the controls and the chart's view
 * options in step. Control handlers write straight to the chart, while LoadControls copies the
 * other way with loading_ set, so that loading doesn't write back. SetupPage has to supply the
 * chart and context first; until then the handlers change no chart. CheckControls derives the
 * enabled states from the chart's mode, canvas and series. The preset tab builds small preview
 * charts, marks the one whose view equals the chart's, and copies a chosen preview's view back.
 * The registration function at the end enters this page and the other editor pages in the class
 * registry.
 */
#include "charts/editor/plot3d_page.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "charts/editor/axis_page_p.h"
#include "charts/editor/chart_grid_page_p.h"
#include "charts/editor/export/chart_file_p.h"
#include "charts/editor/export/export_dialog.h"
#include "charts/editor/general_page_p.h"
#include "charts/editor/panel_page_p.h"
#include "charts/editor/print_preview.h"
#include "charts/editor/series_editors/series_editor_tabs_p.h"
#include "charts/editor/series_page_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/editor/titles_page_p.h"
#include "charts/editor/tools_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TFormPlot3D, TChartEditorPage)
QMX_END_CLASS()
// clang-format on

namespace {

// Leaves the position to the caller and sets only size and range; LoadControls changes some of
// these ranges later.
TTrackBar* Bar(TComponent* owner, TWinControl* parent, const char* name, int l, int t, int min, int max) {
    auto* bar = MakeControl<TTrackBar>(owner, parent, name, l, t, 110, 24);
    bar->SetMin(min);
    bar->SetMax(max);
    return bar;
}

// The whole text has to be a decimal number, otherwise the fallback is returned: "25" gives 25,
// while "25%" stops at the percent sign and gives the fallback. Empty text needs its own test,
// because strtol would return 0 with end already at the terminator. The result isn't limited to a
// range, so callers clamp it.
int EditValue(const TEdit& edit, int fallback) {
    const std::string text = edit.GetText();
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' ? static_cast<int>(v) : fallback;
}
}  // namespace

// Builds the controls with their starting values first and attaches the handlers last, so setting
// these values calls none of them. The values are placeholders until LoadControls reads the chart.
TFormPlot3D::TFormPlot3D(TComponent* owner) : TChartEditorPage(owner) {
    SetName("FormPlot3D");
    SetClientWidth(403);
    SetClientHeight(228);
    SetAlign(alClient);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 403, 228);
    PageControl1->SetAlign(alClient);
    auto sheet = [this](const char* name, const char* caption) {
        auto* s = new TTabSheet(this);
        s->SetName(name);
        s->SetPageControl(PageControl1);
        s->SetCaption(caption);
        return s;
    };
    Tab3D = sheet("Tab3D", "Options");
    TabViews = sheet("TabViews", "Views");
    TabRender = sheet("TabRender", "Render");

    CBView3d = MakeControl<TCheckBox>(this, Tab3D, "CBView3d", 8, 6, 110, 17);
    CBView3d->SetCaption("&3 Dimensions");
    CBView3d->SetChecked(true);
    EditorLabel(this, Tab3D, "L3D", "3&D %:", 8, 32, 70);
    SE3d = MakeControl<TEdit>(this, Tab3D, "SE3d", 60, 28, 40, 21);
    UD3D = MakeControl<TUpDown>(this, Tab3D, "UD3D", 100, 28, 15, 21);
    // Only the lower limit is set here; the handler of SE3d holds the percentage to 1..100.
    UD3D->SetMin(1);
    UD3D->Increment = 5;
    UD3D->SetPosition(15);
    UD3D->SetAssociate(SE3d);
    CBOrthogonal = MakeControl<TCheckBox>(this, Tab3D, "CBOrthogonal", 8, 56, 90, 17);
    CBOrthogonal->SetCaption("&Orthogonal");
    EditorLabel(this, Tab3D, "LOrthoAngle", "&Angle:", 8, 82, 70);
    EOrthoAngle = MakeControl<TEdit>(this, Tab3D, "EOrthoAngle", 60, 78, 40, 21);
    UDOrthoAngle = MakeControl<TUpDown>(this, Tab3D, "UDOrthoAngle", 100, 78, 15, 21);
    UDOrthoAngle->SetMin(0);
    UDOrthoAngle->SetMax(180);
    UDOrthoAngle->Increment = 5;
    UDOrthoAngle->SetPosition(45);
    UDOrthoAngle->SetAssociate(EOrthoAngle);
    CBZoomText = MakeControl<TCheckBox>(this, Tab3D, "CBZoomText", 8, 106, 90, 17);
    CBZoomText->SetCaption("Zoom &Text");
    ETextSize = MakeControl<TEdit>(this, Tab3D, "ETextSize", 60, 128, 40, 21);
    UDTextSize = MakeControl<TUpDown>(this, Tab3D, "UDTextSize", 100, 128, 15, 21);
    UDTextSize->SetMin(1);
    UDTextSize->SetMax(2000);
    UDTextSize->Increment = 5;
    UDTextSize->SetPosition(100);
    UDTextSize->SetAssociate(ETextSize);
    EditorLabel(this, Tab3D, "LTextSize", "%", 120, 132, 70);
    CBClipPoints = MakeControl<TCheckBox>(this, Tab3D, "CBClipPoints", 8, 156, 90, 17);
    CBClipPoints->SetCaption("&Clip Points");

    EditorLabel(this, Tab3D, "LabelZoom", "&Zoom:", 150, 8, 70);
    SBZoom = Bar(this, Tab3D, "SBZoom", 230, 4, 1, 500);
    SBZoom->SetPageSize(5);
    SBZoom->SetFrequency(20);
    SBZoom->SetPosition(100);
    LZoom = EditorLabel(this, Tab3D, "LZoom", "100%", 345, 8, 70);
    EditorLabel(this, Tab3D, "LabelRotation", "&Rotation:", 150, 36, 70);
    SBRotation = Bar(this, Tab3D, "SBRotation", 230, 32, 0, 360);
    SBRotation->SetPageSize(10);
    SBRotation->SetPosition(270);
    LRotation = EditorLabel(this, Tab3D, "LRotation", "270", 345, 36, 70);
    EditorLabel(this, Tab3D, "LabelElevation", "E&levation:", 150, 64, 70);
    // The range for an ordinary canvas. LoadControls lowers the minimum to 0 when the canvas is a
    // true 3D one.
    SBElevation = Bar(this, Tab3D, "SBElevation", 230, 60, 270, 360);
    SBElevation->SetPageSize(10);
    SBElevation->SetPosition(270);
    LElevation = EditorLabel(this, Tab3D, "LElevation", "270", 345, 64, 70);
    EditorLabel(this, Tab3D, "LabelHOffset", "&Horiz. Offset:", 150, 92, 70);
    // A starting range only: LoadControls widens it when the chart's offset lies outside.
    SBHOffset = Bar(this, Tab3D, "SBHOffset", 230, 88, -1500, 1500);
    SBHOffset->SetLineSize(10);
    SBHOffset->SetFrequency(250);
    LHOffset = EditorLabel(this, Tab3D, "LHOffset", "0", 345, 92, 70);
    EditorLabel(this, Tab3D, "LabelVOffset", "&Vert. Offset:", 150, 120, 70);
    SBVOffset = Bar(this, Tab3D, "SBVOffset", 230, 116, -1500, 1500);
    SBVOffset->SetLineSize(10);
    SBVOffset->SetFrequency(250);
    LVOffset = EditorLabel(this, Tab3D, "LVOffset", "0", 345, 120, 70);
    EditorLabel(this, Tab3D, "LabelPerspec", "&Perspective:", 150, 148, 70);
    SBPerspec = Bar(this, Tab3D, "SBPerspec", 230, 144, 0, 100);
    SBPerspec->SetFrequency(10);
    LPerspec = EditorLabel(this, Tab3D, "LPerspec", "0", 345, 148, 70);

    LBRender = MakeControl<TListBox>(this, TabRender, "LBRender", 8, 8, 150, 150);

    // Looks up chart_ at the moment of each call, so the handlers follow whichever chart SetupPage
    // stored last, and get null while there is none.
    auto view = [this]() -> TView3DOptions* { return chart_ ? &chart_->View3DOptions() : nullptr; };
    // The projection controls depend on the 3D state, so their enabled states are worked out again
    // after the chart has changed.
    CBView3d->OnClick = [this](TObject&) {
        if (loading_ || !chart_) return;
        chart_->SetView3D(CBView3d->GetChecked());
        CheckControls();
    };
    // CheckControls has to come after the write, because it reads the orthogonal setting back from
    // the chart to decide on elevation and rotation.
    CBOrthogonal->OnClick = [this, view](TObject&) {
        if (loading_ || !view()) return;
        view()->SetOrthogonal(CBOrthogonal->GetChecked());
        CheckControls();
    };
    // Only the write to the chart is held back during loading. The caption is set in either case,
    // so the label follows the slider whoever moved it. The other sliders work the same way.
    SBZoom->OnChange = [this, view](TObject&) {
        if (!loading_ && view()) view()->SetZoom(SBZoom->GetPosition());
        LZoom->SetCaption(std::to_string(SBZoom->GetPosition()) + "%");
    };
    SBRotation->OnChange = [this, view](TObject&) {
        if (!loading_ && view()) view()->SetRotation(SBRotation->GetPosition());
        LRotation->SetCaption(std::to_string(SBRotation->GetPosition()));
    };
    SBElevation->OnChange = [this, view](TObject&) {
        if (!loading_ && view()) view()->SetElevation(SBElevation->GetPosition());
        LElevation->SetCaption(std::to_string(SBElevation->GetPosition()));
    };
    SBHOffset->OnChange = [this, view](TObject&) {
        if (!loading_ && view()) view()->SetHorizOffset(SBHOffset->GetPosition());
        LHOffset->SetCaption(std::to_string(SBHOffset->GetPosition()));
    };
    SBVOffset->OnChange = [this, view](TObject&) {
        if (!loading_ && view()) view()->SetVertOffset(SBVOffset->GetPosition());
        LVOffset->SetCaption(std::to_string(SBVOffset->GetPosition()));
    };
    SBPerspec->OnChange = [this, view](TObject&) {
        if (!loading_ && view()) view()->SetPerspective(SBPerspec->GetPosition());
        LPerspec->SetCaption(std::to_string(SBPerspec->GetPosition()));
    };
    // Typed text reaches the chart only while the page is showing. An empty or unreadable box
    // counts as 15, "0" becomes 1 and "250" becomes 100. The two boxes below follow the same
    // pattern with their own fallbacks and limits.
    SE3d->OnChange = [this](TObject&) {
        if (!loading_ && chart_ && Showing()) chart_->SetChart3DPercent(std::clamp(EditValue(*SE3d, 15), 1, 100));
    };
    EOrthoAngle->OnChange = [this, view](TObject&) {
        if (!loading_ && view() && Showing()) view()->SetOrthoAngle(std::clamp(EditValue(*EOrthoAngle, 45), 0, 180));
    };
    ETextSize->OnChange = [this, view](TObject&) {
        if (!loading_ && view() && Showing()) view()->SetFontZoom(std::clamp(EditValue(*ETextSize, 100), 1, 2000));
    };
    CBZoomText->OnClick = [this, view](TObject&) {
        if (!loading_ && view()) view()->SetZoomText(CBZoomText->GetChecked());
    };
    CBClipPoints->OnClick = [this](TObject&) {
        if (!loading_ && chart_) chart_->SetClipPoints(CBClipPoints->GetChecked());
    };
    PageControl1->OnChange = [this](TObject&) { PageChange(); };
}

// Keeps the address of the host's context, not a copy, so the context has to outlive its use by
// this page. With a null chart the canvas tab is hidden and LoadControls returns at once, leaving
// the controls as they were.
void TFormPlot3D::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    context_ = &dialog.Context();
    chart_ = chart;
    TabRender->SetTabVisible(chart_ && !chart_->IsDesigning());
    if (TabRender->GetTabVisible()) {
        // Cleared first because the page can be set up more than once, and the entry would
        // otherwise be added again each time.
        LBRender->Items().Clear();
        LBRender->Items().Add("GDI");
        LBRender->SetItemIndex(0);
    }
    LoadControls();
}

// Ranges are set before positions, and CheckControls runs after the inner block, once the loading
// scope has ended.
void TFormPlot3D::LoadControls() {
    if (!chart_) return;
    {
        // While this holds, the handlers skip their writes. Without it, setting one control could
        // write a value to the chart before the remaining ones had been read.
        TValueScope loading(loading_, true);
        const TView3DOptions& v = chart_->View3DOptions();
        const bool true3D = chart_->Canvas3D().IsTrue3DCanvas();
        CBView3d->SetChecked(chart_->GetView3D());
        UD3D->SetPosition(chart_->GetChart3DPercent());
        CBClipPoints->SetChecked(chart_->GetClipPoints());
        SBRotation->SetMin(0);
        SBRotation->SetFrequency(true3D ? 20 : 45);
        // Has to precede the position below: an elevation of 45 on a true 3D canvas lies outside
        // the range 270..360 that the slider was created with.
        SBElevation->SetMin(true3D ? 0 : 270);
        SBElevation->SetFrequency(true3D ? 20 : 10);
        SBZoom->SetPosition(v.GetZoom());
        CBOrthogonal->SetChecked(v.GetOrthogonal());
        SBRotation->SetPosition(v.GetRotation());
        SBElevation->SetPosition(v.GetElevation());
        for (auto [bar, value] : {std::pair{SBHOffset, v.GetHorizOffset()}, std::pair{SBVOffset, v.GetVertOffset()}}) {
            // Widens the slider to one and a half times the offset, on both sides of zero. An
            // offset of 2000 gives -3000..3000; one of 30000 would give 45000 and is capped at
            // 32767. The range is not narrowed again when a smaller offset is loaded later.
            if (std::abs(value) > bar->GetMax()) {
                const int range = static_cast<int>(std::min<long>(32767, std::lround(1.5 * std::abs(value))));
                bar->SetMax(range);
                bar->SetMin(-range);
            }
            bar->SetPosition(value);
        }
        CBZoomText->SetChecked(v.GetZoomText());
        SBPerspec->SetPosition(v.GetPerspective());
        UDOrthoAngle->SetPosition(v.GetOrthoAngle());
        UDTextSize->SetPosition(v.GetFontZoom());
        // The captions are taken from the sliders, not from the chart, so each label states what
        // its slider shows and doesn't depend on OnChange having run.
        LZoom->SetCaption(std::to_string(SBZoom->GetPosition()) + "%");
        LRotation->SetCaption(std::to_string(SBRotation->GetPosition()));
        LElevation->SetCaption(std::to_string(SBElevation->GetPosition()));
        LHOffset->SetCaption(std::to_string(SBHOffset->GetPosition()));
        LVOffset->SetCaption(std::to_string(SBVOffset->GetPosition()));
        LPerspec->SetCaption(std::to_string(SBPerspec->GetPosition()));
    }
    CheckControls();
}

// Works from the chart's current state, so it has to be called after each change to the 3D or
// orthogonal setting. It writes no view option to the chart.
void TFormPlot3D::CheckControls() {
    if (!chart_) return;
    const bool true3D = chart_->Canvas3D().IsTrue3DCanvas();
    TChartSeries* firstActive = nullptr;
    for (int i = 0; i < chart_->NumberOfSeries() && !firstActive; ++i)
        if (chart_->SeriesAt(i)->GetActive()) firstActive = chart_->SeriesAt(i);
    // On an ordinary canvas a pie as the first active series rules out the choice of projection.
    // Only that first one counts: a line series ahead of the pie keeps the choice open, as does a
    // chart with no active series.
    projectionAllowed_ = true3D || !firstActive || !firstActive->InheritsFrom(TPieSeries::StaticClassInfo());
    // With showOptionsFirst_ at its initial true, a call made while another tab is active brings
    // the options tab to the front. This includes calls through RefreshPage.
    if (showOptionsFirst_ && PageControl1->GetActivePage() != Tab3D) PageControl1->SetActivePage(Tab3D);
    const bool view3D = chart_->GetView3D();
    CBOrthogonal->SetEnabled(view3D && projectionAllowed_);
    // Elevation needs 3D and, on an ordinary canvas, a view that isn't orthogonal. With a pie
    // first, 3D on and orthogonal off, elevation is enabled, while rotation, the orthogonal box
    // and the angle are not.
    SBElevation->SetEnabled(view3D && (true3D || !chart_->View3DOptions().GetOrthogonal()));
    // Reads the states set in the two statements above, so it has to stay after them.
    SBRotation->SetEnabled(SBElevation->GetEnabled() && CBOrthogonal->GetEnabled());
    EOrthoAngle->SetEnabled(CBOrthogonal->GetEnabled());
    UDOrthoAngle->SetEnabled(CBOrthogonal->GetEnabled());
}

// Returning to the options tab reloads its controls, because a preset chosen in the meantime
// changed the chart without touching them.
void TFormPlot3D::PageChange() {
    TTabSheet* page = PageControl1->GetActivePage();
    if (page == Tab3D) LoadControls();
    else if (page == TabViews) ShowViews();
}

namespace {
// Apart from the title, these are exactly the five values that ShowViews compares and ApplyView
// copies. A further value has to be added in all three places.
struct TPresetView {
    const char* Title;
    bool View3D;
    bool Orthogonal;
    int OrthoAngle;
    int Rotation;
    int Elevation;
};
// The order matters: ShowViews chooses the visible walls by position in this table. The first two
// entries differ only in View3D, and the second and third only in the angle, 45 against 135, so
// the comparison needs both values to tell them apart.
constexpr TPresetView kViewPresets[] = {
    {"2D", false, true, 45, 345, 345},         {"Ortho Right", true, true, 45, 345, 345},
    {"Ortho Left", true, true, 135, 345, 345}, {"3D Front", true, false, 45, 360, 360},
    {"3D Right", true, false, 45, 300, 360},   {"3D Left", true, false, 45, 45, 360},
};
}  // namespace

// The panel is created on the first call and its previews are filled only while it has none; later
// calls just look for the match again.
void TFormPlot3D::ShowViews() {
    if (!chart_ || !context_) return;
    if (!ChartGalleryPanel1) {
        ChartGalleryPanel1 = new TChartGalleryPanel(this, context_);
        ChartGalleryPanel1->SetName("ChartGalleryPanel1");
        ChartGalleryPanel1->SetParent(TabViews);
        ChartGalleryPanel1->SetAlign(alClient);
        // The selection can be null, since SelectChart is given null when no preset matches. If
        // selecting a match raises this event, ApplyView only writes the five values that the
        // chart already has.
        ChartGalleryPanel1->OnSelectedChart = [this](TObject&) {
            if (ChartGalleryPanel1->Selected()) ApplyView(*ChartGalleryPanel1->Selected());
        };
    }
    TChartGalleryPanel& panel = *ChartGalleryPanel1;
    if (panel.Charts().empty()) {
        panel.SetSmooth(false);
        panel.DisplaySub = false;
        panel.FocusRotation = false;
        // Three columns by two rows hold the six presets, so a longer table needs a larger grid.
        panel.SetNumCols(3);
        panel.SetNumRows(2);
        const TPlotSeriesTypes& types = context_->Engine.SeriesTypes();
        // Uses the first registered series type, or the base series class when the list is empty
        // or that type has no class.
        const TSeriesClassRef cls = types.Count() > 0 && types.GetType(0).SeriesClassRef
            ? types.GetType(0).SeriesClassRef
            : &TChartSeries::StaticClassInfo();
        panel.FillPresetCharts(cls, static_cast<int>(std::size(kViewPresets)));
        // The index runs over the panel's charts but also reads the preset table, so the panel
        // must not hold more charts than the table has entries.
        for (size_t k = 0; k < panel.Charts().size(); ++k) {
            TGalleryChart& c = *panel.Charts()[k];
            const TPresetView& p = kViewPresets[k];
            c.Title().Text().Clear();
            c.Title().Text().Add(p.Title);
            c.BackWall().SetTransparent(false);
            c.Walls().SetSize(5);
            // Removes the sample points, so the previews show walls and axes without data.
            for (int i = 0; i < c.NumberOfSeries(); ++i) c.SeriesAt(i)->ClearPoints();
            c.SetView3D(p.View3D);
            c.View3DOptions().SetOrthogonal(p.Orthogonal);
            c.View3DOptions().SetOrthoAngle(p.OrthoAngle);
            c.View3DOptions().SetRotation(p.Rotation);
            c.View3DOptions().SetElevation(p.Elevation);
            c.LeftAxis().SetLabels(true);
            // Entries 2 and 5, the two left-hand views, show the right wall in place of the left
            // one. Entry 3, the front view, shows both, and the others show only the left.
            const bool rightWall = k == 2 || k == 3 || k == 5;
            c.LeftWall().SetVisible(!(k == 2 || k == 5));
            c.RightWall().SetVisible(rightWall);
        }
    }
    const TView3DOptions& v = chart_->View3DOptions();
    TGalleryChart* match = nullptr;
    // Stops at the first preview with the same five values. Zoom, offsets and perspective don't
    // count, so a zoomed chart can still match; with no match the selection is set to null.
    for (size_t k = 0; k < panel.Charts().size() && !match; ++k) {
        TGalleryChart* c = panel.Charts()[k];
        const TView3DOptions& o = c->View3DOptions();
        if (c->GetView3D() == chart_->GetView3D() && o.GetOrthogonal() == v.GetOrthogonal() &&
            o.GetOrthoAngle() == v.GetOrthoAngle() && o.GetRotation() == v.GetRotation() &&
            o.GetElevation() == v.GetElevation())
            match = c;
    }
    panel.SelectChart(match);
}

// Copies only the values that define a preset, so the chart keeps its own zoom, offsets,
// perspective and text size.
void TFormPlot3D::ApplyView(TGalleryChart& preview) {
    if (!chart_) return;
    chart_->SetView3D(preview.GetView3D());
    TView3DOptions& v = chart_->View3DOptions();
    const TView3DOptions& o = preview.View3DOptions();
    v.SetOrthogonal(o.GetOrthogonal());
    v.SetOrthoAngle(o.GetOrthoAngle());
    v.SetRotation(o.GetRotation());
    v.SetElevation(o.GetElevation());
}

// Three pages are registered directly and the rest through the function of their area. A new page
// has to be added here or in one of those functions before the editor can find it by class.
void RegisterEditorPages(TClassRegistry& registry) {
    registry.Register<TFormPlot3D>();
    registry.Register<TFormPlotTools>();
    registry.Register<TFormPlotAnimations>();
    RegisterEffectEditors(registry);
    RegisterChartFileClasses(registry);
    RegisterPanelPages(registry);
    RegisterAxisPages(registry);
    RegisterTitlesPages(registry);
    RegisterExportPages(registry);
    RegisterSeriesPages(registry);
    RegisterGeneralAndPagingPages(registry);
    RegisterChartGridPage(registry);
    RegisterSeriesEditors(registry);
    RegisterPrintPreviewPages(registry);
}

}  // namespace qmx
