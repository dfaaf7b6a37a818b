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
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "charts/engine/chart_errors.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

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

}  // namespace qmx
