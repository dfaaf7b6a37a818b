// One chart axis: its range (automatic from the series or fixed), pixel
// offsets at the ends, logarithmic and inverted scales, the conversions
// between values and pixels, the label step and the labels (axis_labels.cpp),
// and the room it takes around the chart rectangle and its drawing: line,
// ticks, grid, minor marks, labels and title (axis_draw.cpp). An axis reaches
// the chart that owns it only through IAxisPanel, so its logic is tested with
// a small test panel. Window thread only.
//
// Every value-to-pixel conversion saturates: a value far outside the range,
// an infinity or a huge scale gives the nearest representable pixel instead of
// an undefined integer conversion, and NaN maps to the pixel of the axis'
// minimum end.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/engine/axis_pens.h"
#include "charts/engine/series.h"
#include "platform/components/component.h"
#include "platform/graphics/graphics.h"
#include "platform/rtl/object.h"

namespace qmx {

class TAxisItem;
class TAxisItems;
class TChartAxis;
class TChartSeries;
class TCanvas3D;

// What labels an axis prints: resolved per pass (auto), none, values at
// regular steps, the series' mark texts or their point labels.
enum TAxisLabelStyle : uint8_t { talAuto, talNone, talValue, talMark, talText };
QMX_ENUM_NAMES(TAxisLabelStyle, "talAuto", "talNone", "talValue", "talMark", "talText")
// Labels of a vertical axis at angle 0 beside the axis line or at the far
// side of the label band.
enum TAxisLabelAlign : uint8_t { alDefault, alOpposite };
QMX_ENUM_NAMES(TAxisLabelAlign, "alDefault", "alOpposite")

// The six axes every chart has, in the order of the chart's axes list.
enum class TStandardAxis { Bottom, Top, Left, Right, Depth, DepthTop };

// OnDrawLabel: may move a label, change its text (carriage returns break
// lines) or suppress it.
using TAxisDrawLabelEvent =
    TEvent<void(TChartAxis& sender, int& x, int& y, int& z, std::string& text, bool& drawLabel)>;

// Raised by the axis setters; the property keeps its value.
class AxisException : public ChartException {
public:
    using ChartException::ChartException;
};

// What an axis needs of the chart that owns it.
class IAxisPanel {
public:
    // The chart draws again at the next paint.
    virtual void Invalidate() = 0;
    // True while the chart is read from a stream (Minimum and Maximum are
    // then taken without the order checks).
    virtual bool ReadingAxes() const = 0;
    // The largest (or smallest) value the active series that use the axis
    // have along it.
    virtual double SeriesExtremeForAxis(const TChartAxis& axis, bool largest) const = 0;
    // Whether an active series that runs its X values along the axis has at
    // most n points.
    virtual bool AnySeriesHasFewPoints(const TChartAxis& axis, int n) const = 0;
    // Whether the first active series with a value list for the axis keeps
    // date-times in it.
    virtual bool IsDateTimeAxis(const TChartAxis& axis) const = 0;
    virtual TRect PlotRect() const = 0;
    // The 3D depth of the chart in pixels.
    virtual int DepthPixels() const = 0;
    // The axes' fast-calculation switch: linear conversions without the
    // ±32767 clamp.
    virtual bool FastAxisCalculation() const = 0;

    // ---- labels and drawing ----
    // The panel the axis' text boxes (title, label items) belong to: they
    // draw on its canvas and repaint it. Asked once while the axis is
    // constructed; nullptr: boxes are measured but not drawn.
    virtual TCustomPlotPanel* ShapePanel() = 0;
    // The canvas the axes measure and draw on (nullptr: nothing is measured
    // or drawn).
    virtual TCanvas3D* AxisCanvas() = 0;
    // Whether the chart is drawn in 3D.
    virtual bool View3D() const = 0;
    // Whether the 3D view looks straight at the depth axis' labels: an
    // orthogonal view or a Rotation of 360.
    virtual bool FrontalView() const = 0;
    // Whether the axes are drawn behind the series.
    virtual bool AxisBehind() const = 0;
    // Pixels the wall adds on the axis' side (0 for nullptr).
    virtual int WallSizeAtAxis(const TChartAxis* axis) const = 0;
    // One of the chart's six standard axes (nullptr when it has none).
    virtual TChartAxis* StandardAxis(TStandardAxis which) const = 0;
    // The widest line of a text broken at carriage returns, measured with the
    // font selected on the axis canvas (HTML-subset measurement when html);
    // lines: the number of lines (0 for an empty text; a trailing break adds
    // none).
    virtual int MultiLineTextWidth(std::string_view text, int& lines, bool html) = 0;
    // OnGetAxisLabel is assigned.
    virtual bool HasGetAxisLabel() const = 0;
    // OnGetAxisLabel (series nullptr and index -1 for value labels).
    virtual void GetAxisLabel(TChartAxis& axis, TChartSeries* series, int index, std::string& text) = 0;
    // OnGetNextAxisLabel is assigned.
    virtual bool HasGetNextAxisLabel() const = 0;
    // OnGetNextAxisLabel: the next label value, or stop.
    virtual void GetNextAxisLabel(TChartAxis& axis, int labelIndex, double& value, bool& stop) = 0;
    // Every series of the chart, in list order.
    virtual std::vector<TChartSeries*> AllSeries() const = 0;
    // The active series that use the axis, in list order.
    virtual std::vector<TChartSeries*> ActiveSeriesOnAxis(const TChartAxis& axis) const = 0;
    // Number of active series.
    virtual int CountActiveSeries() const = 0;
    // Computes the series' visible point range; false when no point is
    // visible, else its first and last index.
    virtual bool SeriesVisibleRange(TChartSeries& series, int& first, int& last) = 0;
    // The mark text of point index of a series (empty: no mark).
    virtual std::string SeriesMarkText(TChartSeries& series, int index) = 0;
    // Whether a series keeps Z values of its own (3D series).
    virtual bool SeriesHasZValues(const TChartSeries& series) const = 0;
    // The smallest or largest Z value of a series (0 without Z values).
    virtual double SeriesZExtreme(const TChartSeries& series, bool largest) const = 0;
    // The Title of the slot-th (from 0) active series that is shown in the
    // legend (empty when there is none).
    virtual std::string DepthSlotTitle(int slot) const = 0;
    // The widest mark of the active series.
    virtual int WidestMark() = 0;
    // The widest point label of all series.
    virtual int WidestSeriesLabel() = 0;

protected:
    ~IAxisPanel() = default;
};

// The next larger value of the 1-2-5 series: 1 → 2, 2 → 5, 5 → 10, 9.99 → 10,
// 0.05 → 0.1. Zero, negatives, NaN and infinities give 1.
double NextNiceStep(double x);

// The pixel a value takes; values outside what an int holds saturate.
int SaturatedRound(double x);

// An axis is a collection item: the standard axes stand outside any
// collection, custom axes are items of their chart's TChartCustomAxes and
// stream with it.
class TChartAxis : public TCollectionItem {
    QMX_DECLARE_CLASS(TChartAxis)
public:
    // Largest pixel coordinate the linear conversions give (either sign).
    static constexpr int kPixelLimit = 32767;

    // panel: the owning chart (nullptr: a free-standing axis, for tests of
    // the pure scale). horizontal: bottom, top and custom horizontal axes.
    // custom: an axis beyond the six standard ones (it streams Horizontal).
    TChartAxis(IAxisPanel* panel, bool horizontal, bool custom = false);
    // A custom (vertical) axis made as an item of collection: the chart of a
    // TChartCustomAxes, which hears of it; without one a free-standing axis.
    explicit TChartAxis(TCollection* collection);
    ~TChartAxis() override;
    TChartAxis(const TChartAxis&) = delete;
    TChartAxis& operator=(const TChartAxis&) = delete;

    IAxisPanel* Panel() const { return panel_; }
    bool IsCustom() const { return custom_; }
    // The two depth axes; set by the chart at construction.
    bool IsDepth = false;

    // ---- published settings ----
    bool GetAutomatic() const { return automatic_; }
    // Outside stream reading also sets both per-end switches.
    void SetAutomatic(bool v);
    bool GetAutomaticMaximum() const { return automaticMaximum_; }
    void SetAutomaticMaximum(bool v);
    bool GetAutomaticMinimum() const { return automaticMinimum_; }
    void SetAutomaticMinimum(bool v);
    const std::string& GetAxisValuesFormat() const { return axisValuesFormat_; }
    void SetAxisValuesFormat(const std::string& v) { ChangeField(axisValuesFormat_, v); }
    const std::string& GetDateTimeFormat() const { return dateTimeFormat_; }
    void SetDateTimeFormat(const std::string& v) { ChangeField(dateTimeFormat_, v); }
    bool GetExactDateTime() const { return exactDateTime_; }
    void SetExactDateTime(bool v) { ChangeField(exactDateTime_, v); }
    double GetIncrement() const { return increment_; }
    // AxisException "Axis increment must be >= 0" for a negative value or NaN.
    void SetIncrement(double v);
    bool GetInverted() const { return inverted_; }
    virtual void SetInverted(bool v) { ChangeField(inverted_, v); }
    // Stores Inverted without repainting.
    void SetInvertedQuiet(bool v) { inverted_ = v; }
    bool GetHorizontal() const { return horizontal_; }
    void SetHorizontal(bool v);
    bool GetOtherSide() const { return otherSide_; }
    void SetOtherSide(bool v) { ChangeField(otherSide_, v); }
    bool GetLabelsAlternate() const { return labelsAlternate_; }
    void SetLabelsAlternate(bool v) { ChangeField(labelsAlternate_, v); }
    int GetLabelsSeparation() const { return labelsSeparation_; }
    // AxisException "Labels Separation % must be greater than 0" for a
    // negative value (0 is accepted).
    void SetLabelsSeparation(int v);
    bool GetLogarithmic() const { return logarithmic_; }
    // Switching on raises AxisException on a date-time axis and when the
    // range taken from the series has a negative end.
    void SetLogarithmic(bool v);
    double GetLogarithmicBase() const { return logarithmicBase_; }
    // AxisException "Axis Logarithmic Base should be <> 1 and > 0".
    void SetLogarithmicBase(double v);
    double GetMaximum() const { return maximum_; }
    // AxisException "Axis Maximum Value must be >= Minimum" below Minimum,
    // unless the chart is being read.
    void SetMaximum(double v);
    double GetMinimum() const { return minimum_; }
    // AxisException "Axis Minimum Value must be <= Maximum" above Maximum,
    // unless the chart is being read.
    void SetMinimum(double v);
    int GetMaximumOffset() const { return maximumOffset_; }
    void SetMaximumOffset(int v) { ChangeField(maximumOffset_, v); }
    int GetMinimumOffset() const { return minimumOffset_; }
    void SetMinimumOffset(int v) { ChangeField(minimumOffset_, v); }
    bool GetMaximumRound() const { return maximumRound_; }
    void SetMaximumRound(bool v) { ChangeField(maximumRound_, v); }
    bool GetMinimumRound() const { return minimumRound_; }
    void SetMinimumRound(bool v) { ChangeField(minimumRound_, v); }
    bool GetRoundFirstLabel() const { return roundFirstLabel_; }
    void SetRoundFirstLabel(bool v) { ChangeField(roundFirstLabel_, v); }
    double GetStartPosition() const { return startPosition_; }
    void SetStartPosition(double v) { ChangeField(startPosition_, v); }
    double GetEndPosition() const { return endPosition_; }
    void SetEndPosition(double v) { ChangeField(endPosition_, v); }
    double GetZPosition() const { return zPosition_; }
    // 0 is kept as 0.01.
    void SetZPosition(double v) { ChangeField(zPosition_, v == 0 ? 0.01 : v); }

    bool GetVisible() const { return visible_; }
    void SetVisible(bool v) { ChangeField(visible_, v); }
    // The visibility of the label format box.
    bool GetLabels() const;
    void SetLabels(bool v);
    TAxisLabelAlign GetLabelsAlign() const { return labelsAlign_; }
    void SetLabelsAlign(TAxisLabelAlign v) { ChangeField(labelsAlign_, v); }
    int GetLabelsAngle() const { return labelsAngle_; }
    // Kept modulo 360.
    void SetLabelsAngle(int v) { ChangeField(labelsAngle_, v % 360); }
    bool GetLabelsExponent() const { return labelsExponent_; }
    void SetLabelsExponent(bool v) { ChangeField(labelsExponent_, v); }
    // The font of the label format box.
    TPlotFont& LabelsFont() const;
    void SetLabelsFont(const TPlotFont* v);
    bool GetLabelsMultiLine() const { return labelsMultiLine_; }
    void SetLabelsMultiLine(bool v) { ChangeField(labelsMultiLine_, v); }
    bool GetLabelsOnAxis() const { return labelsOnAxis_; }
    void SetLabelsOnAxis(bool v) { ChangeField(labelsOnAxis_, v); }
    bool GetLabelsBehind() const { return labelsBehind_; }
    void SetLabelsBehind(bool v) { ChangeField(labelsBehind_, v); }
    // Pixels of the label band, 0: measured.
    int GetLabelsSize() const { return labelsSize_; }
    void SetLabelsSize(int v) { ChangeField(labelsSize_, v); }
    TAxisLabelStyle GetLabelStyle() const { return labelStyle_; }
    void SetLabelStyle(TAxisLabelStyle v) { ChangeField(labelStyle_, v); }
    // Pixels of the title band, 0: measured.
    int GetTitleSize() const { return titleSize_; }
    void SetTitleSize(int v) { ChangeField(titleSize_, v); }
    int GetTickLength() const { return tickLength_; }
    void SetTickLength(int v) { ChangeField(tickLength_, v); }
    int GetTickInnerLength() const { return tickInnerLength_; }
    void SetTickInnerLength(int v) { ChangeField(tickInnerLength_, v); }
    int GetMinorTickLength() const { return minorTickLength_; }
    void SetMinorTickLength(int v) { ChangeField(minorTickLength_, v); }
    int GetMinorTickCount() const { return minorTickCount_; }
    void SetMinorTickCount(int v) { ChangeField(minorTickCount_, v); }
    // Ticks and grid lines only where labels are.
    bool GetTickOnLabelsOnly() const { return tickOnLabelsOnly_; }
    void SetTickOnLabelsOnly(bool v) { ChangeField(tickOnLabelsOnly_, v); }
    // How far the axis line moves into the chart (percent or pixels).
    double GetPositionPercent() const { return positionPercent_; }
    void SetPositionPercent(double v) { ChangeField(positionPercent_, v); }
    TPlotUnits GetPositionUnits() const { return positionUnits_; }
    void SetPositionUnits(TPlotUnits v) { ChangeField(positionUnits_, v); }
    bool GetGridCentered() const { return grid_->GetCentered(); }
    void SetGridCentered(bool v) { grid_->SetCentered(v); }

    // Owned pens and boxes; the setters copy.
    TChartAxisPen& AxisPen() const { return *axisPen_; }
    void SetAxisPen(const TChartAxisPen* v);
    TAxisGridPen& Grid() const { return *grid_; }
    void SetGrid(const TAxisGridPen* v);
    TChartHiddenPen& MinorGrid() const { return *minorGrid_; }
    void SetMinorGrid(const TChartHiddenPen* v);
    TTicks& Ticks() const { return *ticks_; }
    void SetTicks(const TTicks* v);
    TTicks& TicksInner() const { return *ticksInner_; }
    void SetTicksInner(const TTicks* v);
    TTicks& MinorTicks() const { return *minorTicks_; }
    void SetMinorTicks(const TTicks* v);
    TChartAxisTitle& Title() const { return *title_; }
    void SetTitle(const TChartAxisTitle* v);
    TAxisItems& Items() const { return *items_; }

    // The 2D grid of a partner axis runs between the partner's ends.
    TChartAxis* PartnerAxis = nullptr;
    bool UsePartnerAxis = false;
    TAxisDrawLabelEvent OnDrawLabel;

    // The settings of another axis, field by field, without repainting and
    // without the setters' checks.
    void Assign(const TPersistent& source) override;

    // ---- range operations ----
    // Fixed range A..B in either order, at least 1e-10 wide.
    void FixRange(double a, double b);
    // ScaleMinimum/ScaleMaximum from the series (automatic ends) or the
    // properties, then the derived state and the end rounding.
    void TakeRangeFromSeries();
    // PixelStart and PixelEnd from the chart rectangle and the start and end
    // positions; then the derived state.
    void PlaceInChartRect();
    // Shrinks the span the data occupy by offsets (Left/Right horizontal,
    // Top/Bottom vertical) while the axis keeps its full length.
    void ApplyPixelOffsets(const TRect& offsets);
    // The offset rectangle of the drawn offsets (exchanged when Inverted)
    // that ApplyPixelOffsets takes during drawing.
    TRect OffsetRect() const;
    // The offsets of the current drawing: the axis' own, or where that is 0
    // and the end automatic, the series' margins taken for this drawing.
    int DrawnMinimumOffset() const { return minimumOffset_ != 0 ? minimumOffset_ : SeriesMinimumOffset; }
    int DrawnMaximumOffset() const { return maximumOffset_ != 0 ? maximumOffset_ : SeriesMaximumOffset; }
    // The series' margins of the current drawing (drawing state, not stored).
    int SeriesMinimumOffset = 0;
    int SeriesMaximumOffset = 0;
    // Scrolls both ends by offset (the axis becomes fixed). With checkLimits
    // only toward series values beyond the end it moves past.
    void ShiftRange(double offset, bool checkLimits);
    void RoundRangeEnds();
    void RecalcScale();
    // Chooses the conversion functions; the panel calls it when its
    // fast-calculation switch changes.
    void BindPixelFunctions();

    // ---- conversions ----
    int HorizPixelOf(double value) const { return (this->*horiz_)(value); }
    int VertPixelOf(double value) const { return (this->*vert_)(value); }
    int PixelOf(double value) const { return horizontal_ ? HorizPixelOf(value) : VertPixelOf(value); }
    double ScreenToValue(int pixel) const;
    // Pixel length of a value difference; 0 for x <= 0.
    int SpanInPixels(double x) const;

    // ---- label steps ----
    // Step for at most maxLabels labels over ScaleRange.
    double ComputeLabelStep(int maxLabels) const;
    // Step when each label takes width pixels.
    double LabelStepForWidth(int width) const;
    // The step the axis labels with, from the widest of a few sample labels.
    double LabelStepForAxis();
    // LogarithmicBase ^ round(log to base LogarithmicBase of x).
    double NearestLogPower(double x) const;
    // The date-time step index the labels of step follow: 27 unless a
    // date-time axis with ExactDateTime has a standard Increment.
    int DateTimeStepIndexFor(double step) const;
    // The values of the regular labels with step, from the top down; the
    // drawing pass places them. At most kMaxLabels values.
    std::vector<double> LinearLabelValues(double step) const;
    // The values of the labels of a logarithmic axis from the bottom up;
    // a minimum of 0 or below moves ScaleMinimum to the value labelling
    // starts from. At most kMaxLabels values.
    // start: the value labelling started from (a power of the base).
    std::vector<double> LogarithmicLabelValues(double* start = nullptr);
    static constexpr int kMaxLabels = 10000;

    // ---- labels (axis_labels.cpp) ----
    // The label text of a value (number or date-time format, OnGetAxisLabel,
    // blanks to line breaks when LabelsMultiLine).
    virtual void FormatLabelValue(double value, std::string& text);
    std::string LabelText(double value) {
        std::string t;
        FormatLabelValue(value, t);
        return t;
    }
    // Pixels one label of value takes along an axis of that direction.
    int LabelExtentAlong(bool horizontal, double value);
    // LabelStyle, or the one resolved for this pass when it is talAuto.
    TAxisLabelStyle EffectiveLabelStyle() const;
    virtual TAxisLabelStyle ResolveAutoLabelStyle() const;
    // The widest label text the axis prints (sizes the label band).
    int WidestLabel();
    // The labels pass: fills TickPixels and PendingLabels (or draws the
    // labels at once when LabelsBehind).
    void BuildLabels();
    // A regular label at value (and its tick).
    void AddValueLabel(double value);
    // The most calls of OnGetNextAxisLabel in one pass.
    static constexpr int kMaxEventLabels = 2001;

    // ---- layout and drawing (axis_draw.cpp) ----
    // Positions of the title, labels and line; for the first five axes
    // (shrink) r also shrinks by what the axis takes.
    void ReserveSpace(TRect& r, bool shrink);
    int TicksSize() const;
    int LabelBandSize();
    // The band a text takes across the axis: fixedSize when not 0, one line
    // when the text runs along the axis, else its width (or WidestLabel for
    // no text).
    int TextBandSize(TPlotFont& font, int angle, int fixedSize, const std::string* text);
    // The side of r the axis sits on.
    int BasePosition(const TRect& r) const;
    // +1 when away from the chart is toward larger coordinates (bottom and
    // right), -1 otherwise (top and left).
    int OutwardSign() const { return horizontal_ ? (otherSide_ ? -1 : 1) : (otherSide_ ? 1 : -1); }
    // p moved into the chart by PositionPercent.
    int ShiftByPositionPercent(int p, const TRect& r) const;
    void Draw(bool calcAxisPos);
    // The grid lines of the first count ticks.
    void DrawGrid(int count);
    void DrawTitle(int x, int y);
    // One label; shape nullptr means the label format box.
    void DrawAxisLabel(int x, int y, int angle, const std::string& text, TPlotCustomShape* shape, int z);
    // Drawing at given positions, the grid shown or hidden for this call.
    void DrawAtPositions(int labelsAt, int titleAt, int axisAt, bool gridVisible, int startAt, int endAt);
    // The same over a given range; the axis' range and scale come back on
    // every path.
    void DrawDetached(int labelsAt, int titleAt, int axisAt, bool gridVisible, double minimum, double maximum,
                      double increment, int startAt, int endAt);
    // Whether (x, y) lies on the drawn axis (line and labels).
    bool HitTest(int x, int y) const;
    // Repaints the chart (after a change of a setting).
    void Repaint();

    // ---- drawing state of the last pass ----
    // "Bottom", "Top", "Left", "Right", "Depth", "DepthTop"; empty for custom
    // axes: the canvas entity the axis draws in.
    std::string EntityName;
    bool DrawnVisible = false;
    int AxisLinePos = 0;
    int LabelBandPos = 0;
    int TitleBandPos = 0;
    // Set by the walls to redraw parts of a 3D grid.
    bool SuppressBackGrid = false;
    bool SuppressSideGrid = false;
    std::vector<int> TickPixels;
    struct TPendingLabel {
        double Value = 0;
        int Pixel = 0;
        std::string Text;
        TAxisItem* Item = nullptr;
    };
    std::vector<TPendingLabel> PendingLabels;

    // ---- scale state of the last pass ----
    double ScaleMinimum = 0;
    double ScaleMaximum = 0;
    double ScaleRange = 0;
    bool RangeIsZero = true;
    double LnMinimum = 0;
    double LnMaximum = 0;
    double LnRange = 0;
    int PixelStart = 0;
    int PixelEnd = 0;
    int PixelSize = 0;
    int PixelCenter = 0;
    double ScalePerUnit = 0;
    double ScalePerLnUnit = 0;
    int DepthPos = 0;
    bool ShowsDateTime = false;

private:
    using TPixelFunc = int (TChartAxis::*)(double) const;
    template <class V>
    void ChangeField(V& field, const V& v) {
        if (field == v) return;
        field = v;
        Repaint();
    }
    bool Reading() const { return panel_ && panel_->ReadingAxes(); }
    double DateTimeLabelStep(int maxLabels) const;
    double NumericLabelStep(int maxLabels) const;
    double GrowStep(double s) const;
    int MinEndPixel() const;
    void CreateParts();
    TCanvas3D* Canvas() const { return panel_ ? panel_->AxisCanvas() : nullptr; }
    // Labels pass parts.
    void AddLabel(int pixel, const std::string& text, TAxisItem* item, double value);
    void EventLabels(double step);
    void DefaultValueLabels(double step);
    void SeriesTextLabels(TAxisLabelStyle style);
    void DepthSlotLabels();
    void PassLabelThroughEvent(TChartSeries* series, int index, std::string& text);
    // Drawing parts.
    void DrawPendingLabel(const TPendingLabel& label);
    // The band position of a pending label's row (alternating labels take
    // turns between two rows; alternate is the turn, passed on).
    int LabelRowPos(bool& alternate);
    // Where a pending label is drawn from: x, y and depth, measured with
    // the font selected.
    void PendingLabelAnchor(const TPendingLabel& label, int row, int& x, int& y, int& z);
    // How DrawAxisLabel sets a text: alignment, the anchor before the first
    // line, the step from line to line and the lines.
    struct TLabelSetting {
        unsigned Align = 0;
        int X = 0, Y = 0, Step = 0, LineHeight = 0;
        std::vector<std::string> Lines;
    };
    TLabelSetting SetAxisLabel(int x, int y, int angle, const std::string& text);
    // The screen boxes of the lines DrawAxisLabel draws, added to boxes.
    void AxisLabelBoxes(int x, int y, int angle, const std::string& text, int z, std::vector<TRect>& boxes);
    // The screen boxes of the title drawn at band position at.
    std::vector<TRect> TitleBoxes(int at);
    // In a turned 3D view the band between the labels and the title is
    // foreshortened while the texts keep their size: the title band
    // position moved outward from TitleBandPos until the title's boxes clear
    // the pending labels' (TitleBandPos when they never do).
    int TitleBandClearOfLabels();
    void DrawAxisLine(int wallSize);
    void DrawTicks(TTicks& pen, const char* entity, int offset, int length, int wallSize);
    void DrawTick(int p, int offset, int length, int wallSize);
    void DrawGridLine(int p);
    void DrawMinor(TChartPen& pen, bool asGrid, int wallSize);
    void DrawMinorMark(int p, bool asGrid, int wallSize);
    void DrawExponentLine(int x, int y, int z, const std::string& line, unsigned align);
    int DepthAxisY() const;
    int WidestItemLabel();
    int WidestValueLabel();
    bool IsTopKind() const { return horizontal_ && otherSide_; }
    bool IsBottomKind() const { return horizontal_ && !otherSide_; }

    int DepthPixelOf(double x) const;
    int LinearHorizPixelOf(double x) const;
    int LinearVertPixelOf(double x) const;
    int FastHorizPixelOf(double x) const;
    int FastVertPixelOf(double x) const;
    int LogHorizPixelOf(double x) const;
    int LogVertPixelOf(double x) const;

    IAxisPanel* panel_;
    bool custom_;
    bool automatic_ = true;
    bool automaticMaximum_ = true;
    bool automaticMinimum_ = true;
    std::string axisValuesFormat_ = "#,##0.###";
    std::string dateTimeFormat_;
    bool exactDateTime_ = true;
    double increment_ = 0;
    bool inverted_ = false;
    bool horizontal_;
    bool otherSide_ = false;
    bool labelsAlternate_ = false;
    int labelsSeparation_ = 10;
    bool logarithmic_ = false;
    double logarithmicBase_ = 10;
    double maximum_ = 0;
    double minimum_ = 0;
    int maximumOffset_ = 0;
    int minimumOffset_ = 0;
    bool maximumRound_ = false;
    bool minimumRound_ = false;
    bool roundFirstLabel_ = true;
    double startPosition_ = 0;
    double endPosition_ = 100;
    double zPosition_ = 0;
    TPixelFunc horiz_ = nullptr;
    TPixelFunc vert_ = nullptr;

    bool visible_ = true;
    TAxisLabelAlign labelsAlign_ = alDefault;
    int labelsAngle_ = 0;
    bool labelsExponent_ = false;
    bool labelsMultiLine_ = false;
    bool labelsOnAxis_ = true;
    bool labelsBehind_ = false;
    int labelsSize_ = 0;
    TAxisLabelStyle labelStyle_ = talAuto;
    int titleSize_ = 0;
    int tickLength_ = 4;
    int tickInnerLength_ = 0;
    int minorTickLength_ = 2;
    int minorTickCount_ = 3;
    bool tickOnLabelsOnly_ = true;
    double positionPercent_ = 0;
    TPlotUnits positionUnits_ = muPercent;
    std::unique_ptr<TChartAxisPen> axisPen_;
    std::unique_ptr<TAxisGridPen> grid_;
    std::unique_ptr<TChartHiddenPen> minorGrid_;
    std::unique_ptr<TTicks> ticks_;
    std::unique_ptr<TTicks> ticksInner_;
    std::unique_ptr<TTicks> minorTicks_;
    std::unique_ptr<TChartAxisTitle> title_;
    std::unique_ptr<TAxisItems> items_;
    // Labels pass state.
    bool alternate_ = false;
    int alternateWidth_ = -1;
    bool getLabelOff_ = false;
    bool quiet_ = false;
};

// The depth axis and the depth-top axis: the same scale along the 3D depth;
// the two always share Inverted.
class TChartDepthAxis : public TChartAxis {
    QMX_DECLARE_CLASS(TChartDepthAxis)
public:
    explicit TChartDepthAxis(IAxisPanel* panel);
    // The other depth axis of the chart, which takes every Inverted change.
    TChartDepthAxis* Partner = nullptr;
    void SetInverted(bool v) override;
    TAxisLabelStyle ResolveAutoLabelStyle() const override;
};

// ---- custom axes ------------------------------------------------------------------
// The chart's further axes, the published CustomAxes: items are TChartAxis,
// made on the chart's IAxisPanel. The chart keeps its axes list in step
// through the two hooks.
class TChartCustomAxes : public TCollection {
    QMX_DECLARE_CLASS(TChartCustomAxes)
public:
    // chart: the owner (name paths); panel: what the axes ask of the chart.
    TChartCustomAxes(TPersistent* chart, IAxisPanel* panel);
    IAxisPanel* Panel() const { return panel_; }
    // EListError out of range.
    TChartAxis& GetAxis(int index) const { return *ItemAs<TChartAxis>(index); }
    TChartAxis& AddAxis() { return *AddAs<TChartAxis>(); }

    // An axis joined, left or moved (also once after a batch of changes):
    // the items in their order are the chart's custom axes.
    std::function<void()> OnAxesChanged;
    // An axis is about to be freed (still an item, fully alive).
    std::function<void(TChartAxis&)> OnAxisRemoving;

protected:
    void Update(TCollectionItem* item) override;

private:
    friend class TChartAxis;
    IAxisPanel* panel_;
};

}  // namespace qmx
