// The series face of the chart engine: what pages, reports and the editor
// use of a series that is not its type. It holds, in this order: the
// engine's error class; the value lists (a series' columns of numbers); what
// a series needs of its chart (ISeriesParentChart); the engine's small lists
// (per-point visuals, tools, data sources, the chart's series list); the
// marks; the point shapes (TSeriesPointer) and the marks' callout; the series
// base TChartSeries; series groups; the stored point data; and filling many
// points at once. The series types are in series_types.h, the chart in
// chart.h. Window thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/canvas/panel.h"
#include "platform/components/component.h"
#include "platform/controls/controls.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/graphics.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

// The chart engine's error class: every failure the engine reports to its
// callers (an index out of range, a refused setting) is a ChartException
// with a fixed English text.

class ChartException : public Exception {
public:
    using Exception::Exception;
};

// One column of numbers of a series: the X values, the Y values, or a column
// a series type adds (Z values, bar ends, arrow ends). Every point of a
// series has one value in each of its lists at the same index; the series
// inserts into all of them and hears of in-place changes through
// IChartValueListOwner. TChartValueLists owns the lists of one series, X
// first, Y second. Window thread only, like every chart object.
//
// Appending in order costs one comparison and no move: the storage grows
// geometrically (nothing reads the capacity) and an append at the end keeps
// the cached statistics current in the same summation order as a full
// recomputation; any other change recomputes them on the next read. The list
// also knows in O(1) per change whether its values are non-decreasing and
// free of NaN, so the visible index range of a sorted list is found by binary
// search instead of the linear scans.
//
// The public accessors check their indexes and raise ChartException; inner
// loops of the engine read Values() unchecked.

class IChartValueListOwner;
class TReader;

enum TChartListOrder : uint8_t { loNone, loAscending, loDescending };
QMX_ENUM_NAMES(TChartListOrder, "loNone", "loAscending", "loDescending")

// Indexes of the first and last visible point; -1, -1 when none is visible.
struct TVisibleIndexRange {
    int First = -1;
    int Last = -1;
    bool operator==(const TVisibleIndexRange&) const = default;
};

// std::allocator whose construction without arguments leaves a double as it
// finds it: a resize ahead of a bulk copy does not first write zeros over
// the room the copy fills.
template <class T>
struct TUnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TUnfilledAllocator<U>;
    };
    TUnfilledAllocator() = default;
    template <class U>
    TUnfilledAllocator(const TUnfilledAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};

class TChartValueList : public TPersistent {
    QMX_DECLARE_CLASS(TChartValueList)
public:
    // owner: the series (nullptr: a free-standing list). The series hands
    // the list to its TChartValueLists.
    TChartValueList(IChartValueListOwner* owner, std::string name);
    ~TChartValueList() override = default;
    TChartValueList(const TChartValueList&) = delete;
    TChartValueList& operator=(const TChartValueList&) = delete;

    IChartValueListOwner* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(values_.size()); }

    // The value the next AddValueSorted or the series' insertion stores.
    double PendingValue = 0;

    // ---- published settings ----
    bool GetDateTime() const { return dateTime_; }
    void SetDateTime(bool v);  // the owner repaints on a change
    void SetDateTimeDefault(bool v);  // DateTime and its stream default together
    bool DefaultDateTime() const { return defaultDateTime_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& v) { name_ = v; }
    TChartListOrder GetOrder() const { return order_; }
    void SetOrder(TChartListOrder v) { order_ = v; }
    const std::string& GetValueSource() const { return valueSource_; }
    void SetValueSource(const std::string& v);  // the owner re-checks its source on a change

    // Order, DateTime and ValueSource of another value list; not the values.
    void Assign(const TPersistent& source) override;
    // The stream-only "Multiplier" of earlier versions, read and ignored.
    void DefineProperties(TFiler& filer) override;

    // ---- changing the column ----
    // Empties the list and releases its storage.
    virtual void ClearAll();
    // Room for count values without a further allocation; a series about to
    // take a known number of points reserves it in each of its lists.
    void Reserve(int count) { values_.reserve(count > 0 ? static_cast<size_t>(count) : 0); }
    // PendingValue := value, then AddValueSorted; the index it now stands at.
    virtual int AddValue(double value);
    // Inserts PendingValue where Order puts it: appended when the list has no
    // order or the value is in order, otherwise behind every equal value.
    int AddValueSorted();
    // How many of values[i * stride], i < n, AddValueSorted would each
    // store at the end when they were added in turn: all of them without an
    // Order, else up to the first one its Order puts before an earlier value.
    int AppendablePrefix(const double* values, size_t stride, int n) const;
    // Appends values[i * stride], i < n, at the end in that order, whatever
    // Order says (AppendablePrefix has checked them), exactly as n appends
    // one at a time: the statistics, KnownNonDecreasing and ChangeCount (up
    // by n) end the same. The storage keeps its geometric growth.
    void AppendValues(const double* values, size_t stride, int n);
    // The pairs (x[i * stride], y[i * stride]), i < n, appended to xs and ys
    // in one pass over them, up to the first x that xs's Order puts before an
    // earlier value (the AppendablePrefix of the x values); how many. Each
    // list ends as AppendValues of its part would leave it. xs and ys are two
    // lists; x and y may point into them.
    static int AppendValuePairs(TChartValueList& xs, TChartValueList& ys, const double* x, const double* y,
                                size_t stride, int n);
    // index in 0..Count.
    virtual void InsertValue(int index, double value);
    // index in 0..Count-1.
    virtual void DeleteValue(int index);
    // start in 0..Count; quantity is cut to Count - start, nothing when <= 0.
    void DeleteRange(int start, int quantity);
    // Overwrites one value (no re-sort, no repaint); dependants hear
    // ValueChanged with the index.
    void SetValueAt(int index, double value);
    // The same without telling the dependants.
    void StoreValueAt(int index, double value);
    // value i := i; dependants hear ValueChanged with index 0.
    void FillWithIndices();
    // Swaps two values; dependants hear ValueChanged with index1.
    void Exchange(int index1, int index2);
    // Sorts by Order, moving whole points through the owner's
    // SwapValueIndex (its own values without an owner); nothing for loNone.
    void Sort();
    // Left rotation by one (the first value goes to the end); the cached
    // statistics stay, since the values are the same.
    void Rotate();

    // ---- reading ----
    double GetValueAt(int index) const;
    double operator[](int index) const { return GetValueAt(index); }
    // Count > 0.
    double FirstValue() const;
    double LastValue() const;
    // The column, unchecked, for the engine's inner loops.
    std::span<const double> Values() const { return values_; }

    // The extremes of a list known to be non-decreasing are read from its
    // ends without the full pass (the sums keep waiting for their read).
    double LargestValue() const {
        if (modified_ && sorted_) return SortedLargest();
        Recalc();
        return maxValue_;
    }
    double SmallestValue() const {
        if (modified_ && sorted_) return values_.empty() ? 0 : values_.front();
        Recalc();
        return minValue_;
    }
    double SumOfValues() const {
        Recalc();
        return total_;
    }
    double SumOfAbsValues() const {
        Recalc();
        return absoluteTotal_;
    }
    double GetRange() const { return LargestValue() - SmallestValue(); }
    // The statistics are out of date (recomputed on the next read).
    bool Modified() const { return modified_; }
    // Goes up with every change of the values (never down): a drawing keeps
    // what it built from the column while the number stays the same.
    std::uint64_t ChangeCount() const { return changeCount_; }
    // Takes delta off the current sum of magnitudes until the next change
    // recomputes it (a pie's grouped values, counted once in its other
    // slice).
    void DiscountAbsValues(double delta) {
        Recalc();
        absoluteTotal_ -= delta;
    }

    // First index with exactly this value, -1 when none; LocateInRange
    // searches first..last (cut to the list), -1 when last < first.
    int Locate(double value) const;
    int LocateInRange(int first, int last, double value) const;
    // -1, 0, 1 by the two values (less, equal, greater), negated for
    // loDescending.
    int CompareValues(int index1, int index2) const;

    // ---- visible range ----
    // True while the values are known to be non-decreasing and free of NaN:
    // kept by comparing neighbours on appends, inserts and SetValueAt;
    // Exchange, Rotate and NaN clear it; FillWithIndices and an ascending
    // Sort set it.
    bool KnownNonDecreasing() const { return sorted_; }
    // The points between two axis values: First is the first index whose
    // value the low bound does not exceed (-1, -1 when there is none); Last is
    // Count-1 when the last value does not exceed the high bound, otherwise
    // the first index from First on whose value the high bound does not
    // exceed, and then, unless keepEdgePoints, stepped back over values above
    // the high bound. Binary search while KnownNonDecreasing, else the scans.
    TVisibleIndexRange VisibleIndexRange(double low, double high, bool keepEdgePoints) const;
    // The same by the linear scans from the start, whatever the values.
    TVisibleIndexRange ScanVisibleIndexRange(double low, double high, bool keepEdgePoints) const;

private:
    void CheckIndex(int index, int count) const;
    void Changed() {
        modified_ = true;
        ++changeCount_;
    }
    void Notify(int index);
    void Append(double value);
    void GrowFor(int n);
    void InsertAt(int index, double value);
    void Recalc() const;
    double SortedLargest() const;
    void RunStatistics(size_t first);
    void ReadMultiplier(TReader& reader);

    IChartValueListOwner* owner_;
    std::string name_;
    std::vector<double, TUnfilledAllocator<double>> values_;
    bool dateTime_ = false;
    bool defaultDateTime_ = false;
    TChartListOrder order_ = loNone;
    std::string valueSource_;
    bool sorted_ = true;
    std::uint64_t changeCount_ = 0;
    mutable bool modified_ = true;
    mutable double maxValue_ = 0;
    mutable double minValue_ = 0;
    mutable double total_ = 0;
    mutable double absoluteTotal_ = 0;
};

// The value lists of one series in creation order: 0 the X list, 1 the Y
// list, further lists as the series type creates them. Owns them.
class TChartValueLists {
public:
    TChartValueLists() = default;
    TChartValueLists(const TChartValueLists&) = delete;
    TChartValueLists& operator=(const TChartValueLists&) = delete;

    // Appends a list; a reference to it.
    template <class L>
    L& Add(std::unique_ptr<L> list) {
        L& ref = *list;
        lists_.push_back(std::move(list));
        return ref;
    }
    int Count() const { return static_cast<int>(lists_.size()); }
    // ChartException when out of range.
    TChartValueList& GetList(int index) const;
    TChartValueList& operator[](int index) const { return GetList(index); }
    // Frees every list.
    void Clear() { lists_.clear(); }

private:
    std::vector<std::unique_ptr<TChartValueList>> lists_;
};

// What a series needs of the chart it belongs to: repainting, the chart's
// list of series, the palette, the broadcast of series events to the chart's
// listeners and the refresh of a series from its source; for drawing, the
// axes a series chooses from, the canvas and chart rectangle, the 3D and
// depth-slot state of the current pass, the paging, the cursor and the
// legend's symbol settings. The axis panel implements it; tests use small
// charts that record what they are told. Window thread only.

class IDialogService;
class TCanvas3D;
class TChartAxis;
class TChartBrush;
class TChartPen;
class TChartRandom;
class TChartSeries;
class TComponent;
class TCustomPlotPanel;
class TPlotFunction;

// Series events a chart announces to its listeners.
enum class TChartSeriesEvent : int {
    Added = 0,
    Removed = 1,
    TitleChanged = 2,
    ColorChanged = 3,
    Exchanged = 4,
    ActiveChanged = 5,
    DataChanged = 6,
};

class ISeriesParentChart {
public:
    // The chart draws again at the next paint.
    virtual void Invalidate() = 0;
    // The chart's series in drawing order.
    virtual const std::vector<TChartSeries*>& SeriesList() const = 0;
    // Appends a series whose ParentChart is already this chart (it has been
    // told Added); the chart announces TChartSeriesEvent::Added and repaints.
    virtual void AddSeries(TChartSeries& series) = 0;
    // Takes a series out of the list; the chart announces Removed and repaints.
    virtual void RemoveSeries(TChartSeries& series) = 0;
    // Tells the chart's listeners of a change of one series.
    virtual void BroadcastSeriesEvent(TChartSeries& series, TChartSeriesEvent event) = 0;
    // Colour of point index of a series that colours each point.
    virtual TColor PaletteColorFor(int index) const = 0;
    // The first palette colour no other series of the chart uses.
    virtual TColor FreeSeriesColor() const = 0;
    // Re-reads a series from its data source.
    virtual void RefreshSeriesSource(TChartSeries& series) = 0;
    // ---- data sources (defaults in series_sources.cpp) ----
    // The series accepts source (another series its function takes), or it
    // is a series source that can serve this chart.
    virtual bool IsValidDataSource(TChartSeries& series, TComponent& source);
    // ChartException "Circular Series dependences are not allowed" when
    // source already takes its points from dest, directly or through others.
    virtual void CheckOtherSeries(TChartSeries& dest, TChartSeries* source);
    // A component left series' sources while series still had a current
    // one: a series source bound to series lets it go.
    virtual void DataSourceRemoved(TChartSeries& series, TComponent& source);
    // Where messages shown while reading a stream go; nullptr shows nothing.
    virtual IDialogService* LoadDialogs() = 0;

    // ---- engine services ----
    // The random numbers sample values draw from; nullptr: the series uses
    // its own.
    virtual TChartRandom* SampleRandom() const { return nullptr; }
    // The program installed a smoothing function (smoothed lines).
    virtual bool HasSmoothingFunction() const { return false; }
    // A new smoothing function owned by the chart; only when
    // HasSmoothingFunction.
    virtual TPlotFunction* NewSmoothingFunction(bool interpolate, int factor) {
        (void)interpolate;
        (void)factor;
        return nullptr;
    }

    // ---- marks ----
    // The panel the series' marks, callouts and symbols draw on (its canvas,
    // 3D view and options, drawing bounds); nullptr: marks draw nothing.
    virtual TCustomPlotPanel* ChartPanel() = 0;

    // ---- axes ----
    // The four standard axes a series can choose from.
    virtual TChartAxis& BottomAxis() const = 0;
    virtual TChartAxis& TopAxis() const = 0;
    virtual TChartAxis& LeftAxis() const = 0;
    virtual TChartAxis& RightAxis() const = 0;
    // The chart's custom axes, in collection order.
    virtual int CustomAxisCount() const = 0;
    virtual TChartAxis& CustomAxisAt(int index) const = 0;

    // ---- drawing ----
    // The canvas the pass draws on.
    virtual TCanvas3D& ChartCanvas() const = 0;
    // The chart rectangle the axes span (the panel's PlotRect).
    virtual TRect GetPlotRect() const = 0;
    virtual bool GetView3D() const = 0;
    // The chart gives its series depth slots (SeriesDepthOrder).
    virtual bool GetSeriesDepthOrder() const = 0;
    // The highest depth slot handed out in this pass; series taking an
    // automatic slot raise it.
    virtual int GetLastDepthSlot() const = 0;
    virtual void SetLastDepthSlot(int slot) = 0;
    // Depth of one slot in pixels.
    virtual int GetSlotDepthPixels() const = 0;
    // The 3D box is seen from behind in this pass (ViewedFromLeft).
    virtual bool GetViewedFromLeft() const = 0;
    // Off while the chart is read or drawn: setters then do not repaint.
    virtual bool GetRepaintEnabled() const = 0;
    virtual void SetRepaintEnabled(bool enabled) = 0;
    // Tells the active tools bound to series of a drawing step of series
    // (1 before its values, 4 after them).
    virtual void NotifySeriesTools(TChartSeries& series, int code) = 0;

    // ---- paging ----
    // Points per page, 0 or less: no paging.
    virtual int GetMaxPointsPerPage() const = 0;
    // The page shown, counted from 1.
    virtual int CurrentPage() const = 0;

    // ---- cursor ----
    virtual TCursor GetChartCursor() const = 0;
    virtual void SetChartCursor(TCursor cursor) = 0;
    // The cursor the chart had before a series changed it.
    virtual TCursor GetSavedCursor() const = 0;

    // ---- legend symbols ----
    // The chart's own colour (behind a symbol whose background is clDefault).
    virtual TColor GetChartColor() const = 0;
    // The symbol background the legend hands to the chart while it draws its
    // items; clDefault: none.
    virtual TColor GetLegendSymbolBackColor() const = 0;
    // The symbol pen the legend hands to the chart likewise; nullptr: none.
    virtual const TChartPen* GetLegendSymbolPen() const = 0;
    // The canvas brush for a fill colour of a brush over a background.
    virtual void SetBrushCanvas(TColor fill, const TChartBrush& brush, TColor background) = 0;
    // The default legend symbol in r with the canvas' brush colour.
    virtual void DrawLegendSymbolAt(const TRect& r) = 0;

    // ---- texts ----
    // The legend's text of point index of series (empty for index -1), as
    // the marks of style smsLegend show it.
    virtual std::string LegendTextOf(const TChartSeries& series, int index) const = 0;
    // The widest of the lines of text (split at CR) on the chart canvas;
    // lines gets their number (0 for an empty text, a trailing CR adds none).
    virtual int MultiLineTextWidth(const std::string& text, int& lines, bool html) const = 0;

    // ==== what the line series ask of the chart (lines block) ====
    // Vertical 3D shift of one depth slot in pixels; equal to the slot's
    // depth unless the view is orthogonal with another ratio.
    virtual int GetSlotDepthRise() const { return GetSlotDepthPixels(); }
    // ==== end of the lines block ====

protected:
    ~ISeriesParentChart() = default;
};

// The small lists the chart engine keeps its collections in: a series'
// per-point visual objects and data sources, the series of a chart (with the
// chart's series groups), the chart's axes, and its tools and animations.
// Each is a list of object references; which entries a list owns is said
// with the list. Window thread only.
//
// This header uses the series and axes only by reference, so the series
// header may include it for its own lists.

class IDialogService;
class TCanvas3D;
class TChartAxis;
class TChartBrush;
class TChartPen;
class TChartSeries;
class TSeriesGroup;
class TSeriesGroups;
class TStrings;

// ---- per-point visual objects ----------------------------------------------------------------
// Where a per-point object draws: a screen rectangle, the chart's height
// (screen Y turned upward) and the depth range from its back to its front.
struct TVisualBlock {
    TRect Rect;
    int BaseHeight = 0;
    int ZBack = 0;
    int ZFront = 0;
};

// A per-point format object. None is made by this program; series types that
// draw them hand them their block and colours, and the object draws itself
// in place of the point.
class TSeriesPointVisual : public TPersistent {
    QMX_DECLARE_CLASS(TSeriesPointVisual)
public:
    explicit TSeriesPointVisual(TComponent* owner) : owner_(owner) {}
    // The series' visuals list owns the objects whose owner is its series.
    TComponent* Owner() const { return owner_; }
    // A disabled template makes no per-point copies.
    bool Enabled = true;
    void Assign(const TPersistent& source) override;

    // The block from a screen rectangle, the chart's height and a depth range.
    virtual void SetBlockFromRect(const TRect& rect, int baseHeight, int zBack, int zFront) {
        block_ = {rect, baseHeight, zBack, zFront};
    }
    const TVisualBlock& Block() const { return block_; }
    // Draws the object in its block with the series' pen, brush,
    // transparency and colour; nothing here.
    virtual void Draw(TCanvas3D& /*canvas*/, const TChartPen& /*pen*/, const TChartBrush& /*brush*/,
                      int /*transparency*/, TColor /*color*/) {}

private:
    TComponent* owner_;
    TVisualBlock block_;
};

// One entry per point index, sparse; missing entries are none. The list owns
// the entries whose owner is its series and the copies it made of the
// template.
class TVisualsList {
public:
    explicit TVisualsList(TChartSeries& series) : series_(series) {}
    ~TVisualsList() { Clear(); }
    TVisualsList(const TVisualsList&) = delete;
    TVisualsList& operator=(const TVisualsList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    // Not owned; copies of it fill missing entries on reading.
    TSeriesPointVisual* Template() const { return template_; }
    void SetTemplate(TSeriesPointVisual* visual) { template_ = visual; }

    // The entry; a missing one (also beyond the list) becomes a copy of an
    // enabled template when there is one, else nullptr. Negative indexes
    // have no entry.
    TSeriesPointVisual* GetItem(int index);
    // The entry without making one from the template.
    TSeriesPointVisual* Existing(int index) const;
    // Frees the old entry when the series owns it. A visual extends the list
    // up to index; nullptr clears the entry when index lies within the list.
    // The series repaints. EListError for a negative index.
    void SetItem(int index, TSeriesPointVisual* visual);
    // Frees an owned entry and removes it; EListError outside the list.
    void DeleteItem(int index);
    // Removes the entries start..start+quantity-1 that lie within the list.
    void DeleteItems(int start, int quantity);
    // Swaps two entries, extending the list to reach both.
    void Exchange(int a, int b);
    // Frees the owned entries and empties the list.
    void Clear();

private:
    struct Entry {
        TSeriesPointVisual* Visual = nullptr;
        bool Owned = false;
    };
    static void Release(Entry& e);
    void Store(int index, TSeriesPointVisual* visual, bool owned);

    TChartSeries& series_;
    TSeriesPointVisual* template_ = nullptr;
    std::vector<Entry> items_;
};

// ---- data sources ---------------------------------------------------------------------------
class TDataSourcesList;

// What a data-source list needs of the series that holds it: its validated
// adding and its answer to a source leaving.
class IDataSourcesOwner {
public:
    virtual TChartSeries& DataSourcesSeries() = 0;
    virtual TDataSourcesList& DataSources() = 0;
    // Validates source and adds it (replace: the other sources go first);
    // the index in the list, -1 when it was listed already.
    virtual int AddDataSource(TComponent* source, bool replace) = 0;
    // The series' removal of a source (clearing the list when it is the
    // current one); the list also calls it after an entry has left.
    virtual void RemoveDataSource(TComponent* source) = 0;

protected:
    ~IDataSourcesOwner() = default;
};

// The components a series takes its points from, in order; entry 0 is the
// series' DataSource. Entries are not owned.
class TDataSourcesList {
public:
    explicit TDataSourcesList(IDataSourcesOwner& owner) : owner_(owner) {}
    // Drops the entries without telling the series (it is going away).
    ~TDataSourcesList() = default;
    TDataSourcesList(const TDataSourcesList&) = delete;
    TDataSourcesList& operator=(const TDataSourcesList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    TComponent* Get(int index) const;  // EListError out of range
    TComponent* operator[](int index) const { return Get(index); }
    // The series' DataSource: entry 0, or nullptr.
    TComponent* First() const { return items_.empty() ? nullptr : items_.front(); }
    int IndexOf(const TComponent* source) const;
    // Appends without checks; the index.
    int Add(TComponent* source);
    // Through the series' validated adding (no replacing).
    int AddChecked(TComponent* source);
    // Each removal tells the series afterwards.
    void Delete(int index);
    void Remove(TComponent* source);
    // The series leaves the dependants of its source series, the entries go
    // (each told to the series), and a series whose points are not its own
    // loses them.
    void Clear();
    // Without telling the series: the entry moves to another series, or
    // the names read from a stream replace the list.
    void RemoveSilently(const TComponent* source);
    void DropAll() { items_.clear(); }

private:
    IDataSourcesOwner& owner_;
    std::vector<TComponent*> items_;
};

// ---- series lists ---------------------------------------------------------------------------
class TCustomSeriesList;

// Index-based enumeration: the list may change while it is walked.
class SeriesListEnumerator {
public:
    explicit SeriesListEnumerator(const TCustomSeriesList& list) : list_(&list) {}
    // Advances while the index is below Count - 1.
    bool MoveNext();
    TChartSeries* Current() const;

private:
    const TCustomSeriesList* list_;
    int index_ = -1;
};

// A list of series (not owned). With forgetFreed the list hears of its series
// being freed and drops them, so it never holds a freed series.
class TCustomSeriesList {
public:
    explicit TCustomSeriesList(TComponent* owner = nullptr, bool forgetFreed = false);
    virtual ~TCustomSeriesList();
    TCustomSeriesList(const TCustomSeriesList&) = delete;
    TCustomSeriesList& operator=(const TCustomSeriesList&) = delete;

    // The chart the list belongs to (nullptr: none).
    TComponent* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    const std::vector<TChartSeries*>& Items() const { return items_; }
    // EListError out of range.
    TChartSeries* Get(int index) const;
    TChartSeries* operator[](int index) const { return Get(index); }
    void Put(int index, TChartSeries* series);
    // EListError on an empty list.
    TChartSeries* Last() const;
    int IndexOf(const TChartSeries* series) const;
    int Add(TChartSeries* series);
    void Insert(int index, TChartSeries* series);
    void Delete(int index);
    // The index it had, -1 when not listed.
    int Remove(TChartSeries* series);
    void Exchange(int a, int b);
    void Clear();
    // Replaces the entries by those of another list.
    void Assign(const TCustomSeriesList& source);

    // ClearPoints on every series.
    void ClearSeriesPoints();

    SeriesListEnumerator GetEnumerator() const { return SeriesListEnumerator(*this); }
    class Iterator {
    public:
        Iterator(const TCustomSeriesList* list, int index) : list_(list), index_(index) {}
        TChartSeries* operator*() const { return list_->items_[static_cast<size_t>(index_)]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        // Ends at the list's current count.
        bool operator!=(const Iterator&) const { return index_ < list_->Count(); }

    private:
        const TCustomSeriesList* list_;
        int index_;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, Count()); }

private:
    class TFreeWatch;
    void Watch(TChartSeries* series);
    void Unwatch(TChartSeries* series);
    void Forget(TComponent* freed);

    TComponent* owner_;
    std::vector<TChartSeries*> items_;
    std::unique_ptr<TFreeWatch> watch_;
};

// The series of a chart in drawing order, with the chart's series groups.
class TChartSeriesList : public TCustomSeriesList {
public:
    explicit TChartSeriesList(TComponent* chart);
    ~TChartSeriesList() override;

    TSeriesGroups& Groups() const { return *groups_; }
    // Appends a group of that name.
    TSeriesGroup& AddGroup(const std::string& name);
    // True when every series is active (also for no series).
    bool AllSeriesActive() const;
    void SetAllActive(bool value);
    // At the end of reading the chart: every group whose member indexes were
    // read takes the series at those indexes (see TSeriesGroups).
    void ResolveGroupMembers();

private:
    std::unique_ptr<TSeriesGroups> groups_;
};

// ---- axes -----------------------------------------------------------------------------------
// What the axes list needs of its chart: the standard axes and the two axis
// switches.
class IChartAxesOwner {
public:
    virtual TChartAxis& LeftAxis() const = 0;
    virtual TChartAxis& TopAxis() const = 0;
    virtual TChartAxis& RightAxis() const = 0;
    virtual TChartAxis& BottomAxis() const = 0;
    virtual TChartAxis& DepthAxis() const = 0;
    virtual TChartAxis& DepthTopAxis() const = 0;
    virtual bool GetAxisBehind() const = 0;
    virtual void SetAxisBehind(bool value) = 0;
    virtual bool GetAxisVisible() const = 0;
    virtual void SetAxisVisible(bool value) = 0;

protected:
    ~IChartAxesOwner() = default;
};

// Every axis of a chart: the six standard ones first, then the custom ones.
// The list owns the axes added with ownership.
class TChartAxes {
public:
    explicit TChartAxes(IChartAxesOwner& chart) : chart_(chart) {}
    ~TChartAxes() { Clear(); }
    TChartAxes(const TChartAxes&) = delete;
    TChartAxes& operator=(const TChartAxes&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // EListError out of range.
    TChartAxis& GetAxis(int index) const;
    TChartAxis& operator[](int index) const { return GetAxis(index); }
    int IndexOf(const TChartAxis* axis) const;
    // Appends an axis the list owns from now on.
    TChartAxis& Add(std::unique_ptr<TChartAxis> axis);
    // Appends an axis owned elsewhere (a custom axis of the chart's
    // collection); its owner removes it before freeing it.
    void AddShared(TChartAxis& axis);
    // Takes an axis out of the list (an owned one is freed).
    void Remove(TChartAxis& axis);
    // Frees the owned axes, the first one each time, and empties the list.
    void Clear();

    TChartAxis& GetLeft() const { return chart_.LeftAxis(); }
    TChartAxis& GetTop() const { return chart_.TopAxis(); }
    TChartAxis& GetRight() const { return chart_.RightAxis(); }
    TChartAxis& GetBottom() const { return chart_.BottomAxis(); }
    TChartAxis& GetDepth() const { return chart_.DepthAxis(); }
    TChartAxis& GetDepthTop() const { return chart_.DepthTopAxis(); }
    bool GetBehind() const { return chart_.GetAxisBehind(); }
    void SetBehind(bool value) { chart_.SetAxisBehind(value); }
    bool GetVisible() const { return chart_.GetAxisVisible(); }
    void SetVisible(bool value) { chart_.SetAxisVisible(value); }

    // Linear conversions without the ±32767 clamp. Changing it rebinds every
    // axis' conversions.
    bool FastCalc() const { return fastCalc_; }
    void SetFastCalc(bool value);

private:
    struct Entry {
        TChartAxis* Axis;
        bool Owned;
    };
    IChartAxesOwner& chart_;
    std::vector<Entry> items_;
    bool fastCalc_ = false;
};

// ---- tools and animations -------------------------------------------------------------------
// What a tool hears of its chart (codes of the drawing pass and the mouse).
enum class TChartToolEvent : int {
    AfterDraw = 0,
    BeforeDrawSeries = 1,
    BeforeDraw = 2,
    BeforeDrawAxes = 3,
    AfterDrawSeries = 4,
    MouseLeave = 5,
};

class TChartTools;

// A chart tool or animation as the chart's lists see it. No tool type exists
// in this program yet.
class TChartTool : public TComponent {
    QMX_DECLARE_CLASS(TChartTool)
public:
    explicit TChartTool(TComponent* owner) : TComponent(owner) {}
    // Leaves its list.
    ~TChartTool() override;

    bool GetActive() const { return active_; }
    void SetActive(bool value) { active_ = value; }
    // The list of the chart it belongs to.
    TChartTools* ParentTools() const { return parent_; }
    // Leaves the old list and joins tools (nullptr: none).
    void SetParentTools(TChartTools* tools);
    virtual void ChartEvent(TChartToolEvent event) = 0;
    // What the editor's tools page lists it as (the class name by default),
    // and the class name of the form that edits it (none by default).
    virtual std::string Description() const { return ClassInfo().Name(); }
    virtual std::string EditorClassName() const { return {}; }

private:
    TChartTools* parent_ = nullptr;
    bool active_ = true;
};

// The tools of a chart, or of nothing. A tool belongs to at most one list.
class TChartTools {
public:
    // chart: the chart the list belongs to (nullptr: none).
    explicit TChartTools(TComponent* chart = nullptr) : chart_(chart) {}
    virtual ~TChartTools() { Clear(); }
    TChartTools(const TChartTools&) = delete;
    TChartTools& operator=(const TChartTools&) = delete;

    TComponent* Chart() const { return chart_; }
    int Count() const { return static_cast<int>(items_.size()); }
    // EListError out of range.
    TChartTool& GetTool(int index) const;
    int IndexOf(const TChartTool* tool) const;
    // The tool leaves its old list and is appended here.
    void AddTool(TChartTool& tool);
    void Remove(TChartTool& tool);
    // Frees every tool, the first one each time.
    void Clear();
    // Every active tool hears event.
    void NotifyTools(TChartToolEvent event) const;

private:
    friend class TChartTool;
    TComponent* chart_;
    std::vector<TChartTool*> items_;
};

// The chart's animations: the same behaviour as its tools.
class TChartAnimations : public TChartTools {
public:
    using TChartTools::TChartTools;
};

// ---- free procedures ------------------------------------------------------------------------

// Adds the series an editor lists, in list order and in one update of
// strings, each line carrying its series: SeriesTitleOrName with useTitles,
// else the component name. Listed: a series shown in the editor, or at
// design time one the designer shows (not a sub-component); never an
// internal series.
void FillSeriesStrings(TStrings& strings, const TCustomSeriesList& list, bool useTitles = true);

// The text boxes ("marks") a series can show next to its points: where each
// box was last drawn or where the user put it (positions), per-point formats
// (items) and the inner spacing of a box (margins). Window-free: the drawing
// pass measures the text and hands the box size in; the hit test and the
// overlap bookkeeping work on the stored positions alone.

class TChartSeries;
class TMarksCallout;
class TSeriesMarks;
class TSeriesMarksSymbol;
class TWhitePen;

struct TSeriesMarkPosition {
    TPoint ArrowStart;  // the point end of the arrow
    bool ArrowStartFixed = false;
    TPoint ArrowEnd;  // the box end of the arrow
    bool Custom = false;  // placed by the user, kept across drawings
    int Height = 0;
    TPoint TopLeft;
    int Width = 0;
    bool HasBend = false;
    TPoint BendPoint;
    TRect Bounds() const { return Rect(TopLeft.X, TopLeft.Y, TopLeft.X + Width, TopLeft.Y + Height); }
};

// Sparse: entries may be missing.
class TSeriesMarksPositions {
public:
    // nullptr beyond the list or for a missing entry.
    TSeriesMarkPosition* GetPosition(int index) const;
    // Extends the list to index and copies p into the entry.
    void SetPosition(int index, const TSeriesMarkPosition& p);
    // Extends the list to index, creating a default entry when missing.
    TSeriesMarkPosition& Ensure(int index);
    void Append(const TSeriesMarkPosition& p) { items_.push_back(std::make_unique<TSeriesMarkPosition>(p)); }
    bool ExistCustom() const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }
    // Entries follow their points when points are deleted.
    void Delete(int start, int quantity);
    // The box centred over (x, y) with its bottom on y; the arrow collapses
    // onto (x, y).
    static void MoveMarkTo(TSeriesMarkPosition& p, int x, int y);

private:
    std::vector<std::unique_ptr<TSeriesMarkPosition>> items_;
};

enum TMarginUnits { maPercentFont, maPercentSize, maPixels };
QMX_ENUM_NAMES(TMarginUnits, "maPercentFont", "maPercentSize", "maPixels")

// The inner spacing of a mark box, in the units chosen; Calculate turns it
// into pixels for one box.
class TMargins : public TPersistent {
    QMX_DECLARE_CLASS(TMargins)
public:
    int Left = 10;
    int Top = 5;
    int Right = 10;
    int Bottom = 5;
    TMarginUnits Units = maPercentFont;
    int DefaultHoriz() const { return defaultHoriz_; }
    void SetDefaultHoriz(int v) { defaultHoriz_ = Left = Right = v; }
    void Calculate(int width, int height, int fontHeight);
    int HorizSize() const { return pixLeft_ + pixRight_; }
    int VertSize() const { return pixTop_ + pixBottom_; }
    int PixelLeft() const { return pixLeft_; }
    int PixelTop() const { return pixTop_; }
    int PixelRight() const { return pixRight_; }
    int PixelBottom() const { return pixBottom_; }
    // The four values and Units.
    void Assign(const TPersistent& source) override;

    int GetLeft() const { return Left; }
    void SetLeft(int v) { Left = v; }
    int GetTop() const { return Top; }
    void SetTop(int v) { Top = v; }
    int GetRight() const { return Right; }
    void SetRight(int v) { Right = v; }
    int GetBottom() const { return Bottom; }
    void SetBottom(int v) { Bottom = v; }
    TMarginUnits GetUnits() const { return Units; }
    void SetUnits(TMarginUnits v) { Units = v; }
    bool LeftStored() const { return Left != defaultHoriz_; }
    bool RightStored() const { return Right != defaultHoriz_; }

private:
    int defaultHoriz_ = 10;
    int pixLeft_ = 0, pixTop_ = 0, pixRight_ = 0, pixBottom_ = 0;
};

// A per-point format; Text, when it has lines, replaces the built text.
class TMarksItem : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TMarksItem)
public:
    // The marks' colour, emboss and shadow defaults.
    explicit TMarksItem(TCustomPlotPanel* panel = nullptr);
    std::vector<std::string> Text;
    void Assign(const TPersistent& source) override;
    // The lines joined by CR LF, as the stream keeps them.
    std::string GetTextLines() const;
    void SetTextLines(const std::string& v);

protected:
    void EmbossDefaults(TPlotEmboss& e) override;
    void ShadowDefaults(TPlotShadow& s) override;
};

// Sparse list of items; LoadingCustom marks items that came from a stream,
// which a clearing of the points keeps.
class TMarksItems {
public:
    // owner: the marks whose chart new items are drawn on (may be nullptr).
    explicit TMarksItems(TSeriesMarks* owner = nullptr) : owner_(owner) {}
    // Extends the list and creates the item when missing, on the marks'
    // chart.
    TMarksItem& GetItem(int index);
    // nullptr beyond the list or for a missing entry.
    TMarksItem* Existing(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    // Frees every item and repaints the marks' chart.
    void Clear();
    void Delete(int start, int quantity);
    // Moves every existing item to another chart.
    void SetParent(TCustomPlotPanel* chart);
    bool LoadingCustom = false;

private:
    TSeriesMarks* owner_;
    std::vector<std::unique_ptr<TMarksItem>> items_;
};

enum TSeriesMarksStyle {
    smsValue,
    smsPercent,
    smsLabel,
    smsLabelPercent,
    smsLabelValue,
    smsLegend,
    smsPercentTotal,
    smsLabelPercentTotal,
    smsXValue,
    smsXY,
    smsSeriesTitle,
    smsPointIndex,
    smsPercentRelative
};
QMX_ENUM_NAMES(TSeriesMarksStyle, "smsValue", "smsPercent", "smsLabel", "smsLabelPercent", "smsLabelValue", "smsLegend",
               "smsPercentTotal", "smsLabelPercentTotal", "smsXValue", "smsXY", "smsSeriesTitle", "smsPointIndex",
               "smsPercentRelative")

class TSeriesMarks : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TSeriesMarks)
public:
    explicit TSeriesMarks(TChartSeries& series);
    ~TSeriesMarks() override;
    TChartSeries& Series() const { return series_; }
    // The settings, the margins, the callout, the symbol and a copy of every
    // item (a missing source entry gives a default item), then the shape's
    // own properties.
    void Assign(const TPersistent& source) override;
    // The chart of the marks, their callout, symbol and items.
    void SetParent(TCustomPlotPanel* chart) override;

    // Plain fields: series types set their defaults here without a repaint;
    // the setters below repaint the series.
    int Angle = 0;
    bool Clip = false;
    bool MultiLine = false;
    TSeriesMarksStyle Style = smsLabel;
    TAlignment TextAlign = taCenter;
    // The depth the marks are drawn at: the series' middle depth.
    int ZPosition = 0;
    // The text takes the point's colour.
    bool FontSeriesColor = false;
    // Below 1 counts as 1: every point.
    int GetDrawEvery() const { return drawEvery_; }
    void SetDrawEvery(int v);
    // Visible false for series marks.

    TSeriesMarksPositions& Positions() { return positions_; }
    const TSeriesMarksPositions& Positions() const { return positions_; }
    TMarksItems& Items() { return items_; }
    const TMarksItems& Items() const { return items_; }
    TMargins& Margins() const { return margins_; }
    void SetMargins(const TMargins* v) {
        if (v) margins_.Assign(*v);
    }

    // ---- callout and symbol: created on first access, nullptr frees ----
    TMarksCallout* GetCallout() const;
    TMarksCallout* CalloutIfAny() const { return callout_.get(); }
    void SetCallout(const TMarksCallout* v);
    TSeriesMarksSymbol* GetSymbol() const;
    TSeriesMarksSymbol* SymbolIfAny() const { return symbol_.get(); }
    // The symbol as the shape editors edit it (created on first use).
    TPlotCustomShape& SymbolShape() const;
    void SetSymbol(const TSeriesMarksSymbol* v);
    // The callout's arrow pen and Length.
    TWhitePen* GetArrow() const;
    void SetArrow(const TWhitePen* v);
    int GetArrowLength() const;
    void SetArrowLength(int v);

    // The item of index i when i is inside the item list (created when
    // missing), else the marks themselves.
    TPlotCustomShape& MarkItem(int index);
    // Forget positions; items too unless they came from a stream.
    void ClearPositionsAndItems();
    // Points start..start+quantity-1 went: their positions and items go too.
    void DeletePoints(int start, int quantity);
    // A non-custom entry remembers p; a custom one replaces p, keeping the
    // arrow start computed for this drawing when ArrowStartFixed.
    void StorePosition(int index, TSeriesMarkPosition& p);
    // The box of width × height over the point (x, y), the arrow from the
    // point; how PrepareMarkPosition places a measured mark.
    static void PlaceMark(TSeriesMarkPosition& p, int width, int height, int x, int y);
    // MoveMarkTo, and the symbol's box (same size) to the box's top-left
    // corner + (2, 2).
    void MoveMarkTo(TSeriesMarkPosition& p, int x, int y);
    // The box around measured text of lineCount lines, textWidth wide (the
    // widest line), each lineHeight high (the height of "W"): the margins
    // in pixels on all sides, then the frame pen's width less one, or one
    // pixel without a frame.
    TSize BoxSize(int textWidth, int lineCount, int lineHeight);
    // The index of the mark under (x, y), searched from the last down, or -1.
    // Only indexes that are a multiple of DrawEvery count.
    int Clicked(int x, int y) const;
    // Moves p up or down away from the marks first..current-1.
    void MoveAboveOverlaps(int first, int current, TSeriesMarkPosition& p);

    // ---- drawing ----
    // The box's corner on the screen: in a 3D chart whose canvas does not
    // draw in 3D itself, the arrow end is projected at ZPosition and the
    // corner keeps its offset from it.
    TPoint ScreenLeftTop(const TPoint& arrowEnd, const TPoint& topLeft) const;
    // The callout, when there is one, moves p away from its point.
    void ApplyCalloutOffset(TSeriesMarkPosition& p) const;
    // StorePosition, then PaintMark with the point's item.
    void StoreAndPaintMark(int index, TColor color, TSeriesMarkPosition& p, const std::string& text);
    // One mark on the chart's canvas: callout, box, symbol and text in
    // item's format; color is the point's. Nothing without a chart.
    void PaintMark(TPlotCustomShape& item, TColor color, TSeriesMarkPosition& p, const std::string& text);
    // The widest line of the point's mark text, measured with the canvas'
    // font; 0 without a chart.
    int MarkTextWidth(int index);

    // Published settings for the stream.
    int GetAngle() const { return Angle; }
    void SetAngle(int v) { Store(Angle, v); }
    bool GetClip() const { return Clip; }
    void SetClip(bool v) { Store(Clip, v); }
    bool GetMultiLine() const { return MultiLine; }
    void SetMultiLine(bool v) { Store(MultiLine, v); }
    TSeriesMarksStyle GetStyle() const { return Style; }
    void SetStyle(TSeriesMarksStyle v) { Store(Style, v); }
    TAlignment GetTextAlign() const { return TextAlign; }
    void SetTextAlign(TAlignment v) { Store(TextAlign, v); }
    bool GetFontSeriesColor() const { return FontSeriesColor; }
    void SetFontSeriesColor(bool v) { Store(FontSeriesColor, v); }

    // The stream-only binary "Items": a signed 32-bit count K, then K item
    // lists in index order (list begin, the item's published properties,
    // none for a missing entry, list end).
    void DefineProperties(TFiler& filer) override;
    void WriteItems(TStream& stream) const;
    // A count below 0 or beyond what the bytes left can hold raises
    // EReadError before anything is made; items read so far stay.
    void ReadItems(TStream& stream, const TClassRegistry& registry);

protected:
    // Grey (0x808080), size 3; visibility unchanged.
    void EmbossDefaults(TPlotEmboss& e) override;
    void ShadowDefaults(TPlotShadow& s) override;

private:
    // Stores a changed value and repaints the series.
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            RepaintSeries();
        }
    }
    void RepaintSeries();
    void DrawMarkText(const TPlotCustomShape& item, const TRect& r, const std::string& text);
    // The bounds of point index's position grown by its frame, shadow and
    // emboss, at its screen corner.
    TRect ExtendedBounds(int index, const TSeriesMarkPosition& p);

    TChartSeries& series_;
    int drawEvery_ = 1;
    TSeriesMarksPositions positions_;
    TMarksItems items_{this};
    mutable TMargins margins_;  // the published object, as the font is
    mutable std::unique_ptr<TMarksCallout> callout_;
    mutable std::unique_ptr<TSeriesMarksSymbol> symbol_;
};


// The symbol a series draws at each of its points: one of fourteen shapes,
// flat or (in a 3D chart) as a cube, pyramid or disc across the series'
// depth, with its own pen and brush that may take the point's colour.
// Window thread only.

enum TSeriesPointerStyle : uint8_t {
    psRectangle,
    psCircle,
    psTriangle,
    psDownTriangle,
    psCross,
    psDiagCross,
    psStar,
    psDiamond,
    psSmallDot,
    psNothing,
    psLeftTriangle,
    psRightTriangle,
    psHexagon,
    // Drawn by the series through a per-point visual object; the pointer
    // itself draws nothing.
    psVisual
};
QMX_ENUM_NAMES(TSeriesPointerStyle, "psRectangle", "psCircle", "psTriangle", "psDownTriangle", "psCross", "psDiagCross",
               "psStar", "psDiamond", "psSmallDot", "psNothing", "psLeftTriangle", "psRightTriangle", "psHexagon",
               "psVisual")

// What a pointer reads of the series that owns it. The series base holds no
// pointer; the series types that draw one implement this.
class ISeriesPointerOwner {
public:
    // The chart the series belongs to (nullptr: none).
    virtual TCustomPlotPanel* PointerChart() const = 0;
    // The series' depth band on the chart's depth axis.
    virtual int DepthStart() const = 0;
    virtual int DepthMiddle() const = 0;
    virtual int DepthEnd() const = 0;

protected:
    ~ISeriesPointerOwner() = default;
};

class TSeriesPointer : public TPlotCustomShapeBrushPen {
    QMX_DECLARE_CLASS(TSeriesPointer)
public:
    // The parent chart is the series' chart when a series is given.
    explicit TSeriesPointer(ISeriesPointerOwner* series = nullptr);
    ~TSeriesPointer() override;
    // From a pointer: the settings (no repaint), then brush, pen and Visible.
    void Assign(const TPersistent& source) override;

    ISeriesPointerOwner* Series() const { return series_; }

    // ---- published settings; a change repaints the parent chart ----
    bool GetDark3D() const { return dark3D_; }
    void SetDark3D(bool v) { Store(dark3D_, v); }
    // Half depth of the 3D shape around the series' middle; 0: the series'
    // whole depth.
    int GetDepth() const { return depth_; }
    void SetDepth(int v) { Store(depth_, v); }
    bool GetDraw3D() const { return draw3D_; }
    void SetDraw3D(bool v) { Store(draw3D_, v); }
    bool GetInflateMargins() const { return inflateMargins_; }
    void SetInflateMargins(bool v) { Store(inflateMargins_, v); }
    TSeriesPointerStyle GetStyle() const { return style_; }
    void SetStyle(TSeriesPointerStyle v) { Store(style_, v); }
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v) { Store(transparency_, v); }
    // Half width and half height in pixels. ChartException "Pointer size
    // must be greater than zero" for a value <= 0; the old size stays.
    int GetHorizSize() const { return horizSize_; }
    void SetHorizSize(int v);
    int GetVertSize() const { return vertSize_; }
    void SetVertSize(int v);
    void SetSize(int v);
    // Stores a size unchecked and without repaint (series types' defaults).
    void StoreHorizSize(int v) { horizSize_ = v; }
    void StoreVertSize(int v) { vertSize_ = v; }

    TPlotEmboss* GetEmboss() const { return emboss_.get(); }
    void SetEmboss(const TPersistent* v);
    TPlotShadow* GetShadow() const { return shadow_.get(); }
    void SetShadow(const TPersistent* v);
    // The brush's gradient (created on first read).
    TPersistent* GetGradient() const;
    void SetGradient(const TPersistent* v);
    TColor GetBrushColor() const { return Brush().GetColor(); }
    void SetBrushColor(TColor c) { Brush().SetColor(c); }

    // Not published: the editor's and the series types' switches.
    bool SizeEditable = true;
    // false: the gradient's end colour follows the colour of each point.
    bool FixedGradient = false;

    // ---- margins and depth ----
    // When Visible and InflateMargins, both margins become at least size + 1.
    void InflateHorizMargins(int& a, int& b) const;
    void InflateVertMargins(int& a, int& b) const;
    int FrontDepth() const;
    int MiddleDepth() const;
    int BackDepth() const;

    // ---- drawing ----
    // Pen and brush of the canvas for a point of this colour: clDefault in
    // Pen.Color or Brush.Color takes the point's colour (a hatched brush
    // with clDefault fills with Brush.BackColor); a hidden pen draws none.
    void PrepareCanvas(TPlotCanvas& canvas, TColor color) const;
    void PrepareCanvasOwnColor(TPlotCanvas& canvas) const { PrepareCanvas(canvas, Brush().GetColor()); }
    // On the parent chart's canvas, 3D when the chart is; nothing without a
    // chart. The caller prepares the canvas first.
    void DrawPointer(int x, int y, TSeriesPointerStyle style, TColor color);
    void DrawAt(int x, int y) { DrawPointer(x, y, style_, Brush().GetColor()); }
    void DrawAtPoint(const TPoint& p) { DrawAt(p.X, p.Y); }
    // The shape of style centred on (x, y) with the given half sizes, with
    // shadow, emboss, transparency and the gradient's end colour.
    void DrawShape(TCanvas3D& canvas, bool is3D, int x, int y, int horizSize, int vertSize, TSeriesPointerStyle style,
                   TColor color);
    // The legend symbol: the shape flat in the middle of r, no larger than
    // the pointer and smaller when a line goes through it.
    void DrawLegendShape(TCanvas3D& canvas, const TRect& r, bool lineShown, TSeriesPointerStyle style, TColor color);

private:
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            Changed();
        }
    }
    static void CheckSize(int v);
    void DrawEffects(TCanvas3D& canvas, TSeriesPointerStyle style, const TRect& r, int z, const TPoint* hexagon);
    void FollowPointColor(TCanvas3D& canvas, TColor color);

    ISeriesPointerOwner* series_ = nullptr;
    bool dark3D_ = true;
    int depth_ = 0;
    bool draw3D_ = true;
    bool inflateMargins_ = true;
    TSeriesPointerStyle style_ = psRectangle;
    TPlotTransparency transparency_ = 0;
    int horizSize_ = 4;
    int vertSize_ = 4;
    std::unique_ptr<TPlotEmboss> emboss_;
    std::unique_ptr<TPlotShadow> shadow_;
};

// The line that joins a point to its mark: a pointer symbol at the point end
// (TCallout keeps the pointer's settings for it) and an arrow pen with an
// optional head. TMarksCallout is the series marks' own callout with the
// distance from the point up to the mark. Window thread only.

class TChartSeries;

enum TArrowHeadStyle : uint8_t { ahNone, ahLine, ahSolid };
QMX_ENUM_NAMES(TArrowHeadStyle, "ahNone", "ahLine", "ahSolid")

class TCallout : public TSeriesPointer {
    QMX_DECLARE_CLASS(TCallout)
public:
    explicit TCallout(ISeriesPointerOwner* series = nullptr);
    ~TCallout() override;
    // From a callout: Distance, Arrow, ArrowHead, ArrowHeadSize; then the
    // pointer's settings.
    void Assign(const TPersistent& source) override;

    TWhitePen& Arrow() const { return *arrow_; }
    void SetArrow(const TWhitePen* v) {
        if (v) arrow_->Assign(*v);
    }
    TArrowHeadStyle GetArrowHead() const { return arrowHead_; }
    void SetArrowHead(TArrowHeadStyle v) { Store(arrowHead_, v); }
    int GetArrowHeadSize() const { return arrowHeadSize_; }
    void SetArrowHeadSize(int v) { Store(arrowHeadSize_, v); }
    // Gap in pixels between the point and the callout.
    int GetDistance() const { return distance_; }
    void SetDistance(int v) { Store(distance_, v); }

    // The arrow from arrowStart to arrowEnd (through bendPoint when hasBend)
    // at depth z, then, without a head, the callout's symbol at the point
    // end. Points are in the chart's drawing bounds. Nothing without a chart.
    void Draw(TColor color, TPoint arrowStart, bool hasBend, int z, TPoint arrowEnd, TPoint bendPoint);

protected:
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            Changed();
        }
    }

private:
    std::unique_ptr<TWhitePen> arrow_;
    TArrowHeadStyle arrowHead_ = ahNone;
    int distance_ = 0;
    int arrowHeadSize_ = 8;
};

class TMarksCallout : public TCallout {
    QMX_DECLARE_CLASS(TMarksCallout)
public:
    // series: whose marks these are (repainted when Length changes); may be
    // nullptr.
    explicit TMarksCallout(TChartSeries* series = nullptr);
    // From a marks callout: Length; then the callout's settings.
    void Assign(const TPersistent& source) override;

    // Distance in pixels from the point to the mark.
    int GetLength() const { return length_; }
    void SetLength(int v);
    // The Length that is not written to the stream (series types that put
    // their marks on the point make both 0).
    int LengthDefault = 8;
    bool LengthStored() const { return length_ != LengthDefault; }

    // Moves a mark up by Length + Distance; its arrow starts Distance above
    // the point.
    void ApplyOffset(TSeriesMarkPosition& position) const;

private:
    TChartSeries* owner_;
    int length_ = 8;
};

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

// Named groups of a chart's series that are switched on and off together
// (the chart's SeriesGroups; a legend can list them).
//
// A group stores its members as their indexes in the chart's series list
// ("Series", written only when the group has members). Reading keeps the
// index texts until the chart has read its series; the chart's Loaded then
// resolves them (TSeriesGroups::ResolveMembers), checking each against the
// series count. Window thread only.

enum TSeriesGroupActive { gaYes, gaNo, gaSome };
QMX_ENUM_NAMES(TSeriesGroupActive, "gaYes", "gaNo", "gaSome")

class TSeriesGroups;

class TSeriesGroup : public TCollectionItem {
    QMX_DECLARE_CLASS(TSeriesGroup)
public:
    // Named "Group" and the collection's count after the insertion ("Group"
    // without a collection). The member list belongs to the collection
    // owner's chart.
    explicit TSeriesGroup(TCollection* collection);
    ~TSeriesGroup() override;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    // The members, in order; a member that is freed leaves the group.
    TCustomSeriesList& Series() const { return *series_; }
    void Add(TChartSeries& series) { series_->Add(&series); }

    // gaYes for no members or all active, gaNo for none active, else gaSome.
    TSeriesGroupActive GetActive() const;
    // gaYes activates every member, gaNo deactivates every member; gaSome
    // and the current state change nothing.
    void SetActive(TSeriesGroupActive value);

    // The member index texts read from a stream, until resolved.
    const std::vector<std::string>& TempSeries() const { return tempSeries_; }

    // Name and members from another group.
    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

private:
    friend class TSeriesGroups;
    TSeriesGroups* Groups() const;
    std::vector<int> StoredIndexes() const;
    void ReadSeries(TReader& reader);
    void WriteSeries(TWriter& writer) const;

    std::string name_;
    std::unique_ptr<TCustomSeriesList> series_;
    std::vector<std::string> tempSeries_;
};

// The groups of a chart; the chart owns the collection through its series
// list, whose indexes the groups store.
class TSeriesGroups : public TCollection {
    QMX_DECLARE_CLASS(TSeriesGroups)
public:
    // chart: the collection's owner; chartSeries: the chart's series list
    // (nullptr: members are not stored).
    explicit TSeriesGroups(TComponent* chart = nullptr, const TCustomSeriesList* chartSeries = nullptr);

    TComponent* Chart() const { return chart_; }
    const TCustomSeriesList* ChartSeries() const { return chartSeries_; }
    // EListError out of range.
    TSeriesGroup& GetGroup(int index) const { return *ItemAs<TSeriesGroup>(index); }
    // The first group holding series, -1 when none.
    int GroupOfSeries(const TChartSeries* series) const;

    // Every group with index texts read takes as members the series of
    // seriesList at those indexes, in order, and forgets the texts. A text
    // that is no decimal index or an index outside the list is a reading
    // error: that group keeps the members it had, the other groups are still
    // resolved, every group forgets its texts, and then EReadError is raised
    // for the first bad text.
    void ResolveMembers(const TCustomSeriesList& seriesList);

private:
    TComponent* chart_;
    const TCustomSeriesList* chartSeries_;
};

// The points a series holds of its own, as the bytes of its stream-only
// "Data" property (little-endian):
//
//   flags (1 byte), point count N (int32), then N point records of
//     the non-mandatory value (double)        when flags has kDataXValues
//     the mandatory value (double)            always
//     the stored point colour (uint32)        when flags has kDataColors
//     the label: 255, byte count (int32), bytes   when flags has kDataLabels
//     one double per further value list       always
//     the mark position (34 bytes)            when flags has kDataMarkPositions
//
// The mandatory value is Y, or X for horizontal series. Labels are in the
// ANSI code page; the reader also takes the earlier form of a length byte
// below 255 and that many bytes.
//
// The flags look at every point (earlier versions looked only at the first
// 10001 X values and colours and the first 101 labels, losing later ones);
// their meaning is unchanged, so earlier files read the same. The reader
// checks the point count and label lengths against the bytes left before
// using them; a bad one raises EReadError and the series keeps the points
// read so far, with its point update closed.

class TStream;

// Flag bits of the first byte.
inline constexpr uint8_t kDataXValues = 1;
inline constexpr uint8_t kDataColors = 2;
inline constexpr uint8_t kDataLabels = 4;
inline constexpr uint8_t kDataMarkPositions = 8;

// A mark's position as the stream stores it: integers signed 32-bit, the two
// flags one byte each, in this order.
struct TStoredMarkPosition {
    int32_t ArrowStartX = 0;
    int32_t ArrowStartY = 0;
    bool ArrowStartFixed = false;
    int32_t ArrowEndX = 0;
    int32_t ArrowEndY = 0;
    bool Custom = false;
    int32_t Height = 0;
    int32_t TopLeftX = 0;
    int32_t TopLeftY = 0;
    int32_t Width = 0;
    bool operator==(const TStoredMarkPosition&) const = default;
};
inline constexpr int kStoredMarkPositionSize = 34;

// The non-mandatory values are not simply 0, 1, 2, ... (and they matter).
bool SeriesNeedsXValues(const TChartSeries& series);
// Some point has a stored colour other than clDefault and the series colour.
bool SeriesHasPointColors(const TChartSeries& series);
// Some point has a non-empty label.
bool SeriesHasPointLabels(const TChartSeries& series);
uint8_t SeriesStoredDataFlags(const TChartSeries& series);

// Not const: writing mark positions may give points their default position.
void WriteSeriesData(TChartSeries& series, TStream& stream, std::string_view codePage = kDefaultAnsiCodePage);
// Clears the series, then adds the stored points in one point update;
// HasOwnPoints is set when the whole data was read.
void ReadSeriesData(TChartSeries& series, TStream& stream, std::string_view codePage = kDefaultAnsiCodePage);

// Filling a series with many points at once (a page's chart step refilling
// millions of samples).

// The points (x[i * stride], y[i * stride]), i < n, as AddPointXY adds them,
// with the additions announced once at the end (an update bracket), so the
// chart repaints once instead of once a point. An empty series takes room
// for all n at once.
void AppendPointsXY(TChartSeries& series, const double* x, const double* y, size_t stride, int n);

// The series' points replaced by these in one update bracket: its points
// deleted with the room of its value lists kept, then AppendPointsXY;
// dependants hear once that the data were replaced. A series redrawn with
// about as many points again neither allocates nor touches fresh memory.
void RefillPointsXY(TChartSeries& series, const double* x, const double* y, size_t stride, int n);

}  // namespace qmx
