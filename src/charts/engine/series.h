// The base of every chart series: the point store and the one path by which
// points enter it. A series owns its value lists (X first, Y second, further
// columns as the series type adds them), an optional per-point colour list
// and the sparse point labels, and tells the series that take their data from
// it (its dependants) what changed. It owns its marks (series_marks.h),
// whose positions and items follow deleted points, and the pen and brush its
// type draws with. It chooses its two axes among the chart's, converts
// between values and pixels through them, finds the points the chart
// rectangle shows, takes a depth slot in the 3D box and gives the legend its
// texts and symbols; the point shapes come with the series types
// (DrawPoint). Window thread only.
//
// Point indexes of the public operations are checked and raise
// ChartException; the engine's inner loops read the lists' Values().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart_errors.h"
#include "charts/engine/series_lists.h"
#include "charts/engine/series_marks.h"
#include "charts/engine/series_parent.h"
#include "charts/engine/value_list.h"
#include "platform/components/component.h"
#include "platform/controls/controls.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

// Which changes of a source a dependant follows (SourceEvents).
enum class TSourceEvent : int { Delete = 1, ValueChanged = 2, Add = 4, Clear = 8 };
inline constexpr int kAllSourceEvents = 15;

class TChartAxis;
class TChartRandom;
class TLabelsList;
enum class TDependentsNotify : int;
class TPlotFunction;
class TReader;
class TStream;
class TWriter;
struct TStoredMarkPosition;

// Which of the chart's horizontal and vertical axes a series runs along.
// The "both" choices draw against the bottom (left) axis and count as using
// the other one too.
enum THorizAxis : uint8_t { aTopAxis, aBottomAxis, aBothHorizAxis, aCustomHorizAxis };
QMX_ENUM_NAMES(THorizAxis, "aTopAxis", "aBottomAxis", "aBothHorizAxis", "aCustomHorizAxis")
enum TVertAxis : uint8_t { aLeftAxis, aRightAxis, aBothVertAxis, aCustomVertAxis };
QMX_ENUM_NAMES(TVertAxis, "aLeftAxis", "aRightAxis", "aBothVertAxis", "aCustomVertAxis")

// What one legend row of a point shows; the column separator (code 6) parts
// the two columns.
enum TLegendTextStyle : uint8_t {
    ltsPlain,
    ltsLeftValue,
    ltsRightValue,
    ltsLeftPercent,
    ltsRightPercent,
    ltsXValue,
    ltsValue,
    ltsPercent,
    ltsXAndValue,
    ltsXAndPercent
};
QMX_ENUM_NAMES(TLegendTextStyle, "ltsPlain", "ltsLeftValue", "ltsRightValue", "ltsLeftPercent", "ltsRightPercent",
               "ltsXValue", "ltsValue", "ltsPercent", "ltsXAndValue", "ltsXAndPercent")

// The two separators of chart texts: lines, and the legend's two columns.
inline constexpr char kLineSeparator = '\r';
inline constexpr char kColumnSeparator = '\x06';

// The six editor flags of a series ("Style" in the stream): bits 0 to 5.
inline constexpr int kSeriesStyleMask = 0x3F;

class TChartSeries : public TComponent, public IDataSourcesOwner {
    QMX_DECLARE_CLASS(TChartSeries)
public:
    explicit TChartSeries(TComponent* owner);
    ~TChartSeries() override;
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;

    // ---- the chart ----
    ISeriesParentChart* ParentChart() const { return parentChart_; }
    // Leaves the old chart and joins the new one (nullptr: none).
    void SetParentChart(ISeriesParentChart* chart);

    // ---- the chart as the series' parent in the form stream ----
    // A series is streamed nested in its chart and joins the chart it is
    // read into.
    bool HasParent() const override { return true; }
    // The chart's component; nullptr without a chart.
    TComponent* GetParentComponent() const override;
    // Joins parent when it is a chart; anything else leaves the series where
    // it is.
    void SetParentComponent(TComponent* parent) override;
    // ---- end of the stream parent ----

    // The chart's calls when the series joins and leaves it.
    virtual void Added();
    virtual void Removed();
    // Invalidates the chart, when there is one.
    virtual void Repaint();
    // The pen or brush changed: repaints.
    virtual void StyleChanged();
    // The class of the editor page of the series type; none here.
    virtual std::string EditorClassName() const { return {}; }
    // Either series' class inherits from the other's.
    bool IsSameKind(const TChartSeries& other) const;
    // Extra pixels the series needs at the ends of its axes (pointers).
    virtual void GetHorizMargins(int& left, int& right);
    virtual void GetVertMargins(int& top, int& bottom);
    // Called by the chart for every active series before a drawing pass.
    virtual void BeforeChartDraw() {}

    // ---- published settings ----
    bool GetActive() const { return active_; }
    // Virtual: the circled series hold the chart's 3D options while active.
    virtual void SetActive(bool v);
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& v);
    bool GetColorEachPoint() const { return colorEachPoint_; }
    // Virtual: the point series makes its pointer follow each point's colour.
    virtual void SetColorEachPoint(bool v);
    // The stored colour: clDefault until one is set.
    TColor GetStoredSeriesColor() const { return seriesColor_; }
    // The colour the series draws with: its own, else the chart's choice.
    TColor GetSeriesColor() const { return seriesColor_ == clDefault ? defaultColor_ : seriesColor_; }
    // A colour equal to the chart's choice while none is stored stays unstored.
    // Series types that keep a pen in the series colour override it.
    virtual void SetSeriesColor(TColor color);
    TColor DefaultColor() const { return defaultColor_; }
    void SetDefaultColor(TColor color);
    // Set of TSourceEvent bits.
    int GetSourceEvents() const { return sourceEvents_; }
    void SetSourceEvents(int v) { sourceEvents_ = v & kAllSourceEvents; }
    TChartPen& Pen() const { return *pen_; }
    // Copies into the owned pen.
    virtual void SetPen(const TChartPen* v);
    TChartBrush& Brush() const { return *brush_; }
    void SetBrush(const TChartBrush* v);
    bool GetShowInLegend() const { return showInLegend_; }
    void SetShowInLegend(bool v) { SetBooleanField(showInLegend_, v); }
    bool GetShowInEditor() const { return showInEditor_; }
    void SetShowInEditor(bool v) { showInEditor_ = v; }
    const std::string& GetIdentifier() const { return identifier_; }
    void SetIdentifier(const std::string& v) { identifier_ = v; }
    // Bits 0 to 5 (kSeriesStyleMask); the editor alone reads them.
    int GetStyleFlags() const { return styleFlags_; }
    void SetStyleFlags(int v) { styleFlags_ = v & kSeriesStyleMask; }
    // Cursor over the series; crDefault (0) leaves the chart's.
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor v) { SetIntegerField(cursor_, v); }
    // Pixels of the series along the depth; -1: one depth slot.
    int GetDepth() const { return depth_; }
    void SetDepth(int v) { SetIntegerField(depth_, v); }
    // A fixed depth slot; -1: the next free one.
    int GetDepthSlot() const { return depthSlot_; }
    void SetDepthSlot(int v) { SetIntegerField(depthSlot_, v); }
    const std::string& GetValueFormat() const { return ValueFormat; }
    virtual void SetValueFormat(const std::string& v) { SetStringField(ValueFormat, v); }
    const std::string& GetPercentFormat() const { return PercentFormat; }
    void SetPercentFormat(const std::string& v) { SetStringField(PercentFormat, v); }
    bool ValueFormatStored() const { return ValueFormat != "#,##0.###"; }
    // Field names for a source that fills the series from records (the
    // point labels and colours); a change re-checks the data source.
    const std::string& GetXLabelsSource() const { return xLabelsSource_; }
    void SetXLabelsSource(const std::string& v);
    const std::string& GetColorSource() const { return colorSource_; }
    void SetColorSource(const std::string& v);
    bool PercentFormatStored() const { return PercentFormat != "##0.## %"; }

    // ---- axes ----
    THorizAxis GetHorizAxis() const { return horizAxis_; }
    // Forgets the custom axis unless the choice is aCustomHorizAxis or the
    // series is being read; re-resolves the axes.
    void SetHorizAxis(THorizAxis v);
    TVertAxis GetVertAxis() const { return vertAxis_; }
    void SetVertAxis(TVertAxis v);
    TChartAxis* GetCustomHorizAxis() const { return customHorizAxis_; }
    // The choice becomes aCustomHorizAxis, or aBottomAxis for nullptr.
    void SetCustomHorizAxis(TChartAxis* axis);
    TChartAxis* GetCustomVertAxis() const { return customVertAxis_; }
    // The choice becomes aCustomVertAxis, or aLeftAxis for nullptr.
    void SetCustomVertAxis(TChartAxis* axis);
    // The axes the choices resolve to on the chart; nullptr without one.
    TChartAxis* HorizAxisRef() const { return horizAxisRef_; }
    TChartAxis* VertAxisRef() const { return vertAxisRef_; }
    // The axis of the mandatory values.
    TChartAxis* ValueAxis() const { return yIsMandatory_ ? vertAxisRef_ : horizAxisRef_; }
    void ResolveAxes();
    // False for types drawn without axes (pie).
    virtual bool UsesAxes() const { return true; }
    virtual bool UsesAxis(const TChartAxis& axis) const;
    // The series runs its X values (alongX) or its Y values along axis: the
    // "both" choice of that direction, or the resolved axis.
    bool AttachedAlong(const TChartAxis& axis, bool alongX) const;
    virtual bool SupportsAxisZoom() const { return UsesAxes(); }
    // XValues for a horizontal axis the series uses, YValues for a vertical
    // one; nullptr for an axis it does not use.
    virtual TChartValueList* ValueListOfAxis(const TChartAxis& axis) const;

    // ---- value lists ----
    TChartValueList& XValues() const { return *xValues_; }
    TChartValueList& YValues() const { return *yValues_; }
    const TChartValueLists& AllValueLists() const { return lists_; }
    // YValues, or XValues for horizontal series.
    TChartValueList& MandatoryList() const { return *mandatory_; }
    TChartValueList& OtherValueList() const { return *other_; }
    bool YIsMandatory() const { return yIsMandatory_; }
    // The first further list (index 2 on) of this name ignoring case, else
    // MandatoryList.
    TChartValueList& ValueListByName(const std::string& name) const;

    // ---- adding points ----
    // The new point's index, -1 when OnBeforeAdd refused it. A type that
    // overrides it overrides AddPointsXY too.
    virtual int AddPointXY(double x, double y, const std::string& label = {}, TColor color = clDefault);
    // Inside an update bracket: what AddPointXY(x[i * stride], y[i * stride])
    // for i < n adds (no label, the default colour), with every run of
    // points that lands at the end copied into the value lists a column at
    // a time. Outside a bracket, or with OnBeforeAdd, point by point.
    virtual void AddPointsXY(const double* x, const double* y, size_t stride, int n);
    // The unattended coordinate is the count before the insertion.
    int AddValue(double value, const std::string& label = {}, TColor color = clDefault);
    int AddX(double value, const std::string& label = {}, TColor color = clDefault);
    int AddY(double value, const std::string& label = {}, TColor color = clDefault);
    // Null points: colour clNone; AddNullPoint's value is NullValue.
    int AddNullPoint(const std::string& label = {});
    int AddNullPointXY(double x, double y, const std::string& label = {});
    double NullValue = 0;

    // ---- reading points ----
    int PointCount() const { return xValues_->Count(); }
    // The points a values legend lists; a type that keeps some points out
    // of its legend (the pie's grouped points) counts fewer.
    virtual int GetPointCount() const { return PointCount(); }
    double XValueAt(int index) const { return xValues_->GetValueAt(index); }
    double YValueAt(int index) const { return yValues_->GetValueAt(index); }
    double MandatoryValueAt(int index) const { return mandatory_->GetValueAt(index); }
    // The extremes the axes take; series types may widen them.
    virtual double LargestXValue() const { return xValues_->LargestValue(); }
    virtual double SmallestXValue() const { return xValues_->SmallestValue(); }
    virtual double LargestYValue() const { return yValues_->LargestValue(); }
    virtual double SmallestYValue() const { return yValues_->SmallestValue(); }
    // Both the effective depth slot unless the series has Z values.
    virtual double LargestZValue() const { return EffectiveZOrder(); }
    virtual double SmallestZValue() const { return EffectiveZOrder(); }
    // Set by the 3D series types.
    bool HasZValues = false;
    // A hidden helper series a type creates for itself: no depth slot, not
    // listed for the user.
    bool Internal = false;
    // Label of a point, empty when it has none.
    std::string GetPointLabel(int index) const;
    void SetPointLabel(int index, const std::string& text);
    const TLabelsList& Labels() const { return *labels_; }
    // How far the point labels reach: labels beyond it are all empty.
    int LabelCount() const;
    // Per-point format objects; they go with deleted points and move with
    // swapped ones.
    TVisualsList& Visuals() { return visuals_; }
    const TVisualsList& Visuals() const { return visuals_; }

    // ---- colours ----
    // Per-point colours, absent while no point has a colour of its own.
    bool HasColorList() const { return colorList_ != nullptr; }
    TColor GetStoredPointColor(int index) const;
    void SetStoredPointColor(int index, TColor color);
    // The point's own colour, else the series colour, else (ColorEachPoint)
    // the palette's.
    virtual TColor PointColor(int index) const;
    bool IsNullPoint(int index) const { return PointColor(index) == clNone; }

    // ---- deleting ----
    // ChartException "Series Delete: ValueIndex %d out of bounds (0 to %d)."
    // for an index outside 0..Count-1.
    virtual void DeletePoint(int index);
    // Nothing when start >= Count or nothing remains to delete; a negative
    // start raises as DeletePoint does. removeGap renumbers OtherValueList.
    void DeletePoints(int start, int quantity, bool removeGap = false);
    virtual void ClearPoints();
    int FirstVisibleIndex = -1;
    int LastVisibleIndex = -1;
    // Compute the visible range from the axis; off: every point.
    bool SearchVisibleRange = true;
    // Line-like types keep the first point beyond the high edge.
    bool KeepEdgePoints = false;
    // False for types that need two points (line, area, fast line).
    bool SinglePointAllowed = true;

    // ---- updates and dependants ----
    // Nest; while suspended, additions are not announced and dependants are
    // not told; the outermost EndPointUpdate announces NotifyDataChanged once.
    void BeginPointUpdate() { ++updateCount_; }
    void EndPointUpdate();
    int UpdateCount() const { return updateCount_; }
    // Dependants copy everything (code DataReplaced) and the chart hears of
    // changed data. Call after changing values in place.
    void NotifyDataChanged();
    virtual void NotifyDependents(TDependentsNotify code, int index);
    // The series that take their data from this one, in order.
    const std::vector<TChartSeries*>& LinkedSeries() const { return linkedSeries_; }
    // Makes dependant follow this series (once); both sides forget the link
    // when either goes.
    void AddLinkedSeries(TChartSeries& dependant);
    void RemoveLinkedSeries(TChartSeries& dependant);

    // ---- what the value lists ask of their series ----
    // Exchanges points a and b in every value list (a list's sort moves
    // whole points).
    virtual void SwapValueIndex(int a, int b);
    // A value list's source setting changed.
    virtual void CheckDataSource();
    // Messages of stream reading; nullptr shows nothing.
    virtual IDialogService* LoadDialogs();

    // ---- the "Data" stream (series_data.h) ----
    // The points were entered by code or read from a stream, not taken from
    // a source: they are stored with the series.
    bool HasOwnPoints = true;
    // The operator chose to type the points in the editor: its data-source
    // tab opens on the points, not on random samples.
    bool ManualData = false;
    // Set by the chart-file writer to store the points whatever their origin.
    bool SaveDataForced = false;
    // Set by the chart-file writer to leave the points out, own ones too.
    bool DontSaveData = false;
    // False for types whose X values mean nothing (pie): never stored.
    bool XValuesMatter = true;
    void DefineProperties(TFiler& filer) override;
    virtual void WriteData(TStream& stream, std::string_view codePage = kDefaultAnsiCodePage);
    void ReadData(TStream& stream, std::string_view codePage = kDefaultAnsiCodePage);
    // The marks' custom positions as the stream keeps them.
    // StoredMarkPosition gives a point without one its default position
    // first; positions read are appended to the marks' list.
    virtual bool HasCustomMarkPositions() const;
    virtual TStoredMarkPosition StoredMarkPosition(int index);
    virtual void AppendMarkPosition(const TStoredMarkPosition& position);

    // ---- marks (series_marks.h) ----
    TSeriesMarks& Marks() const { return *marks_; }
    // FormatFloat masks of the mark and legend texts.
    std::string ValueFormat = "#,##0.###";
    std::string PercentFormat = "##0.## %";

    // ==== marks drawing (series_marks_draw.cpp) =============================================
    // The marks of FirstVisibleIndex..LastVisibleIndex: every DrawEvery-th
    // index counted from 0, not a null point, with a text and a visible
    // format; each inside a canvas entity named by its index when the canvas
    // records entities. One position record serves all points.
    virtual void DrawAllMarks();
    // Stores and paints the mark of point index in the point's colour.
    virtual void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position);
    // Measures text in item's font (zoomed as a 3D chart's ZoomText asks)
    // and places a box of that size, margins, symbol and frame over (x, y).
    void PrepareMarkPosition(TPlotCustomShape& item, const std::string& text, TSeriesMarkPosition& position, int y,
                             int x);
    // The widest mark text (marks' font) of the points whose mark format is
    // visible; 0 without any.
    int MaxMarkWidth();
    // ==== end of marks drawing ==============================================================

    // ---- events ----
    // May change the mark text of a point; an empty text is no mark.
    TEvent<void(TChartSeries&, int, std::string&)> OnGetMarkText;
    TEvent<bool(TChartSeries&)> OnBeforeAdd;
    TEvent<void(TChartSeries&, int)> OnAfterAdd;
    TEvent<void(TChartSeries&)> OnClearValues;
    TEvent<void(TChartSeries&)> BeforeDrawValues;
    TEvent<void(TChartSeries&)> AfterDrawValues;
    TEvent<void(TChartSeries&)> OnMouseEnter;
    TEvent<void(TChartSeries&)> OnMouseLeave;
    using TSeriesClick = TEvent<void(TChartSeries&, int, TMouseButton, TShiftState, int, int)>;
    TSeriesClick OnClick;
    TSeriesClick OnDblClick;

    // ==== data sources, functions, copying, sorting, sample values (series_sources.cpp) ====
    // The components the series takes its points from; entry 0 is DataSource.
    TDataSourcesList& DataSources() override { return dataSources_; }
    const TDataSourcesList& DataSources() const { return dataSources_; }
    TChartSeries& DataSourcesSeries() override { return *this; }
    TComponent* GetDataSource() const { return dataSources_.First(); }
    // nullptr removes the current source; else AddDataSource(source, true).
    void SetDataSource(TComponent* source);
    // Validates source and adds it; the index in DataSources, -1 when it is
    // listed already. ChartException "No valid DataSource: %s" when the
    // chart refuses it, "No ParentChart to validate DataSource" without a
    // chart for anything but another series the function accepts, "Circular
    // Series dependences are not allowed"; the series is then unchanged.
    // replace (not while reading): the other sources go first.
    int AddDataSource(TComponent* source, bool replace = false) override;
    // Appends without checks; -1 for nullptr.
    int InternalAddDataSource(TComponent* source);
    void RemoveDataSource(TComponent* source) override;
    // Another series that the function accepts.
    virtual bool IsValidSourceOf(const TComponent& source) const;
    // The function accepts source (true without one).
    virtual bool FunctionAcceptsSource(const TComponent& source) const;

    // The attached function, owned; nullptr without one.
    TPlotFunction* FunctionComponent() const { return function_; }
    // Frees the old function; the new one calculates the series' points.
    virtual void AttachFunction(TPlotFunction* function);
    // The function leaves without being freed (it is going, or moving).
    void ForgetFunction();

    // What a dependant does when its source changes.
    // The index of the copied point's values (X and Y exchanged between
    // series of different orientation; further lists 0 where the source has
    // none).
    virtual int CopyPointValues(TChartSeries& source, int index);
    // The values, colour and label.
    virtual void CopyPoint(TChartSeries& source, int index);
    // Every point again, or the function's points from source.
    virtual void CopyAllPointsOf(TChartSeries& source);
    virtual void SourcePointDeleted(TChartSeries& source, int index);
    // True for another series.
    virtual bool CanCopyFrom(const TComponent& source) const;

    // From another series: settings, format, function, and points or sources.
    void Assign(const TPersistent& source) override;
    // The format alone: list orders, date-time flags and value sources
    // (crossed between orientations), marks, colours, formats, axes.
    virtual void AssignFormat(const TChartSeries& source);

    // Sorts by the lists' orders; repaints when anything was sorted.
    virtual void SortByOrder();
    // Ordinal order of the labels (loNone: nothing); OtherValueList is
    // numbered 0..Count-1 afterwards.
    void SortByLabelText(TChartListOrder order);
    int CompareLabels(int a, int b, TChartListOrder order) const;

    // Points FillSampleValues(0) makes; 0: SamplePointCount.
    int DefaultSampleCount = 0;
    virtual int SamplePointCount() const { return 25; }
    // ChartException "FillSampleValues NumValues must be > 0" for a negative
    // count. The generator is reseeded from itself first.
    virtual void FillSampleValues(TChartRandom& random, int count = 0);
    // A random walk of count points within the chart's ranges (0..count-1
    // and 0..1000 without points on the chart).
    virtual void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory);
    // Where the random walk of count points runs: the chart's ranges on the
    // series' axes when any active series has points, else 0..count-1 (from
    // today for date-time X values) and 0..1000; StepX the X step between
    // points, DifY the height (cut to the Integer range). Series types with
    // samples of their own start from the same bounds.
    struct TSampleBounds {
        double MinX = 0;
        double StepX = 0;
        double MinY = 0;
        double DifY = 0;
    };
    TSampleBounds RandomSampleBounds(int count) const;

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    // ==== end of data sources ====

    // ---- drawing (series_draw.cpp) ----
    // FirstVisibleIndex and LastVisibleIndex from the axis' visible values:
    // binary search while the other list is known sorted, else the scans.
    // All points without SearchVisibleRange, without order or without axis;
    // the current page's points (PageIndexRange) when the chart pages.
    virtual void CalcVisiblePointRange();
    // The points of the chart's current page; -1, -1 without points.
    void PageIndexRange(int& first, int& last) const;
    // Draws upward unless the axis runs against the viewing direction.
    virtual bool ValuesDrawnForward() const;
    virtual bool SeriesDrawnForward() const;
    int FirstDrawnIndex() const { return ValuesDrawnForward() ? FirstVisibleIndex : LastVisibleIndex; }
    int LastDrawnIndex() const { return ValuesDrawnForward() ? LastVisibleIndex : FirstVisibleIndex; }
    // a..b-1 and a..b.
    static std::vector<int> IndexRangeOpen(int a, int b);
    static std::vector<int> IndexRangeClosed(int a, int b);
    // The chart's tools (1, 4), then BeforeDrawValues / AfterDrawValues.
    virtual void FireBeforeDrawValues();
    virtual void FireAfterDrawValues();
    // Every visible point through DrawPoint, each in a canvas entity named
    // by its index when the canvas records entities.
    virtual void DrawVisiblePoints();
    // One point; nothing here (the series types draw).
    virtual void DrawPoint(int index) {}
    virtual void DrawPointAgainstAxis(int index, int size, const TChartAxis& axis, double value0, double value1) {}
    virtual bool PointerHit(int index, int x, int y, int pointX, int pointY) { return false; }
    // Opens a canvas entity named by DisplayTitle.
    void BeginCanvasEntity();

    // ---- conversions; 0 without an axis ----
    virtual int ScreenXOfValue(double v) const;
    virtual int ScreenYOfValue(double v) const;
    virtual int ScreenXOfPoint(int index) const;
    virtual int ScreenYOfPoint(int index) const;
    virtual void ScreenPosOfPoint(int index, int& x, int& y) const;
    virtual double ValueAtScreenX(int pixel) const;
    virtual double ValueAtScreenY(int pixel) const;
    // Pixels of a value span along the axis; 0 for v <= 0.
    int XSizeInPixels(double v) const;
    int YSizeInPixels(double v) const;
    int ScreenOfMandatoryValue(double v) const { return yIsMandatory_ ? ScreenYOfValue(v) : ScreenXOfValue(v); }
    // The point lies in the chart rectangle, edges included.
    virtual bool PointInChartRect(int index) const;

    // ---- depth ----
    int ZOrderIndex = 0;
    // The series' band along the depth, from ComputeDepthRange.
    int DepthStart() const { return depthStart_; }
    int DepthMiddle() const { return depthMiddle_; }
    int DepthEnd() const { return depthEnd_; }
    // Takes the next automatic slot (3D) or raises the chart's counter to
    // the fixed DepthSlot.
    virtual void AssignZOrder();
    // DepthStart..DepthEnd of the slot; the marks sit at DepthMiddle.
    virtual void ComputeDepthRange();
    int EffectiveZOrder() const { return depthSlot_ == -1 ? ZOrderIndex : depthSlot_; }
    // Another active series of a depth-ordering chart has the same slot.
    virtual bool SharesZOrder() const;
    // Active, and no earlier active series of the chart has the same slot.
    bool FirstInDepthSlot() const;

    // ---- mouse ----
    bool MouseOver = false;
    virtual bool HasClickEvents() const { return static_cast<bool>(OnClick) || static_cast<bool>(OnDblClick); }
    // Tracks entering and leaving the series; true while over a point.
    bool CheckMouseOver(int x, int y);
    // The point under (x, y); -1 here.
    virtual int PointIndexAt(int x, int y) { return -1; }

    // ---- legend ----
    virtual int LegendIndexToValueIndex(int index) const { return index; }
    virtual std::string LegendItemText(int index, TLegendTextStyle style) const;
    virtual TColor LegendItemColor(int index) const { return PointColor(index); }
    // index -1: the series itself.
    virtual void DrawLegendItem(int index, const TRect& r);
    virtual void DrawLegendSymbol(int index, const TRect& r);
    virtual void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) {}
    // Title, else "Series" and the 1-based place in the chart; empty
    // without a chart.
    std::string DisplayTitle() const;

    // ---- gallery ----
    // The thumbnail look of the type gallery (the four sample points come
    // with the sample values).
    virtual void SetupAsGalleryThumbnail(bool coloredPalette, int index);
    using TGallerySubTypeCallback = std::function<void(const std::string& name)>;
    virtual void AddGallerySubTypes(const TGallerySubTypeCallback& add) { add("Normal"); }
    virtual void ApplyGallerySubType(int index) {}

protected:
    // Form reading is over: the custom axes read by index and the sources
    // read by name are resolved.
    void Loaded() override;
    // The attached function or a source going away.
    void Notification(TComponent* component, TOperation operation) override;
    // The setter family: store a differing value, then repaint.
    void SetBooleanField(bool& field, bool v);
    void SetColorField(TColor& field, TColor v);
    void SetIntegerField(int& field, int v);
    void SetDoubleField(double& field, double v);
    void SetStringField(std::string& field, const std::string& v);

    // Adds a further column (index 2 on); series types call it in their
    // constructors.
    TChartValueList& AddValueList(const std::string& name);
    // Makes XValues mandatory (horizontal series types).
    void SetHorizontalLayout();
    // OnAfterAdd, the dependants, and a repaint when active; a series type
    // may draw the new point itself instead of repainting.
    virtual void NotifyValueAdded(int index);

    // The depth band of one point, for the types whose points lie at depths
    // of their own (ComputeDepthRange sets it once per series).
    void SetDepthRange(int start, int middle, int end) {
        depthStart_ = start;
        depthMiddle_ = middle;
        depthEnd_ = end;
    }

private:
    void ClearPointData();
    void ResolveDataSourceNames();
    void ReadCustomAxis(TReader& reader, bool horizontal);
    void WriteCustomAxis(TWriter& writer, bool horizontal) const;
    int CustomAxisIndex(const TChartAxis* axis) const;
    void ApplyCustomAxisIndex(int index, bool horizontal);
    void ApplyPendingCustomAxes();
    [[noreturn]] void RaiseDeleteIndex(int index) const;
    void Unlink();

    // The value lists reach the series through it; declared before them so
    // it outlives them.
    class ValueListLink;
    std::unique_ptr<ValueListLink> valueListLink_;
    TChartValueLists lists_;
    TChartValueList* xValues_;
    TChartValueList* yValues_;
    TChartValueList* mandatory_;
    TChartValueList* other_;
    bool yIsMandatory_ = true;
    std::unique_ptr<TLabelsList> labels_;
    TVisualsList visuals_{*this};
    std::unique_ptr<TSeriesMarks> marks_;
    std::unique_ptr<std::vector<TColor>> colorList_;
    ISeriesParentChart* parentChart_ = nullptr;
    std::vector<TChartSeries*> linkedSeries_;  // dependants
    std::vector<TChartSeries*> sourceSeries_;  // series this one follows
    TDataSourcesList dataSources_{*this};
    // Source names read from "DataSources", resolved when reading ends.
    std::vector<std::string> dataSourceNames_;
    TPlotFunction* function_ = nullptr;
    bool active_ = true;
    std::string title_;
    bool colorEachPoint_ = false;
    std::string xLabelsSource_;
    std::string colorSource_;
    TColor seriesColor_ = clDefault;
    TColor defaultColor_ = clDefault;
    int sourceEvents_ = kAllSourceEvents;
    int updateCount_ = 0;
    bool destroying_ = false;
    std::unique_ptr<TChartPen> pen_;
    std::unique_ptr<TChartBrush> brush_;
    bool showInLegend_ = true;
    bool showInEditor_ = true;
    std::string identifier_;
    int styleFlags_ = 0;
    TCursor cursor_ = crDefault;
    int depth_ = -1;
    int depthSlot_ = -1;
    THorizAxis horizAxis_ = aBottomAxis;
    TVertAxis vertAxis_ = aLeftAxis;
    int depthStart_ = 0;
    int depthMiddle_ = 0;
    int depthEnd_ = 0;
    TChartAxis* customHorizAxis_ = nullptr;
    TChartAxis* customVertAxis_ = nullptr;
    TChartAxis* horizAxisRef_ = nullptr;
    TChartAxis* vertAxisRef_ = nullptr;
    // Custom axis indexes read before the series knew its chart (-1: none).
    int pendingCustomHorizAxis_ = -1;
    int pendingCustomVertAxis_ = -1;
};

// The title with column separators as blanks, or DisplayTitle when empty.
std::string SeriesTitleOrName(const TChartSeries& series);

}  // namespace qmx
