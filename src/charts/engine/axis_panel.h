// The axis panel: the part of a chart that owns the axes, lists the series
// in drawing order and runs the drawing pass. It creates the six standard
// axes and the custom ones, finds the extremes of the series on each axis
// for automatic ranges, lays the axes out around the plot rectangle, gives
// the series their depth slots in 3D and draws background, walls, axes and
// series in a fixed order. Walls, legend and titles are the chart's
// (TCustomChart): the abstract operations below.
//
// The panel lists its series but never owns them: they are components of the
// form (or of whoever created them); removing one from the list leaves it
// alive. Window thread only.
//
// A failing drawing pass cleans up on every path: RepaintEnabled comes back,
// the clips and blends the pass opened are removed and the canvas state is
// reset; the exception then goes on to the caller (the program's GuardEvent).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/engine/axis.h"
#include "charts/engine/chart_page.h"
#include "charts/engine/series.h"

namespace qmx {

class TChartPanelUnit;
class TCustomAxisPanel;

using TSeriesNotifyEvent = TEvent<void(TChartSeries&)>;
// May change the text of an axis label (series nullptr and index -1 for
// value labels).
using TAxisOnGetLabel = TEvent<void(TChartAxis& sender, TChartSeries* series, int valueIndex, std::string& text)>;
// Gives the value of the next label, or stops the labels.
using TAxisOnGetNextLabel = TEvent<void(TChartAxis& sender, int labelIndex, double& value, bool& stop)>;

// A series event broadcast to the chart's listeners (codes as
// TChartSeriesEvent: 0 added, 1 removed, 4 exchanged, ...).
class TPlotSeriesEvent : public TPlotEvent {
public:
    TPlotSeriesEvent(TCustomPlotPanel* sender, TChartSeriesEvent code, TChartSeries* series)
        : TPlotEvent(sender), Code(code), Series(series) {}
    TChartSeriesEvent Code;
    TChartSeries* Series;
};

class TCustomAxisPanel : public TCustomPlotPanelExtended, public ISeriesParentChart, public IChartAxesOwner {
    QMX_DECLARE_CLASS(TCustomAxisPanel)
public:
    explicit TCustomAxisPanel(TComponent* owner, const TChartCanvasLibrary* library = nullptr);
    ~TCustomAxisPanel() override;

    // The current palette of the application (the default colours of
    // charts without a palette of their own); none: the built-in table.
    // Read at the next paint; the chart does not own it.
    const TChartPanelUnit* PanelUnit() const { return panelUnit_; }
    void SetPanelUnit(const TChartPanelUnit* unit) { panelUnit_ = unit; }

private:
    const TChartPanelUnit* panelUnit_ = nullptr;

public:

    // ---- axes ----
    TChartAxis& BottomAxis() const override { return *bottom_; }
    TChartAxis& TopAxis() const override { return *top_; }
    TChartAxis& LeftAxis() const override { return *left_; }
    TChartAxis& RightAxis() const override { return *right_; }
    TChartDepthAxis& DepthAxis() const override { return *depth_; }
    TChartDepthAxis& DepthTopAxis() const override { return *depthTop_; }
    // Setters copy into the owned axis.
    void SetBottomAxis(const TChartAxis& v) { bottom_->Assign(v); }
    void SetTopAxis(const TChartAxis& v) { top_->Assign(v); }
    void SetLeftAxis(const TChartAxis& v) { left_->Assign(v); }
    void SetRightAxis(const TChartAxis& v) { right_->Assign(v); }
    void SetDepthAxis(const TChartAxis& v) { depth_->Assign(v); }
    void SetDepthTopAxis(const TChartAxis& v) { depthTop_->Assign(v); }
    // A further axis, an item of CustomAxes; it joins the end of the axes
    // list.
    TChartAxis& AddCustomAxis(bool horizontal);
    // Frees the custom axis; series drawn against it fall back to the
    // standard axis of their side.
    void RemoveCustomAxis(TChartAxis& axis);
    int CustomAxisCount() const override { return customAxes_->Count(); }
    TChartAxis& CustomAxisAt(int index) const override { return CustomAxis(index); }
    // EListError out of range.
    TChartAxis& CustomAxis(int index) const { return customAxes_->GetAxis(index); }
    // The custom axes as the form stream has them; axes added, freed or
    // moved here are added, freed or moved in the axes list too.
    TChartCustomAxes& CustomAxes() const { return *customAxes_; }
    void SetCustomAxes(const TChartCustomAxes* v);
    // The six standard axes first, then the custom ones.
    TChartAxes& AxesList() const { return *axes_; }
    // What the axes ask of their chart.
    IAxisPanel& AxisLink();

    // ---- settings ----
    int GetChart3DPercent() const { return chart3DPercent_; }
    // Exception "3D effect percent must be between 1 and 100" outside
    // 1..100; the value is kept.
    void SetChart3DPercent(int v);
    bool GetAxisBehind() const override { return axisBehind_; }
    void SetAxisBehind(bool v) override { ChangeBooleanField(axisBehind_, v); }
    bool GetAxisVisible() const override { return axisVisible_; }
    void SetAxisVisible(bool v) override { ChangeBooleanField(axisVisible_, v); }
    bool GetClipPoints() const { return clipPoints_; }
    void SetClipPoints(bool v) { ChangeBooleanField(clipPoints_, v); }
    bool GetView3DWalls() const { return view3DWalls_; }
    void SetView3DWalls(bool v) { ChangeBooleanField(view3DWalls_, v); }
    TChartPage& Pages() const { return *pages_; }
    // The series in drawing order, with the series groups.
    TChartSeriesList& SeriesListObject() const { return *seriesList_; }
    TSeriesGroups& SeriesGroups() const { return seriesList_->Groups(); }
    // Tools and animations hear the pass' notifications.
    TChartTools& Tools() const { return *tools_; }
    TChartAnimations& Animations() const { return *animations_; }
    void SetPages(const TChartPage& v) { pages_->Assign(v); }
    // The chart's own palette; empty: the default colours.
    std::vector<TColor> Palette;

    // ---- state of the pass ----
    int LastDepthSlot = 0;
    int SlotDepthPixels = 0;
    int SlotDepthRise = 0;
    int DepthRise = 0;
    bool ViewedFromLeft = false;

    // ---- events ----
    TSeriesNotifyEvent OnAddSeries;
    TSeriesNotifyEvent OnRemoveSeries;
    TNotifyEvent OnBeforeDrawChart;
    TNotifyEvent OnBeforeDrawAxes;
    TNotifyEvent OnBeforeDrawSeries;
    TNotifyEvent OnPageChange;
    TAxisOnGetLabel OnGetAxisLabel;
    TAxisOnGetNextLabel OnGetNextAxisLabel;

    // ---- series list ----
    TChartSeries* SeriesAt(int index) const { return seriesList_->Get(index); }
    int NumberOfSeries() const { return seriesList_->Count(); }
    // Nothing when listed; joins the series to this chart otherwise.
    void AddSeries(TChartSeries& series) override;
    // Nothing for a series not listed; the series is not freed.
    void RemoveSeries(TChartSeries& series) override;
    void RemoveSeriesAt(int index);
    TChartSeries& AttachSeries(TChartSeries& series);
    // A new series of the class, owned by the chart's owner, attached.
    TChartSeries& AttachNewSeriesOfClass(const TClassInfo& cls);
    // Frees every series of the class (every series for nullptr).
    void FreeSeriesOfClass(const TClassInfo* cls);
    void ExchangeSeries(int i, int j);
    void ExchangeSeriesObjects(TChartSeries& a, TChartSeries& b);
    int CountActiveSeries() const;
    int MaxPointCount() const;
    TChartSeries* NthLegendSeries(int n, bool onlyActive) const;
    std::string NthLegendSeriesTitle(int n, bool onlyActive) const;
    bool CheckMouseOverSeries(int x, int y);

    // ---- axes and values ----
    double SeriesExtremeForAxis(const TChartAxis& axis, bool isMinimum, bool alongX) const;
    double LargestXOnAxis(const TChartAxis& a) const { return SeriesExtremeForAxis(a, false, true); }
    double LargestYOnAxis(const TChartAxis& a) const { return SeriesExtremeForAxis(a, false, false); }
    double SmallestXOnAxis(const TChartAxis& a) const { return SeriesExtremeForAxis(a, true, true); }
    double SmallestYOnAxis(const TChartAxis& a) const { return SeriesExtremeForAxis(a, true, false); }
    TChartSeries* FirstSeriesOnAxis(const TChartAxis& axis) const;
    TChartSeries* LongestSeriesOnAxis(const TChartAxis& axis) const;
    bool NoActiveSeriesOnAxis(const TChartAxis& axis) const;
    bool AxisShownBySeries(const TChartAxis& axis) const;
    bool AxisDrawable(const TChartAxis& axis) const;
    int WidestMark();
    int WidestSeriesLabel();
    // Widest line of text split at CR; lines: the number of lines.
    int MultiLineTextWidth(const std::string& text, int& lines, bool html = false) const override;
    // The same on canvas (what a chart stand-in measures with).
    static int MultiLineTextWidthOn(TCanvas3D& canvas, std::string_view text, int& lines, bool html);
    virtual bool FaceVisible(int z);

    // ---- colours ----
    TColor PaletteColorFor(int n) const override;
    TColor FreePaletteColor(bool forSeries, TChartSeries* series);
    void ApplyDefaultColors();

    // ---- data sources ----
    // ChartException "Circular Series dependences are not allowed" when
    // source feeds dest, directly or through a chain.
    void CheckOtherSeries(TChartSeries& dest, TChartSeries* source) override;
    // The series' own test, else a series source that can serve this chart.
    bool IsValidDataSource(TChartSeries& series, TComponent& source) override;
    // A series source bound to the series lets it go.
    void DataSourceRemoved(TChartSeries& series, TComponent& source) override;
    // Nothing while the series is read. A series source: its points are
    // copied (or calculated by its function); a series source component:
    // refreshed; no source but a function that needs none: recalculated.
    void RefreshSeriesSource(TChartSeries& series) override;

    // ---- paging ----
    int GetMaxPointsPerPage() const override { return pages_->GetMaxPointsPerPage(); }
    int CurrentPage() const override { return pages_->GetCurrent(); }
    int NumPages() const { return pages_->PageCount(); }
    // Prints pages fromPage..toPage (0: first / last) on the library's
    // printer, one per sheet; the chart ends on the page it showed, also
    // when printing fails (the job is then aborted). EPrinter when the print
    // system refuses the job.
    void PrintPages(int fromPage = 0, int toPage = 0);

    // ---- the drawing pass ----
    void InternalDraw(const TRect& r) override;
    // 3D sizes of the box and the slots (called by FitChartRectToWalls).
    void ComputeDepthSizes();
    // Every active tool and animation hears code.
    virtual void NotifyTools(TChartToolEvent code);
    void AnnounceSeries(TChartSeries* series, TChartSeriesEvent code);

    // ---- the chart's part (TCustomChart) ----
    virtual void FitChartRectToWalls() = 0;
    virtual int WallSizeAtAxis(const TChartAxis& axis) = 0;
    virtual void DrawLegendAndTitles(bool beforeSeries) = 0;
    // The default legend symbol in r with the canvas' brush colour.
    void DrawLegendSymbolAt(const TRect& r) override = 0;
    virtual void DrawAllWalls() = 0;
    std::string LegendTextOf(const TChartSeries&, int) const override { return {}; }
    // The legend hands these over while it draws its items; none here.
    TColor GetLegendSymbolBackColor() const override { return clDefault; }
    const TChartPen* GetLegendSymbolPen() const override { return nullptr; }
    virtual bool ColorIsUnused(TColor color, bool forSeries, TChartSeries* series) = 0;
    virtual void FireAfterDraw();
    virtual void FireBeforeDrawAxes();
    virtual void FireBeforeDrawChart();
    virtual void FireBeforeDrawSeries();

    // ---- ISeriesParentChart ----
    void Invalidate() override { TCustomPlotPanelExtended::Invalidate(); }
    const std::vector<TChartSeries*>& SeriesList() const override { return seriesList_->Items(); }
    void BroadcastSeriesEvent(TChartSeries& series, TChartSeriesEvent event) override {
        AnnounceSeries(&series, event);
    }
    TColor FreeSeriesColor() const override;
    IDialogService* LoadDialogs() override { return LoadDialogService; }
    TCustomPlotPanel* ChartPanel() override { return this; }
    TCanvas3D& ChartCanvas() const override { return Canvas3D(); }
    TRect GetPlotRect() const override { return PlotRect; }
    bool GetView3D() const override { return TCustomPlotPanelExtended::GetView3D(); }
    bool GetSeriesDepthOrder() const override { return SeriesDepthOrder; }
    int GetLastDepthSlot() const override { return LastDepthSlot; }
    void SetLastDepthSlot(int v) override { LastDepthSlot = v; }
    int GetSlotDepthPixels() const override { return SlotDepthPixels; }
    int GetSlotDepthRise() const override { return SlotDepthRise; }
    bool GetViewedFromLeft() const override { return ViewedFromLeft; }
    bool GetRepaintEnabled() const override { return RepaintEnabled; }
    void SetRepaintEnabled(bool v) override { RepaintEnabled = v; }
    // No tool is bound to a series in this program.
    void NotifySeriesTools(TChartSeries&, int) override {}
    TCursor GetChartCursor() const override { return GetCursor(); }
    void SetChartCursor(TCursor c) override { SetCursor(c); }
    TCursor GetSavedCursor() const override { return SavedCursor; }
    TColor GetChartColor() const override { return GetColor(); }
    void SetBrushCanvas(TColor fill, const TChartBrush& brush, TColor background) override {
        TCustomPlotPanelExtended::SetBrushCanvas(fill, brush, background);
    }
    // Where stream loaders show their messages (nullptr: nowhere).
    IDialogService* LoadDialogService = nullptr;

    // ---- components and streams ----
    void Assign(const TPersistent& source) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void DefineProperties(TFiler& filer) override;
    void MouseLeave() override;

protected:
    void Loaded() override;

private:
    class Link;
    void LayoutAxes();
    void ApplyAxisOffsets(TChartAxis& axis);
    void AssignDepthSlots();
    void DrawAxes();
    void DrawActiveSeries();
    void DrawOneSeries(TChartSeries& s);
    void DrawSlotOfSeries(TChartSeries& s);
    void ClipToBox();
    void DrawMarksOf(TChartSeries& s);
    void PaintChartInto(const TRect& r);
    int IndexOfSeries(const TChartSeries& s) const;
    int PaletteLength() const;
    std::vector<TChartAxis*> AxesVector() const;
    // The axes list: the standard axes, then the custom ones in collection
    // order.
    void SyncCustomAxesList();
    void CustomAxisRemoving(TChartAxis& axis);

    std::unique_ptr<Link> link_;
    std::unique_ptr<TChartAxis> bottom_, top_, left_, right_;
    std::unique_ptr<TChartDepthAxis> depth_, depthTop_;
    std::unique_ptr<TChartAxes> axes_;
    std::unique_ptr<TChartSeriesList> seriesList_;
    // After the axes list and the series list, so it goes first.
    std::unique_ptr<TChartCustomAxes> customAxes_;
    std::unique_ptr<TChartTools> tools_;
    std::unique_ptr<TChartAnimations> animations_;
    std::unique_ptr<TChartPage> pages_;
    int chart3DPercent_ = 15;
    bool axisBehind_ = true;
    bool axisVisible_ = true;
    bool clipPoints_ = true;
    bool view3DWalls_ = true;
};

}  // namespace qmx
