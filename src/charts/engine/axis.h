// The scale of one chart axis: its range (automatic from the series or fixed),
// pixel offsets at the ends, logarithmic and inverted scales, the conversions
// between values and pixels, and the label step. The drawing pass (ticks,
// grid, labels) comes with the axis panel. An axis reaches the chart that owns
// it only through IAxisPanel, so its logic is tested with a small test panel.
// Window thread only.
//
// Every value-to-pixel conversion saturates: a value far outside the range,
// an infinity or a huge scale gives the nearest representable pixel instead of
// an undefined integer conversion, and NaN maps to the pixel of the axis'
// minimum end.
#pragma once

#include <string>
#include <vector>

#include "charts/engine/chart_errors.h"
#include "platform/graphics/graphics.h"
#include "platform/rtl/object.h"

namespace qmx {

class TChartAxis;

// Raised by the axis setters; the property keeps its value.
class AxisException : public ChartException { public: using ChartException::ChartException; };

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
    // Pixels the label of value takes along the axis (the panel formats and
    // measures it).
    virtual int LabelExtentAlong(const TChartAxis& axis, double value) const = 0;
    virtual TRect PlotRect() const = 0;
    // The 3D depth of the chart in pixels.
    virtual int DepthPixels() const = 0;
    // The axes' fast-calculation switch: linear conversions without the
    // ±32767 clamp.
    virtual bool FastAxisCalculation() const = 0;

protected:
    ~IAxisPanel() = default;
};

// The next larger value of the 1-2-5 series: 1 → 2, 2 → 5, 5 → 10, 9.99 → 10,
// 0.05 → 0.1. Zero, negatives, NaN and infinities give 1.
double NextNiceStep(double x);

// The pixel a value takes; values outside what an int holds saturate.
int SaturatedRound(double x);

class TChartAxis : public TPersistent {
    QMX_DECLARE_CLASS(TChartAxis)
public:
    // Largest pixel coordinate the linear conversions give (either sign).
    static constexpr int kPixelLimit = 32767;

    // panel: the owning chart (nullptr: a free-standing axis, for tests of
    // the pure scale). horizontal: bottom, top and custom horizontal axes.
    // custom: an axis beyond the six standard ones (it streams Horizontal).
    TChartAxis(IAxisPanel* panel, bool horizontal, bool custom = false);
    ~TChartAxis() override = default;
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
    // The offset rectangle of MinimumOffset and MaximumOffset (exchanged when
    // Inverted) that ApplyPixelOffsets takes during drawing.
    TRect OffsetRect() const;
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
    std::vector<double> LogarithmicLabelValues();
    static constexpr int kMaxLabels = 10000;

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

    // ==== what the axis panel sets and reads (panel block) ====
    // Until the axis drawing lands: the setting, the pass' verdict and the
    // canvas group name.
    bool Visible = true;
    bool DrawnVisible = false;
    std::string EntityName;
    // ==== end of the panel block ====

private:
    using TPixelFunc = int (TChartAxis::*)(double) const;
    template <class V>
    void ChangeField(V& field, const V& v) {
        if (field == v) return;
        field = v;
        Repaint();
    }
    void Repaint();
    bool Reading() const { return panel_ && panel_->ReadingAxes(); }
    double DateTimeLabelStep(int maxLabels) const;
    double NumericLabelStep(int maxLabels) const;
    double GrowStep(double s) const;
    int MinEndPixel() const;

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
};

}  // namespace qmx
