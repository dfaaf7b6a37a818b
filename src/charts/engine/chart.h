// The chart face of the chart engine: the chart and what it is made of. It
// holds, in this order: the axis pens and title; the axes (TChartAxis, and
// IAxisPanel, what an axis needs of its chart); the paging; the axis panel
// (TCustomAxisPanel, the series' chart); the titles; the walls; the legend;
// the complete chart (TCustomChart, TChart); copying a chart to the
// clipboard; and the chart filled from datasets (TCustomDBChart). Series
// are in series.h and series_types.h. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/engine/series.h"
#include "platform/components/component.h"
#include "platform/components/strings.h"
#include "platform/controls/controls.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/graphics.h"
#include "platform/rtl/object.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// The small settings objects an axis owns: the axis line pen, the tick pens,
// the grid pen with its depth position, and the axis title box.

enum TPenLineMode : uint8_t { lmLine, lmCylinder, lmRectangle };
QMX_ENUM_NAMES(TPenLineMode, "lmLine", "lmCylinder", "lmRectangle")

// The axis line: a line, or a cylinder or box as thick as twice its width.
class TChartAxisPen : public TChartPen {
    QMX_DECLARE_CLASS(TChartAxisPen)
public:
    explicit TChartAxisPen(TChangeHandler onChange = {});
    void Assign(const TPersistent& source) override;
    TPenLineMode GetLineMode() const { return lineMode_; }
    void SetLineMode(TPenLineMode v);

private:
    TPenLineMode lineMode_ = lmLine;
};

// Ticks, inner ticks and minor ticks.
class TTicks : public TDarkGrayPen {
    QMX_DECLARE_CLASS(TTicks)
public:
    using TDarkGrayPen::TDarkGrayPen;
};

// The grid: every DrawEvery-th line, on the ticks or centred between them;
// side grid lines of the 3D view start at ZPosition percent of the depth.
class TAxisGridPen : public TDottedGrayPen {
    QMX_DECLARE_CLASS(TAxisGridPen)
public:
    explicit TAxisGridPen(TChangeHandler onChange = {});
    void Assign(const TPersistent& source) override;

    bool GetCentered() const { return centered_; }
    void SetCentered(bool v);
    int GetDrawEvery() const { return drawEvery_; }
    void SetDrawEvery(int v);
    double GetZPosition() const { return zPosition_; }
    void SetZPosition(double v);
    // The ZPosition that is not stored (100 for the top and right axes);
    // also sets ZPosition.
    void SetDefaultZ(double z) {
        defaultZ_ = z;
        zPosition_ = z;
    }
    double DefaultZ() const { return defaultZ_; }

    // "ZZero": a stored 0 where the default is not 0.
    void DefineProperties(TFiler& filer) override;

private:
    void Notify();
    bool centered_ = false;
    int drawEvery_ = 1;
    double zPosition_ = 0;
    double defaultZ_ = 0;
};

// The caption of an axis in a box (transparent unless set otherwise).
class TChartAxisTitle : public TPlotShape {
    QMX_DECLARE_CLASS(TChartAxisTitle)
public:
    explicit TChartAxisTitle(TCustomPlotPanel* panel = nullptr, int defaultAngle = 0);
    void Assign(const TPersistent& source) override;

    int GetAngle() const { return angle_; }
    // Kept modulo 360.
    void SetAngle(int v);
    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& v);
    // The angle that is not stored (90 left, 270 right, else 0); also sets
    // Angle.
    void SetDefaultAngle(int a) {
        defaultAngle_ = a;
        angle_ = a;
    }
    int DefaultAngle() const { return defaultAngle_; }

    // Whether (x, y) lies in the box of the last drawing, turned by Angle;
    // edges included. False when hidden or without a caption.
    bool HitTest(int x, int y) const;

private:
    int angle_ = 0;
    int defaultAngle_ = 0;
    std::string caption_;
};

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

// Paging of a chart: with MaxPointsPerPage M > 0 only the points of the
// current page show along the axes that run along the points, and the chart
// prints its pages one per sheet (TCustomAxisPanel::PrintPages).
// Window thread only.

class TCustomAxisPanel;

// Broadcast to the chart's listeners when the page or the paging changes.
class TChartChangePage : public TPlotEvent {
public:
    using TPlotEvent::TPlotEvent;
};

class TChartPage : public TPersistent {
    QMX_DECLARE_CLASS(TChartPage)
public:
    explicit TChartPage(TCustomAxisPanel* chart = nullptr);
    TCustomAxisPanel* Chart() const { return chart_; }

    bool GetAutoScale() const { return autoScale_; }
    void SetAutoScale(bool v);
    int GetCurrent() const { return current_; }
    // Held within 1..PageCount; a change repaints, is broadcast and calls
    // the chart's OnPageChange.
    void SetCurrent(int v);
    int GetMaxPointsPerPage() const { return maxPointsPerPage_; }
    // ChartException "MaxPointsPerPage must be >= 0" for a negative value
    // (kept unchanged); pulls Current back when the page count shrinks.
    void SetMaxPointsPerPage(int v);
    bool GetScaleLastPage() const { return scaleLastPage_; }
    void SetScaleLastPage(bool v);

    // 1 without paging or series; else the pages of the longer of the two
    // axes that run along the points.
    int PageCount() const;
    void NextPage();
    void PreviousPage();
    // Index of the first point of the current page.
    int FirstVisibleIndex() const { return (current_ - 1) * maxPointsPerPage_; }

    // From another page object: the four values as they are, no events.
    void Assign(const TPersistent& source) override;

private:
    void Changed();
    TCustomAxisPanel* chart_;
    bool autoScale_ = false;
    int current_ = 1;
    int maxPointsPerPage_ = 0;
    bool scaleLastPage_ = true;
};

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

// The chart's four text blocks: Title and SubTitle at the top, Foot and
// SubFoot at the bottom. Each is a framed text box that, unless placed at a
// custom position, takes its strip from the chart rectangle as it is drawn,
// so the title sits above the subtitle and the foot below the sub-foot.
// The positionable box base is shared with the legend.

class TCustomChart;

// A text box the user may place anywhere: setting Left or Top switches it to
// CustomPosition (it then keeps its place and no longer shrinks the chart).
class TPlotCustomShapePosition : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TPlotCustomShapePosition)
public:
    explicit TPlotCustomShapePosition(TCustomPlotPanel* panel = nullptr) : TPlotCustomShape(panel) {}
    // CustomPosition, with it Left and Top, then the shape settings.
    void Assign(const TPersistent& source) override;

    bool GetCustomPosition() const { return customPosition_; }
    void SetCustomPosition(bool v);
    int GetLeft() const { return BoxBounds.Left; }
    void SetLeft(int v);
    int GetTop() const { return BoxBounds.Top; }
    void SetTop(int v);

private:
    void StorePosition(int& field, int v);
    bool customPosition_ = false;
};

class TChartTitle : public TPlotCustomShapePosition {
    QMX_DECLARE_CLASS(TChartTitle)
public:
    // A top title of chart (which may be nullptr: a free-standing copy).
    explicit TChartTitle(TCustomChart* chart = nullptr);
    ~TChartTitle() override;
    // AdjustFrame, Alignment, the lines and VertMargin, then the
    // positionable-box settings.
    void Assign(const TPersistent& source) override;

    bool GetAdjustFrame() const { return adjustFrame_; }
    void SetAdjustFrame(bool v);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TStrings& Text() const { return *text_; }
    TStrings* GetText() const { return text_.get(); }
    void SetText(const TStrings* v);
    int GetVertMargin() const { return vertMargin_; }
    void SetVertMargin(int v);
    // Titles are drawn from the top of the chart, foot titles from the bottom.
    bool AtTop() const { return atTop_; }

    // Visible and (x, y) inside the box, edges included.
    bool Clicked(int x, int y) const;
    // Draws the box and its lines on the chart's canvas and, unless at a
    // custom position, takes its strip from the chart rectangle.
    void DrawTitle();

protected:
    TChartTitle(TCustomChart* chart, bool atTop);

private:
    TCustomChart* chart_;
    bool adjustFrame_ = true;
    TAlignment alignment_ = taCenter;
    std::unique_ptr<TStringList> text_;
    int vertMargin_ = 5;
    bool atTop_ = true;
};

// A title at the bottom: red italic text, the last line lowest.
class TChartFootTitle : public TChartTitle {
    QMX_DECLARE_CLASS(TChartFootTitle)
public:
    explicit TChartFootTitle(TCustomChart* chart = nullptr);
};

// The four walls of the chart box: back, left, bottom and right. In 3D they
// form the open box the series sit in; in 2D only the back wall is drawn, as
// the plot background. A wall is a framed shape with a thickness (Size), a
// partial extent (StartPosition..EndPosition percent) and optional
// blending; the chart (TCustomChart) draws them.

class TCustomChart;
class TBlendGuard;

class TCustomChartWall : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TCustomChartWall)
public:
    explicit TCustomChartWall(TCustomChart* chart = nullptr);
    // AutoHide, Dark3D, EndPosition, Size and StartPosition, then the shape.
    void Assign(const TPersistent& source) override;

    bool GetAutoHide() const { return autoHide_; }
    void SetAutoHide(bool v);
    bool GetDark3D() const { return dark3D_; }
    void SetDark3D(bool v);
    int GetEndPosition() const { return endPosition_; }
    void SetEndPosition(int v);
    int GetSize() const { return size_; }
    void SetSize(int v);
    int GetStartPosition() const { return startPosition_; }
    void SetStartPosition(int v);
    // The colour the stream does not write.
    TColor DefaultColor = clDefault;

    TCustomChart* Chart() const { return chart_; }

protected:
    void SetBoolean(bool& field, bool v);
    void SetInteger(int& field, int v);
    TCustomChart* chart_;

private:
    bool autoHide_ = false;
    bool dark3D_ = true;
    int endPosition_ = 100;
    int size_ = 0;
    int startPosition_ = 0;
};

class TChartWall : public TCustomChartWall {
    QMX_DECLARE_CLASS(TChartWall)
public:
    explicit TChartWall(TCustomChart* chart = nullptr);

    // Whether cube faces at the sides are darkened: not for a clear or
    // bitmap brush, nor without Dark3D.
    bool DarkSides() const;
    // The wall's vertical extent on the chart: from the top of the chart
    // rectangle (moved down by StartPosition percent) to its bottom plus the
    // bottom wall (moved up by 100 - EndPosition percent).
    void CalcVerticalRange(int& top, int& bottom) const;
    // A blend over the wall's side at x, or nothing for a transparent wall
    // or one without Transparency.
    std::unique_ptr<TBlendGuard> BeginTransparency(int x, int bottom) const;
    // Applies the picture's filters to what shows through, then ends.
    void EndTransparency(std::unique_ptr<TBlendGuard> blend) const;
    // Walls in 3D, visible and not AutoHide: drawn again after the series
    // when they face the viewer.
    bool ShowsInFront() const;
};

class TChartBackWall : public TChartWall {
    QMX_DECLARE_CLASS(TChartBackWall)
public:
    explicit TChartBackWall(TCustomChart* chart = nullptr);
};

class TChartLeftWall : public TChartWall {
    QMX_DECLARE_CLASS(TChartLeftWall)
public:
    explicit TChartLeftWall(TCustomChart* chart = nullptr);
};

class TChartBottomWall : public TChartWall {
    QMX_DECLARE_CLASS(TChartBottomWall)
public:
    explicit TChartBottomWall(TCustomChart* chart = nullptr);
};

class TChartRightWall : public TChartWall {
    QMX_DECLARE_CLASS(TChartRightWall)
public:
    explicit TChartRightWall(TCustomChart* chart = nullptr);
};

// The four walls of a chart.
class TChartWalls : public TPersistent {
    QMX_DECLARE_CLASS(TChartWalls)
public:
    explicit TChartWalls(TCustomChart* chart = nullptr);
    ~TChartWalls() override;
    // Each wall from the source's.
    void Assign(const TPersistent& source) override;

    TChartBackWall& Back() const { return *back_; }
    TChartLeftWall& Left() const { return *left_; }
    TChartBottomWall& Bottom() const { return *bottom_; }
    TChartRightWall& Right() const { return *right_; }
    TCustomChart* Chart() const { return chart_; }
    // The same Size on the left, right, back and bottom walls.
    void SetSize(int v);

private:
    TCustomChart* chart_;
    std::unique_ptr<TChartBackWall> back_;
    std::unique_ptr<TChartLeftWall> left_;
    std::unique_ptr<TChartBottomWall> bottom_;
    std::unique_ptr<TChartRightWall> right_;
};

// The chart's legend: the framed box that lists the chart's series, the
// values of one series, the last value of each series or the series groups,
// one row each with a colour symbol, up to two text columns (parted by the
// column separator, code 6) and optionally a check box that switches its
// series on and off. It takes a strip at one side of the chart rectangle (or
// sits at a custom position), lays out a single column at the left or right
// or columns and rows at the top or bottom, and tells which row lies under a
// mouse point.
//
// The chart (TCustomChart) owns its legend and draws it from its
// DrawLegendAndTitles; the legend works on the axis panel's series list,
// canvas and chart rectangle, and reaches what only the chart has (its
// legend events, the symbol settings it hands to the series) through
// ILegendChart. Window thread only.

class TCustomChartLegend;
class TChartPen;
class TChartHiddenPen;
class TPlotGradient;

enum TLegendAlignment : uint8_t { laLeft, laRight, laTop, laBottom };
QMX_ENUM_NAMES(TLegendAlignment, "laLeft", "laRight", "laTop", "laBottom")
enum TLegendStyle : uint8_t { lsAuto, lsSeries, lsValues, lsLastValues, lsSeriesGroups };
QMX_ENUM_NAMES(TLegendStyle, "lsAuto", "lsSeries", "lsValues", "lsLastValues", "lsSeriesGroups")
enum TCheckBoxesStyle : uint8_t { cbsCheck, cbsRadio };
QMX_ENUM_NAMES(TCheckBoxesStyle, "cbsCheck", "cbsRadio")
enum TLegendSymbolPosition : uint8_t { spLeft, spRight };
QMX_ENUM_NAMES(TLegendSymbolPosition, "spLeft", "spRight")
enum TLegendSymbolSize : uint8_t { lcsPercent, lcsPixels };
QMX_ENUM_NAMES(TLegendSymbolSize, "lcsPercent", "lcsPixels")

// Raised by a refused legend setting.
class LegendException : public Exception {
public:
    using Exception::Exception;
};

// What the legend needs of the chart beyond the axis panel; TCustomChart
// implements it.
class ILegendChart {
public:
    // The legend's text of item index by its current style, as the chart's
    // OnGetLegendText leaves it.
    virtual std::string FormattedLegendText(const TCustomChartLegend& legend, int index) = 0;
    // OnGetLegendRect: may move the placed box.
    virtual void GetLegendRect(TRect& rect) = 0;
    // OnGetLegendPos: may move the text and symbol of item index.
    virtual void GetLegendPos(int index, int& x, int& y, int& symbolX) = 0;
    // The background and pen the legend hands over for the series' symbols
    // (clDefault and nullptr: none).
    virtual void SetLegendSymbolBackColor(TColor color) = 0;
    virtual void SetLegendSymbolPen(const TChartPen* pen) = 0;
    // The chart rectangle changed: its width, height and centre follow.
    virtual void ChartRectChanged() = 0;

protected:
    ~ILegendChart() = default;
};

// Draws the symbol of a row instead of the series (series nullptr for a
// row without one).
using TSymbolDrawEvent = TEvent<void(TObject& sender, TChartSeries* series, int valueIndex, const TRect& r)>;

// The colour symbol of each legend row: width, pen, gradient, shadow and
// emboss; also the chart's default symbol.
class TLegendSymbol : public TPersistent {
    QMX_DECLARE_CLASS(TLegendSymbol)
public:
    explicit TLegendSymbol(TCustomChartLegend* legend = nullptr);
    ~TLegendSymbol() override;
    void Assign(const TPersistent& source) override;

    bool GetContinuous() const { return continuous_; }
    void SetContinuous(bool v) { Store(continuous_, v); }
    bool GetDefaultPen() const { return defaultPen_; }
    void SetDefaultPen(bool v) { Store(defaultPen_, v); }
    TPlotEmboss& Emboss() const { return *emboss_; }
    void SetEmboss(const TPlotEmboss* v);
    TPlotGradient& Gradient() const { return *gradient_; }
    void SetGradient(const TPlotGradient* v);
    TChartPen& Pen() const { return *pen_; }
    void SetPen(const TChartPen* v);
    TLegendSymbolPosition GetPosition() const { return position_; }
    void SetPosition(TLegendSymbolPosition v) { Store(position_, v); }
    TPlotShadow& Shadow() const { return *shadow_; }
    void SetShadow(const TPlotShadow* v);
    bool GetSquared() const { return squared_; }
    void SetSquared(bool v) { Store(squared_, v); }
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v) { Store(visible_, v); }
    int GetWidth() const { return width_; }
    void SetWidth(int v);
    TLegendSymbolSize GetWidthUnits() const { return widthUnits_; }
    void SetWidthUnits(TLegendSymbolSize v) { Store(widthUnits_, v); }
    TSymbolDrawEvent OnDraw;

    // Width of the symbol area beside text of width w: 0 when hidden, the
    // row height - 5 when squared, else Width pixels or percent of w.
    int CalcWidth(int w) const;
    // The symbol in r filled with color on the chart's canvas.
    void Draw(TColor color, const TRect& r);

private:
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            Changed();
        }
    }
    void Changed();

    TCustomChartLegend* legend_;
    bool continuous_ = false;
    bool defaultPen_ = true;
    std::unique_ptr<TPlotGradient> gradient_;
    std::unique_ptr<TPlotEmboss> emboss_;
    std::unique_ptr<TChartPen> pen_;
    TLegendSymbolPosition position_ = spLeft;
    std::unique_ptr<TPlotShadow> shadow_;
    bool squared_ = false;
    bool visible_ = true;
    int width_ = 20;
    TLegendSymbolSize widthUnits_ = lcsPercent;
};

// The optional title box at the top of the legend.
class TLegendTitle : public TPlotShape {
    QMX_DECLARE_CLASS(TLegendTitle)
public:
    explicit TLegendTitle(TCustomPlotPanel* panel = nullptr);
    ~TLegendTitle() override;
    void Assign(const TPersistent& source) override;

    TStringList& Text() const { return *text_; }
    void SetText(const TStrings* v);
    TAlignment GetTextAlignment() const { return textAlignment_; }
    void SetTextAlignment(TAlignment v);

    // Measured on the panel's canvas in the title font.
    int CalcHeight();
    int CalcWidth();
    // The title box inside the legend box r.
    TRect BoundsIn(const TRect& r) const;
    // Box and lines in BoxBounds.
    void DrawText();

private:
    std::unique_ptr<TStringList> text_;
    TAlignment textAlignment_ = taLeftJustify;
};

// What the legend drew for one row (or what the user wants drawn there).
class TLegendItem : public TPersistent {
    QMX_DECLARE_CLASS(TLegendItem)
public:
    explicit TLegendItem(TCustomChartLegend* legend = nullptr) : legend_(legend) {}

    unsigned Align = 0;
    int Left = 0;
    int Top = 0;
    TRect SymbolRect;
    int GetAlign() const { return static_cast<int>(Align); }
    void SetAlign(int v) { Align = static_cast<unsigned>(v); }
    int GetLeft() const { return Left; }
    int GetTop() const { return Top; }
    const std::string& GetText() const { return text_; }
    const std::string& GetText2() const { return text2_; }
    // A different text makes the legend's items custom and repaints.
    void SetText(const std::string& v);
    void SetText2(const std::string& v);

private:
    friend class TCustomChartLegend;
    void Take(std::string& field, const std::string& v);
    TCustomChartLegend* legend_;
    std::string text_, text2_;
};

// The legend's rows by value index; entries are made on first access.
class TLegendItems {
public:
    explicit TLegendItems(TCustomChartLegend* legend = nullptr) : legend_(legend) {}
    // Grows the list up to index and creates the entry when missing.
    TLegendItem& Item(int index);
    // nullptr beyond the list or for a missing entry.
    TLegendItem* Existing(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    // Empties the list and repaints the chart.
    void Clear();
    // Empties the list quietly (before a drawing).
    void ClearItems() { items_.clear(); }
    // The entries give the rows their texts and places.
    bool Custom = false;

private:
    TCustomChartLegend* legend_;
    std::vector<std::unique_ptr<TLegendItem>> items_;
};

// The two text columns of one row (chart_legend_p.h).
struct TLegendItemText;

class TCustomChartLegend : public TPlotCustomShapePosition {
    QMX_DECLARE_CLASS(TCustomChartLegend)
public:
    // chart: the panel whose series it lists; extras: the chart's legend
    // services (nullptr: the chart's own when it offers them, else none).
    explicit TCustomChartLegend(TCustomAxisPanel* chart = nullptr, ILegendChart* extras = nullptr);
    ~TCustomChartLegend() override;
    void Assign(const TPersistent& source) override;

    TCustomAxisPanel* Chart() const { return chart_; }

    // ---- settings ----
    TLegendAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TLegendAlignment v) { Store(alignment_, v); }
    bool GetCheckBoxes() const { return checkBoxes_; }
    void SetCheckBoxes(bool v) { ChangeBool(checkBoxes_, v); }
    TCheckBoxesStyle GetCheckBoxesStyle() const { return checkBoxesStyle_; }
    // cbsRadio leaves only the first active legend series active.
    void SetCheckBoxesStyle(TCheckBoxesStyle v);
    // The symbol's width.
    int GetColorWidth() const { return symbol_->GetWidth(); }
    void SetColorWidth(int v) { symbol_->SetWidth(v); }
    bool GetCurrentPage() const { return currentPage_; }
    void SetCurrentPage(bool v) { ChangeBool(currentPage_, v); }
    TChartHiddenPen& DividingLines() const { return *dividingLines_; }
    void SetDividingLines(const TChartHiddenPen* v);
    int GetFirstValue() const { return firstValue_; }
    // LegendException "First Legend Value must be > 0" below 0 (0 itself is
    // taken), the value kept.
    void SetFirstValue(int v);
    bool GetFontSeriesColor() const { return fontSeriesColor_; }
    void SetFontSeriesColor(bool v) { ChangeBool(fontSeriesColor_, v); }
    int GetHorizMargin() const { return horizMargin_; }
    void SetHorizMargin(int v) { ChangeInt(horizMargin_, v); }
    bool GetInverted() const { return inverted_; }
    void SetInverted(bool v) { ChangeBool(inverted_, v); }
    TLegendItems& Items() { return items_; }
    int GetLeftPercent() const { return leftPercent_; }
    void SetLeftPercent(int v) { ChangeInt(leftPercent_, v); }
    TLegendStyle GetLegendStyle() const { return legendStyle_; }
    void SetLegendStyle(TLegendStyle v);
    int GetMaxNumRows() const { return maxNumRows_; }
    void SetMaxNumRows(int v) { ChangeInt(maxNumRows_, v); }
    TPlotUnits GetPositionUnits() const { return positionUnits_; }
    void SetPositionUnits(TPlotUnits v) { Store(positionUnits_, v); }
    bool GetResizeChart() const { return resizeChart_; }
    void SetResizeChart(bool v) { ChangeBool(resizeChart_, v); }
    TChartSeries* GetShownSeries() const { return shownSeries_; }
    void SetShownSeries(TChartSeries* v) { Store(shownSeries_, v); }
    TLegendSymbol& Symbol() const { return *symbol_; }
    void SetSymbol(const TLegendSymbol* v);
    TLegendTextStyle GetTextStyle() const { return textStyle_; }
    void SetTextStyle(TLegendTextStyle v) { Store(textStyle_, v); }
    int GetTextSymbolGap() const { return textSymbolGap_; }
    void SetTextSymbolGap(int v) { textSymbolGap_ = v; }
    TLegendTitle& Title() const { return *title_; }
    void SetTitle(const TLegendTitle* v);
    int GetTopPos() const { return topPos_; }
    void SetTopPos(int v) { ChangeInt(topPos_, v); }
    int GetTopPercent() const { return topPercent_; }
    void SetTopPercent(int v) { ChangeInt(topPercent_, v); }
    int GetVertMargin() const { return vertMargin_; }
    void SetVertMargin(int v) { ChangeInt(vertMargin_, v); }
    int GetVertSpacing() const { return vertSpacing_; }
    void SetVertSpacing(int v) { ChangeInt(vertSpacing_, v); }

    // ---- the last layout ----
    int SymbolAreaWidth = 0;
    int LastValue = -1;
    int TotalItems = 0;
    bool TitleShown = false;
    int NumCols = 0, NumRows = 0;
    int ColumnWidths[2] = {0, 0};
    // Where the rows start and how tall they are (FirstRowY, LineHeight).
    int FirstRowY() const;
    int LineHeight() const { return lineHeight_; }

    // ---- queries ----
    // lsAuto becomes lsSeries with check boxes or more than one active
    // series, else lsValues.
    void ResolveStyle();
    TLegendStyle ResolvedStyle() const;
    // The style in force (lsAuto resolved) since the last resolution.
    TLegendStyle CurrentStyle() const { return currentStyle_; }
    bool CheckBoxesShown() const { return checkBoxes_ && currentStyle_ != lsValues; }
    // Visible, and check boxes shown or an active series.
    bool ShouldDraw() const;
    bool AlignedLeftOrRight() const { return alignment_ == laLeft || alignment_ == laRight; }
    // The series a values legend lists.
    TChartSeries* ValuesSeries() const;
    // The text of item index by the current style (before the chart's
    // event).
    std::string ItemText(int index) const;
    // Row height on the canvas in the legend font.
    int ItemHeight();
    // The value index of the row under (x, y), -1 for none.
    int ItemAtPoint(int x, int y);
    // The click on the check box of item index; false when there is none.
    bool ClickCheckBox(int index);

    // ---- drawing ----
    // Lays out, draws and takes the strip from the chart rectangle (hides
    // the plain box drawing of the shape).
    void Draw();

private:
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            Changed();
        }
    }
    void ChangeBool(bool& field, bool v);
    void ChangeInt(int& field, int v);

    // Layout and drawing steps.
    int CountItems() const;
    std::string FormattedText(int index);
    void CollectTexts();
    int CalcColumnWidths();
    int FitCount(int start, int size) const;
    void CalcHeight();
    void PlaceVertical();
    void PlaceHorizontal();
    int VerticalWidth();
    void SetItemPositions(int x);
    void DrawItems();
    void DrawItem(int valueIndex, int k);
    void DrawSymbolOf(int valueIndex, const TRect& r);
    void DrawDividingLine(int k, int y, int colOffset);
    void ResizeChartRect();
    int RowAt(int y) const;
    bool IsRightAligned(int column) const;
    TChartSeries* LegendSeries(int n) const;

    ILegendChart* Extras();

    TCustomAxisPanel* chart_;
    ILegendChart* extras_;
    TLegendStyle currentStyle_ = lsAuto;

    TLegendAlignment alignment_ = laRight;
    bool checkBoxes_ = false;
    TCheckBoxesStyle checkBoxesStyle_ = cbsCheck;
    bool currentPage_ = true;
    std::unique_ptr<TChartHiddenPen> dividingLines_;
    int firstValue_ = 0;
    bool fontSeriesColor_ = false;
    int horizMargin_ = 0;
    bool inverted_ = false;
    TLegendItems items_;
    int leftPercent_ = 0;
    TLegendStyle legendStyle_ = lsAuto;
    int maxNumRows_ = 0;
    TPlotUnits positionUnits_ = muPixels;
    bool resizeChart_ = true;
    TChartSeries* shownSeries_ = nullptr;
    std::unique_ptr<TLegendSymbol> symbol_;
    TLegendTextStyle textStyle_ = ltsLeftValue;
    int textSymbolGap_ = 2;
    std::unique_ptr<TLegendTitle> title_;
    int topPos_ = 10;
    int topPercent_ = 0;
    int vertMargin_ = 0;
    int vertSpacing_ = 0;

    // Per layout.
    std::vector<TLegendItemText> texts_;
    int textWidth_ = 0;
    int lineHeight_ = 0;
    int spaceWidth_ = 0;
    int margin_ = 0;
    int frameWidth_ = 0;
    int titleHeight_ = 0;
    int checkBoxX_ = 0;
    int textX_ = 0;
    int symbolX_ = 0;
};

// The legend as the chart publishes it.
class TChartLegend : public TCustomChartLegend {
    QMX_DECLARE_CLASS(TChartLegend)
public:
    using TCustomChartLegend::TCustomChartLegend;
};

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

class TEditorOptions;
class TChartEngineContext;
class TChartTexts;
class TCustomChart;
class TChartMouse;
struct TClickedPart;

// What undo zoom gives back to the axes, one entry an axis (chart_p.h).
struct TSavedAxisScale;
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

// A chart copied to the clipboard as a picture for other programs: drawn on
// white, whatever colours the page shows it in. Window thread.

// Sets the chart's colour and its title's colour to white, puts an enhanced
// metafile of the whole chart on the clipboard of the chart's library and
// restores both colours; they are restored on failure too. False when the
// library has no clipboard or drawing or the clipboard fails.
bool CopyChartToClipboard(TCustomChart& chart);

// The chart filled from datasets: a series whose DataSource is a dataset (or
// a data source over one) takes its points from the dataset's fields, named
// by its value lists' ValueSource, its XLabelsSource and its ColorSource.
// Names may carry a word between two "#" before the field name: in
// XLabelsSource a date group ("#MONTH#Date") or a label order ("#SORTDES#Name"),
// in the mandatory list's ValueSource a summary per label ("#SUM#Amount");
// ";" separates several value fields. Field names are only looked up among
// the dataset's fields.
//
//   TCustomDBChart chart(form, &library);
//   series->YValues().SetValueSource("#SUM#Amount");
//   series->SetXLabelsSource("#MONTH#Date");
//   series->SetDataSource(&table);   // filled now and whenever table opens
//
// The chart watches every dataset it fills from: opening or changing one
// refills its series, closing it empties them, and RefreshSeconds re-reads
// them on a timer. While a fill runs the screen shows the hourglass,
// repainting is off and the dataset's controls are disabled; all of it
// comes back on every path. Window thread only.

class TDataSet;
class TTimer;
class TScreen;
class TCustomDBChart;
class TListOfDataSources;
struct TDBChartSeriesEntry;

// The dataset chart's error ("Refresh Interval must be between 0 and 60").
class DBChartException : public ChartException {
public:
    using ChartException::ChartException;
};

using TProcessRecordEvent = TEvent<void(TCustomDBChart& sender, TDataSet& dataSet)>;

class TCustomDBChart : public TCustomChart {
    QMX_DECLARE_CLASS(TCustomDBChart)
public:
    explicit TCustomDBChart(TComponent* owner, const TChartCanvasLibrary* library = nullptr,
                            const TEditorOptions* options = nullptr);
    ~TCustomDBChart() override;

    bool RefreshOnChange = true;
    bool ShowGlassCursor = true;
    TProcessRecordEvent OnProcessRecord;
    // How dates and numbers become labels; nullptr: the locale's.
    const TFormatSettings* FormatSettings = nullptr;
    // The screen whose cursor shows the hourglass; nullptr: the screen of
    // the application the chart belongs to (none: no cursor change).
    TScreen* GlassScreen = nullptr;

    int GetRefreshSeconds() const { return refreshSeconds_; }
    // DBChartException "Refresh Interval must be between 0 and 60" outside
    // 0..60 (the value stays); else stores it and resets the timer.
    void SetRefreshSeconds(int seconds);
    // The refresh timer, nullptr until first needed.
    TTimer* RefreshTimer() const { return timer_; }

    // Watches dataSet (nothing when it is watched already).
    void AddDataSet(TDataSet& dataSet, bool boundThroughSource);
    // Fills the series of dataSet (only series when given); nothing while
    // a fill runs or when the dataset is closed.
    void RefreshDataSet(TDataSet& dataSet, TChartSeries* series = nullptr);
    // RefreshDataSet for every watched dataset.
    void RefreshData();
    const TListOfDataSources& DataSourcesList() const { return *watched_; }
    bool Filling() const { return filling_; }

    // The dataset a series is bound to (directly or through a data
    // source), nullptr for other series.
    static TDataSet* DataSetOf(const TChartSeries& series);
    // The field names of series' dataset, one by one (from its fields when
    // it has any, else from its definitions after updating them); false
    // for a series not bound to a dataset.
    bool EnumDataSetFields(const TChartSeries& series, const std::function<void(const std::string&)>& proc);

    // ---- the axis panel's data-source hooks ----
    // ChartException "Series.ParentChart is not myself!" for a series of
    // another chart; a series of a dataset is emptied, the dataset watched
    // and (RefreshOnChange) refilled; others go to the base.
    void RefreshSeriesSource(TChartSeries& series) override;
    // Datasets and data sources besides what the base accepts.
    bool IsValidDataSource(TChartSeries& series, TComponent& source) override;
    // A dataset leaving a series' sources: its watched entry goes.
    void DataSourceRemoved(TChartSeries& series, TComponent& source) override;

    void Assign(const TPersistent& source) override;

private:
    void DataAvailable(TDataSet& dataSet);
    void DataSetClosed(TDataSet& dataSet);
    void TimerTick();
    TDBChartSeriesEntry MakeEntry(TChartSeries& series, TDataSet& dataSet, bool direct);
    void AddRecordPoints(TDBChartSeriesEntry& entry, bool wholeDataSet);
    void AddOnePoint(TDBChartSeriesEntry& entry, const std::string& label, double value, double other, TColor color);
    const TFormatSettings& Settings() const;
    TScreen* CursorScreen() const;

    // The datasets the chart watches, one data source over each.
    std::unique_ptr<TListOfDataSources> watched_;
    TTimer* timer_ = nullptr;
    int refreshSeconds_ = 0;
    bool filling_ = false;
};

}  // namespace qmx
