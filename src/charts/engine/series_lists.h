// The small lists the chart engine keeps its collections in: a series'
// per-point visual objects and data sources, the series of a chart (with the
// chart's series groups), the chart's axes, and its tools and animations.
// Each is a list of object references; which entries a list owns is said
// with the list. Window thread only.
//
// This header uses the series and axes only by reference, so the series
// header may include it for its own lists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/components/component.h"
#include "platform/graphics/graphics.h"

namespace qmx {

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
// An error message box with an empty caption; at most 1023 bytes of text
// (never a cut character). Nothing without a dialog service.
void ShowErrorMessage(IDialogService* dialogs, const std::string& text);

// Adds the series an editor lists, in list order and in one update of
// strings, each line carrying its series: SeriesTitleOrName with useTitles,
// else the component name. Listed: a series shown in the editor, or at
// design time one the designer shows (not a sub-component); never an
// internal series.
void FillSeriesStrings(TStrings& strings, const TCustomSeriesList& list, bool useTitles = true);

}  // namespace qmx
