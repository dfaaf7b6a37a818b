// The base of every chart series: the point store and the one path by which
// points enter it. A series owns its value lists (X first, Y second, further
// columns as the series type adds them), an optional per-point colour list
// and the sparse point labels, and tells the series that take their data from
// it (its dependants) what changed. It owns its marks (series_marks.h),
// whose positions and items follow deleted points. Drawing and axes come with
// the series types and the axis panel. Window thread only.
//
// Point indexes of the public operations are checked and raise
// ChartException; the engine's inner loops read the lists' Values().
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "charts/engine/chart_errors.h"
#include "charts/engine/labels_list.h"
#include "charts/engine/series_marks.h"
#include "charts/engine/series_parent.h"
#include "charts/engine/value_list.h"
#include "platform/components/component.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

// Which changes of a source a dependant follows (SourceEvents).
enum class TSourceEvent : int { Delete = 1, ValueChanged = 2, Add = 4, Clear = 8 };
inline constexpr int kAllSourceEvents = 15;

class TChartAxis;
class TStream;
struct TStoredMarkPosition;

class TChartSeries : public TComponent, public IChartValueListOwner {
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
    // The chart's calls when the series joins and leaves it.
    virtual void Added();
    virtual void Removed();
    // Invalidates the chart, when there is one.
    void Repaint() override;

    // ---- published settings ----
    bool GetActive() const { return active_; }
    void SetActive(bool v);
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& v);
    bool GetColorEachPoint() const { return colorEachPoint_; }
    void SetColorEachPoint(bool v);
    // The stored colour: clDefault until one is set.
    TColor GetStoredSeriesColor() const { return seriesColor_; }
    // The colour the series draws with: its own, else the chart's choice.
    TColor GetSeriesColor() const { return seriesColor_ == clDefault ? defaultColor_ : seriesColor_; }
    // A colour equal to the chart's choice while none is stored stays unstored.
    void SetSeriesColor(TColor color);
    TColor DefaultColor() const { return defaultColor_; }
    void SetDefaultColor(TColor color);
    // Set of TSourceEvent bits.
    int GetSourceEvents() const { return sourceEvents_; }
    void SetSourceEvents(int v) { sourceEvents_ = v & kAllSourceEvents; }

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
    // The new point's index, -1 when OnBeforeAdd refused it.
    virtual int AddPointXY(double x, double y, const std::string& label = {}, TColor color = clDefault);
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
    double XValueAt(int index) const { return xValues_->GetValueAt(index); }
    double YValueAt(int index) const { return yValues_->GetValueAt(index); }
    double MandatoryValueAt(int index) const { return mandatory_->GetValueAt(index); }
    double LargestXValue() const { return xValues_->LargestValue(); }
    double SmallestXValue() const { return xValues_->SmallestValue(); }
    double LargestYValue() const { return yValues_->LargestValue(); }
    double SmallestYValue() const { return yValues_->SmallestValue(); }
    // Label of a point, empty when it has none.
    std::string GetPointLabel(int index) const;
    void SetPointLabel(int index, const std::string& text);
    const TLabelsList& Labels() const { return labels_; }

    // ---- colours ----
    // Per-point colours, absent while no point has a colour of its own.
    bool HasColorList() const { return colorList_ != nullptr; }
    TColor GetStoredPointColor(int index) const;
    void SetStoredPointColor(int index, TColor color);
    // The point's own colour, else the series colour, else (ColorEachPoint)
    // the palette's.
    TColor PointColor(int index) const;
    bool IsNullPoint(int index) const { return PointColor(index) == clNone; }

    // ---- deleting ----
    // ChartException "Series Delete: ValueIndex %d out of bounds (0 to %d)."
    // for an index outside 0..Count-1.
    void DeletePoint(int index);
    // Nothing when start >= Count or nothing remains to delete; a negative
    // start raises as DeletePoint does. removeGap renumbers OtherValueList.
    void DeletePoints(int start, int quantity, bool removeGap = false);
    virtual void ClearPoints();
    int FirstVisibleIndex = -1;
    int LastVisibleIndex = -1;

    // ---- updates and dependants ----
    // Nest; while suspended, additions are not announced and dependants are
    // not told; the outermost EndPointUpdate announces NotifyDataChanged once.
    void BeginPointUpdate() { ++updateCount_; }
    void EndPointUpdate();
    int UpdateCount() const { return updateCount_; }
    // Dependants copy everything (code DataReplaced) and the chart hears of
    // changed data. Call after changing values in place.
    void NotifyDataChanged();
    void NotifyDependents(TDependentsNotify code, int index) override;
    // The series that take their data from this one, in order.
    const std::vector<TChartSeries*>& LinkedSeries() const { return linkedSeries_; }
    // Makes dependant follow this series (once); both sides forget the link
    // when either goes.
    void AddLinkedSeries(TChartSeries& dependant);
    void RemoveLinkedSeries(TChartSeries& dependant);

    // ---- the value lists' owner ----
    void SwapValueIndex(int a, int b) override;
    void CheckDataSource() override;
    IDialogService* LoadDialogs() override;

    // ---- the "Data" stream (series_data.h) ----
    // The points were entered by code or read from a stream, not taken from
    // a source: they are stored with the series.
    bool HasOwnPoints = true;
    // Set by the chart-file writer to store the points whatever their origin.
    bool SaveDataForced = false;
    // False for types whose X values mean nothing (pie): never stored.
    bool XValuesMatter = true;
    void DefineProperties(TFiler& filer) override;
    void WriteData(TStream& stream, std::string_view codePage = kDefaultAnsiCodePage);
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

    // ---- events ----
    // May change the mark text of a point; an empty text is no mark.
    TEvent<void(TChartSeries&, int, std::string&)> OnGetMarkText;
    TEvent<bool(TChartSeries&)> OnBeforeAdd;
    TEvent<void(TChartSeries&, int)> OnAfterAdd;
    TEvent<void(TChartSeries&)> OnClearValues;

    // What a dependant does when its source changes; the copying comes with
    // the data sources.
    virtual void CopyPoint(TChartSeries& source, int index);
    virtual void CopyAllPointsOf(TChartSeries& source);
    virtual void SourcePointDeleted(TChartSeries& source, int index);

    // ==== what the axis panel calls while it draws (panel block) ====
    // Stand-ins with the plain behaviour of a series without a type; the
    // series drawing replaces them.
    // Axes the series is drawn against (resolved by the chart).
    TChartAxis* HorizAxisRef = nullptr;
    TChartAxis* VertAxisRef = nullptr;
    // The "both axes" choices: every horizontal (vertical) axis is used.
    bool HorizAxisBoth = false;
    bool VertAxisBoth = false;
    // A hidden helper series some types create for themselves.
    bool Internal = false;
    bool ShowInLegend = true;
    // Depth slot: -1 automatic; ZOrderIndex is the automatic slot.
    int DepthSlot = -1;
    int ZOrderIndex = 0;
    // Own depth in pixels, -1 for one slot.
    int Depth = -1;
    int DepthStart = 0;
    int DepthMiddle = 0;
    int DepthEnd = 0;
    virtual bool UsesAxes() const { return true; }
    virtual bool UsesAxis(const TChartAxis& axis) const;
    // Whether the series runs its X (alongX) or Y values along axis.
    bool AttachedAlong(const TChartAxis& axis, bool alongX) const;
    // Extra pixels the series needs at the axis ends.
    virtual void GetHorizMargins(int& left, int& right) { left = right = 0; }
    virtual void GetVertMargins(int& top, int& bottom) { top = bottom = 0; }
    virtual void BeforeChartDraw() {}
    virtual void CalcVisiblePointRange();
    virtual void DrawVisiblePoints();
    virtual void DrawPoint(int index) {}
    virtual void DrawAllMarks() {}
    virtual int MaxMarkWidth() { return 0; }
    virtual void AssignZOrder();
    virtual void ComputeDepthRange();
    int EffectiveZOrder() const { return DepthSlot == -1 ? ZOrderIndex : DepthSlot; }
    virtual bool SharesZOrder() const;
    bool FirstInDepthSlot() const;
    virtual bool ValuesDrawnForward() const;
    virtual bool SeriesDrawnForward() const;
    virtual void FireBeforeDrawValues() {}
    virtual void FireAfterDrawValues() {}
    virtual bool CheckMouseOver(int x, int y) { return false; }
    virtual double SmallestZValue() const { return EffectiveZOrder(); }
    virtual double LargestZValue() const { return EffectiveZOrder(); }
    // Title, else "Series" and the 1-based place in the chart's list.
    std::string SeriesTitleOrName() const;
    // ==== end of the panel block ====

protected:
    // Adds a further column (index 2 on); series types call it in their
    // constructors.
    TChartValueList& AddValueList(const std::string& name);
    // Makes XValues mandatory (horizontal series types).
    void SetHorizontalLayout();
    void NotifyValueAdded(int index);

private:
    void ClearPointData();
    [[noreturn]] void RaiseDeleteIndex(int index) const;
    void Unlink();

    TChartValueLists lists_;
    TChartValueList* xValues_;
    TChartValueList* yValues_;
    TChartValueList* mandatory_;
    TChartValueList* other_;
    bool yIsMandatory_ = true;
    TLabelsList labels_;
    std::unique_ptr<TSeriesMarks> marks_;
    std::unique_ptr<std::vector<TColor>> colorList_;
    ISeriesParentChart* parentChart_ = nullptr;
    std::vector<TChartSeries*> linkedSeries_;   // dependants
    std::vector<TChartSeries*> sourceSeries_;   // series this one follows
    bool active_ = true;
    std::string title_;
    bool colorEachPoint_ = false;
    TColor seriesColor_ = clDefault;
    TColor defaultColor_ = clDefault;
    int sourceEvents_ = kAllSourceEvents;
    int updateCount_ = 0;
    bool destroying_ = false;
};

}  // namespace qmx
