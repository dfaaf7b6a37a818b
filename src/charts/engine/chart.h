// The complete chart: the axis panel with its titles (Title, SubTitle, Foot,
// SubFoot), the four walls, the legend, the colour palette number and the
// axis scales saved by zooming. TChart is the component the forms hold;
// everything a form stream fills is published on it.
//
//   TChart chart(form, &library);
//   chart.Title().Text().Add("Positioning");
//   chart.SetView3D(false);
//   chart.AttachSeries(series);
//
// The chart owns its titles, walls and legend; the published setters copy
// into them. Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "charts/engine/axis_panel.h"
#include "charts/engine/chart_legend.h"
#include "charts/engine/chart_titles.h"
#include "charts/engine/chart_walls.h"
#include "platform/controls/controls.h"

namespace qmx {

class TEditorOptions;
class TChartEngineContext;
class TChartTexts;
class TCustomChart;
class TChartMouse;
struct TClickedPart;

// What undo zoom gives back to one axis.
struct TSavedAxisScale {
    bool Automatic = true;
    bool AutomaticMinimum = true;
    bool AutomaticMaximum = true;
    double Minimum = 0;
    double Maximum = 0;
};
using TAllAxisSavedScales = std::vector<TSavedAxisScale>;

using TChartAllowScrollEvent = TEvent<void(TChartAxis& sender, double& aMin, double& aMax, bool& allowScroll)>;
using TChartClick = TEvent<void(TCustomChart& sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TChartClickAxis =
    TEvent<void(TCustomChart& sender, TChartAxis& axis, TMouseButton button, TShiftState shift, int x, int y)>;
using TChartClickSeries = TEvent<void(TCustomChart& sender, TChartSeries& series, int valueIndex, TMouseButton button,
                                      TShiftState shift, int x, int y)>;
using TChartClickTitle =
    TEvent<void(TCustomChart& sender, TChartTitle& title, TMouseButton button, TShiftState shift, int x, int y)>;
using TOnGetLegendPos = TEvent<void(TCustomChart& sender, int index, int& x, int& y, int& xColor)>;
using TOnGetLegendRect = TEvent<void(TCustomChart& sender, TRect& rect)>;
using TOnGetLegendText =
    TEvent<void(TCustomAxisPanel& sender, TLegendStyle legendStyle, int index, std::string& legendText)>;

class TCustomChart : public TCustomAxisPanel, public ILegendChart {
    QMX_DECLARE_CLASS(TCustomChart)
public:
    // options: where the default palette of new charts is read
    // ("DefaultPalette", 13 when absent or without options).
    explicit TCustomChart(TComponent* owner, const TChartCanvasLibrary* library = nullptr,
                          const TEditorOptions* options = nullptr);
    ~TCustomChart() override;

    // ---- owned parts ----
    TChartTitle& Title() const { return *title_; }
    TChartTitle& SubTitle() const { return *subTitle_; }
    TChartFootTitle& Foot() const { return *foot_; }
    TChartFootTitle& SubFoot() const { return *subFoot_; }
    void SetTitle(const TChartTitle* v) {
        if (v) title_->Assign(*v);
    }
    void SetSubTitle(const TChartTitle* v) {
        if (v) subTitle_->Assign(*v);
    }
    void SetFoot(const TChartTitle* v) {
        if (v) foot_->Assign(*v);
    }
    void SetSubFoot(const TChartTitle* v) {
        if (v) subFoot_->Assign(*v);
    }
    TChartWalls& Walls() const { return *walls_; }
    TChartBackWall& BackWall() const { return walls_->Back(); }
    TChartLeftWall& LeftWall() const { return walls_->Left(); }
    TChartBottomWall& BottomWall() const { return walls_->Bottom(); }
    TChartRightWall& RightWall() const { return walls_->Right(); }
    void SetBackWall(const TChartWall* v) {
        if (v) BackWall().Assign(*v);
    }
    void SetLeftWall(const TChartWall* v) {
        if (v) LeftWall().Assign(*v);
    }
    void SetBottomWall(const TChartWall* v) {
        if (v) BottomWall().Assign(*v);
    }
    void SetRightWall(const TChartWall* v) {
        if (v) RightWall().Assign(*v);
    }
    // The back wall's pen.
    TChartPen& Frame() const { return BackWall().Pen(); }
    void SetFrame(const TChartPen* v) {
        if (v) Frame().Assign(*v);
    }
    TChartLegend& Legend() const { return *legend_; }
    void SetLegend(const TChartLegend* v) {
        if (v) legend_->Assign(*v);
    }

    // ---- palette ----
    int GetColorPaletteIndex() const { return colorPaletteIndex_; }
    // Applies palette n when it differs from the current number.
    void SetColorPaletteIndex(int n);

    // ---- colours ----
    // The back wall's colour, or the chart's when the back wall is
    // transparent.
    TColor GetPanelColor() const override;
    // Back wall colour from an old form's "BackColor"; the brush becomes
    // solid only for a chart in a window that is not being read.
    void SetBackColor(TColor color);
    bool ColorIsUnused(TColor color, bool checkBackground, TChartSeries* exceptSeries) override;

    // ---- the chart's part of the drawing pass ----
    void FitChartRectToWalls() override;
    int WallSizeAtAxis(const TChartAxis& axis) override;
    void DrawLegendAndTitles(bool beforeSeries) override;
    void DrawLegendSymbolAt(const TRect& r) override;
    void DrawAllWalls() override;
    // Some active series uses axes, or none is active.
    bool ActiveSeriesUseAxes() const;
    // Some active series allows zooming, or none is active.
    bool ActiveSeriesAllowZoom() const;
    // The chart rectangle changed: its width, height and centre follow.
    void ChartRectChanged() override { UpdateChartRectMetrics(); }

    // ---- wall geometry ----
    // The canvas pen and brush of wall.
    void SelectWallPenBrush(const TChartWall& wall);
    // Whether the side plane at x turns its back to the viewer.
    bool SideSeenFromBehind(int x);
    bool LeftSideInFront() { return SideSeenFromBehind(PlotRect.Left); }
    bool RightSideInFront() { return !SideSeenFromBehind(PlotRect.Right); }

    // ---- texts ----
    // The legend's text of a point: CRs become blanks; empty for index -1.
    std::string LegendTextOf(const TChartSeries& series, int index) const override;
    // The legend's item text by its style, then OnGetLegendText.
    std::string FormattedLegendText(const TCustomChartLegend& legend, int index) override;

    // ---- what the legend hands over while it draws (ILegendChart) ----
    void GetLegendRect(TRect& rect) override {
        if (OnGetLegendRect) OnGetLegendRect(*this, rect);
    }
    void GetLegendPos(int index, int& x, int& y, int& symbolX) override {
        if (OnGetLegendPos) OnGetLegendPos(*this, index, x, y, symbolX);
    }
    void SetLegendSymbolBackColor(TColor color) override { legendSymbolBack_ = color; }
    void SetLegendSymbolPen(const TChartPen* pen) override { legendSymbolPen_ = pen; }
    TColor GetLegendSymbolBackColor() const override { return legendSymbolBack_; }
    const TChartPen* GetLegendSymbolPen() const override { return legendSymbolPen_; }
    // The axis title, or the axis' name (texts: the catalogue; nullptr: the
    // English names).
    std::string AxisTitleOrName(const TChartAxis& axis, const TChartTexts* texts = nullptr) const;

    // ---- saved scales (zoom and scroll) ----
    void SaveAxisScales();
    void RestoreAxisScales();
    const TAllAxisSavedScales& SavedScales() const { return savedScales_; }
    bool ScalesUnsaved = true;

    // ---- events ----
    TChartAllowScrollEvent OnAllowScroll;
    TChartClickAxis OnClickAxis;
    TChartClick OnClickBackground;
    TChartClick OnClickLegend;
    TChartClickSeries OnClickSeries;
    TChartClickTitle OnClickTitle;
    TOnGetLegendPos OnGetLegendPos;
    TOnGetLegendRect OnGetLegendRect;
    TOnGetLegendText OnGetLegendText;

    // ---- components and streams ----
    // Palette number, titles, legend and walls, then the axis panel's part.
    void Assign(const TPersistent& source) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void DefineProperties(TFiler& filer) override;

    // ==== mouse, zoom and scroll: the handlers call TChartMouse ====
    // PanKeyShift and WheelScrolls are read here (nullptr: none held, the
    // wheel scrolls). The program hands its context over once; the chart
    // does not own it.
    const TChartEngineContext* EngineContext() const { return engineContext_; }
    void SetEngineContext(const TChartEngineContext* context) { engineContext_ = context; }
    // The series reach the context's random numbers and smoothing function
    // through these.
    TChartRandom* SampleRandom() const override;
    bool HasSmoothingFunction() const override;
    TPlotFunction* NewSmoothingFunction(bool interpolate, int factor) override;

private:
    const TChartEngineContext* engineContext_ = nullptr;

public:
    TChartMouse& Mouse() const { return *mouse_; }
    TClickedPart CalcClickedPart(TPoint p, bool onlyClickable);
    void ZoomToScreenRect(const TRect& r);
    // The zoom rectangle into axis ranges, zoomed.
    virtual void ApplyZoomRect();
    void ZoomValues(double topA, double topB, double bottomA, double bottomB, double leftA, double leftB, double rightA,
                    double rightB);
    // Undo zoom.
    void CancelZoom() override;
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void DoKeyDown(uint16_t& key, TShiftState shift) override;
    void DoKeyUp(uint16_t& key, TShiftState shift) override;
    void DoKeyPress(char& key) override;
    // Dragging onto, and dragging of, the chart: the inherited handling,
    // then the chart's tools hear it.
    void DragOver(TObject& source, int x, int y, TDragState state, bool& accept) override;
    void DragDrop(TObject& source, int x, int y) override;
    void DoStartDrag() override;
    void DoEndDrag(TObject* target, int x, int y) override;

private:
    std::unique_ptr<TChartMouse> mouse_;
    // ==== end of mouse, zoom and scroll ====

private:
    void ReadBackColor(TReader& reader);
    void DrawTitles(bool customPosition);
    void DrawLegendIfShown();
    void RedrawFacingParts();
    void DrawRightWall();
    void DrawLeftWall();
    void DrawBottomWall();
    void DrawBackWall();
    void DrawWallPicture(const TChartWall& wall, TCanvasPlane plane, const TRect& r, int position);

    int colorPaletteIndex_ = 0;
    std::unique_ptr<TChartTitle> title_;
    std::unique_ptr<TChartTitle> subTitle_;
    std::unique_ptr<TChartFootTitle> foot_;
    std::unique_ptr<TChartFootTitle> subFoot_;
    std::unique_ptr<TChartWalls> walls_;
    std::unique_ptr<TChartLegend> legend_;
    TColor legendSymbolBack_ = clDefault;
    const TChartPen* legendSymbolPen_ = nullptr;
    TAllAxisSavedScales savedScales_;
};

// The chart the forms create; everything is published.
class TChart : public TCustomChart {
    QMX_DECLARE_CLASS(TChart)
public:
    explicit TChart(TComponent* owner, const TChartCanvasLibrary* library = nullptr,
                    const TEditorOptions* options = nullptr);
};

}  // namespace qmx
